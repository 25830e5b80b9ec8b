/*
 * Keeps console commands in a named table, finds them by name and calls their handlers with the
 * raw parameter text. Registration checks a record before the table takes it. Execute, the name
 * form of GetCFunc and the print routines all go through the table's name lookup, while PrintFuncs
 * walks the table by index. Copying a manager copies its table, so the copy answers to the same
 * names.
 */
#include "core/vxc_cfunc.h"

#include <cstring>

#include "core/vxc_log.h"

namespace {

// One entry, a string, so a command using this list shows as taking a single text parameter in
// listings.
const int8_t s_aDefaultParameters[1] = {VALUE_TYPE_STRING};

// Names of the parameter types in listings.
const char* const s_aTypeNames[4] = {"int", "float", "string", "bool"};

}  // namespace

// A capacity of 0 or less leaves the table uninitialised; ReInit can create it later.
CFuncManager::CFuncManager(int nCapacity) { m_Table.Create(nCapacity); }

CFuncManager::CFuncManager(const CFuncManager& other) { m_Table.CopyFrom(other.m_Table); }

CFuncManager& CFuncManager::operator=(const CFuncManager& other) {
    m_Table.CopyFrom(other.m_Table);
    return *this;
}

CFuncManager::~CFuncManager() = default;

bool CFuncManager::ReInit(int nCapacity) { return m_Table.Create(nCapacity); }

// The record is checked before the table sees it, so a stored command always has a name and a
// handler, and a parameter type list whenever it declares parameters.
int CFuncManager::RegisterFunc(const CFUNC_TYPE* pFunc) {
    if (!pFunc || !pFunc->szName || !pFunc->pfnHandler) return VXC_RESULT_BAD_PARAMS;
    if (pFunc->nParamCount > 0 && !pFunc->pParamTypes) return VXC_RESULT_BAD_PARAMS;
    return m_Table.Add(*pFunc);
}

bool CFuncManager::IsRegistered(const char* szName) const { return m_Table.Find(szName) != nullptr; }

void CFuncManager::UnregisterFunc(const char* szName) { m_Table.Clear(szName); }

void CFuncManager::ClearFuncs() { m_Table.ClearAll(); }

int CFuncManager::Execute(const char* szName, const char* szParams) {
    // This runs before the null check, so an empty table answers "not registered" even when the
    // name is null.
    if (m_Table.GetCount() == 0) return VXC_RESULT_NOT_REGISTERED;
    if (!szName) return VXC_RESULT_BAD_PARAMS;
    if (!m_Table.IsInit()) return VXC_RESULT_NOT_INITIALIZED;
    const CFUNC_TYPE* pFunc = m_Table.Find(szName);
    if (!pFunc) return VXC_RESULT_NOT_REGISTERED;
    pFunc->pfnHandler(szParams);
    return VXC_RESULT_OK;
}

// Returns the table's own record, so changes through the pointer change the registered command.
CFUNC_TYPE* CFuncManager::GetCFunc(int nIndex) { return m_Table.Get(nIndex); }

int CFuncManager::GetCFunc(const char* szName, CFUNC_TYPE* pFunc) const {
    if (!szName || !pFunc) return VXC_RESULT_BAD_PARAMS;
    const CFUNC_TYPE* pFound = m_Table.Find(szName);
    if (!pFound) return VXC_RESULT_NOT_REGISTERED;
    *pFunc = *pFound;
    return VXC_RESULT_OK;
}

const int8_t* CFuncManager::GetDefaultParameters() { return s_aDefaultParameters; }

void CFuncManager::PrintFuncInfo(CLog* pLog, const char* szName) const {
    if (!pLog || !szName || !m_Table.IsInit()) return;
    const CFUNC_TYPE* pFunc = m_Table.Find(szName);
    if (!pFunc) {
        pLog->PrintF("Unknown function: %s\r\n", szName);
        return;
    }
    pLog->PrintF("CFunc: %s\tAddress: %p\tParams: ", pFunc->szName, pFunc->pfnHandler);
    if (pFunc->pParamTypes) {
        for (int i = 0; i < pFunc->nParamCount; ++i) {
            const int nType = pFunc->pParamTypes[i];
            // Codes outside 0 to 3 have no entry in s_aTypeNames and are left out of the listing.
            if (nType >= 0 && nType <= 3) pLog->PrintF("<%s> ", s_aTypeNames[nType]);
        }
    }
    pLog->Print("\r\n", true);
}

void CFuncManager::PrintFuncHelp(CLog* pLog, const char* szName) const {
    if (!pLog || !szName || !m_Table.IsInit()) return;
    const CFUNC_TYPE* pFunc = m_Table.Find(szName);
    if (!pFunc) {
        pLog->PrintF("Unknown function: %s\r\n", szName);
        return;
    }
    pLog->PrintF("%s\r\n", pFunc->szHelp);
}

void CFuncManager::PrintFuncs(CLog* pLog, bool bDetailed) const {
    if (!pLog || !m_Table.IsInit()) return;
    if (m_Table.GetCount() == 0) {
        pLog->Print("No functions registered.\r\n", true);
        return;
    }
    // Walks the slots in table order; bDetailed chooses the full PrintFuncInfo line over the bare
    // name.
    for (int i = 0; i < m_Table.GetCount(); ++i) {
        const char* szName = m_Table.Get(i)->szName;
        if (bDetailed)
            PrintFuncInfo(pLog, szName);
        else
            pLog->PrintF("- %s\r\n", szName);
    }
}
