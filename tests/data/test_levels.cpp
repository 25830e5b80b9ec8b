// The demo levels of the generated tree: every map folder holds its export, scene and map data; the map
// data reads back with its title, spawn point, music, gravity, tracks (one per sector plus the outside one)
// and the entities with the generator's blocks, which the entity types' own Create reads back; the edit
// files (materials and atmosphere) read back; and a static walk from each spawn along the outside track to
// the exit finds no gap or step beyond the level's moves, and no fall off the way that a bed of spikes does not
// end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vlf.h"
#include "engine/render/vx_image.h"
#include "engine/render/vx_tga.h"
#include "engine/scene/vx_vxm.h"
#include "game/enemies/enemy_params.h"
#include "game/tools/tool_builder.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "game/entities/ent_set.h"
#include "game/play/play_items.h"
#include "game/world/world_vmp.h"
#include "platform/plat_file.h"
#include "tests/common/test_util.h"

namespace fs = std::filesystem;

namespace {

std::string BinFolder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }
std::string MapFile(const std::string& sTitle, const char* szExtension) {
    return BinFolder() + "/maps/" + sTitle + "/" + sTitle + szExtension;
}
std::string Sys(const std::string& sPosix) { return G_PlatFromPosixPath(sPosix.c_str()); }

uint32_t U32At(const VMP_ENTITY_TYPE& e, int nOffset) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | e.pParams[nOffset + i];
    return n;
}
uint16_t U16At(const VMP_ENTITY_TYPE& e, int nOffset) {
    return static_cast<uint16_t>(e.pParams[nOffset] | (e.pParams[nOffset + 1] << 8));
}
std::string TextAt(const VMP_ENTITY_TYPE& e, int nOffset) {
    std::string s;
    for (int i = nOffset; i < e.nParamSize && e.pParams[i]; ++i) s += static_cast<char>(e.pParams[i]);
    return s;
}

constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// A map's expected shape.
struct LevelCase {
    const char* szTitle;
    const char* szShown;  // the title its intro, death and summary screens show (the endings show none)
    const char* szMusic;
    int nSectors;
    const char* szExit;  // the exit's target, or null without an exit
    int nMinStars;
    int nMaxStars;
    // Along the route: the widest gap between floors and the highest rise from one floor to the next. A
    // running jump clears 3 and a jump climbs 2. gardens_02's way needs its lift, bounce pad, Boots, doors
    // and wings: its playthrough proves it, no limit here.
    float fWidestGap = 3.0f;
    float fHighestStep = 2.0f;
};

const LevelCase kLevels[] = {
    {"gardens_01", "Gardens by Day", "music_gardens.ogg", 0, "gardens_02", 12, 24},
    {"gardens_02", "Gardens by Night", "music_twilight.ogg", 1, "som_ending", 13, 24, kNoLimit, kNoLimit},
    {"bonus_01", "The Star Garden", "music_gardens.ogg", 0, "next_map", 1, 24},
    {"som_ending", "som_ending", "music_ending.ogg", 0, nullptr, 0, 0},
    {"eod_ending", "eod_ending", "music_ending.ogg", 0, nullptr, 0, 0},
};

// A map's files, loaded.
class LoadedMap {
public:
    explicit LoadedMap(const std::string& sTitle) {
        m_nVmp = G_LoadVMP(Sys(MapFile(sTitle, ".vmp")).c_str(), &m_Map);
        m_nV3D = G_V3DLoadScene(Sys(MapFile(sTitle, ".v3d")).c_str(), &m_Scene);
    }
    ~LoadedMap() {
        G_FreeVMP(&m_Map);
        G_V3DFreeScene(&m_Scene);
    }
    LoadedMap(const LoadedMap&) = delete;
    LoadedMap& operator=(const LoadedMap&) = delete;

    bool Ok() const { return m_nVmp == 1 && m_nV3D == 1; }
    const VMP_FILE_TYPE& Map() const { return m_Map; }
    const VX_V3D_SCENE_TYPE& Scene() const { return m_Scene; }
    const VMP_PROPERTIES_TYPE& Props() const { return *reinterpret_cast<const VMP_PROPERTIES_TYPE*>(m_Map.pProperties); }
    const VMP_ENTITY_TYPE* Entity(const std::string& sName) const {
        for (int i = 0; i < m_Map.nEntityCount; ++i)
            if (m_Map.pEntities[i].szName && sName == m_Map.pEntities[i].szName) return &m_Map.pEntities[i];
        return nullptr;
    }
    std::vector<const VMP_ENTITY_TYPE*> OfType(int nType) const {
        std::vector<const VMP_ENTITY_TYPE*> a;
        for (int i = 0; i < m_Map.nEntityCount; ++i)
            if (m_Map.pEntities[i].nType == nType) a.push_back(&m_Map.pEntities[i]);
        return a;
    }

private:
    VMP_FILE_TYPE m_Map{};
    VX_V3D_SCENE_TYPE m_Scene{};
    int m_nVmp = 0;
    int m_nV3D = 0;
};

// The text of a block's name field at the offset (length byte, then the text with its terminator).
std::string BlockName(const VMP_ENTITY_TYPE& e, int nOffset) {
    if (!e.pParams || e.nParamSize <= nOffset) return "";
    const int n = e.pParams[nOffset];
    if (n < 1 || nOffset + 1 + n > e.nParamSize) return "";
    return std::string(reinterpret_cast<const char*>(e.pParams + nOffset + 1), static_cast<size_t>(n - 1));
}

bool Inside(const CAABB& box, const CVector3& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

void PrintTo(const LevelCase& c, std::ostream* pOut) { *pOut << c.szTitle; }

class DemoLevel : public ::testing::TestWithParam<LevelCase> {};

}  // namespace

TEST_P(DemoLevel, BuiltFilesReadBackWithTheLevelsSettings) {
    const LevelCase& c = GetParam();
    for (const char* szExtension : {".ase", ".v3d", ".vmp", ".vxm", ".vlf"})
        EXPECT_TRUE(fs::is_regular_file(MapFile(c.szTitle, szExtension))) << c.szTitle << szExtension;
    // The edit files read back as the editors wrote them: every material object and light named in them.
    VX_VXM_FILE_TYPE vxm{};
    EXPECT_EQ(G_LoadVXM(Sys(MapFile(c.szTitle, ".vxm")).c_str(), &vxm), 1) << c.szTitle;
    EXPECT_GT(vxm.nObjectCount, 0) << c.szTitle;
    G_FreeVXM(&vxm);
    VX_VLF_FILE_TYPE vlf{};
    EXPECT_EQ(G_LoadVLF(Sys(MapFile(c.szTitle, ".vlf")).c_str(), &vlf), 1) << c.szTitle;
    EXPECT_GE(vlf.nLightCount, 1) << c.szTitle;
    G_FreeVLF(&vlf, true);
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok()) << c.szTitle;
    const VMP_FILE_TYPE& map = m.Map();

    // Properties: the title, the spawn point (an existing Spawn Point), the music, the gravity everywhere.
    ASSERT_EQ(map.nPropertiesSize, VMP_PROPERTIES_SIZE);
    const VMP_PROPERTIES_TYPE& props = m.Props();
    EXPECT_STREQ(props.szTitle, c.szShown);
    EXPECT_STREQ(props.szMusic, c.szMusic);
    const VMP_ENTITY_TYPE* pSpawn = m.Entity(props.szSpawnPoint);
    ASSERT_NE(pSpawn, nullptr) << c.szTitle << ": no entity " << props.szSpawnPoint;
    EXPECT_EQ(pSpawn->nType, ENTITY_TYPE_SPAWN_POINT);
    const auto spawns = m.OfType(ENTITY_TYPE_SPAWN_POINT);
    ASSERT_GT(static_cast<int>(spawns.size()), props.nSpawnIndex);
    EXPECT_EQ(spawns[static_cast<size_t>(props.nSpawnIndex)], pSpawn);
    // Only gardens_02's cellar (sector record 1) is dark without the Lantern.
    const bool bDarkCellar = std::string(c.szTitle) == "gardens_02";
    for (size_t r = 0; r < std::size(props.aSectors); ++r) {
        EXPECT_FLOAT_EQ(props.aSectors[r].fGravity, 0.15f);
        EXPECT_EQ(props.aSectors[r].bRequiresLantern, bDarkCellar && r == 1 ? 1 : 0) << r;
    }
    for (int s = 1; s <= c.nSectors; ++s) {
        const std::string sMusic = props.aSectors[s].szMusic;
        EXPECT_TRUE(sMusic.empty() || fs::is_regular_file(BinFolder() + "/sounds/" + sMusic)) << sMusic;
    }
    EXPECT_TRUE(fs::is_regular_file(BinFolder() + "/sounds/" + c.szMusic));

    // Textures: every material's texture lies in the map's folder (no fallback), and the map needs at most
    // twice its object count of them (the map's texture pool).
    const VX_V3D_SCENE_TYPE& scene = m.Scene();
    std::vector<std::string> aTextures;
    for (int i = 0; i < scene.nMaterialCount; ++i) {
        const int nTexture = scene.pMaterials[i].nTexture;
        if (nTexture < 0) continue;
        ASSERT_LT(nTexture, scene.nStringCount);
        const std::string sTexture = scene.pStrings[nTexture].szText;
        EXPECT_TRUE(fs::is_regular_file(BinFolder() + "/maps/" + c.szTitle + "/" + sTexture)) << sTexture;
        if (std::find(aTextures.begin(), aTextures.end(), sTexture) == aTextures.end()) aTextures.push_back(sTexture);
    }
    EXPECT_FALSE(aTextures.empty());
    EXPECT_LE(static_cast<int>(aTextures.size()), 2 * scene.nObjectCount);
    EXPECT_GE(scene.nLightCount, 1);

    // Sectors and tracks: one track more than sectors, track s + 1 inside sector s, track 0 outside all,
    // each with two points or more and every segment longer than 1 on x or on z.
    ASSERT_EQ(map.nSectorCount, c.nSectors);
    ASSERT_EQ(map.nTrackCount, c.nSectors + 1);
    for (int t = 0; t < map.nTrackCount; ++t) {
        ASSERT_GE(map.pPointCounts[t], 2) << c.szTitle << " track " << t;
        const CVector3* p = map.ppTrackPoints[t];
        for (int i = 0; i < map.pPointCounts[t]; ++i) {
            for (int s = 0; s < map.nSectorCount; ++s)
                EXPECT_EQ(Inside(map.pSectors[s], p[i]), t == s + 1) << c.szTitle << " track " << t << " sector " << s;
            if (i > 0) {
                EXPECT_TRUE(std::fabs(p[i].x - p[i - 1].x) > 1.0f || std::fabs(p[i].z - p[i - 1].z) > 1.0f);
            }
        }
    }

    // Every entity is typed by its tag; the exit leads where the level list says; stars stay under the
    // bonus rule.
    for (int i = 0; i < map.nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& e = map.pEntities[i];
        EXPECT_NE(e.nType, 0) << e.szName;
        EXPECT_EQ(e.nType, G_GetEntityTypeByName(e.szName)) << e.szName;
    }
    const auto exits = m.OfType(ENTITY_TYPE_EXIT_POINT);
    if (c.szExit) {
        ASSERT_EQ(exits.size(), 1u) << c.szTitle;
        EXPECT_EQ(exits[0]->nParamSize, std::strlen(c.szExit) + 3);
        EXPECT_EQ(BlockName(*exits[0], 0), c.szExit);
    } else {
        EXPECT_TRUE(exits.empty());
    }
    int nStars = 0;
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_GIVE))
        if (p->nParamSize == 1 && p->pParams[0] == 0) ++nStars;
    EXPECT_GE(nStars, c.nMinStars);
    EXPECT_LE(nStars, c.nMaxStars);
}

// From the spawn along the outside track to the exit (or the track's end): the floors (static Platforms)
// under the way leave no gap wider than the level's moves clear, and no floor rises more above the one
// before it than they climb.
TEST_P(DemoLevel, TheRouteHasNoGapOrStepBeyondTheLevelsMoves) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    const VMP_FILE_TYPE& map = m.Map();
    const CVector3* pTrack = map.ppTrackPoints[0];
    const int nPoints = map.pPointCounts[0];
    ASSERT_GE(nPoints, 2);
    const VMP_ENTITY_TYPE* pSpawn = m.Entity(m.Props().szSpawnPoint);
    ASSERT_NE(pSpawn, nullptr);
    // The spawn and the exit stand on the track.
    auto offTrack = [pTrack, nPoints](const CVector3& v) {
        float fBest = 1e9f;
        for (int i = 1; i < nPoints; ++i) {
            const float ax = pTrack[i - 1].x, az = pTrack[i - 1].z, bx = pTrack[i].x, bz = pTrack[i].z;
            const float fLength2 = (bx - ax) * (bx - ax) + (bz - az) * (bz - az);
            const float t = std::clamp(((v.x - ax) * (bx - ax) + (v.z - az) * (bz - az)) / fLength2, 0.0f, 1.0f);
            const float dx = ax + t * (bx - ax) - v.x, dz = az + t * (bz - az) - v.z;
            fBest = std::min(fBest, std::sqrt(dx * dx + dz * dz));
        }
        return fBest;
    };
    EXPECT_LT(offTrack(pSpawn->box.GetCenter()), 0.01f) << c.szTitle;
    for (const VMP_ENTITY_TYPE* pExit : m.OfType(ENTITY_TYPE_EXIT_POINT))
        EXPECT_LT(offTrack(pExit->box.GetCenter()), 0.01f) << c.szTitle;
    // A Door carries the character from itself to its Spawn Point: what stands between the two (a hedge, a
    // wall) is not on the way she walks.
    std::vector<std::pair<float, float>> aDoorSpans;
    for (const VMP_ENTITY_TYPE* pDoor : m.OfType(ENTITY_TYPE_DOOR)) {
        CEntityDoor door;
        ASSERT_EQ(door.Create(pDoor), 1);
        const VMP_ENTITY_TYPE* pTarget = door.GetSpawnName() ? m.Entity(door.GetSpawnName()) : nullptr;
        ASSERT_NE(pTarget, nullptr) << c.szTitle << ": a Door without its Spawn Point";
        // Only a Door to a place further along the same way; one into another sector leaves the route.
        if (std::fabs(pTarget->box.GetCenter().z - pDoor->box.GetCenter().z) > 2.0f) continue;
        const float x0 = pDoor->box.GetCenter().x, x1 = pTarget->box.GetCenter().x;
        aDoorSpans.emplace_back(std::min(x0, x1), std::max(x0, x1));
    }
    auto carriedByDoor = [&aDoorSpans](const CVector3& p) {
        return std::any_of(aDoorSpans.begin(), aDoorSpans.end(),
                           [&p](const std::pair<float, float>& span) { return p.x > span.first && p.x < span.second; });
    };
    float fGap = 0.0f;
    float fLastTop = 0.0f;
    bool bFloorSeen = false;
    for (int i = 1; i < nPoints; ++i) {
        const CVector3 a = pTrack[i - 1], b = pTrack[i];
        const int nSteps = static_cast<int>(std::ceil((b - a).Magnitude() * 4.0f));
        const float fStep = (b - a).Magnitude() / static_cast<float>(nSteps);
        for (int k = 0; k <= nSteps; ++k) {
            const CVector3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(nSteps));
            if (carriedByDoor(p)) continue;
            // The highest floor top under the point.
            bool bFloor = false;
            float fTop = -1e9f;
            for (const VMP_ENTITY_TYPE* pFloor : m.OfType(ENTITY_TYPE_PLATFORM)) {
                if (pFloor->nParamSize != 0 || !pFloor->bCollidable || p.x < pFloor->box.min.x ||
                    p.x > pFloor->box.max.x || p.z < pFloor->box.min.z || p.z > pFloor->box.max.z)
                    continue;
                bFloor = true;
                fTop = std::max(fTop, pFloor->box.max.y);
            }
            if (!bFloor) {
                fGap += fStep;
                EXPECT_LE(fGap, c.fWidestGap) << c.szTitle << ": a gap too wide before " << p.x << ", " << p.z;
                continue;
            }
            if (bFloorSeen) {
                EXPECT_LE(fTop - fLastTop, c.fHighestStep + 0.01f) << c.szTitle << ": a step too high at " << p.x << ", " << p.z;
            }
            bFloorSeen = true;
            fGap = 0.0f;
            fLastTop = fTop;
        }
    }
    EXPECT_EQ(fGap, 0.0f) << c.szTitle << ": the track ends over a gap";
}

// The texts a player reads: each Guide page and each Cutscene caption ends on a row that names the key that
// goes on, and no row is wider than the talk box and the caption box hold (their rows would break inside a
// word).
TEST_P(DemoLevel, EveryGuidePageAndCaptionSaysWhichKeyGoesOn) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    constexpr size_t kWidestRow = 25;
    auto check = [&](const std::string& sText, const char* szGoOn, const char* szWhere) {
        std::vector<std::string> rows;
        std::istringstream in(sText);
        for (std::string sRow; std::getline(in, sRow);) rows.push_back(sRow);
        ASSERT_FALSE(rows.empty()) << szWhere;
        EXPECT_TRUE(rows.back().starts_with(szGoOn)) << szWhere << ": \"" << sText << "\"";
        for (const std::string& sRow : rows) EXPECT_LE(sRow.size(), kWidestRow) << szWhere << ": \"" << sRow << "\"";
    };
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_GUIDE)) {
        std::istringstream pages(TextAt(*p, 4));
        for (std::string sPage; std::getline(pages, sPage, '|');) check(sPage, "(A: ", p->szName);
    }
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_CUTSCENE)) {
        const int nCamera = static_cast<int>(U32At(*p, 12));
        int nAt = 16 + (nCamera > 0 ? nCamera + 1 : 0);
        for (uint32_t i = 0; i < U32At(*p, 8) && nAt + 8 <= p->nParamSize; ++i) {
            const int nText = static_cast<int>(U32At(*p, nAt + 4));
            check(TextAt(*p, nAt + 8), "(A, F or D: ", p->szName);
            nAt += 8 + (nText > 0 ? nText + 1 : 0);
        }
    }
}

// Updating a generated map from its own export (as the console's "mapupdate" does) gives the same scene
// and keeps every block, sub-type and the properties the generator set.
TEST_P(DemoLevel, AnUpdateFromItsExportKeepsTheScenesBytesAndEveryBlock) {
    const LevelCase& c = GetParam();
    vxtest::TempDir dir;
    const std::string sFolder = dir.File(c.szTitle);
    fs::copy(BinFolder() + "/maps/" + c.szTitle, sFolder);
    const std::string sBase = sFolder + "/" + c.szTitle;
    VX_V3D_SCENE_TYPE scene{};
    VMP_FILE_TYPE map{};
    ASSERT_EQ(G_UpdateMapFromASE(Sys(sBase + ".ase").c_str(), &scene, &map, nullptr), 1);
    EXPECT_TRUE(G_ValidateMap(&scene, &map, nullptr));
    ASSERT_EQ(G_SaveMapFiles(Sys(sBase + ".v3d").c_str(), Sys(sBase + ".vmp").c_str(), &scene, &map), 1);
    G_FreeMapFiles(&scene, &map);
    const std::string sUpdated = vxtest::ReadFileBytes(sBase + ".v3d");
    const std::string sBuilt = vxtest::ReadFileBytes(MapFile(c.szTitle, ".v3d"));
    size_t nFirst = 0;
    while (nFirst < sUpdated.size() && nFirst < sBuilt.size() && sUpdated[nFirst] == sBuilt[nFirst]) ++nFirst;
    EXPECT_TRUE(sUpdated == sBuilt) << "sizes " << sUpdated.size() << " and " << sBuilt.size() << ", first difference at "
                                    << nFirst << " (" << static_cast<int>(static_cast<uint8_t>(sUpdated[8])) << " and " << static_cast<int>(static_cast<uint8_t>(sBuilt[8])) << ")";

    LoadedMap before(c.szTitle);
    VMP_FILE_TYPE after{};
    ASSERT_EQ(G_LoadVMP(Sys(sBase + ".vmp").c_str(), &after), 1);
    ASSERT_TRUE(before.Ok());
    ASSERT_EQ(after.nEntityCount, before.Map().nEntityCount);
    for (int i = 0; i < after.nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& e = after.pEntities[i];
        const VMP_ENTITY_TYPE* pOld = before.Entity(e.szName);
        ASSERT_NE(pOld, nullptr) << e.szName;
        EXPECT_EQ(e.nSubType, pOld->nSubType) << e.szName;
        ASSERT_EQ(e.nParamSize, pOld->nParamSize) << e.szName;
        if (e.nParamSize) {
            EXPECT_EQ(std::memcmp(e.pParams, pOld->pParams, e.nParamSize), 0) << e.szName;
        }
    }
    ASSERT_EQ(after.nPropertiesSize, before.Map().nPropertiesSize);
    EXPECT_EQ(std::memcmp(after.pProperties, before.Map().pProperties, static_cast<size_t>(after.nPropertiesSize)), 0);
    G_FreeVMP(&after);
}

INSTANTIATE_TEST_SUITE_P(Maps, DemoLevel, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.szTitle); });

// gardens_02's entities of the types built so far, read back by the types' own Create.
TEST(DemoLevelEntities, Gardens02BlocksReadBackThroughEachTypesCreate) {
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    auto record = [&](const char* szName) {
        const VMP_ENTITY_TYPE* p = m.Entity(szName);
        EXPECT_NE(p, nullptr) << szName;
        return p;
    };

    const VMP_ENTITY_TYPE* pDoor = record("door01%dr");
    ASSERT_NE(pDoor, nullptr);
    CEntityDoor door;
    ASSERT_EQ(door.Create(pDoor), 1);
    EXPECT_STREQ(door.GetSpawnName(), "cellar%ps");
    EXPECT_EQ(door.m_Loops.nAfterStart, 1);
    EXPECT_EQ(door.m_Loops.nAfterEnd, 20);
    EXPECT_EQ(pDoor->nParamSize, DOOR_PARAMS_FIXED_SIZE + std::strlen("cellar%ps") + 1 + 1);

    // The door and the key stand across the route (the character walks through them).
    for (const VMP_ENTITY_TYPE* p : {pDoor, record("key01%gv")}) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->box.min.z < 0.0f && p->box.max.z > 0.0f) << p->szName;
    }

    const VMP_ENTITY_TYPE* pTeleport = record("back01%te");
    ASSERT_NE(pTeleport, nullptr);
    CEntityTeleport teleport;
    ASSERT_EQ(teleport.Create(pTeleport), 1);
    EXPECT_STREQ(teleport.GetSpawnName(), "out%ps");
    EXPECT_EQ(teleport.IsInvisible(), 0);
    // Door and Teleport aim at Spawn Points of the map: into the cellar (the first sector) and out of it,
    // past the wall on the cliff.
    ASSERT_NE(m.Entity("cellar%ps"), nullptr);
    ASSERT_NE(m.Entity("out%ps"), nullptr);
    EXPECT_EQ(G_GetVMPEntitySector(&m.Map(), static_cast<int>(m.Entity("cellar%ps") - m.Map().pEntities)), 0);
    EXPECT_EQ(G_GetVMPEntitySector(&m.Map(), static_cast<int>(pTeleport - m.Map().pEntities)), 0);
    EXPECT_EQ(G_GetVMPEntitySector(&m.Map(), static_cast<int>(m.Entity("out%ps") - m.Map().pEntities)), -1);
    EXPECT_GT(m.Entity("out%ps")->box.min.x, record("cliffwall01%pf")->box.max.x);

    const VMP_ENTITY_TYPE* pCheck = record("check01%ch");
    ASSERT_NE(pCheck, nullptr);
    EXPECT_EQ(pCheck->nParamSize, CHECKPOINT_PARAMS_SIZE);
    CEntityCheckpoint check;
    ASSERT_EQ(check.Create(pCheck), 1);
    EXPECT_EQ(check.m_Loops.nBeforeEnd, 20);
    EXPECT_EQ(check.m_Loops.nAfterStart, 21);
    EXPECT_EQ(check.m_Loops.bAfterLoop, 0);

    const VMP_ENTITY_TYPE* pLift = record("lift01%pf");
    ASSERT_NE(pLift, nullptr);
    EXPECT_EQ(pLift->nParamSize, PLATFORM_PARAMS_SIZE);
    CEntityPlatform lift;
    ASSERT_EQ(lift.Create(pLift), 1);
    EXPECT_TRUE(lift.IsMoving());
    EXPECT_EQ(lift.m_nEndFrame, 140);
    EXPECT_EQ(lift.m_bRewind, 1);
    EXPECT_EQ(lift.m_bStartOnHit, 1);
    EXPECT_EQ(lift.GetBindMode(), PLATFORM_BIND_NONE);

    const VMP_ENTITY_TYPE* pPad = record("pad01%bo");
    ASSERT_NE(pPad, nullptr);
    EXPECT_EQ(pPad->nParamSize, BOUNCE_PARAMS_SIZE);
    CEntityBounce pad;
    ASSERT_EQ(pad.Create(pPad), 1);
    EXPECT_FLOAT_EQ(pad.GetPeak(), 10.0f);
    EXPECT_FLOAT_EQ(pad.GetVelocity(), 0.15f);

    const VMP_ENTITY_TYPE* pExit = record("exit%pe");
    ASSERT_NE(pExit, nullptr);
    CEntityExitPoint exitPoint;
    ASSERT_EQ(exitPoint.Create(pExit), 1);
    EXPECT_STREQ(exitPoint.GetMapName(), "som_ending");

    // The key lies before the locked gate along the route.
    const VMP_ENTITY_TYPE* pKey = record("key01%gv");
    const VMP_ENTITY_TYPE* pGate = record("gate01%la");
    ASSERT_TRUE(pKey && pGate);
    ASSERT_EQ(pKey->nParamSize, 1);
    EXPECT_EQ(pKey->pParams[0], 3);
    EXPECT_LT(pKey->box.max.x, pGate->box.min.x);
    EXPECT_EQ(pGate->nParamSize, 0);
}

// gardens_02 holds one entity of every type, each block of the size its type's reader takes, and the
// names its blocks and its trigger script refer to exist.
TEST(DemoLevelEntities, Gardens02HasEveryTypeWithBlocksItsReadersTake) {
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    for (int nType = 1; nType <= ENTITY_TYPE_COUNT; ++nType) EXPECT_FALSE(m.OfType(nType).empty()) << "type " << nType;

    // Fixed sizes: Float 13, Hurt 5, Breakable 16, Switch 257, Give 1, Checkpoint 18.
    const std::map<int, int> kFixed = {{ENTITY_TYPE_FLOAT, 13}, {ENTITY_TYPE_HURT, 5}, {ENTITY_TYPE_BREAKABLE, 16},
                                       {ENTITY_TYPE_SWITCH, 257}, {ENTITY_TYPE_GIVE, 1}, {ENTITY_TYPE_CHECKPOINT, 18}};
    for (const auto& [nType, nSize] : kFixed)
        for (const VMP_ENTITY_TYPE* p : m.OfType(nType)) EXPECT_EQ(p->nParamSize, nSize) << p->szName;

    // Variable blocks: their sizes add up from their own fields.
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_TRIGGER))
        EXPECT_EQ(p->nParamSize, p->pParams[0] + 2) << p->szName;
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_GUIDE)) {
        ASSERT_GE(p->nParamSize, 5);
        EXPECT_EQ(p->nParamSize, U32At(*p, 0) + 5) << p->szName;
        const std::string sText = TextAt(*p, 4);
        EXPECT_EQ(U32At(*p, 0), sText.size() + 1);
        if (std::string(p->szName) == "guide01%gd") {
            EXPECT_EQ(std::count(sText.begin(), sText.end(), '|'), 3) << "four pages";
        }
    }
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_PARTICLE_EMITTER)) {
        EXPECT_GE(p->nParamSize, 10);
        EXPECT_LT(p->nSubType, 5) << "a function chosen";
    }
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_SHOOTER)) EXPECT_GE(p->nParamSize, 14);
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_CUTSCENE)) {
        ASSERT_GE(p->nParamSize, 16);
        const int nCamera = static_cast<int>(U32At(*p, 12));
        int nSize = 16 + (nCamera > 0 ? nCamera + 1 : 0);
        for (uint32_t i = 0; i < U32At(*p, 8); ++i) {
            ASSERT_LE(nSize + 8, p->nParamSize);
            const int nText = static_cast<int>(U32At(*p, nSize + 4));
            nSize += 8 + (nText > 0 ? nText + 1 : 0);
        }
        EXPECT_EQ(nSize, p->nParamSize) << p->szName;
        // Its camera is a camera of the scene, with keys over the cutscene's frames.
        const int nName = P_V3DFindString(&m.Scene(), TextAt(*p, 16).c_str());
        ASSERT_GE(nName, 0) << TextAt(*p, 16);
        bool bFound = false;
        for (int c = 0; c < m.Scene().nCameraCount; ++c)
            if (m.Scene().pCameras[c].nName == nName) {
                bFound = true;
                EXPECT_GE(m.Scene().pCameras[c].nPosKeyCount, 2);
            }
        EXPECT_TRUE(bFound) << "no camera " << TextAt(*p, 16);
    }
    // Enemy Spawns: one of every kind 0-15, its sub-type the kind, its text the kind's level-1 default.
    std::vector<int> aKinds;
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_ENEMY_SPAWN)) {
        ASSERT_GE(p->nParamSize, 28);
        const uint16_t nText = U16At(*p, 26);
        EXPECT_EQ(p->nParamSize, 28 + nText) << p->szName;
        const std::string sText = TextAt(*p, 28);
        EXPECT_EQ(nText, sText.size() + 1) << p->szName;
        EXPECT_TRUE(p->nSubType == 3 || sText.starts_with("level\t")) << p->szName;
        EXPECT_LE(G_GetVMPEntitySector(&m.Map(), static_cast<int>(p - m.Map().pEntities)), 0) << p->szName;
        aKinds.push_back(p->nSubType);
    }
    std::sort(aKinds.begin(), aKinds.end());
    std::vector<int> aAll(16);
    for (int k = 0; k < 16; ++k) aAll[static_cast<size_t>(k)] = k;
    EXPECT_EQ(aKinds, aAll);

    // The trigger script: each bind names an entity of the map, each event a Switch or Trigger runs exists.
    const std::string sScript = vxtest::ReadFileBytes(BinFolder() + "/maps/gardens_02/triggers.txt");
    ASSERT_FALSE(sScript.empty());
    const size_t nBinds = sScript.find("binds:\r\n"), nEvents = sScript.find("events:\r\n");
    ASSERT_NE(nBinds, std::string::npos);
    ASSERT_NE(nEvents, std::string::npos);
    std::istringstream binds(sScript.substr(nBinds + 8, nEvents - nBinds - 8));
    for (std::string sLine; std::getline(binds, sLine);) {
        if (!sLine.empty() && sLine != "\r") {
            EXPECT_NE(m.Entity(sLine.substr(0, sLine.find(' '))), nullptr) << sLine;
        }
    }
    std::vector<std::string> aEvents;
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_TRIGGER)) aEvents.push_back(BlockName(*p, 0));
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_SWITCH)) {
        aEvents.push_back(TextAt(*p, 1));
        aEvents.push_back(TextAt(*p, 129));
    }
    for (const std::string& sEvent : aEvents) {
        EXPECT_FALSE(sEvent.empty());
        EXPECT_NE(sScript.find("event " + sEvent + "\r\n{"), std::string::npos) << sEvent;
    }
}

// gardens_02's two shelves are reached only by the move each is for: the bounce pad's launch or the Boots'
// second jump reaches the top, while the highest plain jump from any ground within a running jump's length
// of a shelf does not lift the feet to its top. A solid shelf keeps its underside above that jump's head
// too (a body that touches a Platform anywhere may be put on its top); the Boots' shelf is solid from
// above only, so that a Boots jump from anywhere beneath it rises through it and lands.
TEST(DemoLevelEntities, Gardens02ShelvesAreOutOfAPlainJumpsReach) {
    constexpr float kRunningJumpRise = 3.25f;  // the highest rise of a jump without help
    constexpr float kBootsRise = 2.5f + 5.0f;  // a jump, then the Boots' jump as it falls
    constexpr float kHeadHeight = 1.8f;        // the character's hit box
    constexpr float kJumpLength = 5.5f;        // a running jump's length, and some
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    const VMP_ENTITY_TYPE* pPad = m.Entity("pad01%bo");
    ASSERT_NE(pPad, nullptr);
    ASSERT_EQ(pPad->nParamSize, BOUNCE_PARAMS_SIZE);
    float fPeak = 0.0f;
    const uint32_t nPeak = U32At(*pPad, 15);
    std::memcpy(&fPeak, &nPeak, sizeof(fPeak));
    struct Shelf {
        const char* szName;
        float fReach;   // from the ground the move starts on
        bool bTopOnly;  // solid from above only
    };
    for (const Shelf& shelf : {Shelf{"ledge01%pf", pPad->box.max.y + fPeak, false}, Shelf{"ledge02%pf", kBootsRise, true}}) {
        const VMP_ENTITY_TYPE* pShelf = m.Entity(shelf.szName);
        ASSERT_NE(pShelf, nullptr) << shelf.szName;
        constexpr int kTopOnlyByte = 16;  // after the three frame numbers and four switches
        const bool bTopOnly = pShelf->nParamSize == PLATFORM_PARAMS_SIZE && pShelf->pParams[kTopOnlyByte] != 0;
        EXPECT_EQ(shelf.bTopOnly, bTopOnly) << shelf.szName;
        const CAABB& s = pShelf->box;
        // The highest ground lower than the shelf and within a jump's length of it.
        float fGround = -1e9f;
        for (int nType : {ENTITY_TYPE_PLATFORM, ENTITY_TYPE_BOUNCE})
            for (const VMP_ENTITY_TYPE* p : m.OfType(nType))
                if (p != pShelf && p->box.max.y < s.max.y && p->box.max.x > s.min.x - kJumpLength &&
                    p->box.min.x < s.max.x + kJumpLength)
                    fGround = std::max(fGround, p->box.max.y);
        ASSERT_GT(fGround, -1e9f) << shelf.szName;
        EXPECT_GT(s.max.y - fGround, kRunningJumpRise) << shelf.szName << ": its top within a plain jump";
        if (!bTopOnly) {
            EXPECT_GT(s.min.y - fGround, kRunningJumpRise + kHeadHeight) << shelf.szName << ": its underside within a plain jump";
        }
        EXPECT_LE(s.max.y, shelf.fReach) << shelf.szName << ": out of its own move's reach";
    }
}

// gardens_02's Maneater bites only at a character whose head is no higher than the top of its base (its
// Enemy Spawn's box) and the top corner of whose box lies within its reach of that box's top corner. Along
// the route, for a unit or more within that reach, the floor under her keeps her standing head below its
// base, so that she meets its bite; and the floor it grows on is within a jump's climb of the floor before
// it, so that she gets up to it and the Mace strikes it.
TEST(DemoLevelEntities, Gardens02ManeatersBaseStandsAboveHerHeadWhereTheRoutePassesInItsReach) {
    constexpr float kReach = 5.0f;        // the Maneater's, between the two top corners
    constexpr float kHeadHeight = 1.8f;   // the character's hit box, standing
    constexpr float kCornerSlack = 0.71f;  // her box's top corner from her head's top: half widths of 0.5 at most
    constexpr float kJumpClimb = 2.0f;    // the highest floor a jump climbs onto
    constexpr float kBittenStretch = 1.0f;
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    const VMP_ENTITY_TYPE* pPlant = m.Entity("maneater%es");
    ASSERT_NE(pPlant, nullptr);
    const CVector3 base = pPlant->box.max;
    // The top of the highest static floor under the point (-1e9 for none).
    auto floorUnder = [&m](float x, float z) {
        float fTop = -1e9f;
        for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_PLATFORM))
            if (p->nParamSize == 0 && p->bCollidable && x >= p->box.min.x && x <= p->box.max.x && z >= p->box.min.z &&
                z <= p->box.max.z)
                fTop = std::max(fTop, p->box.max.y);
        return fTop;
    };
    const CVector3* pTrack = m.Map().ppTrackPoints[0];
    const int nPoints = m.Map().pPointCounts[0];
    constexpr float kStep = 0.05f;
    float fBitten = 0.0f;       // the length of route where she stands in reach with her head below its base
    float fFloorBefore = -1e9f;  // the last floor she stands on before the plant's own
    const float fPlantFloor = floorUnder(pPlant->box.GetCenter().x, pPlant->box.GetCenter().z);
    for (int i = 1; i < nPoints; ++i) {
        const CVector3 a = pTrack[i - 1], b = pTrack[i];
        const int nSteps = static_cast<int>(std::ceil((b - a).Magnitude() / kStep));
        for (int k = 0; k < nSteps; ++k) {
            const CVector3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(nSteps));
            const float fFloor = floorUnder(p.x, p.z);
            if (fFloor < -1e8f) continue;
            if (p.x < pPlant->box.min.x && fFloor < fPlantFloor) fFloorBefore = fFloor;
            const CVector3 head(p.x, fFloor + kHeadHeight, p.z);
            if (head.y <= base.y && (base - head).Magnitude() + kCornerSlack < kReach)
                fBitten += (b - a).Magnitude() / static_cast<float>(nSteps);
        }
    }
    EXPECT_GE(fBitten, kBittenStretch) << "the route within its reach keeps her head above its base (at " << base.y << ")";
    ASSERT_GT(fPlantFloor, -1e8f) << "the Maneater grows on no floor";
    EXPECT_LE(fPlantFloor - fFloorBefore, kJumpClimb + 0.01f) << "its floor is out of a jump's climb";
}

// gardens_02's Lionhead bobs up and down by its amplitude around its height: its head (its body for blows
// and touches) must stay above the ground at the bottom of the bob, where it would hurt her feet out of the
// Mace's reach, and come low enough at the top for the Mace's overhead stroke (which reaches above 1.8).
TEST(DemoLevelEntities, Gardens02LionheadsHeadStaysWithinTheMacesReachThroughItsBob) {
    constexpr float kMaceTop = 1.8f;
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    const VMP_ENTITY_TYPE* p = m.Entity("lionhead%es");
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->nParamSize, 28);
    // Read as the Lionhead's reader reads them.
    CEnemyParamText text;
    ASSERT_EQ(1, text.Parse(TextAt(*p, 28).c_str()));
    const float fOffset = text.Float("y_offset", 0.0f, 0.0f), fBob = text.Float("y_highlow_val", 0.0f, 1.0f);
    VX_V3D_SCENE_TYPE lion{};
    ASSERT_EQ(1, G_V3DLoadScene(Sys(BinFolder() + "/profiles/lion/lion1.v3d").c_str(), &lion));
    const int nName = P_V3DFindString(&lion, "head");
    const VX_V3D_OBJECT_TYPE* pHead = nullptr;
    for (int i = 0; i < lion.nObjectCount; ++i)
        if (lion.pObjects[i].nName == nName) pHead = &lion.pObjects[i];
    ASSERT_NE(pHead, nullptr);
    const VX_V3D_MESH11& head = lion.pMeshes[pHead->nMesh];
    EXPECT_GE(fOffset + head.vMin.y - fBob, 0.0f)
        << "the head sinks into the ground (head " << head.vMin.y << ".." << head.vMax.y << ")";
    EXPECT_LT(fOffset + head.vMin.y + fBob, kMaceTop) << "the head rises out of the Mace's reach";
    G_V3DFreeScene(&lion);
}

// gardens_02's material and atmosphere files load through the engine's readers: floors receive shadows,
// other boxes cast them or not (which ones: EveryShadowLiesOnTheReceivingFloorItsCasterStandsOn), one
// material scrolls its texture; fog is on.
TEST(DemoLevelEntities, Gardens02MaterialsAndAtmosphereLoad) {
    VX_VXM_FILE_TYPE materials{};
    ASSERT_EQ(G_LoadVXM(Sys(MapFile("gardens_02", ".vxm")).c_str(), &materials), 1);
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    int nReceivers = 0, nCasters = 0;
    for (int i = 0; i < materials.nObjectCount; ++i) {
        const VX_VXM_OBJECT_TYPE& o = materials.pObjects[i];
        ASSERT_NE(o.name.szText, nullptr);
        EXPECT_GE(P_V3DFindString(&m.Scene(), o.name.szText), 0) << o.name.szText;
        const std::string sName = o.name.szText;
        if (sName.find("floor") != std::string::npos) EXPECT_EQ(o.nShadowMode, 2) << sName;
        else EXPECT_NE(o.nShadowMode, 2) << sName;
        if (o.nShadowMode == 2) ++nReceivers;
        if (o.nShadowMode == 1) ++nCasters;
    }
    EXPECT_GT(nReceivers, 0);
    EXPECT_GT(nCasters, 0);
    ASSERT_EQ(materials.nMaterialCount, 1);
    EXPECT_NE(materials.pMaterials[0].aMotion[0].nFlags & 1u, 0u);
    ASSERT_NE(materials.pMaterials[0].aLayers[0].texture.szText, nullptr);
    EXPECT_TRUE(fs::is_regular_file(BinFolder() + "/maps/gardens_02/" + materials.pMaterials[0].aLayers[0].texture.szText));
    G_FreeVXM(&materials);

    VX_VLF_FILE_TYPE atmosphere{};
    ASSERT_EQ(G_LoadVLF(Sys(MapFile("gardens_02", ".vlf")).c_str(), &atmosphere), 1);
    EXPECT_EQ(atmosphere.bFogOn, 1);
    EXPECT_LT(atmosphere.fFogStart, atmosphere.fFogEnd);
    EXPECT_EQ(atmosphere.nLightCount, 4);
    G_FreeVLF(&atmosphere, true);
}

// gardens_02's animated entities: each object has position keys from frame 0 to the end of the frame range
// its block plays, standing at rest at frame 0; the Switch's object has frames 0 and 1.
TEST(DemoLevelEntities, Gardens02AnimatedObjectsHaveKeysOverTheirFrameRanges) {
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    const VX_V3D_SCENE_TYPE& scene = m.Scene();
    struct Row {
        const char* szName;
        int nLastFrame;  // the last frame the block plays
    };
    for (const Row& row : {Row{"lift01%pf", 140}, Row{"bridge01%pf", 100}, Row{"pad01%bo", 10}, Row{"check01%ch", 40}, Row{"door01%dr", 20},
                           Row{"switch01%sw", 1}}) {
        const int nName = P_V3DFindString(&scene, row.szName);
        ASSERT_GE(nName, 0) << row.szName;
        const VX_V3D_OBJECT_TYPE* pObject = nullptr;
        for (int i = 0; i < scene.nObjectCount; ++i)
            if (scene.pObjects[i].nName == nName) pObject = &scene.pObjects[i];
        ASSERT_NE(pObject, nullptr) << row.szName;
        ASSERT_GE(pObject->nPosKeyCount, 2) << row.szName;
        EXPECT_EQ(pObject->pPosKeys[0].nFrame, 0) << row.szName;
        EXPECT_NEAR(pObject->pPosKeys[0].x, 0.0f, 1e-4f) << row.szName;
        EXPECT_NEAR(pObject->pPosKeys[0].y, 0.0f, 1e-4f) << row.szName;
        EXPECT_NEAR(pObject->pPosKeys[0].z, 0.0f, 1e-4f) << row.szName;
        EXPECT_EQ(pObject->pPosKeys[pObject->nPosKeyCount - 1].nFrame, row.nLastFrame) << row.szName;
        EXPECT_LE(row.nLastFrame, scene.nLastFrame);
    }
}

namespace {

// The texture file a scene object is drawn with; empty for none.
std::string TextureOf(const VX_V3D_SCENE_TYPE& scene, const char* szObject) {
    const int nName = P_V3DFindString(&scene, szObject);
    for (int i = 0; i < scene.nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE& o = scene.pObjects[i];
        if (o.nName != nName || o.nMaterial < 0 || o.nMaterial >= scene.nMaterialCount) continue;
        const int nTexture = scene.pMaterials[o.nMaterial].nTexture;
        if (nTexture >= 0 && nTexture < scene.nStringCount && scene.pStrings[nTexture].szText)
            return scene.pStrings[nTexture].szText;
    }
    return "";
}

// The object's offset from its place at the frame, between its position keys.
CVector3 OffsetAt(const VX_V3D_SCENE_TYPE& scene, const char* szObject, int nFrame) {
    const int nName = P_V3DFindString(&scene, szObject);
    for (int i = 0; i < scene.nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE& o = scene.pObjects[i];
        if (o.nName != nName || o.nPosKeyCount < 1) continue;
        const VX_VECTOR_KEY_TYPE* k = o.pPosKeys;
        int n = 0;
        while (n + 1 < o.nPosKeyCount && k[n + 1].nFrame <= nFrame) ++n;
        if (n + 1 >= o.nPosKeyCount || k[n].nFrame >= nFrame) return CVector3(k[n].x, k[n].y, k[n].z);
        const float t = static_cast<float>(nFrame - k[n].nFrame) / static_cast<float>(k[n + 1].nFrame - k[n].nFrame);
        return CVector3(k[n].x + (k[n + 1].x - k[n].x) * t, k[n].y + (k[n + 1].y - k[n].y) * t,
                        k[n].z + (k[n + 1].z - k[n].z) * t);
    }
    return CVector3(0, 0, 0);
}

bool IsTopOnlyPlatform(const VMP_ENTITY_TYPE& e) {
    constexpr int kTopOnlyByte = 16;  // after the three frame numbers and four switches
    return e.nType == ENTITY_TYPE_PLATFORM && e.nParamSize == PLATFORM_PARAMS_SIZE && e.pParams[kTopOnlyByte] != 0;
}

}  // namespace

// A player tells a Checkpoint, a Teleport, a slab that is solid from above only and a Door's leaf by their
// looks: in every map each of these wears a texture that nothing else in the map wears (the Checkpoints and
// the Teleport were golden like the pick-ups, the slab stone like every wall, the Door plain wood like a
// crate). A Checkpoint reached shows it: its
// banner rises clear of every place it takes while it waits, and stays up.
TEST(DemoLevelEntities, CheckpointsTeleportsAndTopOnlySlabsHaveLooksOfTheirOwn) {
    for (const char* szTitle : {"gardens_01", "gardens_02"}) {
        SCOPED_TRACE(szTitle);
        LoadedMap m(szTitle);
        ASSERT_TRUE(m.Ok());
        // Each object's look, by the kind it belongs to: 1 Checkpoint, 2 Teleport, 3 top-only slab, 4 Door,
        // 0 other.
        std::map<std::string, std::set<int>> kindsOfLook;
        std::map<int, int> counts;
        for (int i = 0; i < m.Scene().nObjectCount; ++i) {
            const VX_V3D_OBJECT_TYPE& o = m.Scene().pObjects[i];
            const char* szName = o.nName >= 0 && o.nName < m.Scene().nStringCount ? m.Scene().pStrings[o.nName].szText : nullptr;
            if (!szName) continue;
            const std::string sName = szName;
            if (sName.find("%sector") != std::string::npos || sName.find("%track") != std::string::npos) continue;
            const std::string sTexture = TextureOf(m.Scene(), szName);
            if (sTexture.empty()) continue;
            const VMP_ENTITY_TYPE* p = m.Entity(szName);
            const int nKind = !p                                   ? 0
                              : p->nType == ENTITY_TYPE_CHECKPOINT ? 1
                              : p->nType == ENTITY_TYPE_TELEPORT   ? 2
                              : IsTopOnlyPlatform(*p)              ? 3
                              : p->nType == ENTITY_TYPE_DOOR       ? 4
                                                                   : 0;
            kindsOfLook[sTexture].insert(nKind);
            ++counts[nKind];
        }
        for (const auto& [sTexture, kinds] : kindsOfLook) {
            if (kinds.count(1) || kinds.count(2) || kinds.count(3) || kinds.count(4)) {
                EXPECT_EQ(1u, kinds.size()) << sTexture << " is worn by more than one kind";
            }
        }
        EXPECT_GT(counts[1], 0);

        for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_CHECKPOINT)) {
            CEntityCheckpoint check;
            ASSERT_EQ(check.Create(p), 1) << p->szName;
            const ENTITY_LOOPS_TYPE& l = check.m_Loops;
            EXPECT_EQ(l.bAfterLoop, 0) << p->szName << ": reached, it goes back to where it waited";
            float fWaitTop = -1e9f;  // the highest it goes while it waits
            for (int f = l.nBeforeStart; f <= l.nBeforeEnd; ++f)
                fWaitTop = std::max(fWaitTop, OffsetAt(m.Scene(), p->szName, f).y);
            EXPECT_GE(OffsetAt(m.Scene(), p->szName, l.nAfterEnd).y - fWaitTop, 1.0f)
                << p->szName << ": reached, it stays near where it waited";
        }
    }
}

// A Spawn Point or a Checkpoint over a slab that is solid from above only (where a Door or a lost life puts
// her, or where she comes back to) stands on its top: its foot exactly at the top (a foot inside the slab
// is let through it), her whole width over the slab, and her body clear of every other solid Platform.
TEST(DemoLevelEntities, SpawnPointsAndCheckpointsOnTopOnlySlabsStandOnTheirTops) {
    constexpr float kHalfWidth = 0.35f;  // the character's hit box
    constexpr float kHeight = 1.8f;
    constexpr float kFlagFoot = 0.25f;  // a Checkpoint's flag waits this far over the ground
    int nOnSlabs = 0;
    for (const char* szTitle : {"gardens_01", "gardens_02", "bonus_01"}) {
        SCOPED_TRACE(szTitle);
        LoadedMap m(szTitle);
        ASSERT_TRUE(m.Ok());
        std::vector<const VMP_ENTITY_TYPE*> places = m.OfType(ENTITY_TYPE_SPAWN_POINT);
        const auto checks = m.OfType(ENTITY_TYPE_CHECKPOINT);
        places.insert(places.end(), checks.begin(), checks.end());
        const auto platforms = m.OfType(ENTITY_TYPE_PLATFORM);
        for (const VMP_ENTITY_TYPE* pPlace : places) {
            const CVector3 v(pPlace->box.GetCenter().x, pPlace->box.min.y, pPlace->box.GetCenter().z);
            for (const VMP_ENTITY_TYPE* pSlab : platforms) {
                const CAABB& s = pSlab->box;
                const bool bOver = v.x >= s.min.x && v.x <= s.max.x && v.z >= s.min.z && v.z <= s.max.z;
                if (!IsTopOnlyPlatform(*pSlab) || !bOver || v.y < s.min.y || v.y > s.max.y + 0.5f) continue;
                ++nOnSlabs;
                // A Checkpoint's flag waits a little over the ground, at the foot of its pole.
                const bool bFlag = pPlace->nType == ENTITY_TYPE_CHECKPOINT;
                EXPECT_NEAR(s.max.y + (bFlag ? kFlagFoot : 0.0f), v.y, 1e-4f) << pPlace->szName << " over " << pSlab->szName;
                EXPECT_GE(v.x - kHalfWidth, s.min.x) << pPlace->szName << " over " << pSlab->szName;
                EXPECT_LE(v.x + kHalfWidth, s.max.x) << pPlace->szName << " over " << pSlab->szName;
                const CAABB body(CVector3(v.x - kHalfWidth, s.max.y, v.z - kHalfWidth),
                                 CVector3(v.x + kHalfWidth, s.max.y + kHeight, v.z + kHalfWidth));
                for (const VMP_ENTITY_TYPE* pOther : platforms) {
                    const CAABB& o = pOther->box;
                    if (pOther == pSlab || IsTopOnlyPlatform(*pOther) || !pOther->bCollidable) continue;
                    const bool bInside = body.min.x < o.max.x && o.min.x < body.max.x && body.min.y < o.max.y &&
                                         o.min.y < body.max.y && body.min.z < o.max.z && o.min.z < body.max.z;
                    EXPECT_FALSE(bInside) << pPlace->szName << " stands inside " << pOther->szName;
                }
            }
        }
    }
    EXPECT_GT(nOnSlabs, 0);
}

// gardens_02's slab that is climbed by jumping up through it from below is taught where it is met: a Guide
// stands on the way just before it and says so. The player needed the level's source to learn it.
TEST(DemoLevelEntities, Gardens02TheSlabJumpedThroughFromBelowIsTaughtBeforeIt) {
    constexpr float kBefore = 8.0f;  // how far before the slab the Guide may stand
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    int nSlabs = 0;
    for (const VMP_ENTITY_TYPE* pSlab : m.OfType(ENTITY_TYPE_PLATFORM)) {
        CEntityPlatform slab;
        ASSERT_EQ(slab.Create(pSlab), 1) << pSlab->szName;
        // The still ones high above the ground: a moving one (the lift, the bridge) is ridden, not climbed.
        if (!IsTopOnlyPlatform(*pSlab) || slab.IsMoving() || pSlab->box.min.y < 2.0f) continue;
        ++nSlabs;
        bool bTaught = false;
        for (const VMP_ENTITY_TYPE* pGuide : m.OfType(ENTITY_TYPE_GUIDE)) {
            const CAABB& g = pGuide->box;
            const bool bBefore = g.max.x <= pSlab->box.min.x && g.min.x >= pSlab->box.min.x - kBefore;
            const bool bOnTheWay = g.min.z < 0.0f && g.max.z > 0.0f && g.min.y < pSlab->box.min.y;
            const std::string sText = TextAt(*pGuide, 4);
            const bool bSaysSo = sText.find("through") != std::string::npos && sText.find("below") != std::string::npos;
            if (bBefore && bOnTheWay && bSaysSo) bTaught = true;
        }
        EXPECT_TRUE(bTaught) << pSlab->szName;
    }
    EXPECT_GT(nSlabs, 0);
}

// gardens_02's Wings are taught where they are taken: a Guide stands on the way right beyond them, before the
// pit, and says that Up and Down raise and lower her in flight and that G again lands her. The start's Guide
// said only that G flies and that a blow drops her, and a first-time player spent minutes flying under the far
// side, not knowing that Up takes her higher.
TEST(DemoLevelEntities, Gardens02TheFlightIsTaughtWhereTheWingsAreTaken) {
    constexpr float kBeyond = 3.0f;  // how far beyond the Wings the Guide may stand
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    const VMP_ENTITY_TYPE* pWings = nullptr;
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_GIVE))
        if (p->nParamSize == 1 && p->pParams[0] == ITEM_WINGS) pWings = p;
    ASSERT_NE(pWings, nullptr);
    bool bTaught = false;
    for (const VMP_ENTITY_TYPE* pGuide : m.OfType(ENTITY_TYPE_GUIDE)) {
        const CAABB& g = pGuide->box;
        const bool bBeyond = g.min.x >= pWings->box.max.x && g.min.x <= pWings->box.max.x + kBeyond;
        const bool bOnTheWay = g.min.z < 0.0f && g.max.z > 0.0f && std::fabs(g.min.y - pWings->box.min.y) < 1.0f;
        std::string sText = TextAt(*pGuide, 4);
        std::replace(sText.begin(), sText.end(), '\n', ' ');
        const bool bSaysSo = sText.find("Up and Down raise and lower you") != std::string::npos &&
                             sText.find("press G again") != std::string::npos;
        if (bBeyond && bOnTheWay && bSaysSo) bTaught = true;
    }
    EXPECT_TRUE(bTaught);
}

// Every post she can climb is taught before it: a page of a Guide on the way before it says that Up climbs
// it (a Climb is climbed only when touched with Up or Down held). gardens_02's wooden post in the cellar
// was taught nowhere, and a first-time player found it out only by jumping against it with Up held.
TEST_P(DemoLevel, EveryClimbIsTaughtByAGuideBeforeIt) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    for (const VMP_ENTITY_TYPE* pClimb : m.OfType(ENTITY_TYPE_CLIMB)) {
        bool bTaught = false;
        for (const VMP_ENTITY_TYPE* pGuide : m.OfType(ENTITY_TYPE_GUIDE)) {
            if (pGuide->box.max.x > pClimb->box.min.x) continue;
            std::istringstream pages(TextAt(*pGuide, 4));
            for (std::string sPage; std::getline(pages, sPage, '|');)
                if (sPage.find("Up") != std::string::npos && sPage.find("climb") != std::string::npos) bTaught = true;
        }
        EXPECT_TRUE(bTaught) << pClimb->szName;
    }
}

// What the Guides and the Cutscenes name, she sees: each word for a look that a text uses is worn by some
// object of the map. gardens_01's Guide spoke of the door "in the hedge" while the wall it stands in is
// stone, like every wall of the map, and no map has a hedge's look.
TEST_P(DemoLevel, TheTextsNameOnlyLooksTheMapWears) {
    struct Word {
        const char* szWord;
        const char* szLook;
    };
    constexpr Word kWords[] = {{"hedge", "hedge.tga"}, {"stone", "stone.tga"}, {"thorn", "thorn.tga"}, {"spikes", "spikes.tga"}};
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    std::set<std::string> looks;
    for (int i = 0; i < m.Scene().nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE& o = m.Scene().pObjects[i];
        if (o.nName >= 0 && o.nName < m.Scene().nStringCount && m.Scene().pStrings[o.nName].szText)
            looks.insert(TextureOf(m.Scene(), m.Scene().pStrings[o.nName].szText));
    }
    for (int i = 0; i < m.Map().nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& e = m.Map().pEntities[i];
        if ((e.nType != ENTITY_TYPE_GUIDE && e.nType != ENTITY_TYPE_CUTSCENE) || !e.pParams) continue;
        std::string sText(reinterpret_cast<const char*>(e.pParams), static_cast<size_t>(e.nParamSize));
        std::replace(sText.begin(), sText.end(), '\n', ' ');
        for (const Word& w : kWords)
            if (sText.find(w.szWord) != std::string::npos) {
                EXPECT_TRUE(looks.contains(w.szLook)) << e.szName << " speaks of " << w.szWord << ", and nothing wears "
                                                      << w.szLook;
            }
    }
}

// gardens_01's Door, the first a player meets, is taught where it is met: a Guide stands on the way just before
// it and says to walk into it and to let go of the arrows, since Up goes in only alone. Walked into with Right
// held, Up did nothing there, and the start's Guide (far behind) said only "press Up".
TEST(DemoLevelEntities, Gardens01TheDoorIsTaughtWhereItIsMet) {
    constexpr float kBefore = 4.0f;  // how far before the door the Guide may stand
    LoadedMap m("gardens_01");
    ASSERT_TRUE(m.Ok());
    const std::vector<const VMP_ENTITY_TYPE*> doors = m.OfType(ENTITY_TYPE_DOOR);
    ASSERT_EQ(doors.size(), 1u);
    const CAABB& door = doors[0]->box;
    bool bTaught = false;
    for (const VMP_ENTITY_TYPE* pGuide : m.OfType(ENTITY_TYPE_GUIDE)) {
        const CAABB& g = pGuide->box;
        const bool bBefore = g.max.x <= door.min.x && g.min.x >= door.min.x - kBefore;
        const bool bOnTheWay = g.min.z < 0.0f && g.max.z > 0.0f;
        const std::string sText = TextAt(*pGuide, 4);
        const bool bSaysSo = sText.find("Walk into it") != std::string::npos &&
                             sText.find("let go of the arrow") != std::string::npos &&
                             sText.find("Up alone") != std::string::npos;
        if (bBefore && bOnTheWay && bSaysSo) bTaught = true;
    }
    EXPECT_TRUE(bTaught);
}

// gardens_02's gate Cutscene plays as she reaches the gate, past the key: she holds the key then, so its
// first caption speaks of the key she has and does not tell her that one is needed, but how it is used.
TEST(DemoLevelEntities, Gardens02TheGatesCutsceneAgreesWithTheKeyInHerHand) {
    LoadedMap m("gardens_02");
    ASSERT_TRUE(m.Ok());
    const VMP_ENTITY_TYPE* pKey = m.Entity("key01%gv");
    const VMP_ENTITY_TYPE* pScene = m.Entity("scene01%cs");
    ASSERT_TRUE(pKey && pScene);
    EXPECT_LT(pKey->box.max.x, pScene->box.min.x) << "the key lies before the cutscene";
    ASSERT_GE(U32At(*pScene, 8), 1u);
    const int nCamera = static_cast<int>(U32At(*pScene, 12));
    const std::string sFirst = TextAt(*pScene, 16 + (nCamera > 0 ? nCamera + 1 : 0) + 8);
    EXPECT_NE(sFirst.find("key"), std::string::npos) << sFirst;
    EXPECT_EQ(sFirst.find("need"), std::string::npos) << sFirst;
    // The gate opens only once she is pushed into it, after a moment's push that shows nothing: the caption
    // tells her to walk into it and keep pushing (a short push did nothing she could see, and she gave up).
    EXPECT_NE(sFirst.find("walk into it"), std::string::npos) << sFirst;
    EXPECT_NE(sFirst.find("keep\npushing"), std::string::npos) << sFirst;
}

namespace {

// A scene object that is plain scenery (no entity: nothing touches or blocks on it), with its world box.
struct Scenery {
    std::string sName;
    CAABB box;
};

CAABB MeshBox(const VX_V3D_SCENE_TYPE& scene, const VX_V3D_OBJECT_TYPE& o) {
    CAABB box;
    box.min = CVector3(1e9f, 1e9f, 1e9f);
    box.max = CVector3(-1e9f, -1e9f, -1e9f);
    if (o.nMesh < 0 || o.nMesh >= scene.nMeshCount) return box;
    const VX_V3D_MESH11& mesh = scene.pMeshes[o.nMesh];
    for (int i = 0; i < mesh.nVertexCount; ++i) {
        const VX_V3D_VECTOR3_TYPE& v = mesh.pVertices[i];
        box.min = CVector3(std::min(box.min.x, v.x), std::min(box.min.y, v.y), std::min(box.min.z, v.z));
        box.max = CVector3(std::max(box.max.x, v.x), std::max(box.max.y, v.y), std::max(box.max.z, v.z));
    }
    return box;
}

const VX_V3D_OBJECT_TYPE* SceneObject(const VX_V3D_SCENE_TYPE& scene, const char* szName) {
    const int nName = P_V3DFindString(&scene, szName);
    for (int i = 0; i < scene.nObjectCount; ++i)
        if (nName >= 0 && scene.pObjects[i].nName == nName) return &scene.pObjects[i];
    return nullptr;
}

std::vector<Scenery> SceneryOf(const LoadedMap& m) {
    std::vector<Scenery> a;
    for (int i = 0; i < m.Scene().nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE& o = m.Scene().pObjects[i];
        const char* szName = o.nName >= 0 && o.nName < m.Scene().nStringCount ? m.Scene().pStrings[o.nName].szText : nullptr;
        if (!szName || std::strchr(szName, '%') || m.Entity(szName)) continue;
        a.push_back({szName, MeshBox(m.Scene(), o)});
    }
    return a;
}

// The z of the way she walks nearest to the point (the tracks' points all lie on straight runs along x).
float PathZNear(const LoadedMap& m, const CVector3& p) {
    float fBest = 1e9f, fZ = 0.0f;
    for (int t = 0; t < m.Map().nTrackCount; ++t)
        for (int i = 0; i < m.Map().pPointCounts[t]; ++i) {
            const CVector3& q = m.Map().ppTrackPoints[t][i];
            const float d = std::fabs(q.z - p.z) + std::fabs(q.y - p.y) * 0.1f;
            if (d < fBest) fBest = d, fZ = q.z;
        }
    return fZ;
}

// Her body reaches this far across the path: scenery farther behind it is never walked through.
constexpr float kBodyHalfDepth = 0.3f;

// The gap between two ranges; 0 when they overlap.
float Apart(float a0, float a1, float b0, float b1) { return std::max({0.0f, b0 - a1, a0 - b1}); }

// The pixels of a texture in a map's folder as red, green and blue (0 .. 255); none when it does not read.
std::vector<std::array<int, 3>> TexturePixels(const std::string& sTitle, const std::string& sTexture) {
    std::vector<std::array<int, 3>> a;
    CImage image;
    if (G_LoadTGA(Sys(BinFolder() + "/maps/" + sTitle + "/" + sTexture).c_str(), &image) != 1) return a;
    const int nBytes = image.GetDepth() / 8;
    if (nBytes < 3) return a;
    const uint32_t nPixels = static_cast<uint32_t>(image.GetWidth()) * image.GetHeight();
    for (uint32_t i = 0; i < nPixels; ++i) {
        const uint8_t* p = image.GetPixels() + static_cast<size_t>(i) * nBytes;
        a.push_back({p[0], p[1], p[2]});
    }
    return a;
}

// The mean brightness (0 .. 1) of the pixels.
double Brightness(const std::vector<std::array<int, 3>>& pixels) {
    double fSum = 0.0;
    for (const auto& p : pixels) fSum += p[0] + p[1] + p[2];
    return pixels.empty() ? 0.0 : fSum / (static_cast<double>(pixels.size()) * 3.0 * 255.0);
}

}  // namespace

// A Checkpoint reads as a flag: waiting, it is a cloth (wide, low, thin, no crate to break) at the foot of
// a pole that stands beside it just behind the path and blocks nothing; reached, it goes up that pole to its
// top (it rose into the air with nothing holding it, which read as a fault).
TEST(DemoLevelEntities, EachCheckpointIsAFlagHoistedUpItsPole) {
    for (const char* szTitle : {"gardens_01", "gardens_02"}) {
        SCOPED_TRACE(szTitle);
        LoadedMap m(szTitle);
        ASSERT_TRUE(m.Ok());
        const std::vector<Scenery> scenery = SceneryOf(m);
        ASSERT_FALSE(m.OfType(ENTITY_TYPE_CHECKPOINT).empty());
        for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_CHECKPOINT)) {
            SCOPED_TRACE(p->szName);
            const CAABB& flag = p->box;
            const CVector3 size = flag.max - flag.min;
            EXPECT_LT(size.y, size.x) << "a flag is wider than it is tall";
            EXPECT_LE(size.z, 0.6f * size.x) << "a flag is a cloth, not a crate";
            const float fPath = PathZNear(m, flag.GetCenter());
            EXPECT_TRUE(flag.min.z <= fPath && flag.max.z >= fPath) << "she touches it on her way";
            // Its pole: tall and thin, standing on the ground under the flag, at the flag's edge.
            const Scenery* pPole = nullptr;
            for (const Scenery& s : scenery) {
                const CVector3 sp = s.box.max - s.box.min;
                if (sp.y >= 2.5f && sp.x <= 0.4f && sp.z <= 0.4f && s.box.min.y <= flag.min.y &&
                    s.box.min.y >= flag.min.y - 1.0f && Apart(s.box.min.x, s.box.max.x, flag.min.x, flag.max.x) <= 0.05f &&
                    Apart(s.box.min.z, s.box.max.z, flag.min.z, flag.max.z) <= 0.05f)
                    pPole = &s;
            }
            ASSERT_NE(pPole, nullptr) << "no pole beside the flag";
            EXPECT_LT(pPole->box.max.z, fPath - kBodyHalfDepth) << pPole->sName << " stands on her path";
            CEntityCheckpoint check;
            ASSERT_EQ(check.Create(p), 1);
            const float fRaised = OffsetAt(m.Scene(), p->szName, check.m_Loops.nAfterEnd).y;
            EXPECT_LE(flag.max.y + fRaised, pPole->box.max.y + 0.01f) << "hoisted above its pole";
            EXPECT_GE(flag.max.y + fRaised, pPole->box.max.y - 0.5f) << "hoisted short of the pole's top";
        }
    }
}

// A Door reads as a door: its leaf stands in a frame (two posts and a lintel, plain scenery behind the path
// that she never walks through) with a dark doorway behind it, which shows as the leaf rises, tall enough for
// her, where she stands to press Up. It was a brown box that she walked through.
TEST(DemoLevelEntities, EachDoorHasAFrameAndADarkDoorwayBehindItsLeaf) {
    for (const char* szTitle : {"gardens_01", "gardens_02"}) {
        SCOPED_TRACE(szTitle);
        LoadedMap m(szTitle);
        ASSERT_TRUE(m.Ok());
        const std::vector<Scenery> scenery = SceneryOf(m);
        ASSERT_FALSE(m.OfType(ENTITY_TYPE_DOOR).empty());
        for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_DOOR)) {
            SCOPED_TRACE(p->szName);
            const CAABB& leaf = p->box;
            // The scene boxes are where the map's entity boxes are.
            const VX_V3D_OBJECT_TYPE* pLeafObject = SceneObject(m.Scene(), p->szName);
            ASSERT_NE(pLeafObject, nullptr);
            EXPECT_NEAR(MeshBox(m.Scene(), *pLeafObject).min.x, leaf.min.x, 0.01f);
            const float fPath = PathZNear(m, leaf.GetCenter());
            CEntityDoor door;
            ASSERT_EQ(door.Create(p), 1);
            const float fOpen = OffsetAt(m.Scene(), p->szName, door.m_Loops.nAfterEnd).y;
            EXPECT_GE(fOpen, 2.0f) << "the open leaf leaves no room for her";
            bool bPostLeft = false, bPostRight = false, bLintel = false, bDoorway = false;
            for (const Scenery& s : scenery) {
                const CAABB& b = s.box;
                const bool bOffPath = b.max.z < fPath - kBodyHalfDepth;
                const bool bFromGround = b.min.y <= leaf.min.y + 0.05f;
                const bool bByLeafDepth = Apart(b.min.z, b.max.z, leaf.min.z, leaf.max.z) <= 0.3f;
                if (!bByLeafDepth) continue;
                if (bOffPath && bFromGround && b.max.y >= leaf.max.y && std::fabs(b.max.x - leaf.min.x) <= 0.05f)
                    bPostLeft = true;
                if (bOffPath && bFromGround && b.max.y >= leaf.max.y && std::fabs(b.min.x - leaf.max.x) <= 0.05f)
                    bPostRight = true;
                if (bOffPath && b.min.x <= leaf.min.x && b.max.x >= leaf.max.x && b.min.y >= leaf.max.y - 0.05f &&
                    b.min.y <= leaf.max.y + 0.1f)
                    bLintel = true;
                if (b.max.z <= leaf.min.z + 0.01f && b.min.x <= leaf.min.x + 0.01f && b.max.x >= leaf.max.x - 0.01f &&
                    bFromGround && b.max.y >= leaf.min.y + fOpen - 0.05f) {
                    // Dark: the texture it wears averages under a fifth of full brightness.
                    const std::string sTexture = TextureOf(m.Scene(), s.sName.c_str());
                    const auto pixels = TexturePixels(szTitle, sTexture);
                    ASSERT_FALSE(pixels.empty()) << sTexture;
                    if (Brightness(pixels) < 0.2) bDoorway = true;
                }
            }
            EXPECT_TRUE(bPostLeft) << "no post on the leaf's left";
            EXPECT_TRUE(bPostRight) << "no post on the leaf's right";
            EXPECT_TRUE(bLintel) << "no lintel over the leaf";
            EXPECT_TRUE(bDoorway) << "no dark doorway behind the leaf";
        }
    }
}

namespace {

// The look of a bottom that costs a life, the same in every map.
constexpr const char* kDeadlyLook = "spikes.tga";

// The share of the pixels that are plainly red.
double RedShare(const std::vector<std::array<int, 3>>& pixels) {
    size_t n = 0;
    for (const auto& p : pixels)
        if (p[0] >= 180 && p[1] <= 90 && p[2] <= 90) ++n;
    return pixels.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(pixels.size());
}

// A Hurt that costs a life.
bool IsDeadly(const VMP_ENTITY_TYPE& e) {
    constexpr int kTypeByte = 4;  // after the value
    return e.nType == ENTITY_TYPE_HURT && e.nParamSize == 5 && e.pParams[kTypeByte] == HURT_TYPE_AUTO_KILL;
}

// What she lands on: a Platform, a Bounce, a Breakable or a Locked Area.
bool IsFloor(const VMP_ENTITY_TYPE& e) {
    return e.bCollidable && (e.nType == ENTITY_TYPE_PLATFORM || e.nType == ENTITY_TYPE_BOUNCE ||
                             e.nType == ENTITY_TYPE_BREAKABLE || e.nType == ENTITY_TYPE_LOCKED_AREA);
}

bool Over(const CAABB& box, const CVector3& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.z >= box.min.z && p.z <= box.max.z;
}

}  // namespace

// A bottom that costs a life reads as danger at a glance, and nothing she can land on looks like it: every
// such bottom (a Hurt that kills) in every map wears the one look of a bed of spikes, dark with red points;
// no other object wears it, and no texture of a floor is that dark or that red. The pits of gardens_01 and
// gardens_02 were plain stone, like the walls and shelves she stands on, and a first-time player who fell
// in expected to land. Along every way she walks, where no floor lies under her path a deadly bottom does,
// so that no fall goes on for ever.
TEST_P(DemoLevel, EveryDeadlyBottomIsABedOfSpikesThatNoFloorLooksLike) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    std::vector<const VMP_ENTITY_TYPE*> deadly, floors;
    for (int i = 0; i < m.Map().nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& e = m.Map().pEntities[i];
        if (IsDeadly(e)) deadly.push_back(&e);
        if (IsFloor(e)) floors.push_back(&e);
    }
    for (const VMP_ENTITY_TYPE* p : deadly) EXPECT_EQ(TextureOf(m.Scene(), p->szName), kDeadlyLook) << p->szName;
    std::set<std::string> floorLooks;
    for (int i = 0; i < m.Scene().nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE& o = m.Scene().pObjects[i];
        const char* szName = o.nName >= 0 && o.nName < m.Scene().nStringCount ? m.Scene().pStrings[o.nName].szText : nullptr;
        const VMP_ENTITY_TYPE* p = szName ? m.Entity(szName) : nullptr;
        if (!szName || (p && IsDeadly(*p))) continue;
        const std::string sTexture = TextureOf(m.Scene(), szName);
        EXPECT_NE(sTexture, kDeadlyLook) << szName << " looks like a deadly bottom";
        if (p && IsFloor(*p) && !sTexture.empty()) floorLooks.insert(sTexture);
    }
    const auto spikes = TexturePixels(c.szTitle, kDeadlyLook);
    ASSERT_FALSE(spikes.empty());
    EXPECT_LT(Brightness(spikes), 0.25);
    EXPECT_GT(RedShare(spikes), 0.01);
    for (const std::string& sLook : floorLooks) {
        const auto pixels = TexturePixels(c.szTitle, sLook);
        EXPECT_TRUE(Brightness(pixels) >= 0.25 && RedShare(pixels) <= 0.001)
            << sLook << ", worn by a floor, looks like the deadly bottom";
    }

    for (int t = 0; t < m.Map().nTrackCount; ++t) {
        const CVector3* pTrack = m.Map().ppTrackPoints[t];
        for (int i = 1; i < m.Map().pPointCounts[t]; ++i) {
            const CVector3 a = pTrack[i - 1], b = pTrack[i];
            const int nSteps = static_cast<int>(std::ceil((b - a).Magnitude() * 4.0f));
            for (int k = 0; k <= nSteps; ++k) {
                const CVector3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(nSteps));
                const auto under = [&p](const VMP_ENTITY_TYPE* e) { return Over(e->box, p); };
                if (std::any_of(floors.begin(), floors.end(), under)) continue;
                EXPECT_TRUE(std::any_of(deadly.begin(), deadly.end(), under))
                    << c.szTitle << ": nothing under the way at " << p.x << ", " << p.z;
            }
        }
    }
}

namespace {

// The looks of a box that hurts, each plainly a danger: a bed of spikes (a bottom that costs a life),
// thorns (a bush that pricks) and embers (a fire's bed).
constexpr const char* kHurtingLooks[] = {kDeadlyLook, "thorn.tga", "embers.tga"};

// The share of the pixels that glow hot: red to orange, little blue.
double HotShare(const std::vector<std::array<int, 3>>& pixels) {
    size_t n = 0;
    for (const auto& p : pixels)
        if (p[0] >= 150 && p[1] * 10 <= p[0] * 6 && p[2] <= 80) ++n;
    return pixels.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(pixels.size());
}

}  // namespace

// Everything that hurts looks like danger at a glance, in every map, and nothing she stands on looks like
// it: every Hurt wears one of the hurting looks, no floor wears any of them, the fire's embers glow hot and
// no floor's texture does. gardens_02's fire was a low slab of plain stone, like the cliff and the cellar
// steps, and a first-time player walked onto it and lost a quarter of her health.
TEST_P(DemoLevel, EveryHurtWearsALookOfDangerThatNoFloorWears) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    const auto hurting = [](const std::string& sTexture) {
        return std::find(std::begin(kHurtingLooks), std::end(kHurtingLooks), sTexture) != std::end(kHurtingLooks);
    };
    std::set<std::string> floorLooks;
    for (int i = 0; i < m.Map().nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& e = m.Map().pEntities[i];
        const std::string sTexture = TextureOf(m.Scene(), e.szName);
        if (e.nType == ENTITY_TYPE_HURT) {
            EXPECT_TRUE(hurting(sTexture)) << e.szName << " hurts and wears " << sTexture;
        }
        if (!IsFloor(e) || sTexture.empty()) continue;
        EXPECT_FALSE(hurting(sTexture)) << e.szName << ", a floor, wears the hurting look " << sTexture;
        floorLooks.insert(sTexture);
    }
    EXPECT_GT(HotShare(TexturePixels(c.szTitle, "embers.tga")), 0.3);
    for (const std::string& sLook : floorLooks)
        EXPECT_LT(HotShare(TexturePixels(c.szTitle, sLook)), 0.01) << sLook << ", worn by a floor, glows like embers";
}

namespace {

// The world box of a scene object at frame 0, with its mesh's lowest point moved down by fDrop (the lowest
// y is where the engine lays the object's shadow, moved down by its shadow adjustment).
CAABB WorldBox(const VX_V3D_SCENE_TYPE& scene, int nObject, float fDrop = 0.0f) {
    const VX_V3D_MESH11& mesh = scene.pMeshes[scene.pObjects[nObject].nMesh];
    VX_V3D_VECTOR3_TYPE lo = mesh.vMin, hi = mesh.vMax;
    lo.y -= fDrop;
    G_V3DTransformObjectPoint(&scene, nObject, 0, &lo);
    G_V3DTransformObjectPoint(&scene, nObject, 0, &hi);
    return CAABB(CVector3(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)),
                 CVector3(std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)));
}

}  // namespace

// A shadow lies on the floor its caster stands on. The engine lays an object's shadow at its box's lowest y
// moved down by the shadow adjustment of the map's material file, and shows it on the receiving floors
// with no depth test: the blocks of gardens_02 whose foot is sunk a unit under the grass (the planter and
// the pedestal by the pit) drew their shadows a unit under it, on screen in front of the block, and the
// pillars rising from the pit's bed drew dark bands across the grass. Every object that casts has its
// shadow at the top of the highest floor under the middle of its footprint (below its own top), and that
// floor receives shadows; an object over no receiving floor, and every Hurt, casts none.
TEST_P(DemoLevel, EveryShadowLiesOnTheReceivingFloorItsCasterStandsOn) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    VX_VXM_FILE_TYPE materials{};
    ASSERT_EQ(G_LoadVXM(Sys(MapFile(c.szTitle, ".vxm")).c_str(), &materials), 1);
    const VX_V3D_SCENE_TYPE& scene = m.Scene();
    auto objectOf = [&scene](const char* szName) {
        const int nName = P_V3DFindString(&scene, szName);
        for (int i = 0; i < scene.nObjectCount; ++i)
            if (nName >= 0 && scene.pObjects[i].nName == nName) return i;
        return -1;
    };
    std::set<std::string> receivers;
    for (int i = 0; i < materials.nObjectCount; ++i)
        if (materials.pObjects[i].nShadowMode == 2) receivers.insert(materials.pObjects[i].name.szText);
    struct Floor {
        std::string sName;
        CAABB box;
    };
    std::vector<Floor> floors;
    for (int i = 0; i < m.Map().nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& e = m.Map().pEntities[i];
        const int nObject = IsFloor(e) ? objectOf(e.szName) : -1;
        if (nObject >= 0) floors.push_back({e.szName, WorldBox(scene, nObject)});
    }
    int nCasters = 0;
    for (int i = 0; i < materials.nObjectCount; ++i) {
        const VX_VXM_OBJECT_TYPE& o = materials.pObjects[i];
        const std::string sName = o.name.szText;
        const int nObject = objectOf(o.name.szText);
        ASSERT_GE(nObject, 0) << sName;
        if (o.nShadowMode == 2) continue;
        const CAABB box = WorldBox(scene, nObject);
        const CVector3 middle = box.GetCenter();
        const Floor* pUnder = nullptr;
        for (const Floor& f : floors)
            if (f.sName != sName && Over(f.box, middle) && f.box.max.y < box.max.y &&
                (!pUnder || f.box.max.y > pUnder->box.max.y))
                pUnder = &f;
        const VMP_ENTITY_TYPE* pEntity = m.Entity(sName);
        const bool bHurt = pEntity && pEntity->nType == ENTITY_TYPE_HURT;
        const bool bCasts = !bHurt && pUnder && receivers.contains(pUnder->sName);
        EXPECT_EQ(o.nShadowMode, bCasts ? 1 : 0) << c.szTitle << ": " << sName << " over "
                                                 << (pUnder ? pUnder->sName : "no floor");
        if (!bCasts || o.nShadowMode != 1) continue;
        ++nCasters;
        const float fShadow = WorldBox(scene, nObject, o.fShadowAdjust[1]).min.y;
        EXPECT_NEAR(fShadow, pUnder->box.max.y, 1e-3f) << c.szTitle << ": the shadow of " << sName << " lies off "
                                                        << pUnder->sName;
    }
    EXPECT_GT(nCasters, 0);
    G_FreeVXM(&materials);
}

// A Float draws nothing of its box but its bubbles, so without more its water was not there to see: a first
// time player in gardens_02's cellar swam in mid-air beside a wall. In every map each Float has its water
// drawn where it is: plain scenery over the Float's whole box, of a blue, half see-through material.
TEST_P(DemoLevel, EveryFloatsWaterIsDrawnWhereItIs) {
    const LevelCase& c = GetParam();
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    const std::vector<Scenery> scenery = SceneryOf(m);
    for (const VMP_ENTITY_TYPE* p : m.OfType(ENTITY_TYPE_FLOAT)) {
        SCOPED_TRACE(p->szName);
        const Scenery* pWater = nullptr;
        for (const Scenery& s : scenery) {
            const bool bCovers = s.box.min.x <= p->box.min.x + 0.01f && s.box.max.x >= p->box.max.x - 0.01f &&
                                 s.box.min.y <= p->box.min.y + 0.01f && s.box.max.y >= p->box.max.y - 0.01f &&
                                 s.box.min.z <= p->box.min.z + 0.01f && s.box.max.z >= p->box.max.z - 0.01f;
            if (bCovers && s.box.max.y - s.box.min.y <= (p->box.max.y - p->box.min.y) + 1.0f) pWater = &s;
        }
        ASSERT_NE(pWater, nullptr) << "nothing drawn where the water is";
        const VX_V3D_OBJECT_TYPE* pObject = SceneObject(m.Scene(), pWater->sName.c_str());
        ASSERT_TRUE(pObject && pObject->nMaterial >= 0 && pObject->nMaterial < m.Scene().nMaterialCount);
        const float fOpacity = m.Scene().pMaterials[pObject->nMaterial].fOpacity;
        EXPECT_TRUE(fOpacity >= 0.25f && fOpacity <= 0.75f) << pWater->sName << " opacity " << fOpacity;
        const auto pixels = TexturePixels(c.szTitle, TextureOf(m.Scene(), pWater->sName.c_str()));
        ASSERT_FALSE(pixels.empty());
        double fRed = 0.0, fGreen = 0.0, fBlue = 0.0;
        for (const auto& px : pixels) fRed += px[0], fGreen += px[1], fBlue += px[2];
        EXPECT_TRUE(fBlue > 1.3 * fRed && fBlue > 1.1 * fGreen) << pWater->sName << " is not blue";
    }
}

// The way out reads as one in every map, the same from the camera's side: the Exit Point stands in front of
// a gateway of two posts from the ground, a lintel over them and an opening between them, all behind the
// path, and no scenery stands between the path and the camera there. gardens_02's exit was a wall under a
// cap with a low slab in front, which side-on read as a stone pillar.
TEST_P(DemoLevel, EveryExitStandsBeforeAGatewayBehindThePath) {
    const LevelCase& c = GetParam();
    if (!c.szExit) GTEST_SKIP() << "no exit";
    LoadedMap m(c.szTitle);
    ASSERT_TRUE(m.Ok());
    const std::vector<const VMP_ENTITY_TYPE*> exits = m.OfType(ENTITY_TYPE_EXIT_POINT);
    ASSERT_FALSE(exits.empty());
    const std::vector<Scenery> scenery = SceneryOf(m);
    for (const VMP_ENTITY_TYPE* p : exits) {
        SCOPED_TRACE(p->szName);
        const CAABB& exit = p->box;
        const float x = exit.GetCenter().x, fPath = PathZNear(m, exit.GetCenter());
        bool bPostLeft = false, bPostRight = false, bLintel = false, bOpening = false;
        for (const Scenery& s : scenery) {
            const CAABB& b = s.box;
            if (Apart(b.min.x, b.max.x, exit.min.x, exit.max.x) > 2.0f) continue;
            EXPECT_LT(b.min.z, fPath) << s.sName << " stands between the exit and the camera";
            if (b.max.z >= fPath - kBodyHalfDepth) continue;
            const bool bFromGround = b.min.y <= exit.min.y + 0.05f, bTall = b.max.y >= exit.max.y;
            if (bFromGround && bTall && b.max.x <= x - 1.0f) bPostLeft = true;
            if (bFromGround && bTall && b.min.x >= x + 1.0f) bPostRight = true;
            if (b.min.y >= exit.max.y && b.min.x <= x - 1.5f && b.max.x >= x + 1.5f) bLintel = true;
            if (bFromGround && b.min.x <= x - 1.0f && b.max.x >= x + 1.0f && b.max.y >= exit.max.y &&
                b.min.x >= x - 2.0f && b.max.x <= x + 2.0f)
                bOpening = true;
        }
        EXPECT_TRUE(bPostLeft) << "no post on the left";
        EXPECT_TRUE(bPostRight) << "no post on the right";
        EXPECT_TRUE(bLintel) << "no lintel over the posts";
        EXPECT_TRUE(bOpening) << "no opening between the posts";
    }
}
