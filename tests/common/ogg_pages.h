// Splitting an Ogg track by its pages, read from the lengths in each page's header (27 bytes, the segment
// count at 26, then the segment lengths), for making damaged and crafted tracks from a good one.
#ifndef OGG_PAGES_H
#define OGG_PAGES_H

#include <cstddef>
#include <string>

namespace vxtest {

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

}  // namespace vxtest

#endif
