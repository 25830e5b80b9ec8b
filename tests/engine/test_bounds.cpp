/*
 * Tests the engine's bounding-box, plane and frustum maths against worked numbers. For boxes it
 * covers accumulation from the shared starting box, the Empty marker, transforms, growing and
 * shrinking, point and box queries, and overlap. For planes it covers classification, distance and
 * building a plane from three points. For the frustum it classifies points and boxes. The frustum
 * cases use a frustum built here from a fixed projection matrix, in the same way the renderer
 * builds its planes, so every expected result follows from that matrix. Each test builds its own
 * values and only copies the shared globals.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/math/vx_bounds.h"

namespace {

// Corners with the engine's infinity in every component. kMaxInf is what Infinity() is expected to
// put into both min and max. kMinInf, paired with a max whose z is finite, builds a box that must
// not count as Empty.
const CVector3 kMinInf(-VX_INFINITY, -VX_INFINITY, -VX_INFINITY);
const CVector3 kMaxInf(VX_INFINITY, VX_INFINITY, VX_INFINITY);

// Compares each component within a tolerance (default 1e-5), because transforms through rotation
// matrices round their sin and cos values.
void ExpectNear(const CVector3& v, const CVector3& e, float fTol = 1e-5f) {
    EXPECT_NEAR(v.x, e.x, fTol);
    EXPECT_NEAR(v.y, e.y, fTol);
    EXPECT_NEAR(v.z, e.z, fTol);
}

// The renderer's frustum for a camera at the origin looking down -z: 90 degrees, square, near 1,
// far 100; planes taken from the projection rows and normalised as the renderer does.
CFrustum ViewFrustum() {
    const float fNear = 1.0f, fFar = 100.0f;
    // Column-major perspective matrix for near 1 and far 100. p[0] = p[5] = 1 gives 90 degrees on
    // a square view. p[10] = (f+n)/(n-f) = 101/-99 ≈ -1.0202 and p[14] = 2fn/(n-f) = 200/-99 ≈
    // -2.0202. p[11] = -1 makes w equal to -z.
    const float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (fFar + fNear) / (fNear - fFar), -1,
                         0, 0, 2 * fFar * fNear / (fNear - fFar), 0};
    // Because the layout is column-major, row r is made of elements r, 4+r, 8+r and 12+r; row 3 is
    // (0, 0, -1, 0).
    auto row = [&p](int r) { return CPlane(p[r], p[4 + r], p[8 + r], p[12 + r]); };
    // Adds s times plane b to plane a, component by component, giving the clip tests w + x, w - x
    // and so on.
    auto add = [](CPlane a, CPlane b, float s) { return CPlane(a.a + s * b.a, a.b + s * b.b, a.c + s * b.c, a.d + s * b.d); };
    CFrustum f;
    // Planes 0..5 are w±x, w±y and w±z. For example, plane 4 = row 3 + row 2 = (0, 0, -2.0202,
    // -2.0202), which normalises to (0, 0, -1, -1): -z - 1 >= 0, the near plane at z = -1. Plane 5
    // normalises to (0, 0, 1, 100), the far plane at z = -100. Plane 0 normalises to (0.707, 0,
    // -0.707, 0), meaning x >= z.
    f.planes[0] = add(row(3), row(0), 1);
    f.planes[1] = add(row(3), row(0), -1);
    f.planes[2] = add(row(3), row(1), 1);
    f.planes[3] = add(row(3), row(1), -1);
    f.planes[4] = add(row(3), row(2), 1);
    f.planes[5] = add(row(3), row(2), -1);
    // Normalising makes each plane value a distance, so a margin of 1 in the tests below means one
    // unit.
    for (CPlane& plane : f.planes) plane.Normalize();
    // With a zero margin the first classifications use the planes exactly as built.
    f.SetExtendedSize(0.0f);
    return f;
}

}  // namespace

// The shared start box is inverted, with min at +infinity and max at -infinity, so the first
// AddPoint sets both corners to that point. The two bit_cast checks pin the exact stored bit
// patterns.
TEST(Bounds, SharedStaticBoxHoldsTheAccumulationStart) {
    EXPECT_EQ(g_aabbStatic_Box.min, g_vInfinity_Vector);
    EXPECT_EQ(g_aabbStatic_Box.max, g_vNegative_Infinity_Vector);
    EXPECT_EQ(std::bit_cast<uint32_t>(g_aabbStatic_Box.min.y), 0x7CF0BDC2u);
    EXPECT_EQ(std::bit_cast<uint32_t>(g_aabbStatic_Box.max.z), 0xFCF0BDC2u);
    CAABB box = g_aabbStatic_Box;
    box.AddPoint(1, 2, 3);
    EXPECT_EQ(box.min, CVector3(1, 2, 3));
    EXPECT_EQ(box.max, CVector3(1, 2, 3));
}

// Clear(VX_INFINITY, -VX_INFINITY) gives the same inverted start. Adding (1,2,3), (-1,5,3) and the
// box (0,0,0)-(0.5,0.5,9) yields min (-1,0,0) and max (1,5,9). The size is max - min = (2,5,9),
// and the centre is the midpoint (0, 2.5, 4.5).
TEST(Bounds, AccumulateBoxes) {
    CAABB box;
    box.Clear(VX_INFINITY, -VX_INFINITY);
    box.AddPoint(CVector3(1, 2, 3));
    EXPECT_EQ(box, CAABB(CVector3(1, 2, 3), CVector3(1, 2, 3)));
    box.AddPoint(-1, 5, 3);
    box.AddBox(CAABB(CVector3(0, 0, 0), CVector3(0.5f, 0.5f, 9)));
    EXPECT_EQ(box, CAABB(CVector3(-1, 0, 0), CVector3(1, 5, 9)));
    EXPECT_EQ(box.GetSize(), CVector3(2, 5, 9));
    EXPECT_EQ(box.GetXSize(), 2.0f);
    EXPECT_EQ(box.GetYSize(), 5.0f);
    EXPECT_EQ(box.GetZSize(), 9.0f);
    EXPECT_EQ(box.GetCenter(), CVector3(0, 2.5f, 4.5f));
    // Adding a vector moves both corners by it, so the size stays (2,5,9).
    box += CVector3(1, 1, 1);
    EXPECT_EQ(box, CAABB(CVector3(0, 1, 1), CVector3(2, 6, 10)));
}

// Only the exact Empty() marker counts as empty. A box made by Infinity(), a zero box from
// Clear(0, 0), a box differing from it in one component, and the inverted start all report false.
TEST(Bounds, EmptyMarkerIsRecognisedByExactEquality) {
    struct Case {
        const char* szName;
        CAABB box;
        bool bEmpty;
    };
    CAABB empty, infinity, cleared;
    empty.Empty();
    infinity.Infinity();
    cleared.Clear(0, 0);
    const Case aCases[] = {
        {"Empty", empty, true},
        {"Infinity", infinity, false},
        {"Clear(0, 0)", cleared, false},
        {"max z not infinite", CAABB(kMinInf, CVector3(VX_INFINITY, VX_INFINITY, 0)), false},
        {"accumulation start", g_aabbStatic_Box, false},
    };
    // The case name is streamed with the check so that a failure names its case.
    for (const Case& c : aCases) EXPECT_EQ(c.box.IsEmpty(), c.bEmpty) << c.szName;
    EXPECT_EQ(infinity.min, kMaxInf);
    EXPECT_EQ(infinity.max, kMaxInf);
}

TEST(Bounds, Transform) {
    CAABB empty;
    empty.Empty();
    CMatrix m;
    m.Identity();
    m.Translate(5, 6, 7);
    m.RotateX(0.3f);
    // The Empty marker stays empty under any matrix, here a translation plus a rotation.
    empty.Transform(m);
    EXPECT_TRUE(empty.IsEmpty());

    CAABB unit(CVector3(0, 0, 0), CVector3(1, 1, 1));
    m.Identity();
    m.RotateZ(VX_HALF_PI);
    // A quarter turn about z maps (x, y) to (-y, x). The unit cube's x range therefore becomes
    // [-1, 0] and its y range [0, 1], with z unchanged.
    unit.Transform(m);
    ExpectNear(unit.min, CVector3(-1, 0, 0));
    ExpectNear(unit.max, CVector3(0, 1, 1));

    CAABB box(CVector3(-1, -2, -3), CVector3(1, 2, 3));
    m.Identity();
    m.Translate(10, 0, 0);
    m.Scale(2, 1, 0.5f);
    // The result shows the scale acting on the corners before the translation. x goes from [-1, 1]
    // to [-2, 2] and then to [8, 12]; z goes from [-3, 3] to [-1.5, 1.5].
    box.Transform(m);
    ExpectNear(box.min, CVector3(8, -2, -1.5f));
    ExpectNear(box.max, CVector3(12, 2, 1.5f));

    // A 45 degree turn widens the box to enclose the turned corners.
    CAABB square(CVector3(-1, 0, -1), CVector3(1, 0, 1));
    m.Identity();
    m.RotateY(VX_PI / 4);
    square.Transform(m);
    // The corners (±1, 0, ±1) lie sqrt(2) from the y axis, and the turn puts each of them onto the
    // x or z axis.
    ExpectNear(square.min, CVector3(-std::sqrt(2.0f), 0, -std::sqrt(2.0f)));
    ExpectNear(square.max, CVector3(std::sqrt(2.0f), 0, std::sqrt(2.0f)));
}

// Grow moves min down and max up by the amount, and Shrink does the reverse. Shrinking (0..1) by 2
// gives min 2 and max -1 on every axis; because every axis is inverted, the box collapses to the
// point (2,2,2). Shrinking (0..10, 0..1, 0..10) by 2 inverts only y, and the result is kept as
// computed.
TEST(Bounds, GrowAndShrink) {
    struct Case {
        CAABB box;
        float fGrow;  // negative: shrink by its magnitude
        CAABB expected;
    };
    const Case aCases[] = {
        {{{0, 0, 0}, {1, 1, 1}}, 1, {{-1, -1, -1}, {2, 2, 2}}},
        {{{0, 0, 0}, {1, 1, 1}}, -2, {{2, 2, 2}, {2, 2, 2}}},      // inverted on all axes: collapses
        {{{0, 0, 0}, {10, 1, 10}}, -2, {{2, 2, 2}, {8, -1, 8}}},   // one axis inverted: kept
        {{{0, 0, 0}, {1, 1, 1}}, -0.5f, {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}},
        {{{0, 0, 0}, {4, 4, 4}}, -1, {{1, 1, 1}, {3, 3, 3}}},
    };
    for (const Case& c : aCases) {
        CAABB box = c.box;
        // A negative fGrow in the table stands for Shrink by its magnitude; zero goes through
        // Grow.
        if (c.fGrow >= 0)
            box.Grow(c.fGrow);
        else
            box.Shrink(-c.fGrow);
        EXPECT_EQ(box, c.expected) << c.fGrow;
    }
    CAABB neg(CVector3(0, 0, 0), CVector3(1, 1, 1));
    neg.Grow(-2);  // a negative growth is a shrink, with the same fix-up
    EXPECT_EQ(neg, CAABB(CVector3(2, 2, 2), CVector3(2, 2, 2)));
}

// ContainsPoint counts the faces as inside. ClosestPoint clamps each component into [min, max], so
// (-5,1,9) becomes (0,1,3). FarthestPoint takes, per axis, the face farther from the point: x=-5
// gives max 1, y=9 gives min 0, and z=0.5 sits 0.5 from min and 2.5 from max, giving 3.
TEST(Bounds, PointQueries) {
    const CAABB box(CVector3(0, 0, 0), CVector3(1, 2, 3));
    EXPECT_TRUE(box.ContainsPoint(CVector3(1, 2, 3)));  // faces included
    EXPECT_TRUE(box.ContainsPoint(CVector3(0.5f, 0, 1)));
    EXPECT_FALSE(box.ContainsPoint(CVector3(1.001f, 1, 1)));
    EXPECT_TRUE(box.ContainsAABB(CAABB(CVector3(0, 1, 1), CVector3(1, 2, 2))));
    EXPECT_FALSE(box.ContainsAABB(CAABB(CVector3(0, 1, 1), CVector3(1, 2, 4))));

    EXPECT_EQ(box.ClosestPoint(CVector3(-5, 1, 9)), CVector3(0, 1, 3));
    EXPECT_EQ(box.ClosestPoint(CVector3(0.5f, 1, 1)), CVector3(0.5f, 1, 1));
    const CVector3 far = box.FarthestPoint(CVector3(-5, 9, 0.5f));
    EXPECT_EQ(far.x, 1.0f);
    EXPECT_EQ(far.y, 0.0f);
    EXPECT_EQ(far.z, 3.0f);  // inside the range: the farther face

    // In the corner index, bit 0 selects max x, bit 1 max y and bit 2 max z. Corner 5 (101b) is
    // (1, 0, 3), and corner 6 (110b) is (0, 2, 3).
    EXPECT_EQ(box.GetCorner(5), CVector3(1, 0, 3));
    EXPECT_EQ(box.GetCorner(13), CVector3(1, 0, 3));  // higher bits ignored
    EXPECT_EQ(box.GetCorner(0), box.min);
    EXPECT_EQ(box.GetCorner(7), box.max);
    float x = 9, y = 9, z = 9;
    box.GetCorner(6, x, y, z);
    EXPECT_EQ(CVector3(x, y, z), CVector3(0, 2, 3));
}

// Boxes that only touch still collide. The overlap takes the larger of the mins and the smaller of
// the maxes, so (0..2) with (1..3) gives (1..2). A null output pointer is accepted.
TEST(Bounds, Collide) {
    struct Case {
        CAABB a, b;
        bool bHit;
        CAABB overlap;
    };
    const Case aCases[] = {
        {{{0, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {2, 1, 1}}, true, {{1, 0, 0}, {1, 1, 1}}},  // touching faces
        {{{0, 0, 0}, {2, 2, 2}}, {{1, 1, 1}, {3, 3, 3}}, true, {{1, 1, 1}, {2, 2, 2}}},
        {{{0, 0, 0}, {4, 4, 4}}, {{1, 1, 1}, {2, 2, 2}}, true, {{1, 1, 1}, {2, 2, 2}}},  // inside
        {{{0, 0, 0}, {1, 1, 1}}, {{1.01f, 0, 0}, {2, 1, 1}}, false, {}},
        {{{0, 0, 0}, {1, 1, 1}}, {{0, 0, 2}, {1, 1, 3}}, false, {}},
    };
    for (const Case& c : aCases) {
        // Filled with 7s so that any write made on a miss would show in the comparison.
        CAABB out(CVector3(7, 7, 7), CVector3(7, 7, 7));
        EXPECT_EQ(c.a.CollideAABB(c.b, &out), c.bHit);
        EXPECT_EQ(c.a.CollideAABB(c.b, nullptr), c.bHit);
        if (c.bHit)
            EXPECT_EQ(out, c.overlap);
        else
            EXPECT_EQ(out, CAABB(CVector3(7, 7, 7), CVector3(7, 7, 7)));  // untouched
    }
}

// PointClassify signs a*x + b*y + c*z + d. For (5,2,7) that is 2 - 2 = 0, which is ON. The normal
// is already unit length, so both flag values agree.
TEST(Plane, ClassifyAndDistance) {
    const CPlane ground(0, 1, 0, -2);
    for (bool bNormalize : {false, true}) {
        EXPECT_EQ(ground.PointClassify(CVector3(5, 2, 7), bNormalize), VX_PLANE_ON);
        EXPECT_EQ(ground.PointClassify(CVector3(0, 1, 0), bNormalize), VX_PLANE_BEHIND);
        EXPECT_EQ(ground.PointClassify(CVector3(0, 3, 0), bNormalize), VX_PLANE_FRONT);
    }
    EXPECT_FALSE(ground.IsNormalized());  // d counts in the bound
    EXPECT_TRUE(CPlane(1, 1, 1, -1).IsNormalized());

    const CPlane scaled(0, 10, 0, 0);
    // Without normalising, the distance is the raw value 10*3 = 30. With it, the value is divided
    // by the normal's length 10 to give 3, and the check allows 0.2% of slack. A plane with a zero
    // normal returns d undivided.
    EXPECT_EQ(scaled.PointDistance(CVector3(0, 3, 0), false), 30.0f);
    EXPECT_NEAR(scaled.PointDistance(CVector3(0, 3, 0), true), 3.0f, 3.0f * 0.002f);
    EXPECT_EQ(scaled.b, 10.0f);  // measured, not changed
    EXPECT_EQ(CPlane(0, 0, 0, 5).PointDistance(CVector3(1, 1, 1), true), 5.0f);

    CPlane n = scaled;
    n.Normalize();
    EXPECT_NEAR(n.b, 1.0f, 0.002f);
    CPlane z(0, 0, 0, 3);
    // With a zero normal, Normalize leaves d at 3.
    z.Normalize();
    EXPECT_EQ(z.d, 3.0f);
}

TEST(Plane, MakePlane) {
    CPlane p(9, 9, 9, 9);
    // These three points give the normal (0,1,0) in this winding, with d = 0.
    ASSERT_TRUE(p.MakePlane(CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(0, 0, 1)));
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.b, 1.0f);
    EXPECT_EQ(p.c, 0.0f);
    EXPECT_EQ(p.d, 0.0f);

    // The same winding at y = 5 gives d = -5, so (0,6,0) scores +1 and is FRONT.
    ASSERT_TRUE(p.MakePlane(CVector3(0, 5, 0), CVector3(1, 5, 0), CVector3(0, 5, 1)));
    EXPECT_EQ(p.PointClassify(CVector3(3, 5, -2), false), VX_PLANE_ON);
    EXPECT_EQ(p.PointClassify(CVector3(0, 6, 0), false), VX_PLANE_FRONT);

    const CPlane before = p;
    // Collinear or coincident points return false and leave every plane component as it was.
    EXPECT_FALSE(p.MakePlane(CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(2, 0, 0)));  // collinear
    EXPECT_FALSE(p.MakePlane(CVector3(1, 1, 1), CVector3(1, 1, 1), CVector3(1, 1, 1)));
    EXPECT_EQ(p.a, before.a);
    EXPECT_EQ(p.b, before.b);
    EXPECT_EQ(p.c, before.c);
    EXPECT_EQ(p.d, before.d);
}

// The margin lets a point that far outside a plane count as inside. z = -0.5 lies 0.5 before the
// near plane at z = -1, which is within a margin of 1. z = 5 lies 6 before it, so it stays
// outside. A copy keeps both the margin and the planes.
TEST(Frustum, PointClassifyUsesTheMargin) {
    CFrustum f = ViewFrustum();
    EXPECT_EQ(f.PointClassify(CVector3(0, 0, -10)), VX_CONTAIN_INSIDE);
    EXPECT_EQ(f.PointClassify(CVector3(0, 0, -0.5f)), VX_CONTAIN_OUTSIDE);  // before the near plane
    f.SetExtendedSize(1.0f);
    EXPECT_EQ(f.GetExtendedSize(), 1.0f);
    EXPECT_EQ(f.PointClassify(CVector3(0, 0, -0.5f)), VX_CONTAIN_INSIDE);
    EXPECT_EQ(f.PointClassify(CVector3(0, 0, 5)), VX_CONTAIN_OUTSIDE);
    const CFrustum copy = f;
    EXPECT_EQ(copy.GetExtendedSize(), 1.0f);
    EXPECT_EQ(copy.planes[4].c, f.planes[4].c);
}

// Box classification ignores the margin, and the Empty marker comes out PARTIAL. Zero-size boxes
// behave like points. The box x -20..0 at z -10..-9 straddles the plane x >= z, so it is partial.
// The box x -50..-20 at z -10..-5 has every corner below z, so it is outside.
TEST(Frustum, BoxClassification) {
    struct Case {
        const char* szName;
        CAABB box;
        VX_CONTAIN_CLASSIFY_ENUM eExpected;
    };
    CAABB empty;
    empty.Empty();
    const Case aCases[] = {
        {"in front of the camera", {{-1, -1, -10}, {1, 1, -5}}, VX_CONTAIN_INSIDE},
        {"behind the camera", {{-1, -1, 5}, {1, 1, 6}}, VX_CONTAIN_OUTSIDE},
        {"beyond the far plane", {{-1, -1, -200}, {1, 1, -150}}, VX_CONTAIN_OUTSIDE},
        {"left of the view", {{-50, -1, -10}, {-20, 1, -5}}, VX_CONTAIN_OUTSIDE},
        {"through the near plane", {{-0.1f, -0.1f, -2}, {0.1f, 0.1f, 0}}, VX_CONTAIN_PARTIAL},
        {"through the left plane", {{-20, -1, -10}, {0, 1, -9}}, VX_CONTAIN_PARTIAL},
        {"around the whole view", {{-1000, -1000, -1000}, {1000, 1000, 1000}}, VX_CONTAIN_PARTIAL},
        {"the Empty marker", empty, VX_CONTAIN_PARTIAL},
        {"zero size inside", {{0, 0, -10}, {0, 0, -10}}, VX_CONTAIN_INSIDE},
        {"zero size outside", {{0, 0, 10}, {0, 0, 10}}, VX_CONTAIN_OUTSIDE},
        {"zero size beside the view", {{30, 0, -10}, {30, 0, -10}}, VX_CONTAIN_OUTSIDE},
    };
    CFrustum f = ViewFrustum();
    for (const Case& c : aCases) {
        EXPECT_EQ(f.AABBClassify(c.box), c.eExpected) << c.szName;
        // Setting a large margin between the two checks shows that it does not change the result.
        f.SetExtendedSize(50.0f);  // the margin plays no part
        EXPECT_EQ(f.AABBClassify(c.box), c.eExpected) << c.szName;
        // The margin is reset so the next case starts from the frustum as built.
        f.SetExtendedSize(0.0f);
    }
}
