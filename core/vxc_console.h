// CConsole: runs typed lines against the console variables and commands, logs what it does and keeps the
// last ten lines it ran.
#ifndef VXC_CONSOLE_H
#define VXC_CONSOLE_H

#include "core/vxc_api.h"

class CLog;
class CString;
class CVarManager;
class CFuncManager;

class VXC_API CConsole {
public:
    static const int32_t LOG_MAX_LENGTH = 16384;
    static const int32_t HISTORY_SIZE = 10;
    // Bytes of the buffer a typed value or command parameter text is taken into.
    static const int32_t PARAM_BUFFER_SIZE = 128;

    CConsole();
    CConsole(const CConsole& other);
    CConsole& operator=(const CConsole& other);
    ~CConsole();

    // Creates the log and the history slots when they are missing; false when memory runs out.
    bool ReInit();
    bool IsInit() const;

    // The managers are not owned; null is ignored.
    void SetVarManager(CVarManager* pManager);
    void SetFuncManager(CFuncManager* pManager);
    CLog* GetLog() { return m_pLog; }

    // Runs one line: "name [=] value" writes a variable, "command [parameters]" runs a command. 3 null line,
    // 1 empty line, 0 without log or managers, 17 out of memory, 8 a value or parameter text of 128
    // characters or more (the log says so, naming the variable or command), a command's failing Execute
    // code; else 1. The line may be any text, also this
    // console's own log or one of its remembered lines.
    int RunCommand(const char* szLine);

    // Lines that reached the history (not capped at ten).
    int GetTypedCommandCount() const { return m_nLinesRun; }
    // The nIndex-th remembered line, 0 the newest; null outside the remembered lines.
    CString* GetTypedCommand(int nIndex);
    const char* GetTypedCommandCStr(int nIndex);

private:
    int M_WriteVar(const char* szName, const char* szValue);
    void M_Remember(const char* szLine);
    // Says in the log why the text after the name was not taken (8: too long); gives nResult back.
    int M_RefuseRest(const char* szName, int nResult);
    void M_Create();
    void M_Destroy();

    CLog* m_pLog;
    CVarManager* m_pVarManager;
    CFuncManager* m_pFuncManager;
    CString* m_pSlots;                 // HISTORY_SIZE strings
    int32_t m_nLinesRun;
    int32_t m_nNextSlot;
    int32_t m_aHistory[HISTORY_SIZE];  // slot indexes of the remembered lines, newest first
    int32_t m_nHistoryCount;
};

#endif
