// Fake developer tools: no editor windows; the activity flags are the test's to set.
#include "game/tools/tool_editors.h"
#include "tests/game/game_fakes.h"

bool g_bAtmosphereEditActive = false;
bool g_bEntityEditActive = false;
bool g_bMapPropEditActive = false;
bool g_bMtlEditActive = false;

void G_DestroyEditors() { ++g_FakeGame.nDestroyEditors; }
void G_RefreshEditors() { ++g_FakeGame.nRefreshEditors; }
