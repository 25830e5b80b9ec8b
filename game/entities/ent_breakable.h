// Breakable (type 13): the type name, with the base behaviour of every other operation until the type's fields,
// parameter block and behaviour are built here.
#ifndef ENT_BREAKABLE_H
#define ENT_BREAKABLE_H

#include "game/entities/ent_base.h"

class CEntityBreakable : public CEntity {
public:
    CEntityBreakable() = default;
    CEntityBreakable& operator=(const CEntityBreakable& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Breakable"; }
};

#endif
