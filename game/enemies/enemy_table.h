// The table of the 16 enemy kinds: names, profile models and animation ranges, default parameter texts,
// and the binding that makes an Enemy Spawn host one enemy of a kind.
//
// Binding fills all ten callbacks of the host (ENEMY_FUNCS_TYPE) and attaches a fresh kind record, read
// from the host's parameter text. ShotHit is bound for the two shooters only, so a rebind never leaves a
// shooter's ShotHit running on another kind's record. A kind outside 0-15 clears all ten callbacks and the
// record. The host owns the record and frees it with G_FreeEnemyData.
//
// Profile slots g_EnemyProfiles[kind][level index] (game/play/play_profiles.h) are loaded on first use and
// stay loaded; a slot counts as loaded when it holds both its model and its animation ranges.
#ifndef ENEMY_TABLE_H
#define ENEMY_TABLE_H

#include <cstdint>

#include "game/enemies/enemy_records.h"
#include "game/play/play_profiles.h"

class CEntityEnemySpawn;
struct ENTITY_SERVICES_TYPE;

// Room G_GetEnemyDefaultParams needs: 256 characters and the terminator fit any kind's text.
inline constexpr int ENEMY_DEFAULT_PARAMS_SIZE = 256;

// Binds kind 0-15: 1; 3 for a null host; 17 when the record cannot be allocated (the callbacks are bound
// all the same, the record stays null and every kind routine then does nothing). Any other kind clears the
// ten callbacks and the record: 1. A record still attached is released (its kind's Release) and freed first.
int G_BindEnemyKind(CEntityEnemySpawn* pHost, int nKind);
// Destroys and frees the host's record, clears the pointer: 1; 3 for a null host.
int G_FreeEnemyData(CEntityEnemySpawn* pHost);
// The host's record; null for a null host or when it has none.
ENEMY_HEAD_TYPE* G_GetEnemyData(CEntityEnemySpawn* pHost);
// A fresh record of kind 0-15 (every field zero, kind set), not yet read; null for another kind or when
// memory runs out. Released with G_DestroyEnemyRecord.
ENEMY_HEAD_TYPE* G_CreateEnemyRecord(uint8_t nKind);
void G_DestroyEnemyRecord(ENEMY_HEAD_TYPE* pRecord);
// Runs the reader of the record's kind on the text (enemy_params.h gives the results).
int G_ReadEnemyParams(ENEMY_HEAD_TYPE* pRecord, const char* szText);
// Makes sure the slot of the host's kind and level is loaded: 1 for a kind above 15, a host without a
// record or a slot already loaded; else the kind loader's result. 3 for a null host.
int G_LoadEnemyProfile(CEntityEnemySpawn* pHost);
// Copies the kind's default parameter text with its terminator: 1; 3 for a null buffer or a size below
// 256 (nothing written). A kind above 15 gets the empty text.
int G_GetEnemyDefaultParams(uint8_t nKind, char* szBuffer, int nSize);
// "Maneater" ... "Lionhead"; "Unknown Enemy" for any other value.
const char* G_GetEnemyName(uint8_t nKind);

// The profile loaders, (level number, slot): the model "profile_dir\<kind>\<kind><level>.v3d" (the chest
// has one model for all levels) with its textures in the game texture pool, and the kind's animation
// ranges. 1; 3 null slot; 17 out of memory; 0 when the scene cannot be read or the model not built.
int G_LoadManeaterProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadFlyingEyeProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadMushroomProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadChestProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadKnightProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadSnakeProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadPorcupineProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadTurtleProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadVineclimberProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadBumblebeeProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadHandProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadCorpseProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadSwampmonsterProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadJellyProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadJokerProfile(int nLevel, PROFILE_TYPE* pSlot);
int G_LoadLionheadProfile(int nLevel, PROFILE_TYPE* pSlot);

// Number of animation ranges the kind's loader writes (1 to 4; 0 for another kind), and the ranges (null
// for another kind).
int32_t G_GetEnemyRangeCount(uint8_t nKind);
const PROFILE_ANIMATION_TYPE* G_GetEnemyRanges(uint8_t nKind);

typedef int (*ENEMY_PROFILE_LOADER_FUNC)(int nLevel, PROFILE_TYPE* pSlot);
// The loader of kind 0-15 (the profile reload calls it for every loaded slot); null for another kind.
ENEMY_PROFILE_LOADER_FUNC G_GetEnemyProfileLoader(uint8_t nKind);

// Puts the binding's four entries (bind, free, profile, name) into a services table.
void G_FillEnemyServices(ENTITY_SERVICES_TYPE* pTable);
// Installs the binding's entries into the entities' services table in use, keeping its other entries.
void G_InstallEnemyServices();

#endif
