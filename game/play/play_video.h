// The gameplay's video-mode handling: what the main window, the start-up and the video commands call.
// Every function works on the shell's renderer (g_pRenderer) and the video console variables.
#ifndef PLAY_VIDEO_H
#define PLAY_VIDEO_H

struct VX_VIDEO_MODE_TYPE;

// The renderer's current mode, or null without a renderer.
VX_VIDEO_MODE_TYPE* G_GetVideoMode();
// Applies the mode: 3 for null; 1 and nothing done without a renderer; otherwise CRenderer::DispChange's
// result, with the video variables written from the mode (and video_hz from the monitor) on success. The
// mode-change guard (G_IsVideoModeChanging) is set while the display switches.
int G_ChangeVideoMode(const VX_VIDEO_MODE_TYPE* pMode);
// True while G_ChangeVideoMode switches the display.
bool G_IsVideoModeChanging();
// Windowed: switches to the full-screen mode closest to that client size (sizes below 1 take the video
// variables); 1 and nothing changed when already full screen; 0 without a renderer.
int G_ReformatVideoMode(int nWidth, int nHeight);
// Windowed: applies a windowed mode of that client size, at least 640 x 480; 1 in full screen; 0 without
// a renderer.
int G_ResizeWindowedMode(int nWidth, int nHeight);
// Non-zero when the renderer's mode and the monitor's agree or were put right after a display change.
int G_CheckVideoMode();
// Display sleep and restore around deactivation; both return 1.
int G_SleepDisplay();
int G_RestoreDisplay();

#endif
