// Music files whose pages do not follow one another: what the decoder is given to search, and what it
// costs to start them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/vx_oggstream.h"
#include "platform/plat_file.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_audio_util.h"

namespace {

// "OggS" and a page header (version 0, 255 segments of mostly large sizes) every 7 bytes, to the size:
// false page starts everywhere, each claiming about 32 kB, none with a matching checksum.
std::string HeadersEverywhere(size_t nSize) {
    std::string s;
    while (s.size() < nSize) s += std::string("OggS\0\xFF\xFF", 7);
    s.resize(nSize);
    return s;
}

std::string Join(const std::vector<std::string>& aPages, size_t nFrom, size_t nTo) {
    std::string s;
    for (size_t i = nFrom; i < nTo && i < aPages.size(); ++i) s += aPages[i];
    return s;
}

// The bytes this process has read so far, by all its threads and through any call.
long long BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string sKey;
    long long nValue = 0;
    while (io >> sKey >> nValue)
        if (sKey == "rchar:") return nValue;
    return -1;
}

class AudioOggPages : public ::testing::Test {
protected:
    std::string Write(const std::string& sName, const std::string& sBytes) {
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File(sName), sBytes));
        return G_PlatFromPosixPath(m_Dir.File(sName).c_str());
    }
    vxtest::TempDir m_Dir;
};

}  // namespace

// The check walks the pages from the start: the decoder's part is the whole pages that follow one another
// there, and what stops the walk says what the file is.
TEST_F(AudioOggPages, TheCheckGivesThePagesThatFollowOneAnotherFromTheStart) {
    const std::vector<std::string> aPages = vxtest::OggPages(vxtest::MakeOgg(2, 44100, 176400));
    ASSERT_GE(aPages.size(), 5u);
    const size_t nLast = aPages.size() - 1;
    const std::string sStart = Join(aPages, 0, 3);
    const std::string sMiddle = Join(aPages, 3, nLast);
    const std::string& sEnd = aPages[nLast];
    std::string sBadChecksum = sEnd;
    sBadChecksum[22] = static_cast<char>(sBadChecksum[22] ^ 0x01);
    std::string sBadData = sEnd;
    sBadData[sBadData.size() / 2] = static_cast<char>(sBadData[sBadData.size() / 2] ^ 0x10);
    // A small page with a matching checksum inside the last page's data: the last page stays whole, and
    // the small page is one stray capture pattern.
    const std::string sSmall =
        vxtest::WithOggChecksum(std::string("OggS\0\0", 6) + std::string(20, '\7') + std::string("\1\5") + "small");
    std::string sHiding = sEnd;
    sHiding.replace(sHiding.size() - 40, sSmall.size(), sSmall);
    sHiding = vxtest::WithOggChecksum(sHiding);
    std::string sNewVersion = aPages[3];
    sNewVersion[4] = 1;
    sNewVersion = vxtest::WithOggChecksum(sNewVersion);
    // The track multiplexed with a stream of empty pages; and more of such pages than may stand between
    // two of the track's.
    size_t nMultiplexedEnd = 0;
    const std::string sMultiplexed = vxtest::OggMultiplexed(sStart + sMiddle + sEnd, 9, 100, &nMultiplexedEnd);
    std::string sOtherStream;
    for (uint32_t i = 0; static_cast<int64_t>(sOtherStream.size()) <= VX_OGG_OTHER_STREAMS_ALLOWED; ++i)
        sOtherStream += vxtest::OggEmptyPage(9, i, i == 0 ? vxtest::kOggFirstPage : 0);
    struct Row {
        const char* szName;
        std::string sBytes;
        int nState;
        size_t nPagesBytes;
    };
    const Row aRows[] = {
        {"whole", sStart + sMiddle + sEnd, VX_OGG_FILE_WHOLE, sStart.size() + sMiddle.size() + sEnd.size()},
        {"hiding", sStart + sMiddle + sHiding, VX_OGG_FILE_WHOLE, sStart.size() + sMiddle.size() + sHiding.size()},
        {"no end mark", sStart + sMiddle, VX_OGG_FILE_CUT, sStart.size() + sMiddle.size()},
        {"cut in a page", sStart + sEnd.substr(0, sEnd.size() - 1), VX_OGG_FILE_CUT, sStart.size()},
        {"cut in a header", sStart + sEnd.substr(0, 20), VX_OGG_FILE_CUT, sStart.size()},
        {"headers, then the end", HeadersEverywhere(66 * 1024) + sEnd, VX_OGG_FILE_DAMAGED, 0},
        {"start, headers, end", sStart + HeadersEverywhere(40006) + sMiddle + sEnd, VX_OGG_FILE_DAMAGED, sStart.size()},
        {"start, a bad checksum", sStart + sMiddle + sBadChecksum, VX_OGG_FILE_DAMAGED, sStart.size() + sMiddle.size()},
        {"start, bad data", sStart + sMiddle + sBadData, VX_OGG_FILE_DAMAGED, sStart.size() + sMiddle.size()},
        {"start, a byte between", sStart + "x" + sMiddle + sEnd, VX_OGG_FILE_DAMAGED, sStart.size()},
        {"start, another version", sStart + sNewVersion + sEnd, VX_OGG_FILE_DAMAGED, sStart.size()},
        // Whatever follows the stream's last page is not read.
        {"after the end", sStart + sMiddle + sEnd + "OggS", VX_OGG_FILE_WHOLE,
         sStart.size() + sMiddle.size() + sEnd.size()},
        {"a second link", sStart + sMiddle + sEnd + vxtest::OggLink(sStart, 8), VX_OGG_FILE_WHOLE,
         sStart.size() + sMiddle.size() + sEnd.size()},
        {"another stream between", sMultiplexed, VX_OGG_FILE_WHOLE, nMultiplexedEnd},
        {"another stream for too long", sStart + sOtherStream + sMiddle + sEnd, VX_OGG_FILE_DAMAGED, sStart.size()},
        {"another stream first", sOtherStream + sStart + sMiddle + sEnd, VX_OGG_FILE_CUT, sOtherStream.size()},
    };
    for (const Row& row : aRows) {
        int64_t nPagesBytes = -1;
        EXPECT_EQ(G_OggCheckPages(Write("file.ogg", row.sBytes).c_str(), &nPagesBytes), row.nState) << row.szName;
        EXPECT_EQ(nPagesBytes, static_cast<int64_t>(row.nPagesBytes)) << row.szName;
    }
}

// Stray capture patterns inside pages are false starts for the decoder's searches: a file holds a few by
// chance, and a page that brings more than that many ends the part the decoder is given.
TEST_F(AudioOggPages, APageWithTooManyStrayPatternsEndsTheDecodersPart) {
    const std::vector<std::string> aPages = vxtest::OggPages(vxtest::MakeOgg(2, 44100, 176400));
    ASSERT_GE(aPages.size(), 5u);
    // Stray patterns in the data of the page after the headers (its checksum put right).
    auto withStrays = [&](int nStrays) {
        std::string sPage = aPages[3];
        EXPECT_GT(sPage.size(), 300u + 8u * static_cast<size_t>(nStrays));
        for (int i = 0; i < nStrays; ++i) sPage.replace(sPage.size() - 8 * (i + 1), 4, "OggS");
        return vxtest::WithOggChecksum(sPage);
    };
    const std::string sStart = Join(aPages, 0, 3);
    const std::string sRest = Join(aPages, 4, aPages.size());
    for (const int nStrays : {1, VX_OGG_STRAY_PATTERNS_ALLOWED, VX_OGG_STRAY_PATTERNS_ALLOWED + 1, 200}) {
        const std::string sPage = withStrays(nStrays);
        const bool bAllowed = nStrays <= VX_OGG_STRAY_PATTERNS_ALLOWED;
        int64_t nPagesBytes = -1;
        EXPECT_EQ(G_OggCheckPages(Write("strays.ogg", sStart + sPage + sRest).c_str(), &nPagesBytes),
                  bAllowed ? VX_OGG_FILE_WHOLE : VX_OGG_FILE_DAMAGED)
            << nStrays;
        EXPECT_EQ(nPagesBytes, static_cast<int64_t>(bAllowed ? sStart.size() + sPage.size() + sRest.size() : sStart.size()))
            << nStrays;
    }
}

// The first pages of a real track, a stretch of false page starts every few bytes, then the track's last
// page: the decoder is given the first pages alone, so starting the stream reads the file about once (not
// over and over while searching the false starts), and it plays up to the damage and ends.
TEST_F(AudioOggPages, ACraftedFileStartsInBoundedWorkAndPlaysUpToTheDamage) {
    ASSERT_TRUE(vxtest::BindAudioLibraries());
    CPlayback playback;
    ASSERT_EQ(playback.Init(nullptr), 1);
    const std::vector<std::string> aPages = vxtest::OggPages(vxtest::MakeOgg(2, 44100, 176400));
    ASSERT_GE(aPages.size(), 5u);
    const std::string sStart = Join(aPages, 0, 4);
    const std::string sFile = sStart + HeadersEverywhere(256 * 1024) + aPages.back();
    const std::string sPath = Write("crafted.ogg", sFile);
    std::chrono::steady_clock::duration once{};  // how long the first pages took to play
    for (const bool bLooping : {false, true}) {
        SCOPED_TRACE(bLooping ? "looping" : "once");
        COggVorbisStream music;
        ASSERT_EQ(music.CreateStream(&playback, sPath.c_str(), 4, 4096, 10), 1);
        CAudioStream* pStream = music.GetStream();
        pStream->SetLooping(bLooping);
        const long long nBefore = BytesReadByProcess();
        ASSERT_GE(nBefore, 0);
        ASSERT_EQ(pStream->StartStreaming(), 1);
        EXPECT_EQ(music.GetFileState(), VX_OGG_FILE_DAMAGED);
        EXPECT_EQ(music.GetPlayableBytes(), static_cast<int64_t>(sStart.size()));
        EXPECT_EQ(music.GetChannels(), 2);
        // The walk reads the file once; the decoder reads within the first pages.
        const long long nStarted = BytesReadByProcess();
        EXPECT_LE(nStarted - nBefore, static_cast<long long>(sFile.size() + 4 * sStart.size()));
        const auto start = std::chrono::steady_clock::now();
        pStream->Play();
        if (!bLooping) {
            EXPECT_TRUE(vxtest::WaitUntil([&] { return !pStream->IsPlayThreadRunning(); }));
            once = std::chrono::steady_clock::now() - start;
            EXPECT_LE(BytesReadByProcess() - nBefore, static_cast<long long>(sFile.size() + 4 * sStart.size()));
        } else {
            // Looped, it goes on past that time: the second pass opens the decoder again on the first
            // pages and reads them again, never past the damage.
            std::this_thread::sleep_for(once + once / 2);
            EXPECT_TRUE(pStream->IsPlayThreadRunning());
            const long long nPlayed = BytesReadByProcess() - nStarted;
            EXPECT_GT(nPlayed, static_cast<long long>(sStart.size()));
            EXPECT_LE(nPlayed, static_cast<long long>(8 * sStart.size()));
        }
        music.DestroyStream();
    }
}

// A track followed by more links, multiplexed with a stream that carries nothing, or followed by a cut
// second link: its start reads the same part of the file whether a little or a great deal follows (the
// track's pages and the headers again), and it plays the track whole, once and looped, never what follows
// the track's last page. Made small: what a start costs is counted in bytes, not timed.
TEST_F(AudioOggPages, AStartReadsTheFirstLinkAloneAndPlaysItWhole) {
    ASSERT_TRUE(vxtest::BindAudioLibraries());
    CPlayback playback;
    ASSERT_EQ(playback.Init(nullptr), 1);
    const int nFrames = 5512;  // 0.25 s of stereo: more than the 16 kB of the stream's buffers
    const std::string sTrack = vxtest::MakeOgg(2, 22050, nFrames);
    const std::string sShortLink = vxtest::MakeOgg(1, 8000, 400);
    const int64_t nPassBytes = int64_t{nFrames} * 2 * 2;
    auto links = [&](size_t nLinks) {
        std::string s = sTrack;
        for (size_t i = 0; i < nLinks; ++i) s += vxtest::OggLink(sShortLink, static_cast<uint32_t>(100 + i));
        return s;
    };
    auto multiplexed = [&](size_t nTail) { return vxtest::OggMultiplexed(sTrack, 99, nTail, nullptr); };
    auto cutLink = [&](size_t nPages) {
        const std::vector<std::string> aSecond = vxtest::OggPages(vxtest::OggLink(sTrack, 8));
        return sTrack + Join(aSecond, 0, nPages);
    };
    size_t nMultiplexedEnd = 0;
    vxtest::OggMultiplexed(sTrack, 99, 0, &nMultiplexedEnd);
    struct Row {
        const char* szName;
        std::string sLittle;  // a little after the track
        std::string sMuch;    // a great deal after it
        size_t nTrackEnd;     // where the track's last page ends
    };
    const Row aRows[] = {
        {"links", links(2), links(150), sTrack.size()},
        {"multiplexed", multiplexed(10), multiplexed(20000), nMultiplexedEnd},
        {"a cut second link", cutLink(1), cutLink(2), sTrack.size()},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        ASSERT_GT(row.sMuch.size(), 3 * row.sLittle.size() / 2);
        int64_t aStartBytes[2] = {};
        for (const bool bMuch : {false, true}) {
            SCOPED_TRACE(bMuch ? "much after the track" : "a little after the track");
            COggVorbisStream music;
            ASSERT_EQ(music.CreateStream(&playback, Write("crafted.ogg", bMuch ? row.sMuch : row.sLittle).c_str(), 4, 4096,
                                         10),
                      1);
            CAudioStream* pStream = music.GetStream();
            ASSERT_EQ(pStream->StartStreaming(), 1);
            EXPECT_EQ(music.GetFileState(), VX_OGG_FILE_WHOLE);
            EXPECT_EQ(music.GetPlayableBytes(), static_cast<int64_t>(row.nTrackEnd));
            aStartBytes[bMuch] = music.GetStartBytesRead();
            EXPECT_LE(music.GetStartBytesRead(), static_cast<int64_t>(2 * row.nTrackEnd));
            pStream->Play();
            ASSERT_TRUE(vxtest::WaitUntil([&] { return !pStream->IsPlayThreadRunning(); }));
            EXPECT_EQ(music.GetDecodedBytes(), nPassBytes);
            pStream->StopStreaming();
            // Looped, each pass opens the decoder on the track's pages again.
            pStream->SetLooping(true);
            ASSERT_EQ(pStream->StartStreaming(), 1);
            pStream->Play();
            EXPECT_TRUE(vxtest::WaitUntil([&] { return music.GetDecodedBytes() > 5 * nPassBytes / 2; }));
            EXPECT_TRUE(pStream->IsPlayThreadRunning());
            music.DestroyStream();
        }
        EXPECT_EQ(aStartBytes[0], aStartBytes[1]);
    }
}

// A start reads at most its limit of the file twice over, whatever the file holds: a track whose first
// pages are followed by more empty pages than that plays whole, the rest of it read as it plays; one whose
// headers lie past the limit is refused.
TEST_F(AudioOggPages, AStartReadsAtMostItsLimitOfAnyFile) {
    ASSERT_TRUE(vxtest::BindAudioLibraries());
    CPlayback playback;
    ASSERT_EQ(playback.Init(nullptr), 1);
    const int nFrames = 2205;
    const std::string sTrack = vxtest::MakeOgg(1, 22050, nFrames);
    const size_t nEmpty = static_cast<size_t>(VX_OGG_START_LOOKS_BYTES / 27 + 1000);
    // The identification header has a page of its own; the other two headers begin on the second page.
    struct {
        const char* szName;
        size_t nAfter;
        bool bPlays;
    } const aRows[] = {{"after the headers", 2, true}, {"before the headers", 1, false}};
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.szName);
        COggVorbisStream music;
        ASSERT_EQ(music.CreateStream(&playback, Write("long.ogg", vxtest::OggWithEmptyPages(sTrack, row.nAfter, nEmpty)).c_str(), 4,
                                     4096, 10),
                  1);
        CAudioStream* pStream = music.GetStream();
        ASSERT_EQ(pStream->StartStreaming(), row.bPlays ? 1 : VXC_RESULT_BAD_FILE_NAME);
        EXPECT_EQ(music.GetFileState(), VX_OGG_FILE_LONG);
        EXPECT_LE(music.GetStartBytesRead(), 2 * (VX_OGG_START_LOOKS_BYTES + 65536));
        if (!row.bPlays) continue;
        pStream->Play();
        ASSERT_TRUE(vxtest::WaitUntil([&] { return !pStream->IsPlayThreadRunning(); }));
        EXPECT_EQ(music.GetDecodedBytes(), int64_t{nFrames} * 2);
    }
}
