/*
 * Merges a newly loaded scene into an existing scene record in place, matching materials, objects,
 * lights and cameras by their name text. Run first enlarges the old string table to hold every
 * string the merge can add. It then overwrites matched items from the new scene while keeping the
 * old item's name, texture and mesh indices, and appends unmatched items with copied arrays and
 * new name strings. Last, it drops old items the new scene does not name, plus materials and
 * strings nothing refers to, and remaps every index into the compacted tables. Each step reads
 * indices the earlier steps settled, so the order in Run matters; a failure returns at once,
 * leaving whatever was merged so far in the old scene.
 */
#include "engine/scene/vx_v3d_update.h"

#include <algorithm>
#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_strfunc.h"
#include "engine/scene/vx_binfile.h"

namespace {

// A zero-filled array of nCount records; null for a count below 1 or out of memory.
template <typename T>
T* P_Alloc(int32_t nCount) {
    return nCount < 1 ? nullptr : static_cast<T*>(P_AllocArray(sizeof(T), static_cast<uint64_t>(nCount)));
}

// A copy of n entries into *ppCopy (null for none); false when out of memory.
template <typename T>
bool P_Dup(const T* pFrom, int32_t nCount, T** ppCopy) {
    *ppCopy = nullptr;
    // A null source or a count below 1 gives a null copy and success, so empty arrays stay null
    // rather than counting as a failure.
    if (!pFrom || nCount < 1) return true;
    *ppCopy = P_Alloc<T>(nCount);
    if (!*ppCopy) return false;
    memcpy(*ppCopy, pFrom, sizeof(T) * static_cast<size_t>(nCount));
    return true;
}

// Grows the array of *pCount entries by nMore zeroed ones; false (array unchanged) when out of memory.
template <typename T>
bool P_Grow(T** ppArray, int32_t nCount, int32_t nMore) {
    if (nMore <= 0) return true;
    T* pNew = P_Alloc<T>(nCount + nMore);
    if (!pNew) return false;
    // Only the nCount existing entries are copied; the nMore new entries stay zeroed from P_Alloc,
    // and the old block is released after the copy.
    if (*ppArray && nCount > 0) memcpy(pNew, *ppArray, sizeof(T) * static_cast<size_t>(nCount));
    P_Free(*ppArray);
    *ppArray = pNew;
    return true;
}

// One merge job: m_pOld is changed in place and m_pNew is only read; construct it and call Run
// once.
class CSceneMerge {
public:
    CSceneMerge(VX_V3D_SCENE_TYPE* pOld, const VX_V3D_SCENE_TYPE* pNew, CLog* pLog)
        : m_pOld(pOld), m_pNew(pNew), m_pLog(pLog) {}

    int Run();

private:
    // Null for -1, for an index past the table or for a scene without strings, so every name
    // lookup below treats an unnamed or dangling reference as having no text.
    static const char* M_Text(const VX_V3D_SCENE_TYPE* pScene, int32_t nIndex) {
        if (nIndex < 0 || nIndex >= pScene->nStringCount || !pScene->pStrings) return nullptr;
        return pScene->pStrings[nIndex].szText;
    }
    // Names are equal exactly; a record without a name matches nothing.
    bool M_Same(int32_t nOldName, int32_t nNewName) const {
        const char* szOld = M_Text(m_pOld, nOldName);
        const char* szNew = M_Text(m_pNew, nNewName);
        return szOld && szNew && G_StrCmp(szOld, szNew);
    }
    void M_Print(const char* szText) {
        if (m_pLog) m_pLog->Print(szText, true);
    }
    void M_PrintCount(const char* szFormat, int32_t nCount) {
        // Nothing is logged for a count of 0, so a merge that adds or removes nothing of a kind
        // prints no line for it.
        if (m_pLog && nCount > 0) m_pLog->PrintF(szFormat, nCount);
    }

    // Appends a copy of the text to the old scene's table (room was made first); its index, -1 when out
    // of memory or for a null text.
    int32_t M_AddString(const char* szText);
    // The old scene's material whose name equals the name of the new scene's material, or -1.
    int32_t M_MaterialFor(int32_t nNewMaterial) const;
    // True when anything but the material's texture field refers to the string.
    bool M_IsStringShared(int32_t nString, int32_t nMaterial) const;
    bool M_SetText(int32_t nString, const char* szText);

    bool M_CopyObject(const VX_V3D_OBJECT_TYPE& From, VX_V3D_OBJECT_TYPE* pTo);
    bool M_CopyMesh(const VX_V3D_MESH11& From, VX_V3D_MESH11* pTo);
    bool M_CopyCamera(const VX_V3D_CAMERA_TYPE& From, VX_V3D_CAMERA_TYPE* pTo);
    static void M_FreeObjectKeys(VX_V3D_OBJECT_TYPE* pObject);
    static void M_FreeMeshArrays(VX_V3D_MESH11* pMesh);
    static void M_FreeCameraKeys(VX_V3D_CAMERA_TYPE* pCamera);

    int M_MergeStrings();
    int M_MergeMaterials();
    int M_MergeObjects();
    int M_MergeLights();
    int M_MergeCameras();
    int M_RemoveUnused();

    VX_V3D_SCENE_TYPE* m_pOld;
    const VX_V3D_SCENE_TYPE* m_pNew;
    CLog* m_pLog;
    // Capacity of the old string table after M_MergeStrings; the count may grow up to it but never
    // past it, because M_AddString refuses once it is reached.
    int32_t m_nStringRoom = 0;
};

int32_t CSceneMerge::M_AddString(const char* szText) {
    // Both a null text and a full table give -1; callers count -1 as out of memory only when the
    // text was non-null.
    if (!szText || m_pOld->nStringCount >= m_nStringRoom) return -1;
    int32_t nLength = G_StrLen(szText);
    if (nLength > 255) nLength = 255;
    // The zero-filled block supplies the terminator, so only nLength bytes are copied; text past
    // 255 characters is cut because nLength is stored in a uint8_t.
    char* szCopy = P_Alloc<char>(nLength + 1);
    if (!szCopy) return -1;
    memcpy(szCopy, szText, static_cast<size_t>(nLength));
    VX_V3D_STRING_TYPE& String = m_pOld->pStrings[m_pOld->nStringCount];
    String.nLength = static_cast<uint8_t>(nLength);
    String.szText = szCopy;
    return m_pOld->nStringCount++;
}

bool CSceneMerge::M_SetText(int32_t nString, const char* szText) {
    VX_V3D_STRING_TYPE& String = m_pOld->pStrings[nString];
    int32_t nLength = G_StrLen(szText);
    if (nLength > 255) nLength = 255;
    // The buffer is reused when the new text is no longer than the stored one, since the old
    // buffer held nLength + 1 bytes; for example a stored "brick.tga" (9) takes "wall.tga" (8) in
    // place, while "bricks.tga" (10) gets a new 11-byte block.
    if (!String.szText || nLength > String.nLength) {
        char* szBigger = P_Alloc<char>(nLength + 1);
        if (!szBigger) return false;
        P_Free(String.szText);
        String.szText = szBigger;
    }
    memcpy(String.szText, szText, static_cast<size_t>(nLength));
    String.szText[nLength] = 0;
    String.nLength = static_cast<uint8_t>(nLength);
    return true;
}

int32_t CSceneMerge::M_MaterialFor(int32_t nNewMaterial) const {
    // Out-of-range indices, including -1 for an object without material, map to -1 before the new
    // scene's material table is read.
    if (nNewMaterial < 0 || nNewMaterial >= m_pNew->nMaterialCount) return -1;
    const char* szName = M_Text(m_pNew, m_pNew->pMaterials[nNewMaterial].nName);
    return szName ? P_V3DFindMaterial(m_pOld, szName) : -1;
}

// The given material's own name field still counts as a use; only its own texture field is
// skipped. Meshes hold no string indices and are not scanned.
bool CSceneMerge::M_IsStringShared(int32_t nString, int32_t nMaterial) const {
    for (int32_t i = 0; i < m_pOld->nMaterialCount; ++i) {
        if (m_pOld->pMaterials[i].nName == nString) return true;
        if (i != nMaterial && m_pOld->pMaterials[i].nTexture == nString) return true;
    }
    for (int32_t i = 0; i < m_pOld->nObjectCount; ++i)
        if (m_pOld->pObjects[i].nName == nString) return true;
    for (int32_t i = 0; i < m_pOld->nLightCount; ++i)
        if (m_pOld->pLights[i].nName == nString) return true;
    for (int32_t i = 0; i < m_pOld->nCameraCount; ++i)
        if (m_pOld->pCameras[i].nName == nString) return true;
    return false;
}

void CSceneMerge::M_FreeObjectKeys(VX_V3D_OBJECT_TYPE* pObject) {
    P_Free(pObject->pPosKeys);
    P_Free(pObject->pRotKeys);
    P_Free(pObject->pScaleKeys);
    pObject->pPosKeys = nullptr;
    pObject->pRotKeys = nullptr;
    pObject->pScaleKeys = nullptr;
    pObject->nPosKeyCount = pObject->nRotKeyCount = pObject->nScaleKeyCount = 0;
}

void CSceneMerge::M_FreeMeshArrays(VX_V3D_MESH11* pMesh) {
    P_Free(pMesh->pVertices);
    P_Free(pMesh->pNormals);
    P_Free(pMesh->pTexCoords);
    P_Free(pMesh->pIndices);
    pMesh->pVertices = pMesh->pNormals = nullptr;
    pMesh->pTexCoords = nullptr;
    pMesh->pIndices = nullptr;
    pMesh->nVertexCount = pMesh->nTexCoordCount = pMesh->nIndexCount = 0;
}

void CSceneMerge::M_FreeCameraKeys(VX_V3D_CAMERA_TYPE* pCamera) {
    P_Free(pCamera->pPosKeys);
    P_Free(pCamera->pFOVKeys);
    P_Free(pCamera->pRollKeys);
    P_Free(pCamera->pTargetKeys);
    pCamera->pPosKeys = pCamera->pTargetKeys = nullptr;
    pCamera->pFOVKeys = pCamera->pRollKeys = nullptr;
    pCamera->nPosKeyCount = pCamera->nFOVKeyCount = pCamera->nRollKeyCount = pCamera->nTargetKeyCount = 0;
}

// Copies the record and its keys into an object without keys; on failure the object keeps no keys.
bool CSceneMerge::M_CopyObject(const VX_V3D_OBJECT_TYPE& From, VX_V3D_OBJECT_TYPE* pTo) {
    // The whole record is copied first so the pivot, name, material and mesh indices come along,
    // while the key pointers are cleared so a failed duplicate never leaves pTo pointing at From's
    // arrays.
    VX_V3D_OBJECT_TYPE Copy = From;
    Copy.pPosKeys = nullptr;
    Copy.pRotKeys = nullptr;
    Copy.pScaleKeys = nullptr;
    Copy.nPosKeyCount = Copy.nRotKeyCount = Copy.nScaleKeyCount = 0;
    *pTo = Copy;
    if (!P_Dup(From.pPosKeys, From.nPosKeyCount, &pTo->pPosKeys) ||
        !P_Dup(From.pRotKeys, From.nRotKeyCount, &pTo->pRotKeys) ||
        !P_Dup(From.pScaleKeys, From.nScaleKeyCount, &pTo->pScaleKeys)) {
        M_FreeObjectKeys(pTo);
        return false;
    }
    // Each count follows its copied pointer: a source with a count but a null array yields count
    // 0, keeping a pointer non-null exactly when its count is above 0.
    pTo->nPosKeyCount = pTo->pPosKeys ? From.nPosKeyCount : 0;
    pTo->nRotKeyCount = pTo->pRotKeys ? From.nRotKeyCount : 0;
    pTo->nScaleKeyCount = pTo->pScaleKeys ? From.nScaleKeyCount : 0;
    return true;
}

bool CSceneMerge::M_CopyMesh(const VX_V3D_MESH11& From, VX_V3D_MESH11* pTo) {
    VX_V3D_MESH11 Copy = From;
    Copy.pVertices = Copy.pNormals = nullptr;
    Copy.pTexCoords = nullptr;
    Copy.pIndices = nullptr;
    Copy.nVertexCount = Copy.nTexCoordCount = Copy.nIndexCount = 0;
    *pTo = Copy;
    // Normals are duplicated with the vertex count because the mesh stores no separate normal
    // count.
    if (!P_Dup(From.pVertices, From.nVertexCount, &pTo->pVertices) ||
        !P_Dup(From.pNormals, From.nVertexCount, &pTo->pNormals) ||
        !P_Dup(From.pTexCoords, From.nTexCoordCount, &pTo->pTexCoords) ||
        !P_Dup(From.pIndices, From.nIndexCount, &pTo->pIndices)) {
        M_FreeMeshArrays(pTo);
        return false;
    }
    // nTriangleCount, nKind, the matrix and the box come across unchanged from From through the
    // record copy above.
    pTo->nVertexCount = pTo->pVertices ? From.nVertexCount : 0;
    pTo->nTexCoordCount = pTo->pTexCoords ? From.nTexCoordCount : 0;
    pTo->nIndexCount = pTo->pIndices ? From.nIndexCount : 0;
    return true;
}

bool CSceneMerge::M_CopyCamera(const VX_V3D_CAMERA_TYPE& From, VX_V3D_CAMERA_TYPE* pTo) {
    VX_V3D_CAMERA_TYPE Copy = From;
    Copy.pPosKeys = Copy.pTargetKeys = nullptr;
    Copy.pFOVKeys = Copy.pRollKeys = nullptr;
    Copy.nPosKeyCount = Copy.nFOVKeyCount = Copy.nRollKeyCount = Copy.nTargetKeyCount = 0;
    *pTo = Copy;
    if (!P_Dup(From.pPosKeys, From.nPosKeyCount, &pTo->pPosKeys) ||
        !P_Dup(From.pFOVKeys, From.nFOVKeyCount, &pTo->pFOVKeys) ||
        !P_Dup(From.pRollKeys, From.nRollKeyCount, &pTo->pRollKeys) ||
        !P_Dup(From.pTargetKeys, From.nTargetKeyCount, &pTo->pTargetKeys)) {
        M_FreeCameraKeys(pTo);
        return false;
    }
    pTo->nPosKeyCount = pTo->pPosKeys ? From.nPosKeyCount : 0;
    pTo->nFOVKeyCount = pTo->pFOVKeys ? From.nFOVKeyCount : 0;
    pTo->nRollKeyCount = pTo->pRollKeys ? From.nRollKeyCount : 0;
    pTo->nTargetKeyCount = pTo->pTargetKeys ? From.nTargetKeyCount : 0;
    return true;
}

int CSceneMerge::M_MergeStrings() {
    // Worst case of strings the merge can add: a name and a texture per new material, and one name
    // per new object, light and camera. For example 10 old strings, 3 materials, 4 objects, 1
    // light and 2 cameras give 10 + 6 + 4 + 1 + 2 = 23 slots.
    m_nStringRoom = m_pOld->nStringCount + 2 * m_pNew->nMaterialCount + m_pNew->nObjectCount +
                    m_pNew->nLightCount + m_pNew->nCameraCount;
    VX_V3D_STRING_TYPE* pTable = P_Alloc<VX_V3D_STRING_TYPE>(m_nStringRoom);
    if (!pTable) return VXC_RESULT_OUT_OF_MEMORY;
    // Entries are moved shallowly, text pointers included, so only the old table block is released
    // afterwards and not the texts, which now belong to the new table.
    memcpy(pTable, m_pOld->pStrings, sizeof(VX_V3D_STRING_TYPE) * static_cast<size_t>(m_pOld->nStringCount));
    P_Free(m_pOld->pStrings);
    m_pOld->pStrings = pTable;
    return VXC_RESULT_OK;
}

int CSceneMerge::M_MergeMaterials() {
    int32_t nAppended = 0;
    for (int32_t n = 0; n < m_pNew->nMaterialCount; ++n) {
        const VX_V3D_MATERIAL_TYPE& From = m_pNew->pMaterials[n];
        const char* szTexture = M_Text(m_pNew, From.nTexture);
        int32_t nMatch = -1;
        for (int32_t o = 0; o < m_pOld->nMaterialCount && nMatch < 0; ++o)
            if (M_Same(m_pOld->pMaterials[o].nName, From.nName)) nMatch = o;
        if (nMatch < 0) {
            ++nAppended;
            continue;
        }
        VX_V3D_MATERIAL_TYPE& To = m_pOld->pMaterials[nMatch];
        // From's name and texture indices point into the new scene's string table, so the old
        // indices are put back after the record copy.
        const int32_t nName = To.nName, nTexture = To.nTexture;
        To = From;
        To.nName = nName;
        To.nTexture = nTexture;
        // A material without a texture stays without one; a new material without one keeps the old name.
        const char* szOldTexture = M_Text(m_pOld, nTexture);
        if (!szOldTexture || !szTexture || G_StrCmp(szOldTexture, szTexture)) continue;
        // A string used elsewhere, such as another material's texture or any item's name, must not
        // be rewritten in place, or that other user would change too.
        if (M_IsStringShared(nTexture, nMatch)) {
            // The string is another item's too: this material gets a string of its own.
            int32_t nString = M_AddString(szTexture);
            if (nString < 0) return VXC_RESULT_OUT_OF_MEMORY;
            To.nTexture = nString;
        } else if (!M_SetText(nTexture, szTexture)) {
            return VXC_RESULT_OUT_OF_MEMORY;
        }
    }
    // No material to append: the table keeps its size and block.
    if (nAppended == 0) return VXC_RESULT_OK;

    // The second pass matches against the growing table, appended materials included, so a second
    // new material with the name of one just appended is skipped and its slot stays unused.
    if (!P_Grow(&m_pOld->pMaterials, m_pOld->nMaterialCount, nAppended)) return VXC_RESULT_OUT_OF_MEMORY;
    int32_t nAdded = 0;
    for (int32_t n = 0; n < m_pNew->nMaterialCount; ++n) {
        const VX_V3D_MATERIAL_TYPE& From = m_pNew->pMaterials[n];
        bool bMatched = false;
        for (int32_t o = 0; o < m_pOld->nMaterialCount && !bMatched; ++o)
            bMatched = M_Same(m_pOld->pMaterials[o].nName, From.nName);
        if (bMatched) continue;
        VX_V3D_MATERIAL_TYPE Material = From;
        Material.nName = M_AddString(M_Text(m_pNew, From.nName));
        // A new material without a name text gets nName -1, which is accepted; -1 for a name that
        // exists means the string could not be added.
        if (Material.nName < 0 && M_Text(m_pNew, From.nName)) return VXC_RESULT_OUT_OF_MEMORY;
        Material.nTexture = -1;
        if (const char* szTexture = M_Text(m_pNew, From.nTexture)) {
            Material.nTexture = M_AddString(szTexture);
            if (Material.nTexture < 0) return VXC_RESULT_OUT_OF_MEMORY;
        }
        // P_Grow made room for nAppended entries, which is at least the number this loop appends.
        m_pOld->pMaterials[m_pOld->nMaterialCount++] = Material;
        ++nAdded;
    }
    M_PrintCount("%n new materials added.\r\n", nAdded);
    return VXC_RESULT_OK;
}

int CSceneMerge::M_MergeObjects() {
    int32_t nAppended = 0;
    for (int32_t n = 0; n < m_pNew->nObjectCount; ++n) {
        const VX_V3D_OBJECT_TYPE& From = m_pNew->pObjects[n];
        // Null when the new object's mesh index is out of range; the old mesh is then left as it
        // is.
        const VX_V3D_MESH11* pNewMesh =
            (From.nMesh >= 0 && From.nMesh < m_pNew->nMeshCount) ? &m_pNew->pMeshes[From.nMesh] : nullptr;
        bool bMatched = false;
        // There is no early stop, so every old object with this name is updated, not only the
        // first.
        for (int32_t o = 0; o < m_pOld->nObjectCount; ++o) {
            VX_V3D_OBJECT_TYPE& To = m_pOld->pObjects[o];
            if (!M_Same(To.nName, From.nName)) continue;
            bMatched = true;
            const int32_t nName = To.nName, nMesh = To.nMesh;
            // M_CopyObject overwrites the key pointers wholesale, so the old keys are released
            // first to avoid losing them; name and mesh are restored afterwards because From's
            // indices refer to the new scene's tables.
            M_FreeObjectKeys(&To);
            if (!M_CopyObject(From, &To)) {
                To.nName = nName;
                To.nMesh = nMesh;
                return VXC_RESULT_OUT_OF_MEMORY;
            }
            To.nName = nName;
            To.nMesh = nMesh;
            // Materials were merged before objects, so a new material with a name has an old
            // counterpart to map to; an object whose material has no name, or no material, gets
            // -1.
            To.nMaterial = M_MaterialFor(From.nMaterial);
            // The old mesh at the object's own mesh index receives all fields and arrays of the
            // new mesh; the object keeps pointing at the same slot.
            if (pNewMesh && nMesh >= 0 && nMesh < m_pOld->nMeshCount) {
                M_FreeMeshArrays(&m_pOld->pMeshes[nMesh]);
                if (!M_CopyMesh(*pNewMesh, &m_pOld->pMeshes[nMesh])) return VXC_RESULT_OUT_OF_MEMORY;
            }
        }
        if (!bMatched) ++nAppended;
    }
    if (nAppended == 0) return VXC_RESULT_OK;

    // Object k keeps mesh k: the appended objects come with as many appended meshes.
    if (!P_Grow(&m_pOld->pObjects, m_pOld->nObjectCount, nAppended)) return VXC_RESULT_OUT_OF_MEMORY;
    // Growing meshes by the same number as objects keeps a free mesh slot for each appended
    // object.
    if (!P_Grow(&m_pOld->pMeshes, m_pOld->nMeshCount, nAppended)) return VXC_RESULT_OUT_OF_MEMORY;
    const int32_t nOldObjects = m_pOld->nObjectCount;
    int32_t nAdded = 0;
    for (int32_t n = 0; n < m_pNew->nObjectCount; ++n) {
        const VX_V3D_OBJECT_TYPE& From = m_pNew->pObjects[n];
        bool bMatched = false;
        // Only the objects that existed before appending are compared, so two new objects with the
        // same name that match nothing old are both appended.
        for (int32_t o = 0; o < nOldObjects && !bMatched; ++o) bMatched = M_Same(m_pOld->pObjects[o].nName, From.nName);
        if (bMatched) continue;

        VX_V3D_MESH11* pMesh = &m_pOld->pMeshes[m_pOld->nMeshCount];
        // An appended object with an out-of-range mesh index gets the zeroed slot P_Grow left,
        // with no vertices and no triangles.
        if (From.nMesh >= 0 && From.nMesh < m_pNew->nMeshCount && !M_CopyMesh(m_pNew->pMeshes[From.nMesh], pMesh))
            return VXC_RESULT_OUT_OF_MEMORY;
        // The mesh slot is counted before the object is copied, so the object can take this index
        // as its nMesh.
        const int32_t nMesh = m_pOld->nMeshCount++;

        VX_V3D_OBJECT_TYPE* pObject = &m_pOld->pObjects[m_pOld->nObjectCount];
        if (!M_CopyObject(From, pObject)) return VXC_RESULT_OUT_OF_MEMORY;
        ++m_pOld->nObjectCount;
        pObject->nMesh = nMesh;
        // As with matched objects, the material is found by name among the already merged
        // materials.
        pObject->nMaterial = M_MaterialFor(From.nMaterial);
        pObject->nName = -1;
        if (const char* szName = M_Text(m_pNew, From.nName)) {
            pObject->nName = M_AddString(szName);
            if (pObject->nName < 0) return VXC_RESULT_OUT_OF_MEMORY;
        }
        ++nAdded;
    }
    M_PrintCount("%n new objects added.\r\n", nAdded);
    return VXC_RESULT_OK;
}

int CSceneMerge::M_MergeLights() {
    int32_t nAppended = 0;
    for (int32_t n = 0; n < m_pNew->nLightCount; ++n) {
        const VX_V3D_LIGHT_TYPE& From = m_pNew->pLights[n];
        int32_t nMatch = -1;
        for (int32_t o = 0; o < m_pOld->nLightCount && nMatch < 0; ++o)
            if (M_Same(m_pOld->pLights[o].nName, From.nName)) nMatch = o;
        if (nMatch < 0) {
            ++nAppended;
            continue;
        }
        const int32_t nName = m_pOld->pLights[nMatch].nName;
        // Lights own no arrays, so the whole record is overwritten; only the name index is
        // restored to stay valid in the old string table.
        m_pOld->pLights[nMatch] = From;
        m_pOld->pLights[nMatch].nName = nName;
    }
    if (nAppended == 0) return VXC_RESULT_OK;
    if (!P_Grow(&m_pOld->pLights, m_pOld->nLightCount, nAppended)) return VXC_RESULT_OUT_OF_MEMORY;
    const int32_t nOldLights = m_pOld->nLightCount;
    int32_t nAdded = 0;
    for (int32_t n = 0; n < m_pNew->nLightCount; ++n) {
        const VX_V3D_LIGHT_TYPE& From = m_pNew->pLights[n];
        bool bMatched = false;
        // As with objects, only lights present before appending are compared, so duplicate names
        // in the new scene are each appended.
        for (int32_t o = 0; o < nOldLights && !bMatched; ++o) bMatched = M_Same(m_pOld->pLights[o].nName, From.nName);
        if (bMatched) continue;
        VX_V3D_LIGHT_TYPE Light = From;
        Light.nName = -1;
        if (const char* szName = M_Text(m_pNew, From.nName)) {
            Light.nName = M_AddString(szName);
            if (Light.nName < 0) return VXC_RESULT_OUT_OF_MEMORY;
        }
        m_pOld->pLights[m_pOld->nLightCount++] = Light;
        ++nAdded;
    }
    M_PrintCount("%n new lights added.\r\n", nAdded);
    return VXC_RESULT_OK;
}

int CSceneMerge::M_MergeCameras() {
    int32_t nAppended = 0;
    for (int32_t n = 0; n < m_pNew->nCameraCount; ++n) {
        const VX_V3D_CAMERA_TYPE& From = m_pNew->pCameras[n];
        int32_t nMatch = -1;
        for (int32_t o = 0; o < m_pOld->nCameraCount && nMatch < 0; ++o)
            if (M_Same(m_pOld->pCameras[o].nName, From.nName)) nMatch = o;
        if (nMatch < 0) {
            ++nAppended;
            continue;
        }
        VX_V3D_CAMERA_TYPE& To = m_pOld->pCameras[nMatch];
        const int32_t nName = To.nName;
        // Keys are released before M_CopyCamera overwrites the pointers; the name is restored even
        // when copying fails, so the record keeps a valid name index.
        M_FreeCameraKeys(&To);
        bool bCopied = M_CopyCamera(From, &To);
        To.nName = nName;
        if (!bCopied) return VXC_RESULT_OUT_OF_MEMORY;
    }
    if (nAppended == 0) return VXC_RESULT_OK;
    if (!P_Grow(&m_pOld->pCameras, m_pOld->nCameraCount, nAppended)) return VXC_RESULT_OUT_OF_MEMORY;
    const int32_t nOldCameras = m_pOld->nCameraCount;
    int32_t nAdded = 0;
    for (int32_t n = 0; n < m_pNew->nCameraCount; ++n) {
        const VX_V3D_CAMERA_TYPE& From = m_pNew->pCameras[n];
        bool bMatched = false;
        for (int32_t o = 0; o < nOldCameras && !bMatched; ++o) bMatched = M_Same(m_pOld->pCameras[o].nName, From.nName);
        if (bMatched) continue;
        // The camera count grows before the name is added, so a failed name still leaves the
        // copied keys counted and owned by the scene.
        VX_V3D_CAMERA_TYPE* pCamera = &m_pOld->pCameras[m_pOld->nCameraCount];
        if (!M_CopyCamera(From, pCamera)) return VXC_RESULT_OUT_OF_MEMORY;
        ++m_pOld->nCameraCount;
        pCamera->nName = -1;
        if (const char* szName = M_Text(m_pNew, From.nName)) {
            pCamera->nName = M_AddString(szName);
            if (pCamera->nName < 0) return VXC_RESULT_OUT_OF_MEMORY;
        }
        ++nAdded;
    }
    M_PrintCount("%n new cameras added.\r\n", nAdded);
    return VXC_RESULT_OK;
}

int CSceneMerge::M_RemoveUnused() {
    VX_V3D_SCENE_TYPE* s = m_pOld;
    // One map serves every table below, so it is sized for the largest; the 1 keeps P_Alloc from
    // returning null when every count is 0, which would read as out of memory.
    const int32_t nMost = std::max({s->nObjectCount, s->nMeshCount, s->nMaterialCount, s->nLightCount,
                                    s->nCameraCount, s->nStringCount, 1});
    int32_t* pMap = P_Alloc<int32_t>(nMost);
    if (!pMap) return VXC_RESULT_OUT_OF_MEMORY;

    // True when the name text equals the text of any of nCount names supplied by get; an old item
    // without a name never matches and is therefore removed.
    auto named = [&](int32_t nName, auto get, int32_t nCount) {
        for (int32_t i = 0; i < nCount; ++i)
            if (M_Same(nName, get(i))) return true;
        return false;
    };

    // Objects, with the mesh of the same index.
    if (s->nObjectCount > 0 && s->nMeshCount > 0) {
        int32_t nKept = 0, nRemoved = 0;
        // Starts as the identity map; meshes dropped with their objects are marked -1 before
        // compaction.
        for (int32_t m = 0; m < s->nMeshCount; ++m) pMap[m] = m;
        int32_t nMeshKept = 0;
        for (int32_t o = 0; o < s->nObjectCount; ++o) {
            bool bKeep = named(s->pObjects[o].nName, [&](int32_t i) { return m_pNew->pObjects[i].nName; },
                               m_pNew->nObjectCount);
            if (!bKeep) {
                M_FreeObjectKeys(&s->pObjects[o]);
                // The mesh dropped is the one at the object's own position o, not its nMesh,
                // following the object k / mesh k pairing the append step keeps; objects past the
                // mesh count drop no mesh.
                if (o < s->nMeshCount) {
                    M_FreeMeshArrays(&s->pMeshes[o]);
                    pMap[o] = -1;
                }
                ++nRemoved;
                continue;
            }
            s->pObjects[nKept++] = s->pObjects[o];
        }
        // Compacts the meshes and turns pMap into old index to new index. For example, old objects
        // A, B, C with meshes 0, 1, 2 and a new scene naming A and C: mesh 1 is freed, pMap
        // becomes {0, -1, 1}, and C's mesh 2 becomes 1.
        for (int32_t m = 0; m < s->nMeshCount; ++m) {
            if (pMap[m] < 0) continue;
            s->pMeshes[nMeshKept] = s->pMeshes[m];
            pMap[m] = nMeshKept++;
        }
        for (int32_t o = 0; o < nKept; ++o) {
            int32_t& nMesh = s->pObjects[o].nMesh;
            // References outside the old mesh range or to a dropped mesh become -1.
            nMesh = (nMesh >= 0 && nMesh < s->nMeshCount) ? pMap[nMesh] : -1;
        }
        s->nObjectCount = nKept;
        s->nMeshCount = nMeshKept;
        if (nKept == 0) {
            P_Free(s->pObjects);
            s->pObjects = nullptr;
        }
        if (nMeshKept == 0) {
            P_Free(s->pMeshes);
            s->pMeshes = nullptr;
        }
        M_PrintCount("%n unused objects and meshes removed.\r\n", nRemoved);
    }

    // Materials no object uses.
    {
        int32_t nKept = 0;
        for (int32_t m = 0; m < s->nMaterialCount; ++m) {
            bool bUsed = false;
            // Runs after object removal, so a material used only by removed objects is dropped.
            // For example, three materials where kept objects use 0 and 2 give pMap {0, -1, 1}.
            for (int32_t o = 0; o < s->nObjectCount && !bUsed; ++o) bUsed = s->pObjects[o].nMaterial == m;
            pMap[m] = bUsed ? nKept : -1;
            if (bUsed) s->pMaterials[nKept++] = s->pMaterials[m];
        }
        for (int32_t o = 0; o < s->nObjectCount; ++o) {
            int32_t& nMaterial = s->pObjects[o].nMaterial;
            // The map is read before nMaterialCount shrinks, so the range check still uses the old
            // table size.
            nMaterial = (nMaterial >= 0 && nMaterial < s->nMaterialCount) ? pMap[nMaterial] : -1;
        }
        const int32_t nRemoved = s->nMaterialCount - nKept;
        s->nMaterialCount = nKept;
        if (nKept == 0) {
            P_Free(s->pMaterials);
            s->pMaterials = nullptr;
        }
        M_PrintCount("%n unused materials removed.\r\n", nRemoved);
    }

    // Lights and cameras the new scene no longer has.
    {
        int32_t nKept = 0;
        // Lights own no arrays, so dropped ones are simply overwritten by the compaction.
        for (int32_t l = 0; l < s->nLightCount; ++l)
            if (named(s->pLights[l].nName, [&](int32_t i) { return m_pNew->pLights[i].nName; }, m_pNew->nLightCount))
                s->pLights[nKept++] = s->pLights[l];
        const int32_t nRemoved = s->nLightCount - nKept;
        s->nLightCount = nKept;
        if (nKept == 0) {
            P_Free(s->pLights);
            s->pLights = nullptr;
        }
        M_PrintCount("%n unused lights removed.\r\n", nRemoved);
    }
    {
        int32_t nKept = 0, nRemoved = 0;
        for (int32_t c = 0; c < s->nCameraCount; ++c) {
            if (named(s->pCameras[c].nName, [&](int32_t i) { return m_pNew->pCameras[i].nName; },
                      m_pNew->nCameraCount)) {
                s->pCameras[nKept++] = s->pCameras[c];
            } else {
                // Only removed cameras release their keys; kept cameras move with their key
                // pointers intact.
                M_FreeCameraKeys(&s->pCameras[c]);
                ++nRemoved;
            }
        }
        s->nCameraCount = nKept;
        if (nKept == 0) {
            P_Free(s->pCameras);
            s->pCameras = nullptr;
        }
        M_PrintCount("%n unused cameras removed.\r\n", nRemoved);
    }

    // Strings nothing refers to.
    {
        // pMap first holds a used flag per string, then each kept string's new index or -1.
        for (int32_t i = 0; i < s->nStringCount; ++i) pMap[i] = 0;
        auto use = [&](int32_t n) {
            if (n >= 0 && n < s->nStringCount) pMap[n] = 1;
        };
        for (int32_t i = 0; i < s->nMaterialCount; ++i) {
            use(s->pMaterials[i].nName);
            use(s->pMaterials[i].nTexture);
        }
        for (int32_t i = 0; i < s->nObjectCount; ++i) use(s->pObjects[i].nName);
        for (int32_t i = 0; i < s->nLightCount; ++i) use(s->pLights[i].nName);
        for (int32_t i = 0; i < s->nCameraCount; ++i) use(s->pCameras[i].nName);
        int32_t nKept = 0;
        for (int32_t i = 0; i < s->nStringCount; ++i) {
            // Compacting in place is valid because nKept never exceeds i, so no entry still to be
            // read is overwritten.
            if (pMap[i]) {
                s->pStrings[nKept] = s->pStrings[i];
                pMap[i] = nKept++;
            } else {
                P_Free(s->pStrings[i].szText);
                pMap[i] = -1;
            }
        }
        // A reference outside the old table, such as -1, stays or becomes -1.
        auto remap = [&](int32_t& n) { n = (n >= 0 && n < s->nStringCount) ? pMap[n] : -1; };
        for (int32_t i = 0; i < s->nMaterialCount; ++i) {
            remap(s->pMaterials[i].nName);
            remap(s->pMaterials[i].nTexture);
        }
        for (int32_t i = 0; i < s->nObjectCount; ++i) remap(s->pObjects[i].nName);
        for (int32_t i = 0; i < s->nLightCount; ++i) remap(s->pLights[i].nName);
        for (int32_t i = 0; i < s->nCameraCount; ++i) remap(s->pCameras[i].nName);
        const int32_t nRemoved = s->nStringCount - nKept;
        // The slots past the new count held pointers that were moved forward or released, so they
        // are cleared to leave no second copy of a text pointer in the table.
        for (int32_t i = nKept; i < s->nStringCount; ++i) s->pStrings[i] = VX_V3D_STRING_TYPE{0, nullptr};
        s->nStringCount = nKept;
        if (nKept == 0) {
            P_Free(s->pStrings);
            s->pStrings = nullptr;
        }
        M_PrintCount("%n unused strings removed.\r\n", nRemoved);
    }
    P_Free(pMap);
    return VXC_RESULT_OK;
}

int CSceneMerge::Run() {
    M_Print("Updating tables...\r\n");
    int nResult = M_MergeStrings();
    if (nResult != VXC_RESULT_OK) return nResult;
    // The frame range is taken from the new scene as a whole.
    m_pOld->nLastFrame = m_pNew->nLastFrame;
    if ((nResult = M_MergeMaterials()) != VXC_RESULT_OK) return nResult;
    if ((nResult = M_MergeObjects()) != VXC_RESULT_OK) return nResult;
    if ((nResult = M_MergeLights()) != VXC_RESULT_OK) return nResult;
    if ((nResult = M_MergeCameras()) != VXC_RESULT_OK) return nResult;
    M_Print("Removing unused items from tables...\r\n");
    if ((nResult = M_RemoveUnused()) != VXC_RESULT_OK) return nResult;

    // The total is rebuilt from the kept objects: a mesh used by two objects counts twice, and an
    // object without a valid mesh adds nothing.
    int32_t nTriangles = 0;
    for (int32_t o = 0; o < m_pOld->nObjectCount; ++o) {
        int32_t nMesh = m_pOld->pObjects[o].nMesh;
        if (nMesh >= 0 && nMesh < m_pOld->nMeshCount) nTriangles += m_pOld->pMeshes[nMesh].nTriangleCount;
    }
    m_pOld->nTriangleCount = nTriangles;
    return VXC_RESULT_OK;
}

}  // namespace

int G_V3DUpdateScene(VX_V3D_SCENE_TYPE* pOld, const VX_V3D_SCENE_TYPE* pNew, CLog* pLog) {
    if (!pOld || !pNew) return VXC_RESULT_BAD_PARAMS;
    // An old scene without strings is refused with VXC_RESULT_FAILED; this also keeps the string
    // room in M_MergeStrings at 1 or more, so that allocation fails only when memory runs out.
    if (pOld->nStringCount <= 0 || !pOld->pStrings) return VXC_RESULT_FAILED;
    CSceneMerge Merge(pOld, pNew, pLog);
    return Merge.Run();
}
