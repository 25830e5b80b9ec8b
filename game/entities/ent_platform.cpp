// Platform and Bounce: parameter blocks, play rules, culling and drawing.
#include "game/entities/ent_platform.h"

#include <cstdint>

#include "core/vxc_api.h"
#include "engine/render/vx_model.h"
#include "game/entities/ent_internal.h"
#include "game/world/world_map.h"

namespace {

// The play state both movers share, stepped one frame by the rules of a forward run, a touched run and a
// rewind. Returns nothing; the caller compares the frame before and after.
struct MOVER_STEP_TYPE {
    // Start and end frames of the run. A start above the end makes the first forward step jump
    // straight to the end.
    int32_t nStart;
    int32_t nEnd;
    // Minimum number of end holds before a rewind may start, compared as a signed value.
    int32_t nRewindWait;
    uint8_t bLoop;
    uint8_t bRewind;
};

// Advances a forward run by one frame; at the end frame the end count grows and, with rewind, the rewind
// starts once at least three updates and the rewind wait were held.
// The frame is compared before it moves, so end frames at the ends of the int range step as any other.
void StepForward(const MOVER_STEP_TYPE& rules, int32_t& nFrame, uint32_t& nEndCount, uint8_t& bRewinding) {
    if (nFrame < rules.nEnd) {
        ++nFrame;
        return;
    }
    // A looping run jumps back to the start without counting an end hold, so it never rewinds.
    if (rules.bLoop) {
        nFrame = rules.nStart;
        return;
    }
    // Clamping matters when the frame sits past the end, as after a start-on-hit touch with start
    // above end. For example, start 8 and end 5 go from 8 straight to 5.
    nFrame = rules.nEnd;
    ++nEndCount;
    // The count and the wait are widened to int64, so a zero or negative wait compares as such
    // instead of turning into a huge unsigned value. With a wait of 10, the rewind begins on the
    // update that makes the count 10 (if that also meets MOVER_MIN_END_HOLD).
    if (rules.bRewind && nEndCount >= MOVER_MIN_END_HOLD &&
        static_cast<int64_t>(nEndCount) >= static_cast<int64_t>(rules.nRewindWait)) {
        bRewinding = 1;
        // Entering the rewind also takes the first step back in the same call. The guard keeps an
        // end frame of INT32_MIN from wrapping.
        if (nFrame > INT32_MIN) --nFrame;
    }
}

// Steps a rewind back by one frame; at the start frame the cycle ends (touched, rewinding and both end
// counts cleared).
void StepBack(const MOVER_STEP_TYPE& rules, int32_t& nFrame, uint8_t& bTouched, uint8_t& bRewinding,
              uint32_t& nTouchedEnd, uint32_t& nFreeEnd) {
    // nFrame − 1 is evaluated only when nFrame is above the start, so it cannot underflow. For
    // start 0, frame 2 steps to 1, and frame 1 lands on 0 through the branch below, ending the
    // cycle in the same update.
    if (nFrame > rules.nStart && nFrame - 1 > rules.nStart) {
        --nFrame;
        return;
    }
    nFrame = rules.nStart;
    // Clearing touched sends a start-on-hit mover back to waiting for the next touch.
    bTouched = 0;
    bRewinding = 0;
    nTouchedEnd = 0;
    nFreeEnd = 0;
}

// The object's matrix at the frame, or at frame 0 when the frame has none; false when neither exists.
bool MatrixAt(CModel* pModel, int32_t nObject, int32_t nFrame, CMatrix* pOut) {
    const CMatrix* pMatrix = pModel->GetObjectMatrix(nObject, nFrame);
    // A frame with no matrix of its own falls back to frame 0's matrix.
    if (!pMatrix) pMatrix = pModel->GetObjectMatrix(nObject, 0);
    if (!pMatrix) return false;
    *pOut = *pMatrix;
    return true;
}

}  // namespace

// ===== Platform =====

CEntityPlatform::CEntityPlatform()
    : m_nStartFrame(0),
      m_nEndFrame(0),
      m_nRewindWait(0),
      m_bLoop(0),
      m_bStartOnHit(0),
      m_bRewind(0),
      m_nBindMode(PLATFORM_BIND_NONE),
      m_bTopOnly(0),
      m_bProcessOnCreate(1),
      m_vTranslation(0.0f, 0.0f, 0.0f),
      m_vPrevTranslation(0.0f, 0.0f, 0.0f),
      m_nFrame(0),
      m_bTouched(0),
      m_nTouchedEndCount(0),
      m_nFreeEndCount(0),
      m_bRewinding(0),
      m_bProcessing(1),
      m_bRunMode(0),
      m_nRunFrom(0),
      m_nRunTo(0) {}

CEntityPlatform::~CEntityPlatform() = default;

// Everything is copied, including play state and run mode, so the target continues exactly where
// the source was.
CEntityPlatform& CEntityPlatform::operator=(const CEntityPlatform& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nStartFrame = other.m_nStartFrame;
    m_nEndFrame = other.m_nEndFrame;
    m_nRewindWait = other.m_nRewindWait;
    m_bLoop = other.m_bLoop;
    m_bStartOnHit = other.m_bStartOnHit;
    m_bRewind = other.m_bRewind;
    m_nBindMode = other.m_nBindMode;
    m_bTopOnly = other.m_bTopOnly;
    m_bProcessOnCreate = other.m_bProcessOnCreate;
    m_vTranslation = other.m_vTranslation;
    m_vPrevTranslation = other.m_vPrevTranslation;
    m_nFrame = other.m_nFrame;
    m_bTouched = other.m_bTouched;
    m_nTouchedEndCount = other.m_nTouchedEndCount;
    m_nFreeEndCount = other.m_nFreeEndCount;
    m_bRewinding = other.m_bRewinding;
    m_bProcessing = other.m_bProcessing;
    m_bRunMode = other.m_bRunMode;
    m_nRunFrom = other.m_nRunFrom;
    m_nRunTo = other.m_nRunTo;
    return *this;
}

// The frame goes to 0, not to the start frame; Reset sets the start frame afterwards.
// m_bProcessing is left alone here.
void CEntityPlatform::M_ClearPlayState() {
    m_vTranslation = CVector3(0.0f, 0.0f, 0.0f);
    m_vPrevTranslation = CVector3(0.0f, 0.0f, 0.0f);
    m_nFrame = 0;
    m_bTouched = 0;
    m_nTouchedEndCount = 0;
    m_nFreeEndCount = 0;
    m_bRewinding = 0;
    m_bRunMode = 0;
    m_nRunFrom = 0;
    m_nRunTo = 0;
}

int CEntityPlatform::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    const uint8_t* p = pRecord->pParams;
    const uint16_t nSize = pRecord->nParamSize;
    // A block one byte short reads everything except the last flag, which then defaults to 1.
    // Longer blocks are accepted and the extra bytes ignored.
    if (p && nSize >= PLATFORM_PARAMS_SIZE - 1) {
        m_nStartFrame = P_ReadI32(p + 0);
        m_nEndFrame = P_ReadI32(p + 4);
        m_nRewindWait = P_ReadI32(p + 8);
        m_bLoop = p[12];
        m_bStartOnHit = p[13];
        m_bRewind = p[14];
        m_nBindMode = p[15];
        m_bTopOnly = p[16];
        m_bProcessOnCreate = nSize >= PLATFORM_PARAMS_SIZE ? p[17] : 1;
    } else {
        m_nStartFrame = 0;
        m_nEndFrame = 0;
        m_nRewindWait = 0;
        m_bLoop = 0;
        m_bStartOnHit = 0;
        m_bRewind = 0;
        m_nBindMode = PLATFORM_BIND_NONE;
        m_bTopOnly = 0;
        m_bProcessOnCreate = 1;
    }
    // After Create the frame is 0 until Reset places it at the start frame.
    M_ClearPlayState();
    return VXC_RESULT_OK;
}

int CEntityPlatform::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    // Both outputs are cleared before the allocation, so a failed allocation leaves null and size
    // 0.
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    uint8_t* p = P_EntAllocBlock(PLATFORM_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteI32(p + 0, m_nStartFrame);
    P_WriteI32(p + 4, m_nEndFrame);
    P_WriteI32(p + 8, m_nRewindWait);
    p[12] = m_bLoop;
    p[13] = m_bStartOnHit;
    p[14] = m_bRewind;
    p[15] = m_nBindMode;
    p[16] = m_bTopOnly;
    p[17] = m_bProcessOnCreate;
    *ppParams = p;
    *pSize = PLATFORM_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntityPlatform::Reset() {
    M_ClearPlayState();
    m_nFrame = m_nStartFrame;
    // Whether Update moves the platform at all comes from the saved flag on every reset.
    m_bProcessing = m_bProcessOnCreate;
    if (m_pModel) {
        const CMatrix* pMatrix = m_pModel->GetObjectMatrix(m_nObject, m_nStartFrame);
        // A start frame without a matrix leaves the placement as it was.
        if (pMatrix) M_ApplyKeyMatrix(CMatrix(*pMatrix));
    }
    return VXC_RESULT_OK;
}

void CEntityPlatform::RunFrames(int32_t a, int32_t b) {
    // A negative frame on either side ignores the whole call. Run mode then overrides the forward
    // and rewind rules until the play state is cleared.
    if (a < 0 || b < 0) return;
    m_bRunMode = 1;
    m_nRunFrom = a;
    m_nRunTo = b;
    // The frame jumps to a now, but no matrix is applied until the next Update steps on.
    m_nFrame = a;
}

int CEntityPlatform::M_StepTo(int32_t nFrame, int32_t nOldFrame) {
    CMatrix matrix;
    if (!MatrixAt(m_pModel, m_nObject, nFrame, &matrix)) return VXC_RESULT_FAILED;
    const float* pKey = m_pModel->GetObjectTransKeyDist(m_nObject, nFrame);
    if (!pKey) return VXC_RESULT_FAILED;
    m_vPrevTranslation = m_vTranslation;
    m_vTranslation = CVector3(pKey[0], pKey[1], pKey[2]);
    // Stepping away from frame 0 sets both translations to the same key, so their difference is
    // zero.
    if (nOldFrame == 0) m_vPrevTranslation = m_vTranslation;
    M_ApplyKeyMatrix(matrix);
    return VXC_RESULT_OK;
}

int CEntityPlatform::Update() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bProcessing) return VXC_RESULT_OK;
    const int32_t nOldFrame = m_nFrame;

    if (m_bRunMode) {
        // For RunFrames(3, 5), Update steps to 4, then 5, then holds at 5. For (7, 5), the first
        // update sets 5 with no matrix applied.
        if (m_nFrame < m_nRunTo) {
            ++m_nFrame;
            return M_StepTo(m_nFrame, nOldFrame);
        }
        m_nFrame = m_nRunTo;
        return VXC_RESULT_OK;
    }
    // A platform whose start equals its end never moves outside run mode.
    if (m_nStartFrame == m_nEndFrame) return VXC_RESULT_OK;

    const MOVER_STEP_TYPE rules = {m_nStartFrame, m_nEndFrame, m_nRewindWait, m_bLoop, m_bRewind};
    // A rewind takes precedence over a touch. An untouched start-on-hit platform does not move.
    if (m_bRewinding) {
        StepBack(rules, m_nFrame, m_bTouched, m_bRewinding, m_nTouchedEndCount, m_nFreeEndCount);
    } else if (m_bTouched) {
        StepForward(rules, m_nFrame, m_nTouchedEndCount, m_bRewinding);
        // A touched platform that stops at its end for good stops carrying the character.
        if (m_nFrame == m_nEndFrame && !m_bLoop && !m_bRewind && m_bStartOnHit) m_vPrevTranslation = m_vTranslation;
    } else if (!m_bStartOnHit) {
        // The free run keeps its own end count, separate from the touched count.
        StepForward(rules, m_nFrame, m_nFreeEndCount, m_bRewinding);
    }
    // An unchanged frame does no matrix work and leaves both translations as they were.
    if (m_nFrame == nOldFrame) return VXC_RESULT_OK;
    return M_StepTo(m_nFrame, nOldFrame);
}

// The platform's own frame is tested, not the map's frame. pNear is ignored and near-view is
// always 1.
int CEntityPlatform::Cull(const CFrustum* pView, const CFrustum*) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    m_bVisible = P_EntInFrustum(pView, m_pModel->GetObjectAABBRef(m_nObject, m_nFrame)) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, m_nFrame)) ? 1 : 0;
    m_bNearView = 1;
    return VXC_RESULT_OK;
}

// Touches are ignored in run mode. Repeat touches while already touched neither restart the run
// nor clear the end count. The argument is unused.
int CEntityPlatform::OnTouch(int) {
    if (m_bRunMode) return VXC_RESULT_OK;
    if (!m_bTouched) {
        m_bTouched = 1;
        if (m_bStartOnHit) m_nFrame = m_nStartFrame;
        m_nTouchedEndCount = 0;
    }
    return VXC_RESULT_OK;
}

int CEntityPlatform::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(), nullptr);
}

int CEntityPlatform::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bShadowVisible) return VXC_RESULT_OK;
    // The shadow uses the map's shadow draw options at the platform's own frame.
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, m_nFrame,
                                      P_EntGetLoadedMap()->GetShadowDrawOptions(), nullptr);
}

const char* CEntityPlatform::GetTypeName() { return "Platform"; }

// ===== Bounce =====

CEntityBounce::CEntityBounce()
    : m_nStartFrame(0),
      m_nEndFrame(0),
      m_nRewindWait(0),
      m_bLoop(0),
      m_bStartOnHit(0),
      m_bRewind(0),
      m_fPeak(0.0f),
      m_fVelocity(0.0f),
      m_vTranslation(0.0f, 0.0f, 0.0f),
      m_vPrevTranslation(0.0f, 0.0f, 0.0f),
      m_nFrame(0),
      m_bTouched(0),
      m_nTouchedEndCount(0),
      m_nFreeEndCount(0),
      m_bRewinding(0) {
    // Zeroing the step clock makes the first step wait a full ENTITY_STEP_SECONDS.
    m_StepClock.Reset(0);
}

CEntityBounce::~CEntityBounce() = default;

CEntityBounce& CEntityBounce::operator=(const CEntityBounce& other) {
    if (this == &other) return *this;
    CEntity::operator=(other);
    m_nStartFrame = other.m_nStartFrame;
    m_nEndFrame = other.m_nEndFrame;
    m_nRewindWait = other.m_nRewindWait;
    m_bLoop = other.m_bLoop;
    m_bStartOnHit = other.m_bStartOnHit;
    m_bRewind = other.m_bRewind;
    m_fPeak = other.m_fPeak;
    m_fVelocity = other.m_fVelocity;
    m_vTranslation = other.m_vTranslation;
    m_vPrevTranslation = other.m_vPrevTranslation;
    m_nFrame = other.m_nFrame;
    m_bTouched = other.m_bTouched;
    m_nTouchedEndCount = other.m_nTouchedEndCount;
    m_nFreeEndCount = other.m_nFreeEndCount;
    m_bRewinding = other.m_bRewinding;
    // The step clock is copied too, so the target's next step comes when the source's would.
    m_StepClock = other.m_StepClock;
    return *this;
}

void CEntityBounce::M_ClearPlayState() {
    m_vTranslation = CVector3(0.0f, 0.0f, 0.0f);
    m_vPrevTranslation = CVector3(0.0f, 0.0f, 0.0f);
    m_nFrame = 0;
    m_bTouched = 0;
    m_nTouchedEndCount = 0;
    m_nFreeEndCount = 0;
    m_bRewinding = 0;
}

int CEntityBounce::Create(const VMP_ENTITY_TYPE* pRecord) {
    const int nResult = CEntity::Create(pRecord);
    if (nResult != VXC_RESULT_OK) return nResult;
    const uint8_t* p = pRecord->pParams;
    // Only a block of exactly BOUNCE_PARAMS_SIZE is read; any other size gives zeros and flags
    // off.
    if (p && pRecord->nParamSize == BOUNCE_PARAMS_SIZE) {
        m_nStartFrame = P_ReadI32(p + 0);
        m_nEndFrame = P_ReadI32(p + 4);
        m_nRewindWait = P_ReadI32(p + 8);
        m_bLoop = p[12];
        m_bStartOnHit = p[13];
        m_bRewind = p[14];
        m_fPeak = P_ReadF32(p + 15);
        m_fVelocity = P_ReadF32(p + 19);
    } else {
        m_nStartFrame = 0;
        m_nEndFrame = 0;
        m_nRewindWait = 0;
        m_bLoop = 0;
        m_bStartOnHit = 0;
        m_bRewind = 0;
        m_fPeak = 0.0f;
        m_fVelocity = 0.0f;
    }
    M_ClearPlayState();
    // Unlike Platform, Create does not call Reset, and the frame stays 0.
    m_StepClock.Reset(0);
    return VXC_RESULT_OK;
}

int CEntityBounce::SaveParams(ENTITY_PARAMS_TYPE** ppParams, uint16_t* pSize) {
    if (!ppParams || !pSize) return VXC_RESULT_BAD_PARAMS;
    *ppParams = nullptr;
    *pSize = 0;
    uint8_t* p = P_EntAllocBlock(BOUNCE_PARAMS_SIZE);
    if (!p) return VXC_RESULT_OUT_OF_MEMORY;
    P_WriteI32(p + 0, m_nStartFrame);
    P_WriteI32(p + 4, m_nEndFrame);
    P_WriteI32(p + 8, m_nRewindWait);
    p[12] = m_bLoop;
    p[13] = m_bStartOnHit;
    p[14] = m_bRewind;
    P_WriteF32(p + 15, m_fPeak);
    P_WriteF32(p + 19, m_fVelocity);
    *ppParams = p;
    *pSize = BOUNCE_PARAMS_SIZE;
    return VXC_RESULT_OK;
}

int CEntityBounce::Reset() {
    // Only the step clock restarts. The frame, touch and rewind state are kept.
    m_StepClock.Reset(0);
    return VXC_RESULT_OK;
}

bool CEntityBounce::IsReady() const {
    if (m_nStartFrame == m_nEndFrame) return true;
    // For start 0, end 10 and no loop, frame 10 gives false both while holding there and once
    // stopped. A static bounce, with start equal to end, is always ready.
    if (m_nFrame == m_nEndFrame && !m_bLoop) return false;
    return !m_bRewinding;
}

int CEntityBounce::Update() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Cull always sets near-view to 1, so this test passes after any cull.
    if (!m_bNearView) return VXC_RESULT_OK;
    const int32_t nOldFrame = m_nFrame;
    // A static bounce, or a start-on-hit one that is untouched and not rewinding, takes no step.
    // Its translations are still synced below.
    const bool bWaiting = m_nStartFrame == m_nEndFrame || (m_bStartOnHit && !m_bTouched && !m_bRewinding);
    if (!bWaiting && m_StepClock.GetElapsedTimeF() >= ENTITY_STEP_SECONDS) {
        // The clock restarts at each step, so leftover time is not carried over. A lag of two
        // periods still yields one step.
        m_StepClock.Reset(0);
        const MOVER_STEP_TYPE rules = {m_nStartFrame, m_nEndFrame, m_nRewindWait, m_bLoop, m_bRewind};
        if (m_bRewinding) {
            StepBack(rules, m_nFrame, m_bTouched, m_bRewinding, m_nTouchedEndCount, m_nFreeEndCount);
        } else if (m_bTouched) {
            StepForward(rules, m_nFrame, m_nTouchedEndCount, m_bRewinding);
        } else {
            StepForward(rules, m_nFrame, m_nFreeEndCount, m_bRewinding);
        }
    }
    if (m_nFrame == nOldFrame) {
        // An unchanged frame makes both translations equal, so this update counts as no movement.
        m_vPrevTranslation = m_vTranslation;
        return VXC_RESULT_OK;
    }
    CMatrix matrix;
    if (!MatrixAt(m_pModel, m_nObject, m_nFrame, &matrix)) return VXC_RESULT_FAILED;
    m_vPrevTranslation = m_vTranslation;
    // The translation comes from matrix elements 12 to 14, not from a trans key as in Platform.
    m_vTranslation = CVector3(matrix[12], matrix[13], matrix[14]);
    M_ApplyKeyMatrix(matrix);
    return VXC_RESULT_OK;
}

int CEntityBounce::Cull(const CFrustum* pView, const CFrustum*) {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    // Boxes are tested at the map's frame, not at the bounce's own frame.
    const int32_t nFrame = P_EntGetLoadedMap()->GetFrame();
    m_bVisible = P_EntInFrustum(pView, m_pModel->GetObjectAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bShadowVisible = P_EntInFrustum(pView, m_pModel->GetObjectShadowAABBRef(m_nObject, nFrame)) ? 1 : 0;
    m_bNearView = 1;
    return VXC_RESULT_OK;
}

// Touches during a rewind are ignored, so a rewind always finishes.
int CEntityBounce::OnTouch(int) {
    if (m_bRewinding) return VXC_RESULT_OK;
    if (!m_bTouched) {
        m_bTouched = 1;
        if (m_bStartOnHit) m_nFrame = m_nStartFrame;
    }
    // Every touch clears both end counts. A character staying on the bounce at its end therefore
    // delays the rewind until enough updates pass without a touch.
    m_nTouchedEndCount = 0;
    m_nFreeEndCount = 0;
    return VXC_RESULT_OK;
}

int CEntityBounce::Draw() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bVisible) return VXC_RESULT_OK;
    return m_pModel->DrawObject(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(), nullptr);
}

int CEntityBounce::DrawShadow() {
    if (!M_HasDrawable()) return VXC_RESULT_FAILED;
    if (!m_bShadowVisible) return VXC_RESULT_OK;
    // The shadow is drawn with the map's normal draw options, at the bounce's own frame.
    return m_pModel->DrawObjectShadow(g_vZero_Vector, m_nObject, m_nFrame, P_EntGetLoadedMap()->GetDrawOptions(),
                                      nullptr);
}

const char* CEntityBounce::GetTypeName() { return "Bounce"; }
