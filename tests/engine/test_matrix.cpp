/*
 * Checks CMatrix and CQuat by building transforms through member calls and G_Setup functions, then
 * pushing vectors through G_VectorTransform. Matrices hold 16 floats in column order, with the
 * translation in elements 12 to 14. Member transform calls post-multiply, so the last call acts on
 * a vector first. Further tests cover products, determinant, inverse, Orthogonalize and
 * heading-pitch-bank, then quaternion products, matrix round trips, axis-angle, Pow and Slerp.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/math/vx_matrix.h"

namespace {

CMatrix Identity() {
    CMatrix m;
    m.Identity();
    return m;
}

// Values are given in storage order, four columns of four, so values 12 to 14 are the translation.
CMatrix FromColumns(const float (&a)[16]) { return CMatrix(a); }

void ExpectMatrixNear(const CMatrix& a, const CMatrix& b, float fTol = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], fTol) << "element " << i;
}

// memcmp compares raw bits, so a NaN element matches itself and -0 differs from 0, unlike
// EXPECT_EQ; it is used where a call must leave a matrix untouched.
void ExpectSameBits(const CMatrix& a, const CMatrix& b) { EXPECT_EQ(std::memcmp(a.m, b.m, sizeof(a.m)), 0); }

void ExpectNear(const CVector3& v, float x, float y, float z, float fTol = 1e-5f) {
    EXPECT_NEAR(v.x, x, fTol);
    EXPECT_NEAR(v.y, y, fTol);
    EXPECT_NEAR(v.z, z, fTol);
}

CVector3 Apply(const CMatrix& m, CVector3 v) {
    G_VectorTransform(v, m);
    return v;
}

}  // namespace

// static_assert turns any change in the exact bits of either constant into a build failure.
TEST(Matrix, ConstantsHaveTheirExactBitPatterns) {
    static_assert(std::bit_cast<uint32_t>(VX_SINGULAR_EPSILON) == 0x322BCC77u);
    static_assert(std::bit_cast<uint32_t>(VX_NEAR_ONE) == 0x3F7FF972u);
}

// Because calls post-multiply, Translate(1, 2, 3) then Scale(2) takes (1, 1, 1) to (2, 2, 2) and
// then to (3, 4, 5). Scale then Translate moves it to (2, 3, 4) first and scales that to (4, 6,
// 8).
TEST(Matrix, TransformChains) {
    struct Case {
        const char* szName;
        CMatrix m;
        CVector3 in, out;
    };
    // Each case starts from the identity, and the comma operator in the case lambdas runs the
    // calls left to right.
    auto build = [](auto fn) {
        CMatrix m = Identity();
        fn(m);
        return m;
    };
    // ScaleXYZ scales along the axis by 1 + (k - 1) times the squared component without
    // normalising. So axis (-5, 0, 0) with factor 2 gives 1 + 25 = 26 along x, a value the float
    // overload accepts.
    const Case aCases[] = {
        {"translate then scale: the scale acts first",
         build([](CMatrix& m) { m.Translate(1, 2, 3), m.Scale(2, 2, 2); }), {1, 1, 1}, {3, 4, 5}},
        {"scale then translate", build([](CMatrix& m) { m.Scale(2, 2, 2), m.Translate(1, 2, 3); }), {1, 1, 1}, {4, 6, 8}},
        {"quarter turn about y sends x to -z", build([](CMatrix& m) { m.RotateY(VX_HALF_PI); }), {1, 0, 0}, {0, 0, -1}},
        {"quarter turn about x sends y to z", build([](CMatrix& m) { m.RotateX(VX_HALF_PI); }), {0, 1, 0}, {0, 0, 1}},
        {"quarter turn about z sends x to y", build([](CMatrix& m) { m.RotateZ(VX_HALF_PI); }), {1, 0, 0}, {0, 1, 0}},
        {"axis-angle about y equals RotateY", build([](CMatrix& m) { m.Rotate(0, 1, 0, VX_HALF_PI); }), {1, 0, 0}, {0, 0, -1}},
        {"axis vector about z", build([](CMatrix& m) { m.Rotate(CVector3(0, 0, 1), VX_PI); }), {1, 2, 0}, {-1, -2, 0}},
        {"translate then rotate: the rotation acts first",
         build([](CMatrix& m) { m.Translate(CVector3(10, 0, 0)), m.RotateY(VX_HALF_PI); }), {1, 0, 0}, {10, 0, -1}},
        {"uniform scale", build([](CMatrix& m) { m.Scale(3.0f); }), {1, 2, 3}, {3, 6, 9}},
        {"scale by vector", build([](CMatrix& m) { m.Scale(CVector3(1, 2, 3)); }), {1, 1, 1}, {1, 2, 3}},
        {"reflect in the ground plane", build([](CMatrix& m) { m.Reflect(CVector3(0, 1, 0)); }), {1, 2, 3}, {1, -2, 3}},
        {"project onto the ground plane", build([](CMatrix& m) { m.Ortho(CVector3(0, 1, 0)); }), {1, 2, 3}, {1, 0, 3}},
        {"scale 3 along x", build([](CMatrix& m) { m.ScaleXYZ(1, 0, 0, 3); }), {1, 1, 1}, {3, 1, 1}},
        {"signed bound lets -5 through", build([](CMatrix& m) { m.ScaleXYZ(-5, 0, 0, 2); }), {1, 0, 0}, {26, 0, 0}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        const CVector3 v = Apply(c.m, c.in);
        ExpectNear(v, c.out.x, c.out.y, c.out.z);
    }
}

// t * r applies r first: (1, 0, 0) turns to (0, 1, 0), then moves to (5, 1, 0). r * t moves it to
// (6, 0, 0), then turns it to (0, 6, 0).
TEST(Matrix, ProductAppliesTheRightFactorFirst) {
    CMatrix t, r;
    G_SetupTranslate(t, 5, 0, 0);
    G_SetupRotateZ(r, VX_HALF_PI);
    ExpectNear(Apply(t * r, CVector3(1, 0, 0)), 5, 1, 0);
    ExpectNear(Apply(r * t, CVector3(1, 0, 0)), 0, 6, 0);
    CMatrix a = t;
    a *= r;
    ExpectSameBits(a, t * r);
    // Scalar multiplication scales all sixteen elements, m[15] included. Halving by a power of two
    // is exact, so the bits return to those of t.
    CMatrix s = t * 2.0f;
    EXPECT_EQ(s.m[12], 10.0f);
    EXPECT_EQ(s.m[15], 2.0f);
    s *= 0.5f;
    ExpectSameBits(s, t);
}

// Each G_Setup call overwrites the whole matrix. Exact equality with std::cos and std::sin of the
// same angle shows RotateY stores them unaltered, with -sin in element 2 and sin in element 8.
TEST(Matrix, SetupFunctions) {
    CMatrix m;
    G_SetupRotateY(m, 0.3f);
    EXPECT_EQ(m.m[0], std::cos(0.3f));
    EXPECT_EQ(m.m[2], -std::sin(0.3f));
    EXPECT_EQ(m.m[8], std::sin(0.3f));
    EXPECT_EQ(m.m[10], std::cos(0.3f));
    EXPECT_EQ(m.m[5], 1.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);

    G_SetupScale(m, 2, 3, 4);
    ExpectMatrixNear(m, FromColumns({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
    G_SetupScale(m, 5.0f);
    EXPECT_EQ(m.m[10], 5.0f);
    G_SetupTranslate(m, CVector3(1, 2, 3));
    ExpectMatrixNear(m, FromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    G_SetupReflect(m, CVector3(1, 0, 0));
    ExpectNear(Apply(m, CVector3(1, 2, 3)), -1, 2, 3);
    G_SetupOrtho(m, CVector3(0, 0, 1));
    ExpectNear(Apply(m, CVector3(1, 2, 3)), 1, 2, 0);
}

// Starting from sixteen distinct values makes any write visible. An axis component of magnitude 2
// makes each of these calls return without changes.
TEST(Matrix, AxisTestsOfRotateAndScale) {
    const CMatrix before = FromColumns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    CMatrix m = before;
    m.Rotate(2, 0, 0, 1.0f);
    ExpectSameBits(m, before);
    m.Rotate(-2, 0, 0, 1.0f);  // the member tests absolute values
    ExpectSameBits(m, before);
    m.Rotate(CVector3(2, 0, 0), 1.0f);
    ExpectSameBits(m, before);
    // The vector overload refuses -5, which the float overload accepted in TransformChains.
    m.ScaleXYZ(CVector3(-5, 0, 0), 2.0f);
    ExpectSameBits(m, before);
    m.ScaleXYZ(2, 0, 0, 2.0f);
    ExpectSameBits(m, before);

    // G_SetupRotate would otherwise overwrite all sixteen values, so identical bits show that it
    // returned early.
    G_SetupRotate(m, 2, 0, 0, 1.0f);
    ExpectSameBits(m, before);
    G_SetupRotate(m, CVector3(-2, 0, 0), 1.0f);
    ExpectSameBits(m, before);
    G_SetupScaleXYZ(m, CVector3(0, 1.5f, 0), 2.0f);
    ExpectSameBits(m, before);
    G_SetupRotate(m, -2, 0, 0, 1.0f);  // signed test: overwritten
    // After the overwrite, the matrix is a fresh rotation with m[15] = 1 and no translation.
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);
}

// BasisVecRow(i) returns elements 4i to 4i + 2, one stored column, so row 3 is the translation.
// BasisVecCol(j) returns elements j, 4 + j and 8 + j. Indices outside 0 to 3 give the zero vector.
TEST(Matrix, BasisVectors) {
    const CMatrix m = FromColumns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(m.BasisVecRow(0), CVector3(1, 2, 3));
    EXPECT_EQ(m.BasisVecRow(3), CVector3(13, 14, 15));
    EXPECT_EQ(m.BasisVecRow(4), CVector3(0, 0, 0));
    EXPECT_EQ(m.BasisVecRow(-1), CVector3(0, 0, 0));
    EXPECT_EQ(m.BasisVecCol(0), CVector3(1, 5, 9));
    EXPECT_EQ(m.BasisVecCol(3), CVector3(4, 8, 12));
    EXPECT_EQ(m.BasisVecCol(-1), CVector3(0, 0, 0));
    EXPECT_EQ(m.BasisVecCol(4), CVector3(0, 0, 0));
    CMatrix t = m;
    t.Transpose();
    EXPECT_EQ(t.BasisVecRow(1), m.BasisVecCol(1));
    EXPECT_EQ(t.m[3], 13.0f);
}

// Scale(2, 3, 4) gives 2 * 3 * 4 = 24. A rotation about the unit axis (0.6, 0, 0.8) followed by a
// translation keeps the determinant at 1.
TEST(Matrix, Determinant) {
    EXPECT_EQ(Identity().Determinant(), 1.0f);
    CMatrix m = Identity();
    m.Scale(2, 3, 4);
    EXPECT_EQ(m.Determinant(), 24.0f);
    m.Identity();
    m.Rotate(CVector3(0.6f, 0.0f, 0.8f), 1.1f);
    m.Translate(4, 5, 6);
    EXPECT_NEAR(m.Determinant(), 1.0f, 1e-5f);
    // A row exchange flips the sign.
    EXPECT_EQ(FromColumns({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Determinant(), -1.0f);
    // The fourth row is (3, 0, 2, 1) rather than (0, 0, 0, 1), so all sixteen entries affect the
    // result.
    EXPECT_FLOAT_EQ(FromColumns({2, 1, 0, 3, 0, 1, 4, 0, 5, 0, 1, 2, 1, 1, 1, 1}).Determinant(), -22.0f);
}

TEST(Matrix, InverseTimesOriginalIsIdentity) {
    auto rotTrans = [] {
        CMatrix m = Identity();
        m.Translate(3, -4, 5);
        m.RotateY(0.7f);
        m.RotateX(-1.2f);
        return m;
    };
    auto scaled = [] {
        CMatrix m = Identity();
        m.RotateZ(2.5f);
        m.Scale(0.5f, 4.0f, 2.0f);
        m.Translate(1, 1, 1);
        return m;
    };
    const CMatrix aCases[] = {
        Identity(),
        rotTrans(),
        scaled(),
        FromColumns({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 7, 8, 9, 1}),  // zero diagonal: pivots exchanged
        FromColumns({2, 1, 0, 3, 0, 1, 4, 0, 5, 0, 1, 2, 1, 1, 1, 1}),  // general, bottom row used
        FromColumns({1, 2, 3, 4, 2, 5, 1, 0, 3, 1, 4, 2, 4, 0, 2, 9}),
    };
    int n = 0;
    for (const CMatrix& original : aCases) {
        SCOPED_TRACE(n++);
        CMatrix inv = original;
        ASSERT_TRUE(inv.Inverse());
        ExpectMatrixNear(inv * original, Identity(), 1e-5f);
        ExpectMatrixNear(original * inv, Identity(), 1e-5f);
    }
}

// A refused inverse returns false and leaves every bit as it was. The uniform 0.001 scale is
// invertible in exact arithmetic, yet it is still refused.
TEST(Matrix, SingularInverseLeavesTheMatrixUnchanged) {
    CMatrix nearZero = Identity();
    nearZero.Scale(0.001f);
    const CMatrix aCases[] = {
        FromColumns({1, 2, 3, 0, 0, 0, 0, 0, 7, 8, 9, 0, 1, 2, 3, 1}),  // zero column
        FromColumns({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1}),  // two parallel columns
        FromColumns({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        nearZero,  // pivot product 1e-9, below the threshold
        FromColumns({std::nanf(""), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
    };
    int n = 0;
    for (const CMatrix& original : aCases) {
        SCOPED_TRACE(n++);
        CMatrix m = original;
        EXPECT_FALSE(m.Inverse());
        ExpectSameBits(m, original);
    }
}

// The first three stored columns are made orthogonal in order without normalising. c1 = (1, 1, 0)
// - (2 / 4)(2, 0, 0) = (0, 1, 0), then c2 = (1, 1, 3) - (1, 0, 0) - (0, 1, 0) = (0, 0, 3).
TEST(Matrix, Orthogonalize) {
    CMatrix m = FromColumns({2, 0, 0, 0, 1, 1, 0, 0, 1, 1, 3, 0, 7, 8, 9, 1});
    m.Orthogonalize();
    const CVector3 c0 = m.BasisVecRow(0), c1 = m.BasisVecRow(1), c2 = m.BasisVecRow(2);
    EXPECT_NEAR(c0 * c1, 0.0f, 1e-6f);
    EXPECT_NEAR(c0 * c2, 0.0f, 1e-6f);
    EXPECT_NEAR(c1 * c2, 0.0f, 1e-6f);
    ExpectNear(c0, 2, 0, 0);
    ExpectNear(c1, 0, 1, 0);  // not normalised
    ExpectNear(c2, 0, 0, 3);
    EXPECT_EQ(m.BasisVecRow(3), CVector3(7, 8, 9));

    const CMatrix zero = FromColumns({0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 3, 0, 0, 0, 0, 1});
    // With a zero first column, the call leaves even the other columns unchanged.
    CMatrix z = zero;
    z.Orthogonalize();
    ExpectSameBits(z, zero);
    // c1 parallel to c0: c1 becomes zero and c2 keeps only what is off c0.
    CMatrix p = FromColumns({1, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1});
    p.Orthogonalize();
    ExpectNear(p.BasisVecRow(1), 0, 0, 0);
    // (1, 1, 1) less its projection (1, 0, 0) onto c0 gives (0, 1, 1); the zero c1 removes
    // nothing.
    ExpectNear(p.BasisVecRow(2), 0, 1, 1);
}

TEST(Matrix, HeadingPitchBank) {
    // Starting every output at 9 shows that each one is written, even when the angle is 0.
    float p = 9, h = 9, b = 9;
    Identity().GetHPB(&p, &h, &b);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(b, 0.0f);

    CMatrix m;
    G_SetupRotateX(m, -VX_HALF_PI);
    m.GetHPB(&p, &h, &b);
    EXPECT_EQ(p, VX_HALF_PI);
    EXPECT_EQ(b, 0.0f);
    m.GetHPB(nullptr, nullptr, nullptr);  // outputs skipped

    // The view rotation of a camera turned by heading (about y), pitch (about x) and bank (about z):
    // the inverse of that turn, Rz(-bank) Rx(-pitch) Ry(-heading).
    const float aAngles[][3] = {{0.3f, 0.2f, 0.1f}, {-1.0f, 0.5f, 2.0f}, {2.5f, -0.7f, -0.4f}};
    // Each triple is recovered within 1e-5, including heading and bank beyond a quarter turn.
    for (const auto& a : aAngles) {
        CMatrix r = Identity();
        r.RotateZ(-a[2]);
        r.RotateX(-a[1]);
        r.RotateY(-a[0]);
        r.GetHPB(&p, &h, &b);
        EXPECT_NEAR(h, a[0], 1e-5f);
        EXPECT_NEAR(p, a[1], 1e-5f);
        EXPECT_NEAR(b, a[2], 1e-5f);
    }
}

// The constructor takes w first, so CQuat(1, 2, 3, 4) has w = 1. q * q is the four-term dot
// product, 1 + 4 + 9 + 16 = 30.
TEST(Quat, ConstructionAndBasics) {
    const CQuat q(1, 2, 3, 4);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.y, 3.0f);
    EXPECT_EQ(q.z, 4.0f);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q * q, 30.0f);
    EXPECT_FLOAT_EQ(q.Magnitude(), std::sqrt(30.0f));
    EXPECT_EQ(q.Conjugate(), CQuat(1, -2, -3, -4));
    EXPECT_TRUE(q != q.Conjugate());

    CQuat z(0, 0, 0, 0);
    // Normalizing the zero quaternion gives the identity rather than dividing by zero.
    z.Normalize();
    EXPECT_EQ(z, CQuat(1, 0, 0, 0));
    CQuat n(0, 3, 0, 4);
    n.Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);

    // % is the quaternion product, and a quaternion times its inverse gives the identity within
    // 1e-6.
    const CQuat i = q % q.Inverse();
    EXPECT_NEAR(i.w, 1.0f, 1e-6f);
    EXPECT_NEAR(i.x, 0.0f, 1e-6f);
    EXPECT_NEAR(i.y, 0.0f, 1e-6f);
    EXPECT_NEAR(i.z, 0.0f, 1e-6f);
}

// a % b applies a first, so its matrix equals mb * ma, where a matrix product applies its right
// factor first.
TEST(Quat, ProductAppliesTheLeftFactorFirst) {
    CQuat a, b;
    a.SetupRotateX(VX_HALF_PI);
    b.SetupRotateY(VX_HALF_PI);
    CMatrix ma, mb, mab;
    G_QuatToMatrixSetup(a, ma);
    G_QuatToMatrixSetup(b, mb);
    G_QuatToMatrixSetup(a % b, mab);
    ExpectMatrixNear(mab, mb * ma);
    CQuat c = a;
    c %= b;
    EXPECT_EQ(c, a % b);

    CMatrix m = Identity();
    m.Translate(1, 2, 3);
    // (1, 0, 0) first turns about y to (0, 0, -1), then moves by (1, 2, 3) to (1, 2, 2).
    G_QuatToMatrix(b, m);  // post-multiplied: the rotation acts first
    ExpectNear(Apply(m, CVector3(1, 0, 0)), 1, 2, 2);
}

// Angles near pi leave w near 0, so the conversion must build the quaternion from whichever of x,
// y or z is largest, as the case comments mark.
TEST(Quat, MatrixRoundTrips) {
    struct Case {
        CVector3 axis;
        float fAngle;
    };
    const Case aCases[] = {
        {{0, 1, 0}, 0.0f},
        {{0, 1, 0}, 0.5f},
        {{1, 0, 0}, 1.0f},
        {{0, 0, 1}, VX_PI},      // z wins
        {{1, 0, 0}, 3.1f},       // x wins
        {{0, 1, 0}, -3.0f},      // y wins
        {{0.6f, 0.8f, 0}, 2.0f},
        {{0.48f, 0.6f, 0.64f}, -1.3f},
        {{0.0f, 0.6f, -0.8f}, 2.9f},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << " " << c.axis.y << " " << c.axis.z << " " << c.fAngle);
        CMatrix m;
        G_SetupRotate(m, c.axis, c.fAngle);
        CQuat q;
        G_MatrixToQuatSetup(m, q);
        EXPECT_NEAR(q.Magnitude(), 1.0f, 1e-5f);
        CMatrix back;
        G_QuatToMatrixSetup(q, back);
        ExpectMatrixNear(back, m, 2e-5f);

        // The quaternion built directly from the axis is the same rotation (up to sign).
        CQuat r;
        r.SetupRotate(c.axis, c.fAngle);
        // q and -q are the same rotation, so agreeing unit quaternions have an absolute dot
        // product of 1.
        EXPECT_NEAR(std::fabs(r * q), 1.0f, 1e-5f);
    }
    // A half turn about z gives w = 0 and |z| = 1.
    CMatrix rz;
    G_SetupRotateZ(rz, VX_PI);
    CQuat q;
    G_MatrixToQuatSetup(rz, q);
    EXPECT_NEAR(std::fabs(q.z), 1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
}

TEST(Quat, AxisAndAngle) {
    CQuat q;
    q.SetupRotate(0, 0.6f, 0.8f, 1.2f);
    const CVector3 axis = q.GetRotationAxis();
    ExpectNear(axis, 0, 0.6f, 0.8f);
    // GetAngleAxisPair puts the angle in w and the axis in x, y and z.
    const CQuat pair = q.GetAngleAxisPair();
    EXPECT_NEAR(pair.w, 1.2f, 1e-5f);
    EXPECT_EQ(pair.y, axis.y);
    CQuat i;
    i.Identity();
    // The identity has no axis of its own; x comes back, with angle 0.
    EXPECT_EQ(i.GetRotationAxis(), CVector3(1, 0, 0));
    EXPECT_EQ(i.GetAngleAxisPair().w, 0.0f);
    q.SetupRotateZ(VX_HALF_PI);
    EXPECT_FLOAT_EQ(q.z, std::sin(VX_HALF_PI * 0.5f));
    EXPECT_EQ(q.x, 0.0f);
}

TEST(Quat, Pow) {
    const CQuat nearOne(0.99995f, 0.01f, 0, 0);
    // With w this close to 1, Pow returns the quaternion unchanged.
    EXPECT_EQ(nearOne.Pow(2.0f), nearOne);
    CQuat q;
    q.SetupRotateZ(VX_PI / 4);
    // Squaring a turn of pi / 4 about z doubles the angle to a quarter turn.
    const CQuat p = q.Pow(2.0f);
    CQuat expected;
    expected.SetupRotateZ(VX_HALF_PI);
    EXPECT_NEAR(p.w, expected.w, 1e-6f);
    EXPECT_NEAR(p.z, expected.z, 1e-6f);
}

TEST(Quat, Slerp) {
    CQuat a, b;
    a.Identity();
    b.SetupRotateY(VX_HALF_PI);
    // A t of 0 or below returns a exactly, and a t of 1 returns b exactly.
    EXPECT_EQ(a.Slerp(b, 0.0f), a);
    EXPECT_EQ(a.Slerp(b, -1.0f), a);
    EXPECT_EQ(a.Slerp(b, 1.0f), b);
    CQuat half;
    half.SetupRotateY(VX_PI / 4);
    const CQuat s = a.Slerp(b, 0.5f);
    EXPECT_NEAR(s.w, half.w, 1e-6f);
    EXPECT_NEAR(s.y, half.y, 1e-6f);

    // Opposite signs are the same rotation: the shorter arc is taken.
    const CQuat negIdentity(-1, 0, 0, 0);
    EXPECT_EQ(a.Slerp(negIdentity, 0.5f), a);

    // A cosine a hair above 1 from rounding blends linearly instead of jumping to the identity.
    const CQuat c(0.8000001f, 0, 0, 0.6f);
    // 0.8000001 squared plus 0.36 comes out above 1 through rounding, which the ASSERT confirms
    // before the blend.
    ASSERT_GT(c * c, 1.0f);
    const CQuat same = c.Slerp(c, 0.5f);
    EXPECT_FLOAT_EQ(same.w, c.w);
    EXPECT_FLOAT_EQ(same.z, c.z);
}
