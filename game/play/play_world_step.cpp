// The world step: pending exit, Esc, music, the state timelines and, on the 1/60 s tick, the entities, the
// character's movement by action with its contacts, touch points, attacks, animation and the camera.
#include <cstdio>
#include <cstring>

#include "engine/input/vx_input.h"
#include "engine/math/vx_vector.h"
#include "game/entities/ent_cutscene.h"
#include "game/play/play_attacks.h"
#include "game/play/play_character.h"
#include "game/play/play_contacts.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_sound.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"
#include "game/play/play_world_internal.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"

namespace {

// The guide talk fades its opacity by 0.05 a step, with each step at least 5 ms after the last.
// ProcessGuideTalk runs only on ticks, so it takes at most one step a tick, and going from 0 to 1
// takes 20 steps. The hold then lasts 1500 ms before reading starts. kGuideBlinkMs is how long
// each on or off state of the contact blink lasts.
constexpr uint64_t kGuideBlinkMs = 500;
constexpr uint64_t kGuideStepMs = 5;
constexpr uint64_t kGuideHoldMs = 1500;
constexpr float kGuideOpacityStep = 0.05f;
// The hurt action lasts at least this long, measured from nHurtStart, before the character can
// stand, duck or fall again.
constexpr uint64_t kHurtRecoverMs = 250;
// Reveal i (from 1) of the level-complete screen appears once more than i × 1000 ms have passed:
// at 2500 ms, reveals 1 and 2 are shown and 3 is not.
constexpr uint64_t kRevealStepMs = 1000;
// Under the no-walls switch, the free actions move by this multiple of their speed, without
// collision.
constexpr float kNoWallsFactor = 10.0f;

// Intro and death-screen phase lengths (ms).
constexpr uint64_t kIntroWaitMs = 500;
constexpr uint64_t kTextInMs = 250;
constexpr uint64_t kIntroHoldMs = 1500;
constexpr uint64_t kTextOutMs = 750;
constexpr uint64_t kAfterTextMs = 250;
// The death screen also uses kTextInMs, kTextOutMs and kAfterTextMs. These three are its own
// opening fade and wait, and the hold used only while lives remain.
constexpr uint64_t kDeathFadeMs = 1000;
constexpr uint64_t kDeathWaitMs = 250;
constexpr uint64_t kDeathHoldMs = 2000;

// RGB components copied into g_ScreenFadeColor. The first is used by the level intro and by a
// death with lives left; the second is used by a death with no lives left.
constexpr float kCalmFade[3] = {0.004f, 0.033f, 0.103f};
constexpr float kGameOverFade[3] = {0.5f, 0.0f, 0.0f};

// What the step does once its busy bracket has closed (and the queued map commands have run).
enum AFTER_STEP_ENUM {
    AFTER_NOTHING = 0,
    AFTER_MAIN_MENU,
};

// Every phase time in this file is in milliseconds of the shared world clock.
uint64_t Now() { return P_WorldNow(); }
uint64_t Since(uint64_t nStart) { return P_WorldSince(nStart); }
// Fraction of the phase that has passed (0 for a phase of length 0).
float Fraction(uint64_t nElapsed, uint64_t nLength) {
    return G_PercentF(0.0f, static_cast<float>(nLength), static_cast<float>(nElapsed));
}

void SetFadeColor(const float* pColor) {
    // pColor must point to at least three floats.
    for (int i = 0; i < 3; ++i) g_ScreenFadeColor[i] = pColor[i];
}

void ClearInputEvents() {
    if (g_pInput) g_pInput->ClearEvents();
}

void LivesText(char* szOut) {
    // The text is cut to WORLD_STATE_TEXT_SIZE, so szOut needs that much room; 3 lives gives
    // "Lives Remaining: 3".
    std::snprintf(szOut, WORLD_STATE_TEXT_SIZE, "Lives Remaining: %u", static_cast<unsigned>(g_Inventory.nLives));
}

// The stopwatches run only while a benchmark is requested.
void BenchStart(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StartTimer(nStep);
}
void BenchStop(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StopTimer(nStep);
}

// A level that cannot be (re)started has no character to play with: say so and leave to the main menu.
AFTER_STEP_ENUM LeaveUnplayableMap(const char* szWhat) {
    // The mapclose command raised here runs only when the busy bracket closes, so the map stays
    // usable for the rest of this step.
    G_ShellSayF("%s: cannot place the character in map \"%s\", leaving it.\r\n", szWhat, g_szMapTitle);
    G_RunWorldCommand("mapclose", nullptr);
    return AFTER_MAIN_MENU;
}

// ----- State handlers: true when the step ends here (frozen) -----

bool ProcessTransition(CGameMap* pMap) {
    // Fade out, wait, teleport, fade in. The step stays frozen through the fade-out and the wait.
    // During the fade-in it is frozen only while the fade is at most 0.1, so entities and the
    // character start again before the picture is fully back.
    TRANSITION_TYPE& t = g_Transition;
    const uint64_t nElapsed = Since(t.nPhaseStart);
    switch (t.nPhase) {
    case TRANSITION_FADE_OUT:
        g_ScreenFade = 1.0f - Fraction(nElapsed, t.nFadeOut);
        if (nElapsed >= t.nFadeOut) {
            // The fade is pinned to its end value, and the phase clock restarts so the wait is
            // measured from this tick.
            g_ScreenFade = 0.0f;
            t.nPhase = TRANSITION_WAIT;
            t.nPhaseStart = Now();
        }
        return true;
    case TRANSITION_WAIT:
        if (nElapsed >= t.nWait) {
            // A failed move to the spawn is reported but the transition goes on. The music follows
            // the character's sector, and bDropTube records whether either drop-tube object is in
            // that sector.
            if (G_MoveCharacterToSpawn(t.nSpawnIndex) != 1)
                G_ShellSayF("Error teleporting character! (Spawnpoint = %y)\r\n", t.nSpawnIndex);
            pMap->PlayMusic(g_Character.nSector, false);
            t.bDropTube = pMap->IsObjectInSector("ss_droptube", g_Character.nSector) ||
                          pMap->IsObjectInSector("ss_droptube_%pf", g_Character.nSector);
            t.nPhase = TRANSITION_FADE_IN;
            t.nPhaseStart = Now();
        }
        return true;
    case TRANSITION_FADE_IN:
        g_ScreenFade = Fraction(nElapsed, t.nFadeIn);
        if (nElapsed >= t.nFadeIn) {
            g_ScreenFade = 1.0f;
            // Play resumes; the next tick takes the default path in ProcessState.
            g_GameState = GAME_STATE_PLAYING;
        }
        return g_ScreenFade <= 0.1f;
    default:
        // An unknown phase returns to play without freezing the step.
        g_GameState = GAME_STATE_PLAYING;
        return false;
    }
}

bool ProcessCutscene() {
    // A missing or finished cutscene returns to play on this same tick; returning false lets the
    // rest of the step run.
    CEntityCutscene* pCutscene = P_GetRunningCutscene();
    if (!pCutscene || pCutscene->IsFinished()) {
        g_GameState = GAME_STATE_PLAYING;
        return false;
    }
    pCutscene->Update();
    return true;
}

// The screen's next phase starts now.
void NextPhase(STATE_SCREEN_TYPE& s, uint8_t nPhase) {
    s.nPhase = nPhase;
    s.nPhaseStart = Now();
}

// The screen's text fades in (or out) over nLength ms; then the following phase starts.
void FadeText(STATE_SCREEN_TYPE& s, uint64_t nElapsed, uint64_t nLength, bool bIn) {
    // At the end of the phase the alpha is pinned to its end value and nPhase goes up by one with
    // a fresh clock: the intro's phase 2 (250 ms) becomes 3 on the first tick at or after 250 ms.
    const float f = Fraction(nElapsed, nLength);
    s.fTextAlpha = bIn ? f : 1.0f - f;
    if (nElapsed < nLength) return;
    s.fTextAlpha = bIn ? 1.0f : 0.0f;
    NextPhase(s, static_cast<uint8_t>(s.nPhase + 1));
}

bool ProcessLevelIntro(AFTER_STEP_ENUM* pAfter) {
    STATE_SCREEN_TYPE& s = g_LevelIntro;
    // Phase 0 means the intro has not started. The first tick starts phase 1 and blanks the screen
    // with the calm colour, so the 500 ms wait counts from here.
    if (s.nPhase == 0) {
        NextPhase(s, 1);
        g_ScreenFade = 0.0f;
        SetFadeColor(kCalmFade);
    }
    const uint64_t nElapsed = Since(s.nPhaseStart);
    switch (s.nPhase) {
    case 1:
        if (nElapsed >= kIntroWaitMs) {
            NextPhase(s, 2);
            // The text is written when the wait ends, so it shows the lives at that moment.
            LivesText(s.szText);
        }
        return true;
    case 2:
        FadeText(s, nElapsed, kTextInMs, true);
        return true;
    case 3:
        if (nElapsed >= kIntroHoldMs) NextPhase(s, 4);
        return true;
    case 4:
        FadeText(s, nElapsed, kTextOutMs, false);
        return true;
    case 5:
        if (nElapsed < kAfterTextMs) return true;
        // The phase returns to 0 before the level starts, so a later entry replays the whole intro
        // even if this start fails.
        s.nPhase = 0;
        // Anything other than 1 means the level could not start: the map is left and the step
        // stays frozen.
        if (G_StartLevel() != 1) {
            *pAfter = LeaveUnplayableMap("Level start");
            return true;
        }
        g_GameState = GAME_STATE_PLAYING;
        return false;
    default:
        // An unknown phase resets to 0, and the next tick restarts the intro.
        s.nPhase = 0;
        return true;
    }
}

bool ProcessDeathScreen(AFTER_STEP_ENUM* pAfter) {
    STATE_SCREEN_TYPE& s = g_DeathScreen;
    // The lives are read on each tick. EnterDeathScreen has already set phase 0 and its start
    // time.
    const bool bLivesLeft = g_Inventory.nLives > 0;
    const uint64_t nElapsed = Since(s.nPhaseStart);
    switch (s.nPhase) {
    case 0:
        g_ScreenFade = 1.0f - Fraction(nElapsed, kDeathFadeMs);
        if (nElapsed >= kDeathFadeMs) {
            g_ScreenFade = 0.0f;
            NextPhase(s, 1);
        }
        return true;
    case 1:
        if (nElapsed >= kDeathWaitMs) {
            NextPhase(s, 2);
            // The choice is reset before the text shows. Without lives, phase 3 waits until it
            // becomes one of the two chosen values, which this file does not set.
            g_nDeathChoice = DEATH_CHOICE_CONTINUE;
            if (bLivesLeft)
                LivesText(s.szText);
            else
                std::snprintf(s.szText, sizeof(s.szText), "%s", "Game Over");
        }
        return true;
    case 2:
        FadeText(s, nElapsed, kTextInMs, true);
        return true;
    case 3:
        // With lives left the text holds for 2000 ms; at game over it holds until a choice is
        // confirmed.
        if (bLivesLeft ? nElapsed >= kDeathHoldMs
                       : (g_nDeathChoice == DEATH_CHOICE_CONTINUE_CHOSEN || g_nDeathChoice == DEATH_CHOICE_EXIT_CHOSEN))
            NextPhase(s, 4);
        return true;
    case 4:
        FadeText(s, nElapsed, kTextOutMs, false);
        return true;
    case 5:
        if (nElapsed < kAfterTextMs) return true;
        if (bLivesLeft) {
            if (G_RestartLevel() != 1) {
                *pAfter = LeaveUnplayableMap("Level restart");
                return true;
            }
            g_GameState = GAME_STATE_PLAYING;
            return false;
        }
        // At game over, exit closes the map and asks for the main menu. Continue refills the
        // lives, zeroes the total stars and replays the same map.
        if (g_nDeathChoice == DEATH_CHOICE_EXIT_CHOSEN) {
            G_RunWorldCommand("mapclose", nullptr);
            *pAfter = AFTER_MAIN_MENU;
        } else {
            g_Inventory.nLives = INVENTORY_START_LIVES;
            g_Inventory.nTotalStars = 0;
            char szTitle[MAP_TITLE_SIZE];
            // The command receives its own copy of the title, not g_szMapTitle itself.
            std::snprintf(szTitle, sizeof(szTitle), "%s", g_szMapTitle);
            G_RunWorldCommand("mapplay", szTitle);
        }
        s.nPhase = 6;  // done: nothing more happens until the state is entered again
        return true;
    default:
        // Phase 6 and any unknown phase keep the step frozen until the state is entered again.
        return true;
    }
}

void ClearTalkEvents() { ClearInputEvents(); }

bool ProcessGuideTalk() {
    // Always returns true, so the world stays frozen for the whole talk. Input events are cleared
    // at each phase change, so input queued during one phase is not seen by the next. Reading ends
    // when nPage becomes -1.
    GUIDE_TALK_TYPE& g = g_GuideTalk;
    const uint64_t nNow = Now();
    switch (g.nPhase) {
    case GUIDE_TALK_FADE_IN:
        if (nNow >= g.nNextStep) {
            g.fOpacity += kGuideOpacityStep;
            g.nNextStep = nNow + kGuideStepMs;
            // A float sum of 0.05 steps may not land on exactly 1, hence the test with >= and the
            // clamp.
            if (g.fOpacity >= 1.0f) {
                g.fOpacity = 1.0f;
                g.nPage = 0;
                g.nPhase = GUIDE_TALK_HOLD;
                g.nNextStep = nNow + kGuideHoldMs;
                ClearTalkEvents();
            }
        }
        break;
    case GUIDE_TALK_HOLD:
        if (nNow >= g.nNextStep) {
            g.nPhase = GUIDE_TALK_READING;
            ClearTalkEvents();
        }
        break;
    case GUIDE_TALK_READING:
        if (g.nPage == -1) {
            g.nPhase = GUIDE_TALK_FADE_OUT;
            g.nNextStep = nNow + kGuideStepMs;
            ClearTalkEvents();
        }
        break;
    case GUIDE_TALK_FADE_OUT:
        if (nNow >= g.nNextStep) {
            g.nNextStep = nNow + kGuideStepMs;
            g.fOpacity -= kGuideOpacityStep;
            if (g.fOpacity <= 0.0f) {
                g.fOpacity = 0.0f;
                g_GameState = GAME_STATE_PLAYING;
                ClearTalkEvents();
            }
        }
        break;
    default:
        // An unknown phase returns to play, yet this tick still ends frozen.
        g_GameState = GAME_STATE_PLAYING;
        break;
    }
    return true;
}

bool ProcessLevelComplete() {
    LEVEL_STATS_TYPE& s = g_LevelStats;
    // Reveal 0 shows at once. Each later reveal plays its sound only once, because a reveal
    // already set is skipped. Returning true keeps the world frozen on this screen.
    s.abReveal[0] = true;
    const uint64_t nElapsed = Since(s.nCompleteTime);
    for (int i = 1; i < LEVEL_REVEAL_COUNT; ++i) {
        if (s.abReveal[i] || nElapsed <= kRevealStepMs * static_cast<uint64_t>(i)) continue;
        s.abReveal[i] = true;
        G_PlaySound(SOUND_BEATCHAPTERSTAT);
    }
    return true;
}

// Runs the state's handler on a tick; true when the step ends here.
bool ProcessState(CGameMap* pMap, AFTER_STEP_ENUM* pAfter) {
    // The demo-complete screen freezes the step for good; any state not listed (play) lets the
    // step continue.
    switch (g_GameState) {
    case GAME_STATE_TRANSITION:
        return ProcessTransition(pMap);
    case GAME_STATE_CUTSCENE:
        return ProcessCutscene();
    case GAME_STATE_DEATH:
        return ProcessDeathScreen(pAfter);
    case GAME_STATE_LEVEL_INTRO:
        return ProcessLevelIntro(pAfter);
    case GAME_STATE_GUIDE_TALK:
        return ProcessGuideTalk();
    case GAME_STATE_LEVEL_COMPLETE:
        return ProcessLevelComplete();
    case GAME_STATE_DEMO_COMPLETE:
        return true;
    default:
        return false;
    }
}

// ----- Character movement by action -----

bool Held(int nAction) { return g_aInputActions[nAction] != 0; }

// Exactly one of Left and Right: -1 or +1; else 0.
int HeldSide() {
    // Holding both sides or neither gives 0.
    const bool bLeft = Held(INPUT_ACTION_LEFT);
    const bool bRight = Held(INPUT_ACTION_RIGHT);
    if (bLeft == bRight) return 0;
    return bRight ? 1 : -1;
}

class CMover {
public:
    // CMover wraps the map's movement calls for the character's track position and body bounds.
    // Under the no-walls switch, an action marked free moves without collision at ten times its
    // speed: Move(0.5, 0) passes 5.0. Otherwise the body collides, and each contact is reported
    // through G_CharacterContact, which can change the action.
    explicit CMover(CGameMap* pMap) : m_pMap(pMap), m_pPos(G_GetCharacterMovement()), m_pBody(G_GetCharacterBounds()) {}

    void Move(float m, float v) {
        if (g_bNoWalls && m_bFree) {
            m_pMap->MoveOnTrack(m_pPos, m * kNoWallsFactor, v * kNoWallsFactor);
            return;
        }
        m_pMap->MoveBodyOnTrack(m_pPos, m, v, m_pBody, G_CharacterContact);
    }
    void Stay() {
        if (g_bNoWalls && m_bFree) {
            m_pMap->MoveOnTrack(m_pPos, 0.0f, 0.0f);
            return;
        }
        m_pMap->CollideEntities(m_pPos, m_pBody, G_CharacterContact);
    }
    // False when the character is in the air after this tick's gravity. With the no-walls switch gravity
    // does not run for the freely moving actions: they count as grounded.
    bool Gravity() {
        if (g_bNoWalls && m_bFree) return true;
        // If ApplyGravity leaves nGround untouched, the character counts as in the air.
        uint32_t nGround = GROUND_AIR;
        m_pMap->ApplyGravity(m_pPos, m_pBody, G_CharacterContact, &nGround);
        return nGround != GROUND_AIR;
    }
    void SetFree(bool bFree) { m_bFree = bFree; }
    // Puts the position (and its look-ahead) at the height y.
    void StandAt(float y) {
        // Both the current and the look-ahead heights are set, so the next move starts from the
        // same height.
        m_pPos->current.vPosition.y = y;
        m_pPos->ahead.vPosition.y = y;
    }

private:
    CGameMap* m_pMap;
    TRACK_POSITION_TYPE* m_pPos;
    BODY_BOUNDS_TYPE* m_pBody;
    bool m_bFree = false;
};

void ClearSlide() {
    g_Character.nSlideState = SLIDE_NONE;
    g_Character.fSlideSpeed = 0.0f;
}

void StartFall(float fHorizontal) {
    // The horizontal speed is kept. The fall zeroes its own vertical speed on each tick, and
    // gravity does the descent.
    G_SetCharacterAction(CHARACTER_FALL, fHorizontal, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_FALL);
}

// Control ticks the die animation lasts.
uint32_t DyingTicks() {
    // The die animation's frame span is used as a count of ticks. With no table, or a span that is
    // not positive, the result is 0 and the death screen follows on the next tick.
    const PROFILE_ANIMATION_TYPE* pTable = G_GetCharacterAnimationTable();
    if (!pTable) return 0;
    const int32_t n = pTable[CHAR_ANIM_DIE].nLast - pTable[CHAR_ANIM_DIE].nFirst;
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

void EnterDeathScreen() {
    // Phase 0 starts now with the screen at full visibility, so the 1000 ms fade-out starts from
    // full. The colour is chosen by the lives left at this moment.
    g_GameState = GAME_STATE_DEATH;
    g_DeathScreen.nPhase = 0;
    g_DeathScreen.nPhaseStart = Now();
    g_DeathScreen.fTextAlpha = 0.0f;
    g_ScreenFade = 1.0f;
    SetFadeColor(g_Inventory.nLives > 0 ? kCalmFade : kGameOverFade);
}

// The landing of a fall: walk, run, duck or stand by the held controls.
void LandFromFall() {
    CHARACTER_TYPE& c = g_Character;
    const int nSide = HeldSide();
    const bool bRun = Held(INPUT_ACTION_RUN);
    // A side without Run walks at walk speed. A side with Run keeps the size of fRunSpeed but
    // turns it to that side: -3 with Right held becomes +3. With no side, Down ducks, and anything
    // else stands with the old horizontal speed. The attack is reset in every case except standing
    // with Run held.
    if (nSide != 0 && !bRun) {
        G_SetCharacterAction(CHARACTER_WALK, CHARACTER_WALK_SPEED * static_cast<float>(nSide), 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_WALK);
    } else if (nSide != 0) {
        const float fSpeed = (c.fRunSpeed < 0.0f ? -c.fRunSpeed : c.fRunSpeed) * static_cast<float>(nSide);
        c.fRunSpeed = fSpeed;
        G_SetCharacterAction(CHARACTER_RUN, fSpeed, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_RUN);
    } else if (Held(INPUT_ACTION_DOWN)) {
        G_SetCharacterAction(CHARACTER_DUCK, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_DUCK);
    } else {
        G_SetCharacterAction(CHARACTER_STAND, c.fHorizontalSpeed, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_STAND);
        if (bRun) return;
    }
    G_ResetCharacterAttack();
}

// Moves the character for its action. The follow-up of an action (gravity, the end of a rise...) runs only
// while the move left the action as it was: a contact that started another action (a stomp's bounce, a
// climb, a ride, a death) is not overridden by the old action's rule.
void MoveCharacter(CGameMap* pMap) {
    CHARACTER_TYPE& c = g_Character;
    CMover mover(pMap);
    // The action is taken before the move, so later checks can tell when a contact has changed it.
    const uint8_t nAction = c.nAction;
    const bool bNoWalls = g_bNoWalls != 0;
    switch (nAction) {
    case CHARACTER_STAND:
    case CHARACTER_DUCK:
        // Under the no-walls switch, standing and ducking neither move nor collide.
        if (bNoWalls) return;
        if (c.nSlideState == SLIDE_SLIDING)
            mover.Move(c.fSlideSpeed, c.fVerticalSpeed);
        else
            mover.Stay();
        // The action is checked both before and after Gravity, since contacts during gravity can
        // start another action too.
        if (c.nAction == nAction && !mover.Gravity() && c.nAction == nAction) StartFall(0.0f);
        return;
    case CHARACTER_WALK:
    case CHARACTER_RUN: {
        mover.SetFree(true);
        if (c.fHorizontalSpeed == 0.0f && c.fVerticalSpeed == 0.0f && c.fSlideSpeed == 0.0f) {
            mover.Stay();
        } else {
            float m = c.fHorizontalSpeed;
            // A sticky slide adds its speed to the walking speed and a slippery one replaces it:
            // walk 2 with slide -0.5 moves 1.5 on sticky ground and -0.5 on slippery ground.
            if (c.nSlideState == SLIDE_ON_STICKY) m += c.fSlideSpeed;
            else if (c.nSlideState == SLIDE_ON_SLIPPERY) m = c.fSlideSpeed;
            mover.Move(m, c.fVerticalSpeed);
        }
        if (c.nAction == nAction && !mover.Gravity() && c.nAction == nAction) StartFall(c.fHorizontalSpeed);
        return;
    }
    case CHARACTER_JUMP:
    case CHARACTER_BOUNCE_JUMP:
        mover.SetFree(true);
        ClearSlide();
        if (c.fHorizontalSpeed == 0.0f && c.fVerticalSpeed == 0.0f)
            mover.Stay();
        else
            mover.Move(c.fHorizontalSpeed, c.fVerticalSpeed);
        if (c.nAction != nAction) return;
        // The rise adds up the vertical speed: at 4 a tick with fJumpMax 20, the jump turns into a
        // fall on its fifth tick.
        c.fJumpHeight += c.fVerticalSpeed;
        if (c.fJumpHeight >= c.fJumpMax) StartFall(c.fHorizontalSpeed);
        return;
    case CHARACTER_FLY:
        mover.SetFree(true);
        ClearSlide();
        if (c.fHorizontalSpeed == 0.0f && c.fVerticalSpeed == 0.0f)
            mover.Stay();
        else
            mover.Move(c.fHorizontalSpeed, c.fVerticalSpeed);
        // Flying has no gravity and no end here.
        return;
    case CHARACTER_FALL:
        mover.SetFree(true);
        ClearSlide();
        // g_bOnRisenTop is cleared before the move so that only this move's contacts can set it;
        // when set, the character is placed at g_fRisenTop before gravity. Under the no-walls
        // switch a fall never lands here.
        c.fVerticalSpeed = 0.0f;
        g_bOnRisenTop = false;
        if (c.fHorizontalSpeed == 0.0f)
            mover.Stay();
        else
            mover.Move(c.fHorizontalSpeed, 0.0f);
        if (c.nAction != nAction || bNoWalls) return;
        if (g_bOnRisenTop) mover.StandAt(g_fRisenTop);
        if (mover.Gravity() && c.nAction == nAction) LandFromFall();
        return;
    case CHARACTER_CLIMB:
        mover.SetFree(true);
        ClearSlide();
        if (c.fHorizontalSpeed == 0.0f && c.fVerticalSpeed == 0.0f) {
            mover.Stay();
        } else {
            // The climb flag is cleared only when the character moves, so only this move's
            // contacts count. Without a climb contact the character falls.
            g_bClimbTouched = false;
            mover.Move(c.fHorizontalSpeed, c.fVerticalSpeed);
        }
        if (c.nAction == nAction && !g_bClimbTouched) StartFall(c.fHorizontalSpeed);
        return;
    case CHARACTER_HURT: {
        // The character is pushed 0.01 against its facing on each tick. After kHurtRecoverMs it
        // falls if in the air, and otherwise ducks or stands as Down dictates.
        mover.Move(c.bFacingRight ? -0.01f : 0.01f, 0.0f);
        if (c.nAction != nAction) return;
        const bool bGround = mover.Gravity();
        if (c.nAction != nAction || Since(c.nHurtStart) < kHurtRecoverMs) return;
        if (!bGround) {
            StartFall(0.0f);
            return;
        }
        const bool bDuck = Held(INPUT_ACTION_DOWN);
        G_SetCharacterAction(bDuck ? CHARACTER_DUCK : CHARACTER_STAND, 0.0f, 0.0f);
        G_SetCharacterAnimation(bDuck ? CHAR_ANIM_DUCK : CHAR_ANIM_STAND);
        G_ResetCharacterAttack();
        return;
    }
    case CHARACTER_DIE:
        // The game-state check enters the death screen once; entering it again on each tick would
        // reset its phase and fade.
        if (c.nActionTicks >= DyingTicks() && g_GameState != GAME_STATE_DEATH) EnterDeathScreen();
        return;
    case CHARACTER_RIDE:
        ClearSlide();
        // The float flag and the vertical speed are cleared first, and the float lift supplies the
        // vertical move. A move that touched no float turns into a fall.
        g_bFloatTouched = false;
        c.fVerticalSpeed = 0.0f;
        if (c.fHorizontalSpeed == 0.0f && g_fFloatLift == 0.0f)
            mover.Stay();
        else
            mover.Move(c.fHorizontalSpeed, g_fFloatLift);
        if (c.nAction == nAction && !g_bFloatTouched) StartFall(c.fHorizontalSpeed);
        return;
    default:
        return;
    }
}

// This runs only while this tick's contacts have set bContact. The first tick of contact turns the
// blink on for 500 ms; after that it toggles every 500 ms.
void UpdateGuideBlink() {
    GUIDE_TALK_TYPE& g = g_GuideTalk;
    if (!g.bContact) return;
    const uint64_t nNow = Now();
    if (!g.bContactLastTick) {
        g.bBlink = true;
        g.nBlinkTime = nNow + kGuideBlinkMs;
    } else if (g.nBlinkTime == 0 || nNow >= g.nBlinkTime) {
        g.bBlink = !g.bBlink;
        g.nBlinkTime = nNow + kGuideBlinkMs;
    }
}

// A stream whose play thread runs but which is not playing is started again. Without playback
// nothing happens.
void KeepMusicAlive(CGameMap* pMap) {
    if (!g_pPlayback) return;
    CAudioStream* pStream = pMap->GetMusicStream()->GetStream();
    if (pStream && pStream->IsPlayThreadRunning() && !pStream->IsPlaying()) pStream->Play();
}

// Everything of the step after the Esc request; runs inside the busy bracket.
AFTER_STEP_ENUM RunStep(CGameMap* pMap) {
    AFTER_STEP_ENUM nAfter = AFTER_NOTHING;
    KeepMusicAlive(pMap);

    BenchStart(CBenchmark::STEP_PROCESS_SUBSTATES);
    bool bTick = false;
    // A tick runs when more than WORLD_TICK_SECONDS have passed, and the timer restarts. So each
    // call runs at most one tick, and a slow frame does not run extra ticks to catch up.
    if (g_WorldTickTimer.GetElapsedTimeF() > static_cast<double>(WORLD_TICK_SECONDS)) {
        g_WorldTickTimer.Reset();
        bTick = true;
    }
    if (bTick) {
        // Once no transition is running, the start flags are dropped and the character faces
        // right.
        if (g_GameState != GAME_STATE_TRANSITION && (g_bTransitionStarted || g_bDoorEntered)) {
            g_bTransitionStarted = false;
            g_bDoorEntered = false;
            g_Character.bFacingRight = true;
        }
        // A frozen state also skips the map animation and the camera below.
        if (ProcessState(pMap, &nAfter)) {
            BenchStop(CBenchmark::STEP_PROCESS_SUBSTATES);
            return nAfter;
        }
    }
    BenchStop(CBenchmark::STEP_PROCESS_SUBSTATES);

    // Free-fly skips the entities and the character, but the visuals and the camera still run.
    if (!g_bFreeFly && bTick) {
        BenchStart(CBenchmark::STEP_PROCESS_ENTITIES);
        pMap->GetEntitySet()->UpdateAll();
        BenchStop(CBenchmark::STEP_PROCESS_ENTITIES);

        BenchStart(CBenchmark::STEP_PROCESS_CHARACTER);
        // bContact moves to last-tick and is cleared before the move, so the blink sees whether
        // this tick's contacts set it again.
        g_GuideTalk.bContactLastTick = g_GuideTalk.bContact;
        g_GuideTalk.bContact = false;
        MoveCharacter(pMap);
        // Touch points run only while playing, so a move that entered the death screen skips them.
        if (g_GameState == GAME_STATE_PLAYING) G_ProcessTouchPoints();
        G_ProcessCharacterAttack();
        G_UpdateCharacterAnimation();
        G_UpdateCharacterPose();
        UpdateGuideBlink();
        BenchStop(CBenchmark::STEP_PROCESS_CHARACTER);
    }

    BenchStart(CBenchmark::STEP_PROCESS_VISUALS);
    // The map animation runs on every call; the materials and the camera run only on ticks.
    pMap->UpdateAnimation();
    if (bTick) {
        pMap->GetModel()->ProcessMaterialList();
        pMap->FollowWithCamera(G_GetCharacterMovement(), g_fCameraZoom, WORLD_CAMERA_HEIGHT, 1);
    }
    BenchStop(CBenchmark::STEP_PROCESS_VISUALS);
    return nAfter;
}

}  // namespace

// The touch points are tested against the character's world box.
void G_ProcessTouchPoints() { G_ProcessTouchPointsInBox(G_GetCharacterBounds()->worldBox); }

void G_RunGameWorld() {
    // A pending exit or an Esc request ends the step; so do a missing map or one that has not
    // loaded.
    if (G_ProcessPendingExit()) return;
    if (G_ProcessEscRequest()) return;
    if (!g_pGameMap || !g_bMapLoaded) return;

    AFTER_STEP_ENUM nAfter = AFTER_NOTHING;
    {
        // Map commands raised from here on run when the bracket closes; nothing of the map is used after.
        CWorldBusyScope busy;
        nAfter = RunStep(g_pGameMap);
    }
    // The menu opens only after the bracket has closed, so the queued commands, such as mapclose,
    // have already run.
    if (nAfter == AFTER_MAIN_MENU) G_EnterMainMenu();
}

