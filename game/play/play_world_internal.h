// Shared by the world step's files: the clock helpers and the running cutscene.
#ifndef PLAY_WORLD_INTERNAL_H
#define PLAY_WORLD_INTERNAL_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "engine/math/vx_vector.h"

class CEntityCutscene;

inline uint64_t P_WorldNow() { return G_TimerGetMilliseconds(); }
inline uint64_t P_WorldSince(uint64_t nStart) { return P_WorldNow() - nStart; }
// The running cutscene set by G_BeginCutscene (an entity of the loaded map, not owned), or null.
CEntityCutscene* P_GetRunningCutscene();

#endif
