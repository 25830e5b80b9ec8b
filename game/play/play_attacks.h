// Attacks and cannon shots. Once per world tick G_ProcessCharacterAttack applies the running attack
// (Mace swing, Magic Shot chain, Cannon) to the Breakable, Switch and Enemy Spawn entities of the map,
// fires and moves the cannon shots and tests them against the entities. The hit boxes and the muzzle come
// from the character's pose of the current tick (play_character.h).
//
// Fixed arrays, no allocation.
#ifndef PLAY_ATTACKS_H
#define PLAY_ATTACKS_H

#include <cstdint>

#include "engine/math/vx_vector.h"

inline constexpr int32_t CANNON_SHOT_COUNT = 12;
inline constexpr float CANNON_SHOT_STEP = 0.3f;     // units per world tick
inline constexpr float CANNON_SHOT_RANGE = 25.0f;   // a shot that has flown farther is gone
inline constexpr int32_t MAGIC_SHOT_TICKS = 30;     // world ticks a Magic Shot lasts
inline constexpr int32_t MAGIC_SHOT_MAX_CHAIN = 15;
inline constexpr int32_t CANNON_ATTACK_TICKS = 15;  // world ticks a Cannon attack lasts

// Attack kinds of the character's attack record.
enum ATTACK_KIND_ENUM : uint8_t {
    ATTACK_NONE = 0,
    ATTACK_MACE = 1,
    ATTACK_MAGIC_SHOT = 2,
    ATTACK_CANNON = 3,
};

// One cannon shot.
struct PROJECTILE_TYPE {
    CVector3 vDirection;  // unit in the horizontal plane, then a vertical part added by the aim
    CVector3 vPosition;   // world space
    float fDistance;      // travelled so far
    uint8_t bActive;

    // Only the two vectors are constructed.
    PROJECTILE_TYPE() {}
};

// The character's 12 cannon shots and the number of active ones (0-12).
extern PROJECTILE_TYPE g_aCannonShots[CANNON_SHOT_COUNT];
extern uint8_t g_nActiveCannonShots;

// Damage of the Mace and the Cannon (1, or 4 with the Gauntlet owned) and of the Magic Shot (2, or 8).
int32_t G_GetMaceDamage();
int32_t G_GetMagicShotDamage();
// Deactivates every shot (choosing the Cannon, level start).
void G_DeactivateCannonShots();
// The attack step of one world tick: the running attack, shot firing, flight and hits, then the attack
// ticks + 1. Does nothing without a loaded map.
void G_ProcessCharacterAttack();

#endif
