// The draw recorder: a test hook that sees the engine's object, shadow and particle draws, the three
// steps of a stencil-shadow pass and the screen drawings (textured quads, the screen fade and bitmap-font
// text) instead of OpenGL.
//
// While a recorder is set, CModel::DrawObject, CModel::DrawObjectShadow, CParticleSystem::Draw,
// G_BeginShadowStenciling, G_BeginShadowDrawing, G_EndShadowing, G_DrawTexturedQuad2D,
// G_DrawTexturedQuad3D, G_DrawScreenFade and CText::Draw2D hand one record per call to it and draw
// nothing (no renderer or context is needed). The model draws still check their arguments and return the
// result they would have given before drawing (3 for a bad object or frame, 29 for an undrawable mesh,
// else 1); the particle draw returns its own checks' result or 1; the quads are recorded only with a
// texture and coordinates (else 0, no record), the fade always (1); the text is recorded when it would
// have been drawn (a loaded font, a text, positive bounds; else 3, no record) and returns 1. The record
// is passed by pointer and lives only for the call: copy what you keep.
//
// The game never sets a recorder; tests set one around the code they check and clear it afterwards.
// Main thread only.
#ifndef VX_DRAW_RECORDER_H
#define VX_DRAW_RECORDER_H

#include <cstdint>

#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_draw.h"
#include "engine/vx_api.h"

class CModel;
class CParticleSystem;
class CText;
class CTexture;

// Which call a record stands for.
enum VX_DRAW_RECORD_KIND_ENUM : int32_t {
    VX_DRAW_RECORD_OBJECT = 1,             // CModel::DrawObject
    VX_DRAW_RECORD_OBJECT_SHADOW = 2,      // CModel::DrawObjectShadow
    VX_DRAW_RECORD_PARTICLES = 3,          // CParticleSystem::Draw
    VX_DRAW_RECORD_SHADOW_STENCILING = 4,  // G_BeginShadowStenciling
    VX_DRAW_RECORD_SHADOW_DRAWING = 5,     // G_BeginShadowDrawing
    VX_DRAW_RECORD_SHADOW_END = 6,         // G_EndShadowing
    VX_DRAW_RECORD_QUAD_2D = 7,            // G_DrawTexturedQuad2D
    VX_DRAW_RECORD_QUAD_3D = 8,            // G_DrawTexturedQuad3D
    VX_DRAW_RECORD_SCREEN_FADE = 9,        // G_DrawScreenFade
    VX_DRAW_RECORD_TEXT = 10,              // CText::Draw2D
};

// The style a text was drawn with (the CText's settings at the call).
struct VX_DRAW_TEXT_STYLE_TYPE {
    float fFrameSize;               // glyph side of the font at scale 1
    float fScale;
    float fRowSpacing;
    CVector2 bounds;
    CVector2 shadowOffset;
    VX_COLOR_RGBA_TYPE color;       // alpha is the text's opacity
    VX_COLOR_RGBA_TYPE shadowColor;
    uint8_t bWrap;
    uint8_t bFilter;
    uint8_t bColorBlend;
    uint8_t bShadow;
};

// One recorded call. Fields that a kind does not have are null, -1 or zero.
struct VX_DRAW_RECORD_TYPE {
    int32_t nKind;                        // VX_DRAW_RECORD_KIND_ENUM
    const CModel* pModel;                 // the model of an object or shadow draw (not owned)
    const CParticleSystem* pParticles;    // the particle system of a particle draw (not owned)
    int32_t nObject;                      // object index as passed; -1 for other kinds
    int32_t nFrame;                       // frame as passed (-1: the object's set frame)
    CVector3 position;                    // the draw position
    const VX_DRAW_OPTIONS_TYPE* pOptions; // the options as passed (may be null; not owned)
    uint8_t bHasMatrix;                   // 1 when an extra matrix was passed; it is copied to matrix
    CMatrix matrix;                       // the extra matrix, identity when none was passed
    // Screen drawings. Quads: the texture and its file name, the rectangle (2D: x, y from the top, width,
    // height in pixels; 3D: width and height, the centre in position), the four coordinates in the order
    // passed, the opacity, the face-camera flag. Fade: the fade level, the colour and the bottom colour.
    // Text: the font object, the text, its origin in position (x, y from the bottom) and the style.
    const CTexture* pTexture;             // not owned
    const char* szTextureFile;            // the texture's file name; empty when none
    float afRect[4];
    VX_UV_TYPE aCoords[4];
    float fOpacity;
    uint8_t bBillboard;
    float fFade;
    VX_COLOR_RGB_TYPE color;
    uint8_t bBottomColor;                 // 1 when a bottom colour was passed
    VX_COLOR_RGB_TYPE bottomColor;
    const CText* pText;                   // not owned
    const char* szText;                   // the text as passed (lives only for the call)
    VX_DRAW_TEXT_STYLE_TYPE textStyle;
};

// Receives each record; pUser is the pointer given with the recorder.
typedef void (*VX_DRAW_RECORDER_FUNC)(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser);

// Sets the recorder (null clears it and the engine draws again).
VX_API void G_SetDrawRecorder(VX_DRAW_RECORDER_FUNC pfnRecorder, void* pUser);
// True while a recorder is set.
VX_API bool G_IsDrawRecorderSet();

// For the engine's draw calls: hands the record to the recorder when one is set and returns true (the
// caller then draws nothing); false without a recorder.
VX_API bool P_RecordDraw(const VX_DRAW_RECORD_TYPE& record);
// A record of the kind with every other field empty.
VX_API VX_DRAW_RECORD_TYPE P_MakeDrawRecord(int32_t nKind);

#endif
