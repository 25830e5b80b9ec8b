/*
 * Pins the behaviour of the engine's vector and scalar math helpers. It covers the exact bit
 * patterns of shared constants, component-wise arithmetic, cross products, tolerant comparisons,
 * and normalisation and projection at overflowing and underflowing magnitudes. It also covers
 * angles, a billboard matrix and the wrapping functions. Two local helpers compare vectors within
 * a tolerance and expose a float's raw bits. Most tests run a table of cases through one function,
 * so each failing row reports its own inputs.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"

namespace {

// Each component is checked against its own expected value; the default 1e-6 suits results near
// unit size, and callers pass 1e-5 where they need more room.
void ExpectNear(const CVector3& v, float x, float y, float z, float fTol = 1e-6f) {
    EXPECT_NEAR(v.x, x, fTol);
    EXPECT_NEAR(v.y, y, fTol);
    EXPECT_NEAR(v.z, z, fTol);
}

// Reinterprets the float's four bytes as an integer, so the comparison sees the exact encoding and
// can tell apart values such as -0.0 and 0.0 that operator== treats as equal.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

// The static_asserts fix each constant's exact encoding at compile time, so a literal whose last
// bit changes breaks the build instead of a test.
TEST(Vector, ConstantsHaveTheirExactBitPatterns) {
    static_assert(std::bit_cast<uint32_t>(VX_FP_TOLERANCE) == 0x3A83126Fu);
    static_assert(std::bit_cast<uint32_t>(VX_INFINITY) == 0x7CF0BDC2u);
    static_assert(std::bit_cast<uint32_t>(VX_PI) == 0x40490FD8u);
    static_assert(std::bit_cast<uint32_t>(VX_TWO_PI) == 0x40C90FDAu);
    static_assert(std::bit_cast<uint32_t>(VX_ONE_OVER_TWO_PI) == 0x3E22F944u);
    static_assert(std::bit_cast<uint32_t>(VX_HALF_PI) == 0x3FC90FD8u);
    static_assert(VX_INV_SQRT_MAGIC == 1597463007);

    struct Case {
        // A reference member binds the case to the global object itself, so the loop reads the
        // live globals.
        const CVector3& v;
        uint32_t nBits;
    };
    const Case aCases[] = {
        {g_vZero_Vector, 0x00000000u},
        {g_vInternal_Zero_Vector, 0x00000000u},
        {g_vInfinity_Vector, 0x7CF0BDC2u},
        {g_vNegative_Infinity_Vector, 0xFCF0BDC2u},
    };
    // Every component of each global must carry the listed pattern exactly, not merely compare
    // equal.
    for (const Case& c : aCases) {
        EXPECT_EQ(Bits(c.v.x), c.nBits);
        EXPECT_EQ(Bits(c.v.y), c.nBits);
        EXPECT_EQ(Bits(c.v.z), c.nBits);
    }
    CVector3 v(1.0f, 2.0f, 3.0f);
    // Infinity() and Zero() must overwrite an arbitrary vector with the same values the globals
    // hold.
    v.Infinity();
    EXPECT_EQ(v, g_vInfinity_Vector);
    v.Zero();
    EXPECT_EQ(v, g_vZero_Vector);
}

TEST(Vector, ConstructionAndSmallRecords) {
    const float a[3] = {1.0f, 2.0f, 3.0f};
    // The array constructor reads three consecutive floats in x, y, z order.
    EXPECT_EQ(CVector3(a), CVector3(1.0f, 2.0f, 3.0f));
    CVector3 v(7.0f, 8.0f, 9.0f);
    v = CVector3(static_cast<const float*>(nullptr));  // unset components; must not crash
    constexpr CVector2 v2(1.0f, 2.0f);
    constexpr CVector4 v4(1.0f, 2.0f, 3.0f, 4.0f);
    // Evaluating these in static_assert requires the two- and four-component constructors to be
    // constexpr.
    static_assert(v2.y == 2.0f && v4.w == 4.0f);
    // The sizes prove the records are exactly their floats with no padding; the UV and colour
    // types must match the two-, three- and four-component sizes.
    static_assert(sizeof(CVector2) == 8 && sizeof(CVector3) == 12 && sizeof(CVector4) == 16);
    static_assert(sizeof(VX_UV_TYPE) == 8 && sizeof(VX_COLOR_RGB_TYPE) == 12 && sizeof(VX_COLOR_RGBA_TYPE) == 16);
}

TEST(Vector, Arithmetic) {
    const CVector3 a(1.0f, 2.0f, 3.0f), b(4.0f, -5.0f, 6.0f);
    EXPECT_EQ(-a, CVector3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(a + b, CVector3(5.0f, -3.0f, 9.0f));
    EXPECT_EQ(a - b, CVector3(-3.0f, 7.0f, -3.0f));
    EXPECT_EQ(a * 2.0f, CVector3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(a / 2.0f, CVector3(0.5f, 1.0f, 1.5f));
    // Between two vectors, operator* is the dot product and returns a float: 1*4 + 2*(-5) + 3*6 =
    // 12.
    EXPECT_FLOAT_EQ(a * b, 4.0f - 10.0f + 18.0f);
    CVector3 c = a;
    (c += 1.0f) -= 0.5f;
    // The compound scalar operators return a reference, so the chained form applies both steps:
    // each component gets +1, then -0.5.
    EXPECT_EQ(c, CVector3(1.5f, 2.5f, 3.5f));
    c += b;
    c -= a;
    // (1.5, 2.5, 3.5) + (4, -5, 6) - (1, 2, 3) = (4.5, -4.5, 6.5).
    EXPECT_EQ(c, CVector3(4.5f, -4.5f, 6.5f));
    c *= 2.0f;
    c /= 4.0f;
    EXPECT_EQ(c, CVector3(2.25f, -2.25f, 3.25f));
    CVector3 s = a;
    // Scale multiplies per component, from a vector or from three floats: (1,2,3)*(2,3,4) =
    // (2,6,12), then *(0.5,1,0.25) = (1,6,3).
    s.Scale(CVector3(2.0f, 3.0f, 4.0f));
    s.Scale(0.5f, 1.0f, 0.25f);
    EXPECT_EQ(s, CVector3(1.0f, 6.0f, 3.0f));
    // VectorABS returns the component-wise absolute value.
    EXPECT_EQ(CVector3(-1.0f, 2.0f, -3.0f).VectorABS(), a);
}

TEST(Vector, DivisionByZero) {
    const CVector3 a(1.0f, 2.0f, 3.0f);
    // For a zero divisor the binary operator returns the zero vector, not infinities.
    EXPECT_EQ(a / 0.0f, CVector3(0.0f, 0.0f, 0.0f));
    CVector3 b = a;
    // The compound form instead leaves the vector as it was, so the two spellings give different
    // results for the same zero divisor.
    b /= 0.0f;
    EXPECT_EQ(b, a);
}

TEST(Vector, CrossProduct) {
    struct Case {
        CVector3 a, b, expected;
    };
    const Case aCases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : aCases) {
        // % is the right-handed cross product: (1,2,3)%(4,5,6) = (2*6-3*5, 3*4-1*6, 1*5-2*4) =
        // (-3,6,-3). Swapping operands flips the sign, and parallel inputs give zero.
        EXPECT_EQ(c.a % c.b, c.expected);
        CVector3 v = c.a;
        v %= c.b;  // every component from the old values
        EXPECT_EQ(v, c.expected);
    }
}

TEST(Vector, Comparisons) {
    EXPECT_TRUE(CVector3(1, 1, 1).IsNormalized());  // a per-component bound
    EXPECT_TRUE(CVector3(0.6f, 0.8f, 0).IsNormalized());
    EXPECT_TRUE(CVector3(-1, 0, 0).IsNormalized());
    // A component of exactly 1 in magnitude passes, but 1.0001 already fails.
    EXPECT_FALSE(CVector3(1.0001f, 0, 0).IsNormalized());
    EXPECT_FALSE(CVector3(1.5f, 0, 0).IsNormalized());

    const CVector3 a(1, 2, 3);
    // FPEqual compares per component within a fixed bound: a 0.001 difference is rejected and
    // 0.0009 accepted, so the bound lies between them.
    EXPECT_FALSE(a.FPEqual(CVector3(1.001f, 2, 3)));
    EXPECT_TRUE(a.FPEqual(CVector3(1.0009f, 2, 3)));
    EXPECT_TRUE(a.FPEqual(a));
    // The bound holds at zero too: a 0.001 difference from zero still fails.
    EXPECT_FALSE(CVector3(0, 0, 0).FPEqual(CVector3(0, 0, 0.001f)));

    // The ordering operators need the relation on every component: with z equal, < and > fail
    // while <= holds.
    const CVector3 b(2, 3, 3);
    EXPECT_FALSE(a < b);  // z equal
    EXPECT_FALSE(a >= b);
    EXPECT_TRUE(a <= b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(b > CVector3(1, 2, 2));
    EXPECT_TRUE(a == CVector3(1, 2, 3));
    // != compares exactly, so a 0.0001 difference makes the vectors unequal.
    EXPECT_TRUE(a != CVector3(1, 2, 3.0001f));
    EXPECT_FALSE(a != a);
}

TEST(Vector, NormalizeAndMagnitude) {
    CVector3 v(3, 0, 4);
    // Magnitude is the Euclidean length: sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(v.Magnitude(), 5.0f);
    v.Normalize();
    ExpectNear(v, 0.6f, 0.0f, 0.8f);
    CVector3 z(0, 0, 0);
    z.Normalize();
    // Normalizing the zero vector leaves it zero rather than producing NaN.
    EXPECT_EQ(z, CVector3(0, 0, 0));
    struct Case {
        CVector3 v, unit;
    };
    // Each row scales a known direction to where squaring overflows, underflows or meets a
    // denormal, and the unit vector must still come out.
    const Case aCases[] = {
        {{3e37f, 0, 4e37f}, {0.6f, 0, 0.8f}},    // the squared length overflows a float
        {{3e-30f, 0, 4e-30f}, {0.6f, 0, 0.8f}},  // the squared length underflows to 0
        {{0, -1e-40f, 0}, {0, -1, 0}},           // a denormal component
        {{-3e-20f, 4e-20f, 0}, {-0.6f, 0.8f, 0}},
    };
    for (const Case& c : aCases) {
        CVector3 u = c.v;
        u.Normalize();
        ExpectNear(u, c.unit.x, c.unit.y, c.unit.z);
    }
    // G_GetLookVector gives the unit direction from the second point to the first: (1,1,1e-25) -
    // (1,1,0) is tiny yet normalises to +z.
    ExpectNear(G_GetLookVector(CVector3(1, 1, 1e-25f), CVector3(1, 1, 0)), 0, 0, 1);
    // Coincident points give the zero vector.
    EXPECT_EQ(G_GetLookVector(CVector3(1, 2, 3), CVector3(1, 2, 3)), CVector3(0, 0, 0));
    ExpectNear(G_GetLookVector(CVector3(1, 2, 3), CVector3(1, 2, 1)), 0, 0, 1);
    // sqrt(3^2 + 4^2 + 0^2) = 5.
    EXPECT_FLOAT_EQ(G_PointDistance(CVector3(1, 1, 1), CVector3(4, 5, 1)), 5.0f);
}

// The projection is the true one: ((a . b) / |b|^2) b, whatever b's length.
TEST(Vector, ParallelAndPerpendicularParts) {
    // The perpendicular part is checked as a minus the expected parallel part, so the two results
    // must add back up to a.
    struct Case {
        CVector3 a, b, parallel;
    };
    // Worked row (3,1,0) on (1,1,0): a.b = 4 and |b|^2 = 2, so the parallel part is 2*(1,1,0) =
    // (2,2,0) and the perpendicular part is (1,-1,0).
    const Case aCases[] = {
        {{1, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}},  // a short b must not shrink the result
        {{1, 2, 3}, {0, 0, 0}, {1, 2, 3}},     // no direction: a itself
        {{1, 2, 3}, {0, 2, 0}, {0, 2, 0}},
        {{1, 2, 3}, {0, 1, 0}, {0, 2, 0}},
        {{2, 2, 0}, {1, 1, 0}, {2, 2, 0}},     // passes the per-component bound without unit length
        {{3, 1, 0}, {1, 1, 0}, {2, 2, 0}},
        {{0, 0, 5}, {1, 0, 0}, {0, 0, 0}},
        {{1, 5, 0}, {1e37f, 0, 0}, {1, 0, 0}},  // |b|^2 beyond float range
        {{1, 5, 0}, {1e-30f, 0, 0}, {1, 0, 0}}, // |b|^2 below it: b still has a direction
        {{2, 3, 4}, {0, 0, -1e-40f}, {0, 0, 4}},
    };
    for (const Case& c : aCases) {
        // SCOPED_TRACE attaches the row's inputs to any failure inside this iteration.
        SCOPED_TRACE(testing::Message() << "a (" << c.a.x << ", " << c.a.y << ", " << c.a.z << ") b ("
                                        << c.b.x << ", " << c.b.y << ", " << c.b.z << ")");
        ExpectNear(c.a.GetParallel(c.b), c.parallel.x, c.parallel.y, c.parallel.z, 1e-5f);
        const CVector3 perp = c.a - c.parallel;
        ExpectNear(c.a.GetPurpendicular(c.b), perp.x, perp.y, perp.z, 1e-5f);
    }
}

TEST(Vector, AngleBetweenVectors) {
    struct Case {
        CVector3 a, b;
        float fAngle;
    };
    // Row (1,0,0) with (1,1,0): the cosine is 1/sqrt(2), giving pi/4. Scaled rows check that the
    // lengths are divided out.
    const Case aCases[] = {
        {{1, 2, 3}, {1.0005f, 2, 2.9995f}, 0.0f},     // equal within the tolerance
        {{1, 0, 0}, {0, 1, 0}, VX_PI / 2},
        {{2, 0, 0}, {0, 0, 3}, VX_PI / 2},            // lengths divided out
        {{1, 1, 1}, {-1, -1, -1}, VX_PI},             // passes the bound but is not unit: no NaN
        {{1, 1, 0}, {3, 3, 0}, 0.0f},                 // parallel, cosine rounds above 1: clamped
        {{0.1f, 0.7f, 0.3f}, {0.3f, 2.1f, 0.9f}, 0.0f},
        {{1, 0, 0}, {1, 1, 0}, VX_PI / 4},
        {{0, 0, 0}, {5, 0, 0}, 0.0f},                 // no direction: 0, not NaN
        {{1e37f, 0, 0}, {0, 1e37f, 0}, VX_PI / 2},    // lengths beyond float range
        {{1e-30f, 0, 0}, {0, 1, 0}, VX_PI / 2},       // a length whose square underflows
        {{1e-30f, 0, 0}, {-5, 0, 0}, VX_PI},
        {{1e-30f, 1e-30f, 0}, {0, 3, 0}, VX_PI / 4},
    };
    for (const Case& c : aCases) {
        const float f = G_VectorAngle(c.a, c.b);
        // Every row must yield a finite angle; acos of a cosine rounded outside [-1, 1], or a
        // division by a zero length, would give NaN.
        EXPECT_FALSE(std::isnan(f));
        EXPECT_NEAR(f, c.fAngle, 1e-3f) << c.a.x << " " << c.a.y << " " << c.a.z;
    }
}

TEST(Vector, BillboardMatrix) {
    CMatrix m;
    // With the look point straight along +z and up +y, the result is the identity rotation with
    // the position (1,2,3) in elements 12 to 14.
    G_BillboardPointMatrix(CVector3(1, 2, 3), CVector3(1, 2, 13), CVector3(0, 1, 0), m, true);
    const float aExpected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], aExpected[i]) << i;
    // With the final flag false the position is not written: row 3 stays zero while element 15 is
    // 1.
    G_BillboardPointMatrix(CVector3(1, 2, 3), CVector3(11, 2, 3), CVector3(0, 2, 0), m, false);
    // z towards +x; x = up % z is (0, 0, -2): not normalised.
    ExpectNear(m.BasisVecRow(2), 1, 0, 0);
    ExpectNear(m.BasisVecRow(0), 0, 0, -2);
    // The y row is the up vector as given, length 2, so this basis is not orthonormal.
    ExpectNear(m.BasisVecRow(1), 0, 2, 0);
    ExpectNear(m.BasisVecRow(3), 0, 0, 0);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Scalar, Functions) {
    // G_SafeAcos clamps its argument to [-1, 1] before acos, so -7 gives pi and 1.5 gives 0
    // instead of NaN.
    EXPECT_EQ(G_SafeAcos(-1.0f), VX_PI);
    EXPECT_EQ(G_SafeAcos(-7.0f), VX_PI);
    EXPECT_EQ(G_SafeAcos(1.0f), 0.0f);
    EXPECT_EQ(G_SafeAcos(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(G_SafeAcos(0.0f), std::acos(0.0f));

    // G_PercentF places the third value in the range of the first two: (3-2)/(4-2) = 0.5 and
    // (8-0)/(4-0) = 2, with no clamping. An empty range gives 0.
    EXPECT_EQ(G_PercentF(0, 0, 5), 0.0f);
    EXPECT_EQ(G_PercentF(2, 4, 3), 0.5f);
    EXPECT_EQ(G_PercentF(0, 4, 8), 2.0f);
    EXPECT_EQ(G_Lerp(3, 2, 4), 0.5f);

    EXPECT_TRUE(G_FPEqual(1.0f, 1.0009f));
    EXPECT_FALSE(G_FPEqual(0.0f, 0.001f));
    // G_FPEqualX takes the tolerance as its third argument, and a difference equal to it (1.5 -
    // 1.0 = 0.5) counts as unequal.
    EXPECT_TRUE(G_FPEqualX(1.0f, 1.4f, 0.5f));
    EXPECT_FALSE(G_FPEqualX(1.0f, 1.5f, 0.5f));

    // G_InvSqrt must come within 0.2% of the exact value, checked as G_InvSqrt(x)*sqrt(x) near 1
    // at five magnitudes from 0.01 to 1e6.
    const float f = G_InvSqrt(4.0f);
    EXPECT_NE(f, 0.5f);  // one Newton step, not exact
    EXPECT_NEAR(f, 0.5f, 0.5f * 0.002f);
    for (float x : {0.01f, 1.0f, 2.0f, 123.0f, 1e6f}) EXPECT_NEAR(G_InvSqrt(x) * std::sqrt(x), 1.0f, 0.002f);
}

TEST(Scalar, WrapPi) {
    // G_WrapPi keeps both endpoints as given; pi + 1 wraps to -pi + 1, and -10 needs two whole
    // turns: -10 + 4pi is about 2.566.
    EXPECT_EQ(G_WrapPi(VX_PI), VX_PI);
    EXPECT_EQ(G_WrapPi(-VX_PI), -VX_PI);
    EXPECT_EQ(G_WrapPi(0.0f), 0.0f);
    EXPECT_NEAR(G_WrapPi(6.283184f), 0.0f, 1e-6f);
    EXPECT_NEAR(G_WrapPi(VX_PI + 1.0f), -VX_PI + 1.0f, 1e-5f);
    EXPECT_NEAR(G_WrapPi(-10.0f), -10.0f + 2 * VX_TWO_PI, 1e-5f);
}

TEST(Scalar, Wrap) {
    struct Case {
        float fLow, fHigh, v, fExpected;
    };
    const float fInf = std::numeric_limits<float>::infinity();
    // G_Wrap moves v into [low, high] by whole widths: 12 in [0,10] gives 2, -3 gives 7, 35 gives
    // 5, and both endpoints come back unchanged.
    const Case aCases[] = {
        {0, 10, 12, 2},
        {0, 10, -3, 7},
        {0, 10, 10, 10},
        {0, 10, 0, 0},
        {0, 10, 35, 5},
        {-1, 1, 2.5f, 0.5f},
        {0, 0, 5, 5},          // no width: unchanged
        {10, 0, 5, 5},         // negative width: unchanged
        {0, 10, fInf, fInf},   // not finite: unchanged
        {0, 10, 1e30f, 1e30f}, // a step no longer changes it: unchanged
        {0, fInf, -5, -5},
    };
    // A width of zero or less, an infinite value or width, or a value too large for one width to
    // change it each return v unchanged.
    for (const Case& c : aCases)
        EXPECT_EQ(G_Wrap(c.fLow, c.fHigh, c.v), c.fExpected) << c.fLow << " " << c.fHigh << " " << c.v;
    // NaN passes through as NaN.
    EXPECT_TRUE(std::isnan(G_Wrap(0, 10, std::nanf(""))));
}
