// Scriptable fakes of the game's subsystems that are not built yet: they record what the shell asks of
// them and answer with results a test sets. ResetGameFakes() puts everything back to its start.
#ifndef GAME_FAKES_H
#define GAME_FAKES_H

#include <string>
#include <vector>

#include "engine/render/vx_renderer.h"

struct FAKE_DAMAGE_TYPE {
    int nAmount;
    bool bOutFlag;
};

struct FAKE_GAME_TYPE {
    // Gameplay.
    int nLogicInitResult = 1;
    int nLogicInit = 0;
    int nLogicShutdown = 0;
    int nLogicTurns = 0;
    int nRenderFrames = 0;
    int nQuitAfterTurns = 0;  // above 0: the logic posts its quit request in that turn
    int nPostQuit = 0;
    int nBeginFreeFly = 0;
    int nStartLevel = 0;
    std::vector<FAKE_DAMAGE_TYPE> aDamage;
    std::vector<VX_VIDEO_MODE_TYPE> aModeChanges;
    int nChangeVideoResult = 1;  // what G_ChangeVideoMode answers when a renderer exists
    bool bHaveVideoMode = false;  // G_GetVideoMode gives videoMode (else the renderer's, or null)
    VX_VIDEO_MODE_TYPE videoMode = {800, 600, 32, 60, 0, 1};
    std::vector<std::pair<int, int>> aResizes;
    std::vector<std::pair<int, int>> aReformats;
    int nResizeResult = 1;
    int nCheckVideoMode = 0;
    int nSleepDisplay = 0;
    int nRestoreDisplay = 0;
    // Entities: platforms of the fake map by object name, with what was asked of them.
    struct PLATFORM_TYPE {
        std::string sName;
        int nType = 1;
        std::vector<std::pair<int, int>> aRunFrames;
        int nStart = 0;
        int nStop = 0;
    };
    std::vector<PLATFORM_TYPE> aPlatforms;
};

extern FAKE_GAME_TYPE g_FakeGame;

void ResetGameFakes();
// Gives the world a loaded fake map (its entity set holds g_FakeGame.aPlatforms); false unloads it.
void SetFakeMapLoaded(bool bLoaded);

#endif
