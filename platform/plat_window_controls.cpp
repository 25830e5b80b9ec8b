// Controls of GTK windows (edit, static, button, check box, radio button, group box, combo box, list box,
// track bar): the widgets that carry them, their text, their messages and the signals that become their
// notifications. Controls of the memory host share the messages here and keep their state in
// plat_window_memory.cpp.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/plat_window_impl.h"

namespace {

// Counts nested blocks, so an inner block/unblock pair does not end an outer one; every true must
// be matched by a false on the same handle, or the control stays blocked. P_OnScale reads the
// count directly.
void P_BlockNotify(PLAT_HWND h, bool bBlock) { h->nBlock += bBlock ? 1 : -1; }

// Every signal handler below except P_OnScale reports through here, with the control as the window
// the code belongs to.
void P_Notify(PLAT_HWND h, uint32_t nCode) { P_PlatNotify(h, nCode); }

// Converts mnemonic markers between the system's texts ('&') and GTK's ('_'): a single cFrom becomes cTo,
// a doubled cFrom a plain cFrom, and a plain cTo is doubled.
std::string P_ConvertMnemonic(const char* szText, char cFrom, char cTo) {
    // A null text is treated as empty. Scanning byte by byte works for both code page 1252 and
    // UTF-8, since neither marker is a byte of a multi-byte UTF-8 sequence. Example with '&' to
    // '_': "Save && &Exit_1" becomes "Save & _Exit__1". A cFrom at the end of the text sees the
    // terminator as p[1], so it becomes a single cTo.
    std::string s;
    for (const char* p = szText ? szText : ""; *p; ++p) {
        if (*p == cFrom && p[1] == cFrom) {
            s += cFrom;
            ++p;
        } else if (*p == cFrom) {
            s += cTo;
        } else if (*p == cTo) {
            s += cTo;
            s += cTo;
        } else {
            s += *p;
        }
    }
    return s;
}

// P_Mnemonic marks first and converts to UTF-8 after; P_StripMnemonic works on GTK's UTF-8 label
// and leaves the conversion back to its callers.
std::string P_Mnemonic(const char* szText) { return P_PlatToUtf8(P_ConvertMnemonic(szText, '&', '_').c_str()); }
std::string P_StripMnemonic(const char* szUtf8) { return P_ConvertMnemonic(szUtf8, '_', '&'); }

// ----- Signals of the control widgets -----

void P_OnClicked(GtkButton*, gpointer p) {
    // Connected to "clicked" of push buttons only; check and radio buttons report through
    // P_OnToggled.
    if (PLAT_HWND h = P_PlatFromSignalData(p)) P_Notify(h, BN_CLICKED);
}

// GTK emits "toggled" for check boxes in both directions, so each change notifies.
void P_OnToggled(GtkToggleButton* pButton, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h) return;
    // Switching a radio group toggles both the old button (off) and the new one (on); only the one
    // turning on notifies, so a switch gives one BN_CLICKED.
    if (h->nControl == PLAT_CONTROL_RADIO && !gtk_toggle_button_get_active(pButton)) return;
    P_Notify(h, BN_CLICKED);
}

gboolean P_OnStaticClick(GtkWidget*, GdkEventButton* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    // Only a single left press notifies, and each click of a double click still does. FALSE lets
    // the event go on to other handlers.
    if (h && ev->type == GDK_BUTTON_PRESS && ev->button == 1) P_Notify(h, STN_CLICKED);
    return FALSE;
}

// Shared by a GtkEntry's "changed" and a GtkTextBuffer's "changed", which is why the first
// argument is an untyped pointer.
void P_OnEditChanged(gpointer, gpointer p) {
    if (PLAT_HWND h = P_PlatFromSignalData(p)) P_Notify(h, EN_CHANGE);
}

// A multi-line edit's text limit: what would pass it is cut (GTK's text buffers know no limit of their own).
void P_OnTextInsert(GtkTextBuffer* pBuf, GtkTextIter* pAt, gchar* szText, gint nBytes, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    // A limit of 0 or less means no limit, the same rule gtk_entry_set_max_length keeps for
    // single-line edits.
    if (!h || h->nTextLimit <= 0) return;
    const glong nHave = gtk_text_buffer_get_char_count(pBuf);
    const glong nAdd = g_utf8_strlen(szText, nBytes);
    // Counts are in characters, not bytes. Example: limit 10, 8 characters held, "abcd" pasted: 12
    // > 10, so the default insert is stopped, nRoom is 2 and only "ab" is inserted.
    if (nHave + nAdd <= h->nTextLimit) return;
    // Stopping the emission keeps the buffer's default handler from inserting the whole text.
    g_signal_stop_emission_by_name(pBuf, "insert-text");
    const glong nRoom = std::max<glong>(0, h->nTextLimit - nHave);
    if (nRoom == 0) return;
    // Turns the character count into a byte length, so a multi-byte character is never split.
    const gchar* szEnd = g_utf8_offset_to_pointer(szText, nRoom);
    // The shortened insert emits "insert-text" again; blocking this handler keeps it from being
    // checked and cut a second time.
    g_signal_handlers_block_by_func(pBuf, reinterpret_cast<gpointer>(P_OnTextInsert), p);
    gtk_text_buffer_insert(pBuf, pAt, szText, static_cast<gint>(szEnd - szText));
    g_signal_handlers_unblock_by_func(pBuf, reinterpret_cast<gpointer>(P_OnTextInsert), p);
}

void P_OnComboChanged(GtkComboBox*, gpointer p) {
    // GTK emits "changed" for code changes as well (gtk_combo_box_set_active); P_ListMessage
    // raises the block count around its own.
    if (PLAT_HWND h = P_PlatFromSignalData(p)) P_Notify(h, CBN_SELCHANGE);
}

void P_OnListChanged(GtkTreeSelection*, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    // Only list boxes made with LBS_NOTIFY report selection changes.
    if (h && (h->nStyle & LBS_NOTIFY)) P_Notify(h, LBN_SELCHANGE);
}

void P_OnListActivated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    // "row-activated" comes from a double click or Enter on a row.
    if (h && (h->nStyle & LBS_NOTIFY)) P_Notify(h, LBN_DBLCLK);
}

void P_OnScale(GtkRange* pRange, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    // Unlike the other handlers this one checks the block count itself and sends to the parent
    // directly, so it needs a live parent.
    if (!h || h->nBlock > 0 || !P_PlatIsLive(h->hParent)) return;
    // The double value is cut toward zero; the scale's step of 1 normally keeps it whole.
    int nPos = static_cast<int>(gtk_range_get_value(pRange));
    // wParam carries TB_THUMBTRACK in its low half and the position in its high half; lParam is
    // the track bar itself.
    G_PlatSendMessage(h->hParent, (h->nStyle & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                      static_cast<PLAT_WPARAM>(PLAT_MAKELONG(TB_THUMBTRACK, nPos)), reinterpret_cast<PLAT_LPARAM>(h));
}

// ----- Native text of a window -----

GtkTextBuffer* P_Buffer(PLAT_HWND h) {
    // Non-null only for multi-line edits, whose inner widget is a text view; the edit code below
    // uses it as the test for multi-line against a single-line GtkEntry.
    return GTK_IS_TEXT_VIEW(h->pInner) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(h->pInner)) : nullptr;
}

// A multi-line edit asked to show its caret at the end of its text keeps showing the end while the text
// view lays out the new lines (their heights become known bit by bit, after the scroll was asked for, and
// each step would leave the view short of the end), until the user scrolls or the caret is shown elsewhere.
constexpr const char* kFollowEnd = "vx-follow-end";

// The flag lives as object data on the text view, so it goes away with the widget.
void P_SetFollowEnd(GtkWidget* pView, bool bFollow) {
    g_object_set_data(G_OBJECT(pView), kFollowEnd, GINT_TO_POINTER(bFollow ? 1 : 0));
}

bool P_FollowsEnd(GtkWidget* pView) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(pView), kFollowEnd)) != 0; }

void P_ShowEnd(GtkAdjustment* pAdj) {
    // The scroll value that shows the last page. Example: upper 1000 and page size 200 give 800.
    gtk_adjustment_set_value(pAdj, gtk_adjustment_get_upper(pAdj) - gtk_adjustment_get_page_size(pAdj));
}

// The vertical adjustment emits "changed" each time the laid-out height grows, so a view that
// follows the end is moved to the new bottom every time.
void P_OnVScrollRangeChanged(GtkAdjustment* pAdj, gpointer pView) {
    if (P_FollowsEnd(GTK_WIDGET(pView))) P_ShowEnd(pAdj);
}

gboolean P_OnUserScroll(GtkWidget*, GdkEvent*, gpointer pView) {
    // Connected to wheel scrolling, any key press in the view and a press on the scroll bar. FALSE
    // lets the event do its usual work after the flag is cleared.
    P_SetFollowEnd(GTK_WIDGET(pView), false);
    return FALSE;
}

}  // namespace

// Top-level windows give their cached title. Memory controls keep their text in sTitle, except
// drop-down-list combo boxes, whose text is the selected item, or empty when nCurSel is out of
// range. Native controls are read from the widget and converted back from UTF-8.
std::string P_PlatGetText(PLAT_HWND h) {
    switch (h->nHost) {
        case PLAT_HOST_SDL: return h->sTitle;
        case PLAT_HOST_GTK_TOP: return h->sTitle;
        default: break;
    }
    if (h->bMemory) {
        if (h->nControl == PLAT_CONTROL_COMBO && (h->nStyle & 3) == CBS_DROPDOWNLIST)
            return h->nCurSel >= 0 && h->nCurSel < static_cast<int>(h->aItems.size()) ? h->aItems[h->nCurSel] : "";
        return h->sTitle;
    }
    std::string sUtf8;
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT:
            if (GtkTextBuffer* pBuf = P_Buffer(h)) {
                GtkTextIter a, b;
                gtk_text_buffer_get_bounds(pBuf, &a, &b);
                // TRUE includes hidden characters, so the whole buffer comes back.
                gchar* sz = gtk_text_buffer_get_text(pBuf, &a, &b, TRUE);
                sUtf8 = sz ? sz : "";
                g_free(sz);
            } else {
                sUtf8 = gtk_entry_get_text(GTK_ENTRY(h->pInner));
            }
            return P_PlatFromUtf8(sUtf8.c_str());
        case PLAT_CONTROL_STATIC:
            // A label's stored text keeps its mnemonic underscores, so they are turned back into
            // '&' markers. Statics with no label (separators, images) fall back to sTitle.
            if (GTK_IS_LABEL(h->pInner))
                return P_PlatFromUtf8(P_StripMnemonic(gtk_label_get_label(GTK_LABEL(h->pInner))).c_str());
            return h->sTitle;
        case PLAT_CONTROL_BUTTON:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO: {
            // A button with no label gives null, which P_ConvertMnemonic reads as empty.
            const char* sz = gtk_button_get_label(GTK_BUTTON(h->pInner));
            return P_PlatFromUtf8(P_StripMnemonic(sz).c_str());
        }
        case PLAT_CONTROL_GROUP: {
            // Group box labels are set and read without mnemonic conversion.
            const char* sz = gtk_frame_get_label(GTK_FRAME(h->pInner));
            return P_PlatFromUtf8(sz ? sz : "");
        }
        case PLAT_CONTROL_COMBO:
            // An editable combo box gives its entry's text; a drop-down list gives the text of its
            // active item, or empty when none is active.
            if (gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner))) {
                GtkWidget* pEntry = gtk_bin_get_child(GTK_BIN(h->pInner));
                return P_PlatFromUtf8(gtk_entry_get_text(GTK_ENTRY(pEntry)));
            } else {
                gchar* sz = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(h->pInner));
                std::string s = P_PlatFromUtf8(sz ? sz : "");
                g_free(sz);
                return s;
            }
        default: return h->sTitle;
    }
}

// sTitle is stored first on every path, so memory windows, statics without a label and a drop-down
// list combo box (whose widget text is left alone here) still hold the last text set.
void P_PlatSetText(PLAT_HWND h, const char* szText) {
    const char* sz = szText ? szText : "";
    h->sTitle = sz;
    if (h->nHost == PLAT_HOST_SDL) {
        if (h->pSdl) SDL_SetWindowTitle(h->pSdl, P_PlatToUtf8(sz).c_str());
        return;
    }
    if (h->nHost == PLAT_HOST_GTK_TOP) {
        if (h->pGtkWindow) gtk_window_set_title(GTK_WINDOW(h->pGtkWindow), P_PlatToUtf8(sz).c_str());
        return;
    }
    if (h->bMemory) return;
    // The widget change is bracketed by a block, so the change signals it sets off are counted as
    // the program's own.
    P_BlockNotify(h, true);
    std::string sUtf8 = P_PlatToUtf8(sz);
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT:
            if (GtkTextBuffer* pBuf = P_Buffer(h))
                gtk_text_buffer_set_text(pBuf, sUtf8.c_str(), -1);
            else
                gtk_entry_set_text(GTK_ENTRY(h->pInner), sUtf8.c_str());
            break;
        case PLAT_CONTROL_STATIC:
            // gtk_label_set_text_with_mnemonic turns the converted '_' markers into underlines.
            // Separators and images take no text.
            if (GTK_IS_LABEL(h->pInner)) gtk_label_set_text_with_mnemonic(GTK_LABEL(h->pInner), P_Mnemonic(sz).c_str());
            break;
        case PLAT_CONTROL_BUTTON:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO: gtk_button_set_label(GTK_BUTTON(h->pInner), P_Mnemonic(sz).c_str()); break;
        case PLAT_CONTROL_GROUP: gtk_frame_set_label(GTK_FRAME(h->pInner), sUtf8.c_str()); break;
        case PLAT_CONTROL_COMBO:
            // Only an editable combo box shows the text; a drop-down list's shown text stays its
            // selected item.
            if (gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
                gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(h->pInner))), sUtf8.c_str());
            break;
        default: break;
    }
    P_BlockNotify(h, false);
}

namespace {

// ----- Control messages -----

int P_ItemCount(PLAT_HWND h) {
    // A combo box's items live in its own model, a list box's in the tree view's model; both count
    // only top-level rows.
    GtkTreeModel* pModel = h->nControl == PLAT_CONTROL_COMBO ? gtk_combo_box_get_model(GTK_COMBO_BOX(h->pInner))
                                                             : gtk_tree_view_get_model(GTK_TREE_VIEW(h->pInner));
    return pModel ? gtk_tree_model_iter_n_children(pModel, nullptr) : 0;
}

// pFound tells a missing index apart from an item whose text is empty; the item text is read from
// column 0.
std::string P_ItemText(PLAT_HWND h, int nIndex, bool* pFound) {
    GtkTreeModel* pModel = h->nControl == PLAT_CONTROL_COMBO ? gtk_combo_box_get_model(GTK_COMBO_BOX(h->pInner))
                                                             : gtk_tree_view_get_model(GTK_TREE_VIEW(h->pInner));
    GtkTreeIter it;
    *pFound = false;
    if (!pModel || nIndex < 0 || !gtk_tree_model_iter_nth_child(pModel, &it, nullptr, nIndex)) return "";
    gchar* sz = nullptr;
    gtk_tree_model_get(pModel, &it, 0, &sz, -1);
    std::string s = P_PlatFromUtf8(sz ? sz : "");
    g_free(sz);
    *pFound = true;
    return s;
}

// Reads a single selected row, giving -1 when none is selected; the index is the first index of
// the row's path.
int P_ListCurSel(PLAT_HWND h) {
    GtkTreeSelection* pSel = gtk_tree_view_get_selection(GTK_TREE_VIEW(h->pInner));
    GtkTreeModel* pModel = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(pSel, &pModel, &it)) return -1;
    GtkTreePath* pPath = gtk_tree_model_get_path(pModel, &it);
    int n = gtk_tree_path_get_indices(pPath)[0];
    gtk_tree_path_free(pPath);
    return n;
}

// Copies the text and its terminator with no size check, so the caller's buffer must hold the
// length plus one (LB_GETTEXTLEN gives the length). The result is the length without the
// terminator, or -1 for a null buffer.
PLAT_LRESULT P_CopyOut(const std::string& s, PLAT_LPARAM lBuffer) {
    if (!lBuffer) return -1;
    memcpy(reinterpret_cast<char*>(lBuffer), s.c_str(), s.size() + 1);
    return static_cast<PLAT_LRESULT>(s.size());
}

// pHandled is set true up front and cleared only for unknown messages, which P_PlatControlProc
// then passes to G_PlatDefWindowProc.
PLAT_LRESULT P_EditMessage(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam, bool* pHandled) {
    *pHandled = true;
    GtkTextBuffer* pBuf = P_Buffer(h);
    switch (nMessage) {
        case EM_SETSEL: {
            // wParam is the start and lParam the end, both in characters.
            int a = static_cast<int>(static_cast<intptr_t>(wParam)), b = static_cast<int>(lParam);
            if (pBuf) {
                GtkTextIter ia, ib;
                gtk_text_buffer_get_iter_at_offset(pBuf, &ia, a < 0 ? 0 : a);
                // A negative end becomes offset -1, which GTK takes as the end of the buffer.
                gtk_text_buffer_get_iter_at_offset(pBuf, &ib, b < 0 ? -1 : b);
                // A negative start leaves no selection: the caret goes to the start of the text.
                if (a < 0) ib = ia;
                // The insert mark goes to the end, so for (2, 5) the characters 2 to 4 are
                // selected with the caret at 5.
                gtk_text_buffer_select_range(pBuf, &ib, &ia);
            } else {
                // In an entry a negative start is taken as 0 and a negative end selects to the end
                // of the text.
                gtk_editable_select_region(GTK_EDITABLE(h->pInner), a < 0 ? 0 : a, b);
            }
            return 0;
        }
        case EM_GETSEL: {
            int a = 0, b = 0;
            if (pBuf) {
                GtkTextIter ia, ib;
                // With no selection both bounds are the caret position, so a caret at 7 gives (7,
                // 7).
                gtk_text_buffer_get_selection_bounds(pBuf, &ia, &ib);
                a = gtk_text_iter_get_offset(&ia);
                b = gtk_text_iter_get_offset(&ib);
            } else {
                gtk_editable_get_selection_bounds(GTK_EDITABLE(h->pInner), &a, &b);
                // An entry with no selection reports the caret position as both ends, as the text
                // view does.
                if (a == b) a = b = gtk_editable_get_position(GTK_EDITABLE(h->pInner));
            }
            // Each pointer is written only when given; the result also carries both offsets packed
            // with PLAT_MAKELONG.
            if (wParam) *reinterpret_cast<uint32_t*>(wParam) = static_cast<uint32_t>(a);
            if (lParam) *reinterpret_cast<uint32_t*>(lParam) = static_cast<uint32_t>(b);
            return PLAT_MAKELONG(a, b);
        }
        case EM_SCROLLCARET:
            if (pBuf) {
                GtkTextIter caret;
                gtk_text_buffer_get_iter_at_mark(pBuf, &caret, gtk_text_buffer_get_insert(pBuf));
                // A caret at the end starts the follow-end mode; a caret anywhere else ends it.
                const bool bEnd = gtk_text_iter_is_end(&caret);
                P_SetFollowEnd(h->pInner, bEnd);
                gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(h->pInner), gtk_text_buffer_get_insert(pBuf));
                // Jumps to the bottom now as well, because scroll_mark_onscreen alone can stop
                // short while lines are still being laid out; P_OnVScrollRangeChanged keeps it
                // there afterwards.
                if (bEnd && GTK_IS_SCROLLED_WINDOW(h->pWidget))
                    P_ShowEnd(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(h->pWidget)));
            }
            // Reports 1 for single-line edits too, although nothing is scrolled for them.
            return 1;
        case EM_SCROLL:
            // Any scrolling asked for by code ends the follow-end mode.
            if (pBuf) P_SetFollowEnd(h->pInner, false);
            if (GTK_IS_SCROLLED_WINDOW(h->pWidget)) {
                GtkAdjustment* pAdj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(h->pWidget));
                double v = gtk_adjustment_get_value(pAdj), page = gtk_adjustment_get_page_size(pAdj);
                double step = gtk_adjustment_get_step_increment(pAdj);
                // Moves by a page or a step increment. Example: value 100 and page 200 with
                // SB_PAGEUP gives -100, which gtk_adjustment_set_value clamps to its lower bound.
                // Other codes return 0 with nothing moved.
                switch (wParam) {
                    case SB_PAGEUP: v -= page; break;
                    case SB_PAGEDOWN: v += page; break;
                    case SB_LINEUP: v -= step; break;
                    case SB_LINEDOWN: v += step; break;
                    default: return 0;
                }
                gtk_adjustment_set_value(pAdj, v);
                return 1;
            }
            // Single-line edits have no scrolled window and report 0.
            return 0;
        case EM_LIMITTEXT:
            // Text already longer than the new limit is not cut; for multi-line edits the limit is
            // kept by P_OnTextInsert on later inserts.
            h->nTextLimit = static_cast<int>(wParam);
            if (!pBuf) gtk_entry_set_max_length(GTK_ENTRY(h->pInner), h->nTextLimit);
            return 0;
        case EM_GETLINECOUNT:
            // A single-line edit always reports one line.
            return pBuf ? gtk_text_buffer_get_line_count(pBuf) : 1;
        case EM_GETFIRSTVISIBLELINE: {
            if (!pBuf) return 0;
            GdkRectangle visible;
            gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(h->pInner), &visible);
            GtkTextIter it;
            // The visible rectangle's top is in buffer coordinates, which get_line_at_y expects;
            // the line there is the first visible one.
            gtk_text_view_get_line_at_y(GTK_TEXT_VIEW(h->pInner), &it, visible.y, nullptr);
            return gtk_text_iter_get_line(&it);
        }
        case EM_SETREADONLY:
            // Any non-zero wParam makes the edit read-only, zero makes it editable again.
            if (pBuf)
                gtk_text_view_set_editable(GTK_TEXT_VIEW(h->pInner), wParam == 0);
            else
                gtk_editable_set_editable(GTK_EDITABLE(h->pInner), wParam == 0);
            return 1;
        default: *pHandled = false; return 0;
    }
}

PLAT_LRESULT P_ListMessage(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam, bool* pHandled) {
    *pHandled = true;
    // Handles combo boxes and list boxes of both hosts; memory controls pass through here too, so
    // the item data bookkeeping is shared.
    bool bCombo = h->nControl == PLAT_CONTROL_COMBO;
    // Combo box and list box messages share their meaning; fold them onto one set.
    struct { uint32_t nCombo, nList; } aMap[] = {
        {CB_ADDSTRING, LB_ADDSTRING},       {CB_DELETESTRING, LB_DELETESTRING}, {CB_GETCOUNT, LB_GETCOUNT},
        {CB_GETCURSEL, LB_GETCURSEL},       {CB_GETLBTEXT, LB_GETTEXT},         {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
        {CB_RESETCONTENT, LB_RESETCONTENT}, {CB_SETCURSEL, LB_SETCURSEL},
    };
    // nOp stays 0 for messages that are not in the table, which go back unhandled.
    uint32_t nOp = 0;
    for (const auto& m : aMap)
        if ((bCombo ? m.nCombo : m.nList) == nMessage) nOp = m.nList;
    // Item data is answered from aItemData on both hosts, before any widget is touched.
    if (nMessage == (bCombo ? CB_GETITEMDATA : LB_GETITEMDATA) || nMessage == (bCombo ? CB_SETITEMDATA : LB_SETITEMDATA)) {
        size_t i = static_cast<size_t>(wParam);
        // A negative or too-large index gives the control's error value. SETITEMDATA returns 1.
        if (static_cast<intptr_t>(wParam) < 0 || i >= h->aItemData.size()) return bCombo ? CB_ERR : LB_ERR;
        if (nMessage == CB_GETITEMDATA || nMessage == LB_GETITEMDATA) return h->aItemData[i];
        h->aItemData[i] = lParam;
        return 1;
    }
    if (!nOp) {
        *pHandled = false;
        return 0;
    }
    // The item data follow the items.
    switch (nOp) {
        case LB_ADDSTRING: h->aItemData.push_back(0); break;
        case LB_DELETESTRING:
            if (static_cast<intptr_t>(wParam) >= 0 && static_cast<size_t>(wParam) < h->aItemData.size())
                h->aItemData.erase(h->aItemData.begin() + static_cast<ptrdiff_t>(wParam));
            break;
        case LB_RESETCONTENT: h->aItemData.clear(); break;
        default: break;
    }
    // The memory host gets the folded LB_ operation, so it handles combo boxes and list boxes with
    // one set of codes.
    if (h->bMemory) return P_PlatMemControlMessage(h, nOp, wParam, lParam, pHandled);
    // Only list boxes use the store directly; combo boxes go through the GtkComboBoxText calls.
    GtkListStore* pStore = bCombo ? nullptr : GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(h->pInner)));
    int nIndex = static_cast<int>(static_cast<intptr_t>(wParam));
    bool bFound = false;
    PLAT_LRESULT nResult = 0;
    // Selection and model changes below emit "changed" signals; the block count is raised around
    // them so they count as the program's own.
    P_BlockNotify(h, true);
    switch (nOp) {
        case LB_ADDSTRING: {
            std::string s = P_PlatToUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (bCombo) {
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(h->pInner), s.c_str());
            } else {
                GtkTreeIter it;
                gtk_list_store_append(pStore, &it);
                gtk_list_store_set(pStore, &it, 0, s.c_str(), -1);
            }
            // The new item is always last, so its index is the count less one; for example, a
            // third item gives 2.
            nResult = P_ItemCount(h) - 1;
            break;
        }
        case LB_DELETESTRING:
            // A bad index gives -1; otherwise the result is the number of items left.
            if (nIndex < 0 || nIndex >= P_ItemCount(h)) {
                nResult = -1;
            } else {
                if (bCombo) {
                    gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(h->pInner), nIndex);
                } else {
                    GtkTreeIter it;
                    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(pStore), &it, nullptr, nIndex);
                    gtk_list_store_remove(pStore, &it);
                }
                nResult = P_ItemCount(h);
            }
            break;
        case LB_GETCOUNT: nResult = P_ItemCount(h); break;
        case LB_GETCURSEL:
            // gtk_combo_box_get_active gives -1 when no item is active, matching P_ListCurSel.
            nResult = bCombo ? gtk_combo_box_get_active(GTK_COMBO_BOX(h->pInner)) : P_ListCurSel(h);
            break;
        case LB_GETTEXT: {
            std::string s = P_ItemText(h, nIndex, &bFound);
            // -1 for a missing item; lParam must point to a buffer large enough for the text, as
            // P_CopyOut requires.
            nResult = bFound ? P_CopyOut(s, lParam) : -1;
            break;
        }
        case LB_GETTEXTLEN: {
            std::string s = P_ItemText(h, nIndex, &bFound);
            nResult = bFound ? static_cast<PLAT_LRESULT>(s.size()) : -1;
            break;
        }
        case LB_RESETCONTENT:
            if (bCombo)
                gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(h->pInner));
            else
                gtk_list_store_clear(pStore);
            break;
        case LB_SETCURSEL:
            // An index past the end clears the selection. Example with 3 items: 5 becomes -1,
            // clears it and returns -1; 2 selects the third item and returns 2.
            if (nIndex >= P_ItemCount(h)) nIndex = -1;
            if (bCombo) {
                gtk_combo_box_set_active(GTK_COMBO_BOX(h->pInner), nIndex);
            } else {
                GtkTreeSelection* pSel = gtk_tree_view_get_selection(GTK_TREE_VIEW(h->pInner));
                if (nIndex < 0) {
                    gtk_tree_selection_unselect_all(pSel);
                } else {
                    GtkTreePath* pPath = gtk_tree_path_new_from_indices(nIndex, -1);
                    gtk_tree_selection_select_path(pSel, pPath);
                    // Scrolls so the newly selected row is in view.
                    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(h->pInner), pPath, nullptr, FALSE, 0, 0);
                    gtk_tree_path_free(pPath);
                }
            }
            nResult = nIndex < 0 && static_cast<intptr_t>(wParam) >= 0 ? -1 : nIndex;
            break;
        default: break;
    }
    P_BlockNotify(h, false);
    return nResult;
}

}  // namespace

// Memory controls go to P_ListMessage or P_PlatMemControlMessage; native controls go to their
// kind's handler; anything not handled ends at G_PlatDefWindowProc.
PLAT_LRESULT P_PlatControlProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    bool bHandled = false;
    PLAT_LRESULT n = 0;
    if (h->bMemory) {
        if (h->nControl == PLAT_CONTROL_COMBO || h->nControl == PLAT_CONTROL_LIST)
            n = P_ListMessage(h, nMessage, wParam, lParam, &bHandled);
        else
            n = P_PlatMemControlMessage(h, nMessage, wParam, lParam, &bHandled);
        return bHandled ? n : G_PlatDefWindowProc(h, nMessage, wParam, lParam);
    }
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT: n = P_EditMessage(h, nMessage, wParam, lParam, &bHandled); break;
        case PLAT_CONTROL_BUTTON:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO:
            if (nMessage == BM_CLICK) {
                // As the user's click: the button's own reaction and its notification follow.
                gtk_button_clicked(GTK_BUTTON(h->pInner));
                return 0;
            }
            // Push buttons have no check state, so their other messages go to the default
            // procedure.
            if (h->nControl == PLAT_CONTROL_BUTTON) break;
            if (nMessage == BM_GETCHECK) return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(h->pInner)) ? BST_CHECKED : BST_UNCHECKED;
            // Only BST_CHECKED checks the button; any other value clears it. Checking a radio
            // button makes GTK clear the others of its group.
            if (nMessage == BM_SETCHECK) {
                P_BlockNotify(h, true);
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(h->pInner), wParam == BST_CHECKED);
                P_BlockNotify(h, false);
                return 0;
            }
            break;
        case PLAT_CONTROL_COMBO:
        case PLAT_CONTROL_LIST: n = P_ListMessage(h, nMessage, wParam, lParam, &bHandled); break;
        case PLAT_CONTROL_TRACKBAR: {
            GtkRange* pRange = GTK_RANGE(h->pInner);
            bHandled = true;
            // The block covers every track bar message, so value changes GTK makes itself (a new
            // position, or clamping to a new range) are not sent to the parent by P_OnScale.
            P_BlockNotify(h, true);
            switch (nMessage) {
                case TBM_GETPOS: n = static_cast<PLAT_LRESULT>(gtk_range_get_value(pRange)); break;
                case TBM_GETRANGEMIN: n = h->nTrackMin; break;
                case TBM_GETRANGEMAX: n = h->nTrackMax; break;
                // lParam is the position; GtkRange clamps it to the current range.
                case TBM_SETPOS: gtk_range_set_value(pRange, static_cast<double>(lParam)); break;
                case TBM_SETRANGE:
                    // The minimum comes from lParam's low half and the maximum from its high half.
                    h->nTrackMin = PLAT_GET_X(lParam);
                    h->nTrackMax = PLAT_GET_Y(lParam);
                    // GTK's range is never given a maximum below its minimum. Example: minimum 50
                    // and maximum 10 make the range 50 to 50, while TBM_GETRANGEMAX still reports
                    // the stored 10.
                    gtk_range_set_range(pRange, h->nTrackMin, std::max(h->nTrackMin, h->nTrackMax));
                    break;
                case TBM_SETRANGEMIN:
                    h->nTrackMin = static_cast<int>(lParam);
                    gtk_range_set_range(pRange, h->nTrackMin, std::max(h->nTrackMin, h->nTrackMax));
                    break;
                case TBM_SETRANGEMAX:
                    h->nTrackMax = static_cast<int>(lParam);
                    gtk_range_set_range(pRange, h->nTrackMin, std::max(h->nTrackMin, h->nTrackMax));
                    break;
                default: bHandled = false; break;
            }
            P_BlockNotify(h, false);
            break;
        }
        default: break;
    }
    if (bHandled) return n;
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}


// Builds the widget for the control, keeps in h->pInner the widget its messages act on (and in
// h->pFixed a container for child controls), and returns the outermost widget for the caller to
// place. Every signal handler is given h as its data.
GtkWidget* P_PlatMakeControl(PLAT_HWND h, PLAT_HWND hParent, const char* szText) {
    uint32_t nStyle = h->nStyle;
    std::string sUtf8 = P_PlatToUtf8(szText ? szText : "");
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT:
            if (nStyle & ES_MULTILINE) {
                GtkWidget* pScroll = gtk_scrolled_window_new(nullptr, nullptr);
                GtkWidget* pView = gtk_text_view_new();
                // Lines wrap at words (or characters) unless the edit scrolls horizontally.
                gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(pView), (nStyle & (WS_HSCROLL | ES_AUTOHSCROLL)) ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
                // GTK_POLICY_EXTERNAL shows no scroll bar but does not make the widget grow to its
                // content, so the view stays the given size and can still be scrolled.
                gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pScroll),
                                               (nStyle & WS_HSCROLL) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL,
                                               (nStyle & WS_VSCROLL) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
                if (h->nExStyle & WS_EX_CLIENTEDGE) gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(pScroll), GTK_SHADOW_IN);
                gtk_container_add(GTK_CONTAINER(pScroll), pView);
                // These four connections drive the follow-end mode: layout growth moves the view,
                // and any scrolling or key press by the user ends it.
                g_signal_connect(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(pScroll)), "changed",
                                 G_CALLBACK(P_OnVScrollRangeChanged), pView);
                g_signal_connect(pView, "scroll-event", G_CALLBACK(P_OnUserScroll), pView);
                g_signal_connect(pView, "key-press-event", G_CALLBACK(P_OnUserScroll), pView);
                g_signal_connect(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(pScroll)), "button-press-event",
                                 G_CALLBACK(P_OnUserScroll), pView);
                // The first text is set before the "changed" and "insert-text" handlers are
                // connected, so creating the edit neither notifies nor gets cut by a limit.
                gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(pView)), sUtf8.c_str(), -1);
                if (nStyle & ES_READONLY) gtk_text_view_set_editable(GTK_TEXT_VIEW(pView), FALSE);
                g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(pView)), "changed", G_CALLBACK(P_OnEditChanged), h);
                g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(pView)), "insert-text", G_CALLBACK(P_OnTextInsert), h);
                h->pInner = pView;
                return pScroll;
            } else {
                GtkWidget* pEntry = gtk_entry_new();
                gtk_entry_set_text(GTK_ENTRY(pEntry), sUtf8.c_str());
                if (nStyle & ES_PASSWORD) gtk_entry_set_visibility(GTK_ENTRY(pEntry), FALSE);
                if (nStyle & ES_READONLY) gtk_editable_set_editable(GTK_EDITABLE(pEntry), FALSE);
                // The entry has a frame only with a client edge or a border style.
                gtk_entry_set_has_frame(GTK_ENTRY(pEntry), (h->nExStyle & WS_EX_CLIENTEDGE) || (nStyle & WS_BORDER));
                // A width of one character keeps GTK's default character count from setting the
                // entry's requested width.
                gtk_entry_set_width_chars(GTK_ENTRY(pEntry), 1);
                g_signal_connect(pEntry, "changed", G_CALLBACK(P_OnEditChanged), h);
                h->pInner = pEntry;
                return pEntry;
            }
        case PLAT_CONTROL_STATIC: {
            GtkWidget* pInner = nullptr;
            // The low five bits hold the static's kind; 0x10 and 0x11 make separators.
            const uint32_t nKind = nStyle & 0x1F;
            if (nKind == SS_ETCHEDHORZ || nKind == SS_ETCHEDVERT) {
                h->pInner = gtk_separator_new(nKind == SS_ETCHEDHORZ ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
                return h->pInner;
            }
            // A sunken frame with a GtkFixed inside: the label sits at (2, 2), and its width
            // request is h->cw less 4 (at least 1) so wrapped text stays inside the frame.
            if (nKind == SS_LEFT && (nStyle & SS_SUNKEN)) {
                // A sunken frame whose text sits at its top left and which holds child controls made at
                // run time at pixel positions.
                GtkWidget* pFrame = gtk_frame_new(nullptr);
                gtk_frame_set_shadow_type(GTK_FRAME(pFrame), GTK_SHADOW_IN);
                h->pFixed = gtk_fixed_new();
                gtk_container_add(GTK_CONTAINER(pFrame), h->pFixed);
                gtk_widget_show(h->pFixed);
                h->pInner = gtk_label_new_with_mnemonic(P_Mnemonic(szText).c_str());
                gtk_label_set_line_wrap(GTK_LABEL(h->pInner), TRUE);
                gtk_label_set_xalign(GTK_LABEL(h->pInner), 0.0f);
                gtk_label_set_yalign(GTK_LABEL(h->pInner), 0.0f);
                gtk_widget_set_size_request(h->pInner, std::max(1, h->cw - 4), -1);
                gtk_fixed_put(GTK_FIXED(h->pFixed), h->pInner, 2, 2);
                return pFrame;
            }
            // A bitmap static starts as an empty image.
            if (nKind == SS_BITMAP) {
                pInner = gtk_image_new();
            } else {
                pInner = gtk_label_new_with_mnemonic(P_Mnemonic(szText).c_str());
                gtk_label_set_line_wrap(GTK_LABEL(pInner), TRUE);
                // The low two bits pick the alignment: SS_CENTER centres, SS_RIGHT aligns right,
                // anything else aligns left; text sits at the top.
                gtk_label_set_xalign(GTK_LABEL(pInner), (nStyle & 3) == SS_CENTER ? 0.5f : (nStyle & 3) == SS_RIGHT ? 1.0f : 0.0f);
                gtk_label_set_yalign(GTK_LABEL(pInner), 0.0f);
            }
            h->pInner = pInner;
            GtkWidget* pOuter = pInner;
            // A sunken style or an edge extended style wraps the widget in a sunken frame.
            if ((nStyle & SS_SUNKEN) || (h->nExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) {
                pOuter = gtk_frame_new(nullptr);
                gtk_frame_set_shadow_type(GTK_FRAME(pOuter), GTK_SHADOW_IN);
                gtk_container_add(GTK_CONTAINER(pOuter), pInner);
            }
            if (nStyle & SS_NOTIFY) {
                // A notifying static takes clicks (a colour swatch, for one).
                GtkWidget* pBox = gtk_event_box_new();
                gtk_widget_add_events(pBox, GDK_BUTTON_PRESS_MASK);
                gtk_container_add(GTK_CONTAINER(pBox), pOuter);
                if (pOuter != pInner) gtk_widget_show(pOuter);
                g_signal_connect(pBox, "button-press-event", G_CALLBACK(P_OnStaticClick), h);
                return pBox;
            }
            return pOuter;
        }
        case PLAT_CONTROL_BUTTON:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO:
        case PLAT_CONTROL_GROUP: {
            // The low four bits pick the button's type; each branch below then sets the kind
            // itself from those bits.
            uint32_t nType = nStyle & BS_TYPEMASK;
            h->nControl = P_PlatControlKindOf(h->nControl, nStyle);
            if (nType == BS_GROUPBOX) {
                h->nControl = PLAT_CONTROL_GROUP;
                h->pInner = gtk_frame_new(sUtf8.empty() ? nullptr : sUtf8.c_str());
                return h->pInner;
            }
            // Types 5 and 6 are made as check boxes as well.
            if (nType == BS_CHECKBOX || nType == BS_AUTOCHECKBOX || nType == 5 || nType == 6) {
                h->nControl = PLAT_CONTROL_CHECK;
                h->pInner = gtk_check_button_new_with_mnemonic(P_Mnemonic(szText).c_str());
                g_signal_connect(h->pInner, "toggled", G_CALLBACK(P_OnToggled), h);
                return h->pInner;
            }
            if (nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON) {
                h->nControl = PLAT_CONTROL_RADIO;
                GtkRadioButton* pGroup = nullptr;
                // A radio button without WS_GROUP joins the group of the nearest earlier radio
                // sibling; the search back stops at the first radio or the first WS_GROUP sibling.
                // Example: children [radio A, edit E with WS_GROUP] give no group, so the new
                // button starts one; [radio A, radio B] give B's group.
                if (!(nStyle & WS_GROUP)) {
                    for (auto it = hParent->aChildren.rbegin(); it != hParent->aChildren.rend(); ++it) {
                        if ((*it)->nControl == PLAT_CONTROL_RADIO) pGroup = GTK_RADIO_BUTTON((*it)->pInner);
                        if ((*it)->nControl == PLAT_CONTROL_RADIO || ((*it)->nStyle & WS_GROUP)) break;
                    }
                }
                h->pInner = gtk_radio_button_new_with_mnemonic_from_widget(pGroup, P_Mnemonic(szText).c_str());
                g_signal_connect(h->pInner, "toggled", G_CALLBACK(P_OnToggled), h);
                return h->pInner;
            }
            // Any other type becomes a push button.
            h->nControl = PLAT_CONTROL_BUTTON;
            h->pInner = gtk_button_new_with_mnemonic(P_Mnemonic(szText).c_str());
            // A default push button may become the window's default widget.
            if (nType == BS_DEFPUSHBUTTON) gtk_widget_set_can_default(h->pInner, TRUE);
            g_signal_connect(h->pInner, "clicked", G_CALLBACK(P_OnClicked), h);
            return h->pInner;
        }
        case PLAT_CONTROL_COMBO: {
            // Only CBS_DROPDOWN in the low two bits makes an editable combo box; any other value
            // makes a drop-down list.
            bool bEntry = (nStyle & 3) == CBS_DROPDOWN;
            h->pInner = bEntry ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
            if (!bEntry) {
                // A drop-down list is as wide as it was made, whatever the length of its entries: a long
                // one is cut short with an ellipsis, and does not widen the list over its neighbours.
                GList* pCells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(h->pInner));
                for (GList* c = pCells; c; c = c->next)
                    if (GTK_IS_CELL_RENDERER_TEXT(c->data)) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
                g_list_free(pCells);
            }
            g_signal_connect(h->pInner, "changed", G_CALLBACK(P_OnComboChanged), h);
            return h->pInner;
        }
        case PLAT_CONTROL_LIST: {
            // A store with one string column; the view takes its own reference, so the store is
            // released here and lives as long as the view.
            GtkListStore* pStore = gtk_list_store_new(1, G_TYPE_STRING);
            GtkWidget* pView = gtk_tree_view_new_with_model(GTK_TREE_MODEL(pStore));
            g_object_unref(pStore);
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(pView), FALSE);
            gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(pView), -1, "", gtk_cell_renderer_text_new(), "text", 0, nullptr);
            g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(pView)), "changed", G_CALLBACK(P_OnListChanged), h);
            g_signal_connect(pView, "row-activated", G_CALLBACK(P_OnListActivated), h);
            GtkWidget* pScroll = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(pScroll), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(pScroll), pView);
            h->pInner = pView;
            return pScroll;
        }
        case PLAT_CONTROL_TRACKBAR: {
            // The scale starts at 0 to 100 in steps of 1 and does not draw its value.
            h->pInner = gtk_scale_new_with_range((nStyle & TBS_VERT) ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
            gtk_scale_set_draw_value(GTK_SCALE(h->pInner), FALSE);
            g_signal_connect(h->pInner, "value-changed", G_CALLBACK(P_OnScale), h);
            return h->pInner;
        }
        default: {
            // Any other kind becomes a bare GtkFixed, both the widget messages act on and the
            // container for child controls.
            h->pFixed = gtk_fixed_new();
            h->pInner = h->pFixed;
            return h->pFixed;
        }
    }
}


