// Common dialogs and message boxes over GTK, run modally with the system's own message loop.
#include "platform/plat_dialog.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/plat_file.h"
#include "platform/plat_window_impl.h"

namespace {

PLAT_DIALOG_HOOK s_pfnHook = nullptr;

struct RUN_STATE {
    bool bDone = false;
    bool bGone = false;  // destroyed while it ran (its owner went, or the display)
    int nResponse = GTK_RESPONSE_NONE;
};

void P_OnResponse(GtkDialog*, gint nResponse, gpointer p) {
    RUN_STATE* pState = static_cast<RUN_STATE*>(p);
    pState->bDone = true;
    pState->nResponse = nResponse;
}

// Escape and the close box come as a delete event. The dialog has answered it with the response
// GTK_RESPONSE_DELETE_EVENT already; left to GTK, the event would then destroy the dialog under the code
// that still reads and destroys it. It stays, and the caller takes the response as a cancel.
gboolean P_OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer p) {
    RUN_STATE* pState = static_cast<RUN_STATE*>(p);
    if (!pState->bDone) {  // a dialog that did not answer the event: a cancel all the same
        pState->bDone = true;
        pState->nResponse = GTK_RESPONSE_DELETE_EVENT;
    }
    return TRUE;
}

void P_OnDestroy(GtkWidget*, gpointer p) {
    RUN_STATE* pState = static_cast<RUN_STATE*>(p);
    pState->bDone = true;
    pState->bGone = true;
}

// A dialog run modally: it holds a reference of its own to the dialog, so that whatever destroys the
// dialog meanwhile, the object stays valid until the runner is done with it; it destroys the dialog once.
class CModalRun {
public:
    explicit CModalRun(GtkWidget* pDialog) : m_pDialog(pDialog) { g_object_ref(m_pDialog); }
    ~CModalRun() {
        g_signal_handlers_disconnect_matched(m_pDialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &m_State);
        if (!m_State.bGone) gtk_widget_destroy(m_pDialog);
        g_object_unref(m_pDialog);
    }
    CModalRun(const CModalRun&) = delete;
    CModalRun& operator=(const CModalRun&) = delete;

    // Runs the dialog while the system's messages keep flowing to the other windows; a quit message ends
    // it (as a cancel) and is posted again for the outer loop. The response, GTK_RESPONSE_DELETE_EVENT
    // for Escape and the close box, GTK_RESPONSE_NONE for a dialog destroyed meanwhile.
    int Run(PLAT_HWND hOwner);
    // True when the dialog can still be read (it was not destroyed meanwhile).
    bool Readable() const { return !m_State.bGone; }

private:
    GtkWidget* m_pDialog;
    RUN_STATE m_State;
};

int CModalRun::Run(PLAT_HWND hOwner) {
    GtkWidget* pDialog = m_pDialog;
    PLAT_HWND hTop = hOwner;
    while (hTop && hTop->nHost == PLAT_HOST_GTK_CHILD) hTop = hTop->hParent;
    if (hTop && G_PlatIsWindow(hTop) && hTop->pGtkWindow) gtk_window_set_transient_for(GTK_WINDOW(pDialog), GTK_WINDOW(hTop->pGtkWindow));
    gtk_window_set_modal(GTK_WINDOW(pDialog), TRUE);
    RUN_STATE& state = m_State;
    g_signal_connect(pDialog, "response", G_CALLBACK(P_OnResponse), &state);
    // After the dialog's own handler, which gives the response.
    g_signal_connect_after(pDialog, "delete-event", G_CALLBACK(P_OnDeleteEvent), &state);
    g_signal_connect(pDialog, "destroy", G_CALLBACK(P_OnDestroy), &state);
    gtk_widget_show_all(pDialog);
    gtk_window_present(GTK_WINDOW(pDialog));
    bool bQuit = false;
    int nQuitCode = 0;
    while (!state.bDone) {
        PLAT_MSG_TYPE msg;
        while (!state.bDone && G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.nMessage == WM_QUIT) {
                bQuit = true;
                nQuitCode = static_cast<int>(msg.wParam);
                state.bDone = true;
                break;
            }
            G_PlatTranslateMessage(&msg);
            G_PlatDispatchMessage(&msg);
        }
        if (!state.bDone) G_PlatWaitMessage(100);
    }
    if (bQuit) {
        G_PlatPostQuitMessage(nQuitCode);
        return GTK_RESPONSE_CANCEL;
    }
    return state.bGone ? GTK_RESPONSE_NONE : state.nResponse;
}

// A case-insensitive glob for GTK ("*.v3d" matches "A.V3D" too).
std::string P_NoCasePattern(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (isalpha(static_cast<unsigned char>(c))) {
            r += '[';
            r += static_cast<char>(tolower(static_cast<unsigned char>(c)));
            r += static_cast<char>(toupper(static_cast<unsigned char>(c)));
            r += ']';
        } else {
            r += c;
        }
    }
    return r;
}

void P_AddFilters(GtkFileChooser* pChooser, const char* szFilter) {
    PLAT_FILTER_ENTRY_TYPE aEntries[64];
    int n = G_PlatParseFilter(szFilter, aEntries, 64);
    for (int i = 0; i < n; ++i) {
        GtkFileFilter* pFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(pFilter, P_PlatToUtf8(aEntries[i].szName).c_str());
        std::string sPatterns = aEntries[i].szPatterns;
        size_t nStart = 0;
        while (nStart <= sPatterns.size()) {
            size_t nEnd = sPatterns.find(';', nStart);
            if (nEnd == std::string::npos) nEnd = sPatterns.size();
            std::string sOne = sPatterns.substr(nStart, nEnd - nStart);
            while (!sOne.empty() && sOne.front() == ' ') sOne.erase(0, 1);
            while (!sOne.empty() && sOne.back() == ' ') sOne.pop_back();
            if (sOne == "*.*") sOne = "*";
            if (!sOne.empty()) gtk_file_filter_add_pattern(pFilter, P_NoCasePattern(P_PlatToUtf8(sOne.c_str())).c_str());
            nStart = nEnd + 1;
        }
        gtk_file_chooser_add_filter(pChooser, pFilter);
    }
}

int P_FileDialog(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    GtkFileChooserAction nAction = pRequest->nKind == PLAT_DIALOG_OPEN   ? GTK_FILE_CHOOSER_ACTION_OPEN
                                   : pRequest->nKind == PLAT_DIALOG_SAVE ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                         : GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    const char* szAccept = nAction == GTK_FILE_CHOOSER_ACTION_OPEN ? "_Open" : nAction == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Select";
    GtkWidget* pDialog = gtk_file_chooser_dialog_new(P_PlatToUtf8(pRequest->szTitle).c_str(), nullptr, nAction, "_Cancel",
                                                     GTK_RESPONSE_CANCEL, szAccept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* pChooser = GTK_FILE_CHOOSER(pDialog);
    gtk_file_chooser_set_local_only(pChooser, TRUE);
    if (nAction == GTK_FILE_CHOOSER_ACTION_SAVE)
        gtk_file_chooser_set_do_overwrite_confirmation(pChooser, (pRequest->nFlags & OFN_OVERWRITEPROMPT) != 0);
    if (pRequest->szInitialDir && pRequest->szInitialDir[0]) {
        std::string sDir = G_PlatResolvePath(pRequest->szInitialDir);
        gtk_file_chooser_set_current_folder(pChooser, sDir.c_str());
    }
    if (pRequest->szFilter) P_AddFilters(pChooser, pRequest->szFilter);
    CModalRun run(pDialog);
    if (run.Run(pRequest->hOwner) == GTK_RESPONSE_ACCEPT && run.Readable()) {
        gchar* szName = gtk_file_chooser_get_filename(pChooser);
        if (szName) {
            std::string sPath = G_PlatFromPosixPath(szName);
            g_free(szName);
            if (sPath.size() < sizeof(pAnswer->szPath)) {
                memcpy(pAnswer->szPath, sPath.c_str(), sPath.size() + 1);
                pAnswer->nResult = 1;
            }
        }
    }
    return pAnswer->nResult;
}

uint32_t P_FromRgba(const GdkRGBA& c) {
    auto to8 = [](double v) { return static_cast<uint32_t>(v <= 0.0 ? 0 : v >= 1.0 ? 255 : v * 255.0 + 0.5); };
    return to8(c.red) | (to8(c.green) << 8) | (to8(c.blue) << 16);
}

GdkRGBA P_ToRgba(uint32_t n) {
    GdkRGBA c = {(n & 0xFF) / 255.0, ((n >> 8) & 0xFF) / 255.0, ((n >> 16) & 0xFF) / 255.0, 1.0};
    return c;
}

int P_ColorDialog(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    GtkWidget* pDialog = gtk_color_chooser_dialog_new(P_PlatToUtf8(pRequest->szTitle ? pRequest->szTitle : "Color").c_str(), nullptr);
    GtkColorChooser* pChooser = GTK_COLOR_CHOOSER(pDialog);
    gtk_color_chooser_set_use_alpha(pChooser, FALSE);
    if (pRequest->pCustomColors) {
        GdkRGBA aColors[16];
        for (int i = 0; i < 16; ++i) aColors[i] = P_ToRgba(pRequest->pCustomColors[i]);
        gtk_color_chooser_add_palette(pChooser, GTK_ORIENTATION_HORIZONTAL, 8, 16, aColors);
    }
    GdkRGBA start = P_ToRgba(pRequest->nColor);
    gtk_color_chooser_set_rgba(pChooser, &start);
    CModalRun run(pDialog);
    if (run.Run(pRequest->hOwner) == GTK_RESPONSE_OK && run.Readable()) {
        GdkRGBA chosen;
        gtk_color_chooser_get_rgba(pChooser, &chosen);
        pAnswer->nColor = P_FromRgba(chosen);
        pAnswer->nResult = 1;
    }
    return pAnswer->nResult;
}

}  // namespace

void G_PlatSetDialogHook(PLAT_DIALOG_HOOK pfnHook) { s_pfnHook = pfnHook; }

int G_PlatParseFilter(const char* szFilter, PLAT_FILTER_ENTRY_TYPE* pEntries, int nMax) {
    if (!szFilter || !pEntries) return 0;
    int n = 0;
    const char* p = szFilter;
    while (n < nMax && *p) {
        const char* szName = p;
        p += strlen(p) + 1;
        if (!*p) break;
        pEntries[n].szName = szName;
        pEntries[n].szPatterns = p;
        ++n;
        p += strlen(p) + 1;
    }
    return n;
}

int G_PlatRunDialog(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    if (!pRequest || !pAnswer) return 0;
    memset(pAnswer, 0, sizeof(*pAnswer));
    pAnswer->nColor = pRequest->nColor;
    if (s_pfnHook) {
        s_pfnHook(pRequest, pAnswer);
        pAnswer->szPath[sizeof(pAnswer->szPath) - 1] = '\0';
        return pAnswer->nResult;
    }
    if (!P_PlatEnsureGtk()) return 0;
    switch (pRequest->nKind) {
        case PLAT_DIALOG_OPEN:
        case PLAT_DIALOG_SAVE:
        case PLAT_DIALOG_FOLDER: return P_FileDialog(pRequest, pAnswer);
        case PLAT_DIALOG_COLOR: return P_ColorDialog(pRequest, pAnswer);
        default: return 0;
    }
}

int G_PlatMessageBox(PLAT_HWND hOwner, const char* szText, const char* szCaption, uint32_t nType) {
    PLAT_DIALOG_REQUEST_TYPE request = {};
    request.nKind = PLAT_DIALOG_MESSAGE;
    request.hOwner = hOwner;
    request.szTitle = szCaption ? szCaption : "Error";
    request.szText = szText ? szText : "";
    request.nFlags = nType;
    if (s_pfnHook) {
        PLAT_DIALOG_ANSWER_TYPE answer = {};
        s_pfnHook(&request, &answer);
        return answer.nResult;
    }
    if (!P_PlatEnsureGtk()) return 0;
    GtkMessageType nIcon = GTK_MESSAGE_OTHER;
    switch (nType & MB_ICONMASK) {
        case MB_ICONERROR: nIcon = GTK_MESSAGE_ERROR; break;
        case MB_ICONQUESTION: nIcon = GTK_MESSAGE_QUESTION; break;
        case MB_ICONWARNING: nIcon = GTK_MESSAGE_WARNING; break;
        case MB_ICONINFORMATION: nIcon = GTK_MESSAGE_INFO; break;
        default: break;
    }
    GtkWidget* pDialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, nIcon, GTK_BUTTONS_NONE, "%s", P_PlatToUtf8(request.szText).c_str());
    gtk_window_set_title(GTK_WINDOW(pDialog), P_PlatToUtf8(request.szTitle).c_str());
    // The toolkit names the kind but shows no picture of it: the system's icon stands left of the text.
    if (GdkPixbuf* pIcon = P_PlatMessageIcon(nType & MB_ICONMASK)) {
        GtkWidget* pImage = gtk_image_new_from_pixbuf(pIcon);
        g_object_unref(pIcon);
        gtk_widget_set_valign(pImage, GTK_ALIGN_START);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(pDialog), pImage);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    struct BUTTON {
        const char* szLabel;
        int nId;
    };
    BUTTON aButtons[3] = {};
    int nButtons = 0;
    switch (nType & MB_TYPEMASK) {
        case MB_OKCANCEL: aButtons[0] = {"_OK", IDOK}, aButtons[1] = {"_Cancel", IDCANCEL}, nButtons = 2; break;
        case MB_ABORTRETRYIGNORE:
            aButtons[0] = {"_Abort", IDABORT}, aButtons[1] = {"_Retry", IDRETRY}, aButtons[2] = {"_Ignore", IDIGNORE}, nButtons = 3;
            break;
        case MB_YESNOCANCEL:
            aButtons[0] = {"_Yes", IDYES}, aButtons[1] = {"_No", IDNO}, aButtons[2] = {"_Cancel", IDCANCEL}, nButtons = 3;
            break;
        case MB_YESNO: aButtons[0] = {"_Yes", IDYES}, aButtons[1] = {"_No", IDNO}, nButtons = 2; break;
        case MB_RETRYCANCEL: aButtons[0] = {"_Retry", IDRETRY}, aButtons[1] = {"_Cancel", IDCANCEL}, nButtons = 2; break;
        default: aButtons[0] = {"_OK", IDOK}, nButtons = 1; break;
    }
    int nClose = aButtons[nButtons - 1].nId;
    for (int i = 0; i < nButtons; ++i) {
        gtk_dialog_add_button(GTK_DIALOG(pDialog), aButtons[i].szLabel, aButtons[i].nId);
        if (aButtons[i].nId == IDCANCEL) nClose = IDCANCEL;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), aButtons[0].nId);
    // Escape and the close box (or a box destroyed meanwhile) answer as the close button of the system's
    // message box would.
    const int nResponse = CModalRun(pDialog).Run(hOwner);
    return nResponse > 0 ? nResponse : nClose;
}
