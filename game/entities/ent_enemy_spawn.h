// Enemy Spawn (type 15): the type name, with the base behaviour of every other operation until the type's fields,
// parameter block and behaviour are built here.
#ifndef ENT_ENEMY_SPAWN_H
#define ENT_ENEMY_SPAWN_H

#include "game/entities/ent_base.h"

class CEntityEnemySpawn : public CEntity {
public:
    CEntityEnemySpawn() = default;
    CEntityEnemySpawn& operator=(const CEntityEnemySpawn& other) {
        CEntity::operator=(other);
        return *this;
    }

    const char* GetTypeName() override { return "Enemy Spawn"; }
};

#endif
