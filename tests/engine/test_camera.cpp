// Camera: angles and the rotation built from them, free movement, aiming, tracks copied from a scene and
// their interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "engine/math/vx_matrix.h"
#include "engine/render/vx_camera.h"
#include "tests/engine/test_render_fixture.h"

namespace {

// Tolerance for values that pass through sin, cos or atan2.
constexpr float kEps = 1e-5f;

// An eps of 0 is used where a value is stored and read back unchanged, so the match must be exact.
void ExpectVec(const CVector3& v, float x, float y, float z, float eps = kEps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Compares all 16 elements and reports the index of any that differ.
void ExpectMatrix(const CMatrix& a, const CMatrix& b, float eps = kEps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

// One scene camera with its key arrays and the scene that holds it, all owned by the test.
struct TrackScene {
    // Vector keys are read in the tests as {frame, x, y, z}, and float keys as {frame, value}. For
    // example, {10, 10, 0, 0} puts x = 10 at frame 10.
    std::vector<VX_VECTOR_KEY_TYPE> pos;
    std::vector<VX_FLOAT_KEY_TYPE> fov;
    std::vector<VX_FLOAT_KEY_TYPE> roll;
    std::vector<VX_VECTOR_KEY_TYPE> target;
    // The text that the camera's nName index 0 selects through strings[0]. Ten characters plus the
    // terminator fit in 16 bytes.
    char szName[16] = "cam%intro1";
    // The scene holds one string, so only name index 0 is in range; index 1 is used below as a
    // missing string.
    VX_V3D_STRING_TYPE strings[1] = {};
    VX_V3D_CAMERA_TYPE camera = {};
    // Value-initialised, so any count or pointer not set below is zero or null.
    VX_V3D_SCENE_TYPE scene = {};

    TrackScene() {
        // The length is stored as a uint8_t, so a name must stay under 256 characters.
        strings[0].nLength = static_cast<uint8_t>(std::strlen(szName));
        strings[0].szText = szName;
        scene.nStringCount = 1;
        scene.pStrings = strings;
        camera.nName = 0;
        // Non-default clip values, so the tests can see that CreateTrackFromV3D copies them.
        camera.fNear = 0.5f;
        camera.fFar = 800.0f;
        scene.nCameraCount = 1;
        scene.pCameras = &camera;
        // Looks from the origin down -z unless a test says otherwise.
        pos = {{0, 0, 0, 0}};
        target = {{0, 0, 0, -1}};
        fov = {{0, 45}};
    }
    // Points the scene camera at the key arrays as they are now.
    const VX_V3D_SCENE_TYPE* Scene() {
        // Call this after the vectors last change, because it stores their data() pointers, which
        // stay valid only until a vector reallocates. An empty vector gives a null pointer with a
        // count of 0.
        camera.nPosKeyCount = static_cast<int32_t>(pos.size());
        camera.pPosKeys = pos.empty() ? nullptr : pos.data();
        camera.nFOVKeyCount = static_cast<int32_t>(fov.size());
        camera.pFOVKeys = fov.empty() ? nullptr : fov.data();
        camera.nRollKeyCount = static_cast<int32_t>(roll.size());
        camera.pRollKeys = roll.empty() ? nullptr : roll.data();
        camera.nTargetKeyCount = static_cast<int32_t>(target.size());
        camera.pTargetKeys = target.empty() ? nullptr : target.data();
        return &scene;
    }
};

// A fresh camera has near 0.01, far 1000, FOV 52, zero angles and direction, an identity rotation,
// an empty name and no track.
TEST(Camera, NewCameraDefaults) {
    CCamera cam;
    ExpectVec(cam.GetPos(), 0, 0, 0, 0);
    ExpectVec(cam.GetDir(), 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(cam.GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(cam.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(cam.GetFOV(), 52.0f);
    EXPECT_EQ(cam.GetPitch(), 0.0f);
    EXPECT_EQ(cam.GetHeading(), 0.0f);
    EXPECT_EQ(cam.GetRoll(), 0.0f);
    CMatrix id;
    id.Identity();
    ExpectMatrix(*cam.GetRotMatrix(), id, 0);
    EXPECT_STREQ(cam.GetName(), "");
    EXPECT_FALSE(cam.HasTrack());
}

// SetPos and GetPos round-trip exactly, and LookAtCamera copies the stored position without
// changing it.
TEST(Camera, PositionIsStoredAsNegatedViewTranslation) {
    CCamera cam;
    cam.SetPos(CVector3(1, 2, 3));
    ExpectVec(cam.GetPos(), 1, 2, 3, 0);
    // Another camera takes the stored form over as it is.
    CCamera other;
    other.LookAtCamera(&cam);
    ExpectVec(other.GetPos(), 1, 2, 3, 0);
}

struct PitchLockCase {
    bool bLock;
    float fPitch;
    // The pitch that GetPitch returns after SetPitch(fPitch) with the lock set as in bLock.
    float fStored;
};

class CameraPitchLock : public testing::TestWithParam<PitchLockCase> {};

// With the lock on, 2.0 is clamped to 1.57077 and 4.0 to 4.71231. Exactly 3.14154, 5.0 and
// negative values pass through. With the lock off, nothing is clamped.
TEST_P(CameraPitchLock, StoredPitch) {
    const PitchLockCase& c = GetParam();
    CCamera cam;
    cam.SetRotLock(c.bLock);
    cam.SetPitch(c.fPitch);
    EXPECT_EQ(cam.GetPitch(), c.fStored);
}

INSTANTIATE_TEST_SUITE_P(Table, CameraPitchLock,
                         testing::Values(PitchLockCase{true, 2.0f, 1.57077f},       // beyond straight up
                                         PitchLockCase{true, 4.0f, 4.71231f},       // beyond straight down
                                         PitchLockCase{true, 1.57077f, 1.57077f},   // the limit itself
                                         PitchLockCase{true, 3.14154f, 3.14154f},   // exactly a half turn
                                         PitchLockCase{true, 1.0f, 1.0f},           // ordinary pitch
                                         PitchLockCase{true, 5.0f, 5.0f},           // past straight down
                                         PitchLockCase{true, -2.0f, -2.0f},         // negative angles are free
                                         PitchLockCase{false, 2.0f, 2.0f}, PitchLockCase{false, 4.0f, 4.0f}));

// Turning the lock on does not touch the stored pitch. The next angle setter, even SetHeading,
// applies the clamp.
TEST(Camera, RotLockTakesEffectAtTheNextAngleSetter) {
    CCamera cam;
    cam.SetRotLock(false);
    cam.SetPitch(2.0f);
    cam.SetRotLock(true);
    EXPECT_EQ(cam.GetPitch(), 2.0f);
    cam.SetHeading(0.5f);
    EXPECT_EQ(cam.GetPitch(), 1.57077f);
}

// The rotation equals X(pitch) * Y(heading) * Z(roll) in that multiplication order.
TEST(Camera, RotationIsPitchThenHeadingThenRoll) {
    CCamera cam;
    cam.SetPitch(0.3f);
    cam.SetHeading(-0.7f);
    cam.SetRoll(0.2f);
    CMatrix x, y, z;
    G_SetupRotateX(x, 0.3f);
    G_SetupRotateY(y, -0.7f);
    G_SetupRotateZ(z, 0.2f);
    ExpectMatrix(*cam.GetRotMatrix(), x * y * z);
}

struct DirectionCase {
    float fPitch, fHeading, fRoll;
    CVector3 vDir;
};

class CameraDirection : public testing::TestWithParam<DirectionCase> {};

// Direction (-sin h, sin p, cos p cos h): forward is -z in the world, and the roll never turns it.
TEST_P(CameraDirection, FromAngles) {
    const DirectionCase& c = GetParam();
    CCamera cam;
    cam.SetPitch(c.fPitch);
    cam.SetHeading(c.fHeading);
    cam.SetRoll(c.fRoll);
    ExpectVec(cam.GetDir(), c.vDir.x, c.vDir.y, c.vDir.z);
}

// Worked case: pitch 30 degrees and heading 30 degrees give (-sin 30, sin 30, cos 30 * cos 30) =
// (-0.5, 0.5, 0.75). The roll of 0.7 leaves this unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraDirection,
    testing::Values(DirectionCase{0, 0, 0, {0, 0, 1}}, DirectionCase{0, VX_HALF_PI, 0, {-1, 0, 0}},
                    DirectionCase{0, -VX_HALF_PI, 0, {1, 0, 0}}, DirectionCase{0.5235988f, 0, 0, {0, 0.5f, 0.8660254f}},
                    DirectionCase{0, 0, 1.0f, {0, 0, 1}},
                    DirectionCase{0.5235988f, VX_HALF_PI / 3, 0.7f, {-0.5f, 0.5f, 0.75f}}));

// VelInc subtracts each velocity times its vector. Speed 2 along direction (0,0,1) takes z from 5
// to 3. An x velocity of 1 along side (-1,0,0) adds 1 to x. A y velocity of 3 along up (0,1,0)
// takes y from 5 to 2.
TEST(Camera, VelIncMovesAlongDirectionSideAndUp) {
    CCamera cam;
    cam.SetHeading(0.0f);  // direction (0, 0, 1), side (-1, 0, 0)
    cam.SetPos(CVector3(5, 5, 5));
    cam.SetVelocityDirectional(2.0f);
    cam.VelInc();
    ExpectVec(cam.GetPos(), 5, 5, 3);  // forward is -z
    cam.SetVelocityDirectional(0.0f);
    cam.SetVelocityXAxis(1.0f);
    cam.VelInc();
    ExpectVec(cam.GetPos(), 6, 5, 3);
    cam.SetVelocityXAxis(0.0f);
    cam.SetVelocityYAxis(3.0f);
    cam.VelInc();
    ExpectVec(cam.GetPos(), 6, 2, 3);
}

TEST(Camera, VelIncWithoutAnglesDoesNotMove) {
    // Until an angle setter runs there is no movement direction.
    CCamera cam;
    cam.SetVelocityDirectional(4.0f);
    cam.SetVelocityXAxis(4.0f);
    cam.VelInc();
    ExpectVec(cam.GetPos(), 0, 0, 0, 0);
}

struct LookAtCase {
    CVector3 vEye, vTarget;
    float fPitch, fHeading;
};

// Expected angles from eye to target. A target along +x gives heading -pi/2. (0,1,-1) gives pitch
// pi/4. Looking from (0,5,0) to (0,0,-5) gives -pi/4.
class CameraLookAt : public testing::TestWithParam<LookAtCase> {};

TEST_P(CameraLookAt, AnglesAndPosition) {
    const LookAtCase& c = GetParam();
    CCamera cam;
    cam.LookAt(c.vEye, c.vTarget);
    EXPECT_NEAR(cam.GetPitch(), c.fPitch, kEps);
    EXPECT_NEAR(cam.GetHeading(), c.fHeading, kEps);
    EXPECT_NEAR(cam.GetRoll(), 0.0f, kEps);
    ExpectVec(cam.GetPos(), c.vEye.x, c.vEye.y, c.vEye.z, 0);
    // The matrix maps the view direction onto -z and world up into the upper half of the view.
    const CMatrix& m = *cam.GetRotMatrix();
    CVector3 f = c.vTarget - c.vEye;
    f.Normalize();
    // The normalised view direction should land exactly on -z in view space.
    G_VectorTransform(f, m);
    ExpectVec(f, 0, 0, -1);
    CVector3 up(0, 1, 0);
    G_VectorTransform(up, m);
    EXPECT_GE(up.y, 0.0f);
    EXPECT_NEAR(up.x, 0.0f, kEps);
}

INSTANTIATE_TEST_SUITE_P(Table, CameraLookAt,
                         testing::Values(LookAtCase{{0, 0, 0}, {0, 0, -1}, 0, 0},
                                         LookAtCase{{1, 2, 3}, {1, 2, -7}, 0, 0},
                                         LookAtCase{{0, 0, 0}, {1, 0, 0}, 0, -VX_HALF_PI},
                                         LookAtCase{{0, 0, 0}, {-1, 0, 0}, 0, VX_HALF_PI},
                                         LookAtCase{{0, 0, 0}, {0, 1, -1}, 0.7853982f, 0},
                                         LookAtCase{{0, 5, 0}, {0, 0, -5}, -0.7853982f, 0}));

// LookAt rebuilds the rotation's angle elements but leaves the movement direction from the earlier
// SetHeading in place. It also leaves element 12 as it was. Looking straight down -z puts 1 in
// diagonal elements 0 and 10.
TEST(Camera, LookAtKeepsMovementDirectionsAndOtherElements) {
    CCamera cam;
    cam.SetHeading(VX_HALF_PI);
    const CVector3 vDir = cam.GetDir();
    CMatrix* m = cam.GetRotMatrix();
    (*m)[12] = 7.0f;
    cam.LookAt(CVector3(0, 0, 0), CVector3(0, 0, -1));
    ExpectVec(cam.GetDir(), vDir.x, vDir.y, vDir.z, 0);
    EXPECT_EQ((*m)[12], 7.0f);
    EXPECT_NEAR((*m)[0], 1.0f, kEps);
    EXPECT_NEAR((*m)[10], 1.0f, kEps);
}

// LookAtCamera copies near, far, FOV, the rotation matrix and the position. It does not copy the
// angles, direction, track or name. A null source changes nothing.
TEST(Camera, LookAtCameraTakesViewButNotAnglesOrTrack) {
    TrackScene ts;
    CCamera src;
    ASSERT_EQ(src.CreateTrackFromV3D(ts.Scene(), 0), 1);
    src.SetNearFar(2.0f, 300.0f);
    src.SetFOV(70.0f);
    src.SetHeading(1.0f);
    src.SetPos(CVector3(4, 5, 6));

    CCamera cam;
    cam.LookAtCamera(&src);
    EXPECT_EQ(cam.GetNear(), 2.0f);
    EXPECT_EQ(cam.GetFar(), 300.0f);
    EXPECT_EQ(cam.GetFOV(), 70.0f);
    ExpectMatrix(*cam.GetRotMatrix(), *src.GetRotMatrix(), 0);
    ExpectVec(cam.GetPos(), 4, 5, 6, 0);
    EXPECT_EQ(cam.GetHeading(), 0.0f);
    ExpectVec(cam.GetDir(), 0, 0, 0, 0);
    EXPECT_FALSE(cam.HasTrack());
    EXPECT_STREQ(cam.GetName(), "");

    cam.LookAtCamera(nullptr);  // nothing
    EXPECT_EQ(cam.GetFOV(), 70.0f);
}

TEST(Camera, MatLoadWithoutRendererFails) {
    CCamera cam;
    // With no renderer, MatLoad returns false.
    EXPECT_FALSE(cam.MatLoad(nullptr));
}

struct MatLoadCase {
    CVector3 vPos;
    float fHeading;
    CVector3 vWorld;  // a point in the world
    CVector3 vEye;    // where the view puts it
};

class CameraMatLoad : public RenderTest, public testing::WithParamInterface<MatLoadCase> {};

// Projection from the clip distances and field of view; model-view = rotation, then the view translation.
TEST_P(CameraMatLoad, ProjectionAndModelview) {
    const MatLoadCase& c = GetParam();
    // RenderTest::Create returns 1 when an OpenGL context could be made; the test stops if none
    // can.
    ASSERT_EQ(Create(64, 64), 1) << "no OpenGL display";
    CRenderer* pRenderer = m_pRenderer.get();
    CCamera cam;
    cam.SetPos(c.vPos);
    cam.SetHeading(c.fHeading);
    cam.SetNearFar(1.0f, 101.0f);
    cam.SetFOV(90.0f);
    pRenderer->MatMode(VX_MATRIX_PROJECTION);  // MatLoad selects the model-view matrix itself
    ASSERT_TRUE(cam.MatLoad(pRenderer));

    float fNear = 0, fFar = 0;
    pRenderer->ProjGetNearFar(&fNear, &fFar);
    EXPECT_EQ(fNear, 1.0f);
    EXPECT_EQ(fFar, 101.0f);
    EXPECT_EQ(pRenderer->ProjGetFOV(), 90.0f);
    CMatrix proj;
    pRenderer->MatSave(VX_MATRIX_PROJECTION, proj);
    // 90 degrees on a square viewport: x and y scaled by 1; depth maps -1..-101 onto -1..1.
    EXPECT_NEAR(proj[0], 1.0f, kEps);
    EXPECT_NEAR(proj[5], 1.0f, kEps);
    // With n = 1 and f = 101: (f+n)/(n-f) = 102/-100 = -1.02, and 2fn/(n-f) = 202/-100 = -2.02.
    EXPECT_NEAR(proj[10], -1.02f, kEps);
    EXPECT_NEAR(proj[11], -1.0f, kEps);
    EXPECT_NEAR(proj[14], -2.02f, kEps);

    CMatrix view;
    pRenderer->MatGetModelview(view);
    CVector3 p = c.vWorld;
    G_VectorTransform(p, view);
    ExpectVec(p, c.vEye.x, c.vEye.y, c.vEye.z);
    // The model-view stack is the one left selected.
    pRenderer->MatIdentity();
    pRenderer->MatGetModelview(view);
    EXPECT_EQ(view[12], 0.0f);
}

// The view first subtracts the position: world (2,3,3) minus (1,2,3) gives (1,1,0). With heading
// pi/2, the point 5 units along +x from the camera ends up straight ahead at (0,0,-5).
INSTANTIATE_TEST_SUITE_P(Table, CameraMatLoad,
                         testing::Values(MatLoadCase{{0, 0, 0}, 0, {0, 0, -5}, {0, 0, -5}},
                                         MatLoadCase{{1, 2, 3}, 0, {1, 2, -2}, {0, 0, -5}},
                                         MatLoadCase{{1, 2, 3}, 0, {2, 3, 3}, {1, 1, 0}},
                                         MatLoadCase{{1, 2, 3}, VX_HALF_PI, {6, 2, 3}, {0, 0, -5}},
                                         MatLoadCase{{0, 0, 0}, VX_HALF_PI, {0, 0, -5}, {-5, 0, 0}}));

// ----- Tracks -----

TEST(CameraTrack, CreateFromSceneCopiesNameClipAndKeys) {
    TrackScene ts;
    ts.pos = {{0, 0, 0, 0}, {10, 10, 0, 0}};
    CCamera cam;
    // A return of 1 means the track was made. The name, clip values and key arrays are copied into
    // the camera.
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    EXPECT_TRUE(cam.HasTrack());
    EXPECT_STREQ(cam.GetName(), "cam%intro1");
    // The keys are the camera's own: changing the scene afterwards does not move it.
    ts.pos[1].x = 99.0f;
    // Frame 5 lies halfway between the keys at frames 0 and 10, giving x = 5 from the copied key.
    // The 99 just written to the scene plays no part.
    cam.LookAtTrack(5);
    ExpectVec(cam.GetPos(), 5, 0, 0);
    EXPECT_EQ(cam.GetNear(), 0.5f);
    EXPECT_EQ(cam.GetFar(), 800.0f);
    EXPECT_EQ(cam.GetFOV(), 45.0f);
}

struct BadSceneCase {
    const char* szWhat;
    bool bSetCount;
    int nCameraCount;
    bool bNullCameras;
    int nIndex;
};
// Prints the case description as the gtest parameter name in failure output.
void PrintTo(const BadSceneCase& c, std::ostream* os) { *os << c.szWhat; }

class CameraTrackBadScene : public testing::TestWithParam<BadSceneCase> {};

// Each bad scene returns 3 and leaves the camera with no track and no name. The default count is
// 1, so index 1 equals the count.
TEST_P(CameraTrackBadScene, RefusedWithNoChange) {
    const BadSceneCase& c = GetParam();
    TrackScene ts;
    VX_V3D_SCENE_TYPE scene = *ts.Scene();
    if (c.bSetCount) scene.nCameraCount = c.nCameraCount;
    if (c.bNullCameras) scene.pCameras = nullptr;
    CCamera cam;
    EXPECT_EQ(cam.CreateTrackFromV3D(&scene, c.nIndex), 3) << c.szWhat;
    EXPECT_FALSE(cam.HasTrack());
    EXPECT_STREQ(cam.GetName(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CameraTrackBadScene,
                         testing::Values(BadSceneCase{"index equal to the count", false, 0, false, 1},
                                         BadSceneCase{"negative index", false, 0, false, -1},
                                         BadSceneCase{"no cameras", true, 0, false, 0},
                                         BadSceneCase{"negative count", true, -3, false, 0},
                                         BadSceneCase{"null camera array", false, 0, true, 0}));

TEST(CameraTrack, NullSceneIsRefused) {
    CCamera cam;
    // A null scene returns 3 as well.
    EXPECT_EQ(cam.CreateTrackFromV3D(nullptr, 0), 3);
    EXPECT_FALSE(cam.HasTrack());
}

// A name index outside the scene's strings, or a roll count with a null array, returns 25. The
// first track and its name are kept.
TEST(CameraTrack, SceneNamingAMissingStringOrKeysIsRefused) {
    TrackScene ts;
    CCamera cam;
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(0);

    TrackScene bad;
    bad.pos = {{0, 7, 7, 7}};
    bad.camera.nName = 1;  // the scene holds one string
    EXPECT_EQ(cam.CreateTrackFromV3D(bad.Scene(), 0), 25);
    bad.camera.nName = -2;
    EXPECT_EQ(cam.CreateTrackFromV3D(bad.Scene(), 0), 25);
    bad.camera.nName = 0;
    // The scene pointer is taken before the roll keys are broken, because calling Scene() again
    // would reset them from the empty vector.
    const VX_V3D_SCENE_TYPE* pScene = bad.Scene();
    bad.camera.pRollKeys = nullptr;
    bad.camera.nRollKeyCount = 2;  // announced but not there
    EXPECT_EQ(cam.CreateTrackFromV3D(pScene, 0), 25);

    // Still the first track.
    cam.LookAtTrack(0);
    ExpectVec(cam.GetPos(), 0, 0, 0, 0);
    EXPECT_STREQ(cam.GetName(), "cam%intro1");
}

// A name index of -1 means the camera is unnamed. The call still succeeds and replaces the track,
// but keeps the old name.
TEST(CameraTrack, UnnamedSceneCameraKeepsTheName) {
    TrackScene named;
    CCamera cam;
    ASSERT_EQ(cam.CreateTrackFromV3D(named.Scene(), 0), 1);
    TrackScene unnamed;
    unnamed.camera.nName = -1;
    unnamed.pos = {{0, 3, 0, 0}};
    EXPECT_EQ(cam.CreateTrackFromV3D(unnamed.Scene(), 0), 1);
    EXPECT_STREQ(cam.GetName(), "cam%intro1");
    cam.LookAtTrack(0);
    ExpectVec(cam.GetPos(), 3, 0, 0, 0);  // but the track is the new one
}

TEST(CameraTrack, NegativeKeyCountsCountAsNoKeys) {
    TrackScene ts;
    ts.pos = {{0, 4, 4, 4}};
    const VX_V3D_SCENE_TYPE* pScene = ts.Scene();
    // Set after Scene() so that it is not overwritten. The negative count is taken as no position
    // keys.
    ts.camera.nPosKeyCount = -5;
    CCamera cam;
    EXPECT_EQ(cam.CreateTrackFromV3D(pScene, 0), 1);
    cam.SetPos(CVector3(9, 9, 9));
    // With no position keys, LookAtTrack moves the camera to the origin and overrides the earlier
    // SetPos.
    cam.LookAtTrack(0);
    ExpectVec(cam.GetPos(), 0, 0, 0, 0);  // no position keys: the origin
}

TEST(CameraTrack, KeysThatCannotBeHadLeaveOnlyThatTrackEmpty) {
    TrackScene ts;
    ts.pos = {{0, 4, 0, 0}};
    ts.target = {{0, 4, 0, -1}};
    ts.fov = {{0, 30}};
    const VX_V3D_SCENE_TYPE* pScene = ts.Scene();
    // A count whose array size does not fit in 32 bits: the memory manager has no block for it.
    ts.camera.nPosKeyCount = 0x7FFFFFFF;
    CCamera cam;
    // A return of 17 reports an array that could not be copied. The track still exists, and the
    // other key arrays were copied.
    EXPECT_EQ(cam.CreateTrackFromV3D(pScene, 0), 17);
    EXPECT_TRUE(cam.HasTrack());
    cam.LookAtTrack(0);
    ExpectVec(cam.GetPos(), 0, 0, 0, 0);  // empty position track
    EXPECT_EQ(cam.GetFOV(), 30.0f);       // the others were copied
    EXPECT_NEAR(cam.GetHeading(), std::atan2(-4.0f, 1.0f), kEps);  // aimed from the origin at (4, 0, -1)
}

struct InterpCase {
    const char* szWhat;
    std::vector<VX_VECTOR_KEY_TYPE> keys;
    int nFrame;
    CVector3 vPos;
};
void PrintTo(const InterpCase& c, std::ostream* os) { *os << c.szWhat; }

class CameraTrackInterpolation : public testing::TestWithParam<InterpCase> {};

TEST_P(CameraTrackInterpolation, Position) {
    const InterpCase& c = GetParam();
    TrackScene ts;
    ts.pos = c.keys;
    // A target far down -z keeps the aim direction defined wherever the position lands, and the
    // NaN check below relies on this.
    ts.target = {{0, 0, 0, -1000}};
    CCamera cam;
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(c.nFrame);
    ExpectVec(cam.GetPos(), c.vPos.x, c.vPos.y, c.vPos.z);
    EXPECT_FALSE(std::isnan(cam.GetPitch())) << c.szWhat;
}

// Interpolation is linear between neighbouring keys. Keys at frames 10 and 20 with values (10,0,0)
// and (30,-4,8) give (20,-2,4) at frame 15. Before the first key the first segment is extended:
// frame 5 gives x 5. After the last key the value stays clamped. When two keys share a frame, the
// first key's value is used. Components that are equal on both keys come out bit-exact.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraTrackInterpolation,
    testing::Values(
        InterpCase{"one key, frame 0", {{3, 1, 2, 3}}, 0, {1, 2, 3}},
        InterpCase{"one key, frame past it", {{3, 1, 2, 3}}, 50, {1, 2, 3}},
        InterpCase{"between two keys", {{0, 0, 0, 0}, {10, 10, 0, 0}}, 5, {5, 0, 0}},
        InterpCase{"on the first key", {{0, 0, 0, 0}, {10, 10, 0, 0}}, 0, {0, 0, 0}},
        InterpCase{"on the last key", {{0, 0, 0, 0}, {10, 10, 0, 0}}, 10, {10, 0, 0}},
        InterpCase{"beyond the last key", {{0, 0, 0, 0}, {10, 10, 0, 0}}, 20, {10, 0, 0}},
        InterpCase{"before the first key extrapolates", {{10, 10, 0, 0}, {20, 20, 0, 0}}, 5, {5, 0, 0}},
        InterpCase{"between later keys", {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 30, -4, 8}}, 15, {20, -2, 4}},
        InterpCase{"on a middle key", {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 30, 0, 0}}, 10, {10, 0, 0}},
        InterpCase{"equal components stay exact", {{0, 1.1f, 2, -3.3f}, {7, 1.1f, 9, -3.3f}}, 3, {1.1f, 5, -3.3f}},
        InterpCase{"two keys on one frame", {{4, 1, 1, 1}, {4, 3, 3, 3}}, 2, {1, 1, 1}},
        InterpCase{"two keys on one frame, at it", {{4, 1, 1, 1}, {4, 3, 3, 3}}, 4, {1, 1, 1}}));

TEST(CameraTrack, FieldOfViewAndTargetInterpolate) {
    TrackScene ts;
    ts.fov = {{0, 40}, {10, 60}};
    ts.target = {{0, 0, 0, -1}, {10, 0, 10, -1}};
    CCamera cam;
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(5);
    // FOV keys 40 and 60 at frames 0 and 10 give 50 at frame 5.
    EXPECT_FLOAT_EQ(cam.GetFOV(), 50.0f);
    // The target halfway between the keys is (0,5,-1), one unit forward and five up, so pitch =
    // atan(5).
    EXPECT_NEAR(cam.GetPitch(), std::atan(5.0f), kEps);  // target (0, 5, -1)
    EXPECT_NEAR(cam.GetHeading(), 0.0f, kEps);
}

TEST(CameraTrack, WithoutFieldOfViewKeysTheFieldOfViewStays) {
    TrackScene ts;
    ts.fov.clear();
    CCamera cam;
    cam.SetFOV(61.0f);
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(3);
    // Without FOV keys, LookAtTrack keeps the FOV set before.
    EXPECT_EQ(cam.GetFOV(), 61.0f);
}

struct ClipCase {
    float fTrackNear;
    float fNear;
};

class CameraTrackNear : public testing::TestWithParam<ClipCase> {};

TEST_P(CameraTrackNear, TinyNearBecomesDefault) {
    TrackScene ts;
    ts.camera.fNear = GetParam().fTrackNear;
    CCamera cam;
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(0);
    EXPECT_EQ(cam.GetNear(), GetParam().fNear);
    EXPECT_EQ(cam.GetFar(), 800.0f);
}

// A track near of 1e-6 or below, including 0 and negatives, becomes the default 0.01. 1.1e-6 and
// larger values are kept, and far is copied as is.
INSTANTIATE_TEST_SUITE_P(Table, CameraTrackNear,
                         testing::Values(ClipCase{0.0f, 0.01f}, ClipCase{0.000001f, 0.01f}, ClipCase{-1.0f, 0.01f},
                                         ClipCase{0.0000011f, 0.0000011f}, ClipCase{2.5f, 2.5f}));

TEST(CameraTrack, AimsFromPositionAtTarget) {
    TrackScene ts;
    ts.pos = {{0, 1, 2, 3}};
    // The target lies 10 units along +x from the position, which gives heading -pi/2 and pitch 0.
    ts.target = {{0, 11, 2, 3}};  // along +x
    CCamera cam;
    cam.SetRoll(0.4f);
    (*cam.GetRotMatrix())[12] = 5.0f;
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(0);
    ExpectVec(cam.GetPos(), 1, 2, 3, 0);
    EXPECT_NEAR(cam.GetPitch(), 0.0f, kEps);
    EXPECT_NEAR(cam.GetHeading(), -VX_HALF_PI, kEps);
    EXPECT_EQ(cam.GetRoll(), 0.4f);  // the roll angle field is not the track's
    const CMatrix& m = *cam.GetRotMatrix();
    // Elements 3, 7, 11 and 12 to 14 are zeroed and element 15 is set to 1, so the planted 5 is
    // cleared.
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m[i], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

struct RollCase {
    CVector3 vTarget;
};

class CameraTrackRoll : public testing::TestWithParam<RollCase> {};

// A roll turns the view's up and side about the view direction, which stays.
TEST_P(CameraTrackRoll, TurnsAboutTheViewDirection) {
    TrackScene ts;
    ts.target = {{0, GetParam().vTarget.x, GetParam().vTarget.y, GetParam().vTarget.z}};
    CCamera flat, rolled;
    // Both cameras aim at the same target; only the second is given a quarter-turn roll key.
    ASSERT_EQ(flat.CreateTrackFromV3D(ts.Scene(), 0), 1);
    flat.LookAtTrack(0);
    ts.roll = {{0, VX_HALF_PI}};
    ASSERT_EQ(rolled.CreateTrackFromV3D(ts.Scene(), 0), 1);
    rolled.LookAtTrack(0);
    const CMatrix& a = *flat.GetRotMatrix();
    const CMatrix& b = *rolled.GetRotMatrix();
    // Row 2 is the (negated) view direction in world space.
    EXPECT_NEAR(b[2], a[2], kEps);
    EXPECT_NEAR(b[6], a[6], kEps);
    EXPECT_NEAR(b[10], a[10], kEps);
    // A quarter turn puts the new up where the side was (up to sign).
    const CVector3 upA(a[1], a[5], a[9]);
    const CVector3 upB(b[1], b[5], b[9]);
    const CVector3 sideA(a[0], a[4], a[8]);
    // The rolled up vector is parallel to the old side vector (dot ±1) and perpendicular to the
    // old up vector.
    EXPECT_NEAR(std::fabs(upB * sideA), 1.0f, kEps);
    EXPECT_NEAR(upB * upA, 0.0f, kEps);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(b[i]));
}

// Targets along ±z, along ±x, and off-axis at (3,0,-4).
INSTANTIATE_TEST_SUITE_P(Table, CameraTrackRoll,
                         testing::Values(RollCase{{0, 0, -1}}, RollCase{{0, 0, 1}}, RollCase{{1, 0, 0}},
                                         RollCase{{-1, 0, 0}}, RollCase{{3, 0, -4}}));

// With no track, or for a negative frame, LookAtTrack changes nothing: position, heading and FOV
// (still the default 52) stay.
TEST(CameraTrack, NothingWithoutTrackOrForNegativeFrame) {
    CCamera cam;
    cam.SetPos(CVector3(1, 2, 3));
    cam.SetHeading(0.5f);
    cam.LookAtTrack(0);  // no track
    ExpectVec(cam.GetPos(), 1, 2, 3, 0);
    EXPECT_EQ(cam.GetHeading(), 0.5f);

    TrackScene ts;
    ts.pos = {{0, 7, 7, 7}};
    ASSERT_EQ(cam.CreateTrackFromV3D(ts.Scene(), 0), 1);
    cam.LookAtTrack(-1);
    ExpectVec(cam.GetPos(), 1, 2, 3, 0);
    EXPECT_EQ(cam.GetHeading(), 0.5f);
    EXPECT_EQ(cam.GetFOV(), 52.0f);
}

// A copy and an assignment each own their keys, because they still play the track after the source
// is deleted. Speed and direction come along, so VelInc moves them to (0,0,-1). Assignment
// replaces the assigned camera's earlier track.
TEST(CameraTrack, CopiesOwnTheirKeys) {
    TrackScene ts;
    ts.pos = {{0, 0, 0, 0}, {10, 10, 0, 0}};
    auto* pSrc = new CCamera;
    ASSERT_EQ(pSrc->CreateTrackFromV3D(ts.Scene(), 0), 1);
    pSrc->SetVelocityDirectional(1.0f);
    pSrc->SetHeading(0.0f);
    CCamera copy(*pSrc);
    CCamera assigned;
    TrackScene other;
    ASSERT_EQ(assigned.CreateTrackFromV3D(other.Scene(), 0), 1);
    assigned = *pSrc;
    delete pSrc;

    for (CCamera* p : {&copy, &assigned}) {
        EXPECT_TRUE(p->HasTrack());
        EXPECT_STREQ(p->GetName(), "cam%intro1");
        p->LookAtTrack(5);
        ExpectVec(p->GetPos(), 5, 0, 0);
        p->SetPos(CVector3(0, 0, 0));
        p->VelInc();  // the speed and direction came along
        ExpectVec(p->GetPos(), 0, 0, -1);
    }

    CCamera& self = assigned;
    // Assigning a camera to itself keeps its track intact, so frame 10 still gives (10,0,0).
    assigned = self;
    assigned.LookAtTrack(10);
    ExpectVec(assigned.GetPos(), 10, 0, 0);
}

}  // namespace
