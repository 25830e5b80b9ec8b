// Window, dialog and message functions shared by the game program and the engine library: the common
// dialogs, the single-instance check, window placement by outer or client size, activation, and two
// waits that keep the message queue moving. No state of their own; main thread only.
#ifndef VXC_WINDOW_H
#define VXC_WINDOW_H

#include "core/vxc_api.h"
#include "platform/plat_window.h"

// Colour as red + green * 256 + blue * 65536.
typedef uint32_t COLORREF_TYPE;

// Open and save dialogs: 1 a file was chosen (its path in the buffer), 0 cancelled or failed (the buffer
// is left cleared), 3 a null owner, title, directory or filter, 8 a null buffer or a size below 260.
VXC_API int OpenDialog(PLAT_HWND hOwner, const char* szTitle, const char* szInitialDir, const char* szFilter,
                       char* szBuffer, int nSize);
// As OpenDialog; a non-null extension is appended to a chosen name that does not already end with it,
// when it fits the buffer.
VXC_API int SaveDialog(PLAT_HWND hOwner, const char* szTitle, const char* szInitialDir, const char* szFilter,
                       const char* szExtension, char* szBuffer, int nSize);
// Folder browser: 1 a folder was chosen and its path written, 0 cancelled, 3 a null owner or title, 8 a
// null buffer or a size below 260.
VXC_API int BrowseDialog(PLAT_HWND hOwner, const char* szTitle, char* szBuffer, int nSize);
// Colour chooser over the caller's 16 custom colours: 1 with the chosen colour, 0 cancelled, 3 a null owner
// or out pointer.
VXC_API int ColorDialog(PLAT_HWND hOwner, COLORREF_TYPE nInitial, COLORREF_TYPE* pCustomColors, COLORREF_TYPE* pColor);

// Single instance: false when another instance runs (its window of that class and title is brought
// forward), true otherwise.
VXC_API bool G_RegisterMutex(const char* szName, const char* szClass, const char* szTitle);

VXC_API bool G_CenterWindow(PLAT_HWND hWnd);
VXC_API bool G_GetWindowBorderSizes(PLAT_HWND hWnd, int* pWidth, int* pHeight);
VXC_API bool G_CenterWindowToCursor(PLAT_HWND hWnd);
VXC_API bool G_WindowSizeByClient(PLAT_HWND hWnd, int x, int y, int nClientWidth, int nClientHeight, bool bMove);
VXC_API void G_ActivateWindow(PLAT_HWND hWnd, bool bShow);
VXC_API bool G_UpdateWindow(PLAT_HWND hWnd, uint32_t nStyle, int x, int y, int nWidth, int nHeight, bool bResize,
                            bool bCentre, bool bMove);
VXC_API bool G_UpdateWindowByClient(PLAT_HWND hWnd, uint32_t nStyle, int x, int y, int nClientWidth, int nClientHeight,
                                    bool bResize, bool bCentre, bool bMove);

// Handles messages of the window until one with that id has been dispatched to it or the time-out has
// passed (a time-out of 0 returns at once).
VXC_API void G_WaitMsg(PLAT_HWND hWnd, uint32_t nMessage, uint64_t nTimeoutMs);
// Handles every window's messages for the duration; a quit message that arrives meanwhile is posted
// again afterwards.
VXC_API void G_WinSleep(uint64_t nDurationMs);

#endif
