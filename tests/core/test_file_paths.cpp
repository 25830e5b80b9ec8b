/*
 * Tests the platform layer that maps Windows-style paths onto a POSIX file system. It covers path
 * conversion both ways, case-insensitive lookup of existing entries, Windows wildcard rules, the
 * module, working and app-data folders, directory and file operations, search handles, info
 * records, and replacing a file through a temporary file. The functions return integer codes: 1 is
 * success and other values are specific failures. Most of them answer a null argument with 3,
 * while G_GetCWD answers it with 0. Tests set up files through std::filesystem on POSIX paths and
 * pass the WinPath form to the functions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/vxc_file.h"
#include "platform/plat_file.h"
#include "tests/common/test_util.h"
#include "tests/core/test_file_util.h"

using vxtest::ReadFileBytes;
using vxtest::ScopedEnv;
using vxtest::TempDir;
using vxtest::WinPath;
using vxtest::WriteFileBytes;

namespace fs = std::filesystem;

// Any drive letter maps to the root, and a bare "Z:" becomes "/". Both separator kinds are
// converted, relative paths stay relative, paths already in POSIX form pass through, and null
// gives an empty string.
TEST(PlatPathTest, ConversionBothWays) {
    struct {
        const char* szWindows;
        const char* szPosix;
    } aCases[] = {
        {"Z:\\home\\ana\\maps\\level.v3d", "/home/ana/maps/level.v3d"},
        {"c:\\home\\ana", "/home/ana"},  // any drive is the root
        {"Z:\\", "/"},
        {"Z:", "/"},
        {"maps\\level.vmp", "maps/level.vmp"},
        {"\\tmp\\a.txt", "/tmp/a.txt"},
        {"Z:/mixed\\seps", "/mixed/seps"},
        {"/already/posix", "/already/posix"},
        {"", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(G_PlatToPosixPath(c.szWindows), c.szPosix) << c.szWindows;
    EXPECT_EQ(G_PlatToPosixPath(nullptr), "");

    // Absolute POSIX paths always get the Z: drive. Repeated slashes collapse into one, and a
    // trailing slash is kept as a trailing backslash.
    EXPECT_EQ(G_PlatFromPosixPath("/opt/somnara/somnara_demo.x86_64"), "Z:\\opt\\somnara\\somnara_demo.x86_64");
    EXPECT_EQ(G_PlatFromPosixPath("/"), "Z:\\");
    EXPECT_EQ(G_PlatFromPosixPath("//a//b/"), "Z:\\a\\b\\");
    EXPECT_EQ(G_PlatFromPosixPath("rel/x"), "rel\\x");
}

// Every component of the lower-case path is matched case-insensitively against what exists on
// disk, both when opening and when querying.
TEST(PlatPathTest, MixedCaseFileFoundThroughLowerCasePath) {
    TempDir dir;
    fs::create_directories(dir.File("Maps/Gardens_01"));
    ASSERT_TRUE(WriteFileBytes(dir.File("Maps/Gardens_01/Gardens_01.V3D"), "scene"));

    std::string sLower = WinPath(dir.Path()) + "\\maps\\gardens_01\\gardens_01.v3d";
    CFile file;
    ASSERT_TRUE(file.Open(sLower.c_str(), "rb"));
    char aBuffer[8] = {};
    EXPECT_EQ(file.ReadString(aBuffer, 5), 5u);
    EXPECT_STREQ(aBuffer, "scene");

    FILE_INFO_TYPE info;
    bool bExists = false;
    EXPECT_EQ(G_QueryFile(sLower.c_str(), &bExists, &info), 1);
    EXPECT_TRUE(bExists);
    EXPECT_STREQ(info.szFileName, "Gardens_01.V3D");  // the name as it is on disk
    // Resolving gives the POSIX path spelled with the case found on disk.
    EXPECT_EQ(G_PlatResolvePath(sLower.c_str()), dir.File("Maps/Gardens_01/Gardens_01.V3D"));

    // Writing through the lower-case path replaces the existing file instead of making a twin.
    CFile out;
    ASSERT_TRUE(out.Open(sLower.c_str(), "w+b"));
    out.WriteString("new", 3);
    out.Close();
    EXPECT_EQ(ReadFileBytes(dir.File("Maps/Gardens_01/Gardens_01.V3D")), "new");
    // The folder still holds exactly one entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("Maps/Gardens_01")), fs::directory_iterator()), 1);

    // A new file in an existing folder keeps the case it was given; the folder is found.
    ASSERT_TRUE(out.Open((WinPath(dir.Path()) + "\\MAPS\\NewFile.txt").c_str(), "w+t"));
    out.Close();
    // "MAPS" resolves to the existing "Maps", while the new leaf name keeps the case it was given.
    EXPECT_TRUE(fs::exists(dir.File("Maps/NewFile.txt")));
}

// Matching ignores case. "*.v3d" must match the final extension. "*.*" also matches names without
// a dot, and "*." matches only those. A trailing "?" may match one character or none but never
// two. "readme.*" accepts a bare "readme", and an empty pattern matches nothing.
TEST(PlatPathTest, WindowsWildcardRules) {
    struct {
        const char* szName;
        const char* szPattern;
        bool bMatch;
    } aCases[] = {
        {"level.v3d", "*.v3d", true},     {"LEVEL.V3D", "*.v3d", true},     {"level.v3d.bak", "*.v3d", false},
        {"a.b.v3d", "*.v3d", true},       {"noext", "*.*", true},           {"a.b", "*.*", true},
        {"noext", "*.", true},            {"a.txt", "*.", false},           {"x", "*", true},
        {"file.txt", "file?.txt", true},  {"file1.txt", "file?.txt", true}, {"file12.txt", "file?.txt", false},
        {"ab", "a?", true},               {"a", "a?", true},                {"abc", "a?", false},
        {"readme", "readme.*", true},     {"readme.md", "readme.*", true},  {"readme2", "readme.*", false},
        {"tex_01.tga", "tex_*.tga", true}, {"tex.tga", "tex_*.tga", false}, {"a.tga", "b*", false},
        {".", "*.*", true},               {"abc", "", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(G_PlatMatchFilePattern(c.szName, c.szPattern), c.bMatch) << c.szName << " vs " << c.szPattern;
}

// The module path is in Windows form, starting with "Z:\" with no forward slashes, and names the
// test binary.
TEST(FileFunctionsTest, ModuleFileSplitsIntoTheProgramFolder) {
    char szPath[1024];
    ASSERT_EQ(G_GetModuleFile(szPath, sizeof(szPath)), 1);
    EXPECT_EQ(std::string(szPath, 3), "Z:\\");
    EXPECT_EQ(std::string(szPath).find('/'), std::string::npos);
    EXPECT_NE(std::string(szPath).find("test_core"), std::string::npos);
    bool bExists = false;
    EXPECT_EQ(G_QueryFile(szPath, &bExists, nullptr), 1);
    EXPECT_TRUE(bExists);

    // A buffer too small for the path gives 0, while a null buffer or a zero size gives 3.
    EXPECT_EQ(G_GetModuleFile(szPath, 4), 0);  // does not fit
    EXPECT_EQ(G_GetModuleFile(nullptr, 10), 3);
    EXPECT_EQ(G_GetModuleFile(szPath, 0), 3);

    char szCwd[1024];
    ASSERT_EQ(G_GetCWD(szCwd, sizeof(szCwd)), 1);
    // Converting the working folder back to POSIX form must give exactly std::filesystem's current
    // path.
    EXPECT_EQ(G_PlatToPosixPath(szCwd), fs::current_path().string());
    EXPECT_EQ(G_GetCWD(szCwd, 2), 0);
    EXPECT_EQ(G_GetCWD(nullptr, 10), 0);
}

TEST(FileFunctionsTest, AppDataDirFromTheEnvironment) {
    TempDir dir;
    char szPath[300];
    {
        // The trailing slash in XDG_DATA_HOME is dropped, so the result has no closing backslash.
        ScopedEnv data("XDG_DATA_HOME", dir.Path() + "/");
        ASSERT_EQ(G_GetAppDataDir(szPath, sizeof(szPath)), 1);
        EXPECT_EQ(std::string(szPath), WinPath(dir.Path()));
        // A 259-byte buffer is refused with 3, the same result as a null buffer, while 300 bytes
        // succeeds.
        EXPECT_EQ(G_GetAppDataDir(szPath, 259), 3);
        EXPECT_EQ(G_GetAppDataDir(nullptr, 300), 3);
    }
    {
        // An empty XDG_DATA_HOME counts as unset, so the folder falls back to HOME plus
        // .local/share.
        ScopedEnv data("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", dir.Path());
        ASSERT_EQ(G_GetAppDataDir(szPath, sizeof(szPath)), 1);
        EXPECT_EQ(std::string(szPath), WinPath(dir.Path()) + "\\.local\\share");
    }
}

TEST(FileFunctionsTest, MakeAppDataDirBuildsBothFolders) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.File("fresh/share"));  // not there yet
    // Missing parents are created too, since fresh/share did not exist. The call then makes the
    // first-level folder and the second inside it.
    EXPECT_EQ(G_MakeAppDataDir("A", "B"), 1);
    EXPECT_TRUE(fs::is_directory(dir.File("fresh/share/A/B")));
    EXPECT_EQ(G_MakeAppDataDir("A", "B"), 1);  // already there
    EXPECT_EQ(G_MakeAppDataDir("A", "C"), 1);
    EXPECT_TRUE(fs::is_directory(dir.File("fresh/share/A/C")));

    ASSERT_TRUE(WriteFileBytes(dir.File("fresh/share/F"), "a file, not a folder"));
    // A file with the first-level name blocks the folder, giving 0.
    EXPECT_EQ(G_MakeAppDataDir("F", "B"), 0);
    std::string sLong(200, 'x');
    EXPECT_EQ(G_MakeAppDataDir(sLong.c_str(), sLong.c_str()), 0);  // beyond 260 characters
    // Nothing is created partially: even the first-level folder is absent after the refusal.
    EXPECT_FALSE(fs::exists(dir.File("fresh/share/" + sLong)));
    EXPECT_EQ(G_MakeAppDataDir(nullptr, "B"), 3);
}

TEST(FileFunctionsTest, DirectoryResults) {
    TempDir dir;
    std::string sBase = WinPath(dir.Path());
    EXPECT_EQ(G_CreateDir((sBase + "\\new").c_str()), 1);
    // An existing folder gives 33, including when it is named in a different case. A missing
    // parent gives 14.
    EXPECT_EQ(G_CreateDir((sBase + "\\new").c_str()), 33);
    EXPECT_EQ(G_CreateDir((sBase + "\\NEW").c_str()), 33);  // the same folder to Windows eyes
    EXPECT_EQ(G_CreateDir((sBase + "\\missing\\new").c_str()), 14);
    EXPECT_EQ(G_CreateDir(nullptr), 3);

    ASSERT_TRUE(WriteFileBytes(dir.File("new/inside.txt"), "x"));
    EXPECT_EQ(G_RemoveDir((sBase + "\\new").c_str()), 0);  // not empty
    EXPECT_EQ(G_DeleteFile((sBase + "\\new\\inside.txt").c_str()), 1);
    // The name "New" finds the folder "new", and removing an empty folder succeeds. Removing it
    // again gives 14.
    EXPECT_EQ(G_RemoveDir((sBase + "\\New").c_str()), 1);
    EXPECT_EQ(G_RemoveDir((sBase + "\\new").c_str()), 14);

    FILE_INFO_TYPE info;
    bool bExists = true;
    // A missing entry gives 32 and sets bExists to false, overwriting the true it held before.
    EXPECT_EQ(G_QueryFile((sBase + "\\new").c_str(), &bExists, &info), 32);
    EXPECT_FALSE(bExists);
    EXPECT_EQ(G_QueryFile(sBase.c_str(), &bExists, &info), 1);
    EXPECT_TRUE(bExists);
    EXPECT_NE(info.nAttributes & FILE_ATTRIB_DIRECTORY, 0u);
    // Both a trailing backslash and the bare root are accepted and reported as directories.
    EXPECT_EQ(G_QueryFile((sBase + "\\").c_str(), nullptr, &info), 1);  // named with a closing backslash
    EXPECT_NE(info.nAttributes & FILE_ATTRIB_DIRECTORY, 0u);
    EXPECT_EQ(G_QueryFile("Z:\\", nullptr, &info), 1);
    EXPECT_NE(info.nAttributes & FILE_ATTRIB_DIRECTORY, 0u);
    EXPECT_EQ(G_QueryFile(nullptr, &bExists, &info), 3);
}

// Attribute bits round-trip through Set and Get. A plain file reports NORMAL, a dot-named file
// HIDDEN and a folder DIRECTORY alone. Setting 0 is refused with 3, and a read-only file cannot be
// deleted. A missing path gives 0, while a name with characters Windows forbids gives 32.
TEST(FileFunctionsTest, DeleteAndAttributes) {
    TempDir dir;
    std::string sFile = WinPath(dir.File("file.txt"));
    ASSERT_TRUE(WriteFileBytes(dir.File("file.txt"), "abc"));
    uint32_t nFlags = 0;
    ASSERT_EQ(G_GetFileAttributes(sFile.c_str(), &nFlags), 1);
    EXPECT_EQ(nFlags, static_cast<uint32_t>(FILE_ATTRIB_NORMAL));

    EXPECT_EQ(G_SetFileAttributes(sFile.c_str(), FILE_ATTRIB_READONLY), 1);
    ASSERT_EQ(G_GetFileAttributes(sFile.c_str(), &nFlags), 1);
    EXPECT_EQ(nFlags, static_cast<uint32_t>(FILE_ATTRIB_READONLY));
    EXPECT_EQ(G_DeleteFile(sFile.c_str()), 6);  // read-only files stay
    EXPECT_EQ(G_SetFileAttributes(sFile.c_str(), FILE_ATTRIB_NORMAL), 1);
    ASSERT_EQ(G_GetFileAttributes(sFile.c_str(), &nFlags), 1);
    EXPECT_EQ(nFlags, static_cast<uint32_t>(FILE_ATTRIB_NORMAL));
    EXPECT_EQ(G_SetFileAttributes(sFile.c_str(), 0), 3);

    ASSERT_TRUE(WriteFileBytes(dir.File(".hidden"), ""));
    ASSERT_EQ(G_GetFileAttributes(WinPath(dir.File(".hidden")).c_str(), &nFlags), 1);
    EXPECT_EQ(nFlags, static_cast<uint32_t>(FILE_ATTRIB_HIDDEN));
    ASSERT_EQ(G_GetFileAttributes(WinPath(dir.Path()).c_str(), &nFlags), 1);
    EXPECT_EQ(nFlags, static_cast<uint32_t>(FILE_ATTRIB_DIRECTORY));

    EXPECT_EQ(G_GetFileAttributes(WinPath(dir.File("missing")).c_str(), &nFlags), 0);
    EXPECT_EQ(G_GetFileAttributes(WinPath(dir.File("bad|name")).c_str(), &nFlags), 32);
    EXPECT_EQ(G_GetFileAttributes(sFile.c_str(), nullptr), 3);
    EXPECT_EQ(G_DeleteFile(WinPath(dir.Path()).c_str()), 6);  // a folder
    EXPECT_EQ(G_DeleteFile(WinPath(dir.File("missing")).c_str()), 0);
    EXPECT_EQ(G_DeleteFile(WinPath(dir.File("a<b")).c_str()), 32);
    EXPECT_EQ(G_DeleteFile(sFile.c_str()), 1);
    EXPECT_FALSE(fs::exists(dir.File("file.txt")));
}

TEST(FileFunctionsTest, CopyAndMove) {
    TempDir dir;
    std::string sBase = WinPath(dir.Path());
    ASSERT_TRUE(WriteFileBytes(dir.File("src.bin"), "source"));
    ASSERT_TRUE(WriteFileBytes(dir.File("old.bin"), "old"));
    std::string sSrc = sBase + "\\src.bin", sOld = sBase + "\\old.bin";

    // When the last argument is true, an existing destination is refused with 33 and left intact.
    // When it is false, the destination is overwritten.
    EXPECT_EQ(G_CopyFile(sSrc.c_str(), sOld.c_str(), true), 33);
    EXPECT_EQ(ReadFileBytes(dir.File("old.bin")), "old");
    EXPECT_EQ(G_CopyFile(sSrc.c_str(), sOld.c_str(), false), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("old.bin")), "source");
    EXPECT_EQ(G_CopyFile(sSrc.c_str(), (sBase + "\\copy.bin").c_str(), true), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("copy.bin")), "source");
    // A destination that differs only in case is the source itself, so the copy fails with 0 and
    // the source is left unchanged.
    EXPECT_EQ(G_CopyFile(sSrc.c_str(), (sBase + "\\SRC.BIN").c_str(), false), 0);  // onto itself
    EXPECT_EQ(ReadFileBytes(dir.File("src.bin")), "source");
    EXPECT_EQ(G_CopyFile((sBase + "\\missing").c_str(), sOld.c_str(), false), 0);
    EXPECT_EQ(G_CopyFile(sSrc.c_str(), sBase.c_str(), false), 6);  // a folder as destination
    EXPECT_EQ(G_CopyFile(nullptr, sOld.c_str(), false), 3);

    // Moving never overwrites, unlike a plain rename.
    EXPECT_EQ(G_MoveFile(sSrc.c_str(), sOld.c_str()), 33);
    // old.bin holds "source" from the overwriting copy above, not from this refused move, which
    // also leaves src.bin in place.
    EXPECT_EQ(ReadFileBytes(dir.File("old.bin")), "source");
    EXPECT_TRUE(fs::exists(dir.File("src.bin")));
    EXPECT_EQ(G_MoveFile(sSrc.c_str(), (sBase + "\\moved.bin").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir.File("src.bin")));
    EXPECT_EQ(ReadFileBytes(dir.File("moved.bin")), "source");
    // A rename that changes only the case is allowed.
    EXPECT_EQ(G_MoveFile((sBase + "\\moved.bin").c_str(), (sBase + "\\Moved.BIN").c_str()), 1);  // case only
    EXPECT_EQ(ReadFileBytes(dir.File("Moved.BIN")), "source");
    EXPECT_EQ(G_MoveFile(sSrc.c_str(), (sBase + "\\x.bin").c_str()), 0);  // source gone
    // A destination name containing '?' gives 32.
    EXPECT_EQ(G_MoveFile(sOld.c_str(), (sBase + "\\x?.bin").c_str()), 32);
}

// Matches come back sorted without regard to case, and include folders and an upper-case extension
// while skipping notes.txt. G_FindNextFile returns 1 with bDone false while entries remain. At the
// end it returns another value and sets bDone, and any later call returns 0.
TEST(FileFunctionsTest, FindWalksMatchesInOrderAndEnds) {
    TempDir dir;
    for (const char* szName : {"b.tga", "A.tga", "c.TGA", "notes.txt"}) ASSERT_TRUE(WriteFileBytes(dir.File(szName), "x"));
    fs::create_directory(dir.File("sub.tga"));

    FILE_SEARCH_HANDLE hSearch = nullptr;
    FILE_INFO_TYPE info;
    ASSERT_EQ(G_FindFirstFile((WinPath(dir.Path()) + "\\*.tga").c_str(), &hSearch, &info), 1);
    ASSERT_NE(hSearch, nullptr);
    std::vector<std::string> aNames = {info.szFileName};
    bool bDone = false;
    while (G_FindNextFile(hSearch, &info, &bDone) == 1) {
        EXPECT_FALSE(bDone);
        aNames.push_back(info.szFileName);
    }
    EXPECT_TRUE(bDone);
    EXPECT_EQ(G_FindNextFile(hSearch, nullptr, nullptr), 0);
    EXPECT_EQ(G_FindClose(hSearch), 1);
    EXPECT_EQ(aNames, (std::vector<std::string>{"A.tga", "b.tga", "c.TGA", "sub.tga"}));

    // "*" lists the dot entries first, as Windows does below the root.
    ASSERT_EQ(G_FindFirstFile((WinPath(dir.Path()) + "\\*").c_str(), &hSearch, &info), 1);
    EXPECT_STREQ(info.szFileName, ".");
    G_FindClose(hSearch);

    // Set to a non-null value first, to show that a failed search resets the handle to null.
    hSearch = reinterpret_cast<FILE_SEARCH_HANDLE>(&info);
    // No match gives 32, the same result as a missing folder. A null handle pointer gives 3.
    EXPECT_EQ(G_FindFirstFile((WinPath(dir.Path()) + "\\*.vmp").c_str(), &hSearch, &info), 32);
    EXPECT_EQ(hSearch, nullptr);
    EXPECT_EQ(G_FindFirstFile((WinPath(dir.Path()) + "\\missing\\*.tga").c_str(), &hSearch, nullptr), 32);
    EXPECT_EQ(G_FindFirstFile(nullptr, &hSearch, nullptr), 3);
    EXPECT_EQ(G_FindFirstFile("Z:\\*", nullptr, nullptr), 3);
    EXPECT_EQ(G_FindNextFile(nullptr, &info, &bDone), 3);
    EXPECT_EQ(G_FindClose(nullptr), 3);
}

// A size above 4 GiB must come through whole. The write time is broken down in UTC down to
// milliseconds, with day of week 0 for Sunday.
TEST(FileFunctionsTest, InfoRecordTimesAndLargeSize) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("big.bin"), ""));
    fs::resize_file(dir.File("big.bin"), 5ull << 30);  // sparse: takes no room
    // 2001-09-09 01:46:40.250 UTC, a Sunday.
    auto tWrite = std::chrono::sys_seconds(std::chrono::seconds(1000000000)) + std::chrono::milliseconds(250);
    fs::last_write_time(dir.File("big.bin"), std::chrono::file_clock::from_sys(tWrite));

    FILE_INFO_TYPE info;
    ASSERT_EQ(G_QueryFile(WinPath(dir.File("big.bin")).c_str(), nullptr, &info), 1);
    EXPECT_EQ(info.nSize, 5ull << 30);
    EXPECT_STREQ(info.szFileName, "big.bin");
    const FILE_TIME_TYPE& t = info.tLastWrite;
    EXPECT_EQ(t.nYear, 2001);
    EXPECT_EQ(t.nMonth, 9);
    EXPECT_EQ(t.nDay, 9);
    EXPECT_EQ(t.nDayOfWeek, 0);
    EXPECT_EQ(t.nHour, 1);
    EXPECT_EQ(t.nMinute, 46);
    EXPECT_EQ(t.nSecond, 40);
    EXPECT_EQ(t.nMilliseconds, 250);
    EXPECT_GE(info.tLastAccess.nYear, 2001);
    EXPECT_NE(info.tCreation.nYear, 0);
}

TEST(PlatAtomicSaveTest, ReplaceKeepsTheOldFileUntilTheNewOneIsComplete) {
    TempDir dir;
    std::string sPath = WinPath(dir.File("settings.reg"));
    ASSERT_TRUE(WriteFileBytes(dir.File("settings.reg"), "old"));
    const auto nPerms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.File("settings.reg"), nPerms);

    // The temporary name is a path next to the target. Writing there leaves the old content in
    // place until G_PlatReplaceFile swaps the files, and the check below shows the old permission
    // bits are carried over to the result.
    std::string sTemp = G_PlatTempFileName(sPath.c_str());
    CFile file;
    ASSERT_TRUE(file.Open(sTemp.c_str(), "w+b"));
    file.WriteString("new", 3);
    EXPECT_EQ(ReadFileBytes(dir.File("settings.reg")), "old");
    file.Close();
    EXPECT_EQ(G_PlatReplaceFile(sTemp.c_str(), sPath.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("settings.reg")), "new");
    EXPECT_EQ(fs::status(dir.File("settings.reg")).permissions(), nPerms);

    // G_PlatWriteFileAtomic does the whole temporary-write-and-replace in one call, accepts both
    // path forms, and gives 14 when the folder is missing.
    EXPECT_EQ(G_PlatWriteFileAtomic(sPath.c_str(), "whole", 5), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("settings.reg")), "whole");
    EXPECT_EQ(G_PlatWriteFileAtomic(dir.File("settings.reg").c_str(), "posix", 5), 1);  // POSIX paths too
    EXPECT_EQ(ReadFileBytes(dir.File("settings.reg")), "posix");
    EXPECT_EQ(G_PlatWriteFileAtomic(WinPath(dir.File("missing/x.reg")).c_str(), "x", 1), 14);

    // A folder in the way: the old content stays and no temporary file is left behind.
    fs::create_directory(dir.File("folder"));
    // When a folder sits at the target, the call fails, and the listing below shows no temporary
    // file was left behind.
    EXPECT_NE(G_PlatWriteFileAtomic(WinPath(dir.File("folder")).c_str(), "x", 1), 1);
    std::set<std::string> aLeft;
    for (const auto& entry : fs::directory_iterator(dir.Path())) aLeft.insert(entry.path().filename().string());
    EXPECT_EQ(aLeft, (std::set<std::string>{"folder", "settings.reg"}));

    sTemp = G_PlatTempFileName(sPath.c_str());
    ASSERT_TRUE(WriteFileBytes(G_PlatToPosixPath(sTemp.c_str()), "abandoned"));
    // G_PlatDiscardFile removes a temporary file that will not be used.
    G_PlatDiscardFile(sTemp.c_str());
    EXPECT_FALSE(fs::exists(G_PlatToPosixPath(sTemp.c_str())));
}
