// The X server as another program sees it (a window manager's frames, a tool that closes or destroys a
// window by its title), for the tests of the editors under a window manager. Xlib stays in its own file:
// its macros clash with the test framework's names.
#ifndef TEST_TOOL_SCREEN_X11_H
#define TEST_TOOL_SCREEN_X11_H

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

// The Motif hints' function and decoration bits.
constexpr long MWM_FUNC_ALL = 1, MWM_FUNC_RESIZE = 2, MWM_FUNC_MOVE = 4, MWM_FUNC_MINIMIZE = 8,
               MWM_FUNC_MAXIMIZE = 16, MWM_FUNC_CLOSE = 32;
constexpr long MWM_DECOR_ALL = 1, MWM_DECOR_TITLE = 8, MWM_DECOR_MINIMIZE = 32, MWM_DECOR_MAXIMIZE = 64;

struct FRAME {
    bool bViewable = false;
    int x = 0, y = 0, w = 0, h = 0;  // the window manager's frame (the client's top-level ancestor) on the screen
};

std::string FrameText(const FRAME& f);

class XServer {
public:
    // A connection to the named display (null: DISPLAY).
    explicit XServer(const char* szName = nullptr);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsOpen() const { return m_pDisplay != nullptr; }
    // True once a window manager has announced itself on the root window.
    bool HasWindowManager();
    // Windows are found by the start of their title ("Entity Editor" finds "Entity Editor - 3 Entities").
    // The frame around the client window of that title; not viewable while there is none.
    FRAME Frame(const std::string& sTitle);
    // Destroys the client window of that title, as `xdotool windowclose` does; false when there is none.
    bool DestroyWindow(const std::string& sTitle);
    // Asks the window manager to close the window of that title, as its close button does.
    bool CloseWindow(const std::string& sTitle);
    // What the client window of that title asks of its frame through the Motif hints (functions and
    // decorations, as the MWM_FUNC_ and MWM_DECOR_ bits below); false when it sets none of them.
    bool FrameHints(const std::string& sTitle, long* pFunctions, long* pDecorations);
    // The actions the window manager offers for the window of that title (_NET_WM_ALLOWED_ACTIONS),
    // by atom name ("_NET_WM_ACTION_CLOSE", ...).
    std::vector<std::string> AllowedActions(const std::string& sTitle);
    // The colour (0xRRGGBB) the server shows at a point of the client window of that title; false when
    // there is no such window or point.
    bool Pixel(const std::string& sTitle, int x, int y, uint32_t* pColor);

private:
    unsigned long Find(unsigned long nWindow, const std::string& sTitle);

    void* m_pDisplay;  // Display*
};

}  // namespace vxtest

#endif
