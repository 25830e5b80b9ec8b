// LockedArea: locked, opening (shrinking about its centre) and open.
#include "game/entities/ent_locked_area.h"

#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"

CEntityLockedArea::CEntityLockedArea() : m_nState(LOCKED_AREA_LOCKED), m_nLastStep(0), m_fScale(1.0f) {}

CEntityLockedArea::~CEntityLockedArea() = default;

// Self-assignment returns at once. Otherwise the base part, the state, the last step time and the
// scale are copied, so a copy made mid-opening keeps shrinking from the same size.
CEntityLockedArea& CEntityLockedArea::operator=(const CEntityLockedArea& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nState = other.m_nState;
    m_nLastStep = other.m_nLastStep;
    m_fScale = other.m_fScale;
    return *this;
}

// A failing base Create is returned unchanged. On success, Reset puts the area back to locked at
// full scale.
int CEntityLockedArea::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    return Reset();
}

int CEntityLockedArea::Reset() {
    m_nState = LOCKED_AREA_LOCKED;
    m_nLastStep = 0;
    m_fScale = 1.0f;
    return VXC_RESULT_OK;
}

void CEntityLockedArea::Unlock() {
    if (m_nState != LOCKED_AREA_LOCKED) return;
    m_nState = LOCKED_AREA_OPENING;
    // Stamping the time here makes the first shrink step wait a full 17 ms from the unlock, not
    // from time zero.
    m_nLastStep = G_TimerGetMilliseconds();
}

int CEntityLockedArea::Update() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bNearView || m_nState != LOCKED_AREA_OPENING) return VXC_RESULT_OK;
    const uint64_t nNow = G_TimerGetMilliseconds();
    // Each update takes at most one step because the stamp moves to now. A long pause still
    // shrinks by only 0.02, so opening takes at least 50 steps of 17 ms, which is 850 ms.
    if (nNow - m_nLastStep < LOCKED_AREA_STEP_MS) return VXC_RESULT_OK;
    m_nLastStep = nNow;
    m_fScale -= LOCKED_AREA_SCALE_STEP;
    // Fifty steps of 0.02 leave a rounding rest just above 0 in single precision: anything below half a
    // step counts as gone.
    if (m_fScale <= LOCKED_AREA_SCALE_STEP * 0.5f) {
        m_fScale = 0.0f;
        m_nState = LOCKED_AREA_OPEN;
    }
    return VXC_RESULT_OK;
}

int CEntityLockedArea::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Culling expects a loaded map, since the map pointer is used directly.
    const int32_t nFrame = P_EntGetLoadedMap()->GetFrame();
    const CAABB& box = m_pModel->GetObjectAABBRef(m_nObject, nFrame);
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    return VXC_RESULT_OK;
}

int CEntityLockedArea::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // An open area draws nothing but still reports success.
    if (!m_bVisible || m_nState == LOCKED_AREA_OPEN) return VXC_RESULT_OK;
    CGameMap* pMap = P_EntGetLoadedMap();
    const int32_t nFrame = pMap->GetFrame();
    if (m_nState == LOCKED_AREA_LOCKED) {
        return m_pModel->DrawObject(g_vZero_Vector, m_nObject, nFrame, pMap->GetDrawOptions(), nullptr);
    }
    // Opening: scaled about the centre of the object's box.
    const CVector3 c = m_pModel->GetObjectAABB(m_nObject, nFrame).GetCenter();
    CMatrix shrink;
    shrink.Identity();
    // The offset per axis is c − c·s, so a point scaled by s and then moved by it keeps the centre
    // fixed. For example, c.x = 10 and s = 0.5 give an offset of 5, and 10·0.5 + 5 = 10.
    shrink.Translate(c.x - c.x * m_fScale, c.y - c.y * m_fScale, c.z - c.z * m_fScale);
    shrink.Scale(m_fScale);
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, nFrame, pMap->GetDrawOptions(), &shrink);
}

int CEntityLockedArea::DrawShadow() {
    // No shadow is drawn in any state; only a missing drawable is reported.
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    return VXC_RESULT_OK;
}

const char* CEntityLockedArea::GetTypeName() { return "LockedArea"; }
