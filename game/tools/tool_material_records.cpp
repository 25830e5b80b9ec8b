// The material editor's working records: refreshed from the map's model, shown in and checked from the
// dialog, and written back into the model with Apply and OK.
#include <cstring>

#include "core/vxc_filestring.h"
#include "core/vxc_format.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_material_internal.h"
#include "platform/plat_dialog.h"

namespace {

// The format for every refused field: RefuseField puts the property name into the quotes and shows
// the result with P_MaterialError over the dialog.
constexpr const char* kFieldText =
    "Cannot apply value to property \"%s\". This edit must be fixed before changes can be applied.";
constexpr const char* kUnknownObject = "[Unknown Object]";
// FillShared stores at most this many real names and then one "..." entry, so it writes at most
// MTL_SHARED_MAX entries into aszShared.
constexpr int kSharedNames = MTL_SHARED_MAX - 1;  // names before "..."
// EntryText checks the length before it appends each name, so an entry can pass 128 characters by
// the last name added before a check.
constexpr int kEntryLimit = 128;                  // a list entry reaching this is cut ...
// A cut entry is 124 characters plus "...", which makes 127 characters and the terminator.
constexpr int kEntryCut = 124;                    // ... to this, and "..." appended
// This is the size of the list-entry buffer. It is larger than kEntryLimit because one name can
// still be appended after the text has passed 128 characters.
constexpr int kEntrySize = 1024;

// Motion flag bits of a texture map.
constexpr uint32_t kMoveTranslate = 1, kWrapTranslate = 2, kReverseTranslate = 4;
// These bits are read by FillMotion and written by WriteMotion, once for each of the two texture
// maps.
constexpr uint32_t kMoveRotate = 8, kWrapRotate = 16, kReverseRotate = 32;
constexpr uint32_t kMoveScale = 64, kWrapScale = 128, kReverseScale = 256;

// These fade bits sit in the material's own nFlags. They are separate from the map motion bits.
// G_ShowMaterialFields reads them, and G_StoreMaterialFields replaces them within MTL_FADE_BITS.
constexpr uint32_t kFadeOn = 0x200u, kFadeWrap = 0x400u, kFadeReverse = 0x800u;

// A short name for the editor state that this file shares with the dialog code: the records, their
// count, the shown index, the dialog and the list.
MATERIAL_EDITOR_TYPE& E() { return g_MaterialEditor; }

// ----- Refresh -----

// The name and extension of the file a pool texture was loaded from; empty when there is none.
void TextureFileName(CTexturePool* pPool, int32_t nTexture, char* szName) {
    // The name is cleared first, so every early return leaves an empty name.
    szName[0] = '\0';
    // A negative index or a missing pool gives no texture, and so an empty name.
    const CTexture* pTexture = nTexture >= 0 && pPool ? pPool->GetTexture(nTexture) : nullptr;
    const char* szFile = pTexture ? pTexture->GetFileName() : nullptr;
    FILE_STRING_PARSE_TYPE parse;
    // A file string that does not parse with a result of 1 leaves the name empty.
    if (!szFile || !szFile[0] || G_ParseFileString(szFile, &parse) != 1) return;
    // The name, the dot and the extension must fit with room for the terminator. A name that would
    // not fit is left empty rather than cut.
    if (G_StrLen(parse.szFileName) + 1 + G_StrLen(parse.szExtension) > MTL_FILE_NAME_SIZE - 1) return;
    G_StrFormat("%s.%s", -1, szName, MTL_FILE_NAME_SIZE, nullptr, parse.szFileName, parse.szExtension);
}

// Copies one model texture layer into an edit layer. The layer's opacity is not read from the
// model: the edit opacity always starts at 1.
void FillLayer(MATERIAL_LAYER_EDIT_TYPE& l, const VX_TEXTURE_LAYER_TYPE& t, CTexturePool* pPool) {
    l.nTexture = t.nTexture;
    TextureFileName(pPool, t.nTexture, l.szFileName);
    l.fBlur = t.fBlur;
    l.fRotation = t.fRotation;
    l.fOpacity = 1.0f;
    l.afOffset[0] = t.fOffsetU, l.afOffset[1] = t.fOffsetV;
    l.afScale[0] = t.fScaleU, l.afScale[1] = t.fScaleV;
}

// Decodes the motion flags. A winding is wrap only when its wrap bit is set. Any other state,
// including neither bit, reads as reverse.
void FillMotion(MATERIAL_LAYER_EDIT_TYPE& l, const VX_TEXTURE_MATRIX_DYNAMICS_TYPE& d) {
    l.bTranslate = (d.nFlags & kMoveTranslate) ? 1 : 0;
    l.bRotate = (d.nFlags & kMoveRotate) ? 1 : 0;
    l.bScale = (d.nFlags & kMoveScale) ? 1 : 0;
    l.nTranslationWinding = (d.nFlags & kWrapTranslate) ? MTL_WINDING_WRAP : MTL_WINDING_REVERSE;
    l.nRotationWinding = (d.nFlags & kWrapRotate) ? MTL_WINDING_WRAP : MTL_WINDING_REVERSE;
    l.nScaleWinding = (d.nFlags & kWrapScale) ? MTL_WINDING_WRAP : MTL_WINDING_REVERSE;
    l.afTranslationInc[0] = d.fOffsetStepU, l.afTranslationInc[1] = d.fOffsetStepV;
    l.afTranslationMin[0] = d.fOffsetMinU, l.afTranslationMin[1] = d.fOffsetMinV;
    l.afTranslationMax[0] = d.fOffsetMaxU, l.afTranslationMax[1] = d.fOffsetMaxV;
    l.fRotationInc = d.fRotationStep, l.fRotationMin = d.fRotationMin, l.fRotationMax = d.fRotationMax;
    l.fScaleInc = d.fScaleStep, l.fScaleMin = d.fScaleMin, l.fScaleMax = d.fScaleMax;
}

// Fills one record from one material. Record layer k comes from model layer k. All flags are
// copied, but WriteRecord writes back only the fade bits.
void FillRecord(MATERIAL_EDIT_TYPE& r, const VX_MATERIAL_TYPE& m, CTexturePool* pPool) {
    const VX_LIGHTMATERIAL_TYPE& lm = m.lightMaterial;
    r.afDiffuse[0] = lm.ambientDiffuse.r, r.afDiffuse[1] = lm.ambientDiffuse.g, r.afDiffuse[2] = lm.ambientDiffuse.b;
    r.afSpecular[0] = lm.specular.r, r.afSpecular[1] = lm.specular.g, r.afSpecular[2] = lm.specular.b;
    r.fSpecularExponent = lm.fShininess;
    r.fOpacity = m.fOpacity;
    r.fFadeMin = m.fFadeMin, r.fFadeMax = m.fFadeMax, r.fFadeInc = m.fFadeStep;
    r.nFlags = m.nFlags;
    r.bTwoSided = m.bTwoSided;
    r.bTerrainStyle = m.bTerrain;
    // The blend mode is kept as its index in the dialog's list. WriteRecord turns it back into a
    // mode with G_ListIndexToBlendMode.
    r.nBlending = static_cast<uint8_t>(G_BlendModeToListIndex(m.nEnvMode));
    const VX_TEXTURE_LAYER_TYPE* apLayers[MTL_LAYER_COUNT] = {&m.layer0, &m.layer1, &m.layer2, &m.layer3};
    for (int k = 0; k < MTL_LAYER_COUNT; ++k) FillLayer(r.aLayers[k], *apLayers[k], pPool);
    // The two maps count as enabled when they have a texture slot. The blot and height layers
    // count as enabled when they have a file name.
    for (int k = MTL_LAYER_MAP1; k <= MTL_LAYER_MAP2; ++k) r.aLayers[k].bEnabled = r.aLayers[k].nTexture != -1 ? 1 : 0;
    for (int k = MTL_LAYER_BLOT; k <= MTL_LAYER_HEIGHT; ++k) r.aLayers[k].bEnabled = r.aLayers[k].szFileName[0] ? 1 : 0;
    // Only the two maps carry motion. The blot and height layers keep zeroed motion fields.
    FillMotion(r.aLayers[MTL_LAYER_MAP1], m.motion0);
    FillMotion(r.aLayers[MTL_LAYER_MAP2], m.motion1);
    r.fTerrainOffset = m.fTerrainOffset;
    r.fTerrainScale = m.fTerrainScale;
}

// The names of the objects that use material n: each cut to 15 characters (empty for an object without
// a name); past 31 names the last entry is "...".
void FillShared(MATERIAL_EDIT_TYPE& r, const CModel& model, int n) {
    // Names are stored in object order. Only objects whose material index equals n are counted.
    r.nSharedCount = 0;
    for (int i = 0; i < model.GetObjectCount(); ++i) {
        if (model.GetObjectMaterialIndex(i) != n) continue;
        char* szSlot = r.aszShared[r.nSharedCount];
        // If another user is found after kSharedNames names are stored, the next slot gets "..."
        // and the scan stops.
        if (r.nSharedCount == kSharedNames) {
            G_StrCopy("...", szSlot, MTL_SHARED_NAME_SIZE - 1);
            ++r.nSharedCount;
            return;
        }
        const char* szName = model.GetObjectName(i);
        // A null object name is stored as empty. SharedName later shows it as "[Unknown Object]".
        G_StrCopy(szName ? szName : "", szSlot, MTL_SHARED_NAME_SIZE - 1);
        ++r.nSharedCount;
    }
}

// A shared object's name as the dialog shows it.
const char* SharedName(const MATERIAL_EDIT_TYPE& r, int k) { return r.aszShared[k][0] ? r.aszShared[k] : kUnknownObject; }

// "Material #n: " and the shared objects' names, cut to 124 characters and "..." when it reached 128
// before all names are in; "[Unused]" without objects.
void EntryText(const MATERIAL_EDIT_TYPE& r, int n, char* sz) {
    // The number is one-based: record 0 is listed as "Material #1".
    G_StrFormat("Material #%n: ", -1, sz, kEntrySize, nullptr, n + 1);
    if (r.nSharedCount == 0) {
        std::strcat(sz, "[Unused]");
        return;
    }
    for (int k = 0; k < r.nSharedCount; ++k) {
        // Example: if the text has reached 130 characters after the third name and a fourth name
        // remains, it is cut to 124 characters and "..." is added. If the name that passes 128 is
        // the last one, no cut is made.
        if (G_StrLen(sz) >= kEntryLimit) {
            sz[kEntryCut] = '\0';
            std::strcat(sz, "...");
            return;
        }
        if (k > 0) std::strcat(sz, ", ");
        std::strcat(sz, SharedName(r, k));
    }
}

// ----- Show -----

bool SetText(int nId, const char* szText) {
    // Fails when the dialog or the control does not exist, or when setting the text fails.
    PLAT_HWND h = P_MaterialItem(nId);
    return h && G_PlatSetWindowText(h, szText);
}

bool SetFloat(int nId, float f) {
    // The value is formatted by G_EditorFloatText. A failed conversion fails the call without
    // touching the control.
    char sz[64] = {};
    return G_EditorFloatText(f, sz, sizeof(sz)) && SetText(nId, sz);
}

bool SetCheck(int nId, bool bChecked) {
    PLAT_HWND h = P_MaterialItem(nId);
    // The handle only confirms that the control exists. The check itself is set through the dialog
    // handle and the id.
    if (!h) return false;
    G_CheckDlgButton(E().hWnd, nId, bChecked);
    return true;
}

bool SetSelection(int nId, int nIndex) {
    PLAT_HWND h = P_MaterialItem(nId);
    // Succeeds only when the combo reports the requested index as selected, so an index outside
    // the list fails.
    return h && G_ComboSelect(h, nIndex) == nIndex;
}

bool ShowMap(const MATERIAL_MAP_IDS_TYPE& m, const MATERIAL_LAYER_EDIT_TYPE& l) {
    // The && chain stops at the first failure and leaves the later controls unchanged. Any
    // non-zero winding is shown as list index 1, and zero as index 0.
    return SetText(m.nFile, l.szFileName) && SetCheck(m.nEnable, l.bEnabled != 0) && SetFloat(m.nBlur, l.fBlur) &&
           SetFloat(m.nRotation, l.fRotation) && SetFloat(m.nOpacity, l.fOpacity) &&
           SetFloat(m.nOffsetU, l.afOffset[0]) && SetFloat(m.nOffsetV, l.afOffset[1]) &&
           SetFloat(m.nScaleU, l.afScale[0]) && SetFloat(m.nScaleV, l.afScale[1]) &&
           SetCheck(m.nTranslate, l.bTranslate != 0) && SetCheck(m.nRotate, l.bRotate != 0) &&
           SetCheck(m.nScale, l.bScale != 0) && SetSelection(m.nTWinding, l.nTranslationWinding ? 1 : 0) &&
           SetFloat(m.nTIncU, l.afTranslationInc[0]) && SetFloat(m.nTIncV, l.afTranslationInc[1]) &&
           SetFloat(m.nTMinU, l.afTranslationMin[0]) && SetFloat(m.nTMinV, l.afTranslationMin[1]) &&
           SetFloat(m.nTMaxU, l.afTranslationMax[0]) && SetFloat(m.nTMaxV, l.afTranslationMax[1]) &&
           SetSelection(m.nRWinding, l.nRotationWinding ? 1 : 0) && SetFloat(m.nRInc, l.fRotationInc) &&
           SetFloat(m.nRMin, l.fRotationMin) && SetFloat(m.nRMax, l.fRotationMax) &&
           SetSelection(m.nSWinding, l.nScaleWinding ? 1 : 0) && SetFloat(m.nSInc, l.fScaleInc) &&
           SetFloat(m.nSMin, l.fScaleMin) && SetFloat(m.nSMax, l.fScaleMax);
}

// ----- Store -----

void RefuseField(const char* szProperty) {
    // The property name is formatted into a 512-byte buffer, with its size passed to G_StrFormat.
    char sz[512];
    G_StrFormat(kFieldText, -1, sz, sizeof(sz), nullptr, szProperty);
    P_MaterialError(E().hWnd, sz);
}

// A float field into *pValue (kept when the text is refused, with the property's message).
bool ReadFloat(int nId, const char* szProperty, float* pValue) {
    // When the text is refused, *pValue keeps its old value and the message names the property.
    if (G_ReadEditFloat(P_MaterialItem(nId), pValue)) return true;
    RefuseField(szProperty);
    return false;
}

// A map's property: "Map #1 - Blur".
bool ReadMapFloat(const MATERIAL_MAP_IDS_TYPE& m, int nId, const char* szName, float* pValue) {
    char szProperty[128];
    // Builds names such as "Map #1 - Blur" from the group's szProperty and the field name.
    G_StrFormat("%s - %s", -1, szProperty, sizeof(szProperty), nullptr, m.szProperty, szName);
    return ReadFloat(nId, szProperty, pValue);
}

// A winding list's selection; false (with the message) when nothing is selected.
bool ReadWinding(const MATERIAL_MAP_IDS_TYPE& m, int nId, const char* szName, uint8_t* pWinding) {
    // A negative selection means that nothing is selected in the list.
    const int nSel = G_ComboSelection(P_MaterialItem(nId));
    if (nSel < 0) {
        char szProperty[128];
        G_StrFormat("%s - %s", -1, szProperty, sizeof(szProperty), nullptr, m.szProperty, szName);
        RefuseField(szProperty);
        return false;
    }
    *pWinding = nSel == 0 ? MTL_WINDING_WRAP : MTL_WINDING_REVERSE;
    // List index 0 is stored as wrap and any other index as reverse.
    return true;
}

void ReadFileName(int nId, char* szName) {
    // Reads into a zeroed local buffer and then copies all MTL_FILE_NAME_SIZE bytes, so szName
    // must hold at least that many bytes.
    char sz[MTL_FILE_NAME_SIZE] = {};
    G_GetDlgItemText(E().hWnd, nId, sz, sizeof(sz));
    std::memcpy(szName, sz, sizeof(sz));
}

// Steps 12 to 16 (20 to 22 for the second map): the map's values, boxes and animations.
bool StoreMapValues(const MATERIAL_MAP_IDS_TYPE& m, MATERIAL_LAYER_EDIT_TYPE& l) {
    // Fields are read in this order, and the first refused field stops the read. Fields read
    // before it are already stored in the record.
    if (!ReadMapFloat(m, m.nBlur, "Blur", &l.fBlur) || !ReadMapFloat(m, m.nRotation, "Rotate", &l.fRotation) ||
        !ReadMapFloat(m, m.nOffsetU, "Offset (X)", &l.afOffset[0]) ||
        !ReadMapFloat(m, m.nOffsetV, "Offset (Y)", &l.afOffset[1]) ||
        !ReadMapFloat(m, m.nScaleU, "Scale (X)", &l.afScale[0]) || !ReadMapFloat(m, m.nScaleV, "Scale (Y)", &l.afScale[1]))
        return false;
    // The motion checkboxes are read only after all six layer floats have been accepted.
    l.bTranslate = G_IsDlgButtonChecked(E().hWnd, m.nTranslate) ? 1 : 0;
    l.bRotate = G_IsDlgButtonChecked(E().hWnd, m.nRotate) ? 1 : 0;
    l.bScale = G_IsDlgButtonChecked(E().hWnd, m.nScale) ? 1 : 0;
    // Each winding is read before the increment, minimum and maximum fields of its motion. A
    // refusal stops the remaining reads.
    return ReadWinding(m, m.nTWinding, "Translation winding", &l.nTranslationWinding) &&
           ReadMapFloat(m, m.nTIncU, "Translation increment (X)", &l.afTranslationInc[0]) &&
           ReadMapFloat(m, m.nTIncV, "Translation increment (Y)", &l.afTranslationInc[1]) &&
           ReadMapFloat(m, m.nTMinU, "Translation minimum (X)", &l.afTranslationMin[0]) &&
           ReadMapFloat(m, m.nTMinV, "Translation minimum (Y)", &l.afTranslationMin[1]) &&
           ReadMapFloat(m, m.nTMaxU, "Translation maximum (X)", &l.afTranslationMax[0]) &&
           ReadMapFloat(m, m.nTMaxV, "Translation maximum (Y)", &l.afTranslationMax[1]) &&
           ReadWinding(m, m.nRWinding, "Rotation winding", &l.nRotationWinding) &&
           ReadMapFloat(m, m.nRInc, "Rotation increment", &l.fRotationInc) &&
           ReadMapFloat(m, m.nRMin, "Rotation minimum", &l.fRotationMin) &&
           ReadMapFloat(m, m.nRMax, "Rotation maximum", &l.fRotationMax) &&
           ReadWinding(m, m.nSWinding, "Scale winding", &l.nScaleWinding) &&
           ReadMapFloat(m, m.nSInc, "Scale increment", &l.fScaleInc) &&
           ReadMapFloat(m, m.nSMin, "Scale minimum", &l.fScaleMin) &&
           ReadMapFloat(m, m.nSMax, "Scale maximum", &l.fScaleMax);
}

// ----- Write -----

// The pool slot of a named texture: the one already loaded from that name, else a new load (-1 when it
// cannot be found or loaded).
int32_t ResolveTexture(CTexturePool* pPool, const char* szName) {
    // An empty name gives -1 without touching the pool.
    if (!szName[0]) return -1;
    int nIndex = -1;
    // A texture already loaded under this name reuses its slot.
    if (pPool->IsTextureLoaded(szName, &nIndex)) return nIndex;
    // The index is reset so that LoadTexture starts from -1, whatever the lookup wrote.
    nIndex = -1;
    // Any load result other than 1 gives -1.
    if (LoadTexture(szName, pPool, &nIndex) != 1) return -1;
    return nIndex;
}

// The texture slot is passed separately, so callers can write -1 for a disabled map while still
// copying its settings.
void WriteLayer(VX_TEXTURE_LAYER_TYPE& t, const MATERIAL_LAYER_EDIT_TYPE& l, int32_t nTexture) {
    t.nTexture = nTexture;
    t.fBlur = l.fBlur;
    t.fOpacity = l.fOpacity;
    t.fRotation = l.fRotation;
    t.fOffsetU = l.afOffset[0], t.fOffsetV = l.afOffset[1];
    t.fScaleU = l.afScale[0], t.fScaleV = l.afScale[1];
}

void WriteMotion(VX_TEXTURE_MATRIX_DYNAMICS_TYPE& d, const MATERIAL_LAYER_EDIT_TYPE& l) {
    // The flags are rebuilt from scratch. Each motion always gets exactly one of its wrap or
    // reverse bits, and gets its move bit only when checked.
    uint32_t n = 0;
    if (l.bTranslate) n |= kMoveTranslate;
    n |= l.nTranslationWinding == MTL_WINDING_WRAP ? kWrapTranslate : kReverseTranslate;
    if (l.bRotate) n |= kMoveRotate;
    n |= l.nRotationWinding == MTL_WINDING_WRAP ? kWrapRotate : kReverseRotate;
    if (l.bScale) n |= kMoveScale;
    n |= l.nScaleWinding == MTL_WINDING_WRAP ? kWrapScale : kReverseScale;
    d.nFlags = n;
    d.fOffsetStepU = l.afTranslationInc[0], d.fOffsetStepV = l.afTranslationInc[1];
    d.fOffsetMinU = l.afTranslationMin[0], d.fOffsetMinV = l.afTranslationMin[1];
    d.fOffsetMaxU = l.afTranslationMax[0], d.fOffsetMaxV = l.afTranslationMax[1];
    d.fRotationStep = l.fRotationInc, d.fRotationMin = l.fRotationMin, d.fRotationMax = l.fRotationMax;
    d.fScaleStep = l.fScaleInc, d.fScaleMin = l.fScaleMin, d.fScaleMax = l.fScaleMax;
}

// Writes one record into its material: colours, opacity, fade, terrain and blend mode, then the
// four layers and the two motions.
void WriteRecord(VX_MATERIAL_TYPE& m, const MATERIAL_EDIT_TYPE& r) {
    VX_LIGHTMATERIAL_TYPE& lm = m.lightMaterial;
    lm.ambientDiffuse.r = r.afDiffuse[0], lm.ambientDiffuse.g = r.afDiffuse[1], lm.ambientDiffuse.b = r.afDiffuse[2];
    lm.specular.r = r.afSpecular[0], lm.specular.g = r.afSpecular[1], lm.specular.b = r.afSpecular[2];
    lm.fShininess = r.fSpecularExponent;
    m.fOpacity = r.fOpacity;
    m.fFadeMin = r.fFadeMin, m.fFadeMax = r.fFadeMax, m.fFadeStep = r.fFadeInc;
    // Only the fade bits are the editor's: every other material flag stays as it is.
    m.nFlags = (m.nFlags & ~MTL_FADE_BITS) | (r.nFlags & MTL_FADE_BITS);
    m.bTwoSided = r.bTwoSided;
    m.bTerrain = r.bTerrainStyle;
    m.fTerrainOffset = r.fTerrainOffset;
    m.fTerrainScale = r.fTerrainScale;
    m.nEnvMode = G_ListIndexToBlendMode(r.nBlending);
    const MATERIAL_LAYER_EDIT_TYPE* l = r.aLayers;
    // A disabled map is written with texture -1 even when its name resolved. The name stays in the
    // record.
    WriteLayer(m.layer0, l[MTL_LAYER_MAP1], l[MTL_LAYER_MAP1].bEnabled ? l[MTL_LAYER_MAP1].nTexture : -1);
    WriteLayer(m.layer1, l[MTL_LAYER_MAP2], l[MTL_LAYER_MAP2].bEnabled ? l[MTL_LAYER_MAP2].nTexture : -1);
    // The blot and height maps take the second map's settings.
    WriteLayer(m.layer2, l[MTL_LAYER_MAP2], l[MTL_LAYER_BLOT].nTexture);
    WriteLayer(m.layer3, l[MTL_LAYER_MAP2], l[MTL_LAYER_HEIGHT].nTexture);
    WriteMotion(m.motion0, l[MTL_LAYER_MAP1]);
    WriteMotion(m.motion1, l[MTL_LAYER_MAP2]);
}

// Apply and OK: store the record shown, write every record, reset the animations; the draw lists are
// rebuilt in every case, as transparency may have changed.
void ApplyOver(PLAT_HWND hOwner) {
    // The shown record is stored first. If storing fails, its own field message has already been
    // shown and nothing is written.
    if (G_StoreMaterialFields(E().nCurrent) == 1) {
        // Materials are reset only after all records were written. A failed write shows the error
        // instead.
        if (G_WriteMaterialEdits() == 1) {
            if (CGameMap* pMap = P_MaterialEditedMap()) pMap->GetModel()->ResetMaterialList();
        } else {
            P_MaterialError(hOwner, "Error applying texture settings.");
        }
    }
    // The draw lists are rebuilt whether the apply succeeded or not, as long as an edited map
    // exists.
    if (CGameMap* pMap = P_MaterialEditedMap()) pMap->BuildDrawLists();
}

}  // namespace

// Rebuilds all records from the loaded map's model. It returns 0 without a map or when a material
// is missing, 34 without materials, 17 when allocation fails and 1 on success.
int G_RefreshMaterialEditor() {
    if (!g_bMapLoaded || !g_pGameMap) return 0;
    CGameMap* pMap = g_pGameMap;
    CModel* pModel = pMap->GetModel();
    const int n = pModel->GetMaterialCount();
    // Returns before anything is freed, so the old records survive a model without materials.
    if (n <= 0) return 34;
    // The old records are freed before allocating, so a failed allocation or a missing material
    // leaves no records.
    P_FreeMaterialRecords();
    // The byte count is the record size times the material count, as a 32-bit value.
    const uint32_t nBytes = static_cast<uint32_t>(sizeof(MATERIAL_EDIT_TYPE)) * static_cast<uint32_t>(n);
    auto* pRecords = static_cast<MATERIAL_EDIT_TYPE*>(G_GetMemoryManager()->Alloc(nBytes));
    if (!pRecords) return 17;
    // The block is zeroed, so any field not filled below starts at 0.
    std::memset(pRecords, 0, nBytes);
    for (int i = 0; i < n; ++i) {
        const VX_MATERIAL_TYPE* pMaterial = pModel->GetMaterial(i);
        // A missing material frees the new block. Editor state has not been updated yet, so
        // nothing points to the freed block.
        if (!pMaterial) {
            G_GetMemoryManager()->Free(pRecords);
            return 0;
        }
        FillRecord(pRecords[i], *pMaterial, pMap->GetTexturePool());
        FillShared(pRecords[i], *pModel, i);
    }
    // The editor state is published only after every record is filled. The shown record becomes 0,
    // and the edited map is the current one.
    E().pRecords = pRecords;
    E().nCount = n;
    E().nCurrent = 0;
    E().pMap = pMap;
    G_StrCopy(g_szMapTitle, E().szMapTitle, MAP_TITLE_SIZE - 1);
    // The list is refilled only when it exists. Its first entry is selected to match nCurrent 0.
    if (E().hMaterialList) {
        G_ComboReset(E().hMaterialList);
        char sz[kEntrySize];
        for (int i = 0; i < n; ++i) {
            EntryText(pRecords[i], i, sz);
            G_ComboAdd(E().hMaterialList, sz);
        }
        G_ComboSelect(E().hMaterialList, 0);
    }
    return 1;
}

// Returns 0 when the editor is not ready or a step fails, 3 for an index out of range, and 1 on
// success. With bStoreFirst, the shown record is stored first; a refused field keeps the current
// record.
int G_SelectEditorMaterial(int32_t n, bool bStoreFirst) {
    if (!P_MaterialReady()) return 0;
    if (n < 0 || n >= E().nCount) return 3;
    if (bStoreFirst && G_StoreMaterialFields(E().nCurrent) != 1) return 0;
    const MATERIAL_EDIT_TYPE& r = E().pRecords[n];
    // The colour swatches are set before the fields are shown.
    G_SetDiffuseSwatch(G_EditorColor(r.afDiffuse));
    G_SetSpecularSwatch(G_EditorColor(r.afSpecular));
    if (G_ShowMaterialFields(n) != 1 || G_UpdateMaterialGroups(n) != 1) return 0;
    // nCurrent changes only after both showing the fields and updating the groups have succeeded.
    E().nCurrent = n;
    return 1;
}

int G_ShowMaterialFields(int32_t n) {
    // Returns 0 without a dialog or records, or for an index out of range.
    if (!E().hWnd || !E().pRecords || n < 0 || n >= E().nCount) return 0;
    const MATERIAL_EDIT_TYPE& r = E().pRecords[n];
    // The material list must accept the selection of n, or nothing else is shown.
    if (G_ComboSelect(E().hMaterialList, n) != n) return 0;
    if (!SetFloat(IDC_MTL_SOFTNESS, r.fSpecularExponent) || !SetFloat(IDC_MTL_OPACITY, r.fOpacity) ||
        !SetCheck(IDC_MTL_FADE, (r.nFlags & kFadeOn) != 0) ||
        !SetSelection(IDC_MTL_FADE_WINDING, (r.nFlags & kFadeWrap) ? 0 : 1) || !SetFloat(IDC_MTL_FADE_MIN, r.fFadeMin) ||
        !SetFloat(IDC_MTL_FADE_MAX, r.fFadeMax) || !SetFloat(IDC_MTL_FADE_INC, r.fFadeInc) ||
        !SetCheck(IDC_MTL_TWO_SIDED, r.bTwoSided != 0) || !SetCheck(IDC_MTL_TERRAIN, r.bTerrainStyle != 0) ||
        !SetFloat(IDC_MTL_TERRAIN_OFFSET, r.fTerrainOffset) || !SetFloat(IDC_MTL_TERRAIN_SCALE, r.fTerrainScale))
        return 0;
    // The shared-objects list box is cleared and refilled with the record's names, in the order
    // FillShared stored them.
    PLAT_HWND hShared = P_MaterialItem(IDC_MTL_SHARED);
    if (!hShared) return 0;
    G_PlatSendMessage(hShared, LB_RESETCONTENT, 0, 0);
    for (int k = 0; k < r.nSharedCount; ++k)
        G_PlatSendMessage(hShared, LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(SharedName(r, k)));
    // A blending index of 5 or more is shown as index 0.
    if (!SetSelection(IDC_MTL_BLENDING, r.nBlending < 5 ? r.nBlending : 0)) return 0;
    // Record layers 0 and 1 are shown in the first and second map groups.
    for (int k = 0; k < 2; ++k)
        if (!ShowMap(P_MaterialMapIds(k), r.aLayers[k])) return 0;
    // The blot and height layers show only their file names.
    if (!SetText(IDC_MTL_BLOT_FILE, r.aLayers[MTL_LAYER_BLOT].szFileName) ||
        !SetText(IDC_MTL_HEIGHT_FILE, r.aLayers[MTL_LAYER_HEIGHT].szFileName))
        return 0;
    return 1;
}

int G_StoreMaterialFields(int32_t n) {
    // Reads the dialog into record n. It returns 0 when the editor is not ready or a field is
    // refused, 3 for an index out of range, and 1 on success. Fields stored before a refusal stay
    // stored.
    if (!P_MaterialReady()) return 0;
    if (n < 0 || n >= E().nCount) return 3;
    MATERIAL_EDIT_TYPE& r = E().pRecords[n];
    PLAT_HWND hDlg = E().hWnd;
    // The specular exponent is read first. Each refusal shows its message and returns 0.
    if (!ReadFloat(IDC_MTL_SOFTNESS, "Exp (Specular exponent)", &r.fSpecularExponent)) return 0;
    const int nFadeWinding = G_ComboSelection(P_MaterialItem(IDC_MTL_FADE_WINDING));
    if (nFadeWinding < 0) {
        RefuseField("Opacing winding mode");
        return 0;
    }
    uint32_t nFade = G_IsDlgButtonChecked(hDlg, IDC_MTL_FADE) ? kFadeOn : 0;
    nFade |= nFadeWinding == 0 ? kFadeWrap : kFadeReverse;
    // Only the fade bits are replaced. Every other flag of the record stays as it is.
    r.nFlags = (r.nFlags & ~MTL_FADE_BITS) | nFade;
    if (!ReadFloat(IDC_MTL_OPACITY, "Opacity", &r.fOpacity) ||
        !ReadFloat(IDC_MTL_FADE_MIN, "Opacity Minimum", &r.fFadeMin) ||
        !ReadFloat(IDC_MTL_FADE_MAX, "Opacity Maximum", &r.fFadeMax) || !ReadFloat(IDC_MTL_FADE_INC, "Opacity", &r.fFadeInc))
        return 0;
    r.bTwoSided = G_IsDlgButtonChecked(hDlg, IDC_MTL_TWO_SIDED) ? 1 : 0;
    r.bTerrainStyle = G_IsDlgButtonChecked(hDlg, IDC_MTL_TERRAIN) ? 1 : 0;
    if (!ReadFloat(IDC_MTL_TERRAIN_OFFSET, "Terrain Y Minimum", &r.fTerrainOffset) ||
        !ReadFloat(IDC_MTL_TERRAIN_SCALE, "Terrain Y Minimum", &r.fTerrainScale))
        return 0;
    const int nBlending = G_ComboSelection(P_MaterialItem(IDC_MTL_BLENDING));
    if (nBlending < 0) {
        RefuseField("Blending");
        return 0;
    }
    // Blending is stored as the list index. WriteRecord converts it to a mode.
    r.nBlending = static_cast<uint8_t>(nBlending);

    MATERIAL_LAYER_EDIT_TYPE& l1 = r.aLayers[MTL_LAYER_MAP1];
    // File names are read without checks: an empty name is allowed and later resolves to texture
    // -1.
    ReadFileName(IDC_MTL_MAP1_FILE, l1.szFileName);
    l1.bEnabled = G_IsDlgButtonChecked(hDlg, IDC_MTL_MAP1_ENABLE) ? 1 : 0;
    if (!StoreMapValues(P_MaterialMapIds(0), l1)) return 0;

    MATERIAL_LAYER_EDIT_TYPE& l2 = r.aLayers[MTL_LAYER_MAP2];
    MATERIAL_LAYER_EDIT_TYPE& lBlot = r.aLayers[MTL_LAYER_BLOT];
    ReadFileName(IDC_MTL_MAP2_FILE, l2.szFileName);
    ReadFileName(IDC_MTL_BLOT_FILE, lBlot.szFileName);
    l2.bEnabled = G_IsDlgButtonChecked(hDlg, IDC_MTL_MAP2_ENABLE) ? 1 : 0;
    // The blot layer has no checkbox: it is enabled by a non-empty name.
    lBlot.bEnabled = lBlot.szFileName[0] ? 1 : 0;
    // The blot name is already stored when the second map's fields are read, so a refusal there
    // still leaves the new blot name.
    if (!StoreMapValues(P_MaterialMapIds(1), l2)) return 0;

    MATERIAL_LAYER_EDIT_TYPE& lHeight = r.aLayers[MTL_LAYER_HEIGHT];
    ReadFileName(IDC_MTL_HEIGHT_FILE, lHeight.szFileName);
    // The height name is read last, after every field that can be refused.
    lHeight.bEnabled = lHeight.szFileName[0] ? 1 : 0;
    return 1;
}

// Returns 0 without an edited map or records, or when a material is missing. Materials written
// before that stay written.
int G_WriteMaterialEdits() {
    CGameMap* pMap = P_MaterialEditedMap();
    if (!pMap || !E().pRecords || E().nCount <= 0) return 0;
    CTexturePool* pPool = pMap->GetTexturePool();
    for (int32_t i = 0; i < E().nCount; ++i) {
        // Every layer's slot is first set to -1 and then resolved by file name. The slots from the
        // last refresh are replaced, and a name that cannot be loaded gives -1.
        for (MATERIAL_LAYER_EDIT_TYPE& l : E().pRecords[i].aLayers) l.nTexture = -1;
        for (MATERIAL_LAYER_EDIT_TYPE& l : E().pRecords[i].aLayers) l.nTexture = ResolveTexture(pPool, l.szFileName);
    }
    CModel* pModel = pMap->GetModel();
    // Only as many materials as both the model and the records have are written.
    const int32_t n = pModel->GetMaterialCount() < E().nCount ? pModel->GetMaterialCount() : E().nCount;
    for (int32_t i = 0; i < n; ++i) {
        VX_MATERIAL_TYPE* pMaterial = pModel->GetMaterial(i);
        if (!pMaterial) return 0;
        WriteRecord(*pMaterial, E().pRecords[i]);
    }
    return 1;
}

int G_OnMaterialApply() {
    // Apply keeps the dialog open, and its errors appear over the dialog.
    ApplyOver(E().hWnd);
    return 1;
}

int G_OnMaterialOK() {
    // OK hides the dialog first, so its errors appear over the main window.
    G_HideMaterialEditor();
    ApplyOver(g_hMainWnd);
    return 1;
}

int G_OnMaterialCancel() {
    // Cancel rebuilds the records from the model, which drops any edits that were not applied.
    G_HideMaterialEditor();
    G_RefreshMaterialEditor();
    return 1;
}
