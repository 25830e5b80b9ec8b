// CLog: a bounded text buffer that keeps its newest characters and hands its whole text to one listener.
#ifndef VXC_LOG_H
#define VXC_LOG_H

#include "core/vxc_api.h"
#include "core/vxc_format.h"

class CString;

// Receives the whole log text and its length after a notifying print.
typedef void (*LOG_CALLBACK_FUNC)(const char* szText, int nLength);

class VXC_API CLog {
public:
    static const int32_t DEFAULT_MAX_LENGTH = 65536;

    CLog();
    // nMaxLength 0 or less: no limit.
    explicit CLog(int nMaxLength);
    CLog(const CLog& other);
    CLog& operator=(const CLog& other);
    ~CLog();

    // Creates the strings when they are missing, with nMaxLength as the limit; false when memory runs out.
    bool ReInit(int nMaxLength);
    bool IsInit() const { return m_pText != nullptr; }

    void SetCallback(LOG_CALLBACK_FUNC pfnCallback) { m_pfnCallback = pfnCallback; }
    LOG_CALLBACK_FUNC GetCallback() const { return m_pfnCallback; }

    // Appends the text; notifies the listener only when asked.
    void Print(const char* szText, bool bNotify = true);
    // Appends the formatted text, then ALWAYS notifies. Text from outside goes in an argument, never in szFormat.
    template <typename... Args>
    void PrintF(const char* szFormat, const Args&... args) {
        const VXC_FORMAT_ARG_TYPE aArgs[sizeof...(Args) + 1] = {vxc_format_detail::MakeArg(args)..., {}};
        PrintFArgs(szFormat, aArgs, static_cast<int>(sizeof...(Args)));
    }
    void PrintFArgs(const char* szFormat, const VXC_FORMAT_ARG_TYPE* pArgs, int nArgCount);
    void Notify();

    // Replaces or empties the text without notifying; the limit applies.
    void SetText(const char* szText);
    void ClearText();
    CString* GetText() { return m_pText; }
    const char* GetTextCStr() const;
    int GetTextLength() const;
    void SetMaxTextLength(int nMaxLength);
    int GetMaxTextLength() const;

    // Writes the text's bytes as they are to the file: a temporary file beside it is written whole and then
    // renamed over it. 1, or 0 when the log has no text buffer or the file could not be saved; the old file
    // then stays as it was and standard error says why.
    int SaveText(const char* szFileName);

private:
    static bool M_PrintPiece(void* pContext, const char* szPiece, int nLength, bool bUpper);
    void M_Create(int nMaxLength);
    void M_Destroy();

    CString* m_pText;
    CString* m_pScratch;
    LOG_CALLBACK_FUNC m_pfnCallback;
};

#endif
