// Pieces of enemy behaviour that the kinds share: the kind's loaded profile, the animation clock, the hurt
// state, the spawn steps, the patrol along the track, the facing, the collision refresh, culling, drawing
// and the message handling of a hit. The kind files put them together with their own constants.
//
// Every routine works on the common record head (enemy_records.h). Animation steps run on the host's own
// clock at 1/30 s; hurt, dying and blink timing use the core clock in milliseconds. Angles are radians
// about y; the quarter and half turns are the 32-bit constants 1.57077 and 3.14154 the models were made for.
#ifndef ENEMY_SHARED_H
#define ENEMY_SHARED_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_draw.h"
#include "game/enemies/enemy_records.h"
#include "game/play/play_profiles.h"

class CEntityEnemySpawn;
class CFrustum;
class CModel;

inline constexpr double ENEMY_STEP_SECONDS = 1.0 / 30.0;
inline constexpr float ENEMY_QUARTER_TURN = 1.57077f;
inline constexpr float ENEMY_HALF_TURN = 3.14154f;
inline constexpr uint64_t ENEMY_HURT_MS = 1000;
inline constexpr uint64_t ENEMY_BLINK_MS = 25;
inline constexpr uint64_t ENEMY_DYING_DRAWN_MS = 500;
// Sound of a hit that leaves hit points (enemy_hit).
inline constexpr uint8_t ENEMY_SOUND_HIT = 20;

// What one Update, Cull or Draw works on: the host, its record and its loaded profile.
struct ENEMY_CONTEXT_TYPE {
    CEntityEnemySpawn* pHost;
    ENEMY_HEAD_TYPE* pHead;
    CModel* pModel;
    const PROFILE_ANIMATION_TYPE* pRanges;
    int32_t nRangeCount;
};

// The host's record and loaded profile slot. False (nothing to do) for a null host, no record or a slot
// not loaded; with bNeedPlaced also while the last spawn found no track.
bool G_GetEnemyContext(CEntityEnemySpawn* pHost, ENEMY_CONTEXT_TYPE* pContext, bool bNeedPlaced);
// The loaded slot of the kind and level, or null.
PROFILE_TYPE* G_GetEnemySlot(uint8_t nKind, uint8_t nLevel);
// Range i of the context (clamped to the last one).
const PROFILE_ANIMATION_TYPE& G_EnemyRange(const ENEMY_CONTEXT_TYPE& c, int32_t i);

// ----- Animation clock and states -----

// One tick of the clock: true on an animation step. Outside the hurt state a step schedules the next one
// 1/30 s on and advances the frame; while hurt the frame stands and every call is a step.
bool G_EnemyClock(const ENEMY_CONTEXT_TYPE& c, uint32_t nHurtState);
// The hurt state's blink and return: the blink flips every nBlinkMs, the previous state returns after
// 1000 ms.
void G_EnemyHurtStep(const ENEMY_CONTEXT_TYPE& c, uint64_t nBlinkMs);
// Frame past the range's last: back to its first, one more loop.
void G_EnemyWrapRange(const ENEMY_CONTEXT_TYPE& c, const PROFILE_ANIMATION_TYPE& range);

// ----- Spawn -----

// Spawn steps 1-3: frame, clock, state 0, stomp flag, counters and hit points, then the place on the track.
void G_EnemySpawnStart(const ENEMY_CONTEXT_TYPE& c, uint32_t nFrame, uint8_t bCanBeStomped);
// Places the record at the centre of the host's scene object (frame 0) on its sector's track; the record
// stays unplaced when the track cannot take it. True when placed.
bool G_EnemyPlace(CEntityEnemySpawn* pHost, ENEMY_HEAD_TYPE* pHead);
// The union of the named parts' boxes at frame 0 (the empty box (1e37, -1e37) when none is found); the
// first name's object index goes to *pFirst (-1 when missing; may be null).
CAABB G_EnemyPartsBox(CModel* pModel, const char* const* aszParts, int32_t nParts, int32_t* pFirst);
// The one-cell body collision map from the box, copied into the current map; the body part index.
void G_EnemySetBody(const ENEMY_CONTEXT_TYPE& c, const CAABB& box, int32_t nBodyPart);

// ----- Movement and facing -----

// True while the patrol heads towards the track's end.
inline bool G_PatrolAhead(const ENEMY_PATROL_TYPE& p) { return p.bForward == p.bDirection; }
// One patrol step (the caller checks for a step and a velocity other than 0).
void G_EnemyPatrolStep(CEntityEnemySpawn* pHost, ENEMY_HEAD_TYPE* pHead, ENEMY_PATROL_TYPE* pPatrol);
// The rotation about y by the base angle, turned with the track segment and its heading.
void G_EnemyFace(ENEMY_HEAD_TYPE* pHead, float fBase);
// Side of the character relative to the enemy: true when behind (towards the track start).
bool G_EnemyCharacterBehind(const ENEMY_HEAD_TYPE* pHead, const TRACK_POSITION_TYPE& character);
// The flattened distances from the start of the enemy's segment to the character and to the enemy; false
// when the map cannot give that point.
bool G_EnemySegmentDistances(const ENEMY_HEAD_TYPE* pHead, const TRACK_POSITION_TYPE& character, float* pCharacter,
                             float* pEnemy);

// ----- Collision, culling, drawing -----

// The current collision map from the body map: an extra box into its first cell (may be null), turned by
// fTurn when bTurn, moved by the body part's matrix at the current frame and then to vDrawn. Without that
// matrix the map keeps the untransformed body box.
void G_EnemyRefreshCollision(const ENEMY_CONTEXT_TYPE& c, const CAABB* pExtra, bool bTurn, float fTurn,
                             const CVector3& vDrawn);
// The current collision map of an enemy that stays where it was placed: the body map through the body
// part's matrix at the current frame, moved to the centre of the placed map's first cell (not turned).
// Without that matrix the map keeps the untransformed body box.
void G_EnemyRefreshFixedCollision(const ENEMY_CONTEXT_TYPE& c);
// Visible when there is no view frustum or the box is not wholly outside; never shadow-visible; near view.
void G_EnemyCullBox(CEntityEnemySpawn* pHost, const CFrustum* pView, const CAABB& box);
// The model's box at the current frame through the transform, moved to vDrawn.
CAABB G_EnemyModelBox(const ENEMY_CONTEXT_TYPE& c, const CVector3& vDrawn);
// Draws every drawable object of the model at the position and frame, through the matrix.
void G_EnemyDrawModel(CModel* pModel, const CVector3& vPosition, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                      const CMatrix* pExtra);
// Draws the model at vDrawn with the current frame and the transform: hurt with the hurt options while the
// blink flag is set, dying tinted with the colour for 500 ms, otherwise with the map's options.
void G_EnemyDraw(const ENEMY_CONTEXT_TYPE& c, const CVector3& vDrawn, uint32_t nHurtState, uint32_t nDyingState,
                 const VX_COLOR_RGBA_TYPE& dyingColor);

// The colour a dying enemy of the kind and level is tinted with.
VX_COLOR_RGBA_TYPE G_EnemyDyingColor(uint8_t nKind, uint8_t nLevel);

// ----- Hits -----

// The shared answer to a message: a hit takes hit points (hurt with sound 20, or dying with the drop at
// vDrop and the kill bookkeeping: result 0); 1000 the touch damage; 1001 whether touching hurts now.
// bSound 0 plays nothing on a hurt; bKillResult is what a killing hit answers.
int G_EnemyMessage(CEntityEnemySpawn* pHost, ENEMY_HEAD_TYPE* pHead, int nMessage, int nValue, uint32_t nHurtState,
                   uint32_t nDyingState, const CVector3& vDrop, bool bSound, int nKillResult);
// The enemy's position (its current track point).
inline const CVector3& G_EnemyPosition(const ENEMY_HEAD_TYPE* pHead) { return pHead->position.current.vPosition; }
// Half the height of the host's current collision map.
float G_EnemyHalfHeight(CEntityEnemySpawn* pHost);

#endif
