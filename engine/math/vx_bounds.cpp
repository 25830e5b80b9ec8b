/*
 * Implements box growth, transformation and queries, plane construction and point distances, and
 * frustum culling of points and boxes. The frustum tests measure each plane with PointDistance in
 * its normalising mode, and AABBClassify walks the eight corners that GetCorner yields. IsEmpty's
 * exact comparison lets Transform and AABBClassify let the Empty marker through unchanged. Grow
 * and Shrink share P_FixInversion, so a box pushed past itself becomes a point instead of turning
 * inside out.
 */
#include "engine/math/vx_bounds.h"

#include <algorithm>
#include <cmath>

// Built from the literal values, so it holds them before any code of any library runs.
constinit const CAABB g_aabbStatic_Box(CVector3(VX_INFINITY, VX_INFINITY, VX_INFINITY),
                                       CVector3(-VX_INFINITY, -VX_INFINITY, -VX_INFINITY));

namespace {

// Example: Shrink(3) on min (0,0,0), max (4,4,4) gives min (3,3,3), max (1,1,1); max then takes
// min, leaving the point (3,3,3).
void P_FixInversion(CAABB& box) {
    if (box.max < box.min) box.max = box.min;
}

}  // namespace

bool CAABB::IsEmpty() const {
    return min == CVector3(-VX_INFINITY, -VX_INFINITY, -VX_INFINITY) &&
           max == CVector3(VX_INFINITY, VX_INFINITY, VX_INFINITY);
}

void CAABB::Grow(float d) {
    min -= d;
    max += d;
    P_FixInversion(*this);
}

void CAABB::Shrink(float d) {
    min += d;
    max -= d;
    P_FixInversion(*this);
}

void CAABB::AddPoint(const CVector3& p) {
    // The tests are separate rather than else-if, which is what lets the first point after
    // Clear(1e37, -1e37) set both corners. The Empty marker absorbs any point within ±1e37 and
    // stays Empty.
    if (p.x < min.x) min.x = p.x;
    if (p.x > max.x) max.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.y > max.y) max.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.z > max.z) max.z = p.z;
}

void CAABB::Transform(const CMatrix& m) {
    if (IsEmpty()) return;
    const float aLo[3] = {min.x, min.y, min.z};
    const float aHi[3] = {max.x, max.y, max.z};
    // Starts from the translation in m[12..14] and reads only it and the upper 3x3 block. A
    // positive element sends the low bound to the new minimum, a negative one sends the high bound
    // there. Example: scaling x by -2 turns x in [1, 3] into [-6, -2].
    float aMin[3] = {m.m[12], m.m[13], m.m[14]};
    float aMax[3] = {m.m[12], m.m[13], m.m[14]};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float e = m.m[4 * c + r];
            if (e > 0.0f) {
                aMin[r] += e * aLo[c];
                aMax[r] += e * aHi[c];
            } else {
                aMin[r] += e * aHi[c];
                aMax[r] += e * aLo[c];
            }
        }
    }
    min = CVector3(aMin[0], aMin[1], aMin[2]);
    max = CVector3(aMax[0], aMax[1], aMax[2]);
}

CVector3 CAABB::ClosestPoint(const CVector3& p) const {
    // std::clamp needs lo <= hi, so the upper bound is max(min, max). On an axis with min 5 and
    // max 2, every coordinate clamps to 5.
    return CVector3(std::clamp(p.x, min.x, std::max(min.x, max.x)), std::clamp(p.y, min.y, std::max(min.y, max.y)),
                    std::clamp(p.z, min.z, std::max(min.z, max.z)));
}

CVector3 CAABB::FarthestPoint(const CVector3& p) const {
    auto axis = [](float v, float lo, float hi) {
        if (v < lo) return hi;
        if (v > hi) return lo;
        return (v - lo) < (hi - v) ? hi : lo;
    };
    return CVector3(axis(p.x, min.x, max.x), axis(p.y, min.y, max.y), axis(p.z, min.z, max.z));
}

bool CAABB::CollideAABB(const CAABB& b, CAABB* pOut) const {
    if (!(min <= b.max && max >= b.min)) return false;
    if (pOut) {
        pOut->min = CVector3(std::max(min.x, b.min.x), std::max(min.y, b.min.y), std::max(min.z, b.min.z));
        pOut->max = CVector3(std::min(max.x, b.max.x), std::min(max.y, b.max.y), std::min(max.z, b.max.z));
    }
    return true;
}

CVector3 CAABB::GetCorner(uint8_t i) const {
    return CVector3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

void CAABB::GetCorner(uint8_t i, float& x, float& y, float& z) const {
    const CVector3 v = GetCorner(i);
    x = v.x;
    y = v.y;
    z = v.z;
}

bool CPlane::MakePlane(const CVector3& p1, const CVector3& p2, const CVector3& p3) {
    if (p1 == p2 && p2 == p3) return false;
    const CVector3 n = (p2 - p3) % (p1 - p2);
    const float fMag = n.Magnitude();
    // Dividing by the length gives a unit normal, and d is set so that p1 satisfies the equation.
    if (fMag == 0.0f || !std::isfinite(fMag)) return false;
    a = n.x / fMag;
    b = n.y / fMag;
    c = n.z / fMag;
    d = -(a * p1.x + b * p1.y + c * p1.z);
    return true;
}

void CPlane::Normalize() {
    const float s = a * a + b * b + c * c;
    // The negated test also skips a NaN sum. d is scaled along with the normal, so the same points
    // stay on the plane.
    if (!(s > 0.0f)) return;
    const float k = G_InvSqrt(s);
    a *= k;
    b *= k;
    c *= k;
    d *= k;
}

bool CPlane::IsNormalized() const {
    // Example: (0.6, 0.6, 0.6, 0) passes although its normal is about 1.04 long, while a unit
    // normal with d = 5 fails.
    return std::fabs(a) <= 1.0f && std::fabs(b) <= 1.0f && std::fabs(c) <= 1.0f && std::fabs(d) <= 1.0f;
}

float CPlane::PointDistance(const CVector3& p, bool bNormalize) const {
    const float fDistance = a * p.x + b * p.y + c * p.z + d;
    // Normalising happens only when IsNormalized fails. So for (0.6, 0.6, 0.6, 0) and the point
    // (1, 1, 1), the raw 1.8 comes back, not about 1.73. A zero normal also returns the raw value.
    if (bNormalize && !IsNormalized()) {
        const float s = a * a + b * b + c * c;
        if (s > 0.0f) return G_InvSqrt(s) * fDistance;
    }
    return fDistance;
}

VX_PLANE_CLASSIFY_ENUM CPlane::PointClassify(const CVector3& p, bool bNormalize) const {
    const float fDistance = PointDistance(p, bNormalize);
    if (fDistance == 0.0f) return VX_PLANE_ON;
    if (fDistance < 0.0f) return VX_PLANE_BEHIND;
    return VX_PLANE_FRONT;
}

VX_CONTAIN_CLASSIFY_ENUM CFrustum::PointClassify(const CVector3& p) const {
    for (const CPlane& plane : planes)
        if (!(plane.PointDistance(p, true) >= -extendedSize)) return VX_CONTAIN_OUTSIDE;
    return VX_CONTAIN_INSIDE;
}

VX_CONTAIN_CLASSIFY_ENUM CFrustum::AABBClassify(const CAABB& b) const {
    if (b.IsEmpty()) return VX_CONTAIN_PARTIAL;
    VX_CONTAIN_CLASSIFY_ENUM eResult = VX_CONTAIN_INSIDE;
    for (const CPlane& plane : planes) {
        int nBehind = 0, nInFront = 0;
        // Stops once the plane has corners on both sides, which already makes the box partial for
        // it; a corner at distance exactly 0 counts as in front.
        for (uint8_t i = 0; i < 8 && (nBehind == 0 || nInFront == 0); ++i) {
            if (plane.PointDistance(b.GetCorner(i), true) < 0.0f)
                ++nBehind;
            else
                ++nInFront;
        }
        // All corners behind one plane decide the result even if an earlier plane had set PARTIAL.
        if (nInFront == 0) return VX_CONTAIN_OUTSIDE;
        if (nBehind != 0) eResult = VX_CONTAIN_PARTIAL;
    }
    return eResult;
}
