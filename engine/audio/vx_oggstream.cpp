// Ogg Vorbis music streamed through a CAudioStream.
#include "engine/audio/vx_oggstream.h"

#include <cstring>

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
