// The data records of the 16 enemy kinds.
//
// Every record starts with one common head (ENEMY_HEAD_TYPE): the enemy's place on its track, its level,
// hit points, damage figures, animation loop count, body part, hurt timing and facing. The shared message
// handlers and pieces of behaviour work on that head alone, so they serve every kind alike; each kind adds
// its own fields after it. Records are C++ objects: the binding allocates them through the core memory
// manager and value-initialises them (every field zero, embedded objects constructed); G_FreeEnemyData
// destroys them through the head's virtual destructor. The hosting Enemy Spawn owns its record.
//
// Units: distances in scene units along the track or in height, velocities per animation step (1/30 s),
// times in milliseconds of the core clock.
#ifndef ENEMY_RECORDS_H
#define ENEMY_RECORDS_H

#include <cstdint>

#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_particles.h"
#include "game/play/play_touch.h"
#include "game/world/world_tracks.h"

// The sub-type byte of an Enemy Spawn.
enum ENEMY_KIND_ENUM : uint8_t {
    ENEMY_KIND_MANEATER = 0,
    ENEMY_KIND_FLYING_EYE = 1,
    ENEMY_KIND_MUSHROOM = 2,
    ENEMY_KIND_CHEST = 3,
    ENEMY_KIND_KNIGHT = 4,
    ENEMY_KIND_SNAKE = 5,
    ENEMY_KIND_PORCUPINE = 6,
    ENEMY_KIND_TURTLE = 7,
    ENEMY_KIND_VINE_CLIMBER = 8,
    ENEMY_KIND_BUMBLE_BEE = 9,
    ENEMY_KIND_HAND = 10,
    ENEMY_KIND_CORPSE = 11,
    ENEMY_KIND_SWAMP_MONSTER = 12,
    ENEMY_KIND_JELLY = 13,
    ENEMY_KIND_JOKER = 14,
    ENEMY_KIND_LIONHEAD = 15,
    ENEMY_KIND_NONE = 255,
};
inline constexpr int ENEMY_KINDS = 16;

// The common head of every kind's record.
struct ENEMY_HEAD_TYPE {
    virtual ~ENEMY_HEAD_TYPE() = default;

    uint8_t nKind;                 // ENEMY_KIND_ENUM, set by the binding
    TRACK_POSITION_TYPE position;  // its current point's position is the enemy's position
    uint8_t nLevel;                // level index 0-2
    int32_t nHitPoints;            // current; every hit comes off these
    int32_t nMaxHitPoints;         // from the level (the Chest: its "hp"); Spawn copies them into nHitPoints
    int32_t nTouchDamage;          // answer to message 1000
    int32_t nShotDamage;           // the two shooters only
    int32_t nLoopCount;            // passes through the animation range being played
    int32_t nBodyPart;             // object index of the kind's main part (0 when missing)
    uint64_t nLastBlink;           // while hurt: when the blink flag last flipped
    uint64_t nStateChange;         // when the enemy last became hurt or dying, or returned from hurt
    uint32_t nPrevState;           // the state to return to after being hurt
    uint8_t bBlink;                // while hurt: draw with the hurt draw options
    CMatrix transform;             // rotation of the model about y (the facing)
    uint8_t bPlaced;               // 1 once the last spawn found a track; 0 keeps Update, Cull, Draw idle
    float fYOffset;                // "y_offset": raises the drawn enemy (0 for the kinds without the key)
};

// Patrol along the track: limits, speed and options from the text, walked distance and direction.
struct ENEMY_PATROL_TYPE {
    float fLeft;         // "move_left_max"; its absolute value is the reach back
    float fRight;        // "move_right_max"
    float fVelocity;     // "move_velocity", per animation step
    uint8_t bForward;    // "move_forward"; the enemy heads ahead while it equals bDirection
    uint8_t bWrap;       // "move_wrap"
    float fDistance;     // signed distance walked from the start point, ahead positive; 0 at spawn
    uint8_t bDirection;  // 1 at spawn
};

// Mushroom, Snake, Porcupine, Turtle, Corpse, Knight, Joker: a patrol.
struct WALKER_DATA_TYPE : ENEMY_HEAD_TYPE {
    ENEMY_PATROL_TYPE patrol;
};

struct KNIGHT_DATA_TYPE : WALKER_DATA_TYPE {
    int32_t nSwordPart;  // -1 when the model has no "knight_sword"
};

struct JOKER_DATA_TYPE : WALKER_DATA_TYPE {
    float fXOffset;
    float fZOffset;
    int32_t nStepCounter;  // animation steps since the last pop-up; survives a spawn
};

// Hand and Jelly stand where they spawn.
struct STANDING_DATA_TYPE : ENEMY_HEAD_TYPE {
    int32_t nStartFrameOffset;  // the Jelly's "start_frame_offset"
};

// Bumble Bee and Flying Eye: a patrol and a bob on an arc.
struct FLYER_DATA_TYPE : ENEMY_HEAD_TYPE {
    uint8_t bArc;
    float fArcVelocity;
    float fArcTop;
    float fArcBottom;  // the arc goes down to minus its absolute value
    ENEMY_PATROL_TYPE patrol;
    float fArcOffset;   // 0 at spawn
    uint8_t bArcRising; // 1 at spawn
};

struct CHEST_DATA_TYPE : ENEMY_HEAD_TYPE {
    float fDropYOffset;
};

struct MANEATER_DATA_TYPE : ENEMY_HEAD_TYPE {};

struct VINE_CLIMBER_DATA_TYPE : ENEMY_HEAD_TYPE {
    float fTop;          // "move_top_max"
    float fBottom;       // "move_bottom_max"; its absolute value is the reach down
    float fVelocity;     // "move_velocity", height per animation step
    uint8_t bDownward;   // "move_downward"; it climbs up while it equals bDirection
    uint8_t bWrap;       // "move_wrap"
    float fClimbOffset;  // height above the start; 0 at spawn
    uint8_t bDirection;  // 1 at spawn
};

// Lionhead and Swamp Monster: one shot at a time, a particle of the Shooter effect with a touch point.
struct SHOOTER_DATA_TYPE : ENEMY_HEAD_TYPE {
    // Frees the touch point the record still holds.
    ~SHOOTER_DATA_TYPE() override;

    CParticleSystem shot;
    VX_PARTICLE_SHOOTER_PARAMS shotSettings;
    CVector3 vShotOrigin;   // relative to the drawn position
    uint8_t bShotActive;    // 1 from the first shot of a life until the next spawn
    TOUCH_POINT_TYPE touch; // follows the shot; id -1 = none held
};

struct LIONHEAD_DATA_TYPE : SHOOTER_DATA_TYPE {
    ENEMY_PATROL_TYPE patrol;
    int32_t nBobCounter;      // ticks spent in the current bob phase
    int32_t nHighLowFrames;   // "y_highlow_frames"
    int32_t nBobPhase;        // 0-6
    int32_t nPrevBobPhase;
    float fBobOffset;
    float fHighLowVal;        // "y_highlow_val"
    float fHighLowValInc;     // "y_highlow_val_inc"
    float fShootDistance;     // "shoot_distance"
};

struct SWAMP_MONSTER_DATA_TYPE : SHOOTER_DATA_TYPE {
    uint8_t bFacingLeft;
};

#endif
