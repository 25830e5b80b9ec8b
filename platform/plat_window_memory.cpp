// The memory host of the window layer, and the user actions that drive controls on either host.
//
// A memory window has the same record, handle, procedure, children and messages as a GTK window, but no
// widget: its control state (text, check, items, selection, track position) lives in the record. Code
// changes that state through the usual messages, which notify nobody; the user actions below are the only
// way notifications arise, on both hosts.
#include <algorithm>
#include <string>

#include "platform/plat_window_impl.h"

namespace {

bool s_bMemoryHost = false;

bool P_IsControl(PLAT_HWND h, int nControl) { return P_PlatIsLive(h) && h->nControl == nControl; }

int P_ItemCount(PLAT_HWND h) { return static_cast<int>(h->aItems.size()); }

// Backs LB_GETTEXT and LB_GETTEXTLEN. It returns the item's length without the terminator, or -1
// for an index out of range or, when copying, for a null buffer. A copy writes size()+1 bytes, so
// the buffer must hold the length plus one: for the item "abc" it writes four bytes and returns 3.
PLAT_LRESULT P_CopyItem(PLAT_HWND h, int nIndex, PLAT_LPARAM lBuffer, bool bLengthOnly) {
    if (nIndex < 0 || nIndex >= P_ItemCount(h)) return -1;
    const std::string& s = h->aItems[static_cast<size_t>(nIndex)];
    if (!bLengthOnly) {
        if (!lBuffer) return -1;
        std::copy(s.begin(), s.end(), reinterpret_cast<char*>(lBuffer));
        reinterpret_cast<char*>(lBuffer)[s.size()] = '\0';
    }
    return static_cast<PLAT_LRESULT>(s.size());
}

// The radio buttons of h's group: from the nearest one at or before h that starts a group up to the next
// group start.
std::vector<PLAT_HWND> P_RadioGroup(PLAT_HWND h) {
    std::vector<PLAT_HWND> aGroup;
    PLAT_HWND hParent = h->hParent;
    // A handle with no live parent, or one missing from its parent's children, forms a group of
    // its own, so an auto radio button still checks itself.
    if (!P_PlatIsLive(hParent)) return {h};
    const std::vector<PLAT_HWND>& a = hParent->aChildren;
    auto it = std::find(a.begin(), a.end(), h);
    if (it == a.end()) return {h};
    // The walk back stops at index 0 even when the first child lacks WS_GROUP, so the first group
    // starts at the head of the list. Controls that are not radio buttons are skipped, yet they
    // still end a group when they carry WS_GROUP. Example: with children radio A (WS_GROUP), radio
    // B, edit (WS_GROUP), radio C, the group of B is A and B.
    size_t nStart = static_cast<size_t>(it - a.begin());
    while (nStart > 0 && !(a[nStart]->nStyle & WS_GROUP)) --nStart;
    for (size_t i = nStart; i < a.size(); ++i) {
        if (i > nStart && (a[i]->nStyle & WS_GROUP)) break;
        if (a[i]->nControl == PLAT_CONTROL_RADIO) aGroup.push_back(a[i]);
    }
    return aGroup;
}

// Changes the state the way a click would, then notifies BN_CLICKED for a push button, check box
// or radio button of any style. Any other control kind returns without a notification.
void P_MemClick(PLAT_HWND h) {
    switch (h->nControl) {
        case PLAT_CONTROL_CHECK:
            // Only these styles toggle; a check box of another style keeps its state and its
            // parent is still told of the click.
            if ((h->nStyle & BS_TYPEMASK) == BS_AUTOCHECKBOX || (h->nStyle & BS_TYPEMASK) == 6) h->bChecked = !h->bChecked;
            break;
        case PLAT_CONTROL_RADIO:
            // An auto radio button clears every radio button of its group, itself included, then
            // checks itself, so only it ends checked.
            if ((h->nStyle & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                for (PLAT_HWND r : P_RadioGroup(h)) r->bChecked = false;
                h->bChecked = true;
            }
            break;
        case PLAT_CONTROL_BUTTON: break;
        default: return;
    }
    P_PlatNotify(h, BN_CLICKED);
}

// The memory branch and the native branch of G_PlatUserKey both use this for the same virtual key,
// so both add the extended flag for the same keys.
bool P_HasExtendedScan(uint32_t nVk) {
    switch (nVk) {
        case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RCONTROL: case VK_RMENU: case VK_DIVIDE:
            return true;
        default: return false;
    }
}

}  // namespace

bool P_PlatMemoryHostOn() { return s_bMemoryHost; }

void G_PlatSetMemoryHost(bool bOn) { s_bMemoryHost = bOn; }
bool G_PlatIsMemoryHost() { return s_bMemoryHost; }
// The && reads bMemory only after the handle passed P_PlatIsLive.
bool G_PlatIsMemoryWindow(PLAT_HWND hWnd) { return P_PlatIsLive(hWnd) && hWnd->bMemory; }

// Answers from the record the messages a memory control can serve and sets *pHandled to false for
// the rest, leaving them to the caller. wParam is read as an item index for the list forms.
PLAT_LRESULT P_PlatMemControlMessage(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam,
                                     bool* pHandled) {
    *pHandled = true;
    const int nIndex = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT:
            switch (nMessage) {
                case EM_SETSEL:
                case EM_SCROLLCARET:
                case EM_SCROLL:
                // The edit has no caret or view, so selection, scrolling and read-only requests
                // are accepted and ignored, returning 1.
                case EM_SETREADONLY: return 1;
                case EM_GETSEL: {
                    // The selection is always reported as empty at the end of the text. For "abc"
                    // each given pointer gets 3 and the result packs 3 and 3.
                    const uint32_t n = static_cast<uint32_t>(h->sTitle.size());
                    if (wParam) *reinterpret_cast<uint32_t*>(wParam) = n;
                    if (lParam) *reinterpret_cast<uint32_t*>(lParam) = n;
                    return PLAT_MAKELONG(static_cast<int>(n), static_cast<int>(n));
                }
                // The limit is applied only in G_PlatUserType, which trims the typed text to it; 0
                // or less means no limit there.
                case EM_LIMITTEXT: h->nTextLimit = static_cast<int>(wParam); return 0;
                // Lines are counted by newlines: empty text has one line, and "a\nb" has two.
                case EM_GETLINECOUNT: return 1 + std::count(h->sTitle.begin(), h->sTitle.end(), '\n');
                case EM_GETFIRSTVISIBLELINE: return 0;
                default: break;
            }
            break;
        case PLAT_CONTROL_BUTTON:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO:
            // BM_CLICK takes the same path as a user click, so it notifies, unlike BM_SETCHECK
            // below.
            if (nMessage == BM_CLICK) {
                P_MemClick(h);
                return 0;
            }
            // A push button has no check state, so its other messages fall to the caller.
            if (h->nControl == PLAT_CONTROL_BUTTON) break;
            if (nMessage == BM_GETCHECK) return h->bChecked ? BST_CHECKED : BST_UNCHECKED;
            if (nMessage == BM_SETCHECK) {
                // Any value other than BST_CHECKED unchecks.
                h->bChecked = wParam == BST_CHECKED;
                return 0;
            }
            break;
        case PLAT_CONTROL_COMBO:
        case PLAT_CONTROL_LIST:
            // Called with the list box form of the message.
            switch (nMessage) {
                case LB_ADDSTRING:
                    h->aItems.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
                    // Items are appended without sorting; the result is the new item's index.
                    return P_ItemCount(h) - 1;
                case LB_DELETESTRING:
                    if (nIndex < 0 || nIndex >= P_ItemCount(h)) return -1;
                    h->aItems.erase(h->aItems.begin() + nIndex);
                    // Keeps the selection on the same item. Deleting the selected item clears it,
                    // and deleting one before it shifts it down: with selection 3, deleting index
                    // 1 leaves 2. The result is the count that remains.
                    if (h->nCurSel == nIndex) h->nCurSel = -1;
                    else if (h->nCurSel > nIndex) --h->nCurSel;
                    return P_ItemCount(h);
                case LB_GETCOUNT: return P_ItemCount(h);
                case LB_GETCURSEL: return h->nCurSel;
                case LB_GETTEXT: return P_CopyItem(h, nIndex, lParam, false);
                case LB_GETTEXTLEN: return P_CopyItem(h, nIndex, lParam, true);
                case LB_RESETCONTENT:
                    h->aItems.clear();
                    h->nCurSel = -1;
                    return 0;
                case LB_SETCURSEL:
                    // The result is the new selection, or -1 when an index out of range or a
                    // negative one clears it.
                    h->nCurSel = nIndex >= 0 && nIndex < P_ItemCount(h) ? nIndex : -1;
                    return h->nCurSel < 0 && nIndex >= 0 ? -1 : h->nCurSel;
                default: break;
            }
            break;
        case PLAT_CONTROL_TRACKBAR:
            switch (nMessage) {
                case TBM_GETPOS: return h->nTrackPos;
                case TBM_GETRANGEMIN: return h->nTrackMin;
                case TBM_GETRANGEMAX: return h->nTrackMax;
                case TBM_SETPOS:
                    // Clamps to the range; an inverted range collapses to its minimum. With a
                    // range of 10 to 0, position 5 becomes 10.
                    h->nTrackPos = std::clamp(static_cast<int>(lParam), h->nTrackMin, std::max(h->nTrackMin, h->nTrackMax));
                    return 0;
                case TBM_SETRANGE:
                    h->nTrackMin = PLAT_GET_X(lParam);
                    h->nTrackMax = PLAT_GET_Y(lParam);
                    // Each range setter breaks to the clamp below, so the current position stays
                    // within the new range.
                    break;
                case TBM_SETRANGEMIN: h->nTrackMin = static_cast<int>(lParam); break;
                case TBM_SETRANGEMAX: h->nTrackMax = static_cast<int>(lParam); break;
                // Any other trackbar message reports unhandled at once and skips the clamp.
                default: *pHandled = false; return 0;
            }
            h->nTrackPos = std::clamp(h->nTrackPos, h->nTrackMin, std::max(h->nTrackMin, h->nTrackMax));
            return 0;
        default: break;
    }
    *pHandled = false;
    return 0;
}

// ----- User actions -----

bool G_PlatUserType(PLAT_HWND h, const char* szText) {
    // Replaces the whole text rather than inserting at a caret. On the memory host the text is
    // trimmed to the limit, and EN_CHANGE is sent once even when the text did not change.
    if (!P_IsControl(h, PLAT_CONTROL_EDIT)) return false;
    const char* sz = szText ? szText : "";
    if (h->bMemory) {
        h->sTitle = sz;
        if (h->nTextLimit > 0 && static_cast<int>(h->sTitle.size()) > h->nTextLimit) h->sTitle.resize(static_cast<size_t>(h->nTextLimit));
        P_PlatNotify(h, EN_CHANGE);
        return true;
    }
    // The native change notifies through the widget's own signal.
    std::string sUtf8 = P_PlatToUtf8(sz);
    // A text view holds multi-line text; any other inner widget is taken as an entry.
    if (GTK_IS_TEXT_VIEW(h->pInner))
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(h->pInner)), sUtf8.c_str(), -1);
    else
        gtk_entry_set_text(GTK_ENTRY(h->pInner), sUtf8.c_str());
    return true;
}

bool G_PlatUserClick(PLAT_HWND h) {
    // Only child controls take clicks. A static control answers only with SS_NOTIFY, and its
    // enabled state is not checked.
    if (!P_PlatIsLive(h) || h->nHost != PLAT_HOST_GTK_CHILD) return false;
    if (h->nControl == PLAT_CONTROL_STATIC) {
        if (!(h->nStyle & SS_NOTIFY)) return false;
        P_PlatNotify(h, STN_CLICKED);
        return true;
    }
    if (h->nControl != PLAT_CONTROL_BUTTON && h->nControl != PLAT_CONTROL_CHECK && h->nControl != PLAT_CONTROL_RADIO)
        return false;
    if (!h->bEnabled) return false;
    if (h->bMemory) {
        P_MemClick(h);
    } else if (h->nControl == PLAT_CONTROL_RADIO && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(h->pInner))) {
        P_PlatNotify(h, BN_CLICKED);  // GTK tells nothing of a click on the checked button
    } else {
        gtk_button_clicked(GTK_BUTTON(h->pInner));
    }
    return true;
}

bool G_PlatUserCheck(PLAT_HWND h, bool bChecked) {
    if (!P_IsControl(h, PLAT_CONTROL_CHECK)) return false;
    // Reads the state through the message path so both hosts answer. It clicks only when the state
    // differs, and returns true with no notification when the control already has the asked state.
    bool bNow = G_PlatSendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return bNow == bChecked || G_PlatUserClick(h);
}

bool G_PlatUserPick(PLAT_HWND h, int nIndex) {
    if (!P_IsControl(h, PLAT_CONTROL_COMBO) && !P_IsControl(h, PLAT_CONTROL_LIST)) return false;
    const bool bCombo = h->nControl == PLAT_CONTROL_COMBO;
    const int nCount = static_cast<int>(G_PlatSendMessage(h, bCombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    // The index is checked against the count the host reports through CB_GETCOUNT or LB_GETCOUNT;
    // a disabled control refuses.
    if (nIndex < 0 || nIndex >= nCount || !h->bEnabled) return false;
    const uint32_t nCode = bCombo ? CBN_SELCHANGE : LBN_SELCHANGE;
    if (h->bMemory) {
        // The memory host sets the selection directly. A list box notifies only with LBS_NOTIFY,
        // while a combo box always notifies.
        h->nCurSel = nIndex;
        if (bCombo || (h->nStyle & LBS_NOTIFY)) P_PlatNotify(h, nCode);
        return true;
    }
    // Read before the change, so a pick of the item already selected can be told apart below.
    const int nOld = static_cast<int>(G_PlatSendMessage(h, bCombo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    if (bCombo) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(h->pInner), nIndex);
    } else {
        GtkTreePath* pPath = gtk_tree_path_new_from_indices(nIndex, -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(h->pInner)), pPath);
        gtk_tree_path_free(pPath);
    }
    // The widget tells only of a change; the same item picked again notifies as well.
    if (nOld == nIndex && P_PlatIsLive(h) && (bCombo || (h->nStyle & LBS_NOTIFY))) P_PlatNotify(h, nCode);
    return true;
}

bool G_PlatUserKey(PLAT_HWND h, uint32_t nVirtualKey, bool bUp) {
    if (!P_PlatIsLive(h) || h->nHost != PLAT_HOST_GTK_CHILD || nVirtualKey > 255) return false;
    if (h->bMemory) {
        uint32_t nScan = G_PlatMapVirtualKey(nVirtualKey, 0);
        // Packs the key message's lParam: a repeat count of 1, the scan code from bit 16, and the
        // extended flag for the keys listed above. A key up also sets the two top bits.
        uint32_t l = 1u | (nScan << 16) | (P_HasExtendedScan(nVirtualKey) ? static_cast<uint32_t>(PLAT_KEY_EXTENDED) : 0u);
        if (bUp) l |= 3u << 30;
        G_PlatSendMessage(h, bUp ? WM_KEYUP : WM_KEYDOWN, nVirtualKey, static_cast<PLAT_LPARAM>(static_cast<int32_t>(l)));
        return true;
    }
    uint32_t nScan = G_PlatMapVirtualKey(nVirtualKey, 0);
    // The native host refuses a key whose virtual key maps to no scan code.
    return nScan != 0 && G_PlatSendKeyInput(h, nScan, P_HasExtendedScan(nVirtualKey), bUp, nullptr);
}

bool G_PlatUserTrack(PLAT_HWND h, int nPos) {
    if (!P_IsControl(h, PLAT_CONTROL_TRACKBAR) || !h->bEnabled) return false;
    if (h->bMemory) {
        // Stores the clamped position and, unless nBlock is above 0 or the parent is gone, tells
        // the parent. It sends WM_VSCROLL for TBS_VERT and WM_HSCROLL otherwise, with
        // TB_THUMBTRACK and the position in wParam and the trackbar's handle in lParam.
        h->nTrackPos = std::clamp(nPos, h->nTrackMin, std::max(h->nTrackMin, h->nTrackMax));
        if (h->nBlock > 0 || !P_PlatIsLive(h->hParent)) return true;
        G_PlatSendMessage(h->hParent, (h->nStyle & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                          static_cast<PLAT_WPARAM>(PLAT_MAKELONG(TB_THUMBTRACK, h->nTrackPos)), reinterpret_cast<PLAT_LPARAM>(h));
        return true;
    }
    // The value is passed unclamped; the range widget keeps it within its adjustment, and any
    // notice comes from the widget's own signal.
    gtk_range_set_value(GTK_RANGE(h->pInner), static_cast<double>(nPos));
    return true;
}

bool G_PlatUserActivate(PLAT_HWND h, bool bActive) { return G_PlatSendFocusInput(h, bActive); }

bool G_PlatUserClose(PLAT_HWND h) { return G_PlatRequestClose(h); }

bool G_PlatUserSizeMove(PLAT_HWND h, bool bEnd) {
    // Only a memory top-level window takes this. It sends just the enter or exit message, with no
    // sizing or moving in between.
    if (!P_PlatIsLive(h) || !h->bMemory || h->nHost != PLAT_HOST_GTK_TOP) return false;
    G_PlatSendMessage(h, bEnd ? WM_EXITSIZEMOVE : WM_ENTERSIZEMOVE, 0, 0);
    return true;
}

// Fixed colours that do not follow the toolkit's theme; any index not listed returns 0.
uint32_t G_PlatGetSysColor(int nIndex) {
    switch (nIndex) {
        case COLOR_WINDOW: return 0x00FFFFFFu;
        case COLOR_ACTIVEBORDER:
        case COLOR_INACTIVEBORDER: return 0x00C8D0D4u;  // (212, 208, 200)
        case COLOR_BTNFACE: return 0x00C8D0D4u;
        default: return 0;
    }
}
