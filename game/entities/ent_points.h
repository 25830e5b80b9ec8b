// Markers: Spawn Point (type 2), Exit Point (type 3), Climb (type 4) and Teleport (type 5).
//
// A Spawn Point marks where the character starts or comes back; Doors and Teleports name one as their
// target. An Exit Point holds the title of the map it leads to. A Climb is an object the character can
// climb. A Teleport sends the character to its target Spawn Point, optionally as a pipe entrance, and can
// be invisible. Spawn and Exit Points are never drawn; Climb and Teleport draw their object at its set
// frame.
//
// Parameter blocks (packed little-endian): Spawn Point and Climb none. Exit Point, only with a map name of
// n bytes (terminator included): n u8, the name with its terminator, a zero byte (n + 2 bytes). Teleport,
// only with a target: n u8, the name with its terminator, a zero byte, invisible u8, pipe enter u8
// (n + 4 bytes). Names are read only when 1 <= n and 1 + n <= size; the flags only when the block holds
// them.
#ifndef ENT_POINTS_H
#define ENT_POINTS_H

#include <cstdint>

#include "game/entities/ent_base.h"

class CEntitySpawnPoint : public CEntity {
public:
    CEntitySpawnPoint();
    ~CEntitySpawnPoint() override;
    CEntitySpawnPoint& operator=(const CEntitySpawnPoint& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    const char* GetTypeName() override;
};

class CEntityExitPoint : public CEntity {
public:
    CEntityExitPoint();
    ~CEntityExitPoint() override;
    CEntityExitPoint& operator=(const CEntityExitPoint& other);

    // Frees the name, then the base Destroy.
    void Destroy() override;
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override;

    // The title of the map to load, or null.
    const char* GetMapName() const { return m_szMapName; }
    // Replaces the map name (null or empty: none). 1; 0 for a name of 255 characters or more; 17.
    int SetMapName(const char* szName);

private:
    uint8_t m_nMapNameLength;  // bytes, terminator included; 0 = none
    char* m_szMapName;         // owned
};

class CEntityClimb : public CEntity {
public:
    CEntityClimb();
    ~CEntityClimb() override;
    CEntityClimb& operator=(const CEntityClimb& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    int Draw() override;
    int DrawShadow() override;
    const char* GetTypeName() override;
};

class CEntityTeleport : public CEntity {
public:
    // All zero, no name, spawn index -1.
    CEntityTeleport();
    ~CEntityTeleport() override;
    CEntityTeleport& operator=(const CEntityTeleport& other);

    void Destroy() override;
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override;

    int32_t GetSpawnIndex() const { return m_nSpawnIndex; }
    void SetSpawnIndex(int32_t nIndex) { m_nSpawnIndex = nIndex; }
    const char* GetSpawnName() const { return m_szSpawnName; }
    // Replaces the target name (null or empty: none). 1; 0 for a name of 255 characters or more; 17.
    int SetSpawnName(const char* szName);
    uint8_t IsPipeEnter() const { return m_bPipeEnter; }
    uint8_t IsInvisible() const { return m_bInvisible; }

    uint8_t m_bInvisible;
    uint8_t m_bPipeEnter;

private:
    uint8_t m_nSpawnNameLength;
    char* m_szSpawnName;  // owned
    int32_t m_nSpawnIndex;
};

#endif
