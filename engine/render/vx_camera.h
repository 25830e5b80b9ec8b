// CCamera: a viewpoint (position, pitch, heading and roll with the rotation matrix built from them, clip
// distances and field of view, three movement speeds) and, optionally, an animation track copied from a
// camera of a V3D scene. MatLoad hands it to a renderer as projection and model-view transform.
//
// Free cameras are steered with the angle setters and the speeds (VelInc); scripted cameras are aimed from
// an eye point at a target (LookAt) or follow their track (LookAtTrack), whose keys are interpolated
// linearly.
//
// The camera stores its position negated, as the view translation that MatLoad applies after the
// rotation; GetPos and SetPos convert.
#ifndef VX_CAMERA_H
#define VX_CAMERA_H

#include <cstdint>

#include "core/vxc_string.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/scene/vx_v3d.h"
#include "engine/vx_api.h"

class CRenderer;

class VX_API CCamera {
public:
    // Position (0, 0, 0), no angles, identity rotation, near 0.01, far 1000, field of view 52 degrees,
    // no speeds, rotation lock on, no track.
    CCamera();
    // Copies everything, the track keys included; a track whose keys cannot be duplicated is left empty
    // in the copy.
    CCamera(const CCamera& other);
    CCamera& operator=(const CCamera& other);
    ~CCamera();

    // The position; stored negated as the view translation.
    void SetPos(const CVector3& pos);
    CVector3 GetPos() const;
    // Movement direction of VelInc, set by the angle setters.
    CVector3 GetDir() const { return M_vDirection; }

    // Clip distances and vertical field of view (degrees), used at the next MatLoad.
    void SetNearFar(float fNear, float fFar);
    void SetFOV(float fFOV);
    float GetNear() const { return M_fNear; }
    float GetFar() const { return M_fFar; }
    float GetFOV() const { return M_fFOV; }

    // Speeds that VelInc applies: along the direction, sideways, and up.
    void SetVelocityDirectional(float fSpeed);
    void SetVelocityXAxis(float fSpeed);
    void SetVelocityYAxis(float fSpeed);

    // Angles in radians; each setter rebuilds the rotation matrix and the movement directions.
    void SetPitch(float fPitch);
    void SetHeading(float fHeading);
    void SetRoll(float fRoll);
    float GetPitch() const { return M_fPitch; }
    float GetHeading() const { return M_fHeading; }
    float GetRoll() const { return M_fRoll; }
    CMatrix* GetRotMatrix() { return &M_mRotation; }
    const CMatrix* GetRotMatrix() const { return &M_mRotation; }
    // With the lock on, a pitch in the half turn beyond straight up or straight down is held at the
    // vertical. Takes effect at the next angle setter.
    void SetRotLock(bool bLock);

    // The scene camera's name (empty for a camera without one).
    const char* GetName() const { return M_Name.CStr(); }
    bool HasTrack() const { return M_bHasTrack; }

    // Projection (near, far, field of view) and model-view (rotation, then view translation) into the
    // renderer; the model-view matrix stays selected. False for a null renderer.
    bool MatLoad(CRenderer* pRenderer) const;

    // Aims the camera from the eye at the target; the angles follow the new matrix. Directions and
    // side are not changed.
    void LookAt(const CVector3& vEye, const CVector3& vTarget);
    // Takes near, far, field of view, rotation matrix and position of the other camera (not its angles,
    // directions, speeds or track). Null does nothing.
    void LookAtCamera(const CCamera* pOther);

    // Copies camera nIndex of the scene as this camera's track (name, clip distances and the position,
    // field-of-view, roll and target keys): 1; 3 for a null scene, a scene without cameras or an index
    // out of range; 25 when the scene camera names a string the scene does not hold or announces keys
    // it does not hold (the camera is then unchanged); 17 when a key array cannot be had (that track is
    // left empty, the others are copied).
    int CreateTrackFromV3D(const VX_V3D_SCENE_TYPE* pScene, int nIndex);
    // Puts the camera where its track is at the frame: position, target, roll, field of view and clip
    // distances, keys interpolated linearly (a frame before the first key extrapolates from the first
    // two, a frame past the last key takes the last). A track without field-of-view keys keeps the field
    // of view. Nothing without a track or for a negative frame.
    void LookAtTrack(int nFrame);

    // One step of free movement by the three speeds.
    void VelInc();

private:
    void M_FreeTrack();
    void M_CopyFrom(const CCamera& other);
    // Rebuilds the rotation matrix, direction and side from the angles.
    void M_UpdateRotation();

    CString M_Name;
    bool M_bHasTrack;
    float M_fTrackNear;
    float M_fTrackFar;
    int32_t M_nPosKeyCount = 0;
    int32_t M_nFOVKeyCount = 0;
    int32_t M_nRollKeyCount = 0;
    int32_t M_nTargetKeyCount = 0;
    VX_VECTOR_KEY_TYPE* M_pPosKeys = nullptr;
    VX_FLOAT_KEY_TYPE* M_pFOVKeys = nullptr;
    VX_FLOAT_KEY_TYPE* M_pRollKeys = nullptr;
    VX_VECTOR_KEY_TYPE* M_pTargetKeys = nullptr;
    float M_fNear;
    float M_fFar;
    float M_fFOV;  // degrees
    CVector3 M_vViewTranslation;
    CVector3 M_vDirection;
    CVector3 M_vSide;
    float M_fSpeedDirectional;
    float M_fSpeedSideways;
    float M_fSpeedVertical;
    bool M_bRotLock;
    float M_fPitch;
    float M_fHeading;
    float M_fRoll;
    CMatrix M_mRotation;
};

#endif
