// Texture and model loading: the textures that scenes and material files name go into texture pools, and
// V3D scene files become models.
//
// Where a texture file is looked for: a map's textures in the current map's folder (map_dir\<title>\,
// from g_szMapTitle), a model's beside its scene file; then in texture_dir. A texture keeps the full path
// it was loaded from as its file name, by which models match their materials to pool slots. Every texture
// is loaded with the settings' depth and size reduction and without an added alpha channel, through
// g_pRenderer. A missing or undecodable file is logged and skipped; a full pool ends the operation with
// 17 and no message. Texture names from scene and material files are plain names (no separator, drive or
// ".."): any other counts as not found. Main thread only.
#ifndef SHELL_LOADERS_H
#define SHELL_LOADERS_H

class CModel;
class CTexturePool;
struct VX_V3D_SCENE_TYPE;
struct VX_VXM_FILE_TYPE;

// True for a non-empty name that holds no separator ('\' or '/'), no drive (':') and no "..".
bool G_IsPlainFileName(const char* szName);

// One texture of the current map: map folder, then texture_dir. *pIndex (may be null) gets the slot, or
// -1. 1 (also for a file found but not loadable: index -1, logged); 3 null name or pool; 23 no current map
// or the file not found (logged); 17 pool full.
int LoadTexture(const char* szName, CTexturePool* pPool, int* pIndex);
// The textures of a scene read from szScenePath, looked for beside it and then in texture_dir; a texture
// that several materials name is loaded once per material. 1; 3 null or empty path, null scene or pool;
// 0 a path that cannot be split (logged); 17 pool full.
int LoadSceneTextures(const char* szScenePath, const VX_V3D_SCENE_TYPE* pScene, CTexturePool* pPool);
// The textures of the current map's scene (map folder, then texture_dir); a file the pool already holds
// (same name and extension), or the texture-folder file it would load, is not loaded again. 1; 3 null argument; 23 no current map; 17 pool full.
int LoadMapTextures(const VX_V3D_SCENE_TYPE* pScene, CTexturePool* pPool);
// The textures that the current map's material file names in its four layers, each candidate path
// skipped when the pool holds it. 1; 3 null argument; 23 no current map; 17 pool full.
int LoadVXMTextures(const VX_VXM_FILE_TYPE* pVXM, CTexturePool* pPool);
// Reads the V3D file, loads its textures into the pool and builds the model from it (vertex_buffers
// decides the vertex buffers). 1; 3 null argument; 0 any failure (the model is untouched when the file
// cannot be read). *pDetail (may be null) gets the failing step's own result, for G_LoadFailureReason.
int G_LoadModelFromV3D(const char* szPath, CModel* pModel, CTexturePool* pPool, int* pDetail = nullptr);

// Why a file's load gave its result, in words for the log line that names the file ("the file is missing
// or cannot be opened", "the file is damaged or incomplete", ...). Never null.
const char* G_LoadFailureReason(int nResult);
// The log lines of a vital file that did not load: "Failed loading vital file (<path>)...", then the
// reason (the result's, or the text given) on a line of its own.
void G_SayVitalFailure(const char* szPath, int nResult);
void G_SayVitalFailure(const char* szPath, const char* szReason);

#endif
