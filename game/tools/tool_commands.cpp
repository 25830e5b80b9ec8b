// The four editor commands ("mtledit", "atmosphereedit" with "lightedit" and "fogedit", "entedit",
// "mappropedit"): one algorithm over a row per editor. Each stops at the first line it prints.
#include <cstring>

#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_map_editor.h"
#include "game/tools/tool_material.h"
#include "game/world/world_map.h"

namespace {

// One row per editor, read by RunEditorCommand, which calls the create, refresh, extra and show
// members in that order and prints one of the seven lines when a step fails or a check refuses.
struct EDITOR_COMMAND_ROW {
    // Gets the main window and the instance; any result other than 1 prints the fourth line and
    // stops the command before any refresh.
    int (*pfnCreate)(PLAT_HWND, void*);
    int (*pfnRefresh)();
    // The map title the editor last refreshed for; strcmp compares it with g_szMapTitle, so it
    // must return a string and never null.
    const char* (*pfnTitle)();
    // A pointer to the record's field rather than its value, so each run sees a window created or
    // destroyed since the row was built.
    PLAT_HWND* phWnd;       // the editor record's window
    void (*pfnExtra)();     // steps between refresh and show; may be null
    int (*pfnShow)();
    // In order: not in game mode, no game data or map, not in edit mode, create failed, refresh
    // after create failed, refresh of an open window failed, show failed.
    const char* aszLines[7];  // messages 1 to 7
};

// Selects light 0 and refills the colour and fog fields, the same steps G_RefreshEditors takes
// after a successful atmosphere refresh; it runs on every command, even when no refresh was
// needed.
void AtmosphereExtra() {
    G_SelectAtmosphereLight(0, 0);
    G_FillAtmosphereColors();
    G_FillAtmosphereFog();
}

const EDITOR_COMMAND_ROW kAtmosphere = {
    G_CreateAtmosphereEditor, G_RefreshAtmosphereEditor, G_GetAtmosphereEditorMapTitle, &g_AtmosphereEditor.hWnd,
    AtmosphereExtra, G_ShowAtmosphereEditor,
    {"AtmosphereEdit: You cannot edit the atmosphere unless the game map is being processed.\r\n",
     "AtmosphereEdit: You cannot edit the atmosphere when there is no game map or game data loaded.\r\n",
     "AtmosphereEdit: You must be in edit mode to edit the atmosphere. (mapedit)\r\n",
     "AtmosphereEdit: Error in creating the atmosphere editor.\r\n",
     "AtmosphereEdit: Error in refreshing atmosphere data; cannot edit the atmosphere.\r\n",
     "AtmosphereEdit: Error in refreshing atmosphere data; cannot edit atmosphere.\r\n",
     "AtmosphereEdit: Error in displaying the atmosphere editor.\r\n"}};

// Reselects material 0 on every command, whether or not the editor was refreshed.
void MaterialExtra() { G_SelectEditorMaterial(0, false); }

const EDITOR_COMMAND_ROW kMaterial = {
    G_CreateMaterialEditor, G_RefreshMaterialEditor, G_GetMaterialEditorMapTitle, &g_MaterialEditor.hWnd,
    MaterialExtra, G_ShowMaterialEditor,
    {"MtlEdit: You cannot edit the materials unless the game map is being processed.\r\n",
     "MtlEdit: You cannot edit the materials when there is no game map or game data loaded.\r\n",
     "MtlEdit: You must be in edit mode to edit the materials. (mapedit)\r\n",
     "MtlEdit: Error in creating the material editor.\r\n",
     "MtlEdit: Error in refreshing material data; cannot edit materials.\r\n",
     "MtlEdit: Error in refreshing material data; cannot edit materials.\r\n",
     "MtlEdit: Error in displaying the material editor.\r\n"}};

const EDITOR_COMMAND_ROW kMapProperties = {
    G_CreateMapPropertyEditor, G_RefreshMapPropertyEditor, G_GetMapPropertyEditorMapTitle, &g_MapPropertyEditor.hWnd,
    nullptr, G_ShowMapPropertyEditor,
    {"MapPropEdit: You cannot edit the map properties unless the game map is being processed.\r\n",
     "MapPropEdit: You cannot edit the map properties when there is no game map or game data loaded.\r\n",
     "MapPropEdit: You must be in edit mode to edit the map properties. (mapedit)\r\n",
     "MapPropEdit: Error in creating the map properties editor.\r\n",
     "MapPropEdit: Error in refreshing map property data; cannot edit the map properties.\r\n",
     "MapPropEdit: Error in refreshing map property data; cannot edit map properties.\r\n",
     "MapPropEdit: Error in displaying the map property editor.\r\n"}};

// Needs no extra step: G_RefreshEntityEditor selects entity 0 itself, and G_ShowEntityEditor
// refreshes again before showing.
const EDITOR_COMMAND_ROW kEntities = {
    G_CreateEntityEditor, G_RefreshEntityEditor, G_GetEntityEditorMapTitle, &g_EntityEditor.hWnd,
    nullptr, G_ShowEntityEditor,
    {"EntityEdit: You cannot edit the entities unless the game map is being processed.\r\n",
     "EntityEdit: You cannot edit the entities when there is no game map or game data loaded.\r\n",
     "EntityEdit: You must be in edit mode to edit the entities. (mapedit)\r\n",
     "EntityEdit: Error in creating the entity editor.\r\n",
     "EntityEdit: Error in refreshing entity data; cannot edit the entities.\r\n",
     "EntityEdit: Error in refreshing entity data; cannot edit entities.\r\n",
     "EntityEdit: Error in displaying the entity editor.\r\n"}};

// The three checks run in order and the first one that fails prints its line and ends the command.
// For example, with an open window whose title matches the current map, no refresh is called and
// only the extra and show steps run.
void RunEditorCommand(const EDITOR_COMMAND_ROW& row) {
    if (g_ProgramMode != PROGRAM_MODE_GAME) return G_ShellSay(row.aszLines[0]);
    if (!g_bGameDataLoaded || !g_bMapLoaded) return G_ShellSay(row.aszLines[1]);
    if (!g_bEditMode) return G_ShellSay(row.aszLines[2]);
    // A new window is refreshed at once, because creating it does not fill it from the map.
    if (!*row.phWnd) {
        if (row.pfnCreate(g_hMainWnd, g_hInstance) != 1) return G_ShellSay(row.aszLines[3]);
        if (row.pfnRefresh() != 1) return G_ShellSay(row.aszLines[4]);
    } else if (std::strcmp(row.pfnTitle(), g_szMapTitle) != 0) {
        if (row.pfnRefresh() != 1) return G_ShellSay(row.aszLines[5]);
    }
    if (row.pfnExtra) row.pfnExtra();
    // A failed show prints the last line; nothing is returned to the shell.
    if (row.pfnShow() != 1) G_ShellSay(row.aszLines[6]);
}

}  // namespace

// The command's argument text is ignored; each command only picks its row.
void AtmosphereEdit(const char*) { RunEditorCommand(kAtmosphere); }
void MapPropEdit(const char*) { RunEditorCommand(kMapProperties); }
void MtlEdit(const char*) { RunEditorCommand(kMaterial); }
void EntityEdit(const char*) { RunEditorCommand(kEntities); }
