// Switch (type 20) and Trigger (type 16): the entities through which a level runs the named events of its
// trigger script.
//
// A Switch is a scene object that attacks flip between off and on, at most once a second (and not within
// the first second after a reset); each flip runs its on or off event. Its object shows frame 0 while off,
// frame 1 while on. "Start on" is the state taken at each reset.
//   Block, 257 bytes: start on (u8), off event (128 bytes), on event (128 bytes), each terminated at its
//   last byte at the latest; any other size gives off and no events.
//
// A Trigger is an invisible area that runs one named event the first time the character touches it after
// a reset.
//   Block: name length n (u8, terminator counted), the name and its terminator, a zero byte. The name is
//   read only when 1 <= n and 1 + n <= the block's size.
#ifndef ENT_SWITCH_TRIGGER_H
#define ENT_SWITCH_TRIGGER_H

#include <cstdint>

#include "game/entities/ent_base.h"

inline constexpr int32_t SWITCH_EVENT_SIZE = 128;
inline constexpr uint16_t SWITCH_PARAMS_SIZE = 1 + 2 * SWITCH_EVENT_SIZE;
// A switch flips at most once in this many milliseconds.
inline constexpr uint64_t SWITCH_FLIP_WAIT_MS = 1000;

class CEntitySwitch : public CEntity {
public:
    CEntitySwitch();
    CEntitySwitch& operator=(const CEntitySwitch& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The 257-byte block: 1; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // The start state; the flip wait starts now. 1.
    int Reset() override;
    // Visible, shadow-visible and near-view from the object's boxes at its state's frame. 0 without a
    // drawable.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // ENTITY_MSG_HIT flips it (outside the flip wait) and runs the matching event. Always 1.
    int OnHit(int nMessage, int nValue, CVector3* pVector) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Switch"; }

    uint8_t IsOn() const { return m_bOn; }
    uint8_t IsStartOn() const { return m_bStartOn; }
    void SetStartOn(uint8_t bOn) { m_bStartOn = bOn; }
    const char* GetOffEvent() const { return m_szOffEvent; }
    const char* GetOnEvent() const { return m_szOnEvent; }
    // Frame of the object: 1 on, 0 off.
    int32_t GetFrame() const { return m_bOn ? 1 : 0; }

protected:
    uint8_t m_bStartOn;
    char m_szOffEvent[SWITCH_EVENT_SIZE];
    char m_szOnEvent[SWITCH_EVENT_SIZE];
    uint8_t m_bOn;
    uint64_t m_nLastToggle;  // ms; 0 = never
};

class CEntityTrigger : public CEntity {
public:
    CEntityTrigger() : m_nNameLength(0), m_szEvent(nullptr), m_bFired(0) {}
    ~CEntityTrigger() override;
    // Copies the base part, the name (a fresh copy) and the fired flag.
    CEntityTrigger& operator=(const CEntityTrigger& other);

    // Base Destroy, then the name is released.
    void Destroy() override;
    // Base Create and the name: 1; 17 when the name cannot be copied.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // n + 2 bytes with a name, else a null block of size 0: 1; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Armed again. 1.
    int Reset() override;
    // Visible and shadow-visible from the object's boxes at the map's frame; near-view 1. 0 without a
    // drawable.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // The first touch since the reset runs the event. 1.
    int OnTouch(int nValue) override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Trigger"; }

    const char* GetEvent() const { return m_szEvent; }
    uint8_t IsFired() const { return m_bFired; }

protected:
    uint8_t m_nNameLength;  // terminator counted; 0 = no event
    char* m_szEvent;        // owned
    uint8_t m_bFired;
};

#endif
