// The entity types' parameter panels inside the entity editor (memory host): each panel's controls and
// initial texts, its refusals with their exact texts, the values it writes, what it removes again, and a
// round trip of every type through "mapsave".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/vx_model.h"
#include "engine/render/vx_particles.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_emitter_shooter.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_guide.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "game/entities/ent_switch_trigger.h"
#include "game/play/play_profiles.h"
#include "game/play/play_touch.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_entity_editor_panel.h"
#include "tests/game/enemy_fixture.h"
#include "game/world/world_vmp.h"
#include "test_tool_entity_fixture.h"

namespace {

using tooltest::Boxes;

// Every test here starts with the editor already open over the map that has one entity of each
// type. Panel(n) counts the panel's controls in creation order, so the indices used below depend
// on the order in which each panel creates its controls.
class EntityPanel : public tooltest::EntityEditorTest {
protected:
    // The base SetUp builds the map first, because Open creates the editor window over that map
    // and asserts on both steps.
    void SetUp() override {
        EntityEditorTest::SetUp();
        Open();
    }
    // Select rebuilds the panel from the first entity of the type. The cast is correct only when T
    // is the class that belongs to nType; Shown reads the entity at the editor's selected index.
    template <typename T>
    T* Show(int nType) {
        Select(nType);
        return static_cast<T*>(Shown());
    }
    // Types into panel control n and applies; the message boxes shown (answered with OK).
    std::vector<std::string> TypeAndApply(size_t n, const std::string& s, int nResult, int nBoxes = 1) {
        // The OK answers are queued inside ApplyAnswering before Apply runs. nBoxes must therefore
        // equal the number of boxes Apply raises: the default of 1 is for one refusal, and 0 is
        // for an accepted value.
        PanelType(n, s);
        return ApplyAnswering(nResult, nBoxes);
    }
};

using Texts = std::vector<std::string>;

// The platform panel has 13 controls. Index 1 is the start frame, 3 the end frame, 4 the Loop box,
// 6 the bind list, 10 the rewind wait and 11 the top-only box.
TEST_F(EntityPanel, PlatformShowsItsRowsAndRefusesBadFrames) {
    auto* p = Show<CEntityPlatform>(ENTITY_TYPE_PLATFORM);
    EXPECT_EQ(PanelTexts(), (Texts{"Move:   Start:", "0", "End:", "0", "Loop", "Bind Mode:", "No binding", "Start On Hit", "Rewind",
                                   "Rewind Wait (# Frames):", "0", "Collide Only On Top (Sidescroller Style)",
                                   "Enable processing upon create"}));
    EXPECT_EQ(Items(Panel(6)), (Texts{"No binding", "Sticky", "Slippery"}));
    EXPECT_EQ(Selection(Panel(6)), 0);
    // A refusal returns 0 and raises exactly one box, whose text is compared word for word.
    EXPECT_EQ(TypeAndApply(1, "-1", 0), Texts{"Start frame has an invalid frame value."});
    EXPECT_TRUE(TypeAndApply(1, "2", 1, 0).empty());
    // The start frame of 2 is still typed in control 1, so only the empty rewind wait is refused
    // here.
    EXPECT_EQ(TypeAndApply(10, "", 0), Texts{"Rewind wait has an invalid value."});
    // Refused texts stay in their edits, so this Apply also writes the start frame of 2 typed
    // earlier.
    PanelType(10, "7");
    PanelType(3, "9");
    // Entry 2 of the list shown above is "Slippery".
    ASSERT_TRUE(G_PlatUserPick(Panel(6), 2));
    ASSERT_TRUE(G_PlatUserClick(Panel(11)));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    EXPECT_EQ(p->m_nStartFrame, 2);
    EXPECT_EQ(p->m_nEndFrame, 9);
    EXPECT_EQ(p->m_nRewindWait, 7);
    EXPECT_EQ(p->m_nBindMode, PLATFORM_BIND_SLIPPERY);
    EXPECT_EQ(p->m_bTopOnly, 1);
    // A platform on a slope may not move: the check boxes are taken, the frames are not.
    p->SetUsesSlope(1);
    // Selecting the same index again rebuilds the panel from the entity, which now uses a slope.
    G_SelectEditorEntity(g_EntityEditor.nSelected);
    ASSERT_TRUE(G_PlatUserClick(Panel(4)));
    // Start 2 and End 9 differ, so the slope rule refuses the Apply with one box.
    EXPECT_EQ(ApplyAnswering(0, 1),
              Texts{"Platforms which use slopes cannot be used as moving platforms.\nTo ensure the platform will not be "
                    "classified as moving, set the \"Start\" and \"End\" frames to the same value."});
    EXPECT_EQ(p->m_bLoop, 1);
    EXPECT_EQ(p->m_nEndFrame, 9);
    // Boxes is empty because TakeMessages, inside ApplyAnswering, has already forgotten the shown
    // boxes.
    EXPECT_EQ(Boxes().size(), 0u);
}

// szMessageStart is only a prefix of the expected box text. It is empty for an accepted row.
struct VelocityRow {
    const char* szText;
    bool bAccepted;
    const char* szMessageStart;
};

class BounceVelocity : public EntityPanel, public ::testing::WithParamInterface<VelocityRow> {};

// bAccepted chooses both the expected result (1 or 0) and the box count (0 or 1) for TypeAndApply.
TEST_P(BounceVelocity, IsCheckedForFormatAndRange) {
    auto* p = Show<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    const float fBefore = p->GetVelocity();
    const Texts boxes = TypeAndApply(6, GetParam().szText, GetParam().bAccepted ? 1 : 0, GetParam().bAccepted ? 0 : 1);
    if (GetParam().bAccepted) {
        EXPECT_TRUE(boxes.empty());
        // EXPECT_FLOAT_EQ is used because the typed text "0.3" is stored as the nearest float.
        EXPECT_FLOAT_EQ(p->GetVelocity(), 0.3f);
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        // rfind(prefix, 0) == 0 holds only when the box text starts with the prefix. This leaves
        // the range numbers in the message unchecked.
        EXPECT_EQ(boxes[0].rfind(GetParam().szMessageStart, 0), 0u) << boxes[0];
        // A refused value must leave the velocity exactly at its earlier float.
        EXPECT_EQ(p->GetVelocity(), fBefore);
    }
}

// 0.3 is accepted as the upper end, and 0.31 and -0.1 fall outside the range. "1" has no decimal
// point, so it fails the format check before any range check.
INSTANTIATE_TEST_SUITE_P(
    EntityPanel, BounceVelocity,
    ::testing::Values(VelocityRow{"0.3", true, ""},
                      VelocityRow{"0.31", false, "The \"Bounce velocity\" must be set between "},
                      VelocityRow{"-0.1", false, "The \"Bounce velocity\" must be set between "},
                      VelocityRow{"1", false, "Please enter a valid floating point value for the \"Bounce velocity\"."}));

// Velocity and peak are typed into separate edits and written by one Apply.
TEST_F(EntityPanel, BounceStoresANegativePeakAsZero) {
    auto* p = Show<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    EXPECT_EQ(Text(Panel(5)), "Jump:     Vel:");
    EXPECT_EQ(Text(Panel(10)), "Rewind (Suspend)");
    PanelType(6, "0.2");
    // -2.0 is accepted without a box; only the stored peak changes.
    EXPECT_TRUE(TypeAndApply(8, "-2.0", 1, 0).empty());
    EXPECT_EQ(p->GetPeak(), 0.0f);
    EXPECT_FLOAT_EQ(p->GetVelocity(), 0.2f);
}

// Controls 1, 3 and 4 hold the "Before" start, end and Loop. Controls 6, 8 and 9 hold the "After"
// start, end and Loop.
TEST_F(EntityPanel, CheckpointFramesAndTheirMessages) {
    auto* p = Show<CEntityCheckpoint>(ENTITY_TYPE_CHECKPOINT);
    EXPECT_EQ(PanelTexts(), (Texts{"Before:   Start:", "0", "End:", "0", "Loop", "After:      Start:", "0", "End:", "0",
                                   "Loop"}));
    PanelType(1, "1");
    PanelType(3, "3");
    PanelType(6, "10");
    EXPECT_EQ(TypeAndApply(8, "", 0), Texts{"Hit end frame has an invalid frame value."});
    EXPECT_EQ(p->m_Loops.nBeforeEnd, 0);  // nothing written before all four frames pass
    // The message calls the "Before" end frame "Begin end".
    EXPECT_EQ(TypeAndApply(3, "-3", 0), Texts{"Begin end frame has an invalid frame value."});
    PanelType(3, "3");
    // This ticks the "Before" Loop box, which the Apply below stores as bBeforeLoop 1.
    ASSERT_TRUE(G_PlatUserClick(Panel(4)));
    EXPECT_TRUE(TypeAndApply(8, "12", 1, 0).empty());
    EXPECT_EQ(p->m_Loops.nBeforeStart, 1);
    EXPECT_EQ(p->m_Loops.nBeforeEnd, 3);
    EXPECT_EQ(p->m_Loops.bBeforeLoop, 1);
    EXPECT_EQ(p->m_Loops.nAfterStart, 10);
    EXPECT_EQ(p->m_Loops.nAfterEnd, 12);
}

// The spawn lists hold both spawn points in set order: "start%ps" first, then "again%ps".
TEST_F(EntityPanel, DoorAndTeleportListTheSpawnPoints) {
    // A spawn point without a scene object shows as "Unknown Entity".
    m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, 0)->SetObjectIndex(-1);
    auto* pDoor = Show<CEntityDoor>(ENTITY_TYPE_DOOR);
    EXPECT_EQ(Text(Panel(10)), "Spawn At:");
    EXPECT_EQ(Items(Panel(11)), (Texts{"Unknown Entity", "again%ps"}));
    // The door was placed without a spawn target, so nothing is selected.
    EXPECT_EQ(Selection(Panel(11)), -1);
    EXPECT_EQ(Text(Panel(12)), "Requires Key?");
    // Entry 1 is "again%ps", whose index and object name the door stores.
    ASSERT_TRUE(G_PlatUserPick(Panel(11), 1));
    ASSERT_TRUE(G_PlatUserClick(Panel(12)));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    EXPECT_EQ(pDoor->GetSpawnIndex(), 1);
    EXPECT_STREQ(pDoor->GetSpawnName(), "again%ps");
    EXPECT_EQ(pDoor->m_bRequiresKey, 1);
    // Rebuilding the panel selects the stored spawn index again.
    G_SelectEditorEntity(g_EntityEditor.nSelected);
    EXPECT_EQ(Selection(Panel(11)), 1);

    // The teleport panel has four controls: the label, the spawn list, Invisible at 2 and Pipe
    // Enter at 3.
    auto* pTeleport = Show<CEntityTeleport>(ENTITY_TYPE_TELEPORT);
    EXPECT_EQ(PanelTexts(), (Texts{"Spawn At:", "", "Invisible?", "Pipe Enter?"}));
    EXPECT_EQ(Items(Panel(1)), (Texts{"Unknown Entity", "again%ps"}));
    // The entry without a name leaves the teleport without a target name.
    ASSERT_TRUE(G_PlatUserPick(Panel(1), 0));
    // Control 3 is the "Pipe Enter?" box.
    ASSERT_TRUE(G_PlatUserClick(Panel(3)));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    EXPECT_EQ(pTeleport->GetSpawnIndex(), 0);
    // Entry 0's spawn point has object index -1, so the teleport keeps the index but gets no name.
    EXPECT_EQ(pTeleport->GetSpawnName(), nullptr);
    EXPECT_EQ(pTeleport->IsPipeEnter(), 1);
    // Without a selection: no target.
    G_ComboSelect(Panel(1), -1);
    // With no entry selected, Apply still succeeds and stores -1.
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    EXPECT_EQ(pTeleport->GetSpawnIndex(), -1);
}

TEST_F(EntityPanel, ExitPointEmptiedSavesNoBlock) {
    auto* p = Show<CEntityExitPoint>(ENTITY_TYPE_EXIT_POINT);
    EXPECT_EQ(PanelTexts(), (Texts{"Map:", ""}));
    EXPECT_TRUE(TypeAndApply(1, "gardens_02", 1, 0).empty());
    EXPECT_STREQ(p->GetMapName(), "gardens_02");
    // 255 characters are refused, so the longest map name accepted is 254 characters. The earlier
    // name is kept.
    EXPECT_EQ(TypeAndApply(1, std::string(255, 'm'), 0), Texts{"\"Map\" must be less than 255 chars"});
    EXPECT_STREQ(p->GetMapName(), "gardens_02");
    EXPECT_TRUE(TypeAndApply(1, "", 1, 0).empty());
    ENTITY_PARAMS_TYPE* pBlock = nullptr;
    // nSize starts at 7 so that the test sees SaveParams write 0 back.
    uint16_t nSize = 7;
    // An emptied map name leaves nothing to save: the result is 1, with a null block and size 0.
    ASSERT_EQ(p->SaveParams(&pBlock, &nSize), 1);
    EXPECT_EQ(pBlock, nullptr);
    EXPECT_EQ(nSize, 0);
}

TEST_F(EntityPanel, GiveNeedsASelectedItem) {
    auto* p = Show<CEntityGive>(ENTITY_TYPE_GIVE);
    EXPECT_EQ(Text(Panel(0)), "Give:");
    EXPECT_EQ(Items(Panel(1)).size(), 19u);
    // Entry 3 is stored as item 3, so the item value equals the list position.
    ASSERT_TRUE(G_PlatUserPick(Panel(1), 3));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    EXPECT_EQ(p->GetItem(), 3);
    G_ComboSelect(Panel(1), -1);
    // The OK answer is queued before Apply, which raises the box itself.
    Answer(IDOK);
    EXPECT_EQ(G_OnEntityApply(), 0);
    // Boxes is read before TakeMessages forgets it, so that the caption can be checked as well.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].sText, "Please select a valid item to give the player.");
    EXPECT_EQ(Boxes()[0].sCaption, "Entity Editor");
    TakeMessages();
}

TEST_F(EntityPanel, HurtWantsADecimalValue) {
    auto* p = Show<CEntityHurt>(ENTITY_TYPE_HURT);
    EXPECT_EQ(PanelTexts(), (Texts{"Value:", "0.0", "Type:", "Points"}));
    EXPECT_EQ(Items(Panel(3)), (Texts{"Points", "Percentage", "Auto-kill"}));
    // "2" has no decimal point and is refused as a float.
    EXPECT_EQ(TypeAndApply(1, "2", 0), Texts{"Please enter a valid floating point value for the \"Hurt value\"."});
    // Entry 1 of the type list is "Percentage".
    ASSERT_TRUE(G_PlatUserPick(Panel(3), 1));
    EXPECT_TRUE(TypeAndApply(1, "2.5", 1, 0).empty());
    EXPECT_EQ(p->GetValue(), 2.5f);
    EXPECT_EQ(p->GetHurtType(), HURT_TYPE_PERCENTAGE);
}

// nControl is the panel index typed into: 1 is the rise speed, 3 the bubbles and 5 the extension.
struct FloatRow {
    size_t nControl;
    const char* szText;
    const char* szMessage;  // null: accepted
};

class FloatFields : public EntityPanel, public ::testing::WithParamInterface<FloatRow> {};

TEST_P(FloatFields, AreCheckedInTurn) {
    auto* p = Show<CEntityFloat>(ENTITY_TYPE_FLOAT);
    const FloatRow& row = GetParam();
    // A row with a message expects result 0 and one box. A null message expects result 1 and no
    // box.
    const Texts boxes = TypeAndApply(row.nControl, row.szText, row.szMessage ? 0 : 1, row.szMessage ? 1 : 0);
    if (row.szMessage) {
        EXPECT_EQ(boxes, Texts{row.szMessage});
    } else {
        EXPECT_TRUE(boxes.empty());
        if (row.nControl == 3) {
            // Only the bubble count is read back; std::to_string of counts 1 and 9999 gives
            // exactly the typed text.
            EXPECT_EQ(std::to_string(p->GetBubbles()), row.szText);
        }
    }
}

// Both bubble bounds are exclusive, so 0 and 10000 are refused and 1 and 9999 pass. "2.0" is
// refused as an integer, and "10" is refused as a float.
INSTANTIATE_TEST_SUITE_P(
    EntityPanel, FloatFields,
    ::testing::Values(FloatRow{1, "10", "Please enter a valid floating point value for the \"Rise speed\"."},
                      FloatRow{3, "0", "The value for \"Bubbles\" must be greater than 0 and less than 10000"},
                      FloatRow{3, "10000", "The value for \"Bubbles\" must be greater than 0 and less than 10000"},
                      FloatRow{3, "1", nullptr}, FloatRow{3, "9999", nullptr},
                      FloatRow{3, "2.0", "Please enter a valid integer value for the \"Bubbles\"."},
                      FloatRow{5, "", "Please enter a valid floating point value for the \"Extension\"."}));

// "Suck Up" starts ticked, so the click below turns it off and IsSuckUp reads 0.
TEST_F(EntityPanel, FloatSetsItsBubbles) {
    auto* p = Show<CEntityFloat>(ENTITY_TYPE_FLOAT);
    EXPECT_EQ(Text(Panel(6)), "Suck Up");
    EXPECT_TRUE(Checked(Panel(6)));
    PanelType(1, "0.125");
    PanelType(5, "2.000");
    ASSERT_TRUE(G_PlatUserClick(Panel(6)));
    // The four edits are applied together by this one Apply.
    EXPECT_TRUE(TypeAndApply(3, "40", 1, 0).empty());
    EXPECT_EQ(p->GetRiseSpeed(), 0.125f);
    EXPECT_EQ(p->GetExtension(), 2.0f);
    EXPECT_EQ(p->IsSuckUp(), 0);
    // The particle count follows the bubble count of 40.
    EXPECT_EQ(p->GetParticles()->GetCount(), 40u);
    // The rise distance is the box height plus the extension. For example, a box 1 unit tall with
    // extension 2.0 gives 3.0.
    EXPECT_FLOAT_EQ(p->GetRiseSettings().fMaxDistance, p->GetBox().max.y - p->GetBox().min.y + 2.0f);
}

// The breakable's fields are checked in panel order. Each refusal is followed by typing a valid
// value, so the next Apply reaches the next field.
TEST_F(EntityPanel, BreakableRefusalsAndHitPoints) {
    auto* p = Show<CEntityBreakable>(ENTITY_TYPE_BREAKABLE);
    EXPECT_EQ(Text(Panel(0)), "Chunks:   Count:");
    EXPECT_EQ(Items(Panel(5)), (Texts{"twinkle.tga", "gradient.tga", "airbubble.tga", "fireball.tga", "snowflake.tga"}));
    EXPECT_EQ(Text(Panel(6)), "Enable Dust");
    // 10001 is one above the chunk count range of 0 to 10000.
    EXPECT_EQ(TypeAndApply(1, "10001", 0), Texts{"\"Chunks Count\" must range from 0-10000"});
    PanelType(1, "12");
    // "12" has no decimal point, so the chunk scale is refused as not a float.
    EXPECT_EQ(TypeAndApply(3, "12", 0), Texts{"\"Chunks Scale\" must be a valid floating point value."});
    EXPECT_EQ(p->GetChunks().GetCount(), p->GetChunks().GetCount());
    // 10000.5 lies just above the scale range of 0.0 to 10000.0.
    EXPECT_EQ(TypeAndApply(3, "10000.5", 0), Texts{"\"Chunks Scale\" must range from 0.0-10000.0"});
    PanelType(3, "0.5");
    EXPECT_EQ(TypeAndApply(8, "x", 0), Texts{"\"Dust Count\" must be a valid integer."});
    PanelType(8, "3");
    EXPECT_EQ(TypeAndApply(10, "-1.0", 0), Texts{"\"Dust Scale\" must range from 0.0-10000.0"});
    PanelType(10, "1.5");
    // A hit point value of 0 is refused; it must be at least 1.
    EXPECT_EQ(TypeAndApply(12, "0", 0), Texts{"\"Hit Points\" must be greater than zero."});
    // Entry 3 of the sprite list is "fireball.tga".
    ASSERT_TRUE(G_PlatUserPick(Panel(5), 3));
    EXPECT_TRUE(TypeAndApply(12, "4", 1, 0).empty());
    EXPECT_EQ(p->GetMaxHitPoints(), 4);
    // Applying sets the current hit points to the new maximum and leaves the breakable intact.
    EXPECT_EQ(p->GetHitPoints(), 4);
    EXPECT_EQ(p->GetState(), BREAKABLE_INTACT);
    // The chunk and dust counts are the 12 and 3 typed during the refusals.
    EXPECT_EQ(p->GetChunks().GetCount(), 12u);
    EXPECT_EQ(p->GetDust().GetCount(), 3u);
}

TEST_F(EntityPanel, SwitchEventsUnder128Characters) {
    auto* p = Show<CEntitySwitch>(ENTITY_TYPE_SWITCH);
    EXPECT_EQ(PanelTexts(), (Texts{"Off Event", "", "On Event", "", "Start On?"}));
    // 127 characters are the most an event takes, since 128 is refused.
    PanelType(1, std::string(127, 'f'));
    // The "Off" text of 127 characters passes, so the 128-character "On" text is the one refused.
    EXPECT_EQ(TypeAndApply(3, std::string(128, 'n'), 0), Texts{"\"On Event\" must be less than 128 chars"});
    // Both edits now hold 128 characters and the "Off" message comes, so "Off Event" is checked
    // before "On Event".
    EXPECT_EQ(TypeAndApply(1, std::string(128, 'f'), 0), Texts{"\"Off Event\" must be less than 128 chars"});
    PanelType(1, std::string(127, 'f'));
    ASSERT_TRUE(G_PlatUserClick(Panel(4)));
    // IsOn is read before Apply so the test can show that Apply leaves it unchanged.
    const uint8_t bOn = p->IsOn();
    EXPECT_TRUE(TypeAndApply(3, "lights_on", 1, 0).empty());
    EXPECT_EQ(std::string(p->GetOffEvent()), std::string(127, 'f'));
    EXPECT_STREQ(p->GetOnEvent(), "lights_on");
    EXPECT_EQ(p->IsStartOn(), 1);
    EXPECT_EQ(p->IsOn(), bOn);  // the state follows at the next reset
}

TEST_F(EntityPanel, TriggerEvent) {
    auto* p = Show<CEntityTrigger>(ENTITY_TYPE_TRIGGER);
    EXPECT_EQ(PanelTexts(), (Texts{"Event:", ""}));
    EXPECT_TRUE(TypeAndApply(1, "open_gate", 1, 0).empty());
    EXPECT_STREQ(p->GetEvent(), "open_gate");
    // 255 characters are refused, and the event set earlier stays.
    EXPECT_EQ(TypeAndApply(1, std::string(255, 'e'), 0), Texts{"\"Event\" must be less than 255 chars"});
    EXPECT_STREQ(p->GetEvent(), "open_gate");
    EXPECT_TRUE(TypeAndApply(1, "", 1, 0).empty());
    // An emptied event text leaves the trigger with a null event.
    EXPECT_EQ(p->GetEvent(), nullptr);
}

// The cutscene panel has 11 controls. Index 1 is the camera list, 3 and 5 the start and end keys,
// 7 the message frame, 9 the message text and 10 the list of message lines.
TEST_F(EntityPanel, CutsceneMessagesByEnterAndDelete) {
    auto* p = Show<CEntityCutscene>(ENTITY_TYPE_CUTSCENE);
    EXPECT_EQ(PanelTexts(), (Texts{"Camera:", "No Cameras Found", "Keys:  Start:", "0", "End:", "0", "Msg:   Frame:",
                                   "0", "Text:", "", ""}));
    // The camera list is disabled while it shows "No Cameras Found".
    EXPECT_FALSE(G_PlatIsWindowEnabled(Panel(1)));
    PanelType(7, "5");
    PanelType(9, "hello");
    // Enter is pressed and released in the text edit. The line "Frame: F | text" is added and both
    // edits are emptied.
    ASSERT_TRUE(G_PlatUserKey(Panel(9), VK_RETURN, false));
    ASSERT_TRUE(G_PlatUserKey(Panel(9), VK_RETURN, true));
    EXPECT_EQ(ListItems(Panel(10)), Texts{"Frame: 5 | hello"});
    EXPECT_EQ(Text(Panel(7)), "");
    EXPECT_EQ(Text(Panel(9)), "");
    // An empty text adds nothing; a bad frame is refused.
    ASSERT_TRUE(G_PlatUserKey(Panel(9), VK_RETURN, true));
    // "1.5" is not a whole frame, so the next Enter raises one box and adds no line. The OK for
    // that box is queued first.
    PanelType(7, "1.5");
    PanelType(9, "bye");
    Answer(IDOK);
    ASSERT_TRUE(G_PlatUserKey(Panel(9), VK_RETURN, true));
    EXPECT_EQ(TakeMessages(), Texts{"\"Message Frame\" invalid value."});
    // The text "bye" survived the refusal, so only the frame needs typing again.
    PanelType(7, "12");
    ASSERT_TRUE(G_PlatUserKey(Panel(9), VK_RETURN, true));
    EXPECT_EQ(ListItems(Panel(10)), (Texts{"Frame: 5 | hello", "Frame: 12 | bye"}));
    ASSERT_TRUE(G_PlatUserPick(Panel(10), 1));
    ASSERT_TRUE(G_PlatUserKey(Panel(10), VK_DELETE, true));
    EXPECT_EQ(ListItems(Panel(10)), Texts{"Frame: 5 | hello"});
    PanelType(3, "2");
    EXPECT_EQ(TypeAndApply(5, "", 0), Texts{"\"End Frame\" has an invalid value."});
    // The start key is already 2 after the refused Apply, so it is written before the end frame is
    // checked.
    EXPECT_EQ(p->GetStartKey(), 2);
    EXPECT_TRUE(TypeAndApply(5, "8", 1, 0).empty());
    ASSERT_EQ(p->GetMessageCount(), 1);
    EXPECT_EQ(p->GetMessage(0)->nFrame, 5);
    EXPECT_STREQ(p->GetMessage(0)->text.CStr(), "hello");
    // With no cameras, the camera index is -1.
    EXPECT_EQ(p->GetCameraIndex(), -1);
    // Shown again, the messages come back as lines.
    G_SelectEditorEntity(g_EntityEditor.nSelected);
    // The message kept by the entity is listed again when the panel is rebuilt.
    EXPECT_EQ(ListItems(Panel(10)), Texts{"Frame: 5 | hello"});
}

TEST_F(EntityPanel, GuideTextKeepsItsLineBreaks) {
    auto* p = Show<CEntityGuide>(ENTITY_TYPE_GUIDE);
    EXPECT_EQ(PanelTexts(), (Texts{"Text:", ""}));
    // Text typed with "\r\n" is stored as typed.
    EXPECT_TRUE(TypeAndApply(1, "Hello\r\nthere", 1, 0).empty());
    EXPECT_STREQ(p->GetText(), "Hello\r\nthere");
    EXPECT_GT(p->GetPageCount(), 0);
    ASSERT_EQ(p->SetText("one\ntwo"), 1);
    G_SelectEditorEntity(g_EntityEditor.nSelected);
    // Text set on the entity with a bare "\n" shows in the edit with "\r\n".
    EXPECT_EQ(Text(Panel(1)), "one\r\ntwo");
}

TEST_F(EntityPanel, ParticleEmitterCountSizeAndDefaultScript) {
    auto* p = Show<CEntityParticleEmitter>(ENTITY_TYPE_PARTICLE_EMITTER);
    // Placed without a block, the emitter has no function: the sub-type list shows no selection.
    EXPECT_EQ(Selection(Item(IDC_ENTEDIT_SUBTYPE)), -1);
    EXPECT_EQ(ApplyAnswering(0, 1), Texts{"Please select a valid sub-type for this entity."});
    G_ComboSelect(Item(IDC_ENTEDIT_SUBTYPE), 0);
    EXPECT_EQ(Text(Panel(0)), "Particles: ");
    // "Points" comes before the five sprites. Entry 2 ("gradient.tga"), picked below, reads back
    // as sprite 1.
    EXPECT_EQ(Items(Panel(3)), (Texts{"Points", "twinkle.tga", "gradient.tga", "airbubble.tga", "fireball.tga",
                                      "snowflake.tga"}));
    EXPECT_EQ(Items(Panel(7)), (Texts{"None", "Alpha", "Screen"}));
    EXPECT_EQ(Items(Item(IDC_ENTEDIT_SUBTYPE)).size(), 5u);
    EXPECT_EQ(TypeAndApply(1, "", 0), Texts{"Please enter a value for \"Particle Count\""});
    // 10001 is above the particle count range of 0 to 10000.
    EXPECT_EQ(TypeAndApply(1, "10001", 0), Texts{"\"Particle Count\" requires a value from 0 to 10000"});
    PanelType(1, "10000");
    // This Apply fails on the size, 1000.5, which is above 1000.0.
    EXPECT_EQ(TypeAndApply(5, "1000.5", 0), Texts{"\"Particle Size\" requires a value from 0.0 to 1000.0"});
    // The count of 10000 is already stored, so the count is written before the size is checked.
    EXPECT_EQ(p->GetCount(), 10000);
    // Another function: asked, and the script becomes that function's default.
    Answer(IDYES);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_SUBTYPE), 2));
    EXPECT_EQ(TakeMessages(), Texts{"Generate default entity script for this type?"});
    char szDefault[512] = {};
    // The default script for function 2 is built into a 512-byte buffer.
    ASSERT_EQ(G_ParticleGenerateDefScript(2, szDefault, sizeof(szDefault)), 1);
    // The panel holds at most 511 characters of the default script.
    EXPECT_EQ(Text(Panel(8)), std::string(szDefault).substr(0, 511));
    // Answering No keeps the function-2 script in the edit while the function changes to 1.
    Answer(IDNO);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_SUBTYPE), 1));
    TakeMessages();
    EXPECT_EQ(Text(Panel(8)), std::string(szDefault).substr(0, 511));
    ASSERT_TRUE(G_PlatUserPick(Panel(3), 2));
    // Entry 1 ("Alpha") reads back as blend 2.
    ASSERT_TRUE(G_PlatUserPick(Panel(7), 1));
    EXPECT_TRUE(TypeAndApply(5, "2.5", 1, 0).empty());
    EXPECT_EQ(p->GetSubType(), 1);
    EXPECT_EQ(p->GetSize(), 2.5f);
    EXPECT_EQ(p->GetSprite(), 1);
    EXPECT_EQ(p->GetBlend(), 2);
    EXPECT_EQ(p->IsReady(), 1);
}

TEST_F(EntityPanel, ShooterCountAndDamage) {
    auto* p = Show<CEntityShooter>(ENTITY_TYPE_SHOOTER);
    EXPECT_EQ(Text(Panel(0)), "Shooters: ");
    EXPECT_EQ(Text(Panel(6)), "Damage: ");
    // 17 is one above the shooter count range of 0 to 16.
    EXPECT_EQ(TypeAndApply(1, "17", 0), Texts{"\"Shooter Count\" requires a value from 0 to 16"});
    PanelType(1, "16");
    EXPECT_EQ(TypeAndApply(7, "", 0), Texts{"Please enter a value for \"Shooter Damage\""});
    // 65536 is accepted but reads back as damage 0, and 65537 reads back as 1. The damage is kept
    // modulo 65536.
    EXPECT_TRUE(TypeAndApply(7, "65536", 1, 0).empty());
    EXPECT_EQ(p->GetDamage(), 0);
    EXPECT_TRUE(TypeAndApply(7, "65537", 1, 0).empty());
    EXPECT_EQ(p->GetDamage(), 1);
    // The count of 16 typed earlier is written by the later Applies.
    EXPECT_EQ(p->GetCount(), 16);
}

TEST_F(EntityPanel, EnemySpawnChecksRebindsAndSpawns) {
    auto* p = Show<CEntityEnemySpawn>(ENTITY_TYPE_ENEMY_SPAWN);
    G_ComboSelect(Item(IDC_ENTEDIT_SUBTYPE), 0);
    EXPECT_EQ(Text(Panel(0)), "Spawn Distance:");
    EXPECT_EQ(Text(Panel(7)), "Respawn?");
    // The item list has 20 entries, starting with "Random Item".
    EXPECT_EQ(Items(Panel(9)).size(), 20u);
    EXPECT_EQ(Items(Panel(9))[0], "Random Item");
    // "10" has no decimal point and is refused as a float.
    EXPECT_EQ(TypeAndApply(4, "10", 0), Texts{"Spawn distance must be a floating point value."});
    PanelType(4, "12.5");
    EXPECT_EQ(TypeAndApply(5, "2.5", 0), Texts{"Respawn time must be an integer value."});
    // The distance of 12.5 is stored even though the respawn time of "2.5" was refused, so the
    // distance is written first.
    EXPECT_EQ(p->GetSpawnDistance(), 12.5f);
    PanelType(5, "3000");
    // 254 characters are refused, so the parameters take at most 253 characters.
    EXPECT_EQ(TypeAndApply(6, std::string(254, 'p'), 0), Texts{"\"Params\" must be less than 254 chars"});
    // A new kind: Yes fills that kind's default text; Apply binds it and spawns.
    Answer(IDYES);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_SUBTYPE), 4));
    EXPECT_EQ(TakeMessages(), Texts{"Generate default enemy parameters for this type?"});
    char szDefault[512] = {};
    // The panel must show exactly the defaults built for kind 4.
    ASSERT_EQ(G_GetEnemyDefaultParams(4, szDefault, sizeof(szDefault)), 1);
    EXPECT_EQ(Text(Panel(6)), szDefault);
    // Entry 3 gives a fixed item with id 2; entry 0 is "Random Item".
    ASSERT_TRUE(G_PlatUserPick(Panel(9), 3));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    EXPECT_EQ(p->GetKind(), 4);
    EXPECT_STREQ(p->GetParamText(), szDefault);
    EXPECT_EQ(p->GetRespawnDelay(), 3000u);
    EXPECT_EQ(p->GetFixedItem(), 1u);
    EXPECT_EQ(p->GetItemId(), 2u);
    EXPECT_NE(p->GetKindData(), nullptr);
    EXPECT_NE(p->GetFuncs()->pfnSpawn, nullptr);
    // Every kind in turn, shooting kinds included: each rebind releases the old kind (ASan watches).
    for (int nKind = 0; nKind < 16; ++nKind) {
        // Answering No keeps the parameter text while each kind is picked and applied.
        Answer(IDNO);
        ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_SUBTYPE), nKind)) << nKind;
        TakeMessages();
        EXPECT_TRUE(ApplyAnswering(1, 0).empty()) << nKind;
        EXPECT_EQ(p->GetKind(), nKind);
    }
}

// The shooting kinds register a touch point for their shot when they spawn; rebinding the host to another
// kind must take it back. Their profiles are written into a temporary profile folder.
TEST_F(EntityPanel, RebindingAShootingKindLeavesNoTouchPointBehind) {
    // The profiles are written into a temporary folder, and g_pszProfileDir is pointed at it in
    // the "Z:" form with backslashes. The scene files below are saved under the same form.
    vxtest::TempDir profiles;
    // The old profile folder is kept so it can be copied back at the end of the test.
    const std::string sOldDir = g_pszProfileDir;
    std::string sWin = "Z:" + profiles.Path();
    std::replace(sWin.begin(), sWin.end(), '/', '\\');
    G_StrCopy(sWin.c_str(), g_pszProfileDir, SHELL_DIR_SIZE - 1);
    // A local pool of 64 textures replaces the game's pool during the test and is put back at the
    // end.
    CTexturePool textures{64};
    CTexturePool* pOldTextures = g_pGameTexturePool;
    g_pGameTexturePool = &textures;
    for (uint8_t nKind : {ENEMY_KIND_SWAMP_MONSTER, ENEMY_KIND_LIONHEAD}) {
        std::vector<modeltest::ObjectSpec> objects;
        // Each part of a kind becomes one object, named after the part, with a single position key
        // at the origin.
        for (const std::string& sPart : enemytest::KindParts(nKind)) {
            modeltest::ObjectSpec o;
            o.sName = sPart;
            o.posKeys.push_back(VX_VECTOR_KEY_TYPE{0, 0, 0, 0});
            objects.push_back(o);
        }
        modeltest::Scene scene({}, {modeltest::QuadMesh()}, objects, enemytest::LAST_FRAME);
        // Levels 1 to 3 of both kinds are written, each from the same scene.
        for (int nLevel = 1; nLevel <= 3; ++nLevel) {
            const std::string sFile = enemytest::KindFile(nKind, nLevel);
            // The folder named by the file's first path segment must exist before the scene is
            // saved.
            std::filesystem::create_directories(profiles.File(sFile.substr(0, sFile.find('/'))));
            std::string sPath = "Z:" + profiles.File(sFile);
            std::replace(sPath.begin(), sPath.end(), '/', '\\');
            ASSERT_EQ(1, G_V3DSaveScene(sPath.c_str(), scene.Get()));
        }
    }
    auto* p = Show<CEntityEnemySpawn>(ENTITY_TYPE_ENEMY_SPAWN);
    // The touch points are cleared so that only those made by the rebinds below are counted.
    G_ClearTouchPoints();
    // This counts the slots 0 to 15 that are in use (nId ≥ 0) and whose nArg1 is this host entity.
    const auto hostPoints = [p]() {
        int n = 0;
        for (int32_t i = 0; i < 16; ++i)
            if (G_GetTouchPoint(i)->nId >= 0 && G_GetTouchPoint(i)->nArg1 == reinterpret_cast<uintptr_t>(p)) ++n;
        return n;
    };
    const auto rebind = [this](int nKind) {
        Answer(IDNO);
        ASSERT_TRUE(G_PlatUserPick(Item(IDC_ENTEDIT_SUBTYPE), nKind));
        TakeMessages();
        EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    };
    rebind(ENEMY_KIND_SWAMP_MONSTER);
    EXPECT_EQ(hostPoints(), 1);
    // Moving from one shooting kind to another still leaves one point, so the old kind's point was
    // taken back.
    rebind(ENEMY_KIND_LIONHEAD);
    EXPECT_EQ(hostPoints(), 1);
    // Binding the same kind again leaves 1 point, not 2.
    rebind(ENEMY_KIND_LIONHEAD);
    EXPECT_EQ(hostPoints(), 1);
    // Kind 0 registers no touch point, so the count falls to 0.
    rebind(0);
    EXPECT_EQ(hostPoints(), 0);
    G_ClearTouchPoints();
    // Each loaded profile's model is destroyed in place and then freed through the memory manager,
    // like its data. Every slot is then reset.
    for (auto& kind : g_EnemyProfiles) {
        for (PROFILE_TYPE& slot : kind) {
            if (slot.pModel) {
                slot.pModel->~CModel();
                G_GetMemoryManager()->Free(slot.pModel);
            }
            G_GetMemoryManager()->Free(slot.pData);
            slot = {};
        }
    }
    g_pGameTexturePool = pOldTextures;
    G_StrCopy(sOldDir.c_str(), g_pszProfileDir, SHELL_DIR_SIZE - 1);
}

TEST_F(EntityPanel, LockedAreaAndTypesWithoutParameters) {
    Select(ENTITY_TYPE_LOCKED_AREA);
    // The locked area's panel shows its own text, which differs from the one used by the types
    // below.
    EXPECT_EQ(Text(g_EntityEditor.hPanel), "No parameters for this entity.");
    EXPECT_TRUE(PanelControls().empty());
    // A panel without controls still applies with result 1 and no box.
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    Select(ENTITY_TYPE_CLIMB);
    EXPECT_EQ(Text(g_EntityEditor.hPanel), "This entity has no parameters.");
    Select(ENTITY_TYPE_SPAWN_POINT);
    EXPECT_EQ(Text(g_EntityEditor.hPanel), "This entity has no parameters.");
    EXPECT_TRUE(PanelControls().empty());
}

// How many controls each type's panel holds (types 1 to 20).
constexpr size_t kPanelSizes[] = {13, 0, 2, 0, 4, 10, 2, 7, 13, 4, 13, 9, 13, 11, 10, 2, 2, 11, 0, 5};

// An entity type whose panel shows floats: the list entry its sub-type list takes (-1: left alone) and the
// other fields its Apply needs.
struct KeptPanelRow {
    // nSubType is the sub-type entry to select, or -1 to leave the list alone.
    int nType;
    int nSubType;
    // Each pair is a control index and the text typed into it, so that Apply passes before the
    // decimals are set.
    std::vector<std::pair<size_t, std::string>> fields;
};

class PanelKeptFloats : public EntityPanel, public ::testing::WithParamInterface<KeptPanelRow> {
protected:
    // The parameter block is copied into a vector and freed. A null block with size 0 gives an
    // empty vector.
    std::vector<uint8_t> SavedParams() {
        ENTITY_PARAMS_TYPE* pParams = nullptr;
        uint16_t nSize = 0;
        EXPECT_EQ(Shown()->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
        std::vector<uint8_t> a(pParams, pParams + nSize);
        if (pParams) G_GetMemoryManager()->Free(pParams);
        return a;
    }
};

// Every decimal field of the panel is given 0.29 (0.289999992 as a float) and applied; the panel shown
// again from the entity and applied once more, touching nothing, leaves the parameter block as it was
// (each field read back 0.289).
TEST_P(PanelKeptFloats, ApplyWithoutAChangeKeepsTheFloats) {
    const KeptPanelRow& row = GetParam();
    Select(row.nType);
    // G_ComboSelect is used here, not a user pick, so no question is asked.
    if (row.nSubType >= 0) G_ComboSelect(Item(IDC_ENTEDIT_SUBTYPE), row.nSubType);
    for (const auto& f : row.fields) PanelType(f.first, f.second);
    int nDecimals = 0;
    for (PLAT_HWND h : PanelControls()) {
        // Only enabled controls whose current text G_PanelValueType rates as 1 are given "0.29".
        if (G_PanelValueType(Text(h)) != 1 || !G_PlatIsWindowEnabled(h)) continue;
        ASSERT_TRUE(G_PlatUserType(h, "0.29"));
        ++nDecimals;
    }
    // A row with no decimal field would prove nothing, so at least one is required.
    ASSERT_GT(nDecimals, 0);
    ASSERT_TRUE(ApplyAnswering(1, 0).empty());
    const std::vector<uint8_t> aApplied = SavedParams();
    // Selecting another type and then this one again rebuilds the panel from the stored floats.
    Select(ENTITY_TYPE_LOCKED_AREA);
    Select(row.nType);
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    // The second Apply, with no edits, must produce the same bytes as the first.
    EXPECT_EQ(SavedParams(), aApplied);
}

// Float and Breakable need a count typed, the emitter needs a sub-type and a count, the shooter a
// count and damage, and the enemy spawn a sub-type and a respawn time.
INSTANTIATE_TEST_SUITE_P(
    EntityPanel, PanelKeptFloats,
    ::testing::Values(KeptPanelRow{ENTITY_TYPE_HURT, -1, {}}, KeptPanelRow{ENTITY_TYPE_FLOAT, -1, {{3, "30"}}},
                      KeptPanelRow{ENTITY_TYPE_BOUNCE, -1, {}}, KeptPanelRow{ENTITY_TYPE_BREAKABLE, -1, {{1, "20"}}},
                      KeptPanelRow{ENTITY_TYPE_PARTICLE_EMITTER, 0, {{1, "50"}}},
                      KeptPanelRow{ENTITY_TYPE_SHOOTER, -1, {{1, "4"}, {7, "9"}}},
                      KeptPanelRow{ENTITY_TYPE_ENEMY_SPAWN, 1, {{5, "1500"}}}));

// Types 1 to 20 are each shown. The type label must match the entity's type name, and the control
// count must match kPanelSizes[nType - 1].
TEST_F(EntityPanel, EveryPanelRemovesExactlyWhatItMade) {
    for (int nType = 1; nType <= 20; ++nType) {
        Select(nType);
        EXPECT_EQ(Text(Item(IDC_ENTEDIT_TYPE)), Shown()->GetTypeName());
        EXPECT_EQ(PanelControls().size(), kPanelSizes[nType - 1]) << nType;
        // The entity's own destroy call must remove every control its panel made.
        Shown()->EditorDestroyPanel(g_EntityEditor.hPanel);
        EXPECT_TRUE(PanelControls().empty()) << nType;
    }
    Select(ENTITY_TYPE_CUTSCENE);
    // Hiding the editor while a panel is shown also empties the panel.
    ASSERT_EQ(G_HideEntityEditor(), 1);
    EXPECT_TRUE(PanelControls().empty());
}

// Each type is given values and applied, the map is saved, and a new entity set is built from the
// saved file to read the values back.
TEST_F(EntityPanel, EveryTypeSurvivesASaveAndReload) {
    const auto apply = [this](int nType, const std::vector<std::pair<size_t, std::string>>& fields) {
        Select(nType);
        for (const auto& f : fields) PanelType(f.first, f.second);
        EXPECT_TRUE(ApplyAnswering(1, 0).empty()) << nType;
    };
    // Start and end are both 3, so the platform does not move.
    apply(ENTITY_TYPE_PLATFORM, {{1, "3"}, {3, "3"}, {10, "6"}});
    apply(ENTITY_TYPE_BOUNCE, {{6, "0.250"}, {8, "4.000"}, {12, "5"}});
    apply(ENTITY_TYPE_CHECKPOINT, {{1, "1"}, {3, "2"}, {6, "3"}, {8, "4"}});
    // Entry 1 is "again%ps", and control 8 is the door's "After" end frame, read back as
    // m_Loops.nAfterEnd.
    Select(ENTITY_TYPE_DOOR);
    ASSERT_TRUE(G_PlatUserPick(Panel(11), 1));
    PanelType(8, "9");
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    apply(ENTITY_TYPE_EXIT_POINT, {{1, "gardens_02"}});
    Select(ENTITY_TYPE_TELEPORT);
    // The spawn points keep their objects in this test, so entry 0 is "start%ps". Control 2 is
    // "Invisible?".
    ASSERT_TRUE(G_PlatUserPick(Panel(1), 0));
    ASSERT_TRUE(G_PlatUserClick(Panel(2)));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    Select(ENTITY_TYPE_GIVE);
    ASSERT_TRUE(G_PlatUserPick(Panel(1), 4));
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    apply(ENTITY_TYPE_HURT, {{1, "7.5"}});
    apply(ENTITY_TYPE_FLOAT, {{1, "0.2"}, {3, "30"}, {5, "1.5"}});
    apply(ENTITY_TYPE_BREAKABLE, {{1, "20"}, {12, "6"}});
    apply(ENTITY_TYPE_SWITCH, {{1, "off_ev"}, {3, "on_ev"}});
    apply(ENTITY_TYPE_TRIGGER, {{1, "trig_ev"}});
    Select(ENTITY_TYPE_CUTSCENE);
    // One message line is added with Enter before the keys are typed and applied.
    PanelType(9, "hi");
    ASSERT_TRUE(G_PlatUserKey(Panel(9), VK_RETURN, true));
    PanelType(3, "1");
    PanelType(5, "9");
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    apply(ENTITY_TYPE_GUIDE, {{1, "Line one\r\nLine two"}});
    Select(ENTITY_TYPE_PARTICLE_EMITTER);
    G_ComboSelect(Item(IDC_ENTEDIT_SUBTYPE), 0);
    PanelType(1, "50");
    PanelType(5, "3.0");
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());
    apply(ENTITY_TYPE_SHOOTER, {{1, "4"}, {5, "2.0"}, {7, "9"}});
    Select(ENTITY_TYPE_ENEMY_SPAWN);
    G_ComboSelect(Item(IDC_ENTEDIT_SUBTYPE), 1);
    PanelType(4, "7.5");
    PanelType(5, "1500");
    EXPECT_TRUE(ApplyAnswering(1, 0).empty());

    // The map is written with the "mapsave" command to the file that MapFile(".vmp") names.
    SaveWithCommand();
    VMP_FILE_TYPE data = {};
    ASSERT_EQ(G_LoadVMP(MapFile(".vmp").c_str(), &data), 1);
    CEntitySet set;
    // This set is built separately from the editor's set, over the same model, so only saved
    // values can reach it.
    ASSERT_EQ(set.CreateFromVMP(&data, m_pMap->GetModel()), 1);
    // The file data is freed once the set is built; the set is read afterwards.
    G_FreeVMP(&data);
    const auto of = [&set](int nType) { return set.GetTypeEntity(nType, 0); };
    auto* pPlatform = static_cast<CEntityPlatform*>(of(ENTITY_TYPE_PLATFORM));
    EXPECT_EQ(pPlatform->m_nStartFrame, 3);
    EXPECT_EQ(pPlatform->m_nRewindWait, 6);
    auto* pBounce = static_cast<CEntityBounce*>(of(ENTITY_TYPE_BOUNCE));
    EXPECT_FLOAT_EQ(pBounce->GetVelocity(), 0.25f);
    EXPECT_FLOAT_EQ(pBounce->GetPeak(), 4.0f);
    EXPECT_EQ(pBounce->m_nRewindWait, 5);
    EXPECT_EQ(static_cast<CEntityCheckpoint*>(of(ENTITY_TYPE_CHECKPOINT))->m_Loops.nAfterEnd, 4);
    auto* pDoor = static_cast<CEntityDoor*>(of(ENTITY_TYPE_DOOR));
    EXPECT_EQ(pDoor->m_Loops.nAfterEnd, 9);
    EXPECT_STREQ(pDoor->GetSpawnName(), "again%ps");
    EXPECT_STREQ(static_cast<CEntityExitPoint*>(of(ENTITY_TYPE_EXIT_POINT))->GetMapName(), "gardens_02");
    auto* pTeleport = static_cast<CEntityTeleport*>(of(ENTITY_TYPE_TELEPORT));
    EXPECT_STREQ(pTeleport->GetSpawnName(), "start%ps");
    EXPECT_EQ(pTeleport->IsInvisible(), 1);
    EXPECT_EQ(static_cast<CEntityGive*>(of(ENTITY_TYPE_GIVE))->GetItem(), 4);
    EXPECT_EQ(static_cast<CEntityHurt*>(of(ENTITY_TYPE_HURT))->GetValue(), 7.5f);
    auto* pFloat = static_cast<CEntityFloat*>(of(ENTITY_TYPE_FLOAT));
    EXPECT_FLOAT_EQ(pFloat->GetRiseSpeed(), 0.2f);
    EXPECT_EQ(pFloat->GetBubbles(), 30u);
    EXPECT_EQ(pFloat->GetExtension(), 1.5f);
    auto* pBreakable = static_cast<CEntityBreakable*>(of(ENTITY_TYPE_BREAKABLE));
    EXPECT_EQ(pBreakable->GetMaxHitPoints(), 6);
    EXPECT_EQ(pBreakable->GetChunks().GetCount(), 20u);
    auto* pSwitch = static_cast<CEntitySwitch*>(of(ENTITY_TYPE_SWITCH));
    EXPECT_STREQ(pSwitch->GetOffEvent(), "off_ev");
    EXPECT_STREQ(pSwitch->GetOnEvent(), "on_ev");
    EXPECT_STREQ(static_cast<CEntityTrigger*>(of(ENTITY_TYPE_TRIGGER))->GetEvent(), "trig_ev");
    auto* pCutscene = static_cast<CEntityCutscene*>(of(ENTITY_TYPE_CUTSCENE));
    EXPECT_EQ(pCutscene->GetEndKey(), 9);
    ASSERT_EQ(pCutscene->GetMessageCount(), 1);
    EXPECT_STREQ(pCutscene->GetMessage(0)->text.CStr(), "hi");
    EXPECT_STREQ(static_cast<CEntityGuide*>(of(ENTITY_TYPE_GUIDE))->GetText(), "Line one\r\nLine two");
    auto* pEmitter = static_cast<CEntityParticleEmitter*>(of(ENTITY_TYPE_PARTICLE_EMITTER));
    EXPECT_EQ(pEmitter->GetCount(), 50);
    EXPECT_EQ(pEmitter->GetSize(), 3.0f);
    auto* pShooter = static_cast<CEntityShooter*>(of(ENTITY_TYPE_SHOOTER));
    EXPECT_EQ(pShooter->GetCount(), 4);
    EXPECT_EQ(pShooter->GetDamage(), 9);
    auto* pEnemy = static_cast<CEntityEnemySpawn*>(of(ENTITY_TYPE_ENEMY_SPAWN));
    EXPECT_EQ(pEnemy->GetSpawnDistance(), 7.5f);
    EXPECT_EQ(pEnemy->GetRespawnDelay(), 1500u);
    EXPECT_EQ(pEnemy->GetKind(), 1);
    // The separately built set is freed here, since the fixture frees only the editor's map.
    set.Free();
}

}  // namespace
