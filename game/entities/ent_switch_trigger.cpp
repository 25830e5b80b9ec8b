// Switch and Trigger entities: blocks, flips, events, culling and drawing.
#include "game/entities/ent_switch_trigger.h"

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"

namespace {

// Nothing runs without a loaded map or for an empty event name; otherwise the name goes to the
// map's trigger script.
void RunEvent(const char* szEvent) {
    CGameMap* pMap = P_EntGetLoadedMap();
    if (pMap && szEvent && szEvent[0]) pMap->GetTriggerScript()->RunEvent(szEvent);
}

}  // namespace

// ----- Switch -----

CEntitySwitch::CEntitySwitch() : m_bStartOn(0), m_bOn(0), m_nLastToggle(0) {
    std::memset(m_szOffEvent, 0, sizeof(m_szOffEvent));
    std::memset(m_szOnEvent, 0, sizeof(m_szOnEvent));
}

CEntitySwitch& CEntitySwitch::operator=(const CEntitySwitch& other) {
    if (this == &other) return *this;
    // The base part is copied first, then the switch's own fields.
    CEntity::operator=(other);
    m_bStartOn = other.m_bStartOn;
    std::memcpy(m_szOffEvent, other.m_szOffEvent, sizeof(m_szOffEvent));
    std::memcpy(m_szOnEvent, other.m_szOnEvent, sizeof(m_szOnEvent));
    m_bOn = other.m_bOn;
    m_nLastToggle = other.m_nLastToggle;
    return *this;
}

int CEntitySwitch::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    std::memset(m_szOffEvent, 0, sizeof(m_szOffEvent));
    std::memset(m_szOnEvent, 0, sizeof(m_szOnEvent));
    m_bStartOn = 0;
    m_nLastToggle = 0;
    // Only a block of exactly SWITCH_PARAMS_SIZE bytes is read: byte 0 is the start state, then
    // the off event and the on event of SWITCH_EVENT_SIZE bytes each; any other size leaves both
    // events empty and the switch off.
    if (pRecord->pParams && pRecord->nParamSize == SWITCH_PARAMS_SIZE) {
        m_bStartOn = pRecord->pParams[0];
        std::memcpy(m_szOffEvent, pRecord->pParams + 1, SWITCH_EVENT_SIZE);
        std::memcpy(m_szOnEvent, pRecord->pParams + 1 + SWITCH_EVENT_SIZE, SWITCH_EVENT_SIZE);
        // Forcing the last byte to zero keeps an event name that fills its field terminated.
        m_szOffEvent[SWITCH_EVENT_SIZE - 1] = '\0';
        m_szOnEvent[SWITCH_EVENT_SIZE - 1] = '\0';
    }
    m_bOn = m_bStartOn;
    return VXC_RESULT_OK;
}

int CEntitySwitch::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    // Writes the layout Create reads: start state, off event, on event.
    uint8_t* p = P_EntAllocBlock(SWITCH_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    p[0] = m_bStartOn;
    std::memcpy(p + 1, m_szOffEvent, SWITCH_EVENT_SIZE);
    std::memcpy(p + 1 + SWITCH_EVENT_SIZE, m_szOnEvent, SWITCH_EVENT_SIZE);
    *ppParams = p;
    *pSize = SWITCH_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntitySwitch::Reset() {
    m_bOn = m_bStartOn;
    // Stamping the time here means a hit within SWITCH_FLIP_WAIT_MS after a reset is ignored,
    // while after Create the zero stamp lets the first hit flip at once.
    m_nLastToggle = G_TimerGetMilliseconds();
    return VXC_RESULT_OK;
}

int CEntitySwitch::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    const int32_t nFrame = GetFrame();
    // The box is taken at the switch's current frame and serves both the view and the near test.
    const CAABB& box = m_pModel->GetObjectAABBRef(m_nObject, nFrame);
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    return VXC_RESULT_OK;
}

int CEntitySwitch::OnHit(int nMessage, int, CVector3*) {
    // Any other message is ignored; the result is 1 whether or not the switch flips.
    if (nMessage != ENTITY_MSG_HIT) return 1;
    const uint64_t nNow = G_TimerGetMilliseconds();
    // With a wait of W ms and a flip at time 1000, hits up to 1000 + W are ignored and the first
    // later hit flips again.
    if (m_nLastToggle != 0 && nNow - m_nLastToggle <= SWITCH_FLIP_WAIT_MS) return 1;
    m_bOn = m_bOn ? 0 : 1;
    m_nLastToggle = nNow;
    // The event of the new state runs: turning on runs the on event.
    RunEvent(m_bOn ? m_szOnEvent : m_szOffEvent);
    return 1;
}

int CEntitySwitch::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    // Drawn at the zero vector, so the object appears where the model places it; an object out of
    // view is skipped with result 1.
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, GetFrame(), P_EntGetLoadedMap()->GetDrawOptions(),
                                nullptr);
}

int CEntitySwitch::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bShadowVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, GetFrame(), P_EntGetLoadedMap()->GetDrawOptions(),
                                      nullptr);
}

// ----- Trigger -----

CEntityTrigger::~CEntityTrigger() { P_EntFreeName(&m_szEvent, &m_nNameLength); }

void CEntityTrigger::Destroy() {
    CEntity::Destroy();
    // The event name is freed here too, so a destroyed trigger holds no name block.
    P_EntFreeName(&m_szEvent, &m_nNameLength);
}

CEntityTrigger& CEntityTrigger::operator=(const CEntityTrigger& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    // The event name is set from the other's name rather than sharing its pointer.
    P_EntSetName(&m_szEvent, &m_nNameLength, other.m_szEvent);
    m_bFired = other.m_bFired;
    return *this;
}

int CEntityTrigger::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_bFired = 0;
    P_EntFreeName(&m_szEvent, &m_nNameLength);
    // Without parameters the trigger has no event, and touching it only sets the fired flag.
    if (!pRecord->pParams || pRecord->nParamSize == 0) return VXC_RESULT_OK;
    return P_EntReadName(pRecord->pParams, pRecord->nParamSize, 0, &m_szEvent, &m_nNameLength);
}

int CEntityTrigger::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    // A trigger without an event writes no block and reports size 0.
    if (!m_szEvent || m_nNameLength == 0) return VXC_RESULT_OK;
    const uint32_t nSize = m_nNameLength + 2u;
    uint8_t* p = P_EntAllocBlock(nSize);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    p[0] = m_nNameLength;
    std::memcpy(p + 1, m_szEvent, m_nNameLength - 1u);
    *ppParams = p;
    *pSize = static_cast<uint16_t>(nSize);
    return VXC_RESULT_OK;
}

int CEntityTrigger::Reset() {
    m_bFired = 0;
    return VXC_RESULT_OK;
}

int CEntityTrigger::Cull(const CFrustum* pView, const CFrustum*) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // The trigger takes its frame from the loaded map, unlike the switch, which uses its own.
    const int32_t nFrame = P_EntGetLoadedMap()->GetFrame();
    m_bVisible = P_EntInFrustum(pView, m_pModel->GetObjectAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    // The near view flag is always set, whatever the near frustum says.
    m_bNearView = 1;
    return VXC_RESULT_OK;
}

int CEntityTrigger::OnTouch(int) {
    // Fires once: later touches do nothing until Reset clears the flag.
    if (m_bFired) return VXC_RESULT_OK;
    m_bFired = 1;
    RunEvent(m_szEvent);
    return VXC_RESULT_OK;
}
