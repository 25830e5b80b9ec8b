// The central objects: managers, input, renderer and playback.
#include "game/shell/shell_subsystems.h"

#include <new>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_string.h"
#include "core/vxc_timer.h"
#include "engine/audio/vx_audiostream.h"
#include "engine/audio/vx_oggstream.h"
#include "game/play/play_logic.h"
#include "game/world/world_map.h"

CConsole* g_pConsole = nullptr;
CVarManager* g_pVarManager = nullptr;
CFuncManager* g_pFuncManager = nullptr;
CInput* g_pInput = nullptr;
CRenderer* g_pRenderer = nullptr;
CPlayback* g_pPlayback = nullptr;

namespace {

// Allocates through the memory manager and constructs; null when the memory runs out.
template <typename T, typename... Args>
T* NewObject(Args... args) {
    void* pMemory = G_GetMemoryManager()->Alloc(sizeof(T));
    return pMemory ? new (pMemory) T(args...) : nullptr;
}

template <typename T>
void DeleteObject(T*& pObject) {
    if (!pObject) return;
    pObject->~T();
    G_GetMemoryManager()->Free(pObject);
    pObject = nullptr;
}

// The loaded map's music stream, when its play thread runs.
CAudioStream* RunningMusic() {
    if (!g_pPlayback || !g_bMapLoaded || !g_pGameMap) return nullptr;
    COggVorbisStream* pMusic = g_pGameMap->GetMusicStream();
    CAudioStream* pStream = pMusic ? pMusic->GetStream() : nullptr;
    return pStream && pStream->IsPlayThreadRunning() ? pStream : nullptr;
}

}  // namespace

int G_InitManagers() {
    if (!g_pConsole && !(g_pConsole = NewObject<CConsole>())) return VXC_RESULT_OUT_OF_MEMORY;
    if (!g_pVarManager && !(g_pVarManager = NewObject<CVarManager>(SHELL_MAX_VARIABLES))) return VXC_RESULT_OUT_OF_MEMORY;
    if (!g_pFuncManager && !(g_pFuncManager = NewObject<CFuncManager>(SHELL_MAX_COMMANDS)))
        return VXC_RESULT_OUT_OF_MEMORY;
    if (CLog* pLog = g_pConsole->GetLog()) {
        if (CString* pText = pLog->GetText()) {
            pText->Resize(SHELL_LOG_MAX_LENGTH);
            pText->SetMaxLength(SHELL_LOG_MAX_LENGTH);
        }
    }
    g_pConsole->SetVarManager(g_pVarManager);
    g_pConsole->SetFuncManager(g_pFuncManager);
    G_TimerInit();
    return VXC_RESULT_OK;
}

void G_ShutdownManagers() {
    DeleteObject(g_pConsole);
    DeleteObject(g_pVarManager);
    DeleteObject(g_pFuncManager);
    G_TimerShutdown();
}

int G_PauseMapMusic() {
    if (CAudioStream* pStream = RunningMusic()) pStream->Pause();
    return VXC_RESULT_OK;
}

int G_ResumeMapMusic() {
    CAudioStream* pStream = RunningMusic();
    if (pStream && g_nProgramMode == PROGRAM_MODE_GAME) pStream->Play();
    return VXC_RESULT_OK;
}
