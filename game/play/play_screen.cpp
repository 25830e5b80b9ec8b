// The game screen: the map seen from the current camera with its lights and fog, entity culling, the map's
// two passes, the character and its shots, the HUD, the developer overlays, the frame rate and the overlay
// of the current game state.
#include "game/play/play_screen.h"

#include <cstdio>
#include <cstring>

#include "core/vxc_timer.h"
#include "engine/math/vx_bounds.h"
#include "engine/render/vx_camera.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_light.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_text.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_set.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_hud.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu_internal.h"
#include "game/play/play_world.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/tools/tool_entity_editor.h"
#include "game/world/world_map.h"

namespace {

// Minimum gap between two entity cullings, compared with <= in CullEntities, so after a culling at
// 1000 ms the next one can run at 1051 ms at the earliest.
constexpr uint64_t kCullIntervalMs = 50;
// Minimum gap between two rebuilds of the character pose, also compared strictly: after a rebuild
// at 1000 ms the next comes at 1017 ms or later, while the character is still drawn every frame.
constexpr uint64_t kPoseIntervalMs = 16;
// Renderer light slots from VX_LIGHT_0 that both lighting helpers switch off; a sector's map
// lights beyond this count are not applied.
constexpr int kLightCount = 8;
// Ambient of a dark sector entered without the lantern: no red or green and a quarter of blue.
constexpr VX_COLOR_RGBA_TYPE kDarkAmbient = {0.0f, 0.0f, 0.25f, 1.0f};
// Fade colour behind the level-complete, demo-complete and no-map screens.
constexpr VX_COLOR_RGB_TYPE kNightBlue = {0.004f, 0.033f, 0.103f};
constexpr VX_COLOR_RGBA_TYPE kWhite = {1, 1, 1, 1};
constexpr VX_COLOR_RGBA_TYPE kBlack = {0, 0, 0, 1};
// Put in place of the leading space of the highlighted death-screen option.
const char kBullet = static_cast<char>(0x95);

// Drawn by DrawStateOverlay under "Demo Complete" at 200, 300 of the 1024 by 768 layout.
const char* const kDemoComplete =
    "Your journey through the dreams of Ostrovel ends here, for now.\n"
    "The nightmares have drawn back from the gardens,\n"
    "but the village still needs your help:\n"
    "Morrowgast is waiting in the deep places,\n"
    "and 4 pieces of the sunstone are still lost.\n"
    "\n"
    "The full version of Somnara takes you through every\n"
    "chapter of the dream; ask your game's maker for it.\n"
    "\n"
    "\n"
    "(Press ESC to return to the main menu)";

// Password digit pictures of "border.tga" by digit value (u ranges; v 0.0419 to 0.1943).
constexpr float kDigitU[4][2] = {{0.0429f, 0.1953f}, {0.2949f, 0.4472f}, {0.5507f, 0.7031f}, {0.7958f, 0.9482f}};

// State kept across frames: the frusta and camera position of the last culling, its time, whether
// any culling has run, and the time of the last pose rebuild with a flag for whether one was
// taken.
struct SCREEN_STATE_TYPE {
    // The projection frustum read at the last culling; G_RenderGameScreen also hands it to the map
    // render.
    CFrustum view;
    // A copy of view widened by SetExtendedSize(10), passed to CullAll as its second frustum.
    CFrustum nearView;
    CVector3 vCullCamera;
    uint64_t nCullTime;
    // False until the first culling; until then the map render gets no frustum and the first
    // culling is not throttled.
    bool bCulled;
    uint64_t nPoseTime;
    // While false, DrawCharacterPose rebuilds the pose at once whatever nPoseTime holds.
    bool bPoseTimeTaken;
};
SCREEN_STATE_TYPE s_Screen;

// Zeroes times and flags and puts the cull camera at the origin, so a camera standing exactly at
// the origin counts as unmoved and, without always_cull or free flight, gets no culling until it
// moves.
void ResetScreen() {
    s_Screen = SCREEN_STATE_TYPE{};
    s_Screen.vCullCamera = CVector3(0.0f, 0.0f, 0.0f);
}

// Its constructor resets the screen state during static initialisation; G_ResetGameScreen repeats
// the reset later.
struct ScreenInit {
    ScreenInit() { ResetScreen(); }
} s_ScreenInit;

// Display size in pixels and the factors that scale the 1024 by 768 layout used by the overlay
// coordinates.
struct VIEW_TYPE {
    float W, H, sx, sy;
};

VIEW_TYPE View() {
    const POINT_TYPE size = P_MenuDisplaySize();
    const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
    return {W, H, W / 1024.0f, H / 768.0f};
}

// Benchmark timers run only while a benchmark is requested; every StartStep pairs with a StopStep
// of the same step.
void StartStep(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StartTimer(nStep);
}
void StopStep(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StopTimer(nStep);
}

// In the demo-complete state the sector is -1, and that value reaches the lighting, the map
// render, the track overlay and the darkness test.
int32_t CharacterSector() { return g_GameState == GAME_STATE_DEMO_COMPLETE ? -1 : g_Character.nSector; }

VX_COLOR_RGB_TYPE FadeColor() { return {g_ScreenFadeColor[0], g_ScreenFadeColor[1], g_ScreenFadeColor[2]}; }

// The large font in the overlay style: big (2.0) or normal (1.0) text, at an opacity.
CText* OverlayText(bool bBig, float fOpacity) {
    // Null when the large font is missing or not loaded; every caller then draws nothing.
    CText* pText = g_pTextLarge;
    if (!pText || !pText->IsFontLoaded()) return nullptr;
    const VIEW_TYPE v = View();
    // View size, a 32-unit height scaled by sy, white text, black shadow offset by (4 sx, -4 sy),
    // and a text scale of 2 or 1 times sy.
    P_SetTextStyle(pText, {true, CVector2(v.W, v.H), 32.0f * v.sy, kWhite, true, kBlack, CVector2(4.0f * v.sx, -4.0f * v.sy),
                           true, false, (bBig ? 2.0f : 1.0f) * v.sy, fOpacity});
    return pText;
}

// y is in layout units and scaled here; null text, such as a missing map title, draws nothing.
void OverlayCentred(bool bBig, float fOpacity, float y, const char* szText) {
    if (!szText) return;
    if (CText* pText = OverlayText(bBig, fOpacity)) P_DrawTextCentred(pText, y * View().sy, szText);
}

// Both x and y are layout units, scaled by sx and sy.
void OverlayAt(bool bBig, float fOpacity, float x, float y, const char* szText) {
    if (!szText) return;
    const VIEW_TYPE v = View();
    if (CText* pText = OverlayText(bBig, fOpacity)) P_DrawTextAt(pText, x * v.sx, y * v.sy, szText);
}

// Null without a map, which the overlay helpers turn into nothing drawn.
const char* MapTitle() { return g_pGameMap ? g_pGameMap->GetTitle() : nullptr; }

// Lights of the character's sector: off all eight, then each map light in the sector on the next one.
void ApplySectorLights(CRenderer& r, int32_t nSector) {
    // Needs g_pGameMap non-null; G_RenderGameScreen checks that before any lighting.
    CGameMap& map = *g_pGameMap;
    const float* pAmbient = map.GetAmbientColor();
    r.LightAmbient({pAmbient[0], pAmbient[1], pAmbient[2], pAmbient[3]});
    // All eight slots go off first so lights of the previous sector do not stay on.
    for (int i = 0; i < kLightCount; ++i) r.LightEnable(static_cast<VX_LIGHT_ENUM>(VX_LIGHT_0 + i), false);
    int nNext = 0;
    // Slots fill in map order, so a sector with ten lights uses the first eight found.
    for (int32_t i = 0; i < map.GetLightCount() && nNext < kLightCount; ++i) {
        CLight* pLight = map.GetLight(i);
        // A light belongs to the sector that FindSector gives for its position.
        if (!pLight || map.FindSector(pLight->GetPos()) != nSector) continue;
        pLight->Apply(&r, static_cast<VX_LIGHT_ENUM>(VX_LIGHT_0 + nNext));
        r.LightEnable(static_cast<VX_LIGHT_ENUM>(VX_LIGHT_0 + nNext), true);
        ++nNext;
        // Set for each applied light, so the last one applied is left as the shadow light.
        map.SetShadowLightPosition(pLight->GetPos());
    }
}

// Also restores darkness after the character was drawn with sector lights in a dark sector.
void ApplyDarkness(CRenderer& r) {
    r.LightAmbient(kDarkAmbient);
    for (int i = 0; i < kLightCount; ++i) r.LightEnable(static_cast<VX_LIGHT_ENUM>(VX_LIGHT_0 + i), false);
}

// The character, rebuilt at most every 16 ms.
void DrawCharacterPose() {
    const uint64_t nNow = G_TimerGetMilliseconds();
    // The first call rebuilds at once; later calls rebuild only when more than 16 ms have passed.
    if (!s_Screen.bPoseTimeTaken) {
        s_Screen.bPoseTimeTaken = true;
        s_Screen.nPoseTime = nNow;
        G_PrepareCharacterDraw();
    } else if (nNow - s_Screen.nPoseTime > kPoseIntervalMs) {
        s_Screen.nPoseTime = nNow;
        G_PrepareCharacterDraw();
    }
    // Drawn on every call, with the last prepared pose when no rebuild ran.
    G_DrawCharacter();
}

// Digit i goes at layout x 700 + 36 i, y 410, 32 by 32, so the third digit sits at x 772; the loop
// ends at the terminator or at LEVEL_PASSWORD_LENGTH.
void DrawDigits(const char* szPassword) {
    const VIEW_TYPE v = View();
    for (int i = 0; i < LEVEL_PASSWORD_LENGTH && szPassword[i]; ++i) {
        // A character outside '0' to '3' has no picture and leaves a gap in its place.
        const int d = szPassword[i] - '0';
        if (d < 0 || d > 3) continue;  // only the digits 0-3 have pictures
        P_DrawSheetPicture(g_pBorderTexture, (700.0f + 36.0f * static_cast<float>(i)) * v.sx, 410.0f * v.sy, 32.0f * v.sx,
                           32.0f * v.sy, kDigitU[d][0], kDigitU[d][1], 0.0419f, 0.1943f, 1.0f);
    }
}

// Each line appears only once G_GetLevelSummary has set its reveal flag, over a 0.25 night-blue
// fade.
void DrawLevelComplete() {
    G_DrawScreenFade(0.25f, kNightBlue, nullptr);
    // Reveal flags in the order the summary fills them: title, time, enemies, stars, password,
    // final prompt.
    bool abReveal[6] = {};
    bool bBonus = false;
    uint64_t nTime = 0;
    uint32_t nEnemies = 0, nStars = 0;
    // Starts empty so the password line stays hidden if the summary leaves it untouched.
    char szPassword[LEVEL_PASSWORD_LENGTH + 1] = "";
    G_GetLevelSummary(&abReveal[0], &abReveal[1], &nTime, &abReveal[2], &nEnemies, &abReveal[3], &nStars, &abReveal[4],
                      szPassword, &abReveal[5], &bBonus);
    char sz[64];
    if (abReveal[0]) {
        OverlayCentred(true, 1.0f, 220, "Level Complete");
        OverlayCentred(false, 1.0f, 260, MapTitle());
    }
    if (abReveal[1]) {
        OverlayAt(false, 1.0f, 200, 320, "Time completed:");
        // Whole minutes by integer division of milliseconds: 185000 ms shows "3 minutes".
        std::snprintf(sz, sizeof(sz), "%llu minutes", static_cast<unsigned long long>(nTime / 60000));
        OverlayAt(false, 1.0f, 700, 320, sz);
    }
    if (abReveal[2]) {
        OverlayAt(false, 1.0f, 200, 360, "Enemies defeated:");
        std::snprintf(sz, sizeof(sz), "%u enemies", nEnemies);
        OverlayAt(false, 1.0f, 700, 360, sz);
    }
    if (abReveal[3]) {
        OverlayAt(false, 1.0f, 200, 400, "Stars collected:");
        std::snprintf(sz, sizeof(sz), "%u stars", nStars);
        OverlayAt(false, 1.0f, 700, 400, sz);
    }
    if (abReveal[4] && szPassword[0]) {
        OverlayAt(false, 1.0f, 200, 440, "Password:");
        DrawDigits(szPassword);
    }
    if (abReveal[5])
        OverlayAt(false, 1.0f, 200, 650,
                  bBonus ? "You have acquired many lost stars,\npress any key for the bonus level!"
                         : "Press any key to continue...");
}

// Fade first, then the character and its cannon shots over it, then the text at the death screen's
// alpha.
void DrawDeathScreen() {
    G_DrawScreenFade(g_ScreenFade, FadeColor(), nullptr);
    if (g_bDrawChar) {
        StartStep(CBenchmark::STEP_RENDER_CHARACTER);
        DrawCharacterPose();
        G_DrawCannonShots();
        StopStep(CBenchmark::STEP_RENDER_CHARACTER);
    }
    const float fAlpha = g_DeathScreen.fTextAlpha;
    // With lives left only the title and message show; the choice of continue or exit appears only
    // without lives.
    if (g_Inventory.nLives > 0) {
        OverlayCentred(true, fAlpha, 220, MapTitle());
        OverlayCentred(false, fAlpha, 252, g_DeathScreen.szText);
        return;
    }
    OverlayCentred(true, fAlpha, 220, g_DeathScreen.szText);
    // Highlighted and chosen states mark the same option; any other value of g_nDeathChoice shows
    // no options.
    int nChoice = -1;
    if (g_nDeathChoice == DEATH_CHOICE_CONTINUE || g_nDeathChoice == DEATH_CHOICE_CONTINUE_CHOSEN) nChoice = 0;
    if (g_nDeathChoice == DEATH_CHOICE_EXIT || g_nDeathChoice == DEATH_CHOICE_EXIT_CHOSEN) nChoice = 1;
    if (nChoice < 0) return;
    // Only the marked option keeps the leading spaces, with the first replaced by kBullet.
    char szContinue[] = "  Continue";
    char szExit[] = "  Exit To Main Menu";
    szContinue[0] = kBullet;
    szExit[0] = kBullet;
    OverlayAt(false, fAlpha, 256, 300, nChoice == 0 ? szContinue : "Continue");
    OverlayAt(false, fAlpha, 256, 332, nChoice == 1 ? szExit : "Exit To Main Menu");
}

// Drawn last, over the world; states not listed draw nothing.
void DrawStateOverlay() {
    switch (g_GameState) {
    case GAME_STATE_TRANSITION:
        G_DrawScreenFade(g_ScreenFade, FadeColor(), nullptr);
        break;
    case GAME_STATE_DEATH:
        DrawDeathScreen();
        break;
    case GAME_STATE_LEVEL_INTRO:
        G_DrawScreenFade(g_ScreenFade, FadeColor(), nullptr);
        if (g_Inventory.nLives > 0) OverlayCentred(true, g_LevelIntro.fTextAlpha, 220, MapTitle());
        OverlayCentred(false, g_LevelIntro.fTextAlpha, 252, g_LevelIntro.szText);
        break;
    case GAME_STATE_LEVEL_COMPLETE:
        DrawLevelComplete();
        break;
    case GAME_STATE_DEMO_COMPLETE:
        G_DrawScreenFade(0.0f, kNightBlue, nullptr);
        OverlayCentred(true, 1.0f, 200, "Demo Complete");
        OverlayAt(false, 1.0f, 200, 300, kDemoComplete);
        break;
    default:
        break;
    }
}

// The renderer is called only when the fog state has to change.
void SetFog(CRenderer& r, bool bOn) {
    if (r.IsFogEnabled() != bOn) r.FogEnable(bOn);
}

// Culls the map's entities when the camera moved (or always_cull or free flight ask for it), at most once
// every 50 ms. The camera position is remembered only when a culling runs: a camera that stops within the
// 50 ms still differs from the remembered place and gets its culling at the next chance, instead of keeping
// the visibility and near-view flags of where it was.
void CullEntities(CRenderer& r, const CVector3& vCamera) {
    // Exact comparison with the position of the last culling.
    const bool bMoved = !(vCamera == s_Screen.vCullCamera);
    if (!g_bAlwaysCull && !bMoved && !g_bFreeFly) return;
    const uint64_t nNow = G_TimerGetMilliseconds();
    // The first culling is not throttled; later ones need more than 50 ms since the last.
    if (s_Screen.bCulled && nNow - s_Screen.nCullTime <= kCullIntervalMs) return;
    s_Screen.vCullCamera = vCamera;
    s_Screen.bCulled = true;
    s_Screen.nCullTime = nNow;
    r.ProjGetFrustum(s_Screen.view);
    s_Screen.nearView = s_Screen.view;
    s_Screen.nearView.SetExtendedSize(10.0f);
    // With frustum culling off, CullAll gets null for both frusta.
    const bool bFrusta = g_bFrustumCulling != 0;
    g_pGameMap->GetEntitySet()->CullAll(bFrusta ? &s_Screen.view : nullptr, bFrusta ? &s_Screen.nearView : nullptr);
}

// With the GUI loaded, stores a zero night-blue fade in the globals and writes the text at pixel y
// 220, not scaled by View().
void DrawNoMap(CRenderer* pRenderer) {
    G_SetDrawRenderer(pRenderer);
    if (!g_bGuiLoaded) return;
    g_ScreenFade = 0.0f;
    g_ScreenFadeColor[0] = kNightBlue.r;
    g_ScreenFadeColor[1] = kNightBlue.g;
    g_ScreenFadeColor[2] = kNightBlue.b;
    G_DrawScreenFade(g_ScreenFade, kNightBlue, nullptr);
    if (CText* pText = OverlayText(true, 1.0f)) P_DrawTextCentred(pText, 220.0f, "No Map Loaded");
}

}  // namespace

void G_ResetGameScreen() { ResetScreen(); }

void G_RenderGame() {
    // State value 6 skips the game screen and calls G_NullFunc instead.
    if (g_GameState == 6) {
        G_NullFunc();
        return;
    }
    G_RenderGameScreen();
}

void G_RenderGameScreen() {
    CRenderer* pRenderer = g_pRenderer;
    if (!pRenderer) return;
    if (!g_bMapLoaded || !g_pGameMap) {
        DrawNoMap(pRenderer);
        return;
    }
    CRenderer& r = *pRenderer;
    CGameMap& map = *g_pGameMap;
    const uint8_t nState = g_GameState;
    StartStep(CBenchmark::STEP_RENDER_INIT);
    // Intro and demo complete never draw the world; transition and death skip it only while the
    // fade is exactly 0.0; the state overlay is drawn either way.
    const bool bSkipWorld = ((nState == GAME_STATE_TRANSITION || nState == GAME_STATE_DEATH) && g_ScreenFade == 0.0f) ||
                            nState == GAME_STATE_LEVEL_INTRO || nState == GAME_STATE_DEMO_COMPLETE;
    const float* pBackground = map.GetBackgroundColor();
    g_ClearColor = {pBackground[0], pBackground[1], pBackground[2], pBackground[3]};
    G_SetDrawTexturePool(map.GetTexturePool());

    // Lights.
    const int32_t nSector = CharacterSector();
    // A dark sector replaces the sector's lights with the dark ambient.
    const bool bDark = G_IsCharacterSectorDark();
    if (bDark)
        ApplyDarkness(r);
    else
        ApplySectorLights(r, nSector);

    // Fog.
    if (G_IsDropTubeSector()) {
        // Drop-tube sectors never draw fog, whatever the map asks.
        SetFog(r, false);
    } else if (map.IsFogEnabled()) {
        r.FogSet(*map.GetFog());
        SetFog(r, true);
    } else {
        SetFog(r, false);
    }

    // Camera.
    CCamera* pCamera = nullptr;
    // Cutscene camera posed at the cutscene frame, else the free-flight camera; the map camera
    // stands in when either is null.
    if (nState == GAME_STATE_CUTSCENE) {
        pCamera = G_GetCutsceneCamera();
        if (pCamera) pCamera->LookAtTrack(G_GetCutsceneFrame());
    } else if (g_bFreeFly) {
        pCamera = G_GetGameCamera();
    }
    if (!pCamera) pCamera = map.GetMapCamera();
    pCamera->MatLoad(&r);
    const CVector3 vCamera = pCamera->GetPos();
    G_SetDrawCameraPos(vCamera);

    // Culling follows MatLoad so ProjGetFrustum reads this frame's camera.
    CullEntities(r, vCamera);
    StopStep(CBenchmark::STEP_RENDER_INIT);

    // The map render gets no frustum until a culling has run, or when frustum culling is off.
    const CFrustum* pFrustum = g_bFrustumCulling && s_Screen.bCulled ? &s_Screen.view : nullptr;
    if (!bSkipWorld) {
        if (g_bDrawAxes) {
            StartStep(CBenchmark::STEP_RENDER_AXES);
            float fFar = 0.0f;
            r.ProjGetNearFar(nullptr, &fFar);
            G_DrawAxes(CVector3(0.0f, 0.0f, 0.0f), fFar, false);
            StopStep(CBenchmark::STEP_RENDER_AXES);
        }
        if (g_bDrawScene) {
            StartStep(CBenchmark::STEP_RENDER_MAP_SOLID);
            // Solid pass (fourth argument false); the character is drawn between it and the alpha
            // pass so it sits over opaque geometry and under transparent geometry.
            map.Render(nSector, pFrustum, g_bDrawShadows != 0, false, g_bTransparencyLists != 0);
            StopStep(CBenchmark::STEP_RENDER_MAP_SOLID);
        }

        StartStep(CBenchmark::STEP_RENDER_CHARACTER);
        // In a dark sector that has lights, the sector lights are on only while the character
        // draws, and darkness returns for the alpha pass.
        const bool bCharacterLights = bDark && map.GetLightCount() > 0;
        if (bCharacterLights) ApplySectorLights(r, nSector);
        if (g_bDrawChar) DrawCharacterPose();
        if (bCharacterLights) ApplyDarkness(r);
        StopStep(CBenchmark::STEP_RENDER_CHARACTER);

        if (g_bDrawScene) {
            StartStep(CBenchmark::STEP_RENDER_MAP_ALPHA);
            map.Render(nSector, pFrustum, g_bDrawShadows != 0, true, g_bTransparencyLists != 0);
            StopStep(CBenchmark::STEP_RENDER_MAP_ALPHA);
        }
        // Shots come after the alpha pass; the HUD only when the scene is drawn.
        if (g_bDrawChar) G_DrawCannonShots();
        if (g_bDrawScene) G_RenderHUD();
        G_RenderDebugOverlays();
        StartStep(CBenchmark::STEP_RENDER_TEXT);
        G_DrawFrameRate();
        StopStep(CBenchmark::STEP_RENDER_TEXT);
        if (nState == GAME_STATE_CUTSCENE) {
            // The message box is 400 by 200 at the corner, at 0.75 opacity.
            if (const char* szMessage = G_GetCutsceneMessage())
                G_DrawBox(true, 0, 0, 400, 200, {0.0f, 0.0f, 0.0f}, szMessage, 0.75f);
        }
    }
    DrawStateOverlay();
}

// Returns without drawing when the GUI, text drawing, the small font or the renderer is missing.
void G_DrawFrameRate() {
    if (!g_bGuiLoaded || !g_bDrawText) return;
    CText* pText = g_pTextSmall;
    if (!pText || !pText->IsFontLoaded() || !g_pRenderer) return;
    char sz[32];
    std::snprintf(sz, sizeof(sz), "FPS: %u", static_cast<unsigned>(g_FrameRate));
    const VIEW_TYPE v = View();
    P_SetTextStyle(pText, {true, CVector2(v.W, v.H), 16.0f, kWhite, true, {0, 0, 0, 0}, CVector2(1, -1), true, false, 1.0f,
                           1.0f});
    CVector2 origin(0.0f, 0.0f);
    const float fGlyph = 16.0f * pText->GetTextScale();
    // Turns the screen origin into the vector Draw2D takes, using the glyph height of 16 times the
    // text scale.
    g_pRenderer->ScreenToVector(origin, fGlyph);
    pText->Draw2D(origin, sz);
}

// Returns 1 in every case, without a map too.
int G_RenderDebugOverlays() {
    if (!g_bMapLoaded || !g_pGameMap) return 1;
    CGameMap& map = *g_pGameMap;
    const CVector3 vOrigin(0.0f, 0.0f, 0.0f);
    const int32_t nSector = CharacterSector();
    if (g_bDrawTrack) {
        const int32_t nPoints = map.GetTrackPointCount(nSector);
        // The track needs at least two points.
        if (CVector3* pPoints = map.GetTrackPoint(nSector, 0); pPoints && nPoints >= 2)
            G_DrawLines(vOrigin, pPoints, nPoints, 1.0f, true, {0.0f, 0.0f, 1.0f});
    }
    CEntitySet* pSet = map.GetEntitySet();
    if (g_bDrawNormals) {
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            CEntity* pEntity = pSet->GetEntity(i);
            if (!pEntity || !pEntity->IsVisible() || !pEntity->GetModel()) continue;
            CModel* pModel = pEntity->GetModel();
            for (int o = 0; o < pModel->GetObjectCount(); ++o)
                pModel->DrawObjectNormals(vOrigin, o, -1, {1.0f, 0.5f, 0.25f}, 1.0f, nullptr);
        }
    }
    StartStep(CBenchmark::STEP_RENDER_CMAP);
    if (g_bDrawBoxes) G_DrawCharacterBox();
    if (g_bDrawCMap) {
        const VX_COLOR_RGB_TYPE green = {0.0f, 1.0f, 0.0f};
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            CEntity* pEntity = pSet->GetEntity(i);
            if (!pEntity) continue;
            // Three segments as point pairs: start (0,2,0), end (4,0,0), floor -1 give the slope
            // line, (0,2,0) down to (0,0,0), and (4,-1,0) to (0,-1,0).
            if (pEntity->UsesSlope()) {
                const ENTITY_SLOPE_TYPE* pSlope = pEntity->GetBox();
                const bool bStartHigher = pSlope->vStart.y >= pSlope->vEnd.y;
                const CVector3& hi = bStartHigher ? pSlope->vStart : pSlope->vEnd;
                const CVector3& lo = bStartHigher ? pSlope->vEnd : pSlope->vStart;
                const float fBase = pSlope->box.min.y;
                const CVector3 aLines[6] = {pSlope->vStart, pSlope->vEnd, hi, CVector3(hi.x, lo.y, hi.z),
                                            CVector3(lo.x, fBase, lo.z), CVector3(hi.x, fBase, hi.z)};
                G_DrawLineSegments(vOrigin, aLines, 6, 1.0f, true, green);
                continue;
            }
            CCollisionMap* pMap = pEntity->GetCollisionMap();
            // Cells are drawn only when the collision map has any.
            for (int32_t c = 0; pMap->HasCells() && c < pMap->GetCellCount(); ++c)
                G_DrawAABB(vOrigin, pMap->GetCell(c), true, green);
            CModel* pModel = pEntity->GetModel();
            const int32_t nObject = pEntity->GetObjectIndex();
            // The shadow box of the entity's object is drawn only in shadow mode 1, at the map's
            // current frame.
            if (pModel && nObject >= 0 && nObject < pModel->GetObjectCount() && pModel->GetObjectShadowMode(nObject) == 1)
                G_DrawAABB(vOrigin, &pModel->GetObjectShadowAABBRef(nObject, map.GetFrame()), true, green);
        }
    }
    StopStep(CBenchmark::STEP_RENDER_CMAP);
    // The entity editor's selection: the box of the shown entity's scene object.
    if (g_EntityEditor.hWnd && g_EntityEditor.bVisible) {
        CModel* pModel = map.GetModel();
        const int nObject = G_GetSelectedEntityObject();
        if (nObject >= 0 && nObject < pModel->GetObjectCount())
            G_DrawAABB(vOrigin, &pModel->GetObjectAABBRef(nObject, map.GetFrame()), true, {0.0f, 1.0f, 1.0f});
    }
    return 1;
}

bool G_IsCharacterSectorDark() {
    if (!g_bMapLoaded || !g_pGameMap) return false;
    // Sector records are offset by one, so sector -1 reads record 0 and sector 3 record 4; an
    // index outside the records counts as not dark.
    const int32_t nIndex = CharacterSector() + 1;
    if (nIndex < 0 || nIndex >= VMP_SECTOR_RECORD_COUNT) return false;
    // Dark only when the sector needs the lantern and the inventory lacks it.
    return g_pGameMap->GetProperties()->aSectors[nIndex].bRequiresLantern != 0 && !g_Inventory.aOwned[ITEM_LANTERN];
}

bool G_IsDropTubeSector() { return g_Transition.bDropTube; }
