// Breakable entity: the block, hits, the blink, chunks and dust, culling and drawing.
#include "game/entities/ent_breakable.h"

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/entities/ent_services.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"

namespace {

constexpr uint16_t kDefaultCount = 4;
constexpr float kDefaultScale = 10.0f;
constexpr float kChunkSlowest = 0.2f;
constexpr float kChunkFastest = 0.5f;
constexpr float kChunkSpread = 0.12f;

// Lowers the minimum by the spread, raises the maximum to at least 0 and by the spread, capped at 1.
void Widen(float& fMin, float& fMax) {
    // Example: a range of -0.1 to -0.05 becomes -0.22 to 0.12, because the maximum is first raised
    // to 0; a maximum of 0.95 becomes 1.07 and is capped to 1.
    fMin -= kChunkSpread;
    fMax = (fMax > 0.0f ? fMax : 0.0f) + kChunkSpread;
    if (fMax > 1.0f) fMax = 1.0f;
}

}  // namespace

CEntityBreakable::CEntityBreakable()
    : m_nChunkCount(kDefaultCount),
      m_fChunkScale(kDefaultScale),
      m_nChunkSprite(0),
      m_bDustOn(1),
      m_nDustCount(kDefaultCount),
      m_fDustScale(kDefaultScale),
      m_nHitPoints(1),
      m_BlinkOptions{},
      m_nCurrentHitPoints(1),
      m_nState(BREAKABLE_INTACT),
      m_nBlinkEnd(0),
      m_nLastToggle(0),
      m_bDark(0),
      m_bChunksDone(1),
      m_bDustDone(1),
      m_ChunkSettings{},
      m_DustSettings{} {
    // The hit position starts at infinity and is only replaced when an ENTITY_MSG_HIT_POSITION
    // message carries a vector.
    m_vHitPosition.Infinity();
    // Chunks take any colour between black and opaque white, live between 50 and 200, and keep
    // their alpha.
    m_ChunkSettings.color.min = VX_COLOR_RGBA_TYPE{0.0f, 0.0f, 0.0f, 1.0f};
    m_ChunkSettings.color.max = VX_COLOR_RGBA_TYPE{1.0f, 1.0f, 1.0f, 1.0f};
    m_ChunkSettings.nLifeMin = 50;
    m_ChunkSettings.nLifeMax = 200;
    m_ChunkSettings.bFadeAlpha = false;
    // Dust is one fixed grey and rises between 0.005 and 0.01 per step; its XZ offsets and maximum
    // distance are filled in from the placement box by Create.
    m_DustSettings.color.min = VX_COLOR_RGBA_TYPE{0.5f, 0.5f, 0.5f, 1.0f};
    m_DustSettings.color.max = VX_COLOR_RGBA_TYPE{0.5f, 0.5f, 0.5f, 1.0f};
    m_DustSettings.velocityY.min = 0.005f;
    m_DustSettings.velocityY.max = 0.01f;
    m_DustSettings.bRecycle = false;
    m_Chunks.SetBlendMode(4);
    m_Chunks.SetProcessFunc(&G_ParticleExplodeProcess);
    m_Chunks.SetResetFunc(&G_ParticleExplodeStart);
    m_Chunks.SetSpriteMode(true);
    m_Dust.SetBlendMode(4);
    m_Dust.SetProcessFunc(&G_ParticleRiseProcess);
    m_Dust.SetResetFunc(&G_ParticleRiseStart);
    m_Dust.SetSpriteMode(true);
    // Counts are pushed before binding; both calls are repeated by Create and operator= so the
    // systems always follow the current fields.
    M_ApplyCounts();
    M_BindParticles();
}

void CEntityBreakable::M_BindParticles() {
    // The particle systems are given the addresses of this object's own settings, so later edits
    // to m_ChunkSettings or m_DustSettings (as OnHit makes) reach the next Reset of the systems
    // without another call.
    m_Chunks.SetFuncSettings(&m_ChunkSettings);
    m_Dust.SetFuncSettings(&m_DustSettings);
    CTexture** ppSprites = G_GetEntityServices()->pfnGetParticleSprites();
    m_Chunks.SetSpriteList(ppSprites);
    m_Dust.SetSpriteList(ppSprites);
}

void CEntityBreakable::M_ApplyCounts() {
    // Only the chunks use the configurable sprite; dust always uses sprite 0.
    m_Chunks.SetSpriteIndex(m_nChunkSprite);
    m_Chunks.SetCount(m_nChunkCount);
    m_Chunks.SetSize(m_fChunkScale);
    m_Dust.SetSpriteIndex(0);
    m_Dust.SetCount(m_nDustCount);
    m_Dust.SetSize(m_fDustScale);
}

CEntityBreakable& CEntityBreakable::operator=(const CEntityBreakable& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nChunkCount = other.m_nChunkCount;
    m_fChunkScale = other.m_fChunkScale;
    m_nChunkSprite = other.m_nChunkSprite;
    m_bDustOn = other.m_bDustOn;
    m_nDustCount = other.m_nDustCount;
    m_fDustScale = other.m_fDustScale;
    m_nHitPoints = other.m_nHitPoints;
    m_BlinkOptions = other.m_BlinkOptions;
    m_nCurrentHitPoints = other.m_nCurrentHitPoints;
    m_nState = other.m_nState;
    m_nBlinkEnd = other.m_nBlinkEnd;
    m_nLastToggle = other.m_nLastToggle;
    m_bDark = other.m_bDark;
    m_bChunksDone = other.m_bChunksDone;
    m_bDustDone = other.m_bDustDone;
    m_vHitPosition = other.m_vHitPosition;
    m_Chunks = other.m_Chunks;
    m_Dust = other.m_Dust;
    m_ChunkSettings = other.m_ChunkSettings;
    m_DustSettings = other.m_DustSettings;
    // Rebinding after the copies makes both particle systems use this object's settings and the
    // current sprite list.
    M_BindParticles();
    return *this;
}

int CEntityBreakable::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    // Only a block of exactly BREAKABLE_PARAMS_SIZE bytes is read; any other size, or no block,
    // falls to the defaults below.
    if (pRecord->pParams && pRecord->nParamSize == BREAKABLE_PARAMS_SIZE) {
        const uint8_t* p = pRecord->pParams;
        // Counts are little-endian: bytes 4 and 1 give 4 + 1 * 256 = 260.
        m_nChunkCount = static_cast<uint16_t>(p[0] | (p[1] << 8));
        m_fChunkScale = P_ReadF32(p + 2);
        // The sprite indexes the five-entry sprite list.
        m_nChunkSprite = p[6] < ENTITY_SPRITE_COUNT ? p[6] : 0;
        m_bDustOn = p[7];
        m_nDustCount = static_cast<uint16_t>(p[8] | (p[9] << 8));
        m_fDustScale = P_ReadF32(p + 10);
        m_nHitPoints = static_cast<uint16_t>(p[14] | (p[15] << 8));
        // The dust spreads across the placement box: a box 4 units wide gives XZ offsets of -2 to
        // 2, and dust rises at most the box's height.
        const float fHalfWidth = (pRecord->box.max.x - pRecord->box.min.x) * 0.5f;
        m_DustSettings.offsetXZ.min = -fHalfWidth;
        m_DustSettings.offsetXZ.max = fHalfWidth;
        m_DustSettings.fMaxDistance = pRecord->box.max.y - pRecord->box.min.y;
        M_ApplyCounts();
        M_BindParticles();
        return VXC_RESULT_OK;
    }
    // The default branch also puts the runtime state back to whole and intact.
    m_nChunkCount = kDefaultCount;
    m_fChunkScale = kDefaultScale;
    m_nChunkSprite = 0;
    m_bDustOn = 1;
    m_nDustCount = kDefaultCount;
    m_fDustScale = kDefaultScale;
    m_nHitPoints = 1;
    m_BlinkOptions = VX_DRAW_OPTIONS_TYPE{};
    m_nCurrentHitPoints = m_nHitPoints;
    m_nState = BREAKABLE_INTACT;
    m_nBlinkEnd = 0;
    m_nLastToggle = 0;
    m_bDark = 0;
    m_bChunksDone = 1;
    m_bDustDone = 1;
    m_vHitPosition.Infinity();
    M_ApplyCounts();
    M_BindParticles();
    return VXC_RESULT_OK;
}

int CEntityBreakable::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    // The outputs were cleared first, so a failed allocation leaves a null block of size 0.
    uint8_t* p = P_EntAllocBlock(BREAKABLE_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    // The same offsets and byte order that Create reads.
    p[0] = static_cast<uint8_t>(m_nChunkCount);
    p[1] = static_cast<uint8_t>(m_nChunkCount >> 8);
    P_WriteF32(p + 2, m_fChunkScale);
    p[6] = m_nChunkSprite;
    p[7] = m_bDustOn;
    p[8] = static_cast<uint8_t>(m_nDustCount);
    p[9] = static_cast<uint8_t>(m_nDustCount >> 8);
    P_WriteF32(p + 10, m_fDustScale);
    p[14] = static_cast<uint8_t>(m_nHitPoints);
    p[15] = static_cast<uint8_t>(m_nHitPoints >> 8);
    *ppParams = p;
    *pSize = BREAKABLE_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntityBreakable::Reset() {
    CGameMap* pMap = P_EntGetLoadedMap();
    // With no loaded map the blink starts from default draw options; either way only the colour
    // and flag are overridden.
    m_BlinkOptions = pMap ? *pMap->GetDrawOptions() : VX_DRAW_OPTIONS_TYPE{};
    m_BlinkOptions.color = VX_COLOR_RGBA_TYPE{BREAKABLE_BLINK_SHADE, BREAKABLE_BLINK_SHADE, BREAKABLE_BLINK_SHADE, 1.0f};
    m_BlinkOptions.nFlags |= BREAKABLE_BLINK_FLAG;
    m_nCurrentHitPoints = m_nHitPoints;
    m_nState = BREAKABLE_INTACT;
    m_nBlinkEnd = 0;
    // Starting the toggle clock here keeps the first blink interval measured from a recent time.
    m_nLastToggle = G_TimerGetMilliseconds();
    m_bDark = 0;
    return VXC_RESULT_OK;
}

int CEntityBreakable::Update() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Far from the view nothing advances, so a blink or burst started out of range waits until the
    // entity is near again.
    if (!m_bNearView) return VXC_RESULT_OK;
    if (m_nState == BREAKABLE_BLINKING) {
        const uint64_t nNow = G_TimerGetMilliseconds();
        // Example: a hit at 1000 ms gives an end of 1200; updates at 1050, 1100 and 1150 flip the
        // shade, and the first update at or after 1200 returns it to intact.
        if (nNow >= m_nBlinkEnd) {
            m_nState = BREAKABLE_INTACT;
        } else if (nNow - m_nLastToggle >= BREAKABLE_BLINK_TOGGLE_MS) {
            m_nLastToggle = nNow;
            m_bDark = m_bDark ? 0 : 1;
        }
        // Chunks are only processed while blinking, so a burst still alive when the blink ends
        // stops advancing and stops being drawn.
        if (!m_bChunksDone && m_Chunks.Process() == VX_RESULT_PARTICLES_DEAD) m_bChunksDone = 1;
    } else if (m_nState == BREAKABLE_DESTROYED) {
        // The dust runs out whether it is drawn or not.
        if (!m_bDustDone && m_Dust.Process() == VX_RESULT_PARTICLES_DEAD) m_bDustDone = 1;
    }
    return VXC_RESULT_OK;
}

int CEntityBreakable::Cull(const CFrustum* pView, const CFrustum* pNear) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Boxes are taken at the map's current frame, so an animated object is culled where it is now;
    // near-view is what gates Update.
    const int32_t nFrame = P_EntGetLoadedMap()->GetFrame();
    const CAABB& box = m_pModel->GetObjectAABBRef(m_nObject, nFrame);
    m_bVisible = P_EntInFrustum(pView, box) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bNearView = P_EntInFrustum(pNear, box) ? 1 : 0;
    return VXC_RESULT_OK;
}

int CEntityBreakable::OnHit(int nMessage, int nValue, CVector3* pVector) {
    if (nMessage == ENTITY_MSG_HIT_POSITION) {
        if (pVector) m_vHitPosition = *pVector;
        return 1;
    }
    // Hits that arrive while blinking or once destroyed are ignored, so damage is taken at most
    // once per blink.
    if (nMessage != ENTITY_MSG_HIT || m_nState != BREAKABLE_INTACT) return 1;
    // Example: 3 hit points and a hit of 1 leave 2 and blink; a hit of 5 leaves -2 and destroys.
    m_nCurrentHitPoints -= nValue;
    if (m_nCurrentHitPoints > 0) {
        m_nState = BREAKABLE_BLINKING;
        m_nLastToggle = G_TimerGetMilliseconds();
        m_nBlinkEnd = m_nLastToggle + BREAKABLE_BLINK_MS;
        m_bDark = 0;
        if (pVector) {
            CVector3 d = *pVector;
            // The direction is scaled to speeds of 0.2 to 0.5, so the burst flies along the hit's
            // direction at those speeds.
            if (!d.IsNormalized()) d.Normalize();
            m_ChunkSettings.velocity.min = d * kChunkSlowest;
            m_ChunkSettings.velocity.max = d * kChunkFastest;
            // A hit that is not straight up or down gets extra vertical spread; for a purely
            // vertical hit, widening y would only change speed along the same axis, so the z range
            // is widened to scatter chunks sideways.
            if (d.y != 1.0f && d.y != -1.0f) {
                Widen(m_ChunkSettings.velocity.min.y, m_ChunkSettings.velocity.max.y);
            } else {
                Widen(m_ChunkSettings.velocity.min.z, m_ChunkSettings.velocity.max.z);
                Widen(m_ChunkSettings.velocity.min.z, m_ChunkSettings.velocity.max.z);
            }
        }
        // Resetting the chunk system restarts the burst from the settings just changed.
        m_Chunks.Reset();
        m_bChunksDone = 0;
        return 1;
    }
    m_nState = BREAKABLE_DESTROYED;
    m_Dust.Reset();
    m_bDustDone = 0;
    // The destroy trigger is fired under the model's object name, only when a map, a model and an
    // object index are all present.
    CGameMap* pMap = P_EntGetLoadedMap();
    if (pMap && m_pModel && m_nObject != -1) {
        const char* szName = m_pModel->GetObjectName(m_nObject);
        if (szName) pMap->GetTriggerScript()->Fire(szName, TRIGGER_KIND_DESTROY);
    }
    return 1;
}

int CEntityBreakable::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    CGameMap* pMap = P_EntGetLoadedMap();
    const int32_t nFrame = pMap->GetFrame();
    CTexture** ppSprites = G_GetEntityServices()->pfnGetParticleSprites();
    switch (m_nState) {
        case BREAKABLE_INTACT:
            // An intact object draws with the map's normal options.
            return m_pModel->DrawObject(g_vZero_Vector, m_nObject, nFrame, pMap->GetDrawOptions(), nullptr);
        case BREAKABLE_BLINKING: {
            // The dark half of the blink swaps in the shaded options built by Reset.
            VX_DRAW_OPTIONS_TYPE* pOptions = m_bDark ? &m_BlinkOptions : pMap->GetDrawOptions();
            const int nResult = m_pModel->DrawObject(g_vZero_Vector, m_nObject, nFrame, pOptions, nullptr);
            if (nResult != VXC_RESULT_OK) return nResult;
            if (!m_bChunksDone) {
                // The sprite list is fetched again each draw, so chunks use whatever list the
                // services give at that moment.
                m_Chunks.SetSpriteList(ppSprites);
                return m_Chunks.Draw(m_vHitPosition);
            }
            return VXC_RESULT_OK;
        }
        default:
            // A destroyed object draws no model, only its dust, and only until the dust dies and
            // while dust is enabled.
            if (!m_bDustDone && m_bDustOn) {
                const CAABB* pBounds = m_CurrentMap.GetBounds();
                const CVector3 centre = pBounds->GetCenter();
                m_Dust.SetSpriteList(ppSprites);
                return m_Dust.Draw(CVector3(centre.x, pBounds->min.y, centre.z));
            }
            return VXC_RESULT_OK;
    }
}

int CEntityBreakable::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // A destroyed breakable casts no shadow.
    if (!m_bShadowVisible || m_nState == BREAKABLE_DESTROYED) return VXC_RESULT_OK;
    CGameMap* pMap = P_EntGetLoadedMap();
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, pMap->GetFrame(), pMap->GetDrawOptions(), nullptr);
}
