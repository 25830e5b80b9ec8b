// Map builder, map updater and the playability test.
#include "game/tools/tool_builder.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "core/vxc_api.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/math/vx_bounds.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d_update.h"
#include "game/entities/ent_set.h"
#include "game/world/world_vmp.h"

namespace {

// What an object of the export is, by the tag its name carries.
enum OBJECT_KIND_ENUM {
    // The four marker kinds must stay consecutive and in this order: G_BuildMapFromASE stores each
    // marker in aMarkers at its distance from OBJECT_MARKER0, so names ending in %tl, %tu, %tr and
    // %tb fill slots 0 to 3.
    OBJECT_MARKER0,
    OBJECT_MARKER1,
    OBJECT_MARKER2,
    OBJECT_MARKER3,
    OBJECT_TRACK,
    OBJECT_SLOPE,
    OBJECT_AABB,
    OBJECT_SECTOR,
    OBJECT_ENTITY,
    // The kind given to an object with no readable name or a name that matches no tag; neither
    // build loop does anything with it.
    OBJECT_GEOMETRY,
};

// One row of the tag table: a wildcard pattern for the object name and the kind that a match
// gives.
struct OBJECT_TAG_TYPE {
    const char* szPattern;
    OBJECT_KIND_ENUM nKind;
};

// Tried in this order; the first match decides.
constexpr OBJECT_TAG_TYPE kObjectTags[] = {
    {"*%tl", OBJECT_MARKER0}, {"*%tu", OBJECT_MARKER1},    {"*%tr", OBJECT_MARKER2},
    {"*%tb", OBJECT_MARKER3}, {"*%track*", OBJECT_TRACK},  {"*%slope*", OBJECT_SLOPE},
    {"*%aabb*", OBJECT_AABB}, {"*%sector", OBJECT_SECTOR}, {"*%*", OBJECT_ENTITY},
};

// FillProperties checks every object name against this only to choose the spawn point name. Such a
// name also contains "%", so the kind scan makes it an entity through "*%*".
constexpr const char* kSpawnPointPattern = "*%ps";
constexpr int kSpawnNameMax = 63;           // longest spawn point object name the properties hold
constexpr uint32_t kTypeSpawnPoint = 2;     // entity types that get no collision cell by default
constexpr uint32_t kTypeParticleEmitter = 12;
constexpr int kMaxSlopePoints = 255;        // the record's slope point count is one byte
constexpr int kMaxTrackPoints = 65535;      // a track's point count is 16 bits
// Written into every sector slot of the properties, whether or not the map has that many sectors.
constexpr float kDefaultGravity = 0.15f;
constexpr const char* kDefaultTitle = "Untitled Map";
constexpr uint8_t kLevelFlagsFrontAndBack = 3;

// A null log turns every message into a no-op, so each build step may take an optional log.
void Log(CLog* pLog, const char* szText) {
    if (pLog) pLog->Print(szText);
}

CMemoryManager* Mem() { return G_GetMemoryManager(); }

// A zeroed array of n elements from the memory manager, or null.
template <typename T>
T* AllocArray(int n) {
    // The count is converted to uint32_t. Callers pass only positive counts; the build asks for at
    // least one kind slot even for an empty scene.
    return static_cast<T*>(Mem()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

// Returns null when the object's name index lies outside the string table, so every caller tests
// the result.
const char* ObjectName(const VX_V3D_SCENE_TYPE* pScene, int nObject) {
    int nName = pScene->pObjects[nObject].nName;
    if (nName < 0 || nName >= pScene->nStringCount) return nullptr;
    return pScene->pStrings[nName].szText;
}

// Returns 0 in the same cases where ObjectName gives null, and also when the text pointer is null.
int ObjectNameLength(const VX_V3D_SCENE_TYPE* pScene, int nObject) {
    int nName = pScene->pObjects[nObject].nName;
    if (nName < 0 || nName >= pScene->nStringCount || !pScene->pStrings[nName].szText) return 0;
    return pScene->pStrings[nName].nLength;
}

// Returns null when the mesh index is out of range, and every caller skips its mesh work then.
const VX_V3D_MESH11* ObjectMesh(const VX_V3D_SCENE_TYPE* pScene, int nObject) {
    int nMesh = pScene->pObjects[nObject].nMesh;
    if (nMesh < 0 || nMesh >= pScene->nMeshCount) return nullptr;
    return &pScene->pMeshes[nMesh];
}

// The first matching pattern decides. "lamp%sector" is a sector, but "lamp%sector2" fails
// "*%sector" because that pattern has no trailing wildcard, so it becomes an entity through "*%*".
// A plain "wall" is geometry.
OBJECT_KIND_ENUM ObjectKind(const VX_V3D_SCENE_TYPE* pScene, int nObject) {
    const char* szName = ObjectName(pScene, nObject);
    if (!szName) return OBJECT_GEOMETRY;
    for (const OBJECT_TAG_TYPE& tag : kObjectTags)
        if (G_StrCmpWild(szName, tag.szPattern)) return tag.nKind;
    return OBJECT_GEOMETRY;
}

// Length of the text before the first "%" (the whole text when there is none).
int PrefixLength(const char* szName) {
    // Example: "crate%slope" gives 5, and "crate" gives 5 as well.
    const char* p = strchr(szName, '%');
    return p ? static_cast<int>(p - szName) : static_cast<int>(strlen(szName));
}

// "door%slope" and "door%aabb" share the prefix "door". "door2%aabb" has a different length, so
// memcmp is never reached.
bool SamePrefix(const char* szA, const char* szB) {
    int nA = PrefixLength(szA);
    return nA == PrefixLength(szB) && memcmp(szA, szB, static_cast<size_t>(nA)) == 0;
}

CVector3 ToVector(const VX_V3D_VECTOR3_TYPE& v) { return CVector3(v.x, v.y, v.z); }

CAABB MeshBox(const VX_V3D_MESH11& mesh) { return CAABB(ToVector(mesh.vMin), ToVector(mesh.vMax)); }

// Maps an object-space point, such as a vertex or a mesh bound, into world space through the
// scene's transform of object nObject.
CVector3 WorldPoint(const VX_V3D_SCENE_TYPE* pScene, int nObject, VX_V3D_VECTOR3_TYPE v) {
    G_V3DTransformObjectPoint(pScene, nObject, 0, &v);
    return ToVector(v);
}

// The first object of that kind whose name has the same prefix as szName, or -1.
int FindCompanion(const VX_V3D_SCENE_TYPE* pScene, const OBJECT_KIND_ENUM* pKinds, OBJECT_KIND_ENUM nKind,
                  const char* szName) {
    // Scans in scene order, so when several objects of the kind share the prefix, only the first
    // is used.
    for (int i = 0; i < pScene->nObjectCount; ++i) {
        if (pKinds[i] != nKind) continue;
        const char* szOther = ObjectName(pScene, i);
        if (szOther && SamePrefix(szName, szOther)) return i;
    }
    return -1;
}

// Gives the entity one collision cell equal to its box.
int GiveOneCell(VMP_ENTITY_TYPE* pEntity) {
    // The cell copies the box as it stands at the moment of the call.
    auto* pCell = static_cast<CAABB*>(Mem()->Alloc(sizeof(CAABB)));
    if (!pCell) return VXC_RESULT_OUT_OF_MEMORY;
    *pCell = pEntity->box;
    pEntity->pCells = pCell;
    // A 1x1x1 grid: the entity's collision is exactly that single box.
    pEntity->nCellsX = pEntity->nCellsY = pEntity->nCellsZ = 1;
    pEntity->bCollidable = 1;
    return VXC_RESULT_OK;
}

// Default placement record of the entity object nObject.
int FillEntity(const VX_V3D_SCENE_TYPE* pScene, const OBJECT_KIND_ENUM* pKinds, int nObject,
               VMP_ENTITY_TYPE* pEntity, CLog* pLog) {
    const char* szName = ObjectName(pScene, nObject);
    int nLength = ObjectNameLength(pScene, nObject);
    auto* szCopy = static_cast<char*>(Mem()->Alloc(static_cast<uint32_t>(nLength) + 1));
    if (!szCopy) return VXC_RESULT_OUT_OF_MEMORY;
    memcpy(szCopy, szName, static_cast<size_t>(nLength));
    pEntity->szName = szCopy;
    pEntity->nNameLength = static_cast<uint8_t>(nLength);
    // The entity type comes from the whole object name. It drives which entities get a default
    // cell further down.
    pEntity->nType = static_cast<uint8_t>(G_GetEntityTypeByName(szName));
    const VX_V3D_MESH11* pMesh = ObjectMesh(pScene, nObject);
    // Uses the mesh's own object-space bounds. With no mesh, the box keeps its zeroed value.
    if (pMesh) pEntity->box = MeshBox(*pMesh);

    int nSlope = FindCompanion(pScene, pKinds, OBJECT_SLOPE, szName);
    const VX_V3D_MESH11* pSlopeMesh = nSlope >= 0 ? ObjectMesh(pScene, nSlope) : nullptr;
    if (pSlopeMesh && pSlopeMesh->nVertexCount > 0 && pSlopeMesh->pVertices) {
        int nCount = pSlopeMesh->nVertexCount;
        // Example: a slope mesh with 300 vertices is logged, and its first 255 vertices are kept.
        if (nCount > kMaxSlopePoints) {
            if (pLog)
                pLog->PrintF("- Slope \"%s\" has %n points; only the first 255 are kept.\r\n",
                             ObjectName(pScene, nSlope), nCount);
            nCount = kMaxSlopePoints;
        }
        auto* pPoints = AllocArray<CVector3>(nCount);
        if (!pPoints) return VXC_RESULT_OUT_OF_MEMORY;
        for (int i = 0; i < nCount; ++i) pPoints[i] = ToVector(pSlopeMesh->pVertices[i]);
        pEntity->pSlopePoints = pPoints;
        pEntity->nSlopePointCount = static_cast<uint8_t>(nCount);
        // A slope entity gets its collision cell here. The later default-cell test skips it, so it
        // never gets a second cell.
        pEntity->bUsesSlope = 1;
        int nResult = GiveOneCell(pEntity);
        if (nResult != VXC_RESULT_OK) return nResult;
    }

    int nBox = FindCompanion(pScene, pKinds, OBJECT_AABB, szName);
    const VX_V3D_MESH11* pBoxMesh = nBox >= 0 ? ObjectMesh(pScene, nBox) : nullptr;
    // A custom AABB companion replaces the box taken from the entity's own mesh.
    if (pBoxMesh) pEntity->box = MeshBox(*pBoxMesh);

    // Entities of type 0, spawn points and particle emitters stay without collision unless they
    // have a slope.
    if (!pEntity->bUsesSlope && pEntity->nType != 0 && pEntity->nType != kTypeSpawnPoint &&
        pEntity->nType != kTypeParticleEmitter)
        return GiveOneCell(pEntity);
    return VXC_RESULT_OK;
}

// Slot of track object nObject among the map's tracks (see G_BuildMapFromASE), or -1 for none.
int TrackSlot(const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pMap, int nObject, int nSceneIndex,
              bool bBySector) {
    // When tracks are not placed by sector, the slot is simply the track's order among the track
    // objects.
    if (!bBySector) return nSceneIndex;
    const VX_V3D_MESH11* pMesh = ObjectMesh(pScene, nObject);
    // -1 tells the caller to skip this track entirely.
    if (!pMesh || pMesh->nVertexCount <= 0 || !pMesh->pVertices) return -1;  // no first point to place
    CVector3 vFirst = ToVector(pMesh->pVertices[0]);
    for (int s = 0; s < pMap->nSectorCount; ++s)
        if (pMap->pSectors[s].ContainsPoint(vFirst)) return s + 1;
    // Slot 0 holds a track whose first point lies in no sector.
    return 0;
}

int PlaceTrack(const VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap, int nObject, int nSlot, CLog* pLog) {
    const VX_V3D_MESH11* pMesh = ObjectMesh(pScene, nObject);
    // A track with no mesh or no vertices stores an empty slot: a null array with count 0.
    int nCount = pMesh && pMesh->pVertices ? pMesh->nVertexCount : 0;
    if (nCount > kMaxTrackPoints) {
        if (pLog)
            pLog->PrintF("- Track \"%s\" has %n points; only the first 65535 are kept.\r\n",
                         ObjectName(pScene, nObject), nCount);
        nCount = kMaxTrackPoints;
    }
    CVector3* pPoints = nullptr;
    if (nCount > 0) {
        pPoints = AllocArray<CVector3>(nCount);
        if (!pPoints) return VXC_RESULT_OUT_OF_MEMORY;
        // Track points are stored in world space, unlike slope points, which stay in object space.
        for (int i = 0; i < nCount; ++i) pPoints[i] = WorldPoint(pScene, nObject, pMesh->pVertices[i]);
    }
    // A later track in the same slot replaces the earlier one.
    Mem()->Free(pMap->ppTrackPoints[nSlot]);
    pMap->ppTrackPoints[nSlot] = pPoints;
    // After the clip, the count always fits in 16 bits.
    pMap->pPointCounts[nSlot] = static_cast<uint16_t>(nCount);
    return VXC_RESULT_OK;
}

// Level flags: an entity without a slope that meets the span of another entity's first two slope points
// is drawn on both levels.
void SetLevelFlags(VMP_FILE_TYPE* pMap) {
    // Each entity without a slope is tested against the first two slope points of every other
    // entity; this takes n² steps over the entities.
    for (int i = 0; i < pMap->nEntityCount; ++i) {
        VMP_ENTITY_TYPE& entity = pMap->pEntities[i];
        if (entity.bUsesSlope) continue;
        for (int j = 0; j < pMap->nEntityCount; ++j) {
            const VMP_ENTITY_TYPE& other = pMap->pEntities[j];
            if (j == i || other.nSlopePointCount < 2 || !other.pSlopePoints) continue;
            CAABB span;
            // Clearing to an inverted box lets the two AddPoint calls give exactly the span
            // between the two points.
            span.Clear(1e37f, -1e37f);
            span.AddPoint(other.pSlopePoints[0]);
            span.AddPoint(other.pSlopePoints[1]);
            // Stops at the first overlap, since one is enough to set the flags.
            if (entity.box.CollideAABB(span, nullptr)) {
                entity.nLevelFlags = kLevelFlagsFrontAndBack;
                break;
            }
        }
    }
}

int FillProperties(const VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap) {
    auto* pProps = static_cast<VMP_PROPERTIES_TYPE*>(Mem()->Alloc(sizeof(VMP_PROPERTIES_TYPE)));
    if (!pProps) return VXC_RESULT_OUT_OF_MEMORY;
    // The map starts with the default title; the developer can change it later.
    G_StrCopy(kDefaultTitle, pProps->szTitle, sizeof(pProps->szTitle) - 1);
    for (int i = 0; i < pScene->nObjectCount; ++i) {
        const char* szName = ObjectName(pScene, i);
        // The first object matching the spawn pattern whose name fits in 63 characters is used.
        // Longer names are skipped, and a later, shorter match can still be taken.
        if (G_StrCmpWild(szName, kSpawnPointPattern) && G_StrLen(szName) <= kSpawnNameMax) {
            G_StrCopy(szName, pProps->szSpawnPoint, kSpawnNameMax);
            break;
        }
    }
    pProps->nSpawnIndex = 0;
    for (VMP_SECTOR_PROPERTIES_TYPE& sector : pProps->aSectors) sector.fGravity = kDefaultGravity;
    pMap->pProperties = reinterpret_cast<uint8_t*>(pProps);
    pMap->nPropertiesSize = static_cast<int32_t>(sizeof(VMP_PROPERTIES_TYPE));
    return VXC_RESULT_OK;
}

}  // namespace

int G_BuildMapFromASE(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap, CLog* pLog) {
    // Returns before any conversion, so neither pScene nor pMap is touched.
    if (!szASEPath || !pScene || !pMap) return VXC_RESULT_BAD_PARAMS;
    Log(pLog, "\r\n** Map build started **\r\n* Converting ASE to V3D...\r\n\r\n");
    // The ASE conversion fills pScene. If it fails, nothing has been allocated for the map yet.
    int nResult = G_ASEToV3DMem(szASEPath, pScene, pLog);
    if (nResult != VXC_RESULT_OK) return nResult;

    Log(pLog, "\r\n* Scanning scene for tracks, sectors, and entities...\r\n\r\n");
    const int nObjects = pScene->nObjectCount;
    // At least one element is requested, so an empty scene still gets an array to free at the end.
    auto* pKinds = AllocArray<OBJECT_KIND_ENUM>(nObjects > 0 ? nObjects : 1);
    if (!pKinds) return VXC_RESULT_OUT_OF_MEMORY;
    int nTracks = 0, nSlopes = 0, nBoxes = 0, nSectors = 0, nEntities = 0;
    // This first pass classifies every object once and counts each kind, so the map's arrays can
    // be sized before the fill pass.
    for (int i = 0; i < nObjects; ++i) {
        pKinds[i] = ObjectKind(pScene, i);
        switch (pKinds[i]) {
            case OBJECT_TRACK: ++nTracks; break;
            case OBJECT_SLOPE: ++nSlopes; break;
            case OBJECT_AABB: ++nBoxes; break;
            case OBJECT_SECTOR: ++nSectors; break;
            case OBJECT_ENTITY: ++nEntities; break;
            default: break;
        }
    }
    if (pLog) {
        pLog->PrintF("- Tracks found: %n\r\n", nTracks);
        pLog->PrintF("- Slopes found: %n\r\n", nSlopes);
        pLog->PrintF("- Custom AABB's found: %n\r\n", nBoxes);
        pLog->PrintF("- Sectors found: %n\r\n", nSectors);
        pLog->PrintF("- Entities found: %n\r\n", nEntities);
    }

    Log(pLog, "\r\n* Converting 3D data, and generating default entity data...\r\n");
    // Preset to out-of-memory, so every break in the allocation steps below returns that code.
    nResult = VXC_RESULT_OUT_OF_MEMORY;
    do {
        if (nTracks > 0) {
            auto* pCounts = AllocArray<uint16_t>(nTracks);
            auto** ppPoints = AllocArray<CVector3*>(nTracks);
            // If either allocation fails, both are released and neither is attached to the map.
            if (!pCounts || !ppPoints) {
                Mem()->Free(pCounts);
                Mem()->Free(ppPoints);
                break;
            }
            pMap->pPointCounts = pCounts;
            pMap->ppTrackPoints = ppPoints;
            pMap->nTrackCount = nTracks;
        }
        if (nSectors > 0) {
            pMap->pSectors = AllocArray<CAABB>(nSectors);
            if (!pMap->pSectors) break;
            pMap->nSectorCount = nSectors;
        }
        if (nEntities > 0) {
            pMap->pEntities = AllocArray<VMP_ENTITY_TYPE>(nEntities);
            if (!pMap->pEntities) break;
        }

        int nSector = 0;
        nResult = VXC_RESULT_OK;
        // Stops at the first entity that fails. The track pass is then skipped by the test after
        // this loop.
        for (int i = 0; i < nObjects && nResult == VXC_RESULT_OK; ++i) {
            switch (pKinds[i]) {
                case OBJECT_MARKER0:
                case OBJECT_MARKER1:
                case OBJECT_MARKER2:
                case OBJECT_MARKER3: {
                    VX_V3D_VECTOR3_TYPE vCenter = {0, 0, 0};
                    G_V3DTransformObjectCenter(pScene, i, 0, &vCenter);
                    pMap->aMarkers[pKinds[i] - OBJECT_MARKER0] = ToVector(vCenter);
                    break;
                }
                case OBJECT_SECTOR: {
                    const VX_V3D_MESH11* pMesh = ObjectMesh(pScene, i);
                    // nSector advances even when the sector has no mesh. This keeps sector slots
                    // in scene order; a meshless sector keeps a zero box.
                    CAABB& box = pMap->pSectors[nSector++];
                    box = CAABB(CVector3(0, 0, 0), CVector3(0, 0, 0));
                    if (!pMesh) break;
                    // A rotated or mirrored sector can swap its corners: order them per axis.
                    CVector3 a = WorldPoint(pScene, i, pMesh->vMin);
                    CVector3 b = WorldPoint(pScene, i, pMesh->vMax);
                    // Example: corners (2,0,5) and (1,3,4) give min (1,0,4) and max (2,3,5).
                    box.min = CVector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
                    box.max = CVector3(a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z);
                    break;
                }
                case OBJECT_ENTITY:
                    // Entities are written at nEntityCount, which the fill pass builds up from
                    // zero.
                    nResult = FillEntity(pScene, pKinds, i, &pMap->pEntities[pMap->nEntityCount], pLog);
                    ++pMap->nEntityCount;  // counted also when incomplete, so that it is released
                    break;
                default: break;
            }
        }
        if (nResult != VXC_RESULT_OK) break;

        // Tracks land in their sector's slot when there is one track more than sectors.
        const bool bBySector = nSectors > 0 && nSectors == nTracks - 1;
        int nTrack = 0;
        // This pass must run after the fill loop, because TrackSlot reads the finished sector
        // boxes.
        for (int i = 0; i < nObjects && nResult == VXC_RESULT_OK; ++i) {
            if (pKinds[i] != OBJECT_TRACK) continue;
            int nSlot = TrackSlot(pScene, pMap, i, nTrack++, bBySector);
            if (nSlot >= 0) nResult = PlaceTrack(pScene, pMap, i, nSlot, pLog);
        }
        if (nResult != VXC_RESULT_OK) break;

        nResult = FillProperties(pScene, pMap);
        if (nResult != VXC_RESULT_OK) break;
        // Runs only after every entity has its final box and slope points.
        SetLevelFlags(pMap);
    } while (false);
    // pKinds is freed on every path. On failure, the partly built map stays in pMap;
    // G_UpdateMapFromASE releases it with G_FreeMapFiles.
    Mem()->Free(pKinds);
    if (nResult != VXC_RESULT_OK) return nResult;

    Log(pLog, "\r\n** Map build complete **\r\n\r\n");
    return VXC_RESULT_OK;
}

namespace {

// The export's path with its ending ".ase" (any letter case) replaced; empty when it has none.
std::string BesideExport(const char* szASEPath, const char* szExtension) {
    // Example: "maps/Level.ASE" with ".v3d" gives "maps/Level.v3d". "level.obj" and names shorter
    // than four characters give an empty string.
    std::string sPath = szASEPath;
    if (sPath.size() < 4) return std::string();
    std::string sEnd = sPath.substr(sPath.size() - 4);
    for (char& c : sEnd)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (sEnd != ".ase") return std::string();
    return sPath.substr(0, sPath.size() - 4) + szExtension;
}

// The merge gives the old record its own copies of the cells and slope points it takes; should it ever
// share them by reference instead, the new record lets go of every array the old one uses here, so that
// releasing the new record leaves the old one whole.
void DetachShared(const VMP_FILE_TYPE* pOld, VMP_FILE_TYPE* pNew) {
    // Collects every cell and slope-point array the old record holds after the merge.
    std::unordered_set<const void*> used;
    for (int i = 0; i < pOld->nEntityCount && pOld->pEntities; ++i) {
        if (pOld->pEntities[i].pCells) used.insert(pOld->pEntities[i].pCells);
        if (pOld->pEntities[i].pSlopePoints) used.insert(pOld->pEntities[i].pSlopePoints);
    }
    for (int i = 0; i < pNew->nEntityCount && pNew->pEntities; ++i) {
        VMP_ENTITY_TYPE& entity = pNew->pEntities[i];
        // Only pointers are cleared here. The old record keeps its arrays and remains their owner.
        if (entity.pCells && used.count(entity.pCells)) entity.pCells = nullptr;
        if (entity.pSlopePoints && used.count(entity.pSlopePoints)) entity.pSlopePoints = nullptr;
    }
}

}  // namespace

int G_UpdateMapFromASE(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap, CLog* pLog) {
    if (!szASEPath || !pScene || !pMap) return VXC_RESULT_BAD_PARAMS;
    Log(pLog, "\r\n** Map update started **\r\n* Converting the updated ASE to V3D...\r\n\r\n");

    // Both start zeroed; G_BuildMapFromASE fills them from that state.
    VX_V3D_SCENE_TYPE newScene;
    VMP_FILE_TYPE newMap;
    memset(&newScene, 0, sizeof(newScene));
    memset(&newMap, 0, sizeof(newMap));
    // Any build failure is reported as 0, not as the build's own result code.
    if (G_BuildMapFromASE(szASEPath, &newScene, &newMap, pLog) != VXC_RESULT_OK) {
        G_FreeMapFiles(&newScene, &newMap);
        return 0;
    }

    bool bOk = false;
    do {
        // Both paths come from the same export name, so if one is empty the other is too, and one
        // test covers both.
        const std::string sV3DPath = BesideExport(szASEPath, ".v3d");
        const std::string sVMPPath = BesideExport(szASEPath, ".vmp");
        if (sV3DPath.empty()) break;
        Log(pLog, "\r\n* Loading the original scene for patching...\r\n\r\n");
        // The original scene and map are loaded into the caller's records, which are then patched
        // in place.
        if (G_V3DLoadScene(sV3DPath.c_str(), pScene) != VXC_RESULT_OK) break;
        Log(pLog, "\r\n* Loading the original map for patching...\r\n\r\n");
        if (G_LoadVMP(sVMPPath.c_str(), pMap) != VXC_RESULT_OK) break;
        Log(pLog, "\r\n* Updating the original scene...\r\n\r\n");
        if (G_V3DUpdateScene(pScene, &newScene, pLog) != VXC_RESULT_OK) break;
        Log(pLog, "\r\n* Updating the original map...\r\n\r\n");
        int nMerge = G_MergeVMP(pMap, &newMap, pLog);
        // Runs before the result is checked, so newMap no longer holds the old record's arrays
        // when it is freed below.
        DetachShared(pMap, &newMap);  // also after a failed merge, which may have shared some already
        if (nMerge != VXC_RESULT_OK) break;
        bOk = true;
    } while (false);

    // The freshly built scene and map are released on every path.
    G_FreeMapFiles(&newScene, &newMap);
    if (!bOk) {
        // On any failed step the caller's scene and map are released as well, so a half-patched
        // map is never returned.
        G_FreeMapFiles(pScene, pMap);
        return 0;
    }
    Log(pLog, "\r\n** Map update complete **\r\n\r\n");
    return VXC_RESULT_OK;
}

bool G_ValidateMap(const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pMap, CLog* pLog) {
    if (!pScene || !pMap) return false;
    // A scene with no objects, meshes or strings fails at once.
    if (pScene->nObjectCount <= 0 || pScene->nMeshCount <= 0 || pScene->nStringCount <= 0) {
        Log(pLog, "FAIL: The map's scene doesn't have any actual objects to work with.\r\n");
        return false;
    }
    // Missing materials or lights only produce warnings; they never fail the test.
    if (pScene->nMaterialCount <= 0) Log(pLog, "WARNING: The map's scene has no materials; was this intent?\r\n");
    if (pScene->nLightCount <= 0) Log(pLog, "WARNING: The map's scene has no lights; was this intent?\r\n");
    // Only slot 0 is checked for two or more points. With placement by sector, slot 0 holds the
    // track lying outside every sector.
    if (pMap->nTrackCount <= 0 || !pMap->pPointCounts || pMap->pPointCounts[0] < 2 ||
        !pMap->ppTrackPoints || !pMap->ppTrackPoints[0]) {
        Log(pLog,
            "FAIL: The map's data doesn't contain any valid tracks (object_%track). Tracks must contain at least "
            "two points.\r\n");
        return false;
    }
    if (pMap->nEntityCount <= 0 || !pMap->pEntities) {
        Log(pLog, "FAIL: The map's data doesn't contain any entities (object_%*).\r\n");
        return false;
    }
    bool bSpawn = false;
    // Any entity of the spawn point type passes this check; the properties' spawn name is not
    // consulted.
    for (int i = 0; i < pMap->nEntityCount && !bSpawn; ++i) bSpawn = pMap->pEntities[i].nType == kTypeSpawnPoint;
    if (!bSpawn) {
        Log(pLog, "FAIL: The map's data must contain at least one spawn point (object_%ps*).\r\n");
        return false;
    }
    // The sector limit comes from VMP_MAX_SECTORS.
    if (pMap->nSectorCount > VMP_MAX_SECTORS) {
        Log(pLog, "FAIL: The map's data has more than 127 sectors.\r\n");
        return false;
    }
    Log(pLog, "PASS: The map contains the necessary data for playability.\r\n");
    return true;
}

int G_SaveMapFiles(const char* szV3DPath, const char* szVMPPath, const VX_V3D_SCENE_TYPE* pScene,
                   const VMP_FILE_TYPE* pMap) {
    if (!szV3DPath || !szVMPPath || !pScene || !pMap) return VXC_RESULT_BAD_PARAMS;
    // The scene is written first. If that fails, the map file is not written and the scene's
    // result code is returned.
    int nResult = G_V3DSaveScene(szV3DPath, pScene);
    if (nResult != VXC_RESULT_OK) return nResult;
    return G_SaveVMP(szVMPPath, pMap);
}

void G_FreeMapFiles(VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap) {
    // Either pointer may be null; only the records given are released.
    if (pScene) G_V3DFreeScene(pScene);
    if (pMap) G_FreeVMP(pMap);
}
