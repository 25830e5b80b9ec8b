// Dialog controls on both hosts: what code changes (silently) and what the user does (notifying), item
// data, the combo box's own procedure hearing of a selection first, radio groups, track bars, activation,
// moving and the close box; and the memory host keeping every state without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_window.h"
#include "tests/common/window_pump.h"

namespace {

// The ids run on from 100 in the order of kControls, which is also the order
// ChildrenInCreationOrderAndTheirEnabledState expects the children in.
enum { ID_EDIT = 100, ID_BUTTON, ID_CHECK, ID_RADIO1, ID_RADIO2, ID_RADIO3, ID_COMBO, ID_LIST, ID_TRACK, ID_SWATCH, ID_PLAIN };

// WS_GROUP on One starts the radio group that Two and Three join. Plain has no SS_NOTIFY, so a
// user click on it is refused, while the swatch reports STN_CLICKED.
const PLAT_CONTROL_TEMPLATE_TYPE kControls[] = {
    {PLAT_CLASS_EDIT, "start", ID_EDIT, ES_AUTOHSCROLL, 0, 5, 5, 100, 20},
    {PLAT_CLASS_BUTTON, "&Apply", ID_BUTTON, BS_PUSHBUTTON, 0, 5, 30, 60, 24},
    {PLAT_CLASS_BUTTON, "Check", ID_CHECK, BS_AUTOCHECKBOX, 0, 5, 60, 80, 20},
    {PLAT_CLASS_BUTTON, "One", ID_RADIO1, BS_AUTORADIOBUTTON | WS_GROUP, 0, 5, 85, 80, 20},
    {PLAT_CLASS_BUTTON, "Two", ID_RADIO2, BS_AUTORADIOBUTTON, 0, 5, 105, 80, 20},
    {PLAT_CLASS_BUTTON, "Three", ID_RADIO3, BS_AUTORADIOBUTTON, 0, 5, 125, 80, 20},
    {PLAT_CLASS_COMBOBOX, "", ID_COMBO, CBS_DROPDOWNLIST, 0, 120, 5, 100, 24},
    {PLAT_CLASS_LISTBOX, "", ID_LIST, LBS_NOTIFY, 0, 120, 35, 100, 60},
    {PLAT_CLASS_TRACKBAR, "", ID_TRACK, TBS_HORZ, 0, 120, 100, 100, 24},
    {PLAT_CLASS_STATIC, "", ID_SWATCH, SS_NOTIFY | SS_CENTER | SS_SUNKEN, 0, 120, 130, 40, 20},
    {PLAT_CLASS_STATIC, "plain", ID_PLAIN, SS_LEFT, 0, 170, 130, 40, 20},
};

// One message heard, in arrival order. For WM_HSCROLL, nCode holds the low word of wParam and
// nSelection the high word (the track position, 9999 in ListPickAndTrackMove). For activation and
// close messages, nCode holds the low word of wParam, such as WA_CLICKACTIVE.
struct EVENT {
    std::string sWhere;  // "dialog" or "combo"
    uint32_t nMessage;
    int nId;
    uint32_t nCode;
    int nSelection;  // combo selection when the message arrived
};
// Shared by DialogProc and ComboProc, so tests can check which procedure heard a message first.
std::vector<EVENT> g_Events;
// The combo box's procedure before SetUp replaced it with ComboProc; ComboProc passes messages on
// to it.
PLAT_WNDPROC g_pfnComboProc = nullptr;
int g_nPutBack = -1;  // the combo procedure puts the selection back to this when >= 0

int ComboSelection(PLAT_HWND hDlg) {
    return static_cast<int>(G_PlatSendMessage(G_PlatGetDlgItem(hDlg, ID_COMBO), CB_GETCURSEL, 0, 0));
}

// Returns 1 for every message it records and 0 for all others, leaving those to default handling.
intptr_t DialogProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
        case WM_COMMAND:
            // The combo selection is read when the dialog hears the command, so a selection put
            // back by ComboProc shows here as the restored index.
            g_Events.push_back({"dialog", nMessage, PLAT_LOWORD(wParam), PLAT_HIWORD(wParam), ComboSelection(hDlg)});
            return 1;
        case WM_HSCROLL:
            // lParam carries the track bar's handle, turned back into its control id.
            g_Events.push_back({"dialog", nMessage, G_PlatGetDlgCtrlID(reinterpret_cast<PLAT_HWND>(lParam)),
                                PLAT_LOWORD(wParam), PLAT_HIWORD(wParam)});
            return 1;
        case WM_ACTIVATE:
        case WM_CLOSE:
        case WM_ENTERSIZEMOVE:
        // The low word of wParam tells activation from deactivation, such as WA_CLICKACTIVE
        // against WA_INACTIVE.
        case WM_EXITSIZEMOVE: g_Events.push_back({"dialog", nMessage, 0, PLAT_LOWORD(wParam), 0}); return 1;
        default: return 0;
    }
}

// Records commands and key messages before the original procedure sees them. Key messages return 0
// at once and are not forwarded; everything else reaches g_pfnComboProc.
PLAT_LRESULT ComboProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (nMessage == WM_COMMAND || nMessage == WM_KEYDOWN || nMessage == WM_KEYUP) {
        g_Events.push_back({"combo", nMessage, PLAT_LOWORD(wParam), PLAT_HIWORD(wParam),
                            static_cast<int>(G_PlatSendMessage(h, CB_GETCURSEL, 0, 0))});
        // The selection is reset before forwarding, so the dialog already sees the put-back index.
        // With a put-back of 0 and a pick of 2, the combo logs 2 and the dialog logs 0.
        if (nMessage == WM_COMMAND && g_nPutBack >= 0) G_PlatSendMessage(h, CB_SETCURSEL, static_cast<PLAT_WPARAM>(g_nPutBack), 0);
        if (nMessage != WM_COMMAND) return 0;  // keys stop here
    }
    return G_PlatCallWindowProc(g_pfnComboProc, h, nMessage, wParam, lParam);
}

// Runs each test on the memory host and on GTK.
class Controls : public ::testing::TestWithParam<bool> {
protected:
    // The host is chosen before the dialog is made, and the combo is subclassed after it exists.
    // The second clear drops whatever creation and subclassing reported.
    void SetUp() override {
        g_Events.clear();
        g_nPutBack = -1;
        // true selects the memory host and false GTK, matching the names given at
        // INSTANTIATE_TEST_SUITE_P.
        G_PlatSetMemoryHost(GetParam());
        PLAT_DIALOG_TEMPLATE_TYPE t = {"Controls", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 260, 180, kControls,
                                       static_cast<int>(std::size(kControls))};
        m_hDlg = G_PlatCreateDialog(&t, nullptr, DialogProc, 0);
        ASSERT_NE(m_hDlg, nullptr);
        EXPECT_EQ(G_PlatIsMemoryWindow(m_hDlg), GetParam());
        EXPECT_EQ(G_PlatIsMemoryWindow(Item(ID_EDIT)), GetParam());
        g_pfnComboProc = reinterpret_cast<PLAT_WNDPROC>(
            G_PlatSetWindowLongPtr(Item(ID_COMBO), GWLP_WNDPROC, reinterpret_cast<intptr_t>(ComboProc)));
        g_Events.clear();
    }
    // Going back to the GTK host leaves later tests as they expect. Settle lets reactions queued
    // by the destroy arrive before the next test starts.
    void TearDown() override {
        G_PlatDestroyWindow(m_hDlg);
        G_PlatSetMemoryHost(false);
        Settle();
    }
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(m_hDlg, nId); }
    std::string Text(int nId) {
        char sz[128] = {};
        G_PlatGetWindowText(Item(nId), sz, sizeof(sz));
        return sz;
    }
    // Lets the window system's queued reactions arrive.
    void Settle() {
        // The memory host has nothing queued, so it does not wait; GTK gets 50 ms.
        vxtest::PumpUntil([] { return false; }, GetParam() ? 0 : 50);
    }
    // Only the dialog's WM_COMMAND entries count. The combo's own copy of a command and all other
    // messages are left out.
    std::vector<std::pair<int, uint32_t>> Commands() {
        std::vector<std::pair<int, uint32_t>> v;
        for (const EVENT& e : g_Events)
            if (e.sWhere == "dialog" && e.nMessage == WM_COMMAND) v.emplace_back(e.nId, e.nCode);
        return v;
    }
    PLAT_HWND m_hDlg = nullptr;
};

TEST_P(Controls, ChangesMadeByCodeNotifyNobody) {
    G_PlatSetWindowText(Item(ID_EDIT), "typed by code");
    G_PlatSendMessage(Item(ID_CHECK), BM_SETCHECK, BST_CHECKED, 0);
    G_PlatSendMessage(Item(ID_RADIO2), BM_SETCHECK, BST_CHECKED, 0);
    // Both list kinds get two items and then select the second, index 1, through their own
    // messages.
    for (int nId : {ID_COMBO, ID_LIST}) {
        bool bCombo = nId == ID_COMBO;
        G_PlatSendMessage(Item(nId), bCombo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>("a"));
        G_PlatSendMessage(Item(nId), bCombo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>("b"));
        G_PlatSendMessage(Item(nId), bCombo ? CB_SETCURSEL : LB_SETCURSEL, 1, 0);
    }
    // The range is packed as low word 0 and high word 10000. The same range is set in
    // ListPickAndTrackMove.
    G_PlatSendMessage(Item(ID_TRACK), TBM_SETRANGE, 1, PLAT_MAKELONG(0, 10000));
    G_PlatSendMessage(Item(ID_TRACK), TBM_SETPOS, 1, 2500);
    Settle();
    // Empty means neither the dialog nor the combo procedure heard anything.
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ(Text(ID_EDIT), "typed by code");
    EXPECT_EQ(G_PlatSendMessage(Item(ID_CHECK), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(G_PlatSendMessage(Item(ID_COMBO), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(ID_COMBO), "b");
    EXPECT_EQ(G_PlatSendMessage(Item(ID_LIST), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(G_PlatSendMessage(Item(ID_TRACK), TBM_GETPOS, 0, 0), 2500);
}

TEST_P(Controls, UserActionsNotifyTheDialog) {
    ASSERT_TRUE(G_PlatUserType(Item(ID_EDIT), "1.0"));
    EXPECT_EQ(Text(ID_EDIT), "1.0");
    ASSERT_TRUE(G_PlatUserClick(Item(ID_BUTTON)));
    ASSERT_TRUE(G_PlatUserClick(Item(ID_CHECK)));
    EXPECT_EQ(G_PlatSendMessage(Item(ID_CHECK), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The box is already checked by the click above, so no second BN_CLICKED appears in the
    // expected list.
    ASSERT_TRUE(G_PlatUserCheck(Item(ID_CHECK), true));  // already checked: no click
    ASSERT_TRUE(G_PlatUserClick(Item(ID_SWATCH)));
    // A refused click adds no command, which is why ID_PLAIN is absent from the expected list.
    EXPECT_FALSE(G_PlatUserClick(Item(ID_PLAIN)));  // a static that does not notify
    Settle();
    std::vector<std::pair<int, uint32_t>> expected = {
        {ID_EDIT, EN_CHANGE}, {ID_BUTTON, BN_CLICKED}, {ID_CHECK, BN_CLICKED}, {ID_SWATCH, STN_CLICKED}};
    // GTK tells of an entry's change twice when its whole text is replaced (deleted, then inserted).
    std::vector<std::pair<int, uint32_t>> got = Commands();
    // Only on GTK, and only when there is exactly one extra entry equal to the one after it, the
    // first copy is dropped. Any other count still fails the comparison.
    if (!GetParam() && got.size() == expected.size() + 1 && got[0] == got[1]) got.erase(got.begin());
    EXPECT_EQ(got, expected);
}

// Auto radio buttons share a group, so clicking Three unchecks One, and Two is never checked. Each
// click still notifies.
TEST_P(Controls, RadioClickChecksOnlyItsOwnButton) {
    ASSERT_TRUE(G_PlatUserClick(Item(ID_RADIO1)));
    ASSERT_TRUE(G_PlatUserClick(Item(ID_RADIO3)));
    Settle();
    EXPECT_EQ(G_PlatSendMessage(Item(ID_RADIO1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(G_PlatSendMessage(Item(ID_RADIO2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(G_PlatSendMessage(Item(ID_RADIO3), BM_GETCHECK, 0, 0), BST_CHECKED);
    std::vector<std::pair<int, uint32_t>> expected = {{ID_RADIO1, BN_CLICKED}, {ID_RADIO3, BN_CLICKED}};
    EXPECT_EQ(Commands(), expected);
}

// After index 0 is deleted the later items move down with their data: "one" (11) is now at 0 and
// "two" (12) at 1. Index 2 is past the end, so it gives CB_ERR.
TEST_P(Controls, ComboItemDataFollowTheItems) {
    PLAT_HWND h = Item(ID_COMBO);
    for (const char* sz : {"zero", "one", "two"}) G_PlatSendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(sz));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(G_PlatSendMessage(h, CB_SETITEMDATA, static_cast<PLAT_WPARAM>(i), 10 + i), 1);
    // The return value is the count of items left.
    EXPECT_EQ(G_PlatSendMessage(h, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(G_PlatSendMessage(h, CB_GETITEMDATA, 0, 0), 11);
    EXPECT_EQ(G_PlatSendMessage(h, CB_GETITEMDATA, 1, 0), 12);
    EXPECT_EQ(G_PlatSendMessage(h, CB_GETITEMDATA, 2, 0), CB_ERR);
    char sz[16] = {};
    // The return value is the length of the copied text, 3 for "two".
    EXPECT_EQ(G_PlatSendMessage(h, CB_GETLBTEXT, 1, reinterpret_cast<PLAT_LPARAM>(sz)), 3);
    EXPECT_STREQ(sz, "two");
    G_PlatSendMessage(h, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(G_PlatSendMessage(h, CB_GETITEMDATA, 0, 0), CB_ERR);
}

// The pick reaches ComboProc first, which logs selection 2 and resets it to 0 before the dialog's
// command is logged. That makes exactly two events.
TEST_P(Controls, PickReachesTheComboFirstWhichMayPutTheSelectionBack) {
    PLAT_HWND h = Item(ID_COMBO);
    for (const char* sz : {"a", "b", "c"}) G_PlatSendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(sz));
    G_PlatSendMessage(h, CB_SETCURSEL, 0, 0);
    g_nPutBack = 0;
    ASSERT_TRUE(G_PlatUserPick(h, 2));
    Settle();
    ASSERT_EQ(g_Events.size(), 2u);
    EXPECT_EQ(g_Events[0].sWhere, "combo");
    EXPECT_EQ(g_Events[0].nCode, CBN_SELCHANGE);
    EXPECT_EQ(g_Events[0].nSelection, 2);
    EXPECT_EQ(g_Events[1].sWhere, "dialog");
    EXPECT_EQ(g_Events[1].nSelection, 0);  // put back before the dialog heard of it
    EXPECT_EQ(G_PlatSendMessage(h, CB_GETCURSEL, 0, 0), 0);
    // Index 3 is past the three items, so the pick is refused.
    EXPECT_FALSE(G_PlatUserPick(h, 3));
}

TEST_P(Controls, ListPickAndTrackMove) {
    PLAT_HWND hList = Item(ID_LIST);
    for (const char* sz : {"a", "b"}) G_PlatSendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(sz));
    ASSERT_TRUE(G_PlatUserPick(hList, 1));
    G_PlatSendMessage(Item(ID_TRACK), TBM_SETRANGE, 1, PLAT_MAKELONG(0, 10000));
    ASSERT_TRUE(G_PlatUserTrack(Item(ID_TRACK), 9999));
    Settle();
    EXPECT_EQ(G_PlatSendMessage(hList, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(G_PlatSendMessage(Item(ID_TRACK), TBM_GETPOS, 0, 0), 9999);
    // Exactly two events: the list's LBN_SELCHANGE first, then the track bar's WM_HSCROLL. The
    // track position is carried in nSelection.
    ASSERT_EQ(g_Events.size(), 2u);
    EXPECT_EQ(g_Events[0].nId, ID_LIST);
    EXPECT_EQ(g_Events[0].nCode, LBN_SELCHANGE);
    EXPECT_EQ(g_Events[1].nMessage, WM_HSCROLL);
    EXPECT_EQ(g_Events[1].nId, ID_TRACK);
    EXPECT_EQ(g_Events[1].nSelection, 9999);
}

// ComboProc stops key messages, so they are checked in the combo's log. The dialog's events are
// removed first, such as those from showing it.
TEST_P(Controls, KeysReachTheControlsOwnProcedure) {
    G_PlatShowWindow(m_hDlg, SW_SHOWNORMAL);  // GTK takes keys in shown widgets only
    Settle();
    g_Events.clear();
    ASSERT_TRUE(G_PlatUserKey(Item(ID_COMBO), VK_DELETE, false));
    ASSERT_TRUE(G_PlatUserKey(Item(ID_COMBO), VK_DELETE, true));
    Settle();
    // Removes the dialog's own events, leaving only what the combo procedure heard.
    std::erase_if(g_Events, [](const EVENT& e) { return e.sWhere != "combo"; });
    ASSERT_EQ(g_Events.size(), 2u);
    EXPECT_EQ(g_Events[0].nMessage, WM_KEYDOWN);
    EXPECT_EQ(g_Events[0].nId, static_cast<int>(VK_DELETE));
    EXPECT_EQ(g_Events[1].nMessage, WM_KEYUP);
}

// A disabled button refuses the click, and typing fails because the button is not an edit. Neither
// one adds a command.
TEST_P(Controls, DisabledControlsTakeNoUserAction) {
    G_PlatEnableWindow(Item(ID_BUTTON), false);
    EXPECT_FALSE(G_PlatUserClick(Item(ID_BUTTON)));
    EXPECT_FALSE(G_PlatUserType(Item(ID_BUTTON), "x"));  // not an edit
    Settle();
    EXPECT_TRUE(Commands().empty());
}

// Children are walked with GW_CHILD and then GW_HWNDNEXT until null. Destroying the button links
// the edit straight to the check box.
TEST_P(Controls, ChildrenInCreationOrderAndTheirEnabledState) {
    std::vector<int> aIds;
    for (PLAT_HWND h = G_PlatGetWindow(m_hDlg, GW_CHILD); h; h = G_PlatGetWindow(h, GW_HWNDNEXT))
        aIds.push_back(G_PlatGetDlgCtrlID(h));
    EXPECT_EQ(aIds, (std::vector<int>{ID_EDIT, ID_BUTTON, ID_CHECK, ID_RADIO1, ID_RADIO2, ID_RADIO3, ID_COMBO, ID_LIST,
                                      ID_TRACK, ID_SWATCH, ID_PLAIN}));
    EXPECT_EQ(G_PlatGetWindow(Item(ID_EDIT), GW_CHILD), nullptr);
    EXPECT_EQ(G_PlatGetWindow(m_hDlg, GW_HWNDNEXT), nullptr);  // a top-level window has no siblings here
    G_PlatDestroyWindow(Item(ID_BUTTON));
    EXPECT_EQ(G_PlatGetWindow(Item(ID_EDIT), GW_HWNDNEXT), Item(ID_CHECK));
    EXPECT_TRUE(G_PlatIsWindowEnabled(Item(ID_EDIT)));
    G_PlatEnableWindow(Item(ID_EDIT), false);
    EXPECT_FALSE(G_PlatIsWindowEnabled(Item(ID_EDIT)));
    // A null handle reads as disabled, and it has no children.
    EXPECT_FALSE(G_PlatIsWindowEnabled(nullptr));
    EXPECT_EQ(G_PlatGetWindow(nullptr, GW_CHILD), nullptr);
}

// The name generator labels the two runs Memory and Gtk.
INSTANTIATE_TEST_SUITE_P(Hosts, Controls, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Memory" : "Gtk"; });

// Only the first control, the edit, is made. Every step runs on the memory host, so the order of
// messages below is exact.
TEST(MemoryHost, ActivationSizingAndCloseBox) {
    g_Events.clear();
    G_PlatSetMemoryHost(true);
    PLAT_DIALOG_TEMPLATE_TYPE t = {"Memory", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, kControls, 1};
    PLAT_HWND h = G_PlatCreateDialog(&t, nullptr, DialogProc, 0);
    ASSERT_NE(h, nullptr);
    // A hidden window refuses activation and logs nothing, so the expected list starts with the
    // activation after showing.
    EXPECT_FALSE(G_PlatUserActivate(h, true));  // hidden windows take no focus
    G_PlatShowWindow(h, SW_SHOWNORMAL);
    EXPECT_TRUE(G_PlatIsWindowVisible(h));
    ASSERT_TRUE(G_PlatUserActivate(h, true));
    EXPECT_EQ(G_PlatGetActiveWindow(), h);
    ASSERT_TRUE(G_PlatUserSizeMove(h, false));
    ASSERT_TRUE(G_PlatUserSizeMove(h, true));
    ASSERT_TRUE(G_PlatUserActivate(h, false));
    ASSERT_TRUE(G_PlatUserClose(h));
    // The edit is a child, so the size-move is refused and adds no event.
    EXPECT_FALSE(G_PlatUserSizeMove(G_PlatGetDlgItem(h, ID_EDIT), false));  // not a top-level window
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const EVENT& e : g_Events) got.emplace_back(e.nMessage, e.nCode);
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{WM_ACTIVATE, WA_CLICKACTIVE}, {WM_ENTERSIZEMOVE, 0},
                                                           {WM_EXITSIZEMOVE, 0},          {WM_ACTIVATE, WA_INACTIVE},
                                                           {WM_CLOSE, 0}};
    EXPECT_EQ(got, expected);
    // DialogProc returns 1 for WM_CLOSE, so the window is still alive and is destroyed by hand.
    EXPECT_TRUE(G_PlatIsWindow(h));  // the procedure handled the close itself
    G_PlatDestroyWindow(h);
    G_PlatSetMemoryHost(false);
}

}  // namespace
