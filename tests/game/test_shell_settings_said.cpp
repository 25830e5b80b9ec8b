// Settings that the shut-down cannot save are said where the person who started the program sees it:
// standard error, besides the console log (which may never reach the disk either).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/vxc_registry.h"
#include "game/shell/shell_settings.h"
#include "platform/plat_registry.h"
#include "tests/game/game_fixture.h"

namespace {

class SettingsAtShutDownTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        G_PlatSetModuleFileOverride("Z:\\opt\\g\\x.x86_64");
        ASSERT_EQ(G_RegisterVariables(), 1);
    }
    void TearDown() override {
        if (g_pVarManager) G_ResetUserSettings();
        GameFixture::TearDown();
    }
};

}  // namespace

// A read-only settings folder, and a store that takes no save (a full disk; here its temporary file's name
// is taken by a folder): the shut-down's save says so on standard error and in the log, and the previous
// settings stay. (Root is bound by file modes only after giving up its rights, in a child.)
TEST_F(SettingsAtShutDownTest, SettingsThatCannotBeSavedAreSaidOnStandardError) {
    ASSERT_EQ(G_SaveSettingsAtShutdown(), 1);
    const std::string sFolder = m_Dir.File("config") + "/vxc10";
    const std::string sStore = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
    const std::string sBefore = vxtest::ReadFileBytes(sStore);
    ASSERT_FALSE(sBefore.empty());
    ASSERT_EQ(chmod(m_Dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_Dir.File("config").c_str(), 0755), 0);
    struct Row {
        const char* szName;
        bool bReadOnly;  // else the store's temporary name is taken
        std::string sSaid;
    };
    const Row aRows[] = {
        {"read-only folder", true,
         "Save Settings: Cannot write the settings (Permission denied: " + sFolder + "); no value was saved."},
        {"store that takes no save", false,
         "Settings store: cannot save \"" + sStore + "\" (Is a directory); the change was not kept."},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        if (row.bReadOnly) {
            ASSERT_EQ(chmod(sFolder.c_str(), 0555), 0);
        } else {
            std::filesystem::create_directories(sStore + ".tmp");
        }
        const std::string sErr = m_Dir.File("stderr.txt");
        ClearLog();
        const pid_t pid = fork();
        if (pid == 0) {
            const int nFd = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (nFd < 0 || dup2(nFd, 2) != 2) _exit(2);
            if (row.bReadOnly && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            // As the program has it at its shut-down: the store's notices go to the console log.
            G_RegSetNoticeLog(g_pConsole->GetLog());
            g_fAudioMusicVolume = 0.75f;
            G_SaveSettingsAtShutdown();
            _exit(LogText().find(row.sSaid) != std::string::npos ? 0 : 4);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        chmod(sFolder.c_str(), 0700);
        std::filesystem::remove(sStore + ".tmp");
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "4: the log does not say " << row.sSaid;
        EXPECT_EQ(vxtest::ReadFileBytes(sErr), row.sSaid + "\n");
        EXPECT_EQ(vxtest::ReadFileBytes(sStore), sBefore);
    }
}
