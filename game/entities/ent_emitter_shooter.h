// Particle Emitter (type 12) and Shooter (type 18): the type name, with the base behaviour of every other operation
// until the type's fields, parameter block and behaviour are built here.
#ifndef ENT_EMITTER_SHOOTER_H
#define ENT_EMITTER_SHOOTER_H

#include "game/entities/ent_base.h"

class CEntityParticleEmitter : public CEntity {
public:
    CEntityParticleEmitter() = default;
    CEntityParticleEmitter& operator=(const CEntityParticleEmitter& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Particle Emitter"; }
};

class CEntityShooter : public CEntity {
public:
    CEntityShooter() = default;
    CEntityShooter& operator=(const CEntityShooter& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Shooter"; }
};

#endif
