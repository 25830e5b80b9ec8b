// Counting fakes of the logic frame's control tick and world step, in place of game/play/*_entry.cpp: they
// count what the logic asks for and run the test's hooks. The playthrough program links the real ones.
#include <functional>

#include "game/play/play_character.h"
#include "game/play/play_world.h"
#include "tests/game/game_fakes.h"

namespace {
void Run(const std::function<void()>& fn) {
    if (fn) fn();
}
}  // namespace

// The logic frame's call of the character control (the control itself is G_RunCharacterControl).
void G_ProcessCharacterControl() {
    ++g_FakeGame.nControlFrames;
    Run(g_FakeGame.onControl);
}

// World step and game screen.
void G_ProcessGameWorld() {
    ++g_FakeGame.nWorldSteps;
    Run(g_FakeGame.onWorldStep);
}
