// The Platform's and the Bounce's parameter panels in the entity editor.
#include <iterator>

#include "core/vxc_format.h"
#include "core/vxc_strfunc.h"
#include "game/entities/ent_platform.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor_panel.h"

namespace {

// Control IDs count up from PANEL_ID_BASE and both templates share them, so ShowFrames and
// ReadFrames serve either panel; ID_ROW2 labels the bind row on the Platform and the jump row on
// the Bounce.
enum : int {
    ID_MOVE = PANEL_ID_BASE,
    ID_START,
    ID_END_LABEL,
    ID_END,
    ID_LOOP,
    ID_ROW2,
    ID_BIND,
    ID_VELOCITY,
    ID_PEAK_LABEL,
    ID_PEAK,
    ID_START_ON_HIT,
    ID_REWIND,
    ID_WAIT_LABEL,
    ID_WAIT,
    ID_TOP_ONLY,
    ID_PROCESS,
};

constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
// Drop height given to the bind combo box in CEntityPlatform::EditorCreatePanel.
constexpr int kDropHeight = 100;
// Upper bound of the Bounce velocity that EditorApply accepts; the accepted range 0 to this value
// includes both ends.
constexpr float kMaxVelocity = 0.3f;

// Platform panel, one row per control: class, text, ID, style, extended style, then x, y, width
// and height. EditorCreatePanel and EditorDestroyPanel both walk the whole array.
const PLAT_CONTROL_TEMPLATE_TYPE kPlatform[] = {
    {PLAT_CLASS_STATIC, "Move:   Start:", ID_MOVE, SS_LEFT, 0, 2, 4, 100, 24},
    {PLAT_CLASS_EDIT, "", ID_START, PANEL_EDIT_STYLE, kEditEx, 104, 2, 48, 24},
    {PLAT_CLASS_STATIC, "End:", ID_END_LABEL, SS_LEFT, 0, 158, 4, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_END, PANEL_EDIT_STYLE, kEditEx, 192, 2, 48, 24},
    {PLAT_CLASS_BUTTON, "Loop", ID_LOOP, PANEL_CHECK_STYLE, 0, 246, 2, 52, 24},
    {PLAT_CLASS_STATIC, "Bind Mode:", ID_ROW2, SS_LEFT, 0, 2, 32, 100, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_BIND, PANEL_LIST_STYLE, 0, 104, 30, 136, 24},
    {PLAT_CLASS_BUTTON, "Start On Hit", ID_START_ON_HIT, PANEL_CHECK_STYLE, 0, 2, 58, 120, 24},
    {PLAT_CLASS_BUTTON, "Rewind", ID_REWIND, PANEL_CHECK_STYLE, 0, 124, 58, 170, 24},
    {PLAT_CLASS_STATIC, "Rewind Wait (# Frames):", ID_WAIT_LABEL, SS_LEFT, 0, 2, 86, 150, 24},
    {PLAT_CLASS_EDIT, "", ID_WAIT, PANEL_EDIT_STYLE, kEditEx, 154, 84, 48, 24},
    {PLAT_CLASS_BUTTON, "Collide Only On Top (Sidescroller Style)", ID_TOP_ONLY, PANEL_CHECK_STYLE, 0, 2, 110, 292, 22},
    {PLAT_CLASS_BUTTON, "Enable processing upon create", ID_PROCESS, PANEL_CHECK_STYLE, 0, 2, 132, 292, 22},
};

// Bounce panel in the same layout, with velocity and peak fields in place of the bind combo and
// without the top-only and process check boxes.
const PLAT_CONTROL_TEMPLATE_TYPE kBounce[] = {
    {PLAT_CLASS_STATIC, "Move:   Start:", ID_MOVE, SS_LEFT, 0, 2, 4, 100, 24},
    {PLAT_CLASS_EDIT, "", ID_START, PANEL_EDIT_STYLE, kEditEx, 104, 2, 48, 24},
    {PLAT_CLASS_STATIC, "End:", ID_END_LABEL, SS_LEFT, 0, 158, 4, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_END, PANEL_EDIT_STYLE, kEditEx, 192, 2, 48, 24},
    {PLAT_CLASS_BUTTON, "Loop", ID_LOOP, PANEL_CHECK_STYLE, 0, 246, 2, 52, 24},
    {PLAT_CLASS_STATIC, "Jump:     Vel:", ID_ROW2, SS_LEFT, 0, 2, 32, 100, 24},
    {PLAT_CLASS_EDIT, "", ID_VELOCITY, PANEL_EDIT_STYLE, kEditEx, 104, 30, 48, 24},
    {PLAT_CLASS_STATIC, "Top:", ID_PEAK_LABEL, SS_LEFT, 0, 158, 32, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_PEAK, PANEL_EDIT_STYLE, kEditEx, 192, 30, 48, 24},
    {PLAT_CLASS_BUTTON, "Start On Hit", ID_START_ON_HIT, PANEL_CHECK_STYLE, 0, 2, 58, 120, 24},
    {PLAT_CLASS_BUTTON, "Rewind (Suspend)", ID_REWIND, PANEL_CHECK_STYLE, 0, 124, 58, 170, 24},
    {PLAT_CLASS_STATIC, "Rewind wait (# frames):", ID_WAIT_LABEL, SS_LEFT, 0, 2, 86, 150, 24},
    {PLAT_CLASS_EDIT, "", ID_WAIT, PANEL_EDIT_STYLE, kEditEx, 154, 84, 48, 24},
};

// A frame field: non-empty, a signed whole number, 0 or more.
bool ReadFrame(PLAT_HWND hPanel, int nId, int32_t* pValue) {
    const std::string s = G_PanelText(hPanel, nId);
    int32_t n = 0;
    // Examples: "12" gives 12, while "-3" or "" give false and leave *pValue as it was; any
    // conversion result other than 1 is also refused.
    if (s.empty() || G_StrToSInt(s.c_str(), &n) != 1 || n < 0) return false;
    *pValue = n;
    return true;
}

// The three frame fields in their order with their messages; false after the refusal.
bool ReadFrames(PLAT_HWND hPanel, int32_t* pStart, int32_t* pEnd, int32_t* pWait) {
    // Fields are checked in start, end, wait order, stopping at the first bad one, so only one
    // refusal message appears.
    if (!ReadFrame(hPanel, ID_START, pStart)) {
        G_PanelRefuse(hPanel, "Start frame has an invalid frame value.");
        return false;
    }
    if (!ReadFrame(hPanel, ID_END, pEnd)) {
        G_PanelRefuse(hPanel, "End frame has an invalid frame value.");
        return false;
    }
    if (!ReadFrame(hPanel, ID_WAIT, pWait)) {
        G_PanelRefuse(hPanel, "Rewind wait has an invalid value.");
        return false;
    }
    return true;
}

// A bounce float: false after the format refusal; an unreadable number becomes 0.0 after its message.
bool ReadBounceFloat(PLAT_HWND hPanel, int nId, const char* szFormatText, float* pValue) {
    const std::string s = G_PanelText(hPanel, nId);
    if (G_PanelValueType(s) != 1) {
        G_PanelRefuse(hPanel, szFormatText);
        return false;
    }
    // The result is still true here, so in the Bounce's EditorApply a velocity of 0.0 then passes
    // the range check and is stored.
    if (G_StrToFloat(s.c_str(), pValue) != 1) {
        G_PanelRefuse(hPanel, "There was an internal error while saving your setting, the default value will be used.");
        *pValue = 0.0f;
    }
    return true;
}

// Fills the six fields common to both panels from the entity's parameters; a flag shows checked
// for any nonzero value.
void ShowFrames(PLAT_HWND hPanel, int32_t nStart, int32_t nEnd, int32_t nWait, uint8_t bLoop, uint8_t bStartOnHit,
                uint8_t bRewind) {
    G_PanelSetInt(hPanel, ID_START, nStart);
    G_PanelSetInt(hPanel, ID_END, nEnd);
    G_PanelSetInt(hPanel, ID_WAIT, nWait);
    G_PanelCheck(hPanel, ID_LOOP, bLoop != 0);
    G_PanelCheck(hPanel, ID_START_ON_HIT, bStartOnHit != 0);
    G_PanelCheck(hPanel, ID_REWIND, bRewind != 0);
}

}  // namespace

int CEntityPlatform::EditorCreatePanel(PLAT_HWND hPanel) {
    // Controls must exist before any field is set, so a failed creation returns 0 with the panel
    // unfilled.
    if (!G_CreatePanelControls(hPanel, kPlatform, static_cast<int>(std::size(kPlatform)))) return 0;
    ShowFrames(hPanel, m_nStartFrame, m_nEndFrame, m_nRewindWait, m_bLoop, m_bStartOnHit, m_bRewind);
    PLAT_HWND hBind = G_PanelItem(hPanel, ID_BIND);
    // The combo is emptied first so its three entries land at indexes 0, 1 and 2, matching
    // PLATFORM_BIND_NONE, STICKY and SLIPPERY.
    G_ComboReset(hBind);
    G_SetDropHeight(hBind, kDropHeight);
    for (const char* sz : {"No binding", "Sticky", "Slippery"}) G_ComboAdd(hBind, sz);
    // A stored bind mode above SLIPPERY, such as 5, shows no selection (-1) rather than an
    // out-of-range index.
    G_ComboSelect(hBind, m_nBindMode <= PLATFORM_BIND_SLIPPERY ? m_nBindMode : -1);
    G_PanelCheck(hPanel, ID_TOP_ONLY, m_bTopOnly != 0);
    G_PanelCheck(hPanel, ID_PROCESS, m_bProcessOnCreate != 0);
    return 1;
}

int CEntityPlatform::EditorApply(PLAT_HWND hPanel) {
    int32_t nStart = 0, nEnd = 0, nWait = 0;
    // Any bad frame field ends the apply with 0 before anything on the entity is changed.
    if (!ReadFrames(hPanel, &nStart, &nEnd, &nWait)) return 0;
    m_bLoop = G_PanelChecked(hPanel, ID_LOOP) ? 1 : 0;
    m_bStartOnHit = G_PanelChecked(hPanel, ID_START_ON_HIT) ? 1 : 0;
    m_bRewind = G_PanelChecked(hPanel, ID_REWIND) ? 1 : 0;
    m_bTopOnly = G_PanelChecked(hPanel, ID_TOP_ONLY) ? 1 : 0;
    m_bProcessOnCreate = G_PanelChecked(hPanel, ID_PROCESS) ? 1 : 0;
    // An object that uses a slope must keep equal start and end frames: 4 and 4 pass, 4 and 9 are
    // refused, and the frames and bind mode then stay unchanged.
    if (UsesSlope() && nStart != nEnd) {
        G_PanelRefuse(hPanel,
                      "Platforms which use slopes cannot be used as moving platforms.\nTo ensure the platform will not "
                      "be classified as moving, set the \"Start\" and \"End\" frames to the same value.");
        return 0;
    }
    m_nStartFrame = nStart;
    m_nEndFrame = nEnd;
    m_nRewindWait = nWait;
    const int nBind = G_ComboSelection(G_PanelItem(hPanel, ID_BIND));
    // No selection (a negative index) is stored as PLATFORM_BIND_NONE.
    m_nBindMode = static_cast<uint8_t>(nBind < 0 ? 0 : nBind);
    return 1;
}

void CEntityPlatform::EditorDestroyPanel(PLAT_HWND hPanel) {
    // Uses the same template and count as EditorCreatePanel, so the two must be changed together.
    G_DestroyPanelControls(hPanel, kPlatform, static_cast<int>(std::size(kPlatform)));
}

int CEntityBounce::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kBounce, static_cast<int>(std::size(kBounce)))) return 0;
    ShowFrames(hPanel, m_nStartFrame, m_nEndFrame, m_nRewindWait, m_bLoop, m_bStartOnHit, m_bRewind);
    G_PanelSetFloat(hPanel, ID_VELOCITY, m_fVelocity);
    G_PanelSetFloat(hPanel, ID_PEAK, m_fPeak);
    return 1;
}

int CEntityBounce::EditorApply(PLAT_HWND hPanel) {
    float fVelocity = 0.0f;
    // Fields are checked in velocity, peak, frames order, and each stage returns 0 at its first
    // refusal.
    if (!ReadBounceFloat(hPanel, ID_VELOCITY, "Please enter a valid floating point value for the \"Bounce velocity\".",
                         &fVelocity))
        return 0;
    // Examples: 0.3 passes, while 0.31 and -0.1 are refused with a message that prints both
    // bounds.
    if (fVelocity < 0.0f || fVelocity > kMaxVelocity) {
        char sz[256];
        G_StrFormat("The \"Bounce velocity\" must be set between %f and %f.", -1, sz, sizeof(sz), nullptr, 0.0f,
                    kMaxVelocity);
        G_PanelRefuse(hPanel, sz);
        return 0;
    }
    m_fVelocity = fVelocity;
    float fPeak = 0.0f;
    if (!ReadBounceFloat(hPanel, ID_PEAK, "Please enter a valid floating point value for the \"Bounce peak\".", &fPeak))
        return 0;
    // A negative peak is clamped rather than refused: -2.5 is stored as 0.0.
    m_fPeak = fPeak < 0.0f ? 0.0f : fPeak;
    int32_t nStart = 0, nEnd = 0, nWait = 0;
    if (!ReadFrames(hPanel, &nStart, &nEnd, &nWait)) return 0;
    m_bLoop = G_PanelChecked(hPanel, ID_LOOP) ? 1 : 0;
    m_bStartOnHit = G_PanelChecked(hPanel, ID_START_ON_HIT) ? 1 : 0;
    m_bRewind = G_PanelChecked(hPanel, ID_REWIND) ? 1 : 0;
    // Same slope rule as the Platform: only equal start and end frames are accepted for an object
    // that uses a slope.
    if (UsesSlope() && nStart != nEnd) {
        G_PanelRefuse(hPanel,
                      "Bounces which use slopes cannot be used as moving bounces.\nTo ensure the bounce will not be "
                      "classified as moving, set the \"Start\" and \"End\" frames to the same value.");
        return 0;
    }
    m_nStartFrame = nStart;
    m_nEndFrame = nEnd;
    m_nRewindWait = nWait;
    return 1;
}

void CEntityBounce::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kBounce, static_cast<int>(std::size(kBounce)));
}
