// The generated data tree: the generator gives the same bytes on every run, every file the game loads is
// there under its lower-case name, and each one reads back through the engine's own loaders (pictures,
// fonts, sounds, music and models), with the pictures where the game samples them and the object names
// and frame counts the game looks up.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/vxc_strfunc.h"
#include "engine/audio/vx_oggstream.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "engine/render/vx_image.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_text.h"
#include "engine/render/vx_texture.h"
#include "engine/render/vx_tga.h"
#include "engine/scene/vx_v3d.h"
#include "platform/plat_file.h"
#include "tests/common/child_process.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_render_fixture.h"

namespace fs = std::filesystem;

namespace {

// The folder of the test program, where the build put the programs and the data tree.
std::string BinFolder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }
std::string DataFile(const std::string& sRelative) { return BinFolder() + "/" + sRelative; }
std::string Sys(const std::string& sRelative) { return G_PlatFromPosixPath(DataFile(sRelative).c_str()); }

// ----- what the game loads -------------------------------------------------------------------------------

const char* const kSounds[] = {
    "click.wav",      "hot.wav",         "gamestart.wav",    "badpass.wav",        "jump.wav",
    "hurt.wav",       "death.wav",       "attack_mace1.wav", "attack_mace2.wav",   "attack_magicshot.wav",
    "attack_cannon.wav", "give_star.wav", "give_key.wav",    "give_potion.wav",    "give_any.wav",
    "beatchapter.wav", "beatchapterstat.wav", "demo_done.wav", "tessivar.wav",     "guide.wav",
    "enemy_hit.wav",  "enemy_death.wav", "lock_locked.wav",  "lock_open.wav",      "bounce.wav",
};

const char* const kMusic[] = {"sounds/music_gardens.ogg", "sounds/music_twilight.ogg", "sounds/music_ending.ogg"};

// Pictures loaded with the GUI options (driver's depth, full size, alpha channel): 32-bit sheets.
const char* const kGuiPictures[] = {
    "gui/tessivar_256.tga", "gui/tessivar_512.tga", "gui/border.tga",   "gui/texts.tga",    "gui/scrolling.tga",
    "gui/cursor.tga",       "gui/controls.tga",     "gui/company.tga",  "gui/twinkle.tga",  "gui/gradient.tga",
    "gui/airbubble.tga",    "gui/fireball.tga",     "gui/snowflake.tga", "gui/hud_skin.tga", "textures/cannon_shot.tga",
};

// An enemy model: the kind's object names (the body part first) and the highest frame the kind plays.
struct EnemyModel {
    const char* szStem;
    bool bLevels;
    int nHighestFrame;
    std::vector<std::string> aParts;
};

const std::vector<EnemyModel>& EnemyModels() {
    static const std::vector<EnemyModel> models = {
        {"maneater", true, 380, {"upheadbase", "uphead1", "uphead2"}},
        {"flying_eye", true, 10, {"feeye"}},
        {"mushroom", true, 120, {"mushtop", "mushstalk"}},
        {"chest", false, 0, {"chest", "chestlock"}},
        {"knight", true, 156, {"knight_helmet", "knight_armor", "knight_sword"}},
        {"snake", true, 153, {"snake_body_head", "snake_tail"}},
        {"porcupine", true, 120, {"por_tail01", "pork_ass", "object"}},
        {"turtle", true, 181, {"turtle_shell"}},
        {"vineclimber", true, 60, {"body", "leg01", "leg02", "leg03", "leg04", "leg05", "leg06"}},
        {"bumblebee", true, 7, {"bee_body"}},
        {"hand", true, 60, {"palm01", "finger01", "finger02", "finger03", "finger04", "finger05"}},
        {"corpse", true, 140, {"tailbone", "left_arm", "torso"}},
        {"swampmonster", true, 160, {"torso"}},
        {"jelly", true, 120, {"jelly"}},
        {"joker", true, 130, {"head", "chest"}},
        {"lion", true, 160, {"head"}},
    };
    return models;
}

std::vector<std::string> EnemyPaths(const EnemyModel& e) {
    const std::string sFolder = std::string("profiles/") + e.szStem + "/" + e.szStem;
    if (!e.bLevels) return {sFolder + ".v3d"};
    return {sFolder + "1.v3d", sFolder + "2.v3d", sFolder + "3.v3d"};
}

const char* const kCharacterParts[] = {
    "head",       "helmet",    "armor",      "torso",  "bicep_left", "forearm_left", "bicep_right",
    "forearm_right", "thigh_left", "boot_left", "thigh_right", "boot_right", "cape", "wing_left",
    "wing_right", "mace",      "handle",     "spike",  "link",       "cannon",       "shield",
    "orient_right",
};

const char* const kStockItems[] = {
    "star",   "goldenstar", "mindstone", "key",       "redpotion", "purplepotion", "boots",
    "gauntlet", "lantern",  "wings",     "lighttunic", "heavytunic", "mace",       "magicshot",
    "cannon", "sunstone1",  "sunstone2", "sunstone3", "sunstone4", "mshandle",     "mslink",
    "msspike", "prcork",    "prglass",   "prpotion",  "ppcork",    "ppglass",      "pppotion",
};

// Every file the game names, relative to the program's folder.
std::vector<std::string> NamedFiles() {
    std::vector<std::string> files(std::begin(kGuiPictures), std::end(kGuiPictures));
    for (const char* s : {"gui/tessivar_256.fnt", "gui/tessivar_512.fnt", "gui/gui_box.v3d", "gui/stock_items.v3d",
                          "textures/default.tga", "profiles/character/character.v3d", "profiles/fairy/fairy.v3d"})
        files.push_back(s);
    for (const char* s : kSounds) files.push_back(std::string("sounds/") + s);
    for (const char* s : kMusic) files.push_back(s);
    for (const EnemyModel& e : EnemyModels())
        for (const std::string& s : EnemyPaths(e)) files.push_back(s);
    return files;
}

// Runs the generator (beside this program) into the folder; its exit code.
int RunGenerator(const std::string& sFolder) {
    std::string sProgram = BinFolder() + "/somnara_datagen.x86_64";
    std::string sTarget = sFolder;
    char* aArgs[] = {sProgram.data(), sTarget.data(), nullptr};
    vxtest::ChildEnvironment env;
    pid_t pid = 0;
    if (posix_spawn(&pid, sProgram.c_str(), nullptr, nullptr, aArgs, env.Get()) != 0) return -1;
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus)) return -1;
    return WEXITSTATUS(nStatus);
}

// Every regular file below the folder, by relative path.
std::map<std::string, std::string> TreeBytes(const std::string& sRoot) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(sRoot))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), sRoot).generic_string()] = vxtest::ReadFileBytes(entry.path().string());
    return files;
}

}  // namespace

// ----- the generator --------------------------------------------------------------------------------------

TEST(DataGenerator, TwoRunsGiveTheSameBytesAndEveryNamedFile) {
    // The build ran the same generator into the folder beside the programs; this is the second run. The
    // build's manifest (compared below) lists every file of its run with its size.
    vxtest::TempDir first;
    ASSERT_EQ(RunGenerator(first.Path()), 0);
    const auto a = TreeBytes(first.Path());
    for (const auto& [sName, sBytes] : a)
        EXPECT_TRUE(vxtest::ReadFileBytes(DataFile(sName)) == sBytes) << sName << " differs between two runs";
    ASSERT_TRUE(a.count("data_manifest.txt"));
    const std::string& sManifest = a.at("data_manifest.txt");

    size_t nTotal = 0;
    for (const auto& [sName, sBytes] : a) {
        nTotal += sBytes.size();
        if (sName == "data_manifest.txt") continue;
        // Lower-case names with an extension and no blank; every file listed with its size.
        EXPECT_TRUE(std::none_of(sName.begin(), sName.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) || c == ' '; }))
            << sName;
        EXPECT_NE(fs::path(sName).extension().string(), "") << sName;
        EXPECT_NE(sManifest.find(sName + "\t" + std::to_string(sBytes.size()) + "\t"), std::string::npos) << sName;
    }
    EXPECT_LT(nTotal, 10u * 1024u * 1024u);
    for (const std::string& sName : NamedFiles()) EXPECT_TRUE(a.count(sName)) << sName << " is missing";
    // The empty folders of the tree.
    for (const char* szFolder : {"maps", "ls", "game"}) EXPECT_TRUE(fs::is_directory(first.Path() + "/" + szFolder)) << szFolder;
    // The build's own run made the same files.
    EXPECT_EQ(vxtest::ReadFileBytes(DataFile("data_manifest.txt")), sManifest);
}

TEST(DataGenerator, ANewRunRemovesOnlyWhatTheLastOneListed) {
    vxtest::TempDir root;
    const std::string sTree = root.File("bin");
    ASSERT_EQ(RunGenerator(sTree), 0);
    const std::string sManifest = vxtest::ReadFileBytes(sTree + "/data_manifest.txt");
    // A file an earlier version made and listed, a file someone else put in the tree, and listed names
    // that lie outside the data folders.
    ASSERT_TRUE(vxtest::WriteFileBytes(sTree + "/gui/old_picture.tga", "old"));
    ASSERT_TRUE(vxtest::WriteFileBytes(sTree + "/maps/my_map.txt", "mine"));
    ASSERT_TRUE(vxtest::WriteFileBytes(root.File("outside.txt"), "outside"));
    ASSERT_TRUE(vxtest::WriteFileBytes(sTree + "/notes.txt", "notes"));
    ASSERT_TRUE(vxtest::WriteFileBytes(sTree + "/data_manifest.txt", sManifest + "gui/old_picture.tga\t3\t0\n" +
                                                                          "../outside.txt\t7\t0\n" +
                                                                          "gui/../../outside.txt\t7\t0\n" +
                                                                          "notes.txt\t5\t0\n" + root.File("outside.txt") +
                                                                          "\t7\t0\n"));
    ASSERT_EQ(RunGenerator(sTree), 0);
    EXPECT_FALSE(fs::exists(sTree + "/gui/old_picture.tga"));
    EXPECT_TRUE(fs::exists(sTree + "/maps/my_map.txt"));
    EXPECT_TRUE(fs::exists(sTree + "/notes.txt"));
    EXPECT_TRUE(fs::exists(root.File("outside.txt")));
    // The manifest lists what the generator made, not what else lies in the tree.
    EXPECT_EQ(vxtest::ReadFileBytes(sTree + "/data_manifest.txt"), sManifest);
}

// ----- pictures -------------------------------------------------------------------------------------------

namespace {

// The share of pixels with some alpha inside a rectangle of texture coordinates (v from the bottom).
double InkShare(const CImage& image, float u0, float u1, float v0, float v1) {
    const int w = image.GetWidth(), h = image.GetHeight();
    const int x0 = static_cast<int>(u0 * w + 0.5f), x1 = static_cast<int>(u1 * w + 0.5f);
    const int y0 = static_cast<int>(v0 * h + 0.5f), y1 = static_cast<int>(v1 * h + 0.5f);
    int nInk = 0, nAll = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++nAll) nInk += image.GetPixels()[(static_cast<size_t>(y) * w + x) * 4 + 3] > 0;
    return nAll ? static_cast<double>(nInk) / nAll : 0.0;
}

struct Picture {
    const char* szFile;
    const char* szWhat;
    float u0, u1, v0, v1;
};

// Texture coordinates of pixels of a 512 x 512 sheet given as x, y from the bottom, width, height.
Picture Hud(const char* szWhat, float x, float y, float w, float h) {
    return {"gui/hud_skin.tga", szWhat, x / 512, (x + w) / 512, y / 512, (y + h) / 512};
}

}  // namespace

TEST(DataPictures, EveryPictureLiesWhereTheGameSamplesIt) {
    std::vector<Picture> pictures = {
        // The interface quads of the menu pages on "texts.tga".
        {"gui/texts.tga", "quad 1", 0.5f, 0.75f, 0.625f, 0.75f},    {"gui/texts.tga", "quad 2", 0.5f, 0.75f, 0.5f, 0.625f},
        {"gui/texts.tga", "quad 3", 0, 0.25f, 0.625f, 0.75f},       {"gui/texts.tga", "quad 4", 0, 0.25f, 0.5f, 0.625f},
        {"gui/texts.tga", "quad 5", 0.25f, 0.5f, 0.625f, 0.75f},    {"gui/texts.tga", "quad 6", 0.25f, 0.5f, 0.5f, 0.625f},
        {"gui/texts.tga", "quad 7", 0.75f, 1, 0.875f, 1},           {"gui/texts.tga", "quad 8", 0.75f, 1, 0.75f, 0.875f},
        {"gui/texts.tga", "quad 9", 0.25f, 0.5f, 0.875f, 1},        {"gui/texts.tga", "quad 10", 0.25f, 0.5f, 0.75f, 0.875f},
        {"gui/texts.tga", "quad 11", 0, 0.25f, 0.875f, 1},          {"gui/texts.tga", "quad 12", 0, 0.25f, 0.75f, 0.875f},
        {"gui/texts.tga", "quad 13", 0.5f, 0.75f, 0.875f, 1},       {"gui/texts.tga", "quad 14", 0.5f, 0.75f, 0.75f, 0.875f},
        {"gui/texts.tga", "quad 15 (title)", 0, 0.916f, 0.088f, 0.375f},
        {"gui/texts.tga", "quad 16", 0.75f, 1, 0.6375f, 0.75f},     {"gui/texts.tga", "quad 17", 0.75f, 1, 0.5125f, 0.625f},
        {"gui/texts.tga", "quad 18", 0, 0.25f, 0.375f, 0.5f},       {"gui/texts.tga", "quad 19", 0.25f, 0.5f, 0.375f, 0.5f},
        {"gui/texts.tga", "quad 20", 0.5f, 0.75f, 0.375f, 0.5f},    {"gui/texts.tga", "quad 21", 0.75f, 1, 0.375f, 0.5f},
        {"gui/texts.tga", "quad 22", 0, 0.2509f, 0, 0.082f},        {"gui/texts.tga", "quad 23", 0.2509f, 0.5018f, 0, 0.082f},
        // Password digits on "border.tga".
        {"gui/border.tga", "digit 0", 0.0429f, 0.1953f, 0.0419f, 0.1943f},
        {"gui/border.tga", "digit 1", 0.2949f, 0.4472f, 0.0419f, 0.1943f},
        {"gui/border.tga", "digit 2", 0.5507f, 0.7031f, 0.0419f, 0.1943f},
        {"gui/border.tga", "digit 3", 0.7958f, 0.9482f, 0.0419f, 0.1943f},
        // Widgets on "controls.tga".
        {"gui/controls.tga", "check box checked", 0.0078f, 0.2178f, 0.7822f, 0.9922f},
        {"gui/controls.tga", "check box clear", 0.2265f, 0.4375f, 0.7822f, 0.9922f},
        {"gui/controls.tga", "selector bar", 0.0398f, 0.6874f, 0.4374f, 0.6093f},
        {"gui/controls.tga", "button bar", 0.0312f, 0.6874f, 0.0389f, 0.2186f},
        {"gui/controls.tga", "button bar highlighted", 0.0312f, 0.6874f, 0.2342f, 0.4139f},
        {"gui/controls.tga", "slider track", 0.0312f, 0.6874f, 0.6639f, 0.7733f},
        {"gui/controls.tga", "slider knob", 0.4921f, 0.539f, 0.8047f, 0.9766f},
        {"gui/cursor.tga", "cursor", 0, 0.25f, 0.75f, 1},
        {"gui/company.tga", "splash", 0, 1, 0, 1},
        {"gui/scrolling.tga", "background", 0, 1, 0, 1},
        // HUD rectangles.
        Hud("bottom bar", 0, 473, 512, 39),        Hud("health", 128, 432, 324, 8),
        Hud("mace", 10, 420, 31, 32),             Hud("magic shot", 45, 420, 31, 32),
        Hud("cannon", 80, 420, 31, 32),           Hud("whole sunstone", 315, 346, 32, 32),
        Hud("counter panel", 9, 309, 136, 102),   Hud("lantern", 154, 387, 15, 22),
        Hud("gauntlet", 178, 387, 17, 20),        Hud("boots", 203, 387, 26, 20),
        Hud("wings", 235, 387, 26, 20),           Hud("guide portrait", 9, 203, 136, 102),
        Hud("guide call", 169, 266, 57, 39),      Hud("story 0", 143, 102, 128, 100),
        Hud("story 1", 143, 9, 128, 93),          Hud("story 2", 277, 102, 128, 100),
        Hud("story 3", 277, 9, 128, 93),
    };
    for (int n = 0; n < 4; ++n) pictures.push_back(Hud("sunstone piece", 171.0f + 36 * n, 346, 32, 32));

    std::map<std::string, CImage> images;
    for (const Picture& p : pictures) {
        CImage& image = images[p.szFile];
        if (!image.GetPixels()) {
            ASSERT_EQ(G_LoadTGA(Sys(p.szFile).c_str(), &image), 1) << p.szFile;
            ASSERT_EQ(image.GetDepth(), 32) << p.szFile;
        }
        EXPECT_GT(InkShare(image, p.u0, p.u1, p.v0, p.v1), 0.2) << p.szFile << ": " << p.szWhat;
    }
    // The middle of the frame stays clear, so the menu shows through it.
    EXPECT_LT(InkShare(images["gui/border.tga"], 0.2f, 0.8f, 0.4f, 0.85f), 0.01);
}

// The menu draws the cursor trilinear with the texture's repeat wrap (at 800 x 600 a 32-pixel picture is
// drawn 25 pixels wide, so two mipmap levels are mixed): ink on one edge of the picture came back as a thin
// line along the opposite edge of the drawn square, beside the arrow. Its outer two pixels stay clear, and
// the arrow's tip still lies at the corner.
TEST(DataPictures, TheCursorKeepsItsEdgesClear) {
    CImage image;
    ASSERT_EQ(G_LoadTGA(Sys("gui/cursor.tga").c_str(), &image), 1);
    const float fEdge = 2.0f / static_cast<float>(image.GetWidth());
    EXPECT_EQ(InkShare(image, 0, fEdge, 0, 1), 0.0) << "left edge";
    EXPECT_EQ(InkShare(image, 1 - fEdge, 1, 0, 1), 0.0) << "right edge";
    EXPECT_EQ(InkShare(image, 0, 1, 0, fEdge), 0.0) << "bottom edge";
    EXPECT_EQ(InkShare(image, 0, 1, 1 - fEdge, 1), 0.0) << "top edge";
    EXPECT_GT(InkShare(image, fEdge, 2 * fEdge, 1 - 2 * fEdge, 1 - fEdge), 0.0) << "the tip";
}

TEST(DataPictures, SizesAndDepths) {
    std::vector<std::pair<std::string, int>> files;  // name and the depth it must have (0: 24 or 32)
    for (const char* s : kGuiPictures) files.emplace_back(s, 32);
    files.emplace_back("textures/default.tga", 0);
    for (const auto& entry : fs::recursive_directory_iterator(DataFile("profiles")))
        if (entry.path().extension() == ".tga") files.emplace_back(fs::relative(entry.path(), BinFolder()).string(), 0);
    for (const auto& [sName, nDepth] : files) {
        VX_TGA_HEADER_TYPE header;
        ASSERT_EQ(G_LoadTGAHeader(Sys(sName).c_str(), &header), 1) << sName;
        EXPECT_EQ(header.nWidth, header.nHeight) << sName;
        EXPECT_EQ(header.nWidth & (header.nWidth - 1), 0) << sName << " is not a power of two";
        if (nDepth) EXPECT_EQ(header.nBitsPerPixel, nDepth) << sName;
        else EXPECT_TRUE(header.nBitsPerPixel == 24 || header.nBitsPerPixel == 32) << sName;
    }
    VX_TGA_HEADER_TYPE hud;
    ASSERT_EQ(G_LoadTGAHeader(Sys("gui/hud_skin.tga").c_str(), &hud), 1);
    EXPECT_EQ(hud.nWidth, 512);
}

namespace {

class DataRender : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(), 1);
    }
};

}  // namespace

TEST_F(DataRender, EveryPictureLoadsIntoATexture) {
    for (const char* s : kGuiPictures) {
        CTexture texture;
        EXPECT_EQ(texture.CreateFromFile(m_pRenderer.get(), Sys(s).c_str(), VX_TEXTURE_LOAD_DEPTH_DEFAULT,
                                         VX_TEXTURE_LOAD_QUALITY_FULL, VX_TEXTURE_LOAD_SOURCE_ALPHA),
                  1)
            << s;
    }
    std::vector<std::string> colour = {"textures/default.tga"};
    for (const auto& entry : fs::recursive_directory_iterator(DataFile("profiles")))
        if (entry.path().extension() == ".tga") colour.push_back(fs::relative(entry.path(), BinFolder()).string());
    for (const std::string& s : colour) {
        CTexture texture;
        EXPECT_EQ(texture.CreateFromFile(m_pRenderer.get(), Sys(s).c_str(), VX_TEXTURE_LOAD_DEPTH_DEFAULT,
                                         VX_TEXTURE_LOAD_QUALITY_FULL, VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1)
            << s;
    }
}

TEST_F(DataRender, BothFontsLoadWithInkAndWidths) {
    struct Font {
        const char* szName;
        int nFrame;
    };
    for (const Font& f : {Font{"tessivar_256", 16}, Font{"tessivar_512", 32}}) {
        const std::string sSheet = std::string("gui/") + f.szName + ".tga";
        const std::string sWidths = vxtest::ReadFileBytes(DataFile(std::string("gui/") + f.szName + ".fnt"));
        CTexturePool pool(4);
        CText text;
        ASSERT_EQ(text.LoadFont(Sys(sSheet).c_str(), Sys(std::string("gui/") + f.szName + ".fnt").c_str(),
                                static_cast<uint16_t>(f.nFrame), m_pRenderer.get(), &pool),
                  1)
            << f.szName;
        text.Destroy();
        pool.Destroy();

        ASSERT_EQ(sWidths.size(), 256u) << f.szName;
        CImage sheet;
        ASSERT_EQ(G_LoadTGA(Sys(sSheet).c_str(), &sheet), 1);
        ASSERT_EQ(sheet.GetWidth(), 16 * f.nFrame);
        // Glyph n: row n / 16, column n % 16 from the top left.
        auto ink = [&](int n) {
            const float u0 = (n % 16) / 16.0f, v1 = 1.0f - (n / 16) / 16.0f;
            return InkShare(sheet, u0, u0 + 1.0f / 16, v1 - 1.0f / 16, v1);
        };
        for (int n : {0x95, int{'A'}, int{'g'}, int{'z'}, int{'0'}, 0xE9, 0x80}) {
            EXPECT_GT(ink(n), 0.0) << f.szName << " code " << n;
            EXPECT_GT(static_cast<uint8_t>(sWidths[static_cast<size_t>(n)]), 0) << f.szName << " code " << n;
            EXPECT_LE(static_cast<uint8_t>(sWidths[static_cast<size_t>(n)]), f.nFrame) << f.szName << " code " << n;
        }
        for (int n : {0x01, 0x0A, 0x7F, 0x81, 0x9D}) {
            EXPECT_EQ(ink(n), 0.0) << f.szName << " code " << n;
            EXPECT_EQ(sWidths[static_cast<size_t>(n)], 0) << f.szName << " code " << n;
        }
        EXPECT_GT(static_cast<uint8_t>(sWidths[' ']), 0) << "a blank still advances";
        EXPECT_EQ(ink(' '), 0.0);
        EXPECT_GT(static_cast<uint8_t>(sWidths['W']), static_cast<uint8_t>(sWidths['i'])) << "proportional widths";
    }
}

// ----- sounds and music -----------------------------------------------------------------------------------

namespace {

class DataAudio : public ::testing::Test {
protected:
    void SetUp() override {
        G_SetAudioLibraryNames(nullptr, nullptr);
        ASSERT_EQ(G_LoadOpenAL32(), 1);
        ASSERT_EQ(G_LoadALUT(), 1);
        ASSERT_EQ(m_Playback.Init(nullptr), 1);
    }
    CPlayback m_Playback;
};

}  // namespace

TEST_F(DataAudio, EveryEffectLoadsIntoABuffer) {
    for (const char* s : kSounds) {
        const std::string sName = std::string("sounds/") + s;
        CAudioBuffer buffer;
        ASSERT_EQ(m_Playback.CreateBufferFromWAVFile(&buffer, Sys(sName).c_str()), 1) << sName;
        EXPECT_EQ(buffer.GetFrequency(), 22050) << sName;
        EXPECT_EQ(buffer.GetChannels(), 1) << sName;
        EXPECT_EQ(buffer.GetBits(), 16) << sName;
        const double fSeconds = buffer.GetSize() / 2.0 / 22050.0;
        EXPECT_GT(fSeconds, 0.01) << sName;
        if (std::string(s) != "tessivar.wav") {
            EXPECT_LT(fSeconds, 1.0) << sName;
        }
    }
}

TEST_F(DataAudio, EveryMusicPieceStreams) {
    for (const char* s : kMusic) {
        COggVorbisStream music;
        ASSERT_EQ(music.CreateStream(&m_Playback, Sys(s).c_str(), 4, 16384, 50), 1) << s;
        ASSERT_EQ(music.GetStream()->StartStreaming(), 1) << s;
        EXPECT_EQ(music.GetChannels(), 1) << s;
        EXPECT_EQ(music.GetFrequency(), 22050) << s;
        music.GetStream()->StopStreaming();
    }
}

// ----- models ---------------------------------------------------------------------------------------------

namespace {

// A model read with the scene loader and built into an engine model.
class LoadedModel {
public:
    explicit LoadedModel(const std::string& sRelative) : m_Pool(64) {
        memset(&m_Scene, 0, sizeof(m_Scene));
        m_nLoad = G_V3DLoadScene(Sys(sRelative).c_str(), &m_Scene);
        if (m_nLoad == 1) m_nCreate = m_Model.CreateFromV3D(&m_Scene, &m_Pool, false);
    }
    ~LoadedModel() {
        m_Model.Destroy();
        G_V3DFreeScene(&m_Scene);
        m_Pool.Destroy();
    }
    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;

    bool Ok() const { return m_nLoad == 1 && m_nCreate == 1; }
    const VX_V3D_SCENE_TYPE& Scene() const { return m_Scene; }
    const CModel& Model() const { return m_Model; }
    CModel& Model() { return m_Model; }
    std::string Name(int nObject) const { return m_Scene.pStrings[m_Scene.pObjects[nObject].nName].szText; }
    // Index of the first object whose name matches the wild-card pattern, -1 when none.
    int Match(const char* szPattern) const {
        for (int i = 0; i < m_Scene.nObjectCount; ++i)
            if (G_StrCmpWild(Name(i).c_str(), szPattern)) return i;
        return -1;
    }
    // Every object has one material and mapping coordinates.
    void ExpectMaterialsAndMapping(const std::string& sWhat) const {
        for (int i = 0; i < m_Scene.nObjectCount; ++i) {
            EXPECT_GE(m_Scene.pObjects[i].nMaterial, 0) << sWhat << " " << Name(i);
            EXPECT_GT(m_Scene.pMeshes[m_Scene.pObjects[i].nMesh].nTexCoordCount, 0) << sWhat << " " << Name(i);
        }
    }

private:
    VX_V3D_SCENE_TYPE m_Scene;
    CTexturePool m_Pool;
    CModel m_Model;
    int m_nLoad = 0, m_nCreate = 0;
};

}  // namespace

TEST(DataModels, CharacterHasItsPartsTagsAndFrames) {
    LoadedModel m("profiles/character/character.v3d");
    ASSERT_TRUE(m.Ok());
    for (const char* s : kCharacterParts) EXPECT_GE(m.Model().FindObjectByName(s), 0) << s;
    // The hit box, body and foot tags, each matched by the pattern the body bounds use.
    for (const char* szPattern : {"*%h*", "*%b*", "*%f*"}) EXPECT_GE(m.Match(szPattern), 0) << szPattern;
    EXPECT_GE(m.Model().GetFrameCount(), 1000);
    EXPECT_LT(m.Scene().nTriangleCount, 500);
    m.ExpectMaterialsAndMapping("character");
    // The arms have keys of their own within the animation table's ranges (walk 2-61, mace swing 301-311).
    const VX_V3D_OBJECT_TYPE& arm = m.Scene().pObjects[m.Model().FindObjectByName("bicep_right")];
    auto hasKeyIn = [&](int nFirst, int nLast) {
        for (int k = 0; k < arm.nRotKeyCount; ++k)
            if (arm.pRotKeys[k].nFrame >= nFirst && arm.pRotKeys[k].nFrame <= nLast) return true;
        return false;
    };
    EXPECT_TRUE(hasKeyIn(2, 61));
    EXPECT_TRUE(hasKeyIn(301, 311));
    EXPECT_TRUE(hasKeyIn(1000, 1000));
}

namespace {

// The Mace's object in the character model, moved by the right arm's orientation tag as the game moves it;
// -1 when either is missing.
int MaceOnTheArm(LoadedModel* pModel) {
    const int nMace = pModel->Model().FindObjectByName("mace");
    const int nOrient = pModel->Model().FindObjectByName("orient_right");
    if (nMace < 0 || nOrient < 0 || pModel->Model().ReplaceObjectKeys(nMace, nOrient, true, true, false) != 1) return -1;
    return nMace;
}

// The enemy model of that stem in the table.
const EnemyModel* EnemyModelOf(const char* szStem) {
    const auto it = std::find_if(EnemyModels().begin(), EnemyModels().end(),
                                 [&](const EnemyModel& e) { return std::string(e.szStem) == szStem; });
    return it == EnemyModels().end() ? nullptr : &*it;
}

// The box around the kind's body parts at frame 0, as the game takes it for the enemy's body.
CAABB BodyAtRest(LoadedModel* pEnemy, const EnemyModel& kind) {
    CAABB body(CVector3(1e37f, 1e37f, 1e37f), CVector3(-1e37f, -1e37f, -1e37f));
    for (const std::string& sPart : kind.aParts) {
        const int n = pEnemy->Model().FindObjectByName(sPart.c_str());
        if (n >= 0) body.AddBox(pEnemy->Model().GetObjectAABB(n, 0));
    }
    return body;
}

}  // namespace

// The game moves the Mace with the right arm's orientation tag; over a swing its box must come down low
// enough to strike an enemy standing on the ground (the lowest kinds are about a unit high) and still reach
// a crate's height.
TEST(DataModels, TheMaceSwingReachesFromOverheadToTheGround) {
    LoadedModel m("profiles/character/character.v3d");
    ASSERT_TRUE(m.Ok());
    const int nMace = MaceOnTheArm(&m);
    ASSERT_GE(nMace, 0);
    for (const auto& [nFirst, nLast] : {std::pair{301, 311}, std::pair{315, 325}}) {
        float fLowest = 1e9f, fHighest = -1e9f;
        for (int f = nFirst; f <= nLast; ++f) {
            const CAABB box = m.Model().GetObjectAABB(nMace, f);
            fLowest = std::min(fLowest, box.min.y);
            fHighest = std::max(fHighest, box.max.y);
        }
        EXPECT_LT(fLowest, 0.9f) << nFirst;
        EXPECT_GT(fHighest, 1.8f) << nFirst;
    }
}

// The Mace must strike the low ground enemies (the level puts the Snake and the Porcupine in her way for it):
// each of them standing just in front of her or a little way off, its body turned along the track as the walkers turn it, is
// overlapped by the Mace's box in some frame of either swing. In the character's own frame she faces +z;
// an enemy turned along the track lies with its length on z and its depth across x.
TEST(DataModels, TheMaceSwingStrikesTheLowGroundEnemiesJustInFrontOfHer) {
    LoadedModel m("profiles/character/character.v3d");
    ASSERT_TRUE(m.Ok());
    const int nMace = MaceOnTheArm(&m);
    ASSERT_GE(nMace, 0);
    constexpr float kHerFront = 0.35f;  // half the length of her body box along the track
    for (const char* szStem : {"snake", "porcupine", "turtle", "mushroom"}) {
        const EnemyModel* pKind = EnemyModelOf(szStem);
        ASSERT_NE(pKind, nullptr) << szStem;
        LoadedModel enemy(EnemyPaths(*pKind).front());
        ASSERT_TRUE(enemy.Ok()) << szStem;
        const CAABB body = BodyAtRest(&enemy, *pKind);
        for (const float fGap : {0.05f, 0.45f}) {
            const float fNear = kHerFront + fGap, fFar = fNear + (body.max.z - body.min.z);
            bool bStruck = false;
            for (const auto& [nFirst, nLast] : {std::pair{301, 311}, std::pair{315, 325}})
                for (int f = nFirst; f < nLast; ++f) {  // the last frame ends the swing without striking
                    const CAABB mace = m.Model().GetObjectAABB(nMace, f);
                    bStruck = bStruck || (mace.min.z < fFar && mace.max.z > fNear && mace.min.y < body.max.y &&
                                          mace.max.y > body.min.y && mace.min.x < body.max.x && mace.max.x > body.min.x);
                }
            EXPECT_TRUE(bStruck) << szStem << " " << fGap << " in front of her (body y " << body.min.y << ".."
                                 << body.max.y << ", across " << body.min.x << ".." << body.max.x << ")";
        }
    }
}

// The flyers, the Vine Climber and the two shooting kinds keep their body box unturned: the game takes the
// box of the body parts at frame 0 and moves it by the first part's matrix at the current frame, while the
// drawn model is turned along the track. So the body must lie across the path (z = 0, where she walks) in
// every frame, and the ground shooters' within her height, or she can neither strike nor touch them.
TEST(DataModels, TheUnturnedBodiesLieAcrossThePathInEveryFrame) {
    constexpr float kHerHeight = 1.6f;
    const std::pair<const char*, bool> kinds[] = {
        {"flying_eye", false}, {"bumblebee", false}, {"vineclimber", false}, {"lion", true}, {"swampmonster", true}};
    for (const auto& [szStem, bOnTheGround] : kinds) {
        const EnemyModel* pKind = EnemyModelOf(szStem);
        ASSERT_NE(pKind, nullptr) << szStem;
        for (const std::string& sPath : EnemyPaths(*pKind)) {
            LoadedModel enemy(sPath);
            ASSERT_TRUE(enemy.Ok()) << sPath;
            const int nBody = enemy.Model().FindObjectByName(pKind->aParts.front().c_str());
            ASSERT_GE(nBody, 0) << sPath;
            const CAABB atRest = BodyAtRest(&enemy, *pKind);
            for (int f = 0; f <= pKind->nHighestFrame; ++f) {
                const CMatrix* pPart = enemy.Model().GetObjectMatrix(nBody, f);
                ASSERT_NE(pPart, nullptr);
                CAABB body = atRest;
                body.Transform(*pPart);
                const bool bAcross = body.min.z < 0.0f && body.max.z > 0.0f;
                const bool bReached = !bOnTheGround || (body.min.y < kHerHeight && body.max.y > 0.2f);
                ASSERT_TRUE(bAcross && bReached)
                    << sPath << " frame " << f << ": body x " << body.min.x << ".." << body.max.x << ", y "
                    << body.min.y << ".." << body.max.y << ", z " << body.min.z << ".." << body.max.z;
            }
        }
    }
}

TEST(DataModels, GuideAndMenuModels) {
    LoadedModel fairy("profiles/fairy/fairy.v3d");
    ASSERT_TRUE(fairy.Ok());
    EXPECT_GE(fairy.Model().GetFrameCount(), 59);
    EXPECT_GE(fairy.Model().FindObjectByName("wing_left"), 0);
    fairy.ExpectMaterialsAndMapping("fairy");

    LoadedModel box("gui/gui_box.v3d");
    ASSERT_TRUE(box.Ok());
    ASSERT_GE(box.Scene().nObjectCount, 1);
    box.ExpectMaterialsAndMapping("gui_box");
    // Object 0 is the unit panel.
    const VX_V3D_MESH11& panel = box.Scene().pMeshes[box.Scene().pObjects[0].nMesh];
    EXPECT_NEAR(panel.vMax.x - panel.vMin.x, 1.0f, 1e-4f);
    EXPECT_NEAR(panel.vMax.y - panel.vMin.y, 1.0f, 1e-4f);

    LoadedModel items("gui/stock_items.v3d");
    ASSERT_TRUE(items.Ok());
    for (const char* s : kStockItems) EXPECT_GE(items.Model().FindObjectByName(s), 0) << s;
    const int nMovement = items.Model().FindObjectByName("stockmovement");
    EXPECT_GE(nMovement, 1);
    EXPECT_LT(nMovement, items.Scene().nObjectCount);
    EXPECT_GE(items.Model().GetFrameCount(), 60);
    EXPECT_GT(items.Scene().pObjects[nMovement].nRotKeyCount, 2) << "the items spin";
    items.ExpectMaterialsAndMapping("stock_items");
}

TEST(DataModels, EveryEnemyHasItsKindsPartsAndFrames) {
    for (const EnemyModel& e : EnemyModels())
        for (const std::string& sPath : EnemyPaths(e)) {
            LoadedModel m(sPath);
            ASSERT_TRUE(m.Ok()) << sPath;
            ASSERT_GT(m.Scene().nObjectCount, 0) << sPath;
            EXPECT_EQ(m.Name(0), e.aParts[0]) << sPath << ": the body part comes first";
            for (const std::string& s : e.aParts) EXPECT_GE(m.Model().FindObjectByName(s.c_str()), 0) << sPath << " " << s;
            EXPECT_GE(m.Model().GetFrameCount(), e.nHighestFrame) << sPath;
            EXPECT_LT(m.Scene().nTriangleCount, 500) << sPath;
            m.ExpectMaterialsAndMapping(sPath);
        }
}
