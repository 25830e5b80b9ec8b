// CGameMap: the loaded level. It owns its sectors, tracks, entity set, trigger script, properties, texture
// pool, model, cameras, lights, colours, fog, draw options, shadow settings, per-sector draw lists and music
// stream. The program holds at most one, through g_pGameMap (the current-map state below).
//
// Sector index convention of every per-sector table (tracks, sector property records, draw lists, entity
// sector groups): sector s (0 .. sector count - 1) is at index s + 1, index 0 stands for outside all
// sectors, so a sector argument of -1 selects index 0.
//
// Result codes: 1 ok, 3 bad argument, 10 content not loaded, 17 out of memory, 25 bad map data.
#ifndef WORLD_MAP_H
#define WORLD_MAP_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "engine/audio/vx_oggstream.h"
#include "engine/math/vx_bounds.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_camera.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_light.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_set.h"
#include "game/world/world_collision.h"
#include "game/world/world_tracks.h"
#include "game/world/world_triggers.h"
#include "game/world/world_vmp.h"

class CEntity;
struct VX_V3D_SCENE_TYPE;
struct VX_VXM_FILE_TYPE;
struct VX_VLF_FILE_TYPE;

inline constexpr int32_t MAP_TITLE_SIZE = 280;  // bytes of g_szMapTitle, terminator included
inline constexpr float MAP_DEFAULT_SHADOW_DENSITY = 0.75f;
inline constexpr float MAP_DEFAULT_GRAVITY = 0.15f;  // replaces any sector gravity outside -0.3 .. 0.3
inline constexpr float MAP_GRAVITY_LIMIT = 0.3f;

// Shadow settings; laid out as the engine's VX_DRAW_SHADOW_TYPE, which the shadow draw options point at.
struct SHADOW_SETTINGS_TYPE {
    CVector3 vLight;  // shadow light position, set by the game screen every frame
    float fReserved;  // left at 0
    float fDensity;   // 0 to 1; 0.75 by default
};

// One transparent item of a draw list.
struct TRANSPARENT_ITEM_TYPE {
    int32_t nIndex;
    uint8_t bEntity;  // 1 = entity index, 0 = model object index
    uint8_t aReserved[3];
};

// One draw-list bucket (bucket 0 = outside all sectors, bucket s + 1 = sector s). Arrays null when empty.
struct SECTOR_DRAW_LIST_TYPE {
    int32_t* pShadow2Objects;
    int32_t* pShadow2Entities;
    int32_t* pShadow1Objects;
    int32_t* pShadow1Entities;
    int32_t* pOtherObjects;
    int32_t* pOtherEntities;
    TRANSPARENT_ITEM_TYPE* pTransparent;
    int32_t* pTransparentOrder;  // one per transparent item: indices from near to far
    int32_t nShadow2ObjectCount;
    int32_t nShadow2EntityCount;
    int32_t nShadow1ObjectCount;
    int32_t nShadow1EntityCount;
    int32_t nOtherObjectCount;
    int32_t nOtherEntityCount;
    int32_t nTransparentCount;
};

// Contact callback of the movers: entity touched, contact code (COLLIDE_* bits), the 4 depths (may be
// changed) → CONTACT_RESULT_* answer.
typedef uint32_t (*CONTACT_CALLBACK_FUNC)(CEntity* pEntity, uint8_t nCode, float* pDepths);

enum CONTACT_RESULT_ENUM : uint32_t {
    CONTACT_SOLID = 1,
    CONTACT_PASS = 2,
    CONTACT_ABORT = 4,
    CONTACT_BLOCK_HORIZONTAL = 8,
    CONTACT_BLOCK_VERTICAL = 16,
    CONTACT_BLOCK_BOTH = 32,
    CONTACT_STOP_SCAN = 64,
};

// Ground state written by CGameMap::ApplyGravity.
enum GROUND_STATE_ENUM : uint32_t {
    GROUND_AIR = 0,
    GROUND_LANDED = 1,
    GROUND_RESTING = 2,
    GROUND_LIFTED = 3,
    GROUND_NONE = 4,
};

class CGameMap {
public:
    // Empty: counts 0, arrays null, properties zeroed, no gravity override, level-flag switch on, shadow
    // density 0.75, content not loaded.
    CGameMap();
    CGameMap(const CGameMap&) = delete;
    // Destroy, then the members' own destructors.
    ~CGameMap();
    // Destroys this map's content and copies the other's (owned arrays as copies, draw lists not copied).
    CGameMap& operator=(CGameMap& other);

    // ----- Content -----
    // Builds the whole map from the folder (with a trailing separator), the scene and the map data: the
    // earlier content is destroyed, then the geometry, a texture pool of two slots per scene object filled
    // by LoadMapTextures (needs the current map title), and the rest (M_CreateFromScene). 1; 3 null
    // argument; 17 out of memory or a scene without objects; else the failing step's code (what was built
    // stays until Destroy).
    int Create(const char* szFolder, const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pData);
    // Releases everything the map allocated, whether or not Create completed.
    void Destroy();
    // The geometry part of Create: sectors, tracks, marker points and properties from the map data (the
    // old geometry is released first). 1; 3 null data; 25 more than 127 sectors or 128 tracks, or a
    // negative count; 17 out of memory.
    int M_CreateGeometry(const VMP_FILE_TYPE* pData);
    // Every sector gravity outside -0.3 .. 0.3 (or not a number) becomes 0.15.
    void M_FixSectorGravity();
    // The part of Create after the textures are in the map's texture pool: model, lights, colours, cameras,
    // animation, entity set, trigger script ("triggers.txt" in the folder, when present), spawn index,
    // gravity fix-up; content loaded on success. The geometry must have been built (M_CreateGeometry).
    // 1; 3 null argument; 17 out of memory; else the model's, entity set's or trigger script's code.
    int M_CreateFromScene(const char* szFolder, const VX_V3D_SCENE_TYPE* pScene, const VMP_FILE_TYPE* pData,
                          bool bVertexBuffers);
    bool IsLoaded() const { return m_bLoaded != 0; }

    // ----- Accessors -----
    int32_t GetSectorCount() const { return m_nSectorCount; }
    // Null without sectors or for i outside 0 .. count - 1.
    CAABB* GetSectorBox(int32_t i);
    const char* GetTitle() const { return m_Properties.szTitle; }
    VMP_PROPERTIES_TYPE* GetProperties() { return &m_Properties; }
    // Gravity of property record s + 1 (s = -1: record 0); 0 for s outside -1 .. 126.
    float GetSectorGravity(int32_t s) const;
    void SetGravityOverride(float fGravity) {
        m_fGravityOverride = fGravity;
        m_bGravityOverride = 1;
    }
    void ClearGravityOverride() {
        m_fGravityOverride = 0.0f;
        m_bGravityOverride = 0;
    }
    bool IsGravityOverridden() const { return m_bGravityOverride != 0; }
    float GetGravityOverride() const { return m_fGravityOverride; }
    void SetLevelFlagCollision(uint8_t bOn) { m_bLevelFlagCollision = bOn; }
    uint8_t GetLevelFlagCollision() const { return m_bLevelFlagCollision; }
    const CVector3* GetMarkerPoint(int32_t i) const;
    CEntitySet* GetEntitySet() { return &m_Entities; }
    CTriggerScript* GetTriggerScript() { return &m_Triggers; }
    CModel* GetModel() { return &m_Model; }
    CTexturePool* GetTexturePool() { return &m_Textures; }
    CCamera* GetMapCamera() { return &m_Camera; }
    // Track camera i; null when there are none or i is out of range.
    CCamera* GetCamera(int32_t i);
    int32_t GetCameraCount() const { return m_nTrackCameraCount; }
    CLight* GetLight(int32_t i);
    int32_t GetLightCount() const { return m_nLightCount; }
    float* GetAmbientColor() { return m_afAmbient; }
    float* GetBackgroundColor() { return m_afBackground; }
    void SetAmbientColor(float r, float g, float b, float a);
    void SetBackgroundColor(float r, float g, float b, float a);
    VX_FOG_TYPE* GetFog() { return &m_Fog; }
    uint8_t IsFogEnabled() const { return m_bFog; }
    void SetFogEnabled(uint8_t bOn) { m_bFog = bOn; }
    // The density fog's formula, 1 squared exponential (EXP2) or 0 exponential (EXP1): the fog mode's
    // while the fog is density-based; under linear fog the one set last, kept for density fog to come
    // back to (and saved with the atmosphere).
    uint8_t GetFogFormula() const {
        return m_Fog.nMode == 0x0801 ? 1 : m_Fog.nMode == 0x0800 ? 0 : m_bFogSquared;
    }
    void SetFogFormula(uint8_t bSquared) { m_bFogSquared = bSquared ? 1 : 0; }
    SHADOW_SETTINGS_TYPE* GetShadowSettings() { return &m_Shadow; }
    void SetShadowLightPosition(const CVector3& v) { m_Shadow.vLight = v; }
    VX_DRAW_OPTIONS_TYPE* GetDrawOptions() { return &m_SolidOptions; }
    VX_DRAW_OPTIONS_TYPE* GetHurtDrawOptions() { return &m_HurtOptions; }
    VX_DRAW_OPTIONS_TYPE* GetShadowDrawOptions() { return &m_ShadowOptions; }
    int32_t GetFrame() const { return m_nFrame; }
    COggVorbisStream* GetMusicStream() { return &m_Music; }

    // ----- Music -----
    void PlayMusic(int32_t s, bool bForce);
    void UpdateMusicVolume();

    // ----- Files -----
    int SaveVMP(const char* szPath);
    int ApplyVXM(const VX_VXM_FILE_TYPE* pVXM);
    int SaveVXM(const char* szPath);
    int ApplyVLF(const VX_VLF_FILE_TYPE* pVLF);
    int SaveVLF(const char* szPath);

    // ----- Draw lists and rendering -----
    void SetDrawOptions(const VX_DRAW_OPTIONS_TYPE* pOptions);
    void AdjustShadows();
    int BuildDrawLists();
    int M_GroupDrawListsByMaterial();
    void M_FreeDrawLists();
    int Render(int32_t s, const CFrustum* pFrustum, bool bShadows, bool bTransparent, bool bSort);
    void M_SortTransparent(int32_t nBucket);
    void ResetAnimation();
    void UpdateAnimation();
    int32_t GetDrawListCount() const { return m_nDrawListCount; }
    const SECTOR_DRAW_LIST_TYPE* GetDrawList(int32_t nBucket) const;

    // ----- Lookups -----
    // Index of the first sector box holding the point (faces included); -1 when none does.
    int32_t FindSector(const CVector3& p) const;
    int32_t FindCamera(const char* szName) const;
    bool IsObjectInSector(const char* szObject, int32_t s);

    // ----- Tracks -----
    int32_t GetTrackCount() const { return m_nTrackCount; }
    // Points of track s + 1; 0 for s + 1 outside the tracks.
    int32_t GetTrackPointCount(int32_t s) const;
    // Point p of track s + 1; null for a track or point out of range or a track without points.
    CVector3* GetTrackPoint(int32_t s, int32_t p);
    // The place on track t nearest to the point (the point's own height kept). Null out, a bad track or
    // a track of fewer than 2 points does nothing.
    void M_FindTrackPoint(TRACK_POINT_TYPE* pOut, const CVector3& p, int32_t t) const;
    // Moves the place by d along track t, across segment ends, stopping at the track's ends. 1; 3 (nothing
    // changed) for a bad track, a track of fewer than 2 points or segment indices not on the track.
    int M_AdvanceOnTrack(TRACK_POINT_TYPE* pPoint, float d, int32_t t) const;
    static uint8_t M_GetDirectionCode(const CVector3& v);
    // Places a position on track s + 1 with the look-ahead distance. 1; 3 null record, bad track or a
    // track of fewer than 2 points (nothing changed).
    int PlaceOnTrack(const CVector3& p, float fLookAhead, TRACK_POSITION_TYPE* pPos, int32_t s);
    // Moves along the track without collision, height changed by dy. 1; 3 null record or a position that
    // does not fit this map's tracks (nothing changed).
    int MoveOnTrack(TRACK_POSITION_TYPE* pPos, float d, float dy);
    // Points the map's own camera at the position from beside the track. 1; 3 null record or a position
    // that does not fit this map's tracks.
    int FollowWithCamera(const TRACK_POSITION_TYPE* pPos, float fDistance, float fHeight, uint8_t bSide);
    // The look-ahead refresh shared by the movers: ahead point, direction and heading. 1 or 3.
    int M_RefreshLookAhead(TRACK_POSITION_TYPE* pPos) const;
    // True when the position's track exists, has at least 2 points and holds its segment.
    bool M_IsPositionValid(const TRACK_POSITION_TYPE* pPos) const;

    // ----- Body movement -----
    int MoveBodyOnTrack(TRACK_POSITION_TYPE* pPos, float m, float v, BODY_BOUNDS_TYPE* pBody,
                        CONTACT_CALLBACK_FUNC pfnCallback);
    uint8_t M_MoveWithCollision(TRACK_POSITION_TYPE* pPos, float m, float v, int32_t t, BODY_BOUNDS_TYPE* pBody,
                                CONTACT_CALLBACK_FUNC pfnCallback);
    int CollideEntities(TRACK_POSITION_TYPE* pPos, BODY_BOUNDS_TYPE* pBody, CONTACT_CALLBACK_FUNC pfnCallback);
    int ApplyGravity(TRACK_POSITION_TYPE* pPos, BODY_BOUNDS_TYPE* pBody, CONTACT_CALLBACK_FUNC pfnCallback,
                     uint32_t* pGroundState);

private:
    void M_FreeGeometry();
    void M_FreeLightsAndCameras();

    int32_t m_nSectorCount;
    CAABB* m_pSectors;
    int32_t m_nTrackCount;
    int32_t* m_pPointCounts;
    CVector3** m_ppTrackPoints;
    CVector3 m_aMarkers[VMP_MARKER_COUNT];
    CEntitySet m_Entities;
    CTriggerScript m_Triggers;
    VMP_PROPERTIES_TYPE m_Properties;
    float m_fGravityOverride;
    uint8_t m_bGravityOverride;
    uint8_t m_bLevelFlagCollision;
    CTexturePool m_Textures;
    CModel m_Model;
    CCamera m_Camera;
    int32_t m_nFrame;
    CTimer m_AnimTimer;
    CLight* m_pLights;
    int32_t m_nLightCount;
    float m_afAmbient[4];
    float m_afBackground[4];
    CCamera* m_pTrackCameras;
    int32_t m_nTrackCameraCount;
    VX_FOG_TYPE m_Fog;
    uint8_t m_bFog;
    uint8_t m_bFogSquared;  // see GetFogFormula
    VX_DRAW_OPTIONS_TYPE m_SolidOptions;
    VX_DRAW_OPTIONS_TYPE m_HurtOptions;
    VX_DRAW_OPTIONS_TYPE m_ShadowOptions;
    SHADOW_SETTINGS_TYPE m_Shadow;
    int32_t m_nDrawListCount;
    SECTOR_DRAW_LIST_TYPE* m_pDrawLists;
    COggVorbisStream m_Music;
    uint8_t m_bLoaded;
};

// The transparent items' last-sort time is one for the whole program, set at the first transparent pass;
// after this call the next transparent pass sets it again (and does not sort).
void G_ResetTransparentSortTime();

// ----- The current map -----
// The map object (allocated through the core memory manager) or null.
extern CGameMap* g_pGameMap;
// 1 after a complete load; cleared by G_FreeGameMap.
extern uint8_t g_bMapLoaded;
// The title the last load was asked for (every map path is built from it); empty until the first load.
extern char g_szMapTitle[MAP_TITLE_SIZE];

// Loads the map named szTitle from map_dir\szTitle\ and makes it the current map: the scene and map data
// (required), the material and atmosphere files (optional: a failure is logged and the scene's own are
// kept), the draw lists and the draw options. A map object left by an earlier load, failed or not, is
// freed first. 1; 3 null, empty or unusable title (longer than 279 characters, or not a plain name),
// nothing touched; 17 no memory for the map object; else the failing step's code (the map object stays,
// the map-loaded flag clear).
int LoadGameMap(const char* szTitle);
// Reads a map's scene and map data into the caller's zeroed records (release them with G_FreeMapFiles,
// also after a failure). 3 any null argument; the scene reader's code when not 1; else G_LoadVMP's code.
int G_LoadMapFiles(const char* szV3DPath, const char* szVMPPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pData);
// Writes the current map's .vmp, .vxm and .vlf files. 1; 25 no map loaded; 0 when any file fails.
int G_SaveGameMap();
// After a G_SaveGameMap that failed: the map file that could not be written and why, as
// "\"<path>\" (<reason>)"; empty after a save that worked or did not start.
const char* G_GetMapSaveError();
// Removes what saves of the map's files killed between their steps left ("<map>.<ext>.<pid>-<n>.tmp" of
// processes that no longer run); szBase is the path of the map's files without extension. Done at every
// save and load of a map.
void G_RemoveMapSaveLeftovers(const char* szBase);
// Destroys and frees the current map object; clears the map-loaded flag. Returns the partition clear's code.
int G_FreeGameMap();

#endif
