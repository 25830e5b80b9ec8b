// Per-sector draw lists of the map.
#include "core/vxc_memory.h"
#include "game/world/world_map.h"

void CGameMap::M_FreeDrawLists() {
    CMemoryManager* pMem = G_GetMemoryManager();
    if (m_pDrawLists) {
        for (int32_t i = 0; i < m_nDrawListCount; ++i) {
            SECTOR_DRAW_LIST_TYPE& list = m_pDrawLists[i];
            pMem->Free(list.pShadow2Objects);
            pMem->Free(list.pShadow2Entities);
            pMem->Free(list.pShadow1Objects);
            pMem->Free(list.pShadow1Entities);
            pMem->Free(list.pOtherObjects);
            pMem->Free(list.pOtherEntities);
            pMem->Free(list.pTransparent);
            pMem->Free(list.pTransparentOrder);
        }
    }
    pMem->Free(m_pDrawLists);
    m_pDrawLists = nullptr;
    m_nDrawListCount = 0;
}
