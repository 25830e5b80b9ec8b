// The Maneater: a plant rooted at its placement. It idles, and once it has played its idle animation
// through it bites at a character in reach, with one of three bites by where the character stands along
// the track. It never moves and does not turn its collision map.
#include <cmath>

#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/play/play_character.h"
#include "game/world/world_map.h"

namespace {

constexpr uint32_t STATE_IDLE = 0;
constexpr uint32_t STATE_BITE_BEHIND = 1;
constexpr uint32_t STATE_BITE_FRONT = 2;
constexpr uint32_t STATE_BITE_AHEAD = 3;
constexpr uint32_t STATE_HURT = 4;
constexpr uint32_t STATE_DYING = 5;
constexpr float REACH = 5.0f;
constexpr float FRONT_BAND = 2.0f;

// The host's scene object box at frame 0.
const CAABB* ObjectBox(CEntityEnemySpawn* pHost) {
    return pHost->M_HasDrawable() ? &pHost->GetModel()->GetObjectAABBRef(pHost->GetObjectIndex(), 0) : nullptr;
}

// The top centre of the scene object: where the plant is drawn.
CVector3 Anchor(CEntityEnemySpawn* pHost) {
    const CAABB* pBox = ObjectBox(pHost);
    if (!pBox) return CVector3(0, 0, 0);
    CVector3 v = pBox->GetCenter();
    v.y = pBox->max.y;
    return v;
}

// The rotation with the track segment (no base angle, no heading).
CMatrix Heading(const ENEMY_HEAD_TYPE* p) {
    float h = 0.0f;
    const TRACK_POSITION_TYPE& pos = p->position;
    const CVector3* p0 = g_pGameMap ? g_pGameMap->GetTrackPoint(pos.nTrack - 1, pos.current.nStart) : nullptr;
    const CVector3* p1 = g_pGameMap ? g_pGameMap->GetTrackPoint(pos.nTrack - 1, pos.current.nEnd) : nullptr;
    if (p0 && p1) {
        const float g = G_VectorAngle(CVector3(1, 0, 0), pos.current.vDirection);
        h = p0->z > p1->z ? g : -g;
    }
    CMatrix m;
    G_SetupRotateY(m, h);
    return m;
}

// The bite for a character in reach: its state, or STATE_IDLE when none.
uint32_t ChooseBite(CEntityEnemySpawn* pHost, const ENEMY_HEAD_TYPE* p) {
    const TRACK_POSITION_TYPE* pCharacter = G_GetCharacterMovement();
    const BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();
    const CAABB* pBox = ObjectBox(pHost);
    if (!pCharacter || !pBody || !pBox) return STATE_IDLE;
    if (!(G_PointDistance(pBox->max, pBody->worldBox.max) < REACH)) return STATE_IDLE;
    if (pBody->worldBox.max.y > pBox->max.y) return STATE_IDLE;
    const int32_t nEnemy = p->position.current.nStart;
    const int32_t nCharacter = pCharacter->current.nStart;
    if (nCharacter < nEnemy) return STATE_BITE_BEHIND;
    if (nCharacter > nEnemy) return STATE_BITE_AHEAD;
    float d1 = 0.0f;
    float d2 = 0.0f;
    if (!G_EnemySegmentDistances(p, *pCharacter, &d1, &d2)) return STATE_BITE_FRONT;
    if (std::fabs(d2 - d1) > FRONT_BAND) return d1 >= d2 ? STATE_BITE_AHEAD : STATE_BITE_BEHIND;
    return STATE_BITE_FRONT;
}

}  // namespace

int G_ManeaterSpawn(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst), 0);
    static const char* const s_aszParts[] = {"upheadbase", "uphead1", "uphead2"};
    int32_t nBase = -1;
    CAABB box = G_EnemyPartsBox(c.pModel, s_aszParts, 3, &nBase);
    box.min.y += 0.1f;
    box.max.y += 0.1f;
    box.Shrink(0.15f);
    G_EnemySetBody(c, box, nBase);
    if (c.pHead->bPlaced) {
        c.pHead->transform = Heading(c.pHead);
        G_EnemyRefreshFixedCollision(c);
    }
    return VXC_RESULT_OK;
}

int G_ManeaterUpdate(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    ENEMY_HEAD_TYPE* p = c.pHead;
    const bool bStep = G_EnemyClock(c, STATE_HURT);
    const PROFILE_ANIMATION_TYPE& idle = G_EnemyRange(c, 0);
    const uint32_t nState = pHost->GetState();
    if (nState == STATE_IDLE) {
        G_EnemyWrapRange(c, idle);
        // Every call once the idle run has ended: bite at a character in reach.
        if (p->nLoopCount >= 1) {
            const uint32_t nBite = ChooseBite(pHost, p);
            if (nBite != STATE_IDLE) {
                pHost->SetState(nBite);
                pHost->SetFrame(static_cast<uint32_t>(G_EnemyRange(c, static_cast<int32_t>(nBite)).nFirst));
                p->nLoopCount = 0;
            }
        }
    } else if (nState >= STATE_BITE_BEHIND && nState <= STATE_BITE_AHEAD) {
        if (static_cast<int64_t>(pHost->GetFrame()) > G_EnemyRange(c, static_cast<int32_t>(nState)).nLast) {
            pHost->SetState(STATE_IDLE);
            pHost->SetFrame(static_cast<uint32_t>(idle.nFirst));
        }
    } else if (nState == STATE_HURT) {
        G_EnemyHurtStep(c, ENEMY_BLINK_MS);
    } else if (nState == STATE_DYING) {
        pHost->SetFrame(static_cast<uint32_t>(idle.nFirst));
    }
    if (bStep) G_EnemyRefreshFixedCollision(c);
    p->transform = Heading(p);
    return VXC_RESULT_OK;
}

int G_ManeaterCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    CAABB box = c.pModel->GetModelAABB(static_cast<int>(pHost->GetFrame()));
    box.Transform(c.pHead->transform);
    box += Anchor(pHost);
    G_EnemyCullBox(pHost, pView, box);
    return VXC_RESULT_OK;
}

int G_ManeaterDraw(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyDraw(c, Anchor(pHost), STATE_HURT, STATE_DYING, G_EnemyDyingColor(ENEMY_KIND_MANEATER, c.pHead->nLevel));
    return VXC_RESULT_OK;
}
