// The hurt flash on the generated enemy models: each kind's model, loaded by its own loader from the data
// tree and drawn as the game draws an enemy (the map's draw options, or their hurt copy while it blinks),
// seen from in front under a light; the flash must show on what the player sees of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_texture.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/play/play_profiles.h"
#include "game/shell/shell_data.h"
#include "game/world/world_map.h"
#include "tests/game/display_fixture.h"

namespace {

// The view: x from -2 to 2 and y from -1 to 2 on the fixture's 320 x 240 window, looking along -z at the
// model's front (an enemy's model faces +z).
constexpr int kWidth = 320, kHeight = 240;

class EnemyHurtFlash : public gametest::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        if (HasFatalFailure()) return;
        m_pOldPool = g_pGameTexturePool;
        g_pGameTexturePool = &m_Pool;
        // The options a lit map draws its solid objects and enemies with; SetDrawOptions makes the copy a
        // hurt enemy blinks with.
        VX_DRAW_OPTIONS_TYPE options = {};
        options.color = VX_COLOR_RGBA_TYPE{1.0f, 1.0f, 1.0f, 1.0f};
        options.nFlags = 0x1C08 | 0x18200;
        options.nFlags2 = 3;
        m_pMap->SetDrawOptions(&options);
        m_Material.fOpacity = 1.0f;
        G_SetDrawRenderer(g_pRenderer);
        G_SetDefaultDrawOps(m_pMap->GetDrawOptions());
        G_SetDefaultDrawMaterial(&m_Material);
        G_SetDrawTexturePool(&m_Pool);
        G_DefRendererParams();
    }
    void TearDown() override {
        G_FreeProfileSlot(&m_Slot);
        G_SetDefaultDrawOps(nullptr);
        G_SetDefaultDrawMaterial(nullptr);
        G_SetDrawTexturePool(nullptr);
        G_SetDrawRenderer(nullptr);
        g_pGameTexturePool = m_pOldPool;
        DisplayFixture::TearDown();
    }

    // The model drawn at its first frame with the options; the frame's pixels (RGBA, rows from the bottom).
    std::vector<uint8_t> Draw(VX_DRAW_OPTIONS_TYPE* pOptions) {
        CRenderer& r = *g_pRenderer;
        r.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        r.Clear(static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH));
        r.ProjOrtho(-2.0f, 2.0f, -1.0f, 2.0f, -50.0f, 50.0f);
        r.MatMode(VX_MATRIX_MODELVIEW);
        r.MatIdentity();
        // The dusk garden's ambient and a sun from above the camera's side, as the levels light them.
        r.LightAmbient({0.35f, 0.3f, 0.4f, 1.0f});
        r.LightSetPos(VX_LIGHT_0, CVector4(0.0f, 30.0f, 20.0f, 0.0f));
        r.LightSetDiffuse(VX_LIGHT_0, {0.9f, 0.9f, 0.9f, 1.0f});
        r.LightSetAmbient(VX_LIGHT_0, {0.0f, 0.0f, 0.0f, 1.0f});
        r.LightEnable(VX_LIGHT_0, true);
        G_EnemyDrawModel(m_Slot.pModel, CVector3(0.0f, 0.0f, 0.0f), 0, pOptions, nullptr);
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        r.ScreenRead(0, 0, kWidth, kHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    std::unique_ptr<CGameMap> m_pMap = std::make_unique<CGameMap>();
    VX_MATERIAL_TYPE m_Material = {};
    CTexturePool m_Pool{256};
    CTexturePool* m_pOldPool = nullptr;
    PROFILE_TYPE m_Slot = {};
};

// Every kind, seen from in front: while it blinks, nearly all of what shows of it is lighter than it is
// between blinks. A part of a plain colour took no flash: the Lionhead's head and mane, the face the player
// meets, stayed as they were while only the body behind them blinked.
TEST_F(EnemyHurtFlash, WhatShowsOfEveryKindLightensWhileItBlinks) {
    for (uint8_t nKind = 0; nKind < ENEMY_KINDS; ++nKind) {
        SCOPED_TRACE(G_GetEnemyName(nKind));
        G_FreeProfileSlot(&m_Slot);
        ASSERT_EQ(VXC_RESULT_OK, G_GetEnemyProfileLoader(nKind)(1, &m_Slot));
        const std::vector<uint8_t> plain = Draw(m_pMap->GetDrawOptions());
        const std::vector<uint8_t> blink = Draw(m_pMap->GetHurtDrawOptions());
        size_t nShown = 0, nLighter = 0;
        for (size_t i = 0; i < plain.size(); i += 4) {
            const int nPlain = plain[i] + plain[i + 1] + plain[i + 2];
            if (nPlain == 0) continue;  // the clear colour: nothing of the model
            ++nShown;
            if (blink[i] + blink[i + 1] + blink[i + 2] >= nPlain + 60) ++nLighter;
        }
        ASSERT_GT(nShown, 200u) << "too little of the model in view";
        const double fShare = static_cast<double>(nLighter) / static_cast<double>(nShown);
        std::fprintf(stderr, "%-14s %5zu pixels shown, %.2f of them lighter while it blinks\n", G_GetEnemyName(nKind),
                     nShown, fShare);
        EXPECT_GT(fShare, 0.9);
    }
}

}  // namespace
