// Models described as parts made of boxes, with key-frame motion, written as ASE exports and converted to
// V3D with the engine's converter.
//
// Descriptions use the engine's axes (y up); the export is written in the modelling package's axes
// (z up), which the converter turns back. Every part becomes one object with one mesh and one material;
// its key frames come from the motions, sampled at the key frames the model asks for.
#ifndef DATAGEN_MODEL_H
#define DATAGEN_MODEL_H

#include <array>
#include <set>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"

namespace datagen {

using Vec3 = std::array<float, 3>;

// A box from lo to hi, optionally turned about its own centre (first about y, then about z).
struct Shape {
    Vec3 lo, hi;
    float fTurnY = 0.0f;
    float fTurnZ = 0.0f;
};

// A material: a colour, or a texture file lying beside the model; transparency 0 is opaque.
struct MaterialDef {
    std::string sName;
    Vec3 vColour{0.8f, 0.8f, 0.8f};
    std::string sTexture;
    float fTransparency = 0.0f;
    bool bTwoSided = false;
};

// One motion of a part, active over the frames [nFrom, nTo]: a rotation about an axis through the pivot
// (angle in radians) or a move along an axis. Periodic with the period in frames, or, with period 0,
// one swell from 0 up to the amount and back over the window ("pulse"), or, with period -1, a ramp from
// 0 to the amount held at the end of the window ("pose").
struct Motion {
    enum Kind { RotX, RotY, RotZ, MoveX, MoveY, MoveZ };
    Kind eKind = RotX;
    float fAmount = 0.0f;
    float fPeriod = 0.0f;
    int nFrom = 0, nTo = 1 << 30;
    float fPhase = 0.0f;  // fraction of a period
};

struct PartDef {
    std::string sName;
    std::vector<Shape> aShapes;
    int nMaterial = 0;
    Vec3 vPivot{0, 0, 0};
    std::vector<Motion> aMotions;
};

struct ModelDef {
    std::vector<MaterialDef> aMaterials;
    std::vector<PartDef> aParts;
    int nLastFrame = 0;
    std::set<int> aKeyFrames;  // frames at which the moving parts get keys (0 and the last frame are added)
};

// Frames first, first + step, ..., and last, added to the set.
void AddKeyRange(std::set<int>* pFrames, int nFirst, int nLast, int nStep);

// Writes the model as "<folder>/<name>.ase", converts it to "<folder>/<name>.v3d" with the engine's
// converter (textures named by the materials must already lie in the folder) and removes the export.
bool SaveModel(const Context& ctx, const std::string& sFolder, const std::string& sName, const ModelDef& model);

}  // namespace datagen

#endif
