// The character's drawing through the engine's draw recorder: parts by track, wings, the draw records,
// the weapon pose and the cannon shots.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "game/play/play_attacks.h"
#include "game/play/play_logic.h"
#include "game/world/world_map.h"
#include "tests/game/test_play_char_fixture.h"

namespace {

using chartest::CharacterTest;

struct Recorded {
    std::vector<VX_DRAW_RECORD_TYPE> records;
    // pUser is the Recorded passed to G_SetDrawRecorder in SetUp. Each record is copied by value
    // into records.
    static void Receive(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
        static_cast<Recorded*>(pUser)->records.push_back(*pRecord);
    }
};

class CharacterDrawing : public CharacterTest {
protected:
    // The draw options, the playing state, the standing action and animation, and the position (3,
    // 1, 0) are all set before the animation update, so the draw matrix and tracks are ready
    // before the recorder is attached.
    void SetUp() override {
        CharacterTest::SetUp();
        ASSERT_EQ(1, LoadCharacter());
        ASSERT_EQ(1, G_InitCharacterDrawOptions());
        g_GameState = GAME_STATE_PLAYING;
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_STAND);
        G_GetCharacterMovement()->current.vPosition = CVector3(3.0f, 1.0f, 0.0f);
        G_UpdateCharacterAnimation();
        G_SetDrawRecorder(&Recorded::Receive, &m_Recorded);
    }
    void TearDown() override {
        // The recorder points into this fixture's m_Recorded, so it is detached before the fixture
        // goes away. The globals reset after it leave the next test with no shots in flight.
        G_SetDrawRecorder(nullptr, nullptr);
        g_GameState = 0;
        g_pCannonShotTexture = nullptr;
        for (PROJECTILE_TYPE& shot : g_aCannonShots) shot.bActive = 0;
        g_nActiveCannonShots = 0;
        CharacterTest::TearDown();
    }

    // One drawn frame; the records it made, by part.
    std::map<int32_t, VX_DRAW_RECORD_TYPE> Frame() {
        m_Recorded.records.clear();
        G_PrepareCharacterDraw();
        EXPECT_EQ(1, G_DrawCharacter());
        std::map<int32_t, VX_DRAW_RECORD_TYPE> byPart;
        for (const VX_DRAW_RECORD_TYPE& r : m_Recorded.records)
            for (int32_t nPart = 0; nPart < CHAR_PART_COUNT; ++nPart)
                if (g_aCharacterParts[nPart] == r.nObject) byPart[nPart] = r;
        return byPart;
    }

    Recorded m_Recorded;
};

TEST_F(CharacterDrawing, EachPartIsDrawnAtItsTracksFrameWithTheDrawMatrix) {
    g_Inventory.aOwned[ITEM_MACE] = 1;
    const int32_t aFrames[CHARACTER_TRACK_COUNT] = {700, 701, 702, 703, 704};
    // Tracks 0 to 4 get frames 700 to 704. The expected map shows which track drives each part:
    // head 700, body 701, arms and held items 702, legs and cape 703.
    for (int32_t n = 0; n < CHARACTER_TRACK_COUNT; ++n) g_CharacterAnimation.aTracks[n].nFrame = aFrames[n];
    const std::map<int32_t, VX_DRAW_RECORD_TYPE> parts = Frame();

    const std::map<int32_t, int32_t> expected = {
        {CHAR_PART_HEAD, 700},          {CHAR_PART_HELMET, 700},      {CHAR_PART_ARMOR, 701},
        {CHAR_PART_TORSO, 701},         {CHAR_PART_BICEP_LEFT, 702},  {CHAR_PART_FOREARM_LEFT, 702},
        {CHAR_PART_BICEP_RIGHT, 702},   {CHAR_PART_FOREARM_RIGHT, 702}, {CHAR_PART_THIGH_LEFT, 703},
        {CHAR_PART_BOOT_LEFT, 703},     {CHAR_PART_THIGH_RIGHT, 703}, {CHAR_PART_BOOT_RIGHT, 703},
        {CHAR_PART_CAPE, 703},          {CHAR_PART_SHIELD, 702},      {CHAR_PART_MACE, 702}};
    // With only the mace owned and the character standing, exactly these fifteen parts are drawn.
    EXPECT_EQ(expected.size(), parts.size());  // no wings, no other weapon
    for (const auto& [nPart, nFrame] : expected) {
        ASSERT_EQ(1u, parts.count(nPart)) << G_GetCharacterPartName(nPart);
        const VX_DRAW_RECORD_TYPE& r = parts.at(nPart);
        EXPECT_EQ(nFrame, r.nFrame) << G_GetCharacterPartName(nPart);
        EXPECT_EQ(g_CharacterProfile.pModel, r.pModel);
        EXPECT_EQ(CVector3(3.0f, 1.0f, 0.0f), r.position);
        ASSERT_EQ(1, r.bHasMatrix);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(g_CharacterDraw.drawMatrix.m[i], r.matrix.m[i]);
    }
    // The Mace box is the mace part's box at the arm frame, turned and moved to the character.
    CAABB box = g_CharacterProfile.pModel->GetObjectAABB(g_aCharacterParts[CHAR_PART_MACE], 702);
    // The mace box is the model's box for the mace at arm frame 702, turned by the draw matrix and
    // then moved by the position (3, 1, 0).
    box.Transform(g_CharacterDraw.drawMatrix);
    box += CVector3(3.0f, 1.0f, 0.0f);
    EXPECT_EQ(box, g_WeaponPose.maceBox);
}

TEST_F(CharacterDrawing, TheWingsUnfoldOverFortyFramesAndFoldOverForty) {
    G_SetCharacterAction(CHARACTER_FLY, 0.0f, 0.0f);
    // 39 prepares leave the wing scale below 1, and the 40th brings it to exactly 1. Folding takes
    // the same count: the 40th prepare after falling hides the wings. The Frame call in between
    // prepares once more while flying, which leaves the scale at 1.
    for (int i = 1; i < 40; ++i) G_PrepareCharacterDraw();
    EXPECT_TRUE(g_CharacterDraw.bWingsShown);
    EXPECT_LT(g_CharacterDraw.fWingScale, 1.0f);
    G_PrepareCharacterDraw();
    EXPECT_FLOAT_EQ(1.0f, g_CharacterDraw.fWingScale);
    EXPECT_EQ(1u, Frame().count(CHAR_PART_WING_LEFT));

    G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
    for (int i = 1; i < 40; ++i) G_PrepareCharacterDraw();
    EXPECT_TRUE(g_CharacterDraw.bWingsShown);
    G_PrepareCharacterDraw();
    EXPECT_FALSE(g_CharacterDraw.bWingsShown);
    EXPECT_EQ(0u, Frame().count(CHAR_PART_WING_LEFT));
}

TEST_F(CharacterDrawing, TheRecordChoice) {
    const VX_DRAW_OPTIONS_TYPE* pNormal = G_GetCharacterDrawOptions(CHARACTER_DRAW_NORMAL);
    const VX_DRAW_OPTIONS_TYPE* pDying = G_GetCharacterDrawOptions(CHARACTER_DRAW_DYING);
    const VX_DRAW_OPTIONS_TYPE* pGlow = G_GetCharacterDrawOptions(CHARACTER_DRAW_GLOW);
    // The normal and dying records differ in flags, and the blink record shares the dying record's
    // flags.
    EXPECT_EQ(0xC08u, pNormal->nFlags);
    EXPECT_EQ(0xD08u, pDying->nFlags);
    EXPECT_EQ(0xD08u, G_GetCharacterDrawOptions(CHARACTER_DRAW_BLINK)->nFlags);
    EXPECT_EQ(3u, pGlow->nFlags2);
    EXPECT_EQ(0.0f, pGlow->color.a);

    struct Row {
        const char* szCase;
        uint8_t nAction;
        bool bInvulnerable;
        bool bGauntlet;
        uint8_t nState;
        const VX_DRAW_OPTIONS_TYPE* pBody;
        const VX_DRAW_OPTIONS_TYPE* pForearm;
    };
    // Invulnerability overrides the dying record. The gauntlet changes only the right forearm to
    // the glow record, and only while playing. The torso and left bicep always use the body
    // record.
    const Row rows[] = {
        {"normal", CHARACTER_STAND, false, false, GAME_STATE_PLAYING, pNormal, pNormal},
        {"dying", CHARACTER_DIE, false, false, GAME_STATE_PLAYING, pDying, pDying},
        {"dying while invulnerable", CHARACTER_DIE, true, false, GAME_STATE_PLAYING, pNormal, pNormal},
        {"gauntlet", CHARACTER_STAND, false, true, GAME_STATE_PLAYING, pNormal, pGlow},
        {"gauntlet at level complete", CHARACTER_STAND, false, true, GAME_STATE_LEVEL_COMPLETE, pNormal, pNormal},
    };
    for (const Row& row : rows) {
        g_Character.nAction = row.nAction;
        // The invulnerable end is set 500 ms after now, so it is still running when the frame is
        // drawn.
        g_Character.nInvulnerableEnd = row.bInvulnerable ? chartest::g_nNowMs + 500 : 0;
        g_Character.nBlinkStart = chartest::g_nNowMs;  // the blink stays on its first half
        g_CharacterDraw.bBlink = false;
        g_Inventory.aOwned[ITEM_GAUNTLET] = row.bGauntlet ? 1 : 0;
        g_GameState = row.nState;
        const std::map<int32_t, VX_DRAW_RECORD_TYPE> parts = Frame();
        EXPECT_EQ(row.pBody, parts.at(CHAR_PART_TORSO).pOptions) << row.szCase;
        EXPECT_EQ(row.pBody, parts.at(CHAR_PART_BICEP_LEFT).pOptions) << row.szCase;
        EXPECT_EQ(row.pForearm, parts.at(CHAR_PART_FOREARM_RIGHT).pOptions) << row.szCase;
    }
}

TEST_F(CharacterDrawing, WhileInvulnerableTheBlinkAndNormalRecordsAlternateEvery75Ms) {
    G_HurtCharacter(1);
    const VX_DRAW_OPTIONS_TYPE* pNormal = G_GetCharacterDrawOptions(CHARACTER_DRAW_NORMAL);
    const VX_DRAW_OPTIONS_TYPE* pBlink = G_GetCharacterDrawOptions(CHARACTER_DRAW_BLINK);
    std::vector<const VX_DRAW_OPTIONS_TYPE*> seen;
    // Frames are sampled every 38 ms, at 0, 38, 76, 114 and so on. With a 75 ms period, 0 and 38
    // fall in the first half (normal), 76 and 114 in the second (blink), and 152 and 190 in the
    // first again.
    for (int i = 0; i < 5; ++i) {
        seen.push_back(Frame().at(CHAR_PART_TORSO).pOptions);
        Advance(38);
        seen.push_back(Frame().at(CHAR_PART_TORSO).pOptions);
        Advance(38);
    }
    const std::vector<const VX_DRAW_OPTIONS_TYPE*> expected = {pNormal, pNormal, pBlink, pBlink, pNormal,
                                                               pNormal, pBlink, pBlink, pNormal, pNormal};
    EXPECT_EQ(expected, seen);
    // More than a second later invulnerability has ended, and the standing character draws with
    // the normal record.
    Advance(1000);
    g_Character.nAction = CHARACTER_STAND;
    EXPECT_EQ(pNormal, Frame().at(CHAR_PART_TORSO).pOptions);
}

TEST_F(CharacterDrawing, ThePoseNeedsNoDrawnFrame) {
    g_Inventory.aOwned[ITEM_MACE] = 1;
    g_Inventory.aOwned[ITEM_CANNON] = 1;
    g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM].nFrame = 469;
    G_GetCharacterMovement()->current.vDirection = CVector3(1.0f, 0.0f, 0.0f);
    // The pose is computed without any drawing, and the Frame call after it leaves the mace box
    // unchanged.
    G_UpdateCharacterPose();
    const CAABB mace = g_WeaponPose.maceBox;
    EXPECT_TRUE(mace.ContainsPoint(mace.GetCenter()));
    Frame();
    EXPECT_EQ(mace, g_WeaponPose.maceBox);

    // The Cannon's muzzle: in front of the foot point by the cannon's size, at the cannon's bottom.
    g_Character.nWeapon = ITEM_CANNON;
    G_UpdateCharacterPose();
    const CAABB cannon = g_CharacterProfile.pModel->GetObjectAABB(g_aCharacterParts[CHAR_PART_CANNON], 469);
    const CVector3& foot = G_GetCharacterBounds()->vFootOffset;
    // The muzzle's x is the position 3, plus the foot offset, plus the cannon's width at frame
    // 469, plus 0.1, with the character facing +x. Its y is the position 1 plus the cannon's
    // bottom.
    EXPECT_NEAR(3.0f + foot.x + cannon.GetXSize() + 0.1f, g_WeaponPose.vMuzzle.x, 1e-4);
    EXPECT_NEAR(1.0f + cannon.min.y, g_WeaponPose.vMuzzle.y, 1e-4);

    // No weapon visible (riding): the pose stays as it was.
    const CVector3 muzzle = g_WeaponPose.vMuzzle;
    G_SetCharacterAction(CHARACTER_RIDE, 0.0f, 0.0f);
    G_GetCharacterMovement()->current.vPosition = CVector3(9.0f, 9.0f, 9.0f);
    // While riding no weapon is shown, so the pose is not updated even after the character moves.
    G_UpdateCharacterPose();
    EXPECT_EQ(muzzle, g_WeaponPose.vMuzzle);
}

TEST_F(CharacterDrawing, ShotsInFlightAreNotDrawnOnceAnotherWeaponIsChosen) {
    CTexture texture;
    g_pCannonShotTexture = &texture;
    CGameMap map;
    g_pGameMap = &map;
    g_Inventory.aOwned[ITEM_MACE] = 1;
    g_Inventory.aOwned[ITEM_CANNON] = 1;
    g_Character.nWeapon = ITEM_CANNON;
    // Shots 2 and 5 are active and the count is 2. The local map and texture are set in globals;
    // the map is cleared at the end of the test and the texture in TearDown.
    g_aCannonShots[2].bActive = 1;
    g_aCannonShots[5].bActive = 1;
    g_nActiveCannonShots = 2;

    EXPECT_EQ(1, G_DrawCannonShots());
    EXPECT_EQ(2, G_GetCannonShotsDrawn());
    // After switching to the mace, drawing still returns 1 but draws no shots, while both shots
    // stay active.
    G_PrevWeapon();
    EXPECT_EQ(ITEM_MACE, g_Character.nWeapon);
    EXPECT_EQ(1, G_DrawCannonShots());
    EXPECT_EQ(0, G_GetCannonShotsDrawn());
    EXPECT_EQ(2, g_nActiveCannonShots);  // still flying
    g_pGameMap = nullptr;
}

}  // namespace
