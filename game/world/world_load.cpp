// Building a map from its files: CGameMap::Create and the material file's apply, and the loading of the
// current map from its folder.
#include <cstring>
#include <new>
#include <string>

#include "core/vxc_memory.h"
#include "engine/render/vx_renderer.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vlf.h"
#include "engine/scene/vx_vxm.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

namespace {

// Loads a map by title from its folder under g_pszMapDir into the global map object. LoadGameMap
// checks the title, frees any earlier map and constructs a CGameMap in place inside partition 4.
// BuildMap then reads the .v3d scene and .vmp data and runs Create, which builds the geometry,
// then the textures, then the scene part. The .vxm materials and .vlf atmosphere follow, and a
// failure in either is only logged. Every return resets the active partition to 0, and
// g_bMapLoaded is set only on full success.
CMemoryManager* Mem() { return G_GetMemoryManager(); }

constexpr uint8_t kMapPartition = 4;
constexpr uint32_t kMapDrawFlags = 0x1C08;
constexpr uint32_t kMapLightFlags = 0x18200;
constexpr uint32_t kMapDrawFlags2 = 3;

}  // namespace

// Returns 3 for any null argument, else the first failing step's code. Destroy runs first, so a
// failure leaves nothing of the map's previous contents.
int CGameMap::Create(const char* szFolder, const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pData) {
    if (!szFolder || !pScene || !pData) return 3;
    Destroy();
    int nResult = M_CreateGeometry(pData);
    if (nResult != 1) return nResult;
    // The map's texture pool holds two textures per scene object.
    const int32_t nObjects = pScene->nObjectCount > 0 ? pScene->nObjectCount : 0;
    if (!m_Textures.Init(sizeof(CTexture), 2 * nObjects)) return 17;
    nResult = LoadMapTextures(pScene, &m_Textures);
    if (nResult != 1) return nResult;
    return M_CreateFromScene(szFolder, pScene, pData, g_bVertexBuffers != 0);
}

// The record's textures are loaded into the map's pool before the model applies the materials.
// Shadows are adjusted even when that apply fails, and the model's result is returned.
int CGameMap::ApplyVXM(const VX_VXM_FILE_TYPE* pVXM) {
    if (!m_bLoaded) return 10;
    if (!pVXM) return 3;
    const int nResult = LoadVXMTextures(pVXM, &m_Textures);
    if (nResult != 1) {
        G_ShellSay("ApplyVXM: Error loading VXM textures.\r\n");
        return nResult;
    }
    const int nApplied = m_Model.ApplyVXM(pVXM);
    AdjustShadows();
    return nApplied;
}

int G_LoadMapFiles(const char* szV3DPath, const char* szVMPPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pData) {
    if (!szV3DPath || !szVMPPath || !pScene || !pData) return 3;
    // The VMP file is read only when the scene loaded; BuildMap frees both records either way.
    const int nResult = G_V3DLoadScene(szV3DPath, pScene);
    if (nResult != 1) return nResult;
    return G_LoadVMP(szVMPPath, pData);
}

namespace {

// A title names a folder below map_dir: at most 279 characters, no separator, drive or "..".
bool IsUsableTitle(const char* szTitle) {
    // The length limit leaves room for the terminator when LoadGameMap copies the title into
    // g_szMapTitle.
    return G_IsPlainFileName(szTitle) && std::strlen(szTitle) < static_cast<size_t>(MAP_TITLE_SIZE);
}

// Loads the map's files and builds the map object; 1 or the failing step's code. Every scene and map data
// record is released before it returns.
int BuildMap(CGameMap* pMap, const std::string& sFolder, const char* szTitle) {
    VX_V3D_SCENE_TYPE scene;
    VMP_FILE_TYPE data;
    std::memset(&scene, 0, sizeof(scene));
    std::memset(&data, 0, sizeof(data));
    const std::string sBase = sFolder + szTitle;
    int nResult = G_LoadMapFiles((sBase + ".v3d").c_str(), (sBase + ".vmp").c_str(), &scene, &data);
    if (nResult == 1) nResult = pMap->Create(sFolder.c_str(), &scene, &data);
    G_V3DFreeScene(&scene);
    G_FreeVMP(&data);
    return nResult;
}

void ApplyMaterialFile(CGameMap* pMap, const std::string& sPath) {
    VX_VXM_FILE_TYPE vxm;
    std::memset(&vxm, 0, sizeof(vxm));
    // A missing or bad material file does not stop the load; the map keeps its unmodified
    // materials.
    if (G_LoadVXM(sPath.c_str(), &vxm) != 1) {
        G_ShellSay("LoadGameMap: Error loading map VXM file; using unmodified materials.\r\n");
    } else if (pMap->ApplyVXM(&vxm) != 1) {
        G_ShellSay("LoadGameMap: Could not apply VXM file; using unmodified materials.\r\n");
    }
    G_FreeVXM(&vxm);
}

void ApplyAtmosphereFile(CGameMap* pMap, const std::string& sPath) {
    VX_VLF_FILE_TYPE vlf;
    std::memset(&vlf, 0, sizeof(vlf));
    if (G_LoadVLF(sPath.c_str(), &vlf) != 1) {
        G_ShellSay("LoadGameMap: Error loading map VLF file; using an unmodified atmosphere.\r\n");
    } else if (pMap->ApplyVLF(&vlf) != 1) {
        G_ShellSay("LoadGameMap: Could not apply VLF file; using an unmodified atmosphere.\r\n");
    }
    // Here G_FreeVLF gets true for a record G_LoadVLF filled, and SaveVLF passes false for a
    // record whose names point into the lights.
    G_FreeVLF(&vlf, true);
}

}  // namespace

int LoadGameMap(const char* szTitle) {
    // Returns 3 for a null, empty or unusable title and 17 when the map object cannot be
    // allocated. Otherwise it returns the first failing build step's code, or 1.
    if (!szTitle || !szTitle[0] || !IsUsableTitle(szTitle)) return 3;
    // The object of an earlier load is released also when that load failed.
    if (g_bMapLoaded) G_ShellSay("LoadGameMap: Destroying previously used game map.\r\n");
    if (g_bMapLoaded || g_pGameMap) G_FreeGameMap();

    // Everything allocated while the map is built goes to partition 4, which G_FreeGameMap clears
    // in one call.
    Mem()->SetActivePartition(kMapPartition);
    void* pBlock = Mem()->Alloc(sizeof(CGameMap));
    if (!pBlock) {
        Mem()->SetActivePartition(0);
        return 17;
    }
    // Constructed in place, so G_FreeGameMap runs the destructor and frees the block instead of
    // using delete.
    g_pGameMap = new (pBlock) CGameMap();

    const std::string sFolder = std::string(g_pszMapDir ? g_pszMapDir : "") + "\\" + szTitle + "\\";
    std::strncpy(g_szMapTitle, szTitle, MAP_TITLE_SIZE - 1);
    g_szMapTitle[MAP_TITLE_SIZE - 1] = '\0';

    // Temporary files from an interrupted save are removed before the real files are read.
    G_RemoveMapSaveLeftovers((sFolder + szTitle).c_str());
    int nResult = BuildMap(g_pGameMap, sFolder, szTitle);
    if (nResult == 1) {
        const std::string sBase = sFolder + szTitle;
        ApplyMaterialFile(g_pGameMap, sBase + ".vxm");
        ApplyAtmosphereFile(g_pGameMap, sBase + ".vlf");
        nResult = g_pGameMap->BuildDrawLists();
    }
    if (nResult != 1) {
        Mem()->SetActivePartition(0);
        return nResult;
    }

    VX_DRAW_OPTIONS_TYPE options;
    std::memset(&options, 0, sizeof(options));
    options.color = VX_COLOR_RGBA_TYPE{1.0f, 1.0f, 1.0f, 1.0f};
    options.nFlags = kMapDrawFlags | (g_pGameMap->GetLightCount() > 0 ? kMapLightFlags : 0u);
    options.nFlags2 = kMapDrawFlags2;
    g_pGameMap->SetDrawOptions(&options);

    Mem()->SetActivePartition(0);
    // g_bMapLoaded is set last, so G_SaveGameMap refuses a map whose build did not finish.
    if (g_pRenderer) g_pRenderer->ResetBoundTextureSafeBinds();
    g_bMapLoaded = 1;
    return 1;
}
