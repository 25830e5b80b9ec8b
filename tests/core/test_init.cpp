#include <gtest/gtest.h>

#include <string>

#include "core/vxc_init.h"
#include "core/vxc_memory.h"
#include "core/vxc_timer.h"

TEST(CoreInit, ZeroRecordStartsWithHeapManager) {
    VXC_INIT_TYPE init = {};
    ASSERT_TRUE(G_VXCInit(&init));
    EXPECT_TRUE(G_VXCIsInit());
    EXPECT_FALSE(G_GetMemoryManager()->IsInit());
    EXPECT_EQ(G_GetMemoryManager()->GetPartitionCount(), 0);
    EXPECT_TRUE(G_TimerIsInit());
    EXPECT_TRUE(G_VXCInit(nullptr));  // already started: the record is not looked at
    G_VXCShutdown();
    EXPECT_FALSE(G_VXCIsInit());
    EXPECT_FALSE(G_VXCInit(nullptr));
}

TEST(CoreInit, ResultTexts) {
    const std::string sFailed = G_GetVXCErrorString(0);
    EXPECT_EQ(sFailed, "The function failed from a general error.");
    for (int nCode : {35, -2, 1001}) EXPECT_EQ(sFailed, G_GetVXCErrorString(nCode)) << nCode;
    EXPECT_STREQ(G_GetVXCErrorString(-1), "The function failed because it was given an invalid index.");
    EXPECT_STREQ(G_GetVXCErrorString(1), "The function succeeded.");
    EXPECT_STREQ(G_GetVXCErrorString(34), "The function failed because it was not given enough data.");
    EXPECT_EQ(G_GetVXCVersion(), 1.0f);
}

TEST(CoreInit, ExceptionKeeps511Characters) {
    std::string sLong(512, 'x');
    CException e(sLong.c_str(), 42);
    EXPECT_EQ(std::string(e.GetString()), std::string(511, 'x'));
    EXPECT_EQ(e.GetCode(), 42);
    CException def;
    EXPECT_EQ(def.GetCode(), 1);
    EXPECT_STREQ(def.GetString(), "The program has encountered an unknown exception.");
}

TEST(CoreInit, GlobalExceptionState) {
    G_SetGlobalExceptionCode(2);
    G_SetGlobalExceptionString("Creating display...");
    EXPECT_EQ(G_GetGlobalExceptionCode(), 2);
    EXPECT_STREQ(G_GetGlobalExceptionString(), "Creating display...");
    G_SetGlobalExceptionString(nullptr);
    EXPECT_STREQ(G_GetGlobalExceptionString(), "");
    G_SetGlobalExceptionCode(0);
}

TEST(CoreInit, PartitionsLiveFromStartToStop) {
    G_VXCShutdown();
    PARTITION_TYPE parts[2] = {{256, 8}, {128, 4}};
    VXC_INIT_TYPE init = {9, 2, parts};
    ASSERT_TRUE(G_VXCInit(&init));
    CMemoryManager* pMgr = G_GetMemoryManager();
    EXPECT_TRUE(pMgr->IsInit());
    EXPECT_EQ(pMgr->GetPartitionCount(), 2);
    EXPECT_EQ(pMgr->GetAllocSize(), 384u);
    void* p = pMgr->Alloc(16);
    EXPECT_TRUE(pMgr->IsPtrValid(p));
    G_VXCShutdown();
    EXPECT_FALSE(G_VXCIsInit());
    EXPECT_FALSE(pMgr->IsInit());
    EXPECT_TRUE(G_TimerIsInit());  // the timer service stays started

    // The count is taken as 8 bits: 257 partitions are one.
    VXC_INIT_TYPE wide = {0, 257, parts};
    ASSERT_TRUE(G_VXCInit(&wide));
    EXPECT_EQ(pMgr->GetPartitionCount(), 1);
    G_VXCShutdown();
    G_VXCShutdown();  // stopping twice is harmless
    EXPECT_FALSE(pMgr->IsInit());
}
