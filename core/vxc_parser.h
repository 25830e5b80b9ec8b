// CParser: splits a caller's text into tokens at runs of separator characters (no quoting, no escapes).
#ifndef VXC_PARSER_H
#define VXC_PARSER_H

#include "core/vxc_api.h"

class CString;

// The default separators: blank, tab, carriage return, line feed.
VXC_API extern const char* const p_szDefSpaces;

class VXC_API CParser {
public:
    CParser();
    CParser(const CParser& other);
    CParser& operator=(const CParser& other);
    ~CParser();

    // Memory mode 1 (default): one token string, re-scanned on demand (every token pointer is that one
    // string: copy a token before asking for another). 0: every token split at once. Ignored while active.
    void SetMemoryMode(int nMode);
    // Token mode 0 (default) splits at separators; any other value produces no tokens. Ignored while active.
    void SetTokenMode(int nMode);
    // The separators are kept by pointer. Ignored while active.
    void SetSpaces(const char* szSpaces, int nCount);
    void UseDefaultSpaces();
    static const char* GetDefaultSpaces() { return p_szDefSpaces; }

    // Keeps szText by pointer (it must stay unchanged and alive while active) and splits it. 3 for null.
    int SetTarget(const char* szText);
    void ClearTarget();
    bool IsActive() const { return m_bActive; }
    const char* GetTarget() const { return m_szTarget; }

    int GetTokenCount() const { return m_bActive ? m_nTokenCount : 0; }
    CString* GetToken(int nIndex);
    const char* GetTokenCStr(int nIndex);
    int GetTokenLength(int nIndex);
    // Appends the token to pString. 10 inactive, 3 null string, -1 index out of range.
    int CopyToken(int nIndex, CString* pString);
    // Copies the token and a terminator; 8 when nSize is not greater than its length (nothing written).
    int CopyToken(int nIndex, char* szBuffer, int nSize);
    // The raw text from the start of token nIndex + 1 to the end (empty for the last token and one past it).
    // 10 inactive, 3 null buffer, -1 index below 0 or above the count, 8 when it does not fit.
    int GetRestOfString(int nIndex, char* szBuffer, int nSize);

private:
    bool M_IsSpace(char c) const;
    // Start and length of token nIndex (0..count-1), scanning from the start of the target.
    void M_Locate(int nIndex, int* pStart, int* pLength) const;
    // Memory mode 1: makes token nIndex (clamped) the current one.
    void M_ParseToken(int nIndex);
    // Memory mode 0: one string per token.
    void M_SplitAll();
    // Keeps exactly nCount token strings (some may be null when memory runs out).
    void M_SetStringCount(int nCount);
    void M_FreeStrings();

    CString** m_ppTokens;
    int32_t m_nTokenStrings;
    const char* m_szTarget;
    int32_t m_nTargetLength;
    int32_t m_nTokenCount;
    int32_t m_nCurrentToken;
    int32_t m_nCurrentTokenLength;
    int32_t m_nCurrentTokenEnd;
    int32_t m_nMemoryMode;
    int32_t m_nTokenMode;
    bool m_bActive;
    const char* m_szSpaces;
    int32_t m_nSpaceCount;
};

#endif
