/*
 * Implements CVector3's out-of-line members, the exported constant vectors and the free vector and
 * scalar helpers declared in vx_vector.h. Normalize, GetParallel and G_VectorAngle share one
 * guard: when a squared length or a product of lengths overflows or drops below the normal floats,
 * they divide the vector by its largest component magnitude and recompute, because their results
 * depend only on direction. The remaining helpers build a facing matrix and map values into
 * ranges.
 */
#include "engine/math/vx_vector.h"

#include <bit>
#include <cfloat>
#include <cmath>

#include "engine/math/vx_matrix.h"

// constinit makes these constants initialised before any dynamic initialisation, so other static
// initialisers may read them.
constinit const CVector3 g_vZero_Vector(0.0f, 0.0f, 0.0f);
constinit const CVector3 g_vInfinity_Vector(VX_INFINITY, VX_INFINITY, VX_INFINITY);
constinit const CVector3 g_vNegative_Infinity_Vector(-VX_INFINITY, -VX_INFINITY, -VX_INFINITY);
constinit const CVector3 g_vInternal_Zero_Vector(0.0f, 0.0f, 0.0f);

namespace {

float P_MaxAbsComponent(const CVector3& v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

// v divided by its largest component's magnitude: the same direction, with squares and products that
// stay inside the float range. The zero vector stays zero.
CVector3 P_ScaledToUnitMax(const CVector3& v) {
    const float fMax = P_MaxAbsComponent(v);
    return fMax > 0.0f ? CVector3(v.x / fMax, v.y / fMax, v.z / fMax) : v;
}

// A squared length (or a product of lengths) that overflowed, or fell below the normal floats and so
// lost its digits or became 0 although the vectors are not zero.
bool P_OutOfRange(float f) { return std::isinf(f) || std::fabs(f) < FLT_MIN; }

}  // namespace

void CVector3::Normalize() {
    CVector3 v = *this;
    float s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (P_OutOfRange(s)) {
        // Example: (3e20, 4e20, 0) squares to infinity; dividing by 4e20 gives (0.75, 1, 0), s =
        // 1.5625, r = 0.8, and the result is (0.6, 0.8, 0).
        v = P_ScaledToUnitMax(v);
        s = v.x * v.x + v.y * v.y + v.z * v.z;
    }
    // Zero (and a vector with a component that is not finite) stays unchanged.
    if (!(s > 0.0f) || std::isinf(s)) return;
    // The components are written from v, the rescaled copy, so the result is correct on both
    // paths.
    const float r = 1.0f / std::sqrt(s);
    x = v.x * r;
    y = v.y * r;
    z = v.z * r;
}

float CVector3::Magnitude() const { return std::sqrt(x * x + y * y + z * z); }

CVector3 CVector3::VectorABS() const { return CVector3(std::fabs(x), std::fabs(y), std::fabs(z)); }

bool CVector3::IsNormalized() const { return std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f && std::fabs(z) <= 1.0f; }

bool CVector3::FPEqual(const CVector3& b) const {
    return std::fabs(x - b.x) < VX_FP_TOLERANCE && std::fabs(y - b.y) < VX_FP_TOLERANCE &&
           std::fabs(z - b.z) < VX_FP_TOLERANCE;
}

CVector3 CVector3::GetParallel(const CVector3& b) const {
    const float m = b * b;
    // The projection coefficient divides by |b|², so an overflowed or underflowed m would give
    // zero or NaN instead of the true projection.
    if (P_OutOfRange(m)) {
        // The projection does not depend on b's length: the same direction in smaller or larger numbers.
        const CVector3 bs = P_ScaledToUnitMax(b);
        const float ms = bs * bs;
        if (ms == 0.0f) return *this;  // b is zero
        return bs * ((*this * bs) / ms);
    }
    return b * ((*this * b) / m);
}

CVector3 CVector3::GetPurpendicular(const CVector3& b) const { return *this - GetParallel(b); }

float G_VectorAngle(const CVector3& a, const CVector3& b) {
    // This early test also returns 0 when both vectors are zero.
    if (a.FPEqual(b)) return 0.0f;
    float fDot = a * b;
    float fLengths = a.Magnitude() * b.Magnitude();
    // The dot product can overflow even when the product of magnitudes does not, so either case
    // triggers rescaling.
    if (P_OutOfRange(fLengths) || std::isinf(fDot)) {
        const CVector3 as = P_ScaledToUnitMax(a), bs = P_ScaledToUnitMax(b);
        fDot = as * bs;
        fLengths = as.Magnitude() * bs.Magnitude();
    }
    if (!(fLengths > 0.0f)) return 0.0f;
    const float fCos = fDot / fLengths;
    // A NaN cosine would pass G_SafeAcos's comparisons and reach acos, so it is mapped to 0 here.
    if (std::isnan(fCos)) return 0.0f;
    return G_SafeAcos(fCos);
}

float G_PointDistance(const CVector3& a, const CVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

CVector3 G_GetLookVector(const CVector3& a, const CVector3& b) {
    CVector3 v = a - b;
    v.Normalize();
    return v;
}

void G_BillboardPointMatrix(const CVector3& vPosition, const CVector3& vTarget, const CVector3& vUp,
                            CMatrix& mOut, bool bTranslate) {
    CVector3 vZ = vTarget - vPosition;
    vZ.Normalize();
    // An up vector parallel to the target direction gives a zero x and therefore a zero y.
    const CVector3 vX = vUp % vZ;
    const CVector3 vY = vZ % vX;
    float* m = mOut.m;
    m[0] = vX.x, m[1] = vX.y, m[2] = vX.z, m[3] = 0.0f;
    m[4] = vY.x, m[5] = vY.y, m[6] = vY.z, m[7] = 0.0f;
    m[8] = vZ.x, m[9] = vZ.y, m[10] = vZ.z, m[11] = 0.0f;
    if (bTranslate) {
        m[12] = vPosition.x, m[13] = vPosition.y, m[14] = vPosition.z;
    } else {
        m[12] = m[13] = m[14] = 0.0f;
    }
    m[15] = 1.0f;
}

float G_Lerp(float v, float fLow, float fHigh) { return (v - fLow) / (fHigh - fLow); }

float G_PercentF(float fLow, float fHigh, float v) {
    // Example: G_PercentF(10, 20, 15) gives 0.5.
    if (fLow == 0.0f && fHigh == 0.0f) return 0.0f;
    return (v - fLow) / (fHigh - fLow);
}

bool G_FPEqual(float a, float b) { return std::fabs(a - b) < VX_FP_TOLERANCE; }

bool G_FPEqualX(float a, float b, float fTolerance) { return std::fabs(a - b) < fTolerance; }

float G_SafeAcos(float v) {
    if (v <= -1.0f) return VX_PI;
    if (v >= 1.0f) return 0.0f;
    return std::acos(v);
}

float G_WrapPi(float fAngle) {
    const float t = fAngle + VX_PI;
    // Example: 4 gives t = 7.141592, one whole turn, 0.858407 after removing it, and -2.283185
    // after subtracting pi.
    const float fTurns = std::floor(t * VX_ONE_OVER_TWO_PI);
    const float fWrapped = t - fTurns * VX_TWO_PI;
    return fWrapped - VX_PI;
}

float G_Wrap(float fLow, float fHigh, float v) {
    const float w = fHigh - fLow;
    if (!(w > 0.0f) || !std::isfinite(w) || !std::isfinite(v)) return v;
    // Example: G_Wrap(0, 10, 25) steps down to 15, then 5. The equality check stops the loop when
    // the width is below the spacing of floats near v.
    while (v < fLow) {
        const float fNext = v + w;
        if (fNext == v) return v;
        v = fNext;
    }
    while (v > fHigh) {
        const float fNext = v - w;
        if (fNext == v) return v;
        v = fNext;
    }
    return v;
}

float G_InvSqrt(float x) {
    const float h = 0.5f * x;
    const int32_t i = VX_INV_SQRT_MAGIC - (std::bit_cast<int32_t>(x) >> 1);
    float y = std::bit_cast<float>(i);
    // One Newton-Raphson step for 1/y² = x refines the bit-level estimate; only one step is taken,
    // so the result stays approximate.
    y = y * (1.5f - h * y * y);
    return y;
}
