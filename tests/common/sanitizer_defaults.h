// The sanitizer setting every test program carries itself (keep_libraries.cpp) and hands on to the
// programs it starts (child_process.h). Why it is needed is told in keep_libraries.cpp.
#ifndef SANITIZER_DEFAULTS_H
#define SANITIZER_DEFAULTS_H

namespace vxtest {

inline constexpr const char kAsanDefaults[] = "intercept_tls_get_addr=0";

}  // namespace vxtest

#endif
