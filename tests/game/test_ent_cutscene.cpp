// Cutscene: playing a map camera's keys once per reset, messages that hold the track until dismissed, its
// block round trip, the size limit of a save, and damaged or inconsistent blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "game/entities/ent_cutscene.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// One message of a cutscene block: the frame it is shown on and its text. An empty text is written
// as length 0 with no bytes.
struct Message {
    int32_t nFrame;
    std::string sText;
};

// Writes four 32-bit fields (start key, end key, message count, name length) as a 16-byte header,
// then the name, then a frame, a length and the text for each message. A stored length counts only
// the characters; the zero after a non-empty string is written but not counted. For (3, 4,
// "cam01", {{3, "hi"}, {4, "there"}}) the name ends at 22, the first text length sits at 26, the
// second at 37, and the block is 43 bytes long, which is where the patch offsets below come from.
std::vector<uint8_t> CutsceneBlock(int32_t nStart, int32_t nEnd, const std::string& sCamera,
                                   const std::vector<Message>& messages) {
    std::vector<uint8_t> b;
    enttest::PutI32(b, nStart);
    enttest::PutI32(b, nEnd);
    enttest::PutI32(b, static_cast<int32_t>(messages.size()));
    enttest::PutI32(b, static_cast<int32_t>(sCamera.size()));
    // An empty name adds neither bytes nor a terminator, so the first message follows the header
    // directly.
    if (!sCamera.empty()) {
        b.insert(b.end(), sCamera.begin(), sCamera.end());
        b.push_back(0);
    }
    for (const Message& m : messages) {
        enttest::PutI32(b, m.nFrame);
        enttest::PutI32(b, static_cast<int32_t>(m.sText.size()));
        if (!m.sText.empty()) {
            b.insert(b.end(), m.sText.begin(), m.sText.end());
            b.push_back(0);
        }
    }
    return b;
}

// Overwrites the four bytes at nAt with n, lowest byte first; nAt + 4 must not pass the end of b,
// since operator[] does no bounds check.
void PatchI32(std::vector<uint8_t>& b, size_t nAt, int32_t n) {
    for (int k = 0; k < 4; ++k) b[nAt + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * k));
}

// The current map is built from a scene with one track camera, "cam01", and holds the cutscene.
class CutsceneTest : public EntityTest {
protected:
    // Builds a scene with one camera and one cutscene placement, creates the map's geometry and
    // then the map from that scene, and returns the map's first cutscene, or null if none was
    // made. Reset and a Cull with no frustums run first, so the returned cutscene can be touched
    // at once.
    CEntityCutscene* BuildInMap(const std::vector<uint8_t>& block) {
        m_pScene.reset(enttest::MakeScene({"scene%cs", "cam01"}));
        VX_V3D_SCENE_TYPE* pScene = m_pScene->Get();
        auto* pCamera = static_cast<VX_V3D_CAMERA_TYPE*>(G_GetMemoryManager()->Alloc(sizeof(VX_V3D_CAMERA_TYPE)));
        pCamera->nName = 1;  // the string of the object "cam01"
        pCamera->fFOV = 45.0f;
        pCamera->fNear = 1.0f;
        pCamera->fFar = 100.0f;
        // The scene's only camera; the tests expect the cutscene's camera name to resolve against
        // it to index 0 for "cam01" and -1 for "cam02".
        pScene->pCameras = pCamera;
        pScene->nCameraCount = 1;
        Placement p;
        p.sName = "scene%cs";
        p.nType = ENTITY_TYPE_CUTSCENE;
        p.params = block;
        p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
        m_pData = std::make_unique<enttest::MapData>(std::vector<Placement>{p});
        EXPECT_EQ(m_pMap->M_CreateGeometry(m_pData->Get()), VXC_RESULT_OK);
        EXPECT_EQ(m_pMap->M_CreateFromScene("/nonexistent-folder/", pScene, m_pData->Get(), false), VXC_RESULT_OK);
        // With exactly one camera, a matching name can only give index 0.
        EXPECT_EQ(m_pMap->GetCameraCount(), 1);
        auto* pCutscene =
            static_cast<CEntityCutscene*>(m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_CUTSCENE, 0));
        if (pCutscene) {
            pCutscene->Reset();
            pCutscene->Cull(nullptr, nullptr);
        }
        return pCutscene;
    }
};

TEST_F(CutsceneTest, PlaysItsKeysAndFinishesPastTheEnd) {
    CEntityCutscene* pCut = BuildInMap(CutsceneBlock(10, 12, "cam01", {}));
    ASSERT_NE(pCut, nullptr);
    EXPECT_EQ(pCut->GetCameraIndex(), 0);
    // OnTouch answers 1 when it starts the track; the first frame is read before any Update.
    ASSERT_EQ(pCut->OnTouch(0), 1);
    std::vector<int32_t> frames = {pCut->GetFrame()};
    // The cap of ten frames makes a track that never finishes fail the comparison instead of
    // looping forever.
    while (!pCut->IsFinished() && frames.size() < 10) {
        pCut->Update();
        // A frame is kept only while the track runs, so the read after passing the end key is left
        // out and the list is exactly 10, 11, 12.
        if (!pCut->IsFinished()) frames.push_back(pCut->GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_TRUE(pCut->IsFinished());
    EXPECT_EQ(pCut->GetMessageText(), nullptr);
    // Once per reset.
    EXPECT_EQ(pCut->OnTouch(0), 0);
    // Reset rewinds the frame to the start key and allows one more start.
    pCut->Reset();
    EXPECT_EQ(pCut->GetFrame(), 10);
    EXPECT_EQ(pCut->OnTouch(0), 1);
}

TEST_F(CutsceneTest, AMessageHoldsTheTrackUntilDismissedAfterThirtyTicks) {
    CEntityCutscene* pCut = BuildInMap(CutsceneBlock(10, 12, "cam01", {{10, "hello"}, {11, "second"}}));
    // The message on the start frame shows as soon as the track starts.
    ASSERT_EQ(pCut->OnTouch(0), 1);
    EXPECT_STREQ(pCut->GetMessageText(), "hello");
    // Dismissing after each of the first 29 Updates is expected to be ignored: the message keeps
    // showing and the frame stays at 10.
    for (int t = 0; t < 29; ++t) {
        pCut->Update();
        pCut->DismissMessage();
    }
    EXPECT_EQ(pCut->IsShowing(), 1);
    EXPECT_EQ(pCut->GetFrame(), 10);
    pCut->Update();  // the 30th tick
    // Only from the 30th Update on does the message report ready, and the track still waits on
    // frame 10 until it is dismissed.
    EXPECT_EQ(pCut->IsReady(), 1);
    EXPECT_EQ(pCut->GetFrame(), 10);
    pCut->DismissMessage();
    // After the dismissal one Update moves to frame 11, whose message shows in turn.
    pCut->Update();
    EXPECT_EQ(pCut->GetFrame(), 11);
    EXPECT_STREQ(pCut->GetMessageText(), "second");
}

TEST_F(CutsceneTest, OfTwoMessagesOnOneFrameTheFirstShows) {
    // Both messages are on frame 11; the one that comes first in the block is expected to show,
    // and frame 10 has none.
    CEntityCutscene* pCut = BuildInMap(CutsceneBlock(10, 12, "cam01", {{11, "first"}, {11, "other"}}));
    ASSERT_EQ(pCut->OnTouch(0), 1);
    EXPECT_EQ(pCut->GetMessageText(), nullptr);
    pCut->Update();
    EXPECT_EQ(pCut->GetFrame(), 11);
    EXPECT_STREQ(pCut->GetMessageText(), "first");
}

TEST_F(CutsceneTest, ACameraNameMatchingNoCameraNeverStarts) {
    // "cam02" matches no camera in the scene, so the index stays -1 and a touch starts nothing.
    CEntityCutscene* pCut = BuildInMap(CutsceneBlock(10, 12, "cam02", {}));
    EXPECT_EQ(pCut->GetCameraIndex(), -1);
    EXPECT_EQ(pCut->OnTouch(0), 0);
}

TEST_F(CutsceneTest, EqualKeysStartAndEndAtOnce) {
    // With start equal to end, the single touch both starts the track and finishes it.
    CEntityCutscene* pCut = BuildInMap(CutsceneBlock(5, 5, "cam01", {}));
    EXPECT_EQ(pCut->OnTouch(0), 1);
    EXPECT_TRUE(pCut->IsFinished());
}

TEST_F(CutsceneTest, TheLastKeyACounterHoldsEndsTheTrack) {
    // The end key is the largest int32_t: one Update reaches it, and the next must finish the
    // track rather than carry the frame past the counter's range.
    CEntityCutscene* pCut = BuildInMap(CutsceneBlock(0x7FFFFFFE, 0x7FFFFFFF, "cam01", {}));
    ASSERT_EQ(pCut->OnTouch(0), 1);
    pCut->Update();
    EXPECT_EQ(pCut->GetFrame(), 0x7FFFFFFF);
    pCut->Update();
    EXPECT_TRUE(pCut->IsFinished());
}

TEST_F(CutsceneTest, ABlockWithANameAndTwoMessagesRoundTrips) {
    // The empty second text checks that a length of 0 with no bytes is written back the same way.
    const std::vector<uint8_t> block = CutsceneBlock(3, 40, "cam01", {{5, "one"}, {9, ""}});
    CEntityCutscene* pCut = BuildInMap(block);
    EXPECT_EQ(pCut->GetMessageCount(), 2);
    EXPECT_STREQ(pCut->GetCameraName(), "cam01");
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    // SaveParams hands back a block from the memory manager, which the caller frees.
    ASSERT_EQ(pCut->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), block);
    G_GetMemoryManager()->Free(pParams);

    CEntitySet copy;
    // Assigning the whole entity set copies the cutscene; the pointer check below requires the
    // copy's message array to be its own.
    copy = *m_pMap->GetEntitySet();
    const auto* pCopy = static_cast<CEntityCutscene*>(copy.GetTypeEntity(ENTITY_TYPE_CUTSCENE, 0));
    ASSERT_EQ(pCopy->GetMessageCount(), 2);
    EXPECT_STREQ(pCopy->GetMessage(0)->text.CStr(), "one");
    EXPECT_NE(pCopy->GetMessage(0), pCut->GetMessage(0));
}

// A cutscene whose texts have grown past what a block can hold.
class CBigCutscene : public CEntityCutscene {
public:
    // The 40000-character name and one 40000-character message make a block of 16 + 40001 + 8 +
    // 40001 = 80026 bytes, more than a uint16_t size can describe.
    void Grow() {
        const std::string sLong(40000, 'x');
        m_CameraName.Assign(sLong.c_str());
        M_AllocMessages(1);
        m_pMessages[0].text.Assign(sLong.c_str());
    }
};

TEST(CutsceneSave, ABlockAbove65535BytesIsRefused) {
    CBigCutscene cut;
    cut.Grow();
    // The cast only supplies a non-null starting value, together with nSize 7, so the test can see
    // a failed save reset both outputs.
    ENTITY_PARAMS_TYPE* pParams = reinterpret_cast<ENTITY_PARAMS_TYPE*>(&cut);
    uint16_t nSize = 7;
    EXPECT_EQ(cut.SaveParams(&pParams, &nSize), VXC_RESULT_FAILED);
    EXPECT_EQ(pParams, nullptr);
    EXPECT_EQ(nSize, 0);
}

// Keys read, no name, no messages.
void ExpectKeysOnly(CEntityCutscene* pCut, int32_t nStart, int32_t nEnd) {
    // An ASSERT in a void helper returns from the helper only; the calling test goes on.
    ASSERT_NE(pCut, nullptr);
    EXPECT_EQ(pCut->GetStartKey(), nStart);
    EXPECT_EQ(pCut->GetEndKey(), nEnd);
    EXPECT_EQ(pCut->GetMessageCount(), 0);
    // With no messages read, asking for message 0 gives null.
    EXPECT_EQ(pCut->GetMessage(0), nullptr);
    EXPECT_STREQ(pCut->GetCameraName(), "");
}

TEST_F(CutsceneTest, ShortHeadersGiveTheKeysOnly) {
    // Sizes 12 to 15 keep both keys and the message count but cut the name length, so the count of
    // 1 must not be acted on.
    for (size_t n = 12; n < 16; ++n) {
        std::vector<uint8_t> block = CutsceneBlock(3, 4, "cam01", {{3, "hi"}});
        block.resize(n);
        ExpectKeysOnly(BuildInMap(block), 3, 4);
    }
}

// A field to corrupt: its label, used in the test name, and its byte offset in the block.
struct PatchRow {
    const char* szWhich;
    size_t nAt;
};

class CutscenePatched : public CutsceneTest, public ::testing::WithParamInterface<PatchRow> {};

TEST_P(CutscenePatched, LengthsThatDoNotFitGiveTheKeysOnly) {
    const std::vector<uint8_t> block = CutsceneBlock(3, 4, "cam01", {{3, "hi"}, {4, "there"}});
    // The value one past the end for each field: what the rest of the block after it could hold, plus 1.
    const int32_t nRest = static_cast<int32_t>(block.size() - GetParam().nAt - 4);
    // For the name length at 12 in the 43-byte block, nRest is 43 - 12 - 4 = 27, so 28 is tried.
    // Each of -1, the largest int32_t and that first overrunning value must make the loader drop
    // everything after the keys.
    for (int32_t nValue : {-1, 0x7FFFFFFF, nRest + 1}) {
        std::vector<uint8_t> patched = block;
        PatchI32(patched, GetParam().nAt, nValue);
        ExpectKeysOnly(BuildInMap(patched), 3, 4);
    }
}

// Offsets: the message count, the name length, the first and the second text length.
INSTANTIATE_TEST_SUITE_P(Fields, CutscenePatched,
                         ::testing::Values(PatchRow{"count", 8}, PatchRow{"name", 12}, PatchRow{"text1", 26},
                                           PatchRow{"text2", 37}),
                         [](const ::testing::TestParamInfo<PatchRow>& info) { return std::string(info.param.szWhich); });

TEST_F(CutsceneTest, DamagedBlocksLoad) {
    // The helper is given the valid 43-byte block together with the placement's name and type.
    enttest::RunAllDamaged("scene%cs", ENTITY_TYPE_CUTSCENE, CutsceneBlock(3, 4, "cam01", {{3, "hi"}, {4, "there"}}));
}

}  // namespace
