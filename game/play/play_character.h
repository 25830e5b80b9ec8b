// The character: its action record and control, its five animation tracks with the turn along the track
// and the body box, its weapon pose (hit boxes and cannon muzzle), its drawing, health and lives, and the
// three ways it is put into the map (level start, restart after a lost life, move to a spawn point).
//
// Everything here is plain global state of the gameplay, written only by the gameplay (game/play/) and
// read by the world, the entities and the enemies through the accessors below. Speeds are per 1/60 s world
// tick in track units; y points up; times are milliseconds of the core clock. Main thread only.
//
// Result codes: 1 ok, 0 failed (nothing changed), 3 bad argument or index.
#ifndef PLAY_CHARACTER_H
#define PLAY_CHARACTER_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_draw.h"
#include "game/play/play_attacks.h"
#include "game/world/world_collision.h"
#include "game/world/world_tracks.h"

// ----- Developer switches of the console -----

// Damage takes no health (the hurt reaction still runs).
extern uint8_t g_bGodMode;
// The character moves without collision.
extern uint8_t g_bNoWalls;
// The world step is skipped; the camera flies freely.
extern uint8_t g_bFreeFly;

// ----- Action record -----

enum CHARACTER_ACTION_ENUM : uint8_t {
    CHARACTER_STAND = 0,
    CHARACTER_WALK = 1,
    CHARACTER_RUN = 2,
    CHARACTER_JUMP = 3,
    CHARACTER_BOUNCE_JUMP = 4,
    CHARACTER_FLY = 5,
    CHARACTER_FALL = 6,
    CHARACTER_CLIMB = 7,
    CHARACTER_HURT = 9,
    CHARACTER_DIE = 10,
    CHARACTER_RIDE = 11,
    CHARACTER_DUCK = 12,
};

// Direction code from the four arrows (attacks aim with it).
enum ATTACK_DIRECTION_ENUM : uint8_t {
    ATTACK_DIR_FORWARD = 1,
    ATTACK_DIR_DIAGONAL_UP = 2,
    ATTACK_DIR_UP = 3,
    ATTACK_DIR_DIAGONAL_DOWN = 4,  // while flying only
    ATTACK_DIR_DOWN = 5,           // while flying only
};

// Jump kinds: air speed of the jump; the sticky-platform kinds (2, 3) move at a quarter.
enum JUMP_KIND_ENUM : uint8_t {
    JUMP_KIND_NORMAL = 0,
    JUMP_KIND_RUNNING = 1,
    JUMP_KIND_STICKY = 2,
    JUMP_KIND_STICKY_RUNNING = 3,
};

// Slide states set by slippery and sticky platforms.
enum SLIDE_STATE_ENUM : uint8_t {
    SLIDE_NONE = 0,
    SLIDE_ON_SLIPPERY = 1,
    SLIDE_SLIDING = 2,
    SLIDE_ON_STICKY = 3,
};

inline constexpr float CHARACTER_WALK_SPEED = 0.025f;
inline constexpr float CHARACTER_RUN_START = 0.02f;
inline constexpr float CHARACTER_RUN_TOP = 0.12f;
inline constexpr float CHARACTER_FLY_SPEED = 0.075f;
inline constexpr int32_t CHARACTER_INVULNERABLE_MS = 1000;
inline constexpr int32_t CHARACTER_HEALTH_AFTER_DEATH = 50;

// The character's action, speeds, jump, slide and attack state, and its place in the map.
struct CHARACTER_TYPE {
    uint8_t nAction;            // CHARACTER_ACTION_ENUM
    uint32_t nActionTicks;      // control ticks since the action was set
    float fHorizontalSpeed;     // signed, positive = right
    float fVerticalSpeed;       // positive = up
    bool bFacingRight;          // true at program start
    bool bFacingUp;             // last vertical direction of fly and climb
    float fRunSpeed;            // signed; 0.02 at program start
    float fJumpHeight;          // height climbed so far in this rise (the world step adds to it)
    float fJumpMax;             // where the rise ends
    uint8_t nJumpKind;          // JUMP_KIND_ENUM
    bool bNormalJump;           // the last jump was a jump, not a bounce: allows the Boots jump
    bool bJumpReleasedInAir;    // Jump was released while the Boots are owned
    bool bRiseLocked;           // the rise does not end when Jump is released (Bounce, stomp)
    bool bFlyRequest;           // Fly was released with the Wings owned
    bool bJumpReleased;         // Jump was released since the last jump (true at start)
    uint8_t nSlideState;        // SLIDE_STATE_ENUM
    float fSlideSpeed;
    uint8_t nSlideTurns;
    uint8_t nWeapon;            // ITEM_MACE, ITEM_MAGIC_SHOT or ITEM_CANNON; the Mace at start
    uint8_t nAttackKind;        // ATTACK_KIND_ENUM (play_attacks.h)
    uint8_t nAttackDirection;   // ATTACK_DIRECTION_ENUM (0 after a reset)
    uint32_t nAttackTicks;      // world ticks since the attack started (the attack step counts them)
    bool bAttackHit;            // the running attack has hit
    uint8_t nChainLength;       // links of the running magic shot, 0 to 15 (the attack step grows it)
    bool bAttackReady;          // an attack may start
    bool bAttackReleased;       // Attack was released since the last attack
    bool bWeaponVisible;        // the drawing shows the shield and weapon parts
    // Placement and health timing.
    int32_t nSector;            // sector the character is in; -1 outside all sectors
    CVector3 vRespawn;          // where a restart puts the character
    uint64_t nInvulnerableEnd;  // hurts are ignored before this time
    uint64_t nHurtStart;
    uint64_t nBlinkStart;
};

extern CHARACTER_TYPE g_Character;

// Puts the action record, the animation and draw state and the weapon pose back to the program's start
// (standing, facing right, Mace chosen, outside all sectors). Tests use it between cases.
void G_ResetCharacter();
// Forgets the releases the control holds over to its next tick (a quick tap's, or one made during a fade or
// a cutscene): she is placed somewhere new (a level start, a restart, a Spawn Point, another map), and what
// such a release does belongs to where it was made. What it arms stays: the key is up, so the next press of
// Jump or Attack acts.
void G_ForgetHeldReleases();

// Sets the action with both speeds: zeroes the action ticks, turns the facings by the non-zero speeds,
// switches the map's level-flag collision off while flying (and starts the flight bob) and on otherwise,
// cancels a running attack and hides the weapon for climbing and riding, plays the jump, hurt or death
// sound.
void G_SetCharacterAction(uint8_t nAction, float fHorizontal, float fVertical);

// ----- Attacks and weapons -----

// Starts an attack (kind 0 only stores): kind, direction, ticks 0, hit flag cleared, the weapon's hit box
// cleared, its sound.
void G_StartAttack(uint8_t nKind, uint8_t nDirection);
// No attack; both hit boxes cleared; attack ready; torso and arm tracks follow the head track again.
void G_ResetCharacterAttack();
// True when the Mace, Magic Shot or Cannon is owned.
bool G_HasWeapon();
// Attack kind of a weapon item: Mace 1, Magic Shot 2, Cannon 3, else 0.
uint8_t G_GetAttackKind(uint8_t nWeapon);
// Animation id of an attack with the weapon in the direction; 0 for other items.
uint8_t G_GetAttackAnimation(uint8_t nWeapon, uint8_t nDirection);
// The weapon switch (owned weapons only, no wrap-around).
void G_PrevWeapon();
void G_NextWeapon();

// The weapon pose of the current animation frame: the Mace and Magic Shot hit boxes (world space; cleared
// with CAABB::Infinity, a box that meets nothing) and the Cannon muzzle, plus the chain of the running
// magic shot that the drawing follows.
struct CHARACTER_WEAPON_POSE_TYPE {
    CAABB maceBox;
    CAABB magicShotBox;
    CVector3 vMuzzle;
    CVector3 vChainStart;  // the character position
    CVector3 vChainStep;   // one link's offset
    int32_t nLinks;        // links drawn (1 when the chain length is 0)
};

extern CHARACTER_WEAPON_POSE_TYPE g_WeaponPose;

// Works out the draw matrix of the current state (the turn along the track, the climbing or door turn,
// the flight bob) without stepping any draw-time animation.
void G_GetCharacterDrawMatrix(CMatrix* pOut);
// Recomputes the weapon pose of the current weapon at the arm track's frame with the current draw matrix
// (the Mace box, the Magic Shot chain and box while it attacks, the Cannon muzzle). The world step calls
// it after each animation update, the drawing before drawing the weapon, so the attacks always see the
// current pose, whether or not a frame is drawn. Nothing happens without a loaded character profile.
void G_UpdateCharacterPose();

// ----- Animation tracks -----

enum CHARACTER_TRACK_ENUM : int32_t {
    CHARACTER_TRACK_HEAD = 0,   // "head", "helmet"
    CHARACTER_TRACK_TORSO = 1,  // "armor", "torso"
    CHARACTER_TRACK_ARM = 2,    // "bicep_left", "forearm_left", "bicep_right", "forearm_right"
    CHARACTER_TRACK_LEG = 3,    // "thigh_left", "boot_left", "thigh_right", "boot_right", "cape"
    CHARACTER_TRACK_WING = 4,   // "wing_left", "wing_right"
    CHARACTER_TRACK_COUNT = 5,
};

// Animation ids of the character's table (see G_GetCharacterAnimationTable).
enum CHARACTER_ANIMATION_ENUM : uint8_t {
    CHAR_ANIM_STAND = 0,
    CHAR_ANIM_WALK = 1,
    CHAR_ANIM_RUN = 2,
    CHAR_ANIM_JUMP = 3,
    CHAR_ANIM_BOUNCE_JUMP = 4,
    CHAR_ANIM_FLY = 5,
    CHAR_ANIM_FALL = 6,
    CHAR_ANIM_CLIMB = 7,
    CHAR_ANIM_CLIMB_STILL = 8,
    CHAR_ANIM_UNUSED = 9,
    CHAR_ANIM_HURT = 10,
    CHAR_ANIM_DIE = 11,
    CHAR_ANIM_MACE_STANDING = 12,
    CHAR_ANIM_MACE_MOVING = 13,
    CHAR_ANIM_MAGIC_FORWARD = 14,
    CHAR_ANIM_MAGIC_DIAGONAL_UP = 15,
    CHAR_ANIM_MAGIC_UP = 16,
    CHAR_ANIM_MAGIC_DIAGONAL_DOWN = 17,
    CHAR_ANIM_CANNON_FORWARD = 18,
    CHAR_ANIM_CANNON_DIAGONAL_UP = 19,
    CHAR_ANIM_CANNON_UP = 20,
    CHAR_ANIM_CANNON_DIAGONAL_DOWN = 21,
    CHAR_ANIM_RIDE = 22,
    CHAR_ANIM_DUCK = 23,
    CHAR_ANIM_COUNT = 24,  // also the "nothing started yet" id
};

struct CHARACTER_ANIM_TRACK_TYPE {
    int32_t nFirst;
    int32_t nLast;
    int32_t nFrame;
    int32_t nLoops;
    int32_t nAnimation;
};

// Animation tracks and what the update derives from them.
struct CHARACTER_ANIMATION_STATE_TYPE {
    CHARACTER_ANIM_TRACK_TYPE aTracks[CHARACTER_TRACK_COUNT];
    uint8_t nAnimation;           // current animation id; CHAR_ANIM_COUNT at program start
    int32_t nArmRunSteps;         // run-step counters of the arm and leg tracks
    int32_t nLegRunSteps;
    CMatrix rotation;             // rotation about y by the character's yaw
    bool bHitBoxFromOtherFrame;   // the body's hit box is that of frame 231 or the duck frame
    CVector3 vPrevFootOffset;
    CVector3 vPrevBodyOffset;
};

extern CHARACTER_ANIMATION_STATE_TYPE g_CharacterAnimation;

// Starts the animation on the head, leg and wing tracks, and on the torso and arm tracks when no attack
// runs. Ids past the table, or without a loaded character profile, change nothing.
void G_SetCharacterAnimation(uint8_t nAnimation);
// Starts the animation on the torso and arm tracks.
void G_SetAttackAnimation(uint8_t nAnimation);
// Copies the head track into the torso and arm tracks.
void G_RestoreArmAnimation();
// The per-tick update: steps the tracks on their own 1/60 s and 1/30 s clocks, turns the character along
// its track and recomputes the world box and the turned body and foot points. Nothing happens without a
// loaded character profile.
void G_UpdateCharacterAnimation();

// The character's place on its sector's track (never null; meaningful once a level has started).
TRACK_POSITION_TYPE* G_GetCharacterMovement();
// The character's collision body (never null; its boxes are filled by the profile load and the update).
BODY_BOUNDS_TYPE* G_GetCharacterBounds();

// ----- Drawing -----

// Draw-time state of the character.
struct CHARACTER_DRAW_STATE_TYPE {
    bool bWingsShown;
    bool bWingsUnfolding;
    float fWingScale;      // 0 to 1
    float fFlightBob;      // -0.15 to 0.15
    float fFlightBobStep;
    bool bBlink;           // the visible half of the invulnerability blink (toggles at g_Character.nBlinkStart)
    int32_t nGlowStep;     // 0 to 31
    uint64_t nGlowTime;
    CMatrix drawMatrix;    // of the last G_PrepareCharacterDraw
};

extern CHARACTER_DRAW_STATE_TYPE g_CharacterDraw;

// Fills the four draw-option records (normal, dying, blink, glow). 1.
int G_InitCharacterDrawOptions();
// Once per drawn frame before G_DrawCharacter: light flags of the normal record, the wing and flight-bob
// animation, the draw matrix.
void G_PrepareCharacterDraw();
// Draws the body parts by track, the shield and the current weapon (updating the weapon pose). 1; 0
// without a loaded character profile.
int G_DrawCharacter();
// Draws the active cannon shots while the Cannon is the current, visible weapon. 1.
int G_DrawCannonShots();
// How many shots the last G_DrawCannonShots drew.
int32_t G_GetCannonShotsDrawn();
// Draws the character's world box in green without depth test (debug view).
void G_DrawCharacterBox();

// The four draw-option records of the character.
enum CHARACTER_DRAW_RECORD_ENUM : int32_t {
    CHARACTER_DRAW_NORMAL = 0,
    CHARACTER_DRAW_DYING = 1,
    CHARACTER_DRAW_BLINK = 2,
    CHARACTER_DRAW_GLOW = 3,
    CHARACTER_DRAW_RECORD_COUNT = 4,
};
// Record i (null out of range); the drawing passes these very records to the engine.
VX_DRAW_OPTIONS_TYPE* G_GetCharacterDrawOptions(int32_t i);

// ----- Damage, level start and restart -----

// Takes nAmount of health unless god mode is on; below 1 health the character dies: a life goes (not
// below 0), health becomes 50, the Gauntlet is lost, the die action and animation start. *pAlive (may be
// null) tells whether the character survived. Returns 1.
int G_DamageCharacter(int nAmount, uint8_t* pAlive);
// False while dying, else whether the invulnerability window after the last hurt has ended.
bool G_IsCharacterVulnerable();
// Damage from an enemy: ignored during a transition or while invulnerable; a survivor gets the hurt
// action and animation and 1000 ms of invulnerability.
void G_HurtCharacter(int nAmount);
// Starts the loaded map at its spawn point (entities reset, item rules of the level, full health,
// statistics cleared, music). 1; 0 without a map, entity set, spawn point, spawn object or usable track.
int G_StartLevel();
// Puts the character back at its respawn position after a lost life (entities reset, items and statistics
// kept). 1; 0 without a map, entity set or usable track.
int G_RestartLevel();
// Moves the character to spawn point nSpawn (a transition): the non-static entities of the sector it
// leaves are reset. 1; 3 without an entity set or for an index not below the spawn point count; 0 without
// a model, a valid spawn object or a usable track.
int G_MoveCharacterToSpawn(int32_t nSpawn);

// ----- Control -----

// Input action states (INPUT_ACTION_ENUM order), true while bound input is down.
inline constexpr int32_t CHARACTER_INPUT_ACTION_COUNT = 25;
extern uint8_t g_aInputActions[CHARACTER_INPUT_ACTION_COUNT];

// Polls the joypad and sets the 25 action states from the bindings. False without an input object.
bool G_PollInputActions();
// Clears the input object's device states (when there is one) and the 25 action states.
void G_ClearInputActions();
// One control step on its own 1/60 s tick (g_ControlTickTimer of the logic): the game state's input and
// the character's action rules. The logic frame calls it.
void G_ProcessCharacterControl();
// The same control tick (G_ProcessCharacterControl only calls it).
void G_RunCharacterControl();
// Free-flight camera steering from the queued input events.
void G_FreeFlyControl();
// Copies the map camera into the game camera as the start of free flight.
void G_BeginFreeFly();

#endif
