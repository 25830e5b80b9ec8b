// Ogg Vorbis files streamed through the play thread.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/vx_oggstream.h"
#include "engine/audio/vx_openal.h"
#include "platform/plat_file.h"
#include "tests/common/child_process.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_audio_util.h"

namespace {

class AudioOgg : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vxtest::BindAudioLibraries());
        ASSERT_EQ(m_Playback.Init(nullptr), 1);
    }
    // Writes an Ogg file into the test folder; its POSIX path.
    std::string Write(const std::string& sName, const std::string& sBytes) {
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File(sName), sBytes));
        return m_Dir.File(sName);
    }
    vxtest::TempDir m_Dir;
    CPlayback m_Playback;
};

}  // namespace

TEST_F(AudioOgg, OpenFileReportsItsStreamInformation) {
    struct {
        int nChannels;
        int nRate;
    } const aCases[] = {{1, 22050}, {2, 44100}};
    for (const auto& c : aCases) {
        const std::string sPath =
            Write("tone.ogg", vxtest::MakeOgg(c.nChannels, c.nRate, c.nRate / 5, {"TITLE=Theme", "ARTIST=Nobody"}));
        COggVorbisStream music;
        ASSERT_EQ(music.CreateStream(&m_Playback, G_PlatFromPosixPath(sPath.c_str()).c_str(), 4, 4096, 10), 1);
        EXPECT_EQ(music.GetChannels(), 0);  // the file opens when streaming starts
        EXPECT_EQ(music.GetVendor(), nullptr);
        ASSERT_EQ(music.GetStream()->StartStreaming(), 1);
        EXPECT_EQ(music.GetChannels(), c.nChannels);
        EXPECT_EQ(music.GetFrequency(), c.nRate);
        EXPECT_EQ(music.GetVersion(), 0);
        EXPECT_GT(music.GetPossibleBitRate(), 0);
        EXPECT_NE(music.GetVendor(), nullptr);
        ASSERT_EQ(music.GetCommentCount(), 2);
        EXPECT_STREQ(music.GetComment(0), "TITLE=Theme");
        EXPECT_STREQ(music.GetComment(1), "ARTIST=Nobody");
        EXPECT_EQ(music.GetComment(2), nullptr);
        EXPECT_EQ(music.GetComment(-1), nullptr);
        music.GetStream()->StopStreaming();
        EXPECT_EQ(music.GetChannels(), 0);
        EXPECT_EQ(music.GetCommentCount(), 0);
    }
}

TEST_F(AudioOgg, FilePlaysToItsEndThroughThePlayThread) {
    const std::string sPath = Write("tune.ogg", vxtest::MakeOgg(2, 22050, 6615));  // 0.3 s
    COggVorbisStream music;
    ASSERT_EQ(music.CreateStream(&m_Playback, sPath.c_str(), 4, 4096, 10), 1);
    EXPECT_STREQ(music.GetStreamingFile(), sPath.c_str());
    CAudioStream* pStream = music.GetStream();
    ASSERT_EQ(pStream->StartStreaming(), 1);
    pStream->Play();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !pStream->IsPlayThreadRunning(); }));
    EXPECT_EQ(pStream->GetPlayState(), CAudioStream::PLAYSTATE_STOPPED);
    // Played again from the start after a new start.
    pStream->StopStreaming();
    ASSERT_EQ(pStream->StartStreaming(), 1);
    pStream->Play();
    EXPECT_TRUE(vxtest::WaitUntil([&] { return !pStream->IsPlayThreadRunning(); }));
}

TEST_F(AudioOgg, LoopingFileGoesOnPastItsEnd) {
    // 0.5 s in three buffers (two of 8192 bytes and the rest), each played for a good part of the pass.
    const std::string sPath = Write("loop.ogg", vxtest::MakeOgg(1, 22050, 11025));
    // The source the stream gets: OpenAL hands out the lowest free name again.
    ALuint nSource = 0;
    g_OpenALEntryPoints.alGenSources(1, &nSource);
    g_OpenALEntryPoints.alDeleteSources(1, &nSource);
    COggVorbisStream music;
    ASSERT_EQ(music.CreateStream(&m_Playback, sPath.c_str(), 4, 8192, 10), 1);
    CAudioStream* pStream = music.GetStream();
    pStream->SetLooping(true);
    pStream->SetGain(0.5f);
    ASSERT_EQ(pStream->StartStreaming(), 1);
    pStream->Play();
    // The source's sample offset counts from its first queued buffer: it drops each time the stream takes
    // a played buffer off the queue (to queue it again at the end). The file fills three buffers, so more
    // than six drops are more than two passes past its end.
    ALint nLast = 0;
    int nTaken = 0;
    EXPECT_TRUE(vxtest::WaitUntil(
        [&] {
            ALint nOffset = 0;
            g_OpenALEntryPoints.alGetSourcei(nSource, AL_SAMPLE_OFFSET, &nOffset);
            if (nOffset < nLast) ++nTaken;
            nLast = nOffset;
            return nTaken > 6;
        },
        std::chrono::seconds(60)))
        << nTaken << " played buffers taken off the queue";
    EXPECT_TRUE(pStream->IsPlayThreadRunning());
    EXPECT_TRUE(pStream->IsPlaying());
    music.DestroyStream();
    EXPECT_FALSE(pStream->IsPlayThreadRunning());
    EXPECT_STREQ(music.GetStreamingFile(), "");
    EXPECT_EQ(music.GetChannels(), 0);
}

TEST_F(AudioOgg, MissingOrDamagedFilesDoNotStart) {
    const std::string sGood = vxtest::MakeOgg(1, 22050, 4410);
    ASSERT_GT(sGood.size(), 200u);
    std::string sNotOgg(sGood.size(), '\0');
    for (size_t i = 0; i < sNotOgg.size(); ++i) sNotOgg[i] = static_cast<char>(i * 31 + 7);
    std::string sBadHeader = sGood;
    sBadHeader[40] = static_cast<char>(sBadHeader[40] ^ 0x5A);  // inside the identification packet
    const std::vector<std::string> aFiles = {
        Write("empty.ogg", ""),
        Write("noise.ogg", sNotOgg),
        Write("cut.ogg", sGood.substr(0, 60)),
        Write("badheader.ogg", sBadHeader),
        m_Dir.File("missing.ogg"),
    };
    for (const std::string& sPath : aFiles) {
        COggVorbisStream music;
        ASSERT_EQ(music.CreateStream(&m_Playback, sPath.c_str(), 4, 4096, 10), 1);
        EXPECT_EQ(music.GetStream()->StartStreaming(), VXC_RESULT_BAD_FILE_NAME) << sPath;
        EXPECT_FALSE(music.GetStream()->IsPlayThreadRunning());
        EXPECT_EQ(music.GetChannels(), 0);
    }
}

// The file check tells an empty file, one that is no Ogg stream and one cut anywhere from a whole file,
// without decoding it; bytes after the stream's last page are not read.
TEST_F(AudioOgg, TheFileCheckTellsEmptyForeignAndCutFiles) {
    const std::string sGood = vxtest::MakeOgg(1, 22050, 88200);
    std::string sNotOgg(sGood.size(), '\0');
    for (size_t i = 0; i < sNotOgg.size(); ++i) sNotOgg[i] = static_cast<char>(i * 31 + 7);
    struct Row {
        const char* szName;
        std::string sBytes;
        int nState;
    };
    const Row aRows[] = {
        {"whole.ogg", sGood, VX_OGG_FILE_WHOLE},
        {"empty.ogg", "", VX_OGG_FILE_EMPTY},
        {"two.ogg", "Og", VX_OGG_FILE_NOT_OGG},
        {"noise.ogg", sNotOgg, VX_OGG_FILE_NOT_OGG},
        {"header.ogg", sGood.substr(0, 60), VX_OGG_FILE_CUT},
        {"half.ogg", sGood.substr(0, sGood.size() / 2), VX_OGG_FILE_CUT},
        {"lastbyte.ogg", sGood.substr(0, sGood.size() - 1), VX_OGG_FILE_CUT},
        {"trailing.ogg", sGood + "xyz", VX_OGG_FILE_WHOLE},
    };
    for (const Row& row : aRows) {
        const std::string sPath = G_PlatFromPosixPath(Write(row.szName, row.sBytes).c_str());
        EXPECT_EQ(G_OggCheckFile(sPath.c_str()), row.nState) << row.szName;
    }
    EXPECT_EQ(G_OggCheckFile(G_PlatFromPosixPath(m_Dir.File("missing.ogg").c_str()).c_str()), VX_OGG_FILE_UNREADABLE);
    EXPECT_EQ(G_OggCheckFile(nullptr), VX_OGG_FILE_UNREADABLE);
}

// "OggS" inside a page's data is no page start: only a page whose checksum matches counts, so a whole file
// stays whole and a cut one stays cut, wherever those four bytes stand.
TEST_F(AudioOgg, TheFileCheckTakesOnlyPagesWhoseChecksumMatches) {
    const std::vector<std::string> aPages = vxtest::OggPages(vxtest::MakeOgg(1, 22050, 88200));
    ASSERT_GE(aPages.size(), 4u);
    const std::string& sLast = aPages.back();
    ASSERT_GT(sLast.size(), 27u + static_cast<unsigned char>(sLast[26]) + 64);
    const std::string sStart = aPages[0] + aPages[1];
    // The last page with "OggS" among its data, near its end.
    std::string sMarked = sLast;
    sMarked.replace(sMarked.size() - 40, 4, "OggS");
    sMarked = vxtest::WithOggChecksum(sMarked);
    // A cut last page whose data holds what looks like a final page header reaching exactly to the cut.
    std::string sCut = sLast.substr(0, sLast.size() - 10);
    const size_t nFake = sCut.size() - 60;
    std::string sFake = std::string("OggS\0\4", 6) + std::string(20, '\0') + std::string(1, '\1');
    sFake += static_cast<char>(sCut.size() - nFake - sFake.size() - 1);
    sCut.replace(nFake, sFake.size(), sFake);
    struct Row {
        const char* szName;
        std::string sBytes;
        int nState;
    };
    const Row aRows[] = {
        {"marked.ogg", sStart + sMarked, VX_OGG_FILE_WHOLE},
        {"marked_cut.ogg", sStart + sMarked.substr(0, sMarked.size() - 1), VX_OGG_FILE_CUT},
        {"marked_trailing.ogg", sStart + sMarked + "OggS", VX_OGG_FILE_WHOLE},
        {"fake_end.ogg", sStart + sCut, VX_OGG_FILE_CUT},
    };
    for (const Row& row : aRows) {
        const std::string sPath = G_PlatFromPosixPath(Write(row.szName, row.sBytes).c_str());
        EXPECT_EQ(G_OggCheckFile(sPath.c_str()), row.nState) << row.szName << ", " << row.sBytes.size() << " bytes";
    }
}

TEST_F(AudioOgg, DamagedAudioDataEndsPlayWithoutHarm) {
    const std::string sGood = vxtest::MakeOgg(1, 22050, 88200);  // 4 s: several audio pages
    std::string sScrambled = sGood;
    for (size_t i = sScrambled.size() / 3; i < sScrambled.size() * 2 / 3; i += 3) {
        sScrambled[i] = static_cast<char>(sScrambled[i] ^ 0xA5);
    }
    struct {
        std::string sName;
        std::string sBytes;
        bool bMustStart;  // the headers are whole: the decoder opens it
    } const aCases[] = {
        {"short.ogg", sGood.substr(0, sGood.size() * 2 / 3), true},
        {"scrambled.ogg", sScrambled, false},
    };
    for (const auto& c : aCases) {
        COggVorbisStream music;
        ASSERT_EQ(music.CreateStream(&m_Playback, Write(c.sName, c.sBytes).c_str(), 4, 4096, 10), 1);
        CAudioStream* pStream = music.GetStream();
        const int nResult = pStream->StartStreaming();
        if (c.bMustStart) {
            ASSERT_EQ(nResult, 1) << c.sName;
        } else if (nResult != 1) {
            EXPECT_EQ(nResult, VXC_RESULT_BAD_FILE_NAME) << c.sName;
            continue;
        }
        pStream->Play();
        EXPECT_TRUE(vxtest::WaitUntil([&] { return !pStream->IsPlayThreadRunning(); })) << c.sName;
        pStream->StopStreaming();
        EXPECT_EQ(music.GetChannels(), 0);
    }
}

TEST_F(AudioOgg, NullArgumentsKeepThePreviousStream) {
    const std::string sPath = Write("keep.ogg", vxtest::MakeOgg(1, 22050, 2205));
    COggVorbisStream music;
    EXPECT_EQ(music.CreateStream(nullptr, sPath.c_str(), 4, 4096, 10), 3);
    ASSERT_EQ(music.CreateStream(&m_Playback, sPath.c_str(), 4, 4096, 10), 1);
    EXPECT_EQ(music.CreateStream(&m_Playback, nullptr, 4, 4096, 10), 3);
    EXPECT_EQ(music.CreateStream(nullptr, sPath.c_str(), 4, 4096, 10), 3);
    EXPECT_STREQ(music.GetStreamingFile(), sPath.c_str());
    EXPECT_EQ(music.GetStream()->StartStreaming(), 1);
    EXPECT_EQ(music.CreateStream(&m_Playback, sPath.c_str(), 0, 4096, 10), 3);
    EXPECT_STREQ(music.GetStreamingFile(), "");
}

TEST_F(AudioOgg, CopyStreamsThroughTheNewObject) {
    const std::string sPath = Write("copy.ogg", vxtest::MakeOgg(2, 44100, 44100));
    COggVorbisStream* pFirst = new COggVorbisStream;
    ASSERT_EQ(pFirst->CreateStream(&m_Playback, sPath.c_str(), 4, 4096, 10), 1);
    ASSERT_EQ(pFirst->GetStream()->StartStreaming(), 1);
    pFirst->GetStream()->Play();
    COggVorbisStream second(*pFirst);
    EXPECT_FALSE(pFirst->GetStream()->IsPlayThreadRunning());
    EXPECT_EQ(pFirst->GetChannels(), 0);
    delete pFirst;  // the data now comes through the copy
    EXPECT_STREQ(second.GetStreamingFile(), sPath.c_str());
    ASSERT_EQ(second.GetStream()->StartStreaming(), 1);
    EXPECT_EQ(second.GetChannels(), 2);
    second.GetStream()->Play();
    EXPECT_TRUE(second.GetStream()->IsPlaying());
    COggVorbisStream third;
    third = second;
    EXPECT_EQ(third.GetStream()->StartStreaming(), 1);
    EXPECT_EQ(third.GetFrequency(), 44100);
}

namespace {

int EnvInt(const char* szName, int nDefault) {
    const char* sz = std::getenv(szName);
    return sz ? std::atoi(sz) : nDefault;
}

// How the child streams the file.
struct WAVE_RUN_TYPE {
    int nBufferCount = 4;
    int nBufferBytes = 8192;
    int nPollMs = 10;
    int nLoopMs = 0;  // 0: plays the file once to its end; else loops until this much sound was written
};

// Streams an Ogg file in a fresh run of this program whose OpenAL writes its output to a WAV file; the
// samples written (empty when the child failed).
std::vector<int16_t> RecordStream(const vxtest::TempDir& dir, const std::string& sOgg, const WAVE_RUN_TYPE& run) {
    if (!vxtest::WriteFileBytes(dir.File("alsoft.conf"), "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                                        "frequency=44100\n[wave]\nfile=" + dir.File("out.wav") + "\n"))
        return {};
    // The child is a fresh run of this program, so OpenAL reads this set-up when it is first loaded.
    vxtest::ChildEnvironment env({"ALSOFT_", "VX_TEST_"},
                                 {"ALSOFT_CONF=" + dir.File("alsoft.conf"), "ALSOFT_DRIVERS=wave",
                                  "VX_TEST_OGG_FILE=" + sOgg, "VX_TEST_WAV_FILE=" + dir.File("out.wav"),
                                  "VX_TEST_BUFFER_COUNT=" + std::to_string(run.nBufferCount),
                                  "VX_TEST_BUFFER_BYTES=" + std::to_string(run.nBufferBytes),
                                  "VX_TEST_POLL_MS=" + std::to_string(run.nPollMs),
                                  "VX_TEST_LOOP_MS=" + std::to_string(run.nLoopMs)});
    std::string sFilter = "--gtest_filter=AudioWaveChild.DISABLED_PlayStream";
    std::string sDisabled = "--gtest_also_run_disabled_tests";
    std::string sSelf = "/proc/self/exe";
    char* argv[] = {sSelf.data(), sFilter.data(), sDisabled.data(), nullptr};
    const pid_t pid = fork();
    if (pid == -1) return {};
    if (pid == 0) {
        execve(sSelf.c_str(), argv, env.Get());
        _exit(127);
    }
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) return {};
    return vxtest::ReadWavSamples(vxtest::ReadFileBytes(dir.File("out.wav")));
}

// Stereo frames in which either channel is loud.
size_t LoudFrames(const std::vector<int16_t>& samples) {
    size_t nLoud = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        if (std::abs(samples[i]) > 500 || std::abs(samples[i + 1]) > 500) ++nLoud;
    return nLoud;
}

// The longest run of quiet stereo frames between the first and the last loud one.
size_t LongestGap(const std::vector<int16_t>& samples) {
    size_t nLongest = 0, nRun = 0;
    bool bStarted = false;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const bool bLoud = std::abs(samples[i]) > 500 || std::abs(samples[i + 1]) > 500;
        if (bLoud) {
            if (bStarted) nLongest = std::max(nLongest, nRun);
            bStarted = true;
            nRun = 0;
        } else {
            ++nRun;
        }
    }
    return nLongest;
}

}  // namespace

// Run only as a child of the tests below, in a fresh process whose OpenAL writes its output to a WAV file.
TEST(AudioWaveChild, DISABLED_PlayStream) {
    const char* szOgg = std::getenv("VX_TEST_OGG_FILE");
    const char* szWav = std::getenv("VX_TEST_WAV_FILE");
    ASSERT_NE(szOgg, nullptr);
    ASSERT_NE(szWav, nullptr);
    ASSERT_TRUE(vxtest::BindAudioLibraries());
    CPlayback playback;
    ASSERT_EQ(playback.Init(nullptr), 1);
    playback.SetListenerGain(1.0f);
    COggVorbisStream music;
    ASSERT_EQ(music.CreateStream(&playback, szOgg, EnvInt("VX_TEST_BUFFER_COUNT", 4), EnvInt("VX_TEST_BUFFER_BYTES", 8192),
                                 EnvInt("VX_TEST_POLL_MS", 10)),
              1);
    const int nLoopMs = EnvInt("VX_TEST_LOOP_MS", 0);
    music.GetStream()->SetLooping(nLoopMs > 0);
    ASSERT_EQ(music.GetStream()->StartStreaming(), 1);
    const size_t nStartBytes = vxtest::ReadFileBytes(szWav).size();
    music.GetStream()->Play();
    if (nLoopMs > 0) {
        // Looped until the output holds that much more sound (16-bit stereo at 44100 Hz).
        const size_t nBytes = nStartBytes + static_cast<size_t>(nLoopMs) * 44100 / 1000 * 4;
        EXPECT_TRUE(vxtest::WaitUntil([&] { return vxtest::ReadFileBytes(szWav).size() >= nBytes; }, std::chrono::seconds(60)));
    } else {
        EXPECT_TRUE(vxtest::WaitUntil([&] { return !music.GetStream()->IsPlayThreadRunning(); }));
    }
    music.DestroyStream();
    playback.Destroy();
}

TEST(AudioWaveOutput, OggStreamIsHeardToItsEnd) {
    // The file once through buffers of whole frames, and of sizes that are no whole number of 4-byte frames.
    for (const int nBufferBytes : {8192, 65535, 65534}) {
        SCOPED_TRACE(nBufferBytes);
        vxtest::TempDir dir;
        const int nFrames = 22050;  // 0.5 s at 44100 Hz
        ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("song.ogg"), vxtest::MakeOgg(2, 44100, nFrames)));
        WAVE_RUN_TYPE run;
        run.nBufferBytes = nBufferBytes;
        const std::vector<int16_t> samples = RecordStream(dir, dir.File("song.ogg"), run);
        ASSERT_FALSE(samples.empty());
        // Nearly every frame of the file was heard, its end included (the tone crosses zero now and then).
        const size_t nLoud = LoudFrames(samples);
        EXPECT_GE(nLoud, static_cast<size_t>(nFrames * 0.85));
        EXPECT_LE(nLoud, static_cast<size_t>(nFrames * 1.05));
    }
}

TEST(AudioWaveOutput, ShortLoopJoinsItsPassesWithoutAGap) {
    // A one-second loop recorded over more than two passes: held whole in the game's buffers (8 x 65536
    // bytes, polled every 500 ms), and streamed through smaller ones (4 x 8192 bytes), where each pass
    // opens the decoder again while the end of the last one still plays.
    for (const int nBufferBytes : {65536, 8192}) {
        SCOPED_TRACE(nBufferBytes);
        vxtest::TempDir dir;
        const int nFrames = 44100;
        ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("loop.ogg"), vxtest::MakeOgg(2, 44100, nFrames)));
        WAVE_RUN_TYPE run;
        run.nBufferCount = nBufferBytes == 65536 ? 8 : 4;
        run.nBufferBytes = nBufferBytes;
        run.nPollMs = nBufferBytes == 65536 ? 500 : 10;
        run.nLoopMs = 2600;
        const std::vector<int16_t> samples = RecordStream(dir, dir.File("loop.ogg"), run);
        ASSERT_FALSE(samples.empty());
        EXPECT_GE(LoudFrames(samples), static_cast<size_t>(nFrames * 2 * 0.85));
        EXPECT_LE(LongestGap(samples), 44u) << "frames of silence between two passes (44 frames: 1 ms)";
    }
}
