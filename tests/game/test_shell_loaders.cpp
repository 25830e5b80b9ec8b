// Texture and model loaders under the virtual display: where a texture is looked for, what is loaded once
// and what twice, what is skipped with a log line, the full pool, and a model from a file that is no scene.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vxm.h"
#include "game/shell/shell_loaders.h"
#include "game/world/world_map.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_model_scene.h"
#include "tests/game/display_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a valid TGA (the generated default texture), the folders maps/m, textures and
// models, and the map title "m", so maps/m is the current map's folder.
class Loaders : public gametest::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        m_sTga = vxtest::ReadFileBytes(gametest::DataTree() + "/textures/default.tga");
        ASSERT_FALSE(m_sTga.empty());
        fs::create_directories(m_Dir.File("maps/m"));
        fs::create_directories(m_Dir.File("textures"));
        fs::create_directories(m_Dir.File("models"));
        SetDir(&g_pszMapDir, m_Dir.File("maps"));
        SetDir(&g_pszTextureDir, m_Dir.File("textures"));
        std::strcpy(g_szMapTitle, "m");
    }
    void TearDown() override {
        // The title is cleared so that later tests see no current map.
        g_szMapTitle[0] = '\0';
        DisplayFixture::TearDown();
    }
    // A TGA file at the POSIX path under the test folder ("maps/m/a.tga").
    void Tga(const std::string& sWhere) { ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File(sWhere), m_sTga)); }
    // The program's path form of a test-folder path, as the loaders report file names.
    std::string Win(const std::string& sWhere) { return G_PlatFromPosixPath(m_Dir.File(sWhere).c_str()); }

    std::string m_sTga;
};

// The file names of the pool's textures in slot order.
std::vector<std::string> Loaded(const CTexturePool& pool) {
    std::vector<std::string> a;
    for (int i = 0; i < pool.GetElementCount(); ++i) {
        const CTexture* p = pool.GetTexture(i);
        if (p) a.push_back(p->IsCreated() && p->GetFileName() ? p->GetFileName() : "<not loaded>");
    }
    return a;
}

// A scene with one material per name and no meshes or objects.
modeltest::Scene SceneNaming(const std::vector<std::string>& aTextures) {
    std::vector<modeltest::MaterialSpec> aMaterials;
    for (const std::string& s : aTextures) {
        modeltest::MaterialSpec m;
        m.sTexture = s;
        aMaterials.push_back(m);
    }
    return modeltest::Scene(aMaterials, {}, {});
}

TEST_F(Loaders, MapTexturesFromTheMapFolderFirstAndOnce) {
    Tga("maps/m/a.tga");
    Tga("textures/a.tga");
    Tga("textures/b.tga");
    modeltest::Scene scene = SceneNaming({"a.tga", "b.tga", "a.tga", "", "missing.tga", "b.tga"});
    CTexturePool pool(16);
    EXPECT_EQ(LoadMapTextures(scene.Get(), &pool), 1);
    // a.tga comes from the map folder even though the texture folder also has it. Repeated names
    // load once, the empty name is skipped silently, and only the missing file is logged.
    EXPECT_EQ(Loaded(pool), (std::vector<std::string>{Win("maps/m/a.tga"), Win("textures/b.tga")}));
    EXPECT_EQ(LogText(), "LoadMapTextures: Cannot find texture file \"missing.tga\", the texture will not be loaded.\r\n");

    // A material file naming in layer 2 what the scene loaded from the texture folder loads nothing again.
    VX_VXM_MATERIAL_TYPE material = {};
    char szB[] = "b.tga";
    char szC[] = "c.tga";
    material.aLayers[2].texture = {5, szB};
    material.aLayers[3].texture = {5, szC};
    VX_VXM_FILE_TYPE vxm = {};
    vxm.nMaterialCount = 1;
    vxm.pMaterials = &material;
    Tga("maps/m/c.tga");
    ClearLog();
    // b.tga is already in the pool and is not loaded again, while c.tga is found in the map folder
    // and appended.
    EXPECT_EQ(LoadVXMTextures(&vxm, &pool), 1);
    EXPECT_EQ(Loaded(pool), (std::vector<std::string>{Win("maps/m/a.tga"), Win("textures/b.tga"), Win("maps/m/c.tga")}));
    EXPECT_EQ(LogText(), "");
}

TEST_F(Loaders, SceneTexturesBesideTheSceneOncePerMaterial) {
    Tga("models/skin.tga");
    Tga("textures/shared.tga");
    modeltest::Scene scene = SceneNaming({"skin.tga", "skin.tga", "shared.tga", "..\\skin.tga", "gone.tga"});
    CTexturePool pool(16);
    // Textures are looked for beside the scene file, then in the texture folder. Unlike map
    // textures, skin.tga named by two materials loads twice, and "..\skin.tga" is not found.
    EXPECT_EQ(LoadSceneTextures(Win("models/guide.v3d").c_str(), scene.Get(), &pool), 1);
    EXPECT_EQ(Loaded(pool), (std::vector<std::string>{Win("models/skin.tga"), Win("models/skin.tga"),
                                                      Win("textures/shared.tga")}));
    EXPECT_EQ(LogText(),
              "LoadSceneTextures: Cannot find texture file \"..\\skin.tga\", the texture will not be loaded.\r\n"
              "LoadSceneTextures: Cannot find texture file \"gone.tga\", the texture will not be loaded.\r\n");
    ClearLog();
    // A name without a folder fails with 0 and a log line, while an empty or null name returns 3.
    EXPECT_EQ(LoadSceneTextures("guide", scene.Get(), &pool), 0);
    EXPECT_EQ(LogText(), "LoadSceneTextures: Cannot load textures because the scene filename is invalid.\r\n");
    EXPECT_EQ(LoadSceneTextures("", scene.Get(), &pool), 3);
    EXPECT_EQ(LoadSceneTextures(nullptr, scene.Get(), &pool), 3);
}

TEST_F(Loaders, OneTexture) {
    Tga("maps/m/a.tga");
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("textures/broken.tga"), "not a picture"));
    // The pool has two slots. a.tga takes the first, and broken.tga takes the second while
    // reporting index -1 and a log line, which is why the later a.tga request gets 17.
    CTexturePool pool(2);
    int nIndex = -5;
    EXPECT_EQ(LoadTexture("a.tga", &pool, &nIndex), 1);
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(LoadTexture("broken.tga", &pool, &nIndex), 1);
    EXPECT_EQ(nIndex, -1);
    EXPECT_EQ(LogText(), "LoadSceneTextures: Error loading texture: \"" + Win("textures/broken.tga") + "\"\r\n");
    ClearLog();
    EXPECT_EQ(LoadTexture("none.tga", &pool, &nIndex), 23);
    EXPECT_EQ(LogText(), "LoadTexture: Cannot find texture file \"none.tga\" in texture directory, the texture will not be loaded.\r\n");
    ClearLog();
    EXPECT_EQ(LoadTexture("a.tga", &pool, &nIndex), 17);  // both slots taken
    EXPECT_EQ(nIndex, -1);
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(LoadTexture(nullptr, &pool, &nIndex), 3);
    EXPECT_EQ(LoadTexture("a.tga", nullptr, nullptr), 3);
}

// When the one-slot pool is full, the load returns 17 and logs nothing.
TEST_F(Loaders, FullPoolEndsSilently) {
    Tga("maps/m/a.tga");
    Tga("maps/m/b.tga");
    modeltest::Scene scene = SceneNaming({"a.tga", "b.tga"});
    CTexturePool pool(1);
    EXPECT_EQ(LoadMapTextures(scene.Get(), &pool), 17);
    EXPECT_EQ(Loaded(pool).size(), 1u);
    EXPECT_EQ(LogText(), "");
}

// With no map title, even a file present in maps/m is not found. All three loaders return 23, and
// nothing is logged.
TEST_F(Loaders, WithoutAMapNoFileIsLookedAt) {
    Tga("maps/m/a.tga");
    g_szMapTitle[0] = '\0';
    modeltest::Scene scene = SceneNaming({"a.tga"});
    VX_VXM_FILE_TYPE vxm = {};
    CTexturePool pool(4);
    int nIndex = 0;
    EXPECT_EQ(LoadTexture("a.tga", &pool, &nIndex), 23);
    EXPECT_EQ(nIndex, -1);
    EXPECT_EQ(LoadMapTextures(scene.Get(), &pool), 23);
    EXPECT_EQ(LoadVXMTextures(&vxm, &pool), 23);
    EXPECT_TRUE(Loaded(pool).empty());
    EXPECT_EQ(LogText(), "");
}

TEST_F(Loaders, ModelFromV3D) {
    Tga("models/skin.tga");
    modeltest::MaterialSpec material;
    material.sTexture = "skin.tga";
    modeltest::ObjectSpec object;
    object.sName = "body";
    object.nMaterial = 0;
    modeltest::Scene scene({material}, {modeltest::QuadMesh()}, {object});
    ASSERT_EQ(G_V3DSaveScene(Win("models/body.v3d").c_str(), scene.Get()), 1);
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("models/fake.v3d"), "this is no scene"));
    CTexturePool pool(4);
    CModel model;
    // A file that is not a scene returns 0 and leaves the model and the pool empty. A saved scene
    // then loads one object and its texture from beside the file, and a null path returns 3.
    EXPECT_EQ(G_LoadModelFromV3D(Win("models/fake.v3d").c_str(), &model, &pool), 0);
    EXPECT_EQ(model.GetObjectCount(), 0);
    EXPECT_TRUE(Loaded(pool).empty());
    EXPECT_EQ(G_LoadModelFromV3D(Win("models/body.v3d").c_str(), &model, &pool), 1);
    EXPECT_EQ(model.GetObjectCount(), 1);
    EXPECT_EQ(Loaded(pool), std::vector<std::string>{Win("models/skin.tga")});
    EXPECT_EQ(G_LoadModelFromV3D(nullptr, &model, &pool), 3);
}

}  // namespace
