// The sound-effect player: every effect plays on the next source of a small rotating pool.
#include "game/play/play_sound.h"

#include "engine/audio/vx_playback.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"

// The effect buffers are indexed by effect id; the sources are used only up to the clamped count
// below.
CAudioSource g_SoundSources[SOUND_SOURCE_MAX];
CAudioBuffer g_SoundBuffers[SOUND_COUNT];
int g_nSoundSourceCount = 0;
int g_nSoundCount = 0;

namespace {

// Index of the source the next effect takes. It only grows here and is wrapped back to 0 at the
// next call once it reaches the usable count.
int s_nRotation = 0;
SOUND_LISTENER_FUNC s_pfnListener = nullptr;
void* s_pListenerUser = nullptr;

}  // namespace

void G_PlaySound(int32_t nSound) {
    if (!g_bAudioEnable || !g_bAudioPlay) return;
    if (nSound < 0 || nSound >= SOUND_COUNT) return;
    if (g_nSoundSourceCount == 0 || g_nSoundCount == 0) return;
    // The count is clamped to the array size, so a count of 6 would still use only sources 0-3.
    const int nSourceCount = g_nSoundSourceCount < SOUND_SOURCE_MAX ? g_nSoundSourceCount : SOUND_SOURCE_MAX;
    // With 3 sources the effects take 0, 1, 2, then 3 is caught here and the fourth effect takes
    // source 0 again.
    if (s_nRotation < 0 || s_nRotation >= nSourceCount) s_nRotation = 0;

    const int nSource = s_nRotation;
    CAudioSource& source = g_SoundSources[nSource];
    const CAudioBuffer& buffer = g_SoundBuffers[nSound];
    bool bPlayed = false;
    if (g_pPlayback && g_pPlayback->IsInit() && source.IsValid() && buffer.IsValid()) {
        source.Stop();
        source.SetGain(g_fAudioFXVolume);
        source.SetBuffer(buffer);
        source.Play();
        bPlayed = true;
    }
    // The rotation advances even when nothing played, so a missing source or buffer only skips its
    // turn.
    ++s_nRotation;
    if (s_pfnListener) s_pfnListener(nSound, nSource, bPlayed, s_pListenerUser);
}

void G_SetSoundListener(SOUND_LISTENER_FUNC pfnListener, void* pUser) {
    s_pfnListener = pfnListener;
    s_pListenerUser = pfnListener ? pUser : nullptr;
}

int G_GetSoundRotation() { return s_nRotation; }

void G_ResetSoundRotation() { s_nRotation = 0; }
