// The gameplay's frame driver and its render state: whether a frame is due (frame limiter), the frame-rate
// figure, gamma, the clear, the drawing by program mode and the present.
#ifndef PLAY_FRAME_H
#define PLAY_FRAME_H

#include <cstdint>

#include "engine/math/vx_vector.h"

struct VX_MATERIAL_TYPE;
struct VX_DRAW_OPTIONS_TYPE;

// The frames drawn in the last second, as the game screen shows it.
extern uint16_t g_FrameRate;
// The clear colour the page and screen draws ask for; the frame driver hands it to the renderer.
extern VX_COLOR_RGBA_TYPE g_ClearColor;
// The engine's default draw material and options (referenced by the engine, so they live as long as the
// program): white, opaque, untextured, solid fill.
extern VX_MATERIAL_TYPE g_DefaultDrawMaterial;
extern VX_DRAW_OPTIONS_TYPE g_DefaultDrawOptions;

// Draws one frame: limiter (monitor refresh with sync on, else desired_fps), frame-rate count, gamma,
// clear, the draw routine of the program mode, present. *pSecond (may be null) becomes true when a second
// of frame counting has passed, false otherwise; the first frame leaves it alone. 0 before the render
// state is set (nothing drawn); 1 when no frame was due; else the draw routine's result (1 for a program
// mode without one). A desired_fps of 0 keeps the previous period, a video_hz of 0 counts as 60.
int G_RenderFrame(bool* pSecond);
// The game's renderer defaults and its own render resources; true when they are ready (the character's
// draw options answered 1). False without a renderer.
bool G_InitRenderState();
// Ends the game's render state (nothing to release).
void G_ShutdownRenderState();
// Puts the frame driver back to the program's start: render state not set, no frame drawn yet, counters
// and cached limit cleared, g_FrameRate 0, g_ClearColor black. The program never needs it; tests do.
void G_ResetFrameDriver();

// Called just before every present with the renderer's back buffer complete (tests read pixels there).
typedef void (*FRAME_HOOK_FUNC)(void* pUser);
// Sets the hook (null clears it).
void G_SetBeforePresentHook(FRAME_HOOK_FUNC pfnHook, void* pUser);

// The routine that does nothing and returns 1: the idle mode's draw routine and the enemy callbacks a kind
// does not need.
int G_NullFunc();

#endif
