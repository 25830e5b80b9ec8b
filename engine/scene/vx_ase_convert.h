// ASE to V3D conversion.
//
// A converted scene is in engine axes (an exported point (x, y, z) becomes (x, z, -y)), its key frames are
// the export's ticks divided by its ticks per frame, and every string in it is lower case. Progress and
// failures are reported as lines in the log passed (which may be null).
#ifndef VX_ASE_CONVERT_H
#define VX_ASE_CONVERT_H

#include "engine/scene/vx_v3d.h"
#include "engine/vx_api.h"

class CLog;

// Converts the ASE file and writes the scene to the V3D file: 1 written; 3 a path is null; 23 the ASE
// file cannot be loaded; 0 any later failure.
VX_API int G_ASEToV3D(const char* szASEPath, const char* szV3DPath, CLog* pLog);

// Converts the ASE file into the caller's scene, which it zeroes first: 1 built; 3 the path or the scene
// is null; 0 the ASE file cannot be loaded or any later failure. The scene is the caller's from the
// zeroing on, also after a failure: release it with G_V3DFreeScene.
VX_API int G_ASEToV3DMem(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, CLog* pLog);

#endif
