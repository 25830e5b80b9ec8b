// Textures: CTexture holds one OpenGL texture made from an image or a TGA file; CTexturePool is the
// fixed-capacity pool that models, sprites, fonts and particle systems refer to textures through.
//
// Texture sizes: a square whose side is a power of two from 1 to 2048, or one row (height 1) of such a
// width, which becomes a one-dimensional texture.
#ifndef VX_TEXTURE_H
#define VX_TEXTURE_H

#include "core/vxc_pool.h"
#include "engine/render/vx_image.h"
#include "engine/render/vx_renderer.h"
#include "engine/vx_api.h"

// Texture targets (OpenGL's values).
enum VX_TEXTURE_TARGET_ENUM : uint32_t {
    VX_TEXTURE_TARGET_1D = 0x0DE0,
    VX_TEXTURE_TARGET_2D = 0x0DE1,
};

// The storage depth asked of the driver.
enum VX_TEXTURE_LOAD_DEPTH_ENUM : uint32_t {
    VX_TEXTURE_LOAD_DEPTH_DEFAULT = 1,  // the driver's choice (unsized internal formats)
    VX_TEXTURE_LOAD_DEPTH_16 = 2,       // 16-bit storage
    VX_TEXTURE_LOAD_DEPTH_32 = 4,       // 32-bit storage (sized internal formats)
};

// Size reduction: 0 full size, 2 a quarter per side, 1 (and any other value) half per side.
typedef uint32_t VX_TEXTURE_LOAD_QUALITY;
constexpr VX_TEXTURE_LOAD_QUALITY VX_TEXTURE_LOAD_QUALITY_FULL = 0;
constexpr VX_TEXTURE_LOAD_QUALITY VX_TEXTURE_LOAD_QUALITY_HALF = 1;
constexpr VX_TEXTURE_LOAD_QUALITY VX_TEXTURE_LOAD_QUALITY_QUARTER = 2;

// Bit 0 set: the texture gets an alpha channel (made from the first channel when the image has none).
enum VX_TEXTURE_LOAD_SOURCE_ENUM : uint32_t {
    VX_TEXTURE_LOAD_SOURCE_COLOR = 0,
    VX_TEXTURE_LOAD_SOURCE_ALPHA = 1,
};

class VX_API CTexture {
public:
    // Not created, owner, no name, handle 0, 2D, format 0, size 0, mipmaps on, priority 0.5.
    CTexture();
    // The copy takes over the duty of deleting the OpenGL texture: it is owner, the source no longer is.
    CTexture(CTexture& other);
    // Deletes this texture when created (whatever the owner flag), then copies as the copy constructor.
    CTexture& operator=(CTexture& other);
    // Deletes the texture when created and owner.
    ~CTexture();

    // Reads the TGA file and makes the texture of the whole picture, named by the path: 1; 3 for a null
    // renderer or path; the codes of G_LoadTGA and CreateFromImage.
    int CreateFromFile(CRenderer* pRenderer, const char* szPath, VX_TEXTURE_LOAD_DEPTH_ENUM eDepth,
                       VX_TEXTURE_LOAD_QUALITY nQuality, VX_TEXTURE_LOAD_SOURCE_ENUM eSource);
    // Makes the texture from the image (or the rectangle of it, which is written back scaled when the
    // texture is reduced); the image itself is not changed. Results: 1; 3 for a null renderer or image or
    // an image without pixels (nothing changes); otherwise this texture is deleted first and 27 (empty
    // rectangle, rectangle outside the image, size not allowed), 25 (the image could not be copied), 28 (no
    // texture name), 29 (format and pixel size not supported), 30 (a conversion failed), 1001 (upload
    // failed), 17 (out of memory) or the image's own codes leave it not created.
    int CreateFromImage(CRenderer* pRenderer, const CImage* pImage, RECT_TYPE* pRect, const char* szName,
                        VX_TEXTURE_LOAD_DEPTH_ENUM eDepth, VX_TEXTURE_LOAD_QUALITY nQuality,
                        VX_TEXTURE_LOAD_SOURCE_ENUM eSource);
    // When created: deletes the OpenGL texture, takes its bytes off the video-memory count and empties the
    // texture (owner again, no name); the mipmap switch and priority stay.
    void Delete();
    // Whether OpenGL reports the texture resident; false when not created.
    bool IsInVRAM() const;

    bool IsCreated() const { return M_bCreated; }
    bool IsOwner() const { return M_bOwner; }
    uint32_t GetHandle() const { return M_nHandle; }
    VX_TEXTURE_TARGET_ENUM GetTarget() const { return M_eTarget; }
    VX_TEXTURE_PIXEL_ENUM GetFormat() const { return M_eFormat; }
    uint16_t GetSize() const { return M_nSize; }
    uint32_t GetVideoBytes() const { return M_nVideoBytes; }
    const char* GetFileName() const { return M_szFileName; }
    bool GetMipmapGen() const { return M_bMipmaps; }
    float GetPriority() const { return M_fPriority; }
    // Take effect at the next creation.
    void SetMipmapGen(bool bOn) { M_bMipmaps = bOn; }
    void SetPriority(float fPriority) { M_fPriority = fPriority; }

private:
    void M_CopyFrom(CTexture& other);
    void M_FreeName();

    bool M_bCreated;
    bool M_bOwner;
    char* M_szFileName;
    uint32_t M_nHandle;
    VX_TEXTURE_TARGET_ENUM M_eTarget;
    VX_TEXTURE_PIXEL_ENUM M_eFormat;
    uint16_t M_nSize;
    uint32_t M_nVideoBytes;
    bool M_bMipmaps;
    float M_fPriority;
};

// A pool of textures, one CTexture per slot.
class VX_API CTexturePool : public CPool {
public:
    CTexturePool();  // 1024 slots
    explicit CTexturePool(int nCount);
    CTexturePool(const CTexturePool& other);
    CTexturePool& operator=(const CTexturePool& other);
    using CPool::operator=;
    ~CTexturePool() override;

    // The next free slot holding a default texture; null when the pool is full.
    CTexture* GetNextTexture();
    // Deletes the texture of an active slot in range and frees the slot (handed out next).
    void Delete(int nIndex) override;
    // Deletes every active slot's texture, then releases the pool.
    void Destroy() override;

    // The texture of the active slot in range; null otherwise.
    CTexture* GetTexture(int nIndex) const { return static_cast<CTexture*>(Get(nIndex)); }
    // The first active slot (lowest index) whose texture has the handle; null / -1 when none.
    CTexture* FindByHandle(uint32_t nHandle) const;
    int FindIndexByHandle(uint32_t nHandle) const;
    // True when an active texture was loaded from the name: a full path and a bare name match when the
    // path's file name and extension equal the bare name; otherwise the names must be equal (case
    // matters). The slot index (or -1) is written when asked for; a null name gives false and writes
    // nothing.
    bool IsTextureLoaded(const char* szName, int* pIndex) const;
};

#endif
