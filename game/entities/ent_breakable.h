// Breakable (type 13): a scene object that attacks destroy. Each hit that leaves it standing makes it blink
// dark for 200 ms (dark and normal alternating every 50 ms) and throws a burst of chunk particles from the
// hit point in the hit's direction; the hit that takes its last hit points makes it vanish in rising dust
// and fires the "OnDestroy" binds of its object. A destroyed Breakable is neither solid nor a floor.
//
// Block, 16 bytes: chunk count (u16), chunk scale (f32), chunk sprite (u8, 0 .. 4; 5 or more gives 0),
// dust on (u8), dust count (u16), dust scale (f32), hit points (u16); any other size gives the defaults
// 4, 10.0, 0, 1, 4, 10.0, 1.
#ifndef ENT_BREAKABLE_H
#define ENT_BREAKABLE_H

#include <cstdint>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_particles.h"
#include "game/entities/ent_base.h"

enum BREAKABLE_STATE_ENUM : uint8_t {
    BREAKABLE_INTACT = 0,
    BREAKABLE_BLINKING = 1,
    BREAKABLE_DESTROYED = 2,
};

inline constexpr uint16_t BREAKABLE_PARAMS_SIZE = 16;
inline constexpr uint64_t BREAKABLE_BLINK_MS = 200;
inline constexpr uint64_t BREAKABLE_BLINK_TOGGLE_MS = 50;
// The switch of the dark blink options (the map's hurt flash carries it too).
inline constexpr uint32_t BREAKABLE_BLINK_FLAG = 0x100;
inline constexpr float BREAKABLE_BLINK_SHADE = 0.25f;

class CEntityBreakable : public CEntity {
public:
    // The defaults, both particle systems set up.
    CEntityBreakable();
    // Copies every field and both particle systems, which then run on the target's own settings.
    CEntityBreakable& operator=(const CEntityBreakable& other);

    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The 16-byte block: 1; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Whole again: full hit points, intact, fresh blink options from the map's draw options. 1.
    int Reset() override;
    // While near the view: the blink and the chunk burst, or the dust once destroyed. 0 without a drawable.
    int Update() override;
    // Visible, shadow-visible and near-view from the object's boxes at the map's frame. 0 without a
    // drawable. (The LockedArea culls the same way.)
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // ENTITY_MSG_HIT_POSITION keeps the hit position; ENTITY_MSG_HIT takes damage while intact. Always 1.
    // A null vector leaves the hit position and the chunk velocities as they are.
    int OnHit(int nMessage, int nValue, CVector3* pVector) override;
    int Draw() override;
    int DrawShadow() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Breakable"; }

    uint8_t IsUnbroken() const { return m_nState != BREAKABLE_DESTROYED ? 1 : 0; }
    uint8_t GetState() const { return m_nState; }
    uint8_t IsDark() const { return m_bDark; }
    int32_t GetHitPoints() const { return m_nCurrentHitPoints; }
    uint16_t GetMaxHitPoints() const { return m_nHitPoints; }
    uint8_t IsDustOn() const { return m_bDustOn; }
    uint8_t AreChunksDone() const { return m_bChunksDone; }
    uint8_t IsDustDone() const { return m_bDustDone; }
    const CVector3& GetHitPosition() const { return m_vHitPosition; }
    const VX_PARTICLE_EXPLODE_PARAMS& GetChunkSettings() const { return m_ChunkSettings; }
    const VX_PARTICLE_RISE_PARAMS& GetDustSettings() const { return m_DustSettings; }
    const VX_DRAW_OPTIONS_TYPE& GetBlinkOptions() const { return m_BlinkOptions; }
    const CParticleSystem& GetChunks() const { return m_Chunks; }
    const CParticleSystem& GetDust() const { return m_Dust; }

protected:
    void M_BindParticles();
    void M_ApplyCounts();

    uint16_t m_nChunkCount;
    float m_fChunkScale;
    uint8_t m_nChunkSprite;
    uint8_t m_bDustOn;
    uint16_t m_nDustCount;
    float m_fDustScale;
    uint16_t m_nHitPoints;
    VX_DRAW_OPTIONS_TYPE m_BlinkOptions;
    int32_t m_nCurrentHitPoints;
    uint8_t m_nState;  // BREAKABLE_STATE_ENUM
    uint64_t m_nBlinkEnd;
    uint64_t m_nLastToggle;
    uint8_t m_bDark;
    uint8_t m_bChunksDone;
    uint8_t m_bDustDone;
    CVector3 m_vHitPosition;
    CParticleSystem m_Chunks;
    CParticleSystem m_Dust;
    VX_PARTICLE_EXPLODE_PARAMS m_ChunkSettings;
    VX_PARTICLE_RISE_PARAMS m_DustSettings;
};

#endif
