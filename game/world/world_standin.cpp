// Stand-in for the map loading until it is built: a title is remembered and no map loads.
#include "core/vxc_api.h"
#include "core/vxc_strfunc.h"
#include "game/world/world_map.h"

int LoadGameMap(const char* szTitle) {
    if (!szTitle || !szTitle[0]) return VXC_RESULT_BAD_PARAMS;
    G_StrCopy(szTitle, g_szMapTitle, MAP_TITLE_SIZE - 1);
    return VXC_RESULT_LOAD_FAILED;
}

int G_SaveGameMap() { return g_bMapLoaded ? 0 : VXC_RESULT_BAD_DATA; }

int G_FreeGameMap() {
    g_bMapLoaded = 0;
    return VXC_RESULT_OK;
}

