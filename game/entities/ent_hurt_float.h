// Hurt (type 10) and Float (type 8): the type name, with the base behaviour of every other operation until the
// type's fields, parameter block and behaviour are built here.
#ifndef ENT_HURT_FLOAT_H
#define ENT_HURT_FLOAT_H

#include "game/entities/ent_base.h"

class CEntityHurt : public CEntity {
public:
    CEntityHurt() = default;
    CEntityHurt& operator=(const CEntityHurt& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Hurt"; }
};

class CEntityFloat : public CEntity {
public:
    CEntityFloat() = default;
    CEntityFloat& operator=(const CEntityFloat& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Float"; }
};

#endif
