// Run-time loading of shared libraries through the dynamic loader.
#include "platform/plat_library.h"

#include <dlfcn.h>

#include <cstring>

void* G_PlatLoadLibrary(const char* szName) {
    // Refusing any name with a '/' keeps dlopen on its library search; a name holding a slash
    // would be opened as a path, relative ones from the current directory.
    if (szName == nullptr || szName[0] == '\0' || std::strchr(szName, '/') != nullptr) {
        return nullptr;
    }
    // RTLD_LOCAL keeps this library's symbols out of the lookup for libraries loaded later.
    return dlopen(szName, RTLD_NOW | RTLD_LOCAL);
}

void* G_PlatGetProcAddress(void* hLibrary, const char* szName) {
    if (hLibrary == nullptr || szName == nullptr || szName[0] == '\0') {
        return nullptr;
    }
    return dlsym(hLibrary, szName);
}

void G_PlatFreeLibrary(void* hLibrary) {
    if (hLibrary != nullptr) {
        // dlclose only lowers the use count; the library is unloaded once every load has been
        // released.
        dlclose(hLibrary);
    }
}
