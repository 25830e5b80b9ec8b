// The map property editor: dialog, working copy of the sector records, checks and Apply.
#include "game/tools/tool_map_editor.h"

#include <cstring>
#include <iterator>

#include "core/vxc_filestring.h"
#include "core/vxc_format.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_window.h"
#include "game/entities/ent_base.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_editors.h"
#include "game/world/world_map.h"
#include "platform/plat_dialog.h"

// Keeps one program-wide editor record that ties the dialog to the map it was last refreshed from.
// Creation builds the dialog from kControls and subclasses both drop-down lists. Showing refreshes
// from the loaded map, copying its sector records into aSectors and filling the spawn and sector
// lists. Changing the sector list stores the shown sector's fields into that copy before showing
// the next one. Apply checks the general fields, then writes them and the whole sector copy into
// the map's properties. Every write goes through EditedMap, so a refresh must come before Apply or
// OK can change anything.
MAP_PROPERTY_EDITOR_TYPE g_MapPropertyEditor = {};

namespace {

constexpr const char* kErrorTitle = "Map Property Editor Error";
// RefuseLength fills this with a quoted field name and kNameLimit.
constexpr const char* kLengthText = "Cannot save map because %s must have a string length of less than %n.";
constexpr int kNameLimit = VMP_NAME_SIZE;  // texts must be shorter than this
constexpr int kDropHeight = 100;
// Gravity is accepted from -0.3 to 0.3 inclusive; the same pair is printed as the range label
// beside the field.
constexpr float kGravityLimit = 0.3f;
constexpr int32_t kSpawnType = 2;  // spawn-point entities

// Every function reads and writes the single global record through this accessor.
MAP_PROPERTY_EDITOR_TYPE& E() { return g_MapPropertyEditor; }

// DS_ sizes: 190 x 178 dialog units.
const EDITOR_CONTROL_TYPE kControls[] = {
    {PLAT_CLASS_STATIC, "General Map Properties", IDC_MAPPROP_GENERAL, SS_LEFT, 7, 6, 176, 8},
    {PLAT_CLASS_STATIC, "", IDC_MAPPROP_LINE1, SS_ETCHEDHORZ, 7, 15, 176, 1},
    {PLAT_CLASS_STATIC, "Map Title:", IDC_MAPPROP_TITLE_LABEL, SS_LEFT, 7, 22, 50, 8},
    {PLAT_CLASS_EDIT, "", IDC_MAPPROP_TITLE, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 20, 123, 12},
    {PLAT_CLASS_STATIC, "Spawn Point:", IDC_MAPPROP_SPAWN_LABEL, SS_LEFT, 7, 38, 50, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_MAPPROP_SPAWN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 36, 123, 12},
    {PLAT_CLASS_STATIC, "BG Music:", IDC_MAPPROP_MUSIC_LABEL, SS_LEFT, 7, 54, 50, 8},
    {PLAT_CLASS_EDIT, "", IDC_MAPPROP_MUSIC, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 60, 52, 103, 12},
    {PLAT_CLASS_BUTTON, "...", IDC_MAPPROP_MUSIC_BROWSE, BS_PUSHBUTTON | WS_TABSTOP, 166, 52, 17, 12},
    {PLAT_CLASS_STATIC, "Sector-Specific Properties", IDC_MAPPROP_SECTOR_GROUP, SS_LEFT, 7, 72, 176, 8},
    {PLAT_CLASS_STATIC, "", IDC_MAPPROP_LINE2, SS_ETCHEDHORZ, 7, 81, 176, 1},
    {PLAT_CLASS_STATIC, "Sector:", IDC_MAPPROP_SECTOR_LABEL, SS_LEFT, 7, 89, 50, 8},
    {PLAT_CLASS_COMBOBOX, "", IDC_MAPPROP_SECTOR, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 87, 123, 12},
    {PLAT_CLASS_STATIC, "BG Music:", IDC_MAPPROP_SECTOR_MUSIC_LABEL, SS_LEFT, 7, 105, 50, 8},
    {PLAT_CLASS_EDIT, "", IDC_MAPPROP_SECTOR_MUSIC, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 60, 103, 103, 12},
    {PLAT_CLASS_BUTTON, "...", IDC_MAPPROP_SECTOR_MUSIC_BROWSE, BS_PUSHBUTTON | WS_TABSTOP, 166, 103, 17, 12},
    {PLAT_CLASS_STATIC, "Gravity:", IDC_MAPPROP_GRAVITY_LABEL, SS_LEFT, 7, 121, 50, 8},
    {PLAT_CLASS_EDIT, "", IDC_MAPPROP_GRAVITY, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 119, 50, 12},
    {PLAT_CLASS_STATIC, "", IDC_MAPPROP_GRAVITY_RANGE, SS_LEFT, 114, 121, 69, 8},
    {PLAT_CLASS_BUTTON, "Requires Lantern", IDC_MAPPROP_LANTERN, BS_AUTOCHECKBOX | WS_TABSTOP, 60, 136, 100, 10},
    {PLAT_CLASS_BUTTON, "&Apply", IDC_MAPPROP_APPLY, BS_PUSHBUTTON | WS_TABSTOP, 7, 157, 50, 14},
    {PLAT_CLASS_BUTTON, "&OK", IDC_MAPPROP_OK, BS_PUSHBUTTON | WS_TABSTOP, 70, 157, 50, 14},
    {PLAT_CLASS_BUTTON, "&Cancel", IDC_MAPPROP_CANCEL, BS_PUSHBUTTON | WS_TABSTOP, 133, 157, 50, 14},
};

PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(E().hWnd, nId); }

// The map the editor may touch: loaded, and the one it was refreshed from.
CGameMap* EditedMap() {
    // A map loaded after the last refresh no longer matches pMap, so it is left untouched until
    // the next refresh records it.
    if (!g_bMapLoaded || !g_pGameMap || g_pGameMap != E().pMap) return nullptr;
    return g_pGameMap;
}

void Refuse(const char* szText) { G_EditorMessage(E().hWnd, szText, kErrorTitle, MB_OK | MB_ICONWARNING); }

void RefuseLength(const char* szField) {
    // The refusal is formatted into 256 bytes before the message box shows it.
    char sz[256];
    G_StrFormat(kLengthText, -1, sz, sizeof(sz), nullptr, szField, kNameLimit);
    Refuse(sz);
}

// The sector entries the list shows: at most 127 sectors.
int32_t SectorEntries(CGameMap* pMap) {
    // Example: a map reporting 200 sectors lists 127 entries, and a negative count lists none.
    // List entry n is sector record n, and entry 0 is the global record 0.
    int32_t n = pMap ? pMap->GetSectorCount() : 0;
    if (n < 0) n = 0;
    if (n > MAP_PROPERTY_MAX_SECTORS) n = MAP_PROPERTY_MAX_SECTORS;
    return n;
}

// The scene object name of spawn point i, or null.
const char* SpawnName(CGameMap* pMap, int32_t i) {
    CEntitySet* pSet = pMap->GetEntitySet();
    // The index is checked against the spawn-type count before the entity is fetched, so a stale
    // list index gives null instead of another entity.
    if (!pSet || i < 0 || i >= pSet->GetTypeCount(kSpawnType)) return nullptr;
    CEntity* pEntity = pSet->GetTypeEntity(kSpawnType, i);
    return pEntity ? pMap->GetModel()->GetObjectName(pEntity->GetObjectIndex()) : nullptr;
}

void BrowseMusic(int nEdit) {
    char szPath[260] = {};
    // Any result other than 1 (a cancelled or failed dialog) returns without changing the edit.
    if (OpenDialog(E().hWnd, "Load BG Music Track", g_pszSoundDir ? g_pszSoundDir : "", "OGG/Vorbis Stream (*.ogg)\0*.ogg\0\0",
                   szPath, sizeof(szPath)) != 1)
        return;
    FILE_STRING_PARSE_TYPE parse;
    // Only the parsed file name and extension go into the edit, so the stored music name carries
    // no folder.
    if (!G_IsFileStringValid(szPath) || G_ParseFileString(szPath, &parse) != 1) {
        Refuse("Error parsing selected file string.");
        return;
    }
    char szName[520];
    G_StrFormat("%s.%s", -1, szName, sizeof(szName), nullptr, parse.szFileName, parse.szExtension);
    G_SetDlgItemText(E().hWnd, nEdit, szName);
}

}  // namespace

int G_CreateMapPropertyEditor(PLAT_HWND hParent, void* hInstance) {
    // A null parent or instance returns 3 before any existing dialog is destroyed.
    if (!hParent || !hInstance) return 3;
    if (E().hWnd) G_DestroyMapPropertyEditor();
    PLAT_HWND h = G_CreateEditorDialog("Map Editor", 190, 178, kControls, static_cast<int>(std::size(kControls)), hParent,
                                       G_MapPropertyEditorProc);
    if (!h) return 0;
    E().hWnd = h;
    // The dialog starts hidden; G_ShowMapPropertyEditor shows it.
    E().bVisible = 0;
    // Both lists are subclassed; the sector list's changes are checked.
    PLAT_HWND hSpawn = Item(IDC_MAPPROP_SPAWN), hSector = Item(IDC_MAPPROP_SECTOR);
    // One procedure is saved from the sector list, and G_MapPropertyListProc forwards both lists'
    // messages to it.
    E().pfnListProc = reinterpret_cast<PLAT_WNDPROC>(G_PlatGetWindowLongPtr(hSector, GWLP_WNDPROC));
    G_PlatSetWindowLongPtr(hSpawn, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_MapPropertyListProc));
    G_PlatSetWindowLongPtr(hSector, GWLP_WNDPROC, reinterpret_cast<intptr_t>(G_MapPropertyListProc));
    return 1;
}

int G_DestroyMapPropertyEditor() {
    if (!E().hWnd) return 0;
    // The fields are cleared here as well as in WM_DESTROY, so the record is reset even when that
    // handler no longer matches this handle.
    G_PlatDestroyWindow(E().hWnd);
    E().hWnd = nullptr;
    E().bVisible = 0;
    E().bActive = 0;
    g_bMapPropEditActive = false;
    return 1;
}

int G_ShowMapPropertyEditor() {
    if (!E().hWnd) return 0;
    // Showing always refreshes first, so sector edits that were never applied are replaced by the
    // map's values.
    G_RefreshMapPropertyEditor();
    G_PlatShowWindow(E().hWnd, SW_SHOWNORMAL);
    E().bVisible = 1;
    return 1;
}

int G_HideMapPropertyEditor() {
    if (!E().hWnd) return 0;
    G_PlatShowWindow(E().hWnd, SW_HIDE);
    E().bVisible = 0;
    return 1;
}

int G_RefreshMapPropertyEditor() {
    if (!E().hWnd || !g_bMapLoaded || !g_pGameMap) return 0;
    CGameMap* pMap = g_pGameMap;
    VMP_PROPERTIES_TYPE* pProps = pMap->GetProperties();
    if (!pProps) return 0;
    // This is the only place pMap is set, and it is what EditedMap compares against.
    E().pMap = pMap;
    CEntitySet* pSet = pMap->GetEntitySet();
    E().nSpawnCount = pSet ? pSet->GetTypeCount(kSpawnType) : 0;
    G_StrCopy(g_szMapTitle, E().szMapTitle, static_cast<int>(sizeof(E().szMapTitle)) - 1);
    // All VMP_SECTOR_RECORD_COUNT records are copied, including those past the listed entries, so
    // Apply writes them back unchanged.
    std::memcpy(E().aSectors, pProps->aSectors, sizeof(E().aSectors));

    char szText[VMP_NAME_SIZE + 1] = {};
    // Copies at most VMP_NAME_SIZE - 1 characters, so the text keeps its terminator.
    G_StrCopy(pProps->szTitle, szText, VMP_NAME_SIZE - 1);
    G_SetDlgItemText(E().hWnd, IDC_MAPPROP_TITLE, szText);
    G_StrCopy(pProps->szMusic, szText, VMP_NAME_SIZE - 1);
    G_SetDlgItemText(E().hWnd, IDC_MAPPROP_MUSIC, szText);

    PLAT_HWND hSpawn = Item(IDC_MAPPROP_SPAWN);
    G_ComboReset(hSpawn);
    for (int32_t i = 0; i < E().nSpawnCount; ++i) {
        const char* sz = SpawnName(pMap, i);
        G_ComboAdd(hSpawn, sz ? sz : "");
    }
    // A spawn index of -1 (none) shows the first entry.
    G_ComboSelect(hSpawn, pProps->nSpawnIndex == -1 ? 0 : pProps->nSpawnIndex);

    const int32_t nEntries = SectorEntries(pMap);
    // The list has nEntries + 1 entries (global plus 1..nEntries), so nSector == nEntries is still
    // valid. Example: sector 5 stays selected on a map with 5 or more sectors and falls back to 0
    // otherwise.
    if (E().nSector < 0 || E().nSector > nEntries) E().nSector = 0;
    PLAT_HWND hSector = Item(IDC_MAPPROP_SECTOR);
    G_ComboReset(hSector);
    G_ComboAdd(hSector, "Global sector");
    // Each label carries its record number, so list index and record index agree.
    for (int32_t n = 1; n <= nEntries; ++n) {
        char sz[64];
        G_StrFormat("Sector Index: %n", -1, sz, sizeof(sz), nullptr, n);
        G_ComboAdd(hSector, sz);
    }
    G_ComboSelect(hSector, E().nSector);
    // Fills the sector fields from the copy for the entry just selected.
    G_ShowMapPropertySector();
    return 1;
}

void G_ShowMapPropertySector() {
    // nSector indexes aSectors directly, so out-of-range values return without touching the
    // fields.
    if (!E().hWnd || E().nSector < 0 || E().nSector >= VMP_SECTOR_RECORD_COUNT) return;
    const VMP_SECTOR_PROPERTIES_TYPE& s = E().aSectors[E().nSector];
    G_CheckDlgButton(E().hWnd, IDC_MAPPROP_LANTERN, s.bRequiresLantern != 0);
    char szMusic[VMP_NAME_SIZE] = {};
    G_StrCopy(s.szMusic, szMusic, VMP_NAME_SIZE - 1);
    G_SetDlgItemText(E().hWnd, IDC_MAPPROP_SECTOR_MUSIC, szMusic);
    char sz[64] = {};
    // When the gravity cannot be turned into text, the gravity edit and range label keep their
    // previous text.
    if (G_EditorFloatText(s.fGravity, sz, sizeof(sz))) {
        G_SetDlgItemText(E().hWnd, IDC_MAPPROP_GRAVITY, sz);
        char szRange[64];
        G_StrFormat("(%f-%f)", -1, szRange, sizeof(szRange), nullptr, -kGravityLimit, kGravityLimit);
        G_SetDlgItemText(E().hWnd, IDC_MAPPROP_GRAVITY_RANGE, szRange);
    }
}

int G_StoreMapPropertySector() {
    if (!E().hWnd || E().nSector < 0 || E().nSector >= VMP_SECTOR_RECORD_COUNT) return 0;
    VMP_SECTOR_PROPERTIES_TYPE& s = E().aSectors[E().nSector];
    char szMusic[300] = {};
    // The 300-byte buffer lets an overlong entry be measured and refused before the record
    // changes.
    if (G_GetDlgItemText(E().hWnd, IDC_MAPPROP_SECTOR_MUSIC, szMusic, sizeof(szMusic)) >= kNameLimit) {
        RefuseLength("\"Sector BG music file name\"");
        return 0;
    }
    // Music is stored before gravity is checked, so a refused gravity leaves the new music in the
    // copy while gravity and the lantern flag stay unchanged.
    std::memset(s.szMusic, 0, sizeof(s.szMusic));
    G_StrCopy(szMusic, s.szMusic, VMP_NAME_SIZE - 1);
    float fGravity = 0.0f;
    if (!G_ReadEditFloat(Item(IDC_MAPPROP_GRAVITY), &fGravity)) {
        Refuse("Cannot save map because \"Gravity\" is not in valid floating-point format.");
        return 0;
    }
    // Written as a negated range test, so a NaN value is refused as well.
    if (!(fGravity >= -kGravityLimit && fGravity <= kGravityLimit)) {
        Refuse("Cannot save map because \"Gravity\" is has an invalid range.");
        return 0;
    }
    s.fGravity = fGravity;
    s.bRequiresLantern = G_IsDlgButtonChecked(E().hWnd, IDC_MAPPROP_LANTERN) ? 1 : 0;
    return 1;
}

int G_ApplyMapPropertyEditor() {
    CGameMap* pMap = EditedMap();
    if (!pMap || !E().hWnd || !pMap->GetEntitySet()) return 0;
    char szTitle[300] = {};
    // The title is measured before anything in the map is written.
    if (G_GetDlgItemText(E().hWnd, IDC_MAPPROP_TITLE, szTitle, sizeof(szTitle)) >= kNameLimit) {
        RefuseLength("\"Map title\"");
        return 0;
    }
    const int nSpawn = G_ComboSelection(Item(IDC_MAPPROP_SPAWN));
    const char* szSpawn = nSpawn >= 0 && nSpawn < E().nSpawnCount ? SpawnName(pMap, nSpawn) : nullptr;
    // The spawn name's length plus its terminator must stay below kNameLimit.
    if (szSpawn && G_StrLen(szSpawn) + 1 >= kNameLimit) {
        RefuseLength("\"Spawn point\"");
        return 0;
    }
    char szMusic[300] = {};
    if (G_GetDlgItemText(E().hWnd, IDC_MAPPROP_MUSIC, szMusic, sizeof(szMusic)) >= kNameLimit) {
        RefuseLength("\"BG music file name\"");
        return 0;
    }
    VMP_PROPERTIES_TYPE* pProps = pMap->GetProperties();
    if (!pProps) {
        Refuse("Cannot retrieve internal game map data");
        return 0;
    }
    std::memset(pProps->szTitle, 0, sizeof(pProps->szTitle));
    G_StrCopy(szTitle, pProps->szTitle, VMP_NAME_SIZE - 1);
    // The spawn name is written only for a selection inside the list, but nSpawnIndex is written
    // either way, so it is -1 when nothing is selected.
    if (nSpawn >= 0 && nSpawn < G_ComboCount(Item(IDC_MAPPROP_SPAWN))) {
        std::memset(pProps->szSpawnPoint, 0, sizeof(pProps->szSpawnPoint));
        G_StrCopy(szSpawn ? szSpawn : "", pProps->szSpawnPoint, VMP_NAME_SIZE - 1);
    }
    pProps->nSpawnIndex = nSpawn;
    std::memset(pProps->szMusic, 0, sizeof(pProps->szMusic));
    G_StrCopy(szMusic, pProps->szMusic, VMP_NAME_SIZE - 1);
    // A refused sector leaves the title, spawn and music already written, and the sector copy is
    // not copied into the map.
    if (G_StoreMapPropertySector() != 1) return 0;
    // The whole working array is copied, so every sector edited since the last refresh reaches the
    // map together.
    std::memcpy(pProps->aSectors, E().aSectors, sizeof(pProps->aSectors));
    return 1;
}

const char* G_GetMapPropertyEditorMapTitle() { return E().szMapTitle; }

int G_OnMapPropertyApply() {
    int nApply = G_ApplyMapPropertyEditor();
    // The refresh runs even after a refused apply, reloading every field from the map. The result
    // is 1 only when both succeed.
    int nRefresh = G_RefreshMapPropertyEditor();
    return nApply == 1 && nRefresh == 1 ? 1 : 0;
}

int G_OnMapPropertyOK() {
    // On a refusal the dialog stays open with its fields, so they can be corrected.
    if (G_ApplyMapPropertyEditor() != 1) return 0;
    G_HideMapPropertyEditor();
    return 1;
}

int G_OnMapPropertyCancel() {
    // Nothing is written; the next Show refreshes over any edits left in the fields.
    G_HideMapPropertyEditor();
    return 1;
}

PLAT_LRESULT G_MapPropertyListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    // Only a selection change of the sector list is checked; every other message of either list
    // passes straight through.
    if (nMessage == WM_COMMAND && PLAT_HIWORD(wParam) == CBN_SELCHANGE && hWnd == Item(IDC_MAPPROP_SECTOR)) {
        const int nNew = G_ComboSelection(hWnd);
        if (nNew != E().nSector) {
            if (!EditedMap() || G_StoreMapPropertySector() != 1) {
                // The old entry is selected again, so the list keeps naming the sector whose
                // fields are shown.
                G_ComboSelect(hWnd, E().nSector);
            } else {
                E().nSector = nNew;
                G_ShowMapPropertySector();
            }
        }
    }
    // Every message, checked or not, still reaches the list's own procedure.
    return G_PlatCallWindowProc(E().pfnListProc, hWnd, nMessage, wParam, lParam);
}

intptr_t G_MapPropertyEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM) {
    switch (nMessage) {
        case WM_INITDIALOG:
            E().hWnd = hDlg;
            E().nSector = 0;  // the sector list starts on its first entry
            for (int nId : {IDC_MAPPROP_SPAWN, IDC_MAPPROP_SECTOR}) {
                G_SetDropHeight(G_PlatGetDlgItem(hDlg, nId), kDropHeight);
                G_ComboSelect(G_PlatGetDlgItem(hDlg, nId), 0);
            }
            return 1;
        case WM_COMMAND:
            // Only button clicks are handled; other command notifications return 0.
            if (PLAT_HIWORD(wParam) != BN_CLICKED) return 0;
            switch (PLAT_LOWORD(wParam)) {
                case IDC_MAPPROP_MUSIC_BROWSE: BrowseMusic(IDC_MAPPROP_MUSIC); return 1;
                case IDC_MAPPROP_SECTOR_MUSIC_BROWSE: BrowseMusic(IDC_MAPPROP_SECTOR_MUSIC); return 1;
                case IDC_MAPPROP_APPLY: G_OnMapPropertyApply(); return 1;
                case IDC_MAPPROP_OK: G_OnMapPropertyOK(); return 1;
                case IDC_MAPPROP_CANCEL: G_OnMapPropertyCancel(); return 1;
                default: return 0;
            }
        // Closing hides the dialog through Cancel instead of destroying it.
        case WM_CLOSE: G_OnMapPropertyCancel(); return 1;
        case WM_DESTROY:
            // The record is cleared only when the dialog being destroyed is the current one, so a
            // destroyed dialog that was already replaced leaves the new handle alone.
            if (E().hWnd == hDlg) {
                E().hWnd = nullptr;
                E().bActive = 0;
                g_bMapPropEditActive = false;
            }
            return 1;
        case WM_ACTIVATE:
            // g_bMapPropEditActive always mirrors bActive, which is 0 only for WA_INACTIVE.
            E().bActive = PLAT_LOWORD(wParam) == WA_INACTIVE ? 0 : 1;
            g_bMapPropEditActive = E().bActive != 0;
            return 1;
        case WM_ENTERSIZEMOVE:
            // While the dialog is moved or sized it counts as inactive, and it is active again
            // once that ends.
            E().bActive = 0;
            g_bMapPropEditActive = false;
            return 1;
        case WM_EXITSIZEMOVE:
            E().bActive = 1;
            g_bMapPropEditActive = true;
            return 1;
        default: return 0;
    }
}
