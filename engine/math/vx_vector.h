// Vectors, colour and texture-coordinate records, and the engine's scalar helpers.
// Conventions of all engine maths: single-precision floats, angles in radians, y points up.
#ifndef VX_VECTOR_H
#define VX_VECTOR_H

#include <cstdint>

#include "engine/vx_api.h"

class CMatrix;

// Constants of the maths code, with their exact float values.
inline constexpr float VX_FP_TOLERANCE = 0.001f;        // bits 0x3A83126F
inline constexpr float VX_INFINITY = 1e37f;             // bits 0x7CF0BDC2; large but finite
inline constexpr float VX_PI = 3.141592f;               // bits 0x40490FD8
inline constexpr float VX_TWO_PI = 6.283185f;           // bits 0x40C90FDA
inline constexpr float VX_ONE_OVER_TWO_PI = 0.159154f;  // bits 0x3E22F944
inline constexpr float VX_HALF_PI = 1.570796f;          // bits 0x3FC90FD8
inline constexpr int32_t VX_INV_SQRT_MAGIC = 0x5F3759DF;

// Two floats: screen positions, sprite texture coordinates, sizes.
class VX_API CVector2 {
public:
    float x, y;

    CVector2() = default;  // components unset
    constexpr CVector2(float fX, float fY) : x(fX), y(fY) {}
};

// Four floats: light positions and other homogeneous values.
class VX_API CVector4 {
public:
    float x, y, z, w;

    CVector4() = default;  // components unset
    constexpr CVector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
};

// Texture coordinate.
struct VX_UV_TYPE {
    float u, v;
};

// Colours, each channel 0 to 1.
struct VX_COLOR_RGB_TYPE {
    float r, g, b;
};

struct VX_COLOR_RGBA_TYPE {
    float r, g, b, a;
};

// Three-float vector for points, directions, sizes and colours.
class VX_API CVector3 {
public:
    float x, y, z;

    CVector3() = default;  // components unset; call Zero when zero is needed
    constexpr CVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
    // Copies p[0], p[1], p[2]; a null pointer leaves the components unset.
    explicit CVector3(const float* p) {
        if (p) {
            x = p[0];
            y = p[1];
            z = p[2];
        }
    }

    void Zero() { x = y = z = 0.0f; }
    void Infinity() { x = y = z = VX_INFINITY; }
    void Scale(const CVector3& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
    }
    void Scale(float fX, float fY, float fZ) {
        x *= fX;
        y *= fY;
        z *= fZ;
    }
    // Unit length for any non-zero vector, also one whose squared length over- or underflows a float; a
    // zero vector stays unchanged.
    void Normalize();

    CVector3 operator-() const { return CVector3(-x, -y, -z); }
    CVector3 operator+(const CVector3& b) const { return CVector3(x + b.x, y + b.y, z + b.z); }
    CVector3 operator-(const CVector3& b) const { return CVector3(x - b.x, y - b.y, z - b.z); }
    CVector3 operator*(float f) const { return CVector3(x * f, y * f, z * f); }
    // Multiplies by the reciprocal; dividing by exactly 0 gives (0, 0, 0).
    CVector3 operator/(float f) const {
        if (f == 0.0f) return CVector3(0.0f, 0.0f, 0.0f);
        const float r = 1.0f / f;
        return CVector3(x * r, y * r, z * r);
    }
    CVector3& operator+=(float f) {
        x += f;
        y += f;
        z += f;
        return *this;
    }
    CVector3& operator-=(float f) {
        x -= f;
        y -= f;
        z -= f;
        return *this;
    }
    CVector3& operator+=(const CVector3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    CVector3& operator-=(const CVector3& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    CVector3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    // Multiplies by the reciprocal; dividing by exactly 0 leaves the vector unchanged.
    CVector3& operator/=(float f) {
        if (f == 0.0f) return *this;
        const float r = 1.0f / f;
        x *= r;
        y *= r;
        z *= r;
        return *this;
    }
    // Dot product.
    float operator*(const CVector3& b) const { return x * b.x + y * b.y + z * b.z; }
    // Cross product.
    CVector3 operator%(const CVector3& b) const {
        return CVector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }
    CVector3& operator%=(const CVector3& b) {
        *this = *this % b;
        return *this;
    }

    float Magnitude() const;
    CVector3 VectorABS() const;
    // Per-component bound (each component within -1..1), not a length test.
    bool IsNormalized() const;
    bool operator==(const CVector3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const CVector3& b) const { return x != b.x || y != b.y || z != b.z; }
    // Each component differs by strictly less than 0.001.
    bool FPEqual(const CVector3& b) const;
    // Each relation must hold on all three axes.
    bool operator<(const CVector3& b) const { return x < b.x && y < b.y && z < b.z; }
    bool operator<=(const CVector3& b) const { return x <= b.x && y <= b.y && z <= b.z; }
    bool operator>(const CVector3& b) const { return x > b.x && y > b.y && z > b.z; }
    bool operator>=(const CVector3& b) const { return x >= b.x && y >= b.y && z >= b.z; }

    // Projection onto b: ((this . b) / |b|^2) b; this vector itself when b has no length.
    CVector3 GetParallel(const CVector3& b) const;
    // This vector minus its projection onto b.
    CVector3 GetPurpendicular(const CVector3& b) const;
};

// Exported constant vectors, fixed when the library is loaded.
extern VX_API const CVector3 g_vZero_Vector;                // (0, 0, 0)
extern VX_API const CVector3 g_vInfinity_Vector;            // (1e37, 1e37, 1e37)
extern VX_API const CVector3 g_vNegative_Infinity_Vector;   // (-1e37, -1e37, -1e37)
// Engine-internal zero vector: the draw functions' default position.
extern VX_API const CVector3 g_vInternal_Zero_Vector;

// Angle between a and b in radians; 0 when they are equal within 0.001 per axis. Never NaN for
// finite vectors: the cosine is clamped, and a zero-length vector gives 0.
VX_API float G_VectorAngle(const CVector3& a, const CVector3& b);
VX_API float G_PointDistance(const CVector3& a, const CVector3& b);
// Normalised (a - b); (0, 0, 0) when a equals b.
VX_API CVector3 G_GetLookVector(const CVector3& a, const CVector3& b);
// Facing matrix: z towards the target, x = up % z, y = z % x (x and y not normalised); the position
// becomes the translation when bTranslate is true.
VX_API void G_BillboardPointMatrix(const CVector3& vPosition, const CVector3& vTarget, const CVector3& vUp,
                                   CMatrix& mOut, bool bTranslate);

// (v - low) / (high - low), unguarded.
VX_API float G_Lerp(float v, float fLow, float fHigh);
// (v - low) / (high - low); 0 when low and high are both exactly 0.
VX_API float G_PercentF(float fLow, float fHigh, float v);
VX_API bool G_FPEqual(float a, float b);
VX_API bool G_FPEqualX(float a, float b, float fTolerance);
// Arc cosine with the argument clamped: pi at or below -1, 0 at or above 1.
VX_API float G_SafeAcos(float v);
// Angle brought into -pi..pi.
VX_API float G_WrapPi(float fAngle);
// v brought into low..high by whole widths; unchanged for a width that is not positive, a value that
// is not finite, or a value too large for a width to move it.
VX_API float G_Wrap(float fLow, float fHigh, float v);
// Fast approximation of 1 / sqrt(x): one Newton step; x <= 0 is not guarded.
VX_API float G_InvSqrt(float x);

#endif
