// The entities' service table and its placeholders.
#include "game/entities/ent_services.h"

namespace {

void NoGive(uint8_t) {}
uint8_t NoneOwned(uint8_t) { return 0; }
void NoSound(uint8_t) {}
int NoItemDraw(const CVector3&, uint8_t, int32_t) { return 0; }
int32_t NoItemObject(uint8_t) { return -1; }
CModel* NoStockItems() { return nullptr; }
CTexture** NoSprites() { return nullptr; }

constexpr ENTITY_SERVICES_TYPE kPlaceholders = {&NoGive,       &NoneOwned,    &NoSound,  &NoItemDraw,
                                                &NoItemObject, &NoStockItems, &NoSprites};

ENTITY_SERVICES_TYPE s_Services = kPlaceholders;

template <typename F>
void Take(F& target, F source, F placeholder) {
    target = source ? source : placeholder;
}

}  // namespace

const ENTITY_SERVICES_TYPE* G_GetEntityServices() { return &s_Services; }

void G_SetEntityServices(const ENTITY_SERVICES_TYPE* pServices) {
    if (!pServices) {
        s_Services = kPlaceholders;
        return;
    }
    Take(s_Services.pfnGiveItem, pServices->pfnGiveItem, kPlaceholders.pfnGiveItem);
    Take(s_Services.pfnOwnsItem, pServices->pfnOwnsItem, kPlaceholders.pfnOwnsItem);
    Take(s_Services.pfnPlaySound, pServices->pfnPlaySound, kPlaceholders.pfnPlaySound);
    Take(s_Services.pfnDrawItem, pServices->pfnDrawItem, kPlaceholders.pfnDrawItem);
    Take(s_Services.pfnGetItemObject, pServices->pfnGetItemObject, kPlaceholders.pfnGetItemObject);
    Take(s_Services.pfnGetStockItems, pServices->pfnGetStockItems, kPlaceholders.pfnGetStockItems);
    Take(s_Services.pfnGetParticleSprites, pServices->pfnGetParticleSprites, kPlaceholders.pfnGetParticleSprites);
}
