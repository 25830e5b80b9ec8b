/*
 * Splits a caller's text into tokens at runs of separator characters without copying the text:
 * SetTarget skips leading separators, counts the tokens and keeps the pointer. In memory mode 0,
 * M_SplitAll fills one CString per token at once. In memory mode 1, a single CString holds
 * whichever token was asked for last; M_ParseToken refills it, going on from the previous token's
 * end when tokens are read in order and otherwise rescanning from the start through M_Locate.
 * Token strings are built with placement new in memory-manager blocks and torn down by
 * M_FreeStrings. Settings can change only while no target is active.
 */
#include "core/vxc_parser.h"

#include <cstring>
#include <new>

#include "core/vxc_memory.h"
#include "core/vxc_string.h"

const char* const p_szDefSpaces = " \t\r\n";

namespace {

// Length of p_szDefSpaces; the two must change together.
const int s_nDefSpaceCount = 4;

}  // namespace

CParser::CParser()
    : m_ppTokens(nullptr),
      m_nTokenStrings(0),
      m_szTarget(nullptr),
      m_nTargetLength(0),
      m_nTokenCount(0),
      m_nCurrentToken(0),
      m_nCurrentTokenLength(0),
      m_nCurrentTokenEnd(0),
      m_nMemoryMode(1),
      m_nTokenMode(0),
      m_bActive(false),
      m_szSpaces(p_szDefSpaces),
      m_nSpaceCount(s_nDefSpaceCount) {}

// Delegates to the default constructor so that operator= starts from no token strings and default
// settings.
CParser::CParser(const CParser& other) : CParser() { *this = other; }

CParser& CParser::operator=(const CParser& other) {
    if (this == &other) return *this;
    // The target is shared by pointer, so both parsers read the same caller text.
    m_szTarget = other.m_szTarget;
    m_nTargetLength = other.m_nTargetLength;
    m_nTokenCount = other.m_nTokenCount;
    m_nCurrentToken = other.m_nCurrentToken;
    m_nCurrentTokenLength = other.m_nCurrentTokenLength;
    m_nCurrentTokenEnd = other.m_nCurrentTokenEnd;
    m_nMemoryMode = other.m_nMemoryMode;
    m_nTokenMode = other.m_nTokenMode;
    m_bActive = other.m_bActive;
    m_szSpaces = other.m_szSpaces;
    m_nSpaceCount = other.m_nSpaceCount;
    // Equal counts keep this parser's strings and only overwrite them; other counts reallocate. An
    // entry that could not be allocated is null on either side, hence both checks below.
    M_SetStringCount(other.m_nTokenStrings);
    for (int i = 0; i < m_nTokenStrings; ++i) {
        if (!m_ppTokens[i]) continue;
        if (other.m_ppTokens[i])
            m_ppTokens[i]->Assign(other.m_ppTokens[i]->CStr(), other.m_ppTokens[i]->GetLength());
        else
            m_ppTokens[i]->Clear();
    }
    return *this;
}

CParser::~CParser() { M_FreeStrings(); }

// ---------------------------------------------------------------------------------------------------------------
// Token strings

void CParser::M_FreeStrings() {
    for (int i = 0; i < m_nTokenStrings; ++i) {
        if (!m_ppTokens[i]) continue;
        // The explicit destructor call pairs with the placement new in M_SetStringCount; the block
        // itself goes back to the memory manager.
        m_ppTokens[i]->~CString();
        G_GetMemoryManager()->Free(m_ppTokens[i]);
    }
    G_GetMemoryManager()->Free(m_ppTokens);
    m_ppTokens = nullptr;
    m_nTokenStrings = 0;
}

void CParser::M_SetStringCount(int nCount) {
    // Returning here keeps the existing strings and their contents, which operator= relies on to
    // overwrite them in place.
    if (nCount == m_nTokenStrings) return;
    M_FreeStrings();
    if (nCount <= 0) return;
    m_ppTokens = static_cast<CString**>(
        G_GetMemoryManager()->AllocArray(sizeof(CString*), static_cast<uint32_t>(nCount)));
    // When the array cannot be had, the parser has no strings, and every reader checks
    // m_nTokenStrings before indexing.
    if (!m_ppTokens) return;
    m_nTokenStrings = nCount;
    for (int i = 0; i < nCount; ++i) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CString));
        m_ppTokens[i] = pBlock ? new (pBlock) CString() : nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void CParser::SetMemoryMode(int nMode) {
    if (!m_bActive) m_nMemoryMode = nMode;
}

void CParser::SetTokenMode(int nMode) {
    if (!m_bActive) m_nTokenMode = nMode;
}

void CParser::SetSpaces(const char* szSpaces, int nCount) {
    if (m_bActive || !szSpaces) return;
    m_szSpaces = szSpaces;
    // strnlen caps the count at the string's own length, so a count of 10 for "ab" stores 2; a
    // negative count takes the whole string.
    m_nSpaceCount = nCount < 0 ? static_cast<int>(strlen(szSpaces))
                               : static_cast<int>(strnlen(szSpaces, static_cast<size_t>(nCount)));
}

void CParser::UseDefaultSpaces() {
    if (m_bActive) return;
    m_szSpaces = p_szDefSpaces;
    m_nSpaceCount = s_nDefSpaceCount;
}

bool CParser::M_IsSpace(char c) const {
    // The terminator is never a separator, so every scan stops at the end of the text.
    return c != '\0' && m_nSpaceCount > 0 && memchr(m_szSpaces, c, static_cast<size_t>(m_nSpaceCount)) != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Target

int CParser::SetTarget(const char* szText) {
    if (!szText) return VXC_RESULT_BAD_PARAMS;
    ClearTarget();
    while (M_IsSpace(*szText)) ++szText;
    m_szTarget = szText;
    m_bActive = true;

    // Counting starts at 1 and adds one for each separator directly followed by a token character.
    // For "ab  cd " (leading separators already skipped) the count is 2; text that is empty or
    // only separators still has one empty token.
    int nCount = 1;
    int nLength = 0;
    for (const char* p = szText; *p; ++p, ++nLength) {
        if (M_IsSpace(p[0]) && p[1] != '\0' && !M_IsSpace(p[1])) ++nCount;
    }
    m_nTargetLength = nLength;
    // Any other token mode keeps the target active with its length but reports zero tokens.
    if (m_nTokenMode != 0) {
        m_nTokenCount = 0;
        return VXC_RESULT_OK;
    }
    m_nTokenCount = nCount;

    if (m_nMemoryMode == 0) {
        M_SplitAll();
    } else {
        if (m_nTokenStrings < 1) M_SetStringCount(1);
        // -1 stops M_ParseToken(0) from returning early on index 0 and sends it down the full
        // M_Locate path.
        m_nCurrentToken = -1;
        M_ParseToken(0);
    }
    return VXC_RESULT_OK;
}

void CParser::ClearTarget() {
    m_bActive = false;
    m_szTarget = nullptr;
    m_nTargetLength = 0;
    m_nTokenCount = 0;
    m_nCurrentToken = 0;
    m_nCurrentTokenLength = 0;
    m_nCurrentTokenEnd = 0;
}

void CParser::M_Locate(int nIndex, int* pStart, int* pLength) const {
    int nPos = 0;
    // Walks the tokens from the start. Asked for an index past the last token, it stops on the
    // last one; when only separators follow a token, it reports an empty token at the end.
    for (int k = 0;; ++k) {
        int nEnd = nPos;
        while (nEnd < m_nTargetLength && !M_IsSpace(m_szTarget[nEnd])) ++nEnd;
        if (k == nIndex || nEnd >= m_nTargetLength) {
            *pStart = nPos;
            *pLength = nEnd - nPos;
            return;
        }
        nPos = nEnd;
        while (nPos < m_nTargetLength && M_IsSpace(m_szTarget[nPos])) ++nPos;
        if (nPos >= m_nTargetLength) {
            *pStart = nPos;
            *pLength = 0;
            return;
        }
    }
}

void CParser::M_ParseToken(int nIndex) {
    if (m_nTokenCount <= 0) return;
    if (nIndex < 0) nIndex = 0;
    if (nIndex >= m_nTokenCount) nIndex = m_nTokenCount - 1;
    if (nIndex == m_nCurrentToken) return;

    int nStart;
    int nLength;
    // The in-order path makes reading tokens 0, 1, 2 and so on cost one step each instead of a
    // rescan from the start.
    if (m_nCurrentToken >= 0 && nIndex == m_nCurrentToken + 1) {
        // The next token: go on from the end of the current one.
        nStart = m_nCurrentTokenEnd;
        while (nStart < m_nTargetLength && M_IsSpace(m_szTarget[nStart])) ++nStart;
        nLength = 0;
        while (nStart + nLength < m_nTargetLength && !M_IsSpace(m_szTarget[nStart + nLength])) ++nLength;
    } else {
        M_Locate(nIndex, &nStart, &nLength);
    }
    // Only slot 0 is used in this mode. The other fields are updated even without a string, so
    // lengths and the in-order path stay right.
    if (m_nTokenStrings > 0 && m_ppTokens[0]) m_ppTokens[0]->Assign(m_szTarget + nStart, nLength);
    m_nCurrentToken = nIndex;
    m_nCurrentTokenLength = nLength;
    m_nCurrentTokenEnd = nStart + nLength;
}

void CParser::M_SplitAll() {
    M_SetStringCount(m_nTokenCount);
    // SetTarget has skipped leading separators, so the first token starts at 0; each round reads
    // one token and then skips the run of separators after it.
    int nPos = 0;
    for (int i = 0; i < m_nTokenCount; ++i) {
        int nLength = 0;
        while (nPos + nLength < m_nTargetLength && !M_IsSpace(m_szTarget[nPos + nLength])) ++nLength;
        // A token without a string is still scanned past, so later tokens keep their positions.
        if (i < m_nTokenStrings && m_ppTokens[i]) m_ppTokens[i]->Assign(m_szTarget + nPos, nLength);
        nPos += nLength;
        while (nPos < m_nTargetLength && M_IsSpace(m_szTarget[nPos])) ++nPos;
    }
    m_nCurrentToken = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tokens

CString* CParser::GetToken(int nIndex) {
    if (!m_bActive || nIndex < 0 || nIndex >= m_nTokenCount) return nullptr;
    // Memory mode 1 refills and returns the one shared string, so a pointer from an earlier call
    // now holds the newest token.
    if (m_nMemoryMode == 0) return nIndex < m_nTokenStrings ? m_ppTokens[nIndex] : nullptr;
    M_ParseToken(nIndex);
    return m_nTokenStrings > 0 ? m_ppTokens[0] : nullptr;
}

const char* CParser::GetTokenCStr(int nIndex) {
    CString* pToken = GetToken(nIndex);
    return pToken ? pToken->CStr() : nullptr;
}

int CParser::GetTokenLength(int nIndex) {
    if (!m_bActive || m_nTokenCount <= 0) return 0;
    if (m_nMemoryMode == 0) {
        if (nIndex < 0 || nIndex >= m_nTokenCount) return 0;
        if (nIndex < m_nTokenStrings && m_ppTokens[nIndex]) return m_ppTokens[nIndex]->GetLength();
    }
    // From here (memory mode 1, or mode 0 with a missing string), an out-of-range index is clamped
    // rather than refused, and the current token does not change.
    if (nIndex < 0) nIndex = 0;
    if (nIndex >= m_nTokenCount) nIndex = m_nTokenCount - 1;
    // The current token's length is known without a scan; memory mode 0 never takes this shortcut.
    if (nIndex == m_nCurrentToken && m_nMemoryMode != 0) return m_nCurrentTokenLength;
    int nStart;
    int nLength;
    M_Locate(nIndex, &nStart, &nLength);
    return nLength;
}

int CParser::CopyToken(int nIndex, CString* pString) {
    if (!m_bActive) return VXC_RESULT_NOT_INITIALIZED;
    if (!pString) return VXC_RESULT_BAD_PARAMS;
    if (nIndex < 0 || nIndex >= m_nTokenCount) return VXC_RESULT_BAD_INDEX;
    int nStart;
    int nLength;
    M_Locate(nIndex, &nStart, &nLength);
    // Appends rather than replaces, and passes on Append's own result.
    return pString->Append(m_szTarget + nStart, nLength);
}

int CParser::CopyToken(int nIndex, char* szBuffer, int nSize) {
    if (!m_bActive) return VXC_RESULT_NOT_INITIALIZED;
    if (!szBuffer) return VXC_RESULT_BAD_PARAMS;
    if (nIndex < 0 || nIndex >= m_nTokenCount) return VXC_RESULT_BAD_INDEX;
    int nStart;
    int nLength;
    M_Locate(nIndex, &nStart, &nLength);
    // The buffer must also hold the terminator: a token "abc" needs nSize of at least 4.
    if (nSize <= nLength) return VXC_RESULT_BAD_BUFFER;
    memcpy(szBuffer, m_szTarget + nStart, static_cast<size_t>(nLength));
    szBuffer[nLength] = '\0';
    return VXC_RESULT_OK;
}

int CParser::GetRestOfString(int nIndex, char* szBuffer, int nSize) {
    if (!m_bActive) return VXC_RESULT_NOT_INITIALIZED;
    if (!szBuffer) return VXC_RESULT_BAD_PARAMS;
    // In any other token mode, nothing is written to the buffer.
    if (m_nTokenMode != 0) return VXC_RESULT_OK;
    if (nIndex < 0 || nIndex > m_nTokenCount) return VXC_RESULT_BAD_INDEX;
    // Starting at the target's end gives an empty rest for the last token and for an index equal
    // to the count.
    int nStart = m_nTargetLength;
    if (nIndex + 1 < m_nTokenCount) {
        int nLength;
        // For "set x 1 2" and nIndex 1, this finds token 2, so the rest is "1 2".
        M_Locate(nIndex + 1, &nStart, &nLength);
    }
    int nRest = m_nTargetLength - nStart;
    if (nSize <= nRest) return VXC_RESULT_BAD_BUFFER;
    memcpy(szBuffer, m_szTarget + nStart, static_cast<size_t>(nRest));
    szBuffer[nRest] = '\0';
    return VXC_RESULT_OK;
}
