/*
 * Tests for the console that runs typed lines: the first word names a variable or a command, the
 * rest of the line is its parameter text, and each line is echoed into the console's log with its
 * outcome. The fixture registers one variable of each kind and one command in its own managers and
 * hands both to the console. Tests compare the whole log text, the variables' storage and the ring
 * of remembered lines, which keeps the newest ten with the newest at index 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_log.h"
#include "core/vxc_string.h"

namespace {

// Echo is a plain function pointer with no context, so it reaches the console through this
// pointer, set in SetUp and cleared in TearDown.
CConsole* g_pConsole = nullptr;

// A command that reports the parameter text it was given.
void Echo(const char* szParams) {
    if (szParams)
        g_pConsole->GetLog()->PrintF("echo: [%s]\r\n", szParams);
    else
        g_pConsole->GetLog()->Print("echo: no parameters\r\n");
}

// A console with one variable of each kind and one command.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pConsole = &m_console;
        // value, default, default length, name, type, read-only, size, minimum, maximum
        const CVAR_TYPE aVars[] = {
            {&m_nV, &m_nDefault, 0, "v", VALUE_TYPE_INT, 0, 4, {0}, {10}},
            {&m_nSmall, &m_nSmallDefault, 0, "small", VALUE_TYPE_INT, 0, 1, {0}, {1000}},
            {&m_fF, &m_fDefault, 0, "f", VALUE_TYPE_FLOAT, 0, 4, {.fMin = 0.0f}, {.fMax = 10.0f}},
            {&m_bB, &m_bDefault, 0, "b", VALUE_TYPE_BOOL, 0, 1, {0}, {1}},
            {m_szS, "", 0, "s", VALUE_TYPE_STRING, 0, 0, {0}, {sizeof(m_szS) - 1}},
            {&m_nRo, &m_nRo, 0, "ro", VALUE_TYPE_INT, 1, 4, {0}, {10}},
        };
        // s allows 20 characters, one less than its 21-byte storage, and ro is read-only with its
        // own storage as its default.
        for (const CVAR_TYPE& var : aVars) Add(var);
        CFUNC_TYPE cmd = {Echo, "cmd", 1, CFuncManager::GetDefaultParameters(), "Echoes its parameters."};
        ASSERT_EQ(m_funcs.RegisterFunc(&cmd), 1);
        m_console.SetVarManager(&m_vars);
        m_console.SetFuncManager(&m_funcs);
    }
    void TearDown() override { g_pConsole = nullptr; }

    void Add(const CVAR_TYPE& var) { ASSERT_EQ(m_vars.RegisterVar(&var), 1); }

    // Collects lines from index 0 until the console returns null, which happens past the tenth.
    std::vector<std::string> History() {
        std::vector<std::string> aLines;
        for (int i = 0; m_console.GetTypedCommandCStr(i); ++i) aLines.push_back(m_console.GetTypedCommandCStr(i));
        return aLines;
    }

    int32_t m_nV = 0;
    const int32_t m_nDefault = 0;
    uint8_t m_nSmall = 0;
    const uint8_t m_nSmallDefault = 1;
    float m_fF = 0.0f;
    const float m_fDefault = 1.0f;
    bool m_bB = false;
    const bool m_bDefault = false;
    char m_szS[21] = "";
    int32_t m_nRo = 3;
    CVarManager m_vars;
    CFuncManager m_funcs;
    // Declared after the two managers it is given pointers to, so it is destroyed before them.
    CConsole m_console;
};

}  // namespace

TEST_F(ConsoleTest, ScriptOfTypedLines) {
    struct LINE_TYPE {
        std::string sLine;
        int nResult;
    };
    const std::string sLong(200, 'x');
    // Each line with the code RunCommand should return; only the two whose text after the name
    // exceeds 127 characters give 8.
    const LINE_TYPE aScript[] = {
        {"v 5", 1},          {"v = 7", 1},     {"v =5", 1},       {"v 5 ", 1},        {"v 11", 1},
        {"f 5.0", 1},        {"f 5", 1},       {"b 1", 1},        {"b true", 1},      {"small 300", 1},
        {"s hello  world", 1}, {"s 123456789012345678901", 1},     {"s " + sLong, 8},  {"ro 1", 1},
        {"bogus  word", 1},  {"v", 1},         {"cmd", 1},        {"cmd  a  b ", 1},  {"cmd " + sLong, 8},
    };
    for (const LINE_TYPE& line : aScript)
        EXPECT_EQ(m_console.RunCommand(line.sLine.c_str()), line.nResult) << line.sLine;

    // Traced outcomes: "v =5" and "v 5 " are refused as not integers while "v = 7" is taken; "f 5"
    // is refused while "f 5.0" is taken; a bool takes "true" but not "1"; small keeps 300 mod 256
    // = 44; the 21 characters do not fit the 20 that s allows; "cmd  a  b " passes "a  b ", with
    // the spaces after the name dropped and the trailing one kept.
    EXPECT_EQ(std::string(m_console.GetLog()->GetTextCStr()),
              "\\> v 5\r\nv: changed to \"5\"\r\n"
              "\\> v = 7\r\nv: changed to \"7\"\r\n"
              "\\> v =5\r\nType mismatch: required integer.\r\n"
              "\\> v 5 \r\nType mismatch: required integer.\r\n"
              "\\> v 11\r\nCannot change value to \"11\"; check variable range.\r\n"
              "\\> f 5.0\r\nf: changed to \"5.0\"\r\n"
              "\\> f 5\r\nType mismatch: required floating point number.\r\n"
              "\\> b 1\r\nType mismatch: required boolean.\r\n"
              "\\> b true\r\nb: changed to \"true\"\r\n"
              "\\> small 300\r\nsmall: changed to \"300\"\r\n"
              "\\> s hello  world\r\ns: changed to \"hello  world\"\r\n"
              "\\> s 123456789012345678901\r\nAn internal error occured while trying to write variable: s\r\n"
              "\\> s " + sLong + "\r\nCannot run \"s\": the text after it is longer than 127 characters.\r\n"
              "\\> ro 1\r\n(ro) cannot be changed because it is a read-only variable.\r\n"
              "\\> bogus  word\r\nUnknown command: bogus\r\n"
              "\\> v\r\nv = 7\tDefault: 0\tRange: (0-10)\tType: Integer\tSize: 4\r\n"
              "\\> cmd\r\necho: no parameters\r\n"
              "\\> cmd  a  b \r\necho: [a  b ]\r\n"
              "\\> cmd " + sLong + "\r\nCannot run \"cmd\": the text after it is longer than 127 characters.\r\n");
    EXPECT_EQ(m_nV, 7);
    EXPECT_EQ(m_fF, 5.0f);
    EXPECT_TRUE(m_bB);
    EXPECT_EQ(m_nSmall, 44);
    EXPECT_STREQ(m_szS, "hello  world");
    EXPECT_EQ(m_nRo, 3);

    // The two overlong lines are not remembered; everything else is, the unknown word included.
    EXPECT_EQ(m_console.GetTypedCommandCount(), 17);
    // Ten of the 17, newest first, so the first seven lines of the script can no longer be
    // reached.
    EXPECT_EQ(History(), (std::vector<std::string>{"cmd  a  b ", "cmd", "v", "bogus  word", "ro 1",
                                                   "s 123456789012345678901", "s hello  world", "small 300",
                                                   "b true", "b 1"}));
}

TEST_F(ConsoleTest, HistoryKeepsTheLastTenLines) {
    for (int i = 1; i <= 12; ++i) ASSERT_EQ(m_console.RunCommand(("line" + std::to_string(i)).c_str()), 1);
    // The count keeps rising past ten while only ten lines are kept: index 9 holds line3 and index
    // 10 gives null.
    EXPECT_EQ(m_console.GetTypedCommandCount(), 12);
    EXPECT_STREQ(m_console.GetTypedCommandCStr(0), "line12");
    EXPECT_STREQ(m_console.GetTypedCommandCStr(9), "line3");
    EXPECT_EQ(m_console.GetTypedCommand(10), nullptr);
    EXPECT_EQ(m_console.GetTypedCommand(-1), nullptr);

    // A long line grows its slot.
    std::string sLong = "cmd " + std::string(120, 'y');
    ASSERT_EQ(m_console.RunCommand(sLong.c_str()), 1);
    EXPECT_EQ(std::string(m_console.GetTypedCommandCStr(0)), sLong);

    // A copy has the same history in its own slots.
    CConsole copy(m_console);
    EXPECT_EQ(copy.GetTypedCommandCount(), 13);
    ASSERT_NE(copy.GetTypedCommand(1), nullptr);
    // The copy's slots are separate buffers, so a line run in one does not show in the other.
    EXPECT_NE(copy.GetTypedCommand(1), m_console.GetTypedCommand(1));
    for (int i = 0; i < 10; ++i) EXPECT_STREQ(copy.GetTypedCommandCStr(i), m_console.GetTypedCommandCStr(i)) << i;
    EXPECT_EQ(std::string(copy.GetLog()->GetTextCStr()), m_console.GetLog()->GetTextCStr());
    ASSERT_EQ(copy.RunCommand("v 2"), 1);
    EXPECT_STREQ(copy.GetTypedCommandCStr(0), "v 2");
    EXPECT_STREQ(m_console.GetTypedCommandCStr(0), sLong.c_str());
}

TEST_F(ConsoleTest, RunsItsOwnLogTextAndRememberedLines) {
    // A remembered line run again while the ring reuses its slot for it.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(m_console.RunCommand(("cmd " + std::to_string(i)).c_str()), 1);
    // Index 9 is the oldest line, "cmd 0", and its slot is the one the ring reuses for the newest
    // line, so the text being run lives in that very slot; afterwards "cmd 0" is newest and "cmd
    // 1" oldest.
    ASSERT_EQ(m_console.RunCommand(m_console.GetTypedCommandCStr(9)), 1);
    EXPECT_STREQ(m_console.GetTypedCommandCStr(0), "cmd 0");
    EXPECT_STREQ(m_console.GetTypedCommandCStr(9), "cmd 1");

    // A line inside the log itself, whose echo makes the log grow into a new buffer.
    CLog* pLog = m_console.GetLog();
    const int nAlloc = pLog->GetText()->GetAlloc();
    const int nLine = nAlloc - 10;  // the log then fills its buffer up to two bytes
    // Worked sizes: nLine - 2 dots, the two line-break characters and the eight of "cmd tail" make
    // nAlloc - 2 characters, with "cmd tail" starting at offset nLine.
    pLog->SetText((std::string(static_cast<size_t>(nLine - 2), '.') + "\r\ncmd tail").c_str());
    ASSERT_EQ(pLog->GetText()->GetAlloc(), nAlloc);
    // The parameter text points into the log's own buffer, and echoing the line makes the log move
    // to a bigger one; the expected text shows the line still ran as "cmd tail".
    ASSERT_EQ(m_console.RunCommand(pLog->GetTextCStr() + nLine), 1);
    EXPECT_GT(pLog->GetText()->GetAlloc(), nAlloc);
    const std::string sLog = pLog->GetTextCStr();
    // The echo follows the old text directly, with no line break between, because the log ended
    // without one.
    EXPECT_EQ(sLog.substr(static_cast<size_t>(nLine)), "cmd tail\\> cmd tail\r\necho: [tail]\r\n");
    EXPECT_STREQ(m_console.GetTypedCommandCStr(0), "cmd tail");
}

TEST_F(ConsoleTest, LinesThatCannotRun) {
    EXPECT_EQ(m_console.RunCommand(nullptr), 3);
    // An empty line returns 1 but writes nothing to the log and is not remembered, while a null
    // line gives 3.
    EXPECT_EQ(m_console.RunCommand(""), 1);
    EXPECT_EQ(m_console.GetLog()->GetTextLength(), 0);
    EXPECT_EQ(m_console.GetTypedCommandCount(), 0);

    CConsole bare;
    EXPECT_TRUE(bare.IsInit());
    EXPECT_EQ(bare.GetLog()->GetMaxTextLength(), 16384);
    // With no managers, or with only the variable manager, the console runs nothing and gives 0;
    // it runs once both are set.
    EXPECT_EQ(bare.RunCommand("v 1"), 0);
    bare.SetVarManager(&m_vars);
    EXPECT_EQ(bare.RunCommand("v 1"), 0);
    bare.SetFuncManager(&m_funcs);
    bare.SetFuncManager(nullptr);  // ignored
    EXPECT_EQ(bare.RunCommand("v 1"), 1);
    EXPECT_EQ(m_nV, 1);
    EXPECT_TRUE(bare.ReInit());
}
