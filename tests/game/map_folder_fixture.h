// Harness of the map command tests: a map folder of the test's own as the game's map folder, out of edit
// mode; the editors, the map and the folder are undone after.
#ifndef MAP_FOLDER_FIXTURE_H
#define MAP_FOLDER_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/shell/shell_commands.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_editors.h"
#include "game/world/world_map.h"
#include "platform/plat_file.h"
#include "tests/game/game_fixture.h"

namespace gametest {

class MapFolderFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_pszOldMapDir = g_pszMapDir;
        std::filesystem::create_directories(m_Dir.File("maps"));
        m_sMapDir = G_PlatFromPosixPath(m_Dir.File("maps").c_str());
        g_pszMapDir = m_sMapDir.data();
        g_bEditMode = 0;
    }
    void TearDown() override {
        G_DestroyEditors();
        G_FreeGameMap();
        g_pszMapDir = m_pszOldMapDir;
        g_bEditMode = 0;
        GameFixture::TearDown();
    }
    // Runs a command's handler on a fresh log and gives what it printed.
    std::string Run(void (*pfn)(const char*), const char* szParams) {
        ClearLog();
        pfn(szParams);
        return LogText();
    }

    std::string m_sMapDir;  // the map folder, as the game names it
    char* m_pszOldMapDir = nullptr;
};

}  // namespace gametest

#endif
