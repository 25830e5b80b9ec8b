// Splitting an Ogg track by its pages, read from the lengths in each page's header (27 bytes, the segment
// count at 26, then the segment lengths), and changing pages, for making damaged and crafted tracks from a
// good one. The functions that put a page's checksum right need the Ogg library.
#ifndef OGG_PAGES_H
#define OGG_PAGES_H

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

// The pages of an Ogg file, split by their headers' lengths (a cut last page is left out).
inline std::vector<std::string> OggPages(const std::string& sFile) {
    std::vector<std::string> aPages;
    size_t nAt = 0;
    while (nAt + 27 <= sFile.size()) {
        const size_t nSegments = static_cast<unsigned char>(sFile[nAt + 26]);
        if (nAt + 27 + nSegments > sFile.size()) break;
        size_t nSize = 27 + nSegments;
        for (size_t i = 0; i < nSegments; ++i) nSize += static_cast<unsigned char>(sFile[nAt + 27 + i]);
        if (nAt + nSize > sFile.size()) break;
        aPages.push_back(sFile.substr(nAt, nSize));
        nAt += nSize;
    }
    return aPages;
}

// The page with its checksum put right (by the Ogg library) after its bytes were changed.
inline std::string WithOggChecksum(std::string sPage) {
    const size_t nHeader = 27 + static_cast<unsigned char>(sPage[26]);
    ogg_page page = {reinterpret_cast<unsigned char*>(sPage.data()), static_cast<long>(nHeader),
                     reinterpret_cast<unsigned char*>(sPage.data() + nHeader), static_cast<long>(sPage.size() - nHeader)};
    ogg_page_checksum_set(&page);
    return sPage;
}

// Flags of a page's header (byte 5).
constexpr unsigned char kOggFirstPage = 2;
constexpr unsigned char kOggLastPage = 4;

// The page with another serial number (and other flags, when nFlags is not negative).
inline std::string OggPageOf(std::string sPage, uint32_t nSerial, int nFlags = -1) {
    for (int i = 0; i < 4; ++i) sPage[14 + i] = static_cast<char>((nSerial >> (8 * i)) & 0xFF);
    if (nFlags >= 0) sPage[5] = static_cast<char>(nFlags);
    return WithOggChecksum(sPage);
}

// The track as a link of the given serial number (a chained file is links one after the other).
inline std::string OggLink(const std::string& sTrack, uint32_t nSerial) {
    std::string s;
    for (const std::string& sPage : OggPages(sTrack)) s += OggPageOf(sPage, nSerial);
    return s;
}

// A page of a stream that carries nothing: its header and an empty segment table, 27 bytes.
inline std::string OggEmptyPage(uint32_t nSerial, uint32_t nSequence, unsigned char nFlags) {
    std::string s = std::string("OggS\0", 5) + static_cast<char>(nFlags) + std::string(21, '\0');
    for (int i = 0; i < 4; ++i) s[18 + i] = static_cast<char>((nSequence >> (8 * i)) & 0xFF);
    return OggPageOf(s, nSerial);
}

// The track multiplexed with a stream of the given serial number that carries nothing: its first page
// after the track's, one of its pages after each of the track's, then nTail more of them, the last marked
// as its end, after the track's last page. *pTrackEnd (when not null) gets where the track's last page ends.
inline std::string OggMultiplexed(const std::string& sTrack, uint32_t nSerial, size_t nTail, size_t* pTrackEnd) {
    std::string s;
    uint32_t nSequence = 0;
    for (const std::string& sPage : OggPages(sTrack)) {
        s += sPage;
        s += OggEmptyPage(nSerial, nSequence, nSequence == 0 ? kOggFirstPage : 0);
        ++nSequence;
    }
    if (pTrackEnd) *pTrackEnd = s.size() - 27;
    for (size_t i = 0; i < nTail; ++i, ++nSequence) s += OggEmptyPage(nSerial, nSequence, i + 1 == nTail ? kOggLastPage : 0);
    return s;
}

// Where the track's first pages (up to about a quarter of it) end, and where its last page starts; zeros
// when no page header is there.
inline void OggFirstAndLastPages(const std::string& sTrack, size_t* pFirstEnd, size_t* pLastStart) {
    size_t nFirst = 0, nLast = 0;
    for (size_t nAt = 0; nAt + 27 <= sTrack.size();) {
        const size_t nSegments = static_cast<unsigned char>(sTrack[nAt + 26]);
        size_t nPage = 27 + nSegments;
        for (size_t i = 0; i < nSegments && nAt + 27 + i < sTrack.size(); ++i)
            nPage += static_cast<unsigned char>(sTrack[nAt + 27 + i]);
        if (nAt < sTrack.size() / 4) nFirst = nAt + nPage;
        nLast = nAt;
        nAt += nPage;
    }
    *pFirstEnd = nFirst;
    *pLastStart = nLast;
}

// The track's pages with nEmpty pages of its own stream that carry nothing (no sample ends on them: their
// granule position is -1) after its nAfter-th page, the pages numbered again in order.
inline std::string OggWithEmptyPages(const std::string& sTrack, size_t nAfter, size_t nEmpty) {
    const std::vector<std::string> aTrack = OggPages(sTrack);
    if (nAfter >= aTrack.size()) return std::string();
    const uint32_t nSerial = static_cast<uint32_t>(static_cast<unsigned char>(aTrack[0][14])) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(aTrack[0][15])) << 8) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(aTrack[0][16])) << 16) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(aTrack[0][17])) << 24);
    std::string sEmpty = OggEmptyPage(nSerial, 0, 0);
    sEmpty.replace(6, 8, std::string(8, '\xFF'));
    std::string s;
    s.reserve(sTrack.size() + nEmpty * sEmpty.size());
    uint32_t nSequence = 0;
    auto put = [&](std::string sPage) {
        for (int n = 0; n < 4; ++n) sPage[18 + n] = static_cast<char>((nSequence >> (8 * n)) & 0xFF);
        ++nSequence;
        s += WithOggChecksum(sPage);
    };
    for (size_t i = 0; i < aTrack.size(); ++i) {
        if (i == nAfter)
            for (size_t k = 0; k < nEmpty; ++k) put(sEmpty);
        put(aTrack[i]);
    }
    return s;
}

}  // namespace vxtest

#endif
