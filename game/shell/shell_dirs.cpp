// Data directories and input actions.
#include "game/shell/shell_dirs.h"

#include <cstring>

#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_filestring.h"
#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "game/shell/shell_subsystems.h"

// Empty until G_InitInputActions, which points both names of each action at the string literals of
// s_aActions.
INPUT_ACTION_NAME_TYPE g_aInputActionNames[INPUT_ACTION_COUNT] = {};

namespace {

// One row per action: its two names and the key it is bound to by default.
struct ACTION_ROW_TYPE {
    const char* szDisplayName;
    const char* szBindName;
    INPUT_BINDING nDefaultKey;
};

// Indexed by INPUT_ACTION_ENUM, so the rows must stay in the enum's order. G_InitInputActions
// clears the keys of the camera up, camera down and toggle rows again; only G_SetDevKeys brings
// them back.
const ACTION_ROW_TYPE s_aActions[INPUT_ACTION_COUNT] = {
    {"Left", "left", 37},
    {"Right", "right", 39},
    {"Up", "up", 38},
    {"Down", "down", 40},
    {"Run", "run", 68},
    {"Jump", "jump", 70},
    {"Attack", "attack", 65},
    {"Fly", "fly", 71},
    {"Camera Up", "camup", 49},
    {"Camera Down", "camdown", 50},
    {"Camera Zoom In", "zoomin", 81},
    {"Camera Zoom Out", "zoomout", 87},
    {"Camera Default", "camdefault", 46},
    {"Previous Weapon", "prevweapon", 219},
    {"Next Weapon", "nextweapon", 221},
    {"Toggle Scene", "togglescene", 112},
    {"Toggle Character", "togglechar", 113},
    {"Toggle CMap", "togglecmap", 114},
    {"Toggle Axes", "toggleaxes", 115},
    {"Toggle Track", "toggletrack", 116},
    {"Toggle Text", "toggletext", 117},
    {"Toggle God", "togglegod", 118},
    {"Toggle No-Walls", "togglenowalls", 119},
    {"Toggle Free-Flying", "togglefreefly", 120},
    {"Give all items", "giveall", 121},
};

// The directory variables in table order, with their sub-folder (none for base_dir).
struct DIRECTORY_ROW_TYPE {
    const char* szName;
    char** ppText;
    const char* szSuffix;
};

// G_ValidateDirectories checks the first five rows by position, so base, texture, profile, map and
// sound must stay at the front.
const DIRECTORY_ROW_TYPE s_aDirectories[8] = {
    {"base_dir", &g_pszBaseDir, nullptr},      {"texture_dir", &g_pszTextureDir, "\\textures"},
    {"profile_dir", &g_pszProfileDir, "\\profiles"}, {"map_dir", &g_pszMapDir, "\\maps"},
    {"sound_dir", &g_pszSoundDir, "\\sounds"},  {"gui_dir", &g_pszGuiDir, "\\gui"},
    {"ls_dir", &g_pszLsDir, "\\ls"},            {"game_dir", &g_pszGameDir, "\\game"},
};

// Appends as much of the text as fits 259 characters.
void AppendCut(char* szText, const char* szMore) {
    // The held length is capped at 259. Example: with 250 characters held and 20 more given, nMore
    // drops to 9 and the terminator lands at index 259.
    const size_t nHave = strnlen(szText, SHELL_DIR_SIZE - 1);
    size_t nMore = strlen(szMore);
    if (nHave + nMore > SHELL_DIR_SIZE - 1) nMore = SHELL_DIR_SIZE - 1 - nHave;
    memcpy(szText + nHave, szMore, nMore);
    szText[nHave + nMore] = '\0';
}

bool IsDirectory(const char* szPath) {
    FILE_INFO_TYPE info = {};
    bool bExists = false;
    // True only when the query succeeds and the attributes carry the directory flag; a missing
    // path or a failed query gives false.
    return G_QueryFile(szPath, &bExists, &info) == VXC_RESULT_OK && (info.nAttributes & FILE_ATTRIB_DIRECTORY);
}

}  // namespace

int G_FindDirectories() {
    char szModule[261] = {};
    // Without the program file's path no directory can be built, so nothing is changed and 0 is
    // returned.
    if (G_GetModuleFile(szModule, sizeof(szModule)) != VXC_RESULT_OK) return 0;
    FILE_STRING_PARSE_TYPE parse = {};
    if (G_ParseFileString(szModule, &parse) != VXC_RESULT_OK) return 0;

    // base_dir is the drive joined with the parsed folder. Every other text is built from it, so
    // it must be filled before the loop.
    char* szBase = g_pszBaseDir;
    memset(szBase, 0, SHELL_DIR_SIZE);
    AppendCut(szBase, parse.szDrive);
    AppendCut(szBase, parse.szDirectory);
    for (const DIRECTORY_ROW_TYPE& row : s_aDirectories) {
        // Skips base_dir's row, which is already filled above.
        if (!row.szSuffix) continue;
        // Each text is zeroed first because AppendCut appends to whatever the buffer already
        // holds.
        memset(*row.ppText, 0, SHELL_DIR_SIZE);
        AppendCut(*row.ppText, szBase);
        AppendCut(*row.ppText, row.szSuffix);
    }
    for (const DIRECTORY_ROW_TYPE& row : s_aDirectories) {
        // The value length counts the terminator. A failed write is only logged: the texts in
        // memory stay set and the result is still 1.
        const uint32_t nSize = static_cast<uint32_t>(strlen(*row.ppText) + 1);
        if (G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, row.szName, REG_SZ, *row.ppText, nSize) !=
                VXC_RESULT_OK &&
            g_pConsole && g_pConsole->GetLog()) {
            g_pConsole->GetLog()->PrintF("G_FindDirectories: Cannot write value for \"%s\"\r\n", row.szName);
        }
    }
    return VXC_RESULT_OK;
}

int G_ValidateDirectories() {
    // Only the first five rows are checked; gui_dir, ls_dir and game_dir are not.
    for (int i = 0; i < 5; ++i) {
        const char* szPath = *s_aDirectories[i].ppText;
        if (szPath && IsDirectory(szPath)) continue;
        if (g_pConsole && g_pConsole->GetLog())
            g_pConsole->GetLog()->PrintF(
                "Validate Directories: Invalid directory found: \"%s\", resetting directories...\r\n",
                szPath ? szPath : "");
        // At the first missing folder, all eight texts are rebuilt from the program path and the
        // rest are not checked.
        return G_FindDirectories();
    }
    return VXC_RESULT_OK;
}

int G_InitInputActions() {
    // Clears the whole table, so any slots past INPUT_ACTION_COUNT are unbound too.
    memset(g_aDefaultKeyBindings, 0, sizeof(g_aDefaultKeyBindings));
    for (int i = 0; i < INPUT_ACTION_COUNT; ++i) {
        g_aDefaultKeyBindings[i] = s_aActions[i].nDefaultKey;
        g_aInputActionNames[i] = {s_aActions[i].szDisplayName, s_aActions[i].szBindName};
    }
    // Leaves the developer actions unbound in the defaults, although s_aActions names keys for
    // them.
    G_ClearDevKeys(g_aDefaultKeyBindings);
    return VXC_RESULT_OK;
}

void G_SetDevKeys(INPUT_BINDING* pTable) {
    if (!pTable) return;
    pTable[INPUT_ACTION_CAMERA_UP] = 49;
    pTable[INPUT_ACTION_CAMERA_DOWN] = 50;
    // Binds the ten actions from TOGGLE_SCENE to GIVE_ALL to consecutive codes from 112 (F1) on.
    // TOGGLE_CMAP, two past TOGGLE_SCENE, gets 114.
    for (int i = INPUT_ACTION_TOGGLE_SCENE; i <= INPUT_ACTION_GIVE_ALL; ++i)
        pTable[i] = static_cast<INPUT_BINDING>(112 + (i - INPUT_ACTION_TOGGLE_SCENE));
}

void G_ClearDevKeys(INPUT_BINDING* pTable) {
    if (!pTable) return;
    pTable[INPUT_ACTION_CAMERA_UP] = 0;
    pTable[INPUT_ACTION_CAMERA_DOWN] = 0;
    // Covers the same actions as G_SetDevKeys, so one call undoes the other.
    for (int i = INPUT_ACTION_TOGGLE_SCENE; i <= INPUT_ACTION_GIVE_ALL; ++i) pTable[i] = 0;
}
