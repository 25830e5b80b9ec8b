// Data groups on the generated data tree under the virtual display: the GUI and game data load whole and
// free twice cleanly; a missing vital file or a bad item model fails the GUI load with its code; the sound
// effects follow the playback device's source count.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_modelpool.h"
#include "engine/render/vx_text.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_v3d.h"
#include "game/entities/ent_services.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "tests/engine/test_model_scene.h"
#include "tests/game/display_fixture.h"

namespace {

class DataGroups : public gametest::DisplayFixture {
protected:
    // Saves g_bAudioEnable before zeroing it, so TearDown can put back whatever value the process
    // had. With audio off, every load in these tests takes the path that logs "playback device is
    // not available".
    void SetUp() override {
        DisplayFixture::SetUp();
        m_bOldAudio = g_bAudioEnable;
        g_bAudioEnable = 0;
    }
    // Frees the groups and drops the entity services before the audio flag is restored and before
    // the base fixture's own teardown runs. This keeps a test from seeing another test's loaded
    // globals.
    void TearDown() override {
        G_FreeDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT);
        G_SetEntityServices(nullptr);
        g_bAudioEnable = m_bOldAudio;
        DisplayFixture::TearDown();
    }
    uint8_t m_bOldAudio = 0;
};

// Quad numbers are counted from 1, so quad n is read at g_GuiQuads[n - 1]. The four corners must
// be (u0,v1), (u0,v0), (u1,v1), (u1,v0) in that order. For example, ExpectQuad(1, 0.5, 0.75,
// 0.625, 0.75) wants corner 0 at (0.5, 0.75) and corner 3 at (0.75, 0.625). EXPECT_EQ on floats
// compares exactly, so the table's values must match bit for bit.
void ExpectQuad(int nQuad, float u0, float u1, float v0, float v1) {
    const GUI_QUAD_TYPE& q = g_GuiQuads[nQuad - 1];
    const float aExpected[4][2] = {{u0, v1}, {u0, v0}, {u1, v1}, {u1, v0}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(q.afUV[c][0], aExpected[c][0]) << "quad " << nQuad << " corner " << c;
        EXPECT_EQ(q.afUV[c][1], aExpected[c][1]) << "quad " << nQuad << " corner " << c;
    }
}

// The state after any free: both loaded flags are false, every listed global pointer is null, and
// the default texture index is back to -1.
void ExpectAllFreed() {
    EXPECT_FALSE(g_bGuiLoaded);
    EXPECT_FALSE(g_bGameDataLoaded);
    for (const void* p : {static_cast<const void*>(g_pGuiTexturePool), static_cast<const void*>(g_pGuiModelPool),
                          static_cast<const void*>(g_pTextSmall), static_cast<const void*>(g_pTextLarge),
                          static_cast<const void*>(g_pBorderTexture), static_cast<const void*>(g_pTextsTexture),
                          static_cast<const void*>(g_pScrollingTexture), static_cast<const void*>(g_pCursorTexture),
                          static_cast<const void*>(g_pControlsTexture), static_cast<const void*>(g_pCompanyTexture),
                          static_cast<const void*>(g_pGuiBoxModel), static_cast<const void*>(g_pStockItemsModel),
                          static_cast<const void*>(g_pParticleTextures), static_cast<const void*>(g_pGameTexturePool),
                          static_cast<const void*>(g_pGlobalEntities), static_cast<const void*>(g_pHudTexture),
                          static_cast<const void*>(g_pCannonShotTexture)})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_nDefaultTextureIndex, -1);
}

TEST_F(DataGroups, LoadEverythingAndFreeTwice) {
    // ASSERT stops the test here and prints the log, because every check below reads globals that
    // only a whole load fills.
    ASSERT_EQ(G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT), 1) << LogText();
    EXPECT_TRUE(g_bGuiLoaded);
    EXPECT_TRUE(g_bGameDataLoaded);
    ASSERT_NE(g_pTextSmall, nullptr);
    ASSERT_NE(g_pTextLarge, nullptr);
    // Measuring "W" in both fonts checks that the small font gives a positive width and the large
    // font a wider one. This shows that two fonts of different sizes came up.
    const float fSmall = g_pTextSmall->MeasureTextLine("W");
    EXPECT_GT(fSmall, 0.0f);
    EXPECT_GT(g_pTextLarge->MeasureTextLine("W"), fSmall);
    // Only the red and blue channels of the small text's color are checked: red 1 and blue 0.
    const VX_COLOR_RGBA_TYPE color = g_pTextSmall->GetColor();
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_EQ(g_pTextLarge->GetTextBounds().x, 320.0f);
    EXPECT_EQ(g_pTextLarge->GetShadowInc().y, -2.0f);
    for (const CTexture* p : {g_pBorderTexture, g_pTextsTexture, g_pScrollingTexture, g_pCursorTexture,
                              g_pControlsTexture, g_pCompanyTexture, g_pHudTexture, g_pCannonShotTexture}) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsCreated());
    }
    ASSERT_NE(g_pParticleTextures, nullptr);
    // The particle list is indexed by ENTITY_SPRITE_ values. The entry at ENTITY_SPRITE_AIRBUBBLE
    // must name a file containing "airbubble.tga", which ties each index to its picture.
    for (int i = 0; i < GUI_PARTICLE_TEXTURE_COUNT; ++i) {
        ASSERT_NE(g_pParticleTextures[i], nullptr);
        EXPECT_TRUE(g_pParticleTextures[i]->IsCreated());
    }
    EXPECT_NE(std::string(g_pParticleTextures[ENTITY_SPRITE_AIRBUBBLE]->GetFileName()).find("airbubble.tga"),
              std::string::npos);
    ASSERT_NE(g_pGuiBoxModel, nullptr);
    ASSERT_NE(g_pStockItemsModel, nullptr);
    // The default texture index must point into g_pGameTexturePool at a created texture.
    EXPECT_GE(g_nDefaultTextureIndex, 0);
    EXPECT_TRUE(g_pGameTexturePool->GetTexture(g_nDefaultTextureIndex)->IsCreated());

    // A sample of the quad table. Quads 22 and 23 are side-by-side strips that share the edge u =
    // 0.2509.
    ExpectQuad(1, 0.5f, 0.75f, 0.625f, 0.75f);
    ExpectQuad(7, 0.75f, 1.0f, 0.875f, 1.0f);
    ExpectQuad(15, 0.0f, 0.916f, 0.088f, 0.375f);
    ExpectQuad(16, 0.75f, 1.0f, 0.6375f, 0.75f);
    ExpectQuad(17, 0.75f, 1.0f, 0.5125f, 0.625f);
    ExpectQuad(22, 0.0f, 0.2509f, 0.0f, 0.082f);
    ExpectQuad(23, 0.2509f, 0.5018f, 0.0f, 0.082f);

    // Every item moves with "stockmovement".
    const int nSource = g_pStockItemsModel->FindObjectByName("stockmovement");
    // The movement object must be found at index 1 or later. The GuiFailures row "MovementFirst",
    // which puts it at index 0, fails the load.
    ASSERT_GE(nSource, 1);
    int nPos = 0, nRot = 0;
    ASSERT_TRUE(g_pStockItemsModel->GetObjectKeyCount(nSource, &nPos, &nRot, nullptr));
    // The source needs at least one position or rotation key; otherwise the loop below would pass
    // with nothing to compare.
    ASSERT_GT(nPos + nRot, 0);
    // Each object, the movement source included, must report the same position and rotation key
    // counts as "stockmovement".
    for (int i = 0; i < g_pStockItemsModel->GetObjectCount(); ++i) {
        int p = -1, r = -1;
        ASSERT_TRUE(g_pStockItemsModel->GetObjectKeyCount(i, &p, &r, nullptr));
        EXPECT_EQ(p, nPos) << g_pStockItemsModel->GetObjectName(i);
        EXPECT_EQ(r, nRot) << g_pStockItemsModel->GetObjectName(i);
    }
    // The entities reach the sprite list and the item model.
    EXPECT_EQ(G_GetEntityServices()->pfnGetParticleSprites(), g_pParticleTextures);
    EXPECT_EQ(G_GetEntityServices()->pfnGetStockItems(), g_pStockItemsModel);
    // Audio was switched off in SetUp, so the log must hold the skip line for wavs and no line
    // containing "Failed".
    EXPECT_NE(LogText().find("Not loading wavs, playback device is not available.\r\n"), std::string::npos);
    EXPECT_EQ(LogText().find("Failed"), std::string::npos) << LogText();

    // Freeing with 7 must return 15 and leave the state ExpectAllFreed checks.
    EXPECT_EQ(G_FreeDataGroups(7), 15);
    ExpectAllFreed();
    // The entity services stay installed after the free, but the sprite getter now returns null
    // instead of the freed list.
    EXPECT_EQ(G_GetEntityServices()->pfnGetParticleSprites(), nullptr);
    // A second free on already freed data must leave the same state, so freeing can be repeated.
    G_FreeDataGroups(7);
    ExpectAllFreed();
}

// Loading the GUI group while it is loaded still returns 1 and leaves both flags set. Loading the
// GUI group alone also sets g_bGameDataLoaded. A load with no groups returns 1.
TEST_F(DataGroups, ReloadingALoadedGroupRebuildsIt) {
    ASSERT_EQ(G_LoadDataGroups(DATA_GROUP_GUI), 1);
    ASSERT_EQ(G_LoadDataGroups(DATA_GROUP_GUI), 1);
    EXPECT_TRUE(g_bGuiLoaded);
    EXPECT_TRUE(g_bGameDataLoaded);
    EXPECT_EQ(G_LoadDataGroups(0), 1);
}

// An item model whose objects are named as given, "stockmovement" among them or not.
void WriteItemModel(const std::string& sPath, const std::vector<std::string>& aNames) {
    // Every object gets the same two position keys and the quad mesh. When a failing ASSERT inside
    // this void helper fires, it ends only the helper, not the calling test.
    modeltest::MeshSpec mesh = modeltest::QuadMesh();
    std::vector<modeltest::ObjectSpec> aObjects;
    for (const std::string& s : aNames) {
        modeltest::ObjectSpec o;
        o.sName = s;
        o.posKeys = {{0, 0, 0, 0}, {10, 0, 1, 0}};
        aObjects.push_back(o);
    }
    modeltest::Scene scene({}, {mesh}, aObjects, 10);
    ASSERT_EQ(G_V3DSaveScene(G_PlatFromPosixPath(sPath.c_str()).c_str(), scene.Get()), 1);
}

struct GuiFailureRow {
    const char* szName;
    const char* szLeftOut;                // file of the generated GUI folder not linked
    std::vector<std::string> aItemNames;  // objects of a written item model; empty: the generated one
    // The value G_LoadDataGroups must return for the row.
    int nResult;
    const char* szLine;  // %s: the GUI folder
};

class GuiFailures : public DataGroups, public ::testing::WithParamInterface<GuiFailureRow> {};

TEST_P(GuiFailures, FailWithTheirCode) {
    const GuiFailureRow& row = GetParam();
    // The generated item model is left out of the copy only when the row supplies object names, so
    // that WriteItemModel can write its own model into the gap.
    const std::string sGui = gametest::LinkedCopy(
        gametest::DataTree() + "/gui", m_Dir.File("gui"),
        {row.szLeftOut ? row.szLeftOut : "", row.aItemNames.empty() ? "" : "stock_items.v3d"});
    if (!row.aItemNames.empty()) WriteItemModel(sGui + "/stock_items.v3d", row.aItemNames);
    // Points the GUI directory at the copy, so the load reads the row's files.
    SetDir(&g_pszGuiDir, sGui);
    EXPECT_EQ(G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT), row.nResult);
    EXPECT_FALSE(g_bGuiLoaded);
    EXPECT_FALSE(g_bGameDataLoaded);
    // The %s is replaced with g_pszGuiDir as the program holds it, so the expected line uses the
    // program's path form. Rows without a line check only the result and the cleared flags.
    if (row.szLine) {
        std::string sLine = row.szLine;
        sLine.replace(sLine.find("%s"), 2, g_pszGuiDir);
        EXPECT_NE(LogText().find(sLine), std::string::npos) << LogText();
    }
    // Even after a failed load, a free must still leave every global cleared.
    G_FreeDataGroups(7);
    ExpectAllFreed();
}

// A missing cursor or particle picture returns 23, while a missing box model returns 0. Item
// models with "stockmovement" first or absent also return 0, and no log line is checked for them.
INSTANTIATE_TEST_SUITE_P(
    Rows, GuiFailures,
    ::testing::Values(GuiFailureRow{"NoCursor", "cursor.tga", {}, 23, "Failed loading vital file (%s\\cursor.tga)...\r\n"},
                      GuiFailureRow{"NoParticle", "snowflake.tga", {}, 23, "Failed loading vital file (%s\\snowflake.tga)...\r\n"},
                      GuiFailureRow{"NoBoxModel", "gui_box.v3d", {}, 0, "Failed loading vital file (%s\\gui_box.v3d)...\r\n"},
                      GuiFailureRow{"MovementFirst", nullptr, {"stockmovement", "star", "key"}, 0, nullptr},
                      GuiFailureRow{"NoMovement", nullptr, {"star", "key"}, 0, nullptr}),
    [](const ::testing::TestParamInfo<GuiFailureRow>& info) { return std::string(info.param.szName); });

// ----- Damaged and missing vital files: the stop names the file and says why -----

enum class Damage { Missing, Halved, Garbage };

struct VitalFileRow {
    const char* szName;
    const char* szFolder;  // of the generated tree: "gui", "textures" or "profiles/character"
    const char* szFile;
    Damage eDamage;
    int nResult;
    const char* szLines;  // %s: the file's path as the program names it
};

class VitalFiles : public DataGroups, public ::testing::WithParamInterface<VitalFileRow> {
protected:
    // The folder as links to the generated files, the row's file written damaged (or left out); the
    // directory text that owns the folder points at the copy.
    std::string DamagedCopy(const VitalFileRow& row) {
        namespace fs = std::filesystem;
        // The copy links every file of the folder except the row's file. A Missing row leaves that
        // file absent.
        const std::string sFrom = gametest::DataTree() + "/" + row.szFolder;
        const std::string sTo = gametest::LinkedCopy(sFrom, m_Dir.File(row.szFolder), {row.szFile});
        if (row.eDamage != Damage::Missing) {
            std::string sBytes = vxtest::ReadFileBytes(sFrom + "/" + row.szFile);
            // Halved keeps the first half of the real bytes. Garbage keeps the length but sets
            // byte i to i*131+7 cut to a char; for example, bytes 0, 1 and 2 become 7, 138 and 13
            // (269 - 256).
            if (row.eDamage == Damage::Halved) sBytes.resize(sBytes.size() / 2);
            else for (size_t i = 0; i < sBytes.size(); ++i) sBytes[i] = static_cast<char>(i * 131 + 7);
            EXPECT_TRUE(vxtest::WriteFileBytes(sTo + "/" + row.szFile, sBytes));
        }
        // Profile rows cannot point a directory at the character folder itself. Instead, profiles
        // is copied with "character" left out, so the damaged folder already built at sTo stands
        // in for it, and g_pszProfileDir points at that copy.
        if (std::string(row.szFolder) == "profiles/character") {
            const std::string sProfiles = gametest::LinkedCopy(gametest::DataTree() + "/profiles",
                                                               m_Dir.File("profiles"), {"character"});
            SetDir(&g_pszProfileDir, sProfiles);
        } else {
            SetDir(std::string(row.szFolder) == "gui" ? &g_pszGuiDir : &g_pszTextureDir, sTo);
        }
        // Returned in the program's path form, so that the expected log line matches the path the
        // loader prints.
        return G_PlatFromPosixPath((sTo + "/" + row.szFile).c_str());
    }
};

TEST_P(VitalFiles, StopTheLoadNamingTheFileAndTheReason) {
    const VitalFileRow& row = GetParam();
    const std::string sPath = DamagedCopy(row);
    EXPECT_EQ(G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT), row.nResult);
    // Only the game-data flag is required to stay false here; the GUI flag is not checked.
    EXPECT_FALSE(g_bGameDataLoaded);
    std::string sLines = row.szLines;
    sLines.replace(sLines.find("%s"), 2, sPath);
    EXPECT_NE(LogText().find(sLines), std::string::npos) << LogText();
    G_FreeDataGroups(7);
    ExpectAllFreed();
}

constexpr const char* kMissing = "Failed loading vital file (%s)...\r\n - Reason: the file is missing or cannot be "
                                 "opened (result 23).\r\n";
constexpr const char* kDamaged = "Failed loading vital file (%s)...\r\n - Reason: the file is damaged or incomplete "
                                 "(result 25).\r\n";

// The font width rows expect 23 when the file is missing and 25 when it is halved, with the halved
// row logging its own glyph-width reason. The garbage box model gives 0 with result 26. The
// profile model rows return 0 and log a "Cannot load profile model" line instead of the vital-file
// line.
INSTANTIATE_TEST_SUITE_P(
    Rows, VitalFiles,
    ::testing::Values(
        VitalFileRow{"HalvedPicture", "gui", "border.tga", Damage::Halved, 23, kDamaged},
        VitalFileRow{"HalvedSmallFontSheet", "gui", "tessivar_256.tga", Damage::Halved, 25, kDamaged},
        VitalFileRow{"NoLargeFontSheet", "gui", "tessivar_512.tga", Damage::Missing, 23, kMissing},
        VitalFileRow{"NoSmallFontWidths", "gui", "tessivar_256.fnt", Damage::Missing, 23, kMissing},
        VitalFileRow{"HalvedFontWidths", "gui", "tessivar_256.fnt", Damage::Halved, 25,
                     "Failed loading vital file (%s)...\r\n - Reason: it holds fewer than 256 glyph widths.\r\n"},
        VitalFileRow{"GarbageBoxModel", "gui", "gui_box.v3d", Damage::Garbage, 0,
                     "Failed loading vital file (%s)...\r\n - Reason: the file is not of its kind or of a version "
                     "the program reads (result 26).\r\n"},
        VitalFileRow{"HalvedItemModel", "gui", "stock_items.v3d", Damage::Halved, 0, kDamaged},
        VitalFileRow{"HalvedDefaultTexture", "textures", "default.tga", Damage::Halved, 25, kDamaged},
        VitalFileRow{"NoHudTexture", "gui", "hud_skin.tga", Damage::Missing, 23, kMissing},
        VitalFileRow{"NoProfileModel", "profiles/character", "character.v3d", Damage::Missing, 0,
                     "Cannot load profile model \"%s\": the file is missing or cannot be opened (result 23).\r\n"},
        VitalFileRow{"HalvedProfileModel", "profiles/character", "character.v3d", Damage::Halved, 0,
                     "Cannot load profile model \"%s\": the file is damaged or incomplete (result 25).\r\n"}),
    [](const ::testing::TestParamInfo<VitalFileRow>& info) { return std::string(info.param.szName); });

// A width file of the right size holding random bytes: the font loads (the file has its 256 widths) and the
// log says the widths cannot be right.
TEST_F(DataGroups, FontWidthsWiderThanTheGlyphFrameAreTold) {
    // The copy leaves out the small font's width file, so the 256 computed bytes written below
    // take its place.
    const std::string sGui = gametest::LinkedCopy(gametest::DataTree() + "/gui", m_Dir.File("gui"), {"tessivar_256.fnt"});
    std::string sWidths(256, '\0');
    // Because 131 is odd, i*131+7 taken modulo 256 hits every byte value 0 to 255 exactly once.
    // Only the 17 values 0 to 16 fit the 16-pixel frame, which leaves the 239 wider widths the log
    // must report.
    for (size_t i = 0; i < sWidths.size(); ++i) sWidths[i] = static_cast<char>(i * 131 + 7);
    ASSERT_TRUE(vxtest::WriteFileBytes(sGui + "/tessivar_256.fnt", sWidths));
    SetDir(&g_pszGuiDir, sGui);
    // Clears the log so that only this load's lines are searched.
    ClearLog();
    EXPECT_EQ(G_LoadDataGroups(DATA_GROUP_GUI), 1);
    const std::string sPath = G_PlatFromPosixPath((sGui + "/tessivar_256.fnt").c_str());
    EXPECT_NE(LogText().find("Font widths file (" + sPath + "): 239 of the 256 glyph widths are wider than the "
                             "16-pixel glyph frame; the file looks damaged and text will be spaced wrongly.\r\n"),
              std::string::npos)
        << LogText();
    // The generated large font is whole: nothing said about it.
    EXPECT_EQ(LogText().find("tessivar_512.fnt"), std::string::npos) << LogText();
}

// ----- Sound effects -----

// OpenAL with a device that can make only so many sources: the probe and every later request see the limit.
int s_nSourceLimit = 0;
// The number of sources created through LimitedGenSources and not yet deleted through
// CountedDeleteSources.
int s_nLiveSources = 0;
// Set by a refused request and consumed by the next RefusalError call.
bool s_bRefused = false;
// The real entry points, saved in SetUp, that the hooks forward to and that TearDown puts back.
decltype(&::alGenSources) s_pfnGenSources = nullptr;
decltype(&::alDeleteSources) s_pfnDeleteSources = nullptr;
decltype(&::alGetError) s_pfnGetError = nullptr;

// Refuses the whole request when it would pass the limit, leaving p unwritten. For example, with a
// limit of 3 and 3 sources live, a request for 1 is refused.
void LimitedGenSources(ALsizei n, ALuint* p) {
    if (s_nLiveSources + n > s_nSourceLimit) {
        s_bRefused = true;
        return;
    }
    s_pfnGenSources(n, p);
    s_nLiveSources += n;
}
void CountedDeleteSources(ALsizei n, const ALuint* p) {
    s_pfnDeleteSources(n, p);
    s_nLiveSources -= n;
}
// Always calls the real alGetError first, so the real error state is read and cleared. It then
// reports AL_OUT_OF_MEMORY exactly once after a refusal, in place of the real value.
ALenum RefusalError() {
    const ALenum nReal = s_pfnGetError();
    if (s_bRefused) {
        s_bRefused = false;
        return AL_OUT_OF_MEMORY;
    }
    return nReal;
}

struct SoundRow {
    int nDeviceSources;
    bool bWithJump;
    int nSources;
    int nBuffers;
    const char* szLine;  // expected in the log; null: none of the sound lines
};

class SoundEffects : public DataGroups, public ::testing::WithParamInterface<SoundRow> {
protected:
    // The hooks are swapped into g_OpenALEntryPoints only after both libraries load, and the
    // counters are reset so each row starts with no live sources.
    void SetUp() override {
        DataGroups::SetUp();
        G_SetAudioLibraryNames(nullptr, nullptr);
        ASSERT_EQ(G_LoadOpenAL32(), 1);
        ASSERT_EQ(G_LoadALUT(), 1);
        s_pfnGenSources = g_OpenALEntryPoints.alGenSources;
        s_pfnDeleteSources = g_OpenALEntryPoints.alDeleteSources;
        s_pfnGetError = g_OpenALEntryPoints.alGetError;
        g_OpenALEntryPoints.alGenSources = LimitedGenSources;
        g_OpenALEntryPoints.alDeleteSources = CountedDeleteSources;
        g_OpenALEntryPoints.alGetError = RefusalError;
        s_nLiveSources = 0;
        s_bRefused = false;
    }
    // Frees the data and destroys the playback while the counting hooks are still installed, then
    // restores the real entry points before the base teardown.
    void TearDown() override {
        G_FreeDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT);
        if (g_pPlayback) g_pPlayback->Destroy();
        delete g_pPlayback;
        g_pPlayback = nullptr;
        g_OpenALEntryPoints.alGenSources = s_pfnGenSources;
        g_OpenALEntryPoints.alDeleteSources = s_pfnDeleteSources;
        g_OpenALEntryPoints.alGetError = s_pfnGetError;
        DataGroups::TearDown();
    }
    // The limit is set before the playback is created, so that its Init already meets the limited
    // device.
    void OpenDevice(int nSources) {
        s_nSourceLimit = nSources;
        g_pPlayback = new CPlayback();
        ASSERT_EQ(g_pPlayback->Init(nullptr), 1);
    }
};

// Counts the entries of g_SoundBuffers that hold a valid buffer.
int LiveBuffers() {
    int n = 0;
    for (const CAudioBuffer& b : g_SoundBuffers) n += b.IsValid() ? 1 : 0;
    return n;
}

TEST_P(SoundEffects, FollowTheDevice) {
    const SoundRow& row = GetParam();
    // Without jump.wav, the sound directory points at a copy that leaves that file out.
    if (!row.bWithJump) SetDir(&g_pszSoundDir, gametest::LinkedCopy(gametest::DataTree() + "/sounds", m_Dir.File("sounds"), {"jump.wav"}));
    g_bAudioEnable = 1;
    // Every live source must come out with this value as its AL_GAIN.
    g_fAudioFXVolume = 0.5f;
    OpenDevice(row.nDeviceSources);
    ASSERT_EQ(G_LoadGameData(), 1) << LogText();
    EXPECT_EQ(g_nSoundSourceCount, row.nSources);
    // There are 25 sounds whenever any source exists, and none when there is no source.
    EXPECT_EQ(g_nSoundCount, row.nSources ? 25 : 0);
    EXPECT_EQ(LiveBuffers(), row.nBuffers);
    // Sources below the row's count must be valid, and every slot above it up to SOUND_SOURCE_MAX
    // must be invalid.
    for (int i = 0; i < SOUND_SOURCE_MAX; ++i) {
        EXPECT_EQ(g_SoundSources[i].IsValid(), i < row.nSources) << i;
        if (i < row.nSources) {
            float fGain = 0;
            g_OpenALEntryPoints.alGetSourcef(g_SoundSources[i].GetHandle(), AL_GAIN, &fGain);
            EXPECT_EQ(fGain, 0.5f);
        }
    }
    if (row.szLine) {
        EXPECT_NE(LogText().find(row.szLine), std::string::npos) << LogText();
    } else {
        // Rows without a line must log neither the wav skip nor the source-limit message.
        EXPECT_EQ(LogText().find("wavs"), std::string::npos) << LogText();
        EXPECT_EQ(LogText().find("(Max:"), std::string::npos) << LogText();
    }
    // Freed after audio was switched off: no name stays alive.
    g_bAudioEnable = 0;
    // Even with audio switched off at free time, every buffer and source must be released.
    G_FreeGameData();
    EXPECT_EQ(LiveBuffers(), 0);
    for (const CAudioSource& s : g_SoundSources) EXPECT_FALSE(s.IsValid());
    // Zero live sources shows that each created source was deleted through the counting hook.
    EXPECT_EQ(s_nLiveSources, 0);
}

// A device with 8 sources gives 4 sources and logs nothing. Devices with 4 and 3 sources log the
// limit and keep 4 and 3. A device with 2 sources loads no sources and no buffers. A missing
// jump.wav leaves 24 buffers and names index 4 in the log.
INSTANTIATE_TEST_SUITE_P(
    Rows, SoundEffects,
    ::testing::Values(SoundRow{8, true, 4, 25, nullptr},
                      SoundRow{4, true, 4, 25, "This device can't handle how many sources we want! (Max: 4).\r\n"},
                      SoundRow{3, true, 3, 25, "This device can't handle how many sources we want! (Max: 3).\r\n"},
                      SoundRow{2, true, 0, 0, "Not loading wavs, not enough audio sources.\r\n"},
                      SoundRow{8, false, 4, 24, "Unable to create audio buffer (Index: 4, File: jump.wav).\r\n"}));

// Audio is off from the fixture, yet the source count is still 4 while no buffer is created.
TEST_F(DataGroups, AudioOffStillLoads) {
    ASSERT_EQ(G_LoadGameData(), 1);
    EXPECT_EQ(g_nSoundSourceCount, 4);
    EXPECT_EQ(LiveBuffers(), 0);
    EXPECT_NE(LogText().find("Not loading wavs, playback device is not available.\r\n"), std::string::npos);
}

}  // namespace
