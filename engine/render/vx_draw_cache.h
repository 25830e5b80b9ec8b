// Inside the draw code: switches and values set through the renderer only when its cache holds another
// value, so that repeated draws with the same state send nothing to OpenGL.
#ifndef VX_DRAW_CACHE_H
#define VX_DRAW_CACHE_H

#include "engine/render/vx_renderer.h"

inline void P_DrawLighting(CRenderer& r, bool bOn) {
    if (r.IsLightingEnabled() != bOn) r.LightingEnable(bOn);
}
inline void P_DrawDepthTest(CRenderer& r, bool bOn) {
    if (r.IsDepthEnabled() != bOn) r.DepthEnable(bOn);
}
inline void P_DrawDepthWrites(CRenderer& r, bool bOn) {
    if (r.IsDepthMaskingEnabled() != bOn) r.DepthMask(bOn);
}
inline void P_DrawStencilTest(CRenderer& r, bool bOn) {
    if (r.IsStencilingEnabled() != bOn) r.StencilEnable(bOn);
}
inline void P_DrawAlphaTest(CRenderer& r, bool bOn) {
    if (r.IsAlphaEnabled() != bOn) r.AlphaEnable(bOn);
}
inline void P_DrawBlending(CRenderer& r, bool bOn) {
    if (r.IsBlendingEnabled() != bOn) r.BlendEnable(bOn);
}
inline void P_DrawCulling(CRenderer& r, bool bOn) {
    if (r.GetPolyCulling() != bOn) r.SetPolyCullMode(bOn);
}
inline void P_DrawCullFace(CRenderer& r, VX_POLYFACE_ENUM nFace) {
    if (r.GetPolyCullFace() != nFace) r.SetPolyCullFace(nFace);
}
inline void P_DrawShadeModel(CRenderer& r, VX_SHADE_MODEL_ENUM nModel) {
    if (r.GetShadeModel() != nModel) r.SetShadeModel(nModel);
}
inline void P_DrawPointAA(CRenderer& r, bool bOn) {
    if (r.GetPointAA() != bOn) r.SetPointAA(bOn);
}
inline void P_DrawPointSprites(CRenderer& r, bool bOn) {
    if (r.GetPointSpriteMode() != bOn) r.SetPointSpriteMode(bOn);
}
inline void P_DrawPointSize(CRenderer& r, float fSize) {
    if (r.GetPointSize() != fSize) r.SetPointSize(fSize);
}
inline void P_DrawLineWidth(CRenderer& r, float fWidth) {
    if (r.GetLineWidth() != fWidth) r.SetLineWidth(fWidth);
}
// Both faces in the mode, unless the cache says exactly that already.
inline void P_DrawPolyMode(CRenderer& r, VX_POLYMODE_ENUM nMode) {
    if (r.GetPolyFillFace() != VX_POLYFACE_FRONT_AND_BACK || r.GetPolyFillMode() != nMode)
        r.SetPolyMode(VX_POLYFACE_FRONT_AND_BACK, nMode);
}
// Source alpha over one minus source alpha, added.
inline void P_DrawAlphaBlend(CRenderer& r) {
    r.BlendSet(VX_BLEND_FUNCTION_ADD, VX_BLEND_FLAG_SRC_ALPHA, VX_BLEND_FLAG_ONE_MINUS_SRC_ALPHA);
}
// Combiner arguments 0 and 1 of the active unit: their colour and alpha sources, operands (colour, alpha)
// for argument 0 and (colour, the given alpha operand) for argument 1.
inline void P_DrawCombineArgs(CRenderer& r, VX_TEXTURE_COMBINE_SOURCES_ENUM nColor0, VX_TEXTURE_COMBINE_SOURCES_ENUM nAlpha0,
                              VX_TEXTURE_COMBINE_SOURCES_ENUM nColor1, VX_TEXTURE_COMBINE_SOURCES_ENUM nAlpha1,
                              VX_TEXTURE_COMBINE_OPERANDS_ENUM nAlphaOperand1 = VX_TEXTURE_COMBINE_OPERANDS_ONE_MINUS_SRC_ALPHA) {
    r.TexEnvCombineSource(VX_TEXTURE_COMBINE_SRC_0, nColor0, nAlpha0);
    r.TexEnvCombineSource(VX_TEXTURE_COMBINE_SRC_1, nColor1, nAlpha1);
    r.TexEnvCombineOperand(VX_TEXTURE_COMBINE_OPERAND_0, VX_TEXTURE_COMBINE_OPERANDS_SRC_COLOR,
                           VX_TEXTURE_COMBINE_OPERANDS_SRC_ALPHA);
    r.TexEnvCombineOperand(VX_TEXTURE_COMBINE_OPERAND_1, VX_TEXTURE_COMBINE_OPERANDS_SRC_COLOR, nAlphaOperand1);
}
// Unit 1 off and unit 0 on, both with an identity texture matrix; unit 0 stays active.
inline void P_DrawUnitZeroOnly(CRenderer& r) {
    r.TexEnvSet(VX_TEXTURE_UNIT_1);
    r.MatMode(VX_MATRIX_TEXTURE);
    r.MatIdentity();
    r.TexEnable(false);
    r.TexEnvSet(VX_TEXTURE_UNIT_0);
    r.MatMode(VX_MATRIX_TEXTURE);
    r.MatIdentity();
    r.TexEnable(true);
}
// The texture-coordinate arrays of units 2, 1 and 0 off, unit 0 client-active: the helpers that make
// their own coordinates leave no unit pointing at the mesh of an earlier draw.
inline void P_DrawTexCoordArraysOff(CRenderer& r) {
    r.ArrayTexEnv(VX_TEXTURE_UNIT_2, false);
    r.ArrayTexEnv(VX_TEXTURE_UNIT_1, false);
    r.ArrayTexEnv(VX_TEXTURE_UNIT_0, false);
}
// Whether a texture pixel format carries alpha.
inline bool P_DrawIsAlphaFormat(uint32_t nFormat) {
    return nFormat == VX_TEXTURE_PIXEL_RGBA || nFormat == VX_TEXTURE_PIXEL_LUMINANCE_ALPHA;
}

#endif
