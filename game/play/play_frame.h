// The gameplay's frame driver and its render state.
#ifndef PLAY_FRAME_H
#define PLAY_FRAME_H

#include <cstdint>

#include "engine/math/vx_vector.h"

// The frames drawn in the last second, as the game screen shows it.
extern uint16_t g_FrameRate;
// The clear colour the page and screen draws ask for; the frame driver hands it to the renderer.
extern VX_COLOR_RGBA_TYPE g_ClearColor;

// Draws one frame (limiter, frame-rate count, gamma, clear, drawing by program mode, present); *pSecond
// becomes true when a second of frame counting has passed (may be null). The result is not used.
int G_RenderFrame(bool* pSecond);
// The game's renderer defaults and its own render resources; true when they are ready.
bool G_InitRenderState();
// Ends the game's render state (nothing to release).
void G_ShutdownRenderState();

// The routine that does nothing and returns 1: the idle mode's draw routine and the enemy callbacks a kind
// does not need.
int G_NullFunc();

#endif
