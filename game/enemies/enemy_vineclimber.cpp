// The Vine Climber: climbs up and down at its placement between a top and a bottom limit, turning or
// wrapping at the limits. It keeps its place on the track; only its height changes.
#include <cmath>

#include "core/vxc_api.h"
#include "engine/math/vx_matrix.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"

namespace {

// Host states as read through GetState: 0 is the climbing state that Update tests, 1 is hurt and 2
// is dying, and both are passed to the shared message and draw routines.
constexpr uint32_t STATE_HURT = 1;
constexpr uint32_t STATE_DYING = 2;

// The enemy's position at its climbing height.
CVector3 Drawn(const VINE_CLIMBER_DATA_TYPE* p) {
    // The climbing height is the sum of the fixed fYOffset and the changing fClimbOffset above the
    // placed position, so Update, Message, Cull and Draw all see the enemy at the same height.
    CVector3 v = G_EnemyPosition(p);
    v.y += p->fYOffset + p->fClimbOffset;
    return v;
}

// One climbing step (up while move_downward equals the direction).
void Climb(CEntityEnemySpawn* pHost, VINE_CLIMBER_DATA_TYPE* p) {
    const float v = p->fVelocity;
    // The bottom limit is the magnitude of fBottom taken downward, so a stored bottom of 1 or -1
    // both give a limit of -1.
    const float fBottom = std::fabs(p->fBottom);
    bool bReplace = false;
    // When the two flags match, the offset rises by the velocity; otherwise it falls. Example with
    // fTop 2, bottom 1 and velocity 0.5: an offset of 1.8 becomes 2.3, so without wrapping it is
    // clamped to 2 and the direction flips, and the next step goes down.
    if (p->bDownward == p->bDirection) {
        p->fClimbOffset += v;
        if (p->fClimbOffset > p->fTop) {
            if (!p->bWrap) {
                p->fClimbOffset = std::fabs(p->fTop);
                p->bDirection = p->bDirection ? 0 : 1;
            } else {
                // Wrapping past the top sends the climber to the bottom limit and does not flip
                // the direction, so it keeps climbing up.
                p->fClimbOffset = -fBottom;
                bReplace = true;
            }
        }
    } else {
        p->fClimbOffset -= v;
        if (p->fClimbOffset < -fBottom) {
            if (!p->bWrap) {
                p->fClimbOffset = -fBottom;
                p->bDirection = p->bDirection ? 0 : 1;
            } else {
                // Wrapping past the bottom lands at the top limit when bDownward is set, and one
                // velocity step below the top otherwise.
                p->fClimbOffset = p->bDownward ? p->fTop : p->fTop - v;
                bReplace = true;
            }
        }
    }
    // This runs only after a wrap jumps the offset to the other limit.
    if (bReplace) G_EnemyPlace(pHost, p);
}

}  // namespace

int G_VineClimberSpawn(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    VINE_CLIMBER_DATA_TYPE* p = static_cast<VINE_CLIMBER_DATA_TYPE*>(c.pHead);
    // The climber starts on the first frame of range 0. The third argument is 0, which the walkers
    // use for their can-be-stomped setting.
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst), 0);
    p->fClimbOffset = 0.0f;
    // The offset starts at 0, the placement height. With direction 1, the first step adds the
    // velocity when bDownward is 1 and subtracts it when bDownward is 0.
    p->bDirection = 1;
    static const char* const s_aszParts[] = {"body", "leg01", "leg02", "leg03", "leg04", "leg05", "leg06"};
    int32_t nBody = -1;
    // The body box is the union of the seven parts. nBody receives the part index that
    // G_EnemySetBody takes.
    CAABB box = G_EnemyPartsBox(c.pModel, s_aszParts, 7, &nBody);
    CMatrix turn;
    turn.Identity();
    turn.RotateY(ENEMY_QUARTER_TURN);
    // The box is turned a quarter turn about Y before it becomes the body box.
    box.Transform(turn);
    G_EnemySetBody(c, box, nBody);
    // Only a placed climber gets its facing and collision at start.
    if (p->bPlaced) {
        G_EnemyFace(p, 0.0f);
        G_EnemyRefreshCollision(c, nullptr, false, 0.0f, Drawn(p));
    }
    return VXC_RESULT_OK;
}

int G_VineClimberUpdate(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    VINE_CLIMBER_DATA_TYPE* p = static_cast<VINE_CLIMBER_DATA_TYPE*>(c.pHead);
    // bStep gates animation, climbing and collision, so they advance only on clock steps.
    const bool bStep = G_EnemyClock(c, STATE_HURT);
    const PROFILE_ANIMATION_TYPE& range = G_EnemyRange(c, 0);
    const uint32_t nState = pHost->GetState();
    if (nState == 0) {
        if (bStep) {
            G_EnemyWrapRange(c, range);
            // A velocity of 0 keeps the climber still while its animation still wraps.
            if (p->fVelocity != 0.0f) Climb(pHost, p);
        }
        if (p->nLoopCount >= 1) p->nLoopCount = 0;
    } else if (nState == STATE_HURT) {
        // The hurt state only blinks; climbing stops until the state returns to 0.
        G_EnemyHurtStep(c, ENEMY_BLINK_MS);
    } else if (nState == STATE_DYING) {
        pHost->SetFrame(static_cast<uint32_t>(range.nFirst));
    }
    if (bStep) G_EnemyRefreshCollision(c, nullptr, false, 0.0f, Drawn(p));
    G_EnemyFace(p, 0.0f);
    return VXC_RESULT_OK;
}

int G_VineClimberMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    CVector3 vDrop = Drawn(static_cast<VINE_CLIMBER_DATA_TYPE*>(p));
    vDrop.y += G_EnemyHalfHeight(pHost);
    return G_EnemyMessage(pHost, p, nMessage, nValue, STATE_HURT, STATE_DYING, vDrop, true, 0);
}

int G_VineClimberCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyCullBox(pHost, pView, G_EnemyModelBox(c, Drawn(static_cast<VINE_CLIMBER_DATA_TYPE*>(c.pHead))));
    return VXC_RESULT_OK;
}

int G_VineClimberDraw(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyDraw(c, Drawn(static_cast<VINE_CLIMBER_DATA_TYPE*>(c.pHead)), STATE_HURT, STATE_DYING,
                G_EnemyDyingColor(ENEMY_KIND_VINE_CLIMBER, c.pHead->nLevel));
    return VXC_RESULT_OK;
}
