// The front end's drawing: the splash, the menu pages with their scrolling background, buttons, texts and
// widgets, the pointer and the version text.
#include "game/play/play_menu.h"
#include "game/play/play_menu_internal.h"

void P_ResetMenuDrawing() {}
