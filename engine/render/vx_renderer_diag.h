// Engine-internal hooks of the renderer: the extension loader and reads of OpenGL's own state, for the
// renderer's code, diagnostics and tests. Names and values are OpenGL's; every read needs a current context
// (without one the reads give zeros).
#ifndef VX_RENDERER_DIAG_H
#define VX_RENDERER_DIAG_H

#include <cstdint>

#include "engine/render/vx_renderer.h"

// Looks an entry point up by name; null when there is none.
typedef void* (*VX_GL_LOOKUP_FUNC)(const char* szName);

// Fills the engine-wide extension table from an extension string (null: none) and an entry-point lookup,
// writing the loader's log lines to the log (may be null). An extension counts only when the string names
// it and, for those with entry points, every entry point is found. False when a required extension is missing.
VX_API bool P_GLLoadExtensions(const char* szExtensions, VX_GL_LOOKUP_FUNC pfnLookup, CLog* pLog);
// The names of the required extensions that are unavailable, separated by ", "; empty when none. The text
// comes from the memory manager (1024 characters) and the caller frees it; null when it cannot be had.
VX_API char* P_GLMissingExtensionList();

VX_API bool P_GLIsEnabled(uint32_t nCapability);
// Whether the texture-coordinate array of a unit (GL_TEXTURE0 + n) is enabled; the client-active unit is
// left as it was.
VX_API bool P_GLIsTexCoordArrayEnabled(uint32_t nUnit);
// Fills up to nCount values of an OpenGL query.
VX_API void P_GLGetIntegers(uint32_t nName, int32_t* pValues, int nCount);
VX_API void P_GLGetFloats(uint32_t nName, float* pValues, int nCount);
VX_API void P_GLGetLightFloats(uint32_t nLight, uint32_t nName, float* pValues, int nCount);
// A parameter of the texture bound to a target.
VX_API int32_t P_GLGetTexParameter(uint32_t nTarget, uint32_t nName);
VX_API int32_t P_GLGetTexLevelParameter(uint32_t nTarget, int nLevel, uint32_t nName);
VX_API bool P_GLIsTexture(uint32_t nName);
// Size in bytes of the buffer bound to a vertex-buffer target; -1 without vertex buffers.
VX_API int32_t P_GLGetBufferSize(uint32_t nTarget);
VX_API bool P_GLIsBuffer(uint32_t nName);
// Reads and clears OpenGL's error.
VX_API uint32_t P_GLGetError();

#endif
