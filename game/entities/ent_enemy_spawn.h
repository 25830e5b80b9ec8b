// Enemy Spawn (type 15): the host of one enemy of one of the 16 enemy kinds.
//
// The host knows nothing of a kind's behaviour. Its sub-type byte is the kind (0 .. 15; 255 = none), and the
// enemy binding (the services table's pfnBindEnemyKind) fills the host's ten kind callbacks and attaches a
// kind data record that the host owns from then on (freed through pfnFreeEnemyData). Every virtual operation
// that concerns the enemy forwards to its callback and gives 1 when that callback is null. The host adds
// what all kinds share: respawn after a kill, the item drop when an enemy dies, the "OnKill" binds of its
// scene object, a body collision map the kind's Spawn builds, a per-entity clock and the parameter block.
//
// Parameter block (packed, little-endian), 28 bytes plus the text length:
//   0 spawn distance (f32), 4 respawn (u8), 5 reserved (u32, always 0), 9 respawn delay in ms (u64),
//   17 drops item (u8), 18 fixed item (u32: 0 random, 1 the item id), 22 item id (u32),
//   26 text length (u16, terminator included; 0 = empty text), 28 the text and its terminator.
// A block shorter than 28 bytes, or none, gives the defaults of construction and sub-type 255.
#ifndef ENT_ENEMY_SPAWN_H
#define ENT_ENEMY_SPAWN_H

#include <cstdint>

#include "core/vxc_string.h"
#include "core/vxc_timer.h"
#include "game/entities/ent_base.h"
#include "game/world/world_collision.h"

class CEntityEnemySpawn;
class CFrustum;

inline constexpr uint16_t ENEMY_SPAWN_PARAMS_HEADER = 28;
inline constexpr uint8_t ENEMY_SPAWN_NO_KIND = 255;
inline constexpr uint8_t ENEMY_SPAWN_KIND_COUNT = 16;
inline constexpr float ENEMY_SPAWN_DEFAULT_DISTANCE = 10.0f;
// The Chest kind, and the state in which a Chest is dying.
inline constexpr uint8_t ENEMY_SPAWN_CHEST_KIND = 3;
inline constexpr uint32_t ENEMY_SPAWN_DYING_STATE = 5;
// The random drop draws r from 0 to this bound inclusive.
inline constexpr uint32_t ENEMY_DROP_DRAW_MAX = 5000;

// The ten callbacks of an enemy kind, in binding order. Each takes the hosting entity first and gives an int
// result (ShotHit's is ignored). A kind that needs no routine for a slot binds a do-nothing routine of that
// slot's exact type; a null slot makes the host's operation give 1 and do nothing else.
struct ENEMY_FUNCS_TYPE {
    // Places the enemy at its start (state 0, full hit points): Reset, a due respawn, EditorApply.
    int (*pfnSpawn)(CEntityEnemySpawn* pHost);
    int (*pfnRelease)(CEntityEnemySpawn* pHost);
    // Once per world tick, in view or not.
    int (*pfnUpdate)(CEntityEnemySpawn* pHost);
    int (*pfnSignal)(CEntityEnemySpawn* pHost, int nSignal);
    // Either frustum may be null.
    int (*pfnCull)(CEntityEnemySpawn* pHost, const CFrustum* pView, const CFrustum* pNear);
    // ENTITY_MESSAGE_ENUM; the vector may be null. ENTITY_MSG_HIT gives 0 when the hit killed the enemy.
    int (*pfnMessage)(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3* pVector);
    int (*pfnTouch)(CEntityEnemySpawn* pHost, int nValue);
    int (*pfnDraw)(CEntityEnemySpawn* pHost);
    int (*pfnDrawShadow)(CEntityEnemySpawn* pHost);
    int (*pfnShotHit)(CEntityEnemySpawn* pHost, int nValue);
};

// The source of the random drop's number r (0 .. ENEMY_DROP_DRAW_MAX). The game's source seeds a generator
// from the clock for each drop; tests put a fixed r in. Null puts the game's source back.
typedef uint32_t (*ENEMY_DROP_DRAW_FUNC)();
void G_SetEnemyDropDraw(ENEMY_DROP_DRAW_FUNC pfnDraw);
// The item a random drop gives for r: Star, Red Potion, Golden Star, Purple Potion or Mindstone by band,
// 255 (none) outside the bands.
uint8_t G_EnemyDropItemForDraw(uint32_t r);

class CEntityEnemySpawn : public CEntity {
public:
    // State, frame, next frame time 0; no respawn pending; callbacks and kind data null; not stompable;
    // spawn distance 10.0; no respawn, delay 0, no drop, random item 0; empty text; sub-type 255.
    CEntityEnemySpawn();
    // Releases the kind (its Release callback) and frees the kind data record.
    ~CEntityEnemySpawn() override;
    // Copies the base part, state, frame, next frame time, respawn time, can-be-stomped, every stored
    // parameter and the text. The target never shares the source's kind data record: it releases and frees
    // its own (with its own kind's callbacks) and, when the source has a kind, binds its own from the copied
    // sub-type and text (and loads its profile).
    // The body collision map and the clock are not copied.
    CEntityEnemySpawn& operator=(const CEntityEnemySpawn& other);

    // Releases the kind and frees the kind data record, then the base Destroy.
    void Destroy() override;
    // Base Create (3 null record; its failure returned), releases the kind and frees the kind data, reads the block (or the
    // defaults and sub-type 255), binds the kind and loads its profile. 1 whatever the binding gave.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The block of 28 + text length bytes: 1; 3 null pointer; 17 out of memory (null block, size 0).
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Restarts the clock, then Spawn (a pending respawn stays pending).
    int Reset() override;
    int Release() override;
    // A respawn time strictly passed: cleared, then Spawn instead of Update (Update when Spawn is null).
    // Otherwise Update.
    int Update() override;
    int Signal(int nSignal) override;
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // Forwards to Message.
    int OnHit(int nMessage, int nValue, CVector3* pVector) override;
    int OnTouch(int nValue) override;
    // 1 without drawing while not visible; else Draw.
    int Draw() override;
    // DrawShadow, visible or not.
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    void EditorGenerateDefaults(PLAT_HWND hDialog, int nSubType) override;
    const char* GetTypeName() override { return "Enemy Spawn"; }
    uint8_t GetSubTypeCount() override { return ENEMY_SPAWN_KIND_COUNT; }
    // The enemy kind's display name.
    const char* GetSubTypeName(int nIndex) override;

    // Calls the ShotHit callback when bound.
    void ShotHit(int nValue);
    // When the enemy drops items: the fixed item or a random one by band, put into the next pooled Give of
    // the sector at the position. Nothing without a loaded map, an item or a pooled Give.
    void DropItem(int32_t nSector, const CVector3& position);
    // Schedules the respawn (or clears it) and fires the "OnKill" binds of the scene object's name.
    void OnKilled();

    // ----- Accessors for the kinds, the binding and the contact code -----

    uint8_t GetKind() const { return m_nSubType; }
    // A Chest is a floor for falling bodies until it is dying.
    bool IsChestFloor() const { return m_nSubType == ENEMY_SPAWN_CHEST_KIND && m_nState != ENEMY_SPAWN_DYING_STATE; }
    uint32_t GetState() const { return m_nState; }
    void SetState(uint32_t nState) { m_nState = nState; }
    uint32_t GetFrame() const { return m_nFrame; }
    void SetFrame(uint32_t nFrame) { m_nFrame = nFrame; }
    double GetNextFrameTime() const { return m_fNextFrameTime; }
    void SetNextFrameTime(double fTime) { m_fNextFrameTime = fTime; }
    uint8_t CanBeStomped() const { return m_bCanBeStomped; }
    void SetCanBeStomped(uint8_t bOn) { m_bCanBeStomped = bOn; }
    // The entity clock, restarted by Reset.
    CTimer* GetTimer() { return &m_Clock; }
    // The scratch collision map the kind's Spawn builds from the body parts.
    CCollisionMap* GetBodyCollisionMap() { return &m_BodyMap; }
    // The ten callbacks; the binding fills them.
    ENEMY_FUNCS_TYPE* GetFuncs() { return &m_Funcs; }
    const ENEMY_FUNCS_TYPE* GetFuncs() const { return &m_Funcs; }
    // The kind data record (owned; a block of the core memory manager), null when none. The binding sets
    // it, pfnFreeEnemyData frees it and sets it back to null.
    void* GetKindData() const { return m_pKindData; }
    void SetKindData(void* pData) { m_pKindData = pData; }

    // The stored parameters.
    uint64_t GetRespawnTime() const { return m_nRespawnTime; }
    void SetRespawnTime(uint64_t nMilliseconds) { m_nRespawnTime = nMilliseconds; }
    float GetSpawnDistance() const { return m_fSpawnDistance; }
    void SetSpawnDistance(float f) { m_fSpawnDistance = f; }
    uint8_t IsRespawn() const { return m_bRespawn; }
    void SetRespawn(uint8_t bOn) { m_bRespawn = bOn; }
    uint64_t GetRespawnDelay() const { return m_nRespawnDelay; }
    void SetRespawnDelay(uint64_t nMilliseconds) { m_nRespawnDelay = nMilliseconds; }
    uint8_t IsDropsItem() const { return m_bDropsItem; }
    void SetDropsItem(uint8_t bOn) { m_bDropsItem = bOn; }
    uint32_t GetFixedItem() const { return m_nFixedItem; }
    void SetFixedItem(uint32_t n) { m_nFixedItem = n; }
    uint32_t GetItemId() const { return m_nItemId; }
    void SetItemId(uint32_t n) { m_nItemId = n; }
    // The enemy parameter text (never null).
    const char* GetParamText() const;
    // Replaces the text (null: empty). 1; 17 out of memory.
    int SetParamText(const char* szText);

    // Releases the kind and frees its record, binds the kind of the sub-type and loads its profile (what
    // EditorApply does after storing the values): the binding's result.
    int M_Rebind();

protected:
    void M_ResetFields();
    // With a kind record: the bound Release callback first (a kind lets go of its touch point and particles
    // while its record is still there), then pfnFreeEnemyData. Nothing without a record.
    void M_FreeKindData();

    uint32_t m_nState;
    uint32_t m_nFrame;
    double m_fNextFrameTime;
    uint64_t m_nRespawnTime;  // ms on the timer service's clock; 0 = none pending
    ENEMY_FUNCS_TYPE m_Funcs;
    void* m_pKindData;  // owned
    CCollisionMap m_BodyMap;
    uint8_t m_bCanBeStomped;
    CTimer m_Clock;
    float m_fSpawnDistance;
    uint8_t m_bRespawn;
    uint32_t m_nReserved;
    uint64_t m_nRespawnDelay;
    uint8_t m_bDropsItem;
    uint32_t m_nFixedItem;
    uint32_t m_nItemId;
    CString m_Text;
};

#endif
