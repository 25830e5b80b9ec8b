// Streamed sound fed through a data callback by the stream's play thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "tests/engine/test_audio_util.h"

namespace {

// A data source of a given length that counts the commands it gets.
struct TEST_DATA_TYPE {
    int nFormat = AL_FORMAT_MONO16;
    int nFrequency = 22050;
    int nTotalBytes = 13230;  // 0.3 s
    bool bOpenFails = false;
    int nFailReadFrom = -1;   // reads fail once the position reaches this (-1: never)
    bool bOverReport = false; // reports more bytes than asked for
    std::atomic<int> nPosition{0};  // moved by the play thread, read by the test
    std::atomic<bool> bHoldReads{false};  // reads wait while set
    std::atomic<int> nOpens{0}, nCloses{0}, nRewinds{0}, nReads{0};
};

int TestCallback(unsigned char nCommand, char* pBuffer, int nBytes, int* pRead, void* pUser) {
    auto* p = static_cast<TEST_DATA_TYPE*>(pUser);
    switch (nCommand) {
        case VX_AUDIO_STREAM_OPEN:
            ++p->nOpens;
            return p->bOpenFails ? 0 : 1;
        case VX_AUDIO_STREAM_GET_FORMAT:
            return p->nFormat;
        case VX_AUDIO_STREAM_GET_FREQUENCY:
            return p->nFrequency;
        case VX_AUDIO_STREAM_CLOSE:
            ++p->nCloses;
            return 1;
        case VX_AUDIO_STREAM_READ: {
            while (p->bHoldReads.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++p->nReads;
            if (p->nFailReadFrom >= 0 && p->nPosition >= p->nFailReadFrom) return 0;
            const int nPosition = p->nPosition.load();
            const int n = std::min(nBytes, p->nTotalBytes - nPosition) & ~1;
            for (int i = 0; i < n; ++i) pBuffer[i] = static_cast<char>(((nPosition + i) & 2) ? 0x40 : 0xC0);
            p->nPosition += n;
            *pRead = p->bOverReport && n > 0 ? nBytes + 2 : n;
            return 1;
        }
        case VX_AUDIO_STREAM_REWIND:
            ++p->nRewinds;
            p->nPosition = 0;
            return 1;
        default:
            return 1;
    }
}

class AudioStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vxtest::BindAudioLibraries());
        ASSERT_EQ(m_Playback.Init(nullptr), 1);
    }
    // Four buffers of 2048 bytes (0.19 s of the test data), polled every 10 ms.
    int Create(CAudioStream* pStream, int nPollInterval = 10) {
        return m_Playback.CreateStream(pStream, 4, 2048, nPollInterval, TestCallback, &m_Data);
    }
    CPlayback m_Playback;
    TEST_DATA_TYPE m_Data;
};

}  // namespace

namespace {

// The OpenAL state of a source: its play state and how many of its queued buffers count as played.
struct SOURCE_STATE_TYPE {
    int nState;
    int nProcessed;
};

SOURCE_STATE_TYPE P_SourceState(ALuint nSource) {
    ALint nState = 0, nProcessed = 0;
    g_OpenALEntryPoints.alGetSourcei(nSource, AL_SOURCE_STATE, &nState);
    g_OpenALEntryPoints.alGetSourcei(nSource, AL_BUFFERS_PROCESSED, &nProcessed);
    return {nState, nProcessed};
}

// The source name the next alGenSources gives: OpenAL hands out the lowest free name again.
ALuint P_NextSourceName() {
    ALuint nSource = 0;
    g_OpenALEntryPoints.alGenSources(1, &nSource);
    g_OpenALEntryPoints.alDeleteSources(1, &nSource);
    return nSource;
}

}  // namespace

TEST_F(AudioStream, CreateStreamRefusesBadArguments) {
    CAudioStream stream;
    EXPECT_EQ(m_Playback.CreateStream(nullptr, 4, 2048, 10, TestCallback, &m_Data), 3);
    EXPECT_EQ(m_Playback.CreateStream(&stream, 0, 2048, 10, TestCallback, &m_Data), 3);
    EXPECT_EQ(m_Playback.CreateStream(&stream, -2, 2048, 10, TestCallback, &m_Data), 3);
    EXPECT_EQ(m_Playback.CreateStream(&stream, 4, 0, 10, TestCallback, &m_Data), 3);
    EXPECT_EQ(m_Playback.CreateStream(&stream, 4, 2048, 10, nullptr, &m_Data), 3);
    EXPECT_EQ(stream.StartStreaming(), VXC_RESULT_NOT_INITIALIZED);
}

TEST_F(AudioStream, RequestsWithoutAPlayThreadChangeNothing) {
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    stream.Play();
    EXPECT_EQ(stream.GetPlayState(), CAudioStream::PLAYSTATE_STOPPED);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_FALSE(stream.IsPlayThreadRunning());
    stream.StopStreaming();
    EXPECT_EQ(m_Data.nCloses.load(), 0);
}

TEST_F(AudioStream, StartRefusesDataThatDoesNotOpenOrHasNoUsableFormat) {
    struct {
        bool bOpenFails;
        int nFormat;
        int nFrequency;
        int nResult;
        int nCloses;
    } const aCases[] = {
        {true, AL_FORMAT_MONO16, 22050, VXC_RESULT_BAD_FILE_NAME, 0},
        {false, 0x1104, 22050, VXC_RESULT_BAD_FORMAT, 1},
        {false, 0x10FF, 22050, VXC_RESULT_BAD_FORMAT, 1},
        {false, AL_FORMAT_STEREO8, 0, VXC_RESULT_BAD_FORMAT, 1},
    };
    for (const auto& c : aCases) {
        TEST_DATA_TYPE data;
        data.bOpenFails = c.bOpenFails;
        data.nFormat = c.nFormat;
        data.nFrequency = c.nFrequency;
        CAudioStream stream;
        ASSERT_EQ(m_Playback.CreateStream(&stream, 4, 2048, 10, TestCallback, &data), 1);
        EXPECT_EQ(stream.StartStreaming(), c.nResult) << c.nFormat;
        EXPECT_EQ(data.nCloses.load(), c.nCloses) << c.nFormat;
        EXPECT_FALSE(stream.IsPlayThreadRunning());
    }
}

TEST_F(AudioStream, DataThatRunsOutEndsThePlayThreadAfterItPlayed) {
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    ASSERT_EQ(stream.StartStreaming(), 1);
    EXPECT_TRUE(stream.IsPlayThreadRunning());
    EXPECT_EQ(stream.StartStreaming(), VXC_RESULT_ALREADY_INITIALIZED);
    stream.Play();
    EXPECT_TRUE(stream.IsPlaying());
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !stream.IsPlayThreadRunning(); }));
    EXPECT_EQ(stream.GetPlayState(), CAudioStream::PLAYSTATE_STOPPED);
    EXPECT_EQ(m_Data.nPosition, m_Data.nTotalBytes);
    EXPECT_EQ(m_Data.nRewinds.load(), 1);
    // Ended by itself: a new start needs StopStreaming first, which closes the data.
    EXPECT_EQ(stream.StartStreaming(), VXC_RESULT_ALREADY_INITIALIZED);
    stream.StopStreaming();
    EXPECT_EQ(m_Data.nCloses.load(), 1);
    EXPECT_EQ(stream.StartStreaming(), 1);
    EXPECT_EQ(m_Data.nOpens.load(), 2);
}

TEST_F(AudioStream, LoopingStartsOverWhenTheDataRunsOut) {
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    stream.SetLooping(true);
    EXPECT_TRUE(stream.IsLooping());
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nRewinds.load() >= 3; }));
    EXPECT_TRUE(stream.IsPlayThreadRunning());
    EXPECT_TRUE(stream.IsPlaying());
    stream.StopStreaming();
    EXPECT_FALSE(stream.IsPlayThreadRunning());
    EXPECT_EQ(m_Data.nCloses.load(), 1);
}

TEST_F(AudioStream, DataThatFitsTheBuffersLoopsWithoutReadingAgain) {
    m_Data.nTotalBytes = 1000;  // 23 ms, less than one buffer
    const ALuint nSource = P_NextSourceName();
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    stream.SetLooping(true);
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    // The first fill makes three reads (the data, then two that find its end); from then on the source
    // plays the buffer again and again from memory.
    ASSERT_TRUE(vxtest::WaitUntil(
        [&] { return m_Data.nReads.load() >= 3 && P_SourceState(nSource).nState == AL_PLAYING; }));
    EXPECT_EQ(m_Data.nReads.load(), 3);
    // Many times the sound's length and many polls later nothing more was read.
    EXPECT_FALSE(vxtest::WaitUntil([&] { return m_Data.nReads.load() != 3 || !stream.IsPlayThreadRunning(); },
                                   std::chrono::milliseconds(300)));
    EXPECT_EQ(m_Data.nReads.load(), 3);
    EXPECT_EQ(m_Data.nRewinds.load(), 1);
    // Without looping it ends once the buffers have played.
    stream.SetLooping(false);
    EXPECT_TRUE(vxtest::WaitUntil([&] { return !stream.IsPlayThreadRunning(); }));
}

TEST_F(AudioStream, StopThenPlayStartsFromTheBeginning) {
    m_Data.nTotalBytes = 441000;  // 10 s
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nReads.load() >= 6; }));
    stream.Pause();
    EXPECT_EQ(stream.GetPlayState(), CAudioStream::PLAYSTATE_PAUSED);
    EXPECT_FALSE(stream.IsPlaying());
    stream.Stop();
    EXPECT_EQ(stream.GetPlayState(), CAudioStream::PLAYSTATE_STOPPED);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nRewinds.load() == 2; }));
    stream.Play();
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_TRUE(stream.IsPlayThreadRunning());
    stream.Rewind();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nRewinds.load() == 3; }));
}

TEST_F(AudioStream, StoppingJoinsAThreadThatIsAsleep) {
    m_Data.nTotalBytes = 441000;
    CAudioStream stream;
    ASSERT_EQ(Create(&stream, 600000), 1);  // would sleep ten minutes between polls
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nReads.load() >= 4; }));
    stream.StopStreaming();
    EXPECT_FALSE(stream.IsPlayThreadRunning());
    EXPECT_EQ(m_Data.nCloses.load(), 1);
    // Destroying a streaming stream stops it the same way.
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Destroy();
    EXPECT_EQ(m_Data.nCloses.load(), 2);
    EXPECT_EQ(stream.StartStreaming(), VXC_RESULT_NOT_INITIALIZED);
}

TEST_F(AudioStream, BadReadsEndThePlayThreadQuietly) {
    struct {
        int nFailReadFrom;
        bool bOverReport;
    } const aCases[] = {{0, false}, {4096, false}, {10000, false}, {-1, true}};
    for (const auto& c : aCases) {
        TEST_DATA_TYPE data;
        data.nTotalBytes = 441000;
        data.nFailReadFrom = c.nFailReadFrom;
        data.bOverReport = c.bOverReport;
        data.bHoldReads = true;  // the thread reads only once Play was asked for
        CAudioStream stream;
        ASSERT_EQ(m_Playback.CreateStream(&stream, 4, 2048, 10, TestCallback, &data), 1);
        ASSERT_EQ(stream.StartStreaming(), 1);
        stream.Play();
        data.bHoldReads = false;
        EXPECT_TRUE(vxtest::WaitUntil([&] { return !stream.IsPlayThreadRunning(); })) << c.nFailReadFrom;
        EXPECT_EQ(stream.GetPlayState(), CAudioStream::PLAYSTATE_STOPPED);
        stream.StopStreaming();
        EXPECT_EQ(data.nCloses.load(), 1);
    }
}

TEST_F(AudioStream, CopyTakesTheStreamAndStopsTheOthersThread) {
    m_Data.nTotalBytes = 441000;
    const ALuint nSource = P_NextSourceName();
    CAudioStream first;
    ASSERT_EQ(Create(&first), 1);
    ASSERT_EQ(first.StartStreaming(), 1);
    first.Play();
    CAudioStream second(first);
    EXPECT_FALSE(first.IsPlayThreadRunning());
    EXPECT_EQ(m_Data.nCloses.load(), 1);
    first.Destroy();  // no longer the owner: the OpenAL names stay
    ASSERT_EQ(second.StartStreaming(), 1);
    second.Play();
    const int nReads = m_Data.nReads.load();
    EXPECT_TRUE(vxtest::WaitUntil([&] { return m_Data.nReads.load() > nReads + 4; }));
    // The settings reach the source the copy took over.
    second.SetGain(0.5f);
    second.SetPitch(1.25f);
    second.SetPosition(CVector3(1, 2, 3));
    second.SetVelocity(CVector3(4, 5, 6));
    second.SetDirection(CVector3(0, 0, 1));
    second.SetPositionCoordType(true);
    vxtest::ExpectSourceSettings(nSource, 0.5f, 1.25f, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}, true);
    second.SetPositionCoordType(false);
    vxtest::ExpectSourceSettings(nSource, 0.5f, 1.25f, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}, false);
    CAudioStream third;
    third = second;
    EXPECT_FALSE(second.IsPlayThreadRunning());
    EXPECT_EQ(third.StartStreaming(), 1);
}

TEST_F(AudioStream, AStreamStoppedBeforeItEverPlayedStartsAgain) {
    m_Data.nTotalBytes = 441000;
    const ALuint nSource = P_NextSourceName();
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    ASSERT_EQ(stream.StartStreaming(), 1);
    // Without Play the start of the data waits queued in the source's initial state.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nReads.load() >= 4 && P_SourceState(nSource).nState == AL_INITIAL; }));
    stream.StopStreaming();
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    // It plays and goes on reading past the first fill.
    EXPECT_TRUE(vxtest::WaitUntil([&] { return m_Data.nPosition.load() > 6 * 2048; }));
    EXPECT_TRUE(stream.IsPlayThreadRunning());
    EXPECT_EQ(P_SourceState(nSource).nState, AL_PLAYING);
}

TEST_F(AudioStream, StopLeavesTheStartOfTheDataQueuedAsUnplayed) {
    m_Data.nTotalBytes = 441000;
    const ALuint nSource = P_NextSourceName();
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_PLAYING; }));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return m_Data.nReads.load() >= 6; }));
    stream.Stop();
    // After the rewind the four buffers hold the first 8192 bytes again and none of them counts as
    // played, so the next Play neither skips nor refills them.
    ASSERT_TRUE(vxtest::WaitUntil([&] {
        const SOURCE_STATE_TYPE state = P_SourceState(nSource);
        return m_Data.nRewinds.load() == 2 && state.nState == AL_INITIAL && state.nProcessed == 0;
    }));
    EXPECT_EQ(m_Data.nPosition, 8192);
    stream.Play();
    EXPECT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_PLAYING; }));
}

TEST_F(AudioStream, ASoundThatFitsTheBuffersPlaysAgainAfterStop) {
    m_Data.nTotalBytes = 6000;  // 0.14 s in two of the four buffers
    const ALuint nSource = P_NextSourceName();
    CAudioStream stream;
    ASSERT_EQ(Create(&stream), 1);
    stream.SetLooping(true);
    ASSERT_EQ(stream.StartStreaming(), 1);
    stream.Play();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_PLAYING; }));
    stream.Stop();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_INITIAL; }));
    // Played once more from memory, without looping it ends after that.
    stream.SetLooping(false);
    stream.Play();
    EXPECT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_PLAYING; }));
    EXPECT_TRUE(vxtest::WaitUntil([&] { return !stream.IsPlayThreadRunning(); }));
    EXPECT_EQ(m_Data.nRewinds.load(), 1);
}

TEST_F(AudioStream, PauseWhileTheLastBuffersPlayResumesThem) {
    struct {
        int nTotalBytes;  // 16000 fits the buffers; 24576 runs out while the last four play
        bool bLooping;
    } const aCases[] = {{16000, false}, {16000, true}, {24576, false}};
    for (const auto& c : aCases) {
        TEST_DATA_TYPE data;
        data.nTotalBytes = c.nTotalBytes;
        const ALuint nSource = P_NextSourceName();
        CAudioStream stream;
        ASSERT_EQ(m_Playback.CreateStream(&stream, 4, 4096, 10, TestCallback, &data), 1);
        stream.SetLooping(c.bLooping);
        stream.SetPitch(0.5f);  // the last buffers play for at least 0.7 s: time enough to pause them
        ASSERT_EQ(stream.StartStreaming(), 1);
        stream.Play();
        ASSERT_TRUE(vxtest::WaitUntil([&] {
            return data.nPosition == c.nTotalBytes && P_SourceState(nSource).nState == AL_PLAYING;
        })) << c.nTotalBytes;
        stream.Pause();
        ASSERT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_PAUSED; }));
        stream.Play();
        // Resumed where it paused: neither ended nor started over.
        EXPECT_TRUE(vxtest::WaitUntil([&] { return P_SourceState(nSource).nState == AL_PLAYING; }))
            << c.nTotalBytes << c.bLooping;
        EXPECT_EQ(data.nRewinds.load(), 1) << c.nTotalBytes << c.bLooping;
        stream.StopStreaming();
    }
}
