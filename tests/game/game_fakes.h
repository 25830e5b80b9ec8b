// Scriptable fakes for the shell's and the logic's tests: the logic frame's entry points (character
// control and world step, counted, with hooks) and a loaded map object. ResetGameFakes() puts everything
// back to its start.
#ifndef GAME_FAKES_H
#define GAME_FAKES_H

#include <functional>

struct FAKE_GAME_TYPE {
    // The logic frame's calls of the character control and the world step, counted; the hooks (when set)
    // run inside them.
    int nControlFrames = 0;
    int nWorldSteps = 0;
    std::function<void()> onControl;
    std::function<void()> onWorldStep;
};

extern FAKE_GAME_TYPE g_FakeGame;

void ResetGameFakes();
// Gives the world a loaded map object (empty); false frees it.
void SetFakeMapLoaded(bool bLoaded);

#endif
