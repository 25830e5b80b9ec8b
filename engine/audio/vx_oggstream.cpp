// Ogg Vorbis music streamed through a CAudioStream.
#include "engine/audio/vx_oggstream.h"

#include <algorithm>
#include <cerrno>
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

constexpr int kReading = -1;

uint32_t LittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The pages of a file's first logical stream, read in order from the file's start (see VX_OGG_FILE_ENUM):
// each page checked whole, other streams' pages passed over, the reading ended by the stream's last page,
// the first thing that is no whole page, or the file's end.
struct PAGE_READER_TYPE {
    FILE* pFile = nullptr;
    int64_t nSize = 0;            // the file's size when the reading began
    int64_t nAt = 0;              // where the next page starts (the file's position)
    int64_t nTaken = 0;           // where the stream's last page read ends
    int64_t nRead = 0;            // bytes read from the file, over every reading
    int64_t nLimit = INT64_MAX;   // bytes read at which the reading pauses (it goes on once this is raised)
    int64_t nOther = 0;           // bytes of other streams' pages since the stream's last page
    int nStrays = 0;
    int nState = kReading;        // a VX_OGG_FILE_ENUM value once the reading ended
    bool bSerial = false;
    uint32_t nSerial = 0;         // the stream's serial number: the first page's
    std::vector<unsigned char> aPage = std::vector<unsigned char>(kOggLongestPage);
    size_t nPage = 0;             // the stream's page read last, in aPage
    size_t nGiven = 0;            // bytes of it given to the decoder

    // Back to the file's start; false when the file cannot be measured.
    bool Restart() {
        nAt = nTaken = nOther = 0;
        nStrays = 0;
        nState = kReading;
        bSerial = false;
        nPage = nGiven = 0;
        if (fseeko(pFile, 0, SEEK_END) != 0 || (nSize = ftello(pFile)) < 0 || fseeko(pFile, 0, SEEK_SET) != 0) {
            nState = VX_OGG_FILE_UNREADABLE;
            return false;
        }
        return true;
    }

    // Reads on to the stream's next page; false when there is none (nState says why) or the limit of
    // bytes read was reached (nState stays kReading).
    bool NextPage() {
        while (nState == kReading && nRead < nLimit) {
            nState = ReadPage();
            if (nState != kReading) break;
            const unsigned char* p = aPage.data();
            const uint32_t nPageSerial = LittleEndian32(p + 14);
            if (!bSerial) {
                bSerial = true;
                nSerial = nPageSerial;
            }
            if (nPageSerial != nSerial) {
                nOther += static_cast<int64_t>(nPage);
                if (nOther > VX_OGG_OTHER_STREAMS_ALLOWED) nState = VX_OGG_FILE_DAMAGED;
                continue;
            }
            nOther = 0;
            nTaken = nAt;
            nGiven = 0;
            if ((p[5] & kEndOfStream) != 0) nState = VX_OGG_FILE_WHOLE;
            return true;
        }
        nPage = nGiven = 0;
        return false;
    }

private:
    // Reads exactly nBytes at the file's position; false on a short read.
    bool ReadExactly(unsigned char* p, size_t nBytes) {
        const size_t nDone = nBytes == 0 ? 0 : std::fread(p, 1, nBytes, pFile);
        nRead += static_cast<int64_t>(nDone);
        return nDone == nBytes;
    }

    // The page at nAt into aPage (nPage its size, nAt moved past it): kReading, or why there is none.
    int ReadPage() {
        const int64_t nLeft = nSize - nAt;
        if (nLeft <= 0) return nAt == 0 ? VX_OGG_FILE_EMPTY : VX_OGG_FILE_CUT;
        unsigned char* p = aPage.data();
        const size_t nHead = static_cast<size_t>(std::min<int64_t>(nLeft, static_cast<int64_t>(kOggHeader)));
        if (!ReadExactly(p, nHead)) return VX_OGG_FILE_UNREADABLE;
        const bool bPattern = std::memcmp(p, "OggS", std::min<size_t>(nHead, 4)) == 0;
        if (nAt == 0 && (!bPattern || nHead < 4)) return VX_OGG_FILE_NOT_OGG;
        // A page's start running past the end is a cut; anything else that is no page is damage.
        if (!bPattern || (nHead > 4 && p[4] != 0)) return VX_OGG_FILE_DAMAGED;
        if (nHead < kOggHeader) return VX_OGG_FILE_CUT;
        const size_t nSegments = p[kOggHeader - 1];
        if (static_cast<int64_t>(kOggHeader + nSegments) > nLeft) return VX_OGG_FILE_CUT;
        if (!ReadExactly(p + kOggHeader, nSegments)) return VX_OGG_FILE_UNREADABLE;
        size_t nBytes = kOggHeader + nSegments;
        for (size_t i = 0; i < nSegments; ++i) nBytes += p[kOggHeader + i];
        if (static_cast<int64_t>(nBytes) > nLeft) return VX_OGG_FILE_CUT;
        if (!ReadExactly(p + kOggHeader + nSegments, nBytes - kOggHeader - nSegments)) return VX_OGG_FILE_UNREADABLE;
        if (PageChecksum(p, nBytes) != LittleEndian32(p + kOggChecksumAt)) return VX_OGG_FILE_DAMAGED;
        nStrays += StrayPatterns(p, nBytes);
        if (nStrays > VX_OGG_STRAY_PATTERNS_ALLOWED) return VX_OGG_FILE_DAMAGED;
        nPage = nBytes;
        nAt += static_cast<int64_t>(nBytes);
        return kReading;
    }
};

}  // namespace

struct COggVorbisStream::PAGES_TYPE : PAGE_READER_TYPE {};

int G_OggCheckPages(const char* szFileName, int64_t* pPagesBytes) {
    int64_t nPagesBytes = 0;
    int nState = VX_OGG_FILE_UNREADABLE;
    if (szFileName != nullptr) {
        if (FILE* pFile = G_PlatOpenFile(szFileName, "rb")) {
            PAGE_READER_TYPE pages;
            pages.pFile = pFile;
            if (pages.Restart()) {
                while (pages.NextPage()) {
                }
            }
            nState = pages.nState;
            nPagesBytes = pages.nTaken;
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
      m_bDecoderOpen(false),
      m_bDecodedSinceOpen(false),
      m_pPages(nullptr),
      m_nFileState(VX_OGG_FILE_UNREADABLE),
      m_nPlayableBytes(0),
      m_nStartBytesRead(0),
      m_nDecodedBytes(0),
      m_bInfo(false),
      m_nVersion(0),
      m_nChannels(0),
      m_nFrequency(0),
      m_nBitRate(0) {}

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
    M_Close();
    m_nFileState = other.m_nFileState;
    m_nPlayableBytes = other.m_nPlayableBytes;
    m_nStartBytesRead = other.m_nStartBytesRead;
    m_nDecodedBytes.store(other.m_nDecodedBytes.load());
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
    m_nStartBytesRead = 0;
    m_nDecodedBytes.store(0);
    return VXC_RESULT_OK;
}

void COggVorbisStream::DestroyStream() {
    m_Stream.Destroy();
    // Closed already when streaming stopped; this only matters for an object whose stream was taken.
    M_Close();
    m_szFileName[0] = '\0';
}

void COggVorbisStream::M_CloseDecoder() {
    if (m_bDecoderOpen) {
        ov_clear(&m_Decoder);
    }
    m_Decoder = {};
    m_bDecoderOpen = false;
    m_bDecodedSinceOpen = false;
}

void COggVorbisStream::M_Close() {
    M_CloseDecoder();
    if (m_pPages != nullptr) {
        std::fclose(m_pPages->pFile);
        delete m_pPages;
        m_pPages = nullptr;
    }
    m_bInfo = false;
    m_nVersion = m_nChannels = m_nFrequency = m_nBitRate = 0;
    m_sVendor.clear();
    m_aComments.clear();
}

size_t COggVorbisStream::M_PagesRead(void* pBuffer, size_t nSize, size_t nCount, void* pPages) {
    // The decoder reads bytes (items of one byte).
    auto* pThis = static_cast<PAGES_TYPE*>(pPages);
    if (nSize != 1) return 0;
    auto* pOut = static_cast<unsigned char*>(pBuffer);
    size_t nDone = 0;
    while (nDone < nCount && (pThis->nGiven < pThis->nPage || pThis->NextPage())) {
        const size_t nPart = std::min(nCount - nDone, pThis->nPage - pThis->nGiven);
        std::memcpy(pOut + nDone, pThis->aPage.data() + pThis->nGiven, nPart);
        pThis->nGiven += nPart;
        nDone += nPart;
    }
    // The decoder takes an empty read with errno set for a failed one: the end of the pages it is given
    // (damage or a cut included) is the end of its stream.
    if (nDone == 0 && pThis->nState != VX_OGG_FILE_UNREADABLE) errno = 0;
    return nDone;
}

bool COggVorbisStream::M_OpenDecoder() {
    M_CloseDecoder();
    if (m_pPages == nullptr || !m_pPages->Restart()) return false;
    // No seek callback: the decoder reads the pages in order and never searches the file. Its headers
    // must lie within the bytes a start may read.
    const ov_callbacks callbacks = {M_PagesRead, nullptr, nullptr, nullptr};
    m_pPages->nLimit = m_pPages->nRead + VX_OGG_START_LOOKS_BYTES;
    m_bDecoderOpen = ov_open_callbacks(m_pPages, &m_Decoder, nullptr, 0, callbacks) == 0;
    m_pPages->nLimit = INT64_MAX;
    if (!m_bDecoderOpen) m_Decoder = {};  // a failed open cleared it already
    return m_bDecoderOpen;
}

int COggVorbisStream::GetVersion() const { return m_nVersion; }

int COggVorbisStream::GetChannels() const { return m_nChannels; }

int COggVorbisStream::GetFrequency() const { return m_nFrequency; }

int COggVorbisStream::GetPossibleBitRate() const { return m_nBitRate; }

const char* COggVorbisStream::GetVendor() const { return m_bInfo ? m_sVendor.c_str() : nullptr; }

int COggVorbisStream::GetCommentCount() const { return static_cast<int>(m_aComments.size()); }

const char* COggVorbisStream::GetComment(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCommentCount()) {
        return nullptr;
    }
    return m_aComments[static_cast<size_t>(nIndex)].c_str();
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
            pThis->m_nFileState = VX_OGG_FILE_UNREADABLE;
            pThis->m_nPlayableBytes = 0;
            pThis->m_nStartBytesRead = 0;
            pThis->m_nDecodedBytes.store(0);
            FILE* pFile = G_PlatOpenFile(pThis->m_szFileName, "rb");
            if (pFile == nullptr) {
                return VXC_RESULT_FAILED;
            }
            pThis->m_pPages = new PAGES_TYPE;
            PAGES_TYPE* pPages = pThis->m_pPages;
            pPages->pFile = pFile;
            // A look over the pages from the start, as far as a start may read: what the log can say of
            // the file. The decoder then reads from the start again, as it plays.
            pPages->nLimit = VX_OGG_START_LOOKS_BYTES;
            if (pPages->Restart()) {
                while (pPages->NextPage()) {
                }
            }
            pThis->m_nFileState = pPages->nState == kReading ? VX_OGG_FILE_LONG : pPages->nState;
            pThis->m_nPlayableBytes = pPages->nTaken;
            const bool bOpen = pThis->m_nPlayableBytes > 0 && pThis->M_OpenDecoder();
            pThis->m_nStartBytesRead = pPages->nRead;
            const vorbis_info* pInfo = bOpen ? ov_info(&pThis->m_Decoder, -1) : nullptr;
            const vorbis_comment* pComments = bOpen ? ov_comment(&pThis->m_Decoder, -1) : nullptr;
            if (pInfo == nullptr) {
                pThis->M_Close();
                return VXC_RESULT_FAILED;
            }
            pThis->m_bInfo = true;
            pThis->m_nVersion = pInfo->version;
            pThis->m_nChannels = pInfo->channels;
            pThis->m_nFrequency = static_cast<int>(pInfo->rate);
            pThis->m_nBitRate = static_cast<int>(pInfo->bitrate_nominal);
            if (pComments != nullptr) {
                pThis->m_sVendor = pComments->vendor != nullptr ? pComments->vendor : "";
                for (int i = 0; pComments->user_comments != nullptr && i < pComments->comments; ++i)
                    pThis->m_aComments.emplace_back(pComments->user_comments[i] != nullptr ? pComments->user_comments[i] : "");
            }
            return VXC_RESULT_OK;
        }
        case VX_AUDIO_STREAM_GET_FORMAT:
            if (!pThis->m_bInfo) {
                return 0;
            }
            return pThis->m_nChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        case VX_AUDIO_STREAM_GET_FREQUENCY:
            return pThis->m_nFrequency;
        case VX_AUDIO_STREAM_CLOSE:
            pThis->M_Close();
            return VXC_RESULT_OK;
        case VX_AUDIO_STREAM_READ: {
            if (!pThis->m_bDecoderOpen || pBuffer == nullptr || pBytesRead == nullptr || nBufferBytes < 0) {
                return VXC_RESULT_FAILED;
            }
            int nBitStream = 0;
            pThis->m_bDecodedSinceOpen = true;
            const long nRead = ov_read(&pThis->m_Decoder, pBuffer, nBufferBytes, 0, 2, 1, &nBitStream);
            if (nRead < 0) {
                return VXC_RESULT_FAILED;
            }
            pThis->m_nDecodedBytes.fetch_add(nRead);
            *pBytesRead = static_cast<int>(nRead);
            return VXC_RESULT_OK;
        }
        case VX_AUDIO_STREAM_REWIND:
            // The decoder cannot seek: it is opened again on the pages from the start (at once when
            // nothing was read since it opened).
            if (pThis->m_bDecoderOpen && !pThis->m_bDecodedSinceOpen) {
                return VXC_RESULT_OK;
            }
            return pThis->M_OpenDecoder() ? VXC_RESULT_OK : VXC_RESULT_FAILED;
        default:
            return VXC_RESULT_OK;
    }
}
