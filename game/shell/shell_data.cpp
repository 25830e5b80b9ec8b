// Data groups: the GUI, level-select and game data, loaded and freed as wholes, and the profile slots'
// reset.
#include "game/shell/shell_data.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "core/vxc_memory.h"
#include "engine/audio/vx_playback.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_modelpool.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_sprite.h"
#include "engine/render/vx_text.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_services.h"
#include "game/entities/ent_set.h"
#include "game/play/play_items.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

// Loads and frees three groups of shell resources, GUI, level select and game data, each built
// inside its own memory-manager partition (1, 2 and 3), which its free clears at the end.
// G_LoadDataGroups and G_FreeDataGroups pick groups by bit flags, and game data follows whenever
// the GUI or level-select bit is set. Each load first frees what an earlier load left, switches to
// its partition, and returns to partition 0 on every exit through Leave. The globals below are the
// state shared with other code, and the loaded flags are set only once a load has got through its
// assets. The GUI load also hooks two entity-service callbacks and the menu items onto what it
// loaded.
CTexturePool* g_pGuiTexturePool = nullptr;
CModelPool* g_pGuiModelPool = nullptr;
CText* g_pTextSmall = nullptr;
CText* g_pTextLarge = nullptr;
CTexture* g_pBorderTexture = nullptr;
CTexture* g_pTextsTexture = nullptr;
CTexture* g_pScrollingTexture = nullptr;
CTexture* g_pCursorTexture = nullptr;
CTexture* g_pControlsTexture = nullptr;
CTexture* g_pCompanyTexture = nullptr;
CModel* g_pGuiBoxModel = nullptr;
CModel* g_pStockItemsModel = nullptr;
// Array of GUI_PARTICLE_TEXTURE_COUNT texture pointers taken from the memory manager while the GUI
// partition is active; each entry is a slot of g_pGuiTexturePool.
CTexture** g_pParticleTextures = nullptr;
// Filled by ComputeGuiQuads from kQuads, once the GUI sheets have loaded.
GUI_QUAD_TYPE g_GuiQuads[GUI_QUAD_COUNT] = {};
// Set to 1 only after every GUI asset has loaded, and before the menu items are built;
// GetParticleSprites reads it.
uint8_t g_bGuiLoaded = 0;

CTexturePool* g_pGameTexturePool = nullptr;
CEntitySet* g_pGlobalEntities = nullptr;
// Index of default.tga in g_pGameTexturePool; -1 means none, and G_FreeGameData deletes by index
// only when it is 0 or more.
int g_nDefaultTextureIndex = -1;
CTexture* g_pHudTexture = nullptr;
CTexture* g_pCannonShotTexture = nullptr;
uint8_t g_bGameDataLoaded = 0;

namespace {

// Partition numbers for each group; partition 0 is the one left active outside a load.
constexpr uint8_t kGuiPartition = 1;
constexpr uint8_t kLevelSelectPartition = 2;
constexpr uint8_t kGamePartition = 3;
constexpr int kTexturePoolSlots = 1024;
constexpr int kModelPoolSlots = 255;
// Upper limit on sound sources; a device must report one more than this to get all of them without
// a warning.
constexpr int kWantedSources = 4;
constexpr const char* kStockMovement = "stockmovement";
// Glyphs a font sheet must hold and widths its .fnt file must give.
constexpr uint32_t kFontGlyphs = 256;

CMemoryManager* Mem() { return G_GetMemoryManager(); }

// Joins with a backslash; a null directory gives a leading backslash, as in "\border.tga", while
// InDir("gui", "border.tga") gives "gui\border.tga".
std::string InDir(const char* szDir, const char* szName) { return std::string(szDir ? szDir : "") + "\\" + szName; }

// Selects partition 0 and hands the result through, for every early return of a load.
int Leave(int nResult) {
    Mem()->SetActivePartition(0);
    return nResult;
}

// Loads one vital texture into the next slot of the pool. 1 with the texture; 17 pool full; else the
// loader's result, both logged.
int LoadVitalTexture(CTexturePool* pPool, const std::string& sPath, bool bGuiOptions, CTexture** ppOut) {
    // *ppOut is set before the file is read, so a texture that fails to load is still recorded and
    // the matching free deletes it from the pool.
    CTexture* pTexture = pPool->GetNextTexture();
    if (!pTexture) {
        G_ShellSay("Out of texture pool memory!\r\n");
        return 17;
    }
    *ppOut = pTexture;
    // GUI textures load at default depth, full quality, taking the source's alpha; the others
    // follow the user's depth and quality settings and take the source's colour.
    const int nResult =
        bGuiOptions ? pTexture->CreateFromFile(g_pRenderer, sPath.c_str(), VX_TEXTURE_LOAD_DEPTH_DEFAULT,
                                               VX_TEXTURE_LOAD_QUALITY_FULL, VX_TEXTURE_LOAD_SOURCE_ALPHA)
                    : pTexture->CreateFromFile(g_pRenderer, sPath.c_str(),
                                               static_cast<VX_TEXTURE_LOAD_DEPTH_ENUM>(G_GetTextureLoadDepth()),
                                               static_cast<VX_TEXTURE_LOAD_QUALITY>(G_GetTextureLoadQuality()),
                                               VX_TEXTURE_LOAD_SOURCE_COLOR);
    if (nResult != 1) G_SayVitalFailure(sPath.c_str(), nResult);
    return nResult;
}

// Opaque yellow text with no shadow, no wrap and no filtering, bounded by the given size (the
// display size in G_LoadGUIData).
void SetUpText(CText* pText, float fWidth, float fHeight) {
    pText->SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    pText->SetColorBlend(false);
    pText->SetFilter(false);
    pText->SetRowSpacing(0.0f);
    pText->SetShadow(false);
    pText->SetShadowColor(0.0f, 0.0f, 0.0f, 1.0f);
    pText->SetShadowInc(CVector2(1.0f, -2.0f));
    pText->SetTextBounds(CVector2(fWidth, fHeight));
    pText->SetTextScale(1.0f);
    pText->SetTextWrap(false);
}

// u from, u to, v from (bottom), v to (top) of quads 1 to 23.
struct QUAD_ROW_TYPE {
    float u0, u1, v0, v1;
};
constexpr float kCellW = 0.25f;
constexpr float kCellH = 0.125f;
// Rows are cells of a 4 by 8 grid on the sheet, so row 1 spans u 0.5 to 0.75 and v 0.625 to 0.75;
// rows 15 to 17, 22 and 23 use bounds off that grid.
const QUAD_ROW_TYPE kQuads[GUI_QUAD_COUNT] = {
    {2 * kCellW, 3 * kCellW, 5 * kCellH, 6 * kCellH},  // 1
    {2 * kCellW, 3 * kCellW, 4 * kCellH, 5 * kCellH},
    {0, kCellW, 5 * kCellH, 6 * kCellH},
    {0, kCellW, 4 * kCellH, 5 * kCellH},
    {kCellW, 2 * kCellW, 5 * kCellH, 6 * kCellH},  // 5
    {kCellW, 2 * kCellW, 4 * kCellH, 5 * kCellH},
    {3 * kCellW, 1.0f, 7 * kCellH, 1.0f},
    {3 * kCellW, 1.0f, 6 * kCellH, 7 * kCellH},
    {kCellW, 2 * kCellW, 7 * kCellH, 1.0f},
    {kCellW, 2 * kCellW, 6 * kCellH, 7 * kCellH},  // 10
    {0, kCellW, 7 * kCellH, 1.0f},
    {0, kCellW, 6 * kCellH, 7 * kCellH},
    {2 * kCellW, 3 * kCellW, 7 * kCellH, 1.0f},
    {2 * kCellW, 3 * kCellW, 6 * kCellH, 7 * kCellH},
    {0, 0.916f, 0.088f, 3 * kCellH},  // 15
    {3 * kCellW, 1.0f, 0.6375f, 6 * kCellH},
    {3 * kCellW, 1.0f, 0.5125f, 5 * kCellH},
    {0, kCellW, 3 * kCellH, 4 * kCellH},
    {kCellW, 2 * kCellW, 3 * kCellH, 4 * kCellH},
    {2 * kCellW, 3 * kCellW, 3 * kCellH, 4 * kCellH},  // 20
    {3 * kCellW, 1.0f, 3 * kCellH, 4 * kCellH},
    {0, 0.2509f, 0, 0.082f},
    {0.2509f, 0.5018f, 0, 0.082f},
};

void ComputeGuiQuads() {
    for (int i = 0; i < GUI_QUAD_COUNT; ++i) {
        const QUAD_ROW_TYPE& r = kQuads[i];
        // Corners go top-left, bottom-left, top-right, bottom-right; row 1 gives (0.5, 0.75),
        // (0.5, 0.625), (0.75, 0.75), (0.75, 0.625).
        const float aUV[4][2] = {{r.u0, r.v1}, {r.u0, r.v0}, {r.u1, r.v1}, {r.u1, r.v0}};
        std::memcpy(g_GuiQuads[i].afUV, aUV, sizeof(aUV));
    }
}

// The particle sprite list and the stock-items model for the entities; the other services stay as they are.
CModel* GetStockItems() { return g_pStockItemsModel; }
// Entities get null here until the GUI load has finished and again after G_FreeGUIData, while
// GetStockItems hands back whatever the global holds, null after a free.
CTexture** GetParticleSprites() { return g_bGuiLoaded ? g_pParticleTextures : nullptr; }

void InstallEntityServices() {
    // The current services are copied so only these two callbacks change and the rest stay
    // installed.
    ENTITY_SERVICES_TYPE services = *G_GetEntityServices();
    services.pfnGetStockItems = GetStockItems;
    services.pfnGetParticleSprites = GetParticleSprites;
    G_SetEntityServices(&services);
}

// Paired by index with kGuiSheetSlots; G_LoadGUIData loads sheet i into slot i.
const char* const kGuiSheets[6] = {"border.tga", "texts.tga", "scrolling.tga", "cursor.tga", "controls.tga", "company.tga"};
CTexture** const kGuiSheetSlots[6] = {&g_pBorderTexture,  &g_pTextsTexture,    &g_pScrollingTexture,
                                      &g_pCursorTexture, &g_pControlsTexture, &g_pCompanyTexture};
const char* const kParticleFiles[GUI_PARTICLE_TEXTURE_COUNT] = {"twinkle.tga", "gradient.tga", "airbubble.tga",
                                                               "fireball.tga", "snowflake.tga"};
const char* const kSoundFiles[SOUND_COUNT] = {
    "click.wav",        "hot.wav",          "gamestart.wav",    "badpass.wav",          "jump.wav",
    "hurt.wav",         "death.wav",        "attack_mace1.wav", "attack_mace2.wav",     "attack_magicshot.wav",
    "attack_cannon.wav", "give_star.wav",   "give_key.wav",     "give_potion.wav",      "give_any.wav",
    "beatchapter.wav",  "beatchapterstat.wav", "demo_done.wav", "tessivar.wav",         "guide.wav",
    "enemy_hit.wav",    "enemy_death.wav",  "lock_locked.wav",  "lock_open.wav",        "bounce.wav"};

// Creates a CText and loads "<stem>.tga" and "<stem>.fnt" from the GUI directory with an
// nFrame-pixel glyph frame; 17 if the object can't be made. On failure the object stays in
// *ppText, so G_FreeGUIData still releases it.
int LoadFontInto(CText** ppText, const char* szStem, uint16_t nFrame) {
    *ppText = G_NewObject<CText>();
    if (!*ppText) return 17;
    const std::string sSheet = InDir(g_pszGuiDir, (std::string(szStem) + ".tga").c_str());
    const std::string sWidths = InDir(g_pszGuiDir, (std::string(szStem) + ".fnt").c_str());
    const int nResult = (*ppText)->LoadFont(sSheet.c_str(), sWidths.c_str(), nFrame, g_pRenderer, g_pGuiTexturePool);
    if (nResult == 1) {
        // A glyph advances at most its frame: wider widths come from a damaged file (the font still loads).
        int nWide = 0;
        // Counts widths larger than the frame, which are only reported; the load still returns 1.
        for (int i = 0; i < static_cast<int>(kFontGlyphs); ++i)
            if ((*ppText)->GetWidths()[i] > nFrame) ++nWide;
        if (nWide > 0)
            G_ShellSayF("Font widths file (%s): %n of the 256 glyph widths are wider than the %n-pixel glyph frame; "
                        "the file looks damaged and text will be spaced wrongly.\r\n",
                        sWidths.c_str(), nWide, static_cast<int>(nFrame));
        return 1;
    }
    // The sheet is read first: a sheet cut into its 256 glyphs leaves the width file to blame.
    const CSprite* pSheet = (*ppText)->GetSprite();
    // Chooses which file the failure is blamed on: a sheet cut into exactly 256 frames points at
    // the widths file (bad data meaning too few widths), any other frame count at the sheet's
    // picture, and no sprite or no frames at the sheet with the loader's code.
    const uint32_t nGlyphs = pSheet ? pSheet->GetFrameCount() : 0;
    if (nGlyphs == kFontGlyphs) {
        if (nResult == VXC_RESULT_BAD_DATA) G_SayVitalFailure(sWidths.c_str(), "it holds fewer than 256 glyph widths");
        else G_SayVitalFailure(sWidths.c_str(), nResult);
    } else if (nGlyphs > 0) {
        G_SayVitalFailure(sSheet.c_str(), "its picture does not hold exactly 256 glyphs of the font's size");
    } else {
        G_SayVitalFailure(sSheet.c_str(), nResult);
    }
    return nResult;
}

// 1 with the model in *ppOut, 17 when the GUI model pool is full, 0 when the file fails, logged
// with the loader's detail value; *ppOut is set before the read, as with textures.
int LoadMenuModel(const char* szName, CModel** ppOut) {
    CModel* pModel = g_pGuiModelPool->GetNextModel();
    if (!pModel) {
        G_ShellSay("Out of model pool memory!\r\n");
        return 17;
    }
    *ppOut = pModel;
    const std::string sPath = InDir(g_pszGuiDir, szName);
    int nDetail = 0;
    if (G_LoadModelFromV3D(sPath.c_str(), pModel, g_pGuiTexturePool, &nDetail) != 1) {
        G_SayVitalFailure(sPath.c_str(), nDetail);
        return 0;
    }
    return 1;
}

// Every object of the item model but "stockmovement" takes its position and rotation keys.
int ShareStockMovement(CModel* pModel) {
    const int nSource = pModel->FindObjectByName(kStockMovement);
    const int nObjects = pModel->GetObjectCount();
    // Rejects a missing object and one at index 0; with 5 objects and "stockmovement" at 2,
    // objects 0, 1, 3 and 4 take its keys.
    if (nSource < 1 || nSource > nObjects - 1) return 0;
    for (int i = 0; i < nObjects; ++i) {
        if (i == nSource) continue;
        // A failure stops here, leaving the objects before it already changed.
        if (pModel->ReplaceObjectKeys(i, nSource, true, true, false) != 1) return 0;
    }
    return 1;
}

void LoadSounds() {
    // These counts stay as set when audio is off or there is no playback object, even though
    // nothing is created.
    g_nSoundSourceCount = kWantedSources;
    g_nSoundCount = SOUND_COUNT;
    if (!g_bAudioEnable || !g_pPlayback) {
        G_ShellSay("Not loading wavs, playback device is not available.\r\n");
        return;
    }
    const VX_PLAYBACK_DEVICE_TYPE* pDevice = g_pPlayback->GetDevice(g_pPlayback->GetActiveDeviceIndex());
    if (!pDevice) {
        g_nSoundSourceCount = 0;
        g_nSoundCount = 0;
        G_ShellSay("Can't find device - Not sure how many sources we can handle!\r\n");
    } else if (pDevice->nSourceCount < kWantedSources + 1) {
        // One source stays free for the music stream.
        G_ShellSayF("This device can't handle how many sources we want! (Max: %n).\r\n", pDevice->nSourceCount);
        // Traced: a device with 3 sources gets 3, one with 2 gets none and no wavs load, and one
        // with 16 is cut to 4 below.
        if (pDevice->nSourceCount > 2) {
            g_nSoundSourceCount = pDevice->nSourceCount;
        } else {
            g_nSoundSourceCount = 0;
            g_nSoundCount = 0;
        }
    }
    if (g_nSoundSourceCount > kWantedSources) g_nSoundSourceCount = kWantedSources;
    if (g_nSoundSourceCount < 1) {
        G_ShellSay("Not loading wavs, not enough audio sources.\r\n");
        return;
    }
    for (int i = 0; i < g_nSoundSourceCount; ++i) {
        CAudioSource& source = g_SoundSources[i];
        // Any source left from an earlier load is released before it is made again.
        source.Destroy();
        if (g_pPlayback->CreateSource(&source) != 1) {
            source.Destroy();
            G_ShellSayF("Unable to create audio source (Index: %n).\r\n", i);
            // A source that fails is left destroyed and the rest are still tried; the sound counts
            // are not lowered for it.
            continue;
        }
        const CVector3 vZero(0.0f, 0.0f, 0.0f);
        source.SetDirection(vZero);
        source.SetGain(g_fAudioFXVolume);
        source.SetLooping(false);
        source.SetPitch(1.0f);
        source.SetPosition(vZero);
        source.SetPositionCoordType(true);
        source.SetVelocity(vZero);
    }
    // Buffers load only when at least one source is wanted; a file that fails leaves its buffer
    // destroyed and the other sounds still load.
    for (int i = 0; i < SOUND_COUNT; ++i) {
        const std::string sPath = InDir(g_pszSoundDir, kSoundFiles[i]);
        if (g_pPlayback->CreateBufferFromWAVFile(&g_SoundBuffers[i], sPath.c_str()) != 1) {
            g_SoundBuffers[i].Destroy();
            G_ShellSayF("Unable to create audio buffer (Index: %n, File: %s).\r\n", i, kSoundFiles[i]);
        }
    }
}

}  // namespace

// Overwrites every slot with a default-constructed profile; unlike G_FreeGameData it does not pass
// the slots to G_FreeProfileSlot first.
void G_ClearProfiles() {
    g_CharacterProfile = PROFILE_TYPE{};
    g_GuideProfile = PROFILE_TYPE{};
    for (auto& kind : g_EnemyProfiles)
        for (PROFILE_TYPE& slot : kind) slot = PROFILE_TYPE{};
}

// Stops at the first group that fails and returns its code. Game data loads once when either GUI
// or level select is asked for, so GUI | LEVEL_SELECT loads GUI, then level select, then game
// data; the map bit is not loaded here.
int G_LoadDataGroups(uint8_t nGroups) {
    if (nGroups & DATA_GROUP_GUI) {
        const int nResult = G_LoadGUIData();
        if (nResult != 1) return nResult;
    }
    if (nGroups & DATA_GROUP_LEVEL_SELECT) {
        const int nResult = G_LoadLevelSelectData();
        if (nResult != 1) return nResult;
    }
    if (nGroups & (DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT)) return G_LoadGameData();
    return 1;
}

// Only the map bit decides the result: G_FreeGameMap's value when it is set, otherwise 0; the
// partition-clear results of the other frees are dropped.
int G_FreeDataGroups(uint8_t nGroups) {
    if (nGroups & DATA_GROUP_GUI) G_FreeGUIData();
    if (nGroups & DATA_GROUP_LEVEL_SELECT) G_FreeLevelSelectData();
    if (nGroups & (DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT)) G_FreeGameData();
    if (nGroups & DATA_GROUP_MAP) return G_FreeGameMap();
    return 0;
}

int G_LoadGUIData() {
    // What an earlier failed load left is released as well, so a retry starts from nothing.
    if (g_bGuiLoaded || g_pGuiTexturePool || g_pGuiModelPool || g_pTextSmall || g_pTextLarge) G_FreeGUIData();
    Mem()->SetActivePartition(kGuiPartition);
    g_pGuiTexturePool = G_NewObject<CTexturePool>(kTexturePoolSlots);
    g_pGuiModelPool = G_NewObject<CModelPool>(kModelPoolSlots);
    // Returns 17 when either pool is missing or did not initialise.
    if (!g_pGuiTexturePool || !g_pGuiModelPool || !g_pGuiTexturePool->IsInit() || !g_pGuiModelPool->IsInit())
        return Leave(17);

    int nResult = LoadFontInto(&g_pTextSmall, "tessivar_256", 16);
    if (nResult != 1) return Leave(nResult);
    // With no renderer the text bounds are 0 by 0.
    const POINT_TYPE size = g_pRenderer ? g_pRenderer->DispGetSize() : POINT_TYPE{0, 0};
    const float fWidth = static_cast<float>(size.x);
    const float fHeight = static_cast<float>(size.y);
    SetUpText(g_pTextSmall, fWidth, fHeight);
    nResult = LoadFontInto(&g_pTextLarge, "tessivar_512", 32);
    if (nResult != 1) return Leave(nResult);
    SetUpText(g_pTextLarge, fWidth, fHeight);

    for (int i = 0; i < 6; ++i) {
        nResult = LoadVitalTexture(g_pGuiTexturePool, InDir(g_pszGuiDir, kGuiSheets[i]), true, kGuiSheetSlots[i]);
        if (nResult == 17) return Leave(17);
        // Pool exhaustion stays 17; any other sheet failure becomes 23 (already logged by
        // LoadVitalTexture).
        if (nResult != 1) return Leave(23);
    }
    ComputeGuiQuads();

    nResult = LoadMenuModel("gui_box.v3d", &g_pGuiBoxModel);
    // The item model is only tried once the box model has loaded.
    if (nResult == 1) nResult = LoadMenuModel("stock_items.v3d", &g_pStockItemsModel);
    if (nResult != 1) return Leave(nResult);
    if (ShareStockMovement(g_pStockItemsModel) != 1) {
        G_SayVitalFailure(InDir(g_pszGuiDir, "stock_items.v3d").c_str(),
                          "its object \"stockmovement\" is missing or first, or its keys cannot be shared");
        return Leave(0);
    }

    // Taken while the GUI partition is still active, alongside the pools and fonts.
    g_pParticleTextures = static_cast<CTexture**>(Mem()->AllocArray(sizeof(CTexture*), GUI_PARTICLE_TEXTURE_COUNT));
    if (!g_pParticleTextures) {
        G_ShellSay("Out of memory!\r\n");
        return Leave(17);
    }
    for (int i = 0; i < GUI_PARTICLE_TEXTURE_COUNT; ++i) {
        nResult = LoadVitalTexture(g_pGuiTexturePool, InDir(g_pszGuiDir, kParticleFiles[i]), true, &g_pParticleTextures[i]);
        if (nResult == 17) return Leave(17);
        if (nResult != 1) return Leave(23);
    }

    // The partition is restored before the flag and services, so G_InitMenuItems runs in partition
    // 0; if it fails the result is 0 while the GUI stays marked loaded.
    Mem()->SetActivePartition(0);
    g_bGuiLoaded = 1;
    InstallEntityServices();
    return G_InitMenuItems() == 1 ? 1 : 0;
}

int G_FreeGUIData() {
    // Textures go back to the pool only while the pool exists; every sheet pointer is nulled
    // either way.
    if (g_pGuiTexturePool) {
        CTexture** const aSheets[6] = {&g_pCompanyTexture, &g_pControlsTexture, &g_pCursorTexture,
                                       &g_pScrollingTexture, &g_pBorderTexture, &g_pTextsTexture};
        for (CTexture** ppTexture : aSheets) {
            if (*ppTexture) g_pGuiTexturePool->DeleteByPtr(*ppTexture);
            *ppTexture = nullptr;
        }
        if (g_pParticleTextures) {
            for (int i = 0; i < GUI_PARTICLE_TEXTURE_COUNT; ++i) {
                if (g_pParticleTextures[i]) g_pGuiTexturePool->DeleteByPtr(g_pParticleTextures[i]);
            }
        }
    }
    Mem()->Free(g_pParticleTextures);
    g_pParticleTextures = nullptr;
    if (g_pGuiModelPool) {
        if (g_pGuiBoxModel) g_pGuiModelPool->DeleteByPtr(g_pGuiBoxModel);
        if (g_pStockItemsModel) g_pGuiModelPool->DeleteByPtr(g_pStockItemsModel);
    }
    g_pGuiBoxModel = nullptr;
    g_pStockItemsModel = nullptr;
    // Fonts are destroyed before their objects are deleted, and models and textures are removed
    // before their pools are destroyed.
    if (g_pTextSmall) g_pTextSmall->Destroy();
    if (g_pTextLarge) g_pTextLarge->Destroy();
    G_DeleteObject(g_pTextSmall);
    G_DeleteObject(g_pTextLarge);
    if (g_pGuiModelPool) g_pGuiModelPool->Destroy();
    if (g_pGuiTexturePool) g_pGuiTexturePool->Destroy();
    G_DeleteObject(g_pGuiModelPool);
    G_DeleteObject(g_pGuiTexturePool);
    g_bGuiLoaded = 0;
    // Returns the manager's result for clearing partition 1.
    return Mem()->ClearPartition(kGuiPartition);
}

// Switches to partition 2 and straight back, loading nothing; it always returns 1.
int G_LoadLevelSelectData() {
    Mem()->SetActivePartition(kLevelSelectPartition);
    Mem()->SetActivePartition(0);
    return 1;
}

int G_FreeLevelSelectData() { return Mem()->ClearPartition(kLevelSelectPartition); }

// Same order as the GUI load: leftovers freed, partition 3 selected, pools checked, then 17 on
// failure.
int G_LoadGameData() {
    // What an earlier failed load left is released as well, so a retry starts from nothing.
    if (g_bGameDataLoaded || g_pGameTexturePool || g_pGlobalEntities) G_FreeGameData();
    Mem()->SetActivePartition(kGamePartition);
    g_pGameTexturePool = G_NewObject<CTexturePool>(kTexturePoolSlots);
    g_pGlobalEntities = G_NewObject<CEntitySet>();
    if (!g_pGameTexturePool || !g_pGlobalEntities || !g_pGameTexturePool->IsInit()) return Leave(17);

    // The character profile and inventory are set up in partition 3; a profile failure returns its
    // own code.
    int nResult = G_LoadCharacterProfile(&g_CharacterProfile);
    if (nResult != 1) return Leave(nResult);
    G_InitInventory(&g_Inventory);

    CTexture* pDefault = nullptr;
    // The default texture is kept only as its pool index, found from its handle, so the free
    // deletes it by index.
    nResult = LoadVitalTexture(g_pGameTexturePool, InDir(g_pszTextureDir, "default.tga"), false, &pDefault);
    if (nResult != 1) return Leave(nResult);
    g_nDefaultTextureIndex = g_pGameTexturePool->FindIndexByHandle(pDefault->GetHandle());
    // The HUD skin comes from the GUI directory but lives in the game pool; it and the cannon shot
    // use the GUI load options.
    nResult = LoadVitalTexture(g_pGameTexturePool, InDir(g_pszGuiDir, "hud_skin.tga"), true, &g_pHudTexture);
    if (nResult != 1) return Leave(nResult);
    nResult = LoadVitalTexture(g_pGameTexturePool, InDir(g_pszTextureDir, "cannon_shot.tga"), true,
                               &g_pCannonShotTexture);
    if (nResult != 1) return Leave(nResult);

    // Sound problems are only logged and never fail the load.
    LoadSounds();
    Mem()->SetActivePartition(0);
    g_bGameDataLoaded = 1;
    return 1;
}

void G_FreeGameData() {
    if (g_pGameTexturePool) {
        // Textures leave the pool before it is destroyed; the default one by index, the others by
        // pointer.
        if (g_nDefaultTextureIndex >= 0) g_pGameTexturePool->Delete(g_nDefaultTextureIndex);
        if (g_pHudTexture) g_pGameTexturePool->DeleteByPtr(g_pHudTexture);
        if (g_pCannonShotTexture) g_pGameTexturePool->DeleteByPtr(g_pCannonShotTexture);
    }
    // Every profile slot goes through G_FreeProfileSlot: character, guide and each enemy slot of
    // each kind.
    G_FreeProfileSlot(&g_CharacterProfile);
    G_FreeProfileSlot(&g_GuideProfile);
    for (auto& kind : g_EnemyProfiles)
        for (PROFILE_TYPE& slot : kind) G_FreeProfileSlot(&slot);
    // The entity set is emptied before its object is deleted.
    if (g_pGlobalEntities) g_pGlobalEntities->Free();
    G_DeleteObject(g_pGlobalEntities);
    if (g_pGameTexturePool) g_pGameTexturePool->Destroy();
    G_DeleteObject(g_pGameTexturePool);
    // Sources and buffers are released whenever they hold names (audio_enable may have changed since the
    // load), while the playback device is still open.
    for (CAudioSource& source : g_SoundSources) source.Destroy();
    for (CAudioBuffer& buffer : g_SoundBuffers) buffer.Destroy();
    g_nDefaultTextureIndex = -1;
    g_pHudTexture = nullptr;
    g_pCannonShotTexture = nullptr;
    g_bGameDataLoaded = 0;
    // The partition is cleared last, after everything in it has been released; its result is not
    // returned.
    Mem()->ClearPartition(kGamePartition);
}
