// The routines of the 16 enemy kinds, bound to Enemy Spawn hosts by the kind table (enemy_table.h).
// Every routine takes the host first and returns 1 (the message handlers answer as ENTITY_MESSAGE_ENUM
// says); each does nothing on a host without a record or a loaded profile.
#ifndef ENEMY_KINDS_H
#define ENEMY_KINDS_H

#include <cstdint>

#include "engine/math/vx_vector.h"

class CEntityEnemySpawn;
class CFrustum;

// ----- Do-nothing routines, one per callback slot, each of its slot's type: they only return 1 -----
int G_NullSpawnFunc(CEntityEnemySpawn* pHost);
int G_NullReleaseFunc(CEntityEnemySpawn* pHost);
int G_NullUpdateFunc(CEntityEnemySpawn* pHost);
int G_NullSignalFunc(CEntityEnemySpawn* pHost, int nSignal);
int G_NullCullFunc(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_NullMessageFunc(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
int G_NullTouchFunc(CEntityEnemySpawn* pHost, int nValue);
int G_NullDrawFunc(CEntityEnemySpawn* pHost);
int G_NullDrawShadowFunc(CEntityEnemySpawn* pHost);
int G_NullShotHitFunc(CEntityEnemySpawn* pHost, int nValue);

// ----- Shared message handlers and the shot relay -----
// States 4 hurt, 5 dying: Maneater, Flying Eye, Bumble Bee. The item drops at the enemy's position.
int G_FlyingEyeMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
// States 1 hurt, 2 dying: Hand, Corpse, Jelly. The item drops raised by the y offset and half the height.
int G_JellyMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
// States 2 hurt, 3 dying: Mushroom, Knight, Snake, Porcupine, Turtle.
int G_WalkerEnemyMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
// Touch-point callback of the shooters' shots: the host's ShotHit with the value. A null host does nothing.
void G_EnemyShotRelay(uintptr_t nHost, uintptr_t nValue);

// ----- Porcupine, Turtle, Snake, Mushroom -----
int G_WalkerSpawn(CEntityEnemySpawn* pHost);
int G_WalkerUpdate(CEntityEnemySpawn* pHost);
int G_WalkerCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_WalkerDraw(CEntityEnemySpawn* pHost);

// ----- Corpse, Hand, Jelly -----
int G_CorpseSpawn(CEntityEnemySpawn* pHost);
int G_CorpseUpdate(CEntityEnemySpawn* pHost);
int G_CorpseCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_CorpseDraw(CEntityEnemySpawn* pHost);
int G_HandSpawn(CEntityEnemySpawn* pHost);
int G_HandUpdate(CEntityEnemySpawn* pHost);
int G_JellySpawn(CEntityEnemySpawn* pHost);
int G_JellyUpdate(CEntityEnemySpawn* pHost);

// ----- Joker -----
int G_JokerSpawn(CEntityEnemySpawn* pHost);
int G_JokerUpdate(CEntityEnemySpawn* pHost);
int G_JokerCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_JokerMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
int G_JokerDraw(CEntityEnemySpawn* pHost);

// ----- Knight -----
int G_KnightSpawn(CEntityEnemySpawn* pHost);
int G_KnightUpdate(CEntityEnemySpawn* pHost);
int G_KnightCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_KnightDraw(CEntityEnemySpawn* pHost);

// ----- Bumble Bee and Flying Eye -----
int G_BumblebeeSpawn(CEntityEnemySpawn* pHost);
int G_BumblebeeUpdate(CEntityEnemySpawn* pHost);
int G_BumblebeeCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_BumblebeeDraw(CEntityEnemySpawn* pHost);
int G_FlyingEyeSpawn(CEntityEnemySpawn* pHost);
int G_FlyingEyeUpdate(CEntityEnemySpawn* pHost);
int G_FlyingEyeCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_FlyingEyeDraw(CEntityEnemySpawn* pHost);

// ----- Chest: opens (state 5) when its hit points run out; a hit answers 1, never "killed" -----
int G_ChestSpawn(CEntityEnemySpawn* pHost);
int G_ChestUpdate(CEntityEnemySpawn* pHost);
int G_ChestCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_ChestMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
int G_ChestDraw(CEntityEnemySpawn* pHost);

// ----- Maneater -----
int G_ManeaterSpawn(CEntityEnemySpawn* pHost);
int G_ManeaterUpdate(CEntityEnemySpawn* pHost);
int G_ManeaterCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_ManeaterDraw(CEntityEnemySpawn* pHost);

// ----- Vine Climber -----
int G_VineClimberSpawn(CEntityEnemySpawn* pHost);
int G_VineClimberUpdate(CEntityEnemySpawn* pHost);
int G_VineClimberCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_VineClimberMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
int G_VineClimberDraw(CEntityEnemySpawn* pHost);

// ----- Lionhead and Swamp Monster -----
int G_LionheadSpawn(CEntityEnemySpawn* pHost);
int G_LionheadRelease(CEntityEnemySpawn* pHost);
int G_LionheadUpdate(CEntityEnemySpawn* pHost);
int G_LionheadCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_LionheadMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
int G_LionheadDraw(CEntityEnemySpawn* pHost);
int G_LionheadShotHit(CEntityEnemySpawn* pHost, int nValue);
int G_SwampMonsterSpawn(CEntityEnemySpawn* pHost);
int G_SwampMonsterRelease(CEntityEnemySpawn* pHost);
int G_SwampMonsterUpdate(CEntityEnemySpawn* pHost);
int G_SwampMonsterCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
int G_SwampMonsterMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
int G_SwampMonsterDraw(CEntityEnemySpawn* pHost);
int G_SwampMonsterShotHit(CEntityEnemySpawn* pHost, int nValue);

#endif
