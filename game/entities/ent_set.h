// CEntitySet: every entity of the loaded map, built from the map data's placement records and the map's
// scene model, and written back into placement records when the map is saved. The game map embeds one.
//
// The set owns one array per entity type (types 1 to 20), each holding that type's entities by value, and
// a list of all entities in type order (type 1 first; within a type the placements in map-data order,
// then for Give and Hurt the pool entities). An entity's index in that list is what the draw lists and the
// entity editor use. For every sector group (group 0 = outside all sectors, group s + 1 = sector s) the set
// keeps 16 spare Give entities, handed out in a ring of 16 to enemies that drop items, and 8 spare Hurt
// entities; the pool entities are the last elements of the Give and Hurt arrays. Everything is allocated
// once per build; nothing is allocated while the game runs.
//
// An object of the scene is an entity when its name ends with a type tag ("floor01%pf"); see
// G_GetEntityTypeByName. Result codes: 1 ok, 0 a placement could not be written, 3 bad argument, 10 not
// built, 17 out of memory.
#ifndef ENT_SET_H
#define ENT_SET_H

#include <cstdint>

#include "game/entities/ent_base.h"

class CFrustum;
class CModel;
struct VMP_FILE_TYPE;
struct VMP_ENTITY_TYPE;

inline constexpr int32_t ENTITY_GIVE_POOL_PER_GROUP = 16;
inline constexpr int32_t ENTITY_HURT_POOL_PER_GROUP = 8;

class CEntitySet {
public:
    // Empty: every field zero, not built.
    CEntitySet();
    CEntitySet(const CEntitySet&) = delete;
    ~CEntitySet();
    // M_Clear, M_Copy from the other set, built = 1.
    CEntitySet& operator=(const CEntitySet& other);

    // Builds the set from the map data and the scene model (a built set is freed first). 1; 3 for a null
    // argument or a negative sector count; 17 out of memory; else the first failing entity Create's result.
    // A failed build leaves the set unbuilt.
    int CreateFromVMP(const VMP_FILE_TYPE* pData, CModel* pModel);
    // Fills the map data's placement count and a fresh array of placement records from the entities that
    // are not pooled, in list order (the map data owns them afterwards; its old array is not released).
    // 1; 0 when a record cannot be written; 3 null argument; 17 out of memory.
    int SaveToVMP(VMP_FILE_TYPE* pData);
    // One placement record from an entity (fresh copies of name, cells, slope points and parameters).
    // 1; 0 for an entity without model or object name, a name longer than 255 characters or a failing
    // SaveParams; 3 null argument; 17 out of memory.
    int M_WritePlacement(CEntity* pEntity, VMP_ENTITY_TYPE* pRecord);
    // M_Clear, then not built.
    void Free();
    // Destroys every entity in place and releases every array; the set is empty.
    void M_Clear();
    // Copies the other set's header, ring cursors and per-type arrays (entity by entity, through each
    // type's assignment); the list and the pools are rebuilt in the same order.
    int M_Copy(const CEntitySet& other);

    bool IsBuilt() const { return m_bBuilt != 0; }
    int32_t GetCount() const { return m_nCount; }
    // Entity i of the all-entities list; null when i is negative or not below the count.
    CEntity* GetEntity(int32_t i) const;
    int32_t GetGroupCount() const { return m_nGroupCount; }
    // Number of entities of a type (1 to 20), pools included; 0 for any other code.
    int32_t GetTypeCount(int32_t nType) const;
    // Entity i of a type's array (placement order, then pool); null out of range.
    CEntity* GetTypeEntity(int32_t nType, int32_t i) const;
    // Index among the Spawn Points (type 2, in placement order) of the first whose scene object name
    // equals the name; -1 when none does or for a null name.
    int32_t FindSpawnPoint(const char* szName) const;

    // Broadcasts, in list order, when the set is built and has entities.
    void CullAll(const CFrustum* pView, const CFrustum* pNear);
    void ResetAll();
    // Runs inside the world's busy bracket: a trigger fired during an update never frees the map under it.
    void UpdateAll();
    // 10 not built; 0 empty; 3 index outside 0 .. count - 1; else DrawShadow (bShadow) or Draw's result.
    int DrawEntity(int32_t nIndex, uint8_t bShadow);

    // True when the pointer is one of the Give or Hurt pool entities.
    bool IsPooled(const CEntity* pEntity) const;
    // The next pooled Give of the sector's group (sector -1 = outside all sectors), in a ring of 16; null
    // for a sector outside -1 .. sector count - 1 or an unbuilt set.
    CEntity* GetPooledGive(int32_t nSector);
    // Parks every pooled Give (no item, box far away) and restores the type and sector of all pool
    // entities; the ring cursors keep their positions.
    void ResetPools();

private:
    // Per-type storage: the raw array (elements constructed in place) and the element count.
    struct TYPE_ARRAY_TYPE {
        void* pElements;
        int32_t nCount;
    };

    // Resolves the Spawn Point targets of Doors and Teleports against this set.
    void M_ResolveTargets();

    uint8_t m_bBuilt;
    int32_t m_nCount;
    CEntity** m_ppEntities;
    CEntity** m_ppGivePool;
    CEntity** m_ppHurtPool;
    int32_t m_nGivePoolSize;
    int32_t m_nHurtPoolSize;
    int32_t* m_pGiveCursors;
    int32_t* m_pHurtCursors;
    int32_t m_nGroupCount;
    int32_t m_anTypeCounts[ENTITY_TYPE_COUNT];
    TYPE_ARRAY_TYPE m_aTypes[ENTITY_TYPE_COUNT];
};

// Type code of a scene object name by its tag ("*%pf" Platform ... "*%sw" Switch, tried in code order,
// the first match wins); 0 for a null name or no tag.
uint32_t G_GetEntityTypeByName(const char* szName);

#endif
