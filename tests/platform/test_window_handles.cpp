// Window handles stay unique for the whole run: a handle kept past its window's end names no later
// window, so a message meant for a destroyed dialog reaches nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/plat_window.h"

namespace {

constexpr const char* kClass = "HandleTest";
constexpr uint32_t kProbe = WM_USER + 7;
int g_nProbes = 0;

PLAT_LRESULT ProbeProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (nMessage == kProbe) {
        ++g_nProbes;
        return 1;
    }
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}

// Makes the allocator hand out freed blocks again. A sanitizer holds freed blocks back until a few hundred
// megabytes more were freed after them; large blocks (never touched, so never backed by memory) get them
// past that.
void RecycleFreedBlocks() {
    constexpr size_t kBlock = size_t{64} << 20;
    for (int i = 0; i < 6; ++i) {
        std::unique_ptr<char[]> p(new char[kBlock]);
        static_cast<volatile char*>(p.get())[0] = 1;
    }
}

class WindowHandles : public ::testing::Test {
protected:
    void SetUp() override {
        G_PlatSetMemoryHost(true);
        PLAT_WNDCLASS_TYPE wc = {0, ProbeProc, kClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        ASSERT_NE(G_PlatRegisterClass(&wc), 0);
        g_nProbes = 0;
    }
    void TearDown() override {
        for (PLAT_HWND h : m_aLive) G_PlatDestroyWindow(h);
        G_PlatUnregisterClass(kClass);
        G_PlatSetMemoryHost(false);
    }
    PLAT_HWND Make() {
        PLAT_HWND h = G_PlatCreateWindow(0, kClass, "w", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, 0, nullptr);
        if (h) m_aLive.push_back(h);
        return h;
    }
    std::vector<PLAT_HWND> m_aLive;
};

TEST_F(WindowHandles, AStaleHandleNeverNamesALaterWindow) {
    constexpr int kOld = 64, kNew = 512;
    std::vector<PLAT_HWND> aStale;
    for (int i = 0; i < kOld; ++i) {
        PLAT_HWND h = Make();
        ASSERT_NE(h, nullptr);
        // A child too: controls of a destroyed dialog are stale handles as well.
        PLAT_HWND hChild = G_PlatCreateWindow(0, PLAT_CLASS_EDIT, "", WS_CHILD, 0, 0, 10, 10, h, 5, nullptr);
        ASSERT_NE(hChild, nullptr);
        aStale.push_back(h);
        aStale.push_back(hChild);
    }
    for (PLAT_HWND h : m_aLive) EXPECT_TRUE(G_PlatDestroyWindow(h));
    m_aLive.clear();
    RecycleFreedBlocks();

    for (int i = 0; i < kNew; ++i) {
        PLAT_HWND h = Make();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(std::find(aStale.begin(), aStale.end(), h), aStale.end()) << "new window " << i << " got an old handle";
    }
    for (PLAT_HWND h : aStale) {
        EXPECT_FALSE(G_PlatIsWindow(h));
        EXPECT_EQ(G_PlatSendMessage(h, kProbe, 0, 0), 0);
        EXPECT_FALSE(G_PlatSetWindowText(h, "x"));
        G_PlatPostMessage(h, kProbe, 0, 0);
    }
    PLAT_MSG_TYPE msg;
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) G_PlatDispatchMessage(&msg);
    EXPECT_EQ(g_nProbes, 0);
    // The live windows still answer.
    EXPECT_EQ(G_PlatSendMessage(m_aLive.front(), kProbe, 0, 0), 1);
    EXPECT_EQ(g_nProbes, 1);
}

}  // namespace
