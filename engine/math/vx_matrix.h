// 4x4 transform matrix and rotation quaternion.
// The matrix is column-major (element 4c + r is row r of column c), as OpenGL loads it; points are
// column vectors (p' = M p). Every in-place transform post-multiplies: A becomes A T, so T acts on
// vertices first, as with OpenGL's matrix stack. Rotations are right-handed.
#ifndef VX_MATRIX_H
#define VX_MATRIX_H

#include "engine/math/vx_vector.h"
#include "engine/vx_api.h"

inline constexpr float VX_SINGULAR_EPSILON = 1e-8f;  // bits 0x322BCC77
inline constexpr float VX_NEAR_ONE = 0.9999f;        // bits 0x3F7FF972

class VX_API CMatrix {
public:
    float m[16];

    CMatrix() = default;  // elements unset
    // Copies 16 floats; a null pointer leaves the elements unset.
    explicit CMatrix(const float* p);

    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }

    CMatrix operator*(const CMatrix& b) const;
    CMatrix& operator*=(const CMatrix& b);
    CMatrix operator*(float f) const;
    CMatrix& operator*=(float f);

    void Identity();
    void Transpose();
    float Determinant() const;
    // Inverts in place (Gauss-Jordan with full pivoting). A matrix whose pivot product falls below
    // 1e-8 is singular: false, and the matrix is left unchanged.
    bool Inverse();
    // Gram-Schmidt on the three basis columns; the columns are not normalised.
    void Orthogonalize();
    // Elements 4i..4i+2 (basis column i, or the translation for i = 3); (0, 0, 0) for other i.
    CVector3 BasisVecRow(int i) const;
    // Elements i, i+4, i+8 for i = 0..3; (0, 0, 0) for other i.
    CVector3 BasisVecCol(int i) const;
    // Euler angles: pitch, heading, bank (in that order); a null pointer skips that output.
    void GetHPB(float* pPitch, float* pHeading, float* pBank) const;

    void RotateX(float fAngle);
    void RotateY(float fAngle);
    void RotateZ(float fAngle);
    // Axis-angle rotation; nothing unless each axis component lies within -1..1.
    void Rotate(float x, float y, float z, float fAngle);
    void Rotate(const CVector3& vAxis, float fAngle);
    void Scale(float x, float y, float z);
    void Scale(const CVector3& s);
    void Scale(float f);
    // Scale by k along the axis n; nothing unless x, y and z are each at most 1 (signed test).
    void ScaleXYZ(float x, float y, float z, float k);
    // The same; nothing unless n passes CVector3::IsNormalized.
    void ScaleXYZ(const CVector3& n, float k);
    // Adds the translation in the matrix's own axes (elements 12-14); the bottom row is not touched.
    void Translate(float x, float y, float z);
    void Translate(const CVector3& t);
    // Reflection in the plane through the origin with normal n.
    void Reflect(const CVector3& n);
    // Orthographic projection onto the plane through the origin with normal n.
    void Ortho(const CVector3& n);
};

// Rotation quaternion, stored x, y, z, w (w the scalar part).
class VX_API CQuat {
public:
    float x, y, z, w;

    CQuat() = default;  // components unset
    // Note the argument order: scalar part first.
    constexpr CQuat(float fW, float fX, float fY, float fZ) : x(fX), y(fY), z(fZ), w(fW) {}

    bool operator==(const CQuat& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const CQuat& b) const { return !(*this == b); }
    // Four-dimensional dot product.
    float operator*(const CQuat& b) const { return w * b.w + x * b.x + y * b.y + z * b.z; }
    // Product whose rotation applies this quaternion first, then b (b times a in Hamilton notation).
    CQuat operator%(const CQuat& b) const;
    CQuat& operator%=(const CQuat& b);

    void Identity() {
        x = y = z = 0.0f;
        w = 1.0f;
    }
    float Magnitude() const;
    // Unit length; a magnitude of 0 (or less) gives the identity.
    void Normalize();
    CQuat Conjugate() const;
    CQuat Inverse() const;
    CQuat Pow(float e) const;
    // Spherical blend from this (t = 0) to b (t = 1) along the shorter arc; not renormalised.
    CQuat Slerp(const CQuat& b, float t) const;
    CVector3 GetRotationAxis() const;
    // w holds the rotation angle, x, y, z the axis of GetRotationAxis.
    CQuat GetAngleAxisPair() const;
    // Axis used as given (no test, no normalisation).
    void SetupRotate(float fX, float fY, float fZ, float fAngle);
    void SetupRotate(const CVector3& vAxis, float fAngle);
    void SetupRotateX(float fAngle);
    void SetupRotateY(float fAngle);
    void SetupRotateZ(float fAngle);
};

// Set-up functions overwrite all 16 elements of m, except where a test fails (m is then untouched).
VX_API void G_SetupRotateX(CMatrix& m, float fAngle);
VX_API void G_SetupRotateY(CMatrix& m, float fAngle);
VX_API void G_SetupRotateZ(CMatrix& m, float fAngle);
// Untouched unless x, y and z are each at most 1 (signed test).
VX_API void G_SetupRotate(CMatrix& m, float x, float y, float z, float fAngle);
// Untouched unless the axis passes CVector3::IsNormalized.
VX_API void G_SetupRotate(CMatrix& m, const CVector3& vAxis, float fAngle);
VX_API void G_SetupScale(CMatrix& m, float x, float y, float z);
VX_API void G_SetupScale(CMatrix& m, const CVector3& s);
VX_API void G_SetupScale(CMatrix& m, float f);
// Scale by k along the axis n = (x, y, z); untouched unless x, y and z are each at most 1 (signed).
VX_API void G_SetupScaleXYZ(CMatrix& m, float x, float y, float z, float k);
// Untouched unless n passes CVector3::IsNormalized.
VX_API void G_SetupScaleXYZ(CMatrix& m, const CVector3& n, float k);
VX_API void G_SetupReflect(CMatrix& m, const CVector3& n);
VX_API void G_SetupOrtho(CMatrix& m, const CVector3& n);
VX_API void G_SetupTranslate(CMatrix& m, float x, float y, float z);
VX_API void G_SetupTranslate(CMatrix& m, const CVector3& t);
// v becomes the upper 3x4 part of m applied to (v, 1); no division by w.
VX_API void G_VectorTransform(CVector3& v, const CMatrix& m);

// m becomes the rotation matrix of q (q is not normalised first).
VX_API void G_QuatToMatrixSetup(const CQuat& q, CMatrix& m);
// m becomes m R(q).
VX_API void G_QuatToMatrix(const CQuat& q, CMatrix& m);
// q becomes the quaternion of the rotation part of m.
VX_API void G_MatrixToQuatSetup(const CMatrix& m, CQuat& q);

#endif
