// The options pages' logic: remapping and Defaults, the audio page's Apply, the video page's sliders and
// Apply, on the menu fixture (no display: the content origin lies at L 302, T 159.6).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/vx_input.h"
#include "game/shell/shell_dirs.h"
#include "tests/game/test_play_menu_fixture.h"

namespace {

using menutest::Commands;

// The content box's left edge: a 420-wide box centred on the 1024-wide virtual screen gives (1024
// - 420) / 2 = 302.
constexpr float kL = (1024.0f - 420.0f) / 2.0f;
// The top edge is 30 % of the height the 236-tall box leaves free: (768 - 236) * 0.3 = 159.6. That
// value is fractional, so ClickContent rounds to whole pixels.
constexpr float kT = (768.0f - 236.0f) * 0.3f;

// Runs each options test on the menu fixture with the default key bindings in force, and gives the
// program's own bindings back afterwards.
class OptionsTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Saved before G_InitInputActions and the reset to defaults, so TearDown restores what the
        // program held before the test.
        for (int i = 0; i < SHELL_BINDING_COUNT; ++i) m_aSavedBindings[i] = g_aKeyBindings[i];
        G_InitInputActions();
        for (int i = 0; i < SHELL_BINDING_COUNT; ++i) g_aKeyBindings[i] = g_aDefaultKeyBindings[i];
    }
    void TearDown() override {
        for (int i = 0; i < SHELL_BINDING_COUNT; ++i) g_aKeyBindings[i] = m_aSavedBindings[i];
        MenuFixture::TearDown();
    }
    // A click at a content place (display pixels from the content origin).
    void ClickContent(float dx, float dy, int nButton = MENU_BUTTON_LEFT) {
        // Rounds to the nearest display pixel. For dx 150 on row 0, x is 302 + 150 + 0.5 = 452.5,
        // so 452, and y is 159.6 + 14.08 + 0.5, so 174. The Frame lets the menu act on the posted
        // click.
        Click(static_cast<int>(kL + dx + 0.5f), static_cast<int>(kT + dy + 0.5f), nButton);
        Frame();
    }
    // The centre of remap row r of the key column.
    static float RowY(int nRow) { return 6.0f + (static_cast<float>(nRow) + 0.5f) * 210.0f / 13.0f; }

    // Rows and actions are numbered apart, so the row is turned into its action first and the
    // label is read at that action's index.
    const char* Label(int nRow) const { return G_GetControlsPage()->aszLabels[G_GetControlsRowAction(nRow)]; }

    INPUT_BINDING m_aSavedBindings[SHELL_BINDING_COUNT] = {};
};

// Each case clicks its row's key column, checks that the page waits with "..." as the label, then
// sends one release. The binding holds a key code as it is, 0x4000 plus the button for the mouse,
// or 0x2000 plus the code for the joypad.
TEST_F(OptionsTest, ARemapTakesTheNextReleasedKeyMouseButtonOrJoypadCode) {
    struct Case {
        const char* szWhat;
        int nRow;
        uint32_t nMessage;  // the release that finishes the remap; 0: the joypad code nKey let go
        PLAT_WPARAM nKey;
        INPUT_BINDING nBinding;
    } const aCases[] = {
        {"key J on Jump", 5, WM_KEYUP, 'J', 'J'},
        {"key Q on Left", 0, WM_KEYUP, 'Q', 'Q'},
        {"right button on Fly", 9, WM_RBUTTONUP, 0, 0x4002},
        {"left button on Camera Default", 12, WM_LBUTTONUP, 0, 0x4000},
        {"joypad button 3 on row 4", 4, 0, VX_JOYPAD_CODE_BUTTON + 2, 0x2000 | (VX_JOYPAD_CODE_BUTTON + 2)},
    };
    GoTo(MENU_PAGE_CONTROLS);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        ClickContent(150, RowY(c.nRow));
        ASSERT_EQ(G_GetControlsPage()->bWaiting, 1);
        EXPECT_EQ(G_GetControlsPage()->nRemapRow, c.nRow);
        EXPECT_STREQ(Label(c.nRow), "...");
        // Mouse and key releases go through the window's message path. The joypad release is
        // posted as an input event straight to g_pInput.
        if (c.nMessage) Post(c.nMessage, c.nKey, Point(10, 10));
        else g_pInput->PostEvent(VX_INPUT_EVENT_JOYPADUP, static_cast<int>(c.nKey), CInput::m_pInit);
        Frame();
        EXPECT_EQ(G_GetControlsPage()->bWaiting, 0);
        const int nAction = G_GetControlsRowAction(c.nRow);
        EXPECT_EQ(g_aKeyBindings[nAction], c.nBinding);
        // The flag bits pick the name table and the low byte is the index, so the label must equal
        // that table's name; for example, 0x4002 reads mouse name 2.
        const char* szName = c.nBinding & 0x4000   ? g_pInput->GetMouseString(c.nBinding & 0xFF)
                             : c.nBinding & 0x2000 ? g_pInput->GetJoypadString(c.nBinding & 0xFF)
                                                   : g_pInput->GetKeyboardString(c.nBinding);
        ASSERT_NE(szName, nullptr);
        EXPECT_STREQ(Label(c.nRow), szName);
    }
    EXPECT_EQ(g_GameState, MENU_PAGE_CONTROLS);  // the mouse releases were taken by the remap
}

TEST_F(OptionsTest, TheLowestPixelRowOfTheKeyColumnStartsNothing) {
    GoTo(MENU_PAGE_CONTROLS);
    // Calls the page's click handler with unrounded positions to test the edge exactly. 216 = 6 +
    // 210 lies just past row 12 and starts nothing, while 215 still falls inside it.
    G_ClickControlsPage(kL + 150.0f, kT + 216.0f, MENU_BUTTON_LEFT);
    EXPECT_EQ(G_GetControlsPage()->bWaiting, 0);
    G_ClickControlsPage(kL + 150.0f, kT + 215.0f, MENU_BUTTON_LEFT);
    EXPECT_EQ(G_GetControlsPage()->bWaiting, 1);
    EXPECT_EQ(G_GetControlsPage()->nRemapRow, 12);
}

TEST_F(OptionsTest, DefaultsRestoresAllThirteenRows) {
    // Binds every row to 'Z' so that a restored row can be told apart from one left alone.
    for (int nRow = 0; nRow < CONTROLS_ROW_COUNT; ++nRow) g_aKeyBindings[G_GetControlsRowAction(nRow)] = 'Z';
    GoTo(MENU_PAGE_CONTROLS);
    EXPECT_STREQ(Label(3), "Z");
    // The button at (350, 216), which on this page restores the defaults.
    ClickContent(350, 216);
    for (int nRow = 0; nRow < CONTROLS_ROW_COUNT; ++nRow) {
        SCOPED_TRACE(nRow);
        const int nAction = G_GetControlsRowAction(nRow);
        EXPECT_EQ(g_aKeyBindings[nAction], g_aDefaultKeyBindings[nAction]);
        EXPECT_STREQ(Label(nRow), g_pInput->GetKeyboardString(g_aDefaultKeyBindings[nAction]));
    }
    // Defaults ends with the click sound.
    EXPECT_EQ(m_aSounds.back(), SOUND_CLICK);
}

TEST_F(OptionsTest, EnableJoypadChangesOnlyItsOwnMark) {
    GoTo(MENU_PAGE_CONTROLS);
    INPUT_BINDING aBefore[SHELL_BINDING_COUNT];
    for (int i = 0; i < SHELL_BINDING_COUNT; ++i) aBefore[i] = g_aKeyBindings[i];
    // The mark starts set. The click at (238, 18) clears it and must leave every binding as copied
    // into aBefore.
    EXPECT_EQ(G_GetControlsPage()->bJoypad, 1);
    ClickContent(238, 18);
    EXPECT_EQ(G_GetControlsPage()->bJoypad, 0);
    for (int i = 0; i < SHELL_BINDING_COUNT; ++i) EXPECT_EQ(g_aKeyBindings[i], aBefore[i]);
    EXPECT_STREQ(G_GetControlsPage()->szJoypadCaption, "No joypads found.");
}

TEST_F(OptionsTest, AudioApplyWritesTheVariablesFromThePendingValues) {
    // Without a playback device the page shows its error text, but its pending values still start from the
    // settings (Apply must not turn the sound off or reset the volumes).
    const float fOldMusic = g_fAudioMusicVolume, fOldFx = g_fAudioFXVolume;
    // A named device, so that Apply's write of the empty name shows.
    std::snprintf(g_szAudioDevice, sizeof(g_szAudioDevice), "%s", "Some Device");
    GoTo(MENU_PAGE_AUDIO);
    // The sliders start at dx 140 and a full track is 152 pixels: 38 / 152 = 0.25 and 114 / 152 =
    // 0.75.
    ClickContent(140 + 38, 78);   // music slider at a quarter
    ClickContent(140 + 114, 110); // sound slider at three quarters
    ClickContent(16, 20);         // sound off
    EXPECT_EQ(g_fAudioMusicVolume, fOldMusic);  // pending until Apply
    ClickContent(350, 216);
    EXPECT_FLOAT_EQ(g_fAudioMusicVolume, 0.25f);
    EXPECT_FLOAT_EQ(g_fAudioFXVolume, 0.75f);
    EXPECT_EQ(g_bAudioPlay, 0);
    EXPECT_STREQ(g_szAudioDevice, "");  // no initialised playback: the default device
    // The fixture restores only the audio switches, so the volumes are put back here.
    g_fAudioMusicVolume = fOldMusic;
    g_fAudioFXVolume = fOldFx;
    g_bAudioPlay = 1;
}

// Apply without any change must give back exactly the values the settings held, since the page's
// pending values start from them.
TEST_F(OptionsTest, AnUnchangedAudioApplyWithoutADeviceKeepsTheSettings) {
    const float fOldMusic = g_fAudioMusicVolume, fOldFx = g_fAudioFXVolume;
    g_fAudioMusicVolume = 0.9f;
    g_fAudioFXVolume = 0.3f;
    GoTo(MENU_PAGE_AUDIO);
    ClickContent(350, 216);
    EXPECT_EQ(g_bAudioPlay, 1);
    EXPECT_EQ(g_fAudioMusicVolume, 0.9f);
    EXPECT_EQ(g_fAudioFXVolume, 0.3f);
    g_fAudioMusicVolume = fOldMusic;
    g_fAudioFXVolume = fOldFx;
}

TEST_F(OptionsTest, GammaChangesAtOnceAndDesiredFramesSpanSixtyToUnlimited) {
    const float fOldGamma = g_fVideoGamma;
    const uint16_t nOldFps = g_nDesiredFPS;
    GoTo(MENU_PAGE_VIDEO);
    // The gamma slider writes g_fVideoGamma on the click itself, with no Apply.
    G_ClickVideoPage(kL + 340.0f + 48.0f, kT + 48.0f, MENU_BUTTON_LEFT);
    EXPECT_FLOAT_EQ(g_fVideoGamma, 1.5f);
    struct Case {
        float dx;
        uint16_t nFrames;
    } const aCases[] = {{172, 60}, {324, 9999}, {248, 5029}};
    for (const Case& c : aCases) {
        G_ClickVideoPage(kL + c.dx, kT + 90.0f, MENU_BUTTON_LEFT);
        EXPECT_EQ(G_GetVideoPage()->nDesiredFrames, c.nFrames) << c.dx;
    }
    // The new frame count stays pending until Apply.
    EXPECT_EQ(g_nDesiredFPS, nOldFps);
    ClickContent(350, 216);
    EXPECT_EQ(g_nDesiredFPS, 5029);
    // Apply writes the count and asks for a video reset through the spy command.
    EXPECT_EQ(Commands(), std::vector<std::string>{"vidreset"});
    ClickContent(350, 216);  // unchanged: vidreset again
    EXPECT_EQ(Commands().size(), 2u);
    g_fVideoGamma = fOldGamma;
    g_nDesiredFPS = nOldFps;
}

TEST_F(OptionsTest, TextureQualityAndFilterStepBothWaysAndWrap) {
    const uint8_t nOldQuality = g_nTexQuality, nOldFilter = g_nTexFilter;
    // Quality 2 shows High and filter 1 shows Trilinear.
    g_nTexQuality = 2;
    g_nTexFilter = 1;
    GoTo(MENU_PAGE_VIDEO);
    EXPECT_STREQ(G_GetVideoPage()->szQuality, "High");
    EXPECT_STREQ(G_GetVideoPage()->szFilter, "Trilinear");
    ClickContent(250, 156);  // forward from High wraps to Low
    EXPECT_STREQ(G_GetVideoPage()->szQuality, "Low");
    // Right clicks step back: Low to High, then High to Normal, which Apply stores as 1.
    ClickContent(250, 156, MENU_BUTTON_RIGHT);
    ClickContent(250, 156, MENU_BUTTON_RIGHT);
    EXPECT_STREQ(G_GetVideoPage()->szQuality, "Normal");
    // A forward step from Trilinear gives Bilinear, which Apply stores as 0.
    ClickContent(250, 184);
    EXPECT_STREQ(G_GetVideoPage()->szFilter, "Bilinear");
    ClickContent(350, 216);
    EXPECT_EQ(g_nTexQuality, 1);
    EXPECT_EQ(g_nTexFilter, 0);
    g_nTexQuality = nOldQuality;
    g_nTexFilter = nOldFilter;
}

TEST_F(OptionsTest, TabsChangePagesAndTheOwnTabStaysLit) {
    GoTo(MENU_PAGE_AUDIO);
    // The pointer is off every tab, so only the page's own tab can be lit. All four flags start
    // opposite to the expected result, so each one must be written.
    Move(10, 10);
    Frame();
    bool bControls = true, bAudio = false, bVideo = true, bBack = true;
    G_GetOptionsTabHover(&bControls, &bAudio, &bVideo, &bBack);
    EXPECT_TRUE(bAudio);
    EXPECT_FALSE(bControls || bVideo || bBack);
    Click(526, 588);  // its own tab: nothing
    Frame();
    EXPECT_FALSE(G_IsMenuFading());
    // The Video tab. The Frame handles the click and Settle waits for the fade it starts.
    Click(806, 588);
    Frame();
    Settle();
    EXPECT_EQ(g_GameState, MENU_PAGE_VIDEO);
    Click(514, 672);  // Back
    Frame();
    Settle();
    EXPECT_EQ(g_GameState, MENU_PAGE_MAIN);
}

}  // namespace
