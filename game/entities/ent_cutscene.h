// Cutscene (type 14): the type name, with the base behaviour of every other operation until the type's fields,
// parameter block and behaviour are built here.
#ifndef ENT_CUTSCENE_H
#define ENT_CUTSCENE_H

#include "game/entities/ent_base.h"

class CEntityCutscene : public CEntity {
public:
    CEntityCutscene() = default;
    CEntityCutscene& operator=(const CEntityCutscene& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Cutscene"; }
};

#endif
