// The do-nothing routines of the callback slots, the shared message handlers and the shot relay.
#include "core/vxc_api.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"

// Each null routine ignores its arguments and returns success, so a slot of an enemy kind without
// that behaviour still has something to call.
int G_NullSpawnFunc(CEntityEnemySpawn*) { return VXC_RESULT_OK; }
int G_NullReleaseFunc(CEntityEnemySpawn*) { return VXC_RESULT_OK; }
int G_NullUpdateFunc(CEntityEnemySpawn*) { return VXC_RESULT_OK; }
int G_NullSignalFunc(CEntityEnemySpawn*, int) { return VXC_RESULT_OK; }
int G_NullCullFunc(CEntityEnemySpawn*, const CFrustum*, const CFrustum*) { return VXC_RESULT_OK; }
int G_NullMessageFunc(CEntityEnemySpawn*, int, int, CVector3*) { return VXC_RESULT_OK; }
int G_NullTouchFunc(CEntityEnemySpawn*, int) { return VXC_RESULT_OK; }
int G_NullDrawFunc(CEntityEnemySpawn*) { return VXC_RESULT_OK; }
int G_NullDrawShadowFunc(CEntityEnemySpawn*) { return VXC_RESULT_OK; }
int G_NullShotHitFunc(CEntityEnemySpawn*, int) { return VXC_RESULT_OK; }

// A host without enemy data is answered with success and the message is not passed on. The flying
// eye's drop is its position unchanged, unlike the raised drop of the ground kinds.
int G_FlyingEyeMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    return G_EnemyMessage(pHost, p, nMessage, nValue, 4, 5, G_EnemyPosition(p), true, 0);
}

// The drop of the ground kinds: raised by the y offset and half the current collision height.
static CVector3 RaisedDrop(CEntityEnemySpawn* pHost, const ENEMY_HEAD_TYPE* p) {
    CVector3 v = G_EnemyPosition(p);
    // For example, a position at y 10 with a y offset of 0.5 and a half height of 1 gives a drop
    // at y 11.5.
    v.y += p->fYOffset + G_EnemyHalfHeight(pHost);
    return v;
}

int G_JellyMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    return G_EnemyMessage(pHost, p, nMessage, nValue, 1, 2, RaisedDrop(pHost, p), true, 0);
}

int G_WalkerEnemyMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    return G_EnemyMessage(pHost, p, nMessage, nValue, 2, 3, RaisedDrop(pHost, p), true, 0);
}

// The host and value arrive as integers; a zero host is ignored, and the value is narrowed to int
// before it reaches ShotHit.
void G_EnemyShotRelay(uintptr_t nHost, uintptr_t nValue) {
    CEntityEnemySpawn* pHost = reinterpret_cast<CEntityEnemySpawn*>(nHost);
    if (pHost) pHost->ShotHit(static_cast<int>(nValue));
}
