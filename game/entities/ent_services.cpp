// The entities' service table and its placeholders.
#include "game/entities/ent_services.h"

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "game/entities/ent_enemy_spawn.h"

namespace {

// Placeholders: each does nothing or returns an empty result (0, -1, null or OK), so callers can
// run with no services installed.
void NoGive(uint8_t) {}
uint8_t NoneOwned(uint8_t) { return 0; }
void NoSound(uint8_t) {}
int NoItemDraw(const CVector3&, uint8_t, int32_t) { return 0; }
int32_t NoItemObject(uint8_t) { return -1; }
CModel* NoStockItems() { return nullptr; }
CTexture** NoSprites() { return nullptr; }
uint8_t NoGuideProfile() { return 0; }
int NoGuideLoad() { return VXC_RESULT_OK; }
CModel* NoGuideModel() { return nullptr; }
// Zeroes whichever outputs are given and reports VXC_RESULT_FAILED, so a caller can tell that no
// guide range exists.
int NoGuideRange(int32_t* pFirst, int32_t* pLast) {
    if (pFirst) *pFirst = 0;
    if (pLast) *pLast = 0;
    return VXC_RESULT_FAILED;
}

// No kind is bound: the host runs as a kind-less Enemy Spawn.
int NoEnemyBind(CEntityEnemySpawn* pHost, int) {
    if (!pHost) return VXC_RESULT_BAD_PARAMS;
    ENEMY_FUNCS_TYPE* pFuncs = pHost->GetFuncs();
    // The shot-hit handler survives the reset of the function table; every other entry is cleared.
    int (*pfnShotHit)(CEntityEnemySpawn*, int) = pFuncs->pfnShotHit;
    *pFuncs = ENEMY_FUNCS_TYPE{};
    pFuncs->pfnShotHit = pfnShotHit;
    pHost->SetKindData(nullptr);
    return VXC_RESULT_OK;
}
int NoEnemyFree(CEntityEnemySpawn* pHost) {
    if (!pHost) return VXC_RESULT_BAD_PARAMS;
    // The kind data is freed through the memory manager and the pointer cleared, so a second call
    // frees nothing.
    if (pHost->GetKindData()) G_GetMemoryManager()->Free(pHost->GetKindData());
    pHost->SetKindData(nullptr);
    return VXC_RESULT_OK;
}
int NoEnemyProfile(CEntityEnemySpawn*) { return VXC_RESULT_OK; }
const char* NoEnemyName(uint8_t) { return "Unknown Enemy"; }

constexpr ENTITY_SERVICES_TYPE kPlaceholders = {&NoGive,       &NoneOwned,      &NoSound,      &NoItemDraw,
                                                &NoItemObject, &NoStockItems,   &NoSprites,    &NoGuideProfile,
                                                &NoGuideLoad,  &NoGuideModel,   &NoGuideRange, &NoEnemyBind,
                                                &NoEnemyFree,  &NoEnemyProfile, &NoEnemyName};

// Live table, starting as the placeholders. G_GetEntityServices hands out its address, so later
// G_SetEntityServices calls show through pointers already taken.
ENTITY_SERVICES_TYPE s_Services = kPlaceholders;

template <typename F>
void Take(F& target, F source, F placeholder) {
    // A null source falls back to the placeholder.
    target = source ? source : placeholder;
}

}  // namespace

const ENTITY_SERVICES_TYPE* G_GetEntityServices() { return &s_Services; }

void G_SetEntityServices(const ENTITY_SERVICES_TYPE* pServices) {
    // A null table restores every placeholder at once.
    if (!pServices) {
        s_Services = kPlaceholders;
        return;
    }
    // Each entry is taken separately, so a table that fills in only some functions gets
    // placeholders for the null ones.
    Take(s_Services.pfnGiveItem, pServices->pfnGiveItem, kPlaceholders.pfnGiveItem);
    Take(s_Services.pfnOwnsItem, pServices->pfnOwnsItem, kPlaceholders.pfnOwnsItem);
    Take(s_Services.pfnPlaySound, pServices->pfnPlaySound, kPlaceholders.pfnPlaySound);
    Take(s_Services.pfnDrawItem, pServices->pfnDrawItem, kPlaceholders.pfnDrawItem);
    Take(s_Services.pfnGetItemObject, pServices->pfnGetItemObject, kPlaceholders.pfnGetItemObject);
    Take(s_Services.pfnGetStockItems, pServices->pfnGetStockItems, kPlaceholders.pfnGetStockItems);
    Take(s_Services.pfnGetParticleSprites, pServices->pfnGetParticleSprites, kPlaceholders.pfnGetParticleSprites);
    Take(s_Services.pfnIsGuideProfileLoaded, pServices->pfnIsGuideProfileLoaded, kPlaceholders.pfnIsGuideProfileLoaded);
    Take(s_Services.pfnLoadGuideProfile, pServices->pfnLoadGuideProfile, kPlaceholders.pfnLoadGuideProfile);
    Take(s_Services.pfnGetGuideModel, pServices->pfnGetGuideModel, kPlaceholders.pfnGetGuideModel);
    Take(s_Services.pfnGetGuideRange, pServices->pfnGetGuideRange, kPlaceholders.pfnGetGuideRange);
    Take(s_Services.pfnBindEnemyKind, pServices->pfnBindEnemyKind, kPlaceholders.pfnBindEnemyKind);
    Take(s_Services.pfnFreeEnemyData, pServices->pfnFreeEnemyData, kPlaceholders.pfnFreeEnemyData);
    Take(s_Services.pfnLoadEnemyProfile, pServices->pfnLoadEnemyProfile, kPlaceholders.pfnLoadEnemyProfile);
    Take(s_Services.pfnGetEnemyName, pServices->pfnGetEnemyName, kPlaceholders.pfnGetEnemyName);
}
