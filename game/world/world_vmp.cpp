// VMP map data: reader, writer, release, merge and the sector look-up of a placement.
#include "game/world/world_vmp.h"

#include <cstring>
#include <string>

#include "core/vxc_file.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "platform/plat_file.h"

namespace {

// Returns the program's memory manager. Every block this file allocates or frees goes through it.
CMemoryManager* Mem() { return G_GetMemoryManager(); }

// ----- Little-endian fields -----

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Assembles four bytes low byte first, whatever the host byte order: bytes 01 02 03 04 give
// 0x04030201.
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// The bit pattern is reinterpreted as signed, so bytes FF FF FF FF read as -1. LoadBody relies on
// that to reject negative counts.
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
// Copies the 32 bits into a float with memcpy rather than a pointer cast, so the field's bits
// become the float unchanged.
float GetF32(const uint8_t* p) {
    const uint32_t n = GetU32(p);
    float f;
    std::memcpy(&f, &n, sizeof(f));
    return f;
}
// A vector is three consecutive floats x, y, z, 12 bytes in all. A box is two such vectors, min
// then max, 24 bytes.
CVector3 GetVector(const uint8_t* p) { return CVector3(GetF32(p), GetF32(p + 4), GetF32(p + 8)); }
CAABB GetBox(const uint8_t* p) { return CAABB(GetVector(p), GetVector(p + 12)); }

// The Put functions mirror the Get functions and write low byte first, so a saved file reads back
// the same on any host.
void PutU16(uint8_t* p, uint16_t n) {
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
}
void PutU32(uint8_t* p, uint32_t n) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(n >> (8 * i));
}
// Used only for the 8-byte block offsets in the header.
void PutU64(uint8_t* p, uint64_t n) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(n >> (8 * i));
}
void PutF32(uint8_t* p, float f) {
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    PutU32(p, n);
}
void PutVector(uint8_t* p, const CVector3& v) {
    PutF32(p, v.x);
    PutF32(p + 4, v.y);
    PutF32(p + 8, v.z);
}
void PutBox(uint8_t* p, const CAABB& b) {
    PutVector(p, b.min);
    PutVector(p + 12, b.max);
}

// ----- Reading, bounded by what the file still holds -----

class CVmpReader {
public:
    // Measures how many bytes lie between the current position and the position reported after
    // Seek(0, 2), then seeks back. Every later block size can then be checked before anything is
    // allocated for it. If that seek fails, the budget stays 0 and every non-empty read fails.
    explicit CVmpReader(CFile& file) : m_File(file) {
        const uint64_t nStart = file.GetSeek();
        m_nRemaining = 0;
        if (file.Seek(0, 2)) {
            const uint64_t nEnd = file.GetSeek();
            m_nRemaining = nEnd > nStart ? nEnd - nStart : 0;
        }
        file.Seek(static_cast<int32_t>(nStart), 0);
    }
    // True when the file still holds nBytes.
    bool Holds(uint64_t nBytes) const { return nBytes <= m_nRemaining; }
    // Reads exactly nBytes; false on a short read.
    bool Read(void* pBuffer, uint64_t nBytes) {
        // A zero-length read succeeds without touching the file, so callers need no special case
        // for empty blocks.
        if (nBytes == 0) return true;
        if (!Holds(nBytes)) return false;
        const uint64_t nRead = m_File.Read(pBuffer, 1, nBytes);
        // The budget drops by what was actually read, so after a short read Holds still reflects
        // the file's real remainder.
        m_nRemaining -= nRead;
        return nRead == nBytes;
    }

private:
    CFile& m_File;
    uint64_t m_nRemaining;
};

// nCount points read from the file; null with *pResult set on failure (25 before any allocation when the
// file cannot hold them).
CVector3* ReadPoints(CVmpReader& reader, uint32_t nCount, int* pResult) {
    // The product is taken in 64 bits, so it cannot wrap. A count the file cannot hold fails here
    // with nothing allocated.
    if (!reader.Holds(uint64_t{nCount} * 12)) {
        *pResult = 25;
        return nullptr;
    }
    CVector3* pPoints = static_cast<CVector3*>(Mem()->AllocArray(sizeof(CVector3), nCount));
    if (!pPoints) {
        *pResult = 17;
        return nullptr;
    }
    uint8_t aPoint[12];
    for (uint32_t i = 0; i < nCount; ++i) {
        if (!reader.Read(aPoint, 12)) {
            *pResult = 25;
            // On a short read the partly filled array is still returned, so the caller stores it
            // and a later release frees it. Callers test *pResult, not the pointer, for success.
            return pPoints;
        }
        pPoints[i] = GetVector(aPoint);
    }
    return pPoints;
}

// Same contract as ReadPoints, for 24-byte boxes. For example, cells of 2 by 3 by 4 make 24 boxes,
// which need 576 bytes.
CAABB* ReadBoxes(CVmpReader& reader, uint32_t nCount, int* pResult) {
    const uint64_t nBytes = uint64_t{nCount} * 24;
    if (!reader.Holds(nBytes)) {
        *pResult = 25;
        return nullptr;
    }
    CAABB* pBoxes = static_cast<CAABB*>(Mem()->AllocArray(sizeof(CAABB), nCount));
    if (!pBoxes) {
        *pResult = 17;
        return nullptr;
    }
    uint8_t aBox[24];
    for (uint32_t i = 0; i < nCount; ++i) {
        if (!reader.Read(aBox, 24)) {
            *pResult = 25;
            return pBoxes;
        }
        pBoxes[i] = GetBox(aBox);
    }
    return pBoxes;
}

// Fills one record from its 64 file bytes; the pointer words are not taken.
void DecodeEntity(const uint8_t* p, VMP_ENTITY_TYPE* pEntity) {
    // Clears the whole record first, so the pointer fields start null. The bytes the decoder skips
    // (1 to 7, 14 to 19, 48 to 51, 54 to 59, 61 to 63) leave no trace.
    std::memset(pEntity, 0, sizeof(*pEntity));
    pEntity->nNameLength = p[0];
    pEntity->nType = p[8];
    pEntity->nSubType = p[9];
    pEntity->bStatic = p[10];
    pEntity->bTransparent = p[11];
    pEntity->nParamSize = GetU16(p + 12);
    pEntity->bCollidable = p[20];
    pEntity->nCellsX = p[21];
    pEntity->nCellsY = p[22];
    pEntity->nCellsZ = p[23];
    pEntity->box = GetBox(p + 24);
    pEntity->bUsesSlope = p[52];
    pEntity->nSlopePointCount = p[53];
    pEntity->nLevelFlags = p[60];
}

// Reads the fixed record, then its variable blocks in a fixed order: parameters, name, cells,
// slope points. This is the same order WriteBody emits them. On any failure the blocks already
// allocated stay in the record, so releasing the entity frees them.
int ReadEntity(CVmpReader& reader, VMP_ENTITY_TYPE* pEntity) {
    uint8_t aRecord[VMP_ENTITY_RECORD_SIZE];
    if (!reader.Read(aRecord, VMP_ENTITY_RECORD_SIZE)) return 25;
    DecodeEntity(aRecord, pEntity);
    // Each block is checked against what the file still holds before it is allocated.
    const uint16_t nParamSize = pEntity->nParamSize;
    const uint8_t nNameLength = pEntity->nNameLength;
    // The dimensions are widened before multiplying, so 255 by 255 by 255 (16,581,375 cells)
    // cannot overflow.
    const uint32_t nCells = uint32_t{pEntity->nCellsX} * pEntity->nCellsY * pEntity->nCellsZ;
    const uint8_t nSlopes = pEntity->nSlopePointCount;
    int nResult = 1;
    if (nParamSize > 0) {
        if (!reader.Holds(nParamSize)) return 25;
        pEntity->pParams = static_cast<uint8_t*>(Mem()->Alloc(nParamSize));
        if (!pEntity->pParams) return 17;
        if (!reader.Read(pEntity->pParams, nParamSize)) return 25;
    }
    if (nNameLength > 0) {
        if (!reader.Holds(nNameLength)) return 25;
        // One extra byte is allocated for a terminator; the file stores the name without one.
        pEntity->szName = static_cast<char*>(Mem()->Alloc(uint32_t{nNameLength} + 1));
        if (!pEntity->szName) return 17;
        if (!reader.Read(pEntity->szName, nNameLength)) return 25;
    }
    if (nCells > 0) {
        pEntity->pCells = ReadBoxes(reader, nCells, &nResult);
        if (nResult != 1) return nResult;
    }
    if (nSlopes > 0) {
        pEntity->pSlopePoints = ReadPoints(reader, nSlopes, &nResult);
        if (nResult != 1) return nResult;
    }
    return 1;
}

// Reads the blocks in file order: header, sectors, tracks, entities, properties. The block offsets
// stored in the header are never read; the reader relies on the blocks being contiguous in that
// order. Each array is stored into pData as soon as it exists, and its count only once it exists,
// so a failed load leaves what was read for G_FreeVMP. pData is filled in place and not cleared
// first.
int LoadBody(CFile& file, VMP_FILE_TYPE* pData) {
    CVmpReader reader(file);
    uint8_t aHeader[VMP_HEADER_SIZE];
    // A file shorter than the header fails with 25 before the magic is compared.
    if (!reader.Read(aHeader, VMP_HEADER_SIZE)) return 25;
    // The magic runs up to the first zero byte.
    if (std::memcmp(aHeader, VMP_MAGIC, sizeof(VMP_MAGIC)) != 0) return 26;

    // The markers sit back to back, 12 bytes each, from offset 8. The sector count follows them at
    // offset 56.
    for (int i = 0; i < VMP_MARKER_COUNT; ++i) pData->aMarkers[i] = GetVector(aHeader + 8 + 12 * i);
    // The four counts sit at 56, 72, 88 and 104. Each is followed by an 8-byte offset that this
    // reader skips.
    const int32_t nSectors = GetI32(aHeader + 56);
    const int32_t nTracks = GetI32(aHeader + 72);
    const int32_t nEntities = GetI32(aHeader + 88);
    const int32_t nPropertiesSize = GetI32(aHeader + 104);
    // Sector s uses property record s + 1 of 128; a count the tables cannot hold is damaged data.
    if (nSectors < 0 || nSectors > VMP_MAX_SECTORS || nTracks < 0 || nTracks > VMP_MAX_TRACKS || nEntities < 0 ||
        nPropertiesSize < 0)
        return 25;
    // Every track takes at least its 2-byte count, every entity its 64-byte record.
    if (!reader.Holds(uint64_t{static_cast<uint32_t>(nSectors)} * 24 + uint64_t{static_cast<uint32_t>(nTracks)} * 2 +
                      uint64_t{static_cast<uint32_t>(nEntities)} * VMP_ENTITY_RECORD_SIZE +
                      static_cast<uint32_t>(nPropertiesSize)))
        return 25;

    int nResult = 1;
    if (nSectors > 0) {
        // The array is stored even when the read came up short, so the partial array is released
        // later.
        pData->pSectors = ReadBoxes(reader, static_cast<uint32_t>(nSectors), &nResult);
        if (pData->pSectors) pData->nSectorCount = nSectors;
        if (nResult != 1) return nResult;
    }

    if (nTracks > 0) {
        // Two parallel tables with one entry per track: the point count and the point array.
        pData->pPointCounts = static_cast<uint16_t*>(Mem()->AllocArray(sizeof(uint16_t), static_cast<uint32_t>(nTracks)));
        pData->ppTrackPoints = static_cast<CVector3**>(Mem()->AllocArray(sizeof(CVector3*), static_cast<uint32_t>(nTracks)));
        if (pData->pPointCounts && pData->ppTrackPoints) pData->nTrackCount = nTracks;
        if (!pData->pPointCounts || !pData->ppTrackPoints) return 17;
        for (int32_t t = 0; t < nTracks; ++t) {
            uint8_t aCount[2];
            // Each track is a 2-byte point count followed by that many 12-byte points. For
            // example, a count of 3 takes 2 + 36 = 38 bytes.
            if (!reader.Read(aCount, 2)) return 25;
            const uint16_t nPoints = GetU16(aCount);
            if (nPoints > 0) {
                pData->ppTrackPoints[t] = ReadPoints(reader, nPoints, &nResult);
                if (pData->ppTrackPoints[t]) pData->pPointCounts[t] = nPoints;
                if (nResult != 1) return nResult;
            }
        }
    }

    if (nEntities > 0) {
        pData->pEntities = static_cast<VMP_ENTITY_TYPE*>(
            Mem()->AllocArray(sizeof(VMP_ENTITY_TYPE), static_cast<uint32_t>(nEntities)));
        if (!pData->pEntities) return 17;
        // The count is set before any record is read, so records already read, including a partly
        // read one, are released by G_FreeVMP.
        pData->nEntityCount = nEntities;
        for (int32_t i = 0; i < nEntities; ++i) {
            nResult = ReadEntity(reader, &pData->pEntities[i]);
            if (nResult != 1) return nResult;
        }
    }

    if (nPropertiesSize > 0) {
        // Checked again because the entity blocks read before it may have used up the budget the
        // header check assumed.
        if (!reader.Holds(static_cast<uint32_t>(nPropertiesSize))) return 25;
        pData->pProperties = static_cast<uint8_t*>(Mem()->Alloc(static_cast<uint32_t>(nPropertiesSize)));
        if (!pData->pProperties) return 17;
        pData->nPropertiesSize = nPropertiesSize;
        if (!reader.Read(pData->pProperties, static_cast<uint32_t>(nPropertiesSize))) return 25;
    }
    return 1;
}

// ----- Writing -----

// What the writer stores for each count: a count whose array is missing is written as 0.
uint32_t SavedCellCount(const VMP_ENTITY_TYPE& e) {
    // A record whose cell array is missing is saved with 0 cells, matching the zeroed cell bytes
    // EncodeEntity leaves.
    return e.pCells ? uint32_t{e.nCellsX} * e.nCellsY * e.nCellsZ : 0;
}
uint16_t SavedParamSize(const VMP_ENTITY_TYPE& e) { return e.pParams ? e.nParamSize : 0; }
uint8_t SavedNameLength(const VMP_ENTITY_TYPE& e) { return e.szName ? e.nNameLength : 0; }
uint8_t SavedSlopeCount(const VMP_ENTITY_TYPE& e) { return e.pSlopePoints ? e.nSlopePointCount : 0; }
int32_t SavedSectorCount(const VMP_FILE_TYPE& d) { return d.pSectors ? d.nSectorCount : 0; }
int32_t SavedTrackCount(const VMP_FILE_TYPE& d) { return d.pPointCounts ? d.nTrackCount : 0; }
uint16_t SavedPointCount(const VMP_FILE_TYPE& d, int32_t t) {
    // A track with no point array is saved as an empty track, whatever its stored count.
    return d.ppTrackPoints && d.ppTrackPoints[t] ? d.pPointCounts[t] : 0;
}
int32_t SavedEntityCount(const VMP_FILE_TYPE& d) { return d.pEntities ? d.nEntityCount : 0; }
int32_t SavedPropertiesSize(const VMP_FILE_TYPE& d) { return d.pProperties ? d.nPropertiesSize : 0; }

// Write failures are sticky: after the first short write, every later call does nothing and
// returns false. WriteBody can therefore stop at any point, and the caller learns the result once.
class CVmpWriter {
public:
    explicit CVmpWriter(CFile& file) : m_File(file) {}
    bool Write(const void* p, uint64_t n) {
        // A zero-length write reports the current state without calling the file, so a missing
        // block with count 0, such as a null pParams, is never passed on.
        if (n == 0 || !m_bOK) return m_bOK;
        m_bOK = m_File.Write(p, 1, n) == n;
        return m_bOK;
    }
    bool OK() const { return m_bOK; }

private:
    CFile& m_File;
    bool m_bOK = true;
};

// Every count written into the record comes from the same Saved functions that WriteBody uses for
// the blocks that follow. The record thus describes exactly the bytes written after it.
void EncodeEntity(const VMP_ENTITY_TYPE& e, uint8_t* p) {
    std::memset(p, 0, VMP_ENTITY_RECORD_SIZE);
    p[0] = SavedNameLength(e);
    p[8] = e.nType;
    p[9] = e.nSubType;
    p[10] = e.bStatic;
    p[11] = e.bTransparent;
    PutU16(p + 12, SavedParamSize(e));
    p[20] = e.bCollidable;
    // Cells with a missing array are saved as 0, 0, 0 rather than the stored dimensions, which
    // would otherwise make the reader expect boxes that are not there.
    if (SavedCellCount(e) > 0) {
        p[21] = e.nCellsX;
        p[22] = e.nCellsY;
        p[23] = e.nCellsZ;
    }
    PutBox(p + 24, e.box);
    p[52] = e.bUsesSlope;
    p[53] = SavedSlopeCount(e);
    p[60] = e.nLevelFlags;
}

// First computes every block's offset from the same saved sizes it will write, so the header can
// go first in a single pass. For example, 2 sectors and tracks of 3 and 0 points put the tracks at
// header size + 48, and the entities 38 + 2 = 40 bytes later.
bool WriteBody(CVmpWriter& w, const VMP_FILE_TYPE& d) {
    const int32_t nSectors = SavedSectorCount(d);
    const int32_t nTracks = SavedTrackCount(d);
    const int32_t nEntities = SavedEntityCount(d);
    const int32_t nProperties = SavedPropertiesSize(d);

    const uint64_t nSectorOffset = VMP_HEADER_SIZE;
    const uint64_t nTrackOffset = nSectorOffset + uint64_t{static_cast<uint32_t>(nSectors)} * 24;
    uint64_t nEntityOffset = nTrackOffset;
    for (int32_t t = 0; t < nTracks; ++t) nEntityOffset += 2 + uint64_t{SavedPointCount(d, t)} * 12;
    uint64_t nPropertiesOffset = nEntityOffset;
    for (int32_t i = 0; i < nEntities; ++i) {
        const VMP_ENTITY_TYPE& e = d.pEntities[i];
        nPropertiesOffset += VMP_ENTITY_RECORD_SIZE + SavedParamSize(e) + SavedNameLength(e) +
                             uint64_t{SavedCellCount(e)} * 24 + uint64_t{SavedSlopeCount(e)} * 12;
    }

    // Zero-initialised, so every header byte not set below is written as zero.
    uint8_t aHeader[VMP_HEADER_SIZE] = {};
    std::memcpy(aHeader, VMP_MAGIC, sizeof(VMP_MAGIC));
    for (int i = 0; i < VMP_MARKER_COUNT; ++i) PutVector(aHeader + 8 + 12 * i, d.aMarkers[i]);
    PutU32(aHeader + 56, static_cast<uint32_t>(nSectors));
    PutU64(aHeader + 64, nSectorOffset);
    PutU32(aHeader + 72, static_cast<uint32_t>(nTracks));
    PutU64(aHeader + 80, nTrackOffset);
    PutU32(aHeader + 88, static_cast<uint32_t>(nEntities));
    PutU64(aHeader + 96, nEntityOffset);
    PutU32(aHeader + 104, static_cast<uint32_t>(nProperties));
    PutU64(aHeader + 112, nPropertiesOffset);
    if (!w.Write(aHeader, sizeof(aHeader))) return false;

    uint8_t aBox[24];
    for (int32_t i = 0; i < nSectors; ++i) {
        PutBox(aBox, d.pSectors[i]);
        if (!w.Write(aBox, 24)) return false;
    }
    uint8_t aPoint[12];
    for (int32_t t = 0; t < nTracks; ++t) {
        const uint16_t nPoints = SavedPointCount(d, t);
        uint8_t aCount[2];
        PutU16(aCount, nPoints);
        if (!w.Write(aCount, 2)) return false;
        for (uint16_t p = 0; p < nPoints; ++p) {
            PutVector(aPoint, d.ppTrackPoints[t][p]);
            if (!w.Write(aPoint, 12)) return false;
        }
    }
    for (int32_t i = 0; i < nEntities; ++i) {
        const VMP_ENTITY_TYPE& e = d.pEntities[i];
        uint8_t aRecord[VMP_ENTITY_RECORD_SIZE];
        EncodeEntity(e, aRecord);
        if (!w.Write(aRecord, sizeof(aRecord))) return false;
        if (!w.Write(e.pParams, SavedParamSize(e))) return false;
        if (!w.Write(e.szName, SavedNameLength(e))) return false;
        const uint32_t nCells = SavedCellCount(e);
        for (uint32_t c = 0; c < nCells; ++c) {
            PutBox(aBox, e.pCells[c]);
            if (!w.Write(aBox, 24)) return false;
        }
        const uint8_t nSlopes = SavedSlopeCount(e);
        for (uint8_t s = 0; s < nSlopes; ++s) {
            PutVector(aPoint, e.pSlopePoints[s]);
            if (!w.Write(aPoint, 12)) return false;
        }
    }
    // The properties block goes last. With no properties, the zero-length write just returns the
    // writer's state.
    return w.Write(d.pProperties, static_cast<uint32_t>(nProperties));
}

// ----- Copies for the merge -----

template <typename T>
T* CopyBlock(const T* pSource, uint64_t nCount) {
    // Returns null both for an empty source and for a failed allocation. Callers tell the two
    // apart by checking the source and count themselves, as TakeShape does.
    if (!pSource || nCount == 0) return nullptr;
    T* p = static_cast<T*>(Mem()->AllocArray(sizeof(T), static_cast<uint32_t>(nCount)));
    if (p) std::memcpy(static_cast<void*>(p), pSource, sizeof(T) * nCount);
    return p;
}

// Releases each track's points, then both tables, and leaves the track part empty. The per-track
// loop runs only when the pointer table exists.
void FreeTracks(VMP_FILE_TYPE* pData) {
    if (pData->ppTrackPoints) {
        for (int32_t t = 0; t < pData->nTrackCount; ++t) Mem()->Free(pData->ppTrackPoints[t]);
    }
    Mem()->Free(pData->ppTrackPoints);
    Mem()->Free(pData->pPointCounts);
    pData->ppTrackPoints = nullptr;
    pData->pPointCounts = nullptr;
    pData->nTrackCount = 0;
}

// Entities without a name never match, not even each other, so the merge treats every nameless
// entity as unmatched.
bool SameName(const VMP_ENTITY_TYPE& a, const VMP_ENTITY_TYPE& b) {
    return a.szName && b.szName && std::strcmp(a.szName, b.szName) == 0;
}

// The matched old entity takes the new one's box, cells and slope, as copies of its own.
int TakeShape(VMP_ENTITY_TYPE* pOld, const VMP_ENTITY_TYPE& src) {
    // Both copies are made before anything of the old entity is released, so on failure the old
    // entity is unchanged. Its name, parameters, type and flags stay its own.
    const uint32_t nCells = uint32_t{src.nCellsX} * src.nCellsY * src.nCellsZ;
    CAABB* pCells = src.pCells ? CopyBlock(src.pCells, nCells) : nullptr;
    CVector3* pSlopes = src.pSlopePoints ? CopyBlock(src.pSlopePoints, src.nSlopePointCount) : nullptr;
    // A null copy counts as a failure only when the source had something to copy, since an empty
    // source yields null as well.
    if ((src.pCells && nCells > 0 && !pCells) || (src.pSlopePoints && src.nSlopePointCount > 0 && !pSlopes)) {
        Mem()->Free(pCells);
        Mem()->Free(pSlopes);
        return 17;
    }
    Mem()->Free(pOld->pCells);
    Mem()->Free(pOld->pSlopePoints);
    pOld->box = src.box;
    pOld->nCellsX = src.nCellsX;
    pOld->nCellsY = src.nCellsY;
    pOld->nCellsZ = src.nCellsZ;
    pOld->pCells = pCells;
    pOld->nSlopePointCount = src.nSlopePointCount;
    pOld->pSlopePoints = pSlopes;
    pOld->bUsesSlope = src.bUsesSlope;
    return 1;
}

}  // namespace

// Releases the four owned blocks and zeroes the record, so its pointers and counts read as empty
// afterwards.
void G_FreeVMPEntity(VMP_ENTITY_TYPE* pEntity) {
    if (!pEntity) return;
    Mem()->Free(pEntity->szName);
    Mem()->Free(pEntity->pParams);
    Mem()->Free(pEntity->pSlopePoints);
    Mem()->Free(pEntity->pCells);
    std::memset(pEntity, 0, sizeof(*pEntity));
}

// Makes a deep copy. The plain fields are copied wholesale, then the four pointers are cleared
// before anything is allocated. On a failed allocation, pDest owns only the blocks made so far and
// never shares one with pSource. Blocks pDest held before are not released. Returns 1, 3 for a
// null argument, or 17.
int G_CopyVMPEntity(VMP_ENTITY_TYPE* pDest, const VMP_ENTITY_TYPE* pSource) {
    if (!pDest || !pSource) return 3;
    *pDest = *pSource;
    pDest->szName = nullptr;
    pDest->pParams = nullptr;
    pDest->pCells = nullptr;
    pDest->pSlopePoints = nullptr;
    if (pSource->pParams && pSource->nParamSize > 0) {
        pDest->pParams = CopyBlock(pSource->pParams, pSource->nParamSize);
        if (!pDest->pParams) return 17;
    } else {
        pDest->nParamSize = 0;
    }
    if (pSource->szName) {
        const size_t nLength = std::strlen(pSource->szName);
        pDest->szName = static_cast<char*>(Mem()->Alloc(static_cast<uint32_t>(nLength + 1)));
        if (!pDest->szName) return 17;
        std::memcpy(pDest->szName, pSource->szName, nLength);
        // The length is measured from the string, not from nNameLength, and clamped to fit the
        // 1-byte field. A 300-character name gives 255 and is cut at index 255.
        pDest->nNameLength = static_cast<uint8_t>(nLength > 255 ? 255 : nLength);
        pDest->szName[pDest->nNameLength] = '\0';
    } else {
        pDest->nNameLength = 0;
    }
    // Cell dimensions are kept even when no cells are copied; the writer saves them as 0 because
    // pCells stays null.
    const uint32_t nCells = uint32_t{pSource->nCellsX} * pSource->nCellsY * pSource->nCellsZ;
    if (pSource->pCells && nCells > 0) {
        pDest->pCells = CopyBlock(pSource->pCells, nCells);
        if (!pDest->pCells) return 17;
    }
    if (pSource->pSlopePoints && pSource->nSlopePointCount > 0) {
        pDest->pSlopePoints = CopyBlock(pSource->pSlopePoints, pSource->nSlopePointCount);
        if (!pDest->pSlopePoints) return 17;
    } else {
        pDest->nSlopePointCount = 0;
    }
    return 1;
}

// Returns 1; 3 for a null argument; 23 when the file does not open; 25 for short or inconsistent
// data; 26 for a wrong magic; or 17 when out of memory. On failure, what was read stays in pData
// for G_FreeVMP.
int G_LoadVMP(const char* szPath, VMP_FILE_TYPE* pData) {
    if (!szPath || !pData) return 3;
    CFile file;
    if (!file.Open(szPath, "rb")) return 23;
    const int nResult = LoadBody(file, pData);
    file.Close();
    return nResult;
}

// Writes the whole map to the temporary file named by G_PlatTempFileName and only then replaces
// szPath with it, so a failure before the replace never touches szPath. Returns 1; 3 for a null or
// empty path or a negative count; 23 when the temporary file does not open or the replace fails;
// 25 when writing or closing fails.
int G_SaveVMP(const char* szPath, const VMP_FILE_TYPE* pData) {
    if (!szPath || !*szPath || !pData) return 3;
    if (pData->nSectorCount < 0 || pData->nTrackCount < 0 || pData->nEntityCount < 0 || pData->nPropertiesSize < 0)
        return 3;
    const std::string sTemp = G_PlatTempFileName(szPath);
    CFile file;
    if (!file.Open(sTemp.c_str(), "w+b")) {
        // The save named is over: its record of a save under way ends with it.
        G_PlatDiscardFile(sTemp.c_str());
        return 23;
    }
    CVmpWriter writer(file);
    bool bWritten = WriteBody(writer, *pData);
    // The last buffered bytes go to the disk at the close: a full disk may refuse only those.
    bWritten = file.CloseChecked() && bWritten;
    if (!bWritten) {
        G_PlatDiscardFile(sTemp.c_str());
        return 25;
    }
    return G_PlatReplaceFile(sTemp.c_str(), szPath) == 1 ? 1 : 23;
}

// Entities are released one by one before their array, then the tracks, sectors and properties.
// The whole structure is then zeroed so it reads as empty and can be loaded into again.
void G_FreeVMP(VMP_FILE_TYPE* pData) {
    if (!pData) return;
    if (pData->pEntities) {
        for (int32_t i = 0; i < pData->nEntityCount; ++i) G_FreeVMPEntity(&pData->pEntities[i]);
    }
    Mem()->Free(pData->pEntities);
    FreeTracks(pData);
    Mem()->Free(pData->pSectors);
    Mem()->Free(pData->pProperties);
    std::memset(static_cast<void*>(pData), 0, sizeof(*pData));
}

// Brings pOld in line with pNew while keeping what pOld's entities own beyond their shape. Markers
// and sectors are always taken from pNew; tracks are taken only when pNew has any, otherwise pOld
// keeps its own. Entities are matched by exact name in three passes: matched old entities take the
// new shape, unmatched new ones are appended as copies, then old entities named by no new one are
// removed. A failure returns 17, or the copy's result, with pOld partly merged.
int G_MergeVMP(VMP_FILE_TYPE* pOld, const VMP_FILE_TYPE* pNew, CLog* pLog) {
    if (!pOld || !pNew) return 3;
    if (pLog) pLog->Print("Copying properties, sectors, and tracks...\r\n");
    for (int i = 0; i < VMP_MARKER_COUNT; ++i) pOld->aMarkers[i] = pNew->aMarkers[i];

    // Sectors: the new count; the old boxes go in every case.
    CAABB* pSectors = nullptr;
    // Copied before the old boxes are freed, so a failed copy returns with the old sectors intact.
    if (pNew->nSectorCount > 0 && pNew->pSectors) {
        pSectors = CopyBlock(pNew->pSectors, static_cast<uint32_t>(pNew->nSectorCount));
        if (!pSectors) return 17;
    }
    Mem()->Free(pOld->pSectors);
    pOld->pSectors = pSectors;
    pOld->nSectorCount = pSectors ? pNew->nSectorCount : 0;

    if (pNew->nTrackCount > 0 && pNew->pPointCounts) {
        const uint32_t nTracks = static_cast<uint32_t>(pNew->nTrackCount);
        // The old tracks are dropped before the copies are made, so a failed allocation here
        // leaves pOld with no tracks at all.
        FreeTracks(pOld);
        pOld->pPointCounts = CopyBlock(pNew->pPointCounts, nTracks);
        pOld->ppTrackPoints = static_cast<CVector3**>(Mem()->AllocArray(sizeof(CVector3*), nTracks));
        if (!pOld->pPointCounts || !pOld->ppTrackPoints) {
            FreeTracks(pOld);
            return 17;
        }
        // The count is set before the per-track copies, so a failure partway still leaves the
        // tracks copied so far counted for release. Tracks whose new points are missing or empty
        // get count 0.
        pOld->nTrackCount = pNew->nTrackCount;
        for (int32_t t = 0; t < pNew->nTrackCount; ++t) {
            const uint16_t nPoints = pNew->pPointCounts[t];
            const CVector3* pPoints = pNew->ppTrackPoints ? pNew->ppTrackPoints[t] : nullptr;
            if (nPoints == 0 || !pPoints) {
                pOld->pPointCounts[t] = 0;
                continue;
            }
            pOld->ppTrackPoints[t] = CopyBlock(pPoints, nPoints);
            if (!pOld->ppTrackPoints[t]) {
                pOld->pPointCounts[t] = 0;
                return 17;
            }
        }
    }

    if (pLog) pLog->Print("Updating entity table...\r\n");
    const int32_t nOld = pOld->pEntities ? pOld->nEntityCount : 0;
    const int32_t nNew = pNew->pEntities ? pNew->nEntityCount : 0;
    // For each new entity, only the first old entity with its name takes the shape. With duplicate
    // names in pNew, the same old entity is reshaped once for each, and the last one wins. Later
    // old duplicates keep their own shape.
    for (int32_t n = 0; n < nNew; ++n) {
        for (int32_t o = 0; o < nOld; ++o) {
            if (SameName(pOld->pEntities[o], pNew->pEntities[n])) {
                if (TakeShape(&pOld->pEntities[o], pNew->pEntities[n]) != 1) return 17;
                break;
            }
        }
    }

    // New entities that matched none are appended, as copies.
    int32_t nAdded = 0;
    // Counted first so the table grows with a single allocation. Nameless new entities always
    // count as added.
    for (int32_t n = 0; n < nNew; ++n) {
        bool bMatched = false;
        for (int32_t o = 0; o < nOld && !bMatched; ++o) bMatched = SameName(pOld->pEntities[o], pNew->pEntities[n]);
        if (!bMatched) ++nAdded;
    }
    if (nAdded > 0) {
        auto* pGrown = static_cast<VMP_ENTITY_TYPE*>(
            Mem()->AllocArray(sizeof(VMP_ENTITY_TYPE), static_cast<uint32_t>(nOld + nAdded)));
        if (!pGrown) return 17;
        // The records move by plain byte copy, so the grown table takes over their owned blocks.
        // The old table is then freed without releasing them.
        if (nOld > 0) std::memcpy(static_cast<void*>(pGrown), pOld->pEntities, sizeof(VMP_ENTITY_TYPE) * static_cast<size_t>(nOld));
        Mem()->Free(pOld->pEntities);
        pOld->pEntities = pGrown;
        // Reset to the old count so the appended copies are counted one at a time as they are
        // made.
        pOld->nEntityCount = nOld;
        for (int32_t n = 0; n < nNew; ++n) {
            bool bMatched = false;
            // Matching looks only at the first nOld entries, so two new entities with the same
            // unmatched name are both appended.
            for (int32_t o = 0; o < nOld && !bMatched; ++o) bMatched = SameName(pOld->pEntities[o], pNew->pEntities[n]);
            if (bMatched) continue;
            const int nResult = G_CopyVMPEntity(&pOld->pEntities[pOld->nEntityCount], &pNew->pEntities[n]);
            ++pOld->nEntityCount;  // a partial copy is kept so that G_FreeVMP releases it
            if (nResult != 1) return nResult;
        }
        if (pLog) pLog->PrintF("%n new entities added.\r\n", nAdded);
    }

    if (pLog) pLog->Print("Removing unused entities...\r\n");
    int32_t nKept = 0;
    int32_t nRemoved = 0;
    // Compacts in place: kept records slide down over freed ones and keep their order. Appended
    // copies survive because each names a new entity, except a nameless copy, which matches
    // nothing and is removed again here. For example, old A, B, C merged with new C, A, D grows to
    // A, B, C, D and compacts to A, C, D.
    for (int32_t o = 0; o < pOld->nEntityCount && pOld->pEntities; ++o) {
        bool bUsed = false;
        for (int32_t n = 0; n < nNew && !bUsed; ++n) bUsed = SameName(pOld->pEntities[o], pNew->pEntities[n]);
        if (bUsed) {
            if (nKept != o) pOld->pEntities[nKept] = pOld->pEntities[o];
            ++nKept;
        } else {
            G_FreeVMPEntity(&pOld->pEntities[o]);
            ++nRemoved;
        }
    }
    if (pOld->pEntities) {
        // The vacated tail slots still hold copies of the moved records' pointers. Zeroing them
        // leaves each block with a single owner.
        for (int32_t o = nKept; o < pOld->nEntityCount; ++o) std::memset(static_cast<void*>(&pOld->pEntities[o]), 0, sizeof(VMP_ENTITY_TYPE));
        pOld->nEntityCount = nKept;
    }
    if (nRemoved > 0 && pLog) pLog->PrintF("%n new entities removed.\r\n", nRemoved);
    return 1;
}

// Returns the index of the first sector whose box passes ContainsAABB for the entity's box. It
// returns -1 for a bad index, missing tables or no such sector. With overlapping sectors, the
// lower index wins.
int G_GetVMPEntitySector(const VMP_FILE_TYPE* pData, int nEntity) {
    if (!pData || !pData->pEntities || !pData->pSectors || nEntity < 0 || nEntity >= pData->nEntityCount) return -1;
    const CAABB& box = pData->pEntities[nEntity].box;
    for (int32_t s = 0; s < pData->nSectorCount; ++s) {
        if (pData->pSectors[s].ContainsAABB(box)) return s;
    }
    return -1;
}
