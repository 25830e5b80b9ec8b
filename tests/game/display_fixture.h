// The game harness with a display: a window under the virtual display with a renderer installed as the
// program's, the data directory texts pointed at folders the test chooses, and the generated data tree
// that the build puts beside the test program.
#ifndef DISPLAY_FIXTURE_H
#define DISPLAY_FIXTURE_H

#include <filesystem>
#include <string>

#include "core/vxc_log.h"
#include "engine/render/vx_renderer.h"
#include "game/shell/shell_settings.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"
#include "tests/game/game_fixture.h"

namespace gametest {

// The generated data tree beside the test program (POSIX path, no trailing separator).
inline std::string DataTree() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// A folder of links to every file of a generated folder but the ones named; returns the folder.
inline std::string LinkedCopy(const std::string& sFrom, const std::string& sTo,
                              std::initializer_list<const char*> aLeaveOut = {}) {
    namespace fs = std::filesystem;
    fs::create_directories(sTo);
    for (const fs::directory_entry& e : fs::directory_iterator(sFrom)) {
        const std::string sName = e.path().filename().string();
        bool bSkip = false;
        for (const char* sz : aLeaveOut) bSkip = bSkip || sName == sz;
        if (!bSkip) fs::create_symlink(e.path(), fs::path(sTo) / sName);
    }
    return sTo;
}

class DisplayFixture : public GameFixture {
protected:
    static PLAT_LRESULT Proc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
        return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
    }

    void SetUp() override {
        GameFixture::SetUp();
        static const char* const kClass = "GameDisplayTest";
        PLAT_WNDCLASS_TYPE cls = {0, Proc, kClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        m_hWnd = G_PlatCreateWindow(0, kClass, "Game test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr) << "a display window needs an X display";
        m_pOldRenderer = g_pRenderer;
        g_pRenderer = new CRenderer();
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        VX_VIDEO_MODE_TYPE mode = {320, 240, 32, 60, 0, 0};
        ASSERT_EQ(g_pRenderer->DispCreate(m_hWnd, m_hWnd, &format, &mode, &m_RenderLog), 1);
        for (int i = 0; i < 8; ++i) m_apOldDirs[i] = *kDirs[i];
        SetDataDirs(DataTree());
    }
    void TearDown() override {
        for (int i = 0; i < 8; ++i) *kDirs[i] = m_apOldDirs[i];
        delete g_pRenderer;
        g_pRenderer = m_pOldRenderer;
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
        GameFixture::TearDown();
    }

    // Points every directory text at the tree's folders (POSIX root given; the texts take the program's
    // Windows form).
    void SetDataDirs(const std::string& sRoot) {
        static const char* const kNames[8] = {"", "textures", "profiles", "maps", "sounds", "gui", "ls", "game"};
        for (int i = 0; i < 8; ++i) {
            m_asDirs[i] = G_PlatFromPosixPath((kNames[i][0] ? sRoot + "/" + kNames[i] : sRoot).c_str());
            *kDirs[i] = m_asDirs[i].data();
        }
    }
    // One directory text (e.g. &g_pszGuiDir) pointed at a POSIX folder.
    void SetDir(char** ppDir, const std::string& sPosix) {
        for (int i = 0; i < 8; ++i) {
            if (kDirs[i] != ppDir) continue;
            m_asDirs[i] = G_PlatFromPosixPath(sPosix.c_str());
            *ppDir = m_asDirs[i].data();
        }
    }

    PLAT_HWND m_hWnd = nullptr;
    CLog m_RenderLog{65536};

private:
    static inline char** const kDirs[8] = {&g_pszBaseDir, &g_pszTextureDir, &g_pszProfileDir, &g_pszMapDir,
                                           &g_pszSoundDir, &g_pszGuiDir,    &g_pszLsDir,      &g_pszGameDir};
    char* m_apOldDirs[8] = {};
    std::string m_asDirs[8];
    CRenderer* m_pOldRenderer = nullptr;
};

}  // namespace gametest

#endif
