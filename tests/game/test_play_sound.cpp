// The sound-effect player on OpenAL Soft's silent output: four sources, 25 effects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "platform/plat_file.h"
#include "tests/game/game_fixture.h"

namespace {

// One record per listener call: the effect id, the source slot it was given and whether playback
// started there.
struct HEARD_TYPE {
    int32_t nSound;
    int nSource;
    bool bPlayed;
    // Lets EXPECT_EQ compare whole vectors of records in call order.
    bool operator==(const HEARD_TYPE& o) const {
        return nSound == o.nSound && nSource == o.nSource && bPlayed == o.bPlayed;
    }
};

// Matches the listener signature handed to G_SetSoundListener; pUser is the fixture's m_Heard, so
// each reported effect is appended in the order it was played.
void Listen(int32_t nSound, int nSource, bool bPlayed, void* pUser) {
    static_cast<std::vector<HEARD_TYPE>*>(pUser)->push_back({nSound, nSource, bPlayed});
}

// A mono 16-bit WAV of one second of a square wave: long enough to be still playing when checked.
std::string OneSecondWav() {
    const uint32_t nRate = 22050;
    // 22050 samples of 2 bytes each: 44100 bytes, one second of mono sound.
    const uint32_t nData = nRate * 2;
    std::string s;
    // Writes little-endian, as the RIFF format stores its integers.
    auto u32 = [&s](uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&s](uint16_t v) { s.push_back(static_cast<char>(v & 0xFF)); s.push_back(static_cast<char>(v >> 8)); };
    s += "RIFF";
    // The RIFF size counts everything after this field: 4 for "WAVE", 8 + 16 for the fmt chunk and
    // 8 for the data header make 36, plus the samples.
    u32(36 + nData);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(nRate);
    // Byte rate and block align follow from one 2-byte channel per frame.
    u32(nRate * 2);
    u16(2);
    u16(16);
    s += "data";
    u32(nData);
    // The sign flips every 50 samples, a 100-sample period; -8000 cast to uint16_t keeps its
    // two's-complement bits, written little-endian.
    for (uint32_t i = 0; i < nRate; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 8000 : -8000));
    return s;
}

class SoundTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        G_SetAudioLibraryNames(nullptr, nullptr);
        ASSERT_EQ(G_LoadOpenAL32(), 1);
        ASSERT_EQ(G_LoadALUT(), 1);
        g_pPlayback = new CPlayback();
        ASSERT_EQ(g_pPlayback->Init(nullptr), 1);
        const std::string sWav = m_Dir.File("fx.wav");
        ASSERT_TRUE(vxtest::WriteFileBytes(sWav, OneSecondWav()));
        // Every buffer is loaded from the same one-second file, so any effect id still plays when
        // a test checks it.
        for (CAudioSource& source : g_SoundSources) ASSERT_EQ(g_pPlayback->CreateSource(&source), 1);
        for (CAudioBuffer& buffer : g_SoundBuffers) {
            ASSERT_EQ(g_pPlayback->CreateBufferFromWAVFile(&buffer, G_PlatFromPosixPath(sWav.c_str()).c_str()), 1);
        }
        // Pool and table sizes start at their full arrays; tests shrink them to reach the edge
        // cases.
        g_nSoundSourceCount = SOUND_SOURCE_MAX;
        g_nSoundCount = SOUND_COUNT;
        g_bAudioEnable = 1;
        g_bAudioPlay = 1;
        // Starts each test at source 0, which the expected slot numbers rely on.
        G_ResetSoundRotation();
        G_SetSoundListener(Listen, &m_Heard);
    }
    void TearDown() override {
        // Drops the pointer to m_Heard from the global listener before the sources and buffers go
        // away.
        G_SetSoundListener(nullptr, nullptr);
        G_ResetSoundRotation();
        for (CAudioSource& source : g_SoundSources) source.Destroy();
        for (CAudioBuffer& buffer : g_SoundBuffers) buffer.Destroy();
        g_nSoundSourceCount = g_nSoundCount = 0;
        // Restores both switches, which the switched-off table leaves at 0.
        g_bAudioEnable = g_bAudioPlay = 1;
        if (g_pPlayback) g_pPlayback->Destroy();
        delete g_pPlayback;
        g_pPlayback = nullptr;
        GameFixture::TearDown();
    }
    std::vector<HEARD_TYPE> m_Heard;
};

TEST_F(SoundTest, FifthEffectCutsOffTheFirstSource) {
    // Fills sources 0 to 3 in turn; the one-second clips keep all four playing for the next check.
    for (int32_t nSound : {SOUND_CLICK, SOUND_JUMP, SOUND_HURT, SOUND_BOUNCE}) G_PlaySound(nSound);
    for (const CAudioSource& source : g_SoundSources) EXPECT_TRUE(source.IsPlaying());
    G_PlaySound(SOUND_GIVE_STAR);
    // The fifth effect reuses source 0 even though it is still busy, and the rotation moves on to
    // 1.
    EXPECT_EQ(m_Heard, (std::vector<HEARD_TYPE>{{0, 0, true}, {4, 1, true}, {5, 2, true}, {24, 3, true}, {11, 0, true}}));
    EXPECT_TRUE(g_SoundSources[0].IsPlaying());
    EXPECT_EQ(G_GetSoundRotation(), 1);
}

TEST_F(SoundTest, IdsOutsideTheTablePlayNothingAndKeepTheRotation) {
    G_PlaySound(SOUND_CLICK);
    // SOUND_COUNT is one past the table's end; none of these ids reaches the listener or moves the
    // rotation.
    for (int32_t nSound : {SOUND_COUNT, -1, 1000}) G_PlaySound(nSound);
    EXPECT_EQ(m_Heard.size(), 1u);
    EXPECT_EQ(G_GetSoundRotation(), 1);
    G_PlaySound(SOUND_HOT);
    EXPECT_EQ(m_Heard.back(), (HEARD_TYPE{1, 1, true}));
}

TEST_F(SoundTest, SwitchedOffOrWithoutPoolNothingPlaysAndTheRotationStays) {
    struct Row {
        const char* szName;
        uint8_t bEnable;
        uint8_t bPlay;
        int nSources;
        int nSounds;
    };
    // Each row sets all four values itself, so nothing carries over from the row before.
    for (const Row& row : {Row{"audio_play off", 1, 0, 4, 25}, Row{"audio_enable off", 0, 1, 4, 25},
                           Row{"no sources", 1, 1, 0, 25}, Row{"no buffers", 1, 1, 4, 0}}) {
        g_bAudioEnable = row.bEnable;
        g_bAudioPlay = row.bPlay;
        g_nSoundSourceCount = row.nSources;
        g_nSoundCount = row.nSounds;
        G_PlaySound(SOUND_JUMP);
        EXPECT_TRUE(m_Heard.empty()) << row.szName;
        EXPECT_EQ(G_GetSoundRotation(), 0) << row.szName;
        for (const CAudioSource& source : g_SoundSources) EXPECT_FALSE(source.IsPlaying()) << row.szName;
    }
}

TEST_F(SoundTest, MissingBufferOrSourcePlaysNothingButAdvances) {
    // The effect is still reported on source 0, unplayed, and the rotation passes it.
    g_SoundBuffers[SOUND_DEATH].Destroy();
    G_PlaySound(SOUND_DEATH);
    EXPECT_FALSE(g_SoundSources[0].IsPlaying());
    // The first JUMP goes to the destroyed source 1 and fails; the second plays on source 2.
    g_SoundSources[1].Destroy();
    G_PlaySound(SOUND_JUMP);
    G_PlaySound(SOUND_JUMP);
    EXPECT_EQ(m_Heard, (std::vector<HEARD_TYPE>{{6, 0, false}, {4, 1, false}, {4, 2, true}}));
}

TEST_F(SoundTest, SmallerPoolWrapsAtItsCount) {
    // Wrapping follows g_nSoundSourceCount, not the array size: the fourth click goes back to
    // source 0, and source 3 is never used.
    g_nSoundSourceCount = 3;
    for (int i = 0; i < 4; ++i) G_PlaySound(SOUND_CLICK);
    ASSERT_EQ(m_Heard.size(), 4u);
    EXPECT_EQ(m_Heard[3].nSource, 0);
    EXPECT_FALSE(g_SoundSources[3].IsPlaying());
}

TEST_F(SoundTest, WithoutAPlaybackDeviceNothingPlaysButTheRotationMoves) {
    CPlayback* pPlayback = g_pPlayback;
    g_pPlayback = nullptr;
    G_PlaySound(SOUND_CLICK);
    // Put back before the checks so TearDown still destroys and frees it.
    g_pPlayback = pPlayback;
    EXPECT_EQ(m_Heard, (std::vector<HEARD_TYPE>{{0, 0, false}}));
    EXPECT_EQ(G_GetSoundRotation(), 1);
}

}  // namespace

// Each effect plays at the effects volume of the moment it starts, as OpenAL has it for its source.
TEST_F(SoundTest, EffectsPlayAtTheEffectsVolume) {
    const float fOld = g_fAudioFXVolume;
    const float afVolumes[] = {0.0f, 0.25f, 0.6f, 1.0f, 0.1f};
    for (size_t i = 0; i < sizeof(afVolumes) / sizeof(afVolumes[0]); ++i) {
        g_fAudioFXVolume = afVolumes[i];
        G_PlaySound(SOUND_JUMP);
        // The fifth effect (i = 4) wraps to source 0, so a reused source must take the new gain of
        // 0.1 rather than keep its old 0.
        const CAudioSource& source = g_SoundSources[i % SOUND_SOURCE_MAX];
        ASSERT_TRUE(source.IsPlaying()) << i;
        // Starts outside the valid range so a query that writes nothing cannot pass.
        float fGain = -1.0f;
        g_OpenALEntryPoints.alGetSourcef(source.GetHandle(), AL_GAIN, &fGain);
        EXPECT_FLOAT_EQ(fGain, afVolumes[i]) << "effect " << i;
    }
    g_fAudioFXVolume = fOld;
}
