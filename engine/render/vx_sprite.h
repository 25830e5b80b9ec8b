// CSprite: a textured quad cut from one TGA picture, either the whole picture as a single frame or a
// sheet of equal square frames laid out in rows (numbered row by row from the top, left to right). The
// picture becomes one texture of a CTexturePool; every frame keeps its own texture coordinates and its own
// pixel copy. Frames are drawn flat in screen space or placed in the world, optionally turned toward a
// camera (billboard). Bitmap-font text is a sheet of 256 glyph frames drawn through this class.
#ifndef VX_SPRITE_H
#define VX_SPRITE_H

#include <cstdint>

#include "engine/math/vx_vector.h"
#include "engine/render/vx_image.h"
#include "engine/render/vx_texture.h"
#include "engine/vx_api.h"

class CCamera;
class CRenderer;
struct VX_DRAW_PARAMS_SPRITE2D_TYPE;

class VX_API CSprite {
public:
    CSprite();
    // The copy takes over the duty of deleting the pool texture (the source's texture becomes borrowed)
    // and gets its own frame coordinates and images; when those cannot be had it is left not loaded.
    CSprite(CSprite& other);
    CSprite& operator=(CSprite& other);
    ~CSprite();

    // The whole picture as one frame: 1; 3 for a null file, renderer or pool; 17 out of memory or pool
    // full; 29 for a picture that is not grey, colour or colour with alpha; the codes of the TGA reader
    // and of the texture creation. A loaded sprite is destroyed first; a failed load leaves it not loaded.
    int Load(const char* szFile, CRenderer* pRenderer, CTexturePool* pPool, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth,
             VX_TEXTURE_LOAD_QUALITY nQuality, VX_TEXTURE_LOAD_SOURCE_ENUM eSource);
    // A sheet of square frames of nFrameSize pixels (a remainder strip at the right or bottom is
    // ignored): as Load, and 3 for frame size 0, 27 for a frame size that is not a power of two from 1 to
    // 2048 or a picture smaller than one frame.
    int LoadSheet(const char* szFile, CRenderer* pRenderer, CTexturePool* pPool, uint16_t nFrameSize,
                  VX_TEXTURE_LOAD_DEPTH_ENUM eDepth, VX_TEXTURE_LOAD_QUALITY nQuality,
                  VX_TEXTURE_LOAD_SOURCE_ENUM eSource);
    // When loaded: deletes the pool texture (unless borrowed), the frame images and coordinates.
    void Destroy();

    // One frame in screen space at (x, y) (y grows upward): 3 when not loaded or the frame is out of
    // range; otherwise the sprite list's first result that is not 1, else 1.
    int Draw2D(const CVector2& position, unsigned int nFrame, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams);
    // One frame in the world at the position, turned toward the billboard camera about its centre (then
    // centred on the position) when billboarding is on and a camera is set (the parameters' matrix is set
    // for this draw; null otherwise).
    int Draw3D(const CVector3& position, unsigned int nFrame, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams);

    // Many frames with one parameter record in one screen-space sprite list: 3 when not loaded or
    // without parameters, else the list's begin result; then DrawSheetFrame per frame (3 when not loaded
    // or the frame is out of range) and EndSheetDraw.
    int StartSheetDraw(VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams);
    int DrawSheetFrame(const CVector2& position, unsigned int nFrame);
    void EndSheetDraw();

    // The frame's pixels or its 4 texture coordinates (left-top, left-bottom, right-top, right-bottom);
    // null when not loaded or the frame is out of range.
    CImage* GetFrameImage(uint16_t nFrame) const;
    CVector2* GetFrameUVs(unsigned int nFrame) const;

    CTexture* GetSpriteTexture() const { return M_pTexture; }
    void SetBillboard(bool bOn) { M_bBillboard = bOn; }
    bool IsBillboarding() const { return M_bBillboard; }
    void SetBillboardCamera(CCamera* pCamera) { M_pCamera = pCamera; }
    CCamera* GetBillboardCamera() const { return M_pCamera; }
    uint32_t GetFrameCount() const { return M_nFrameCount; }
    uint16_t GetSize() const { return M_nFrameSize; }
    bool IsInit() const { return M_bLoaded; }
    bool IsTextureBorrowed() const { return M_bTextureBorrowed; }

private:
    // Arrays for nCount frames (coordinate blocks included); false when memory runs out (nothing kept).
    bool M_AllocFrames(uint32_t nCount);
    void M_FreeFrames();
    // Texture of the whole picture from a pool slot: 1, 17 pool full, or the creation's code (the slot is
    // given back on failure).
    int M_CreateTexture(const CImage& picture, const char* szName, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth,
                        VX_TEXTURE_LOAD_QUALITY nQuality, VX_TEXTURE_LOAD_SOURCE_ENUM eSource);
    void M_DeleteTexture();
    int M_DrawFrame(bool bScreen, const CVector3& position, unsigned int nFrame, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams,
                    const CVector3* pCorners);

    CVector3 M_aCorners[4];
    CTexture* M_pTexture = nullptr;
    uint32_t M_nTextureHandle = 0;  // the pool slot is found by this name when the texture is deleted
    CVector2** M_ppFrameUVs = nullptr;
    CImage* M_pFrameImages = nullptr;
    CRenderer* M_pRenderer = nullptr;
    CTexturePool* M_pPool = nullptr;
    CCamera* M_pCamera = nullptr;
    uint16_t M_nFrameSize = 0;
    uint32_t M_nFrameCount = 0;
    bool M_bBillboard = false;
    bool M_bLoaded = false;
    bool M_bTextureBorrowed = false;
};

// Frame nFrame of a sheet of nWidth x nHeight pixels cut in square frames of nFrameSize (columns = width /
// size, rows = height / size, counted row by row from the top): its rectangle in the picture (top counts
// rows from the top) and its texture coordinates (u0, v-top), (u0, v-bottom), (u1, v-top), (u1, v-bottom)
// with u = x / width and v = 1 - y / height. False (nothing written) for a frame size of 0 or a frame
// beyond the sheet.
VX_API bool P_GetSheetFrame(uint16_t nWidth, uint16_t nHeight, uint16_t nFrameSize, uint32_t nFrame, RECT_TYPE* pRect,
                            CVector2* pUVs);

#endif
