// The game's 49 console commands: their registration, the state they share, and their handlers.
//
// A handler takes the raw parameter text as typed (null when nothing follows the command name; also lines
// of a map's trigger script), parses it itself, reports every outcome as a line in the console's log and
// returns nothing. The map and editor handlers live in shell_map_commands.cpp.
#ifndef SHELL_COMMANDS_H
#define SHELL_COMMANDS_H

#include <cstdint>

class CString;

constexpr int SHELL_COMMAND_COUNT = 49;
constexpr const char* SHELL_VERSION_TEXT = "1.00.1007 Demo - Win32/x86";

// Scratch text of "help"; exists from G_RegisterCommands to G_FreeCommands.
extern CString* g_pCommandText;
// The loaded map is being edited ("mapedit"); the test commands and the editors demand it.
extern uint8_t g_bEditMode;
// The state byte of the program mode not shown (kept by "showgui"/"showgame"); -1 = nothing kept.
extern int32_t g_nSavedState;

// Registers the 49 commands in table order and makes the scratch text. 1; 0 without a command manager, at
// the first registration that fails (the earlier ones stay), or without memory for the scratch text.
int G_RegisterCommands();
// Destroys the scratch text; harmless when there is none.
void G_FreeCommands();

// General, video, settings, item and test commands.
void Version(const char* szParams);
void Help(const char* szParams);
void Quit(const char* szParams);
void CmdList(const char* szParams);
void VarList(const char* szParams);
void PrintRam(const char* szParams);
void PrintVRam(const char* szParams);
void PrintMaps(const char* szParams);
void SaveSettings(const char* szParams);
void LoadSettings(const char* szParams);
void Benchmark(const char* szParams);
void VidList(const char* szParams);
void VidChange(const char* szParams);
void VidReset(const char* szParams);
void Clear(const char* szParams);
void ConSave(const char* szParams);
void Give(const char* szParams);
void ItemList(const char* szParams);
void God(const char* szParams);
void NoWalls(const char* szParams);
void FreeFly(const char* szParams);
void Kill(const char* szParams);
void ShowGui(const char* szParams);
void ShowGame(const char* szParams);
void BindDevKeys(const char* szParams);
void RunFrames(const char* szParams);
void StartPlat(const char* szParams);
void StopPlat(const char* szParams);

// Map and editor commands.
void V3DBuild(const char* szParams);
void MapBuild(const char* szParams);
void MapUpdate(const char* szParams);
void MapPlay(const char* szParams);
void MapEdit(const char* szParams);
void MapSave(const char* szParams);
void MapReset(const char* szParams);
void MapClose(const char* szParams);
void MapLock(const char* szParams);
void MapUnlock(const char* szParams);
void MtlReset(const char* szParams);
void AtmosphereReset(const char* szParams);
void MtlEdit(const char* szParams);
void AtmosphereEdit(const char* szParams);
void MapPropEdit(const char* szParams);
void EntityEdit(const char* szParams);

#endif
