// The parameter panels of the Checkpoint, Door, Exit Point and Teleport in the entity editor.
#include <cstring>
#include <iterator>

#include "core/vxc_strfunc.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_points.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor_panel.h"

namespace {

enum : int {
    ID_BEFORE = PANEL_ID_BASE,
    ID_BEFORE_START,
    ID_BEFORE_END_LABEL,
    ID_BEFORE_END,
    ID_BEFORE_LOOP,
    ID_AFTER,
    ID_AFTER_START,
    ID_AFTER_END_LABEL,
    ID_AFTER_END,
    ID_AFTER_LOOP,
    ID_SPAWN_LABEL,
    ID_SPAWN,
    ID_REQUIRES_KEY,
    ID_INVISIBLE,
    ID_PIPE,
    ID_MAP_LABEL,
    ID_MAP,
};

// Extended style of every edit box in the tables below; the other controls pass 0.
constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
// Names are kept with a one-byte length that counts the terminator.
constexpr size_t kNameLimit = 255;

// The Door's table; the Checkpoint's panel is its first kLoopControls rows.
const PLAT_CONTROL_TEMPLATE_TYPE kDoor[] = {
    {PLAT_CLASS_STATIC, "Before:   Start:", ID_BEFORE, SS_LEFT, 0, 2, 4, 100, 24},
    {PLAT_CLASS_EDIT, "", ID_BEFORE_START, PANEL_EDIT_STYLE, kEditEx, 104, 2, 48, 24},
    {PLAT_CLASS_STATIC, "End:", ID_BEFORE_END_LABEL, SS_LEFT, 0, 158, 4, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_BEFORE_END, PANEL_EDIT_STYLE, kEditEx, 192, 2, 48, 24},
    {PLAT_CLASS_BUTTON, "Loop", ID_BEFORE_LOOP, PANEL_CHECK_STYLE, 0, 246, 2, 52, 24},
    {PLAT_CLASS_STATIC, "After:      Start:", ID_AFTER, SS_LEFT, 0, 2, 32, 100, 24},
    {PLAT_CLASS_EDIT, "", ID_AFTER_START, PANEL_EDIT_STYLE, kEditEx, 104, 30, 48, 24},
    {PLAT_CLASS_STATIC, "End:", ID_AFTER_END_LABEL, SS_LEFT, 0, 158, 32, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_AFTER_END, PANEL_EDIT_STYLE, kEditEx, 192, 30, 48, 24},
    {PLAT_CLASS_BUTTON, "Loop", ID_AFTER_LOOP, PANEL_CHECK_STYLE, 0, 246, 30, 52, 24},
    {PLAT_CLASS_STATIC, "Spawn At:", ID_SPAWN_LABEL, SS_LEFT, 0, 2, 60, 100, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_SPAWN, PANEL_LIST_STYLE, 0, 104, 58, 136, 24},
    {PLAT_CLASS_BUTTON, "Requires Key?", ID_REQUIRES_KEY, PANEL_CHECK_STYLE, 0, 2, 86, 150, 24},
};
// Count of leading kDoor rows, from the Before label through the After Loop box, that make up the
// Checkpoint's panel. Create and destroy both pass it, so they must agree, and any row moved in
// front of the Spawn At label would also appear on the Checkpoint's panel.
constexpr int kLoopControls = 10;

const PLAT_CONTROL_TEMPLATE_TYPE kExitPoint[] = {
    {PLAT_CLASS_STATIC, "Map:", ID_MAP_LABEL, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_MAP, PANEL_EDIT_STYLE, kEditEx, 70, 2, 212, 24},
};

const PLAT_CONTROL_TEMPLATE_TYPE kTeleport[] = {
    {PLAT_CLASS_STATIC, "Spawn At:", ID_SPAWN_LABEL, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_SPAWN, PANEL_LIST_STYLE, 0, 70, 2, 212, 24},
    {PLAT_CLASS_BUTTON, "Invisible?", ID_INVISIBLE, PANEL_CHECK_STYLE, 0, 2, 32, 128, 24},
    {PLAT_CLASS_BUTTON, "Pipe Enter?", ID_PIPE, PANEL_CHECK_STYLE, 0, 2, 60, 128, 24},
};

// Writes the six loop controls from the fields; a loop flag checks its box when it is nonzero.
void ShowLoops(PLAT_HWND hPanel, const ENTITY_LOOPS_TYPE& loops) {
    G_PanelSetInt(hPanel, ID_BEFORE_START, loops.nBeforeStart);
    G_PanelSetInt(hPanel, ID_BEFORE_END, loops.nBeforeEnd);
    G_PanelCheck(hPanel, ID_BEFORE_LOOP, loops.bBeforeLoop != 0);
    G_PanelSetInt(hPanel, ID_AFTER_START, loops.nAfterStart);
    G_PanelSetInt(hPanel, ID_AFTER_END, loops.nAfterEnd);
    G_PanelCheck(hPanel, ID_AFTER_LOOP, loops.bAfterLoop != 0);
}

// The four frames and two loop flags; false after the refusal (nothing written then).
bool ApplyLoops(PLAT_HWND hPanel, ENTITY_LOOPS_TYPE* pLoops) {
    // Each frame edit is paired with its refusal text, and this order fixes which index of an
    // receives each value below.
    static constexpr struct {
        int nId;
        const char* szText;
    } kFrames[] = {{ID_BEFORE_START, "Begin start frame has an invalid frame value."},
                   {ID_BEFORE_END, "Begin end frame has an invalid frame value."},
                   {ID_AFTER_START, "Hit start frame has an invalid frame value."},
                   {ID_AFTER_END, "Hit end frame has an invalid frame value."}};
    // Values are parsed here first, so a refusal leaves *pLoops untouched; the struct is written
    // only after all four pass.
    int32_t an[4] = {};
    for (int k = 0; k < 4; ++k) {
        const std::string s = G_PanelText(hPanel, kFrames[k].nId);
        // Empty text, text that G_StrToSInt does not accept with a result of 1, and negative
        // numbers are refused; "-3", for instance, parses but is refused. Fields are checked in
        // table order, so only the first bad one is reported.
        if (s.empty() || G_StrToSInt(s.c_str(), &an[k]) != 1 || an[k] < 0) {
            G_PanelRefuse(hPanel, kFrames[k].szText);
            return false;
        }
    }
    pLoops->bBeforeLoop = G_PanelChecked(hPanel, ID_BEFORE_LOOP) ? 1 : 0;
    pLoops->bAfterLoop = G_PanelChecked(hPanel, ID_AFTER_LOOP) ? 1 : 0;
    pLoops->nBeforeStart = an[0];
    pLoops->nBeforeEnd = an[1];
    pLoops->nAfterStart = an[2];
    pLoops->nAfterEnd = an[3];
    return true;
}

// True, after showing szText, when szName has 255 characters or more. The terminator is counted in
// a one-byte length, so 254 characters (255 bytes) is the longest name that fits. A null name
// passes.
bool NameTooLong(PLAT_HWND hPanel, const char* szName, const char* szText) {
    if (!szName || std::strlen(szName) < kNameLimit) return false;
    G_PanelRefuse(hPanel, szText);
    return true;
}

constexpr const char* kSpawnTooLong = "\"Spawn At\" must be less than 255 chars";

}  // namespace

// Creates only the first kLoopControls rows; if creation fails it returns 0 and fills no control.
int CEntityCheckpoint::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kDoor, kLoopControls)) return 0;
    ShowLoops(hPanel, m_Loops);
    return 1;
}

int CEntityCheckpoint::EditorApply(PLAT_HWND hPanel) { return ApplyLoops(hPanel, &m_Loops) ? 1 : 0; }

// Destroys the same rows the create call made.
void CEntityCheckpoint::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kDoor, kLoopControls);
}

// Builds every row, then fills the loops, the spawn list given the current target name, and the
// key box.
int CEntityDoor::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kDoor, static_cast<int>(std::size(kDoor)))) return 0;
    ShowLoops(hPanel, m_Loops);
    G_PanelFillSpawnList(hPanel, ID_SPAWN, m_szSpawnName);
    G_PanelCheck(hPanel, ID_REQUIRES_KEY, m_bRequiresKey != 0);
    return 1;
}

// The loops are applied first and stay applied even when the spawn name is then refused with 0.
int CEntityDoor::EditorApply(PLAT_HWND hPanel) {
    if (!ApplyLoops(hPanel, &m_Loops)) return 0;
    int32_t nSpawn = -1;
    const char* szName = nullptr;
    const bool bSelected = G_PanelSelectedSpawn(hPanel, ID_SPAWN, &nSpawn, &szName);
    if (bSelected && NameTooLong(hPanel, szName, kSpawnTooLong)) return 0;
    // The old index is dropped before the selection is looked at, so with no entry selected the
    // door has index -1 and the method returns 1 here.
    m_nSpawnIndex = -1;
    if (!bSelected) return 1;
    m_nSpawnIndex = nSpawn;
    // Any result of SetSpawnName other than 1 is passed back as is, and the key box is then not
    // read.
    const int nResult = SetSpawnName(szName);
    if (nResult != 1) return nResult;
    m_bRequiresKey = G_PanelChecked(hPanel, ID_REQUIRES_KEY) ? 1 : 0;
    return 1;
}

void CEntityDoor::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kDoor, static_cast<int>(std::size(kDoor)));
}

int CEntityExitPoint::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kExitPoint, static_cast<int>(std::size(kExitPoint)))) return 0;
    G_PanelSetText(hPanel, ID_MAP, m_szMapName);
    return 1;
}

// The map text is limited like a spawn name; any result of SetMapName other than 1 becomes 0.
int CEntityExitPoint::EditorApply(PLAT_HWND hPanel) {
    const std::string sMap = G_PanelText(hPanel, ID_MAP);
    if (NameTooLong(hPanel, sMap.c_str(), "\"Map\" must be less than 255 chars")) return 0;
    return SetMapName(sMap.c_str()) == 1 ? 1 : 0;
}

void CEntityExitPoint::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kExitPoint, static_cast<int>(std::size(kExitPoint)));
}

int CEntityTeleport::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kTeleport, static_cast<int>(std::size(kTeleport)))) return 0;
    G_PanelFillSpawnList(hPanel, ID_SPAWN, m_szSpawnName);
    G_PanelCheck(hPanel, ID_INVISIBLE, m_bInvisible != 0);
    G_PanelCheck(hPanel, ID_PIPE, m_bPipeEnter != 0);
    return 1;
}

// Follows the Door's apply step for step, without the loops: the index is reset, a selected name
// is length-checked and stored, then both check boxes are read.
int CEntityTeleport::EditorApply(PLAT_HWND hPanel) {
    int32_t nSpawn = -1;
    const char* szName = nullptr;
    const bool bSelected = G_PanelSelectedSpawn(hPanel, ID_SPAWN, &nSpawn, &szName);
    if (bSelected && NameTooLong(hPanel, szName, kSpawnTooLong)) return 0;
    m_nSpawnIndex = -1;
    if (!bSelected) return 1;
    m_nSpawnIndex = nSpawn;
    const int nResult = SetSpawnName(szName);
    if (nResult != 1) return nResult;
    m_bInvisible = G_PanelChecked(hPanel, ID_INVISIBLE) ? 1 : 0;
    m_bPipeEnter = G_PanelChecked(hPanel, ID_PIPE) ? 1 : 0;
    return 1;
}

void CEntityTeleport::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kTeleport, static_cast<int>(std::size(kTeleport)));
}
