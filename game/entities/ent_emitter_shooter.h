// Particle Emitter (type 12) and Shooter (type 18): entities that run one of the engine's five particle
// functions with a script typed by the level designer, drawn at the centre of their collision map's bounds
// (the scene object only marks the place) in the transparent pass.
//
// The Emitter is decoration: its sub-type is the function (0 .. 4; 255 or above 4: none, and it neither
// updates nor draws), and the effect restarts whenever all its particles have died. The Shooter always runs
// the "Shooter" function; its particles hurt the character: the contact code asks HitsBox and, on a hit,
// the damage through ENTITY_MSG_GET_DAMAGE.
//
// Parameter blocks (packed, little-endian):
//   Emitter: size (f32), count (u32, low 16 bits used), sprite (u8), blend (u8), script (rest of the block,
//   no terminator); 10 + script length bytes. Without a block of at least 10 bytes: size kept, count 64,
//   sprite 255, blend 4, empty script, sub-type 255.
//   Shooter: the same header, then damage (i32), then the script; 14 + script length bytes. Without a block
//   of at least 14 bytes: size kept, count 1, sprite 255, blend 4, damage 1; an empty script becomes the
//   Shooter function's default script.
// The script ends at the block's end or an earlier NUL. A sprite byte other than 0 .. 4 reads as 255
// (untextured points); a script too long for the 16-bit size is not saved (result 0).
#ifndef ENT_EMITTER_SHOOTER_H
#define ENT_EMITTER_SHOOTER_H

#include <cstdint>

#include "core/vxc_string.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_particles.h"
#include "game/entities/ent_base.h"

inline constexpr uint8_t PARTICLE_SPRITE_POINTS = 255;
inline constexpr uint8_t PARTICLE_NO_FUNCTION = 255;
inline constexpr uint8_t PARTICLE_FUNCTION_COUNT = 5;
inline constexpr uint16_t EMITTER_PARAMS_HEADER = 10;
inline constexpr uint16_t SHOOTER_PARAMS_HEADER = 14;
// Particle steps: at most one per 1/60 s.
inline constexpr double PARTICLE_STEP_SECONDS = 1.0 / 60.0;

// What the Emitter and the Shooter share: the particle settings, the script, the system and the function's
// parameter record (owned; a block of the core memory manager).
class CEntityParticleHost : public CEntity {
public:
    CEntityParticleHost(float fSize, uint16_t nCount);
    ~CEntityParticleHost() override;

    // Base Destroy, then the function parameters are freed (not ready).
    void Destroy() override;
    // The system restarts and the step timer with it. 1.
    int Reset() override;
    // Visible and near-view from the object's box at the map's frame; shadow-visible 1. 0 without a
    // drawable.
    int Cull(const CFrustum* pView, const CFrustum* pNear) override;
    // 1 when not ready or without particles; 0 without a drawable; the particles at the centre of the
    // collision map's bounds when visible; 1.
    int Draw() override;

    float GetSize() const { return m_fSize; }
    uint16_t GetCount() const { return m_nCount; }
    uint8_t GetSprite() const { return m_nSprite; }
    uint8_t GetBlend() const { return m_nBlend; }
    const char* GetScript() const;
    uint8_t IsReady() const { return m_bReady; }
    const CParticleSystem& GetParticles() const { return m_Particles; }
    CParticleSystem* GetParticleSystem() { return &m_Particles; }
    const void* GetFunctionParams() const { return m_pFuncParams; }
    uint16_t GetFunctionParamSize() const { return m_nFuncParamSize; }

    // Setters for the editor (no checks; M_Setup makes them take effect). A sprite other than 0 .. 4 is
    // stored as 255.
    void SetSize(float f) { m_fSize = f; }
    void SetCount(uint16_t n) { m_nCount = n; }
    void SetSprite(uint8_t n);
    void SetBlend(uint8_t n) { m_nBlend = n; }
    // 1; 17 out of memory (empty script).
    int SetScript(const char* szScript);

    // The centre of the current collision map's bounds, where the particles are drawn.
    CVector3 GetOrigin() const;

protected:
    // Copies the shared fields and the system; the target gets its own copy of the function parameters.
    void M_CopyFrom(const CEntityParticleHost& other);
    // Reads the common header (the caller checked the size) and the script from nScriptAt to the end.
    void M_ReadHeader(const uint8_t* pBlock, uint32_t nSize, uint32_t nScriptAt);
    // Writes the header and the script after nHeader bytes: 1; 0 too long; 3; 17.
    int M_Save(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize, uint16_t nHeader, const int32_t* pDamage);
    // Sets the function up: parameters, system settings, script, callbacks; ready = 1. An unknown function
    // leaves it not ready with no callbacks.
    void M_SetupFunction(uint8_t nFunction);
    void M_FreeFunctionParams();
    // One step per 1/60 s while ready and near; restarts the effect when every particle died. 1.
    int M_Step();

    float m_fSize;
    uint16_t m_nCount;
    uint8_t m_nSprite;  // 0 .. 4, or 255 points
    uint8_t m_nBlend;   // 1 none, 2 alpha, 4 screen
    CString m_Script;
    CParticleSystem m_Particles;
    void* m_pFuncParams;  // owned
    uint16_t m_nFuncParamSize;
    uint8_t m_bReady;
    CTimer m_StepTimer;
};

class CEntityParticleEmitter : public CEntityParticleHost {
public:
    // Size 10.0, count 64, sprite 255, blend 4, empty script, not ready, sub-type 255.
    CEntityParticleEmitter();
    CEntityParticleEmitter& operator=(const CEntityParticleEmitter& other);

    // Base Create (its failure returned), the block or the defaults, setup, transparent. 1.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The 10 + script length block: 1; 0 too long; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Transparent again; one particle step per 1/60 s while ready and near (never with sub-type 255). 1.
    int Update() override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    void EditorGenerateDefaults(PLAT_HWND hDialog, int nSubType) override;
    const char* GetTypeName() override { return "Particle Emitter"; }
    uint8_t GetSubTypeCount() override { return PARTICLE_FUNCTION_COUNT; }
    // The particle function's name.
    const char* GetSubTypeName(int nIndex) override;

    // Sets the function of the sub-type up again (what the editor's apply does after storing the values).
    void M_Setup();
};

class CEntityShooter : public CEntityParticleHost {
public:
    // Size 100.0, count 1, sprite 255, blend 4, damage 1, empty script, not ready, sub-type 0.
    CEntityShooter();
    CEntityShooter& operator=(const CEntityShooter& other);

    // Base Create (its failure returned), the block or the defaults, the default script when empty, setup,
    // transparent. 1.
    int Create(const VMP_ENTITY_TYPE* pRecord) override;
    // The 14 + script length block: 1; 0 too long; 3 null pointer; 17 out of memory.
    int SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) override;
    // Transparent again; one particle step per 1/60 s while ready and near. 1.
    int Update() override;
    // ENTITY_MSG_GET_DAMAGE gives the damage; every other message 1.
    int OnHit(int nMessage, int nValue, CVector3* pVector) override;
    int EditorCreatePanel(PLAT_HWND hPanel) override;
    int EditorApply(PLAT_HWND hPanel) override;
    void EditorDestroyPanel(PLAT_HWND hPanel) override;
    const char* GetTypeName() override { return "Shooter"; }

    // True when ready and some particle in use (alive or not) lies in the box, measured from the centre of
    // the collision map's bounds.
    bool HitsBox(const CAABB& box) const;
    int32_t GetDamage() const { return m_nDamage; }
    void SetDamage(int32_t n) { m_nDamage = n; }

    // Sets the Shooter function up again (what the editor's apply does after storing the values).
    void M_Setup();

protected:
    int32_t m_nDamage;
};

#endif
