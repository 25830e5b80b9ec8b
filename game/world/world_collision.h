// Collision maps and body bounds.
//
// A collision map (CCollisionMap) is the solid shape of one entity: an outer box split into a grid of cells
// (at most 32 per axis as edited; any u8 is taken here), each cell a box of its own that may have been
// shrunk to the mesh points inside it. A body (BODY_BOUNDS_TYPE) is the character's collision shape: a hit
// box from the character model plus a body point and a foot point. G_CollideCollisionMap and G_CollideSlope
// test a body against a collision map or an entity's slope and report the touched sides (COLLIDE_*
// contact bits) and the depths of the touch. y points up; units are the scene's.
#ifndef WORLD_COLLISION_H
#define WORLD_COLLISION_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"

class CModel;
struct VMP_ENTITY_TYPE;

// Contact code bits of the collision tests. The horizontal bits are on the tested axis (X or Z, picked from
// the body's foot offset); 16 and 32 come alone.
enum COLLIDE_CODE_ENUM : uint8_t {
    COLLIDE_NONE = 0,
    COLLIDE_LOW = 1,       // the body overlaps the low face (it lies towards the negative side)
    COLLIDE_HIGH = 2,      // the body overlaps the high face
    COLLIDE_SIDES = 3,     // within or spanning on the tested axis
    COLLIDE_BOTTOM = 4,    // the body overlaps the bottom face (a ceiling)
    COLLIDE_TOP = 8,       // the body overlaps the top face (standing on it)
    COLLIDE_VERTICAL = 12,
    COLLIDE_SWALLOW = 16,  // the body's world box holds a whole cell or the whole bounds
    COLLIDE_INSIDE = 32,   // a cell holds the whole world box
};

// Indices of the four depths (all >= 0) that the collision tests fill.
enum COLLIDE_DEPTH_ENUM : int32_t {
    COLLIDE_DEPTH_LOW = 0,     // body high edge minus box low edge, on the tested horizontal axis
    COLLIDE_DEPTH_HIGH = 1,    // box high edge minus body low edge
    COLLIDE_DEPTH_BOTTOM = 2,  // body top minus box bottom
    COLLIDE_DEPTH_TOP = 3,     // box top minus body bottom
    COLLIDE_DEPTH_COUNT = 4,
};

// An entity's slope: the surface runs from vStart to vEnd; box is the slope's extent.
struct ENTITY_SLOPE_TYPE {
    CAABB box;
    CVector3 vStart;
    CVector3 vEnd;

    // Start and end from the two points; the box is the given one (copied as it is) or, without one, the
    // smallest box that holds both points.
    void Set(const CVector3& vA, const CVector3& vB, const CAABB* pBox = nullptr);
    // Moves the slope by a column-major matrix: the box by the box transform; each point from the
    // translation plus, per output axis i and input axis j with c = m(i, j), c times the same point's
    // coordinate j when c > 0 and the other point's when c <= 0 (so the points stay ordered per axis).
    void Transform(const CMatrix& m);
};

// The character's collision shape. Sets nothing when constructed: instances live in zeroed storage.
struct BODY_BOUNDS_TYPE {
    CAABB hitBox;          // model space, from the object matching "*%h*"; its bottom is never below 0
    CAABB worldBox;        // the hit box at the character's current place; gameplay sets it each tick
    CVector3 vBodyPoint;   // point of the hit box nearest the centre of the "*%b*" object
    CVector3 vFootPoint;   // point of the hit box nearest the centre of the "*%f*" object
    CVector3 vBodyOffset;  // the body point turned with the character
    CVector3 vFootOffset;  // the foot point turned with the character; picks the tested horizontal axis
};

// The solid shape of one entity. Owns its cells (core memory manager); a plain value type otherwise.
class CCollisionMap {
public:
    static constexpr int32_t MAX_DIVISIONS = 32;  // per axis, as the entity editor admits

    // Empty: no divisions, no cells, bounds cleared to (1e37, -1e37) so that AddPoint can grow them.
    CCollisionMap();
    CCollisionMap(const CCollisionMap& other);
    ~CCollisionMap();
    // Copies divisions, count and bounds, and the cells when all three divisions are above 0; a failed
    // allocation leaves this map empty.
    CCollisionMap& operator=(const CCollisionMap& other);

    // Subdivides the box into nX * nY * nZ cells (z outermost, x fastest). With points, every cell that
    // holds at least one of them (faces included) shrinks to the box around those points. Any division 0
    // gives no cells and 1. 1; 3 null box; 17 cells not allocated (divisions and count 0, bounds = box).
    int Create(const CAABB* pBox, uint8_t nX, uint8_t nY, uint8_t nZ, const CVector3* pPoints,
               int32_t nPointCount);
    // From a placement record: its stored cells when it carries them, else a plain grid over its box.
    // 1; 3 null record; 17 out of memory.
    int CreateFromVMP(const VMP_ENTITY_TYPE* pRecord);
    // Frees the cells; back to the empty state.
    void Destroy();
    // Transforms the bounds and every cell by the box transform.
    void Transform(const CMatrix& m);

    // True when a cell holds p (the first in index order is copied to pBox when given).
    bool ContainsPoint(const CVector3& p, CAABB* pBox) const;
    // True when a cell overlaps the box (touching counts); the first such cell's intersection with the box
    // goes to pIntersection and the cell to pCell, when given.
    bool CollideAABB(const CAABB& box, CAABB* pIntersection, CAABB* pCell) const;
    // Nearest point of the nearest cell (the first wins ties); (1e37, 1e37, 1e37) without cells, pCell then
    // cleared to (1e37, -1e37).
    CVector3 ClosestPoint(const CVector3& p, CAABB* pCell) const;

    CAABB* GetBounds() { return &m_Bounds; }
    const CAABB* GetBounds() const { return &m_Bounds; }
    uint8_t GetDivisionsX() const { return m_nDivX; }
    uint8_t GetDivisionsY() const { return m_nDivY; }
    uint8_t GetDivisionsZ() const { return m_nDivZ; }
    int32_t GetCellCount() const { return m_nCellCount; }
    // Cell i; no range check: keep i below GetCellCount and the map with cells.
    CAABB* GetCell(int32_t i) { return &m_pCells[i]; }
    const CAABB* GetCell(int32_t i) const { return &m_pCells[i]; }
    bool HasCells() const { return m_pCells != nullptr && m_nCellCount > 0; }

private:
    uint8_t m_nDivX;
    uint8_t m_nDivY;
    uint8_t m_nDivZ;
    int32_t m_nCellCount;
    CAABB* m_pCells;
    CAABB m_Bounds;
};

// Fills the hit box, body and foot points (and their offsets) from the model's "*%h*", "*%b*" and "*%f*"
// objects at frame 0; the world box is not touched. 1; 0 for a null argument or a missing object.
int G_CreateBodyBounds(BODY_BOUNDS_TYPE* pBody, CModel* pModel);
// Box of the first "*%h*" object at the frame, lifted so that its bottom is not below 0. 1; 0 no such
// object; 3 null argument or a frame below 0 or above the model's frame count.
int G_GetHitBoxAtFrame(CAABB* pOut, CModel* pModel, int32_t nFrame);
// Tests the body's world box against the cells. Returns COLLIDE_* bits; pDepths (4 floats, may be null)
// receives the largest depth of each kind.
uint8_t G_CollideCollisionMap(const BODY_BOUNDS_TYPE* pBody, const CCollisionMap* pMap, float* pDepths,
                              uint8_t bHorizontal, uint8_t bVertical);
// Tests the body against a slope, with the surface height under vPoint going to pHeight (may be null).
uint8_t G_CollideSlope(const BODY_BOUNDS_TYPE* pBody, const CVector3* pPoint, const ENTITY_SLOPE_TYPE* pSlope,
                       float* pDepths, float* pHeight, uint8_t bHorizontal, uint8_t bVertical);

#endif
