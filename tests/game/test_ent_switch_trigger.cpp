// Switch and Trigger: flips at most once a second, the events they run, the drawn frame, start-on at the
// next reset, their blocks, and damaged blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/entities/ent_switch_trigger.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Builds a block of SWITCH_PARAMS_SIZE zero bytes. Byte 0 holds the start-on flag, the off event
// name starts at byte 1 and the on event name starts at 1 + SWITCH_EVENT_SIZE. Any name shorter
// than its field is left terminated by the zero fill.
std::vector<uint8_t> SwitchBlock(uint8_t bStartOn, const std::string& sOff, const std::string& sOn) {
    std::vector<uint8_t> b(SWITCH_PARAMS_SIZE, 0);
    b[0] = bStartOn;
    std::copy(sOff.begin(), sOff.end(), b.begin() + 1);
    std::copy(sOn.begin(), sOn.end(), b.begin() + 1 + SWITCH_EVENT_SIZE);
    return b;
}

// The length byte counts the name plus its terminator, and one more zero byte follows. For
// "stepped" that gives 8, the seven letters, 0, 0: ten bytes, and SaveParams gives back exactly
// these bytes.
std::vector<uint8_t> TriggerBlock(const std::string& sEvent) {
    std::vector<uint8_t> b;
    b.push_back(static_cast<uint8_t>(sEvent.size() + 1));
    b.insert(b.end(), sEvent.begin(), sEvent.end());
    b.push_back(0);
    b.push_back(0);
    return b;
}

Placement Marker(const std::string& sName, uint8_t nType, std::vector<uint8_t> params) {
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = std::move(params);
    // Every placement in these tests uses the same cells, so only the name, type and block differ
    // between them.
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
    return p;
}

// Each event runs testcmd with its own argument, and the tests compare enttest::g_commands against
// those arguments ("on", "off", "stepped").
const char kScript[] =
    "events:\n"
    "event lever_on\n"
    "{\n"
    "testcmd on\n"
    "}\n"
    "event lever_off\n"
    "{\n"
    "testcmd off\n"
    "}\n"
    "event stepped\n"
    "{\n"
    "testcmd stepped\n"
    "}\n";

class SwitchTriggerTest : public EntityTest {
protected:
    // Rebuilds the map with a single switch. It can be called several times in one test, as the
    // round-trip test does.
    CEntitySwitch* BuildSwitch(std::vector<uint8_t> block) {
        Build({"lever%sw"}, {Marker("lever%sw", ENTITY_TYPE_SWITCH, std::move(block))});
        // The old script set is destroyed before the new one is created, so only one
        // ScopedTriggers is ever alive on the map.
        m_pTriggers.reset();
        m_pTriggers = std::make_unique<enttest::ScopedTriggers>(m_pMap.get(), kScript);
        CEntitySwitch* pSwitch = First<CEntitySwitch>(ENTITY_TYPE_SWITCH);
        // Reset applies the start-on flag and starts the first second in which hits are ignored.
        pSwitch->Reset();
        pSwitch->Cull(nullptr, nullptr);
        return pSwitch;
    }
    // OnHit returns 1 even when the hit is ignored, as in the 999 ms test.
    static void Hit(CEntitySwitch* pSwitch) { EXPECT_EQ(pSwitch->OnHit(ENTITY_MSG_HIT, 0, nullptr), 1); }
    // Kept as a member so the script stays loaded after BuildSwitch returns, for the rest of the
    // test.
    std::unique_ptr<enttest::ScopedTriggers> m_pTriggers;
};

struct GapRow {
    uint64_t nGap;
    std::vector<std::string> commands;
};

class SwitchGap : public SwitchTriggerTest, public ::testing::WithParamInterface<GapRow> {};

// The first hit, 1001 ms after the reset, turns the switch on and runs "on". The second hit flips
// it back only when more than 1000 ms have passed: gaps of 600 and 1000 add nothing, while 1001
// adds "off".
TEST_P(SwitchGap, FlipsAtMostOnceASecond) {
    CEntitySwitch* pSwitch = BuildSwitch(SwitchBlock(0, "lever_off", "lever_on"));
    Advance(1001);
    Hit(pSwitch);
    Advance(GetParam().nGap);
    Hit(pSwitch);
    EXPECT_EQ(enttest::g_commands, GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(Gaps, SwitchGap,
                         ::testing::Values(GapRow{600, {"on"}}, GapRow{1000, {"on"}}, GapRow{1001, {"on", "off"}}));

// At 999 ms after Reset the one-second window is still open, so the switch stays off and no event
// runs.
TEST_F(SwitchTriggerTest, TheFirstHitWithinASecondOfAResetIsIgnored) {
    CEntitySwitch* pSwitch = BuildSwitch(SwitchBlock(0, "lever_off", "lever_on"));
    Advance(999);
    Hit(pSwitch);
    EXPECT_EQ(pSwitch->IsOn(), 0);
    EXPECT_TRUE(enttest::g_commands.empty());
}

// An empty on event runs no command, but the switch still turns on and is drawn at frame 1. The
// shadow record drawn afterwards uses that same frame.
TEST_F(SwitchTriggerTest, AnEmptyOnEventStillDrawsFrameOne) {
    CEntitySwitch* pSwitch = BuildSwitch(SwitchBlock(0, "lever_off", ""));
    EXPECT_EQ(pSwitch->Draw(), VXC_RESULT_OK);
    Advance(1001);
    Hit(pSwitch);
    EXPECT_EQ(pSwitch->IsOn(), 1);
    EXPECT_TRUE(enttest::g_commands.empty());
    EXPECT_EQ(pSwitch->Draw(), VXC_RESULT_OK);
    EXPECT_EQ(pSwitch->DrawShadow(), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 3u);
    EXPECT_EQ(m_recorded.records[0].nFrame, 0);
    EXPECT_EQ(m_recorded.records[1].nFrame, 1);
    EXPECT_EQ(m_recorded.records[2].nKind, VX_DRAW_RECORD_OBJECT_SHADOW);
    EXPECT_EQ(m_recorded.records[2].nFrame, 1);
}

TEST_F(SwitchTriggerTest, StartOnActsAtTheNextReset) {
    CEntitySwitch* pSwitch = BuildSwitch(SwitchBlock(1, "lever_off", "lever_on"));
    EXPECT_EQ(pSwitch->IsOn(), 1);
    // SetStartOn only stores the flag. The switch's state changes at the next Reset.
    pSwitch->SetStartOn(0);
    EXPECT_EQ(pSwitch->IsOn(), 1);
    pSwitch->Reset();
    EXPECT_EQ(pSwitch->IsOn(), 0);
}

TEST_F(SwitchTriggerTest, SwitchBlockRoundTripsAndLongEventsAreTerminated) {
    std::vector<uint8_t> block = SwitchBlock(1, "a", "b");
    CEntitySwitch* pSwitch = BuildSwitch(block);
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pSwitch->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), block);
    G_GetMemoryManager()->Free(pParams);

    std::vector<uint8_t> full(SWITCH_PARAMS_SIZE, 'x');
    // A block filled with 'x' has no zero byte, yet each name is cut to 127 characters within its
    // field.
    CEntitySwitch* pFull = BuildSwitch(full);
    EXPECT_EQ(std::string(pFull->GetOffEvent()).size(), 127u);
    EXPECT_EQ(std::string(pFull->GetOnEvent()).size(), 127u);

    // A three-byte block is shorter than a full switch block and is not read at all: start-on
    // stays 0 even though byte 0 is 1, and the on event is empty.
    CEntitySwitch* pShort = BuildSwitch({1, 'a', 'b'});
    EXPECT_EQ(pShort->IsStartOn(), 0);
    EXPECT_STREQ(pShort->GetOnEvent(), "");
}

TEST_F(SwitchTriggerTest, TriggerRunsOncePerReset) {
    Build({"step%tg"}, {Marker("step%tg", ENTITY_TYPE_TRIGGER, TriggerBlock("stepped"))});
    enttest::ScopedTriggers triggers(m_pMap.get(), kScript);
    CEntityTrigger* pTrigger = First<CEntityTrigger>(ENTITY_TYPE_TRIGGER);
    pTrigger->Reset();
    // A second touch returns OK but runs nothing until the trigger is Reset.
    EXPECT_EQ(pTrigger->OnTouch(0), VXC_RESULT_OK);
    EXPECT_EQ(pTrigger->OnTouch(0), VXC_RESULT_OK);
    EXPECT_EQ(enttest::g_commands, std::vector<std::string>{"stepped"});
    pTrigger->Reset();
    pTrigger->OnTouch(0);
    EXPECT_EQ(enttest::g_commands.size(), 2u);
    // Never drawn.
    EXPECT_EQ(pTrigger->Draw(), VXC_RESULT_OK);
    EXPECT_TRUE(m_recorded.records.empty());

    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pTrigger->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), TriggerBlock("stepped"));
    G_GetMemoryManager()->Free(pParams);

    // Assigning the set copies the trigger's event text. The copy has the same name at a different
    // address.
    CEntitySet copy;
    copy = m_set;
    const CEntityTrigger* pCopy = static_cast<CEntityTrigger*>(copy.GetTypeEntity(ENTITY_TYPE_TRIGGER, 0));
    EXPECT_STREQ(pCopy->GetEvent(), "stepped");
    EXPECT_NE(pCopy->GetEvent(), pTrigger->GetEvent());
}

struct TriggerBlockRow {
    std::vector<uint8_t> block;
    const char* szEvent;  // null: none
};

class TriggerBlocks : public SwitchTriggerTest, public ::testing::WithParamInterface<TriggerBlockRow> {};

// The length byte counts the bytes after it, and the name is read only when that many bytes are
// present. An empty block, a length of 0, or a length of 9 with two bytes behind it leave the
// event null.
TEST_P(TriggerBlocks, ReadANameOnlyWhenItFits) {
    Build({"step%tg"}, {Marker("step%tg", ENTITY_TYPE_TRIGGER, GetParam().block)});
    enttest::ScopedTriggers triggers(m_pMap.get(), kScript);
    CEntityTrigger* pTrigger = First<CEntityTrigger>(ENTITY_TYPE_TRIGGER);
    if (GetParam().szEvent) {
        EXPECT_STREQ(pTrigger->GetEvent(), GetParam().szEvent);
    } else {
        EXPECT_EQ(pTrigger->GetEvent(), nullptr);
    }
    pTrigger->Reset();
    pTrigger->OnTouch(0);
    // Only the "stepped" row names an event in kScript. "abc" loads, but touching it runs nothing.
    EXPECT_EQ(enttest::g_commands.size(), GetParam().szEvent && std::string(GetParam().szEvent) == "stepped" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, TriggerBlocks,
    ::testing::Values(TriggerBlockRow{{}, nullptr}, TriggerBlockRow{{0, 0}, nullptr},
                      TriggerBlockRow{{9, 's', 't'}, nullptr},
                      TriggerBlockRow{{8, 's', 't', 'e', 'p', 'p', 'e', 'd', 0}, "stepped"},
                      // No terminator inside the name: it is terminated after the bytes it has.
                      TriggerBlockRow{{3, 'a', 'b', 'c'}, "abc"}));

TEST_F(SwitchTriggerTest, DamagedBlocksLoad) {
    // Each type is run through enttest::RunAllDamaged, starting from a well-formed block.
    enttest::RunAllDamaged("lever%sw", ENTITY_TYPE_SWITCH, SwitchBlock(1, "lever_off", "lever_on"));
    enttest::RunAllDamaged("step%tg", ENTITY_TYPE_TRIGGER, TriggerBlock("stepped"));
}

}  // namespace
