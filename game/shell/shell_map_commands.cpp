// Map and editor commands: build and update a map from its export, load it for playing or editing, save,
// reset, close, lock and unlock it, erase the editors' saved edits, and open the editors.
//
// Every map path is built from a title: map_dir\<title>\<title>.<ext>. A title typed for mapbuild,
// mapupdate, mtlreset and the atmosphere resets must be a plain name (no separator, drive or "..", at most
// 279 characters): any other is refused with the command's missing-folder line, so no command reaches a
// file outside its map folder. mapplay and mapedit hand their text to LoadGameMap, which refuses the same.
#include <cctype>
#include <cstring>
#include <string>

#include "core/vxc_file.h"
#include "core/vxc_filestring.h"
#include "core/vxc_memory.h"
#include "core/vxc_parser.h"
#include "core/vxc_string.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d.h"
#include "game/play/play_character.h"
#include "game/play/play_contacts.h"
#include "game/play/play_logic.h"
#include "game/play/play_profiles.h"
#include "game/play/play_world.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_builder.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_lock.h"
#include "game/world/world_map.h"
#include "game/world/world_vmp.h"

namespace {

// The scratch partition for a build; it is cleared before each build, so the previous run's data
// is gone.
constexpr uint8_t kEditingPartition = 5;

CMemoryManager* Mem() { return G_GetMemoryManager(); }

// The words of a parameter text (null or blank: none).
class Words {
public:
    explicit Words(const char* szParams) {
        m_Parser.SetMemoryMode(1);
        m_Parser.SetTokenMode(0);
        m_Parser.UseDefaultSpaces();
        // A null text or a failed SetTarget leaves m_bOk false, so Count gives 0 and HasTitle
        // gives false.
        m_bOk = szParams && m_Parser.SetTarget(szParams) == 1;
    }
    int Count() { return m_bOk ? m_Parser.GetTokenCount() : 0; }
    // A first word that is there and not empty.
    bool HasTitle() { return Count() > 0 && !Get(0).empty(); }
    // A missing token gives an empty string rather than null.
    std::string Get(int i) {
        const char* sz = m_Parser.GetTokenCStr(i);
        return sz ? sz : "";
    }

private:
    CParser m_Parser;
    bool m_bOk;
};

bool IsUsableTitle(const std::string& sTitle) {
    // Needs a plain file name shorter than MAP_TITLE_SIZE, so the title fits g_szMapTitle with its
    // terminator.
    return G_IsPlainFileName(sTitle.c_str()) && sTitle.size() < static_cast<size_t>(MAP_TITLE_SIZE);
}

// No trailing backslash here, unlike the loaders' map folder. Example: MapFile("cave", ".vxm")
// gives map_dir\cave\cave.vxm.
std::string MapFolder(const std::string& sTitle) { return std::string(g_pszMapDir ? g_pszMapDir : "") + "\\" + sTitle; }
std::string MapFile(const std::string& sTitle, const char* szExt) { return MapFolder(sTitle) + "\\" + sTitle + szExt; }

bool Exists(const std::string& sPath) {
    bool bExists = false;
    // A query error counts as missing.
    return G_QueryFile(sPath.c_str(), &bExists, nullptr) == 1 && bExists;
}

// g_nSavedState -1, program mode 3 (game), the state given.
void EnterGame(uint8_t nState) {
    // Every map command that enters the game goes through here, so each one also clears
    // g_nSavedState.
    g_nSavedState = -1;
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = nState;
}

// The texts of one of the two builders.
struct BUILD_TEXTS_TYPE {
    // One set per builder, so BuildMapFiles can share its steps; szNoFolder, szNoExport and szDone
    // each take one %s.
    const char* szNoTitle;
    const char* szNoFolder;
    const char* szNoExport;
    const char* szLocked;
    const char* szFailed;
    const char* szVerifying;
    const char* szInvalid;
    const char* szNotSaved;
    const char* szDone;
};

const BUILD_TEXTS_TYPE kBuildTexts = {
    "MapBuild: Cannot build map because there was no file title given.\r\n",
    "MapBuild: Cannot build map because the directory \"%s\" which is needed for level data does not exist.\r\n",
    "MapBuild: Cannot build map because the ASCII scene export does not exist \"%s\"\r\n",
    "MapBuild: Cannot build map because it is currently locked from editing.\r\n",
    "MapBuild: An error occured when converting the 3D scene to the native map format.\r\n",
    "MapBuild: Verifying map contents...\r\n",
    "MapBuild: An error occured because the built map did not pass the validity test.\r\n",
    "MapBuild: An error occured when saving the generated V3D and VMP map files.\r\n",
    "MapBuild: Successfully built map \"%s\".\r\n"};

const BUILD_TEXTS_TYPE kUpdateTexts = {
    "MapUpdate: Cannot update map because there was no file title given.\r\n",
    "MapUpdate: Cannot update map because the directory \"%s\" which is needed for level data does not exist.\r\n",
    "MapUpdate: Cannot build map because the ASCII scene export does not exist \"%s\"\r\n",
    "MapUpdate: Cannot build map because it is currently locked from editing.\r\n",
    "MapUpdate: An error occured when updating the map files.\r\n",
    "MapUpdate: Verifying map contents...\r\n",
    "MapUpdate: An error occured because the built map did not pass the validity test.\r\n",
    "MapUpdate: An error occured when saving the generated V3D and VMP map files.\r\n",
    "MapUpdate: Successfully updated map \"%s\".\r\n"};

// The shape of both G_BuildMapFromASE and G_UpdateMapFromASE: the export path goes in, the scene
// and map are filled, and messages go to the log.
typedef int (*BUILD_FUNC)(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, VMP_FILE_TYPE* pMap, CLog* pLog);

// Runs a build or update of the title's map from its export and saves the map files. True when saved.
bool BuildMapFiles(const std::string& sTitle, BUILD_FUNC pfnBuild, const BUILD_TEXTS_TYPE& texts) {
    const std::string sFolder = MapFolder(sTitle);
    // An unusable title is reported with the missing-folder line, which shows the path it would
    // have used.
    if (!IsUsableTitle(sTitle) || !Exists(sFolder)) {
        G_ShellSayF(texts.szNoFolder, sFolder.c_str());
        return false;
    }
    const std::string sExport = MapFile(sTitle, ".ase");
    if (!Exists(sExport)) {
        G_ShellSayF(texts.szNoExport, sExport.c_str());
        return false;
    }
    // The lock is the last check before any work, after title, folder and export.
    if (G_IsMapLocked(sTitle.c_str())) {
        G_ShellSay(texts.szLocked);
        return false;
    }
    VX_V3D_SCENE_TYPE scene;
    VMP_FILE_TYPE map;
    std::memset(&scene, 0, sizeof(scene));
    std::memset(&map, 0, sizeof(map));
    // The builder runs with the cleared editing partition active; partition 0 is made active again
    // before validation and saving.
    Mem()->SetActivePartition(kEditingPartition);
    Mem()->ClearPartition(kEditingPartition);
    const int nBuilt = pfnBuild(sExport.c_str(), &scene, &map, G_ShellLog());
    Mem()->SetActivePartition(0);
    bool bSaved = false;
    if (nBuilt != 1) {
        G_ShellSay(texts.szFailed);
    } else {
        G_ShellSay(texts.szVerifying);
        // Only a built map that passes validation is saved, to <title>.v3d and <title>.vmp in its
        // folder.
        if (!G_ValidateMap(&scene, &map, G_ShellLog())) {
            G_ShellSay(texts.szInvalid);
        } else {
            G_ShellSay("\r\n");
            bSaved = G_SaveMapFiles(MapFile(sTitle, ".v3d").c_str(), MapFile(sTitle, ".vmp").c_str(), &scene, &map) == 1;
            if (!bSaved) G_ShellSay(texts.szNotSaved);
        }
    }
    // Freed on every outcome, including a failed build or validation.
    G_FreeMapFiles(&scene, &map);
    return bSaved;
}

// The texts of one of the two edit-file resets.
struct RESET_TEXTS_TYPE {
    const char* szExt;
    // In the order of ResetEditFile's checks: no title, no folder (%s is the folder), no file,
    // locked, delete failed (%s is the file), done.
    const char* aszLines[6];  // messages A to F
};

const RESET_TEXTS_TYPE kMaterialReset = {
    ".vxm",
    {"MtlReset: Cannot reset materials because there was no file title given.\r\n",
     "MtlReset: Cannot reset materials because the directory \"%s\" which is needed for material data does not exist.\r\n",
     "MtlReset: No binding material data exists; the materials are already the scene defaults. Reload the map if "
     "you wish to undo any changes (mapreset all).\r\n",
     "MtlReset: Cannot reset materials because the map is currently locked from editing.\r\n",
     "MtlReset: An error occured while erasing the material settings file. To reset materials, this file must be "
     "deleted manually: \"%s\"\r\n",
     "MtlReset: The specified map's materials have been reset. If you are currently editing this map, it must be "
     "reloaded to view the changes (mapreset all).\r\n"}};

const RESET_TEXTS_TYPE kAtmosphereReset = {
    ".vlf",
    {"AtmosphereReset: Cannot reset atmosphere because there was no file title given.\r\n",
     "AtmosphereReset: Cannot reset atmosphere because the directory \"%s\" which is needed for atmosphere data does "
     "not exist.\r\n",
     "AtmosphereReset: No binding atmosphere data exists; the lights/fog/colors are already the scene defaults. "
     "Reload the map if you wish to undo any changes (mapreset all).\r\n",
     "AtmosphereReset: Cannot reset atmosphere because the map is currently locked from editing.\r\n",
     "AtmosphereReset: An error occured while erasing the atmosphere settings file. To reset the atmosphere, this "
     "file must be deleted manually: \"%s\"\r\n",
     "AtmosphereReset: The specified map's atmosphere has been reset. If you are currently editing this map, it "
     "must be reloaded to view the changes (mapreset all).\r\n"}};

// The checks run in order: title, folder, file, lock. The first that fails prints its line, and
// nothing is deleted.
void ResetEditFile(const char* szParams, const RESET_TEXTS_TYPE& texts) {
    Words words(szParams);
    if (!words.HasTitle()) {
        G_ShellSay(texts.aszLines[0]);
        return;
    }
    const std::string sTitle = words.Get(0);
    const std::string sFolder = MapFolder(sTitle);
    if (!IsUsableTitle(sTitle) || !Exists(sFolder)) {
        G_ShellSayF(texts.aszLines[1], sFolder.c_str());
        return;
    }
    const std::string sFile = MapFile(sTitle, texts.szExt);
    if (!Exists(sFile)) {
        // A missing edit file is no error; the line reports that the map already uses the scene
        // defaults.
        G_ShellSay(texts.aszLines[2]);
        return;
    }
    if (G_IsMapLocked(sTitle.c_str())) {
        G_ShellSay(texts.aszLines[3]);
        return;
    }
    // Only a delete that returns 1 counts as success.
    if (G_DeleteFile(sFile.c_str()) != 1) {
        G_ShellSayF(texts.aszLines[4], sFile.c_str());
        return;
    }
    G_ShellSay(texts.aszLines[5]);
}

}  // namespace

void V3DBuild(const char* szParams) {
    // The whole parameter text is taken as one path, spaces included.
    if (!szParams || !szParams[0]) {
        G_ShellSay("V3DBuild: Cannot build V3D file because there was no filename given.\r\n");
        return;
    }
    bool bExists = false;
    const int nQuery = G_QueryFile(szParams, &bExists, nullptr);
    // A query result of 32 is treated like a missing file; any result other than 1 then counts as
    // a query error.
    if (nQuery == 32 || (nQuery == 1 && !bExists)) {
        G_ShellSay("V3DBuild: Cannot build V3D file because the given filename does not exist.\r\n");
        return;
    }
    if (nQuery != 1) {
        G_ShellSay("V3DBuild: Cannot build V3D file because there was an error querying the targeted file.\r\n");
        return;
    }
    FILE_STRING_PARSE_TYPE parse;
    if (G_ParseFileString(szParams, &parse) != 1) {
        G_ShellSay("V3DBuild: An error occured while trying to build the V3D file.\r\n");
        return;
    }
    // The output goes beside the input, with ".v3d" in place of the extension: "C:\x\level.ASE"
    // gives "C:\x\level.v3d".
    std::string sFolder = std::string(parse.szDrive) + parse.szDirectory;
    if (sFolder.empty() || sFolder.back() != '\\') sFolder += "\\";
    const std::string sName = std::string(parse.szFileName) + ".v3d";
    const std::string sOutput = sFolder + sName;
    std::string sExtension = parse.szExtension;
    // Compared in lower case, so "ASE" and "Ase" are accepted.
    for (char& c : sExtension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (sExtension != "ase") {
        G_ShellSay("V3DBuild: The converter was unable to determine the given file format.\r\n");
        return;
    }
    G_ShellSay("\r\n** ASE to V3D conversion started **\r\n");
    if (G_ASEToV3D(szParams, sOutput.c_str(), G_ShellLog()) != 1) {
        G_ShellSay("V3DBuild: An error occured while trying to build the V3D file.\r\n");
        return;
    }
    G_ShellSay("\r\n** ASE to V3D conversion finished **\r\n");
    G_ShellSayF("V3DBuild: Successfully built \"%s\"\r\n", sName.c_str());
}

void MapBuild(const char* szParams) {
    Words words(szParams);
    if (!words.HasTitle()) {
        G_ShellSay(kBuildTexts.szNoTitle);
        return;
    }
    const std::string sTitle = words.Get(0);
    bool bKeepMaterials = false, bKeepAtmosphere = false;
    // Flags after the title may come in any order, and unknown words are ignored. -M keeps the
    // .vxm materials file, -L the .vlf atmosphere file.
    for (int i = 1; i < words.Count(); ++i) {
        const std::string sWord = words.Get(i);
        if (sWord == "-M" || sWord == "-m") bKeepMaterials = true;
        if (sWord == "-L" || sWord == "-l") bKeepAtmosphere = true;
    }
    if (!BuildMapFiles(sTitle, G_BuildMapFromASE, kBuildTexts)) return;
    // The edits go only once the new map files are written: a failed build keeps them.
    if (!bKeepMaterials || !bKeepAtmosphere) G_ShellSay("Deleting unwanted previous modifier files...\r\n");
    // Delete results are not checked, so a missing edit file is no failure.
    if (!bKeepMaterials) G_DeleteFile(MapFile(sTitle, ".vxm").c_str());
    if (!bKeepAtmosphere) G_DeleteFile(MapFile(sTitle, ".vlf").c_str());
    G_ShellSayF(kBuildTexts.szDone, sTitle.c_str());
}

void MapUpdate(const char* szParams) {
    Words words(szParams);
    if (!words.HasTitle()) {
        G_ShellSay(kUpdateTexts.szNoTitle);
        return;
    }
    const std::string sTitle = words.Get(0);
    // An update deletes no edit files.
    if (BuildMapFiles(sTitle, G_UpdateMapFromASE, kUpdateTexts)) G_ShellSayF(kUpdateTexts.szDone, sTitle.c_str());
}

void MapPlay(const char* szParams) {
    // The editors go before the load, whatever its outcome.
    G_DestroyEditors();
    const int nLoad = LoadGameMap(szParams);
    G_ResetCharacterContacts();  // what her contacts kept named entities of the map that is gone
    G_ForgetHeldReleases();      // a tap made in the map that is gone acts in none
    if (nLoad != 1) {
        G_ShellSayF("MapPlay: Cannot load map \"%s\" for playing.\r\n", szParams ? szParams : "");
        return;
    }
    // Reached only after a successful load; these two titles enter the demo-complete state instead
    // of the level intro.
    const bool bEnding = std::strcmp(szParams, "som_ending") == 0 || std::strcmp(szParams, "eod_ending") == 0;
    g_LevelIntro = {};  // the new map's intro starts from its beginning, even when one was running
    EnterGame(bEnding ? GAME_STATE_DEMO_COMPLETE : GAME_STATE_LEVEL_INTRO);
    g_bEditMode = 0;
}

void MapEdit(const char* szParams) {
    // Unlike MapPlay, this does not destroy the editors first; G_RefreshEditors runs after the
    // level starts.
    const int nLoad = LoadGameMap(szParams);
    G_ResetCharacterContacts();  // what her contacts kept named entities of the map that is gone
    G_ForgetHeldReleases();      // a tap made in the map that is gone acts in none
    if (nLoad != 1) {
        G_ShellSayF("MapEdit: Cannot load map \"%s\" for editing.\r\n", szParams ? szParams : "");
        return;
    }
    EnterGame(GAME_STATE_PLAYING);
    g_bEditMode = 1;
    G_StartLevel();
    G_RefreshEditors();
}

void MapSave(const char*) {
    // The checks run in order: map loaded, edit mode, lock; only then is the map saved.
    if (!g_bMapLoaded) {
        G_ShellSay("MapSave: Cannot save map because there is no map loaded.\r\n");
    } else if (!g_bEditMode) {
        G_ShellSay("MapSave: Cannot save map because the current map is not loaded for editing.\r\n");
    } else if (G_IsMapLocked(g_szMapTitle)) {
        G_ShellSay("MapSave: Cannot save map because it is currently locked from editing.\r\n");
    } else if (G_SaveGameMap() == 1) {
        G_ShellSay("MapSave: The current map has been saved.\r\n");
    } else {
        G_ShellSay("MapSave: An error occured while trying to save the current map.\r\n");
        // The save error text is printed only when it is not empty.
        if (G_GetMapSaveError()[0])
            G_ShellSayF("MapSave: Cannot write %s; the map files were kept.\r\n", G_GetMapSaveError());
    }
}

void MapReset(const char* szParams) {
    // Does nothing without a loaded map.
    if (!g_bMapLoaded) return;
    // Only "all" or "ALL" reload; any other text, or none, restarts the level in the loaded map.
    const bool bReload = szParams && (std::strcmp(szParams, "all") == 0 || std::strcmp(szParams, "ALL") == 0);
    // The title is copied: the reload replaces the current map name while it runs.
    char szTitle[MAP_TITLE_SIZE];
    std::memcpy(szTitle, g_szMapTitle, sizeof(szTitle));
    // The reload keeps the current mode: edit mode goes through MapEdit and play through MapPlay,
    // then the profiles are reloaded.
    if (bReload) {
        if (g_bEditMode) {
            MapEdit(szTitle);
        } else {
            MapPlay(szTitle);
        }
        G_ReloadProfiles();
        return;
    }
    // Without a reload the map is not reread; the level restarts, and in edit mode the editors are
    // refreshed.
    EnterGame(GAME_STATE_PLAYING);
    G_StartLevel();
    if (g_bEditMode) G_RefreshEditors();
}

void MapClose(const char*) {
    if (!g_bMapLoaded) return;
    G_DestroyEditors();
    G_FreeGameMap();
    EnterGame(GAME_STATE_PLAYING);
    // After closing, the program is in the playing state with edit mode on and no map loaded.
    g_bEditMode = 1;
}

void MapLock(const char*) {
    if (!g_bMapLoaded) return;
    if (G_IsMapLocked(g_szMapTitle)) {
        G_ShellSay("MapLock: Map is already locked.\r\n");
    } else if (G_LockMap()) {
        G_ShellSay("MapLock: The current map has been locked.\r\n");
    } else {
        G_ShellSay("MapLock: An error occured while locking the file.\r\n");
    }
}

void MapUnlock(const char*) {
    // Tests the lock of g_szMapTitle as it stands; unlike MapLock, no loaded map is required.
    if (!G_IsMapLocked(g_szMapTitle)) {
        G_ShellSay("MapUnlock: Map is already unlocked.\r\n");
    } else if (G_UnlockMap()) {
        G_ShellSay("MapUnlock: The current map has been unlocked.\r\n");
    } else {
        G_ShellSay("MapUnlock: An error occured while unlocking the file.\r\n");
    }
}

// Both resets share ResetEditFile and differ only in the extension and texts.
void MtlReset(const char* szParams) { ResetEditFile(szParams, kMaterialReset); }
void AtmosphereReset(const char* szParams) { ResetEditFile(szParams, kAtmosphereReset); }

