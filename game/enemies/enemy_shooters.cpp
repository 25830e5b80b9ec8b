// The Lionhead and the Swamp Monster: once per animation cycle, at frame 80, each fires one shot, a single
// particle of the engine's Shooter effect flying along the track. A touch point follows the shot; when the
// character touches it the relay reaches the kind's ShotHit through the host and the character takes the
// shot damage. The Lionhead patrols and bobs; the Swamp Monster stands facing one way.
//
// A shooter holds at most one touch point: a spawn frees the one of the previous spawn before taking a new
// one, Release frees it, and the record frees it when it is destroyed, so no point outlives its host.
#include <cmath>

#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/play/play_character.h"
#include "game/play/play_touch.h"

namespace {

// Host states the shooters use: 0 is the normal loop, 1 hurt and 2 dying. The same values go to
// the clock, the hurt step, the message handler and the draw.
constexpr uint32_t STATE_HURT = 1;
constexpr uint32_t STATE_DYING = 2;
// On an animation step in state 0, the frame at which a shot starts. Both kinds' first range runs
// 0 to 160, so this happens once per loop.
constexpr uint32_t SHOT_FRAME = 80;
// Scale for the shot's per-axis velocity. A segment direction of (0.6, 0, 0.8) gives velocityX
// 0.06 and velocityZ 0.08.
constexpr float SHOT_SPEED = 0.1f;
// The Swamp Monster's shot reach is fixed. The Lionhead takes its reach from shoot_distance
// instead.
constexpr float SWAMP_SHOT_REACH = 8.0f;
// Where the touch point sits while no shot should be touched: from spawn until the first shot, and
// for the Lionhead at the start of each shot.
const CVector3 PARKED(-999.0f, -999.0f, -999.0f);

// Every cast to LIONHEAD_DATA_TYPE below is gated by this kind check. Only the Lionhead's record
// has the bob and patrol fields.
bool IsLionhead(const ENEMY_HEAD_TYPE* p) { return p->nKind == ENEMY_KIND_LIONHEAD; }

// The point the model is drawn at: the track point raised by y_offset, plus the current bob for
// the Lionhead. Collision, culling, drawing, the shot's touch point and the drop all use it.
CVector3 Drawn(const SHOOTER_DATA_TYPE* p) {
    CVector3 v = G_EnemyPosition(p);
    v.y += p->fYOffset;
    if (IsLionhead(p)) v.y += static_cast<const LIONHEAD_DATA_TYPE*>(p)->fBobOffset;
    return v;
}

// The particle's maximum travel. Cull also grows the box by this amount so a shot out at its full
// reach still counts.
float Reach(const SHOOTER_DATA_TYPE* p) {
    return IsLionhead(p) ? static_cast<const LIONHEAD_DATA_TYPE*>(p)->fShootDistance : SWAMP_SHOT_REACH;
}

// Heading of the shot: the segment's direction, turned round when bBack.
void AimShot(SHOOTER_DATA_TYPE* p, bool bBack) {
    CVector3 d = p->position.current.vDirection;
    if (bBack) d = CVector3(-d.x, -d.y, -d.z);
    // Min and max get the same value, so the velocity is exact. Spawn zeroes velocityY, so the
    // shot flies level along the segment.
    p->shotSettings.velocityX = {d.x * SHOT_SPEED, d.x * SHOT_SPEED};
    p->shotSettings.velocityZ = {d.z * SHOT_SPEED, d.z * SHOT_SPEED};
}

// Frees the point only when one is held, then marks it free. A later call, for example the
// destructor after Release, then does nothing.
void ReleaseTouch(SHOOTER_DATA_TYPE* p) {
    if (p->touch.nId != TOUCH_POINT_FREE) G_RemoveTouchPoint(&p->touch);
    p->touch.nId = TOUCH_POINT_FREE;
}

// One tick of the Lionhead's bob: each phase waits y_highlow_frames ticks, then moves.
void Bob(LIONHEAD_DATA_TYPE* p) {
    // The counter keeps rising until a phase change resets it. After nHighLowFrames ticks, a
    // moving phase shifts the offset by fHighLowValInc on every tick until it reaches its limit.
    ++p->nBobCounter;
    if (p->nBobCounter < p->nHighLowFrames) return;
    const float a = p->fHighLowVal;
    const float s = p->fHighLowValInc;
    // Records the phase being left. Phase 0 reads it to alternate between a rise and a fall.
    auto next = [p](int32_t nPhase, float fOffset) {
        p->nPrevBobPhase = p->nBobPhase;
        p->nBobPhase = nPhase;
        p->fBobOffset = fOffset;
        p->nBobCounter = 0;
    };
    // The cycle is 0, 1 (rise to a), 2 (hold), 3 (back to 0), 0, 4 (fall to -a), 5 (hold), 6 (back
    // to 0), then 0 again. With the defaults 30, 1.0 and 0.01, each stage waits 30 ticks, then
    // moves in about 100 steps of 0.01.
    switch (p->nBobPhase) {
    case 0:
        next(p->nPrevBobPhase == 3 ? 4 : 1, 0.0f);
        break;
    case 1:
        if (p->fBobOffset < a) p->fBobOffset += s;
        else next(2, a);
        break;
    case 2:
        next(3, a);
        break;
    case 3:
        if (p->fBobOffset > 0.0f) p->fBobOffset -= s;
        else next(0, 0.0f);
        break;
    case 4:
        if (p->fBobOffset > -a) p->fBobOffset -= s;
        else next(5, -a);
        break;
    case 5:
        next(6, -a);
        break;
    default:
        // Phase 6, or any other value, rises back to 0.
        if (p->fBobOffset < 0.0f) p->fBobOffset += s;
        else next(0, 0.0f);
        break;
    }
}

int Spawn(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    // Passes false because spawn must run for an unplaced record: G_EnemySpawnStart is what places
    // it.
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    SHOOTER_DATA_TYPE* p = static_cast<SHOOTER_DATA_TYPE*>(c.pHead);
    const bool bLion = IsLionhead(p);
    // Starts at the first frame of range 0. The Swamp Monster can be stomped (1); the Lionhead
    // cannot (0).
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst), bLion ? 0 : 1);
    p->bShotActive = 0;
    if (bLion) {
        LIONHEAD_DATA_TYPE* l = static_cast<LIONHEAD_DATA_TYPE*>(p);
        // The bob restarts at phase 0 with no offset. The patrol restarts at distance 0 with
        // direction 1.
        l->nBobPhase = l->nPrevBobPhase = l->nBobCounter = 0;
        l->fBobOffset = 0.0f;
        l->patrol.fDistance = 0.0f;
        l->patrol.bDirection = 1;
    }
    const char* szBody = bLion ? "head" : "torso";
    int32_t nBody = -1;
    // The body box is the single named part. nBody receives that part's index, or -1 when the
    // model lacks it.
    CAABB box = G_EnemyPartsBox(c.pModel, &szBody, 1, &nBody);
    // The Swamp Monster's body box is raised by 0.75 at the top.
    if (!bLion) box.max.y += 0.75f;
    G_EnemySetBody(c, box, nBody);
    // The shot origin is relative to Drawn. For the Swamp Monster its height is the box height
    // minus 2; a box from 0 to 5.75 gives 3.75.
    p->vShotOrigin = box.GetCenter();
    if (!bLion) p->vShotOrigin.y = box.GetYSize() - 2.0f;
    VX_PARTICLE_SHOOTER_PARAMS& s = p->shotSettings;
    s.color.min = bLion ? VX_COLOR_RGBA_TYPE{0.75f, 0, 0, 1} : VX_COLOR_RGBA_TYPE{0.75f, 0.75f, 0, 1};
    s.color.max = VX_COLOR_RGBA_TYPE{1, 1, 0, 1};
    s.releaseWait = {0, 1};
    s.velocityY = {0.0f, 0.0f};
    s.offsetXZ = {0.0f, 0.0f};
    s.bRecycle = false;
    s.fMaxDistance = Reach(p);
    // The Swamp Monster never turns, so its shot is aimed once, here. The Lionhead is aimed again
    // at each shot from its patrol heading.
    if (!bLion) AimShot(p, static_cast<SWAMP_MONSTER_DATA_TYPE*>(p)->bFacingLeft != 0);
    p->shot.Reset();
    // One touch point per shooter: the previous spawn's goes first.
    ReleaseTouch(p);
    p->touch = G_AddTouchPoint(&G_EnemyShotRelay, reinterpret_cast<uintptr_t>(pHost), 1);
    G_SetTouchPointPosition(p->touch.nId, PARKED);
    // The Lionhead faces a quarter turn. The Swamp Monster faces a half turn when facing left,
    // otherwise 0.
    const float fBase = bLion ? ENEMY_QUARTER_TURN
                              : (static_cast<SWAMP_MONSTER_DATA_TYPE*>(p)->bFacingLeft ? ENEMY_HALF_TURN : 0.0f);
    // An unplaced record gets no facing and no collision map.
    if (p->bPlaced) {
        G_EnemyFace(p, fBase);
        G_EnemyRefreshCollision(c, nullptr, false, 0.0f, Drawn(p));
    }
    return VXC_RESULT_OK;
}

int Update(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    // Passes true so that nothing runs until the spawn has placed the record.
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    SHOOTER_DATA_TYPE* p = static_cast<SHOOTER_DATA_TYPE*>(c.pHead);
    LIONHEAD_DATA_TYPE* pLion = IsLionhead(p) ? static_cast<LIONHEAD_DATA_TYPE*>(p) : nullptr;
    const bool bStep = G_EnemyClock(c, STATE_HURT);
    // A shot in flight keeps flying, in every state.
    if (p->bShotActive) {
        p->shot.Process();
        const VX_PARTICLE_TYPE* pParticles = p->shot.GetParticles();
        // The touch point follows the particle: Drawn, plus the origin, plus the particle's
        // offset. With no particles it stays where it was.
        if (pParticles) G_SetTouchPointPosition(p->touch.nId, Drawn(p) + p->vShotOrigin + pParticles[0].position);
    }
    const PROFILE_ANIMATION_TYPE& range = G_EnemyRange(c, 0);
    const uint32_t nState = pHost->GetState();
    if (nState == 0) {
        G_EnemyWrapRange(c, range);
        if (bStep && pLion) Bob(pLion);
        // Fires on the step that lands on frame 80. The Lionhead aims the way it patrols,
        // backwards when not heading to the track's end.
        if (bStep && pHost->GetFrame() == SHOT_FRAME) {
            if (pLion) AimShot(p, !G_PatrolAhead(pLion->patrol));
            // Reset restarts the particle at the origin, replacing any shot still in flight.
            p->shot.Reset();
            p->bShotActive = 1;
            if (pLion) G_SetTouchPointPosition(p->touch.nId, PARKED);
        }
        // Patrols only on steps with a velocity other than 0, as G_EnemyPatrolStep requires.
        if (bStep && pLion && pLion->patrol.fVelocity != 0.0f) G_EnemyPatrolStep(pHost, p, &pLion->patrol);
        // The shooters do nothing per loop, so the loop count is held at 0.
        if (p->nLoopCount >= 1) p->nLoopCount = 0;
    } else if (nState == STATE_HURT) {
        // Blinks every 25 ms, and the previous state returns after 1000 ms.
        G_EnemyHurtStep(c, ENEMY_BLINK_MS);
    } else if (nState == STATE_DYING) {
        // A dying enemy holds the range's first frame.
        pHost->SetFrame(static_cast<uint32_t>(range.nFirst));
    }
    // The collision map is refreshed on steps only, with no extra box and no turn.
    if (bStep) G_EnemyRefreshCollision(c, nullptr, false, 0.0f, Drawn(p));
    float fBase = 0.0f;
    if (pLion) {
        // The facing is set on every call. The Lionhead turns plus or minus a quarter turn with
        // its patrol direction.
        fBase = G_PatrolAhead(pLion->patrol) ? ENEMY_QUARTER_TURN : -ENEMY_QUARTER_TURN;
    } else if (static_cast<SWAMP_MONSTER_DATA_TYPE*>(p)->bFacingLeft) {
        fBase = ENEMY_HALF_TURN;
    }
    G_EnemyFace(p, fBase);
    return VXC_RESULT_OK;
}

int Message(CEntityEnemySpawn* pHost, int nMessage, int nValue) {
    // Uses the record alone, so messages are answered even when no profile is loaded.
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    // The drop point is the drawn point raised by half the collision map's height.
    CVector3 vDrop = Drawn(static_cast<SHOOTER_DATA_TYPE*>(p));
    vDrop.y += G_EnemyHalfHeight(pHost);
    // A hurt plays sound 20, and a killing hit answers 0.
    return G_EnemyMessage(pHost, p, nMessage, nValue, STATE_HURT, STATE_DYING, vDrop, true, 0);
}

int Cull(CEntityEnemySpawn* pHost, const CFrustum* pView) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    const SHOOTER_DATA_TYPE* p = static_cast<const SHOOTER_DATA_TYPE*>(c.pHead);
    CAABB box = G_EnemyModelBox(c, Drawn(p));
    // Grown by the reach so the host stays visible while its shot is in view.
    box.Grow(Reach(p));
    G_EnemyCullBox(pHost, pView, box);
    return VXC_RESULT_OK;
}

int Draw(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    SHOOTER_DATA_TYPE* p = static_cast<SHOOTER_DATA_TYPE*>(c.pHead);
    const CVector3 vDrawn = Drawn(p);
    G_EnemyDraw(c, vDrawn, STATE_HURT, STATE_DYING, G_EnemyDyingColor(p->nKind, p->nLevel));
    // The shot keeps flying in every state but is drawn only in state 0, from the same origin as
    // its touch point.
    if (pHost->GetState() == 0 && p->bShotActive) p->shot.Draw(vDrawn + p->vShotOrigin);
    return VXC_RESULT_OK;
}

int Release(CEntityEnemySpawn* pHost) {
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (p) ReleaseTouch(static_cast<SHOOTER_DATA_TYPE*>(p));
    return VXC_RESULT_OK;
}

int ShotHit(CEntityEnemySpawn* pHost) {
    const ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    // The relay's entry. Touching does nothing before the first shot of a spawn, since bShotActive
    // is 0 until then.
    if (p && static_cast<const SHOOTER_DATA_TYPE*>(p)->bShotActive) G_HurtCharacter(p->nShotDamage);
    return VXC_RESULT_OK;
}

}  // namespace

// Releases the touch point even when the record is destroyed without Release.
SHOOTER_DATA_TYPE::~SHOOTER_DATA_TYPE() { ReleaseTouch(this); }

// Both kinds run the same routines; the record's kind picks the differences.
int G_LionheadSpawn(CEntityEnemySpawn* pHost) { return Spawn(pHost); }
int G_LionheadRelease(CEntityEnemySpawn* pHost) { return Release(pHost); }
int G_LionheadUpdate(CEntityEnemySpawn* pHost) { return Update(pHost); }
// The second frustum is not used.
int G_LionheadCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) { return Cull(pHost, pView); }
// The vector argument is not used.
int G_LionheadMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    return Message(pHost, nMessage, nValue);
}
int G_LionheadDraw(CEntityEnemySpawn* pHost) { return Draw(pHost); }
// The integer argument is not used.
int G_LionheadShotHit(CEntityEnemySpawn* pHost, int) { return ShotHit(pHost); }

int G_SwampMonsterSpawn(CEntityEnemySpawn* pHost) { return Spawn(pHost); }
int G_SwampMonsterRelease(CEntityEnemySpawn* pHost) { return Release(pHost); }
int G_SwampMonsterUpdate(CEntityEnemySpawn* pHost) { return Update(pHost); }
int G_SwampMonsterCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) { return Cull(pHost, pView); }
int G_SwampMonsterMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    return Message(pHost, nMessage, nValue);
}
int G_SwampMonsterDraw(CEntityEnemySpawn* pHost) { return Draw(pHost); }
int G_SwampMonsterShotHit(CEntityEnemySpawn* pHost, int) { return ShotHit(pHost); }
