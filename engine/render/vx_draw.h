// The draw context and G_Draw: every mesh of the engine is drawn by handing a draw-parameter record to
// G_Draw, which turns the record's material and draw options into renderer state (fill mode, lighting,
// colour, points, up to two texture units, opaque or translucent passes, culling) and draws the vertex
// arrays. The context holds what every draw needs: the renderer, the texture pool in which materials find
// their textures, the camera position and the default options and material used when a record names none.
//
// Planar stencil shadows use the same records in two passes:
//     G_BeginShadowStenciling(); G_DrawShadow(...) for every caster;
//     G_BeginShadowDrawing();    G_DrawShadow(...) for every caster again;
//     G_EndShadowing();
//
// Main thread only, with the renderer's OpenGL context current; the context is a set of plain globals.
#ifndef VX_DRAW_H
#define VX_DRAW_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_renderer.h"
#include "engine/scene/vx_vxm.h"
#include "engine/vx_api.h"

class CTexturePool;

// Bits of the first flag word of VX_DRAW_OPTIONS_TYPE. Solid fill wins over points and point sprites,
// and those over wireframe; without any of bits 1-4 only the raw-geometry bit draws anything.
enum VX_DRAW_FLAG_ENUM : uint32_t {
    VX_DRAW_FLAG_RAW = 1u << 0,             // draw with the current renderer state (no material set-up)
    VX_DRAW_FLAG_POINTS = 1u << 1,          // antialiased points of the options' point size
    VX_DRAW_FLAG_WIREFRAME = 1u << 2,       // polygon mode line
    VX_DRAW_FLAG_SOLID = 1u << 3,           // polygon mode fill
    VX_DRAW_FLAG_POINT_SPRITES = 1u << 4,   // points; textured sprites with VX_DRAW_FLAG_TEXTURED
    VX_DRAW_FLAG_TWO_SIDED = 1u << 7,       // no face culling
    VX_DRAW_FLAG_TINT = 1u << 8,            // the options' colour as texture environment colour
    VX_DRAW_FLAG_LIGHTING = 1u << 9,        // fixed-function lighting
    VX_DRAW_FLAG_MATERIAL_COLOR = 1u << 10, // colour or lighting material from the material
    VX_DRAW_FLAG_TEXTURED = 1u << 11,
    VX_DRAW_FLAG_OPACITY = 1u << 12,        // the opacity becomes the alpha; below 1 the draw is translucent
    VX_DRAW_FLAG_OPTIONS_OPACITY = 1u << 13,// the options' opacity instead of the material's
    VX_DRAW_FLAG_ALPHA_TEST = 1u << 14,     // alpha test instead of blending for translucent draws
    VX_DRAW_FLAG_SMOOTH = 1u << 16,         // smooth shading (with lighting)
    VX_DRAW_FLAG_NO_DEPTH = 1u << 17,       // opaque draws without depth test and depth writes
};

// Bits of the second flag word of VX_DRAW_OPTIONS_TYPE.
enum VX_DRAW_FLAG2_ENUM : uint32_t {
    VX_DRAW_FLAG2_TEXTURE_COLOR = 1u << 0,  // textures are used for their colour
    VX_DRAW_FLAG2_TEXTURE_ALPHA = 1u << 1,  // textures with an alpha channel are used for transparency
};

// Motion-block flag bits that drawing reads (VX_TEXTURE_MATRIX_DYNAMICS_TYPE::nFlags).
enum VX_TEXTURE_MOTION_FLAG_ENUM : uint32_t {
    VX_TEXTURE_MOTION_TRANSLATE = 1u << 0,
    VX_TEXTURE_MOTION_ROTATE = 1u << 3,
    VX_TEXTURE_MOTION_SCALE = 1u << 6,
};

// The options of a draw.
struct VX_DRAW_OPTIONS_TYPE {
    VX_COLOR_RGBA_TYPE color;
    float fPointSize;
    float fOpacity;       // used instead of the material's opacity with VX_DRAW_FLAG_OPTIONS_OPACITY
    float fAlphaRef;      // alpha-test reference with VX_DRAW_FLAG_ALPHA_TEST
    uint32_t nFlags;      // VX_DRAW_FLAG_ENUM bits
    uint32_t nFlags2;     // VX_DRAW_FLAG2_ENUM bits
    uint32_t nUser;       // the caller's own; not read by the engine
    // Shadow record of the caller's own layout whose fifth float is the shadow density (0 to 1), the
    // opacity of shadows drawn with these options; null casts no visible shadow.
    const void* pShadow;
};

// The shadow record layout the engine reads: only the density is used.
struct VX_DRAW_SHADOW_TYPE {
    CVector3 vLight;   // the caller's
    float fReserved;   // the caller's
    float fDensity;
};

// One texture layer of a material.
struct VX_TEXTURE_LAYER_TYPE {
    int32_t nTexture;  // index in the draw texture pool; -1 none
    float fBlur;       // level-of-detail bias
    float fOpacity;
    float fRotation;   // degrees
    float fOffsetU, fOffsetV;
    float fScaleU, fScaleV;
};
static_assert(sizeof(VX_TEXTURE_LAYER_TYPE) == 32);

// Material flag bits of the opacity fade (stepped by the model's material processing).
enum VX_MATERIAL_FLAG_ENUM : uint32_t {
    VX_MATERIAL_FLAG_FADE = 1u << 9,
    VX_MATERIAL_FLAG_FADE_WRAP = 1u << 10,
    VX_MATERIAL_FLAG_FADE_REVERSE = 1u << 11,
};

// The material of a mesh. Layers 0 and 1 are the two maps of a normal material, each moved by its motion
// block; a terrain-style material uses layer 0 as its blot map and layer 3 as its height map (a 1D
// texture). Layer 2 is not read by drawing.
struct VX_MATERIAL_TYPE {
    uint32_t nFlags;  // VX_MATERIAL_FLAG_ENUM bits
    float fOpacity;   // the current opacity that drawing uses
    float fFadeMin;
    float fFadeMax;
    float fFadeStep;
    uint8_t bFadeReversing;
    uint8_t bTwoSided;
    uint8_t bTerrain;
    float fTerrainOffset;  // y of the height map's start (object space)
    float fTerrainScale;   // height map repeats per unit of y
    VX_LIGHTMATERIAL_TYPE lightMaterial;
    VX_TEXTURE_LAYER_TYPE layer0;
    VX_TEXTURE_MATRIX_DYNAMICS_TYPE motion0;
    VX_TEXTURE_LAYER_TYPE layer1;
    VX_TEXTURE_LAYER_TYPE layer2;
    VX_TEXTURE_MATRIX_DYNAMICS_TYPE motion1;
    VX_TEXTURE_LAYER_TYPE layer3;
    uint32_t nEnvMode;  // texture environment mode of the second unit (VX_TEXTURE_BLEND_MODE_ENUM value)
};

// One draw. The three sources and the index source are pointers to the caller's arrays, or byte offsets
// into the bound buffers when the vertex-buffer record is given and its vertex buffer is not 0.
struct VX_DRAW_PARAMETERS_TYPE {
    const VX_VERTEX_BUFFER_OBJECT_TYPE* pVBO;  // null: client arrays
    const void* pVertices;                    // 3 floats per vertex
    const void* pNormals;                     // 3 floats per vertex; null: none
    const void* pTexCoords;                   // 2 floats per vertex; null: none
    CVector3 vPosition;                       // translation applied before the matrix
    VX_MATERIAL_TYPE* pMaterial;              // null: the default material
    const CMatrix* pMatrix;                   // null: none
    VX_DRAW_OPTIONS_TYPE* pOptions;           // null: the default options (written back by G_Draw)
    const uint32_t* pIndices;                 // null: unindexed (unless the index buffer is used)
    uint32_t nFirst;                          // first vertex of an unindexed draw
    uint32_t nCount;                          // vertices or indices
    VX_PRIMITIVE_ENUM nPrimitive;
};

// ----- Context (the setters only store) -----

VX_API void G_SetDrawRenderer(CRenderer* pRenderer);
VX_API CRenderer* G_GetDrawRenderer();
VX_API void G_SetDrawTexturePool(CTexturePool* pPool);
VX_API CTexturePool* G_GetDrawTexturePool();
VX_API void G_SetDrawCameraPos(const CVector3& pos);
VX_API const CVector3& G_GetDrawCameraPosRef();
// The options and material are referenced, not copied; the caller keeps them alive.
VX_API void G_SetDefaultDrawOps(VX_DRAW_OPTIONS_TYPE* pOptions);
VX_API VX_DRAW_OPTIONS_TYPE* G_GetDefaultDrawOps();
VX_API void G_SetDefaultDrawMaterial(VX_MATERIAL_TYPE* pMaterial);
VX_API VX_MATERIAL_TYPE* G_GetDefaultDrawMaterial();
// Textures on (the default) or off for every following draw.
VX_API void G_SetDrawTextureEnable(bool bOn);

// Puts the draw renderer into the engine's default state; nothing without a draw renderer.
VX_API void G_DefRendererParams();

// Draws one record: 1; 3 without a draw renderer, for a null record or when neither the record nor the
// context has draw options; 22 (busy) when called while another draw is running.
VX_API int G_Draw(VX_DRAW_PARAMETERS_TYPE* pParams);

// The planar projection matrix that flattens geometry onto the plane as seen from a point light: 1; 3 for
// a null matrix or plane.
VX_API int P_GenShadowMatrix(CMatrix* pOut, const CVector3& light, const CPlane* pPlane);

// ----- Stencil shadows -----

VX_API void G_BeginShadowStenciling();
VX_API void G_BeginShadowDrawing();
VX_API void G_DrawShadow(VX_DRAW_PARAMETERS_TYPE* pParams);
VX_API void G_EndShadowing();

#endif
