// Enemy behaviour shared by the kinds.
#include "game/enemies/enemy_shared.h"

#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/math/vx_matrix.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/play/play_sound.h"
#include "game/world/world_map.h"

bool G_GetEnemyContext(CEntityEnemySpawn* pHost, ENEMY_CONTEXT_TYPE* pContext, bool bNeedPlaced) {
    if (!pHost || !pContext) return false;
    // Each check below returns false before any field of the context is written, so on failure the
    // caller's context keeps whatever it held before.
    ENEMY_HEAD_TYPE* pHead = G_GetEnemyData(pHost);
    if (!pHead) return false;
    PROFILE_TYPE* pSlot = G_GetEnemySlot(pHead->nKind, pHead->nLevel);
    if (!pSlot) return false;
    // The placement check comes after the slot check, so callers that do not need placement still
    // fail on a missing profile.
    if (bNeedPlaced && !pHead->bPlaced) return false;
    pContext->pHost = pHost;
    pContext->pHead = pHead;
    pContext->pModel = pSlot->pModel;
    pContext->pRanges = static_cast<const PROFILE_ANIMATION_TYPE*>(pSlot->pData);
    pContext->nRangeCount = G_GetEnemyRangeCount(pHead->nKind);
    // The context is filled even when the model is not initialised yet, but the false result tells
    // the caller not to use it.
    return pContext->pModel != nullptr && pContext->pModel->IsInit();
}

PROFILE_TYPE* G_GetEnemySlot(uint8_t nKind, uint8_t nLevel) {
    // A profile slot counts only when it has both a model and animation data; a half-filled slot
    // is reported as null.
    if (nKind >= ENEMY_KINDS || nLevel >= ENEMY_LEVEL_COUNT) return nullptr;
    PROFILE_TYPE* pSlot = &g_EnemyProfiles[nKind][nLevel];
    return (pSlot->pModel && pSlot->pData) ? pSlot : nullptr;
}

const PROFILE_ANIMATION_TYPE& G_EnemyRange(const ENEMY_CONTEXT_TYPE& c, int32_t i) {
    // The index is clamped into the range table: with three ranges, 5 reads range 2 and -1 reads
    // range 0.
    if (i >= c.nRangeCount) i = c.nRangeCount - 1;
    if (i < 0) i = 0;
    return c.pRanges[i];
}

bool G_EnemyClock(const ENEMY_CONTEXT_TYPE& c, uint32_t nHurtState) {
    CEntityEnemySpawn* pHost = c.pHost;
    const double t = pHost->GetTimer()->GetElapsedTimeF();
    // Before the next frame time the call reports false and changes nothing, so the caller skips
    // this update.
    if (t < pHost->GetNextFrameTime()) return false;
    // While hurt, neither the frame nor the next frame time moves, so every later call returns
    // true at once and the animation stays frozen on its frame.
    if (pHost->GetState() != nHurtState) {
        pHost->SetNextFrameTime(t + ENEMY_STEP_SECONDS);
        pHost->SetFrame(pHost->GetFrame() + 1);
    }
    return true;
}

void G_EnemyHurtStep(const ENEMY_CONTEXT_TYPE& c, uint64_t nBlinkMs) {
    ENEMY_HEAD_TYPE* p = c.pHead;
    const uint64_t nNow = G_TimerGetMilliseconds();
    // The subtraction is unsigned, so after a spawn reset that zeroes nLastBlink the first call
    // flips the blink at once.
    if (nNow - p->nLastBlink >= nBlinkMs) {
        p->bBlink = p->bBlink ? 0 : 1;
        p->nLastBlink = nNow;
    }
    // After ENEMY_HURT_MS the state goes back to the one saved when the hit arrived, and
    // nStateChange marks the return.
    if (nNow - p->nStateChange >= ENEMY_HURT_MS) {
        c.pHost->SetState(p->nPrevState);
        p->nStateChange = nNow;
    }
}

void G_EnemyWrapRange(const ENEMY_CONTEXT_TYPE& c, const PROFILE_ANIMATION_TYPE& range) {
    // The frame is widened to a signed 64-bit value so that it compares correctly with the signed
    // nLast. Only going past nLast wraps; reaching it exactly does not.
    if (static_cast<int64_t>(c.pHost->GetFrame()) > range.nLast) {
        c.pHost->SetFrame(static_cast<uint32_t>(range.nFirst));
        ++c.pHead->nLoopCount;
    }
}

void G_EnemySpawnStart(const ENEMY_CONTEXT_TYPE& c, uint32_t nFrame, uint8_t bCanBeStomped) {
    CEntityEnemySpawn* pHost = c.pHost;
    ENEMY_HEAD_TYPE* p = c.pHead;
    pHost->SetFrame(nFrame);
    // The first step is timed one step from now, so the spawn frame stays on screen for a full
    // step.
    pHost->SetNextFrameTime(pHost->GetTimer()->GetElapsedTimeF() + ENEMY_STEP_SECONDS);
    pHost->SetState(0);
    pHost->SetCanBeStomped(bCanBeStomped);
    p->nLoopCount = 0;
    p->nLastBlink = 0;
    p->nStateChange = 0;
    p->nPrevState = 0;
    p->bBlink = 0;
    // Hit points are refilled from the maximum, which the parameter readers set.
    p->nHitPoints = p->nMaxHitPoints;
    // Placement runs last and decides bPlaced; if it fails, the update, cull and draw code stays
    // idle.
    G_EnemyPlace(pHost, p);
}

bool G_EnemyPlace(CEntityEnemySpawn* pHost, ENEMY_HEAD_TYPE* pHead) {
    // bPlaced is cleared first, so every failure path below leaves the enemy unplaced.
    pHead->bPlaced = 0;
    if (!g_pGameMap || !pHost->M_HasDrawable()) return false;
    const CVector3 vCentre = pHost->GetModel()->GetObjectAABBRef(pHost->GetObjectIndex(), 0).GetCenter();
    const int32_t nSector = g_pGameMap->FindSector(vCentre);
    // The track position is searched from the centre of the drawn object's box in its first frame,
    // inside the sector that contains that centre.
    if (g_pGameMap->PlaceOnTrack(vCentre, 0.0f, &pHead->position, nSector) != VXC_RESULT_OK) return false;
    pHead->bPlaced = 1;
    return true;
}

CAABB G_EnemyPartsBox(CModel* pModel, const char* const* aszParts, int32_t nParts, int32_t* pFirst) {
    CAABB box;
    // The box starts inverted, from plus to minus infinity, so the first real part box it is
    // joined with becomes the whole box.
    box.Clear(VX_INFINITY, -VX_INFINITY);
    if (pFirst) *pFirst = -1;
    for (int32_t i = 0; i < nParts; ++i) {
        const int32_t nObject = pModel->FindObjectByName(aszParts[i]);
        // pFirst receives the index of the first named part even when that part is missing, in
        // which case it is -1.
        if (i == 0 && pFirst) *pFirst = nObject;
        // A missing part adds nothing (its empty box would stretch the union to infinity).
        if (nObject >= 0) box.AddBox(pModel->GetObjectAABBRef(nObject, 0));
    }
    return box;
}

void G_EnemySetBody(const ENEMY_CONTEXT_TYPE& c, const CAABB& box, int32_t nBodyPart) {
    CCollisionMap* pBody = c.pHost->GetBodyCollisionMap();
    // The body map is rebuilt from a single box as one cell, and the live collision map starts as
    // a copy of it.
    pBody->Create(&box, 1, 1, 1, nullptr, 0);
    *c.pHost->GetCollisionMap() = *pBody;
    // A missing part is stored as object 0, so the body part index is never negative after this
    // call.
    c.pHead->nBodyPart = nBodyPart >= 0 ? nBodyPart : 0;
}

void G_EnemyPatrolStep(CEntityEnemySpawn* pHost, ENEMY_HEAD_TYPE* pHead, ENEMY_PATROL_TYPE* p) {
    if (!g_pGameMap) return;
    const float v = p->fVelocity;
    // The left limit is taken as an absolute value, so "-3" and "3" both let the enemy walk 3
    // units back from its start.
    const float fLeft = p->fLeft < 0.0f ? -p->fLeft : p->fLeft;
    const float fRight = p->fRight;
    float fMove = 0.0f;
    bool bReplace = false;
    if (G_PatrolAhead(*p)) {
        p->fDistance += v;
        // For example, with fRight 4 and velocity 1, distances 1 to 4 each move the enemy one
        // unit; the step that would reach 5 turns it or wraps it instead of moving.
        if (p->fDistance <= fRight) {
            fMove = v;
        } else if (!p->bWrap) {
            p->fDistance = fRight < 0.0f ? -fRight : fRight;
            p->bDirection = p->bDirection ? 0 : 1;
        } else {
            p->fDistance = -fLeft;
            // Wrapping jumps to the far limit and re-places the enemy at its spawn point, then
            // moves it by the new distance in one call.
            bReplace = true;
        }
    } else {
        p->fDistance -= v;
        if (p->fDistance >= -fLeft) {
            fMove = -v;
        } else if (!p->bWrap) {
            p->fDistance = -fLeft;
            p->bDirection = p->bDirection ? 0 : 1;
        } else {
            p->fDistance = p->bForward ? fRight : fRight - v;
            bReplace = true;
        }
    }
    if (bReplace) {
        // If re-placing fails, the move is skipped and bPlaced stays 0.
        if (!G_EnemyPlace(pHost, pHead)) return;
        fMove = p->fDistance;
    }
    if (fMove != 0.0f) g_pGameMap->MoveOnTrack(&pHead->position, fMove, 0.0f);
}

void G_EnemyFace(ENEMY_HEAD_TYPE* pHead, float fBase) {
    const TRACK_POSITION_TYPE& pos = pHead->position;
    float fAngle = fBase;
    if (g_pGameMap) {
        // The points of the track the position was placed on, not of the entity's sector.
        const CVector3* p1 = g_pGameMap->GetTrackPoint(pos.nTrack - 1, pos.current.nStart);
        const CVector3* p2 = g_pGameMap->GetTrackPoint(pos.nTrack - 1, pos.current.nEnd);
        if (p1 && p2) {
            // The angle between the x axis and the segment direction is added or subtracted
            // depending on which end of the segment has the larger z.
            const float a = G_VectorAngle(CVector3(1.0f, 0.0f, 0.0f), pos.current.vDirection);
            fAngle = (p1->z > p2->z) ? fAngle + a : fAngle - a;
        }
    }
    // The track position's heading is added after the segment angle, and the rotation then goes
    // into the head's transform.
    fAngle += pos.fHeading;
    G_SetupRotateY(pHead->transform, fAngle);
}

bool G_EnemySegmentDistances(const ENEMY_HEAD_TYPE* pHead, const TRACK_POSITION_TYPE& character, float* pCharacter,
                             float* pEnemy) {
    if (!g_pGameMap) return false;
    const CVector3* pStart = g_pGameMap->GetTrackPoint(pHead->position.nTrack - 1, pHead->position.current.nStart);
    if (!pStart) return false;
    const CVector3& c = character.current.vPosition;
    const CVector3& e = pHead->position.current.vPosition;
    *pCharacter = G_PointDistance(*pStart, CVector3(c.x, 0.0f, c.z));
    *pEnemy = G_PointDistance(*pStart, CVector3(e.x, 0.0f, e.z));
    return true;
}

bool G_EnemyCharacterBehind(const ENEMY_HEAD_TYPE* pHead, const TRACK_POSITION_TYPE& character) {
    const int32_t nEnemy = pHead->position.current.nStart;
    const int32_t nCharacter = character.current.nStart;
    // On different segments, the one with the larger start index counts as further along, and the
    // character is behind when the enemy's index is the higher one.
    if (nEnemy != nCharacter) return nEnemy > nCharacter;
    float d1 = 0.0f;
    float d2 = 0.0f;
    if (!G_EnemySegmentDistances(pHead, character, &d1, &d2)) return false;
    // On the same segment, the character is behind when it is closer to the segment's start point
    // than the enemy is; if the distances cannot be measured, the answer is false.
    return d1 < d2;
}

void G_EnemyRefreshCollision(const ENEMY_CONTEXT_TYPE& c, const CAABB* pExtra, bool bTurn, float fTurn,
                             const CVector3& vDrawn) {
    CCollisionMap* pMap = c.pHost->GetCollisionMap();
    *pMap = *c.pHost->GetBodyCollisionMap();
    // The extra box grows only the first cell, and only when the copied map has cells.
    if (pExtra && pMap->HasCells()) pMap->GetCell(0)->AddBox(*pExtra);
    const CMatrix* pPart = c.pHead->nBodyPart == -1
                               ? nullptr
                               : c.pModel->GetObjectMatrix(c.pHead->nBodyPart, static_cast<int>(c.pHost->GetFrame()));
    // The body part moves in the model's own axes, before the turn, as the model is drawn: turned first, a
    // snake's bite (forward in the model) slid its cells sideways, off her path and out of the Mace's reach,
    // while the drawn head struck at her.
    if (pPart) pMap->Transform(*pPart);
    if (bTurn) {
        CMatrix turn;
        G_SetupRotateY(turn, fTurn);
        pMap->Transform(turn);
    }
    // Without a body part matrix, the map is left in model space and is not moved to the drawn
    // position.
    if (!pPart) return;
    CMatrix move;
    G_SetupTranslate(move, vDrawn);
    pMap->Transform(move);
}

void G_EnemyCullBox(CEntityEnemySpawn* pHost, const CFrustum* pView, const CAABB& box) {
    // A null view counts as visible; otherwise only a box entirely outside the frustum hides the
    // enemy.
    const bool bVisible = !pView || pView->AABBClassify(box) != VX_CONTAIN_OUTSIDE;
    pHost->SetVisible(bVisible ? 1 : 0);
    // Shadows are always switched off and the near-view flag is always set, whatever the cull
    // result.
    pHost->SetShadowVisible(0);
    pHost->SetNearView(1);
}

CAABB G_EnemyModelBox(const ENEMY_CONTEXT_TYPE& c, const CVector3& vDrawn) {
    // The current frame's model box is turned by the facing and then moved to the drawn position,
    // the same order in which the model is drawn.
    CAABB box = c.pModel->GetModelAABB(static_cast<int>(c.pHost->GetFrame()));
    box.Transform(c.pHead->transform);
    box += vDrawn;
    return box;
}

void G_EnemyDraw(const ENEMY_CONTEXT_TYPE& c, const CVector3& vDrawn, uint32_t nHurtState, uint32_t nDyingState,
                 const VX_COLOR_RGBA_TYPE& dyingColor) {
    if (!g_pGameMap) return;
    const uint32_t nState = c.pHost->GetState();
    VX_DRAW_OPTIONS_TYPE* pOptions = g_pGameMap->GetDrawOptions();
    VX_DRAW_OPTIONS_TYPE tinted;
    if (nState == nHurtState) {
        // While hurt, the hurt options are used only on the blink phase, so the enemy alternates
        // between normal and hurt drawing.
        if (c.pHead->bBlink) pOptions = g_pGameMap->GetHurtDrawOptions();
    } else if (nState == nDyingState) {
        const uint64_t nElapsed = G_TimerGetMilliseconds() - c.pHead->nStateChange;
        // A dying enemy stops being drawn once ENEMY_DYING_DRAWN_MS have passed since it started
        // dying.
        if (nElapsed >= ENEMY_DYING_DRAWN_MS) return;
        tinted = *pOptions;
        // In the first millisecond only the tint flag is added and the colour keeps its normal
        // value; after that the kind's dying colour is used.
        if (nElapsed > 0) tinted.color = dyingColor;
        tinted.nFlags |= VX_DRAW_FLAG_TINT;
        pOptions = &tinted;
    }
    G_EnemyDrawModel(c.pModel, vDrawn, static_cast<int>(c.pHost->GetFrame()), pOptions, &c.pHead->transform);
}

void G_EnemyDrawModel(CModel* pModel, const CVector3& vPosition, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                      const CMatrix* pExtra) {
    // Object by object, as the whole-model draw does, so that every draw takes the engine's one path.
    for (int i = 0; i < pModel->GetObjectCount(); ++i) {
        const VX_MODEL_MESH_TYPE* pMesh = pModel->GetObjectMesh(i);
        if (!pMesh || pMesh->nKind == VX_MODEL_MESH_NONE) continue;
        // Drawing stops at the first object that fails, so the objects after it are not drawn in
        // that frame.
        if (pModel->DrawObject(vPosition, i, nFrame, pOptions, pExtra) != VXC_RESULT_OK) return;
    }
}

VX_COLOR_RGBA_TYPE G_EnemyDyingColor(uint8_t nKind, uint8_t nLevel) {
    static const VX_COLOR_RGBA_TYPE s_aColors[ENEMY_KINDS][3] = {
        {{0, 0.25f, 0, 1}, {0.25f, 0, 0, 1}, {0.25f, 0, 0.25f, 1}},        // Maneater
        {{0.75f, 0, 0, 1}, {0, 0.75f, 0, 1}, {0, 0, 0.75f, 1}},            // Flying Eye
        {{0.25f, 0, 0, 1}, {0, 0.25f, 0, 1}, {0, 0, 0.25f, 1}},            // Mushroom
        {{0.5f, 0.25f, 0, 1}, {0.5f, 0.25f, 0, 1}, {0.5f, 0.25f, 0, 1}},   // Chest
        {{0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}},            // Knight
        {{0, 0.75f, 0, 1}, {0, 0.75f, 0, 1}, {0.75f, 0.75f, 0, 1}},        // Snake
        {{0, 0, 0.25f, 1}, {0.25f, 0, 0, 1}, {0, 0.25f, 0, 1}},            // Porcupine
        {{0, 0.75f, 0, 1}, {0, 0, 0.75f, 1}, {0, 0.75f, 0, 1}},            // Turtle
        {{0, 0, 0.25f, 1}, {0.25f, 0, 0.25f, 1}, {0.25f, 0, 0.25f, 1}},    // Vine Climber
        {{0.75f, 0.75f, 0, 1}, {0.75f, 0.75f, 0, 1}, {0.75f, 0.75f, 0, 1}},// Bumble Bee
        {{0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}},            // Hand
        {{0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}},            // Corpse
        {{0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}},      // Swamp Monster
        {{0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}, {0.75f, 0, 0, 1}},            // Jelly
        {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},                        // Joker (never dies)
        {{0.25f, 0, 0, 1}, {0, 0.25f, 0, 1}, {0, 0, 0.25f, 1}},            // Lionhead
    };
    // An unknown kind draws white, and a level index of 3 or above uses the first level's colour.
    if (nKind >= ENEMY_KINDS) return {1, 1, 1, 1};
    return s_aColors[nKind][nLevel < 3 ? nLevel : 0];
}

// Half the y size of the live collision bounds, so it follows the last collision refresh.
float G_EnemyHalfHeight(CEntityEnemySpawn* pHost) { return pHost->GetCollisionMap()->GetBounds()->GetYSize() * 0.5f; }

int G_EnemyMessage(CEntityEnemySpawn* pHost, ENEMY_HEAD_TYPE* p, int nMessage, int nValue, uint32_t nHurtState,
                   uint32_t nDyingState, const CVector3& vDrop, bool bSound, int nKillResult) {
    const uint32_t nState = pHost->GetState();
    const bool bHurtOrDying = nState == nHurtState || nState == nDyingState;
    switch (nMessage) {
    case ENTITY_MSG_HIT: {
        // A hit that arrives while the enemy is hurt or dying is ignored, which gives it a short
        // period in which it cannot be hurt again.
        if (bHurtOrDying) return VXC_RESULT_OK;
        p->nHitPoints -= nValue;
        const uint64_t nNow = G_TimerGetMilliseconds();
        // For example, with 3 hit points a hit of 1 leaves 2 and the enemy becomes hurt, while a
        // hit of 3 leaves 0 and it dies. The state it was in is saved so the hurt step can return
        // to it.
        if (p->nHitPoints > 0) {
            p->nPrevState = nState;
            pHost->SetState(nHurtState);
            p->nStateChange = nNow;
            p->nLastBlink = nNow;
            if (bSound) G_PlaySound(ENEMY_SOUND_HIT);
            return VXC_RESULT_OK;
        }
        pHost->SetState(nDyingState);
        // On a kill, the item is dropped at vDrop in the host's sector before the kill is
        // reported, and the caller's kill result is returned instead of the usual one.
        pHost->DropItem(pHost->GetSector(), vDrop);
        pHost->OnKilled();
        p->nStateChange = nNow;
        return nKillResult;
    }
    case ENTITY_MSG_GET_DAMAGE:
        // The touch damage is returned as the message result, so a value of 0 means the enemy does
        // no harm on contact.
        return p->nTouchDamage;
    case ENTITY_MSG_CAN_HURT:
        return bHurtOrDying ? 0 : 1;
    default:
        return VXC_RESULT_OK;
    }
}

void G_EnemyRefreshFixedCollision(const ENEMY_CONTEXT_TYPE& c) {
    CEntityEnemySpawn* pHost = c.pHost;
    CCollisionMap* pMap = pHost->GetCollisionMap();
    *pMap = *pHost->GetBodyCollisionMap();
    const CMatrix* pPart = c.pModel->GetObjectMatrix(c.pHead->nBodyPart, static_cast<int>(pHost->GetFrame()));
    // Without a body part matrix, the map stays an untransformed copy of the body map.
    if (!pPart) return;
    pMap->Transform(*pPart);
    CCollisionMap* pPlaced = pHost->GetPlacedCollisionMap();
    // The map is moved to the centre of the placed map's first cell; if the placed map has no
    // cells, it is left at the model-space part position.
    if (!pPlaced->HasCells()) return;
    CMatrix move;
    G_SetupTranslate(move, pPlaced->GetCell(0)->GetCenter());
    pMap->Transform(move);
}
