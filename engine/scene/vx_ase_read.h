// Engine-internal: the lexical layer and the block readers of the ASE reader, shared by vx_ase.cpp
// (file record, passes, materials) and vx_ase_objects.cpp (objects, groups, lights, cameras).
#ifndef VX_ASE_READ_H
#define VX_ASE_READ_H

#include <cstdio>
#include <cstring>

#include "engine/scene/vx_binfile.h"
#include "engine/scene/vx_ase.h"

// Longest line the reader takes (the buffer holds it and its terminator); a longer line is dropped whole.
constexpr int P_ASE_LINE_SIZE = 1024;

// The export read through a large block, as a text-mode stream would read it: a carriage return before a
// line feed reads as the line feed; positions are byte offsets in the file. The passes run over the file
// through the block: a line is always whole in it, and a seek within it reads nothing.
class CASEText {
public:
    CASEText() = default;
    ~CASEText();
    CASEText(const CASEText&) = delete;
    CASEText& operator=(const CASEText&) = delete;

    // 1; 23 when the file cannot be opened; 17 when the block cannot be had.
    int Load(const char* szPath);

    // The end-of-file indicator: set by a read that found the end, cleared by a seek.
    bool IsEOF() const { return m_bEOF; }
    // Origin 0 start, 1 current position, 2 end; false (and no move) for a position before the start.
    bool Seek(int32_t nOffset, int32_t nOrigin);
    bool Rewind() { return Seek(0, 0); }
    uint64_t GetSeek() const { return m_nPos; }

    // Reads one line (at most nSize - 1 characters, nSize at most P_ASE_LINE_SIZE) without its line feed
    // and terminates it; returns its length. A carriage return followed by anything but a line feed ends
    // the line and stays in it.
    uint64_t ReadStringLine(char* szBuffer, uint64_t nSize);

    // Passes over whole lines whose first token fnWanted turns down, and over blank lines, without
    // copying them; stops at the start of a line it wants or of one it cannot judge here (a lone carriage
    // return, a NUL, a line longer than a line record takes, the end of the text), which P_ASEReadLine
    // then reads as usual.
    void SkipLines(bool (*fnWanted)(const char* pKey, int32_t nLength));

private:
    // Makes the block hold the bytes from the position on: at least nWant of them, or all that are left.
    void M_Ensure(uint64_t nWant);
    uint64_t M_ReadLineSlowly(char* szBuffer, uint64_t nSize);

    FILE* m_pStream = nullptr;
    char* m_pBlock = nullptr;
    uint64_t m_nFileSize = 0;
    uint64_t m_nBase = 0;  // file offset of the block's first byte
    uint64_t m_nFill = 0;  // bytes the block holds
    uint64_t m_nPos = 0;
    bool m_bEOF = false;
};

// Most tokens a line can hold: one character and one separator each.
constexpr int P_ASE_MAX_TOKENS = P_ASE_LINE_SIZE / 2;

// One line of the file with its tokens (runs of characters other than blank, tab, carriage return and
// line feed). Every reader keeps its own, as nested readers read on.
struct P_ASE_LINE_TYPE {
    P_ASE_LINE_TYPE();
    P_ASE_LINE_TYPE(const P_ASE_LINE_TYPE&) = delete;
    P_ASE_LINE_TYPE& operator=(const P_ASE_LINE_TYPE&) = delete;

    char szText[P_ASE_LINE_SIZE];
    // Room for the tokens with their terminators: token i starts at aStart[i] (see P_ASEToken).
    char szTokens[P_ASE_LINE_SIZE];
    int16_t aStart[P_ASE_MAX_TOKENS];
    int16_t aLength[P_ASE_MAX_TOKENS];
    // Where the text stops (its first terminator).
    int32_t nTextEnd;
    int32_t nTokens;
};

// Reads the next line that has a token 0; false at the end of the file.
bool P_ASEReadLine(CASEText* pFile, P_ASE_LINE_TYPE* pLine);
// Token i of the line, "" when the line has no such token.
inline const char* P_ASEToken(P_ASE_LINE_TYPE* pLine, int32_t nIndex) {
    if (nIndex < 0 || nIndex >= pLine->nTokens) return "";
    // Made on demand: tokens never overlap, and a separator or the end follows each one.
    char* szToken = pLine->szTokens + pLine->aStart[nIndex];
    memcpy(szToken, pLine->szText + pLine->aStart[nIndex], static_cast<size_t>(pLine->aLength[nIndex]));
    szToken[pLine->aLength[nIndex]] = 0;
    return szToken;
}
// True when token i equals the text exactly.
inline bool P_ASETokenIs(P_ASE_LINE_TYPE* pLine, int32_t nIndex, const char* szText) {
    if (nIndex < 0 || nIndex >= pLine->nTokens) return false;
    const size_t nLength = strlen(szText);
    return static_cast<size_t>(pLine->aLength[nIndex]) == nLength &&
           memcmp(pLine->szText + pLine->aStart[nIndex], szText, nLength) == 0;
}
// True when token 0 equals the text exactly.
inline bool P_ASEKeyIs(P_ASE_LINE_TYPE* pLine, const char* szText) { return P_ASETokenIs(pLine, 0, szText); }
// True when the line is exactly one token "}".
bool P_ASEIsClose(P_ASE_LINE_TYPE* pLine);

// Value forms; k is the position of the token after which the value stands.
void P_ASEReadText(P_ASE_LINE_TYPE* pLine, int32_t k, char* szField);
void P_ASEReadInt(P_ASE_LINE_TYPE* pLine, int32_t k, int32_t* pValue);
void P_ASEReadFloat(P_ASE_LINE_TYPE* pLine, int32_t k, float* pValue);
void P_ASEReadTriple(P_ASE_LINE_TYPE* pLine, int32_t k, VX_ASE_VECTOR_TYPE* pValue);
void P_ASEReadAxisAngle(P_ASE_LINE_TYPE* pLine, int32_t k, VX_ASE_VECTOR_TYPE* pAxis, float* pAngle);
void P_ASEReadPoint(P_ASE_LINE_TYPE* pLine, VX_ASE_VECTOR_TYPE* pValue);
void P_ASEReadInts(P_ASE_LINE_TYPE* pLine, int32_t k, int32_t n, int32_t* pValues);
void P_ASEReadFloats(P_ASE_LINE_TYPE* pLine, int32_t k, int32_t n, float* pValues);
void P_ASEReadFlag(P_ASE_LINE_TYPE* pLine, bool* pValue);
int32_t P_ASETokenInt(P_ASE_LINE_TYPE* pLine, int32_t nIndex);
float P_ASETokenFloat(P_ASE_LINE_TYPE* pLine, int32_t nIndex);

// A texture path as the scene keeps it: the file name, dot and extension of a full path (drive,
// parent-relative, network or macro form), any other text as written; at most 63 characters into szOut.
void P_ASEFileNameOf(const char* szText, char* szOut);

// Block skipping.
void P_ASESkipBlock(CASEText* pFile);
void P_ASESkipIfBlock(P_ASE_LINE_TYPE* pLine, CASEText* pFile);

// Size check of a declared count: false when the count is negative or larger than the file could hold,
// with at least nMinBytes bytes per entry. The file position is kept.
bool P_ASEIsCountSane(CASEText* pFile, int32_t nCount, int32_t nMinBytes);

// Releasing the records' arrays (allocation and release of blocks: P_AllocArray and P_Free).
void P_ASEFreeAnimation(VX_ASE_TM_ANIMATION_TYPE* pAnim);
void P_ASEFreeMesh(VX_ASE_MESH_TYPE* pMesh);
void P_ASEFreeObject(VX_ASE_OBJECT_TYPE* pObject);
void P_ASEFreeGroup(VX_ASE_GROUP_TYPE* pGroup);
void P_ASEFreeLight(VX_ASE_LIGHT_TYPE* pLight);
void P_ASEFreeCamera(VX_ASE_CAMERA_TYPE* pCamera);

// Block readers; each starts on the line after the one that opened its block and consumes the block up
// to and including its closing line. 1 done, 3 null argument, 17 out of memory, 25 a count the file
// cannot hold.
int P_ASEReadGroup(VX_ASE_GROUP_TYPE* pGroup, CASEText* pFile);
int P_ASEReadGeomObject(VX_ASE_OBJECT_TYPE* pObject, CASEText* pFile);
void P_ASEReadHelperObject(VX_ASE_HELPER_TYPE* pHelper, CASEText* pFile);
int P_ASEReadLightObject(VX_ASE_LIGHT_TYPE* pLight, CASEText* pFile);
int P_ASEReadCameraObject(VX_ASE_CAMERA_TYPE* pCamera, CASEText* pFile);
int P_ASEReadNodeTM(VX_ASE_NODE_TM_TYPE* pNodeTM, CASEText* pFile);
int P_ASEReadMesh(VX_ASE_MESH_TYPE* pMesh, CASEText* pFile);
int P_ASEReadTMAnimation(VX_ASE_TM_ANIMATION_TYPE* pAnim, CASEText* pFile);
int P_ASEReadLightAnimation(VX_ASE_LIGHT_TYPE* pLight, CASEText* pFile);
int P_ASEReadCameraAnimation(VX_ASE_CAMERA_TYPE* pCamera, CASEText* pFile);

#endif
