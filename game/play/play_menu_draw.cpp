// The front end's drawing: the splash, the menu pages with their scrolling background, buttons, texts and
// widgets, the pointer and the version text. Everything is read from the menu state each frame; only the
// background scroll survives between frames.
#include <cstdio>

#include "core/vxc_timer.h"
#include "engine/audio/vx_playback.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_text.h"
#include "game/play/play_frame.h"
#include "game/play/play_hud.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_menu_internal.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_subsystems.h"

namespace {

// DrawVersion draws this text in the upper left corner on every menu page frame, but not on the
// splash.
const char* const kVersion = "1.00.1007 Demo - Win32/x86";

// A picture of the "texts.tga" sheet: u and v ranges plain, and the highlighted ranges.
struct SHEET_PICTURE_TYPE {
    float u0, u1, v0, v1;     // plain
    float hu0, hu1, hv0, hv1; // highlighted
};

// The plain and highlighted ranges are the same, because DrawTitle always asks for the plain
// picture.
constexpr SHEET_PICTURE_TYPE kTitle = {0.0f, 0.916f, 0.088f, 0.375f, 0.0f, 0.916f, 0.088f, 0.375f};
// For most buttons the highlighted picture is the plain one's u range one row higher: plain v
// 0.875 to 1, highlighted v 0.75 to 0.875.
constexpr SHEET_PICTURE_TYPE kPlay = {0.25f, 0.5f, 0.875f, 1.0f, 0.25f, 0.5f, 0.75f, 0.875f};
constexpr SHEET_PICTURE_TYPE kOptions = {0.0f, 0.25f, 0.875f, 1.0f, 0.0f, 0.25f, 0.75f, 0.875f};
constexpr SHEET_PICTURE_TYPE kQuit = {0.5f, 0.75f, 0.875f, 1.0f, 0.5f, 0.75f, 0.75f, 0.875f};
// Restart keeps its v range and moves its highlighted picture one picture width along u (0.2509)
// instead.
constexpr SHEET_PICTURE_TYPE kRestart = {0.0f, 0.2509f, 0.0f, 0.082f, 0.2509f, 0.5018f, 0.0f, 0.082f};
constexpr SHEET_PICTURE_TYPE kBack = {0.75f, 1.0f, 0.875f, 1.0f, 0.75f, 1.0f, 0.75f, 0.875f};
constexpr SHEET_PICTURE_TYPE kTabControls = {0.25f, 0.5f, 0.625f, 0.75f, 0.25f, 0.5f, 0.5f, 0.625f};
constexpr SHEET_PICTURE_TYPE kTabAudio = {0.0f, 0.25f, 0.625f, 0.75f, 0.0f, 0.25f, 0.5f, 0.625f};
constexpr SHEET_PICTURE_TYPE kTabVideo = {0.5f, 0.75f, 0.625f, 0.75f, 0.5f, 0.75f, 0.5f, 0.625f};
constexpr SHEET_PICTURE_TYPE kContinue = {0.75f, 1.0f, 0.6375f, 0.75f, 0.75f, 1.0f, 0.5125f, 0.625f};
constexpr SHEET_PICTURE_TYPE kNewGame = {0.0f, 0.25f, 0.375f, 0.5f, 0.25f, 0.5f, 0.375f, 0.5f};
constexpr SHEET_PICTURE_TYPE kPassword = {0.5f, 0.75f, 0.375f, 0.5f, 0.75f, 1.0f, 0.375f, 0.5f};

// Password digit pictures of "border.tga" by digit value (u ranges; v 0.0419 to 0.1943).
constexpr float kDigitU[4][2] = {{0.0429f, 0.1953f}, {0.2949f, 0.4472f}, {0.5507f, 0.7031f}, {0.7958f, 0.9482f}};

// The story: picture x, text x, HUD-sheet picture (x, y from the bottom, w, h) and the text of each page.
struct STORY_PAGE_TYPE {
    float fPictureX, fTextX;
    // The source rectangle on the HUD sheet, passed to P_DrawSheetPixels as it stands. The
    // destination is always 256 x 186 virtual pixels, so a picture of 128 x 100 or 128 x 93 is
    // stretched to that size.
    float sx, sy, sw, sh;
    const char* szText;
};
// Indexed by the story click count. Pages 0 and 2 put the picture on the left (x 100) and the text
// at 400; pages 1 and 3 put the picture at 670 and the text at 150.
const STORY_PAGE_TYPE kStory[4] = {
    {100, 400, 143, 102, 128, 100,
     "Far in the northern hills lies the village\nof Ostrovel, where the summers are short\nand the "
     "winters are long and quiet.\nEvery hundred years a season of darkness\nfalls over its roofs, and "
     "for a while\nthe sun rises pale and sets early.\nThe villagers light their lanterns,\ntell the old "
     "stories to their children\nand wait for the light to return."},
    {670, 150, 143, 9, 128, 93,
     "But this time the darkness brought\nsomething more than long nights.\nOne by one the people of "
     "Ostrovel\nwoke from their sleep trembling:\nthe gentle dreams of the town had\nturned into "
     "nightmares, and every\nnight they grew darker and stranger\nthan the night before."},
    {100, 400, 277, 102, 128, 100,
     "Behind the nightmares stands Morrowgast,\na demon of the deep places who feeds\non fear. He has "
     "shattered the sunstone\nthat kept the seasons of darkness short,\nand scattered its pieces across "
     "the\nlands of dream, where no waking soul\ncan follow. While the stone lies broken\nthe dark will "
     "not lift, and Ostrovel\nwill never sleep in peace again."},
    {670, 150, 277, 9, 128, 93,
     "Only one can walk where dreams are made:\nthe Dreamkeeper, who shapes the sleep\nof every child "
     "in the village.\nThe Dreamkeeper has chosen you.\nGather the stars, find the lost pieces\nof the "
     "sunstone and drive Morrowgast\nback into the deep.\nThe dreams of Ostrovel are in your hands."},
};

// Roles and names each start with a newline and have five lines. DrawCreditsPage draws both at the
// same y (472), so each name stands on the row of its role.
const char* const kCreditRoles = "\nProgramming:\nGraphics:\nConcept Art:\nCatering:\nMusic:";
const char* const kCreditNames = "\nThe engine team\nThe art team\nThe concept team\nThe kitchen crew\nThe sound team";
const char* const kCreditFooter = "Thank you for playing the Somnara demo.";

// DrawAudioContent shows this instead of every audio widget while the playback object is missing
// or not initialised.
const char* const kAudioError =
    "Unable to initialize the audio engine.\nAudio is only available through OpenAL devices.\n\nMake sure you have "
    "the latest version of OpenAL\ninstalled (on Debian, the package libopenal1).";
const char* const kAudioScale = "Min                                                       Max";
// The low end matches the 60 that DrawVideoContent passes as the lower bound of the Desired Frames
// slider; the spaces spread the two ends across the slider row.
const char* const kVideoScale = "60                                                       Unlimited";

constexpr VX_COLOR_RGBA_TYPE kWhite = {1, 1, 1, 1};
constexpr VX_COLOR_RGBA_TYPE kBlack = {0, 0, 0, 1};
constexpr VX_COLOR_RGBA_TYPE kLabelShadow = {0.5f, 0.5f, 0.0f, 1.0f};
constexpr VX_COLOR_RGBA_TYPE kOptionShadow = {0.0f, 0.0f, 0.5f, 1.0f};
constexpr VX_COLOR_RGBA_TYPE kRedShadow = {1.0f, 0.0f, 0.0f, 1.0f};

// Background scroll: texture offsets A and B and the time of the last step.
struct SCROLL_TYPE {
    float fA;
    float fB;
    uint64_t nTime;
    bool bStarted;
};
// The same start values that P_ResetMenuDrawing writes. With bStarted false, the first StepScroll
// takes the current time instead of measuring from 0.
SCROLL_TYPE s_Scroll = {0.0f, 2.0f, 0, false};

struct VIEW_TYPE {
    float W, H, sx, sy;
};

// Scale factors from the 1024 x 768 virtual screen to the display; a display of 1280 x 960 gives
// sx = sy = 1.25.
VIEW_TYPE View() {
    const POINT_TYPE size = P_MenuDisplaySize();
    const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
    return {W, H, W / 1024.0f, H / 768.0f};
}

// Called first by the splash and page renderers, so that their draws use the GUI texture pool over
// a transparent black clear colour.
void UseGuiPool() {
    g_ClearColor = {0.0f, 0.0f, 0.0f, 0.0f};
    G_SetDrawTexturePool(g_pGuiTexturePool);
}

void Trilinear() {
    // Skipped when no renderer exists.
    if (g_pRenderer) g_pRenderer->TexFilter(VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR);
}

// A "texts.tga" picture at a virtual-screen place and size.
void DrawTextsPicture(const SHEET_PICTURE_TYPE& p, bool bHighlighted, float x, float y, float w, float h, float fOpacity) {
    const VIEW_TYPE v = View();
    if (bHighlighted)
        P_DrawSheetPicture(g_pTextsTexture, x * v.sx, y * v.sy, w * v.sx, h * v.sy, p.hu0, p.hu1, p.hv0, p.hv1, fOpacity);
    else
        P_DrawSheetPicture(g_pTextsTexture, x * v.sx, y * v.sy, w * v.sx, h * v.sy, p.u0, p.u1, p.v0, p.v1, fOpacity);
}

void DrawTitle(float fOpacity) { DrawTextsPicture(kTitle, false, 200, 185, 609.7f, 175.5f, fOpacity); }

void DrawBackground() {
    const VIEW_TYPE v = View();
    const float A = s_Scroll.fA, B = s_Scroll.fB;
    if (g_pScrollingTexture) {
        // Both u and v of the corners come from A and B. When StepScroll raises both by the same
        // amount, the picture moves equally on both axes, while B - A stays 2.
        const VX_UV_TYPE aCoords[4] = {{A, B}, {A, A}, {B, B}, {B, A}};
        G_DrawTexturedQuad2D(0, 0, v.W, v.H, g_pScrollingTexture, aCoords, 1.0f);
    }
    // Drawn after the scrolling layer so that the border lies on top. It is drawn even when the
    // scrolling texture is missing.
    P_DrawSheetPicture(g_pBorderTexture, 0, 0, v.W, v.H, 0.0f, 1.0f, 0.25f, 1.0f, 1.0f);
}

void StepScroll() {
    const uint64_t nNow = G_TimerGetMilliseconds();
    if (!s_Scroll.bStarted) {
        s_Scroll.bStarted = true;
        s_Scroll.nTime = nNow;
    }
    // At most one step per call, once more than 13 ms have passed. A slow frame rate makes the
    // scroll slower, because missed steps are not made up.
    if (nNow - s_Scroll.nTime > 13) {
        s_Scroll.fA += 0.01f;
        s_Scroll.fB += 0.01f;
        s_Scroll.nTime = nNow;
        // B reaches 8 after about 600 steps (at least about 8.4 s); both offsets then go back to
        // the start, so the floats never grow large.
        if (s_Scroll.fB > 8.0f) {
            s_Scroll.fA = 0.0f;
            s_Scroll.fB = 2.0f;
        }
    }
}

// The small font as the options, version and other page texts use it.
P_TEXT_STYLE_TYPE SmallStyle(const VX_COLOR_RGBA_TYPE& shadow, float fOpacity, bool bShadow = true) {
    // Fixed sizes (16, reference 512 x 512), where the credits and story styles pass the display
    // size and sizes scaled by sy. These texts therefore keep their pixel size at any resolution,
    // matching the options content laid out in display pixels. bShadow false is used for the black
    // texts on selector bars.
    return {false, CVector2(512, 512), 16.0f, kWhite, bShadow, shadow, CVector2(1, -1), true, false, 1.0f, fOpacity};
}

void DrawMainPage(float fOpacity) {
    DrawTitle(fOpacity);
    bool bPlay = false, bOptions = false, bQuit = false, bRestart = false;
    G_GetMainPageHover(&bPlay, &bOptions, &bQuit, &bRestart);
    DrawTextsPicture(kPlay, bPlay, 170, 500, 192, 96, fOpacity);
    DrawTextsPicture(kOptions, bOptions, 430, 500, 192, 96, fOpacity);
    DrawTextsPicture(kQuit, bQuit, 710, 500, 192, 96, fOpacity);
    // The Restart picture is drawn only when the button also acts; the hover flags come from the
    // menu logic, and the drawing only reads them.
    if (G_IsRestartAvailable()) DrawTextsPicture(kRestart, bRestart, 410, 612, 192.75f, 63, fOpacity);
}

// ----- Options content (display pixels around the content origin) -----

struct CONTENT_TYPE {
    float L, T, H;
};

CONTENT_TYPE Content() {
    const VIEW_TYPE v = View();
    // Centres a 420-pixel block and puts its top at 30 % of the vertical space left over. At 1024
    // x 768, L = 302 and T = 159.6.
    return {(v.W - 420.0f) / 2.0f, (v.H - 236.0f) * 0.3f, v.H};
}

// dx and fLine are offsets in display pixels from the content origin.
void ContentText(CText* pText, const CONTENT_TYPE& c, float dx, float fLine, const char* szText) {
    P_DrawTextAt(pText, c.L + dx, c.T + fLine, szText);
}

void DrawControlsContent(const CONTENT_TYPE& c, CText* pText, float fOpacity) {
    const CONTROLS_PAGE_TYPE* pPage = G_GetControlsPage();
    // Each of the 13 rows goes into one newline-joined column, so each column takes one text call:
    // names in 64 bytes per row, labels in a full label size per row.
    char szNames[CONTROLS_ROW_COUNT * 64] = "";
    char szLabels[CONTROLS_ROW_COUNT * CONTROLS_LABEL_SIZE] = "";
    size_t nNames = 0, nLabels = 0;
    for (int nRow = 0; nRow < CONTROLS_ROW_COUNT; ++nRow) {
        // The loop asks only for rows 0-12, the rows for which the header promises an input action
        // instead of -1.
        const int nAction = G_GetControlsRowAction(nRow);
        const char* szName = g_aInputActionNames[nAction].szDisplayName;
        // A missing display name becomes an empty line, so the row keeps its newline and the two
        // columns stay aligned.
        nNames += static_cast<size_t>(std::snprintf(szNames + nNames, sizeof(szNames) - nNames, "%s\n", szName ? szName : ""));
        nLabels += static_cast<size_t>(
            std::snprintf(szLabels + nLabels, sizeof(szLabels) - nLabels, "%s\n", pPage->aszLabels[nAction]));
        // snprintf returns the length it wanted to write. Clamping to the last byte keeps the next
        // write pointer inside the buffer, with room for the terminator, so an overlong column is
        // cut short.
        if (nNames >= sizeof(szNames)) nNames = sizeof(szNames) - 1;
        if (nLabels >= sizeof(szLabels)) nLabels = sizeof(szLabels) - 1;
    }
    // The names start 8 pixels in: the longest ("Camera Zoom Out", 110 pixels) then ends a clear gap
    // before the key column at 128.
    P_SetTextStyle(pText, SmallStyle(kLabelShadow, fOpacity));
    ContentText(pText, c, 8, 24, szNames);
    P_SetTextStyle(pText, SmallStyle(kOptionShadow, fOpacity));
    ContentText(pText, c, 128, 24, szLabels);
    G_DrawCheckBox(c.L + 224, c.T + 6, 30, 24, pPage->bJoypad != 0, fOpacity);
    ContentText(pText, c, 258, 28, "Enable Joypad");
    G_DrawSelectorBar(c.L + 224, c.T + 38, 190, 24, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kBlack, fOpacity, false));
    ContentText(pText, c, 232, 58, pPage->szJoypadCaption ? pPage->szJoypadCaption : "");
    // The remap prompt is shown only while a row waits for a key.
    if (pPage->bWaiting) {
        P_SetTextStyle(pText, SmallStyle(kRedShadow, fOpacity));
        ContentText(pText, c, 132, 236, "Press any key to remap to...");
    }
    // Same place and size as the Apply button of the audio and video pages.
    G_DrawButtonBar(c.L + 308, c.T + 200, 96, 32, pPage->bDefaultsHover != 0, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kBlack, fOpacity));
    ContentText(pText, c, 330, 226, "Defaults");
}

void DrawAudioContent(const CONTENT_TYPE& c, CText* pText, float fOpacity) {
    // The early return leaves no Apply button and no widgets while playback is unavailable.
    if (!g_pPlayback || !g_pPlayback->IsInit()) {
        P_SetTextStyle(pText, SmallStyle(kRedShadow, fOpacity));
        ContentText(pText, c, 4, 30, kAudioError);
        return;
    }
    const AUDIO_PAGE_TYPE* pPage = G_GetAudioPage();
    G_DrawCheckBox(c.L + 4, c.T + 8, 24, 24, pPage->bSound != 0, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kOptionShadow, fOpacity));
    ContentText(pText, c, 36, 30, "Enable Sound");
    P_SetTextStyle(pText, SmallStyle(kLabelShadow, fOpacity));
    ContentText(pText, c, 16, 60, "Device:");
    ContentText(pText, c, 16, 88, "Music Vol:");
    ContentText(pText, c, 16, 120, "Sound Vol:");
    G_DrawSelectorBar(c.L + 112, c.T + 38, 256, 24, fOpacity);
    G_DrawSlider(c.L + 140, c.T + 70, 152, 16, pPage->fMusicVolume, fOpacity);
    G_DrawSlider(c.L + 140, c.T + 102, 152, 16, pPage->fSoundVolume, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kOptionShadow, fOpacity));
    ContentText(pText, c, 112, 88, kAudioScale);
    ContentText(pText, c, 112, 120, kAudioScale);
    P_SetTextStyle(pText, SmallStyle(kBlack, fOpacity, false));
    ContentText(pText, c, 120, 58, pPage->szDevice ? pPage->szDevice : "");
    G_DrawButtonBar(c.L + 308, c.T + 200, 96, 32, pPage->bApplyHover != 0, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kBlack, fOpacity));
    ContentText(pText, c, 336, 226, "Apply");
}

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

void DrawVideoContent(const CONTENT_TYPE& c, CText* pText, float fOpacity) {
    const VIDEO_PAGE_TYPE* pPage = G_GetVideoPage();
    P_SetTextStyle(pText, SmallStyle(kLabelShadow, fOpacity));
    ContentText(pText, c, 16, 28, "Resolution:");
    ContentText(pText, c, 272, 58, "Gamma:");
    ContentText(pText, c, 16, 100, "Desired Frames:");
    ContentText(pText, c, 16, 164, "Texture Quality:");
    ContentText(pText, c, 16, 192, "Texture Filter:");
    G_DrawSelectorBar(c.L + 112, c.T + 8, 256, 24, fOpacity);
    G_DrawCheckBox(c.L + 24, c.T + 36, 24, 24, pPage->bFullscreen != 0, fOpacity);
    G_DrawCheckBox(c.L + 144, c.T + 36, 24, 24, pPage->bSync != 0, fOpacity);
    // Reads g_fVideoGamma itself, not the page record, since the gamma slider writes the value at
    // once. Clamp01 keeps the knob on the bar for values outside the range passed.
    G_DrawSlider(c.L + 340, c.T + 40, 64, 16, Clamp01(G_PercentF(0.0f, 2.0f, g_fVideoGamma)), fOpacity);
    // Desired Frames is shown on a slider from 60 to 9999, the top of which the scale text calls
    // Unlimited.
    G_DrawSlider(c.L + 172, c.T + 82, 152, 16, Clamp01(G_PercentF(60.0f, 9999.0f, pPage->nDesiredFrames)), fOpacity);
    G_DrawCheckBox(c.L + 24, c.T + 104, 24, 24, pPage->bShowFrames != 0, fOpacity);
    G_DrawSelectorBar(c.L + 160, c.T + 144, 190, 24, fOpacity);
    G_DrawSelectorBar(c.L + 160, c.T + 172, 190, 24, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kOptionShadow, fOpacity));
    ContentText(pText, c, 56, 58, "Full Screen");
    ContentText(pText, c, 176, 58, "Monitor Sync");
    ContentText(pText, c, 56, 124, "Show Frames");
    ContentText(pText, c, 152, 100, kVideoScale);
    // The pending number itself beside the slider: near its low end the slider alone cannot tell 60 from 75.
    char szFrames[8];
    std::snprintf(szFrames, sizeof(szFrames), "%u", static_cast<unsigned>(pPage->nDesiredFrames));
    ContentText(pText, c, 332, 98, szFrames);
    P_SetTextStyle(pText, SmallStyle(kBlack, fOpacity, false));
    ContentText(pText, c, 120, 30, pPage->szResolution ? pPage->szResolution : "");
    ContentText(pText, c, 166, 164, pPage->szQuality ? pPage->szQuality : "");
    ContentText(pText, c, 166, 192, pPage->szFilter ? pPage->szFilter : "");
    // Drawn only for a non-empty notice.
    if (pPage->szNotice && pPage->szNotice[0]) {
        // What the display did with the last Apply, under the texture boxes, beside Apply.
        P_SetTextStyle(pText, SmallStyle(kRedShadow, fOpacity));
        ContentText(pText, c, 16, 216, pPage->szNotice);
    }
    G_DrawButtonBar(c.L + 308, c.T + 200, 96, 32, pPage->bApplyHover != 0, fOpacity);
    P_SetTextStyle(pText, SmallStyle(kBlack, fOpacity));
    ContentText(pText, c, 336, 226, "Apply");
}

void DrawOptionsPage(uint8_t nPage, float fOpacity) {
    bool bControls = false, bAudio = false, bVideo = false, bBack = false;
    G_GetOptionsTabHover(&bControls, &bAudio, &bVideo, &bBack);
    DrawTextsPicture(kTabControls, bControls, 170, 540, 192, 96, fOpacity);
    DrawTextsPicture(kTabAudio, bAudio, 430, 540, 192, 96, fOpacity);
    DrawTextsPicture(kTabVideo, bVideo, 710, 540, 192, 96, fOpacity);
    DrawTextsPicture(kBack, bBack, 450, 640, 128, 64, fOpacity);

    const VIEW_TYPE v = View();
    // The panel is 1.875 x 4 pixels larger than the content block, so it starts 0.9375 pixels left
    // of L and 1.2 above T. It is drawn before the font check, so the tabs and panel show even
    // without the font.
    G_DrawBox(false, (v.W - 421.875f) / 2.0f, (v.H - 240.0f) * 0.3f, 421.875f, 240.0f, {0.15f, 0.15f, 0.25f}, nullptr,
              0.75f * fOpacity);
    CText* pText = g_pTextSmall;
    if (!pText || !pText->IsFontLoaded()) return;
    const CONTENT_TYPE c = Content();
    // Only the three options pages lead here; anything that is neither controls nor audio draws
    // the video content.
    if (nPage == MENU_PAGE_CONTROLS)
        DrawControlsContent(c, pText, fOpacity);
    else if (nPage == MENU_PAGE_AUDIO)
        DrawAudioContent(c, pText, fOpacity);
    else
        DrawVideoContent(c, pText, fOpacity);
}

void DrawCreditsPage(float fOpacity) {
    DrawTitle(fOpacity);
    const VIEW_TYPE v = View();
    CText* pSmall = g_pTextSmall;
    CText* pLarge = g_pTextLarge;
    if (pLarge && pLarge->IsFontLoaded()) {
        // Sizes, line spacing and reference size scale with the display, unlike the options texts.
        P_SetTextStyle(pLarge, {true, CVector2(v.W, v.H), 44.0f * v.sy, kWhite, true, kBlack, CVector2(1, -1), true, false,
                                1.375f * v.sy, fOpacity});
        P_DrawTextAt(pLarge, 460 * v.sx, 432 * v.sy, "Credits");
    }
    if (pSmall && pSmall->IsFontLoaded()) {
        P_TEXT_STYLE_TYPE style = {true, CVector2(v.W, v.H), 22.0f * v.sy, kWhite, true, kOptionShadow, CVector2(1, -1),
                                   true, false, 1.375f * v.sy, fOpacity};
        P_SetTextStyle(pSmall, style);
        P_DrawTextAt(pSmall, 202 * v.sx, 472 * v.sy, kCreditRoles);
        // Only the shadow colour changes between the three credit texts; the rest of the style is
        // kept.
        style.shadowColor = kLabelShadow;
        P_SetTextStyle(pSmall, style);
        P_DrawTextAt(pSmall, 354 * v.sx, 472 * v.sy, kCreditNames);
        style.shadowColor = kBlack;
        P_SetTextStyle(pSmall, style);
        P_DrawTextAt(pSmall, 256 * v.sx, 635 * v.sy, kCreditFooter);
    }
}

void DrawPlayPage(float fOpacity) {
    DrawTitle(fOpacity);
    bool bContinue = false, bNewGame = false, bPassword = false, bBack = false;
    G_GetPlayPageHover(&bContinue, &bNewGame, &bPassword, &bBack);
    // Continue is shown only when a game map exists. Without one, the two remaining buttons move
    // to 265 and 565 to stay centred.
    if (G_IsGameMapLoaded()) {
        DrawTextsPicture(kContinue, bContinue, 160, 500, 192, 96, fOpacity);
        DrawTextsPicture(kNewGame, bNewGame, 420, 500, 192, 96, fOpacity);
        DrawTextsPicture(kPassword, bPassword, 700, 500, 192, 96, fOpacity);
    } else {
        DrawTextsPicture(kNewGame, bNewGame, 265, 500, 192, 96, fOpacity);
        DrawTextsPicture(kPassword, bPassword, 565, 500, 192, 96, fOpacity);
    }
    DrawTextsPicture(kBack, bBack, 450, 640, 128, 64, fOpacity);
}

void DrawPasswordPage(float fOpacity) {
    const PASSWORD_PAGE_TYPE* pPage = G_GetPasswordPage();
    DrawTextsPicture(kBack, pPage->bBackHover != 0, 340, 620, 128, 64, fOpacity);
    DrawTextsPicture(kPlay, pPage->bPlayHover != 0, 600, 620, 128, 64, fOpacity);
    DrawTitle(fOpacity);
    const VIEW_TYPE v = View();
    G_DrawBox(false, 192 * v.sx, 390 * v.sy, 640 * v.sx, 212 * v.sy, {0.15f, 0.15f, 0.25f}, nullptr, 0.75f * fOpacity);

    // From a width of 801 display pixels the large font is used, and the caption sits 42 pixels
    // below the panel top instead of 24.
    const bool bWide = v.W >= 801.0f;
    CText* pText = bWide ? g_pTextLarge : g_pTextSmall;
    if (pText && pText->IsFontLoaded()) {
        const VX_COLOR_RGBA_TYPE color = pPage->bInvalid ? VX_COLOR_RGBA_TYPE{1, 0, 0, 1} : kWhite;
        P_SetTextStyle(pText, {false, CVector2(512, 512), 16.0f, color, true, kBlack, CVector2(1, -1), true, false, 1.0f,
                               fOpacity});
        P_DrawTextCentred(pText, 390.0f * v.sy + (bWide ? 42.0f : 24.0f), pPage->szCaption ? pPage->szCaption : "");
    }
    for (int i = 0; i < PASSWORD_DIGIT_COUNT; ++i) {
        // A value above 3 is drawn as digit 0.
        const uint8_t d = pPage->anDigits[i] <= 3 ? pPage->anDigits[i] : 0;
        // Digits are 80 virtual pixels apart and 72 wide, so the eighth ends at 199 + 560 + 72 =
        // 831, inside the panel, which spans 192 to 832.
        P_DrawSheetPicture(g_pBorderTexture, (199.0f + 80.0f * static_cast<float>(i)) * v.sx, 464.0f * v.sy, 72.0f * v.sx,
                           72.0f * v.sy, kDigitU[d][0], kDigitU[d][1], 0.0419f, 0.1943f, fOpacity);
    }
}

void DrawStoryPage(float fOpacity) {
    const VIEW_TYPE v = View();
    CText* pText = g_pTextLarge;
    // The click count selects the story page. From 4 on, only the prompt is drawn.
    const uint32_t nPage = G_GetStoryClickCount();
    const bool bFont = pText && pText->IsFontLoaded();
    if (bFont)
        P_SetTextStyle(pText, {true, CVector2(v.W, v.H), 44.0f * v.sy, kWhite, true, {0.75f, 0.75f, 0.75f, 1.0f},
                               CVector2(1, -1), true, true, 1.0f * v.sy, fOpacity});
    if (nPage < 4) {
        const STORY_PAGE_TYPE& page = kStory[nPage];
        // The picture is drawn even when the large font is not loaded.
        P_DrawSheetPixels(g_pHudTexture, page.fPictureX * v.sx, 300 * v.sy, 256 * v.sx, 186 * v.sy, page.sx, page.sy,
                          page.sw, page.sh, 1.0f);
        if (bFont) P_DrawTextAt(pText, page.fTextX * v.sx, 200 * v.sy, page.szText);
    }
    if (bFont) {
        // Changes only the shadow of the style already set, so the prompt gets a yellow shadow
        // while the story text keeps its grey one.
        pText->SetShadowColor(kLabelShadow);
        P_DrawTextCentred(pText, 650 * v.sy, "Click screen to continue");
    }
}

void DrawVersion() {
    CText* pText = g_pTextSmall;
    if (!pText || !pText->IsFontLoaded()) return;
    P_SetTextStyle(pText, SmallStyle(kBlack, 1.0f));
    // Drawn straight at the display origin, with the full opacity of the style set above,
    // independent of the page fade.
    pText->Draw2D(CVector2(0.0f, 0.0f), kVersion);
}

// A widget of three pieces side by side on "controls.tga": end parts of a share of the width.
void DrawThreePieces(float x, float y, float w, float h, float fEnd, const float (&afU)[4], float v0, float v1,
                     float fOpacity) {
    CTexture* pSheet = g_pControlsTexture;
    P_DrawSheetPicture(pSheet, x, y, w * fEnd, h, afU[0], afU[1], v0, v1, fOpacity);
    P_DrawSheetPicture(pSheet, x + fEnd * w, y, w * (1.0f - 2.0f * fEnd), h, afU[1], afU[2], v0, v1, fOpacity);
    P_DrawSheetPicture(pSheet, x + (1.0f - fEnd) * w, y, w * fEnd, h, afU[2], afU[3], v0, v1, fOpacity);
}

}  // namespace

// Puts the background scroll back to its start; the next StepScroll starts timing again from the
// current time.
void P_ResetMenuDrawing() { s_Scroll = {0.0f, 2.0f, 0, false}; }

int G_RenderFrontEnd() {
    // Only the splash page draws the splash; every other page goes through G_RenderMenuPage.
    if (g_GameState == MENU_PAGE_SPLASH)
        G_RenderSplash();
    else
        G_RenderMenuPage();
    return 0;
}

int G_RenderSplash() {
    UseGuiPool();
    Trilinear();
    const VIEW_TYPE v = View();
    // A square of half the display width, centred. At 1024 x 768 it is 512 x 512 at (256, 128), so
    // the picture keeps its aspect ratio at any display shape.
    const float fSide = v.W / 2.0f;
    P_DrawSheetPicture(g_pCompanyTexture, (v.W - fSide) / 2.0f, (v.H - fSide) / 2.0f, fSide, fSide, 0.0f, 1.0f, 0.0f,
                       1.0f, G_GetSplashOpacity());
    return 1;
}

int G_RenderMenuPage() {
    UseGuiPool();
    StepScroll();
    const uint8_t nPage = g_GameState;
    const float fOpacity = G_GetMenuOpacity();
    // The background is drawn only for the known pages. Any other page byte gets only the pointer
    // and the version text.
    switch (nPage) {
    case MENU_PAGE_MAIN:
    case MENU_PAGE_CONTROLS:
    case MENU_PAGE_AUDIO:
    case MENU_PAGE_VIDEO:
    case MENU_PAGE_CREDITS:
    case MENU_PAGE_PLAY:
    case MENU_PAGE_PASSWORD:
    case MENU_PAGE_STORY:
        Trilinear();
        DrawBackground();
        break;
    default:
        break;
    }
    switch (nPage) {
    case MENU_PAGE_MAIN: DrawMainPage(fOpacity); break;
    case MENU_PAGE_CONTROLS:
    case MENU_PAGE_AUDIO:
    case MENU_PAGE_VIDEO: DrawOptionsPage(nPage, fOpacity); break;
    case MENU_PAGE_CREDITS: DrawCreditsPage(fOpacity); break;
    case MENU_PAGE_PLAY: DrawPlayPage(fOpacity); break;
    case MENU_PAGE_PASSWORD: DrawPasswordPage(fOpacity); break;
    case MENU_PAGE_STORY: DrawStoryPage(fOpacity); break;
    default: break;
    }
    // Drawn last, so the pointer and the version text lie above the page.
    G_DrawMouseCursor();
    DrawVersion();
    return 1;
}

int G_DrawCheckBox(float x, float y, float w, float h, bool bChecked, float fOpacity) {
    // Callers here ignore the 0 for a missing widget sheet; the widget is simply not drawn.
    if (!g_pControlsTexture) return 0;
    if (bChecked)
        P_DrawSheetPicture(g_pControlsTexture, x, y, w, h, 0.0078f, 0.2178f, 0.7822f, 0.9922f, fOpacity);
    else
        P_DrawSheetPicture(g_pControlsTexture, x, y, w, h, 0.2265f, 0.4375f, 0.7822f, 0.9922f, fOpacity);
    return 1;
}

int G_DrawSelectorBar(float x, float y, float w, float h, float fOpacity) {
    if (!g_pControlsTexture) return 0;
    static const float afU[4] = {0.0398f, 0.0624f, 0.6561f, 0.6874f};
    DrawThreePieces(x, y, w, h, 0.035f, afU, 0.4374f, 0.6093f, fOpacity);
    return 1;
}

int G_DrawButtonBar(float x, float y, float w, float h, bool bHighlighted, float fOpacity) {
    if (!g_pControlsTexture) return 0;
    static const float afU[4] = {0.0312f, 0.0624f, 0.6561f, 0.6874f};
    if (bHighlighted)
        DrawThreePieces(x, y, w, h, 0.05f, afU, 0.2342f, 0.4139f, fOpacity);
    else
        DrawThreePieces(x, y, w, h, 0.05f, afU, 0.0389f, 0.2186f, fOpacity);
    return 1;
}

int G_DrawSlider(float x, float y, float w, float h, float fValue, float fOpacity) {
    if (!g_pControlsTexture) return 0;
    static const float afU[4] = {0.0312f, 0.0624f, 0.6561f, 0.6874f};
    DrawThreePieces(x, y, w, h, 0.05f, afU, 0.6639f, 0.7733f, fOpacity);
    // The knob is 8 pixels wide and centred on x + w * fValue. A value of 0.5 on a 152-pixel
    // slider puts its left edge at x + 72.
    P_DrawSheetPicture(g_pControlsTexture, x + w * fValue - 4.0f, y, 8.0f, h, 0.4921f, 0.539f, 0.8047f, 0.9766f, fOpacity);
    return 1;
}

int G_DrawMouseCursor() {
    Trilinear();
    // Sets the GUI pool itself, so the pointer draws correctly even after draws from another pool.
    G_SetDrawTexturePool(g_pGuiTexturePool);
    if (g_pInput) {
        // The input position is in display pixels and the pointer is 32 x 32 display pixels, not
        // scaled. Without an input system, no pointer is drawn.
        const POINT_TYPE pos = g_pInput->GetMousePos();
        P_DrawSheetPicture(g_pCursorTexture, static_cast<float>(pos.x), static_cast<float>(pos.y), 32, 32, 0.0f, 1.0f,
                           0.0f, 1.0f, 1.0f);
    }
    return 1;
}
