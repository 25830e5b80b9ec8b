/*
 * Checks that the engine starts only after the core library has started, and that once running it
 * stays up when the core stops, until it is shut down. A later start then asks the core again.
 * Also checks the error texts for codes 1001-1004 and 3001-3003, a null result for any other code,
 * and the version number.
 */
#include <gtest/gtest.h>

#include "core/vxc_init.h"
#include "engine/vx_init.h"

// Both libraries are stopped first, so each test begins from a known state whatever ran before.
TEST(EngineInit, NeedsTheCoreLibrary) {
    G_VXShutdown();
    G_VXCShutdown();
    EXPECT_FALSE(G_VXInit());
    EXPECT_FALSE(G_VXIsInit());

    VXC_INIT_TYPE init = {};
    ASSERT_TRUE(G_VXCInit(&init));
    EXPECT_TRUE(G_VXInit());
    G_VXCShutdown();
    EXPECT_TRUE(G_VXInit());  // already started: the core is not asked again
    G_VXShutdown();
    EXPECT_FALSE(G_VXIsInit());
}

TEST(EngineInit, StartsAfterAndStopsBeforeTheCore) {
    G_VXShutdown();
    G_VXCShutdown();
    VXC_INIT_TYPE init = {};
    ASSERT_TRUE(G_VXCInit(&init));
    ASSERT_TRUE(G_VXInit());
    EXPECT_TRUE(G_VXIsInit());
    G_VXShutdown();
    EXPECT_FALSE(G_VXIsInit());
    EXPECT_TRUE(G_VXCIsInit());
    G_VXCShutdown();
    EXPECT_FALSE(G_VXInit());  // a new start asks the core again
    G_VXShutdown();  // stopping without a start is harmless
    EXPECT_FALSE(G_VXIsInit());
}

// Codes 1, 0, 1005 and 3004 are outside both ranges and have no text. The version is exactly 1.0.
TEST(EngineInit, ResultTexts) {
    struct Case {
        int nCode;
        const char* szText;
    };
    const Case aCases[] = {
        {1001, "The function failed from an internal program error caused by the OpenGL renderer."},
        {1002, "The function failed because it was given an invalid pixel format."},
        {1003, "The function failed because all the particles are dead."},
        {1004, "The function failed because it was given a bad video mode."},
        {3001, "The function failed because there are no registered joypad devices."},
        {3002, "The function failed because the joypad it was trying to access is unplugged."},
        {3003, "The function failed because the joypad it was trying to access is currently busy."},
    };
    for (const Case& c : aCases) EXPECT_STREQ(G_GetVXErrorString(c.nCode), c.szText) << c.nCode;
    for (int nCode : {1, 0, 1005, 3004}) EXPECT_EQ(G_GetVXErrorString(nCode), nullptr) << nCode;
    EXPECT_EQ(G_GetVXVersion(), 1.0f);
}
