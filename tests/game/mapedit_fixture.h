// Harness of the editor tests over a map built on disk: the map folder in the test's own folder, the
// shell state that "mapedit" and the editor commands read (game data loaded, the desktop as the main
// window, an instance handle) and the memory host; the editors, the map and that state are undone after.
#ifndef MAPEDIT_FIXTURE_H
#define MAPEDIT_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/play/play_logic.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "game/world/world_map.h"
#include "platform/plat_dialog.h"
#include "platform/plat_file.h"
#include "tests/game/map_folder_fixture.h"

namespace gametest {

class MapEditFixture : public MapFolderFixture {
protected:
    void SetUp() override {
        MapFolderFixture::SetUp();
        m_hOldMain = g_hMainWnd;
        m_hOldInstance = g_hInstance;
        m_bOldData = g_bGameDataLoaded;
        g_hMainWnd = G_PlatGetDesktopWindow();
        g_hInstance = &m_nInstance;
        g_bGameDataLoaded = 1;
        G_PlatSetMemoryHost(true);
    }
    void TearDown() override {
        G_DestroyEditors();
        G_PlatSetMemoryHost(false);
        g_hMainWnd = m_hOldMain;
        g_hInstance = m_hOldInstance;
        g_bGameDataLoaded = m_bOldData;
        MapFolderFixture::TearDown();
    }
    // The POSIX path of a file of map sTitle: maps/<title>/<title><extension>.
    std::string MapFile(const std::string& sTitle, const char* szExt) {
        return m_Dir.File("maps/" + sTitle) + "/" + sTitle + szExt;
    }

    PLAT_HWND m_hOldMain = nullptr;
    void* m_hOldInstance = nullptr;
    uint8_t m_bOldData = 0;
    int m_nInstance = 0;
};

}  // namespace gametest

#endif
