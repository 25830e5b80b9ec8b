// Give entity: the item block, pick-up, the spin animation, culling and drawing, drops and the pool's Park.
#include "game/entities/ent_give.h"

#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_services.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"

namespace {

// Both star kinds share one sound and both potions share another. Every other id, including ids
// outside the item range, falls to the generic give sound.
uint8_t PickupSound(uint8_t nItem) {
    switch (nItem) {
        case ENTITY_ITEM_STAR:
        case ENTITY_ITEM_GOLDEN_STAR: return ENTITY_SOUND_GIVE_STAR;
        case ENTITY_ITEM_KEY: return ENTITY_SOUND_GIVE_KEY;
        case ENTITY_ITEM_RED_POTION:
        case ENTITY_ITEM_PURPLE_POTION: return ENTITY_SOUND_GIVE_POTION;
        default: return ENTITY_SOUND_GIVE_ANY;
    }
}

}  // namespace

// Frame 0 only lasts until Reset, Drop or Park sets 1, or until the first Update step raises it to
// 1.
CEntityGive::CEntityGive() : m_nItem(GIVE_NO_ITEM), m_nFrame(0), m_bTaken(0) { m_FrameTimer.Reset(0); }

// The timer is restarted rather than copied, so the copy waits a full step before its next spin
// frame.
CEntityGive& CEntityGive::operator=(const CEntityGive& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nItem = other.m_nItem;
    m_nFrame = other.m_nFrame;
    m_bTaken = other.m_bTaken;
    m_FrameTimer.Reset(0);
    return *this;
}

int CEntityGive::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // The block must be exactly GIVE_PARAMS_SIZE bytes, so a 2-byte block gives 255. The id itself
    // is stored unchecked; Draw and Drop compare it with ENTITY_ITEM_COUNT later.
    m_nItem = (pRecord->pParams && pRecord->nParamSize == GIVE_PARAMS_SIZE) ? pRecord->pParams[0] : GIVE_NO_ITEM;
    m_nFrame = 0;
    m_bTaken = 0;
    m_FrameTimer.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityGive::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    // The outputs are cleared before the allocation, so on out of memory the caller sees a null
    // block and size 0.
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    uint8_t* p = P_EntAllocBlock(GIVE_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    p[0] = m_nItem;
    *ppParams = p;
    *pSize = GIVE_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

void CEntityGive::M_FireBinds() {
    CGameMap* pMap = P_EntGetLoadedMap();
    // Binds are named after the entity's own scene object, so nothing fires without a loaded map,
    // a model and an object. Nothing fires either when the model gives no name.
    if (!pMap || !m_pModel || m_nObject == -1) return;
    const char* szName = m_pModel->GetObjectName(m_nObject);
    if (szName) pMap->GetTriggerScript()->Fire(szName, TRIGGER_KIND_PICKUP);
}

int CEntityGive::Reset() {
    m_FrameTimer.Reset(0);
    m_nFrame = 1;
    m_bTaken = 0;
    CGameMap* pMap = P_EntGetLoadedMap();
    // Each Reset empties the map's pool entities, so a dropped item disappears when the level
    // resets.
    if (pMap && pMap->GetEntitySet()->IsPooled(this)) m_nItem = GIVE_NO_ITEM;
    // An owned sunstone piece is marked taken again and its pickup binds fire again, so whatever
    // they trigger is rerun after a Reset.
    if (m_nItem >= ENTITY_ITEM_SUNSTONE_FIRST && m_nItem <= ENTITY_ITEM_SUNSTONE_LAST &&
        G_GetEntityServices()->pfnOwnsItem(m_nItem) && m_pModel && m_nObject != -1) {
        m_bTaken = 1;
        m_nFrame = 1;
        M_FireBinds();
    }
    return VXC_RESULT_OK;
}

int CEntityGive::Update() {
    // Far from the view the timer keeps running, so the first call back near the view steps at
    // once. Each call moves at most one frame however long has passed.
    if (!m_bNearView || m_FrameTimer.GetElapsedTimeF() < ENTITY_STEP_SECONDS) return VXC_RESULT_OK;
    m_FrameTimer.Reset(0);
    // Frames cycle 1 .. 60: frame 60 becomes 61, which is past the count and wraps to 1.
    if (++m_nFrame > GIVE_FRAME_COUNT) m_nFrame = 1;
    return VXC_RESULT_OK;
}

const CAABB& CEntityGive::M_PlaceBox() const {
    // A placement without cells has only its bounds.
    return m_CurrentMap.HasCells() ? *m_CurrentMap.GetCell(0) : *m_CurrentMap.GetBounds();
}

int CEntityGive::Cull(const CFrustum* pView, const CFrustum* pNear) {
    // On failure the visibility flags keep their previous values.
    if (!P_EntGetLoadedMap() || m_nItem == GIVE_NO_ITEM) return VXC_RESULT_FAILED;
    // The object index is checked against the model's count before its box is read. Otherwise the
    // collision map's box is used, which is the case for drops, since Drop sets the object to -1.
    const bool bObject = m_pModel && m_nObject >= 0 && m_nObject < m_pModel->GetObjectCount();
    const CAABB& box = bObject ? m_pModel->GetObjectAABBRef(m_nObject, m_nFrame) : M_PlaceBox();
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    m_bShadowVisible = 1;
    return VXC_RESULT_OK;
}

// The touch value is ignored. A second touch returns 255 and gives nothing, because the taken flag
// is set before the item is handed over.
int CEntityGive::OnTouch(int) {
    if (m_bTaken || m_nItem == GIVE_NO_ITEM) return GIVE_NO_ITEM;
    m_bTaken = 1;
    m_nFrame = 1;
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    pServices->pfnGiveItem(m_nItem);
    pServices->pfnPlaySound(PickupSound(m_nItem));
    M_FireBinds();
    return m_nItem;
}

int CEntityGive::Draw() {
    // A taken item draws nothing but still reports success.
    if (m_bTaken) return VXC_RESULT_OK;
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    if (!P_EntGetLoadedMap() || !pServices->pfnGetStockItems()) return VXC_RESULT_FAILED;
    if (m_nItem >= ENTITY_ITEM_COUNT && m_nItem != GIVE_NO_ITEM) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    const bool bObject = m_pModel && m_nObject >= 0 && m_nObject < m_pModel->GetObjectCount();
    const CVector3 position =
        bObject ? m_pModel->GetObjectAABBRef(m_nObject, 0).GetCenter() : M_PlaceBox().GetCenter();
    return pServices->pfnDrawItem(position, m_nItem, m_nFrame);
}

int CEntityGive::Drop(const CVector3& position, uint8_t nItem) {
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    CModel* pStock = pServices->pfnGetStockItems();
    // Every check runs before any field changes, so a failed Drop leaves the entity as it was.
    if (!pStock || nItem >= ENTITY_ITEM_COUNT) return VXC_RESULT_FAILED;
    const int32_t nItemObject = pServices->pfnGetItemObject(nItem);
    // The stock object is only tested for alpha when its index is within the stock model's
    // objects.
    m_bTransparent = (nItemObject >= 0 && nItemObject < pStock->GetObjectCount() && pStock->IsObjectAlpha(nItemObject))
                         ? 1
                         : 0;
    m_nLevelFlags = 0;
    m_bCollidable = 1;
    m_nObject = -1;
    CGameMap* pMap = P_EntGetLoadedMap();
    m_nSector = pMap ? pMap->FindSector(position) : -1;
    m_bUsesSlope = 0;
    m_bStatic = 0;
    m_nSubType = 0;
    m_bNearView = 1;
    m_bVisible = 1;
    m_bShadowVisible = 1;
    m_bActive = 1;
    CAABB box;
    // Clearing to inverted huge bounds lets AddPoint make the box the single point. Growing by the
    // half size turns a drop at (1, 2, 3) into (0.7, 1.7, 2.7) .. (1.3, 2.3, 3.3).
    box.Clear(1e37f, -1e37f);
    box.AddPoint(position);
    box.Grow(GIVE_DROP_HALF_SIZE);
    m_PlacedMap.Create(&box, 1, 1, 1, nullptr, 0);
    // Cull and Draw read the current map through M_PlaceBox, so it must match the placed one.
    m_CurrentMap = m_PlacedMap;
    m_nItem = nItem;
    m_nFrame = 1;
    m_bTaken = 0;
    m_FrameTimer.Reset(0);
    return VXC_RESULT_OK;
}

// This is the mirror of Drop with everything switched off. Unlike Drop, it leaves the frame timer
// running.
int CEntityGive::Park() {
    m_bTransparent = 0;
    m_nLevelFlags = 0;
    m_bCollidable = 0;
    m_nObject = -1;
    m_nSector = -1;
    m_bUsesSlope = 0;
    m_bStatic = 0;
    m_nSubType = 0;
    m_bNearView = 0;
    m_bVisible = 0;
    m_bShadowVisible = 0;
    m_bActive = 0;
    const CVector3 far(GIVE_PARK_POSITION, GIVE_PARK_POSITION, GIVE_PARK_POSITION);
    const CAABB box(far, far);
    m_PlacedMap.Create(&box, 1, 1, 1, nullptr, 0);
    m_CurrentMap = m_PlacedMap;
    m_nItem = GIVE_NO_ITEM;
    m_nFrame = 1;
    m_bTaken = 0;
    return VXC_RESULT_OK;
}
