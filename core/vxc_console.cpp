/*
 * Runs typed console lines, either writing a console variable or calling a registered command, and
 * logs each step. The log and ten fixed-size history strings are placement-constructed in blocks
 * from the memory manager by M_Create and torn down by M_Destroy. RunCommand tokenises a private
 * copy of the line and sends the text after the name to M_WriteVar or to the command manager.
 * Lines that reach the end are stored by M_Remember into a ring of slots, with a second array that
 * lists the slot indexes newest first. The variable and command managers must be set before any
 * line can run.
 */
#include "core/vxc_console.h"

#include <cstring>
#include <new>

#include "core/vxc_cfunc.h"
#include "core/vxc_cvar.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_parser.h"
#include "core/vxc_string.h"

CConsole::CConsole()
    : m_pLog(nullptr),
      m_pVarManager(nullptr),
      m_pFuncManager(nullptr),
      m_pSlots(nullptr),
      m_nLinesRun(0),
      m_nNextSlot(0),
      m_aHistory{},
      m_nHistoryCount(0) {
    // If allocation fails here the pointers stay null and IsInit is false; ReInit retries.
    M_Create();
}

// Delegates first so that every pointer starts null and the log and slots exist before the
// assignment copies into them.
CConsole::CConsole(const CConsole& other) : CConsole() { *this = other; }

CConsole& CConsole::operator=(const CConsole& other) {
    if (this == &other) return *this;
    m_pVarManager = other.m_pVarManager;
    m_pFuncManager = other.m_pFuncManager;
    // Creates the log and slots only if they are missing, so the copies below always write into
    // this console's own storage.
    M_Create();
    if (m_pLog && other.m_pLog) *m_pLog = *other.m_pLog;
    if (m_pSlots && other.m_pSlots) {
        for (int i = 0; i < HISTORY_SIZE; ++i)
            m_pSlots[i].Assign(other.m_pSlots[i].CStr(), other.m_pSlots[i].GetLength());
    }
    m_nLinesRun = other.m_nLinesRun;
    m_nNextSlot = other.m_nNextSlot;
    // The history refers to slots by index, so it names this console's own slots.
    memcpy(m_aHistory, other.m_aHistory, sizeof(m_aHistory));
    m_nHistoryCount = other.m_nHistoryCount;
    return *this;
}

CConsole::~CConsole() { M_Destroy(); }

void CConsole::M_Create() {
    if (!m_pLog) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CLog));
        if (pBlock) {
            // The log lives in a memory-manager block. A log that fails to initialise is destroyed
            // and freed again, so m_pLog is either usable or null.
            m_pLog = new (pBlock) CLog(LOG_MAX_LENGTH);
            if (!m_pLog->IsInit()) {
                m_pLog->~CLog();
                G_GetMemoryManager()->Free(pBlock);
                m_pLog = nullptr;
            }
        }
    }
    if (!m_pSlots) {
        void* pBlock = G_GetMemoryManager()->AllocArray(sizeof(CString), HISTORY_SIZE);
        if (pBlock) {
            m_pSlots = static_cast<CString*>(pBlock);
            // Each slot is built in place with room for PARAM_BUFFER_SIZE - 1 characters.
            for (int i = 0; i < HISTORY_SIZE; ++i) new (&m_pSlots[i]) CString("", PARAM_BUFFER_SIZE - 1);
        }
    }
}

void CConsole::M_Destroy() {
    if (m_pSlots) {
        // The strings are destroyed by hand before their block is freed, because they were built
        // with placement new.
        for (int i = 0; i < HISTORY_SIZE; ++i) m_pSlots[i].~CString();
        G_GetMemoryManager()->Free(m_pSlots);
        m_pSlots = nullptr;
    }
    if (m_pLog) {
        m_pLog->~CLog();
        G_GetMemoryManager()->Free(m_pLog);
        m_pLog = nullptr;
    }
}

bool CConsole::ReInit() {
    M_Create();
    return IsInit();
}

bool CConsole::IsInit() const { return m_pLog && m_pSlots; }

void CConsole::SetVarManager(CVarManager* pManager) {
    if (pManager) m_pVarManager = pManager;
}

void CConsole::SetFuncManager(CFuncManager* pManager) {
    if (pManager) m_pFuncManager = pManager;
}

int CConsole::RunCommand(const char* szLine) {
    if (!szLine) return VXC_RESULT_BAD_PARAMS;
    // An empty line returns success without being echoed or remembered.
    if (!*szLine) return VXC_RESULT_OK;
    if (!m_pLog || !m_pVarManager || !m_pFuncManager) return VXC_RESULT_FAILED;

    // The line is worked from a copy: the caller's text may be this console's own log or a history slot,
    // which the echo, a handler or remembering the line would move or overwrite.
    CString line(szLine);
    if (!line.IsInit()) return VXC_RESULT_OUT_OF_MEMORY;
    szLine = line.CStr();
    m_pLog->PrintF("\\> %s\r\n", szLine);

    CParser parser;
    parser.SetMemoryMode(1);
    parser.SetTokenMode(0);
    // Each later step works on the copy held in line, not on the caller's text.
    int nResult = parser.SetTarget(szLine);
    if (nResult != VXC_RESULT_OK) return nResult;

    const int nCount = parser.GetTokenCount();
    // The parser hands out one string for every token: keep the name apart.
    CString name;
    parser.CopyToken(0, &name);
    const bool bEquals = nCount > 2 && G_StrCmp(parser.GetTokenCStr(1), "=");
    char szRest[PARAM_BUFFER_SIZE] = "";

    // A variable is looked up before a command, so a variable hides a command with the same name.
    if (m_pVarManager->IsRegistered(name.CStr())) {
        if (nCount > 1) {
            // When bEquals is set the rest of the text is taken after token 1, otherwise after
            // token 0.
            nResult = parser.GetRestOfString(bEquals ? 1 : 0, szRest, sizeof(szRest));
            if (nResult != VXC_RESULT_OK) return M_RefuseRest(name.CStr(), nResult);
        }
        // With only a name (nCount of 1), M_WriteVar gets null and prints the variable's
        // information.
        nResult = M_WriteVar(name.CStr(), nCount > 1 ? szRest : nullptr);
        if (nResult != VXC_RESULT_OK) return nResult;
    } else if (m_pFuncManager->IsRegistered(name.CStr())) {
        if (nCount > 1) {
            nResult = parser.GetRestOfString(0, szRest, sizeof(szRest));
            if (nResult != VXC_RESULT_OK) return M_RefuseRest(name.CStr(), nResult);
        }
        nResult = m_pFuncManager->Execute(name.CStr(), nCount > 1 ? szRest : nullptr);
        if (nResult != VXC_RESULT_OK) return nResult;
    } else {
        m_pLog->PrintF("Unknown command: %s\r\n", name);
    }

    // Only lines that get this far are remembered, unknown names included; lines with a refused
    // rest or a failed write or Execute return before this.
    M_Remember(szLine);
    return VXC_RESULT_OK;
}

int CConsole::M_RefuseRest(const char* szName, int nResult) {
    // The line is not run; whoever typed it learns why (a text that does not fit is the usual cause).
    if (nResult == VXC_RESULT_BAD_BUFFER) {
        m_pLog->PrintF("Cannot run \"%s\": the text after it is longer than %n characters.\r\n", szName,
                       PARAM_BUFFER_SIZE - 1);
    }
    return nResult;
}

void CConsole::M_Remember(const char* szLine) {
    ++m_nLinesRun;
    // m_nNextSlot runs from 0 to 9 and wraps. After ten lines the history holds slots 9 down to 0;
    // the eleventh line wraps to slot 0, the count drops to 9, and the memmove of nine entries
    // overwrites the last entry, which is slot 0, the oldest line.
    if (m_nNextSlot >= HISTORY_SIZE) m_nNextSlot = 0;
    if (m_nHistoryCount == HISTORY_SIZE) --m_nHistoryCount;  // the oldest line gives up its slot
    if (m_pSlots) m_pSlots[m_nNextSlot].Assign(szLine, -1);
    // Shifts the newer entries down one place to free index 0 for the newest line.
    memmove(&m_aHistory[1], &m_aHistory[0], sizeof(m_aHistory[0]) * static_cast<size_t>(m_nHistoryCount));
    m_aHistory[0] = m_nNextSlot;
    ++m_nHistoryCount;
    ++m_nNextSlot;
}

CString* CConsole::GetTypedCommand(int nIndex) {
    if (!m_pSlots || nIndex < 0 || nIndex >= m_nHistoryCount) return nullptr;
    return &m_pSlots[m_aHistory[nIndex]];
}

const char* CConsole::GetTypedCommandCStr(int nIndex) {
    CString* pLine = GetTypedCommand(nIndex);
    return pLine ? pLine->CStr() : nullptr;
}

int CConsole::M_WriteVar(const char* szName, const char* szValue) {
    if (!szName) return VXC_RESULT_BAD_PARAMS;
    // A missing or empty value is treated as a query: the log shows the variable's information and
    // nothing is written.
    if (!szValue || !*szValue) {
        m_pVarManager->PrintVarInfo(m_pLog, szName);
        return VXC_RESULT_OK;
    }
    CVAR_TYPE var;
    VALUE_TYPE_ENUM nValueType;
    if (m_pVarManager->GetCVar(szName, &var) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    // The typed text is classified first, so an int, float or bool variable accepts only text of
    // its own type. A mismatch is reported in the log, and the call still returns success.
    if (G_StrValueType(szValue, &nValueType) != VXC_RESULT_OK) return VXC_RESULT_FAILED;

    int nResult;
    switch (var.nType) {
    case VALUE_TYPE_INT: {
        if (nValueType != VALUE_TYPE_INT) {
            m_pLog->Print("Type mismatch: required integer.\r\n", true);
            return VXC_RESULT_OK;
        }
        int32_t nValue = 0;
        G_StrToSInt(szValue, &nValue);
        nResult = G_WriteInt(m_pVarManager, szName, nValue);
        break;
    }
    case VALUE_TYPE_FLOAT: {
        if (nValueType != VALUE_TYPE_FLOAT) {
            m_pLog->Print("Type mismatch: required floating point number.\r\n", true);
            return VXC_RESULT_OK;
        }
        float fValue = 0.0f;
        G_StrToFloat(szValue, &fValue);
        nResult = G_WriteFloat(m_pVarManager, szName, fValue);
        break;
    }
    // A string variable takes the text as it is, whatever type it looks like.
    case VALUE_TYPE_STRING:
        nResult = G_WriteString(m_pVarManager, szName, szValue, static_cast<int>(strlen(szValue)));
        break;
    case VALUE_TYPE_BOOL: {
        if (nValueType != VALUE_TYPE_BOOL) {
            m_pLog->Print("Type mismatch: required boolean.\r\n", true);
            return VXC_RESULT_OK;
        }
        bool bValue = false;
        G_StrToBool(szValue, &bValue);
        nResult = G_WriteBool(m_pVarManager, szName, bValue);
        break;
    }
    default:
        return VXC_RESULT_FAILED;
    }

    // Each write result is reported only in the log; after a write is attempted, RunCommand still
    // gets success.
    switch (nResult) {
    case VXC_RESULT_OK:
        m_pLog->PrintF("%s: changed to \"%s\"\r\n", szName, szValue);
        break;
    case VXC_RESULT_NOT_REGISTERED:
        m_pLog->PrintF("Unregistered variable (%s)\r\n", szName);
        break;
    case VXC_RESULT_NO_ACCESS:
        m_pLog->PrintF("(%s) cannot be changed because it is a read-only variable.\r\n", szName);
        break;
    case VXC_RESULT_BAD_VALUE:
        m_pLog->PrintF("Cannot change value to \"%s\"; check variable range.\r\n", szValue);
        break;
    default:
        m_pLog->PrintF("An internal error occured while trying to write variable: %s\r\n", szName);
        break;
    }
    return VXC_RESULT_OK;
}
