// LockedArea (type 19): a scene object that blocks the way until the character spends a key on it. Once
// unlocked it shrinks about its own centre, 0.02 of its size per step of at least 17 ms and only while
// near the view, and is then open (drawn no more). The contact code asks IsClosed and IsLocked and calls
// Unlock. No parameter block; the set marks every LockedArea transparent.
#ifndef ENT_LOCKED_AREA_H
#define ENT_LOCKED_AREA_H

#include <cstdint>

#include "game/entities/ent_base.h"

enum LOCKED_AREA_STATE_ENUM : uint8_t {
    LOCKED_AREA_LOCKED = 0,
    LOCKED_AREA_OPENING = 1,
    LOCKED_AREA_OPEN = 2,
};

inline constexpr uint64_t LOCKED_AREA_STEP_MS = 17;
inline constexpr float LOCKED_AREA_SCALE_STEP = 0.02f;

class CEntityLockedArea : public CEntity {
public:
    CEntityLockedArea();
    ~CEntityLockedArea() override;
    CEntityLockedArea& operator=(const CEntityLockedArea& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int Reset() override;
    int Update() override;
    // Object box and shadow box at the map's current frame against the view, the box against the near
    // frustum.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override;

    // Locked: starts opening now. Otherwise nothing.
    void Unlock();
    bool IsClosed() const { return m_nState != LOCKED_AREA_OPEN; }
    bool IsLocked() const { return m_nState == LOCKED_AREA_LOCKED; }
    uint8_t GetState() const { return m_nState; }
    float GetScale() const { return m_fScale; }

private:
    uint8_t m_nState;  // LOCKED_AREA_STATE_ENUM
    uint64_t m_nLastStep;
    float m_fScale;
};

#endif
