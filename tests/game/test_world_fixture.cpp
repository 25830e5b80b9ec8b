// The allocation watch of world_fixture.h, through the sanitizer's malloc hooks when the build has them.
#include <atomic>

#include "world_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// From the sanitizer runtime (its interface header is not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*pfnMalloc)(const volatile void*, size_t),
                                                         void (*pfnFree)(const volatile void*));
#define WORLD_HAVE_HOOKS 1
#else
#define WORLD_HAVE_HOOKS 0
#endif

namespace {

std::atomic<bool> g_bWatching{false};
std::atomic<size_t> g_nLargest{0};

#if WORLD_HAVE_HOOKS
void OnMalloc(const volatile void*, size_t nSize) {
    if (!g_bWatching.load(std::memory_order_relaxed)) return;
    size_t nOld = g_nLargest.load(std::memory_order_relaxed);
    while (nSize > nOld && !g_nLargest.compare_exchange_weak(nOld, nSize)) {
    }
}
void OnFree(const volatile void*) {}

bool InstallHooks() {
    static const bool bInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return bInstalled;
}
#else
bool InstallHooks() { return false; }
#endif

}  // namespace

namespace worldtest {

AllocationWatch::AllocationWatch() {
    InstallHooks();
    g_nLargest = 0;
    g_bWatching = true;
}

AllocationWatch::~AllocationWatch() { g_bWatching = false; }

size_t AllocationWatch::Largest() const { return g_nLargest.load(); }

bool AllocationWatch::Available() { return InstallHooks(); }

}  // namespace worldtest
