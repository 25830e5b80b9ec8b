// Small maps for the tests, written as a level designer's export and built into a map folder with the
// game's own builder: a ground, two spawn points (the properties name the second), a platform, the outside
// track and, when asked, one light.
#ifndef MAP_WRITER_H
#define MAP_WRITER_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/vx_v3d.h"
#include "game/tools/tool_builder.h"
#include "game/world/world_vmp.h"
#include "platform/plat_file.h"
#include "tests/common/test_util.h"
#include "tools/ase/ase_writer.h"

namespace maptest {

namespace ase = vxase;

// The export's axes for an engine point.
inline ase::AseVec3 Ase(float x, float y, float z) { return {x, -z, y}; }

inline ase::AseGeomObject BoxAt(const std::string& sName, float x, float y, float z, float h) {
    ase::AseGeomObject object;
    object.sName = sName;
    object.Mesh = ase::AseBoxMesh(h);
    const ase::AseVec3 c = Ase(x, y, z);
    for (ase::AseVec3& v : object.Mesh.aVertices)
        for (int k = 0; k < 3; ++k) v[k] += c[k];
    object.nMaterialRef = 0;
    return object;
}

inline ase::AseGeomObject PointsAt(const std::string& sName, const std::vector<CVector3>& aPoints) {
    ase::AseGeomObject object;
    object.sName = sName;
    for (const CVector3& p : aPoints) object.Mesh.aVertices.push_back(Ase(p.x, p.y, p.z));
    object.Mesh.bNormals = false;
    object.nMaterialRef = -1;
    return object;
}

inline ase::AseScene SmallExport(bool bLight, bool bSpawn = true) {
    ase::AseScene scene;
    ase::AseMaterial stone;
    stone.sName = "stone";
    scene.aMaterials = {stone};
    if (bLight) {
        ase::AseLight sun;
        sun.sName = "sun";
        scene.aLights = {sun};
    }
    scene.aObjects = {BoxAt("ground", 0, -2, 0, 1), BoxAt("lift01%pf", 4, 0, 0, 0.5f),
                      PointsAt("path%track00", {{0, 0, 0}, {8, 0, 0}})};
    if (bSpawn) {
        scene.aObjects.push_back(BoxAt("first%ps", 0, 0, 0, 0.5f));
        scene.aObjects.push_back(BoxAt("second%ps", 2, 0, 0, 0.5f));
    }
    return scene;
}

// Writes <folder>/<title>.ase (POSIX folder, created).
inline void WriteExport(const std::string& sFolder, const std::string& sTitle, const ase::AseScene& scene) {
    std::filesystem::create_directories(sFolder);
    ASSERT_TRUE(vxtest::WriteFileBytes(sFolder + "/" + sTitle + ".ase", ase::WriteAse(scene)));
}

// Writes the export and builds <title>.v3d and <title>.vmp beside it.
inline void WriteMap(const std::string& sFolder, const std::string& sTitle, const ase::AseScene& scene) {
    WriteExport(sFolder, sTitle, scene);
    const std::string sBase = G_PlatFromPosixPath((sFolder + "/" + sTitle).c_str());
    VX_V3D_SCENE_TYPE v3d = {};
    VMP_FILE_TYPE vmp = {};
    ASSERT_EQ(G_BuildMapFromASE((sBase + ".ase").c_str(), &v3d, &vmp, nullptr), 1);
    auto* pProps = reinterpret_cast<VMP_PROPERTIES_TYPE*>(vmp.pProperties);
    std::strcpy(pProps->szSpawnPoint, "second%ps");
    const int nSaved = G_SaveMapFiles((sBase + ".v3d").c_str(), (sBase + ".vmp").c_str(), &v3d, &vmp);
    G_FreeMapFiles(&v3d, &vmp);
    ASSERT_EQ(nSaved, 1);
}

// The small test map, written and built.
inline void WriteMap(const std::string& sFolder, const std::string& sTitle, bool bLight) {
    WriteMap(sFolder, sTitle, SmallExport(bLight));
}

}  // namespace maptest

#endif
