/*
 * Builds the character scene as plain data and hands it to the shared ASE writer. Each named part,
 * the optional "orient_right" object and the three tagged collision objects become boxes made by
 * Box, which turns engine corners into the export's axes through Ase. CharacterKeyFrames turns the
 * table of range first frames into the sorted frame list, and KeyEveryRange gives an object one
 * position key per listed frame, in ticks.
 */
#include "tests/common/char_scene_writer.h"

#include <algorithm>

namespace vxtest {

namespace {

const char* const PART_NAMES[] = {
    "head",       "helmet",    "armor",       "torso",      "bicep_left", "forearm_left", "bicep_right",
    "forearm_right", "thigh_left", "boot_left", "thigh_right", "boot_right", "cape",        "wing_left",
    "wing_right", "mace",      "handle",      "spike",      "link",       "cannon",       "shield",
};

const int RANGE_FIRST_FRAMES[] = {667, 2,   91,  174, 211, 630, 627, 595, 625, 531, 864, 900,
                                  301, 315, 410, 422, 434, 446, 469, 470, 471, 472, 231, 1000};

constexpr int TICKS_PER_FRAME = 160;

// The export's axes for an engine point: the converter reads an exported (x, y, z) as (x, z, -y).
vxase::AseVec3 Ase(float x, float y, float z) { return {x, -z, y}; }

// A box from lo to hi (engine axes), its node at the origin.
vxase::AseGeomObject Box(const std::string& sName, float x0, float y0, float z0, float x1, float y1, float z1) {
    vxase::AseGeomObject object;
    object.sName = sName;
    object.Mesh = vxase::AseBoxMesh(1.0f);
    // A positive coordinate of the mesh's vertex picks the high bound and any other picks the low
    // one, so the eight corners span lo..hi whatever their order.
    for (vxase::AseVec3& v : object.Mesh.aVertices) {
        const float x = v[0] > 0 ? x1 : x0;
        const float y = v[1] > 0 ? y1 : y0;  // the mesh's own y and z: any corner order serves a box
        const float z = v[2] > 0 ? z1 : z0;
        v = Ase(x, y, z);
    }
    object.nMaterialRef = -1;
    return object;
}

void KeyEveryRange(vxase::AseGeomObject* pObject, float fRisePerFrame) {
    // Each key sits at frame × 160 ticks and lifts the object by fRisePerFrame × frame. With
    // CHAR_SCENE_ORIENT_RISE, frame 231 is 0.231 up and frame 1000 is 1.0 up. Engine (0, 0.231, 0)
    // is written as (0, 0, 0.231).
    for (int nFrame : CharacterKeyFrames())
        pObject->Anim.aPos.push_back({nFrame * TICKS_PER_FRAME, Ase(0.0f, fRisePerFrame * nFrame, 0.0f)});
}

}  // namespace

std::vector<int> CharacterKeyFrames() {
    std::vector<int> aFrames(std::begin(RANGE_FIRST_FRAMES), std::end(RANGE_FIRST_FRAMES));
    // Frame 0 is added so every object has a key at the scene's first frame. The sort must come
    // first, because std::unique only drops repeats that sit next to each other.
    aFrames.push_back(0);
    std::sort(aFrames.begin(), aFrames.end());
    aFrames.erase(std::unique(aFrames.begin(), aFrames.end()), aFrames.end());
    return aFrames;
}

vxase::AseScene CharacterScene(const CharacterSceneOptions& options) {
    vxase::AseScene scene;
    scene.sFileName = "character.max";
    scene.nFirstFrame = 0;
    scene.nLastFrame = 1000;
    scene.nTicksPerFrame = TICKS_PER_FRAME;
    float y = 0.1f;
    for (const char* szName : PART_NAMES) {
        const bool bOmitted =
            std::find(options.aOmitted.begin(), options.aOmitted.end(), szName) != options.aOmitted.end();
        // The height steps before the omission check, so leaving a part out does not move the
        // others. "head" spans y 0.15..0.25 and "helmet" spans 0.2..0.3 either way.
        y += 0.05f;
        if (bOmitted) continue;
        vxase::AseGeomObject part = Box(szName, -0.1f, y, -0.1f, 0.1f, y + 0.1f, 0.1f);
        KeyEveryRange(&part, 0.0f);
        scene.aObjects.push_back(part);
    }
    if (options.bOrientRight) {
        vxase::AseGeomObject orient = Box("orient_right", -0.05f, 0.5f, -0.05f, 0.05f, 0.6f, 0.05f);
        KeyEveryRange(&orient, CHAR_SCENE_ORIENT_RISE);
        scene.aObjects.push_back(orient);
    }
    vxase::AseGeomObject hit = Box("char%hit1", -CHAR_SCENE_HIT_HALF_X, 0.0f, -CHAR_SCENE_HIT_HALF_Z,
                                   CHAR_SCENE_HIT_HALF_X, CHAR_SCENE_HIT_HEIGHT, CHAR_SCENE_HIT_HALF_Z);
    // The keys sit at ticks 0, 36960 (frame 231) and 37120 (frame 232). The hit box is offset by
    // (0.3, 0.2, 0) at the ride frame and back at the origin one frame later.
    hit.Anim.aPos = {{0, Ase(0, 0, 0)}, {231 * TICKS_PER_FRAME, Ase(0.3f, 0.2f, 0.0f)},
                     {232 * TICKS_PER_FRAME, Ase(0, 0, 0)}};
    scene.aObjects.push_back(hit);
    // The body and foot points get no keys.
    scene.aObjects.push_back(Box("char%body1", -0.05f, 0.85f, -0.05f, 0.05f, 0.95f, 0.05f));
    scene.aObjects.push_back(Box("char%foot1", 0.15f, 0.0f, -0.05f, 0.25f, 0.1f, 0.05f));
    return scene;
}

std::string CharacterSceneAse(const CharacterSceneOptions& options) { return vxase::WriteAse(CharacterScene(options)); }

}  // namespace vxtest
