// Map edit lock.
#include "game/tools/tool_lock.h"

#include <cstring>
#include <string>

#include "core/vxc_api.h"
#include "core/vxc_file.h"
#include "core/vxc_strfunc.h"
#include "game/shell/shell_settings.h"
#include "game/world/world_map.h"

namespace {

constexpr const char* kLockFileName = "\\do_not_edit.lock";
constexpr const char* kLockText = "This map has been locked by Ostrovel";

// A map title names one folder inside the map directory: no separator, no drive, no "..".
bool IsPlainTitle(const char* szTitle) {
    if (!szTitle || !*szTitle) return false;
    if (strpbrk(szTitle, "\\/:")) return false;
    return strstr(szTitle, "..") == nullptr;
}

// map_dir\<title>\do_not_edit.lock; empty for a title that is not a plain name.
std::string LockPath(const char* szTitle) {
    if (!g_pszMapDir || !IsPlainTitle(szTitle)) return std::string();
    return std::string(g_pszMapDir) + "\\" + szTitle + kLockFileName;
}

}  // namespace

bool G_IsMapLocked(const char* szTitle) {
    const std::string sPath = LockPath(szTitle);
    return !sPath.empty() && G_QueryFile(sPath.c_str(), nullptr, nullptr) == VXC_RESULT_OK;
}

bool G_LockMap() {
    if (!g_bMapLoaded) return false;
    const std::string sPath = LockPath(g_szMapTitle);
    if (sPath.empty()) return false;
    const bool bWasLocked = G_QueryFile(sPath.c_str(), nullptr, nullptr) == VXC_RESULT_OK;
    CFile file;
    if (!file.Open(sPath.c_str(), "w+t")) return false;
    const int32_t nLength = static_cast<int32_t>(strlen(kLockText));
    bool bWritten = file.WriteString(kLockText, nLength) == static_cast<uint64_t>(nLength);
    // The text reaches the disk at the close; a new lock that could not be written whole is taken away
    // again, so a failed lock leaves an unlocked map unlocked (a lock that was there stays).
    bWritten = file.CloseChecked() && bWritten;
    if (!bWritten && !bWasLocked) G_DeleteFile(sPath.c_str());
    return bWritten;
}

bool G_UnlockMap() {
    if (!g_bMapLoaded) return false;
    const std::string sPath = LockPath(g_szMapTitle);
    return !sPath.empty() && G_DeleteFile(sPath.c_str()) == VXC_RESULT_OK;
}
