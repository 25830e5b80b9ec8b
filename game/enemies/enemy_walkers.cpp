// The ground kinds that walk or stand on their track: Porcupine, Turtle, Snake and Mushroom (one set of
// routines), Corpse, Hand and Jelly, and the Knight. Their Update, Cull and Draw are the shared ground
// routines (enemy_ground.cpp); this file holds what tells them apart: body parts, box adjustments,
// stomping, reactions and facing.
#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/enemies/enemy_ground.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"

namespace {

// How a kind's body box is made: the union of its parts, then an adjustment.
struct BODY_SPEC_TYPE {
    const char* aszParts[6];
    int32_t nParts;
    const char* szBodyPart;  // the part whose matrix moves the collision map
    float fShrink;           // CAABB::Shrink by this much (0: none)
    float fLowerBottom;      // the bottom goes down by this much
    float fLowerTop;         // the top goes down by this much
    uint8_t bCanBeStomped;
};

constexpr BODY_SPEC_TYPE s_Porcupine = {{"por_tail01", "pork_ass", "object"}, 3, "por_tail01", 0.15f, 0.15f, 0.15f, 0};
constexpr BODY_SPEC_TYPE s_Turtle = {{"turtle_shell"}, 1, "turtle_shell", 0.1f, 0.15f, 0.0f, 1};
constexpr BODY_SPEC_TYPE s_Snake = {{"snake_body_head", "snake_tail"}, 2, "snake_body_head", 0.0f, 0.0f, 0.0f, 0};
constexpr BODY_SPEC_TYPE s_Mushroom = {{"mushtop", "mushstalk"}, 2, "mushtop", 0.1f, 0.0f, 0.0f, 1};
constexpr BODY_SPEC_TYPE s_Corpse = {{"left_arm", "torso", "tailbone"}, 3, "tailbone", 0.0f, 0.0f, 0.0f, 1};
constexpr BODY_SPEC_TYPE s_Hand = {
    {"palm01", "finger01", "finger02", "finger03", "finger04", "finger05"}, 6, "palm01", 0.1f, 0.15f, 0.0f, 0};
constexpr BODY_SPEC_TYPE s_Jelly = {{"jelly"}, 1, "jelly", 0.0f, 0.0f, 0.0f, 0};
constexpr BODY_SPEC_TYPE s_Knight = {{"knight_helmet", "knight_armor"}, 2, "knight_helmet", 0.0f, 0.0f, 0.0f, 0};

const BODY_SPEC_TYPE* WalkerSpec(uint8_t nKind) {
    switch (nKind) {
    case ENEMY_KIND_PORCUPINE:
        return &s_Porcupine;
    case ENEMY_KIND_TURTLE:
        return &s_Turtle;
    case ENEMY_KIND_SNAKE:
        return &s_Snake;
    default:
        return &s_Mushroom;
    }
}

uint8_t WalkerReaction(uint8_t nKind) {
    switch (nKind) {
    case ENEMY_KIND_MUSHROOM:
        return ENEMY_REACT_NONE;
    case ENEMY_KIND_SNAKE:
        return ENEMY_REACT_BITE;
    default:
        return ENEMY_REACT_TURN;
    }
}

// The spawn of every ground kind: start, patrol back to its start, body box, facing and the collision map
// at the enemy's place.
int SpawnGround(CEntityEnemySpawn* pHost, const BODY_SPEC_TYPE& layout, const ENEMY_GROUND_KIND_TYPE& kind,
                int32_t nFrameOffset, float fBaseAhead) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pHost, &c, false)) return VXC_RESULT_OK;
    ENEMY_HEAD_TYPE* p = c.pHead;
    G_EnemySpawnStart(c, static_cast<uint32_t>(G_EnemyRange(c, 0).nFirst + nFrameOffset), layout.bCanBeStomped);
    if (ENEMY_PATROL_TYPE* pPatrol = G_GroundPatrol(p)) {
        pPatrol->fDistance = 0.0f;
        pPatrol->bDirection = 1;
    }
    CAABB box = G_EnemyPartsBox(c.pModel, layout.aszParts, layout.nParts, nullptr);
    if (layout.fShrink != 0.0f) box.Shrink(layout.fShrink);
    box.min.y -= layout.fLowerBottom;
    box.max.y -= layout.fLowerTop;
    G_EnemySetBody(c, box, c.pModel->FindObjectByName(layout.szBodyPart));
    if (p->bPlaced) {
        G_EnemyFace(p, fBaseAhead);
        G_GroundRefresh(c, kind);
    }
    return VXC_RESULT_OK;
}

}  // namespace

// ----- Porcupine, Turtle, Snake, Mushroom -----

int G_WalkerSpawn(CEntityEnemySpawn* pHost) {
    const uint8_t nKind = pHost->GetSubType();
    return SpawnGround(pHost, *WalkerSpec(nKind), G_WalkerKind(WalkerReaction(nKind)), 0, ENEMY_QUARTER_TURN);
}

int G_WalkerUpdate(CEntityEnemySpawn* pHost) {
    return G_GroundUpdate(pHost, G_WalkerKind(WalkerReaction(pHost->GetSubType())));
}

int G_WalkerCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    return G_GroundCull(pHost, pView);
}

int G_WalkerDraw(CEntityEnemySpawn* pHost) { return G_GroundDraw(pHost, 2, 3); }

// ----- Corpse, Hand, Jelly -----

int G_CorpseSpawn(CEntityEnemySpawn* pHost) {
    return SpawnGround(pHost, s_Corpse, G_CorpseKind(ENEMY_KIND_CORPSE), 0, 0.0f);
}

int G_CorpseUpdate(CEntityEnemySpawn* pHost) { return G_GroundUpdate(pHost, G_CorpseKind(ENEMY_KIND_CORPSE)); }

int G_HandSpawn(CEntityEnemySpawn* pHost) {
    return SpawnGround(pHost, s_Hand, G_CorpseKind(ENEMY_KIND_HAND), 0, -ENEMY_QUARTER_TURN);
}

int G_HandUpdate(CEntityEnemySpawn* pHost) { return G_GroundUpdate(pHost, G_CorpseKind(ENEMY_KIND_HAND)); }

int G_JellySpawn(CEntityEnemySpawn* pHost) {
    const ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    const int32_t nOffset = p ? static_cast<const STANDING_DATA_TYPE*>(p)->nStartFrameOffset : 0;
    return SpawnGround(pHost, s_Jelly, G_CorpseKind(ENEMY_KIND_JELLY), nOffset, -ENEMY_QUARTER_TURN);
}

int G_JellyUpdate(CEntityEnemySpawn* pHost) { return G_GroundUpdate(pHost, G_CorpseKind(ENEMY_KIND_JELLY)); }

int G_CorpseCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    return G_GroundCull(pHost, pView);
}

int G_CorpseDraw(CEntityEnemySpawn* pHost) { return G_GroundDraw(pHost, 1, 2); }

// ----- Knight -----

int G_KnightSpawn(CEntityEnemySpawn* pHost) {
    const int nResult = SpawnGround(pHost, s_Knight, G_WalkerKind(ENEMY_REACT_ATTACK), 0, ENEMY_QUARTER_TURN);
    ENEMY_CONTEXT_TYPE c;
    if (G_GetEnemyContext(pHost, &c, false)) {
        static_cast<KNIGHT_DATA_TYPE*>(c.pHead)->nSwordPart = c.pModel->FindObjectByName("knight_sword");
    }
    return nResult;
}

int G_KnightUpdate(CEntityEnemySpawn* pHost) { return G_GroundUpdate(pHost, G_WalkerKind(ENEMY_REACT_ATTACK)); }

int G_KnightCull(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum*) {
    return G_GroundCull(pHost, pView);
}

int G_KnightDraw(CEntityEnemySpawn* pHost) { return G_GroundDraw(pHost, 2, 3); }
