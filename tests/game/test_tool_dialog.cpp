// The editors' text of a float: one decimal point, no exponent, short, and read back by the core's reader
// as the very same float, from the smallest subnormal to the largest float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/vxc_strfunc.h"
#include "game/tools/tool_dialog.h"

namespace {

// The text of f and whether it reads back as the same bits through what the editors' fields accept.
::testing::AssertionResult ReadsBack(float f) {
    char sz[64] = {};
    if (!G_EditorFloatText(f, sz, sizeof(sz))) return ::testing::AssertionFailure() << "no text for " << f;
    if (G_StrValueType(sz) != 1) return ::testing::AssertionFailure() << "\"" << sz << "\" is no decimal number";
    float fRead = 0.0f;
    if (G_StrToFloat(sz, &fRead) != 1 || std::memcmp(&fRead, &f, sizeof(f)) != 0)
        return ::testing::AssertionFailure() << "\"" << sz << "\" reads back as " << fRead << ", not " << f;
    return ::testing::AssertionSuccess();
}

std::string Text(float f) {
    char sz[64] = {};
    G_EditorFloatText(f, sz, sizeof(sz));
    return sz;
}

TEST(EditorFloatText, IsTheShortestDecimalWithOnePoint) {
    const struct {
        float f;
        const char* szText;
    } aCases[] = {{0.22f, "0.22"}, {0.7f, "0.7"}, {1.0f, "1.0"}, {0.0f, "0.0"}, {-12.5f, "-12.5"},
                  {0.01f, "0.01"}, {359.9f, "359.9"}, {1.0e-4f, "0.0001"}, {16777216.0f, "16777216.0"}};
    for (const auto& c : aCases) EXPECT_EQ(Text(c.f), c.szText) << c.f;
}

TEST(EditorFloatText, ReadsBackAsTheSameFloatAcrossTheWholeRange) {
    for (float f : {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max(), 1.0e-30f, 3.0e38f, -0.0f})
        EXPECT_TRUE(ReadsBack(f));
    std::mt19937 random(59);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t nBits = static_cast<uint32_t>(random());
        float f = 0.0f;
        std::memcpy(&f, &nBits, sizeof(f));
        if (!std::isfinite(f)) continue;
        ASSERT_TRUE(ReadsBack(f)) << "bits " << std::hex << nBits;
    }
}

TEST(EditorFloatText, KeepsTheCoresTextForWhatIsNoNumberAndRefusesASmallBuffer) {
    const float fInfinity = std::numeric_limits<float>::infinity();
    char szCore[64] = {};
    ASSERT_EQ(G_FloatToStr(&fInfinity, szCore, sizeof(szCore), 3), 1);
    EXPECT_EQ(Text(fInfinity), szCore);
    char szSmall[16] = "untouched";
    EXPECT_FALSE(G_EditorFloatText(0.5f, szSmall, sizeof(szSmall)));
    EXPECT_STREQ(szSmall, "");
    EXPECT_FALSE(G_EditorFloatText(0.5f, nullptr, 64));
}

}  // namespace
