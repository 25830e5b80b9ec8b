// The character's five animation tracks, its turn along the track and its body box.
#include <cmath>

#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "game/play/play_character.h"
#include "game/play/play_profiles.h"
#include "game/world/world_map.h"

namespace {

// No animation started yet (id 24 matches no entry), no turn.
CHARACTER_ANIMATION_STATE_TYPE StartAnimation() {
    // Every track starts zeroed, with frame 0 and no loops.
    CHARACTER_ANIMATION_STATE_TYPE a = {};
    a.nAnimation = CHAR_ANIM_COUNT;
    a.rotation.Identity();
    return a;
}

}  // namespace

CHARACTER_ANIMATION_STATE_TYPE g_CharacterAnimation = StartAnimation();

namespace {

TRACK_POSITION_TYPE s_Movement;
BODY_BOUNDS_TYPE s_Body;
// The update's own clocks; not started until the first update.
CTimer s_Tick60;
CTimer s_Tick30;
// P_ResetCharacterAnimation clears this flag, so the next update restarts both clocks.
bool s_bClocksStarted = false;

constexpr float CHARACTER_YAW = 1.57077f;  // the turn of a character facing right (as stored, not pi/2)
constexpr double TICK_60 = 1.0 / 60.0;
constexpr double TICK_30 = 1.0 / 30.0;
// The model frame whose hit box serves while riding.
constexpr int32_t RIDE_HIT_BOX_FRAME = 231;
// The amount taken off the top of the body box while ducking.
constexpr float DUCK_LOWERING = 0.65f;

bool IsLoaded() { return G_IsProfileLoaded(&g_CharacterProfile); }

// Null when the profile's table has no entry for the id. Callers then skip the start, or treat the
// track as repeating for ever.
const PROFILE_ANIMATION_TYPE* Entry(int32_t nId) {
    return G_GetProfileAnimation(&g_CharacterProfile, nId, CHARACTER_ANIMATION_ENTRIES);
}

// Each start rewinds the track to its first frame and clears its loop count.
void StartTrack(CHARACTER_ANIM_TRACK_TYPE* pTrack, uint8_t nId, const PROFILE_ANIMATION_TYPE* pEntry) {
    pTrack->nFirst = pEntry->nFirst;
    pTrack->nLast = pEntry->nLast;
    pTrack->nFrame = pEntry->nFirst;
    pTrack->nLoops = 0;
    pTrack->nAnimation = nId;
}

// Repeat count of the track's animation; -1 (for ever) for an id the table does not hold.
int32_t RepeatOf(const CHARACTER_ANIM_TRACK_TYPE& track) {
    const PROFILE_ANIMATION_TYPE* pEntry = Entry(track.nAnimation);
    return pEntry ? pEntry->nRepeat : -1;
}

// A track with repeat count n stops animating once it has looped n times. A count of -1 never
// stops.
bool IsAnimating(const CHARACTER_ANIM_TRACK_TYPE& track) {
    const int32_t nRepeat = RepeatOf(track);
    return nRepeat == -1 || track.nLoops < nRepeat;
}

// Arm and leg tracks follow the run speed while running (the arms only without an attack).
bool FollowsRun(int32_t nTrack) {
    if (g_Character.nAction != CHARACTER_RUN) return false;
    return nTrack == CHARACTER_TRACK_LEG || g_Character.nAttackKind == ATTACK_NONE;
}

int32_t* RunSteps(int32_t nTrack) {
    return nTrack == CHARACTER_TRACK_ARM ? &g_CharacterAnimation.nArmRunSteps : &g_CharacterAnimation.nLegRunSteps;
}

// Runs at 60 Hz and spends the run steps banked by StepFrames, one frame per step. A track that no
// longer follows the run loses its banked steps.
void StepRunCounters() {
    for (int32_t nTrack : {static_cast<int32_t>(CHARACTER_TRACK_ARM), static_cast<int32_t>(CHARACTER_TRACK_LEG)}) {
        CHARACTER_ANIM_TRACK_TYPE& track = g_CharacterAnimation.aTracks[nTrack];
        int32_t* pSteps = RunSteps(nTrack);
        if (!IsAnimating(track) || *pSteps <= 0) continue;
        if (FollowsRun(nTrack)) {
            ++track.nFrame;
            --*pSteps;
        } else {
            *pSteps = 0;
        }
    }
}

void StepFrames() {
    for (int32_t nTrack = 0; nTrack < CHARACTER_TRACK_COUNT; ++nTrack) {
        CHARACTER_ANIM_TRACK_TYPE& track = g_CharacterAnimation.aTracks[nTrack];
        if (!IsAnimating(track)) continue;
        const int32_t nRepeat = RepeatOf(track);
        if (nTrack == CHARACTER_TRACK_ARM || nTrack == CHARACTER_TRACK_LEG) {
            int32_t* pSteps = RunSteps(nTrack);
            if (FollowsRun(nTrack)) {
                // p is the run speed's place between CHARACTER_RUN_START and CHARACTER_RUN_TOP. At
                // p >= 1 the frame advances on every 30 Hz step. Below that, 3 - int(p*3) steps
                // are banked, clamped to 2..3: p = 0.2 gives 3, p = 0.5 gives 2, and p = 0.9 gives
                // 1, which the clamp raises to 2.
                const float p = G_PercentF(CHARACTER_RUN_START, CHARACTER_RUN_TOP, std::fabs(g_Character.fHorizontalSpeed));
                if (p >= 1.0f) {
                    ++track.nFrame;
                    *pSteps = 0;
                } else {
                    int32_t nGrow = 3 - static_cast<int32_t>(p * 3.0f);
                    if (nGrow < 2) nGrow = 2;
                    if (nGrow > 3) nGrow = 3;
                    *pSteps += nGrow;
                }
            } else {
                ++track.nFrame;
                *pSteps = 0;
            }
            // Arms and legs wrap on reaching the last frame.
            if (track.nFrame >= track.nLast) {
                track.nFrame = track.nFirst;
                ++track.nLoops;
                // A finished track stays on its last frame. IsAnimating is then false, so the
                // track stays frozen there.
                if (nRepeat != -1 && track.nLoops >= nRepeat) track.nFrame = track.nLast;
            }
        } else {
            ++track.nFrame;
            if (track.nFrame > track.nLast) {
                track.nFrame = track.nFirst;
                ++track.nLoops;
                if (nRepeat != -1 && track.nLoops >= nRepeat) track.nFrame = track.nLast;
            }
        }
    }
}

void UpdateRotation() {
    float fYaw = g_Character.bFacingRight ? CHARACTER_YAW : -CHARACTER_YAW;
    if (g_pGameMap) {
        // The stored track number is one-based. When either point lookup gives null, only the
        // facing yaw is used.
        const int32_t s = s_Movement.nTrack - 1;
        const CVector3* pA = g_pGameMap->GetTrackPoint(s, s_Movement.current.nStart);
        const CVector3* pB = g_pGameMap->GetTrackPoint(s, s_Movement.current.nEnd);
        if (pA && pB) {
            // The angle between +x and the segment direction is added or subtracted according to
            // which end of the segment has the greater z.
            const float a = G_VectorAngle(CVector3(1.0f, 0.0f, 0.0f), s_Movement.current.vDirection);
            fYaw = pA->z > pB->z ? fYaw + a : fYaw - a;
            fYaw += s_Movement.fHeading;
        }
    }
    G_SetupRotateY(g_CharacterAnimation.rotation, fYaw);
}

void UpdateBodyBox() {
    CModel* pModel = g_CharacterProfile.pModel;
    const uint8_t nAction = g_Character.nAction;
    if (nAction == CHARACTER_RIDE) {
        // bHitBoxFromOtherFrame records that hitBox holds a box from another frame. The box is
        // read again from the model only when the action moves into or out of riding or ducking.
        if (!g_CharacterAnimation.bHitBoxFromOtherFrame) {
            G_GetHitBoxAtFrame(&s_Body.hitBox, pModel, RIDE_HIT_BOX_FRAME);
            g_CharacterAnimation.bHitBoxFromOtherFrame = true;
        }
        s_Body.worldBox = s_Body.hitBox;
        // Only the riding box is rotated. The ducking box loses DUCK_LOWERING from its top, and
        // the other boxes are used as they are.
        s_Body.worldBox.Transform(g_CharacterAnimation.rotation);
    } else if (nAction == CHARACTER_DUCK) {
        if (!g_CharacterAnimation.bHitBoxFromOtherFrame) {
            G_GetHitBoxAtFrame(&s_Body.hitBox, pModel, 0);
            g_CharacterAnimation.bHitBoxFromOtherFrame = true;
        }
        s_Body.worldBox = s_Body.hitBox;
        s_Body.worldBox.max.y -= DUCK_LOWERING;
    } else {
        if (g_CharacterAnimation.bHitBoxFromOtherFrame) {
            G_GetHitBoxAtFrame(&s_Body.hitBox, pModel, 0);
            g_CharacterAnimation.bHitBoxFromOtherFrame = false;
        }
        s_Body.worldBox = s_Body.hitBox;
    }
    s_Body.worldBox += s_Movement.current.vPosition;

    CVector3 vFoot = s_Body.vFootPoint;
    CVector3 vBody = s_Body.vBodyPoint;
    G_VectorTransform(vFoot, g_CharacterAnimation.rotation);
    G_VectorTransform(vBody, g_CharacterAnimation.rotation);
    // The offsets from the last update are kept before they are replaced, so the foot and body
    // points can be compared across updates.
    g_CharacterAnimation.vPrevFootOffset = s_Body.vFootOffset;
    g_CharacterAnimation.vPrevBodyOffset = s_Body.vBodyOffset;
    s_Body.vFootOffset = vFoot;
    s_Body.vBodyOffset = vBody;
}

}  // namespace

TRACK_POSITION_TYPE* G_GetCharacterMovement() { return &s_Movement; }
BODY_BOUNDS_TYPE* G_GetCharacterBounds() { return &s_Body; }

void G_SetCharacterAnimation(uint8_t nAnimation) {
    if (!IsLoaded()) return;
    const PROFILE_ANIMATION_TYPE* pEntry = Entry(nAnimation);
    if (!pEntry) return;
    g_CharacterAnimation.nAnimation = nAnimation;
    CHARACTER_ANIM_TRACK_TYPE* aTracks = g_CharacterAnimation.aTracks;
    StartTrack(&aTracks[CHARACTER_TRACK_HEAD], nAnimation, pEntry);
    StartTrack(&aTracks[CHARACTER_TRACK_LEG], nAnimation, pEntry);
    StartTrack(&aTracks[CHARACTER_TRACK_WING], nAnimation, pEntry);
    // During an attack the torso and arm keep the attack animation, which G_SetAttackAnimation
    // starts.
    if (g_Character.nAttackKind == ATTACK_NONE) {
        StartTrack(&aTracks[CHARACTER_TRACK_TORSO], nAnimation, pEntry);
        StartTrack(&aTracks[CHARACTER_TRACK_ARM], nAnimation, pEntry);
    }
}

void G_SetAttackAnimation(uint8_t nAnimation) {
    if (!IsLoaded()) return;
    const PROFILE_ANIMATION_TYPE* pEntry = Entry(nAnimation);
    if (!pEntry) return;
    StartTrack(&g_CharacterAnimation.aTracks[CHARACTER_TRACK_TORSO], nAnimation, pEntry);
    StartTrack(&g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM], nAnimation, pEntry);
}

void G_RestoreArmAnimation() {
    CHARACTER_ANIM_TRACK_TYPE* aTracks = g_CharacterAnimation.aTracks;
    // The whole head track is copied, including its frame and loop count, so the torso and arm
    // continue in step with it.
    aTracks[CHARACTER_TRACK_TORSO] = aTracks[CHARACTER_TRACK_HEAD];
    aTracks[CHARACTER_TRACK_ARM] = aTracks[CHARACTER_TRACK_HEAD];
}

void G_UpdateCharacterAnimation() {
    if (!IsLoaded()) return;
    // The first update after loading or a reset starts both clocks, so the first steps wait a full
    // period.
    if (!s_bClocksStarted) {
        s_Tick60.Reset();
        s_Tick30.Reset();
        s_bClocksStarted = true;
    }
    // Each clock steps at most once per call, so a late call does not make up for missed steps.
    if (s_Tick60.GetElapsedTimeF() >= TICK_60) {
        s_Tick60.Reset();
        StepRunCounters();
    }
    if (s_Tick30.GetElapsedTimeF() >= TICK_30) {
        s_Tick30.Reset();
        StepFrames();
    }
    // The rotation is computed first because the riding box and the foot and body offsets use it.
    UpdateRotation();
    UpdateBodyBox();
}

// Puts the animation part of the character back to the program's start (used by G_ResetCharacter).
void P_ResetCharacterAnimation() {
    g_CharacterAnimation = StartAnimation();
    s_bClocksStarted = false;
    s_Movement = TRACK_POSITION_TYPE();
    // Track 0 gives no usable segment to UpdateRotation until movement sets a track.
    s_Movement.nTrack = 0;
    s_Body.worldBox = s_Body.hitBox;
}
