// The material editor: a modeless dialog in which the developer changes the materials of the map's scene
// model while the map is loaded for editing (colours, specular exponent, opacity and its fade, two-sided
// drawing, texture blending, two texture maps with their texture-matrix animations, and the terrain-style
// blot and height maps). A refresh copies every model material into a working record; the dialog shows
// and edits one record at a time; Apply and OK check the record shown and write all records back into the
// model, loading the textures they name into the map's texture pool. The disk sees the edits with the next
// "mapsave" (the map's VXM file). One program-wide record; main thread only.
//
// Records and model: the first map, second map, blot map and height map of a record are the material's
// texture layers 0, 1, 2 and 3, and the first two maps carry motion blocks 0 and 1. Drawing reads a
// terrain-style material's blot map from layer 0 and its height map from layer 3; the "Blot Map" name is
// kept in layer 2 (saved with the material) but does not change how the terrain draws.
//
// The dialog (tool_material_dialog.cpp) and the records with their checks and Apply
// (tool_material_records.cpp) share this header. Every operation that touches the map checks that a map is
// loaded and that it is the one the editor was refreshed from.
//
// Result codes: 1 ok; 0 failure (not ready, a refused field, a missing material); 3 bad argument or index;
// 17 out of memory; 34 the model has no materials.
#ifndef TOOL_MATERIAL_H
#define TOOL_MATERIAL_H

#include <cstdint>

#include "game/world/world_map.h"
#include "platform/plat_window.h"

// Control ids of the dialog.
enum MATERIAL_CONTROL_ENUM : int {
    // General.
    IDC_MTL_LIST = 1003,
    IDC_MTL_GENERAL = 1004,
    IDC_MTL_LIST_LABEL = 1005,
    IDC_MTL_DIFFUSE_LABEL = 1006,
    IDC_MTL_DIFFUSE = 1007,
    IDC_MTL_SPECULAR_LABEL = 1008,
    IDC_MTL_SPECULAR = 1009,
    IDC_MTL_SOFTNESS_LABEL = 1010,
    IDC_MTL_OPACITY_LABEL = 1011,
    IDC_MTL_SOFTNESS = 1012,
    IDC_MTL_OPACITY = 1013,
    IDC_MTL_SHARED_GROUP = 1014,
    IDC_MTL_SHARED = 1016,
    IDC_MTL_BLENDING = 1020,
    IDC_MTL_BLENDING_GROUP = 1048,
    IDC_MTL_TWO_SIDED = 1132,
    IDC_MTL_FADE = 1136,
    IDC_MTL_FADE_MIN = 1137,
    IDC_MTL_FADE_MIN_LABEL = 1138,
    IDC_MTL_FADE_MAX = 1139,
    IDC_MTL_FADE_MAX_LABEL = 1140,
    IDC_MTL_FADE_INC = 1141,
    IDC_MTL_FADE_INC_LABEL = 1142,
    IDC_MTL_FADE_WINDING = 1143,
    IDC_MTL_TERRAIN = 1144,
    // First map.
    IDC_MTL_MAP1_LABEL = 1015,
    IDC_MTL_MAP1_GROUP = 1017,
    IDC_MTL_MAP1_FILE = 1018,
    IDC_MTL_MAP1_BROWSE = 1019,
    IDC_MTL_MAP1_TRANSLATE = 1021,
    IDC_MTL_MAP1_T_WINDING = 1022,
    IDC_MTL_MAP1_R_WINDING = 1023,
    IDC_MTL_MAP1_BLUR_LABEL = 1024,
    IDC_MTL_MAP1_BLUR = 1025,
    IDC_MTL_MAP1_OPACITY_LABEL = 1026,
    IDC_MTL_MAP1_OPACITY = 1027,
    IDC_MTL_MAP1_ROTATION_LABEL = 1028,
    IDC_MTL_MAP1_ROTATION = 1029,
    IDC_MTL_MAP1_OFFSET_LABEL = 1030,
    IDC_MTL_MAP1_OFFSET_U = 1031,
    IDC_MTL_MAP1_OFFSET_V_LABEL = 1032,
    IDC_MTL_MAP1_S_WINDING = 1033,
    IDC_MTL_MAP1_T_INC_LABEL = 1034,
    IDC_MTL_MAP1_T_INC_U = 1035,
    IDC_MTL_MAP1_R_INC_LABEL = 1036,
    IDC_MTL_MAP1_R_INC = 1037,
    IDC_MTL_MAP1_SCALE_LABEL = 1038,
    IDC_MTL_MAP1_SCALE_U = 1039,
    IDC_MTL_MAP1_SCALE_V_LABEL = 1040,
    IDC_MTL_MAP1_S_INC_LABEL = 1041,
    IDC_MTL_MAP1_MOTION_LABEL = 1045,
    IDC_MTL_MAP1_ROTATE = 1046,
    IDC_MTL_MAP1_SCALE = 1047,
    IDC_MTL_MAP1_T_WINDING_LABEL = 1050,
    IDC_MTL_MAP1_R_WINDING_LABEL = 1051,
    IDC_MTL_MAP1_SCALE_V = 1052,
    IDC_MTL_MAP1_OFFSET_V = 1053,
    IDC_MTL_MAP1_T_INC_V = 1054,
    IDC_MTL_MAP1_S_WINDING_LABEL = 1055,
    IDC_MTL_MAP1_S_INC = 1056,
    IDC_MTL_MAP1_ENABLE = 1057,
    IDC_MTL_MAP1_T_MAX_LABEL = 1062,
    IDC_MTL_MAP1_T_MAX_U = 1063,
    IDC_MTL_MAP1_T_MAX_V = 1064,
    IDC_MTL_MAP1_T_MIN_LABEL = 1065,
    IDC_MTL_MAP1_T_MIN_U = 1066,
    IDC_MTL_MAP1_T_MIN_V = 1067,
    IDC_MTL_MAP1_R_MAX_LABEL = 1069,
    IDC_MTL_MAP1_R_MAX = 1070,
    IDC_MTL_MAP1_S_MAX_LABEL = 1071,
    IDC_MTL_MAP1_R_MIN_LABEL = 1072,
    IDC_MTL_MAP1_R_MIN = 1073,
    IDC_MTL_MAP1_S_MAX = 1074,
    IDC_MTL_MAP1_S_MIN_LABEL = 1076,
    IDC_MTL_MAP1_S_MIN = 1077,
    // Second map and the blot map.
    IDC_MTL_MAP2_LABEL = 1058,
    IDC_MTL_MAP2_FILE = 1059,
    IDC_MTL_MAP2_BROWSE = 1060,
    IDC_MTL_MAP2_BLUR_LABEL = 1061,
    IDC_MTL_MAP2_BLUR = 1078,
    IDC_MTL_MAP2_OPACITY_LABEL = 1079,
    IDC_MTL_MAP2_OPACITY = 1080,
    IDC_MTL_MAP2_ROTATION_LABEL = 1081,
    IDC_MTL_MAP2_ROTATION = 1082,
    IDC_MTL_MAP2_OFFSET_LABEL = 1083,
    IDC_MTL_MAP2_OFFSET_V_LABEL = 1084,
    IDC_MTL_MAP2_SCALE_LABEL = 1085,
    IDC_MTL_MAP2_SCALE_V_LABEL = 1086,
    IDC_MTL_MAP2_MOTION_LABEL = 1090,
    IDC_MTL_MAP2_ROTATE = 1091,
    IDC_MTL_MAP2_SCALE = 1092,
    IDC_MTL_MAP2_GROUP = 1094,
    IDC_MTL_MAP2_T_WINDING = 1095,
    IDC_MTL_MAP2_T_WINDING_LABEL = 1096,
    IDC_MTL_MAP2_T_INC_LABEL = 1097,
    IDC_MTL_MAP2_T_INC_U = 1098,
    IDC_MTL_MAP2_SCALE_U = 1099,
    IDC_MTL_MAP2_OFFSET_U = 1100,
    IDC_MTL_MAP2_SCALE_V = 1101,
    IDC_MTL_MAP2_OFFSET_V = 1102,
    IDC_MTL_MAP2_T_INC_V = 1103,
    IDC_MTL_MAP2_T_MAX_LABEL = 1104,
    IDC_MTL_MAP2_T_MAX_U = 1105,
    IDC_MTL_MAP2_T_MAX_V = 1106,
    IDC_MTL_MAP2_T_MIN_LABEL = 1107,
    IDC_MTL_MAP2_T_MIN_U = 1108,
    IDC_MTL_MAP2_T_MIN_V = 1109,
    IDC_MTL_MAP2_R_WINDING = 1111,
    IDC_MTL_MAP2_R_WINDING_LABEL = 1112,
    IDC_MTL_MAP2_R_INC_LABEL = 1113,
    IDC_MTL_MAP2_R_INC = 1114,
    IDC_MTL_MAP2_R_MAX_LABEL = 1115,
    IDC_MTL_MAP2_R_MAX = 1116,
    IDC_MTL_MAP2_R_MIN_LABEL = 1117,
    IDC_MTL_MAP2_R_MIN = 1118,
    IDC_MTL_MAP2_S_WINDING = 1120,
    IDC_MTL_MAP2_S_WINDING_LABEL = 1121,
    IDC_MTL_MAP2_S_INC_LABEL = 1122,
    IDC_MTL_MAP2_S_INC = 1123,
    IDC_MTL_MAP2_S_MAX_LABEL = 1124,
    IDC_MTL_MAP2_S_MAX = 1125,
    IDC_MTL_MAP2_S_MIN_LABEL = 1126,
    IDC_MTL_MAP2_S_MIN = 1127,
    IDC_MTL_MAP2_ENABLE = 1128,
    IDC_MTL_MAP2_TRANSLATE = 1129,
    IDC_MTL_BLOT_BROWSE = 1145,
    IDC_MTL_BLOT_LABEL = 1146,
    IDC_MTL_BLOT_FILE = 1147,
    // Height map.
    IDC_MTL_HEIGHT_GROUP = 1148,
    IDC_MTL_HEIGHT_BROWSE = 1149,
    IDC_MTL_HEIGHT_LABEL = 1150,
    IDC_MTL_HEIGHT_FILE = 1151,
    IDC_MTL_TERRAIN_OFFSET = 1152,
    IDC_MTL_TERRAIN_SCALE = 1153,
    IDC_MTL_TERRAIN_SCALE_LABEL = 1154,
    IDC_MTL_TERRAIN_OFFSET_LABEL = 1155,
    // Buttons.
    IDC_MTL_CANCEL = 1130,
    IDC_MTL_OK = 1133,
    IDC_MTL_APPLY = 1134,
};

// The control groups enabled and disabled together.
enum MATERIAL_GROUP_ENUM : int {
    MTL_GROUP_FADE = 1,
    MTL_GROUP_MAP1 = 2,
    MTL_GROUP_MAP2 = 3,
    MTL_GROUP_MAP1_TRANSLATE = 4,
    MTL_GROUP_MAP2_TRANSLATE = 5,
    MTL_GROUP_MAP1_ROTATE = 6,
    MTL_GROUP_MAP2_ROTATE = 7,
    MTL_GROUP_MAP1_SCALE = 8,
    MTL_GROUP_MAP2_SCALE = 9,
    MTL_GROUP_TERRAIN = 10,
};

// The four texture layers of a record.
enum MATERIAL_LAYER_ENUM : int {
    MTL_LAYER_MAP1 = 0,
    MTL_LAYER_MAP2 = 1,
    MTL_LAYER_BLOT = 2,
    MTL_LAYER_HEIGHT = 3,
    MTL_LAYER_COUNT = 4,
};

// Winding of an animation (list index of the winding lists).
enum MATERIAL_WINDING_ENUM : uint8_t {
    MTL_WINDING_WRAP = 0,
    MTL_WINDING_REVERSE = 1,
};

inline constexpr int MTL_FILE_NAME_SIZE = 256;  // 255 characters and the terminator
inline constexpr int MTL_SHARED_MAX = 32;       // 31 names and "..."
inline constexpr int MTL_SHARED_NAME_SIZE = 16; // 15 characters; empty: an object without a name
inline constexpr uint32_t MTL_FADE_BITS = 0x200u | 0x400u | 0x800u;

// One texture layer of a working record.
struct MATERIAL_LAYER_EDIT_TYPE {
    char szFileName[MTL_FILE_NAME_SIZE];  // name and extension without folder; empty: none
    int32_t nTexture;                     // pool index resolved when writing; -1 none
    uint8_t bEnabled;                     // "Enable Map"
    float fBlur;
    float fRotation;
    float fOpacity;  // always 1.0
    float afOffset[2];
    float afScale[2];
    uint8_t bTranslate, bRotate, bScale;
    uint8_t nTranslationWinding;  // MATERIAL_WINDING_ENUM
    float afTranslationInc[2], afTranslationMin[2], afTranslationMax[2];
    uint8_t nRotationWinding;
    float fRotationInc, fRotationMin, fRotationMax;
    uint8_t nScaleWinding;
    float fScaleInc, fScaleMin, fScaleMax;
};

// One model material as the editor holds it.
struct MATERIAL_EDIT_TYPE {
    float afDiffuse[3];
    float afSpecular[3];
    float fSpecularExponent;
    float fOpacity;
    float fFadeMin, fFadeMax, fFadeInc;
    uint32_t nFlags;  // the material's flag word (fade bits 0x200, 0x400, 0x800)
    uint8_t bTwoSided;
    uint8_t bTerrainStyle;
    char aszShared[MTL_SHARED_MAX][MTL_SHARED_NAME_SIZE];
    uint8_t nSharedCount;
    uint8_t nBlending;  // blending list index 0-4
    MATERIAL_LAYER_EDIT_TYPE aLayers[MTL_LAYER_COUNT];
    float fTerrainOffset;
    float fTerrainScale;
};

struct MATERIAL_EDITOR_TYPE {
    PLAT_HWND hWnd;  // null while the dialog does not exist
    uint8_t bActive;
    uint8_t bVisible;
    char szMapTitle[MAP_TITLE_SIZE];
    const CGameMap* pMap;  // the map of the last refresh (compared only)
    PLAT_HWND hMaterialList, hBlendingList;
    PLAT_WNDPROC pfnMaterialListProc, pfnBlendingListProc;  // their own procedures
    PLAT_HBRUSH hDiffuseBrush, hSpecularBrush;
    uint32_t nDiffuseColor, nSpecularColor;
    uint32_t anCustomColors[16];
    MATERIAL_EDIT_TYPE* pRecords;  // owned (core memory manager); null without records
    int32_t nCurrent;
    int32_t nCount;
};

extern MATERIAL_EDITOR_TYPE g_MaterialEditor;

// ----- Dialog -----

// 1; 3 a null argument; 0 when the dialog or one of its two lists cannot be had. An existing dialog is
// destroyed first.
int G_CreateMaterialEditor(PLAT_HWND hParent, void* hInstance);
// 1, or 0 when the dialog does not exist (the records go with it).
int G_DestroyMaterialEditor();
int G_HideMaterialEditor();
// Resets the animated state of the map's materials and shows: 1, or 0 when the dialog does not exist.
int G_ShowMaterialEditor();
const char* G_GetMaterialEditorMapTitle();
intptr_t G_MaterialEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT G_MaterialListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
// Group 1-10 (MATERIAL_GROUP_ENUM): 1; 1 without effect for another number; 0 without a dialog.
int G_EnableMaterialGroup(int nGroup, bool bEnable);
// Enables the groups from record n: 1; 3 n out of range; 0 not ready.
int G_UpdateMaterialGroups(int32_t n);
// Colour as r + g * 256 + b * 65536: a new solid brush for the swatch, repainted at once.
void G_SetDiffuseSwatch(uint32_t nColor);
void G_SetSpecularSwatch(uint32_t nColor);
// Blending list index <-> texture environment mode: Add (GL_ADD), Add Signed, Decal, Modulate, Subtract.
// Another mode shows as 0; another index writes GL_ADD.
int G_BlendModeToListIndex(uint32_t nMode);
uint32_t G_ListIndexToBlendMode(int nIndex);

// ----- Records -----

// 1; 0 no map loaded or a material missing; 34 the model has no materials; 17 out of memory.
int G_RefreshMaterialEditor();
// Shows record n, first storing the fields of the record shown when bStoreFirst: 1; 3 n out of range; 0
// not ready, a refused store (the record shown stays) or fields that cannot be shown.
int G_SelectEditorMaterial(int32_t n, bool bStoreFirst);
int G_ShowMaterialFields(int32_t n);
// Reads and checks the dialog into record n: 1; 0 after its message box, or not ready; 3 a bad index.
int G_StoreMaterialFields(int32_t n);
// Writes every record into the model, loading the textures they name: 1, or 0 not ready / a missing
// material.
int G_WriteMaterialEdits();
int G_OnMaterialApply();
int G_OnMaterialOK();
int G_OnMaterialCancel();

#endif
