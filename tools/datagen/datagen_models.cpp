// The models of the data tree: the menu box and the stock items, the character and the guide, and the
// enemies. Part names, frame ranges and object order are what the game looks up; shapes and colours are
// ours (boxes, a few hundred triangles per model).
#include <cmath>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/datagen_files.h"
#include "tools/datagen/datagen_model.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

// A box given by its two corners, optionally turned about its own centre.
Shape B(float x0, float y0, float z0, float x1, float y1, float z1, float fTurnY = 0.0f, float fTurnZ = 0.0f) {
    return Shape{{x0, y0, z0}, {x1, y1, z1}, fTurnY, fTurnZ};
}

// A box of the given half sizes around a centre.
Shape C(float cx, float cy, float cz, float hx, float hy, float hz, float fTurnY = 0.0f, float fTurnZ = 0.0f) {
    return B(cx - hx, cy - hy, cz - hz, cx + hx, cy + hy, cz + hz, fTurnY, fTurnZ);
}

// Builds one Motion; by default its window starts at frame 0 and reaches far past any model's last
// frame, so the motion runs throughout.
Motion M(Motion::Kind e, float fAmount, float fPeriod, int nFrom = 0, int nTo = 1 << 30, float fPhase = 0.0f) {
    Motion m;
    m.eKind = e;
    m.fAmount = fAmount;
    m.fPeriod = fPeriod;
    m.nFrom = nFrom;
    m.nTo = nTo;
    m.fPhase = fPhase;
    return m;
}

// A part with no motions gets no animation samples in SaveModel and stays where it is built.
PartDef P(const std::string& sName, std::vector<Shape> shapes, int nMaterial, Vec3 vPivot = {0, 0, 0},
          std::vector<Motion> motions = {}) {
    PartDef p;
    p.sName = sName;
    p.aShapes = std::move(shapes);
    p.nMaterial = nMaterial;
    p.vPivot = vPivot;
    p.aMotions = std::move(motions);
    return p;
}

// An untextured material; transparency 0 keeps it opaque.
MaterialDef Colour(const std::string& sName, float r, float g, float b, float fTransparency = 0.0f) {
    MaterialDef m;
    m.sName = sName;
    m.vColour = {r, g, b};
    m.fTransparency = fTransparency;
    return m;
}

// The colour is white so that the texture shows as drawn; WriteEnemy replaces it with a level
// tint.
MaterialDef Textured(const std::string& sName, const std::string& sTexture, bool bTwoSided = false) {
    MaterialDef m;
    m.sName = sName;
    m.vColour = {1, 1, 1};
    m.sTexture = sTexture;
    m.bTwoSided = bTwoSided;
    return m;
}

// A small patterned skin texture (64 x 64) for a model's main part, written beside the model.
bool WriteSkin(const Context& ctx, const std::string& sPath, Rgba a, Rgba b, int nPattern, bool bAlpha = false) {
    Canvas c(64, 64, a);
    // The seed comes from the pattern number, so the same number always draws the same skin;
    // pattern 3 seeds with 2944.
    Random random(static_cast<uint32_t>(nPattern * 977 + 13));
    // Only the pattern number modulo 4 picks the design: enemy 5 gets stripes, enemy 3 soft noise.
    switch (nPattern % 4) {
        case 0:  // spots
            // Fourteen spots, each with a random centre and radius drawn from the seeded
            // generator.
            for (int i = 0; i < 14; ++i) c.FillCircle(random.Range(0, 64), random.Range(0, 64), random.Range(2, 6), b);
            break;
        case 1:  // stripes
            // Bands 6 pixels tall starting every 16 rows: four bands, at rows 0, 16, 32 and 48.
            for (int y = 0; y < 64; y += 16) c.FillRect(0, static_cast<float>(y), 64, y + 6.0f, b);
            break;
        case 2:  // scales
            for (int y = 0; y < 64; y += 8)
                for (int x = (y / 8) % 2 * 4; x < 64; x += 8) c.Ring(x + 4.0f, y + 4.0f, 4.0f, 1.2f, b);
            break;
        default:  // soft noise
            // Each pixel moves from a toward b by a random share of up to one half.
            c.Shade(0, 0, 64, 64, [&](float, float) { return Mix(a, b, random.Unit() * 0.5f); });
            break;
    }
    // A failed save reports through Fail, which returns false, so the function yields false.
    return c.SaveTga(ctx.Path(sPath), bAlpha) || Fail(sPath);
}

// A see-through wing: a pale gradient with veins, 32-bit.
bool WriteWing(const Context& ctx, const std::string& sPath) {
    Canvas c(64, 64);
    c.Shade(0, 0, 64, 64, [](float x, float y) {
        // d is the distance from the centre as a share of the radius: 0 at the middle, 1 at the
        // rim.
        const float d = std::hypot(x - 32, y - 32) / 32.0f;
        const Rgba colour = Mix(RgbaOf(0xf0f8ff, 200), RgbaOf(0xb0d8ff, 60), d);
        // Outside the circle (the corners) the pixel is fully transparent.
        return d > 1.0f ? RgbaOf(0xb0d8ff, 0) : colour;
    });
    // Four veins, thin triangles from the centre to the bottom edge at x 4, 22, 40 and 58, each 2
    // pixels wide there.
    for (int i = 0; i < 4; ++i) c.FillPolygon({{32, 32}, {4.0f + 18 * i, 62}, {6.0f + 18 * i, 62}}, RgbaOf(0xffffff, 160));
    return c.SaveTga(ctx.Path(sPath), true) || Fail(sPath);
}

// ----- menu models ---------------------------------------------------------------------------------------

bool WriteGuiBox(const Context& ctx) {
    ModelDef m;
    // Two-sided, so the thin panel shows from either face.
    MaterialDef panel = Colour("panel", 1, 1, 1);
    panel.bTwoSided = true;
    m.aMaterials = {panel};
    // Object 0: the unit panel, x and y from 0 to 1, scaled to a box's size when drawn.
    m.aParts = {P("box", {B(0, 0, -0.01f, 1, 1, 0)}, 0)};
    return SaveModel(ctx, "gui", "gui_box", m);
}

// The star of an item: three thin bars crossing at 60 degrees.
std::vector<Shape> StarShapes(float r, float w) {
    // Three bars 2r long, w thick in y and 0.8w in z, turned about z by 0, 60 and 120 degrees
    // around the shared centre.
    return {C(0, 0, 0, r, w, w * 0.8f), C(0, 0, 0, r, w, w * 0.8f, 0, kPi / 3), C(0, 0, 0, r, w, w * 0.8f, 0, 2 * kPi / 3)};
}

bool WriteStockItems(const Context& ctx) {
    ModelDef m;
    // These indices follow the order of aMaterials below; the list must keep that order, and
    // kWhite names the "feather" material.
    enum { kGold, kAmber, kViolet, kSilver, kGlass, kRed, kPurple, kCork, kLeather, kSteel, kLight, kWhite, kWood,
           kSun, kMovement };
    m.aMaterials = {Colour("gold", 1.0f, 0.85f, 0.3f),     Colour("amber", 1.0f, 0.6f, 0.15f),
                    Colour("violet", 0.6f, 0.3f, 0.9f),    Colour("silver", 0.8f, 0.82f, 0.88f),
                    Colour("glass", 0.8f, 0.9f, 1.0f, 0.5f), Colour("red", 0.9f, 0.1f, 0.15f),
                    Colour("purple", 0.55f, 0.15f, 0.75f), Colour("cork", 0.6f, 0.42f, 0.25f),
                    Colour("leather", 0.45f, 0.28f, 0.15f), Colour("steel", 0.55f, 0.6f, 0.7f),
                    Colour("light", 1.0f, 0.95f, 0.6f),    Colour("feather", 0.95f, 0.97f, 1.0f),
                    Colour("wood", 0.5f, 0.33f, 0.18f),    Colour("sun", 1.0f, 0.7f, 0.2f),
                    Colour("movement", 0.5f, 0.5f, 0.5f)};
    // A potion: liquid, glass (body and neck) and cork, each also a part of its own.
    auto potion = [](float) {
        // The argument is unused; both potions get the same shapes, split into liquid, glass (body
        // and neck) and cork.
        return std::vector<std::vector<Shape>>{{C(0, -0.06f, 0, 0.1f, 0.1f, 0.1f)},
                                               {C(0, -0.05f, 0, 0.12f, 0.13f, 0.12f), C(0, 0.13f, 0, 0.05f, 0.06f, 0.05f)},
                                               {C(0, 0.21f, 0, 0.055f, 0.035f, 0.055f)}};
    };
    // The two potions differ only in the materials their parts are given.
    const auto red = potion(0), purple = potion(0);
    // The magic shot's three pieces are used twice: joined into the item and again as their own
    // parts below.
    const std::vector<Shape> shotHandle = {C(-0.18f, 0, 0, 0.08f, 0.03f, 0.03f)};
    const std::vector<Shape> shotLink = {C(-0.05f, 0, 0, 0.05f, 0.02f, 0.02f), C(0.05f, 0, 0, 0.05f, 0.02f, 0.02f, 0, kPi / 2)};
    const std::vector<Shape> shotSpike = {C(0.17f, 0, 0, 0.08f, 0.08f, 0.08f, kPi / 4, kPi / 4)};
    // Concatenates shape lists in order into one list for a single part.
    auto join = [](std::vector<std::vector<Shape>> lists) {
        std::vector<Shape> all;
        for (auto& l : lists) all.insert(all.end(), l.begin(), l.end());
        return all;
    };
    // Items 0-18 by their give names, in item order.
    m.aParts = {
        P("star", StarShapes(0.22f, 0.05f), kGold),
        P("goldenstar", StarShapes(0.3f, 0.07f), kAmber),
        P("mindstone", {C(0, 0, 0, 0.13f, 0.13f, 0.13f, kPi / 4, kPi / 4)}, kViolet),
        P("key", {C(-0.02f, 0, 0, 0.16f, 0.03f, 0.03f), C(0.19f, 0, 0, 0.06f, 0.09f, 0.03f), C(-0.13f, -0.06f, 0, 0.03f, 0.04f, 0.03f),
                  C(-0.05f, -0.05f, 0, 0.02f, 0.03f, 0.03f)},
          kSilver),
        P("redpotion", join(red), kRed),
        P("purplepotion", join(purple), kPurple),
        P("boots", {C(-0.04f, 0.05f, 0, 0.07f, 0.13f, 0.07f), C(0.03f, -0.1f, 0, 0.14f, 0.04f, 0.08f)}, kLeather),
        P("gauntlet", {C(0, -0.08f, 0, 0.08f, 0.1f, 0.06f), C(0, 0.08f, 0, 0.1f, 0.08f, 0.07f), C(0.12f, 0.06f, 0, 0.03f, 0.06f, 0.04f)},
          kSteel),
        P("lantern", {C(0, 0, 0, 0.08f, 0.11f, 0.08f), C(0, 0.14f, 0, 0.1f, 0.03f, 0.1f), C(0, -0.13f, 0, 0.1f, 0.02f, 0.1f),
                      C(0, 0.2f, 0, 0.02f, 0.04f, 0.02f)},
          kLight),
        P("wings", {C(-0.14f, 0.05f, 0, 0.14f, 0.05f, 0.01f, 0, 0.5f), C(0.14f, 0.05f, 0, 0.14f, 0.05f, 0.01f, 0, -0.5f)}, kWhite),
        P("lighttunic", {C(0, 0, 0, 0.12f, 0.16f, 0.05f), C(-0.16f, 0.08f, 0, 0.05f, 0.06f, 0.04f), C(0.16f, 0.08f, 0, 0.05f, 0.06f, 0.04f)},
          kLight),
        P("heavytunic", {C(0, 0, 0, 0.14f, 0.18f, 0.07f), C(-0.19f, 0.09f, 0, 0.06f, 0.07f, 0.05f), C(0.19f, 0.09f, 0, 0.06f, 0.07f, 0.05f)},
          kSteel),
        P("mace", {C(-0.08f, 0, 0, 0.16f, 0.025f, 0.025f), C(0.13f, 0, 0, 0.07f, 0.07f, 0.07f, kPi / 4, kPi / 4)}, kSteel),
        P("magicshot", join({shotHandle, shotLink, shotSpike}), kSilver),
        P("cannon", {C(0.02f, 0.03f, 0, 0.2f, 0.06f, 0.06f), C(-0.1f, -0.06f, 0.08f, 0.06f, 0.06f, 0.015f),
                     C(-0.1f, -0.06f, -0.08f, 0.06f, 0.06f, 0.015f)},
          kSteel),
        P("sunstone1", {C(-0.08f, 0.08f, 0, 0.08f, 0.08f, 0.03f)}, kSun),
        P("sunstone2", {C(0.08f, 0.08f, 0, 0.08f, 0.08f, 0.03f)}, kSun),
        P("sunstone3", {C(0.08f, -0.08f, 0, 0.08f, 0.08f, 0.03f)}, kSun),
        P("sunstone4", {C(-0.08f, -0.08f, 0, 0.08f, 0.08f, 0.03f)}, kSun),
        // The parts drawn for the magic shot and the potions.
        P("mshandle", shotHandle, kWood),
        P("mslink", shotLink, kSilver),
        P("msspike", shotSpike, kSteel),
        P("prcork", red[2], kCork),
        P("prglass", red[1], kGlass),
        P("prpotion", red[0], kRed),
        P("ppcork", purple[2], kCork),
        P("ppglass", purple[1], kGlass),
        P("pppotion", purple[0], kPurple),
    };
    // The movement every item takes over: a turn about y through frames 1-60 and a gentle bob.
    m.nLastFrame = 60;
    // The turn ramps over 1 to 61, but frame 61 is past the last frame and is never sampled: frame
    // 60 is 59/60 of a full turn, one frame's step short, so the cycle wraps onto frame 1 at 0.
    PartDef movement = P("stockmovement", {C(0, 0, 0, 0.01f, 0.01f, 0.01f)}, kMovement, {0, 0, 0},
                         {M(Motion::RotY, 2 * kPi, -1, 1, 61), M(Motion::MoveY, 0.05f, 60, 1, 60)});
    // Active only at frame 0, a held -2*pi/60, so frame 0 stands one step before frame 1 on the
    // same turn.
    movement.aMotions.push_back(M(Motion::RotY, -2 * kPi / 60, 1e9f, 0, 0, 0.25f));  // frame 0 sits just before frame 1
    m.aParts.push_back(movement);
    // Keys at 1, 6, ..., 56 and 60; SaveModel adds 0.
    AddKeyRange(&m.aKeyFrames, 1, 60, 5);
    return SaveModel(ctx, "gui", "stock_items", m);
}

// ----- character ------------------------------------------------------------------------------------------

// The character's animation ranges (first and last frame) by animation id.
struct Range {
    int nFirst, nLast;
};
// Frame ranges of the character's animations; kFall, kHurt and kDuck are single frames.
constexpr Range kStand{667, 860}, kWalk{2, 61}, kRun{91, 116}, kJump{174, 190}, kBounce{211, 229}, kFly{630, 660},
    kFall{627, 627}, kClimb{595, 625}, kHurt{864, 864}, kDie{900, 914}, kMaceStand{301, 311}, kMaceMove{315, 325},
    kShotFwd{410, 420}, kShotDiagUp{422, 432}, kShotUp{434, 444}, kShotDiagDown{446, 456}, kRide{231, 261},
    kDuck{1000, 1000};
// Every range that gets keys, including single frames used only as held poses, such as the cannon
// frames 469 to 472.
constexpr Range kAllRanges[] = {kStand, kWalk, kRun, kJump, kBounce, kFly, kFall, kClimb, {625, 625}, {531, 531},
                                kHurt, kDie, kMaceStand, kMaceMove, kShotFwd, kShotDiagUp, kShotUp, kShotDiagDown,
                                {469, 469}, {470, 470}, {471, 471}, {472, 472}, kRide, kDuck};

// The period is the range's length over the cycle count, so whole cycles fit and, with phase 0,
// the motion ends at 0 where it began: kWalk (2 to 61) with two cycles gives a period of 29.5.
Motion Loop(Motion::Kind e, float fAmount, Range r, int nCycles = 1, float fPhase = 0.0f) {
    return M(e, fAmount, static_cast<float>(r.nLast - r.nFirst) / nCycles, r.nFirst, r.nLast, fPhase);
}
// Ramps from 0 at the range's first frame to the full amount at its last.
Motion Pose(Motion::Kind e, float fAmount, Range r) { return M(e, fAmount, -1, r.nFirst, r.nLast); }
// Half a sine over the range, peaking at its middle.
Motion Swing(Motion::Kind e, float fAmount, Range r) { return M(e, fAmount, 0, r.nFirst, r.nLast); }
// A held angle over a range of one or more frames.
Motion Hold(Motion::Kind e, float fAmount, Range r) { return M(e, fAmount, 1e9f, r.nFirst, r.nLast, 0.25f); }

bool WriteCharacter(const Context& ctx) {
    const std::string sFolder = "profiles/character";
    // Pattern 3 makes the tunic soft noise between the two greens.
    if (!MakeFolders(ctx.Path(sFolder)) || !WriteSkin(ctx, sFolder + "/character_tunic.tga", RgbaOf(0x3a7a4a), RgbaOf(0x2c5e3a), 3) ||
        !WriteWing(ctx, sFolder + "/character_wing.tga"))
        return false;
    ModelDef m;
    // Indices into aMaterials in its order; kHair names the "helmet" material.
    enum { kSkin, kTunic, kHair, kArmor, kBoot, kCape, kWing, kMetal, kWood, kTag };
    m.aMaterials = {Colour("skin", 0.95f, 0.78f, 0.65f), Textured("tunic", "character_tunic.tga"),
                    Colour("helmet", 0.75f, 0.7f, 0.4f),  Colour("armor", 0.6f, 0.65f, 0.75f),
                    Colour("boot", 0.4f, 0.25f, 0.12f),   Colour("cape", 0.55f, 0.12f, 0.2f),
                    Textured("wing", "character_wing.tga", true), Colour("metal", 0.7f, 0.72f, 0.8f),
                    Colour("wood", 0.5f, 0.33f, 0.18f),   Colour("tag", 1.0f, 0.0f, 1.0f)};
    // Two-sided, so the cape shows from behind and in front.
    m.aMaterials[kCape].bTwoSided = true;

    using K = Motion::Kind;
    // The pivots the limbs turn about: hips for the legs, shoulders for the arms.
    const Vec3 hipL{-0.17f, 0.9f, 0}, hipR{0.17f, 0.9f, 0}, shoulderL{-0.37f, 1.4f, 0}, shoulderR{0.37f, 1.4f, 0};
    // Leg, arm and body motions by animation; left and right limbs swing in opposite phase.
    auto legs = [&](float s) {
        // s is +1 for the left leg and -1 for the right, so the loops run in opposite phase; only
        // the jump's pose differs by side, -0.6 on the left and -0.24 on the right. Motions
        // sharing a range, like the two on kRide, add up.
        return std::vector<Motion>{Loop(K::RotX, 0.45f * s, kWalk), Loop(K::RotX, 0.8f * s, kRun),
                                   Pose(K::RotX, -0.6f * (s > 0 ? 1.0f : 0.4f), kJump), Pose(K::RotX, -1.1f, kBounce),
                                   Loop(K::RotX, 0.15f * s, kFly, 1), Hold(K::RotX, -0.3f * s, kFall),
                                   Loop(K::RotX, 0.4f * s, kClimb), Hold(K::RotX, -0.4f, kHurt), Pose(K::RotX, -0.5f, kDie),
                                   Loop(K::RotX, 0.35f * s, kMaceMove), Hold(K::RotX, -0.9f, kRide),
                                   Loop(K::RotX, 0.1f * s, kRide), Hold(K::RotX, -1.3f, kDuck)};
    };
    auto arms = [&](float s, bool bRight) {
        // On kClimb the held -2.6 and the loop add, so the arms swing around a raised pose.
        std::vector<Motion> a = {Loop(K::RotX, -0.05f, kStand, 2), Loop(K::RotX, -0.35f * s, kWalk),
                                 Loop(K::RotX, -0.6f * s, kRun), Pose(K::RotX, -1.2f, kJump), Pose(K::RotX, -2.6f, kBounce),
                                 Hold(K::RotX, -1.4f, kFly), Hold(K::RotX, -2.0f, kFall), Hold(K::RotX, -2.6f, kClimb),
                                 Loop(K::RotX, 0.4f * s, kClimb),
                                 Hold(K::RotX, -0.5f, kHurt), Pose(K::RotX, -1.0f, kDie), Hold(K::RotX, -0.6f, kRide),
                                 Hold(K::RotX, -0.4f, kDuck)};
        if (bRight) {
            // The Mace swings from over the head down to the front; the game strikes with every frame of a
            // swing but its last, so the frames before it carry the head low in front of her.
            for (Range r : {kMaceStand, kMaceMove}) {
                // The pose and the hold add: at the swing's first frame the arm stands at -2.4 and
                // at its last at 0.5; kMaceStand at frame 306 is -2.4 + 1.45 = -0.95.
                a.push_back(Pose(K::RotX, 2.9f, r));
                a.push_back(Hold(K::RotX, -2.4f, r));
            }
            const float aAim[4] = {-1.57f, -2.3f, -3.0f, -0.8f};
            const Range aShot[4] = {kShotFwd, kShotDiagUp, kShotUp, kShotDiagDown};
            for (int i = 0; i < 4; ++i) {
                // Each aim is held through its range, with a pulse of a further -0.3 peaking at
                // the range's middle.
                a.push_back(Hold(K::RotX, aAim[i], aShot[i]));
                a.push_back(Swing(K::RotX, -0.3f, aShot[i]));
            }
        }
        // Both hands hold the cannon.
        const float aCannon[4] = {-1.57f, -2.3f, -3.0f, -0.8f};
        // Single-frame holds at 469 to 472, one angle each, on both arms.
        for (int i = 0; i < 4; ++i) a.push_back(Hold(K::RotX, aCannon[i], {469 + i, 469 + i}));
        return a;
    };
    // The bob and the crouches move every part that takes them, so limbs rise and sink with the
    // trunk.
    const std::vector<Motion> body = {Loop(K::MoveY, 0.02f, kStand, 2), Loop(K::MoveY, 0.03f, kWalk, 2),
                                      Loop(K::MoveY, 0.05f, kRun, 2), Hold(K::MoveY, -0.5f, kDuck),
                                      Hold(K::MoveY, -0.25f, kRide)};
    // Tilts about the waist pivot during hurt, die, run and fly.
    const std::vector<Motion> lean = {Hold(K::RotX, -0.25f, kHurt), Pose(K::RotX, -1.3f, kDie), Hold(K::RotX, 0.2f, kRun),
                                      Hold(K::RotX, 0.35f, kFly)};
    auto with = [](std::vector<Motion> a, const std::vector<Motion>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The trunk parts take both the body's moves and the lean.
    const std::vector<Motion> torso = with(body, lean);
    // The arms take the body's moves but not the lean; the left arm swings with s = 1 and the
    // right with s = -1 and the Mace and shot motions.
    const std::vector<Motion> armL = with(arms(1, false), body), armR = with(arms(-1, true), body);
    // The head, helmet, armour and torso share this pivot, so they lean as one.
    const Vec3 waist{0, 0.9f, 0};

    m.aParts = {
        P("head", {B(-0.17f, 1.45f, -0.17f, 0.17f, 1.78f, 0.17f)}, kSkin, waist, torso),
        P("helmet", {B(-0.19f, 1.68f, -0.19f, 0.19f, 1.86f, 0.19f), B(-0.04f, 1.86f, -0.1f, 0.04f, 1.95f, 0.1f)}, kHair, waist, torso),
        P("armor", {B(-0.32f, 1.12f, -0.18f, 0.32f, 1.42f, 0.18f)}, kArmor, waist, torso),
        P("torso", {B(-0.3f, 0.88f, -0.16f, 0.3f, 1.45f, 0.16f)}, kTunic, waist, torso),
        P("bicep_left", {B(-0.45f, 1.12f, -0.07f, -0.3f, 1.44f, 0.07f)}, kTunic, shoulderL, armL),
        P("forearm_left", {B(-0.44f, 0.84f, -0.065f, -0.31f, 1.12f, 0.065f)}, kSkin, shoulderL, armL),
        P("bicep_right", {B(0.3f, 1.12f, -0.07f, 0.45f, 1.44f, 0.07f)}, kTunic, shoulderR, armR),
        P("forearm_right", {B(0.31f, 0.84f, -0.065f, 0.44f, 1.12f, 0.065f)}, kSkin, shoulderR, armR),
        P("thigh_left", {B(-0.27f, 0.2f, -0.09f, -0.07f, 0.92f, 0.09f)}, kTunic, hipL, with(legs(1), body)),
        P("boot_left", {B(-0.28f, 0.0f, -0.11f, -0.06f, 0.22f, 0.17f)}, kBoot, hipL, with(legs(1), body)),
        P("thigh_right", {B(0.07f, 0.2f, -0.09f, 0.27f, 0.92f, 0.09f)}, kTunic, hipR, with(legs(-1), body)),
        P("boot_right", {B(0.06f, 0.0f, -0.11f, 0.28f, 0.22f, 0.17f)}, kBoot, hipR, with(legs(-1), body)),
        P("cape", {B(-0.28f, 0.5f, -0.25f, 0.28f, 1.42f, -0.2f)}, kCape, {0, 1.42f, -0.22f},
          with(body, {Hold(K::RotX, 0.15f, kWalk), Hold(K::RotX, 0.5f, kRun), Hold(K::RotX, 0.8f, kFly),
                      Loop(K::RotX, 0.1f, kFly, 3)})),
        P("wing_left", {B(-0.95f, 0.95f, -0.24f, -0.05f, 1.55f, -0.22f)}, kWing, {-0.05f, 1.3f, -0.23f},
          {Loop(K::RotY, 0.6f, kFly, 6), Loop(K::RotY, 0.15f, kStand, 3)}),
        P("wing_right", {B(0.05f, 0.95f, -0.24f, 0.95f, 1.55f, -0.22f)}, kWing, {0.05f, 1.3f, -0.23f},
          {Loop(K::RotY, -0.6f, kFly, 6), Loop(K::RotY, -0.15f, kStand, 3)}),
        // Weapons and the shield, held at the hands.
        // The Mace hangs down and forward from the hand, its head in front of her middle: the end of a swing
        // brings it down onto an enemy standing low on the ground just in front of her.
        P("mace", {C(0.235f, 0.615f, 0.35f, 0.03f, 0.03f, 0.4425f, -0.659f, 1.05f), C(0.1f, 0.38f, 0.7f, 0.09f, 0.09f, 0.09f, kPi / 4, kPi / 4)},
          kMetal, shoulderR, armR),
        P("handle", {B(0.34f, 0.82f, -0.03f, 0.4f, 0.88f, 0.22f)}, kWood, shoulderR, armR),
        P("spike", {C(0.37f, 0.85f, 0.5f, 0.07f, 0.07f, 0.07f, kPi / 4, kPi / 4)}, kMetal, shoulderR, armR),
        P("link", {B(0.355f, 0.835f, 0.22f, 0.385f, 0.865f, 0.42f)}, kMetal, shoulderR, armR),
        P("cannon", {B(0.29f, 0.76f, -0.15f, 0.47f, 0.94f, 0.55f)}, kMetal, shoulderR, armR),
        P("shield", {B(-0.52f, 0.8f, -0.22f, -0.46f, 1.2f, 0.22f)}, kArmor, shoulderL, armL),
        // The track the weapons take over when the profile loads.
        P("orient_right", {C(0.37f, 0.86f, 0, 0.02f, 0.02f, 0.02f)}, kTag, shoulderR, armR),
        // Tags: the hit box, the body point and the foot point. The foot point stands in front of the body: its
        // offset along the way she faces is what tells the side tests which axis her sides lie on.
        P("char%hit1", {B(-0.35f, 0.0f, -0.25f, 0.35f, 1.8f, 0.25f)}, kTag),
        P("char%body1", {C(0, 1.1f, 0, 0.1f, 0.1f, 0.1f)}, kTag),
        P("char%foot1", {C(0, 0.05f, 0.25f, 0.1f, 0.05f, 0.1f)}, kTag),
    };
    // Frame 1000 is the duck pose, the last frame any range uses.
    m.nLastFrame = 1000;
    // Keys at both ends of every range (so each animation starts from its own pose) and through it.
    for (const Range& r : kAllRanges) {
        m.aKeyFrames.insert(r.nFirst);
        if (r.nFirst > 0) m.aKeyFrames.insert(r.nFirst - 1);
        AddKeyRange(&m.aKeyFrames, r.nFirst, r.nLast, std::max(2, (r.nLast - r.nFirst) / 12));
        m.aKeyFrames.insert(r.nLast + 1);
    }
    return SaveModel(ctx, sFolder, "character", m);
}

bool WriteFairy(const Context& ctx) {
    const std::string sFolder = "profiles/fairy";
    // Only the wings are textured; the other materials are plain colours.
    if (!MakeFolders(ctx.Path(sFolder)) || !WriteWing(ctx, sFolder + "/fairy_wing.tga")) return false;
    ModelDef m;
    m.aMaterials = {Colour("skin", 1.0f, 0.85f, 0.75f), Colour("dress", 0.45f, 0.85f, 0.6f), Colour("hair", 0.95f, 0.8f, 0.3f),
                    Textured("wing", "fairy_wing.tga", true)};
    using K = Motion::Kind;
    // One bob with a period of 60 shared by every part, so the fairy rises and falls as one; frame
    // 59 is one frame before the cycle closes, so the loop runs on smoothly.
    const Motion bob = M(K::MoveY, 0.06f, 60);
    m.aParts = {
        P("body", {B(-0.09f, -0.2f, -0.06f, 0.09f, 0.1f, 0.06f), B(-0.13f, -0.3f, -0.09f, 0.13f, -0.18f, 0.09f)}, 1, {0, 0, 0}, {bob}),
        P("head", {C(0, 0.2f, 0, 0.09f, 0.1f, 0.09f)}, 0, {0, 0, 0}, {bob}),
        P("hair", {C(0, 0.29f, -0.02f, 0.1f, 0.04f, 0.1f), C(0, 0.2f, -0.09f, 0.1f, 0.1f, 0.02f)}, 2, {0, 0, 0}, {bob}),
        P("wing_left", {B(-0.45f, -0.05f, -0.09f, -0.02f, 0.3f, -0.08f)}, 3, {-0.02f, 0.1f, -0.085f},
          {M(K::RotY, 0.7f, 15), bob}),
        P("wing_right", {B(0.02f, -0.05f, -0.09f, 0.45f, 0.3f, -0.08f)}, 3, {0.02f, 0.1f, -0.085f},
          {M(K::RotY, -0.7f, 15), bob}),
    };
    m.nLastFrame = 59;
    // Keys every 3 frames, 0 to 57 and 59.
    AddKeyRange(&m.aKeyFrames, 0, 59, 3);
    return SaveModel(ctx, sFolder, "fairy", m);
}

// ----- enemies --------------------------------------------------------------------------------------------

// One enemy kind: its folder and file stem, the last frame it plays, its parts (body part first) and the
// frame spacing of its keys. The level tints its colours (levels 1, 2, 3).
struct EnemyDef {
    // Folder and file stem under profiles/.
    const char* szFolder;
    // True: three tinted models named with the level (e.g. "maneater1" to "maneater3"); false: one
    // model under the folder's name.
    bool bLevels;
    int nLastFrame;
    int nKeyStep;
    // Frame ranges that get keys at both ends, beyond the regular ones every nKeyStep frames.
    std::vector<Range> aRanges;
    // skinA and skinB colour the main skin; skinB also bases the second texture and skinA the
    // detail one.
    Rgba skinA, skinB;
    // Builds the parts afresh for each level's model; material indices 0, 1 and 2 mean the skin,
    // second and detail textures set up in WriteEnemy.
    std::vector<PartDef> (*fnParts)();
};

using K = Motion::Kind;

std::vector<PartDef> ManeaterParts() {
    const Range idle{245, 380}, behind{163, 243}, front{1, 80}, ahead{82, 162};
    // The head keeps a two-cycle nod while idle and swings once through each other range, backward
    // for behind and forward for front and ahead.
    std::vector<Motion> head = {Loop(K::RotX, 0.12f, idle, 2), Swing(K::RotX, 0.9f, behind), Swing(K::RotX, -0.9f, front),
                                Swing(K::RotX, -0.5f, ahead)};
    std::vector<Motion> upper = head, lower = head;
    // On top of the head's swings the two jaws move apart and back, in opposite directions, twice
    // per range.
    for (Range r : {behind, front, ahead}) {
        upper.push_back(Loop(K::MoveY, 0.08f, r, 2));
        lower.push_back(Loop(K::MoveY, -0.08f, r, 2));
    }
    return {P("upheadbase", {B(-0.12f, 0.0f, -0.12f, 0.12f, 0.9f, 0.12f), B(-0.4f, 0.0f, -0.4f, 0.4f, 0.1f, 0.4f)}, 0, {0, 0, 0},
              {Loop(K::RotZ, 0.06f, idle, 2)}),
            P("uphead1", {B(-0.3f, 1.0f, -0.3f, 0.3f, 1.3f, 0.3f), C(0, 1.02f, 0.25f, 0.25f, 0.04f, 0.06f)}, 1, {0, 0.9f, 0}, upper),
            P("uphead2", {B(-0.28f, 0.75f, -0.28f, 0.28f, 0.98f, 0.28f)}, 1, {0, 0.9f, 0}, lower),
            P("leaf1", {B(0.1f, 0.3f, -0.05f, 0.5f, 0.34f, 0.15f)}, 2, {0.1f, 0.32f, 0}, {Loop(K::RotZ, 0.2f, idle, 3)}),
            P("leaf2", {B(-0.5f, 0.45f, -0.15f, -0.1f, 0.49f, 0.05f)}, 2, {-0.1f, 0.47f, 0}, {Loop(K::RotZ, -0.2f, idle, 3)})};
}

std::vector<PartDef> FlyingEyeParts() {
    // One cycle over frames 0 to 10; the eye and iris take the same bob, so the iris stays on the
    // eye.
    const Range fly{0, 10};
    return {P("feeye", {C(0, 0, 0, 0.3f, 0.3f, 0.3f)}, 0, {0, 0, 0}, {Loop(K::MoveY, 0.04f, fly)}),
            P("iris", {C(0, 0, 0.29f, 0.14f, 0.14f, 0.03f)}, 2, {0, 0, 0}, {Loop(K::MoveY, 0.04f, fly)}),
            P("wing_left", {B(-0.8f, 0.0f, -0.05f, -0.28f, 0.02f, 0.25f)}, 1, {-0.28f, 0, 0}, {Loop(K::RotZ, 0.7f, fly)}),
            P("wing_right", {B(0.28f, 0.0f, -0.05f, 0.8f, 0.02f, 0.25f)}, 1, {0.28f, 0, 0}, {Loop(K::RotZ, -0.7f, fly)})};
}

std::vector<PartDef> MushroomParts() {
    const Range walk{0, 120};
    // Four cycles over 120 frames, a period of 30, for the sway and the steps.
    return {P("mushtop", {B(-0.45f, 0.55f, -0.45f, 0.45f, 0.8f, 0.45f), B(-0.3f, 0.8f, -0.3f, 0.3f, 0.92f, 0.3f)}, 0, {0, 0.3f, 0},
              {Loop(K::RotZ, 0.1f, walk, 4)}),
            P("mushstalk", {B(-0.16f, 0.12f, -0.16f, 0.16f, 0.56f, 0.16f)}, 1, {0, 0.3f, 0}, {Loop(K::RotZ, 0.06f, walk, 4)}),
            P("foot_left", {B(-0.22f, 0.0f, -0.1f, -0.04f, 0.12f, 0.14f)}, 2, {-0.13f, 0.12f, 0}, {Loop(K::RotX, 0.5f, walk, 4)}),
            P("foot_right", {B(0.04f, 0.0f, -0.1f, 0.22f, 0.12f, 0.14f)}, 2, {0.13f, 0.12f, 0}, {Loop(K::RotX, -0.5f, walk, 4)})};
}

// No motions: with its table entry's last frame 0 and no ranges, the chest is one still model with
// keys at frame 0 alone.
std::vector<PartDef> ChestParts() {
    return {P("chest", {B(-0.5f, 0.0f, -0.35f, 0.5f, 0.5f, 0.35f)}, 0),
            P("chestlock", {B(-0.08f, 0.3f, 0.35f, 0.08f, 0.46f, 0.4f)}, 2),
            P("chestlid", {B(-0.52f, 0.5f, -0.37f, 0.52f, 0.7f, 0.37f)}, 1)};
}

std::vector<PartDef> KnightParts() {
    const Range walk{0, 120}, attack{121, 156};
    const std::vector<Motion> bob = {Loop(K::MoveY, 0.03f, walk, 8)};
    return {P("knight_helmet", {B(-0.2f, 1.45f, -0.2f, 0.2f, 1.85f, 0.2f)}, 1, {0, 0, 0}, bob),
            P("knight_armor", {B(-0.35f, 0.8f, -0.2f, 0.35f, 1.45f, 0.2f)}, 0, {0, 0, 0}, bob),
            P("knight_sword", {B(0.4f, 0.95f, -0.03f, 0.46f, 1.05f, 0.95f), B(0.35f, 0.97f, -0.1f, 0.51f, 1.03f, -0.04f)}, 1,
              {0.43f, 1.0f, 0}, {Hold(K::RotX, -0.3f, walk), Swing(K::RotX, -1.8f, attack)}),
            P("knight_shield", {B(-0.5f, 0.85f, -0.25f, -0.42f, 1.3f, 0.25f)}, 2, {0, 0, 0}, bob),
            P("knight_leg_left", {B(-0.28f, 0.0f, -0.12f, -0.06f, 0.82f, 0.12f)}, 1, {-0.17f, 0.8f, 0}, {Loop(K::RotX, 0.45f, walk, 4)}),
            P("knight_leg_right", {B(0.06f, 0.0f, -0.12f, 0.28f, 0.82f, 0.12f)}, 1, {0.17f, 0.8f, 0}, {Loop(K::RotX, -0.45f, walk, 4)})};
}

std::vector<PartDef> SnakeParts() {
    const Range slither{0, 120}, bite{121, 153};
    // The head sways with the slither and lunges forward 0.35 once during the bite; the tail's
    // sway runs a quarter cycle after the others.
    return {P("snake_body_head", {B(-0.15f, 0.0f, 0.3f, 0.15f, 0.5f, 0.6f), B(-0.18f, 0.4f, 0.4f, 0.18f, 0.62f, 0.8f)}, 0, {0, 0, 0.3f},
              {Loop(K::RotY, 0.25f, slither, 3), Swing(K::MoveZ, 0.35f, bite)}),
            P("snake_body", {B(-0.14f, 0.0f, -0.2f, 0.14f, 0.25f, 0.3f)}, 0, {0, 0, 0}, {Loop(K::RotY, -0.2f, slither, 3)}),
            P("snake_tail", {B(-0.1f, 0.0f, -0.7f, 0.1f, 0.18f, -0.2f)}, 1, {0, 0, -0.2f}, {Loop(K::RotY, 0.35f, slither, 3, 0.25f)})};
}

std::vector<PartDef> PorcupineParts() {
    const Range walk{0, 120};
    return {P("por_tail01", {B(-0.1f, 0.2f, -0.65f, 0.1f, 0.35f, -0.4f)}, 1, {0, 0.3f, -0.4f}, {Loop(K::RotY, 0.3f, walk, 4)}),
            P("pork_ass", {B(-0.3f, 0.1f, -0.45f, 0.3f, 0.55f, -0.1f)}, 0, {0, 0, 0}, {Loop(K::MoveY, 0.03f, walk, 8)}),
            P("object", {B(-0.32f, 0.1f, -0.1f, 0.32f, 0.6f, 0.35f), C(0, 0.65f, 0, 0.25f, 0.08f, 0.3f, 0, 0.3f)}, 0, {0, 0, 0},
              {Loop(K::MoveY, 0.03f, walk, 8)}),
            P("por_head", {B(-0.15f, 0.15f, 0.35f, 0.15f, 0.4f, 0.6f)}, 2, {0, 0.3f, 0.35f}, {Loop(K::RotX, 0.1f, walk, 4)})};
}

std::vector<PartDef> TurtleParts() {
    const Range walk{0, 120}, hide{121, 181};
    auto leg = [&](const char* szName, float x, float z, float s) {
        // The diagonal pairs (front left with back right, front right with back left) share a
        // sign, so they step together; while hiding each leg rises 0.12 and falls back.
        return P(szName, {C(x, 0.1f, z, 0.08f, 0.1f, 0.08f)}, 2, {x, 0.2f, z}, {Loop(K::RotX, 0.4f * s, walk, 4), Swing(K::MoveY, 0.12f, hide)});
    };
    return {P("turtle_shell", {B(-0.45f, 0.15f, -0.55f, 0.45f, 0.5f, 0.55f), B(-0.3f, 0.5f, -0.4f, 0.3f, 0.62f, 0.4f)}, 0, {0, 0, 0},
              {Loop(K::MoveY, 0.02f, walk, 8)}),
            P("turtle_head", {B(-0.13f, 0.2f, 0.55f, 0.13f, 0.42f, 0.8f)}, 2, {0, 0.3f, 0.55f}, {Swing(K::MoveZ, -0.3f, hide)}),
            leg("turtle_leg_fl", -0.35f, 0.35f, 1), leg("turtle_leg_fr", 0.35f, 0.35f, -1), leg("turtle_leg_bl", -0.35f, -0.35f, -1),
            leg("turtle_leg_br", 0.35f, -0.35f, 1)};
}

std::vector<PartDef> VineClimberParts() {
    const Range climb{0, 60};
    std::vector<PartDef> parts = {P("body", {C(0, 0, 0, 0.25f, 0.18f, 0.3f)}, 0, {0, 0, 0}, {Loop(K::MoveY, 0.03f, climb, 2)})};
    for (int i = 0; i < 6; ++i) {
        // Legs 0 to 2 on the left, 3 to 5 on the right, at z -0.2, 0 and 0.2; leg index 4 is
        // "leg05", on the right at z 0.
        const float fSide = i < 3 ? -1.0f : 1.0f, z = -0.2f + 0.2f * (i % 3);
        const std::string sName = "leg0" + std::to_string(i + 1);
        // Each leg turns about z at the body's side; odd legs run half a cycle behind even ones,
        // so neighbours alternate.
        parts.push_back(P(sName, {B(fSide < 0 ? -0.6f : 0.22f, -0.03f, z - 0.03f, fSide < 0 ? -0.22f : 0.6f, 0.03f, z + 0.03f)}, 1,
                          {0.22f * fSide, 0, z}, {Loop(K::RotZ, 0.3f * fSide, climb, 2, (i % 2) * 0.5f)}));
    }
    return parts;
}

std::vector<PartDef> BumblebeeParts() {
    // A cycle of 7 frames; the table gives this model a key every frame.
    const Range fly{0, 7};
    return {P("bee_body", {B(-0.18f, -0.18f, -0.35f, 0.18f, 0.18f, 0.2f)}, 0),
            P("bee_head", {C(0, 0.02f, 0.3f, 0.13f, 0.13f, 0.1f)}, 2),
            P("bee_stinger", {B(-0.03f, -0.03f, -0.5f, 0.03f, 0.03f, -0.35f)}, 2),
            P("bee_wing_left", {B(-0.5f, 0.17f, -0.15f, -0.05f, 0.19f, 0.1f)}, 1, {-0.05f, 0.18f, 0}, {Loop(K::RotZ, 0.6f, fly)}),
            P("bee_wing_right", {B(0.05f, 0.17f, -0.15f, 0.5f, 0.19f, 0.1f)}, 1, {0.05f, 0.18f, 0}, {Loop(K::RotZ, -0.6f, fly)})};
}

std::vector<PartDef> HandParts() {
    const Range grab{0, 60};
    std::vector<PartDef> parts = {P("palm01", {B(-0.3f, 0.0f, -0.1f, 0.3f, 0.5f, 0.1f)}, 0, {0, 0, 0}, {Loop(K::RotZ, 0.08f, grab)})};
    for (int i = 0; i < 5; ++i) {
        // Index 0 is the thumb at x -0.4, starting lower (0.15) and shorter (0.3); the four
        // fingers stand at x -0.25, -0.09, 0.07 and 0.23, from y 0.5, 0.4 long.
        const float x = i == 0 ? -0.4f : -0.25f + 0.16f * (i - 1), y0 = i == 0 ? 0.15f : 0.5f;
        parts.push_back(P("finger0" + std::to_string(i + 1), {B(x - 0.06f, y0, -0.06f, x + 0.06f, y0 + (i == 0 ? 0.3f : 0.4f), 0.06f)}, 0,
                          {x, y0, 0}, {Loop(K::RotX, 0.6f, grab, 2, 0.1f * i)}));
    }
    return parts;
}

std::vector<PartDef> CorpseParts() {
    const Range shamble{0, 140};
    // Shared by the tailbone, torso and head, which all turn about the same point at y 0.85, so
    // the trunk sways as one piece.
    const std::vector<Motion> sway = {Loop(K::RotZ, 0.1f, shamble, 2)};
    return {P("tailbone", {B(-0.25f, 0.75f, -0.15f, 0.25f, 0.95f, 0.15f)}, 1, {0, 0.85f, 0}, sway),
            P("left_arm", {B(-0.45f, 1.0f, -0.08f, -0.3f, 1.4f, 0.5f)}, 0, {-0.37f, 1.35f, 0}, {Loop(K::RotX, 0.2f, shamble, 2)}),
            P("torso", {B(-0.3f, 0.95f, -0.15f, 0.3f, 1.45f, 0.15f)}, 1, {0, 0.85f, 0}, sway),
            P("head", {B(-0.16f, 1.45f, -0.12f, 0.16f, 1.75f, 0.2f)}, 0, {0, 0.85f, 0}, sway),
            P("right_arm", {B(0.3f, 1.0f, -0.08f, 0.45f, 1.4f, 0.5f)}, 0, {0.37f, 1.35f, 0}, {Loop(K::RotX, -0.2f, shamble, 2)}),
            P("leg_left", {B(-0.24f, 0.0f, -0.1f, -0.06f, 0.78f, 0.1f)}, 1, {-0.15f, 0.78f, 0}, {Loop(K::RotX, 0.35f, shamble, 2)}),
            P("leg_right", {B(0.06f, 0.0f, -0.1f, 0.24f, 0.78f, 0.1f)}, 1, {0.15f, 0.78f, 0}, {Loop(K::RotX, -0.35f, shamble, 2)})};
}

std::vector<PartDef> SwampMonsterParts() {
    const Range cycle{0, 160};
    return {P("torso", {B(-0.45f, 0.0f, -0.35f, 0.45f, 1.3f, 0.35f)}, 0, {0, 0, 0}, {Loop(K::RotZ, 0.05f, cycle, 2)}),
            P("head", {B(-0.28f, 1.3f, -0.25f, 0.28f, 1.7f, 0.3f)}, 1, {0, 1.3f, 0}, {Loop(K::RotZ, 0.1f, cycle, 2)}),
            P("arm_left", {B(-0.7f, 0.5f, -0.12f, -0.45f, 1.2f, 0.12f)}, 1, {-0.55f, 1.15f, 0}, {Swing(K::RotX, -1.6f, {60, 100})}),
            P("arm_right", {B(0.45f, 0.5f, -0.12f, 0.7f, 1.2f, 0.12f)}, 1, {0.55f, 1.15f, 0}, {Loop(K::RotX, 0.2f, cycle, 2)})};
}

// A still block that hurts at a touch must look it: a poisonous red jelly bristling with dark spikes (each a
// small cube stood on its corner) on its top and along its sides. A pale blue cube on the cellar's stone
// read as something harmless, ice or water.
std::vector<PartDef> JellyParts() {
    const Range wobble{0, 120};
    const std::vector<Motion> wobbling = {Loop(K::MoveY, 0.05f, wobble, 4)};
    std::vector<Shape> spikes;
    // A quarter turn about y and then about z, which stands each small cube on a corner.
    const float kTurn = kPi / 4;
    // Nine spikes on a 3 x 3 grid at y 0.58, just above the jelly's top at 0.55.
    for (const float x : {-0.28f, 0.0f, 0.28f})
        for (const float z : {-0.28f, 0.0f, 0.28f}) spikes.push_back(C(x, 0.58f, z, 0.08f, 0.08f, 0.08f, kTurn, kTurn));
    // Two spikes on each of the four sides, at 0.47 from the centre, just outside the faces at
    // 0.45: eight in all, seventeen with the top.
    for (const float f : {-0.25f, 0.25f}) {
        spikes.push_back(C(f, 0.3f, 0.47f, 0.07f, 0.07f, 0.07f, kTurn, kTurn));
        spikes.push_back(C(f, 0.3f, -0.47f, 0.07f, 0.07f, 0.07f, kTurn, kTurn));
        spikes.push_back(C(0.47f, 0.3f, f, 0.07f, 0.07f, 0.07f, kTurn, kTurn));
        spikes.push_back(C(-0.47f, 0.3f, f, 0.07f, 0.07f, 0.07f, kTurn, kTurn));
    }
    // The body and the spikes share one wobble, so the spikes stay on the jelly; the core is
    // turned 0.5 about y and bobs more, a quarter cycle out of step.
    return {P("jelly", {B(-0.45f, 0.0f, -0.45f, 0.45f, 0.55f, 0.45f)}, 0, {0, 0, 0}, wobbling),
            P("jelly_core", {C(0, 0.25f, 0, 0.15f, 0.12f, 0.15f, 0.5f)}, 2, {0, 0, 0}, {Loop(K::MoveY, 0.08f, wobble, 4, 0.25f)}),
            P("jelly_spikes", spikes, 1, {0, 0, 0}, wobbling)};
}

std::vector<PartDef> JokerParts() {
    const Range walk{0, 60}, pop{120, 130};
    // The head and the hat share this: a walk bob through 0 to 60 and a 0.9 rise peaking at frame
    // 125.
    const std::vector<Motion> up = {Loop(K::MoveY, 0.05f, walk, 4), Swing(K::MoveY, 0.9f, pop)};
    return {P("head", {B(-0.22f, 0.75f, -0.22f, 0.22f, 1.15f, 0.22f)}, 1, {0, 0, 0}, up),
            P("chest", {B(-0.4f, 0.0f, -0.3f, 0.4f, 0.6f, 0.3f)}, 0),
            // The spring: two coils that slide apart while the head pops up.
            P("spring", {B(-0.08f, 0.5f, -0.08f, 0.08f, 0.95f, 0.08f)}, 2, {0, 0.6f, 0}, {Swing(K::MoveY, 0.6f, pop)}),
            P("spring_low", {B(-0.07f, 0.5f, -0.07f, 0.07f, 0.95f, 0.07f)}, 2, {0, 0.6f, 0}, {Swing(K::MoveY, 0.15f, pop)}),
            P("hat", {B(-0.3f, 1.15f, -0.1f, 0.3f, 1.3f, 0.1f), C(-0.3f, 1.35f, 0, 0.06f, 0.06f, 0.06f), C(0.3f, 1.35f, 0, 0.06f, 0.06f, 0.06f)},
              0, {0, 0, 0}, up)};
}

// The head is the Lionhead's body, and the game keeps the body's box unturned while it turns the drawn
// model along the track: so the head sits at the origin, across the path, and the rest trails behind it.
std::vector<PartDef> LionParts() {
    const Range walk{0, 160};
    // The head nods once about x during frames 70 to 90.
    return {P("head", {B(-0.28f, 0.7f, -0.2f, 0.28f, 1.15f, 0.2f)}, 1, {0, 0.8f, -0.2f}, {Swing(K::RotX, -0.3f, {70, 90})}),
            P("mane", {B(-0.42f, 0.6f, -0.3f, 0.42f, 1.25f, -0.15f)}, 2, {0, 0, 0}, {Loop(K::MoveY, 0.03f, walk, 4)}),
            P("body", {B(-0.3f, 0.4f, -1.25f, 0.3f, 0.85f, -0.25f)}, 0, {0, 0, 0}, {Loop(K::MoveY, 0.03f, walk, 4)}),
            P("leg_left", {B(-0.28f, 0.0f, -0.75f, -0.12f, 0.45f, -0.55f)}, 0, {-0.2f, 0.45f, -0.65f}, {Loop(K::RotX, 0.4f, walk, 4)}),
            P("leg_right", {B(0.12f, 0.0f, -0.75f, 0.28f, 0.45f, -0.55f)}, 0, {0.2f, 0.45f, -0.65f}, {Loop(K::RotX, -0.4f, walk, 4)}),
            P("tail", {B(-0.04f, 0.7f, -1.6f, 0.04f, 0.78f, -1.25f)}, 2, {0, 0.75f, -1.25f}, {Loop(K::RotY, 0.4f, walk, 4)})};
}

// The table's order is each enemy's index, which picks its skin design and seed: maneater 0 spots,
// flying_eye 1 stripes, mushroom 2 scales, chest 3 noise, knight 4 spots again.
const EnemyDef s_aEnemies[] = {
    {"maneater", true, 380, 5, {{245, 380}, {163, 243}, {1, 80}, {82, 162}}, RgbaOf(0x3f8a3a), RgbaOf(0x7ac05a), ManeaterParts},
    {"flying_eye", true, 10, 1, {{0, 10}}, RgbaOf(0xf0f0f0), RgbaOf(0xd03030), FlyingEyeParts},
    {"mushroom", true, 120, 5, {{0, 120}}, RgbaOf(0xc03030), RgbaOf(0xfff0e0), MushroomParts},
    {"chest", false, 0, 1, {}, RgbaOf(0x7a5028), RgbaOf(0x5a3818), ChestParts},
    {"knight", true, 156, 5, {{0, 120}, {121, 156}, {1, 30}}, RgbaOf(0x707888), RgbaOf(0x505868), KnightParts},
    {"snake", true, 153, 5, {{0, 120}, {121, 153}, {50, 70}}, RgbaOf(0x4a9a3a), RgbaOf(0x2a6a2a), SnakeParts},
    {"porcupine", true, 120, 5, {{0, 120}, {0, 30}}, RgbaOf(0x6a5040), RgbaOf(0x3a2a20), PorcupineParts},
    {"turtle", true, 181, 5, {{0, 120}, {121, 181}}, RgbaOf(0x5a8a3a), RgbaOf(0x3a5a2a), TurtleParts},
    {"vineclimber", true, 60, 3, {{0, 60}}, RgbaOf(0x3a3040), RgbaOf(0x8a3050), VineClimberParts},
    {"bumblebee", true, 7, 1, {{0, 7}}, RgbaOf(0xf0c020), RgbaOf(0x202020), BumblebeeParts},
    {"hand", true, 60, 3, {{0, 60}}, RgbaOf(0x90a080), RgbaOf(0x607050), HandParts},
    {"corpse", true, 140, 5, {{0, 140}}, RgbaOf(0x8a9a70), RgbaOf(0x5a6a48), CorpseParts},
    {"swampmonster", true, 160, 5, {{0, 160}}, RgbaOf(0x3a5a3a), RgbaOf(0x6a7a3a), SwampMonsterParts},
    {"jelly", true, 120, 5, {{0, 120}}, RgbaOf(0xc0203a), RgbaOf(0x2a0a10), JellyParts},
    {"joker", true, 130, 5, {{0, 60}, {120, 130}}, RgbaOf(0xa040c0), RgbaOf(0xf0d040), JokerParts},
    {"lion", true, 160, 5, {{0, 160}}, RgbaOf(0xd0a050), RgbaOf(0x8a5a20), LionParts},
};

bool WriteEnemy(const Context& ctx, const EnemyDef& e, int nIndex) {
    const std::string sFolder = std::string("profiles/") + e.szFolder;
    const std::string sSkin = std::string(e.szFolder) + "_skin.tga";
    const std::string sSecond = std::string(e.szFolder) + "_second.tga", sDetail = std::string(e.szFolder) + "_detail.tga";
    // Every part wears a texture, its colour with a soft grain: the hurt flash lightens by the texture, so a
    // part of a plain colour (the Lionhead's face and mane) did not flash at all.
    const Rgba detail = Mix(e.skinA, RgbaOf(0xffffff), 0.5f), black = RgbaOf(0x000000);
    if (!MakeFolders(ctx.Path(sFolder)) || !WriteSkin(ctx, sFolder + "/" + sSkin, e.skinA, e.skinB, nIndex) ||
        !WriteSkin(ctx, sFolder + "/" + sSecond, e.skinB, Mix(e.skinB, black, 0.3f), 3) ||
        !WriteSkin(ctx, sFolder + "/" + sDetail, detail, Mix(detail, black, 0.3f), 3))
        return false;
    // Level tints: the second and third levels are darker and redder.
    const float aTint[3][3] = {{1.0f, 1.0f, 1.0f}, {0.85f, 0.7f, 0.75f}, {0.7f, 0.45f, 0.55f}};
    for (int level = 1; level <= (e.bLevels ? 3 : 1); ++level) {
        ModelDef m;
        const float* t = aTint[level - 1];
        // The material's colour carries the level's tint in place of Textured's white.
        auto tinted = [&](const std::string& sName, const std::string& sTexture) {
            MaterialDef material = Textured(sName, sTexture);
            material.vColour = {t[0], t[1], t[2]};
            return material;
        };
        m.aMaterials = {tinted("skin", sSkin), tinted("second", sSecond), tinted("detail", sDetail)};
        // The parts are built anew for each level, so every model gets the same shapes and
        // motions.
        m.aParts = e.fnParts();
        m.nLastFrame = e.nLastFrame;
        // Keys every nKeyStep frames from 0 to the last frame, and at both ends of each listed
        // range.
        AddKeyRange(&m.aKeyFrames, 0, e.nLastFrame, e.nKeyStep);
        for (const Range& r : e.aRanges) {
            m.aKeyFrames.insert(r.nFirst);
            m.aKeyFrames.insert(r.nLast);
        }
        // E.g. "knight1" to "knight3" in profiles/knight; the chest writes only "chest".
        const std::string sName = e.bLevels ? std::string(e.szFolder) + std::to_string(level) : std::string(e.szFolder);
        // Stops at the first level whose model fails, leaving the later levels unwritten.
        if (!SaveModel(ctx, sFolder, sName, m)) return false;
    }
    return true;
}

}  // namespace

bool WriteModels(const Context& ctx) {
    // The menu box, stock items, character and fairy come first; any failure stops the rest.
    if (!WriteGuiBox(ctx) || !WriteStockItems(ctx) || !WriteCharacter(ctx) || !WriteFairy(ctx)) return false;
    // Counts the enemies from 0 in table order, giving each its skin design.
    int nIndex = 0;
    for (const EnemyDef& e : s_aEnemies)
        if (!WriteEnemy(ctx, e, nIndex++)) return false;
    return true;
}

}  // namespace datagen
