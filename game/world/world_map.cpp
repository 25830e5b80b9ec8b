// CGameMap: construction, release, accessors, the geometry part of building, lookups, and the current-map
// state.
#include "game/world/world_map.h"

#include <cmath>
#include <cstring>

#include <new>
#include <string>

#include "core/vxc_file.h"
#include "core/vxc_memory.h"
#include "engine/scene/vx_v3d.h"

// Holds one map's geometry, markers, properties, lights, track cameras, fog and draw state, and
// builds it from a V3D scene and VMP data. M_CreateGeometry must run before M_CreateFromScene,
// because the scene part reads properties the geometry step fills, such as the spawn point name
// and sector gravities. Lights and track cameras are built in place in memory-manager arrays, and
// their counts grow one object at a time, so only built objects are destroyed. m_bLoaded is set at
// the end of a successful build and checked by the savers and by FindSector. The three globals are
// the current map that the load and save code share.
CGameMap* g_pGameMap = nullptr;
uint8_t g_bMapLoaded = 0;
char g_szMapTitle[MAP_TITLE_SIZE] = {};

namespace {

CMemoryManager* Mem() { return G_GetMemoryManager(); }

}  // namespace

// Starts empty and not loaded, with level-flag collision on. Shadow density takes its default, so
// a VMP file without the saved density still leaves a value.
CGameMap::CGameMap()
    : m_nSectorCount(0),
      m_pSectors(nullptr),
      m_nTrackCount(0),
      m_pPointCounts(nullptr),
      m_ppTrackPoints(nullptr),
      m_fGravityOverride(0.0f),
      m_bGravityOverride(0),
      m_bLevelFlagCollision(1),
      m_nFrame(0),
      m_pLights(nullptr),
      m_nLightCount(0),
      m_pTrackCameras(nullptr),
      m_nTrackCameraCount(0),
      m_bFog(0),
      m_bFogSquared(0),
      m_nDrawListCount(0),
      m_pDrawLists(nullptr),
      m_bLoaded(0) {
    for (CVector3& v : m_aMarkers) v.Zero();
    std::memset(&m_Properties, 0, sizeof(m_Properties));
    std::memset(m_afAmbient, 0, sizeof(m_afAmbient));
    std::memset(m_afBackground, 0, sizeof(m_afBackground));
    std::memset(&m_Fog, 0, sizeof(m_Fog));
    std::memset(&m_SolidOptions, 0, sizeof(m_SolidOptions));
    std::memset(&m_HurtOptions, 0, sizeof(m_HurtOptions));
    std::memset(&m_ShadowOptions, 0, sizeof(m_ShadowOptions));
    m_Shadow.vLight.Zero();
    m_Shadow.fReserved = 0.0f;
    m_Shadow.fDensity = MAP_DEFAULT_SHADOW_DENSITY;
    m_AnimTimer.Reset(0);
}

CGameMap::~CGameMap() { Destroy(); }

// Each track's point array is freed before the array of pointers to them, which that loop still
// has to read.
void CGameMap::M_FreeGeometry() {
    Mem()->Free(m_pSectors);
    m_pSectors = nullptr;
    m_nSectorCount = 0;
    if (m_ppTrackPoints) {
        for (int32_t t = 0; t < m_nTrackCount; ++t) Mem()->Free(m_ppTrackPoints[t]);
    }
    Mem()->Free(m_ppTrackPoints);
    Mem()->Free(m_pPointCounts);
    m_ppTrackPoints = nullptr;
    m_pPointCounts = nullptr;
    m_nTrackCount = 0;
}

void CGameMap::M_FreeLightsAndCameras() {
    if (m_pLights) {
        // These objects were built by placement new, so each destructor runs by hand before the
        // raw block is freed. The loop runs over m_nLightCount, which counts only constructed
        // lights.
        for (int32_t i = 0; i < m_nLightCount; ++i) m_pLights[i].~CLight();
        Mem()->Free(m_pLights);
    }
    m_pLights = nullptr;
    m_nLightCount = 0;
    if (m_pTrackCameras) {
        for (int32_t i = 0; i < m_nTrackCameraCount; ++i) m_pTrackCameras[i].~CCamera();
        Mem()->Free(m_pTrackCameras);
    }
    m_pTrackCameras = nullptr;
    m_nTrackCameraCount = 0;
}

// Releases whatever is allocated, whether or not Create completed.
void CGameMap::Destroy() {
    // Music, entities and triggers go before the model and geometry. Afterwards the geometry,
    // light and camera pointers are null, their counts are zero and m_bLoaded is 0.
    m_Music.DestroyStream();
    m_Entities.Free();
    m_Triggers.Clear();
    m_Model.DestroyTexturesInPool();
    m_Model.Destroy();
    M_FreeDrawLists();
    M_FreeGeometry();
    M_FreeLightsAndCameras();
    m_bLoaded = 0;
}

// Frees this map, then rebuilds it as a copy of other, with its own sector, track, light and
// camera arrays. A failed allocation returns at once with what was copied so far. m_bLoaded is
// copied last, so such a map stays unloaded.
CGameMap& CGameMap::operator=(CGameMap& other) {
    if (this == &other) return *this;
    Destroy();
    // Geometry: copies of the other map's arrays.
    if (other.m_pSectors && other.m_nSectorCount > 0) {
        m_pSectors = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), static_cast<uint32_t>(other.m_nSectorCount)));
        if (!m_pSectors) return *this;
        std::memcpy(static_cast<void*>(m_pSectors), other.m_pSectors, sizeof(CAABB) * static_cast<size_t>(other.m_nSectorCount));
    }
    m_nSectorCount = other.m_nSectorCount;
    if (other.m_pPointCounts && other.m_ppTrackPoints && other.m_nTrackCount > 0) {
        const uint32_t n = static_cast<uint32_t>(other.m_nTrackCount);
        m_pPointCounts = static_cast<int32_t*>(Mem()->AllocArray(sizeof(int32_t), n));
        m_ppTrackPoints = static_cast<CVector3**>(Mem()->AllocArray(sizeof(CVector3*), n));
        if (!m_pPointCounts || !m_ppTrackPoints) return *this;
        // The count is set only once both arrays exist, so M_FreeGeometry never walks more slots
        // than were allocated.
        m_nTrackCount = other.m_nTrackCount;
        for (int32_t t = 0; t < m_nTrackCount; ++t) {
            const int32_t nPoints = other.m_pPointCounts[t];
            if (nPoints <= 0 || !other.m_ppTrackPoints[t]) continue;
            m_ppTrackPoints[t] = static_cast<CVector3*>(Mem()->AllocArray(sizeof(CVector3), static_cast<uint32_t>(nPoints)));
            if (!m_ppTrackPoints[t]) return *this;
            std::memcpy(static_cast<void*>(m_ppTrackPoints[t]), other.m_ppTrackPoints[t], sizeof(CVector3) * static_cast<size_t>(nPoints));
            m_pPointCounts[t] = nPoints;
        }
    }
    for (int32_t i = 0; i < VMP_MARKER_COUNT; ++i) m_aMarkers[i] = other.m_aMarkers[i];
    m_Entities = other.m_Entities;
    m_Triggers = other.m_Triggers;
    m_Properties = other.m_Properties;
    m_fGravityOverride = other.m_fGravityOverride;
    m_bGravityOverride = other.m_bGravityOverride;
    m_bLevelFlagCollision = other.m_bLevelFlagCollision;
    m_Textures = other.m_Textures;
    m_Model = other.m_Model;
    m_Camera = other.m_Camera;
    m_nFrame = other.m_nFrame;
    m_AnimTimer = other.m_AnimTimer;
    // Lights and track cameras by their own copies: no two maps share a name or a camera track.
    if (other.m_pLights && other.m_nLightCount > 0) {
        m_pLights = static_cast<CLight*>(Mem()->AllocArray(sizeof(CLight), static_cast<uint32_t>(other.m_nLightCount)));
        if (!m_pLights) return *this;
        for (int32_t i = 0; i < other.m_nLightCount; ++i) {
            new (&m_pLights[i]) CLight(other.m_pLights[i]);
            // Counting after each construction keeps m_nLightCount equal to the lights actually
            // built.
            m_nLightCount = i + 1;
        }
    }
    std::memcpy(m_afAmbient, other.m_afAmbient, sizeof(m_afAmbient));
    std::memcpy(m_afBackground, other.m_afBackground, sizeof(m_afBackground));
    if (other.m_pTrackCameras && other.m_nTrackCameraCount > 0) {
        m_pTrackCameras = static_cast<CCamera*>(
            Mem()->AllocArray(sizeof(CCamera), static_cast<uint32_t>(other.m_nTrackCameraCount)));
        if (!m_pTrackCameras) return *this;
        for (int32_t i = 0; i < other.m_nTrackCameraCount; ++i) {
            new (&m_pTrackCameras[i]) CCamera(other.m_pTrackCameras[i]);
            m_nTrackCameraCount = i + 1;
        }
    }
    m_Fog = other.m_Fog;
    m_bFog = other.m_bFog;
    m_bFogSquared = other.m_bFogSquared;
    m_SolidOptions = other.m_SolidOptions;
    m_HurtOptions = other.m_HurtOptions;
    m_ShadowOptions = other.m_ShadowOptions;
    // The shadow options refer to this map's own shadow settings.
    if (m_ShadowOptions.pShadow == &other.m_Shadow) m_ShadowOptions.pShadow = &m_Shadow;
    m_Shadow = other.m_Shadow;
    m_Music = other.m_Music;
    m_bLoaded = other.m_bLoaded;
    return *this;
}

// Clears m_bLoaded, builds the model, lights, colours, track cameras, entities and optional
// triggers, then sets m_bLoaded. Any failure returns its code at once with m_bLoaded still 0. A
// failed light or camera allocation gives 17.
int CGameMap::M_CreateFromScene(const char* szFolder, const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pData,
                                bool bVertexBuffers) {
    if (!szFolder || !pScene || !pData) return 3;
    m_bLoaded = 0;
    int nResult = m_Model.CreateFromV3D(pScene, &m_Textures, bVertexBuffers);
    if (nResult != 1) return nResult;

    M_FreeLightsAndCameras();
    if (pScene->nLightCount > 0) {
        m_pLights = static_cast<CLight*>(Mem()->AllocArray(sizeof(CLight), static_cast<uint32_t>(pScene->nLightCount)));
        if (!m_pLights) return 17;
        for (int32_t i = 0; i < pScene->nLightCount; ++i) {
            new (&m_pLights[i]) CLight();
            m_nLightCount = i + 1;
            m_pLights[i].CreateFromV3D(pScene, i);
        }
    }
    SetAmbientColor(pScene->fAmbient[0], pScene->fAmbient[1], pScene->fAmbient[2], 1.0f);
    SetBackgroundColor(pScene->fBackground[0], pScene->fBackground[1], pScene->fBackground[2], 1.0f);
    m_Camera = CCamera();
    if (pScene->nCameraCount > 0) {
        m_pTrackCameras =
            static_cast<CCamera*>(Mem()->AllocArray(sizeof(CCamera), static_cast<uint32_t>(pScene->nCameraCount)));
        if (!m_pTrackCameras) return 17;
        for (int32_t i = 0; i < pScene->nCameraCount; ++i) {
            new (&m_pTrackCameras[i]) CCamera();
            m_nTrackCameraCount = i + 1;
            m_pTrackCameras[i].CreateTrackFromV3D(pScene, i);
        }
    }
    m_nFrame = 0;
    m_AnimTimer.Reset(0);

    // Entities are created against the model just built, and triggers against those entities, so
    // this order is required.
    nResult = m_Entities.CreateFromVMP(pData, &m_Model);
    if (nResult != 1) return nResult;

    // szFolder must end with a separator, as LoadGameMap's folder does, for this to name a file
    // inside the folder.
    const std::string sTriggers = std::string(szFolder) + "triggers.txt";
    bool bExists = false;
    if (G_QueryFile(sTriggers.c_str(), &bExists, nullptr) == 1 && bExists) {
        nResult = m_Triggers.Load(&m_Entities, sTriggers.c_str());
        if (nResult != 1) return nResult;
    }

    m_Properties.nSpawnIndex = m_Entities.FindSpawnPoint(m_Properties.szSpawnPoint);
    M_FixSectorGravity();
    m_bLoaded = 1;
    return 1;
}

// Copies sector boxes, track points, markers and properties from the record into arrays the map
// owns. Returns 3 for a null record, 25 for counts out of range, 17 for a failed allocation, else
// 1.
int CGameMap::M_CreateGeometry(const VMP_FILE_TYPE* pData) {
    if (!pData) return 3;
    M_FreeGeometry();
    // The per-sector tables hold 128 records: sector s uses record s + 1.
    if (pData->nSectorCount < 0 || pData->nSectorCount > VMP_MAX_SECTORS || pData->nTrackCount < 0 ||
        pData->nTrackCount > VMP_MAX_TRACKS)
        return 25;

    // A count is kept even when its array is missing; the pointer then stays null, and the sector
    // lookups treat it as empty.
    m_nSectorCount = pData->nSectorCount;
    if (pData->pSectors && m_nSectorCount > 0) {
        m_pSectors = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), static_cast<uint32_t>(m_nSectorCount)));
        if (!m_pSectors) return 17;
        std::memcpy(m_pSectors, pData->pSectors, sizeof(CAABB) * static_cast<size_t>(m_nSectorCount));
    }

    m_nTrackCount = pData->nTrackCount;
    if (pData->pPointCounts && pData->ppTrackPoints && m_nTrackCount > 0) {
        const uint32_t n = static_cast<uint32_t>(m_nTrackCount);
        m_pPointCounts = static_cast<int32_t*>(Mem()->AllocArray(sizeof(int32_t), n));
        m_ppTrackPoints = static_cast<CVector3**>(Mem()->AllocArray(sizeof(CVector3*), n));
        if (!m_pPointCounts || !m_ppTrackPoints) return 17;
        for (int32_t t = 0; t < m_nTrackCount; ++t) {
            const int32_t nPoints = pData->pPointCounts[t];
            if (nPoints > 0 && pData->ppTrackPoints[t]) {
                m_ppTrackPoints[t] =
                    static_cast<CVector3*>(Mem()->AllocArray(sizeof(CVector3), static_cast<uint32_t>(nPoints)));
                if (!m_ppTrackPoints[t]) return 17;
                std::memcpy(m_ppTrackPoints[t], pData->ppTrackPoints[t], sizeof(CVector3) * static_cast<size_t>(nPoints));
                m_pPointCounts[t] = nPoints;
            }
        }
    }

    for (int32_t i = 0; i < VMP_MARKER_COUNT; ++i) m_aMarkers[i] = pData->aMarkers[i];

    std::memset(&m_Properties, 0, sizeof(m_Properties));
    // Every sector record gets gravity -1 and no lantern before the file's bytes are laid over the
    // properties.
    for (VMP_SECTOR_PROPERTIES_TYPE& rec : m_Properties.aSectors) {
        rec.fGravity = -1.0f;
        rec.bRequiresLantern = 0;
    }
    if (pData->pProperties && pData->nPropertiesSize > 0) {
        // A short block copies only its own length: with 100 bytes, everything past byte 100 keeps
        // the defaults above. A longer block is cut at VMP_PROPERTIES_SIZE.
        const size_t nCopy = pData->nPropertiesSize < VMP_PROPERTIES_SIZE ? static_cast<size_t>(pData->nPropertiesSize)
                                                                          : static_cast<size_t>(VMP_PROPERTIES_SIZE);
        std::memcpy(&m_Properties, pData->pProperties, nCopy);
        // Without the extra float, m_Shadow.fDensity keeps its current value, which on a new map
        // is the constructor's default.
        if (pData->nPropertiesSize >= VMP_SAVED_PROPERTIES_SIZE)
            std::memcpy(&m_Shadow.fDensity, pData->pProperties + VMP_PROPERTIES_SIZE, sizeof(float));
    }
    // Texts from the file are terminated whatever the file held.
    m_Properties.szTitle[VMP_NAME_SIZE - 1] = '\0';
    m_Properties.szSpawnPoint[VMP_NAME_SIZE - 1] = '\0';
    m_Properties.szMusic[VMP_NAME_SIZE - 1] = '\0';
    for (VMP_SECTOR_PROPERTIES_TYPE& rec : m_Properties.aSectors) rec.szMusic[VMP_NAME_SIZE - 1] = '\0';
    return 1;
}

// Any sector gravity outside plus or minus MAP_GRAVITY_LIMIT becomes MAP_DEFAULT_GRAVITY, and
// values inside are kept. It runs after the properties are in place.
void CGameMap::M_FixSectorGravity() {
    for (VMP_SECTOR_PROPERTIES_TYPE& rec : m_Properties.aSectors) {
        // A value that is not a number would spread into every position: it is replaced as well.
        if (!(rec.fGravity >= -MAP_GRAVITY_LIMIT && rec.fGravity <= MAP_GRAVITY_LIMIT)) rec.fGravity = MAP_DEFAULT_GRAVITY;
    }
}

CAABB* CGameMap::GetSectorBox(int32_t i) {
    if (!m_pSectors || i < 0 || i >= m_nSectorCount) return nullptr;
    return &m_pSectors[i];
}

float CGameMap::GetSectorGravity(int32_t s) const {
    // Sector s reads record s + 1, so sector 0 reads record 1. The -1 that FindSector returns for
    // a point in no sector reads record 0. Out-of-range sectors give 0.
    if (s < -1 || s + 1 >= VMP_SECTOR_RECORD_COUNT) return 0.0f;
    return m_Properties.aSectors[s + 1].fGravity;
}

const CVector3* CGameMap::GetMarkerPoint(int32_t i) const {
    if (i < 0 || i >= VMP_MARKER_COUNT) return nullptr;
    return &m_aMarkers[i];
}

CCamera* CGameMap::GetCamera(int32_t i) {
    if (!m_pTrackCameras || i < 0 || i >= m_nTrackCameraCount) return nullptr;
    return &m_pTrackCameras[i];
}

CLight* CGameMap::GetLight(int32_t i) {
    if (!m_pLights || i < 0 || i >= m_nLightCount) return nullptr;
    return &m_pLights[i];
}

void CGameMap::SetAmbientColor(float r, float g, float b, float a) {
    m_afAmbient[0] = r;
    m_afAmbient[1] = g;
    m_afAmbient[2] = b;
    m_afAmbient[3] = a;
}

void CGameMap::SetBackgroundColor(float r, float g, float b, float a) {
    m_afBackground[0] = r;
    m_afBackground[1] = g;
    m_afBackground[2] = b;
    m_afBackground[3] = a;
}

const SECTOR_DRAW_LIST_TYPE* CGameMap::GetDrawList(int32_t nBucket) const {
    if (!m_pDrawLists || nBucket < 0 || nBucket >= m_nDrawListCount) return nullptr;
    return &m_pDrawLists[nBucket];
}

// Boxes are tested in index order and the first one holding the point wins, so overlapping boxes
// return the lower index. Returns -1 when no box holds the point or no map is loaded.
int32_t CGameMap::FindSector(const CVector3& p) const {
    if (!m_bLoaded || !m_pSectors) return -1;
    for (int32_t i = 0; i < m_nSectorCount; ++i) {
        if (m_pSectors[i].ContainsPoint(p)) return i;
    }
    return -1;
}
