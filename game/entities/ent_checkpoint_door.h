// Two-loop animated markers: the Checkpoint (type 6) and the Door (type 9).
//
// Both play a "before" loop until the character first touches them and an "after" loop from then on,
// stepping at most one frame per 1/30 s and only while near the view. They animate their drawn object
// only: their collision maps never move. A Checkpoint changes once and stays changed until reset; a Door
// opens on a touch, stays open while touched and, without an after loop, closes by itself 15 steps after
// the last touch. A Door names a Spawn Point as its target (the set resolves the name to an index among
// its Spawn Points once every placement is built).
//
// Parameter blocks (packed little-endian): Checkpoint 18 bytes (before start, before end as i32, before
// loop u8, after start, after end as i32, after loop u8), read only when exactly 18 bytes are stored.
// Door: the same 18 bytes, requires key u8, spawn name length n u8 (terminator included), then when n > 0
// the name, its terminator and one more zero byte: 20 or 20 + n + 1 bytes. The fixed fields are read from
// a block of at least 20 bytes, the name only when 1 <= n and 20 + n <= size.
#ifndef ENT_CHECKPOINT_DOOR_H
#define ENT_CHECKPOINT_DOOR_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "game/entities/ent_base.h"

inline constexpr uint16_t CHECKPOINT_PARAMS_SIZE = 18;
inline constexpr uint16_t DOOR_PARAMS_FIXED_SIZE = 20;
// Steps after the last touch before a door without an after loop starts closing.
inline constexpr uint32_t DOOR_CLOSE_STEPS = 15;

// The frame ranges that Checkpoint and Door share.
struct ENTITY_LOOPS_TYPE {
    int32_t nBeforeStart;
    int32_t nBeforeEnd;
    uint8_t bBeforeLoop;
    int32_t nAfterStart;
    int32_t nAfterEnd;
    uint8_t bAfterLoop;
};

class CEntityCheckpoint : public CEntity {
public:
    CEntityCheckpoint();
    ~CEntityCheckpoint() override;
    CEntityCheckpoint& operator=(const CEntityCheckpoint& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    int Reset() override;
    int Update() override;
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    int OnTouch(int nValue) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override;

    int32_t GetFrame() const { return m_nFrame; }
    uint8_t IsReached() const { return m_bReached; }

    ENTITY_LOOPS_TYPE m_Loops;

private:
    int32_t m_nFrame;
    uint8_t m_bReached;
    CTimer m_StepClock;
};

class CEntityDoor : public CEntity {
public:
    // All zero, spawn index -1, no name.
    CEntityDoor();
    ~CEntityDoor() override;
    // The name is copied into a buffer of the target's own.
    CEntityDoor& operator=(const CEntityDoor& other);

    // Frees the name, then the base Destroy.
    void Destroy() override;
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    int Reset() override;
    int Update() override;
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    int OnTouch(int nValue) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override;

    int32_t GetSpawnIndex() const { return m_nSpawnIndex; }
    void SetSpawnIndex(int32_t nIndex) { m_nSpawnIndex = nIndex; }
    // The target Spawn Point's object name, or null.
    const char* GetSpawnName() const { return m_szSpawnName; }
    // Replaces the target name (null or empty: none). 1; 0 for a name of 255 characters or more; 17.
    int SetSpawnName(const char* szName);
    int32_t GetFrame() const { return m_nFrame; }
    uint8_t IsOpen() const { return m_bOpen; }

    ENTITY_LOOPS_TYPE m_Loops;
    uint8_t m_bRequiresKey;  // stored and edited; nothing reads it

private:
    uint8_t m_nSpawnNameLength;  // bytes of the name, terminator included; 0 = none
    char* m_szSpawnName;         // owned (core memory manager)
    int32_t m_nSpawnIndex;
    int32_t m_nFrame;
    uint8_t m_bOpen;
    uint32_t m_nCloseCount;
    CTimer m_StepClock;
};

#endif
