// A connection of its own to the display, as another program (a window manager, a user's tool) has: it
// sees the server's geometry of a top-level window, found by its title, and moves it. Without a window
// manager the top-level windows are children of the root window.
#ifndef DISPLAY_CLIENT_H
#define DISPLAY_CLIENT_H

#include <array>
#include <string>

namespace vxtest {

class DisplayClient {
public:
    DisplayClient();
    ~DisplayClient();
    DisplayClient(const DisplayClient&) = delete;
    DisplayClient& operator=(const DisplayClient&) = delete;

    bool IsOpen() const { return m_pDisplay != nullptr; }
    // Left, top, width and height on the server; zeros while there is no window of that title.
    std::array<int, 4> Geometry(const std::string& sTitle);
    // Moves the window as another program would; false when there is none of that title.
    bool Move(const std::string& sTitle, int x, int y);
    // Resizes the window as another program would; false when there is none of that title.
    bool Resize(const std::string& sTitle, int nWidth, int nHeight);

private:
    unsigned long Find(const std::string& sTitle);

    void* m_pDisplay;  // Display*
};

}  // namespace vxtest

#endif
