// Character and guide profiles: the two loaders, the reload of every profile and the slot release.
#include <new>

#include "core/vxc_memory.h"
#include "core/vxc_string.h"
#include "engine/render/vx_model.h"
#include "engine/scene/vx_v3d.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_services.h"
#include "game/play/play_char_internal.h"
#include "game/play/play_character.h"
#include "game/play/play_profiles.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/world/world_collision.h"

PROFILE_TYPE g_CharacterProfile;
PROFILE_TYPE g_GuideProfile;
PROFILE_TYPE g_EnemyProfiles[ENEMY_KIND_COUNT][ENEMY_LEVEL_COUNT];
int32_t g_aCharacterParts[CHAR_PART_COUNT];

namespace {

constexpr const char* kCharacterModel = "\\character\\character.v3d";

constexpr PROFILE_ANIMATION_TYPE CHARACTER_TABLE[CHARACTER_ANIMATION_ENTRIES] = {
    {667, 860, -1},    // stand
    {2, 61, -1},       // walk
    {91, 116, -1},     // run
    {174, 190, 1},     // jump
    {211, 229, 1},     // bounce jump
    {630, 660, -1},    // fly
    {627, 627, 1},     // fall
    {595, 625, -1},    // climb, moving
    {625, 625, 1},     // climb, still
    {531, 531, 1},     // (no user)
    {864, 864, 1},     // hurt
    {900, 914, 1},     // die
    {301, 311, 1},     // mace swing, standing
    {315, 325, 1},     // mace swing, moving
    {410, 420, 1},     // magic shot, forward
    {422, 432, 1},     // magic shot, diagonal up
    {434, 444, 1},     // magic shot, up
    {446, 456, 1},     // magic shot, diagonal down
    {469, 469, 1},     // cannon, forward
    {470, 470, 1},     // cannon, diagonal up
    {471, 471, 1},     // cannon, up
    {472, 472, 1},     // cannon, diagonal down
    {231, 261, -1},    // ride a float
    {1000, 1000, -1},  // duck
};

constexpr PROFILE_ANIMATION_TYPE GUIDE_TABLE[GUIDE_ANIMATION_ENTRIES] = {{0, 59, -1}};

constexpr const char* PART_NAMES[CHAR_PART_COUNT] = {
    "head",       "helmet",     "armor",     "torso", "bicep_left", "forearm_left", "bicep_right",
    "forearm_right", "thigh_left", "boot_left", "thigh_right", "boot_right", "cape", "wing_left",
    "wing_right", "mace",       "handle",    "spike", "link",       "cannon",       "shield",
};

// The objects that take over the key tracks of "orient_right" (positions and rotations).
constexpr CHARACTER_PART_ENUM ORIENTED_PARTS[] = {CHAR_PART_MACE, CHAR_PART_HANDLE, CHAR_PART_SPIKE,
                                                  CHAR_PART_LINK};

void FreeData(PROFILE_TYPE* pSlot) {
    if (pSlot->pData) G_GetMemoryManager()->Free(pSlot->pData);
    pSlot->pData = nullptr;
}

// A profile that did not load: the model file and why, in the console's log.
void SayProfileFailure(const char* szPath, const char* szReason, int nResult) {
    G_ShellSayF("Cannot load profile model \"%s\": %s (result %n).\r\n", szPath, szReason, nResult);
}

// The common part of both loaders: the model object (made when missing), the scene from
// profile_dir + szSubPath, its textures, the model. 1, or the loader's result.
int LoadModel(PROFILE_TYPE* pSlot, const char* szSubPath, const char* szTextureFailure) {
    FreeData(pSlot);
    if (!pSlot->pModel) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CModel));
        if (!pBlock) return VXC_RESULT_OUT_OF_MEMORY;
        pSlot->pModel = new (pBlock) CModel();
    }
    CString path;
    path.Assign(g_pszProfileDir ? g_pszProfileDir : "");
    path.Append(szSubPath);
    VX_V3D_SCENE_TYPE scene = {};
    int nResult = G_V3DLoadScene(path.CStr(), &scene);
    if (nResult != VXC_RESULT_OK) {
        G_V3DFreeScene(&scene);
        SayProfileFailure(path.CStr(), G_LoadFailureReason(nResult), nResult);
        return 0;
    }
    if (LoadSceneTextures(path.CStr(), &scene, g_pGameTexturePool) != VXC_RESULT_OK) G_ShellSay(szTextureFailure);
    nResult = pSlot->pModel->CreateFromV3D(&scene, g_pGameTexturePool, g_bVertexBuffers != 0);
    G_V3DFreeScene(&scene);
    if (nResult == VXC_RESULT_OK) return VXC_RESULT_OK;
    SayProfileFailure(path.CStr(), "no model could be built from its scene", nResult);
    return 0;
}

int FillTable(PROFILE_TYPE* pSlot, const PROFILE_ANIMATION_TYPE* pTable, int32_t nCount) {
    void* pBlock = G_GetMemoryManager()->AllocArray(sizeof(PROFILE_ANIMATION_TYPE), static_cast<uint32_t>(nCount));
    if (!pBlock) return VXC_RESULT_OUT_OF_MEMORY;
    auto* pEntries = static_cast<PROFILE_ANIMATION_TYPE*>(pBlock);
    for (int32_t i = 0; i < nCount; ++i) pEntries[i] = pTable[i];
    pSlot->pData = pEntries;
    return VXC_RESULT_OK;
}

// Services for the Guide entity.
uint8_t GuideLoaded() { return G_IsGuideProfileLoaded() ? 1 : 0; }
int LoadGuide() { return G_LoadGuideProfile(&g_GuideProfile); }
CModel* GuideModel() { return G_IsGuideProfileLoaded() ? g_GuideProfile.pModel : nullptr; }
int GuideRange(int32_t* pFirst, int32_t* pLast) {
    const PROFILE_ANIMATION_TYPE* pEntry = G_GetProfileAnimation(&g_GuideProfile, 0, GUIDE_ANIMATION_ENTRIES);
    if (pFirst) *pFirst = pEntry ? pEntry->nFirst : 0;
    if (pLast) *pLast = pEntry ? pEntry->nLast : 0;
    return pEntry ? VXC_RESULT_OK : 0;
}

}  // namespace

const char* G_GetCharacterPartName(int32_t nPart) {
    return nPart >= 0 && nPart < CHAR_PART_COUNT ? PART_NAMES[nPart] : nullptr;
}

const PROFILE_ANIMATION_TYPE* G_GetCharacterAnimationTable() { return CHARACTER_TABLE; }

bool G_IsProfileLoaded(const PROFILE_TYPE* pSlot) {
    return pSlot && pSlot->pModel && pSlot->pModel->IsInit() && pSlot->pData;
}

const PROFILE_ANIMATION_TYPE* G_GetProfileAnimation(const PROFILE_TYPE* pSlot, int32_t nId, int32_t nCount) {
    if (!G_IsProfileLoaded(pSlot) || nId < 0 || nId >= nCount) return nullptr;
    return static_cast<const PROFILE_ANIMATION_TYPE*>(pSlot->pData) + nId;
}

CModel* P_GetCharacterModel() {
    return G_IsProfileLoaded(&g_CharacterProfile) ? g_CharacterProfile.pModel : nullptr;
}

int G_LoadCharacterProfile(PROFILE_TYPE* pSlot) {
    if (!pSlot) return VXC_RESULT_BAD_PARAMS;
    // The game data loads the character first: from then on the Guide entities reach the guide profile.
    ENTITY_SERVICES_TYPE services = *G_GetEntityServices();
    G_FillProfileServices(&services);
    G_SetEntityServices(&services);
    int nResult = LoadModel(pSlot, kCharacterModel, "G_LoadCharacterProfile - Cannot load character textures.\r\n");
    if (nResult != VXC_RESULT_OK) return nResult;
    CModel* pModel = pSlot->pModel;
    nResult = G_CreateBodyBounds(G_GetCharacterBounds(), pModel);
    if (nResult != VXC_RESULT_OK) {
        CString path;
        path.Assign(g_pszProfileDir ? g_pszProfileDir : "");
        path.Append(kCharacterModel);
        SayProfileFailure(path.CStr(), "no body could be built from its objects", nResult);
        return 0;
    }
    nResult = FillTable(pSlot, CHARACTER_TABLE, CHARACTER_ANIMATION_ENTRIES);
    if (nResult != VXC_RESULT_OK) return nResult;

    for (int32_t i = 0; i < CHAR_PART_COUNT; ++i) g_aCharacterParts[i] = pModel->FindObjectByName(PART_NAMES[i]);
    g_CharacterDraw.bWingsShown = false;
    g_CharacterDraw.bWingsUnfolding = false;
    g_CharacterDraw.fWingScale = 0.0f;
    // Without "orient_right" there is nothing to take over: the weapon parts keep their own keys.
    const int32_t nOrient = pModel->FindObjectByName("orient_right");
    if (nOrient >= 0)
        for (CHARACTER_PART_ENUM nPart : ORIENTED_PARTS)
            if (g_aCharacterParts[nPart] >= 0) pModel->ReplaceObjectKeys(g_aCharacterParts[nPart], nOrient, true, true, false);
    return VXC_RESULT_OK;
}

int G_LoadGuideProfile(PROFILE_TYPE* pSlot) {
    if (!pSlot) return VXC_RESULT_BAD_PARAMS;
    const int nResult = LoadModel(pSlot, "\\fairy\\fairy.v3d", "G_LoadGuideProfile - Cannot load guide textures.\r\n");
    if (nResult != VXC_RESULT_OK) return nResult;
    return FillTable(pSlot, GUIDE_TABLE, GUIDE_ANIMATION_ENTRIES);
}

bool G_IsGuideProfileLoaded() { return G_IsProfileLoaded(&g_GuideProfile); }

int G_ReloadProfiles() {
    int nResult = VXC_RESULT_OK;
    if (G_IsProfileLoaded(&g_CharacterProfile)) {
        G_FreeProfileSlot(&g_CharacterProfile);
        nResult = G_LoadCharacterProfile(&g_CharacterProfile);
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    if (G_IsProfileLoaded(&g_GuideProfile)) {
        G_FreeProfileSlot(&g_GuideProfile);
        nResult = G_LoadGuideProfile(&g_GuideProfile);
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    // Every loaded enemy slot, by its kind's loader with the level number; a failure does not stop the rest.
    for (int nKind = 0; nKind < ENEMY_KIND_COUNT; ++nKind) {
        const ENEMY_PROFILE_LOADER_FUNC pfnLoad = G_GetEnemyProfileLoader(static_cast<uint8_t>(nKind));
        for (int nLevel = 0; nLevel < ENEMY_LEVEL_COUNT; ++nLevel) {
            PROFILE_TYPE* pSlot = &g_EnemyProfiles[nKind][nLevel];
            if (!pfnLoad || !G_IsProfileLoaded(pSlot)) continue;
            G_FreeProfileSlot(pSlot);
            nResult = pfnLoad(nLevel + 1, pSlot);
        }
    }
    return nResult;
}

void G_FreeProfileSlot(PROFILE_TYPE* pSlot) {
    if (!pSlot) return;
    if (pSlot->pModel) {
        pSlot->pModel->DestroyTexturesInPool();
        pSlot->pModel->Destroy();
        pSlot->pModel->~CModel();
        G_GetMemoryManager()->Free(pSlot->pModel);
        pSlot->pModel = nullptr;
    }
    FreeData(pSlot);
}

void G_FillProfileServices(ENTITY_SERVICES_TYPE* pServices) {
    if (!pServices) return;
    pServices->pfnIsGuideProfileLoaded = &GuideLoaded;
    pServices->pfnLoadGuideProfile = &LoadGuide;
    pServices->pfnGetGuideModel = &GuideModel;
    pServices->pfnGetGuideRange = &GuideRange;
}
