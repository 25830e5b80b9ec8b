/*
 * Thin wrappers over the platform registry calls. Each checks its arguments, makes one or a few
 * platform calls and turns the platform error number into a result code, mostly through
 * ResultFromError. Key deletion recurses into sub-keys itself. The notice log is kept in a
 * process-wide atomic pointer that the platform callback reads.
 */
#include "core/vxc_registry.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_string.h"

namespace {

// Written by G_RegSetNoticeLog and read by RouteNotice; atomic because the store's callback may
// run on another thread than the one that sets the log.
std::atomic<CLog*> g_pNoticeLog {nullptr};

// Every notice goes to the standard error stream first, then, if a log is set, to the log followed
// by a line break.
void RouteNotice(const char* szNotice) {
    std::fprintf(stderr, "%s\n", szNotice);
    if (CLog* pLog = g_pNoticeLog.load()) {
        pLog->Print(szNotice, false);
        pLog->Print("\r\n", true);
    }
}

// The store's system error numbers as result codes.
int ResultFromError(uint32_t nError) {
    // A missing key and a bad path both become VXC_RESULT_NO_OBJECT; any number not listed becomes
    // VXC_RESULT_FAILED.
    switch (nError) {
    case PLAT_REG_OK: return VXC_RESULT_OK;
    case PLAT_REG_ACCESS_DENIED: return VXC_RESULT_NO_ACCESS;
    case PLAT_REG_NOT_FOUND:
    case PLAT_REG_BAD_PATH: return VXC_RESULT_NO_OBJECT;
    case PLAT_REG_MORE_DATA: return VXC_RESULT_BAD_BUFFER;
    default: return VXC_RESULT_FAILED;
    }
}

}  // namespace

int G_RegCreateKey(HKEY hRoot, const char* szPath) {
    if (!hRoot || !szPath) return VXC_RESULT_BAD_PARAMS;
    // Only one leading backslash is skipped.
    if (szPath[0] == '\\') ++szPath;
    const uint32_t nError = G_PlatRegCreateKey(hRoot, szPath);
    // Uses its own mapping: unlike ResultFromError, PLAT_REG_NOT_FOUND and PLAT_REG_MORE_DATA give
    // VXC_RESULT_FAILED here.
    switch (nError) {
    case PLAT_REG_OK: return VXC_RESULT_OK;
    case PLAT_REG_ACCESS_DENIED: return VXC_RESULT_NO_ACCESS;
    case PLAT_REG_BAD_PATH: return VXC_RESULT_NO_OBJECT;
    default: return VXC_RESULT_FAILED;
    }
}

int G_RegDeleteKey(HKEY hRoot, const char* szPath) {
    if (!hRoot || !szPath) return VXC_RESULT_BAD_PARAMS;
    // A key that cannot be opened, missing or not, gives VXC_RESULT_FAILED rather than
    // VXC_RESULT_NO_OBJECT.
    if (G_PlatRegOpenKey(hRoot, szPath, PLAT_REG_ACCESS_READ) != PLAT_REG_OK) return VXC_RESULT_FAILED;
    // An empty path names the root itself, which cannot be deleted: refuse before anything below it goes.
    if (szPath[0] == '\0') return VXC_RESULT_NO_ACCESS;

    uint32_t nCount = 0;
    uint32_t nError = G_PlatRegCountSubKeys(hRoot, szPath, &nCount);
    if (nError != PLAT_REG_OK) return ResultFromError(nError);

    // From the last sub-key to the first, so the indices still to be read stay valid.
    const int nPathLength = G_StrLen(szPath);
    // The path is known to be non-empty here, so index nPathLength - 1 is valid.
    const bool bTrailingSlash = szPath[nPathLength - 1] == '\\';
    char szName[260] = {};
    // Counts i from nCount - 1 down to 0.
    for (uint32_t i = nCount; i-- > 0;) {
        uint32_t nLength = sizeof(szName);
        nError = G_PlatRegEnumSubKey(hRoot, szPath, i, szName, &nLength);
        if (nError != PLAT_REG_OK) return ResultFromError(nError);
        CString sSubPath(szPath, nPathLength + 1 + static_cast<int>(nLength));
        if (!bTrailingSlash) sSubPath += "\\";
        sSubPath += szName;
        // A string that is not initialised, or whose length is not path + separator + name, is
        // taken as an allocation failure.
        if (!sSubPath.IsInit() || sSubPath.GetLength() != nPathLength + (bTrailingSlash ? 0 : 1) + static_cast<int>(nLength)) {
            return VXC_RESULT_OUT_OF_MEMORY;
        }
        // Recursion deletes the whole sub-tree first; any failure below, whatever its code, is
        // reported as VXC_RESULT_FAILED.
        if (G_RegDeleteKey(hRoot, sSubPath.CStr()) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
        std::memset(szName, 0, sizeof(szName));
    }

    // Runs only after every sub-key has been deleted.
    nError = G_PlatRegDeleteKey(hRoot, szPath);
    return ResultFromError(nError);
}

bool G_RegQueryKey(HKEY hRoot, const char* szPath) {
    // Any result other than PLAT_REG_NOT_FOUND, including access errors, counts as the key
    // existing.
    return G_PlatRegOpenKey(hRoot, szPath, PLAT_REG_ACCESS_NONE) != PLAT_REG_NOT_FOUND;
}

int G_RegReadVal(HKEY hRoot, const char* szPath, const char* szName, uint32_t* pType, void* pData,
                 uint32_t* pSize) {
    if (G_PlatRegOpenKey(hRoot, szPath, PLAT_REG_ACCESS_READ) != PLAT_REG_OK) return VXC_RESULT_FAILED;
    return ResultFromError(G_PlatRegQueryValue(hRoot, szPath, szName, pType, static_cast<uint8_t*>(pData), pSize));
}

int G_RegWriteVal(HKEY hRoot, const char* szPath, const char* szName, uint32_t nType, const void* pData,
                  uint32_t nSize) {
    if (G_PlatRegOpenKey(hRoot, szPath, PLAT_REG_ACCESS_WRITE) != PLAT_REG_OK) return VXC_RESULT_FAILED;
    return ResultFromError(
        G_PlatRegSetValue(hRoot, szPath, szName, nType, static_cast<const uint8_t*>(pData), nSize));
}

int G_RegBeginBatch(HKEY hRoot) {
    if (!hRoot) return VXC_RESULT_BAD_PARAMS;
    return ResultFromError(G_PlatRegBeginBatch(hRoot));
}

int G_RegEndBatch(HKEY hRoot) {
    if (!hRoot) return VXC_RESULT_BAD_PARAMS;
    return ResultFromError(G_PlatRegEndBatch(hRoot));
}

void G_RegSetNoticeLog(CLog* pLog) {
    g_pNoticeLog.store(pLog);
    // The pointer is stored before the callback is installed. A null log removes the callback.
    G_PlatRegSetNoticeCallback(pLog ? RouteNotice : nullptr);
}
