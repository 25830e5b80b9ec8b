// The three options pages of the front end: controls (remapping), audio and video. Each page keeps pending
// values in its record, filled from the settings when the page is entered; Apply writes them back to the
// console variables (remaps and Defaults take effect at once, as does the gamma slider).
#include <cstdio>
#include <cstring>

#include "core/vxc_cfunc.h"
#include "core/vxc_pool.h"
#include "engine/audio/vx_playback.h"
#include "engine/input/vx_input.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_menu_internal.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

namespace {

const char* const kNoJoypads = "No joypads found.";
const char* const kDefaultDevice = "Default Playback Device";
const char* const kQualityNames[3] = {"Low", "Normal", "High"};
const char* const kFilterNames[2] = {"Bilinear", "Trilinear"};

// The input action of each controls row.
constexpr int kRowActions[CONTROLS_ROW_COUNT] = {
    INPUT_ACTION_LEFT,        INPUT_ACTION_UP,        INPUT_ACTION_RIGHT,       INPUT_ACTION_DOWN,
    INPUT_ACTION_RUN,         INPUT_ACTION_JUMP,      INPUT_ACTION_ATTACK,      INPUT_ACTION_NEXT_WEAPON,
    INPUT_ACTION_PREV_WEAPON, INPUT_ACTION_FLY,       INPUT_ACTION_ZOOM_IN,     INPUT_ACTION_ZOOM_OUT,
    INPUT_ACTION_CAMERA_DEFAULT,
};

// A content box in display pixels, relative to the content origin.
struct CONTENT_BOX_TYPE {
    float dx, dy, w, h;
};

constexpr CONTENT_BOX_TYPE kButtonBox = {308, 200, 96, 32};  // Defaults / Apply
constexpr CONTENT_BOX_TYPE kKeyColumn = {128, 6, 90, 210};
constexpr CONTENT_BOX_TYPE kJoypadCheck = {224, 6, 28, 24};
constexpr CONTENT_BOX_TYPE kJoypadDevice = {224, 38, 190, 24};
constexpr CONTENT_BOX_TYPE kSoundCheck = {4, 8, 24, 24};
constexpr CONTENT_BOX_TYPE kDeviceBox = {112, 38, 256, 24};
constexpr CONTENT_BOX_TYPE kMusicSlider = {140, 70, 152, 16};
constexpr CONTENT_BOX_TYPE kSoundSlider = {140, 102, 152, 16};
constexpr CONTENT_BOX_TYPE kResolutionBox = {112, 8, 256, 24};
constexpr CONTENT_BOX_TYPE kFullscreenCheck = {24, 36, 24, 24};
constexpr CONTENT_BOX_TYPE kSyncCheck = {144, 36, 24, 24};
constexpr CONTENT_BOX_TYPE kGammaSlider = {340, 40, 64, 16};
constexpr CONTENT_BOX_TYPE kFramesSlider = {172, 82, 152, 16};
constexpr CONTENT_BOX_TYPE kShowFramesCheck = {24, 104, 24, 24};
constexpr CONTENT_BOX_TYPE kQualityBox = {160, 144, 190, 24};
constexpr CONTENT_BOX_TYPE kFilterBox = {160, 172, 190, 24};

// The tabs and Back, on the virtual screen, in the order of the tab hover flags.
struct TAB_TYPE {
    float x, y, w, h;
    uint32_t nPage;
};
constexpr TAB_TYPE kTabs[4] = {{170, 540, 192, 96, MENU_PAGE_CONTROLS},
                               {430, 540, 192, 96, MENU_PAGE_AUDIO},
                               {710, 540, 192, 96, MENU_PAGE_VIDEO},
                               {450, 640, 128, 64, MENU_PAGE_MAIN}};

struct OPTIONS_STATE_TYPE {
    CONTROLS_PAGE_TYPE controls;
    AUDIO_PAGE_TYPE audio;
    VIDEO_PAGE_TYPE video;
    char szJoypadCaption[256];
    char szDeviceCaption[256];
    char szResolution[64];
    char szQuality[64];
    char szFilter[64];
    CIndexer joypadCursor;
    CIndexer deviceCursor;
    CIndexer modeCursor;
    CIndexer qualityCursor;
    CIndexer filterCursor;
    // The display's mode when the video page was entered and no listed mode equals it: the resolution box
    // offers it after the listed modes, so the page never shows a mode that Apply would not keep.
    bool bOwnMode;
    VX_VIDEO_MODE_TYPE ownMode;
    char szVideoNotice[128];
};

OPTIONS_STATE_TYPE s_Options;

// Copies as much of the text as fits, always terminated (a longer text is cut).
void CopyText(char* pDest, size_t nSize, const char* szText) {
    if (!pDest || nSize == 0) return;
    const size_t nLength = szText ? strnlen(szText, nSize - 1) : 0;
    if (nLength) std::memcpy(pDest, szText, nLength);
    pDest[nLength] = '\0';
}

void ResetPages() {
    s_Options = OPTIONS_STATE_TYPE{};
    s_Options.controls.szJoypadCaption = s_Options.szJoypadCaption;
    s_Options.audio.szDevice = s_Options.szDeviceCaption;
    s_Options.audio.fMusicVolume = 0.4f;
    s_Options.audio.fSoundVolume = 1.0f;
    s_Options.video.nDesiredFrames = 60;
    s_Options.video.szResolution = s_Options.szResolution;
    s_Options.video.szQuality = s_Options.szQuality;
    s_Options.video.szFilter = s_Options.szFilter;
    s_Options.video.szNotice = s_Options.szVideoNotice;
}

struct OptionsInit {
    OptionsInit() { ResetPages(); }
} s_OptionsInit;

struct ORIGIN_TYPE {
    float L, T;
};

ORIGIN_TYPE ContentOrigin() {
    const POINT_TYPE size = P_MenuDisplaySize();
    return {(static_cast<float>(size.x) - 420.0f) / 2.0f, (static_cast<float>(size.y) - 236.0f) * 0.3f};
}

bool InBox(const CONTENT_BOX_TYPE& box, float px, float py) {
    const ORIGIN_TYPE o = ContentOrigin();
    return o.L + box.dx <= px && px <= o.L + box.dx + box.w && o.T + box.dy <= py && py <= o.T + box.dy + box.h;
}

// The display name of a binding code ("" when the input system has none).
const char* BindingName(INPUT_BINDING nCode) {
    const char* sz = nullptr;
    if (g_pInput) {
        if (nCode & VX_JOYPAD_CODE_FLAG)
            sz = g_pInput->GetJoypadString(nCode & ~VX_JOYPAD_CODE_FLAG);
        else if (nCode & VX_MOUSE_CODE_FLAG)
            sz = g_pInput->GetMouseString(nCode & ~VX_MOUSE_CODE_FLAG);
        else
            sz = g_pInput->GetKeyboardString(nCode);
    }
    return sz ? sz : "";
}

void SetRowLabel(int nRow, const char* szText) {
    CopyText(s_Options.controls.aszLabels[kRowActions[nRow]], CONTROLS_LABEL_SIZE, szText);
}

// Hover of the tabs: the page's own tab is lit, the others and Back follow the pointer.
void HoverTabs(int nOwnTab, float x, float y) {
    bool* pTabs = P_MenuTabHover();
    for (int i = 0; i < 4; ++i)
        pTabs[i] = i == nOwnTab || P_MenuHitBox(kTabs[i].x, kTabs[i].y, kTabs[i].w, kTabs[i].h, x, y);
}

// A click on another tab or Back changes the page; true when the click was taken.
bool ClickTabs(int nOwnTab, float x, float y) {
    for (int i = 0; i < 4; ++i) {
        if (!P_MenuHitBox(kTabs[i].x, kTabs[i].y, kTabs[i].w, kTabs[i].h, x, y)) continue;
        if (i != nOwnTab) {
            G_PlaySound(SOUND_CLICK);
            G_GoToMenuPage(kTabs[i].nPage);
        }
        return true;
    }
    return false;
}

bool PlaybackReady() { return g_pPlayback && g_pPlayback->IsInit(); }

const char* DeviceName(int nIndex) {
    if (!g_pPlayback) return nullptr;
    const VX_PLAYBACK_DEVICE_TYPE* pDevice = g_pPlayback->GetDevice(nIndex);
    return pDevice ? pDevice->szName : nullptr;
}

void FormatMode(char* pDest, size_t nSize, const VX_VIDEO_MODE_TYPE* pMode) {
    if (!pMode) {
        CopyText(pDest, nSize, "");
        return;
    }
    std::snprintf(pDest, nSize, "%d x %d x %u @ %uhz", static_cast<int>(pMode->nWidth), static_cast<int>(pMode->nHeight),
                  static_cast<unsigned>(pMode->nBitsPerPixel), static_cast<unsigned>(pMode->nRefreshRate));
}

int ModeCount() { return g_pRenderer ? g_pRenderer->DispGetModeCount() : 0; }

const VX_VIDEO_MODE_TYPE* ListedMode(int nIndex) { return g_pRenderer ? g_pRenderer->DispGetMode(nIndex) : nullptr; }

// The mode at a place of the resolution box: a listed mode, or after them the display's own unlisted one.
const VX_VIDEO_MODE_TYPE* ResolutionBoxMode(int nIndex) {
    if (s_Options.bOwnMode && nIndex == ModeCount()) return &s_Options.ownMode;
    return ListedMode(nIndex);
}

void SetQualityCaption() {
    const int i = s_Options.qualityCursor.GetIndex();
    CopyText(s_Options.szQuality, sizeof(s_Options.szQuality), i >= 0 && i <= 2 ? kQualityNames[i] : "");
}

void SetFilterCaption() {
    const int i = s_Options.filterCursor.GetIndex();
    CopyText(s_Options.szFilter, sizeof(s_Options.szFilter), i >= 0 && i <= 1 ? kFilterNames[i] : "");
}

// Steps a cursor: forward with the left button, back with the right one.
void StepCursor(CIndexer& cursor, int nButton) {
    if (nButton == MENU_BUTTON_RIGHT)
        cursor.GoDown(1);
    else
        cursor.GoUp(1);
}

}  // namespace

void P_ResetOptionsPages() { ResetPages(); }

CONTROLS_PAGE_TYPE* G_GetControlsPage() { return &s_Options.controls; }
AUDIO_PAGE_TYPE* G_GetAudioPage() { return &s_Options.audio; }
VIDEO_PAGE_TYPE* G_GetVideoPage() { return &s_Options.video; }

int G_GetControlsRowAction(int nRow) { return nRow >= 0 && nRow < CONTROLS_ROW_COUNT ? kRowActions[nRow] : -1; }

// ----- Controls -----

void G_SetupControlsPage() {
    CONTROLS_PAGE_TYPE& page = s_Options.controls;
    CIndexer& cursor = s_Options.joypadCursor;
    CopyText(s_Options.szJoypadCaption, sizeof(s_Options.szJoypadCaption), kNoJoypads);
    cursor.SetBounds(0, 0);
    cursor.SetIndex(0);
    cursor.WrapMode(false);
    const int nJoypads = g_pInput ? g_pInput->Joypad_GetCount() : 0;
    if (nJoypads > 0) {
        int nActive = g_pInput->Joypad_GetActiveDevice();
        if (nActive < 0) nActive = 0;
        if (g_pInput->Joypad_SetActiveDevice(nActive) == 1) {
            CopyText(s_Options.szJoypadCaption, sizeof(s_Options.szJoypadCaption), g_pInput->Joypad_GetID());
            cursor.SetBounds(0, nJoypads - 1);
            cursor.SetIndex(nActive);
        }
    }
    page.szJoypadCaption = s_Options.szJoypadCaption;
    page.bJoypad = 1;
    page.bWaiting = 0;
    for (int nRow = 0; nRow < CONTROLS_ROW_COUNT; ++nRow) SetRowLabel(nRow, BindingName(g_aKeyBindings[kRowActions[nRow]]));
}

void G_HoverControlsPage(float x, float y) {
    HoverTabs(0, x, y);
    s_Options.controls.bDefaultsHover = InBox(kButtonBox, x, y) ? 1 : 0;
}

void G_ClickControlsPage(float x, float y, int /*nButton*/) {
    if (ClickTabs(0, x, y)) return;
    CONTROLS_PAGE_TYPE& page = s_Options.controls;
    if (!page.bWaiting && InBox(kKeyColumn, x, y)) {
        const ORIGIN_TYPE o = ContentOrigin();
        const int nRow = static_cast<int>(13.0f * G_PercentF(o.T + 6.0f, o.T + 216.0f, y));
        if (nRow >= 0 && nRow < CONTROLS_ROW_COUNT) {
            SetRowLabel(nRow, "...");
            page.bWaiting = 1;
            page.nRemapRow = nRow;
            G_PlaySound(SOUND_CLICK);
        }
    } else if (InBox(kJoypadCheck, x, y)) {
        page.bJoypad = page.bJoypad ? 0 : 1;
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kJoypadDevice, x, y)) {
        G_ShellSay("Joypad device clicked!\r\n");
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kButtonBox, x, y)) {
        for (int nRow = 0; nRow < CONTROLS_ROW_COUNT; ++nRow) {
            const int nAction = kRowActions[nRow];
            g_aKeyBindings[nAction] = g_aDefaultKeyBindings[nAction];
            SetRowLabel(nRow, BindingName(g_aKeyBindings[nAction]));
        }
        G_PlaySound(SOUND_CLICK);
    }
}

void G_ProcessControlsPage(float x, float y, bool bClick, int nButton) {
    G_HoverControlsPage(x, y);
    if (bClick) G_ClickControlsPage(x, y, nButton);
}

void G_FinishControlsRemap(int nKind, int nCode) {
    CONTROLS_PAGE_TYPE& page = s_Options.controls;
    if (!page.bWaiting) return;
    page.bWaiting = 0;
    const int nRow = page.nRemapRow;
    if (nRow < 0 || nRow >= CONTROLS_ROW_COUNT) return;
    INPUT_BINDING nBinding = static_cast<INPUT_BINDING>(nCode);
    if (nKind == CONTROLS_REMAP_MOUSE)
        nBinding = static_cast<INPUT_BINDING>(nCode | VX_MOUSE_CODE_FLAG);
    else if (nKind == CONTROLS_REMAP_JOYPAD)
        nBinding = static_cast<INPUT_BINDING>(nCode | VX_JOYPAD_CODE_FLAG);
    g_aKeyBindings[kRowActions[nRow]] = nBinding;
    SetRowLabel(nRow, BindingName(nBinding));
}

// ----- Audio -----

void G_SetupAudioPage() {
    AUDIO_PAGE_TYPE& page = s_Options.audio;
    // The pending values always come from the settings: an Apply on a page set up without a playback device
    // would otherwise write the record's starting values over the player's sound flag and volumes.
    page.bSound = g_bAudioPlay;
    page.fMusicVolume = g_fAudioMusicVolume;
    page.fSoundVolume = g_fAudioFXVolume;
    page.bApplyHover = 0;
    if (!PlaybackReady()) return;  // the page shows its error text; the device list is not read
    CIndexer& cursor = s_Options.deviceCursor;
    const int nDevices = g_pPlayback->GetDeviceCount();
    const char* szName = g_pPlayback->GetActiveDeviceName();
    if (nDevices > 0 && szName) {
        if (!szName[0]) {
            szName = g_pPlayback->GetDefaultDeviceName();
            if (!szName || !szName[0]) szName = DeviceName(0);
        }
    } else {
        szName = nullptr;
    }
    if (szName && szName[0]) {
        int nIndex = 0;
        for (int i = 0; i < nDevices; ++i) {
            const char* szDevice = DeviceName(i);
            if (szDevice && std::strcmp(szDevice, szName) == 0) {
                nIndex = i;
                break;
            }
        }
        cursor.SetBounds(0, nDevices - 1);
        cursor.SetIndex(nIndex);
        cursor.WrapMode(true);
        CopyText(s_Options.szDeviceCaption, sizeof(s_Options.szDeviceCaption), szName);
    } else {
        cursor.SetBounds(0, 0);
        cursor.SetIndex(0);
        cursor.WrapMode(false);
        CopyText(s_Options.szDeviceCaption, sizeof(s_Options.szDeviceCaption), kDefaultDevice);
    }
    page.szDevice = s_Options.szDeviceCaption;
}

void G_HoverAudioPage(float x, float y) {
    HoverTabs(1, x, y);
    s_Options.audio.bApplyHover = InBox(kButtonBox, x, y) ? 1 : 0;
}

void G_ClickAudioPage(float x, float y, int nButton) {
    if (ClickTabs(1, x, y)) return;
    AUDIO_PAGE_TYPE& page = s_Options.audio;
    const ORIGIN_TYPE o = ContentOrigin();
    if (InBox(kSoundCheck, x, y)) {
        page.bSound = page.bSound ? 0 : 1;
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kDeviceBox, x, y)) {
        if (!PlaybackReady() || g_pPlayback->GetDeviceCount() < 1) return;
        StepCursor(s_Options.deviceCursor, nButton);
        const char* szName = DeviceName(s_Options.deviceCursor.GetIndex());
        CopyText(s_Options.szDeviceCaption, sizeof(s_Options.szDeviceCaption), szName);
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kMusicSlider, x, y)) {
        page.fMusicVolume = G_PercentF(o.L + 140.0f, o.L + 292.0f, x);
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kSoundSlider, x, y)) {
        page.fSoundVolume = G_PercentF(o.L + 140.0f, o.L + 292.0f, x);
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kButtonBox, x, y)) {
        const char* szDevice = nullptr;
        if (PlaybackReady() && g_pPlayback->GetDeviceCount() > 0) szDevice = DeviceName(s_Options.deviceCursor.GetIndex());
        CopyText(g_szAudioDevice, SHELL_AUDIO_DEVICE_SIZE - 1, szDevice);
        g_fAudioMusicVolume = page.fMusicVolume;
        g_fAudioFXVolume = page.fSoundVolume;
        g_bAudioPlay = page.bSound;
        G_PlaySound(SOUND_CLICK);
        if (G_IsGameMapLoaded()) g_pGameMap->UpdateMusicVolume();
    }
}

void G_ProcessAudioPage(float x, float y, bool bClick, int nButton) {
    G_HoverAudioPage(x, y);
    if (bClick) G_ClickAudioPage(x, y, nButton);
}

// ----- Video -----

namespace {

// The resolution box from the display's mode: the cursor on the listed mode equal to it, or on the
// display's own mode, offered after the listed ones when none equals it.
void SetupResolutionBox() {
    const int nModes = ModeCount();
    const VX_VIDEO_MODE_TYPE* pCurrent = g_pRenderer ? g_pRenderer->DispGetVideoMode() : nullptr;
    int nIndex = -1;
    for (int i = 0; pCurrent && i < nModes && nIndex < 0; ++i) {
        const VX_VIDEO_MODE_TYPE* pMode = ListedMode(i);
        if (pMode && pMode->nWidth == pCurrent->nWidth && pMode->nHeight == pCurrent->nHeight &&
            pMode->nBitsPerPixel == pCurrent->nBitsPerPixel && pMode->nRefreshRate == pCurrent->nRefreshRate)
            nIndex = i;
    }
    s_Options.bOwnMode = pCurrent && nIndex < 0;
    if (s_Options.bOwnMode) {
        s_Options.ownMode = *pCurrent;
        nIndex = nModes;
    }
    if (nIndex < 0) nIndex = 0;
    s_Options.modeCursor.SetBounds(0, s_Options.bOwnMode ? nModes : (nModes > 0 ? nModes - 1 : 0));
    s_Options.modeCursor.SetIndex(nIndex);
    s_Options.modeCursor.WrapMode(true);
    FormatMode(s_Options.szResolution, sizeof(s_Options.szResolution), pCurrent);
}

bool SameMode(const VX_VIDEO_MODE_TYPE& a, const VX_VIDEO_MODE_TYPE& b) {
    return a.nWidth == b.nWidth && a.nHeight == b.nHeight && a.nBitsPerPixel == b.nBitsPerPixel &&
           a.nRefreshRate == b.nRefreshRate;
}

// Whether the box stands on the display's own unlisted size.
bool OnOwnMode() { return s_Options.bOwnMode && s_Options.modeCursor.GetIndex() == ModeCount(); }

// Full screen goes to a mode of the display: with Full Screen ticked the box leaves the window's own
// unlisted size for the listed mode closest to it (a window fitted to the screen, 1022 x 747, becomes the
// 1024 x 768 the display has). Without listed modes it stays; Apply then says that the change was refused.
void KeepFullScreenOnADisplayMode() {
    if (!s_Options.video.bFullscreen || !OnOwnMode() || !g_pRenderer) return;
    VX_VIDEO_MODE_TYPE closest = s_Options.ownMode;
    if (G_FindClosestVideoMode(g_pRenderer, &closest) != VXC_RESULT_OK) return;
    for (int i = 0; i < ModeCount(); ++i) {
        const VX_VIDEO_MODE_TYPE* pMode = ListedMode(i);
        if (pMode && SameMode(*pMode, closest)) {
            s_Options.modeCursor.SetIndex(i);
            FormatMode(s_Options.szResolution, sizeof(s_Options.szResolution), pMode);
            return;
        }
    }
}

// Steps the resolution box; with Full Screen ticked the window's own size is passed over.
void StepResolution(int nButton) {
    StepCursor(s_Options.modeCursor, nButton);
    if (s_Options.video.bFullscreen && OnOwnMode() && ModeCount() > 0) StepCursor(s_Options.modeCursor, nButton);
    FormatMode(s_Options.szResolution, sizeof(s_Options.szResolution), ResolutionBoxMode(s_Options.modeCursor.GetIndex()));
}

// After Apply: when the display did not take what the page asked for, the page says so where the player
// looks (the console has its own line): a mode refused, or a window the screen could not hold whole.
void SayWhatTheDisplayDid(const VX_VIDEO_MODE_TYPE& asked) {
    s_Options.szVideoNotice[0] = '\0';
    if (!g_pRenderer || !g_pRenderer->IsDisplayCreated()) return;
    const VX_VIDEO_MODE_TYPE* pNow = g_pRenderer->DispGetVideoMode();
    if (!pNow) return;
    const bool bAskedFull = asked.bFullscreen != 0, bNowFull = pNow->bFullscreen != 0;
    const bool bSameSize = asked.nWidth == pNow->nWidth && asked.nHeight == pNow->nHeight;
    if (bAskedFull == bNowFull && bSameSize) return;
    if (bAskedFull && (!bNowFull || !bSameSize)) {
        std::snprintf(s_Options.szVideoNotice, sizeof(s_Options.szVideoNotice),
                      "Full screen %d x %d was refused.\nThe display stays %d x %d%s.", static_cast<int>(asked.nWidth),
                      static_cast<int>(asked.nHeight), static_cast<int>(pNow->nWidth),
                      static_cast<int>(pNow->nHeight), bNowFull ? " full screen" : " windowed");
    } else if (!bNowFull) {
        std::snprintf(s_Options.szVideoNotice, sizeof(s_Options.szVideoNotice),
                      "The window was fitted to the screen:\n%d x %d.", static_cast<int>(pNow->nWidth),
                      static_cast<int>(pNow->nHeight));
    } else {
        std::snprintf(s_Options.szVideoNotice, sizeof(s_Options.szVideoNotice),
                      "A %d x %d window was refused.\nThe display stays %d x %d full screen.",
                      static_cast<int>(asked.nWidth), static_cast<int>(asked.nHeight),
                      static_cast<int>(pNow->nWidth), static_cast<int>(pNow->nHeight));
    }
}

// After Apply: the video settings and the page follow the mode the display really took, so a mode the
// display refused is neither shown nor stored (on success they already agree).
void FollowTheDisplay() {
    if (!g_pRenderer || !g_pRenderer->IsDisplayCreated()) return;
    const VX_VIDEO_MODE_TYPE* pCurrent = g_pRenderer->DispGetVideoMode();
    if (!pCurrent) return;
    g_nVideoWidth = static_cast<uint16_t>(pCurrent->nWidth);
    g_nVideoHeight = static_cast<uint16_t>(pCurrent->nHeight);
    g_nVideoBPP = pCurrent->nBitsPerPixel;
    g_nVideoHz = pCurrent->nRefreshRate;
    g_bVideoFullscreen = pCurrent->bFullscreen;
    g_bVideoSync = pCurrent->bVSync;
    SetupResolutionBox();
    s_Options.video.bFullscreen = g_bVideoFullscreen;
    s_Options.video.bSync = g_bVideoSync;
}

}  // namespace

void G_SetupVideoPage() {
    VIDEO_PAGE_TYPE& page = s_Options.video;
    SetupResolutionBox();

    page.bFullscreen = g_bVideoFullscreen;
    page.bSync = g_bVideoSync;
    KeepFullScreenOnADisplayMode();
    s_Options.szVideoNotice[0] = '\0';

    s_Options.qualityCursor.SetBounds(0, 2);
    s_Options.qualityCursor.WrapMode(true);
    s_Options.qualityCursor.SetIndex(g_nTexQuality);
    SetQualityCaption();
    s_Options.filterCursor.SetBounds(0, 1);
    s_Options.filterCursor.WrapMode(true);
    s_Options.filterCursor.SetIndex(g_nTexFilter);
    SetFilterCaption();

    page.nDesiredFrames = g_nDesiredFPS;
    page.bShowFrames = g_bDrawText;
    page.bApplyHover = 0;
}

void G_HoverVideoPage(float x, float y) {
    HoverTabs(2, x, y);
    s_Options.video.bApplyHover = InBox(kButtonBox, x, y) ? 1 : 0;
}

void G_ClickVideoPage(float x, float y, int nButton) {
    if (ClickTabs(2, x, y)) return;
    VIDEO_PAGE_TYPE& page = s_Options.video;
    const ORIGIN_TYPE o = ContentOrigin();
    if (InBox(kResolutionBox, x, y)) {
        StepResolution(nButton);
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kFullscreenCheck, x, y)) {
        page.bFullscreen = page.bFullscreen ? 0 : 1;
        KeepFullScreenOnADisplayMode();
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kSyncCheck, x, y)) {
        page.bSync = page.bSync ? 0 : 1;
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kGammaSlider, x, y)) {
        g_fVideoGamma = 2.0f * G_PercentF(o.L + 340.0f, o.L + 404.0f, x);
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kFramesSlider, x, y)) {
        page.nDesiredFrames =
            static_cast<uint16_t>(static_cast<int>(9939.0f * G_PercentF(o.L + 172.0f, o.L + 324.0f, x)) + 60);
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kShowFramesCheck, x, y)) {
        page.bShowFrames = page.bShowFrames ? 0 : 1;
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kQualityBox, x, y)) {
        StepCursor(s_Options.qualityCursor, nButton);
        SetQualityCaption();
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kFilterBox, x, y)) {
        StepCursor(s_Options.filterCursor, nButton);
        SetFilterCaption();
        G_PlaySound(SOUND_CLICK);
    } else if (InBox(kButtonBox, x, y)) {
        g_nDesiredFPS = page.nDesiredFrames;
        g_bDrawText = page.bShowFrames;
        // The size shown is the size applied, the display's own unlisted mode as much as a listed one.
        if (const VX_VIDEO_MODE_TYPE* pMode = ResolutionBoxMode(s_Options.modeCursor.GetIndex())) {
            g_nVideoWidth = static_cast<uint16_t>(pMode->nWidth);
            g_nVideoHeight = static_cast<uint16_t>(pMode->nHeight);
            g_nVideoBPP = pMode->nBitsPerPixel;
            g_nVideoHz = pMode->nRefreshRate;
        }
        g_bVideoSync = page.bSync;
        g_bVideoFullscreen = page.bFullscreen;
        g_nTexQuality = static_cast<uint8_t>(s_Options.qualityCursor.GetIndex());
        g_nTexFilter = static_cast<uint8_t>(s_Options.filterCursor.GetIndex());
        const VX_VIDEO_MODE_TYPE asked = {g_nVideoWidth, g_nVideoHeight, g_nVideoBPP, g_nVideoHz, g_bVideoFullscreen,
                                          g_bVideoSync};
        if (g_pFuncManager) g_pFuncManager->Execute("vidreset", "");
        SayWhatTheDisplayDid(asked);
        FollowTheDisplay();
        G_PlaySound(SOUND_CLICK);
    }
}

void G_ProcessVideoPage(float x, float y, bool bClick, int nButton) {
    G_HoverVideoPage(x, y);
    if (bClick) G_ClickVideoPage(x, y, nButton);
}
