// Collision maps, entity slopes, body bounds and the two collision tests.
#include "game/world/world_collision.h"

#include <cmath>
#include <cstring>

#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_model.h"
#include "game/world/world_vmp.h"

namespace {

// A short name for the memory manager used for cell arrays.
CMemoryManager* Mem() { return G_GetMemoryManager(); }

// The name patterns that G_StrCmpWild matches against object names to find the hit, body and foot
// objects.
constexpr char kHitPattern[] = "*%h*";
constexpr char kBodyPattern[] = "*%b*";
constexpr char kFootPattern[] = "*%f*";

// Axis 0 is x, 1 is y and any other value is z. The second overload returns a writable reference.
float Axis(const CVector3& v, int nAxis) { return nAxis == 0 ? v.x : (nAxis == 1 ? v.y : v.z); }
float& Axis(CVector3& v, int nAxis) { return nAxis == 0 ? v.x : (nAxis == 1 ? v.y : v.z); }

// Keeps the larger value, so depths gathered over several cells keep the deepest.
void RaiseTo(float* pDepth, float fValue) {
    if (fValue > *pDepth) *pDepth = fValue;
}

// The five side rules on one axis. Returns the two bits of that axis (low bit = 1 or 4, high bit = 2 or 8
// after scaling by nLow), raising the axis' two depths.
uint8_t SideRules(float fWLo, float fWHi, float fCLo, float fCHi, uint8_t nLow, float* pLowDepth, float* pHighDepth,
                  bool bMaximise) {
    // When maximising, each depth keeps its largest value across calls. Otherwise the last value
    // is written.
    auto setDepth = [bMaximise](float* p, float f) {
        if (bMaximise) RaiseTo(p, f);
        else *p = f;
    };
    // The high bit is the low bit shifted once: low 1 gives high 2, and low 4 gives high 8.
    const uint8_t nHigh = static_cast<uint8_t>(nLow << 1);
    // One range lies inside the other, so both sides are hit. Example: body [2,4] in cell [0,10]
    // gives low depth |4-0|=4 and high depth |10-2|=8.
    if ((fWHi <= fCHi && fWLo >= fCLo) || (fWHi >= fCHi && fWLo <= fCLo)) {
        setDepth(pLowDepth, std::fabs(fWHi - fCLo));
        setDepth(pHighDepth, std::fabs(fCHi - fWLo));
        return static_cast<uint8_t>(nLow | nHigh);
    }
    // Exactly touching the cell's low edge gives the low bit with depth 0.
    if (fWHi == fCLo) {
        setDepth(pLowDepth, std::fabs(fWHi - fCLo));
        return nLow;
    }
    if (fWLo == fCHi) {
        setDepth(pHighDepth, std::fabs(fCHi - fWLo));
        return nHigh;
    }
    // The body straddles the cell's low edge. Example: body [-1,1] and cell [0,10] give the low
    // bit with depth 1.
    if (fWHi >= fCLo && fWLo <= fCLo) {
        setDepth(pLowDepth, std::fabs(fWHi - fCLo));
        return nLow;
    }
    // The body straddles the cell's high edge. The depth is how far the body reaches below that
    // edge.
    if (fWLo <= fCHi && fWHi >= fCHi) {
        setDepth(pHighDepth, std::fabs(fCHi - fWLo));
        return nHigh;
    }
    // The ranges do not overlap on this axis, so no bit is set and no depth changes.
    return 0;
}

// X when the foot offset leans more along x than z; Z otherwise (a tie takes Z).
int HorizontalAxis(const BODY_BOUNDS_TYPE* pBody) {
    // Example: a foot offset of (3, 0, -3) ties, so z is used.
    return std::fabs(pBody->vFootOffset.x) > std::fabs(pBody->vFootOffset.z) ? 0 : 2;
}

void LiftBox(CAABB* pBox) {
    if (pBox->min.y < 0.0f) {
        pBox->max.y += -pBox->min.y;
        pBox->min.y = 0.0f;
    }
}

}  // namespace

// ----- Slopes -----

void ENTITY_SLOPE_TYPE::Set(const CVector3& vA, const CVector3& vB, const CAABB* pBox) {
    // Stores the endpoints and takes the given box, or builds one around the two endpoints when
    // pBox is null.
    vStart = vA;
    vEnd = vB;
    if (pBox) {
        box = *pBox;
    } else {
        box.Clear(VX_INFINITY, -VX_INFINITY);
        box.AddPoint(vA);
        box.AddPoint(vB);
    }
}

// Each new coordinate starts from the translation in m[12..14]. A positive coefficient takes its
// term from the same endpoint, and a negative one from the other endpoint, as when transforming a
// box's min and max.
void ENTITY_SLOPE_TYPE::Transform(const CMatrix& m) {
    box.Transform(m);
    const CVector3 vOldStart = vStart;
    const CVector3 vOldEnd = vEnd;
    vStart = CVector3(m.m[12], m.m[13], m.m[14]);
    vEnd = vStart;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The translation sits at indices 12 to 14, so index j*4+i is row i, column j.
            const float c = m.m[j * 4 + i];  // row i, column j
            if (c > 0.0f) {
                Axis(vStart, i) += c * Axis(vOldStart, j);
                Axis(vEnd, i) += c * Axis(vOldEnd, j);
            } else {
                Axis(vStart, i) += c * Axis(vOldEnd, j);
                Axis(vEnd, i) += c * Axis(vOldStart, j);
            }
        }
    }
}

// ----- Collision map -----

CCollisionMap::CCollisionMap() : m_nDivX(0), m_nDivY(0), m_nDivZ(0), m_nCellCount(0), m_pCells(nullptr) {
    // The bounds start cleared to +infinity/-infinity, the empty state that AddPoint grows from.
    m_Bounds.Clear(VX_INFINITY, -VX_INFINITY);
}

// Starting from the empty default state lets operator= call Destroy safely on this object.
CCollisionMap::CCollisionMap(const CCollisionMap& other) : CCollisionMap() { *this = other; }

CCollisionMap::~CCollisionMap() { Destroy(); }

void CCollisionMap::Destroy() {
    Mem()->Free(m_pCells);
    m_pCells = nullptr;
    m_nDivX = m_nDivY = m_nDivZ = 0;
    m_nCellCount = 0;
    m_Bounds.Clear(VX_INFINITY, -VX_INFINITY);
}

CCollisionMap& CCollisionMap::operator=(const CCollisionMap& other) {
    // Without this check, Destroy would free the source's cells before copying them.
    if (this == &other) return *this;
    Destroy();
    m_nDivX = other.m_nDivX;
    m_nDivY = other.m_nDivY;
    m_nDivZ = other.m_nDivZ;
    m_nCellCount = other.m_nCellCount;
    m_Bounds = other.m_Bounds;
    // Cells are copied only when all three divisions are positive and the source has cells. A
    // failed allocation leaves an empty map.
    if (m_nDivX > 0 && m_nDivY > 0 && m_nDivZ > 0 && other.m_pCells && other.m_nCellCount > 0) {
        m_pCells = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), static_cast<uint32_t>(m_nCellCount)));
        if (!m_pCells) {
            Destroy();
            return *this;
        }
        std::memcpy(static_cast<void*>(m_pCells), other.m_pCells, sizeof(CAABB) * static_cast<size_t>(m_nCellCount));
    } else if (!other.m_pCells) {
        // A source without cells gives a count of 0.
        m_nCellCount = 0;
    }
    return *this;
}

// Returns 3 for a null box, 17 when allocation fails, and 1 otherwise. Cells are laid out with x
// varying fastest.
int CCollisionMap::Create(const CAABB* pBox, uint8_t nX, uint8_t nY, uint8_t nZ, const CVector3* pPoints,
                          int32_t nPointCount) {
    if (!pBox) return 3;
    Destroy();
    m_nDivX = nX;
    m_nDivY = nY;
    m_nDivZ = nZ;
    m_nCellCount = int32_t{nX} * nY * nZ;
    m_Bounds = *pBox;
    // A zero division count gives no cells: only the bounds are kept, and the result is 1.
    if (m_nCellCount == 0) return 1;

    m_pCells = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), static_cast<uint32_t>(m_nCellCount)));
    if (!m_pCells) {
        m_nDivX = m_nDivY = m_nDivZ = 0;
        m_nCellCount = 0;
        return 17;
    }
    // Example: a box from x=0 to 10 with nX=5 gives cells 2 wide.
    const CVector3 vSize(pBox->GetXSize() / nX, pBox->GetYSize() / nY, pBox->GetZSize() / nZ);
    float fZ = pBox->min.z;
    for (int z = 0; z < nZ; ++z) {
        float fY = pBox->min.y;
        for (int y = 0; y < nY; ++y) {
            float fX = pBox->min.x;
            for (int x = 0; x < nX; ++x) {
                const CVector3 vMin(fX, fY, fZ);
                // Example: with nX=4 and nY=3, the cell at x=1, y=2, z=1 has index (1*3+2)*4+1 =
                // 21.
                m_pCells[(z * nY + y) * nX + x] = CAABB(vMin, vMin + vSize);
                fX += vSize.x;
            }
            fY += vSize.y;
        }
        fZ += vSize.z;
    }

    // With points, each cell shrinks to the bounds of the points inside its full extent. A cell
    // with no points keeps its full size.
    if (pPoints && nPointCount >= 1) {
        for (int32_t i = 0; i < m_nCellCount; ++i) {
            // The full cell is copied before it is cleared, because the containment test still
            // needs it.
            const CAABB full = m_pCells[i];
            CAABB& cell = m_pCells[i];
            cell.Clear(VX_INFINITY, -VX_INFINITY);
            bool bAny = false;
            for (int32_t p = 0; p < nPointCount; ++p) {
                if (full.ContainsPoint(pPoints[p])) {
                    cell.AddPoint(pPoints[p]);
                    bAny = true;
                }
            }
            if (!bAny) cell = full;
        }
    }
    return 1;
}

// Cells stored in the record are copied as they are. Without stored cells, any zero division keeps
// only the bounds; otherwise a uniform grid over the record's box is built.
int CCollisionMap::CreateFromVMP(const VMP_ENTITY_TYPE* pRecord) {
    if (!pRecord) return 3;
    const uint8_t nX = pRecord->nCellsX;
    const uint8_t nY = pRecord->nCellsY;
    const uint8_t nZ = pRecord->nCellsZ;
    if (pRecord->pCells) {
        Destroy();
        m_nDivX = nX;
        m_nDivY = nY;
        m_nDivZ = nZ;
        m_nCellCount = int32_t{nX} * nY * nZ;
        m_Bounds = pRecord->box;
        if (m_nCellCount == 0) return 1;
        m_pCells = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), static_cast<uint32_t>(m_nCellCount)));
        if (!m_pCells) {
            m_nDivX = m_nDivY = m_nDivZ = 0;
            m_nCellCount = 0;
            return 17;
        }
        std::memcpy(static_cast<void*>(m_pCells), pRecord->pCells, sizeof(CAABB) * static_cast<size_t>(m_nCellCount));
        return 1;
    }
    if (nX == 0 || nY == 0 || nZ == 0) {
        Destroy();
        m_Bounds = pRecord->box;
        return 1;
    }
    return Create(&pRecord->box, nX, nY, nZ, nullptr, 0);
}

// The bounds are transformed even when the map has no cells.
void CCollisionMap::Transform(const CMatrix& m) {
    m_Bounds.Transform(m);
    if (!m_pCells) return;
    for (int32_t i = 0; i < m_nCellCount; ++i) m_pCells[i].Transform(m);
}

// The first cell in index order that contains the point is returned through pBox.
bool CCollisionMap::ContainsPoint(const CVector3& p, CAABB* pBox) const {
    if (!HasCells() || !m_Bounds.ContainsPoint(p)) return false;
    for (int32_t i = 0; i < m_nCellCount; ++i) {
        if (m_pCells[i].ContainsPoint(p)) {
            if (pBox) *pBox = m_pCells[i];
            return true;
        }
    }
    return false;
}

bool CCollisionMap::CollideAABB(const CAABB& box, CAABB* pIntersection, CAABB* pCell) const {
    // The overall bounds reject the box before any cell is tested.
    if (!HasCells() || !m_Bounds.CollideAABB(box, nullptr)) return false;
    for (int32_t i = 0; i < m_nCellCount; ++i) {
        // The first colliding cell in index order wins, and pIntersection comes from that cell.
        if (m_pCells[i].CollideAABB(box, pIntersection)) {
            if (pCell) *pCell = m_pCells[i];
            return true;
        }
    }
    return false;
}

CVector3 CCollisionMap::ClosestPoint(const CVector3& p, CAABB* pCell) const {
    // Without cells, the result is the infinity vector and a cleared cell.
    if (!HasCells()) {
        if (pCell) pCell->Clear(VX_INFINITY, -VX_INFINITY);
        return g_vInfinity_Vector;
    }
    CVector3 vBest = m_pCells[0].ClosestPoint(p);
    float fBest = G_PointDistance(p, vBest);
    int32_t nBest = 0;
    for (int32_t i = 1; i < m_nCellCount; ++i) {
        const CVector3 v = m_pCells[i].ClosestPoint(p);
        const float f = G_PointDistance(p, v);
        // The comparison is strict, so a tie keeps the lower cell index.
        if (f < fBest) {
            fBest = f;
            vBest = v;
            nBest = i;
        }
    }
    if (pCell) *pCell = m_pCells[nBest];
    return vBest;
}

// ----- Body bounds -----

int G_CreateBodyBounds(BODY_BOUNDS_TYPE* pBody, CModel* pModel) {
    // Objects are checked against the hit, body and foot patterns in that order, so one object
    // fills at most one role. The first match for each role is kept.
    if (!pBody || !pModel) return 0;
    int nHit = -1;
    int nBody = -1;
    int nFoot = -1;
    const int nObjects = pModel->GetObjectCount();
    for (int i = 0; i < nObjects && (nHit < 0 || nBody < 0 || nFoot < 0); ++i) {
        const char* szName = pModel->GetObjectName(i);
        if (G_StrCmpWild(szName, kHitPattern)) nHit = i;
        else if (G_StrCmpWild(szName, kBodyPattern)) nBody = i;
        else if (G_StrCmpWild(szName, kFootPattern)) nFoot = i;
    }
    // If any of the three objects is missing, the result is 0 and pBody is left unchanged.
    if (nHit < 0 || nBody < 0 || nFoot < 0) return 0;
    pBody->hitBox = pModel->GetObjectAABB(nHit, 0);
    LiftBox(&pBody->hitBox);
    // The body and foot points are the closest points on the hit box to the centres of the body
    // and foot objects at frame 0.
    pBody->vBodyPoint = pBody->hitBox.ClosestPoint(pModel->GetObjectAABB(nBody, 0).GetCenter());
    pBody->vFootPoint = pBody->hitBox.ClosestPoint(pModel->GetObjectAABB(nFoot, 0).GetCenter());
    // The offsets start equal to the points.
    pBody->vBodyOffset = pBody->vBodyPoint;
    pBody->vFootOffset = pBody->vFootPoint;
    return 1;
}

int G_GetHitBoxAtFrame(CAABB* pOut, CModel* pModel, int32_t nFrame) {
    // Returns 3 for bad arguments and 0 when no object matches the hit pattern. Frames from 0
    // through GetFrameCount are accepted.
    if (!pOut || !pModel || nFrame < 0 || nFrame > pModel->GetFrameCount()) return 3;
    const int nObjects = pModel->GetObjectCount();
    for (int i = 0; i < nObjects; ++i) {
        if (G_StrCmpWild(pModel->GetObjectName(i), kHitPattern)) {
            *pOut = pModel->GetObjectAABB(i, nFrame);
            LiftBox(pOut);
            return 1;
        }
    }
    return 0;
}

// ----- Collision tests -----

uint8_t G_CollideCollisionMap(const BODY_BOUNDS_TYPE* pBody, const CCollisionMap* pMap, float* pDepths,
                              uint8_t bHorizontal, uint8_t bVertical) {
    // The result combines side bits from every cell the body overlaps. Swallowing or lying inside
    // a cell ends the test at once.
    if (!pBody || !pMap || !pMap->HasCells()) return COLLIDE_NONE;
    const CAABB& w = pBody->worldBox;
    const int32_t nCells = pMap->GetCellCount();
    // The overall bounds tests run only when the map has more than one cell.
    if (nCells > 1) {
        if (w.ContainsAABB(*pMap->GetBounds())) return COLLIDE_SWALLOW;
        if (!pMap->GetBounds()->CollideAABB(w, nullptr)) return COLLIDE_NONE;
    }
    float aScratch[COLLIDE_DEPTH_COUNT];
    float* pD = pDepths ? pDepths : aScratch;
    // Depths are zeroed even when a test is switched off. pDepths may be null, in which case the
    // depths go to scratch.
    for (int i = 0; i < COLLIDE_DEPTH_COUNT; ++i) pD[i] = 0.0f;
    const int nAxis = HorizontalAxis(pBody);
    uint8_t nCode = COLLIDE_NONE;
    for (int32_t i = 0; i < nCells; ++i) {
        const CAABB& c = *pMap->GetCell(i);
        // Returning here keeps the depths already gathered from earlier cells.
        if (w.ContainsAABB(c)) return COLLIDE_SWALLOW;
        if (c.ContainsAABB(w)) return COLLIDE_INSIDE;
        if (!c.CollideAABB(w, nullptr)) continue;
        // The horizontal test uses the foot offset's main axis and gives the low and high bits.
        // The vertical test uses y with COLLIDE_BOTTOM as its low bit.
        if (bHorizontal) {
            nCode |= SideRules(Axis(w.min, nAxis), Axis(w.max, nAxis), Axis(c.min, nAxis), Axis(c.max, nAxis),
                               COLLIDE_LOW, &pD[COLLIDE_DEPTH_LOW], &pD[COLLIDE_DEPTH_HIGH], true);
        }
        if (bVertical) {
            nCode |= SideRules(w.min.y, w.max.y, c.min.y, c.max.y, COLLIDE_BOTTOM, &pD[COLLIDE_DEPTH_BOTTOM],
                               &pD[COLLIDE_DEPTH_TOP], true);
        }
    }
    return nCode;
}

uint8_t G_CollideSlope(const BODY_BOUNDS_TYPE* pBody, const CVector3* pPoint, const ENTITY_SLOPE_TYPE* pSlope,
                       float* pDepths, float* pHeight, uint8_t bHorizontal, uint8_t bVertical) {
    // Tests the body against the slope's box. pHeight receives the surface height the body should
    // settle on.
    if (!pBody || !pPoint || !pSlope) return COLLIDE_NONE;
    float aScratch[COLLIDE_DEPTH_COUNT];
    float* pD = pDepths ? pDepths : aScratch;
    for (int i = 0; i < COLLIDE_DEPTH_COUNT; ++i) pD[i] = 0.0f;
    const CVector3& p = *pPoint;
    const CAABB& w = pBody->worldBox;
    const CAABB& s = pSlope->box;
    // Surface height under the point; the point's own height when the slope has no length.
    const float h = pSlope->vStart.y + (p - pSlope->vStart).GetParallel(pSlope->vEnd - pSlope->vStart).y;
    // Even with no overlap, pHeight receives the surface height under the point.
    if (!s.CollideAABB(w, nullptr) && !s.ContainsPoint(p)) {
        if (pHeight) *pHeight = h;
        return COLLIDE_NONE;
    }
    uint8_t nCode = COLLIDE_NONE;
    if (bHorizontal) {
        const int nAxis = HorizontalAxis(pBody);
        nCode |= SideRules(Axis(w.min, nAxis), Axis(w.max, nAxis), Axis(s.min, nAxis), Axis(s.max, nAxis), COLLIDE_LOW,
                           &pD[COLLIDE_DEPTH_LOW], &pD[COLLIDE_DEPTH_HIGH], false);
    }
    // Without the vertical test, pHeight is left unchanged.
    if (!bVertical) return nCode;
    const bool bHit = nCode != COLLIDE_NONE;
    const float fMid = (w.min.y + w.max.y) * 0.5f;
    const float fTop = s.max.y;
    const float fBottom = s.min.y;
    // The caller's height is kept when none of the cases below applies.
    float fHeight = pHeight ? *pHeight : 0.0f;
    // The point and the body are both above the slope, so there is no contact, even horizontally,
    // and the height is the surface height.
    if (p.y > fTop && w.min.y > fTop) {
        nCode = COLLIDE_NONE;
        fHeight = h;
    } else if (p.y < fBottom && w.max.y < fBottom) {
        nCode = COLLIDE_NONE;
        fHeight = fBottom;
    } else if (bHit && fMid > h && p.y <= h) {
        nCode |= COLLIDE_TOP;
        fHeight = h;
        pD[COLLIDE_DEPTH_TOP] = std::fabs(h - p.y);
    } else if (bHit && fMid <= h && w.max.y >= fBottom) {
        nCode |= COLLIDE_BOTTOM;
        fHeight = fBottom;
        pD[COLLIDE_DEPTH_BOTTOM] = std::fabs(w.max.y - fBottom);
    } else if (p.y > h) {
        fHeight = h;
    } else if (w.max.y < fBottom) {
        fHeight = fBottom;
    }
    if (pHeight) *pHeight = fHeight;
    return nCode;
}
