// The engine's OpenGL 1.x renderer. One CRenderer serves one display window: it makes the OpenGL display
// on it (pixel format, optional full-screen switch of the monitor, window style and size, context,
// extensions, vertical sync, projection), keeps the video mode, viewport and projection, lists the
// monitor's modes, sets gamma ramps, and wraps every OpenGL call of the engine. The state that draw code
// saves and restores most often is cached: a cached setter writes its field and then calls OpenGL, every
// time; the getters read the cache only.
//
// Every member that touches OpenGL runs on the main thread with the renderer's context current.
#ifndef VX_RENDERER_H
#define VX_RENDERER_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_rect.h"
#include "engine/render/vx_renderer_enums.h"
#include "engine/vx_api.h"
#include "platform/plat_message.h"

class CLog;

// A pixel-format request and, in the renderer's own copy, the format granted.
struct VX_PIXEL_FORMAT_TYPE {
    uint8_t nColorBits;
    uint8_t nDepthBits;
    uint8_t nStencilBits;
    uint8_t nAccumBits;
    int32_t nIndex;  // ignored in a request; the granted format's index (1 when a format was granted)
};

// A video mode exchanged between the game and the engine.
struct VX_VIDEO_MODE_TYPE {
    int32_t nWidth;
    int32_t nHeight;
    uint8_t nBitsPerPixel;
    uint8_t nRefreshRate;  // Hz
    uint8_t bFullscreen;
    uint8_t bVSync;
};

// A monitor gamma ramp: red, green and blue, 256 entries each, and whether it holds a ramp.
struct VX_GAMMA_RAMP_OBJECT_TYPE {
    uint16_t aRed[256];
    uint16_t aGreen[256];
    uint16_t aBlue[256];
    uint8_t bValid;

    VX_GAMMA_RAMP_OBJECT_TYPE() : bValid(0) {}
};

// Lighting material.
struct VX_LIGHTMATERIAL_TYPE {
    VX_COLOR_RGBA_TYPE ambientDiffuse;
    VX_COLOR_RGBA_TYPE specular;
    float fShininess;
};

// Fog. The mode is an OpenGL fog mode (linear 0x2601, exponential 0x0800, squared exponential 0x0801).
struct VX_FOG_TYPE {
    uint32_t nMode;
    VX_COLOR_RGBA_TYPE color;
    float fStart;
    float fEnd;
    float fDensity;
    uint8_t bFogCoord;  // per-vertex fog coordinates instead of the fragment depth
};

// The two buffers of a mesh drawn from vertex buffers; owned by whoever allocated them.
struct VX_VERTEX_BUFFER_OBJECT_TYPE {
    uint32_t nVertexBuffer;
    uint32_t nIndexBuffer;  // 0 when none
    uint32_t nVertexSize;   // bytes
    uint32_t nIndexSize;    // bytes
};

// The OpenGL extensions the renderer loads, in the order of its lists (twelve required, three optional).
enum VX_GL_EXTENSION_ENUM : uint32_t {
    VX_GL_ARB_MULTITEXTURE = 0,
    VX_GL_ARB_POINT_PARAMETERS,
    VX_GL_ARB_TEXTURE_ENV_ADD,
    VX_GL_ARB_TEXTURE_ENV_COMBINE,
    VX_GL_EXT_BLEND_COLOR,
    VX_GL_EXT_BLEND_FUNC_SEPARATE,
    VX_GL_EXT_BLEND_MINMAX,
    VX_GL_EXT_BLEND_SUBTRACT,
    VX_GL_EXT_DRAW_RANGE_ELEMENTS,
    VX_GL_EXT_FOG_COORD,
    VX_GL_EXT_RESCALE_NORMAL,
    VX_GL_EXT_SECONDARY_COLOR,
    VX_GL_ARB_POINT_SPRITE,
    VX_GL_ARB_VERTEX_BUFFER_OBJECT,
    VX_GL_EXT_TEXTURE_LOD_BIAS,
    VX_GL_EXTENSION_COUNT
};

// Whether the last display creation found the extension (engine-wide, shared by every renderer).
VX_API bool G_IsGLExtensionAvailable(VX_GL_EXTENSION_ENUM nExtension);
// Whether the swap interval (vertical sync) can be set.
VX_API bool G_IsGLSwapControlAvailable();

class VX_API CRenderer {
public:
    // ----- Construction and ownership -----

    // No display; builds the mode list at once.
    CRenderer();
    // Takes over the whole object: the copy owns the display, the monitor switch and the mode list, and
    // the source stops owning (its destructor then releases nothing).
    CRenderer(CRenderer& other);
    // When owning, destroys this renderer's display and reverts its monitor switch; then takes over the source.
    CRenderer& operator=(CRenderer& other);
    // When owning: destroys the display, reverts the monitor switch, frees the mode list.
    ~CRenderer();

    // ----- Display -----

    // Makes the display on a display window. hDC is the drawable OpenGL draws to: on this platform the
    // display window itself (the pixel format was requested when the window was made,
    // G_PlatGLSetFormatRequest; the granted bits are read back here). Returns 1; 3 for a null window,
    // format or mode; 1002 when the window cannot carry OpenGL; 19 when its format cannot be described;
    // 1001 when the context cannot be made or a required extension is missing. The log may be null.
    int DispCreate(PLAT_HWND hWnd, PLAT_HWND hDC, const VX_PIXEL_FORMAT_TYPE* pFormat, const VX_VIDEO_MODE_TYPE* pMode,
                   CLog* pLog);
    // Restores the saved gamma ramp and deletes the context; the monitor switch stays.
    void DispDestroy();
    void DispSleep();
    void DispRestore();
    void DispVSync(bool bOn);
    // Makes the viewport (and the scissor box and projection that follow it) the drawable's real size
    // when it is not: the window manager sizes a window in its own time, and a window may be given
    // another size than the one asked for, or be resized under the program. True when it changed.
    bool DispFitViewport();
    POINT_TYPE DispGetSize() const;
    VX_VIDEO_MODE_TYPE* DispGetVideoMode() { return &M_VideoMode; }
    const VX_PIXEL_FORMAT_TYPE* DispGetPixelFormat() const { return &M_PixelFormat; }
    PLAT_HWND DispGetHWND() const { return M_hWnd; }
    PLAT_HWND DispGetHDC() const { return M_hDC; }
    void* DispGetRC() const { return M_hRC; }
    bool IsDisplayCreated() const { return M_bDisplayCreated; }
    // The primary graphics adapter's description; null when there is none.
    const char* DispGetAdapterString();
    // OpenGL's own strings; null without a current context.
    const char* APIGetVendorString() const;
    const char* APIGetRendererString() const;
    const char* APIGetVersionString() const;
    const char* APIGetExtentionString() const;

    // ----- Projection and viewport (field of view vertical, in degrees) -----

    void ProjSetup(float fNear, float fFar, float fFOV);
    void ProjSetNearFar(float fNear, float fFar);
    void ProjSetFOV(float fFOV);
    // Field of view 2 * atan(1 / zoom) in degrees; zoom 0 changes nothing.
    void ProjSetFOVZoom(float fZoom);
    void ProjGetNearFar(float* pNear, float* pFar) const;
    float ProjGetFOV() const { return M_fFOV; }
    // Orthographic projection; the stored near, far and field of view stay; the projection stack stays selected.
    void ProjOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);
    // The six planes (left, right, bottom, top, near, far) of the current OpenGL matrices.
    void ProjGetFrustum(CFrustum& frustum) const;

    // ----- Video modes, monitor and gamma -----

    int DispGetModeCount() const { return M_nModeCount; }
    // The mode-list entry; null for an index outside the list.
    const VX_VIDEO_MODE_TYPE* DispGetMode(int nIndex) const;
    // 1 with the monitor's current mode (flags untouched); 0 when it cannot be read; 3 for null.
    int MonitorGetMode(VX_VIDEO_MODE_TYPE* pMode) const;
    // Switches the monitor to a full-screen mode on the renderer's window: 1; 1004 for a mode the monitor
    // does not offer; 0 for another refusal; 3 for null.
    int MonitorChangeMode(const VX_VIDEO_MODE_TYPE* pMode);
    void MonitorRevertMode();
    bool MonitorIsModeValid(const VX_VIDEO_MODE_TYPE* pMode) const;
    // Changes the display of a created renderer to another mode: 1; 3 without a display or for null; 1004
    // for a full-screen mode not in the list; otherwise the monitor switch's code.
    int DispChange(const VX_VIDEO_MODE_TYPE* pMode);

    bool GetDispGammaRamp(VX_GAMMA_RAMP_OBJECT_TYPE* pRamp);
    bool SetDispGammaRamp(const VX_GAMMA_RAMP_OBJECT_TYPE* pRamp);
    // Gamma 0 to 2, 1 neutral; false outside that range or when the ramp is refused.
    bool SetDispGammaRampByVal(float fGamma);
    bool RestoreDispGammaRamp();

    // ----- Cached switches -----

    void DepthEnable(bool bOn);
    void DepthMask(bool bOn);
    void StencilEnable(bool bOn);
    void AlphaEnable(bool bOn);
    void BlendEnable(bool bOn);
    void ColorOpEnable(bool bOn);
    void LightingEnable(bool bOn);
    void FogEnable(bool bOn);
    void SetPolyAA(bool bOn);
    void SetPolyCullMode(bool bOn);
    void SetPointAA(bool bOn);
    // Nothing at all without the point-sprite extension.
    void SetPointSpriteMode(bool bOn);

    // ----- Cached values -----

    void SetColor(const VX_COLOR_RGB_TYPE& color);  // alpha 1
    void SetColor(const VX_COLOR_RGBA_TYPE& color);
    void SetColor(float r, float g, float b, float a);
    void SetConstantColor(const VX_COLOR_RGBA_TYPE& color);
    void SetConstantColor(float r, float g, float b, float a);
    void SetShadeModel(VX_SHADE_MODEL_ENUM nModel);
    void SetPolyMode(VX_POLYFACE_ENUM nFace, VX_POLYMODE_ENUM nMode);
    void SetPolyCullFace(VX_POLYFACE_ENUM nFace);
    void SetPolyWinding(VX_HANDEDNESS_ENUM nWinding);
    void SetPointSize(float fSize);
    void SetPointScale(float fMin, float fMax);
    void SetPointFadeSize(float fSize);
    void SetPointDistanceAttenuation(const CVector3& attenuation);
    void SetLineWidth(float fWidth);
    void ClearColor(const VX_COLOR_RGBA_TYPE& color);
    void ClearColor(float r, float g, float b, float a);
    void ClearDepth(double dDepth);
    void ClearStencil(int nValue);
    void ClearAccum(const VX_COLOR_RGBA_TYPE& color);
    void ClearAccum(float r, float g, float b, float a);

    // ----- Getters (the cache) -----

    const VX_COLOR_RGBA_TYPE& GetColor() const { return M_Color; }
    const VX_COLOR_RGBA_TYPE& GetConstantColor() const { return M_ConstantColor; }
    VX_SHADE_MODEL_ENUM GetShadeModel() const { return M_nShadeModel; }
    bool GetPolyAA() const { return M_bPolyAA; }
    VX_POLYFACE_ENUM GetPolyFillFace() const { return M_nPolyFillFace; }
    VX_POLYMODE_ENUM GetPolyFillMode() const { return M_nPolyFillMode; }
    bool GetPolyCulling() const { return M_bPolyCull; }
    VX_POLYFACE_ENUM GetPolyCullFace() const { return M_nPolyCullFace; }
    VX_HANDEDNESS_ENUM GetPolyWinding() const { return M_nPolyWinding; }
    bool GetPointAA() const { return M_bPointAA; }
    float GetPointSize() const { return M_fPointSize; }
    float GetPointScaleMin() const { return M_fPointScaleMin; }
    float GetPointScaleMax() const { return M_fPointScaleMax; }
    bool GetPointSpriteMode() const { return M_bPointSprite; }
    float GetPointFadeSize() const { return M_fPointFadeSize; }
    const CVector3& GetPointDistanceAttenuation() const { return M_PointAttenuation; }
    float GetLineWidth() const { return M_fLineWidth; }
    bool IsDepthEnabled() const { return M_bDepth; }
    bool IsDepthMaskingEnabled() const { return M_bDepthMask; }
    bool IsStencilingEnabled() const { return M_bStencil; }
    bool IsAlphaEnabled() const { return M_bAlpha; }
    bool IsBlendingEnabled() const { return M_bBlend; }
    bool IsColorOpEnabled() const { return M_bColorOp; }
    bool IsLightingEnabled() const { return M_bLighting; }
    bool IsFogEnabled() const { return M_bFog; }
    const VX_COLOR_RGBA_TYPE& GetClearColor() const { return M_ClearColor; }
    const VX_COLOR_RGBA_TYPE& GetClearAccum() const { return M_ClearAccum; }
    double GetClearDepth() const { return M_dClearDepth; }
    int GetClearStencil() const { return M_nClearStencil; }
    bool IsVertexArrayEnabled() const { return M_abArray[0]; }
    bool IsNormalArrayEnabled() const { return M_abArray[1]; }
    bool IsColorArrayEnabled() const { return M_abArray[2]; }
    bool IsSecondaryColorArrayEnabled() const { return M_abArray[3]; }
    bool IsFogArrayEnabled() const { return M_abArray[4]; }
    bool IsEdgeFlagArrayEnabled() const { return M_abArray[5]; }
    const void* GetVertexArrayPtr() const { return M_apArray[0]; }
    const void* GetNormalArrayPtr() const { return M_apArray[1]; }
    const void* GetColorArrayPtr() const { return M_apArray[2]; }
    const void* GetSecondaryColorArrayPtr() const { return M_apArray[3]; }
    const void* GetFogArrayPtr() const { return M_apArray[4]; }
    const void* GetEdgeFlagArrayPtr() const { return M_apArray[5]; }

    // ----- Client arrays -----

    // The vertex, normal, colour, secondary-colour, fog-coordinate and edge-flag arrays are cached;
    // other arrays (texture coordinates) are passed through.
    void ArrayEnable(VX_VERTEX_ARRAY_ENUM nArray, bool bOn);
    void PtrVertex(VX_VERTEX_ARRAY_VERTCOORDS_ENUM nComponents, const void* pData, int nStride);
    void PtrNormal(const void* pData, int nStride);
    void PtrColor(VX_VERTEX_ARRAY_COLOR_TYPE_ENUM nComponents, const void* pData, int nStride);
    void PtrColorSecondary(VX_VERTEX_ARRAY_COLOR_TYPE_ENUM nComponents, const void* pData, int nStride);
    void PtrFog(const void* pData, int nStride);
    void PtrEdgeFlag(const bool* pData, int nStride);

    // ----- Pass-through operations -----

    void Clear(VX_BUFFER_BIT_ENUM nBits);
    void Present();
    void AlphaFunc(VX_ALPHA_FUNCTION_ENUM nFunc, float fRef);
    void ScissorEnable(bool bOn);
    void Scissor(int x, int y, int nWidth, int nHeight);
    void ScissorViewport();
    // Scissor box around the window projection of the box's minimum and maximum corners.
    void ScissorAABB(const CAABB& box, const double* pModelview, const double* pProjection, const int* pViewport);
    void ColorMask(bool bRed, bool bGreen, bool bBlue, bool bAlpha);
    void ColorOp(VX_COLOR_OPERATION_ENUM nOp);
    void DepthFunc(VX_DEPTH_FUNCTION_ENUM nFunc);
    void DepthRange(float fNear, float fFar);
    void StencilFunc(VX_STENCIL_FUNCTION_ENUM nFunc, int nRef, unsigned int nMask);
    void StencilOp(VX_STENCIL_OPERATION_ENUM nFail, VX_STENCIL_OPERATION_ENUM nDepthFail, VX_STENCIL_OPERATION_ENUM nPass);
    void Accum(VX_ACCUM_OPERATION_ENUM nOp, float fValue);
    void SetQuality(VX_QUALITY_ENUM nQuality);

    void MatLoad(VX_MATRIX_ENUM nStack, const CMatrix& matrix);
    void MatMult(const CMatrix& matrix);
    void MatMode(VX_MATRIX_ENUM nStack);
    void MatIdentity();
    void MatRotate(float x, float y, float z, float fAngle);
    void MatRotate(const CVector3& axis, float fAngle);
    void MatScale(float x, float y, float z);
    void MatScale(const CVector3& scale);
    void MatTranslate(float x, float y, float z);
    void MatTranslate(const CVector3& offset);
    void MatGetModelview(CMatrix& matrix) const;
    void MatSave(VX_MATRIX_ENUM nStack, CMatrix& matrix) const;
    // 1, or 20 on a stack overflow.
    int MatPush();
    // 1, or 21 on a stack underflow.
    int MatPop();
    int AttrPush(VX_ATTRIB_ENUM nMask);
    int AttrPop();
    int MatGetTextureDepth() const;
    int MatGetProjectionDepth() const;
    int MatGetModelviewDepth() const;

    void LightEnable(VX_LIGHT_ENUM nLight, bool bOn);
    void LightSetAmbient(VX_LIGHT_ENUM nLight, const VX_COLOR_RGBA_TYPE& color);
    void LightSetDiffuse(VX_LIGHT_ENUM nLight, const VX_COLOR_RGBA_TYPE& color);
    void LightSetSpecular(VX_LIGHT_ENUM nLight, const VX_COLOR_RGBA_TYPE& color);
    void LightSetPos(VX_LIGHT_ENUM nLight, const CVector4& pos);
    void LightSetAttenuation(VX_LIGHT_ENUM nLight, float fConstant, float fLinear, float fQuadratic);
    void LightResetAttenuation(VX_LIGHT_ENUM nLight);
    // A cut-off above 90 degrees other than 180 becomes 90.
    void LightSetSpotParams(VX_LIGHT_ENUM nLight, float fCutoff, float fExponent, const CVector3& direction);
    void LightResetSpotParams(VX_LIGHT_ENUM nLight);
    void LightNormalNormalize(bool bOn);
    void LightNormalRescale(bool bOn);
    void LightAmbient(const VX_COLOR_RGBA_TYPE& color);
    void LightViewer(bool bLocal);
    void LightTwoSided(bool bOn);
    void LightSeparateSpecular(bool bOn);
    void LightMaterialByColorEnable(bool bOn);
    void LightMaterialByColor(VX_POLYFACE_ENUM nFace, VX_MATERIAL_PROPERTY_ENUM nMode);
    void LightMaterialSet(VX_POLYFACE_ENUM nFace, const VX_LIGHTMATERIAL_TYPE& material);
    int LightGetMaxLights() const;

    void FogSet(const VX_FOG_TYPE& fog);
    void BlendSet(VX_BLEND_FUNCTION_ENUM nEquation, VX_BLEND_FLAG_ENUM nSource, VX_BLEND_FLAG_ENUM nDest);
    void BlendSet(VX_BLEND_FUNCTION_ENUM nEquation, VX_BLEND_FLAG_ENUM nSourceColor, VX_BLEND_FLAG_ENUM nDestColor,
                  VX_BLEND_FLAG_ENUM nSourceAlpha, VX_BLEND_FLAG_ENUM nDestAlpha);

    void RasterPos(float x, float y, float z);
    void RasterPos(float x, float y);
    void RasterPos(const CVector3& pos);
    void RasterPos(const CVector2& pos);
    void RasterZoom(float x, float y);
    void RasterZoom(const CVector2& zoom);
    void RasterStore(VX_RASTER_STORE_ENUM nParam, int nValue);
    void RasterDraw(int nWidth, int nHeight, VX_RASTER_FORMAT_ENUM nFormat, VX_RASTER_PIXEL_ENUM nType, const void* pPixels);
    void ScreenRead(int x, int y, int nWidth, int nHeight, VX_RASTER_FORMAT_ENUM nFormat, VX_RASTER_PIXEL_ENUM nType,
                    void* pDest);
    void ScreenCopy(int x, int y, int nWidth, int nHeight, VX_BUFFER_ENUM nBuffer);
    // Top-down window y to OpenGL's bottom-up y, in place: y := viewport height - (y + offset).
    void ScreenToVector(CVector2& point, float fOffset) const;

    uint32_t ListGen(int nCount);
    void ListStart(uint32_t nList, VX_LIST_MODE_ENUM nMode);
    void ListEnd();
    void ListExecute(uint32_t nList);
    void ListsExecute(int nCount, const uint32_t* pLists, uint32_t nBase);
    void ListsDelete(uint32_t nFirst, int nCount);

    void RBegin(VX_PRIMITIVE_ENUM nPrimitive);
    void REnd();
    void RVertex3(float x, float y, float z);
    void RVertex3(const CVector3& v);
    void RVertex3v(const CVector3* pV);
    void RVertex4(float x, float y, float z, float w);
    void RNormal(float x, float y, float z);
    void RNormal(const CVector3& n);
    void RNormalv(const CVector3* pN);
    void RFogCoord(float fCoord);
    void RFogCoordv(const float* pCoord);
    void RTexCoord2(float s, float t);
    void RTexCoord2(const CVector2& st);
    void RTexCoord2v(const VX_UV_TYPE* pUV);
    void RTexCoord3(float s, float t, float r);
    void RTexCoord4(float s, float t, float r, float q);
    void DrawArrays(VX_PRIMITIVE_ENUM nPrimitive, int nFirst, int nCount);
    void DrawElements(VX_PRIMITIVE_ENUM nPrimitive, int nCount, const uint32_t* pIndices);
    void DrawRangeElements(VX_PRIMITIVE_ENUM nPrimitive, int nCount, const uint32_t* pIndices, uint32_t nStart,
                           uint32_t nEnd);

    // ----- Texture units and objects -----

    // Makes the unit active; the per-unit operations below act on the active unit.
    void TexEnvSet(VX_TEXTURE_UNIT_ENUM nUnit);
    VX_TEXTURE_UNIT_ENUM GetTexUnit() const { return M_nTexUnit; }
    uint32_t GetTexBoundHandle() const { return M_anBoundTex[M_nTexUnitIndex]; }
    void TexEnable(bool bOn);
    void TexEnable1D(bool bOn);
    // Binds the 2D texture (every call binds) and caches its name for the active unit.
    void TexBind(uint32_t nName);
    void TexBind1D(uint32_t nName);
    // Forgets the cached bound names of all units; OpenGL is not touched.
    void ResetBoundTextureSafeBinds();
    // 2D texturing cached as on in the first or the second unit.
    bool IsTexturingEnabled() const { return M_abTex2D[0] || M_abTex2D[1]; }
    bool IsTexturingInUnitEnabled(int nUnit) const;
    // Every unit back to no texture, no coordinate generation and an identity texture matrix; the active
    // unit stays, the texture matrix stack stays selected.
    void TexDisableAll();
    int TexUnitCount() const;
    int TexMaxTextureSize() const;
    // A new texture name; 0 when none was made.
    uint32_t TexCreate();
    // Deletes a texture name; a unit whose cached binding is that name is cached as unbound, as OpenGL
    // unbinds it.
    void TexDelete(uint32_t nName);
    // Uploads to the bound texture (retrying up to three times while OpenGL reports an error) and, when
    // asked, builds the mipmap chain from the same pixels. Always true.
    bool TexImage2D(uint32_t nLevel, VX_TEXTURE_INTERNAL_ENUM nInternal, int nWidth, int nHeight,
                    VX_TEXTURE_PIXEL_ENUM nFormat, VX_RENDERER_DATA_ENUM nType, const void* pPixels, bool bMipmaps);
    bool TexImage1D(uint32_t nLevel, VX_TEXTURE_INTERNAL_ENUM nInternal, int nWidth, VX_TEXTURE_PIXEL_ENUM nFormat,
                    VX_RENDERER_DATA_ENUM nType, const void* pPixels, bool bMipmaps);
    void TexFilter(VX_TEXTURE_FILTER_ENUM nFilter);
    VX_TEXTURE_FILTER_ENUM GetTexFilter() const;
    void TexClamp(VX_TEXTURE_CLAMP_ENUM nClamp);
    void TexAutoGenMipmaps(bool bOn);
    void TexPriority(uint32_t nName, float fPriority);
    void TexBias(float fBias);
    void TexLOD(float fMin, float fMax);
    void TexEnvLOD(float fBias);

    // ----- Texture environment of the active unit -----

    void TexEnvBlend(VX_TEXTURE_BLEND_MODE_ENUM nMode);
    void TexEnvConstantColor(const VX_COLOR_RGBA_TYPE& color);
    void TexEnvConstantColor(const VX_COLOR_RGB_TYPE& color);  // alpha 1
    void TexEnvConstantColor(float r, float g, float b, float a);
    void TexEnvGenPointSprite(bool bOn);
    void TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_ENUM nColor, VX_TEXTURE_COMBINE_BLEND_ENUM nAlpha);
    void TexEnvCombineScale(float fColorScale, float fAlphaScale);
    void TexEnvCombineSource(VX_TEXTURE_COMBINE_INDEX_SRC nIndex, VX_TEXTURE_COMBINE_SOURCES_ENUM nColor,
                             VX_TEXTURE_COMBINE_SOURCES_ENUM nAlpha);
    void TexEnvCombineOperand(VX_TEXTURE_COMBINE_INDEX_OPERAND nIndex, VX_TEXTURE_COMBINE_OPERANDS_ENUM nColor,
                              VX_TEXTURE_COMBINE_OPERANDS_ENUM nAlpha);

    // ----- Texture coordinates -----

    void TexGenEnable(bool bS, bool bT, VX_TEXTURE_GEN_MODE nMode, const CPlane* pPlane);
    void ArrayTexEnv(VX_TEXTURE_UNIT_ENUM nUnit, bool bOn);
    void PtrTexCoord(VX_VERTEX_ARRAY_TEXCOORDS_ENUM nComponents, const void* pData, int nStride);
    void RMultiTexCoord2(VX_TEXTURE_UNIT_ENUM nUnit, float s, float t);
    void RMultiTexCoord2(VX_TEXTURE_UNIT_ENUM nUnit, const VX_UV_TYPE& uv);
    void RMultiTexCoord2v(VX_TEXTURE_UNIT_ENUM nUnit, const VX_UV_TYPE* pUV);
    void RMultiTexCoord3(VX_TEXTURE_UNIT_ENUM nUnit, float s, float t, float r);
    void RMultiTexCoord4(VX_TEXTURE_UNIT_ENUM nUnit, float s, float t, float r, float q);

    // ----- Vertex buffers -----

    // 1; 3 for no vertex bytes or a null record; 26 without vertex buffers; 17 when OpenGL is out of
    // memory; 0 for another failure. The record is written only on success; both buffers stay bound.
    int VBOAlloc(uint32_t nVertexBytes, uint32_t nIndexBytes, VX_VERTEX_BUFFER_USAGE_ENUM nUsage,
                 VX_VERTEX_BUFFER_OBJECT_TYPE* pOut);
    void VBOBind(const VX_VERTEX_BUFFER_OBJECT_TYPE& vbo);
    void VBOUnbind();
    void VBOWrite(VX_VERTEX_BUFFER_TARGET_ENUM nTarget, uint32_t nOffset, uint32_t nSize, const void* pData);
    // Subtracts the record's sizes from the video-memory count and deletes its buffers; the record stays.
    void VBODestroy(const VX_VERTEX_BUFFER_OBJECT_TYPE& vbo);

private:
    int M_GLInit(PLAT_HWND hDC, const VX_VIDEO_MODE_TYPE* pMode, CLog* pLog);
    void M_GLShutdown();
    static const char* M_GetGLErrorString(unsigned int nError);
    void M_SetupViewport(int nWidth, int nHeight);
    void M_ProjUpdate();
    void M_GLSyncSettings();
    int M_MonitorEnumMode(int nIndex, VX_VIDEO_MODE_TYPE* pMode) const;
    bool M_MonitorBuildModeList();
    void M_FreeModeList();
    int M_MonitorChangeModeOn(PLAT_HWND hWnd, const VX_VIDEO_MODE_TYPE* pMode);
    void M_ApplyWindowedStyle(int nWidth, int nHeight, bool bCentreAndMove);
    void M_ApplyFullscreenStyle(int nWidth, int nHeight);
    void M_ViewportFromClient();
    void M_CopyFields(const CRenderer& other);

    VX_PIXEL_FORMAT_TYPE M_PixelFormat;
    VX_VIDEO_MODE_TYPE M_VideoMode;
    PLAT_HWND M_hWnd;
    PLAT_HWND M_hDC;
    void* M_hRC;
    bool M_bDisplayCreated;
    bool M_bMonitorChanged;
    char M_szAdapter[128];
    VX_GAMMA_RAMP_OBJECT_TYPE M_SavedRamp;
    float M_fGammaExponent;
    VX_VIDEO_MODE_TYPE* M_pModeList;
    int32_t M_nModeCount;
    int32_t M_nViewWidth;
    int32_t M_nViewHeight;
    float M_fNear;
    float M_fFar;
    float M_fFOV;

    // State cache.
    bool M_bDepth;
    bool M_bDepthMask;
    bool M_bStencil;
    bool M_bAlpha;
    bool M_bBlend;
    bool M_bColorOp;
    bool M_bLighting;
    bool M_bFog;
    bool M_abTex2D[3];
    VX_COLOR_RGBA_TYPE M_Color;
    VX_COLOR_RGBA_TYPE M_ConstantColor;
    VX_SHADE_MODEL_ENUM M_nShadeModel;
    bool M_bPolyAA;
    VX_POLYFACE_ENUM M_nPolyFillFace;
    VX_POLYMODE_ENUM M_nPolyFillMode;
    bool M_bPolyCull;
    VX_POLYFACE_ENUM M_nPolyCullFace;
    VX_HANDEDNESS_ENUM M_nPolyWinding;
    bool M_bPointAA;
    float M_fPointSize;
    float M_fPointScaleMin;
    float M_fPointScaleMax;
    bool M_bPointSprite;
    float M_fPointFadeSize;
    CVector3 M_PointAttenuation;
    float M_fLineWidth;
    VX_TEXTURE_UNIT_ENUM M_nTexUnit;
    int32_t M_nTexUnitIndex;
    uint32_t M_anBoundTex[3];
    VX_COLOR_RGBA_TYPE M_ClearColor;
    double M_dClearDepth;
    int32_t M_nClearStencil;
    VX_COLOR_RGBA_TYPE M_ClearAccum;
    bool M_abArray[6];         // vertex, normal, colour, secondary colour, fog coordinate, edge flag
    const void* M_apArray[6];  // same order

    bool M_bOwner;
    PLAT_HWND M_hModeWnd;  // the window the monitor switch was made through
};

// Replaces the mode's width, height, bits per pixel and refresh rate by the closest mode-list entry:
// 1; 3 for a null argument; 0 when the list is empty (the mode unchanged).
VX_API int G_FindClosestVideoMode(CRenderer* pRenderer, VX_VIDEO_MODE_TYPE* pMode);

// The engine-wide count of video memory held by textures and vertex buffers (wraps as unsigned 32 bits).
VX_API void G_AddToVRAMTotal(uint32_t nBytes);
VX_API void G_SubtractFromVRAMTotal(uint32_t nBytes);
VX_API uint32_t G_GetVRAMTotal();

#endif
