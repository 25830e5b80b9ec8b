/*
 * Tests core start-up and shutdown, the result-code texts and the version, the exception class,
 * and the global exception code and text. Start-up with a zeroed record starts the timer but
 * leaves the memory manager without partitions; a record with partitions sets them up until
 * shutdown. Start-up and the global exception values persist across tests in the process, so the
 * partition test shuts down before it starts and the global exception test sets the code back to
 * 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_timer.h"

TEST(CoreInit, ZeroRecordStartsWithHeapManager) {
    // A value-initialized record asks for no partitions.
    VXC_INIT_TYPE init = {};
    ASSERT_TRUE(G_VXCInit(&init));
    EXPECT_TRUE(G_VXCIsInit());
    EXPECT_FALSE(G_GetMemoryManager()->IsInit());
    EXPECT_EQ(G_GetMemoryManager()->GetPartitionCount(), 0);
    EXPECT_TRUE(G_TimerIsInit());
    // A second start returns true at once, even with a null record.
    EXPECT_TRUE(G_VXCInit(nullptr));  // already started: the record is not looked at
    G_VXCShutdown();
    EXPECT_FALSE(G_VXCIsInit());
    // Once the core is shut down, a null record is refused.
    EXPECT_FALSE(G_VXCInit(nullptr));
}

TEST(CoreInit, ResultTexts) {
    struct Case {
        int nCode;
        const char* szText;
    };
    // Codes -1 through 34 each have their own text.
    const Case aCases[] = {
        {-1, "The function failed because it was given an invalid index."},
        {0, "The function failed from a general error."},
        {1, "The function succeeded."},
        {2, "The function failed because of an empty list."},
        {3, "The function failed because of invalid parameters."},
        {4, "The function failed because an item was not registered."},
        {5, "The function failed because an item was already registered."},
        {6, "The function failed because it did not have proper access."},
        {7, "The function failed because it was given an invalid value."},
        {8, "The function failed because it was given an invalid buffer."},
        {9, "The function failed because it was given a value which was out of bounds."},
        {10, "The function failed because the data it needed was not initialized."},
        {11, "The function failed because the data it needs has already been initialized."},
        {12, "The function failed because the system does not support a high resolution timer."},
        {13, "The function failed because it was trying to access an object which does not exist."},
        {14, "The function failed because it was given an invalid path."},
        {15, "The function failed because the system was not ready."},
        {16, "The function failed because there was no driver for the specific task."},
        {17, "The function failed because the system is out of memory."},
        {18, "The function failed because of a given value, instead it will be using the default."},
        {19, "The function failed from a system error."},
        {20, "The function failed from a data overflow."},
        {21, "The function failed from a data underflow."},
        {22, "The function failed because it was busy with another task."},
        {23, "The function failed because it could not load a necessary asset."},
        {24, "The function failed because it could not save a necessary asset."},
        {25, "The function failed because it was given invalid data."},
        {26, "The function failed because of a version mismatch."},
        {27, "The function failed because it encountered an invalid size."},
        {28, "The function failed because it was given an invalid handle."},
        {29, "The function failed because it was given data in an invalid format."},
        {30, "The function failed because it was unable to convert data."},
        {31, "The function failed because it was missing a necessary subsystem."},
        {32, "The function failed because it was given a bad file name."},
        {33, "The function failed because it was trying to create an object which already exists."},
        {34, "The function failed because it was not given enough data."},
    };
    for (const Case& c : aCases) EXPECT_STREQ(G_GetVXCErrorString(c.nCode), c.szText) << c.nCode;

    // Every other code gives the text of 0.
    const std::string sFailed = G_GetVXCErrorString(0);
    // Codes just outside that range and the int extremes all fall back to the text of code 0.
    for (int nCode : {35, -2, 1001, 3001, INT_MIN, INT_MAX}) EXPECT_EQ(sFailed, G_GetVXCErrorString(nCode)) << nCode;
    // An exact comparison holds because 1.0 is exact in a float.
    EXPECT_EQ(G_GetVXCVersion(), 1.0f);
}

// A 512-character message keeps 511 characters; the default exception has code 1 and a fixed text,
// and an empty message stays empty.
TEST(CoreInit, ExceptionKeeps511Characters) {
    std::string sLong(512, 'x');
    CException e(sLong.c_str(), 42);
    EXPECT_EQ(std::string(e.GetString()), std::string(511, 'x'));
    EXPECT_EQ(e.GetCode(), 42);
    CException def;
    EXPECT_EQ(def.GetCode(), 1);
    EXPECT_STREQ(def.GetString(), "The program has encountered an unknown exception.");
    CException empty("", 7);
    EXPECT_STREQ(empty.GetString(), "");
    EXPECT_EQ(empty.GetCode(), 7);

    // Copies take text and code whole.
    CException copy(e);
    EXPECT_EQ(std::string(copy.GetString()), std::string(511, 'x'));
    EXPECT_EQ(copy.GetCode(), 42);
    // Assignment replaces both the text and the code.
    copy = def;
    EXPECT_STREQ(copy.GetString(), def.GetString());
    EXPECT_EQ(copy.GetCode(), 1);
}

TEST(CoreInit, ExceptionPrintsTextAndCode) {
    CLog log;
    CException def;
    def.Print(&log);
    EXPECT_STREQ(log.GetTextCStr(), "The program has encountered an unknown exception. (Code: 1)");

    // The message is an argument of the format, never the format itself.
    log.ClearText();
    CException e("Disk 100% full %s", -5);
    e.Print(&log);
    // The '%' and the "%s" come through unchanged, and the code follows in brackets.
    EXPECT_STREQ(log.GetTextCStr(), "Disk 100% full %s (Code: -5)");
    e.Print(nullptr);  // does nothing
}

// The global text keeps 512 of the 600 characters, one more than an exception keeps.
TEST(CoreInit, GlobalExceptionTextKeeps512Characters) {
    std::string sLong(600, 'y');
    G_SetGlobalExceptionString(sLong.c_str());
    EXPECT_EQ(std::string(G_GetGlobalExceptionString()), std::string(512, 'y'));
    G_SetGlobalExceptionString("");
    EXPECT_STREQ(G_GetGlobalExceptionString(), "");
}

TEST(CoreInit, GlobalExceptionState) {
    G_SetGlobalExceptionCode(2);
    G_SetGlobalExceptionString("Creating display...");
    EXPECT_EQ(G_GetGlobalExceptionCode(), 2);
    EXPECT_STREQ(G_GetGlobalExceptionString(), "Creating display...");
    // Null clears the text, the same as an empty string.
    G_SetGlobalExceptionString(nullptr);
    EXPECT_STREQ(G_GetGlobalExceptionString(), "");
    // The code is set back to 0 so that later tests start with no exception code.
    G_SetGlobalExceptionCode(0);
}

TEST(CoreInit, PartitionsLiveFromStartToStop) {
    // An earlier test may have left the core started, so it is shut down first.
    G_VXCShutdown();
    // The first fields of the two partitions add up to the allocation size checked below: 256 +
    // 128 = 384.
    PARTITION_TYPE parts[2] = {{256, 8}, {128, 4}};
    VXC_INIT_TYPE init = {9, 2, parts};
    ASSERT_TRUE(G_VXCInit(&init));
    CMemoryManager* pMgr = G_GetMemoryManager();
    EXPECT_TRUE(pMgr->IsInit());
    EXPECT_EQ(pMgr->GetPartitionCount(), 2);
    EXPECT_EQ(pMgr->GetAllocSize(), 384u);
    // A block taken from the manager is recognized as lying in its partitions.
    void* p = pMgr->Alloc(16);
    EXPECT_TRUE(pMgr->IsPtrValid(p));
    G_VXCShutdown();
    EXPECT_FALSE(G_VXCIsInit());
    // The manager object outlives shutdown, so the pointer taken earlier still answers, now as
    // uninitialized.
    EXPECT_FALSE(pMgr->IsInit());
    EXPECT_TRUE(G_TimerIsInit());  // the timer service stays started

    // The count is taken as 8 bits: 257 partitions are one.
    VXC_INIT_TYPE wide = {0, 257, parts};
    // 257 is 256 + 1, so its low 8 bits hold 1 and only parts[0] is used.
    ASSERT_TRUE(G_VXCInit(&wide));
    EXPECT_EQ(pMgr->GetPartitionCount(), 1);
    G_VXCShutdown();
    G_VXCShutdown();  // stopping twice is harmless
    EXPECT_FALSE(pMgr->IsInit());
}
