// Enemy test fixture: Enemy Spawns on a straight track, with small enemy models written as V3D files into
// a temporary profile folder and loaded by the kinds' own loaders.
//
// The map has one sector (-50..50 in x and y, -50..500 in z) whose track runs along x from (-20, 0, 0) to (20, 0, 0);
// the host's scene object sits at the origin at frame 0 (at x = m_fHostX when a test moves it). An enemy
// model holds one quad (-1..1 in x and y) per named part, every part at the origin with one step key, animated up to frame 400.
#ifndef ENEMY_FIXTURE_H
#define ENEMY_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/scene/vx_v3d.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_services.h"
#include "game/play/play_character.h"
#include "game/play/play_profiles.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "tests/common/test_util.h"
#include "tests/game/ent_fixture.h"

namespace enemytest {

class EnemyTest;
inline EnemyTest* g_pEnemyTest = nullptr;

inline constexpr int LAST_FRAME = 400;

// The parts each kind looks up, so that a test model has them all.
inline std::vector<std::string> KindParts(uint8_t nKind) {
    switch (nKind) {
    case ENEMY_KIND_MANEATER: return {"upheadbase", "uphead1", "uphead2"};
    case ENEMY_KIND_FLYING_EYE: return {"feeye"};
    case ENEMY_KIND_MUSHROOM: return {"mushtop", "mushstalk"};
    case ENEMY_KIND_CHEST: return {"chest", "chestlock"};
    case ENEMY_KIND_KNIGHT: return {"knight_helmet", "knight_armor", "knight_sword"};
    case ENEMY_KIND_SNAKE: return {"snake_body_head", "snake_tail"};
    case ENEMY_KIND_PORCUPINE: return {"por_tail01", "pork_ass", "object"};
    case ENEMY_KIND_TURTLE: return {"turtle_shell"};
    case ENEMY_KIND_VINE_CLIMBER: return {"body", "leg01"};
    case ENEMY_KIND_BUMBLE_BEE: return {"bee_body"};
    case ENEMY_KIND_HAND: return {"palm01", "finger01", "finger02", "finger03", "finger04", "finger05"};
    case ENEMY_KIND_CORPSE: return {"left_arm", "torso", "tailbone"};
    case ENEMY_KIND_SWAMP_MONSTER: return {"torso"};
    case ENEMY_KIND_JELLY: return {"jelly"};
    case ENEMY_KIND_JOKER: return {"head", "chest"};
    default: return {"head"};
    }
}

// The model file of a kind and level below the profile folder, as the loaders name it.
inline std::string KindFile(uint8_t nKind, int nLevel) {
    static const char* const s_aszStems[ENEMY_KINDS] = {
        "maneater/maneater", "flying_eye/flying_eye", "mushroom/mushroom", "chest/chest",
        "knight/knight",     "snake/snake",           "porcupine/porcupine", "turtle/turtle",
        "vineclimber/vineclimber", "bumblebee/bumblebee", "hand/hand", "corpse/corpse",
        "swampmonster/swampmonster", "jelly/jelly", "joker/joker", "lion/lion"};
    std::string s = s_aszStems[nKind];
    if (nKind != ENEMY_KIND_CHEST) s += std::to_string(nLevel);
    return s + ".v3d";
}

// The parameter block of an Enemy Spawn.
struct SpawnBlock {
    std::string sText;
    uint8_t bRespawn = 0;
    uint64_t nRespawnDelay = 0;
    uint8_t bDrops = 0;
    uint32_t nFixed = 0;
    uint32_t nItem = 0;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        enttest::PutF32(b, 10.0f);
        b.push_back(bRespawn);
        enttest::PutI32(b, 0);
        enttest::PutI32(b, static_cast<int32_t>(nRespawnDelay & 0xFFFFFFFFu));
        enttest::PutI32(b, static_cast<int32_t>(nRespawnDelay >> 32));
        b.push_back(bDrops);
        enttest::PutI32(b, static_cast<int32_t>(nFixed));
        enttest::PutI32(b, static_cast<int32_t>(nItem));
        const uint16_t nLength = sText.empty() ? 0 : static_cast<uint16_t>(sText.size() + 1);
        b.push_back(static_cast<uint8_t>(nLength));
        b.push_back(static_cast<uint8_t>(nLength >> 8));
        for (char c : sText) b.push_back(static_cast<uint8_t>(c));
        if (nLength) b.push_back(0);
        return b;
    }
};

// One enemy to place: its kind and block.
struct EnemySpec {
    uint8_t nKind;
    SpawnBlock block;
};

class EnemyTest : public enttest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        m_savedServices = *G_GetEntityServices();
        g_pEnemyTest = this;
        ENTITY_SERVICES_TYPE table = *G_GetEntityServices();
        table.pfnGetStockItems = []() { return g_pEnemyTest->m_pMap->GetModel(); };
        table.pfnGetItemObject = [](uint8_t) { return int32_t{0}; };
        table.pfnGetParticleSprites = []() { return g_pEnemyTest->m_apSprites; };
        G_SetEntityServices(&table);
        G_InstallEnemyServices();
        m_abAudio[0] = g_bAudioEnable;
        m_abAudio[1] = g_bAudioPlay;
        g_bAudioEnable = g_bAudioPlay = 1;
        m_anSoundCounts[0] = g_nSoundSourceCount;
        m_anSoundCounts[1] = g_nSoundCount;
        g_nSoundSourceCount = 1;
        g_nSoundCount = SOUND_COUNT;
        G_SetSoundListener([](int32_t n, int, bool, void*) { g_pEnemyTest->m_sounds.push_back(n); }, nullptr);
        m_pOldTextures = g_pGameTexturePool;
        g_pGameTexturePool = &m_textures;
        G_SetDrawRecorder(&EnemyTest::Receive, this);
        std::string sWin = "Z:" + m_profiles.Path();
        std::replace(sWin.begin(), sWin.end(), '/', '\\');
        m_sOldProfileDir = g_pszProfileDir;
        G_StrCopy(sWin.c_str(), g_pszProfileDir, SHELL_DIR_SIZE - 1);
        *G_GetCharacterMovement() = {};
        *G_GetCharacterBounds() = {};
        // The character stands far away until a test moves it.
        PlaceCharacter(CVector3(100, 0, 0));
    }

    void TearDown() override {
        Set()->Free();
        FreeEnemyProfiles();
        G_StrCopy(m_sOldProfileDir.c_str(), g_pszProfileDir, SHELL_DIR_SIZE - 1);
        g_pGameTexturePool = m_pOldTextures;
        G_SetEntityServices(&m_savedServices);
        G_SetSoundListener(nullptr, nullptr);
        g_bAudioEnable = m_abAudio[0];
        g_bAudioPlay = m_abAudio[1];
        g_nSoundSourceCount = m_anSoundCounts[0];
        g_nSoundCount = m_anSoundCounts[1];
        g_pEnemyTest = nullptr;
        EntityTest::TearDown();
    }

    static void FreeEnemyProfiles() {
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
    }

    // Writes the model file of the kind and level with the given parts (the kind's own by default), each
    // at the origin unless m_partOffsets names it.
    void WriteModel(uint8_t nKind, int nLevel, std::vector<std::string> parts = {}) {
        if (parts.empty()) parts = KindParts(nKind);
        std::vector<modeltest::ObjectSpec> objects;
        for (const std::string& s : parts) {
            modeltest::ObjectSpec o;
            o.sName = s;
            const auto it = m_partOffsets.find(s);
            const CVector3 v = it == m_partOffsets.end() ? CVector3(0, 0, 0) : it->second;
            o.posKeys.push_back(VX_VECTOR_KEY_TYPE{0, v.x, v.y, v.z});
            objects.push_back(o);
        }
        modeltest::Scene scene({}, {modeltest::QuadMesh()}, objects, LAST_FRAME);
        const std::string sFile = KindFile(nKind, nLevel);
        const std::string sFolder = m_profiles.File(sFile.substr(0, sFile.find('/')));
        std::filesystem::create_directories(sFolder);
        std::string sWin = "Z:" + m_profiles.File(sFile);
        std::replace(sWin.begin(), sWin.end(), '/', '\\');
        ASSERT_EQ(VXC_RESULT_OK, G_V3DSaveScene(sWin.c_str(), scene.Get()));
    }

    // The current map: one sector, the straight track (a single point without bTrack), and one Enemy Spawn per entry of specs whose scene object
    // "enemy<n>%es" sits at (m_fHostX, 0, 10 n) at frame 0 (the scene fixture's layout, moved along x). The
    // models of the kinds are written first, all three levels. Each host's placed box is -1..1 about
    // (m_fHostX, 0, 0). The map's own entity set holds the hosts and the Give pools.
    void BuildEnemies(const std::vector<EnemySpec>& specs, bool bWriteModels = true, bool bTrack = true) {
        std::vector<std::string> names;
        std::vector<enttest::Placement> placements;
        for (size_t i = 0; i < specs.size(); ++i) {
            enttest::Placement p;
            p.sName = "enemy" + std::to_string(i) + "%es";
            p.nType = ENTITY_TYPE_ENEMY_SPAWN;
            p.params = specs[i].block.Bytes();
            p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
            p.box = CAABB(CVector3(m_fHostX - 1, -1, -1), CVector3(m_fHostX + 1, 1, 1));
            names.push_back(p.sName);
            placements.push_back(p);
            if (bWriteModels) {
                for (int nLevel = 1; nLevel <= 3; ++nLevel) WriteModel(specs[i].nKind, nLevel);
            }
        }
        m_pScene.reset(enttest::MakeScene(names, LAST_FRAME));
        if (m_fHostX != 0.0f) {
            for (int32_t i = 0; i < m_pScene->Get()->nObjectCount; ++i) {
                VX_V3D_OBJECT_TYPE& o = m_pScene->Get()->pObjects[i];
                for (int32_t k = 0; k < o.nPosKeyCount; ++k) o.pPosKeys[k].x += m_fHostX;
            }
        }
        m_pData = std::make_unique<enttest::MapData>(placements,
                                                     std::vector<CAABB>{CAABB(CVector3(-50, -50, -50), CVector3(50, 50, 500))});
        VMP_FILE_TYPE* d = m_pData->Get();
        for (size_t i = 0; i < specs.size(); ++i) d->pEntities[i].nSubType = specs[i].nKind;
        d->nTrackCount = 2;
        d->pPointCounts = static_cast<uint16_t*>(G_GetMemoryManager()->AllocArray(sizeof(uint16_t), 2));
        d->ppTrackPoints = static_cast<CVector3**>(G_GetMemoryManager()->AllocArray(sizeof(CVector3*), 2));
        d->pPointCounts[1] = bTrack ? 2 : 1;
        d->ppTrackPoints[1] = static_cast<CVector3*>(G_GetMemoryManager()->AllocArray(sizeof(CVector3), 2));
        d->ppTrackPoints[1][0] = CVector3(-20, 0, 0);
        d->ppTrackPoints[1][1] = CVector3(20, 0, 0);
        ASSERT_EQ(VXC_RESULT_OK, m_pMap->M_CreateGeometry(d));
        ASSERT_EQ(VXC_RESULT_OK, m_pMap->M_CreateFromScene("/nonexistent-folder/", m_pScene->Get(), d, false));
        PlaceCharacter(CVector3(100, 0, 0));
        Set()->ResetAll();
    }

    CEntitySet* Set() { return m_pMap->GetEntitySet(); }

    CEntityEnemySpawn* Enemy(int i = 0) {
        return static_cast<CEntityEnemySpawn*>(Set()->GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, i));
    }
    template <typename T = ENEMY_HEAD_TYPE>
    T* Record(int i = 0) {
        return static_cast<T*>(G_GetEnemyData(Enemy(i)));
    }

    // The character's track position at p, its world box (2 high, 1 wide) centred on p.
    void PlaceCharacter(const CVector3& p) {
        if (m_pMap->GetTrackCount() > 1) m_pMap->PlaceOnTrack(p, 0.0f, G_GetCharacterMovement(), 0);
        else G_GetCharacterMovement()->current.vPosition = p;
        G_GetCharacterMovement()->current.vPosition.y = p.y;
        G_GetCharacterBounds()->worldBox = CAABB(CVector3(p.x - 0.5f, p.y - 1, p.z - 0.5f), CVector3(p.x + 0.5f, p.y + 1, p.z + 0.5f));
    }

    // World ticks of 17 ms: an animation step comes every second tick.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Advance(17);
            Set()->UpdateAll();
        }
    }
    // Animation steps: 34 ms and one update each, so every call is one step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Advance(34);
            Set()->UpdateAll();
        }
    }

    // A draw seen by the recorder, with its options copied while they lived.
    struct DRAWN_TYPE {
        VX_DRAW_RECORD_TYPE record;
        VX_DRAW_OPTIONS_TYPE options;
    };
    static void Receive(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
        DRAWN_TYPE d = {*pRecord, {}};
        if (pRecord->pOptions) d.options = *pRecord->pOptions;
        d.record.pOptions = nullptr;
        static_cast<EnemyTest*>(pUser)->m_drawn.push_back(d);
    }

    // The first pooled Give of the enemies' sector that holds an item, or null.
    CEntity* DroppedItem() {
        for (int32_t i = 0; i < Set()->GetTypeCount(ENTITY_TYPE_GIVE); ++i) {
            CEntity* p = Set()->GetTypeEntity(ENTITY_TYPE_GIVE, i);
            if (p->IsActive() && p->IsCollidable()) return p;
        }
        return nullptr;
    }

    std::map<std::string, CVector3> m_partOffsets;
    float m_fHostX = 0.0f;
    std::vector<DRAWN_TYPE> m_drawn;
    vxtest::TempDir m_profiles;
    std::vector<int32_t> m_sounds;
    uint8_t m_abAudio[2] = {};
    int m_anSoundCounts[2] = {};
    CTexture* m_apSprites[ENTITY_SPRITE_COUNT] = {};
    CTexturePool m_textures{64};
    CTexturePool* m_pOldTextures = nullptr;
    ENTITY_SERVICES_TYPE m_savedServices = {};
    std::string m_sOldProfileDir;
};

}  // namespace enemytest

#endif
