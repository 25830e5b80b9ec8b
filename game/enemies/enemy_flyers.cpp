// The Bumble Bee and the Flying Eye: flyers that patrol their track and bob on an arc. They share every
// routine and differ in their body part (and in their model, range and dying colours, which the tables
// hold).
#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"

namespace {

// These must stay equal to the hurt and dying states of the Flying Eye message handler, which
// enemy_kinds.h gives as 4 and 5, because Update and Draw compare the host's state against them.
constexpr uint32_t STATE_HURT = 4;
constexpr uint32_t STATE_DYING = 5;
constexpr float BODY_GROWTH = 0.25f;

// Every routine here places the flyer through this, so collision, culling and drawing all follow
// the bob; unlike the ground kinds, no y offset is added.
CVector3 Drawn(const FLYER_DATA_TYPE* p) {
    CVector3 v = G_EnemyPosition(p);
    if (p->bArc) v.y += p->fArcOffset;
    return v;
}

// Resets the bob to rising from zero and the patrol to its start before the body box is built, so
// a respawned flyer begins from the same pose.
int Spawn(CEntityEnemySpawn* pHost, const char* szBody) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    FLYER_DATA_TYPE* p = static_cast<FLYER_DATA_TYPE*>(c.pHead);
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst), 0);
    p->fArcOffset = 0.0f;
    p->bArcRising = 1;
    p->patrol.fDistance = 0.0f;
    p->patrol.bDirection = 1;
    int32_t nBody = -1;
    // Taking the address of szBody turns the single name into a one-entry list, which matches the
    // count of 1.
    CAABB box = G_EnemyPartsBox(c.pModel, &szBody, 1, &nBody);
    box.Grow(BODY_GROWTH);
    G_EnemySetBody(c, box, nBody);
    // Only placed records get a heading and a first collision map; the map is built at the drawn
    // position so it stands where the flyer does from the start.
    if (p->bPlaced) {
        G_EnemyFace(p, ENEMY_QUARTER_TURN);
        G_EnemyRefreshCollision(c, nullptr, false, 0.0f, Drawn(p));
    }
    return VXC_RESULT_OK;
}

// One step of the bob: up by the velocity until at or above the top, then down until at or below minus
// the bottom's size. The turn comes one step past each limit.
void Arc(FLYER_DATA_TYPE* p) {
    const float fBottom = p->fArcBottom < 0.0f ? -p->fArcBottom : p->fArcBottom;
    if (p->bArcRising) {
        // With top 1, bottom -0.5 and velocity 0.3 the offset runs 0.3, 0.6, 0.9, 1.2 and turns,
        // then falls 0.9 … -0.6 and rises again.
        p->fArcOffset += p->fArcVelocity;
        if (p->fArcOffset >= p->fArcTop) p->bArcRising = 0;
    } else {
        p->fArcOffset -= p->fArcVelocity;
        if (p->fArcOffset <= -fBottom) p->bArcRising = 1;
    }
}

int Update(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    FLYER_DATA_TYPE* p = static_cast<FLYER_DATA_TYPE*>(c.pHead);
    // The patrol, the bob and the collision refresh all wait for bStep, so they advance at the
    // animation rate and not once per call.
    const bool bStep = G_EnemyClock(c, STATE_HURT);
    const PROFILE_ANIMATION_TYPE& range = G_EnemyRange(c, 0);
    const uint32_t nState = pHost->GetState();
    if (nState == 0) {
        if (bStep) {
            G_EnemyWrapRange(c, range);
            if (p->patrol.fVelocity != 0.0f) G_EnemyPatrolStep(pHost, p, &p->patrol);
            if (p->bArc) Arc(p);
        }
        // Any completed run is cleared at once; flyers act on no loop count.
        if (p->nLoopCount >= 1) p->nLoopCount = 0;
    } else if (nState == STATE_HURT) {
        G_EnemyHurtStep(c, ENEMY_BLINK_MS);
    } else if (nState == STATE_DYING) {
        pHost->SetFrame(static_cast<uint32_t>(range.nFirst));
    }
    // No extra box and no map turn: only the body map moves, to the drawn position with the arc
    // included.
    if (bStep) G_EnemyRefreshCollision(c, nullptr, false, 0.0f, Drawn(p));
    // The facing follows the patrol on every call, in every state, including hurt and dying.
    G_EnemyFace(p, G_PatrolAhead(p->patrol) ? ENEMY_QUARTER_TURN : -ENEMY_QUARTER_TURN);
    return VXC_RESULT_OK;
}

int Cull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    // The cull box is taken at the drawn position, so a flyer high on its arc is not culled by its
    // track position.
    G_EnemyCullBox(pHost, pView, G_EnemyModelBox(c, Drawn(static_cast<FLYER_DATA_TYPE*>(c.pHead))));
    return VXC_RESULT_OK;
}

int Draw(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyDraw(c, Drawn(static_cast<FLYER_DATA_TYPE*>(c.pHead)), STATE_HURT, STATE_DYING,
                G_EnemyDyingColor(c.pHead->nKind, c.pHead->nLevel));
    return VXC_RESULT_OK;
}

}  // namespace

// The two flyers differ here only in the body part name handed to Spawn; the near frustum is
// passed on and not used.
int G_BumblebeeSpawn(CEntityEnemySpawn* pHost) { return Spawn(pHost, "bee_body"); }
int G_BumblebeeUpdate(CEntityEnemySpawn* pHost) { return Update(pHost); }
int G_BumblebeeCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear) {
    return Cull(pHost, pView, pNear);
}
int G_BumblebeeDraw(CEntityEnemySpawn* pHost) { return Draw(pHost); }

int G_FlyingEyeSpawn(CEntityEnemySpawn* pHost) { return Spawn(pHost, "feeye"); }
int G_FlyingEyeUpdate(CEntityEnemySpawn* pHost) { return Update(pHost); }
int G_FlyingEyeCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear) {
    return Cull(pHost, pView, pNear);
}
int G_FlyingEyeDraw(CEntityEnemySpawn* pHost) { return Draw(pHost); }
