/*
 * Builds a child's environment by copying environ without the dropped prefixes, then appending the
 * extra entries. All ASAN_OPTIONS values are merged into one entry that starts with the test
 * defaults.
 */
#include "tests/common/child_process.h"

#include "tests/common/sanitizer_defaults.h"

extern char** environ;

namespace vxtest {

ChildEnvironment::ChildEnvironment(std::initializer_list<const char*> aDropPrefixes,
                                   const std::vector<std::string>& aAdd) {
    // The defaults come first, then this process's value, then any in aAdd, so the later settings
    // win.
    std::string sAsan = std::string("ASAN_OPTIONS=") + kAsanDefaults;
    auto dropped = [&](const std::string& s) {
        for (const char* szPrefix : aDropPrefixes)
            if (s.rfind(szPrefix, 0) == 0) return true;
        return false;
    };
    for (char** pp = environ; *pp; ++pp) {
        const std::string s = *pp;
        if (s.rfind("ASAN_OPTIONS=", 0) == 0) {
            // 13 is the length of "ASAN_OPTIONS=". This variable is merged even when a drop prefix
            // matches it.
            sAsan += ":" + s.substr(13);
            continue;
        }
        if (!dropped(s)) m_aEntries.push_back(s);
    }
    for (const std::string& s : aAdd) {
        if (s.rfind("ASAN_OPTIONS=", 0) == 0)
            sAsan += ":" + s.substr(13);
        else
            m_aEntries.push_back(s);
    }
    m_aEntries.push_back(sAsan);
    // The pointers are taken only after m_aEntries stops growing, since growth could move the
    // strings.
    for (std::string& s : m_aEntries) m_aPointers.push_back(s.data());
    m_aPointers.push_back(nullptr);
}

}  // namespace vxtest
