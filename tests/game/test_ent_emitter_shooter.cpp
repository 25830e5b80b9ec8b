// Particle Emitter and Shooter: their blocks and defaults, setting the function up, the restart when every
// particle died, the Shooter's damage and hit test, drawing at the collision map's centre, copies and
// damaged blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "game/entities/ent_emitter_shooter.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"
#include "tests/game/world_fixture.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Sets the rise function's max_distance to 2.0; each key and value are separated by a tab and each
// line ends in CR LF.
constexpr char kTwenty[] = "max_distance\t2.0\r\nab";  // 20 characters
// sizeof counts the terminator, so 21 pins the script at 20 bytes, which the saved sizes of 30 and
// 34 depend on.
static_assert(sizeof(kTwenty) == 21);

// Lays out the 10-byte header both entities share: a float size, a 32-bit count, then one byte
// each for sprite and blend.
std::vector<uint8_t> Header(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend) {
    std::vector<uint8_t> b;
    enttest::PutF32(b, fSize);
    enttest::PutI32(b, static_cast<int32_t>(nCount));
    b.push_back(nSprite);
    b.push_back(nBlend);
    return b;
}

// The script follows the header with no length and no terminator; the loader reads it up to the
// block's end.
std::vector<uint8_t> EmitterBlock(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend,
                                  const std::string& sScript) {
    std::vector<uint8_t> b = Header(fSize, nCount, nSprite, nBlend);
    b.insert(b.end(), sScript.begin(), sScript.end());
    return b;
}

// The Shooter's block puts a 32-bit damage between the header and the script, at offset 10.
std::vector<uint8_t> ShooterBlock(float fSize, uint32_t nCount, uint8_t nSprite, uint8_t nBlend, int32_t nDamage,
                                  const std::string& sScript) {
    std::vector<uint8_t> b = Header(fSize, nCount, nSprite, nBlend);
    enttest::PutI32(b, nDamage);
    b.insert(b.end(), sScript.begin(), sScript.end());
    return b;
}

class ParticleEntityTest : public EntityTest {
protected:
    void TearDown() override {
        m_set.Free();
        EntityTest::TearDown();
    }

    // Every placement gets the box (2,0,0)-(6,2,4), whose centre (4,1,2) is the origin and the
    // draw position the tests expect.
    static Placement Place(const std::string& sName, std::vector<uint8_t> params, bool bNull) {
        Placement p;
        p.sName = sName;
        p.params = std::move(params);
        p.bNullParams = bNull;
        p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
        p.box = CAABB(CVector3(2, 0, 0), CVector3(6, 2, 4));
        return p;
    }

    // One entity of the name's type with the record's sub-type byte.
    template <typename T>
    T* BuildOne(const std::string& sName, uint8_t nSubType, std::vector<uint8_t> params, bool bNull = false) {
        // Each call replaces the scene and the map data, so the model and the set are rebuilt from
        // this single placement.
        m_pScene.reset(enttest::MakeScene({sName}));
        EXPECT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
        m_pData = std::make_unique<enttest::MapData>(std::vector<Placement>{Place(sName, std::move(params), bNull)});
        // The sub-type byte is written into the record after the map data is made and before the
        // set is created from it; for the Emitter it selects the particle function.
        m_pData->Get()->pEntities[0].nSubType = nSubType;
        EXPECT_EQ(m_set.CreateFromVMP(m_pData->Get(), &m_model), VXC_RESULT_OK);
        // TypeOf maps the class to its entity type; the first entity of that type is returned,
        // cast back to T.
        return static_cast<T*>(m_set.GetTypeEntity(TypeOf<T>(), 0));
    }
    template <typename T>
    static uint8_t TypeOf();

    enttest::ScopedServices m_services;
};

template <>
uint8_t ParticleEntityTest::TypeOf<CEntityParticleEmitter>() {
    return ENTITY_TYPE_PARTICLE_EMITTER;
}
template <>
uint8_t ParticleEntityTest::TypeOf<CEntityShooter>() {
    return ENTITY_TYPE_SHOOTER;
}

// Copies the saved bytes out and frees the memory-manager block that SaveParams allocated.
std::vector<uint8_t> Saved(CEntity* pEntity) {
    ENTITY_PARAMS_TYPE* p = nullptr;
    uint16_t nSize = 0;
    EXPECT_EQ(pEntity->SaveParams(&p, &nSize), VXC_RESULT_OK);
    std::vector<uint8_t> out(p, p + nSize);
    G_GetMemoryManager()->Free(p);
    return out;
}

TEST_F(ParticleEntityTest, EmitterBlockRoundTrips) {
    // The count 0x12340020 keeps only its low 16 bits, 0x20, so the saved block matches one built
    // with 0x20, not this one.
    const std::vector<uint8_t> block = EmitterBlock(2.5f, 0x12340020u, 3, 2, kTwenty);
    auto* pEmitter = BuildOne<CEntityParticleEmitter>("sparks%pt", VX_PARTICLE_FUNC_RISE, block);
    EXPECT_FLOAT_EQ(pEmitter->GetSize(), 2.5f);
    EXPECT_EQ(pEmitter->GetCount(), 0x20);  // the low 16 bits
    EXPECT_EQ(pEmitter->GetSprite(), 3);
    EXPECT_EQ(pEmitter->GetBlend(), 2);
    EXPECT_STREQ(pEmitter->GetScript(), kTwenty);
    EXPECT_EQ(pEmitter->IsReady(), 1);
    const std::vector<uint8_t> saved = Saved(pEmitter);
    // 10 header bytes plus the 20-byte script.
    EXPECT_EQ(saved.size(), 30u);
    EXPECT_EQ(saved, EmitterBlock(2.5f, 0x20, 3, 2, kTwenty));
    // The script reached the function's record.
    EXPECT_FLOAT_EQ(static_cast<const VX_PARTICLE_RISE_PARAMS*>(pEmitter->GetFunctionParams())->fMaxDistance, 2.0f);
    // The particle system runs on the entity's own parameter record.
    EXPECT_EQ(pEmitter->GetParticles().GetFuncSettings(), pEmitter->GetFunctionParams());
    EXPECT_EQ(pEmitter->GetParticles().GetBlendMode(), 2);
    EXPECT_TRUE(pEmitter->GetParticles().GetSpriteMode());
    EXPECT_EQ(pEmitter->GetParticles().GetSpriteIndex(), 3);
}

TEST_F(ParticleEntityTest, ShooterBlockRoundTrips) {
    // Sprite 255 means points, so sprite mode is expected to be off.
    const std::vector<uint8_t> block = ShooterBlock(40.0f, 5, 255, 1, 9, kTwenty);
    auto* pShooter = BuildOne<CEntityShooter>("gun%sh", 0, block);
    EXPECT_EQ(pShooter->GetCount(), 5);
    EXPECT_EQ(pShooter->GetDamage(), 9);
    EXPECT_STREQ(pShooter->GetScript(), kTwenty);
    EXPECT_FALSE(pShooter->GetParticles().GetSpriteMode());
    const std::vector<uint8_t> saved = Saved(pShooter);
    // 34 bytes: the 10-byte header, 4 bytes of damage and the 20-byte script.
    EXPECT_EQ(saved.size(), 34u);
    EXPECT_EQ(saved, block);
}

// A negative damage would heal the character it hits; the lowest one would wrap the health round.
TEST_F(ParticleEntityTest, ShooterDamageBelowZeroIsReadAsZeroWithALogLine) {
    worldtest::ScopedShell shell;
    // INT32_MIN is the lowest damage. The test expects 0 to be kept, reported by GET_DAMAGE,
    // written to the log with the original value and written back on save.
    auto* pShooter = BuildOne<CEntityShooter>("gun%sh", 0, ShooterBlock(40.0f, 5, 255, 1, INT32_MIN, kTwenty));
    EXPECT_EQ(pShooter->GetDamage(), 0);
    EXPECT_EQ(pShooter->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr), 0);
    EXPECT_NE(shell.LogText().find("Shooter \"gun%sh\": damage -2147483648 is below 0; 0 used."), std::string::npos)
        << shell.LogText();
    EXPECT_EQ(Saved(pShooter), ShooterBlock(40.0f, 5, 255, 1, 0, kTwenty));
}

// The shots are drawn in the colour the script names; a script that names none draws them black and fully
// transparent, so that they hurt unseen: the map's author is told.
TEST_F(ParticleEntityTest, AShooterWhoseShotsWouldBeInvisibleSaysSo) {
    // A script, and whether the no-colour line is expected in the log.
    struct Row {
        const char* szScript;
        bool bSaid;
    };
    // Row one names no colour at all and row two names only a zero alpha; both are expected to
    // log. Row three gives an alpha of 1, and an empty script uses the function's default, so
    // neither of these logs.
    const Row aRows[] = {
        {"velocity_min_x\t-0.08\r\nvelocity_max_x\t-0.08\r\nmax_distance\t4.2\r\nrecycle\ttrue\r\n", true},
        {"min_a\t0.0\r\nmax_a\t0.0\r\n", true},
        {"min_r\t0.5\r\nmin_a\t1.0\r\nmax_r\t0.6\r\nmax_a\t1.0\r\nrecycle\ttrue\r\n", false},
        {"", false},  // the function's default script: white shots
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.szScript);
        worldtest::ScopedShell shell;
        auto* pShooter = BuildOne<CEntityShooter>("seeds%sh", 0, ShooterBlock(60.0f, 2, 255, 4, 1, r.szScript));
        ASSERT_EQ(pShooter->IsReady(), 1);
        EXPECT_EQ(r.bSaid, shell.LogText().find("Shooter \"seeds%sh\": its script gives the shots no colour") !=
                               std::string::npos)
            << shell.LogText();
        // The row's entities are freed before the next row builds the set again.
        m_set.Free();
    }
}

TEST_F(ParticleEntityTest, ScriptEndsAtTheBlocksEndOrAnEarlierNul) {
    // A zero after "abc" and a stray 'z' after it: the script must stop at the first zero.
    std::vector<uint8_t> block = EmitterBlock(1.0f, 4, 255, 4, "abc");
    block.push_back(0);
    block.push_back('z');
    auto* pEmitter = BuildOne<CEntityParticleEmitter>("sparks%pt", 0, block);
    EXPECT_STREQ(pEmitter->GetScript(), "abc");
}

// A sprite byte as stored in the block and the value the Emitter is expected to read.
struct SpriteRow {
    uint8_t nStored;
    uint8_t nRead;
};

class EmitterSprite : public ParticleEntityTest, public ::testing::WithParamInterface<SpriteRow> {};

TEST_P(EmitterSprite, ASpriteOutsideTheListReadsAsPoints) {
    // Sub-type 1 lies within the five functions, so the Emitter is set up and can be drawn.
    auto* pEmitter = BuildOne<CEntityParticleEmitter>("sparks%pt", 1, EmitterBlock(1.0f, 4, GetParam().nStored, 4, ""));
    EXPECT_EQ(pEmitter->GetSprite(), GetParam().nRead);
    // Sprite mode is on exactly when the sprite read is not the points value.
    EXPECT_EQ(pEmitter->GetParticles().GetSpriteMode(), GetParam().nRead != PARTICLE_SPRITE_POINTS);
    pEmitter->Cull(nullptr, nullptr);
    EXPECT_EQ(pEmitter->Draw(), VXC_RESULT_OK);
}

// Values 0 to 4 are kept as stored; 5 and up, including 254, read as 255.
INSTANTIATE_TEST_SUITE_P(Sprites, EmitterSprite,
                         ::testing::Values(SpriteRow{0, 0}, SpriteRow{4, 4}, SpriteRow{5, 255}, SpriteRow{200, 255},
                                           SpriteRow{254, 255}, SpriteRow{255, 255}));

struct DefaultRow {
    const char* szName;
    std::vector<uint8_t> block;
    bool bNull;
};

class EmitterWithoutFunction : public ParticleEntityTest, public ::testing::WithParamInterface<DefaultRow> {};

// Neither row has a usable header. The record's sub-type 2 is then expected to give way to
// PARTICLE_NO_FUNCTION, with defaults of 64 particles, sprite 255, blend 4 and an empty script.
TEST_P(EmitterWithoutFunction, NeitherUpdatesNorDraws) {
    auto* pEmitter = BuildOne<CEntityParticleEmitter>("sparks%pt", 2, GetParam().block, GetParam().bNull);
    if (GetParam().block.size() < EMITTER_PARAMS_HEADER) {
        EXPECT_EQ(pEmitter->GetSubType(), PARTICLE_NO_FUNCTION);
        EXPECT_EQ(pEmitter->GetCount(), 64);
        EXPECT_EQ(pEmitter->GetSprite(), 255);
        EXPECT_EQ(pEmitter->GetBlend(), 4);
        EXPECT_STREQ(pEmitter->GetScript(), "");
    }
    EXPECT_EQ(pEmitter->IsReady(), 0);
    pEmitter->Cull(nullptr, nullptr);
    // Clearing the flag first shows that Update sets transparency even without a function.
    pEmitter->SetTransparent(0);
    Advance(100);
    EXPECT_EQ(pEmitter->Update(), VXC_RESULT_OK);
    EXPECT_EQ(pEmitter->IsTransparent(), 1);
    EXPECT_EQ(pEmitter->Reset(), VXC_RESULT_OK);
    EXPECT_EQ(pEmitter->Draw(), VXC_RESULT_OK);
    // No draw record means Draw drew nothing.
    EXPECT_TRUE(m_recorded.records.empty());
}

// "None" carries no block; "Short" is 9 bytes, one less than the 10-byte header that Header
// builds.
INSTANTIATE_TEST_SUITE_P(Blocks, EmitterWithoutFunction,
                         ::testing::Values(DefaultRow{"None", {}, true},
                                           DefaultRow{"Short", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false}),
                         [](const ::testing::TestParamInfo<DefaultRow>& info) {
                             return std::string(info.param.szName);
                         });

TEST_F(ParticleEntityTest, EmitterWithAFunctionAboveFourIsNeverReady) {
    // Sub-type 5 is past the last function: no reset function is set and the Emitter stays
    // unready.
    auto* pEmitter = BuildOne<CEntityParticleEmitter>("sparks%pt", 5, EmitterBlock(1.0f, 4, 255, 4, ""));
    EXPECT_EQ(pEmitter->IsReady(), 0);
    EXPECT_EQ(pEmitter->GetParticles().GetResetFunc(), nullptr);
    EXPECT_STREQ(pEmitter->GetSubTypeName(4), "Shooter");
    EXPECT_STREQ(pEmitter->GetSubTypeName(5), "Unknown Function");
    // Five sub-types, 0 to 4, the last named "Shooter"; any number past them is "Unknown
    // Function".
    EXPECT_EQ(pEmitter->GetSubTypeCount(), 5);
}

TEST_F(ParticleEntityTest, ShooterWithoutABlockTakesTheFunctionsDefaults) {
    // With no block the script is the Shooter function's generated default, so the two strings
    // must match.
    auto* pShooter = BuildOne<CEntityShooter>("gun%sh", 0, {}, true);
    char szDefault[512];
    ASSERT_EQ(G_ParticleGenerateDefScript(VX_PARTICLE_FUNC_SHOOTER, szDefault, sizeof(szDefault)), VXC_RESULT_OK);
    EXPECT_STREQ(pShooter->GetScript(), szDefault);
    EXPECT_EQ(pShooter->GetCount(), 1);
    EXPECT_EQ(pShooter->GetDamage(), 1);
    EXPECT_EQ(pShooter->GetSprite(), 255);
    EXPECT_EQ(pShooter->GetBlend(), 4);
    EXPECT_EQ(pShooter->IsReady(), 1);
    // The Shooter runs the shooter step function on its particles.
    EXPECT_EQ(pShooter->GetParticles().GetProcessFunc(), &G_ParticleShooterProcess);
    CVector3 v(0, 0, 0);
    // GET_DAMAGE answers with the damage, which starts at 1 and follows SetDamage; HIT and
    // CAN_HURT each answer 1.
    EXPECT_EQ(pShooter->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr), 1);
    pShooter->SetDamage(12);
    EXPECT_EQ(pShooter->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr), 12);
    EXPECT_EQ(pShooter->OnHit(ENTITY_MSG_HIT, 5, &v), 1);
    EXPECT_EQ(pShooter->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr), 1);
}

TEST_F(ParticleEntityTest, HitsBoxTestsEveryParticleAliveOrNot) {
    auto* pShooter = BuildOne<CEntityShooter>("gun%sh", 0, ShooterBlock(1.0f, 3, 255, 4, 2, ""));
    ASSERT_EQ(pShooter->IsReady(), 1);
    VX_PARTICLE_TYPE* pParticles = pShooter->GetParticleSystem()->GetParticles();
    // Particle positions are relative to this origin: (100,100,100) lands at (104,101,102), well
    // outside the box.
    const CVector3 origin = pShooter->GetOrigin();  // centre of (2,0,0)-(6,2,4)
    EXPECT_FLOAT_EQ(origin.x, 4.0f);
    for (int i = 0; i < 3; ++i) {
        pParticles[i].position = CVector3(100.0f, 100.0f, 100.0f);
        pParticles[i].bAlive = true;
    }
    const CAABB box(CVector3(9, 0, 1), CVector3(11, 2, 3));
    EXPECT_FALSE(pShooter->HitsBox(box));
    pParticles[2].position = CVector3(6.0f, 0.0f, 0.0f);  // (10, 1, 2): inside
    // The particle is marked dead, yet it is still expected to count as a hit.
    pParticles[2].bAlive = false;
    EXPECT_TRUE(pShooter->HitsBox(box));
    // A particle beyond the count is not tested.
    pShooter->GetParticleSystem()->SetCount(2);
    // Only the first two particles are tested now, so the one inside no longer counts.
    EXPECT_FALSE(pShooter->HitsBox(box));
}

TEST_F(ParticleEntityTest, TheEffectStartsOverWhenEveryParticleHasDied) {
    // Every particle lives exactly 10 ms, so after 20 ms all of them are over.
    const std::string sScript = "life_min_ms\t10\r\nlife_max_ms\t10\r\n";
    auto* pEmitter = BuildOne<CEntityParticleEmitter>("blast%pt", VX_PARTICLE_FUNC_EXPLOSION,
                                                      EmitterBlock(1.0f, 8, 255, 4, sScript));
    ASSERT_EQ(pEmitter->IsReady(), 1);
    const auto* pParams = static_cast<const VX_PARTICLE_EXPLODE_PARAMS*>(pEmitter->GetFunctionParams());
    pEmitter->Reset();
    // The start time after Reset is the base for the restart check.
    const uint64_t nFirstStart = pParams->nStartTime;
    pEmitter->Cull(nullptr, nullptr);
    Advance(20);
    pEmitter->Update();  // every particle's life is over: the step reports them dead and the effect restarts
    // The restart moved the start time to the current clock, 20 ms later.
    EXPECT_EQ(pParams->nStartTime, nFirstStart + 20);
    const VX_PARTICLE_TYPE* pParticles = pEmitter->GetParticles().GetParticles();
    for (unsigned int i = 0; i < pEmitter->GetParticles().GetCount(); ++i) EXPECT_TRUE(pParticles[i].bAlive);

    // Away from the near view nothing steps.
    const CFrustum away = enttest::BoxFrustum(CVector3(500, 500, 500), CVector3(501, 501, 501));
    // The frustum round (500,500,500), far from the placement box, is given as both views; the
    // Update after it is expected to leave the start time and the particles as they were.
    pEmitter->Cull(&away, &away);
    Advance(20);
    pEmitter->Update();
    EXPECT_EQ(pParams->nStartTime, nFirstStart + 20);
    EXPECT_TRUE(pParticles[0].bAlive);
}

TEST_F(ParticleEntityTest, BothAreTransparentAfterUpdateAndDrawAtTheCollisionMapsCentre) {
    // Each pass builds one entity: a Shooter with no block, or a Stars Emitter with a block that
    // has no script.
    for (const char* szName : {"sparks%pt", "gun%sh"}) {
        m_recorded.records.clear();
        CEntityParticleHost* pHost =
            std::string(szName) == "gun%sh"
                ? static_cast<CEntityParticleHost*>(BuildOne<CEntityShooter>(szName, 0, {}, true))
                : BuildOne<CEntityParticleEmitter>(szName, VX_PARTICLE_FUNC_STARS, EmitterBlock(1.0f, 4, 255, 4, ""));
        pHost->Cull(nullptr, nullptr);
        // Cleared first, so that Update must set it.
        pHost->SetTransparent(0);
        Advance(20);
        pHost->Update();
        EXPECT_EQ(pHost->IsTransparent(), 1) << szName;
        ASSERT_EQ(pHost->Draw(), VXC_RESULT_OK);
        ASSERT_EQ(m_recorded.records.size(), 1u) << szName;
        EXPECT_EQ(m_recorded.records[0].nKind, VX_DRAW_RECORD_PARTICLES);
        EXPECT_EQ(m_recorded.records[0].pParticles, &pHost->GetParticles());
        // (4,1,2) is the centre of the placement box.
        EXPECT_FLOAT_EQ(m_recorded.records[0].position.x, 4.0f);
        EXPECT_FLOAT_EQ(m_recorded.records[0].position.y, 1.0f);
        EXPECT_FLOAT_EQ(m_recorded.records[0].position.z, 2.0f);
        // Freed so that the next pass builds a set holding only its own entity.
        m_set.Free();
    }
}

TEST_F(ParticleEntityTest, ACopyRunsOnItsOwnFunctionParameters) {
    auto* pShooter = BuildOne<CEntityShooter>("gun%sh", 0, ShooterBlock(3.0f, 4, 1, 2, 6, kTwenty));
    CEntitySet copy;
    // Copying the set copies the Shooter. The copy must own its function record and point its
    // particle system at it, while saving the same bytes as the source.
    copy = m_set;
    auto* pCopy = static_cast<CEntityShooter*>(copy.GetTypeEntity(ENTITY_TYPE_SHOOTER, 0));
    ASSERT_NE(pCopy->GetFunctionParams(), nullptr);
    EXPECT_NE(pCopy->GetFunctionParams(), pShooter->GetFunctionParams());
    EXPECT_EQ(pCopy->GetParticles().GetFuncSettings(), pCopy->GetFunctionParams());
    EXPECT_EQ(pCopy->IsReady(), 1);
    EXPECT_EQ(pCopy->GetDamage(), 6);
    EXPECT_STREQ(pCopy->GetScript(), kTwenty);
    EXPECT_EQ(Saved(pCopy), Saved(pShooter));
}

TEST_F(ParticleEntityTest, DamagedBlocksLoad) {
    // Each type's valid block goes to the damaged-block helper under that type's own name.
    enttest::RunAllDamaged("sparks%pt", ENTITY_TYPE_PARTICLE_EMITTER, EmitterBlock(1.0f, 16, 2, 4, "life_max_ms 50"));
    enttest::RunAllDamaged("gun%sh", ENTITY_TYPE_SHOOTER, ShooterBlock(1.0f, 2, 0, 2, 3, "recycle true"));
}

}  // namespace
