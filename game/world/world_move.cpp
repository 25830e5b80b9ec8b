// Body movement along a track with collision against the map's entities, and gravity. Operations of
// CGameMap. A contact callback of gameplay decides what each touch does; the movers act on its answer.
// Every mover runs inside the world's busy bracket, so a trigger fired from a callback never frees the map
// while an entity scan runs.
#include <cmath>

#include "game/entities/ent_base.h"
#include "game/entities/ent_breakable.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"

namespace {

constexpr float kSmall = 0.1f;      // depths at or below this count as a graze
// The longest step a body makes in one tick (the top running speed). The world box that the raw test uses is
// the one of the tick before, so a body that runs into a face ends up sunk into it by up to one step: for the
// vertical bits a side touch no deeper than that is still a graze, or a jump beside the face would meet the
// face's bottom as a ceiling.
constexpr float kStepGraze = 0.12f;
constexpr float kStepUp = 0.4f;     // highest step a body walks up
constexpr float kFlat = 0.001f;     // a box thinner than this has no extent on that axis
constexpr float kSpanThreshold = 1.0f;
constexpr float kLandingLift = 0.01f;

bool Small(float f) { return f <= kSmall; }

// An entity that can block a body on track t.
bool IsBlocker(CEntity* pEntity, int32_t t) {
    return pEntity && pEntity->IsCollidable() && pEntity->GetSector() == t - 1 && pEntity->GetCollisionMap()->HasCells();
}

bool IsSlopeEntity(CEntity* pEntity) {
    return pEntity->UsesSlope() && pEntity->GetBox() && pEntity->GetSlopePointCount() == 2;
}

// Entities a falling body can land on (besides being blockers).
bool IsFloorType(CEntity* pEntity) {
    switch (pEntity->GetType()) {
        case ENTITY_TYPE_PLATFORM:
        case ENTITY_TYPE_BOUNCE:
        case ENTITY_TYPE_LOCKED_AREA: return true;
        // A broken one is no longer there to stand on.
        case ENTITY_TYPE_BREAKABLE: return static_cast<CEntityBreakable*>(pEntity)->IsUnbroken() != 0;
        // A Chest enemy can be stood on until it is dying.
        case ENTITY_TYPE_ENEMY_SPAWN: return static_cast<CEntityEnemySpawn*>(pEntity)->IsChestFloor();
        default: return false;
    }
}

bool PassedOnAxis(float fA, float fB, float fN, bool bForward) {
    if (!(std::fabs(fB - fA) > kSpanThreshold)) return false;
    if (bForward) return (fB > fA && fN > fB) || (fB < fA && fN < fB);
    return (fB > fA && fN < fA) || (fB < fA && fN > fA);
}

CVector3 SegmentDirection(const CVector3& a, const CVector3& b) {
    CVector3 v(b.x - a.x, 0.0f, b.z - a.z);
    v.Normalize();
    return v;
}

// What the filter needs to know of one touch.
struct TOUCH_TYPE {
    uint8_t nCode;
    float afDepths[4];
    bool bSlope;
    float fSurface;  // slope height from G_CollideSlope
    bool H1, H2, V4, V8;  // the code's bits after the orientation step
};

// A side touch that leaves the vertical bits alone: at most one step deep.
bool HorizontalGraze(const TOUCH_TYPE& t) {
    const float* d = t.afDepths;
    auto graze = [](float f) { return f <= kStepGraze; };
    return (t.H2 && !t.H1 && graze(d[1])) || (t.H1 && !t.H2 && graze(d[0])) ||
           (t.H1 && t.H2 && (graze(d[0]) != graze(d[1])));
}

bool VerticalGraze(bool V4, bool V8, const float* d) {
    return (V8 && !V4 && Small(d[3])) || (V4 && !V8 && Small(d[2])) || (V4 && V8 && (Small(d[2]) != Small(d[3])));
}

// The slope rules: which horizontal bits a slope keeps, and where the moved height goes.
void SlopeRules(TOUCH_TYPE& t, float m, float* pY, const CAABB& slopeBox, const CAABB& w) {
    float* d = t.afDepths;
    const float fAbsM = std::fabs(m);
    const float fMargin = kSmall - fAbsM;
    const float h = t.fSurface;
    const float fBottom = slopeBox.min.y;
    bool bDrop = false;
    const bool bAway = (t.H2 && !t.H1 && m >= 0.0f) || (t.H1 && !t.H2 && m <= 0.0f);
    bool V4 = t.V4;
    bool V8 = t.V8;
    if (w.max.y >= fBottom && w.max.y <= fBottom + kSmall) {  // the head just under the slope
        V4 = true;
        V8 = false;
        d[2] = kSmall;
    }
    const bool bSideGraze = (t.H2 && d[1] <= fMargin) || (t.H1 && d[0] <= fMargin);
    if (V4 && !V8) {
        bDrop = bAway || bSideGraze || d[2] <= kSmall;
    } else if (t.H1 != t.H2) {
        if (h < *pY) {
            bDrop = true;
            if (*pY - h <= fAbsM) *pY = h;  // steps down onto the surface
        } else {
            const float fRise = h - *pY;
            if (fRise > kStepUp) {
                bDrop = bAway || bSideGraze || VerticalGraze(V4, V8, d);
            } else if (h > *pY && *pY > fBottom) {
                bDrop = true;  // walks on
            } else {
                if (fRise <= kSmall) *pY = h;
                bDrop = true;
            }
        }
    } else {
        if (h > *pY && *pY > fBottom) {
            if (h - *pY <= fAbsM) {
                bDrop = true;
                *pY = h;
            }
        } else if (h < *pY) {
            bDrop = true;
        }
    }
    if (bDrop) t.nCode = static_cast<uint8_t>(t.nCode & ~COLLIDE_SIDES);
}

// The contact filter of one entity after its raw test: orientation, then which bits the motion keeps.
void ContactFilter(TOUCH_TYPE& t, float m, float v, const CVector3& vSegment, float* pY, const CAABB* pSlopeBox,
                   const CAABB& w) {
    float* d = t.afDepths;
    if (vSegment.x + vSegment.z < 0.0f) {
        const uint8_t nSides = t.nCode & COLLIDE_SIDES;
        uint8_t nSwapped = 0;
        if (nSides & COLLIDE_LOW) nSwapped |= COLLIDE_HIGH;
        if (nSides & COLLIDE_HIGH) nSwapped |= COLLIDE_LOW;
        t.nCode = static_cast<uint8_t>((t.nCode & ~COLLIDE_SIDES) | nSwapped);
        const float f = d[0];
        d[0] = d[1];
        d[1] = f;
    }
    t.H1 = (t.nCode & COLLIDE_LOW) != 0;
    t.H2 = (t.nCode & COLLIDE_HIGH) != 0;
    t.V4 = (t.nCode & COLLIDE_BOTTOM) != 0;
    t.V8 = (t.nCode & COLLIDE_TOP) != 0;
    const bool bHorizontalGraze = HorizontalGraze(t);
    uint8_t nCode = t.nCode;
    if ((nCode & COLLIDE_TOP) && (!(v < 0.0f) || (t.V4 && Small(d[2])) || bHorizontalGraze)) nCode &= ~COLLIDE_TOP;
    if ((nCode & COLLIDE_BOTTOM) && (!(v > 0.0f) || (t.V8 && Small(d[3])) || bHorizontalGraze))
        nCode &= ~COLLIDE_BOTTOM;
    if (!t.bSlope) {
        const bool bVerticalGraze = VerticalGraze(t.V4, t.V8, d);
        if ((nCode & COLLIDE_LOW) && (!(m > 0.0f) || (t.H2 && Small(d[1])) || bVerticalGraze)) nCode &= ~COLLIDE_LOW;
        if ((nCode & COLLIDE_HIGH) && (!(m < 0.0f) || (t.H1 && Small(d[0])) || bVerticalGraze))
            nCode &= ~COLLIDE_HIGH;
    }
    t.nCode = nCode;
    if (t.bSlope && (t.H1 || t.H2) && pSlopeBox) SlopeRules(t, m, pY, *pSlopeBox, w);
}

// The step-up rule: true (and *pY on the box top) when the body steps onto a collision-map entity.
bool StepUp(const TOUCH_TYPE& t, CEntity* pEntity, float* pY) {
    if (t.H1 == t.H2) return false;
    const CAABB& b = *pEntity->GetCollisionMap()->GetBounds();
    const uint8_t nLevel = pEntity->GetLevelFlags();
    const bool bCan = ((nLevel & ENTITY_LEVEL_BACK) && t.H1) || ((nLevel & ENTITY_LEVEL_FRONT) && t.H2) ||
                      (b.GetXSize() >= kStepUp && b.GetZSize() >= kStepUp && b.GetYSize() > kFlat &&
                       b.GetYSize() <= kStepUp);
    const float fRise = b.max.y - *pY;
    if (!bCan || !(fRise > 0.0f && fRise <= kStepUp)) return false;
    *pY = b.max.y;
    return true;
}

// The inside rule: a body touching every side of a solid box whose bits were all filtered away is inside.
void InsideRule(TOUCH_TYPE& t, CEntity* pEntity) {
    const CAABB& b = *pEntity->GetCollisionMap()->GetBounds();
    if (b.GetXSize() > kFlat && b.GetYSize() > kFlat && b.GetZSize() > kFlat && t.H1 && t.H2 && t.V4 && t.V8 &&
        t.nCode == 0)
        t.nCode = COLLIDE_INSIDE;
}

// The raw test of one blocker; false when it does not touch.
bool RawTest(BODY_BOUNDS_TYPE* pBody, CEntity* pEntity, const CVector3& vReference, TOUCH_TYPE* pTouch) {
    pTouch->bSlope = IsSlopeEntity(pEntity);
    pTouch->fSurface = vReference.y;
    if (pTouch->bSlope)
        pTouch->nCode = G_CollideSlope(pBody, &vReference, pEntity->GetBox(), pTouch->afDepths, &pTouch->fSurface, 1, 1);
    else
        pTouch->nCode = G_CollideCollisionMap(pBody, pEntity->GetCollisionMap(), pTouch->afDepths, 1, 1);
    return pTouch->nCode != 0;
}

// The x-z footprint test of a floor cell against the bottom corners of the world box.
bool FootprintPasses(const CAABB& w, const CAABB& c) {
    const uint8_t anCorners[4] = {0, 1, 4, 5};
    CVector3 aCorners[4];
    bool bInside = false;
    for (int i = 0; i < 4; ++i) {
        aCorners[i] = w.GetCorner(anCorners[i]);
        const CVector3& p = aCorners[i];
        if (p.x >= c.min.x && p.x <= c.max.x && p.z >= c.min.z && p.z <= c.max.z) bInside = true;
    }
    if (bInside) return true;
    if (w.min.x <= c.min.x && c.max.x <= w.max.x && w.min.z <= c.min.z && c.max.z <= w.max.z) return true;
    const bool bLargerX = w.GetXSize() > c.GetXSize();
    const bool bLargerZ = w.GetZSize() > c.GetZSize();
    if (!(bLargerX && bLargerZ)) {
        return (w.min.x <= c.min.x && w.max.x >= c.max.x) || (w.min.z <= c.min.z && w.max.z >= c.max.z);
    }
    int nBeforeX = 0, nBeyondX = 0, nBeforeZ = 0, nBeyondZ = 0;
    for (const CVector3& p : aCorners) {
        if (p.z > c.min.z && p.z < c.max.z) {
            if (p.x < c.min.x) ++nBeforeX;
            else if (p.x > c.max.x) ++nBeyondX;
        }
        if (p.x > c.min.x && p.x < c.max.x) {
            if (p.z < c.min.z) ++nBeforeZ;
            else if (p.z > c.max.z) ++nBeyondZ;
        }
    }
    return (nBeforeX == 1 && nBeyondX == 1 && nBeforeZ == 0 && nBeyondZ == 0) ||
           (nBeforeZ == 1 && nBeyondZ == 1 && nBeforeX == 0 && nBeyondX == 0);
}

void ShiftBoxY(CAABB* pBox, float fDelta) {
    pBox->min.y += fDelta;
    pBox->max.y += fDelta;
}

}  // namespace

int CGameMap::MoveBodyOnTrack(TRACK_POSITION_TYPE* pPos, float m, float v, BODY_BOUNDS_TYPE* pBody,
                              CONTACT_CALLBACK_FUNC pfnCallback) {
    if (!pPos || !pBody) return 3;
    if (m == 0.0f && v == 0.0f) return CollideEntities(pPos, pBody, pfnCallback);
    if (!M_IsPositionValid(pPos)) return 3;
    CWorldBusyScope busy;
    if (M_MoveWithCollision(pPos, m, v, pPos->nTrack, pBody, pfnCallback) == 0) return 1;
    M_RefreshLookAhead(pPos);
    return 1;
}

uint8_t CGameMap::M_MoveWithCollision(TRACK_POSITION_TYPE* pPos, float m, float v, int32_t t, BODY_BOUNDS_TYPE* pBody,
                                      CONTACT_CALLBACK_FUNC pfnCallback) {
    if (!pPos || !pBody || pPos->nTrack != t || !M_IsPositionValid(pPos)) return 0;
    CWorldBusyScope busy;
    const int32_t n = m_pPointCounts[t];
    const CVector3* pts = m_ppTrackPoints[t];
    TRACK_POINT_TYPE& cur = pPos->current;
    CVector3 vOld = cur.vPosition;
    CVector3 vN = vOld + cur.vDirection * m;
    vN.y += v;
    const bool bForward = m > 0.0f;

    const int32_t a = cur.nStart;
    const int32_t b = cur.nEnd;
    const bool bPassed = PassedOnAxis(pts[a].x, pts[b].x, vN.x, bForward) || PassedOnAxis(pts[a].z, pts[b].z, vN.z, bForward);
    bool bHorizontal = !bPassed;
    bool bVertical = true;
    if (bPassed) {
        if (!bForward && a == 0) {
            cur.vPosition.x = pts[0].x;
            cur.vPosition.z = pts[0].z;
        } else if (bForward && b == n - 1) {
            cur.vPosition.x = pts[n - 1].x;
            cur.vPosition.z = pts[n - 1].z;
        } else {
            const CVector3& vEnd = bForward ? pts[b] : pts[a];
            const float fExcess = G_PointDistance(vEnd, CVector3(vN.x, vEnd.y, vN.z));
            const int32_t nShift = bForward ? 1 : -1;
            cur.nStart = a + nShift;
            cur.nEnd = b + nShift;
            const CVector3& vCorner = bForward ? pts[cur.nStart] : pts[cur.nEnd];
            cur.vPosition.x = vCorner.x;
            cur.vPosition.z = vCorner.z;
            cur.vDirection = SegmentDirection(pts[cur.nStart], pts[cur.nEnd]);
            if (fExcess != 0.0f) {
                vOld.x = vCorner.x;
                vOld.z = vCorner.z;
                M_AdvanceOnTrack(&cur, bForward ? fExcess : -fExcess, t);
                vN.x = cur.vPosition.x;
                vN.z = cur.vPosition.z;
            }
        }
    }

    const int32_t nCount = m_Entities.GetCount();
    for (int32_t i = 0; i < nCount; ++i) {
        CEntity* pEntity = m_Entities.GetEntity(i);
        if (!IsBlocker(pEntity, t)) continue;
        TOUCH_TYPE touch = {};
        if (!RawTest(pBody, pEntity, vN, &touch)) continue;
        ContactFilter(touch, m, v, cur.vDirection, &vN.y, touch.bSlope ? &pEntity->GetBox()->box : nullptr,
                      pBody->worldBox);
        if (!touch.bSlope) {
            if (m_bLevelFlagCollision && StepUp(touch, pEntity, &vN.y)) break;
            InsideRule(touch, pEntity);
        }
        uint32_t nAnswer = CONTACT_SOLID;
        if (pfnCallback) {
            nAnswer = pfnCallback(pEntity, touch.nCode, touch.afDepths);
            if (nAnswer == CONTACT_ABORT) return 0;
        }
        if (nAnswer == CONTACT_PASS) continue;
        if (touch.nCode == COLLIDE_SWALLOW || touch.nCode == COLLIDE_INSIDE) {
            bHorizontal = bVertical = false;
        } else {
            if (touch.nCode & COLLIDE_VERTICAL) bVertical = false;
            if (touch.nCode & COLLIDE_SIDES) bHorizontal = false;
        }
        if (nAnswer == CONTACT_BLOCK_HORIZONTAL || nAnswer == CONTACT_BLOCK_BOTH) bHorizontal = false;
        if (nAnswer == CONTACT_BLOCK_VERTICAL || nAnswer == CONTACT_BLOCK_BOTH) bVertical = false;
    }

    cur.vPosition.x = bHorizontal ? vN.x : vOld.x;
    cur.vPosition.z = bHorizontal ? vN.z : vOld.z;
    cur.vPosition.y = bVertical ? vN.y : vOld.y;
    return 1;
}

int CGameMap::CollideEntities(TRACK_POSITION_TYPE* pPos, BODY_BOUNDS_TYPE* pBody, CONTACT_CALLBACK_FUNC pfnCallback) {
    if (!pPos || !pBody) return 3;
    if (!m_bLoaded) return 10;
    CWorldBusyScope busy;
    const int32_t t = pPos->nTrack;
    TRACK_POINT_TYPE& cur = pPos->current;
    const int32_t nCount = m_Entities.GetCount();
    for (int32_t i = 0; i < nCount; ++i) {
        CEntity* pEntity = m_Entities.GetEntity(i);
        if (!IsBlocker(pEntity, t)) continue;
        TOUCH_TYPE touch = {};
        if (!RawTest(pBody, pEntity, cur.vPosition, &touch)) continue;
        ContactFilter(touch, 0.0f, 0.0f, cur.vDirection, &cur.vPosition.y,
                      touch.bSlope ? &pEntity->GetBox()->box : nullptr, pBody->worldBox);
        if (!touch.bSlope) {
            if (m_bLevelFlagCollision && StepUp(touch, pEntity, &cur.vPosition.y)) break;
            InsideRule(touch, pEntity);
        }
        if (!pfnCallback) continue;
        const uint32_t nAnswer = pfnCallback(pEntity, touch.nCode, touch.afDepths);
        if (nAnswer == CONTACT_ABORT || (nAnswer == CONTACT_STOP_SCAN && !touch.bSlope)) break;
    }
    return 1;
}

int CGameMap::ApplyGravity(TRACK_POSITION_TYPE* pPos, BODY_BOUNDS_TYPE* pBody, CONTACT_CALLBACK_FUNC pfnCallback,
                           uint32_t* pGroundState) {
    uint32_t nDummy = 0;
    uint32_t& nState = pGroundState ? *pGroundState : nDummy;
    if (!pPos || !pBody) {
        nState = GROUND_NONE;
        return 3;
    }
    CWorldBusyScope busy;
    const int32_t t = pPos->nTrack;
    const float g = m_bGravityOverride ? m_fGravityOverride : GetSectorGravity(t - 1);
    const bool bRising = g < 0.0f;
    TRACK_POINT_TYPE& cur = pPos->current;
    CAABB& w = pBody->worldBox;
    CVector3 vR = cur.vPosition;
    if (bRising) vR.y = w.max.y;

    const int32_t nCount = m_Entities.GetCount();
    for (int32_t i = 0; i < nCount; ++i) {
        CEntity* pEntity = m_Entities.GetEntity(i);
        if (!IsBlocker(pEntity, t) || !IsFloorType(pEntity)) continue;
        CAABB c;
        pEntity->GetCollisionMap()->ClosestPoint(vR, &c);
        const bool bSlopeFlag = pEntity->UsesSlope() != 0;
        if (!bSlopeFlag && c.ContainsAABB(w)) {
            cur.vPosition.y = c.max.y;
            pPos->ahead.vPosition.y = c.max.y;
            nState = GROUND_LIFTED;
            return 1;
        }
        if (!bSlopeFlag) {
            if (bRising ? !(c.min.y - g >= vR.y) : !(c.max.y - g <= vR.y)) continue;
        }
        if (!FootprintPasses(w, c)) continue;
        float fL = bRising ? c.min.y : c.max.y;
        uint8_t nCode = bRising ? COLLIDE_BOTTOM : COLLIDE_TOP;
        if (IsSlopeEntity(pEntity)) {
            float h = 0.0f;
            uint8_t nSlope = G_CollideSlope(pBody, &vR, pEntity->GetBox(), nullptr, &h, 1, 1);
            if (nSlope == 0) {
                ShiftBoxY(&w, -g);
                nSlope = G_CollideSlope(pBody, &vR, pEntity->GetBox(), nullptr, &h, 1, 1);
                ShiftBoxY(&w, g);
                if (nSlope == 0) continue;
            }
            if (bRising) {
                if (!((nSlope & COLLIDE_BOTTOM) && !(nSlope & COLLIDE_TOP))) continue;
                fL = h;
            } else if ((nSlope & COLLIDE_TOP) || (nSlope & COLLIDE_SIDES) == COLLIDE_SIDES) {
                fL = h;
            } else if (nSlope & COLLIDE_BOTTOM) {
                continue;
            } else if (std::fabs(h - vR.y) <= kStepUp) {
                fL = h;
            } else {
                continue;
            }
            nCode = nSlope;
        }
        const float fR2 = vR.y - g;
        const float fDiff = std::fabs(fL - fR2);
        if (!pfnCallback) continue;
        if (!bRising && fR2 < fL && fDiff <= kStepUp) {
            float afDepths[4] = {0, 0, 0, fDiff};
            const float fBefore = cur.vPosition.y;
            const uint32_t nAnswer = pfnCallback(pEntity, nCode, afDepths);
            if (nAnswer == CONTACT_PASS) continue;
            if (nAnswer == CONTACT_ABORT) {
                nState = GROUND_LANDED;
                return 1;
            }
            const float fAfter = cur.vPosition.y;
            const float fNew = nAnswer == CONTACT_STOP_SCAN ? fL + kLandingLift + (fAfter - fBefore) : fL;
            ShiftBoxY(&w, nAnswer == CONTACT_STOP_SCAN ? fL - fAfter : fNew - fAfter);
            cur.vPosition.y = fNew;
            pPos->ahead.vPosition.y = fNew;
            nState = GROUND_LANDED;
            return 1;
        }
        if (bRising && fR2 > fL && fDiff <= kStepUp) {
            float afDepths[4] = {0, 0, fDiff, 0};
            const uint32_t nAnswer = pfnCallback(pEntity, nCode, afDepths);
            if (nAnswer == CONTACT_PASS) continue;
            if (nAnswer == CONTACT_ABORT) {
                nState = GROUND_NONE;
                return 1;
            }
            const float fNew = fL - w.GetYSize();
            ShiftBoxY(&w, fNew - cur.vPosition.y);
            cur.vPosition.y = fNew;
            pPos->ahead.vPosition.y = fNew;
            nState = GROUND_AIR;
            return 1;
        }
        if (fR2 == fL) {
            float afDepths[4] = {0, 0, 0, 0};
            const uint32_t nAnswer = pfnCallback(pEntity, nCode, afDepths);
            if (nAnswer == CONTACT_PASS) continue;
            nState = nAnswer == CONTACT_ABORT ? GROUND_NONE : GROUND_RESTING;
            return 1;
        }
    }

    nState = GROUND_AIR;
    cur.vPosition.y -= g;
    pPos->ahead.vPosition.y = cur.vPosition.y;
    ShiftBoxY(&w, -g);
    return 1;
}
