// Immediate draw helpers: simple things drawn straight through the draw context's renderer without a
// draw-parameter record or a material. Debug boxes, axes, points and lines; a full-screen fade; a textured
// quad on the screen or in the world; sprite lists (many quads sharing one texture and one set of state,
// for sprites and bitmap text); and particle systems.
//
// Each helper sets the state it needs through the renderer's cache and leaves it so (lighting, textures,
// blending, culling, filters are not restored); only the matrices it pushes are popped again, and most
// helpers switch depth writes back on at the end. Main thread only, with the renderer's context current.
//
// A sprite list is G_BeginSpriteList, any number of G_DrawSpriteListItem, G_EndSpriteList; lists do not
// nest and no other draw may run inside one.
#ifndef VX_DRAWHELP_H
#define VX_DRAWHELP_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_draw.h"
#include "engine/vx_api.h"

class CCamera;
class CTexture;
struct VX_PARTICLE_TYPE;

// The parameters of a sprite list, referenced (not copied) from G_BeginSpriteList until the next begin;
// the caller may change the colour between items.
struct VX_DRAW_PARAMS_SPRITE2D_TYPE {
    VX_COLOR_RGBA_TYPE color;  // the items' colour and opacity
    CVector2 size;             // x and y scale of every item's corners
    const CMatrix* pMatrix;    // multiplied into each item's model-view matrix (billboarding); may be null
    uint8_t bColorBlend;       // tint the texture with the colour
    uint8_t bFilter;           // linear mipmapped minification for the list; nearest otherwise
};

// A particle system to draw. Particle positions are relative to the system's position; the particle
// array is handed to OpenGL as interleaved vertex and colour arrays.
struct VX_DRAW_PARAMETERS_PARTICLE_TYPE {
    CVector3 position;
    float fPointSize;
    uint32_t nCount;               // particles to draw
    VX_PARTICLE_TYPE* pParticles;  // the first particle
    CTexture* pTexture;            // may be null
    uint8_t nBlendMode;            // 1 no blending, 2 alpha blending, any other value additive
    uint8_t bSpriteMode;           // textured point sprites instead of plain points
};

// Debug drawing (lines of width 1 for the box and the axes). Results: 1; 3 without a draw renderer or
// for bad arguments (below), with no state changed.
// The twelve edges of the box, relative to the position; 3 also without a box.
VX_API int G_DrawAABB(const CVector3& position, const CAABB* pBox, bool bDepthTest, const VX_COLOR_RGB_TYPE& color);
// Red x, green y and blue z axes of the length from the position; with bNegative also the negative
// half-axes at half intensity.
VX_API int G_DrawAxes(const CVector3& position, float fLength, bool bNegative);
// One antialiased point of the size.
VX_API int G_DrawPoint(const CVector3& position, float fSize, const VX_COLOR_RGB_TYPE& color);
// Consecutive points joined: n points give n - 1 lines. 3 also without points, for a count below 2 or a
// width of exactly 0.
VX_API int G_DrawLines(const CVector3& position, const CVector3* pPoints, int nCount, float fWidth, bool bDepthTest,
                       const VX_COLOR_RGB_TYPE& color);
// Points taken two by two: (0, 1), (2, 3), ...; an odd last point is ignored. Results as G_DrawLines.
VX_API int G_DrawLineSegments(const CVector3& position, const CVector3* pPoints, int nCount, float fWidth,
                              bool bDepthTest, const VX_COLOR_RGB_TYPE& color);

// Covers the screen with the colour at alpha 1 - fade (fade clamped to 0..1: 0 covers, 1 leaves the screen
// untouched); with a bottom colour a vertical gradient from the colour at the top. 0 without a renderer.
VX_API int G_DrawScreenFade(float fFade, const VX_COLOR_RGB_TYPE& color, const VX_COLOR_RGB_TYPE* pBottomColor);

// A textured quad in screen pixels (origin top left) with the four texture coordinates in the order top
// left, bottom left, top right, bottom right. 0 without a renderer, texture or coordinates.
VX_API int G_DrawTexturedQuad2D(float x, float y, float fWidth, float fHeight, CTexture* pTexture,
                                const VX_UV_TYPE* pCoords, float fOpacity);
// A textured quad centred on a world position, measuring half the width by half the height, facing the
// camera with bBillboard; the coordinates in the order of G_DrawTexturedQuad2D. 0 without a renderer,
// texture or coordinates.
VX_API int G_DrawTexturedQuad3D(const CVector3& position, float fWidth, float fHeight, CTexture* pTexture,
                                const VX_UV_TYPE* pCoords, float fOpacity, bool bBillboard, CCamera* pCamera);

// Opens a sprite list on the screen (bScreen: pixels, origin bottom left) or in the world: 1; 3 without a
// renderer, texture or parameters, or for a texture without an OpenGL name.
VX_API int G_BeginSpriteList(bool bScreen, CTexture* pTexture, VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams);
// One item: the four corners (scaled by the list's size, then turned by the list's matrix) at the
// position, with the four texture coordinates, as a triangle strip. An item whose colour alpha is 0 or less is skipped. 1; 3 for null
// corners or coordinates.
VX_API int G_DrawSpriteListItem(const CVector3& position, const CVector3* pCorners, const CVector2* pCoords);
// Closes the list: pops the matrices of a screen list and restores the texture's filter. 1.
VX_API int G_EndSpriteList();

// Draws a particle system: 1; 3 without a renderer, record or particles, for a count of 0 or a point size
// of exactly 0. With point sprites all particles are drawn (dead ones are parked far away); without the
// point-sprite extension only the alive ones, as camera-facing quads.
VX_API int G_DrawParticles(VX_DRAW_PARAMETERS_PARTICLE_TYPE* pParams);

#endif
