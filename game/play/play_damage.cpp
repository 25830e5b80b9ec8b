// Damage, lives, and putting the character into the map: level start, restart and the move to a spawn
// point.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_set.h"
#include "game/play/play_char_internal.h"
#include "game/play/play_character.h"
#include "game/play/play_contacts.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"
#include "game/world/world_map.h"

namespace {

constexpr float LOOK_AHEAD = 3.0f;
constexpr uint8_t SPAWN_POINT_TYPE = 2;

CEntitySet* BuiltSet() {
    if (!g_pGameMap) return nullptr;
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    return pSet->IsBuilt() ? pSet : nullptr;
}

// The frame-0 box of spawn point i's scene object; false when the set, the model or the object index does
// not give one. Only 0 <= index < object count is an object: -1 or the count itself would give the empty
// box far away.
bool SpawnBox(CEntitySet* pSet, int32_t i, CAABB* pBox) {
    CEntity* pSpawn = pSet->GetTypeEntity(SPAWN_POINT_TYPE, i);
    CModel* pModel = g_pGameMap->GetModel();
    if (!pSpawn || !pModel || !pModel->IsInit()) return false;
    const int32_t nObject = pSpawn->GetObjectIndex();
    if (nObject < 0 || nObject >= pModel->GetObjectCount()) return false;
    *pBox = pModel->GetObjectAABB(nObject, 0);
    return true;
}

// Places the character at the point on the track of the sector holding vProbe, both heights at the
// point's y; the point becomes the respawn position. False (nothing changed) when the track refuses it.
bool PlaceAt(const CVector3& vPoint, const CVector3& vProbe) {
    const int32_t nSector = g_pGameMap->FindSector(vProbe);
    TRACK_POSITION_TYPE* pMovement = G_GetCharacterMovement();
    TRACK_POSITION_TYPE placed = *pMovement;
    if (g_pGameMap->PlaceOnTrack(vPoint, LOOK_AHEAD, &placed, nSector) != 1) return false;
    placed.current.vPosition.y = vPoint.y;
    placed.ahead.vPosition.y = vPoint.y;
    // Her body comes along: until the next tick fits it, the first move's contacts would test the box
    // left where she was (beside no floor, she fell a step into a slab that is solid from above only, and
    // through it).
    const CVector3 vShift = placed.current.vPosition - pMovement->current.vPosition;
    G_GetCharacterBounds()->worldBox += vShift;
    *pMovement = placed;
    g_Character.nSector = nSector;
    g_Character.vRespawn = vPoint;
    G_ForgetHeldReleases();
    return true;
}

void StandAtStart() {
    g_Character.bFacingRight = true;
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_STAND);
    G_ResetCharacterAttack();
    G_UpdateCharacterAnimation();
    g_Character.nInvulnerableEnd = G_TimerGetMilliseconds();
    g_Inventory.nHealth = g_Inventory.nMaxHealth;
}

void Lose(uint8_t nFirst, uint8_t nLast) {
    for (int32_t i = nFirst; i <= nLast; ++i) g_Inventory.aOwned[i] = 0;
}

void ApplyItemRules() {
    Lose(ITEM_BOOTS, ITEM_WINGS);
    // The rules follow the level's map name (the title it was loaded under), not the title it shows.
    const char* szTitle = g_szMapTitle;
    if (std::strcmp(szTitle, "gardens_01") == 0) {
        Lose(ITEM_MACE, ITEM_SUNSTONE4);
    } else if (std::strcmp(szTitle, "gardens_02") == 0) {
        g_Inventory.aOwned[ITEM_MACE] = 1;
        Lose(ITEM_MAGIC_SHOT, ITEM_SUNSTONE4);
    }
    // A weapon the rules took away is no longer the current one: the Mace takes its place (not given).
    if (!g_Inventory.aOwned[g_Character.nWeapon]) g_Character.nWeapon = ITEM_MACE;
}

void ClearForPlacement() {
    G_ClearTouchPoints();
    G_ClearInputActions();
    G_ResetCharacterContacts();
    g_ScreenFade = 1.0f;
}

float DistanceSquared(const CVector3& a, const CVector3& b) {
    const CVector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Whether the Checkpoint is one she starts again at: reached, and no Spawn Point lies nearer to it than the
// place a restart puts her (a Spawn Point's). A flag she hoisted beside the Spawn Point she comes back to
// counts; one hoisted on a stretch that a restart takes her back before does not.
bool IsRestartCheckpoint(CEntitySet* pSet, CEntity* pEntity) {
    if (pEntity->GetType() != ENTITY_TYPE_CHECKPOINT || !static_cast<CEntityCheckpoint*>(pEntity)->IsReached())
        return false;
    const CAABB* pBounds = pEntity->GetCollisionMap()->GetBounds();
    if (pBounds->min.x > pBounds->max.x) return false;
    const CVector3 vFlag = pBounds->GetCenter();
    const float fToRestart = DistanceSquared(vFlag, g_Character.vRespawn);
    for (int32_t i = 0; i < pSet->GetTypeCount(SPAWN_POINT_TYPE); ++i) {
        CAABB box;
        if (!SpawnBox(pSet, i, &box)) continue;
        CVector3 vSpawn = box.GetCenter();
        vSpawn.y = box.min.y;
        if (DistanceSquared(vFlag, vSpawn) < fToRestart) return false;
    }
    return true;
}

}  // namespace

int G_DamageCharacter(int nAmount, uint8_t* pAlive) {
    // Counted in 64 bits and kept in the int range: no damage, however large, wraps the health round.
    if (!g_bGodMode) {
        const int64_t nHealth = static_cast<int64_t>(g_Inventory.nHealth) - nAmount;
        g_Inventory.nHealth = static_cast<int32_t>(std::clamp<int64_t>(nHealth, INT32_MIN, INT32_MAX));
    }
    if (g_Inventory.nHealth < 1) {
        if (pAlive) *pAlive = 0;
        if (g_Inventory.nLives > 0) --g_Inventory.nLives;
        g_Inventory.nHealth = CHARACTER_HEALTH_AFTER_DEATH;
        g_Inventory.aOwned[ITEM_GAUNTLET] = 0;
        G_SetCharacterAction(CHARACTER_DIE, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_DIE);
    } else if (pAlive) {
        *pAlive = 1;
    }
    return 1;
}

bool G_IsCharacterVulnerable() {
    if (g_Character.nAction == CHARACTER_DIE) return false;
    return G_TimerGetMilliseconds() >= g_Character.nInvulnerableEnd;
}

void G_HurtCharacter(int nAmount) {
    if (g_GameState == GAME_STATE_TRANSITION || g_bTransitionStarted) return;
    if (!G_IsCharacterVulnerable()) return;
    uint8_t bAlive = 0;
    G_DamageCharacter(nAmount, &bAlive);
    if (!bAlive) return;
    const uint64_t nNow = G_TimerGetMilliseconds();
    G_SetCharacterAction(CHARACTER_HURT, 0.0f, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_HURT);
    G_ResetCharacterAttack();
    g_Character.nHurtStart = nNow;
    g_Character.nInvulnerableEnd = nNow + CHARACTER_INVULNERABLE_MS;
    g_Character.nBlinkStart = nNow;
}

int G_StartLevel() {
    if (!g_pGameMap) return 0;
    ClearForPlacement();
    CEntitySet* pSet = BuiltSet();
    if (!pSet) return 0;
    pSet->ResetAll();
    g_PendingExitMap[0] = '\0';
    g_pGameMap->ResetAnimation();

    const int32_t nSpawns = pSet->GetTypeCount(SPAWN_POINT_TYPE);
    if (nSpawns < 1) return 0;
    int32_t nSpawn = g_pGameMap->GetProperties()->nSpawnIndex;
    if (nSpawn < 0 || nSpawn >= nSpawns) nSpawn = 0;
    CAABB box;
    if (!SpawnBox(pSet, nSpawn, &box)) return 0;
    CVector3 vStart = box.GetCenter();
    vStart.y = box.min.y;
    if (!PlaceAt(vStart, box.GetCenter())) return 0;

    StandAtStart();
    ApplyItemRules();
    G_ResetLevelStats();
    g_pGameMap->PlayMusic(g_Character.nSector, true);
    g_Transition.bDropTube = false;
    G_ResetGameplayTimers();
    return 1;
}

int G_RestartLevel() {
    if (!g_pGameMap) return 0;
    ClearForPlacement();
    CEntitySet* pSet = BuiltSet();
    if (!pSet) return 0;
    // The flag of the Checkpoint she starts again at stays hoisted: the restart does not take it from her.
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (pEntity && !pSet->IsPooled(pEntity) && !IsRestartCheckpoint(pSet, pEntity)) pEntity->Reset();
    }
    pSet->ResetPools();
    g_PendingExitMap[0] = '\0';
    g_pGameMap->ResetAnimation();
    if (!PlaceAt(g_Character.vRespawn, g_Character.vRespawn)) return 0;
    StandAtStart();
    g_pGameMap->PlayMusic(g_Character.nSector, true);
    G_ResetGameplayTimers();
    return 1;
}

int G_MoveCharacterToSpawn(int32_t nSpawn) {
    CEntitySet* pSet = BuiltSet();
    if (!pSet || nSpawn < 0 || nSpawn >= pSet->GetTypeCount(SPAWN_POINT_TYPE)) return 3;
    CAABB box;
    if (!SpawnBox(pSet, nSpawn, &box)) return 0;
    const int32_t nOldSector = g_Character.nSector;
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (pEntity && pEntity->GetSector() == nOldSector && !pEntity->IsStatic()) pEntity->Reset();
    }
    CVector3 vSpawn = box.GetCenter();
    vSpawn.y = box.min.y;
    if (!PlaceAt(vSpawn, box.GetCenter())) return 0;
    G_ResetCharacterContacts();
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_STAND);
    G_ResetCharacterAttack();
    return 1;
}
