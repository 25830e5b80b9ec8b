/*
 * Starts and stops the core library, turns result codes into texts, and keeps exception text and
 * codes both in CException objects and in one process-wide slot. G_VXCInit sets up the memory
 * manager's partitions before starting the timer and only then marks the library as started.
 * G_VXCShutdown stops the timer, destroys the manager and clears the mark, so a later G_VXCInit
 * starts everything again.
 */
#include "core/vxc_init.h"

#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_timer.h"

namespace {

// Set only after the memory manager and the timer have both been started.
bool s_bInit = false;
int s_nGlobalExceptionCode = 0;
// Room for 512 characters and the terminating NUL, matching the 512-character cut in
// G_SetGlobalExceptionString.
char s_szGlobalException[513] = "";

// Indexed by result code plus 1, so the order must follow the code values: code -1 (bad index) is
// entry 0, code 0 (failed) is entry 1, code 1 (ok) is entry 2.
const char* const s_aResultTexts[] = {
    "The function failed because it was given an invalid index.",
    "The function failed from a general error.",
    "The function succeeded.",
    "The function failed because of an empty list.",
    "The function failed because of invalid parameters.",
    "The function failed because an item was not registered.",
    "The function failed because an item was already registered.",
    "The function failed because it did not have proper access.",
    "The function failed because it was given an invalid value.",
    "The function failed because it was given an invalid buffer.",
    "The function failed because it was given a value which was out of bounds.",
    "The function failed because the data it needed was not initialized.",
    "The function failed because the data it needs has already been initialized.",
    "The function failed because the system does not support a high resolution timer.",
    "The function failed because it was trying to access an object which does not exist.",
    "The function failed because it was given an invalid path.",
    "The function failed because the system was not ready.",
    "The function failed because there was no driver for the specific task.",
    "The function failed because the system is out of memory.",
    "The function failed because of a given value, instead it will be using the default.",
    "The function failed from a system error.",
    "The function failed from a data overflow.",
    "The function failed from a data underflow.",
    "The function failed because it was busy with another task.",
    "The function failed because it could not load a necessary asset.",
    "The function failed because it could not save a necessary asset.",
    "The function failed because it was given invalid data.",
    "The function failed because of a version mismatch.",
    "The function failed because it encountered an invalid size.",
    "The function failed because it was given an invalid handle.",
    "The function failed because it was given data in an invalid format.",
    "The function failed because it was unable to convert data.",
    "The function failed because it was missing a necessary subsystem.",
    "The function failed because it was given a bad file name.",
    "The function failed because it was trying to create an object which already exists.",
    "The function failed because it was not given enough data.",
};

}  // namespace

bool G_VXCInit(const VXC_INIT_TYPE* pInit) {
    // A repeated call returns true without reading pInit.
    if (s_bInit) return true;
    if (!pInit) return false;
    int nResult = G_GetMemoryManager()->Init(pInit->nStartValue, static_cast<uint8_t>(pInit->nPartitionCount),
                                             pInit->pPartitions);
    // Only VXC_RESULT_FAILED stops start-up; other failures such as VXC_RESULT_BAD_PARAMS go on,
    // with the manager left without partitions.
    if (nResult == VXC_RESULT_FAILED) return false;
    G_TimerInit();  // without a high-resolution counter the millisecond clock serves; either way it starts
    s_bInit = true;
    return true;
}

// Runs even when the library was never started.
void G_VXCShutdown() {
    G_TimerShutdown();
    G_GetMemoryManager()->Destroy();
    s_bInit = false;
}

bool G_VXCIsInit() { return s_bInit; }

float G_GetVXCVersion() { return 1.0f; }

const char* G_GetVXCErrorString(int nCode) {
    // A code outside the table falls back to the general-failure text, so 99 gives entry 1.
    if (nCode < VXC_RESULT_BAD_INDEX || nCode > VXC_RESULT_NOT_ENOUGH_DATA) nCode = VXC_RESULT_FAILED;
    return s_aResultTexts[nCode + 1];
}

CException::CException(const char* szText, int nCode) {
    m_nCode = nCode;
    if (!szText) szText = "The program has encountered an unknown exception.";
    // At most 511 characters are copied, so the NUL always fits and a longer text is cut.
    size_t nLen = strnlen(szText, sizeof(m_szText) - 1);
    memcpy(m_szText, szText, nLen);
    m_szText[nLen] = '\0';
}

CException& CException::operator=(const CException& other) {
    // Copies the whole array, bytes after the NUL included.
    memcpy(m_szText, other.m_szText, sizeof(m_szText));
    m_nCode = other.m_nCode;
    return *this;
}

void CException::Print(CLog* pLog) const {
    if (pLog) pLog->PrintF("%s (Code: %n)", m_szText, m_nCode);
}

void G_SetGlobalExceptionCode(int nCode) { s_nGlobalExceptionCode = nCode; }
int G_GetGlobalExceptionCode() { return s_nGlobalExceptionCode; }

void G_SetGlobalExceptionString(const char* szText) {
    // A null or empty text empties the stored string.
    if (!szText || !*szText) {
        s_szGlobalException[0] = '\0';
        return;
    }
    size_t nLen = strnlen(szText, 512);
    memcpy(s_szGlobalException, szText, nLen);
    s_szGlobalException[nLen] = '\0';
}

const char* G_GetGlobalExceptionString() { return s_szGlobalException; }
