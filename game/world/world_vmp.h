// VMP map data: a map's non-visual content (marker points, sector boxes, tracks, entity placement records
// with their parameter blocks, collision cells and slope points, and the map properties), as a file beside
// the map's scene and as the VMP_FILE_TYPE record in memory.
//
// The record belongs to its caller; every array it points at is owned by the record, allocated through the
// core memory manager and released by G_FreeVMP. All numbers in the file are little-endian; floats are
// IEEE single precision.
//
// File layout: a 120-byte header (magic "VMP10\0", marker points, the four counts with the offsets of their
// sections), then the sector boxes (24 bytes each), the tracks (a u16 point count, then 12 bytes per
// point), the entities (a 64-byte placement record, then its parameter block, name, cells and slope
// points), and the properties block.
#ifndef WORLD_VMP_H
#define WORLD_VMP_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_vector.h"

class CLog;

inline constexpr char VMP_MAGIC[] = "VMP10";
inline constexpr int32_t VMP_HEADER_SIZE = 120;
inline constexpr int32_t VMP_ENTITY_RECORD_SIZE = 64;  // one placement record in the file
inline constexpr int32_t VMP_MARKER_COUNT = 4;         // tags "*%tl", "*%tu", "*%tr", "*%tb" in that order
inline constexpr int32_t VMP_MAX_SECTORS = 127;        // sector s uses property record s + 1 of 128
inline constexpr int32_t VMP_MAX_TRACKS = 128;         // track 0 = outside all sectors, track s + 1 = sector s
inline constexpr int32_t VMP_SECTOR_RECORD_COUNT = 128;
inline constexpr int32_t VMP_NAME_SIZE = 64;           // each char[64] text of the properties
inline constexpr int32_t VMP_PROPERTIES_SIZE = 9412;   // sizeof(VMP_PROPERTIES_TYPE)
inline constexpr int32_t VMP_SAVED_PROPERTIES_SIZE = 9416;  // the properties followed by the shadow density

// Level flags of a placement record.
enum VMP_LEVEL_FLAG_ENUM : uint8_t {
    VMP_LEVEL_FRONT = 1u << 0,
    VMP_LEVEL_BACK = 1u << 1,
};

// The placement record of one entity. The fields are those of the 64-byte file record in the same order;
// in memory the four pointers own the data that follows the record in the file (null when there is none),
// in the file the pointer words and the reserved bytes are written as zero and ignored when read.
struct VMP_ENTITY_TYPE {
    uint8_t nNameLength;        // bytes without terminator; 0 = no name
    uint8_t aReserved0[3];
    char* szName;               // nNameLength + 1 bytes, terminated; null without a name
    uint8_t nType;              // ENTITY_TYPE_ENUM; 0 = no type
    uint8_t nSubType;           // per type (enemy kind, particle function); 0 as built
    uint8_t bStatic;
    uint8_t bTransparent;
    uint16_t nParamSize;        // bytes of pParams
    uint8_t aReserved1[2];
    uint8_t* pParams;           // the entity's parameter block (ENTITY_PARAMS_TYPE bytes); null for size 0
    uint8_t bCollidable;
    uint8_t nCellsX;            // collision grid divisions
    uint8_t nCellsY;
    uint8_t nCellsZ;
    CAABB box;                  // the entity's box as placed
    CAABB* pCells;              // nCellsX * nCellsY * nCellsZ cells, x fastest, then y, then z; or null
    uint8_t bUsesSlope;
    uint8_t nSlopePointCount;
    uint8_t aReserved2[2];
    CVector3* pSlopePoints;     // nSlopePointCount points or null
    uint8_t nLevelFlags;        // VMP_LEVEL_FLAG_ENUM bits
    uint8_t aReserved3[3];
};

// Per-sector properties; record 0 is for outside all sectors, record s + 1 for sector s. 72 bytes.
struct VMP_SECTOR_PROPERTIES_TYPE {
    char szMusic[VMP_NAME_SIZE];  // background music file name; empty = the map's
    float fGravity;               // downwards per world tick; 0.15 as built, -0.3 to 0.3 in use
    uint8_t bRequiresLantern;
    uint8_t aReserved[3];
};
static_assert(sizeof(VMP_SECTOR_PROPERTIES_TYPE) == 72);

// The map properties block (9412 bytes).
struct VMP_PROPERTIES_TYPE {
    char szTitle[VMP_NAME_SIZE];       // "Untitled Map" as built
    char szSpawnPoint[VMP_NAME_SIZE];  // scene object name of the spawn point
    char szMusic[VMP_NAME_SIZE];       // background music file name in the sound folder
    int32_t nSpawnIndex;               // worked out when the map is built
    VMP_SECTOR_PROPERTIES_TYPE aSectors[VMP_SECTOR_RECORD_COUNT];
};
static_assert(sizeof(VMP_PROPERTIES_TYPE) == VMP_PROPERTIES_SIZE);

// A map data record. Zero it before G_LoadVMP; release it with G_FreeVMP.
struct VMP_FILE_TYPE {
    CVector3 aMarkers[VMP_MARKER_COUNT];
    int32_t nSectorCount;
    int32_t nTrackCount;           // sector count + 1 as built
    uint16_t* pPointCounts;        // nTrackCount entries, or null
    int32_t nEntityCount;
    CAABB* pSectors;               // nSectorCount boxes, or null
    CVector3** ppTrackPoints;      // nTrackCount arrays (null for a track without points), or null
    VMP_ENTITY_TYPE* pEntities;    // nEntityCount records, or null
    int32_t nPropertiesSize;       // bytes of pProperties: 9412 as built, 9416 when saved by the game
    uint8_t* pProperties;          // a VMP_PROPERTIES_TYPE, possibly followed by the shadow density; or null
};

// Reads a map data file into a zeroed record. 1; 3 null argument; 23 cannot open; 25 short read or a count
// or size that the file cannot hold (nothing large is allocated for it); 26 bad magic; 17 out of memory.
// On failure the record keeps what was read so far: release it with G_FreeVMP.
int G_LoadVMP(const char* szPath, VMP_FILE_TYPE* pData);

// Writes the record to a temporary file in the same folder and renames it over szPath once all of it was
// written; a failed save leaves the old file untouched. Counts whose arrays are missing are written as 0.
// 1; 3 null argument or a count that does not fit the file (negative, or a name longer than 255); 23
// cannot create; 25 write failed, also when the last bytes cannot be written at the close (errno then says
// why).
int G_SaveVMP(const char* szPath, const VMP_FILE_TYPE* pData);

// Releases every array of the record and zeroes it; null does nothing.
void G_FreeVMP(VMP_FILE_TYPE* pData);

// Map update: the old record (from disk) takes the marker points, sectors and tracks of the new one (freshly
// built from a scene export); matched entities (same name) take box, cells and slope; new ones are
// appended, vanished ones removed. The old record owns copies of everything it takes, so both records are
// released independently afterwards, whether the merge succeeded or not. Logs to pLog when given.
// 1; 3 null record; 17 out of memory.
int G_MergeVMP(VMP_FILE_TYPE* pOld, const VMP_FILE_TYPE* pNew, CLog* pLog);

// Index of the first sector box that holds the whole box of entity nEntity; -1 when none does, or for a
// missing record, entity array or sector array, or an index out of range.
int G_GetVMPEntitySector(const VMP_FILE_TYPE* pData, int nEntity);

// Releases the arrays of one placement record and zeroes it.
void G_FreeVMPEntity(VMP_ENTITY_TYPE* pEntity);

// Deep copy of one placement record into a zeroed target (name, parameter block, cells and slope points get
// their own copies). 1, 3 null argument, 17 out of memory (the target then holds what was copied; free it).
int G_CopyVMPEntity(VMP_ENTITY_TYPE* pDest, const VMP_ENTITY_TYPE* pSource);

#endif
