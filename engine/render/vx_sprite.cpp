// Sprites: single pictures and sheets of square frames, drawn through the sprite lists.
#include "engine/render/vx_sprite.h"

#include <new>

#include "core/vxc_memory.h"
#include "engine/math/vx_matrix.h"
#include "engine/render/vx_camera.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_tga.h"

namespace {

// The unit quad in drawing order: left-top, left-bottom, right-top, right-bottom.
constexpr CVector3 P_UNIT_QUAD[4] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
// The same quad centred on the origin: a billboard turns about the frame's centre.
constexpr CVector3 P_CENTRED_QUAD[4] = {
    {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
// A single picture's frame: the whole texture.
constexpr CVector2 P_FULL_UVS[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

// True only for powers of two from 1 to 2048: n & (n - 1) clears the lowest set bit, so it is zero
// only when a single bit is set. For example, 64 & 63 = 0 passes, while 48 & 47 = 32 fails.
bool P_IsAllowedFrameSize(uint16_t nSize) { return nSize >= 1 && nSize <= 2048 && (nSize & (nSize - 1)) == 0; }

// Only grey, RGB and RGBA pictures pass; any other format from the TGA reader makes Load and
// LoadSheet fail with VXC_RESULT_BAD_FORMAT.
bool P_IsSpriteFormat(const CImage& image) {
    const VX_IMAGE_FMT_ENUM eFormat = image.GetFormat();
    return eFormat == VX_IMAGE_FMT_GRAY || eFormat == VX_IMAGE_FMT_RGB || eFormat == VX_IMAGE_FMT_RGBA;
}

}  // namespace

bool P_GetSheetFrame(uint16_t nWidth, uint16_t nHeight, uint16_t nFrameSize, uint32_t nFrame, RECT_TYPE* pRect,
                     CVector2* pUVs) {
    // This guards the divisions below; a zero frame size writes nothing to either output.
    if (nFrameSize == 0) return false;
    const uint32_t nColumns = nWidth / nFrameSize;
    const uint32_t nRows = nHeight / nFrameSize;
    // Integer division drops a partial column or row at the right or bottom, and zero columns or
    // rows reject every frame before the modulo runs. For example, a 100 x 64 sheet with size 32
    // has 3 columns and 2 rows, so frames 0 to 5 exist and frame 6 returns false.
    if (nFrame >= nColumns * nRows) return false;
    RECT_TYPE rect;
    // Frame 4 of that sheet is in column 4 % 3 = 1 and row 4 / 3 = 1, so its rectangle is left 32,
    // top 32, right 64, bottom 64.
    rect.left = static_cast<int32_t>((nFrame % nColumns) * nFrameSize);
    rect.top = static_cast<int32_t>((nFrame / nColumns) * nFrameSize);
    rect.right = rect.left + nFrameSize;
    rect.bottom = rect.top + nFrameSize;
    if (pRect) *pRect = rect;
    if (pUVs) {
        const float fWidth = nWidth;
        const float fHeight = nHeight;
        const float u0 = G_PercentF(0.0f, fWidth, static_cast<float>(rect.left));
        const float u1 = G_PercentF(0.0f, fWidth, static_cast<float>(rect.right));
        // The v values are one minus the share, so the picture's top row gets the larger v, as in
        // P_FULL_UVS where left-top is (0, 1).
        const float vTop = 1.0f - G_PercentF(0.0f, fHeight, static_cast<float>(rect.top));
        const float vBottom = 1.0f - G_PercentF(0.0f, fHeight, static_cast<float>(rect.bottom));
        // The coordinates are written in the quad's corner order, so each entry pairs with the
        // same index of P_UNIT_QUAD or P_CENTRED_QUAD.
        pUVs[0] = CVector2(u0, vTop);
        pUVs[1] = CVector2(u0, vBottom);
        pUVs[2] = CVector2(u1, vTop);
        pUVs[3] = CVector2(u1, vBottom);
    }
    return true;
}

// ----- Construction -----

CSprite::CSprite() {
    // Starting from the unit quad puts a screen-space frame's left-bottom corner at the position;
    // Draw3D switches to the centred quad only for billboards.
    for (int i = 0; i < 4; ++i) M_aCorners[i] = P_UNIT_QUAD[i];
}

// Delegating first leaves every pointer null, so the Destroy inside the assignment has nothing to
// release.
CSprite::CSprite(CSprite& other) : CSprite() { *this = other; }

// The source is non-const because it is marked as borrowing: both sprites then point at one pool
// texture, and only this one deletes it.
CSprite& CSprite::operator=(CSprite& other) {
    if (this == &other) return *this;
    // This sprite's own texture and frames are released before their pointers are overwritten.
    Destroy();
    for (int i = 0; i < 4; ++i) M_aCorners[i] = other.M_aCorners[i];
    M_pTexture = other.M_pTexture;
    M_nTextureHandle = other.M_nTextureHandle;
    M_pRenderer = other.M_pRenderer;
    M_pPool = other.M_pPool;
    M_pCamera = other.M_pCamera;
    M_nFrameSize = other.M_nFrameSize;
    M_nFrameCount = other.M_nFrameCount;
    M_bBillboard = other.M_bBillboard;
    M_bLoaded = other.M_bLoaded;
    M_bTextureBorrowed = other.M_bTextureBorrowed;
    // Frame arrays are never shared; the copy allocates its own and copies coordinates and images
    // one by one, so each sprite frees only its own arrays.
    if (other.M_bLoaded && other.M_nFrameCount > 0) {
        bool bCopied = M_AllocFrames(other.M_nFrameCount);
        for (uint32_t i = 0; bCopied && i < M_nFrameCount; ++i) {
            for (int k = 0; k < 4; ++k) M_ppFrameUVs[i][k] = other.M_ppFrameUVs[i][k];
            M_pFrameImages[i] = other.M_pFrameImages[i];
            // If the source image has pixels but its copy has none, the image copy got no memory,
            // and the loop stops.
            if (other.M_pFrameImages[i].GetPixels() && !M_pFrameImages[i].GetPixels()) bCopied = false;
        }
        if (!bCopied) {
            // The source keeps its texture; this copy is left not loaded.
            M_FreeFrames();
            M_bLoaded = false;
            // Because this copy is marked as borrowing, it can never give the shared pool slot
            // back.
            M_bTextureBorrowed = true;
            return *this;
        }
    }
    // The duty of deleting the texture passes here, so destroying the source leaves the texture in
    // the pool.
    other.M_bTextureBorrowed = true;
    return *this;
}

CSprite::~CSprite() {
    // A sprite that never loaded has nothing to release.
    if (M_bLoaded) Destroy();
}

// ----- Frames -----

bool CSprite::M_AllocFrames(uint32_t nCount) {
    CMemoryManager* pMemory = G_GetMemoryManager();
    // There are three allocations: the row pointers, one block of 4 coordinates per frame, and the
    // images. For example, 256 frames need 256 pointers and one block of 1024 CVector2.
    auto** ppUVs = static_cast<CVector2**>(pMemory->AllocArray(sizeof(CVector2*), nCount));
    auto* pUVBlock = static_cast<CVector2*>(pMemory->AllocArray(sizeof(CVector2) * 4, nCount));
    auto* pImages = static_cast<CImage*>(pMemory->AllocArray(sizeof(CImage), nCount));
    // Any failure frees all three and leaves the members unchanged, including the frame count.
    if (!ppUVs || !pUVBlock || !pImages) {
        pMemory->Free(ppUVs);
        pMemory->Free(pUVBlock);
        pMemory->Free(pImages);
        return false;
    }
    for (uint32_t i = 0; i < nCount; ++i) {
        // Each row points into the shared block, 4 entries apart; M_FreeFrames relies on row 0
        // being the block's start.
        ppUVs[i] = pUVBlock + 4 * i;
        // The storage is raw, so each CImage is constructed in place; M_FreeFrames calls the
        // destructor to match.
        new (&pImages[i]) CImage();
    }
    M_ppFrameUVs = ppUVs;
    M_pFrameImages = pImages;
    M_nFrameCount = nCount;
    return true;
}

void CSprite::M_FreeFrames() {
    CMemoryManager* pMemory = G_GetMemoryManager();
    if (M_pFrameImages) {
        for (uint32_t i = 0; i < M_nFrameCount; ++i) {
            // Each image's pixels are deleted and its destructor is run explicitly, because the
            // array is given back as raw memory.
            M_pFrameImages[i].Delete();
            M_pFrameImages[i].~CImage();
        }
        pMemory->Free(M_pFrameImages);
    }
    if (M_ppFrameUVs) {
        pMemory->Free(M_ppFrameUVs[0]);  // one block holds every frame's coordinates
        pMemory->Free(M_ppFrameUVs);
    }
    M_pFrameImages = nullptr;
    M_ppFrameUVs = nullptr;
    // Resetting these makes a second call or a later Destroy find nothing to free.
    M_nFrameCount = 0;
}

int CSprite::M_CreateTexture(const CImage& picture, const char* szName, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth,
                             VX_TEXTURE_LOAD_QUALITY nQuality, VX_TEXTURE_LOAD_SOURCE_ENUM eSource) {
    CTexture* pTexture = M_pPool->GetNextTexture();
    if (!pTexture) return VXC_RESULT_OUT_OF_MEMORY;
    // The whole picture becomes one texture, and every frame samples it through its own
    // coordinates.
    const int nResult = pTexture->CreateFromImage(M_pRenderer, &picture, nullptr, szName, eDepth, nQuality, eSource);
    if (nResult != VXC_RESULT_OK) {
        // A failed creation returns the slot, so the pool keeps no empty texture.
        M_pPool->DeleteByPtr(pTexture);
        return nResult;
    }
    M_pTexture = pTexture;
    // The handle is kept so that M_DeleteTexture finds the slot through the pool by handle.
    M_nTextureHandle = pTexture->GetHandle();
    return VXC_RESULT_OK;
}

void CSprite::M_DeleteTexture() {
    // Only an owned texture goes back to the pool; a borrowed one is deleted by the sprite that
    // owns it.
    if (M_pTexture && !M_bTextureBorrowed && M_pPool) {
        const int nIndex = M_pPool->FindIndexByHandle(M_nTextureHandle);
        if (nIndex >= 0) M_pPool->Delete(nIndex);
    }
    M_pTexture = nullptr;
    M_nTextureHandle = 0;
    // The flag is cleared so that whatever is loaded next owns its texture.
    M_bTextureBorrowed = false;
}

// ----- Loading -----

int CSprite::Load(const char* szFile, CRenderer* pRenderer, CTexturePool* pPool, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth,
                  VX_TEXTURE_LOAD_QUALITY nQuality, VX_TEXTURE_LOAD_SOURCE_ENUM eSource) {
    if (!szFile || !pRenderer || !pPool) return VXC_RESULT_BAD_PARAMS;
    // Destroy runs only after the argument check, so a call with bad arguments leaves a loaded
    // sprite as it was.
    Destroy();
    // This is set explicitly because Destroy does nothing for a not-loaded sprite, whose flag may
    // still be set from a failed copy.
    M_bTextureBorrowed = false;
    M_pRenderer = pRenderer;
    M_pPool = pPool;
    if (!M_AllocFrames(1)) return VXC_RESULT_OUT_OF_MEMORY;
    // The single frame's image holds the decoded picture itself.
    int nResult = G_LoadTGA(szFile, &M_pFrameImages[0]);
    if (nResult == VXC_RESULT_OK && !P_IsSpriteFormat(M_pFrameImages[0])) nResult = VXC_RESULT_BAD_FORMAT;
    if (nResult == VXC_RESULT_OK) nResult = M_CreateTexture(M_pFrameImages[0], szFile, eDepth, nQuality, eSource);
    if (nResult != VXC_RESULT_OK) {
        // Every failure up to here leaves no texture behind, because M_CreateTexture returns its
        // slot on failure, so freeing the frames is enough.
        M_FreeFrames();
        return nResult;
    }
    for (int k = 0; k < 4; ++k) M_ppFrameUVs[0][k] = P_FULL_UVS[k];
    // A single picture's frame size is its width, whatever its height.
    M_nFrameSize = M_pFrameImages[0].GetWidth();
    M_bLoaded = true;
    return VXC_RESULT_OK;
}

int CSprite::LoadSheet(const char* szFile, CRenderer* pRenderer, CTexturePool* pPool, uint16_t nFrameSize,
                       VX_TEXTURE_LOAD_DEPTH_ENUM eDepth, VX_TEXTURE_LOAD_QUALITY nQuality,
                       VX_TEXTURE_LOAD_SOURCE_ENUM eSource) {
    if (!szFile || !pRenderer || !pPool || nFrameSize == 0) return VXC_RESULT_BAD_PARAMS;
    // The size checks come before Destroy, so a bad frame size keeps the current sprite.
    if (!P_IsAllowedFrameSize(nFrameSize)) return VXC_RESULT_BAD_SIZE;
    Destroy();
    M_bTextureBorrowed = false;
    M_pRenderer = pRenderer;
    M_pPool = pPool;

    // The full picture lives only for this call; the texture and the per-frame sub-images are made
    // from it.
    CImage picture;
    int nResult = G_LoadTGA(szFile, &picture);
    // These failures happen before any allocation, leaving the sprite not loaded.
    if (nResult != VXC_RESULT_OK) return nResult;
    if (!P_IsSpriteFormat(picture)) return VXC_RESULT_BAD_FORMAT;
    const uint16_t nWidth = picture.GetWidth();
    const uint16_t nHeight = picture.GetHeight();
    // The cast keeps the product in 32 bits: 2048 x 2048 with size 1 gives 4194304 frames.
    const uint32_t nCount = static_cast<uint32_t>(nWidth / nFrameSize) * (nHeight / nFrameSize);
    if (nCount == 0) return VXC_RESULT_BAD_SIZE;  // smaller than one frame
    nResult = M_CreateTexture(picture, szFile, eDepth, nQuality, eSource);
    if (nResult != VXC_RESULT_OK) return nResult;
    if (!M_AllocFrames(nCount)) {
        // The texture already exists at this point, so it is deleted by hand; Destroy would skip
        // it while M_bLoaded is false.
        M_DeleteTexture();
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < nCount; ++i) {
        RECT_TYPE rect;
        // The result is not checked: i is below nCount and the size is nonzero, so the frame
        // exists.
        P_GetSheetFrame(nWidth, nHeight, nFrameSize, i, &rect, M_ppFrameUVs[i]);
        nResult = picture.CreateSubImage(&M_pFrameImages[i], &rect);
        if (nResult != VXC_RESULT_OK) {
            // Frames and texture are released here directly, because Destroy would skip both while
            // M_bLoaded is false.
            M_FreeFrames();
            M_DeleteTexture();
            return nResult;
        }
    }
    M_nFrameSize = nFrameSize;
    M_bLoaded = true;
    return VXC_RESULT_OK;
}

void CSprite::Destroy() {
    if (!M_bLoaded) return;
    M_DeleteTexture();
    M_FreeFrames();
    M_bLoaded = false;
}

CImage* CSprite::GetFrameImage(uint16_t nFrame) const {
    if (!M_bLoaded || nFrame >= M_nFrameCount || !M_pFrameImages) return nullptr;
    return &M_pFrameImages[nFrame];
}

CVector2* CSprite::GetFrameUVs(unsigned int nFrame) const {
    if (!M_bLoaded || nFrame >= M_nFrameCount || !M_ppFrameUVs) return nullptr;
    return M_ppFrameUVs[nFrame];
}

// ----- Drawing -----

int CSprite::M_DrawFrame(bool bScreen, const CVector3& position, unsigned int nFrame,
                         VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams, const CVector3* pCorners) {
    // This begins a one-item sprite list with this sprite's texture; bScreen chooses screen or
    // world space.
    int nResult = G_BeginSpriteList(bScreen, M_pTexture, pParams);
    if (nResult != VXC_RESULT_OK) return nResult;
    nResult = G_DrawSpriteListItem(position, pCorners, M_ppFrameUVs[nFrame]);
    // The list is ended even when the item failed; the item's error takes precedence over the
    // end's result.
    const int nEnd = G_EndSpriteList();
    return nResult != VXC_RESULT_OK ? nResult : nEnd;
}

int CSprite::Draw2D(const CVector2& position, unsigned int nFrame, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams) {
    if (!M_bLoaded || nFrame >= M_nFrameCount) return VXC_RESULT_BAD_PARAMS;
    // Screen drawing uses the unit quad, with the position at z 0.
    return M_DrawFrame(true, CVector3(position.x, position.y, 0.0f), nFrame, pParams, M_aCorners);
}

int CSprite::Draw3D(const CVector3& position, unsigned int nFrame, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams) {
    if (!M_bLoaded || nFrame >= M_nFrameCount || !pParams) return VXC_RESULT_BAD_PARAMS;
    CMatrix billboard;
    const CVector3* pCorners = M_aCorners;
    if (M_bBillboard && M_pCamera) {
        // The frame turns toward the camera about its own centre; the item's translation places it.
        CVector3 vUp(0.0f, 1.0f, 0.0f);
        // The camera rotation's second column serves as its up axis; with no rotation matrix, the
        // world up (0, 1, 0) is used.
        if (const CMatrix* pRotation = M_pCamera->GetRotMatrix()) vUp = pRotation->BasisVecCol(1);
        G_BillboardPointMatrix(position, M_pCamera->GetPos(), vUp, billboard, false);
        pParams->pMatrix = &billboard;
        // The billboard needs centred corners so that the quad turns about its middle and sits
        // centred on the position.
        pCorners = P_CENTRED_QUAD;
    } else {
        // This is cleared so that a matrix left in the record by an earlier caller is not used.
        pParams->pMatrix = nullptr;
    }
    const int nResult = M_DrawFrame(false, position, nFrame, pParams, pCorners);
    pParams->pMatrix = nullptr;  // the matrix lives only for this draw
    return nResult;
}

int CSprite::StartSheetDraw(VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams) {
    if (!M_bLoaded || !pParams) return VXC_RESULT_BAD_PARAMS;
    // The screen-space list stays open across DrawSheetFrame calls and must be closed with
    // EndSheetDraw.
    return G_BeginSpriteList(true, M_pTexture, pParams);
}

int CSprite::DrawSheetFrame(const CVector2& position, unsigned int nFrame) {
    if (!M_bLoaded || nFrame >= M_nFrameCount) return VXC_RESULT_BAD_PARAMS;
    // The item is added to the list opened by StartSheetDraw; no list is begun here.
    return G_DrawSpriteListItem(CVector3(position.x, position.y, 0.0f), M_aCorners, M_ppFrameUVs[nFrame]);
}

void CSprite::EndSheetDraw() {
    // The loaded check matches StartSheetDraw, which begins no list for an unloaded sprite.
    if (M_bLoaded) G_EndSpriteList();
}
