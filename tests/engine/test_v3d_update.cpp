// Merging a converted scene into an existing one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_log.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_v3d_update.h"
#include "tools/ase/ase_writer.h"
#include "tests/common/test_util.h"

namespace {

using vxase::AseScene;

// Builds one material; a non-empty bitmap becomes its single map, while an empty one leaves aMaps
// empty.
vxase::AseMaterial Material(const std::string& sName, const std::string& sBitmap) {
    vxase::AseMaterial material;
    material.sName = sName;
    if (!sBitmap.empty()) {
        vxase::AseMap map;
        map.sBitmap = sBitmap;
        material.aMaps = {map};
    }
    return material;
}

// Each object is a box of half size fHalf, so its converted mesh has 36 vertices, 12 triangles and
// vMax.x equal to fHalf. nMaterial indexes the scene's aMaterials.
vxase::AseGeomObject Object(const std::string& sName, int nMaterial, float fHalf) {
    vxase::AseGeomObject object;
    object.sName = sName;
    object.Mesh = vxase::AseBoxMesh(fHalf);
    object.nMaterialRef = nMaterial;
    return object;
}

// Stone and Moss share the texture stone.tga; Bare has none; Granite alone has g.tga.
AseScene BaseExport() {
    AseScene scene;
    scene.aMaterials = {Material("Stone", "C:\\tex\\stone.tga"), Material("Moss", "stone.tga"), Material("Bare", ""),
                        Material("Granite", "g.tga")};
    // Object k refers to material k and has half size k + 1, so a mesh's vMax.x tells which object
    // it came from.
    scene.aObjects = {Object("Wall", 0, 1), Object("Floor", 1, 2), Object("Rock", 2, 3), Object("Boulder", 3, 4)};
    vxase::AseLight sun;
    sun.sName = "Sun";
    scene.aLights = {sun};
    vxase::AseCamera camera;
    camera.sName = "Cam";
    // A single position key at frame 0.
    camera.Anim.aPos = {{0, {0, 0, 0}}};
    scene.aCameras = {camera};
    return scene;
}

class V3DUpdate : public ::testing::Test {
protected:
    // Both scenes start zeroed; the last test uses the untouched m_Old as an empty old scene.
    V3DUpdate() {
        memset(&m_Old, 0, sizeof(m_Old));
        memset(&m_New, 0, sizeof(m_New));
    }
    ~V3DUpdate() override {
        G_V3DFreeScene(&m_Old);
        G_V3DFreeScene(&m_New);
    }

    // Frees the previous contents first, so the same scene can be rebuilt, as ChangedTextures does
    // when it merges twice. A failed ASSERT here leaves only Build, not the calling test.
    void Build(const AseScene& ase, VX_V3D_SCENE_TYPE* pScene) {
        G_V3DFreeScene(pScene);
        const std::string sPath = m_Dir.File("export.ase");
        ASSERT_TRUE(vxtest::WriteFileBytes(sPath, vxase::WriteAse(ase)));
        // The converter gets the temp path as a drive-letter path with backslashes: "Z:" in front
        // and every '/' turned into '\'.
        std::string sWin = "Z:" + sPath;
        for (char& c : sWin)
            if (c == '/') c = '\\';
        ASSERT_EQ(G_ASEToV3DMem(sWin.c_str(), pScene, nullptr), 1);
    }

    // Both scenes are rebuilt from their exports. Clearing the log first means Log() shows only
    // the update's own messages. The tests treat 1 as success.
    int Merge(const AseScene& oldExport, const AseScene& newExport) {
        Build(oldExport, &m_Old);
        Build(newExport, &m_New);
        m_Log.ClearText();
        return G_V3DUpdateScene(&m_Old, &m_New, &m_Log);
    }

    static const char* Text(const VX_V3D_SCENE_TYPE& s, int32_t n) {
        // Any index out of range, negative ones included, reads as "(none)". This is how a
        // material without a texture shows up.
        return n >= 0 && n < s.nStringCount ? s.pStrings[n].szText : "(none)";
    }
    std::vector<std::string> Names(const VX_V3D_SCENE_TYPE& s) const {
        std::vector<std::string> a;
        // Names come back in table order, so the tests can see both removals and where new objects
        // were appended.
        for (int32_t i = 0; i < s.nObjectCount; ++i) a.push_back(Text(s, s.pObjects[i].nName));
        return a;
    }
    const char* TextureOf(const char* szMaterial) const {
        // Looks only in m_Old; converted names are lowercase, so callers pass "stone", not
        // "Stone".
        int32_t n = P_V3DFindMaterial(&m_Old, szMaterial);
        return n < 0 ? "(no material)" : Text(m_Old, m_Old.pMaterials[n].nTexture);
    }
    std::string Log() const { return m_Log.GetTextCStr(); }

    // Every index of the scene is inside its table, and object k owns mesh k.
    void ExpectConsistent(const VX_V3D_SCENE_TYPE& s) const {
        for (int32_t i = 0; i < s.nStringCount; ++i) {
            ASSERT_NE(s.pStrings[i].szText, nullptr);
            // Catches a rewritten texture string whose stored length was not updated.
            EXPECT_EQ(s.pStrings[i].nLength, strlen(s.pStrings[i].szText));
        }
        for (int32_t i = 0; i < s.nMaterialCount; ++i) {
            EXPECT_LT(s.pMaterials[i].nName, s.nStringCount);
            EXPECT_LT(s.pMaterials[i].nTexture, s.nStringCount);
        }
        // One mesh per object, with object i owning mesh i (checked below).
        ASSERT_EQ(s.nObjectCount, s.nMeshCount);
        int32_t nTriangles = 0;
        for (int32_t i = 0; i < s.nObjectCount; ++i) {
            EXPECT_EQ(s.pObjects[i].nMesh, i);
            EXPECT_GE(s.pObjects[i].nName, 0);
            EXPECT_LT(s.pObjects[i].nName, s.nStringCount);
            EXPECT_LT(s.pObjects[i].nMaterial, s.nMaterialCount);
            // Three indices per triangle; a box has 36 indices, so it adds 12.
            nTriangles += s.pMeshes[i].nIndexCount / 3;
        }
        EXPECT_EQ(s.nTriangleCount, nTriangles);
    }

    vxtest::TempDir m_Dir;
    CLog m_Log;
    VX_V3D_SCENE_TYPE m_Old;
    VX_V3D_SCENE_TYPE m_New;
};

}  // namespace

TEST_F(V3DUpdate, IntoItsOwnCopyOnlyUnusedStringsGo) {
    // Merging an identical export adds nothing, and only the two unreferenced strings are dropped.
    ASSERT_EQ(Merge(BaseExport(), BaseExport()), 1);
    // Moss's own copy of "stone.tga" and Bare's empty texture name were never referred to.
    EXPECT_EQ(Log(), "Updating tables...\r\nRemoving unused items from tables...\r\n2 unused strings removed.\r\n");
    EXPECT_EQ(m_Old.nMaterialCount, 4);
    EXPECT_EQ(m_Old.nLightCount, 1);
    EXPECT_EQ(m_Old.nCameraCount, 1);
    // The update removed exactly those two strings from m_Old's table.
    EXPECT_EQ(m_Old.nStringCount, m_New.nStringCount - 2);
    EXPECT_EQ(Names(m_Old), (std::vector<std::string>{"wall", "floor", "rock", "boulder"}));
    EXPECT_STREQ(TextureOf("stone"), "stone.tga");
    EXPECT_STREQ(TextureOf("moss"), "stone.tga");
    EXPECT_STREQ(TextureOf("bare"), "(none)");
    EXPECT_STREQ(Text(m_Old, m_Old.pLights[0].nName), "sun");
    EXPECT_STREQ(Text(m_Old, m_Old.pCameras[0].nName), "cam");
    ExpectConsistent(m_Old);
}

TEST_F(V3DUpdate, RenamedAndNewObjectsWithANewMaterial) {
    AseScene changed = BaseExport();
    // A renamed object is not matched to its old entry. Wall_2 and Door count as 2 new objects,
    // and the old "wall" object becomes unused. The third unused string is "wall", added to Moss's
    // copy and Bare's empty name.
    changed.aObjects[0].sName = "Wall_2";
    changed.aMaterials.push_back(Material("Wood", "wood.tga"));
    // Door refers to index 4 in the export, the new Wood material.
    changed.aObjects.push_back(Object("Door", 4, 5));
    ASSERT_EQ(Merge(BaseExport(), changed), 1);
    EXPECT_EQ(Log(),
              "Updating tables...\r\n1 new materials added.\r\n2 new objects added.\r\n"
              "Removing unused items from tables...\r\n1 unused objects and meshes removed.\r\n"
              "3 unused strings removed.\r\n");
    // Surviving old objects keep their relative order, and new ones are appended after them.
    EXPECT_EQ(Names(m_Old), (std::vector<std::string>{"floor", "rock", "boulder", "wall_2", "door"}));
    EXPECT_STREQ(TextureOf("wood"), "wood.tga");
    // The door's reference follows Wood to wherever it landed in m_Old's material table.
    EXPECT_EQ(m_Old.pObjects[4].nMaterial, P_V3DFindMaterial(&m_Old, "wood"));
    // Wall_2 still resolves to Stone through the old table.
    EXPECT_EQ(m_Old.pObjects[3].nMaterial, P_V3DFindMaterial(&m_Old, "stone"));
    EXPECT_EQ(m_Old.pMeshes[4].nVertexCount, 36);
    EXPECT_FLOAT_EQ(m_Old.pMeshes[4].vMax.x, 5.0f);  // the door's own mesh, half size 5
    EXPECT_FLOAT_EQ(m_Old.pMeshes[0].vMax.x, 2.0f);  // the floor kept its place and its mesh
    ExpectConsistent(m_Old);

    // The merged scene saves and loads back the same.
    const std::string sPath = m_Dir.File("merged.v3d");
    // Save and load back as a round trip, so the merged tables must also hold up in the file
    // format.
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_Old), 1);
    VX_V3D_SCENE_TYPE loaded;
    memset(&loaded, 0, sizeof(loaded));
    ASSERT_EQ(G_V3DLoadScene(sPath.c_str(), &loaded), 1);
    EXPECT_EQ(Names(loaded), Names(m_Old));
    EXPECT_EQ(loaded.nStringCount, m_Old.nStringCount);
    EXPECT_EQ(loaded.nTriangleCount, m_Old.nTriangleCount);
    ExpectConsistent(loaded);
    G_V3DFreeScene(&loaded);
}

TEST_F(V3DUpdate, ChangedTextures) {
    AseScene changed = BaseExport();
    changed.aMaterials[1] = Material("Moss", "moss.tga");             // its string is Stone's too
    changed.aMaterials[3] = Material("Granite", "granite_v2.tga");    // its own: rewritten, 5 to 14
    changed.aMaterials[2] = Material("Bare", "bare.tga");              // had none: keeps none
    ASSERT_EQ(Merge(BaseExport(), changed), 1);
    EXPECT_STREQ(TextureOf("stone"), "stone.tga");
    EXPECT_STREQ(TextureOf("moss"), "moss.tga");
    EXPECT_STREQ(TextureOf("bare"), "(none)");
    const int32_t nGranite = m_Old.pMaterials[P_V3DFindMaterial(&m_Old, "granite")].nTexture;
    EXPECT_STREQ(Text(m_Old, nGranite), "granite_v2.tga");
    EXPECT_EQ(m_Old.pStrings[nGranite].nLength, 14);
    ExpectConsistent(m_Old);

    // And back to a shorter name.
    ASSERT_EQ(Merge(changed, BaseExport()), 1);
    EXPECT_STREQ(TextureOf("granite"), "g.tga");
    // Going back to "g.tga" shrinks the stored length from 14 to 5.
    EXPECT_EQ(m_Old.pStrings[m_Old.pMaterials[P_V3DFindMaterial(&m_Old, "granite")].nTexture].nLength, 5);
    ExpectConsistent(m_Old);
}

TEST_F(V3DUpdate, RemovedItemsAndRenumbering) {
    AseScene changed = BaseExport();
    // With Floor gone, no object refers to Moss, so the Moss material is removed as well.
    changed.aObjects.erase(changed.aObjects.begin() + 1);  // Floor, the only user of Moss
    // The renamed light is added as new ("1 new lights added"), and the old Sun is removed as
    // unused.
    changed.aLights[0].sName = "Moon";
    // Keys at ticks 0 and 160; after the merge the second key sits at frame 1.
    changed.aCameras[0].Anim.aPos = {{0, {1, 2, 3}}, {160, {4, 5, 6}}};
    Build(BaseExport(), &m_Old);
    // A wrong total is set on purpose; the merge recounts it from the meshes, giving 3 boxes × 12
    // = 36 triangles.
    m_Old.nTriangleCount = 999;
    Build(changed, &m_New);
    ASSERT_EQ(G_V3DUpdateScene(&m_Old, &m_New, &m_Log), 1);
    // The five unused strings are "floor", "moss", Moss's copy of "stone.tga", Bare's empty name
    // and "sun".
    EXPECT_EQ(Log(),
              "Updating tables...\r\n1 new lights added.\r\nRemoving unused items from tables...\r\n"
              "1 unused objects and meshes removed.\r\n1 unused materials removed.\r\n1 unused lights removed.\r\n"
              "5 unused strings removed.\r\n");
    EXPECT_EQ(Names(m_Old), (std::vector<std::string>{"wall", "rock", "boulder"}));
    EXPECT_EQ(P_V3DFindMaterial(&m_Old, "moss"), -1);
    // Removing Moss renumbers the materials to Stone 0, Bare 1 and Granite 2. Rock, now object 1,
    // points at Bare, and Boulder points at Granite.
    EXPECT_EQ(m_Old.pObjects[1].nMaterial, P_V3DFindMaterial(&m_Old, "bare"));
    EXPECT_EQ(m_Old.pObjects[1].nMaterial, 1);
    EXPECT_EQ(m_Old.pObjects[2].nMaterial, 2);
    ASSERT_EQ(m_Old.nLightCount, 1);
    EXPECT_STREQ(Text(m_Old, m_Old.pLights[0].nName), "moon");
    ASSERT_EQ(m_Old.pCameras[0].nPosKeyCount, 2);
    EXPECT_EQ(m_Old.pCameras[0].pPosKeys[1].nFrame, 1);
    EXPECT_EQ(m_Old.nTriangleCount, 36);
    ExpectConsistent(m_Old);
}

TEST_F(V3DUpdate, ArgumentsAndAnEmptyOldScene) {
    Build(BaseExport(), &m_New);
    // A null scene on either side returns 3 and writes nothing, even with no log given.
    EXPECT_EQ(G_V3DUpdateScene(nullptr, &m_New, nullptr), 3);
    EXPECT_EQ(G_V3DUpdateScene(&m_Old, nullptr, nullptr), 3);
    m_Old.nLastFrame = 5;
    // An all-zero old scene returns 0 and leaves it as it was: nLastFrame stays 5, no objects are
    // added and the log stays empty.
    EXPECT_EQ(G_V3DUpdateScene(&m_Old, &m_New, &m_Log), 0);
    EXPECT_EQ(m_Old.nLastFrame, 5);
    EXPECT_EQ(m_Old.nObjectCount, 0);
    EXPECT_EQ(Log(), "");
}
