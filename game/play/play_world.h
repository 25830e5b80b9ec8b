// The world step: the second half of every logic frame of the game mode, after the character control. It
// acts on a pending level exit and on the Esc request, keeps the map music alive, runs the timelines of
// the game states (transition, cutscene, level intro, death screen, guide talk, level complete) and, on a
// fixed tick of 1/60 s (at most one per logic frame, no catching up), updates the entities, moves the
// character with its contacts, tests the touch points, runs the attacks, animates the character and lets
// the map camera follow it.
//
// Everything after the Esc request runs inside the world's busy bracket: map-changing commands raised by
// triggers, contacts or the death screen are queued and run when the step ends.
//
// Times are milliseconds of the core clock (G_TimerGetMilliseconds). The records below are plain globals of
// the gameplay, written by the step, the contacts and the control, read by the game screen.
#ifndef PLAY_WORLD_H
#define PLAY_WORLD_H

#include <cstdint>

class CCamera;
class CEntityCutscene;
class CEntityGuide;

inline constexpr float WORLD_TICK_SECONDS = 0.016666666666666666f;
inline constexpr float WORLD_CAMERA_HEIGHT = 1.8f;
inline constexpr int32_t WORLD_STATE_TEXT_SIZE = 32;  // "Lives Remaining: 99" and "Game Over" fit

// Transition (game state 4): fade out, move the character to a spawn point, fade in.
enum TRANSITION_PHASE_ENUM : uint8_t {
    TRANSITION_FADE_OUT = 0,
    TRANSITION_WAIT = 1,
    TRANSITION_FADE_IN = 2,
};
struct TRANSITION_TYPE {
    uint8_t nSpawnIndex;
    uint8_t nPhase;       // TRANSITION_PHASE_ENUM
    uint16_t nFadeOut;    // ms
    uint16_t nWait;       // ms
    uint16_t nFadeIn;     // ms
    uint64_t nPhaseStart;
    bool bDropTube;       // the character's new sector holds a drop tube
};
extern TRANSITION_TYPE g_Transition;
// Set by the Teleport and Door contacts; cleared on the first tick outside state 4.
extern bool g_bTransitionStarted;
// Set by the Door contact; the draw side hides the character while it is set.
extern bool g_bDoorEntered;

// Level intro (state 8) and death screen (state 7): phases 0-5, a text and its opacity.
struct STATE_SCREEN_TYPE {
    uint8_t nPhase;
    uint64_t nPhaseStart;
    char szText[WORLD_STATE_TEXT_SIZE];
    float fTextAlpha;
};
extern STATE_SCREEN_TYPE g_LevelIntro;
extern STATE_SCREEN_TYPE g_DeathScreen;

// The death screen's choice, moved and confirmed by the control while no lives are left.
enum DEATH_CHOICE_ENUM : int32_t {
    DEATH_CHOICE_CONTINUE = 0,      // "Continue" highlighted
    DEATH_CHOICE_EXIT = 1,          // "Exit To Main Menu" highlighted
    DEATH_CHOICE_CONTINUE_CHOSEN = 2,
    DEATH_CHOICE_EXIT_CHOSEN = 3,
};
extern int32_t g_nDeathChoice;

// Guide talk (state 9).
enum GUIDE_TALK_PHASE_ENUM : int32_t {
    GUIDE_TALK_FADE_IN = 0,
    GUIDE_TALK_HOLD = 1,
    GUIDE_TALK_READING = 2,  // the control pages through the guide's pages
    GUIDE_TALK_FADE_OUT = 3,
};
struct GUIDE_TALK_TYPE {
    int32_t nPhase;         // GUIDE_TALK_PHASE_ENUM
    float fOpacity;         // panel opacity 0-1
    uint64_t nNextStep;
    int32_t nPage;          // -1 after the last page
    CEntityGuide* pGuide;   // set by the Guide contact; an entity of the loaded map, not owned
    bool bTalkRequest;      // Attack held at the guide: the release of Attack starts the talk
    bool bContact;          // the Guide contact was seen during this tick
    bool bContactLastTick;
    bool bBlink;            // the guide's marker shows
    uint64_t nBlinkTime;
};
extern GUIDE_TALK_TYPE g_GuideTalk;

// Level statistics and the six reveal flags of the level-complete screen.
inline constexpr int32_t LEVEL_REVEAL_COUNT = 6;
struct LEVEL_STATS_TYPE {
    uint64_t nStartTime;
    uint64_t nCompleteTime;
    uint32_t nEnemiesDefeated;
    uint32_t nStarsCollected;
    bool abReveal[LEVEL_REVEAL_COUNT];
};
extern LEVEL_STATS_TYPE g_LevelStats;

// One world step; main thread, once per logic frame of the game mode with a map loaded.
void G_ProcessGameWorld();
// The same world step (G_ProcessGameWorld only calls it).
void G_RunGameWorld();
// Stores the target and the three times, phase 0 (fade out) from now, g_ScreenFade 1.0 and game state 4.
// The caller sets g_ScreenFadeColor first.
void G_StartTransition(uint8_t nSpawnIndex, uint16_t nFadeOut, uint16_t nWait, uint16_t nFadeIn);
// Starts the talk of g_GuideTalk.pGuide: phase 0, opacity 0, page 0, next step now + 5 ms, game state 9,
// sound 19, talk request cleared. Used by the Guide contact and the control's Attack release.
void G_StartGuideTalk();
// Makes the cutscene the running one (with the map camera it plays) and enters game state 5; the Cutscene
// contact calls it. Null only clears the running cutscene.
void G_BeginCutscene(CEntityCutscene* pCutscene, CCamera* pCamera);
// Level start: statistics zero, start time now, reveal flags clear.
void G_ResetLevelStats();

// Figures of the level-complete screen, in the order it draws them: reveal flags 0 and 1, the time taken
// (ms), flag 2, enemies defeated, flag 3, stars collected, flag 4 (false when the exit ends the game), the
// next password, flag 5 and the bonus flag (the exit leads to "bonus_01"). szPassword receives the password
// of the next map (or of the first level) and a terminator: LEVEL_PASSWORD_LENGTH + 1 bytes; it is left
// empty when the level list knows neither, and the password row is then not drawn. Any pointer may be null.
void G_GetLevelSummary(bool* pReveal0, bool* pReveal1, uint64_t* pTime, bool* pReveal2, uint32_t* pEnemies,
                       bool* pReveal3, uint32_t* pStars, bool* pReveal4, char* szPassword, bool* pReveal5,
                       bool* pBonus);

#endif
