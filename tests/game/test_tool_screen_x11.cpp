/*
 * Measures and acts on other programs' windows through one Xlib connection, opened in the
 * constructor and closed in the destructor. Each method finds the client window by the start of
 * its title with the shared window-manager helper, then reads or changes it. Frame climbs from the
 * client to the root's direct child to measure the window manager's frame. FrameHints and
 * AllowedActions read 32-bit properties through Property, and Pixel grabs a one-pixel image.
 * DestroyWindow and CloseWindow send their request and then XSync, so the server has handled it
 * before the test looks again.
 */
#include "test_tool_screen_x11.h"

#include "tests/common/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vxtest {

namespace {

// Turns the opaque pointer the header stores back into Xlib's Display, which keeps Xlib's types
// out of the header.
Display* D(void* p) { return static_cast<Display*>(p); }

// The 32-bit items (as Xlib hands them over: longs) of a window's property of that type; none when the window
// has no such property.
std::vector<long> Property(Display* pDisplay, Window nWindow, const char* szProperty, Atom nType, long nMaxItems) {
    std::vector<long> aItems;
    Atom nActual = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    // Reads at most nMaxItems 32-bit units from offset 0 and leaves the property in place. A zero
    // window (title not found) skips the request, and data of any other format is dropped, so
    // every failure gives an empty vector.
    if (nWindow && XGetWindowProperty(pDisplay, nWindow, XInternAtom(pDisplay, szProperty, False), 0, nMaxItems, False,
                                      nType, &nActual, &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData && nFormat == 32)
        aItems.assign(reinterpret_cast<const long*>(pData), reinterpret_cast<const long*>(pData) + nItems);
    // Freed whenever Xlib returned data, including when the format check rejected it.
    if (pData) XFree(pData);
    return aItems;
}

}  // namespace

// For example "800 x 600 at 10, 20", with " (not shown)" appended when the frame isn't viewable.
std::string FrameText(const FRAME& f) {
    return std::to_string(f.w) + " x " + std::to_string(f.h) + " at " + std::to_string(f.x) + ", " + std::to_string(f.y) +
           (f.bViewable ? "" : " (not shown)");
}

// XOpenDisplay gives null when the display can't be opened, and IsOpen reports that.
XServer::XServer(const char* szName) : m_pDisplay(XOpenDisplay(szName)) {}

XServer::~XServer() {
    if (m_pDisplay) XCloseDisplay(D(m_pDisplay));
}

bool XServer::HasWindowManager() { return vxtest::HasWindowManager(m_pDisplay); }

FRAME XServer::Frame(const std::string& sTitle) {
    FRAME f;
    Display* pDisplay = D(m_pDisplay);
    const Window client = Find(DefaultRootWindow(pDisplay), sTitle);
    // No such window: the default FRAME, all zeros and not viewable.
    if (!client) return f;
    Window frame = client;
    // Walks up the parents until the window whose parent is the root. Under a reparenting window
    // manager that is the frame; without one it is the client itself.
    for (;;) {
        Window root = 0, parent = 0;
        Window* pChildren = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(pDisplay, frame, &root, &parent, &pChildren, &n)) return f;
        // Only the parent is needed, so the children list XQueryTree allocated is freed at once.
        if (pChildren) XFree(pChildren);
        // The !parent test stops at the root itself, which has no parent.
        if (parent == root || !parent) break;
        frame = parent;
    }
    XWindowAttributes a = {}, c = {};
    if (!XGetWindowAttributes(pDisplay, frame, &a) || !XGetWindowAttributes(pDisplay, client, &c)) return f;
    // IsViewable needs the window and all its ancestors mapped, so both frame and client must be
    // shown.
    f.bViewable = a.map_state == IsViewable && c.map_state == IsViewable;
    // The frame's parent is the root, so x and y are screen coordinates; the border is added on
    // both sides, e.g. width 100 with border 2 gives 104.
    f.x = a.x, f.y = a.y, f.w = a.width + 2 * a.border_width, f.h = a.height + 2 * a.border_width;
    return f;
}

bool XServer::DestroyWindow(const std::string& sTitle) {
    Display* pDisplay = D(m_pDisplay);
    const Window client = Find(DefaultRootWindow(pDisplay), sTitle);
    if (!client) return false;
    XDestroyWindow(pDisplay, client);
    // Waits until the server has processed the destroy, so a following lookup no longer finds the
    // window.
    XSync(pDisplay, False);
    return true;
}

bool XServer::CloseWindow(const std::string& sTitle) {
    Display* pDisplay = D(m_pDisplay);
    const Window client = Find(DefaultRootWindow(pDisplay), sTitle);
    if (!client) return false;
    AskToClose(pDisplay, client);
    XSync(pDisplay, False);
    return true;
}

bool XServer::FrameHints(const std::string& sTitle, long* pFunctions, long* pDecorations) {
    Display* pDisplay = D(m_pDisplay);
    const std::vector<long> aHints =
        Property(pDisplay, Find(DefaultRootWindow(pDisplay), sTitle), "_MOTIF_WM_HINTS", AnyPropertyType, 5);
    // Fewer than three items leave no decorations field to read.
    if (aHints.size() < 3) return false;
    // flags, functions, decorations, input mode, status; the flags tell which of them are set.
    *pFunctions = (aHints[0] & 1) ? aHints[1] : MWM_FUNC_ALL;
    *pDecorations = (aHints[0] & 2) ? aHints[2] : MWM_DECOR_ALL;
    // True when the flags mark functions (bit 1) or decorations (bit 2); e.g. flags 2 with
    // decorations 0 yields functions MWM_FUNC_ALL, decorations 0, and true.
    return (aHints[0] & 3) != 0;
}

std::vector<std::string> XServer::AllowedActions(const std::string& sTitle) {
    std::vector<std::string> aNames;
    Display* pDisplay = D(m_pDisplay);
    // At most 64 atoms are read; a title that isn't found gives an empty list.
    for (long nAtom : Property(pDisplay, Find(DefaultRootWindow(pDisplay), sTitle), "_NET_WM_ALLOWED_ACTIONS", XA_ATOM, 64)) {
        char* szName = XGetAtomName(pDisplay, static_cast<Atom>(nAtom));
        // An atom the server can't name is skipped rather than ending the list.
        if (!szName) continue;
        aNames.push_back(szName);
        XFree(szName);
    }
    return aNames;
}

bool XServer::Pixel(const std::string& sTitle, int x, int y, uint32_t* pColor) {
    Display* pDisplay = D(m_pDisplay);
    const Window client = Find(DefaultRootWindow(pDisplay), sTitle);
    XWindowAttributes a = {};
    // XGetImage needs a viewable window and a point inside it, so these are checked first and give
    // false instead of an X error.
    if (!client || !XGetWindowAttributes(pDisplay, client, &a) || a.map_state != IsViewable || x < 0 || y < 0 ||
        x >= a.width || y >= a.height)
        return false;
    XImage* pImage = XGetImage(pDisplay, client, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!pImage) return false;
    *pColor = static_cast<uint32_t>(XGetPixel(pImage, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(pImage);
    return true;
}

// Gives 0 when no window under nWindow matches, which every caller tests.
unsigned long XServer::Find(unsigned long nWindow, const std::string& sTitle) {
    return FindWindowByTitle(m_pDisplay, nWindow, sTitle, true);
}

}  // namespace vxtest
