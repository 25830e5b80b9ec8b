// The Enemy Spawn's parameter panel in the entity editor.
#include <iterator>

#include "core/vxc_strfunc.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_entity_editor_panel.h"

namespace {

// Panel control ids, counted up from PANEL_ID_BASE with the labels first. Create and Apply look
// the controls up by these ids.
enum : int {
    ID_DISTANCE_LABEL = PANEL_ID_BASE,
    ID_EVERY_LABEL,
    ID_DROPS_LABEL,
    ID_PARAMS_LABEL,
    ID_DISTANCE,
    ID_DELAY,
    ID_PARAMS,
    ID_RESPAWN,
    ID_DROPS,
    ID_ITEM,
};

constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
constexpr size_t kTextChars = 253;  // the distance and parameter texts are read up to this length
// Used both as the item combo's drop height in the table and when filling the item list.
constexpr int kItemDropHeight = 90;
// Wide enough for "Random Item" and the longest item's name in the 8-point dialog font.
constexpr int kItemListWidth = 144;
constexpr int kDefaultsSize = 512;

// Distance sits on the first row, Respawn with its delay on the second, and Drops with the item
// list on the third. The Params box is below them from y 100.
const PLAT_CONTROL_TEMPLATE_TYPE kControls[] = {
    {PLAT_CLASS_STATIC, "Spawn Distance:", ID_DISTANCE_LABEL, SS_LEFT, 0, 2, 4, 128, 24},
    {PLAT_CLASS_STATIC, "Every MS:", ID_EVERY_LABEL, SS_LEFT, 0, 128, 32, 96, 24},
    {PLAT_CLASS_STATIC, "Drops:", ID_DROPS_LABEL, SS_LEFT, 0, 128, 58, 64, 24},
    {PLAT_CLASS_STATIC, "Params:", ID_PARAMS_LABEL, SS_LEFT, 0, 2, 84, 96, 24},
    {PLAT_CLASS_EDIT, "", ID_DISTANCE, PANEL_EDIT_STYLE, kEditEx, 128, 2, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_DELAY, PANEL_EDIT_STYLE, kEditEx, 226, 30, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_PARAMS, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
     kEditEx, 2, 100, 297, 44},
    {PLAT_CLASS_BUTTON, "Respawn?", ID_RESPAWN, PANEL_CHECK_STYLE, 0, 2, 30, 120, 24},
    {PLAT_CLASS_BUTTON, "Drops Item?", ID_DROPS, PANEL_CHECK_STYLE, 0, 2, 56, 120, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_ITEM, PANEL_LIST_STYLE, 0, 192, 56, kItemListWidth, kItemDropHeight},
};

}  // namespace

int CEntityEnemySpawn::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kControls, static_cast<int>(std::size(kControls)))) return 0;
    G_PanelSetFloat(hPanel, ID_DISTANCE, m_fSpawnDistance);
    char szDelay[32] = {};
    // The 64-bit delay is shown as base-10 text.
    G_UInt64ToStr(&m_nRespawnDelay, szDelay, sizeof(szDelay), 10);
    G_PanelSetText(hPanel, ID_DELAY, szDelay);
    G_PanelSetText(hPanel, ID_PARAMS, GetParamText());
    G_PanelCheck(hPanel, ID_RESPAWN, m_bRespawn != 0);
    G_PanelCheck(hPanel, ID_DROPS, m_bDropsItem != 0);
    G_PanelFillItemList(hPanel, ID_ITEM, "Random Item", kItemDropHeight);
    // Index 0 is "Random Item". A fixed item id k shows at index k + 1, and a random setting shows
    // index 0 whatever m_nItemId holds.
    G_ComboSelect(G_PanelItem(hPanel, ID_ITEM), m_nFixedItem ? static_cast<int>(m_nItemId) + 1 : 0);
    return 1;
}

int CEntityEnemySpawn::EditorApply(PLAT_HWND hPanel) {
    // The distance text is cut to kTextChars before it is classed and parsed. Its refusal leaves
    // every stored field unchanged.
    const std::string sDistance = G_PanelText(hPanel, ID_DISTANCE).substr(0, kTextChars);
    float fDistance = 0.0f;
    if (G_PanelValueType(sDistance) != 1 || G_StrToFloat(sDistance.c_str(), &fDistance) != 1) {
        G_PanelRefuse(hPanel, "Spawn distance must be a floating point value.");
        return 0;
    }
    // The distance is stored before the delay is checked, so a refused delay still keeps the new
    // distance.
    m_fSpawnDistance = fDistance;
    const std::string sDelay = G_PanelText(hPanel, ID_DELAY);
    uint64_t nDelay = 0;
    // The delay must be classed as type 0 by G_PanelValueType, and G_StrToUInt64 must give 1.
    if (G_PanelValueType(sDelay) != 0 || G_StrToUInt64(sDelay.c_str(), &nDelay) != 1) {
        G_PanelRefuse(hPanel, "Respawn time must be an integer value.");
        return 0;
    }
    m_nRespawnDelay = nDelay;
    // A longer text would not fit the block; it is refused rather than cut.
    const std::string sParams = G_PanelText(hPanel, ID_PARAMS);
    if (sParams.size() > kTextChars) {
        G_PanelRefuse(hPanel, "\"Params\" must be less than 254 chars");
        return 0;
    }
    // A failed SetParamText returns 0 without a refusal message, and the fields stored above stay
    // set.
    if (SetParamText(sParams.c_str()) != 1) return 0;
    m_bRespawn = G_PanelChecked(hPanel, ID_RESPAWN) ? 1 : 0;
    m_bDropsItem = G_PanelChecked(hPanel, ID_DROPS) ? 1 : 0;
    const int nItem = G_ComboSelection(G_PanelItem(hPanel, ID_ITEM));
    // Index 0, or -1 when nothing is selected, stores a random drop with id 0. Index k ≥ 1 stores
    // fixed item k - 1.
    m_nFixedItem = nItem > 0 ? 1 : 0;
    m_nItemId = nItem > 0 ? static_cast<uint32_t>(nItem - 1) : 0;
    // The new values take effect through a fresh binding and a Spawn, which puts the enemy back at
    // its start. M_Rebind's result is ignored.
    M_Rebind();
    if (m_Funcs.pfnSpawn) m_Funcs.pfnSpawn(this);
    return 1;
}

void CEntityEnemySpawn::EditorDestroyPanel(PLAT_HWND hPanel) {
    // Same table as EditorCreatePanel, so the same controls are removed.
    G_DestroyPanelControls(hPanel, kControls, static_cast<int>(std::size(kControls)));
}

void CEntityEnemySpawn::EditorGenerateDefaults(PLAT_HWND hDialog, int nSubType) {
    if (!G_PanelAsk(hDialog, "Generate default enemy parameters for this type?", "Entity Editor")) return;
    char szText[kDefaultsSize] = {};
    // A sub-type outside 0 .. 255, or a result other than 1, leaves the Params box as it was. The
    // text reaches the entity only when the panel is applied.
    if (nSubType < 0 || nSubType > 255 || G_GetEnemyDefaultParams(static_cast<uint8_t>(nSubType), szText, sizeof(szText)) != 1)
        return;
    G_PanelSetText(G_PlatGetDlgItem(hDialog, IDC_ENTEDIT_PANEL), ID_PARAMS, szText);
}
