// CRenderer: texture units, texture objects and environments, texture coordinates, vertex buffers, and
// the engine-wide video-memory count.
#include "engine/render/vx_renderer_gl.h"

namespace {

// Running byte count of buffers made by VBOAlloc, shared by the whole engine. It is unsigned, so
// every subtraction must match an earlier addition.
uint32_t g_nVRAMTotal = 0;

constexpr int kUploadAttempts = 3;

// Reads and discards one pending error.
void P_ClearGLError() { glGetError(); }

// Uploads (or builds mipmaps) until OpenGL reports no error, at most three times.
template <typename F>
void P_Retry(F upload) {
    // Clearing first keeps an error left by earlier calls from counting as a failed upload. The
    // loop stops at the first attempt with no error. After a third failure that error is consumed
    // and not reported.
    P_ClearGLError();
    for (int i = 0; i < kUploadAttempts; ++i) {
        upload();
        if (glGetError() == GL_NO_ERROR) break;
    }
}

void P_TexParameterChecked(GLenum nName, GLint nValue) {
    // Clearing before and after leaves no pending error from a rejected parameter, so it cannot be
    // picked up by a later check such as P_StackResult or VBOAlloc.
    P_ClearGLError();
    glTexParameteri(GL_TEXTURE_2D, nName, nValue);
    P_ClearGLError();
}

}  // namespace

void G_AddToVRAMTotal(uint32_t nBytes) { g_nVRAMTotal += nBytes; }
void G_SubtractFromVRAMTotal(uint32_t nBytes) { g_nVRAMTotal -= nBytes; }
uint32_t G_GetVRAMTotal() { return g_nVRAMTotal; }

// ----- Texture units and objects -----

void CRenderer::TexEnvSet(VX_TEXTURE_UNIT_ENUM nUnit) {
    // Unit offset from unit 0: VX_TEXTURE_UNIT_0 + 1 gives index 1. Index 3 or a negative one
    // returns, leaving the active unit and the cache unchanged.
    int nIndex = static_cast<int>(nUnit) - static_cast<int>(VX_TEXTURE_UNIT_0);
    if (nIndex < 0 || nIndex > 2) return;  // the engine uses three units
    if (g_GLExt.glActiveTextureARB) g_GLExt.glActiveTextureARB(nUnit);
    // The cache follows the request even when the active-texture entry point is missing.
    M_nTexUnit = nUnit;
    M_nTexUnitIndex = nIndex;
}

void CRenderer::TexEnable(bool bOn) {
    // Updates the flag for the unit last chosen with TexEnvSet, which must already be active in
    // OpenGL.
    M_abTex2D[M_nTexUnitIndex] = bOn;
    P_GLSwitch(GL_TEXTURE_2D, bOn);
}

void CRenderer::TexEnable1D(bool bOn) { P_GLSwitch(GL_TEXTURE_1D, bOn); }

void CRenderer::TexBind(uint32_t nName) {
    // Records the name per unit so that TexDelete can drop it again.
    M_anBoundTex[M_nTexUnitIndex] = nName;
    glBindTexture(GL_TEXTURE_2D, nName);
}

void CRenderer::TexBind1D(uint32_t nName) { glBindTexture(GL_TEXTURE_1D, nName); }

void CRenderer::ResetBoundTextureSafeBinds() {
    // Only the cache is cleared; OpenGL's bindings stay as they are.
    for (uint32_t& n : M_anBoundTex) n = 0;
}

// An out-of-range unit returns false instead of indexing past the three entries.
bool CRenderer::IsTexturingInUnitEnabled(int nUnit) const { return nUnit >= 0 && nUnit < 3 && M_abTex2D[nUnit]; }

void CRenderer::TexDisableAll() {
    // For every unit, the loop binds texture 0 to both targets, turns off S and T generation,
    // loads the identity texture matrix and resets that unit's cache entries.
    for (int i = 0; i < 3; ++i) {
        if (g_GLExt.glActiveTextureARB) g_GLExt.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(i));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_1D);
        glBindTexture(GL_TEXTURE_1D, 0);
        glDisable(GL_TEXTURE_1D);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        // The matrix mode is still GL_TEXTURE when this returns, so callers must select another
        // stack before transforming geometry.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        M_abTex2D[i] = false;
        M_anBoundTex[i] = 0;
    }
    // Reactivates the unit chosen with TexEnvSet, since the loop ends on the last unit.
    if (g_GLExt.glActiveTextureARB) g_GLExt.glActiveTextureARB(M_nTexUnit);
}

int CRenderer::TexUnitCount() const { return P_GLGetInt(GL_MAX_TEXTURE_UNITS_ARB); }

int CRenderer::TexMaxTextureSize() const { return P_GLGetInt(GL_MAX_TEXTURE_SIZE); }

uint32_t CRenderer::TexCreate() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return n;
}

void CRenderer::TexDelete(uint32_t nName) {
    // Name 0 is ignored. Every unit whose cached binding is the deleted name goes back to 0.
    if (nName == 0) return;
    GLuint n = nName;
    glDeleteTextures(1, &n);
    for (uint32_t& nBound : M_anBoundTex)
        if (nBound == nName) nBound = 0;
}

bool CRenderer::TexImage2D(uint32_t nLevel, VX_TEXTURE_INTERNAL_ENUM nInternal, int nWidth, int nHeight,
                           VX_TEXTURE_PIXEL_ENUM nFormat, VX_RENDERER_DATA_ENUM nType, const void* pPixels,
                           bool bMipmaps) {
    // Uploads to the texture currently bound to GL_TEXTURE_2D. The result is always true; a failed
    // upload is not reported.
    P_Retry([&] {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(nLevel), static_cast<GLint>(nInternal), nWidth, nHeight, 0, nFormat,
                     nType, pPixels);
    });
    // The mipmap builder reads the pixels: nothing to build from without them.
    if (bMipmaps && pPixels)
        P_Retry([&] {
            gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(nInternal), nWidth, nHeight, nFormat, nType, pPixels);
        });
    return true;
}

bool CRenderer::TexImage1D(uint32_t nLevel, VX_TEXTURE_INTERNAL_ENUM nInternal, int nWidth, VX_TEXTURE_PIXEL_ENUM nFormat,
                           VX_RENDERER_DATA_ENUM nType, const void* pPixels, bool bMipmaps) {
    P_Retry([&] {
        glTexImage1D(GL_TEXTURE_1D, static_cast<GLint>(nLevel), static_cast<GLint>(nInternal), nWidth, 0, nFormat, nType,
                     pPixels);
    });
    if (bMipmaps && pPixels)
        P_Retry([&] { gluBuild1DMipmaps(GL_TEXTURE_1D, static_cast<GLint>(nInternal), nWidth, nFormat, nType, pPixels); });
    return true;
}

void CRenderer::TexFilter(VX_TEXTURE_FILTER_ENUM nFilter) {
    // An unrecognised filter returns before any OpenGL call.
    GLint nMag = 0, nMin = 0;
    switch (nFilter) {
        case VX_TEXTURE_FILTER_NEAREST:
            nMag = GL_NEAREST;
            nMin = GL_NEAREST;
            break;
        case VX_TEXTURE_FILTER_LINEAR:
            nMag = GL_LINEAR;
            nMin = GL_LINEAR;
            break;
        case VX_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
            nMag = GL_NEAREST;
            nMin = GL_NEAREST_MIPMAP_LINEAR;
            break;
        case VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR:
            nMag = GL_LINEAR;
            nMin = GL_NEAREST_MIPMAP_LINEAR;
            break;
        case VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR:
            nMag = GL_LINEAR;
            nMin = GL_LINEAR_MIPMAP_LINEAR;
            break;
        default:
            return;  // the filters stay as they are
    }
    P_TexParameterChecked(GL_TEXTURE_MAG_FILTER, nMag);
    P_TexParameterChecked(GL_TEXTURE_MIN_FILTER, nMin);
}

VX_TEXTURE_FILTER_ENUM CRenderer::GetTexFilter() const {
    GLint n = 0;
    // Reads the minifying filter of the bound 2D texture; a result of 0 is reported as GL_NEAREST.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &n);
    return static_cast<VX_TEXTURE_FILTER_ENUM>(n ? n : GL_NEAREST);
}

void CRenderer::TexClamp(VX_TEXTURE_CLAMP_ENUM nClamp) {
    // The same wrap mode goes to both S and T.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(nClamp));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(nClamp));
}

void CRenderer::TexAutoGenMipmaps(bool bOn) {
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, bOn ? GL_TRUE : GL_FALSE);
}

void CRenderer::TexPriority(uint32_t nName, float fPriority) {
    GLuint n = nName;
    glPrioritizeTextures(1, &n, &fPriority);
}

void CRenderer::TexBias(float fBias) {
    // The per-texture LOD bias is set only when the extension is reported.
    if (g_GLExt.abAvailable[VX_GL_EXT_TEXTURE_LOD_BIAS]) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS_EXT, fBias);
}

void CRenderer::TexLOD(float fMin, float fMax) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, fMin);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, fMax);
}

void CRenderer::TexEnvLOD(float) {
    // The environment bias is always reset to 0; the argument is not applied.
    if (g_GLExt.abAvailable[VX_GL_EXT_TEXTURE_LOD_BIAS])
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, 0.0f);
}

// ----- Texture environment -----

void CRenderer::TexEnvBlend(VX_TEXTURE_BLEND_MODE_ENUM nMode) {
    // Like every environment call below, this affects only the active texture unit.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(nMode));
}

void CRenderer::TexEnvConstantColor(const VX_COLOR_RGBA_TYPE& color) {
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &color.r);
}

void CRenderer::TexEnvConstantColor(const VX_COLOR_RGB_TYPE& color) {
    TexEnvConstantColor(color.r, color.g, color.b, 1.0f);
}

void CRenderer::TexEnvConstantColor(float r, float g, float b, float a) {
    float af[4] = {r, g, b, a};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, af);
}

void CRenderer::TexEnvGenPointSprite(bool bOn) {
    if (g_GLExt.abAvailable[VX_GL_ARB_POINT_SPRITE])
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, bOn ? GL_TRUE : GL_FALSE);
}

void CRenderer::TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_ENUM nColor, VX_TEXTURE_COMBINE_BLEND_ENUM nAlpha) {
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, static_cast<GLint>(nColor));
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, static_cast<GLint>(nAlpha));
}

void CRenderer::TexEnvCombineScale(float fColorScale, float fAlphaScale) {
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, fColorScale);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, fAlphaScale);
}

void CRenderer::TexEnvCombineSource(VX_TEXTURE_COMBINE_INDEX_SRC nIndex, VX_TEXTURE_COMBINE_SOURCES_ENUM nColor,
                                    VX_TEXTURE_COMBINE_SOURCES_ENUM nAlpha) {
    GLenum nRGB = GL_SOURCE0_RGB_ARB, nA = GL_SOURCE0_ALPHA_ARB;
    // Any index other than 1 or 2 selects source 0; the operand form below works the same way.
    if (nIndex == VX_TEXTURE_COMBINE_SRC_1) nRGB = GL_SOURCE1_RGB_ARB, nA = GL_SOURCE1_ALPHA_ARB;
    if (nIndex == VX_TEXTURE_COMBINE_SRC_2) nRGB = GL_SOURCE2_RGB_ARB, nA = GL_SOURCE2_ALPHA_ARB;
    glTexEnvi(GL_TEXTURE_ENV, nRGB, static_cast<GLint>(nColor));
    glTexEnvi(GL_TEXTURE_ENV, nA, static_cast<GLint>(nAlpha));
}

void CRenderer::TexEnvCombineOperand(VX_TEXTURE_COMBINE_INDEX_OPERAND nIndex, VX_TEXTURE_COMBINE_OPERANDS_ENUM nColor,
                                     VX_TEXTURE_COMBINE_OPERANDS_ENUM nAlpha) {
    GLenum nRGB = GL_OPERAND0_RGB_ARB, nA = GL_OPERAND0_ALPHA_ARB;
    if (nIndex == VX_TEXTURE_COMBINE_OPERAND_1) nRGB = GL_OPERAND1_RGB_ARB, nA = GL_OPERAND1_ALPHA_ARB;
    if (nIndex == VX_TEXTURE_COMBINE_OPERAND_2) nRGB = GL_OPERAND2_RGB_ARB, nA = GL_OPERAND2_ALPHA_ARB;
    glTexEnvi(GL_TEXTURE_ENV, nRGB, static_cast<GLint>(nColor));
    glTexEnvi(GL_TEXTURE_ENV, nA, static_cast<GLint>(nAlpha));
}

// ----- Texture coordinates -----

void CRenderer::TexGenEnable(bool bS, bool bT, VX_TEXTURE_GEN_MODE nMode, const CPlane* pPlane) {
    // With both off, all four generators are disabled, including R and Q. Enabling touches only S
    // and T.
    if (!bS && !bT) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        return;
    }
    // The linear modes need a plane. Without one the call returns with nothing changed.
    if ((nMode == VX_TEXTURE_GEN_OBJECT_LINEAR || nMode == VX_TEXTURE_GEN_EYE_LINEAR) && !pPlane) return;
    auto coordinate = [&](bool bOn, GLenum nCap, GLenum nCoord) {
        if (!bOn) {
            glDisable(nCap);
            return;
        }
        glEnable(nCap);
        glTexGeni(nCoord, GL_TEXTURE_GEN_MODE, static_cast<GLint>(nMode));
        if (nMode == VX_TEXTURE_GEN_OBJECT_LINEAR || nMode == VX_TEXTURE_GEN_EYE_LINEAR) {
            float af[4] = {pPlane->a, pPlane->b, pPlane->c, pPlane->d};
            glTexGenfv(nCoord, nMode == VX_TEXTURE_GEN_OBJECT_LINEAR ? GL_OBJECT_PLANE : GL_EYE_PLANE, af);
        }
    };
    coordinate(bS, GL_TEXTURE_GEN_S, GL_S);
    coordinate(bT, GL_TEXTURE_GEN_T, GL_T);
}

void CRenderer::ArrayTexEnv(VX_TEXTURE_UNIT_ENUM nUnit, bool bOn) {
    // The selected client unit stays selected, so a later PtrTexCoord goes to it.
    if (g_GLExt.glClientActiveTextureARB) g_GLExt.glClientActiveTextureARB(nUnit);
    if (bOn)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void CRenderer::PtrTexCoord(VX_VERTEX_ARRAY_TEXCOORDS_ENUM nComponents, const void* pData, int nStride) {
    // The pointer goes to the client unit chosen last with ArrayTexEnv and is not cached.
    glTexCoordPointer(static_cast<GLint>(nComponents), GL_FLOAT, nStride, pData);
}

void CRenderer::RMultiTexCoord2(VX_TEXTURE_UNIT_ENUM nUnit, float s, float t) {
    if (g_GLExt.glMultiTexCoord2fARB) g_GLExt.glMultiTexCoord2fARB(nUnit, s, t);
}

void CRenderer::RMultiTexCoord2(VX_TEXTURE_UNIT_ENUM nUnit, const VX_UV_TYPE& uv) { RMultiTexCoord2(nUnit, uv.u, uv.v); }

void CRenderer::RMultiTexCoord2v(VX_TEXTURE_UNIT_ENUM nUnit, const VX_UV_TYPE* pUV) {
    if (pUV && g_GLExt.glMultiTexCoord2fvARB) g_GLExt.glMultiTexCoord2fvARB(nUnit, &pUV->u);
}

void CRenderer::RMultiTexCoord3(VX_TEXTURE_UNIT_ENUM nUnit, float s, float t, float r) {
    if (g_GLExt.glMultiTexCoord3fARB) g_GLExt.glMultiTexCoord3fARB(nUnit, s, t, r);
}

void CRenderer::RMultiTexCoord4(VX_TEXTURE_UNIT_ENUM nUnit, float s, float t, float r, float q) {
    if (g_GLExt.glMultiTexCoord4fARB) g_GLExt.glMultiTexCoord4fARB(nUnit, s, t, r, q);
}

// ----- Vertex buffers -----

int CRenderer::VBOAlloc(uint32_t nVertexBytes, uint32_t nIndexBytes, VX_VERTEX_BUFFER_USAGE_ENUM nUsage,
                        VX_VERTEX_BUFFER_OBJECT_TYPE* pOut) {
    // Returns VXC_RESULT_BAD_PARAMS for zero vertex bytes or a null output, and
    // VXC_RESULT_VERSION_MISMATCH without buffer support. *pOut is written only on success.
    if (nVertexBytes == 0 || !pOut) return VXC_RESULT_BAD_PARAMS;
    if (!g_GLExt.glBindBufferARB) return VXC_RESULT_VERSION_MISMATCH;
    VX_VERTEX_BUFFER_OBJECT_TYPE vbo = {};
    VBOUnbind();
    P_ClearGLError();

    // One buffer of a target: its name, or 0 with the result code.
    auto allocate = [&](GLenum nTarget, uint32_t nBytes, uint32_t* pName) {
        GLuint n = 0;
        g_GLExt.glGenBuffersARB(1, &n);
        if (n == 0) return static_cast<int>(VXC_RESULT_FAILED);
        g_GLExt.glBindBufferARB(nTarget, n);
        // Reserves storage without contents; data is written later with VBOWrite.
        g_GLExt.glBufferDataARB(nTarget, static_cast<GLsizeiptrARB>(nBytes), nullptr, nUsage);
        GLenum nError = glGetError();
        if (nError != GL_NO_ERROR) {
            g_GLExt.glDeleteBuffersARB(1, &n);
            return static_cast<int>(nError == GL_OUT_OF_MEMORY ? VXC_RESULT_OUT_OF_MEMORY : VXC_RESULT_FAILED);
        }
        *pName = n;
        return static_cast<int>(VXC_RESULT_OK);
    };
    // On success the new buffers remain bound to their targets.
    int nResult = allocate(GL_ARRAY_BUFFER_ARB, nVertexBytes, &vbo.nVertexBuffer);
    if (nResult != VXC_RESULT_OK) return nResult;
    vbo.nVertexSize = nVertexBytes;
    // With no index bytes, nIndexBuffer and nIndexSize keep the 0 from the zero initialisation.
    if (nIndexBytes != 0) {
        nResult = allocate(GL_ELEMENT_ARRAY_BUFFER_ARB, nIndexBytes, &vbo.nIndexBuffer);
        if (nResult != VXC_RESULT_OK) {
            // The caller never learns the vertex buffer's name: it is not left behind.
            g_GLExt.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
            g_GLExt.glDeleteBuffersARB(1, &vbo.nVertexBuffer);
            return nResult;
        }
        vbo.nIndexSize = nIndexBytes;
    }
    *pOut = vbo;
    // Counts both sizes, so 4096 vertex bytes and 1024 index bytes add 5120.
    G_AddToVRAMTotal(nVertexBytes + nIndexBytes);
    return VXC_RESULT_OK;
}

void CRenderer::VBOBind(const VX_VERTEX_BUFFER_OBJECT_TYPE& vbo) {
    if (!g_GLExt.glBindBufferARB) return;
    g_GLExt.glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo.nVertexBuffer);
    // An index buffer name of 0 unbinds the element target.
    g_GLExt.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, vbo.nIndexBuffer);
}

void CRenderer::VBOUnbind() {
    if (!g_GLExt.glBindBufferARB) return;
    g_GLExt.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    g_GLExt.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

void CRenderer::VBOWrite(VX_VERTEX_BUFFER_TARGET_ENUM nTarget, uint32_t nOffset, uint32_t nSize, const void* pData) {
    if (!g_GLExt.glBufferSubDataARB) return;
    // Writes into whatever buffer is bound to nTarget, so VBOBind must come first, and the offset
    // plus the size must fit within that buffer.
    g_GLExt.glBufferSubDataARB(nTarget, static_cast<GLintptrARB>(nOffset), static_cast<GLsizeiptrARB>(nSize), pData);
}

void CRenderer::VBODestroy(const VX_VERTEX_BUFFER_OBJECT_TYPE& vbo) {
    if (!g_GLExt.glDeleteBuffersARB) return;
    // Subtracts exactly the sizes VBOAlloc added. Without the delete entry point the count is left
    // unchanged. OpenGL ignores a name of 0, so a missing index buffer is harmless here.
    G_SubtractFromVRAMTotal(vbo.nVertexSize + vbo.nIndexSize);
    GLuint an[2] = {vbo.nVertexBuffer, vbo.nIndexBuffer};
    g_GLExt.glDeleteBuffersARB(2, an);
}
