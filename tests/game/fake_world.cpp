// Fake map loading: records the titles asked for and answers as the test set it.
#include <string>

#include "core/vxc_strfunc.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "tests/game/game_fakes.h"

int LoadGameMap(const char* szTitle) {
    if (!szTitle || !szTitle[0]) return 3;
    g_FakeGame.aLoadedTitles.push_back(szTitle);
    G_StrCopy(szTitle, g_szMapTitle, MAP_TITLE_SIZE - 1);
    if (g_FakeGame.nLoadMapResult == 1) SetFakeMapLoaded(true);
    return g_FakeGame.nLoadMapResult;
}

int G_SaveGameMap() {
    ++g_FakeGame.nSaveMap;
    return g_bMapLoaded ? 1 : 25;
}

int G_FreeGameMap() {
    ++g_FakeGame.nFreeMap;
    SetFakeMapLoaded(false);
    return 1;
}

void ResetPlayFakes();

void ResetGameFakes() {
    g_FakeGame = FAKE_GAME_TYPE();
    ResetPlayFakes();
    SetFakeMapLoaded(false);
    g_szMapTitle[0] = '\0';
}

void SetFakeMapLoaded(bool bLoaded) {
    g_bMapLoaded = bLoaded ? 1 : 0;
    if (bLoaded && !g_pGameMap) g_pGameMap = new CGameMap();
    if (!bLoaded && g_pGameMap) {
        delete g_pGameMap;
        g_pGameMap = nullptr;
    }
}

