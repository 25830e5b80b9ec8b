// The profile reload of the enemy slots: every loaded slot is read again from its kind's file with its level
// number, a failing slot does not stop the others, and the result is the last loader's.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/vx_model.h"
#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemyTest;

class ProfileReload : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // Only enemy slots take part here.
        ASSERT_FALSE(G_IsProfileLoaded(&g_CharacterProfile));
        ASSERT_FALSE(G_IsProfileLoaded(&g_GuideProfile));
    }
    PROFILE_TYPE* Slot(uint8_t nKind, int nLevelIndex) { return &g_EnemyProfiles[nKind][nLevelIndex]; }
    // Loads slot (kind, level index) as an Enemy Spawn would (the Chest's loader with 0).
    void Load(uint8_t nKind, int nLevelIndex) {
        const int nLevel = nKind == ENEMY_KIND_CHEST ? 0 : nLevelIndex + 1;
        ASSERT_EQ(1, G_GetEnemyProfileLoader(nKind)(nLevel, Slot(nKind, nLevelIndex)));
    }
    bool HasPart(uint8_t nKind, int nLevelIndex, const char* szPart) {
        return G_IsProfileLoaded(Slot(nKind, nLevelIndex)) && Slot(nKind, nLevelIndex)->pModel->FindObjectByName(szPart) >= 0;
    }
};

TEST_F(ProfileReload, EveryLoadedEnemySlotIsReadAgainFromItsLevelsFile) {
    for (int nLevel = 1; nLevel <= 2; ++nLevel) WriteModel(ENEMY_KIND_KNIGHT, nLevel);
    WriteModel(ENEMY_KIND_CHEST, 0);
    WriteModel(ENEMY_KIND_LIONHEAD, 3);
    Load(ENEMY_KIND_KNIGHT, 0);
    Load(ENEMY_KIND_KNIGHT, 1);
    Load(ENEMY_KIND_CHEST, 0);
    // The files change on disk; the level-3 Lionhead's file exists but its slot was never loaded.
    WriteModel(ENEMY_KIND_KNIGHT, 1, {"knight_helmet", "level1_only"});
    WriteModel(ENEMY_KIND_KNIGHT, 2, {"knight_helmet", "level2_only"});
    WriteModel(ENEMY_KIND_CHEST, 0, {"chest", "reloaded"});

    EXPECT_EQ(1, G_ReloadProfiles());
    EXPECT_TRUE(HasPart(ENEMY_KIND_KNIGHT, 0, "level1_only"));
    EXPECT_TRUE(HasPart(ENEMY_KIND_KNIGHT, 1, "level2_only"));
    EXPECT_FALSE(HasPart(ENEMY_KIND_KNIGHT, 1, "knight_sword"));
    EXPECT_TRUE(HasPart(ENEMY_KIND_CHEST, 0, "reloaded"));
    const auto* aRanges = static_cast<const PROFILE_ANIMATION_TYPE*>(Slot(ENEMY_KIND_KNIGHT, 1)->pData);
    for (int32_t i = 0; i < G_GetEnemyRangeCount(ENEMY_KIND_KNIGHT); ++i) {
        EXPECT_EQ(G_GetEnemyRanges(ENEMY_KIND_KNIGHT)[i].nLast, aRanges[i].nLast) << i;
    }
    EXPECT_EQ(nullptr, Slot(ENEMY_KIND_LIONHEAD, 2)->pModel);
}

TEST_F(ProfileReload, AFailingSlotStaysUnloadedAndTheLastLoaderGivesTheResult) {
    for (int nLevel = 1; nLevel <= 2; ++nLevel) WriteModel(ENEMY_KIND_KNIGHT, nLevel);
    WriteModel(ENEMY_KIND_LIONHEAD, 1);
    Load(ENEMY_KIND_KNIGHT, 0);
    Load(ENEMY_KIND_KNIGHT, 1);
    Load(ENEMY_KIND_LIONHEAD, 0);
    // The first slot in reload order fails: the later ones still reload.
    std::filesystem::remove(m_profiles.File(enemytest::KindFile(ENEMY_KIND_KNIGHT, 1)));
    WriteModel(ENEMY_KIND_KNIGHT, 2, {"knight_helmet", "level2_only"});
    EXPECT_EQ(1, G_ReloadProfiles());
    EXPECT_FALSE(G_IsProfileLoaded(Slot(ENEMY_KIND_KNIGHT, 0)));
    EXPECT_TRUE(HasPart(ENEMY_KIND_KNIGHT, 1, "level2_only"));
    EXPECT_TRUE(G_IsProfileLoaded(Slot(ENEMY_KIND_LIONHEAD, 0)));
    // The last slot in reload order fails: its result is the reload's.
    std::filesystem::remove(m_profiles.File(enemytest::KindFile(ENEMY_KIND_LIONHEAD, 1)));
    EXPECT_EQ(0, G_ReloadProfiles());
    EXPECT_FALSE(G_IsProfileLoaded(Slot(ENEMY_KIND_LIONHEAD, 0)));
    EXPECT_TRUE(G_IsProfileLoaded(Slot(ENEMY_KIND_KNIGHT, 1)));
}

}  // namespace
