// Linked into every test program (not into the shared helper library): keeps the leak check at exit sound.
//
// The GL and GTK stacks unload their drivers when the last display connection closes. A leak report made at
// exit then shows those frames as "unknown module", which no suppression by library name can match, and the
// report fails the test at random. Defining dlclose in the program takes the place of the C library's for
// every library the program loads; dlopen's reference counts are simply never dropped. Both functions here
// are exported: the build hides every other symbol, and a hidden one stays out of the loader's search.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) { return 0; }

#include "tests/common/sanitizer_defaults.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's watch on __tls_get_addr guesses where a thread's block of a loaded library's
// thread-local variables lies. When the C library's allocation of such a block happens to start 16 bytes
// into a page, the guess reads the 16 bytes before it as a block header of old C libraries and records a
// made-up range (a start near zero, a length of about a hundred gigabytes). The leak check at exit scans
// that range, and its stop-the-world pass dies on it ("Tracer caught signal 11"): the software GL driver's
// compiler library, loaded with the driver, gets such a block at random, more often under load. Without the
// watch nothing is lost: the C library allocates these blocks from the dynamic linker, and the leak check
// counts every allocation made there as reachable and scans it. Settings in ASAN_OPTIONS still win.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return vxtest::kAsanDefaults;
}
#endif
