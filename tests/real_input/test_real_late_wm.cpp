// The real program on a display whose window manager starts after it: the windows were placed for a screen
// without frames, and the window manager then puts its frames around them.
#include "tests/real_input/real_game.h"

namespace {

using namespace realtest;

// With a console the game (800 x 600) and its console fill the 768 rows of the screen, the console shortened
// to the strip below the game. The window manager's title bar then pushes the console down by its height,
// which would leave its input line (the console's last rows) half below the screen: the console is placed
// again as under a window manager from the start, its input line on the screen.
TEST(LateWindowManager, TheConsoleKeepsItsInputLineOnTheScreen) {
    vxtest::VirtualDisplay display("1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "the virtual display did not start";
    ScreenView screen(display.Name());
    ASSERT_TRUE(screen.Open()) << "no display with the XTest extension";
    Game game(display.Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    Window console = 0;
    ASSERT_TRUE(Until([&] { return (console = screen.Find("Console")) != 0 || !game.Running(); }, seconds(120), {}, 250))
        << game.Stderr();
    ASSERT_TRUE(game.Running()) << game.Stderr();
    const RECT_AREA root = screen.Area(screen.Root());
    auto bottom = [&] {
        const RECT_AREA area = screen.Area(console);
        return area.y + area.h;
    };
    // Placed without frames: down to the screen's lower edge.
    ASSERT_TRUE(Until([&] { return bottom() == root.h; }, seconds(120), {}, 250)) << "the console ends at row " << bottom();

    WindowManager wm(display.Name());
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";
    // Framed (no longer a child of the root window), and its lowest row on the screen.
    RECT_AREA area;
    EXPECT_TRUE(Until(
        [&] {
            area = screen.Area(console);
            return screen.Find("Console") == 0 && screen.FindFramed("Console") == console && area.y >= 0 &&
                   area.y + area.h <= root.h;
        },
        seconds(60), {}, 250))
        << "the console's client area lies at (" << area.x << ", " << area.y << ") size " << area.w << " x " << area.h;
    EXPECT_TRUE(game.Running()) << game.Stderr();
}

}  // namespace
