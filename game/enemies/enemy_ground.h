// The routines the ground kinds share (Mushroom, Snake, Porcupine, Turtle, Corpse, Hand, Jelly, Knight):
// one Update driven by a row of constants, one Cull and one Draw. Only the kind files include this.
#ifndef ENEMY_GROUND_H
#define ENEMY_GROUND_H

#include <cstdint>

#include "game/enemies/enemy_shared.h"

// How the character moves a ground kind.
enum ENEMY_REACTION_ENUM : uint8_t {
    ENEMY_REACT_NONE = 0,     // Mushroom, Corpse, Hand, Jelly
    ENEMY_REACT_TURN = 1,     // Porcupine, Turtle: turns towards the character
    ENEMY_REACT_BITE = 2,     // Snake: turns, and bites when close on its own segment
    ENEMY_REACT_ATTACK = 3,   // Knight: turns, and swings its sword when close on any segment
};

struct ENEMY_GROUND_KIND_TYPE {
    uint32_t nHurtState;
    uint32_t nDyingState;
    uint8_t nReaction;    // ENEMY_REACTION_ENUM
    bool bTurnMap;        // the collision map turns with the heading
    float fBaseAhead;     // facing base while heading ahead
    float fBaseBack;      // and back
};

// The walkers' row (states 2 hurt, 3 dying, facing +-1.57077) with the reaction.
ENEMY_GROUND_KIND_TYPE G_WalkerKind(uint8_t nReaction);
// The Corpse, Hand and Jelly rows (states 1 hurt, 2 dying).
ENEMY_GROUND_KIND_TYPE G_CorpseKind(uint8_t nKind);

// The patrol of the record, or null for the kinds that stand (Hand, Jelly).
ENEMY_PATROL_TYPE* G_GroundPatrol(ENEMY_HEAD_TYPE* pHead);
// The drawn position: the enemy's position raised by its y offset.
CVector3 G_GroundDrawn(const ENEMY_HEAD_TYPE* pHead);

// The current collision map from the body map at the drawn position, turned with the heading when the
// kind turns it, with the Knight's sword while it swings. Every animation step runs it, and every spawn,
// so that the map stands where the enemy does from the start.
void G_GroundRefresh(const ENEMY_CONTEXT_TYPE& c, const ENEMY_GROUND_KIND_TYPE& kind);

int G_GroundUpdate(CEntityEnemySpawn* pHost, const ENEMY_GROUND_KIND_TYPE& kind);
int G_GroundCull(CEntityEnemySpawn* pHost, const CFrustum* pView);
int G_GroundDraw(CEntityEnemySpawn* pHost, uint32_t nHurtState, uint32_t nDyingState);

#endif
