// Ogg Vorbis music streamed through a CAudioStream.
#include "engine/audio/vx_oggstream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_strfunc.h"
#include "engine/audio/vx_openal.h"
#include "platform/plat_file.h"

COggVorbisStream::COggVorbisStream()
    : m_szFileName{}, m_Decoder{}, m_pFile(nullptr), m_pInfo(nullptr), m_pComments(nullptr) {}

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
    m_pInfo = nullptr;
    m_pComments = nullptr;
}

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
                return VXC_RESULT_FAILED;
            }
            if (ov_open(pFile, &pThis->m_Decoder, nullptr, 0) < 0) {
                std::fclose(pFile);
                pThis->m_Decoder = {};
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

namespace {

// An Ogg page: "OggS", version 0, flags (4: the stream's last page), 20 more bytes of header (the
// checksum at 22), the segment count and the segment sizes, then the body.
constexpr size_t kOggHeader = 27;
constexpr size_t kOggChecksumAt = 22;

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first, starting from 0,
// over the whole page with its checksum field taken as zero. Read as polynomials over the two-element
// field (a byte's top bit the highest power), the checksum of bytes M is M * x^32 modulo
// P = x^32 + 0x04C11DB7.
constexpr uint32_t kOggPolynomial = 0x04C11DB7u;

struct OGG_CHECKSUM_TABLES_TYPE {
    uint32_t aForward[256];   // n * x^32 mod P: the checksum of one byte n
    uint32_t aBackward[256];  // n * x^-8 mod P (x has an inverse as P has a constant term)
};

constexpr OGG_CHECKSUM_TABLES_TYPE MakeChecksumTables() {
    OGG_CHECKSUM_TABLES_TYPE tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t nForward = n << 24;
        uint32_t nBackward = n;
        for (int nBit = 0; nBit < 8; ++nBit) {
            nForward = (nForward & 0x80000000u) != 0 ? (nForward << 1) ^ kOggPolynomial : nForward << 1;
            nBackward = (nBackward & 1u) != 0 ? ((nBackward ^ kOggPolynomial) >> 1) | 0x80000000u : nBackward >> 1;
        }
        tables.aForward[n] = nForward;
        tables.aBackward[n] = nBackward;
    }
    return tables;
}

constexpr OGG_CHECKSUM_TABLES_TYPE kChecksumTables = MakeChecksumTables();

// a * x^8 mod P.
uint32_t TimesX8(uint32_t a) { return (a << 8) ^ kChecksumTables.aForward[a >> 24]; }

// a * x^-8 mod P.
uint32_t OverX8(uint32_t a) { return (a >> 8) ^ kChecksumTables.aBackward[a & 0xFFu]; }

// a * b mod P, by the bits of a from the top (masks in place of branches: the bits are a file's).
uint32_t TimesModP(uint32_t a, uint32_t b) {
    uint32_t nProduct = 0;
    for (int nBit = 31; nBit >= 0; --nBit) {
        nProduct = (nProduct << 1) ^ (kOggPolynomial & (0u - (nProduct >> 31)));
        nProduct ^= b & (0u - ((a >> nBit) & 1u));
    }
    return nProduct;
}

// The last whole page in the bytes whose checksum matches: its offset, and its size to *pPage; npos when
// there is none. "OggS" may stand anywhere (inside a page's data, or every few bytes of a made-up file),
// so every offset is tried, from the end back, each in a few steps whatever the size of the page it would
// start. The walk keeps for each distance d from the end the sum of the last d bytes (the sizes in a
// segment table add up to the difference of two such sums) and U(d) = (the last d bytes) * x^(32 - 8d)
// mod P, which is U(d - 1) * x^-8 + (the byte at d) * x^24. The checksum of the stretch from distance d
// to distance e is then U(d) * x^(8(d - e)) + U(e); taking a page's checksum field F (read big-end first)
// as zero adds F * x^(8(page size - 22)).
size_t FindLastOggPage(const std::string& sBytes, size_t* pPage) {
    const auto* p = reinterpret_cast<const unsigned char*>(sBytes.data());
    const size_t nSize = sBytes.size();
    struct STEP_TYPE {
        uint32_t nTail;   // U(d)
        uint32_t nSum;    // of the d bytes
        uint32_t nPower;  // x^(8d) mod P
    };
    std::vector<STEP_TYPE> aSteps;  // by the distance d from the end
    aSteps.reserve(nSize + 1);
    aSteps.push_back({0, 0, 1});
    for (size_t nAt = nSize; nAt-- > 0;) {
        const STEP_TYPE& next = aSteps.back();
        aSteps.push_back({OverX8(next.nTail) ^ (static_cast<uint32_t>(p[nAt]) << 24), next.nSum + p[nAt],
                          TimesX8(next.nPower)});
        if (nAt + kOggHeader > nSize || std::memcmp(p + nAt, "OggS", 4) != 0 || p[nAt + 4] != 0) {
            continue;
        }
        const size_t nSegments = p[nAt + kOggHeader - 1];
        const size_t nTable = nAt + kOggHeader;
        if (nTable + nSegments > nSize) {
            continue;
        }
        const size_t nPage =
            kOggHeader + nSegments + aSteps[nSize - nTable].nSum - aSteps[nSize - nTable - nSegments].nSum;
        if (nAt + nPage > nSize) {
            continue;
        }
        const unsigned char* pField = p + nAt + kOggChecksumAt;
        const uint32_t nStored = static_cast<uint32_t>(pField[0]) | (static_cast<uint32_t>(pField[1]) << 8) |
                                 (static_cast<uint32_t>(pField[2]) << 16) | (static_cast<uint32_t>(pField[3]) << 24);
        const uint32_t nField = (static_cast<uint32_t>(pField[0]) << 24) | (static_cast<uint32_t>(pField[1]) << 16) |
                                (static_cast<uint32_t>(pField[2]) << 8) | static_cast<uint32_t>(pField[3]);
        const size_t nFrom = nSize - nAt;
        const uint32_t nChecksum = TimesModP(aSteps[nFrom].nTail, aSteps[nPage].nPower) ^
                                   aSteps[nFrom - nPage].nTail ^
                                   TimesModP(nField, aSteps[nPage - kOggChecksumAt].nPower);
        if (nChecksum == nStored) {
            *pPage = nPage;
            return nAt;
        }
    }
    return std::string::npos;
}

}  // namespace

int G_OggCheckFile(const char* szFileName) {
    if (szFileName == nullptr) {
        return VX_OGG_FILE_UNREADABLE;
    }
    FILE* pFile = G_PlatOpenFile(szFileName, "rb");
    if (pFile == nullptr) {
        return VX_OGG_FILE_UNREADABLE;
    }
    constexpr long kTail = 65536 + static_cast<long>(kOggHeader) + 255;  // longer than the longest page
    constexpr unsigned char kEndOfStream = 4;
    int nState = VX_OGG_FILE_UNREADABLE;
    std::string sTail;
    long nSize = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0) {
        nSize = std::ftell(pFile);
    }
    if (nSize == 0) {
        nState = VX_OGG_FILE_EMPTY;
    } else if (nSize > 0 && nSize < 4) {
        nState = VX_OGG_FILE_NOT_OGG;
    } else if (nSize > 0) {
        char aHead[4] = {};
        const long nStart = nSize > kTail ? nSize - kTail : 0;
        sTail.resize(static_cast<size_t>(nSize - nStart));
        const bool bRead = std::fseek(pFile, 0, SEEK_SET) == 0 && std::fread(aHead, 1, 4, pFile) == 4 &&
                           std::fseek(pFile, nStart, SEEK_SET) == 0 &&
                           std::fread(sTail.data(), 1, sTail.size(), pFile) == sTail.size();
        if (!bRead) {
            nState = VX_OGG_FILE_UNREADABLE;
        } else if (std::memcmp(aHead, "OggS", 4) != 0) {
            nState = VX_OGG_FILE_NOT_OGG;
        } else {
            // The last whole page that starts in the tail must end the file and be marked as the end. A page
            // counts only when its checksum matches.
            size_t nPage = 0;
            const size_t nLast = FindLastOggPage(sTail, &nPage);
            nState = nLast != std::string::npos && nLast + nPage == sTail.size() &&
                             (static_cast<unsigned char>(sTail[nLast + 5]) & kEndOfStream) != 0
                         ? VX_OGG_FILE_WHOLE
                         : VX_OGG_FILE_CUT;
        }
    }
    std::fclose(pFile);
    return nState;
}
