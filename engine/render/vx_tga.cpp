#include "engine/render/vx_tga.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"

#include "platform/plat_file.h"

namespace {

uint16_t P_TGAWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void P_PutTGAWord(uint8_t* p, uint16_t n) {
    p[0] = static_cast<uint8_t>(n & 0xFF);
    p[1] = static_cast<uint8_t>(n >> 8);
}

bool P_IsKnownImageType(uint8_t nType) {
    return nType == VX_TGA_TRUE_COLOR || nType == VX_TGA_GREY || nType == VX_TGA_RLE_TRUE_COLOR ||
           nType == VX_TGA_RLE_GREY;
}

// Reads the header and checks it as G_LoadTGAHeader does; the file stays open.
int P_ReadTGAHeader(FILE* pFile, VX_TGA_HEADER_TYPE* pHeader) {
    uint8_t aBytes[VX_TGA_HEADER_SIZE] = {};
    const size_t nRead = fread(aBytes, 1, sizeof(aBytes), pFile);
    G_ParseTGAHeader(aBytes, pHeader);
    if (nRead != sizeof(aBytes)) return VXC_RESULT_BAD_DATA;
    if (!P_IsKnownImageType(pHeader->nImageType) || pHeader->nColorMapType != 0) return VXC_RESULT_BAD_DATA;
    return VXC_RESULT_OK;
}

std::atomic<CLog*> g_pTGANoticeLog{nullptr};

// A file that cannot give what its header promises: said on the standard error stream and in the notice log.
void P_ReportShortTGA(const char* szPath) {
    std::fprintf(stderr, "G_LoadTGA: \"%s\" is shorter than its header says; not loaded.\n", szPath);
    if (CLog* pLog = g_pTGANoticeLog.load()) {
        pLog->PrintF("G_LoadTGA: \"%s\" is shorter than its header says; not loaded.\r\n", szPath);
    }
}

// The rest of a file read in large pieces, one byte or a span at a time; bytes past the end read as 0xFF
// and mark the source as run dry.
class CByteSource {
public:
    explicit CByteSource(FILE* pFile) : m_pFile(pFile) {}
    uint8_t Next() {
        if (m_nPos == m_nEnd && !M_Fill()) {
            m_bDry = true;
            return 0xFF;
        }
        return m_aBuffer[m_nPos++];
    }
    // Copies nCount bytes (0xFF for those past the end) into pOut.
    void Take(uint8_t* pOut, uint32_t nCount) {
        while (nCount > 0) {
            if (m_nPos == m_nEnd && !M_Fill()) {
                memset(pOut, 0xFF, nCount);
                m_bDry = true;
                return;
            }
            const uint32_t nPart = nCount < m_nEnd - m_nPos ? nCount : m_nEnd - m_nPos;
            memcpy(pOut, m_aBuffer + m_nPos, nPart);
            m_nPos += nPart;
            pOut += nPart;
            nCount -= nPart;
        }
    }
    // True once a byte was asked for past the end of the file.
    bool IsDry() const { return m_bDry; }
    void ClearDry() { m_bDry = false; }

private:
    bool M_Fill() {
        if (m_bDone) return false;
        m_nPos = 0;
        m_nEnd = static_cast<uint32_t>(fread(m_aBuffer, 1, sizeof(m_aBuffer), m_pFile));
        if (m_nEnd == 0) m_bDone = true;
        return m_nEnd > 0;
    }

    FILE* m_pFile;
    uint8_t m_aBuffer[65536];
    uint32_t m_nPos = 0;
    uint32_t m_nEnd = 0;
    bool m_bDone = false;
    bool m_bDry = false;
};

// Run-length pixel data: packets of a count byte and one pixel (a run) or count pixels (raw). Bytes past
// the end of the file read as 0xFF; nothing is written past the buffer. False when the file ended before
// the picture was whole (raw pixels past the picture's end, which are dropped, may be missing).
bool P_DecodeRLE(CByteSource& in, uint8_t* pBuffer, uint32_t nSize, uint32_t nPixelBytes) {
    uint32_t nWritten = 0;
    uint8_t aPixel[4];
    uint8_t aDiscard[4 * 128];
    while (nWritten < nSize) {
        const uint8_t c = in.Next();
        if (nPixelBytes == 0) break;  // pixels of no bytes fill nothing
        if (c >= 128) {
            in.Take(aPixel, nPixelBytes);
            const uint32_t nRun = static_cast<uint32_t>(c - 127) * nPixelBytes;
            const uint32_t nFill = nRun < nSize - nWritten ? nRun : nSize - nWritten;
            if (nPixelBytes == 1) {
                memset(pBuffer + nWritten, aPixel[0], nFill);
            } else {
                for (uint32_t n = 0; n < nFill; ++n) pBuffer[nWritten + n] = aPixel[n % nPixelBytes];
            }
            nWritten += nFill;
        } else {
            // Raw pixels: straight into the buffer; what does not fit is read and dropped.
            const uint32_t nRaw = static_cast<uint32_t>(c + 1) * nPixelBytes;
            const uint32_t nKeep = nRaw < nSize - nWritten ? nRaw : nSize - nWritten;
            in.Take(pBuffer + nWritten, nKeep);
            if (in.IsDry()) return false;
            if (nRaw > nKeep) {
                in.Take(aDiscard, nRaw - nKeep);
                in.ClearDry();
            }
            nWritten += nKeep;
        }
        if (in.IsDry()) return false;
    }
    return true;
}

}  // namespace

void G_ParseTGAHeader(const uint8_t* pBytes, VX_TGA_HEADER_TYPE* pHeader) {
    pHeader->nIdLength = pBytes[0];
    pHeader->nColorMapType = pBytes[1];
    pHeader->nImageType = pBytes[2];
    pHeader->nColorMapFirst = P_TGAWord(pBytes + 3);
    pHeader->nColorMapLength = P_TGAWord(pBytes + 5);
    pHeader->nColorMapBits = pBytes[7];
    pHeader->nXOrigin = P_TGAWord(pBytes + 8);
    pHeader->nYOrigin = P_TGAWord(pBytes + 10);
    pHeader->nWidth = P_TGAWord(pBytes + 12);
    pHeader->nHeight = P_TGAWord(pBytes + 14);
    pHeader->nBitsPerPixel = pBytes[16];
    pHeader->nDescriptor = pBytes[17];
}

void G_StoreTGAHeader(const VX_TGA_HEADER_TYPE* pHeader, uint8_t* pBytes) {
    pBytes[0] = pHeader->nIdLength;
    pBytes[1] = pHeader->nColorMapType;
    pBytes[2] = pHeader->nImageType;
    P_PutTGAWord(pBytes + 3, pHeader->nColorMapFirst);
    P_PutTGAWord(pBytes + 5, pHeader->nColorMapLength);
    pBytes[7] = pHeader->nColorMapBits;
    P_PutTGAWord(pBytes + 8, pHeader->nXOrigin);
    P_PutTGAWord(pBytes + 10, pHeader->nYOrigin);
    P_PutTGAWord(pBytes + 12, pHeader->nWidth);
    P_PutTGAWord(pBytes + 14, pHeader->nHeight);
    pBytes[16] = pHeader->nBitsPerPixel;
    pBytes[17] = pHeader->nDescriptor;
}

void G_TGASetNoticeLog(CLog* pLog) { g_pTGANoticeLog.store(pLog); }

int G_LoadTGAHeader(const char* szPath, VX_TGA_HEADER_TYPE* pHeader) {
    if (!szPath || !pHeader) return VXC_RESULT_BAD_PARAMS;
    FILE* pFile = G_PlatOpenFile(szPath, "rb");
    if (!pFile) return VXC_RESULT_LOAD_FAILED;
    const int nResult = P_ReadTGAHeader(pFile, pHeader);
    fclose(pFile);
    return nResult;
}

int G_LoadTGA(const char* szPath, CImage* pImage) {
    if (!szPath || !pImage) return VXC_RESULT_BAD_PARAMS;
    FILE* pFile = G_PlatOpenFile(szPath, "rb");
    if (!pFile) return VXC_RESULT_LOAD_FAILED;
    VX_TGA_HEADER_TYPE h{};
    int nResult = P_ReadTGAHeader(pFile, &h);
    const uint32_t nBytesPerPixel = h.nBitsPerPixel / 8u;
    const uint64_t nSize = static_cast<uint64_t>(h.nWidth) * h.nHeight * nBytesPerPixel;
    if (nResult == VXC_RESULT_OK && nSize > VX_TGA_MAX_PIXEL_BYTES) nResult = VXC_RESULT_BAD_DATA;
    if (nResult != VXC_RESULT_OK) {
        fclose(pFile);
        return nResult;
    }
    const bool bColor = h.nImageType == VX_TGA_TRUE_COLOR || h.nImageType == VX_TGA_RLE_TRUE_COLOR;
    const VX_IMAGE_FMT_ENUM eFormat =
        !bColor ? VX_IMAGE_FMT_GRAY : (h.nBitsPerPixel == 32 ? VX_IMAGE_FMT_RGBA : VX_IMAGE_FMT_RGB);
    // The pixels go straight into the block the image takes over: no second buffer and no copy.
    if (h.nWidth == 0 || h.nHeight == 0 || nBytesPerPixel == 0) {
        fclose(pFile);
        return VXC_RESULT_BAD_PARAMS;
    }
    const uint32_t nBufferSize = static_cast<uint32_t>(nSize);
    uint8_t* pBuffer = static_cast<uint8_t*>(G_GetMemoryManager()->Alloc(nBufferSize));
    if (!pBuffer) {
        fclose(pFile);
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    // The id field; a seek past the end only leaves nothing more to read.
    fseek(pFile, h.nIdLength, SEEK_CUR);
    bool bWhole = true;
    if (h.nImageType == VX_TGA_TRUE_COLOR || h.nImageType == VX_TGA_GREY) {
        bWhole = fread(pBuffer, 1, nBufferSize, pFile) == nBufferSize;
    } else {
        CByteSource* pSource = new (std::nothrow) CByteSource(pFile);
        if (!pSource) {
            G_GetMemoryManager()->Free(pBuffer);
            fclose(pFile);
            return VXC_RESULT_OUT_OF_MEMORY;
        }
        bWhole = P_DecodeRLE(*pSource, pBuffer, nBufferSize, nBytesPerPixel < 4 ? nBytesPerPixel : 4);
        delete pSource;
    }
    fclose(pFile);
    if (!bWhole) {
        // Half a picture is no picture: the missing part would show as black or white.
        P_ReportShortTGA(szPath);
        G_GetMemoryManager()->Free(pBuffer);
        return VXC_RESULT_BAD_DATA;
    }

    nResult = pImage->Adopt(h.nWidth, h.nHeight, h.nBitsPerPixel, eFormat, pBuffer);
    if (nResult != VXC_RESULT_OK) {
        G_GetMemoryManager()->Free(pBuffer);
        return nResult;
    }

    if (h.nDescriptor & 0x20) nResult = pImage->FlipVertical();
    else if (h.nDescriptor & 0x10) nResult = pImage->FlipHorizontal();
    if (nResult != VXC_RESULT_OK) return nResult;

    if (pImage->GetDepth() == 16) pImage->Swap16Modes();  // only colour formats are changed
    else if (pImage->GetDepth() > 16) pImage->SwapRedBlue();
    return VXC_RESULT_OK;
}

int G_SaveTGA(const char* szPath, const CImage* pImage) {
    if (!szPath || !pImage || !pImage->GetPixels() || pImage->GetBufferSize() == 0) return VXC_RESULT_BAD_PARAMS;
    const uint8_t nDepth = pImage->GetDepth();
    const VX_IMAGE_FMT_ENUM eFormat = pImage->GetFormat();
    VX_TGA_HEADER_TYPE h{};
    if ((eFormat == VX_IMAGE_FMT_GRAY && (nDepth == 8 || nDepth == 16)) ||
        (eFormat == VX_IMAGE_FMT_GRAY_ALPHA && nDepth == 16))
        h.nImageType = VX_TGA_GREY;
    else if ((eFormat == VX_IMAGE_FMT_RGB && (nDepth == 16 || nDepth == 24)) ||
             (eFormat == VX_IMAGE_FMT_RGBA && nDepth == 32))
        h.nImageType = VX_TGA_TRUE_COLOR;
    else
        return VXC_RESULT_BAD_FORMAT;
    h.nWidth = pImage->GetWidth();
    h.nHeight = pImage->GetHeight();
    h.nBitsPerPixel = nDepth;
    h.nDescriptor = nDepth == 32 ? 8 : 0;  // alpha bits; rows bottom first, left to right

    std::vector<uint8_t> aFile(VX_TGA_HEADER_SIZE + static_cast<size_t>(pImage->GetBufferSize()));
    G_StoreTGAHeader(&h, aFile.data());
    uint8_t* pOut = aFile.data() + VX_TGA_HEADER_SIZE;
    memcpy(pOut, pImage->GetPixels(), pImage->GetBufferSize());
    const uint32_t nPixels = static_cast<uint32_t>(h.nWidth) * h.nHeight;
    if (h.nImageType == VX_TGA_TRUE_COLOR && nDepth == 16) {
        for (uint32_t i = 0; i < nPixels; ++i) {
            const uint32_t w = P_TGAWord(pOut + 2 * i);
            const uint32_t r = (w >> 11) & 0x1F, g = (w >> 6) & 0x1F, b = (w >> 1) & 0x1F;
            P_PutTGAWord(pOut + 2 * i, static_cast<uint16_t>((r << 10) | (g << 5) | b));
        }
    } else if (h.nImageType == VX_TGA_TRUE_COLOR) {
        const uint32_t nBpp = nDepth / 8u;
        for (uint32_t i = 0; i < nPixels; ++i) std::swap(pOut[i * nBpp], pOut[i * nBpp + 2]);
    }
    return G_PlatWriteFileAtomic(szPath, aFile.data(), aFile.size());
}
