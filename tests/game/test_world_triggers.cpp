// Trigger script: the file's sections and blocks, firing binds, running events through the command manager,
// the busy bracket that holds map-changing commands back, copies, and damaged files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/vxc_string.h"
#include "game/world/world_triggers.h"
#include "tests/common/test_util.h"
#include "world_fixture.h"

namespace {

// Any non-null pointer will do: the script only keeps it.
CEntitySet* const kEntities = reinterpret_cast<CEntitySet*>(uintptr_t{0x1000});

// Each call of the two registered commands appends "name:params" here, so tests can compare both
// the order of calls and the exact parameter text; SetUp empties it.
std::vector<std::string> g_calls;  // "command:params" in call order
// When set, MapCloseCmd clears this script from inside the command. SetUp and TearDown reset it so
// that no later test reaches a script that has already been destroyed.
CTriggerScript* g_pScriptToClear = nullptr;

// A null parameter pointer is recorded as "<null>", so it can be told apart from an empty string:
// an event line holding only "mapclose" is recorded as "mapclose:", which shows an empty string
// arrives.
void TestCmd(const char* szParams) { g_calls.push_back(std::string("testcmd:") + (szParams ? szParams : "<null>")); }
void MapCloseCmd(const char* szParams) {
    g_calls.push_back(std::string("mapclose:") + (szParams ? szParams : "<null>"));
    // Clearing the script from inside a map-changing command only works if that command runs after
    // the event has finished walking its lines, which MapCommandsWaitForTheEndOfTheEvent checks.
    if (g_pScriptToClear) g_pScriptToClear->Clear();
}

// Lines end in "\r\n". The text covers a comment line, a bind with extra words, a second bind for
// the same object, an unknown kind (OnExplode), a two-word line, an "event" with no name, a block
// whose indented "}" does not close it, a "binds:" and an "event" line inside a block, an event
// with two blocks, and a block that calls mapclose between two testcmd lines.
const char kScript[] =
    "// the map's triggers\r\n"
    "binds:\r\n"
    "gem01%gv OnPickup open_gate extra words\r\n"
    "gem01%gv OnPickup other\r\n"
    "lever01%sw OnExplode open_gate\r\n"
    "two words\r\n"
    "\r\n"
    "events:\r\n"
    "event\r\n"
    "event open_gate\r\n"
    "{\r\n"
    "testcmd alpha   beta \"x\"\r\n"
    "  }\r\n"
    "binds:\r\n"
    "event inner\r\n"
    "}\r\n"
    "event other\r\n"
    "{\r\n"
    "testcmd first-block\r\n"
    "}\r\n"
    "{\r\n"
    "testcmd last-block\r\n"
    "}\r\n"
    "event closing\r\n"
    "{\r\n"
    "testcmd one\r\n"
    "mapclose\r\n"
    "testcmd two\r\n"
    "}\r\n";

class TriggerScript : public ::testing::Test {
protected:
    // Both commands are registered with the scoped shell for every test. A failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override {
        g_calls.clear();
        g_pScriptToClear = nullptr;
        ASSERT_TRUE(m_Shell.Register("testcmd", TestCmd));
        ASSERT_TRUE(m_Shell.Register("mapclose", MapCloseCmd));
    }
    void TearDown() override { g_pScriptToClear = nullptr; }
    // Writes the text to triggers.txt in the temporary directory and loads it with the fixed
    // entity pointer, returning Load's code (1 on success in these tests). Each call overwrites
    // the same file, so the log header path is the same in every case.
    int Load(CTriggerScript& script, const std::string& sText) {
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("triggers.txt"), sText));
        return script.Load(kEntities, m_Dir.File("triggers.txt").c_str());
    }
    worldtest::ScopedShell m_Shell;
    vxtest::TempDir m_Dir;
};

TEST_F(TriggerScript, SectionsBindsAndBlocks) {
    CTriggerScript script;
    ASSERT_EQ(1, Load(script, kScript));
    // "two words" has too few words to be a bind, so only the two gem01 lines and the lever01 line
    // count.
    ASSERT_EQ(3, script.GetBindCount());
    EXPECT_STREQ("gem01%gv", script.GetBind(0)->szObject);
    EXPECT_STREQ("open_gate", script.GetBind(0)->szEvent);
    EXPECT_EQ(TRIGGER_KIND_PICKUP, script.GetBind(0)->nKind);
    // The unknown kind OnExplode still gives a stored bind, with kind TRIGGER_KIND_NONE.
    EXPECT_EQ(TRIGGER_KIND_NONE, script.GetBind(2)->nKind);
    // "event" without a name and the "event" line inside the block are no events.
    ASSERT_EQ(3, script.GetEventCount());
    const TRIGGER_EVENT_TYPE* pGate = script.GetEvent(0);
    EXPECT_STREQ("open_gate", pGate->szName);
    ASSERT_EQ(4, pGate->nCount);  // the indented "}" does not close the block
    // The line is kept raw, with its runs of spaces and its quotes intact.
    EXPECT_STREQ("testcmd alpha   beta \"x\"", pGate->pLines[0].CStr());
    EXPECT_STREQ("  }", pGate->pLines[1].CStr());
    // A section header inside a block is an ordinary line of that block.
    EXPECT_STREQ("binds:", pGate->pLines[2].CStr());
    const TRIGGER_EVENT_TYPE* pOther = script.GetEvent(1);
    ASSERT_EQ(1, pOther->nCount);  // the last block wins
    EXPECT_STREQ("testcmd last-block", pOther->pLines[0].CStr());
}

TEST_F(TriggerScript, FireRunsTheFirstMatchingBindOnceWithTheRawParameters) {
    CTriggerScript script;
    ASSERT_EQ(1, Load(script, kScript));
    script.Fire("gem01%gv", TRIGGER_KIND_PICKUP);
    // Only the first gem01 pickup bind runs, and only once: "other" from the second bind does not
    // run. The bind's words after the event name are ignored, and the command receives everything
    // after its own name.
    EXPECT_EQ(std::vector<std::string>{"testcmd:alpha   beta \"x\""}, g_calls);
    g_calls.clear();
    // A wrong kind, a bind stored with TRIGGER_KIND_NONE, an object name differing only in case, a
    // null object, an unknown event and a null event name all run nothing.
    script.Fire("gem01%gv", TRIGGER_KIND_KILL);
    script.Fire("lever01%sw", TRIGGER_KIND_NONE);
    script.Fire("GEM01%gv", TRIGGER_KIND_PICKUP);
    script.Fire(nullptr, TRIGGER_KIND_PICKUP);
    script.RunEvent("missing");
    script.RunEvent(nullptr);
    EXPECT_TRUE(g_calls.empty());
    script.RunEvent("other");
    EXPECT_EQ(std::vector<std::string>{"testcmd:last-block"}, g_calls);
}

TEST_F(TriggerScript, MapCommandsWaitForTheEndOfTheEvent) {
    CTriggerScript script;
    ASSERT_EQ(1, Load(script, kScript));
    g_pScriptToClear = &script;
    script.RunEvent("closing");
    // "testcmd two" runs before mapclose, because the map-changing command is held until the event
    // ends. When it then clears the script, nothing is left queued.
    EXPECT_EQ((std::vector<std::string>{"testcmd:one", "testcmd:two", "mapclose:"}), g_calls);
    EXPECT_FALSE(script.IsLoaded());
    EXPECT_EQ(0, G_GetQueuedWorldCommandCount());
}

TEST_F(TriggerScript, MapCommandsRunAtOnceOutsideABracketAndAfterTheOutermostOne) {
    // Outside any busy bracket a map-changing command runs at once, and the call returns 1.
    EXPECT_EQ(1, G_RunWorldCommand("mapclose", "now"));
    EXPECT_EQ(std::vector<std::string>{"mapclose:now"}, g_calls);
    g_calls.clear();
    G_BeginWorldBusy();
    // The bracket nests. After two begins, the first end still leaves the world busy, so only the
    // outermost end releases the queued command.
    G_BeginWorldBusy();
    EXPECT_TRUE(G_IsWorldBusy());
    EXPECT_EQ(1, G_RunWorldCommand("mapclose", "a"));
    // A command that is not map-changing runs at once even inside the bracket.
    EXPECT_EQ(1, G_RunWorldCommand("testcmd", "b"));
    EXPECT_EQ(4, G_RunWorldCommand("mapplay", "c"));  // not registered here: refused like any unknown command
    G_EndWorldBusy();
    EXPECT_EQ(std::vector<std::string>{"testcmd:b"}, g_calls);
    EXPECT_EQ(1, G_GetQueuedWorldCommandCount());
    G_EndWorldBusy();
    EXPECT_EQ((std::vector<std::string>{"testcmd:b", "mapclose:a"}), g_calls);
    EXPECT_FALSE(G_IsWorldBusy());
    G_EndWorldBusy();  // unbalanced: ignored
    EXPECT_FALSE(G_IsWorldBusy());
}

TEST_F(TriggerScript, MapChangingCommandNames) {
    // The match is exact and case sensitive over four names. "mapsave", a changed case, an empty
    // string and null are not map-changing.
    for (const char* sz : {"mapplay", "mapedit", "mapclose", "mapreset"}) EXPECT_TRUE(G_IsMapChangingCommand(sz));
    for (const char* sz : {"mapsave", "MapClose", "", "testcmd"}) EXPECT_FALSE(G_IsMapChangingCommand(sz));
    EXPECT_FALSE(G_IsMapChangingCommand(nullptr));
}

TEST_F(TriggerScript, ParametersThatDoNotFitAreNotRun) {
    CTriggerScript script;
    // A 255-character parameter string is refused and logged. The 254-character one, one character
    // shorter, is run with its text unchanged.
    const std::string sLong(255, 'p');
    ASSERT_EQ(1, Load(script, "events:\nevent long\n{\ntestcmd " + sLong + "\ntestcmd " + sLong.substr(0, 254) +
                                  "\n}\n"));
    script.RunEvent("long");
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ("testcmd:" + sLong.substr(0, 254), g_calls[0]);
    EXPECT_NE(std::string::npos, m_Shell.LogText().find("of event \"long\" is too long"));
}

TEST_F(TriggerScript, NamesAreCutTo127Characters) {
    CTriggerScript script;
    const std::string sName(130, 'n');
    ASSERT_EQ(1, Load(script, "binds:\n" + sName + " OnKill e\nevents:\nevent e\n{\ntestcmd hit\n}\n"));
    // The 130-character object name is stored cut to 127 characters. Fire compares against the
    // stored name, so the full name misses and the 127-character prefix hits.
    EXPECT_EQ(127u, std::string(script.GetBind(0)->szObject).size());
    script.Fire(sName.c_str(), TRIGGER_KIND_KILL);
    EXPECT_TRUE(g_calls.empty());
    script.Fire(sName.substr(0, 127).c_str(), TRIGGER_KIND_KILL);
    EXPECT_EQ(1u, g_calls.size());
}

TEST_F(TriggerScript, CopiesOwnTheirRecords) {
    CTriggerScript copy;
    {
        CTriggerScript script;
        ASSERT_EQ(1, Load(script, kScript));
        // Both the copy assignment and the copy constructor are used while the source is alive.
        // The copy must keep working after the source is destroyed at the end of the block.
        copy = script;
        CTriggerScript constructed(script);
        EXPECT_EQ(3, constructed.GetEventCount());
    }
    ASSERT_TRUE(copy.IsLoaded());
    copy.Fire("gem01%gv", TRIGGER_KIND_PICKUP);
    EXPECT_EQ(std::vector<std::string>{"testcmd:alpha   beta \"x\""}, g_calls);
    CTriggerScript empty;
    // Assigning a never-loaded script drops the loaded state and all events.
    copy = empty;
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_EQ(0, copy.GetEventCount());
}

TEST_F(TriggerScript, MissingFileNullArgumentsAndNoCommandManager) {
    CTriggerScript script;
    // A missing file gives 23 and a null argument gives 3. Afterwards the script stays unloaded,
    // and Fire on it runs nothing.
    EXPECT_EQ(23, script.Load(kEntities, m_Dir.File("none.txt").c_str()));
    EXPECT_EQ(3, script.Load(nullptr, m_Dir.File("none.txt").c_str()));
    EXPECT_EQ(3, script.Load(kEntities, nullptr));
    EXPECT_FALSE(script.IsLoaded());
    script.Fire("gem01%gv", TRIGGER_KIND_PICKUP);
    ASSERT_EQ(1, Load(script, kScript));
    CFuncManager* pFuncs = g_pFuncManager;
    // With no command manager, RunEvent runs nothing. The pointer is restored before the check so
    // later tests still have the manager.
    g_pFuncManager = nullptr;
    script.RunEvent("other");
    g_pFuncManager = pFuncs;
    EXPECT_TRUE(g_calls.empty());
}

// What a damaged script holds that does nothing is still skipped as before, but the log tells it.
TEST_F(TriggerScript, ADamagedScriptLoadsAndTheLogTellsWhatDoesNothing) {
    std::string sNoise(300, '\0');
    // Each byte is (i * 151 + 9) % 255 + 1, which lies in 1..255; for example i = 0 gives 10 and i
    // = 1 gives 161. No byte is zero, so the whole buffer is read.
    for (size_t i = 0; i < sNoise.size(); ++i) sNoise[i] = static_cast<char>((i * 151 + 9) % 255 + 1);
    // Every log message of the script begins with this header naming the quoted file path.
    const std::string sHead = "Trigger script \"" + m_Dir.File("triggers.txt") + "\": ";
    struct Row {
        const char* szCase;
        std::string sText;
        std::string sLog;
    };
    // The clean script logs nothing. The other rows show that lines doing nothing are counted into
    // one message that quotes the first of them. An unclosed block takes the rest of the file. The
    // zero-byte row is built with an explicit length so the bytes after the zero reach the file.
    const Row aRows[] = {
        {"whole", "// c\nbinds:\na OnKill e\nevents:\nevent e\n{\ntestcmd x\n}\n", ""},
        {"words before a header", "hello there\nbinds:\na OnKill e\n",
         sHead + "1 line(s) not understood, which do nothing; the first: \"hello there\".\r\n"},
        {"unknown kind and short lines", "binds:\na OnExplode e\nb c\nevents:\nevent\n",
         sHead + "3 line(s) not understood, which do nothing; the first: \"a OnExplode e\".\r\n"},
        {"a block of no event", "events:\n{\ntestcmd x\n}\n",
         sHead + "1 line(s) not understood, which do nothing; the first: \"{\".\r\n"},
        {"unclosed block", "events:\nevent e\n{\ntestcmd x\n",
         sHead + "a block has no closing \"}\" line; it takes every line to the end of the file.\r\n"},
        {"zero byte", std::string("events:\nevent e\n{\ntestcmd x\n}\n\0event f\n", 36),
         sHead + "the file holds a zero byte; the text after it was not read.\r\n"},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szCase);
        // The log is cleared for each row so that each row's expected text stands alone, and
        // SCOPED_TRACE names the row that fails.
        m_Shell.ClearLog();
        CTriggerScript script;
        EXPECT_EQ(1, Load(script, row.sText));
        EXPECT_EQ(m_Shell.LogText(), row.sLog);
    }
    // Random bytes: one line, the first line shown cut and with its unprintable bytes as "?".
    m_Shell.ClearLog();
    CTriggerScript script;
    EXPECT_EQ(1, Load(script, sNoise));
    const std::string sLog = m_Shell.LogText();
    // rfind with position 0 checks that the log starts with the header.
    EXPECT_EQ(sLog.rfind(sHead, 0), 0u) << sLog;
    EXPECT_NE(sLog.find("line(s) not understood, which do nothing; the first: \""), std::string::npos) << sLog;
    // The quoted first line is shown cut and ends in "...".
    EXPECT_NE(sLog.find("...\".\r\n"), std::string::npos) << sLog;
    // Every logged character is printable ASCII or CR/LF, so none of the noise bytes reach the log
    // as they are.
    for (char c : sLog) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c);
}

TEST_F(TriggerScript, EveryTruncationAndByteFlipsLoadOrFailWithACode) {
    const std::string sText = kScript;
    // Every prefix of kScript loads with code 1, the empty file at n = 0 included, and running
    // events on the result must not fail.
    for (size_t n = 0; n <= sText.size(); ++n) {
        CTriggerScript script;
        EXPECT_EQ(1, Load(script, sText.substr(0, n)));
        script.RunEvent("open_gate");
        script.RunEvent("other");
    }
    // The fixed seed makes the 300 three-byte corruptions the same on every run. A flip may write
    // any byte, a zero included, and only codes 1, 17 and 23 are accepted.
    std::mt19937 rng(77);
    for (int i = 0; i < 300; ++i) {
        std::string s = sText;
        for (int k = 0; k < 3; ++k) {
            const size_t nAt = rng() % s.size();
            s[nAt] = static_cast<char>(rng() % 256);
        }
        CTriggerScript script;
        const int nResult = Load(script, s);
        EXPECT_TRUE(nResult == 1 || nResult == 17 || nResult == 23) << nResult;
        script.Fire("gem01%gv", TRIGGER_KIND_PICKUP);
        script.RunEvent("other");
        script.RunEvent("closing");
    }
}

}  // namespace
