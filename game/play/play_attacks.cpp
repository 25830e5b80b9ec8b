// The running attack of the character and its cannon shots, once per world tick.
#include "game/play/play_attacks.h"

#include <cmath>

#include "game/entities/ent_base.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_set.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_sound.h"
#include "game/play/play_world.h"
#include "game/world/world_map.h"

// Shot slots are reused: a slot is free while bActive is 0. g_nActiveCannonShots must match the
// number of set flags, because FireShot treats 12 as full without scanning and FlyShots stops
// scanning once it has counted that many.
PROJECTILE_TYPE g_aCannonShots[CANNON_SHOT_COUNT];
uint8_t g_nActiveCannonShots = 0;

namespace {

constexpr int32_t kMaceDamage = 1;
constexpr int32_t kMagicShotDamage = 2;
constexpr int32_t kGauntletFactor = 4;

// Clears the attack and lets a new one start, then copies the head track over the torso and arm
// tracks so the arms rejoin the body animation.
void EndAttack() {
    g_Character.nAttackKind = ATTACK_NONE;
    g_Character.bAttackReady = true;
    G_RestoreArmAnimation();
}

void CountKill() {
    g_LevelStats.nEnemiesDefeated += 1;
    G_PlaySound(SOUND_ENEMY_DEATH);
}

// The Mace or Magic Shot box against the Breakables, Switches and enemies, in list order. The Mace hits
// the first one it meets; the Magic Shot goes on after an enemy but stops at a Breakable or Switch.
void HitWithBox(CEntitySet* pSet, const CAABB& box, int32_t nDamage, bool bPierceEnemies) {
    // The centre of the character's world box; each hit gets the direction from the hit point back
    // to this centre.
    const CVector3 vCharacter = G_GetCharacterBounds()->worldBox.GetCenter();
    const int32_t nCount = pSet->GetCount();
    for (int32_t i = 0; i < nCount; ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity) continue;
        const uint8_t nType = pEntity->GetType();
        CAABB overlap;
        // A Switch is tested before the type filter and takes a plain hit with no damage. The
        // first Switch the box meets ends the walk for both weapons.
        if (nType == ENTITY_TYPE_SWITCH) {
            if (!pEntity->GetCollisionMap()->CollideAABB(box, &overlap, nullptr)) continue;
            pEntity->OnHit(ENTITY_MSG_HIT, 0, nullptr);
            return;
        }
        if (nType != ENTITY_TYPE_BREAKABLE && nType != ENTITY_TYPE_ENEMY_SPAWN) continue;
        if (!pEntity->GetCollisionMap()->CollideAABB(box, &overlap, nullptr)) continue;
        // The centre of the overlap box is the hit point. The entity first gets
        // ENTITY_MSG_HIT_POSITION with that point, then ENTITY_MSG_HIT with the damage and the
        // direction toward the character.
        CVector3 vHit = overlap.GetCenter();
        pEntity->OnHit(ENTITY_MSG_HIT_POSITION, 0, &vHit);
        CVector3 vDirection = vCharacter - vHit;
        const int nResult = pEntity->OnHit(ENTITY_MSG_HIT, nDamage, &vDirection);
        // An enemy that answers 0 counts as a kill. The answer of a Breakable is not read.
        if (nType == ENTITY_TYPE_ENEMY_SPAWN && nResult == 0) CountKill();
        // The Mace (bPierceEnemies false) always returns after its first hit. The Magic Shot
        // continues only past an enemy.
        if (!bPierceEnemies || nType != ENTITY_TYPE_ENEMY_SPAWN) return;
    }
}

// The guard keeps the uint8_t counter from wrapping below 0.
void Deactivate(PROJECTILE_TYPE& shot) {
    shot.bActive = 0;
    if (g_nActiveCannonShots > 0) --g_nActiveCannonShots;
}

void FireShot() {
    // All 12 slots are in use, so no shot is fired.
    if (g_nActiveCannonShots >= CANNON_SHOT_COUNT) return;
    for (PROJECTILE_TYPE& shot : g_aCannonShots) {
        if (shot.bActive) continue;
        CVector3 vDirection = G_GetCharacterMovement()->vDirection;
        // The track direction is reversed when the character faces left, so the shot leaves in
        // front of it.
        if (!g_Character.bFacingRight) vDirection = vDirection * -1.0f;
        const float fLength = std::sqrt(vDirection.x * vDirection.x + vDirection.y * vDirection.y +
                                        vDirection.z * vDirection.z);
        // A zero-length direction is left as it is. Such a shot stays at the muzzle while its
        // distance still grows until it reaches the range.
        if (fLength > 0.0f) vDirection = vDirection * (1.0f / fLength);
        // The aim replaces y after the vector has been normalised, so the vector is no longer a
        // unit vector. For example, (1,0,0) aimed diagonally up becomes (1,0.5,0), of length about
        // 1.118, and moves about 0.335 per tick while fDistance grows by 0.3. Any other aim keeps
        // the horizontal direction.
        switch (g_Character.nAttackDirection) {
        case ATTACK_DIR_DIAGONAL_UP:
            vDirection.y = 0.5f;
            break;
        case ATTACK_DIR_UP:
            vDirection.y = 0.75f;
            break;
        case ATTACK_DIR_DIAGONAL_DOWN:
            vDirection.y = -0.5f;
            break;
        default:
            break;
        }
        shot.bActive = 1;
        // The muzzle comes from the weapon pose, which UpdateCannonPose fills in while the
        // character is posed or drawn.
        shot.vPosition = g_WeaponPose.vMuzzle;
        shot.vDirection = vDirection;
        shot.fDistance = 0.0f;
        ++g_nActiveCannonShots;
        return;
    }
}

void FlyShots() {
    // The count is copied first because Deactivate lowers g_nActiveCannonShots inside the loop.
    // nCounted ends the scan after the last shot that was active when the tick began.
    const uint8_t nActive = g_nActiveCannonShots;
    uint8_t nCounted = 0;
    for (int32_t i = 0; i < CANNON_SHOT_COUNT && nCounted < nActive; ++i) {
        PROJECTILE_TYPE& shot = g_aCannonShots[i];
        if (!shot.bActive) continue;
        ++nCounted;
        shot.vPosition += shot.vDirection * CANNON_SHOT_STEP;
        // fDistance adds the step and does not measure the actual travel. With 0.3 per tick, a
        // shot passes 25 after about 84 ticks and is removed on that tick.
        shot.fDistance += CANNON_SHOT_STEP;
        if (shot.fDistance > CANNON_SHOT_RANGE) Deactivate(shot);
    }
}

// The first active shot inside the entity's collision map, or null.
PROJECTILE_TYPE* FirstShotIn(CEntity* pEntity) {
    // Shots are searched in slot order, so at most one shot per entity is found on each call.
    for (PROJECTILE_TYPE& shot : g_aCannonShots)
        if (shot.bActive && pEntity->GetCollisionMap()->ContainsPoint(shot.vPosition, nullptr)) return &shot;
    return nullptr;
}

// The shot hits a Breakable or an enemy: true when it killed the enemy (the Breakable's answer is not read).
bool ShotHit(CEntity* pEntity, PROJECTILE_TYPE& shot) {
    CVector3 vPosition = shot.vPosition;
    pEntity->OnHit(ENTITY_MSG_HIT_POSITION, 0, &vPosition);
    CVector3 vBack = shot.vDirection * -1.0f;
    return pEntity->OnHit(ENTITY_MSG_HIT, G_GetMaceDamage(), &vBack) == 0;
}

void HitWithShots(CEntitySet* pSet) {
    if (g_nActiveCannonShots == 0) return;
    const int32_t nCount = pSet->GetCount();
    for (int32_t i = 0; i < nCount; ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity) continue;
        switch (pEntity->GetType()) {
        // A platform without a slope absorbs the first shot found inside it. Sloped platforms let
        // shots pass.
        case ENTITY_TYPE_PLATFORM:
            if (pEntity->UsesSlope()) break;
            if (PROJECTILE_TYPE* pShot = FirstShotIn(pEntity)) Deactivate(*pShot);
            break;
        case ENTITY_TYPE_BREAKABLE:
            // Only an unbroken Breakable stops a shot. Once broken, it lets shots through.
            if (!static_cast<CEntityBreakable*>(pEntity)->IsUnbroken()) break;
            if (PROJECTILE_TYPE* pShot = FirstShotIn(pEntity)) {
                ShotHit(pEntity, *pShot);
                Deactivate(*pShot);
            }
            break;
        case ENTITY_TYPE_ENEMY_SPAWN:
            // A shot that does not kill flies on through the enemy.
            if (PROJECTILE_TYPE* pShot = FirstShotIn(pEntity)) {
                // A shot that does not kill stays active, so it hits the enemy again on each tick
                // it remains inside.
                if (ShotHit(pEntity, *pShot)) {
                    CountKill();
                    Deactivate(*pShot);
                }
            }
            break;
        case ENTITY_TYPE_SWITCH:
            // Every active shot inside the Switch sends one hit, and none of them is deactivated.
            for (PROJECTILE_TYPE& shot : g_aCannonShots)
                if (shot.bActive && pEntity->GetCollisionMap()->ContainsPoint(shot.vPosition, nullptr))
                    pEntity->OnHit(ENTITY_MSG_HIT, 0, nullptr);
            return;  // the walk ends after the first Switch
        default:
            break;
        }
    }
}

}  // namespace

int32_t G_GetMaceDamage() {
    // The Gauntlet multiplies by 4: the Mace gives 1 or 4, the Magic Shot 2 or 8.
    return g_Inventory.aOwned[ITEM_GAUNTLET] ? kMaceDamage * kGauntletFactor : kMaceDamage;
}

int32_t G_GetMagicShotDamage() {
    return g_Inventory.aOwned[ITEM_GAUNTLET] ? kMagicShotDamage * kGauntletFactor : kMagicShotDamage;
}

void G_DeactivateCannonShots() {
    // Every flag is cleared whatever its state, so the counter can be set to 0 directly.
    for (PROJECTILE_TYPE& shot : g_aCannonShots) shot.bActive = 0;
    g_nActiveCannonShots = 0;
}

void G_ProcessCharacterAttack() {
    if (!g_pGameMap) return;
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    CHARACTER_TYPE& c = g_Character;
    switch (c.nAttackKind) {
    case ATTACK_MACE: {
        // The Mace swing lasts until the arm track reaches its last frame. Until then the mace box
        // is tested on every tick.
        const CHARACTER_ANIM_TRACK_TYPE& arm = g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM];
        if (arm.nFrame >= arm.nLast)
            EndAttack();
        else
            HitWithBox(pSet, g_WeaponPose.maceBox, G_GetMaceDamage(), false);
        break;
    }
    case ATTACK_MAGIC_SHOT:
        // For its first 30 ticks, the Magic Shot chain grows by one link per tick, up to 15, and
        // its box is tested on each tick. When the time runs out, the chain length is reset.
        if (c.nAttackTicks < static_cast<uint32_t>(MAGIC_SHOT_TICKS)) {
            if (c.nChainLength < MAGIC_SHOT_MAX_CHAIN) ++c.nChainLength;
            HitWithBox(pSet, g_WeaponPose.magicShotBox, G_GetMagicShotDamage(), true);
        } else {
            c.nChainLength = 0;
            EndAttack();
        }
        break;
    case ATTACK_CANNON:
        if (c.nAttackTicks < static_cast<uint32_t>(CANNON_ATTACK_TICKS)) {
            // A shot is fired only on the tick when the counter reads 1. The attack ends once the
            // counter reaches 15.
            if (c.nAttackTicks == 1) FireShot();
        } else {
            EndAttack();
        }
        break;
    default:
        // Without an attack, the character may start one.
        c.bAttackReady = true;
        break;
    }
    // Shots fly and hit on every tick whatever the attack kind, so they keep moving after the
    // Cannon attack has ended.
    FlyShots();
    HitWithShots(pSet);
    // The counter grows on every call, including ticks without an attack.
    ++c.nAttackTicks;
}
