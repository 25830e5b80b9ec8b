// The entity editor: dialog, general fields and their checks, the commands for all entities, the list
// procedures, Apply, OK and Cancel, and the panel's ownership and forwarding.
#include "game/tools/tool_entity_editor.h"

#include <iterator>
#include <utility>
#include <vector>

#include "core/vxc_format.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_set.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_editors.h"
#include "platform/plat_dialog.h"

ENTITY_EDITOR_TYPE g_EntityEditor = {};

namespace {

constexpr const char* kErrorTitle = "Entity Error";
constexpr const char* kWarningTitle = "Entity Editor Warning";
constexpr const char* kEditorTitle = "Entity Editor";
constexpr const char* kDrawListsText =
    "An error occured when rebuilding the draw lists, you will need to reload the map in order for proper graphics "
    "rendering. If you save the map (/mapsave) it will properly save your changes.";
constexpr int kEntityDropHeight = 320;
constexpr int kSubTypeDropHeight = 100;
constexpr int kDivisionChars = 11;
constexpr uint32_t kMaterialAlphaFlag = 0x200;
constexpr int32_t kMaxDivisions = CCollisionMap::MAX_DIVISIONS;

ENTITY_EDITOR_TYPE& E() { return g_EntityEditor; }

// 211 x 308 dialog units.
const EDITOR_CONTROL_TYPE kControls[] = {
    {PLAT_CLASS_STATIC, "Entity:", IDC_ENTEDIT_ENTITY_LABEL, SS_LEFT, 7, 7, 30, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ENTEDIT_ENTITY, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 40, 5, 164, 12},
    {PLAT_CLASS_STATIC, "", IDC_ENTEDIT_LINE1, SS_ETCHEDHORZ, 7, 20, 197, 1},
    {PLAT_CLASS_STATIC, "Global Entity Commands - For All Entities", IDC_ENTEDIT_GLOBAL, SS_LEFT, 7, 23, 197, 8},
    {PLAT_CLASS_BUTTON, "Default CMap", IDC_ENTEDIT_DEFAULT_CMAP, BS_PUSHBUTTON | WS_TABSTOP, 7, 33, 62, 14},
    {PLAT_CLASS_BUTTON, "Remove CMap", IDC_ENTEDIT_REMOVE_CMAP, BS_PUSHBUTTON | WS_TABSTOP, 74, 33, 62, 14},
    {PLAT_CLASS_BUTTON, "Update Alpha", IDC_ENTEDIT_UPDATE_ALPHA, BS_PUSHBUTTON | WS_TABSTOP, 142, 33, 62, 14},
    {PLAT_CLASS_STATIC, "", IDC_ENTEDIT_LINE2, SS_ETCHEDHORZ, 7, 51, 197, 1},
    {PLAT_CLASS_STATIC, "General Entity Parameters", IDC_ENTEDIT_GENERAL, SS_LEFT, 7, 54, 197, 8},
    {PLAT_CLASS_STATIC, "Type:", IDC_ENTEDIT_TYPE_LABEL, SS_LEFT, 7, 67, 35, 8},
    {PLAT_CLASS_EDIT, "", IDC_ENTEDIT_TYPE, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 45, 65, 159, 12},
    {PLAT_CLASS_STATIC, "Sub Type:", IDC_ENTEDIT_SUBTYPE_LABEL, SS_LEFT, 7, 82, 35, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_ENTEDIT_SUBTYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 45, 80, 159, 12},
    {PLAT_CLASS_BUTTON, "Static Entity", IDC_ENTEDIT_STATIC, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 95, 95, 10},
    {PLAT_CLASS_BUTTON, "Transparent", IDC_ENTEDIT_TRANSPARENT, BS_AUTOCHECKBOX | WS_DISABLED, 110, 95, 94, 10},
    {PLAT_CLASS_STATIC, "", IDC_ENTEDIT_LINE3, SS_ETCHEDHORZ, 7, 108, 197, 1},
    {PLAT_CLASS_STATIC, "Collision Parameters", IDC_ENTEDIT_COLLISION, SS_LEFT, 7, 111, 197, 8},
    {PLAT_CLASS_BUTTON, "Collidable Entity", IDC_ENTEDIT_COLLIDABLE, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 122, 95, 10},
    {PLAT_CLASS_BUTTON, "Uses Slope", IDC_ENTEDIT_USES_SLOPE, BS_AUTOCHECKBOX | WS_TABSTOP, 110, 122, 94, 10},
    {PLAT_CLASS_BUTTON, "Level Back", IDC_ENTEDIT_LEVEL_BACK, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 134, 95, 10},
    {PLAT_CLASS_BUTTON, "Level Front", IDC_ENTEDIT_LEVEL_FRONT, BS_AUTOCHECKBOX | WS_TABSTOP, 110, 134, 94, 10},
    {PLAT_CLASS_BUTTON, "Allow AABB Adjustment", IDC_ENTEDIT_AABB_ADJUST, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 146, 150, 10},
    {PLAT_CLASS_STATIC, "Box Divisions:", IDC_ENTEDIT_DIVISIONS, SS_LEFT, 7, 160, 50, 8},
    {PLAT_CLASS_STATIC, "X:", IDC_ENTEDIT_X_LABEL, SS_LEFT, 60, 160, 10, 8},
    {PLAT_CLASS_EDIT, "", IDC_ENTEDIT_DIV_X, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 71, 158, 30, 12},
    {PLAT_CLASS_STATIC, "Y:", IDC_ENTEDIT_Y_LABEL, SS_LEFT, 106, 160, 10, 8},
    {PLAT_CLASS_EDIT, "", IDC_ENTEDIT_DIV_Y, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 117, 158, 30, 12},
    {PLAT_CLASS_STATIC, "Z:", IDC_ENTEDIT_Z_LABEL, SS_LEFT, 152, 160, 10, 8},
    {PLAT_CLASS_EDIT, "", IDC_ENTEDIT_DIV_Z, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 163, 158, 30, 12},
    {PLAT_CLASS_STATIC, "", IDC_ENTEDIT_LINE4, SS_ETCHEDHORZ, 7, 174, 197, 1},
    {PLAT_CLASS_STATIC, "Extended Entity Parameters", IDC_ENTEDIT_EXTENDED, SS_LEFT, 7, 177, 197, 8},
    {PLAT_CLASS_STATIC, "", IDC_ENTEDIT_PANEL, SS_LEFT | SS_SUNKEN, 5, 188, 201, 96},
    {PLAT_CLASS_STATIC, "", IDC_ENTEDIT_LINE5, SS_ETCHEDHORZ, 7, 287, 197, 1},
    {PLAT_CLASS_BUTTON, "&Apply", IDC_ENTEDIT_APPLY, BS_PUSHBUTTON | WS_TABSTOP, 7, 291, 62, 14},
    {PLAT_CLASS_BUTTON, "&OK", IDC_ENTEDIT_OK, BS_PUSHBUTTON | WS_TABSTOP, 74, 291, 62, 14},
    {PLAT_CLASS_BUTTON, "&Cancel", IDC_ENTEDIT_CANCEL, BS_PUSHBUTTON | WS_TABSTOP, 142, 291, 62, 14},
};

// The division fields with the letter their messages name.
constexpr std::pair<int, const char*> kDivisionFields[] = {
    {IDC_ENTEDIT_DIV_X, "X"}, {IDC_ENTEDIT_DIV_Y, "Y"}, {IDC_ENTEDIT_DIV_Z, "Z"}};

// Hooked panel controls and the procedures they had, so that a control whose messages cannot be
// forwarded still works.
std::vector<std::pair<PLAT_HWND, PLAT_WNDPROC>> s_aHooked;

PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(E().hWnd, nId); }

int Message(const char* szText, const char* szTitle, uint32_t nType) {
    return G_EditorMessage(E().hWnd, szText, szTitle, nType);
}

void Refuse(const char* szText) { Message(szText, kErrorTitle, MB_OK | MB_ICONEXCLAMATION); }

// The current map when its content is loaded and its entity set is built, else null.
CGameMap* LoadedMap() {
    if (!g_bMapLoaded || !g_pGameMap || !g_pGameMap->IsLoaded() || !g_pGameMap->GetEntitySet()->IsBuilt()) return nullptr;
    return g_pGameMap;
}

// Entity i of the current set when i is in the list, else null.
CEntity* ListedEntity(int32_t i) {
    CGameMap* pMap = LoadedMap();
    if (!pMap || i < 0 || i >= E().nCount) return nullptr;
    return pMap->GetEntitySet()->GetEntity(i);
}

CEntity* ShownEntity() { return ListedEntity(E().nSelected); }

// True when the entity still lives in the loaded map's set.
bool IsLiveEntity(const CEntity* pEntity) {
    CGameMap* pMap = LoadedMap();
    if (!pEntity || !pMap || pMap != E().pPanelMap) return false;
    CEntitySet* pSet = pMap->GetEntitySet();
    for (int32_t i = 0; i < pSet->GetCount(); ++i)
        if (pSet->GetEntity(i) == pEntity) return true;
    return false;
}

// Takes the panel's controls away: the entity that made them removes its own while its map is still
// loaded; whatever is left is destroyed here.
void RemovePanel() {
    PLAT_HWND hPanel = E().hPanel;
    if (!hPanel || !G_PlatIsWindow(hPanel)) return;
    if (IsLiveEntity(E().pPanelEntity)) E().pPanelEntity->EditorDestroyPanel(hPanel);
    E().pPanelEntity = nullptr;
    E().pPanelMap = nullptr;
    while (PLAT_HWND hChild = G_PlatGetWindow(hPanel, GW_CHILD)) {
        if (!G_PlatDestroyWindow(hChild)) break;
    }
    s_aHooked.clear();
}

void SetDivisionFields(const char* szText) {
    for (const auto& field : kDivisionFields) G_SetDlgItemText(E().hWnd, field.first, szText);
}

// Whether the object draws transparent by its material: opacity below 1, the alpha flag, or a first-layer
// texture with an alpha channel. False for an object without a material.
bool MaterialIsTransparent(CGameMap* pMap, const VX_MATERIAL_TYPE* pMaterial) {
    if (pMaterial->fOpacity < 1.0f || (pMaterial->nFlags & kMaterialAlphaFlag)) return true;
    if (pMaterial->layer0.nTexture < 0) return false;
    const CTexture* pTexture = pMap->GetTexturePool()->GetTexture(pMaterial->layer0.nTexture);
    if (!pTexture) return false;
    const VX_TEXTURE_PIXEL_ENUM eFormat = pTexture->GetFormat();
    return eFormat == VX_TEXTURE_PIXEL_LUMINANCE_ALPHA || eFormat == VX_TEXTURE_PIXEL_RGBA;
}

// The entity's material, or null when its object has none.
VX_MATERIAL_TYPE* EntityMaterial(CEntity* pEntity) {
    CModel* pModel = pEntity->GetModel();
    const int32_t nObject = pEntity->GetObjectIndex();
    if (!pModel || nObject < 0 || nObject >= pModel->GetObjectCount()) return nullptr;
    return pModel->GetObjectMaterial(nObject);
}

// Reads division field k: its value, or false after the message.
bool ReadDivision(int k, int32_t* pValue) {
    char sz[kDivisionChars + 1] = {};
    G_GetDlgItemText(E().hWnd, kDivisionFields[k].first, sz, sizeof(sz));
    char szMessage[256];
    if (G_StrValueType(sz) != 0 || G_StrToSInt(sz, pValue) != 1) {
        G_StrFormat(
            "Please enter a valid value for the '%s' subdivisions in the collision map. It must be from 0-32 and "
            "contain no decimals.",
            -1, szMessage, sizeof(szMessage), nullptr, kDivisionFields[k].second);
        Refuse(szMessage);
        return false;
    }
    if (*pValue < 0 || *pValue > kMaxDivisions) {
        G_StrFormat("The value for the '%s' subdivisions in the collision map must be from 0-32", -1, szMessage,
                    sizeof(szMessage), nullptr, kDivisionFields[k].second);
        Refuse(szMessage);
        return false;
    }
    return true;
}

// The general collision fields into the entity; false after a message.
bool ApplyCollision(CEntity* pEntity) {
    const bool bCollidable = G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_COLLIDABLE);
    pEntity->SetCollidable(bCollidable ? 1 : 0);
    int32_t anDiv[3] = {};
    for (int k = 0; k < 3; ++k)
        if (!ReadDivision(k, &anDiv[k])) return false;
    if (bCollidable && (anDiv[0] == 0 || anDiv[1] == 0 || anDiv[2] == 0)) {
        Refuse("To make this entity collidable, the values in the 'X', 'Y', and 'Z' subdivision boxes must be greater "
               "than zero.");
        return false;
    }
    CCollisionMap* pPlaced = pEntity->GetPlacedCollisionMap();
    const CAABB bounds = *pPlaced->GetBounds();
    if (bCollidable) {
        pEntity->SetCollidable(1);
        if (anDiv[0] != pPlaced->GetDivisionsX() || anDiv[1] != pPlaced->GetDivisionsY() ||
            anDiv[2] != pPlaced->GetDivisionsZ()) {
            const uint8_t nX = static_cast<uint8_t>(anDiv[0]), nY = static_cast<uint8_t>(anDiv[1]),
                          nZ = static_cast<uint8_t>(anDiv[2]);
            int nResult = 0;
            CModel* pModel = pEntity->GetModel();
            const int32_t nObject = pEntity->GetObjectIndex();
            if (G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_AABB_ADJUST) && pModel && nObject >= 0 &&
                nObject < pModel->GetObjectCount()) {
                const CAABB box = pModel->GetObjectAABB(nObject, 0);
                nResult = pPlaced->Create(&box, nX, nY, nZ, pModel->GetObjectVertices(nObject),
                                          pModel->GetObjectVerticeCount(nObject));
            } else {
                nResult = pPlaced->Create(&bounds, nX, nY, nZ, nullptr, 0);
            }
            if (nResult != 1) {
                Refuse("An internal error occured while generating the new collision map.");
                return false;
            }
            *pEntity->GetCollisionMap() = *pPlaced;
        }
        if (pEntity->HasSlope()) pEntity->SetUsesSlope(G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_USES_SLOPE) ? 1 : 0);
        pEntity->SetLevelFlags(G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_LEVEL_FRONT) ? 1 : 0,
                               G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_LEVEL_BACK) ? 1 : 0);
    } else {
        pEntity->SetCollidable(0);
        pPlaced->Create(&bounds, 0, 0, 0, nullptr, 0);
        *pEntity->GetCollisionMap() = *pPlaced;
        if (pEntity->HasSlope()) pEntity->SetUsesSlope(0);
        pEntity->SetLevelFlags(0, 0);
    }
    return true;
}

// Apply's draw-list rebuild when a transparency changed.
void RebuildAfterApply() {
    if (!E().bRedrawPending) return;
    if (CGameMap* pMap = LoadedMap()) {
        if (pMap->BuildDrawLists() != 1) Message(kDrawListsText, kWarningTitle, MB_OK | MB_ICONEXCLAMATION);
    }
    E().bRedrawPending = 0;
}

void SetActiveFlag(bool bActive) {
    E().bActive = bActive ? 1 : 0;
    g_bEntityEditActive = bActive;
}

void OnCommand(int nId, int nCode) {
    if (nCode == EN_CHANGE && (nId == IDC_ENTEDIT_DIV_X || nId == IDC_ENTEDIT_DIV_Y || nId == IDC_ENTEDIT_DIV_Z)) {
        E().bChanged = 1;
        return;
    }
    if (nCode != BN_CLICKED) return;
    switch (nId) {
        case IDC_ENTEDIT_APPLY: G_OnEntityApply(); return;
        case IDC_ENTEDIT_OK: G_OnEntityOK(); return;
        case IDC_ENTEDIT_CANCEL: G_OnEntityCancel(); return;
        case IDC_ENTEDIT_DEFAULT_CMAP: G_DefaultCollisionMaps(); return;
        case IDC_ENTEDIT_REMOVE_CMAP: G_RemoveCollisionMaps(); return;
        case IDC_ENTEDIT_UPDATE_ALPHA: G_UpdateEntityAlpha(); return;
        case IDC_ENTEDIT_COLLIDABLE:
            SetDivisionFields(G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_COLLIDABLE) ? "1" : "0");
            E().bChanged = 1;
            return;
        case IDC_ENTEDIT_AABB_ADJUST:
            if (G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_AABB_ADJUST)) {
                if (Message("Allowing AABB adjustment will cause any custom AABB's (defined with %aabb) to be lost if "
                            "changes are made to the AABB's.\nDo you want to continue?",
                            kWarningTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_AABB_ADJUST, false);
                    return;
                }
            }
            E().bChanged = 1;
            return;
        case IDC_ENTEDIT_STATIC:
        case IDC_ENTEDIT_USES_SLOPE:
        case IDC_ENTEDIT_LEVEL_BACK:
        case IDC_ENTEDIT_LEVEL_FRONT: E().bChanged = 1; return;
        default: return;
    }
}

}  // namespace

int G_CreateEntityEditor(PLAT_HWND hParent, void* hInstance) {
    if (!hParent || !hInstance) return 3;
    if (E().hWnd) G_DestroyEntityEditor();
    PLAT_HWND h = G_CreateEditorDialog("Entity Editor", 211, 308, kControls, static_cast<int>(std::size(kControls)),
                                       hParent, G_EntityEditorProc);
    if (!h) return 0;
    E().hWnd = h;
    E().bVisible = 0;
    E().hEntityList = Item(IDC_ENTEDIT_ENTITY);
    E().hSubTypeList = Item(IDC_ENTEDIT_SUBTYPE);
    E().hPanel = Item(IDC_ENTEDIT_PANEL);
    if (!E().hEntityList || !E().hSubTypeList || !E().hPanel) {
        G_DestroyEntityEditor();
        return 0;
    }
    E().pfnEntityListProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(E().hEntityList, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_EntityListProc)));
    E().pfnSubTypeListProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(E().hSubTypeList, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_EntityListProc)));
    G_ComboReset(E().hSubTypeList);
    G_ComboAdd(E().hSubTypeList, "Default");
    return 1;
}

int G_DestroyEntityEditor() {
    if (!E().hWnd) return 0;
    RemovePanel();
    PLAT_HWND h = E().hWnd;
    G_PlatDestroyWindow(h);
    E().hWnd = nullptr;
    E().hEntityList = E().hSubTypeList = E().hPanel = nullptr;
    E().bVisible = 0;
    SetActiveFlag(false);
    return 1;
}

int G_ShowEntityEditor() {
    if (!E().hWnd) return 0;
    G_RefreshEntityEditor();
    G_PlatShowWindow(E().hWnd, SW_SHOWNORMAL);
    E().bVisible = 1;
    return 1;
}

int G_HideEntityEditor() {
    if (!E().hWnd) return 0;
    RemovePanel();
    G_PlatShowWindow(E().hWnd, SW_HIDE);
    E().bVisible = 0;
    return 1;
}

int G_RefreshEntityEditor() {
    if (!E().hWnd) return 0;
    RemovePanel();
    CGameMap* pMap = LoadedMap();
    if (!pMap) return 0;
    CEntitySet* pSet = pMap->GetEntitySet();
    const int32_t nCount = pSet->GetCount();
    E().nSelected = 0;
    E().nCount = nCount;
    E().bApplied = 0;
    E().bChanged = 0;
    G_StrCopy(g_szMapTitle, E().szMapTitle, static_cast<int>(sizeof(E().szMapTitle)) - 1);
    G_ComboReset(E().hEntityList);
    if (nCount > 0) {
        G_PlatEnableWindow(E().hWnd, true);
        for (const EDITOR_CONTROL_TYPE& c : kControls)
            if (c.nId != IDC_ENTEDIT_TRANSPARENT) G_EnableDlgItem(E().hWnd, c.nId, true);
        char szTitle[128];
        G_StrFormat("Entity Editor - %n Entities", -1, szTitle, sizeof(szTitle), nullptr, nCount);
        G_PlatSetWindowText(E().hWnd, szTitle);
        CModel* pModel = pMap->GetModel();
        for (int32_t i = 0; i < nCount; ++i) {
            CEntity* pEntity = pSet->GetEntity(i);
            const char* szName = nullptr;
            if (pEntity && pEntity->GetModel() && pEntity->GetObjectIndex() >= 0)
                szName = pModel->GetObjectName(pEntity->GetObjectIndex());
            G_ComboAdd(E().hEntityList, szName ? szName : "Program controlled entity - DO NOT EDIT!");
        }
        G_SelectEditorEntity(0);
    } else {
        G_PlatSetWindowText(E().hWnd, "Entity Editor - No Entities Found");
        G_PlatSetWindowText(E().hPanel, "");
        G_SetDlgItemText(E().hWnd, IDC_ENTEDIT_TYPE, "");
        G_PlatEnableWindow(E().hWnd, false);
    }
    return 1;
}

void G_SelectEditorEntity(int32_t nIndex) {
    if (!E().hWnd || !LoadedMap() || nIndex < 0 || nIndex >= E().nCount) return;
    RemovePanel();
    E().nSelected = nIndex;
    CEntity* pEntity = ShownEntity();
    if (!pEntity) return;
    E().pPanelEntity = pEntity;
    E().pPanelMap = LoadedMap();
    if (pEntity->EditorCreatePanel(E().hPanel) != 1) return;

    G_ComboSelect(E().hEntityList, nIndex);
    G_SetDlgItemText(E().hWnd, IDC_ENTEDIT_TYPE, pEntity->GetTypeName());
    G_ComboReset(E().hSubTypeList);
    const int nSubTypes = pEntity->GetSubTypeCount();
    if (nSubTypes == 0) {
        G_ComboAdd(E().hSubTypeList, pEntity->GetSubTypeName(0));
        G_ComboSelect(E().hSubTypeList, 0);
    } else {
        for (int i = 0; i < nSubTypes; ++i) G_ComboAdd(E().hSubTypeList, pEntity->GetSubTypeName(i));
        G_ComboSelect(E().hSubTypeList, pEntity->GetSubType() < nSubTypes ? pEntity->GetSubType() : -1);
    }
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_STATIC, pEntity->IsStatic() != 0);
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_COLLIDABLE, pEntity->IsCollidable() != 0);
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_LEVEL_FRONT, (pEntity->GetLevelFlags() & ENTITY_LEVEL_FRONT) != 0);
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_LEVEL_BACK, (pEntity->GetLevelFlags() & ENTITY_LEVEL_BACK) != 0);
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_TRANSPARENT, pEntity->IsTransparent() != 0);
    const CCollisionMap* pPlaced = pEntity->GetPlacedCollisionMap();
    const int32_t anDiv[3] = {pPlaced->GetDivisionsX(), pPlaced->GetDivisionsY(), pPlaced->GetDivisionsZ()};
    for (int k = 0; k < 3; ++k) {
        char sz[16] = {};
        G_SIntToStr(&anDiv[k], sz, sizeof(sz), 10);
        G_SetDlgItemText(E().hWnd, kDivisionFields[k].first, sz);
    }
    G_EnableDlgItem(E().hWnd, IDC_ENTEDIT_USES_SLOPE, pEntity->HasSlope() != 0);
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_USES_SLOPE, pEntity->UsesSlope() != 0);
}

int G_ApplyEntityEditor(int32_t nIndex) {
    if (!LoadedMap() || !E().hWnd) return 0;
    if (nIndex < 0 || nIndex >= E().nCount) return 3;
    E().nSelected = nIndex;
    CEntity* pEntity = ShownEntity();
    if (!pEntity) return 3;

    const int nSubType = G_ComboSelection(E().hSubTypeList);
    if (nSubType < 0 && pEntity->GetSubTypeCount() > 0) {
        Refuse("Please select a valid sub-type for this entity.");
        return 0;
    }
    pEntity->SetSubType(nSubType < 0 ? 255 : static_cast<uint8_t>(nSubType));
    if (!ApplyCollision(pEntity)) return 0;

    if (VX_MATERIAL_TYPE* pMaterial = EntityMaterial(pEntity)) {
        const bool bTransparent = MaterialIsTransparent(LoadedMap(), pMaterial);
        pEntity->SetTransparent(bTransparent ? 1 : 0);
        G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_TRANSPARENT, bTransparent);
        E().bRedrawPending = 1;
    }
    pEntity->SetStatic(G_IsDlgButtonChecked(E().hWnd, IDC_ENTEDIT_STATIC) ? 1 : 0);
    // The panel holds the controls of the entity that built it; no other entity reads them.
    if (pEntity != E().pPanelEntity) return 0;
    return pEntity->EditorApply(E().hPanel) == 1 ? 1 : 0;
}

int G_OnEntityApply() {
    if (G_ApplyEntityEditor(E().nSelected) != 1) return 0;
    RebuildAfterApply();
    E().bApplied = 1;
    E().bChanged = 0;
    return 1;
}

int G_OnEntityOK() {
    if (G_OnEntityApply() != 1) return 0;
    G_HideEntityEditor();
    return 1;
}

int G_OnEntityCancel() {
    G_HideEntityEditor();
    return 1;
}

void G_DefaultCollisionMaps() {
    CGameMap* pMap = LoadedMap();
    if (!pMap || !E().hWnd) return;
    if (Message("Generating default collision maps will cause you to lose any modified collision map data.\nDo you "
                "want to continue?",
                kWarningTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    CEntitySet* pSet = pMap->GetEntitySet();
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity) continue;
        CCollisionMap* pPlaced = pEntity->GetPlacedCollisionMap();
        const CAABB bounds = *pPlaced->GetBounds();
        const bool bCells =
            pEntity->GetType() != ENTITY_TYPE_SPAWN_POINT && pEntity->GetType() != ENTITY_TYPE_PARTICLE_EMITTER;
        if (pPlaced->Create(&bounds, bCells ? 1 : 0, bCells ? 1 : 0, bCells ? 1 : 0, nullptr, 0) != 1) continue;
        pEntity->SetCollidable(bCells ? 1 : 0);
        *pEntity->GetCollisionMap() = *pPlaced;
    }
    SetDivisionFields("1");
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_COLLIDABLE, true);
}

void G_RemoveCollisionMaps() {
    CGameMap* pMap = LoadedMap();
    if (!pMap || !E().hWnd) return;
    if (Message("Removing all collision maps will cause you to lose any modified collision map data.\nDo you want to "
                "continue?",
                kWarningTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    CEntitySet* pSet = pMap->GetEntitySet();
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity) continue;
        CCollisionMap* pPlaced = pEntity->GetPlacedCollisionMap();
        if (pPlaced->GetDivisionsX() == 0 && (pPlaced->GetDivisionsY() == 0 || pPlaced->GetDivisionsZ() == 0)) continue;
        const CAABB bounds = *pPlaced->GetBounds();
        pPlaced->Create(&bounds, 0, 0, 0, nullptr, 0);
        *pEntity->GetCollisionMap() = *pPlaced;
        pEntity->SetCollidable(0);
    }
    SetDivisionFields("0");
    G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_COLLIDABLE, false);
}

void G_UpdateEntityAlpha() {
    CGameMap* pMap = LoadedMap();
    if (!pMap || !E().hWnd) return;
    CEntitySet* pSet = pMap->GetEntitySet();
    int32_t nChanged = 0;
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        VX_MATERIAL_TYPE* pMaterial = pEntity ? EntityMaterial(pEntity) : nullptr;
        if (!pMaterial) continue;
        const uint8_t bTransparent = MaterialIsTransparent(pMap, pMaterial) ? 1 : 0;
        if (bTransparent != pEntity->IsTransparent()) ++nChanged;
        pEntity->SetTransparent(bTransparent);
    }
    if (CEntity* pShown = ShownEntity())
        G_CheckDlgButton(E().hWnd, IDC_ENTEDIT_TRANSPARENT, pShown->IsTransparent() != 0);
    E().bRedrawPending = 0;
    if (nChanged == 0) {
        Message("Transparency values are up to date.", kEditorTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    char sz[512];
    if (pMap->BuildDrawLists() == 1)
        G_StrFormat("Updated %n entities transparency settings.", -1, sz, sizeof(sz), nullptr, nChanged);
    else
        G_StrFormat("Updated %n entities transparency settings.\n%s", -1, sz, sizeof(sz), nullptr, nChanged,
                    kDrawListsText);
    Message(sz, kEditorTitle, MB_OK | MB_ICONINFORMATION);
}

const char* G_GetEntityEditorMapTitle() { return E().szMapTitle; }

int G_GetSelectedEntityObject() {
    CEntity* pEntity = E().hWnd ? ShownEntity() : nullptr;
    return pEntity ? pEntity->GetObjectIndex() : -1;
}

PLAT_WNDPROC G_HookEntityPanelControl(PLAT_HWND hControl) {
    if (!hControl || !G_PlatIsWindow(hControl)) return nullptr;
    PLAT_WNDPROC pfnOld = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(hControl, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_EntityPanelControlProc)));
    s_aHooked.emplace_back(hControl, pfnOld);
    return pfnOld;
}

PLAT_LRESULT G_EntityPanelControlProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    CEntity* pEntity = ShownEntity();
    if (E().hWnd && pEntity && pEntity == E().pPanelEntity && IsLiveEntity(pEntity))
        return pEntity->EditorProc(E().hWnd, hWnd, nMessage, wParam, lParam);
    // Nobody to forward to: the control keeps working on its own procedure.
    for (const auto& hooked : s_aHooked)
        if (hooked.first == hWnd) return G_PlatCallWindowProc(hooked.second, hWnd, nMessage, wParam, lParam);
    return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

PLAT_LRESULT G_EntityListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    const bool bEntityList = hWnd == E().hEntityList;
    PLAT_WNDPROC pfnOwn = bEntityList ? E().pfnEntityListProc : E().pfnSubTypeListProc;
    if (nMessage == WM_COMMAND && PLAT_HIWORD(wParam) == CBN_SELCHANGE && E().hWnd) {
        const int nNew = G_ComboSelection(hWnd);
        if (bEntityList) {
            if (nNew >= 0 && nNew != E().nSelected) {
                bool bGo = true;
                if (E().bChanged && !E().bApplied &&
                    Message("Save changes to the current entity?", kEditorTitle, MB_YESNO | MB_ICONQUESTION) == IDYES &&
                    G_ApplyEntityEditor(E().nSelected) != 1) {
                    G_ComboSelect(hWnd, E().nSelected);
                    bGo = false;
                }
                if (bGo) {
                    G_SelectEditorEntity(nNew);
                    E().bApplied = 0;
                    E().bChanged = 0;
                }
            }
        } else {
            E().bChanged = 1;
            CEntity* pEntity = ShownEntity();
            if (nNew >= 0 && pEntity) pEntity->EditorGenerateDefaults(E().hWnd, nNew);
        }
    }
    return pfnOwn ? G_PlatCallWindowProc(pfnOwn, hWnd, nMessage, wParam, lParam)
                  : G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

intptr_t G_EntityEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM) {
    switch (nMessage) {
        case WM_INITDIALOG:
            E().hWnd = hDlg;
            G_SetDropHeight(G_PlatGetDlgItem(hDlg, IDC_ENTEDIT_ENTITY), kEntityDropHeight);
            G_SetDropHeight(G_PlatGetDlgItem(hDlg, IDC_ENTEDIT_SUBTYPE), kSubTypeDropHeight);
            return 1;
        case WM_COMMAND:
            OnCommand(PLAT_LOWORD(wParam), PLAT_HIWORD(wParam));
            return 1;
        case WM_CLOSE: G_OnEntityCancel(); return 1;
        case WM_DESTROY:
            if (E().hWnd == hDlg) {
                E().hWnd = nullptr;
                SetActiveFlag(false);
            }
            return 1;
        case WM_ACTIVATE: SetActiveFlag(PLAT_LOWORD(wParam) != WA_INACTIVE); return 1;
        case WM_ENTERSIZEMOVE: SetActiveFlag(false); return 1;
        case WM_EXITSIZEMOVE: SetActiveFlag(true); return 1;
        default: return 0;
    }
}
