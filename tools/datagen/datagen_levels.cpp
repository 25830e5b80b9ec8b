#include "tools/datagen/datagen_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "game/tools/tool_builder.h"
#include "engine/scene/vx_vlf.h"
#include "engine/scene/vx_vxm.h"
#include "game/world/world_vmp.h"
#include "tools/ase/ase_writer.h"
#include "tools/datagen/datagen_files.h"

namespace datagen {

// ----- level building blocks (engine axes, y up) ---------------------------------------------------------

LevelObject Box(const std::string& sName, LevelVec vLo, LevelVec vHi, int nMaterial) {
    LevelObject o;
    o.sName = sName;
    o.vLo = vLo;
    o.vHi = vHi;
    o.nMaterial = nMaterial;
    return o;
}

// A walkable slab whose top is at y = 0.
LevelObject Floor(const std::string& sName, float x0, float x1, float z0, float z1) {
    return Box(sName, {x0, -1.0f, z0}, {x1, 0.0f, z1}, kGrass);
}

void MakeCheckpoint(LevelObject* pObject) {
    // The flag hangs at the foot of its pole, on her path so that she touches it, a cloth and no crate:
    // wide, low and thin.
    const float cx = (pObject->vLo[0] + pObject->vHi[0]) * 0.5f;
    const float cz = (pObject->vLo[2] + pObject->vHi[2]) * 0.5f;
    const float y = pObject->vLo[1];
    pObject->vLo = {cx - 0.5f, y + kFlagFoot, cz - 0.45f};
    pObject->vHi = {cx + 0.5f, y + kFlagFoot + kFlagHeight, cz + 0.05f};
    pObject->nMaterial = kBanner;
    pObject->aParams = CheckpointBlock(0, 20, 1, 21, 40, 0);
    // Waiting, it flutters; reached, it is hoisted to the top of the pole and stays there.
    const float fHoist = kPoleHeight - kFlagHeight - kFlagFoot - 0.1f;
    pObject->aKeys = {{0, {0, 0, 0}},  {10, {0, 0.15f, 0}}, {20, {0, 0, 0}},
                      {21, {0, 0, 0}}, {32, {0, fHoist, 0}}, {40, {0, fHoist, 0}}};
}

namespace {

LevelObject CheckpointPole(const LevelObject& flag) {
    const std::string sName = flag.sName.substr(0, flag.sName.find('%')) + "_pole";
    const float y = flag.vLo[1] - kFlagFoot;
    return Box(sName, {flag.vLo[0] - 0.14f, y, flag.vLo[2] - 0.05f}, {flag.vLo[0], y + kPoleHeight, flag.vLo[2] + 0.09f},
               kWood);
}

std::vector<LevelObject> DoorFrame(const LevelObject& door) {
    const std::string sBase = door.sName.substr(0, door.sName.find('%'));
    const LevelVec lo = door.vLo, hi = door.vHi;
    // The frame stands behind her path (she walks at z = 0 in front of it), the dark doorway behind the leaf.
    const float z0 = lo[2] - 0.2f, z1 = std::min(lo[2] + 0.8f, -0.5f);
    return {
        Box(sBase + "_frame1", {lo[0] - 0.3f, lo[1], z0}, {lo[0], hi[1] + 0.3f, z1}, kStone),
        Box(sBase + "_frame2", {hi[0], lo[1], z0}, {hi[0] + 0.3f, hi[1] + 0.3f, z1}, kStone),
        Box(sBase + "_frame_top", {lo[0] - 0.3f, hi[1], z0}, {hi[0] + 0.3f, hi[1] + 0.4f, z1}, kStone),
        Box(sBase + "_doorway", {lo[0], lo[1], z0}, {hi[0], hi[1], lo[2] - 0.05f}, kDoorway),
    };
}

}  // namespace

void AddCheckpointAndDoorLooks(LevelDef* pLevel) {
    std::vector<LevelObject> aLooks;
    for (LevelObject& o : pLevel->aObjects) {
        if (o.sName.ends_with("%ch")) aLooks.push_back(CheckpointPole(o));
        if (o.sName.ends_with("%fl")) {
            o.nMaterial = kWater;
            aLooks.push_back(Box(o.sName.substr(0, o.sName.find('%')) + "_water", o.vLo, o.vHi, kWater));
        }
        if (o.sName.ends_with("%dr")) {
            o.nMaterial = kDoor;
            for (LevelObject& frame : DoorFrame(o)) aLooks.push_back(frame);
        }
    }
    pLevel->aObjects.insert(pLevel->aObjects.end(), aLooks.begin(), aLooks.end());
}

// A small marker standing on the floor at (x, z), h high.
LevelObject Marker(const std::string& sName, float x, float z, float fHalf, float h, int nMaterial) {
    return Box(sName, {x - fHalf, 0.0f, z - fHalf}, {x + fHalf, h, z + fHalf}, nMaterial);
}

LevelObject Step(const std::string& sName, float x0, float x1, float fTop, float fHalfWidth) {
    return Box(sName, {x0, fTop - 1.0f, -fHalfWidth}, {x1, fTop, fHalfWidth}, kGrass);
}

LevelObject Pickup(const std::string& sName, float x, float fBottom, uint8_t nItem) {
    LevelObject o = Box(sName, {x - 0.4f, fBottom, -0.4f}, {x + 0.4f, fBottom + 1.5f, 0.4f}, kMarker);
    o.aParams = GiveBlock(nItem);
    return o;
}

std::vector<LevelObject> Stars(const std::vector<std::pair<float, float>>& aAt) {
    std::vector<LevelObject> a;
    for (const auto& [x, y] : aAt) {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "star%02d%%gv", static_cast<int>(a.size()) + 1);
        a.push_back(Pickup(szName, x, y, kItemStar));
    }
    return a;
}

std::vector<LevelObject> ExitArch(float x, const std::string& sMap) {
    std::vector<LevelObject> a = {
        Box("arch_post1", {x - 2.2f, 0, -3.0f}, {x - 1.4f, 4.2f, -1.8f}, kStone),
        Box("arch_post2", {x + 1.4f, 0, -3.0f}, {x + 2.2f, 4.2f, -1.8f}, kStone),
        Box("arch_top", {x - 2.6f, 4.2f, -3.2f}, {x + 2.6f, 5.0f, -1.6f}, kStone),
        Box("arch_opening", {x - 1.4f, 0, -3.0f}, {x + 1.4f, 4.2f, -2.8f}, kWood),
        // The exit spans the opening: the arch stands behind the path, so in perspective she looks inside
        // it from the opening's near post on.
        Box("exit%pe", {x - 1.2f, 0, -1.6f}, {x + 1.2f, 3.2f, 1.6f}, kMarker),
    };
    a.back().aParams = ExitBlock(sMap);
    return a;
}

// A sector box over the ground from (x0, z0) to (x1, z1).
LevelObject Sector(const std::string& sName, float x0, float x1, float z0, float z1) {
    return Box(sName, {x0, -20.0f, z0}, {x1, 40.0f, z1}, kStone);
}

// The straight track along x at z from x0 to x1, a point every 10 units (each segment longer than 1).
LevelTrack StraightTrack(const std::string& sName, float x0, float x1, float z) {
    LevelTrack t;
    t.sName = sName;
    for (float x = x0; x < x1; x += 10.0f) t.aPoints.push_back({x, 0.0f, z});
    t.aPoints.push_back({x1, 0.0f, z});
    return t;
}

namespace {

constexpr int kTicksPerFrame = 160;
constexpr float kGravity = 0.15f;

const char* const kTextures[] = {"grass.tga", "stone.tga", "wood.tga", "marker.tga", "thorn.tga",
                                  "banner.tga", "portal.tga", "slats.tga", "door.tga", "doorway.tga",
                                  "spikes.tga", "target.tga", "water.tga", "embers.tga"};
// The export's daylight colours, which the atmosphere file of a daylight map keeps.
constexpr float kDayBackground[3] = {0.45f, 0.6f, 0.8f};
constexpr float kDayAmbient[3] = {0.3f, 0.3f, 0.3f};

// ----- parameter block bytes ---------------------------------------------------------------------------

void PutU8(std::vector<uint8_t>* p, uint8_t n) { p->push_back(n); }
void PutI32(std::vector<uint8_t>* p, int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    for (int i = 0; i < 4; ++i) p->push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void PutU16(std::vector<uint8_t>* p, uint16_t n) {
    p->push_back(static_cast<uint8_t>(n));
    p->push_back(static_cast<uint8_t>(n >> 8));
}
void PutU64(std::vector<uint8_t>* p, uint64_t n) {
    for (int i = 0; i < 8; ++i) p->push_back(static_cast<uint8_t>(n >> (8 * i)));
}
void PutText(std::vector<uint8_t>* p, const std::string& s) { p->insert(p->end(), s.begin(), s.end()); }
// A fixed text field of nSize bytes, zero-filled.
void PutField(std::vector<uint8_t>* p, const std::string& s, size_t nSize) {
    for (size_t i = 0; i < nSize; ++i) p->push_back(i < s.size() && i + 1 < nSize ? static_cast<uint8_t>(s[i]) : 0);
}
void PutF32(std::vector<uint8_t>* p, float f) {
    int32_t n = 0;
    std::memcpy(&n, &f, sizeof(n));
    PutI32(p, n);
}
// A name as the blocks store it: its length with the terminator (u8), the text, the terminator and one
// more zero byte.
void PutName(std::vector<uint8_t>* p, const std::string& s) {
    PutU8(p, static_cast<uint8_t>(s.size() + 1));
    p->insert(p->end(), s.begin(), s.end());
    PutU8(p, 0);
    PutU8(p, 0);
}

void PutLoops(std::vector<uint8_t>* p, int32_t nBeforeStart, int32_t nBeforeEnd, uint8_t bBeforeLoop,
              int32_t nAfterStart, int32_t nAfterEnd, uint8_t bAfterLoop) {
    PutI32(p, nBeforeStart);
    PutI32(p, nBeforeEnd);
    PutU8(p, bBeforeLoop);
    PutI32(p, nAfterStart);
    PutI32(p, nAfterEnd);
    PutU8(p, bAfterLoop);
}

// ----- writing -----------------------------------------------------------------------------------------------

// The export's axes for an engine point: the converter maps an exported (x, y, z) to (x, z, -y).
vxase::AseVec3 ToAse(const LevelVec& v) { return {v[0], -v[2], v[1]}; }

vxase::AseMesh BoxMesh(const LevelVec& vLo, const LevelVec& vHi) {
    const vxase::AseVec3 a = ToAse(vLo), b = ToAse(vHi);
    vxase::AseMesh mesh = vxase::AseBoxMesh(1.0f);
    for (vxase::AseVec3& v : mesh.aVertices)
        for (size_t k = 0; k < 3; ++k) {
            const float lo = a[k] < b[k] ? a[k] : b[k], hi = a[k] < b[k] ? b[k] : a[k];
            v[k] = (lo + hi) * 0.5f + v[k] * (hi - lo) * 0.5f;
        }
    return mesh;
}

vxase::AseScene ExportOf(const LevelDef& l) {
    vxase::AseScene scene;
    scene.sFileName = l.sTitle + ".max";
    scene.nLastFrame = l.nLastFrame;
    scene.nTicksPerFrame = kTicksPerFrame;
    scene.vBackground = {kDayBackground[0], kDayBackground[1], kDayBackground[2]};
    scene.vAmbient = {kDayAmbient[0], kDayAmbient[1], kDayAmbient[2]};
    for (const char* szTexture : kTextures) {
        vxase::AseMaterial material;
        material.sName = std::string(szTexture).substr(0, std::strlen(szTexture) - 4);
        material.vDiffuse = {0.8f, 0.8f, 0.8f};
        material.vAmbient = material.vDiffuse;
        material.vSpecular = {0.1f, 0.1f, 0.1f};
        vxase::AseMap map;
        map.sBitmap = szTexture;
        // The spikes repeat along a bed (they are drawn about a unit apart), so that they stay spikes.
        if (map.sBitmap == kTextures[kSpikes]) map.fUTiling = 8.0f, map.fVTiling = 2.0f;
        if (map.sBitmap == kTextures[kWater]) material.fTransparency = 1.0f - kWaterOpacity, material.bTwoSided = true;
        material.aMaps.push_back(map);
        scene.aMaterials.push_back(material);
    }
    for (const LevelObject& o : l.aObjects) {
        vxase::AseGeomObject object;
        object.sName = o.sName;
        object.NodeTM.sName = o.sName;
        object.Mesh = BoxMesh(o.vLo, o.vHi);
        object.nMaterialRef = o.nMaterial;
        for (const LevelKey& key : o.aKeys) object.Anim.aPos.push_back({key.nFrame * kTicksPerFrame, ToAse(key.vOffset)});
        scene.aObjects.push_back(object);
    }
    for (const LevelTrack& t : l.aTracks) {
        vxase::AseGeomObject object;
        object.sName = t.sName;
        object.NodeTM.sName = t.sName;
        for (const LevelVec& p : t.aPoints) object.Mesh.aVertices.push_back(ToAse(p));
        object.Mesh.bNormals = false;
        object.nMaterialRef = -1;
        scene.aObjects.push_back(object);
    }
    if (!l.sCamera.empty()) {
        vxase::AseCamera camera;
        camera.sName = l.sCamera;
        const vxase::AseVec3 v = ToAse(l.aCameraKeys.empty() ? LevelVec{0, 0, 0} : l.aCameraKeys[0].vOffset);
        camera.NodeTM.sName = l.sCamera;
        camera.NodeTM.At(v[0], v[1], v[2]);
        vxase::AseNodeTM target;
        target.sName = l.sCamera + ".Target";
        const vxase::AseVec3 t = ToAse(l.vCameraTarget);
        target.At(t[0], t[1], t[2]);
        camera.TargetTM = target;
        for (const LevelKey& key : l.aCameraKeys) camera.Anim.aPos.push_back({key.nFrame * kTicksPerFrame, ToAse(key.vOffset)});
        scene.aCameras.push_back(camera);
    }
    int nLight = 0;
    for (const LevelVec& p : l.aLights) {
        vxase::AseLight light;
        light.sName = "sun" + std::to_string(++nLight);
        const vxase::AseVec3 v = ToAse(p);
        light.NodeTM.At(v[0], v[1], v[2]);
        light.Settings.vColor = {1.0f, 0.95f, 0.85f};
        scene.aLights.push_back(light);
    }
    return scene;
}

// Fills the 64 x 64 canvas with the first colour mottled towards the second by up to fMost, row by row from
// the grain's next numbers.
void Mottle(Canvas* pCanvas, Random* pRandom, Rgba first, Rgba second, float fMost) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pCanvas->Set(x, y, Mix(first, second, pRandom->Range(0.0f, fMost)));
}

// A tileable texture of the colour with a little deterministic grain.
bool WriteTexture(const std::string& sPath, uint32_t nColour, uint32_t nSeed) {
    Canvas c(64, 64);
    Random random(nSeed);
    const Rgba base = RgbaOf(nColour), dark = RgbaOf(0x000000);
    Mottle(&c, &random, base, dark, 0.25f);
    return c.SaveTga(sPath, false);
}

// Thorns: dark leaves with brown spikes whose pale tips point every way, so a bush reads as prickly from
// any side.
bool WriteThornTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0x7407u);
    const Rgba leaf = RgbaOf(0x2f6a24), dark = RgbaOf(0x12300e);
    Mottle(&c, &random, leaf, dark, 0.5f);
    const Rgba stem = RgbaOf(0x6b4423), tip = RgbaOf(0xe8dcb0);
    for (int i = 0; i < 40; ++i) {
        const float x = random.Range(4.0f, 60.0f), y = random.Range(4.0f, 60.0f);
        const float a = random.Range(0.0f, 6.2831853f), fLength = random.Range(6.0f, 11.0f);
        const float dx = std::cos(a), dy = std::sin(a);
        // A thin triangle from a broad brown foot to a sharp pale point.
        c.FillPolygon({{x - dy * 1.6f, y + dx * 1.6f}, {x + dx * fLength, y + dy * fLength}, {x + dy * 1.6f, y - dx * 1.6f}}, stem);
        c.FillCircle(x + dx * fLength * 0.85f, y + dy * fLength * 0.85f, 0.9f, tip);
    }
    return c.SaveTga(sPath, false);
}

const LevelObject* FindObject(const LevelDef& l, const char* szName) {
    for (const LevelObject& o : l.aObjects)
        if (szName && o.sName == szName) return &o;
    return nullptr;
}

// A Checkpoint's banner: red cloth with a pale border and a white star, plain to see from afar and
// nothing like the golden pick-ups.
bool WriteBannerTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0xBA77u);
    const Rgba cloth = RgbaOf(0xc8283c), dark = RgbaOf(0x5a0a14);
    Mottle(&c, &random, cloth, dark, 0.2f);
    const Rgba white = RgbaOf(0xf4f0e6);
    c.StrokeRoundRect(2.0f, 2.0f, 62.0f, 62.0f, 4.0f, 4.0f, white);
    c.Star(32.0f, 32.0f, 20.0f, 8.0f, 5, 0.0f, white);
    return c.SaveTga(sPath, false);
}

// A Door's leaf: boards in a darker frame, two sunken panels and a brass handle on the right.
bool WriteDoorTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0xD002u);
    const Rgba board = RgbaOf(0x8a5a2e), grain = RgbaOf(0x5c3a1c), edge = RgbaOf(0x3a2410);
    Mottle(&c, &random, board, grain, 0.25f);
    c.StrokeRoundRect(1.5f, 1.5f, 62.5f, 62.5f, 2.0f, 3.0f, edge);
    for (const float y0 : {7.0f, 35.0f}) {
        c.FillRoundRect(12.0f, y0, 52.0f, y0 + 22.0f, 2.0f, Mix(board, edge, 0.45f));
        c.StrokeRoundRect(12.0f, y0, 52.0f, y0 + 22.0f, 2.0f, 2.0f, edge);
    }
    c.FillCircle(55.0f, 33.0f, 3.5f, RgbaOf(0xe8c040));
    c.FillCircle(54.0f, 32.0f, 1.2f, RgbaOf(0xfff0b0));
    return c.SaveTga(sPath, false);
}

// The dark of an open doorway.
bool WriteDoorwayTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0xDA4Cu);
    const Rgba dark = RgbaOf(0x0c0a08), dim = RgbaOf(0x201810);
    Mottle(&c, &random, dark, dim, 0.4f);
    return c.SaveTga(sPath, false);
}

// A Teleport's portal: deep violet with bright cyan rings about a glowing middle.
bool WritePortalTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0x7E1Eu);
    const Rgba violet = RgbaOf(0x3a1870), dark = RgbaOf(0x120628);
    Mottle(&c, &random, violet, dark, 0.3f);
    const Rgba cyan = RgbaOf(0x5ae8f0);
    for (float r : {28.0f, 20.0f, 12.0f}) c.Ring(32.0f, 32.0f, r, 2.5f, cyan);
    c.Glow(32.0f, 32.0f, 10.0f, RgbaOf(0xd8fcff, 230));
    return c.SaveTga(sPath, false);
}

// Slats: pale boards with dark gaps between them, a slab one can see through from below (stretched along
// a long slab, the eight boards stay boards).
bool WriteSlatsTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0x51A7u);
    const Rgba board = RgbaOf(0xe0c890), grain = RgbaOf(0x9a7a48), gap = RgbaOf(0x1c140c);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) c.Set(x, y, x % 8 < 2 ? gap : Mix(board, grain, random.Range(0.0f, 0.3f)));
    return c.SaveTga(sPath, false);
}

// A deadly bottom: rows of steel spikes with red points standing on black, nothing like any floor (grass,
// stone, slats, wood), so that a pit or a gap reads as the end of a life and not as ground to land on.
bool WriteSpikesTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0x5B1Cu);
    const Rgba black = RgbaOf(0x080404), ember = RgbaOf(0x2a0806);
    Mottle(&c, &random, black, ember, 0.6f);
    const Rgba lit = RgbaOf(0xc8ccd4), shade = RgbaOf(0x50545c), point = RgbaOf(0xe02818);
    // Four rows of eight spikes, every other row set half a spike along; each a thin triangle lit on its
    // left, shaded on its right, with a red point.
    for (int nRow = 0; nRow < 4; ++nRow)
        for (int i = 0; i < 9; ++i) {
            const float x = static_cast<float>(i) * 8.0f + (nRow % 2 ? 4.0f : 0.0f), yFoot = 16.0f * static_cast<float>(nRow) + 15.0f;
            const float yTip = yFoot - 13.0f;
            c.FillPolygon({{x - 3.0f, yFoot}, {x, yTip}, {x, yFoot}}, lit);
            c.FillPolygon({{x, yFoot}, {x, yTip}, {x + 3.0f, yFoot}}, shade);
            c.FillPolygon({{x - 1.0f, yTip + 4.0f}, {x, yTip}, {x + 1.0f, yTip + 4.0f}}, point);
        }
    return c.SaveTga(sPath, false);
}

// A Switch: a target of red and white rings, a thing to strike.
bool WriteTargetTexture(const std::string& sPath) {
    Canvas c(64, 64, RgbaOf(0xf2eee2));
    const Rgba red = RgbaOf(0xd02828);
    for (float r : {28.0f, 18.0f}) c.Ring(32.0f, 32.0f, r, 5.0f, red);
    c.FillCircle(32.0f, 32.0f, 8.0f, red);
    return c.SaveTga(sPath, false);
}

// Water: pale blue with lighter ripples across it, which the half see-through draw keeps plain to see.
bool WriteWaterTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0xA7E4u);
    const Rgba blue = RgbaOf(0x3a8ee0), deep = RgbaOf(0x1a4a9a);
    Mottle(&c, &random, blue, deep, 0.3f);
    const Rgba ripple = RgbaOf(0xb8e4ff);
    for (int nRow = 0; nRow < 4; ++nRow)
        for (int x = 0; x < 64; ++x) {
            const float y = 8.0f + 16.0f * static_cast<float>(nRow) + 2.0f * std::sin(static_cast<float>(x) * 0.2f + nRow);
            c.FillCircle(static_cast<float>(x), y, 0.8f, ripple);
        }
    return c.SaveTga(sPath, false);
}

// A fire's bed: coals glowing red on black, split by bright yellow and orange cracks, plainly hot and
// nothing like a floor (it stays red however the light falls).
bool WriteEmbersTexture(const std::string& sPath) {
    Canvas c(64, 64);
    Random random(0xE3B2u);
    const Rgba coal = RgbaOf(0xb01808), soot = RgbaOf(0x1a0402);
    Mottle(&c, &random, coal, soot, 0.7f);
    const Rgba orange = RgbaOf(0xff7a10), yellow = RgbaOf(0xffe060);
    for (int i = 0; i < 14; ++i) {
        float x = random.Range(0.0f, 64.0f), y = random.Range(0.0f, 64.0f);
        // A crack: a few short strokes in wandering directions, glowing yellow at its heart.
        for (int k = 0; k < 6; ++k) {
            const float a = random.Range(0.0f, 6.2831853f);
            const float x1 = x + 4.0f * std::cos(a), y1 = y + 4.0f * std::sin(a);
            for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
                const float px = std::fmod(x + (x1 - x) * t + 64.0f, 64.0f), py = std::fmod(y + (y1 - y) * t + 64.0f, 64.0f);
                c.FillCircle(px, py, 1.3f, orange);
                c.FillCircle(px, py, 0.5f, yellow);
            }
            x = x1, y = y1;
        }
    }
    return c.SaveTga(sPath, false);
}

// Sets what the builder left at its defaults: blocks, sub-types and the properties.
bool SetMapData(const LevelDef& l, VMP_FILE_TYPE* pMap) {
    CMemoryManager* pMem = G_GetMemoryManager();
    for (int i = 0; i < pMap->nEntityCount; ++i) {
        VMP_ENTITY_TYPE& entity = pMap->pEntities[i];
        const LevelObject* pObject = FindObject(l, entity.szName);
        if (!pObject) continue;
        entity.nSubType = pObject->nSubType;
        if (pObject->aParams.empty()) continue;
        auto* pParams = static_cast<uint8_t*>(pMem->Alloc(static_cast<uint32_t>(pObject->aParams.size())));
        if (!pParams) return false;
        std::memcpy(pParams, pObject->aParams.data(), pObject->aParams.size());
        pMem->Free(entity.pParams);
        entity.pParams = pParams;
        entity.nParamSize = static_cast<uint16_t>(pObject->aParams.size());
    }
    if (!pMap->pProperties || pMap->nPropertiesSize < static_cast<int32_t>(sizeof(VMP_PROPERTIES_TYPE))) return false;
    auto* pProps = reinterpret_cast<VMP_PROPERTIES_TYPE*>(pMap->pProperties);
    std::memset(pProps, 0, sizeof(VMP_PROPERTIES_TYPE));
    std::snprintf(pProps->szTitle, sizeof(pProps->szTitle), "%s", (l.sName.empty() ? l.sTitle : l.sName).c_str());
    std::snprintf(pProps->szSpawnPoint, sizeof(pProps->szSpawnPoint), "%s", l.sSpawn.c_str());
    std::snprintf(pProps->szMusic, sizeof(pProps->szMusic), "%s", l.sMusic.c_str());
    // The index of the named spawn point among the map's spawn points.
    pProps->nSpawnIndex = 0;
    for (int i = 0, n = 0; i < pMap->nEntityCount; ++i) {
        if (pMap->pEntities[i].nType != 2) continue;
        if (pMap->pEntities[i].szName && l.sSpawn == pMap->pEntities[i].szName) pProps->nSpawnIndex = n;
        ++n;
    }
    for (int s = 0; s < VMP_SECTOR_RECORD_COUNT; ++s) {
        pProps->aSectors[s].fGravity = kGravity;
        pProps->aSectors[s].bRequiresLantern =
            s >= 1 && static_cast<size_t>(s) <= l.aSectorLantern.size() ? l.aSectorLantern[static_cast<size_t>(s - 1)] : 0;
        if (s >= 1 && static_cast<size_t>(s) <= l.aSectorMusic.size())
            std::snprintf(pProps->aSectors[s].szMusic, sizeof(pProps->aSectors[s].szMusic), "%s",
                          l.aSectorMusic[static_cast<size_t>(s - 1)].c_str());
    }
    return true;
}

// A text slot of the material and atmosphere records, pointing into the kept string.
template <typename T>
void SetText(T* pSlot, std::string* pKeep) {
    pSlot->nLength = static_cast<uint8_t>(pKeep->size());
    pSlot->szText = pKeep->empty() ? nullptr : pKeep->data();
}

// What she stands on: a Platform, a Bounce pad, a Breakable or a Locked Area.
bool IsWalkable(const LevelObject& o) {
    return o.sName.ends_with("%pf") || o.sName.ends_with("%bo") || o.sName.ends_with("%br") || o.sName.ends_with("%la");
}

// The surface a caster's shadow lies on: the top of the highest walkable object other than the caster
// under the middle of its footprint whose top lies below the caster's own top (a slab embedded in it or
// lying on it is no ground). The engine shows shadows on the receiving floors only, so that surface must be
// one (grass); false when it is not or there is none: the caster rises from a pit's bed, lies below the
// ground, hangs over a pit or stands on stone.
bool ShadowSurface(const LevelDef& l, const LevelObject& caster, float* pY) {
    const float x = (caster.vLo[0] + caster.vHi[0]) * 0.5f, z = (caster.vLo[2] + caster.vHi[2]) * 0.5f;
    const LevelObject* pSurface = nullptr;
    for (const LevelObject& o : l.aObjects) {
        if (&o == &caster || !IsWalkable(o) || x < o.vLo[0] || x > o.vHi[0] || z < o.vLo[2] || z > o.vHi[2] ||
            o.vHi[1] >= caster.vHi[1])
            continue;
        if (!pSurface || o.vHi[1] > pSurface->vHi[1]) pSurface = &o;
    }
    if (!pSurface || pSurface->nMaterial != kGrass) return false;
    *pY = pSurface->vHi[1];
    return true;
}

// The material file: floors receive shadows (mode 2). The engine lays a caster's shadow at its box's
// lowest y moved down by its shadow adjustment and draws it on the receivers' pixels with no depth test, so
// a shadow under the grass shows in front of its block; every other box that stands on a floor casts (mode
// 1) with the adjustment that puts its shadow on that floor's top (a block whose foot is sunk under the
// grass, a pick-up hovering over it), and a box that stands on no floor, or hurts, casts none (mode 0). In a map with the dusk look (gardens_02) the
// wall also scrolls its texture.
bool WriteMaterials(const LevelDef& l, const std::string& sPath) {
    std::vector<std::string> names;
    names.reserve(l.aObjects.size() + 2);
    std::vector<VX_VXM_OBJECT_TYPE> objects;
    for (const LevelObject& o : l.aObjects) {
        if (o.sName.find("%sector") != std::string::npos) continue;
        names.push_back(o.sName);
        VX_VXM_OBJECT_TYPE object{};
        SetText(&object.name, &names.back());
        float fSurface = 0.0f;
        if (o.nMaterial == kGrass) {
            object.nShadowMode = 2;
        } else if (!o.sName.ends_with("%hu") && ShadowSurface(l, o, &fSurface)) {
            object.nShadowMode = 1;
            object.fShadowAdjust[1] = o.vLo[1] - fSurface;
        }
        objects.push_back(object);
    }
    names.push_back("wall01");
    std::string sTexture = "stone.tga";
    VX_VXM_MATERIAL_TYPE material{};
    SetText(&material.name, &names.back());
    for (int i = 0; i < 3; ++i) material.fColor[i] = 0.8f, material.fSpecular[i] = 0.1f;
    material.fColor[3] = material.fSpecular[3] = 1.0f;
    material.fShininess = 0.1f;
    SetText(&material.aLayers[0].texture, &sTexture);
    material.aLayers[0].fMapValues[0] = 1.0f;
    material.aLayers[0].fMapValues[1] = 1.0f;
    material.aLayers[0].fTilingU = material.aLayers[0].fTilingV = 1.0f;
    // The first layer's offset moves along u and wraps.
    material.aMotion[0].nFlags = 1u << 0 | 1u << 1;
    material.aMotion[0].fOffsetMaxU = material.aMotion[0].fOffsetMaxV = 1.0f;
    material.aMotion[0].fOffsetStepU = 0.002f;
    material.aMotion[0].fScale = material.aMotion[0].fScaleMin = material.aMotion[0].fScaleMax = 1.0f;
    material.aMotion[1].fScale = material.aMotion[1].fScaleMin = material.aMotion[1].fScaleMax = 1.0f;
    material.nTexEnvMode = VX_VXM_TEXENV_MODULATE;
    material.fOpacity = 1.0f;
    material.fFadeMin = 0.0f;
    material.fFadeMax = 1.0f;
    material.fTerrainScale = 1.0f;
    VX_VXM_FILE_TYPE file{};
    file.nMaterialCount = l.bAtmosphere ? 1 : 0;
    file.pMaterials = l.bAtmosphere ? &material : nullptr;
    file.nObjectCount = static_cast<int32_t>(objects.size());
    file.pObjects = objects.data();
    return G_SaveVXM(SysPath(sPath).c_str(), &file) == 1;
}

// The atmosphere file: the settings of the map's lights, and the dusk look (fog, background and ambient
// colours) in gardens_02; the other maps keep their export's daylight colours without fog.
bool WriteAtmosphere(const LevelDef& l, const std::string& sPath) {
    std::vector<std::string> names;
    names.reserve(l.aLights.size());
    std::vector<VX_VLF_LIGHT_TYPE> lights;
    for (size_t i = 0; i < l.aLights.size(); ++i) {
        names.push_back("sun" + std::to_string(i + 1));
        VX_VLF_LIGHT_TYPE light{};
        light.nNameLength = static_cast<uint8_t>(names.back().size());
        light.szName = names.back().data();
        light.bDirectional = 1;
        for (int k = 0; k < 3; ++k) light.fDiffuse[k] = 0.9f, light.fSpecular[k] = 0.2f, light.fAmbient[k] = 0.0f;
        light.fDiffuse[3] = light.fSpecular[3] = light.fAmbient[3] = 1.0f;
        light.fIntensity = 1.0f;
        light.fSpotCutoff = 180.0f;
        light.fAttenConstant = 1.0f;
        lights.push_back(light);
    }
    VX_VLF_FILE_TYPE file{};
    file.nLightCount = static_cast<int32_t>(lights.size());
    file.pLights = lights.data();
    const float aDuskAmbient[4] = {0.35f, 0.3f, 0.4f, 1.0f}, aDuskBackground[4] = {0.3f, 0.25f, 0.45f, 1.0f};
    const float aDayAmbient[4] = {kDayAmbient[0], kDayAmbient[1], kDayAmbient[2], 1.0f};
    const float aDayBackground[4] = {kDayBackground[0], kDayBackground[1], kDayBackground[2], 1.0f};
    const float* pAmbient = l.bAtmosphere ? aDuskAmbient : aDayAmbient;
    const float* pBackground = l.bAtmosphere ? aDuskBackground : aDayBackground;
    for (int k = 0; k < 4; ++k) {
        file.fAmbient[k] = pAmbient[k];
        file.fBackground[k] = pBackground[k];
        file.fFogColor[k] = pBackground[k];
    }
    file.bFogOn = l.bAtmosphere ? 1 : 0;
    file.nFogKind = 0;
    file.fFogStart = 60.0f;
    file.fFogEnd = 220.0f;
    file.fFogDensity = 0.01f;
    return G_SaveVLF(SysPath(sPath).c_str(), &file) == 1;
}

bool WriteLevel(const Context& ctx, const LevelDef& l) {
    const std::string sFolder = ctx.Path("maps/" + l.sTitle);
    if (!MakeFolders(sFolder)) return Fail(sFolder);
    const uint32_t aColours[] = {0x4f9a3a, 0x9a948a, 0x8a5a2e, 0xd9b23a};
    for (size_t i = 0; i < std::size(kTextures); ++i) {
        const std::string sTexture = sFolder + "/" + kTextures[i];
        bool bOk = false;
        switch (static_cast<int>(i)) {
            case kThorn: bOk = WriteThornTexture(sTexture); break;
            case kBanner: bOk = WriteBannerTexture(sTexture); break;
            case kPortal: bOk = WritePortalTexture(sTexture); break;
            case kSlats: bOk = WriteSlatsTexture(sTexture); break;
            case kDoor: bOk = WriteDoorTexture(sTexture); break;
            case kDoorway: bOk = WriteDoorwayTexture(sTexture); break;
            case kSpikes: bOk = WriteSpikesTexture(sTexture); break;
            case kTarget: bOk = WriteTargetTexture(sTexture); break;
            case kWater: bOk = WriteWaterTexture(sTexture); break;
            case kEmbers: bOk = WriteEmbersTexture(sTexture); break;
            default: bOk = WriteTexture(sTexture, aColours[i], 0x1234u + static_cast<uint32_t>(i)); break;
        }
        if (!bOk) return Fail(sTexture);
    }
    const std::string sBase = sFolder + "/" + l.sTitle;
    if (!l.sTriggers.empty() && !WriteFile(sFolder + "/triggers.txt", l.sTriggers)) return Fail(sFolder + "/triggers.txt");
    if (!WriteFile(sBase + ".ase", vxase::WriteAse(ExportOf(l), true))) return Fail(sBase + ".ase");

    CLog log(1 << 16);
    VX_V3D_SCENE_TYPE scene{};
    VMP_FILE_TYPE map{};
    bool bOk = G_BuildMapFromASE(SysPath(sBase + ".ase").c_str(), &scene, &map, &log) == 1 &&
               G_ValidateMap(&scene, &map, &log) && SetMapData(l, &map) &&
               G_SaveMapFiles(SysPath(sBase + ".v3d").c_str(), SysPath(sBase + ".vmp").c_str(), &scene, &map) == 1;
    G_FreeMapFiles(&scene, &map);
    if (std::getenv("DATAGEN_LOG") || !bOk) std::fprintf(stderr, "%s", log.GetTextCStr() ? log.GetTextCStr() : "");
    if (!bOk) return Fail(sBase + ".v3d and .vmp");
    RecordFile(sBase + ".v3d");
    RecordFile(sBase + ".vmp");
    // Every map has its edit files, as the editors write them: a map the game loads finds them.
    if (!WriteMaterials(l, sBase + ".vxm")) return Fail(sBase + ".vxm");
    if (!WriteAtmosphere(l, sBase + ".vlf")) return Fail(sBase + ".vlf");
    RecordFile(sBase + ".vxm");
    RecordFile(sBase + ".vlf");
    return true;
}

}  // namespace

std::vector<uint8_t> PlatformBlock(int32_t nStart, int32_t nEnd, int32_t nRewindWait, uint8_t bLoop, uint8_t bStartOnHit,
                                   uint8_t bRewind, uint8_t nBindMode, uint8_t bTopOnly, uint8_t bProcessOnCreate) {
    std::vector<uint8_t> p;
    PutI32(&p, nStart);
    PutI32(&p, nEnd);
    PutI32(&p, nRewindWait);
    for (uint8_t n : {bLoop, bStartOnHit, bRewind, nBindMode, bTopOnly, bProcessOnCreate}) PutU8(&p, n);
    return p;
}

std::vector<uint8_t> BounceBlock(int32_t nStart, int32_t nEnd, int32_t nRewindWait, uint8_t bLoop, uint8_t bStartOnHit,
                                 uint8_t bRewind, float fPeak, float fVelocity) {
    std::vector<uint8_t> p;
    PutI32(&p, nStart);
    PutI32(&p, nEnd);
    PutI32(&p, nRewindWait);
    for (uint8_t n : {bLoop, bStartOnHit, bRewind}) PutU8(&p, n);
    PutF32(&p, fPeak);
    PutF32(&p, fVelocity);
    return p;
}

std::vector<uint8_t> CheckpointBlock(int32_t nBeforeStart, int32_t nBeforeEnd, uint8_t bBeforeLoop, int32_t nAfterStart,
                                     int32_t nAfterEnd, uint8_t bAfterLoop) {
    std::vector<uint8_t> p;
    PutLoops(&p, nBeforeStart, nBeforeEnd, bBeforeLoop, nAfterStart, nAfterEnd, bAfterLoop);
    return p;
}

std::vector<uint8_t> DoorBlock(int32_t nBeforeStart, int32_t nBeforeEnd, uint8_t bBeforeLoop, int32_t nAfterStart,
                               int32_t nAfterEnd, uint8_t bAfterLoop, uint8_t bRequiresKey, const std::string& sSpawn) {
    std::vector<uint8_t> p;
    PutLoops(&p, nBeforeStart, nBeforeEnd, bBeforeLoop, nAfterStart, nAfterEnd, bAfterLoop);
    PutU8(&p, bRequiresKey);
    if (sSpawn.empty()) {
        PutU8(&p, 0);
    } else {
        PutName(&p, sSpawn);
    }
    return p;
}

std::vector<uint8_t> ExitBlock(const std::string& sMap) {
    std::vector<uint8_t> p;
    PutName(&p, sMap);
    return p;
}

std::vector<uint8_t> TeleportBlock(const std::string& sSpawn, uint8_t bInvisible, uint8_t bPipeEnter) {
    std::vector<uint8_t> p;
    PutName(&p, sSpawn);
    PutU8(&p, bInvisible);
    PutU8(&p, bPipeEnter);
    return p;
}

std::vector<uint8_t> GiveBlock(uint8_t nItem) { return {nItem}; }

std::vector<uint8_t> HurtBlock(float fValue, uint8_t nHurtType) {
    std::vector<uint8_t> p;
    PutF32(&p, fValue);
    PutU8(&p, nHurtType);
    return p;
}

std::vector<uint8_t> FloatBlock(float fRiseSpeed, uint32_t nBubbles, float fExtension, uint8_t bSuckUp) {
    std::vector<uint8_t> p;
    PutF32(&p, fRiseSpeed);
    PutI32(&p, static_cast<int32_t>(nBubbles));
    PutF32(&p, fExtension);
    PutU8(&p, bSuckUp);
    return p;
}

std::vector<uint8_t> BreakableBlock(uint16_t nChunks, float fChunkScale, uint8_t nChunkSprite, uint8_t bDust,
                                    uint16_t nDust, float fDustScale, uint16_t nHitPoints) {
    std::vector<uint8_t> p;
    PutU16(&p, nChunks);
    PutF32(&p, fChunkScale);
    PutU8(&p, nChunkSprite);
    PutU8(&p, bDust);
    PutU16(&p, nDust);
    PutF32(&p, fDustScale);
    PutU16(&p, nHitPoints);
    return p;
}

std::vector<uint8_t> SwitchBlock(uint8_t bStartOn, const std::string& sOffEvent, const std::string& sOnEvent) {
    std::vector<uint8_t> p;
    PutU8(&p, bStartOn);
    PutField(&p, sOffEvent, 128);
    PutField(&p, sOnEvent, 128);
    return p;
}

std::vector<uint8_t> TriggerBlock(const std::string& sEvent) {
    std::vector<uint8_t> p;
    PutName(&p, sEvent);
    return p;
}

std::vector<uint8_t> GuideBlock(const std::string& sText) {
    std::vector<uint8_t> p;
    PutI32(&p, static_cast<int32_t>(sText.size() + 1));
    PutText(&p, sText);
    PutU8(&p, 0);
    PutU8(&p, 0);
    return p;
}

std::vector<uint8_t> CutsceneBlock(int32_t nStartKey, int32_t nEndKey, const std::string& sCamera,
                                   const std::vector<CutsceneMessage>& aMessages) {
    std::vector<uint8_t> p;
    PutI32(&p, nStartKey);
    PutI32(&p, nEndKey);
    PutI32(&p, static_cast<int32_t>(aMessages.size()));
    PutI32(&p, static_cast<int32_t>(sCamera.size()));
    if (!sCamera.empty()) {
        PutText(&p, sCamera);
        PutU8(&p, 0);
    }
    for (const CutsceneMessage& m : aMessages) {
        PutI32(&p, m.nFrame);
        PutI32(&p, static_cast<int32_t>(m.sText.size()));
        if (!m.sText.empty()) {
            PutText(&p, m.sText);
            PutU8(&p, 0);
        }
    }
    return p;
}

std::vector<uint8_t> EmitterBlock(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend, const std::string& sScript) {
    std::vector<uint8_t> p;
    PutF32(&p, fSize);
    PutI32(&p, static_cast<int32_t>(nCount));
    PutU8(&p, nSprite);
    PutU8(&p, nBlend);
    PutText(&p, sScript);
    return p;
}

std::vector<uint8_t> ShooterBlock(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend, int32_t nDamage,
                                  const std::string& sScript) {
    std::vector<uint8_t> p;
    PutF32(&p, fSize);
    PutI32(&p, static_cast<int32_t>(nCount));
    PutU8(&p, nSprite);
    PutU8(&p, nBlend);
    PutI32(&p, nDamage);
    PutText(&p, sScript);
    return p;
}

std::vector<uint8_t> EnemySpawnBlock(float fSpawnDistance, uint8_t bRespawn, uint64_t nRespawnDelay, uint8_t bDropsItem,
                                     uint32_t nFixedItem, uint32_t nItem, const std::string& sText) {
    std::vector<uint8_t> p;
    PutF32(&p, fSpawnDistance);
    PutU8(&p, bRespawn);
    PutI32(&p, 0);  // reserved
    PutU64(&p, nRespawnDelay);
    PutU8(&p, bDropsItem);
    PutI32(&p, static_cast<int32_t>(nFixedItem));
    PutI32(&p, static_cast<int32_t>(nItem));
    PutU16(&p, static_cast<uint16_t>(sText.empty() ? 0 : sText.size() + 1));
    if (!sText.empty()) {
        PutText(&p, sText);
        PutU8(&p, 0);
    }
    return p;
}

std::string EnemyDefaultText(int nKind) {
    static const char* const kWalker =
        "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.005\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n";
    static const char* const kTexts[16] = {
        "level\t\t1",
        "level\t\t\t1\r\nmove_arc\t\ttrue\r\nmove_arc_top\t\t1.0\r\nmove_arc_bottom\t\t1.0\r\n"
        "move_arc_velocity\t0.1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.15\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\n",
        kWalker,
        "hp\t\t3\r\ny_offset\t\t0.0\r\ndrop_y_offset\t\t0.0",
        "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.0325\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n",
        "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.025\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n",
        kWalker,
        kWalker,
        "level\t\t\t1\r\nmove_top_max\t\t3.0\r\nmove_bottom_max\t\t3.0\r\nmove_velocity\t\t0.005\r\n"
        "move_downward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n",
        "level\t\t\t1\r\nmove_arc\t\ttrue\r\nmove_arc_top\t\t0.5\r\nmove_arc_bottom\t\t0.5\r\n"
        "move_arc_velocity\t0.15\r\nmove_left_max\t\t1.5\r\nmove_right_max\t\t1.5\r\nmove_velocity\t\t0.15\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse",
        "level\t\t\t1\r\ny_offset\t\t0.0",
        kWalker,
        "level\t\t\t1\r\ny_offset\t\t0.0\r\nfacing_left\t\ttrue",
        "level\t\t\t1\r\ny_offset\t\t0.0\r\nstart_frame_offset\t\t0",
        "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.0325\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\nx_offset\t\t0.0\r\ny_offset\t\t0.0\r\nz_offset\t\t-1.0\r\n",
        "level\t\t\t1\r\ny_offset\t\t0.0\r\n move_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.02\r\n"
        "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_highlow_frames\t\t30\r\ny_highlow_val\t\t1.0\r\n"
        "y_highlow_val_inc\t\t0.01\r\nshoot_distance\t\t8.0",
    };
    return nKind >= 0 && nKind < 16 ? kTexts[nKind] : "";
}

std::vector<LevelDef> DemoLevels() {
    return {Gardens01(), Gardens02(), Bonus01(), Ending("som_ending"), Ending("eod_ending")};
}

bool WriteLevels(const Context& ctx) {
    for (const LevelDef& l : DemoLevels())
        if (!WriteLevel(ctx, l)) return false;
    return true;
}

}  // namespace datagen
