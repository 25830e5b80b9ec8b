/*
 * Implements CString, a growable zero-terminated text that owns its buffer from the memory manager
 * and does its editing through the G_Str* functions. Each instance keeps the buffer, its byte size
 * (m_nAlloc), the text length and an optional maximum length. Every edit that needs more room goes
 * through M_ResizeToBlock, which picks a size from the nBlocks ladder and, past it, grows by half.
 * Methods that take a caller's pointer first check M_Overlaps and re-enter with a private copy,
 * because growing frees the old buffer. After each edit, M_CheckLength enforces the maximum by
 * dropping leading characters.
 */
#include "core/vxc_string.h"

#include <climits>
#include <cstring>

#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"

// Allocation ladder of 13 sizes from 256 bytes to 1 MiB; M_ResizeToBlock takes the first entry
// strictly larger than the character count, so a 300-character text gets 512 bytes.
const int32_t CString::nBlocks[13] = {256,   512,   1024,   2048,   4096,   8192,   16384,
                                      32768, 65536, 131072, 262144, 524288, 1048576};
// Shared by every CString: false writes bools as "1"/"0", true as "true"/"false".
bool CString::m_bBooleanModeText = false;

namespace {

// Large enough for every number text the assignment family writes.
const int s_nNumberBufferSize = 256;

// Characters of szText to use: all of them for -1 (or any negative count), else at most nCount, never past
// the terminator.
int PieceLength(const char* szText, int nCount) {
    if (nCount < 0) return static_cast<int>(strlen(szText));
    // strnlen stops at the terminator, so "abc" with a count of 10 gives 3 and nothing past the
    // text is read.
    return static_cast<int>(strnlen(szText, static_cast<size_t>(nCount)));
}

char* AllocText(int nSize) {
    // Zero or negative sizes never reach the allocator; callers treat the null result as an
    // allocation failure.
    if (nSize <= 0) return nullptr;
    return static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nSize)));
}

}  // namespace

// A failed allocation leaves m_szText null and m_nAlloc 0; CStr then gives "". A limit of -1 (or
// 0) means no limit, since M_CheckLength acts only on positive values.
CString::CString() : m_szText(nullptr), m_nAlloc(0), m_nLength(0), m_nMaxLength(-1) {
    m_szText = AllocText(nBlocks[0]);
    if (m_szText) m_nAlloc = nBlocks[0];
}

CString::CString(const CString& other) : m_szText(nullptr), m_nAlloc(0), m_nLength(0), m_nMaxLength(-1) {
    // A non-empty source gets exactly its length plus the terminator; an empty one gets the first
    // block. The limit is not taken over here, while operator= does take it.
    int nSize = other.m_nLength > 0 ? other.m_nLength + 1 : nBlocks[0];
    m_szText = AllocText(nSize);
    if (!m_szText) return;
    m_nAlloc = nSize;
    if (other.m_nLength > 0) memcpy(m_szText, other.m_szText, static_cast<size_t>(other.m_nLength));
    m_nLength = other.m_nLength;
    m_szText[m_nLength] = '\0';
}

// Reserves room for nSize characters or the text, whichever is longer: "abc" with nSize 10 gives
// 11 bytes. The overlap paths use CString(nullptr, n) so that the following Append of n characters
// fits without growing.
CString::CString(const char* szText, int nSize) : m_szText(nullptr), m_nAlloc(0), m_nLength(0), m_nMaxLength(-1) {
    if (!szText) szText = "";
    int nLength = static_cast<int>(strlen(szText));
    int nAlloc;
    if (nSize > 0)
        nAlloc = nSize + 1 > nLength + 1 ? nSize + 1 : nLength + 1;
    else
        nAlloc = nLength == 0 ? nBlocks[0] : nLength + 1;
    m_szText = AllocText(nAlloc);
    if (!m_szText) return;
    m_nAlloc = nAlloc;
    memcpy(m_szText, szText, static_cast<size_t>(nLength));
    m_nLength = nLength;
    m_szText[m_nLength] = '\0';
}

CString::~CString() { G_GetMemoryManager()->Free(m_szText); }

// Never returns null, so callers can pass the result straight to the G_Str* functions.
const char* CString::CStr() const { return m_szText ? m_szText : ""; }

void CString::BooleanMode(bool bText) { m_bBooleanModeText = bText; }

// ---------------------------------------------------------------------------------------------------------------
// Growth and the limit

int CString::Resize(int nSize) {
    // Only grows; a request at or below the current size leaves the buffer as it is.
    if (nSize <= m_nAlloc) return VXC_RESULT_OK;
    char* szNew = AllocText(nSize);
    // On failure the old buffer and text stay untouched.
    if (!szNew) return VXC_RESULT_OUT_OF_MEMORY;
    if (m_szText) {
        // Copying the whole old allocation carries the text and its terminator, and it fits
        // because nSize is larger than m_nAlloc.
        memcpy(szNew, m_szText, static_cast<size_t>(m_nAlloc));
        G_GetMemoryManager()->Free(m_szText);
    }
    m_szText = szNew;
    m_nAlloc = nSize;
    return VXC_RESULT_OK;
}

// nChars is a character count, so the buffer chosen must be larger than nChars to hold the
// terminator.
int CString::M_ResizeToBlock(int nChars) {
    if (nChars < 0) return VXC_RESULT_BAD_PARAMS;
    if (nChars >= nBlocks[12]) {
        // INT_MAX characters would need INT_MAX + 1 bytes, which an int size cannot express.
        if (nChars == INT_MAX) return VXC_RESULT_OUT_OF_MEMORY;
        // Past the table the buffer grows by half its size at least, so a run of appends copies the text
        // a bounded number of times; when that much cannot be had, the exact size is tried.
        const int64_t nGrown = static_cast<int64_t>(m_nAlloc) + m_nAlloc / 2;
        // For example, with 1048576 bytes allocated and 1100000 characters needed, 1572864 bytes
        // are tried first, then 1100001.
        if (nGrown > nChars + 1) {
            const int nSize = nGrown < INT_MAX ? static_cast<int>(nGrown) : INT_MAX;
            if (Resize(nSize) == VXC_RESULT_OK) return VXC_RESULT_OK;
        }
        return Resize(nChars + 1);
    }
    for (int32_t nBlock : nBlocks) {
        // Strictly greater: a 256-character text needs 257 bytes, so it gets 512.
        if (nBlock > nChars) return Resize(nBlock);
    }
    return Resize(nChars + 1);
}

void CString::M_CheckLength() {
    // Keeps the last m_nMaxLength characters: with a limit of 4, "abcdef" is cut by 2 to "cdef".
    if (m_nMaxLength > 0 && m_nLength > m_nMaxLength) Cut(m_nLength - m_nMaxLength);
}

void CString::SetMaxLength(int nLimit) {
    // The new limit applies to the current text at once.
    m_nMaxLength = nLimit;
    M_CheckLength();
}

// ---------------------------------------------------------------------------------------------------------------
// Assign, append, clear

int CString::Assign(const char* szText, int nLength) {
    if (!szText) return VXC_RESULT_BAD_PARAMS;
    // A negative length takes the whole text.
    nLength = PieceLength(szText, nLength);
    // The source lies inside this buffer, and a resize would free it before the copy, so the text
    // is assigned from a private copy instead.
    if (M_Overlaps(szText)) {
        CString copy(nullptr, nLength);
        copy.Append(szText, nLength);
        return Assign(copy.CStr(), copy.GetLength());
    }
    // Uses >= because the terminator needs the byte at index nLength.
    if (nLength >= m_nAlloc) {
        int nResult = M_ResizeToBlock(nLength);
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    memcpy(m_szText, szText, static_cast<size_t>(nLength));
    m_nLength = nLength;
    m_szText[m_nLength] = '\0';
    // On a failed resize the method has already returned, and the old text is unchanged.
    M_CheckLength();
    return VXC_RESULT_OK;
}

int CString::Append(const char* szText, int nCount) {
    if (!szText) return VXC_RESULT_BAD_PARAMS;
    nCount = PieceLength(szText, nCount);
    if (M_Overlaps(szText)) {
        CString copy(nullptr, nCount);
        copy.Append(szText, nCount);
        return Append(copy.CStr(), copy.GetLength());
    }
    int64_t nNewLength = static_cast<int64_t>(m_nLength) + nCount;
    // Lengths are summed in 64 bits so that a huge append is refused instead of wrapping the int
    // length.
    if (nNewLength >= INT_MAX) return VXC_RESULT_OUT_OF_MEMORY;
    if (nNewLength >= m_nAlloc) {
        int nResult = M_ResizeToBlock(static_cast<int>(nNewLength));
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    memcpy(m_szText + m_nLength, szText, static_cast<size_t>(nCount));
    m_nLength = static_cast<int>(nNewLength);
    m_szText[m_nLength] = '\0';
    M_CheckLength();
    return VXC_RESULT_OK;
}

void CString::Clear() {
    m_nLength = 0;
    // Keeps the allocation, so a cleared string refills without allocating again.
    if (m_szText) m_szText[0] = '\0';
}

// ---------------------------------------------------------------------------------------------------------------
// Assignment and append operators

namespace {

// Writes a value as the assignment family does.
void ValueText(int32_t nValue, char* szBuffer) { G_SIntToStr(&nValue, szBuffer, s_nNumberBufferSize, 10); }
// All number forms use radix 10. Floats get 3 truncated decimals (1.23456f gives "1.234"), doubles
// 15 significant digits, and pointers hex.
void ValueText(uint32_t nValue, char* szBuffer) { G_UIntToStr(&nValue, szBuffer, s_nNumberBufferSize, 10); }
void ValueText(int64_t nValue, char* szBuffer) { G_SInt64ToStr(&nValue, szBuffer, s_nNumberBufferSize, 10); }
void ValueText(uint64_t nValue, char* szBuffer) { G_UInt64ToStr(&nValue, szBuffer, s_nNumberBufferSize, 10); }
void ValueText(float fValue, char* szBuffer) { G_FloatToStr(&fValue, szBuffer, s_nNumberBufferSize, 3); }
void ValueText(double fValue, char* szBuffer) { G_DoubleToStr(&fValue, szBuffer, s_nNumberBufferSize, 15); }
void ValueText(bool bValue, char* szBuffer) {
    G_BoolToStr(&bValue, szBuffer, s_nNumberBufferSize, CString::m_bBooleanModeText);
}
void ValueText(const void* pValue, char* szBuffer) { G_PtrToStr(&pValue, szBuffer, s_nNumberBufferSize, 16); }

}  // namespace

CString& CString::operator=(const CString& other) {
    // The limit is taken before the assignment, so the other string's limit is enforced on the
    // copied text. Self-assignment goes through Assign's overlap copy.
    m_nMaxLength = other.m_nMaxLength;
    Assign(other.CStr(), other.m_nLength);
    return *this;
}

CString& CString::operator=(const char* szText) {
    Assign(szText, -1);
    return *this;
}

CString& CString::operator+=(const CString& other) {
    // s += s works: Append sees its own buffer and appends from a copy.
    Append(other.CStr(), other.m_nLength);
    return *this;
}

CString& CString::operator+=(const char* szText) {
    Append(szText, -1);
    return *this;
}

// The stack buffer starts empty, so a conversion that fails assigns or appends an empty text.
#define VXC_STRING_VALUE_OPERATORS(TYPE)             \
    CString& CString::operator=(TYPE value) {        \
        char szBuffer[s_nNumberBufferSize + 1] = ""; \
        ValueText(value, szBuffer);                  \
        Assign(szBuffer, -1);                        \
        return *this;                                \
    }                                                \
    CString& CString::operator+=(TYPE value) {       \
        char szBuffer[s_nNumberBufferSize + 1] = ""; \
        ValueText(value, szBuffer);                  \
        Append(szBuffer, -1);                        \
        return *this;                                \
    }

VXC_STRING_VALUE_OPERATORS(int32_t)
VXC_STRING_VALUE_OPERATORS(uint32_t)
VXC_STRING_VALUE_OPERATORS(int64_t)
VXC_STRING_VALUE_OPERATORS(uint64_t)
VXC_STRING_VALUE_OPERATORS(float)
VXC_STRING_VALUE_OPERATORS(double)
VXC_STRING_VALUE_OPERATORS(bool)
VXC_STRING_VALUE_OPERATORS(const void*)

#undef VXC_STRING_VALUE_OPERATORS

// ---------------------------------------------------------------------------------------------------------------
// Characters and comparison

char CString::operator[](int nIndex) const {
    // Index m_nLength is allowed and reads the terminator; any other out-of-range index gives
    // '\0'.
    if (!m_szText || nIndex < 0 || nIndex > m_nLength) return '\0';
    return m_szText[nIndex];
}

int CString::GetIndex(int nIndex, char* pChar) const {
    if (!pChar) return VXC_RESULT_BAD_PARAMS;
    // Unlike operator[], the terminator position counts as out of bounds here.
    if (nIndex < 0 || nIndex >= m_nLength) return VXC_RESULT_OUT_OF_BOUNDS;
    *pChar = m_szText[nIndex];
    return VXC_RESULT_OK;
}

char CString::GetIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nLength) return '\0';
    return m_szText[nIndex];
}

int CString::SetIndex(int nIndex, char c) {
    if (nIndex < 0 || nIndex >= m_nLength) return VXC_RESULT_OUT_OF_BOUNDS;
    m_szText[nIndex] = c;
    return VXC_RESULT_OK;
}

int CString::Compare(const char* szText, bool* pEqual) const {
    if (!szText || !pEqual) return VXC_RESULT_BAD_PARAMS;
    // A string whose allocation failed compares as "".
    return G_StrCmp(CStr(), szText, pEqual);
}

bool CString::Compare(const char* szText) const { return szText && G_StrCmp(CStr(), szText); }

bool CString::operator==(const char* szText) const { return Compare(szText); }

// Two strings that both failed to allocate compare equal as empty texts.
bool CString::operator==(const CString& other) const { return G_StrCmp(CStr(), other.CStr()); }

int CString::CompareWild(const char* szPattern, bool* pMatch) const {
    if (!szPattern || !pMatch) return VXC_RESULT_BAD_PARAMS;
    return G_StrCmpWild(CStr(), szPattern, pMatch);
}

// ---------------------------------------------------------------------------------------------------------------
// Copying, inserting, cutting

int CString::CopyTo(char* szBuffer, int nStart, int nCount, bool /*bTerminate*/) const {
    if (!szBuffer) return VXC_RESULT_BAD_PARAMS;
    // Start and count are clamped; with length 5, start 3 and count 10, two characters plus a
    // terminator are written.
    if (nStart < 0) nStart = 0;
    if (nCount < 0) nCount = 0;
    // A start past the text returns success without writing anything, not even a terminator.
    if (nStart > m_nLength) return VXC_RESULT_OK;
    if (nCount > m_nLength - nStart) nCount = m_nLength - nStart;
    // memmove lets the target buffer overlap this text.
    if (nCount > 0) memmove(szBuffer, m_szText + nStart, static_cast<size_t>(nCount));
    szBuffer[nCount] = '\0';
    return VXC_RESULT_OK;
}

// Overwrites from nPos with a slice of the source. Applied to "abcdef" with "XY" at 2, it gives
// "abXYef", or "abXY" with bTruncate. A position past the end is clamped, so the slice is appended
// there.
int CString::CopyFrom(int nPos, const char* szSource, int nSourceStart, int nCount, bool bTruncate,
                      int nSourceLength) {
    if (!szSource) return VXC_RESULT_BAD_PARAMS;
    nSourceLength = PieceLength(szSource, nSourceLength);
    if (nSourceStart < 0) nSourceStart = 0;
    if (nSourceStart > nSourceLength) return VXC_RESULT_OK;
    if (nCount < 0) nCount = 0;
    if (nCount > nSourceLength - nSourceStart) nCount = nSourceLength - nSourceStart;
    // Only the chosen slice is copied, so the re-entry reads it from start 0.
    if (M_Overlaps(szSource)) {
        CString copy(nullptr, nCount);
        copy.Append(szSource + nSourceStart, nCount);
        return CopyFrom(nPos, copy.CStr(), 0, nCount, bTruncate, copy.GetLength());
    }
    if (nPos < 0) nPos = 0;
    if (nPos > m_nLength) nPos = m_nLength;
    int64_t nEnd = static_cast<int64_t>(nPos) + nCount;
    // Without truncation, the tail past the written piece stays, and the length grows only when
    // the piece runs past the end.
    int64_t nNewLength = bTruncate || nEnd > m_nLength ? nEnd : m_nLength;
    if (nNewLength >= INT_MAX) return VXC_RESULT_OUT_OF_MEMORY;
    if (nNewLength >= m_nAlloc) {
        int nResult = M_ResizeToBlock(static_cast<int>(nNewLength));
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    if (nCount > 0) memcpy(m_szText + nPos, szSource + nSourceStart, static_cast<size_t>(nCount));
    m_nLength = static_cast<int>(nNewLength);
    m_szText[m_nLength] = '\0';
    M_CheckLength();
    return VXC_RESULT_OK;
}

// Inserting "XY" at 1 into "abc" gives "aXYbc"; positions are clamped to 0..length.
int CString::Insert(const char* szText, int nPos, int nCount) {
    if (!szText) return VXC_RESULT_BAD_PARAMS;
    nCount = PieceLength(szText, nCount);
    if (M_Overlaps(szText)) {
        CString copy(nullptr, nCount);
        copy.Append(szText, nCount);
        return Insert(copy.CStr(), nPos, copy.GetLength());
    }
    if (nPos < 0) nPos = 0;
    if (nPos > m_nLength) nPos = m_nLength;
    int64_t nNewLength = static_cast<int64_t>(m_nLength) + nCount;
    if (nNewLength >= INT_MAX) return VXC_RESULT_OUT_OF_MEMORY;
    if (nNewLength >= m_nAlloc) {
        int nResult = M_ResizeToBlock(static_cast<int>(nNewLength));
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    // G_StrInsert shifts the tail and needs both lengths plus 1 bytes, which the resize above has
    // ensured.
    int nResult = G_StrInsert(m_szText, szText, nPos, m_nLength, nCount);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_nLength = static_cast<int>(nNewLength);
    m_szText[m_nLength] = '\0';
    M_CheckLength();
    return VXC_RESULT_OK;
}

int CString::Cut(int nCount) {
    // An empty text or a count of zero or less does nothing.
    if (m_nLength == 0 || nCount <= 0) return VXC_RESULT_OK;
    int nNewLength = m_nLength;
    int nResult = G_StrCut(m_szText, nCount, &nNewLength, m_nLength);
    m_nLength = nNewLength;
    return nResult;
}

int CString::Trim(const char* szChars, int nCount) {
    if (!szChars) return VXC_RESULT_BAD_PARAMS;
    if (m_nLength == 0) return VXC_RESULT_OK;
    int nNewLength = m_nLength;
    // Only the first nCount characters of szChars form the set, so Trim(" \t", 1) trims only
    // spaces.
    int nResult = G_StrTrim(m_szText, szChars, &nNewLength, m_nLength, PieceLength(szChars, nCount));
    if (nResult == VXC_RESULT_OK) m_nLength = nNewLength;
    return nResult;
}

int CString::Replace(const char* szFind, const char* szReplacement, int nStart, int nFindLength,
                     int nReplacementLength) {
    if (!szFind || !szReplacement) return VXC_RESULT_BAD_PARAMS;
    nFindLength = PieceLength(szFind, nFindLength);
    nReplacementLength = PieceLength(szReplacement, nReplacementLength);
    // An empty find string leaves the text unchanged.
    if (m_nLength == 0 || nFindLength == 0) return VXC_RESULT_OK;
    // G_StrReplace writes into this buffer in place, and it may move on growth, so parameters
    // taken from it are copied first.
    if (M_Overlaps(szFind) || M_Overlaps(szReplacement)) {
        CString find(nullptr, nFindLength);
        find.Append(szFind, nFindLength);
        CString replacement(nullptr, nReplacementLength);
        replacement.Append(szReplacement, nReplacementLength);
        return Replace(find.CStr(), replacement.CStr(), nStart, find.GetLength(), replacement.GetLength());
    }
    int64_t nGrowth = nReplacementLength > nFindLength ? nReplacementLength - nFindLength : 0;
    // Upper bound on the result: at most length / find-length occurrences, plus one for margin,
    // each grows it by the length difference. For 10 characters with "a" replaced by "xyz": (10 /
    // 1 + 1) * 2 + 10 = 32. A replacement that is not longer than the find string needs no growth.
    int64_t nNeed = (static_cast<int64_t>(m_nLength) / nFindLength + 1) * nGrowth + m_nLength;
    if (nNeed >= INT_MAX) return VXC_RESULT_OUT_OF_MEMORY;
    if (nNeed >= m_nAlloc) {
        int nResult = M_ResizeToBlock(static_cast<int>(nNeed));
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    int nNewLength = m_nLength;
    int nResult = G_StrReplace(m_szText, szFind, szReplacement, nStart, &nNewLength, m_nLength, nFindLength,
                               nReplacementLength);
    if (nResult != VXC_RESULT_OK) return nResult;
    m_nLength = nNewLength;
    M_CheckLength();
    return VXC_RESULT_OK;
}

int CString::Find(const char* szText, int nStart, int* pPos, int nTextLength) const {
    if (!szText || !pPos) return VXC_RESULT_BAD_PARAMS;
    // The member's own length is passed, and only the first nTextLength characters of szText are
    // searched for.
    return G_StrFind(CStr(), szText, nStart, pPos, m_nLength, PieceLength(szText, nTextLength));
}

int CString::FindRev(const char* szText, int* pPos, int nStart, int nTextLength) const {
    if (!szText || !pPos) return VXC_RESULT_BAD_PARAMS;
    // The member takes pPos before nStart and passes them in G_StrFindRev's order.
    return G_StrFindRev(CStr(), szText, nStart, pPos, m_nLength, PieceLength(szText, nTextLength));
}

int CString::Print(const char* szText, int nCount, int /*nTextLength*/) {
    if (!szText) return VXC_RESULT_BAD_PARAMS;
    if (M_Overlaps(szText)) {
        CString copy(szText);
        return Print(copy.CStr(), nCount, copy.GetLength());
    }
    Clear();
    // The repetition always runs to the text's terminator, so the growth is measured on the text itself.
    int64_t nTotal = nCount > 0 ? static_cast<int64_t>(strlen(szText)) * nCount : 0;
    if (nTotal >= INT_MAX) return VXC_RESULT_OUT_OF_MEMORY;
    if (nTotal >= m_nAlloc) {
        int nResult = M_ResizeToBlock(static_cast<int>(nTotal));
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    // Clear does not allocate, so a string whose constructor failed can still have no buffer here
    // when nothing needed growing.
    if (!m_szText) return VXC_RESULT_OUT_OF_MEMORY;
    int nResult = G_StrPrint(m_szText, szText, nCount);
    // The length comes from nTotal, not from G_StrPrint, whose result code is passed back to the
    // caller.
    m_nLength = static_cast<int>(nTotal);
    m_szText[m_nLength] = '\0';
    M_CheckLength();
    return nResult;
}

void CString::ToLower() {
    // A positive length implies an allocated buffer, so the G_Str* calls never see a null text.
    if (m_nLength > 0) G_StrLower(m_szText);
}

void CString::ToUpper() {
    if (m_nLength > 0) G_StrUpper(m_szText);
}

// An empty text is false without calling the helper.
bool CString::IsAlpha() const { return m_nLength > 0 && G_StrIsAlpha(m_szText); }

bool CString::IsDigit() const { return m_nLength > 0 && G_StrIsDigit(m_szText); }

// ---------------------------------------------------------------------------------------------------------------
// Formatting

namespace {

// Carries the target string and the first failure code through the void* context of the format
// callback; the code stays VXC_RESULT_OK until a piece fails.
struct FORMAT_SINK_TYPE {
    CString* pString;
    int nResult;
};

}  // namespace

// Appends one formatted piece at the text's end, growing the buffer as Append does. A failure is
// stored in the sink and reported by returning false; pieces of zero or negative length are
// accepted as nothing.
bool CString::M_FormatPiece(void* pContext, const char* szPiece, int nLength, bool bUpper) {
    FORMAT_SINK_TYPE* pSink = static_cast<FORMAT_SINK_TYPE*>(pContext);
    CString* pThis = pSink->pString;
    if (nLength <= 0) return true;
    int64_t nNewLength = static_cast<int64_t>(pThis->m_nLength) + nLength;
    if (nNewLength >= INT_MAX) {
        pSink->nResult = VXC_RESULT_OUT_OF_MEMORY;
        return false;
    }
    if (nNewLength >= pThis->m_nAlloc) {
        int nResult = pThis->M_ResizeToBlock(static_cast<int>(nNewLength));
        if (nResult != VXC_RESULT_OK) {
            pSink->nResult = nResult;
            return false;
        }
    }
    G_StrFormat_CopyPiece(pThis->m_szText + pThis->m_nLength, szPiece, nLength, bUpper);
    pThis->m_nLength = static_cast<int>(nNewLength);
    pThis->m_szText[pThis->m_nLength] = '\0';
    // The limit is not checked per piece; FormatArgs applies it once, after the whole output is
    // written.
    return true;
}

// Appends the formatted output to the current text rather than replacing it, since each piece is
// written at m_nLength.
int CString::FormatArgs(const char* szFormat, int nFormatLength, const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount) {
    if (!szFormat) return VXC_RESULT_BAD_PARAMS;
    if (M_Overlaps(szFormat) || G_StrFormat_ArgsPointInto(pArgs, nArgCount, m_szText, m_nAlloc)) {
        // The format or an argument is this very text, which growing moves: format into a copy first.
        CString formatted;
        int nResult = formatted.FormatArgs(szFormat, nFormatLength, pArgs, nArgCount);
        int nAppend = Append(formatted.CStr(), formatted.GetLength());
        // A formatting failure is reported ahead of the append's result, but whatever text was
        // formatted is still appended.
        return nResult != VXC_RESULT_OK ? nResult : nAppend;
    }
    FORMAT_SINK_TYPE sink = {this, VXC_RESULT_OK};
    G_StrFormat_Walk(szFormat, nFormatLength, pArgs, nArgCount, M_FormatPiece, &sink);
    M_CheckLength();
    return sink.nResult;
}
