// Helpers of the world benchmarks that build a game map in memory: arrays from the core's memory manager
// (the map data frees them), a one-sector map with one straight track, and placement records by name.
#ifndef BENCH_WORLD_MAP_H
#define BENCH_WORLD_MAP_H

#include <cstddef>
#include <cstring>

#include "core/vxc_memory.h"
#include "game/entities/ent_set.h"
#include "game/world/world_vmp.h"

namespace vxbench {

template <typename T>
T* AllocOf(size_t n) {
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

// Map data of one sector spanning x from -10 to fLength + 10 (y and z from -50 to 50), track 1 along x from
// 0 to fLength, and nEntities empty placement records.
inline VMP_FILE_TYPE OneSectorMapData(float fLength, int nEntities) {
    VMP_FILE_TYPE d = {};
    d.nSectorCount = 1;
    d.pSectors = AllocOf<CAABB>(1);
    d.pSectors[0] = CAABB(CVector3(-10, -50, -50), CVector3(fLength + 10, 50, 50));
    d.nTrackCount = 2;
    d.pPointCounts = AllocOf<uint16_t>(2);
    d.ppTrackPoints = AllocOf<CVector3*>(2);
    d.pPointCounts[1] = 2;
    d.ppTrackPoints[1] = AllocOf<CVector3>(2);
    d.ppTrackPoints[1][0] = CVector3(0, 0, 0);
    d.ppTrackPoints[1][1] = CVector3(fLength, 0, 0);
    d.nEntityCount = nEntities;
    d.pEntities = AllocOf<VMP_ENTITY_TYPE>(static_cast<size_t>(nEntities));
    return d;
}

// A collidable placement of one cell: its object name, the type its tag names, and its box.
inline void SetPlacement(VMP_ENTITY_TYPE& e, const char* szName, const CAABB& box) {
    const size_t nLength = std::strlen(szName);
    e.szName = AllocOf<char>(nLength + 1);
    std::memcpy(e.szName, szName, nLength);
    e.nNameLength = static_cast<uint8_t>(nLength);
    e.nType = static_cast<uint8_t>(G_GetEntityTypeByName(szName));
    e.bCollidable = 1;
    e.nCellsX = e.nCellsY = e.nCellsZ = 1;
    e.box = box;
}

}  // namespace vxbench

#endif
