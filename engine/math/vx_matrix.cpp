/*
 * Provides 4x4 float matrices stored column by column: row r, column c sits in m[4c + r] and the
 * translation in m[12..14]. Quaternions are built with w first, and the file converts between the
 * two forms. The in-place modifiers build a temporary with a G_Setup function or its fill helper
 * and right-multiply it. Under G_VectorTransform's column-vector convention, the new step
 * therefore reaches a vector before the existing transform. Scale and Translate get the same
 * effect by editing columns directly.
 */
#include "engine/math/vx_matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Upper 3x3 block delta(r, c) + (k - 1) n_r n_c, the rest of the identity.
void P_FillScaleAlong(CMatrix& m, float x, float y, float z, float k) {
    // Example: n = (1, 0, 0) with k = -1 gives m[0] = -1 and leaves y and z alone, a mirror in x;
    // k = 0 gives m[0] = 0, flattening x.
    const float n[3] = {x, y, z};
    const float f = k - 1.0f;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float e = (r == c) ? 1.0f : 0.0f;
            if (r < 3 && c < 3) e += f * n[r] * n[c];
            m.m[4 * c + r] = e;
        }
    }
}

void P_FillAxisAngle(CMatrix& m, float x, float y, float z, float fAngle) {
    // For axis (0, 0, 1) and a quarter turn, c = 0, s = 1 and t = 1 make column 0 equal (0, 1, 0),
    // so x is carried to y.
    const float c = std::cos(fAngle), s = std::sin(fAngle), t = 1.0f - c;
    m.m[0] = x * x * t + c;
    m.m[1] = x * y * t + z * s;
    m.m[2] = x * z * t - y * s;
    m.m[3] = 0.0f;
    m.m[4] = x * y * t - z * s;
    m.m[5] = y * y * t + c;
    m.m[6] = y * z * t + x * s;
    m.m[7] = 0.0f;
    m.m[8] = x * z * t + y * s;
    m.m[9] = y * z * t - x * s;
    m.m[10] = z * z * t + c;
    m.m[11] = 0.0f;
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
}

bool P_SignedUnitBound(float x, float y, float z) { return x <= 1.0f && y <= 1.0f && z <= 1.0f; }

// Rotation about one coordinate axis, turning axis i towards axis j: column i gets cos at row i and sin
// at row j, column j gets -sin at row i and cos at row j; the rest is the identity.
void P_FillAxisRotation(CMatrix& m, int i, int j, float fAngle) {
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    // Identity comes first because only the four entries of the i-j block are written. With i = 0,
    // j = 1 this sets m[0] = c, m[1] = s, m[4] = -s, m[5] = c, the block P_FillAxisAngle gives
    // about (0, 0, 1).
    m.Identity();
    m.m[4 * i + i] = c;
    m.m[4 * i + j] = s;
    m.m[4 * j + i] = -s;
    m.m[4 * j + j] = c;
}

}  // namespace

CMatrix::CMatrix(const float* p) {
    if (p) std::memcpy(m, p, sizeof(m));
}

CMatrix CMatrix::operator*(const CMatrix& b) const {
    // Builds into a separate out, so operator*= is still correct when b is *this. Each entry is
    // out(r, c) = sum over k of this(r, k) times b(k, c).
    CMatrix out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float s = m[r] * b.m[4 * c];
            for (int k = 1; k < 4; ++k) s += m[4 * k + r] * b.m[4 * c + k];
            out.m[4 * c + r] = s;
        }
    }
    return out;
}

CMatrix& CMatrix::operator*=(const CMatrix& b) {
    *this = *this * b;
    return *this;
}

CMatrix CMatrix::operator*(float f) const {
    CMatrix out(*this);
    out *= f;
    return out;
}

CMatrix& CMatrix::operator*=(float f) {
    // Scales all 16 entries, translation and bottom row included. Scale(float) touches only
    // columns 0-2 and equals Scale(f, f, f).
    for (float& e : m) e *= f;
    return *this;
}

void CMatrix::Identity() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void CMatrix::Transpose() {
    // r starts at c + 1, so each off-diagonal pair is swapped once; covering all r would swap it
    // back.
    for (int c = 0; c < 4; ++c)
        for (int r = c + 1; r < 4; ++r) std::swap(m[4 * c + r], m[4 * r + c]);
}

float CMatrix::Determinant() const {
    // Laplace expansion along the first two columns: 2x2 minors of columns 0-1 and 2-3.
    auto e = [this](int r, int c) { return m[4 * c + r]; };
    const float s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    const float s1 = e(0, 0) * e(2, 1) - e(2, 0) * e(0, 1);
    const float s2 = e(0, 0) * e(3, 1) - e(3, 0) * e(0, 1);
    const float s3 = e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1);
    const float s4 = e(1, 0) * e(3, 1) - e(3, 0) * e(1, 1);
    const float s5 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    const float c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    const float c4 = e(1, 2) * e(3, 3) - e(3, 2) * e(1, 3);
    const float c3 = e(1, 2) * e(2, 3) - e(2, 2) * e(1, 3);
    const float c2 = e(0, 2) * e(3, 3) - e(3, 2) * e(0, 3);
    const float c1 = e(0, 2) * e(2, 3) - e(2, 2) * e(0, 3);
    const float c0 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    // Each minor of columns 0-1 pairs with the columns 2-3 minor on the other two rows, e.g. s0
    // (rows 0-1) with c5 (rows 2-3). For the identity only s0 * c5 = 1 survives.
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

bool CMatrix::Inverse() {
    // a[r][c] is row r, column c; work on a copy so a singular matrix stays as it was.
    float a[4][4];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) a[r][c] = m[4 * c + r];

    int aPivotRow[4], aPivotCol[4];
    float fPivotProduct = 1.0f;
    // Full pivoting: each step takes the largest magnitude in the remaining lower-right block. The
    // strict > keeps the diagonal entry on ties, which avoids needless exchanges.
    for (int k = 0; k < 4; ++k) {
        int nRow = k, nCol = k;
        float fPivot = a[k][k];
        for (int r = k; r < 4; ++r) {
            for (int c = k; c < 4; ++c) {
                if (std::fabs(a[r][c]) > std::fabs(fPivot)) {
                    fPivot = a[r][c];
                    nRow = r;
                    nCol = c;
                }
            }
        }
        aPivotRow[k] = nRow;
        aPivotCol[k] = nCol;
        // The running product of pivots equals the determinant up to sign. The test can therefore
        // refuse a matrix whose pivots are each nonzero but multiply to below VX_SINGULAR_EPSILON.
        // An all-zero matrix fails at k = 0.
        fPivotProduct *= fPivot;
        // The negated test also refuses a NaN product.
        if (!(std::fabs(fPivotProduct) >= VX_SINGULAR_EPSILON)) return false;

        if (nRow != k)
            for (int c = 0; c < 4; ++c) std::swap(a[k][c], a[nRow][c]);
        if (nCol != k)
            for (int r = 0; r < 4; ++r) std::swap(a[r][k], a[r][nCol]);

        const float fInv = 1.0f / fPivot;
        // Order matters. Column k becomes the multipliers -a[r][k] / p first, then the other
        // entries are updated while row k is still unscaled, and only then is row k divided by p.
        // Scaling row k earlier would divide by p twice.
        for (int r = 0; r < 4; ++r)
            if (r != k) a[r][k] *= -fInv;
        for (int r = 0; r < 4; ++r) {
            if (r == k) continue;
            for (int c = 0; c < 4; ++c)
                if (c != k) a[r][c] += a[r][k] * a[k][c];
        }
        for (int c = 0; c < 4; ++c)
            if (c != k) a[k][c] *= fInv;
        a[k][k] = fInv;
    }
    // A row exchange of the forward pass becomes a column exchange of the inverse, and the reverse.
    for (int k = 2; k >= 0; --k) {
        // Starts at k = 2 because at k = 3 the search covers only a[3][3], so no exchange is ever
        // recorded there.
        if (aPivotRow[k] != k)
            for (int r = 0; r < 4; ++r) std::swap(a[r][k], a[r][aPivotRow[k]]);
        if (aPivotCol[k] != k)
            for (int c = 0; c < 4; ++c) std::swap(a[k][c], a[aPivotCol[k]][c]);
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[4 * c + r] = a[r][c];
    return true;
}

void CMatrix::Orthogonalize() {
    // Works on the columns at m[0..2], m[4..6] and m[8..10]. Column 0 stays as it is, column 1
    // loses its part along column 0, and column 2 loses its parts along both. Lengths are not
    // normalised, and a zero column 0 or 1 returns with nothing changed.
    CVector3 c0 = BasisVecRow(0), c1 = BasisVecRow(1), c2 = BasisVecRow(2);
    const float f00 = c0 * c0;
    float f11 = c1 * c1;
    if (f00 == 0.0f || f11 == 0.0f) return;
    c1 = c1 - c0 * ((c1 * c0) / f00);
    f11 = c1 * c1;
    // Projecting the original c2 onto the new c1 gives the same value as projecting c2New, because
    // the new c1 has no part along c0.
    CVector3 c2New = c2 - c0 * ((c2 * c0) / f00);
    // A c1 parallel to c0 has nothing left to take away.
    if (f11 != 0.0f) c2New = c2New - c1 * ((c2 * c1) / f11);
    c2 = c2New;
    m[4] = c1.x, m[5] = c1.y, m[6] = c1.z;
    m[8] = c2.x, m[9] = c2.y, m[10] = c2.z;
}

CVector3 CMatrix::BasisVecRow(int i) const {
    // Returns m[4i..4i+2], column i of the layout, so i = 3 gives the translation; an index
    // outside 0-3 gives the zero vector.
    if (i < 0 || i > 3) return CVector3(0.0f, 0.0f, 0.0f);
    return CVector3(m[4 * i], m[4 * i + 1], m[4 * i + 2]);
}

CVector3 CMatrix::BasisVecCol(int i) const {
    if (i < 0 || i > 3) return CVector3(0.0f, 0.0f, 0.0f);
    return CVector3(m[i], m[i + 4], m[i + 8]);
}

void CMatrix::GetHPB(float* pPitch, float* pHeading, float* pBank) const {
    // sp is the negated row 2, column 1 entry. asin is called only strictly inside (-1, 1), so
    // rounding past ±1 still gives ±half pi. Any output pointer may be null. The identity yields
    // pitch, heading and bank all 0.
    const float sp = -m[6];
    float fPitch;
    if (sp <= -1.0f)
        fPitch = -VX_HALF_PI;
    else if (sp >= 1.0f)
        fPitch = VX_HALF_PI;
    else
        fPitch = std::asin(sp);
    float fHeading, fBank;
    if (sp > VX_NEAR_ONE) {
        fHeading = std::atan2(-m[8], m[0]);
        fBank = 0.0f;
    } else {
        fHeading = std::atan2(m[2], m[10]);
        fBank = std::atan2(m[4], m[5]);
    }
    if (pPitch) *pPitch = fPitch;
    if (pHeading) *pHeading = fHeading;
    if (pBank) *pBank = fBank;
}

// Right-multiplies, so the rotation reaches a vector before the existing transform; RotateY and
// RotateZ work the same way.
void CMatrix::RotateX(float fAngle) {
    CMatrix t;
    G_SetupRotateX(t, fAngle);
    *this *= t;
}

void CMatrix::RotateY(float fAngle) {
    CMatrix t;
    G_SetupRotateY(t, fAngle);
    *this *= t;
}

void CMatrix::RotateZ(float fAngle) {
    CMatrix t;
    G_SetupRotateZ(t, fAngle);
    *this *= t;
}

void CMatrix::Rotate(float x, float y, float z, float fAngle) {
    if (!(std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f && std::fabs(z) <= 1.0f)) return;
    CMatrix t;
    P_FillAxisAngle(t, x, y, z, fAngle);
    *this *= t;
}

void CMatrix::Rotate(const CVector3& vAxis, float fAngle) { Rotate(vAxis.x, vAxis.y, vAxis.z, fAngle); }

void CMatrix::Scale(float x, float y, float z) {
    // Multiplies columns 0, 1 and 2 by x, y and z, the same as right-multiplying by a diagonal
    // scale; Scale(2, 3, 4) on the identity gives diagonal 2, 3, 4, 1.
    for (int i = 0; i < 4; ++i) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

void CMatrix::Scale(const CVector3& s) { Scale(s.x, s.y, s.z); }

void CMatrix::Scale(float f) {
    for (int i = 0; i < 12; ++i) m[i] *= f;
}

void CMatrix::ScaleXYZ(float x, float y, float z, float k) {
    if (!P_SignedUnitBound(x, y, z)) return;
    CMatrix t;
    P_FillScaleAlong(t, x, y, z, k);
    *this *= t;
}

void CMatrix::ScaleXYZ(const CVector3& n, float k) {
    if (!n.IsNormalized()) return;
    ScaleXYZ(n.x, n.y, n.z, k);
}

void CMatrix::Translate(float x, float y, float z) {
    // Recomputes only rows 0-2 of the last column, which matches right-multiplying by a
    // translation when the bottom row is 0 0 0 1. Example: after Scale(2, 2, 2) on the identity,
    // Translate(1, 0, 0) puts 2 in m[12].
    for (int r = 0; r < 3; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void CMatrix::Translate(const CVector3& t) { Translate(t.x, t.y, t.z); }

void CMatrix::Reflect(const CVector3& n) { ScaleXYZ(n, -1.0f); }

void CMatrix::Ortho(const CVector3& n) { ScaleXYZ(n, 0.0f); }

// The axis pairs (1, 2), (2, 0) and (0, 1) turn y towards z, z towards x and x towards y for a
// positive angle.
void G_SetupRotateX(CMatrix& m, float fAngle) { P_FillAxisRotation(m, 1, 2, fAngle); }

void G_SetupRotateY(CMatrix& m, float fAngle) { P_FillAxisRotation(m, 2, 0, fAngle); }

void G_SetupRotateZ(CMatrix& m, float fAngle) { P_FillAxisRotation(m, 0, 1, fAngle); }

void G_SetupRotate(CMatrix& m, float x, float y, float z, float fAngle) {
    // When the check fails, m is left untouched and keeps whatever it held; the other guarded
    // G_Setup functions behave the same way.
    if (!P_SignedUnitBound(x, y, z)) return;
    P_FillAxisAngle(m, x, y, z, fAngle);
}

void G_SetupRotate(CMatrix& m, const CVector3& vAxis, float fAngle) {
    if (!vAxis.IsNormalized()) return;
    P_FillAxisAngle(m, vAxis.x, vAxis.y, vAxis.z, fAngle);
}

void G_SetupScale(CMatrix& m, float x, float y, float z) {
    std::memset(m.m, 0, sizeof(m.m));
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    m.m[15] = 1.0f;
}

void G_SetupScale(CMatrix& m, const CVector3& s) { G_SetupScale(m, s.x, s.y, s.z); }

void G_SetupScale(CMatrix& m, float f) { G_SetupScale(m, f, f, f); }

void G_SetupScaleXYZ(CMatrix& m, float x, float y, float z, float k) {
    if (!P_SignedUnitBound(x, y, z)) return;
    P_FillScaleAlong(m, x, y, z, k);
}

void G_SetupScaleXYZ(CMatrix& m, const CVector3& n, float k) {
    if (!n.IsNormalized()) return;
    P_FillScaleAlong(m, n.x, n.y, n.z, k);
}

void G_SetupReflect(CMatrix& m, const CVector3& n) { G_SetupScaleXYZ(m, n, -1.0f); }

void G_SetupOrtho(CMatrix& m, const CVector3& n) { G_SetupScaleXYZ(m, n, 0.0f); }

void G_SetupTranslate(CMatrix& m, float x, float y, float z) {
    m.Identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
}

void G_SetupTranslate(CMatrix& m, const CVector3& t) { G_SetupTranslate(m, t.x, t.y, t.z); }

void G_VectorTransform(CVector3& v, const CMatrix& m) {
    // Treats v as a point with w = 1 and ignores the bottom row. x, y and z are copied first
    // because v is overwritten one component at a time.
    const float x = v.x, y = v.y, z = v.z;
    v.x = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
    v.y = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
    v.z = m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14];
}

CQuat CQuat::operator%(const CQuat& b) const {
    CQuat r;
    // The cross terms carry the opposite sign to the Hamilton product, so a % b equals the
    // Hamilton b·a. Example: (0, 1, 0, 0) % (0, 0, 1, 0) gives z = -1.
    r.w = w * b.w - x * b.x - y * b.y - z * b.z;
    r.x = w * b.x + x * b.w + z * b.y - y * b.z;
    r.y = w * b.y + y * b.w + x * b.z - z * b.x;
    r.z = w * b.z + z * b.w + y * b.x - x * b.y;
    return r;
}

CQuat& CQuat::operator%=(const CQuat& b) {
    *this = *this % b;
    return *this;
}

float CQuat::Magnitude() const { return std::sqrt(w * w + x * x + y * y + z * z); }

void CQuat::Normalize() {
    const float fMag = Magnitude();
    if (!(fMag > 0.0f)) {
        Identity();
        return;
    }
    const float r = 1.0f / fMag;
    x *= r;
    y *= r;
    z *= r;
    w *= r;
}

CQuat CQuat::Conjugate() const { return CQuat(w, -x, -y, -z); }

CQuat CQuat::Inverse() const {
    const float fSq = w * w + x * x + y * y + z * z;
    return CQuat(w / fSq, -x / fSq, -y / fSq, -z / fSq);
}

CQuat CQuat::Pow(float e) const {
    // Near w = ±1 the half angle is near zero and sin(fAlpha) would be a tiny divisor, so q comes
    // back unchanged. Example: a quarter turn (w ≈ 0.707) with e = 2 gives alpha = pi/4, beta =
    // pi/2, w = 0 and f ≈ 1.414, a half turn.
    if (std::fabs(w) > VX_NEAR_ONE) return *this;
    const float fAlpha = std::acos(w);
    const float fBeta = fAlpha * e;
    const float f = std::sin(fBeta) / std::sin(fAlpha);
    return CQuat(std::cos(fBeta), x * f, y * f, z * f);
}

CQuat CQuat::Slerp(const CQuat& b, float t) const {
    if (t <= 0.0f) return *this;
    if (t >= 1.0f) return b;
    CQuat q = b;
    float c = *this * q;
    // q and -q give the same rotation, so flipping q when the cosine is negative makes the blend
    // follow the shorter arc.
    if (c < 0.0f) {
        q = CQuat(-q.w, -q.x, -q.y, -q.z);
        c = -c;
    }
    // Rounding can put the cosine of two unit quaternions a hair above 1.
    if (c > 1.0f) c = 1.0f;
    float k0, k1;
    // Near parallel, s approaches 0, so a plain linear blend takes over and its result is not
    // renormalised. Example: with c = 0 and t = 0.5, omega = pi/2 and both weights are about
    // 0.707.
    if (c <= VX_NEAR_ONE) {
        const float s = std::sqrt(1.0f - c * c);
        const float fOmega = std::atan2(s, c);
        k0 = std::sin((1.0f - t) * fOmega) / s;
        k1 = std::sin(t * fOmega) / s;
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    return CQuat(k0 * w + k1 * q.w, k0 * x + k1 * q.x, k0 * y + k1 * q.y, k0 * z + k1 * q.z);
}

CVector3 CQuat::GetRotationAxis() const {
    const float s = 1.0f - w * w;
    if (s <= 0.0f) return CVector3(1.0f, 0.0f, 0.0f);
    const float r = 1.0f / std::sqrt(s);
    return CVector3(x * r, y * r, z * r);
}

CQuat CQuat::GetAngleAxisPair() const {
    const CVector3 vAxis = GetRotationAxis();
    return CQuat(2.0f * G_SafeAcos(w), vAxis.x, vAxis.y, vAxis.z);
}

void CQuat::SetupRotate(float fX, float fY, float fZ, float fAngle) {
    // The axis is used as given, so a unit result needs a unit axis. Example: axis (0, 0, 1) with
    // angle pi gives w = 0, z = 1.
    const float h = fAngle * 0.5f;
    const float s = std::sin(h);
    w = std::cos(h);
    x = fX * s;
    y = fY * s;
    z = fZ * s;
}

void CQuat::SetupRotate(const CVector3& vAxis, float fAngle) { SetupRotate(vAxis.x, vAxis.y, vAxis.z, fAngle); }

void CQuat::SetupRotateX(float fAngle) { SetupRotate(1.0f, 0.0f, 0.0f, fAngle); }

void CQuat::SetupRotateY(float fAngle) { SetupRotate(0.0f, 1.0f, 0.0f, fAngle); }

void CQuat::SetupRotateZ(float fAngle) { SetupRotate(0.0f, 0.0f, 1.0f, fAngle); }

void G_QuatToMatrixSetup(const CQuat& q, CMatrix& m) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Assumes a unit quaternion. For SetupRotateZ(θ), w = cos(θ/2) and z = sin(θ/2) make column 0
    // equal (cos θ, sin θ, 0), the same as G_SetupRotateZ builds.
    m.m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m.m[1] = 2.0f * x * y + 2.0f * w * z;
    m.m[2] = 2.0f * x * z - 2.0f * w * y;
    m.m[3] = 0.0f;
    m.m[4] = 2.0f * x * y - 2.0f * w * z;
    m.m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m.m[6] = 2.0f * y * z + 2.0f * w * x;
    m.m[7] = 0.0f;
    m.m[8] = 2.0f * x * z + 2.0f * w * y;
    m.m[9] = 2.0f * y * z - 2.0f * w * x;
    m.m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    m.m[11] = 0.0f;
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
}

void G_QuatToMatrix(const CQuat& q, CMatrix& m) {
    CMatrix r;
    G_QuatToMatrixSetup(q, r);
    m *= r;
}

void G_MatrixToQuatSetup(const CMatrix& m, CQuat& q) {
    const float* e = m.m;
    const float aCandidates[4] = {e[0] + e[5] + e[10], e[0] - e[5] - e[10], e[5] - e[0] - e[10],
                                  e[10] - e[0] - e[5]};
    int nBig = 0;
    // For a rotation matrix the candidates are 4w²-1, 4x²-1, 4y²-1 and 4z²-1. Taking the largest
    // keeps 0.25 / fBig away from a tiny divisor. Ties keep the earlier index, so the identity (3,
    // -1, -1, -1) yields w = 1 and x = y = z = 0.
    for (int i = 1; i < 4; ++i)
        if (aCandidates[i] > aCandidates[nBig]) nBig = i;
    const float fBig = std::sqrt(aCandidates[nBig] + 1.0f) * 0.5f;
    const float f = 0.25f / fBig;
    // Each case rebuilds the other three components from sums or differences of mirrored
    // off-diagonal entries. In case 0, e[6] - e[9] = 4wx recovers x exactly. The chosen component
    // comes out non-negative, so a round trip may return -q.
    switch (nBig) {
        case 0:
            q.w = fBig;
            q.x = (e[6] - e[9]) * f;
            q.y = (e[8] - e[2]) * f;
            q.z = (e[1] - e[4]) * f;
            break;
        case 1:
            q.x = fBig;
            q.w = (e[6] - e[9]) * f;
            q.y = (e[1] + e[4]) * f;
            q.z = (e[8] + e[2]) * f;
            break;
        case 2:
            q.y = fBig;
            q.w = (e[8] - e[2]) * f;
            q.x = (e[1] + e[4]) * f;
            q.z = (e[6] + e[9]) * f;
            break;
        default:
            q.z = fBig;
            q.w = (e[1] - e[4]) * f;
            q.x = (e[8] + e[2]) * f;
            q.y = (e[6] + e[9]) * f;
            break;
    }
}
