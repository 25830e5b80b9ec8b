// What the material editor's dialog and record files share: the control ids of the two texture-map
// groups, the lists of the control groups, and small helpers over the editor record. Included only by
// tool_material_*.cpp.
#ifndef TOOL_MATERIAL_INTERNAL_H
#define TOOL_MATERIAL_INTERNAL_H

#include "game/tools/tool_material.h"

// The controls of one texture-map group ("Material #1" or "Material #2"), labels included.
struct MATERIAL_MAP_IDS_TYPE {
    const char* szProperty;  // "Map #1" or "Map #2": the prefix of the property names in messages
    const char* szCaption;   // the group box's caption
    int nGroup, nLabel, nFile, nBrowse, nEnable;
    int nBlurLabel, nBlur, nRotationLabel, nRotation, nOpacityLabel, nOpacity;
    int nOffsetLabel, nOffsetU, nOffsetVLabel, nOffsetV;
    int nScaleLabel, nScaleU, nScaleVLabel, nScaleV;
    int nMotionLabel, nTranslate, nRotate, nScale;
    int nTWindingLabel, nTWinding, nTIncLabel, nTIncU, nTIncV, nTMinLabel, nTMinU, nTMinV, nTMaxLabel, nTMaxU, nTMaxV;
    int nRWindingLabel, nRWinding, nRIncLabel, nRInc, nRMinLabel, nRMin, nRMaxLabel, nRMax;
    int nSWindingLabel, nSWinding, nSIncLabel, nSInc, nSMinLabel, nSMin, nSMaxLabel, nSMax;
    int anSeparators[4];
    int nMapGroup, nTranslateGroup, nRotateGroup, nScaleGroup;  // MATERIAL_GROUP_ENUM
};

// Map 0 is the first map, 1 the second.
const MATERIAL_MAP_IDS_TYPE& P_MaterialMapIds(int nMap);

// The dialog's control; null without a dialog.
PLAT_HWND P_MaterialItem(int nId);
// The map the editor may touch: loaded, and the one it was refreshed from; else null.
CGameMap* P_MaterialEditedMap();
// Not ready: no edited map, no dialog or no records.
bool P_MaterialReady();
// A "Material Error" message box (exclamation icon) over the owner.
void P_MaterialError(PLAT_HWND hOwner, const char* szText);
// Frees the records.
void P_FreeMaterialRecords();

#endif
