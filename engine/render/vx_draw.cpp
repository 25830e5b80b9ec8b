// The draw context, G_Draw with its texture-unit set-ups, and the stencil shadows.
#include "engine/render/vx_draw.h"

#include <GL/gl.h>

#include <cstring>

#include "core/vxc_api.h"
#include "engine/render/vx_draw_cache.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_texture.h"

namespace {

// The engine-wide draw context and the state of the draw in progress.
struct DRAW_CONTEXT_TYPE {
    // Most public entry points return early while this is null; P_RenderGeometry and the texture
    // set-ups dereference it unchecked and rely on G_Draw's check.
    CRenderer* pRenderer = nullptr;
    CTexturePool* pPool = nullptr;
    CVector3 vCamera{0.0f, 0.0f, 0.0f};
    // G_Draw writes this into a record that has no options; G_DrawShadow only reads it and leaves
    // the record unchanged.
    VX_DRAW_OPTIONS_TYPE* pDefaultOptions = nullptr;
    // DrawMaterialPass falls back to this when the record has no material; if this is null too, it
    // builds a blank material on the stack.
    VX_MATERIAL_TYPE* pDefaultMaterial = nullptr;
    // Engine-wide switch set by G_SetDrawTextureEnable; while false, DrawMaterialPass never calls
    // a texture set-up, so every draw is untextured.
    bool bTextures = true;
    // Set for the length of one G_Draw; a nested G_Draw, for example one made from inside a
    // renderer call, gets VXC_RESULT_BUSY and draws nothing.
    bool bBusy = false;

    // Non-null only inside G_Draw. P_RenderGeometry and both texture set-ups read the record
    // through it, so they must not run outside a G_Draw.
    VX_DRAW_PARAMETERS_TYPE* pCurrent = nullptr;
    // A copy of the record's primitive, which the points and point-sprite flags override with
    // VX_PRIMITIVE_POINTS.
    VX_PRIMITIVE_ENUM nPrimitive = VX_PRIMITIVE_TRIANGLES;
    // Both flag words are copied from the options at each G_Draw; G_DrawShadow reads nFlags as the
    // last G_Draw left it.
    uint32_t nFlags = 0;
    uint32_t nFlags2 = 0;
    int nUnits = 0;           // texture units in use: 0, 1 or 2
    // When set, DrawMaterialPass takes the blended path even at full opacity.
    bool bTextureAlpha = false;
    // Tells DrawMaterialPass to switch every unit off after drawing, because the terrain set-up
    // leaves a 1D unit and texture generation enabled.
    bool bTerrain = false;
    // True only when the renderer reports sprite mode on after the request; P_RenderGeometry then
    // binds no texture coordinates.
    bool bPointSprites = false;
    bool bStencilling = true;  // shadow pass: true while stencilling, false while drawing shadows
};

// The one context every function here reads and writes, so only one draw is in progress at a time.
DRAW_CONTEXT_TYPE g_DrawContext;

// Modes of P_RenderGeometry.
constexpr unsigned kRenderCullBack = 1;
// P_RenderGeometry compares its mode with ==, not as bits; any value other than these two,
// kRenderCullBack included, culls back faces.
constexpr unsigned kRenderNoCull = 2;
constexpr unsigned kRenderTwoPass = 4;

// Index i holds unit i; the loops over units and TexCoordArrays depend on that order.
const VX_TEXTURE_UNIT_ENUM kUnits[3] = {VX_TEXTURE_UNIT_0, VX_TEXTURE_UNIT_1, VX_TEXTURE_UNIT_2};

bool Has(uint32_t nFlags, uint32_t nBit) { return (nFlags & nBit) != 0; }

// Null without a pool, so callers treat a missing pool like a missing texture.
CTexture* PoolTexture(int nIndex) {
    return g_DrawContext.pPool ? g_DrawContext.pPool->GetTexture(nIndex) : nullptr;
}

// Texture matrix of the active unit from a layer and its motion block. Interleaved: rotation, motion
// rotation, offset, motion translation, scale, motion scale; otherwise the layer's three steps first.
void LoadTextureMatrix(CRenderer& r, const VX_TEXTURE_LAYER_TYPE& layer, const VX_TEXTURE_MATRIX_DYNAMICS_TYPE& motion,
                       bool bInterleaved) {
    // Only the texture matrix of the active unit changes, so callers select the unit (TexEnvSet)
    // before the call.
    r.MatMode(VX_MATRIX_TEXTURE);
    // Starts from identity so the transforms of an earlier draw on this unit do not pile up.
    r.MatIdentity();
    auto layerRotate = [&] {
        if (layer.fRotation != 0.0f) r.MatRotate(0.0f, 0.0f, 1.0f, layer.fRotation);
    };
    auto layerOffset = [&] {
        if (layer.fOffsetU != 0.0f || layer.fOffsetV != 0.0f) r.MatTranslate(layer.fOffsetU, layer.fOffsetV, 0.0f);
    };
    auto layerScale = [&] {
        if (layer.fScaleU != 1.0f || layer.fScaleV != 1.0f) r.MatScale(layer.fScaleU, layer.fScaleV, 1.0f);
    };
    auto motionRotate = [&] {
        if (Has(motion.nFlags, VX_TEXTURE_MOTION_ROTATE)) r.MatRotate(0.0f, 0.0f, 1.0f, motion.fRotation);
    };
    auto motionTranslate = [&] {
        if (Has(motion.nFlags, VX_TEXTURE_MOTION_TRANSLATE)) r.MatTranslate(motion.fOffsetU, motion.fOffsetV, 0.0f);
    };
    auto motionScale = [&] {
        if (!Has(motion.nFlags, VX_TEXTURE_MOTION_SCALE)) return;
        const float s = motion.fScale;
        // Centres the motion scale: with s = 2 and layer scales of 1, it translates by (-1, -1)
        // and then scales by 2.
        r.MatTranslate(-0.5f * s * layer.fScaleU, -0.5f * s * layer.fScaleV, 1.0f);
        r.MatScale(s, s, 1.0f);
    };
    // Each step multiplies onto the current matrix, so the two orders give different matrices only
    // when both a layer step and a motion step apply; with motion flags of 0, both reduce to
    // rotate, offset, scale.
    if (bInterleaved) {
        layerRotate();
        motionRotate();
        layerOffset();
        motionTranslate();
        layerScale();
        motionScale();
    } else {
        layerRotate();
        layerOffset();
        layerScale();
        motionRotate();
        motionTranslate();
        motionScale();
    }
}

// The opacity of the draw: the options' with VX_DRAW_FLAG_OPTIONS_OPACITY, else the material's.
float DrawOpacity(const VX_MATERIAL_TYPE& material, const VX_DRAW_OPTIONS_TYPE& options) {
    return Has(options.nFlags, VX_DRAW_FLAG_OPTIONS_OPACITY) ? options.fOpacity : material.fOpacity;
}

// pVBO is dereferenced only when bBuffers is true, and BeginGeometry sets that only for a non-null
// pVBO.
bool IsIndexed(const VX_DRAW_PARAMETERS_TYPE& p, bool bBuffers) {
    return p.pIndices != nullptr || (bBuffers && p.pVBO->nIndexBuffer != 0);
}

void DrawOnce(CRenderer& r, const VX_DRAW_PARAMETERS_TYPE& p, VX_PRIMITIVE_ENUM nPrimitive, bool bBuffers) {
    // Indexed draws read nCount indices and ignore nFirst. When the record uses an index buffer
    // without pIndices, the null pointer is passed to DrawElements as it is.
    if (IsIndexed(p, bBuffers))
        r.DrawElements(nPrimitive, static_cast<int>(p.nCount), p.pIndices);
    else
        r.DrawArrays(nPrimitive, static_cast<int>(p.nFirst), static_cast<int>(p.nCount));
}

// Model-view push with the record's translation and matrix, buffers, vertex and normal arrays. Returns
// whether the record's vertex buffers are bound.
bool BeginGeometry(CRenderer& r, const VX_DRAW_PARAMETERS_TYPE& p, bool bLighting) {
    r.MatMode(VX_MATRIX_MODELVIEW);
    // This push is matched by the pop in EndGeometry; every BeginGeometry must be followed by
    // EndGeometry, or the model-view stack keeps growing.
    r.MatPush();
    r.MatTranslate(p.vPosition);
    if (p.pMatrix) r.MatMult(*p.pMatrix);

    // Only a nonzero vertex buffer counts. A record with an index buffer but no vertex buffer is
    // drawn from client arrays, with its buffers unbound.
    const bool bBuffers = p.pVBO != nullptr && p.pVBO->nVertexBuffer != 0;
    if (bBuffers)
        r.VBOBind(*p.pVBO);
    else
        r.VBOUnbind();

    // The enabled state is queried first, so the array is switched only when its state actually
    // changes.
    if (p.pVertices || bBuffers) {
        if (!r.IsVertexArrayEnabled()) r.ArrayEnable(VX_VERTEX_ARRAY_VERTEX, true);
        r.PtrVertex(VX_VERTEX_ARRAY_VERTCOORDS_3, p.pVertices, 0);
    } else if (r.IsVertexArrayEnabled()) {
        r.ArrayEnable(VX_VERTEX_ARRAY_VERTEX, false);
    }

    // Normals are used only by lit draws. An unlit draw turns the array off and clears the normal
    // pointer, so no pointer from an earlier mesh stays bound.
    if (p.pNormals && bLighting) {
        if (!r.IsNormalArrayEnabled()) r.ArrayEnable(VX_VERTEX_ARRAY_NORMAL, true);
        r.PtrNormal(p.pNormals, 0);
        r.LightNormalNormalize(false);
        r.LightNormalRescale(true);
    } else {
        if (r.IsNormalArrayEnabled()) r.ArrayEnable(VX_VERTEX_ARRAY_NORMAL, false);
        r.PtrNormal(nullptr, 0);
        r.LightNormalNormalize(false);
        r.LightNormalRescale(false);
    }
    // The caller passes this on to DrawOnce, where it decides whether the record's index buffer
    // counts as indexed.
    return bBuffers;
}

void EndGeometry(CRenderer& r) {
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
}

// Texture-coordinate arrays of units 0 up to and including nLastUnit from the source (none: off), and
// those of the other units off, so that no unit keeps reading a mesh of an earlier draw; the
// client-active unit ends as unit 0.
void TexCoordArrays(CRenderer& r, int nLastUnit, const void* pSource) {
    for (int i = 0; i < 3; ++i) {
        // For example, nLastUnit = 1 with a source turns units 0 and 1 on, both reading the same
        // coordinates, and unit 2 off; a null source turns all three off.
        const bool bOn = pSource != nullptr && i <= nLastUnit;
        r.ArrayTexEnv(kUnits[i], bOn);
        if (bOn) r.PtrTexCoord(VX_VERTEX_ARRAY_TEXCOORDS_2, pSource, 0);
    }
    r.ArrayTexEnv(VX_TEXTURE_UNIT_0, pSource != nullptr);
}

// Must run after the texture set-up of the current draw, because it reads nUnits and bPointSprites
// from it. It always returns VXC_RESULT_OK.
int P_RenderGeometry(unsigned nMode) {
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    CRenderer& r = *g.pRenderer;
    const VX_DRAW_PARAMETERS_TYPE& p = *g.pCurrent;

    const bool bBuffers = BeginGeometry(r, p, Has(g.nFlags, VX_DRAW_FLAG_LIGHTING));
    // With no colour array, the single colour set by DrawMaterialPass (SetColor or the light
    // material) applies to every vertex.
    if (r.IsColorArrayEnabled()) r.ArrayEnable(VX_VERTEX_ARRAY_COLOR, false);
    // Point sprites generate their own coordinates, so the record's coordinates are not bound
    // while they are on.
    TexCoordArrays(r, g.nUnits, g.bPointSprites ? nullptr : p.pTexCoords);
    // Leaves unit 0 active for the unit calls that follow.
    r.TexEnvSet(VX_TEXTURE_UNIT_0);

    if (nMode == kRenderTwoPass) {
        // Back faces first, then front faces, so a closed translucent mesh blends in depth order.
        P_DrawCulling(r, true);
        P_DrawCullFace(r, VX_POLYFACE_FRONT);
        DrawOnce(r, p, g.nPrimitive, bBuffers);
        P_DrawCullFace(r, VX_POLYFACE_BACK);
        DrawOnce(r, p, g.nPrimitive, bBuffers);
    } else if (nMode == kRenderNoCull) {
        // A two-sided draw needs both faces in one pass, so culling is simply turned off.
        P_DrawCulling(r, false);
        DrawOnce(r, p, g.nPrimitive, bBuffers);
    } else {
        P_DrawCulling(r, true);
        P_DrawCullFace(r, VX_POLYFACE_BACK);
        DrawOnce(r, p, g.nPrimitive, bBuffers);
    }

    EndGeometry(r);
    return VXC_RESULT_OK;
}

// Unit set-up shared by every textured unit: on, environment colour black, sprite coordinates, bias.
void BeginUnit(CRenderer& r, VX_TEXTURE_UNIT_ENUM nUnit, bool bPointSprites, float fBlur) {
    r.TexEnvSet(nUnit);
    r.TexEnable(true);
    r.TexEnvConstantColor(0.0f, 0.0f, 0.0f, 1.0f);
    r.TexEnvGenPointSprite(bPointSprites);
    r.TexEnvLOD(fBlur);
}

// The material's environment mode on the active (second) unit. Add signed and subtract are combine
// functions, not environment modes: they go through the combiner as previous (op) this texture, the alpha
// multiplied as GL_ADD and GL_MODULATE do. A value OpenGL would refuse (0 among them) draws as GL_ADD,
// where it would otherwise leave the unit in whatever mode it had.
void SecondLayerMode(CRenderer& r, uint32_t nMode) {
    // Each case is checked separately; for example, a mode of 0 falls to the default and draws as
    // GL_ADD.
    switch (nMode) {
        case VX_TEXTURE_BLEND_MODE_ADD:
        case VX_TEXTURE_BLEND_MODE_BLEND:
        case VX_TEXTURE_BLEND_MODE_REPLACE:
        case VX_TEXTURE_BLEND_MODE_MODULATE:
        case VX_TEXTURE_BLEND_MODE_DECAL:
        case VX_TEXTURE_BLEND_MODE_COMBINE:
            r.TexEnvBlend(static_cast<VX_TEXTURE_BLEND_MODE_ENUM>(nMode));
            return;
        case VX_TEXTURE_COMBINE_BLEND_ADD_SIGNED:
        case VX_TEXTURE_COMBINE_BLEND_SUBTRACT:
            r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
            // The first argument is the colour function and the second the alpha function, so the
            // alpha is always modulated here.
            r.TexEnvCombineBlend(static_cast<VX_TEXTURE_COMBINE_BLEND_ENUM>(nMode), VX_TEXTURE_COMBINE_BLEND_MODULATE);
            P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_PREVIOUS, VX_TEXTURE_COMBINE_SOURCES_PREVIOUS,
                              VX_TEXTURE_COMBINE_SOURCES_TEXTURE, VX_TEXTURE_COMBINE_SOURCES_TEXTURE,
                              VX_TEXTURE_COMBINE_OPERANDS_SRC_ALPHA);
            return;
        default:
            r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_ADD);
            return;
    }
}

void UnitOff(CRenderer& r, VX_TEXTURE_UNIT_ENUM nUnit) {
    r.TexEnvSet(nUnit);
    r.TexEnable(false);
}

// Picks one of three set-ups: two layers on units 0 and 1, one alpha-format layer through the
// combiner, or one plain layer. It then loads the texture matrix of each unit it uses.
void P_SetupTextureUnits(VX_MATERIAL_TYPE* pMaterial) {
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    CRenderer& r = *g.pRenderer;
    const VX_DRAW_OPTIONS_TYPE& options = *g.pCurrent->pOptions;
    const VX_MATERIAL_TYPE& m = *pMaterial;
    // Reset first, so every early return below leaves the draw with no texture units and not
    // marked as terrain.
    g.nUnits = 0;
    g.bTerrain = false;

    CTexture* pA = PoolTexture(m.layer0.nTexture);
    // Without a first texture the draw is untextured, even when layer 1 names a texture.
    if (!pA) {
        r.TexDisableAll();
        return;
    }
    // Index 0 never selects a second texture.
    CTexture* pB = m.layer1.nTexture > 0 ? PoolTexture(m.layer1.nTexture) : nullptr;

    const bool bUseAlpha = Has(g.nFlags2, VX_DRAW_FLAG2_TEXTURE_ALPHA);
    const bool bAlphaA = bUseAlpha && P_DrawIsAlphaFormat(pA->GetFormat());
    const bool bAlphaB = bUseAlpha && pB && P_DrawIsAlphaFormat(pB->GetFormat());
    const bool bColor = Has(g.nFlags2, VX_DRAW_FLAG2_TEXTURE_COLOR);
    // Without the colour flag, texturing survives only for alpha use with an alpha-format first
    // layer and a second layer that is not alpha-format; for example, an alpha-only draw of an
    // RGBA texture with no second layer goes on to the single-unit alpha set-up.
    if (!bColor && (!bAlphaA || bAlphaB)) {
        r.TexDisableAll();
        return;
    }
    g.bTextureAlpha = bAlphaA || bAlphaB;

    const bool bLighting = Has(g.nFlags, VX_DRAW_FLAG_LIGHTING);
    const bool bTint = Has(g.nFlags, VX_DRAW_FLAG_TINT);
    const VX_TEXTURE_BLEND_MODE_ENUM nLitMode = bLighting ? VX_TEXTURE_BLEND_MODE_MODULATE : VX_TEXTURE_BLEND_MODE_REPLACE;

    // Both layers are bound here. bTextureAlpha is cleared, so a two-layer draw blends only when
    // its opacity calls for it.
    if (pB) {
        g.nUnits = 2;
        BeginUnit(r, VX_TEXTURE_UNIT_0, g.bPointSprites, m.layer0.fBlur);
        r.TexEnvBlend(nLitMode);
        r.TexBind(pA->GetHandle());
        BeginUnit(r, VX_TEXTURE_UNIT_1, g.bPointSprites, m.layer1.fBlur);
        SecondLayerMode(r, m.nEnvMode);
        r.TexBind(pB->GetHandle());
        g.bTextureAlpha = false;
    } else if (bAlphaA) {
        g.nUnits = 1;
        UnitOff(r, VX_TEXTURE_UNIT_1);
        r.TexEnvSet(VX_TEXTURE_UNIT_0);
        r.TexEnable(true);
        r.TexEnvGenPointSprite(g.bPointSprites);
        r.TexEnvLOD(m.layer0.fBlur);
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
        r.TexBind(pA->GetHandle());
        // The constant's alpha is the draw's opacity when the opacity flag is set, and 1
        // otherwise; it is the second alpha argument of the combiner below.
        const float fAlpha = Has(g.nFlags, VX_DRAW_FLAG_OPACITY) ? DrawOpacity(m, options) : 1.0f;
        r.TexEnvConstantColor(options.color.r, options.color.g, options.color.b, fAlpha);
        // Modulation applies only to a texture used for its colour that is lit or tinted; every
        // other alpha-format draw replaces.
        const bool bModulate = bColor && (bLighting || bTint);
        r.TexEnvCombineBlend(bModulate ? VX_TEXTURE_COMBINE_BLEND_MODULATE : VX_TEXTURE_COMBINE_BLEND_REPLACE,
                             VX_TEXTURE_COMBINE_BLEND_SUBTRACT);
        // With the tint argument 1 is the constant colour, and argument 0's colour the constant too when
        // the texture gives no colour. Unlit and untinted, a texture used for its colour replaces the
        // fragment's colour with its own, as an RGB texture does; one used for alpha only keeps it.
        VX_TEXTURE_COMBINE_SOURCES_ENUM nColor0 = VX_TEXTURE_COMBINE_SOURCES_PREVIOUS;
        if (bTint && !bColor)
            nColor0 = VX_TEXTURE_COMBINE_SOURCES_CONSTANT;
        else if (bColor && !bModulate)
            nColor0 = VX_TEXTURE_COMBINE_SOURCES_TEXTURE0;
        P_DrawCombineArgs(r, nColor0, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                          bTint ? VX_TEXTURE_COMBINE_SOURCES_CONSTANT : VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                          VX_TEXTURE_COMBINE_SOURCES_CONSTANT);
    } else {
        // Plain single layer. With a tint, the lit or replace mode set just below is overridden by
        // GL_BLEND against the options' colour.
        g.nUnits = 1;
        UnitOff(r, VX_TEXTURE_UNIT_1);
        BeginUnit(r, VX_TEXTURE_UNIT_0, g.bPointSprites, m.layer0.fBlur);
        r.TexEnvBlend(nLitMode);
        r.TexBind(pA->GetHandle());
        if (bTint) {
            r.TexEnvConstantColor(options.color);
            r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_BLEND);
        }
    }

    r.TexEnvSet(VX_TEXTURE_UNIT_0);
    // Unit 0 takes the layer's three steps first, unit 1 the interleaved order; when there is no
    // second texture, unit 1 keeps whatever matrix it had.
    LoadTextureMatrix(r, m.layer0, m.motion0, false);
    if (pB) {
        r.TexEnvSet(VX_TEXTURE_UNIT_1);
        LoadTextureMatrix(r, m.layer1, m.motion1, true);
    }
}

// Blends layer 0 (pass 0) or layer 1 (pass 1) on unit 0 with layer 3 as a 1D height texture on
// unit 1. Any other pass number returns without touching the context.
void P_SetupTerrainTextureUnits(VX_MATERIAL_TYPE* pMaterial, int nPass) {
    if (nPass != 0 && nPass != 1) return;
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    CRenderer& r = *g.pRenderer;
    const VX_MATERIAL_TYPE& m = *pMaterial;
    g.bTerrain = true;
    g.nUnits = 1;

    CTexture* pBlot = PoolTexture(nPass == 0 ? m.layer0.nTexture : m.layer1.nTexture);
    CTexture* pHeight = PoolTexture(m.layer3.nTexture);
    // If either texture is missing, pass 0 also clears the terrain mark, while pass 1 leaves it
    // set so that texturing is still switched off after the draw.
    if (!pBlot || !pHeight) {
        g.nUnits = 0;
        if (nPass == 0) g.bTerrain = false;
        r.TexDisableAll();
        return;
    }
    const bool bLighting = Has(g.nFlags, VX_DRAW_FLAG_LIGHTING);
    // Every unit is cleared first, so nothing from an earlier draw, 1D or 2D, stays enabled on
    // unit 1.
    r.TexDisableAll();

    BeginUnit(r, VX_TEXTURE_UNIT_0, false, m.layer0.fBlur);
    r.TexEnvBlend(bLighting ? VX_TEXTURE_BLEND_MODE_MODULATE : VX_TEXTURE_BLEND_MODE_REPLACE);
    r.TexBind(pBlot->GetHandle());
    // Here layer 0 uses the interleaved order, unlike layer 0 in P_SetupTextureUnits.
    LoadTextureMatrix(r, m.layer0, m.motion0, true);

    // The height map runs along the object's y: s = y - offset.
    r.TexEnvSet(VX_TEXTURE_UNIT_1);
    r.TexEnable(false);
    r.TexEnable1D(true);
    const CPlane plane(0.0f, 1.0f, 0.0f, -m.fTerrainOffset);
    r.TexGenEnable(true, false, VX_TEXTURE_GEN_OBJECT_LINEAR, &plane);
    r.TexEnvConstantColor(0.0f, 0.0f, 0.0f, 1.0f);
    r.TexEnvGenPointSprite(false);
    // Pass 0 multiplies s by the terrain scale: with scale 10 and offset 2, a vertex at y = 3 gets
    // s = (3 - 2) * 10 = 10.
    float fScale = m.fTerrainScale;
    if (nPass == 0) {
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_MODULATE);
    } else {
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
        P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                          VX_TEXTURE_COMBINE_SOURCES_TEXTURE1, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                          VX_TEXTURE_COMBINE_OPERANDS_SRC_ALPHA);
        r.TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_MODULATE, VX_TEXTURE_COMBINE_BLEND_REPLACE);
        // Pass 1 maps the span from offset to scale onto 0..1: with scale 10 and offset 2, y = 6
        // gives s = 4 / 8 = 0.5.
        fScale = 1.0f / (m.fTerrainScale - m.fTerrainOffset);
    }
    r.TexBind1D(pHeight->GetHandle());
    // Only s is scaled, since the 1D height texture reads s alone.
    r.MatMode(VX_MATRIX_TEXTURE);
    r.MatIdentity();
    r.MatScale(fScale, 1.0f, 1.0f);
}

// The material pass of G_Draw (steps after the fill mode and the stencil switch).
int DrawMaterialPass(CRenderer& r, const VX_DRAW_OPTIONS_TYPE& options) {
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    // The record's material comes first, then the context default, then the blank one built below.
    VX_MATERIAL_TYPE* pMaterial = g.pCurrent->pMaterial ? g.pCurrent->pMaterial : g.pDefaultMaterial;
    // A draw without any material uses a blank one: opacity 1, white, no textures.
    VX_MATERIAL_TYPE blank = {};
    if (!pMaterial) {
        blank.fOpacity = 1.0f;
        blank.lightMaterial.ambientDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        // An index of -1 is never > 0, so the point-sprite test below fails for a blank material.
        blank.layer0.nTexture = blank.layer1.nTexture = blank.layer2.nTexture = blank.layer3.nTexture = -1;
        pMaterial = &blank;
    }
    const VX_MATERIAL_TYPE& m = *pMaterial;
    const uint32_t f = g.nFlags;
    const float fOpacity = DrawOpacity(m, options);
    const bool bApplyOpacity = Has(f, VX_DRAW_FLAG_OPACITY);

    // Lit draws take their colour from the light material: the material's own with the
    // material-colour flag, otherwise the options' colour.
    if (Has(f, VX_DRAW_FLAG_LIGHTING)) {
        P_DrawLighting(r, true);
        P_DrawShadeModel(r, Has(f, VX_DRAW_FLAG_SMOOTH) ? VX_SHADE_MODEL_SMOOTH : VX_SHADE_MODEL_FLAT);
        VX_LIGHTMATERIAL_TYPE light;
        if (Has(f, VX_DRAW_FLAG_MATERIAL_COLOR)) {
            light = m.lightMaterial;
            // With the opacity flag, the draw's opacity becomes the alpha of both the
            // ambient-diffuse and the specular colour.
            if (bApplyOpacity) light.ambientDiffuse.a = light.specular.a = fOpacity;
        } else {
            light.ambientDiffuse = options.color;
            light.specular = {0.0f, 0.0f, 0.0f, 1.0f};
            light.fShininess = 0.0f;
        }
        r.LightMaterialSet(VX_POLYFACE_FRONT_AND_BACK, light);
    } else {
        P_DrawLighting(r, false);
        P_DrawShadeModel(r, VX_SHADE_MODEL_FLAT);
        // Unlit draws set a single colour, whose alpha is the opacity only when the opacity flag
        // is on.
        const float fAlpha = bApplyOpacity ? fOpacity : 1.0f;
        if (Has(f, VX_DRAW_FLAG_MATERIAL_COLOR))
            r.SetColor(m.lightMaterial.ambientDiffuse.r, m.lightMaterial.ambientDiffuse.g, m.lightMaterial.ambientDiffuse.b,
                       fAlpha);
        else
            r.SetColor(options.color.r, options.color.g, options.color.b, fAlpha);
    }

    const bool bTextured = Has(f, VX_DRAW_FLAG_TEXTURED);
    g.bPointSprites = false;
    // Sprites need the textured and texture-colour flags and a real layer 0 index (> 0); otherwise
    // the points flag gives plain anti-aliased points.
    if (Has(f, VX_DRAW_FLAG_POINT_SPRITES) && bTextured && Has(g.nFlags2, VX_DRAW_FLAG2_TEXTURE_COLOR) &&
        m.layer0.nTexture > 0) {
        P_DrawPointAA(r, false);
        P_DrawPointSprites(r, true);
        P_DrawPointSize(r, options.fPointSize);
        g.bPointSprites = r.GetPointSpriteMode();
    } else if (Has(f, VX_DRAW_FLAG_POINTS)) {
        P_DrawPointAA(r, true);
        P_DrawPointSprites(r, false);
        P_DrawPointSize(r, options.fPointSize);
    }

    // Every unit is switched off before set-up, so a draw that skips texturing, or whose set-up
    // fails, is untextured.
    r.TexDisableAll();
    if (g.bTextures && bTextured && (g.nFlags2 & (VX_DRAW_FLAG2_TEXTURE_COLOR | VX_DRAW_FLAG2_TEXTURE_ALPHA))) {
        if (m.bTerrain)
            P_SetupTerrainTextureUnits(pMaterial, 0);
        else
            P_SetupTextureUnits(pMaterial);
    }

    // Opaque path: no texture alpha, and either the opacity flag is off or the opacity is exactly
    // 1. With the flag off, a material opacity of 0.5 still draws opaque here.
    if (!g.bTextureAlpha && (!bApplyOpacity || fOpacity == 1.0f)) {
        P_DrawAlphaTest(r, false);
        P_DrawBlending(r, false);
        const bool bDepth = !Has(f, VX_DRAW_FLAG_NO_DEPTH);
        P_DrawDepthTest(r, bDepth);
        P_DrawDepthWrites(r, bDepth);
        P_RenderGeometry(Has(f, VX_DRAW_FLAG_TWO_SIDED) || m.bTwoSided ? kRenderNoCull : kRenderCullBack);
    } else {
        // fOpacity comes from DrawOpacity even when the opacity flag is off, so an opacity of 0
        // skips a texture-alpha draw as well. Only depth writes are restored before returning.
        if (fOpacity == 0.0f) {
            P_DrawDepthWrites(r, true);
            if (g.bTerrain) r.TexDisableAll();
            return VXC_RESULT_OK;
        }
        // The alpha test keeps fragments at or above the options' reference without blending;
        // otherwise they blend.
        if (Has(f, VX_DRAW_FLAG_ALPHA_TEST)) {
            P_DrawAlphaTest(r, true);
            r.AlphaFunc(VX_ALPHA_FUNCTION_GEQUAL, options.fAlphaRef);
            P_DrawBlending(r, false);
        } else {
            P_DrawAlphaTest(r, false);
            P_DrawBlending(r, true);
            P_DrawAlphaBlend(r);
        }
        P_DrawDepthTest(r, true);
        // Depth writes stay off while translucent faces are drawn, so they do not hide each other,
        // and come back on after the two passes.
        P_DrawDepthWrites(r, false);
        P_RenderGeometry(kRenderTwoPass);
        P_DrawDepthWrites(r, true);
    }
    if (g.bTerrain) r.TexDisableAll();
    return VXC_RESULT_OK;
}

// The shadow density of the options' shadow record (its fifth float); 0 without one.
float ShadowDensity(const VX_DRAW_OPTIONS_TYPE* pOptions) {
    if (!pOptions || !pOptions->pShadow) return 0.0f;
    float fDensity = 0.0f;
    // Reads the 4 bytes at offset 16 through memcpy, so the float is copied without relying on the
    // record's type or alignment.
    std::memcpy(&fDensity, static_cast<const unsigned char*>(pOptions->pShadow) + 4 * sizeof(float), sizeof(float));
    return fDensity;
}

}  // namespace

// ----- Context -----

void G_SetDrawRenderer(CRenderer* pRenderer) { g_DrawContext.pRenderer = pRenderer; }
CRenderer* G_GetDrawRenderer() { return g_DrawContext.pRenderer; }
void G_SetDrawTexturePool(CTexturePool* pPool) { g_DrawContext.pPool = pPool; }
CTexturePool* G_GetDrawTexturePool() { return g_DrawContext.pPool; }
void G_SetDrawCameraPos(const CVector3& pos) { g_DrawContext.vCamera = pos; }
const CVector3& G_GetDrawCameraPosRef() { return g_DrawContext.vCamera; }
void G_SetDefaultDrawOps(VX_DRAW_OPTIONS_TYPE* pOptions) { g_DrawContext.pDefaultOptions = pOptions; }
VX_DRAW_OPTIONS_TYPE* G_GetDefaultDrawOps() { return g_DrawContext.pDefaultOptions; }
void G_SetDefaultDrawMaterial(VX_MATERIAL_TYPE* pMaterial) { g_DrawContext.pDefaultMaterial = pMaterial; }
VX_MATERIAL_TYPE* G_GetDefaultDrawMaterial() { return g_DrawContext.pDefaultMaterial; }
void G_SetDrawTextureEnable(bool bOn) { g_DrawContext.bTextures = bOn; }

// Puts the renderer into the baseline state the draw functions expect; it does nothing without a
// renderer.
void G_DefRendererParams() {
    CRenderer* pR = g_DrawContext.pRenderer;
    if (!pR) return;
    CRenderer& r = *pR;
    r.SetQuality(VX_QUALITY_DONT_CARE);
    r.LightingEnable(false);
    r.FogEnable(false);
    r.TexDisableAll();
    r.LightNormalNormalize(false);
    r.LightNormalRescale(false);
    r.BlendEnable(false);
    r.AlphaEnable(false);
    r.StencilEnable(false);
    r.DepthEnable(true);
    r.DepthMask(true);
    r.SetLineWidth(1.0f);
    r.SetShadeModel(VX_SHADE_MODEL_FLAT);
    r.SetPointAA(false);
    r.SetPointDistanceAttenuation(CVector3(1.0f, 0.0f, 0.1f));
    r.SetPointFadeSize(1000.0f);
    r.SetPointScale(0.0f, 1000.0f);
    r.SetPointSize(1.0f);
    r.SetPointSpriteMode(true);
    r.SetPolyAA(false);
    r.SetPolyCullFace(VX_POLYFACE_BACK);
    r.SetPolyCullMode(false);
    r.SetPolyMode(VX_POLYFACE_FRONT_AND_BACK, VX_POLYMODE_FILL);
    r.SetPolyWinding(VX_HANDEDNESS_CCW);
    r.VBOUnbind();
    const VX_VERTEX_ARRAY_ENUM aArrays[] = {VX_VERTEX_ARRAY_VERTEX,          VX_VERTEX_ARRAY_NORMAL,
                                            VX_VERTEX_ARRAY_COLOR,           VX_VERTEX_ARRAY_SECONDARY_COLOR,
                                            VX_VERTEX_ARRAY_FOG_COORD,       VX_VERTEX_ARRAY_EDGE_FLAG};
    // Every client array is switched off, as is the texture-coordinate array of each unit.
    for (VX_VERTEX_ARRAY_ENUM nArray : aArrays) r.ArrayEnable(nArray, false);
    for (VX_TEXTURE_UNIT_ENUM nUnit : kUnits) r.ArrayTexEnv(nUnit, false);
    r.ArrayTexEnv(VX_TEXTURE_UNIT_0, false);  // unit 0 client-active again
}

// ----- G_Draw -----

int G_Draw(VX_DRAW_PARAMETERS_TYPE* pParams) {
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    // Parameters are checked before the busy flag is set, so these early returns leave the context
    // untouched.
    if (!g.pRenderer || !pParams) return VXC_RESULT_BAD_PARAMS;
    if (g.bBusy) return VXC_RESULT_BUSY;
    g.bBusy = true;
    // The default options are written into the caller's record, so later draws of this record keep
    // them even if the default changes.
    if (!pParams->pOptions) pParams->pOptions = g.pDefaultOptions;
    if (!pParams->pOptions) {
        // Busy is cleared on this failure path, so the next G_Draw is not refused.
        g.bBusy = false;
        return VXC_RESULT_BAD_PARAMS;
    }
    CRenderer& r = *g.pRenderer;
    const VX_DRAW_OPTIONS_TYPE& options = *pParams->pOptions;

    g.nFlags = options.nFlags;
    g.nFlags2 = options.nFlags2;
    g.pCurrent = pParams;
    g.nPrimitive = pParams->nPrimitive;
    // The per-draw state is cleared, so nothing from the last draw, its units or sprites, carries
    // over.
    g.nUnits = 0;
    g.bTextureAlpha = false;
    g.bTerrain = false;
    g.bPointSprites = false;

    bool bMaterialPass = true;
    // Solid comes before points, and points before wireframe: flags with both solid and wireframe
    // set draw filled.
    if (Has(g.nFlags, VX_DRAW_FLAG_SOLID)) {
        P_DrawPolyMode(r, VX_POLYMODE_FILL);
    } else if (Has(g.nFlags, VX_DRAW_FLAG_POINTS) || Has(g.nFlags, VX_DRAW_FLAG_POINT_SPRITES)) {
        g.nPrimitive = VX_PRIMITIVE_POINTS;
        P_DrawPolyMode(r, VX_POLYMODE_POINT);
    } else if (Has(g.nFlags, VX_DRAW_FLAG_WIREFRAME)) {
        P_DrawPolyMode(r, VX_POLYMODE_LINE);
    } else {
        // With none of the fill flags set, only the raw flag draws anything, and it draws without
        // material, colour or texture set-up.
        bMaterialPass = false;
    }

    // The stencil test is turned off so the shadow stencil does not clip ordinary draws.
    P_DrawStencilTest(r, false);

    if (bMaterialPass)
        DrawMaterialPass(r, options);
    else if (Has(g.nFlags, VX_DRAW_FLAG_RAW))
        P_RenderGeometry(Has(g.nFlags, VX_DRAW_FLAG_TWO_SIDED) ? kRenderNoCull : kRenderCullBack);

    // The result of DrawMaterialPass is not passed on; G_Draw returns VXC_RESULT_OK whenever it
    // got this far.
    g.pCurrent = nullptr;
    g.bBusy = false;
    return VXC_RESULT_OK;
}

// Builds dot(plane, light) * I - light * plane^T. For the plane y = 0 and a light at (0, 10, 0),
// the point (1, 5, 0) maps to (10, 0, 0, 5), which is (2, 0, 0) after the divide by w.
int P_GenShadowMatrix(CMatrix* pOut, const CVector3& light, const CPlane* pPlane) {
    if (!pOut || !pPlane) return VXC_RESULT_BAD_PARAMS;
    const float afPlane[4] = {pPlane->a, pPlane->b, pPlane->c, pPlane->d};
    const float afLight[4] = {light.x, light.y, light.z, 1.0f};
    const float fDot = afPlane[0] * afLight[0] + afPlane[1] * afLight[1] + afPlane[2] * afLight[2] + afPlane[3];
    // The storage is column-major: element (row, column) sits at m[4 * column + row].
    for (int nCol = 0; nCol < 4; ++nCol)
        for (int nRow = 0; nRow < 4; ++nRow)
            pOut->m[4 * nCol + nRow] = (nRow == nCol ? fDot : 0.0f) - afLight[nRow] * afPlane[nCol];
    return VXC_RESULT_OK;
}

// ----- Stencil shadows -----

void G_BeginShadowStenciling() {
    // If P_RecordDraw takes the record, the call returns without touching the renderer; the same
    // holds for the other two shadow calls.
    if (P_RecordDraw(P_MakeDrawRecord(VX_DRAW_RECORD_SHADOW_STENCILING))) return;
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    if (!g.pRenderer) return;
    CRenderer& r = *g.pRenderer;
    P_DrawLighting(r, false);
    r.TexDisableAll();
    // Colour, depth test and depth writes are off, and every drawn fragment writes stencil 1,
    // marking the receiver's pixels.
    P_DrawStencilTest(r, true);
    P_DrawDepthTest(r, false);
    P_DrawDepthWrites(r, false);
    P_DrawAlphaTest(r, false);
    P_DrawBlending(r, false);
    r.ColorMask(false, false, false, false);
    r.StencilFunc(VX_STENCIL_FUNCTION_ALWAYS, 1, 0xFFFFFFFFu);
    r.StencilOp(VX_STENCIL_OPERATION_REPLACE, VX_STENCIL_OPERATION_REPLACE, VX_STENCIL_OPERATION_REPLACE);
    // Tells G_DrawShadow it is marking receivers, so shadow density plays no part.
    g.bStencilling = true;
}

void G_BeginShadowDrawing() {
    if (P_RecordDraw(P_MakeDrawRecord(VX_DRAW_RECORD_SHADOW_DRAWING))) return;
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    if (!g.pRenderer) return;
    CRenderer& r = *g.pRenderer;
    r.ColorMask(true, true, true, true);
    // Each shadow pixel is darkened once: the first draw raises its stencil from 1 to 2.
    r.StencilFunc(VX_STENCIL_FUNCTION_EQUAL, 1, 0xFFFFFFFFu);
    // The stencil of a pixel that passes rises from 1 to 2, so a second shadow over the same pixel
    // fails the EQUAL 1 test.
    r.StencilOp(VX_STENCIL_OPERATION_KEEP, VX_STENCIL_OPERATION_KEEP, VX_STENCIL_OPERATION_INCR);
    g.bStencilling = false;
}

void G_EndShadowing() {
    if (P_RecordDraw(P_MakeDrawRecord(VX_DRAW_RECORD_SHADOW_END))) return;
    // Only depth writes are restored here; the stencil test is turned off again by the next
    // G_Draw.
    if (g_DrawContext.pRenderer) P_DrawDepthWrites(*g_DrawContext.pRenderer, true);
}

// Draws one receiver (stencilling pass) or one caster (drawing pass), depending on which of the
// two Begin calls came last.
void G_DrawShadow(VX_DRAW_PARAMETERS_TYPE* pParams) {
    DRAW_CONTEXT_TYPE& g = g_DrawContext;
    if (!g.pRenderer || !pParams) return;
    CRenderer& r = *g.pRenderer;
    // Unlike G_Draw, the default options are only read here and not written into the record.
    const VX_DRAW_OPTIONS_TYPE* pOptions = pParams->pOptions ? pParams->pOptions : g.pDefaultOptions;
    const float fDensity = ShadowDensity(pOptions);
    bool bBlend = false;
    if (!g.bStencilling) {
        // In the drawing pass, a density of 0 or less draws nothing, a density of 1 draws without
        // blending, and any other value, such as 0.5, blends.
        if (fDensity <= 0.0f) return;
        bBlend = fDensity != 1.0f;
    }

    // Shadows of textures with alpha keep the texture's holes (alpha above 0.1).
    CTexture* pTexture = nullptr;
    // A textured shadow needs the texture-alpha flag, a material, and a layer 0 texture in an
    // alpha format; anything else gives a solid shadow.
    if (pParams->pMaterial && pOptions && Has(pOptions->nFlags2, VX_DRAW_FLAG2_TEXTURE_ALPHA)) {
        CTexture* pCandidate = PoolTexture(pParams->pMaterial->layer0.nTexture);
        if (pCandidate && P_DrawIsAlphaFormat(pCandidate->GetFormat())) pTexture = pCandidate;
    }
    if (pTexture) {
        P_DrawUnitZeroOnly(r);
        r.TexEnvGenPointSprite(false);
        r.TexEnvLOD(pParams->pMaterial->layer0.fBlur);
        if (r.GetTexBoundHandle() != pTexture->GetHandle()) r.TexBind(pTexture->GetHandle());
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
        // While stencilling the alpha test passes what the texture lets through, whatever the density (a
        // receiver's options usually carry no shadow record); the drawing pass fades by the density.
        r.TexEnvConstantColor(0.0f, 0.0f, 0.0f, g.bStencilling ? 1.0f : fDensity);
        // The colour is the constant's black, and the alpha is the constant's alpha times the
        // texture's: with density 0.5 and texture alpha 0.6 it is 0.3, which passes the test above
        // 0.1.
        r.TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_REPLACE, VX_TEXTURE_COMBINE_BLEND_MODULATE);
        r.TexEnvCombineSource(VX_TEXTURE_COMBINE_SRC_0, VX_TEXTURE_COMBINE_SOURCES_CONSTANT,
                              VX_TEXTURE_COMBINE_SOURCES_TEXTURE0);
        r.TexEnvCombineSource(VX_TEXTURE_COMBINE_SRC_1, VX_TEXTURE_COMBINE_SOURCES_CONSTANT,
                              VX_TEXTURE_COMBINE_SOURCES_CONSTANT);
        r.TexEnvCombineOperand(VX_TEXTURE_COMBINE_OPERAND_0, VX_TEXTURE_COMBINE_OPERANDS_SRC_COLOR,
                               VX_TEXTURE_COMBINE_OPERANDS_SRC_ALPHA);
        P_DrawAlphaTest(r, true);
        r.AlphaFunc(VX_ALPHA_FUNCTION_GREATER, 0.1f);
    } else {
        P_DrawAlphaTest(r, false);
        r.TexDisableAll();
    }

    if (bBlend) {
        P_DrawBlending(r, true);
        P_DrawAlphaBlend(r);
    }

    // The lighting flag comes from the last G_Draw's flags, not from this shadow's options.
    const bool bBuffers = BeginGeometry(r, *pParams, Has(g.nFlags, VX_DRAW_FLAG_LIGHTING));
    // Coordinates go to unit 0 only for a textured shadow that has them; otherwise every unit's
    // array is off.
    if (pTexture && pParams->pTexCoords)
        TexCoordArrays(r, 0, pParams->pTexCoords);
    else
        TexCoordArrays(r, g.nUnits, nullptr);
    if (r.IsColorArrayEnabled()) r.ArrayEnable(VX_VERTEX_ARRAY_COLOR, false);

    // Straight to OpenGL: the renderer's current colour stays as the last draw left it.
    glColor4f(0.0f, 0.0f, 0.0f, g.bStencilling ? 1.0f : fDensity);

    const uint32_t nFlags = pOptions ? pOptions->nFlags : 0;
    // Culling is off for two-sided shadows and for textured ones with the opacity flag, since the
    // holes show back faces; otherwise back faces are culled.
    if (Has(nFlags, VX_DRAW_FLAG_TWO_SIDED) || (Has(nFlags, VX_DRAW_FLAG_OPACITY) && pTexture)) {
        P_DrawCulling(r, false);
    } else {
        P_DrawCulling(r, true);
        P_DrawCullFace(r, VX_POLYFACE_BACK);
    }
    // The record's own primitive is drawn here, with no point override.
    DrawOnce(r, *pParams, pParams->nPrimitive, bBuffers);
    EndGeometry(r);
}
