// Helpers shared by the front end's files (menu logic, options pages, drawing); not for other subsystems.
#ifndef PLAY_MENU_INTERNAL_H
#define PLAY_MENU_INTERNAL_H

#include "engine/render/vx_rect.h"

// The display's size in pixels; the virtual 1024 x 768 while there is no display.
POINT_TYPE P_MenuDisplaySize();
// True when the pointer (display pixels) lies in the virtual-screen box, both ends included.
bool P_MenuHitBox(float x, float y, float w, float h, float px, float py);
// The four options-tab hover flags (controls, audio, video, back), written by the options pages.
bool* P_MenuTabHover();
// Back to the program's start: the options page records and cursors, the background scroll.
void P_ResetOptionsPages();
void P_ResetMenuDrawing();

#endif
