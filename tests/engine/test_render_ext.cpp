// The extension loader, driven by made-up extension strings and entry-point lookups.
#include <string>

#include "core/vxc_memory.h"
#include "tests/engine/test_render_fixture.h"

namespace {

// Only its address matters: each lookup hands it back as a non-null entry point, and its value is
// never read here.
int s_nDummy = 0;

// A driver that exports every entry point asked for.
void* LookupAll(const char*) { return &s_nDummy; }

// A driver without the vertex-buffer entry points.
void* LookupNoBuffers(const char* szName) {
    // The check is a case-sensitive substring match, so any entry point whose name contains
    // "Buffer" comes back null and every other name gets the dummy. In the test at 110 this costs
    // only GL_ARB_vertex_buffer_object.
    return std::string(szName).find("Buffer") != std::string::npos ? nullptr : &s_nDummy;
}

std::string MissingList() {
    // The test treats the returned list as its own: it copies it and then frees it through the
    // engine's memory manager. A null result becomes "<null>" so that an expected "" fails instead
    // of matching.
    char* sz = P_GLMissingExtensionList();
    std::string s = sz ? sz : "<null>";
    G_GetMemoryManager()->Free(sz);
    return s;
}

// The twelve required names, joined by ", " in the order the missing list gives them when none
// loads. The three optional extensions in kAllExtensions never appear in that list.
const char* const kRequired =
    "GL_ARB_multitexture, GL_ARB_point_parameters, GL_ARB_texture_env_add, GL_ARB_texture_env_combine, "
    "GL_EXT_blend_color, GL_EXT_blend_func_separate, GL_EXT_blend_minmax, GL_EXT_blend_subtract, "
    "GL_EXT_draw_range_elements, GL_EXT_fog_coord, GL_EXT_rescale_normal, GL_EXT_secondary_color";

// Whatever a test loads, the table is reloaded from nothing afterwards so no later test sees it.
class RenderExtensionTest : public ::testing::Test {
protected:
    // The extension table is global and shared by every test in the process, RenderTest ones
    // included. Loading with a null string, lookup and log clears it, so no test inherits
    // another's result.
    void TearDown() override { P_GLLoadExtensions(nullptr, nullptr, nullptr); }
    // GetTextCStr may return null, for example before anything is logged. That case is mapped to
    // "" so the string comparisons still work.
    std::string LogText() const { return m_Log.GetTextCStr() ? m_Log.GetTextCStr() : ""; }
    CLog m_Log{65536};
};

}  // namespace

TEST_F(RenderExtensionTest, CompleteDriverLoadsSilently) {
    // Every name is in the string and every lookup answers, so the load succeeds without writing a
    // single log line.
    EXPECT_TRUE(P_GLLoadExtensions(kAllExtensions, LookupAll, &m_Log));
    EXPECT_EQ(LogText(), "");
    for (int i = 0; i < static_cast<int>(VX_GL_EXTENSION_COUNT); ++i)
        EXPECT_TRUE(G_IsGLExtensionAvailable(static_cast<VX_GL_EXTENSION_ENUM>(i))) << i;
    EXPECT_EQ(MissingList(), "");
    // VX_GL_EXTENSION_COUNT is one past the last extension, and asking for it reports false.
    EXPECT_FALSE(G_IsGLExtensionAvailable(VX_GL_EXTENSION_COUNT));
}

TEST_F(RenderExtensionTest, NoExtensionStringFailsWithEveryLine) {
    EXPECT_FALSE(P_GLLoadExtensions(nullptr, LookupAll, &m_Log));
    // The log walks the extensions in a different order from the missing list at 73, which keeps
    // kRequired's order. Optional ones appear only as warnings. The last FATAL line is followed by
    // the string that was found, here "no extensions found." with no line end.
    const std::string sExpected =
        "WARNING: Unable to get GL extension string, attempting to load extensions manually.\r\n"
        "FATAL: Missing extension: GL_ARB_texture_env_add\r\n"
        "FATAL: Missing extension: GL_ARB_texture_env_combine\r\n"
        "FATAL: Missing extension: GL_EXT_blend_subtract\r\n"
        "FATAL: Missing extension: GL_EXT_rescale_normal\r\n"
        "WARNING: Missing optional extension: GL_EXT_texture_lod_bias\r\n"
        "WARNING: Missing optional extension: GL_ARB_point_sprite\r\n"
        "FATAL: Missing extension: GL_ARB_multitexture\r\n"
        "FATAL: Missing extension: GL_ARB_point_parameters\r\n"
        "WARNING: Missing optional extension: GL_ARB_vertex_buffer_object\r\n"
        "FATAL: Missing extension: GL_EXT_blend_color\r\n"
        "FATAL: Missing extension: GL_EXT_blend_func_separate\r\n"
        "FATAL: Missing extension: GL_EXT_blend_minmax\r\n"
        "FATAL: Missing extension: GL_EXT_draw_range_elements\r\n"
        "FATAL: Missing extension: GL_EXT_fog_coord\r\n"
        "FATAL: Missing extension: GL_EXT_secondary_color\r\n"
        "FATAL: Since we failed loading the extensions, here are the extentions we did find...\r\n"
        "no extensions found.";
    EXPECT_EQ(LogText(), sExpected);
    EXPECT_EQ(MissingList(), kRequired);
}

TEST_F(RenderExtensionTest, EntryPointsCountOnlyForNamedExtensions) {
    // The lookup answers for every name, as the platform's does; a string without the names wins.
    const char* szString = "GL_ARB_vertex_buffer_object GL_SOMETHING_else";
    EXPECT_FALSE(P_GLLoadExtensions(szString, LookupAll, &m_Log));
    std::string sLog = LogText();
    // Position 0: the warning about required names missing from the string is the very first line
    // of the log.
    EXPECT_EQ(sLog.find("WARNING: One or more of the required extensions not found in extension string, attempting to "
                        "load extensions manually.\r\n"),
              0u);
    // The NOTE line appears because GL_ARB_point_sprite and GL_EXT_texture_lod_bias are not named
    // in the string.
    EXPECT_NE(sLog.find("NOTE: One or more of the optional extensions not found in extension string. This may result "
                        "in a performance hit, however we will attempt to load extensions manually.\r\n"),
              std::string::npos);
    EXPECT_NE(sLog.find("FATAL: Missing extension: GL_EXT_blend_color\r\n"), std::string::npos);
    EXPECT_EQ(sLog.find("GL_ARB_vertex_buffer_object\r\n"), std::string::npos);  // named and found: no line
    // The log ends with the raw extension string and a line end. Here the string is 27 + 1 + 17 =
    // 45 characters, so the last 47 characters are compared.
    EXPECT_EQ(sLog.substr(sLog.size() - std::string(szString).size() - 2), std::string(szString) + "\r\n");
    EXPECT_EQ(MissingList(), kRequired);
    // GL_ARB_vertex_buffer_object is available because the string names it and the lookup
    // answered. GL_EXT_blend_color got answers from the lookup too, but the string never names it.
    EXPECT_TRUE(G_IsGLExtensionAvailable(VX_GL_ARB_VERTEX_BUFFER_OBJECT));
    EXPECT_FALSE(G_IsGLExtensionAvailable(VX_GL_EXT_BLEND_COLOR));
}

TEST_F(RenderExtensionTest, MissingRequiredExtensionsAreListed) {
    // Everything but GL_EXT_blend_subtract and GL_EXT_fog_coord.
    const char* szString =
        "GL_ARB_multitexture GL_ARB_point_parameters GL_ARB_texture_env_add GL_ARB_texture_env_combine "
        "GL_EXT_blend_color GL_EXT_blend_func_separate GL_EXT_blend_minmax GL_EXT_draw_range_elements "
        "GL_EXT_rescale_normal GL_EXT_secondary_color GL_ARB_point_sprite GL_ARB_vertex_buffer_object "
        "GL_EXT_texture_lod_bias";
    EXPECT_FALSE(P_GLLoadExtensions(szString, LookupAll, &m_Log));
    EXPECT_EQ(MissingList(), "GL_EXT_blend_subtract, GL_EXT_fog_coord");
    std::string sLog = LogText();
    EXPECT_NE(sLog.find("FATAL: Missing extension: GL_EXT_blend_subtract\r\n"), std::string::npos);
    EXPECT_NE(sLog.find("FATAL: Missing extension: GL_EXT_fog_coord\r\n"), std::string::npos);
    // All three optional names are in the string, so no NOTE line is written.
    EXPECT_EQ(sLog.find("NOTE:"), std::string::npos);  // every optional one is there
}

TEST_F(RenderExtensionTest, DriverWithoutVertexBufferEntryPointsStillLoads) {
    // The only failed extension is optional, so the load still succeeds. The one warning is the
    // whole log.
    EXPECT_TRUE(P_GLLoadExtensions(kAllExtensions, LookupNoBuffers, &m_Log));
    EXPECT_EQ(LogText(), "WARNING: Missing optional extension: GL_ARB_vertex_buffer_object\r\n");
    EXPECT_FALSE(G_IsGLExtensionAvailable(VX_GL_ARB_VERTEX_BUFFER_OBJECT));
    EXPECT_TRUE(G_IsGLExtensionAvailable(VX_GL_ARB_MULTITEXTURE));
}

TEST_F(RenderExtensionTest, NullLogAndNullLookup) {
    // With no lookup the load fails, and with no log nothing is written.
    EXPECT_FALSE(P_GLLoadExtensions(kAllExtensions, nullptr, nullptr));
    EXPECT_TRUE(G_IsGLExtensionAvailable(VX_GL_ARB_POINT_SPRITE));  // decided by the string alone
    EXPECT_FALSE(G_IsGLExtensionAvailable(VX_GL_ARB_MULTITEXTURE));
    // Eight required extensions fail for lack of a lookup. GL_ARB_texture_env_add,
    // GL_ARB_texture_env_combine, GL_EXT_blend_subtract and GL_EXT_rescale_normal pass on the
    // string alone, so they are absent from the list.
    EXPECT_EQ(MissingList(),
              "GL_ARB_multitexture, GL_ARB_point_parameters, GL_EXT_blend_color, GL_EXT_blend_func_separate, "
              "GL_EXT_blend_minmax, GL_EXT_draw_range_elements, GL_EXT_fog_coord, GL_EXT_secondary_color");
}

TEST_F(RenderTest, TheDriverUnderTestHasEveryExtension) {
    // The software driver the tests run on offers everything the renderer loads.
    ASSERT_EQ(Create(), VXC_RESULT_OK);
    for (int i = 0; i < static_cast<int>(VX_GL_EXTENSION_COUNT); ++i)
        EXPECT_TRUE(G_IsGLExtensionAvailable(static_cast<VX_GL_EXTENSION_ENUM>(i))) << i;
}
