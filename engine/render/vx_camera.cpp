#include "engine/render/vx_camera.h"

#include <cmath>
#include <cstring>

#include "core/vxc_memory.h"
#include "engine/render/vx_renderer.h"

namespace {

// Pitch limits of the rotation lock: just short of straight up, a half turn, and just short of straight
// down.
constexpr float kPitchUp = 1.57077f;
constexpr float kPitchHalfTurn = 3.14154f;
constexpr float kPitchDown = 4.71231f;

constexpr float kDefaultNear = 0.01f;
constexpr float kDefaultFar = 1000.0f;
constexpr float kDefaultFOV = 52.0f;
constexpr float kSmallestTrackNear = 0.000001f;

// A copy of nCount keys from the memory manager; null for no keys or when the copy cannot be had.
template <typename KEY>
KEY* P_DuplicateKeys(const KEY* pKeys, int32_t nCount) {
    if (!pKeys || nCount <= 0) return nullptr;
    KEY* pCopy = static_cast<KEY*>(
        G_GetMemoryManager()->AllocArray(static_cast<uint32_t>(sizeof(KEY)), static_cast<uint32_t>(nCount)));
    if (pCopy) std::memcpy(pCopy, pKeys, sizeof(KEY) * static_cast<size_t>(nCount));
    return pCopy;
}

// Puts a copy of the keys in place of the (freed) track: 1, or 17 when the copy cannot be had (the track
// is then empty).
template <typename KEY>
int P_CopyTrack(const KEY* pKeys, int32_t nCount, KEY** ppTrack, int32_t* pTrackCount) {
    *ppTrack = nullptr;
    *pTrackCount = 0;
    if (nCount <= 0) return VXC_RESULT_OK;
    *ppTrack = P_DuplicateKeys(pKeys, nCount);
    if (!*ppTrack) return VXC_RESULT_OUT_OF_MEMORY;
    *pTrackCount = nCount;
    return VXC_RESULT_OK;
}

// The key that governs the frame: the last key for a frame past it, else the first key at or after the
// frame; -1 without keys.
template <typename KEY>
int P_FindTrackKey(const KEY* pKeys, int32_t nCount, int nFrame) {
    if (!pKeys || nCount <= 0) return -1;
    if (nFrame > pKeys[nCount - 1].nFrame) return nCount - 1;
    for (int i = 0; i < nCount; ++i) {
        if (pKeys[i].nFrame >= nFrame) return i;
    }
    return nCount - 1;
}

// The two keys to interpolate between at the frame, and the blend factor from the first towards the
// second. False when the track's value is simply the governing key's (one key, or a frame past the last).
template <typename KEY>
bool P_TrackSpan(const KEY* pKeys, int32_t nCount, int nFrame, int nKey, int* pA, int* pB, float* pT) {
    if (nCount < 2 || nFrame > pKeys[nCount - 1].nFrame) return false;
    if (nFrame <= pKeys[1].nFrame) {
        *pA = 0;
        *pB = 1;
    } else {
        *pA = nKey;
        *pB = nKey - 1;
    }
    const KEY& a = pKeys[*pA];
    const KEY& b = pKeys[*pB];
    // Two keys on one frame (a damaged track) give the first key's value rather than a division by zero.
    *pT = (a.nFrame == b.nFrame)
              ? 0.0f
              : G_PercentF(static_cast<float>(a.nFrame), static_cast<float>(b.nFrame), static_cast<float>(nFrame));
    return true;
}

float P_Blend(float a, float b, float t) { return (a == b) ? a : a + (b - a) * t; }

CVector3 P_VectorTrackValue(const VX_VECTOR_KEY_TYPE* pKeys, int32_t nCount, int nFrame) {
    const int k = P_FindTrackKey(pKeys, nCount, nFrame);
    if (k < 0) return CVector3(0.0f, 0.0f, 0.0f);
    CVector3 v(pKeys[k].x, pKeys[k].y, pKeys[k].z);
    int a = 0, b = 0;
    float t = 0.0f;
    if (P_TrackSpan(pKeys, nCount, nFrame, k, &a, &b, &t)) {
        v.x = P_Blend(pKeys[a].x, pKeys[b].x, t);
        v.y = P_Blend(pKeys[a].y, pKeys[b].y, t);
        v.z = P_Blend(pKeys[a].z, pKeys[b].z, t);
    }
    return v;
}

float P_FloatTrackValue(const VX_FLOAT_KEY_TYPE* pKeys, int32_t nCount, int nFrame) {
    const int k = P_FindTrackKey(pKeys, nCount, nFrame);
    if (k < 0) return 0.0f;
    int a = 0, b = 0;
    float t = 0.0f;
    if (P_TrackSpan(pKeys, nCount, nFrame, k, &a, &b, &t)) return P_Blend(pKeys[a].fValue, pKeys[b].fValue, t);
    return pKeys[k].fValue;
}

// The view basis of an eye looking along f with y up: side s in elements 0, 4, 8, up u in 1, 5, 9 and
// -f in 2, 6, 10 (the other elements are not touched).
void P_SetViewBasis(CMatrix& m, const CVector3& vEye, const CVector3& vTarget) {
    CVector3 f = vTarget - vEye;
    f.Normalize();
    CVector3 s = f % CVector3(0.0f, 1.0f, 0.0f);
    s.Normalize();
    const CVector3 u = s % f;
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
}

}  // namespace

CCamera::CCamera()
    : M_bHasTrack(false),
      M_fTrackNear(kDefaultNear),
      M_fTrackFar(kDefaultFar),
      M_fNear(kDefaultNear),
      M_fFar(kDefaultFar),
      M_fFOV(kDefaultFOV),
      M_vViewTranslation(0.0f, 0.0f, 0.0f),
      M_vDirection(0.0f, 0.0f, 0.0f),
      M_vSide(0.0f, 0.0f, 0.0f),
      M_fSpeedDirectional(0.0f),
      M_fSpeedSideways(0.0f),
      M_fSpeedVertical(0.0f),
      M_bRotLock(true),
      M_fPitch(0.0f),
      M_fHeading(0.0f),
      M_fRoll(0.0f) {
    M_mRotation.Identity();
}

CCamera::CCamera(const CCamera& other) { M_CopyFrom(other); }

CCamera& CCamera::operator=(const CCamera& other) {
    if (this != &other) {
        M_FreeTrack();
        M_CopyFrom(other);
    }
    return *this;
}

CCamera::~CCamera() { M_FreeTrack(); }

void CCamera::M_FreeTrack() {
    CMemoryManager* pMem = G_GetMemoryManager();
    pMem->Free(M_pPosKeys);
    pMem->Free(M_pFOVKeys);
    pMem->Free(M_pRollKeys);
    pMem->Free(M_pTargetKeys);
    M_pPosKeys = nullptr;
    M_pFOVKeys = nullptr;
    M_pRollKeys = nullptr;
    M_pTargetKeys = nullptr;
    M_nPosKeyCount = M_nFOVKeyCount = M_nRollKeyCount = M_nTargetKeyCount = 0;
}

// The track of this camera must be free.
void CCamera::M_CopyFrom(const CCamera& other) {
    M_Name = other.M_Name.CStr();
    M_bHasTrack = other.M_bHasTrack;
    M_fTrackNear = other.M_fTrackNear;
    M_fTrackFar = other.M_fTrackFar;
    P_CopyTrack(other.M_pPosKeys, other.M_nPosKeyCount, &M_pPosKeys, &M_nPosKeyCount);
    P_CopyTrack(other.M_pFOVKeys, other.M_nFOVKeyCount, &M_pFOVKeys, &M_nFOVKeyCount);
    P_CopyTrack(other.M_pRollKeys, other.M_nRollKeyCount, &M_pRollKeys, &M_nRollKeyCount);
    P_CopyTrack(other.M_pTargetKeys, other.M_nTargetKeyCount, &M_pTargetKeys, &M_nTargetKeyCount);
    M_fNear = other.M_fNear;
    M_fFar = other.M_fFar;
    M_fFOV = other.M_fFOV;
    M_vViewTranslation = other.M_vViewTranslation;
    M_vDirection = other.M_vDirection;
    M_vSide = other.M_vSide;
    M_fSpeedDirectional = other.M_fSpeedDirectional;
    M_fSpeedSideways = other.M_fSpeedSideways;
    M_fSpeedVertical = other.M_fSpeedVertical;
    M_bRotLock = other.M_bRotLock;
    M_fPitch = other.M_fPitch;
    M_fHeading = other.M_fHeading;
    M_fRoll = other.M_fRoll;
    M_mRotation = other.M_mRotation;
}

void CCamera::SetPos(const CVector3& pos) { M_vViewTranslation = -pos; }

CVector3 CCamera::GetPos() const { return -M_vViewTranslation; }

void CCamera::SetNearFar(float fNear, float fFar) {
    M_fNear = fNear;
    M_fFar = fFar;
}

void CCamera::SetFOV(float fFOV) { M_fFOV = fFOV; }

void CCamera::SetVelocityDirectional(float fSpeed) { M_fSpeedDirectional = fSpeed; }
void CCamera::SetVelocityXAxis(float fSpeed) { M_fSpeedSideways = fSpeed; }
void CCamera::SetVelocityYAxis(float fSpeed) { M_fSpeedVertical = fSpeed; }

void CCamera::SetPitch(float fPitch) {
    M_fPitch = fPitch;
    M_UpdateRotation();
}

void CCamera::SetHeading(float fHeading) {
    M_fHeading = fHeading;
    M_UpdateRotation();
}

void CCamera::SetRoll(float fRoll) {
    M_fRoll = fRoll;
    M_UpdateRotation();
}

void CCamera::SetRotLock(bool bLock) { M_bRotLock = bLock; }

void CCamera::M_UpdateRotation() {
    if (M_bRotLock) {
        if (M_fPitch > kPitchUp && M_fPitch < kPitchHalfTurn) {
            M_fPitch = kPitchUp;
        } else if (M_fPitch > kPitchHalfTurn && M_fPitch < kPitchDown) {
            M_fPitch = kPitchDown;
        }
    }
    CMatrix mPitch;
    G_SetupRotateX(mPitch, M_fPitch);
    M_mRotation = mPitch;
    M_mRotation.RotateY(M_fHeading);
    M_mRotation.RotateZ(M_fRoll);
    // The movement direction climbs with the pitch alone, whatever the roll.
    M_vDirection = CVector3(-M_mRotation[8], -mPitch[9], M_mRotation[10]);
    M_vSide = CVector3(0.0f, -1.0f, 0.0f) % M_vDirection;
}

bool CCamera::MatLoad(CRenderer* pRenderer) const {
    if (!pRenderer) return false;
    pRenderer->ProjSetup(M_fNear, M_fFar, M_fFOV);
    pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    pRenderer->MatIdentity();
    pRenderer->MatMult(M_mRotation);
    pRenderer->MatTranslate(M_vViewTranslation);
    return true;
}

void CCamera::LookAt(const CVector3& vEye, const CVector3& vTarget) {
    P_SetViewBasis(M_mRotation, vEye, vTarget);
    M_mRotation.GetHPB(&M_fPitch, &M_fHeading, &M_fRoll);
    M_vViewTranslation = -vEye;
}

void CCamera::LookAtCamera(const CCamera* pOther) {
    if (!pOther) return;
    M_fNear = pOther->M_fNear;
    M_fFar = pOther->M_fFar;
    M_fFOV = pOther->M_fFOV;
    M_mRotation = pOther->M_mRotation;
    M_vViewTranslation = pOther->M_vViewTranslation;
}

int CCamera::CreateTrackFromV3D(const VX_V3D_SCENE_TYPE* pScene, int nIndex) {
    if (!pScene || !pScene->pCameras || pScene->nCameraCount < 1 || nIndex < 0 || nIndex >= pScene->nCameraCount) {
        return VXC_RESULT_BAD_PARAMS;
    }
    const VX_V3D_CAMERA_TYPE& cam = pScene->pCameras[nIndex];
    // A scene put together in memory may name strings or announce keys it does not hold; such a camera
    // is refused before anything changes.
    const bool bNamed = cam.nName != -1;
    if (bNamed && (cam.nName < 0 || cam.nName >= pScene->nStringCount || !pScene->pStrings)) {
        return VXC_RESULT_BAD_DATA;
    }
    if ((cam.nPosKeyCount > 0 && !cam.pPosKeys) || (cam.nFOVKeyCount > 0 && !cam.pFOVKeys) ||
        (cam.nRollKeyCount > 0 && !cam.pRollKeys) || (cam.nTargetKeyCount > 0 && !cam.pTargetKeys)) {
        return VXC_RESULT_BAD_DATA;
    }

    M_FreeTrack();
    if (bNamed) {
        const char* szName = pScene->pStrings[cam.nName].szText;
        M_Name = szName ? szName : "";
    }
    M_bHasTrack = true;
    M_fTrackNear = cam.fNear;
    M_fTrackFar = cam.fFar;

    int nResult = VXC_RESULT_OK;
    const int aResults[4] = {
        P_CopyTrack(cam.pPosKeys, cam.nPosKeyCount, &M_pPosKeys, &M_nPosKeyCount),
        P_CopyTrack(cam.pFOVKeys, cam.nFOVKeyCount, &M_pFOVKeys, &M_nFOVKeyCount),
        P_CopyTrack(cam.pRollKeys, cam.nRollKeyCount, &M_pRollKeys, &M_nRollKeyCount),
        P_CopyTrack(cam.pTargetKeys, cam.nTargetKeyCount, &M_pTargetKeys, &M_nTargetKeyCount),
    };
    for (int r : aResults) {
        if (r != VXC_RESULT_OK) nResult = r;
    }
    return nResult;
}

void CCamera::LookAtTrack(int nFrame) {
    if (!M_bHasTrack || nFrame < 0) return;

    const CVector3 vPos = P_VectorTrackValue(M_pPosKeys, M_nPosKeyCount, nFrame);
    const CVector3 vTarget = P_VectorTrackValue(M_pTargetKeys, M_nTargetKeyCount, nFrame);
    const float fRoll = P_FloatTrackValue(M_pRollKeys, M_nRollKeyCount, nFrame);

    M_fNear = (M_fTrackNear > kSmallestTrackNear) ? M_fTrackNear : kDefaultNear;
    M_fFar = M_fTrackFar;
    // Without field-of-view keys the camera keeps its own rather than collapsing to a zero angle.
    if (M_nFOVKeyCount > 0) M_fFOV = P_FloatTrackValue(M_pFOVKeys, M_nFOVKeyCount, nFrame);

    M_mRotation.Identity();
    P_SetViewBasis(M_mRotation, vPos, vTarget);

    if (fRoll != 0.0f) {
        const float fDepth = M_mRotation[10];
        const float fClimb = M_mRotation[6];
        // The limit of the arc tangent where the view has no depth component (no 0 / 0).
        float fTilt = 0.0f;
        if (fDepth != 0.0f) {
            fTilt = std::atan(fClimb / fDepth);
        } else if (fClimb > 0.0f) {
            fTilt = VX_HALF_PI;
        } else if (fClimb < 0.0f) {
            fTilt = -VX_HALF_PI;
        }
        CVector3 vAxis(-M_mRotation[8], fTilt, fDepth);
        vAxis.Normalize();
        M_mRotation.Rotate(vAxis, fRoll);
    }

    M_mRotation.GetHPB(&M_fPitch, &M_fHeading, nullptr);
    M_vViewTranslation = -vPos;
}

void CCamera::VelInc() {
    if (M_fSpeedDirectional != 0.0f) M_vViewTranslation += M_vDirection * M_fSpeedDirectional;
    if (M_fSpeedSideways != 0.0f) M_vViewTranslation += M_vSide * M_fSpeedSideways;
    if (M_fSpeedVertical != 0.0f) M_vViewTranslation.y += M_fSpeedVertical;
}
