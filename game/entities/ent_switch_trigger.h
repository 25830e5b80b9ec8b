// Switch (type 20) and Trigger (type 16): the type name, with the base behaviour of every other operation until the
// type's fields, parameter block and behaviour are built here.
#ifndef ENT_SWITCH_TRIGGER_H
#define ENT_SWITCH_TRIGGER_H

#include "game/entities/ent_base.h"

class CEntitySwitch : public CEntity {
public:
    CEntitySwitch() = default;
    CEntitySwitch& operator=(const CEntitySwitch& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Switch"; }
};

class CEntityTrigger : public CEntity {
public:
    CEntityTrigger() = default;
    CEntityTrigger& operator=(const CEntityTrigger& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Trigger"; }
};

#endif
