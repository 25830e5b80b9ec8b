// Hurt and Float entities: blocks, following the object, culling, drawing and the bubble column.
#include "game/entities/ent_hurt_float.h"

#include <new>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_services.h"
#include "game/world/world_map.h"

// ----- Hurt -----

CEntityHurt& CEntityHurt::operator=(const CEntityHurt& other) {
    // Both fields are copied after the base part, with a guard for self-assignment.
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_fValue = other.m_fValue;
    m_nHurtType = other.m_nHurtType;
    return *this;
}

int CEntityHurt::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_fValue = 0.0f;
    m_nHurtType = HURT_TYPE_POINTS;
    // Value 0 and the points type are the defaults. An exact-size block holds the float at byte 0
    // and the type at byte 4; the type is taken unchecked.
    if (pRecord->pParams && pRecord->nParamSize == HURT_PARAMS_SIZE) {
        m_fValue = P_ReadF32(pRecord->pParams);
        m_nHurtType = pRecord->pParams[4];
    }
    return VXC_RESULT_OK;
}

int CEntityHurt::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    uint8_t* p = P_EntAllocBlock(HURT_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    // This is the same layout as Create reads: the float, then the type byte at offset 4.
    P_WriteF32(p, m_fValue);
    p[4] = m_nHurtType;
    *ppParams = p;
    *pSize = HURT_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntityHurt::Update() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bNearView) return VXC_RESULT_OK;
    // The object's matrix is taken at its set frame, so the collision map follows the moving
    // object.
    const CMatrix* pMatrix = m_pModel->GetObjectMatrix(m_nObject, m_pModel->GetObjectSetFrame(m_nObject));
    if (pMatrix) {
        // Copying from the placed map before transforming keeps each frame's matrix from
        // compounding on the last one. Without a matrix the previous map stays.
        m_CurrentMap = m_PlacedMap;
        m_CurrentMap.Transform(*pMatrix);
    }
    return VXC_RESULT_OK;
}

int CEntityHurt::Cull(const CFrustum* pView, const CFrustum*) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    const int nFrame = m_pModel->GetObjectSetFrame(m_nObject);
    m_bVisible = P_EntInFrustum(pView, m_pModel->GetObjectAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    // Near-view is forced to 1, so Update refreshes the collision map even when the object is off
    // screen.
    m_bNearView = 1;
    return VXC_RESULT_OK;
}

int CEntityHurt::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    // Frame -1 is passed as Cull leaves it; visibility comes from Cull, which uses the object's
    // set frame.
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, -1, P_EntGetLoadedMap()->GetDrawOptions(), nullptr);
}

int CEntityHurt::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bShadowVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, -1, P_EntGetLoadedMap()->GetShadowDrawOptions(),
                                      nullptr);
}

// ----- Float -----

CEntityFloat::CEntityFloat()
    : m_fRiseSpeed(FLOAT_DEFAULT_RISE_SPEED),
      m_nBubbles(FLOAT_DEFAULT_BUBBLES),
      m_fExtension(0.0f),
      m_bSuckUp(1),
      m_pParticles(nullptr),
      m_RiseSettings{} {
    // The particle system is allocated at construction. If that fails the pointer stays null and
    // Create tries again.
    m_Box.Clear(0.0f, 0.0f);
    m_ParticleTimer.Reset(0);
    M_EnsureParticles();
}

CEntityFloat::~CEntityFloat() { M_FreeParticles(); }

bool CEntityFloat::M_EnsureParticles() {
    if (m_pParticles) return true;
    // Placement new into the memory manager's block; M_FreeParticles pairs this with an explicit
    // destructor call and Free.
    void* p = G_GetMemoryManager()->Alloc(sizeof(CParticleSystem));
    if (!p) return false;
    m_pParticles = new (p) CParticleSystem();
    return true;
}

void CEntityFloat::M_FreeParticles() {
    if (!m_pParticles) return;
    m_pParticles->~CParticleSystem();
    G_GetMemoryManager()->Free(m_pParticles);
    m_pParticles = nullptr;
}

void CEntityFloat::Destroy() {
    CEntity::Destroy();
    // After this the pointer is null, and Update and Draw skip the bubbles.
    M_FreeParticles();
}

CEntityFloat& CEntityFloat::operator=(const CEntityFloat& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_fRiseSpeed = other.m_fRiseSpeed;
    m_nBubbles = other.m_nBubbles;
    m_fExtension = other.m_fExtension;
    m_bSuckUp = other.m_bSuckUp;
    m_RiseSettings = other.m_RiseSettings;
    m_Box = other.m_Box;
    m_ParticleTimer.Reset(0);
    // If no particle system can be allocated, the settings are copied but there are no bubbles.
    if (!M_EnsureParticles()) return *this;
    if (other.m_pParticles) *m_pParticles = *other.m_pParticles;
    // The particle system is pointed at this entity's own settings, not at the source's.
    m_pParticles->SetFuncSettings(&m_RiseSettings);
    return *this;
}

int CEntityFloat::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_fRiseSpeed = FLOAT_DEFAULT_RISE_SPEED;
    m_nBubbles = FLOAT_DEFAULT_BUBBLES;
    m_fExtension = 0.0f;
    m_bSuckUp = 1;
    // An exact-size block holds the speed at 0, the count at 4, the extension at 8 and the suck-up
    // byte at 12. Without such a block the defaults are used and the timer restarts.
    if (pRecord->pParams && pRecord->nParamSize == FLOAT_PARAMS_SIZE) {
        const uint8_t* p = pRecord->pParams;
        m_fRiseSpeed = P_ReadF32(p);
        m_nBubbles = static_cast<uint32_t>(P_ReadI32(p + 4));
        m_fExtension = P_ReadF32(p + 8);
        m_bSuckUp = p[12];
    } else {
        m_ParticleTimer.Reset(0);
    }
    // The count becomes an allocation: a damaged one falls back to the default.
    if (m_nBubbles < 1 || m_nBubbles > FLOAT_MAX_BUBBLES) m_nBubbles = FLOAT_DEFAULT_BUBBLES;
    if (!M_EnsureParticles()) return VXC_RESULT_OUT_OF_MEMORY;
    m_Box = pRecord->box;

    // The spawn spread follows the box width: a box 2 wide scatters bubbles from -1 to 1 around
    // the centre.
    const float fHalfWidth = (m_Box.max.x - m_Box.min.x) * 0.5f;
    m_RiseSettings = VX_PARTICLE_RISE_PARAMS{};
    m_RiseSettings.color.min = VX_COLOR_RGBA_TYPE{1.0f, 1.0f, 1.0f, 1.0f};
    m_RiseSettings.color.max = VX_COLOR_RGBA_TYPE{1.0f, 1.0f, 1.0f, 1.0f};
    m_RiseSettings.releaseWait.min = 0;
    m_RiseSettings.releaseWait.max = 10000;
    m_RiseSettings.velocityY.min = 0.1f;
    m_RiseSettings.velocityY.max = 0.25f;
    m_RiseSettings.offsetXZ.min = -fHalfWidth;
    m_RiseSettings.offsetXZ.max = fHalfWidth;
    // The same rise distance is recomputed by EditorApply.
    m_RiseSettings.fMaxDistance = (m_Box.max.y - m_Box.min.y) + m_fExtension;
    m_RiseSettings.bRecycle = true;

    m_pParticles->SetBlendMode(4);
    // A count the system cannot take is reported as out of memory.
    if (!m_pParticles->SetCount(m_nBubbles)) return VXC_RESULT_OUT_OF_MEMORY;
    m_pParticles->SetFuncSettings(&m_RiseSettings);
    m_pParticles->SetResetFunc(&G_ParticleRiseStart);
    m_pParticles->SetProcessFunc(&G_ParticleRiseProcess);
    m_pParticles->SetSize(FLOAT_BUBBLE_SIZE);
    m_pParticles->SetSpriteIndex(ENTITY_SPRITE_AIRBUBBLE);
    m_pParticles->SetSpriteList(G_GetEntityServices()->pfnGetParticleSprites());
    m_pParticles->SetSpriteMode(true);
    // Reset comes last, after the count, settings and callbacks are in place.
    m_pParticles->Reset();
    return VXC_RESULT_OK;
}

int CEntityFloat::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    uint8_t* p = P_EntAllocBlock(FLOAT_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteF32(p, m_fRiseSpeed);
    // The layout matches Create's 13-byte read.
    P_WriteI32(p + 4, static_cast<int32_t>(m_nBubbles));
    P_WriteF32(p + 8, m_fExtension);
    p[12] = m_bSuckUp;
    *ppParams = p;
    *pSize = FLOAT_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntityFloat::Reset() {
    // Only the timer is restarted; the bubbles keep their positions.
    m_ParticleTimer.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityFloat::Update() {
    // Bubbles only move near the view, one Process per step; the wait must strictly exceed
    // FLOAT_STEP_SECONDS.
    if (!m_bNearView || !m_pParticles || !(m_ParticleTimer.GetElapsedTimeF() > FLOAT_STEP_SECONDS)) {
        return VXC_RESULT_OK;
    }
    m_ParticleTimer.Reset(0);
    return m_pParticles->Process();
}

int CEntityFloat::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    const CAABB& box = m_pModel->GetObjectAABBRef(m_nObject, P_EntGetLoadedMap()->GetFrame());
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    // Near-view gates Update, so bubbles out of the near frustum freeze.
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    m_bShadowVisible = 1;
    return VXC_RESULT_OK;
}

int CEntityFloat::Draw() {
    if (!P_EntGetLoadedMap()) return VXC_RESULT_FAILED;
    if (!m_bVisible || !m_pParticles) return VXC_RESULT_OK;
    const CVector3 centre = m_Box.GetCenter();
    // The sprite list is set again at each draw, so the current sprites are used.
    m_pParticles->SetSpriteList(G_GetEntityServices()->pfnGetParticleSprites());
    // The origin is the box's centre in x and z at its floor: a box with y 0 .. 4 and centre (1,
    // 2, 3) emits from (1, 0, 3).
    m_pParticles->Draw(CVector3(centre.x, m_Box.min.y, centre.z));
    return VXC_RESULT_OK;
}
