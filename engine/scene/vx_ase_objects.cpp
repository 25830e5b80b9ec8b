// ASE reader: the block readers of geometry objects, meshes, transform animations, groups, helpers,
// lights and cameras.
#include <cstring>

#include "core/vxc_file.h"
#include "core/vxc_strfunc.h"
#include "engine/scene/vx_ase_read.h"

namespace {

// Bytes an entry line of a list takes at the least: its keyword and a line end.
constexpr int32_t P_ASE_MIN_VERTEX_LINE = 13;  // "*MESH_VERTEX"
// Each of these minimums is the keyword's length plus one line end. For example, "*MESH_FACE" has
// 10 characters, plus 1, which gives 11. Each is passed to P_ASEIsCountSane together with the
// declared count of its list.
constexpr int32_t P_ASE_MIN_FACE_LINE = 11;    // "*MESH_FACE"
constexpr int32_t P_ASE_MIN_TVERT_LINE = 12;   // "*MESH_TVERT"
constexpr int32_t P_ASE_MIN_TFACE_LINE = 12;   // "*MESH_TFACE"

// The test i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix of 16 floats.
// Those get 1 and every other element gets 0.
void P_ASEIdentity(float* pMatrix) {
    for (int i = 0; i < 16; ++i) pMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// This is true when ".Target" is found at any position in the name, that is, when the find result
// is 0 or more.
bool P_ASEIsTarget(const char* szName) { return G_StrFind(szName, ".Target", 0, -1, -1) >= 0; }

// "*MESH_FACE" line: 18 tokens with a smoothing value, 17 without.
void P_ASEReadFace(P_ASE_LINE_TYPE* pLine, VX_ASE_FACE_TYPE* pFace) {
    // The face is zeroed before the token count is checked. A line with a wrong count then leaves
    // a face of corners 0, 0, 0 with material 0, not whatever the array slot held.
    memset(pFace, 0, sizeof(*pFace));
    // Tokens alternate between label and value: the corners are at 3, 5 and 7 and the edge flags
    // at 9, 11 and 13. With 18 tokens the smoothing value is at 15 and the material at 17. With 17
    // tokens the smoothing value is absent, so the material's value moves up to 16.
    if (pLine->nTokens != 18 && pLine->nTokens != 17) return;
    pFace->a = P_ASETokenInt(pLine, 3);
    pFace->b = P_ASETokenInt(pLine, 5);
    pFace->c = P_ASETokenInt(pLine, 7);
    G_StrToBool(P_ASEToken(pLine, 9), &pFace->bEdgeAB);
    G_StrToBool(P_ASEToken(pLine, 11), &pFace->bEdgeBC);
    G_StrToBool(P_ASEToken(pLine, 13), &pFace->bEdgeCA);
    if (pLine->nTokens == 18) {
        // The first of the face's smoothing groups (a face in several is written "1,2,3").
        char szGroups[32];
        // The cut is made on a copy so the line's own token is left as it was. For example,
        // "3,7,12" is cut at its first comma to "3", which reads as 3.
        G_StrCopy(P_ASEToken(pLine, 15), szGroups, 31);
        char* pComma = strchr(szGroups, ',');
        if (pComma) *pComma = 0;
        G_StrToSInt(szGroups, &pFace->nSmoothingGroup);
        pFace->nMaterialId = P_ASETokenInt(pLine, 17);
    } else {
        pFace->nMaterialId = P_ASETokenInt(pLine, 16);
    }
}

// "*MESH_TFACE" line: exactly 5 tokens.
void P_ASEReadTFace(P_ASE_LINE_TYPE* pLine, VX_ASE_TFACE_TYPE* pTFace) {
    // The five tokens are the keyword, the face index and the three texture vertex indices, read
    // from tokens 2, 3 and 4. The face index itself is not used: the slot follows the order of the
    // lines.
    if (pLine->nTokens != 5) {
        *pTFace = VX_ASE_TFACE_TYPE{0, 0, 0};
        return;
    }
    *pTFace = VX_ASE_TFACE_TYPE{P_ASETokenInt(pLine, 2), P_ASETokenInt(pLine, 3), P_ASETokenInt(pLine, 4)};
}

// One list block of a mesh. The array is made for the declared count (a list read before replaces the
// one read before it); the number of entries it holds is written to pAllocated.
template <typename T, typename F>
int P_ASEReadList(CASEText* pFile, int32_t nCount, int32_t nMinBytes, const char* szEntryKey, T** ppArray,
                  int32_t* pAllocated, F fnRead) {
    // A declared count of 0 skips the whole list. The array and pAllocated are left untouched, so
    // a list read before is kept.
    if (nCount == 0) {
        P_ASESkipBlock(pFile);
        return VXC_RESULT_OK;
    }
    // The count is checked before anything is freed or allocated. A rejected count returns bad
    // data with the old array still in place and the block unread; the mesh reader then stops at
    // that result.
    if (!P_ASEIsCountSane(pFile, nCount, nMinBytes)) return VXC_RESULT_BAD_DATA;
    // The old array is freed and pAllocated is zeroed before the new allocation, so a failed
    // allocation leaves a null array with a count of 0.
    P_Free(*ppArray);
    *pAllocated = 0;
    *ppArray = static_cast<T*>(P_AllocArray(sizeof(T), nCount));
    // After a failed allocation the block is skipped so the caller goes on after its closing line.
    if (!*ppArray) {
        P_ASESkipBlock(pFile);
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    *pAllocated = nCount;

    // nNext is the next slot to fill. Entry lines beyond the declared count are read past and
    // ignored. pAllocated stays the declared count even when fewer lines appear.
    int32_t nNext = 0;
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        // Nested blocks are skipped whole by P_ASESkipIfBlock, so only the list's own closing line
        // ends this loop.
        if (P_ASEKeyIs(&Line, "}")) break;
        if (P_ASEKeyIs(&Line, szEntryKey)) {
            if (nNext < nCount) fnRead(&Line, &(*ppArray)[nNext++]);
        } else {
            P_ASESkipIfBlock(&Line, pFile);
        }
    }
    return VXC_RESULT_OK;
}

// Counts the samples of one track block, up to its closing line.
void P_ASECountTrack(CASEText* pFile, const char* szKey1, const char* szKey2, int32_t* pCount) {
    // Both keys count toward the same total because a track may hold sample lines or key lines.
    // The count is added to the caller's total, not reset.
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEIsClose(&Line)) return;
        if (P_ASEKeyIs(&Line, szKey1) || (szKey2 && P_ASEKeyIs(&Line, szKey2))) ++*pCount;
    }
}

// A "*NODE_TM" or "*TM_ANIMATION" block of a light or camera goes into the target record when its node
// name holds ".Target", else into the node record.
int P_ASEReadNodeTMChoice(CASEText* pFile, VX_ASE_NODE_TM_TYPE* pNode, VX_ASE_NODE_TM_TYPE* pTarget) {
    // Temp is zeroed and filled apart from both records, so a failed read changes neither of them.
    // On success the chosen record is replaced whole, so a later block with the same choice
    // overwrites it.
    VX_ASE_NODE_TM_TYPE Temp;
    memset(&Temp, 0, sizeof(Temp));
    int nResult = P_ASEReadNodeTM(&Temp, pFile);
    if (nResult != VXC_RESULT_OK) return nResult;
    *(P_ASEIsTarget(Temp.szName) ? pTarget : pNode) = Temp;
    return VXC_RESULT_OK;
}

int P_ASEReadAnimChoice(CASEText* pFile, VX_ASE_TM_ANIMATION_TYPE* pNode, VX_ASE_TM_ANIMATION_TYPE* pTarget) {
    // Temp is zeroed because P_ASEReadTMAnimation frees whatever arrays the record it is given
    // holds before it reads.
    VX_ASE_TM_ANIMATION_TYPE Temp;
    memset(&Temp, 0, sizeof(Temp));
    int nResult = P_ASEReadTMAnimation(&Temp, pFile);
    if (nResult != VXC_RESULT_OK) {
        P_ASEFreeAnimation(&Temp);
        return nResult;
    }
    // The chosen record's old arrays are freed before the struct copy. The copy moves Temp's
    // arrays into that record, and from then on the record owns them.
    VX_ASE_TM_ANIMATION_TYPE* pInto = P_ASEIsTarget(Temp.szNodeName) ? pTarget : pNode;
    P_ASEFreeAnimation(pInto);
    *pInto = Temp;
    return VXC_RESULT_OK;
}

// A result of a nested reader that the object and group readers pass up: damage that fails the load.
// Out of memory below an object only leaves that part empty.
bool P_ASEIsFatal(int nResult) { return nResult == VXC_RESULT_BAD_DATA; }

// Settings list of a light or camera ("*LIGHT_ANIMATION" / "*CAMERA_ANIMATION"). fnKey stores one key
// line into an entry.
template <typename T, typename F>
int P_ASEReadSettingsList(CASEText* pFile, const char* szSettingsKey, int32_t* pCount, T** ppSettings, F fnKey) {
    // The list is read in two passes. The first pass counts the entries, then the array is made,
    // the file is sought back to this position, and the second pass fills the entries.
    uint64_t nStart = pFile->GetSeek();

    int32_t nCount = 0;
    P_ASE_LINE_TYPE Line;
    // Each entry's block is skipped whole, so its inner keys are not counted. The first closing
    // line at this level ends the list.
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEKeyIs(&Line, "}")) break;
        if (P_ASEKeyIs(&Line, szSettingsKey)) {
            ++nCount;
            P_ASESkipBlock(pFile);
        } else {
            P_ASESkipIfBlock(&Line, pFile);
        }
    }
    // A second list of the same record replaces the first.
    P_Free(*ppSettings);
    *ppSettings = nullptr;
    *pCount = 0;
    // An empty list still frees the old array, so a second, empty list clears the first.
    if (nCount == 0) return VXC_RESULT_OK;

    *ppSettings = static_cast<T*>(P_AllocArray(sizeof(T), nCount));
    // The first pass has already read past the list's closing line. After a failed allocation the
    // caller therefore goes on with the next key without any skip.
    if (!*ppSettings) return VXC_RESULT_OUT_OF_MEMORY;
    *pCount = nCount;
    pFile->Seek(static_cast<int32_t>(nStart), 0);

    // nDepth is 1 inside the list and 2 inside an entry. For example, a list of two entries takes
    // the depth 1, 2, 1, 2, 1 and then 0 at the list's own closing line. Lines before the first
    // entry, where nIndex is -1, and keys fnKey does not take are passed to P_ASESkipIfBlock.
    int32_t nIndex = -1, nDepth = 1;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEKeyIs(&Line, "}")) {
            if (--nDepth <= 0) break;
        } else if (P_ASEKeyIs(&Line, szSettingsKey)) {
            ++nDepth;
            ++nIndex;
        } else if (!(nIndex >= 0 && nIndex < nCount && fnKey(&Line, &(*ppSettings)[nIndex]))) {
            P_ASESkipIfBlock(&Line, pFile);
        }
    }
    return VXC_RESULT_OK;
}

// This returns true when the line's key was stored into the entry. False makes the caller skip the
// line, together with any block the line opens.
bool P_ASELightSettingsKey(P_ASE_LINE_TYPE* pLine, VX_ASE_LIGHT_SETTINGS_TYPE* pSettings) {
    if (P_ASEKeyIs(pLine, "*TIMEVALUE"))
        P_ASEReadInt(pLine, 0, &pSettings->nTimeValue);
    else if (P_ASEKeyIs(pLine, "*LIGHT_COLOR"))
        P_ASEReadTriple(pLine, 0, &pSettings->vColor);
    else if (P_ASEKeyIs(pLine, "*LIGHT_INTENS"))
        P_ASEReadFloat(pLine, 0, &pSettings->fIntensity);
    else if (P_ASEKeyIs(pLine, "*LIGHT_ASPECT"))
        P_ASEReadFloat(pLine, 0, &pSettings->fAspect);
    else if (P_ASEKeyIs(pLine, "*LIGHT_HOTSPOT"))
        P_ASEReadFloat(pLine, 0, &pSettings->fHotspot);
    else if (P_ASEKeyIs(pLine, "*LIGHT_FALLOFF"))
        P_ASEReadFloat(pLine, 0, &pSettings->fFalloff);
    else if (P_ASEKeyIs(pLine, "*LIGHT_TDIST"))
        P_ASEReadFloat(pLine, 0, &pSettings->fTargetDist);
    else if (P_ASEKeyIs(pLine, "*LIGHT_MAPBIAS"))
        P_ASEReadFloat(pLine, 0, &pSettings->fMapBias);
    else if (P_ASEKeyIs(pLine, "*LIGHT_MAPRANGE"))
        P_ASEReadFloat(pLine, 0, &pSettings->fMapRange);
    else if (P_ASEKeyIs(pLine, "*LIGHT_MAPSIZE"))
        P_ASEReadInt(pLine, 0, &pSettings->nMapSize);
    else if (P_ASEKeyIs(pLine, "*LIGHT_RAYBIAS"))
        P_ASEReadFloat(pLine, 0, &pSettings->fRayBias);
    else
        return false;
    return true;
}

// Like the light version, a false result sends the line to P_ASESkipIfBlock.
bool P_ASECameraSettingsKey(P_ASE_LINE_TYPE* pLine, VX_ASE_CAMERA_SETTINGS_TYPE* pSettings) {
    if (P_ASEKeyIs(pLine, "*TIMEVALUE"))
        P_ASEReadInt(pLine, 0, &pSettings->nTimeValue);
    else if (P_ASEKeyIs(pLine, "*CAMERA_NEAR"))
        P_ASEReadFloat(pLine, 0, &pSettings->fNear);
    else if (P_ASEKeyIs(pLine, "*CAMERA_FAR"))
        P_ASEReadFloat(pLine, 0, &pSettings->fFar);
    else if (P_ASEKeyIs(pLine, "*CAMERA_FOV"))
        P_ASEReadFloat(pLine, 0, &pSettings->fFOV);
    else if (P_ASEKeyIs(pLine, "*CAMERA_TDIST"))
        P_ASEReadFloat(pLine, 0, &pSettings->fTargetDist);
    else
        return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

int P_ASEReadNodeTM(VX_ASE_NODE_TM_TYPE* pNodeTM, CASEText* pFile) {
    // The matrix is set to identity first. Each row line writes three floats to aMatrix[4r]
    // through aMatrix[4r+2], so element 4r+3 keeps its identity value. For example, "*TM_ROW3"
    // fills elements 12 to 14 and element 15 stays 1. A row that is absent keeps its identity row.
    if (!pNodeTM || !pFile) return VXC_RESULT_BAD_PARAMS;
    P_ASEIdentity(pNodeTM->aMatrix);
    static const char* const s_aRows[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};

    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEIsClose(&Line)) return VXC_RESULT_OK;
        if (P_ASEKeyIs(&Line, "*NODE_NAME")) {
            P_ASEReadText(&Line, 0, pNodeTM->szName);
            continue;
        }
        // A four-token line is a keyword and three values. The same keyword with another token
        // count falls through to the skip at the end.
        if (Line.nTokens == 4) {
            if (P_ASEKeyIs(&Line, "*INHERIT_POS")) {
                P_ASEReadInts(&Line, 0, 3, pNodeTM->aInheritPos);
                continue;
            }
            if (P_ASEKeyIs(&Line, "*INHERIT_ROT")) {
                P_ASEReadInts(&Line, 0, 3, pNodeTM->aInheritRot);
                continue;
            }
            if (P_ASEKeyIs(&Line, "*INHERIT_SCL")) {
                P_ASEReadInts(&Line, 0, 3, pNodeTM->aInheritScl);
                continue;
            }
            bool bRow = false;
            for (int r = 0; r < 4 && !bRow; ++r) {
                if (P_ASEKeyIs(&Line, s_aRows[r])) {
                    P_ASEReadFloats(&Line, 0, 3, &pNodeTM->aMatrix[4 * r]);
                    bRow = true;
                }
            }
            if (bRow) continue;
            if (P_ASEKeyIs(&Line, "*TM_ROTAXIS")) {
                P_ASEReadFloats(&Line, 0, 3, &pNodeTM->vRotAxis.x);
                continue;
            }
            if (P_ASEKeyIs(&Line, "*TM_SCALEAXIS")) {
                P_ASEReadFloats(&Line, 0, 3, &pNodeTM->vScaleAxis.x);
                continue;
            }
            if (P_ASEKeyIs(&Line, "*TM_POS")) {
                P_ASEReadTriple(&Line, 0, &pNodeTM->vPos);
                continue;
            }
            if (P_ASEKeyIs(&Line, "*TM_SCALE")) {
                P_ASEReadTriple(&Line, 0, &pNodeTM->vScale);
                continue;
            }
        }
        // A two-token line is a keyword and one value, read from token 1.
        if (Line.nTokens == 2) {
            if (P_ASEKeyIs(&Line, "*TM_ROTANGLE")) {
                pNodeTM->fRotAngle = P_ASETokenFloat(&Line, 1);
                continue;
            }
            if (P_ASEKeyIs(&Line, "*TM_SCALEAXISANG")) {
                pNodeTM->fScaleAxisAngle = P_ASETokenFloat(&Line, 1);
                continue;
            }
        }
        // Every line not taken above is skipped, including its whole block if it opens one.
        P_ASESkipIfBlock(&Line, pFile);
    }
    // If the file ends before the closing line, the reader still returns OK with what it has read.
    return VXC_RESULT_OK;
}

// The array lengths come from the "*MESH_NUM..." lines read before each list. A list must
// therefore follow its count line to be read with that count.
int P_ASEReadMesh(VX_ASE_MESH_TYPE* pMesh, CASEText* pFile) {
    if (!pMesh || !pFile) return VXC_RESULT_BAD_PARAMS;
    // A second mesh block of the same object replaces the first.
    P_ASEFreeMesh(pMesh);

    // Entries each array really holds; the counts are set to them when the block ends, so a count
    // without its list stays 0 and a count always matches its array.
    int32_t nVertices = 0, nFaces = 0, nTVertices = 0, nTFaces = 0;
    int nResult = VXC_RESULT_OK;

    P_ASE_LINE_TYPE Line;
    // Only bad data stops the loop. An out-of-memory result is recorded and reading goes on, so
    // that block is simply left empty.
    while (nResult != VXC_RESULT_BAD_DATA && P_ASEReadLine(pFile, &Line)) {
        int nStep = VXC_RESULT_OK;
        if (P_ASEKeyIs(&Line, "}")) {
            break;
        } else if (P_ASEKeyIs(&Line, "*TIMEVALUE")) {
            P_ASEReadInt(&Line, 0, &pMesh->nTimeValue);
        } else if (P_ASEKeyIs(&Line, "*MESH_NUMVERTEX")) {
            P_ASEReadInt(&Line, 0, &pMesh->nVertexCount);
        } else if (P_ASEKeyIs(&Line, "*MESH_NUMFACES")) {
            P_ASEReadInt(&Line, 0, &pMesh->nFaceCount);
        } else if (P_ASEKeyIs(&Line, "*MESH_NUMTVERTEX")) {
            P_ASEReadInt(&Line, 0, &pMesh->nTVertexCount);
        } else if (P_ASEKeyIs(&Line, "*MESH_NUMTVFACES")) {
            P_ASEReadInt(&Line, 0, &pMesh->nTFaceCount);
        } else if (P_ASEKeyIs(&Line, "*MESH_VERTEX_LIST")) {
            nStep = P_ASEReadList(pFile, pMesh->nVertexCount, P_ASE_MIN_VERTEX_LINE, "*MESH_VERTEX",
                                  &pMesh->pVertices, &nVertices, P_ASEReadPoint);
        } else if (P_ASEKeyIs(&Line, "*MESH_FACE_LIST")) {
            nStep = P_ASEReadList(pFile, pMesh->nFaceCount, P_ASE_MIN_FACE_LINE, "*MESH_FACE", &pMesh->pFaces,
                                  &nFaces, P_ASEReadFace);
        } else if (P_ASEKeyIs(&Line, "*MESH_TVERTLIST")) {
            nStep = P_ASEReadList(pFile, pMesh->nTVertexCount, P_ASE_MIN_TVERT_LINE, "*MESH_TVERT",
                                  &pMesh->pTVertices, &nTVertices,
                                  [](P_ASE_LINE_TYPE* pLine, VX_ASE_TVERTEX_TYPE* pTVertex) {
                                      VX_ASE_VECTOR_TYPE v;
                                      P_ASEReadPoint(pLine, &v);
                                      *pTVertex = VX_ASE_TVERTEX_TYPE{v.x, v.y, v.z};
                                  });
        } else if (P_ASEKeyIs(&Line, "*MESH_TFACELIST")) {
            nStep = P_ASEReadList(pFile, pMesh->nTFaceCount, P_ASE_MIN_TFACE_LINE, "*MESH_TFACE",
                                  &pMesh->pTFaces, &nTFaces, P_ASEReadTFace);
        } else if (P_ASEKeyIs(&Line, "*MESH_NORMALS")) {
            // With no faces declared there is nothing to attach normals to, so the block is
            // skipped.
            if (pMesh->nFaceCount == 0) {
                P_ASESkipBlock(pFile);
                continue;
            }
            // If the normals come before the face list, the face array is made here at the
            // declared face count so the normals have slots to go into.
            if (!pMesh->pFaces) {
                if (!P_ASEIsCountSane(pFile, pMesh->nFaceCount, P_ASE_MIN_FACE_LINE)) {
                    nResult = VXC_RESULT_BAD_DATA;
                    break;
                }
                pMesh->pFaces =
                    static_cast<VX_ASE_FACE_TYPE*>(P_AllocArray(sizeof(VX_ASE_FACE_TYPE), pMesh->nFaceCount));
                // On a failed allocation the block is skipped and out of memory is recorded. The
                // continue leaves nResult as it is now set.
                if (!pMesh->pFaces) {
                    P_ASESkipBlock(pFile);
                    nResult = VXC_RESULT_OUT_OF_MEMORY;
                    continue;
                }
                nFaces = pMesh->nFaceCount;
            }
            // Normals come as one face normal followed by three vertex normals. nFace moves on
            // after every third vertex normal. For example, the lines FN, VN, VN, VN, FN give
            // corners 0, 1 and 2 of face 0, and then the second face normal goes to face 1.
            // Normals beyond nFaces are not stored.
            int32_t nFace = 0, nCorner = 0;
            P_ASE_LINE_TYPE Normal;
            while (P_ASEReadLine(pFile, &Normal)) {
                if (P_ASEKeyIs(&Normal, "}")) break;
                if (P_ASEKeyIs(&Normal, "*MESH_FACENORMAL")) {
                    if (nFace < nFaces) P_ASEReadPoint(&Normal, &pMesh->pFaces[nFace].vFaceNormal);
                } else if (P_ASEKeyIs(&Normal, "*MESH_VERTEXNORMAL")) {
                    if (nFace < nFaces) P_ASEReadPoint(&Normal, &pMesh->pFaces[nFace].aVertexNormals[nCorner]);
                    if (++nCorner == 3) {
                        nCorner = 0;
                        ++nFace;
                    }
                } else {
                    P_ASESkipIfBlock(&Normal, pFile);
                }
            }
        } else {
            P_ASESkipIfBlock(&Line, pFile);
        }
        if (nStep != VXC_RESULT_OK) nResult = nStep;
    }

    // Each count is set to the number of entries its array holds, or to 0 when there is no array.
    // For example, 8 declared vertices with no list, or with a failed allocation, end with a count
    // of 0.
    pMesh->nVertexCount = pMesh->pVertices ? nVertices : 0;
    pMesh->nFaceCount = pMesh->pFaces ? nFaces : 0;
    pMesh->nTVertexCount = pMesh->pTVertices ? nTVertices : 0;
    pMesh->nTFaceCount = pMesh->pTFaces ? nTFaces : 0;
    return nResult;
}

// Like the settings lists, this is a two-pass read. The first pass counts the samples of each
// track, the arrays are made, and the second pass fills them from the saved position.
int P_ASEReadTMAnimation(VX_ASE_TM_ANIMATION_TYPE* pAnim, CASEText* pFile) {
    if (!pAnim || !pFile) return VXC_RESULT_BAD_PARAMS;
    // A second animation block of the same record replaces the first.
    P_ASEFreeAnimation(pAnim);
    uint64_t nStart = pFile->GetSeek();

    int32_t nPos = 0, nRot = 0, nScale = 0;
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        // Position samples from "*CONTROL_POS_TRACK" and from "*CONTROL_POS_LINEAR" blocks go into
        // one count, and so into one array.
        if (P_ASEIsClose(&Line)) break;
        if (P_ASEKeyIs(&Line, "*NODE_NAME"))
            P_ASEReadText(&Line, 0, pAnim->szNodeName);
        else if (P_ASEKeyIs(&Line, "*CONTROL_POS_TRACK") || P_ASEKeyIs(&Line, "*CONTROL_POS_LINEAR"))
            P_ASECountTrack(pFile, "*CONTROL_POS_SAMPLE", "*CONTROL_POS_KEY", &nPos);
        else if (P_ASEKeyIs(&Line, "*CONTROL_ROT_TRACK"))
            P_ASECountTrack(pFile, "*CONTROL_ROT_SAMPLE", nullptr, &nRot);
        else if (P_ASEKeyIs(&Line, "*CONTROL_SCALE_TRACK"))
            P_ASECountTrack(pFile, "*CONTROL_SCALE_SAMPLE", nullptr, &nScale);
        else
            P_ASESkipIfBlock(&Line, pFile);
    }

    // A count of 0 may leave its array null. That is why the test below treats a null array as a
    // failure only when its count is above 0.
    pAnim->pPos = static_cast<VX_ASE_SAMPLE_TYPE*>(P_AllocArray(sizeof(VX_ASE_SAMPLE_TYPE), nPos));
    pAnim->pRot = static_cast<VX_ASE_ROT_SAMPLE_TYPE*>(P_AllocArray(sizeof(VX_ASE_ROT_SAMPLE_TYPE), nRot));
    pAnim->pScale = static_cast<VX_ASE_SAMPLE_TYPE*>(P_AllocArray(sizeof(VX_ASE_SAMPLE_TYPE), nScale));
    // If any allocation fails, every array is freed and no count is set.
    if ((nPos > 0 && !pAnim->pPos) || (nRot > 0 && !pAnim->pRot) || (nScale > 0 && !pAnim->pScale)) {
        P_ASEFreeAnimation(pAnim);
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    pAnim->nPosCount = nPos;
    pAnim->nRotCount = nRot;
    pAnim->nScaleCount = nScale;
    pFile->Seek(static_cast<int32_t>(nStart), 0);

    // nDepth is 1 inside the animation block and 2 inside a track. For example, a block with a
    // position track and a rotation track goes 1, 2, 1, 2, 1 and then 0 at its own closing line,
    // which ends the loop.
    int32_t nDepth = 1, iPos = 0, iRot = 0, iScale = 0;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEIsClose(&Line)) {
            --nDepth;
        } else if (P_ASEKeyIs(&Line, "*CONTROL_POS_TRACK") || P_ASEKeyIs(&Line, "*CONTROL_POS_LINEAR") ||
                   P_ASEKeyIs(&Line, "*CONTROL_ROT_TRACK") || P_ASEKeyIs(&Line, "*CONTROL_SCALE_TRACK")) {
            ++nDepth;
        } else if (P_ASEKeyIs(&Line, "*CONTROL_POS_SAMPLE") || P_ASEKeyIs(&Line, "*CONTROL_POS_KEY")) {
            // The index guards keep the second pass inside the arrays sized by the first.
            if (iPos < nPos) {
                VX_ASE_SAMPLE_TYPE* pSample = &pAnim->pPos[iPos++];
                // Token 1 is the tick. The sample's coordinates go through a vector because
                // P_ASEReadTriple writes a vector type, and they are copied back after the read.
                pSample->nTick = P_ASETokenInt(&Line, 1);
                VX_ASE_VECTOR_TYPE v{pSample->x, pSample->y, pSample->z};
                P_ASEReadTriple(&Line, 1, &v);
                pSample->x = v.x, pSample->y = v.y, pSample->z = v.z;
            }
        } else if (P_ASEKeyIs(&Line, "*CONTROL_ROT_SAMPLE")) {
            if (iRot < nRot) {
                VX_ASE_ROT_SAMPLE_TYPE* pSample = &pAnim->pRot[iRot++];
                pSample->nTick = P_ASETokenInt(&Line, 1);
                VX_ASE_VECTOR_TYPE v{pSample->x, pSample->y, pSample->z};
                // The rotation axis is read into v and the angle straight into the sample.
                P_ASEReadAxisAngle(&Line, 1, &v, &pSample->fAngle);
                pSample->x = v.x, pSample->y = v.y, pSample->z = v.z;
            }
        } else if (P_ASEKeyIs(&Line, "*CONTROL_SCALE_SAMPLE")) {
            if (iScale < nScale) {
                VX_ASE_SAMPLE_TYPE* pSample = &pAnim->pScale[iScale++];
                pSample->nTick = P_ASETokenInt(&Line, 1);
                VX_ASE_VECTOR_TYPE v{pSample->x, pSample->y, pSample->z};
                P_ASEReadTriple(&Line, 1, &v);
                pSample->x = v.x, pSample->y = v.y, pSample->z = v.z;
            }
        } else {
            // Lines such as "*NODE_NAME", already read in the first pass, arrive here in the
            // second and are passed to P_ASESkipIfBlock.
            P_ASESkipIfBlock(&Line, pFile);
        }
        if (nDepth <= 0) break;
    }
    // The result is OK even if the file ended before the closing line.
    return VXC_RESULT_OK;
}

// Only bad data from a nested reader, as judged by P_ASEIsFatal, stops the object. Out of memory
// in the mesh or the animation leaves that part empty, and reading goes on.
int P_ASEReadGeomObject(VX_ASE_OBJECT_TYPE* pObject, CASEText* pFile) {
    if (!pObject || !pFile) return VXC_RESULT_BAD_PARAMS;
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        int nResult = VXC_RESULT_OK;
        if (P_ASEKeyIs(&Line, "}")) return VXC_RESULT_OK;
        if (P_ASEKeyIs(&Line, "*NODE_TM"))
            nResult = P_ASEReadNodeTM(&pObject->NodeTM, pFile);
        else if (P_ASEKeyIs(&Line, "*MESH"))
            nResult = P_ASEReadMesh(&pObject->Mesh, pFile);
        else if (P_ASEKeyIs(&Line, "*TM_ANIMATION"))
            nResult = P_ASEReadTMAnimation(&pObject->Anim, pFile);
        else if (P_ASEKeyIs(&Line, "*NODE_NAME"))
            P_ASEReadText(&Line, 0, pObject->szName);
        else if (P_ASEKeyIs(&Line, "*NODE_PARENT"))
            P_ASEReadText(&Line, 0, pObject->szParent);
        else if (Line.nTokens == 2 && P_ASEKeyIs(&Line, "*PROP_MOTIONBLUR"))
            P_ASEReadFlag(&Line, &pObject->bMotionBlur);
        else if (Line.nTokens == 2 && P_ASEKeyIs(&Line, "*PROP_CASTSHADOW"))
            P_ASEReadFlag(&Line, &pObject->bCastShadow);
        else if (Line.nTokens == 2 && P_ASEKeyIs(&Line, "*PROP_RECVSHADOW"))
            P_ASEReadFlag(&Line, &pObject->bRecvShadow);
        else if (Line.nTokens == 2 && P_ASEKeyIs(&Line, "*MATERIAL_REF"))
            pObject->nMaterialRef = P_ASETokenInt(&Line, 1);
        else
            P_ASESkipIfBlock(&Line, pFile);
        // On a fatal result the rest of the object's block is left unread.
        if (P_ASEIsFatal(nResult)) return nResult;
    }
    return VXC_RESULT_OK;
}

// The results of the nested readers are not checked, so the helper keeps whatever each of them
// managed to read.
void P_ASEReadHelperObject(VX_ASE_HELPER_TYPE* pHelper, CASEText* pFile) {
    if (!pHelper || !pFile) return;
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEKeyIs(&Line, "}")) return;
        if (P_ASEKeyIs(&Line, "*NODE_TM"))
            P_ASEReadNodeTM(&pHelper->NodeTM, pFile);
        else if (P_ASEKeyIs(&Line, "*TM_ANIMATION"))
            P_ASEReadTMAnimation(&pHelper->Anim, pFile);
        else if (P_ASEKeyIs(&Line, "*NODE_NAME"))
            P_ASEReadText(&Line, 0, pHelper->szName);
        else if (P_ASEKeyIs(&Line, "*NODE_PARENT"))
            P_ASEReadText(&Line, 0, pHelper->szParent);
        else if (P_ASEKeyIs(&Line, "*HELPER_CLASS"))
            P_ASEReadText(&Line, 0, pHelper->szClass);
        else if (Line.nTokens == 4 && P_ASEKeyIs(&Line, "*BOUNDINGBOX_MIN"))
            P_ASEReadTriple(&Line, 0, &pHelper->vBoxMin);
        else if (Line.nTokens == 4 && P_ASEKeyIs(&Line, "*BOUNDINGBOX_MAX"))
            P_ASEReadTriple(&Line, 0, &pHelper->vBoxMax);
        else
            P_ASESkipIfBlock(&Line, pFile);
    }
}

// A group is read in two passes. The first pass counts its helper and geometry blocks, skipping
// each one whole. The second pass reads them into arrays of exactly those sizes.
int P_ASEReadGroup(VX_ASE_GROUP_TYPE* pGroup, CASEText* pFile) {
    if (!pGroup || !pFile) return VXC_RESULT_BAD_PARAMS;
    uint64_t nStart = pFile->GetSeek();

    int32_t nHelpers = 0, nObjects = 0;
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEKeyIs(&Line, "}")) break;
        if (P_ASEKeyIs(&Line, "*HELPEROBJECT")) {
            ++nHelpers;
            P_ASESkipBlock(pFile);
        } else if (P_ASEKeyIs(&Line, "*GEOMOBJECT")) {
            ++nObjects;
            P_ASESkipBlock(pFile);
        } else {
            P_ASESkipIfBlock(&Line, pFile);
        }
    }

    pGroup->pHelpers = static_cast<VX_ASE_HELPER_TYPE*>(P_AllocArray(sizeof(VX_ASE_HELPER_TYPE), nHelpers));
    pGroup->pObjects = static_cast<VX_ASE_OBJECT_TYPE*>(P_AllocArray(sizeof(VX_ASE_OBJECT_TYPE), nObjects));
    // On a failed allocation the group is freed, its counts are not set, and the file is left past
    // the group's closing line.
    if ((nHelpers > 0 && !pGroup->pHelpers) || (nObjects > 0 && !pGroup->pObjects)) {
        P_ASEFreeGroup(pGroup);
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    pGroup->nHelperCount = nHelpers;
    pGroup->nObjectCount = nObjects;
    pFile->Seek(static_cast<int32_t>(nStart), 0);

    int32_t iHelper = 0, iObject = 0;
    while (P_ASEReadLine(pFile, &Line)) {
        if (P_ASEKeyIs(&Line, "}")) break;
        // A block found beyond its counted size falls to P_ASESkipIfBlock and is skipped whole.
        if (P_ASEKeyIs(&Line, "*HELPEROBJECT") && iHelper < nHelpers) {
            P_ASEReadHelperObject(&pGroup->pHelpers[iHelper++], pFile);
        } else if (P_ASEKeyIs(&Line, "*GEOMOBJECT") && iObject < nObjects) {
            int nResult = P_ASEReadGeomObject(&pGroup->pObjects[iObject++], pFile);
            // A fatal result returns at once. The group keeps the entries read so far, and the
            // rest of its block is left unread.
            if (P_ASEIsFatal(nResult)) return nResult;
        } else {
            P_ASESkipIfBlock(&Line, pFile);
        }
    }
    return VXC_RESULT_OK;
}

// The light and camera wrappers differ only in the settings key and in the per-key reader they
// pass on.
int P_ASEReadLightAnimation(VX_ASE_LIGHT_TYPE* pLight, CASEText* pFile) {
    if (!pLight || !pFile) return VXC_RESULT_BAD_PARAMS;
    return P_ASEReadSettingsList(pFile, "*LIGHT_SETTINGS", &pLight->nSettingsCount, &pLight->pSettings,
                                 P_ASELightSettingsKey);
}

int P_ASEReadCameraAnimation(VX_ASE_CAMERA_TYPE* pCamera, CASEText* pFile) {
    if (!pCamera || !pFile) return VXC_RESULT_BAD_PARAMS;
    return P_ASEReadSettingsList(pFile, "*CAMERA_SETTINGS", &pCamera->nSettingsCount, &pCamera->pSettings,
                                 P_ASECameraSettingsKey);
}

namespace {

// The light's own keys (the ones the light reader does not share with the camera reader).
bool P_ASELightKey(P_ASE_LINE_TYPE* pLine, VX_ASE_LIGHT_TYPE* pLight) {
    // "*LIGHT_TYPE" and "*LIGHT_SPOTSHAPE" are taken at any token count. "*LIGHT_COLOR" needs four
    // tokens, and every key after the check below needs exactly two.
    if (P_ASEKeyIs(pLine, "*LIGHT_TYPE")) {
        P_ASEReadText(pLine, 0, pLight->szType);
        return true;
    }
    if (P_ASEKeyIs(pLine, "*LIGHT_SPOTSHAPE")) {
        P_ASEReadText(pLine, 0, pLight->szSpotShape);
        return true;
    }
    if (pLine->nTokens == 4 && P_ASEKeyIs(pLine, "*LIGHT_COLOR")) {
        P_ASEReadTriple(pLine, 0, &pLight->vColor);
        return true;
    }
    if (pLine->nTokens != 2) return false;
    if (P_ASEKeyIs(pLine, "*LIGHT_SHADOWS")) {
        // Only "On": a shadow kind's name is no yes.
        pLight->bShadows = P_ASETokenIs(pLine, 1, "On");
        return true;
    }
    // Each flag key maps to a member pointer of the light. The first key that matches sets its
    // flag and ends the search.
    static const struct {
        const char* szKey;
        bool VX_ASE_LIGHT_TYPE::*pFlag;
    } s_aFlags[] = {{"*LIGHT_USELIGHT", &VX_ASE_LIGHT_TYPE::bUseLight},
                    {"*LIGHT_USEGLOBAL", &VX_ASE_LIGHT_TYPE::bUseGlobal},
                    {"*LIGHT_ABSMAPBIAS", &VX_ASE_LIGHT_TYPE::bAbsMapBias},
                    {"*LIGHT_OVERSHOOT", &VX_ASE_LIGHT_TYPE::bOvershoot}};
    for (const auto& f : s_aFlags) {
        if (P_ASEKeyIs(pLine, f.szKey)) {
            P_ASEReadFlag(pLine, &(pLight->*f.pFlag));
            return true;
        }
    }
    if (P_ASEKeyIs(pLine, "*TIMEVALUE")) {
        P_ASEReadInt(pLine, 0, &pLight->nTimeValue);
        return true;
    }
    if (P_ASEKeyIs(pLine, "*LIGHT_MAPSIZE")) {
        P_ASEReadInt(pLine, 0, &pLight->nMapSize);
        return true;
    }
    // Decimal keys work the same way: the first match reads one float into the member it names.
    static const struct {
        const char* szKey;
        float VX_ASE_LIGHT_TYPE::*pValue;
    } s_aDecimals[] = {{"*LIGHT_INTENS", &VX_ASE_LIGHT_TYPE::fIntensity}, {"*LIGHT_ASPECT", &VX_ASE_LIGHT_TYPE::fAspect},
                       {"*LIGHT_HOTSPOT", &VX_ASE_LIGHT_TYPE::fHotspot},  {"*LIGHT_FALLOFF", &VX_ASE_LIGHT_TYPE::fFalloff},
                       {"*LIGHT_TDIST", &VX_ASE_LIGHT_TYPE::fTargetDist}, {"*LIGHT_MAPBIAS", &VX_ASE_LIGHT_TYPE::fMapBias},
                       {"*LIGHT_MAPRANGE", &VX_ASE_LIGHT_TYPE::fMapRange}, {"*LIGHT_RAYBIAS", &VX_ASE_LIGHT_TYPE::fRayBias}};
    for (const auto& d : s_aDecimals) {
        if (P_ASEKeyIs(pLine, d.szKey)) {
            P_ASEReadFloat(pLine, 0, &(pLight->*d.pValue));
            return true;
        }
    }
    // False sends the line back to the block reader, which skips it.
    return false;
}

// The camera's own keys.
bool P_ASECameraKey(P_ASE_LINE_TYPE* pLine, VX_ASE_CAMERA_TYPE* pCamera) {
    // "*CAMERA_TYPE" is taken at any token count, and all the other keys need exactly two tokens.
    if (P_ASEKeyIs(pLine, "*CAMERA_TYPE")) {
        P_ASEReadText(pLine, 0, pCamera->szType);
        return true;
    }
    if (pLine->nTokens != 2) return false;
    if (P_ASEKeyIs(pLine, "*TIMEVALUE")) {
        P_ASEReadInt(pLine, 0, &pCamera->nTimeValue);
        return true;
    }
    static const struct {
        const char* szKey;
        float VX_ASE_CAMERA_TYPE::*pValue;
    } s_aDecimals[] = {{"*CAMERA_NEAR", &VX_ASE_CAMERA_TYPE::fNear},
                       {"*CAMERA_FAR", &VX_ASE_CAMERA_TYPE::fFar},
                       {"*CAMERA_FOV", &VX_ASE_CAMERA_TYPE::fFOV},
                       {"*CAMERA_TDIST", &VX_ASE_CAMERA_TYPE::fTargetDist}};
    for (const auto& d : s_aDecimals) {
        if (P_ASEKeyIs(pLine, d.szKey)) {
            P_ASEReadFloat(pLine, 0, &(pCamera->*d.pValue));
            return true;
        }
    }
    return false;
}

// The block of a light or a camera: its settings block (whose keys are read into the record itself),
// its settings list, its node and target transforms and animations, and its own keys. A failure of a
// nested reader is passed up at once.
template <typename T>
int P_ASEReadLensObject(T* pObject, CASEText* pFile, const char* szSettingsKey, const char* szAnimationKey,
                        int (*fnAnimation)(T*, CASEText*), bool (*fnKey)(P_ASE_LINE_TYPE*, T*)) {
    // The settings key only raises nDepth, so the lines inside that block reach fnKey and are
    // stored into the object's own fields. Its closing line lowers the depth again. For example,
    // an object holding one settings block goes 1, 2, 1 and then returns at 0.
    if (!pObject || !pFile) return VXC_RESULT_BAD_PARAMS;
    int32_t nDepth = 1;
    P_ASE_LINE_TYPE Line;
    while (P_ASEReadLine(pFile, &Line)) {
        int nResult = VXC_RESULT_OK;
        if (P_ASEKeyIs(&Line, "}")) {
            if (--nDepth <= 0) return VXC_RESULT_OK;
        } else if (P_ASEKeyIs(&Line, szSettingsKey)) {
            ++nDepth;
        } else if (P_ASEKeyIs(&Line, szAnimationKey)) {
            nResult = fnAnimation(pObject, pFile);
        } else if (P_ASEKeyIs(&Line, "*NODE_TM")) {
            // The choice between the node and the target is made by the node name inside the
            // block, not by the order of the blocks.
            nResult = P_ASEReadNodeTMChoice(pFile, &pObject->NodeTM, &pObject->TargetTM);
        } else if (P_ASEKeyIs(&Line, "*TM_ANIMATION")) {
            nResult = P_ASEReadAnimChoice(pFile, &pObject->Anim, &pObject->TargetAnim);
        } else if (!fnKey(&Line, pObject)) {
            P_ASESkipIfBlock(&Line, pFile);
        }
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    return VXC_RESULT_OK;
}

}  // namespace

// The light reader is the shared reader, set up with the light's keys and the light's animation
// reader.
int P_ASEReadLightObject(VX_ASE_LIGHT_TYPE* pLight, CASEText* pFile) {
    return P_ASEReadLensObject(pLight, pFile, "*LIGHT_SETTINGS", "*LIGHT_ANIMATION", P_ASEReadLightAnimation,
                               P_ASELightKey);
}

// The camera reader is the shared reader, set up with the camera's keys and the camera's animation
// reader.
int P_ASEReadCameraObject(VX_ASE_CAMERA_TYPE* pCamera, CASEText* pFile) {
    return P_ASEReadLensObject(pCamera, pFile, "*CAMERA_SETTINGS", "*CAMERA_ANIMATION", P_ASEReadCameraAnimation,
                               P_ASECameraKey);
}
