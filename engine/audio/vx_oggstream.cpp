// Ogg Vorbis music streamed through a CAudioStream.
#include "engine/audio/vx_oggstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_strfunc.h"
#include "engine/audio/vx_openal.h"
#include "platform/plat_file.h"

namespace {

// An Ogg page: "OggS", version 0, flags (4: the stream's last page), 20 more bytes of header (the
// checksum at 22, least significant byte first), the segment count, the segment sizes, then the body.
constexpr size_t kOggHeader = 27;
constexpr size_t kOggChecksumAt = 22;
constexpr size_t kOggLongestPage = kOggHeader + 255 + 255 * 255;
constexpr unsigned char kEndOfStream = 4;

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first, starting from 0,
// over the whole page with its checksum field taken as zero.
struct CHECKSUM_TABLE_TYPE {
    uint32_t a[256];
};

constexpr CHECKSUM_TABLE_TYPE MakeChecksumTable() {
    CHECKSUM_TABLE_TYPE table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t nValue = n << 24;
        for (int nBit = 0; nBit < 8; ++nBit)
            nValue = (nValue & 0x80000000u) != 0 ? (nValue << 1) ^ 0x04C11DB7u : nValue << 1;
        table.a[n] = nValue;
    }
    return table;
}

constexpr CHECKSUM_TABLE_TYPE kChecksumTable = MakeChecksumTable();

uint32_t PageChecksum(const unsigned char* p, size_t nSize) {
    uint32_t nChecksum = 0;
    for (size_t i = 0; i < nSize; ++i) {
        const unsigned char nByte = i >= kOggChecksumAt && i < kOggChecksumAt + 4 ? 0 : p[i];
        nChecksum = (nChecksum << 8) ^ kChecksumTable.a[(nChecksum >> 24) ^ nByte];
    }
    return nChecksum;
}

// Capture patterns in the page other than its own at the start.
int StrayPatterns(const unsigned char* p, size_t nSize) {
    int nCount = 0;
    for (size_t i = 1; i + 4 <= nSize; ++i)
        if (p[i] == 'O' && std::memcmp(p + i, "OggS", 4) == 0) ++nCount;
    return nCount;
}

// Reads exactly nBytes at the file's current position; false on a short read.
bool ReadExactly(FILE* pFile, unsigned char* p, size_t nBytes) {
    return nBytes == 0 || std::fread(p, 1, nBytes, pFile) == nBytes;
}

// The walk over the pages of an open file from its start (G_OggCheckPages). The file's position is left
// anywhere.
int WalkPages(FILE* pFile, int64_t* pPagesBytes) {
    *pPagesBytes = 0;
    if (fseeko(pFile, 0, SEEK_END) != 0) return VX_OGG_FILE_UNREADABLE;
    const int64_t nSize = ftello(pFile);
    if (nSize < 0 || fseeko(pFile, 0, SEEK_SET) != 0) return VX_OGG_FILE_UNREADABLE;
    if (nSize == 0) return VX_OGG_FILE_EMPTY;
    std::vector<unsigned char> aPage(kOggLongestPage);
    unsigned char* p = aPage.data();
    int64_t nAt = 0;
    int nStrays = 0;
    unsigned char nLastFlags = 0;
    while (nAt < nSize) {
        const int64_t nLeft = nSize - nAt;
        const size_t nHead = static_cast<size_t>(std::min<int64_t>(nLeft, static_cast<int64_t>(kOggHeader)));
        if (!ReadExactly(pFile, p, nHead)) return VX_OGG_FILE_UNREADABLE;
        const bool bPattern = std::memcmp(p, "OggS", std::min<size_t>(nHead, 4)) == 0;
        if (nAt == 0 && (!bPattern || nHead < 4)) return VX_OGG_FILE_NOT_OGG;
        // A page's start running past the end is a cut; anything else that is no page is damage.
        if (!bPattern || (nHead > 4 && p[4] != 0)) return VX_OGG_FILE_DAMAGED;
        if (nHead < kOggHeader) return VX_OGG_FILE_CUT;
        const size_t nSegments = p[kOggHeader - 1];
        if (static_cast<int64_t>(kOggHeader + nSegments) > nLeft) return VX_OGG_FILE_CUT;
        if (!ReadExactly(pFile, p + kOggHeader, nSegments)) return VX_OGG_FILE_UNREADABLE;
        size_t nPage = kOggHeader + nSegments;
        for (size_t i = 0; i < nSegments; ++i) nPage += p[kOggHeader + i];
        if (static_cast<int64_t>(nPage) > nLeft) return VX_OGG_FILE_CUT;
        if (!ReadExactly(pFile, p + kOggHeader + nSegments, nPage - kOggHeader - nSegments))
            return VX_OGG_FILE_UNREADABLE;
        const uint32_t nStored = static_cast<uint32_t>(p[kOggChecksumAt]) |
                                 (static_cast<uint32_t>(p[kOggChecksumAt + 1]) << 8) |
                                 (static_cast<uint32_t>(p[kOggChecksumAt + 2]) << 16) |
                                 (static_cast<uint32_t>(p[kOggChecksumAt + 3]) << 24);
        if (PageChecksum(p, nPage) != nStored) return VX_OGG_FILE_DAMAGED;
        nStrays += StrayPatterns(p, nPage);
        if (nStrays > VX_OGG_STRAY_PATTERNS_ALLOWED) return VX_OGG_FILE_DAMAGED;
        nLastFlags = p[5];
        nAt += static_cast<int64_t>(nPage);
        *pPagesBytes = nAt;
    }
    return (nLastFlags & kEndOfStream) != 0 ? VX_OGG_FILE_WHOLE : VX_OGG_FILE_CUT;
}

}  // namespace

int G_OggCheckPages(const char* szFileName, int64_t* pPagesBytes) {
    int64_t nPagesBytes = 0;
    int nState = VX_OGG_FILE_UNREADABLE;
    if (szFileName != nullptr) {
        if (FILE* pFile = G_PlatOpenFile(szFileName, "rb")) {
            nState = WalkPages(pFile, &nPagesBytes);
            std::fclose(pFile);
        }
    }
    if (pPagesBytes != nullptr) *pPagesBytes = nPagesBytes;
    return nState;
}

int G_OggCheckFile(const char* szFileName) { return G_OggCheckPages(szFileName, nullptr); }

COggVorbisStream::COggVorbisStream()
    : m_szFileName{},
      m_Decoder{},
      m_pFile(nullptr),
      m_View{},
      m_nFileState(VX_OGG_FILE_UNREADABLE),
      m_nPlayableBytes(0),
      m_pInfo(nullptr),
      m_pComments(nullptr) {}

COggVorbisStream::COggVorbisStream(COggVorbisStream& other) : COggVorbisStream() { M_TakeFrom(other); }

COggVorbisStream::COggVorbisStream(COggVorbisStream&& other) : COggVorbisStream() { M_TakeFrom(other); }

COggVorbisStream& COggVorbisStream::operator=(COggVorbisStream& other) {
    if (this != &other) {
        DestroyStream();
        M_TakeFrom(other);
    }
    return *this;
}

COggVorbisStream& COggVorbisStream::operator=(COggVorbisStream&& other) { return *this = other; }

COggVorbisStream::~COggVorbisStream() { DestroyStream(); }

void COggVorbisStream::M_TakeFrom(COggVorbisStream& other) {
    std::memcpy(m_szFileName, other.m_szFileName, sizeof(m_szFileName));
    // Taking the stream stops the other's play thread, which closes the other's file: the decoder state
    // is empty on both sides afterwards.
    m_Stream = other.m_Stream;
    if (m_Stream.m_pUser == &other) {
        m_Stream.m_pUser = this;
    }
    m_Decoder = {};
    m_pFile = nullptr;
    m_View = {};
    m_nFileState = other.m_nFileState;
    m_nPlayableBytes = other.m_nPlayableBytes;
    m_pInfo = nullptr;
    m_pComments = nullptr;
}

int COggVorbisStream::CreateStream(CPlayback* pPlayback, const char* szFileName, int nBufferCount, int nBufferSize,
                                   int nPollInterval) {
    if (pPlayback == nullptr || szFileName == nullptr) {
        return VXC_RESULT_BAD_PARAMS;
    }
    DestroyStream();
    const int nResult =
        pPlayback->CreateStream(&m_Stream, nBufferCount, nBufferSize, nPollInterval, M_OVStreamCallback, this);
    if (nResult != VXC_RESULT_OK) {
        return nResult;
    }
    G_StrCopy(szFileName, m_szFileName, static_cast<int>(sizeof(m_szFileName)) - 1);
    m_nFileState = VX_OGG_FILE_UNREADABLE;
    m_nPlayableBytes = 0;
    return VXC_RESULT_OK;
}

void COggVorbisStream::DestroyStream() {
    m_Stream.Destroy();
    // Closed already when streaming stopped; this only matters for an object whose stream was taken.
    M_Close();
    m_szFileName[0] = '\0';
}

void COggVorbisStream::M_Close() {
    if (m_pFile != nullptr) {
        ov_clear(&m_Decoder);  // closes the file too
    }
    m_Decoder = {};
    m_pFile = nullptr;
    m_View = {};
    m_pInfo = nullptr;
    m_pComments = nullptr;
}

size_t COggVorbisStream::M_ViewRead(void* pBuffer, size_t nSize, size_t nCount, void* pView) {
    auto* pThis = static_cast<VIEW_TYPE*>(pView);
    if (nSize == 0 || pThis->nAt >= pThis->nEnd) return 0;
    const size_t nItems = std::min<int64_t>(static_cast<int64_t>(nCount), (pThis->nEnd - pThis->nAt) /
                                                                              static_cast<int64_t>(nSize));
    const size_t nRead = std::fread(pBuffer, nSize, nItems, pThis->pFile);
    pThis->nAt += static_cast<int64_t>(nRead * nSize);
    return nRead;
}

int COggVorbisStream::M_ViewSeek(void* pView, ogg_int64_t nOffset, int nWhence) {
    auto* pThis = static_cast<VIEW_TYPE*>(pView);
    const int64_t nFrom = nWhence == SEEK_SET ? 0 : nWhence == SEEK_CUR ? pThis->nAt : pThis->nEnd;
    const int64_t nTo = nFrom + nOffset;
    if (nTo < 0 || nTo > pThis->nEnd || fseeko(pThis->pFile, nTo, SEEK_SET) != 0) return -1;
    pThis->nAt = nTo;
    return 0;
}

int COggVorbisStream::M_ViewClose(void* pView) { return std::fclose(static_cast<VIEW_TYPE*>(pView)->pFile); }

long COggVorbisStream::M_ViewTell(void* pView) { return static_cast<long>(static_cast<VIEW_TYPE*>(pView)->nAt); }

int COggVorbisStream::GetVersion() const { return m_pInfo != nullptr ? m_pInfo->version : 0; }

int COggVorbisStream::GetChannels() const { return m_pInfo != nullptr ? m_pInfo->channels : 0; }

int COggVorbisStream::GetFrequency() const { return m_pInfo != nullptr ? static_cast<int>(m_pInfo->rate) : 0; }

int COggVorbisStream::GetPossibleBitRate() const {
    return m_pInfo != nullptr ? static_cast<int>(m_pInfo->bitrate_nominal) : 0;
}

const char* COggVorbisStream::GetVendor() const { return m_pComments != nullptr ? m_pComments->vendor : nullptr; }

int COggVorbisStream::GetCommentCount() const { return m_pComments != nullptr ? m_pComments->comments : 0; }

const char* COggVorbisStream::GetComment(int nIndex) const {
    if (m_pComments == nullptr || m_pComments->user_comments == nullptr || nIndex < 0 ||
        nIndex >= m_pComments->comments) {
        return nullptr;
    }
    return m_pComments->user_comments[nIndex];
}

int COggVorbisStream::M_OVStreamCallback(unsigned char nCommand, char* pBuffer, int nBufferBytes, int* pBytesRead,
                                         void* pUser) {
    auto* pThis = static_cast<COggVorbisStream*>(pUser);
    if (pThis == nullptr) {
        return VXC_RESULT_FAILED;
    }
    switch (nCommand) {
        case VX_AUDIO_STREAM_OPEN: {
            pThis->M_Close();
            FILE* pFile = G_PlatOpenFile(pThis->m_szFileName, "rb");
            if (pFile == nullptr) {
                pThis->m_nFileState = VX_OGG_FILE_UNREADABLE;
                pThis->m_nPlayableBytes = 0;
                return VXC_RESULT_FAILED;
            }
            // Searching for pages (to find the end, to seek) is bounded only over pages that follow one
            // another: the decoder sees the file up to the first thing that is no whole page.
            pThis->m_nFileState = WalkPages(pFile, &pThis->m_nPlayableBytes);
            pThis->m_View = {pFile, pThis->m_nPlayableBytes, 0};
            const ov_callbacks callbacks = {M_ViewRead, M_ViewSeek, M_ViewClose, M_ViewTell};
            if (pThis->m_nPlayableBytes == 0 || fseeko(pFile, 0, SEEK_SET) != 0 ||
                ov_open_callbacks(&pThis->m_View, &pThis->m_Decoder, nullptr, 0, callbacks) < 0) {
                std::fclose(pFile);
                pThis->m_Decoder = {};
                pThis->m_View = {};
                return VXC_RESULT_FAILED;
            }
            pThis->m_pFile = pFile;
            pThis->m_pInfo = ov_info(&pThis->m_Decoder, -1);
            pThis->m_pComments = ov_comment(&pThis->m_Decoder, -1);
            if (pThis->m_pInfo == nullptr) {
                pThis->M_Close();
                return VXC_RESULT_FAILED;
            }
            return VXC_RESULT_OK;
        }
        case VX_AUDIO_STREAM_GET_FORMAT:
            if (pThis->m_pInfo == nullptr) {
                return 0;
            }
            return pThis->m_pInfo->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        case VX_AUDIO_STREAM_GET_FREQUENCY:
            return pThis->m_pInfo != nullptr ? static_cast<int>(pThis->m_pInfo->rate) : 0;
        case VX_AUDIO_STREAM_CLOSE:
            pThis->M_Close();
            return VXC_RESULT_OK;
        case VX_AUDIO_STREAM_READ: {
            if (pThis->m_pFile == nullptr || pBuffer == nullptr || pBytesRead == nullptr || nBufferBytes < 0) {
                return VXC_RESULT_FAILED;
            }
            int nBitStream = 0;
            const long nRead = ov_read(&pThis->m_Decoder, pBuffer, nBufferBytes, 0, 2, 1, &nBitStream);
            if (nRead < 0) {
                return VXC_RESULT_FAILED;
            }
            *pBytesRead = static_cast<int>(nRead);
            return VXC_RESULT_OK;
        }
        case VX_AUDIO_STREAM_REWIND:
            if (pThis->m_pFile == nullptr) {
                return VXC_RESULT_FAILED;
            }
            return ov_pcm_seek(&pThis->m_Decoder, 0) == 0 ? VXC_RESULT_OK : VXC_RESULT_FAILED;
        default:
            return VXC_RESULT_OK;
    }
}

