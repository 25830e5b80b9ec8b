// Particle Emitter and Shooter: their blocks, setting a particle function up, stepping, culling, drawing and
// the Shooter's hit test.
#include "game/entities/ent_emitter_shooter.h"

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_model.h"
#include "engine/vx_api.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_services.h"
#include "game/shell/shell_log.h"
#include "game/world/world_map.h"

namespace {

// Defaults used by the constructors and by Create when the record has no usable block.
constexpr float EMITTER_DEFAULT_SIZE = 10.0f;
constexpr uint16_t EMITTER_DEFAULT_COUNT = 64;
constexpr float SHOOTER_DEFAULT_SIZE = 100.0f;
constexpr uint16_t SHOOTER_DEFAULT_COUNT = 1;
constexpr int32_t SHOOTER_DEFAULT_DAMAGE = 1;
constexpr uint8_t DEFAULT_BLEND = 4;
constexpr uint32_t MAX_BLOCK = 65535;
// Buffer size for the Shooter function's generated default script.
constexpr int DEFAULT_SCRIPT_SIZE = 512;

// A sprite at or past ENTITY_SPRITE_COUNT becomes the untextured-points value, so only valid
// sprite indices or 255 are kept, and 255 stays 255.
uint8_t CheckedSprite(uint8_t n) { return n < ENTITY_SPRITE_COUNT ? n : PARTICLE_SPRITE_POINTS; }

}  // namespace

// ===== Shared =====

CEntityParticleHost::CEntityParticleHost(float fSize, uint16_t nCount)
    : m_fSize(fSize),
      m_nCount(nCount),
      m_nSprite(PARTICLE_SPRITE_POINTS),
      m_nBlend(DEFAULT_BLEND),
      m_pFuncParams(nullptr),
      m_nFuncParamSize(0),
      m_bReady(0) {
    // Started at construction, so the first step waits one full step period.
    m_StepTimer.Reset(0);
}

CEntityParticleHost::~CEntityParticleHost() { M_FreeFunctionParams(); }

void CEntityParticleHost::M_FreeFunctionParams() {
    // The system never keeps a pointer to a freed record.
    m_Particles.SetFuncSettings(nullptr);
    m_Particles.SetResetFunc(nullptr);
    m_Particles.SetProcessFunc(nullptr);
    G_GetMemoryManager()->Free(m_pFuncParams);
    m_pFuncParams = nullptr;
    m_nFuncParamSize = 0;
    // Ready drops to 0, so M_Step, Draw, Reset and HitsBox leave the system alone until it is set
    // up again.
    m_bReady = 0;
}

// The base Destroy runs first; the function record is freed after it.
void CEntityParticleHost::Destroy() {
    CEntity::Destroy();
    M_FreeFunctionParams();
}

void CEntityParticleHost::SetSprite(uint8_t n) { m_nSprite = CheckedSprite(n); }

int CEntityParticleHost::SetScript(const char* szScript) {
    m_Script.Clear();
    // A null or empty script leaves the script cleared and still succeeds.
    if (!szScript || !*szScript) return VXC_RESULT_OK;
    const int nResult = m_Script.Assign(szScript);
    // A failed assignment leaves the script empty instead of partly assigned, and its result is
    // passed on.
    if (nResult != VXC_RESULT_OK) m_Script.Clear();
    return nResult;
}

const char* CEntityParticleHost::GetScript() const {
    const char* sz = m_Script.CStr();
    // Never null, so callers such as M_CopyFrom and M_SetupFunction can use it as a string
    // directly.
    return sz ? sz : "";
}

CVector3 CEntityParticleHost::GetOrigin() const { return m_CurrentMap.GetBounds()->GetCenter(); }

void CEntityParticleHost::M_CopyFrom(const CEntityParticleHost& other) {
    // The target's own record goes first, so it starts not ready with no callbacks.
    M_FreeFunctionParams();
    m_fSize = other.m_fSize;
    m_nCount = other.m_nCount;
    m_nSprite = other.m_nSprite;
    m_nBlend = other.m_nBlend;
    m_Script = other.GetScript();
    // The copied system still points at the source's record, so its settings are cleared at once.
    m_Particles = other.m_Particles;
    m_Particles.SetFuncSettings(nullptr);
    m_StepTimer.Reset(0);
    // Without a source record, or when allocation fails, the copy keeps no callbacks and stays not
    // ready.
    if (!other.m_pFuncParams || other.m_nFuncParamSize == 0) {
        m_Particles.SetResetFunc(nullptr);
        m_Particles.SetProcessFunc(nullptr);
        return;
    }
    void* p = G_GetMemoryManager()->Alloc(other.m_nFuncParamSize);
    if (!p) {
        m_Particles.SetResetFunc(nullptr);
        m_Particles.SetProcessFunc(nullptr);
        return;
    }
    std::memcpy(p, other.m_pFuncParams, other.m_nFuncParamSize);
    m_pFuncParams = p;
    m_nFuncParamSize = other.m_nFuncParamSize;
    m_Particles.SetFuncSettings(m_pFuncParams);
    // Ready follows the source only once the record copy succeeded.
    m_bReady = other.m_bReady;
}

void CEntityParticleHost::M_ReadHeader(const uint8_t* p, uint32_t nSize, uint32_t nScriptAt) {
    m_fSize = P_ReadF32(p);
    // The count is stored in 32 bits but only the low 16 are kept: 70000 reads as 4464.
    m_nCount = static_cast<uint16_t>(static_cast<uint32_t>(P_ReadI32(p + 4)));
    m_nSprite = CheckedSprite(p[8]);
    // The blend byte is taken without any check.
    m_nBlend = p[9];
    const char* szScript = reinterpret_cast<const char*>(p + nScriptAt);
    // strnlen is bounded by the block's end, so the script runs to the first NUL or to the end of
    // the block.
    const size_t nChars = strnlen(szScript, nSize - nScriptAt);
    m_Script.Clear();
    if (nChars > 0 && m_Script.Assign(szScript, static_cast<int>(nChars)) != VXC_RESULT_OK) m_Script.Clear();
}

int CEntityParticleHost::M_Save(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize, uint16_t nHeader,
                                const int32_t* pDamage) {
    // The outputs are cleared first, so every later failure leaves a null block and size 0.
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    const uint32_t nChars = static_cast<uint32_t>(m_Script.GetLength());
    // The stored size is 16-bit: a longer script cannot be stored.
    if (nHeader + nChars > MAX_BLOCK) return VXC_RESULT_FAILED;
    // One byte more than the stored size is allocated; the stored size counts the header and the
    // script only.
    uint8_t* p = P_EntAllocBlock(nHeader + nChars + 1);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteF32(p, m_fSize);
    P_WriteI32(p + 4, m_nCount);
    p[8] = m_nSprite;
    p[9] = m_nBlend;
    // Only the Shooter passes damage, written at offset 10 of its 14-byte header; a Shooter with a
    // 20-character script stores 34 bytes.
    if (pDamage) P_WriteI32(p + 10, *pDamage);
    if (nChars) std::memcpy(p + nHeader, m_Script.CStr(), nChars);
    *ppParams = p;
    *pSize = static_cast<uint16_t>(nHeader + nChars);
    return VXC_RESULT_OK;
}

void CEntityParticleHost::M_SetupFunction(uint8_t nFunction) {
    // Any earlier record and its callbacks go first, so a failure below leaves the entity not
    // ready.
    M_FreeFunctionParams();
    void* pParams = nullptr;
    uint16_t nParamSize = 0;
    // A function the allocator rejects stops the setup here with nothing bound.
    if (G_ParticleAllocParams(nFunction, &pParams, &nParamSize) != VXC_RESULT_OK || !pParams) return;
    m_pFuncParams = pParams;
    m_nFuncParamSize = nParamSize;
    m_Particles.SetSize(m_fSize);
    // A count the system refuses frees the record again and leaves the entity not ready.
    if (!m_Particles.SetCount(m_nCount)) {
        M_FreeFunctionParams();
        return;
    }
    m_Particles.SetSpriteList(G_GetEntityServices()->pfnGetParticleSprites());
    // A sprite below 255 is a texture index; 255 draws plain points.
    if (m_nSprite < PARTICLE_SPRITE_POINTS) {
        m_Particles.SetSpriteIndex(m_nSprite);
        m_Particles.SetSpriteMode(true);
    } else {
        m_Particles.SetSpriteMode(false);
    }
    m_Particles.SetBlendMode(m_nBlend);
    // The script fills the record before the callbacks are bound and the record is handed to the
    // system, and only then does the system restart.
    G_ParticleScriptInit(nFunction, m_pFuncParams, GetScript());
    G_ParticleBindToSystem(nFunction, &m_Particles);
    m_Particles.SetFuncSettings(m_pFuncParams);
    m_Particles.Reset();
    m_bReady = 1;
}

int CEntityParticleHost::Reset() {
    // The system restarts only when set up; the timer always restarts.
    if (m_bReady) m_Particles.Reset();
    m_StepTimer.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityParticleHost::M_Step() {
    // Marked transparent on every call, even when no step happens.
    m_bTransparent = 1;
    // The near-view flag comes from Cull, so an entity outside the near frustum does not step.
    if (!m_bReady || !m_bNearView) return VXC_RESULT_OK;
    // Under 1/60 s since the last step means no step; the timer restarts on each step, so one call
    // does at most one step however long the gap was.
    if (!(m_StepTimer.GetElapsedTimeF() > PARTICLE_STEP_SECONDS)) return VXC_RESULT_OK;
    m_StepTimer.Reset(0);
    // Once every particle has died the effect starts over.
    if (m_Particles.Process() == VX_RESULT_PARTICLES_DEAD) m_Particles.Reset();
    return VXC_RESULT_OK;
}

int CEntityParticleHost::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Both flags come from the object's box at the loaded map's current frame; shadow visibility
    // is always set.
    const CAABB& box = m_pModel->GetObjectAABBRef(m_nObject, P_EntGetLoadedMap()->GetFrame());
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    m_bShadowVisible = 1;
    return VXC_RESULT_OK;
}

int CEntityParticleHost::Draw() {
    // Not ready or no particles means nothing to draw, and succeeds before the drawable check.
    if (!m_bReady || m_Particles.GetCount() == 0) return VXC_RESULT_OK;
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    // The sprite list is loaded with the game data, possibly after the map.
    m_Particles.SetSpriteList(G_GetEntityServices()->pfnGetParticleSprites());
    m_Particles.Draw(GetOrigin());
    return VXC_RESULT_OK;
}

// ===== Particle Emitter =====

CEntityParticleEmitter::CEntityParticleEmitter() : CEntityParticleHost(EMITTER_DEFAULT_SIZE, EMITTER_DEFAULT_COUNT) {
    m_nSubType = PARTICLE_NO_FUNCTION;
}

// The guard matters: M_CopyFrom frees the target's record first, which on self-assignment is also
// the source's.
CEntityParticleEmitter& CEntityParticleEmitter::operator=(const CEntityParticleEmitter& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    M_CopyFrom(other);
    return *this;
}

int CEntityParticleEmitter::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // A block shorter than the header is treated as absent; the size keeps its earlier value on
    // that path.
    if (pRecord->pParams && pRecord->nParamSize >= EMITTER_PARAMS_HEADER) {
        M_ReadHeader(pRecord->pParams, pRecord->nParamSize, EMITTER_PARAMS_HEADER);
    } else {
        m_nCount = EMITTER_DEFAULT_COUNT;
        m_nSprite = PARTICLE_SPRITE_POINTS;
        m_nBlend = DEFAULT_BLEND;
        m_Script.Clear();
        // Only this path forces sub-type 255; a record with a block leaves the sub-type untouched
        // here.
        m_nSubType = PARTICLE_NO_FUNCTION;
    }
    M_Setup();
    m_bTransparent = 1;
    return VXC_RESULT_OK;
}

void CEntityParticleEmitter::M_Setup() { M_SetupFunction(m_nSubType); }

int CEntityParticleEmitter::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    return M_Save(ppParams, pSize, EMITTER_PARAMS_HEADER, nullptr);
}

int CEntityParticleEmitter::Update() {
    m_bTransparent = 1;
    // With no function the emitter never steps.
    if (m_nSubType == PARTICLE_NO_FUNCTION) return VXC_RESULT_OK;
    return M_Step();
}

const char* CEntityParticleEmitter::GetSubTypeName(int nIndex) {
    // An index outside 0 .. 4 asks for the name of PARTICLE_NO_FUNCTION.
    return G_ParticleGetFunctionName((nIndex >= 0 && nIndex < PARTICLE_FUNCTION_COUNT) ? static_cast<uint8_t>(nIndex)
                                                                                       : PARTICLE_NO_FUNCTION);
}

// ===== Shooter =====

CEntityShooter::CEntityShooter()
    : CEntityParticleHost(SHOOTER_DEFAULT_SIZE, SHOOTER_DEFAULT_COUNT), m_nDamage(SHOOTER_DEFAULT_DAMAGE) {
    // The sub-type stays 0; M_Setup always uses the Shooter function regardless.
    m_nSubType = 0;
}

CEntityShooter& CEntityShooter::operator=(const CEntityShooter& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    M_CopyFrom(other);
    // The damage is copied after the shared fields, which M_CopyFrom handles.
    m_nDamage = other.m_nDamage;
    return *this;
}

int CEntityShooter::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    if (pRecord->pParams && pRecord->nParamSize >= SHOOTER_PARAMS_HEADER) {
        M_ReadHeader(pRecord->pParams, pRecord->nParamSize, SHOOTER_PARAMS_HEADER);
        // The damage sits at offset 10, between the shared header and the script.
        m_nDamage = P_ReadI32(pRecord->pParams + 10);
        if (m_nDamage < 0) {
            // A negative damage would heal the character it hits (and the lowest one wraps the health).
            G_ShellSayF("Shooter \"%s\": damage %n is below 0; 0 used.\r\n", pRecord->szName ? pRecord->szName : "", m_nDamage);
            m_nDamage = 0;
        }
    } else {
        m_nCount = SHOOTER_DEFAULT_COUNT;
        m_nSprite = PARTICLE_SPRITE_POINTS;
        m_nBlend = DEFAULT_BLEND;
        m_nDamage = SHOOTER_DEFAULT_DAMAGE;
        m_Script.Clear();
    }
    // An empty script, whether read from the block or defaulted, is replaced by the Shooter
    // function's default; if generation fails the script stays empty.
    if (m_Script.GetLength() == 0) {
        char szDefault[DEFAULT_SCRIPT_SIZE];
        if (G_ParticleGenerateDefScript(VX_PARTICLE_FUNC_SHOOTER, szDefault, DEFAULT_SCRIPT_SIZE) == VXC_RESULT_OK) {
            SetScript(szDefault);
        }
    }
    M_Setup();
    m_bTransparent = 1;
    // A script that names no colour leaves every shot black and fully transparent: the shots still hurt but
    // are drawn as nothing, and the player is hit by what cannot be seen.
    const auto* pParams = static_cast<const VX_PARTICLE_SHOOTER_PARAMS*>(m_pFuncParams);
    // Checked only when setup succeeded and a record exists.
    if (m_bReady && pParams && pParams->color.min.a <= 0.0f && pParams->color.max.a <= 0.0f)
        G_ShellSayF("Shooter \"%s\": its script gives the shots no colour (min_a and max_a are 0); they cannot be seen.\r\n",
                    pRecord->szName ? pRecord->szName : "");
    return VXC_RESULT_OK;
}

void CEntityShooter::M_Setup() { M_SetupFunction(VX_PARTICLE_FUNC_SHOOTER); }

int CEntityShooter::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    return M_Save(ppParams, pSize, SHOOTER_PARAMS_HEADER, &m_nDamage);
}

int CEntityShooter::Update() { return M_Step(); }

// The damage is returned only for ENTITY_MSG_GET_DAMAGE.
int CEntityShooter::OnHit(int nMessage, int, CVector3*) { return nMessage == ENTITY_MSG_GET_DAMAGE ? m_nDamage : 1; }

bool CEntityShooter::HitsBox(const CAABB& box) const {
    if (!m_bReady) return false;
    // Particle positions are relative to GetOrigin, so each is offset before the containment test,
    // for every particle up to the system's count.
    const VX_PARTICLE_TYPE* pParticles = m_Particles.GetParticles();
    if (!pParticles) return false;
    const CVector3 origin = GetOrigin();
    for (unsigned int i = 0; i < m_Particles.GetCount(); ++i) {
        if (box.ContainsPoint(origin + pParticles[i].position)) return true;
    }
    return false;
}
