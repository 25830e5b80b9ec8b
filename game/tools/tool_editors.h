// What the shell uses of the four editor dialogs (material, atmosphere, entity, map property): their
// activity flags, read by the main loop, and closing and refreshing them all.
#ifndef TOOL_EDITORS_H
#define TOOL_EDITORS_H

// True while that editor dialog is the active window; false at start.
extern bool g_bAtmosphereEditActive;
extern bool g_bEntityEditActive;
extern bool g_bMapPropEditActive;
extern bool g_bMtlEditActive;

// Destroys the four editor windows (each a no-op when not open).
void G_DestroyEditors();
// Refreshes every open editor from the current map and selects its first item.
void G_RefreshEditors();

#endif
