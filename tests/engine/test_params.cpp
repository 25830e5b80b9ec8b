// Parameter-text values and random ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/vx_params.h"
#include "engine/render/vx_particles.h"

namespace {

// Gives the draws a seeded generator makes, so a test can predict what a function draws.
class Draws {
public:
    explicit Draws(uint32_t nSeed) { m_Random.SetRandomSeed(nSeed); }
    uint32_t Next(uint32_t n) { return m_Random.Random(n); }

private:
    CRandom m_Random;
};

CRandom Seeded(uint32_t nSeed) {
    CRandom r;
    r.SetRandomSeed(nSeed);
    return r;
}

// The signed value the engine makes from a magnitude draw and a sign draw for the range.
float Expected(Draws& d, float fLow, float fHigh) {
    float v = static_cast<float>(d.Next(static_cast<uint32_t>(static_cast<int32_t>(fHigh * 1000.0f)))) * 0.001f;
    if (fLow >= 0.0f || fHigh >= 0.0f) {
        if (d.Next(1) == 0) v = -v;
    } else {
        v = -v;
    }
    return v < fLow ? fLow : v;
}

}  // namespace

TEST(Params, ExtractTakesOnlyItsOwnClassOfText) {
    EXPECT_FLOAT_EQ(G_ExtractFloat("0.5", 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(G_ExtractFloat("-1.25", 2.0f), -1.25f);
    EXPECT_FLOAT_EQ(G_ExtractFloat("1", 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(G_ExtractFloat("abc", 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(G_ExtractFloat("", 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(G_ExtractFloat(nullptr, 2.0f), 2.0f);

    EXPECT_TRUE(G_ExtractBool("true", false));
    EXPECT_FALSE(G_ExtractBool("false", true));
    EXPECT_FALSE(G_ExtractBool("TRUE", false));
    EXPECT_TRUE(G_ExtractBool("TRUE", true));
    EXPECT_FALSE(G_ExtractBool("1", false));
    EXPECT_TRUE(G_ExtractBool(nullptr, true));

    EXPECT_EQ(G_ExtractInt("-7", 3), -7);
    EXPECT_EQ(G_ExtractInt("42", 3), 42);
    EXPECT_EQ(G_ExtractInt("7a", 3), 3);
    EXPECT_EQ(G_ExtractInt("2.0", 3), 3);
    EXPECT_EQ(G_ExtractInt(nullptr, 3), 3);

    EXPECT_EQ(G_ExtractUInt64("18446744073709551615", 5u), 18446744073709551615ull);
    EXPECT_EQ(G_ExtractUInt64("1.5", 5u), 5u);
    EXPECT_EQ(G_ExtractUInt64(nullptr, 5u), 5u);
}

TEST(Params, RandomValuesOfAFixedSeed) {
    // Seed 1234 draws 872, 0, 513, 0, 404, 1, 548, 1 when asked in turn for 0..1000 and 0..1: magnitudes
    // in thousandths, and a sign draw of 0 makes the value negative.
    struct Case {
        float fLow, fHigh;
        float aValues[4];
    };
    const Case aCases[] = {
        {-1.0f, 1.0f, {-0.872f, -0.513f, 0.404f, 0.548f}},
        {0.5f, 2.0f, {0.5f, 0.5f, 0.5f, 1.897f}},  // negative draws are raised to the minimum
        {-2.0f, -1.0f, {-2.0f, -2.0f, -2.0f, -2.0f}},  // always negated; the bound of -2000 is near 2^32
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::to_string(c.fLow) + " " + std::to_string(c.fHigh));
        CRandom r = Seeded(1234);
        for (float fExpected : c.aValues)
            EXPECT_FLOAT_EQ(G_GenRandomVal(&r, VX_CLAMP_TYPE<float>{c.fLow, c.fHigh}), fExpected);
    }
    // The draws named above, as the generator gives them.
    CRandom r = Seeded(1234);
    const uint32_t aDraws[8][2] = {{1000, 872}, {1, 0}, {1000, 513}, {1, 0}, {1000, 404}, {1, 1}, {1000, 548}, {1, 1}};
    for (const auto& d : aDraws) EXPECT_EQ(r.Random(d[0]), d[1]);
}

TEST(Params, RandomValueFollowsTheDrawsOfTheGenerator) {
    struct Case {
        float fLow, fHigh;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{-1.0f, 1.0f}, Case{0.5f, 2.0f}, Case{-0.10f, -0.25f},
                          Case{-2.0f, -1.0f}, Case{0.0f, 0.0f}, Case{3.0f, 1.0f}}) {
        SCOPED_TRACE(std::to_string(c.fLow) + " " + std::to_string(c.fHigh));
        CRandom r = Seeded(1234);
        Draws d(1234);
        for (int i = 0; i < 50; ++i) {
            const float v = G_GenRandomVal(&r, VX_CLAMP_TYPE<float>{c.fLow, c.fHigh});
            EXPECT_EQ(v, Expected(d, c.fLow, c.fHigh));
            EXPECT_GE(v, c.fLow);
        }
        EXPECT_EQ(r.Random(1000000), d.Next(1000000));  // no draw more or less than predicted
    }
}

TEST(Params, RandomValueRanges) {
    CRandom r = Seeded(7);
    int nAtZero = 0, nNegative = 0, nAtHalf = 0;
    for (int i = 0; i < 400; ++i) {
        const float a = G_GenRandomVal(&r, {0.0f, 1.0f});
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 1.0f);
        nAtZero += a == 0.0f;
        const float b = G_GenRandomVal(&r, {-1.0f, 1.0f});
        EXPECT_GE(b, -1.0f);
        EXPECT_LE(b, 1.0f);
        nNegative += b < 0.0f;
        const float c = G_GenRandomVal(&r, {0.5f, 2.0f});
        EXPECT_GE(c, 0.5f);
        EXPECT_LE(c, 2.0f);
        nAtHalf += c == 0.5f;
        // Both limits negative: the minimum unless the magnitude is below it.
        const float e = G_GenRandomVal(&r, {-0.10f, -0.25f});
        EXPECT_TRUE(e == -0.10f || (e > -0.10f && e <= 0.0f)) << e;
        EXPECT_EQ(G_GenRandomVal(&r, {0.0f, 0.0f}), 0.0f);
    }
    // About half of the draws are negative and clamped up.
    EXPECT_GT(nAtZero, 120);
    EXPECT_LT(nAtZero, 280);
    EXPECT_GT(nNegative, 120);
    EXPECT_LT(nNegative, 280);
    EXPECT_GT(nAtHalf, 120);
    EXPECT_LT(nAtHalf, 280);
}

TEST(Params, RandomIntTruncatesTheValue) {
    CRandom r = Seeded(99);
    Draws d(99);
    VX_CLAMP_TYPE<int> range{0, 5};
    for (int i = 0; i < 200; ++i) {
        const int n = G_GenRandomInt(&r, range);
        EXPECT_EQ(n, static_cast<int>(Expected(d, 0.0f, 5.0f)));
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 5);
    }
    EXPECT_EQ(G_GenRandomInt(nullptr, range), 0);
}

// Wait limits from particle scripts at the top of the int range round up to 2^31 as floats: the value
// saturates at the largest int instead of leaving the int range.
TEST(Params, RandomIntFromScriptLimitsStaysInTheIntRange) {
    CRandom r = Seeded(7);
    VX_PARTICLE_RISE_PARAMS rise{};
    ASSERT_EQ(G_ParticleRiseScriptInit(&rise, "release_wait_min 2147483647\nrelease_wait_max 2147483647"), 1);
    ASSERT_EQ(rise.releaseWait.min, INT32_MAX);
    VX_PARTICLE_STARS_PARAMS stars{};
    ASSERT_EQ(G_ParticleStarsScriptInit(&stars, "switch_wait_min 2147483600\nswitch_wait_max 2147483647"), 1);
    ASSERT_EQ(stars.switchWait.min, 2147483600);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(G_GenRandomInt(&r, rise.releaseWait), INT32_MAX);
        EXPECT_EQ(G_GenRandomInt(&r, stars.switchWait), INT32_MAX);
    }
}

TEST(Params, RandomValueSurvivesExtremeLimits) {
    CRandom r = Seeded(3);
    // Limits beyond what the draw bound can hold, and NaN, stay defined.
    EXPECT_GE(G_GenRandomVal(&r, {0.0f, 1e30f}), 0.0f);
    EXPECT_GE(G_GenRandomVal(&r, {-1e30f, -1e29f}), -1e30f);
    (void)G_GenRandomVal(&r, {0.0f, __builtin_nanf("")});
    EXPECT_EQ(G_GenRandomVal(nullptr, {0.0f, 1.0f}), 0.0f);
}

TEST(Params, RandomVectorDrawsMagnitudesThenSigns) {
    VX_CLAMP_TYPE<CVector3> range{CVector3(0.0f, -2.0f, -3.0f), CVector3(1.0f, -1.0f, 3.0f)};
    CRandom r = Seeded(5);
    Draws d(5);
    for (int i = 0; i < 50; ++i) {
        const CVector3 v = G_GenRandomVector(&r, range);
        float m[3];
        m[0] = static_cast<float>(d.Next(1000)) * 0.001f;
        m[1] = static_cast<float>(d.Next(static_cast<uint32_t>(-1000))) * 0.001f;
        m[2] = static_cast<float>(d.Next(3000)) * 0.001f;
        if (d.Next(1) == 0) m[0] = -m[0];
        m[1] = -m[1];  // both limits negative: no sign draw
        if (d.Next(1) == 0) m[2] = -m[2];
        EXPECT_EQ(v.x, m[0] < 0.0f ? 0.0f : m[0]);
        EXPECT_EQ(v.y, m[1] < -2.0f ? -2.0f : m[1]);
        EXPECT_EQ(v.z, m[2]);
    }
    EXPECT_EQ(r.Random(1000000), d.Next(1000000));
    const CVector3 z = G_GenRandomVector(nullptr, range);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);
}

TEST(Params, RandomColorClampsEachChannel) {
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> white{{1, 1, 1, 1}, {1, 1, 1, 1}};
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> range{{0.0f, 0.25f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f, 1.0f}};
    CRandom r = Seeded(11);
    Draws d(11);
    for (int i = 0; i < 50; ++i) {
        const VX_COLOR_RGBA_TYPE w = G_GenRandomColor(&r, white);
        EXPECT_EQ(w.r, 1.0f);
        EXPECT_EQ(w.g, 1.0f);
        EXPECT_EQ(w.b, 1.0f);
        EXPECT_EQ(w.a, 1.0f);
        for (int k = 0; k < 4; ++k) d.Next(255);

        const VX_COLOR_RGBA_TYPE c = G_GenRandomColor(&r, range);
        float f[4];
        for (float& x : f) x = static_cast<float>(d.Next(255)) * 0.0039215f;
        EXPECT_EQ(c.r, f[0]);
        EXPECT_EQ(c.g, f[1] < 0.25f ? 0.25f : (f[1] > 0.5f ? 0.5f : f[1]));
        EXPECT_EQ(c.b, 0.0f);
        EXPECT_EQ(c.a, f[3]);
    }
    // A full channel is just under 1.
    CRandom one = Seeded(1);
    VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> open{{0, 0, 0, 0}, {2, 2, 2, 2}};
    float fMax = 0.0f;
    for (int i = 0; i < 2000; ++i) fMax = std::max(fMax, G_GenRandomColor(&one, open).r);
    EXPECT_FLOAT_EQ(fMax, 255.0f * 0.0039215f);
    const VX_COLOR_RGBA_TYPE n = G_GenRandomColor(nullptr, range);
    EXPECT_EQ(n.r, 0.0f);
    EXPECT_EQ(n.g, 0.0f);
    EXPECT_EQ(n.b, 0.0f);
    EXPECT_EQ(n.a, 1.0f);
}
