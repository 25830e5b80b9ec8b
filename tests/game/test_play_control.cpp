// Character control: scripts of keys sent through the main window procedure, one control tick per 17 ms
// step of the core clock, with exact speeds, actions and limits afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/vx_input.h"
#include "engine/render/vx_camera.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_ase_convert.h"
#include "game/play/play_attacks.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_profiles.h"
#include "game/play/play_world.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "tests/common/char_scene_writer.h"
#include "tests/game/game_harness.h"

namespace {

// Keys of the actions in these tests: the arrows and function keys, the same on every layout.
constexpr int VK_LEFT_ARROW = 0x25, VK_UP_ARROW = 0x26, VK_RIGHT_ARROW = 0x27, VK_DOWN_ARROW = 0x28;
constexpr int VK_RIGHT_CTRL = 0xA3;
constexpr int VK_F1 = 0x70;

struct Binding {
    int32_t nAction;
    int nKey;
};
const Binding kBindings[] = {
    {INPUT_ACTION_LEFT, VK_LEFT_ARROW}, {INPUT_ACTION_RIGHT, VK_RIGHT_ARROW}, {INPUT_ACTION_UP, VK_UP_ARROW},
    {INPUT_ACTION_DOWN, VK_DOWN_ARROW}, {INPUT_ACTION_RUN, VK_F1},              {INPUT_ACTION_JUMP, VK_F1 + 1},
    {INPUT_ACTION_ATTACK, VK_F1 + 2},  {INPUT_ACTION_FLY, VK_F1 + 3},         {INPUT_ACTION_ZOOM_IN, VK_F1 + 4},
    {INPUT_ACTION_ZOOM_OUT, VK_F1 + 5}, {INPUT_ACTION_CAMERA_DEFAULT, VK_F1 + 6}, {INPUT_ACTION_PREV_WEAPON, VK_F1 + 7},
    {INPUT_ACTION_NEXT_WEAPON, VK_F1 + 8},
};

int KeyOf(int32_t nAction) {
    for (const Binding& b : kBindings)
        if (b.nAction == nAction) return b.nKey;
    return 0;
}

class CharacterControl : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        for (const Binding& b : kBindings) g_aKeyBindings[b.nAction] = static_cast<INPUT_BINDING>(b.nKey);
        // The character scene as the profile directory's character model.
        const std::string sFolder = m_Dir.File("profiles_test/character");
        std::filesystem::create_directories(sFolder);
        ASSERT_TRUE(vxtest::WriteFileBytes(sFolder + "/character.ase", vxtest::CharacterSceneAse()));
        ASSERT_EQ(1, G_ASEToV3D((sFolder + "/character.ase").c_str(), (sFolder + "/character.v3d").c_str(), nullptr));
        std::string sDir = "Z:" + m_Dir.File("profiles_test");
        for (char& c : sDir) c = c == '/' ? '\\' : c;
        std::snprintf(m_szProfileDir, sizeof(m_szProfileDir), "%s", sDir.c_str());
        m_pOldProfileDir = g_pszProfileDir;
        g_pszProfileDir = m_szProfileDir;
        g_pGameTexturePool = &m_Pool;
        ASSERT_EQ(1, G_LoadCharacterProfile(&g_CharacterProfile));
        G_InitInventory(&g_Inventory);
        G_ResetCharacter();
        g_GameState = GAME_STATE_PLAYING;
        g_fCameraZoom = 12.0f;
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_STAND);
        G_ResetGameplayTimers();
    }
    void TearDown() override {
        G_FreeProfileSlot(&g_CharacterProfile);
        G_ResetCharacter();
        g_pGameTexturePool = nullptr;
        g_pszProfileDir = m_pOldProfileDir;
        g_bFreeFly = 0;
        g_GameState = 0;
        GameHarness::TearDown();
    }

public:
    // One control tick after 17 ms.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Advance(gametest::HARNESS_TURN_MS);
            G_RunCharacterControl();
        }
    }
    // The game stalls while nKey is held: the keyboard repeats it until the queue is full.
    void Stall(int nKey) {
        for (int i = 0; i < 40; ++i) KeyDown(nKey);
        ASSERT_EQ(VX_INPUT_MAX_EVENTS - 1, g_pInput->GetEventsCount());
    }
    void Hold(int32_t nAction) { KeyDown(KeyOf(nAction)); }
    void Release(int32_t nAction) { KeyUp(KeyOf(nAction)); }
    void Press(int nVk) { PressKey(nVk); }

protected:

    char m_szProfileDir[SHELL_DIR_SIZE] = {};
    char* m_pOldProfileDir = nullptr;
    CTexturePool m_Pool{64};
};

// A script: what to do, then what must hold.
struct Script {
    const char* szName;
    std::function<void(CharacterControl*)> run;
};

class CharacterScripts : public CharacterControl, public ::testing::WithParamInterface<Script> {};

TEST_P(CharacterScripts, Run) { GetParam().run(this); }

const Script kScripts[] = {
    {"LeftAndRightTogetherStand",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_LEFT);
         t->Hold(INPUT_ACTION_RIGHT);
         t->Tick(5);
         EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);
         EXPECT_EQ(0.0f, g_Character.fHorizontalSpeed);
         t->Release(INPUT_ACTION_LEFT);
         t->Tick();
         EXPECT_EQ(CHARACTER_WALK, g_Character.nAction);
         EXPECT_FLOAT_EQ(0.025f, g_Character.fHorizontalSpeed);
         EXPECT_FLOAT_EQ(0.0f, g_Character.fVerticalSpeed);
     }},
    {"HoldingJumpAfterLandingDoesNotJumpAgain",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();
         EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction);
         EXPECT_FLOAT_EQ(0.1f, g_Character.fVerticalSpeed);
         EXPECT_FLOAT_EQ(2.5f, g_Character.fJumpMax);
         G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);  // landed
         t->Tick(3);
         EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);
         t->Release(INPUT_ACTION_JUMP);
         t->Tick();
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();
         EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction);
     }},
    {"ReleasingJumpDuringTheRiseFallsUnlessTheRiseIsLocked",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_RIGHT);
         t->Tick();
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();
         ASSERT_EQ(CHARACTER_JUMP, g_Character.nAction);
         EXPECT_FLOAT_EQ(0.05f, g_Character.fHorizontalSpeed);
         t->Release(INPUT_ACTION_JUMP);
         t->Tick();
         EXPECT_EQ(CHARACTER_FALL, g_Character.nAction);
         EXPECT_FLOAT_EQ(0.05f, g_Character.fHorizontalSpeed);

         G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();  // standing: the jump comes before the walk
         ASSERT_EQ(CHARACTER_JUMP, g_Character.nAction);
         g_Character.bRiseLocked = true;
         t->Release(INPUT_ACTION_JUMP);
         t->Tick(3);
         EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction);
     }},
    {"FiftyRunTicksReachTheTopSpeedAndARunningJumpRisesTo3_25",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_RUN);
         t->Hold(INPUT_ACTION_RIGHT);
         t->Tick();
         ASSERT_EQ(CHARACTER_RUN, g_Character.nAction);
         EXPECT_FLOAT_EQ(0.02f, g_Character.fRunSpeed);
         t->Tick(49);
         EXPECT_LT(g_Character.fRunSpeed, 0.12f);
         t->Tick();
         EXPECT_EQ(0.12f, g_Character.fRunSpeed);
         EXPECT_EQ(0.12f, g_Character.fHorizontalSpeed);
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();
         EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction);
         EXPECT_EQ(JUMP_KIND_RUNNING, g_Character.nJumpKind);
         EXPECT_FLOAT_EQ(0.1f, g_Character.fHorizontalSpeed);
         EXPECT_FLOAT_EQ(3.25f, g_Character.fJumpMax);
     }},
    {"RunReleasedWalksWithVerticalSpeed",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_RUN);
         t->Hold(INPUT_ACTION_LEFT);
         t->Tick(3);
         t->Release(INPUT_ACTION_RUN);
         t->Tick();
         EXPECT_EQ(CHARACTER_WALK, g_Character.nAction);
         EXPECT_FLOAT_EQ(-0.025f, g_Character.fHorizontalSpeed);
         EXPECT_FLOAT_EQ(0.025f, g_Character.fVerticalSpeed);
         EXPECT_FALSE(g_Character.bFacingRight);
     }},
    {"OneBootsJumpAfterANormalJump",
     [](CharacterControl* t) {
         g_Inventory.aOwned[ITEM_BOOTS] = 1;
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();
         t->Release(INPUT_ACTION_JUMP);
         t->Tick();
         ASSERT_EQ(CHARACTER_FALL, g_Character.nAction);
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick();
         EXPECT_EQ(CHARACTER_BOUNCE_JUMP, g_Character.nAction);
         EXPECT_FLOAT_EQ(0.15f, g_Character.fVerticalSpeed);
         EXPECT_FLOAT_EQ(5.0f, g_Character.fJumpMax);
         t->Release(INPUT_ACTION_JUMP);
         t->Tick();
         ASSERT_EQ(CHARACTER_FALL, g_Character.nAction);
         t->Hold(INPUT_ACTION_JUMP);
         t->Tick(2);
         EXPECT_EQ(CHARACTER_FALL, g_Character.nAction);  // a second one needs another normal jump
     }},
    {"FlyReleasedWithTheWingsFliesAndUpWithDownGivesNoVerticalSpeed",
     [](CharacterControl* t) {
         // A tap of Fly: held for a tick, its release read at the next, the flight at the one after.
         t->Hold(INPUT_ACTION_FLY);
         t->Release(INPUT_ACTION_FLY);
         t->Tick(3);
         EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);  // no Wings
         g_Inventory.aOwned[ITEM_WINGS] = 1;
         t->Hold(INPUT_ACTION_FLY);
         t->Release(INPUT_ACTION_FLY);
         t->Tick(3);
         ASSERT_EQ(CHARACTER_FLY, g_Character.nAction);
         t->Hold(INPUT_ACTION_UP);
         t->Hold(INPUT_ACTION_RIGHT);
         t->Tick();
         EXPECT_FLOAT_EQ(0.075f, g_Character.fVerticalSpeed);
         EXPECT_FLOAT_EQ(0.075f, g_Character.fHorizontalSpeed);
         t->Hold(INPUT_ACTION_DOWN);
         t->Tick();
         EXPECT_EQ(0.0f, g_Character.fVerticalSpeed);
         t->Hold(INPUT_ACTION_FLY);
         t->Release(INPUT_ACTION_FLY);
         t->Tick(3);
         EXPECT_EQ(CHARACTER_FALL, g_Character.nAction);
     }},
    {"DownAimsOnlyWhileFlying",
     [](CharacterControl* t) {
         g_Inventory.aOwned[ITEM_MAGIC_SHOT] = 1;
         g_Character.nWeapon = ITEM_MAGIC_SHOT;
         G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
         t->Hold(INPUT_ACTION_DOWN);
         t->Hold(INPUT_ACTION_RIGHT);
         t->Hold(INPUT_ACTION_ATTACK);
         t->Tick();
         EXPECT_EQ(ATTACK_MAGIC_SHOT, g_Character.nAttackKind);
         EXPECT_EQ(ATTACK_DIR_FORWARD, g_Character.nAttackDirection);
         EXPECT_EQ(CHAR_ANIM_MAGIC_FORWARD, g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM].nAnimation);

         G_ResetCharacterAttack();
         G_SetCharacterAction(CHARACTER_FLY, 0.0f, 0.0f);
         t->Release(INPUT_ACTION_ATTACK);
         t->Tick();
         t->Hold(INPUT_ACTION_ATTACK);
         t->Tick();
         EXPECT_EQ(ATTACK_DIR_DIAGONAL_DOWN, g_Character.nAttackDirection);
         EXPECT_EQ(CHAR_ANIM_MAGIC_DIAGONAL_DOWN, g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM].nAnimation);
     }},
    {"TheZoomStaysWithin6And12",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_ZOOM_IN);
         t->Tick(100);
         EXPECT_FLOAT_EQ(6.0f, g_fCameraZoom);
         t->Release(INPUT_ACTION_ZOOM_IN);
         t->Hold(INPUT_ACTION_ZOOM_OUT);
         t->Tick(100);
         EXPECT_FLOAT_EQ(12.0f, g_fCameraZoom);
         t->Release(INPUT_ACTION_ZOOM_OUT);
         t->Hold(INPUT_ACTION_ZOOM_IN);
         t->Tick(10);
         EXPECT_NEAR(11.0f, g_fCameraZoom, 1e-4);
         t->Hold(INPUT_ACTION_CAMERA_DEFAULT);
         t->Tick();
         EXPECT_FLOAT_EQ(12.0f, g_fCameraZoom);
     }},
    {"TheWeaponSwitchDoesNotWrap",
     [](CharacterControl* t) {
         g_Inventory.aOwned[ITEM_MACE] = g_Inventory.aOwned[ITEM_MAGIC_SHOT] = g_Inventory.aOwned[ITEM_CANNON] = 1;
         // Each key is tapped: held for a tick, and switches when its release is read at the next.
         t->Press(KeyOf(INPUT_ACTION_PREV_WEAPON));
         t->Tick(2);
         EXPECT_EQ(ITEM_MACE, g_Character.nWeapon);
         for (PROJECTILE_TYPE& shot : g_aCannonShots) shot.bActive = 1;
         g_nActiveCannonShots = CANNON_SHOT_COUNT;
         t->Press(KeyOf(INPUT_ACTION_NEXT_WEAPON));
         t->Tick(2);
         EXPECT_EQ(ITEM_MAGIC_SHOT, g_Character.nWeapon);
         EXPECT_EQ(CANNON_SHOT_COUNT, g_nActiveCannonShots);
         t->Press(KeyOf(INPUT_ACTION_NEXT_WEAPON));
         t->Tick(2);
         EXPECT_EQ(ITEM_CANNON, g_Character.nWeapon);
         for (const PROJECTILE_TYPE& shot : g_aCannonShots) EXPECT_EQ(0, shot.bActive);
         t->Press(KeyOf(INPUT_ACTION_NEXT_WEAPON));
         t->Tick(2);
         EXPECT_EQ(ITEM_CANNON, g_Character.nWeapon);
         // Without the Magic Shot the Cannon goes back to the Mace.
         g_Inventory.aOwned[ITEM_MAGIC_SHOT] = 0;
         t->Press(KeyOf(INPUT_ACTION_PREV_WEAPON));
         t->Tick(2);
         EXPECT_EQ(ITEM_MACE, g_Character.nWeapon);
     }},
};

INSTANTIATE_TEST_SUITE_P(Scripts, CharacterScripts, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.szName); });

TEST_F(CharacterControl, FreeFlightWithUpAndRightCtrlMovesTheCamera10PerStepUntilUpIsReleased) {
    CCamera camera;
    CCamera* pOld = g_GameCamera;
    g_GameCamera = &camera;
    camera.SetPos(CVector3(0, 0, 0));
    camera.SetPitch(0.0f);  // a looking direction to move along
    camera.SetHeading(0.0f);
    g_bFreeFly = 1;
    KeyDown(VK_RIGHT_CTRL);
    KeyDown(VK_UP_ARROW);
    Tick();
    const CVector3 first = camera.GetPos();
    EXPECT_NEAR(10.0f, std::sqrt(first * first), 1e-3);
    Tick();
    const CVector3 d = camera.GetPos() - first;
    EXPECT_NEAR(10.0f, std::sqrt(d * d), 1e-3);
    KeyUp(VK_UP_ARROW);
    Tick();
    const CVector3 stopped = camera.GetPos();
    Tick();
    EXPECT_EQ(stopped, camera.GetPos());
    EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);  // the character is not steered
    g_GameCamera = pOld;
}

// Free flight's mouse look: the pointer moved right turns the heading up, moved down the pitch, each by the
// pixels times input_sensitivity; an angle below 0 comes round from 6.28308.
TEST_F(CharacterControl, FreeFlightLooksWithTheMouseDownAsPitchAndRightAsHeading) {
    CCamera camera;
    CCamera* pOld = g_GameCamera;
    g_GameCamera = &camera;
    const float fOldSensitivity = g_fInputSensitivity;
    g_fInputSensitivity = 0.01f;
    g_bFreeFly = 1;
    MoveMouse(200, 200);
    Tick();
    Press(0x24);  // Home: both angles 0, no look this tick
    Tick();
    ASSERT_EQ(0.0f, camera.GetPitch());
    ASSERT_EQ(0.0f, camera.GetHeading());
    MoveMouse(210, 230);
    Tick();
    EXPECT_NEAR(0.3f, camera.GetPitch(), 1e-5);
    EXPECT_NEAR(0.1f, camera.GetHeading(), 1e-5);
    MoveMouse(200, 190);
    Tick();
    EXPECT_NEAR(6.28308f - 0.1f, camera.GetPitch(), 1e-4);
    EXPECT_NEAR(0.0f, camera.GetHeading(), 1e-5);
    g_fInputSensitivity = fOldSensitivity;
    g_GameCamera = pOld;
}

TEST_F(CharacterControl, TheDeathScreenMovesAndConfirmsTheChoiceOnlyWithNoLivesLeft) {
    g_GameState = GAME_STATE_DEATH;
    g_nDeathChoice = DEATH_CHOICE_CONTINUE;
    PressKey(KeyOf(INPUT_ACTION_DOWN));
    Tick();
    EXPECT_EQ(DEATH_CHOICE_CONTINUE, g_nDeathChoice);  // lives left: nothing to choose
    g_Inventory.nLives = 0;
    PressKey(KeyOf(INPUT_ACTION_DOWN));
    Tick();
    EXPECT_EQ(DEATH_CHOICE_EXIT, g_nDeathChoice);
    PressKey(KeyOf(INPUT_ACTION_UP));
    Tick();
    EXPECT_EQ(DEATH_CHOICE_CONTINUE, g_nDeathChoice);
    PressKey(0x0D);  // Enter
    Tick();
    EXPECT_EQ(DEATH_CHOICE_CONTINUE_CHOSEN, g_nDeathChoice);
}

// Down, then Up, each pressed and let go while a held key's repeats fill the queue: the choice moves down,
// then up again, in the order the player made them.
TEST_F(CharacterControl, TheDeathScreenReadsTheChoicesMadeInAStallInTheirOrder) {
    g_GameState = GAME_STATE_DEATH;
    g_Inventory.nLives = 0;
    g_nDeathChoice = DEATH_CHOICE_CONTINUE;
    for (int32_t nLast : {INPUT_ACTION_UP, INPUT_ACTION_DOWN}) {
        Stall('D');
        PressKey(KeyOf(nLast == INPUT_ACTION_UP ? INPUT_ACTION_DOWN : INPUT_ACTION_UP));
        PressKey(KeyOf(nLast));
        KeyUp('D');
        Tick();
        EXPECT_EQ(nLast == INPUT_ACTION_UP ? DEATH_CHOICE_CONTINUE : DEATH_CHOICE_EXIT, g_nDeathChoice);
    }
}

TEST_F(CharacterControl, LevelCompleteInputWaitsFiveSecondsThenAnyPressLeaves) {
    g_GameState = GAME_STATE_LEVEL_COMPLETE;
    g_LevelStats.nCompleteTime = gametest::ClockMs();
    for (bool& b : g_LevelStats.abReveal) b = true;
    g_PendingExit = false;
    PressKey(KeyOf(INPUT_ACTION_JUMP));
    Tick();
    EXPECT_FALSE(g_PendingExit);
    Advance(5000 - gametest::HARNESS_TURN_MS);
    Tick();
    EXPECT_FALSE(g_PendingExit);  // not yet more than 5000 ms: the press was cleared
    KeyDown(KeyOf(INPUT_ACTION_JUMP));
    Tick();
    EXPECT_TRUE(g_PendingExit);
    for (bool b : g_LevelStats.abReveal) EXPECT_FALSE(b);
    g_PendingExit = false;
}

// The window system repeats the key down of a held key (about 30 a second) and sends no key up until it
// is released; the control tick runs about twice between two repeats.
TEST_F(CharacterControl, AKeyHeldIntoTheSummaryIsNoAnswerButANewPressIs) {
    g_GameState = GAME_STATE_LEVEL_COMPLETE;
    g_LevelStats.nCompleteTime = gametest::ClockMs();
    for (bool& b : g_LevelStats.abReveal) b = true;
    g_PendingExit = false;
    const int nRight = KeyOf(INPUT_ACTION_RIGHT);
    KeyDown(nRight);  // held since the player ran into the exit
    for (int i = 0; i < 180; ++i) {  // 6 s: past the summary's 5 s
        KeyDown(nRight);
        Tick(2);
    }
    EXPECT_FALSE(g_PendingExit);
    KeyUp(nRight);
    Tick();
    EXPECT_FALSE(g_PendingExit);  // a release is no press
    KeyDown(nRight);
    Tick();
    EXPECT_TRUE(g_PendingExit);
    KeyUp(nRight);
    g_PendingExit = false;
}

TEST_F(CharacterControl, OnTheEndPageEscCountsAfterAnotherKeyWasHeldLong) {
    g_GameState = GAME_STATE_DEMO_COMPLETE;
    g_EscRequest = false;
    const int nRight = KeyOf(INPUT_ACTION_RIGHT);
    for (int i = 0; i < 450; ++i) {  // 15 s
        KeyDown(nRight);
        Tick(2);
    }
    KeyUp(nRight);
    Tick();
    KeyDown(0x1B);
    Tick();
    EXPECT_TRUE(g_EscRequest);
    KeyUp(0x1B);
    g_EscRequest = false;
    g_GameState = GAME_STATE_PLAYING;
}

TEST_F(CharacterControl, AGuideTalkPagesOnAnyRelease) {
    g_GameState = GAME_STATE_GUIDE_TALK;
    g_GuideTalk = GUIDE_TALK_TYPE();
    g_GuideTalk.nPhase = GUIDE_TALK_HOLD;
    PressKey(KeyOf(INPUT_ACTION_JUMP));
    Tick();
    EXPECT_EQ(0, g_GuideTalk.nPage);  // not reading yet
    g_GuideTalk.nPhase = GUIDE_TALK_READING;
    KeyDown(KeyOf(INPUT_ACTION_RUN));
    Tick();
    EXPECT_EQ(0, g_GuideTalk.nPage);  // a press is no release
    KeyUp(KeyOf(INPUT_ACTION_RUN));
    Tick();
    EXPECT_EQ(-1, g_GuideTalk.nPage);  // past the last page (no guide: no pages)
    g_GuideTalk = GUIDE_TALK_TYPE();
}

// She walks into the guide holding Right and lets go only after the first page came up: that release is no
// answer (the page would go by unread), a new tap of the same key is.
TEST_F(CharacterControl, AKeyHeldIntoAGuideTalkTurnsNoPageWhenLetGo) {
    g_GameState = GAME_STATE_GUIDE_TALK;
    g_GuideTalk = GUIDE_TALK_TYPE();
    g_GuideTalk.nPhase = GUIDE_TALK_HOLD;
    const int nRight = KeyOf(INPUT_ACTION_RIGHT);
    KeyDown(nRight);
    Tick();
    g_GuideTalk.nPhase = GUIDE_TALK_READING;
    Tick(3);
    KeyUp(nRight);
    Tick();
    EXPECT_EQ(0, g_GuideTalk.nPage);
    Press(nRight);
    Tick();
    EXPECT_EQ(-1, g_GuideTalk.nPage);  // past the last page (no guide: no pages)
    g_GuideTalk = GUIDE_TALK_TYPE();
    g_GameState = GAME_STATE_PLAYING;
}

// A quick tap: the key goes down and up again between two control ticks, so it is no longer down when the
// tick reads the keys. Each state that reads presses must still see it.
struct Tap {
    const char* szName;
    std::function<void(CharacterControl*)> setUp;  // the state before the tap
    int32_t nAction;                               // the action whose key is tapped
    std::function<void()> check;                   // what the tap must have done after one tick
};

const Tap kTaps[] = {
    {"JumpWhileStanding", [](CharacterControl*) {}, INPUT_ACTION_JUMP,
     [] { EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction); }},
    {"JumpWhileWalking",
     [](CharacterControl* t) {
         t->Hold(INPUT_ACTION_RIGHT);
         t->Tick();
     },
     INPUT_ACTION_JUMP, [] { EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction); }},
    {"AttackWithTheMace",
     [](CharacterControl*) { g_Inventory.aOwned[ITEM_MACE] = 1; }, INPUT_ACTION_ATTACK,
     [] {
         EXPECT_EQ(ATTACK_MACE, g_Character.nAttackKind);
         // Held for this tick: its release, read at the next, lets the next tap swing again.
         EXPECT_FALSE(g_Character.bAttackReleased);
     }},
    {"StepRight", [](CharacterControl*) {}, INPUT_ACTION_RIGHT,
     [] { EXPECT_EQ(CHARACTER_WALK, g_Character.nAction); }},
    {"DeathPageChoice",
     [](CharacterControl*) {
         g_Inventory.nLives = 0;
         g_nDeathChoice = DEATH_CHOICE_CONTINUE;
         g_GameState = GAME_STATE_DEATH;
     },
     INPUT_ACTION_DOWN, [] { EXPECT_EQ(DEATH_CHOICE_EXIT, g_nDeathChoice); }},
    {"GuidePage",
     [](CharacterControl*) {
         g_GuideTalk = GUIDE_TALK_TYPE();
         g_GuideTalk.nPhase = GUIDE_TALK_READING;
         g_GameState = GAME_STATE_GUIDE_TALK;
     },
     INPUT_ACTION_JUMP, [] { EXPECT_EQ(-1, g_GuideTalk.nPage); }},
    {"EndOfLevelSummary",
     [](CharacterControl*) {
         g_GameState = GAME_STATE_LEVEL_COMPLETE;
         g_LevelStats.nCompleteTime = gametest::ClockMs();
         gametest::ClockMs() += 5100;  // past the summary's deaf first 5 s
     },
     INPUT_ACTION_ATTACK, [] { EXPECT_TRUE(g_PendingExit); }},
};

void PrintTo(const Tap& tap, std::ostream* pOut) { *pOut << tap.szName; }

class CharacterTaps : public CharacterControl, public ::testing::WithParamInterface<Tap> {};

TEST_P(CharacterTaps, ATapBetweenTwoTicksCountsAsAPress) {
    GetParam().setUp(this);
    Press(KeyOf(GetParam().nAction));
    EXPECT_FALSE(g_pInput->GetKeyboardState(KeyOf(GetParam().nAction)));  // up again when the tick reads
    Tick();
    GetParam().check();
    g_GameState = GAME_STATE_PLAYING;
    g_PendingExit = false;
    g_GuideTalk = GUIDE_TALK_TYPE();
}

INSTANTIATE_TEST_SUITE_P(Taps, CharacterTaps, ::testing::ValuesIn(kTaps),
                         [](const ::testing::TestParamInfo<Tap>& info) { return std::string(info.param.szName); });

// A tap is a key held for one tick and let go before the next: every rule that reads a release sees it as
// such. Each script is played twice, once with quick taps (the key down and up again between two ticks)
// and once with the same keys held across one tick, and what the player sees of the character must be the
// same tick by tick, and show the move the taps were for.
enum TAP_STEP_ENUM { TAP_STEP_TAP, TAP_STEP_DOWN, TAP_STEP_UP };

struct TapStep {
    int nTick;  // sent before this tick (1 is the first)
    int32_t nAction;
    TAP_STEP_ENUM nStep;
};

// What the player sees of the character after a tick.
struct Seen {
    uint8_t nAction;
    float fHorizontal, fVertical;
    bool bFacingRight;
    uint8_t nWeapon, nAttackKind;
    bool operator==(const Seen& o) const {
        return nAction == o.nAction && fHorizontal == o.fHorizontal && fVertical == o.fVertical &&
               bFacingRight == o.bFacingRight && nWeapon == o.nWeapon && nAttackKind == o.nAttackKind;
    }
};

void PrintTo(const Seen& s, std::ostream* pOut) {
    *pOut << "action " << int(s.nAction) << " speeds " << s.fHorizontal << ", " << s.fVertical
          << (s.bFacingRight ? " right" : " left") << " weapon " << int(s.nWeapon) << " attack " << int(s.nAttackKind);
}

struct TapScript {
    const char* szName;
    std::vector<uint8_t> aOwned;
    std::vector<TapStep> aSteps;
    int nTicks;
    std::function<bool(const std::vector<Seen>&)> done;  // the move the taps were for, in what was seen
    uint16_t nJumpBinding = 0;                            // another binding of Jump (a mouse button)
};

void PrintTo(const TapScript& c, std::ostream* pOut) { *pOut << c.szName; }

bool Shows(const std::vector<Seen>& seen, const std::function<bool(const Seen&)>& is) {
    for (const Seen& s : seen)
        if (is(s)) return true;
    return false;
}

// The Boots' jump: up at 0.15 with the side held, if any.
bool ShowsBootsJump(const std::vector<Seen>& seen, float fHorizontal) {
    return Shows(seen, [fHorizontal](const Seen& s) {
        return s.nAction == CHARACTER_BOUNCE_JUMP && s.fVertical == 0.15f && s.fHorizontal == fHorizontal;
    });
}

constexpr uint16_t kRightMouseButton = 0x4000 | VX_MOUSE_RIGHT;
constexpr uint16_t kJoypadButton3 = 0x2000 | (VX_JOYPAD_CODE_BUTTON + 2);

const TapScript kTapScripts[] = {
    {"BootsJumpStanding", {ITEM_BOOTS},
     {{1, INPUT_ACTION_JUMP, TAP_STEP_TAP}, {4, INPUT_ACTION_JUMP, TAP_STEP_TAP}}, 6,
     [](const std::vector<Seen>& seen) { return ShowsBootsJump(seen, 0.0f); }},
    {"BootsJumpWalking", {ITEM_BOOTS},
     {{1, INPUT_ACTION_RIGHT, TAP_STEP_DOWN},
      {3, INPUT_ACTION_JUMP, TAP_STEP_TAP},
      {6, INPUT_ACTION_JUMP, TAP_STEP_TAP}},
     8,
     [](const std::vector<Seen>& seen) { return ShowsBootsJump(seen, 0.05f); }},
    {"BootsJumpRunning", {ITEM_BOOTS},
     {{1, INPUT_ACTION_RUN, TAP_STEP_DOWN},
      {1, INPUT_ACTION_LEFT, TAP_STEP_DOWN},
      {10, INPUT_ACTION_JUMP, TAP_STEP_TAP},
      {12, INPUT_ACTION_JUMP, TAP_STEP_TAP}},
     14, [](const std::vector<Seen>& seen) { return ShowsBootsJump(seen, -0.05f); }},
    // Jump held for the rise, and let go in the same gap as the keyboard's repeat of its press.
    {"BootsJumpAfterAJumpLetGoRightAfterARepeatedPress", {ITEM_BOOTS},
     {{1, INPUT_ACTION_JUMP, TAP_STEP_DOWN},
      {4, INPUT_ACTION_JUMP, TAP_STEP_TAP},
      {7, INPUT_ACTION_JUMP, TAP_STEP_TAP}},
     9,
     [](const std::vector<Seen>& seen) { return ShowsBootsJump(seen, 0.0f); }},
    {"BootsJumpByClicksOfAMouseButton", {ITEM_BOOTS},
     {{1, INPUT_ACTION_JUMP, TAP_STEP_TAP}, {4, INPUT_ACTION_JUMP, TAP_STEP_TAP}}, 6,
     [](const std::vector<Seen>& seen) { return ShowsBootsJump(seen, 0.0f); }, kRightMouseButton},
    {"BootsJumpByTapsOfAJoypadButton", {ITEM_BOOTS},
     {{1, INPUT_ACTION_JUMP, TAP_STEP_TAP}, {4, INPUT_ACTION_JUMP, TAP_STEP_TAP}}, 6,
     [](const std::vector<Seen>& seen) { return ShowsBootsJump(seen, 0.0f); }, kJoypadButton3},
    // Up into flight, then out of it.
    {"FlightStartedAndEndedByTapsOfFly", {ITEM_WINGS},
     {{1, INPUT_ACTION_FLY, TAP_STEP_TAP},
      {5, INPUT_ACTION_UP, TAP_STEP_DOWN},
      {7, INPUT_ACTION_FLY, TAP_STEP_TAP}},
     10,
     [](const std::vector<Seen>& seen) {
         return Shows(seen, [](const Seen& s) { return s.nAction == CHARACTER_FLY && s.fVertical == 0.075f; }) &&
                seen.back().nAction == CHARACTER_FALL;
     }},
    // A swing, a step that ends it, and a second swing.
    {"AttacksByTaps", {ITEM_MACE},
     {{1, INPUT_ACTION_ATTACK, TAP_STEP_TAP},
      {3, INPUT_ACTION_RIGHT, TAP_STEP_TAP},
      {6, INPUT_ACTION_ATTACK, TAP_STEP_TAP}},
     7,
     [](const std::vector<Seen>& seen) {
         return seen[0].nAttackKind == ATTACK_MACE && seen[3].nAttackKind == ATTACK_NONE &&
                seen.back().nAttackKind == ATTACK_MACE;
     }},
    {"WeaponSwitchedByTaps", {ITEM_MACE, ITEM_MAGIC_SHOT},
     {{1, INPUT_ACTION_NEXT_WEAPON, TAP_STEP_TAP}, {4, INPUT_ACTION_PREV_WEAPON, TAP_STEP_TAP}}, 6,
     [](const std::vector<Seen>& seen) {
         return Shows(seen, [](const Seen& s) { return s.nWeapon == ITEM_MAGIC_SHOT; }) &&
                seen.back().nWeapon == ITEM_MACE;
     }},
};

class CharacterTapScripts : public CharacterControl, public ::testing::WithParamInterface<TapScript> {
protected:
    void Send(int32_t nAction, bool bDown) {
        const uint16_t nBinding = g_aKeyBindings[nAction];
        if (nBinding & 0x2000) {
            // What the joypad's poll posts when the button goes down or up.
            g_pInput->PostEvent(bDown ? VX_INPUT_EVENT_JOYPADDOWN : VX_INPUT_EVENT_JOYPADUP, nBinding - 0x2000,
                                CInput::m_pInit);
        } else if (nBinding & 0x4000) {
            const int nButton = nBinding & 0xFF;
            if (bDown) MouseDown(10, 10, nButton);
            else MouseUp(10, 10, nButton);
        } else if (bDown) {
            KeyDown(nBinding);
        } else {
            KeyUp(nBinding);
        }
    }
    // The script from the character's start, with taps or with keys held across one tick.
    std::vector<Seen> Play(bool bTaps) {
        G_InitInventory(&g_Inventory);
        for (uint8_t nItem : GetParam().aOwned) g_Inventory.aOwned[nItem] = 1;
        G_ResetCharacter();
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
        std::vector<Seen> seen;
        std::vector<int32_t> letGo;  // held for one tick: let go before the next
        for (int nTick = 1; nTick <= GetParam().nTicks; ++nTick) {
            for (int32_t nAction : letGo) Send(nAction, false);
            letGo.clear();
            for (const TapStep& step : GetParam().aSteps) {
                if (step.nTick != nTick) continue;
                Send(step.nAction, step.nStep != TAP_STEP_UP);
                if (step.nStep == TAP_STEP_TAP) {
                    if (bTaps) Send(step.nAction, false);
                    else letGo.push_back(step.nAction);
                }
            }
            Tick();
            seen.push_back({g_Character.nAction, g_Character.fHorizontalSpeed, g_Character.fVerticalSpeed,
                            g_Character.bFacingRight, g_Character.nWeapon, g_Character.nAttackKind});
        }
        for (const TapStep& step : GetParam().aSteps) Send(step.nAction, false);
        Tick();
        return seen;
    }
};

TEST_P(CharacterTapScripts, ATapIsAKeyHeldForOneTick) {
    if (GetParam().nJumpBinding) g_aKeyBindings[INPUT_ACTION_JUMP] = GetParam().nJumpBinding;
    const std::vector<Seen> held = Play(false);
    const std::vector<Seen> tapped = Play(true);
    EXPECT_TRUE(GetParam().done(held)) << testing::PrintToString(held);
    EXPECT_TRUE(GetParam().done(tapped)) << testing::PrintToString(tapped);
    EXPECT_EQ(held, tapped);
}

INSTANTIATE_TEST_SUITE_P(TapScripts, CharacterTapScripts, ::testing::ValuesIn(kTapScripts),
                         [](const ::testing::TestParamInfo<TapScript>& info) {
                             return std::string(info.param.szName);
                         });

// A key let go while the control reads no events (a Teleport's or a Door's fade before its late fade-in,
// a cutscene): its release still counts once play goes on, so the first press after it acts.
struct HeldRelease {
    const char* szName;
    uint8_t nState;     // GAME_STATE_TRANSITION or GAME_STATE_CUTSCENE
    int32_t nAction;    // held into the state, let go in it, pressed again after it
    std::function<void()> check;
};

const HeldRelease kHeldReleases[] = {
    {"JumpThroughATeleport", GAME_STATE_TRANSITION, INPUT_ACTION_JUMP,
     [] { EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction); }},
    {"AttackThroughADoor", GAME_STATE_TRANSITION, INPUT_ACTION_ATTACK,
     [] { EXPECT_EQ(ATTACK_MACE, g_Character.nAttackKind); }},
    {"NextWeaponThroughATeleport", GAME_STATE_TRANSITION, INPUT_ACTION_NEXT_WEAPON,
     [] { EXPECT_EQ(ITEM_MAGIC_SHOT, g_Character.nWeapon); }},
    {"JumpThroughACutscene", GAME_STATE_CUTSCENE, INPUT_ACTION_JUMP,
     [] { EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction); }},
};

void PrintTo(const HeldRelease& c, std::ostream* pOut) { *pOut << c.szName; }

class CharacterHeldReleases : public CharacterControl, public ::testing::WithParamInterface<HeldRelease> {};

TEST_P(CharacterHeldReleases, AReleaseDuringTheStateArmsTheNextPress) {
    const HeldRelease& c = GetParam();
    g_Inventory.aOwned[ITEM_MACE] = 1;
    g_Inventory.aOwned[ITEM_MAGIC_SHOT] = 1;
    // The key goes down in play and is still held when the state starts: a jump or a swing is under way.
    Hold(c.nAction);
    Tick();
    if (c.nAction == INPUT_ACTION_NEXT_WEAPON) {
        EXPECT_EQ(ITEM_MACE, g_Character.nWeapon);  // acts on its release only
    }
    g_GameState = c.nState;
    g_Transition = TRANSITION_TYPE();
    g_Transition.nPhase = TRANSITION_FADE_OUT;
    g_ScreenFade = 0.5f;
    Tick(5);
    Release(c.nAction);
    Tick(20);
    g_Transition.nPhase = TRANSITION_FADE_IN;
    g_ScreenFade = 0.05f;  // fading in, still too dark to play
    Tick(3);
    // Play goes on at the new place; the character stands, ready.
    g_GameState = GAME_STATE_PLAYING;
    g_ScreenFade = 1.0f;
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_ResetCharacterAttack();
    Tick();
    if (c.nAction != INPUT_ACTION_NEXT_WEAPON) {
        Hold(c.nAction);
        Tick();
    }
    c.check();
    Release(c.nAction);
    Tick();
}

INSTANTIATE_TEST_SUITE_P(HeldReleases, CharacterHeldReleases, ::testing::ValuesIn(kHeldReleases),
                         [](const ::testing::TestParamInfo<HeldRelease>& info) { return std::string(info.param.szName); });

// The game stalls while Right and D are held: the keyboard repeats both, and the queue is full long before
// the next tick. What the player does after that still counts, and no key stays down once let go.
TEST_F(CharacterControl, KeysPressedAndLetGoWhileTheQueueIsFullCountAtTheNextTick) {
    g_Inventory.aOwned[ITEM_MACE] = 1;
    g_Inventory.aOwned[ITEM_MAGIC_SHOT] = 1;
    const int nRight = KeyOf(INPUT_ACTION_RIGHT);
    auto stall = [&](int nKey) {
        for (int i = 0; i < 40; ++i) {
            KeyDown(nKey);
            KeyDown('D');
        }
        ASSERT_EQ(31, g_pInput->GetEventsCount());
    };
    Hold(INPUT_ACTION_RIGHT);
    Tick();
    ASSERT_EQ(CHARACTER_WALK, g_Character.nAction);
    stall(nRight);
    Press(KeyOf(INPUT_ACTION_JUMP));
    Press(KeyOf(INPUT_ACTION_NEXT_WEAPON));
    Release(INPUT_ACTION_RIGHT);
    ASSERT_EQ(31, g_pInput->GetEventsCount());
    EXPECT_FALSE(g_pInput->GetKeyboardState(nRight));
    Tick();
    EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction);
    EXPECT_FLOAT_EQ(0.05f, g_Character.fHorizontalSpeed);
    EXPECT_EQ(0, g_pInput->GetEventsCount());
    Tick();
    EXPECT_EQ(ITEM_MAGIC_SHOT, g_Character.nWeapon);  // its tap's release read at this tick
    Tick();
    EXPECT_EQ(0.0f, g_Character.fHorizontalSpeed);  // Right, let go in the stall, is up

    // Landed, D still repeating: Left pressed in the next stall is held from then on, D let go is up.
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    stall('D');
    Hold(INPUT_ACTION_LEFT);
    KeyUp('D');
    Tick(2);
    EXPECT_EQ(CHARACTER_WALK, g_Character.nAction);
    EXPECT_FLOAT_EQ(-0.025f, g_Character.fHorizontalSpeed);
    EXPECT_FALSE(g_pInput->GetKeyboardState('D'));
    Release(INPUT_ACTION_LEFT);
}

// With the Boots, Jump held through a jump's rise is let go, tapped and pressed again as she falls, while a
// held key's repeats fill the queue: the release arms the Boots, and the press held after it is their jump.
TEST_F(CharacterControl, JumpLetGoTappedAndPressedInAStallGivesTheBootsJump) {
    g_Inventory.aOwned[ITEM_BOOTS] = 1;
    Hold(INPUT_ACTION_JUMP);
    Tick(3);
    ASSERT_EQ(CHARACTER_JUMP, g_Character.nAction);
    G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);  // the rise is over (the world step is not run here)
    Tick();
    ASSERT_EQ(CHARACTER_FALL, g_Character.nAction);
    Stall('D');
    Release(INPUT_ACTION_JUMP);
    Press(KeyOf(INPUT_ACTION_JUMP));
    Hold(INPUT_ACTION_JUMP);
    KeyUp('D');
    Tick(2);
    EXPECT_EQ(CHARACTER_BOUNCE_JUMP, g_Character.nAction);
    Release(INPUT_ACTION_JUMP);
}

// A slow frame holds several changes of one key: the ticks take them one at a time, in their order. With the
// Boots, Jump let go during the rise and then tapped or pressed again, or tapped twice from a stand, all
// between the same two ticks: the release ends the rise at the first tick, and the press after it is the
// Boots' jump at the next one.
TEST_F(CharacterControl, ChangesOfJumpBetweenTwoTicksAreTakenOneATickInTheirOrder) {
    const int nJump = KeyOf(INPUT_ACTION_JUMP);
    struct CASE {
        const char* szName;
        bool bRising;  // Jump held into a rise first
        std::vector<bool> aChanges;  // down or up, all between the same two ticks
        std::vector<uint8_t> aActions;  // the action after each of the following ticks
    };
    const CASE aCases[] = {
        {"let go and tapped", true, {false, true, false}, {CHARACTER_FALL, CHARACTER_BOUNCE_JUMP, CHARACTER_FALL}},
        {"let go and pressed again", true, {false, true}, {CHARACTER_FALL, CHARACTER_BOUNCE_JUMP, CHARACTER_BOUNCE_JUMP}},
        {"tapped twice from a stand", false, {true, false, true, false},
         {CHARACTER_JUMP, CHARACTER_FALL, CHARACTER_BOUNCE_JUMP, CHARACTER_FALL}},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.szName);
        G_ResetCharacter();
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
        g_Inventory.aOwned[ITEM_BOOTS] = 1;
        if (c.bRising) {
            KeyDown(nJump);
            Tick(3);
            ASSERT_EQ(CHARACTER_JUMP, g_Character.nAction);
        }
        for (bool bDown : c.aChanges) bDown ? KeyDown(nJump) : KeyUp(nJump);
        for (uint8_t nAction : c.aActions) {
            Tick();
            EXPECT_EQ(nAction, g_Character.nAction);
        }
        KeyUp(nJump);
        Tick(2);
    }
}

// The tick's Esc rule: Esc held, tapped between two ticks (up again when the tick reads the keys), or tapped
// while a held key's repeats fill the queue asks for the menus, in every state but the death screen, the
// level intro, a guide's talk and the summary.
TEST_F(CharacterControl, EscHeldOrTappedRequestsTheMenusOutsideTheFrozenStates) {
    constexpr int kEsc = 0x1B;
    enum HOW { HELD, TAPPED, TAPPED_IN_A_STALL };
    const uint8_t aStates[] = {GAME_STATE_PLAYING,     GAME_STATE_TRANSITION,     GAME_STATE_CUTSCENE,
                               GAME_STATE_DEATH,       GAME_STATE_LEVEL_INTRO,    GAME_STATE_GUIDE_TALK,
                               GAME_STATE_LEVEL_COMPLETE, GAME_STATE_DEMO_COMPLETE};
    g_LevelStats.nCompleteTime = gametest::ClockMs();
    for (uint8_t nState : aStates) {
        for (HOW nHow : {HELD, TAPPED, TAPPED_IN_A_STALL}) {
            SCOPED_TRACE(testing::Message() << "state " << int(nState) << ", way " << int(nHow));
            g_GameState = nState;
            g_EscRequest = false;
            Tick();
            EXPECT_FALSE(g_EscRequest);  // Esc is up
            if (nHow == TAPPED_IN_A_STALL) Stall('D');
            KeyDown(kEsc);
            if (nHow != HELD) KeyUp(kEsc);
            ASSERT_EQ(nHow == HELD, g_pInput->GetKeyboardState(kEsc));
            Tick();
            const bool bFrozen = nState >= GAME_STATE_DEATH && nState <= GAME_STATE_LEVEL_COMPLETE;
            EXPECT_EQ(g_EscRequest, !bFrozen);
            KeyUp(kEsc);
            KeyUp('D');
            Tick();
        }
    }
    g_EscRequest = false;
    g_PendingExit = false;
    g_GameState = GAME_STATE_PLAYING;
}

// Esc tapped twice between two ticks (a slow frame) opens the menus and closes them again: no request, and
// the game goes on; a third tap asks for them. So also when the tick read the first tap still down (its
// request waits for the release) and the next tick its release with the second tap.
TEST_F(CharacterControl, EscTappedTwiceBetweenTwoTicksAsksForNoMenus) {
    constexpr int kEsc = 0x1B;
    for (bool bFirstHeld : {false, true}) {
        for (int nTaps : {2, 3}) {
            SCOPED_TRACE(testing::Message() << nTaps << (bFirstHeld ? " taps, the first read down" : " taps"));
            g_EscRequest = false;
            if (bFirstHeld) {
                KeyDown(kEsc);
                Tick();
                ASSERT_TRUE(g_EscRequest);
                KeyUp(kEsc);
            }
            for (int i = bFirstHeld ? 1 : 0; i < nTaps; ++i) PressKey(kEsc);
            Tick();
            EXPECT_EQ(g_EscRequest, nTaps == 3);
        }
    }
    g_EscRequest = false;
}

TEST_F(CharacterControl, TheControlTickRunsOncePer60thOfASecond) {
    Hold(INPUT_ACTION_RIGHT);
    Advance(16);
    G_RunCharacterControl();
    EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);
    Advance(1);
    G_RunCharacterControl();
    EXPECT_EQ(CHARACTER_WALK, g_Character.nAction);
    EXPECT_EQ(1u, g_Character.nActionTicks);
    G_RunCharacterControl();  // the same instant: no second tick
    EXPECT_EQ(1u, g_Character.nActionTicks);
}

}  // namespace

namespace {

class CharacterOnScreen : public CharacterControl {};

TEST_F(CharacterOnScreen, APixelInsideTheCharactersBoxIsNotTheClearColour) {
    ASSERT_TRUE(StartDisplay());
    ASSERT_NE(nullptr, g_pRenderer);
    g_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    g_pRenderer->Clear(static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL));
    g_pRenderer->ProjOrtho(-2.0f, 2.0f, -0.5f, 2.5f, -10.0f, 10.0f);
    g_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    g_pRenderer->MatIdentity();
    G_GetCharacterMovement()->current.vPosition = CVector3(0.0f, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();
    G_PrepareCharacterDraw();
    ASSERT_EQ(1, G_DrawCharacter());
    // World (0, 0.7) on an 800 x 600 view of x -2 .. 2, y -0.5 .. 2.5: inside the parts' column.
    uint8_t aInside[4] = {};
    uint8_t aOutside[4] = {};
    g_pRenderer->ScreenRead(400, 240, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, aInside);
    g_pRenderer->ScreenRead(100, 500, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, aOutside);
    EXPECT_EQ(0, aOutside[0] + aOutside[1] + aOutside[2]);
    EXPECT_NE(0, aInside[0] + aInside[1] + aInside[2]);
}

}  // namespace
