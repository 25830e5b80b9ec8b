/*
 * Tests for the command-function table: records go into a fixed number of slots, are found by
 * exact name, run with their parameter text and printed to a log. Handler appends each text it
 * receives to g_aCalls, which SetUp empties, so a test can check both the return code and what the
 * handler saw. Address writes a function's address in decimal, the form the expected log lines
 * use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_log.h"

namespace {

std::vector<std::string> g_aCalls;

// A null text is recorded as "(null)", so a call without text can be told from one with an empty
// text.
void Handler(const char* szParams) { g_aCalls.push_back(szParams ? szParams : "(null)"); }
void OtherHandler(const char*) {}

std::string Address(CFUNC_HANDLER_FUNC pfn) { return std::to_string(reinterpret_cast<intptr_t>(pfn)); }

class CFuncTest : public ::testing::Test {
protected:
    void SetUp() override { g_aCalls.clear(); }
};

}  // namespace

TEST_F(CFuncTest, RegisteringChecksTheRecord) {
    CFuncManager manager(2);
    const int8_t aTypes[2] = {VALUE_TYPE_STRING, VALUE_TYPE_INT};
    CFUNC_TYPE good = {Handler, "mapplay", 1, CFuncManager::GetDefaultParameters(), "Plays a map."};

    // Four copies of a valid record, each broken in one place, and each gives 3; the record "quit"
    // below, with a count of 0 and no type list, is accepted.
    CFUNC_TYPE aBad[4] = {good, good, good, good};
    aBad[0].pfnHandler = nullptr;
    aBad[1].szName = nullptr;
    aBad[2].pParamTypes = nullptr;
    aBad[3].nParamCount = 2;
    aBad[3].pParamTypes = nullptr;
    for (const CFUNC_TYPE& f : aBad) EXPECT_EQ(manager.RegisterFunc(&f), 3);
    EXPECT_EQ(manager.RegisterFunc(nullptr), 3);

    CFUNC_TYPE noParams = {OtherHandler, "quit", 0, nullptr, "Quits."};
    EXPECT_EQ(manager.RegisterFunc(&good), 1);
    // The same name again gives 5 and takes no slot, which leaves the second slot for "quit".
    EXPECT_EQ(manager.RegisterFunc(&good), 5);
    EXPECT_EQ(manager.RegisterFunc(&noParams), 1);
    CFUNC_TYPE third = {Handler, "third", 2, aTypes, ""};
    EXPECT_EQ(manager.RegisterFunc(&third), 17);
    // With both slots used, a name already present gets 17 too, so a full table is reported before
    // the duplicate.
    EXPECT_EQ(manager.RegisterFunc(&good), 17);
    EXPECT_EQ(manager.GetCFuncCount(), 2);

    CFUNC_TYPE copied{};
    EXPECT_EQ(manager.GetCFunc("quit", &copied), 1);
    EXPECT_EQ(copied.pfnHandler, &OtherHandler);
    EXPECT_EQ(manager.GetCFunc("nothing", &copied), 4);
    EXPECT_EQ(manager.GetCFunc(nullptr, &copied), 3);
    // Indexes count from 0, so slot 1 holds "quit" and index 2 is past the capacity.
    ASSERT_NE(manager.GetCFunc(1), nullptr);
    EXPECT_STREQ(manager.GetCFunc(1)->szName, "quit");
    EXPECT_EQ(manager.GetCFunc(2), nullptr);
    EXPECT_EQ(CFuncManager::GetDefaultParameters()[0], VALUE_TYPE_STRING);

    // Unregistering empties the slot but keeps the count; only ClearFuncs brings it to 0.
    manager.UnregisterFunc("mapplay");
    EXPECT_FALSE(manager.IsRegistered("mapplay"));
    EXPECT_EQ(manager.GetCFuncCount(), 2);
    manager.ClearFuncs();
    EXPECT_EQ(manager.GetCFuncCount(), 0);

    // With capacity 0 the manager is not initialised, and every registration gives 17 until ReInit
    // gives it a slot.
    CFuncManager none(0);
    EXPECT_FALSE(none.IsInit());
    EXPECT_EQ(none.RegisterFunc(&good), 17);
    EXPECT_TRUE(none.ReInit(1));
    EXPECT_EQ(none.RegisterFunc(&good), 1);
}

TEST_F(CFuncTest, ExecuteCallsTheHandlerWithTheRawText) {
    CFuncManager manager;
    EXPECT_EQ(manager.Execute(nullptr, nullptr), 4);  // empty table first
    CFUNC_TYPE func = {Handler, "give", 1, CFuncManager::GetDefaultParameters(), ""};
    ASSERT_EQ(manager.RegisterFunc(&func), 1);
    EXPECT_EQ(manager.Execute(nullptr, "x"), 3);
    // Names match exactly: "Give" does not find "give".
    EXPECT_EQ(manager.Execute("Give", "x"), 4);
    // No text reaches the handler as null, and text with spaces arrives untouched, as g_aCalls
    // shows.
    EXPECT_EQ(manager.Execute("give", nullptr), 1);
    EXPECT_EQ(manager.Execute("give", " key  2 "), 1);
    EXPECT_EQ(g_aCalls, (std::vector<std::string>{"(null)", " key  2 "}));

    CFuncManager copy(manager);
    EXPECT_EQ(copy.Execute("give", "c"), 1);
    EXPECT_EQ(g_aCalls.back(), "c");
}

TEST_F(CFuncTest, InfoHelpAndListLines) {
    CFuncManager manager;
    CLog log;
    manager.PrintFuncs(&log, false);
    manager.PrintFuncInfo(&log, "mapplay");
    EXPECT_STREQ(log.GetTextCStr(), "No functions registered.\r\nUnknown function: mapplay\r\n");
    log.ClearText();

    // 9 is none of the four known types; the expected Params list for "mixed" skips it and prints
    // the other four.
    const int8_t aTypes[5] = {VALUE_TYPE_STRING, VALUE_TYPE_INT, 9, VALUE_TYPE_FLOAT, VALUE_TYPE_BOOL};
    CFUNC_TYPE aFuncs[] = {
        {Handler, "mapplay", 1, CFuncManager::GetDefaultParameters(), "Loads a map for play."},
        {OtherHandler, "quit", 0, nullptr, "Quits the program."},
        {Handler, "mixed", 5, aTypes, "All kinds."},
    };
    for (const CFUNC_TYPE& f : aFuncs) ASSERT_EQ(manager.RegisterFunc(&f), 1);

    manager.PrintFuncs(&log, true);
    manager.PrintFuncHelp(&log, "quit");
    manager.PrintFuncHelp(&log, "nothing");
    manager.PrintFuncHelp(&log, nullptr);
    manager.PrintFuncInfo(&log, nullptr);
    manager.PrintFuncs(&log, false);
    EXPECT_EQ(std::string(log.GetTextCStr()),
              "CFunc: mapplay\tAddress: " + Address(Handler) + "\tParams: <string> \r\n" +
                  "CFunc: quit\tAddress: " + Address(OtherHandler) + "\tParams: \r\n" +
                  "CFunc: mixed\tAddress: " + Address(Handler) + "\tParams: <string> <int> <float> <bool> \r\n" +
                  "Quits the program.\r\n"
                  "Unknown function: nothing\r\n"
                  "- mapplay\r\n- quit\r\n- mixed\r\n");
}
