// Input actions and character control: the control tick of the game mode, the per-action rules, the
// attack start, the weapon switch and the free-flight camera.
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/input/vx_input.h"
#include "engine/render/vx_camera.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_guide.h"
#include "game/play/play_attacks.h"
#include "game/play/play_char_internal.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_sound.h"
#include "game/play/play_world.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

uint8_t g_bGodMode = 0;
uint8_t g_bNoWalls = 0;
uint8_t g_bFreeFly = 0;
namespace {

// The action record at program start: standing, facing right, the Mace chosen, outside all sectors.
CHARACTER_TYPE StartRecord() {
    CHARACTER_TYPE c = {};
    c.bFacingRight = true;
    c.fRunSpeed = CHARACTER_RUN_START;
    c.bJumpReleased = true;
    c.nWeapon = ITEM_MACE;
    c.bAttackReady = true;
    c.bAttackReleased = true;
    c.nSector = -1;
    return c;
}

}  // namespace

CHARACTER_TYPE g_Character = StartRecord();
uint8_t g_aInputActions[CHARACTER_INPUT_ACTION_COUNT];

namespace {

// Virtual-key codes the control reads directly.
constexpr int32_t KEY_ENTER = 0x0D;
constexpr int32_t KEY_PAGE_UP = 0x21;
constexpr int32_t KEY_PAGE_DOWN = 0x22;
constexpr int32_t KEY_HOME = 0x24;
constexpr int32_t KEY_LEFT = 0x25;
constexpr int32_t KEY_UP = 0x26;
constexpr int32_t KEY_RIGHT = 0x27;
constexpr int32_t KEY_DOWN = 0x28;
constexpr int32_t KEY_RIGHT_SHIFT = 0xA1;
constexpr int32_t KEY_RIGHT_CONTROL = 0xA3;

constexpr uint16_t BINDING_MOUSE = 0x4000;
constexpr uint16_t BINDING_JOYPAD = 0x2000;

constexpr double CONTROL_TICK = 0.016666666666666666;
constexpr float JUMP_SPEED = 0.1f;
constexpr float JUMP_MAX = 2.5f;
constexpr float RUNNING_JUMP_MAX = 3.25f;
constexpr float BOOTS_JUMP_SPEED = 0.15f;
constexpr float BOOTS_JUMP_MAX = 5.0f;
constexpr float AIR_SPEED = 0.05f;
constexpr float RUNNING_AIR_SPEED = 0.1f;
constexpr float RUN_GROWTH = 0.002f;
constexpr float CLIMB_SPEED = 0.1f;
constexpr float ZOOM_STEP = 0.1f;
constexpr float ZOOM_MIN = 6.0f;
constexpr float ZOOM_MAX = 12.0f;
constexpr float FULL_TURN = 6.28308f;
constexpr uint64_t LEVEL_COMPLETE_INPUT_DELAY = 5000;

bool Held(int32_t nAction) { return g_aInputActions[nAction] != 0; }
bool Owns(uint8_t nItem) { return g_Inventory.aOwned[nItem] != 0; }
float Sign(bool bRight) { return bRight ? 1.0f : -1.0f; }

// The binding of an action matches an event of this kind and code.
bool BindingMatches(int32_t nAction, const VX_INPUT_EVENT_TYPE& event) {
    const uint16_t nCode = g_aKeyBindings[nAction];
    switch (event.nType) {
        case VX_INPUT_EVENT_KEYDOWN:
        case VX_INPUT_EVENT_KEYUP:
            return !(nCode & BINDING_MOUSE) && !(nCode & BINDING_JOYPAD) && nCode == event.nCode;
        case VX_INPUT_EVENT_MOUSEDOWN:
        case VX_INPUT_EVENT_MOUSEUP:
            return (nCode & BINDING_MOUSE) && (nCode - BINDING_MOUSE) == event.nCode;
        case VX_INPUT_EVENT_JOYPADDOWN:
        case VX_INPUT_EVENT_JOYPADUP:
            return !(nCode & BINDING_MOUSE) && (nCode & BINDING_JOYPAD) && (nCode - BINDING_JOYPAD) == event.nCode;
        default:
            return false;
    }
}

bool IsRelease(const VX_INPUT_EVENT_TYPE& event) {
    return event.nType == VX_INPUT_EVENT_KEYUP || event.nType == VX_INPUT_EVENT_MOUSEUP ||
           event.nType == VX_INPUT_EVENT_JOYPADUP;
}

bool IsPress(const VX_INPUT_EVENT_TYPE& event) {
    return event.nType == VX_INPUT_EVENT_KEYDOWN || event.nType == VX_INPUT_EVENT_MOUSEDOWN ||
           event.nType == VX_INPUT_EVENT_JOYPADDOWN;
}

void ClearEvents() {
    if (g_pInput) g_pInput->ClearEvents();
}

// The events a tick reads: those a slow frame left for it (see CutTickEvents), those queued, then the
// presses and releases a full queue refused (a stall of the game with a key repeating fills it), so that no
// press or release is lost to an overflow. They are gathered once, as the tick begins.
constexpr int TICK_EVENTS_MAX = VX_INPUT_MAX_EVENTS + VX_INPUT_MAX_DROPPED_EVENTS;
VX_INPUT_EVENT_TYPE s_aTickEvents[2 * TICK_EVENTS_MAX];
int s_nTickEvents = 0;
bool s_bTickEventsRead = false;  // a step of this tick read them
int s_nLeftIn = 0;               // how many of them the last tick left

// Presses and releases that the last playing tick left for the next one (the second change of a key).
VX_INPUT_EVENT_TYPE s_aLeft[TICK_EVENTS_MAX];
int s_nLeft = 0;

// The events of this tick (s_aTickEvents) and their number.
int ReadTickEvents() {
    s_bTickEventsRead = true;
    return s_nTickEvents;
}

// The keys already down when a page came up that answers a key (a player runs into the exit, or walks
// into a guide, holding a direction): what they do while still held answers nothing. A key leaves the set
// when it is released, so its next press counts.
struct KEYS_HELD_INTO_TYPE {
    std::bitset<256> held;

    void Note() {
        for (int nKey = 0; nKey < 256; ++nKey) held[nKey] = g_pInput->GetKeyboardState(nKey);
    }
    // True for a key event of a key in the set (its release lets the key go from the set).
    bool Holds(const VX_INPUT_EVENT_TYPE& event) {
        const bool bKey = event.nType == VX_INPUT_EVENT_KEYDOWN || event.nType == VX_INPUT_EVENT_KEYUP;
        if (!bKey || event.nCode < 0 || event.nCode >= 256 || !held[event.nCode]) return false;
        if (event.nType == VX_INPUT_EVENT_KEYUP) held[event.nCode] = false;
        return true;
    }
};

// Releases queued while the control reads no events but the character will care about them later (a
// transition before its late fade-in, a cutscene): Jump let go during a Teleport's fade must still arm the
// next jump. They are kept here, one per key, button or joypad code, so that the input queue itself can be
// emptied on every tick (a full queue drops every further event and its key state).
constexpr int HELD_RELEASE_SLOTS = 32;
VX_INPUT_EVENT_TYPE s_aHeldReleases[HELD_RELEASE_SLOTS];
int s_nHeldReleases = 0;

void HoldOver(const VX_INPUT_EVENT_TYPE& event) {
    for (int k = 0; k < s_nHeldReleases; ++k)
        if (s_aHeldReleases[k].nType == event.nType && s_aHeldReleases[k].nCode == event.nCode) return;
    if (s_nHeldReleases < HELD_RELEASE_SLOTS) s_aHeldReleases[s_nHeldReleases++] = event;
}

void HoldOverReleases() {
    const int nCount = ReadTickEvents();
    for (int i = 0; i < nCount; ++i)
        if (IsRelease(s_aTickEvents[i])) HoldOver(s_aTickEvents[i]);
}

// Gathers the tick's events: those left by the last tick first, in their order, then the input's.
void GatherTickEvents() {
    s_nTickEvents = 0;
    s_bTickEventsRead = false;
    for (int i = 0; i < s_nLeft; ++i) s_aTickEvents[s_nTickEvents++] = s_aLeft[i];
    s_nLeftIn = s_nLeft;
    s_nLeft = 0;
    if (!g_pInput) return;
    g_pInput->Joypad_Poll();  // its changes come as events, read with the others
    for (int i = 0; i < g_pInput->GetEventsCount() && s_nTickEvents < 2 * TICK_EVENTS_MAX; ++i)
        if (const VX_INPUT_EVENT_TYPE* pEvent = g_pInput->GetEvent(i)) s_aTickEvents[s_nTickEvents++] = *pEvent;
    s_nTickEvents += g_pInput->GetDroppedEvents(s_aTickEvents + s_nTickEvents, 2 * TICK_EVENTS_MAX - s_nTickEvents);
}

// A tick whose step read no events (a transition before its fade-in, the Esc request) keeps the releases
// that the last tick left to the next playing step, as the transition keeps its own.
void FinishTickEvents() {
    if (!s_bTickEventsRead)
        for (int i = 0; i < s_nLeftIn; ++i)
            if (IsRelease(s_aTickEvents[i])) HoldOver(s_aTickEvents[i]);
    s_nTickEvents = 0;
    s_nLeftIn = 0;
}

// The index of a press's or release's key, mouse button or joypad code among all of them; -1 for others.
constexpr int CUT_CODES = VX_INPUT_KEYS + VX_INPUT_MOUSE_CODES + VX_INPUT_JOYPAD_STATES;
int CutIndex(const VX_INPUT_EVENT_TYPE& event) {
    int nBase = 0, nCount = 0;
    switch (event.nType) {
        case VX_INPUT_EVENT_KEYDOWN:
        case VX_INPUT_EVENT_KEYUP: nBase = 0, nCount = VX_INPUT_KEYS; break;
        case VX_INPUT_EVENT_MOUSEDOWN:
        case VX_INPUT_EVENT_MOUSEUP: nBase = VX_INPUT_KEYS, nCount = VX_INPUT_MOUSE_CODES; break;
        case VX_INPUT_EVENT_JOYPADDOWN:
        case VX_INPUT_EVENT_JOYPADUP: nBase = VX_INPUT_KEYS + VX_INPUT_MOUSE_CODES, nCount = VX_INPUT_JOYPAD_STATES; break;
        default: return -1;
    }
    return event.nCode >= 0 && event.nCode < nCount ? nBase + event.nCode : -1;
}

// A playing tick takes one change of each key, button or joypad code: its presses (a key's repeats
// included), or its releases. The rest of that code's events, from its next change on, are left in their
// order for the next ticks, so that a slow frame that holds several changes of a key plays them as a
// player made them: Jump let go and pressed again between two ticks ends the rise at this tick and is the
// Boots' jump at the next; a quick tap is held at this tick and let go at the next.
void CutTickEvents() {
    enum : uint8_t { NONE = 0, PRESSES, RELEASES, CUT };
    static uint8_t s_aRun[CUT_CODES];
    for (uint8_t& n : s_aRun) n = NONE;
    int nTaken = 0;
    for (int i = 0; i < s_nTickEvents; ++i) {
        const VX_INPUT_EVENT_TYPE& event = s_aTickEvents[i];
        const int nIndex = CutIndex(event);
        if (nIndex >= 0) {
            const uint8_t nRun = IsPress(event) ? PRESSES : RELEASES;
            if (s_aRun[nIndex] != NONE && s_aRun[nIndex] != nRun) s_aRun[nIndex] = CUT;
            if (s_aRun[nIndex] == CUT) {
                if (s_nLeft < TICK_EVENTS_MAX) s_aLeft[s_nLeft++] = event;
                continue;
            }
            s_aRun[nIndex] = nRun;
        }
        s_aTickEvents[nTaken++] = event;
    }
    s_nTickEvents = nTaken;
}

uint8_t DirectionCode() {
    const bool bUp = Held(INPUT_ACTION_UP), bDown = Held(INPUT_ACTION_DOWN);
    const bool bSide = Held(INPUT_ACTION_LEFT) || Held(INPUT_ACTION_RIGHT);
    uint8_t nCode = ATTACK_DIR_FORWARD;
    if (bUp && !bDown) nCode = bSide ? ATTACK_DIR_DIAGONAL_UP : ATTACK_DIR_UP;
    else if (bDown && !bUp) nCode = bSide ? ATTACK_DIR_DIAGONAL_DOWN : ATTACK_DIR_DOWN;
    if (g_Character.nAction != CHARACTER_FLY &&
        (nCode == ATTACK_DIR_DIAGONAL_DOWN || nCode == ATTACK_DIR_DOWN))
        nCode = ATTACK_DIR_FORWARD;
    return nCode;
}

// Exactly one of Left and Right: +1 for Right, -1 for Left; 0 for neither or both.
int32_t OneSide() {
    const bool bLeft = Held(INPUT_ACTION_LEFT), bRight = Held(INPUT_ACTION_RIGHT);
    if (bLeft == bRight) return 0;
    return bRight ? 1 : -1;
}

// The attack check that ends most action rules.
void AttackCheck(uint8_t nRuleAction) {
    if (!G_HasWeapon()) return;
    if (g_Character.nAction != CHARACTER_FLY && g_Character.nAttackKind != ATTACK_NONE) return;
    if (g_Character.nAction != nRuleAction) return;
    if (!Held(INPUT_ACTION_ATTACK) || !g_Character.bAttackReleased || !g_Character.bAttackReady) return;
    const uint8_t nDirection = DirectionCode();
    G_StartAttack(G_GetAttackKind(g_Character.nWeapon), nDirection);
    G_SetAttackAnimation(G_GetAttackAnimation(g_Character.nWeapon, nDirection));
    g_Character.bAttackReady = false;
    g_Character.bAttackReleased = false;
}

void Fly() {
    const bool bLeft = Held(INPUT_ACTION_LEFT), bRight = Held(INPUT_ACTION_RIGHT);
    const bool bUp = Held(INPUT_ACTION_UP), bDown = Held(INPUT_ACTION_DOWN);
    const float fH = bLeft == bRight ? 0.0f : (bRight ? CHARACTER_FLY_SPEED : -CHARACTER_FLY_SPEED);
    const float fV = bUp == bDown ? 0.0f : (bUp ? CHARACTER_FLY_SPEED : -CHARACTER_FLY_SPEED);
    G_SetCharacterAction(CHARACTER_FLY, fH, fV);
    G_SetCharacterAnimation(CHAR_ANIM_FLY);
    g_Character.bFlyRequest = false;
}

bool WantsFly() { return Owns(ITEM_WINGS) && g_Character.bFlyRequest; }

// Takes off when flight is wanted: true when the rule ends here.
bool FlyIfWanted() {
    if (!WantsFly()) return false;
    Fly();
    return true;
}

void StartJump(float fHorizontal, uint8_t nKind, float fMax) {
    G_SetCharacterAction(CHARACTER_JUMP, fHorizontal, JUMP_SPEED);
    G_SetCharacterAnimation(CHAR_ANIM_JUMP);
    g_Character.fJumpHeight = 0.0f;
    g_Character.fJumpMax = fMax;
    g_Character.nJumpKind = nKind;
    g_Character.bJumpReleased = false;
    g_Character.bRiseLocked = false;
}

bool JumpWanted() { return Held(INPUT_ACTION_JUMP) && g_Character.bJumpReleased; }

void StartWalk(int32_t nSide, float fVertical) {
    G_SetCharacterAction(CHARACTER_WALK, Sign(nSide > 0) * CHARACTER_WALK_SPEED, fVertical);
    G_SetCharacterAnimation(CHAR_ANIM_WALK);
    G_ResetCharacterAttack();
}

void StartRun(int32_t nSide) {
    g_Character.fRunSpeed = Sign(nSide > 0) * CHARACTER_RUN_START;
    G_SetCharacterAction(CHARACTER_RUN, g_Character.fRunSpeed, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_RUN);
    G_ResetCharacterAttack();
}

void RuleStand() {
    if (FlyIfWanted()) return;
    if (JumpWanted()) {
        StartJump(0.0f, JUMP_KIND_NORMAL, JUMP_MAX);
        return;
    }
    const int32_t nSide = OneSide();
    if (nSide != 0) {
        const bool bRight = nSide > 0;
        if (g_Character.nSlideState == SLIDE_SLIDING) {
            // Turning on a slippery platform: the first press the other way only turns round, the
            // second leaves the slide.
            if (bRight == g_Character.bFacingRight) return;
            ++g_Character.nSlideTurns;
            g_Character.bFacingRight = bRight;
            if (g_Character.nSlideTurns < 2) {
                G_SetCharacterAnimation(Held(INPUT_ACTION_RUN) ? CHAR_ANIM_RUN : CHAR_ANIM_WALK);
                return;
            }
            g_Character.nSlideState = SLIDE_NONE;
            g_Character.fSlideSpeed = 0.0f;
            g_Character.nSlideTurns = 0;
        }
        g_Character.bFacingRight = bRight;
        if (Held(INPUT_ACTION_RUN)) StartRun(nSide);
        else StartWalk(nSide, 0.0f);
        return;  // no attack check this tick
    }
    if (!Held(INPUT_ACTION_LEFT) && !Held(INPUT_ACTION_RIGHT) && Held(INPUT_ACTION_DOWN)) {
        G_SetCharacterAction(CHARACTER_DUCK, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_DUCK);
        G_ResetCharacterAttack();
    } else {
        if (g_CharacterAnimation.nAnimation != CHAR_ANIM_STAND) G_SetCharacterAnimation(CHAR_ANIM_STAND);
        P_StartSlideOnStand();
    }
    AttackCheck(CHARACTER_STAND);
}

void RuleWalk() {
    if (FlyIfWanted()) return;
    const int32_t nSide = OneSide();
    if (nSide == 0) {
        P_StandCharacter();
        return;
    }
    const bool bRight = nSide > 0;
    if (JumpWanted()) {
        const bool bSticky = g_Character.nSlideState == SLIDE_ON_STICKY;
        const float fSpeed = bSticky ? AIR_SPEED * 0.25f : AIR_SPEED;
        StartJump(Sign(bRight) * fSpeed, bSticky ? JUMP_KIND_STICKY : JUMP_KIND_NORMAL, JUMP_MAX);
        return;
    }
    if (!Held(INPUT_ACTION_RUN)) {
        if (bRight != g_Character.bFacingRight) G_ResetCharacterAttack();
        g_Character.fHorizontalSpeed = Sign(bRight) * CHARACTER_WALK_SPEED;
        g_Character.bFacingRight = bRight;
        AttackCheck(CHARACTER_WALK);
    } else {
        StartRun(nSide);
    }
}

void RuleRun() {
    if (FlyIfWanted()) return;
    const int32_t nSide = OneSide();
    if (nSide == 0) {
        P_StandCharacter();
        return;
    }
    const bool bRight = nSide > 0;
    float fMagnitude = std::fabs(g_Character.fRunSpeed) + RUN_GROWTH;
    // 50 steps of 0.002 from 0.02 are the top speed; the float sum may land a hair below it.
    if (fMagnitude > CHARACTER_RUN_TOP - 1e-5f) fMagnitude = CHARACTER_RUN_TOP;
    g_Character.fRunSpeed = g_Character.fRunSpeed < 0.0f ? -fMagnitude : fMagnitude;
    g_Character.fHorizontalSpeed = Sign(bRight) * fMagnitude;
    g_Character.bFacingRight = bRight;
    if (JumpWanted()) {
        const bool bSticky = g_Character.nSlideState == SLIDE_ON_STICKY;
        const float fSpeed = bSticky ? RUNNING_AIR_SPEED * 0.25f : RUNNING_AIR_SPEED;
        float fMax = RUNNING_JUMP_MAX * G_PercentF(CHARACTER_RUN_START, CHARACTER_RUN_TOP, fMagnitude);
        if (fMax < JUMP_MAX) fMax = JUMP_MAX;
        StartJump(Sign(bRight) * fSpeed, bSticky ? JUMP_KIND_STICKY_RUNNING : JUMP_KIND_RUNNING, fMax);
    } else if (Held(INPUT_ACTION_RUN)) {
        AttackCheck(CHARACTER_RUN);
    } else {
        // A walk started from a run keeps a small vertical speed (0.025), as the game always did.
        StartWalk(nSide, CHARACTER_WALK_SPEED);
    }
}

float AirSpeed(uint8_t nKind) {
    switch (nKind) {
        case JUMP_KIND_RUNNING: return RUNNING_AIR_SPEED;
        case JUMP_KIND_STICKY: return AIR_SPEED * 0.25f;
        case JUMP_KIND_STICKY_RUNNING: return RUNNING_AIR_SPEED * 0.25f;
        default: return AIR_SPEED;
    }
}

void AirControl(uint8_t nRuleAction) {
    const int32_t nSide = OneSide();
    if (nSide != 0) {
        g_Character.fHorizontalSpeed = Sign(nSide > 0) * AirSpeed(g_Character.nJumpKind);
        g_Character.bFacingRight = nSide > 0;
    } else {
        g_Character.fHorizontalSpeed = 0.0f;
    }
    AttackCheck(nRuleAction);
}

void RuleJump(uint8_t nAction) {
    g_Character.bJumpReleasedInAir = false;
    g_Character.bNormalJump = nAction == CHARACTER_JUMP;
    if (!g_Character.bRiseLocked) {
        if (FlyIfWanted()) return;
        if (!Held(INPUT_ACTION_JUMP)) {
            G_SetCharacterAction(CHARACTER_FALL, g_Character.fHorizontalSpeed, 0.0f);
            G_SetCharacterAnimation(CHAR_ANIM_FALL);
            return;
        }
    }
    AirControl(nAction);
}

void RuleFly() {
    if (WantsFly()) {
        G_SetCharacterAction(CHARACTER_FALL, g_Character.fHorizontalSpeed, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_FALL);
        g_Character.bFlyRequest = false;
        return;
    }
    const bool bLeft = Held(INPUT_ACTION_LEFT), bRight = Held(INPUT_ACTION_RIGHT);
    const bool bUp = Held(INPUT_ACTION_UP), bDown = Held(INPUT_ACTION_DOWN);
    g_Character.fHorizontalSpeed = bLeft == bRight ? 0.0f : (bRight ? CHARACTER_FLY_SPEED : -CHARACTER_FLY_SPEED);
    g_Character.fVerticalSpeed = bUp == bDown ? 0.0f : (bUp ? CHARACTER_FLY_SPEED : -CHARACTER_FLY_SPEED);
    if (bLeft != bRight) g_Character.bFacingRight = bRight;
    if (bUp != bDown) g_Character.bFacingUp = bUp;
    AttackCheck(CHARACTER_FLY);
}

void RuleFall() {
    g_Character.bFacingUp = false;
    if (FlyIfWanted()) return;
    if (Owns(ITEM_BOOTS) && g_Character.bJumpReleasedInAir && g_Character.bNormalJump && Held(INPUT_ACTION_JUMP)) {
        float fH = 0.0f;
        if (Held(INPUT_ACTION_RIGHT)) fH = AIR_SPEED;
        else if (Held(INPUT_ACTION_LEFT)) fH = -AIR_SPEED;
        G_SetCharacterAction(CHARACTER_BOUNCE_JUMP, fH, BOOTS_JUMP_SPEED);
        G_SetCharacterAnimation(CHAR_ANIM_BOUNCE_JUMP);
        g_Character.fJumpHeight = 0.0f;
        g_Character.fJumpMax = BOOTS_JUMP_MAX;
        g_Character.nJumpKind = JUMP_KIND_NORMAL;
        g_Character.bJumpReleased = false;
        g_Character.bNormalJump = false;
        g_Character.bJumpReleasedInAir = false;
        g_Character.bRiseLocked = false;
        return;
    }
    const int32_t nSide = OneSide();
    if (nSide != 0) {
        g_Character.fHorizontalSpeed = Sign(nSide > 0) * (g_Character.nJumpKind == JUMP_KIND_NORMAL ? AIR_SPEED : RUNNING_AIR_SPEED);
        g_Character.bFacingRight = nSide > 0;
    } else {
        g_Character.fHorizontalSpeed = 0.0f;
    }
    AttackCheck(CHARACTER_FALL);
}

void RuleClimb() {
    if (FlyIfWanted()) return;
    const int32_t nSide = OneSide();
    g_Character.fHorizontalSpeed = nSide * CLIMB_SPEED;
    if (nSide != 0) g_Character.bFacingRight = nSide > 0;
    const bool bUp = Held(INPUT_ACTION_UP), bDown = Held(INPUT_ACTION_DOWN);
    g_Character.fVerticalSpeed = bUp == bDown ? 0.0f : (bUp ? CLIMB_SPEED : -CLIMB_SPEED);
    if (bUp != bDown) g_Character.bFacingUp = bUp;
    const bool bStill = g_Character.fHorizontalSpeed == 0.0f && g_Character.fVerticalSpeed == 0.0f;
    if (bStill) {
        if (g_CharacterAnimation.nAnimation != CHAR_ANIM_CLIMB_STILL) G_SetCharacterAnimation(CHAR_ANIM_CLIMB_STILL);
    } else if (g_CharacterAnimation.nAnimation == CHAR_ANIM_CLIMB_STILL) {
        G_SetCharacterAnimation(CHAR_ANIM_CLIMB);
    }
}

void RuleRide() {
    g_Character.bFacingUp = true;
    const int32_t nSide = OneSide();
    if (nSide != 0) {
        g_Character.fHorizontalSpeed = Sign(nSide > 0) * (g_Character.nJumpKind == JUMP_KIND_NORMAL ? AIR_SPEED : RUNNING_AIR_SPEED);
        g_Character.bFacingRight = nSide > 0;
    } else {
        g_Character.fHorizontalSpeed = 0.0f;
    }
}

void RunActionRule() {
    switch (g_Character.nAction) {
        case CHARACTER_STAND: RuleStand(); break;
        case CHARACTER_WALK: RuleWalk(); break;
        case CHARACTER_RUN: RuleRun(); break;
        case CHARACTER_JUMP:
        case CHARACTER_BOUNCE_JUMP: RuleJump(g_Character.nAction); break;
        case CHARACTER_FLY: RuleFly(); break;
        case CHARACTER_FALL: RuleFall(); break;
        case CHARACTER_CLIMB: RuleClimb(); break;
        case CHARACTER_HURT:
        case CHARACTER_DIE: break;
        case CHARACTER_RIDE: RuleRide(); break;
        case CHARACTER_DUCK:
            if (!Held(INPUT_ACTION_DOWN)) P_StandCharacter();
            break;
        default:
            G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
            G_SetCharacterAnimation(CHAR_ANIM_STAND);
            G_ResetCharacterAttack();
            break;
    }
}

void CameraZoom() {
    if (Held(INPUT_ACTION_ZOOM_IN)) g_fCameraZoom -= ZOOM_STEP;
    if (Held(INPUT_ACTION_ZOOM_OUT)) g_fCameraZoom += ZOOM_STEP;
    if (g_fCameraZoom < ZOOM_MIN) g_fCameraZoom = ZOOM_MIN;
    if (g_fCameraZoom > ZOOM_MAX) g_fCameraZoom = ZOOM_MAX;
    if (Held(INPUT_ACTION_CAMERA_DEFAULT)) g_fCameraZoom = ZOOM_MAX;
}

// One release event of the playing step, matched against the bindings of its kind.
void ReleaseEvent(const VX_INPUT_EVENT_TYPE* pEvent) {
    if (!pEvent || !IsRelease(*pEvent)) return;
    if (BindingMatches(INPUT_ACTION_JUMP, *pEvent)) {
        g_Character.bJumpReleased = true;
        if (Owns(ITEM_BOOTS)) g_Character.bJumpReleasedInAir = true;
    }
    if (BindingMatches(INPUT_ACTION_FLY, *pEvent) && Owns(ITEM_WINGS) && g_Character.nAction != CHARACTER_RIDE &&
        !(g_Character.nAction == CHARACTER_BOUNCE_JUMP && g_Character.bRiseLocked))
        g_Character.bFlyRequest = true;
    if (BindingMatches(INPUT_ACTION_ATTACK, *pEvent)) {
        g_Character.bAttackReleased = true;
        if (g_GuideTalk.bTalkRequest) G_StartGuideTalk();
    }
    if (BindingMatches(INPUT_ACTION_PREV_WEAPON, *pEvent)) G_PrevWeapon();
    if (BindingMatches(INPUT_ACTION_NEXT_WEAPON, *pEvent)) G_NextWeapon();
}

// The releases held over from the ticks that read no events come first, then those of this tick (a quick
// tap's release is left by CutTickEvents for the tick after its press).
void ReleaseEvents() {
    for (int k = 0; k < s_nHeldReleases; ++k) ReleaseEvent(&s_aHeldReleases[k]);
    s_nHeldReleases = 0;
    if (!g_pInput) return;
    const int nCount = ReadTickEvents();
    for (int i = 0; i < nCount; ++i) ReleaseEvent(&s_aTickEvents[i]);
}

void PlayingStep() {
    CutTickEvents();
    if (!G_PollInputActions()) return;
    if (g_bFreeFly) {
        G_FreeFlyControl();
        return;
    }
    if (g_GameState == GAME_STATE_CUTSCENE) {
        if (Held(INPUT_ACTION_ATTACK) || Held(INPUT_ACTION_JUMP) || Held(INPUT_ACTION_RUN)) {
            if (CEntityCutscene* pCutscene = G_GetRunningCutscene()) pCutscene->DismissMessage();
        }
        HoldOverReleases();
        return;
    }
    RunActionRule();
    CameraZoom();
    ReleaseEvents();
    ClearEvents();
    ++g_Character.nActionTicks;
}

void DeathScreenStep() {
    if (g_Inventory.nLives != 0) return;
    G_PollInputActions();
    if (!g_pInput) return;
    const int nCount = ReadTickEvents();
    for (int i = 0; i < nCount; ++i) {
        const VX_INPUT_EVENT_TYPE* pEvent = &s_aTickEvents[i];
        if (!IsRelease(*pEvent)) continue;
        if (BindingMatches(INPUT_ACTION_UP, *pEvent) && g_nDeathChoice == DEATH_CHOICE_EXIT)
            g_nDeathChoice = DEATH_CHOICE_CONTINUE;
        else if (BindingMatches(INPUT_ACTION_DOWN, *pEvent) && g_nDeathChoice == DEATH_CHOICE_CONTINUE)
            g_nDeathChoice = DEATH_CHOICE_EXIT;
        else if (BindingMatches(INPUT_ACTION_ATTACK, *pEvent) ||
                 (pEvent->nType == VX_INPUT_EVENT_KEYUP && pEvent->nCode == KEY_ENTER)) {
            if (g_nDeathChoice == DEATH_CHOICE_CONTINUE) g_nDeathChoice = DEATH_CHOICE_CONTINUE_CHOSEN;
            else if (g_nDeathChoice == DEATH_CHOICE_EXIT) g_nDeathChoice = DEATH_CHOICE_EXIT_CHOSEN;
        }
    }
    ClearEvents();
}

// Keys still down when the guide's first page became readable: letting go of one of them turns no page,
// or the first page would go by unread.
KEYS_HELD_INTO_TYPE s_KeysHeldIntoTalk;

void GuideTalkStep() {
    if ((g_GuideTalk.nPhase == GUIDE_TALK_FADE_IN || g_GuideTalk.nPhase == GUIDE_TALK_HOLD) && g_pInput)
        s_KeysHeldIntoTalk.Note();
    if (g_GuideTalk.nPhase == GUIDE_TALK_READING && g_GuideTalk.nPage != -1) {
        G_PollInputActions();
        bool bRelease = false;
        const int nCount = ReadTickEvents();
        for (int i = 0; i < nCount; ++i)
            if (!s_KeysHeldIntoTalk.Holds(s_aTickEvents[i]) && IsRelease(s_aTickEvents[i])) bRelease = true;
        if (bRelease) {
            ClearEvents();
            ++g_GuideTalk.nPage;
            const int32_t nPages = g_GuideTalk.pGuide ? g_GuideTalk.pGuide->GetPageCount() : 0;
            if (g_GuideTalk.nPage >= nPages) g_GuideTalk.nPage = -1;
            return;
        }
    }
    ClearEvents();
}

// Keys already down when the summary came up: their auto-repeated presses are no answer to "any key". The
// set belongs to one level completion (its time).
KEYS_HELD_INTO_TYPE s_KeysHeldIntoSummary;
uint64_t s_nKeysHeldFor = 0;

void NoteKeysHeldIntoSummary() {
    s_nKeysHeldFor = g_LevelStats.nCompleteTime;
    s_KeysHeldIntoSummary.Note();
}

// A press that answers the summary: a mouse button or joypad press, or a key down of a key that was up.
bool IsSummaryPress(const VX_INPUT_EVENT_TYPE& event) {
    return !s_KeysHeldIntoSummary.Holds(event) && IsPress(event);
}

void LevelCompleteStep() {
    if (!g_pInput) return;
    if (G_TimerGetMilliseconds() - g_LevelStats.nCompleteTime <= LEVEL_COMPLETE_INPUT_DELAY) {
        NoteKeysHeldIntoSummary();
        ClearEvents();
        return;
    }
    if (s_nKeysHeldFor != g_LevelStats.nCompleteTime) NoteKeysHeldIntoSummary();
    G_PollInputActions();
    bool bPress = false;
    const int nCount = ReadTickEvents();
    for (int i = 0; i < nCount && !bPress; ++i) bPress = IsSummaryPress(s_aTickEvents[i]);
    if (bPress) {
        for (bool& bReveal : g_LevelStats.abReveal) bReveal = false;
        g_PendingExit = true;
    }
    ClearEvents();
}

void RunControlStep() {
    if (G_WatchEscRequest()) return;
    switch (g_GameState) {
        case GAME_STATE_TRANSITION:
            if (!(g_Transition.nPhase == TRANSITION_FADE_IN && g_ScreenFade > 0.1f)) {
                G_ClearInputActions();
                HoldOverReleases();
                return;
            }
            PlayingStep();
            return;
        case GAME_STATE_DEATH: DeathScreenStep(); return;
        case GAME_STATE_GUIDE_TALK: GuideTalkStep(); return;
        case GAME_STATE_LEVEL_COMPLETE: LevelCompleteStep(); return;
        case GAME_STATE_DEMO_COMPLETE: G_PollInputActions(); return;
        default: PlayingStep(); return;
    }
}

// The control's trace, for tests that play the real program through the window system: with SOMNARA_TRACE
// set in the environment, every tick whose game state, character action or sign of vertical speed
// differs from the last traced one writes "trace: tick N state S action A rising|falling|level" on standard
// error (N counts the ticks). What a test reads there is the game's own state, whatever the frame rate.
void TraceTick() {
    static const bool s_bTrace = std::getenv("SOMNARA_TRACE") != nullptr;
    static uint64_t s_nTicks = 0;
    static int s_nLast[3] = {-1, -1, -2};
    if (!s_bTrace) return;
    ++s_nTicks;
    const float fVertical = g_Character.fVerticalSpeed;
    const int aNow[3] = {g_GameState, g_Character.nAction, fVertical > 0.0f ? 1 : (fVertical < 0.0f ? -1 : 0)};
    if (aNow[0] == s_nLast[0] && aNow[1] == s_nLast[1] && aNow[2] == s_nLast[2]) return;
    for (int i = 0; i < 3; ++i) s_nLast[i] = aNow[i];
    static const char* const aMotion[3] = {"falling", "level", "rising"};
    std::fprintf(stderr, "trace: tick %llu state %d action %d %s\n", static_cast<unsigned long long>(s_nTicks), aNow[0],
                 aNow[1], aMotion[aNow[2] + 1]);
}

// Every tick leaves the queue empty, also in the states whose step reads no events (the end page, a
// transition, the death screen with lives left): a queue left to fill holds 31 events, and from then on
// every key, Esc included, is dropped before it reaches the key states. The releases a later playing step
// still reads were held over by the transition and cutscene steps.
void ControlStep() {
    GatherTickEvents();
    RunControlStep();
    FinishTickEvents();
    ClearEvents();
    TraceTick();
}

// Wraps an angle into 0 .. 6.28308 as the free flight keeps it.
float WrapAngle(float f) {
    if (f < 0.0f) return FULL_TURN - std::fabs(f);
    if (f > FULL_TURN) return f - FULL_TURN;
    return f;
}

float s_fFreePitch = 0.0f;
float s_fFreeHeading = 0.0f;

}  // namespace

void G_ResetCharacter() {
    g_Character = StartRecord();
    for (uint8_t& n : g_aInputActions) n = 0;
    s_nHeldReleases = 0;
    s_nLeft = 0;
    P_ResetCharacterAnimation();
    P_ResetCharacterDraw();
    P_ResetCharacterPose();
}

void G_ForgetHeldReleases() {
    auto forget = [](const VX_INPUT_EVENT_TYPE& event) {
        if (!IsRelease(event)) return;
        if (BindingMatches(INPUT_ACTION_JUMP, event)) g_Character.bJumpReleased = true;
        if (BindingMatches(INPUT_ACTION_ATTACK, event)) g_Character.bAttackReleased = true;
    };
    for (int k = 0; k < s_nHeldReleases; ++k) forget(s_aHeldReleases[k]);
    for (int k = 0; k < s_nLeft; ++k) forget(s_aLeft[k]);
    s_nHeldReleases = 0;
    s_nLeft = 0;
}

void G_SetCharacterAction(uint8_t nAction, float fHorizontal, float fVertical) {
    g_Character.nAction = nAction;
    g_Character.nActionTicks = 0;
    g_Character.fHorizontalSpeed = fHorizontal;
    g_Character.fVerticalSpeed = fVertical;
    if (fHorizontal != 0.0f) g_Character.bFacingRight = fHorizontal > 0.0f;
    if (fVertical != 0.0f) g_Character.bFacingUp = fVertical > 0.0f;
    if (nAction == CHARACTER_FLY) {
        if (g_pGameMap) g_pGameMap->SetLevelFlagCollision(0);
        g_CharacterDraw.fFlightBob = 0.0f;
        g_CharacterDraw.fFlightBobStep = 0.0025f;
    } else if (g_pGameMap) {
        g_pGameMap->SetLevelFlagCollision(1);
    }
    if (nAction == CHARACTER_CLIMB || nAction == CHARACTER_RIDE) {
        G_StartAttack(ATTACK_NONE, ATTACK_DIR_FORWARD);
        g_Character.bAttackReady = true;
        g_Character.bWeaponVisible = false;
    } else {
        g_Character.bAttackReady = true;
        g_Character.bWeaponVisible = true;
    }
    if (nAction == CHARACTER_JUMP || nAction == CHARACTER_BOUNCE_JUMP) G_PlaySound(SOUND_JUMP);
    else if (nAction == CHARACTER_DIE) G_PlaySound(SOUND_DEATH);
    else if (nAction == CHARACTER_HURT) G_PlaySound(SOUND_HURT);
}

void P_StandCharacter() {
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_SetCharacterAnimation(CHAR_ANIM_STAND);
    P_StartSlideOnStand();
    G_ResetCharacterAttack();
}

void P_StartSlideOnStand() {
    if (g_Character.nSlideState == SLIDE_ON_SLIPPERY || g_Character.nSlideState == SLIDE_ON_STICKY)
        g_Character.nSlideState = SLIDE_SLIDING;
}

void G_StartAttack(uint8_t nKind, uint8_t nDirection) {
    g_Character.nAttackKind = nKind;
    g_Character.nAttackDirection = nDirection;
    g_Character.nAttackTicks = 0;
    g_Character.bAttackHit = false;
    switch (nKind) {
        case ATTACK_MACE:
            g_WeaponPose.maceBox.Infinity();
            G_PlaySound(g_Character.nAction == CHARACTER_STAND ? SOUND_ATTACK_MACE1 : SOUND_ATTACK_MACE2);
            break;
        case ATTACK_MAGIC_SHOT:
            g_WeaponPose.magicShotBox.Infinity();
            G_PlaySound(SOUND_ATTACK_MAGICSHOT);
            break;
        case ATTACK_CANNON:
            G_PlaySound(SOUND_ATTACK_CANNON);
            break;
        default:
            break;
    }
}

void G_ResetCharacterAttack() {
    g_Character.nAttackKind = ATTACK_NONE;
    g_Character.nAttackDirection = 0;
    g_Character.nAttackTicks = 0;
    g_Character.bAttackHit = false;
    g_WeaponPose.maceBox.Infinity();
    g_WeaponPose.magicShotBox.Infinity();
    g_Character.bAttackReady = true;
    G_RestoreArmAnimation();
}

bool G_HasWeapon() { return Owns(ITEM_MACE) || Owns(ITEM_MAGIC_SHOT) || Owns(ITEM_CANNON); }

uint8_t G_GetAttackKind(uint8_t nWeapon) {
    switch (nWeapon) {
        case ITEM_MACE: return ATTACK_MACE;
        case ITEM_MAGIC_SHOT: return ATTACK_MAGIC_SHOT;
        case ITEM_CANNON: return ATTACK_CANNON;
        default: return ATTACK_NONE;
    }
}

uint8_t G_GetAttackAnimation(uint8_t nWeapon, uint8_t nDirection) {
    switch (nWeapon) {
        case ITEM_MACE:
            return g_Character.fHorizontalSpeed == 0.0f ? CHAR_ANIM_MACE_STANDING : CHAR_ANIM_MACE_MOVING;
        case ITEM_MAGIC_SHOT:
            switch (nDirection) {
                case ATTACK_DIR_DIAGONAL_UP: return CHAR_ANIM_MAGIC_DIAGONAL_UP;
                case ATTACK_DIR_UP: return CHAR_ANIM_MAGIC_UP;
                case ATTACK_DIR_DIAGONAL_DOWN: return CHAR_ANIM_MAGIC_DIAGONAL_DOWN;
                default: return CHAR_ANIM_MAGIC_FORWARD;
            }
        case ITEM_CANNON:
            switch (nDirection) {
                case ATTACK_DIR_DIAGONAL_UP: return CHAR_ANIM_CANNON_DIAGONAL_UP;
                case ATTACK_DIR_UP: return CHAR_ANIM_CANNON_UP;
                case ATTACK_DIR_DIAGONAL_DOWN: return CHAR_ANIM_CANNON_DIAGONAL_DOWN;
                default: return CHAR_ANIM_CANNON_FORWARD;
            }
        default:
            return CHAR_ANIM_STAND;
    }
}

void G_PrevWeapon() {
    if (g_Character.nWeapon == ITEM_MAGIC_SHOT) {
        if (Owns(ITEM_MACE)) {
            g_Character.nWeapon = ITEM_MACE;
            g_WeaponPose.maceBox.Infinity();
        }
    } else if (g_Character.nWeapon == ITEM_CANNON) {
        if (Owns(ITEM_MAGIC_SHOT)) {
            g_Character.nWeapon = ITEM_MAGIC_SHOT;
            g_WeaponPose.magicShotBox.Infinity();
        } else if (Owns(ITEM_MACE)) {
            g_Character.nWeapon = ITEM_MACE;
        }
    } else {
        return;
    }
    G_ResetCharacterAttack();
}

void G_NextWeapon() {
    if (g_Character.nWeapon == ITEM_MACE) {
        if (Owns(ITEM_MAGIC_SHOT)) {
            g_Character.nWeapon = ITEM_MAGIC_SHOT;
        } else if (Owns(ITEM_CANNON)) {
            g_Character.nWeapon = ITEM_CANNON;
            G_DeactivateCannonShots();
        }
    } else if (g_Character.nWeapon == ITEM_MAGIC_SHOT) {
        if (Owns(ITEM_CANNON)) {
            g_Character.nWeapon = ITEM_CANNON;
            G_DeactivateCannonShots();
        }
    } else {
        return;
    }
    G_ResetCharacterAttack();
}

bool G_PollInputActions() {
    if (!g_pInput) return false;  // the joypads were polled as the tick gathered its events
    for (int32_t i = 0; i < CHARACTER_INPUT_ACTION_COUNT; ++i) {
        const uint16_t nCode = g_aKeyBindings[i];
        bool bDown;
        if (nCode & BINDING_MOUSE) bDown = g_pInput->GetMouseState(nCode - BINDING_MOUSE);
        else if (nCode & BINDING_JOYPAD) bDown = g_pInput->GetJoypadState(nCode - BINDING_JOYPAD);
        else bDown = g_pInput->GetKeyboardState(nCode);
        g_aInputActions[i] = bDown ? 1 : 0;
    }
    // A binding with events in this tick is held as they say: a press counts even when its release followed
    // before this tick (a quick tap is a press, not only a key still down now; the playing tick reads its
    // release at the next tick), and a release taken at this tick, whose key a later press of the same
    // slow frame holds again, is up here (the press is the next tick's).
    const int nCount = ReadTickEvents();
    bool aSeen[CHARACTER_INPUT_ACTION_COUNT] = {};
    for (int e = 0; e < nCount; ++e) {
        if (!IsPress(s_aTickEvents[e]) && !IsRelease(s_aTickEvents[e])) continue;
        for (int32_t i = 0; i < CHARACTER_INPUT_ACTION_COUNT; ++i) {
            if (!BindingMatches(i, s_aTickEvents[e])) continue;
            if (!aSeen[i]) g_aInputActions[i] = 0;
            aSeen[i] = true;
            if (IsPress(s_aTickEvents[e])) g_aInputActions[i] = 1;
        }
    }
    return true;
}

void G_ClearInputActions() {
    if (g_pInput) g_pInput->ClearStates();
    for (uint8_t& n : g_aInputActions) n = 0;
}

void G_RunCharacterControl() {
    if (g_ControlTickTimer.GetElapsedTimeF() <= CONTROL_TICK) return;
    g_ControlTickTimer.Reset();
    ControlStep();
}

void G_BeginFreeFly() {
    if (!g_GameCamera || !g_pGameMap) return;
    *g_GameCamera = *g_pGameMap->GetMapCamera();
    s_fFreePitch = g_GameCamera->GetPitch();
    s_fFreeHeading = g_GameCamera->GetHeading();
}

void G_FreeFlyControl() {
    if (!g_pInput || !g_GameCamera) return;
    CCamera* pCamera = g_GameCamera;
    const bool bFine = g_pInput->GetKeyboardState(KEY_RIGHT_SHIFT);
    const bool bFast = g_pInput->GetKeyboardState(KEY_RIGHT_CONTROL);
    bool bSkipLook = false;
    const int nCount = ReadTickEvents();
    for (int i = 0; i < nCount; ++i) {
        const VX_INPUT_EVENT_TYPE* pEvent = &s_aTickEvents[i];
        if (pEvent->nType == VX_INPUT_EVENT_KEYDOWN) {
            switch (pEvent->nCode) {
                case KEY_ENTER:
                    s_fFreePitch = s_fFreeHeading = 0.0f;
                    pCamera->SetPos(CVector3(0.0f, 0.0f, 0.0f));
                    pCamera->SetVelocityDirectional(0.0f);
                    bSkipLook = true;
                    break;
                case KEY_HOME:
                    s_fFreePitch = s_fFreeHeading = 0.0f;
                    bSkipLook = true;
                    break;
                case KEY_UP: pCamera->SetVelocityDirectional(bFine ? 0.01f : (bFast ? 10.0f : 1.0f)); break;
                case KEY_DOWN: pCamera->SetVelocityDirectional(bFine ? -0.01f : (bFast ? -10.0f : -1.0f)); break;
                case KEY_LEFT: pCamera->SetVelocityXAxis(bFine ? -0.01f : -1.0f); break;
                case KEY_RIGHT: pCamera->SetVelocityXAxis(bFine ? 0.01f : 1.0f); break;
                case KEY_PAGE_UP: pCamera->SetVelocityYAxis(bFine ? -0.01f : -1.0f); break;
                case KEY_PAGE_DOWN: pCamera->SetVelocityYAxis(bFine ? 0.01f : 1.0f); break;
                default: break;
            }
        } else if (pEvent->nType == VX_INPUT_EVENT_KEYUP) {
            switch (pEvent->nCode) {
                case KEY_UP:
                case KEY_DOWN: pCamera->SetVelocityDirectional(0.0f); break;
                case KEY_LEFT:
                case KEY_RIGHT: pCamera->SetVelocityXAxis(0.0f); break;
                case KEY_PAGE_UP:
                case KEY_PAGE_DOWN: pCamera->SetVelocityYAxis(0.0f); break;
                default: break;
            }
        }
    }
    pCamera->VelInc();
    g_pInput->ClearEvents();
    if (!bSkipLook) {
        const POINT_TYPE diff = g_pInput->GetMouseDiff();
        s_fFreeHeading = WrapAngle(s_fFreeHeading + static_cast<float>(diff.x) * g_fInputSensitivity);
        s_fFreePitch = WrapAngle(s_fFreePitch + static_cast<float>(diff.y) * g_fInputSensitivity);
    }
    pCamera->SetPitch(s_fFreePitch);
    pCamera->SetHeading(s_fFreeHeading);
    s_fFreePitch = pCamera->GetPitch();
    s_fFreeHeading = pCamera->GetHeading();
}
