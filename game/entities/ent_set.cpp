// CEntitySet: the type table, building from the map data, saving, copying, the broadcasts and the pools.
#include "game/entities/ent_set.h"

#include <cstring>
#include <new>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_emitter_shooter.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_guide.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "game/entities/ent_switch_trigger.h"
#include "game/world/world_triggers.h"
#include "game/world/world_vmp.h"

namespace {

// One row of the type table: the code, the scene-name tag, and how the set makes, finds and copies the
// type's entities in their array.
struct ENTITY_TYPE_ROW {
    // Type code from 1 to 20, the value G_GetEntityTypeByName returns for a matching tag; the row
    // for code n sits at index n - 1, as do that type's count and array in the set.
    uint8_t nType;
    const char* szTag;
    // Size in bytes of one element of the concrete class; a type's array is one raw block of this
    // many bytes per entity, so elements must be reached through pfnAt and never by stepping a
    // CEntity pointer.
    uint32_t nSize;
    // Builds the concrete class in raw storage and hands it back as its CEntity base, so the set
    // can create any type without knowing its class.
    CEntity* (*pfnConstruct)(void* pElement);
    CEntity* (*pfnAt)(void* pArray, int32_t i);
    // Both pointers must really be of the row's class: the cast inside lets that class's own copy
    // assignment copy its derived fields, not just the CEntity part.
    void (*pfnAssign)(CEntity* pTarget, const CEntity* pSource);
};

template <typename T>
CEntity* Construct(void* pElement) {
    // Placement new into storage from the core memory manager; such an element is never deleted,
    // M_Clear runs its destructor and then releases the whole block.
    return new (pElement) T();
}

template <typename T>
CEntity* At(void* pArray, int32_t i) {
    // The step is sizeof(T), which is why each class gets its own At: element 2 of a Platform
    // array lies at 2 * sizeof(CEntityPlatform) bytes from the start.
    return static_cast<T*>(pArray) + i;
}

template <typename T>
void Assign(CEntity* pTarget, const CEntity* pSource) {
    *static_cast<T*>(pTarget) = *static_cast<const T*>(pSource);
}

template <typename T>
constexpr ENTITY_TYPE_ROW Row(uint8_t nType, const char* szTag) {
    // Each Row call instantiates the three templates for one class, so the table carries
    // everything the set needs to make, find and copy that class.
    return ENTITY_TYPE_ROW{nType, szTag, sizeof(T), &Construct<T>, &At<T>, &Assign<T>};
}

// In code order; G_GetEntityTypeByName tries the tags in this order.
const ENTITY_TYPE_ROW s_aTypeRows[ENTITY_TYPE_COUNT] = {
    Row<CEntityPlatform>(ENTITY_TYPE_PLATFORM, "*%pf"),
    Row<CEntitySpawnPoint>(ENTITY_TYPE_SPAWN_POINT, "*%ps"),
    Row<CEntityExitPoint>(ENTITY_TYPE_EXIT_POINT, "*%pe"),
    Row<CEntityClimb>(ENTITY_TYPE_CLIMB, "*%cb"),
    Row<CEntityTeleport>(ENTITY_TYPE_TELEPORT, "*%te"),
    Row<CEntityCheckpoint>(ENTITY_TYPE_CHECKPOINT, "*%ch"),
    Row<CEntityGive>(ENTITY_TYPE_GIVE, "*%gv"),
    Row<CEntityFloat>(ENTITY_TYPE_FLOAT, "*%fl"),
    Row<CEntityDoor>(ENTITY_TYPE_DOOR, "*%dr"),
    Row<CEntityHurt>(ENTITY_TYPE_HURT, "*%hu"),
    Row<CEntityBounce>(ENTITY_TYPE_BOUNCE, "*%bo"),
    Row<CEntityParticleEmitter>(ENTITY_TYPE_PARTICLE_EMITTER, "*%pt"),
    Row<CEntityBreakable>(ENTITY_TYPE_BREAKABLE, "*%br"),
    Row<CEntityCutscene>(ENTITY_TYPE_CUTSCENE, "*%cs"),
    Row<CEntityEnemySpawn>(ENTITY_TYPE_ENEMY_SPAWN, "*%es"),
    Row<CEntityTrigger>(ENTITY_TYPE_TRIGGER, "*%tg"),
    Row<CEntityGuide>(ENTITY_TYPE_GUIDE, "*%gd"),
    Row<CEntityShooter>(ENTITY_TYPE_SHOOTER, "*%sh"),
    Row<CEntityLockedArea>(ENTITY_TYPE_LOCKED_AREA, "*%la"),
    Row<CEntitySwitch>(ENTITY_TYPE_SWITCH, "*%sw"),
};

// Type codes start at 1, so Give's row, count and array sit at its code minus one; HURT follows
// the same rule.
constexpr int32_t GIVE = ENTITY_TYPE_GIVE - 1;  // indices into the per-type tables
constexpr int32_t HURT = ENTITY_TYPE_HURT - 1;
constexpr uint32_t MAX_NAME_CHARS = 255;        // a placement's name length is one byte

// Every array of the set comes from the core memory manager and goes back to it.
CMemoryManager* Mem() { return G_GetMemoryManager(); }

template <typename T>
T* AllocArray(int32_t nCount) {
    // A zero or negative count allocates nothing and yields null, so a null result is not always
    // an allocation failure.
    if (nCount <= 0) return nullptr;
    return static_cast<T*>(Mem()->AllocArray(sizeof(T), static_cast<uint32_t>(nCount)));
}

}  // namespace

uint32_t G_GetEntityTypeByName(const char* szName) {
    if (!szName) return 0;
    for (const ENTITY_TYPE_ROW& row : s_aTypeRows) {
        // The wildcard match against a tag such as "*%pf" accepts any name ending in that tag; the
        // first row that matches decides the type.
        if (G_StrCmpWild(szName, row.szTag)) return row.nType;
    }
    return 0;
}

// ----- Construction, assignment, release -----

CEntitySet::CEntitySet()
    : m_bBuilt(0),
      m_nCount(0),
      m_ppEntities(nullptr),
      m_ppGivePool(nullptr),
      m_ppHurtPool(nullptr),
      m_nGivePoolSize(0),
      m_nHurtPoolSize(0),
      m_pGiveCursors(nullptr),
      m_pHurtCursors(nullptr),
      m_nGroupCount(0),
      m_anTypeCounts{},
      m_aTypes{} {}

CEntitySet::~CEntitySet() { Free(); }

CEntitySet& CEntitySet::operator=(const CEntitySet& other) {
    // Without this check M_Clear would empty the source before M_Copy reads it.
    if (this == &other) return *this;
    M_Clear();
    M_Copy(other);
    m_bBuilt = 1;
    return *this;
}

void CEntitySet::Free() {
    M_Clear();
    m_bBuilt = 0;
}

void CEntitySet::M_Clear() {
    for (int32_t t = 0; t < ENTITY_TYPE_COUNT; ++t) {
        TYPE_ARRAY_TYPE& array = m_aTypes[t];
        if (array.pElements) {
            // Destroyed through the type's own row so the element stride is right; only the first
            // nCount elements are destroyed, which is why the building loops raise nCount after
            // each construction.
            for (int32_t i = 0; i < array.nCount; ++i) s_aTypeRows[t].pfnAt(array.pElements, i)->~CEntity();
            Mem()->Free(array.pElements);
        }
        array.pElements = nullptr;
        array.nCount = 0;
        m_anTypeCounts[t] = 0;
    }
    // These arrays only hold ints and pointers into the type arrays, so releasing them destroys no
    // entity.
    Mem()->Free(m_pGiveCursors);
    Mem()->Free(m_pHurtCursors);
    Mem()->Free(m_ppEntities);
    Mem()->Free(m_ppGivePool);
    Mem()->Free(m_ppHurtPool);
    m_pGiveCursors = nullptr;
    m_pHurtCursors = nullptr;
    m_ppEntities = nullptr;
    m_ppGivePool = nullptr;
    m_ppHurtPool = nullptr;
    m_nGroupCount = 0;
    m_nCount = 0;
    m_nGivePoolSize = 0;
    m_nHurtPoolSize = 0;
}

// Expects an empty set, as operator= leaves it after M_Clear; the header counts are taken first
// and the arrays are then sized from them.
int CEntitySet::M_Copy(const CEntitySet& other) {
    m_nCount = other.m_nCount;
    m_nGivePoolSize = other.m_nGivePoolSize;
    m_nHurtPoolSize = other.m_nHurtPoolSize;
    m_nGroupCount = other.m_nGroupCount;
    std::memcpy(m_anTypeCounts, other.m_anTypeCounts, sizeof(m_anTypeCounts));
    // The ring cursors are copied only when the source has both cursor arrays; otherwise they stay
    // null and GetPooledGive then returns null.
    if (m_nGroupCount > 0 && other.m_pGiveCursors && other.m_pHurtCursors) {
        m_pGiveCursors = AllocArray<int32_t>(m_nGroupCount);
        m_pHurtCursors = AllocArray<int32_t>(m_nGroupCount);
        if (!m_pGiveCursors || !m_pHurtCursors) return VXC_RESULT_OUT_OF_MEMORY;
        std::memcpy(m_pGiveCursors, other.m_pGiveCursors, sizeof(int32_t) * static_cast<size_t>(m_nGroupCount));
        std::memcpy(m_pHurtCursors, other.m_pHurtCursors, sizeof(int32_t) * static_cast<size_t>(m_nGroupCount));
    }
    if (m_nCount > 0) {
        m_ppEntities = AllocArray<CEntity*>(m_nCount);
        if (!m_ppEntities) return VXC_RESULT_OUT_OF_MEMORY;
    }
    if (m_nGivePoolSize > 0) {
        m_ppGivePool = AllocArray<CEntity*>(m_nGivePoolSize);
        if (!m_ppGivePool) return VXC_RESULT_OUT_OF_MEMORY;
    }
    if (m_nHurtPoolSize > 0) {
        m_ppHurtPool = AllocArray<CEntity*>(m_nHurtPoolSize);
        if (!m_ppHurtPool) return VXC_RESULT_OUT_OF_MEMORY;
    }
    int32_t nListed = 0;
    for (int32_t t = 0; t < ENTITY_TYPE_COUNT; ++t) {
        const int32_t nCount = other.m_aTypes[t].nCount;
        if (nCount <= 0 || !other.m_aTypes[t].pElements) continue;
        const ENTITY_TYPE_ROW& row = s_aTypeRows[t];
        void* pElements = Mem()->AllocArray(row.nSize, static_cast<uint32_t>(nCount));
        if (!pElements) return VXC_RESULT_OUT_OF_MEMORY;
        m_aTypes[t].pElements = pElements;
        for (int32_t i = 0; i < nCount; ++i) {
            CEntity* pEntity = row.pfnConstruct(row.pfnAt(pElements, i));
            // The count is raised before the assignment, so a later failure lets M_Clear destroy
            // this element as well.
            m_aTypes[t].nCount = i + 1;
            row.pfnAssign(pEntity, row.pfnAt(other.m_aTypes[t].pElements, i));
            // The list is rebuilt in type order, the same order CreateFromVMP used, so an entity
            // keeps its list index in the copy.
            if (m_ppEntities && nListed < m_nCount) m_ppEntities[nListed++] = pEntity;
            // The pool is the array tail: with 3 placed Gives and a pool of 32, the array holds 35
            // and elements 3 .. 34 fill pool slots 0 .. 31.
            if (t == GIVE && m_ppGivePool && i >= nCount - m_nGivePoolSize) {
                m_ppGivePool[i + m_nGivePoolSize - nCount] = pEntity;
            }
            if (t == HURT && m_ppHurtPool && i >= nCount - m_nHurtPoolSize) {
                m_ppHurtPool[i + m_nHurtPoolSize - nCount] = pEntity;
            }
        }
    }
    return VXC_RESULT_OK;
}

// ----- Building -----

int CEntitySet::CreateFromVMP(const VMP_FILE_TYPE* pData, CModel* pModel) {
    // Both checks run before Free, so a rejected call leaves the current set untouched.
    if (!pData || !pModel) return VXC_RESULT_BAD_PARAMS;
    if (pData->nSectorCount < 0) return VXC_RESULT_BAD_PARAMS;
    Free();
    // A null record array counts as no records, whatever nEntityCount says.
    const int32_t nRecords = pData->pEntities ? pData->nEntityCount : 0;

    // Counts: pools for every group plus every tagged placement.
    m_nGroupCount = pData->nSectorCount + 1;
    // Group 0 stands for outside all sectors, so a map with 3 sectors has 4 groups, 64 pooled
    // Gives and 32 pooled Hurts.
    m_nGivePoolSize = ENTITY_GIVE_POOL_PER_GROUP * m_nGroupCount;
    m_nHurtPoolSize = ENTITY_HURT_POOL_PER_GROUP * m_nGroupCount;
    // The list holds every pool entity plus every tagged placement; untagged records are skipped
    // here and in the creation pass alike, so the two passes agree on the counts.
    m_nCount = m_nGivePoolSize + m_nHurtPoolSize;
    for (int32_t r = 0; r < nRecords; ++r) {
        const uint32_t nType = G_GetEntityTypeByName(pData->pEntities[r].szName);
        if (nType == 0) continue;
        ++m_anTypeCounts[nType - 1];
        ++m_nCount;
    }

    // Failures before any Create report out of memory; from the creation pass on this holds
    // Create's result.
    int nResult = VXC_RESULT_OUT_OF_MEMORY;
    m_ppEntities = AllocArray<CEntity*>(m_nCount);
    m_pGiveCursors = AllocArray<int32_t>(m_nGroupCount);
    m_pHurtCursors = AllocArray<int32_t>(m_nGroupCount);
    m_ppGivePool = AllocArray<CEntity*>(m_nGivePoolSize);
    m_ppHurtPool = AllocArray<CEntity*>(m_nHurtPoolSize);
    // None of these counts can be zero, since the sector count is at least 0 and every group has
    // pool entities, so a null here is a real allocation failure.
    if (!m_ppEntities || !m_pGiveCursors || !m_pHurtCursors || !m_ppGivePool || !m_ppHurtPool) {
        M_Clear();
        return nResult;
    }
    // The pool counts are added after the placements, which makes the pool entities the last
    // elements of the Give and Hurt arrays.
    m_anTypeCounts[GIVE] += m_nGivePoolSize;
    m_anTypeCounts[HURT] += m_nHurtPoolSize;

    // Every type's array, constructed in place, listed in type order; the pools are the arrays' tails.
    int32_t nListed = 0;
    for (int32_t t = 0; t < ENTITY_TYPE_COUNT; ++t) {
        const int32_t nCount = m_anTypeCounts[t];
        if (nCount <= 0) continue;
        const ENTITY_TYPE_ROW& row = s_aTypeRows[t];
        void* pElements = Mem()->AllocArray(row.nSize, static_cast<uint32_t>(nCount));
        if (!pElements) {
            M_Clear();
            return nResult;
        }
        m_aTypes[t].pElements = pElements;
        for (int32_t i = 0; i < nCount; ++i) {
            CEntity* pEntity = row.pfnConstruct(row.pfnAt(pElements, i));
            m_aTypes[t].nCount = i + 1;
            m_ppEntities[nListed++] = pEntity;
            // With 2 Give placements and one group, nCount is 18 and elements 2 .. 17 become pool
            // slots 0 .. 15; the Hurt line maps its tail the same way.
            if (t == GIVE && i >= nCount - m_nGivePoolSize) m_ppGivePool[i + m_nGivePoolSize - nCount] = pEntity;
            if (t == HURT && i >= nCount - m_nHurtPoolSize) m_ppHurtPool[i + m_nHurtPoolSize - nCount] = pEntity;
        }
    }

    // Each tagged placement creates the next entity of its type and is bound to its scene object.
    int32_t anNext[ENTITY_TYPE_COUNT] = {};
    // The records are walked in the same order as in the count pass, so the k-th tagged record of
    // a type becomes element k of that type's array.
    for (int32_t r = 0; r < nRecords; ++r) {
        const VMP_ENTITY_TYPE* pRecord = &pData->pEntities[r];
        const uint32_t nType = G_GetEntityTypeByName(pRecord->szName);
        if (nType == 0) continue;
        const int32_t t = static_cast<int32_t>(nType) - 1;
        CEntity* pEntity = s_aTypeRows[t].pfnAt(m_aTypes[t].pElements, anNext[t]++);
        // A failing Create tears down the whole set, entities already created included, and its
        // result is returned.
        nResult = pEntity->Create(pRecord);
        if (nResult != VXC_RESULT_OK) {
            M_Clear();
            return nResult;
        }
        // Gameplay casts by the type code: it always names the class, whatever the record's byte says.
        pEntity->SetType(static_cast<uint8_t>(nType));
        // The scene object is found by the record's full name; when none matches, the entity keeps
        // no model, object index, sector or transparency set here.
        const int32_t nObject = pModel->FindObjectByName(pRecord->szName);
        if (nObject == -1) continue;
        pEntity->SetModel(pModel);
        pEntity->SetObjectIndex(nObject);
        pEntity->SetSector(G_GetVMPEntitySector(pData, r));
        // Guide and every later code are always drawn as transparent; the others only when the
        // record or the model's object is marked as such.
        if (nType >= ENTITY_TYPE_GUIDE) {
            pEntity->SetTransparent(1);
        } else {
            pEntity->SetTransparent((pRecord->bTransparent || pModel->IsObjectAlpha(nObject)) ? 1 : 0);
        }
    }

    // Pool entities: their type and their group's sector.
    for (int32_t g = 0; g < m_nGroupCount; ++g) {
        for (int32_t k = 0; k < ENTITY_GIVE_POOL_PER_GROUP; ++k) {
            CEntity* pEntity = m_ppGivePool[g * ENTITY_GIVE_POOL_PER_GROUP + k];
            pEntity->SetType(ENTITY_TYPE_GIVE);
            // Group g serves sector g - 1, so group 0 gets sector -1.
            pEntity->SetSector(g - 1);
        }
        for (int32_t k = 0; k < ENTITY_HURT_POOL_PER_GROUP; ++k) {
            CEntity* pEntity = m_ppHurtPool[g * ENTITY_HURT_POOL_PER_GROUP + k];
            pEntity->SetType(ENTITY_TYPE_HURT);
            pEntity->SetSector(g - 1);
        }
    }

    // Runs after every placement has its model, because FindSpawnPoint compares scene object names
    // and passes over Spawn Points without a model.
    M_ResolveTargets();
    m_bBuilt = 1;
    return VXC_RESULT_OK;
}

void CEntitySet::M_ResolveTargets() {
    // Each Door and Teleport stores the Spawn Point index of its target name, -1 when no Spawn
    // Point has that name.
    for (int32_t i = 0; i < GetTypeCount(ENTITY_TYPE_DOOR); ++i) {
        CEntityDoor* pDoor = static_cast<CEntityDoor*>(GetTypeEntity(ENTITY_TYPE_DOOR, i));
        pDoor->SetSpawnIndex(FindSpawnPoint(pDoor->GetSpawnName()));
    }
    for (int32_t i = 0; i < GetTypeCount(ENTITY_TYPE_TELEPORT); ++i) {
        CEntityTeleport* pTeleport = static_cast<CEntityTeleport*>(GetTypeEntity(ENTITY_TYPE_TELEPORT, i));
        pTeleport->SetSpawnIndex(FindSpawnPoint(pTeleport->GetSpawnName()));
    }
}

// ----- Saving -----

int CEntitySet::SaveToVMP(VMP_FILE_TYPE* pData) {
    if (!pData) return VXC_RESULT_BAD_PARAMS;
    // Pool entities are never written to the map data, so the record count is the list count minus
    // both pools.
    const int32_t nPlaced = m_nCount - m_nGivePoolSize - m_nHurtPoolSize;
    pData->nEntityCount = nPlaced > 0 ? nPlaced : 0;
    pData->pEntities = nullptr;
    if (nPlaced <= 0) return VXC_RESULT_OK;
    VMP_ENTITY_TYPE* pRecords = AllocArray<VMP_ENTITY_TYPE>(nPlaced);
    if (!pRecords) {
        pData->nEntityCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    pData->pEntities = pRecords;
    int32_t nWritten = 0;
    // Walks the list in order, skipping pooled entities, and stops once nPlaced records are
    // written.
    for (int32_t i = 0; i < m_nCount && nWritten < nPlaced; ++i) {
        CEntity* pEntity = m_ppEntities[i];
        if (IsPooled(pEntity)) continue;
        const int nResult = M_WritePlacement(pEntity, &pRecords[nWritten]);
        // Any failing record, out of memory included, is reported as 0.
        if (nResult != VXC_RESULT_OK) return VXC_RESULT_FAILED;
        ++nWritten;
    }
    return VXC_RESULT_OK;
}

int CEntitySet::M_WritePlacement(CEntity* pEntity, VMP_ENTITY_TYPE* pRecord) {
    if (!pEntity || !pRecord) return VXC_RESULT_BAD_PARAMS;
    pRecord->bCollidable = pEntity->IsCollidable();
    pRecord->bStatic = pEntity->IsStatic();
    pRecord->bTransparent = pEntity->IsTransparent();
    pRecord->nSubType = pEntity->GetSubType();
    pRecord->nType = pEntity->GetType();
    pRecord->nLevelFlags = pEntity->GetLevelFlags();

    CModel* pModel = pEntity->GetModel();
    // The saved name is the scene object's name, the one CreateFromVMP found the object by.
    const char* szName = pModel ? pModel->GetObjectName(pEntity->GetObjectIndex()) : nullptr;
    if (!szName) return VXC_RESULT_FAILED;
    const size_t nLength = std::strlen(szName);
    // The record keeps the name length in one byte, so 255 characters is the longest name that can
    // be written.
    if (nLength > MAX_NAME_CHARS) return VXC_RESULT_FAILED;
    pRecord->nNameLength = static_cast<uint8_t>(nLength);
    if (nLength > 0) {
        pRecord->szName = static_cast<char*>(Mem()->Alloc(static_cast<uint32_t>(nLength + 1)));
        if (!pRecord->szName) return VXC_RESULT_OUT_OF_MEMORY;
        std::memcpy(pRecord->szName, szName, nLength);
    }

    // The bounds always come from the placed collision map; cells and their divisions are written
    // only when it has cells.
    CCollisionMap* pPlaced = pEntity->GetPlacedCollisionMap();
    pRecord->box = *pPlaced->GetBounds();
    if (pPlaced->HasCells()) {
        const int32_t nCells = pPlaced->GetCellCount();
        pRecord->pCells = AllocArray<CAABB>(nCells);
        if (!pRecord->pCells) return VXC_RESULT_OUT_OF_MEMORY;
        for (int32_t i = 0; i < nCells; ++i) pRecord->pCells[i] = *pPlaced->GetCell(i);
        pRecord->nCellsX = pPlaced->GetDivisionsX();
        pRecord->nCellsY = pPlaced->GetDivisionsY();
        pRecord->nCellsZ = pPlaced->GetDivisionsZ();
    }

    pRecord->bUsesSlope = pEntity->UsesSlope();
    // Slope points are written only when the entity has exactly two, the start and end of its
    // slope box.
    if (pRecord->bUsesSlope && pEntity->GetSlopePointCount() == 2) {
        pRecord->pSlopePoints = AllocArray<CVector3>(2);
        if (!pRecord->pSlopePoints) return VXC_RESULT_OUT_OF_MEMORY;
        pRecord->pSlopePoints[0] = pEntity->GetSlopeBox()->vStart;
        pRecord->pSlopePoints[1] = pEntity->GetSlopeBox()->vEnd;
        pRecord->nSlopePointCount = 2;
    }

    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    // The entity's own SaveParams supplies its parameter block; the size is recorded only when a
    // block came back.
    if (pEntity->SaveParams(&pParams, &nSize) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    pRecord->pParams = pParams;
    pRecord->nParamSize = pParams ? nSize : 0;
    return VXC_RESULT_OK;
}

// ----- Access -----

CEntity* CEntitySet::GetEntity(int32_t i) const {
    if (i < 0 || i >= m_nCount || !m_ppEntities) return nullptr;
    return m_ppEntities[i];
}

int32_t CEntitySet::GetTypeCount(int32_t nType) const {
    // Codes outside 1 .. 20 have no array and report 0.
    if (nType < 1 || nType > ENTITY_TYPE_COUNT) return 0;
    return m_aTypes[nType - 1].nCount;
}

CEntity* CEntitySet::GetTypeEntity(int32_t nType, int32_t i) const {
    // GetTypeCount has already rejected bad codes and empty arrays, so the nType - 1 index and the
    // array below are valid.
    if (i < 0 || i >= GetTypeCount(nType)) return nullptr;
    return s_aTypeRows[nType - 1].pfnAt(m_aTypes[nType - 1].pElements, i);
}

int32_t CEntitySet::FindSpawnPoint(const char* szName) const {
    if (!szName) return -1;
    for (int32_t i = 0; i < GetTypeCount(ENTITY_TYPE_SPAWN_POINT); ++i) {
        const CEntity* pSpawn = GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, i);
        const CModel* pModel = pSpawn->GetModel();
        // The result is the position among the Spawn Points, not the index in the all-entities
        // list.
        if (pModel && G_StrCmp(pModel->GetObjectName(pSpawn->GetObjectIndex()), szName)) return i;
    }
    return -1;
}

// ----- Broadcasts and drawing -----

void CEntitySet::CullAll(const CFrustum* pView, const CFrustum* pNear) {
    // An unbuilt or empty set does nothing; ResetAll and UpdateAll use the same guard.
    if (!m_bBuilt || m_nCount <= 0 || !m_ppEntities) return;
    for (int32_t i = 0; i < m_nCount; ++i) m_ppEntities[i]->Cull(pView, pNear);
}

void CEntitySet::ResetAll() {
    if (!m_bBuilt || m_nCount <= 0 || !m_ppEntities) return;
    for (int32_t i = 0; i < m_nCount; ++i) m_ppEntities[i]->Reset();
}

void CEntitySet::UpdateAll() {
    if (!m_bBuilt || m_nCount <= 0 || !m_ppEntities) return;
    // The busy scope lives for the whole update loop, so every entity's Update runs inside it.
    CWorldBusyScope busy;
    for (int32_t i = 0; i < m_nCount; ++i) m_ppEntities[i]->Update();
}

int CEntitySet::DrawEntity(int32_t nIndex, uint8_t bShadow) {
    if (!m_bBuilt) return VXC_RESULT_NOT_INITIALIZED;
    if (m_nCount <= 0 || !m_ppEntities) return VXC_RESULT_FAILED;
    if (nIndex < 0 || nIndex >= m_nCount) return VXC_RESULT_BAD_PARAMS;
    return bShadow ? m_ppEntities[nIndex]->DrawShadow() : m_ppEntities[nIndex]->Draw();
}

// ----- Pools -----

bool CEntitySet::IsPooled(const CEntity* pEntity) const {
    if (!pEntity) return false;
    // The pools are the tails of the Give and Hurt arrays.
    const int32_t aTypes[2] = {GIVE, HURT};
    const int32_t aSizes[2] = {m_nGivePoolSize, m_nHurtPoolSize};
    for (int32_t k = 0; k < 2; ++k) {
        const TYPE_ARRAY_TYPE& array = m_aTypes[aTypes[k]];
        // A pool that is missing or larger than its array is not scanned.
        if (!array.pElements || aSizes[k] <= 0 || aSizes[k] > array.nCount) continue;
        const ENTITY_TYPE_ROW& row = s_aTypeRows[aTypes[k]];
        // Only the tail elements are compared by address, so a placed Give or Hurt is never taken
        // for a pooled one.
        for (int32_t i = array.nCount - aSizes[k]; i < array.nCount; ++i) {
            if (row.pfnAt(array.pElements, i) == pEntity) return true;
        }
    }
    return false;
}

CEntity* CEntitySet::GetPooledGive(int32_t nSector) {
    // Sector -1 maps to group 0, sector s to group s + 1.
    const int32_t g = nSector + 1;
    if (!m_ppGivePool || !m_pGiveCursors || g < 0 || g >= m_nGroupCount) return nullptr;
    // The cursor picks the slot and then wraps: at cursor 15 this returns slot g * 16 + 15 and
    // sets the cursor back to 0, so the 17th drop reuses the first entity.
    CEntity* pEntity = m_ppGivePool[g * ENTITY_GIVE_POOL_PER_GROUP + m_pGiveCursors[g]];
    if (++m_pGiveCursors[g] >= ENTITY_GIVE_POOL_PER_GROUP) m_pGiveCursors[g] = 0;
    return pEntity;
}

void CEntitySet::ResetPools() {
    if (!m_ppGivePool || !m_ppHurtPool) return;
    for (int32_t g = 0; g < m_nGroupCount; ++g) {
        for (int32_t k = 0; k < ENTITY_GIVE_POOL_PER_GROUP; ++k) {
            CEntityGive* pGive = static_cast<CEntityGive*>(m_ppGivePool[g * ENTITY_GIVE_POOL_PER_GROUP + k]);
            // Only Give entities are parked; Hurt pool entities just get their type and sector
            // back, and no ring cursor moves.
            pGive->Park();
            pGive->SetType(ENTITY_TYPE_GIVE);
            pGive->SetSector(g - 1);
        }
        for (int32_t k = 0; k < ENTITY_HURT_POOL_PER_GROUP; ++k) {
            CEntity* pHurt = m_ppHurtPool[g * ENTITY_HURT_POOL_PER_GROUP + k];
            pHurt->SetType(ENTITY_TYPE_HURT);
            pHurt->SetSector(g - 1);
        }
    }
}
