// The records of the world step, the starts of the transition, the guide talk and the cutscene, and the
// level-complete figures.
#include "game/play/play_world.h"

#include <cstdio>
#include <cstring>

#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_sound.h"
#include "game/play/play_world_internal.h"

TRANSITION_TYPE g_Transition = {};
bool g_bTransitionStarted = false;
bool g_bDoorEntered = false;
STATE_SCREEN_TYPE g_LevelIntro = {};
STATE_SCREEN_TYPE g_DeathScreen = {};
int32_t g_nDeathChoice = DEATH_CHOICE_CONTINUE;
GUIDE_TALK_TYPE g_GuideTalk = {};
LEVEL_STATS_TYPE g_LevelStats = {};

namespace {

// This is the delay between starting the guide talk and its first step.
constexpr uint64_t kGuideStepMs = 5;

// Holds the cutscene last passed to G_BeginCutscene, null included; it is only read back through
// P_GetRunningCutscene.
CEntityCutscene* s_pCutscene = nullptr;

}  // namespace

CEntityCutscene* P_GetRunningCutscene() { return s_pCutscene; }

void G_StartTransition(uint8_t nSpawnIndex, uint16_t nFadeOut, uint16_t nWait, uint16_t nFadeIn) {
    g_Transition.nSpawnIndex = nSpawnIndex;
    g_Transition.nFadeOut = nFadeOut;
    g_Transition.nWait = nWait;
    g_Transition.nFadeIn = nFadeIn;
    g_Transition.nPhase = TRANSITION_FADE_OUT;
    // Phase timing uses the world clock, so the fade-out of nFadeOut ms is measured from this
    // call.
    g_Transition.nPhaseStart = P_WorldNow();
    g_ScreenFade = 1.0f;
    g_GameState = GAME_STATE_TRANSITION;
}

void G_StartGuideTalk() {
    g_GuideTalk.nPhase = GUIDE_TALK_FADE_IN;
    g_GuideTalk.fOpacity = 0.0f;
    g_GuideTalk.nNextStep = P_WorldNow() + kGuideStepMs;
    g_GuideTalk.nPage = 0;
    // Clearing the request keeps a still-held Attack from starting the talk again on release.
    g_GuideTalk.bTalkRequest = false;
    g_GameState = GAME_STATE_GUIDE_TALK;
    G_PlaySound(SOUND_GUIDE);
}

void G_BeginCutscene(CEntityCutscene* pCutscene, CCamera* pCamera) {
    s_pCutscene = pCutscene;
    // The cutscene and camera are passed on even when null; only a non-null cutscene changes the
    // game state.
    G_SetRunningCutscene(pCutscene, pCamera);
    if (pCutscene) g_GameState = GAME_STATE_CUTSCENE;
}

void G_ResetLevelStats() {
    // Value-initialising the record zeroes the counts, the complete time and all six reveal flags
    // before the start time is stamped.
    g_LevelStats = {};
    g_LevelStats.nStartTime = P_WorldNow();
}

void G_GetLevelSummary(bool* pReveal0, bool* pReveal1, uint64_t* pTime, bool* pReveal2, uint32_t* pEnemies,
                       bool* pReveal3, uint32_t* pStars, bool* pReveal4, char* szPassword, bool* pReveal5,
                       bool* pBonus) {
    const LEVEL_STATS_TYPE& s = g_LevelStats;
    // The exit name picks the case. The game-exit name hides flag 4; the bonus map counts as a
    // next-map exit and also sets the bonus flag.
    const bool bGameExit = std::strcmp(g_PendingExitMap, LOGIC_EXIT_GAME) == 0;
    const bool bBonus = std::strcmp(g_PendingExitMap, LOGIC_BONUS_MAP) == 0;
    const bool bNext = bBonus || std::strcmp(g_PendingExitMap, LOGIC_EXIT_NEXT) == 0;
    if (pReveal0) *pReveal0 = s.abReveal[0];
    if (pReveal1) *pReveal1 = s.abReveal[1];
    // The time is the plain difference of the two stamps: a start of 10000 and a completion at
    // 95500 give 85500 ms.
    if (pTime) *pTime = s.nCompleteTime - s.nStartTime;
    if (pReveal2) *pReveal2 = s.abReveal[2];
    if (pEnemies) *pEnemies = s.nEnemiesDefeated;
    if (pReveal3) *pReveal3 = s.abReveal[3];
    if (pStars) *pStars = s.nStarsCollected;
    if (pReveal4) *pReveal4 = bGameExit ? false : s.abReveal[4];
    if (szPassword) {
        // A next or bonus exit looks up g_NextMap's password, and any other exit looks up the exit
        // name. An unknown map falls back to the first level's password.
        const char* szFound = G_GetLevelPassword(bNext ? g_NextMap : g_PendingExitMap);
        if (!szFound) szFound = G_GetLevelPassword(G_GetLevelName(0));
        // The buffer is terminated first, so a failed lookup leaves it empty. snprintf caps the
        // copy at LEVEL_PASSWORD_LENGTH characters plus the terminator.
        szPassword[0] = '\0';
        if (szFound) std::snprintf(szPassword, LEVEL_PASSWORD_LENGTH + 1, "%s", szFound);
    }
    if (pReveal5) *pReveal5 = s.abReveal[5];
    if (pBonus) *pBonus = bBonus;
}
