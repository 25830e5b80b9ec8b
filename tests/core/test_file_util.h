// Helpers of the file tests.
#ifndef TEST_FILE_UTIL_H
#define TEST_FILE_UTIL_H

#include <string>

namespace vxtest {

// The Windows form of a POSIX path, as the system writes paths: "/tmp/a" gives "Z:\tmp\a".
inline std::string WinPath(const std::string& sPosix) {
    std::string s = "Z:";
    for (char c : sPosix) s += (c == '/') ? '\\' : c;
    return s;
}

}  // namespace vxtest

#endif
