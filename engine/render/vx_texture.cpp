/*
 * Turns TGA files or in-memory images into OpenGL textures and keeps them in a fixed-capacity
 * pool. CreateFromFile loads the TGA and hands the whole picture to CreateFromImage.
 * CreateFromImage works on a private copy: it checks the allowed sizes, optionally shrinks the
 * copy, creates and binds a texture name, picks internal and pixel formats (converting the copy
 * where needed), and uploads it. It adds the upload to the global video-memory count, which Delete
 * takes off again. Copying a CTexture moves the duty of deleting the OpenGL texture to the copy.
 * CTexturePool builds CTexture objects in raw pool slots and looks them up by handle or by file
 * name.
 */
#include "engine/render/vx_texture.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

#include "core/vxc_filestring.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_tga.h"

// The target enum is used in place of OpenGL's target values, so compilation stops if the two ever
// differ.
static_assert(VX_TEXTURE_TARGET_1D == GL_TEXTURE_1D && VX_TEXTURE_TARGET_2D == GL_TEXTURE_2D);

namespace {

constexpr int P_SIZE_COUNT = 12;
// Allowed sides, and per side index the side after reduction: {quarter, half, full}.
constexpr int P_aSizes[P_SIZE_COUNT] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
// Row i belongs to P_aSizes[i]; for example, side 512 (index 9) reduces to 128 at quarter and 256
// at half. Sides 1 and 2 cannot shrink below 1.
constexpr int P_aReduced[P_SIZE_COUNT][3] = {
    {1, 1, 1},       {1, 1, 2},       {1, 2, 4},        {2, 4, 8},         {4, 8, 16},         {8, 16, 32},
    {16, 32, 64},    {32, 64, 128},   {64, 128, 256},   {128, 256, 512},   {256, 512, 1024},   {512, 1024, 2048},
};

// True when width x height is an allowed texture size: a square of a listed side, or one row of a listed
// width. The index of the side is written when asked for.
bool P_GetTextureSizeIndex(int nWidth, int nHeight, int* pIndex) {
    // 64x1 passes as a row (index 6), and 256x128 fails here. 1x1 counts as square, but its height
    // of 1 later makes it one-dimensional.
    if (nWidth != nHeight && nHeight != 1) return false;
    for (int i = 0; i < P_SIZE_COUNT; ++i) {
        if (P_aSizes[i] == nWidth) {
            if (pIndex) *pIndex = i;
            return true;
        }
    }
    return false;
}

char* P_CopyText(const char* szText) {
    const size_t nLength = strlen(szText);
    // Alloc takes a 32-bit size, so nLength + 1 must fit; otherwise the result is null, as it is
    // when allocation fails.
    if (nLength >= 0xFFFFFFFFu) return nullptr;
    char* p = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nLength + 1)));
    if (p) memcpy(p, szText, nLength + 1);
    return p;
}

// The internal format, pixel format and conversions for an image; 1, 29 for a combination the engine does
// not upload, 30 when a conversion fails.
int P_ChooseFormats(CImage* pImage, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth, bool bAlpha, VX_TEXTURE_INTERNAL_ENUM* pInternal,
                    VX_TEXTURE_PIXEL_ENUM* pPixel) {
    // The conversions below change the image in place, which is why callers pass their working
    // copy.
    const uint8_t nBits = pImage->GetDepth();
    switch (pImage->GetFormat()) {
        case VX_IMAGE_FMT_GRAY:
            if (nBits != 8) return VXC_RESULT_BAD_FORMAT;
            if (bAlpha) {
                // Grey with alpha is expanded into grey plus alpha channels before the
                // luminance-alpha formats are chosen.
                if (!pImage->ConvertGrayToGrayAlpha()) return VXC_RESULT_CONVERT_FAILED;
                *pInternal = eDepth == VX_TEXTURE_LOAD_DEPTH_DEFAULT ? VX_TEXTURE_INTERNAL_LUMINANCE_ALPHA
                                                                     : VX_TEXTURE_INTERNAL_LUMINANCE8_ALPHA8;
                *pPixel = VX_TEXTURE_PIXEL_LUMINANCE_ALPHA;
            } else {
                *pInternal = eDepth == VX_TEXTURE_LOAD_DEPTH_DEFAULT ? VX_TEXTURE_INTERNAL_LUMINANCE
                                                                     : VX_TEXTURE_INTERNAL_LUMINANCE8;
                *pPixel = VX_TEXTURE_PIXEL_LUMINANCE;
            }
            return VXC_RESULT_OK;
        case VX_IMAGE_FMT_RGB: {
            if (nBits != 16 && nBits != 24 && nBits != 32) return VXC_RESULT_BAD_FORMAT;
            bool bRGBA = nBits == 32;
            // 16-bit colour is first widened to 24 bits, so a 16-bit image with alpha goes 16 to
            // 24 to RGBA.
            if (nBits == 16 && !pImage->ConvertRGB16ToRGB24()) return VXC_RESULT_CONVERT_FAILED;
            if (!bRGBA && bAlpha) {
                // The new alpha channel is built from the red channel.
                if (!pImage->ConvertRGB24ToRGBA(VX_IMAGE_CHANNEL_RED)) return VXC_RESULT_CONVERT_FAILED;
                bRGBA = true;
            }
            if (bRGBA) {
                *pInternal = eDepth == VX_TEXTURE_LOAD_DEPTH_32 ? VX_TEXTURE_INTERNAL_RGBA8 : VX_TEXTURE_INTERNAL_RGBA;
                *pPixel = VX_TEXTURE_PIXEL_RGBA;
            } else {
                *pInternal = eDepth == VX_TEXTURE_LOAD_DEPTH_16   ? VX_TEXTURE_INTERNAL_RGB5
                             : eDepth == VX_TEXTURE_LOAD_DEPTH_32 ? VX_TEXTURE_INTERNAL_RGB8
                                                                  : VX_TEXTURE_INTERNAL_RGB;
                *pPixel = VX_TEXTURE_PIXEL_RGB;
            }
            return VXC_RESULT_OK;
        }
        case VX_IMAGE_FMT_RGBA:
            if (nBits != 32) return VXC_RESULT_BAD_FORMAT;
            *pInternal = eDepth == VX_TEXTURE_LOAD_DEPTH_32 ? VX_TEXTURE_INTERNAL_RGBA8 : VX_TEXTURE_INTERNAL_RGBA;
            *pPixel = VX_TEXTURE_PIXEL_RGBA;
            return VXC_RESULT_OK;
        default:
            // An image format outside these three has its pixels freed before the error is
            // returned.
            pImage->Delete();
            return VXC_RESULT_BAD_FORMAT;
    }
}

// Whether a name is a full path, and the "name.extension" of a full path (false when it cannot be split).
bool P_IsFullPath(const char* szName) { return G_IsFileStringValid(szName); }

bool P_NameOfPath(const char* szPath, char* szOut, size_t nSize) {
    FILE_STRING_PARSE_TYPE parse;
    if (G_ParseFileString(szPath, &parse) != VXC_RESULT_OK) return false;
    const size_t nName = strlen(parse.szFileName), nExt = strlen(parse.szExtension);
    // Room is needed for the name, the dot, the extension and the terminator; "font" and "tga"
    // need 9 bytes.
    if (nName + 1 + nExt + 1 > nSize) return false;
    memcpy(szOut, parse.szFileName, nName);
    szOut[nName] = '.';
    memcpy(szOut + nName + 1, parse.szExtension, nExt + 1);
    return true;
}

}  // namespace

// ---- CTexture

CTexture::CTexture()
    : M_bCreated(false),
      M_bOwner(true),
      M_szFileName(nullptr),
      M_nHandle(0),
      M_eTarget(VX_TEXTURE_TARGET_2D),
      M_eFormat(static_cast<VX_TEXTURE_PIXEL_ENUM>(0)),
      M_nSize(0),
      M_nVideoBytes(0),
      M_bMipmaps(true),
      M_fPriority(0.5f) {}

CTexture::CTexture(CTexture& other) : CTexture() { M_CopyFrom(other); }

CTexture& CTexture::operator=(CTexture& other) {
    // Without this guard, Delete and M_FreeName would destroy the very data about to be copied.
    if (this == &other) return *this;
    Delete();
    // Delete frees the name only for a created texture; this call also frees it for one that was
    // never created.
    M_FreeName();
    M_CopyFrom(other);
    return *this;
}

CTexture::~CTexture() {
    if (M_bCreated && M_bOwner) Delete();
    // A texture that handed its OpenGL texture on still owns its copy of the name.
    M_FreeName();
}

void CTexture::M_CopyFrom(CTexture& other) {
    M_bCreated = other.M_bCreated;
    M_nHandle = other.M_nHandle;
    M_eTarget = other.M_eTarget;
    M_eFormat = other.M_eFormat;
    M_nSize = other.M_nSize;
    M_nVideoBytes = other.M_nVideoBytes;
    M_bMipmaps = other.M_bMipmaps;
    M_fPriority = other.M_fPriority;
    // The copy gets its own name string, so both objects free their own; a failed allocation
    // leaves the copy unnamed.
    M_szFileName = other.M_szFileName ? P_CopyText(other.M_szFileName) : nullptr;
    M_bOwner = true;
    // The source keeps its handle and stays created; only its owner flag drops, so its destructor
    // leaves the OpenGL texture alone.
    other.M_bOwner = false;
}

void CTexture::M_FreeName() {
    G_GetMemoryManager()->Free(M_szFileName);
    M_szFileName = nullptr;
}

void CTexture::Delete() {
    // A texture that was never created keeps its name here.
    if (!M_bCreated) return;
    const GLuint nName = M_nHandle;
    glDeleteTextures(1, &nName);
    // Takes off exactly the bytes CreateFromImage added for this texture.
    G_SubtractFromVRAMTotal(M_nVideoBytes);
    M_bCreated = false;
    M_bOwner = true;
    M_nHandle = 0;
    M_eTarget = VX_TEXTURE_TARGET_2D;
    M_eFormat = static_cast<VX_TEXTURE_PIXEL_ENUM>(0);
    M_nSize = 0;
    M_nVideoBytes = 0;
    M_FreeName();
}

bool CTexture::IsInVRAM() const {
    if (!M_bCreated) return false;
    const GLuint nName = M_nHandle;
    GLboolean bResident = GL_FALSE;
    // With a single texture the answer is GL_TRUE, or GL_FALSE with the flag filled in.
    if (glAreTexturesResident(1, &nName, &bResident) == GL_TRUE) return true;
    return bResident == GL_TRUE;
}

int CTexture::CreateFromFile(CRenderer* pRenderer, const char* szPath, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth,
                             VX_TEXTURE_LOAD_QUALITY nQuality, VX_TEXTURE_LOAD_SOURCE_ENUM eSource) {
    // The old texture is released even when the parameters turn out to be null, unlike
    // CreateFromImage.
    Delete();
    if (!pRenderer || !szPath) return VXC_RESULT_BAD_PARAMS;
    CImage image;
    const int nResult = G_LoadTGA(szPath, &image);
    if (nResult != VXC_RESULT_OK) return nResult;
    RECT_TYPE rect{0, 0, image.GetWidth(), image.GetHeight()};
    // The path becomes the texture's name, which IsTextureLoaded compares against later; the
    // rectangle is local, so any write-back is discarded.
    return CreateFromImage(pRenderer, &image, &rect, szPath, eDepth, nQuality, eSource);
}

int CTexture::CreateFromImage(CRenderer* pRenderer, const CImage* pImage, RECT_TYPE* pRect, const char* szName,
                              VX_TEXTURE_LOAD_DEPTH_ENUM eDepth, VX_TEXTURE_LOAD_QUALITY nQuality,
                              VX_TEXTURE_LOAD_SOURCE_ENUM eSource) {
    // Checked before Delete, so null input leaves an existing texture untouched.
    if (!pRenderer || !pImage || !pImage->GetPixels()) return VXC_RESULT_BAD_PARAMS;
    Delete();

    CImage work;
    int nResult = VXC_RESULT_OK;
    if (pRect) {
        if (pRect->right <= pRect->left || pRect->bottom <= pRect->top) return VXC_RESULT_BAD_SIZE;
        // With a rectangle, only that part is copied; for example, {0,0,256,256} of a 512 sheet
        // gives a 256 square.
        nResult = pImage->CreateSubImage(&work, pRect);
        if (nResult != VXC_RESULT_OK) return nResult;
    } else {
        work = *pImage;
        // The copy can come out without pixels, for example when copying fails, and that is
        // reported as bad data.
        if (!work.GetPixels()) return VXC_RESULT_BAD_DATA;
    }

    const int nWidth = work.GetWidth(), nHeight = work.GetHeight();
    int nIndex = 0;
    // The size rule applies to the copy, so a rectangle must itself be an allowed size.
    if (!P_GetTextureSizeIndex(nWidth, nHeight, &nIndex)) return VXC_RESULT_BAD_SIZE;
    const bool b1D = nHeight == 1;

    int nSide = nWidth;
    // One-row textures are never reduced. A quality that is neither full nor quarter means half.
    if (!b1D && nQuality != VX_TEXTURE_LOAD_QUALITY_FULL) {
        nSide = P_aReduced[nIndex][nQuality == VX_TEXTURE_LOAD_QUALITY_QUARTER ? 0 : 1];
        nResult = work.Resize(static_cast<int16_t>(nSide), static_cast<int16_t>(nSide));
        if (nResult != VXC_RESULT_OK) return nResult;
        if (pRect) {
            const int nScale = nWidth / nSide;
            pRect->left *= nScale;
            pRect->top *= nScale;
            pRect->right *= nScale;
            pRect->bottom *= nScale;
        }
    }

    // Unit 0 is made active first so that the binds and uploads below act on it.
    pRenderer->TexEnvSet(VX_TEXTURE_UNIT_0);
    const uint32_t nHandle = pRenderer->TexCreate();
    if (nHandle == 0) return VXC_RESULT_BAD_HANDLE;
    pRenderer->TexPriority(nHandle, M_fPriority);
    // The other target on unit 0 is bound to 0, so only the new texture stays bound there.
    if (b1D) {
        pRenderer->TexBind(0);
        pRenderer->TexBind1D(nHandle);
    } else {
        pRenderer->TexBind1D(0);
        pRenderer->TexBind(nHandle);
    }
    // Mipmaps, when wanted, come from the upload calls' last argument, not from automatic
    // generation.
    pRenderer->TexAutoGenMipmaps(false);
    pRenderer->TexFilter(M_bMipmaps ? VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR : VX_TEXTURE_FILTER_LINEAR);
    if (b1D) {
        // The renderer's filter setting reaches the 2D target only. Without mipmaps a one-row texture would
        // keep OpenGL's mipmapped default minification filter, stay incomplete and never be sampled.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, M_bMipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR);
    }

    // Every failure from here on gives the texture name back.
    auto Fail = [&](int nCode, uint32_t nVideoBytes) {
        G_SubtractFromVRAMTotal(nVideoBytes);
        pRenderer->TexDelete(nHandle);
        return nCode;
    };
    VX_TEXTURE_INTERNAL_ENUM eInternal = VX_TEXTURE_INTERNAL_RGB;
    VX_TEXTURE_PIXEL_ENUM ePixel = VX_TEXTURE_PIXEL_RGB;
    // Only bit 0 of the source flags asks for alpha.
    nResult = P_ChooseFormats(&work, eDepth, (eSource & VX_TEXTURE_LOAD_SOURCE_ALPHA) != 0, &eInternal, &ePixel);
    // No bytes have been counted yet, so 0 is taken off.
    if (nResult != VXC_RESULT_OK) return Fail(nResult, 0);

    // Counts twice the copy's buffer size after conversion; a 1000-byte buffer counts as 2000.
    const uint32_t nVideoBytes = 2u * work.GetBufferSize();
    G_AddToVRAMTotal(nVideoBytes);
    // Image rows are packed without padding (a row of 1 or 2 colour pixels is no multiple of 4 bytes).
    GLint nAlignment = 4;
    // The caller's unpack alignment is saved and put back right after the upload, whether the
    // upload succeeded or not.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
    pRenderer->RasterStore(VX_RASTER_STORE_UNPACK_ALIGNMENT, 1);
    const bool bUploaded =
        b1D ? pRenderer->TexImage1D(0, eInternal, work.GetWidth(), ePixel, VX_RENDERER_DATA_UNSIGNED_BYTE,
                                    work.GetPixels(), M_bMipmaps)
            : pRenderer->TexImage2D(0, eInternal, work.GetWidth(), work.GetHeight(), ePixel,
                                    VX_RENDERER_DATA_UNSIGNED_BYTE, work.GetPixels(), M_bMipmaps);
    pRenderer->RasterStore(VX_RASTER_STORE_UNPACK_ALIGNMENT, nAlignment);
    if (!bUploaded) return Fail(VX_RESULT_GL_INTERNAL, nVideoBytes);
    // The copy's pixels are no longer needed once OpenGL holds them.
    work.Delete();

    M_FreeName();
    if (szName) {
        // The name is copied only after a successful upload; a null name leaves the texture
        // unnamed, so IsTextureLoaded never finds it.
        M_szFileName = P_CopyText(szName);
        if (!M_szFileName) return Fail(VXC_RESULT_OUT_OF_MEMORY, nVideoBytes);
    }
    // State is written only here, so every earlier failure leaves the texture not created.
    M_nHandle = nHandle;
    M_nVideoBytes = nVideoBytes;
    // The side after reduction, or the width of a one-row texture.
    M_nSize = static_cast<uint16_t>(nSide);
    M_eTarget = b1D ? VX_TEXTURE_TARGET_1D : VX_TEXTURE_TARGET_2D;
    M_eFormat = ePixel;
    M_bCreated = true;
    return VXC_RESULT_OK;
}

// ---- CTexturePool

CTexturePool::CTexturePool() : CPool(sizeof(CTexture), 1024) {}

CTexturePool::CTexturePool(int nCount) : CPool(sizeof(CTexture), nCount) {}

CTexturePool::CTexturePool(const CTexturePool& other) : CPool(other) {}

CTexturePool& CTexturePool::operator=(const CTexturePool& other) {
    CPool::operator=(other);
    return *this;
}

CTexturePool::~CTexturePool() { Destroy(); }

CTexture* CTexturePool::GetNextTexture() {
    void* pSlot = GetNextItem();
    if (!pSlot) return nullptr;
    // The pool hands out raw memory, so a texture is constructed in place in the slot.
    return new (pSlot) CTexture();
}

void CTexturePool::Delete(int nIndex) {
    CTexture* pTexture = GetTexture(nIndex);
    if (!pTexture) return;
    // Deleted also when a copy took over the OpenGL texture (as Delete always does).
    pTexture->Delete();
    pTexture->~CTexture();
    CPool::Delete(nIndex);
}

void CTexturePool::Destroy() {
    if (IsInit()) {
        // Inactive slots give null and are skipped.
        for (int i = 0; i < M_nCount; ++i) {
            CTexture* pTexture = GetTexture(i);
            if (!pTexture) continue;
            pTexture->Delete();
            pTexture->~CTexture();
        }
    }
    // The slot memory is released only after every texture in it has been taken apart.
    CPool::Destroy();
}

CTexture* CTexturePool::FindByHandle(uint32_t nHandle) const {
    const int nIndex = FindIndexByHandle(nHandle);
    return nIndex < 0 ? nullptr : GetTexture(nIndex);
}

int CTexturePool::FindIndexByHandle(uint32_t nHandle) const {
    // A linear scan, lowest index first. Handle 0 matches the first active texture that is not
    // created, because such textures keep handle 0.
    for (int i = 0; i < M_nCount; ++i) {
        const CTexture* pTexture = GetTexture(i);
        if (pTexture && pTexture->GetHandle() == nHandle) return i;
    }
    return -1;
}

bool CTexturePool::IsTextureLoaded(const char* szName, int* pIndex) const {
    if (!szName) return false;
    const bool bNameIsPath = P_IsFullPath(szName);
    // A query path whose "name.extension" does not fit in this buffer can only match a stored full
    // path exactly.
    char szShort[520];
    const bool bNameShort = bNameIsPath && P_NameOfPath(szName, szShort, sizeof(szShort));
    for (int i = 0; i < M_nCount; ++i) {
        const CTexture* pTexture = GetTexture(i);
        if (!pTexture || !pTexture->GetFileName()) continue;
        const char* szStored = pTexture->GetFileName();
        const bool bStoredIsPath = P_IsFullPath(szStored);
        bool bMatch = false;
        // Two full paths, or two bare names, must match exactly.
        if (bStoredIsPath == bNameIsPath) {
            bMatch = strcmp(szStored, szName) == 0;
        } else if (bNameIsPath) {
            // A query path matches a stored bare name through its "name.extension"; a stored
            // "font.tga" matches any full path ending in that file.
            bMatch = bNameShort && strcmp(szShort, szStored) == 0;
        } else {
            char szStoredShort[520];
            // A stored full path is reduced to "name.extension" and compared with the bare query
            // name.
            bMatch = P_NameOfPath(szStored, szStoredShort, sizeof(szStoredShort)) && strcmp(szStoredShort, szName) == 0;
        }
        if (bMatch) {
            if (pIndex) *pIndex = i;
            return true;
        }
    }
    if (pIndex) *pIndex = -1;
    return false;
}
