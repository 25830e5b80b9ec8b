/*
 * Tells a test whether the game left a new crash dump or pending bug report in its data folder.
 * The constructor stats both files, and Left stats them again later. A file that exists now and
 * whose stamp differs from the first one counts as new, and only then is it read and summarised. A
 * dump is reduced to its exception code, and a report to its error line and the end of its log.
 */
#include "tests/common/crash_traces.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/common/test_util.h"

namespace vxtest {

namespace {

const char* const kDump = "/dump.dmp";
const char* const kReport = "/bug.log.pending";
constexpr size_t kLogLines = 25;

uint32_t Get32(const std::string& s, size_t n) {
    uint32_t v = 0;
    // Out-of-range reads give 0, so a truncated dump yields 0 rather than reading past the end.
    if (n + 4 <= s.size()) memcpy(&v, s.data() + n, 4);
    return v;
}

// "exception code 0x...": from the dump's exception stream (type 6; its record's code follows the thread
// id and its padding).
std::string DumpSummary(const std::string& sDump) {
    char sz[160];
    if (sDump.size() < 32 || sDump.compare(0, 4, "MDMP") != 0) {
        snprintf(sz, sizeof(sz), "a dump of %zu bytes without the minidump header", sDump.size());
        return sz;
    }
    // The header holds the stream count at offset 8 and the directory offset at 12. Each 12-byte
    // directory entry holds a type, a size, and the stream's offset at +8. For entry 2, the offset
    // is read at nDir + 32.
    const uint32_t nStreams = Get32(sDump, 8), nDir = Get32(sDump, 12);
    for (uint32_t i = 0; i < nStreams && nDir + 12 * (i + 1) <= sDump.size(); ++i) {
        if (Get32(sDump, nDir + 12 * i) != 6) continue;
        snprintf(sz, sizeof(sz), "a dump of %zu bytes, exception code 0x%08X", sDump.size(),
                 Get32(sDump, Get32(sDump, nDir + 12 * i + 8) + 8));
        return sz;
    }
    snprintf(sz, sizeof(sz), "a dump of %zu bytes without an exception record", sDump.size());
    return sz;
}

// The report's error line and the last lines of its log (the dump's base64 text is left out).
std::string ReportSummary(const std::string& sReport) {
    std::string sOut;
    const size_t nError = sReport.find("Error: ");
    // Without a CRLF, find returns npos and substr keeps the rest of the report.
    if (nError != std::string::npos) sOut = sReport.substr(nError, sReport.find("\r\n", nError) - nError);
    const size_t nLog = sReport.find("#### LOG ####\r\n\r\n");
    const size_t nUser = sReport.find("#### USER ####");
    if (nLog != std::string::npos) {
        // 17 is the length of "#### LOG ####\r\n\r\n".
        const size_t nStart = nLog + 17;
        const std::string sLog = sReport.substr(nStart, nUser == std::string::npos ? std::string::npos : nUser - nStart);
        size_t nFrom = sLog.size(), nLines = 0;
        // The loop walks back over newlines until 26 are found or the start is reached. For a log
        // ending in '\n', that keeps about the last 25 lines.
        while (nFrom > 0 && nLines <= kLogLines) {
            nFrom = sLog.rfind('\n', nFrom - 1);
            if (nFrom == std::string::npos) {
                nFrom = 0;
                break;
            }
            ++nLines;
        }
        sOut += "\n--- the end of the log in the report:\n" + sLog.substr(nFrom);
    }
    // If neither marker is found, the first 2000 bytes stand in.
    return sOut.empty() ? sReport.substr(0, 2000) : sOut;
}

}  // namespace

CrashTraces::CrashTraces(const std::string& sDataHome)
    : m_sFolder(sDataHome + "/Tessivar/somnara_demo"),
      m_Dump(Stamp(m_sFolder + kDump)),
      m_Report(Stamp(m_sFolder + kReport)) {}

CrashTraces::STAMP_TYPE CrashTraces::Stamp(const std::string& sPath) {
    STAMP_TYPE s;
    struct stat st = {};
    // When stat fails, the default stamp is returned, and it does not count as existing.
    if (stat(sPath.c_str(), &st) != 0) return s;
    s.bExists = true;
    s.nInode = st.st_ino;
    s.nSize = static_cast<unsigned long long>(st.st_size);
    s.nSec = st.st_mtim.tv_sec;
    s.nNsec = st.st_mtim.tv_nsec;
    return s;
}

std::string CrashTraces::Left() const {
    const STAMP_TYPE dump = Stamp(m_sFolder + kDump), report = Stamp(m_sFolder + kReport);
    // A file that was removed since construction is not counted as new.
    const bool bNewDump = dump.bExists && !(dump == m_Dump);
    const bool bNewReport = report.bExists && !(report == m_Report);
    if (!bNewDump && !bNewReport) return "";
    std::string s = "the game crashed: ";
    if (bNewDump) s += DumpSummary(ReadFileBytes(m_sFolder + kDump)) + " in " + m_sFolder + kDump + "\n";
    if (bNewReport)
        s += "the pending report " + m_sFolder + kReport + ":\n" + ReportSummary(ReadFileBytes(m_sFolder + kReport));
    else
        s += "(no pending report)";
    return s;
}

}  // namespace vxtest
