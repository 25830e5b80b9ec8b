// Scriptable fakes of the game's subsystems that are not built yet: they record what the shell asks of
// them and answer with results a test sets. ResetGameFakes() puts everything back to its start.
#ifndef GAME_FAKES_H
#define GAME_FAKES_H

#include <functional>
#include <string>
#include <vector>

#include "engine/render/vx_renderer.h"

struct FAKE_DAMAGE_TYPE {
    int nAmount;
    bool bOutFlag;
};

struct FAKE_GAME_TYPE {
    // Gameplay parts not built yet: the front-end drawing, the character, the world step, the game screen
    // and the profiles. The hooks (when set) run inside the fakes.
    int nControlFrames = 0;
    int nWorldSteps = 0;
    int nFrontEndDraws = 0;
    int nGameDraws = 0;
    int nCharacterDrawOptionsResult = 1;
    std::function<void()> onControl;
    std::function<void()> onWorldStep;
    std::function<void()> onDraw;  // in both draw routines
    int nBeginFreeFly = 0;
    int nStartLevel = 0;
    std::vector<FAKE_DAMAGE_TYPE> aDamage;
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
