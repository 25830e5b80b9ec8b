/*
 * Reads, writes, frees and queries V3D scene files. G_V3DLoadScene reads the fixed header, picks
 * the version 10 or version 11 mesh layout from the magic, then decodes six sections in a fixed
 * order; each reader checks a count against the bytes still in the file before allocating, and
 * checks indices against sections already read. G_V3DSaveScene always writes the version 11
 * layout. It trims each count with P_Usable, builds normals for triangle lists that lack them,
 * repeats the loader's checks, sizes every section to fill the header's offset table, and encodes
 * everything into a CBinWriter before committing. The transform, lookup and normal helpers work on
 * a scene that is already loaded.
 */
#include "engine/scene/vx_v3d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/math/vx_matrix.h"
#include "engine/scene/vx_binfile.h"

// Arrays of these records are read and written as raw 32-bit words (sizeof(T) / 4 words per
// element), so each struct must be exactly as large as its record in the file.
static_assert(sizeof(VX_V3D_VECTOR3_TYPE) == 12 && sizeof(VX_UV_TYPE) == 8);
static_assert(sizeof(VX_VECTOR_KEY_TYPE) == 16 && sizeof(VX_QUAT_KEY_TYPE) == 20 && sizeof(VX_FLOAT_KEY_TYPE) == 8);

namespace {

// File layout.
constexpr uint64_t HEADER_BYTES = 200;
// Header layout: 104 bytes of scene fields, then six 16-byte section entries (count, 4 zero bytes,
// 64-bit offset), so 104 + 6 * 16 = 200. The strings section starts right after it.
constexpr uint64_t STRINGS_OFFSET = HEADER_BYTES;
constexpr uint64_t MATERIAL_BYTES = 80;
// Version 11 mesh record. Version 10 is 4 bytes shorter, so its texture-coordinate and index
// counts sit at 104 and 112 instead of 108 and 116.
constexpr uint64_t MESH11_BYTES = 124;
constexpr uint64_t MESH10_BYTES = 120;
constexpr uint64_t OBJECT_BYTES = 48;
constexpr uint64_t LIGHT_BYTES = 76;
constexpr uint64_t CAMERA_BYTES = 72;
constexpr uint64_t VECTOR3_BYTES = 12;
constexpr uint64_t UV_BYTES = 8;
constexpr uint64_t INDEX_BYTES = 4;
constexpr uint64_t VECTOR_KEY_BYTES = 16;
constexpr uint64_t QUAT_KEY_BYTES = 20;
constexpr uint64_t FLOAT_KEY_BYTES = 8;
// The magic is compared with its terminating zero, 6 bytes in all. The writer adds 2 zero bytes so
// that the triangle count lands at offset 8.
constexpr char MAGIC_V11[6] = {'V', '3', 'D', '1', '1', '\0'};
constexpr char MAGIC_V10[6] = {'V', '3', 'D', '1', '0', '\0'};

// This is both the order of the header's section table and the order of the sections in the file.
// The loader reads them in this order, so a material's name can be checked against strings and an
// object's mesh against meshes.
enum SECTION_ENUM { SECTION_STRINGS, SECTION_MATERIALS, SECTION_MESHES, SECTION_OBJECTS, SECTION_LIGHTS, SECTION_CAMERAS };

VX_V3D_VECTOR3_TYPE P_GetVector(const uint8_t* p) { return {P_GetF32(p), P_GetF32(p + 4), P_GetF32(p + 8)}; }

// An index that may be -1 for "none".
bool P_OptionalIndex(int32_t n, int32_t nCount) { return n >= -1 && n < nCount; }

// Each index reaches a vertex and, when the mesh has texture coordinates, a texture coordinate: drawing
// reads both arrays at every index.
bool P_IndicesValid(const int32_t* pIndices, int32_t nIndexCount, int32_t nVertexCount, int32_t nTexCoordCount) {
    // Example: 8 vertices and 4 texture coordinates give a limit of 4, so index 5 fails even
    // though vertex 5 exists; with no texture coordinates the limit is 8.
    const int32_t nLimit = nTexCoordCount > 0 ? std::min(nVertexCount, nTexCoordCount) : nVertexCount;
    for (int32_t k = 0; k < nIndexCount; ++k)
        if (pIndices[k] < 0 || pIndices[k] >= nLimit) return false;
    return true;
}

// An object always has a name and a mesh (the model and the game read both without a check); its
// material may be -1.
bool P_ObjectIndicesValid(const VX_V3D_OBJECT_TYPE& o, int32_t nStrings, int32_t nMaterials, int32_t nMeshes) {
    return o.nName >= 0 && o.nName < nStrings && P_OptionalIndex(o.nMaterial, nMaterials) && o.nMesh >= 0 &&
           o.nMesh < nMeshes;
}

// Allocates an array of nCount elements, after checking that the file can hold nCount records of nFileBytes.
// 1, 25 when the file is too short, 17 when out of memory.
template <typename T>
int P_AllocFor(CBinReader& in, int32_t nCount, uint64_t nFileBytes, T** ppArray) {
    // The count comes straight from the file. CanHold rejects a negative count, and also a count
    // larger than the remaining bytes allow, before any memory is asked for.
    if (!in.CanHold(nCount, nFileBytes)) return VXC_RESULT_BAD_DATA;
    *ppArray = static_cast<T*>(P_AllocArray(sizeof(T), static_cast<uint64_t>(nCount)));
    return *ppArray ? VXC_RESULT_OK : VXC_RESULT_OUT_OF_MEMORY;
}

// Reads a key array (or any array of 32-bit words) whose count is positive.
template <typename T>
int P_ReadWords(CBinReader& in, int32_t nCount, T** ppArray) {
    // Example: 10 vector keys of 16 bytes each: CanHold checks 160 bytes, then 10 elements are
    // allocated and 40 words are read into them.
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    if (nCount == 0) return VXC_RESULT_OK;
    const int nResult = P_AllocFor(in, nCount, sizeof(T), ppArray);
    if (nResult != VXC_RESULT_OK) return nResult;
    return in.Read32s(*ppArray, static_cast<uint64_t>(nCount) * (sizeof(T) / 4)) ? VXC_RESULT_OK : VXC_RESULT_BAD_DATA;
}

// A string is stored as a length byte followed by that many bytes, with no terminator in the file;
// P_AllocText supplies the terminator. The count check assumes at least the one length byte per
// string.
int P_ReadStrings(CBinReader& in, int32_t nCount, VX_V3D_SCENE_TYPE* pScene) {
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    // The count is stored before anything is allocated, so after a failure the scene holds the
    // count and any array already allocated. Entries not yet read are zero, because P_AllocArray
    // zero-fills.
    pScene->nStringCount = nCount;
    if (nCount == 0) return VXC_RESULT_OK;
    int nResult = P_AllocFor(in, nCount, 1, &pScene->pStrings);
    if (nResult != VXC_RESULT_OK) return nResult;
    for (int32_t i = 0; i < nCount; ++i) {
        VX_V3D_STRING_TYPE& s = pScene->pStrings[i];
        uint8_t nLength;
        if (!in.ReadBytes(&nLength, 1)) return VXC_RESULT_BAD_DATA;
        s.nLength = nLength;
        s.szText = P_AllocText(nLength);
        if (!s.szText) return VXC_RESULT_OUT_OF_MEMORY;
        if (!in.ReadBytes(s.szText, nLength)) return VXC_RESULT_BAD_DATA;
    }
    return VXC_RESULT_OK;
}

int P_ReadMaterials(CBinReader& in, int32_t nCount, VX_V3D_SCENE_TYPE* pScene) {
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    pScene->nMaterialCount = nCount;
    if (nCount == 0) return VXC_RESULT_OK;
    int nResult = P_AllocFor(in, nCount, MATERIAL_BYTES, &pScene->pMaterials);
    if (nResult != VXC_RESULT_OK) return nResult;
    for (int32_t i = 0; i < nCount; ++i) {
        uint8_t b[MATERIAL_BYTES];
        if (!in.ReadBytes(b, sizeof(b))) return VXC_RESULT_BAD_DATA;
        VX_V3D_MATERIAL_TYPE& m = pScene->pMaterials[i];
        m.nName = P_GetI32(b);
        m.fOpacity = P_GetF32(b + 4);
        m.bTwoSided = b[8];
        // Bytes 9 to 11 are padding. Colour and specular are 4 floats each, at 12 and 28.
        P_GetF32s(b + 12, m.fColor, 4);
        P_GetF32s(b + 28, m.fSpecular, 4);
        m.fShininess = P_GetF32(b + 44);
        m.nTexture = P_GetI32(b + 48);
        m.fTexBlur = P_GetF32(b + 52);
        m.fTexAmount = P_GetF32(b + 56);
        m.fTexAngle = P_GetF32(b + 60);
        m.fTexOffsetU = P_GetF32(b + 64);
        m.fTexOffsetV = P_GetF32(b + 68);
        m.fTexTilingU = P_GetF32(b + 72);
        m.fTexTilingV = P_GetF32(b + 76);
        // A material's name and texture both refer to strings and may be -1. Strings are already
        // loaded, so the check is complete.
        if (!P_OptionalIndex(m.nName, pScene->nStringCount) || !P_OptionalIndex(m.nTexture, pScene->nStringCount))
            return VXC_RESULT_BAD_DATA;
    }
    return VXC_RESULT_OK;
}

int P_ReadMesh(CBinReader& in, bool bVersion11, VX_V3D_MESH11& m) {
    // The buffer is sized for the larger version 11 record, so one buffer serves both versions.
    // Version 10 fills only its first 120 bytes, and no field read here lies past byte 116.
    uint8_t b[MESH11_BYTES];
    if (!in.ReadBytes(b, bVersion11 ? MESH11_BYTES : MESH10_BYTES)) return VXC_RESULT_BAD_DATA;
    P_GetF32s(b, m.fMatrix, 16);
    m.vMin = P_GetVector(b + 64);
    m.vMax = P_GetVector(b + 76);
    m.nKind = P_GetI32(b + 88);
    m.nTriangleCount = P_GetI32(b + 92);
    m.nVertexCount = P_GetI32(b + 96);
    m.nTexCoordCount = P_GetI32(b + (bVersion11 ? 108 : 104));
    m.nIndexCount = P_GetI32(b + (bVersion11 ? 116 : 112));

    // The arrays follow the fixed record in this order: vertices, normals, texture coordinates,
    // indices. Normals are stored only for version 11 triangle lists; other meshes keep pNormals
    // null from the zero-filled allocation, and the saver takes that null to mean normals must be
    // built.
    int nResult = P_ReadWords(in, m.nVertexCount, &m.pVertices);
    if (nResult == VXC_RESULT_OK && bVersion11 && m.nKind == VX_V3D_MESH_TRIANGLE_LIST)
        nResult = P_ReadWords(in, m.nVertexCount, &m.pNormals);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, m.nTexCoordCount, &m.pTexCoords);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, m.nIndexCount, &m.pIndices);
    if (nResult != VXC_RESULT_OK) return nResult;
    // Indices are checked only once every array is read, because the limit depends on both the
    // vertex and the texture-coordinate count.
    return P_IndicesValid(m.pIndices, m.nIndexCount, m.nVertexCount, m.nTexCoordCount) ? VXC_RESULT_OK
                                                                                         : VXC_RESULT_BAD_DATA;
}

int P_ReadMeshes(CBinReader& in, int32_t nCount, bool bVersion11, VX_V3D_SCENE_TYPE* pScene) {
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    pScene->nMeshCount = nCount;
    if (nCount == 0) return VXC_RESULT_OK;
    // There is no early return here: a failed allocation leaves nResult not OK, so the loop never
    // runs and that result is returned.
    int nResult = P_AllocFor(in, nCount, bVersion11 ? MESH11_BYTES : MESH10_BYTES, &pScene->pMeshes);
    for (int32_t i = 0; i < nCount && nResult == VXC_RESULT_OK; ++i)
        nResult = P_ReadMesh(in, bVersion11, pScene->pMeshes[i]);
    return nResult;
}

int P_ReadObjects(CBinReader& in, int32_t nCount, VX_V3D_SCENE_TYPE* pScene) {
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    pScene->nObjectCount = nCount;
    if (nCount == 0) return VXC_RESULT_OK;
    int nResult = P_AllocFor(in, nCount, OBJECT_BYTES, &pScene->pObjects);
    for (int32_t i = 0; i < nCount && nResult == VXC_RESULT_OK; ++i) {
        uint8_t b[OBJECT_BYTES];
        if (!in.ReadBytes(b, sizeof(b))) return VXC_RESULT_BAD_DATA;
        VX_V3D_OBJECT_TYPE& o = pScene->pObjects[i];
        o.nName = P_GetI32(b);
        o.nMaterial = P_GetI32(b + 4);
        o.nMesh = P_GetI32(b + 8);
        o.vPivot = P_GetVector(b + 12);
        o.nPosKeyCount = P_GetI32(b + 24);
        o.nRotKeyCount = P_GetI32(b + 28);
        o.nScaleKeyCount = P_GetI32(b + 32);
        // The object is checked before its key arrays are read, against the strings, materials and
        // meshes loaded before it. A bad index therefore stops the load before any key memory is
        // taken.
        if (!P_ObjectIndicesValid(o, pScene->nStringCount, pScene->nMaterialCount, pScene->nMeshCount))
            return VXC_RESULT_BAD_DATA;
        nResult = P_ReadWords(in, o.nPosKeyCount, &o.pPosKeys);
        if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, o.nRotKeyCount, &o.pRotKeys);
        if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, o.nScaleKeyCount, &o.pScaleKeys);
    }
    return nResult;
}

int P_ReadLights(CBinReader& in, int32_t nCount, VX_V3D_SCENE_TYPE* pScene) {
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    pScene->nLightCount = nCount;
    if (nCount == 0) return VXC_RESULT_OK;
    int nResult = P_AllocFor(in, nCount, LIGHT_BYTES, &pScene->pLights);
    if (nResult != VXC_RESULT_OK) return nResult;
    for (int32_t i = 0; i < nCount; ++i) {
        uint8_t b[LIGHT_BYTES];
        if (!in.ReadBytes(b, sizeof(b))) return VXC_RESULT_BAD_DATA;
        VX_V3D_LIGHT_TYPE& l = pScene->pLights[i];
        l.nName = P_GetI32(b);
        // The type is a single byte. Bytes 5 to 7 are padding, as are the 3 bytes after each other
        // one-byte flag.
        l.nType = b[4];
        l.vPosition = P_GetVector(b + 8);
        P_GetF32s(b + 20, l.fColor, 4);
        l.fIntensity = P_GetF32(b + 36);
        l.bSpot = b[40];
        l.vTarget = P_GetVector(b + 44);
        l.fSpotCutoff = P_GetF32(b + 56);
        l.fSpotExponent = P_GetF32(b + 60);
        l.bAttenuation = b[64];
        l.fQuadratic = P_GetF32(b + 68);
        l.fLinear = P_GetF32(b + 72);
        if (!P_OptionalIndex(l.nName, pScene->nStringCount)) return VXC_RESULT_BAD_DATA;
    }
    return VXC_RESULT_OK;
}

int P_ReadCameras(CBinReader& in, int32_t nCount, VX_V3D_SCENE_TYPE* pScene) {
    if (nCount < 0) return VXC_RESULT_BAD_DATA;
    pScene->nCameraCount = nCount;
    if (nCount == 0) return VXC_RESULT_OK;
    int nResult = P_AllocFor(in, nCount, CAMERA_BYTES, &pScene->pCameras);
    for (int32_t i = 0; i < nCount && nResult == VXC_RESULT_OK; ++i) {
        uint8_t b[CAMERA_BYTES];
        if (!in.ReadBytes(b, sizeof(b))) return VXC_RESULT_BAD_DATA;
        VX_V3D_CAMERA_TYPE& c = pScene->pCameras[i];
        c.nName = P_GetI32(b);
        c.vPosition = P_GetVector(b + 4);
        c.vTarget = P_GetVector(b + 16);
        c.fFOV = P_GetF32(b + 28);
        c.fNear = P_GetF32(b + 32);
        c.fFar = P_GetF32(b + 36);
        c.nPosKeyCount = P_GetI32(b + 40);
        c.nFOVKeyCount = P_GetI32(b + 44);
        c.nRollKeyCount = P_GetI32(b + 48);
        c.nTargetKeyCount = P_GetI32(b + 52);
        // A camera's name may be -1. Its four key arrays follow its record in position, FOV, roll,
        // target order.
        if (!P_OptionalIndex(c.nName, pScene->nStringCount)) return VXC_RESULT_BAD_DATA;
        nResult = P_ReadWords(in, c.nPosKeyCount, &c.pPosKeys);
        if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, c.nFOVKeyCount, &c.pFOVKeys);
        if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, c.nRollKeyCount, &c.pRollKeys);
        if (nResult == VXC_RESULT_OK) nResult = P_ReadWords(in, c.nTargetKeyCount, &c.pTargetKeys);
    }
    return nResult;
}

// What one mesh writes: usable counts and the normals to write (its own or generated ones).
struct MESH_OUT_TYPE {
    int32_t nVertexCount = 0;
    int32_t nTexCoordCount = 0;
    int32_t nIndexCount = 0;
    bool bNormals = false;
    const VX_V3D_VECTOR3_TYPE* pNormals = nullptr;
    std::vector<VX_V3D_VECTOR3_TYPE> aGenerated;
};

// Checks every index the file will hold against what it will hold; false when a loader would refuse it.
bool P_SceneIsConsistent(const VX_V3D_SCENE_TYPE& s, const std::vector<MESH_OUT_TYPE>& aMeshes) {
    const int32_t nStrings = P_Usable(s.nStringCount, s.pStrings);
    const int32_t nMaterials = P_Usable(s.nMaterialCount, s.pMaterials);
    // aMeshes was sized from the usable mesh count, so meshes whose array is missing count as
    // none.
    const int32_t nMeshes = static_cast<int32_t>(aMeshes.size());
    for (int32_t i = 0; i < P_Usable(s.nMaterialCount, s.pMaterials); ++i)
        if (!P_OptionalIndex(s.pMaterials[i].nName, nStrings) || !P_OptionalIndex(s.pMaterials[i].nTexture, nStrings))
            return false;
    for (int32_t i = 0; i < nMeshes; ++i) {
        const MESH_OUT_TYPE& o = aMeshes[i];
        if (!P_IndicesValid(s.pMeshes[i].pIndices, o.nIndexCount, o.nVertexCount, o.nTexCoordCount)) return false;
    }
    for (int32_t i = 0; i < P_Usable(s.nObjectCount, s.pObjects); ++i) {
        if (!P_ObjectIndicesValid(s.pObjects[i], nStrings, nMaterials, nMeshes)) return false;
    }
    for (int32_t i = 0; i < P_Usable(s.nLightCount, s.pLights); ++i)
        if (!P_OptionalIndex(s.pLights[i].nName, nStrings)) return false;
    for (int32_t i = 0; i < P_Usable(s.nCameraCount, s.pCameras); ++i)
        if (!P_OptionalIndex(s.pCameras[i].nName, nStrings)) return false;
    return true;
}

void P_PutVector(CBinWriter& out, const VX_V3D_VECTOR3_TYPE& v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}

template <typename T>
void P_PutWords(CBinWriter& out, const T* pArray, int32_t nCount) {
    // Put32s may write the array from where it lies rather than copying it, so pArray must stay
    // valid until Commit.
    if (nCount > 0) out.Put32s(pArray, static_cast<uint64_t>(nCount) * (sizeof(T) / 4));
}

template <typename T>
const T* P_FindKey(const T* pKeys, int32_t nCount, int nFrame) {
    if (nCount <= 0 || !pKeys) return nullptr;
    if (nFrame > pKeys[nCount - 1].nFrame) return &pKeys[nCount - 1];
    for (int32_t i = 0; i < nCount; ++i)
        if (pKeys[i].nFrame >= nFrame) return &pKeys[i];
    return &pKeys[nCount - 1];
}

// Key for grouping equal positions: the bits of each coordinate, with -0 read as +0.
uint32_t P_PositionBits(float f) { return f == 0.0f ? 0u : std::bit_cast<uint32_t>(f); }

// A place of a mesh that P_V3DBuildNormals groups index positions by: its position bits and the sum and
// number of the normals there.
struct P_NORMAL_GROUP_TYPE {
    // The position bits are the group's key in the hash table; the sums collect the normals of
    // every index position at that place.
    uint32_t x, y, z;
    float fSumX, fSumY, fSumZ;
    int32_t nCount;
};

}  // namespace

int G_V3DLoadScene(const char* szFileName, VX_V3D_SCENE_TYPE* pScene) {
    // Fields are written into *pScene as the sections are read, and the scene is not cleared
    // first. On a failure, whatever was read up to that point stays in it.
    if (!szFileName || !pScene) return VXC_RESULT_BAD_PARAMS;
    CBinReader in;
    const int nOpen = in.Open(szFileName);
    if (nOpen != VXC_RESULT_OK) return nOpen;

    uint8_t h[HEADER_BYTES];
    if (!in.ReadBytes(h, sizeof(h))) return VXC_RESULT_BAD_DATA;
    bool bVersion11;
    // Any other magic, including a file from a newer format, is refused before any section is
    // read.
    if (std::memcmp(h, MAGIC_V11, sizeof(MAGIC_V11)) == 0)
        bVersion11 = true;
    else if (std::memcmp(h, MAGIC_V10, sizeof(MAGIC_V10)) == 0)
        bVersion11 = false;
    else
        return VXC_RESULT_VERSION_MISMATCH;

    pScene->nTriangleCount = P_GetI32(h + 8);
    pScene->nLastFrame = P_GetI32(h + 12);
    P_GetF32s(h + 16, pScene->fRootMatrix, 16);
    P_GetF32s(h + 80, pScene->fBackground, 3);
    P_GetF32s(h + 92, pScene->fAmbient, 3);
    // Reads only the count of section n, at 104 + 16 * n. The stored offsets are not used: the
    // sections are read back to back straight after the header, in SECTION_ENUM order.
    auto count = [&h](int nSection) { return P_GetI32(h + 104 + 16 * nSection); };

    int nResult = P_ReadStrings(in, count(SECTION_STRINGS), pScene);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadMaterials(in, count(SECTION_MATERIALS), pScene);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadMeshes(in, count(SECTION_MESHES), bVersion11, pScene);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadObjects(in, count(SECTION_OBJECTS), pScene);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadLights(in, count(SECTION_LIGHTS), pScene);
    if (nResult == VXC_RESULT_OK) nResult = P_ReadCameras(in, count(SECTION_CAMERAS), pScene);
    return nResult;
}

int G_V3DSaveScene(const char* szFileName, const VX_V3D_SCENE_TYPE* pScene) {
    if (!szFileName || !pScene) return VXC_RESULT_BAD_PARAMS;
    const VX_V3D_SCENE_TYPE& s = *pScene;
    const int32_t nStrings = P_Usable(s.nStringCount, s.pStrings);
    const int32_t nMaterials = P_Usable(s.nMaterialCount, s.pMaterials);
    const int32_t nMeshes = P_Usable(s.nMeshCount, s.pMeshes);
    const int32_t nObjects = P_Usable(s.nObjectCount, s.pObjects);
    const int32_t nLights = P_Usable(s.nLightCount, s.pLights);
    const int32_t nCameras = P_Usable(s.nCameraCount, s.pCameras);

    // One entry for each mesh that will be written, holding its usable counts and the normals to
    // write. Each entry must live until Commit, because borrowed arrays may point into aGenerated.
    std::vector<MESH_OUT_TYPE> aMeshes(static_cast<size_t>(nMeshes));
    for (int32_t i = 0; i < nMeshes; ++i) {
        const VX_V3D_MESH11& m = s.pMeshes[i];
        MESH_OUT_TYPE& o = aMeshes[i];
        o.nVertexCount = P_Usable(m.nVertexCount, m.pVertices);
        o.nTexCoordCount = P_Usable(m.nTexCoordCount, m.pTexCoords);
        o.nIndexCount = P_Usable(m.nIndexCount, m.pIndices);
        // Only triangle lists that have vertices store normals, matching the loader, which reads
        // normals only for version 11 triangle lists.
        o.bNormals = m.nKind == VX_V3D_MESH_TRIANGLE_LIST && o.nVertexCount > 0;
        if (!o.bNormals) continue;
        if (m.pNormals) {
            o.pNormals = m.pNormals;
        } else {
            // A triangle mesh read from an old file has none; the file being written must have them.
            o.aGenerated.assign(static_cast<size_t>(o.nVertexCount), VX_V3D_VECTOR3_TYPE{0.0f, 0.0f, 0.0f});
            // The copy carries the usable index count, so the normals are built from exactly the
            // indices that will be written. Vertices that no valid triangle touches keep the zero
            // normal from assign.
            VX_V3D_MESH11 usable = m;
            usable.nIndexCount = o.nIndexCount;
            P_V3DBuildNormals(&usable, o.aGenerated.data());
            o.pNormals = o.aGenerated.data();
        }
    }
    // Nothing is written if the scene would not load again.
    if (!P_SceneIsConsistent(s, aMeshes)) return VXC_RESULT_BAD_DATA;

    // Section sizes and offsets.
    uint64_t aSize[6] = {};
    // Each string takes 1 length byte plus its text. A string with no text is written with length
    // 0, as it is below.
    for (int32_t i = 0; i < nStrings; ++i) aSize[SECTION_STRINGS] += 1 + (s.pStrings[i].szText ? s.pStrings[i].nLength : 0);
    aSize[SECTION_MATERIALS] = MATERIAL_BYTES * static_cast<uint64_t>(nMaterials);
    // Example: a mesh with 3 vertices and normals, 3 texture coordinates and 3 indices takes 124 +
    // 12 * 3 * 2 + 8 * 3 + 4 * 3 = 232 bytes.
    for (const MESH_OUT_TYPE& o : aMeshes)
        aSize[SECTION_MESHES] += MESH11_BYTES + VECTOR3_BYTES * static_cast<uint64_t>(o.nVertexCount) * (o.bNormals ? 2 : 1) +
                                 UV_BYTES * static_cast<uint64_t>(o.nTexCoordCount) +
                                 INDEX_BYTES * static_cast<uint64_t>(o.nIndexCount);
    for (int32_t i = 0; i < nObjects; ++i) {
        const VX_V3D_OBJECT_TYPE& o = s.pObjects[i];
        // Key counts go through P_Usable exactly as they do when the keys are written, so the size
        // matches the bytes that are put out.
        aSize[SECTION_OBJECTS] += OBJECT_BYTES + VECTOR_KEY_BYTES * P_Usable(o.nPosKeyCount, o.pPosKeys) +
                                  QUAT_KEY_BYTES * P_Usable(o.nRotKeyCount, o.pRotKeys) +
                                  VECTOR_KEY_BYTES * P_Usable(o.nScaleKeyCount, o.pScaleKeys);
    }
    aSize[SECTION_LIGHTS] = LIGHT_BYTES * static_cast<uint64_t>(nLights);
    for (int32_t i = 0; i < nCameras; ++i) {
        const VX_V3D_CAMERA_TYPE& c = s.pCameras[i];
        aSize[SECTION_CAMERAS] += CAMERA_BYTES + VECTOR_KEY_BYTES * P_Usable(c.nPosKeyCount, c.pPosKeys) +
                                  FLOAT_KEY_BYTES * P_Usable(c.nFOVKeyCount, c.pFOVKeys) +
                                  FLOAT_KEY_BYTES * P_Usable(c.nRollKeyCount, c.pRollKeys) +
                                  VECTOR_KEY_BYTES * P_Usable(c.nTargetKeyCount, c.pTargetKeys);
    }
    const int32_t aCount[6] = {nStrings, nMaterials, nMeshes, nObjects, nLights, nCameras};

    CBinWriter out;
    uint64_t nTotal = HEADER_BYTES;
    for (uint64_t nSize : aSize) nTotal += nSize;
    // The total is the exact file size, but it is reserved only when it fits in size_t. Either way
    // the bytes are still written.
    if (nTotal <= SIZE_MAX) out.Reserve(static_cast<size_t>(nTotal));
    out.Bytes(MAGIC_V11, sizeof(MAGIC_V11));
    // The 6-byte magic plus 2 zero bytes places the triangle count at offset 8, where the loader
    // reads it.
    out.Zeros(2);
    out.I32(s.nTriangleCount);
    out.I32(s.nLastFrame);
    out.F32s(s.fRootMatrix, 16);
    out.F32s(s.fBackground, 3);
    out.F32s(s.fAmbient, 3);
    uint64_t nOffset = STRINGS_OFFSET;
    // Each entry is a count, 4 zero bytes and a 64-bit offset. Example: the strings start at 200;
    // with 20 bytes of strings the materials start at 220, and so on, each offset being the
    // previous one plus that section's size.
    for (int i = 0; i < 6; ++i) {
        out.I32(aCount[i]);
        out.Zeros(4);
        out.I64(static_cast<int64_t>(nOffset));
        nOffset += aSize[i];
    }

    for (int32_t i = 0; i < nStrings; ++i) {
        const VX_V3D_STRING_TYPE& str = s.pStrings[i];
        // The same rule as in the size sum: no text means length 0 and no bytes, which keeps the
        // offsets exact.
        const uint8_t nLength = str.szText ? str.nLength : 0;
        out.U8(nLength);
        out.Bytes(str.szText, nLength);
    }
    for (int32_t i = 0; i < nMaterials; ++i) {
        const VX_V3D_MATERIAL_TYPE& m = s.pMaterials[i];
        out.I32(m.nName);
        out.F32(m.fOpacity);
        out.U8(m.bTwoSided);
        out.Zeros(3);
        out.F32s(m.fColor, 4);
        out.F32s(m.fSpecular, 4);
        out.F32(m.fShininess);
        out.I32(m.nTexture);
        out.F32(m.fTexBlur);
        out.F32(m.fTexAmount);
        out.F32(m.fTexAngle);
        out.F32(m.fTexOffsetU);
        out.F32(m.fTexOffsetV);
        out.F32(m.fTexTilingU);
        out.F32(m.fTexTilingV);
    }
    for (int32_t i = 0; i < nMeshes; ++i) {
        const VX_V3D_MESH11& m = s.pMeshes[i];
        const MESH_OUT_TYPE& o = aMeshes[i];
        out.F32s(m.fMatrix, 16);
        P_PutVector(out, m.vMin);
        P_PutVector(out, m.vMax);
        out.I32(m.nKind);
        out.I32(m.nTriangleCount);
        out.I32(o.nVertexCount);
        // Bytes 100 to 107 are zero, the texture-coordinate count goes at 108, zero bytes fill 112
        // to 115, and the index count goes at 116. The record then ends at 124 with 4 more zero
        // bytes.
        out.Zeros(8);
        out.I32(o.nTexCoordCount);
        out.Zeros(4);
        out.I32(o.nIndexCount);
        out.Zeros(4);
        P_PutWords(out, m.pVertices, o.nVertexCount);
        // pNormals points either at the mesh's own normals or into o.aGenerated, which stays alive
        // in aMeshes until Commit returns.
        if (o.bNormals) P_PutWords(out, o.pNormals, o.nVertexCount);
        P_PutWords(out, m.pTexCoords, o.nTexCoordCount);
        P_PutWords(out, m.pIndices, o.nIndexCount);
    }
    for (int32_t i = 0; i < nObjects; ++i) {
        const VX_V3D_OBJECT_TYPE& o = s.pObjects[i];
        const int32_t nPos = P_Usable(o.nPosKeyCount, o.pPosKeys);
        const int32_t nRot = P_Usable(o.nRotKeyCount, o.pRotKeys);
        const int32_t nScale = P_Usable(o.nScaleKeyCount, o.pScaleKeys);
        out.I32(o.nName);
        out.I32(o.nMaterial);
        out.I32(o.nMesh);
        P_PutVector(out, o.vPivot);
        // The counts written are the usable counts, so each count matches the keys that follow it.
        out.I32(nPos);
        out.I32(nRot);
        out.I32(nScale);
        out.Zeros(12);
        P_PutWords(out, o.pPosKeys, nPos);
        P_PutWords(out, o.pRotKeys, nRot);
        P_PutWords(out, o.pScaleKeys, nScale);
    }
    for (int32_t i = 0; i < nLights; ++i) {
        const VX_V3D_LIGHT_TYPE& l = s.pLights[i];
        out.I32(l.nName);
        out.U8(l.nType);
        out.Zeros(3);
        P_PutVector(out, l.vPosition);
        out.F32s(l.fColor, 4);
        out.F32(l.fIntensity);
        out.U8(l.bSpot);
        out.Zeros(3);
        P_PutVector(out, l.vTarget);
        out.F32(l.fSpotCutoff);
        out.F32(l.fSpotExponent);
        out.U8(l.bAttenuation);
        out.Zeros(3);
        out.F32(l.fQuadratic);
        out.F32(l.fLinear);
    }
    for (int32_t i = 0; i < nCameras; ++i) {
        const VX_V3D_CAMERA_TYPE& c = s.pCameras[i];
        const int32_t nPos = P_Usable(c.nPosKeyCount, c.pPosKeys);
        const int32_t nFOV = P_Usable(c.nFOVKeyCount, c.pFOVKeys);
        const int32_t nRoll = P_Usable(c.nRollKeyCount, c.pRollKeys);
        const int32_t nTarget = P_Usable(c.nTargetKeyCount, c.pTargetKeys);
        out.I32(c.nName);
        P_PutVector(out, c.vPosition);
        P_PutVector(out, c.vTarget);
        out.F32(c.fFOV);
        out.F32(c.fNear);
        out.F32(c.fFar);
        out.I32(nPos);
        out.I32(nFOV);
        out.I32(nRoll);
        out.I32(nTarget);
        out.Zeros(16);
        P_PutWords(out, c.pPosKeys, nPos);
        P_PutWords(out, c.pFOVKeys, nFOV);
        P_PutWords(out, c.pRollKeys, nRoll);
        P_PutWords(out, c.pTargetKeys, nTarget);
    }
    // Commit is called while s and aMeshes are still alive, because borrowed arrays are written
    // from their own memory at this point.
    return out.Commit(szFileName, VXC_RESULT_SAVE_FAILED);
}

void G_V3DFreeScene(VX_V3D_SCENE_TYPE* pScene) {
    if (!pScene) return;
    VX_V3D_SCENE_TYPE& s = *pScene;
    // Each array is released only after the arrays it points to, since those pointers live inside
    // its elements. A null array is skipped along with its nested arrays.
    if (s.pCameras) {
        for (int32_t i = s.nCameraCount - 1; i >= 0; --i) {
            P_Free(s.pCameras[i].pTargetKeys);
            P_Free(s.pCameras[i].pRollKeys);
            P_Free(s.pCameras[i].pFOVKeys);
            P_Free(s.pCameras[i].pPosKeys);
        }
        P_Free(s.pCameras);
    }
    P_Free(s.pLights);
    if (s.pObjects) {
        for (int32_t i = s.nObjectCount - 1; i >= 0; --i) {
            P_Free(s.pObjects[i].pScaleKeys);
            P_Free(s.pObjects[i].pRotKeys);
            P_Free(s.pObjects[i].pPosKeys);
        }
        P_Free(s.pObjects);
    }
    if (s.pMeshes) {
        for (int32_t i = s.nMeshCount - 1; i >= 0; --i) {
            P_Free(s.pMeshes[i].pIndices);
            P_Free(s.pMeshes[i].pTexCoords);
            P_Free(s.pMeshes[i].pVertices);
            P_Free(s.pMeshes[i].pNormals);
        }
        P_Free(s.pMeshes);
    }
    P_Free(s.pMaterials);
    if (s.pStrings) {
        for (int32_t i = 0; i < s.nStringCount; ++i) P_Free(s.pStrings[i].szText);
        P_Free(s.pStrings);
    }
    // After freeing, every pointer is null and every count is zero, so the scene can be loaded
    // into again or freed a second time.
    std::memset(pScene, 0, sizeof(*pScene));
}

int G_V3DTransformObjectPoint(const VX_V3D_SCENE_TYPE* pScene, int nObject, int nFrame, VX_V3D_VECTOR3_TYPE* pPoint) {
    if (!pScene || !pPoint || !pScene->pObjects || nObject < 0 || nObject >= pScene->nObjectCount)
        return VXC_RESULT_BAD_PARAMS;
    const VX_V3D_OBJECT_TYPE& o = pScene->pObjects[nObject];
    if (!pScene->pMeshes || o.nMesh < 0 || o.nMesh >= pScene->nMeshCount) return VXC_RESULT_BAD_PARAMS;

    // The steps are applied to m in this order: root matrix, position key, rotation key, scale
    // key, minus the pivot, then the mesh matrix. Any key array that is missing is skipped. Each
    // key is picked with P_FindKey, so no interpolation takes place.
    CMatrix m(pScene->fRootMatrix);
    if (const VX_VECTOR_KEY_TYPE* k = P_FindKey(o.pPosKeys, o.nPosKeyCount, nFrame)) m.Translate(k->x, k->y, k->z);
    if (const VX_QUAT_KEY_TYPE* k = P_FindKey(o.pRotKeys, o.nRotKeyCount, nFrame))
        G_QuatToMatrix(CQuat(k->w, k->x, k->y, k->z), m);
    if (const VX_VECTOR_KEY_TYPE* k = P_FindKey(o.pScaleKeys, o.nScaleKeyCount, nFrame)) m.Scale(k->x, k->y, k->z);
    m.Translate(-o.vPivot.x, -o.vPivot.y, -o.vPivot.z);
    m *= CMatrix(pScene->pMeshes[o.nMesh].fMatrix);

    CVector3 v(pPoint->x, pPoint->y, pPoint->z);
    G_VectorTransform(v, m);
    *pPoint = {v.x, v.y, v.z};
    return VXC_RESULT_OK;
}

int G_V3DTransformObjectCenter(const VX_V3D_SCENE_TYPE* pScene, int nObject, int nFrame, VX_V3D_VECTOR3_TYPE* pOut) {
    if (!pScene || !pOut || !pScene->pObjects || nObject < 0 || nObject >= pScene->nObjectCount)
        return VXC_RESULT_BAD_PARAMS;
    const VX_V3D_OBJECT_TYPE& o = pScene->pObjects[nObject];
    if (!pScene->pMeshes || o.nMesh < 0 || o.nMesh >= pScene->nMeshCount) return VXC_RESULT_BAD_PARAMS;
    VX_V3D_VECTOR3_TYPE a = pScene->pMeshes[o.nMesh].vMin, b = pScene->pMeshes[o.nMesh].vMax;
    // These calls pass the same checks just made, so they succeed. The result is the midpoint of
    // the transformed box corners, not the transformed midpoint computed any other way.
    G_V3DTransformObjectPoint(pScene, nObject, nFrame, &a);
    G_V3DTransformObjectPoint(pScene, nObject, nFrame, &b);
    *pOut = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    return VXC_RESULT_OK;
}

int P_V3DFindString(const VX_V3D_SCENE_TYPE* pScene, const char* szText) {
    // A string with no text matches "". The first matching index is returned, or -1.
    if (!pScene || !szText || !pScene->pStrings) return -1;
    for (int32_t i = 0; i < pScene->nStringCount; ++i) {
        const char* szEntry = pScene->pStrings[i].szText ? pScene->pStrings[i].szText : "";
        if (std::strcmp(szEntry, szText) == 0) return i;
    }
    return -1;
}

int P_V3DFindMaterial(const VX_V3D_SCENE_TYPE* pScene, const char* szName) {
    if (!pScene || !szName || !pScene->pMaterials || !pScene->pStrings) return -1;
    for (int32_t i = 0; i < pScene->nMaterialCount; ++i) {
        const int32_t nName = pScene->pMaterials[i].nName;
        // A material whose name is -1 or out of range is skipped instead of matched.
        if (nName < 0 || nName >= pScene->nStringCount) continue;
        const char* szEntry = pScene->pStrings[nName].szText ? pScene->pStrings[nName].szText : "";
        if (std::strcmp(szEntry, szName) == 0) return i;
    }
    return -1;
}

int P_V3DBuildNormals(const VX_V3D_MESH11* pMesh, VX_V3D_VECTOR3_TYPE* pNormals) {
    // pNormals is indexed by vertex, so it needs nVertexCount entries. Entries that no valid
    // triangle reaches are left as they were.
    if (!pMesh || !pNormals || !pMesh->pVertices || pMesh->nVertexCount <= 0) return VXC_RESULT_BAD_PARAMS;
    const int32_t nVertices = pMesh->nVertexCount;
    // Without indices, every run of three vertices is one triangle. Trailing positions that do not
    // make a full triangle are ignored in either case.
    const bool bIndexed = pMesh->nIndexCount > 0 && pMesh->pIndices;
    const int32_t nPositions = bIndexed ? pMesh->nIndexCount : nVertices;
    auto vertexAt = [&](int32_t nPosition) { return bIndexed ? pMesh->pIndices[nPosition] : nPosition; };
    auto valid = [&](int32_t nVertex) { return nVertex >= 0 && nVertex < nVertices; };
    auto vec = [&](int32_t nVertex) {
        const VX_V3D_VECTOR3_TYPE& v = pMesh->pVertices[nVertex];
        return CVector3(v.x, v.y, v.z);
    };

    // Face normals on the corners of each triangle.
    for (int32_t k = 0; k + 2 < nPositions; k += 3) {
        // A triangle with any out-of-range vertex is skipped. A vertex shared by several triangles
        // keeps the face normal of the last one written.
        const int32_t a = vertexAt(k), b = vertexAt(k + 1), c = vertexAt(k + 2);
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        CVector3 n = (vec(b) - vec(a)) % (vec(c) - vec(a));
        n.Normalize();
        pNormals[a] = pNormals[b] = pNormals[c] = {n.x, n.y, n.z};
    }

    // Average over index positions whose vertices lie at exactly the same place. Each place is a group,
    // found through a hash table of its position bits; a group's normals are summed in index order.
    // Only the table starts zeroed: groups are filled as they are found.
    uint64_t nSlots = 16;
    while (nSlots < 2 * static_cast<uint64_t>(nPositions)) nSlots <<= 1;
    // Example: 30 positions give 64 slots, the first power of two from 16 that is at least 60. The
    // table is then at most half full, so a probe always finds a free slot.
    std::unique_ptr<int32_t[]> pSlots(new (std::nothrow) int32_t[nSlots]);  // group + 1, 0 when free
    std::unique_ptr<int32_t[]> pGroupOf(new (std::nothrow) int32_t[static_cast<size_t>(nPositions)]);
    std::unique_ptr<P_NORMAL_GROUP_TYPE[]> pGroups(
        new (std::nothrow) P_NORMAL_GROUP_TYPE[static_cast<size_t>(nPositions)]);
    // On this failure pNormals already holds the face normals from the loop above.
    if (!pSlots || !pGroupOf || !pGroups) return VXC_RESULT_OUT_OF_MEMORY;
    memset(pSlots.get(), 0, nSlots * sizeof(int32_t));
    const uint64_t nMask = nSlots - 1;
    int32_t nGroups = 0;
    // Positions with an invalid vertex or a NaN coordinate keep group -1 and are not averaged.
    for (int32_t k = 0; k < nPositions; ++k) {
        pGroupOf[k] = -1;
        const int32_t v = vertexAt(k);
        if (!valid(v)) continue;
        const VX_V3D_VECTOR3_TYPE& p = pMesh->pVertices[v];
        // A place with a NaN equals nothing, not even itself: its group is itself alone.
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
        const uint32_t x = P_PositionBits(p.x), y = P_PositionBits(p.y), z = P_PositionBits(p.z);
        uint32_t nHash = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ z * 0xC2B2AE3Du;
        nHash ^= nHash >> 15;
        uint64_t nSlot = nHash & nMask;
        // Linear probing: stop at a free slot or at the group whose bits match exactly. pSlots
        // stores group + 1, so that 0 can mean free.
        for (; pSlots[nSlot] != 0; nSlot = (nSlot + 1) & nMask) {
            const P_NORMAL_GROUP_TYPE& Taken = pGroups[pSlots[nSlot] - 1];
            if (Taken.x == x && Taken.y == y && Taken.z == z) break;
        }
        // At most one new group per position, so pGroups with nPositions entries always has room.
        if (pSlots[nSlot] == 0) {
            pGroups[nGroups] = P_NORMAL_GROUP_TYPE{x, y, z, 0.0f, 0.0f, 0.0f, 0};
            pSlots[nSlot] = ++nGroups;
        }
        // A vertex used by several positions adds its normal once per position. Example: a vertex
        // used by 3 positions contributes 3 times to its group's sum.
        P_NORMAL_GROUP_TYPE& Group = pGroups[pSlots[nSlot] - 1];
        pGroupOf[k] = pSlots[nSlot] - 1;
        const VX_V3D_VECTOR3_TYPE& n = pNormals[v];
        Group.fSumX += n.x;
        Group.fSumY += n.y;
        Group.fSumZ += n.z;
        ++Group.nCount;
    }
    // A vertex belongs to one place, so every group is summed before any of its normals is written.
    for (int32_t k = 0; k < nPositions; ++k) {
        if (pGroupOf[k] < 0) continue;
        const P_NORMAL_GROUP_TYPE& Group = pGroups[pGroupOf[k]];
        // nCount is at least 1, since a group exists only after one position is counted in it. The
        // mean is not normalized again. Example: normals (0,0,1) and (1,0,0) at one place both
        // become (0.5,0,0.5).
        const float fScale = 1.0f / static_cast<float>(Group.nCount);
        pNormals[vertexAt(k)] = {Group.fSumX * fScale, Group.fSumY * fScale, Group.fSumZ * fScale};
    }
    return VXC_RESULT_OK;
}
