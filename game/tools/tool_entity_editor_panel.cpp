// Helpers of the entity types' parameter panels.
#include "game/tools/tool_entity_editor_panel.h"

#include <vector>

#include "core/vxc_strfunc.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_services.h"
#include "game/entities/ent_set.h"
#include "game/play/play_items.h"
#include "game/tools/tool_dialog.h"
#include "game/world/world_map.h"
#include "platform/plat_dialog.h"

namespace {

// Height handed to G_SetDropHeight for the Spawn Point combo; item lists get theirs from the
// caller.
constexpr int kSpawnDropHeight = 100;
// Combo order follows this array, so with a leading szFirst entry sprite k sits at combo index
// k+1.
constexpr const char* kSpriteNames[ENTITY_SPRITE_COUNT] = {"twinkle.tga", "gradient.tga", "airbubble.tga",
                                                            "fireball.tga", "snowflake.tga"};

// The loaded map's Spawn Points (type 2, in set order) and their object names (null for none).
std::vector<const char*> SpawnNames() {
    std::vector<const char*> a;
    // Without a loaded map the list is empty, so spawn combos fill with nothing and no selection
    // can be read.
    if (!g_bMapLoaded || !g_pGameMap) return a;
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    CModel* pModel = g_pGameMap->GetModel();
    for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_SPAWN_POINT); ++i) {
        CEntity* pEntity = pSet->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, i);
        const char* sz = nullptr;
        // A spawn point lacking a model or object index still gets a null slot, which keeps vector
        // position equal to its index among type-2 entities.
        if (pEntity && pEntity->GetModel() && pEntity->GetObjectIndex() >= 0)
            sz = pModel->GetObjectName(pEntity->GetObjectIndex());
        a.push_back(sz);
    }
    return a;
}

}  // namespace

// Clears the panel's own text first. If G_PlatCreateControls fails part-way, every template id
// found is destroyed, so no half-built panel is left behind.
bool G_CreatePanelControls(PLAT_HWND hPanel, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls) {
    if (!hPanel || !pControls) return false;
    G_PlatSetWindowText(hPanel, "");
    if (G_PlatCreateControls(hPanel, pControls, nControls)) return true;
    G_DestroyPanelControls(hPanel, pControls, nControls);
    return false;
}

// Looks each template id up in the panel and skips ids that are not there, so it can follow a
// partial creation or run twice.
void G_DestroyPanelControls(PLAT_HWND hPanel, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls) {
    if (!hPanel || !pControls) return;
    for (int i = 0; i < nControls; ++i)
        if (PLAT_HWND h = G_PlatGetDlgItem(hPanel, pControls[i].nId)) G_PlatDestroyWindow(h);
}

PLAT_HWND G_PanelItem(PLAT_HWND hPanel, int nId) { return G_PlatGetDlgItem(hPanel, nId); }

// Sizes the buffer from the reported length plus the terminator and keeps only the characters
// actually copied; a missing control, empty text or a failed read all give an empty string.
std::string G_PanelText(PLAT_HWND hPanel, int nId) {
    PLAT_HWND h = G_PanelItem(hPanel, nId);
    if (!h) return std::string();
    const int nLength = G_PlatGetWindowTextLength(h);
    if (nLength <= 0) return std::string();
    std::vector<char> a(static_cast<size_t>(nLength) + 1, '\0');
    const int nGot = G_PlatGetWindowText(h, a.data(), nLength + 1);
    return std::string(a.data(), static_cast<size_t>(nGot > 0 ? nGot : 0));
}

void G_PanelSetText(PLAT_HWND hPanel, int nId, const char* szText) {
    G_PlatSetWindowText(G_PanelItem(hPanel, nId), szText ? szText : "");
}

void G_PanelSetFloat(PLAT_HWND hPanel, int nId, float fValue) { G_SetWindowFloat(G_PanelItem(hPanel, nId), fValue); }

// Base-10 text of any int64_t, sign included, is at most 20 characters, well inside the 32 bytes.
void G_PanelSetInt(PLAT_HWND hPanel, int nId, int64_t nValue) {
    char sz[32] = {};
    G_SInt64ToStr(&nValue, sz, sizeof(sz), 10);
    G_PanelSetText(hPanel, nId, sz);
}

bool G_PanelChecked(PLAT_HWND hPanel, int nId) {
    return G_PlatSendMessage(G_PanelItem(hPanel, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void G_PanelCheck(PLAT_HWND hPanel, int nId, bool bChecked) {
    G_PlatSendMessage(G_PanelItem(hPanel, nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int G_PanelValueType(const std::string& sText) { return G_StrValueType(sText.c_str()); }

// Accepts the text only when G_StrValueType classes it as 1 and the conversion succeeds; on false
// *pValue may be untouched.
bool G_PanelReadFloat(PLAT_HWND hPanel, int nId, float* pValue) {
    const std::string s = G_PanelText(hPanel, nId);
    return G_PanelValueType(s) == 1 && G_StrToFloat(s.c_str(), pValue) == 1;
}

// Same as the float reader, but requires value type 0.
bool G_PanelReadInt(PLAT_HWND hPanel, int nId, int32_t* pValue) {
    const std::string s = G_PanelText(hPanel, nId);
    return G_PanelValueType(s) == 0 && G_StrToSInt(s.c_str(), pValue) == 1;
}

// The message box is owned by the panel's parent window rather than by the panel itself.
void G_PanelRefuse(PLAT_HWND hPanel, const char* szText, const char* szTitle) {
    G_EditorMessage(G_PlatGetParent(hPanel), szText, szTitle, MB_OK | MB_ICONEXCLAMATION);
}

bool G_PanelAsk(PLAT_HWND hOwner, const char* szText, const char* szTitle) {
    return G_EditorMessage(hOwner, szText, szTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Every spawn point gets an entry, nameless ones as "Unknown Entity", so combo index equals spawn
// index; only the first named entry matching szSelected is selected, and nothing is selected
// without a match.
void G_PanelFillSpawnList(PLAT_HWND hPanel, int nId, const char* szSelected) {
    PLAT_HWND hList = G_PanelItem(hPanel, nId);
    G_ComboReset(hList);
    G_SetDropHeight(hList, kSpawnDropHeight);
    const std::vector<const char*> aNames = SpawnNames();
    int nSelect = -1;
    for (size_t i = 0; i < aNames.size(); ++i) {
        G_ComboAdd(hList, aNames[i] ? aNames[i] : "Unknown Entity");
        if (nSelect < 0 && szSelected && aNames[i] && G_StrCmp(aNames[i], szSelected)) nSelect = static_cast<int>(i);
    }
    if (nSelect >= 0) G_ComboSelect(hList, nSelect);
}

// Rebuilds the name list at call time, so the combo must have been filled from the same loaded
// map. On success *pszName can be null for a nameless spawn point; on false neither output is
// written.
bool G_PanelSelectedSpawn(PLAT_HWND hPanel, int nId, int32_t* pIndex, const char** pszName) {
    const std::vector<const char*> aNames = SpawnNames();
    const int nSelection = G_ComboSelection(G_PanelItem(hPanel, nId));
    if (aNames.empty() || nSelection < 0 || nSelection >= static_cast<int>(aNames.size())) return false;
    *pIndex = nSelection;
    *pszName = aNames[static_cast<size_t>(nSelection)];
    return true;
}

// With szFirst, item i lands at combo index i+1; nameless or empty item names show as "Unknown
// Item".
void G_PanelFillItemList(PLAT_HWND hPanel, int nId, const char* szFirst, int nDropHeight) {
    PLAT_HWND hList = G_PanelItem(hPanel, nId);
    G_ComboReset(hList);
    G_SetDropHeight(hList, nDropHeight);
    if (szFirst) G_ComboAdd(hList, szFirst);
    for (uint8_t i = 0; i < ENTITY_ITEM_COUNT; ++i) {
        const char* sz = G_GetItemName(i, true);
        G_ComboAdd(hList, sz && *sz ? sz : "Unknown Item");
    }
}

void G_PanelFillSpriteList(PLAT_HWND hPanel, int nId, const char* szFirst) {
    PLAT_HWND hList = G_PanelItem(hPanel, nId);
    G_ComboReset(hList);
    if (szFirst) G_ComboAdd(hList, szFirst);
    for (const char* sz : kSpriteNames) G_ComboAdd(hList, sz);
}
