#include "core/vxc_cfunc.h"

#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"

namespace {

const int8_t s_aDefaultParameters[1] = {VALUE_TYPE_STRING};

// Names of the parameter types in listings.
const char* const s_aTypeNames[4] = {"int", "float", "string", "bool"};

}  // namespace

CFuncManager::CFuncManager(int nCapacity) : m_pFuncs(nullptr), m_nCount(0), m_nCapacity(0), m_bInit(false) {
    M_Create(nCapacity);
}

CFuncManager::CFuncManager(const CFuncManager& other)
    : m_pFuncs(nullptr), m_nCount(0), m_nCapacity(0), m_bInit(false) {
    *this = other;
}

CFuncManager& CFuncManager::operator=(const CFuncManager& other) {
    if (this == &other) return *this;
    M_Free();
    if (!other.m_pFuncs || !M_Create(other.m_nCapacity)) return *this;
    memcpy(m_pFuncs, other.m_pFuncs, sizeof(CFUNC_TYPE) * static_cast<size_t>(other.m_nCount));
    m_nCount = other.m_nCount;
    m_bInit = other.m_bInit;
    return *this;
}

CFuncManager::~CFuncManager() { M_Free(); }

bool CFuncManager::M_Create(int nCapacity) {
    if (nCapacity <= 0) return false;
    m_pFuncs = static_cast<CFUNC_TYPE*>(
        G_GetMemoryManager()->AllocArray(sizeof(CFUNC_TYPE), static_cast<uint32_t>(nCapacity)));
    if (!m_pFuncs) return false;
    m_nCapacity = nCapacity;
    m_nCount = 0;
    m_bInit = true;
    return true;
}

void CFuncManager::M_Free() {
    G_GetMemoryManager()->Free(m_pFuncs);
    m_pFuncs = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
    m_bInit = false;
}

bool CFuncManager::ReInit(int nCapacity) {
    M_Free();
    M_Create(nCapacity);
    return m_bInit;
}

const CFUNC_TYPE* CFuncManager::M_Find(const char* szName) const {
    if (!szName || !m_bInit) return nullptr;
    for (int i = 0; i < m_nCount; ++i) {
        if (m_pFuncs[i].szName && strcmp(m_pFuncs[i].szName, szName) == 0) return &m_pFuncs[i];
    }
    return nullptr;
}

int CFuncManager::RegisterFunc(const CFUNC_TYPE* pFunc) {
    if (!pFunc || !pFunc->szName || !pFunc->pfnHandler) return VXC_RESULT_BAD_PARAMS;
    if (pFunc->nParamCount > 0 && !pFunc->pParamTypes) return VXC_RESULT_BAD_PARAMS;
    if (!m_bInit || m_nCount >= m_nCapacity) return VXC_RESULT_OUT_OF_MEMORY;
    if (M_Find(pFunc->szName)) return VXC_RESULT_ALREADY_REGISTERED;
    m_pFuncs[m_nCount++] = *pFunc;
    return VXC_RESULT_OK;
}

bool CFuncManager::IsRegistered(const char* szName) const { return M_Find(szName) != nullptr; }

void CFuncManager::UnregisterFunc(const char* szName) {
    CFUNC_TYPE* pFunc = const_cast<CFUNC_TYPE*>(M_Find(szName));
    if (pFunc) memset(pFunc, 0, sizeof(CFUNC_TYPE));
}

void CFuncManager::ClearFuncs() {
    if (m_pFuncs) memset(m_pFuncs, 0, sizeof(CFUNC_TYPE) * static_cast<size_t>(m_nCapacity));
    m_nCount = 0;
}

int CFuncManager::Execute(const char* szName, const char* szParams) {
    if (m_nCount == 0) return VXC_RESULT_NOT_REGISTERED;
    if (!szName) return VXC_RESULT_BAD_PARAMS;
    if (!m_bInit) return VXC_RESULT_NOT_INITIALIZED;
    const CFUNC_TYPE* pFunc = M_Find(szName);
    if (!pFunc) return VXC_RESULT_NOT_REGISTERED;
    pFunc->pfnHandler(szParams);
    return VXC_RESULT_OK;
}

CFUNC_TYPE* CFuncManager::GetCFunc(int nIndex) {
    if (!m_bInit || nIndex < 0 || nIndex >= m_nCount) return nullptr;
    return &m_pFuncs[nIndex];
}

int CFuncManager::GetCFunc(const char* szName, CFUNC_TYPE* pFunc) const {
    if (!szName || !pFunc) return VXC_RESULT_BAD_PARAMS;
    const CFUNC_TYPE* pFound = M_Find(szName);
    if (!pFound) return VXC_RESULT_NOT_REGISTERED;
    *pFunc = *pFound;
    return VXC_RESULT_OK;
}

const int8_t* CFuncManager::GetDefaultParameters() { return s_aDefaultParameters; }

void CFuncManager::PrintFuncInfo(CLog* pLog, const char* szName) const {
    if (!pLog || !szName || !m_bInit) return;
    const CFUNC_TYPE* pFunc = M_Find(szName);
    if (!pFunc) {
        pLog->PrintF("Unknown function: %s\r\n", szName);
        return;
    }
    pLog->PrintF("CFunc: %s\tAddress: %p\tParams: ", pFunc->szName, pFunc->pfnHandler);
    if (pFunc->pParamTypes) {
        for (int i = 0; i < pFunc->nParamCount; ++i) {
            const int nType = pFunc->pParamTypes[i];
            if (nType >= 0 && nType <= 3) pLog->PrintF("<%s> ", s_aTypeNames[nType]);
        }
    }
    pLog->Print("\r\n", true);
}

void CFuncManager::PrintFuncHelp(CLog* pLog, const char* szName) const {
    if (!pLog || !szName || !m_bInit) return;
    const CFUNC_TYPE* pFunc = M_Find(szName);
    if (!pFunc) {
        pLog->PrintF("Unknown function: %s\r\n", szName);
        return;
    }
    pLog->PrintF("%s\r\n", pFunc->szHelp);
}

void CFuncManager::PrintFuncs(CLog* pLog, bool bDetailed) const {
    if (!pLog || !m_bInit) return;
    if (m_nCount == 0) {
        pLog->Print("No functions registered.\r\n", true);
        return;
    }
    for (int i = 0; i < m_nCount; ++i) {
        if (bDetailed)
            PrintFuncInfo(pLog, m_pFuncs[i].szName);
        else
            pLog->PrintF("- %s\r\n", m_pFuncs[i].szName);
    }
}
