// The Joker: a jack-in-the-box that patrols its track and pops up every 60 animation steps for one short
// animation, the only time touching it hurts. It takes no damage, so it never dies.
#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"

namespace {

// nStepCounter grows on every step in both states but is cleared only when a pop-up ends, so 60
// walking steps separate each pop-up from the last.
constexpr int32_t POP_UP_STEPS = 60;
constexpr uint32_t STATE_WALKING = 0;
constexpr uint32_t STATE_POPPED_UP = 1;
constexpr uint32_t NO_STATE = 0xFFFFFFFFu;

// Unlike the other kinds, all three axes take an offset.
CVector3 Drawn(const JOKER_DATA_TYPE* p) {
    CVector3 v = G_EnemyPosition(p);
    return CVector3(v.x + p->fXOffset, v.y + p->fYOffset, v.z + p->fZOffset);
}

}  // namespace

int G_JokerSpawn(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    JOKER_DATA_TYPE* p = static_cast<JOKER_DATA_TYPE*>(c.pHead);
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst), 0);
    p->patrol.fDistance = 0.0f;
    p->patrol.bDirection = 1;
    static const char* const s_aszParts[] = {"head", "chest"};
    int32_t nHead = -1;
    CAABB box = G_EnemyPartsBox(c.pModel, s_aszParts, 2, &nHead);
    // Wide along the track: six times its own width on each side.
    const float fWidth = box.GetXSize();
    // The width is read once before either side moves, so both sides grow by the original width:
    // 0.5 wide becomes 6.5.
    box.min.x -= 6.0f * fWidth;
    box.max.x += 6.0f * fWidth;
    G_EnemySetBody(c, box, nHead);
    if (p->bPlaced) {
        G_EnemyFace(p, ENEMY_QUARTER_TURN);
        // Walking ahead, not popped up: the map as the first step makes it.
        G_EnemyRefreshCollision(c, nullptr, true, G_PatrolAhead(p->patrol) ? ENEMY_QUARTER_TURN : -ENEMY_QUARTER_TURN,
                                Drawn(p));
    }
    return VXC_RESULT_OK;
}

int G_JokerUpdate(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    JOKER_DATA_TYPE* p = static_cast<JOKER_DATA_TYPE*>(c.pHead);
    const double t = pHost->GetTimer()->GetElapsedTimeF();
    // The Joker keeps its own clock instead of the shared one; the next step is set from now, so a
    // late call does not catch up on missed steps.
    const bool bStep = t >= pHost->GetNextFrameTime();
    if (bStep) {
        pHost->SetNextFrameTime(t + ENEMY_STEP_SECONDS);
        pHost->SetFrame(pHost->GetFrame() + 1);
        ++p->nStepCounter;
    }
    const PROFILE_ANIMATION_TYPE& walk = G_EnemyRange(c, 0);
    const PROFILE_ANIMATION_TYPE& popUp = G_EnemyRange(c, 1);
    if (pHost->GetState() == STATE_WALKING) {
        // The walk range wraps on every call, not only on a step.
        if (static_cast<int64_t>(pHost->GetFrame()) > walk.nLast) pHost->SetFrame(static_cast<uint32_t>(walk.nFirst));
        if (bStep) {
            if (p->patrol.fVelocity != 0.0f) G_EnemyPatrolStep(pHost, p, &p->patrol);
            if (p->nStepCounter >= POP_UP_STEPS) {
                // Entering the pop-up restarts the step timer; the counter is left as is until the
                // pop-up ends.
                pHost->SetFrame(static_cast<uint32_t>(popUp.nFirst));
                pHost->SetNextFrameTime(t + ENEMY_STEP_SECONDS);
                pHost->SetState(STATE_POPPED_UP);
            }
        }
    } else if (pHost->GetState() == STATE_POPPED_UP) {
        // The pop-up plays once: past its last frame the Joker walks again from the first walk
        // frame with the counter cleared.
        if (static_cast<int64_t>(pHost->GetFrame()) > popUp.nLast) {
            pHost->SetFrame(static_cast<uint32_t>(walk.nFirst));
            pHost->SetNextFrameTime(t + ENEMY_STEP_SECONDS);
            pHost->SetState(STATE_WALKING);
            p->nStepCounter = 0;
        }
    }
    const bool bAhead = G_PatrolAhead(p->patrol);
    if (bStep) {
        // Popped up, the whole jack (the model's first object) is solid.
        CAABB jack;
        const CAABB* pExtra = nullptr;
        if (pHost->GetState() == STATE_POPPED_UP) {
            // The first object's box at the current frame follows the jack as it rises.
            jack = c.pModel->GetObjectAABB(0, static_cast<int>(pHost->GetFrame()));
            pExtra = &jack;
        }
        G_EnemyRefreshCollision(c, pExtra, true, bAhead ? ENEMY_QUARTER_TURN : -ENEMY_QUARTER_TURN, Drawn(p));
    }
    if (pHost->GetState() == STATE_POPPED_UP) {
        // While popped up it faces a fixed angle, whatever the patrol's heading.
        G_SetupRotateY(p->transform, 0.0f);
    } else {
        G_EnemyFace(p, bAhead ? ENEMY_QUARTER_TURN : -ENEMY_QUARTER_TURN);
    }
    return VXC_RESULT_OK;
}

int G_JokerMessage(CEntityEnemySpawn* pHost, int nMessage, int, CVector3*) {
    const ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    // Damage is answered in every state, but only a popped-up Joker says it can hurt; every other
    // message, hits included, answers OK and changes nothing.
    if (nMessage == ENTITY_MSG_GET_DAMAGE) return p->nTouchDamage;
    if (nMessage == ENTITY_MSG_CAN_HURT) return pHost->GetState() == STATE_POPPED_UP ? 1 : 0;
    return VXC_RESULT_OK;
}

int G_JokerCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyCullBox(pHost, pView, G_EnemyModelBox(c, Drawn(static_cast<JOKER_DATA_TYPE*>(c.pHead))));
    return VXC_RESULT_OK;
}

int G_JokerDraw(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    // Never hurt, never dying: always the map's draw options.
    G_EnemyDraw(c, Drawn(static_cast<JOKER_DATA_TYPE*>(c.pHead)), NO_STATE, NO_STATE, {1, 1, 1, 1});
    return VXC_RESULT_OK;
}
