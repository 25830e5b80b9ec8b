// Run-time binding of OpenAL and ALUT.
#include "engine/audio/vx_openal.h"

#include <string>

#include "platform/plat_library.h"

// Both tables start zeroed, so every entry point is null until a load fills it.
VX_OPENAL_ENTRY_POINTS_TYPE g_OpenALEntryPoints = {};
VX_ALUT_ENTRY_POINTS_TYPE g_ALUTEntryPoints = {};

namespace {

const char* const k_szDefaultOpenALName = "libopenal.so.1";
const char* const k_szDefaultALUTName = "libalut.so.0";

// Read at each load call, so a name set by G_SetAudioLibraryNames takes effect from the next load.
std::string g_sOpenALName = k_szDefaultOpenALName;
std::string g_sALUTName = k_szDefaultALUTName;
bool g_bOpenALBound = false;
bool g_bALUTBound = false;

// Stores whatever G_PlatGetProcAddress returns for the name, cast to the table member's own
// function pointer type.
template <typename FUNCTION>
void P_BindEntryPoint(void* hLibrary, const char* szName, FUNCTION* pEntry) {
    *pEntry = reinterpret_cast<FUNCTION>(G_PlatGetProcAddress(hLibrary, szName));
}

}  // namespace

int G_LoadOpenAL32() {
    // Cleared first so that a load which fails partway reports the library as unbound.
    g_bOpenALBound = false;
    void* hLibrary = G_PlatLoadLibrary(g_sOpenALName.c_str());
    if (hLibrary == nullptr) {
        g_OpenALEntryPoints = {};
        return VXC_RESULT_FAILED;
    }
    VX_OPENAL_ENTRY_POINTS_TYPE& t = g_OpenALEntryPoints;
// Expands once per name in the list, so every table entry is looked up, the optional ones
// included.
#define VX_BIND(name) P_BindEntryPoint(hLibrary, #name, &t.name);
    VX_OPENAL_ENTRY_POINTS(VX_BIND)
#undef VX_BIND
    bool bAll = true;
// Only the required subset is checked; optional entries may stay null while the library still
// binds.
#define VX_CHECK(name) bAll = bAll && t.name != nullptr;
    VX_OPENAL_REQUIRED_ENTRY_POINTS(VX_CHECK)
#undef VX_CHECK
    g_bOpenALBound = bAll;
    return bAll ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

int G_LoadALUT() {
    g_bALUTBound = false;
    void* hLibrary = G_PlatLoadLibrary(g_sALUTName.c_str());
    if (hLibrary == nullptr) {
        g_ALUTEntryPoints = {};
        return VXC_RESULT_FAILED;
    }
    VX_ALUT_ENTRY_POINTS_TYPE& t = g_ALUTEntryPoints;
#define VX_BIND(name) P_BindEntryPoint(hLibrary, #name, &t.name);
    VX_ALUT_ENTRY_POINTS(VX_BIND)
#undef VX_BIND
    g_bALUTBound = t.alutInitWithoutContext != nullptr && t.alutExit != nullptr && t.alutCreateBufferFromFile != nullptr;
    return g_bALUTBound ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

bool G_IsOpenALBound() { return g_bOpenALBound; }

bool G_IsALUTBound() { return g_bALUTBound; }

void G_SetAudioLibraryNames(const char* szOpenAL, const char* szALUT) {
    // A null argument restores that library's default name.
    g_sOpenALName = szOpenAL != nullptr ? szOpenAL : k_szDefaultOpenALName;
    g_sALUTName = szALUT != nullptr ? szALUT : k_szDefaultALUTName;
}
