// The atmosphere editor: a modeless dialog in which the developer edits, live, the lights, scene colours,
// fog and per-object shadow settings of the map being edited. It works on copies refreshed from the map;
// Apply and OK write them into the current map (the running game shows them at once); the disk sees them
// with the next "mapsave" (the map's VLF file). One program-wide record; main thread only.
//
// The light records copy the light names, so the map may be freed under an open editor; every operation
// that touches the map first checks that a map is loaded and that it is the one the editor was refreshed
// from, and otherwise leaves the map alone until the next refresh.
//
// Result codes: 1 ok, 0 failure (a refused field, no map or no window), 3 bad argument, 17 out of memory.
#ifndef TOOL_ATMOSPHERE_H
#define TOOL_ATMOSPHERE_H

#include <cstdint>

#include "game/world/world_map.h"
#include "platform/plat_window.h"

enum ATMOSPHERE_CONTROL_ENUM : int {
    IDC_ATMO_ATTEN1 = 1013,
    IDC_ATMO_ATTEN2 = 1014,
    IDC_ATMO_ATTEN3 = 1015,
    IDC_ATMO_FOG_START = 1016,
    IDC_ATMO_FOG_END = 1017,
    IDC_ATMO_SPOT_SIZE = 1018,
    IDC_ATMO_SPOT_EXPONENT = 1019,
    IDC_ATMO_MOVE_X = 1020,
    IDC_ATMO_MOVE_Y = 1021,
    IDC_ATMO_MOVE_Z = 1022,
    IDC_ATMO_APPLY = 1135,
    IDC_ATMO_OK = 1136,
    IDC_ATMO_CANCEL = 1137,
    IDC_ATMO_LIGHT_GROUP = 1138,
    IDC_ATMO_LIGHT = 1140,
    IDC_ATMO_LIGHT_TYPE = 1142,
    IDC_ATMO_AMBIENT = 1144,
    IDC_ATMO_SPECULAR = 1145,
    IDC_ATMO_ATTENUATION = 1148,
    IDC_ATMO_INTENSITY = 1150,
    IDC_ATMO_DEFAULT_LIGHT = 1151,
    IDC_ATMO_FOG_GROUP = 1153,
    IDC_ATMO_FOG_TYPE = 1154,
    IDC_ATMO_FOG_ON = 1157,
    IDC_ATMO_FOG_COLOR = 1161,
    IDC_ATMO_FOG_DENSITY = 1166,
    IDC_ATMO_FOG_FORMULA = 1168,
    IDC_ATMO_COLOR_GROUP = 1172,
    IDC_ATMO_BACKGROUND = 1173,
    IDC_ATMO_SHADOW_GROUP = 1174,
    IDC_ATMO_SHADOW_LIST = 1175,
    IDC_ATMO_SHADOW_NONE = 1209,
    IDC_ATMO_SHADOW_CASTS = 1210,
    IDC_ATMO_SHADOW_RECEIVES = 1211,
    IDC_ATMO_SHADOW_DENSITY = 1213,
    IDC_ATMO_ALIGN = 1214,
};

// Brush slots of the five colour swatches.
enum ATMOSPHERE_SWATCH_ENUM : int {
    ATMO_SWATCH_AMBIENT = 0,
    ATMO_SWATCH_SPECULAR = 1,
    ATMO_SWATCH_FOG = 2,
    ATMO_SWATCH_DEFAULT_LIGHT = 3,
    ATMO_SWATCH_BACKGROUND = 4,
    ATMO_SWATCH_COUNT = 5,
};

// One light as the editor holds it: the fields of a light record of the atmosphere file, in its order.
struct ATMOSPHERE_LIGHT_TYPE {
    uint8_t nNameLength;
    char szName[256];  // a copy of the map light's name
    uint8_t bDirectional;
    float afAmbient[4];
    float afDiffuse[4];
    float afSpecular[4];
    float fIntensity;
    float fSpotSize;  // degrees
    float fSpotExponent;
    uint8_t bAttenuation;
    float afAttenuation[3];  // constant, linear, quadratic
};

struct ATMOSPHERE_EDITOR_TYPE {
    PLAT_HWND hWnd;  // null while the dialog does not exist
    uint8_t bActive;
    uint8_t bVisible;
    char szMapTitle[MAP_TITLE_SIZE];
    const CGameMap* pMap;  // the map of the last refresh (compared only)
    int32_t nLightCount;
    ATMOSPHERE_LIGHT_TYPE* pLights;  // owned (core memory manager); null without lights
    float afDefaultLight[4];
    float afBackground[4];
    uint8_t bFogOn;
    uint8_t bDensityFog;
    uint8_t bSquared;
    float afFogColor[4];
    float fFogStart, fFogEnd, fFogDensity;
    PLAT_HWND hShadowList;
    PLAT_HWND ahShadowButtons[3];
    PLAT_WNDPROC pfnShadowListProc;  // the list's own procedure
    PLAT_HBRUSH ahBrushes[ATMO_SWATCH_COUNT];
    uint32_t anSwatchColors[ATMO_SWATCH_COUNT];
    uint32_t anCustomColors[16];
    int32_t nCurrentLight;
    int32_t nShadowSelection;  // list index, -1 when the list is empty
    int32_t nShadowObject;     // model object index of that item, -1 when none
    // The track bar positions last shown or stored for the fog density and the shadow density (-1: none).
    // A position still there at the next store keeps the value it stands for, which the track bar's
    // steps could not give back.
    int32_t nFogDensityPos;
    int32_t nShadowDensityPos;
};

extern ATMOSPHERE_EDITOR_TYPE g_AtmosphereEditor;

int G_CreateAtmosphereEditor(PLAT_HWND hParent, void* hInstance);
int G_DestroyAtmosphereEditor();
int G_HideAtmosphereEditor();
int G_ShowAtmosphereEditor();
// 1; 0 no map loaded or no dialog; 17 out of memory (no light records are left then).
int G_RefreshAtmosphereEditor();
const char* G_GetAtmosphereEditorMapTitle();
// Shows light n, first storing the fields of the light shown when bStorePrevious: 1; 0 (no map or window,
// or the store was refused: the selection stays); 3 n out of range.
int G_SelectAtmosphereLight(int32_t n, uint8_t bStorePrevious);
int G_StoreAtmosphereLight(int32_t n);
int G_ShowAtmosphereLightFields(int32_t n);
int G_EnableAtmosphereLightFields(int32_t n);
int G_FillAtmosphereColors();
int G_FillAtmosphereFog();
void G_FillAtmosphereFogFields();
int G_StoreAtmosphereFog();
int G_StoreShadowMove();
// Mode 0 fog off, 1 distance fog, 2 density fog.
int G_EnableAtmosphereFogControls(uint8_t nMode);
int G_SaveAtmosphereToMap();
int G_ApplyAtmosphereEditor();
int G_AtmosphereEditorOK();
int G_CancelAtmosphereEditor();
void G_SetAtmosphereSwatchColor(int nId, int nSlot, uint32_t nColor);
intptr_t G_AtmosphereEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT G_AtmosphereShadowListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);

#endif
