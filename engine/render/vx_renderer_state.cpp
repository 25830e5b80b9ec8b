// CRenderer: the state cache and the OpenGL operations it wraps.
#include <algorithm>
#include <climits>

#include "engine/render/vx_renderer_gl.h"
#include "platform/plat_window.h"

namespace {

// Reads the live enable flag from the current context, not from any cached field.
bool P_IsOn(GLenum nCap) { return glIsEnabled(nCap) != GL_FALSE; }

// Index of a cached client array, -1 for the others.
int P_ArrayIndex(VX_VERTEX_ARRAY_ENUM nArray) {
    // Slots 0 to 5 follow the same order as the pointer and enable tables in M_GLSyncSettings and
    // the fixed slots the Ptr setters write. Every other array, such as texture coordinates, maps
    // to -1 and is not cached.
    switch (nArray) {
        case VX_VERTEX_ARRAY_VERTEX:
            return 0;
        case VX_VERTEX_ARRAY_NORMAL:
            return 1;
        case VX_VERTEX_ARRAY_COLOR:
            return 2;
        case VX_VERTEX_ARRAY_SECONDARY_COLOR:
            return 3;
        case VX_VERTEX_ARRAY_FOG_COORD:
            return 4;
        case VX_VERTEX_ARRAY_EDGE_FLAG:
            return 5;
        default:
            return -1;
    }
}

// A window coordinate as an integer, truncated toward zero and kept inside the integer range.
int P_ToInt(double d) {
    // NaN is the only value unequal to itself, so it maps to 0. Clamping before the cast keeps the
    // conversion defined: 3.0e10 becomes INT_MAX, and -7.9 truncates to -7.
    if (!(d == d)) return 0;
    d = std::clamp(d, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int>(d);
}

// Consumes exactly one pending OpenGL error. Only the expected stack error yields nCode. Any other
// error, or none, yields VXC_RESULT_OK, and that other error is then gone for later checks.
int P_StackResult(GLenum nExpected, int nCode) { return glGetError() == nExpected ? nCode : VXC_RESULT_OK; }

}  // namespace

// ----- State read-back -----

void CRenderer::M_GLSyncSettings() {
    // Rebuilds every cached field from the live context. It must run whenever OpenGL state was
    // changed outside this class's setters; until it does, the cache and the context can disagree.
    M_bDepth = P_IsOn(GL_DEPTH_TEST);
    M_bStencil = P_IsOn(GL_STENCIL_TEST);
    M_bAlpha = P_IsOn(GL_ALPHA_TEST);
    M_bBlend = P_IsOn(GL_BLEND);
    M_bColorOp = P_IsOn(GL_COLOR_LOGIC_OP);
    M_bLighting = P_IsOn(GL_LIGHTING);
    M_bFog = P_IsOn(GL_FOG);

    // Each of the three units is made active in turn so its own 2D enable flag can be read. Bound
    // names are not queried, so the binding cache restarts at 0 for every unit.
    for (int i = 0; i < 3; ++i) {
        if (g_GLExt.glActiveTextureARB) g_GLExt.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(i));
        M_abTex2D[i] = P_IsOn(GL_TEXTURE_2D);
        M_anBoundTex[i] = 0;
    }
    // Ends on unit 0 to match the M_nTexUnit reset below; otherwise the last unit read would stay
    // active while the cache said unit 0.
    if (g_GLExt.glActiveTextureARB) g_GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);

    // GL_TRUE is OpenGL's initial depth write mask.
    GLboolean bMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bMask);
    M_bDepthMask = bMask != GL_FALSE;

    // Writes four floats starting at the r member, so the color fields must be four consecutive
    // floats in r, g, b, a order. The same holds for the constant, clear and accumulation colors
    // read below.
    glGetFloatv(GL_CURRENT_COLOR, &M_Color.r);
    glGetFloatv(GL_BLEND_COLOR_EXT, &M_ConstantColor.r);

    GLint n = 0;
    glGetIntegerv(GL_SHADE_MODEL, &n);
    M_nShadeModel = static_cast<VX_SHADE_MODEL_ENUM>(n);
    M_bPolyAA = P_IsOn(GL_POLYGON_SMOOTH);

    // OpenGL reports the front and the back polygon mode; they go into the fill face and fill mode fields.
    GLint anMode[2] = {GL_FILL, GL_FILL};
    // Two values are written, so the array must hold two entries even though each cached field
    // takes one.
    glGetIntegerv(GL_POLYGON_MODE, anMode);
    M_nPolyFillFace = static_cast<VX_POLYFACE_ENUM>(anMode[0]);
    M_nPolyFillMode = static_cast<VX_POLYMODE_ENUM>(anMode[1]);

    M_bPolyCull = P_IsOn(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &n);
    M_nPolyCullFace = static_cast<VX_POLYFACE_ENUM>(n);
    glGetIntegerv(GL_FRONT_FACE, &n);
    M_nPolyWinding = static_cast<VX_HANDEDNESS_ENUM>(n);

    M_bPointAA = P_IsOn(GL_POINT_SMOOTH);
    glGetFloatv(GL_POINT_SIZE, &M_fPointSize);
    float afRange[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, afRange);
    M_fPointScaleMin = afRange[0];
    M_fPointScaleMax = afRange[1];
    // Queried only when the extension is reported. Without it the cache holds false, which
    // SetPointSpriteMode then never changes.
    M_bPointSprite = g_GLExt.abAvailable[VX_GL_ARB_POINT_SPRITE] ? P_IsOn(GL_POINT_SPRITE_ARB) : false;

    glGetFloatv(GL_POINT_FADE_THRESHOLD_SIZE_ARB, &M_fPointFadeSize);
    // The defaults are OpenGL's initial attenuation factors (1, 0, 0), kept if the query writes
    // nothing.
    float afAtten[3] = {1.0f, 0.0f, 0.0f};
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION_ARB, afAtten);
    M_PointAttenuation = CVector3(afAtten[0], afAtten[1], afAtten[2]);
    glGetFloatv(GL_LINE_WIDTH, &M_fLineWidth);

    // Matches the unit 0 left active by the loop above.
    M_nTexUnit = VX_TEXTURE_UNIT_0;
    M_nTexUnitIndex = 0;

    glGetFloatv(GL_COLOR_CLEAR_VALUE, &M_ClearColor.r);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &M_dClearDepth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &n);
    M_nClearStencil = n;
    glGetFloatv(GL_ACCUM_CLEAR_VALUE, &M_ClearAccum.r);

    // Both tables share the slot order of P_ArrayIndex, so M_apArray[i] and M_abArray[i] describe
    // the same array.
    static const GLenum s_aPointers[6] = {GL_VERTEX_ARRAY_POINTER,          GL_NORMAL_ARRAY_POINTER,
                                          GL_COLOR_ARRAY_POINTER,           GL_SECONDARY_COLOR_ARRAY_POINTER_EXT,
                                          GL_FOG_COORDINATE_ARRAY_POINTER_EXT, GL_EDGE_FLAG_ARRAY_POINTER};
    static const GLenum s_aArrays[6] = {GL_VERTEX_ARRAY,          GL_NORMAL_ARRAY,
                                        GL_COLOR_ARRAY,           GL_SECONDARY_COLOR_ARRAY_EXT,
                                        GL_FOG_COORDINATE_ARRAY_EXT, GL_EDGE_FLAG_ARRAY};
    for (int i = 0; i < 6; ++i) {
        void* p = nullptr;
        glGetPointerv(s_aPointers[i], &p);
        M_apArray[i] = p;
    }
    for (int i = 0; i < 6; ++i) M_abArray[i] = P_IsOn(s_aArrays[i]);
}

// ----- Cached switches -----

void CRenderer::DepthEnable(bool bOn) {
    // Each switch stores the requested flag and then passes it on to P_GLSwitch. The value is
    // never read back, so the cache holds whatever was last requested.
    M_bDepth = bOn;
    P_GLSwitch(GL_DEPTH_TEST, bOn);
}

void CRenderer::DepthMask(bool bOn) {
    // The cache and the call receive the same value, so M_bDepthMask mirrors the last request.
    M_bDepthMask = bOn;
    glDepthMask(bOn ? GL_TRUE : GL_FALSE);
}

void CRenderer::StencilEnable(bool bOn) {
    M_bStencil = bOn;
    P_GLSwitch(GL_STENCIL_TEST, bOn);
}

void CRenderer::AlphaEnable(bool bOn) {
    M_bAlpha = bOn;
    P_GLSwitch(GL_ALPHA_TEST, bOn);
}

void CRenderer::BlendEnable(bool bOn) {
    M_bBlend = bOn;
    P_GLSwitch(GL_BLEND, bOn);
}

void CRenderer::ColorOpEnable(bool bOn) {
    M_bColorOp = bOn;
    P_GLSwitch(GL_COLOR_LOGIC_OP, bOn);
}

void CRenderer::LightingEnable(bool bOn) {
    M_bLighting = bOn;
    P_GLSwitch(GL_LIGHTING, bOn);
}

void CRenderer::FogEnable(bool bOn) {
    M_bFog = bOn;
    P_GLSwitch(GL_FOG, bOn);
}

void CRenderer::SetPolyAA(bool bOn) {
    M_bPolyAA = bOn;
    P_GLSwitch(GL_POLYGON_SMOOTH, bOn);
}

void CRenderer::SetPolyCullMode(bool bOn) {
    M_bPolyCull = bOn;
    P_GLSwitch(GL_CULL_FACE, bOn);
}

void CRenderer::SetPointAA(bool bOn) {
    M_bPointAA = bOn;
    P_GLSwitch(GL_POINT_SMOOTH, bOn);
}

void CRenderer::SetPointSpriteMode(bool bOn) {
    // Without the extension the call returns before touching the cache, so M_bPointSprite stays
    // false as M_GLSyncSettings left it.
    if (!g_GLExt.abAvailable[VX_GL_ARB_POINT_SPRITE]) return;
    M_bPointSprite = bOn;
    P_GLSwitch(GL_POINT_SPRITE_ARB, bOn);
}

// ----- Cached values -----

void CRenderer::SetColor(const VX_COLOR_RGB_TYPE& color) {
    // glColor3f sets alpha to 1, so the cache stores 1.0 to stay equal to the context.
    M_Color = {color.r, color.g, color.b, 1.0f};
    glColor3f(color.r, color.g, color.b);
}

void CRenderer::SetColor(const VX_COLOR_RGBA_TYPE& color) {
    M_Color = color;
    glColor4f(color.r, color.g, color.b, color.a);
}

void CRenderer::SetColor(float r, float g, float b, float a) {
    M_Color = {r, g, b, a};
    // Hands OpenGL the just-cached array, so the context gets exactly the four stored values.
    glColor4fv(&M_Color.r);
}

void CRenderer::SetConstantColor(const VX_COLOR_RGBA_TYPE& color) { SetConstantColor(color.r, color.g, color.b, color.a); }

void CRenderer::SetConstantColor(float r, float g, float b, float a) {
    M_ConstantColor = {r, g, b, a};
    // The cache is updated even when the blend-color entry point is missing, in which case OpenGL
    // keeps its previous constant color.
    if (g_GLExt.glBlendColorEXT) g_GLExt.glBlendColorEXT(r, g, b, a);
}

void CRenderer::SetShadeModel(VX_SHADE_MODEL_ENUM nModel) {
    M_nShadeModel = nModel;
    glShadeModel(nModel);
}

void CRenderer::SetPolyMode(VX_POLYFACE_ENUM nFace, VX_POLYMODE_ENUM nMode) {
    // Face and mode are cached together from one call, so a later call for another face overwrites
    // both fields.
    M_nPolyFillFace = nFace;
    M_nPolyFillMode = nMode;
    glPolygonMode(nFace, nMode);
}

void CRenderer::SetPolyCullFace(VX_POLYFACE_ENUM nFace) {
    M_nPolyCullFace = nFace;
    glCullFace(nFace);
}

void CRenderer::SetPolyWinding(VX_HANDEDNESS_ENUM nWinding) {
    M_nPolyWinding = nWinding;
    glFrontFace(nWinding);
}

void CRenderer::SetPointSize(float fSize) {
    M_fPointSize = fSize;
    glPointSize(fSize);
}

void CRenderer::SetPointScale(float fMin, float fMax) {
    M_fPointScaleMin = fMin;
    M_fPointScaleMax = fMax;
    // The range is cached before the entry-point check, so it is kept even when nothing reaches
    // OpenGL.
    if (!g_GLExt.glPointParameterfARB) return;
    g_GLExt.glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, fMin);
    g_GLExt.glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, fMax);
}

void CRenderer::SetPointFadeSize(float fSize) {
    M_fPointFadeSize = fSize;
    // As with the scale, the fade size is cached whether or not the point-parameter entry point
    // exists.
    if (g_GLExt.glPointParameterfARB) g_GLExt.glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, fSize);
}

void CRenderer::SetPointDistanceAttenuation(const CVector3& attenuation) {
    M_PointAttenuation = attenuation;
    float af[3] = {attenuation.x, attenuation.y, attenuation.z};
    if (g_GLExt.glPointParameterfvARB) g_GLExt.glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, af);
}

void CRenderer::SetLineWidth(float fWidth) {
    M_fLineWidth = fWidth;
    glLineWidth(fWidth);
}

void CRenderer::ClearColor(const VX_COLOR_RGBA_TYPE& color) { ClearColor(color.r, color.g, color.b, color.a); }

void CRenderer::ClearColor(float r, float g, float b, float a) {
    M_ClearColor = {r, g, b, a};
    glClearColor(r, g, b, a);
}

void CRenderer::ClearDepth(double dDepth) {
    M_dClearDepth = dDepth;
    glClearDepth(dDepth);
}

void CRenderer::ClearStencil(int nValue) {
    M_nClearStencil = nValue;
    glClearStencil(nValue);
}

void CRenderer::ClearAccum(const VX_COLOR_RGBA_TYPE& color) { ClearAccum(color.r, color.g, color.b, color.a); }

void CRenderer::ClearAccum(float r, float g, float b, float a) {
    M_ClearAccum = {r, g, b, a};
    glClearAccum(r, g, b, a);
}

// ----- Client arrays -----

void CRenderer::ArrayEnable(VX_VERTEX_ARRAY_ENUM nArray, bool bOn) {
    int i = P_ArrayIndex(nArray);
    // Arrays without a cache slot still get the client-state call; only the cache update is
    // skipped.
    if (i >= 0) M_abArray[i] = bOn;
    if (bOn)
        glEnableClientState(nArray);
    else
        glDisableClientState(nArray);
}

void CRenderer::PtrVertex(VX_VERTEX_ARRAY_VERTCOORDS_ENUM nComponents, const void* pData, int nStride) {
    // Each Ptr setter caches the pointer in its P_ArrayIndex slot and declares the data as
    // GL_FLOAT. A stride of 0 means tightly packed in OpenGL.
    M_apArray[0] = pData;
    glVertexPointer(static_cast<GLint>(nComponents), GL_FLOAT, nStride, pData);
}

void CRenderer::PtrNormal(const void* pData, int nStride) {
    M_apArray[1] = pData;
    glNormalPointer(GL_FLOAT, nStride, pData);
}

void CRenderer::PtrColor(VX_VERTEX_ARRAY_COLOR_TYPE_ENUM nComponents, const void* pData, int nStride) {
    M_apArray[2] = pData;
    glColorPointer(static_cast<GLint>(nComponents), GL_FLOAT, nStride, pData);
}

void CRenderer::PtrColorSecondary(VX_VERTEX_ARRAY_COLOR_TYPE_ENUM nComponents, const void* pData, int nStride) {
    M_apArray[3] = pData;
    // Without the extension the pointer is cached but never handed to OpenGL.
    if (g_GLExt.glSecondaryColorPointerEXT)
        g_GLExt.glSecondaryColorPointerEXT(static_cast<GLint>(nComponents), GL_FLOAT, nStride, pData);
}

void CRenderer::PtrFog(const void* pData, int nStride) {
    M_apArray[4] = pData;
    if (g_GLExt.glFogCoordPointerEXT) g_GLExt.glFogCoordPointerEXT(GL_FLOAT, nStride, pData);
}

void CRenderer::PtrEdgeFlag(const bool* pData, int nStride) {
    M_apArray[5] = pData;
    // glEdgeFlagPointer reads GLboolean bytes, so the bool array can be passed straight through
    // only while both types are one byte; the assert stops the build otherwise.
    static_assert(sizeof(bool) == sizeof(GLboolean), "edge flags are one byte each");
    glEdgeFlagPointer(nStride, pData);
}

// ----- Pass-through operations -----

void CRenderer::Clear(VX_BUFFER_BIT_ENUM nBits) { glClear(nBits); }

// Swaps the buffers of the device context held in M_hDC.
void CRenderer::Present() { G_PlatGLSwapBuffers(M_hDC); }

void CRenderer::AlphaFunc(VX_ALPHA_FUNCTION_ENUM nFunc, float fRef) { glAlphaFunc(nFunc, fRef); }

// Neither the scissor calls nor the other pass-through operations below touch the cache, so
// M_GLSyncSettings does not restore them.
void CRenderer::ScissorEnable(bool bOn) { P_GLSwitch(GL_SCISSOR_TEST, bOn); }

void CRenderer::Scissor(int x, int y, int nWidth, int nHeight) { glScissor(x, y, nWidth, nHeight); }

void CRenderer::ScissorViewport() {
    // Enables the test and covers the whole view from the lower-left origin; an 800 by 600 view
    // gives the box 0, 0, 800, 600.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, M_nViewWidth, M_nViewHeight);
}

void CRenderer::ScissorAABB(const CAABB& box, const double* pModelview, const double* pProjection, const int* pViewport) {
    // A null matrix or viewport leaves the scissor state unchanged.
    if (!pModelview || !pProjection || !pViewport) return;
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    // Only the min and max corners are projected. Their window coordinates are then sorted, so a
    // projection that swaps the corners still gives left <= right and bottom <= top.
    gluProject(box.min.x, box.min.y, box.min.z, pModelview, pProjection, pViewport, &x0, &y0, &z0);
    gluProject(box.max.x, box.max.y, box.max.z, pModelview, pProjection, pViewport, &x1, &y1, &z1);
    int nLeft = P_ToInt(std::min(x0, x1));
    int nRight = P_ToInt(std::max(x0, x1));
    int nBottom = P_ToInt(std::min(y0, y1));
    int nTop = P_ToInt(std::max(y0, y1));
    // Differences are taken in 64 bits. With left INT_MIN and right INT_MAX the difference
    // 4294967295 would overflow int, so it is capped at INT_MAX. Example: x0 120.6 and x1 40.2
    // give left 40, right 120 and width 80.
    auto span = [](int a, int b) {
        long long n = static_cast<long long>(b) - a;
        return static_cast<int>(std::min<long long>(n, INT_MAX));
    };
    glScissor(nLeft, nBottom, span(nLeft, nRight), span(nBottom, nTop));
}

void CRenderer::ColorMask(bool bRed, bool bGreen, bool bBlue, bool bAlpha) { glColorMask(bRed, bGreen, bBlue, bAlpha); }

void CRenderer::ColorOp(VX_COLOR_OPERATION_ENUM nOp) { glLogicOp(nOp); }

void CRenderer::DepthFunc(VX_DEPTH_FUNCTION_ENUM nFunc) { glDepthFunc(nFunc); }

void CRenderer::DepthRange(float fNear, float fFar) { glDepthRange(fNear, fFar); }

void CRenderer::StencilFunc(VX_STENCIL_FUNCTION_ENUM nFunc, int nRef, unsigned int nMask) {
    glStencilFunc(nFunc, nRef, nMask);
}

void CRenderer::StencilOp(VX_STENCIL_OPERATION_ENUM nFail, VX_STENCIL_OPERATION_ENUM nDepthFail,
                          VX_STENCIL_OPERATION_ENUM nPass) {
    glStencilOp(nFail, nDepthFail, nPass);
}

void CRenderer::Accum(VX_ACCUM_OPERATION_ENUM nOp, float fValue) { glAccum(nOp, fValue); }

void CRenderer::SetQuality(VX_QUALITY_ENUM nQuality) {
    // One quality value is sent to all five hints, so they cannot be set separately here.
    glHint(GL_POINT_SMOOTH_HINT, nQuality);
    glHint(GL_LINE_SMOOTH_HINT, nQuality);
    glHint(GL_POLYGON_SMOOTH_HINT, nQuality);
    glHint(GL_FOG_HINT, nQuality);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, nQuality);
}

// ----- Matrices -----

void CRenderer::MatLoad(VX_MATRIX_ENUM nStack, const CMatrix& matrix) {
    // Leaves nStack as the current matrix mode, so later MatMult, MatIdentity and transforms act
    // on it.
    glMatrixMode(nStack);
    glLoadMatrixf(matrix.m);
}

// Acts on whichever stack MatMode or MatLoad selected last.
void CRenderer::MatMult(const CMatrix& matrix) { glMultMatrixf(matrix.m); }

void CRenderer::MatMode(VX_MATRIX_ENUM nStack) { glMatrixMode(nStack); }

void CRenderer::MatIdentity() { glLoadIdentity(); }

// The axis comes first here, while glRotatef takes the angle first; the angle is in degrees.
void CRenderer::MatRotate(float x, float y, float z, float fAngle) { glRotatef(fAngle, x, y, z); }

void CRenderer::MatRotate(const CVector3& axis, float fAngle) { glRotatef(fAngle, axis.x, axis.y, axis.z); }

void CRenderer::MatScale(float x, float y, float z) { glScalef(x, y, z); }

void CRenderer::MatScale(const CVector3& scale) { glScalef(scale.x, scale.y, scale.z); }

void CRenderer::MatTranslate(float x, float y, float z) { glTranslatef(x, y, z); }

void CRenderer::MatTranslate(const CVector3& offset) { glTranslatef(offset.x, offset.y, offset.z); }

// Reads the matrix without changing the current matrix mode.
void CRenderer::MatGetModelview(CMatrix& matrix) const { glGetFloatv(GL_MODELVIEW_MATRIX, matrix.m); }

void CRenderer::MatSave(VX_MATRIX_ENUM nStack, CMatrix& matrix) const {
    // Any stack other than projection or texture reads the modelview matrix.
    switch (nStack) {
        case VX_MATRIX_PROJECTION:
            glGetFloatv(GL_PROJECTION_MATRIX, matrix.m);
            break;
        case VX_MATRIX_TEXTURE:
            glGetFloatv(GL_TEXTURE_MATRIX, matrix.m);
            break;
        default:
            glGetFloatv(GL_MODELVIEW_MATRIX, matrix.m);
            break;
    }
}

int CRenderer::MatPush() {
    // Returns VXC_RESULT_OVERFLOW when the push hit the stack limit, otherwise VXC_RESULT_OK. The
    // three calls below report in the same way, with pops giving VXC_RESULT_UNDERFLOW.
    glPushMatrix();
    return P_StackResult(GL_STACK_OVERFLOW, VXC_RESULT_OVERFLOW);
}

int CRenderer::MatPop() {
    glPopMatrix();
    return P_StackResult(GL_STACK_UNDERFLOW, VXC_RESULT_UNDERFLOW);
}

int CRenderer::AttrPush(VX_ATTRIB_ENUM nMask) {
    glPushAttrib(nMask);
    return P_StackResult(GL_STACK_OVERFLOW, VXC_RESULT_OVERFLOW);
}

int CRenderer::AttrPop() {
    glPopAttrib();
    return P_StackResult(GL_STACK_UNDERFLOW, VXC_RESULT_UNDERFLOW);
}

// Stack depths are queried live from the context; nothing here is cached.
int CRenderer::MatGetTextureDepth() const { return P_GLGetInt(GL_TEXTURE_STACK_DEPTH); }

int CRenderer::MatGetProjectionDepth() const { return P_GLGetInt(GL_PROJECTION_STACK_DEPTH); }

int CRenderer::MatGetModelviewDepth() const { return P_GLGetInt(GL_MODELVIEW_STACK_DEPTH); }

// ----- Lighting and fog -----

void CRenderer::LightEnable(VX_LIGHT_ENUM nLight, bool bOn) { P_GLSwitch(nLight, bOn); }

void CRenderer::LightSetAmbient(VX_LIGHT_ENUM nLight, const VX_COLOR_RGBA_TYPE& color) {
    glLightfv(nLight, GL_AMBIENT, &color.r);
}

void CRenderer::LightSetDiffuse(VX_LIGHT_ENUM nLight, const VX_COLOR_RGBA_TYPE& color) {
    glLightfv(nLight, GL_DIFFUSE, &color.r);
}

void CRenderer::LightSetSpecular(VX_LIGHT_ENUM nLight, const VX_COLOR_RGBA_TYPE& color) {
    glLightfv(nLight, GL_SPECULAR, &color.r);
}

void CRenderer::LightSetPos(VX_LIGHT_ENUM nLight, const CVector4& pos) {
    // A w of 0 gives a directional light and any other w a positional one. OpenGL transforms the
    // position by the modelview matrix current at this call.
    float af[4] = {pos.x, pos.y, pos.z, pos.w};
    glLightfv(nLight, GL_POSITION, af);
}

void CRenderer::LightSetAttenuation(VX_LIGHT_ENUM nLight, float fConstant, float fLinear, float fQuadratic) {
    glLightf(nLight, GL_CONSTANT_ATTENUATION, fConstant);
    glLightf(nLight, GL_LINEAR_ATTENUATION, fLinear);
    glLightf(nLight, GL_QUADRATIC_ATTENUATION, fQuadratic);
}

// The factors 1, 0 and 0 are OpenGL's initial attenuation values.
void CRenderer::LightResetAttenuation(VX_LIGHT_ENUM nLight) { LightSetAttenuation(nLight, 1.0f, 0.0f, 0.0f); }

void CRenderer::LightSetSpotParams(VX_LIGHT_ENUM nLight, float fCutoff, float fExponent, const CVector3& direction) {
    // OpenGL accepts cutoffs from 0 to 90 or exactly 180. Above 90, anything but 180 is lowered to
    // 90, so 135 becomes 90 while 180 (no cone) passes. Values below 90 pass unchanged.
    if (fCutoff > 90.0f && fCutoff != 180.0f) fCutoff = 90.0f;
    glLightf(nLight, GL_SPOT_CUTOFF, fCutoff);
    glLightf(nLight, GL_SPOT_EXPONENT, fExponent);
    float af[3] = {direction.x, direction.y, direction.z};
    glLightfv(nLight, GL_SPOT_DIRECTION, af);
}

void CRenderer::LightResetSpotParams(VX_LIGHT_ENUM nLight) {
    // These are OpenGL's initial spot settings: no cone, no falloff, pointing along negative z.
    LightSetSpotParams(nLight, 180.0f, 0.0f, CVector3(0.0f, 0.0f, -1.0f));
}

void CRenderer::LightNormalNormalize(bool bOn) { P_GLSwitch(GL_NORMALIZE, bOn); }

void CRenderer::LightNormalRescale(bool bOn) {
    // Without the extension the call does nothing.
    if (g_GLExt.abAvailable[VX_GL_EXT_RESCALE_NORMAL]) P_GLSwitch(GL_RESCALE_NORMAL_EXT, bOn);
}

void CRenderer::LightAmbient(const VX_COLOR_RGBA_TYPE& color) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &color.r); }

void CRenderer::LightViewer(bool bLocal) { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, bLocal ? GL_TRUE : GL_FALSE); }

void CRenderer::LightTwoSided(bool bOn) { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, bOn ? GL_TRUE : GL_FALSE); }

void CRenderer::LightSeparateSpecular(bool bOn) {
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, bOn ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
}

void CRenderer::LightMaterialByColorEnable(bool bOn) { P_GLSwitch(GL_COLOR_MATERIAL, bOn); }

void CRenderer::LightMaterialByColor(VX_POLYFACE_ENUM nFace, VX_MATERIAL_PROPERTY_ENUM nMode) {
    glColorMaterial(nFace, nMode);
}

void CRenderer::LightMaterialSet(VX_POLYFACE_ENUM nFace, const VX_LIGHTMATERIAL_TYPE& material) {
    glMaterialfv(nFace, GL_AMBIENT_AND_DIFFUSE, &material.ambientDiffuse.r);
    glMaterialfv(nFace, GL_SPECULAR, &material.specular.r);
    glMaterialf(nFace, GL_SHININESS, material.fShininess);
}

int CRenderer::LightGetMaxLights() const { return P_GLGetInt(GL_MAX_LIGHTS); }

void CRenderer::FogSet(const VX_FOG_TYPE& fog) {
    glFogi(GL_FOG_MODE, static_cast<GLint>(fog.nMode));
    glFogfv(GL_FOG_COLOR, &fog.color.r);
    // Linear fog uses only start and end. Every other mode uses only density, so the fields the
    // mode does not use are ignored.
    if (fog.nMode == GL_LINEAR) {
        glFogf(GL_FOG_START, fog.fStart);
        glFogf(GL_FOG_END, fog.fEnd);
    } else {
        glFogf(GL_FOG_DENSITY, fog.fDensity);
    }
    // The coordinate source, per-vertex fog coordinates or fragment depth, is set only when the
    // extension is reported.
    if (g_GLExt.abAvailable[VX_GL_EXT_FOG_COORD])
        glFogi(GL_FOG_COORDINATE_SOURCE_EXT, fog.bFogCoord ? GL_FOG_COORDINATE_EXT : GL_FRAGMENT_DEPTH_EXT);
}

void CRenderer::BlendSet(VX_BLEND_FUNCTION_ENUM nEquation, VX_BLEND_FLAG_ENUM nSource, VX_BLEND_FLAG_ENUM nDest) {
    // Without the equation entry point the equation stays as it was, while the factors are still
    // set.
    if (g_GLExt.glBlendEquationEXT) g_GLExt.glBlendEquationEXT(nEquation);
    glBlendFunc(nSource, nDest);
}

void CRenderer::BlendSet(VX_BLEND_FUNCTION_ENUM nEquation, VX_BLEND_FLAG_ENUM nSourceColor, VX_BLEND_FLAG_ENUM nDestColor,
                         VX_BLEND_FLAG_ENUM nSourceAlpha, VX_BLEND_FLAG_ENUM nDestAlpha) {
    if (g_GLExt.glBlendEquationEXT) g_GLExt.glBlendEquationEXT(nEquation);
    // Without the separate-function entry point no factors are set at all, not even through
    // glBlendFunc.
    if (g_GLExt.glBlendFuncSeparateEXT) g_GLExt.glBlendFuncSeparateEXT(nSourceColor, nDestColor, nSourceAlpha, nDestAlpha);
}

// ----- Raster -----

void CRenderer::RasterPos(float x, float y, float z) { glRasterPos3f(x, y, z); }
void CRenderer::RasterPos(float x, float y) { glRasterPos2f(x, y); }
void CRenderer::RasterPos(const CVector3& pos) { glRasterPos3f(pos.x, pos.y, pos.z); }
void CRenderer::RasterPos(const CVector2& pos) { glRasterPos2f(pos.x, pos.y); }
void CRenderer::RasterZoom(float x, float y) { glPixelZoom(x, y); }
void CRenderer::RasterZoom(const CVector2& zoom) { glPixelZoom(zoom.x, zoom.y); }
void CRenderer::RasterStore(VX_RASTER_STORE_ENUM nParam, int nValue) { glPixelStorei(nParam, nValue); }

void CRenderer::RasterDraw(int nWidth, int nHeight, VX_RASTER_FORMAT_ENUM nFormat, VX_RASTER_PIXEL_ENUM nType,
                           const void* pPixels) {
    glDrawPixels(nWidth, nHeight, nFormat, nType, pPixels);
}

void CRenderer::ScreenRead(int x, int y, int nWidth, int nHeight, VX_RASTER_FORMAT_ENUM nFormat,
                           VX_RASTER_PIXEL_ENUM nType, void* pDest) {
    glReadPixels(x, y, nWidth, nHeight, nFormat, nType, pDest);
}

void CRenderer::ScreenCopy(int x, int y, int nWidth, int nHeight, VX_BUFFER_ENUM nBuffer) {
    glCopyPixels(x, y, nWidth, nHeight, nBuffer);
}

void CRenderer::ScreenToVector(CVector2& point, float fOffset) const {
    // Converts a y measured from the top into OpenGL's bottom-up rows. With a view height of 600,
    // y 100 and offset 0, y becomes 500.
    point.y = static_cast<float>(M_nViewHeight) - (point.y + fOffset);
}

// ----- Display lists -----

uint32_t CRenderer::ListGen(int nCount) { return glGenLists(nCount); }
void CRenderer::ListStart(uint32_t nList, VX_LIST_MODE_ENUM nMode) { glNewList(nList, nMode); }
void CRenderer::ListEnd() { glEndList(); }
void CRenderer::ListExecute(uint32_t nList) { glCallList(nList); }

void CRenderer::ListsExecute(int nCount, const uint32_t* pLists, uint32_t nBase) {
    // Each entry of pLists is offset by nBase. The list base stays set after the call.
    glListBase(nBase);
    glCallLists(nCount, GL_UNSIGNED_INT, pLists);
}

void CRenderer::ListsDelete(uint32_t nFirst, int nCount) { glDeleteLists(nFirst, nCount); }

// ----- Immediate mode and drawing -----

void CRenderer::RBegin(VX_PRIMITIVE_ENUM nPrimitive) { glBegin(nPrimitive); }
void CRenderer::REnd() { glEnd(); }
void CRenderer::RVertex3(float x, float y, float z) { glVertex3f(x, y, z); }
void CRenderer::RVertex3(const CVector3& v) { glVertex3f(v.x, v.y, v.z); }
void CRenderer::RVertex3v(const CVector3* pV) {
    // A null pointer is skipped, as in the other pointer forms below.
    if (pV) glVertex3fv(&pV->x);
}
void CRenderer::RVertex4(float x, float y, float z, float w) { glVertex4f(x, y, z, w); }
void CRenderer::RNormal(float x, float y, float z) { glNormal3f(x, y, z); }
void CRenderer::RNormal(const CVector3& n) { glNormal3f(n.x, n.y, n.z); }
void CRenderer::RNormalv(const CVector3* pN) {
    if (pN) glNormal3fv(&pN->x);
}

void CRenderer::RFogCoord(float fCoord) {
    // Without the extension entry point no fog coordinate is sent.
    if (g_GLExt.glFogCoordfEXT) g_GLExt.glFogCoordfEXT(fCoord);
}

void CRenderer::RFogCoordv(const float* pCoord) {
    if (pCoord && g_GLExt.glFogCoordfvEXT) g_GLExt.glFogCoordfvEXT(pCoord);
}

void CRenderer::RTexCoord2(float s, float t) { glTexCoord2f(s, t); }
void CRenderer::RTexCoord2(const CVector2& st) { glTexCoord2f(st.x, st.y); }
void CRenderer::RTexCoord2v(const VX_UV_TYPE* pUV) {
    if (pUV) glTexCoord2fv(&pUV->u);
}
void CRenderer::RTexCoord3(float s, float t, float r) { glTexCoord3f(s, t, r); }
void CRenderer::RTexCoord4(float s, float t, float r, float q) { glTexCoord4f(s, t, r, q); }

void CRenderer::DrawArrays(VX_PRIMITIVE_ENUM nPrimitive, int nFirst, int nCount) {
    glDrawArrays(nPrimitive, nFirst, nCount);
}

void CRenderer::DrawElements(VX_PRIMITIVE_ENUM nPrimitive, int nCount, const uint32_t* pIndices) {
    // Indices are 32-bit. While an element buffer is bound, OpenGL reads pIndices as a byte offset
    // into it.
    glDrawElements(nPrimitive, nCount, GL_UNSIGNED_INT, pIndices);
}

void CRenderer::DrawRangeElements(VX_PRIMITIVE_ENUM nPrimitive, int nCount, const uint32_t* pIndices, uint32_t nStart,
                                  uint32_t nEnd) {
    // Without the range entry point nothing is drawn.
    if (g_GLExt.glDrawRangeElementsEXT)
        g_GLExt.glDrawRangeElementsEXT(nPrimitive, nStart, nEnd, nCount, GL_UNSIGNED_INT, pIndices);
}
