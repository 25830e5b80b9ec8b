// Guide: its text block and pages, the talk flag, the looping animation, drawing the guide model's six parts,
// a guide profile that fails to load, copies and damaged blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "game/entities/ent_guide.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// The guide profile as the gameplay would hold it: a model made in memory and a frame range.
struct GuideProfile {
    // The model FakeGuideModel hands out while bLoaded is set; SetUp points it at m_guideModel,
    // which is built from kGuideObjects.
    CModel* pModel = nullptr;
    // What FakeGuideLoaded reports; a test clears it to make FakeGuideModel return null, or to
    // make a build call FakeGuideLoad.
    bool bLoaded = true;
    // The value FakeGuideLoad returns: 1 also marks the profile loaded, while any other value,
    // such as VXC_RESULT_OUT_OF_MEMORY, is returned and leaves the profile unloaded.
    int nLoadResult = 1;
    // Counts FakeGuideLoad calls, so a test can see how many builds had to load the profile.
    int nLoads = 0;
    // The range FakeGuideRange writes out: 0 to 59 unless a test narrows it before building.
    int32_t nFirst = 0;
    int32_t nLast = 59;
};
// The service table holds plain function pointers, so the fakes reach the fixture's profile
// through this pointer. SetUp sets it before any build and TearDown clears it, so a fake called
// outside a test would dereference null.
GuideProfile* g_pProfile = nullptr;

uint8_t FakeGuideLoaded() { return g_pProfile->bLoaded ? 1 : 0; }
// The call is counted even when it fails. Only a result of 1 sets bLoaded, so after a failed load
// the next build loads again.
int FakeGuideLoad() {
    ++g_pProfile->nLoads;
    if (g_pProfile->nLoadResult == 1) g_pProfile->bLoaded = true;
    return g_pProfile->nLoadResult;
}
// Null while unloaded, which is how a test makes the guide's Draw fail.
CModel* FakeGuideModel() { return g_pProfile->bLoaded ? g_pProfile->pModel : nullptr; }
// Never fails; the range comes straight from the profile.
int FakeGuideRange(int32_t* pFirst, int32_t* pLast) {
    *pFirst = g_pProfile->nFirst;
    *pLast = g_pProfile->nLast;
    return 1;
}

// The profile model's objects, deliberately not in drawing order.
const std::vector<std::string> kGuideObjects = {
    "body", "glow", "wing_bottomright", "wing_topleft", "extra", "wing_bottomleft", "wing_topright"};

// Adds a second in-memory model for the guide and a service table whose guide entries read
// m_profile, on top of the map and entity set shared through EntityTest.
class GuideTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        m_pGuideScene.reset(enttest::MakeScene(kGuideObjects, 2));
        // An ASSERT here ends SetUp early, so a model that fails to build stops the test before
        // any services are installed.
        ASSERT_EQ(m_guideModel.CreateFromV3D(m_pGuideScene->Get(), &m_pool, false), VXC_RESULT_OK);
        m_profile.pModel = &m_guideModel;
        g_pProfile = &m_profile;
        // Value-initialised, so every entry not set below is null.
        ENTITY_SERVICES_TYPE table{};
        table.pfnIsGuideProfileLoaded = &FakeGuideLoaded;
        table.pfnLoadGuideProfile = &FakeGuideLoad;
        table.pfnGetGuideModel = &FakeGuideModel;
        table.pfnGetGuideRange = &FakeGuideRange;
        G_SetEntityServices(&table);
    }
    void TearDown() override {
        // The set is freed while the services are still installed. Only then are the table and the
        // profile pointer cleared and the base fixture torn down.
        m_set.Free();
        G_SetEntityServices(nullptr);
        g_pProfile = nullptr;
        EntityTest::TearDown();
    }

    // Builds a map whose only object and placement carry the guide's name, and returns the first
    // guide of the built set.
    CEntityGuide* BuildOne(std::vector<uint8_t> params) {
        Build({"fairy%gd"}, {GuidePlacement(std::move(params))});
        return First<CEntityGuide>(ENTITY_TYPE_GUIDE);
    }
    static Placement GuidePlacement(std::vector<uint8_t> params) {
        Placement p;
        p.sName = "fairy%gd";
        p.nType = ENTITY_TYPE_GUIDE;
        p.params = std::move(params);
        p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
        return p;
    }

    std::unique_ptr<modeltest::Scene> m_pGuideScene;
    CModel m_guideModel;
    GuideProfile m_profile;
};

// n, the text and its terminator, a zero byte.
std::vector<uint8_t> GuideBlock(const std::string& sText) {
    // Example: "hi" gives n = 3 and the eight bytes 3 0 0 0 'h' 'i' 0 0, so a block is always n +
    // 5 bytes long.
    std::vector<uint8_t> b;
    enttest::PutI32(b, static_cast<int32_t>(sText.size() + 1));
    b.insert(b.end(), sText.begin(), sText.end());
    b.push_back(0);
    // This extra zero after the counted terminator leaves one byte past 4 + n.
    b.push_back(0);
    return b;
}

// Overwrites the first four bytes with n, lowest byte first, so the block must hold at least four
// bytes.
std::vector<uint8_t> WithLength(std::vector<uint8_t> b, uint32_t n) {
    for (int k = 0; k < 4; ++k) b[static_cast<size_t>(k)] = static_cast<uint8_t>(n >> (8 * k));
    return b;
}

struct PagesRow {
    const char* szName;
    std::string sText;
    std::vector<std::string> pages;
};

class GuidePages : public GuideTest, public ::testing::WithParamInterface<PagesRow> {};

// Each row's text is built into one guide. The test checks the page count, each page by index, and
// both indices just outside 0 .. count - 1, which must give null.
TEST_P(GuidePages, TextSplitsIntoPagesAtBars) {
    CEntityGuide* pGuide = BuildOne(GuideBlock(GetParam().sText));
    ASSERT_EQ(pGuide->GetPageCount(), static_cast<int32_t>(GetParam().pages.size()));
    for (size_t i = 0; i < GetParam().pages.size(); ++i) {
        EXPECT_STREQ(pGuide->GetPage(static_cast<int32_t>(i)), GetParam().pages[i].c_str());
    }
    EXPECT_EQ(pGuide->GetPage(-1), nullptr);
    EXPECT_EQ(pGuide->GetPage(pGuide->GetPageCount()), nullptr);
}

// Spaces, newlines and CR LF stay inside a page. An empty text, or one made only of bars, gives
// zero pages, and "|a||b|" gives just "a" and "b".
INSTANTIATE_TEST_SUITE_P(
    Texts, GuidePages,
    ::testing::Values(PagesRow{"ThreeParts",
                               "Hello there|  two words\nnext line |c",
                               {"Hello there", "  two words\nnext line ", "c"}},
                      PagesRow{"NoBar", "just one page\r\nwith a break", {"just one page\r\nwith a break"}},
                      PagesRow{"Empty", "", {}}, PagesRow{"BarsOnly", "||", {}},
                      PagesRow{"ConsecutiveBarsGiveNoEmptyPage", "|a||b|", {"a", "b"}}),
    [](const ::testing::TestParamInfo<PagesRow>& info) { return std::string(info.param.szName); });

struct LengthRow {
    const char* szName;
    std::vector<uint8_t> block;
    const char* szText;  // null: no text
};

class GuideLength : public GuideTest, public ::testing::WithParamInterface<LengthRow> {};

// A null szText means the guide must hold no text, a zero length and no pages; otherwise the text
// read must match.
TEST_P(GuideLength, TextIsReadOnlyWhenItLiesInTheBlock) {
    CEntityGuide* pGuide = BuildOne(GetParam().block);
    if (!GetParam().szText) {
        EXPECT_EQ(pGuide->GetText(), nullptr);
        EXPECT_EQ(pGuide->GetTextLength(), 0);
        EXPECT_EQ(pGuide->GetPageCount(), 0);
    } else {
        ASSERT_NE(pGuide->GetText(), nullptr);
        EXPECT_STREQ(pGuide->GetText(), GetParam().szText);
    }
}

// n = 5 counts a terminator that is not there, and 4 + 5 ends exactly at the block's end. The
// guide keeps the first n - 1 = 4 characters and ends them with a zero itself.
std::vector<uint8_t> Unterminated() {
    std::vector<uint8_t> b = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'};  // n = size - 4, no terminator
    return b;
}

// With "hi" the block is 8 bytes long. n = 4 ends at byte 8 and is read; n = 5 would need a ninth
// byte and is refused, as are 0 and 0xFFFFFFFF. A four-byte block has a length but no room for
// text.
INSTANTIATE_TEST_SUITE_P(
    Blocks, GuideLength,
    ::testing::Values(LengthRow{"Good", GuideBlock("hi"), "hi"},
                      LengthRow{"LengthZero", WithLength(GuideBlock("hi"), 0), nullptr},
                      LengthRow{"LengthAllOnes", WithLength(GuideBlock("hi"), 0xFFFFFFFFu), nullptr},
                      LengthRow{"LengthOnePastTheBlock", WithLength(GuideBlock("hi"), 5), nullptr},
                      LengthRow{"LengthToTheBlocksEnd", WithLength(GuideBlock("hi"), 4), "hi"},
                      LengthRow{"UnterminatedIsTerminated", Unterminated(), "abcd"},
                      LengthRow{"FourBytes", {3, 0, 0, 0}, nullptr}),
    [](const ::testing::TestParamInfo<LengthRow>& info) { return std::string(info.param.szName); });

// The saved size is 4 + n + 1, with n = text length + 1. So 64994 characters give 4 + 64995 + 1 =
// 65000 bytes, the largest size stored, and 64995 characters give 65001, which SaveParams refuses.
TEST_F(GuideTest, SavesTheBlockAndRefusesOneOver65000Bytes) {
    CEntityGuide* pGuide = BuildOne(GuideBlock("a|b"));
    ENTITY_PARAMS_TYPE* p = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pGuide->SaveParams(&p, &nSize), VXC_RESULT_OK);
    // The saved block matches GuideBlock byte for byte, trailing zero included, and the caller
    // releases it through the memory manager.
    EXPECT_EQ(std::vector<uint8_t>(p, p + nSize), GuideBlock("a|b"));
    G_GetMemoryManager()->Free(p);

    // Exactly 65000 bytes: stored with that size; one more character: refused, nothing handed out.
    ASSERT_EQ(pGuide->SetText(std::string(64994, 'x').c_str()), VXC_RESULT_OK);
    ASSERT_EQ(pGuide->SaveParams(&p, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(nSize, 65000);
    // The terminator sits right after the 4-byte length and the 64994 characters.
    EXPECT_EQ(p[4 + 64994], 0);
    G_GetMemoryManager()->Free(p);
    ASSERT_EQ(pGuide->SetText(std::string(64995, 'x').c_str()), VXC_RESULT_OK);
    EXPECT_EQ(pGuide->SaveParams(&p, &nSize), VXC_RESULT_FAILED);
    // A refused save hands out a null block and a size of 0.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(nSize, 0);

    // With no text the save succeeds and hands out nothing.
    ASSERT_EQ(pGuide->SetText(nullptr), VXC_RESULT_OK);
    ASSERT_EQ(pGuide->SaveParams(&p, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(nSize, 0);
}

// A build raises the talk flag and ResetAll does not. Once cleared, the flag stays cleared over a
// reset and is set again only when the set is built anew.
TEST_F(GuideTest, TalksOncePerBuild) {
    CEntityGuide* pGuide = BuildOne(GuideBlock("hello"));
    EXPECT_EQ(pGuide->IsTalkPending(), 1);
    pGuide->SetTalkPending(0);
    m_set.ResetAll();
    EXPECT_EQ(pGuide->IsTalkPending(), 0);
    Build({"fairy%gd"}, {GuidePlacement(GuideBlock("hello"))});
    EXPECT_EQ(First<CEntityGuide>(ENTITY_TYPE_GUIDE)->IsTalkPending(), 1);
}

// The frame steps once at least 34 ms have passed since the last step, 33 being too few, and wraps
// from nLast back to nFirst. With the range 2 .. 4 the pairs read 2 3, 3 4, 4 2, 2 3, and this
// holds even with the guide marked far.
TEST_F(GuideTest, AnimationLoopsOverTheProfilesRangeEvenWhenFar) {
    m_profile.nFirst = 2;
    m_profile.nLast = 4;
    CEntityGuide* pGuide = BuildOne(GuideBlock("hi"));
    // Reset puts the frame at the range's first frame, 2.
    pGuide->Reset();
    pGuide->SetNearView(0);
    EXPECT_EQ(pGuide->GetFrame(), 2);
    std::vector<int32_t> frames;
    for (int i = 0; i < 4; ++i) {
        enttest::EntityTest::Advance(33);  // not more than 1/30 s: no step
        pGuide->Update();
        frames.push_back(pGuide->GetFrame());
        enttest::EntityTest::Advance(1);
        pGuide->Update();
        frames.push_back(pGuide->GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 3, 3, 4, 4, 2, 2, 3}));
}

// With nFirst = 1 each part is drawn at frame 1. Object 4 of the guide model, "extra", is never
// drawn.
TEST_F(GuideTest, DrawsTheSixPartsInOrderAtThePlaceholdersCentre) {
    m_profile.nFirst = 1;
    CEntityGuide* pGuide = BuildOne(GuideBlock("hi"));
    pGuide->Reset();
    ASSERT_EQ(pGuide->Cull(nullptr, nullptr), VXC_RESULT_OK);
    ASSERT_EQ(pGuide->Draw(), VXC_RESULT_OK);
    const std::vector<int32_t> order = {3, 6, 5, 2, 1, 0};  // wing tl, tr, bl, br, glow, body in the model
    ASSERT_EQ(m_recorded.records.size(), order.size());
    // Every part is drawn at the centre of the map object the guide was placed on: object 0 at
    // frame 0.
    const CVector3 centre = m_model.GetObjectAABB(0, 0).GetCenter();
    for (size_t i = 0; i < order.size(); ++i) {
        const VX_DRAW_RECORD_TYPE& r = m_recorded.records[i];
        EXPECT_EQ(r.pModel, &m_guideModel);
        EXPECT_EQ(r.nObject, order[i]);
        EXPECT_EQ(r.nFrame, 1);
        EXPECT_EQ(r.pOptions, m_pMap->GetDrawOptions());
        EXPECT_FLOAT_EQ(r.position.x, centre.x);
        EXPECT_FLOAT_EQ(r.position.y, centre.y);
        EXPECT_FLOAT_EQ(r.position.z, centre.z);
    }
    // Not visible: nothing drawn; without the guide model: 0.
    m_recorded.records.clear();
    // With visibility off, Draw succeeds without drawing anything.
    pGuide->SetVisible(0);
    EXPECT_EQ(pGuide->Draw(), VXC_RESULT_OK);
    m_profile.bLoaded = false;
    // Visibility is still off here, so a missing guide model fails Draw whether or not the guide
    // is visible.
    EXPECT_EQ(pGuide->Draw(), VXC_RESULT_FAILED);
    EXPECT_TRUE(m_recorded.records.empty());
}

// A profile that reports itself unloaded is loaded during the build. A failed load's code becomes
// the build's result, and the set is left unbuilt.
TEST_F(GuideTest, AProfileThatFailsToLoadFailsTheBuildWithItsCode) {
    m_profile.bLoaded = false;
    m_profile.nLoadResult = VXC_RESULT_OUT_OF_MEMORY;
    // The map model holds only the guide's object and the map data holds one guide placement; both
    // are built by hand here rather than through BuildOne.
    m_pScene.reset(enttest::MakeScene({"fairy%gd"}));
    ASSERT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
    m_pData = std::make_unique<enttest::MapData>(std::vector<Placement>{GuidePlacement(GuideBlock("hi"))});
    EXPECT_EQ(m_set.CreateFromVMP(m_pData->Get(), &m_model), VXC_RESULT_OUT_OF_MEMORY);
    EXPECT_FALSE(m_set.IsBuilt());
    // Loaded on first need, once.
    m_profile.nLoadResult = 1;
    // Two loads in all: one for the failed build and one for this first good build. The second
    // good build finds the profile loaded and does not load it again.
    ASSERT_EQ(m_set.CreateFromVMP(m_pData->Get(), &m_model), VXC_RESULT_OK);
    ASSERT_EQ(m_set.CreateFromVMP(m_pData->Get(), &m_model), VXC_RESULT_OK);
    EXPECT_EQ(m_profile.nLoads, 2);
}

// Assigning a set gives the copy its own text buffer and page pointers, with the same contents.
TEST_F(GuideTest, ACopyHasItsOwnTextAndPages) {
    CEntityGuide* pGuide = BuildOne(GuideBlock("one|two"));
    CEntitySet copy;
    copy = m_set;
    const auto* pCopy = static_cast<CEntityGuide*>(copy.GetTypeEntity(ENTITY_TYPE_GUIDE, 0));
    ASSERT_NE(pCopy->GetText(), nullptr);
    EXPECT_NE(pCopy->GetText(), pGuide->GetText());
    EXPECT_STREQ(pCopy->GetText(), "one|two");
    ASSERT_EQ(pCopy->GetPageCount(), 2);
    EXPECT_NE(pCopy->GetPage(1), pGuide->GetPage(1));
    EXPECT_STREQ(pCopy->GetPage(1), "two");
}

// Shared damaged-block runs on a well-formed guide block, and on copies of it whose length is 0 or
// all ones.
TEST_F(GuideTest, DamagedBlocksLoad) {
    enttest::RunAllDamaged("fairy%gd", ENTITY_TYPE_GUIDE, GuideBlock("a|bc"));
    enttest::RunDamaged("fairy%gd", ENTITY_TYPE_GUIDE, WithLength(GuideBlock("a|bc"), 0));
    enttest::RunDamaged("fairy%gd", ENTITY_TYPE_GUIDE, WithLength(GuideBlock("a|bc"), 0xFFFFFFFFu));
}

}  // namespace
