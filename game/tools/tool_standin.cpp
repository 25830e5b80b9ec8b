// Stand-in for the developer tools until they are built: no editor is ever open.
#include "game/tools/tool_editors.h"

bool g_bAtmosphereEditActive = false;
bool g_bEntityEditActive = false;
bool g_bMapPropEditActive = false;
bool g_bMtlEditActive = false;

void G_DestroyEditors() {}
void G_RefreshEditors() {}
