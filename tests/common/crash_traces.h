// What the game's crash path leaves in its per-user data folder: the minidump "dump.dmp" and the pending
// report "bug.log.pending". A crashed game still exits with code 0, so a test that starts the game looks at
// these before the start and again after the end to tell a crash from a clean end.
#ifndef CRASH_TRACES_H
#define CRASH_TRACES_H

#include <string>

namespace vxtest {

class CrashTraces {
public:
    // sDataHome: the XDG_DATA_HOME the game is started with. What lies there now is not new.
    explicit CrashTraces(const std::string& sDataHome);

    // Empty when no new dump and no new pending report appeared since the construction; else a text for
    // the failure message: the report's error line and the end of its log, or the dump's exception code.
    std::string Left() const;

    // The per-user folder the game writes them to.
    const std::string& Folder() const { return m_sFolder; }

private:
    struct STAMP_TYPE {
        bool bExists = false;
        unsigned long long nInode = 0, nSize = 0;
        long long nSec = 0, nNsec = 0;
        bool operator==(const STAMP_TYPE&) const = default;
    };
    static STAMP_TYPE Stamp(const std::string& sPath);

    std::string m_sFolder;
    STAMP_TYPE m_Dump, m_Report;
};

}  // namespace vxtest

#endif
