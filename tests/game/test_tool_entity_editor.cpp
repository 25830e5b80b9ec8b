// The entity editor on the memory host: the dialog and its general fields with their checks, the commands
// for all entities, switching entities, Apply/OK/Cancel, the panel's ownership, and the command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/vx_model.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_services.h"
#include "game/entities/ent_set.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_entity_editor.h"
#include "test_tool_entity_fixture.h"

namespace {

using tooltest::Boxes;
using tooltest::EntityEditorTest;

const char* const kGreaterThanZero =
    "To make this entity collidable, the values in the 'X', 'Y', and 'Z' subdivision boxes must be greater than zero.";

TEST_F(EntityEditorTest, ListsEveryEntityAndShowsTheFirst) {
    Open();
    CEntitySet* pSet = m_pMap->GetEntitySet();
    EXPECT_EQ(Text(g_EntityEditor.hWnd), "Entity Editor - " + std::to_string(pSet->GetCount()) + " Entities");
    const std::vector<std::string> aItems = Items(Item(IDC_ENTEDIT_ENTITY));
    ASSERT_EQ(static_cast<int>(aItems.size()), pSet->GetCount());
    EXPECT_EQ(aItems[0], "plat%pf");
    // The pooled Give and Hurt entities follow the placed ones of their type.
    const int nGive = IndexOfType(ENTITY_TYPE_GIVE);
    EXPECT_EQ(aItems[static_cast<size_t>(nGive)], "give%gv");
    EXPECT_EQ(aItems[static_cast<size_t>(nGive) + 1], "Program controlled entity - DO NOT EDIT!");
    EXPECT_EQ(Selection(Item(IDC_ENTEDIT_ENTITY)), 0);
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_TYPE)), "Platform");
    EXPECT_EQ(Items(Item(IDC_ENTEDIT_SUBTYPE)), std::vector<std::string>{"No Sub-Types"});
    EXPECT_EQ(Selection(Item(IDC_ENTEDIT_SUBTYPE)), 0);
    EXPECT_FALSE(Checked(Item(IDC_ENTEDIT_COLLIDABLE)));
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_DIV_X)), "0");
    EXPECT_FALSE(G_PlatIsWindowEnabled(Item(IDC_ENTEDIT_USES_SLOPE)));
    EXPECT_STREQ(G_GetEntityEditorMapTitle(), "t");
    EXPECT_EQ(G_GetSelectedEntityObject(), m_pMap->GetModel()->FindObjectByName("plat%pf"));
}

TEST_F(EntityEditorTest, AMapWithoutEntitiesDisablesTheDialog) {
    Open();
    CEntitySet empty;
    *m_pMap->GetEntitySet() = empty;  // built, and empty
    ASSERT_EQ(G_RefreshEntityEditor(), 1);
    EXPECT_EQ(Text(g_EntityEditor.hPanel), "");
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_TYPE)), "");
    EXPECT_EQ(Text(g_EntityEditor.hWnd), "Entity Editor - No Entities Found");
    EXPECT_FALSE(G_PlatIsWindowEnabled(g_EntityEditor.hWnd));
    EXPECT_TRUE(Items(Item(IDC_ENTEDIT_ENTITY)).empty());
    EXPECT_EQ(G_GetSelectedEntityObject(), -1);
}

TEST_F(EntityEditorTest, SubTypesOfAnEntityWithKinds) {
    Open();
    Select(ENTITY_TYPE_ENEMY_SPAWN);
    const std::vector<std::string> aKinds = Items(Item(IDC_ENTEDIT_SUBTYPE));
    ASSERT_EQ(aKinds.size(), 16u);
    EXPECT_EQ(aKinds[0], G_GetEnemyName(0));
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_TYPE)), "Enemy Spawn");
}

struct DivisionRow {
    const char* aszFields[3];
    const char* szMessage;
};

class Divisions : public EntityEditorTest, public ::testing::WithParamInterface<DivisionRow> {};

TEST_P(Divisions, AreRefusedWithTheirMessage) {
    Open();
    Select(ENTITY_TYPE_CHECKPOINT);
    G_CheckDlgButton(g_EntityEditor.hWnd, IDC_ENTEDIT_COLLIDABLE, true);
    const int anIds[3] = {IDC_ENTEDIT_DIV_X, IDC_ENTEDIT_DIV_Y, IDC_ENTEDIT_DIV_Z};
    for (int k = 0; k < 3; ++k) Type(anIds[k], GetParam().aszFields[k]);
    Answer(IDOK);
    EXPECT_EQ(G_OnEntityApply(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].sText, GetParam().szMessage);
    EXPECT_EQ(Boxes()[0].sCaption, "Entity Error");
    EXPECT_EQ(Shown()->GetPlacedCollisionMap()->GetDivisionsX(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EntityEditor, Divisions,
    ::testing::Values(
        DivisionRow{{"4", "4", "0"}, kGreaterThanZero},
        DivisionRow{{"33", "1", "1"},
                    "The value for the 'X' subdivisions in the collision map must be from 0-32"},
        DivisionRow{{"1", "-1", "1"},
                    "The value for the 'Y' subdivisions in the collision map must be from 0-32"},
        DivisionRow{{"1", "1", "2.5"},
                    "Please enter a valid value for the 'Z' subdivisions in the collision map. It must be from 0-32 and "
                    "contain no decimals."}));

TEST_F(EntityEditorTest, NewDivisionsRebuildTheCollisionMap) {
    Open();
    Select(ENTITY_TYPE_CHECKPOINT);
    G_CheckDlgButton(g_EntityEditor.hWnd, IDC_ENTEDIT_COLLIDABLE, true);
    Type(IDC_ENTEDIT_DIV_X, "2");
    Type(IDC_ENTEDIT_DIV_Y, "3");
    Type(IDC_ENTEDIT_DIV_Z, "1");
    G_CheckDlgButton(g_EntityEditor.hWnd, IDC_ENTEDIT_LEVEL_BACK, true);
    G_CheckDlgButton(g_EntityEditor.hWnd, IDC_ENTEDIT_STATIC, true);
    ASSERT_EQ(G_OnEntityApply(), 1);
    CEntity* p = Shown();
    EXPECT_EQ(p->GetPlacedCollisionMap()->GetCellCount(), 6);
    EXPECT_EQ(p->GetCollisionMap()->GetCellCount(), 6);
    EXPECT_EQ(p->GetLevelFlags(), ENTITY_LEVEL_BACK);
    EXPECT_EQ(p->IsStatic(), 1);
    EXPECT_EQ(p->IsCollidable(), 1);
    // Unchanged divisions leave the map alone, even with AABB adjustment allowed.
    CAABB* pCell0 = p->GetPlacedCollisionMap()->GetCell(0);
    Answer(IDYES);
    Click(IDC_ENTEDIT_AABB_ADJUST);
    ASSERT_EQ(G_OnEntityApply(), 1);
    EXPECT_EQ(p->GetPlacedCollisionMap()->GetCell(0), pCell0);
    // Not collidable: the bounds alone, and no level flags.
    G_CheckDlgButton(g_EntityEditor.hWnd, IDC_ENTEDIT_COLLIDABLE, false);
    ASSERT_EQ(G_OnEntityApply(), 1);
    EXPECT_EQ(p->GetPlacedCollisionMap()->GetCellCount(), 0);
    EXPECT_EQ(p->IsCollidable(), 0);
    EXPECT_EQ(p->GetLevelFlags(), 0);
}

TEST_F(EntityEditorTest, CollidableBoxFillsTheDivisions) {
    Open();
    Select(ENTITY_TYPE_CHECKPOINT);
    Click(IDC_ENTEDIT_COLLIDABLE);  // placed not collidable: now ticked
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_DIV_Y)), "1");
    Click(IDC_ENTEDIT_COLLIDABLE);
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_DIV_Z)), "0");
    EXPECT_EQ(g_EntityEditor.bChanged, 1);
    // AABB adjustment asks; No leaves it cleared.
    Answer(IDNO);
    Click(IDC_ENTEDIT_AABB_ADJUST);
    EXPECT_FALSE(Checked(Item(IDC_ENTEDIT_AABB_ADJUST)));
    EXPECT_EQ(Boxes().back().sCaption, "Entity Editor Warning");
}

TEST_F(EntityEditorTest, DefaultAndRemoveCollisionMapsActOnlyAfterYes) {
    Open();
    CEntitySet* pSet = m_pMap->GetEntitySet();
    Answer(IDNO);
    Click(IDC_ENTEDIT_DEFAULT_CMAP);
    EXPECT_EQ(pSet->GetEntity(0)->GetPlacedCollisionMap()->GetCellCount(), 0);
    Answer(IDYES);
    Click(IDC_ENTEDIT_DEFAULT_CMAP);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                  "Generating default collision maps will cause you to lose any modified collision map "
                                  "data.\nDo you want to continue?",
                                  "Generating default collision maps will cause you to lose any modified collision map "
                                  "data.\nDo you want to continue?"}));
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        CEntity* p = pSet->GetEntity(i);
        const bool bCells = p->GetType() != ENTITY_TYPE_SPAWN_POINT && p->GetType() != ENTITY_TYPE_PARTICLE_EMITTER;
        EXPECT_EQ(p->GetPlacedCollisionMap()->GetCellCount(), bCells ? 1 : 0) << i;
        EXPECT_EQ(p->GetCollisionMap()->GetCellCount(), bCells ? 1 : 0) << i;
        EXPECT_EQ(p->IsCollidable(), bCells ? 1 : 0) << i;
    }
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_DIV_X)), "1");
    EXPECT_TRUE(Checked(Item(IDC_ENTEDIT_COLLIDABLE)));

    Answer(IDNO);
    Click(IDC_ENTEDIT_REMOVE_CMAP);
    EXPECT_EQ(pSet->GetEntity(0)->GetPlacedCollisionMap()->GetCellCount(), 1);
    Answer(IDYES);
    Click(IDC_ENTEDIT_REMOVE_CMAP);
    for (int32_t i = 0; i < pSet->GetCount(); ++i) {
        EXPECT_EQ(pSet->GetEntity(i)->GetPlacedCollisionMap()->GetCellCount(), 0) << i;
        EXPECT_EQ(pSet->GetEntity(i)->IsCollidable(), 0) << i;
    }
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_DIV_Z)), "0");
    EXPECT_FALSE(Checked(Item(IDC_ENTEDIT_COLLIDABLE)));
    TakeMessages();
}

TEST_F(EntityEditorTest, UpdateAlphaTwiceFindsNothingTheSecondTime) {
    Open();
    Answer(IDOK);
    Click(IDC_ENTEDIT_UPDATE_ALPHA);
    Answer(IDOK);
    Click(IDC_ENTEDIT_UPDATE_ALPHA);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].sText, "Updated 1 entities transparency settings.");
    EXPECT_EQ(Boxes()[1].sText, "Transparency values are up to date.");
    EXPECT_EQ(Boxes()[1].sCaption, "Entity Editor");
    EXPECT_EQ(Entity(ENTITY_TYPE_PLATFORM)->IsTransparent(), 1);
    EXPECT_TRUE(Checked(Item(IDC_ENTEDIT_TRANSPARENT)));
}

TEST_F(EntityEditorTest, ApplyTakesTheMaterialsTransparency) {
    Open();
    Entity(ENTITY_TYPE_PLATFORM)->SetTransparent(0);
    ASSERT_EQ(G_OnEntityApply(), 1);
    EXPECT_EQ(Entity(ENTITY_TYPE_PLATFORM)->IsTransparent(), 1);
    EXPECT_EQ(g_EntityEditor.bRedrawPending, 0);  // the draw lists were rebuilt
    EXPECT_EQ(g_EntityEditor.bApplied, 1);
}

TEST_F(EntityEditorTest, SwitchingWithChangesAsksToSave) {
    Open();
    Select(ENTITY_TYPE_BOUNCE);
    G_CheckDlgButton(g_EntityEditor.hWnd, IDC_ENTEDIT_STATIC, true);
    Click(IDC_ENTEDIT_LEVEL_FRONT);
    PanelType(1, "-1");  // the start frame: refused on apply
    const int nBounce = g_EntityEditor.nSelected;
    Answer(IDYES);
    Answer(IDOK);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_ENTITY), 0));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Save changes to the current entity?",
                                                         "Start frame has an invalid frame value."}));
    EXPECT_EQ(g_EntityEditor.nSelected, nBounce);
    EXPECT_EQ(Selection(Item(IDC_ENTEDIT_ENTITY)), nBounce);
    // The general fields before the refusal were written.
    EXPECT_EQ(Shown()->IsStatic(), 1);
    // No: the change is dropped and the other entity shows.
    Answer(IDNO);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_ENTITY), 0));
    EXPECT_EQ(g_EntityEditor.nSelected, 0);
    EXPECT_EQ(Text(Item(IDC_ENTEDIT_TYPE)), "Platform");
    EXPECT_EQ(g_EntityEditor.bChanged, 0);
    TakeMessages();
}

TEST_F(EntityEditorTest, OkHidesCancelHidesAndEmptiesThePanel) {
    Open();
    Select(ENTITY_TYPE_CUTSCENE);
    EXPECT_NE(G_PlatGetWindow(g_EntityEditor.hPanel, GW_CHILD), nullptr);
    Click(IDC_ENTEDIT_CANCEL);
    EXPECT_FALSE(G_PlatIsWindowVisible(g_EntityEditor.hWnd));
    EXPECT_EQ(G_PlatGetWindow(g_EntityEditor.hPanel, GW_CHILD), nullptr);
    ASSERT_EQ(G_ShowEntityEditor(), 1);
    Click(IDC_ENTEDIT_OK);
    EXPECT_FALSE(G_PlatIsWindowVisible(g_EntityEditor.hWnd));
    ASSERT_EQ(G_ShowEntityEditor(), 1);
    ASSERT_TRUE(G_PlatUserClose(g_EntityEditor.hWnd));
    EXPECT_FALSE(G_PlatIsWindowVisible(g_EntityEditor.hWnd));
    EXPECT_EQ(G_ApplyEntityEditor(-1), 3);
    EXPECT_EQ(G_ApplyEntityEditor(g_EntityEditor.nCount), 3);
}

TEST_F(EntityEditorTest, AFreedMapIsNotAskedToRemoveItsPanel) {
    Open();
    Select(ENTITY_TYPE_CUTSCENE);
    // The map goes away under the editor: its entities are not touched again, the controls still go.
    m_pMap->GetEntitySet()->Free();
    g_bMapLoaded = 0;
    EXPECT_EQ(G_GetSelectedEntityObject(), -1);
    EXPECT_EQ(G_RefreshEntityEditor(), 0);
    EXPECT_EQ(G_PlatGetWindow(g_EntityEditor.hPanel, GW_CHILD), nullptr);
    EXPECT_EQ(G_OnEntityApply(), 0);
}

TEST_F(EntityEditorTest, ActivationKeepsTheLoopsFlag) {
    Open();
    ASSERT_TRUE(G_PlatUserActivate(g_EntityEditor.hWnd, true));
    EXPECT_TRUE(g_bEntityEditActive);
    ASSERT_TRUE(G_PlatUserSizeMove(g_EntityEditor.hWnd, false));
    EXPECT_FALSE(g_bEntityEditActive);
    ASSERT_TRUE(G_PlatUserSizeMove(g_EntityEditor.hWnd, true));
    EXPECT_TRUE(g_bEntityEditActive);
    G_DestroyEditors();
    EXPECT_FALSE(g_bEntityEditActive);
    EXPECT_EQ(g_EntityEditor.hWnd, nullptr);
}

TEST_F(EntityEditorTest, TheCommandOpensTheEditor) {
    const uint8_t nOldMode = g_ProgramMode, bOldData = g_bGameDataLoaded, bOldEdit = g_bEditMode;
    PLAT_HWND hOldMain = g_hMainWnd;
    void* hOldInstance = g_hInstance;
    g_hMainWnd = G_PlatGetDesktopWindow();
    g_hInstance = Instance();
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_bGameDataLoaded = 1;
    g_bEditMode = 0;
    EntityEdit(nullptr);
    EXPECT_NE(m_Shell.LogText().find("EntityEdit: You must be in edit mode to edit the entities. (mapedit)\r\n"),
              std::string::npos);
    g_bEditMode = 1;
    EntityEdit(nullptr);
    EXPECT_NE(g_EntityEditor.hWnd, nullptr);
    EXPECT_TRUE(G_PlatIsWindowVisible(g_EntityEditor.hWnd));
    g_ProgramMode = nOldMode;
    g_hMainWnd = hOldMain;
    g_hInstance = hOldInstance;
    g_bGameDataLoaded = bOldData;
    g_bEditMode = bOldEdit;
}

}  // namespace
