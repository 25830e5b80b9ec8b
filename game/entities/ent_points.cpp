// Spawn Point, Exit Point, Climb and Teleport: parameter blocks, culling and drawing.
#include "game/entities/ent_points.h"

#include <cstring>

#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"

namespace {

// A name block: n, the name with its terminator, one zero byte, then nExtra bytes of the caller's.
uint8_t* WriteNameBlock(const char* szName, uint8_t nLength, uint32_t nExtra, uint16_t* pSize) {
    // Example: a name of 3 bytes (terminator included) with 2 extra bytes gives 1 + 3 + 1 + 2 = 7.
    const uint32_t nTotal = 1u + nLength + 1u + nExtra;
    uint8_t* p = P_EntAllocBlock(nTotal);
    // On allocation failure *pSize is left untouched and null is returned; both callers turn this
    // into VXC_RESULT_OUT_OF_MEMORY.
    if (!p) return nullptr;
    p[0] = nLength;
    std::memcpy(p + 1, szName, nLength - 1u);  // terminator and the zero byte are the block's zeros
    *pSize = static_cast<uint16_t>(nTotal);
    return p;
}

// Draws the object at its set frame with the map's solid options.
int DrawAtSetFrame(CEntity* pEntity, bool bShadow) {
    // The object is drawn by the entity's own object index with the zero vector as its offset.
    VX_DRAW_OPTIONS_TYPE* pOptions = P_EntGetLoadedMap()->GetDrawOptions();
    CModel* pModel = pEntity->GetModel();
    if (bShadow) return pModel->DrawObjectShadow(g_vZero_Vector, pEntity->GetObjectIndex(), -1, pOptions, nullptr);
    return pModel->DrawObject(g_vZero_Vector, pEntity->GetObjectIndex(), -1, pOptions, nullptr);
}

}  // namespace

// ===== Spawn Point =====

CEntitySpawnPoint::CEntitySpawnPoint() = default;
CEntitySpawnPoint::~CEntitySpawnPoint() = default;

CEntitySpawnPoint& CEntitySpawnPoint::operator=(const CEntitySpawnPoint& other) {
    CEntity::operator=(other);
    return *this;
}

// Spawn Points carry no parameters, so creation and saving are the base entity's alone.
int CEntitySpawnPoint::Create(const VMP_ENTITY_TYPE* pRecord) { return CEntity::Create(pRecord); }

int CEntitySpawnPoint::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    return CEntity::SaveParams(ppParams, pSize);
}

const char* CEntitySpawnPoint::GetTypeName() { return "Spawn Point"; }

// ===== Exit Point =====

CEntityExitPoint::CEntityExitPoint() : m_nMapNameLength(0), m_szMapName(nullptr) {}

// Destroy is called with its class named, so the name is freed and then the base Destroy runs.
CEntityExitPoint::~CEntityExitPoint() { CEntityExitPoint::Destroy(); }

CEntityExitPoint& CEntityExitPoint::operator=(const CEntityExitPoint& other) {
    // Self-assignment returns at once, before the name would be set from itself.
    if (this == &other) return *this;
    CEntity::operator=(other);
    // If copying the other's name fails, the name is freed, so the copy ends with no map name
    // rather than the old one.
    if (P_EntSetName(&m_szMapName, &m_nMapNameLength, other.m_szMapName) != VXC_RESULT_OK) {
        P_EntFreeName(&m_szMapName, &m_nMapNameLength);
    }
    return *this;
}

void CEntityExitPoint::Destroy() {
    P_EntFreeName(&m_szMapName, &m_nMapNameLength);
    CEntity::Destroy();
}

int CEntityExitPoint::SetMapName(const char* szName) { return P_EntSetName(&m_szMapName, &m_nMapNameLength, szName); }

int CEntityExitPoint::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // The map name is read from offset 0 of the record's block, and its result becomes Create's
    // result.
    return P_EntReadName(pRecord->pParams, pRecord->nParamSize, 0, &m_szMapName, &m_nMapNameLength);
}

int CEntityExitPoint::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    // Both outputs are cleared before the no-name test, so an Exit Point without a map name
    // returns VXC_RESULT_OK with no block and size 0.
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    if (!m_szMapName || m_nMapNameLength == 0) return VXC_RESULT_OK;
    *ppParams = WriteNameBlock(m_szMapName, m_nMapNameLength, 0, pSize);
    return *ppParams ? VXC_RESULT_OK : VXC_RESULT_OUT_OF_MEMORY;
}

const char* CEntityExitPoint::GetTypeName() { return "Exit Point"; }

// ===== Climb =====

CEntityClimb::CEntityClimb() = default;
CEntityClimb::~CEntityClimb() = default;

CEntityClimb& CEntityClimb::operator=(const CEntityClimb& other) {
    CEntity::operator=(other);
    return *this;
}

int CEntityClimb::Create(const VMP_ENTITY_TYPE* pRecord) { return CEntity::Create(pRecord); }

int CEntityClimb::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    return CEntity::SaveParams(ppParams, pSize);
}

int CEntityClimb::Cull(const CFrustum* pView, const CFrustum* pNear) {
    // Without a drawable object nothing is computed and the visibility flags keep their old
    // values.
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Visibility uses the box at the object's current set frame; the near flag tests the same box
    // against the near frustum.
    const int32_t nFrame = m_pModel->GetObjectSetFrame(m_nObject);
    const CAABB& box = m_pModel->GetObjectAABBRef(m_nObject, nFrame);
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    return VXC_RESULT_OK;
}

int CEntityClimb::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // An entity that is not visible returns OK without drawing; only a missing drawable fails.
    return m_bVisible ? DrawAtSetFrame(this, false) : VXC_RESULT_OK;
}

int CEntityClimb::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    return m_bShadowVisible ? DrawAtSetFrame(this, true) : VXC_RESULT_OK;
}

const char* CEntityClimb::GetTypeName() { return "Climb"; }

// ===== Teleport =====

CEntityTeleport::CEntityTeleport()
    : m_bInvisible(0), m_bPipeEnter(0), m_nSpawnNameLength(0), m_szSpawnName(nullptr), m_nSpawnIndex(-1) {}

CEntityTeleport::~CEntityTeleport() { CEntityTeleport::Destroy(); }

CEntityTeleport& CEntityTeleport::operator=(const CEntityTeleport& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    if (P_EntSetName(&m_szSpawnName, &m_nSpawnNameLength, other.m_szSpawnName) != VXC_RESULT_OK) {
        P_EntFreeName(&m_szSpawnName, &m_nSpawnNameLength);
    }
    m_nSpawnIndex = other.m_nSpawnIndex;
    m_bInvisible = other.m_bInvisible;
    m_bPipeEnter = other.m_bPipeEnter;
    return *this;
}

void CEntityTeleport::Destroy() {
    P_EntFreeName(&m_szSpawnName, &m_nSpawnNameLength);
    CEntity::Destroy();
}

int CEntityTeleport::SetSpawnName(const char* szName) {
    return P_EntSetName(&m_szSpawnName, &m_nSpawnNameLength, szName);
}

int CEntityTeleport::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // Flags are cleared first, so a record with no name, or one too short to hold the flags,
    // leaves both at 0.
    m_bInvisible = 0;
    m_bPipeEnter = 0;
    // The target is resolved by the set once every placement is built.
    m_nSpawnIndex = -1;
    const uint8_t* p = pRecord->pParams;
    const uint32_t nSize = pRecord->nParamSize;
    const int nNameResult = P_EntReadName(p, nSize, 0, &m_szSpawnName, &m_nSpawnNameLength);
    if (nNameResult != VXC_RESULT_OK) return nNameResult;
    // Flags are read only after a name was read, because their position depends on n.
    if (m_szSpawnName) {
        const uint32_t n = p[0];
        // With n = 3 the flags sit at bytes 5 and 6, so the invisible flag needs a block of at
        // least 6 bytes (n + 3) and pipe enter at least 7 (n + 4).
        if (nSize >= n + 3) m_bInvisible = p[n + 2] ? 1 : 0;
        if (nSize >= n + 4) m_bPipeEnter = p[n + 3] ? 1 : 0;
    }
    return VXC_RESULT_OK;
}

int CEntityTeleport::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    // Without a target nothing is saved, and so the invisible and pipe flags are not saved either.
    if (!m_szSpawnName || m_nSpawnNameLength == 0) return VXC_RESULT_OK;
    uint8_t* p = WriteNameBlock(m_szSpawnName, m_nSpawnNameLength, 2, pSize);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    // The flags go right after the zero byte at n + 1, matching the offsets Create reads.
    p[m_nSpawnNameLength + 2] = m_bInvisible;
    p[m_nSpawnNameLength + 3] = m_bPipeEnter;
    *ppParams = p;
    return VXC_RESULT_OK;
}

int CEntityTeleport::Cull(const CFrustum* pView, const CFrustum*) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // The near flag is always set and pNear is not consulted.
    m_bNearView = 1;
    // An invisible Teleport hides its shadow as well as its object.
    if (m_bInvisible) {
        m_bVisible = 0;
        m_bShadowVisible = 0;
        return VXC_RESULT_OK;
    }
    const int32_t nFrame = m_pModel->GetObjectSetFrame(m_nObject);
    m_bVisible = P_EntInFrustum(pView, m_pModel->GetObjectAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    return VXC_RESULT_OK;
}

int CEntityTeleport::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    return m_bVisible ? DrawAtSetFrame(this, false) : VXC_RESULT_OK;
}

int CEntityTeleport::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    return m_bShadowVisible ? DrawAtSetFrame(this, true) : VXC_RESULT_OK;
}

const char* CEntityTeleport::GetTypeName() { return "Teleport"; }
