// The atmosphere editor: dialog, working copies of lights, colours and fog, checks and Apply.
#include "game/tools/tool_atmosphere.h"

#include <cstring>
#include <iterator>

#include "core/vxc_format.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_window.h"
#include "game/shell/shell_log.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_editors.h"
#include "platform/plat_dialog.h"

// Keeps one atmosphere editor: a modeless dialog built from a control table, plus working copies
// of the loaded map's lights, scene colours and fog that the dialog edits.
// G_RefreshAtmosphereEditor reads the map into the copies and fills the light and shadow lists.
// G_SelectAtmosphereLight, G_FillAtmosphereColors and G_FillAtmosphereFog then put the copies on
// the controls. On Apply or OK the Store functions read the controls back, refusing the first bad
// field, and G_SaveAtmosphereToMap writes the copies to the map. The shadow mode buttons and the
// shadow density go to the map's model and shadow settings directly, not through the copies. Every
// function shares the single state reached through E().
ATMOSPHERE_EDITOR_TYPE g_AtmosphereEditor = {};

namespace {

constexpr const char* kErrorTitle = "Atmosphere Error";
constexpr const char* kFieldText = "Cannot apply value to property \"%s\". This edit must be fixed before changes can be applied.";
// Fog mode values written to the fog's nMode on save. On refresh, any mode other than kFogLinear
// counts as density fog.
constexpr uint32_t kFogLinear = 0x2601;
constexpr uint32_t kFogExp = 0x800;
constexpr uint32_t kFogExp2 = 0x801;
// Both track bars run from 0 to kTrackMax. The stores turn a position into a value with their own
// scale.
constexpr int kTrackMax = 10000;
constexpr int kMoveChars = 255;

// Each function here reads and writes the editor's state through this reference to the one global
// record.
ATMOSPHERE_EDITOR_TYPE& E() { return g_AtmosphereEditor; }

constexpr uint32_t kSwatch = SS_NOTIFY | SS_CENTER | SS_SUNKEN;
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Id for labels that are never looked up.
constexpr int kLabel = -1;

// 298 x 268 dialog units: lights at the left top, colours and fog at the right top, shadows across the
// bottom, the buttons at the bottom right.
const EDITOR_CONTROL_TYPE kControls[] = {
    {PLAT_CLASS_BUTTON, "Scene Lights", IDC_ATMO_LIGHT_GROUP, BS_GROUPBOX, 7, 4, 140, 160},
    {PLAT_CLASS_STATIC, "Light:", kLabel, SS_LEFT, 14, 18, 34, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ATMO_LIGHT, kDrop, 50, 16, 92, 12},
    {PLAT_CLASS_STATIC, "Type:", kLabel, SS_LEFT, 14, 32, 34, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ATMO_LIGHT_TYPE, kDrop, 50, 30, 92, 12},
    {PLAT_CLASS_STATIC, "Ambient/Diffuse:", kLabel, SS_LEFT, 14, 46, 64, 8},
    {PLAT_CLASS_STATIC, "", IDC_ATMO_AMBIENT, kSwatch, 82, 44, 40, 12},
    {PLAT_CLASS_STATIC, "Specular:", kLabel, SS_LEFT, 14, 60, 64, 8},
    {PLAT_CLASS_STATIC, "", IDC_ATMO_SPECULAR, kSwatch, 82, 58, 40, 12},
    {PLAT_CLASS_STATIC, "Light Intensity:", kLabel, SS_LEFT, 14, 74, 64, 8},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_INTENSITY, kEdit, 82, 72, 60, 12},
    {PLAT_CLASS_STATIC, "Spot Size (Deg):", kLabel, SS_LEFT, 14, 88, 64, 8},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_SPOT_SIZE, kEdit, 82, 86, 60, 12},
    {PLAT_CLASS_STATIC, "Spot Softness:", kLabel, SS_LEFT, 14, 102, 64, 8},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_SPOT_EXPONENT, kEdit, 82, 100, 60, 12},
    {PLAT_CLASS_BUTTON, "Use Attenuation", IDC_ATMO_ATTENUATION, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 118, 100, 10},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_ATTEN1, kEdit, 14, 134, 40, 12},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_ATTEN2, kEdit, 58, 134, 40, 12},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_ATTEN3, kEdit, 102, 134, 40, 12},
    {PLAT_CLASS_BUTTON, "Scene Colors", IDC_ATMO_COLOR_GROUP, BS_GROUPBOX, 152, 4, 139, 42},
    {PLAT_CLASS_STATIC, "Default Light:", kLabel, SS_LEFT, 159, 18, 64, 8},
    {PLAT_CLASS_STATIC, "", IDC_ATMO_DEFAULT_LIGHT, kSwatch, 230, 16, 54, 12},
    {PLAT_CLASS_STATIC, "Background:", kLabel, SS_LEFT, 159, 31, 64, 8},
    {PLAT_CLASS_STATIC, "", IDC_ATMO_BACKGROUND, kSwatch, 230, 29, 54, 12},
    {PLAT_CLASS_BUTTON, "Fog", IDC_ATMO_FOG_GROUP, BS_GROUPBOX, 152, 50, 139, 120},
    {PLAT_CLASS_BUTTON, "Enable Fog", IDC_ATMO_FOG_ON, BS_AUTOCHECKBOX | WS_TABSTOP, 159, 60, 80, 10},
    {PLAT_CLASS_STATIC, "Type:", kLabel, SS_LEFT, 159, 74, 40, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ATMO_FOG_TYPE, kDrop, 200, 72, 84, 12},
    {PLAT_CLASS_STATIC, "Color:", kLabel, SS_LEFT, 159, 88, 40, 8},
    {PLAT_CLASS_STATIC, "", IDC_ATMO_FOG_COLOR, kSwatch, 200, 86, 40, 12},
    {PLAT_CLASS_STATIC, "Distance Based", kLabel, SS_LEFT, 159, 100, 120, 8},
    {PLAT_CLASS_STATIC, "Start Distance:", kLabel, SS_LEFT, 166, 111, 60, 8},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_FOG_START, kEdit, 230, 109, 54, 11},
    {PLAT_CLASS_STATIC, "End Distance:", kLabel, SS_LEFT, 166, 123, 60, 8},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_FOG_END, kEdit, 230, 121, 54, 11},
    // The formula list has a row of its own, as wide as the distance edits: "EXP1" and "EXP2" show whole.
    {PLAT_CLASS_STATIC, "Density Based", kLabel, SS_LEFT, 159, 135, 120, 8},
    {PLAT_CLASS_STATIC, "Formula:", kLabel, SS_LEFT, 166, 147, 60, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ATMO_FOG_FORMULA, kDrop, 230, 145, 54, 12},
    {PLAT_CLASS_TRACKBAR, "", IDC_ATMO_FOG_DENSITY, TBS_HORZ | WS_TABSTOP, 159, 158, 125, 11},
    {PLAT_CLASS_BUTTON, "Shadow Control", IDC_ATMO_SHADOW_GROUP, BS_GROUPBOX, 7, 173, 284, 72},
    {PLAT_CLASS_STATIC, "Object/Entity:", kLabel, SS_LEFT, 14, 184, 52, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ATMO_SHADOW_LIST, kDrop, 66, 182, 110, 12},
    {PLAT_CLASS_BUTTON, "No Shadow Control", IDC_ATMO_SHADOW_NONE, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 190, 182, 96, 10},
    {PLAT_CLASS_BUTTON, "Casts Shadow Only", IDC_ATMO_SHADOW_CASTS, BS_RADIOBUTTON, 190, 194, 96, 10},
    {PLAT_CLASS_BUTTON, "Receives Shadow Only", IDC_ATMO_SHADOW_RECEIVES, BS_RADIOBUTTON, 190, 206, 96, 10},
    {PLAT_CLASS_STATIC, "Density:", kLabel, SS_LEFT, 14, 200, 30, 8},
    {PLAT_CLASS_TRACKBAR, "", IDC_ATMO_SHADOW_DENSITY, TBS_HORZ | WS_TABSTOP | WS_GROUP, 44, 198, 132, 12},
    {PLAT_CLASS_STATIC, "Move Shadow:", kLabel, SS_LEFT, 14, 220, 50, 8},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_MOVE_X, kEdit, 66, 218, 36, 12},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_MOVE_Y, kEdit, 106, 218, 36, 12},
    {PLAT_CLASS_EDIT, "", IDC_ATMO_MOVE_Z, kEdit, 146, 218, 36, 12},
    {PLAT_CLASS_BUTTON, "Align to Origin", IDC_ATMO_ALIGN, BS_PUSHBUTTON | WS_TABSTOP, 190, 217, 70, 14},
    {PLAT_CLASS_BUTTON, "&Apply", IDC_ATMO_APPLY, BS_PUSHBUTTON | WS_TABSTOP, 130, 249, 50, 14},
    {PLAT_CLASS_BUTTON, "&OK", IDC_ATMO_OK, BS_PUSHBUTTON | WS_TABSTOP, 185, 249, 50, 14},
    {PLAT_CLASS_BUTTON, "&Cancel", IDC_ATMO_CANCEL, BS_PUSHBUTTON | WS_TABSTOP, 240, 249, 50, 14},
};

// The swatch controls in brush-slot order.
constexpr int kSwatchIds[ATMO_SWATCH_COUNT] = {IDC_ATMO_AMBIENT, IDC_ATMO_SPECULAR, IDC_ATMO_FOG_COLOR,
                                               IDC_ATMO_DEFAULT_LIGHT, IDC_ATMO_BACKGROUND};

// The light controls that "No Scene Lights" disables.
constexpr int kLightControls[] = {IDC_ATMO_LIGHT,      IDC_ATMO_LIGHT_TYPE,  IDC_ATMO_AMBIENT,     IDC_ATMO_SPECULAR,
                                  IDC_ATMO_INTENSITY,  IDC_ATMO_SPOT_SIZE,   IDC_ATMO_SPOT_EXPONENT, IDC_ATMO_ATTENUATION,
                                  IDC_ATMO_ATTEN1,     IDC_ATMO_ATTEN2,      IDC_ATMO_ATTEN3};

// Looks up a control of the current dialog by id. It reads E().hWnd, so the handle must be stored
// before any control is used.
PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(E().hWnd, nId); }

// Gives the loaded map only when it is the map the working copies were read from (pMap is set by a
// refresh). After the map has changed or been unloaded, the store, fill and save functions return
// 0 rather than write stale copies into another map.
CGameMap* EditedMap() {
    if (!g_bMapLoaded || !g_pGameMap || g_pGameMap != E().pMap) return nullptr;
    return g_pGameMap;
}

void Refuse(const char* szText) { G_EditorMessage(E().hWnd, szText, kErrorTitle, MB_OK | MB_ICONEXCLAMATION); }

// The message names the field, so the user knows which edit to fix before Apply or OK can go on.
void RefuseField(const char* szField) {
    char sz[256];
    G_StrFormat(kFieldText, -1, sz, sizeof(sz), nullptr, szField);
    Refuse(sz);
}

// Reads a float field into *pValue; refuses with the field's name.
bool ReadField(int nId, const char* szField, float* pValue) {
    // Each store calls this for its float edits in order and stops at the first false. Fields read
    // before the bad one keep their new values in the working copy.
    if (G_ReadEditFloat(Item(nId), pValue)) return true;
    RefuseField(szField);
    return false;
}

// Resets the count with the pointer, so code that checks either one sees no lights. Called before
// each refresh and when the dialog is destroyed.
void FreeLights() {
    if (E().pLights) G_GetMemoryManager()->Free(E().pLights);
    E().pLights = nullptr;
    E().nLightCount = 0;
}

// Writes r, g, b, a in that order, the same layout ToColor reads back.
void CopyColor(float* pOut, const VX_COLOR_RGBA_TYPE& c) {
    pOut[0] = c.r, pOut[1] = c.g, pOut[2] = c.b, pOut[3] = c.a;
}

VX_COLOR_RGBA_TYPE ToColor(const float* p) { return {p[0], p[1], p[2], p[3]}; }

int TrackPos(int nId) { return static_cast<int>(G_PlatSendMessage(Item(nId), TBM_GETPOS, 0, 0)); }

// The last argument redraws the bar at its new position.
void SetTrackPos(int nId, int nPos) { G_PlatSendMessage(Item(nId), TBM_SETPOS, 1, nPos); }

// The track bar position of a value: value x scale truncated, within 0 ... kTrackMax. A value from a
// map's files may be far out of range, infinite or not a number: beyond the bar it stands at the nearer
// end, and not a number stands at 0 (the value itself is kept while the bar is not moved).
int TrackPosOf(float fValue, float fScale) {
    const float fScaled = fValue * fScale;
    // The negated test also catches not-a-number, because every comparison with it is false. Zero
    // and negative values land here as well.
    if (!(fScaled > 0.0f)) return 0;
    // Clamping before the cast keeps infinity and huge values out of the int conversion. Example:
    // fog density 0.3 x 40000 = 12000, so the bar stands at 10000.
    if (fScaled >= static_cast<float>(kTrackMax)) return kTrackMax;
    // Example: fog density 0.01 x 40000 = 400.
    return static_cast<int>(fScaled);
}

// The mode buttons show one shadow mode (1 casts only, 2 receives only, anything else no control).
void ShowShadowMode(int nMode) {
    // Exactly one of the three buttons ends up checked. Mode 0, or any unknown value, checks "No
    // Shadow Control".
    G_CheckDlgButton(E().hWnd, IDC_ATMO_SHADOW_NONE, nMode != 1 && nMode != 2);
    G_CheckDlgButton(E().hWnd, IDC_ATMO_SHADOW_CASTS, nMode == 1);
    G_CheckDlgButton(E().hWnd, IDC_ATMO_SHADOW_RECEIVES, nMode == 2);
}

// The shadow selection's mode and "Move Shadow" values.
void ShowShadowObject(CGameMap* pMap) {
    const int nObject = E().nShadowObject;
    CModel* pModel = pMap ? pMap->GetModel() : nullptr;
    // With no model or an index outside the model's objects, the move fields go back to zero and
    // the mode buttons keep what they showed.
    if (!pModel || nObject < 0 || nObject >= pModel->GetObjectCount()) {
        for (int nId : {IDC_ATMO_MOVE_X, IDC_ATMO_MOVE_Y, IDC_ATMO_MOVE_Z}) G_SetDlgItemText(E().hWnd, nId, "0.0");
        return;
    }
    ShowShadowMode(pModel->GetObjectShadowMode(nObject));
    // An object that has no stored adjustment shows zeros. They are written to the model as real
    // values at the next store.
    if (const CVector3* p = pModel->GetObjectShadowAdjustment(nObject)) {
        G_SetDlgItemFloat(E().hWnd, IDC_ATMO_MOVE_X, p->x);
        G_SetDlgItemFloat(E().hWnd, IDC_ATMO_MOVE_Y, p->y);
        G_SetDlgItemFloat(E().hWnd, IDC_ATMO_MOVE_Z, p->z);
    } else {
        for (int nId : {IDC_ATMO_MOVE_X, IDC_ATMO_MOVE_Y, IDC_ATMO_MOVE_Z}) G_SetDlgItemText(E().hWnd, nId, "0.0");
    }
}

void SelectShadowItem(int nItem, CGameMap* pMap) {
    E().nShadowSelection = nItem;
    // The list position is not the object index: each item's data holds the model object index set
    // at refresh. Example: with object 0 named "%sector1" left out and object 1 "Rock" listed,
    // item 0 carries 1. A position of -1 leaves no object selected.
    E().nShadowObject = nItem >= 0 ? static_cast<int32_t>(G_ComboData(E().hShadowList, nItem)) : -1;
    ShowShadowObject(pMap);
}

bool IsShadowCandidate(const char* szName) {
    // Null or empty names, and names containing any of the four tags, are left out of the shadow
    // list.
    if (!szName || !szName[0]) return false;
    for (const char* szTag : {"%sector", "%aabb", "%track", "%slope"})
        if (G_StrFind(szName, szTag, 0) >= 0) return false;
    return true;
}

// Opens the colour dialog on a colour; true with the picked colour stored (alpha 1.0).
bool PickColor(float* pRGBA) {
    uint32_t nColor = 0;
    // Any result other than 1 leaves the colour untouched.
    if (ColorDialog(E().hWnd, G_EditorColor(pRGBA), E().anCustomColors, &nColor) != 1) return false;
    G_EditorColorToFloats(nColor, pRGBA);
    return true;
}

void OnSwatchClick(int nId) {
    float* pColor = nullptr;
    int nSlot = 0;
    // The light swatches edit the working copy of the light shown now. Without a valid current
    // light, a click on them does nothing.
    ATMOSPHERE_LIGHT_TYPE* pLight = E().pLights && E().nCurrentLight >= 0 && E().nCurrentLight < E().nLightCount
                                        ? &E().pLights[E().nCurrentLight]
                                        : nullptr;
    switch (nId) {
        case IDC_ATMO_AMBIENT:
            if (!pLight) return;
            pColor = pLight->afAmbient, nSlot = ATMO_SWATCH_AMBIENT;
            break;
        case IDC_ATMO_SPECULAR:
            if (!pLight) return;
            pColor = pLight->afSpecular, nSlot = ATMO_SWATCH_SPECULAR;
            break;
        case IDC_ATMO_FOG_COLOR: pColor = E().afFogColor, nSlot = ATMO_SWATCH_FOG; break;
        case IDC_ATMO_DEFAULT_LIGHT: pColor = E().afDefaultLight, nSlot = ATMO_SWATCH_DEFAULT_LIGHT; break;
        case IDC_ATMO_BACKGROUND: pColor = E().afBackground, nSlot = ATMO_SWATCH_BACKGROUND; break;
        default: return;
    }
    if (!PickColor(pColor)) return;
    // One swatch stands for both ambient and diffuse, so the new ambient colour is copied into
    // diffuse as well. Specular has its own swatch.
    if (nId == IDC_ATMO_AMBIENT) std::memcpy(pLight->afDiffuse, pLight->afAmbient, sizeof(pLight->afDiffuse));
    // Gives the swatch a new brush and redraws it in the picked colour.
    G_SetAtmosphereSwatchColor(nId, nSlot, G_EditorColor(pColor));
}

// True for a positional light. Only positional lights use the spot size and softness edits.
void EnableSpotFields(bool bPositional) {
    G_EnableDlgItem(E().hWnd, IDC_ATMO_SPOT_SIZE, bPositional);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_SPOT_EXPONENT, bPositional);
}

void EnableFactors(bool bOn) {
    for (int nId : {IDC_ATMO_ATTEN1, IDC_ATMO_ATTEN2, IDC_ATMO_ATTEN3}) G_EnableDlgItem(E().hWnd, nId, bOn);
}

void OnShadowModeButton(int nId) {
    // The mode buttons are plain radio buttons, not automatic ones, so the check marks are set by
    // hand.
    for (int n : {IDC_ATMO_SHADOW_NONE, IDC_ATMO_SHADOW_CASTS, IDC_ATMO_SHADOW_RECEIVES}) G_CheckDlgButton(E().hWnd, n, n == nId);
    CGameMap* pMap = EditedMap();
    if (!pMap || E().nShadowObject < 0 || E().nShadowObject >= pMap->GetModel()->GetObjectCount()) return;
    // The mode is the button's offset from "No Shadow Control": 0, 1 or 2, the values
    // ShowShadowMode reads. This relies on the three ids being consecutive. The mode goes straight
    // to the model, so Apply does not write it and Cancel does not restore it.
    pMap->GetModel()->SetObjectShadowMode(E().nShadowObject, nId - IDC_ATMO_SHADOW_NONE);
}

void OnAlign() {
    CGameMap* pMap = EditedMap();
    if (!pMap || E().nShadowObject < 0 || E().nShadowObject >= pMap->GetModel()->GetObjectCount()) return;
    // Only fills Move Y with the bottom of the object's mesh bounds. The model gets it at the next
    // Apply or OK.
    G_SetDlgItemFloat(E().hWnd, IDC_ATMO_MOVE_Y, pMap->GetModel()->GetObjectMeshAABBRef(E().nShadowObject).min.y);
}

// The three stores of Apply and OK, in order; true when all succeeded.
bool StoreAll() {
    // The && stops at the first refusal: a refused light field skips the fog and shadow stores.
    // Stores that already succeeded keep their values.
    return G_StoreAtmosphereLight(E().nCurrentLight) == 1 && G_StoreAtmosphereFog() == 1 && G_StoreShadowMove() == 1;
}

void WriteToMap() {
    // The save returns something other than 1 only when no edited map is left. In that case
    // EditedMap is null too, and the rebuild below is skipped.
    if (G_SaveAtmosphereToMap() != 1) Refuse("Error applying atmosphere settings.");
    if (CGameMap* pMap = EditedMap()) {
        // The draw lists and shadows are rebuilt so that the saved lights, fog and shadow changes
        // show.
        pMap->BuildDrawLists();
        pMap->AdjustShadows();
    }
}

void SetActive(uint8_t bActive) {
    E().bActive = bActive;
    // Keeps the editor's flag and the global flag in step.
    g_bAtmosphereEditActive = bActive != 0;
}

}  // namespace

int G_CreateAtmosphereEditor(PLAT_HWND hParent, void* hInstance) {
    // Returns 3 for a null argument, 0 when the dialog cannot be made and 1 on success.
    if (!hParent || !hInstance) return 3;
    // Only one editor dialog exists: a previous one is destroyed first, and its WM_DESTROY frees
    // its brushes and lights.
    if (E().hWnd) G_DestroyAtmosphereEditor();
    PLAT_HWND h = G_CreateEditorDialog("Atmosphere Editor", 298, 268, kControls, static_cast<int>(std::size(kControls)),
                                       hParent, G_AtmosphereEditorProc);
    if (!h) return 0;
    E().hWnd = h;
    E().bVisible = 0;
    E().hShadowList = Item(IDC_ATMO_SHADOW_LIST);
    E().ahShadowButtons[0] = Item(IDC_ATMO_SHADOW_NONE);
    E().ahShadowButtons[1] = Item(IDC_ATMO_SHADOW_CASTS);
    E().ahShadowButtons[2] = Item(IDC_ATMO_SHADOW_RECEIVES);
    // Subclasses the shadow list. The list's previous procedure is kept so that
    // G_AtmosphereShadowListProc can pass every message on to it.
    E().pfnShadowListProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(E().hShadowList, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_AtmosphereShadowListProc)));
    G_ComboReset(Item(IDC_ATMO_LIGHT));
    G_ComboReset(E().hShadowList);
    // Item 0 of each list is the value the stores read as 0: Positional (not directional),
    // Distance Fog (not density) and EXP1 (not squared).
    const struct {
        int nId;
        const char* aszItems[2];
    } aLists[] = {{IDC_ATMO_LIGHT_TYPE, {"Positional", "Directional"}},
                  {IDC_ATMO_FOG_TYPE, {"Distance Fog", "Density Fog"}},
                  {IDC_ATMO_FOG_FORMULA, {"EXP1", "EXP2"}}};
    for (const auto& l : aLists) {
        PLAT_HWND hList = Item(l.nId);
        G_ComboReset(hList);
        for (const char* sz : l.aszItems) G_ComboAdd(hList, sz);
        G_ComboSelect(hList, 0);
    }
    E().nCurrentLight = 0;
    // With no shadow selection, G_StoreShadowMove succeeds without reading the move fields until a
    // refresh selects an item.
    E().nShadowSelection = -1;
    E().nShadowObject = -1;
    return 1;
}

int G_DestroyAtmosphereEditor() {
    if (!E().hWnd) return 0;
    G_PlatDestroyWindow(E().hWnd);
    E().hWnd = nullptr;
    SetActive(0);
    E().bVisible = 0;
    return 1;
}

int G_HideAtmosphereEditor() {
    if (!E().hWnd) return 0;
    G_PlatShowWindow(E().hWnd, SW_HIDE);
    E().bVisible = 0;
    return 1;
}

int G_ShowAtmosphereEditor() {
    if (!E().hWnd) return 0;
    G_PlatShowWindow(E().hWnd, SW_SHOWNORMAL);
    E().bVisible = 1;
    return 1;
}

int G_RefreshAtmosphereEditor() {
    // Only fills the working copies and the light and shadow lists. The light fields, swatches and
    // fog fields are put on screen by G_SelectAtmosphereLight, G_FillAtmosphereColors and
    // G_FillAtmosphereFog. Returns 0 without a map or dialog, and 17 when the array cannot be
    // allocated.
    if (!g_bMapLoaded || !g_pGameMap || !E().hWnd) return 0;
    CGameMap* pMap = g_pGameMap;
    // Freed first, so an allocation failure leaves no lights rather than the old map's lights.
    FreeLights();
    const int32_t nLights = pMap->GetLightCount();
    if (nLights > 0) {
        E().pLights = static_cast<ATMOSPHERE_LIGHT_TYPE*>(
            G_GetMemoryManager()->AllocArray(sizeof(ATMOSPHERE_LIGHT_TYPE), static_cast<uint32_t>(nLights)));
        if (!E().pLights) return 17;
        E().nLightCount = nLights;
        for (int32_t i = 0; i < nLights; ++i) {
            ATMOSPHERE_LIGHT_TYPE& r = E().pLights[i];
            const CLight* pLight = pMap->GetLight(i);
            // A light the map does not return is skipped, and its record stays as allocated.
            if (!pLight) continue;
            // Copies at most one byte fewer than the name buffer, so the name always fits.
            G_StrCopy(pLight->GetName() ? pLight->GetName() : "", r.szName, static_cast<int>(sizeof(r.szName)) - 1);
            r.nNameLength = static_cast<uint8_t>(G_StrLen(r.szName));
            // Type 0 counts as directional and any other type as positional. Saving writes 0 or 1,
            // so a light of type 2, for example, is written back as 1.
            r.bDirectional = pLight->GetType() == 0 ? 1 : 0;
            CopyColor(r.afAmbient, pLight->GetAmbient());
            CopyColor(r.afDiffuse, pLight->GetDiffuse());
            CopyColor(r.afSpecular, pLight->GetSpecular());
            r.fIntensity = pLight->GetIntensity();
            r.fSpotSize = pLight->GetCutoff();
            r.fSpotExponent = pLight->GetExponent();
            r.bAttenuation = pLight->HasAttenuation() ? 1 : 0;
            r.afAttenuation[0] = pLight->GetConstantFactor();
            r.afAttenuation[1] = pLight->GetLinearFactor();
            r.afAttenuation[2] = pLight->GetQuadraticFactor();
        }
    }
    std::memcpy(E().afDefaultLight, pMap->GetAmbientColor(), sizeof(E().afDefaultLight));
    std::memcpy(E().afBackground, pMap->GetBackgroundColor(), sizeof(E().afBackground));
    const VX_FOG_TYPE* pFog = pMap->GetFog();
    E().bFogOn = pMap->IsFogEnabled();
    // The kind comes from the fog mode, but the squared formula comes from the map's own formula
    // flag.
    E().bDensityFog = pFog->nMode != kFogLinear ? 1 : 0;
    E().bSquared = pMap->GetFogFormula();
    CopyColor(E().afFogColor, pFog->color);
    E().fFogStart = pFog->fStart;
    E().fFogEnd = pFog->fEnd;
    E().fFogDensity = pFog->fDensity;
    // Recording the map here is what lets EditedMap accept it later.
    E().pMap = pMap;
    G_StrCopy(g_szMapTitle, E().szMapTitle, MAP_TITLE_SIZE - 1);

    PLAT_HWND hLights = Item(IDC_ATMO_LIGHT);
    G_ComboReset(hLights);
    // Lights are added in index order, so a list position equals a light index.
    // G_SelectAtmosphereLight and G_ShowAtmosphereLightFields rely on this. The number shown is
    // the index plus one.
    for (int32_t i = 0; i < E().nLightCount; ++i) {
        char sz[320];
        G_StrFormat("Light #%n - %s", -1, sz, sizeof(sz), nullptr, i + 1, E().pLights[i].szName);
        G_ComboAdd(hLights, sz);
    }
    G_ComboReset(E().hShadowList);
    CModel* pModel = pMap->GetModel();
    for (int i = 0; i < pModel->GetObjectCount(); ++i) {
        const char* szName = pModel->GetObjectName(i);
        if (IsShadowCandidate(szName)) {
            int n = G_ComboAdd(E().hShadowList, szName);
            // The model object index goes in the item's data, because filtered names make list
            // positions differ from object indices.
            if (n >= 0) G_PlatSendMessage(E().hShadowList, CB_SETITEMDATA, static_cast<PLAT_WPARAM>(n), i);
        }
    }
    // The first candidate is selected; with none, the selection is -1 and the move fields show
    // zeros.
    if (G_ComboCount(E().hShadowList) > 0) {
        G_ComboSelect(E().hShadowList, 0);
        SelectShadowItem(0, pMap);
    } else {
        SelectShadowItem(-1, pMap);
    }
    return 1;
}

const char* G_GetAtmosphereEditorMapTitle() { return E().szMapTitle; }

int G_SelectAtmosphereLight(int32_t n, uint8_t bStorePrevious) {
    if (!EditedMap() || !E().hWnd) return 0;
    // With no lights, the light swatches turn grey and G_EnableAtmosphereLightFields disables the
    // light controls whatever n is.
    if (!E().pLights || E().nLightCount <= 0) {
        const uint32_t nGrey = G_PlatGetSysColor(COLOR_INACTIVEBORDER);
        G_SetAtmosphereSwatchColor(IDC_ATMO_AMBIENT, ATMO_SWATCH_AMBIENT, nGrey);
        G_SetAtmosphereSwatchColor(IDC_ATMO_SPECULAR, ATMO_SWATCH_SPECULAR, nGrey);
        G_EnableAtmosphereLightFields(n);
        return 1;
    }
    if (n < 0 || n >= E().nLightCount) return 3;
    // The edits on screen are stored into the previous light before the fields are switched. A
    // refusal returns 0 with nCurrentLight unchanged, so the caller can put the list back.
    if (bStorePrevious && G_StoreAtmosphereLight(E().nCurrentLight) != 1) return 0;
    const ATMOSPHERE_LIGHT_TYPE& r = E().pLights[n];
    G_SetAtmosphereSwatchColor(IDC_ATMO_AMBIENT, ATMO_SWATCH_AMBIENT, G_EditorColor(r.afAmbient));
    G_SetAtmosphereSwatchColor(IDC_ATMO_SPECULAR, ATMO_SWATCH_SPECULAR, G_EditorColor(r.afSpecular));
    if (G_ShowAtmosphereLightFields(n) != 1 || G_EnableAtmosphereLightFields(n) != 1) return 0;
    // Updated only after the fields show light n. Any earlier failure leaves the store target
    // unchanged.
    E().nCurrentLight = n;
    return 1;
}

int G_StoreAtmosphereLight(int32_t n) {
    if (!EditedMap() || !E().hWnd) return 0;
    // Returns 1 with no lights, so StoreAll goes on to the fog and shadow stores.
    if (!E().pLights || E().nLightCount <= 0) return 1;
    if (n < 0 || n >= E().nLightCount) return 3;
    ATMOSPHERE_LIGHT_TYPE& r = E().pLights[n];
    const int nType = G_ComboSelection(Item(IDC_ATMO_LIGHT_TYPE));
    if (nType < 0) {
        RefuseField("Light Type");
        return 0;
    }
    const bool bWasDirectional = r.bDirectional != 0;
    // List item 1 (Directional) sets the flag. The previous value decides below whether the spot
    // values are reset.
    r.bDirectional = nType != 0 ? 1 : 0;
    if (!ReadField(IDC_ATMO_INTENSITY, "Light Intensity", &r.fIntensity)) return 0;
    if (r.bDirectional) {
        // The spot fields are off for a directional light: one that stays directional keeps its values.
        if (!bWasDirectional) {
            r.fSpotSize = 45.0f;
            r.fSpotExponent = 1.0f;
        }
    } else {
        if (!ReadField(IDC_ATMO_SPOT_SIZE, "Spot Size", &r.fSpotSize)) return 0;
        if (!ReadField(IDC_ATMO_SPOT_EXPONENT, "Spot Exponent", &r.fSpotExponent)) return 0;
    }
    // The factors are read only while the box is checked. Unchecking keeps the previous factors in
    // the copy, and they are saved with attenuation off.
    r.bAttenuation = G_IsDlgButtonChecked(E().hWnd, IDC_ATMO_ATTENUATION) ? 1 : 0;
    if (r.bAttenuation) {
        if (!ReadField(IDC_ATMO_ATTEN1, "Attenuation #1 (Constant)", &r.afAttenuation[0])) return 0;
        if (!ReadField(IDC_ATMO_ATTEN2, "Attenuation #2 (Linear)", &r.afAttenuation[1])) return 0;
        if (!ReadField(IDC_ATMO_ATTEN3, "Attenuation #3 (Quadratic)", &r.afAttenuation[2])) return 0;
    }
    return 1;
}

int G_ShowAtmosphereLightFields(int32_t n) {
    if (!E().hWnd || !E().pLights || n < 0 || n >= E().nLightCount) return 0;
    const ATMOSPHERE_LIGHT_TYPE& r = E().pLights[n];
    // Relies on the list position being the light index.
    G_ComboSelect(Item(IDC_ATMO_LIGHT), n);
    G_ComboSelect(Item(IDC_ATMO_LIGHT_TYPE), r.bDirectional ? 1 : 0);
    G_SetAtmosphereSwatchColor(IDC_ATMO_AMBIENT, ATMO_SWATCH_AMBIENT, G_EditorColor(r.afAmbient));
    G_SetAtmosphereSwatchColor(IDC_ATMO_SPECULAR, ATMO_SWATCH_SPECULAR, G_EditorColor(r.afSpecular));
    G_SetDlgItemFloat(E().hWnd, IDC_ATMO_INTENSITY, r.fIntensity);
    G_SetDlgItemFloat(E().hWnd, IDC_ATMO_SPOT_SIZE, r.fSpotSize);
    G_SetDlgItemFloat(E().hWnd, IDC_ATMO_SPOT_EXPONENT, r.fSpotExponent);
    G_CheckDlgButton(E().hWnd, IDC_ATMO_ATTENUATION, r.bAttenuation != 0);
    if (r.bAttenuation) {
        G_SetDlgItemFloat(E().hWnd, IDC_ATMO_ATTEN1, r.afAttenuation[0]);
        G_SetDlgItemFloat(E().hWnd, IDC_ATMO_ATTEN2, r.afAttenuation[1]);
        G_SetDlgItemFloat(E().hWnd, IDC_ATMO_ATTEN3, r.afAttenuation[2]);
    } else {
        // An unchecked light shows 1, 0, 0 while its record keeps its own factors. Checking the
        // box and storing would then read these shown values.
        G_SetDlgItemText(E().hWnd, IDC_ATMO_ATTEN1, "1.0");
        G_SetDlgItemText(E().hWnd, IDC_ATMO_ATTEN2, "0.0");
        G_SetDlgItemText(E().hWnd, IDC_ATMO_ATTEN3, "0.0");
    }
    return 1;
}

int G_EnableAtmosphereLightFields(int32_t n) {
    if (!E().hWnd) return 0;
    // Returns 1 for any n when there are no lights, after retitling the group and disabling every
    // light control.
    if (!E().pLights || E().nLightCount <= 0) {
        G_SetDlgItemText(E().hWnd, IDC_ATMO_LIGHT_GROUP, "No Scene Lights");
        for (int nId : kLightControls) G_EnableDlgItem(E().hWnd, nId, false);
        return 1;
    }
    if (n < 0 || n >= E().nLightCount) return 0;
    char sz[64];
    G_StrFormat("Scene Lights: %n", -1, sz, sizeof(sz), nullptr, E().nLightCount);
    G_SetDlgItemText(E().hWnd, IDC_ATMO_LIGHT_GROUP, sz);
    // Everything is enabled first, then the spot and factor edits are turned off again from the
    // record. The order matters, because the loop also enables those edits.
    for (int nId : kLightControls) G_EnableDlgItem(E().hWnd, nId, true);
    const ATMOSPHERE_LIGHT_TYPE& r = E().pLights[n];
    EnableSpotFields(!r.bDirectional);
    EnableFactors(r.bAttenuation != 0);
    return 1;
}

int G_FillAtmosphereColors() {
    if (!EditedMap() || !E().hWnd) return 0;
    G_SetAtmosphereSwatchColor(IDC_ATMO_DEFAULT_LIGHT, ATMO_SWATCH_DEFAULT_LIGHT, G_EditorColor(E().afDefaultLight));
    G_SetAtmosphereSwatchColor(IDC_ATMO_BACKGROUND, ATMO_SWATCH_BACKGROUND, G_EditorColor(E().afBackground));
    G_EnableDlgItem(E().hWnd, IDC_ATMO_DEFAULT_LIGHT, true);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_BACKGROUND, true);
    return 1;
}

int G_FillAtmosphereFog() {
    if (!EditedMap() || !E().hWnd) return 0;
    G_SetAtmosphereSwatchColor(IDC_ATMO_FOG_COLOR, ATMO_SWATCH_FOG, G_EditorColor(E().afFogColor));
    G_FillAtmosphereFogFields();
    // The mode is 0 for fog off, 1 for distance fog and 2 for density fog, as
    // G_EnableAtmosphereFogControls expects.
    G_EnableAtmosphereFogControls(!E().bFogOn ? 0 : E().bDensityFog ? 2 : 1);
    return 1;
}

void G_FillAtmosphereFogFields() {
    if (!E().hWnd) return;
    G_CheckDlgButton(E().hWnd, IDC_ATMO_FOG_ON, E().bFogOn != 0);
    G_ComboSelect(Item(IDC_ATMO_FOG_TYPE), E().bDensityFog ? 1 : 0);
    G_SetAtmosphereSwatchColor(IDC_ATMO_FOG_COLOR, ATMO_SWATCH_FOG, G_EditorColor(E().afFogColor));
    G_SetDlgItemFloat(E().hWnd, IDC_ATMO_FOG_START, E().fFogStart);
    G_SetDlgItemFloat(E().hWnd, IDC_ATMO_FOG_END, E().fFogEnd);
    G_ComboSelect(Item(IDC_ATMO_FOG_FORMULA), E().bSquared ? 1 : 0);
    // The density fog's formula and density are shown whatever the kind: they are kept under distance fog.
    SetTrackPos(IDC_ATMO_FOG_DENSITY, TrackPosOf(E().fFogDensity, 40000.0f));
    // The position is read back after clamping and becomes the base that the store compares
    // against. Example: density 0.5 shows at 10000, and unless the bar moves, 0.5 itself is kept
    // at store.
    E().nFogDensityPos = TrackPos(IDC_ATMO_FOG_DENSITY);
    // The shadow bar is set only for the map being edited. Its base is recorded the same way as
    // the fog bar's.
    if (CGameMap* pMap = EditedMap()) {
        SetTrackPos(IDC_ATMO_SHADOW_DENSITY, TrackPosOf(pMap->GetShadowSettings()->fDensity, 10000.0f));
        E().nShadowDensityPos = TrackPos(IDC_ATMO_SHADOW_DENSITY);
    }
}

int G_StoreAtmosphereFog() {
    CGameMap* pMap = EditedMap();
    if (!pMap || !E().hWnd) return 0;
    E().bFogOn = G_IsDlgButtonChecked(E().hWnd, IDC_ATMO_FOG_ON) ? 1 : 0;
    // With fog off, neither the kind nor its fields are read, so the previous values stay in the
    // copy.
    if (E().bFogOn) {
        const int nType = G_ComboSelection(Item(IDC_ATMO_FOG_TYPE));
        if (nType < 0) {
            RefuseField("Fog Type");
            return 0;
        }
        // Each kind of fog has fields of its own, off while the other kind is chosen. The distance
        // fields are set when density fog is chosen, and stay as they were while it stays; the formula
        // and the density stay as they are under distance fog, shown for density fog to come back to.
        const bool bWasDensityFog = E().bDensityFog != 0;
        E().bDensityFog = nType != 0 ? 1 : 0;
        if (E().bDensityFog) {
            const int nFormula = G_ComboSelection(Item(IDC_ATMO_FOG_FORMULA));
            if (nFormula < 0) {
                RefuseField("Fog Formula");
                return 0;
            }
            if (!bWasDensityFog) {
                E().fFogStart = 1.0f;
                E().fFogEnd = 1000.0f;
            }
            E().bSquared = nFormula != 0 ? 1 : 0;
            const int nPos = TrackPos(IDC_ATMO_FOG_DENSITY);
            // An unmoved bar keeps the exact density, which may lie between or beyond bar
            // positions. A moved bar gives position x 0.000025, so 400 gives 0.01, and a bar at
            // the end gives 1.0.
            if (nPos != E().nFogDensityPos)
                E().fFogDensity = nPos < kTrackMax ? static_cast<float>(nPos * 0.000025) : 1.0f;
            E().nFogDensityPos = nPos;
        } else {
            if (!ReadField(IDC_ATMO_FOG_START, "Fog Start", &E().fFogStart)) return 0;
            if (!ReadField(IDC_ATMO_FOG_END, "Fog End", &E().fFogEnd)) return 0;
        }
    }
    // Read whether fog is on or off, and written straight into the map's shadow settings rather
    // than into a working copy. Example: position 5000 gives 0.5.
    const int nShadow = TrackPos(IDC_ATMO_SHADOW_DENSITY);
    if (nShadow != E().nShadowDensityPos)
        pMap->GetShadowSettings()->fDensity = nShadow < kTrackMax ? static_cast<float>(nShadow * 0.0001) : 1.0f;
    E().nShadowDensityPos = nShadow;
    return 1;
}

int G_StoreShadowMove() {
    if (!E().hWnd) return 0;
    // No selected object means nothing to move, which counts as success.
    if (E().nShadowSelection < 0) return 1;
    float af[3] = {};
    const struct {
        int nId;
        const char* szAxis;
    } aFields[] = {{IDC_ATMO_MOVE_X, "x"}, {IDC_ATMO_MOVE_Y, "y"}, {IDC_ATMO_MOVE_Z, "z"}};
    for (int i = 0; i < 3; ++i) {
        // Zero-filled and one byte larger than kMoveChars, so the text stays terminated.
        char sz[kMoveChars + 1] = {};
        G_GetDlgItemText(E().hWnd, aFields[i].nId, sz, sizeof(sz));
        // Both the value-type check and the conversion must give 1. The first bad axis is named
        // and stops the store, and nothing reaches the model.
        if (G_StrValueType(sz) != 1 || G_StrToFloat(sz, &af[i]) != 1) {
            char szText[128];
            G_StrFormat("Move shadow \"%s\" value must in floating point format (0.0)", -1, szText, sizeof(szText), nullptr,
                        aFields[i].szAxis);
            Refuse(szText);
            return 0;
        }
    }
    CGameMap* pMap = EditedMap();
    // The fields parsed but the object is gone: returns 0 without a message.
    if (!pMap || E().nShadowObject < 0 || E().nShadowObject >= pMap->GetModel()->GetObjectCount()) return 0;
    pMap->GetModel()->SetObjectShadowAdjustment(E().nShadowObject, CVector3(af[0], af[1], af[2]));
    return 1;
}

int G_EnableAtmosphereFogControls(uint8_t nMode) {
    if (!E().hWnd) return 0;
    // The enable box stays usable in every mode, so fog can be turned back on.
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_ON, true);
    // Only mode 2 enables the density controls. A value above 2 enables just the type list and the
    // colour swatch.
    const bool bOn = nMode != 0, bDistance = nMode == 1, bDensity = nMode == 2;
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_TYPE, bOn);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_COLOR, bOn);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_START, bDistance);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_END, bDistance);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_FORMULA, bDensity);
    G_EnableDlgItem(E().hWnd, IDC_ATMO_FOG_DENSITY, bDensity);
    return 1;
}

int G_SaveAtmosphereToMap() {
    CGameMap* pMap = EditedMap();
    if (!pMap) return 0;
    // Takes the smaller of the two counts, so neither the map's lights nor the working array are
    // indexed past their ends.
    const int32_t nLights = pMap->GetLightCount() < E().nLightCount ? pMap->GetLightCount() : E().nLightCount;
    for (int32_t i = 0; i < nLights; ++i) {
        CLight* pLight = pMap->GetLight(i);
        // A light the map does not return is logged and skipped, and the remaining lights are
        // still saved.
        if (!pLight) {
            G_ShellSayF("Atmosphere Save: Error saving light #%n\r\n", i);
            continue;
        }
        const ATMOSPHERE_LIGHT_TYPE& r = E().pLights[i];
        pLight->SetAttenuation(r.bAttenuation != 0, r.afAttenuation[0], r.afAttenuation[1], r.afAttenuation[2]);
        // Directional is written as type 0 and positional as 1, the reverse of the refresh's test.
        pLight->SetType(r.bDirectional ? 0 : 1);
        pLight->SetColors(ToColor(r.afAmbient), ToColor(r.afDiffuse), ToColor(r.afSpecular));
        pLight->SetIntensity(r.fIntensity);
        pLight->SetSpotParams(r.fSpotSize, r.fSpotExponent);
    }
    const float* a = E().afDefaultLight;
    pMap->SetAmbientColor(a[0], a[1], a[2], a[3]);
    const float* b = E().afBackground;
    pMap->SetBackgroundColor(b[0], b[1], b[2], b[3]);
    VX_FOG_TYPE* pFog = pMap->GetFog();
    // By this point the lights and scene colours are already written, so the missing fog is only
    // logged, and the result is still 1.
    if (!pFog) {
        G_ShellSay("Atmosphere Save: Error saving fog.\r\n");
        return 1;
    }
    pMap->SetFogEnabled(E().bFogOn);
    pFog->bFogCoord = 0;
    pFog->color = ToColor(E().afFogColor);
    pFog->fDensity = E().fFogDensity;
    pFog->fStart = E().fFogStart;
    pFog->fEnd = E().fFogEnd;
    // Example: density fog without the squared formula gives kFogExp; distance fog gives
    // kFogLinear whatever the formula.
    pFog->nMode = !E().bDensityFog ? kFogLinear : E().bSquared ? kFogExp2 : kFogExp;
    pMap->SetFogFormula(E().bSquared);
    return 1;
}

int G_ApplyAtmosphereEditor() {
    // Nothing is written when any store refuses, and the dialog stays open for the fix.
    if (!StoreAll()) return 0;
    WriteToMap();
    return 1;
}

int G_AtmosphereEditorOK() {
    // The dialog hides only after every store has succeeded, so a refused field stays in view.
    if (!StoreAll()) return 0;
    G_HideAtmosphereEditor();
    WriteToMap();
    return 1;
}

int G_CancelAtmosphereEditor() {
    G_HideAtmosphereEditor();
    // Drops the working copies by reading them again from the map. Shadow modes already set on the
    // model stay as they are.
    G_RefreshAtmosphereEditor();
    return 1;
}

void G_SetAtmosphereSwatchColor(int nId, int nSlot, uint32_t nColor) {
    // A slot outside the table is ignored completely: no brush is made and the colour is not
    // recorded.
    if (nSlot < 0 || nSlot >= ATMO_SWATCH_COUNT) return;
    // The old brush is deleted before it is replaced, so each slot holds at most one brush.
    if (E().ahBrushes[nSlot]) G_PlatDeleteObject(E().ahBrushes[nSlot]);
    E().ahBrushes[nSlot] = G_PlatCreateSolidBrush(nColor);
    E().anSwatchColors[nSlot] = nColor;
    // The redraw makes the control ask for its colour again, and WM_CTLCOLORSTATIC then hands out
    // the new brush.
    if (PLAT_HWND h = Item(nId)) G_PlatRedrawWindow(h);
}

PLAT_LRESULT G_AtmosphereShadowListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (nMessage == WM_COMMAND && PLAT_HIWORD(wParam) == CBN_SELCHANGE && hWnd == E().hShadowList)
        SelectShadowItem(G_ComboSelection(hWnd), EditedMap());
    // Every message, handled or not, goes on to the list's previous procedure.
    return G_PlatCallWindowProc(E().pfnShadowListProc, hWnd, nMessage, wParam, lParam);
}

intptr_t G_AtmosphereEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
        case WM_INITDIALOG: {
            // Set here because the code below looks up controls through Item(), which reads
            // E().hWnd.
            E().hWnd = hDlg;
            for (int nId : {IDC_ATMO_LIGHT, IDC_ATMO_LIGHT_TYPE, IDC_ATMO_FOG_TYPE, IDC_ATMO_FOG_FORMULA, IDC_ATMO_SHADOW_LIST}) {
                G_SetDropHeight(Item(nId), nId == IDC_ATMO_SHADOW_LIST ? 160 : 100);
                G_ComboSelect(Item(nId), 0);
            }
            G_PlatSendMessage(Item(IDC_ATMO_FOG_DENSITY), TBM_SETRANGE, 1, PLAT_MAKELONG(0, kTrackMax));
            // A placeholder position until the fog fields are filled from a map.
            SetTrackPos(IDC_ATMO_FOG_DENSITY, 1000);
            G_PlatSendMessage(Item(IDC_ATMO_SHADOW_DENSITY), TBM_SETRANGE, 1, PLAT_MAKELONG(0, kTrackMax));
            const float fShadow = g_bMapLoaded && g_pGameMap ? g_pGameMap->GetShadowSettings()->fDensity : MAP_DEFAULT_SHADOW_DENSITY;
            SetTrackPos(IDC_ATMO_SHADOW_DENSITY, TrackPosOf(fShadow, 10000.0f));
            // No fog position is recorded yet, so any bar position counts as moved. A store before
            // G_FillAtmosphereFogFields takes the bar's value: 1000 gives 0.025.
            E().nFogDensityPos = -1;
            E().nShadowDensityPos = TrackPos(IDC_ATMO_SHADOW_DENSITY);
            // Shows "No Shadow Control" until an object is selected.
            ShowShadowMode(0);
            return 1;
        }
        case WM_CTLCOLORSTATIC:
            for (int i = 0; i < ATMO_SWATCH_COUNT; ++i) {
                // Only the five swatches that have a brush are coloured. Any other static gets 0
                // and is drawn the default way.
                if (reinterpret_cast<PLAT_HWND>(lParam) != Item(kSwatchIds[i]) || !E().ahBrushes[i]) continue;
                PLAT_HDC hDC = reinterpret_cast<PLAT_HDC>(wParam);
                G_PlatSetBkMode(hDC, OPAQUE);
                G_PlatSetBkColor(hDC, E().anSwatchColors[i]);
                // A dialog procedure answers this message with the brush handle itself.
                return reinterpret_cast<intptr_t>(E().ahBrushes[i]);
            }
            return 0;
        case WM_COMMAND: {
            const int nId = PLAT_LOWORD(wParam);
            const uint32_t nCode = PLAT_HIWORD(wParam);
            if (nCode == CBN_SELCHANGE) {
                switch (nId) {
                    case IDC_ATMO_LIGHT: {
                        // A refused store keeps the previous light's fields, and the list on it.
                        const int nSel = G_ComboSelection(Item(IDC_ATMO_LIGHT));
                        if (G_SelectAtmosphereLight(nSel, 1) != 1) G_ComboSelect(Item(IDC_ATMO_LIGHT), E().nCurrentLight);
                        return 1;
                    }
                    // Item 0 (Positional) enables the spot edits. The light record changes only at
                    // the next store.
                    case IDC_ATMO_LIGHT_TYPE: EnableSpotFields(G_ComboSelection(Item(IDC_ATMO_LIGHT_TYPE)) == 0); return 1;
                    case IDC_ATMO_FOG_TYPE:
                        // Item 1 enables the density controls, anything else the distance ones.
                        G_EnableAtmosphereFogControls(G_ComboSelection(Item(IDC_ATMO_FOG_TYPE)) == 1 ? 2 : 1);
                        return 1;
                    default: break;
                }
            }
            if (nCode != BN_CLICKED) return 0;  // STN_CLICKED has the same value
            switch (nId) {
                case IDC_ATMO_AMBIENT:
                case IDC_ATMO_SPECULAR:
                case IDC_ATMO_FOG_COLOR:
                case IDC_ATMO_DEFAULT_LIGHT:
                case IDC_ATMO_BACKGROUND: OnSwatchClick(nId); return 1;
                // Only enables or disables the factor edits. The record's flag is read at the next
                // store.
                case IDC_ATMO_ATTENUATION: EnableFactors(G_IsDlgButtonChecked(hDlg, IDC_ATMO_ATTENUATION)); return 1;
                case IDC_ATMO_FOG_ON:
                    G_EnableAtmosphereFogControls(!G_IsDlgButtonChecked(hDlg, IDC_ATMO_FOG_ON) ? 0
                                                  : G_ComboSelection(Item(IDC_ATMO_FOG_TYPE)) == 1 ? 2
                                                                                                  : 1);
                    return 1;
                case IDC_ATMO_SHADOW_NONE:
                case IDC_ATMO_SHADOW_CASTS:
                case IDC_ATMO_SHADOW_RECEIVES: OnShadowModeButton(nId); return 1;
                case IDC_ATMO_ALIGN: OnAlign(); return 1;
                case IDC_ATMO_APPLY: G_ApplyAtmosphereEditor(); return 1;
                case IDC_ATMO_OK: G_AtmosphereEditorOK(); return 1;
                case IDC_ATMO_CANCEL: G_CancelAtmosphereEditor(); return 1;
                default: return 0;
            }
        }
        // Closing cancels, which hides the dialog rather than destroying it.
        case WM_CLOSE: G_CancelAtmosphereEditor(); return 1;
        case WM_ACTIVATE: SetActive(PLAT_LOWORD(wParam) == WA_INACTIVE ? 0 : 1); return 1;
        // Moving or sizing the dialog counts as inactive until the move ends.
        case WM_ENTERSIZEMOVE: SetActive(0); return 1;
        case WM_EXITSIZEMOVE: SetActive(1); return 1;
        case WM_DESTROY:
            // Only the editor's current dialog clears the shared state. The brushes are set to
            // null after deletion, so G_SetAtmosphereSwatchColor never deletes them a second time.
            if (E().hWnd == hDlg) {
                E().hWnd = nullptr;
                SetActive(0);
                for (PLAT_HBRUSH& h : E().ahBrushes) {
                    if (h) G_PlatDeleteObject(h);
                    h = nullptr;
                }
                FreeLights();
            }
            return 1;
        default: return 0;
    }
}
