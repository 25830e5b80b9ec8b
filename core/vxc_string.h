// CString: the system's growable text, with an optional length limit that keeps the newest characters.
#ifndef VXC_STRING_H
#define VXC_STRING_H

#include "core/vxc_api.h"
#include "core/vxc_format.h"

class VXC_API CString {
public:
    // Buffer sizes the text grows through: 256 bytes up to 1 MB; beyond that an append grows the buffer by
    // half its size (or to the exact length when more is needed), an assignment to the exact length.
    static const int32_t nBlocks[13];
    // Bools are written as "true"/"false" when set, else as "1"/"0" (class-wide).
    static bool m_bBooleanModeText;

    CString();
    // Copies the text only: the copy has no length limit.
    CString(const CString& other);
    // szText may be null (empty). nSize 0: a buffer just big enough (256 for an empty text); above 0: a
    // buffer of nSize + 1 bytes, never smaller than the text needs.
    CString(const char* szText, int nSize = 0);
    ~CString();

    // Assignment: the value's text replaces this text; the limit applies. Assigning another CString copies
    // its limit first.
    CString& operator=(const CString& other);
    CString& operator=(const char* szText);
    CString& operator=(int32_t nValue);
    CString& operator=(uint32_t nValue);
    CString& operator=(int64_t nValue);
    CString& operator=(uint64_t nValue);
    CString& operator=(float fValue);   // 3 decimals
    CString& operator=(double fValue);  // 15 significant digits
    CString& operator=(bool bValue);
    CString& operator=(const void* pValue);  // hexadecimal

    // Appending: + and += both append to THIS string and return it (a + b changes a).
    CString& operator+=(const CString& other);
    CString& operator+=(const char* szText);
    CString& operator+=(int32_t nValue);
    CString& operator+=(uint32_t nValue);
    CString& operator+=(int64_t nValue);
    CString& operator+=(uint64_t nValue);
    CString& operator+=(float fValue);
    CString& operator+=(double fValue);
    CString& operator+=(bool bValue);
    CString& operator+=(const void* pValue);
    template <typename T>
    CString& operator+(const T& value) {
        return *this += value;
    }

    int Assign(const char* szText, int nLength = -1);
    int Append(const char* szText, int nCount = -1);
    void Clear();
    // Grows the buffer to nSize bytes; a smaller size does nothing. 17 when memory runs out.
    int Resize(int nSize);
    void SetMaxLength(int nLimit);
    int GetMaxLength() const { return m_nMaxLength; }
    int GetLength() const { return m_nLength; }
    int GetAlloc() const { return m_nAlloc; }
    const char* CStr() const;
    bool IsInit() const { return m_szText != nullptr; }
    static void BooleanMode(bool bText);

    char operator[](int nIndex) const;
    int GetIndex(int nIndex, char* pChar) const;
    char GetIndex(int nIndex) const;
    int SetIndex(int nIndex, char c);

    int Compare(const char* szText, bool* pEqual) const;
    bool Compare(const char* szText) const;
    bool operator==(const char* szText) const;
    bool operator==(const CString& other) const;
    int CompareWild(const char* szPattern, bool* pMatch) const;

    int CopyTo(char* szBuffer, int nStart, int nCount, bool bTerminate = true) const;
    int CopyFrom(int nPos, const char* szSource, int nSourceStart, int nCount, bool bTruncate,
                 int nSourceLength = -1);
    int Insert(const char* szText, int nPos, int nCount = -1);
    int Cut(int nCount);
    int Trim(const char* szChars, int nCount = -1);
    int Replace(const char* szFind, const char* szReplacement, int nStart = 0, int nFindLength = -1,
                int nReplacementLength = -1);
    int Find(const char* szText, int nStart, int* pPos, int nTextLength = -1) const;
    int FindRev(const char* szText, int* pPos, int nStart = -1, int nTextLength = -1) const;
    int Print(const char* szText, int nCount, int nTextLength = -1);
    void ToLower();
    void ToUpper();
    bool IsAlpha() const;
    bool IsDigit() const;

    // APPENDS the formatted text (format length -1 = measure). 3 for a null format, 17 when memory ran out,
    // else 1.
    template <typename... Args>
    int Format(const char* szFormat, int nFormatLength, const Args&... args) {
        const VXC_FORMAT_ARG_TYPE aArgs[sizeof...(Args) + 1] = {vxc_format_detail::MakeArg(args)..., {}};
        return FormatArgs(szFormat, nFormatLength, aArgs, static_cast<int>(sizeof...(Args)));
    }
    int FormatArgs(const char* szFormat, int nFormatLength, const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount);

private:
    // Grows so that nChars characters and the terminator fit.
    int M_ResizeToBlock(int nChars);
    // Drops the oldest characters while the text is longer than the limit.
    void M_CheckLength();
    bool M_Overlaps(const char* p) const { return m_szText && p >= m_szText && p < m_szText + m_nAlloc; }
    static bool M_FormatPiece(void* pContext, const char* szPiece, int nLength, bool bUpper);

    char* m_szText;
    int32_t m_nAlloc;
    int32_t m_nLength;
    int32_t m_nMaxLength;
};

#endif
