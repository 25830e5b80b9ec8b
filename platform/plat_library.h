// Shared libraries loaded at run time by name (the platform's LoadLibrary / GetProcAddress / FreeLibrary).
#ifndef PLAT_LIBRARY_H
#define PLAT_LIBRARY_H

#include "core/vxc_api.h"

// Loads a shared library by its plain file name (a soname such as "libopenal.so.1"), found on the
// system's library search path only: names holding a '/' are refused, so no library is taken from a
// folder the caller or its data could name. Every symbol is bound at once. Null for a null or empty
// name, a refused name, or a library that cannot be loaded. Each successful load must be matched by
// one G_PlatFreeLibrary (loading the same library again only counts up its use).
VXC_API void* G_PlatLoadLibrary(const char* szName);

// Address of an exported function or variable; null when the library or the name is null or the
// library (with the libraries it depends on) does not export that name.
VXC_API void* G_PlatGetProcAddress(void* hLibrary, const char* szName);

// Releases one load of the library; null does nothing.
VXC_API void G_PlatFreeLibrary(void* hLibrary);

#endif
