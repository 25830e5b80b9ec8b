// The character's contact callback: what touching each entity type does.
#include "game/play/play_contacts.h"

#include <cmath>
#include <cstdint>

#include "core/vxc_timer.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_emitter_shooter.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_guide.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_sound.h"
#include "game/play/play_world.h"
#include "game/shell/shell_dirs.h"
#include "game/world/world_map.h"

bool g_bClimbTouched = false;
bool g_bFloatTouched = false;
float g_fFloatLift = 0.0f;
bool g_bOnRisenTop = false;
float g_fRisenTop = 0.0f;

namespace {

constexpr uint8_t kDeepBits = COLLIDE_SWALLOW | COLLIDE_INSIDE;
constexpr uint64_t kLockedSoundPauseMs = 1000;
constexpr float kShallowDepth = 0.15f;
constexpr float kShallowPass = 0.0375f;
constexpr float kCarriedGravity = 0.2f;
constexpr float kStompTopDepth = 0.3f;
constexpr float kStompJumpMax = 2.0f;
constexpr float kStompRise = 0.1f;
constexpr float kFloatTopMargin = 0.25f;
constexpr float kTopOnlyMargin = 0.1f;
constexpr float kSlipperyKeep = 0.975f;
constexpr float kSlipperyStop = 0.01f;
constexpr float kStickyFactor = 0.75f;
constexpr float kBounceKindSpeed = 0.02f;
constexpr uint8_t kChestKind = 3;
constexpr uint32_t kEnemyDying = 5;

// Transition timings (fade out, wait, fade in) and colours of the Teleport and the Door.
constexpr uint16_t kTeleportTimes[3] = {750, 250, 333};
constexpr uint16_t kDoorTimes[3] = {375, 125, 167};

bool s_bLockedSoundPlayed = false;
uint64_t s_nLockedSoundTime = 0;
// The from-above-only platform whose top the rising character's head went through, until she is on the
// ground again.
CEntity* s_pRisenThrough = nullptr;
// Attack was seen up at a Guide contact since the last talk began: only a press that begins after that asks
// for the talk again. A press that began while the last page closed (she still touches the guide, so its
// release would start the whole talk again at once) asks for nothing; its next press does.
bool s_bGuideAttackUp = false;

constexpr int DEPTH_LOW = COLLIDE_DEPTH_LOW;
constexpr int DEPTH_HIGH = COLLIDE_DEPTH_HIGH;
constexpr int DEPTH_BOTTOM = COLLIDE_DEPTH_BOTTOM;
constexpr int DEPTH_TOP = COLLIDE_DEPTH_TOP;

bool Held(int nAction) { return g_aInputActions[nAction] != 0; }

bool IsGrounded(uint8_t nAction) {
    return nAction == CHARACTER_STAND || nAction == CHARACTER_DUCK || nAction == CHARACTER_WALK ||
           nAction == CHARACTER_RUN;
}

bool IsBounceable(uint8_t nAction) {
    return IsGrounded(nAction) || nAction == CHARACTER_FALL || nAction == 8 || nAction == CHARACTER_HURT;
}

bool PassesThrough(uint8_t nType) {
    switch (nType) {
    case ENTITY_TYPE_CLIMB:
    case ENTITY_TYPE_TELEPORT:
    case ENTITY_TYPE_CHECKPOINT:
    case ENTITY_TYPE_GIVE:
    case ENTITY_TYPE_FLOAT:
    case ENTITY_TYPE_DOOR:
    case ENTITY_TYPE_HURT:
    case ENTITY_TYPE_CUTSCENE:
    case ENTITY_TYPE_ENEMY_SPAWN:
    case ENTITY_TYPE_TRIGGER:
    case ENTITY_TYPE_GUIDE:
    case ENTITY_TYPE_SHOOTER:
    case ENTITY_TYPE_SWITCH:
        return true;
    default:
        return false;
    }
}

void ClearSlide() {
    g_Character.nSlideState = SLIDE_NONE;
    g_Character.fSlideSpeed = 0.0f;
}

// The character stands on the top of the entity's current collision map.
void PutOnTop(CEntity* pEntity) {
    const float y = pEntity->GetCollisionMap()->GetBounds()->max.y;
    TRACK_POSITION_TYPE* pPos = G_GetCharacterMovement();
    pPos->current.vPosition.y = y;
    pPos->ahead.vPosition.y = y;
}

int32_t SpawnPointCount() {
    return g_pGameMap ? g_pGameMap->GetEntitySet()->GetTypeCount(ENTITY_TYPE_SPAWN_POINT) : 0;
}

void SetFadeColor(float r, float g, float b) {
    g_ScreenFadeColor[0] = r;
    g_ScreenFadeColor[1] = g;
    g_ScreenFadeColor[2] = b;
}

// Hurt from an enemy, a shot or a Hurt entity; true when the character died of it.
bool HurtReaction(int32_t nDamage) {
    if (!G_IsCharacterVulnerable()) return false;
    uint8_t bAlive = 1;
    G_DamageCharacter(nDamage, &bAlive);
    if (!bAlive) return true;
    G_SetCharacterAction(CHARACTER_HURT, 0.0f, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_HURT);
    G_ResetCharacterAttack();
    const uint64_t nNow = G_TimerGetMilliseconds();
    g_Character.nHurtStart = nNow;
    g_Character.nInvulnerableEnd = nNow + CHARACTER_INVULNERABLE_MS;
    g_Character.nBlinkStart = nNow;
    return false;
}

// Starts a bounce jump locked in its rise (Bounce entity, stomp).
void BounceJump(float fMax, uint8_t nKind, float fRise) {
    CHARACTER_TYPE& c = g_Character;
    c.fJumpHeight = 0.0f;
    c.fJumpMax = fMax;
    c.nJumpKind = nKind;
    c.bJumpReleased = true;
    c.bNormalJump = false;
    c.bJumpReleasedInAir = false;
    c.bRiseLocked = true;
    G_SetCharacterAction(CHARACTER_BOUNCE_JUMP, c.fHorizontalSpeed, fRise);
    G_SetCharacterAnimation(CHAR_ANIM_BOUNCE_JUMP);
}

struct CONTACT_TYPE {
    CEntity* pEntity;
    uint8_t nCode;
    const float* pDepths;
    const CAABB* pWorld;  // the character's world box
    bool bOnTop;
    bool bTopContact;
    bool bDeep;
};

// A shallow overlap with a moving platform: its depth, or 0 when there is none.
float ShallowDepth(const float* d) {
    const bool bSide = d[DEPTH_LOW] > 0.0f || d[DEPTH_HIGH] > 0.0f;
    const bool bVertical = d[DEPTH_BOTTOM] > 0.0f || d[DEPTH_TOP] > 0.0f;
    auto shallow = [](float f) { return f > 0.0f && f <= kShallowDepth; };
    if (shallow(d[DEPTH_BOTTOM]) && d[DEPTH_TOP] == 0.0f && bSide) return d[DEPTH_BOTTOM];
    if (shallow(d[DEPTH_LOW]) && d[DEPTH_HIGH] == 0.0f && bVertical) return d[DEPTH_LOW];
    if (shallow(d[DEPTH_HIGH]) && d[DEPTH_LOW] == 0.0f && bVertical) return d[DEPTH_HIGH];
    return 0.0f;
}

// Carried by a moving platform: moved by the platform's step. Sets *pKeepGravity when it holds the
// character up.
uint32_t Carry(CEntityPlatform* pPlatform, const CONTACT_TYPE& t, bool* pKeepGravity) {
    if (t.bTopContact) pPlatform->OnTouch(0);
    CVector3 vNow, vPrev;
    pPlatform->GetTranslation(vNow);
    pPlatform->GetPrevTranslation(vPrev);
    TRACK_POSITION_TYPE* pPos = G_GetCharacterMovement();
    const CVector3 vDir = pPos->vDirection;
    if (std::fabs(vDir.x) == 1.0f && std::fabs(vDir.z) <= 0.005f) {
        vNow = CVector3(vNow.x * vDir.x, vNow.y * vDir.y, vNow.z * vDir.z);
        vPrev = CVector3(vPrev.x * vDir.x, vPrev.y * vDir.y, vPrev.z * vDir.z);
    }
    const CVector3 vStep = vNow - vPrev;
    const float fRise = vStep.y;
    const float fDot = vStep.x * vDir.x + vStep.z * vDir.z;
    float fDistance = std::sqrt(vStep.x * vStep.x + vStep.z * vStep.z);
    if (fDot < 0.0f) fDistance = -fDistance;
    if (g_pGameMap) {
        g_pGameMap->MoveOnTrack(pPos, fDistance, fRise);
        if (t.bTopContact && g_pGameMap->GetSectorGravity(g_Character.nSector) < kCarriedGravity) {
            g_pGameMap->SetGravityOverride(kCarriedGravity);
            *pKeepGravity = true;
        }
    }
    return CONTACT_STOP_SCAN;
}

void ApplyBindMode(CEntityPlatform* pPlatform, const CONTACT_TYPE& t) {
    CHARACTER_TYPE& c = g_Character;
    const uint8_t nMode = pPlatform->GetBindMode();
    if (nMode == 0) {
        ClearSlide();
        return;
    }
    if (!IsGrounded(c.nAction) || !t.bTopContact) return;
    if (nMode == 2) {  // slippery
        if (c.nSlideState == SLIDE_NONE) {
            c.nSlideState = SLIDE_ON_SLIPPERY;
            c.fSlideSpeed = c.fHorizontalSpeed;
            c.nSlideTurns = 0;
        } else if (c.nSlideState == SLIDE_ON_SLIPPERY) {
            c.fSlideSpeed = c.fHorizontalSpeed;
            c.nSlideTurns = 0;
        } else if (c.nSlideState == SLIDE_SLIDING) {
            c.fSlideSpeed *= kSlipperyKeep;
            if (std::fabs(c.fSlideSpeed) <= kSlipperyStop) ClearSlide();
        }
    } else if (nMode == 1) {  // sticky
        if (c.nSlideState == SLIDE_NONE) {
            c.nSlideState = SLIDE_ON_STICKY;
            c.fSlideSpeed = 0.0f;
        } else if (c.nSlideState == SLIDE_ON_STICKY) {
            const float f = kStickyFactor * std::fabs(c.fHorizontalSpeed);
            c.fSlideSpeed = c.bFacingRight ? -f : f;
        } else if (c.nSlideState == SLIDE_SLIDING) {
            ClearSlide();
        }
    }
}

// Whether touching the entity holds her body off (the contact's answer is solid), whatever her move.
bool IsSolid(CEntity* pEntity) {
    switch (pEntity->GetType()) {
    case ENTITY_TYPE_PLATFORM: return !static_cast<CEntityPlatform*>(pEntity)->IsTopOnly();
    case ENTITY_TYPE_EXIT_POINT: return false;
    case ENTITY_TYPE_BREAKABLE: return static_cast<CEntityBreakable*>(pEntity)->IsUnbroken() != 0;
    case ENTITY_TYPE_LOCKED_AREA: return static_cast<CEntityLockedArea*>(pEntity)->IsClosed();
    case ENTITY_TYPE_ENEMY_SPAWN: return static_cast<CEntityEnemySpawn*>(pEntity)->IsChestFloor();
    default: return !PassesThrough(pEntity->GetType());
    }
}

// Whether her body, its bottom put at y, overlaps a solid entity other than pExcept more than a graze: up to
// one step sideways (the move that meets a face sinks her into it by up to a step) and up to kTopOnlyMargin
// up or down.
bool BodyMeetsSolidAt(const CAABB& world, float y, const CEntity* pExcept) {
    if (!g_pGameMap) return false;
    CAABB box = world;
    box.max.y += y - box.min.y;
    box.min.y = y;
    const int32_t nSector = G_GetCharacterMovement()->nTrack - 1;
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity || pEntity == pExcept || !pEntity->IsCollidable() || pEntity->GetSector() != nSector) continue;
        const CCollisionMap* pMap = pEntity->GetCollisionMap();
        if (!pMap->HasCells() || !IsSolid(pEntity)) continue;
        for (int32_t k = 0; k < pMap->GetCellCount(); ++k) {
            const CAABB& cell = *pMap->GetCell(k);
            const float fX = std::fmin(box.max.x, cell.max.x) - std::fmax(box.min.x, cell.min.x);
            const float fY = std::fmin(box.max.y, cell.max.y) - std::fmax(box.min.y, cell.min.y);
            const float fZ = std::fmin(box.max.z, cell.max.z) - std::fmax(box.min.z, cell.min.z);
            if (fX > CHARACTER_RUN_TOP && fZ > CHARACTER_RUN_TOP && fY > kTopOnlyMargin) return true;
        }
    }
    return false;
}

// A from-above-only top is passed through from below, and stood on from above. A body that rose through it
// (her head above it, her feet below) stands on it as she comes down, however deep in it the top of her
// rise left her: the fall's move puts her on it (g_bOnRisenTop) and the landing holds there. Only where her
// body has room on it, though: a solid standing on the top (a hedge, a wall, a closed gate) stopped her head
// at the top, not above it, and she comes down past the top as any body under it.
bool PassesTopOnly(const CONTACT_TYPE& t) {
    const CHARACTER_TYPE& c = g_Character;
    const float fTop = t.pEntity->GetCollisionMap()->GetBounds()->max.y;
    const bool bStraddles = t.pWorld->min.y < fTop && t.pWorld->max.y > fTop;
    // Rising, the box is the one before this tick's step: the step takes her head up by the speed.
    const bool bRising = c.fVerticalSpeed > 0.0f && !IsGrounded(c.nAction);
    if (bRising && t.pWorld->min.y < fTop && t.pWorld->max.y + c.fVerticalSpeed > fTop) s_pRisenThrough = t.pEntity;
    if (bStraddles && c.nAction == CHARACTER_FALL && s_pRisenThrough == t.pEntity) {
        if (!BodyMeetsSolidAt(*t.pWorld, fTop, t.pEntity)) {
            g_bOnRisenTop = true;
            g_fRisenTop = fTop;
            return false;
        }
        s_pRisenThrough = nullptr;
    }
    return fTop > t.pWorld->min.y + kTopOnlyMargin;
}

uint32_t TouchPlatform(const CONTACT_TYPE& t, bool* pPass, bool* pKeepGravity) {
    auto* pPlatform = static_cast<CEntityPlatform*>(t.pEntity);
    if (!pPlatform->IsTopOnly() && t.bDeep) {
        PutOnTop(t.pEntity);
        return CONTACT_SOLID;
    }
    if (!pPlatform->IsMoving()) {
        uint32_t nResult = CONTACT_SOLID;
        if (pPlatform->IsTopOnly() && PassesTopOnly(t)) {
            nResult = CONTACT_PASS;
            *pPass = true;
        }
        ApplyBindMode(pPlatform, t);
        return nResult;
    }
    const float fShallow = ShallowDepth(t.pDepths);
    if (fShallow == 0.0f) return Carry(pPlatform, t, pKeepGravity);
    return fShallow <= kShallowPass ? CONTACT_PASS : CONTACT_SOLID;
}

uint32_t TouchExit(const CONTACT_TYPE& t) {
    const char* szTarget = static_cast<CEntityExitPoint*>(t.pEntity)->GetMapName();
    if (!szTarget || !szTarget[0]) return CONTACT_PASS;
    g_GameState = GAME_STATE_LEVEL_COMPLETE;
    g_LevelStats.nCompleteTime = G_TimerGetMilliseconds();
    G_SetExitTarget(szTarget);
    G_PlaySound(SOUND_BEATCHAPTER);
    return CONTACT_ABORT;
}

void TouchClimb(const CONTACT_TYPE& t) {
    const uint8_t nAction = g_Character.nAction;
    if (!(Held(INPUT_ACTION_UP) || Held(INPUT_ACTION_DOWN))) return;
    if (nAction == CHARACTER_CLIMB || nAction == CHARACTER_DUCK) return;
    if (t.nCode == COLLIDE_INSIDE || t.pDepths[DEPTH_TOP] > t.pWorld->GetYSize() ||
        t.pDepths[DEPTH_BOTTOM] > 0.0f) {
        G_SetCharacterAction(CHARACTER_CLIMB, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_CLIMB);
        g_bClimbTouched = true;
    }
}

void StartTransitionTo(int32_t nSpawn, const uint16_t* pTimes) {
    if (nSpawn < 0 || nSpawn >= SpawnPointCount()) return;
    G_StartTransition(static_cast<uint8_t>(nSpawn), pTimes[0], pTimes[1], pTimes[2]);
}

void TouchTeleport(const CONTACT_TYPE& t) {
    auto* pTeleport = static_cast<CEntityTeleport*>(t.pEntity);
    ClearSlide();
    pTeleport->OnTouch(0);
    const int32_t nSpawn = pTeleport->GetSpawnIndex();
    if (nSpawn == -1) return;
    if (pTeleport->IsPipeEnter() && g_Character.nAction != CHARACTER_DUCK) return;
    if (g_bTransitionStarted) return;
    g_bTransitionStarted = true;
    SetFadeColor(1.0f, 1.0f, 1.0f);
    StartTransitionTo(nSpawn, kTeleportTimes);
}

void TouchGive(const CONTACT_TYPE& t) {
    const bool bTaken = static_cast<CEntityGive*>(t.pEntity)->IsTaken() != 0;
    const int nResult = t.pEntity->OnTouch(0);
    if (bTaken) return;
    if (nResult == 0) g_LevelStats.nStarsCollected += 1;
    else if (nResult == 1) g_LevelStats.nStarsCollected += 5;
}

void TouchFloat(const CONTACT_TYPE& t) {
    CHARACTER_TYPE& c = g_Character;
    if (c.nAction == CHARACTER_RIDE) return;
    auto* pFloat = static_cast<CEntityFloat*>(t.pEntity);
    if (pFloat->IsSuckUp() && t.pEntity->GetCollisionMap()->GetBounds()->min.y > t.pWorld->min.y) return;
    pFloat->OnTouch(0);
    g_fFloatLift = pFloat->GetRiseSpeed();
    G_SetCharacterAction(CHARACTER_RIDE, c.fHorizontalSpeed, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_RIDE);
    g_bFloatTouched = true;
}

void TouchDoor(const CONTACT_TYPE& t) {
    auto* pDoor = static_cast<CEntityDoor*>(t.pEntity);
    pDoor->OnTouch(0);
    if (g_bTransitionStarted) return;
    if (!Held(INPUT_ACTION_UP) || Held(INPUT_ACTION_LEFT) || Held(INPUT_ACTION_RIGHT) || Held(INPUT_ACTION_DOWN) ||
        Held(INPUT_ACTION_ATTACK))
        return;
    const int32_t nSpawn = pDoor->GetSpawnIndex();
    if (nSpawn < 0 || nSpawn >= SpawnPointCount()) return;
    g_bTransitionStarted = true;
    g_bDoorEntered = true;
    SetFadeColor(0.0f, 0.0f, 0.0f);
    StartTransitionTo(nSpawn, kDoorTimes);
}

// A Hurt entity's damage: the value truncated towards zero. Values past the int range take its nearest end
// (the largest kills whatever the health), and a value that is not a number does no damage.
int32_t HurtDamage(float fValue) {
    constexpr float kIntRangeEnd = 2147483648.0f;  // 2^31
    if (std::isnan(fValue)) return 0;
    if (fValue >= kIntRangeEnd) return INT32_MAX;
    if (fValue <= -kIntRangeEnd) return INT32_MIN;
    return static_cast<int32_t>(fValue);
}

// True when the character died.
bool TouchHurt(const CONTACT_TYPE& t) {
    if (g_bTransitionStarted) return false;
    auto* pHurt = static_cast<CEntityHurt*>(t.pEntity);
    pHurt->OnTouch(0);
    const float fValue = pHurt->GetValue();
    const bool bHurt = g_Character.nAction == CHARACTER_HURT;
    switch (pHurt->GetHurtType()) {
    case HURT_TYPE_POINTS:
        if (fValue > 0.0f && !bHurt) return HurtReaction(HurtDamage(fValue));
        return false;
    case HURT_TYPE_PERCENTAGE:
        if (fValue > 0.0f && !bHurt)
            return HurtReaction(HurtDamage(static_cast<float>(g_Inventory.nMaxHealth) * fValue));
        return false;
    case HURT_TYPE_AUTO_KILL: {
        // One death per dying: a second auto-kill met in the same move takes no second life.
        if (g_Character.nAction == CHARACTER_DIE) return false;
        uint8_t bAlive = 1;
        G_DamageCharacter(g_Inventory.nMaxHealth, &bAlive);
        return !bAlive;
    }
    default:
        return false;
    }
}

uint32_t TouchBounce(const CONTACT_TYPE& t) {
    auto* pBounce = static_cast<CEntityBounce*>(t.pEntity);
    ClearSlide();
    if (t.bDeep) {
        PutOnTop(t.pEntity);
        return CONTACT_SOLID;
    }
    if (!pBounce->IsReady() || !IsBounceable(g_Character.nAction) || !t.bTopContact) return CONTACT_SOLID;
    const float fVelocity = pBounce->GetVelocity();
    BounceJump(pBounce->GetPeak(), fVelocity >= kBounceKindSpeed ? 1 : 0, fVelocity);
    pBounce->OnTouch(0);
    G_PlaySound(SOUND_BOUNCE);
    return CONTACT_PASS;
}

uint32_t TouchBreakable(const CONTACT_TYPE& t, bool* pPass) {
    ClearSlide();
    if (!static_cast<CEntityBreakable*>(t.pEntity)->IsUnbroken()) {
        *pPass = true;
        return CONTACT_PASS;
    }
    if (t.bDeep) PutOnTop(t.pEntity);
    return CONTACT_SOLID;
}

void TouchCutscene(const CONTACT_TYPE& t) {
    auto* pCutscene = static_cast<CEntityCutscene*>(t.pEntity);
    if (pCutscene->OnTouch(0) != 1 || !g_pGameMap) return;
    CCamera* pCamera = g_pGameMap->GetCamera(pCutscene->GetCameraIndex());
    if (pCamera) G_BeginCutscene(pCutscene, pCamera);
}

// Result, or 0 after a death (the caller returns 2 at once).
uint32_t TouchEnemy(const CONTACT_TYPE& t, bool* pDied) {
    auto* pEnemy = static_cast<CEntityEnemySpawn*>(t.pEntity);
    const bool bCanHurt = pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr) != 0;
    if (g_bTransitionStarted) return CONTACT_PASS;
    if (pEnemy->GetKind() == kChestKind) {
        if (pEnemy->GetState() == kEnemyDying) return CONTACT_PASS;
        ClearSlide();
        if (t.bDeep) PutOnTop(t.pEntity);
        return CONTACT_SOLID;
    }
    if (g_Character.nAction == CHARACTER_HURT) return CONTACT_PASS;
    const float* d = t.pDepths;
    const bool bStomp =
        pEnemy->CanBeStomped() && d[DEPTH_TOP] <= kStompTopDepth && d[DEPTH_BOTTOM] == 0.0f && !t.bDeep;
    if (!bCanHurt) {
        // A stomped enemy that lives on is hurt for a second and touching it does nothing. Landing on it
        // again in that second bounces her off once more: falling through would leave her inside its body
        // when it recovers, hurt there once a second while it stays out of sight around her.
        const ENEMY_HEAD_TYPE* pHead = G_GetEnemyData(pEnemy);
        if (bStomp && pHead && pHead->nHitPoints > 0) BounceJump(kStompJumpMax, 1, kStompRise);
        return CONTACT_PASS;
    }
    if (bStomp) {
        BounceJump(kStompJumpMax, 1, kStompRise);
        if (pEnemy->OnHit(ENTITY_MSG_HIT, 1, nullptr) == 0) {
            g_LevelStats.nEnemiesDefeated += 1;
            G_PlaySound(SOUND_ENEMY_DEATH);
        }
    } else {
        *pDied = HurtReaction(pEnemy->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr));
    }
    return CONTACT_PASS;
}

void TouchGuide(const CONTACT_TYPE& t) {
    auto* pGuide = static_cast<CEntityGuide*>(t.pEntity);
    g_GuideTalk.bContact = true;
    if (pGuide->GetPageCount() <= 0) return;
    g_GuideTalk.pGuide = pGuide;
    if (pGuide->IsTalkPending()) {
        G_StartGuideTalk();
        pGuide->SetTalkPending(false);
        s_bGuideAttackUp = false;
    } else if (!Held(INPUT_ACTION_ATTACK)) {
        s_bGuideAttackUp = true;
    } else if (s_bGuideAttackUp) {
        // The release of this press starts the talk; the press that asks again must begin after it.
        g_GuideTalk.bTalkRequest = true;
        s_bGuideAttackUp = false;
    }
}

// True when the character died.
bool TouchShooter(const CONTACT_TYPE& t) {
    if (g_bTransitionStarted || !G_IsCharacterVulnerable()) return false;
    auto* pShooter = static_cast<CEntityShooter*>(t.pEntity);
    if (!pShooter->HitsBox(*t.pWorld)) return false;
    return HurtReaction(pShooter->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr));
}

uint32_t TouchLockedArea(const CONTACT_TYPE& t, bool* pPass) {
    auto* pArea = static_cast<CEntityLockedArea*>(t.pEntity);
    ClearSlide();
    if (!pArea->IsClosed()) {
        *pPass = true;
        return CONTACT_PASS;
    }
    if (t.bDeep) PutOnTop(t.pEntity);
    if (pArea->IsLocked()) {
        INVENTORY_LEVEL_TYPE& level = g_Inventory.aLevels[g_Inventory.nCurrentLevel % INVENTORY_LEVEL_COUNT];
        if (level.nKeys > 0) {
            --level.nKeys;
            pArea->Unlock();
            G_PlaySound(SOUND_LOCK_OPEN);
        } else {
            const uint64_t nNow = G_TimerGetMilliseconds();
            if (!s_bLockedSoundPlayed || nNow - s_nLockedSoundTime >= kLockedSoundPauseMs) {
                s_bLockedSoundPlayed = true;
                s_nLockedSoundTime = nNow;
                G_PlaySound(SOUND_LOCK_LOCKED);
            }
        }
    }
    return CONTACT_SOLID;
}

}  // namespace

void G_ResetCharacterContacts() {
    s_bLockedSoundPlayed = false;
    s_nLockedSoundTime = 0;
    g_bClimbTouched = false;
    g_bFloatTouched = false;
    g_fFloatLift = 0.0f;
    g_bOnRisenTop = false;
    g_fRisenTop = 0.0f;
    s_pRisenThrough = nullptr;
    s_bGuideAttackUp = false;
}

uint32_t G_CharacterContact(CEntity* pEntity, uint8_t nCode, float* pDepths) {
    if (g_bNoWalls || !pEntity || !pDepths) return CONTACT_PASS;
    CHARACTER_TYPE& c = g_Character;
    const CAABB* pWorld = &G_GetCharacterBounds()->worldBox;
    const float* d = pDepths;
    CONTACT_TYPE t = {};
    t.pEntity = pEntity;
    t.nCode = nCode;
    t.pDepths = pDepths;
    t.pWorld = pWorld;
    t.bOnTop = (d[DEPTH_LOW] > 0.0f || d[DEPTH_HIGH] > 0.0f) && d[DEPTH_BOTTOM] == 0.0f && d[DEPTH_TOP] > 0.0f;
    t.bTopContact = nCode == COLLIDE_TOP || t.bOnTop;
    t.bDeep = (nCode & kDeepBits) != 0;

    if (IsGrounded(c.nAction)) s_pRisenThrough = nullptr;
    const uint8_t nType = pEntity->GetType();
    uint32_t nResult = CONTACT_SOLID;
    bool bPass = false;
    bool bKeepGravity = false;
    if (PassesThrough(nType)) {
        nResult = CONTACT_PASS;
        bPass = true;
    }

    if (c.nAction == CHARACTER_CLIMB && nType == ENTITY_TYPE_CLIMB) {
        g_bClimbTouched = true;
        if (c.fVerticalSpeed > 0.0f && d[DEPTH_TOP] > 0.0f && d[DEPTH_TOP] <= pWorld->GetYSize())
            nResult = CONTACT_BLOCK_VERTICAL;
    }
    if (c.nAction == CHARACTER_RIDE && nType == ENTITY_TYPE_FLOAT) {
        g_bFloatTouched = true;
        const float fTop = pEntity->GetCollisionMap()->GetBounds()->max.y;
        g_fFloatLift = fTop - kFloatTopMargin <= pWorld->max.y ? 0.0f
                                                                : static_cast<CEntityFloat*>(pEntity)->GetRiseSpeed();
    }

    bool bDied = false;
    switch (nType) {
    case ENTITY_TYPE_PLATFORM:
        nResult = TouchPlatform(t, &bPass, &bKeepGravity);
        break;
    case ENTITY_TYPE_EXIT_POINT:
        nResult = TouchExit(t);
        break;
    case ENTITY_TYPE_CLIMB:
        TouchClimb(t);
        break;
    case ENTITY_TYPE_TELEPORT:
        TouchTeleport(t);
        break;
    case ENTITY_TYPE_CHECKPOINT:
        pEntity->OnTouch(0);
        break;
    case ENTITY_TYPE_GIVE:
        TouchGive(t);
        break;
    case ENTITY_TYPE_FLOAT:
        TouchFloat(t);
        break;
    case ENTITY_TYPE_DOOR:
        TouchDoor(t);
        break;
    case ENTITY_TYPE_HURT:
        bDied = TouchHurt(t);
        break;
    case ENTITY_TYPE_BOUNCE:
        nResult = TouchBounce(t);
        break;
    case ENTITY_TYPE_BREAKABLE:
        nResult = TouchBreakable(t, &bPass);
        break;
    case ENTITY_TYPE_CUTSCENE:
        TouchCutscene(t);
        break;
    case ENTITY_TYPE_ENEMY_SPAWN:
        nResult = TouchEnemy(t, &bDied);
        break;
    case ENTITY_TYPE_TRIGGER:
        ClearSlide();
        pEntity->OnTouch(0);
        break;
    case ENTITY_TYPE_GUIDE:
        TouchGuide(t);
        break;
    case ENTITY_TYPE_SHOOTER:
        bDied = TouchShooter(t);
        break;
    case ENTITY_TYPE_LOCKED_AREA:
        nResult = TouchLockedArea(t, &bPass);
        break;
    default:
        break;
    }
    if (bDied) return CONTACT_PASS;

    if ((c.nAction == CHARACTER_JUMP || c.nAction == CHARACTER_BOUNCE_JUMP) && !bPass && (nCode & COLLIDE_BOTTOM)) {
        G_SetCharacterAction(CHARACTER_FALL, c.fHorizontalSpeed, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_FALL);
    }
    if (!bKeepGravity && g_pGameMap) g_pGameMap->ClearGravityOverride();
    return nResult;
}
