// Guide (type 17): the type name, with the base behaviour of every other operation until the type's fields,
// parameter block and behaviour are built here.
#ifndef ENT_GUIDE_H
#define ENT_GUIDE_H

#include "game/entities/ent_base.h"

class CEntityGuide : public CEntity {
public:
    CEntityGuide() = default;
    CEntityGuide& operator=(const CEntityGuide& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Guide"; }
};

#endif
