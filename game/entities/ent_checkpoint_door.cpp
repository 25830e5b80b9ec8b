// Checkpoint and Door: parameter blocks, the before and after loops, culling and drawing.
#include "game/entities/ent_checkpoint_door.h"

#include <cstring>

#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"

namespace {

constexpr uint32_t LOOPS_SIZE = 18;  // the loops' bytes at the start of both blocks

void ReadLoops(const uint8_t* p, ENTITY_LOOPS_TYPE* pLoops) {
    // Layout: before start (i32), before end (i32), before loop (u8), after start (i32), after end
    // (i32), after loop (u8), 18 bytes in all.
    pLoops->nBeforeStart = P_ReadI32(p + 0);
    pLoops->nBeforeEnd = P_ReadI32(p + 4);
    pLoops->bBeforeLoop = p[8];
    pLoops->nAfterStart = P_ReadI32(p + 9);
    pLoops->nAfterEnd = P_ReadI32(p + 13);
    pLoops->bAfterLoop = p[17];
}

void WriteLoops(uint8_t* p, const ENTITY_LOOPS_TYPE& loops) {
    P_WriteI32(p + 0, loops.nBeforeStart);
    P_WriteI32(p + 4, loops.nBeforeEnd);
    p[8] = loops.bBeforeLoop;
    P_WriteI32(p + 9, loops.nAfterStart);
    P_WriteI32(p + 13, loops.nAfterEnd);
    p[17] = loops.bAfterLoop;
}

// One frame on; past the end of a range the frame returns to its start (looping) or stays at its end. The
// frame is compared before it moves, so an end frame of 2147483647 steps as any other.
void StepRange(int32_t& nFrame, int32_t nStart, int32_t nEnd, uint8_t bLoop) {
    // Example: range 10 to 13 looping steps 12, 13, 10; not looping it stays at 13. A frame below
    // the start climbs one per step.
    if (nFrame < nEnd) ++nFrame;
    else nFrame = bLoop ? nStart : nEnd;
}

// Visible and shadow-visible from the view, near-view from the near frustum, boxes at the frame.
void CullAtFrame(CEntity* pEntity, const CFrustum* pView, const CFrustum* pNear, int32_t nFrame) {
    // Boxes come from the entity's own animation frame rather than the map's, so checkpoints and
    // doors are culled where their animation puts them.
    CModel* pModel = pEntity->GetModel();
    const int32_t nObject = pEntity->GetObjectIndex();
    const CAABB& box = pModel->GetObjectAABBRef(nObject, nFrame);
    pEntity->SetVisible(P_EntInFrustum(pView, box) ? 1 : 0);
    pEntity->SetShadowVisible(P_EntInFrustum(pView, pModel->GetObjectShadowAABBRef(nObject, nFrame)) ? 1 : 0);
    pEntity->SetNearView(P_EntInFrustum(pNear, box) ? 1 : 0);
}

}  // namespace

// ===== Checkpoint =====

CEntityCheckpoint::CEntityCheckpoint() : m_Loops{}, m_nFrame(0), m_bReached(0) {}

CEntityCheckpoint::~CEntityCheckpoint() = default;

CEntityCheckpoint& CEntityCheckpoint::operator=(const CEntityCheckpoint& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_Loops = other.m_Loops;
    m_nFrame = other.m_nFrame;
    m_bReached = other.m_bReached;
    m_StepClock = other.m_StepClock;
    return *this;
}

int CEntityCheckpoint::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_Loops = ENTITY_LOOPS_TYPE{};
    // Loops stay zero unless the block has exactly the checkpoint size.
    if (pRecord->pParams && pRecord->nParamSize == CHECKPOINT_PARAMS_SIZE) ReadLoops(pRecord->pParams, &m_Loops);
    m_nFrame = 0;
    m_bReached = 0;
    m_StepClock.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityCheckpoint::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    uint8_t* p = P_EntAllocBlock(CHECKPOINT_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    WriteLoops(p, m_Loops);
    *ppParams = p;
    *pSize = CHECKPOINT_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntityCheckpoint::Reset() {
    m_nFrame = m_Loops.nBeforeStart;
    m_bReached = 0;
    m_StepClock.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityCheckpoint::Update() {
    // Frames advance only near the view and at most once per ENTITY_STEP_SECONDS; the clock
    // restarts on each step, so missed time is not caught up.
    if (!m_bNearView || m_StepClock.GetElapsedTimeF() < ENTITY_STEP_SECONDS) return VXC_RESULT_OK;
    m_StepClock.Reset(0);
    if (m_bReached) {
        StepRange(m_nFrame, m_Loops.nAfterStart, m_Loops.nAfterEnd, m_Loops.bAfterLoop);
    } else {
        StepRange(m_nFrame, m_Loops.nBeforeStart, m_Loops.nBeforeEnd, m_Loops.bBeforeLoop);
    }
    return VXC_RESULT_OK;
}

int CEntityCheckpoint::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    CullAtFrame(this, pView, pNear, m_nFrame);
    return VXC_RESULT_OK;
}

int CEntityCheckpoint::OnTouch(int) {
    // Only the first touch switches to the after range; later touches change nothing until Reset.
    if (!m_bReached) {
        m_bReached = 1;
        m_nFrame = m_Loops.nAfterStart;
    }
    return VXC_RESULT_OK;
}

int CEntityCheckpoint::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(), nullptr);
}

int CEntityCheckpoint::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bShadowVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(),
                                      nullptr);
}

const char* CEntityCheckpoint::GetTypeName() { return "Checkpoint"; }

// ===== Door =====

CEntityDoor::CEntityDoor()
    : m_Loops{},
      m_bRequiresKey(0),
      m_nSpawnNameLength(0),
      m_szSpawnName(nullptr),
      m_nSpawnIndex(-1),
      m_nFrame(0),
      m_bOpen(0),
      m_nCloseCount(0) {}

CEntityDoor::~CEntityDoor() { CEntityDoor::Destroy(); }

CEntityDoor& CEntityDoor::operator=(const CEntityDoor& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_Loops = other.m_Loops;
    m_bRequiresKey = other.m_bRequiresKey;
    // A failed copy leaves the door without a target name.
    if (P_EntSetName(&m_szSpawnName, &m_nSpawnNameLength, other.m_szSpawnName) != VXC_RESULT_OK) {
        P_EntFreeName(&m_szSpawnName, &m_nSpawnNameLength);
    }
    m_nSpawnIndex = other.m_nSpawnIndex;
    m_nFrame = other.m_nFrame;
    m_bOpen = other.m_bOpen;
    m_nCloseCount = other.m_nCloseCount;
    m_StepClock = other.m_StepClock;
    return *this;
}

void CEntityDoor::Destroy() {
    // The name is freed before the base entity is torn down.
    P_EntFreeName(&m_szSpawnName, &m_nSpawnNameLength);
    CEntity::Destroy();
}

int CEntityDoor::SetSpawnName(const char* szName) { return P_EntSetName(&m_szSpawnName, &m_nSpawnNameLength, szName); }

int CEntityDoor::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_Loops = ENTITY_LOOPS_TYPE{};
    m_bRequiresKey = 0;
    P_EntFreeName(&m_szSpawnName, &m_nSpawnNameLength);
    // The target is resolved by the set once every placement is built.
    m_nSpawnIndex = -1;
    const uint8_t* p = pRecord->pParams;
    const uint32_t nSize = pRecord->nParamSize;
    // The door block is variable: the fixed part is required, and the name that follows is read
    // from offset 19 onward.
    if (p && nSize >= DOOR_PARAMS_FIXED_SIZE) {
        ReadLoops(p, &m_Loops);
        m_bRequiresKey = p[18];
        const int nNameResult = P_EntReadName(p, nSize, LOOPS_SIZE + 1, &m_szSpawnName, &m_nSpawnNameLength);
        // A bad name fails the create with the loops and key flag already read.
        if (nNameResult != VXC_RESULT_OK) return nNameResult;
    }
    m_StepClock.Reset(0);
    m_nFrame = 0;
    m_bOpen = 0;
    m_nCloseCount = 0;
    return VXC_RESULT_OK;
}

int CEntityDoor::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    // A door without a name saves only the fixed part with a length byte of 0.
    const uint32_t n = m_szSpawnName ? m_nSpawnNameLength : 0;
    // A name of length n adds n + 1 bytes after the fixed part.
    const uint32_t nTotal = DOOR_PARAMS_FIXED_SIZE + (n > 0 ? n + 1 : 0);
    uint8_t* p = P_EntAllocBlock(nTotal);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    WriteLoops(p, m_Loops);
    p[18] = m_bRequiresKey;
    p[19] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(p + DOOR_PARAMS_FIXED_SIZE, m_szSpawnName, n - 1);  // the zeros are the block's
    *ppParams = p;
    *pSize = static_cast<uint16_t>(nTotal);
    return VXC_RESULT_OK;
}

int CEntityDoor::Reset() {
    m_nFrame = m_Loops.nBeforeStart;
    m_bOpen = 0;
    return VXC_RESULT_OK;
}

int CEntityDoor::Update() {
    if (!m_bNearView || m_StepClock.GetElapsedTimeF() < ENTITY_STEP_SECONDS) return VXC_RESULT_OK;
    m_StepClock.Reset(0);
    // A closed door plays its before range.
    if (!m_bOpen) {
        StepRange(m_nFrame, m_Loops.nBeforeStart, m_Loops.nBeforeEnd, m_Loops.bBeforeLoop);
    } else if (m_Loops.bAfterLoop) {
        StepRange(m_nFrame, m_Loops.nAfterStart, m_Loops.nAfterEnd, 1);
    } else {
        // Held open while touched; from the 15th step after the last touch it plays backwards and closes.
        // Counted in 64 bits: the after range may reach either end of the int range.
        ++m_nCloseCount;
        // Example: after range 20 to 30; the frame rises to 30 and holds there while touched; once
        // the count reaches DOOR_CLOSE_STEPS it walks 29, 28, down to 20, and the next step, 19,
        // is below the start, so the door jumps to its before start and closes.
        const int64_t nNext = static_cast<int64_t>(m_nFrame) + (m_nCloseCount >= DOOR_CLOSE_STEPS ? -1 : 1);
        if (nNext < m_Loops.nAfterStart) {
            m_nFrame = m_Loops.nBeforeStart;
            m_bOpen = 0;
        } else if (nNext > m_Loops.nAfterEnd) {
            m_nFrame = m_Loops.nAfterEnd;
        } else {
            m_nFrame = static_cast<int32_t>(nNext);
        }
    }
    return VXC_RESULT_OK;
}

int CEntityDoor::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    CullAtFrame(this, pView, pNear, m_nFrame);
    return VXC_RESULT_OK;
}

int CEntityDoor::OnTouch(int) {
    if (!m_bOpen) {
        m_bOpen = 1;
        // Opening jumps straight to the after start; touching an open door only keeps it held.
        m_nFrame = m_Loops.nAfterStart;
    }
    // Each touch restarts the close count, so a door touched every step never starts closing.
    m_nCloseCount = 0;
    return VXC_RESULT_OK;
}

int CEntityDoor::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(), nullptr);
}

int CEntityDoor::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bShadowVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(),
                                      nullptr);
}

const char* CEntityDoor::GetTypeName() { return "Door"; }
