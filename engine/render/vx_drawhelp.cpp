// Immediate draw helpers: debug lines and points, the screen fade, textured quads, sprite lists and
// particle systems.
#include "engine/render/vx_drawhelp.h"

#include <algorithm>

#include "core/vxc_api.h"
#include "engine/render/vx_camera.h"
#include "engine/render/vx_draw_cache.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_particles.h"
#include "engine/render/vx_texture.h"

namespace {

// The open sprite list (engine-wide, unlocked).
struct SPRITE_LIST_STATE_TYPE {
    // True for a list drawn in screen pixels, whose matrices G_BeginSpriteList pushed.
    bool bScreen = false;
    // The caller's parameters, kept by pointer and read again by each item, so a colour changed
    // between items takes effect on the next one.
    VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams = nullptr;
    // Chosen from the texture format at begin; it decides whether an item's alpha acts through the
    // combiner or through the constant blend colour.
    bool bAlphaList = false;
    // The filter the renderer reported when the list began, put back by G_EndSpriteList.
    VX_TEXTURE_FILTER_ENUM nSavedFilter = VX_TEXTURE_FILTER_LINEAR;
    VX_COLOR_RGBA_TYPE lastColor = {0.0f, 0.0f, 0.0f, 0.0f};
    bool bLastColor = false;  // lastColor was applied in the open list
    bool bScreenPushed = false;  // a screen list's matrices are pushed until its end
};

// One list can be open at a time; each begin overwrites this state.
SPRITE_LIST_STATE_TYPE g_SpriteList;

const CVector3 kUp(0.0f, 1.0f, 0.0f);

// Null while no draw renderer is set; every public helper below checks it before drawing.
CRenderer* Renderer() { return G_GetDrawRenderer(); }

// Lighting, textures, alpha and stencil tests off: the common start of the untextured helpers.
void PlainState(CRenderer& r) {
    P_DrawLighting(r, false);
    r.TexDisableAll();
    P_DrawAlphaTest(r, false);
    P_DrawStencilTest(r, false);
}

// The debug-line state; the model-view matrix is pushed and translated to the position, and a line list
// begun. EndDebugLines closes both.
void BeginDebugLines(CRenderer& r, const CVector3& position, bool bDepthTest, float fWidth) {
    // Depth writes stay on for debug lines, so lines drawn with the depth test hide later geometry
    // behind them.
    PlainState(r);
    P_DrawDepthTest(r, bDepthTest);
    P_DrawDepthWrites(r, true);
    P_DrawShadeModel(r, VX_SHADE_MODEL_FLAT);
    P_DrawLineWidth(r, fWidth);
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPush();
    r.MatTranslate(position);
    // The line list is left open: the caller emits vertex pairs through Line before EndDebugLines
    // closes it and pops the pushed matrix.
    r.RBegin(VX_PRIMITIVE_LINES);
}

void EndDebugLines(CRenderer& r) {
    r.REnd();
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
}

void Line(CRenderer& r, const CVector3& a, const CVector3& b) {
    r.RVertex3(a);
    r.RVertex3(b);
}

// Screen projection of the viewport size: y up (bottom origin) or down (top origin).
void PushScreenMatrices(CRenderer& r, bool bTopOrigin) {
    // An 800 by 600 viewport maps x to 0..799 and y to 0..599; with a top origin y 0 is the top
    // row, otherwise the bottom row. Both matrices are pushed, so PopScreenMatrices must follow.
    const POINT_TYPE size = r.DispGetSize();
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    r.MatMode(VX_MATRIX_PROJECTION);
    r.MatPush();
    if (bTopOrigin)
        r.ProjOrtho(0.0f, w - 1.0f, h - 1.0f, 0.0f, -1.0f, 1.0f);
    else
        r.ProjOrtho(0.0f, w - 1.0f, 0.0f, h - 1.0f, -1.0f, 1.0f);
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPush();
    r.MatIdentity();
}

// Pops in the reverse order of the push and leaves the model-view matrix current, which is what
// the later helpers set up from.
void PopScreenMatrices(CRenderer& r) {
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
    r.MatMode(VX_MATRIX_PROJECTION);
    r.MatPop();
    r.MatMode(VX_MATRIX_MODELVIEW);
}

// State of the two quad helpers: no lighting, tests, depth or culling; alpha blending.
void QuadState(CRenderer& r) {
    // Depth writes are off so the quad never occludes what is drawn after it, and culling is off
    // so either winding shows.
    PlainState(r);
    P_DrawDepthTest(r, false);
    P_DrawDepthWrites(r, false);
    P_DrawCulling(r, false);
    P_DrawBlending(r, true);
    P_DrawAlphaBlend(r);
}

// Unit 0 alone with the texture; an alpha texture's alpha is lowered by 1 - opacity, any other texture
// takes the opacity from the vertex colour.
void QuadTexture(CRenderer& r, const CTexture& texture, float fOpacity) {
    // Unit 1 is switched off first so a second map left by an earlier mesh draw does not mix into
    // the quad.
    P_DrawUnitZeroOnly(r);
    if (P_DrawIsAlphaFormat(texture.GetFormat())) {
        r.TexEnvGenPointSprite(false);
        r.TexEnvLOD(0.0f);
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
        r.TexBind(texture.GetHandle());
        r.TexEnvConstantColor(1.0f, 1.0f, 1.0f, fOpacity);
        // Colour comes straight from the texture; alpha is texture alpha minus (1 - opacity):
        // texture alpha 1 at opacity 0.75 gives 0.75, texture alpha 0.5 gives 0.25, and any result
        // below 0 clamps to 0.
        r.TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_REPLACE, VX_TEXTURE_COMBINE_BLEND_SUBTRACT);
        P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                    VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_CONSTANT);
    } else {
        r.TexEnvConstantColor(0.0f, 0.0f, 0.0f, 1.0f);
        r.TexEnvGenPointSprite(false);
        r.TexEnvLOD(0.0f);
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_REPLACE);
        r.TexBind(texture.GetHandle());
    }
}

// Compares with the renderer's record of the bound handle, so a run of quads or sprites with one
// texture binds it once.
void BindUnlessBound(CRenderer& r, const CTexture& texture) {
    if (r.GetTexBoundHandle() != texture.GetHandle()) r.TexBind(texture.GetHandle());
}

// Exact float comparison: any change, however small, counts as a new colour and is sent again.
bool SameColor(const VX_COLOR_RGBA_TYPE& a, const VX_COLOR_RGBA_TYPE& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Joined, n points give n - 1 lines (4 points: 0-1, 1-2, 2-3); unjoined they pair up (4 points:
// 0-1, 2-3; with 5 the last is unused). Fails with bad params for no renderer, no points, fewer
// than 2 points or a zero width.
int DrawLineHelper(const CVector3& position, const CVector3* pPoints, int nCount, float fWidth, bool bDepthTest,
                   const VX_COLOR_RGB_TYPE& color, bool bJoined) {
    CRenderer* pR = Renderer();
    if (!pR || !pPoints || nCount < 2 || fWidth == 0.0f) return VXC_RESULT_BAD_PARAMS;
    CRenderer& r = *pR;
    BeginDebugLines(r, position, bDepthTest, fWidth);
    r.SetColor(color);
    if (bJoined) {
        for (int i = 1; i < nCount; ++i) Line(r, pPoints[i - 1], pPoints[i]);
    } else {
        for (int i = 1; i < nCount; i += 2) Line(r, pPoints[i - 1], pPoints[i]);
    }
    EndDebugLines(r);
    return VXC_RESULT_OK;
}

}  // namespace

// ----- Debug drawing -----

int G_DrawAABB(const CVector3& position, const CAABB* pBox, bool bDepthTest, const VX_COLOR_RGB_TYPE& color) {
    CRenderer* pR = Renderer();
    if (!pR || !pBox) return VXC_RESULT_BAD_PARAMS;
    CRenderer& r = *pR;
    CVector3 c[8];
    // The eight corners come from the box, and each of the 12 table entries joins two of them into
    // one edge.
    for (uint8_t i = 0; i < 8; ++i) c[i] = pBox->GetCorner(i);
    static const uint8_t anEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {0, 2}, {4, 6},
                                           {5, 7}, {1, 3}, {2, 6}, {6, 7}, {7, 3}, {3, 2}};
    BeginDebugLines(r, position, bDepthTest, 1.0f);
    r.SetColor(color);
    for (const auto& edge : anEdges) Line(r, c[edge[0]], c[edge[1]]);
    EndDebugLines(r);
    return VXC_RESULT_OK;
}

int G_DrawAxes(const CVector3& position, float fLength, bool bNegative) {
    CRenderer* pR = Renderer();
    if (!pR) return VXC_RESULT_BAD_PARAMS;
    CRenderer& r = *pR;
    const CVector3 origin(0.0f, 0.0f, 0.0f);
    BeginDebugLines(r, position, true, 1.0f);
    // With bNegative a second pass draws each axis to -fLength at half brightness (x red 1.0
    // forward, 0.5 backward).
    for (int nSide = 0; nSide < (bNegative ? 2 : 1); ++nSide) {
        const float fEnd = nSide == 0 ? fLength : -fLength;
        const float fShade = nSide == 0 ? 1.0f : 0.5f;
        r.SetColor(fShade, 0.0f, 0.0f, 1.0f);
        Line(r, origin, CVector3(fEnd, 0.0f, 0.0f));
        r.SetColor(0.0f, fShade, 0.0f, 1.0f);
        Line(r, origin, CVector3(0.0f, fEnd, 0.0f));
        r.SetColor(0.0f, 0.0f, fShade, 1.0f);
        Line(r, origin, CVector3(0.0f, 0.0f, fEnd));
    }
    EndDebugLines(r);
    return VXC_RESULT_OK;
}

int G_DrawPoint(const CVector3& position, float fSize, const VX_COLOR_RGB_TYPE& color) {
    CRenderer* pR = Renderer();
    if (!pR) return VXC_RESULT_BAD_PARAMS;
    CRenderer& r = *pR;
    PlainState(r);
    P_DrawDepthTest(r, true);
    // Depth is tested but not written, so the point never hides what is drawn after it.
    P_DrawDepthWrites(r, false);
    P_DrawShadeModel(r, VX_SHADE_MODEL_FLAT);
    P_DrawPointSize(r, fSize);
    P_DrawPointAA(r, true);
    P_DrawPointSprites(r, false);
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPush();
    r.MatTranslate(position);
    r.RBegin(VX_PRIMITIVE_POINTS);
    r.SetColor(color);
    r.RVertex3(0.0f, 0.0f, 0.0f);
    r.REnd();
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
    // Depth writes are switched back on at the end, as in the other helpers of this file, so the
    // next draw starts with writes on.
    r.DepthMask(true);
    return VXC_RESULT_OK;
}

int G_DrawLines(const CVector3& position, const CVector3* pPoints, int nCount, float fWidth, bool bDepthTest,
                const VX_COLOR_RGB_TYPE& color) {
    return DrawLineHelper(position, pPoints, nCount, fWidth, bDepthTest, color, true);
}

int G_DrawLineSegments(const CVector3& position, const CVector3* pPoints, int nCount, float fWidth, bool bDepthTest,
                       const VX_COLOR_RGB_TYPE& color) {
    return DrawLineHelper(position, pPoints, nCount, fWidth, bDepthTest, color, false);
}

// ----- Screen fade and quads -----

namespace {

// A quad's record with the fields both quads share.
VX_DRAW_RECORD_TYPE MakeQuadRecord(int32_t nKind, const CTexture* pTexture, const VX_UV_TYPE* pCoords,
                                     float fOpacity) {
    VX_DRAW_RECORD_TYPE record = P_MakeDrawRecord(nKind);
    record.pTexture = pTexture;
    const char* szFile = pTexture->GetFileName();
    record.szTextureFile = szFile ? szFile : "";
    for (int i = 0; i < 4; ++i) record.aCoords[i] = pCoords[i];
    record.fOpacity = fOpacity;
    return record;
}

}  // namespace

int G_DrawScreenFade(float fFade, const VX_COLOR_RGB_TYPE& color, const VX_COLOR_RGB_TYPE* pBottomColor) {
    // The recorder path returns before the renderer is checked, so a fade is recorded even without
    // a draw renderer.
    if (G_IsDrawRecorderSet()) {
        VX_DRAW_RECORD_TYPE record = P_MakeDrawRecord(VX_DRAW_RECORD_SCREEN_FADE);
        record.fFade = fFade;
        record.color = color;
        if (pBottomColor) {
            record.bBottomColor = 1;
            record.bottomColor = *pBottomColor;
        }
        P_RecordDraw(record);
        return VXC_RESULT_OK;
    }
    CRenderer* pR = Renderer();
    if (!pR) return VXC_RESULT_FAILED;
    CRenderer& r = *pR;
    PlainState(r);
    P_DrawDepthTest(r, false);
    P_DrawDepthWrites(r, false);
    // Smooth shading lets a bottom colour shade into the top colour down the screen.
    r.SetShadeModel(VX_SHADE_MODEL_SMOOTH);
    P_DrawBlending(r, true);
    P_DrawAlphaBlend(r);

    const POINT_TYPE size = r.DispGetSize();
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    // Bottom origin: the first two vertices at y = h form the top edge and the last two at y = 0
    // the bottom edge.
    PushScreenMatrices(r, false);
    P_DrawCulling(r, false);

    // Fade 0 gives alpha 1 (a solid colour), fade 1 gives alpha 0; fade 0.25 gives 0.75, and fade
    // 1.5 clamps to 1, giving alpha 0.
    const float fAlpha = 1.0f - std::clamp(fFade, 0.0f, 1.0f);
    r.RBegin(VX_PRIMITIVE_QUADS);
    r.SetColor(color.r, color.g, color.b, fAlpha);
    r.RVertex3(0.0f, h, 1.0f);
    r.RVertex3(w, h, 1.0f);
    // Without a bottom colour the top colour stays current, so all four vertices share it.
    if (pBottomColor) r.SetColor(pBottomColor->r, pBottomColor->g, pBottomColor->b, fAlpha);
    r.RVertex3(w, 0.0f, 1.0f);
    r.RVertex3(0.0f, 0.0f, 1.0f);
    r.REnd();

    PopScreenMatrices(r);
    r.DepthMask(true);
    return VXC_RESULT_OK;
}

int G_DrawTexturedQuad2D(float x, float y, float fWidth, float fHeight, CTexture* pTexture, const VX_UV_TYPE* pCoords,
                         float fOpacity) {
    if (G_IsDrawRecorderSet()) {
        // The recorder path applies the same texture and coordinate checks as drawing, so a
        // failing call leaves no record.
        if (!pTexture || !pCoords) return VXC_RESULT_FAILED;
        VX_DRAW_RECORD_TYPE record = MakeQuadRecord(VX_DRAW_RECORD_QUAD_2D, pTexture, pCoords, fOpacity);
        record.afRect[0] = x;
        record.afRect[1] = y;
        record.afRect[2] = fWidth;
        record.afRect[3] = fHeight;
        P_RecordDraw(record);
        return VXC_RESULT_OK;
    }
    CRenderer* pR = Renderer();
    if (!pR || !pTexture || !pCoords) return VXC_RESULT_FAILED;
    CRenderer& r = *pR;
    QuadState(r);
    QuadTexture(r, *pTexture, fOpacity);
    // Top origin: x and y are pixels from the top left, growing right and down.
    PushScreenMatrices(r, true);

    // Strip order top left, bottom left, top right, bottom right, matching pCoords[0..3]; x 10, y
    // 20, width 100, height 50 gives (10,20), (10,70), (110,20), (110,70).
    const CVector3 aCorners[4] = {CVector3(x, y, 0.0f), CVector3(x, y + fHeight, 0.0f), CVector3(x + fWidth, y, 0.0f),
                                  CVector3(x + fWidth, y + fHeight, 0.0f)};
    r.RBegin(VX_PRIMITIVE_TRIANGLE_STRIP);
    r.SetColor(1.0f, 1.0f, 1.0f, fOpacity);
    for (int i = 0; i < 4; ++i) {
        r.RTexCoord2v(&pCoords[i]);
        r.RVertex3(aCorners[i]);
    }
    r.REnd();

    PopScreenMatrices(r);
    r.DepthMask(true);
    return VXC_RESULT_OK;
}

int G_DrawTexturedQuad3D(const CVector3& position, float fWidth, float fHeight, CTexture* pTexture,
                         const VX_UV_TYPE* pCoords, float fOpacity, bool bBillboard, CCamera* pCamera) {
    if (G_IsDrawRecorderSet()) {
        if (!pTexture || !pCoords) return VXC_RESULT_FAILED;
        VX_DRAW_RECORD_TYPE record = MakeQuadRecord(VX_DRAW_RECORD_QUAD_3D, pTexture, pCoords, fOpacity);
        record.position = position;
        record.afRect[2] = fWidth;
        record.afRect[3] = fHeight;
        record.bBillboard = bBillboard ? 1 : 0;
        P_RecordDraw(record);
        return VXC_RESULT_OK;
    }
    CRenderer* pR = Renderer();
    if (!pR || !pTexture || !pCoords) return VXC_RESULT_FAILED;
    CRenderer& r = *pR;
    QuadState(r);
    r.TexDisableAll();
    QuadTexture(r, *pTexture, fOpacity);
    // The model-view matrix is pushed and popped unchanged; the position is added to each vertex
    // instead of being translated.
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPush();

    // The quad measures half the given width by half the given height.
    const float hw = fWidth * 0.5f, hh = fHeight * 0.5f;
    // Width 4 gives hw 2 and corners at x -1 and +1, a quad 2 wide centred on the position.
    CVector3 aCorners[4] = {CVector3(-hw / 2.0f, hh / 2.0f, 0.0f), CVector3(hw / 2.0f, hh / 2.0f, 0.0f),
                            CVector3(hw / 2.0f, -hh / 2.0f, 0.0f), CVector3(-hw / 2.0f, -hh / 2.0f, 0.0f)};
    // Without a camera, or without bBillboard, the quad lies flat in the x-y plane at the
    // position.
    if (bBillboard && pCamera) {
        CMatrix facing;
        // The corners are turned to face the camera before the position is added, so the quad
        // still centres on the position.
        G_BillboardPointMatrix(position, pCamera->GetPos(), kUp, facing, false);
        for (CVector3& c : aCorners) G_VectorTransform(c, facing);
    }
    // Corners top left, top right, bottom right, bottom left take the coordinates given in the 2D quad's
    // order (top left, bottom left, top right, bottom right).
    static const int anCoord[4] = {0, 2, 3, 1};
    r.RBegin(VX_PRIMITIVE_QUADS);
    for (int i = 0; i < 4; ++i) {
        r.SetColor(1.0f, 1.0f, 1.0f, fOpacity);
        r.RTexCoord2v(&pCoords[anCoord[i]]);
        r.RVertex3(position.x + aCorners[i].x, position.y + aCorners[i].y, position.z + aCorners[i].z);
    }
    r.REnd();

    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
    r.DepthMask(true);
    return VXC_RESULT_OK;
}

// ----- Sprite lists -----

int G_BeginSpriteList(bool bScreen, CTexture* pTexture, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams) {
    CRenderer* pR = Renderer();
    // The texture must have a non-zero handle; without a renderer, texture or parameters nothing
    // is changed and no list opens.
    if (!pR || !pTexture || pTexture->GetHandle() == 0 || !pParams) return VXC_RESULT_BAD_PARAMS;
    CRenderer& r = *pR;
    SPRITE_LIST_STATE_TYPE& s = g_SpriteList;
    s.bScreen = bScreen;
    s.pParams = pParams;
    // The begin sets the list's own colour state: an earlier list's last item colour says nothing about it.
    s.bLastColor = false;

    P_DrawDepthWrites(r, false);
    P_DrawAlphaTest(r, false);
    // A screen list uses bottom-origin pixels with no lighting or depth test; a world list keeps
    // the caller's lighting and depth test.
    if (bScreen) {
        PushScreenMatrices(r, false);
        s.bScreenPushed = true;
        P_DrawLighting(r, false);
        r.TexDisableAll();
        P_DrawDepthTest(r, false);
    }

    r.TexEnvSet(VX_TEXTURE_UNIT_0);
    r.TexEnable(true);
    r.TexEnvGenPointSprite(false);
    r.TexEnvLOD(0.0f);
    P_DrawTexCoordArraysOff(r);
    BindUnlessBound(r, *pTexture);
    // Saved after binding and before the list's own filter is set, so G_EndSpriteList restores the
    // earlier filter.
    s.nSavedFilter = r.GetTexFilter();
    r.TexFilter(pParams->bFilter ? VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR : VX_TEXTURE_FILTER_NEAREST);

    // Lighting is honoured only for world lists: a lit world list modulates the texture by the lit
    // colour.
    const bool bLit = !bScreen && r.IsLightingEnabled();
    const VX_COLOR_RGBA_TYPE& color = pParams->color;
    if (P_DrawIsAlphaFormat(pTexture->GetFormat())) {
        // Item alpha = texture alpha - (1 - colour alpha).
        s.bAlphaList = true;
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
        r.TexEnvCombineBlend(pParams->bColorBlend || bLit ? VX_TEXTURE_COMBINE_BLEND_MODULATE
                                                          : VX_TEXTURE_COMBINE_BLEND_REPLACE,
                             VX_TEXTURE_COMBINE_BLEND_SUBTRACT);
        r.TexEnvConstantColor(color);
        // With colour blending the second colour argument is the constant colour, so the sprite's
        // colour is texture times the list colour; alpha uses the constant's alpha in both
        // branches.
        if (pParams->bColorBlend)
            P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                        VX_TEXTURE_COMBINE_SOURCES_CONSTANT, VX_TEXTURE_COMBINE_SOURCES_CONSTANT);
        else
            P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                        VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_CONSTANT);
        P_DrawBlending(r, true);
        P_DrawAlphaBlend(r);
    } else {
        // The opacity acts through the constant blend colour.
        s.bAlphaList = false;
        // Here the framebuffer mixes source times constant alpha with destination times (1 -
        // constant alpha): alpha 0.5 gives an even mix.
        r.TexEnvBlend(bLit ? VX_TEXTURE_BLEND_MODE_MODULATE : VX_TEXTURE_BLEND_MODE_REPLACE);
        // With colour blending the second TexEnvBlend replaces the first, using the constant
        // colour set just before it.
        if (pParams->bColorBlend) {
            r.TexEnvConstantColor(color);
            r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_BLEND);
        }
        r.SetConstantColor(color);
        r.BlendSet(VX_BLEND_FUNCTION_ADD, VX_BLEND_FLAG_CONSTANT_ALPHA, VX_BLEND_FLAG_ONE_MINUS_CONSTANT_ALPHA);
        if (color.a != 1.0f) P_DrawBlending(r, true);
    }

    // Unit 0's texture matrix is reset so texture motion left by an earlier material does not move
    // the sprites' coordinates.
    r.MatMode(VX_MATRIX_TEXTURE);
    r.MatIdentity();
    r.DepthMask(true);
    return VXC_RESULT_OK;
}

int G_DrawSpriteListItem(const CVector3& position, const CVector3* pCorners, const CVector2* pCoords) {
    CRenderer* pR = Renderer();
    SPRITE_LIST_STATE_TYPE& s = g_SpriteList;
    // Missing corners or coordinates are an error; with no renderer or no open list the item is
    // skipped and still reported as done.
    if (!pCorners || !pCoords) return VXC_RESULT_BAD_PARAMS;
    if (!pR || !s.pParams) return VXC_RESULT_OK;
    CRenderer& r = *pR;
    const VX_DRAW_PARAMS_SPRITE2D_TYPE& params = *s.pParams;

    const VX_COLOR_RGBA_TYPE c = params.color;
    // Colour state is sent only when the colour differs from the last one applied in this list.
    if (!s.bLastColor || !SameColor(c, s.lastColor)) {
        if (s.bAlphaList) {
            // An invisible item is skipped before lastColor is stored, so the next item applies
            // its colour afresh.
            if (c.a <= 0.0f) return VXC_RESULT_OK;
            r.TexEnvConstantColor(c);
        } else {
            r.TexEnvConstantColor(c);
            if (c.a <= 0.0f) return VXC_RESULT_OK;
            // Per item, blending turns on for partial alpha and off at exactly 1, without going
            // through the cache helpers.
            if (c.a != 1.0f) {
                r.SetConstantColor(c);
                r.BlendEnable(true);
            } else {
                r.BlendEnable(false);
            }
        }
        s.lastColor = c;
        s.bLastColor = true;
    }

    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPush();
    r.MatTranslate(position);
    // The corners are scaled first and then turned by the matrix (a billboard's facing): scaled after
    // the turn, a quad turned away from the z axis would be flattened to a line.
    if (params.pMatrix) r.MatMult(*params.pMatrix);
    // Corners are multiplied by the list's size and their z by 0: size (2, 3) turns corner (0.5,
    // 0.5, 0) into (1, 1.5, 0).
    r.MatScale(params.size.x, params.size.y, 0.0f);
    r.RBegin(VX_PRIMITIVE_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
        // The four corners form a triangle strip, so the fourth corner completes a triangle with
        // the second and third.
        r.RMultiTexCoord2(VX_TEXTURE_UNIT_0, pCoords[i].x, pCoords[i].y);
        r.RVertex3v(&pCorners[i]);
    }
    r.REnd();
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
    return VXC_RESULT_OK;
}

int G_EndSpriteList() {
    CRenderer* pR = Renderer();
    SPRITE_LIST_STATE_TYPE& s = g_SpriteList;
    // Without a renderer nothing is restored and the call still succeeds.
    if (!pR) return VXC_RESULT_OK;
    CRenderer& r = *pR;
    // A second end pops nothing more.
    if (s.bScreen && s.bScreenPushed) {
        PopScreenMatrices(r);
        s.bScreenPushed = false;
    }
    // The saved filter is restored on every end call, including a repeated one.
    r.TexFilter(s.nSavedFilter);
    return VXC_RESULT_OK;
}

// ----- Particles -----

int G_DrawParticles(VX_DRAW_PARAMETERS_PARTICLE_TYPE* pParams) {
    CRenderer* pR = Renderer();
    // Fails with bad params for no renderer, no parameters or particles, zero count or zero point
    // size.
    if (!pR || !pParams || !pParams->pParticles || pParams->nCount == 0 || pParams->fPointSize == 0.0f)
        return VXC_RESULT_BAD_PARAMS;
    CRenderer& r = *pR;
    const VX_DRAW_PARAMETERS_PARTICLE_TYPE& p = *pParams;
    const bool bSprites = p.bSpriteMode != 0;

    P_DrawLighting(r, false);
    r.TexDisableAll();
    P_DrawDepthTest(r, true);
    P_DrawDepthWrites(r, false);
    P_DrawAlphaTest(r, false);
    P_DrawStencilTest(r, false);
    // Antialiasing is used only for plain points; sprites are drawn without it.
    P_DrawPointAA(r, !bSprites);
    P_DrawPointSize(r, p.fPointSize);
    P_DrawPointSprites(r, bSprites);

    // A texture is applied only to point sprites; without one, or in point mode, texturing stays
    // off and the particles show their colours alone.
    if (p.pTexture && bSprites) {
        r.TexEnvSet(VX_TEXTURE_UNIT_0);
        r.TexEnable(true);
        BindUnlessBound(r, *p.pTexture);
        // Point-sprite coordinate generation spreads the texture across each sprite's square.
        r.TexEnvGenPointSprite(true);
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_COMBINE);
        if (P_DrawIsAlphaFormat(p.pTexture->GetFormat())) {
            // Colour = texture x particle colour; alpha = texture alpha - (1 - particle alpha).
            r.TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_MODULATE, VX_TEXTURE_COMBINE_BLEND_SUBTRACT);
            P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0,
                        VX_TEXTURE_COMBINE_SOURCES_PRIMARY_COLOR, VX_TEXTURE_COMBINE_SOURCES_PRIMARY_COLOR);
        } else {
            // Colour = texture x particle colour; alpha = particle alpha.
            r.TexEnvCombineBlend(VX_TEXTURE_COMBINE_BLEND_MODULATE, VX_TEXTURE_COMBINE_BLEND_REPLACE);
            P_DrawCombineArgs(r, VX_TEXTURE_COMBINE_SOURCES_TEXTURE0, VX_TEXTURE_COMBINE_SOURCES_PRIMARY_COLOR,
                              VX_TEXTURE_COMBINE_SOURCES_PRIMARY_COLOR, VX_TEXTURE_COMBINE_SOURCES_PRIMARY_COLOR,
                              VX_TEXTURE_COMBINE_OPERANDS_SRC_ALPHA);
        }
        r.MatMode(VX_MATRIX_TEXTURE);
        r.MatIdentity();
    } else {
        r.TexDisableAll();
    }

    // Mode 1 draws without blending, mode 2 blends by source alpha over one minus source alpha,
    // and any other mode adds source colour weighted by source alpha.
    if (p.nBlendMode == 1) {
        P_DrawBlending(r, false);
    } else {
        P_DrawBlending(r, true);
        r.BlendSet(VX_BLEND_FUNCTION_ADD, VX_BLEND_FLAG_SRC_ALPHA,
                   p.nBlendMode == 2 ? VX_BLEND_FLAG_ONE_MINUS_SRC_ALPHA : VX_BLEND_FLAG_ONE);
    }

    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPush();
    r.MatTranslate(p.position);
    // With no vertex buffer bound, the array pointers below are addresses in the particle array,
    // not offsets into a mesh's buffer.
    r.VBOUnbind();
    // Coordinates come from sprite generation or from the immediate quads below, so no unit may
    // still read an earlier mesh's coordinates.
    P_DrawTexCoordArraysOff(r);

    const VX_PARTICLE_TYPE* pParticles = p.pParticles;
    // Switches an array only when the state read from the renderer differs from the one wanted.
    auto array = [&](VX_VERTEX_ARRAY_ENUM nArray, bool bOn, bool bCached) {
        if (bCached != bOn) r.ArrayEnable(nArray, bOn);
    };
    if (G_IsGLExtensionAvailable(VX_GL_ARB_POINT_SPRITE)) {
        // The whole system straight from the particle array: one draw call.
        const int nStride = static_cast<int>(sizeof(VX_PARTICLE_TYPE));
        // Position and colour are read in place from each particle record, one record size apart,
        // and nCount points go out in one call.
        array(VX_VERTEX_ARRAY_VERTEX, true, r.IsVertexArrayEnabled());
        r.PtrVertex(VX_VERTEX_ARRAY_VERTCOORDS_3, &pParticles[0].position, nStride);
        array(VX_VERTEX_ARRAY_COLOR, true, r.IsColorArrayEnabled());
        r.PtrColor(VX_VERTEX_ARRAY_COLOR_TYPE_RGBA, &pParticles[0].color, nStride);
        array(VX_VERTEX_ARRAY_NORMAL, false, r.IsNormalArrayEnabled());
        array(VX_VERTEX_ARRAY_FOG_COORD, false, r.IsFogArrayEnabled());
        array(VX_VERTEX_ARRAY_SECONDARY_COLOR, false, r.IsSecondaryColorArrayEnabled());
        array(VX_VERTEX_ARRAY_EDGE_FLAG, false, r.IsEdgeFlagArrayEnabled());
        r.DrawArrays(VX_PRIMITIVE_POINTS, 0, static_cast<int>(p.nCount));
    } else {
        // Camera-facing quads of the alive particles.
        array(VX_VERTEX_ARRAY_VERTEX, false, r.IsVertexArrayEnabled());
        array(VX_VERTEX_ARRAY_NORMAL, false, r.IsNormalArrayEnabled());
        array(VX_VERTEX_ARRAY_COLOR, false, r.IsColorArrayEnabled());
        array(VX_VERTEX_ARRAY_SECONDARY_COLOR, false, r.IsSecondaryColorArrayEnabled());
        array(VX_VERTEX_ARRAY_FOG_COORD, false, r.IsFogArrayEnabled());
        array(VX_VERTEX_ARRAY_EDGE_FLAG, false, r.IsEdgeFlagArrayEnabled());
        // Culling is set off directly, so each quad shows whichever way its winding faces.
        r.SetPolyCullMode(false);
        // Point size 10 gives s 0.066 and corners 0.033 from the particle's centre.
        const float s = p.fPointSize * 0.0066f;
        const CVector3 aCorners[4] = {CVector3(-s / 2.0f, s / 2.0f, 0.0f), CVector3(s / 2.0f, s / 2.0f, 0.0f),
                                      CVector3(s / 2.0f, -s / 2.0f, 0.0f), CVector3(-s / 2.0f, -s / 2.0f, 0.0f)};
        static const float afUV[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
        static CMatrix s_Work;
        const CVector3& camera = G_GetDrawCameraPosRef();
        r.RBegin(VX_PRIMITIVE_QUADS);
        for (uint32_t n = 0; n < p.nCount; ++n) {
            const VX_PARTICLE_TYPE& particle = pParticles[n];
            if (!particle.bAlive) continue;
            // The world position only aims the billboard at the camera; the vertices use the
            // particle's own position because the model-view matrix already carries the system's
            // position.
            const CVector3 world(p.position.x + particle.position.x, p.position.y + particle.position.y,
                                 p.position.z + particle.position.z);
            G_BillboardPointMatrix(world, camera, kUp, s_Work, false);
            r.SetColor(particle.color);
            for (int i = 0; i < 4; ++i) {
                CVector3 c = aCorners[i];
                // Each corner is turned by the particle's facing matrix, which is rebuilt for
                // every alive particle.
                G_VectorTransform(c, s_Work);
                r.RTexCoord2(afUV[i][0], afUV[i][1]);
                r.RVertex3(particle.position.x + c.x, particle.position.y + c.y, particle.position.z + c.z);
            }
        }
        r.REnd();
    }

    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatPop();
    // Depth writes are turned back on after the particles drew without them.
    r.DepthMask(true);
    return VXC_RESULT_OK;
}
