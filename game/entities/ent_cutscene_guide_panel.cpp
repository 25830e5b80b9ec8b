// The parameter panels of the Cutscene and the Guide in the entity editor. The Cutscene's message-text
// edit and message list are hooked by the editor; their key releases come to EditorProc.
#include <cstring>
#include <iterator>
#include <vector>

#include "core/vxc_string.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_camera.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_guide.h"
#include "game/tools/tool_dialog.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_entity_editor_panel.h"
#include "game/world/world_map.h"

namespace {

// Builds and reads the entity editor's parameter panels for the Cutscene and the Guide. For the
// Cutscene, EditorCreatePanel fills the controls from the entity, hooks the message-text edit and
// the message list, and keeps their original procedures in file statics. EditorProc then turns
// Enter in the text edit into a new "Frame: <n> | <text>" list line, and Delete in the list into
// removal of the selected line. EditorApply checks the keys, resolves the chosen camera, checks
// that the messages fit the parameter block and parses every list line back into the entity. The
// Guide panel shows and stores one multiline text.
enum : int {
    ID_CAMERA_LABEL = PANEL_ID_BASE,
    ID_CAMERA,
    ID_KEYS,
    ID_START,
    ID_END_LABEL,
    ID_END,
    ID_MSG,
    ID_FRAME,
    ID_TEXT_LABEL,
    ID_TEXT,
    ID_LIST,
    ID_GUIDE_LABEL,
    ID_GUIDE_TEXT,
};

// Sunken edge given to every edit control and to the message list.
constexpr uint32_t kEditEx = WS_EX_CLIENTEDGE;
constexpr int kFrameChars = 63;        // a longer frame text is refused
constexpr int kFrameReadChars = 62;    // what the classification reads of it
constexpr int kMessageChars = 1023;    // a longer message is refused
constexpr uint32_t kHeaderSize = 16;   // start, end, count, camera name length

// Each entry gives class, caption, id, style, extended style, then x, y, width and height; the
// Frame edit starts at "0".
const PLAT_CONTROL_TEMPLATE_TYPE kCutscene[] = {
    {PLAT_CLASS_STATIC, "Camera:", ID_CAMERA_LABEL, SS_LEFT, 0, 2, 4, 160, 24},
    {PLAT_CLASS_COMBOBOX, "", ID_CAMERA, PANEL_LIST_STYLE, 0, 96, 2, 134, 96},
    {PLAT_CLASS_STATIC, "Keys:  Start:", ID_KEYS, SS_LEFT, 0, 2, 30, 124, 24},
    {PLAT_CLASS_EDIT, "", ID_START, PANEL_EDIT_STYLE, kEditEx, 96, 28, 48, 24},
    {PLAT_CLASS_STATIC, "End:", ID_END_LABEL, SS_LEFT, 0, 148, 30, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_END, PANEL_EDIT_STYLE, kEditEx, 182, 28, 48, 24},
    {PLAT_CLASS_STATIC, "Msg:   Frame:", ID_MSG, SS_LEFT, 0, 2, 56, 124, 24},
    {PLAT_CLASS_EDIT, "0", ID_FRAME, PANEL_EDIT_STYLE, kEditEx, 96, 54, 48, 24},
    {PLAT_CLASS_STATIC, "Text:", ID_TEXT_LABEL, SS_LEFT, 0, 148, 56, 32, 24},
    {PLAT_CLASS_EDIT, "", ID_TEXT, PANEL_EDIT_STYLE, kEditEx, 182, 54, 117, 24},
    {PLAT_CLASS_LISTBOX, "", ID_LIST, WS_VSCROLL | WS_TABSTOP, kEditEx, 2, 80, 297, 64},
};

// The Guide edit takes Return as a line break and scrolls vertically, so the text may span many
// lines.
const PLAT_CONTROL_TEMPLATE_TYPE kGuide[] = {
    {PLAT_CLASS_STATIC, "Text:", ID_GUIDE_LABEL, SS_LEFT, 0, 2, 4, 64, 24},
    {PLAT_CLASS_EDIT, "", ID_GUIDE_TEXT, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP, kEditEx,
     38, 2, 248, 72},
};

// The procedures the hooked controls had (one panel exists at a time).
PLAT_WNDPROC s_pfnTextProc = nullptr;
PLAT_WNDPROC s_pfnListProc = nullptr;

// Bytes a stored string takes: its characters plus a terminator, or nothing when empty; "Hi" gives
// 3, "" gives 0.
uint32_t TextBytes(size_t n) { return n > 0 ? static_cast<uint32_t>(n) + 1u : 0u; }

// LB_GETTEXTLEN reports the length without the terminator, so the buffer gets one more byte; a
// failed query (negative) or an empty line gives an empty string.
std::string ListLine(PLAT_HWND hList, int i) {
    const PLAT_LRESULT n = G_PlatSendMessage(hList, LB_GETTEXTLEN, static_cast<PLAT_WPARAM>(i), 0);
    if (n <= 0) return std::string();
    std::vector<char> a(static_cast<size_t>(n) + 1, '\0');
    G_PlatSendMessage(hList, LB_GETTEXT, static_cast<PLAT_WPARAM>(i), reinterpret_cast<PLAT_LPARAM>(a.data()));
    return std::string(a.data());
}

// A message line "Frame: <frame> | <text>" into its frame and text; false without the markers.
bool ParseLine(const std::string& sLine, int32_t* pFrame, std::string* pText) {
    // The frame runs from after the first ": " to the next blank, and the text from after the
    // first " | "; "Frame: 12 | Hello" gives nFrom 7, frame "12" and text "Hello".
    const size_t nColon = sLine.find(": ");
    const size_t nBar = sLine.find(" | ");
    if (nColon == std::string::npos || nBar == std::string::npos) return false;
    const size_t nFrom = nColon + 2;
    size_t nBlank = sLine.find(' ', nFrom);
    if (nBlank == std::string::npos) nBlank = sLine.size();
    const std::string sFrame = sLine.substr(nFrom, nBlank - nFrom);
    int32_t nFrame = 0;
    // A frame that does not convert reads as 0 instead of failing the line.
    if (G_StrToSInt(sFrame.c_str(), &nFrame) != 1) nFrame = 0;
    *pFrame = nFrame;
    *pText = sLine.substr(nBar + 3);
    return true;
}

// Enter in the message-text edit: the frame and text become a new line of the list.
void AddMessageLine(PLAT_HWND hPanel) {
    // Checks run in order: frame length, empty text (ignored without a message), text length, then
    // the frame's classification; on any failure nothing is added and both edits keep their
    // contents.
    const std::string sFrame = G_PanelText(hPanel, ID_FRAME);
    if (sFrame.size() > static_cast<size_t>(kFrameChars)) {
        G_PanelRefuse(hPanel, "\"Message Frame\" invalid value.");
        return;
    }
    const std::string sText = G_PanelText(hPanel, ID_TEXT);
    if (sText.empty()) return;
    if (sText.size() > static_cast<size_t>(kMessageChars)) {
        G_PanelRefuse(hPanel, "\"Message String\" too many characters.");
        return;
    }
    // Only the first 62 characters are classified, and only a classification of 0 is accepted.
    if (G_PanelValueType(sFrame.substr(0, kFrameReadChars)) != 0) {
        G_PanelRefuse(hPanel, "\"Message Frame\" invalid value.");
        return;
    }
    // The same format EditorCreatePanel writes and ParseLine splits again in EditorApply.
    const std::string sLine = "Frame: " + sFrame + " | " + sText;
    G_PlatSendMessage(G_PanelItem(hPanel, ID_LIST), LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(sLine.c_str()));
    // Both edits are emptied only after the line is in the list, ready for the next message.
    G_PanelSetText(hPanel, ID_FRAME, "");
    G_PanelSetText(hPanel, ID_TEXT, "");
}

}  // namespace

// Returns 0 before any hook is installed when the controls cannot be created.
int CEntityCutscene::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kCutscene, static_cast<int>(std::size(kCutscene)))) return 0;
    // The hooks send the controls' messages to EditorProc; the returned procedures are where
    // EditorProc forwards everything it does not handle.
    s_pfnTextProc = G_HookEntityPanelControl(G_PanelItem(hPanel, ID_TEXT));
    s_pfnListProc = G_HookEntityPanelControl(G_PanelItem(hPanel, ID_LIST));

    PLAT_HWND hCamera = G_PanelItem(hPanel, ID_CAMERA);
    G_ComboReset(hCamera);
    // No map loaded counts the same as a map without cameras.
    CGameMap* pMap = g_bMapLoaded ? g_pGameMap : nullptr;
    const int32_t nCameras = pMap ? pMap->GetCameraCount() : 0;
    // Without cameras the combo holds one disabled placeholder, which EditorApply skips because
    // the map reports no cameras.
    if (nCameras <= 0) {
        G_ComboAdd(hCamera, "No Cameras Found");
        G_ComboSelect(hCamera, 0);
        G_PlatEnableWindow(hCamera, false);
    } else {
        int nSelect = 0;
        for (int32_t i = 0; i < nCameras; ++i) {
            CCamera* pCamera = pMap->GetCamera(i);
            const char* szName = pCamera ? pCamera->GetName() : "";
            G_ComboAdd(hCamera, szName);
            // A combo entry whose name matches the stored camera name is selected; with no stored
            // name or no match the first entry stays selected.
            if (nSelect == 0 && m_CameraName.GetLength() > 0 && G_StrCmp(szName, m_CameraName.CStr())) nSelect = i;
        }
        G_ComboSelect(hCamera, nSelect);
    }
    G_PanelSetInt(hPanel, ID_START, m_nStartKey);
    G_PanelSetInt(hPanel, ID_END, m_nEndKey);
    PLAT_HWND hList = G_PanelItem(hPanel, ID_LIST);
    G_PlatSendMessage(hList, LB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; m_pMessages && i < m_nMessageCount; ++i) {
        CString line("Frame: ");
        line += m_pMessages[i].nFrame;
        line += " | ";
        line += m_pMessages[i].text;
        G_PlatSendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(line.CStr()));
    }
    return 1;
}

PLAT_LRESULT CEntityCutscene::EditorProc(PLAT_HWND, PLAT_HWND hControl, uint32_t nMessage, PLAT_WPARAM wParam,
                                         PLAT_LPARAM lParam) {
    // The panel is the control's parent, and AddMessageLine reads the frame and text edits through
    // it.
    const int nId = G_PlatGetDlgCtrlID(hControl);
    PLAT_HWND hPanel = G_PlatGetParent(hControl);
    // Handled keys return 0 and never reach the original procedure.
    if (nId == ID_TEXT && nMessage == WM_KEYUP && wParam == VK_RETURN) {
        AddMessageLine(hPanel);
        return 0;
    }
    if (nId == ID_LIST && nMessage == WM_KEYUP && wParam == VK_DELETE) {
        // LB_GETCURSEL gives a negative value when nothing is selected, and then nothing is
        // deleted.
        const PLAT_LRESULT nSelected = G_PlatSendMessage(hControl, LB_GETCURSEL, 0, 0);
        if (nSelected >= 0) G_PlatSendMessage(hControl, LB_DELETESTRING, static_cast<PLAT_WPARAM>(nSelected), 0);
        return 0;
    }
    // Messages of other controls, or arriving after EditorDestroyPanel cleared the statics, go to
    // the default procedure.
    PLAT_WNDPROC pfnOld = nId == ID_TEXT ? s_pfnTextProc : nId == ID_LIST ? s_pfnListProc : nullptr;
    return pfnOld ? G_PlatCallWindowProc(pfnOld, hControl, nMessage, wParam, lParam)
                  : G_PlatDefWindowProc(hControl, nMessage, wParam, lParam);
}

int CEntityCutscene::EditorApply(PLAT_HWND hPanel) {
    int32_t n = 0;
    // The start key is stored before the end key is read, so a refused end value leaves the new
    // start in place.
    if (!G_PanelReadInt(hPanel, ID_START, &n)) {
        G_PanelRefuse(hPanel, "\"Start Frame\" has an invalid value.");
        return 0;
    }
    m_nStartKey = n;
    if (!G_PanelReadInt(hPanel, ID_END, &n)) {
        G_PanelRefuse(hPanel, "\"End Frame\" has an invalid value.");
        return 0;
    }
    m_nEndKey = n;
    CGameMap* pMap = g_bMapLoaded ? g_pGameMap : nullptr;
    PLAT_HWND hCamera = G_PanelItem(hPanel, ID_CAMERA);
    const int nCamera = G_ComboSelection(hCamera);
    // The index stays -1 without a map, without cameras or without a selection; the stored name is
    // then left as it was.
    m_nCameraIndex = -1;
    if (pMap && pMap->GetCameraCount() > 0 && nCamera >= 0) {
        // The selected entry's text is read back, and the index becomes the first map camera
        // carrying that name.
        const PLAT_LRESULT nLength = G_PlatSendMessage(hCamera, CB_GETLBTEXTLEN, static_cast<PLAT_WPARAM>(nCamera), 0);
        std::vector<char> a(static_cast<size_t>(nLength > 0 ? nLength : 0) + 1, '\0');
        G_PlatSendMessage(hCamera, CB_GETLBTEXT, static_cast<PLAT_WPARAM>(nCamera), reinterpret_cast<PLAT_LPARAM>(a.data()));
        m_CameraName = a.data();
        for (int32_t i = 0; i < pMap->GetCameraCount(); ++i) {
            CCamera* pCamera = pMap->GetCamera(i);
            if (pCamera && G_StrCmp(pCamera->GetName(), a.data())) {
                m_nCameraIndex = i;
                break;
            }
        }
    }

    PLAT_HWND hList = G_PanelItem(hPanel, ID_LIST);
    const int nLines = static_cast<int>(G_PlatSendMessage(hList, LB_GETCOUNT, 0, 0));
    std::vector<std::string> aLines;
    // Example: camera "Cam1" gives 16 + 5 = 21; a line "Frame: 10 | Hi" adds 8 + 3 = 11, 32 in
    // all; a line without " | " adds 8.
    uint64_t nBlock = kHeaderSize + TextBytes(static_cast<size_t>(m_CameraName.GetLength()));
    for (int i = 0; i < nLines; ++i) {
        aLines.push_back(ListLine(hList, i));
        const size_t nBar = aLines.back().find(" | ");
        nBlock += 8u + TextBytes(nBar == std::string::npos ? 0 : aLines.back().size() - nBar - 3);
    }
    // The block's size is kept in 16 bits; a longer one could not be saved.
    if (nBlock > CUTSCENE_MAX_PARAMS_SIZE) {
        G_PanelRefuse(hPanel, "The cutscene's messages must fit in 65535 bytes of parameters.");
        return 0;
    }
    // The stored messages are replaced only after the size check has passed.
    if (!M_AllocMessages(nLines)) return 0;
    for (int i = 0; i < nLines; ++i) {
        int32_t nFrame = 0;
        std::string sText;
        // A line without the markers ends the apply with 0, after the keys and camera were already
        // stored.
        if (!ParseLine(aLines[static_cast<size_t>(i)], &nFrame, &sText)) return 0;
        m_pMessages[i].nFrame = nFrame;
        m_pMessages[i].text = sText.c_str();
    }
    // Cleared only once every value has been stored.
    m_bStarted = 0;
    return 1;
}

// Clearing the saved procedures makes EditorProc fall back to the default procedure for any late
// message.
void CEntityCutscene::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kCutscene, static_cast<int>(std::size(kCutscene)));
    s_pfnTextProc = nullptr;
    s_pfnListProc = nullptr;
}

int CEntityGuide::EditorCreatePanel(PLAT_HWND hPanel) {
    if (!G_CreatePanelControls(hPanel, kGuide, static_cast<int>(std::size(kGuide)))) return 0;
    // Nothing is written when the entity has no text, so the edit stays empty.
    if (m_szText && m_nTextLength > 0) {
        CString text(m_szText);
        // A multiline edit control breaks lines on "\r\n", so stored line feeds are widened for
        // display.
        text.Replace("\n", "\r\n");
        G_PanelSetText(hPanel, ID_GUIDE_TEXT, text.CStr());
    }
    return 1;
}

int CEntityGuide::EditorApply(PLAT_HWND hPanel) {
    // The text is taken as the edit holds it, "\r\n" line breaks included.
    const std::string sText = G_PanelText(hPanel, ID_GUIDE_TEXT);
    // The stored block holds the text, its terminator and a five-byte head within 65000 bytes.
    if (sText.size() + 1 > GUIDE_MAX_BLOCK - GUIDE_MIN_BLOCK) {
        G_PanelRefuse(hPanel, "The guide's text must fit in 65000 bytes of parameters.");
        return 0;
    }
    // A SetText result other than 1 fails the apply.
    const int nResult = SetText(sText.c_str());
    if (nResult != 1) return 0;
    // An empty text also gets M_SplitPages called here, in addition to SetText.
    if (sText.empty()) M_SplitPages();
    return 1;
}

void CEntityGuide::EditorDestroyPanel(PLAT_HWND hPanel) {
    G_DestroyPanelControls(hPanel, kGuide, static_cast<int>(std::size(kGuide)));
}
