/*
 * Turns a ModelDef into an ASE scene and converts it with the engine's G_ASEToV3D into a .v3d in
 * the model's folder. Each box of a part becomes 24 vertices and 12 faces of that part's one mesh.
 * Each motion is evaluated at every requested key frame and summed per part into one angle and one
 * offset, written as rotation deltas and absolute positions in the export's axes. The export is
 * temporary: it is deleted and dropped from the file record whatever the conversion gives, and
 * only a converted .v3d is recorded.
 */
#include "tools/datagen/datagen_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/vxc_log.h"
#include "engine/scene/vx_ase_convert.h"
#include "tools/ase/ase_writer.h"
#include "tools/datagen/datagen_files.h"

namespace datagen {

namespace {

constexpr float kTwoPi = 6.28318531f;
// Every sample's tick is its frame times this, e.g. frame 5 is tick 800.
constexpr int kTicksPerFrame = 160;

// Engine axes to the export's: (x, y, z) becomes (x, -z, y).
vxase::AseVec3 ToAse(const Vec3& v) { return {v[0], -v[2], v[1]}; }

// Rotates p about the centre c, first by fTurnY about y, then by fTurnZ about z; an angle of
// exactly zero skips its step, so an unturned box keeps its exact corners.
Vec3 Turn(const Vec3& p, const Vec3& c, float fTurnY, float fTurnZ) {
    float x = p[0] - c[0], y = p[1] - c[1], z = p[2] - c[2];
    if (fTurnY != 0.0f) {
        const float cs = std::cos(fTurnY), sn = std::sin(fTurnY);
        const float nx = cs * x + sn * z, nz = -sn * x + cs * z;
        x = nx;
        z = nz;
    }
    if (fTurnZ != 0.0f) {
        const float cs = std::cos(fTurnZ), sn = std::sin(fTurnZ);
        const float nx = cs * x - sn * y, ny = sn * x + cs * y;
        x = nx;
        y = ny;
    }
    return {x + c[0], y + c[1], z + c[2]};
}

// Six sides of two triangles per box, counter-clockwise seen from outside, each side its own smoothing
// group, with texture coordinates covering each side once.
vxase::AseMesh MeshOf(const std::vector<Shape>& shapes) {
    vxase::AseMesh mesh;
    mesh.aTVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const Shape& s : shapes) {
        // c is the box's centre and h its half sizes; each side lies at c plus or minus h along
        // one axis.
        const Vec3 c{(s.lo[0] + s.hi[0]) * 0.5f, (s.lo[1] + s.hi[1]) * 0.5f, (s.lo[2] + s.hi[2]) * 0.5f};
        const Vec3 h{(s.hi[0] - s.lo[0]) * 0.5f, (s.hi[1] - s.lo[1]) * 0.5f, (s.hi[2] - s.lo[2]) * 0.5f};
        for (int a = 0; a < 3; ++a)
            for (int sign : {1, -1}) {
                // u and v are the side's two in-plane axes; swapping them on the negative side
                // reverses the corner order, so for a = 0 the +x side runs y then z and the -x
                // side z then y, both counter-clockwise from outside.
                int u = (a + 1) % 3, v = (a + 2) % 3;
                if (sign < 0) std::swap(u, v);
                // Indices are absolute within the mesh, so each side's two faces refer to the four
                // vertices appended just below.
                const int nBase = static_cast<int>(mesh.aVertices.size());
                const float aCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& k : aCorner) {
                    Vec3 p = c;
                    p[static_cast<size_t>(a)] += sign * h[static_cast<size_t>(a)];
                    p[static_cast<size_t>(u)] += k[0] * h[static_cast<size_t>(u)];
                    p[static_cast<size_t>(v)] += k[1] * h[static_cast<size_t>(v)];
                    // Corners are turned about the box's own centre before the axis change; (x, y,
                    // z) to (x, -z, y) is a proper rotation, so it keeps the winding.
                    mesh.aVertices.push_back(ToAse(Turn(p, c, s.fTurnY, s.fTurnZ)));
                }
                // Groups 1 to 6: 2a+1 for the positive side and 2a+2 for the negative, e.g. +z is
                // "5" and -z is "6", so no two sides of a box smooth together.
                const std::string sGroup = std::to_string(2 * a + (sign > 0 ? 1 : 2));
                vxase::AseFace f1(nBase, nBase + 1, nBase + 2), f2(nBase, nBase + 2, nBase + 3);
                f1.sSmoothing = f2.sSmoothing = sGroup;
                mesh.aFaces.push_back(f1);
                mesh.aFaces.push_back(f2);
                // Every side maps the same four texture vertices, so the whole texture covers each
                // side once.
                mesh.aTFaces.push_back({0, 1, 2});
                mesh.aTFaces.push_back({0, 2, 3});
            }
    }
    return mesh;
}

float MotionValue(const Motion& m, int nFrame) {
    // Outside its window a motion adds nothing, which the per-frame sums in SaveModel rely on.
    if (nFrame < m.nFrom || nFrame > m.nTo) return 0.0f;
    const float t = static_cast<float>(nFrame - m.nFrom);
    // At least one frame, so a one-frame window never divides by zero.
    const float fSpan = static_cast<float>(std::max(1, m.nTo - m.nFrom));
    // Periodic: the phase is a fraction of a period. With a period of 1e9 and phase 0.25 the sine
    // stays at a quarter turn, the full amount, which is how a held value is made.
    if (m.fPeriod > 0.0f) return m.fAmount * std::sin(kTwoPi * (t / m.fPeriod + m.fPhase));
    // Pulse: half a sine, 0 at nFrom, the full amount midway, 0 again at nTo.
    if (m.fPeriod == 0.0f) return m.fAmount * std::sin(3.14159265f * t / fSpan);
    // Any negative period ramps: window 174 to 190 at frame 182 gives t 8 of 16, half the amount;
    // the full amount is reached at nTo, and the frame after gives 0.
    return m.fAmount * std::min(1.0f, t / fSpan);
}

}  // namespace

void AddKeyRange(std::set<int>* pFrames, int nFirst, int nLast, int nStep) {
    // A step below 1 counts as 1, and nLast is always inserted, so nFirst >= nLast adds nLast
    // alone; 1, 60, 5 adds 1, 6, ..., 56 and 60.
    for (int f = nFirst; f < nLast; f += std::max(1, nStep)) pFrames->insert(f);
    pFrames->insert(nLast);
}

bool SaveModel(const Context& ctx, const std::string& sFolder, const std::string& sName, const ModelDef& model) {
    vxase::AseScene scene;
    scene.sFileName = sName + ".max";
    scene.nFirstFrame = 0;
    scene.nLastFrame = model.nLastFrame;
    scene.nTicksPerFrame = kTicksPerFrame;
    for (const MaterialDef& m : model.aMaterials) {
        vxase::AseMaterial material;
        material.sName = m.sName;
        material.vDiffuse = {m.vColour[0], m.vColour[1], m.vColour[2]};
        // Ambient follows the diffuse colour and specular is a fixed grey for every material.
        material.vAmbient = material.vDiffuse;
        material.vSpecular = {0.2f, 0.2f, 0.2f};
        material.fTransparency = m.fTransparency;
        material.bTwoSided = m.bTwoSided;
        if (!m.sTexture.empty()) {
            vxase::AseMap map;
            map.sBitmap = m.sTexture;
            material.aMaps.push_back(map);
        }
        scene.aMaterials.push_back(material);
    }

    std::set<int> frames = model.aKeyFrames;
    // Frames 0 and the last are always sampled, so every animated part has keys at both ends.
    frames.insert(0);
    frames.insert(model.nLastFrame);
    for (const PartDef& part : model.aParts) {
        vxase::AseGeomObject object;
        object.sName = part.sName;
        object.NodeTM.sName = part.sName;
        const vxase::AseVec3 vPivot = ToAse(part.vPivot);
        object.NodeTM.At(vPivot[0], vPivot[1], vPivot[2]);
        object.Mesh = MeshOf(part.aShapes);
        // Index into scene.aMaterials, which keeps the order of model.aMaterials.
        object.nMaterialRef = part.nMaterial;

        bool bRotates = false, bMoves = false;
        Vec3 vAxis{1, 0, 0};
        for (const Motion& m : part.aMotions) {
            if (m.eKind <= Motion::RotZ) {
                // The first rotation motion fixes the axis; every later rotation, of whatever
                // kind, is summed into the angle about that same axis.
                if (!bRotates) vAxis = {m.eKind == Motion::RotX ? 1.0f : 0.0f, m.eKind == Motion::RotY ? 1.0f : 0.0f,
                                        m.eKind == Motion::RotZ ? 1.0f : 0.0f};
                bRotates = true;
            } else {
                bMoves = true;
            }
        }
        // Rotation samples of an export turn on from the previous sample: each key carries the change of
        // the angle since the last one. A part turns about one axis, so the changes add up to the angle.
        float fLastAngle = 0.0f;
        for (int f : frames) {
            // The set is ordered, so the first frame past the last one ends the loop; a key at
            // 1001 in a 1000-frame model is dropped.
            if (f > model.nLastFrame) break;
            float fAngle = 0.0f;
            Vec3 vMove{0, 0, 0};
            for (const Motion& m : part.aMotions) {
                const float fValue = MotionValue(m, f);
                if (m.eKind <= Motion::RotZ) {
                    fAngle += fValue;
                } else {
                    // MoveX, MoveY and MoveZ map to offset components 0, 1 and 2.
                    vMove[static_cast<size_t>(m.eKind - Motion::MoveX)] += fValue;
                }
            }
            if (bRotates) {
                vxase::AseRotSample sample;
                sample.nTick = f * kTicksPerFrame;
                sample.vAxis = ToAse(vAxis);
                sample.fAngle = -(fAngle - fLastAngle);
                object.Anim.aRot.push_back(sample);
                fLastAngle = fAngle;
            }
            if (bMoves) {
                vxase::AseSample sample;
                sample.nTick = f * kTicksPerFrame;
                // Positions are absolute: the pivot plus the summed offset, in the export's axes.
                sample.v = ToAse({part.vPivot[0] + vMove[0], part.vPivot[1] + vMove[1], part.vPivot[2] + vMove[2]});
                object.Anim.aPos.push_back(sample);
            }
        }
        scene.aObjects.push_back(object);
    }

    const std::string sBase = ctx.Path(sFolder + "/" + sName);
    if (!MakeFolders(ctx.Path(sFolder))) return Fail(sFolder);
    if (!WriteFile(sBase + ".ase", vxase::WriteAse(scene, true))) return Fail(sBase + ".ase");
    CLog log(1 << 16);
    // Any result but 1 is treated as a failure below.
    const int nResult = G_ASEToV3D(SysPath(sBase + ".ase").c_str(), SysPath(sBase + ".v3d").c_str(), &log);
    if (std::getenv("DATAGEN_LOG")) std::fprintf(stderr, "%s", log.GetTextCStr() ? log.GetTextCStr() : "");
    // The export is removed and forgotten before the result is checked, so neither outcome leaves
    // it in the tree or the manifest.
    std::remove((sBase + ".ase").c_str());
    ForgetFile(sBase + ".ase");
    if (nResult != 1) {
        const char* szLog = log.GetTextCStr();
        // On failure the log is printed even without DATAGEN_LOG.
        std::fprintf(stderr, "%s", szLog ? szLog : "");
        return Fail(sBase + ".v3d (conversion result " + std::to_string(nResult) + ")");
    }
    RecordFile(sBase + ".v3d");
    return true;
}

}  // namespace datagen
