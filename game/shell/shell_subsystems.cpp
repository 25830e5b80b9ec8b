// The central objects: managers, input, renderer and playback.
#include "game/shell/shell_subsystems.h"

#include <new>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_string.h"
#include "core/vxc_timer.h"
#include "engine/audio/vx_audiostream.h"
#include "engine/audio/vx_oggstream.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "engine/input/vx_input.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_renderer.h"
#include "core/vxc_parser.h"
#include "game/play/play_frame.h"
#include "game/shell/shell_settings.h"
#include "game/play/play_logic.h"
#include "game/world/world_map.h"
#include "game/shell/shell_log.h"
#include "platform/plat_window.h"

// The six central objects start null; each init function creates its object only while its pointer
// is still null, so a repeated call reuses what an earlier call made, and the matching shutdown
// function hands it to G_DeleteObject.
CConsole* g_pConsole = nullptr;
CVarManager* g_pVarManager = nullptr;
CFuncManager* g_pFuncManager = nullptr;
CInput* g_pInput = nullptr;
CRenderer* g_pRenderer = nullptr;
CPlayback* g_pPlayback = nullptr;

namespace {

// The loaded map's music stream, when its play thread runs.
CAudioStream* RunningMusic() {
    // Any missing link gives null: no playback object (audio disabled or its start failed), no
    // loaded map or map object, a map without music, or a stream whose play thread is not running;
    // pause and resume then do nothing.
    if (!g_pPlayback || !g_bMapLoaded || !g_pGameMap) return nullptr;
    COggVorbisStream* pMusic = g_pGameMap->GetMusicStream();
    CAudioStream* pStream = pMusic ? pMusic->GetStream() : nullptr;
    return pStream && pStream->IsPlayThreadRunning() ? pStream : nullptr;
}

const char* const kDashes = "----------------------------------------";

// The monitor query fills no full-screen flag, so its mode shows as windowed.
const char* ScreenText(uint8_t bFullscreen) { return bFullscreen ? "Fullscreen" : "Windowed"; }

}  // namespace

int G_InitManagers() {
    // Each manager is created only when missing; a failed allocation returns out-of-memory at once
    // and keeps the objects already made.
    if (!g_pConsole && !(g_pConsole = G_NewObject<CConsole>())) return VXC_RESULT_OUT_OF_MEMORY;
    if (!g_pVarManager && !(g_pVarManager = G_NewObject<CVarManager>(SHELL_MAX_VARIABLES))) return VXC_RESULT_OUT_OF_MEMORY;
    if (!g_pFuncManager && !(g_pFuncManager = G_NewObject<CFuncManager>(SHELL_MAX_COMMANDS)))
        return VXC_RESULT_OUT_OF_MEMORY;
    if (CLog* pLog = g_pConsole->GetLog()) {
        if (CString* pText = pLog->GetText()) {
            // The log's text buffer is grown and capped at the same length; a console without a
            // log or text skips this.
            pText->Resize(SHELL_LOG_MAX_LENGTH);
            pText->SetMaxLength(SHELL_LOG_MAX_LENGTH);
        }
    }
    // The console is tied to both managers only after all three objects exist.
    g_pConsole->SetVarManager(g_pVarManager);
    g_pConsole->SetFuncManager(g_pFuncManager);
    G_TimerInit();
    return VXC_RESULT_OK;
}

// Deletes the three objects, then stops the timer that G_InitManagers started.
void G_ShutdownManagers() {
    G_DeleteObject(g_pConsole);
    G_DeleteObject(g_pVarManager);
    G_DeleteObject(g_pFuncManager);
    G_TimerShutdown();
}

// Both functions always return OK: no running music is not an error.
int G_PauseMapMusic() {
    if (CAudioStream* pStream = RunningMusic()) pStream->Pause();
    return VXC_RESULT_OK;
}

int G_ResumeMapMusic() {
    CAudioStream* pStream = RunningMusic();
    // Music resumes only in game mode; in any other mode the stream is left as it is.
    if (pStream && g_ProgramMode == PROGRAM_MODE_GAME) pStream->Play();
    return VXC_RESULT_OK;
}

int G_InitInput(PLAT_HWND hWnd) {
    // A null window is rejected before anything is created; a failed Init keeps the input object
    // and returns 0 rather than a named code.
    if (!hWnd) return VXC_RESULT_BAD_PARAMS;
    if (!g_pInput && !(g_pInput = G_NewObject<CInput>())) return VXC_RESULT_OUT_OF_MEMORY;
    G_EnumJoypad_SetAPI(g_pInput);
    if (!g_pInput->Init(hWnd)) return 0;
    g_pInput->SetAutoMouseRange(true);
    g_pInput->SetEventMode(true);
    g_pInput->SetFilterASCII(false);
    g_pInput->SetFilterKeyRepeats(false);
    g_pInput->SetFilterUnknownKeys(false);
    // Each joypad is made active in turn to read its ID, which leaves the last one active; with
    // more than one, the first is made active again (with exactly one, index 0 already is).
    const int nCount = g_pInput->Joypad_GetCount();
    G_ShellSayF("Joypad count: %n\r\n", nCount);
    for (int i = 0; i < nCount; ++i) {
        g_pInput->Joypad_SetActiveDevice(i);
        const char* szID = g_pInput->Joypad_GetID();
        G_ShellSayF("Joypad #%n: %s\r\n", i, szID ? szID : "");
    }
    if (nCount > 1) g_pInput->Joypad_SetActiveDevice(0);
    return VXC_RESULT_OK;
}

void G_ShutdownInput() {
    if (g_pInput && g_pInput->IsInit()) g_pInput->Shutdown();
    G_DeleteObject(g_pInput);
}

int G_InitVideo(PLAT_HWND hWnd) {
    if (!g_pRenderer && !(g_pRenderer = G_NewObject<CRenderer>())) return VXC_RESULT_OUT_OF_MEMORY;
    // A failed check is only logged, and the display is still made from the current values.
    if (G_ValidateSettings() != VXC_RESULT_OK) G_ShellSay("Unable to validate video settings.\r\n");
    VX_VIDEO_MODE_TYPE monitor = {};
    if (g_pRenderer->MonitorGetMode(&monitor) == VXC_RESULT_OK)
        G_ShellSayF("Original video mode: (%n x %n x %u @ %u : %s)\r\n", monitor.nWidth, monitor.nHeight,
             static_cast<uint32_t>(monitor.nBitsPerPixel), static_cast<uint32_t>(monitor.nRefreshRate),
             ScreenText(monitor.bFullscreen));
    VX_PIXEL_FORMAT_TYPE format = {};
    format.nColorBits = 32;
    format.nDepthBits = 24;
    format.nStencilBits = 8;
    format.nAccumBits = 0;
    // Fields in order: width, height, bits per pixel, refresh rate, full screen, sync.
    VX_VIDEO_MODE_TYPE wanted = {g_nVideoWidth, g_nVideoHeight, g_nVideoBPP, g_nVideoHz, g_bVideoFullscreen, g_bVideoSync};
    G_ShellSay("Creating display...\r\n");
    const int nResult = g_pRenderer->DispCreate(hWnd, hWnd, &format, &wanted, G_ShellLog());
    if (nResult != VXC_RESULT_OK) return nResult;
    // A full-screen mode the display could not take left a titled window: the display's mode says so too,
    // so that the settings below, the video page and the next start all have the window it is.
    if (const VX_VIDEO_MODE_TYPE* pMode = g_pRenderer->DispGetVideoMode()) {
        const uint32_t nStyle = static_cast<uint32_t>(G_PlatGetWindowLongPtr(hWnd, GWL_STYLE));
        // All bits of WS_CAPTION must be set: a mode that reports full screen on a window that
        // still has a full caption is rewritten as windowed, and a failed change is only logged.
        if (pMode->bFullscreen && (nStyle & WS_CAPTION) == WS_CAPTION) {
            VX_VIDEO_MODE_TYPE windowed = *pMode;
            windowed.bFullscreen = 0;
            if (g_pRenderer->DispChange(&windowed) != VXC_RESULT_OK)
                G_ShellSay("Unable to note the window the display fell back to.\r\n");
        }
    }

    if (const VX_VIDEO_MODE_TYPE* pMode = g_pRenderer->DispGetVideoMode()) {
        // The mode the display actually took is written back into the variables, so a later
        // settings save keeps it; for example, a 1920 x 1080 full-screen request that ended
        // windowed at 1920 x 1080 changes only video_fullscreen to 0 and logs the new mode.
        // video_sync is not compared.
        if (pMode->bFullscreen != g_bVideoFullscreen || pMode->nWidth != g_nVideoWidth ||
            pMode->nHeight != g_nVideoHeight || pMode->nBitsPerPixel != g_nVideoBPP || pMode->nRefreshRate != g_nVideoHz) {
            g_bVideoFullscreen = pMode->bFullscreen;
            // Width and height are narrowed to the 16-bit variables.
            g_nVideoWidth = static_cast<uint16_t>(pMode->nWidth);
            g_nVideoHeight = static_cast<uint16_t>(pMode->nHeight);
            g_nVideoBPP = pMode->nBitsPerPixel;
            g_nVideoHz = pMode->nRefreshRate;
            G_ShellSayF("New display mode: (%n x %n x %u @ %u : %s)\r\n", pMode->nWidth, pMode->nHeight,
                 static_cast<uint32_t>(pMode->nBitsPerPixel), static_cast<uint32_t>(pMode->nRefreshRate),
                 ScreenText(pMode->bFullscreen));
        }
    }
    const char* szAdapter = g_pRenderer->DispGetAdapterString();
    G_ShellSayF("Graphics adapter: %s\r\n", szAdapter ? szAdapter : "");
    monitor = {};
    if (g_pRenderer->MonitorGetMode(&monitor) == VXC_RESULT_OK)
        G_ShellSayF("New video mode: (%n x %n x %u @ %u : %s)\r\n", monitor.nWidth, monitor.nHeight,
             static_cast<uint32_t>(monitor.nBitsPerPixel), static_cast<uint32_t>(monitor.nRefreshRate),
             ScreenText(monitor.bFullscreen));
    else
        G_ShellSay("Unable to determine current video mode.\r\n");
    G_ShellSayF("%s\r\nGL information\r\n%s\r\n", kDashes, kDashes);
    const char* szRenderer = g_pRenderer->APIGetRendererString();
    const char* szVendor = g_pRenderer->APIGetVendorString();
    const char* szVersion = g_pRenderer->APIGetVersionString();
    G_ShellSayF("- Renderer: %s\r\n", szRenderer ? szRenderer : "");
    G_ShellSayF("- Vendor: %s\r\n", szVendor ? szVendor : "");
    G_ShellSayF("- Version: %s\r\n", szVersion ? szVersion : "");
    G_ShellSay("- Extentions...\r\n");
    // The extension string is split at the parser's default spaces, one logged line per token;
    // without a string, or when the parse fails, nothing is listed.
    if (const char* szExtensions = g_pRenderer->APIGetExtentionString()) {
        CParser parser;
        parser.SetTokenMode(0);
        parser.SetMemoryMode(1);
        parser.UseDefaultSpaces();
        if (parser.SetTarget(szExtensions) == VXC_RESULT_OK) {
            for (int i = 0; i < parser.GetTokenCount(); ++i) {
                const char* szToken = parser.GetTokenCStr(i);
                G_ShellSayF("-- %s\r\n", szToken ? szToken : "");
            }
        }
    }
    G_ShellSay("\r\n");
    // The render-state setup decides the final result; its failure gives 0, not a named code.
    return G_InitRenderState() ? VXC_RESULT_OK : 0;
}

void G_ShutdownVideo() {
    // Render state is torn down before the display, the reverse of G_InitVideo; the display is
    // destroyed only when it was created.
    G_ShutdownRenderState();
    if (g_pRenderer && g_pRenderer->IsDisplayCreated()) g_pRenderer->DispDestroy();
    G_DeleteObject(g_pRenderer);
}

int G_InitAudio() {
    // With audio_enable off no library is loaded and no playback object is made, yet the result is
    // OK, so start-up logs no audio failure.
    if (!g_bAudioEnable) {
        G_ShellSay("OpenAL32.DLL will not be loaded.\r\n");
        return VXC_RESULT_OK;
    }
    if (G_LoadOpenAL32() != VXC_RESULT_OK) {
        G_ShellSay("Failed loading OpenAL32.DLL.\r\n");
        return VXC_RESULT_NO_SUBSYSTEM;
    }
    G_ShellSay("Loaded OpenAL32.DLL sucessfully.\r\n");
    if (G_LoadALUT() != VXC_RESULT_OK) {
        G_ShellSay("Failed loading ALUT.DLL.\r\n");
        return VXC_RESULT_NO_SUBSYSTEM;
    }
    G_ShellSay("Loaded ALUT.DLL sucessfully.\r\n");
    // The device list is logged before Init so the log shows the choices even when the device
    // named by audio_device fails.
    if (!g_pPlayback && !(g_pPlayback = G_NewObject<CPlayback>())) return VXC_RESULT_OUT_OF_MEMORY;
    const int nCount = g_pPlayback->GetDeviceCount();
    G_ShellSayF("Playback Devices: %n\r\n", nCount);
    if (nCount > 0) {
        G_ShellSay(kDashes, false);
        for (int i = 0; i < nCount; ++i) {
            const VX_PLAYBACK_DEVICE_TYPE* pDevice = g_pPlayback->GetDevice(i);
            G_ShellSayF("%n. %s\r\n", i, pDevice ? pDevice->szName : "");
        }
        G_ShellSay("\r\n");
    }
    // A failed Init deletes the playback object, so later code finds no playback and RunningMusic
    // returns null.
    const int nResult = g_pPlayback->Init(g_szAudioDevice);
    if (nResult != VXC_RESULT_OK) {
        G_DeleteObject(g_pPlayback);
        return nResult;
    }
    // The listener sits at the origin, at rest, at full gain, facing -Z with +Y up.
    g_pPlayback->SetListenerGain(1.0f);
    g_pPlayback->SetListenerOrientation(CVector3(0.0f, 0.0f, -1.0f), CVector3(0.0f, 1.0f, 0.0f));
    g_pPlayback->SetListenerPos(CVector3(0.0f, 0.0f, 0.0f));
    g_pPlayback->SetListenerVelocity(CVector3(0.0f, 0.0f, 0.0f));
    return VXC_RESULT_OK;
}

void G_ShutdownAudio() {
    // Destroy runs only on an initialised playback; the object is deleted either way.
    if (g_pPlayback && g_pPlayback->IsInit()) g_pPlayback->Destroy();
    G_DeleteObject(g_pPlayback);
}
