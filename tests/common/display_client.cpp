/*
 * Holds an Xlib connection to the display named by DISPLAY from construction until destruction.
 * Each public call first looks up a top-level window by its exact title through Find, then reads,
 * moves or resizes it on the server. Move and Resize call XSync, so the server has handled the
 * request by the time they return.
 */
#include "tests/common/display_client.h"

#include <X11/Xlib.h>

namespace vxtest {

namespace {
// The member is stored as void*, so each call casts it back to Display* here.
Display* D(void* p) { return static_cast<Display*>(p); }
}  // namespace

// A null name makes XOpenDisplay use DISPLAY; on failure m_pDisplay stays null and IsOpen reports
// false.
DisplayClient::DisplayClient() : m_pDisplay(XOpenDisplay(nullptr)) {}

DisplayClient::~DisplayClient() {
    if (m_pDisplay) XCloseDisplay(D(m_pDisplay));
}

std::array<int, 4> DisplayClient::Geometry(const std::string& sTitle) {
    const Window window = Find(sTitle);
    XWindowAttributes a = {};
    // Find gives 0 for a closed connection too, so the window attributes are never asked for on a
    // null display.
    if (!window || !XGetWindowAttributes(D(m_pDisplay), window, &a)) return {0, 0, 0, 0};
    return {a.x, a.y, a.width, a.height};
}

bool DisplayClient::Move(const std::string& sTitle, int x, int y) {
    const Window window = Find(sTitle);
    if (!window) return false;
    XMoveWindow(D(m_pDisplay), window, x, y);
    XSync(D(m_pDisplay), False);
    return true;
}

bool DisplayClient::Resize(const std::string& sTitle, int nWidth, int nHeight) {
    const Window window = Find(sTitle);
    // Sizes of zero or less are refused before the cast to unsigned, where -1 would become a huge
    // size.
    if (!window || nWidth <= 0 || nHeight <= 0) return false;
    XResizeWindow(D(m_pDisplay), window, static_cast<unsigned>(nWidth), static_cast<unsigned>(nHeight));
    XSync(D(m_pDisplay), False);
    return true;
}

unsigned long DisplayClient::Find(const std::string& sTitle) {
    if (!m_pDisplay) return 0;
    Display* pDisplay = D(m_pDisplay);
    Window root = 0, parent = 0, found = 0;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &nChildren)) return 0;
    // Only direct children of the root are searched, in stacking order from the bottom. The first
    // exact match ends the loop, so of two windows with one title the lower one is found.
    for (unsigned int i = 0; i < nChildren && !found; ++i) {
        char* szName = nullptr;
        if (XFetchName(pDisplay, pChildren[i], &szName) && szName) {
            if (sTitle == szName) found = pChildren[i];
            XFree(szName);
        }
    }
    if (pChildren) XFree(pChildren);
    return found;
}

}  // namespace vxtest
