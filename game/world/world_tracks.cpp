// Tracks: placing a position on a track, moving it along the track, direction codes and the map camera that
// follows a position. Operations of CGameMap.
#include <cmath>
#include <cstdint>

#include "engine/math/vx_matrix.h"
#include "game/world/world_map.h"

namespace {

// Because a move that passes nowhere simply shifts the position and returns, a segment shorter
// than one unit on both x and z can never be left by M_AdvanceOnTrack.
constexpr float kSpanThreshold = 1.0f;   // a segment shorter than this on an axis never reports a pass there
// In M_GetDirectionCode a product dx or dz at or beyond ±0.999 picks one of the four axis codes;
// anything nearer zero falls to a diagonal code.
constexpr float kCodeThreshold = 0.999f;

// Unit horizontal direction from a to b; (0, 0, 0) when they share x and z.
CVector3 SegmentDirection(const CVector3& a, const CVector3& b) {
    // y is dropped before normalizing, so a sloped segment still gives a horizontal unit vector:
    // from (0, 5, 0) to (3, 9, 4) the result is (0.6, 0, 0.8).
    CVector3 v(b.x - a.x, 0.0f, b.z - a.z);
    v.Normalize();
    return v;
}

// Used so that G_VectorAngle measures a heading in the x-z plane only.
CVector3 Flat(const CVector3& v) { return CVector3(v.x, 0.0f, v.z); }

// True when the candidate lies strictly beyond the segment end it moves towards, on one axis.
bool PassedOnAxis(float fA, float fB, float fN, bool bForward) {
    // Written as !(span > threshold) so a NaN span also reports no pass.
    if (!(std::fabs(fB - fA) > kSpanThreshold)) return false;
    // Example: fA 0 and fB 10. Moving forward, fN 12 has passed b and fN 8 has not. Moving
    // backward, fN -1 has passed a.
    if (bForward) return (fB > fA && fN > fB) || (fB < fA && fN < fB);
    return (fB > fA && fN < fA) || (fB < fA && fN > fA);
}

// d defaults to 0, which no direction code uses, so then only three codes are tested.
bool IsIn(uint8_t nCode, uint8_t a, uint8_t b, uint8_t c, uint8_t d = 0) {
    return nCode == a || nCode == b || nCode == c || (d != 0 && nCode == d);
}

// The turn table: whether the bend from the current segment to the look-ahead segment takes the negative
// heading.
bool TurnFlag(uint8_t c1, uint8_t c2, const CVector3& vCur, const CVector3& vAhead) {
    // For an axis code c1 the flag is set when c2 is the same code or one of the next three round
    // the compass, with 7 wrapping to 8, 1 and 2. For example, c1 3 with c2 4 gives true and with
    // c2 2 gives false.
    switch (c1) {
        case 1: return IsIn(c2, 1, 2, 3, 4);
        case 3: return IsIn(c2, 3, 4, 5, 6);
        case 5: return IsIn(c2, 5, 6, 7, 8);
        case 7: return IsIn(c2, 7, 8, 1, 2);
        // A diagonal c1 takes only the next three codes; when both codes are the same, the
        // look-ahead component is compared with the current one.
        case 2: return c2 == 2 ? (vAhead.x >= 0.5f && vAhead.x >= vCur.x) : IsIn(c2, 3, 4, 5);
        case 4: return c2 == 4 ? (vAhead.z >= 0.5f && vAhead.z >= vCur.z) : IsIn(c2, 5, 6, 7);
        case 6: return c2 == 6 ? (vAhead.z <= 0.5f && vAhead.z <= vCur.z) : IsIn(c2, 7, 8, 1);
        case 8: return c2 == 8 ? (vAhead.x >= -0.5f && vAhead.x >= vCur.x) : IsIn(c2, 1, 2, 3);
        default: return false;
    }
}

// The track of a sector: sector s uses track s + 1 (sector -1 the first). -1, which no track has, for a
// sector past the int range's last track.
int32_t TrackOfSector(int32_t s) { return s < INT32_MAX ? s + 1 : -1; }

}  // namespace

int32_t CGameMap::GetTrackPointCount(int32_t s) const {
    // Sector -1 maps to track 0 and sector 4 to track 5; an unknown track reports 0 points.
    const int32_t t = TrackOfSector(s);
    if (!m_pPointCounts || t < 0 || t >= m_nTrackCount) return 0;
    return m_pPointCounts[t];
}

// Returns null for any bad sector or point index, so callers must check before they dereference.
// The pointer refers into the map's own track storage.
CVector3* CGameMap::GetTrackPoint(int32_t s, int32_t p) {
    const int32_t t = TrackOfSector(s);
    if (!m_pPointCounts || !m_ppTrackPoints || t < 0 || t >= m_nTrackCount) return nullptr;
    if (!m_ppTrackPoints[t] || p < 0 || p >= m_pPointCounts[t]) return nullptr;
    return &m_ppTrackPoints[t][p];
}

namespace {

// Points and count of track t when it can carry a position (at least 2 points); null otherwise.
const CVector3* UsableTrack(const int32_t* pCounts, CVector3* const* ppPoints, int32_t nTracks, int32_t t,
                            int32_t* pCount) {
    // A track with fewer than two points has no segment, so it cannot carry a position. *pCount is
    // written only on success.
    if (!pCounts || !ppPoints || t < 0 || t >= nTracks) return nullptr;
    if (pCounts[t] < 2 || !ppPoints[t]) return nullptr;
    *pCount = pCounts[t];
    return ppPoints[t];
}

bool SegmentFits(const TRACK_POINT_TYPE& tp, int32_t n) {
    // With n = 5 points, nStart may be 0 to 3, and nEnd must follow it.
    return tp.nStart >= 0 && tp.nStart < n - 1 && tp.nEnd == tp.nStart + 1;
}

}  // namespace

bool CGameMap::M_IsPositionValid(const TRACK_POSITION_TYPE* pPos) const {
    if (!pPos) return false;
    int32_t n = 0;
    if (!UsableTrack(m_pPointCounts, m_ppTrackPoints, m_nTrackCount, pPos->nTrack, &n)) return false;
    return SegmentFits(pPos->current, n);
}

void CGameMap::M_FindTrackPoint(TRACK_POINT_TYPE* pOut, const CVector3& p, int32_t t) const {
    int32_t n = 0;
    const CVector3* pts = UsableTrack(m_pPointCounts, m_ppTrackPoints, m_nTrackCount, t, &n);
    // pOut is left untouched when the track is unusable.
    if (!pOut || !pts) return;
    int32_t nNearest = 0;
    float fNearest = G_PointDistance(p, pts[0]);
    for (int32_t i = 1; i < n; ++i) {
        const float f = G_PointDistance(p, pts[i]);
        // The strict < keeps the lower index when two points are equally near.
        if (f < fNearest) {
            fNearest = f;
            nNearest = i;
        }
    }
    // An end point has only one segment. An interior point takes the segment toward its nearer
    // neighbour, and the later segment on a tie. Example: nearest 2, with point 1 at 3 and point 3
    // at 5, gives a = 1, the segment 1–2.
    int32_t a;
    if (nNearest == 0) a = 0;
    else if (nNearest == n - 1) a = n - 2;
    else if (G_PointDistance(p, pts[nNearest - 1]) < G_PointDistance(p, pts[nNearest + 1])) a = nNearest - 1;
    else a = nNearest;
    const int32_t b = a + 1;
    // Only x and z of q are used; the height stays p's own.
    const CVector3 q = pts[a] + (p - pts[a]).GetParallel(pts[b] - pts[a]);
    pOut->nStart = a;
    pOut->nEnd = b;
    pOut->vPosition = CVector3(q.x, p.y, q.z);
    pOut->vDirection = SegmentDirection(pts[a], pts[b]);
}

// Returns 3 for a null point, an unusable track or a misfitting segment, and 1 otherwise, also
// when it is stopped at a track end. The sign of d chooses the direction.
int CGameMap::M_AdvanceOnTrack(TRACK_POINT_TYPE* pPoint, float d, int32_t t) const {
    int32_t n = 0;
    const CVector3* pts = UsableTrack(m_pPointCounts, m_ppTrackPoints, m_nTrackCount, t, &n);
    if (!pPoint || !pts || !SegmentFits(*pPoint, n)) return 3;
    float fRemaining = d;
    // At most once per segment of the track.
    for (int32_t nStep = 0; nStep < n - 1; ++nStep) {
        const int32_t a = pPoint->nStart;
        const int32_t b = pPoint->nEnd;
        const bool bForward = fRemaining > 0.0f;
        // A negative fRemaining scales the direction backwards. y is never touched by the advance.
        const CVector3 vN = pPoint->vPosition + pPoint->vDirection * fRemaining;
        const bool bPassed = PassedOnAxis(pts[a].x, pts[b].x, vN.x, bForward) ||
                             PassedOnAxis(pts[a].z, pts[b].z, vN.z, bForward);
        if (!bPassed) {
            pPoint->vPosition.x = vN.x;
            pPoint->vPosition.z = vN.z;
            return 1;
        }
        // The leftover distance past either end of the track is dropped, and the position is
        // clamped to the end point.
        if (!bForward && a == 0) {
            pPoint->vPosition.x = pts[0].x;
            pPoint->vPosition.z = pts[0].z;
            return 1;
        }
        if (bForward && b == n - 1) {
            pPoint->vPosition.x = pts[n - 1].x;
            pPoint->vPosition.z = pts[n - 1].z;
            return 1;
        }
        const CVector3& vEnd = bForward ? pts[b] : pts[a];
        // Example: a segment running along x from 0 to 10, position 8, d 5. vN.x is 13, so fExcess
        // is 3. The next segment starts at the old b, the position is set there, and 3 remains to
        // move.
        const float fExcess = G_PointDistance(vEnd, CVector3(vN.x, vEnd.y, vN.z));
        const int32_t nShift = bForward ? 1 : -1;
        pPoint->nStart = a + nShift;
        pPoint->nEnd = b + nShift;
        // Moving forward lands on the new start, which is the old b; moving backward lands on the
        // new end, which is the old a.
        const CVector3& vCorner = bForward ? pts[pPoint->nStart] : pts[pPoint->nEnd];
        pPoint->vPosition.x = vCorner.x;
        pPoint->vPosition.z = vCorner.z;
        pPoint->vDirection = SegmentDirection(pts[pPoint->nStart], pts[pPoint->nEnd]);
        // The sign is kept so the next round keeps the direction.
        fRemaining = bForward ? fExcess : -fExcess;
        // A move that ends exactly on a corner stops there.
        if (fRemaining == 0.0f) return 1;
    }
    return 1;
}

uint8_t CGameMap::M_GetDirectionCode(const CVector3& v) {
    const float dx = v * CVector3(-1.0f, 0.0f, 0.0f);
    // Axis codes are tested before the diagonals, so a direction near an axis never gets a
    // diagonal code.
    if (dx >= kCodeThreshold) return TRACK_DIR_NEG_X;
    if (dx <= -kCodeThreshold) return TRACK_DIR_POS_X;
    const float dz = v * CVector3(0.0f, 0.0f, -1.0f);
    if (dz >= kCodeThreshold) return TRACK_DIR_NEG_Z;
    if (dz <= -kCodeThreshold) return TRACK_DIR_POS_Z;
    // The remaining directions pick a diagonal quadrant from the signs of dx and dz.
    if (dx <= 0.0f) return dz > 0.0f ? TRACK_DIR_NEG_Z_POS_X : TRACK_DIR_POS_X_POS_Z;
    return dz > 0.0f ? TRACK_DIR_NEG_X_NEG_Z : TRACK_DIR_POS_Z_NEG_X;
}

int CGameMap::PlaceOnTrack(const CVector3& p, float fLookAhead, TRACK_POSITION_TYPE* pPos, int32_t s) {
    const int32_t t = TrackOfSector(s);
    int32_t n = 0;
    if (!pPos || !UsableTrack(m_pPointCounts, m_ppTrackPoints, m_nTrackCount, t, &n)) return 3;
    pPos->nTrack = t;
    // The results of these two calls need no check, since the track was found usable just above.
    M_FindTrackPoint(&pPos->current, p, t);
    pPos->ahead = pPos->current;
    M_AdvanceOnTrack(&pPos->ahead, fLookAhead, t);
    CVector3 vDir = pPos->ahead.vPosition - pPos->current.vPosition;
    vDir.Normalize();
    pPos->vDirection = vDir;
    // Here the heading comes straight from G_VectorAngle, without the turn-table sign that
    // M_RefreshLookAhead applies.
    pPos->fHeading = G_VectorAngle(Flat(pPos->current.vDirection), Flat(vDir));
    pPos->fLookAhead = fLookAhead;
    return 1;
}

int CGameMap::M_RefreshLookAhead(TRACK_POSITION_TYPE* pPos) const {
    if (!M_IsPositionValid(pPos)) return 3;
    pPos->ahead = pPos->current;
    M_AdvanceOnTrack(&pPos->ahead, pPos->fLookAhead, pPos->nTrack);
    // The ahead point coincides with current when current sits at a track end and the look-ahead
    // points past it. Direction and heading are then zeroed instead of normalizing a null vector.
    if (pPos->ahead.vPosition.FPEqual(pPos->current.vPosition)) {
        pPos->vDirection.Zero();
        pPos->fHeading = 0.0f;
        return 1;
    }
    const uint8_t c1 = M_GetDirectionCode(pPos->current.vDirection);
    const uint8_t c2 = M_GetDirectionCode(pPos->ahead.vDirection);
    const bool bTurn = TurnFlag(c1, c2, pPos->current.vDirection, pPos->ahead.vDirection);
    CVector3 vDir = pPos->ahead.vPosition - pPos->current.vPosition;
    vDir.Normalize();
    pPos->vDirection = vDir;
    const float fAngle = std::fabs(G_VectorAngle(Flat(pPos->current.vDirection), Flat(vDir)));
    // The magnitude comes from the angle and the sign from the turn table.
    pPos->fHeading = bTurn ? -fAngle : fAngle;
    return 1;
}

int CGameMap::MoveOnTrack(TRACK_POSITION_TYPE* pPos, float d, float dy) {
    if (!pPos) return 3;
    if (!M_IsPositionValid(pPos)) return 3;
    // A zero move returns without refreshing the look-ahead.
    if (d == 0.0f && dy == 0.0f) return 1;
    M_AdvanceOnTrack(&pPos->current, d, pPos->nTrack);
    // The height is added after the advance, which changes only x and z.
    pPos->current.vPosition.y += dy;
    return M_RefreshLookAhead(pPos);
}

int CGameMap::FollowWithCamera(const TRACK_POSITION_TYPE* pPos, float fDistance, float fHeight, uint8_t bSide) {
    if (!M_IsPositionValid(pPos)) return 3;
    // bSide flips vUp, which chooses the side the camera stands on.
    const CVector3 vUp(0.0f, bSide ? 1.0f : -1.0f, 0.0f);
    CVector3 vSide = pPos->current.vDirection % vUp;
    CMatrix mTurn;
    // The side vector is turned about y by fHeading, so the camera swings with an upcoming bend.
    G_SetupRotateY(mTurn, pPos->fHeading);
    G_VectorTransform(vSide, mTurn);
    CVector3 vEye = pPos->current.vPosition + vSide * fDistance;
    CVector3 vTarget = pPos->current.vPosition;
    // Eye and target are raised by the same height, which keeps the view level.
    vEye.y += fHeight;
    vTarget.y += fHeight;
    m_Camera.LookAt(vEye, vTarget);
    return 1;
}
