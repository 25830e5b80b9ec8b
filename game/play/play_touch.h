// Touch points: up to 16 points in the world, registered by enemies for their flying shots, that call back
// while the character's world box contains them. The callback's two arguments are pointer-sized, so an
// enemy host can ride in one of them.
//
// Slots are fixed (no allocation). Level start and restart clear them all.
#ifndef PLAY_TOUCH_H
#define PLAY_TOUCH_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_vector.h"

inline constexpr int32_t TOUCH_POINT_COUNT = 16;
inline constexpr int32_t TOUCH_POINT_FREE = -1;

// Called with the slot's two arguments while the point lies inside the character's world box.
typedef void (*TOUCH_POINT_FUNC)(uintptr_t nArg1, uintptr_t nArg2);

// One slot, or a caller's copy of it (the handle G_RemoveTouchPoint takes back).
struct TOUCH_POINT_TYPE {
    int32_t nId;          // the slot index 0-15; -1 = free (or a request that found no free slot)
    CVector3 vPosition;   // world space
    TOUCH_POINT_FUNC pfnCallback;
    uintptr_t nArg1;
    uintptr_t nArg2;

    // Only the position vector is constructed; the other fields are left as they are.
    TOUCH_POINT_TYPE() {}
    TOUCH_POINT_TYPE(const TOUCH_POINT_TYPE& other) = default;
    TOUCH_POINT_TYPE& operator=(const TOUCH_POINT_TYPE& other) = default;
};

// Takes the first free slot: callback and arguments stored, position (0, 0, 0), id = the slot index, and
// returns a copy of it. With all 16 taken the copy has id -1 (and the callback and arguments asked for)
// and nothing is stored.
TOUCH_POINT_TYPE G_AddTouchPoint(TOUCH_POINT_FUNC pfnCallback, uintptr_t nArg1, uintptr_t nArg2);
// Moves slot i; indices outside 0-15 are ignored.
void G_SetTouchPointPosition(int32_t i, const CVector3& vPosition);
// Frees the slot named by the record's id, but only while that slot still holds the record's callback
// and arguments: a slot cleared by level start and taken by another owner since stays with its new
// owner. Null, ids outside 0-15 and a free slot are ignored.
void G_RemoveTouchPoint(const TOUCH_POINT_TYPE* pPoint);
// Frees all 16 slots (id -1, callback and arguments 0, position zero).
void G_ClearTouchPoints();
// Calls, slot by slot in order, every taken slot with a callback whose position lies inside the
// character's world box. The world step runs it in the playing state only.
void G_ProcessTouchPoints();
// The same test against any box (the character's world box in the game).
void G_ProcessTouchPointsInBox(const CAABB& box);
// Read-only view of slot i (null outside 0-15).
const TOUCH_POINT_TYPE* G_GetTouchPoint(int32_t i);

#endif
