// Tracks and track positions. A track is a polyline through one sector (track t belongs to sector t - 1,
// track 0 to outside all sectors); the character and the enemies hold a TRACK_POSITION_TYPE on the track of
// their sector. x and z of a position follow the track, y is free. The operations are members of CGameMap
// (world_map.h), which owns the tracks.
#ifndef WORLD_TRACKS_H
#define WORLD_TRACKS_H

#include <cstdint>

#include "engine/math/vx_vector.h"

// Compass of eight direction codes about the vertical axis.
enum TRACK_DIRECTION_ENUM : uint8_t {
    TRACK_DIR_NEG_Z = 1,
    TRACK_DIR_NEG_Z_POS_X = 2,
    TRACK_DIR_POS_X = 3,
    TRACK_DIR_POS_X_POS_Z = 4,
    TRACK_DIR_POS_Z = 5,
    TRACK_DIR_POS_Z_NEG_X = 6,
    TRACK_DIR_NEG_X = 7,
    TRACK_DIR_NEG_X_NEG_Z = 8,
};

// A place on one segment (points nStart and nStart + 1) of a track. Sets nothing when constructed.
struct TRACK_POINT_TYPE {
    int32_t nStart;
    int32_t nEnd;          // always nStart + 1
    CVector3 vPosition;    // x and z on the segment's line; y free
    CVector3 vDirection;   // unit horizontal direction of the segment; (0, 0, 0) without horizontal length
};

// Where a mover is on its track. Sets nothing when constructed: instances live in zeroed storage and are
// valid once CGameMap::PlaceOnTrack has filled them on the current map.
struct TRACK_POSITION_TYPE {
    TRACK_POINT_TYPE current;
    TRACK_POINT_TYPE ahead;    // current advanced by fLookAhead
    CVector3 vDirection;       // unit vector from current to ahead; (0, 0, 0) when they coincide
    float fHeading;            // radians between the segment direction and vDirection, signed by the turn
    float fLookAhead;          // signed look-ahead distance (the character uses 3.0)
    int32_t nTrack;            // sector index + 1
};

#endif
