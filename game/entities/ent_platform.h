// Movers: the Platform (type 1) and the Bounce (type 11).
//
// Both play the key-frame animation of their scene object between a start and an end frame, moving their
// collision map and slope with it, with the same loop, rewind and start-on-touch rules. The Platform steps
// one frame per world tick (no clock of its own) and carries a bound character by its last step
// (translation minus previous translation); the Bounce steps at most one frame per 1/30 s on its own clock
// and launches the character with its velocity up to its peak.
//
// Parameter blocks (packed little-endian): Platform 18 bytes (start, end, rewind wait as i32; loop, start
// on hit, rewind, bind mode, top only, process on create as u8), read when at least 17 bytes are stored
// (the last byte only when 18 are); Bounce 23 bytes (start, end, rewind wait as i32; loop, start on hit,
// rewind as u8; peak, velocity as f32), read only when exactly 23 bytes are stored.
#ifndef ENT_PLATFORM_H
#define ENT_PLATFORM_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "game/entities/ent_base.h"

// How a platform carries the character (read by the contact code).
enum PLATFORM_BIND_ENUM : uint8_t {
    PLATFORM_BIND_NONE = 0,
    PLATFORM_BIND_STICKY = 1,
    PLATFORM_BIND_SLIPPERY = 2,
};

inline constexpr uint16_t PLATFORM_PARAMS_SIZE = 18;
inline constexpr uint16_t BOUNCE_PARAMS_SIZE = 23;
// Updates always held at the end frame before a rewind.
inline constexpr uint32_t MOVER_MIN_END_HOLD = 3;

class CEntityPlatform : public CEntity {
public:
    // All zero except process on create and processing (1).
    CEntityPlatform();
    ~CEntityPlatform() override;
    CEntityPlatform& operator=(const CEntityPlatform& other);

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

    CVector3& GetTranslation(CVector3& out) const { return out = m_vTranslation; }
    CVector3& GetPrevTranslation(CVector3& out) const { return out = m_vPrevTranslation; }
    int32_t GetFrame() const { return m_nFrame; }
    bool IsMoving() const { return m_nStartFrame != m_nEndFrame; }
    uint8_t GetBindMode() const { return m_nBindMode; }
    uint8_t IsTopOnly() const { return m_bTopOnly; }
    // Run mode from frame a to frame b (both 0 or more), until the next Reset.
    void RunFrames(int32_t a, int32_t b);
    void StartProcessing() { m_bProcessing = 1; }
    void StopProcessing() { m_bProcessing = 0; }
    uint8_t IsProcessing() const { return m_bProcessing; }

    // Parameters (the editor's fields).
    int32_t m_nStartFrame;
    int32_t m_nEndFrame;
    int32_t m_nRewindWait;
    uint8_t m_bLoop;
    uint8_t m_bStartOnHit;
    uint8_t m_bRewind;
    uint8_t m_nBindMode;  // PLATFORM_BIND_ENUM
    uint8_t m_bTopOnly;
    uint8_t m_bProcessOnCreate;

private:
    // Moves to the frame: the translation key and the matrix (frame 0 when the frame has none). 1; 0 when
    // the object has no matrix or no translation key there.
    int M_StepTo(int32_t nFrame, int32_t nOldFrame);
    void M_ClearPlayState();

    CVector3 m_vTranslation;
    CVector3 m_vPrevTranslation;
    int32_t m_nFrame;
    uint8_t m_bTouched;
    uint32_t m_nTouchedEndCount;
    uint32_t m_nFreeEndCount;
    uint8_t m_bRewinding;
    uint8_t m_bProcessing;
    uint8_t m_bRunMode;
    int32_t m_nRunFrom;
    int32_t m_nRunTo;
};

class CEntityBounce : public CEntity {
public:
    // All zero, the step clock started.
    CEntityBounce();
    ~CEntityBounce() override;
    CEntityBounce& operator=(const CEntityBounce& other);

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

    float GetPeak() const { return m_fPeak; }
    float GetVelocity() const { return m_fVelocity; }
    // True for equal start and end frames; otherwise false at the end frame without loop and while
    // rewinding, else true.
    bool IsReady() const;
    int32_t GetFrame() const { return m_nFrame; }
    CVector3& GetTranslation(CVector3& out) const { return out = m_vTranslation; }
    CVector3& GetPrevTranslation(CVector3& out) const { return out = m_vPrevTranslation; }

    int32_t m_nStartFrame;
    int32_t m_nEndFrame;
    int32_t m_nRewindWait;
    uint8_t m_bLoop;
    uint8_t m_bStartOnHit;
    uint8_t m_bRewind;
    float m_fPeak;
    float m_fVelocity;

private:
    void M_ClearPlayState();

    CVector3 m_vTranslation;
    CVector3 m_vPrevTranslation;
    int32_t m_nFrame;
    uint8_t m_bTouched;
    uint32_t m_nTouchedEndCount;
    uint32_t m_nFreeEndCount;
    uint8_t m_bRewinding;
    CTimer m_StepClock;
};

#endif
