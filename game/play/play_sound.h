// Sound effects of the game data, by id (their load order).
#ifndef PLAY_SOUND_H
#define PLAY_SOUND_H

#include <cstdint>

enum SOUND_ENUM : uint8_t {
    SOUND_CLICK = 0,
    SOUND_HOT,
    SOUND_GAMESTART,
    SOUND_BADPASS,
    SOUND_JUMP,
    SOUND_HURT,
    SOUND_DEATH,
    SOUND_ATTACK_MACE1,
    SOUND_ATTACK_MACE2,
    SOUND_ATTACK_MAGICSHOT,
    SOUND_ATTACK_CANNON,
    SOUND_GIVE_STAR,
    SOUND_GIVE_KEY,
    SOUND_GIVE_POTION,
    SOUND_GIVE_ANY,
    SOUND_BEATCHAPTER,
    SOUND_BEATCHAPTERSTAT,
    SOUND_DEMO_DONE,
    SOUND_TESSIVAR,  // the start-up jingle
    SOUND_GUIDE,
    SOUND_ENEMY_HIT,
    SOUND_ENEMY_DEATH,
    SOUND_LOCK_LOCKED,
    SOUND_LOCK_OPEN,
    SOUND_BOUNCE,
};
constexpr int SOUND_COUNT = 25;

// Plays the effect on a free source; nothing without sound.
void G_PlaySound(uint8_t nSound);

#endif
