// Per-sector draw lists of the map, the two-pass map renderer with stencil shadows and far-to-near
// transparent drawing, draw options and shadows, the object animation at 30 frames per second, and the
// map's lookups.
#include <cstring>

#include "core/vxc_cvar.h"
#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"

// The program's console variables (owned by the shell).
extern CVarManager* g_pVarManager;

namespace {

CMemoryManager* Mem() { return G_GetMemoryManager(); }

// One thirtieth of a second. UpdateAnimation steps at most once per call after this much time, so
// a late call does not catch up on missed frames.
constexpr double kAnimationStep = 0.03333333333333333;  // seconds per object animation frame
// The wait is measured from the last sort of any bucket, because the last-sort time below is a
// single shared value.
constexpr uint64_t kSortInterval = 1000;                // ms between two sorts of the transparent items
// SetDrawOptions ORs this into the hurt options' nFlags.
constexpr uint32_t kHurtFlag = 0x100;
// SetDrawOptions ORs these into the shadow options' nFlags.
constexpr uint32_t kShadowFlags = 0x3000;

// One last-sort time for the whole program, set at the first transparent pass.
bool g_bSortTimeSet = false;
// Sorting one bucket restarts the wait for every bucket and every map, since they all share this
// one value.
uint64_t g_nLastSortTime = 0;

// A boolean console variable; the fallback when there is no variable manager or no such variable.
bool BoolSetting(const char* szName, bool bFallback) {
    if (!g_pVarManager) return bFallback;
    uint8_t aValue[8] = {};
    // Any result other than 1 counts as a missing variable. Only the first byte of the value is
    // read, and nonzero means true.
    if (g_pVarManager->GetVar(szName, aValue) != 1) return bFallback;
    return aValue[0] != 0;
}

// The first six entries name int index arrays in the order ListArray uses. LIST_TRANSPARENT comes
// last and holds records instead, so a loop over n < LIST_TRANSPARENT touches only the index
// arrays.
enum DRAW_LIST_ENUM {
    LIST_SHADOW2_OBJECTS,
    LIST_SHADOW2_ENTITIES,
    LIST_SHADOW1_OBJECTS,
    LIST_SHADOW1_ENTITIES,
    LIST_OTHER_OBJECTS,
    LIST_OTHER_ENTITIES,
    LIST_TRANSPARENT,
    LIST_COUNT,
};

// Returns a reference to the pointer, so callers can store a new array in place. Keep nList below
// LIST_TRANSPARENT, because the default case maps that value to pOtherEntities.
int32_t*& ListArray(SECTOR_DRAW_LIST_TYPE& b, int nList) {
    switch (nList) {
        case LIST_SHADOW2_OBJECTS: return b.pShadow2Objects;
        case LIST_SHADOW2_ENTITIES: return b.pShadow2Entities;
        case LIST_SHADOW1_OBJECTS: return b.pShadow1Objects;
        case LIST_SHADOW1_ENTITIES: return b.pShadow1Entities;
        case LIST_OTHER_OBJECTS: return b.pOtherObjects;
        default: return b.pOtherEntities;
    }
}

// Covers all seven lists; the default case gives the transparent count.
int32_t& ListCount(SECTOR_DRAW_LIST_TYPE& b, int nList) {
    switch (nList) {
        case LIST_SHADOW2_OBJECTS: return b.nShadow2ObjectCount;
        case LIST_SHADOW2_ENTITIES: return b.nShadow2EntityCount;
        case LIST_SHADOW1_OBJECTS: return b.nShadow1ObjectCount;
        case LIST_SHADOW1_ENTITIES: return b.nShadow1EntityCount;
        case LIST_OTHER_OBJECTS: return b.nOtherObjectCount;
        case LIST_OTHER_ENTITIES: return b.nOtherEntityCount;
        default: return b.nTransparentCount;
    }
}

// Shadow modes 2 and 1 each get their own list. Every other mode value goes to the "other" lists.
int ListForShadowMode(int nMode, bool bEntity) {
    if (nMode == 2) return bEntity ? LIST_SHADOW2_ENTITIES : LIST_SHADOW2_OBJECTS;
    if (nMode == 1) return bEntity ? LIST_SHADOW1_ENTITIES : LIST_SHADOW1_OBJECTS;
    return bEntity ? LIST_OTHER_ENTITIES : LIST_OTHER_OBJECTS;
}

}  // namespace

// After a reset, the next transparent pass records its own time as the start, so the first sort
// comes more than 1000 ms after that pass.
void G_ResetTransparentSortTime() {
    g_bSortTimeSet = false;
    g_nLastSortTime = 0;
}

// ----- Building -----

void CGameMap::M_FreeDrawLists() {
    // Frees, for each bucket, the six index arrays plus the transparent records and their order.
    // Afterwards Render returns 10 until the lists are built again.
    if (m_pDrawLists) {
        for (int32_t i = 0; i < m_nDrawListCount; ++i) {
            SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[i];
            for (int n = 0; n < LIST_TRANSPARENT; ++n) Mem()->Free(ListArray(list, n));
            Mem()->Free(list.pTransparent);
            Mem()->Free(list.pTransparentOrder);
        }
    }
    Mem()->Free(m_pDrawLists);
    m_pDrawLists = nullptr;
    m_nDrawListCount = 0;
}

// Returns 10 when the map is not loaded and 17 when an allocation fails. Otherwise it returns 1,
// or the result of the material grouping when "optimize_drawlists" is set.
int CGameMap::BuildDrawLists() {
    if (!m_bLoaded) return 10;
    M_FreeDrawLists();
    // Bucket s + 1 holds sector s, and bucket 0 takes a FindSector result of -1. For example, 3
    // sectors give 4 buckets.
    const int32_t nBuckets = m_nSectorCount + 1;
    m_pDrawLists = static_cast<SECTOR_DRAW_LIST_TYPE*>(
        Mem()->AllocArray(sizeof(SECTOR_DRAW_LIST_TYPE), static_cast<uint32_t>(nBuckets)));
    // The count is still 0 from M_FreeDrawLists, so a failed build leaves no buckets to walk.
    if (!m_pDrawLists) return 17;
    m_nDrawListCount = nBuckets;

    const int32_t nEntities = m_Entities.GetCount();
    const int32_t nObjects = m_Model.GetObjectCount();
    // Where an item goes: its bucket and list, or false for an item that is never drawn by the map.
    auto classifyEntity = [&](int32_t i, int32_t* pBucket, int* pList) {
        CEntity* pEntity = m_Entities.GetEntity(i);
        if (!pEntity) return false;
        const int32_t nObject = pEntity->GetObjectIndex();
        if (pEntity->GetType() == ENTITY_TYPE_GIVE && !pEntity->GetModel()) {
            *pBucket = pEntity->GetSector() + 1;
        } else {
            *pBucket = FindSector(m_Model.GetObjectAABBRef(nObject, 0).min) + 1;
        }
        // Entity buckets outside the range fall back to bucket 0.
        if (*pBucket < 0 || *pBucket >= nBuckets) *pBucket = 0;
        *pList = pEntity->IsTransparent() ? LIST_TRANSPARENT : ListForShadowMode(m_Model.GetObjectShadowMode(nObject), true);
        return true;
    };
    auto classifyObject = [&](int32_t i, int32_t* pBucket, int* pList) {
        const char* szName = m_Model.GetObjectName(i);
        // An object whose name contains '%' is never placed in any list.
        if (szName && std::strchr(szName, '%')) return false;
        *pBucket = FindSector(m_Model.GetObjectAABBRef(i, 0).min) + 1;
        *pList = m_Model.IsObjectAlpha(i) ? LIST_TRANSPARENT : ListForShadowMode(m_Model.GetObjectShadowMode(i), false);
        return true;
    };

    // Pass 0 only counts items per bucket and list. Pass 1 allocates arrays of exactly those sizes
    // and fills them. Both passes must classify every item the same way, or the writes would not
    // match the counted sizes.
    for (int nPass = 0; nPass < 2; ++nPass) {
        if (nPass == 1) {
            // Arrays of exactly the counted sizes; the counts are filled again below.
            for (int32_t b = 0; b < nBuckets; ++b) {
                SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[b];
                for (int n = 0; n < LIST_COUNT; ++n) {
                    int32_t& nCount = ListCount(list, n);
                    // A list with a count of 0 gets no array.
                    if (nCount > 0) {
                        if (n == LIST_TRANSPARENT) {
                            list.pTransparent = static_cast<TRANSPARENT_ITEM_TYPE*>(
                                Mem()->AllocArray(sizeof(TRANSPARENT_ITEM_TYPE), static_cast<uint32_t>(nCount)));
                            list.pTransparentOrder =
                                static_cast<int32_t*>(Mem()->AllocArray(sizeof(int32_t), static_cast<uint32_t>(nCount)));
                            // On failure, arrays allocated so far stay attached to their buckets
                            // until the next M_FreeDrawLists.
                            if (!list.pTransparent || !list.pTransparentOrder) return 17;
                        } else {
                            ListArray(list, n) =
                                static_cast<int32_t*>(Mem()->AllocArray(sizeof(int32_t), static_cast<uint32_t>(nCount)));
                            if (!ListArray(list, n)) return 17;
                        }
                    }
                    // The count goes back to 0 so that place in pass 1 can use it as the write
                    // index.
                    nCount = 0;
                }
            }
        }
        // Pass 0 only increments the count. Pass 1 writes at the current count first, so each list
        // fills from 0 up to its counted size.
        auto place = [&](int32_t nBucket, int nList, int32_t nIndex, bool bEntity) {
            SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[nBucket];
            int32_t& nCount = ListCount(list, nList);
            if (nPass == 1) {
                if (nList == LIST_TRANSPARENT) {
                    list.pTransparent[nCount].nIndex = nIndex;
                    list.pTransparent[nCount].bEntity = bEntity ? 1 : 0;
                    // The order starts as the identity, so a sorted draw follows record order
                    // until the first sort runs.
                    list.pTransparentOrder[nCount] = nCount;
                } else {
                    ListArray(list, nList)[nCount] = nIndex;
                }
            }
            ++nCount;
        };
        // All entities are placed before all objects. A transparent list therefore holds its
        // entity records first, then its object records.
        int32_t nBucket = 0;
        int nList = 0;
        for (int32_t i = 0; i < nEntities; ++i) {
            if (classifyEntity(i, &nBucket, &nList)) place(nBucket, nList, i, true);
        }
        for (int32_t i = 0; i < nObjects; ++i) {
            if (classifyObject(i, &nBucket, &nList)) place(nBucket, nList, i, false);
        }
    }
    // Off by default, and also off when the variable is missing.
    if (BoolSetting("optimize_drawlists", false)) return M_GroupDrawListsByMaterial();
    return 1;
}

// Each list of three or more items is rebuilt in material index order, keeping the old order
// within each material. This is a stable pass over every material, costing materials times count
// checks.
int CGameMap::M_GroupDrawListsByMaterial() {
    const int32_t nMaterials = m_Model.GetMaterialCount();
    auto materialOf = [&](int32_t nIndex, bool bEntity) {
        int32_t nObject = nIndex;
        if (bEntity) {
            CEntity* pEntity = m_Entities.GetEntity(nIndex);
            nObject = pEntity ? pEntity->GetObjectIndex() : -1;
        }
        return m_Model.GetObjectMaterialIndex(nObject);
    };
    for (int32_t b = 0; b < m_nDrawListCount; ++b) {
        SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[b];
        for (int n = 0; n < LIST_TRANSPARENT; ++n) {
            const int32_t nCount = ListCount(list, n);
            // Lists of fewer than three items keep their order.
            if (nCount < 3) continue;
            // Entity lists store entity indices, so their material comes from the entity's object.
            const bool bEntity = n == LIST_SHADOW2_ENTITIES || n == LIST_SHADOW1_ENTITIES || n == LIST_OTHER_ENTITIES;
            int32_t* pOld = ListArray(list, n);
            auto* pNew = static_cast<int32_t*>(Mem()->AllocArray(sizeof(int32_t), static_cast<uint32_t>(nCount)));
            if (!pNew) return 17;
            int32_t nOut = 0;
            for (int32_t m = 0; m < nMaterials; ++m) {
                // Example with 3 materials: items with materials [2, 0, 2, -1] become the items in
                // old positions 1, 0, 2, 3, so the material order is [0, 2, 2, -1].
                for (int32_t i = 0; i < nCount; ++i)
                    if (materialOf(pOld[i], bEntity) == m) pNew[nOut++] = pOld[i];
            }
            // Items without a material of the model follow, in their old order.
            for (int32_t i = 0; i < nCount; ++i) {
                const int32_t m = materialOf(pOld[i], bEntity);
                if (m < 0 || m >= nMaterials) pNew[nOut++] = pOld[i];
            }
            Mem()->Free(pOld);
            ListArray(list, n) = pNew;
        }
        // Transparent records are regrouped the same way. The order array is left untouched, so
        // its identity entries now index the regrouped records until the next sort.
        const int32_t nCount = list.nTransparentCount;
        if (nCount >= 3) {
            auto* pNew = static_cast<TRANSPARENT_ITEM_TYPE*>(
                Mem()->AllocArray(sizeof(TRANSPARENT_ITEM_TYPE), static_cast<uint32_t>(nCount)));
            if (!pNew) return 17;
            int32_t nOut = 0;
            const TRANSPARENT_ITEM_TYPE* pOld = list.pTransparent;
            for (int32_t m = 0; m < nMaterials; ++m) {
                for (int32_t i = 0; i < nCount; ++i)
                    if (materialOf(pOld[i].nIndex, pOld[i].bEntity != 0) == m) pNew[nOut++] = pOld[i];
            }
            for (int32_t i = 0; i < nCount; ++i) {
                const int32_t m = materialOf(pOld[i].nIndex, pOld[i].bEntity != 0);
                if (m < 0 || m >= nMaterials) pNew[nOut++] = pOld[i];
            }
            Mem()->Free(list.pTransparent);
            list.pTransparent = pNew;
        }
    }
    return 1;
}

// ----- Rendering -----

int CGameMap::Render(int32_t s, const CFrustum* pFrustum, bool bShadows, bool bTransparent, bool bSort) {
    // Returns 10 when the map is not loaded or the lists are not built. Returns 3 unless -1 <= s <
    // sector count, where s = -1 selects bucket 0.
    if (!m_bLoaded || !m_pDrawLists) return 10;
    if (s < -1 || s >= m_nDrawListCount - 1) return 3;
    SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[s + 1];

    // Culls by the object's current-frame box and skips only a box lying wholly outside. With no
    // frustum, everything is drawn.
    auto drawObject = [&](int32_t nObject) {
        if (pFrustum && pFrustum->AABBClassify(m_Model.GetObjectAABBRef(nObject, -1)) == VX_CONTAIN_OUTSIDE) return;
        m_Model.DrawObject(g_vZero_Vector, nObject, -1, &m_SolidOptions, nullptr);
    };
    // Culls by the shadow box only when bCull is set; transparent casters pass false.
    auto drawShadow = [&](int32_t nObject, VX_DRAW_OPTIONS_TYPE* pOptions, bool bCull) {
        if (bCull && pFrustum &&
            pFrustum->AABBClassify(m_Model.GetObjectShadowAABBRef(nObject, -1)) == VX_CONTAIN_OUTSIDE)
            return;
        m_Model.DrawObjectShadow(g_vZero_Vector, nObject, -1, pOptions, nullptr);
    };

    // Opaque pass order: shadow-mode-2 items are drawn first, then the shadow steps run when
    // asked, and the mode-1 and other items are drawn after them. DrawEntity gets 1 in the shadow
    // steps and 0 elsewhere.
    if (!bTransparent) {
        for (int32_t i = 0; i < list.nShadow2ObjectCount; ++i) drawObject(list.pShadow2Objects[i]);
        for (int32_t i = 0; i < list.nShadow2EntityCount; ++i) m_Entities.DrawEntity(list.pShadow2Entities[i], 0);
        if (bShadows) {
            // The mode-2 shadows are stenciled with the solid options. The mode-1 shadows are
            // drawn after G_BeginShadowDrawing with m_ShadowOptions, and G_EndShadowing closes the
            // steps before the remaining items are drawn.
            G_BeginShadowStenciling();
            for (int32_t i = 0; i < list.nShadow2ObjectCount; ++i) drawShadow(list.pShadow2Objects[i], &m_SolidOptions, true);
            for (int32_t i = 0; i < list.nShadow2EntityCount; ++i) m_Entities.DrawEntity(list.pShadow2Entities[i], 1);
            G_BeginShadowDrawing();
            for (int32_t i = 0; i < list.nShadow1ObjectCount; ++i) drawShadow(list.pShadow1Objects[i], &m_ShadowOptions, true);
            for (int32_t i = 0; i < list.nShadow1EntityCount; ++i) m_Entities.DrawEntity(list.pShadow1Entities[i], 1);
            // Transparent items whose object has shadow mode 1 also cast shadows here, without
            // culling.
            for (int32_t i = 0; i < list.nTransparentCount; ++i) {
                const TRANSPARENT_ITEM_TYPE& item = list.pTransparent[i];
                if (item.bEntity) {
                    CEntity* pEntity = m_Entities.GetEntity(item.nIndex);
                    if (pEntity && m_Model.GetObjectShadowMode(pEntity->GetObjectIndex()) == 1)
                        m_Entities.DrawEntity(item.nIndex, 1);
                } else if (m_Model.GetObjectShadowMode(item.nIndex) == 1) {
                    drawShadow(item.nIndex, &m_ShadowOptions, false);
                }
            }
            G_EndShadowing();
        }
        for (int32_t i = 0; i < list.nShadow1ObjectCount; ++i) drawObject(list.pShadow1Objects[i]);
        for (int32_t i = 0; i < list.nShadow1EntityCount; ++i) m_Entities.DrawEntity(list.pShadow1Entities[i], 0);
        for (int32_t i = 0; i < list.nOtherObjectCount; ++i) drawObject(list.pOtherObjects[i]);
        for (int32_t i = 0; i < list.nOtherEntityCount; ++i) m_Entities.DrawEntity(list.pOtherEntities[i], 0);
        return 1;
    }

    const uint64_t nNow = G_TimerGetMilliseconds();
    // The first transparent pass, or a clock reading below the last sort, only sets the start
    // time.
    if (!g_bSortTimeSet || nNow < g_nLastSortTime) {  // a clock that went back starts the wait again
        g_bSortTimeSet = true;
        g_nLastSortTime = nNow;
    }
    // nNow is never below the stored time here, so the unsigned difference cannot wrap. Example: a
    // last sort at 5000 sorts at 6001 (difference 1001) but not at 6000.
    if (bSort && nNow - g_nLastSortTime > kSortInterval) {
        M_SortTransparent(s + 1);
        g_nLastSortTime = nNow;
    }
    // Walks from the last entry down to the first. After a sort this goes from far to near;
    // without bSort it is reversed record order.
    for (int32_t k = list.nTransparentCount - 1; k >= 0; --k) {
        const int32_t nRecord = bSort ? list.pTransparentOrder[k] : k;
        // Entries outside the record range are skipped.
        if (nRecord < 0 || nRecord >= list.nTransparentCount) continue;
        const TRANSPARENT_ITEM_TYPE& item = list.pTransparent[nRecord];
        if (item.bEntity) m_Entities.DrawEntity(item.nIndex, 0);
        else drawObject(item.nIndex);
    }
    return 1;
}

// Orders the bucket's record indices by rising distance from the camera to the centre of each
// item's frame-0 object box.
void CGameMap::M_SortTransparent(int32_t nBucket) {
    if (!m_pDrawLists || nBucket < 0 || nBucket >= m_nDrawListCount) return;
    SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[nBucket];
    const int32_t nCount = list.nTransparentCount;
    if (nCount <= 0 || !list.pTransparentOrder) return;
    const CVector3 vEye = m_Camera.GetPos();
    // An entity uses its own object's box. A missing entity asks the model for object -1.
    auto distance = [&](int32_t nRecord) {
        const TRANSPARENT_ITEM_TYPE& item = list.pTransparent[nRecord];
        int32_t nObject = item.nIndex;
        if (item.bEntity) {
            CEntity* pEntity = m_Entities.GetEntity(item.nIndex);
            nObject = pEntity ? pEntity->GetObjectIndex() : -1;
        }
        return G_PointDistance(vEye, m_Model.GetObjectAABBRef(nObject, 0).GetCenter());
    };
    // Insertion sort by distance: stable, so equal distances keep the record order; no allocation.
    for (int32_t i = 0; i < nCount; ++i) list.pTransparentOrder[i] = i;
    for (int32_t i = 1; i < nCount; ++i) {
        const int32_t nRecord = list.pTransparentOrder[i];
        const float fDistance = distance(nRecord);
        int32_t j = i - 1;
        // The distance is computed again at each comparison, so a sort of n items makes up to
        // about n squared distance calls.
        while (j >= 0 && distance(list.pTransparentOrder[j]) > fDistance) {
            list.pTransparentOrder[j + 1] = list.pTransparentOrder[j];
            --j;
        }
        list.pTransparentOrder[j + 1] = nRecord;
    }
}

// ----- Options, shadows and animation -----

void CGameMap::SetDrawOptions(const VX_DRAW_OPTIONS_TYPE* pOptions) {
    // A null argument leaves all three option sets unchanged.
    if (!pOptions) return;
    // Three option sets are built from one. The solid set is taken as given. The hurt set is made
    // opaque white and gets kHurtFlag. The shadow set clears bit 0 of nFlags2, gets kShadowFlags
    // and points at m_Shadow.
    m_SolidOptions = *pOptions;
    m_HurtOptions = *pOptions;
    m_HurtOptions.color = VX_COLOR_RGBA_TYPE{1.0f, 1.0f, 1.0f, 1.0f};
    m_HurtOptions.nFlags |= kHurtFlag;
    m_ShadowOptions = *pOptions;
    m_ShadowOptions.nFlags2 &= ~1u;
    m_ShadowOptions.nFlags |= kShadowFlags;
    m_ShadowOptions.pShadow = &m_Shadow;
}

// For each object, the first light found in the same sector (comparing the box minimum corner with
// the light position) adjusts its shadow. The loop stops at that light even when the object stores
// no adjustment.
void CGameMap::AdjustShadows() {
    const int32_t nObjects = m_Model.GetObjectCount();
    for (int32_t i = 0; i < nObjects; ++i) {
        const int32_t nSector = FindSector(m_Model.GetObjectAABBRef(i, 0).min);
        for (int32_t l = 0; l < m_nLightCount; ++l) {
            if (FindSector(m_pLights[l].GetPos()) != nSector) continue;
            if (CVector3* pAdjust = m_Model.GetObjectShadowAdjustment(i)) {
                const CVector3 vAdjust = *pAdjust;
                m_Model.AdjustObjectShadow(i, m_pLights[l].GetPos(), vAdjust);
            }
            break;
        }
    }
}

// Restarts the timer and the map frame, and puts every object at its start frame.
void CGameMap::ResetAnimation() {
    m_AnimTimer.Reset(0);
    m_nFrame = 0;
    const int32_t nObjects = m_Model.GetObjectCount();
    for (int32_t i = 0; i < nObjects; ++i) m_Model.SetObjectFrame(i, m_Model.GetObjectFrameStart(i));
}

void CGameMap::UpdateAnimation() {
    if (m_AnimTimer.GetElapsedTimeF() < kAnimationStep) return;
    m_AnimTimer.Reset(0);
    // The map frame runs from 0 to the model's frame count inclusive. With a frame count of 10, it
    // goes 9, 10, 0.
    if (++m_nFrame > m_Model.GetFrameCount()) m_nFrame = 0;
    const int32_t nObjects = m_Model.GetObjectCount();
    for (int32_t i = 0; i < nObjects; ++i) {
        const int32_t nStart = m_Model.GetObjectFrameStart(i);
        const int32_t nEnd = m_Model.GetObjectFrameEnd(i);
        // An object whose start and end frames are equal is held on that frame.
        if (nStart == nEnd) {
            m_Model.SetObjectFrame(i, nStart);
            continue;
        }
        // An object without keys has first key 2147483647 and last key 0: the next frame is out of range.
        const int64_t nNext = int64_t{m_Model.GetObjectSetFrame(i)} + 1;
        m_Model.SetObjectFrame(i, nNext < nStart || nNext > nEnd ? nStart : static_cast<int32_t>(nNext));
    }
}

// ----- Lookups -----

int32_t CGameMap::FindCamera(const char* szName) const {
    // Returns the first track camera whose name matches exactly, comparing case-sensitively. A
    // null or empty name, or no cameras, gives -1.
    if (!szName || !szName[0] || !m_pTrackCameras) return -1;
    for (int32_t i = 0; i < m_nTrackCameraCount; ++i) {
        if (std::strcmp(m_pTrackCameras[i].GetName(), szName) == 0) return i;
    }
    return -1;
}

// Any missing model, name or sectors, or an s outside the sector range, gives false. Otherwise the
// whole frame-0 box of the named object must lie in the sector.
bool CGameMap::IsObjectInSector(const char* szObject, int32_t s) {
    if (!m_bLoaded || !m_Model.IsInit() || !szObject || !szObject[0] || !m_pSectors || s < 0 || s >= m_nSectorCount)
        return false;
    const int nObject = m_Model.FindObjectByName(szObject);
    if (nObject < 0) return false;
    return m_pSectors[s].ContainsAABB(m_Model.GetObjectAABB(nObject, 0));
}
