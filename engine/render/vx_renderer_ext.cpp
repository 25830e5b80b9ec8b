// The engine-wide OpenGL extension table and its loader.
#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_renderer_gl.h"

// Holds the result of the last P_GLLoadExtensions call; it starts zeroed, so every flag reads
// false and every entry point is null until a load succeeds for that extension.
VX_GL_EXTENSIONS_TYPE g_GLExt = {};

// Indexed by VX_GL_EXTENSION_ENUM; the first kRequiredCount names are the required extensions and
// the last three are optional.
const char* const g_aszGLExtensionNames[VX_GL_EXTENSION_COUNT] = {
    "GL_ARB_multitexture",     "GL_ARB_point_parameters",    "GL_ARB_texture_env_add",
    "GL_ARB_texture_env_combine", "GL_EXT_blend_color",      "GL_EXT_blend_func_separate",
    "GL_EXT_blend_minmax",     "GL_EXT_blend_subtract",      "GL_EXT_draw_range_elements",
    "GL_EXT_fog_coord",        "GL_EXT_rescale_normal",      "GL_EXT_secondary_color",
    "GL_ARB_point_sprite",     "GL_ARB_vertex_buffer_object", "GL_EXT_texture_lod_bias",
};

namespace {

// Number of leading entries in g_aszGLExtensionNames that are required; only these appear in
// P_GLMissingExtensionList.
constexpr int kRequiredCount = 12;
// Buffer size for the missing list, including the terminating zero.
constexpr uint32_t kMissingListSize = 1024;

// One entry point: its name and the table slot it fills.
struct P_ENTRY_TYPE {
    // Name passed to the lookup.
    const char* szName;
    // Address of the function-pointer field in g_GLExt that receives the lookup's result.
    void** ppSlot;
};

// Turns the address of any function-pointer field into a void** so that one loop can store every
// lookup result, whatever the pointer's type.
template <typename T>
void** P_Slot(T& fn) {
    return reinterpret_cast<void**>(&fn);
}

// The extensions with entry points, in loading order.
struct P_GROUP_TYPE {
    // Decides which flag in abAvailable the group sets.
    VX_GL_EXTENSION_ENUM nExtension;
    // Sized for the largest group, the eleven vertex-buffer entry points; only the first nCount
    // entries are used.
    P_ENTRY_TYPE aEntries[11];
    int nCount;
};

// Lets each caller pass a null log.
void P_Log(CLog* pLog, const char* szText) {
    if (pLog) pLog->Print(szText);
}

}  // namespace

bool G_IsGLExtensionAvailable(VX_GL_EXTENSION_ENUM nExtension) {
    // The bound check keeps an out-of-range value from indexing past abAvailable; such values read
    // as unavailable.
    return nExtension < VX_GL_EXTENSION_COUNT && g_GLExt.abAvailable[nExtension];
}

// Set outside this loader; P_GLLoadExtensions keeps its value across its reset.
bool G_IsGLSwapControlAvailable() { return g_GLExt.bSwapControl; }

bool P_GLLoadExtensions(const char* szExtensions, VX_GL_LOOKUP_FUNC pfnLookup, CLog* pLog) {
    // The reset below zeroes the whole table, so the swap-control flag is saved and restored
    // around it.
    bool bSwap = g_GLExt.bSwapControl;
    g_GLExt = {};
    g_GLExt.bSwapControl = bSwap;
    bool* abFlag = g_GLExt.abAvailable;
    bool bFailed = false;

    if (!szExtensions)
        P_Log(pLog, "WARNING: Unable to get GL extension string, attempting to load extensions manually.\r\n");
    if (szExtensions) {
        bool bAll = true;
        for (int i = 0; i < kRequiredCount; ++i) {
            // A plain substring search, so a name counts wherever it appears in the string. These
            // two loops only set first guesses and log; the loops below make the final decisions.
            abFlag[i] = std::strstr(szExtensions, g_aszGLExtensionNames[i]) != nullptr;
            bAll = bAll && abFlag[i];
        }
        if (!bAll)
            P_Log(pLog,
                  "WARNING: One or more of the required extensions not found in extension string, attempting to load "
                  "extensions manually.\r\n");
        bAll = true;
        for (int i = kRequiredCount; i < static_cast<int>(VX_GL_EXTENSION_COUNT); ++i) {
            abFlag[i] = std::strstr(szExtensions, g_aszGLExtensionNames[i]) != nullptr;
            bAll = bAll && abFlag[i];
        }
        if (!bAll)
            P_Log(pLog,
                  "NOTE: One or more of the optional extensions not found in extension string. This may result in a "
                  "performance hit, however we will attempt to load extensions manually.\r\n");
    }

    // Extensions without entry points: the string alone decides.
    static const VX_GL_EXTENSION_ENUM s_aRequiredPlain[] = {VX_GL_ARB_TEXTURE_ENV_ADD, VX_GL_ARB_TEXTURE_ENV_COMBINE,
                                                            VX_GL_EXT_BLEND_SUBTRACT, VX_GL_EXT_RESCALE_NORMAL};
    // A required extension without entry points fails the load when there is no string or the
    // string lacks it.
    for (VX_GL_EXTENSION_ENUM n : s_aRequiredPlain) {
        if (!szExtensions || !abFlag[n]) {
            if (pLog) pLog->PrintF("FATAL: Missing extension: %s\r\n", g_aszGLExtensionNames[n]);
            abFlag[n] = false;
            bFailed = true;
        }
    }
    static const VX_GL_EXTENSION_ENUM s_aOptionalPlain[] = {VX_GL_EXT_TEXTURE_LOD_BIAS, VX_GL_ARB_POINT_SPRITE};
    // Same test as above, but a miss only logs a warning and does not fail the load.
    for (VX_GL_EXTENSION_ENUM n : s_aOptionalPlain) {
        if (!szExtensions || !abFlag[n]) {
            if (pLog) pLog->PrintF("WARNING: Missing optional extension: %s\r\n", g_aszGLExtensionNames[n]);
            abFlag[n] = false;
        }
    }

    // Extensions with entry points. The lookup answers for names no driver offers too, so an entry point
    // counts only when the extension string names its extension.
    VX_GL_EXTENSIONS_TYPE& e = g_GLExt;
    // One group per extension with entry points: seven required extensions plus the vertex-buffer
    // one, which is optional. Each group's slots point into g_GLExt.
    const P_GROUP_TYPE aGroups[] = {
        {VX_GL_ARB_MULTITEXTURE,
         {{"glActiveTextureARB", P_Slot(e.glActiveTextureARB)},
          {"glClientActiveTextureARB", P_Slot(e.glClientActiveTextureARB)},
          {"glMultiTexCoord2fARB", P_Slot(e.glMultiTexCoord2fARB)},
          {"glMultiTexCoord2fvARB", P_Slot(e.glMultiTexCoord2fvARB)},
          {"glMultiTexCoord3fARB", P_Slot(e.glMultiTexCoord3fARB)},
          {"glMultiTexCoord3fvARB", P_Slot(e.glMultiTexCoord3fvARB)},
          {"glMultiTexCoord4fARB", P_Slot(e.glMultiTexCoord4fARB)},
          {"glMultiTexCoord4fvARB", P_Slot(e.glMultiTexCoord4fvARB)}},
         8},
        {VX_GL_ARB_POINT_PARAMETERS,
         {{"glPointParameterfARB", P_Slot(e.glPointParameterfARB)},
          {"glPointParameterfvARB", P_Slot(e.glPointParameterfvARB)}},
         2},
        {VX_GL_ARB_VERTEX_BUFFER_OBJECT,
         {{"glBindBufferARB", P_Slot(e.glBindBufferARB)},
          {"glDeleteBuffersARB", P_Slot(e.glDeleteBuffersARB)},
          {"glGenBuffersARB", P_Slot(e.glGenBuffersARB)},
          {"glIsBufferARB", P_Slot(e.glIsBufferARB)},
          {"glBufferDataARB", P_Slot(e.glBufferDataARB)},
          {"glBufferSubDataARB", P_Slot(e.glBufferSubDataARB)},
          {"glGetBufferSubDataARB", P_Slot(e.glGetBufferSubDataARB)},
          {"glMapBufferARB", P_Slot(e.glMapBufferARB)},
          {"glUnmapBufferARB", P_Slot(e.glUnmapBufferARB)},
          {"glGetBufferParameterivARB", P_Slot(e.glGetBufferParameterivARB)},
          {"glGetBufferPointervARB", P_Slot(e.glGetBufferPointervARB)}},
         11},
        {VX_GL_EXT_BLEND_COLOR, {{"glBlendColorEXT", P_Slot(e.glBlendColorEXT)}}, 1},
        {VX_GL_EXT_BLEND_FUNC_SEPARATE, {{"glBlendFuncSeparateEXT", P_Slot(e.glBlendFuncSeparateEXT)}}, 1},
        {VX_GL_EXT_BLEND_MINMAX, {{"glBlendEquationEXT", P_Slot(e.glBlendEquationEXT)}}, 1},
        {VX_GL_EXT_DRAW_RANGE_ELEMENTS, {{"glDrawRangeElementsEXT", P_Slot(e.glDrawRangeElementsEXT)}}, 1},
        {VX_GL_EXT_FOG_COORD,
         {{"glFogCoordfEXT", P_Slot(e.glFogCoordfEXT)},
          {"glFogCoordfvEXT", P_Slot(e.glFogCoordfvEXT)},
          {"glFogCoordPointerEXT", P_Slot(e.glFogCoordPointerEXT)}},
         3},
        {VX_GL_EXT_SECONDARY_COLOR,
         {{"glSecondaryColor3fEXT", P_Slot(e.glSecondaryColor3fEXT)},
          {"glSecondaryColor3fvEXT", P_Slot(e.glSecondaryColor3fvEXT)},
          {"glSecondaryColorPointerEXT", P_Slot(e.glSecondaryColorPointerEXT)}},
         3},
    };
    for (const P_GROUP_TYPE& g : aGroups) {
        const char* szName = g_aszGLExtensionNames[g.nExtension];
        // Searches the string again rather than trusting the first-pass flag, so the group's
        // result depends only on the string and the lookup.
        bool bNamed = szExtensions && std::strstr(szExtensions, szName) != nullptr;
        bool bAll = bNamed && pfnLookup;
        for (int i = 0; i < g.nCount; ++i) {
            *g.aEntries[i].ppSlot = bAll ? pfnLookup(g.aEntries[i].szName) : nullptr;
            if (!*g.aEntries[i].ppSlot) bAll = false;
        }
        abFlag[g.nExtension] = bAll;
        if (bAll) continue;
        // Clears slots already filled, so an extension that is only partly found leaves no usable
        // pointers behind.
        for (int i = 0; i < g.nCount; ++i) *g.aEntries[i].ppSlot = nullptr;
        // The vertex-buffer group is the only optional group here; every other group that misses
        // fails the whole load.
        if (g.nExtension == VX_GL_ARB_VERTEX_BUFFER_OBJECT) {
            if (pLog) pLog->PrintF("WARNING: Missing optional extension: %s\r\n", szName);
        } else {
            if (pLog) pLog->PrintF("FATAL: Missing extension: %s\r\n", szName);
            bFailed = true;
        }
    }

    // Dumps the raw extension string, or a note that there is none, to help find out why the load
    // failed.
    if (bFailed && pLog) {
        pLog->Print("FATAL: Since we failed loading the extensions, here are the extentions we did find...\r\n");
        if (szExtensions)
            pLog->PrintF("%s\r\n", szExtensions);
        else
            pLog->Print("no extensions found.");
    }
    return !bFailed;
}

char* P_GLMissingExtensionList() {
    // The caller owns the buffer and frees it through the memory manager.
    char* szList = static_cast<char*>(G_GetMemoryManager()->Alloc(kMissingListSize));
    if (!szList) return nullptr;
    size_t nLength = 0;
    for (int i = 0; i < kRequiredCount; ++i) {
        // Reflects the most recent P_GLLoadExtensions call.
        if (g_GLExt.abAvailable[i]) continue;
        const char* szName = g_aszGLExtensionNames[i];
        size_t n = std::strlen(szName);
        // Leaves room for the name, its two-character separator and the terminator. Any name that
        // would not fit ends the list, so a long list is cut off rather than overflowing.
        if (nLength + n + 2 >= kMissingListSize) break;
        std::memcpy(szList + nLength, szName, n);
        nLength += n;
        std::memcpy(szList + nLength, ", ", 2);
        nLength += 2;
    }
    // For example, with GL_ARB_multitexture (19 characters) and GL_EXT_fog_coord (16) missing,
    // nLength reaches 19+2+16+2 = 39 and is trimmed to 37. When nothing is missing, nLength stays
    // 0 and the result is an empty string.
    if (nLength >= 2) nLength -= 2;  // the last separator
    szList[nLength] = '\0';
    return szList;
}

// ----- OpenGL state reads -----

bool P_GLIsEnabled(uint32_t nCapability) { return glIsEnabled(nCapability) != GL_FALSE; }

bool P_GLIsTexCoordArrayEnabled(uint32_t nUnit) {
    // Without multitexture there is only the one unit, so any unit other than GL_TEXTURE0 reads as
    // disabled.
    if (!g_GLExt.glClientActiveTextureARB) return nUnit == GL_TEXTURE0_ARB && glIsEnabled(GL_TEXTURE_COORD_ARRAY) != GL_FALSE;
    GLint nActive = GL_TEXTURE0_ARB;
    // Saves the current client-active unit so it can be restored after the probe.
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &nActive);
    g_GLExt.glClientActiveTextureARB(nUnit);
    const bool bOn = glIsEnabled(GL_TEXTURE_COORD_ARRAY) != GL_FALSE;
    g_GLExt.glClientActiveTextureARB(static_cast<GLenum>(nActive));
    return bOn;
}

void P_GLGetIntegers(uint32_t nName, int32_t* pValues, int nCount) {
    // Zeroed so that values the query does not write read as 0. At most 16 values are copied
    // whatever nCount says.
    GLint an[16] = {};
    // A null buffer or a count of zero or less returns before OpenGL is queried.
    if (!pValues || nCount <= 0) return;
    glGetIntegerv(nName, an);
    for (int i = 0; i < nCount && i < 16; ++i) pValues[i] = an[i];
}

void P_GLGetFloats(uint32_t nName, float* pValues, int nCount) {
    GLfloat af[16] = {};
    if (!pValues || nCount <= 0) return;
    glGetFloatv(nName, af);
    for (int i = 0; i < nCount && i < 16; ++i) pValues[i] = af[i];
}

void P_GLGetLightFloats(uint32_t nLight, uint32_t nName, float* pValues, int nCount) {
    // A light parameter has at most four components, so no more than four are copied.
    GLfloat af[4] = {};
    if (!pValues || nCount <= 0) return;
    glGetLightfv(nLight, nName, af);
    for (int i = 0; i < nCount && i < 4; ++i) pValues[i] = af[i];
}

int32_t P_GLGetTexParameter(uint32_t nTarget, uint32_t nName) {
    GLint n = 0;
    glGetTexParameteriv(nTarget, nName, &n);
    return n;
}

int32_t P_GLGetTexLevelParameter(uint32_t nTarget, int nLevel, uint32_t nName) {
    GLint n = 0;
    glGetTexLevelParameteriv(nTarget, nLevel, nName, &n);
    return n;
}

bool P_GLIsTexture(uint32_t nName) { return glIsTexture(nName) != GL_FALSE; }

int32_t P_GLGetBufferSize(uint32_t nTarget) {
    // The entry point is null whenever the vertex-buffer extension did not load.
    if (!g_GLExt.glGetBufferParameterivARB) return -1;
    GLint n = 0;
    g_GLExt.glGetBufferParameterivARB(nTarget, GL_BUFFER_SIZE_ARB, &n);
    return n;
}

// Reads as false, rather than calling a null pointer, when vertex buffers are unavailable.
bool P_GLIsBuffer(uint32_t nName) { return g_GLExt.glIsBufferARB && g_GLExt.glIsBufferARB(nName) != GL_FALSE; }

uint32_t P_GLGetError() { return glGetError(); }
