// Character and guide profiles on the generated character scene: the animation table, the part table,
// the weapon parts' keys, reuse of the model object, and loads that fail.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/render/vx_model.h"
#include "game/entities/ent_services.h"
#include "tests/game/test_play_char_fixture.h"

namespace {

using chartest::CharacterTest;

using CharacterProfile = CharacterTest;

TEST_F(CharacterProfile, LoadsTheAnimationTableThePartsAndTheBody) {
    ASSERT_EQ(1, LoadCharacter());
    ASSERT_TRUE(G_IsProfileLoaded(&g_CharacterProfile));

    // One row per animation index in index order, each giving the first key, the last key and the
    // repeat value the loader must read from the generated scene; the loop below compares every
    // field and tags a failure with its index.
    const PROFILE_ANIMATION_TYPE expected[CHARACTER_ANIMATION_ENTRIES] = {
        {667, 860, -1}, {2, 61, -1},    {91, 116, -1},  {174, 190, 1},  {211, 229, 1},    {630, 660, -1},
        {627, 627, 1},  {595, 625, -1}, {625, 625, 1},  {531, 531, 1},  {864, 864, 1},    {900, 914, 1},
        {301, 311, 1},  {315, 325, 1},  {410, 420, 1},  {422, 432, 1},  {434, 444, 1},    {446, 456, 1},
        {469, 469, 1},  {470, 470, 1},  {471, 471, 1},  {472, 472, 1},  {231, 261, -1},   {1000, 1000, -1}};
    for (int32_t i = 0; i < CHARACTER_ANIMATION_ENTRIES; ++i) {
        const PROFILE_ANIMATION_TYPE* pEntry = G_GetProfileAnimation(&g_CharacterProfile, i, CHARACTER_ANIMATION_ENTRIES);
        ASSERT_NE(nullptr, pEntry) << i;
        EXPECT_EQ(expected[i].nFirst, pEntry->nFirst) << i;
        EXPECT_EQ(expected[i].nLast, pEntry->nLast) << i;
        EXPECT_EQ(expected[i].nRepeat, pEntry->nRepeat) << i;
    }
    // An index equal to the entry count is one past the end, and the getter answers it with null
    // instead of an entry.
    EXPECT_EQ(nullptr, G_GetProfileAnimation(&g_CharacterProfile, CHARACTER_ANIMATION_ENTRIES, CHARACTER_ANIMATION_ENTRIES));

    CModel* pModel = g_CharacterProfile.pModel;
    // Every part slot must hold an object index of the loaded model, and that object's name must
    // equal the part's name, so the part table is filled by matching names against the model's
    // objects.
    for (int32_t i = 0; i < CHAR_PART_COUNT; ++i) {
        ASSERT_GE(g_aCharacterParts[i], 0) << G_GetCharacterPartName(i);
        EXPECT_STREQ(G_GetCharacterPartName(i), pModel->GetObjectName(g_aCharacterParts[i]));
    }
    // The body: the hit box of "char%hit1", the foot point towards "char%foot1".
    const BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();
    // The hit box runs from minus the half width on x up to the full height on y, using the same
    // constants the scene writer used to build "char%hit1".
    EXPECT_NEAR(-vxtest::CHAR_SCENE_HIT_HALF_X, pBody->hitBox.min.x, 1e-4);
    EXPECT_NEAR(vxtest::CHAR_SCENE_HIT_HEIGHT, pBody->hitBox.max.y, 1e-4);
    EXPECT_NEAR(0.2f, pBody->vFootPoint.x, 1e-4);
}

TEST_F(CharacterProfile, TheWeaponPartsMoveWithOrientRight) {
    ASSERT_EQ(1, LoadCharacter());
    CModel* pModel = g_CharacterProfile.pModel;
    // The expected lift between key 0 and key 1000 is the per-key rise times 1000; a rise of 0.001
    // a key, for example, gives a lift of 1.0.
    const float fRise = vxtest::CHAR_SCENE_ORIENT_RISE * 1000.0f;
    for (int32_t nPart : {CHAR_PART_MACE, CHAR_PART_HANDLE, CHAR_PART_SPIKE, CHAR_PART_LINK, CHAR_PART_CANNON}) {
        const int32_t nObject = g_aCharacterParts[nPart];
        const float fLift = pModel->GetObjectAABB(nObject, 1000).min.y - pModel->GetObjectAABB(nObject, 0).min.y;
        // Every listed weapon part except the cannon is expected to follow the orient_right
        // motion; the cannon's bottom must stay where it was, a lift of 0.
        const bool bTakesOver = nPart != CHAR_PART_CANNON;
        EXPECT_NEAR(bTakesOver ? fRise : 0.0f, fLift, 1e-3) << G_GetCharacterPartName(nPart);
    }
}

TEST_F(CharacterProfile, MissingObjectsAreMinusOneOrLeftAlone) {
    struct Row {
        vxtest::CharacterSceneOptions options;
        int32_t nMissingPart;
    };
    // Each row lists the scene objects left out of the generated scene and one part that goes
    // missing with them; the third row turns off the first option, which its comment ties to the
    // scene having no "orient_right".
    const Row rows[] = {
        {{true, {"cape"}}, CHAR_PART_CAPE},
        {{true, {"link", "shield"}}, CHAR_PART_LINK},
        {{false, {}}, -1},  // without "orient_right" the weapon parts keep their own keys
    };
    for (const Row& row : rows) {
        ASSERT_EQ(1, LoadCharacter(row.options));
        // Only omitted names that equal a part name are checked; a name that matches no part is
        // skipped by the inner loop.
        for (const std::string& sName : row.options.aOmitted) {
            for (int32_t i = 0; i < CHAR_PART_COUNT; ++i) {
                if (sName == G_GetCharacterPartName(i)) {
                    EXPECT_EQ(-1, g_aCharacterParts[i]) << sName;
                }
            }
        }
        // Only the row without "orient_right": the mace's bottom at key 1000 equals its bottom at
        // key 0, so it keeps its own keys.
        if (row.nMissingPart < 0) {
            const int32_t nMace = g_aCharacterParts[CHAR_PART_MACE];
            CModel* pModel = g_CharacterProfile.pModel;
            EXPECT_NEAR(pModel->GetObjectAABB(nMace, 0).min.y, pModel->GetObjectAABB(nMace, 1000).min.y, 1e-4);
        }
        // The slot is freed after each row, because a load into a loaded slot reuses its model
        // object, as the next test shows.
        G_FreeProfileSlot(&g_CharacterProfile);
    }
}

TEST_F(CharacterProfile, ASecondLoadReusesTheModelObject) {
    ASSERT_EQ(1, LoadCharacter());
    CModel* pFirst = g_CharacterProfile.pModel;
    // The slot is loaded a second time without being freed first.
    ASSERT_EQ(1, G_LoadCharacterProfile(&g_CharacterProfile));
    EXPECT_EQ(pFirst, g_CharacterProfile.pModel);
    EXPECT_TRUE(G_IsProfileLoaded(&g_CharacterProfile));
}

TEST_F(CharacterProfile, AFailedLoadKeepsTheModelButLeavesTheSlotNotLoaded) {
    // A null slot returns 3, which differs from the 0 that a failed file read returns below.
    EXPECT_EQ(3, G_LoadCharacterProfile(nullptr));
    ASSERT_EQ(1, LoadCharacter());
    // The converted file is deleted after a good load, so the next load of the same slot cannot
    // read it.
    ASSERT_EQ(0, std::remove(m_Dir.File("character/character.v3d").c_str()));

    EXPECT_EQ(0, G_LoadCharacterProfile(&g_CharacterProfile));
    EXPECT_NE(nullptr, g_CharacterProfile.pModel);
    EXPECT_EQ(nullptr, g_CharacterProfile.pData);
    EXPECT_FALSE(G_IsProfileLoaded(&g_CharacterProfile));
    // Nothing reads the missing table: the character is neither animated nor drawn.
    G_SetCharacterAnimation(CHAR_ANIM_WALK);
    G_UpdateCharacterAnimation();
    // The animation index stays at CHAR_ANIM_COUNT, the value after a reset, because the update
    // has no table to read.
    EXPECT_EQ(CHAR_ANIM_COUNT, g_CharacterAnimation.nAnimation);
    EXPECT_EQ(0, G_DrawCharacter());
    // A reload skips the slot that is not loaded.
    EXPECT_EQ(1, G_ReloadProfiles());
}

// With no slot loaded, a reload reports success and creates no model object.
TEST_F(CharacterProfile, ReloadWithNothingLoadedReturnsOneAndReloadsWhatIsLoaded) {
    EXPECT_EQ(1, G_ReloadProfiles());
    EXPECT_EQ(nullptr, g_CharacterProfile.pModel);

    ASSERT_EQ(1, LoadCharacter());
    EXPECT_EQ(1, G_ReloadProfiles());
    EXPECT_TRUE(G_IsProfileLoaded(&g_CharacterProfile));
    // A reload that cannot read the file returns at once with the loader's result.
    ASSERT_EQ(0, std::remove(m_Dir.File("character/character.v3d").c_str()));
    // The reload returns the loader's 0, and afterwards the character slot counts as not loaded.
    EXPECT_EQ(0, G_ReloadProfiles());
    EXPECT_FALSE(G_IsProfileLoaded(&g_CharacterProfile));
}

// The services are copied from the entity services and their profile entries are filled in. The
// guide is read from profile_dir\fairy\fairy.v3d, which WriteProfile builds from the same
// character scene; that scene gives the guide range 0 to 59.
TEST_F(CharacterProfile, TheGuideProfileLoadsOnceAskedAndServesTheGuide) {
    ENTITY_SERVICES_TYPE services = *G_GetEntityServices();
    G_FillProfileServices(&services);
    EXPECT_EQ(0, services.pfnIsGuideProfileLoaded());
    EXPECT_EQ(0, services.pfnLoadGuideProfile());  // no fairy file yet
    EXPECT_FALSE(G_IsGuideProfileLoaded());

    ASSERT_TRUE(WriteProfile("fairy", "fairy", vxtest::CharacterSceneAse()));
    EXPECT_EQ(1, services.pfnLoadGuideProfile());
    EXPECT_EQ(1, services.pfnIsGuideProfileLoaded());
    EXPECT_EQ(g_GuideProfile.pModel, services.pfnGetGuideModel());
    int32_t nFirst = -1, nLast = -1;
    EXPECT_EQ(1, services.pfnGetGuideRange(&nFirst, &nLast));
    EXPECT_EQ(0, nFirst);
    EXPECT_EQ(59, nLast);
    // Like the character loader, the guide loader returns 3 for a null slot.
    EXPECT_EQ(3, G_LoadGuideProfile(nullptr));
}

}  // namespace
