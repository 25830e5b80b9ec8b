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

constexpr int SOUND_SOURCE_MAX = 4;

class CAudioBuffer;
class CAudioSource;

// The effects and the sources they play on. The game-data loader makes them and sets the counts (4 or the
// device's smaller count, and 25; both 0 when the device offers too few sources); the effect player only
// reads them.
extern CAudioSource g_SoundSources[SOUND_SOURCE_MAX];
extern CAudioBuffer g_SoundBuffers[SOUND_COUNT];
extern int g_nSoundSourceCount;
extern int g_nSoundCount;

// Plays effect nSound (0..24) on the next source of the pool, cutting off what that source played. Nothing
// happens with audio_enable or audio_play off, another id, or no sources or buffers; otherwise the pool
// moves on to the next source, also when this source or buffer was not made and nothing played.
void G_PlaySound(int32_t nSound);

// Sees every request that got past the first test of G_PlaySound: the id, the source index it took and
// whether it played. Tests set one; the game never does.
typedef void (*SOUND_LISTENER_FUNC)(int32_t nSound, int nSource, bool bPlayed, void* pUser);
// Sets the listener (null clears it).
void G_SetSoundListener(SOUND_LISTENER_FUNC pfnListener, void* pUser);
// The source index the next effect takes (before it is checked against the count).
int G_GetSoundRotation();
// Puts the rotation back to source 0 (the program's start).
void G_ResetSoundRotation();

#endif
