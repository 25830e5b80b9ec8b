// Map edit lock: the lock file of the current map written and deleted, the lock of any title queried,
// refusals without a loaded map and for titles that are not plain names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "game/shell/shell_settings.h"
#include "game/tools/tool_lock.h"
#include "game/world/world_map.h"
#include "tests/common/test_util.h"

namespace {

const char* const kLockText = "This map has been locked by Ostrovel";

// Points map_dir at a temporary folder holding the map folders "alpha" and "beta", and restores the
// current-map state afterwards.
class MapLock : public ::testing::Test {
protected:
    MapLock() : m_pszOldMapDir(g_pszMapDir), m_bOldLoaded(g_bMapLoaded) {
        memcpy(m_szOldTitle, g_szMapTitle, sizeof(m_szOldTitle));
        std::string sWin = "Z:" + m_Dir.Path();
        for (char& c : sWin)
            if (c == '/') c = '\\';
        strncpy(m_szMapDir, sWin.c_str(), sizeof(m_szMapDir) - 1);
        g_pszMapDir = m_szMapDir;
        mkdir(m_Dir.File("alpha").c_str(), 0700);
        mkdir(m_Dir.File("beta").c_str(), 0700);
        SetMap(false, "");
    }
    ~MapLock() override {
        g_pszMapDir = m_pszOldMapDir;
        g_bMapLoaded = m_bOldLoaded;
        memcpy(g_szMapTitle, m_szOldTitle, sizeof(m_szOldTitle));
    }

    static void SetMap(bool bLoaded, const char* szTitle) {
        g_bMapLoaded = bLoaded ? 1 : 0;
        strncpy(g_szMapTitle, szTitle, sizeof(g_szMapTitle) - 1);
    }
    std::string LockFile(const char* szTitle) const { return m_Dir.File(std::string(szTitle) + "/do_not_edit.lock"); }
    bool Exists(const std::string& sPath) const {
        struct stat st;
        return stat(sPath.c_str(), &st) == 0;
    }

    vxtest::TempDir m_Dir;
    char m_szMapDir[260] = {};
    char* m_pszOldMapDir;
    uint8_t m_bOldLoaded;
    char m_szOldTitle[sizeof(g_szMapTitle)];
};

TEST_F(MapLock, LockAndUnlockTheLoadedMap) {
    SetMap(true, "alpha");
    EXPECT_FALSE(G_IsMapLocked("alpha"));
    ASSERT_TRUE(G_LockMap());
    EXPECT_EQ(vxtest::ReadFileBytes(LockFile("alpha")), kLockText);
    EXPECT_TRUE(G_IsMapLocked("alpha"));
    EXPECT_FALSE(G_IsMapLocked("beta"));

    ASSERT_TRUE(G_LockMap());  // rewritten, not appended to
    EXPECT_EQ(vxtest::ReadFileBytes(LockFile("alpha")), kLockText);

    EXPECT_TRUE(G_UnlockMap());
    EXPECT_FALSE(Exists(LockFile("alpha")));
    EXPECT_FALSE(G_IsMapLocked("alpha"));
    EXPECT_FALSE(G_UnlockMap());  // not locked: the delete fails
}

TEST_F(MapLock, WithoutALoadedMapOnlyTheQueryWorks) {
    SetMap(false, "alpha");
    EXPECT_FALSE(G_LockMap());
    EXPECT_FALSE(Exists(LockFile("alpha")));

    ASSERT_TRUE(vxtest::WriteFileBytes(LockFile("alpha"), kLockText));
    EXPECT_TRUE(G_IsMapLocked("alpha"));
    EXPECT_FALSE(G_UnlockMap());
    EXPECT_TRUE(Exists(LockFile("alpha")));
}

TEST_F(MapLock, AHandMadeLockFileWithOtherContentLocks) {
    ASSERT_TRUE(vxtest::WriteFileBytes(LockFile("beta"), "locked by hand\r\n"));
    EXPECT_TRUE(G_IsMapLocked("beta"));
    SetMap(true, "beta");
    EXPECT_TRUE(G_UnlockMap());
    EXPECT_FALSE(G_IsMapLocked("beta"));
}

TEST_F(MapLock, ALockFileThatCannotBeCreatedFails) {
    SetMap(true, "gamma");  // no such map folder
    EXPECT_FALSE(G_LockMap());
    EXPECT_FALSE(G_IsMapLocked("gamma"));
}

// A disk too full for the whole text, which is written when the file is closed: the lock fails and takes
// its file away again, so the map is not left locked by a failed lock; a lock that was there stays.
TEST_F(MapLock, ALockWhoseTextDoesNotFitIsTakenAwayAgain) {
    SetMap(true, "alpha");
    {
        vxtest::FileSizeLimit limit(strlen(kLockText) - 1);
        EXPECT_FALSE(G_LockMap());
    }
    EXPECT_FALSE(Exists(LockFile("alpha")));
    EXPECT_FALSE(G_IsMapLocked("alpha"));

    ASSERT_TRUE(vxtest::WriteFileBytes(LockFile("alpha"), "locked by hand"));
    {
        vxtest::FileSizeLimit limit(strlen(kLockText) - 1);
        EXPECT_FALSE(G_LockMap());
    }
    EXPECT_TRUE(G_IsMapLocked("alpha"));
}

class MapLockTitles : public MapLock, public ::testing::WithParamInterface<const char*> {};

TEST_P(MapLockTitles, ATitleThatIsNotAPlainNameTouchesNoFile) {
    // A lock file where each title would lead if it were used as a path.
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("do_not_edit.lock"), kLockText));
    ASSERT_TRUE(vxtest::WriteFileBytes(LockFile("alpha"), kLockText));
    const char* szTitle = GetParam();
    EXPECT_FALSE(G_IsMapLocked(szTitle));
    SetMap(true, szTitle ? szTitle : "");
    EXPECT_FALSE(G_LockMap());
    EXPECT_FALSE(G_UnlockMap());
    EXPECT_TRUE(Exists(m_Dir.File("do_not_edit.lock")));
    EXPECT_TRUE(Exists(LockFile("alpha")));
}

INSTANTIATE_TEST_SUITE_P(Titles, MapLockTitles,
                         ::testing::Values(nullptr, "", "..", "beta\\..", "beta\\..\\alpha", "beta/../alpha",
                                           "Z:\\tmp"));

}  // namespace
