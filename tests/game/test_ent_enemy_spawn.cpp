// Enemy Spawn: forwarding to spy kind callbacks, the parameter block, respawn, the OnKill binds, item drops,
// copies that own their kind records, and damaged blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "core/vxc_memory.h"
#include "core/vxc_random.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_give.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// ----- Spy kind -----

struct Call {
    // One callback as the spy saw it: its name, the host, two integer arguments and up to two
    // pointer arguments, with unused ones left at 0 or null.
    std::string sWhat;
    const CEntityEnemySpawn* pHost;
    int a;
    int b;
    const void* p1;
    const void* p2;
    // Compares every field, so EXPECT_EQ on vectors of calls checks both order and arguments.
    bool operator==(const Call& o) const {
        return sWhat == o.sWhat && pHost == o.pHost && a == o.a && b == o.b && p1 == o.p1 && p2 == o.p2;
    }
};

// gtest prints a Call through this on failure; the host pointer is left out of the text.
void PrintTo(const Call& c, std::ostream* os) {
    *os << c.sWhat << "(" << c.a << ", " << c.b << ", " << c.p1 << ", " << c.p2 << ")";
}

struct SpyLog {
    std::vector<Call> calls;
    // Every spy callback returns nAnswer, 7, so a forwarded result can be told apart from the
    // host's own 1.
    int nAnswer = 7;
    int nBinds = 0;
    int nFrees = 0;
    int nProfiles = 0;
    // Any value other than 1 makes SpyBind install the spies but return that value without
    // allocating a record.
    int nBindResult = 1;
    // The record pointers that SpyFree released, in order.
    std::vector<void*> freed;
};
// Set in SetUp and cleared in TearDown. The spies use it unchecked, so it must be set whenever an
// Enemy Spawn is built, called or freed.
SpyLog* g_pSpy = nullptr;

// Appends the call to the log and answers with nAnswer.
int Record(const char* sz, CEntityEnemySpawn* h, int a = 0, int b = 0, const void* p1 = nullptr,
           const void* p2 = nullptr) {
    g_pSpy->calls.push_back(Call{sz, h, a, b, p1, p2});
    return g_pSpy->nAnswer;
}
int SpySpawn(CEntityEnemySpawn* h) { return Record("Spawn", h); }
int SpyRelease(CEntityEnemySpawn* h) { return Record("Release", h); }
int SpyUpdate(CEntityEnemySpawn* h) { return Record("Update", h); }
int SpySignal(CEntityEnemySpawn* h, int n) { return Record("Signal", h, n); }
// The two frustums go into the pointer fields.
int SpyCull(CEntityEnemySpawn* h, const CFrustum* v, const CFrustum* n) { return Record("Cull", h, 0, 0, v, n); }
// The message and its value go into the integer fields, the direction into the first pointer.
int SpyMessage(CEntityEnemySpawn* h, int m, int v, CVector3* p) { return Record("Message", h, m, v, p); }
int SpyTouch(CEntityEnemySpawn* h, int n) { return Record("Touch", h, n); }
int SpyDraw(CEntityEnemySpawn* h) { return Record("Draw", h); }
int SpyDrawShadow(CEntityEnemySpawn* h) { return Record("DrawShadow", h); }
int SpyShotHit(CEntityEnemySpawn* h, int n) { return Record("ShotHit", h, n); }

// The initialisation is positional, so the order must follow the fields of ENEMY_FUNCS_TYPE.
constexpr ENEMY_FUNCS_TYPE kSpyFuncs = {&SpySpawn,   &SpyRelease, &SpyUpdate, &SpySignal,     &SpyCull,
                                        &SpyMessage, &SpyTouch,   &SpyDraw,   &SpyDrawShadow, &SpyShotHit};

// Kinds 0 .. 15 bind the spies and a fresh record; any other kind clears all but ShotHit.
int SpyBind(CEntityEnemySpawn* pHost, int nKind) {
    ++g_pSpy->nBinds;
    if (nKind < 0 || nKind >= ENEMY_SPAWN_KIND_COUNT) {
        // ShotHit is saved across the clear, so it survives an unknown kind.
        auto pfnShotHit = pHost->GetFuncs()->pfnShotHit;
        *pHost->GetFuncs() = ENEMY_FUNCS_TYPE{};
        pHost->GetFuncs()->pfnShotHit = pfnShotHit;
        pHost->SetKindData(nullptr);
        return 1;
    }
    *pHost->GetFuncs() = kSpyFuncs;
    // An injected failure leaves the spies bound but no record allocated.
    if (g_pSpy->nBindResult != 1) return g_pSpy->nBindResult;
    pHost->SetKindData(G_GetMemoryManager()->Alloc(16));
    return 1;
}
int SpyFree(CEntityEnemySpawn* pHost) {
    // A null host gives 3. A "Free" call is logged only when there is a record, and the pointer is
    // cleared afterwards, so a second call finds nothing to free.
    if (!pHost) return 3;
    if (pHost->GetKindData()) {
        ++g_pSpy->nFrees;
        g_pSpy->freed.push_back(pHost->GetKindData());
        Record("Free", pHost);
    }
    G_GetMemoryManager()->Free(pHost->GetKindData());
    pHost->SetKindData(nullptr);
    return 1;
}
int SpyProfile(CEntityEnemySpawn*) {
    ++g_pSpy->nProfiles;
    return 0;  // a profile that fails to load changes nothing
}
// Only kind 3 has a name of its own.
const char* SpyName(uint8_t nKind) { return nKind == 3 ? "Chest" : "Unknown Enemy"; }

class EnemySpawnTest : public EntityTest {
protected:
    void SetUp() override {
        // Installs, for each test, a services table built from the shared fakes for items and
        // sound and from the spies for enemy kinds.
        EntityTest::SetUp();
        g_pSpy = &m_spy;
        ENTITY_SERVICES_TYPE table{};
        table.pfnGiveItem = &enttest::FakeGive;
        table.pfnOwnsItem = &enttest::FakeOwns;
        table.pfnPlaySound = &enttest::FakeSound;
        table.pfnDrawItem = &enttest::FakeDrawItem;
        table.pfnGetItemObject = &enttest::FakeItemObject;
        table.pfnGetStockItems = &enttest::FakeStockItems;
        table.pfnBindEnemyKind = &SpyBind;
        table.pfnFreeEnemyData = &SpyFree;
        table.pfnLoadEnemyProfile = &SpyProfile;
        table.pfnGetEnemyName = &SpyName;
        enttest::g_pServicesLog = &m_log;
        G_SetEntityServices(&table);
    }
    void TearDown() override {
        // The sets are freed while the spy table is still installed, so their records go through
        // SpyFree and g_pSpy. Only then are the services set back to the placeholders and the drop
        // draw cleared.
        m_set.Free();
        m_pMap->GetEntitySet()->Free();
        G_SetEntityServices(nullptr);
        G_SetEnemyDropDraw(nullptr);
        enttest::g_pServicesLog = nullptr;
        g_pSpy = nullptr;
        EntityTest::TearDown();
    }

    // One Enemy Spawn of the kind (the record's sub-type byte) from the block.
    CEntityEnemySpawn* BuildKind(std::vector<uint8_t> params, uint8_t nKind, const std::string& sName = "boss%es") {
        m_pScene.reset(enttest::MakeScene({sName}));
        EXPECT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
        m_pData = std::make_unique<enttest::MapData>(
            std::vector<Placement>{Spawn(sName, std::move(params), ENTITY_TYPE_ENEMY_SPAWN)});
        // The kind is the record's sub-type byte, written before the set is created.
        m_pData->Get()->pEntities[0].nSubType = nKind;
        EXPECT_EQ(m_set.CreateFromVMP(m_pData->Get(), &m_model), VXC_RESULT_OK);
        return First<CEntityEnemySpawn>(ENTITY_TYPE_ENEMY_SPAWN);
    }

    static Placement Spawn(const std::string& sName, std::vector<uint8_t> params, uint8_t nType) {
        Placement p;
        p.sName = sName;
        p.nType = nType;
        p.params = std::move(params);
        p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
        return p;
    }

    SpyLog m_spy;
    enttest::ServicesLog m_log;
};

// The block: spawn distance, respawn, reserved, delay, drops, fixed, item id, text length, text.
std::vector<uint8_t> SpawnBlock(float fDistance, uint8_t bRespawn, uint64_t nDelay, uint8_t bDrops, uint32_t nFixed,
                                uint32_t nItem, const std::string& sText, int nTextLength = -1) {
    // The field offsets are 0 for the distance, 4 for respawn, 5 for the reserved field, 9 and 13
    // for the delay (low half first), 17 for drops, 18 for the fixed flag, 22 for the item, 26 for
    // the text length and 28 for the text.
    std::vector<uint8_t> b;
    enttest::PutF32(b, fDistance);
    b.push_back(bRespawn);
    enttest::PutI32(b, 0);
    enttest::PutI32(b, static_cast<int32_t>(static_cast<uint32_t>(nDelay)));
    enttest::PutI32(b, static_cast<int32_t>(static_cast<uint32_t>(nDelay >> 32)));
    b.push_back(bDrops);
    enttest::PutI32(b, static_cast<int32_t>(nFixed));
    enttest::PutI32(b, static_cast<int32_t>(nItem));
    // By default the stored length counts the terminator, so "ab" is stored as 3. A non-negative
    // nTextLength overrides it, so that a length which disagrees with the text can be written.
    const uint32_t nLength = nTextLength >= 0 ? static_cast<uint32_t>(nTextLength)
                                              : (sText.empty() ? 0u : static_cast<uint32_t>(sText.size() + 1));
    // Written low byte first, keeping only 16 bits.
    b.push_back(static_cast<uint8_t>(nLength));
    b.push_back(static_cast<uint8_t>(nLength >> 8));
    b.insert(b.end(), sText.begin(), sText.end());
    // The terminator is written whatever length is stored.
    if (!sText.empty()) b.push_back(0);
    return b;
}

std::vector<uint8_t> Saved(CEntity* pEntity) {
    ENTITY_PARAMS_TYPE* p = nullptr;
    uint16_t nSize = 0;
    EXPECT_EQ(pEntity->SaveParams(&p, &nSize), VXC_RESULT_OK);
    std::vector<uint8_t> out(p, p + nSize);
    G_GetMemoryManager()->Free(p);
    return out;
}

}  // namespace

namespace {

TEST_F(EnemySpawnTest, EveryOperationReachesItsCallbackWithItsArguments) {
    // When the set is created, kind 4 is bound once, its profile is loaded once and it receives a
    // record.
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 0, 0, 0, 0, "level 2"), 4);
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(pHost->GetKind(), 4);
    EXPECT_EQ(m_spy.nBinds, 1);
    EXPECT_EQ(m_spy.nProfiles, 1);
    ASSERT_NE(pHost->GetKindData(), nullptr);
    // The log is cleared so that only the calls below are compared.
    m_spy.calls.clear();

    const CFrustum view = enttest::BoxFrustum(CVector3(-5, -5, -5), CVector3(5, 5, 5));
    const CFrustum nearby = enttest::BoxFrustum(CVector3(-2, -2, -2), CVector3(2, 2, 2));
    CVector3 direction(0, 1, 0);
    // Reset is forwarded to the Spawn callback; every forwarded operation answers the spy's 7.
    EXPECT_EQ(pHost->Reset(), 7);
    EXPECT_EQ(pHost->Release(), 7);
    EXPECT_EQ(pHost->Update(), 7);
    EXPECT_EQ(pHost->Signal(42), 7);
    EXPECT_EQ(pHost->Cull(&view, &nearby), 7);
    EXPECT_EQ(pHost->OnHit(ENTITY_MSG_HIT, 3, &direction), 7);
    EXPECT_EQ(pHost->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr), 7);
    EXPECT_EQ(pHost->OnTouch(5), 7);
    // Draw is forwarded only while the host is visible.
    pHost->SetVisible(1);
    EXPECT_EQ(pHost->Draw(), 7);
    EXPECT_EQ(pHost->DrawShadow(), 7);
    // ShotHit returns nothing, so only its logged call is checked.
    pHost->ShotHit(9);
    const std::vector<Call> expected = {
        {"Spawn", pHost, 0, 0, nullptr, nullptr},
        {"Release", pHost, 0, 0, nullptr, nullptr},
        {"Update", pHost, 0, 0, nullptr, nullptr},
        {"Signal", pHost, 42, 0, nullptr, nullptr},
        {"Cull", pHost, 0, 0, &view, &nearby},
        {"Message", pHost, ENTITY_MSG_HIT, 3, &direction, nullptr},
        {"Message", pHost, ENTITY_MSG_GET_DAMAGE, 0, nullptr, nullptr},
        {"Touch", pHost, 5, 0, nullptr, nullptr},
        {"Draw", pHost, 0, 0, nullptr, nullptr},
        {"DrawShadow", pHost, 0, 0, nullptr, nullptr},
        {"ShotHit", pHost, 9, 0, nullptr, nullptr},
    };
    EXPECT_EQ(m_spy.calls, expected);

    // Not visible: Draw is skipped, DrawShadow is not.
    m_spy.calls.clear();
    pHost->SetVisible(0);
    EXPECT_EQ(pHost->Draw(), 1);
    EXPECT_EQ(pHost->DrawShadow(), 7);
    ASSERT_EQ(m_spy.calls.size(), 1u);
    EXPECT_EQ(m_spy.calls[0].sWhat, "DrawShadow");
    EXPECT_STREQ(pHost->GetSubTypeName(3), "Chest");
    // The names come from the services table; there are 16 kinds.
    EXPECT_EQ(pHost->GetSubTypeCount(), 16);
}

TEST_F(EnemySpawnTest, WithoutAKindEveryOperationGivesOneAndCallsNothing) {
    // A block shorter than 28 bytes: defaults and no kind, whatever the record's sub-type.
    std::vector<uint8_t> shortBlock = SpawnBlock(3.0f, 1, 5000, 1, 1, 2, "");
    // With an empty text the block is 28 bytes; removing the high byte of the text length leaves
    // 27.
    shortBlock.pop_back();
    CEntityEnemySpawn* pHost = BuildKind(shortBlock, 4);
    EXPECT_EQ(pHost->GetKind(), ENEMY_SPAWN_NO_KIND);
    // The defaults are a distance of 10, no respawn and no drops.
    EXPECT_FLOAT_EQ(pHost->GetSpawnDistance(), 10.0f);
    EXPECT_EQ(pHost->IsRespawn(), 0);
    EXPECT_EQ(pHost->IsDropsItem(), 0);
    EXPECT_EQ(pHost->GetKindData(), nullptr);
    CVector3 v(1, 0, 0);
    pHost->SetVisible(1);
    // The initialiser list runs all nine calls before the loop checks their results.
    for (int nResult :
         {pHost->Reset(), pHost->Release(), pHost->Update(), pHost->Signal(1), pHost->Cull(nullptr, nullptr),
          pHost->OnHit(ENTITY_MSG_HIT, 1, &v), pHost->OnTouch(0), pHost->Draw(), pHost->DrawShadow()}) {
        EXPECT_EQ(nResult, 1);
    }
    // ShotHit must not reach a spy either.
    pHost->ShotHit(1);
    EXPECT_TRUE(m_spy.calls.empty());
}

TEST_F(EnemySpawnTest, CreateGivesOneWhenTheBindingRunsOutOfMemoryAndTheProfileFails) {
    // With any bind result other than 1, the set is still expected to be built, with no record and
    // the profile loaded once.
    m_spy.nBindResult = 17;
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 0, 0, 0, 0, ""), 2);
    ASSERT_NE(pHost, nullptr);  // the set was built: Create gave 1
    EXPECT_EQ(pHost->GetKindData(), nullptr);
    EXPECT_EQ(m_spy.nProfiles, 1);
}

TEST_F(EnemySpawnTest, BlockReadsAndSavesEveryField) {
    // The delay 0x100000005 has a non-zero high half, so both 32-bit halves must be read and
    // written.
    const std::vector<uint8_t> block = SpawnBlock(12.5f, 1, 0x100000005ull, 1, 1, 4, "level\t2\r\ny_offset 0.5");
    CEntityEnemySpawn* pHost = BuildKind(block, 7);
    EXPECT_FLOAT_EQ(pHost->GetSpawnDistance(), 12.5f);
    EXPECT_EQ(pHost->IsRespawn(), 1);
    EXPECT_EQ(pHost->GetRespawnDelay(), 0x100000005ull);
    EXPECT_EQ(pHost->IsDropsItem(), 1);
    EXPECT_EQ(pHost->GetFixedItem(), 1u);
    EXPECT_EQ(pHost->GetItemId(), 4u);
    EXPECT_STREQ(pHost->GetParamText(), "level\t2\r\ny_offset 0.5");
    EXPECT_EQ(Saved(pHost), block);
}

struct TextRow {
    std::string sText;
    size_t nSize;
    uint16_t nLength;
};

class EnemySpawnText : public EnemySpawnTest, public ::testing::WithParamInterface<TextRow> {};

TEST_P(EnemySpawnText, SavedBlockIs28BytesPlusTheTextAndItsTerminator) {
    // The text is set after building; the saved size is 28 plus the text and its terminator, or
    // exactly 28 for an empty text.
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 0, 0, 0, 0, ""), 1);
    EXPECT_STREQ(pHost->GetParamText(), "");
    ASSERT_EQ(pHost->SetParamText(GetParam().sText.c_str()), VXC_RESULT_OK);
    const std::vector<uint8_t> block = Saved(pHost);
    ASSERT_EQ(block.size(), GetParam().nSize);
    // The stored length at offsets 26 and 27, low byte first.
    EXPECT_EQ(block[26] | (block[27] << 8), GetParam().nLength);
    if (GetParam().nLength) {
        EXPECT_EQ(block.back(), 0);
    }
}

// "ab" gives 28 + 3 = 31 with length 3; "level 3" gives 28 + 8 = 36 with length 8.
INSTANTIATE_TEST_SUITE_P(Texts, EnemySpawnText,
                         ::testing::Values(TextRow{"", 28, 0}, TextRow{"ab", 31, 3}, TextRow{"level 3", 36, 8}));

struct TextReadRow {
    const char* szName;
    std::vector<uint8_t> block;
    const char* szText;
};

class EnemySpawnTextRead : public EnemySpawnTest, public ::testing::WithParamInterface<TextReadRow> {};

TEST_P(EnemySpawnTextRead, TextEndsAtItsTerminatorOrTheBlocksEnd) {
    CEntityEnemySpawn* pHost = BuildKind(GetParam().block, 0);
    EXPECT_STREQ(pHost->GetParamText(), GetParam().szText);
}

// Drops the block's last byte, which is the text's terminator.
std::vector<uint8_t> WithoutTerminator(std::vector<uint8_t> b) {
    b.pop_back();
    return b;
}

// Length 0 gives an empty text even with bytes after it. A length of 65535, past the block's end,
// reads up to the terminator or to the end of the block. A length of 3 inside "abcdef" gives
// "abc".
INSTANTIATE_TEST_SUITE_P(
    Blocks, EnemySpawnTextRead,
    ::testing::Values(TextReadRow{"LengthZero", SpawnBlock(1.0f, 0, 0, 0, 0, 0, "", 0), ""},
                      TextReadRow{"LengthZeroWithBytesAfter", SpawnBlock(1.0f, 0, 0, 0, 0, 0, "abc", 0), ""},
                      TextReadRow{"LengthPastTheBlock", SpawnBlock(1.0f, 0, 0, 0, 0, 0, "abc", 65535), "abc"},
                      TextReadRow{"NoTerminatorInTheBlock",
                                  WithoutTerminator(SpawnBlock(1.0f, 0, 0, 0, 0, 0, "abc", 65535)), "abc"},
                      TextReadRow{"ShorterThanTheText", SpawnBlock(1.0f, 0, 0, 0, 0, 0, "abcdef", 3), "abc"}),
    [](const ::testing::TestParamInfo<TextReadRow>& info) { return std::string(info.param.szName); });

// ----- Respawn -----

TEST_F(EnemySpawnTest, RespawnComesOnTheFirstTickStrictlyAfterTheDelay) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 1, 5000, 0, 0, 0, ""), 4);
    pHost->Reset();
    pHost->OnKilled();
    // A kill sets the due time to now plus the delay.
    EXPECT_EQ(pHost->GetRespawnTime(), enttest::g_nNowMs + 5000);
    m_spy.calls.clear();
    Advance(5000);
    pHost->Update();  // exactly due: not yet
    Advance(1);
    pHost->Update();  // strictly later: Spawn in place of Update
    pHost->Update();
    std::vector<std::string> seen;
    for (const Call& c : m_spy.calls) seen.push_back(c.sWhat);
    EXPECT_EQ(seen, (std::vector<std::string>{"Update", "Spawn", "Update"}));
    // The spawn clears the due time.
    EXPECT_EQ(pHost->GetRespawnTime(), 0u);
}

TEST_F(EnemySpawnTest, ADelayPastTheClocksRangeNeverComesDue) {
    // UINT64_MAX - 10 plus a clock of at least 100 goes past the range, so the due time is
    // expected to stop at UINT64_MAX and never come due.
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 1, UINT64_MAX - 10, 0, 0, 0, ""), 4);
    pHost->Reset();
    Advance(100);
    pHost->OnKilled();
    EXPECT_EQ(pHost->GetRespawnTime(), UINT64_MAX);
    m_spy.calls.clear();
    Advance(5000);
    pHost->Update();
    ASSERT_EQ(m_spy.calls.size(), 1u);
    EXPECT_EQ(m_spy.calls[0].sWhat, "Update");
}

TEST_F(EnemySpawnTest, ARestartDuringTheWaitSpawnsNowAndAgainWhenDue) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 1, 5000, 0, 0, 0, ""), 4);
    // Killed without a Reset first, so the due time is 5000 ms from now.
    pHost->OnKilled();
    Advance(1000);
    m_spy.calls.clear();
    // A Reset during the wait spawns at once and keeps the due time.
    pHost->Reset();
    EXPECT_NE(pHost->GetRespawnTime(), 0u);
    // 1000 + 4001 = 5001 ms after the kill, strictly past the delay, so this Update spawns again.
    Advance(4001);
    pHost->Update();
    std::vector<std::string> seen;
    for (const Call& c : m_spy.calls) seen.push_back(c.sWhat);
    EXPECT_EQ(seen, (std::vector<std::string>{"Spawn", "Spawn"}));
}

TEST_F(EnemySpawnTest, WithoutRespawnAKillClearsAPendingTime) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 5000, 0, 0, 0, ""), 4);
    // A pending time is set by hand; with respawn off, the kill must clear it.
    pHost->SetRespawnTime(enttest::g_nNowMs + 10);
    pHost->OnKilled();
    EXPECT_EQ(pHost->GetRespawnTime(), 0u);
}

TEST_F(EnemySpawnTest, ADueRespawnWithoutSpawnRunsUpdate) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 1, 10, 0, 0, 0, ""), 4);
    // With no Spawn callback a due respawn falls back to Update, which returns 7, and the time is
    // still cleared.
    pHost->GetFuncs()->pfnSpawn = nullptr;
    pHost->OnKilled();
    Advance(11);
    m_spy.calls.clear();
    EXPECT_EQ(pHost->Update(), 7);
    ASSERT_EQ(m_spy.calls.size(), 1u);
    EXPECT_EQ(m_spy.calls[0].sWhat, "Update");
    EXPECT_EQ(pHost->GetRespawnTime(), 0u);
}

// Binds this object's OnKill to event "dead", whose one command, testcmd boss, is expected to show
// up in enttest::g_commands.
const char kKillScript[] =
    "binds:\n"
    "boss%es OnKill dead\n"
    "events:\n"
    "event dead\n"
    "{\n"
    "testcmd boss\n"
    "}\n";

TEST_F(EnemySpawnTest, OnKilledFiresTheKillBindOfItsObjectOnce) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 0, 0, 0, 0, ""), 4);
    enttest::ScopedTriggers triggers(m_pMap.get(), kKillScript);
    ASSERT_EQ(triggers.LoadResult(), VXC_RESULT_OK);
    pHost->OnKilled();
    EXPECT_EQ(enttest::g_commands, std::vector<std::string>{"boss"});
    enttest::g_commands.clear();
    // With no object index the kill finds no bind.
    pHost->SetObjectIndex(-1);
    pHost->OnKilled();
    EXPECT_TRUE(enttest::g_commands.empty());
}

// ----- Copies -----

TEST_F(EnemySpawnTest, ACopyBindsAKindRecordOfItsOwn) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 1, 300, 0, 0, 0, "level 2"), 5);
    // State and frame are set by hand so that the copy can be checked to carry them.
    pHost->SetState(3);
    pHost->SetFrame(12);
    {
        CEntitySet copy;
        // Copying binds the kind again for the copy, which is the second bind, and gives the copy
        // a record of its own.
        copy = m_set;
        auto* pCopy = static_cast<CEntityEnemySpawn*>(copy.GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, 0));
        ASSERT_NE(pCopy->GetKindData(), nullptr);
        EXPECT_NE(pCopy->GetKindData(), pHost->GetKindData());
        EXPECT_EQ(pCopy->GetState(), 3u);
        EXPECT_EQ(pCopy->GetFrame(), 12u);
        EXPECT_EQ(pCopy->GetRespawnDelay(), 300u);
        EXPECT_STREQ(pCopy->GetParamText(), "level 2");
        EXPECT_EQ(pCopy->GetFuncs()->pfnUpdate, &SpyUpdate);
        EXPECT_EQ(m_spy.nBinds, 2);
    }
    // The copy freed its own record; the source still holds its own (ASan sees a double free otherwise).
    ASSERT_EQ(m_spy.freed.size(), 1u);
    // The record the copy freed is not the one the source still holds.
    EXPECT_NE(m_spy.freed[0], pHost->GetKindData());
    m_set.Free();
    // Freeing the source set frees the source's record, the second free.
    EXPECT_EQ(m_spy.nFrees, 2);
}

// Another kind's Release, to tell whose callbacks ran.
int OtherRelease(CEntityEnemySpawn* h) { return Record("OtherRelease", h); }

TEST_F(EnemySpawnTest, TheOldKindIsReleasedBeforeItsRecordIsFreed) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 0, 0, 0, 0, "level 2"), 15);
    CEntitySet copy;
    copy = m_set;
    auto* pCopy = static_cast<CEntityEnemySpawn*>(copy.GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, 0));
    ASSERT_NE(pCopy->GetKindData(), nullptr);
    // The expected sequence is the old kind's Release followed by freeing its record; the log is
    // cleared after each check.
    const auto Expect = [&](const char* szRelease) {
        const std::vector<Call> expected = {{szRelease, pCopy, 0, 0, nullptr, nullptr},
                                            {"Free", pCopy, 0, 0, nullptr, nullptr}};
        EXPECT_EQ(m_spy.calls, expected);
        m_spy.calls.clear();
    };

    // Assignment: the target's own kind lets go of its record, not the source's.
    pCopy->GetFuncs()->pfnRelease = &OtherRelease;
    m_spy.calls.clear();
    *pCopy = *pHost;
    // The copy's own replaced Release ran, not the source's.
    Expect("OtherRelease");
    ASSERT_NE(pCopy->GetKindData(), nullptr);

    // Changing the sub-type and rebinding releases and frees the old record before kind 4 is
    // bound.
    pCopy->SetSubType(4);
    EXPECT_EQ(pCopy->M_Rebind(), 1);
    Expect("Release");
    // Destroy releases and frees the record and leaves none.
    pCopy->Destroy();
    Expect("Release");
    EXPECT_EQ(pCopy->GetKindData(), nullptr);
    // Nothing to release without a record.
    pCopy->Destroy();
    EXPECT_TRUE(m_spy.calls.empty());
    // Rebinding gives the copy a record again, so that freeing the set releases it once more.
    pCopy->M_Rebind();
    m_spy.calls.clear();
    copy.Free();
    Expect("Release");
}

// ----- Item drops -----

// A loaded map of two sectors holding the Enemy Spawn, so that drops land in its pooled Give entities.
class EnemyDropTest : public EnemySpawnTest {
protected:
    // Two 10-unit sectors, the second starting at x = 20, and a single Enemy Spawn with drops on.
    void SetUp() override {
        EnemySpawnTest::SetUp();
        m_pScene.reset(enttest::MakeScene({"boss%es"}));
        const std::vector<CAABB> sectors = {CAABB(CVector3(0, 0, 0), CVector3(10, 10, 10)),
                                            CAABB(CVector3(20, 0, 0), CVector3(30, 10, 10))};
        m_pData = std::make_unique<enttest::MapData>(
            std::vector<Placement>{Spawn("boss%es", SpawnBlock(10.0f, 0, 0, 1, 0, 0, ""), ENTITY_TYPE_ENEMY_SPAWN)},
            sectors);
        ASSERT_EQ(m_pMap->M_CreateGeometry(m_pData->Get()), VXC_RESULT_OK);
        ASSERT_EQ(m_pMap->M_CreateFromScene("/nonexistent-folder/", m_pScene->Get(), m_pData->Get(), false),
                  VXC_RESULT_OK);
        // Drops take their stock items from the map's model.
        m_log.pStockItems = m_pMap->GetModel();
        m_pHost = static_cast<CEntityEnemySpawn*>(Set()->GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, 0));
    }
    CEntitySet* Set() { return m_pMap->GetEntitySet(); }
    // The pooled Give that the sector's next drop takes (the ring moves on when it is asked).
    CEntityGive* PoolGive(int32_t nSector, int32_t nRing) {
        // Sector s uses pool group s + 1, so sector -1 maps to group 0. Pooled Gives follow the
        // placed ones, ENTITY_GIVE_POOL_PER_GROUP to a group; with no placed Give and a pool of N,
        // sector 1 ring 0 is at index 2N.
        const int32_t nGroup = nSector + 1;
        const int32_t nPlaced =
            Set()->GetTypeCount(ENTITY_TYPE_GIVE) - ENTITY_GIVE_POOL_PER_GROUP * Set()->GetGroupCount();
        return static_cast<CEntityGive*>(
            Set()->GetTypeEntity(ENTITY_TYPE_GIVE, nPlaced + nGroup * ENTITY_GIVE_POOL_PER_GROUP + nRing));
    }

    CEntityEnemySpawn* m_pHost = nullptr;
};

// A draw source that always returns g_nDraw, so that each test chooses the draw.
uint32_t g_nDraw = 0;
uint32_t FixedDraw() { return g_nDraw; }

struct DropRow {
    uint32_t r;
    uint8_t nItem;
};

class EnemyDropBand : public EnemyDropTest, public ::testing::WithParamInterface<DropRow> {};

TEST_P(EnemyDropBand, TheDrawPicksTheItemByBand) {
    g_nDraw = GetParam().r;
    G_SetEnemyDropDraw(&FixedDraw);
    // (25,5,5) lies in the second sector, sector 1, and the drop takes that sector's first pooled
    // Give.
    const CVector3 at(25, 5, 5);
    m_pHost->DropItem(1, at);
    CEntityGive* pGive = PoolGive(1, 0);
    EXPECT_EQ(pGive->GetItem(), GetParam().nItem);
    if (GetParam().nItem != GIVE_NO_ITEM) {
        EXPECT_EQ(pGive->IsActive(), 1);
        // The Give's collision box is centred on the drop point.
        EXPECT_FLOAT_EQ(pGive->GetCollisionMap()->GetBounds()->GetCenter().x, 25.0f);
    }
}

// The rows mark each band's edges: 0–1999 nothing, 2000–3000 star, 3001–3500 red potion, 3501–4000
// golden star, 4001–4499 nothing, 4500–4750 purple potion, 4751–4900 nothing, and 4901–5000
// Mindstone.
INSTANTIATE_TEST_SUITE_P(Bands, EnemyDropBand,
                         ::testing::Values(DropRow{0, GIVE_NO_ITEM}, DropRow{1999, GIVE_NO_ITEM},
                                           DropRow{2000, ENTITY_ITEM_STAR}, DropRow{3000, ENTITY_ITEM_STAR},
                                           DropRow{3001, ENTITY_ITEM_RED_POTION}, DropRow{3500, ENTITY_ITEM_RED_POTION},
                                           DropRow{3501, ENTITY_ITEM_GOLDEN_STAR},
                                           DropRow{4000, ENTITY_ITEM_GOLDEN_STAR}, DropRow{4001, GIVE_NO_ITEM},
                                           DropRow{4499, GIVE_NO_ITEM}, DropRow{4500, ENTITY_ITEM_PURPLE_POTION},
                                           DropRow{4750, ENTITY_ITEM_PURPLE_POTION}, DropRow{4751, GIVE_NO_ITEM},
                                           DropRow{4900, GIVE_NO_ITEM}, DropRow{4901, ENTITY_ITEM_MINDSTONE},
                                           DropRow{5000, ENTITY_ITEM_MINDSTONE}));

// The game's own source (no draw put in): a generator seeded with the calendar second draws r, so every
// drop within one second gives the item of that second's first draw. Seconds whose draw gives nothing
// must place nothing; the test goes on until a second whose draw gives an item (about half of them do)
// has placed it.
TEST_F(EnemyDropTest, TheGamesOwnDrawGivesTheItemOfTheClocksSecond) {
    G_SetEnemyDropDraw(nullptr);
    const CVector3 at(25, 5, 5);
    bool bItemPlaced = false;
    // Twenty seconds in a row that all draw nothing come about once in half a million runs.
    for (int nSeconds = 0; !bItemPlaced && nSeconds < 20;) {
        const std::time_t tBefore = std::time(nullptr);
        CRandom random;
        random.SetRandomSeed(static_cast<uint32_t>(tBefore));
        // The expected item comes from the same seed and the same mapping from draw to item that
        // the drop uses.
        const uint8_t nExpected = G_EnemyDropItemForDraw(random.Random(ENEMY_DROP_DRAW_MAX));
        m_pHost->DropItem(1, at);
        if (std::time(nullptr) != tBefore) continue;  // the second turned during the drop: draw again
        CEntityGive* pGive = PoolGive(1, 0);
        if (nExpected == GIVE_NO_ITEM) {
            ASSERT_EQ(GIVE_NO_ITEM, pGive->GetItem()) << "second " << tBefore;
            while (std::time(nullptr) == tBefore) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Counts a second that drew nothing; the wait just above makes the next try use a new
            // seed.
            ++nSeconds;
            continue;
        }
        EXPECT_EQ(nExpected, pGive->GetItem()) << "second " << tBefore;
        EXPECT_EQ(1, pGive->IsActive());
        bItemPlaced = true;
    }
    EXPECT_TRUE(bItemPlaced);
}

TEST_F(EnemyDropTest, FixedItemsFillTheSectorsRingInTurn) {
    // Each fixed drop takes the sector's next ring slot, so the second drop lands in ring 1 and
    // sector 1 is left untouched.
    m_pHost->SetFixedItem(1);
    m_pHost->SetItemId(ENTITY_ITEM_KEY);
    m_pHost->DropItem(0, CVector3(5, 5, 5));
    m_pHost->SetItemId(ENTITY_ITEM_MINDSTONE);
    m_pHost->DropItem(0, CVector3(6, 5, 5));
    EXPECT_EQ(PoolGive(0, 0)->GetItem(), ENTITY_ITEM_KEY);
    EXPECT_EQ(PoolGive(0, 1)->GetItem(), ENTITY_ITEM_MINDSTONE);
    EXPECT_EQ(PoolGive(1, 0)->GetItem(), GIVE_NO_ITEM);
}

TEST_F(EnemyDropTest, NothingIsPlacedForItem19ABadSectorOrWithoutDrops) {
    m_pHost->SetFixedItem(1);
    // Item 19 places nothing, even as a fixed item.
    m_pHost->SetItemId(19);
    m_pHost->DropItem(0, CVector3(5, 5, 5));
    EXPECT_EQ(PoolGive(0, 0)->GetItem(), GIVE_NO_ITEM);
    m_pHost->SetItemId(ENTITY_ITEM_STAR);
    m_pHost->DropItem(7, CVector3(5, 5, 5));  // no such sector: no pooled Give
    // -2 lies below every group, like sector 7 above them.
    m_pHost->DropItem(-2, CVector3(5, 5, 5));
    m_pHost->SetDropsItem(0);
    m_pHost->DropItem(0, CVector3(5, 5, 5));
    // Sectors -1 to 1 cover groups 0 to 2.
    for (int32_t s = -1; s <= 1; ++s) {
        for (int32_t k = 0; k < ENTITY_GIVE_POOL_PER_GROUP; ++k) EXPECT_EQ(PoolGive(s, k)->GetItem(), GIVE_NO_ITEM);
    }
}

// ----- Damaged blocks -----

TEST_F(EnemySpawnTest, DamagedBlocksLoad) {
    enttest::RunAllDamaged("boss%es", ENTITY_TYPE_ENEMY_SPAWN, SpawnBlock(10.0f, 1, 50, 1, 0, 3, "level 2"));
    // Its text length of 65535 runs past the block's end, and that block goes through RunDamaged
    // rather than RunAllDamaged.
    enttest::RunDamaged("boss%es", ENTITY_TYPE_ENEMY_SPAWN, SpawnBlock(10.0f, 1, 50, 1, 0, 3, "level 2", 65535));
}

}  // namespace

namespace {

// Until the enemy binding is installed: no kind is bound (ShotHit keeps its value), no record, no profile,
// every kind named "Unknown Enemy"; the guide profile is not loaded and loading it does nothing.
TEST_F(EnemySpawnTest, ThePlaceholdersBindNoKindAndLoadNothing) {
    CEntityEnemySpawn* pHost = BuildKind(SpawnBlock(10.0f, 0, 0, 0, 0, 0, "level 2"), 3);
    ASSERT_NE(pHost->GetKindData(), nullptr);
    // With null, the services become the placeholders, which the rest of the test calls directly.
    G_SetEntityServices(nullptr);
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    // The placeholder free still releases the record the spy allocated and clears the pointer; a
    // null host gives 3.
    EXPECT_EQ(pServices->pfnFreeEnemyData(pHost), 1);
    EXPECT_EQ(pHost->GetKindData(), nullptr);
    EXPECT_EQ(pServices->pfnFreeEnemyData(nullptr), 3);
    // Binding clears the callbacks except ShotHit, which keeps the spy's, and attaches no record.
    EXPECT_EQ(pServices->pfnBindEnemyKind(pHost, 3), 1);
    EXPECT_EQ(pHost->GetFuncs()->pfnSpawn, nullptr);
    EXPECT_EQ(pHost->GetFuncs()->pfnMessage, nullptr);
    EXPECT_EQ(pHost->GetFuncs()->pfnShotHit, &SpyShotHit);
    EXPECT_EQ(pHost->GetKindData(), nullptr);
    EXPECT_EQ(pServices->pfnLoadEnemyProfile(pHost), 1);
    EXPECT_STREQ(pHost->GetSubTypeName(3), "Unknown Enemy");
    EXPECT_EQ(pServices->pfnIsGuideProfileLoaded(), 0);
    EXPECT_EQ(pServices->pfnLoadGuideProfile(), 1);
    EXPECT_EQ(pServices->pfnGetGuideModel(), nullptr);
    int32_t nFirst = 9;
    int32_t nLast = 9;
    // The guide range answers 0 and writes 0 to both ends.
    EXPECT_EQ(pServices->pfnGetGuideRange(&nFirst, &nLast), 0);
    EXPECT_EQ(nFirst, 0);
    EXPECT_EQ(nLast, 0);
}

}  // namespace
