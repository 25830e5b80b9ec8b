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
        {"after the end", sStart + sMiddle + sEnd + "OggS", VX_OGG_FILE_CUT,
         sStart.size() + sMiddle.size() + sEnd.size()},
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
            // Looped, it goes on past that time: the second pass seeks back to the start of the first pages
            // and reads them again, through the same view.
            std::this_thread::sleep_for(once + once / 2);
            EXPECT_TRUE(pStream->IsPlayThreadRunning());
            const long long nPlayed = BytesReadByProcess() - nStarted;
            EXPECT_GT(nPlayed, static_cast<long long>(sStart.size()));
            EXPECT_LE(nPlayed, static_cast<long long>(8 * sStart.size()));
        }
        music.DestroyStream();
    }
}
