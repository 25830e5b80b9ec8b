// A map set loaded by a test: a fresh map object in a block of the memory manager, as the program's own.
#include <new>
#include <string>

#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "tests/game/game_fakes.h"

void ResetPlayFakes();

void ResetGameFakes() {
    g_FakeGame = FAKE_GAME_TYPE();
    ResetPlayFakes();
    SetFakeMapLoaded(false);
    g_szMapTitle[0] = '\0';
}

void SetFakeMapLoaded(bool bLoaded) {
    g_bMapLoaded = bLoaded ? 1 : 0;
    if (bLoaded && !g_pGameMap) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CGameMap));
        if (pBlock) g_pGameMap = new (pBlock) CGameMap();
    }
    if (!bLoaded) G_FreeGameMap();
}

