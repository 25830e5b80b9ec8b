// Axis-aligned boxes, planes and the six-plane view frustum.
#ifndef VX_BOUNDS_H
#define VX_BOUNDS_H

#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/vx_api.h"

enum VX_CONTAIN_CLASSIFY_ENUM : int32_t {
    VX_CONTAIN_OUTSIDE = 0,
    VX_CONTAIN_PARTIAL = 1,
    VX_CONTAIN_INSIDE = 2,
};

enum VX_PLANE_CLASSIFY_ENUM : int32_t {
    VX_PLANE_BEHIND = 0,  // distance < 0
    VX_PLANE_FRONT = 1,   // distance > 0
    VX_PLANE_ON = 2,      // distance exactly 0
};

// Axis-aligned box. Special states:
//  - accumulation start, Clear(1e37, -1e37): min +1e37, max -1e37; the first AddPoint sets both corners;
//  - the Empty marker: min -1e37, max +1e37, a box without usable bounds (Transform keeps it,
//    frustum tests call it partly inside); recognised by exact equality only;
//  - Infinity: all six coordinates 1e37, a box that meets nothing.
class VX_API CAABB {
public:
    CVector3 min, max;

    CAABB() = default;  // corners unset
    constexpr CAABB(const CVector3& vMin, const CVector3& vMax) : min(vMin), max(vMax) {}

    CAABB& operator+=(const CVector3& v) {
        min += v;
        max += v;
        return *this;
    }
    bool operator==(const CAABB& b) const { return min == b.min && max == b.max; }

    void Clear(float a, float b) {
        min = CVector3(a, a, a);
        max = CVector3(b, b, b);
    }
    void Empty() { Clear(-VX_INFINITY, VX_INFINITY); }
    bool IsEmpty() const;
    void Infinity() { Clear(VX_INFINITY, VX_INFINITY); }
    // Moves the faces out (Grow) or in (Shrink) by d; a box inverted on all three axes collapses to
    // its min corner.
    void Grow(float d);
    void Shrink(float d);

    CVector3 GetSize() const { return max - min; }
    float GetXSize() const { return max.x - min.x; }
    float GetYSize() const { return max.y - min.y; }
    float GetZSize() const { return max.z - min.z; }
    CVector3 GetCenter() const { return (min + max) * 0.5f; }

    void AddPoint(const CVector3& p);
    void AddPoint(float x, float y, float z) { AddPoint(CVector3(x, y, z)); }
    void AddBox(const CAABB& b) {
        AddPoint(b.min);
        AddPoint(b.max);
    }
    // Smallest axis-aligned box around the transformed box; the Empty marker stays as it is.
    void Transform(const CMatrix& m);

    CVector3 ClosestPoint(const CVector3& p) const;
    // Per axis: max for a coordinate below the box, min above it, and for one inside the range the
    // face farther from it.
    CVector3 FarthestPoint(const CVector3& p) const;
    bool ContainsPoint(const CVector3& p) const { return min <= p && p <= max; }
    bool ContainsAABB(const CAABB& b) const { return ContainsPoint(b.min) && ContainsPoint(b.max); }
    // True when the boxes overlap or touch on every axis; only then, and only when pOut is not null,
    // pOut receives the intersection.
    bool CollideAABB(const CAABB& b, CAABB* pOut) const;
    // Bit 0 of i picks max.x, bit 1 max.y, bit 2 max.z; higher bits are ignored.
    CVector3 GetCorner(uint8_t i) const;
    void GetCorner(uint8_t i, float& x, float& y, float& z) const;
};

// Plane a x + b y + c z + d = 0; the left side is the signed distance when (a, b, c) has unit length.
class VX_API CPlane {
public:
    float a, b, c, d;

    CPlane() = default;  // values unset
    constexpr CPlane(float fA, float fB, float fC, float fD) : a(fA), b(fB), c(fC), d(fD) {}

    // Plane through three points (normal (p2 - p3) % (p1 - p2), unit length); false, and the plane
    // unchanged, when the points do not span a plane.
    bool MakePlane(const CVector3& p1, const CVector3& p2, const CVector3& p3);
    // Scales all four values by the fast inverse length of (a, b, c).
    void Normalize();
    // Per-component bound including d, not a length test.
    bool IsNormalized() const;
    // With bNormalize, a plane that fails IsNormalized is measured as if normalised (the plane itself
    // is not changed).
    float PointDistance(const CVector3& p, bool bNormalize) const;
    VX_PLANE_CLASSIFY_ENUM PointClassify(const CVector3& p, bool bNormalize) const;
};

// View volume of six planes whose normals point inwards, in the renderer's order (left, right,
// bottom, top, near, far), with a margin for point tests.
class VX_API CFrustum {
public:
    float extendedSize;
    CPlane planes[6];

    CFrustum() = default;  // everything unset

    void SetExtendedSize(float fSize) { extendedSize = fSize; }
    float GetExtendedSize() const { return extendedSize; }
    // Inside (2) when the point lies at most the margin behind each plane, else outside (0).
    VX_CONTAIN_CLASSIFY_ENUM PointClassify(const CVector3& p) const;
    // Outside when every corner is behind one plane, partly inside when some plane cuts the box,
    // else inside; the Empty marker is partly inside. The margin plays no part.
    VX_CONTAIN_CLASSIFY_ENUM AABBClassify(const CAABB& b) const;
};

// Engine-internal shared box in the accumulation-start state (min +1e37, max -1e37): the model's box
// getters hand it out for an index out of range. Fixed at library load.
extern VX_API const CAABB g_aabbStatic_Box;

#endif
