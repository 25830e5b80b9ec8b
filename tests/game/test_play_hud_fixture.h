// Screens drawn into the draw recorder: a display of 800 x 600 under the virtual display, the generated GUI
// and game data loaded, and every recorded draw kept (texts and texture names copied).
#ifndef TEST_PLAY_HUD_FIXTURE_H
#define TEST_PLAY_HUD_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_text.h"
#include "game/entities/ent_services.h"
#include "game/play/play_items.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "tests/game/display_fixture.h"

namespace hudtest {

// One recorded draw with what it pointed at copied.
struct DRAWN_TYPE {
    VX_DRAW_RECORD_TYPE r;
    std::string sTexture;  // the texture's file name without its folder ("hud_skin.tga")
    std::string sText;
};

inline void Keep(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
    DRAWN_TYPE d = {*pRecord, "", pRecord->szText ? pRecord->szText : ""};
    const std::string sFile = pRecord->szTextureFile ? pRecord->szTextureFile : "";
    const size_t nSlash = sFile.find_last_of("\\/");
    d.sTexture = nSlash == std::string::npos ? sFile : sFile.substr(nSlash + 1);
    d.r.szText = nullptr;
    d.r.szTextureFile = nullptr;
    static_cast<std::vector<DRAWN_TYPE>*>(pUser)->push_back(d);
}

class ScreenFixture : public gametest::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        m_bOldAudio = g_bAudioEnable;
        g_bAudioEnable = 0;
        VX_VIDEO_MODE_TYPE mode = {800, 600, 32, 60, 0, 0};
        ASSERT_EQ(g_pRenderer->DispChange(&mode), 1);
        ASSERT_EQ(g_pRenderer->DispGetSize().x, 800);
        ASSERT_EQ(G_LoadDataGroups(DATA_GROUP_GUI), 1) << LogText();
        G_InitInventory(&g_Inventory);
    }
    void TearDown() override {
        G_SetDrawRecorder(nullptr, nullptr);
        G_FreeDataGroups(DATA_GROUP_GUI);
        G_SetEntityServices(nullptr);
        G_InitInventory(&g_Inventory);
        g_bAudioEnable = m_bOldAudio;
        DisplayFixture::TearDown();
    }

    void Record() {
        m_aDrawn.clear();
        G_SetDrawRecorder(Keep, &m_aDrawn);
    }
    void StopRecording() { G_SetDrawRecorder(nullptr, nullptr); }

    // The recorded screen quads of a texture, in order.
    std::vector<DRAWN_TYPE> Quads(const std::string& sTexture) const {
        std::vector<DRAWN_TYPE> a;
        for (const DRAWN_TYPE& d : m_aDrawn)
            if (d.r.nKind == VX_DRAW_RECORD_QUAD_2D && d.sTexture == sTexture) a.push_back(d);
        return a;
    }
    // The recorded texts, in order.
    std::vector<DRAWN_TYPE> Texts() const {
        std::vector<DRAWN_TYPE> a;
        for (const DRAWN_TYPE& d : m_aDrawn)
            if (d.r.nKind == VX_DRAW_RECORD_TEXT) a.push_back(d);
        return a;
    }
    const DRAWN_TYPE* FindText(const std::string& sText) const {
        for (const DRAWN_TYPE& d : m_aDrawn)
            if (d.r.nKind == VX_DRAW_RECORD_TEXT && d.sText == sText) return &d;
        return nullptr;
    }
    std::vector<DRAWN_TYPE> OfKind(int32_t nKind) const {
        std::vector<DRAWN_TYPE> a;
        for (const DRAWN_TYPE& d : m_aDrawn)
            if (d.r.nKind == nKind) a.push_back(d);
        return a;
    }

    std::vector<DRAWN_TYPE> m_aDrawn;

private:
    uint8_t m_bOldAudio = 0;
};

// Expects a quad's rectangle.
inline void ExpectRect(const DRAWN_TYPE& d, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(d.r.afRect[0], x);
    EXPECT_FLOAT_EQ(d.r.afRect[1], y);
    EXPECT_FLOAT_EQ(d.r.afRect[2], w);
    EXPECT_FLOAT_EQ(d.r.afRect[3], h);
}

// Expects a quad's sheet picture: u from u0 to u1, v from v0 (bottom) to v1 (top).
inline void ExpectSheet(const DRAWN_TYPE& d, float u0, float u1, float v0, float v1) {
    const float aExpected[4][2] = {{u0, v1}, {u0, v0}, {u1, v1}, {u1, v0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.r.aCoords[i].u, aExpected[i][0], 1e-5f) << "corner " << i;
        EXPECT_NEAR(d.r.aCoords[i].v, aExpected[i][1], 1e-5f) << "corner " << i;
    }
}

}  // namespace hudtest

#endif
