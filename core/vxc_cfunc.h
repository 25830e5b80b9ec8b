// CFuncManager: the table of console commands. A command is a name, a handler that parses its own raw
// parameter text, a parameter type list (for listings only) and a help text.
#ifndef VXC_CFUNC_H
#define VXC_CFUNC_H

#include "core/vxc_api.h"
#include "core/vxc_cvar.h"
#include "core/vxc_strfunc.h"

class CLog;

// Takes the raw rest of the typed line after the command name, or null when nothing follows it.
typedef void (*CFUNC_HANDLER_FUNC)(const char* szParams);

// One console command. The addresses are kept, not what they point at.
struct CFUNC_TYPE {
    CFUNC_HANDLER_FUNC pfnHandler;  // must not be null
    const char* szName;             // compared exactly
    int32_t nParamCount;            // entries in pParamTypes
    const int8_t* pParamTypes;      // VALUE_TYPE_ENUM per parameter; may be null when the count is 0 or less
    const char* szHelp;
};

class VXC_API CFuncManager {
public:
    static const int32_t DEFAULT_CAPACITY = 128;

    // A capacity of 0 or less gives an uninitialised manager.
    explicit CFuncManager(int nCapacity = DEFAULT_CAPACITY);
    CFuncManager(const CFuncManager& other);
    CFuncManager& operator=(const CFuncManager& other);
    ~CFuncManager();

    bool ReInit(int nCapacity);
    bool IsInit() const { return m_Table.IsInit(); }

    // 3 bad record (null, null name or handler, parameters without a type list), 17 table full, 5 name
    // taken, else 1.
    int RegisterFunc(const CFUNC_TYPE* pFunc);
    bool IsRegistered(const char* szName) const;
    // Clears the record in place: the slot stays used and matches no name.
    void UnregisterFunc(const char* szName);
    void ClearFuncs();

    // Calls the command's handler with the parameter text. 4 empty table, 3 null name, 10 uninitialised,
    // 4 not registered, else 1.
    int Execute(const char* szName, const char* szParams);

    CFUNC_TYPE* GetCFunc(int nIndex);
    int GetCFunc(const char* szName, CFUNC_TYPE* pFunc) const;
    int GetCFuncCount() const { return m_Table.GetCount(); }
    // The one-entry type list { string } for commands that take the rest of the line as one text.
    static const int8_t* GetDefaultParameters();

    void PrintFuncInfo(CLog* pLog, const char* szName) const;
    void PrintFuncHelp(CLog* pLog, const char* szName) const;
    void PrintFuncs(CLog* pLog, bool bDetailed) const;

private:
    CNamedTable<CFUNC_TYPE> m_Table;
};

#endif
