// Data groups: the game's long-lived resources, loaded and freed as wholes.
//
//   GUI data          fonts (two text drawers), the six interface sheets, the menu box and stock-items
//                     models, the five particle textures and the interface quads (gui_dir);
//   level-select data nothing of its own;
//   game data         the default (texture_dir) and HUD textures, the cannon-shot texture (texture_dir), the
//                     program-wide entity set, the character profile and the sound effects with their
//                     sources (sound_dir);
//   map               the current map (freeing only).
//
// Every group is bound to a memory partition (1 GUI, 2 level select, 3 game data, 4 map); the program runs
// the memory manager without partitions, so those calls change nothing and every object here is a block of
// the general heap, freed one by one. Every pointer below is null (flags clear, index -1) while its group
// is not loaded. Loading a loaded group frees it first. Messages go to the console's log. Main thread only.
#ifndef SHELL_DATA_H
#define SHELL_DATA_H

#include <cstdint>

class CEntitySet;
class CModel;
class CModelPool;
class CText;
class CTexture;
class CTexturePool;

enum DATA_GROUP_ENUM : uint8_t {
    DATA_GROUP_GUI = 1,           // with the game data on loading and freeing
    DATA_GROUP_LEVEL_SELECT = 2,  // with the game data on loading and freeing
    DATA_GROUP_MAP = 4,           // freeing only
};

inline constexpr int GUI_QUAD_COUNT = 23;
inline constexpr int GUI_PARTICLE_TEXTURE_COUNT = 5;

// Texture coordinates of one interface picture inside its sheet: (left, top), (left, bottom), (right, top),
// (right, bottom); u runs left to right, v bottom to top.
struct GUI_QUAD_TYPE {
    float afUV[4][2];
};

// ----- GUI data -----
extern CTexturePool* g_pGuiTexturePool;  // 1024 slots: the GUI textures and both font sheets
extern CModelPool* g_pGuiModelPool;      // 255 slots: the two menu models
extern CText* g_pTextSmall;              // frame size 16
extern CText* g_pTextLarge;              // frame size 32
extern CTexture* g_pBorderTexture;
extern CTexture* g_pTextsTexture;
extern CTexture* g_pScrollingTexture;
extern CTexture* g_pCursorTexture;
extern CTexture* g_pControlsTexture;
extern CTexture* g_pCompanyTexture;
extern CModel* g_pGuiBoxModel;
// Item pictures of the menus and the HUD; every object but "stockmovement" moves with that object's keys.
extern CModel* g_pStockItemsModel;
// GUI_PARTICLE_TEXTURE_COUNT textures: "twinkle.tga", "gradient.tga", "airbubble.tga", "fireball.tga",
// "snowflake.tga" (an array of the memory manager).
extern CTexture** g_pParticleTextures;
// Quads 1 to 23 at indices 0 to 22.
extern GUI_QUAD_TYPE g_GuiQuads[GUI_QUAD_COUNT];
extern uint8_t g_bGuiLoaded;

// ----- Game data -----
extern CTexturePool* g_pGameTexturePool;  // 1024 slots: default, HUD, cannon-shot and profile textures
extern CEntitySet* g_pGlobalEntities;     // the program-wide entity set, empty when loaded
extern int g_nDefaultTextureIndex;        // pool index of "default.tga", -1 when none
extern CTexture* g_pHudTexture;
extern CTexture* g_pCannonShotTexture;    // "cannon_shot.tga" of texture_dir
extern uint8_t g_bGameDataLoaded;
// The sound sources and buffers and their counts are play_sound.h's (g_SoundSources, g_SoundBuffers,
// g_nSoundSourceCount, g_nSoundCount); the game data fills them.

// Empties the character, guide and 80 enemy profile slots without freeing anything (once, before any
// profile is loaded).
void G_ClearProfiles();
// Bit 1: GUI data; bit 2: level-select data; either: then the game data. 1, or the first failing load's
// result.
int G_LoadDataGroups(uint8_t nGroups);
// Bit 1 GUI, bit 2 level select, bit 1 or 2 the game data, bit 4 the map, in this order. The map free's
// result when bit 4 is given, else 0. Freeing what is not loaded does nothing.
int G_FreeDataGroups(uint8_t nGroups);

// 1; 17 out of memory or a full pool; 23 a sheet or particle texture that cannot be loaded ("Failed loading
// vital file (<path>)..."); 0 a menu model that cannot be loaded, an item model without "stockmovement"
// at index 1 or later, or a failed G_InitMenuItems (the group then stays loaded); the font loader's code.
int G_LoadGUIData();
// The partition clear's result.
int G_FreeGUIData();
// 1.
int G_LoadLevelSelectData();
int G_FreeLevelSelectData();
// 1; 17 out of memory or a full pool; the character profile's result; the texture loader's result for the
// default, HUD or cannon-shot texture. Audio problems are logged and never fail the load.
int G_LoadGameData();
void G_FreeGameData();

#endif
