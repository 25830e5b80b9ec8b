/*
 * Tests the Windows-style path strings: the shape check, the split into drive, directory, name and
 * extension, the expansion of "..\" groups and {key} macros against a base file path, the macro
 * table, and a start-up round trip from the module path to a folder query. Most cases sit in
 * tables run in loops, with the input path streamed into every expectation so a failure names its
 * case. Results are compared as integers: 1 on success, 3 for null or empty arguments, 29 for a
 * string of the wrong shape and 32 for a missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/vxc_file.h"
#include "core/vxc_filestring.h"
#include "platform/plat_file.h"

namespace fs = std::filesystem;

// The accepted shapes are an absolute drive path, a path led by "..\", a path led by a "{key}"
// macro and a "\\server\share" path, each ending in a name with an extension; wildcards, a pipe,
// forward slashes and a plain relative folder are refused.
TEST(FileStringTest, ValidShapes) {
    struct {
        const char* szPath;
        bool bValid;
    } aCases[] = {
        {"C:\\game\\file.txt", true},
        {"..\\maps\\level.vmp", true},
        {"{data}\\x.tga", true},
        {"\\\\server\\share\\a.b", true},
        {"Z:\\opt\\somnara\\somnara_demo.x86_64", true},
        {"C:\\game\\file", false},          // no extension
        {"C:/game/file.txt", false},        // forward slashes
        {"", false},
        {"C:\\game\\*.txt", false},
        {"C:\\game\\file?.txt", false},
        {"C:\\game\\a|b.txt", false},
        {"maps\\level.vmp", false},         // relative without "..\"
    };
    for (const auto& c : aCases) EXPECT_EQ(G_IsFileStringValid(c.szPath), c.bValid) << c.szPath;
    // A null pointer is refused just as the empty string is.
    EXPECT_FALSE(G_IsFileStringValid(nullptr));
}

// A split puts the drive with its trailing backslash, the directory with no backslash at either
// end, the name before the last dot and the extension after it, so "c.d.e" gives the name "c.d"
// and the extension "e".
TEST(FileStringTest, ParseSplitsIntoFourParts) {
    struct {
        const char* szPath;
        int nResult;
        const char *szDrive, *szDirectory, *szName, *szExtension;
    } aCases[] = {
        {"C:\\game\\maps\\level.vmp", 1, "C:\\", "game\\maps", "level", "vmp"},
        {"C:\\level.vmp", 1, "C:\\", "", "level", "vmp"},
        {"\\\\server\\share\\a.txt", 1, "\\\\server\\", "share", "a", "txt"},
        {"Z:\\opt\\somnara\\somnara_demo.x86_64", 1, "Z:\\", "opt\\somnara", "somnara_demo", "x86_64"},
        {"C:\\a.b\\c.d.e", 1, "C:\\", "a.b", "c.d", "e"},
        {"C:\\game\\file", 29, nullptr, nullptr, nullptr, nullptr},   // the last dot lies in a folder name
        {"C:\\game\\.txt", 29, nullptr, nullptr, nullptr, nullptr},   // no name
        {"C:\\game\\file.", 29, nullptr, nullptr, nullptr, nullptr},  // no extension
        {"C:\\a.", 29, nullptr, nullptr, nullptr, nullptr},           // shorter than 6
        {"game.txt", 29, nullptr, nullptr, nullptr, nullptr},         // no backslash
        {"\\\\server.txt", 29, nullptr, nullptr, nullptr, nullptr},    // no backslash after the server
        {":\\abcdef.txt", 29, nullptr, nullptr, nullptr, nullptr},     // drive of 2 characters
    };
    for (const auto& c : aCases) {
        FILE_STRING_PARSE_TYPE parse;
        // Filling the record with 'x' first means a field the parser failed to set shows up as
        // garbage instead of passing by chance as an empty string.
        memset(&parse, 'x', sizeof(parse));
        ASSERT_EQ(G_ParseFileString(c.szPath, &parse), c.nResult) << c.szPath;
        // The record is only compared on success; after a refusal its contents are not checked.
        if (c.nResult != 1) continue;
        EXPECT_STREQ(parse.szDrive, c.szDrive) << c.szPath;
        EXPECT_STREQ(parse.szDirectory, c.szDirectory) << c.szPath;
        EXPECT_STREQ(parse.szFileName, c.szName) << c.szPath;
        EXPECT_STREQ(parse.szExtension, c.szExtension) << c.szPath;
    }
    FILE_STRING_PARSE_TYPE parse;
    // A null or empty path and a null record give 3, not the 29 of a badly shaped string.
    EXPECT_EQ(G_ParseFileString(nullptr, &parse), 3);
    EXPECT_EQ(G_ParseFileString("", &parse), 3);
    EXPECT_EQ(G_ParseFileString("C:\\level.vmp", nullptr), 3);
    // A 256-character folder makes the path too long to split, and it is refused with 29 rather
    // than cut.
    std::string sLong = "C:\\" + std::string(256, 'd') + "\\a.txt";
    EXPECT_EQ(G_ParseFileString(sLong.c_str(), &parse), 29);
}

// The base is a file path whose name is dropped first: with C:\game\bin\prog.exe, one "..\" leaves
// C:\game\bin, two climb to C:\game, and further groups stop at the drive, or at "\\server\" for a
// server path.
TEST(FileStringTest, ExpandRelativePathsAndMacros) {
    // The numbers are the slot count, the key size and the value size; the sizes count the
    // terminator, so keys here take up to 15 characters and values up to 63.
    CMacroManager macros(4, 16, 64);
    ASSERT_TRUE(macros.AddMacro("data", "D:\\assets"));
    // 63 characters is the longest value this table takes, used below to push the result past its
    // limit.
    ASSERT_TRUE(macros.AddMacro("long", std::string(63, 'L').c_str()));
    const char* szBase = "C:\\game\\bin\\prog.exe";
    // An unknown key, or a macro with no table, expands to nothing; in "{a{b}c}" only the inner
    // "{b}" is removed; an unclosed brace stays as text; and in the last case the groups resolve
    // first and the macro value is pasted in after them as it stands.
    struct {
        const char* szPath;
        const CMacroManager* pMacros;
        const char* szBase;
        const char* szExpected;
    } aCases[] = {
        {"..\\data\\a.tga", nullptr, szBase, "C:\\game\\bin\\data\\a.tga"},
        {"..\\..\\a.tga", nullptr, szBase, "C:\\game\\a.tga"},
        {"..\\..\\..\\..\\a.tga", nullptr, szBase, "C:\\a.tga"},  // past the root
        {"..\\..\\..\\..\\..\\a.tga", nullptr, "\\\\server\\share\\f.txt", "\\\\server\\a.tga"},
        {"..\\a.tga", nullptr, "C:\\game\\", "C:\\game\\a.tga"},
        {"..\\", nullptr, szBase, "..\\"},  // a lone group is no relative path
        {"{data}\\a.tga", &macros, szBase, "D:\\assets\\a.tga"},
        {"{data}\\a.tga", nullptr, szBase, "\\a.tga"},
        {"{nokey}\\a.tga", &macros, szBase, "\\a.tga"},
        {"{a{b}c}", nullptr, szBase, "{ac}"},
        {"x{open", &macros, szBase, "x{open"},
        {"..\\{data}\\a.tga", &macros, szBase, "C:\\game\\bin\\D:\\assets\\a.tga"},
    };
    for (const auto& c : aCases) {
        char szOut[300];
        // Every case returns 1, so only the text tells the cases apart, and 300 bytes leave room
        // beyond the 255-character result limit.
        ASSERT_EQ(G_ExpandFileString(c.szPath, szOut, sizeof(szOut), c.szBase, c.pMacros), 1) << c.szPath;
        EXPECT_STREQ(szOut, c.szExpected) << c.szPath;
    }

    // The result holds at most 255 characters; a value that no longer fits is dropped whole.
    char szOut[300];
    std::string sLong(250, 'p');
    // 250 characters plus the 63-character value would pass 255, so the value is left out whole
    // and ".tga" still fits: 250 + 4 = 254 characters.
    ASSERT_EQ(G_ExpandFileString((sLong + "{long}.tga").c_str(), szOut, sizeof(szOut), szBase, &macros), 1);
    EXPECT_EQ(std::string(szOut), sLong + ".tga");
    // A 300-character plain input is cut to 255 characters and still returns 1.
    ASSERT_EQ(G_ExpandFileString(std::string(300, 'q').c_str(), szOut, sizeof(szOut), szBase, nullptr), 1);
    EXPECT_EQ(std::string(szOut), std::string(255, 'q'));
    // Eight bytes hold 7 characters and the terminator, so "C:\game\bin\data\a.tga" stops at
    // "C:\game".
    ASSERT_EQ(G_ExpandFileString("..\\data\\a.tga", szOut, 8, szBase, nullptr), 1);  // cut to the output
    EXPECT_STREQ(szOut, "C:\\game");

    // The base must be given even for a path with no "..\" group.
    EXPECT_EQ(G_ExpandFileString(nullptr, szOut, 10, szBase, nullptr), 3);
    EXPECT_EQ(G_ExpandFileString("", szOut, 10, szBase, nullptr), 3);
    EXPECT_EQ(G_ExpandFileString("a.b", nullptr, 10, szBase, nullptr), 3);
    EXPECT_EQ(G_ExpandFileString("a.b", szOut, 0, szBase, nullptr), 3);
    EXPECT_EQ(G_ExpandFileString("a.b", szOut, 10, nullptr, nullptr), 3);
}

// A default-constructed manager has no table, so it refuses every addition and answers every
// look-up with null.
TEST(MacroManagerTest, TableOperations) {
    CMacroManager empty;
    EXPECT_FALSE(empty.IsInit());
    EXPECT_FALSE(empty.AddMacro("a", "b"));
    EXPECT_EQ(empty.GetMacroKey(0), nullptr);
    EXPECT_EQ(empty.GetMacroValue("a"), nullptr);

    // With sizes 4 and 8, keys take up to 3 characters and values up to 7.
    CMacroManager macros(2, 4, 8);
    ASSERT_TRUE(macros.IsInit());
    EXPECT_EQ(macros.GetElements(), 2);
    EXPECT_EQ(macros.GetKeySize(), 4);
    EXPECT_EQ(macros.GetValSize(), 8);
    EXPECT_FALSE(macros.AddMacro("four", "v"));     // no room for the terminator
    EXPECT_FALSE(macros.AddMacro("k", "12345678"));
    // An empty key and a null value are refused.
    EXPECT_FALSE(macros.AddMacro("", "v"));
    EXPECT_FALSE(macros.AddMacro("k", nullptr));
    EXPECT_TRUE(macros.AddMacro("abc", "1234567"));
    EXPECT_TRUE(macros.AddMacro("k", "v"));
    EXPECT_FALSE(macros.AddMacro("z", "full"));     // every slot in use
    EXPECT_STREQ(macros.GetMacroValue("abc"), "1234567");
    EXPECT_EQ(macros.GetMacroValue("ABC"), nullptr);  // case-sensitive
    EXPECT_STREQ(macros.GetMacroKey(1), "k");
    EXPECT_EQ(macros.GetMacroKey(2), nullptr);
    EXPECT_EQ(macros.GetMacroKey(-1), nullptr);

    // The copy is taken before the deletion, so its look-up further down shows that the two tables
    // are separate.
    CMacroManager copy;
    copy = macros;
    // Deleting empties the key of its slot in place and leaves later slots where they are: slot 0
    // reads "" while "k" stays in slot 1, and an empty key never matches a look-up.
    macros.DelMacro("abc");
    EXPECT_EQ(macros.GetMacroValue("abc"), nullptr);
    EXPECT_STREQ(macros.GetMacroKey(0), "");
    EXPECT_EQ(macros.GetMacroValue(""), nullptr);
    EXPECT_TRUE(macros.AddMacro("new", "x"));  // the freed slot is used again
    EXPECT_STREQ(macros.GetMacroKey(0), "new");
    EXPECT_STREQ(copy.GetMacroValue("abc"), "1234567");  // the copy has its own table

    // Clearing drops every entry but keeps the table, while Delete frees it and sets the slot
    // count to 0.
    macros.ClearMacros();
    EXPECT_EQ(macros.GetMacroValue("k"), nullptr);
    EXPECT_TRUE(macros.IsInit());
    macros.Delete();
    EXPECT_FALSE(macros.IsInit());
    EXPECT_EQ(macros.GetElements(), 0);

    // A slot count of 0 leaves the manager uninitialized, as the default constructor does.
    CMacroManager bad(0, 4, 4);
    EXPECT_FALSE(bad.IsInit());
}

// The program's folder as the start-up finds it: the module path split into drive and directory, with
// the data folder appended, is a folder to the look-up.
TEST(FileStringTest, StartUpPathEndToEnd) {
    // The module path comes back in Windows form on drive "Z:\", so it passes the same shape check
    // and split as any other path.
    char szModule[261];
    ASSERT_EQ(G_GetModuleFile(szModule, sizeof(szModule)), 1);
    ASSERT_TRUE(G_IsFileStringValid(szModule));
    FILE_STRING_PARSE_TYPE parse;
    ASSERT_EQ(G_ParseFileString(szModule, &parse), 1);
    EXPECT_STREQ(parse.szDrive, "Z:\\");
    EXPECT_STREQ(parse.szFileName, "test_core");

    // Drive plus directory rebuilds the program's folder with no trailing backslash, so the
    // subfolder is joined with one.
    std::string sBase = std::string(parse.szDrive) + parse.szDirectory;
    std::string sTextures = sBase + "\\textures";
    // std::filesystem needs the host form of the path, and create_directories leaves an existing
    // folder as it is.
    fs::create_directories(G_PlatToPosixPath(sTextures.c_str()));

    FILE_INFO_TYPE info;
    bool bExists = false;
    // The query takes the Windows form; it reports the folder through the directory bit of the
    // attributes and names it by its last path part.
    ASSERT_EQ(G_QueryFile(sTextures.c_str(), &bExists, &info), 1);
    EXPECT_TRUE(bExists);
    EXPECT_EQ(info.nAttributes & FILE_ATTRIB_DIRECTORY, static_cast<uint32_t>(FILE_ATTRIB_DIRECTORY));
    EXPECT_STREQ(info.szFileName, "textures");
    // A missing folder gives 32 and sets the flag back to false, where the earlier query had left
    // it true.
    EXPECT_EQ(G_QueryFile((sBase + "\\no_such_folder").c_str(), &bExists, &info), 32);
    EXPECT_FALSE(bExists);
}
