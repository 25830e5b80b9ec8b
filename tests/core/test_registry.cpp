#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "tests/common/test_util.h"

namespace {

const char* const PROGRAM_KEY = "SOFTWARE\\T\\S\\Program";

std::vector<std::string> g_notices;
void CollectNotice(const char* szNotice) { g_notices.push_back(szNotice); }

// Runs a function in a child process; its exit status (0 when the function returned true), or -1.
int RunInChild(const std::function<bool()>& fn) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(fn() ? 0 : 1);
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus)) return -1;
    return WEXITSTATUS(nStatus);
}

std::vector<std::string> ListDir(const std::string& sDir) {
    std::vector<std::string> names;
    if (DIR* pDir = opendir(sDir.c_str())) {
        while (dirent* pEntry = readdir(pDir)) {
            if (pEntry->d_name[0] != '.') names.push_back(pEntry->d_name);
        }
        closedir(pDir);
    }
    return names;
}

// In a child: an ordinary user, whom file modes bind (root gives up its rights for good).
bool DropRights() { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_notices.clear();
        G_PlatRegSetNoticeCallback(CollectNotice);
    }
    void TearDown() override { G_PlatRegSetNoticeCallback(nullptr); }

    std::string StoreFile() const { return G_PlatRegStoreFile(HKEY_LOCAL_MACHINE); }
    std::string StoreDir() const { return m_dir.Path() + "/vxc10"; }

    // Writes the bytes as the store's file and reads it: it must be refused with one notice and kept beside,
    // whole, under a ".damaged-" name that the notice gives. The path kept aside (empty when there is none).
    std::string ReadAndKeptAside(const std::string& sBytes) {
        EXPECT_TRUE(vxtest::WriteFileBytes(StoreFile(), sBytes));
        g_notices.clear();
        EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "A"));
        EXPECT_EQ(g_notices.size(), 1u);
        std::string sAside;
        for (const std::string& sName : ListDir(StoreDir())) {
            if (sName.find(".damaged-") != std::string::npos) sAside = StoreDir() + "/" + sName;
        }
        EXPECT_FALSE(sAside.empty());
        if (sAside.empty() || g_notices.size() != 1) return sAside;
        EXPECT_NE(g_notices[0].find("cannot read"), std::string::npos) << g_notices[0];
        EXPECT_NE(g_notices[0].find(sAside), std::string::npos);
        EXPECT_EQ(vxtest::ReadFileBytes(sAside), sBytes);
        return sAside;
    }

    vxtest::TempDir m_dir;
    vxtest::ScopedEnv m_env {"XDG_CONFIG_HOME", m_dir.Path()};
};

}  // namespace

TEST_F(RegistryTest, StoreFileLiesUnderTheConfigFolder) {
    EXPECT_EQ(StoreFile(), m_dir.Path() + "/vxc10/HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(G_PlatRegStoreFile(HKEY_CURRENT_USER), m_dir.Path() + "/vxc10/HKEY_CURRENT_USER.reg");
}

TEST_F(RegistryTest, ValuesPersistAcrossProcessesWithTypesAndSizes) {
    std::vector<uint8_t> blob(128);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
    char szPadded[260] = "Z:\\opt\\somnara\\maps\\";  // a text written with its whole buffer

    const int nChild = RunInChild([&] {
        const uint32_t nDword = 0x2A;
        return G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY) == 1 &&
               G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "name", REG_SZ, "hello", 6) == 1 &&
               G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "map_dir", REG_SZ, szPadded, 260) == 1 &&
               G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "blob", REG_BINARY, blob.data(), 128) == 1 &&
               G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "count", REG_DWORD, &nDword, 4) == 1;
    });
    ASSERT_EQ(nChild, 0);

    const int nReader = RunInChild([&] {
        uint8_t aBuf[300];
        uint32_t nType = 0, nSize = sizeof(aBuf);
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "name", &nType, aBuf, &nSize) != 1) return false;
        if (nType != REG_SZ || nSize != 6 || std::memcmp(aBuf, "hello", 6) != 0) return false;
        nSize = sizeof(aBuf);
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "map_dir", &nType, aBuf, &nSize) != 1) return false;
        if (nType != REG_SZ || nSize != 260 || std::memcmp(aBuf, szPadded, 260) != 0) return false;
        nSize = sizeof(aBuf);
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "blob", &nType, aBuf, &nSize) != 1) return false;
        if (nType != REG_BINARY || nSize != 128 || std::memcmp(aBuf, blob.data(), 128) != 0) return false;
        uint32_t nDword = 0;
        nSize = 4;
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "count", &nType, &nDword, &nSize) != 1) return false;
        return nType == REG_DWORD && nSize == 4 && nDword == 0x2A;
    });
    EXPECT_EQ(nReader, 0);

    // The file is readable by a person.
    const std::string sFile = vxtest::ReadFileBytes(StoreFile());
    EXPECT_EQ(sFile.rfind("Settings Store Version 1.00\n", 0), 0u) << sFile;
    EXPECT_NE(sFile.find("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T\\S\\Program]\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("\n\"name\"=\"hello\"\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("\n\"count\"=dword:0000002a\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("\n\"blob\"=hex:00,07,0e,15,"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("\n\"map_dir\"=text(260):\"Z:\\\\opt\\\\somnara\\\\maps\\\\\"\n"), std::string::npos) << sFile;
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(RegistryTest, ReadResults) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);
    std::vector<uint8_t> blob(128, 0xAB);
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "input_keys", REG_BINARY, blob.data(), 128), 1);

    uint8_t aSmall[4] = {1, 2, 3, 4};
    uint32_t nType = 0, nSize = sizeof(aSmall);
    EXPECT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "input_keys", &nType, aSmall, &nSize), 8);
    EXPECT_EQ(nSize, 128u);  // the size needed
    EXPECT_EQ(nType, REG_BINARY);
    EXPECT_EQ(aSmall[0], 1);  // the buffer is left alone

    nSize = 0;
    EXPECT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "INPUT_KEYS", nullptr, nullptr, &nSize), 1);
    EXPECT_EQ(nSize, 128u);  // a null buffer asks for the size; names compare without regard to case

    nSize = sizeof(aSmall);
    EXPECT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "missing", &nType, aSmall, &nSize), 13);
    EXPECT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\Missing", "input_keys", &nType, aSmall, &nSize), 0);
    EXPECT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "input_keys", &nType, aSmall, nullptr), 0);
    EXPECT_EQ(G_RegReadVal(nullptr, PROGRAM_KEY, "input_keys", &nType, aSmall, &nSize), 0);
}

TEST_F(RegistryTest, WriteIntoMissingKeyCreatesNothing) {
    const uint32_t nOne = 1;
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_DWORD, &nOne, 4), 0);
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY));
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_TRUE(ListDir(StoreDir()).empty());  // not even a file

    // The same write after the key was created lands.
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_DWORD, &nOne, 4), 1);
}

TEST_F(RegistryTest, CreateKeyPaths) {
    EXPECT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\T\\S\\User"), 1);
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\S\\User"));
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "software\\t\\s\\USER"));
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T"));  // the keys above were made too
    EXPECT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\S\\User"), 1);  // already there
    EXPECT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "software\\t\\s\\user\\"), 1);
    EXPECT_FALSE(G_RegQueryKey(HKEY_CURRENT_USER, "SOFTWARE\\T"));  // the roots are apart

    // The same key under its first spelling: one section in the file.
    const std::string sFile = vxtest::ReadFileBytes(StoreFile());
    EXPECT_NE(sFile.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\T\\S\\User]"), std::string::npos) << sFile;
    EXPECT_EQ(sFile.find("user]"), std::string::npos) << sFile;

    struct CASE {
        HKEY hRoot;
        const char* szPath;
        int nResult;
    };
    const std::string sLongName(256, 'n');
    const CASE aCases[] = {
        {nullptr, "A", 3},
        {HKEY_LOCAL_MACHINE, nullptr, 3},
        {HKEY_LOCAL_MACHINE, "A\\\\B", 13},          // empty name inside the path
        {HKEY_LOCAL_MACHINE, "\\\\A", 13},           // only one leading backslash is skipped
        {HKEY_LOCAL_MACHINE, "A\nB", 13},            // control character
        {HKEY_LOCAL_MACHINE, sLongName.c_str(), 13},  // name longer than 255 characters
        {reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)), "A", 0},  // not a root of the store
    };
    for (const CASE& c : aCases) {
        EXPECT_EQ(G_RegCreateKey(c.hRoot, c.szPath), c.nResult) << (c.szPath ? c.szPath : "(null)");
    }
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "A"));
}

TEST_F(RegistryTest, QueryKey) {
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, nullptr));  // the root itself
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, ""));
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "\\SOFTWARE"));  // a bad path is not "not found"
    EXPECT_TRUE(G_RegQueryKey(nullptr, "SOFTWARE"));
}

TEST_F(RegistryTest, KeyThatCannotBeOpenedCountsAsExisting) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);
    const uint32_t nOne = 1;
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_DWORD, &nOne, 4), 1);
    ASSERT_EQ(chmod(StoreFile().c_str(), 0), 0);

    // As an ordinary user the file can no longer be read (root gives up its rights in the child).
    const int nChild = RunInChild([&] {
        if (!DropRights()) return false;
        uint32_t nValue = 0, nSize = 4;
        return G_RegQueryKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY) &&
               G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing\\Here") &&
               G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", nullptr, &nValue, &nSize) == 0 &&
               G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_DWORD, &nOne, 4) == 0 &&
               G_RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other") == 6;
    });
    EXPECT_EQ(nChild, 0);
    chmod(StoreFile().c_str(), 0600);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(RegistryTest, DeleteKeyRemovesEverythingBelow) {
    for (const char* szPath : {"SOFTWARE\\T\\S\\Program", "SOFTWARE\\T\\S\\User\\Keys", "SOFTWARE\\T\\S\\User\\Pads",
                               "SOFTWARE\\T\\Other", "SOFTWARE\\Keep"}) {
        ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, szPath), 1) << szPath;
    }
    const uint32_t nOne = 1;
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\S\\User\\Keys", "a", REG_DWORD, &nOne, 4), 1);

    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, "software\\t"), 1);
    for (const char* szPath : {"SOFTWARE\\T", "SOFTWARE\\T\\S", "SOFTWARE\\T\\S\\User\\Keys", "SOFTWARE\\T\\Other"}) {
        EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, szPath)) << szPath;
    }
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep"));

    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T"), 0);  // no longer there
    EXPECT_EQ(G_RegDeleteKey(nullptr, "SOFTWARE"), 3);
    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, nullptr), 3);
    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, "\\SOFTWARE"), 0);
    // A root is never emptied.
    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, ""), 6);
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep"));
    // A trailing backslash names the same key.
    EXPECT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep\\Sub"), 1);
    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep\\"), 1);
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep"));
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE"));
}

TEST_F(RegistryTest, ValuesKeepTheirBytesAndNames) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "K\\Odd ] name"), 1);
    const char* const szKey = "K\\Odd ] name";
    struct CASE {
        const char* szName;
        uint32_t nType;
        std::string sData;
        const char* szLine;  // how the file shows it, where that matters to a reader
    };
    const CASE aCases[] = {
        {"quote\"and\\slash", REG_SZ, std::string("a \"quoted\" C:\\path\0", 20),
         "\"quote\\\"and\\\\slash\"=text(20):\"a \\\"quoted\\\" C:\\\\path\""},
        {"", REG_SZ, std::string("default value\0", 14), "@=\"default value\""},
        {"empty text", REG_SZ, std::string(), "\"empty text\"=hex(1):"},
        {"no terminator", REG_SZ, std::string("abc"), "\"no terminator\"=hex(1):61,62,63"},
        {"line break", REG_SZ, std::string("two\r\nlines\0", 11), nullptr},
        {"high bytes", REG_SZ, std::string("caf\xC3\xA9\0", 6), "\"high bytes\"=\"caf\xC3\xA9\""},
        // Texts written with their whole buffer stay readable; bytes after the terminator do not.
        {"padded", REG_SZ, std::string("C:\\dir\0\0\0\0", 10), "\"padded\"=text(10):\"C:\\\\dir\""},
        {"empty padded", REG_SZ, std::string(254, '\0'), "\"empty padded\"=text(254):\"\""},
        {"stale tail", REG_SZ, std::string("ab\0cd\0", 6), "\"stale tail\"=hex(1):61,62,00,63,64,00"},
        {"empty blob", REG_BINARY, std::string(), "\"empty blob\"=hex:"},
        {"long blob", REG_BINARY, std::string(1000, '\x5A'), nullptr},
        {"short dword", REG_DWORD, std::string("\x01\x02", 2), "\"short dword\"=hex(4):01,02"},
        {"other type", 7, std::string("a\0b\0\0", 5), "\"other type\"=hex(7):61,00,62,00,00"},
        {"big type", 0xDEADBEEF, std::string("\xFF", 1), "\"big type\"=hex(deadbeef):ff"},
    };
    for (const CASE& c : aCases) {
        ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, szKey, c.szName, c.nType, c.sData.data(),
                                static_cast<uint32_t>(c.sData.size())),
                  1)
            << c.szName;
    }
    const std::string sFile = vxtest::ReadFileBytes(StoreFile());
    for (const CASE& c : aCases) {
        if (c.szLine) {
            EXPECT_NE(sFile.find(std::string("\n") + c.szLine + "\n"), std::string::npos) << c.szLine << "\n" << sFile;
        }
    }
    // Read back in another process, so everything went through the file.
    const int nChild = RunInChild([&] {
        for (const CASE& c : aCases) {
            std::vector<uint8_t> buf(2000, 0xEE);
            uint32_t nType = 0, nSize = static_cast<uint32_t>(buf.size());
            if (G_RegReadVal(HKEY_LOCAL_MACHINE, "k\\ODD ] NAME", c.szName, &nType, buf.data(), &nSize) != 1) return false;
            if (nType != c.nType || nSize != c.sData.size() || std::memcmp(buf.data(), c.sData.data(), nSize) != 0) {
                return false;
            }
        }
        return true;
    });
    EXPECT_EQ(nChild, 0);

    // A null name is the default value; a rewrite replaces type and size.
    uint8_t aBuf[32];
    uint32_t nType = 0, nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, szKey, nullptr, &nType, aBuf, &nSize), 1);
    EXPECT_EQ(nSize, 14u);
    const uint32_t nSeven = 7;
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, szKey, "LONG BLOB", REG_DWORD, &nSeven, 4), 1);
    nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, szKey, "long blob", &nType, aBuf, &nSize), 1);
    EXPECT_EQ(nType, REG_DWORD);
    EXPECT_EQ(nSize, 4u);
    EXPECT_EQ(vxtest::ReadFileBytes(StoreFile()).find("LONG BLOB"), std::string::npos);  // first spelling kept

    // Names the file could not show are refused.
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, szKey, "bad\nname", REG_DWORD, &nSeven, 4), 0);
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, szKey, "null data", REG_BINARY, nullptr, 4), 0);
}

TEST_F(RegistryTest, WritingTheValueAlreadyThereSavesNothing) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);
    const uint32_t nOne = 1;
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_DWORD, &nOne, 4), 1);
    struct stat before {};
    ASSERT_EQ(stat(StoreFile().c_str(), &before), 0);

    // The same type and bytes: the file is not replaced (a save puts a new file in its place).
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "AUDIO_ENABLE", REG_DWORD, &nOne, 4), 1);
    struct stat after {};
    ASSERT_EQ(stat(StoreFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // Another type with the same bytes, or other bytes, is a change that is saved.
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_BINARY, &nOne, 4), 1);
    uint32_t nType = 0, nValue = 0, nSize = 4;
    ASSERT_EQ(RunInChild([&] {
                  return G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", &nType, &nValue, &nSize) == 1 &&
                         nType == REG_BINARY && nValue == 1;
              }),
              0);
    const uint32_t nZero = 0;
    EXPECT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_BINARY, &nZero, 4), 1);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", &nType, &nValue, &nSize), 1);
    EXPECT_EQ(nValue, 0u);
    EXPECT_NE(vxtest::ReadFileBytes(StoreFile()).find("\"audio_enable\"=hex:00,00,00,00\n"), std::string::npos);
}

TEST_F(RegistryTest, HandEditedFilesAreRead) {
    ASSERT_EQ(mkdir(StoreDir().c_str(), 0700), 0);
    const std::string sText =
        "\xEF\xBB\xBFSettings Store Version 1.00\r\n"
        "; a comment\r\n"
        "\r\n"
        "  [HKEY_LOCAL_MACHINE\\SOFTWARE\\T]  \r\n"
        "\"Text\" = \"x\\\\y\"\r\n"
        "@=dword:DEADBEEF\r\n"
        "\"blob\"=hex:01,02,\\\r\n"
        "    03,FF\r\n"
        "\"blob\"=hex:04\r\n"
        "\"multi\"=hex(7):61,00,00\r\n"
        "\"dir\"=text(6):\"C:\\\\\"\r\n"
        "[hkey_local_machine\\software\\t\\Empty]\r\n";
    ASSERT_TRUE(vxtest::WriteFileBytes(StoreFile(), sText));

    uint8_t aBuf[16];
    uint32_t nType = 0, nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "text", &nType, aBuf, &nSize), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(aBuf), nSize), std::string("x\\y\0", 4));
    nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "", &nType, aBuf, &nSize), 1);
    EXPECT_EQ(nType, REG_DWORD);
    EXPECT_EQ(std::memcmp(aBuf, "\xEF\xBE\xAD\xDE", 4), 0);
    nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "blob", &nType, aBuf, &nSize), 1);
    EXPECT_EQ(nSize, 1u);  // the later line wins
    nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "multi", &nType, aBuf, &nSize), 1);
    EXPECT_EQ(nType, 7u);
    EXPECT_EQ(nSize, 3u);
    nSize = sizeof(aBuf);
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "dir", &nType, aBuf, &nSize), 1);
    EXPECT_EQ(nType, REG_SZ);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(aBuf), nSize), std::string("C:\\\0\0\0", 6));
    EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\Empty"));
    EXPECT_TRUE(g_notices.empty());
}

// The store keeps what it read and reads again only a changed file: a change in place at once, with the same
// size and maybe the same time stamps, is still seen; so is a file put in place by rename.
TEST_F(RegistryTest, FilesChangedBehindTheStoresBackAreReadAgain) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T"), 1);
    const uint32_t nOne = 1;
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "n", REG_DWORD, &nOne, 4), 1);
    auto ReadN = [] {
        uint32_t nValue = 0, nSize = 4;
        EXPECT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "n", nullptr, &nValue, &nSize), 1);
        return nValue;
    };
    EXPECT_EQ(ReadN(), 1u);

    struct stat before {};
    ASSERT_EQ(stat(StoreFile().c_str(), &before), 0);
    std::string sText = vxtest::ReadFileBytes(StoreFile());
    const size_t nAt = sText.find("dword:00000001");
    ASSERT_NE(nAt, std::string::npos);
    for (uint32_t n = 2; n <= 4; ++n) {
        sText[nAt + 13] = static_cast<char>('0' + n);
        FILE* pFile = std::fopen(StoreFile().c_str(), "r+b");  // in place: same inode, same size
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(std::fwrite(sText.data(), 1, sText.size(), pFile), sText.size());
        ASSERT_EQ(std::fclose(pFile), 0);
        struct stat after {};
        ASSERT_EQ(stat(StoreFile().c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ReadN(), n);
    }

    // Replaced by another file of the same size.
    sText[nAt + 13] = '7';
    const std::string sOther = StoreFile() + ".other";
    ASSERT_TRUE(vxtest::WriteFileBytes(sOther, sText));
    ASSERT_EQ(rename(sOther.c_str(), StoreFile().c_str()), 0);
    EXPECT_EQ(ReadN(), 7u);

    // Gone: the store is empty again.
    ASSERT_EQ(unlink(StoreFile().c_str()), 0);
    uint32_t nValue = 0, nSize = 4;
    EXPECT_NE(G_RegReadVal(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "n", nullptr, &nValue, &nSize), 1);
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\T"));
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(RegistryTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string sHeader = "Settings Store Version 1.00\n";
    const std::string aDamaged[] = {
        std::string("\x00\x01garbage", 9),
        "",
        "Some Other File\n[HKEY_LOCAL_MACHINE\\A]\n",
        sHeader + "\"v\"=dword:00000001\n",                       // value before any key
        sHeader + "[HKEY_CURRENT_USER\\A]\n",                     // wrong root
        sHeader + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n",               // empty key name
        sHeader + "[HKEY_LOCAL_MACHINE\\A\n",                     // unclosed key line
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:123\n",   // short dword
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex:01,0g\n",   // bad hex
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex:01,\\\n",   // continuation at the end of the file
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"open\n",      // unclosed text
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"a\\n\"\n",    // unknown escape
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\nv=1\n",               // neither key nor value
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex(zz):01\n",  // bad type
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=text(3):\"abc\"\n",        // no room for the terminator
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=text(99999999):\"a\"\n",   // beyond any text buffer
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=text(x):\"a\"\n",          // size not a number
        sHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=text(4):61,00\n",            // not a quoted text
    };
    ASSERT_EQ(mkdir(StoreDir().c_str(), 0700), 0);
    for (const std::string& sBytes : aDamaged) {
        SCOPED_TRACE(sBytes);
        // The damaged bytes are kept beside, under a name the notice gives.
        const std::string sAside = ReadAndKeptAside(sBytes);
        ASSERT_FALSE(sAside.empty());
        ASSERT_EQ(unlink(sAside.c_str()), 0);

        // The store goes on empty and saves a new file.
        EXPECT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "B"), 1);
        EXPECT_TRUE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "B"));
        EXPECT_EQ(g_notices.size(), 1u);
    }
}

TEST_F(RegistryTest, EarlierDamagedCopiesAreNeverReplaced) {
    ASSERT_EQ(mkdir(StoreDir().c_str(), 0700), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(vxtest::WriteFileBytes(StoreFile(), "damaged " + std::to_string(i)));
        EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "A"));
    }
    std::vector<std::string> copies;
    for (const std::string& sName : ListDir(StoreDir())) {
        if (sName.find(".damaged-") != std::string::npos) copies.push_back(vxtest::ReadFileBytes(StoreDir() + "/" + sName));
    }
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string> {"damaged 0", "damaged 1", "damaged 2"}));
}

TEST_F(RegistryTest, DamagedFileThatCannotBeMovedIsNeverOverwritten) {
    ASSERT_EQ(mkdir(StoreDir().c_str(), 0700), 0);
    ASSERT_TRUE(vxtest::WriteFileBytes(StoreFile(), "precious but damaged"));
    // A folder the store may read but not write: the file cannot be moved aside.
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(StoreFile().c_str(), 0644), 0);
    ASSERT_EQ(chmod(StoreDir().c_str(), 0555), 0);
    const int nChild = RunInChild([&] {
        if (!DropRights()) return false;
        const bool bEmpty = !G_RegQueryKey(HKEY_LOCAL_MACHINE, "A") && !G_RegQueryKey(HKEY_LOCAL_MACHINE, "B");
        return bEmpty && G_RegCreateKey(HKEY_LOCAL_MACHINE, "A") == 6 && g_notices.size() == 1 &&
               g_notices[0].find("cannot move it aside") != std::string::npos;
    });
    chmod(StoreDir().c_str(), 0700);
    EXPECT_EQ(nChild, 0);
    EXPECT_EQ(vxtest::ReadFileBytes(StoreFile()), "precious but damaged");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoUpdate) {
    ASSERT_EQ(G_RegCreateKey(HKEY_CURRENT_USER, "Shared"), 1);
    const int nPerWriter = 40;
    std::vector<pid_t> children;
    for (char cWriter : {'a', 'b', 'c'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool bOK = true;
            for (int i = 0; i < nPerWriter; ++i) {
                const std::string sName = std::string(1, cWriter) + std::to_string(i);
                const uint32_t nValue = static_cast<uint32_t>(i);
                bOK = bOK && G_RegWriteVal(HKEY_CURRENT_USER, "Shared", sName.c_str(), REG_DWORD, &nValue, 4) == 1;
            }
            _exit(bOK ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
    for (char cWriter : {'a', 'b', 'c'}) {
        for (int i = 0; i < nPerWriter; ++i) {
            const std::string sName = std::string(1, cWriter) + std::to_string(i);
            uint32_t nValue = 0xFFFF, nSize = 4;
            ASSERT_EQ(G_RegReadVal(HKEY_CURRENT_USER, "Shared", sName.c_str(), nullptr, &nValue, &nSize), 1) << sName;
            EXPECT_EQ(nValue, static_cast<uint32_t>(i));
        }
    }
}

TEST_F(RegistryTest, WriterKilledWhileSavingLeavesAWholeFile) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "K"), 1);
    const std::vector<uint8_t> zeros(4096, 0);
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, "K", "blob", REG_BINARY, zeros.data(), 4096), 1);

    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    for (int nRound = 0; nRound < 25; ++nRound) {
        int aPipe[2];
        ASSERT_EQ(pipe(aPipe), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Rewrite the blob again and again, each time whole with one byte value; its size is the
            // round's own, so a round whose saves were all lost cannot pass for one that saved. Tell the
            // parent once the first save is done.
            close(aPipe[0]);
            for (uint32_t i = 1;; ++i) {
                const uint8_t nByte = static_cast<uint8_t>(1 + i % 255);  // never the zeros written first
                const std::vector<uint8_t> blob(4097 + nRound, nByte);
                G_RegWriteVal(HKEY_LOCAL_MACHINE, "K", "blob", REG_BINARY, blob.data(), static_cast<uint32_t>(blob.size()));
                G_RegCreateKey(HKEY_LOCAL_MACHINE, ("K\\Sub" + std::to_string(i % 3)).c_str());
                if (i == 1 && write(aPipe[1], "x", 1) != 1) _exit(1);
            }
        }
        close(aPipe[1]);
        char c = 0;
        const bool bStarted = read(aPipe[0], &c, 1) == 1;
        close(aPipe[0]);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(pid, SIGKILL);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(bStarted);

        std::vector<uint8_t> buf(5000);
        uint32_t nType = 0, nSize = static_cast<uint32_t>(buf.size());
        ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, "K", "blob", &nType, buf.data(), &nSize), 1) << "round " << nRound;
        ASSERT_EQ(nType, REG_BINARY);
        // Whole, and from this round: every round saved at least once before it was killed.
        ASSERT_EQ(nSize, 4097u + static_cast<uint32_t>(nRound)) << "round " << nRound;
        for (uint32_t i = 1; i < nSize; ++i) ASSERT_EQ(buf[i], buf[0]) << "round " << nRound << " byte " << i;
        EXPECT_NE(buf[0], 0) << "round " << nRound;
        ASSERT_TRUE(g_notices.empty()) << g_notices[0];
    }
    for (const std::string& sName : ListDir(StoreDir())) EXPECT_EQ(sName.find(".damaged-"), std::string::npos) << sName;
}

// A file the store wrote and that was cut short inside its last line is damaged too, also where the rest
// would read as a shorter value (an empty hex list, a list missing its last bytes) or as a whole line.
TEST_F(RegistryTest, AFileCutInsideItsLastLineIsKeptAside) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "A"), 1);
    const uint32_t nDword = 0x12345678;
    const std::vector<uint8_t> aFour = {1, 2, 3, 4};
    const std::vector<uint8_t> aLong(60, 0xAB);  // written over two lines
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, "A", "n", REG_DWORD, &nDword, 4), 1);
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, "A", "four", REG_BINARY, aFour.data(), 4), 1);
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, "A", "long", REG_BINARY, aLong.data(), 60), 1);
    const std::string sWhole = vxtest::ReadFileBytes(StoreFile());
    ASSERT_EQ(sWhole.back(), '\n');
    // The file up to the end of a piece of it.
    auto CutAfter = [&](const std::string& sPiece, size_t nFrom = 0) {
        const size_t nAt = sWhole.find(sPiece, nFrom);
        EXPECT_NE(nAt, std::string::npos) << sPiece;
        return sWhole.substr(0, nAt + sPiece.size());
    };
    const size_t nLong = sWhole.find("\"long\"");
    const std::string aCuts[] = {
        CutAfter("\"four\"=hex:"),
        CutAfter("\"four\"=hex:01,02"),
        CutAfter("\"four\"=hex:01,02,03,04"),
        CutAfter("ab,ab", nLong),
        CutAfter("\\\n  ab", nLong),
        sWhole.substr(0, sWhole.size() - 1),
        CutAfter("dword:12345678"),
        CutAfter("[HKEY_LOCAL_MACHINE\\A]"),
        CutAfter("Settings Store Version 1.00"),
    };
    for (const std::string& sCut : aCuts) {
        SCOPED_TRACE(sCut.substr(sCut.size() > 30 ? sCut.size() - 30 : 0));
        const std::string sAside = ReadAndKeptAside(sCut);
        ASSERT_FALSE(sAside.empty());
        ASSERT_EQ(unlink(sAside.c_str()), 0);
    }
}

// A run of writes (the first run's defaults) is saved once, at its end, and whole.
TEST_F(RegistryTest, ARunOfWritesIsSavedOnceAtItsEnd) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "Before"), 1);
    const std::string sBefore = vxtest::ReadFileBytes(StoreFile());
    struct stat before {};
    ASSERT_EQ(stat(StoreFile().c_str(), &before), 0);

    const int nValues = 60;
    char szText[260] = "Z:\\opt\\somnara\\textures";
    ASSERT_EQ(G_RegBeginBatch(HKEY_LOCAL_MACHINE), 1);
    ASSERT_EQ(G_RegBeginBatch(HKEY_LOCAL_MACHINE), 1);  // nested: only the outermost end saves
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);
    for (int i = 0; i < nValues; ++i) {
        const uint32_t nValue = static_cast<uint32_t>(i * 3);
        ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, ("v" + std::to_string(i)).c_str(), REG_DWORD, &nValue, 4), 1);
    }
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "texture_dir", REG_SZ, szText, 260), 1);
    // This process reads its own writes; the file is untouched so far.
    uint32_t nValue = 0, nSize = 4;
    ASSERT_EQ(G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "v7", nullptr, &nValue, &nSize), 1);
    EXPECT_EQ(nValue, 21u);
    EXPECT_EQ(G_RegEndBatch(HKEY_LOCAL_MACHINE), 1);
    struct stat during {};
    ASSERT_EQ(stat(StoreFile().c_str(), &during), 0);
    EXPECT_EQ(during.st_ino, before.st_ino);
    EXPECT_EQ(vxtest::ReadFileBytes(StoreFile()), sBefore);

    EXPECT_EQ(G_RegEndBatch(HKEY_LOCAL_MACHINE), 1);
    EXPECT_EQ(G_RegEndBatch(HKEY_LOCAL_MACHINE), 1);  // an end without a run does nothing
    // Another process finds every value, and the earlier key, in the one file saved.
    EXPECT_EQ(RunInChild([&] {
                  bool bOK = G_RegQueryKey(HKEY_LOCAL_MACHINE, "Before");
                  for (int i = 0; i < nValues && bOK; ++i) {
                      uint32_t nRead = 0, nReadSize = 4, nType = 0;
                      bOK = G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, ("v" + std::to_string(i)).c_str(), &nType,
                                         &nRead, &nReadSize) == 1 &&
                            nType == REG_DWORD && nRead == static_cast<uint32_t>(i * 3);
                  }
                  char aText[260] = {};
                  uint32_t nTextSize = sizeof(aText);
                  return bOK && G_RegReadVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "texture_dir", nullptr, aText, &nTextSize) == 1 &&
                         nTextSize == 260 && std::memcmp(aText, szText, 260) == 0;
              }),
              0);
    for (const std::string& sName : ListDir(StoreDir())) EXPECT_EQ(sName.find(".tmp"), std::string::npos) << sName;
    EXPECT_TRUE(g_notices.empty());
}

// A process that dies inside a run leaves the store as it was, and other processes can go on with it.
TEST_F(RegistryTest, ACrashInsideARunLeavesTheStoreAsItWas) {
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, "Before"), 1);
    const std::string sBefore = vxtest::ReadFileBytes(StoreFile());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uint32_t nOne = 1;
        G_RegBeginBatch(HKEY_LOCAL_MACHINE);
        G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY);
        G_RegWriteVal(HKEY_LOCAL_MACHINE, PROGRAM_KEY, "audio_enable", REG_DWORD, &nOne, 4);
        raise(SIGKILL);
        _exit(1);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(nStatus));
    EXPECT_EQ(vxtest::ReadFileBytes(StoreFile()), sBefore);
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY));
    EXPECT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);  // the lock went with the process
    EXPECT_TRUE(g_notices.empty());
}

// A store that cannot be locked: the run saves nothing of its own, and each write fails as it would alone.
TEST_F(RegistryTest, ARunOnAStoreThatCannotBeMadeFailsEachWrite) {
    ASSERT_TRUE(vxtest::WriteFileBytes(m_dir.Path() + "/plain", "not a folder"));
    vxtest::ScopedEnv config("XDG_CONFIG_HOME", m_dir.Path() + "/plain");
    EXPECT_NE(G_RegBeginBatch(HKEY_LOCAL_MACHINE), 1);
    EXPECT_NE(G_RegCreateKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY), 1);
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, PROGRAM_KEY));
    EXPECT_EQ(G_RegEndBatch(HKEY_LOCAL_MACHINE), 1);
    EXPECT_EQ(G_RegBeginBatch(nullptr), 3);
    EXPECT_EQ(G_RegEndBatch(nullptr), 3);
}

TEST_F(RegistryTest, NoticesReachTheGivenLog) {
    ASSERT_EQ(mkdir(StoreDir().c_str(), 0700), 0);
    ASSERT_TRUE(vxtest::WriteFileBytes(StoreFile(), "not a store file"));
    CLog log;
    G_RegSetNoticeLog(&log);
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, "A"));
    G_RegSetNoticeLog(nullptr);
    const std::string sText = log.GetTextCStr();
    EXPECT_EQ(sText.rfind("Settings store: cannot read \"" + StoreFile() + "\" (line 1: ", 0), 0u) << sText;
    EXPECT_EQ(sText.substr(sText.size() - 2), "\r\n");
}
