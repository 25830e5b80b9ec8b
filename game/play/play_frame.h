// The gameplay's frame driver and its render state.
#ifndef PLAY_FRAME_H
#define PLAY_FRAME_H

// Draws one frame (limiter, frame-rate count, gamma, clear, drawing by program mode, present); *pSecond
// becomes true when a second of frame counting has passed (may be null). The result is not used.
int G_RenderFrame(bool* pSecond);
// The game's renderer defaults and its own render resources; true when they are ready.
bool G_InitRenderState();
// Ends the game's render state (nothing to release).
void G_ShutdownRenderState();

#endif
