// Hurt (type 10) and Float (type 8): two passive areas whose effect on the character the contact code
// decides; the entities keep the settings, follow their scene object and draw.
//
// A Hurt holds a value and a hurt type (points of damage, a share of the character's maximum health, or
// a kill); its collision map follows the scene object's own animation while near the view. The set keeps
// 8 spare Hurt entities per sector group that nothing hands out.
//   Block, 5 bytes: value (f32), hurt type (u8); any other size gives 0.0 and Points.
//
// A Float is a column of rising bubbles that lifts the character: a rise speed and a suck-up flag for the
// contact code, and a particle system running the engine's Rise function from the bottom centre of the
// box up to the box's height plus the extension.
//   Block, 13 bytes: rise speed (f32), bubbles (u32), extension (f32), suck up (u8); any other size gives
//   0.05, 24, 0.0 and 1. A bubble count outside 1 .. 9999 gives 24.
#ifndef ENT_HURT_FLOAT_H
#define ENT_HURT_FLOAT_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "engine/render/vx_particles.h"
#include "game/entities/ent_base.h"

enum HURT_TYPE_ENUM : uint8_t {
    HURT_TYPE_POINTS = 0,
    HURT_TYPE_PERCENTAGE = 1,
    HURT_TYPE_AUTO_KILL = 2,
};

inline constexpr uint16_t HURT_PARAMS_SIZE = 5;
inline constexpr uint16_t FLOAT_PARAMS_SIZE = 13;
inline constexpr float FLOAT_DEFAULT_RISE_SPEED = 0.05f;
inline constexpr uint32_t FLOAT_DEFAULT_BUBBLES = 24;
inline constexpr uint32_t FLOAT_MAX_BUBBLES = 9999;
inline constexpr float FLOAT_BUBBLE_SIZE = 20.0f;
// Bubble steps: at most one per 1/60 s.
inline constexpr double FLOAT_STEP_SECONDS = 1.0 / 60.0;

class CEntityHurt : public CEntity {
public:
    CEntityHurt() : m_fValue(0.0f), m_nHurtType(HURT_TYPE_POINTS) {}
    // Copies the base part, the value and the type.
    CEntityHurt& operator=(const CEntityHurt& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The 5-byte block: 1; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // While near the view: the collision map follows the object at its set frame. 0 without a drawable.
    int Update() override;
    // Visible and shadow-visible from the object's boxes at its set frame; near-view 1. 0 without a drawable.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Hurt"; }

    float GetValue() const { return m_fValue; }
    uint8_t GetHurtType() const { return m_nHurtType; }

protected:
    float m_fValue;
    uint8_t m_nHurtType;  // HURT_TYPE_ENUM
};

class CEntityFloat : public CEntity {
public:
    // The defaults; an owned particle system (none when it cannot be had).
    CEntityFloat();
    ~CEntityFloat() override;
    // Copies the base part, the parameters, the rise settings and the box; the particles are copied into
    // the target's own system, which then runs on the target's settings.
    CEntityFloat& operator=(const CEntityFloat& other);

    // Base Destroy, then the particle system is released.
    void Destroy() override;
    // Base Create, the block, the rise settings and the particles: 1; 17 when the particle system cannot
    // be had.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    int Reset() override;
    // One particle step per 1/60 s while near the view: the step's result, else 1.
    int Update() override;
    // Visible and near-view from the object's box at the map's frame; shadow-visible 1. 0 without a
    // drawable. (The Particle Emitter and the Shooter cull the same way.)
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // The bubbles at the bottom centre of the box: 0 without a map; else 1.
    int Draw() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Float"; }

    float GetRiseSpeed() const { return m_fRiseSpeed; }
    uint8_t IsSuckUp() const { return m_bSuckUp; }
    uint32_t GetBubbles() const { return m_nBubbles; }
    float GetExtension() const { return m_fExtension; }
    const VX_PARTICLE_RISE_PARAMS& GetRiseSettings() const { return m_RiseSettings; }
    CParticleSystem* GetParticles() const { return m_pParticles; }
    const CAABB& GetBox() const { return m_Box; }

protected:
    // Gives the entity a particle system when it has none: false when it cannot be had.
    bool M_EnsureParticles();
    void M_FreeParticles();

    float m_fRiseSpeed;
    uint32_t m_nBubbles;
    float m_fExtension;
    uint8_t m_bSuckUp;
    CTimer m_ParticleTimer;
    CParticleSystem* m_pParticles;  // owned
    VX_PARTICLE_RISE_PARAMS m_RiseSettings;
    CAABB m_Box;
};

#endif
