// The kind table: one row per kind with its name, model, animation ranges, default text, record, reader and
// callbacks; the binding, the record's life and the profile loaders work from it.
#include "game/enemies/enemy_table.h"

#include <new>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_string.h"
#include "engine/render/vx_model.h"
#include "engine/scene/vx_v3d.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_params.h"
#include "game/enemies/enemy_shared.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_services.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"

namespace {

// One row of the kind table, indexed by kind number.
struct ENEMY_KIND_ROW_TYPE {
    const char* szName;
    const char* szModel;  // below the profile directory, without level number and extension
    bool bLevelInName;    // the chest has one model for all levels
    // Up to four animation ranges; nRangeCount says how many are in use and is what the loader
    // copies.
    PROFILE_ANIMATION_TYPE aRanges[4];
    int32_t nRangeCount;
    // The default parameter text: tab-separated key and value lines.
    const char* szDefaults;
    // Makes a new record of the kind's own record type.
    ENEMY_HEAD_TYPE* (*pfnCreate)();
    int (*pfnRead)(ENEMY_HEAD_TYPE* pData, const char* szText);
    ENEMY_FUNCS_TYPE funcs;
};

// One instantiation per record type, so that each row can hold a plain function pointer.
template <typename T>
ENEMY_HEAD_TYPE* CreateRecord() {
    return G_NewObject<T>();
}

constexpr ENEMY_FUNCS_TYPE KindFuncs(int (*pfnSpawn)(CEntityEnemySpawn*), int (*pfnUpdate)(CEntityEnemySpawn*),
                                     int (*pfnCull)(CEntityEnemySpawn*, const CFrustum*, const CFrustum*),
                                     int (*pfnMessage)(CEntityEnemySpawn*, int, int, CVector3*),
                                     int (*pfnDraw)(CEntityEnemySpawn*)) {
    // Release, signal, touch and shadow drawing get the G_Null functions, and the last entry is
    // null. ShooterFuncs overwrites the release entry and that last entry.
    return {pfnSpawn, G_NullReleaseFunc, pfnUpdate, G_NullSignalFunc, pfnCull,
            pfnMessage, G_NullTouchFunc, pfnDraw, G_NullDrawShadowFunc, nullptr};
}

// The shooters bind their own Release and ShotHit as well.
constexpr ENEMY_FUNCS_TYPE ShooterFuncs(int (*pfnSpawn)(CEntityEnemySpawn*), int (*pfnRelease)(CEntityEnemySpawn*),
                                        int (*pfnUpdate)(CEntityEnemySpawn*),
                                        int (*pfnCull)(CEntityEnemySpawn*, const CFrustum*, const CFrustum*),
                                        int (*pfnMessage)(CEntityEnemySpawn*, int, int, CVector3*),
                                        int (*pfnDraw)(CEntityEnemySpawn*), int (*pfnShotHit)(CEntityEnemySpawn*, int)) {
    ENEMY_FUNCS_TYPE f = KindFuncs(pfnSpawn, pfnUpdate, pfnCull, pfnMessage, pfnDraw);
    f.pfnRelease = pfnRelease;
    f.pfnShotHit = pfnShotHit;
    return f;
}

// Shared by the Mushroom, Porcupine, Turtle and Corpse rows.
const char* const s_szWalkerDefaults =
    "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.005\r\nmove_forward\t\t"
    "true\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n";

// Row order must match the ENEMY_KIND values and the loader array in G_GetEnemyProfileLoader: each
// lookup indexes both by kind number. Kinds may share routines, as several walker kinds do.
const ENEMY_KIND_ROW_TYPE s_aKinds[ENEMY_KINDS] = {
    {"Maneater", "\\maneater\\maneater", true, {{245, 380, 1}, {163, 243, 0}, {1, 80, 0}, {82, 162, 0}}, 4,
     "level\t\t1", CreateRecord<MANEATER_DATA_TYPE>, G_ManeaterReadParams,
     KindFuncs(G_ManeaterSpawn, G_ManeaterUpdate, G_ManeaterCull, G_FlyingEyeMessage, G_ManeaterDraw)},
    {"Flying Eye", "\\flying_eye\\flying_eye", true, {{0, 10, 0}}, 1,
     "level\t\t\t1\r\nmove_arc\t\ttrue\r\nmove_arc_top\t\t1.0\r\nmove_arc_bottom\t\t1.0\r\nmove_arc_velocity\t0.1\r\n"
     "move_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.15\r\nmove_forward\t\ttrue\r\n"
     "move_wrap\t\tfalse\r\n",
     CreateRecord<FLYER_DATA_TYPE>, G_FlyingEyeReadParams,
     KindFuncs(G_FlyingEyeSpawn, G_FlyingEyeUpdate, G_FlyingEyeCull, G_FlyingEyeMessage, G_FlyingEyeDraw)},
    {"Mushroom", "\\mushroom\\mushroom", true, {{0, 120, 0}, {0, 0, 0}, {0, 0, 0}}, 3, s_szWalkerDefaults,
     CreateRecord<WALKER_DATA_TYPE>, G_WalkerReadParams,
     KindFuncs(G_WalkerSpawn, G_WalkerUpdate, G_WalkerCull, G_WalkerEnemyMessage, G_WalkerDraw)},
    {"Chest", "\\chest\\chest", false, {{0, 0, 1}}, 1, "hp\t\t3\r\ny_offset\t\t0.0\r\ndrop_y_offset\t\t0.0",
     CreateRecord<CHEST_DATA_TYPE>, G_ChestReadParams,
     KindFuncs(G_ChestSpawn, G_ChestUpdate, G_ChestCull, G_ChestMessage, G_ChestDraw)},
    {"Knight", "\\knight\\knight", true, {{0, 120, 0}, {121, 156, 0}, {1, 30, 0}}, 3,
     "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.0325\r\nmove_forward\t\t"
     "true\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n",
     CreateRecord<KNIGHT_DATA_TYPE>, G_KnightReadParams,
     KindFuncs(G_KnightSpawn, G_KnightUpdate, G_KnightCull, G_WalkerEnemyMessage, G_KnightDraw)},
    {"Snake", "\\snake\\snake", true, {{0, 120, 0}, {121, 153, 0}, {50, 70, 0}}, 3,
     "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.025\r\nmove_forward\t\t"
     "true\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n",
     CreateRecord<WALKER_DATA_TYPE>, G_WalkerReadParams,
     KindFuncs(G_WalkerSpawn, G_WalkerUpdate, G_WalkerCull, G_WalkerEnemyMessage, G_WalkerDraw)},
    {"Porcupine", "\\porcupine\\porcupine", true, {{0, 120, 0}, {0, 30, 0}, {0, 30, 0}}, 3, s_szWalkerDefaults,
     CreateRecord<WALKER_DATA_TYPE>, G_WalkerReadParams,
     KindFuncs(G_WalkerSpawn, G_WalkerUpdate, G_WalkerCull, G_WalkerEnemyMessage, G_WalkerDraw)},
    {"Turtle", "\\turtle\\turtle", true, {{0, 120, 0}, {121, 181, 0}, {0, 0, 0}}, 3, s_szWalkerDefaults,
     CreateRecord<WALKER_DATA_TYPE>, G_WalkerReadParams,
     KindFuncs(G_WalkerSpawn, G_WalkerUpdate, G_WalkerCull, G_WalkerEnemyMessage, G_WalkerDraw)},
    {"Vine Climber", "\\vineclimber\\vineclimber", true, {{0, 60, 0}}, 1,
     "level\t\t\t1\r\nmove_top_max\t\t3.0\r\nmove_bottom_max\t\t3.0\r\nmove_velocity\t\t0.005\r\nmove_downward\t\t"
     "true\r\nmove_wrap\t\tfalse\r\ny_offset\t\t0.0\r\n",
     CreateRecord<VINE_CLIMBER_DATA_TYPE>, G_VineClimberReadParams,
     KindFuncs(G_VineClimberSpawn, G_VineClimberUpdate, G_VineClimberCull, G_VineClimberMessage, G_VineClimberDraw)},
    {"Bumble Bee", "\\bumblebee\\bumblebee", true, {{0, 7, 0}}, 1,
     "level\t\t\t1\r\nmove_arc\t\ttrue\r\nmove_arc_top\t\t0.5\r\nmove_arc_bottom\t\t0.5\r\nmove_arc_velocity\t0.15\r\n"
     "move_left_max\t\t1.5\r\nmove_right_max\t\t1.5\r\nmove_velocity\t\t0.15\r\nmove_forward\t\ttrue\r\n"
     "move_wrap\t\tfalse",
     CreateRecord<FLYER_DATA_TYPE>, G_BumblebeeReadParams,
     KindFuncs(G_BumblebeeSpawn, G_BumblebeeUpdate, G_BumblebeeCull, G_FlyingEyeMessage, G_BumblebeeDraw)},
    {"Hand", "\\hand\\hand", true, {{0, 60, 0}, {0, 0, 0}, {0, 0, 0}}, 3, "level\t\t\t1\r\ny_offset\t\t0.0",
     CreateRecord<STANDING_DATA_TYPE>, G_HandReadParams,
     KindFuncs(G_HandSpawn, G_HandUpdate, G_CorpseCull, G_JellyMessage, G_CorpseDraw)},
    {"Corpse", "\\corpse\\corpse", true, {{0, 140, 0}, {0, 0, 0}, {0, 0, 0}}, 3, s_szWalkerDefaults,
     CreateRecord<WALKER_DATA_TYPE>, G_CorpseReadParams,
     KindFuncs(G_CorpseSpawn, G_CorpseUpdate, G_CorpseCull, G_JellyMessage, G_CorpseDraw)},
    {"Swamp Monster", "\\swampmonster\\swampmonster", true, {{0, 160, 0}}, 1,
     "level\t\t\t1\r\ny_offset\t\t0.0\r\nfacing_left\t\ttrue", CreateRecord<SWAMP_MONSTER_DATA_TYPE>,
     G_SwampMonsterReadParams,
     ShooterFuncs(G_SwampMonsterSpawn, G_SwampMonsterRelease, G_SwampMonsterUpdate, G_SwampMonsterCull,
                  G_SwampMonsterMessage, G_SwampMonsterDraw, G_SwampMonsterShotHit)},
    {"Jelly", "\\jelly\\jelly", true, {{0, 120, 0}}, 1, "level\t\t\t1\r\ny_offset\t\t0.0\r\nstart_frame_offset\t\t0",
     CreateRecord<STANDING_DATA_TYPE>, G_JellyReadParams,
     KindFuncs(G_JellySpawn, G_JellyUpdate, G_CorpseCull, G_JellyMessage, G_CorpseDraw)},
    {"Joker", "\\joker\\joker", true, {{0, 60, 0}, {120, 130, 0}}, 2,
     "level\t\t\t1\r\nmove_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.0325\r\nmove_forward\t\t"
     "true\r\nmove_wrap\t\tfalse\r\nx_offset\t\t0.0\r\ny_offset\t\t0.0\r\nz_offset\t\t-1.0\r\n",
     CreateRecord<JOKER_DATA_TYPE>, G_JokerReadParams,
     KindFuncs(G_JokerSpawn, G_JokerUpdate, G_JokerCull, G_JokerMessage, G_JokerDraw)},
    {"Lionhead", "\\lion\\lion", true, {{0, 160, 0}}, 1,
     "level\t\t\t1\r\ny_offset\t\t0.0\r\n move_left_max\t\t3.0\r\nmove_right_max\t\t3.0\r\nmove_velocity\t\t0.02\r\n"
     "move_forward\t\ttrue\r\nmove_wrap\t\tfalse\r\ny_highlow_frames\t\t30\r\ny_highlow_val\t\t1.0\r\n"
     "y_highlow_val_inc\t\t0.01\r\nshoot_distance\t\t8.0",
     CreateRecord<LIONHEAD_DATA_TYPE>, G_LionheadReadParams,
     ShooterFuncs(G_LionheadSpawn, G_LionheadRelease, G_LionheadUpdate, G_LionheadCull, G_LionheadMessage,
                  G_LionheadDraw, G_LionheadShotHit)},
};

// The loader every kind shares: model and textures from the kind's file, then its ranges.
int LoadKindProfile(const char* szLoader, uint8_t nKind, int nLevel, PROFILE_TYPE* pSlot) {
    // Only the kind wrappers below call this, each with its own kind constant, so the kind is not
    // range-checked here.
    if (!pSlot) return VXC_RESULT_BAD_PARAMS;
    const ENEMY_KIND_ROW_TYPE& row = s_aKinds[nKind];
    // The model is made once per slot, placed into a memory-manager block. A later load builds
    // into the same model.
    if (!pSlot->pModel) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CModel));
        if (!pBlock) return VXC_RESULT_OUT_OF_MEMORY;
        pSlot->pModel = new (pBlock) CModel();
    }
    // The path is the profile directory (empty when unset), then the model path, then the level
    // number except for the Chest, then ".v3d".
    CString path(g_pszProfileDir ? g_pszProfileDir : "", 260);
    path += row.szModel;
    if (row.bLevelInName) path += nLevel;
    path += ".v3d";
    VX_V3D_SCENE_TYPE scene = {};
    // The scene is freed on the failing path as well.
    if (G_V3DLoadScene(path.CStr(), &scene) != VXC_RESULT_OK) {
        G_V3DFreeScene(&scene);
        return VXC_RESULT_FAILED;
    }
    // Missing textures are only logged; the model is still built.
    if (LoadSceneTextures(path.CStr(), &scene, g_pGameTexturePool) != VXC_RESULT_OK) {
        G_ShellSayF("%s - Cannot load enemy textures.\r\n", szLoader);
    }
    if (pSlot->pModel->CreateFromV3D(&scene, g_pGameTexturePool, g_bVertexBuffers != 0) != VXC_RESULT_OK) {
        G_V3DFreeScene(&scene);
        return VXC_RESULT_FAILED;
    }
    // The kind's ranges are copied into a new block, because the slot's pData owns its own copy.
    void* pRanges = G_GetMemoryManager()->AllocArray(sizeof(PROFILE_ANIMATION_TYPE), row.nRangeCount);
    if (!pRanges) {
        G_V3DFreeScene(&scene);
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    auto* aRanges = static_cast<PROFILE_ANIMATION_TYPE*>(pRanges);
    for (int32_t i = 0; i < row.nRangeCount; ++i) aRanges[i] = row.aRanges[i];
    // The old ranges are freed only after the new block exists, so a failed allocation leaves the
    // slot's previous ranges in place.
    G_GetMemoryManager()->Free(pSlot->pData);
    pSlot->pData = pRanges;
    // The scene is freed on success too, once the model and ranges are built.
    G_V3DFreeScene(&scene);
    return VXC_RESULT_OK;
}

}  // namespace

// Each wrapper passes its own name, which LoadKindProfile uses to prefix the texture warning.
int G_LoadManeaterProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadManeaterProfile", ENEMY_KIND_MANEATER, nLevel, pSlot);
}
int G_LoadFlyingEyeProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadFlyingEyeProfile", ENEMY_KIND_FLYING_EYE, nLevel, pSlot);
}
int G_LoadMushroomProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadMushroomProfile", ENEMY_KIND_MUSHROOM, nLevel, pSlot);
}
int G_LoadChestProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadChestProfile", ENEMY_KIND_CHEST, nLevel, pSlot);
}
int G_LoadKnightProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadKnightProfile", ENEMY_KIND_KNIGHT, nLevel, pSlot);
}
int G_LoadSnakeProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadSnakeProfile", ENEMY_KIND_SNAKE, nLevel, pSlot);
}
int G_LoadPorcupineProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadPorcupineProfile", ENEMY_KIND_PORCUPINE, nLevel, pSlot);
}
int G_LoadTurtleProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadTurtleProfile", ENEMY_KIND_TURTLE, nLevel, pSlot);
}
int G_LoadVineclimberProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadVineclimberProfile", ENEMY_KIND_VINE_CLIMBER, nLevel, pSlot);
}
int G_LoadBumblebeeProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadBumblebeeProfile", ENEMY_KIND_BUMBLE_BEE, nLevel, pSlot);
}
int G_LoadHandProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadHandProfile", ENEMY_KIND_HAND, nLevel, pSlot);
}
int G_LoadCorpseProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadCorpseProfile", ENEMY_KIND_CORPSE, nLevel, pSlot);
}
int G_LoadSwampmonsterProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadSwampmonsterProfile", ENEMY_KIND_SWAMP_MONSTER, nLevel, pSlot);
}
int G_LoadJellyProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadJellyProfile", ENEMY_KIND_JELLY, nLevel, pSlot);
}
int G_LoadJokerProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadJokerProfile", ENEMY_KIND_JOKER, nLevel, pSlot);
}
int G_LoadLionheadProfile(int nLevel, PROFILE_TYPE* pSlot) {
    return LoadKindProfile("G_LoadLionheadProfile", ENEMY_KIND_LIONHEAD, nLevel, pSlot);
}

ENEMY_PROFILE_LOADER_FUNC G_GetEnemyProfileLoader(uint8_t nKind) {
    // Same order as s_aKinds; each index is a kind number.
    static const ENEMY_PROFILE_LOADER_FUNC s_aLoaders[ENEMY_KINDS] = {
        G_LoadManeaterProfile,     G_LoadFlyingEyeProfile, G_LoadMushroomProfile,  G_LoadChestProfile,
        G_LoadKnightProfile,       G_LoadSnakeProfile,     G_LoadPorcupineProfile, G_LoadTurtleProfile,
        G_LoadVineclimberProfile,  G_LoadBumblebeeProfile, G_LoadHandProfile,      G_LoadCorpseProfile,
        G_LoadSwampmonsterProfile, G_LoadJellyProfile,     G_LoadJokerProfile,     G_LoadLionheadProfile,
    };
    // A kind out of range has no loader.
    return nKind < ENEMY_KINDS ? s_aLoaders[nKind] : nullptr;
}

// An unknown kind has 0 ranges.
int32_t G_GetEnemyRangeCount(uint8_t nKind) { return nKind < ENEMY_KINDS ? s_aKinds[nKind].nRangeCount : 0; }

const PROFILE_ANIMATION_TYPE* G_GetEnemyRanges(uint8_t nKind) {
    return nKind < ENEMY_KINDS ? s_aKinds[nKind].aRanges : nullptr;
}

// An unknown kind gets the name "Unknown Enemy".
const char* G_GetEnemyName(uint8_t nKind) { return nKind < ENEMY_KINDS ? s_aKinds[nKind].szName : "Unknown Enemy"; }

int G_GetEnemyDefaultParams(uint8_t nKind, char* szBuffer, int nSize) {
    // Rejects a null buffer or one smaller than ENEMY_DEFAULT_PARAMS_SIZE. An unknown kind copies
    // an empty text.
    if (!szBuffer || nSize < ENEMY_DEFAULT_PARAMS_SIZE) return VXC_RESULT_BAD_PARAMS;
    const char* szText = nKind < ENEMY_KINDS ? s_aKinds[nKind].szDefaults : "";
    // Every text is shorter than the buffer: the copy never runs past it.
    return G_StrCopy(szText, szBuffer, nSize - 1);
}

ENEMY_HEAD_TYPE* G_GetEnemyData(CEntityEnemySpawn* pHost) {
    // The host's kind data is the record; a null host gives null.
    return pHost ? static_cast<ENEMY_HEAD_TYPE*>(pHost->GetKindData()) : nullptr;
}

ENEMY_HEAD_TYPE* G_CreateEnemyRecord(uint8_t nKind) {
    if (nKind >= ENEMY_KINDS) return nullptr;
    ENEMY_HEAD_TYPE* p = s_aKinds[nKind].pfnCreate();
    // The record keeps its kind. Reading parameters and the shooters' kind checks look it up from
    // there.
    if (p) p->nKind = nKind;
    return p;
}

void G_DestroyEnemyRecord(ENEMY_HEAD_TYPE* p) {
    if (!p) return;
    // Takes the start of the most derived object, which is the block the record was allocated in.
    // This is done before the destructor runs, while the dynamic type is still known.
    void* pBlock = dynamic_cast<void*>(p);
    p->~ENEMY_HEAD_TYPE();
    G_GetMemoryManager()->Free(pBlock);
}

int G_ReadEnemyParams(ENEMY_HEAD_TYPE* p, const char* szText) {
    if (!p || p->nKind >= ENEMY_KINDS) return VXC_RESULT_BAD_PARAMS;
    // The parameter reader of the record's own kind.
    return s_aKinds[p->nKind].pfnRead(p, szText);
}

int G_FreeEnemyData(CEntityEnemySpawn* pHost) {
    if (!pHost) return VXC_RESULT_BAD_PARAMS;
    ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    // Detaches the record before destroying it, so the host never points at a freed record.
    pHost->SetKindData(nullptr);
    G_DestroyEnemyRecord(p);
    return VXC_RESULT_OK;
}

int G_BindEnemyKind(CEntityEnemySpawn* pHost, int nKind) {
    if (!pHost) return VXC_RESULT_BAD_PARAMS;
    ENEMY_FUNCS_TYPE* pFuncs = pHost->GetFuncs();
    // A record still bound goes with its own kind's Release first, as the host does.
    if (pHost->GetKindData()) {
        if (pFuncs->pfnRelease) pFuncs->pfnRelease(pHost);
        G_FreeEnemyData(pHost);
    }
    // An out-of-range kind, such as -1, unbinds: all callbacks are cleared and no record is
    // created.
    if (nKind < 0 || nKind >= ENEMY_KINDS) {
        *pFuncs = {};
        return VXC_RESULT_OK;
    }
    *pFuncs = s_aKinds[nKind].funcs;
    ENEMY_HEAD_TYPE* p = G_CreateEnemyRecord(static_cast<uint8_t>(nKind));
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    pHost->SetKindData(static_cast<void*>(p));
    // Reads the host's parameter text into the new record.
    G_ReadEnemyParams(p, pHost->GetParamText());
    return VXC_RESULT_OK;
}

int G_LoadEnemyProfile(CEntityEnemySpawn* pHost) {
    if (!pHost) return VXC_RESULT_BAD_PARAMS;
    const uint8_t nKind = pHost->GetSubType();
    const ENEMY_HEAD_TYPE* p = G_GetEnemyData(pHost);
    // With no record or an unknown kind there is nothing to load.
    if (nKind >= ENEMY_KINDS || !p) return VXC_RESULT_OK;
    // Slots are shared per kind and level, so a slot already loaded is reused.
    if (G_GetEnemySlot(nKind, p->nLevel)) return VXC_RESULT_OK;
    // The Chest's file has no level number, so it passes 0. Other kinds pass level + 1, so record
    // level 0 loads file 1.
    const int nLevel = nKind == ENEMY_KIND_CHEST ? 0 : p->nLevel + 1;
    // The slot is indexed by the record's own 0-based level.
    return G_GetEnemyProfileLoader(nKind)(nLevel, &g_EnemyProfiles[nKind][p->nLevel]);
}

void G_FillEnemyServices(ENTITY_SERVICES_TYPE* pTable) {
    // Fills only the four enemy entries; the table's other entries are left as they are.
    if (!pTable) return;
    pTable->pfnBindEnemyKind = G_BindEnemyKind;
    pTable->pfnFreeEnemyData = G_FreeEnemyData;
    pTable->pfnLoadEnemyProfile = G_LoadEnemyProfile;
    pTable->pfnGetEnemyName = G_GetEnemyName;
}

void G_InstallEnemyServices() {
    // Copies the current table, fills the enemy entries and sets it back, so the other services
    // stay in place.
    ENTITY_SERVICES_TYPE table = *G_GetEntityServices();
    G_FillEnemyServices(&table);
    G_SetEntityServices(&table);
}
