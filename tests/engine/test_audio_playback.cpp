// Playback devices, sound buffers and sources (OpenAL Soft with its silent output).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "platform/plat_file.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_audio_util.h"

namespace {

// Base fixture for every playback test: a fatal assertion in SetUp makes gtest skip the test body,
// so no test touches OpenAL unless both audio libraries were bound first.
class AudioPlayback : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vxtest::BindAudioLibraries()); }
};

// A playback object with the default device open.
class AudioDevice : public AudioPlayback {
protected:
    // The base SetUp must run first so that the libraries are bound before Init(nullptr) opens the
    // default device, and Init must return 1 for the test body to run.
    void SetUp() override {
        AudioPlayback::SetUp();
        ASSERT_EQ(m_Playback.Init(nullptr), 1);
    }
    // gtest builds a fresh fixture for each test, so each AudioDevice test starts with its own
    // newly opened device.
    CPlayback m_Playback;
};

// These query OpenAL straight through the bound entry points rather than the wrapper classes, so a
// test can tell whether a source or buffer name is still alive after a wrapper gave it up.
bool IsSource(uint32_t nName) { return g_OpenALEntryPoints.alIsSource(nName) == AL_TRUE; }
bool IsBuffer(uint32_t nName) { return g_OpenALEntryPoints.alIsBuffer(nName) == AL_TRUE; }

}  // namespace

// The device list is probed on construction without Init, as IsInit stays false. Indices -1 and
// GetDeviceCount() are both out of range and yield null. The entry at the default index must carry
// the default name, be valid, report ALC major version 1 and a source count from 1 to 256.
TEST_F(AudioPlayback, DeviceListNamesTheProbedDevices) {
    CPlayback playback;
    ASSERT_GE(playback.GetDeviceCount(), 1);
    EXPECT_EQ(playback.GetDevice(-1), nullptr);
    EXPECT_EQ(playback.GetDevice(playback.GetDeviceCount()), nullptr);
    EXPECT_STRNE(playback.GetDefaultDeviceName(), "");
    const VX_PLAYBACK_DEVICE_TYPE* pDefault = playback.GetDevice(playback.GetDefaultDeviceIndex());
    ASSERT_NE(pDefault, nullptr);
    EXPECT_STREQ(pDefault->szName, playback.GetDefaultDeviceName());
    EXPECT_TRUE(pDefault->bValid);
    EXPECT_EQ(pDefault->nALCMajor, 1);
    EXPECT_GE(pDefault->nSourceCount, 1);
    EXPECT_LE(pDefault->nSourceCount, 256);
    EXPECT_FALSE(playback.IsInit());
}

// Destroy clears only the active device: the default name and the probed list survive it, so the
// same object can be opened again with Init(nullptr).
TEST_F(AudioPlayback, InitOpensANamedDeviceAndDestroyReleasesIt) {
    CPlayback playback;
    const std::string sDefault = playback.GetDefaultDeviceName();
    ASSERT_EQ(playback.Init(sDefault.c_str()), 1);
    EXPECT_TRUE(playback.IsInit());
    EXPECT_STREQ(playback.GetActiveDeviceName(), sDefault.c_str());
    EXPECT_EQ(playback.GetActiveDeviceIndex(), playback.GetDefaultDeviceIndex());
    // Opening again closes the first device first.
    ASSERT_EQ(playback.Init(sDefault.c_str()), 1);
    playback.Destroy();
    EXPECT_FALSE(playback.IsInit());
    EXPECT_STREQ(playback.GetActiveDeviceName(), "");
    EXPECT_STREQ(playback.GetDefaultDeviceName(), sDefault.c_str());
    EXPECT_GE(playback.GetDeviceCount(), 1);
    EXPECT_EQ(playback.Init(nullptr), 1);
}

// A name that no device answers to makes Init return 0 and leaves the object uninitialised, and a
// later Init on the default device still succeeds.
TEST_F(AudioPlayback, DeviceThatCannotOpenFailsAndAllowsAnotherTry) {
    CPlayback playback;
    EXPECT_EQ(playback.Init("vx no such device"), 0);
    EXPECT_FALSE(playback.IsInit());
    EXPECT_EQ(playback.Init(nullptr), 1);
}

// After assignment the target holds the open device and the device list, while the source object
// is left with a count of 0 and no entries. Assigning a fresh temporary still carries a full list
// of nCount devices, because construction alone probes them.
TEST_F(AudioPlayback, AssignmentMovesTheDeviceAndReleasesItOnce) {
    CPlayback first;
    ASSERT_EQ(first.Init(nullptr), 1);
    const int nCount = first.GetDeviceCount();
    CPlayback second;
    second = first;
    EXPECT_TRUE(second.IsInit());
    EXPECT_EQ(second.GetDeviceCount(), nCount);
    EXPECT_FALSE(first.IsInit());
    EXPECT_EQ(first.GetDeviceCount(), 0);
    EXPECT_EQ(first.GetDevice(0), nullptr);
    // A temporary assigned in, as the game keeps its one object.
    CPlayback third;
    third = CPlayback();
    EXPECT_EQ(third.GetDeviceCount(), nCount);
    // The device is still open for the new owner: buffers can be made.
    CAudioBuffer buffer;
    EXPECT_EQ(second.CreateBuffer(&buffer), 1);
    buffer.Destroy();
    // Destroy on the object that was assigned away must leave the device open; the CreateSource
    // call that follows checks this.
    first.Destroy();  // not the owner: releases nothing
    CAudioSource source;
    EXPECT_EQ(second.CreateSource(&source), 1);
}

// 2205 mono 16-bit frames at 22050 Hz is 0.1 s of sound, and GetSize reports the PCM bytes: 2205 *
// 1 channel * 2 bytes = 4410.
TEST_F(AudioDevice, BufferFromWavFileReportsItsFormat) {
    vxtest::TempDir dir;
    const std::vector<int16_t> samples = vxtest::SineSamples(1, 22050, 2205);
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("beep.wav"), vxtest::MakeWav(1, 22050, samples)));
    CAudioBuffer buffer;
    EXPECT_EQ(buffer.GetSize(), 0);
    // The system's own path form.
    const std::string sPath = G_PlatFromPosixPath(dir.File("beep.wav").c_str());
    ASSERT_EQ(m_Playback.CreateBufferFromWAVFile(&buffer, sPath.c_str()), 1);
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_EQ(buffer.GetFrequency(), 22050);
    EXPECT_EQ(buffer.GetBits(), 16);
    EXPECT_EQ(buffer.GetChannels(), 1);
    EXPECT_EQ(buffer.GetSize(), 4410);
}

// A missing file, a file cut to its first 30 bytes and 200 bytes of junk each return 0 and leave
// the buffer invalid. A null buffer or a null path return 3, the same code WriteToBuffer,
// CreateBuffer and CreateSource give for null arguments.
TEST_F(AudioDevice, BadWavFilesGiveResultCodes) {
    vxtest::TempDir dir;
    std::string sWav = vxtest::MakeWav(2, 44100, vxtest::SineSamples(2, 44100, 100));
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("cut.wav"), sWav.substr(0, 30)));
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("junk.wav"), std::string(200, 'x')));
    CAudioBuffer buffer;
    EXPECT_EQ(m_Playback.CreateBufferFromWAVFile(&buffer, dir.File("missing.wav").c_str()), 0);
    EXPECT_EQ(m_Playback.CreateBufferFromWAVFile(&buffer, dir.File("cut.wav").c_str()), 0);
    EXPECT_EQ(m_Playback.CreateBufferFromWAVFile(&buffer, dir.File("junk.wav").c_str()), 0);
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_EQ(m_Playback.CreateBufferFromWAVFile(nullptr, "a.wav"), 3);
    EXPECT_EQ(m_Playback.CreateBufferFromWAVFile(&buffer, nullptr), 3);
}

// 441 stereo frames * 2 channels * 2 bytes = 1764 bytes, and GetChannels reports 2 as read from
// AL_FORMAT_STEREO16. Writing before CreateBuffer returns 0 rather than 3, which keeps "no OpenAL
// buffer" apart from a null data pointer.
TEST_F(AudioDevice, WriteToBufferTakesPcmData) {
    CAudioBuffer buffer;
    const std::vector<int16_t> samples = vxtest::SineSamples(2, 44100, 441);
    EXPECT_EQ(buffer.WriteToBuffer(samples.data(), AL_FORMAT_STEREO16, 1764, 44100), 0);  // no buffer yet
    ASSERT_EQ(m_Playback.CreateBuffer(&buffer), 1);
    EXPECT_EQ(buffer.WriteToBuffer(nullptr, AL_FORMAT_STEREO16, 1764, 44100), 3);
    EXPECT_EQ(buffer.WriteToBuffer(samples.data(), 0x7777, 1764, 44100), 0);  // not a format
    ASSERT_EQ(buffer.WriteToBuffer(samples.data(), AL_FORMAT_STEREO16, 1764, 44100), 1);
    EXPECT_EQ(buffer.GetChannels(), 2);
    EXPECT_EQ(buffer.GetSize(), 1764);
    EXPECT_EQ(m_Playback.CreateBuffer(nullptr), 3);
    EXPECT_EQ(m_Playback.CreateSource(nullptr), 3);
}

// Every setter is read back from OpenAL itself. Both Pause and Stop make IsPlaying false. With
// looping off, the 0.1 s buffer runs out after Rewind and Play, so IsPlaying turns false within
// WaitUntil's limit.
TEST_F(AudioDevice, SourcePlaysStopsAndRunsToTheEnd) {
    CAudioBuffer buffer;
    CAudioSource source;
    const std::vector<int16_t> samples = vxtest::SineSamples(1, 22050, 2205);  // 0.1 s
    ASSERT_EQ(m_Playback.CreateBuffer(&buffer), 1);
    ASSERT_EQ(buffer.WriteToBuffer(samples.data(), AL_FORMAT_MONO16, 4410, 22050), 1);
    ASSERT_EQ(m_Playback.CreateSource(&source), 1);
    source.SetBuffer(buffer);
    source.SetGain(0.8f);
    source.SetPitch(1.5f);
    source.SetPosition(CVector3(1, 2, 3));
    source.SetVelocity(CVector3(4, 5, 6));
    source.SetDirection(CVector3(0, 0, -1));
    source.SetPositionCoordType(true);
    vxtest::ExpectSourceSettings(source.GetHandle(), 0.8f, 1.5f, {1, 2, 3}, {4, 5, 6}, {0, 0, -1}, true);
    // The flag and the pitch are changed a second time so that the check shows the setters write
    // false and 1.0 as well, not only values that differ from the defaults.
    source.SetPositionCoordType(false);
    source.SetPitch(1.0f);
    vxtest::ExpectSourceSettings(source.GetHandle(), 0.8f, 1.0f, {1, 2, 3}, {4, 5, 6}, {0, 0, -1}, false);
    EXPECT_FALSE(source.IsPlaying());

    source.SetLooping(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());

    source.SetLooping(false);
    source.Rewind();
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(vxtest::WaitUntil([&] { return !source.IsPlaying(); }));
}

// Copying passes ownership of the OpenAL name: Destroy on the original leaves the name alive, and
// the copy deletes it when it leaves scope.
TEST_F(AudioDevice, CopiesMoveOwnershipOfTheOpenALNames) {
    CAudioSource source;
    ASSERT_EQ(m_Playback.CreateSource(&source), 1);
    const uint32_t nFirst = source.GetHandle();
    // Creating again deletes the source held before (OpenAL may hand its name out again at once).
    ASSERT_EQ(m_Playback.CreateSource(&source), 1);
    // Either the new source got the same name back, or the old name no longer exists; both show
    // the first source was deleted.
    EXPECT_TRUE(source.GetHandle() == nFirst || !IsSource(nFirst));
    const uint32_t nSecond = source.GetHandle();
    {
        CAudioSource copy(source);
        EXPECT_EQ(copy.GetHandle(), nSecond);
        source.Destroy();
        EXPECT_FALSE(source.IsValid());
        EXPECT_TRUE(IsSource(nSecond));
    }
    EXPECT_FALSE(IsSource(nSecond));

    CAudioBuffer buffer;
    ASSERT_EQ(m_Playback.CreateBuffer(&buffer), 1);
    const uint32_t nBuffer = buffer.GetHandle();
    CAudioBuffer other;
    other = buffer;
    buffer.Destroy();
    EXPECT_TRUE(IsBuffer(nBuffer));
    // Assigning an empty buffer over the owner releases the name it held, as the IsBuffer check
    // then finds.
    other = CAudioBuffer();
    EXPECT_FALSE(IsBuffer(nBuffer));
}

// AL_ORIENTATION holds six floats, the "at" vector followed by the "up" vector. Index 2 is
// therefore at.z (-1) and index 4 is up.y (1).
TEST_F(AudioDevice, ListenerSettingsReachOpenAL) {
    m_Playback.SetListenerGain(0.25f);
    m_Playback.SetListenerPos(CVector3(1, 2, 3));
    m_Playback.SetListenerVelocity(CVector3(4, 5, 6));
    m_Playback.SetListenerOrientation(CVector3(0, 0, -1), CVector3(0, 1, 0));
    float fGain = 0;
    float aPos[3] = {};
    float aOrientation[6] = {};
    g_OpenALEntryPoints.alGetListenerf(AL_GAIN, &fGain);
    g_OpenALEntryPoints.alGetListenerfv(AL_POSITION, aPos);
    g_OpenALEntryPoints.alGetListenerfv(AL_ORIENTATION, aOrientation);
    EXPECT_EQ(fGain, 0.25f);
    EXPECT_EQ(aPos[2], 3.0f);
    EXPECT_EQ(aOrientation[2], -1.0f);
    EXPECT_EQ(aOrientation[4], 1.0f);
}

// An object that was assigned away and then opened again owns its new device. Its Destroy must
// leave no current context, or the third Init would start over an open one.
TEST_F(AudioPlayback, ObjectAssignedAwayOwnsTheDeviceItOpensAgain) {
    CPlayback first;
    ASSERT_EQ(first.Init(nullptr), 1);
    CPlayback second;
    second = first;
    second.Destroy();
    ASSERT_EQ(first.Init(nullptr), 1);
    ASSERT_NE(g_OpenALEntryPoints.alcGetCurrentContext(), nullptr);
    // It releases its own device, context and ALUT: nothing stays open, and audio can start again.
    first.Destroy();
    EXPECT_EQ(g_OpenALEntryPoints.alcGetCurrentContext(), nullptr);
    CPlayback third;
    EXPECT_EQ(third.Init(nullptr), 1);
}
