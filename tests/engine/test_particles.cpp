// Particle systems: the particle array, the registry of built-in functions, their scripts and the
// start and process steps of each effect on a stepped clock with seeded generators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_particles.h"
#include "tests/engine/test_render_fixture.h"

namespace {

// Time the effects read through the timer: SetUp installs SteppedClock with G_TimerSetClock, and
// the tests move time by assigning this value instead of waiting.
uint64_t s_nNow = 0;
uint64_t SteppedClock() { return s_nNow; }

// Stepped clock and fixed generator seed for every test of the effects.
class ParticleClock : public ::testing::Test {
protected:
    // Starting at 5000 makes each expected deadline read as 5000 plus a wait or life, for example
    // 6000 for a 1000 ms life. The fixed seed makes every draw from a range repeat from run to
    // run.
    void SetUp() override {
        s_nNow = 5000;
        G_TimerSetClock(SteppedClock, 0);
        P_ParticleSetFixedSeed(1234567);
    }
    // Passes back seed 0 and a null clock, undoing both hooks that SetUp installed.
    void TearDown() override {
        P_ParticleSetFixedSeed(0);
        G_TimerSetClock(nullptr, 0);
    }
};

// Builds a range whose minimum and maximum are the same colour, so the effect's draw of a colour
// is fixed. The Explosion test relies on this when it expects red 0.5.
VX_CLAMP_TYPE<VX_COLOR_RGBA_TYPE> Colour(float r, float g, float b, float a) { return {{r, g, b, a}, {r, g, b, a}}; }

// A particle out of play has its position at exactly 1e37 on all three axes, and this helper
// compares each axis for equality.
void ExpectParked(const VX_PARTICLE_TYPE& p) {
    EXPECT_EQ(p.position.x, 1e37f);
    EXPECT_EQ(p.position.y, 1e37f);
    EXPECT_EQ(p.position.z, 1e37f);
}

// Binds the built-in function with its record and starts the effect; true when the start returned 1.
bool Start(CParticleSystem& sys, uint8_t nId, void* pParams) {
    // Returns false as soon as binding fails, so Reset never runs on a system without functions.
    if (G_ParticleBindToSystem(nId, &sys) != 1) return false;
    sys.SetFuncSettings(pParams);
    return sys.Reset() == 1;
}

// 1024 bytes is enough for every default text. The longest shown, Stars, needs 273 bytes with its
// terminator. A failed generation is reported inside the helper.
std::string DefaultScript(uint8_t nId) {
    char szBuffer[1024];
    EXPECT_EQ(G_ParticleGenerateDefScript(nId, szBuffer, sizeof(szBuffer)), 1);
    return szBuffer;
}

}  // namespace

// ----- The particle array -----

TEST(ParticleSystem, DefaultsAndCount) {
    // A default-constructed system has 64 particles, size 1, blend mode 1 and sprite mode on with
    // no sprite list.
    CParticleSystem sys;
    ASSERT_TRUE(sys.IsInit());
    EXPECT_EQ(sys.GetCount(), 64u);
    EXPECT_EQ(sys.GetSize(), 1.0f);
    EXPECT_EQ(sys.GetBlendMode(), 1);
    EXPECT_TRUE(sys.GetSpriteMode());
    EXPECT_EQ(sys.GetSpriteList(), nullptr);

    // Marking particle 0 alive before growing shows that SetCount(100) leaves all 100 particles
    // not alive, not only the new ones.
    sys.GetParticles()[0].bAlive = true;
    ASSERT_TRUE(sys.SetCount(100));
    EXPECT_EQ(sys.GetCount(), 100u);
    for (unsigned int i = 0; i < 100; ++i) EXPECT_FALSE(sys.GetParticles()[i].bAlive) << i;

    // Shrinking keeps the same array and its contents: particle 3 still has time 77, and the
    // allocation stays at 100. The count and the allocation are tracked separately.
    VX_PARTICLE_TYPE* pArray = sys.GetParticles();
    pArray[3].nTime = 77;
    ASSERT_TRUE(sys.SetCount(10));
    EXPECT_EQ(sys.GetCount(), 10u);
    EXPECT_EQ(sys.GetParticles(), pArray);
    EXPECT_EQ(sys.GetParticles()[3].nTime, 77u);
    EXPECT_EQ(sys.GetAllocated(), 100u);
}

TEST(ParticleSystem, ResetAndProcessWithoutFunctionsReturnZero) {
    // With no functions bound, Reset and Process both return 0 and leave the particles as they
    // were: nTime 9 survives.
    CParticleSystem sys(4);
    sys.GetParticles()[1].nTime = 9;
    EXPECT_EQ(sys.Reset(), 0);
    EXPECT_EQ(sys.Process(), 0);
    EXPECT_EQ(sys.GetParticles()[1].nTime, 9u);
}

TEST(ParticleSystem, CopySharesSettingsButNotParticles) {
    // A copy gets its own particle array (a different address) with the same allocation, count and
    // contents. It keeps the same settings pointer and the same bound functions.
    VX_PARTICLE_RISE_PARAMS params{};
    CParticleSystem sys(8);
    sys.SetCount(5);
    sys.SetFuncSettings(&params);
    sys.SetSize(3.0f);
    ASSERT_EQ(G_ParticleBindToSystem(VX_PARTICLE_FUNC_RISE, &sys), 1);
    sys.GetParticles()[2].nTime = 42;

    CParticleSystem copy(sys);
    EXPECT_NE(copy.GetParticles(), sys.GetParticles());
    EXPECT_EQ(copy.GetAllocated(), 8u);
    EXPECT_EQ(copy.GetCount(), 5u);
    EXPECT_EQ(copy.GetParticles()[2].nTime, 42u);
    EXPECT_EQ(copy.GetFuncSettings(), &params);
    EXPECT_EQ(copy.GetProcessFunc(), &G_ParticleRiseProcess);
    EXPECT_EQ(copy.GetSize(), 3.0f);

    // Assignment copies the count, the particle contents and the bound start function in the same
    // way.
    CParticleSystem assigned;
    assigned = sys;
    EXPECT_EQ(assigned.GetCount(), 5u);
    EXPECT_EQ(assigned.GetParticles()[2].nTime, 42u);
    EXPECT_EQ(assigned.GetResetFunc(), &G_ParticleRiseStart);
}

// ----- Registry -----

TEST(ParticleRegistry, NamesSizesAndBinding) {
    // One row per built-in id 0 to 4: expected name, record size, and start and process functions.
    struct Case {
        uint8_t nId;
        const char* szName;
        size_t nSize;
        VX_PARTICLE_FUNC_TYPE pfnStart;
        VX_PARTICLE_FUNC_TYPE pfnProcess;
    };
    const Case cases[] = {
        {0, "Explosion", sizeof(VX_PARTICLE_EXPLODE_PARAMS), G_ParticleExplodeStart, G_ParticleExplodeProcess},
        {1, "Rise", sizeof(VX_PARTICLE_RISE_PARAMS), G_ParticleRiseStart, G_ParticleRiseProcess},
        {2, "Fountain", sizeof(VX_PARTICLE_FOUNTAIN_PARAMS), G_ParticleFountainStart, G_ParticleFountainProcess},
        {3, "Stars", sizeof(VX_PARTICLE_STARS_PARAMS), G_ParticleStarsStart, G_ParticleStarsProcess},
        {4, "Shooter", sizeof(VX_PARTICLE_SHOOTER_PARAMS), G_ParticleShooterStart, G_ParticleShooterProcess},
    };
    // For each id, AllocParams returns 1 with a record of exactly the struct's size, all bytes
    // zero, which the memory manager frees. Binding sets both functions and leaves the settings
    // pointer null on a fresh system.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_STREQ(G_ParticleGetFunctionName(c.nId), c.szName);
        void* pParams = nullptr;
        uint16_t nSize = 0;
        ASSERT_EQ(G_ParticleAllocParams(c.nId, &pParams, &nSize), 1);
        ASSERT_NE(pParams, nullptr);
        EXPECT_EQ(nSize, c.nSize);
        for (uint16_t i = 0; i < nSize; ++i) ASSERT_EQ(static_cast<uint8_t*>(pParams)[i], 0);
        G_GetMemoryManager()->Free(pParams);

        CParticleSystem sys;
        ASSERT_EQ(G_ParticleBindToSystem(c.nId, &sys), 1);
        EXPECT_EQ(sys.GetResetFunc(), c.pfnStart);
        EXPECT_EQ(sys.GetProcessFunc(), c.pfnProcess);
        EXPECT_EQ(sys.GetFuncSettings(), nullptr);
    }
    // Any id past 4, up to 255, names "Unknown Function".
    EXPECT_STREQ(G_ParticleGetFunctionName(5), "Unknown Function");
    EXPECT_STREQ(G_ParticleGetFunctionName(255), "Unknown Function");
}

TEST(ParticleRegistry, BadArguments) {
    // The out-values start non-null and 9, so the test can see that an unknown id clears both
    // while returning 3. A null out-pointer also returns 3.
    void* pParams = reinterpret_cast<void*>(1);
    uint16_t nSize = 9;
    EXPECT_EQ(G_ParticleAllocParams(5, &pParams, &nSize), 3);
    EXPECT_EQ(pParams, nullptr);
    EXPECT_EQ(nSize, 0);
    EXPECT_EQ(G_ParticleAllocParams(0, nullptr, &nSize), 3);
    EXPECT_EQ(G_ParticleAllocParams(0, &pParams, nullptr), 3);

    // A failed bind after a good one does not keep id 1's functions: unknown id 7 returns 3 and
    // leaves both function pointers null.
    CParticleSystem sys;
    ASSERT_EQ(G_ParticleBindToSystem(1, &sys), 1);
    EXPECT_EQ(G_ParticleBindToSystem(7, &sys), 3);
    EXPECT_EQ(sys.GetResetFunc(), nullptr);
    EXPECT_EQ(sys.GetProcessFunc(), nullptr);
    EXPECT_EQ(G_ParticleBindToSystem(0, nullptr), 3);

    // Script init and default-script generation return 3 for an unknown id, a null record, null
    // text, a null buffer or a buffer size of 0.
    VX_PARTICLE_RISE_PARAMS params{};
    EXPECT_EQ(G_ParticleScriptInit(5, &params, "recycle true"), 3);
    EXPECT_EQ(G_ParticleScriptInit(1, nullptr, "recycle true"), 3);
    EXPECT_EQ(G_ParticleScriptInit(1, &params, nullptr), 3);
    char szBuffer[8];
    EXPECT_EQ(G_ParticleGenerateDefScript(5, szBuffer, sizeof(szBuffer)), 3);
    EXPECT_EQ(G_ParticleGenerateDefScript(1, nullptr, 100), 3);
    EXPECT_EQ(G_ParticleGenerateDefScript(1, szBuffer, 0), 3);

    // Every callback refuses null particles or settings.
    const VX_PARTICLE_FUNC_TYPE funcs[] = {
        G_ParticleExplodeStart, G_ParticleExplodeProcess,  G_ParticleRiseStart,    G_ParticleRiseProcess,
        G_ParticleFountainStart, G_ParticleFountainProcess, G_ParticleStarsStart,   G_ParticleStarsProcess,
        G_ParticleShooterStart,  G_ParticleShooterProcess,
    };
    // A zeroed 256-byte record stands in as the settings for any effect. Each callback is called
    // with a count of 1 and either a null array or null settings, and must return 3.
    VX_PARTICLE_TYPE particle{};
    uint8_t record[256] = {};
    for (VX_PARTICLE_FUNC_TYPE pfn : funcs) {
        EXPECT_EQ(pfn(nullptr, 1, record), 3);
        EXPECT_EQ(pfn(&particle, 1, nullptr), 3);
    }
}

// ----- Scripts -----

TEST(ParticleScript, DefaultScriptBufferSizes) {
    // The size passed must leave room for the terminator. Passing exactly the text length returns
    // 8 and leaves the buffer untouched, so its first byte is still 'x'. One more byte returns 1
    // and the full text.
    for (uint8_t nId = 0; nId < 5; ++nId) {
        SCOPED_TRACE(G_ParticleGetFunctionName(nId));
        const std::string sText = DefaultScript(nId);
        std::string sBuffer(sText.size() + 1, 'x');
        EXPECT_EQ(G_ParticleGenerateDefScript(nId, sBuffer.data(), static_cast<int>(sText.size())), 8);
        EXPECT_EQ(sBuffer[0], 'x');
        EXPECT_EQ(G_ParticleGenerateDefScript(nId, sBuffer.data(), static_cast<int>(sText.size() + 1)), 1);
        EXPECT_EQ(std::strcmp(sBuffer.c_str(), sText.c_str()), 0);
        // Only the Stars text ends with a line break.
        EXPECT_EQ(sText.back() == '\n', nId == VX_PARTICLE_FUNC_STARS);
    }
    // The Stars text is 272 characters: 272 bytes returns 8 and 273 returns 1. It starts with
    // tab-separated min_r and min_g lines ended by CR LF.
    char szStars[273];
    EXPECT_EQ(G_ParticleGenerateDefScript(3, szStars, 272), 8);
    EXPECT_EQ(G_ParticleGenerateDefScript(3, szStars, 273), 1);
    EXPECT_EQ(std::strncmp(szStars, "min_r\t\t1.0\r\nmin_g\t\t1.0\r\n", 24), 0);
}

TEST(ParticleScript, DefaultScriptsFillTheRecords) {
    // nStartTime is set to 99 beforehand so the test can see that script init overwrites it with
    // 0.
    VX_PARTICLE_EXPLODE_PARAMS explode{};
    explode.nStartTime = 99;
    ASSERT_EQ(G_ParticleScriptInit(0, &explode, DefaultScript(0).c_str()), 1);
    EXPECT_EQ(explode.nStartTime, 0u);
    EXPECT_TRUE(explode.bFadeAlpha);
    EXPECT_EQ(explode.color.min.a, 0.0f);
    EXPECT_EQ(explode.color.max.b, 1.0f);
    EXPECT_EQ(explode.velocity.min.y, -0.25f);
    EXPECT_EQ(explode.velocity.max.z, 0.25f);
    EXPECT_EQ(explode.nLifeMin, 1000u);
    EXPECT_EQ(explode.nLifeMax, 1200u);

    // The Rise default sets a vertical speed range of 0.10 to 0.25, a release wait of 0 to 1000
    // ms, a distance of 3 and recycling on.
    VX_PARTICLE_RISE_PARAMS rise{};
    ASSERT_EQ(G_ParticleScriptInit(1, &rise, DefaultScript(1).c_str()), 1);
    EXPECT_EQ(rise.velocityY.min, 0.10f);
    EXPECT_EQ(rise.velocityY.max, 0.25f);
    EXPECT_EQ(rise.releaseWait.min, 0);
    EXPECT_EQ(rise.releaseWait.max, 1000);
    EXPECT_EQ(rise.fMaxDistance, 3.0f);
    EXPECT_TRUE(rise.bRecycle);
    EXPECT_EQ(rise.color.max.a, 1.0f);

    // The Fountain default sets a symmetric XZ offset of ±0.5, a rise limit of 3 and a fall limit
    // of -3.
    VX_PARTICLE_FOUNTAIN_PARAMS fountain{};
    ASSERT_EQ(G_ParticleScriptInit(2, &fountain, DefaultScript(2).c_str()), 1);
    EXPECT_EQ(fountain.offsetXZ.min, -0.5f);
    EXPECT_EQ(fountain.offsetXZ.max, 0.5f);
    EXPECT_EQ(fountain.speed.min, 0.10f);
    EXPECT_EQ(fountain.fArcMultiplier, 1.0f);
    EXPECT_EQ(fountain.fMaxRise, 3.0f);
    EXPECT_EQ(fountain.fMaxFall, -3.0f);

    // Stars waits 2000 to 4000 ms between switches and scatters positions over ±10.
    VX_PARTICLE_STARS_PARAMS stars{};
    ASSERT_EQ(G_ParticleScriptInit(3, &stars, DefaultScript(3).c_str()), 1);
    EXPECT_EQ(stars.switchWait.min, 2000);
    EXPECT_EQ(stars.switchWait.max, 4000);
    EXPECT_EQ(stars.offset.min.x, -10.0f);
    EXPECT_EQ(stars.offset.max.z, 10.0f);
    EXPECT_TRUE(stars.bFadeAlpha);
    EXPECT_FALSE(stars.bGrayscaleOnly);
    EXPECT_EQ(stars.color.min.a, 0.0f);  // no alpha lines in the Stars text
    EXPECT_EQ(stars.color.min.r, 1.0f);

    // In the Shooter default the vertical minimum -0.10 lies above the maximum -0.25. The Shooter
    // recycle test covers how such a draw comes out.
    VX_PARTICLE_SHOOTER_PARAMS shooter{};
    ASSERT_EQ(G_ParticleScriptInit(4, &shooter, DefaultScript(4).c_str()), 1);
    EXPECT_EQ(shooter.velocityY.min, -0.10f);
    EXPECT_EQ(shooter.velocityY.max, -0.25f);
    EXPECT_EQ(shooter.releaseWait.min, 1000);
    EXPECT_EQ(shooter.fMaxDistance, 3.0f);
    EXPECT_TRUE(shooter.bRecycle);
}

TEST(ParticleScript, KeysValuesAndDamagedLines) {
    // The parameters start as 9.0, true and 9: a value the text does not set stays so.
    struct Case {
        const char* szScript;
        float fMaxDistance;
        bool bRecycle;
        int nWaitMax;
    };
    // The last three rows are an empty text, a key longer than any table entry, and control and
    // high bytes. None of them changes a value.
    const Case cases[] = {
        {"MAX_DISTANCE\t3.0", 3.0f, true, 9},                           // keys are lower-cased
        {"max_distance\t3", 0.0f, true, 9},                             // an integer text is no float: 0
        {"max_distance 2.5\r\nmax_distance 1.5", 1.5f, true, 9},        // later lines win
        {"max_distance\r\n2.5\nrecycle true", 9.0f, true, 9},           // a lone key is ignored
        {"recycle TRUE\nrelease_wait_max 2.0", 9.0f, false, 0},         // wrong classes store 0 / false
        {"  release_wait_max \t 750  extra\r\n\r\n", 9.0f, true, 750},  // blanks around, third token
        {"vel_min_x 1.0\nunknown 5\nmax_distance_x 1.0", 9.0f, true, 9},  // others' keys
        {"", 9.0f, true, 9},
        {"max_distance_which_is_much_longer_than_any_key_in_the_table 1.0", 9.0f, true, 9},
        {"\x01\xff\x80 \x7f\t\x02", 9.0f, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szScript);
        VX_PARTICLE_RISE_PARAMS rise{};
        rise.fMaxDistance = 9.0f;
        rise.bRecycle = true;
        rise.releaseWait.max = 9;
        // Script init returns 1 even for damaged text. A bad line only leaves values unset or
        // stores 0 or false, as the rows show.
        ASSERT_EQ(G_ParticleRiseScriptInit(&rise, c.szScript), 1);
        EXPECT_EQ(rise.fMaxDistance, c.fMaxDistance);
        EXPECT_EQ(rise.bRecycle, c.bRecycle);
        EXPECT_EQ(rise.releaseWait.max, c.nWaitMax);
    }
}

// ----- Explosion -----

TEST_F(ParticleClock, ExplosionMovesFadesAndDies) {
    // Equal velocity limits make every particle move by exactly (0.25, 0.5, 0.125) per Process. A
    // fixed life of 1000 puts each death at 5000 + 1000 = 6000.
    VX_PARTICLE_EXPLODE_PARAMS params{};
    params.color = Colour(0.5f, 0.25f, 1.0f, 0.0f);
    params.velocity = {{0.25f, 0.5f, 0.125f}, {0.25f, 0.5f, 0.125f}};
    params.nLifeMin = 1000;
    params.nLifeMax = 1000;
    params.bFadeAlpha = true;
    CParticleSystem sys(3);
    // Starting writes the start time, 5000, back into the caller's record.
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_EXPLOSION, &params));
    EXPECT_EQ(params.nStartTime, 5000u);
    const VX_PARTICLE_TYPE* p = sys.GetParticles();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(p[i].bAlive);
        EXPECT_EQ(p[i].nTime, 6000u);
        EXPECT_EQ(p[i].position.x, 0.0f);
        EXPECT_EQ(p[i].color.a, 1.0f);
        EXPECT_EQ(p[i].fFadeValue, 1.0f);
        EXPECT_NEAR(p[i].color.r, 0.5f, 1e-6f);
    }
    // Turns at 5250, 5500 and 5750 ms: one velocity step each, alpha 1 - elapsed share of the life.
    const float aAlpha[] = {0.75f, 0.5f, 0.25f};
    // Each Process call moves a particle by one whole velocity step, whatever the elapsed time. At
    // turn 2 (5500 ms) x is 0.5 and alpha is 1 - 500/1000 = 0.5.
    for (int nTurn = 1; nTurn <= 3; ++nTurn) {
        s_nNow = 5000 + 250 * nTurn;
        ASSERT_EQ(sys.Process(), 1);
        EXPECT_EQ(p[1].position.x, 0.25f * nTurn);
        EXPECT_EQ(p[1].position.y, 0.5f * nTurn);
        EXPECT_EQ(p[1].position.z, 0.125f * nTurn);
        EXPECT_FLOAT_EQ(p[1].color.a, aAlpha[nTurn - 1]);
    }
    // At 6000, equal to the deadline, every particle dies with alpha 0 and is parked. The call
    // then reports VX_RESULT_PARTICLES_DEAD instead of 1.
    s_nNow = 6000;
    EXPECT_EQ(sys.Process(), VX_RESULT_PARTICLES_DEAD);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(p[i].bAlive);
        EXPECT_EQ(p[i].color.a, 0.0f);
        ExpectParked(p[i]);
    }
}

TEST_F(ParticleClock, ExplosionReportsDeadAfterTheLastEndOfLife) {
    // Uses the allocated record filled from the default text. Its life range of 1000 to 1200 ms
    // puts every deadline between 6000 and 6200.
    void* pRecord = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(G_ParticleAllocParams(0, &pRecord, &nSize), 1);
    auto* pParams = static_cast<VX_PARTICLE_EXPLODE_PARAMS*>(pRecord);
    ASSERT_EQ(G_ParticleScriptInit(0, pParams, DefaultScript(0).c_str()), 1);
    CParticleSystem sys;
    ASSERT_TRUE(Start(sys, 0, pParams));

    // nLast is the latest deadline. While any particle is still before its deadline, Process must
    // keep returning 1.
    uint64_t nLast = 0;
    for (unsigned int i = 0; i < sys.GetCount(); ++i) {
        const uint64_t nTime = sys.GetParticles()[i].nTime;
        EXPECT_GE(nTime, 6000u);
        EXPECT_LE(nTime, 6200u);
        if (nTime > nLast) nLast = nTime;
    }
    // Steps of 10 ms until Process stops returning 1. Every call made before nLast has to return
    // 1.
    int nResult = 1;
    while (nResult == 1) {
        s_nNow += 10;
        nResult = sys.Process();
        if (s_nNow < nLast) {
            ASSERT_EQ(nResult, 1) << s_nNow;
        }
    }
    // The dead result comes on the first step at or past nLast, so the final time lies in [nLast,
    // nLast + 10).
    EXPECT_EQ(nResult, VX_RESULT_PARTICLES_DEAD);
    EXPECT_GE(s_nNow, nLast);
    EXPECT_LT(s_nNow, nLast + 10);
    G_GetMemoryManager()->Free(pRecord);
}

// ----- Rise -----

TEST_F(ParticleClock, RiseReleasesClimbsAndFinishes) {
    // A fixed 500 ms wait gives release time 5500. A fixed speed of 0.25 and zero offsets make
    // every move exact. Without recycling, a particle that reaches the limit ends for good.
    VX_PARTICLE_RISE_PARAMS params{};
    params.color = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    params.releaseWait = {500, 500};
    params.velocityY = {0.25f, 0.25f};
    params.offsetXZ = {0.0f, 0.0f};
    params.fMaxDistance = -1.0f;  // the limit is its magnitude
    params.bRecycle = false;
    CParticleSystem sys(2);
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_RISE, &params));
    const VX_PARTICLE_TYPE* p = sys.GetParticles();
    EXPECT_FALSE(p[0].bAlive);
    EXPECT_EQ(p[0].nTime, 5500u);
    ExpectParked(p[0]);

    s_nNow = 5500;  // not yet: release needs now > time
    ASSERT_EQ(sys.Process(), 1);
    EXPECT_FALSE(p[0].bAlive);
    // At 5501 the particle is released at the origin with vertical speed 0.25. The releasing call
    // does not move it.
    s_nNow = 5501;
    ASSERT_EQ(sys.Process(), 1);
    ASSERT_TRUE(p[0].bAlive);
    EXPECT_EQ(p[0].position.x, 0.0f);
    EXPECT_EQ(p[0].position.y, 0.0f);
    EXPECT_EQ(p[0].velocity.y, 0.25f);
    // The next three calls raise y to 0.25, 0.5 and 0.75. The fourth would reach 1.0, the
    // magnitude of the limit.
    for (int nTurn = 1; nTurn <= 3; ++nTurn) {
        ASSERT_EQ(sys.Process(), 1);
        EXPECT_EQ(p[1].position.y, 0.25f * nTurn);
    }
    EXPECT_EQ(sys.Process(), VX_RESULT_PARTICLES_DEAD);  // y reached 1
    // A finished particle has its time cleared to 0 instead of getting a new wait.
    EXPECT_FALSE(p[0].bAlive);
    EXPECT_EQ(p[0].nTime, 0u);
    ExpectParked(p[1]);
    EXPECT_EQ(sys.Process(), VX_RESULT_PARTICLES_DEAD);  // finished particles stay finished
}

TEST_F(ParticleClock, RiseDefaultScriptRecycles) {
    VX_PARTICLE_RISE_PARAMS params{};
    // The default text turns recycling on with waits of 0 to 1000 ms, so every first release time
    // is at most 6000.
    ASSERT_EQ(G_ParticleRiseScriptInit(&params, DefaultScript(1).c_str()), 1);
    CParticleSystem sys;
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_RISE, &params));
    for (unsigned int i = 0; i < sys.GetCount(); ++i) EXPECT_LE(sys.GetParticles()[i].nTime, 6000u);

    // Turns of 10 ms: within the first second every particle has been released.
    bool abReleased[64] = {};
    bool bRecycled = false;
    // 200 turns of 10 ms cover 2000 ms. With recycling, Process must return 1 on every call.
    for (int nTurn = 0; nTurn < 200; ++nTurn) {
        s_nNow += 10;
        ASSERT_EQ(sys.Process(), 1);
        for (unsigned int i = 0; i < sys.GetCount(); ++i) {
            const VX_PARTICLE_TYPE& p = sys.GetParticles()[i];
            // A live particle has a drawn speed within [0.10, 0.25], stays below the 3-unit limit
            // and keeps x at 0 under this text.
            if (p.bAlive) {
                abReleased[i] = true;
                EXPECT_GE(p.velocity.y, 0.10f);
                EXPECT_LE(p.velocity.y, 0.25f);
                EXPECT_LT(p.position.y, 3.0f);
                EXPECT_EQ(p.position.x, 0.0f);
            } else if (abReleased[i]) {
                bRecycled = true;
                EXPECT_GE(p.nTime, s_nNow - 10);  // a new wait from its death
                ExpectParked(p);
            }
        }
        // At 6010 every particle has been released at least once: a wait of up to 1000 from 5000
        // releases by 6001, since release needs now > time.
        if (s_nNow == 6010) {
            for (unsigned int i = 0; i < 64; ++i) EXPECT_TRUE(abReleased[i]) << i;
        }
    }
    EXPECT_TRUE(bRecycled);
}

// ----- Shooter -----

TEST_F(ParticleClock, ShooterLeavesTheCubeOnAnyAxis) {
    // A zero wait means release at 5001, the first time past 5000. Velocity is fixed at (0.5, 0,
    // 0.25) against a limit of 3.
    VX_PARTICLE_SHOOTER_PARAMS params{};
    params.color = Colour(1.0f, 0.0f, 0.0f, 1.0f);
    params.releaseWait = {0, 0};
    params.velocityX = {0.5f, 0.5f};
    params.velocityY = {0.0f, 0.0f};
    params.velocityZ = {0.25f, 0.25f};
    params.offsetXZ = {0.0f, 0.0f};
    params.fMaxDistance = 3.0f;
    params.bRecycle = false;
    CParticleSystem sys(4);
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_SHOOTER, &params));
    s_nNow = 5001;
    ASSERT_EQ(sys.Process(), 1);  // release
    const VX_PARTICLE_TYPE* p = sys.GetParticles();
    ASSERT_TRUE(p[2].bAlive);
    EXPECT_EQ(p[2].velocity.x, 0.5f);
    EXPECT_EQ(p[2].velocity.y, 0.0f);
    EXPECT_EQ(p[2].velocity.z, 0.25f);
    // Five moves take x to 2.5 and z to 1.25. The sixth takes x to 3.0 and ends the particle,
    // although z is only at 1.5.
    for (int nTurn = 1; nTurn <= 5; ++nTurn) {
        ASSERT_EQ(sys.Process(), 1);
        EXPECT_EQ(p[2].position.x, 0.5f * nTurn);
        EXPECT_EQ(p[2].position.z, 0.25f * nTurn);
    }
    EXPECT_EQ(sys.Process(), VX_RESULT_PARTICLES_DEAD);  // x reached 3
    // Finishing parks the particle but does not change its colour.
    EXPECT_EQ(p[2].color.r, 1.0f);
    ExpectParked(p[2]);
}

TEST_F(ParticleClock, ShooterWithRecycleNeverFinishes) {
    VX_PARTICLE_SHOOTER_PARAMS params{};
    // Eight particles under the default text run 400 turns of 20 ms (8000 ms). With recycling, no
    // call may report all dead.
    ASSERT_EQ(G_ParticleShooterScriptInit(&params, DefaultScript(4).c_str()), 1);
    CParticleSystem sys(8);
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_SHOOTER, &params));
    for (int nTurn = 0; nTurn < 400; ++nTurn) {
        s_nNow += 20;
        ASSERT_EQ(sys.Process(), 1);
        for (unsigned int i = 0; i < 8; ++i) {
            const VX_PARTICLE_TYPE& p = sys.GetParticles()[i];
            if (!p.bAlive) continue;
            // Both y limits are negative: the draw is negated and raised to the minimum -0.10 (only a
            // draw below 100 of about 2^32 gives a smaller fall).
            EXPECT_LE(p.velocity.y, 0.0f);
            EXPECT_GE(p.velocity.y, -0.10f);
            // A live shooter particle never reaches -3 on y, since it is taken out when it reaches
            // the limit.
            EXPECT_GT(p.position.y, -3.0f);
        }
    }
}

// ----- Fountain -----

TEST_F(ParticleClock, FountainRisesThenFalls) {
    // Fixed speed 0.5, arc multiplier 1, and rise and fall limits of 1 and -1, released at 5001
    // from the origin.
    VX_PARTICLE_FOUNTAIN_PARAMS params{};
    params.color = Colour(0.0f, 1.0f, 0.0f, 1.0f);
    params.releaseWait = {0, 0};
    params.offsetXZ = {0.0f, 0.0f};
    params.speed = {0.5f, 0.5f};
    params.fArcMultiplier = 1.0f;
    params.fMaxRise = 1.0f;
    params.fMaxFall = -1.0f;
    CParticleSystem sys(1);
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_FOUNTAIN, &params));
    s_nNow = 5001;
    ASSERT_EQ(sys.Process(), 1);
    const VX_PARTICLE_TYPE& p = sys.GetParticles()[0];
    ASSERT_TRUE(p.bAlive);
    const float dx = p.velocity.x;
    const float dz = p.velocity.z;
    // On release the horizontal direction (dx, dz) has unit length and the vertical speed equals
    // the drawn speed 0.5.
    EXPECT_NEAR(dx * dx + dz * dz, 1.0f, 1e-5f);
    EXPECT_EQ(p.velocity.y, 0.5f);

    // Rising: the share of the rise is taken before each move.
    struct Step {
        // fY is the height after the call, c the factor on this call's horizontal move of d * 0.5,
        // and nPhase the phase after the call.
        float fY;
        float c;
        uint8_t nPhase;
    };
    // s1 is the horizontal factor at a rise share of 0.5: sin(0.5 · π/2 · 1) ≈ 0.707.
    const float s1 = std::sin(0.5f * VX_HALF_PI * 1.0f);
    // Rising: the share is height over the rise limit before the move, for example 0.5/1 = 0.5 on
    // the second call. Falling: the shares 0, 0.25, 0.5 and 0.75 match the drop from 1.0 over the
    // 2 units down to -1 before each move.
    const Step steps[] = {
        {0.5f, 0.0f, 0},                                      // share 0
        {1.0f, s1, 0},                                        // share 0.5
        {1.0f, std::sin(1.0f * VX_HALF_PI), 1},               // share 1: held at the top, falling next
        {0.5f, std::sin(0.0f * VX_HALF_PI + VX_HALF_PI), 1},  // falling share 0
        {0.0f, std::sin(0.25f * VX_HALF_PI + VX_HALF_PI), 1},
        {-0.5f, std::sin(0.5f * VX_HALF_PI + VX_HALF_PI), 1},
        {-1.0f, std::sin(0.75f * VX_HALF_PI + VX_HALF_PI), 1},
    };
    // Running horizontal position, the sum of c · d · 0.5 over the steps so far.
    float x = 0.0f;
    float z = 0.0f;
    for (const Step& s : steps) {
        ASSERT_EQ(sys.Process(), 1);
        x += s.c * dx * 0.5f;
        z += s.c * dz * 0.5f;
        EXPECT_EQ(p.position.y, s.fY);
        EXPECT_FLOAT_EQ(p.position.x, x);
        EXPECT_FLOAT_EQ(p.position.z, z);
        EXPECT_EQ(p.nPhase, s.nPhase);
    }
    ASSERT_EQ(sys.Process(), 1);  // share 1 of the fall: back to waiting, never "all dead"
    // The particle goes back to waiting in phase 0 with time 5001, the unmoved clock plus the zero
    // wait, and is parked.
    EXPECT_FALSE(p.bAlive);
    EXPECT_EQ(p.nPhase, 0);
    EXPECT_EQ(p.nTime, 5001u);
    ExpectParked(p);
}

// ----- Stars -----

TEST_F(ParticleClock, StarsFadeInShineAndFadeOut) {
    // A fixed 100 ms switch wait gives first switch time 5100. Positions are drawn within the box
    // from (-1, -2, -3) to (1, 2, 3).
    VX_PARTICLE_STARS_PARAMS params{};
    params.color = Colour(0.5f, 0.5f, 0.5f, 1.0f);
    params.switchWait = {100, 100};
    params.offset = {{-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}};
    params.bFadeAlpha = true;
    CParticleSystem sys(16);
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_STARS, &params));
    VX_PARTICLE_TYPE* p = sys.GetParticles();
    CVector3 aStart[16];
    int nAlive = 0;
    // At start every star has alpha 0. Lit stars get a fade step of 0.01 and dark ones 0.
    for (int i = 0; i < 16; ++i) {
        aStart[i] = p[i].position;
        EXPECT_GE(p[i].position.x, -1.0f);
        EXPECT_LE(p[i].position.z, 3.0f);
        EXPECT_EQ(p[i].nTime, 5100u);
        EXPECT_EQ(p[i].color.a, 0.0f);
        EXPECT_FLOAT_EQ(p[i].fFadeValue, p[i].bAlive ? 0.01f : 0.0f);
        nAlive += p[i].bAlive ? 1 : 0;
    }
    // With this seed, 16 stars start as a mix of lit and dark.
    EXPECT_GT(nAlive, 0);
    EXPECT_LT(nAlive, 16);

    // Fading in by 0.01 a turn while now <= time.
    for (int nTurn = 1; nTurn <= 3; ++nTurn) {
        // At 5010, 5020 and 5030 lit stars gain 0.01 alpha per call, not per millisecond: 0.03
        // after three calls.
        s_nNow = 5000 + 10 * nTurn;
        ASSERT_EQ(sys.Process(), 1);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(p[i].color.a, p[i].bAlive ? 0.01f * nTurn : 0.0f);
        }
    }
    // At 5101, past 5100, every star switches and gets the next time 5101 + 100 = 5201. Stars lit
    // before move to phase 1 at full alpha. Dark ones light up at alpha 0. No star moves.
    s_nNow = 5101;
    ASSERT_EQ(sys.Process(), 1);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(p[i].bAlive);
        EXPECT_EQ(p[i].nTime, 5201u);
        if (p[i].nPhase == 1) {
            EXPECT_EQ(p[i].color.a, 1.0f);  // shining: full alpha, then fading out
        } else {
            EXPECT_EQ(p[i].color.a, 0.0f);  // newly lit
        }
        EXPECT_TRUE(p[i].position == aStart[i]);
    }
    // Halfway, phase-1 stars have dropped to 0.99 and newly lit ones have risen to 0.01, one step
    // each.
    s_nNow = 5150;
    ASSERT_EQ(sys.Process(), 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(p[i].color.a, p[i].nPhase == 1 ? 0.99f : 0.01f);
    }
    // At the next switch the stars now alive are all in phase 1. The stars that were shining have
    // gone dark in phase 0. Every star waits until 5302.
    s_nNow = 5202;
    ASSERT_EQ(sys.Process(), 1);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        if (p[i].bAlive) {
            EXPECT_EQ(p[i].nPhase, 1);
        } else {
            EXPECT_EQ(p[i].nPhase, 0);
        }
        EXPECT_EQ(p[i].nTime, 5302u);
    }
}

TEST_F(ParticleClock, StarsWithoutFadeAndInGrey) {
    // With grey only, red, green and blue are one value within [0, 1]. Without fading, alpha is 1
    // at start and stays 1 after a Process.
    VX_PARTICLE_STARS_PARAMS params{};
    params.color = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    params.switchWait = {0, 0};
    params.bGrayscaleOnly = true;
    CParticleSystem sys(32);
    ASSERT_TRUE(Start(sys, VX_PARTICLE_FUNC_STARS, &params));
    for (unsigned int i = 0; i < 32; ++i) {
        const VX_PARTICLE_TYPE& p = sys.GetParticles()[i];
        EXPECT_EQ(p.color.r, p.color.g);
        EXPECT_EQ(p.color.g, p.color.b);
        EXPECT_GE(p.color.r, 0.0f);
        EXPECT_LE(p.color.r, 1.0f);
        EXPECT_EQ(p.color.a, 1.0f);
        EXPECT_EQ(p.fFadeValue, 0.0f);
        EXPECT_EQ(p.position.x, 0.0f);
    }
    s_nNow = 5001;
    ASSERT_EQ(sys.Process(), 1);
    for (unsigned int i = 0; i < 32; ++i) EXPECT_EQ(sys.GetParticles()[i].color.a, 1.0f);
}

// ----- Repeatable generators -----

TEST_F(ParticleClock, FixedSeedRepeatsAStart) {
    // Two systems started from one record give byte-identical arrays, so each start draws from the
    // fixed seed.
    VX_PARTICLE_EXPLODE_PARAMS params{};
    ASSERT_EQ(G_ParticleExplodeScriptInit(&params, DefaultScript(0).c_str()), 1);
    CParticleSystem a(16);
    CParticleSystem b(16);
    G_ParticleBindToSystem(0, &a);
    G_ParticleBindToSystem(0, &b);
    a.SetFuncSettings(&params);
    b.SetFuncSettings(&params);
    ASSERT_EQ(a.Reset(), 1);
    ASSERT_EQ(b.Reset(), 1);
    EXPECT_EQ(std::memcmp(a.GetParticles(), b.GetParticles(), sizeof(VX_PARTICLE_TYPE) * 16), 0);
    // Not all alike: the ranges are drawn per particle.
    bool bDiffer = false;
    // Particles within one start still differ: at least one velocity is not equal to particle 0's.
    for (int i = 1; i < 16; ++i) bDiffer |= !(a.GetParticles()[i].velocity == a.GetParticles()[0].velocity);
    EXPECT_TRUE(bDiffer);
}

// ----- Drawing -----

namespace {

// Creates a display, points the draw helper at this renderer, and clears colour and depth to zero.
// It loads an identity model-view, so only the system position places the particles.
class ParticleDraw : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(), 1);
        G_SetDrawRenderer(m_pRenderer.get());
        m_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        m_pRenderer->Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH);
        m_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
        m_pRenderer->MatIdentity();
    }
    void TearDown() override {
        // Detaches the draw helper before the base fixture takes the renderer down.
        G_SetDrawRenderer(nullptr);
        RenderTest::TearDown();
    }
};

}  // namespace

TEST_F(ParticleDraw, PointsAtTheirPositions) {
    CParticleSystem sys(3);
    EXPECT_EQ(sys.Draw(CVector3(0, 0, -5)), VXC_RESULT_NOT_INITIALIZED);  // sprite mode without textures
    // Point mode needs no textures. Size 9 makes each point a few pixels wide.
    sys.SetSpriteMode(false);
    sys.SetSize(9.0f);
    VX_PARTICLE_TYPE* p = sys.GetParticles();
    // A green particle sits at the system's position and a blue one one unit along x. The red one
    // is not alive and sits at g_vInfinity_Vector.
    p[0] = {{0.0f, 1.0f, 0.0f, 1.0f}, CVector3(0, 0, 0), CVector3(0, 0, 0), 0, 0.0f, 0, true};
    p[1] = {{0.0f, 0.0f, 1.0f, 1.0f}, CVector3(1, 0, 0), CVector3(0, 0, 0), 0, 0.0f, 0, true};
    p[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, g_vInfinity_Vector, CVector3(0, 0, 0), 0, 0.0f, 0, false};
    ASSERT_EQ(sys.Draw(CVector3(0, 0, -5)), 1);

    const POINT_TYPE size = m_pRenderer->DispGetSize();
    uint8_t rgba[4];
    ReadPixel(size.x / 2, size.y / 2, rgba);  // the first particle at the system's position
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    // 20 pixels left of centre shows neither green nor blue, so the size-9 point does not reach
    // that far.
    ReadPixel(size.x / 2 - 20, size.y / 2, rgba);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    // The second particle one unit to the right: somewhere on the centre row right of the first.
    bool bBlue = false;
    for (int x = size.x / 2 + 5; x < size.x; ++x) {
        ReadPixel(x, size.y / 2, rgba);
        bBlue |= rgba[2] == 255;
    }
    EXPECT_TRUE(bBlue);

    // A size of 0 makes Draw return 3.
    sys.SetSize(0.0f);
    EXPECT_EQ(sys.Draw(CVector3(0, 0, -5)), 3);
}
