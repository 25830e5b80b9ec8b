#include "engine/math/vx_vector.h"

#include <bit>
#include <cmath>

#include "engine/math/vx_matrix.h"

constinit const CVector3 g_vZero_Vector(0.0f, 0.0f, 0.0f);
constinit const CVector3 g_vInfinity_Vector(VX_INFINITY, VX_INFINITY, VX_INFINITY);
constinit const CVector3 g_vNegative_Infinity_Vector(-VX_INFINITY, -VX_INFINITY, -VX_INFINITY);
constinit const CVector3 g_vInternal_Zero_Vector(0.0f, 0.0f, 0.0f);

namespace {

float P_MaxAbsComponent(const CVector3& v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

// v scaled so its largest component has magnitude 1 (for lengths whose square would overflow).
CVector3 P_ScaledDown(const CVector3& v) {
    const float fMax = P_MaxAbsComponent(v);
    return fMax > 0.0f ? v * (1.0f / fMax) : v;
}

}  // namespace

void CVector3::Normalize() {
    const float s = x * x + y * y + z * z;
    if (!(s > 0.0f)) return;
    if (std::isinf(s)) {
        *this = P_ScaledDown(*this);
        Normalize();
        return;
    }
    const float r = 1.0f / std::sqrt(s);
    x *= r;
    y *= r;
    z *= r;
}

float CVector3::Magnitude() const { return std::sqrt(x * x + y * y + z * z); }

CVector3 CVector3::VectorABS() const { return CVector3(std::fabs(x), std::fabs(y), std::fabs(z)); }

bool CVector3::IsNormalized() const { return std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f && std::fabs(z) <= 1.0f; }

bool CVector3::FPEqual(const CVector3& b) const {
    return std::fabs(x - b.x) < VX_FP_TOLERANCE && std::fabs(y - b.y) < VX_FP_TOLERANCE &&
           std::fabs(z - b.z) < VX_FP_TOLERANCE;
}

CVector3 CVector3::GetParallel(const CVector3& b) const {
    float m = b * b;
    if (m == 0.0f) return *this;
    if (std::isinf(m)) {
        // Same direction, smaller numbers: the projection does not depend on b's length.
        const CVector3 bs = P_ScaledDown(b);
        return bs * ((*this * bs) / (bs * bs));
    }
    return b * ((*this * b) / m);
}

CVector3 CVector3::GetPurpendicular(const CVector3& b) const { return *this - GetParallel(b); }

float G_VectorAngle(const CVector3& a, const CVector3& b) {
    if (a.FPEqual(b)) return 0.0f;
    float fDot = a * b;
    float fLengths = a.Magnitude() * b.Magnitude();
    if (std::isinf(fLengths) || std::isinf(fDot)) {
        const CVector3 as = P_ScaledDown(a), bs = P_ScaledDown(b);
        fDot = as * bs;
        fLengths = as.Magnitude() * bs.Magnitude();
    }
    if (!(fLengths > 0.0f)) return 0.0f;
    const float fCos = fDot / fLengths;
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
    const float fTurns = std::floor(t * VX_ONE_OVER_TWO_PI);
    const float fWrapped = t - fTurns * VX_TWO_PI;
    return fWrapped - VX_PI;
}

float G_Wrap(float fLow, float fHigh, float v) {
    const float w = fHigh - fLow;
    if (!(w > 0.0f) || !std::isfinite(w) || !std::isfinite(v)) return v;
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
    y = y * (1.5f - h * y * y);
    return y;
}
