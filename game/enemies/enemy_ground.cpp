// The Update, Cull and Draw that the ground kinds share.
#include "game/enemies/enemy_ground.h"

#include <cmath>

#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/play/play_character.h"

namespace {

// The enemy reacts only to a character closer than 5 units; an attack starts only when the
// collision map's centre is within 1.5 of the character's body centre.
constexpr float REACT_DISTANCE = 5.0f;
constexpr float ATTACK_DISTANCE = 1.5f;
constexpr float TURN_MARGIN = 2.0f;

// Turns the patrol to face the character's side.
void FaceSide(ENEMY_PATROL_TYPE* pPatrol, bool bBehind) {
    // Nothing changes when the patrol already faces the character's side, so bDirection is reset
    // only on a real flip.
    if (bBehind && pPatrol->bForward) {
        pPatrol->bForward = 0;
        pPatrol->bDirection = 1;
    } else if (!bBehind && !pPatrol->bForward) {
        pPatrol->bForward = 1;
        pPatrol->bDirection = 1;
    }
}

// The reaction to a character within reach on the enemy's level. True when an attack started (the turn and
// the patrol are skipped then).
bool React(const ENEMY_CONTEXT_TYPE& c, const ENEMY_GROUND_KIND_TYPE& kind, ENEMY_PATROL_TYPE* pPatrol) {
    const TRACK_POSITION_TYPE* pCharacter = G_GetCharacterMovement();
    if (!pCharacter) return false;
    const ENEMY_HEAD_TYPE* p = c.pHead;
    const CVector3& vEnemy = G_EnemyPosition(p);
    const CVector3& vCharacter = pCharacter->current.vPosition;
    // The collision map's height is the level tolerance: with height 2, y 0 and offset 0.5, a
    // character at y 2.4 (gap 1.9) reacts, one at 2.6 does not.
    const float fHeight = c.pHost->GetCollisionMap()->GetBounds()->GetYSize();
    // Written as a negated comparison so that a NaN distance also rejects.
    if (!(G_PointDistance(vEnemy, vCharacter) < REACT_DISTANCE)) return false;
    if (!(std::fabs(vEnemy.y + p->fYOffset - vCharacter.y) < fHeight)) return false;
    const bool bBehind = G_EnemyCharacterBehind(p, *pCharacter);
    const bool bSameSegment = pCharacter->current.nStart == p->position.current.nStart;
    // An attacker strikes on any segment, a biter only when both share the segment start; a turner
    // goes straight to the turn below.
    if (kind.nReaction == ENEMY_REACT_ATTACK || (kind.nReaction == ENEMY_REACT_BITE && bSameSegment)) {
        const BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();
        const CVector3 vCentre = c.pHost->GetCollisionMap()->GetBounds()->GetCenter();
        if (pBody && G_PointDistance(vCentre, pBody->worldBox.GetCenter()) < ATTACK_DISTANCE) {
            // Enters state 1 at the first frame of range 1 with the next step one step away;
            // returning true makes the caller skip this step's patrol move.
            c.pHost->SetState(1);
            c.pHost->SetFrame(static_cast<uint32_t>(G_EnemyRange(c, 1).nFirst));
            c.pHost->SetNextFrameTime(c.pHost->GetTimer()->GetElapsedTimeF() + ENEMY_STEP_SECONDS);
            return true;
        }
    }
    const float fLeft = std::fabs(pPatrol->fLeft);
    const float fRight = std::fabs(pPatrol->fRight);
    const float d = pPatrol->fDistance;
    const bool bAhead = G_PatrolAhead(*pPatrol);
    if (bBehind && bAhead) {
        // Within 2 of the left limit the enemy keeps heading ahead: with left -3 and d -1.5, d+3
        // is 1.5, so no turn; at d -0.5 it is 2.5, so it turns back.
        if (d >= 0.0f || d + fLeft > TURN_MARGIN) {
            pPatrol->bForward = 0;
            pPatrol->bDirection = 1;
        }
    } else if (!bBehind && !bAhead) {
        // The same margin at the right limit: the enemy turns ahead only when at or left of the
        // centre, or more than 2 short of the right limit.
        if (d <= 0.0f || fRight - d > TURN_MARGIN) {
            pPatrol->bForward = 1;
            pPatrol->bDirection = 1;
        }
    }
    return false;
}

}  // namespace

ENEMY_GROUND_KIND_TYPE G_WalkerKind(uint8_t nReaction) {
    return {2, 3, nReaction, true, ENEMY_QUARTER_TURN, -ENEMY_QUARTER_TURN};
}

ENEMY_GROUND_KIND_TYPE G_CorpseKind(uint8_t nKind) {
    // Only ENEMY_KIND_CORPSE turns its map; every other kind gets the second row, with no map turn
    // and the same base both ways.
    if (nKind == ENEMY_KIND_CORPSE) return {1, 2, ENEMY_REACT_NONE, true, 0.0f, ENEMY_HALF_TURN};
    return {1, 2, ENEMY_REACT_NONE, false, -ENEMY_QUARTER_TURN, -ENEMY_QUARTER_TURN};
}

ENEMY_PATROL_TYPE* G_GroundPatrol(ENEMY_HEAD_TYPE* pHead) {
    // These kinds keep their patrol where WALKER_DATA_TYPE does; a patrolling kind missing here
    // gets null and then never patrols or reacts.
    switch (pHead->nKind) {
    case ENEMY_KIND_MUSHROOM:
    case ENEMY_KIND_KNIGHT:
    case ENEMY_KIND_SNAKE:
    case ENEMY_KIND_PORCUPINE:
    case ENEMY_KIND_TURTLE:
    case ENEMY_KIND_CORPSE:
    case ENEMY_KIND_JOKER:
        return &static_cast<WALKER_DATA_TYPE*>(pHead)->patrol;
    default:
        return nullptr;
    }
}

CVector3 G_GroundDrawn(const ENEMY_HEAD_TYPE* pHead) {
    CVector3 v = G_EnemyPosition(pHead);
    v.y += pHead->fYOffset;
    return v;
}

void G_GroundRefresh(const ENEMY_CONTEXT_TYPE& c, const ENEMY_GROUND_KIND_TYPE& kind) {
    ENEMY_HEAD_TYPE* p = c.pHead;
    const ENEMY_PATROL_TYPE* pPatrol = G_GroundPatrol(p);
    // A kind without a patrol counts as heading ahead.
    const bool bAhead = !pPatrol || G_PatrolAhead(*pPatrol);
    // While it swings, the Knight's sword joins its body box.
    CAABB sword;
    const CAABB* pExtra = nullptr;
    if (p->nKind == ENEMY_KIND_KNIGHT && c.pHost->GetState() == 1) {
        const int32_t nSword = static_cast<KNIGHT_DATA_TYPE*>(p)->nSwordPart;
        // A negative index means no sword part was found, so no extra box is joined.
        if (nSword >= 0) {
            // The sword box is taken at the current frame so the solid area follows the swing.
            sword = c.pModel->GetObjectAABB(nSword, static_cast<int>(c.pHost->GetFrame()));
            pExtra = &sword;
        }
    }
    G_EnemyRefreshCollision(c, pExtra, kind.bTurnMap, bAhead ? ENEMY_QUARTER_TURN : -ENEMY_QUARTER_TURN,
                            G_GroundDrawn(p));
}

int G_GroundUpdate(CEntityEnemySpawn* pHost, const ENEMY_GROUND_KIND_TYPE& kind) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    ENEMY_HEAD_TYPE* p = c.pHead;
    ENEMY_PATROL_TYPE* pPatrol = G_GroundPatrol(p);
    const bool bStep = G_EnemyClock(c, kind.nHurtState);
    const PROFILE_ANIMATION_TYPE& walk = G_EnemyRange(c, 0);
    const uint32_t nState = pHost->GetState();
    if (nState == 0) {
        // A start frame past the range (the Jelly's offset) shows until the first step.
        if (bStep) G_EnemyWrapRange(c, walk);
        if (bStep && pPatrol) {
            // Only on a step, only for kinds with a reaction and a patrol; a started attack skips
            // this step's patrol move.
            const bool bAttack = kind.nReaction != ENEMY_REACT_NONE && React(c, kind, pPatrol);
            if (!bAttack && pPatrol->fVelocity != 0.0f) G_EnemyPatrolStep(pHost, p, pPatrol);
        }
        if (p->nLoopCount >= 1) p->nLoopCount = 0;
    } else if (nState == kind.nHurtState) {
        G_EnemyHurtStep(c, ENEMY_BLINK_MS);
    } else if (nState == kind.nDyingState) {
        pHost->SetFrame(static_cast<uint32_t>(walk.nFirst));
    } else if (nState == 1 && kind.nReaction >= ENEMY_REACT_BITE && pPatrol) {
        const PROFILE_ANIMATION_TYPE& attack = G_EnemyRange(c, 1);
        bool bEnded = false;
        // With nRepeat 2: the first overrun replays the attack with the count at 1, the second
        // brings the count to 2 and returns to walking.
        if (static_cast<int64_t>(pHost->GetFrame()) > attack.nLast) {
            pHost->SetFrame(static_cast<uint32_t>(attack.nFirst));
            ++p->nLoopCount;
            if (p->nLoopCount >= attack.nRepeat) {
                pHost->SetFrame(static_cast<uint32_t>(walk.nFirst));
                pHost->SetNextFrameTime(pHost->GetTimer()->GetElapsedTimeF() + ENEMY_STEP_SECONDS);
                pHost->SetState(0);
                bEnded = true;
            }
        }
        const TRACK_POSITION_TYPE* pCharacter = G_GetCharacterMovement();
        // On the step that ended the attack no turn is made; otherwise each step keeps the patrol
        // facing the character's side.
        if (!bEnded && bStep && pCharacter) FaceSide(pPatrol, G_EnemyCharacterBehind(p, *pCharacter));
    }
    // Read after the turns above so the facing and the map use this call's heading.
    const bool bAhead = !pPatrol || G_PatrolAhead(*pPatrol);
    if (bStep) G_GroundRefresh(c, kind);
    G_EnemyFace(p, bAhead ? kind.fBaseAhead : kind.fBaseBack);
    return VXC_RESULT_OK;
}

int G_GroundCull(CEntityEnemySpawn* pHost, const CFrustum* pView) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyCullBox(pHost, pView, G_EnemyModelBox(c, G_GroundDrawn(c.pHead)));
    return VXC_RESULT_OK;
}

int G_GroundDraw(CEntityEnemySpawn* pHost, uint32_t nHurtState, uint32_t nDyingState) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyDraw(c, G_GroundDrawn(c.pHead), nHurtState, nDyingState,
                G_EnemyDyingColor(c.pHead->nKind, c.pHead->nLevel));
    return VXC_RESULT_OK;
}
