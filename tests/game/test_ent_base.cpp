// The entity base: Create from a placement record, slopes and their move by a matrix, assignment of
// collision maps, level flags and the base behaviour of the virtual operations.
#include <gtest/gtest.h>

#include "game/entities/ent_base.h"
#include "platform/plat_window.h"
#include "tests/game/ent_fixture.h"

using enttest::MapData;
using enttest::Placement;

namespace {

// A 2 by 1 by 1 grid of cells over the box from the origin to (2,1,1), so Create should give 2
// cells. It is static with level flags 2; the slope points and their flag come from the caller.
Placement SlopedPlacement(std::vector<CVector3> slope, uint8_t bUsesSlope) {
    Placement p;
    p.sName = "ramp%cb";
    p.nType = 4;
    p.box = CAABB(CVector3(0, 0, 0), CVector3(2, 1, 1));
    p.anCells[0] = 2;
    p.anCells[1] = 1;
    p.anCells[2] = 1;
    p.slope = std::move(slope);
    p.bUsesSlope = bUsesSlope;
    p.nLevelFlags = 2;
    p.bStatic = 1;
    return p;
}

// A default-built entity has type 0, no model, object index and sector -1, and empty maps. Create
// refuses a null record with BAD_PARAMS.
TEST(EntityBase, ConstructedEntityIsInactiveAndUnbound) {
    CEntity entity;
    EXPECT_EQ(entity.GetType(), 0);
    EXPECT_EQ(entity.IsActive(), 0);
    EXPECT_EQ(entity.GetModel(), nullptr);
    EXPECT_EQ(entity.GetObjectIndex(), -1);
    EXPECT_EQ(entity.GetSector(), -1);
    EXPECT_EQ(entity.GetCollisionMap()->GetCellCount(), 0);
    EXPECT_EQ(entity.GetSlopePointCount(), 0);
    EXPECT_EQ(entity.Create(nullptr), VXC_RESULT_BAD_PARAMS);
}

// Create fills both the placed and the current collision map from the one record. The differing
// cell pointers show each map owns its own cells.
TEST(EntityBase, CreateCopiesTheCommonFieldsAndBuildsBothCollisionMaps) {
    MapData data({SlopedPlacement({CVector3(0, 0, 0), CVector3(2, 1, 1)}, 1)});
    CEntity entity;
    ASSERT_EQ(entity.Create(&data.Get()->pEntities[0]), VXC_RESULT_OK);
    EXPECT_EQ(entity.GetType(), 4);
    EXPECT_EQ(entity.IsActive(), 1);
    EXPECT_EQ(entity.IsStatic(), 1);
    EXPECT_EQ(entity.IsCollidable(), 1);
    EXPECT_EQ(entity.GetLevelFlags(), 2);
    EXPECT_EQ(entity.GetPlacedCollisionMap()->GetCellCount(), 2);
    EXPECT_EQ(entity.GetCollisionMap()->GetCellCount(), 2);
    EXPECT_NE(entity.GetCollisionMap()->GetCell(0), entity.GetPlacedCollisionMap()->GetCell(0));
    EXPECT_EQ(entity.UsesSlope(), 1);
    EXPECT_EQ(entity.GetSlopePointCount(), 2);
    EXPECT_EQ(entity.GetBox()->vEnd, CVector3(2, 1, 1));
}

// A slope needs at least two points. With one, the flag from the placement is cleared and no
// points are kept.
TEST(EntityBase, OneSlopePointGivesNoSlopeWhateverTheFlag) {
    MapData data({SlopedPlacement({CVector3(1, 1, 1)}, 1)});
    CEntity entity;
    ASSERT_EQ(entity.Create(&data.Get()->pEntities[0]), VXC_RESULT_OK);
    EXPECT_EQ(entity.UsesSlope(), 0);
    EXPECT_EQ(entity.HasSlope(), 0);
    EXPECT_EQ(entity.GetSlopePointCount(), 0);
}

// The start (0,0,0) maps to (5,0,0) and the end (2,1,1) to (3,1,-1). Because x and z coefficients
// are negative, their terms trade places: vStart takes x 3 and z -1, vEnd takes x 5 and z 0, while
// y keeps 0 and 1.
TEST(EntityBase, SlopeMovedByAMirroringMatrixSwapsTheTermsOfNegativeCoefficients) {
    MapData data({SlopedPlacement({CVector3(0, 0, 0), CVector3(2, 1, 1)}, 1)});
    CEntity entity;
    ASSERT_EQ(entity.Create(&data.Get()->pEntities[0]), VXC_RESULT_OK);
    // Half a turn about y, then moved 5 along x: x and z coefficients are -1.
    CMatrix m;
    m.Identity();
    // Elements 0 and 10 are the x and z diagonal terms; element 12 carries the x translation of 5.
    m[0] = -1.0f;
    m[10] = -1.0f;
    m[12] = 5.0f;
    entity.M_ApplyKeyMatrix(m);
    const ENTITY_SLOPE_TYPE* pSlope = entity.GetBox();
    EXPECT_EQ(pSlope->vStart, CVector3(3, 0, -1));
    EXPECT_EQ(pSlope->vEnd, CVector3(5, 1, 0));
    EXPECT_EQ(pSlope->box.min, CVector3(3, 0, -1));
    EXPECT_EQ(pSlope->box.max, CVector3(5, 1, 0));
    // The placed slope and collision map stay where they were put.
    EXPECT_EQ(entity.GetSlopeBox()->vStart, CVector3(0, 0, 0));
    EXPECT_EQ(entity.GetPlacedCollisionMap()->GetBounds()->min, CVector3(0, 0, 0));
    // Only the current collision map follows the matrix; its minimum moves to (3,0,-1).
    EXPECT_EQ(entity.GetCollisionMap()->GetBounds()->min, CVector3(3, 0, -1));
}

// The target starts with 2 cells and the source with 4. After assignment the target has 4 cells of
// its own with equal values, so destroying the source leaves cell 3's max at (4,1,1).
TEST(EntityBase, AssignmentOntoAnActiveEntityLeavesEachItsOwnEqualCells) {
    Placement small = SlopedPlacement({}, 0);
    Placement big = SlopedPlacement({}, 0);
    big.anCells[0] = 4;
    big.box = CAABB(CVector3(0, 0, 0), CVector3(4, 1, 1));
    MapData data({small, big});
    CEntity target;
    CEntity source;
    ASSERT_EQ(target.Create(&data.Get()->pEntities[0]), VXC_RESULT_OK);
    ASSERT_EQ(source.Create(&data.Get()->pEntities[1]), VXC_RESULT_OK);
    target = source;
    // Pointers to member functions run the same checks over the current and the placed collision
    // map.
    for (CCollisionMap* (CEntity::*pfnMap)() : {&CEntity::GetCollisionMap, &CEntity::GetPlacedCollisionMap}) {
        CCollisionMap* pTarget = (target.*pfnMap)();
        CCollisionMap* pSource = (source.*pfnMap)();
        ASSERT_EQ(pTarget->GetCellCount(), 4);
        EXPECT_NE(pTarget->GetCell(0), pSource->GetCell(0));
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(*pTarget->GetCell(i), *pSource->GetCell(i)) << i;
    }
    source.Destroy();  // the target's cells live on
    EXPECT_EQ(target.GetCollisionMap()->GetCell(3)->max, CVector3(4, 1, 1));
}

// Any non-zero first argument sets bit 0 and any non-zero second argument sets bit 1: (5,0) gives
// 1, (0,1) gives 2, (1,9) gives 3.
TEST(EntityBase, LevelFlagsAreBitsOfFrontAndBack) {
    CEntity entity;
    entity.SetLevelFlags(5, 0);
    EXPECT_EQ(entity.GetLevelFlags(), 1);
    entity.SetLevelFlags(0, 1);
    EXPECT_EQ(entity.GetLevelFlags(), 2);
    entity.SetLevelFlags(1, 9);
    EXPECT_EQ(entity.GetLevelFlags(), 3);
}

// Base defaults: OnHit answers 1 for each of the four messages, culling succeeds, and the near,
// visible and shadow checks all answer 1.
TEST(EntityBase, BaseOperationsAnswerWithTheirDefaults) {
    CEntity entity;
    EXPECT_EQ(entity.Cull(nullptr, nullptr), VXC_RESULT_OK);
    EXPECT_EQ(entity.IsNearView(), 1);
    EXPECT_EQ(entity.IsVisible(), 1);
    EXPECT_EQ(entity.IsShadowVisible(), 1);
    for (int nMessage : {ENTITY_MSG_HIT, ENTITY_MSG_HIT_POSITION, ENTITY_MSG_GET_DAMAGE, ENTITY_MSG_CAN_HURT}) {
        EXPECT_EQ(entity.OnHit(nMessage, 3, nullptr), 1) << nMessage;
    }
    // pParams and nSize start non-null and 7, so the test can see SaveParams reset them to null
    // and 0. A null output pointer is refused with BAD_PARAMS.
    ENTITY_PARAMS_TYPE* pParams = reinterpret_cast<ENTITY_PARAMS_TYPE*>(&entity);
    uint16_t nSize = 7;
    EXPECT_EQ(entity.SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(pParams, nullptr);
    EXPECT_EQ(nSize, 0);
    EXPECT_EQ(entity.SaveParams(nullptr, &nSize), VXC_RESULT_BAD_PARAMS);
    EXPECT_STREQ(entity.GetTypeName(), "Unknown Type");
    EXPECT_EQ(entity.GetSubTypeCount(), 0);
    EXPECT_STREQ(entity.GetSubTypeName(0), "No Sub-Types");
    EXPECT_EQ(entity.AsEntity(), &entity);
}

// Dialog procedure that answers 1 to WM_INITDIALOG and 0 to every other message.
intptr_t PanelDlgProc(PLAT_HWND, uint32_t nMessage, PLAT_WPARAM, PLAT_LPARAM) {
    return nMessage == WM_INITDIALOG ? 1 : 0;
}

// The panel is a static control whose text starts as "old". Creating the base panel replaces it
// with the no-parameters text, and destroying the panel leaves it empty.
TEST(EntityBase, BasePanelSaysThereAreNoParameters) {
    const PLAT_CONTROL_TEMPLATE_TYPE aPanel[] = {{PLAT_CLASS_STATIC, "old", 1, SS_LEFT, 0, 0, 0, 200, 100}};
    const PLAT_DIALOG_TEMPLATE_TYPE dialog = {"Entity", WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 220, 120, aPanel, 1};
    PLAT_HWND hDialog = G_PlatCreateDialog(&dialog, nullptr, PanelDlgProc, 0);
    ASSERT_NE(hDialog, nullptr);
    PLAT_HWND hPanel = G_PlatGetDlgItem(hDialog, 1);
    CEntity entity;
    char sz[64];
    EXPECT_EQ(entity.EditorCreatePanel(hPanel), VXC_RESULT_OK);
    G_PlatGetWindowText(hPanel, sz, sizeof(sz));
    EXPECT_STREQ(sz, "This entity has no parameters.");
    EXPECT_EQ(entity.EditorApply(hPanel), 1);
    EXPECT_EQ(entity.EditorProc(hDialog, hPanel, WM_COMMAND, 0, 0), 0);
    entity.EditorDestroyPanel(hPanel);
    G_PlatGetWindowText(hPanel, sz, sizeof(sz));
    EXPECT_STREQ(sz, "");
    G_PlatDestroyWindow(hDialog);
}

}  // namespace
