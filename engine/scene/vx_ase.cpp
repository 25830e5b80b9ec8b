// ASE reader: lexical layer, value forms, block skipping, the three passes, G_LoadASE and G_FreeASE.
#include "engine/scene/vx_ase.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "core/vxc_file.h"
#include "core/vxc_filestring.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/scene/vx_ase_read.h"
#include "platform/plat_file.h"

namespace {

// Characters trimmed from a quoted text.
const char s_szQuoteTrim[] = " \t\r\n\"";

// Longest rest of line each value form takes.
constexpr int32_t P_ASE_MAX_TEXT = VX_ASE_TEXT_SIZE - 1;
// A rest of line longer than its limit leaves the field as it was. The count includes trailing
// separators, because the rest runs to the end of the text as written. Eleven characters are
// enough for any int32_t in decimal, for example -2147483648.
constexpr int32_t P_ASE_MAX_INT = 11;
constexpr int32_t P_ASE_MAX_FLOAT = 25;
constexpr int32_t P_ASE_MAX_BITMAP = 259;

// Separators of every ASE line.
bool P_ASEIsSpace(char c) {
    // The first test rejects every byte above the space character at once, so bytes of 128 and up,
    // read as unsigned, are never separators. Of the bytes below it, only tab, carriage return and
    // line feed count; other control bytes stay inside tokens.
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}

// The rest of the line after token k (from the start of token k + 1 to the end of the text, as written)
// into the buffer (P_ASE_LINE_SIZE bytes); its length, or -1 when there is none to take.
int32_t P_ASERestOfLine(P_ASE_LINE_TYPE* pLine, int32_t k, char* szBuffer) {
    szBuffer[0] = 0;
    if (pLine->nTokens == 0 || k < 0 || k > pLine->nTokens) return -1;
    // When k is the last token, or equals nTokens, the rest starts at nTextEnd and is empty
    // (length 0). Example: for "*SCENE_FIRSTFRAME 0" with k = 0 the rest starts at aStart[1] = 18,
    // and nTextEnd = 19 gives "0" with length 1.
    const int32_t nStart = k + 1 < pLine->nTokens ? pLine->aStart[k + 1] : pLine->nTextEnd;
    const int32_t nRest = pLine->nTextEnd - nStart;
    memcpy(szBuffer, pLine->szText + nStart, static_cast<size_t>(nRest));
    szBuffer[nRest] = 0;
    return nRest;
}

// Trims the separators and quotes of a quoted text in place.
void P_ASEUnquote(char* szText) {
    // Only a text whose first character is a quote is trimmed. Any other text is kept as written,
    // trailing separators included.
    if (szText[0] != '"') return;
    int32_t nLength = 0;
    G_StrTrim(szText, s_szQuoteTrim, &nLength, -1, -1);
}

// Splits the line's text (up to its first terminator) into tokens; the count of tokens.
int32_t P_ASESplit(P_ASE_LINE_TYPE* pLine) {
    // Leading separators are skipped before each token. A line of separators only gives 0 tokens,
    // with nTextEnd at its terminator. Example: "  *MATERIAL 0 {" gives starts 2, 12 and 14,
    // lengths 9, 1 and 1, and nTextEnd 15.
    const char* szText = pLine->szText;
    int32_t nTokens = 0;
    int32_t i = 0;
    for (;;) {
        while (P_ASEIsSpace(szText[i])) ++i;
        if (!szText[i]) break;
        const int32_t nStart = i;
        while (szText[i] && !P_ASEIsSpace(szText[i])) ++i;
        pLine->aStart[nTokens] = static_cast<int16_t>(nStart);
        pLine->aLength[nTokens] = static_cast<int16_t>(i - nStart);
        ++nTokens;
    }
    // nTextEnd is the index of the terminating NUL, not the end of the last token, so trailing
    // separators stay part of any rest of line.
    pLine->nTextEnd = i;
    return nTokens;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The text in memory

namespace {

// The block the export is read through; far larger than a line.
constexpr uint64_t P_ASE_BLOCK_SIZE = 1u << 20;

// The index of the first line feed or carriage return among the n bytes (or of the first NUL, when
// bStopAtNul), or n.
template <bool bStopAtNul>
uint64_t P_ASEFindStop(const char* p, uint64_t n) {
    // hasZero is nonzero exactly when some byte of w is zero. XOR with a byte repeated eight times
    // turns every byte equal to that character into zero, so one test per character covers a whole
    // word.
    constexpr uint64_t nOnes = 0x0101010101010101ull, nHighs = 0x8080808080808080ull;
    auto hasZero = [](uint64_t w) { return (w - nOnes) & ~w & nHighs; };
    auto isStop = [](char c) { return c == '\n' || c == '\r' || (bStopAtNul && c == '\0'); };
    uint64_t k = 0;
    // Eight bytes at a time while none of them stops the scan.
    for (; k + 8 <= n; k += 8) {
        uint64_t nWord;
        memcpy(&nWord, p + k, 8);
        // The word test only picks where the byte loop starts, and the byte loop then checks each
        // byte from that point. Example: with n = 20 and a line feed at index 13, the loop breaks
        // with k = 8 and the byte loop returns 13. With no stop at all, k reaches 16 and the byte
        // loop returns 20.
        if (hasZero(nWord ^ (nOnes * '\n')) | hasZero(nWord ^ (nOnes * '\r')) | (bStopAtNul ? hasZero(nWord) : 0))
            break;
    }
    while (k < n && !isStop(p[k])) ++k;
    return k;
}

}  // namespace

CASEText::~CASEText() {
    // Load can leave an open stream without a block when the allocation fails; the destructor
    // handles either part alone.
    delete[] m_pBlock;
    if (m_pStream) fclose(m_pStream);
}

int CASEText::Load(const char* szPath) {
    m_pStream = G_PlatOpenFile(szPath, "rb");
    if (!m_pStream) return VXC_RESULT_LOAD_FAILED;
    // The stream is left at its end here. That does no harm: with an empty block, the first
    // M_Ensure takes its seek branch and moves to m_nPos first. If seeking to the end fails,
    // m_nFileSize is left as it was.
    if (fseeko(m_pStream, 0, SEEK_END) == 0) {
        const off_t nEnd = ftello(m_pStream);
        m_nFileSize = nEnd > 0 ? static_cast<uint64_t>(nEnd) : 0;
    }
    m_pBlock = new (std::nothrow) char[P_ASE_BLOCK_SIZE];
    if (!m_pBlock) return VXC_RESULT_OUT_OF_MEMORY;
    m_nBase = m_nFill = m_nPos = 0;
    m_bEOF = false;
    return VXC_RESULT_OK;
}

// Origins 0, 1 and 2 count from the start, from the current position and from the end. Only the
// logical position moves and no I/O happens; a position past the end is allowed, and the next
// M_Ensure finds nothing there to read.
bool CASEText::Seek(int32_t nOffset, int32_t nOrigin) {
    int64_t nBase;
    switch (nOrigin) {
        case 0: nBase = 0; break;
        case 1: nBase = static_cast<int64_t>(m_nPos); break;
        case 2: nBase = static_cast<int64_t>(m_nFileSize); break;
        default: return false;
    }
    if (nBase + nOffset < 0) return false;
    m_nPos = static_cast<uint64_t>(nBase + nOffset);
    m_bEOF = false;
    return true;
}

// Makes the nWant bytes from m_nPos present in the block, as far as the file has them. Near the
// end of the file the first test cannot hold, so each call moves the tail to the front and reads
// nothing more. The result stays correct.
void CASEText::M_Ensure(uint64_t nWant) {
    if (m_nPos >= m_nBase && m_nPos + nWant <= m_nBase + m_nFill) return;
    uint64_t nKeep = 0;
    if (m_nPos >= m_nBase && m_nPos < m_nBase + m_nFill) {
        // The bytes still ahead move to the front; the rest of the block is read after them.
        nKeep = m_nBase + m_nFill - m_nPos;
        memmove(m_pBlock, m_pBlock + (m_nPos - m_nBase), nKeep);
    } else if (fseeko(m_pStream, static_cast<off_t>(m_nPos), SEEK_SET) != 0) {
        // When the seek fails, the block is left empty at m_nPos, so the readers see no data there
        // and report the end of the file.
        m_nBase = m_nPos;
        m_nFill = 0;
        return;
    }
    m_nBase = m_nPos;
    m_nFill = nKeep + fread(m_pBlock + nKeep, 1, P_ASE_BLOCK_SIZE - nKeep, m_pStream);
}

// Needs a prior M_Ensure, so that every byte this loop may read and the one it peeks at lies
// inside the block.
uint64_t CASEText::M_ReadLineSlowly(char* szBuffer, uint64_t nSize) {
    // The whole line and the byte after it are in the block (or the file ends before).
    const uint64_t nEnd = m_nBase + m_nFill;
    auto At = [this](uint64_t nPos) { return m_pBlock[nPos - m_nBase]; };
    uint64_t nLength = 0;
    while (nLength + 1 < nSize) {
        if (m_nPos >= nEnd) {
            m_bEOF = true;
            break;
        }
        const char c = At(m_nPos++);
        if (c == '\n') break;
        // A carriage return at the very end of the data is stored as text, and the next pass of
        // the loop sets the end-of-file flag.
        if (c == '\r' && m_nPos < nEnd && At(m_nPos) == '\n') {
            ++m_nPos;  // a carriage return and line feed read as the line feed
            break;
        }
        // A lone carriage return is stored, and the loop stops only on the following byte, which
        // is given back. The carriage return therefore stays as the last character of the result,
        // where P_ASEReadPiece strips it.
        if (nLength > 0 && szBuffer[nLength - 1] == '\r') {
            // The byte after a lone carriage return starts the next line.
            --m_nPos;
            break;
        }
        szBuffer[nLength++] = c;
    }
    szBuffer[nLength] = '\0';
    return nLength;
}

uint64_t CASEText::ReadStringLine(char* szBuffer, uint64_t nSize) {
    if (nSize == 0 || !szBuffer) return 0;
    // At most nSize - 1 characters are copied, which leaves room for the terminator. The M_Ensure
    // request also covers the byte that may follow a carriage return.
    if (nSize > P_ASE_LINE_SIZE) nSize = P_ASE_LINE_SIZE;
    M_Ensure(nSize + 1);
    // The usual line: found up to its line feed (alone or after a carriage return), then copied. A lone
    // carriage return, a full buffer or the end of the text take the byte-by-byte way from the start.
    const uint64_t nLeft = m_nPos >= m_nBase && m_nPos < m_nBase + m_nFill ? m_nBase + m_nFill - m_nPos : 0;
    const uint64_t nWindow = nLeft < nSize - 1 ? nLeft : nSize - 1;
    const char* pStart = m_pBlock + (m_nPos - m_nBase);
    // The fast path does not stop at NUL bytes; they are copied, and the tokenizer later ends the
    // text at the first one.
    const uint64_t k = P_ASEFindStop<false>(pStart, nWindow);
    memcpy(szBuffer, pStart, k);
    if (k < nWindow) {
        if (pStart[k] == '\n') {
            szBuffer[k] = '\0';
            m_nPos += k + 1;
            return k;
        }
        // The line feed may lie one byte past the window, because the window holds at most nSize -
        // 1 bytes. Checking against nLeft still finds it. Example: "ab\r\ncd" gives "ab", returns
        // 2 and advances m_nPos by 4.
        if (k + 1 < nLeft && pStart[k + 1] == '\n') {
            szBuffer[k] = '\0';
            m_nPos += k + 2;
            return k;
        }
    }
    // The slow path restarts from the unchanged m_nPos and overwrites what the fast path copied.
    // Only the slow path sets the end-of-file flag, for example for a last line without a line
    // end.
    return M_ReadLineSlowly(szBuffer, nSize);
}

// Passes over whole lines whose first word fnWanted rejects, and stops before a wanted line
// without reading it, so the next P_ASEReadLine gets that line. Any unusual line is left for
// P_ASEReadLine, which handles every case: no line end within a line record, a NUL, a lone
// carriage return, or the end of the data.
void CASEText::SkipLines(bool (*fnWanted)(const char* pKey, int32_t nLength)) {
    for (;;) {
        M_Ensure(P_ASE_LINE_SIZE + 1);
        if (m_nPos < m_nBase || m_nPos >= m_nBase + m_nFill) return;
        const uint64_t nLeft = m_nBase + m_nFill - m_nPos;
        const char* pLine = m_pBlock + (m_nPos - m_nBase);
        // The line's end within what a line record takes: a line feed, or a carriage return and line feed.
        const uint64_t nWindow = nLeft < P_ASE_LINE_SIZE - 1 ? nLeft : P_ASE_LINE_SIZE - 1;
        const uint64_t k = P_ASEFindStop<true>(pLine, nWindow);
        if (k == nWindow || pLine[k] == '\0') return;
        uint64_t nNext = k + 1;
        if (pLine[k] == '\r') {
            if (k + 1 >= nLeft || pLine[k + 1] != '\n') return;
            nNext = k + 2;
        }
        uint64_t nKey = 0;
        while (nKey < k && (pLine[nKey] == ' ' || pLine[nKey] == '\t')) ++nKey;
        uint64_t nKeyEnd = nKey;
        while (nKeyEnd < k && pLine[nKeyEnd] != ' ' && pLine[nKeyEnd] != '\t') ++nKeyEnd;
        if (nKeyEnd > nKey && fnWanted(pLine + nKey, static_cast<int32_t>(nKeyEnd - nKey))) return;
        m_nPos += nNext;
    }
}

// ---------------------------------------------------------------------------------------------------
// Lines and tokens

P_ASE_LINE_TYPE::P_ASE_LINE_TYPE() : nTextEnd(0), nTokens(0) {
    szText[0] = 0;
    szTokens[0] = 0;
}

namespace {

// Reads up to the end of the current line (a filled buffer may stop short of it); true when the line ended
// there: a line feed, a carriage return that ends the line, or the end of the file.
bool P_ASEReadPiece(CASEText* pFile, char* szBuffer, int32_t* pLength) {
    *pLength = static_cast<int32_t>(pFile->ReadStringLine(szBuffer, P_ASE_LINE_SIZE));
    // A piece shorter than a full buffer means the reader met a line end or the end of the file. A
    // full piece ended the line only when its last byte is a stored lone carriage return. The
    // first test short-circuits, so an empty piece never reads before the buffer.
    const bool bEnded = *pLength < P_ASE_LINE_SIZE - 1 || szBuffer[*pLength - 1] == '\r' || pFile->IsEOF();
    // A carriage return that ends the line is part of its line end, whatever the file's mode.
    if (*pLength > 0 && szBuffer[*pLength - 1] == '\r') szBuffer[--*pLength] = 0;
    return bEnded;
}

}  // namespace

// Loops until a line with at least one token is found. It returns false only when the end-of-file
// flag was already set before a read, so the last line, read as the flag was set, is still
// returned. Its tokens are cleared first, so a false return leaves an empty line record.
bool P_ASEReadLine(CASEText* pFile, P_ASE_LINE_TYPE* pLine) {
    for (;;) {
        pLine->nTokens = 0;
        pLine->nTextEnd = 0;
        if (pFile->IsEOF()) return false;
        int32_t nLength = 0;
        if (!P_ASEReadPiece(pFile, pLine->szText, &nLength)) {
            // More follows: a line longer than the buffer is dropped whole, its rest included.
            char szRest[P_ASE_LINE_SIZE];
            int32_t nRest = 0;
            bool bOverlong = false, bEnded = false;
            while (!bEnded) {
                bEnded = P_ASEReadPiece(pFile, szRest, &nRest);
                // A line that exactly fills the buffer, followed by its line end, yields an empty
                // rest and is kept. Any characters after a full buffer drop the whole line.
                bOverlong = bOverlong || nRest > 0;
            }
            if (bOverlong) continue;
        }
        if (nLength <= 0) continue;
        const int32_t nTokens = P_ASESplit(pLine);
        if (nTokens == 0) continue;
        pLine->nTokens = nTokens;
        return true;
    }
}

// Only a line holding the single token "}" closes a block; a "}" after other tokens does not.
bool P_ASEIsClose(P_ASE_LINE_TYPE* pLine) { return pLine->nTokens == 1 && P_ASEKeyIs(pLine, "}"); }

// ---------------------------------------------------------------------------------------------------
// Value forms

void P_ASEReadText(P_ASE_LINE_TYPE* pLine, int32_t k, char* szField) {
    char szRest[P_ASE_LINE_SIZE];
    int32_t nLength = P_ASERestOfLine(pLine, k, szRest);
    // No rest, or one longer than P_ASE_MAX_TEXT, leaves the field as it was.
    if (nLength < 0 || nLength > P_ASE_MAX_TEXT) return;
    P_ASEUnquote(szRest);
    G_StrCopy(szRest, szField, P_ASE_MAX_TEXT);
}

void P_ASEReadInt(P_ASE_LINE_TYPE* pLine, int32_t k, int32_t* pValue) {
    char szRest[P_ASE_LINE_SIZE];
    int32_t nLength = P_ASERestOfLine(pLine, k, szRest);
    // Example: "*MATERIAL_COUNT 2" gives the rest "2". A value followed by other words or trailing
    // separators counts them towards the 11-character limit.
    if (nLength < 0 || nLength > P_ASE_MAX_INT) return;
    G_StrToSInt(szRest, pValue);
}

void P_ASEReadFloat(P_ASE_LINE_TYPE* pLine, int32_t k, float* pValue) {
    char szRest[P_ASE_LINE_SIZE];
    int32_t nLength = P_ASERestOfLine(pLine, k, szRest);
    if (nLength < 0 || nLength > P_ASE_MAX_FLOAT) return;
    G_StrToFloat(szRest, pValue);
}

// Returns 0 unless G_StrToSInt stores a value.
int32_t P_ASETokenInt(P_ASE_LINE_TYPE* pLine, int32_t nIndex) {
    int32_t nValue = 0;
    G_StrToSInt(P_ASEToken(pLine, nIndex), &nValue);
    return nValue;
}

float P_ASETokenFloat(P_ASE_LINE_TYPE* pLine, int32_t nIndex) {
    float fValue = 0.0f;
    G_StrToFloat(P_ASEToken(pLine, nIndex), &fValue);
    return fValue;
}

void P_ASEReadFloats(P_ASE_LINE_TYPE* pLine, int32_t k, int32_t n, float* pValues) {
    // Values whose tokens are missing keep what the caller put in pValues. The two readers below
    // rely on this, because they fill pValues with the record's current values first.
    if (pLine->nTokens < k + n) return;
    for (int32_t i = 0; i < n; ++i)
        if (k + 1 + i < pLine->nTokens) pValues[i] = P_ASETokenFloat(pLine, k + 1 + i);
}

void P_ASEReadInts(P_ASE_LINE_TYPE* pLine, int32_t k, int32_t n, int32_t* pValues) {
    if (pLine->nTokens < k + n) return;
    for (int32_t i = 0; i < n; ++i)
        if (k + 1 + i < pLine->nTokens) pValues[i] = P_ASETokenInt(pLine, k + 1 + i);
}

void P_ASEReadTriple(P_ASE_LINE_TYPE* pLine, int32_t k, VX_ASE_VECTOR_TYPE* pValue) {
    // Fewer than k + 3 tokens give the zero vector. Example: "*MATERIAL_DIFFUSE 0.5 0.5 0.5" has 4
    // tokens and with k = 0 gives (0.5, 0.5, 0.5).
    if (pLine->nTokens < k + 3) {
        *pValue = VX_ASE_VECTOR_TYPE{0.0f, 0.0f, 0.0f};
        return;
    }
    float aValues[3] = {pValue->x, pValue->y, pValue->z};
    P_ASEReadFloats(pLine, k, 3, aValues);
    *pValue = VX_ASE_VECTOR_TYPE{aValues[0], aValues[1], aValues[2]};
}

void P_ASEReadAxisAngle(P_ASE_LINE_TYPE* pLine, int32_t k, VX_ASE_VECTOR_TYPE* pAxis, float* pAngle) {
    // A short line sets the axis to zero and the angle to 1.0, not to zero.
    if (pLine->nTokens < k + 4) {
        *pAxis = VX_ASE_VECTOR_TYPE{0.0f, 0.0f, 0.0f};
        *pAngle = 1.0f;
        return;
    }
    float aValues[4] = {pAxis->x, pAxis->y, pAxis->z, *pAngle};
    P_ASEReadFloats(pLine, k, 4, aValues);
    *pAxis = VX_ASE_VECTOR_TYPE{aValues[0], aValues[1], aValues[2]};
    *pAngle = aValues[3];
}

void P_ASEReadPoint(P_ASE_LINE_TYPE* pLine, VX_ASE_VECTOR_TYPE* pValue) {
    // Only a line of exactly five tokens is read: the first two are passed over and tokens 2 to 4
    // give x, y and z, as in "*MESH_VERTEX 0 1.0 2.0 3.0". Any other count gives the zero vector.
    if (pLine->nTokens != 5) {
        *pValue = VX_ASE_VECTOR_TYPE{0.0f, 0.0f, 0.0f};
        return;
    }
    *pValue = VX_ASE_VECTOR_TYPE{P_ASETokenFloat(pLine, 2), P_ASETokenFloat(pLine, 3), P_ASETokenFloat(pLine, 4)};
}

void P_ASEReadFlag(P_ASE_LINE_TYPE* pLine, bool* pValue) {
    // The flag is false unless G_StrToBool stores true for token 1.
    bool bValue = false;
    G_StrToBool(P_ASEToken(pLine, 1), &bValue);
    *pValue = bValue;
}

void P_ASEFileNameOf(const char* szText, char* szOut) {
    if (G_IsFileStringValid(szText)) {
        FILE_STRING_PARSE_TYPE Parse;
        if (G_ParseFileString(szText, &Parse) == VXC_RESULT_OK) {
            // The buffer holds both parts, the dot and the terminator. The result is cut to
            // VX_ASE_TEXT_SIZE - 1 characters, like a text that does not parse and is copied as
            // written.
            char szName[sizeof(Parse.szFileName) + sizeof(Parse.szExtension) + 2];
            szName[0] = 0;
            G_StrCat(szName, Parse.szFileName);
            G_StrCat(szName, ".");
            G_StrCat(szName, Parse.szExtension);
            G_StrCopy(szName, szOut, VX_ASE_TEXT_SIZE - 1);
            return;
        }
    }
    G_StrCopy(szText, szOut, VX_ASE_TEXT_SIZE - 1);
}

// ---------------------------------------------------------------------------------------------------
// Blocks

void P_ASESkipBlock(CASEText* pFile) {
    P_ASE_LINE_TYPE Line;
    // Called after the line that opened the block has been read, hence the depth of 1. Example:
    // "*MESH {", "*X 1", "}", "}" take the depth to 2, 2, 1 and 0. The end of the file also ends
    // the skip.
    int32_t nDepth = 1;
    while (nDepth > 0 && P_ASEReadLine(pFile, &Line)) {
        if (P_ASEIsClose(&Line))
            --nDepth;
        else if (P_ASETokenIs(&Line, Line.nTokens - 1, "{"))
            ++nDepth;
    }
}

void P_ASESkipIfBlock(P_ASE_LINE_TYPE* pLine, CASEText* pFile) {
    if (pLine->nTokens >= 1 && P_ASETokenIs(pLine, pLine->nTokens - 1, "{")) P_ASESkipBlock(pFile);
}

bool P_ASEIsCountSane(CASEText* pFile, int32_t nCount, int32_t nMinBytes) {
    if (nCount < 0) return false;
    // The position is put back afterwards. The product is taken in 64 bits, so a large count
    // cannot overflow. Example: a count of 1000 at 10 bytes each needs a file of at least 10000
    // bytes. A negative count is refused.
    uint64_t nHere = pFile->GetSeek();
    if (!pFile->Seek(0, 2)) return false;
    uint64_t nSize = pFile->GetSeek();
    pFile->Seek(static_cast<int32_t>(nHere), 0);
    return static_cast<uint64_t>(nCount) * static_cast<uint64_t>(nMinBytes) <= nSize;
}

// ---------------------------------------------------------------------------------------------------
// Memory

void P_ASEFreeAnimation(VX_ASE_TM_ANIMATION_TYPE* pAnim) {
    P_Free(pAnim->pPos);
    P_Free(pAnim->pRot);
    P_Free(pAnim->pScale);
    // Pointers and counts are cleared so that the record reads as empty afterwards.
    pAnim->pPos = nullptr;
    pAnim->pRot = nullptr;
    pAnim->pScale = nullptr;
    pAnim->nPosCount = pAnim->nRotCount = pAnim->nScaleCount = 0;
}

void P_ASEFreeMesh(VX_ASE_MESH_TYPE* pMesh) {
    P_Free(pMesh->pVertices);
    P_Free(pMesh->pFaces);
    P_Free(pMesh->pTVertices);
    P_Free(pMesh->pTFaces);
    // The whole mesh is zeroed, counts included, after its four arrays are released.
    memset(pMesh, 0, sizeof(*pMesh));
}

void P_ASEFreeObject(VX_ASE_OBJECT_TYPE* pObject) {
    P_ASEFreeAnimation(&pObject->Anim);
    P_ASEFreeMesh(&pObject->Mesh);
}

void P_ASEFreeGroup(VX_ASE_GROUP_TYPE* pGroup) {
    // The elements' own arrays are released before the arrays that hold them; nothing else reaches
    // them afterwards.
    if (pGroup->pObjects)
        for (int32_t i = 0; i < pGroup->nObjectCount; ++i) P_ASEFreeObject(&pGroup->pObjects[i]);
    if (pGroup->pHelpers)
        for (int32_t i = 0; i < pGroup->nHelperCount; ++i) P_ASEFreeAnimation(&pGroup->pHelpers[i].Anim);
    P_Free(pGroup->pObjects);
    P_Free(pGroup->pHelpers);
    memset(pGroup, 0, sizeof(*pGroup));
}

void P_ASEFreeLight(VX_ASE_LIGHT_TYPE* pLight) {
    P_ASEFreeAnimation(&pLight->Anim);
    P_ASEFreeAnimation(&pLight->TargetAnim);
    P_Free(pLight->pSettings);
    pLight->pSettings = nullptr;
    pLight->nSettingsCount = 0;
}

void P_ASEFreeCamera(VX_ASE_CAMERA_TYPE* pCamera) {
    P_ASEFreeAnimation(&pCamera->Anim);
    P_ASEFreeAnimation(&pCamera->TargetAnim);
    P_Free(pCamera->pSettings);
    pCamera->pSettings = nullptr;
    pCamera->nSettingsCount = 0;
}

// ---------------------------------------------------------------------------------------------------
// Passes

namespace {

// Releases the five top-level arrays (after a failed allocation in pass 1: they hold nothing yet).
void P_ASEReleaseTopArrays(VX_ASE_FILE_TYPE* pFile) {
    // All five pointers are cleared, so the record holds no released arrays.
    P_Free(pFile->pMaterials);
    P_Free(pFile->pObjects);
    P_Free(pFile->pGroups);
    P_Free(pFile->pLights);
    P_Free(pFile->pCameras);
    pFile->pMaterials = nullptr;
    pFile->pObjects = nullptr;
    pFile->pGroups = nullptr;
    pFile->pLights = nullptr;
    pFile->pCameras = nullptr;
}

// The keys pass 1 acts on; it passes over every other line.
bool P_ASEIsCountKey(const char* pKey, int32_t nLength) {
    // "*GROUP" is here because pass 1 skips each group block whole, so geometry objects inside
    // groups are not counted as top-level objects. Objects nested in lights or cameras are still
    // counted, which pass 3 corrects.
    static constexpr std::string_view s_aKeys[] = {
        "*MATERIAL_COUNT",  "*GEOMOBJECT",       "*GROUP",          "*LIGHTOBJECT",
        "*CAMERAOBJECT",    "*3DSMAX_ASEIIEXPORT", "*SCENE_FILENAME", "*SCENE_FIRSTFRAME",
        "*SCENE_LASTFRAME", "*SCENE_TICKSPERFRAME", "*SCENE_BACKGROUND_STATIC", "*SCENE_AMBIENT_STATIC",
    };
    const std::string_view sKey(pKey, static_cast<size_t>(nLength));
    for (const std::string_view& sCounted : s_aKeys)
        if (sKey == sCounted) return true;
    return false;
}

// Pass 1: scene values and the counts of the top-level arrays, which it allocates.
int P_ASEReadCounts(VX_ASE_FILE_TYPE* pRecord, CASEText* pFile) {
    if (!pRecord || !pFile) return VXC_RESULT_BAD_PARAMS;
    // Every field the file does not give stays 0.
    memset(pRecord, 0, sizeof(*pRecord));

    P_ASE_LINE_TYPE Line;
    for (;;) {
        // Uninteresting lines are passed over quickly. A line that SkipLines leaves for an unusual
        // reason is then read normally and, when it matches no key, ignored.
        pFile->SkipLines(P_ASEIsCountKey);
        if (!P_ASEReadLine(pFile, &Line)) break;
        if (P_ASEKeyIs(&Line, "*MATERIAL_COUNT")) {
            P_ASEReadInt(&Line, 0, &pRecord->nMaterialCount);
        } else if (P_ASEKeyIs(&Line, "*GEOMOBJECT")) {
            ++pRecord->nObjectCount;
        } else if (P_ASEKeyIs(&Line, "*GROUP")) {
            ++pRecord->nGroupCount;
            P_ASESkipBlock(pFile);
        } else if (P_ASEKeyIs(&Line, "*LIGHTOBJECT")) {
            ++pRecord->nLightCount;
        } else if (P_ASEKeyIs(&Line, "*CAMERAOBJECT")) {
            ++pRecord->nCameraCount;
        }

        // This chain is separate from the counting chain above, so any line is looked up in both.
        if (P_ASEKeyIs(&Line, "*3DSMAX_ASEIIEXPORT"))
            P_ASEReadInt(&Line, 0, &pRecord->nExportVersion);
        else if (P_ASEKeyIs(&Line, "*SCENE_FILENAME"))
            P_ASEReadText(&Line, 0, pRecord->szSceneFile);
        else if (P_ASEKeyIs(&Line, "*SCENE_FIRSTFRAME"))
            P_ASEReadInt(&Line, 0, &pRecord->nFirstFrame);
        else if (P_ASEKeyIs(&Line, "*SCENE_LASTFRAME"))
            P_ASEReadInt(&Line, 0, &pRecord->nLastFrame);
        else if (P_ASEKeyIs(&Line, "*SCENE_TICKSPERFRAME"))
            P_ASEReadInt(&Line, 0, &pRecord->nTicksPerFrame);
        else if (P_ASEKeyIs(&Line, "*SCENE_BACKGROUND_STATIC"))
            P_ASEReadTriple(&Line, 0, &pRecord->vBackground);
        else if (P_ASEKeyIs(&Line, "*SCENE_AMBIENT_STATIC"))
            P_ASEReadTriple(&Line, 0, &pRecord->vAmbient);
    }

    // A material needs at least its "*MATERIAL" line; a count the whole file cannot hold is damage.
    pFile->Rewind();
    if (!P_ASEIsCountSane(pFile, pRecord->nMaterialCount, 10)) {
        // All counts are reset, so the caller sees an empty record. Only the material count is
        // checked, because every other count rises by one per key line read.
        pRecord->nMaterialCount = 0;
        pRecord->nObjectCount = pRecord->nGroupCount = pRecord->nLightCount = pRecord->nCameraCount = 0;
        return VXC_RESULT_BAD_DATA;
    }

    pRecord->pMaterials = static_cast<VX_ASE_MATERIAL_TYPE*>(
        P_AllocArray(sizeof(VX_ASE_MATERIAL_TYPE), pRecord->nMaterialCount));
    pRecord->pObjects =
        static_cast<VX_ASE_OBJECT_TYPE*>(P_AllocArray(sizeof(VX_ASE_OBJECT_TYPE), pRecord->nObjectCount));
    pRecord->pGroups =
        static_cast<VX_ASE_GROUP_TYPE*>(P_AllocArray(sizeof(VX_ASE_GROUP_TYPE), pRecord->nGroupCount));
    pRecord->pLights =
        static_cast<VX_ASE_LIGHT_TYPE*>(P_AllocArray(sizeof(VX_ASE_LIGHT_TYPE), pRecord->nLightCount));
    pRecord->pCameras =
        static_cast<VX_ASE_CAMERA_TYPE*>(P_AllocArray(sizeof(VX_ASE_CAMERA_TYPE), pRecord->nCameraCount));
    // A count of 0 is not a failure, whatever P_AllocArray gives for it. If any nonempty array
    // fails, all five arrays are released and every count is reset.
    if ((pRecord->nMaterialCount > 0 && !pRecord->pMaterials) || (pRecord->nObjectCount > 0 && !pRecord->pObjects) ||
        (pRecord->nGroupCount > 0 && !pRecord->pGroups) || (pRecord->nLightCount > 0 && !pRecord->pLights) ||
        (pRecord->nCameraCount > 0 && !pRecord->pCameras)) {
        P_ASEReleaseTopArrays(pRecord);
        pRecord->nMaterialCount = 0;
        pRecord->nObjectCount = pRecord->nGroupCount = pRecord->nLightCount = pRecord->nCameraCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    return VXC_RESULT_OK;
}

// The map key of a material line, or -1.
int32_t P_ASEMapIndex(P_ASE_LINE_TYPE* pLine) {
    // The order of these keys gives the slot in aMaps that each map fills.
    static const char* const s_aMapKeys[VX_ASE_MAP_COUNT] = {
        "*MAP_DIFFUSE",       "*MAP_SPECULAR", "*MAP_SHINE",       "*MAP_SHINESTRENGTH", "*MAP_SELFILLUM",
        "*MAP_OPACITY",       "*MAP_FILTERCOLOR", "*MAP_BUMP",     "*MAP_REFLECTHEADER",
    };
    for (int32_t i = 0; i < VX_ASE_MAP_COUNT; ++i)
        if (P_ASEKeyIs(pLine, s_aMapKeys[i])) return i;
    return -1;
}

// True for a line that opens a map block of any other kind.
bool P_ASEIsOtherMapBlock(P_ASE_LINE_TYPE* pLine) {
    const char* szKey = P_ASEToken(pLine, 0);
    // Called after P_ASEMapIndex, so it matches only map blocks that have no slot. Clearing the
    // current map keeps their keys out of the previous map. Lines such as "*MAP_NAME" do not end
    // in "{" and are not blocks.
    return strncmp(szKey, "*MAP_", 5) == 0 && P_ASETokenIs(pLine, pLine->nTokens - 1, "{");
}

// The "*BITMAP" value: the file name, dot and extension of a full path, any other text as written.
void P_ASEReadBitmap(P_ASE_LINE_TYPE* pLine, char* szField) {
    char szRest[P_ASE_LINE_SIZE];
    int32_t nLength = P_ASERestOfLine(pLine, 0, szRest);
    if (nLength < 0 || nLength > P_ASE_MAX_BITMAP) return;
    P_ASEUnquote(szRest);
    P_ASEFileNameOf(szRest, szField);
}

void P_ASEReadMaterialKey(P_ASE_LINE_TYPE* pLine, VX_ASE_MATERIAL_TYPE* pMaterial) {
    // Keys this reader does not know are ignored. The mere presence of "*MATERIAL_TWOSIDED" sets
    // the flag.
    if (P_ASEKeyIs(pLine, "*MATERIAL_NAME"))
        P_ASEReadText(pLine, 0, pMaterial->szName);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_CLASS"))
        P_ASEReadText(pLine, 0, pMaterial->szClass);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_AMBIENT"))
        P_ASEReadTriple(pLine, 0, &pMaterial->vAmbient);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_DIFFUSE"))
        P_ASEReadTriple(pLine, 0, &pMaterial->vDiffuse);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_SPECULAR"))
        P_ASEReadTriple(pLine, 0, &pMaterial->vSpecular);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_TWOSIDED"))
        pMaterial->bTwoSided = true;
    else if (P_ASEKeyIs(pLine, "*MATERIAL_SHINE"))
        P_ASEReadFloat(pLine, 0, &pMaterial->fShine);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_SHINESTRENGTH"))
        P_ASEReadFloat(pLine, 0, &pMaterial->fShineStrength);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_TRANSPARENCY"))
        P_ASEReadFloat(pLine, 0, &pMaterial->fTransparency);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_SHADING"))
        P_ASEReadText(pLine, 0, pMaterial->szShading);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_XP_FALLOFF"))
        P_ASEReadFloat(pLine, 0, &pMaterial->fFalloffAmount);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_SELFILLUM"))
        P_ASEReadFloat(pLine, 0, &pMaterial->fSelfIllum);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_FALLOFF"))
        P_ASEReadText(pLine, 0, pMaterial->szFalloffType);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_XP_TYPE"))
        P_ASEReadText(pLine, 0, pMaterial->szTransparencyType);
    else if (P_ASEKeyIs(pLine, "*MATERIAL_WIRESIZE"))
        P_ASEReadFloat(pLine, 0, &pMaterial->fWireSize);
}

void P_ASEReadMapKey(P_ASE_LINE_TYPE* pLine, VX_ASE_MAP_TYPE* pMap) {
    if (P_ASEKeyIs(pLine, "*MAP_NAME"))
        P_ASEReadText(pLine, 0, pMap->szName);
    else if (P_ASEKeyIs(pLine, "*MAP_CLASS"))
        P_ASEReadText(pLine, 0, pMap->szClass);
    else if (P_ASEKeyIs(pLine, "*MAP_SUBNO"))
        P_ASEReadInt(pLine, 0, &pMap->nSubNo);
    else if (P_ASEKeyIs(pLine, "*MAP_AMOUNT"))
        P_ASEReadFloat(pLine, 0, &pMap->fAmount);
    else if (P_ASEKeyIs(pLine, "*BITMAP"))
        P_ASEReadBitmap(pLine, pMap->szBitmap);
    else if (P_ASEKeyIs(pLine, "*MAP_TYPE"))
        P_ASEReadText(pLine, 0, pMap->szType);
    else if (P_ASEKeyIs(pLine, "*UVW_U_OFFSET"))
        P_ASEReadFloat(pLine, 0, &pMap->fUOffset);
    else if (P_ASEKeyIs(pLine, "*UVW_V_OFFSET"))
        P_ASEReadFloat(pLine, 0, &pMap->fVOffset);
    else if (P_ASEKeyIs(pLine, "*UVW_U_TILING"))
        P_ASEReadFloat(pLine, 0, &pMap->fUTiling);
    else if (P_ASEKeyIs(pLine, "*UVW_V_TILING"))
        P_ASEReadFloat(pLine, 0, &pMap->fVTiling);
    else if (P_ASEKeyIs(pLine, "*UVW_ANGLE"))
        P_ASEReadFloat(pLine, 0, &pMap->fAngle);
    else if (P_ASEKeyIs(pLine, "*UVW_BLUR"))
        P_ASEReadFloat(pLine, 0, &pMap->fBlur);
    else if (P_ASEKeyIs(pLine, "*UVW_BLUR_OFFSET"))
        P_ASEReadFloat(pLine, 0, &pMap->fBlurOffset);
    else if (P_ASEKeyIs(pLine, "*UVW_NOUSE_AMT"))
        P_ASEReadFloat(pLine, 0, &pMap->fNoiseAmount);
    else if (P_ASEKeyIs(pLine, "*UVW_NOISE_SIZE"))
        P_ASEReadFloat(pLine, 0, &pMap->fNoiseSize);
    else if (P_ASEKeyIs(pLine, "*UVW_NOISE_LEVEL"))
        P_ASEReadInt(pLine, 0, &pMap->nNoiseLevel);
    else if (P_ASEKeyIs(pLine, "*UVW_NOISE_PHASE"))
        P_ASEReadFloat(pLine, 0, &pMap->fNoisePhase);
    else if (P_ASEKeyIs(pLine, "*BITMAP_FILTER"))
        P_ASEReadText(pLine, 0, pMap->szBitmapFilter);
}

// Pass 2 acts only on keys of materials, maps, bitmaps and their placement; it passes over every other line.
bool P_ASEIsMaterialKey(const char* pKey, int32_t nLength) {
    // A coarse four-character test; lines that pass but match no key in pass 2 are read and
    // ignored. The length check keeps memcmp inside a key shorter than four bytes.
    static const char* const s_aPrefixes[] = {"*MAT", "*MAP", "*SUB", "*BIT", "*UVW"};
    for (const char* szPrefix : s_aPrefixes)
        if (nLength >= 4 && memcmp(pKey, szPrefix, 4) == 0) return true;
    return false;
}

// Pass 2: the materials and their maps.
int P_ASEReadMaterials(VX_ASE_FILE_TYPE* pRecord, CASEText* pFile) {
    if (!pRecord || !pFile) return VXC_RESULT_BAD_PARAMS;
    if (pRecord->nMaterialCount == 0 || !pRecord->pMaterials) return VXC_RESULT_OK;

    // nMaterial is the material being filled, or -1 before the first "*MATERIAL" line; pMap is the
    // map that keys go to, or null.
    int32_t nMaterial = -1;
    VX_ASE_MAP_TYPE* pMap = nullptr;
    P_ASE_LINE_TYPE Line;
    for (;;) {
        pFile->SkipLines(P_ASEIsMaterialKey);
        if (!P_ASEReadLine(pFile, &Line)) break;
        if (P_ASEKeyIs(&Line, "*MATERIAL_LIST")) {
            pMap = nullptr;
            continue;
        }
        if (P_ASEKeyIs(&Line, "*MATERIAL")) {
            // A material beyond the count from pass 1 ends the pass, and the rewind below still
            // happens.
            if (nMaterial + 1 >= pRecord->nMaterialCount) break;
            ++nMaterial;
            pRecord->pMaterials[nMaterial].bTwoSided = false;
            pMap = nullptr;
            continue;
        }
        if (P_ASEKeyIs(&Line, "*SUBMATERIAL")) {
            // Submaterial blocks are skipped whole, so their values never overwrite the material
            // that contains them.
            P_ASESkipBlock(pFile);
            continue;
        }
        int32_t nMap = P_ASEMapIndex(&Line);
        if (nMap >= 0) {
            // A map line before any material points nowhere, so its keys are dropped.
            pMap = nMaterial >= 0 ? &pRecord->pMaterials[nMaterial].aMaps[nMap] : nullptr;
            continue;
        }
        if (P_ASEIsOtherMapBlock(&Line)) {
            pMap = nullptr;
            continue;
        }
        if (nMaterial < 0) continue;

        // Each line is offered to both readers, since the material keys and map keys do not
        // overlap.
        P_ASEReadMaterialKey(&Line, &pRecord->pMaterials[nMaterial]);
        if (pMap) P_ASEReadMapKey(&Line, pMap);
    }
    // Pass 3 reads from the start of the file.
    pFile->Rewind();
    return VXC_RESULT_OK;
}

// Pass 3: groups, geometry objects, lights and cameras.
int P_ASEReadObjects(VX_ASE_FILE_TYPE* pRecord, CASEText* pFile) {
    if (!pRecord || !pFile) return VXC_RESULT_BAD_PARAMS;

    int32_t nGroup = 0, nObject = 0, nLight = 0, nCamera = 0;
    int nResult = VXC_RESULT_OK;
    P_ASE_LINE_TYPE Line;
    // Every line is read here, with no SkipLines. Only the four keys below act, and only while
    // their arrays have room, so items beyond the counts from pass 1 are ignored.
    while (nResult == VXC_RESULT_OK && P_ASEReadLine(pFile, &Line)) {
        if (P_ASEKeyIs(&Line, "*GROUP") && nGroup < pRecord->nGroupCount) {
            nResult = P_ASEReadGroup(&pRecord->pGroups[nGroup++], pFile);
        } else if (P_ASEKeyIs(&Line, "*GEOMOBJECT") && nObject < pRecord->nObjectCount) {
            nResult = P_ASEReadGeomObject(&pRecord->pObjects[nObject++], pFile);
        } else if (P_ASEKeyIs(&Line, "*LIGHTOBJECT") && nLight < pRecord->nLightCount) {
            nResult = P_ASEReadLightObject(&pRecord->pLights[nLight++], pFile);
        } else if (P_ASEKeyIs(&Line, "*CAMERAOBJECT") && nCamera < pRecord->nCameraCount) {
            nResult = P_ASEReadCameraObject(&pRecord->pCameras[nCamera++], pFile);
        }
        // The pass stops as soon as every array is full, without reading the rest of the file.
        if (nGroup == pRecord->nGroupCount && nObject == pRecord->nObjectCount && nLight == pRecord->nLightCount &&
            nCamera == pRecord->nCameraCount)
            break;
    }
    // On failure the counts keep their pass-1 values.
    if (nResult != VXC_RESULT_OK) return VXC_RESULT_FAILED;

    // Items counted in pass 1 inside blocks that pass 3 passes over whole (a geometry object inside a
    // light, say) were never read: they leave the lists instead of standing there as empty records.
    pRecord->nGroupCount = nGroup;
    pRecord->nObjectCount = nObject;
    pRecord->nLightCount = nLight;
    pRecord->nCameraCount = nCamera;
    return VXC_RESULT_OK;
}

}  // namespace

int G_LoadASE(const char* szPath, VX_ASE_FILE_TYPE* pFile) {
    // An empty path is refused like a null one.
    if (!szPath || !szPath[0] || !pFile) return VXC_RESULT_BAD_PARAMS;
    // The passes run over the file through one large block.
    CASEText File;
    int nResult = File.Load(szPath);
    // A file that cannot be opened returns its own code and leaves the record untouched. Other
    // load failures, such as running out of memory, zero the record first.
    if (nResult == VXC_RESULT_LOAD_FAILED) return nResult;
    if (nResult != VXC_RESULT_OK) {
        memset(pFile, 0, sizeof(*pFile));
        return VXC_RESULT_FAILED;
    }
    nResult = P_ASEReadCounts(pFile, &File);
    if (nResult == VXC_RESULT_OK) nResult = P_ASEReadMaterials(pFile, &File);
    if (nResult == VXC_RESULT_OK) nResult = P_ASEReadObjects(pFile, &File);
    // All failures of the three passes, such as bad data or running out of memory, come back as
    // VXC_RESULT_FAILED. The file is closed when File goes out of scope.
    return nResult == VXC_RESULT_OK ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

void G_FreeASE(VX_ASE_FILE_TYPE* pFile) {
    // Elements are released before the arrays that hold them. The record is all zeros afterwards,
    // so freeing it again loops over no elements.
    if (!pFile) return;
    if (pFile->pObjects)
        for (int32_t i = 0; i < pFile->nObjectCount; ++i) P_ASEFreeObject(&pFile->pObjects[i]);
    if (pFile->pGroups)
        for (int32_t i = 0; i < pFile->nGroupCount; ++i) P_ASEFreeGroup(&pFile->pGroups[i]);
    if (pFile->pLights)
        for (int32_t i = 0; i < pFile->nLightCount; ++i) P_ASEFreeLight(&pFile->pLights[i]);
    if (pFile->pCameras)
        for (int32_t i = 0; i < pFile->nCameraCount; ++i) P_ASEFreeCamera(&pFile->pCameras[i]);
    P_ASEReleaseTopArrays(pFile);
    memset(pFile, 0, sizeof(*pFile));
}
