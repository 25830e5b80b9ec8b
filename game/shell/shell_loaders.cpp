// Texture and model loading into pools: where texture files are looked for, and V3D files into models.
#include "game/shell/shell_loaders.h"

#include <cstring>
#include <string>

#include "core/vxc_api.h"
#include "core/vxc_file.h"
#include "core/vxc_filestring.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vxm.h"
#include "engine/vx_api.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

namespace {

// The pool-full result shared by every loader here. It is passed up unchanged and ends the
// caller's loop.
constexpr int kPoolFull = 17;

bool FileExists(const std::string& sPath) {
    bool bExists = false;
    // Needs both a successful query and the file being there; a query error counts as missing.
    return G_QueryFile(sPath.c_str(), &bExists, nullptr) == 1 && bExists;
}

// An empty g_szMapTitle means there is no current map, and the map loaders then return 23.
bool HaveMapTitle() { return g_szMapTitle[0] != '\0'; }

// map_dir\<title>\ (the current map's folder).
std::string MapFolder() { return std::string(g_pszMapDir ? g_pszMapDir : "") + "\\" + g_szMapTitle + "\\"; }

// texture_dir\<name>.
std::string SharedTexturePath(const char* szName) {
    return std::string(g_pszTextureDir ? g_pszTextureDir : "") + "\\" + szName;
}

// The first existing of folder + name and texture_dir\name; empty when neither exists or the name is not
// a plain file name.
std::string FindTextureFile(const std::string& sFolder, const char* szName) {
    // Refusing names with separators, drives or dot names keeps each candidate inside the given
    // folder or texture_dir. Example: "rock.tga" with map "cave" tries map_dir\cave\rock.tga, then
    // texture_dir\rock.tga.
    if (!G_IsPlainFileName(szName)) return std::string();
    const std::string sLocal = sFolder + szName;
    if (FileExists(sLocal)) return sLocal;
    const std::string sShared = SharedTexturePath(szName);
    if (FileExists(sShared)) return sShared;
    return std::string();
}

// Takes the next free texture of the pool and loads the file into it. 17 when the pool is full (nothing
// logged); 1 when loaded; 0 when the load failed (logged with the prefix, the slot stays taken).
int LoadIntoPool(CTexturePool* pPool, const std::string& sPath, const char* szPrefix) {
    // The slot is taken before the file is read, so a failed load still uses up one slot of the
    // pool.
    CTexture* pTexture = pPool->GetNextTexture();
    if (!pTexture) return kPoolFull;
    const int nResult = pTexture->CreateFromFile(
        g_pRenderer, sPath.c_str(), static_cast<VX_TEXTURE_LOAD_DEPTH_ENUM>(G_GetTextureLoadDepth()),
        static_cast<VX_TEXTURE_LOAD_QUALITY>(G_GetTextureLoadQuality()), VX_TEXTURE_LOAD_SOURCE_COLOR);
    if (nResult == 1) return 1;
    G_ShellSayF("%s: Error loading texture: \"%s\"\r\n", szPrefix, sPath.c_str());
    return 0;
}

const char* SceneString(const VX_V3D_SCENE_TYPE* pScene, int32_t nIndex) {
    // Null for an index outside the scene's string table, or for a scene without strings.
    if (nIndex < 0 || nIndex >= pScene->nStringCount || !pScene->pStrings) return nullptr;
    return pScene->pStrings[nIndex].szText;
}

// The texture file name of material i, or null for a material without one.
const char* MaterialTexture(const VX_V3D_SCENE_TYPE* pScene, int32_t i) {
    const char* sz = SceneString(pScene, pScene->pMaterials[i].nTexture);
    // An empty name counts as no texture.
    return sz && sz[0] ? sz : nullptr;
}

}  // namespace

bool G_IsPlainFileName(const char* szName) {
    if (!szName || !szName[0]) return false;
    // Any separator or drive colon anywhere in the name refuses it.
    if (std::strpbrk(szName, "\\/:")) return false;
    // Only the exact names "." and ".." are refused; a name such as "..x" passes.
    return std::strcmp(szName, "..") != 0 && std::strcmp(szName, ".") != 0;
}

int LoadTexture(const char* szName, CTexturePool* pPool, int* pIndex) {
    // Set first, so every early return leaves -1.
    if (pIndex) *pIndex = -1;
    if (!szName || !pPool) return 3;
    if (!HaveMapTitle()) return 23;
    const std::string sPath = FindTextureFile(MapFolder(), szName);
    if (sPath.empty()) {
        G_ShellSayF("LoadTexture: Cannot find texture file \"%s\" in texture directory, the texture will not be "
                    "loaded.\r\n",
                    szName);
        return 23;
    }
    const int nResult = LoadIntoPool(pPool, sPath, "LoadSceneTextures");
    if (nResult == kPoolFull) return kPoolFull;
    // The index is read only after a successful load. A failed load still returns 1, with index -1
    // and a used slot.
    if (nResult == 1 && pIndex) *pIndex = pPool->GetPrevIndex();
    return 1;
}

int LoadSceneTextures(const char* szScenePath, const VX_V3D_SCENE_TYPE* pScene, CTexturePool* pPool) {
    if (!szScenePath || !szScenePath[0] || !pScene || !pPool) return 3;
    FILE_STRING_PARSE_TYPE parse;
    if (G_ParseFileString(szScenePath, &parse) != 1) {
        G_ShellSay("LoadSceneTextures: Cannot load textures because the scene filename is invalid.\r\n");
        return 0;
    }
    // The scene file's folder; a backslash is added when the split folder lacks one, so names can
    // be joined directly.
    std::string sFolder = std::string(parse.szDrive) + parse.szDirectory;
    if (sFolder.empty() || sFolder.back() != '\\') sFolder += "\\";
    // The loop also stops on a null material array. Each material is handled alone, so two
    // materials naming one file load it twice.
    for (int32_t i = 0; i < pScene->nMaterialCount && pScene->pMaterials; ++i) {
        const char* szName = MaterialTexture(pScene, i);
        if (!szName) continue;
        const std::string sPath = FindTextureFile(sFolder, szName);
        if (sPath.empty()) {
            G_ShellSayF("LoadSceneTextures: Cannot find texture file \"%s\", the texture will not be loaded.\r\n",
                        szName);
            continue;
        }
        // A texture that is not found or fails to load is skipped; only a full pool ends the scan.
        if (LoadIntoPool(pPool, sPath, "LoadSceneTextures") == kPoolFull) return kPoolFull;
    }
    return 1;
}

int LoadMapTextures(const VX_V3D_SCENE_TYPE* pScene, CTexturePool* pPool) {
    if (!pScene || !pPool) return 3;
    if (!HaveMapTitle()) return 23;
    const std::string sFolder = MapFolder();
    for (int32_t i = 0; i < pScene->nMaterialCount && pScene->pMaterials; ++i) {
        const char* szName = MaterialTexture(pScene, i);
        if (!szName) continue;
        // The map-folder path is checked before any file query, so a texture an earlier material
        // loaded from there costs no lookup.
        if (G_IsPlainFileName(szName) && pPool->IsTextureLoaded((sFolder + szName).c_str(), nullptr)) continue;
        const std::string sPath = FindTextureFile(sFolder, szName);
        if (sPath.empty()) {
            G_ShellSayF("LoadMapTextures: Cannot find texture file \"%s\", the texture will not be loaded.\r\n",
                        szName);
            continue;
        }
        // A texture-folder file that an earlier material loaded is not loaded again either.
        if (pPool->IsTextureLoaded(sPath.c_str(), nullptr)) continue;
        if (LoadIntoPool(pPool, sPath, "LoadMapTextures") == kPoolFull) return kPoolFull;
    }
    return 1;
}

int LoadVXMTextures(const VX_VXM_FILE_TYPE* pVXM, CTexturePool* pPool) {
    if (!pVXM || !pPool) return 3;
    if (!HaveMapTitle()) return 23;
    const std::string sFolder = MapFolder();
    for (int32_t m = 0; m < pVXM->nMaterialCount && pVXM->pMaterials; ++m) {
        // Every layer of each material is visited in order; a layer with an empty text is skipped.
        for (const VX_VXM_LAYER_TYPE& layer : pVXM->pMaterials[m].aLayers) {
            const char* szName = layer.texture.szText;
            if (layer.texture.nLength == 0 || !szName || !szName[0]) continue;
            // Map folder first, then texture_dir; SharedTexturePath adds the separator itself.
            const std::string aCandidates[2] = {sFolder + szName, SharedTexturePath(szName)};
            bool bDone = false;
            for (const std::string& sPath : aCandidates) {
                // A name that is not plain breaks out on the first candidate and is then reported
                // as not found.
                if (!G_IsPlainFileName(szName)) break;
                // A candidate already in the pool ends the search without checking the next, so a
                // map-folder copy that is already loaded wins over texture_dir.
                if (pPool->IsTextureLoaded(sPath.c_str(), nullptr)) {
                    bDone = true;
                    break;
                }
                if (FileExists(sPath)) {
                    // A failed load still counts as done: LoadIntoPool has logged it, so no
                    // not-found line follows.
                    if (LoadIntoPool(pPool, sPath, "LoadVXMTextures") == kPoolFull) return kPoolFull;
                    bDone = true;
                    break;
                }
            }
            if (!bDone) {
                G_ShellSayF("LoadVXMTextures: Cannot find texture file \"%s\", the texture will not be loaded.\r\n",
                            szName);
            }
        }
    }
    return 1;
}

int G_LoadModelFromV3D(const char* szPath, CModel* pModel, CTexturePool* pPool, int* pDetail) {
    // Preset so that a null-argument return reports bad parameters.
    if (pDetail) *pDetail = VXC_RESULT_BAD_PARAMS;
    if (!szPath || !pModel || !pPool) return 3;
    VX_V3D_SCENE_TYPE scene;
    std::memset(&scene, 0, sizeof(scene));
    // Each step runs only when the one before gave 1, so nResult keeps the first failure's code
    // for *pDetail.
    int nResult = G_V3DLoadScene(szPath, &scene);
    if (nResult == 1) nResult = LoadSceneTextures(szPath, &scene, pPool);
    if (nResult == 1) nResult = pModel->CreateFromV3D(&scene, pPool, g_bVertexBuffers != 0);
    // The scene is freed whatever the outcome.
    G_V3DFreeScene(&scene);
    if (pDetail) *pDetail = nResult;
    if (nResult == 1) return 1;
    // After any failed step, the memory manager's active partition is set back to 0 before
    // returning.
    G_GetMemoryManager()->SetActivePartition(0);
    return 0;
}

const char* G_LoadFailureReason(int nResult) {
    switch (nResult) {
    case VXC_RESULT_BAD_PARAMS: return "the file holds nothing to load (an empty picture or no name)";
    case VXC_RESULT_LOAD_FAILED: return "the file is missing or cannot be opened";
    case VXC_RESULT_BAD_DATA: return "the file is damaged or incomplete";
    case VXC_RESULT_VERSION_MISMATCH: return "the file is not of its kind or of a version the program reads";
    case VXC_RESULT_OUT_OF_MEMORY: return "out of memory";
    case VXC_RESULT_BAD_SIZE: return "its picture has a size the program cannot use";
    case VXC_RESULT_BAD_FORMAT: return "its picture has a pixel format the program cannot use";
    // Several display failures share one text. Unknown codes fall to the default, so the result is
    // never null.
    case VXC_RESULT_BAD_HANDLE:
    case VXC_RESULT_CONVERT_FAILED:
    case VX_RESULT_GL_INTERNAL: return "the display could not take its picture";
    default: return "the program could not build its data from the file";
    }
}

void G_SayVitalFailure(const char* szPath, const char* szReason) {
    // A null path or reason prints as empty text, and both lines are written either way.
    G_ShellSayF("Failed loading vital file (%s)...\r\n", szPath ? szPath : "");
    G_ShellSayF(" - Reason: %s.\r\n", szReason ? szReason : "");
}

void G_SayVitalFailure(const char* szPath, int nResult) {
    G_ShellSayF("Failed loading vital file (%s)...\r\n", szPath ? szPath : "");
    G_ShellSayF(" - Reason: %s (result %n).\r\n", G_LoadFailureReason(nResult), nResult);
}
