// The Chest: a treasure chest in an enemy slot. It takes hits until its hit points run out, then opens
// (state 5), drops the host's item and fires its OnKill binds, but never counts as a kill and never hurts.
// While closed it is solid to the character (the contact and gravity code read the host's kind and state).
#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"

namespace {

constexpr uint32_t STATE_HURT = 4;
constexpr uint32_t STATE_OPEN = 5;
constexpr uint64_t CHEST_BLINK_MS = 50;

// The top centre of the host's scene object at frame 0; (0, 0, 0) without one.
CVector3 BasePoint(CEntityEnemySpawn* pHost) {
    if (!pHost->M_HasDrawable()) return CVector3(0, 0, 0);
    const CAABB& box = pHost->GetModel()->GetObjectAABBRef(pHost->GetObjectIndex(), 0);
    CVector3 v = box.GetCenter();
    v.y = box.max.y;
    return v;
}

CVector3 Drawn(CEntityEnemySpawn* pHost, const ENEMY_HEAD_TYPE* p) {
    CVector3 v = BasePoint(pHost);
    v.y += p->fYOffset;
    return v;
}

}  // namespace

int G_ChestSpawn(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    ENEMY_HEAD_TYPE* p = c.pHead;
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst), 0);
    p->transform.Identity();
    static const char* const s_aszParts[] = {"chest", "chestlock"};
    int32_t nChest = -1;
    CAABB box = G_EnemyPartsBox(c.pModel, s_aszParts, 2, &nChest);
    float fRaise = p->fYOffset;
    if (pHost->M_HasDrawable()) fRaise += pHost->GetModel()->GetObjectAABBRef(pHost->GetObjectIndex(), 0).GetYSize() * 0.5f;
    box.min.y += fRaise;
    box.max.y += fRaise;
    G_EnemySetBody(c, box, nChest);
    if (p->bPlaced) G_EnemyRefreshFixedCollision(c);
    return VXC_RESULT_OK;
}

int G_ChestUpdate(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    ENEMY_HEAD_TYPE* p = c.pHead;
    const bool bStep = G_EnemyClock(c, STATE_HURT);
    const PROFILE_ANIMATION_TYPE& range = G_EnemyRange(c, 0);
    const uint32_t nState = pHost->GetState();
    if (nState == 0) {
        if (bStep) G_EnemyWrapRange(c, range);
        if (p->nLoopCount >= 1) p->nLoopCount = 0;
    } else if (nState == STATE_HURT) {
        G_EnemyHurtStep(c, CHEST_BLINK_MS);
    } else if (nState == STATE_OPEN) {
        pHost->SetFrame(static_cast<uint32_t>(range.nFirst));
    }
    if (bStep) G_EnemyRefreshFixedCollision(c);
    G_EnemyFace(p, -ENEMY_QUARTER_TURN);
    return VXC_RESULT_OK;
}

int G_ChestMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    if (!p) return VXC_RESULT_OK;
    CVector3 vDrop = Drawn(pHost, p);
    vDrop.y += static_cast<CHEST_DATA_TYPE*>(p)->fDropYOffset;
    return G_EnemyMessage(pHost, p, nMessage, nValue, STATE_HURT, STATE_OPEN, vDrop, false, VXC_RESULT_OK);
}

int G_ChestCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    CAABB box = c.pModel->GetModelAABB(static_cast<int>(pHost->GetFrame()));
    box += Drawn(pHost, c.pHead);
    G_EnemyCullBox(pHost, pView, box);
    return VXC_RESULT_OK;
}

int G_ChestDraw(CEntityEnemySpawn* pHost) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, true)) return VXC_RESULT_OK;
    G_EnemyDraw(c, Drawn(pHost, c.pHead), STATE_HURT, STATE_OPEN, G_EnemyDyingColor(ENEMY_KIND_CHEST, 0));
    return VXC_RESULT_OK;
}
