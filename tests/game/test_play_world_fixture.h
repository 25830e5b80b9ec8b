// Fixture of the world-step, contact and attack tests: a small map made in memory (one sector 100 units
// wide around the origin, one track along x at y = 0) holding the entities a test names, made the current
// map, the stepped core clock, the effect player's requests recorded and the character standing on the track
// at x = 0 with a world box of 1 x 2 x 1 above its position.
#ifndef TEST_PLAY_WORLD_FIXTURE_H
#define TEST_PLAY_WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "game/entities/ent_set.h"
#include "game/play/play_attacks.h"
#include "game/play/play_character.h"
#include "game/play/play_contacts.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_sound.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"
#include "game/shell/shell_settings.h"
#include "game/world/world_map.h"
#include "tests/engine/test_model_scene.h"
#include "tests/game/game_fixture.h"

namespace worldstep {

// One entity of the test map: its object name (with the type tag), box and parameter block.
struct EntitySpec {
    // Object name carrying the type tag after "%", which G_GetEntityTypeByName resolves into the
    // entity's type.
    std::string sName;
    // World box; its corners also become the two vertices of the entity's mesh.
    CAABB box;
    // Raw parameter bytes, copied into the entity record as given; an empty vector leaves no
    // block.
    std::vector<uint8_t> params;
};

inline void PutU8(std::vector<uint8_t>& b, uint8_t n) { b.push_back(n); }
// Little-endian: PutI32(b, 258) appends 02 01 00 00.
inline void PutI32(std::vector<uint8_t>& b, int32_t n) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * k)));
}
// Writes the float's bit pattern through PutI32, so 1.0f appends 00 00 80 3F.
inline void PutF32(std::vector<uint8_t>& b, float f) {
    int32_t n;
    std::memcpy(&n, &f, 4);
    PutI32(b, n);
}
// A name block: n u8, the name with its terminator, a zero byte.
inline void PutName(std::vector<uint8_t>& b, const std::string& s) {
    PutU8(b, static_cast<uint8_t>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    PutU8(b, 0);
    PutU8(b, 0);
}

template <typename T>
T* AllocOf(size_t n) {
    // Arrays come from the game's memory manager because the VMP record they fill is passed to
    // G_FreeVMP.
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

// The sector cube spans -50 to 50 on each axis; the track from x -40 to 40 lies inside it.
constexpr float kSectorHalf = 50.0f;
constexpr float kTrackHalf = 40.0f;

// The map, current while it lives.
class TestMap {
public:
    explicit TestMap(const std::vector<EntitySpec>& entities) {
        VMP_FILE_TYPE d = {};
        d.nSectorCount = 1;
        d.pSectors = AllocOf<CAABB>(1);
        d.pSectors[0] = CAABB(CVector3(-kSectorHalf, -kSectorHalf, -kSectorHalf),
                              CVector3(kSectorHalf, kSectorHalf, kSectorHalf));
        // Two tracks, with points set for track 1 only: a line from x -40 to x 40 at y = z = 0.
        d.nTrackCount = 2;
        d.pPointCounts = AllocOf<uint16_t>(2);
        d.ppTrackPoints = AllocOf<CVector3*>(2);
        d.pPointCounts[1] = 2;
        d.ppTrackPoints[1] = AllocOf<CVector3>(2);
        d.ppTrackPoints[1][0] = CVector3(-kTrackHalf, 0, 0);
        d.ppTrackPoints[1][1] = CVector3(kTrackHalf, 0, 0);
        std::vector<modeltest::ObjectSpec> objects;
        std::vector<modeltest::MeshSpec> meshes;
        const size_t n = entities.size();
        d.nEntityCount = static_cast<int32_t>(n);
        // With no entities the entity array is null and the count is 0.
        d.pEntities = n ? AllocOf<VMP_ENTITY_TYPE>(n) : nullptr;
        for (size_t i = 0; i < n; ++i) {
            const EntitySpec& e = entities[i];
            modeltest::MeshSpec mesh;
            mesh.nKind = VX_V3D_MESH_VERTEX_LIST;
            // A two-vertex mesh whose vertices are the box's min and max corners.
            mesh.vertices = {{e.box.min.x, e.box.min.y, e.box.min.z}, {e.box.max.x, e.box.max.y, e.box.max.z}};
            mesh.indices = {0, 1};
            meshes.push_back(mesh);
            modeltest::ObjectSpec object;
            object.sName = e.sName;
            // Mesh i belongs to object i, matching entity i.
            object.nMesh = static_cast<int>(i);
            objects.push_back(object);
            VMP_ENTITY_TYPE& r = d.pEntities[i];
            r.szName = AllocOf<char>(e.sName.size() + 1);
            std::memcpy(r.szName, e.sName.c_str(), e.sName.size());
            // The stored length excludes the terminator.
            r.nNameLength = static_cast<uint8_t>(e.sName.size());
            r.nType = static_cast<uint8_t>(G_GetEntityTypeByName(r.szName));
            r.bCollidable = 1;
            r.nCellsX = r.nCellsY = r.nCellsZ = 1;
            r.box = e.box;
            r.nParamSize = static_cast<uint16_t>(e.params.size());
            if (!e.params.empty()) {
                r.pParams = AllocOf<uint8_t>(e.params.size());
                std::memcpy(r.pParams, e.params.data(), e.params.size());
            }
        }
        // With no entities the scene still gets one object, "scenery", lying 9 to 10 units below
        // the track.
        if (objects.empty()) {
            modeltest::MeshSpec mesh;
            mesh.nKind = VX_V3D_MESH_VERTEX_LIST;
            mesh.vertices = {{0, -10, 0}, {1, -9, 1}};
            mesh.indices = {0, 1};
            meshes.push_back(mesh);
            modeltest::ObjectSpec object;
            object.sName = "scenery";
            object.nMesh = 0;
            objects.push_back(object);
        }
        d.nPropertiesSize = VMP_PROPERTIES_SIZE;
        d.pProperties = AllocOf<uint8_t>(VMP_PROPERTIES_SIZE);
        modeltest::Scene scene({}, meshes, objects, 10);
        // The scene step runs only when the geometry step returns 1; m_nCreate keeps the geometry
        // step's failing result, or else the scene step's result.
        m_nCreate = m_Map.M_CreateGeometry(&d);
        if (m_nCreate == 1) m_nCreate = m_Map.M_CreateFromScene("/nonexistent-world-step/", scene.Get(), &d, false);
        // The VMP data is freed once both steps have run, whether or not they succeeded.
        G_FreeVMP(&d);
        g_pGameMap = &m_Map;
        g_bMapLoaded = 1;
    }
    ~TestMap() {
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
    }
    // Copies are disabled because the destructor clears the current map, so destroying a copy
    // would unset it under the live one.
    TestMap(const TestMap&) = delete;
    TestMap& operator=(const TestMap&) = delete;

    int CreateResult() const { return m_nCreate; }
    CGameMap& Map() { return m_Map; }
    CEntitySet* Set() { return m_Map.GetEntitySet(); }
    template <typename T>
    T* First(uint8_t nType) {
        // Index 0 is the first entity of that type.
        return static_cast<T*>(Set()->GetTypeEntity(nType, 0));
    }

private:
    CGameMap m_Map;
    int m_nCreate = 0;
};

class WorldStepTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The audio flags are saved here and restored in TearDown; both are switched on so that
        // played sounds reach Listen.
        m_bAudioEnable = g_bAudioEnable;
        m_bAudioPlay = g_bAudioPlay;
        g_bAudioEnable = 1;
        g_bAudioPlay = 1;
        g_nSoundSourceCount = 4;
        g_nSoundCount = SOUND_COUNT;
        // Each played sound id is appended to m_Heard through Listen.
        G_SetSoundListener(&WorldStepTest::Listen, &m_Heard);
        G_ResetCharacter();
        G_InitInventory(&g_Inventory);
        G_ClearTouchPoints();
        G_ResetCharacterContacts();
        G_DeactivateCannonShots();
        g_LevelStats = {};
        g_Transition = {};
        g_bTransitionStarted = g_bDoorEntered = false;
        g_LevelIntro = {};
        g_DeathScreen = {};
        g_GuideTalk = {};
        g_nDeathChoice = 0;
        g_ProgramMode = PROGRAM_MODE_GAME;
        // Every test starts in play, fully faded in, with no pending exit, no map request and no
        // input held.
        g_GameState = GAME_STATE_PLAYING;
        g_PendingExit = false;
        g_PendingExitMap[0] = '\0';
        g_NextMap[0] = '\0';
        g_EscRequest = false;
        g_ScreenFade = 1.0f;
        g_bNoWalls = 0;
        g_bFreeFly = 0;
        g_bGodMode = 0;
        std::memset(g_aInputActions, 0, sizeof(g_aInputActions));
        G_ResetGameplayTimers();
    }
    void TearDown() override {
        // The map goes first, so the current-map pointer is cleared before the character and touch
        // points are reset.
        m_pMap.reset();
        G_SetSoundListener(nullptr, nullptr);
        g_nSoundSourceCount = 0;
        g_nSoundCount = 0;
        g_bAudioEnable = m_bAudioEnable;
        g_bAudioPlay = m_bAudioPlay;
        G_ClearTouchPoints();
        G_ResetCharacter();
        g_bNoWalls = 0;
        GameFixture::TearDown();
    }

    // Makes the map and puts the character on the track at x.
    void Build(const std::vector<EntitySpec>& entities, float x = 0.0f) {
        m_pMap = std::make_unique<TestMap>(entities);
        // The ASSERT ends the test if the map cannot be built.
        ASSERT_EQ(1, m_pMap->CreateResult());
        m_pMap->Set()->ResetAll();
        m_pMap->Set()->CullAll(nullptr, nullptr);
        Place(x, 0.0f);
    }
    // The character's position and a 1 x 2 x 1 world box standing on it.
    void Place(float x, float y) {
        TRACK_POSITION_TYPE* pPos = G_GetCharacterMovement();
        // PlaceOnTrack must return 1; the y it sets is then overwritten in both the current and
        // ahead positions, so she stands exactly at y.
        ASSERT_EQ(1, m_pMap->Map().PlaceOnTrack(CVector3(x, y, 0), 3.0f, pPos, 0));
        pPos->current.vPosition.y = y;
        pPos->ahead.vPosition.y = y;
        // The test map's only sector is index 0.
        g_Character.nSector = 0;
        FitBox();
    }
    void FitBox() {
        const CVector3 p = G_GetCharacterMovement()->current.vPosition;
        BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();
        // At x 0, y 0 the box spans (-0.5, 0, -0.5) to (0.5, 2, 0.5).
        pBody->worldBox = CAABB(CVector3(p.x - 0.5f, p.y, p.z - 0.5f), CVector3(p.x + 0.5f, p.y + 2.0f, p.z + 0.5f));
        pBody->vFootOffset = CVector3(1, 0, 0);
    }
    void Hold(int nAction, bool bOn = true) { g_aInputActions[nAction] = bOn ? 1 : 0; }

    // Contact with depths (low side, high side, bottom, top).
    static uint32_t Touch(CEntity* pEntity, uint8_t nCode, float fLow, float fHigh, float fBottom, float fTop) {
        // The four depths go to G_CharacterContact in this order.
        float d[4] = {fLow, fHigh, fBottom, fTop};
        return G_CharacterContact(pEntity, nCode, d);
    }

    // Returns a copy, so sounds played later do not change a vector a test holds.
    std::vector<int32_t> HeardIds() const { return m_Heard; }
    void ClearHeard() { m_Heard.clear(); }

    std::unique_ptr<TestMap> m_pMap;

private:
    // Only the sound id is kept; the other arguments are ignored.
    static void Listen(int32_t nSound, int, bool, void* pUser) {
        static_cast<std::vector<int32_t>*>(pUser)->push_back(nSound);
    }
    std::vector<int32_t> m_Heard;
    uint8_t m_bAudioEnable = 0;
    uint8_t m_bAudioPlay = 0;
};

}  // namespace worldstep

#endif
