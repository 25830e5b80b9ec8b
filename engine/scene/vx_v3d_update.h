// Merging a freshly converted V3D scene into an existing one (the map updater's scene step).
#ifndef VX_V3D_UPDATE_H
#define VX_V3D_UPDATE_H

#include "engine/scene/vx_v3d.h"
#include "engine/vx_api.h"

class CLog;

// Merges the new scene into the old one by names: materials, objects, lights and cameras the old scene
// has take the new content but keep their string indices (objects also their mesh); new ones are
// appended; objects, lights and cameras the new scene no longer has are removed, then materials no
// object uses and strings nothing refers to; the triangle count is recomputed. Only the old scene
// changes. Progress lines go to the log (may be null).
// Returns 1; 3 when either scene is null; 0 when the old scene has no strings (nothing is changed);
// 17 out of memory (the old scene is then consistent but only partly merged).
VX_API int G_V3DUpdateScene(VX_V3D_SCENE_TYPE* pOld, const VX_V3D_SCENE_TYPE* pNew, CLog* pLog);

#endif
