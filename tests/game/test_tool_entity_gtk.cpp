// The entity editor on GTK under the virtual display: "entedit" shows it, the Cutscene's controls come into
// the panel, a real Enter key in its message-text edit adds a line, Cancel hides it with the panel empty,
// and "mapplay" destroys it.
#include <gtest/gtest.h>

#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "test_tool_entity_fixture.h"
#include "tests/common/window_pump.h"

namespace {

constexpr uint32_t kScanEnter = 0x1C;

using EntityEditorOnGtk = tooltest::EntityEditorOnGtkTest;

TEST_F(EntityEditorOnGtk, CutsceneMessagesByARealEnterKey) {
    EntityEdit(nullptr);
    PLAT_HWND h = g_EntityEditor.hWnd;
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(G_PlatIsMemoryWindow(h));
    EXPECT_TRUE(G_PlatIsWindowVisible(h));

    Select(ENTITY_TYPE_CUTSCENE);
    ASSERT_EQ(PanelControls().size(), 11u);
    PLAT_HWND hText = Panel(9);
    G_PlatSetWindowText(Panel(7), "5");
    G_PlatSetWindowText(hText, "hello");
    vxtest::PumpUntil([] { return false; }, 50);
    ASSERT_TRUE(G_PlatSendKeyInput(hText, kScanEnter, false, false, nullptr));
    ASSERT_TRUE(G_PlatSendKeyInput(hText, kScanEnter, false, true, nullptr));
    EXPECT_TRUE(vxtest::PumpUntil([this] { return ListItems(Panel(10)).size() == 1; }));
    EXPECT_EQ(ListItems(Panel(10)), std::vector<std::string>{"Frame: 5 | hello"});
    EXPECT_EQ(Text(hText), "");

    ASSERT_TRUE(G_PlatUserClick(Item(IDC_ENTEDIT_CANCEL)));
    EXPECT_TRUE(vxtest::PumpUntil([h] { return !G_PlatIsWindowVisible(h); }));
    EXPECT_TRUE(PanelControls().empty());

    MapPlay(nullptr);  // no map named: the editors go all the same, the map stays
    EXPECT_EQ(g_EntityEditor.hWnd, nullptr);
    EXPECT_FALSE(G_PlatIsWindow(h));
}

}  // namespace
