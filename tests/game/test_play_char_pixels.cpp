// The character drawn by the renderer under the virtual display: the pixels read back from the frame show
// it where it stands, and nowhere else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/vx_renderer.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_ase_convert.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_profiles.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "tests/common/char_scene_writer.h"
#include "tests/common/test_util.h"
#include "tests/game/game_harness.h"

namespace {

// The orthographic view: 8 x 6 world units on the harness's 800 x 600 window, 100 pixels a unit.
constexpr float VIEW_HALF_WIDTH = 4.0f;
constexpr float VIEW_HALF_HEIGHT = 3.0f;
constexpr int PIXELS_PER_UNIT = 100;
constexpr VX_COLOR_RGBA_TYPE CLEAR = {0.2f, 0.4f, 0.6f, 1.0f};

class CharacterPixels : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(StartDisplay());
        m_pOldProfileDir = g_pszProfileDir;
        m_pOldPool = g_pGameTexturePool;
        std::string sDir = "Z:" + m_Dir.Path();
        for (char& c : sDir)
            if (c == '/') c = '\\';
        std::snprintf(m_szProfileDir, sizeof(m_szProfileDir), "%s", sDir.c_str());
        g_pszProfileDir = m_szProfileDir;
        g_pGameTexturePool = &m_Pool;
        G_InitInventory(&g_Inventory);
        G_ResetCharacter();

        const std::string sFolder = m_Dir.File("character");
        std::filesystem::create_directories(sFolder);
        ASSERT_TRUE(vxtest::WriteFileBytes(sFolder + "/character.ase", vxtest::CharacterSceneAse()));
        ASSERT_EQ(1, G_ASEToV3D((sFolder + "/character.ase").c_str(), (sFolder + "/character.v3d").c_str(), nullptr));
        ASSERT_EQ(1, G_LoadCharacterProfile(&g_CharacterProfile));
        ASSERT_EQ(1, G_InitCharacterDrawOptions());
        g_GameState = GAME_STATE_PLAYING;
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_STAND);
    }

    void TearDown() override {
        G_FreeProfileSlot(&g_CharacterProfile);
        G_ResetCharacter();
        G_InitInventory(&g_Inventory);
        g_GameState = 0;
        g_pszProfileDir = m_pOldProfileDir;
        g_pGameTexturePool = m_pOldPool;
        GameHarness::TearDown();
    }

    // Clears the frame and draws the character standing at (x, 0, 0) in the orthographic view.
    void DrawAt(float x) {
        G_GetCharacterMovement()->current.vPosition = CVector3(x, 0.0f, 0.0f);
        G_UpdateCharacterAnimation();
        CRenderer& r = *g_pRenderer;
        r.ProjOrtho(-VIEW_HALF_WIDTH, VIEW_HALF_WIDTH, -VIEW_HALF_HEIGHT, VIEW_HALF_HEIGHT, -50.0f, 50.0f);
        r.MatMode(VX_MATRIX_MODELVIEW);
        r.MatIdentity();
        r.ClearColor(CLEAR);
        r.Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH);
        G_SetDrawTexturePool(&m_Pool);
        G_PrepareCharacterDraw();
        ASSERT_EQ(1, G_DrawCharacter());
    }

    // Whether the pixel at world point (x, y) of the view differs from the clear colour.
    bool DrawnAt(float x, float y) {
        const int px = static_cast<int>((x + VIEW_HALF_WIDTH) * PIXELS_PER_UNIT);
        const int py = static_cast<int>((y + VIEW_HALF_HEIGHT) * PIXELS_PER_UNIT);
        uint8_t a[4] = {};
        g_pRenderer->ScreenRead(px, py, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, a);
        const auto Near = [](uint8_t n, float f) { return std::abs(n - f * 255.0f) <= 2.0f; };
        return !(Near(a[0], CLEAR.r) && Near(a[1], CLEAR.g) && Near(a[2], CLEAR.b));
    }

    vxtest::TempDir m_Dir;
    char m_szProfileDir[SHELL_DIR_SIZE] = {};
    char* m_pOldProfileDir = nullptr;
    CTexturePool* m_pOldPool = nullptr;
    CTexturePool m_Pool{64};
};

TEST_F(CharacterPixels, TheCharacterIsDrawnWhereItStands) {
    // The test scene's parts are a column 0.2 wide from height 0.15 to 1.3 over the character's position.
    for (float x : {1.5f, -2.0f}) {
        SCOPED_TRACE(x);
        DrawAt(x);
        EXPECT_TRUE(DrawnAt(x, 0.7f));
        EXPECT_TRUE(DrawnAt(x, 0.3f));
        EXPECT_FALSE(DrawnAt(x, 2.0f));   // above its head
        EXPECT_FALSE(DrawnAt(x + 0.5f, 0.7f));
        EXPECT_FALSE(DrawnAt(-x, 0.7f));  // where the other position was
    }
}

}  // namespace
