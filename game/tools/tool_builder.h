// The map builder and updater: turn a level designer's ASE export into a map's two required files, the
// V3D scene and the VMP map data, and tell whether a built map is playable.
//
// The export's object names carry tags that say what each object is (tested in this order, the first
// match decides; a star is at least one character, a trailing one too):
//   "*%tl" "*%tu" "*%tr" "*%tb"  marker points 0 to 3 (world-space centre of the mesh box at frame 0)
//   "*%track*"                   a track (its vertices in world space at frame 0)
//   "*%slope*"                   the slope of the entity with the same prefix (text before the first "%")
//   "*%aabb*"                    the custom box of the entity with the same prefix
//   "*%sector"                   a sector box (world space at frame 0)
//   "*%*"                        an entity, typed by the entity tag table (0 when no tag matches)
//   anything else                plain geometry, drawn by the map renderer
//
// Records: the scene and the map data are the caller's, passed zeroed, and released by the caller with
// G_FreeMapFiles whatever the result. Progress lines go to the log given (null: no lines). Needs no
// window, display or running game: the data generator builds its maps with these functions.
#ifndef TOOL_BUILDER_H
#define TOOL_BUILDER_H

#include "engine/scene/vx_v3d.h"

class CLog;
struct VMP_FILE_TYPE;

// Converts the export into the scene and derives the map data from its tagged objects: marker points,
// sectors, tracks (sector s's track at index s + 1, index 0 outside every sector, when there is one track
// more than sectors; else scene order), entity placements with default data, default properties.
// 1 built; 3 null path, scene or map data; the converter's code when the conversion fails; 17 out of
// memory. After a failure the records hold what was filled so far.
int G_BuildMapFromASE(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap, CLog* pLog);

// Rebuilds from the export and merges the result into the map's existing files beside it (the export's
// path ending ".ase" read as ".v3d" and ".vmp"), loaded into the caller's records: entities matched by
// name keep their edited data, renamed ones return with default data, dropped ones go. 1 with the
// updated map in the records; 3 a null argument; 0 any failure, with the caller's records left empty
// and everything the update allocated released.
int G_UpdateMapFromASE(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap, CLog* pLog);

// True when the map is playable: the scene has objects, meshes and strings, track 0 has at least two
// points, there are entities and one of them is a spawn point, and there are at most 127 sectors. Logs
// one FAIL line for the first missing piece, or the PASS line; a scene without materials or lights
// gets WARNING lines only. A null log logs nothing.
bool G_ValidateMap(const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pMap, CLog* pLog);

// Writes the scene, then the map data: 1; 3 a null argument; the scene writer's code when it fails
// (the map data is then not written); else the map data writer's code.
int G_SaveMapFiles(const char* szV3DPath, const char* szVMPPath, const VX_V3D_SCENE_TYPE* pScene,
                   const VMP_FILE_TYPE* pMap);
// Releases what each given record holds and zeroes it; either may be null.
void G_FreeMapFiles(VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap);

#endif
