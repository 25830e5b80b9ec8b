// Fakes of the gameplay parts that are not built yet (front-end drawing, character, world step, game
// screen, profiles): they count what the logic, the frame driver and the shell ask of them and run the
// test's hooks.
#include "game/entities/ent_services.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_screen.h"
#include "game/play/play_world.h"
#include "tests/game/game_fakes.h"

uint8_t g_bGodMode = 0;
uint8_t g_bNoWalls = 0;
uint8_t g_bFreeFly = 0;
PROFILE_TYPE g_CharacterProfile = {};
PROFILE_TYPE g_GuideProfile = {};
PROFILE_TYPE g_EnemyProfiles[ENEMY_KIND_COUNT][ENEMY_LEVEL_COUNT] = {};

FAKE_GAME_TYPE g_FakeGame;

namespace {
void Run(const std::function<void()>& fn) {
    if (fn) fn();
}
}  // namespace

// Front-end drawing.
int G_RenderFrontEnd() {
    ++g_FakeGame.nFrontEndDraws;
    Run(g_FakeGame.onDraw);
    return 0;
}

// Character.
void G_ProcessCharacterControl() {
    ++g_FakeGame.nControlFrames;
    Run(g_FakeGame.onControl);
}
int G_InitCharacterDrawOptions() { return g_FakeGame.nCharacterDrawOptionsResult; }
int G_StartLevel() {
    ++g_FakeGame.nStartLevel;
    return 1;
}
void G_BeginFreeFly() { ++g_FakeGame.nBeginFreeFly; }
int G_DamageCharacter(int nAmount, uint8_t* pAlive) {
    g_FakeGame.aDamage.push_back({nAmount, pAlive != nullptr});
    return 1;
}

// World step and game screen.
void G_ProcessGameWorld() {
    ++g_FakeGame.nWorldSteps;
    Run(g_FakeGame.onWorldStep);
}
void G_RenderGame() {
    ++g_FakeGame.nGameDraws;
    Run(g_FakeGame.onDraw);
}

// Profiles.
int G_LoadCharacterProfile(PROFILE_TYPE* pSlot) { return pSlot ? 1 : 3; }
int G_ReloadProfiles() { return 1; }
void G_FreeProfileSlot(PROFILE_TYPE* pSlot) {
    if (pSlot) *pSlot = {};
}

// What the HUD reads of the character and the world step until theirs are built: a test sets them.
CHARACTER_TYPE g_Character = {};
bool G_HasWeapon() {
    return g_Inventory.aOwned[ITEM_MACE] || g_Inventory.aOwned[ITEM_MAGIC_SHOT] || g_Inventory.aOwned[ITEM_CANNON];
}

// Puts the gameplay's own state back to the program's start.
void ResetPlayFakes() {
    g_QuitPosted = false;
    g_EscRequest = false;
    g_MenuEscLatch = false;
    g_PendingExit = false;
    g_PendingExitMap[0] = '\0';
    g_NextMap[0] = '\0';
    g_ScreenFade = 1.0f;
    g_ScreenFadeColor[0] = g_ScreenFadeColor[1] = g_ScreenFadeColor[2] = 1.0f;
    g_ProgramMode = 0;
    g_GameState = 0;
    g_bGodMode = g_bNoWalls = g_bFreeFly = 0;
    G_SetRunningCutscene(nullptr, nullptr);
    G_ShutdownGameplay();
    G_ResetFrameDriver();
    G_SetBeforePresentHook(nullptr, nullptr);
    G_SetEntityServices(nullptr);
    g_LevelIntro = {};
    g_DeathScreen = {};
    g_nDeathChoice = 0;
}
