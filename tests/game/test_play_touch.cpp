// Touch points: the 16 slots, the callback test against a box, and removal by a stale record.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/play/play_touch.h"

namespace {

// The callbacks are bare function pointers, so recorded calls go to a file-scope vector.
std::vector<std::pair<uintptr_t, uintptr_t>> s_aCalls;

void Record(uintptr_t a, uintptr_t b) { s_aCalls.emplace_back(a, b); }
// A second function, so slots taken by the failed request could be told apart from Record's.
void Other(uintptr_t, uintptr_t) {}

class PlayTouch : public ::testing::Test {
protected:
    void SetUp() override {
        // The touch table is global; clearing it here lets every test start with all 16 slots
        // free.
        G_ClearTouchPoints();
        s_aCalls.clear();
    }
    void TearDown() override { G_ClearTouchPoints(); }

    // Spans x and z from -1 to 1 and y from 0 to 2.
    const CAABB m_Box = CAABB(CVector3(-1, 0, -1), CVector3(1, 2, 1));
};

TEST_F(PlayTouch, SlotsAreTakenInOrderAndTheSeventeenthRequestGetsMinusOne) {
    for (int i = 0; i < TOUCH_POINT_COUNT; ++i) {
        const TOUCH_POINT_TYPE p = G_AddTouchPoint(Record, static_cast<uintptr_t>(i), 1);
        EXPECT_EQ(i, p.nId);
        // A new point starts at the origin until its position is set.
        EXPECT_EQ(CVector3(0, 0, 0), p.vPosition);
    }
    const TOUCH_POINT_TYPE full = G_AddTouchPoint(Other, 99, 1);
    EXPECT_EQ(TOUCH_POINT_FREE, full.nId);
    // The full table was left as it was: no slot went to Other.
    for (int i = 0; i < TOUCH_POINT_COUNT; ++i) EXPECT_EQ(Record, G_GetTouchPoint(i)->pfnCallback) << i;

    // A freed slot is the next one taken.
    const TOUCH_POINT_TYPE five = *G_GetTouchPoint(5);
    // Removal takes a copy of the live record; the freed slot 5 is then the lowest free one.
    G_RemoveTouchPoint(&five);
    EXPECT_EQ(5, G_AddTouchPoint(Other, 0, 0).nId);
}

TEST_F(PlayTouch, CallsBackEveryPointInsideTheBoxInSlotOrderWithPointerSizedArguments) {
    int host = 0;
    const uintptr_t nHost = reinterpret_cast<uintptr_t>(&host);
    const TOUCH_POINT_TYPE a = G_AddTouchPoint(Record, nHost, 1);
    const TOUCH_POINT_TYPE b = G_AddTouchPoint(Record, 7, 2);
    // A slot with a null callback counts as taken but is skipped during processing.
    const TOUCH_POINT_TYPE c = G_AddTouchPoint(nullptr, 8, 3);  // no callback: never called
    const TOUCH_POINT_TYPE d = G_AddTouchPoint(Record, 9, 4);
    G_SetTouchPointPosition(a.nId, CVector3(0, 1, 0));
    G_SetTouchPointPosition(b.nId, CVector3(5, 1, 0));  // outside
    G_SetTouchPointPosition(c.nId, CVector3(0, 1, 0));
    // The corner lies on the box's upper bounds and is still called, so the test includes its
    // edges.
    G_SetTouchPointPosition(d.nId, CVector3(1, 2, 1));  // on the corner: inside

    G_ProcessTouchPointsInBox(m_Box);
    // Two passes give the same calls twice: processing leaves the points in place.
    G_ProcessTouchPointsInBox(m_Box);
    const std::vector<std::pair<uintptr_t, uintptr_t>> expected = {{nHost, 1}, {9, 4}, {nHost, 1}, {9, 4}};
    EXPECT_EQ(expected, s_aCalls);

    s_aCalls.clear();
    G_SetTouchPointPosition(a.nId, CVector3(0, 3, 0));  // moved out
    G_ProcessTouchPointsInBox(m_Box);
    EXPECT_EQ((std::vector<std::pair<uintptr_t, uintptr_t>>{{9, 4}}), s_aCalls);
}

TEST_F(PlayTouch, OutOfRangeIdsAreIgnored) {
    const TOUCH_POINT_TYPE a = G_AddTouchPoint(Record, 1, 1);
    G_SetTouchPointPosition(a.nId, CVector3(0, 1, 0));
    // 16 equals TOUCH_POINT_COUNT, the first id past the table.
    for (int32_t nId : {-1, 16, 1000}) {
        G_SetTouchPointPosition(nId, CVector3(9, 9, 9));
        TOUCH_POINT_TYPE bad = a;
        bad.nId = nId;
        G_RemoveTouchPoint(&bad);
        EXPECT_EQ(nullptr, G_GetTouchPoint(nId));
    }
    G_RemoveTouchPoint(nullptr);
    // The null record and the bad ids left slot 0's id and position untouched.
    EXPECT_EQ(0, G_GetTouchPoint(0)->nId);
    EXPECT_EQ(CVector3(0, 1, 0), G_GetTouchPoint(0)->vPosition);
}

TEST_F(PlayTouch, AFormerOwnersRecordDoesNotFreeASlotTakenAgainAfterAClear) {
    const TOUCH_POINT_TYPE old = G_AddTouchPoint(Record, 100, 1);
    G_ClearTouchPoints();  // level start
    const TOUCH_POINT_TYPE now = G_AddTouchPoint(Record, 200, 1);
    ASSERT_EQ(old.nId, now.nId);

    // old shares its slot id with now but carries nArg1 100 against 200, and removal leaves the
    // live slot alone.
    G_RemoveTouchPoint(&old);
    EXPECT_EQ(now.nId, G_GetTouchPoint(now.nId)->nId);
    EXPECT_EQ(200u, G_GetTouchPoint(now.nId)->nArg1);

    G_RemoveTouchPoint(&now);
    // Removing the current record frees the slot and clears its callback.
    EXPECT_EQ(TOUCH_POINT_FREE, G_GetTouchPoint(now.nId)->nId);
    EXPECT_EQ(nullptr, G_GetTouchPoint(now.nId)->pfnCallback);
}

}  // namespace
