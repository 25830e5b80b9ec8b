// Inside the renderer: the OpenGL headers, the engine-wide extension table and the extension loader.
// Only the renderer's own sources (and its tests) include this header.
#ifndef VX_RENDERER_GL_H
#define VX_RENDERER_GL_H

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "engine/render/vx_renderer.h"
#include "engine/render/vx_renderer_diag.h"

// Entry points of the extensions, looked up by name; null while the extension is unavailable.
struct VX_GL_EXTENSIONS_TYPE {
    bool abAvailable[VX_GL_EXTENSION_COUNT];
    bool bSwapControl;  // the swap interval can be set

    // GL_ARB_multitexture
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
    PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
    PFNGLMULTITEXCOORD2FVARBPROC glMultiTexCoord2fvARB;
    PFNGLMULTITEXCOORD3FARBPROC glMultiTexCoord3fARB;
    PFNGLMULTITEXCOORD3FVARBPROC glMultiTexCoord3fvARB;
    PFNGLMULTITEXCOORD4FARBPROC glMultiTexCoord4fARB;
    PFNGLMULTITEXCOORD4FVARBPROC glMultiTexCoord4fvARB;
    // GL_ARB_point_parameters
    PFNGLPOINTPARAMETERFARBPROC glPointParameterfARB;
    PFNGLPOINTPARAMETERFVARBPROC glPointParameterfvARB;
    // GL_ARB_vertex_buffer_object
    PFNGLBINDBUFFERARBPROC glBindBufferARB;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
    PFNGLGENBUFFERSARBPROC glGenBuffersARB;
    PFNGLISBUFFERARBPROC glIsBufferARB;
    PFNGLBUFFERDATAARBPROC glBufferDataARB;
    PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB;
    PFNGLGETBUFFERSUBDATAARBPROC glGetBufferSubDataARB;
    PFNGLMAPBUFFERARBPROC glMapBufferARB;
    PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB;
    PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB;
    PFNGLGETBUFFERPOINTERVARBPROC glGetBufferPointervARB;
    // GL_EXT_blend_color
    PFNGLBLENDCOLOREXTPROC glBlendColorEXT;
    // GL_EXT_blend_func_separate
    PFNGLBLENDFUNCSEPARATEEXTPROC glBlendFuncSeparateEXT;
    // GL_EXT_blend_minmax
    PFNGLBLENDEQUATIONEXTPROC glBlendEquationEXT;
    // GL_EXT_draw_range_elements
    PFNGLDRAWRANGEELEMENTSEXTPROC glDrawRangeElementsEXT;
    // GL_EXT_fog_coord
    PFNGLFOGCOORDFEXTPROC glFogCoordfEXT;
    PFNGLFOGCOORDFVEXTPROC glFogCoordfvEXT;
    PFNGLFOGCOORDPOINTEREXTPROC glFogCoordPointerEXT;
    // GL_EXT_secondary_color
    PFNGLSECONDARYCOLOR3FEXTPROC glSecondaryColor3fEXT;
    PFNGLSECONDARYCOLOR3FVEXTPROC glSecondaryColor3fvEXT;
    PFNGLSECONDARYCOLORPOINTEREXTPROC glSecondaryColorPointerEXT;
};

extern VX_GL_EXTENSIONS_TYPE g_GLExt;

// Switches an OpenGL capability on or off.
inline void P_GLSwitch(GLenum nCapability, bool bOn) {
    if (bOn)
        glEnable(nCapability);
    else
        glDisable(nCapability);
}

// One integer of an OpenGL query.
inline int P_GLGetInt(GLenum nName) {
    GLint n = 0;
    glGetIntegerv(nName, &n);
    return n;
}

// The names of the extensions, in VX_GL_EXTENSION_ENUM order.
extern const char* const g_aszGLExtensionNames[VX_GL_EXTENSION_COUNT];

#endif
