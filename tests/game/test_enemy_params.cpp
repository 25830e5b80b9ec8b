// Enemy parameter texts: the line grammar, typed values with their absent and malformed figures, the level
// table of every kind and the default texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "game/enemies/enemy_params.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_table.h"

namespace {

// Hands each record back to G_DestroyEnemyRecord when its unique_ptr goes out of scope, so every
// row and loop pass releases its record even when an expectation fails part way.
struct RecordDeleter {
    void operator()(ENEMY_HEAD_TYPE* p) const { G_DestroyEnemyRecord(p); }
};
using Record = std::unique_ptr<ENEMY_HEAD_TYPE, RecordDeleter>;

// Creates a record of the given kind, runs the text through G_ReadEnemyParams and reports the
// reader's result only when pResult is given; the record is returned whatever the result.
Record Read(uint8_t nKind, const char* szText, int* pResult = nullptr) {
    Record r(G_CreateEnemyRecord(nKind));
    EXPECT_NE(r, nullptr);
    const int nResult = G_ReadEnemyParams(r.get(), szText);
    if (pResult) *pResult = nResult;
    return r;
}

// Views the head record as the kind's full data type; the caller must name the type that matches
// the kind the record was created for, e.g. WALKER_DATA_TYPE for the Mushroom, Knight and Corpse
// rows.
template <typename T>
T& As(const Record& r) {
    return *static_cast<T*>(r.get());
}

// Level 1's figures of every kind: hit points, touch damage, shot damage.
struct LevelOneRow {
    uint8_t nKind;
    int32_t nHitPoints;
    int32_t nTouch;
    int32_t nShot;
};

// Fifteen kinds with a level; the Chest, whose hit points come from an hp key and which ignores a
// level line, has no row here.
const LevelOneRow kLevelOne[] = {
    {ENEMY_KIND_MANEATER, 2, 1, 0},      {ENEMY_KIND_FLYING_EYE, 2, 2, 0}, {ENEMY_KIND_MUSHROOM, 1, 1, 0},
    {ENEMY_KIND_KNIGHT, 2, 4, 0},        {ENEMY_KIND_SNAKE, 2, 2, 0},      {ENEMY_KIND_PORCUPINE, 2, 2, 0},
    {ENEMY_KIND_TURTLE, 2, 2, 0},        {ENEMY_KIND_VINE_CLIMBER, 1, 1, 0}, {ENEMY_KIND_BUMBLE_BEE, 2, 2, 0},
    {ENEMY_KIND_HAND, 2, 2, 0},          {ENEMY_KIND_CORPSE, 2, 2, 0},     {ENEMY_KIND_SWAMP_MONSTER, 10, 7, 4},
    {ENEMY_KIND_JELLY, 2, 2, 0},         {ENEMY_KIND_JOKER, 2, 4, 0},      {ENEMY_KIND_LIONHEAD, 10, 7, 4},
};

class LevelOneTexts : public ::testing::TestWithParam<LevelOneRow> {};

// Every level value but 1, 2 and 3, and no text at all, give level 1 and its figures.
TEST_P(LevelOneTexts, OutOfRangeOrMalformedLevelsGiveLevelOne) {
    const LevelOneRow& row = GetParam();
    // Above the range, below it, a word, a float where an integer is wanted, an empty text and a
    // null pointer: each must still read with result 1.
    for (const char* szText : {"level\t4", "level\t0", "level\ttwo", "level\t1.0", "", static_cast<const char*>(nullptr)}) {
        int nResult = 0;
        Record r = Read(row.nKind, szText, &nResult);
        // The ternary keeps a null text from being appended to the std::string; failures are
        // labelled with the kind's name and the text.
        SCOPED_TRACE(std::string(G_GetEnemyName(row.nKind)) + " / " + (szText ? szText : "null"));
        EXPECT_EQ(1, nResult);
        // Levels are stored counted from zero: level 1 is 0, and "level 2" below gives 1.
        EXPECT_EQ(0, r->nLevel);
        EXPECT_EQ(row.nHitPoints, r->nMaxHitPoints);
        EXPECT_EQ(row.nHitPoints, r->nHitPoints);
        EXPECT_EQ(row.nTouch, r->nTouchDamage);
        EXPECT_EQ(row.nShot, r->nShotDamage);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKindsWithALevel, LevelOneTexts, ::testing::ValuesIn(kLevelOne));

TEST(EnemyParams, LevelsTwoAndThreeTakeTheirRows) {
    // Porcupine level 2 gives 3 hit points and 5 touch damage, against 2 and 2 at level 1 in
    // kLevelOne.
    Record porcupine = Read(ENEMY_KIND_PORCUPINE, "level 2");
    EXPECT_EQ(1, porcupine->nLevel);
    EXPECT_EQ(3, porcupine->nHitPoints);
    EXPECT_EQ(5, porcupine->nTouchDamage);
    // A tab separates key and value as a blank does; Lionhead level 3 gives 20, 12 and 10 against
    // level 1's 10, 7 and 4.
    Record lion = Read(ENEMY_KIND_LIONHEAD, "level\t3");
    EXPECT_EQ(20, lion->nMaxHitPoints);
    EXPECT_EQ(12, lion->nTouchDamage);
    EXPECT_EQ(10, lion->nShotDamage);
}

// One row per rule of the grammar, read through the walker reader unless the row says otherwise.
struct GrammarRow {
    const char* szName;
    uint8_t nKind;
    const char* szText;
    // Runs the row's own expectations on the record after Grammar has checked the read result.
    std::function<void(const Record&)> check;
};

const GrammarRow kGrammar[] = {
    {"IntegerIsNoFloat", ENEMY_KIND_MUSHROOM, "move_velocity\t1",
     [](const Record& r) { EXPECT_EQ(0.0f, As<WALKER_DATA_TYPE>(r).patrol.fVelocity); }},
    {"KeysAreLowerCased", ENEMY_KIND_MUSHROOM, "MOVE_VELOCITY\t0.5",
     [](const Record& r) { EXPECT_EQ(0.5f, As<WALKER_DATA_TYPE>(r).patrol.fVelocity); }},
    {"BooleansAreCaseSensitive", ENEMY_KIND_MUSHROOM, "move_wrap\tTRUE",
     [](const Record& r) { EXPECT_EQ(0, As<WALKER_DATA_TYPE>(r).patrol.bWrap); }},
    {"MalformedBooleanTakesItsFallback", ENEMY_KIND_MUSHROOM, "move_forward\tyes",
     [](const Record& r) { EXPECT_EQ(1, As<WALKER_DATA_TYPE>(r).patrol.bForward); }},
    {"TheLaterLineWins", ENEMY_KIND_KNIGHT, "move_velocity 0.5\r\nmove_velocity 0.25",
     [](const Record& r) { EXPECT_EQ(0.25f, As<WALKER_DATA_TYPE>(r).patrol.fVelocity); }},
    {"ValuesKeepTheirCase", ENEMY_KIND_SNAKE, "Y_Offset\t-.5 extra tokens",
     [](const Record& r) { EXPECT_EQ(-0.5f, r->fYOffset); }},
    {"OneTokenUnknownKeyAndBareCarriageReturnChangeNothing", ENEMY_KIND_CORPSE,
     "level\r\nsurprise 3\r\r\rmove_left_max\t2.0",
     [](const Record& r) {
         // A line of one token is skipped, so the level stays at 0; the unknown key sets nothing,
         // so fRight keeps 0, and the run of bare carriage returns still lets move_left_max reach
         // the reader.
         EXPECT_EQ(0, r->nLevel);
         EXPECT_EQ(2.0f, As<WALKER_DATA_TYPE>(r).patrol.fLeft);
         EXPECT_EQ(0.0f, As<WALKER_DATA_TYPE>(r).patrol.fRight);
     }},
    {"ArcVelocityAbsent", ENEMY_KIND_FLYING_EYE, "level 1",
     [](const Record& r) { EXPECT_EQ(0.1f, As<FLYER_DATA_TYPE>(r).fArcVelocity); }},
    {"ArcVelocityMalformed", ENEMY_KIND_FLYING_EYE, "move_arc_velocity 1",
     [](const Record& r) { EXPECT_EQ(0.0f, As<FLYER_DATA_TYPE>(r).fArcVelocity); }},
    {"ChestHitPointsKeepTheLowByte", ENEMY_KIND_CHEST, "hp\t300",
     [](const Record& r) { EXPECT_EQ(44, r->nHitPoints); }},
    {"ChestMinusOneIs255", ENEMY_KIND_CHEST, "hp -1",
     [](const Record& r) {
         // The value keeps its low byte: -1 becomes 255, as 300 becomes 300 - 256 = 44 in the row
         // before; a Chest does no touch damage.
         EXPECT_EQ(255, r->nMaxHitPoints);
         EXPECT_EQ(0, r->nTouchDamage);
     }},
    {"ChestHitPointsAbsent", ENEMY_KIND_CHEST, "y_offset 1.5",
     [](const Record& r) {
         // With no hp key the Chest gets 3 hit points, and the y offset is still read.
         EXPECT_EQ(3, r->nHitPoints);
         EXPECT_EQ(1.5f, r->fYOffset);
     }},
    {"ChestHasNoLevel", ENEMY_KIND_CHEST, "level 3\r\nhp 0",
     [](const Record& r) {
         // The level line changes nothing for a Chest, and hp 0 is taken as it stands.
         EXPECT_EQ(0, r->nLevel);
         EXPECT_EQ(0, r->nHitPoints);
     }},
    {"HighLowFramesAsFloatIsMalformed", ENEMY_KIND_LIONHEAD, "y_highlow_frames\t30.0",
     [](const Record& r) { EXPECT_EQ(90, As<LIONHEAD_DATA_TYPE>(r).nHighLowFrames); }},
    {"LionheadFallbacksDifferFromAbsent", ENEMY_KIND_LIONHEAD, "y_highlow_val x\r\ny_highlow_val_inc x",
     [](const Record& r) {
         const LIONHEAD_DATA_TYPE& l = As<LIONHEAD_DATA_TYPE>(r);
         // An absent frames key gives 0, whereas a malformed one gives 90 in the row above; the
         // two malformed float keys take their fallbacks, 1.0 and 0.01.
         EXPECT_EQ(0, l.nHighLowFrames);
         EXPECT_EQ(1.0f, l.fHighLowVal);
         EXPECT_EQ(0.01f, l.fHighLowValInc);
         // The shoot distance is set though the text names no such key.
         EXPECT_EQ(8.0f, l.fShootDistance);
     }},
    {"HandReadsItsOffsetAmongPatrolKeys", ENEMY_KIND_HAND, "move_velocity 0.5\r\ny_offset 0.5",
     [](const Record& r) { EXPECT_EQ(0.5f, r->fYOffset); }},
};

class Grammar : public ::testing::TestWithParam<GrammarRow> {};

TEST_P(Grammar, ReadsAsTheRuleSays) {
    const GrammarRow& row = GetParam();
    int nResult = 0;
    Record r = Read(row.nKind, row.szText, &nResult);
    // Every rule, malformed values included, must leave the read itself succeeding with 1.
    EXPECT_EQ(1, nResult);
    row.check(r);
}

INSTANTIATE_TEST_SUITE_P(Rules, Grammar, ::testing::ValuesIn(kGrammar),
                         [](const ::testing::TestParamInfo<GrammarRow>& info) { return info.param.szName; });

// The walker reader refuses a null record with 3, where a successful read gives 1.
TEST(EnemyParams, NullRecordIsRefused) { EXPECT_EQ(3, G_WalkerReadParams(nullptr, "level 1")); }

// Each kind's default text read back gives the values it names.
TEST(EnemyParams, DefaultTextsReadBackAsTheyRead) {
    // One more than ENEMY_DEFAULT_PARAMS_SIZE, a size the getter accepts;
    // DefaultTextNeedsAFullBuffer shows a 255-byte buffer refused.
    char szText[ENEMY_DEFAULT_PARAMS_SIZE + 1];
    // Every kind number from 0 below ENEMY_KINDS, so each default text must read back with result
    // 1, the first level and no y offset.
    for (uint8_t k = 0; k < ENEMY_KINDS; ++k) {
        SCOPED_TRACE(G_GetEnemyName(k));
        ASSERT_EQ(1, G_GetEnemyDefaultParams(k, szText, sizeof(szText)));
        int nResult = 0;
        Record r = Read(k, szText, &nResult);
        EXPECT_EQ(1, nResult);
        EXPECT_EQ(0, r->nLevel);
        EXPECT_EQ(0.0f, r->fYOffset);
    }
    char szKnight[512];
    ASSERT_EQ(1, G_GetEnemyDefaultParams(ENEMY_KIND_KNIGHT, szKnight, sizeof(szKnight)));
    Record knight = Read(ENEMY_KIND_KNIGHT, szKnight);
    const ENEMY_PATROL_TYPE& p = As<WALKER_DATA_TYPE>(knight).patrol;
    EXPECT_EQ(3.0f, p.fLeft);
    EXPECT_EQ(3.0f, p.fRight);
    // Compared exactly, so the reader must round the text to the same float as the literal.
    EXPECT_EQ(0.0325f, p.fVelocity);
    EXPECT_EQ(1, p.bForward);
    EXPECT_EQ(0, p.bWrap);
    // The result is not checked here: the loop above already required every kind's default text to
    // come back with 1.
    G_GetEnemyDefaultParams(ENEMY_KIND_BUMBLE_BEE, szText, sizeof(szText));
    Record bee = Read(ENEMY_KIND_BUMBLE_BEE, szText);
    const FLYER_DATA_TYPE& b = As<FLYER_DATA_TYPE>(bee);
    EXPECT_EQ(1, b.bArc);
    EXPECT_EQ(0.5f, b.fArcTop);
    EXPECT_EQ(0.5f, b.fArcBottom);
    EXPECT_EQ(0.15f, b.fArcVelocity);
    EXPECT_EQ(1.5f, b.patrol.fLeft);
    EXPECT_EQ(0.15f, b.patrol.fVelocity);
    G_GetEnemyDefaultParams(ENEMY_KIND_LIONHEAD, szText, sizeof(szText));
    Record lion = Read(ENEMY_KIND_LIONHEAD, szText);
    const LIONHEAD_DATA_TYPE& l = As<LIONHEAD_DATA_TYPE>(lion);
    EXPECT_EQ(3.0f, l.patrol.fLeft);  // the blank before its key is a separator
    EXPECT_EQ(0.02f, l.patrol.fVelocity);
    EXPECT_EQ(30, l.nHighLowFrames);
    EXPECT_EQ(1.0f, l.fHighLowVal);
    EXPECT_EQ(0.01f, l.fHighLowValInc);
    EXPECT_EQ(8.0f, l.fShootDistance);
    G_GetEnemyDefaultParams(ENEMY_KIND_JOKER, szText, sizeof(szText));
    Record joker = Read(ENEMY_KIND_JOKER, szText);
    // The Joker's default text places it 1.0 back along z.
    EXPECT_EQ(-1.0f, As<JOKER_DATA_TYPE>(joker).fZOffset);
    G_GetEnemyDefaultParams(ENEMY_KIND_VINE_CLIMBER, szText, sizeof(szText));
    Record vine = Read(ENEMY_KIND_VINE_CLIMBER, szText);
    EXPECT_EQ(3.0f, As<VINE_CLIMBER_DATA_TYPE>(vine).fTop);
    EXPECT_EQ(1, As<VINE_CLIMBER_DATA_TYPE>(vine).bDownward);
    G_GetEnemyDefaultParams(ENEMY_KIND_SWAMP_MONSTER, szText, sizeof(szText));
    Record swamp = Read(ENEMY_KIND_SWAMP_MONSTER, szText);
    EXPECT_EQ(1, As<SWAMP_MONSTER_DATA_TYPE>(swamp).bFacingLeft);
}

// 255 bytes are refused with 3 and the buffer is left untouched, its first byte still 'x'.
TEST(EnemyParams, DefaultTextNeedsAFullBuffer) {
    char szText[255];
    std::memset(szText, 'x', sizeof(szText));
    EXPECT_EQ(3, G_GetEnemyDefaultParams(ENEMY_KIND_KNIGHT, szText, sizeof(szText)));
    EXPECT_EQ('x', szText[0]);
    // A null buffer is refused even with room to spare.
    EXPECT_EQ(3, G_GetEnemyDefaultParams(ENEMY_KIND_KNIGHT, nullptr, 512));
    char szEmpty[256] = "junk";
    // A kind outside the table succeeds with an empty text, overwriting what the buffer held.
    EXPECT_EQ(1, G_GetEnemyDefaultParams(200, szEmpty, sizeof(szEmpty)));
    EXPECT_STREQ("", szEmpty);
}

// Reading alone, even from an empty text, sets up each shooter's shot with one particle whose
// process function is G_ParticleShooterProcess and whose settings point at the record's own
// shotSettings.
TEST(EnemyParams, ShootersPrepareTheirOneParticleShot) {
    for (uint8_t nKind : {ENEMY_KIND_LIONHEAD, ENEMY_KIND_SWAMP_MONSTER}) {
        Record r = Read(nKind, "");
        SHOOTER_DATA_TYPE& s = As<SHOOTER_DATA_TYPE>(r);
        EXPECT_EQ(1u, s.shot.GetCount());
        EXPECT_EQ(2, s.shot.GetBlendMode());
        EXPECT_EQ(50.0f, s.shot.GetSize());
        EXPECT_EQ(1, s.shot.GetSpriteIndex());
        EXPECT_TRUE(s.shot.GetSpriteMode());
        EXPECT_EQ(&G_ParticleShooterProcess, s.shot.GetProcessFunc());
        EXPECT_EQ(static_cast<void*>(&s.shotSettings), s.shot.GetFuncSettings());
        // Reading takes no touch point, so the id is still -1; spawning takes one, as the shooter
        // tests count.
        EXPECT_EQ(-1, s.touch.nId);
    }
}

TEST(EnemyNames, EveryKindAndTheUnknown) {
    // Names go by kind number; 16 and anything above, up to 255, give the same unknown name.
    EXPECT_STREQ("Maneater", G_GetEnemyName(0));
    EXPECT_STREQ("Vine Climber", G_GetEnemyName(8));
    EXPECT_STREQ("Lionhead", G_GetEnemyName(15));
    EXPECT_STREQ("Unknown Enemy", G_GetEnemyName(16));
    EXPECT_STREQ("Unknown Enemy", G_GetEnemyName(255));
}

}  // namespace
