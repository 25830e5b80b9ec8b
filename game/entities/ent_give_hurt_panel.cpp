// The parameter panels of the Give, Hurt and Float in the entity editor.
#include <iterator>

#include "core/vxc_format.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_particles.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_services.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor_panel.h"

namespace {

// All three panels use the same ids, counting up from PANEL_ID_BASE. Each panel only creates the
// ids listed in its own template.
enum : int {
    ID_LABEL1 = PANEL_ID_BASE,
    ID_FIELD1,
    ID_LABEL2,
    ID_FIELD2,
    ID_LABEL3,
    ID_FIELD3,
    ID_CHECK,
};

constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
// Passed as the drop-down height of both the item list and the hurt-type list.
constexpr int kDropHeight = 100;
// Exclusive upper bound for the bubble count accepted by the Float panel.
constexpr int32_t kBubbleLimit = 10000;

// In each template the last four numbers place a control. Labels sit at x 2 and fields at x 70,
// with rows 28 apart, so a new row must follow that spacing to avoid overlap.
const PLAT_CONTROL_TEMPLATE_TYPE kGive[] = {
    {PLAT_CLASS_STATIC, "Give:", ID_LABEL1, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_FIELD1, PANEL_LIST_STYLE, 0, 70, 2, 212, 24},
};

const PLAT_CONTROL_TEMPLATE_TYPE kHurt[] = {
    {PLAT_CLASS_STATIC, "Value:", ID_LABEL1, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_FIELD1, PANEL_EDIT_STYLE, kEditEx, 70, 2, 212, 24},
    {PLAT_CLASS_STATIC, "Type:", ID_LABEL2, SS_LEFT, 0, 2, 32, 64, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_FIELD2, PANEL_LIST_STYLE, 0, 70, 30, 212, 24},
};

const PLAT_CONTROL_TEMPLATE_TYPE kFloat[] = {
    {PLAT_CLASS_STATIC, "Speed:", ID_LABEL1, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_FIELD1, PANEL_EDIT_STYLE, kEditEx, 70, 2, 212, 24},
    {PLAT_CLASS_STATIC, "Bubbles:", ID_LABEL2, SS_LEFT, 0, 2, 32, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_FIELD2, PANEL_EDIT_STYLE, kEditEx, 70, 32, 212, 24},
    {PLAT_CLASS_STATIC, "Extension:", ID_LABEL3, SS_LEFT, 0, 2, 60, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_FIELD3, PANEL_EDIT_STYLE, kEditEx, 70, 60, 212, 24},
    {PLAT_CLASS_BUTTON, "Suck Up", ID_CHECK, PANEL_CHECK_STYLE, 0, 2, 88, 128, 24},
};

}  // namespace

int CEntityGive::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kGive, static_cast<int>(std::size(kGive)))) return 0;
    G_PanelFillItemList(hPanel, ID_FIELD1, nullptr, kDropHeight);
    // The list index is used as the item id. A Give with no item (255) shows item 0 selected, so
    // applying without a change stores item 0.
    G_ComboSelect(G_PanelItem(hPanel, ID_FIELD1), m_nItem == 255 ? 0 : m_nItem);
    return 1;
}

int CEntityGive::EditorApply(PLAT_HWND hPanel) {
    const int nItem = G_ComboSelection(G_PanelItem(hPanel, ID_FIELD1));
    // No selection (-1) or an index past the item count is refused, and the item is left
    // unchanged. The list's order must match the item ids.
    if (nItem < 0 || nItem >= ENTITY_ITEM_COUNT) {
        G_PanelRefuse(hPanel, "Please select a valid item to give the player.", "Entity Editor");
        return 0;
    }
    m_nItem = static_cast<uint8_t>(nItem);
    return 1;
}

void CEntityGive::EditorDestroyPanel(PLAT_HWND hPanel) {
    // The same template is needed so the same controls are found and removed.
    G_DestroyPanelControls(hPanel, kGive, static_cast<int>(std::size(kGive)));
}

int CEntityHurt::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kHurt, static_cast<int>(std::size(kHurt)))) return 0;
    G_PanelSetFloat(hPanel, ID_FIELD1, m_fValue);
    PLAT_HWND hType = G_PanelItem(hPanel, ID_FIELD2);
    G_ComboReset(hType);
    G_SetDropHeight(hType, kDropHeight);
    // The three names follow the HURT_TYPE order, because the list index is stored as the type.
    for (const char* sz : {"Points", "Percentage", "Auto-kill"}) G_ComboAdd(hType, sz);
    // A stored type beyond auto-kill selects nothing, so Apply refuses until a type is chosen.
    G_ComboSelect(hType, m_nHurtType <= HURT_TYPE_AUTO_KILL ? m_nHurtType : -1);
    return 1;
}

int CEntityHurt::EditorApply(PLAT_HWND hPanel) {
    float fValue = 0.0f;
    if (!G_PanelReadFloat(hPanel, ID_FIELD1, &fValue)) {
        G_PanelRefuse(hPanel, "Please enter a valid floating point value for the \"Hurt value\".");
        return 0;
    }
    // The value is stored before the type is checked, so a refused type still leaves the new value
    // in place.
    m_fValue = fValue;
    const int nType = G_ComboSelection(G_PanelItem(hPanel, ID_FIELD2));
    if (nType < HURT_TYPE_POINTS || nType > HURT_TYPE_AUTO_KILL) {
        G_PanelRefuse(hPanel, "Please select a valid type for the hurt value.", "Entity Editor");
        return 0;
    }
    m_nHurtType = static_cast<uint8_t>(nType);
    return 1;
}

void CEntityHurt::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kHurt, static_cast<int>(std::size(kHurt)));
}

int CEntityFloat::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kFloat, static_cast<int>(std::size(kFloat)))) return 0;
    G_PanelSetFloat(hPanel, ID_FIELD1, m_fRiseSpeed);
    G_PanelSetInt(hPanel, ID_FIELD2, m_nBubbles);
    G_PanelSetFloat(hPanel, ID_FIELD3, m_fExtension);
    G_PanelCheck(hPanel, ID_CHECK, m_bSuckUp != 0);
    return 1;
}

// Each field is stored as soon as it is read. A later refusal keeps the earlier fields changed;
// for example, a bad Bubbles entry still keeps the new rise speed.
int CEntityFloat::EditorApply(PLAT_HWND hPanel) {
    float fSpeed = 0.0f;
    if (!G_PanelReadFloat(hPanel, ID_FIELD1, &fSpeed)) {
        G_PanelRefuse(hPanel, "Please enter a valid floating point value for the \"Rise speed\".");
        return 0;
    }
    m_fRiseSpeed = fSpeed;
    int32_t nBubbles = 0;
    if (!G_PanelReadInt(hPanel, ID_FIELD2, &nBubbles)) {
        G_PanelRefuse(hPanel, "Please enter a valid integer value for the \"Bubbles\".");
        return 0;
    }
    // Accepted counts are 1 .. 9999. Entering 10000 shows the message, with the limit filled in
    // from kBubbleLimit.
    if (nBubbles <= 0 || nBubbles >= kBubbleLimit) {
        char sz[256];
        G_StrFormat("The value for \"Bubbles\" must be greater than 0 and less than %n", -1, sz, sizeof(sz), nullptr,
                    kBubbleLimit);
        G_PanelRefuse(hPanel, sz);
        return 0;
    }
    m_nBubbles = static_cast<uint32_t>(nBubbles);
    float fExtension = 0.0f;
    if (!G_PanelReadFloat(hPanel, ID_FIELD3, &fExtension)) {
        G_PanelRefuse(hPanel, "Please enter a valid floating point value for the \"Extension\".");
        return 0;
    }
    m_fExtension = fExtension;
    m_bSuckUp = G_PanelChecked(hPanel, ID_CHECK) ? 1 : 0;
    // The rise distance is recomputed as in Create: a box 4 high with extension 1.5 lets bubbles
    // rise 5.5.
    m_RiseSettings.fMaxDistance = (m_Box.max.y - m_Box.min.y) + m_fExtension;
    // When the particle system cannot be allocated, the settings are still kept and Apply succeeds
    // without resizing bubbles.
    if (M_EnsureParticles()) {
        m_pParticles->SetCount(m_nBubbles);
        m_pParticles->Reset();
    }
    return 1;
}

void CEntityFloat::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kFloat, static_cast<int>(std::size(kFloat)));
}
