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
// The mode-change guard: true while one of the routines below changes the mode, so the display-change
// messages the change itself causes are not taken for outside changes.
extern bool g_VideoModeChanging;
bool G_IsVideoModeChanging();
// Windowed: switches to the full-screen mode closest to that client size (sizes below 1 take the video
// variables); 1 and nothing changed when already full screen or without a mode; 0 without a renderer.
int G_ReformatVideoMode(int nWidth, int nHeight);
// Full screen: applies the current mode windowed (with bSafeSize a 640 x 640 client); 1 and nothing
// changed when already windowed or without a mode; 0 without a renderer.
int G_SwitchToWindowed(bool bSafeSize);
// Windowed: applies a windowed mode of that client size, at least 640 x 480; 1 in full screen or without
// a mode; 0 without a renderer.
int G_ResizeWindowedMode(int nWidth, int nHeight);
// After a display change: 1 without a renderer, while the guard is set, or when the renderer's mode and
// the monitor's agree; 0 without a mode or when the monitor's mode cannot be read; otherwise the display
// goes back to a safe 640 x 640 window (with a log line) and that change's result comes back.
int G_CheckVideoMode();
// Display sleep and restore around deactivation; both return 1.
int G_SleepDisplay();
int G_RestoreDisplay();

#endif
