// A weapon key and Jump tapped in the last tick before she is placed somewhere new: the taps' releases, which
// the control reads at its next tick, belong to the place they were made, but Jump let go stays armed there. Played on the real control tick and world
// step with the demo's maps: a new map from the console ("mapplay", "mapedit"), and a Spawn Point a Teleport
// or a Door puts her at.
#include <functional>
#include <string>

#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

struct Placement {
    const char* szName;
    std::function<void(Playthrough*)> place;  // she is put somewhere new, and play goes on there
};

void PrintTo(const Placement& c, std::ostream* pOut) { *pOut << c.szName; }

class PlaythroughHeldTaps : public Playthrough, public ::testing::WithParamInterface<Placement> {
public:
    bool InPlay(const char* szMap) { return Until(szMap, [this, szMap] { return InPlayOn(szMap); }, 800); }
};

const Placement kPlacements[] = {
    {"AnotherMapPlayed",
     [](Playthrough* t) {
         ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "bonus_01"));
         ASSERT_TRUE(static_cast<PlaythroughHeldTaps*>(t)->InPlay("bonus_01"));
     }},
    {"AnotherMapEdited",
     [](Playthrough* t) {
         ASSERT_EQ(1, g_pFuncManager->Execute("mapedit", "bonus_01"));
         ASSERT_TRUE(static_cast<PlaythroughHeldTaps*>(t)->InPlay("bonus_01"));
     }},
    {"ASpawnPointReached", [](Playthrough*) { ASSERT_EQ(1, G_MoveCharacterToSpawn(1)); }},
};

TEST_P(PlaythroughHeldTaps, KeysTappedJustBeforeAreForgottenAndJumpStaysArmed) {
    int32_t nSpawn = -1;
    PlayMapAtSpawn("gardens_02", "out%ps", &nSpawn);
    if (HasFatalFailure()) return;
    g_Inventory.aOwned[ITEM_MAGIC_SHOT] = 1;
    Turns(5);
    ASSERT_EQ(ITEM_MACE, g_Character.nWeapon);
    ASSERT_EQ(CHARACTER_STAND, g_Character.nAction);
    const int nNext = g_aKeyBindings[INPUT_ACTION_NEXT_WEAPON];
    const int nJump = g_aKeyBindings[INPUT_ACTION_JUMP];
    ASSERT_EQ(0, (nNext | nJump) & 0x6000) << "Next Weapon and Jump bound to keys";
    // Down and up between two turns: this tick saw them held (she jumps), their releases wait for the next.
    KeyDown(nNext);
    KeyUp(nNext);
    KeyDown(nJump);
    KeyUp(nJump);
    Step();
    ASSERT_EQ(ITEM_MACE, g_Character.nWeapon);
    ASSERT_EQ(CHARACTER_JUMP, g_Character.nAction);
    GetParam().place(this);
    if (HasFatalFailure()) return;
    Turns(10);
    EXPECT_EQ(ITEM_MACE, g_Character.nWeapon);
    // The keys themselves still work there: Jump let go is armed, and its first press jumps.
    ASSERT_TRUE(Until("standing", [] { return g_Character.nAction == CHARACTER_STAND; }, 300));
    KeyDown(nJump);
    Turns(2);
    EXPECT_EQ(CHARACTER_JUMP, g_Character.nAction) << "Jump's first press after the placing";
    KeyUp(nJump);
    KeyDown(nNext);
    Turns(2);
    KeyUp(nNext);
    Turns(2);
    EXPECT_EQ(ITEM_MAGIC_SHOT, g_Character.nWeapon);
}

INSTANTIATE_TEST_SUITE_P(Placements, PlaythroughHeldTaps, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.szName); });

}  // namespace
