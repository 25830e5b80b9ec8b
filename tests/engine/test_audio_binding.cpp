// Run-time binding of OpenAL and ALUT, and what the audio classes do while it is missing.
#include <gtest/gtest.h>

#include "engine/audio/vx_oggstream.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "platform/plat_library.h"
#include "tests/engine/test_audio_util.h"

namespace {

// Every test leaves the usual library names bound again.
class AudioBinding : public ::testing::Test {
protected:
    // Tests rebind under other names, so this restores the usual ones before the next test.
    void TearDown() override { vxtest::BindAudioLibraries(); }
};

// Has the callback shape CreateStream takes; it writes no data and returns 1.
int NullCallback(unsigned char, char*, int, int*, void*) { return 1; }

}  // namespace

// One entry point is checked from each group of the bound tables: core OpenAL, context queries,
// capture and ALUT.
TEST_F(AudioBinding, SystemLibrariesBindWithEveryEntryPoint) {
    ASSERT_TRUE(vxtest::BindAudioLibraries());
    EXPECT_TRUE(G_IsOpenALBound());
    EXPECT_TRUE(G_IsALUTBound());
    EXPECT_NE(g_OpenALEntryPoints.alGetError, nullptr);
    EXPECT_NE(g_OpenALEntryPoints.alcIsExtensionPresent, nullptr);
    EXPECT_NE(g_OpenALEntryPoints.alcCaptureSamples, nullptr);
    EXPECT_NE(g_ALUTEntryPoints.alutCreateBufferFromFile, nullptr);
}

TEST_F(AudioBinding, MissingOpenALLeavesEveryAudioCallFailingCleanly) {
    // Only the OpenAL name is changed to one that cannot load, so the load reports 0 and the
    // table's pointers stay null.
    G_SetAudioLibraryNames("libvx_no_such_openal.so.1", nullptr);
    EXPECT_EQ(G_LoadOpenAL32(), 0);
    EXPECT_FALSE(G_IsOpenALBound());
    EXPECT_EQ(g_OpenALEntryPoints.alGetError, nullptr);

    // With OpenAL unbound, each CPlayback call reports VXC_RESULT_NO_SUBSYSTEM or an empty result.
    // The stream that was never created reports VXC_RESULT_NOT_INITIALIZED instead.
    CPlayback playback;
    EXPECT_EQ(playback.GetDeviceCount(), 0);
    EXPECT_EQ(playback.GetDevice(0), nullptr);
    EXPECT_EQ(playback.Init(nullptr), VXC_RESULT_NO_SUBSYSTEM);
    EXPECT_FALSE(playback.IsInit());
    CAudioBuffer buffer;
    CAudioSource source;
    CAudioStream stream;
    COggVorbisStream music;
    EXPECT_EQ(playback.CreateBuffer(&buffer), VXC_RESULT_NO_SUBSYSTEM);
    EXPECT_EQ(playback.CreateBufferFromWAVFile(&buffer, "a.wav"), VXC_RESULT_NO_SUBSYSTEM);
    EXPECT_EQ(playback.CreateSource(&source), VXC_RESULT_NO_SUBSYSTEM);
    EXPECT_EQ(playback.CreateStream(&stream, 2, 4096, 10, NullCallback, nullptr), VXC_RESULT_NO_SUBSYSTEM);
    EXPECT_EQ(music.CreateStream(&playback, "a.ogg", 2, 4096, 10), VXC_RESULT_NO_SUBSYSTEM);
    EXPECT_EQ(stream.StartStreaming(), VXC_RESULT_NOT_INITIALIZED);
    const int16_t aData[4] = {};
    // With nothing bound, the write stores no bytes: it returns 0 and the buffer's size stays 0.
    EXPECT_EQ(buffer.WriteToBuffer(aData, 0x1101, 8, 22050), 0);
    EXPECT_EQ(buffer.GetSize(), 0);
    // These calls return nothing; they must only return without effect, so the source never counts
    // as playing.
    source.SetBuffer(buffer);
    source.SetGain(0.5f);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    playback.SetListenerGain(1.0f);
    playback.SetListenerOrientation(CVector3(0, 0, -1), CVector3(0, 1, 0));
}

TEST_F(AudioBinding, MissingALUTKeepsTheOpenALTableButNoDeviceOpens) {
    // With nullptr for OpenAL, its load still succeeds and returns 1. Only ALUT fails, and the
    // OpenAL table stays filled.
    G_SetAudioLibraryNames(nullptr, "libvx_no_such_alut.so.0");
    EXPECT_EQ(G_LoadOpenAL32(), 1);
    EXPECT_EQ(G_LoadALUT(), 0);
    EXPECT_TRUE(G_IsOpenALBound());
    EXPECT_FALSE(G_IsALUTBound());
    EXPECT_NE(g_OpenALEntryPoints.alGetError, nullptr);
    EXPECT_EQ(g_ALUTEntryPoints.alutInitWithoutContext, nullptr);
    CPlayback playback;
    // Init reports VXC_RESULT_NO_SUBSYSTEM even with OpenAL bound, because ALUT is missing.
    EXPECT_EQ(playback.Init(nullptr), VXC_RESULT_NO_SUBSYSTEM);
}

TEST_F(AudioBinding, LibraryWithoutTheEntryPointsDoesNotBind) {
    // A real library that exports none of OpenAL's names.
    G_SetAudioLibraryNames("libvorbisfile.so.3", "libvorbisfile.so.3");
    // The library itself loads, but its lookups fail, so neither bind reports success.
    EXPECT_EQ(G_LoadOpenAL32(), 0);
    EXPECT_FALSE(G_IsOpenALBound());
    EXPECT_EQ(G_LoadALUT(), 0);
    EXPECT_FALSE(G_IsALUTBound());
}

// Lookups return nullptr for a null handle or a null name, and freeing nullptr must simply return.
TEST(PlatLibrary, LoadsPlainNamesFromTheSystemPathOnly) {
    void* hLibrary = G_PlatLoadLibrary("libopenal.so.1");
    ASSERT_NE(hLibrary, nullptr);
    EXPECT_NE(G_PlatGetProcAddress(hLibrary, "alGetError"), nullptr);
    EXPECT_EQ(G_PlatGetProcAddress(hLibrary, "vx_no_such_function"), nullptr);
    EXPECT_EQ(G_PlatGetProcAddress(hLibrary, nullptr), nullptr);
    EXPECT_EQ(G_PlatGetProcAddress(nullptr, "alGetError"), nullptr);
    G_PlatFreeLibrary(hLibrary);
    G_PlatFreeLibrary(nullptr);

    // Empty, relative, absolute and unknown names all fail: only a bare name found on the system
    // search path loads.
    for (const char* szName : {"", "./libopenal.so.1", "/lib/x86_64-linux-gnu/libopenal.so.1", "libvx_missing.so"}) {
        EXPECT_EQ(G_PlatLoadLibrary(szName), nullptr) << szName;
    }
    EXPECT_EQ(G_PlatLoadLibrary(nullptr), nullptr);
}
