// Placeholder of the platform entity until the entity code lands (its own header replaces this one).
#ifndef ENT_PLATFORM_H
#define ENT_PLATFORM_H

#include "game/entities/ent_base.h"

class CEntityPlatform : public CEntity {
public:
    void RunFrames(int32_t, int32_t) {}
    void StartProcessing() {}
    void StopProcessing() {}
};

#endif
