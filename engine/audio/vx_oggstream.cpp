// Ogg Vorbis music streamed through a CAudioStream.
#include "engine/audio/vx_oggstream.h"

#include <cstring>
#include <string>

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

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first, starting from 0,
// over the whole page with its checksum field taken as zero.
uint32_t OggPageChecksum(const unsigned char* p, size_t nSize) {
    uint32_t nCrc = 0;
    for (size_t i = 0; i < nSize; ++i) {
        const uint32_t nByte = i >= 22 && i < 26 ? 0 : p[i];
        nCrc ^= nByte << 24;
        for (int nBit = 0; nBit < 8; ++nBit) {
            nCrc = (nCrc & 0x80000000u) != 0 ? (nCrc << 1) ^ 0x04C11DB7u : nCrc << 1;
        }
    }
    return nCrc;
}

// The size of the whole page that starts at nAt in the bytes; 0 when none does (no page header there, the
// page runs past the bytes, or its checksum does not match).
size_t OggPageSize(const std::string& sBytes, size_t nAt) {
    if (nAt + kOggHeader > sBytes.size() || sBytes.compare(nAt, 4, "OggS") != 0 || sBytes[nAt + 4] != 0) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(sBytes.data()) + nAt;
    const size_t nSegments = p[26];
    size_t nPage = kOggHeader + nSegments;
    if (nAt + nPage > sBytes.size()) {
        return 0;
    }
    for (size_t i = 0; i < nSegments; ++i) {
        nPage += p[kOggHeader + i];
    }
    if (nAt + nPage > sBytes.size()) {
        return 0;
    }
    const uint32_t nStored = static_cast<uint32_t>(p[22]) | (static_cast<uint32_t>(p[23]) << 8) |
                             (static_cast<uint32_t>(p[24]) << 16) | (static_cast<uint32_t>(p[25]) << 24);
    return OggPageChecksum(p, nPage) == nStored ? nPage : 0;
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
            // counts only when its checksum matches: "OggS" may as well stand inside a page's data.
            nState = VX_OGG_FILE_CUT;
            size_t nLast = sTail.size();
            while (nLast > 0 && (nLast = sTail.rfind("OggS", nLast - 1)) != std::string::npos) {
                const size_t nPage = OggPageSize(sTail, nLast);
                if (nPage == 0) {
                    continue;
                }
                const auto* p = reinterpret_cast<const unsigned char*>(sTail.data()) + nLast;
                if (nLast + nPage == sTail.size() && (p[5] & kEndOfStream) != 0) {
                    nState = VX_OGG_FILE_WHOLE;
                }
                break;
            }
        }
    }
    std::fclose(pFile);
    return nState;
}
