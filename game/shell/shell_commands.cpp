// Registration of the console commands and the general, video, settings, item and test handlers.
#include "game/shell/shell_commands.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_parser.h"
#include "core/vxc_pool.h"
#include "core/vxc_string.h"
#include "core/vxc_strfunc.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_set.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_video.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "game/world/world_map.h"
#include "game/shell/shell_log.h"

// Registers a fixed table of console commands with the function manager and implements their
// handlers: help and listings, memory and texture reports, settings save and load, video mode
// changes, console saving, item giving, developer toggles and platform entity control.
// G_RegisterCommands must run before Help can use the shared command text buffer, and
// G_FreeCommands destroys that buffer in place and returns its memory. Each handler receives the
// raw parameter text, which may be null, and reports through G_ShellSay or G_ShellSayF. The
// developer toggles pass a gate that needs a loaded map and edit mode, ShowGui and ShowGame swap
// the current game state with g_nSavedState, and the platform commands share one lookup that
// leaves its parser readable for later tokens.
CString* g_pCommandText = nullptr;
// Read by DeveloperGate; while zero, give, god, nowalls and freefly refuse to act.
uint8_t g_bEditMode = 0;
// -1 means nothing is saved; otherwise it holds the game state swapped out by the last ShowGui or
// ShowGame, so switching back restores it.
int32_t g_nSavedState = -1;

namespace {

// Single-entry parameter descriptors; a row that points at one is registered with a parameter
// count of 1, a null row with 0.
const int8_t s_aStringParam[1] = {VALUE_TYPE_STRING};
const int8_t s_aIntParam[1] = {VALUE_TYPE_INT};

// One help text shared by the three rows that alias AtmosphereReset.
const char* const kAtmosphereResetHelp =
    "Erases any changes made to the atmosphere (lights, fog, colors) within the game editor (Reverts to the "
    "exported scene light defaults). (Parameters [MapTitle])";

// One console command; G_RegisterCommands copies each row into a CFUNC_TYPE, in which pParams
// decides the parameter count.
struct COMMAND_ROW_TYPE {
    const char* szName;
    CFUNC_HANDLER_FUNC pfnHandler;
    const int8_t* pParams;  // null: no parameters
    const char* szHelp;
};

// Rows are registered in this order and registration stops at the first one that fails; aliases
// such as exit/quit or the three atmosphere edit names are separate rows pointing at the same
// handler.
const COMMAND_ROW_TYPE s_aCommands[SHELL_COMMAND_COUNT] = {
    {"version", Version, nullptr, "Displays the current version of the program."},
    {"help", Help, s_aStringParam, "Gives help for a specified command (Parameters: [Command])"},
    {"exit", Quit, nullptr, "Exits the program."},
    {"quit", Quit, nullptr, "Exits the program."},
    {"cmdlist", CmdList, nullptr, "Prints the command list."},
    {"varlist", VarList, nullptr, "Prints the variable list."},
    {"printram", PrintRam, nullptr, "Prints the memory information."},
    {"printvram", PrintVRam, nullptr, "Prints the video memory estimate."},
    {"printmaps", PrintMaps, nullptr, "Prints the currently loaded texture maps for the game map"},
    {"savesettings", SaveSettings, nullptr, "Saves the current program configuration."},
    {"loadsettings", LoadSettings, nullptr, "Loads the saved program configuration."},
    {"benchmark", Benchmark, nullptr, "Runs a benchmark on the next frame."},
    {"vidlist", VidList, nullptr, "Lists available video modes."},
    {"vidchange", VidChange, s_aIntParam,
     "Changes the video display using a video index (Parameters: [Video Index] [-WIN]). \"-WIN\" changes display "
     "in windowed mode"},
    {"vidreset", VidReset, nullptr, "Resets the video display using the video variables."},
    {"clear", Clear, nullptr, "Clears the console."},
    {"consave", ConSave, s_aStringParam, "Saves the console (Parameters: [Filename])"},
    {"v3dbuild", V3DBuild, s_aStringParam, "Converts a ASE file to V3D format (Parameters: [ASEFileName])"},
    {"mapbuild", MapBuild, s_aStringParam,
     "Converts 3D data into a game map (Parameters: [MapTitle] [-M] [-L])\r\nA directory with the same title must "
     "exist in the program's map directory, and inside the folder must be a 3DS file with the same title. \"-M\" "
     "preserves material settings from previous edits. \"-L\" preserves light/fog settings from previous edits."},
    {"mapupdate", MapUpdate, s_aStringParam, "Converts 3D data into an updated game map (Parameters: [MapTitle])"},
    {"mapplay", MapPlay, s_aStringParam, "Loads a map for playing (Parameters: [MapTitle])"},
    {"mapedit", MapEdit, s_aStringParam, "Loads a map for editing (Parameters: [MapTitle])"},
    {"mapsave", MapSave, nullptr, "Saves the map (if currently editing)"},
    {"mapreset", MapReset, nullptr, "Resets the current map, and reloads data if desired. (Parameters: [\"all\"])"},
    {"mapclose", MapClose, nullptr, "Closes the current map."},
    {"maplock", MapLock, nullptr, "Locks the current map from editing."},
    {"mapunlock", MapUnlock, nullptr, "Unlocks the current map from editing."},
    {"mtlreset", MtlReset, s_aStringParam,
     "Erases any changes made to scene materials within the game editor (Reverts to the exported scene material "
     "defaults). (Parameters [MapTitle])"},
    {"atmospherereset", AtmosphereReset, s_aStringParam, kAtmosphereResetHelp},
    {"lightreset", AtmosphereReset, s_aStringParam, kAtmosphereResetHelp},
    {"fogreset", AtmosphereReset, s_aStringParam, kAtmosphereResetHelp},
    {"mtledit", MtlEdit, nullptr, "Loads the material editor."},
    {"atmosphereedit", AtmosphereEdit, nullptr, "Loads the atmosphere editor."},
    {"lightedit", AtmosphereEdit, nullptr, "Loads the atmosphere editor."},
    {"fogedit", AtmosphereEdit, nullptr, "Loads the atmosphere editor."},
    {"mappropedit", MapPropEdit, nullptr, "Loads the map property editor."},
    {"entedit", EntityEdit, nullptr, "Loads the entity editor."},
    {"give", Give, s_aStringParam, "Gives an item (Parameters: [Item])"},
    {"itemlist", ItemList, nullptr, "Lists all available items."},
    {"god", God, nullptr, "Enables god mode."},
    {"nowalls", NoWalls, nullptr, "Disables collision detection."},
    {"freefly", FreeFly, nullptr, "Stops logic processing and allows the developer to fly around the map."},
    {"kill", Kill, nullptr, "Kills the character."},
    {"showgui", ShowGui, nullptr, "Goes immediately to the GUI without modifying any states."},
    {"showgame", ShowGame, nullptr, "Goes immediately to the game without modifying any states."},
    {"binddevkeys", BindDevKeys, nullptr, "Binds the developer key shortcuts to F1-F12"},
    {"runframes", RunFrames, nullptr, "Moves platform entities (Parameters: [Ent Name] [Start Frame] [End Frame])"},
    {"startplat", StartPlat, nullptr, "Starts processing a platform entity (Parameters: [Ent Name])."},
    {"stopplat", StopPlat, nullptr, "Stops processing a platform entity (Parameters: [Ent Name])."},
};

// Stripped from both ends of the name given to help, so "  god\r\n" is looked up as "god".
const char* const kTrimChars = " \n\t\r";
const char* const kDashes = "----------------------------------------";
const char* const kNotActive = "The game must be active for this command to take effect.\r\n";
const char* const kDevOnly = "This command is for development use only.\r\n";
// FindPlatform's name buffer holds 128 characters plus the terminator; a longer first word makes
// the lookup fail.
constexpr int kEntityNameMax = 128;
// Size of Give's lowercased copy of its parameters, not counting the terminator.
constexpr int kGiveNameMax = 254;

// Divides by 2^20, so 3145728 bytes gives 3.0.
double Megabytes(double fBytes) { return fBytes / 1048576.0; }

const char* ScreenText(uint8_t bFullscreen) { return bFullscreen ? "Fullscreen" : "Windowed"; }

// Steps 7 and 8 of a mode change: apply, report, hand the mouse range over.
void ApplyVideoMode(const VX_VIDEO_MODE_TYPE& mode) {
    // Success and failure messages carry the same fields, so a failed switch still shows exactly
    // which mode was asked for.
    if (G_ChangeVideoMode(&mode) == VXC_RESULT_OK)
        G_ShellSayF("Video mode switched (%n x %n x %u @ %u : %s)\r\n", mode.nWidth, mode.nHeight,
             static_cast<uint32_t>(mode.nBitsPerPixel), static_cast<uint32_t>(mode.nRefreshRate),
             ScreenText(mode.bFullscreen));
    else
        G_ShellSayF("Unable to switch video modes (%n x %n x %u @ %u : %s)\r\n", mode.nWidth, mode.nHeight,
             static_cast<uint32_t>(mode.nBitsPerPixel), static_cast<uint32_t>(mode.nRefreshRate),
             ScreenText(mode.bFullscreen));
    // Runs whether or not the switch succeeded, so the window placement and mouse range are
    // refreshed either way.
    G_KeepWindowedDisplayOnScreen();
    G_UpdateMouseRange(nullptr);
}

// The game-active and edit-mode gates of the developer toggles; false (after the line) when closed.
bool DeveloperGate() {
    // The map check comes first, so with no map loaded the player sees the not-active message even
    // when edit mode is also off.
    if (!g_bMapLoaded) {
        G_ShellSay(kNotActive);
        return false;
    }
    if (!g_bEditMode) {
        G_ShellSay(kDevOnly);
        return false;
    }
    return true;
}

// Any nonzero value becomes 0 and 0 becomes 1; the message printed matches the new value.
void Toggle(uint8_t* pFlag, const char* szOn, const char* szOff) {
    *pFlag = *pFlag ? 0 : 1;
    G_ShellSay(*pFlag ? szOn : szOff);
}

// The first platform entity of the loaded map whose model object is named exactly so, or null. The
// parameter text is split into words; nWords is the exact count wanted (0: at least one).
CEntityPlatform* FindPlatform(CParser& parser, const char* szParams, int nWords) {
    // The parser belongs to the caller so that RunFrames can still read the second and third words
    // after this returns.
    if (!g_bMapLoaded || !g_pGameMap || !szParams) return nullptr;
    parser.SetMemoryMode(1);
    parser.SetTokenMode(0);
    parser.UseDefaultSpaces();
    if (parser.SetTarget(szParams) != VXC_RESULT_OK) return nullptr;
    const int nCount = parser.GetTokenCount();
    // A positive nWords needs an exact count: with 3, "lift 0 30" passes and "lift 0" fails; with
    // 0, any words after the name are ignored.
    if (nWords > 0 ? nCount != nWords : nCount < 1) return nullptr;
    char szName[kEntityNameMax + 1];
    // The buffer is sizeof(szName), 129 bytes, so a first word over 128 characters makes the copy
    // fail and nothing is found.
    if (parser.CopyToken(0, szName, static_cast<int>(sizeof(szName))) != VXC_RESULT_OK) return nullptr;  // too long
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    if (!pSet) return nullptr;
    // Linear scan in set order; if two platforms share an object name, the one at the lower index
    // is returned.
    for (int i = 0; i < pSet->GetCount(); ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity || pEntity->GetType() != ENTITY_TYPE_PLATFORM) continue;
        CModel* pModel = pEntity->GetModel();
        // The name comes from the entity's model at the entity's object index; entities without a
        // model are skipped.
        const char* szObject = pModel ? pModel->GetObjectName(pEntity->GetObjectIndex()) : nullptr;
        if (szObject && strcmp(szObject, szName) == 0) return static_cast<CEntityPlatform*>(pEntity);
    }
    return nullptr;
}

// A file name given to "consave": a path below base_dir. No drive, no leading separator, no ".." part.
bool IsPlainRelativePath(const char* szPath) {
    // The path must be non-null; a colon anywhere rejects it, and a leading slash or backslash
    // rejects it too.
    if (szPath[0] == '\\' || szPath[0] == '/' || strchr(szPath, ':')) return false;
    const char* p = szPath;
    while (*p) {
        // strcspn gives the length of the segment before the next separator; for "logs/../x" the
        // segments are "logs" (4), then ".." (2), which is rejected, while "..." (3) is allowed.
        const size_t nPart = strcspn(p, "\\/");
        if (nPart == 2 && p[0] == '.' && p[1] == '.') return false;
        p += nPart;
        // Steps over the separator but not past the terminator, so a trailing "/" ends the loop
        // cleanly.
        if (*p) ++p;
    }
    return true;
}

}  // namespace

int G_RegisterCommands() {
    // Returns 0 on any failure and VXC_RESULT_OK on success.
    if (!g_pFuncManager) return 0;
    for (const COMMAND_ROW_TYPE& row : s_aCommands) {
        // A row with a descriptor is registered with one parameter, a row without one with none.
        CFUNC_TYPE func = {row.pfnHandler, row.szName, row.pParams ? 1 : 0, row.pParams, row.szHelp};
        // An early return leaves the rows already registered in place.
        if (g_pFuncManager->RegisterFunc(&func) != VXC_RESULT_OK) return 0;
    }
    // Created only once; a second call reuses the existing buffer.
    if (!g_pCommandText) {
        void* pMemory = G_GetMemoryManager()->Alloc(sizeof(CString));
        if (!pMemory) return 0;
        // Built with placement new in memory-manager memory, so G_FreeCommands must run the
        // destructor itself before freeing.
        g_pCommandText = new (pMemory) CString("", 128);  // empty, with room for 128 characters
    }
    return VXC_RESULT_OK;
}

void G_FreeCommands() {
    if (!g_pCommandText) return;
    // Explicit destructor call to match the placement new; the pointer is then reset so a second
    // free does nothing and a later registration allocates again.
    g_pCommandText->~CString();
    G_GetMemoryManager()->Free(g_pCommandText);
    g_pCommandText = nullptr;
}

void Version(const char*) {
    G_ShellSay(SHELL_VERSION_TEXT);
    G_ShellSay("\r\n");
}

void Help(const char* szParams) {
    // With no text at all, usage is printed instead of a lookup.
    if (!szParams) {
        G_ShellSay("To see a list of commands type \"cmdlist\", for variables type \"varlist\"\r\nSyntax: help [command]\r\n");
        return;
    }
    // Without the buffer from G_RegisterCommands, Help prints nothing for a named lookup.
    if (!g_pCommandText) return;
    *g_pCommandText = szParams;
    g_pCommandText->Trim(kTrimChars);
    const char* szName = g_pCommandText->CStr();
    // Variables are checked before commands, so a name registered as both shows only the
    // variable's information.
    if (g_pVarManager && g_pVarManager->IsRegistered(szName))
        g_pVarManager->PrintVarInfo(G_ShellLog(), szName);
    else if (g_pFuncManager && g_pFuncManager->IsRegistered(szName))
        g_pFuncManager->PrintFuncHelp(G_ShellLog(), szName);
    else
        G_ShellSayF("Unknown command: \"%s\"\r\n", szName);
}

void Quit(const char*) {
    G_ShellSay("Posting quit message through logic core...\r\n");
    G_LogicPostQuit();
}

void CmdList(const char*) {
    // The header prints even when there is no function manager to list from.
    G_ShellSayF("%s\r\nCommands\r\n%s\r\n", kDashes, kDashes);
    if (!g_pFuncManager) return;
    for (int i = 0; i < g_pFuncManager->GetCFuncCount(); ++i) {
        const CFUNC_TYPE* pFunc = g_pFuncManager->GetCFunc(i);
        if (pFunc && pFunc->szName) G_ShellSayF("- %s\r\n", pFunc->szName);
    }
}

void VarList(const char*) {
    G_ShellSayF("%s\r\nVariables\r\n%s\r\n", kDashes, kDashes);
    if (!g_pVarManager) return;
    for (int i = 0; i < g_pVarManager->GetCVarCount(); ++i) {
        const CVAR_TYPE* pVar = g_pVarManager->GetCVar(i);
        if (pVar && pVar->szName) G_ShellSayF("- %s\r\n", pVar->szName);
    }
}

void PrintRam(const char*) {
    static const char* const s_aPartitionNames[6] = {
        "General Program Memory", "Wipable GUI",       "Wipeable Level Select", "Wipeable Profiles/Game Data",
        "Wipeable Map Data",      "Game Editing Data",
    };
    // Switches the active partition to read each one's figures, then restores the caller's
    // partition at the end.
    CMemoryManager* pMemory = G_GetMemoryManager();
    if (!pMemory) return;
    const uint8_t nActive = pMemory->GetActivePartition();
    const uint8_t nCount = pMemory->GetPartitionCount();
    double fMemory = 0, fBlocks = 0;
    for (uint8_t p = 0; p < nCount; ++p) {
        pMemory->SetActivePartition(p);
        fMemory += pMemory->GetPartitionAllocSize();
        // Each block is counted as 12 bytes of overhead; 1000 blocks add 12000 bytes, about 0.0114
        // mb.
        fBlocks += static_cast<double>(pMemory->GetBlockCount()) * 12.0;
    }
    G_ShellSayF("Total System Allocation: %5fmb\r\n", Megabytes(fMemory + fBlocks));
    G_ShellSayF("- Memory Allocation: %5fmb\r\n", Megabytes(fMemory));
    G_ShellSayF("- Block Allocation: %5fmb\r\n\r\n", Megabytes(fBlocks));
    G_ShellSayF("Memory Partitions (%y)\r\n------------------\r\n", nCount);
    for (uint8_t p = 0; p < nCount; ++p) {
        pMemory->SetActivePartition(p);
        // Only six names exist; any further partition is printed with an empty name.
        const char* szName = p < 6 ? s_aPartitionNames[p] : "";
        G_ShellSayF("Partition (%s): Total allocation: %5fmb\r\n", szName, Megabytes(pMemory->GetPartitionAllocSize()));
        G_ShellSayF("Partition (%s): Blocks used/remaining: %u/%u\r\n", szName,
             pMemory->GetBlockCount() - pMemory->GetBlocksLeft(), pMemory->GetBlocksLeft());
        G_ShellSayF("Partition (%s): Bytes used/remaining: %5fmb/%5fmb\r\n", szName,
             Megabytes(pMemory->GetPartitionAllocSize() - pMemory->GetBytesLeft()), Megabytes(pMemory->GetBytesLeft()));
    }
    // Restores the partition that was active before; with no partitions the active one was never
    // changed.
    if (nCount > 0) pMemory->SetActivePartition(nActive);
}

void PrintVRam(const char*) { G_ShellSayF("Estimated VRAM Usage: %2dmb\r\n", Megabytes(G_GetVRAMTotal())); }

void PrintMaps(const char*) {
    if (!g_pGameMap) {
        G_ShellSay("Can only display texture maps when a game map is running.");
        return;
    }
    G_ShellSay("Displaying loaded maps:\r\n");
    CTexturePool* pPool = g_pGameMap->GetTexturePool();
    if (!pPool) return;
    for (int i = 0; i < pPool->GetElementCount(); ++i) {
        const CTexture* pTexture = static_cast<const CTexture*>(pPool->Get(i));
        if (pTexture && pTexture->GetFileName()) G_ShellSayF(" - %s\r\n", pTexture->GetFileName());
    }
}

void SaveSettings(const char*) {
    // The two saves are independent: a failed program save does not stop the user save, and each
    // has its own message.
    G_ShellSay(G_SaveProgramSettings() == VXC_RESULT_OK ? "Save Settings: Program configuration saved.\r\n"
                                                 : "Save Settings: Could not save program settings.\r\n");
    G_ShellSay(G_SaveUserSettings() == VXC_RESULT_OK ? "Save Settings: User configuration saved.\r\n"
                                              : "Save Settings: Could not save user settings.\r\n");
}

void LoadSettings(const char*) {
    // Loads follow the same pattern as saving: both are attempted and each result is reported
    // separately.
    G_ShellSay(G_LoadProgramSettings() == VXC_RESULT_OK ? "Load Settings: Program configuration loaded.\r\n"
                                                 : "Load Settings: Could not load program settings.\r\n");
    G_ShellSay(G_LoadUserSettings() == VXC_RESULT_OK ? "Load Settings: User configuration loaded.\r\n"
                                              : "Load Settings: Could not load user settings.\r\n");
}

// Only sets the request flag; no benchmark work happens in this call.
void Benchmark(const char*) { g_bBenchmarkRequest = true; }

void VidList(const char*) {
    G_ShellSay("Available video modes\r\n=====================\r\n");
    if (!g_pRenderer) return;
    for (int i = 0; i < g_pRenderer->DispGetModeCount(); ++i) {
        const VX_VIDEO_MODE_TYPE* pMode = g_pRenderer->DispGetMode(i);
        if (pMode)
            G_ShellSayF("[%n] - %n x %n x %y @ %yhz\r\n", i, pMode->nWidth, pMode->nHeight, pMode->nBitsPerPixel,
                 pMode->nRefreshRate);
    }
}

void VidChange(const char* szParams) {
    const char* const kPlease = "VidChange: Please enter a video mode index.\r\n";
    if (!szParams) {
        G_ShellSay(kPlease);
        return;
    }
    CParser parser;
    parser.SetMemoryMode(1);
    parser.SetTokenMode(0);
    parser.UseDefaultSpaces();
    // Words are split on the parser's default spaces; the first word must be the mode index.
    if (parser.SetTarget(szParams) != VXC_RESULT_OK || parser.GetTokenCount() < 1) {
        G_ShellSay(kPlease);
        return;
    }
    CString sIndex;
    parser.CopyToken(0, &sIndex);
    // Any value type other than 0 is rejected here, before the text is converted.
    if (G_StrValueType(sIndex.CStr()) != 0) {
        G_ShellSay(kPlease);
        return;
    }
    int32_t nIndex = 0;
    // The index must lie in 0..count-1; with 12 modes, "12" or "-1" report failure.
    if (G_StrToSInt(sIndex.CStr(), &nIndex) != VXC_RESULT_OK || !g_pRenderer || nIndex < 0 ||
        nIndex >= g_pRenderer->DispGetModeCount() || !g_pRenderer->DispGetMode(nIndex)) {
        G_ShellSay("VidChange: Failure changing modes.\r\n");
        return;
    }
    bool bWindowed = false;
    if (parser.GetTokenCount() >= 2) {
        const char* szSwitch = parser.GetTokenCStr(1);
        // Only "-win" or "-WIN" select windowed mode; any other second word, such as "-Win",
        // leaves the display fullscreen.
        bWindowed = szSwitch && (strcmp(szSwitch, "-win") == 0 || strcmp(szSwitch, "-WIN") == 0);
    }
    // The listed mode is copied, so overriding fullscreen and vsync never alters the renderer's
    // mode table.
    VX_VIDEO_MODE_TYPE mode = *g_pRenderer->DispGetMode(nIndex);
    mode.bFullscreen = bWindowed ? 0 : 1;
    mode.bVSync = g_bVideoSync;
    ApplyVideoMode(mode);
}

void VidReset(const char*) {
    // Positional initialization: the video variables must match the structure's field order of
    // width, height, bits per pixel, refresh rate, fullscreen and vsync.
    VX_VIDEO_MODE_TYPE mode = {g_nVideoWidth, g_nVideoHeight, g_nVideoBPP, g_nVideoHz, g_bVideoFullscreen, g_bVideoSync};
    ApplyVideoMode(mode);
}

void Clear(const char*) {
    if (CLog* pLog = G_ShellLog()) {
        pLog->ClearText();
        pLog->Notify();
    }
}

void ConSave(const char* szParams) {
    CLog* pLog = G_ShellLog();
    if (!pLog || !g_pszBaseDir) return;
    // The file goes to base_dir plus a backslash plus the name, e.g. base "C:\game" and
    // "logs/a.txt" give "C:\game\logs/a.txt".
    CString sPath(g_pszBaseDir);
    // Null or empty text falls back to console.log in base_dir.
    if (!szParams || !szParams[0]) {
        G_ShellSay("ConSave: No filename given, using default \"console.log\"\r\n");
        sPath += "\\console.log";
    } else {
        // A sub-folder of the program's folder is fine; a drive, a rooted path or a step up is not.
        if (!IsPlainRelativePath(szParams)) {
            G_ShellSayF("ConSave: Cannot save the console as \"%s\": the file must lie in the program's folder "
                        "(no drive, no leading backslash, no \"..\").\r\n",
                        szParams);
            return;
        }
        sPath += "\\";
        sPath += szParams;
    }
    // Cleared first so a value left over from earlier calls is not reported as this save's error.
    errno = 0;
    if (pLog->SaveText(sPath.CStr()) != VXC_RESULT_OK) {
        // Captured before the message is formatted, as further calls may overwrite errno; when
        // SaveText fails without setting it, a generic reason is shown.
        const int nErr = errno;
        G_ShellSayF("ConSave: Cannot save the console as \"%s\" (%s).\r\n", sPath.CStr(),
                    nErr ? strerror(nErr) : "not a usable file name");
    }
}

void Give(const char* szParams) {
    if (!szParams || !szParams[0]) {
        G_ShellSay("Give: Invalid parameters.\r\n");
        return;
    }
    // The parameter check comes before the gate, so an empty give reports invalid parameters even
    // with no map loaded.
    if (!DeveloperGate()) return;
    char szItem[kGiveNameMax + 1];
    G_StrCopy(szParams, szItem, kGiveNameMax);
    // Lowercased before every comparison, so "ALL" also gives all items; the whole parameter text
    // is compared untrimmed.
    G_StrLower(szItem);
    if (strcmp(szItem, "all") == 0) {
        G_ShellSay("You received all items.\r\n");
        G_GiveAllItems(&g_Inventory);
        return;
    }
    // The first slot whose give name matches wins; the display name is only used for the message.
    for (int i = 0; i < ITEM_SLOT_COUNT; ++i) {
        const char* szGiveName = G_GetItemName(static_cast<uint8_t>(i), false);
        if (!szGiveName || strcmp(szItem, szGiveName) != 0) continue;
        G_GiveItem(&g_Inventory, static_cast<uint8_t>(i));
        const char* szDisplay = G_GetItemName(static_cast<uint8_t>(i), true);
        G_ShellSayF("You received the item \"%s\"\r\n", szDisplay ? szDisplay : "");
        return;
    }
    G_ShellSayF("Give: Unknown item \"%s\"\r\n", szItem);
}

void ItemList(const char*) {
    G_ShellSay("Listing all available items and their \"give\" command names...\r\n");
    for (int i = 0; i < ITEM_SLOT_COUNT; ++i) {
        const char* szDisplay = G_GetItemName(static_cast<uint8_t>(i), true);
        const char* szGiveName = G_GetItemName(static_cast<uint8_t>(i), false);
        // Slots missing either name are left out of the list.
        if (szDisplay && szGiveName) G_ShellSayF(" - %s (%s)\r\n", szDisplay, szGiveName);
    }
}

void God(const char*) {
    if (DeveloperGate()) Toggle(&g_bGodMode, "Godmode enabled.\r\n", "Godmode disabled.\r\n");
}

void NoWalls(const char*) {
    if (DeveloperGate()) Toggle(&g_bNoWalls, "Collision detection disabled.\r\n", "Collision detection enabled.\r\n");
}

void FreeFly(const char*) {
    if (!DeveloperGate()) return;
    // Called before the toggle on every use, whether freefly is being switched on or off.
    G_BeginFreeFly();
    Toggle(&g_bFreeFly, "Freefly mode enabled.\r\n", "Freefly mode disabled.\r\n");
}

void Kill(const char*) {
    // Needs only a loaded map, not edit mode, unlike the other developer commands.
    if (!g_bMapLoaded) {
        G_ShellSay(kNotActive);
        return;
    }
    G_ShellSay("This is going to hurt...\r\n");
    // A null second argument is passed along with the fixed 999999 damage amount.
    G_DamageCharacter(999999, nullptr);
}

void ShowGui(const char*) {
    // Returns early when already in the frontend, so a repeated call cannot overwrite the saved
    // game state.
    if (g_ProgramMode == PROGRAM_MODE_FRONTEND) return;
    g_ProgramMode = PROGRAM_MODE_FRONTEND;
    const uint8_t nKept = g_GameState;
    // A saved value is used only if it lies between MENU_PAGE_MAIN and MENU_PAGE_VIDEO; -1 or
    // anything else opens the main menu.
    if (g_nSavedState == -1)
        g_GameState = MENU_PAGE_MAIN;
    else if (g_nSavedState >= MENU_PAGE_MAIN && g_nSavedState <= MENU_PAGE_VIDEO)
        g_GameState = static_cast<uint8_t>(g_nSavedState);
    else
        g_GameState = MENU_PAGE_MAIN;
    // The state the game was in is kept so ShowGame can put it back.
    g_nSavedState = nKept;
    G_PauseMapMusic();
}

void ShowGame(const char*) {
    if (g_ProgramMode == PROGRAM_MODE_GAME) return;
    g_ProgramMode = PROGRAM_MODE_GAME;
    const uint8_t nKept = g_GameState;
    // Any saved value is restored as is; with -1 the current state stays, and it is then saved for
    // the next ShowGui.
    if (g_nSavedState != -1) g_GameState = static_cast<uint8_t>(g_nSavedState);
    g_nSavedState = nKept;
    G_ResumeMapMusic();
}

void BindDevKeys(const char*) { G_SetDevKeys(g_aKeyBindings); }

void RunFrames(const char* szParams) {
    CParser parser;
    // Exactly three words are required: the platform's object name, the start frame and the end
    // frame.
    CEntityPlatform* pPlatform = FindPlatform(parser, szParams, 3);
    if (!pPlatform) return;
    int32_t nStart = 0, nEnd = 0;
    // Conversion results are not checked; both values start at 0 before conversion.
    G_StrToSInt(parser.GetTokenCStr(1), &nStart);
    G_StrToSInt(parser.GetTokenCStr(2), &nEnd);
    pPlatform->RunFrames(nStart, nEnd);
}

void StartPlat(const char* szParams) {
    CParser parser;
    // Only the first word is used as the name; any further words are ignored.
    if (CEntityPlatform* pPlatform = FindPlatform(parser, szParams, 0)) pPlatform->StartProcessing();
}

void StopPlat(const char* szParams) {
    CParser parser;
    if (CEntityPlatform* pPlatform = FindPlatform(parser, szParams, 0)) pPlatform->StopProcessing();
}
