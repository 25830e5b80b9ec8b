// The environment of a program a test starts (the game, crash_post, another run of the test program).
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <initializer_list>
#include <string>
#include <vector>

namespace vxtest {

// This program's environment without the variables whose names start with one of the given prefixes,
// then the given "NAME=value" entries. The sanitizer setting the test programs carry themselves goes in
// front of ASAN_OPTIONS (later settings there win, as they do for the test program), so a child built
// with the sanitizers checks itself as the tests do; the leak suppressions and other settings of the
// tests reach it unchanged.
class ChildEnvironment {
public:
    explicit ChildEnvironment(std::initializer_list<const char*> aDropPrefixes = {},
                              const std::vector<std::string>& aAdd = {});
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // Null-ended, for posix_spawn and execve; valid while the object lives.
    char* const* Get() { return m_aPointers.data(); }
    const std::vector<std::string>& Entries() const { return m_aEntries; }

private:
    std::vector<std::string> m_aEntries;
    std::vector<char*> m_aPointers;
};

}  // namespace vxtest

#endif
