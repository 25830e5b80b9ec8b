// Stand-in for the map loading until it is built: a title is remembered and no map loads.
#include "core/vxc_api.h"
#include "core/vxc_strfunc.h"
#include "game/world/world_map.h"

int LoadGameMap(const char* szTitle) {
    if (!szTitle || !szTitle[0]) return VXC_RESULT_BAD_PARAMS;
    G_StrCopy(szTitle, g_szMapTitle, MAP_TITLE_SIZE - 1);
    return VXC_RESULT_LOAD_FAILED;
}
