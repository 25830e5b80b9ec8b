// Console variables and the settings store.
#include "game/shell/shell_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "engine/render/vx_renderer.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_log.h"
#include "platform/plat_registry.h"

namespace {
// The directory texts themselves; the default of a directory is its own storage. The directories are
// found before the variables are registered, so the pointers reach them from the start.
char s_aDirectories[8][SHELL_DIR_SIZE] = {};
}  // namespace

// G_RegisterVariables writes this same slot address back through the directory row's ppDirectory,
// so each directory pointer keeps pointing at the buffer that its console variable edits.
char* g_pszBaseDir = s_aDirectories[0];
char* g_pszTextureDir = s_aDirectories[1];
char* g_pszProfileDir = s_aDirectories[2];
char* g_pszMapDir = s_aDirectories[3];
char* g_pszSoundDir = s_aDirectories[4];
char* g_pszGuiDir = s_aDirectories[5];
char* g_pszLsDir = s_aDirectories[6];
char* g_pszGameDir = s_aDirectories[7];

// These starting values repeat the defaults given to Rows(); changing one without the other makes
// the value before the first load differ from what a reset gives.
uint8_t g_bAudioEnable = 1;
uint8_t g_bDrawText = 0;
uint8_t g_bDrawScene = 1;
uint8_t g_bDrawUI = 1;
uint8_t g_bDrawAxes = 0;
uint8_t g_bDrawChar = 1;
uint8_t g_bDrawShadows = 1;
uint8_t g_bDrawTrack = 0;
uint8_t g_bDrawBoxes = 0;
uint8_t g_bDrawCMap = 0;
uint8_t g_bDrawNormals = 0;
uint8_t g_bDrawExtras = 0;
uint8_t g_bDrawTextures = 1;
// The width of each numeric global must match the nSize of its row, since SaveScope copies exactly
// nSize bytes (at most 4) out of this storage.
uint16_t g_nDesiredFPS = 75;
uint8_t g_bOptimizeDrawLists = 0;
uint8_t g_bTransparencyLists = 1;
uint8_t g_bFrustumCulling = 1;
uint8_t g_bVertexBuffers = 1;
uint8_t g_bAlwaysCull = 1;
uint16_t g_nVideoWidth = 800;
uint16_t g_nVideoHeight = 600;
uint8_t g_nVideoBPP = 32;
uint8_t g_nVideoHz = 60;
uint8_t g_bVideoSync = 1;
uint8_t g_bVideoFullscreen = 1;
float g_fVideoGamma = 1.0f;
uint8_t g_nTexQuality = 2;
uint8_t g_nTexDepth = 32;
uint8_t g_nTexFilter = 1;
// Registered with nMax 254 and a default length of 0, so a save of current values writes 254 bytes
// from this buffer, while a save of defaults writes an empty value.
char g_szAudioDevice[SHELL_AUDIO_DEVICE_SIZE] = {};
float g_fAudioMusicVolume = 0.4f;
float g_fAudioFXVolume = 0.8f;
uint8_t g_bAudioPlay = 1;
uint16_t g_nInputDeadzone = 0;
// This value is both the default and the upper limit of input_sensitivity's range.
float g_fInputSensitivity = 0.034906f;
uint16_t g_nLogicSpeed = 60;
float g_fGravity = 0.15f;
float g_fCameraZoom = 12.0f;

// The current table, saved as the input_keys value; G_ResetUserData overwrites it with the default
// table below, and both start zeroed here.
INPUT_BINDING g_aKeyBindings[SHELL_BINDING_COUNT] = {};
INPUT_BINDING g_aDefaultKeyBindings[SHELL_BINDING_COUNT] = {};

namespace {

// G_LoadUserData accepts a stored input_keys value only when it is exactly this many bytes long.
constexpr uint32_t kBindingBytes = sizeof(INPUT_BINDING) * SHELL_BINDING_COUNT;
constexpr const char* kInputKeys = "input_keys";

// The defaults (the storage starts with the same values).
const uint8_t s_bTrue = 1;
const uint8_t s_bFalse = 0;
const uint16_t s_nDesiredFPS = 75;
const uint16_t s_nVideoWidth = 800;
const uint16_t s_nVideoHeight = 600;
const uint8_t s_nVideoBPP = 32;
const uint8_t s_nVideoHz = 60;
const float s_fVideoGamma = 1.0f;
const uint8_t s_nTexQuality = 2;
const uint8_t s_nTexDepth = 32;
const uint8_t s_nTexFilter = 1;
// All zeros, so the audio_device default is an empty text.
const char s_szAudioDevice[SHELL_AUDIO_DEVICE_SIZE] = {};
const float s_fMusicVolume = 0.4f;
const float s_fFXVolume = 0.8f;
const uint16_t s_nInputDeadzone = 0;
const float s_fInputSensitivity = 0.034906f;
const uint16_t s_nLogicSpeed = 60;
const float s_fGravity = 0.15f;
const float s_fCameraZoom = 12.0f;

// One row of the variable table. Integer rows use nMin/nMax, float rows fMin/fMax.
struct VARIABLE_ROW_TYPE {
    const char* szName;
    uint8_t nType;
    void* pValue;
    const void* pDefault;
    // Byte count written for a string when its default is saved; zero for every row that is not a
    // directory.
    int32_t nDefaultLength;
    // Also chooses the scope: rows with 1 (the directories and audio_enable) are program settings,
    // rows with 0 are user settings.
    uint8_t bReadOnly;
    uint8_t nSize;
    // For string rows nMax is the byte count SaveScope writes for the current value, e.g.
    // SHELL_DIR_SIZE for a directory or 254 for audio_device.
    int32_t nMin;
    int32_t nMax;
    float fMin;
    float fMax;
    char** ppDirectory;  // directory rows: the pointer global set before registration
};

// Value and default are the same slot, and both nDefaultLength and nMax are SHELL_DIR_SIZE, so
// either kind of save writes the whole directory buffer.
VARIABLE_ROW_TYPE Dir(const char* szName, int nIndex, char** ppGlobal) {
    return {szName, VALUE_TYPE_STRING, s_aDirectories[nIndex], s_aDirectories[nIndex], SHELL_DIR_SIZE, 1, 0, 0,
            SHELL_DIR_SIZE, 0, 0, ppGlobal};
}
// Range 0..1 and one byte of storage; a true default points at s_bTrue, a false one at s_bFalse.
VARIABLE_ROW_TYPE Bool(const char* szName, uint8_t* pValue, bool bDefault, uint8_t bReadOnly = 0) {
    return {szName, VALUE_TYPE_BOOL, pValue, bDefault ? &s_bTrue : &s_bFalse, 0, bReadOnly, 1, 0, 1, 0, 0, nullptr};
}
// nSize must be 2 for a uint16_t global and 1 for a uint8_t one, or saving copies the wrong number
// of bytes.
VARIABLE_ROW_TYPE Int(const char* szName, void* pValue, const void* pDefault, uint8_t nSize, int nMin, int nMax) {
    return {szName, VALUE_TYPE_INT, pValue, pDefault, 0, 0, nSize, nMin, nMax, 0, 0, nullptr};
}
// Floats are 4 bytes and use only fMin/fMax; their integer limits stay zero.
VARIABLE_ROW_TYPE Float(const char* szName, float* pValue, const float* pDefault, float fMin, float fMax) {
    return {szName, VALUE_TYPE_FLOAT, pValue, pDefault, 0, 0, 4, 0, 0, fMin, fMax, nullptr};
}

// desired_fps and logic_speed keep 16 bits, so their range ends at 65535: a larger value is refused rather
// than stored as its low 16 bits.
constexpr int kMax16 = 65535;

// Registration follows the order of this table; the indices in the Dir rows tie each name to the
// s_aDirectories slot its global was pointed at.
const VARIABLE_ROW_TYPE* Rows() {
    static const VARIABLE_ROW_TYPE s_aRows[SHELL_VARIABLE_COUNT] = {
        Dir("base_dir", 0, &g_pszBaseDir),
        Dir("texture_dir", 1, &g_pszTextureDir),
        Dir("profile_dir", 2, &g_pszProfileDir),
        Dir("map_dir", 3, &g_pszMapDir),
        Dir("sound_dir", 4, &g_pszSoundDir),
        Dir("gui_dir", 5, &g_pszGuiDir),
        Dir("ls_dir", 6, &g_pszLsDir),
        Dir("game_dir", 7, &g_pszGameDir),
        Bool("audio_enable", &g_bAudioEnable, true, 1),
        Bool("draw_text", &g_bDrawText, false),
        Bool("draw_scene", &g_bDrawScene, true),
        Bool("draw_ui", &g_bDrawUI, true),
        Bool("draw_axes", &g_bDrawAxes, false),
        Bool("draw_char", &g_bDrawChar, true),
        Bool("draw_shadows", &g_bDrawShadows, true),
        Bool("draw_track", &g_bDrawTrack, false),
        Bool("draw_boxes", &g_bDrawBoxes, false),
        Bool("draw_cmap", &g_bDrawCMap, false),
        Bool("draw_normals", &g_bDrawNormals, false),
        Bool("draw_extras", &g_bDrawExtras, false),
        Bool("draw_textures", &g_bDrawTextures, true),
        Int("desired_fps", &g_nDesiredFPS, &s_nDesiredFPS, 2, 1, kMax16),
        Bool("optimize_drawlists", &g_bOptimizeDrawLists, false),
        Bool("transparency_lists", &g_bTransparencyLists, true),
        Bool("frustum_culling", &g_bFrustumCulling, true),
        Bool("vertex_buffers", &g_bVertexBuffers, true),
        Bool("always_cull", &g_bAlwaysCull, true),
        Int("video_width", &g_nVideoWidth, &s_nVideoWidth, 2, 0, 1600),
        Int("video_height", &g_nVideoHeight, &s_nVideoHeight, 2, 0, 1200),
        Int("video_bpp", &g_nVideoBPP, &s_nVideoBPP, 1, 0, 32),
        Int("video_hz", &g_nVideoHz, &s_nVideoHz, 1, 60, 100),
        Bool("video_sync", &g_bVideoSync, true),
        Bool("video_fullscreen", &g_bVideoFullscreen, true),
        Float("video_gamma", &g_fVideoGamma, &s_fVideoGamma, 0.0f, 2.0f),
        Int("tex_quality", &g_nTexQuality, &s_nTexQuality, 1, 0, 2),
        Int("tex_depth", &g_nTexDepth, &s_nTexDepth, 1, 0, 32),
        Int("tex_filter", &g_nTexFilter, &s_nTexFilter, 1, 0, 1),
        {"audio_device", VALUE_TYPE_STRING, g_szAudioDevice, s_szAudioDevice, 0, 0, 0, 0, 254, 0, 0, nullptr},
        Float("audio_musicvolume", &g_fAudioMusicVolume, &s_fMusicVolume, 0.0f, 1.0f),
        Float("audio_fxvolume", &g_fAudioFXVolume, &s_fFXVolume, 0.0f, 1.0f),
        Bool("audio_play", &g_bAudioPlay, true),
        Int("input_deadzone", &g_nInputDeadzone, &s_nInputDeadzone, 2, 0, 10000),
        Float("input_sensitivity", &g_fInputSensitivity, &s_fInputSensitivity, 0.000001f, 0.034906f),
        Int("logic_speed", &g_nLogicSpeed, &s_nLogicSpeed, 2, 1, kMax16),
        Float("gravity", &g_fGravity, &s_fGravity, 0.0f, 10.0f),
        Float("camera_zoom", &g_fCameraZoom, &s_fCameraZoom, 6.0f, 12.0f),
    };
    return s_aRows;
}

// The texts of one scope.
struct SCOPE_TEXTS_TYPE {
    // Registry key under HKEY_LOCAL_MACHINE that holds every value of the scope.
    const char* szKey;
    // A variable belongs to the scope when its own read-only flag equals this one.
    uint8_t bReadOnly;
    const char* szWrite;
    const char* szRead;
    const char* szApply;
    const char* szType;
    // Capacity given to each read; both scopes stay within LoadScope's 260-byte buffer.
    uint32_t nBufferSize;
};

const SCOPE_TEXTS_TYPE s_ProgramSaveTexts = {SHELL_PROGRAM_KEY, 1,
                                              "Save Program Settings: Cannot write value for \"%s\"\r\n",
                                              "Load Program Settings: Cannot read value for \"%s\"; using default value.\r\n",
                                              "Load Program Settings: Cannot apply value for \"%s\"; using default value.\r\n",
                                              "Load Program Settings: Unknown data type encountered while loading \"%s\"; using default value.\r\n",
                                              260};
const SCOPE_TEXTS_TYPE s_UserTexts = {SHELL_USER_KEY, 0, "Save User Settings: Cannot write value for \"%s\"\r\n",
                                      "Load User Settings: Cannot read value for \"%s\"; using default value.\r\n",
                                      "Load User Settings: Cannot apply value for \"%s\"; using default value.\r\n",
                                      "Load User Settings: Unknown data type encountered while loading \"%s\"; using default value.\r\n",
                                      255};
// A separate text so a failed save of user defaults can be told apart from a failed save of
// current user values.
const char* const kUserDefaultWrite = "Save User Default Settings: Cannot write value for \"%s\"\r\n";

// Creates the key when it is missing: 1, or the create code.
int EnsureKey(const char* szKey) {
    if (G_RegQueryKey(HKEY_LOCAL_MACHINE, szKey)) return VXC_RESULT_OK;
    return G_RegCreateKey(HKEY_LOCAL_MACHINE, szKey);
}

// Writes every variable of the scope (current values or defaults).
int SaveScope(const SCOPE_TEXTS_TYPE& texts, bool bDefaults, const char* szWriteMessage) {
    // Without a variable manager this returns 0 rather than a result code, and no key is created.
    if (!g_pVarManager) return 0;
    int nResult = EnsureKey(texts.szKey);
    if (nResult != VXC_RESULT_OK) return nResult;
    // Walks every registered variable, not just the rows of this file, keeping those whose
    // read-only flag matches the scope.
    for (int i = 0; i < g_pVarManager->GetCVarCount(); ++i) {
        const CVAR_TYPE* pVar = g_pVarManager->GetCVar(i);
        if (!pVar || !pVar->szName || pVar->bReadOnly != texts.bReadOnly) continue;
        const void* pSource = bDefaults ? pVar->pDefault : pVar->pValue;
        // Integers and bools go out as a zero-extended DWORD: a one-byte value of 32 fills the
        // first byte of aWord and the other three stay zero.
        uint32_t nType = REG_DWORD;
        uint32_t nSize = 4;
        uint8_t aWord[4] = {};
        const void* pData = aWord;
        switch (pVar->nType) {
        case VALUE_TYPE_STRING:
            nType = REG_SZ;
            // Current strings write nMax bytes (the whole buffer); defaults write nDefaultLength,
            // which is 0 for audio_device.
            nSize = static_cast<uint32_t>(bDefaults ? pVar->nDefaultLength : pVar->nMax);
            pData = pSource;
            break;
        case VALUE_TYPE_FLOAT:
            nType = REG_BINARY;
            // The float's raw bits go out as 4 bytes of binary data, which LoadScope copies
            // straight back into a float.
            if (pSource) memcpy(aWord, pSource, 4);
            break;
        default:
            // Copies at most 4 bytes, so a wider nSize cannot overrun aWord.
            if (pSource) memcpy(aWord, pSource, pVar->nSize <= 4 ? pVar->nSize : 4);
            break;
        }
        // A null source is written as an empty value instead of passing a null pointer with a
        // nonzero length.
        if (!pData) nSize = 0;
        // A failed write is reported and the loop goes on; the scope still returns VXC_RESULT_OK.
        if (G_RegWriteVal(HKEY_LOCAL_MACHINE, texts.szKey, pVar->szName, nType, pData, nSize) != VXC_RESULT_OK)
            G_ShellSayF(szWriteMessage, pVar->szName);
    }
    return VXC_RESULT_OK;
}

// Reads every variable of the scope; a value that cannot be read, applied or recognised is reset.
int LoadScope(const SCOPE_TEXTS_TYPE& texts) {
    if (!g_pVarManager) return 0;
    // A missing key fails the whole load without resetting any variable.
    if (!G_RegQueryKey(HKEY_LOCAL_MACHINE, texts.szKey)) return VXC_RESULT_LOAD_FAILED;
    for (int i = 0; i < g_pVarManager->GetCVarCount(); ++i) {
        CVAR_TYPE* pVar = g_pVarManager->GetCVar(i);
        if (!pVar || !pVar->szName || pVar->bReadOnly != texts.bReadOnly) continue;
        const bool bProgram = texts.bReadOnly != 0;
        if (bProgram) pVar->bReadOnly = 0;  // the loader may write and reset its own read-only variables
        // Zeroed first, so a binary value shorter than 4 bytes reads back with its missing high
        // bytes as zero.
        char aBuffer[260] = {};
        uint32_t nType = 0;
        // Goes in as the buffer capacity and comes back as the number of bytes actually read.
        uint32_t nSize = texts.nBufferSize;
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, texts.szKey, pVar->szName, &nType, aBuffer, &nSize) != VXC_RESULT_OK) {
            G_ShellSayF(texts.szRead, pVar->szName);
            g_pVarManager->ResetVar(pVar->szName);
        } else if (nSize > 0) {
            // Reached only when at least one byte was read; an empty stored value leaves the
            // variable as it was, with no message.
            int nWrite = VXC_RESULT_OK;
            bool bKnown = true;
            switch (nType) {
            case REG_SZ:
                // The string is handed over with the byte count read from the store, not a length
                // found by scanning for a terminator.
                nWrite = G_WriteString(g_pVarManager, pVar->szName, aBuffer, static_cast<int>(nSize));
                break;
            case REG_BINARY: {
                float fValue = 0;
                memcpy(&fValue, aBuffer, 4);
                nWrite = G_WriteFloat(g_pVarManager, pVar->szName, fValue);
                break;
            }
            case REG_DWORD: {
                int32_t nValue = 0;
                memcpy(&nValue, aBuffer, 4);
                nWrite = G_WriteInt(g_pVarManager, pVar->szName, nValue);
                break;
            }
            default:
                bKnown = false;
                break;
            }
            // Each failure path ends with ResetVar, so a bad stored value never leaves a partial
            // write behind.
            if (!bKnown) {
                G_ShellSayF(texts.szType, pVar->szName);
                g_pVarManager->ResetVar(pVar->szName);
            } else if (nWrite != VXC_RESULT_OK) {
                G_ShellSayF(texts.szApply, pVar->szName);
                g_pVarManager->ResetVar(pVar->szName);
            }
        }
        // Runs on every path through the loop body, so program variables are always read-only
        // again once loading moves on.
        if (bProgram) pVar->bReadOnly = 1;
    }
    return VXC_RESULT_OK;
}

// Does not check g_pVarManager; both callers check it before calling.
void ResetScope(uint8_t bReadOnly) {
    for (int i = 0; i < g_pVarManager->GetCVarCount(); ++i) {
        const CVAR_TYPE* pVar = g_pVarManager->GetCVar(i);
        if (pVar && pVar->szName && pVar->bReadOnly == bReadOnly) g_pVarManager->ResetVar(pVar->szName);
    }
}

// The 128 bytes of a binding table, little-endian.
void PackBindings(const INPUT_BINDING* pTable, uint8_t* pBytes) {
    for (int i = 0; i < SHELL_BINDING_COUNT; ++i) {
        pBytes[i * 2] = static_cast<uint8_t>(pTable[i] & 0xFF);
        pBytes[i * 2 + 1] = static_cast<uint8_t>(pTable[i] >> 8);
    }
}

// Both binding tables go to the same input_keys value under the user key, so saving defaults
// overwrites the saved current bindings.
int SaveBindings(const INPUT_BINDING* pTable, const char* szMessage) {
    int nResult = EnsureKey(SHELL_USER_KEY);
    if (nResult != VXC_RESULT_OK) return nResult;
    uint8_t aBytes[kBindingBytes];
    PackBindings(pTable, aBytes);
    nResult = G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, kInputKeys, REG_BINARY, aBytes, kBindingBytes);
    if (nResult != VXC_RESULT_OK) G_ShellSayF(szMessage, kInputKeys);
    return nResult;
}

}  // namespace

// Stops at the first registration that fails and returns 0, leaving earlier variables registered
// and G_InitInputActions uncalled.
int G_RegisterVariables() {
    if (!g_pVarManager) return 0;
    const VARIABLE_ROW_TYPE* pRows = Rows();
    for (int i = 0; i < SHELL_VARIABLE_COUNT; ++i) {
        const VARIABLE_ROW_TYPE& row = pRows[i];
        // Only directory rows carry ppDirectory; the global is pointed at the slot before the
        // variable is registered.
        if (row.ppDirectory) *row.ppDirectory = static_cast<char*>(row.pValue);
        CVAR_TYPE var = {};
        var.pValue = row.pValue;
        var.pDefault = row.pDefault;
        var.nDefaultLength = row.nDefaultLength;
        var.szName = row.szName;
        var.nType = row.nType;
        var.bReadOnly = row.bReadOnly;
        var.nSize = row.nSize;
        // Only the pair of limits that matches the type is copied; the other pair stays zero from
        // var's initialisation.
        if (row.nType == VALUE_TYPE_FLOAT) {
            var.fMin = row.fMin;
            var.fMax = row.fMax;
        } else {
            var.nMin = row.nMin;
            var.nMax = row.nMax;
        }
        if (g_pVarManager->RegisterVar(&var) != VXC_RESULT_OK) return 0;
    }
    G_InitInputActions();
    return VXC_RESULT_OK;
}

// Program scope saves current values, G_SaveProgramDefaults saves defaults; both pass the same
// message text.
int G_SaveProgramSettings() { return SaveScope(s_ProgramSaveTexts, false, s_ProgramSaveTexts.szWrite); }
int G_SaveProgramDefaults() { return SaveScope(s_ProgramSaveTexts, true, s_ProgramSaveTexts.szWrite); }
int G_LoadProgramSettings() { return LoadScope(s_ProgramSaveTexts); }

int G_ResetProgramSettings() {
    if (!g_pVarManager) return 0;
    ResetScope(1);
    return VXC_RESULT_OK;
}

// A failed binding save is only reported: the result is still VXC_RESULT_OK once the variables
// were written.
int G_SaveUserSettings() {
    int nResult = SaveScope(s_UserTexts, false, s_UserTexts.szWrite);
    if (nResult != VXC_RESULT_OK) return nResult;
    if (G_SaveUserData() != VXC_RESULT_OK) G_ShellSay("Save User Settings: Cannot write additional user data.\r\n");
    return VXC_RESULT_OK;
}

// Unlike G_SaveUserSettings, this passes on the binding save's failure code.
int G_SaveUserDefaults() {
    int nResult = SaveScope(s_UserTexts, true, kUserDefaultWrite);
    if (nResult != VXC_RESULT_OK) return nResult;
    nResult = G_SaveUserDefaultData();
    if (nResult != VXC_RESULT_OK)
        G_ShellSay("Save User Default Settings: Cannot write default additional user data.\r\n");
    return nResult;
}

// When the variable load fails the bindings are not read at all; when only the bindings fail, they
// fall back to defaults and the load still succeeds.
int G_LoadUserSettings() {
    int nResult = LoadScope(s_UserTexts);
    if (nResult != VXC_RESULT_OK) return nResult;
    if (G_LoadUserData() != VXC_RESULT_OK) {
        G_ShellSay("Load User Settings: Cannot load additional user data, using defaults.\r\n");
        G_ResetUserData();
    }
    return VXC_RESULT_OK;
}

// Resets the user-scope variables and then the key bindings.
int G_ResetUserSettings() {
    if (!g_pVarManager) return 0;
    ResetScope(0);
    G_ResetUserData();
    return VXC_RESULT_OK;
}

int G_SaveSettingsAtShutdown(bool* pSaved) {
    if (pSaved) *pSaved = false;
    // A non-empty reason stops the save before any value is written, and *pSaved stays false.
    const std::string sWhy = G_PlatRegWhyNotWritable(HKEY_LOCAL_MACHINE);
    if (!sWhy.empty()) {
        G_ShellSayF("Save Settings: Cannot write the settings (%s); no value was saved.\r\n", sWhy.c_str());
        // The log may never be read (it is saved to a folder that can be just as unwritable): the person who
        // started the program sees it here, as a store that fails its save says it (see G_RegSetNoticeLog).
        fprintf(stderr, "Save Settings: Cannot write the settings (%s); no value was saved.\n", sWhy.c_str());
        return VXC_RESULT_NO_ACCESS;
    }
    // One save of the store for all the values: a store that cannot take it (a full disk) is reported once,
    // not once for every value.
    G_RegBeginBatch(HKEY_LOCAL_MACHINE);
    G_SaveProgramSettings();
    G_SaveUserSettings();
    // A save that failed is said by the store (in the log and on standard error).
    const bool bSaved = G_RegEndBatch(HKEY_LOCAL_MACHINE) == VXC_RESULT_OK;
    if (pSaved) *pSaved = bSaved;
    return VXC_RESULT_OK;
}

int G_SaveUserData() { return SaveBindings(g_aKeyBindings, "Save User Data: Cannot write value for \"%s\"\r\n"); }

int G_SaveUserDefaultData() {
    return SaveBindings(g_aDefaultKeyBindings,
                        "Save User Default Data: Cannot write default value for additional data member \"%s\"\r\n");
}

int G_LoadUserData() {
    // A missing key fails without touching the current bindings.
    if (!G_RegQueryKey(HKEY_LOCAL_MACHINE, SHELL_USER_KEY)) return VXC_RESULT_LOAD_FAILED;
    uint8_t aBytes[kBindingBytes] = {};
    uint32_t nType = 0;
    uint32_t nSize = kBindingBytes;
    int nRead = G_RegReadVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, kInputKeys, &nType, aBytes, &nSize);
    // The value must be binary data of exactly kBindingBytes bytes; any other type or length
    // resets the bindings to their defaults.
    if (nRead == VXC_RESULT_OK && nType == REG_BINARY && nSize == kBindingBytes) {
        for (int i = 0; i < SHELL_BINDING_COUNT; ++i)
            g_aKeyBindings[i] = static_cast<INPUT_BINDING>(aBytes[i * 2] | (aBytes[i * 2 + 1] << 8));
    } else {
        G_ShellSayF("Load User Data: Cannot read value for \"%s\"; using default value.\r\n", kInputKeys);
        G_ResetUserData();
    }
    return VXC_RESULT_OK;
}

int G_ResetUserData() {
    // Copies the whole default table over the current one.
    memcpy(g_aKeyBindings, g_aDefaultKeyBindings, kBindingBytes);
    return VXC_RESULT_OK;
}

// Checks the loaded values for combinations the variable ranges alone do not rule out, resetting
// just the affected group.
int G_ValidateSettings() {
    if (!g_pVarManager) return 0;
    VX_VIDEO_MODE_TYPE mode = {g_nVideoWidth, g_nVideoHeight, g_nVideoBPP, g_nVideoHz, g_bVideoFullscreen, g_bVideoSync};
    // The video mode is checked only when a renderer exists; without one it is kept as loaded.
    if (g_pRenderer && !g_pRenderer->MonitorIsModeValid(&mode)) {
        G_ShellSay("Validate Settings: Video mode is not valid; using default.\r\n");
        for (const char* szName : {"video_width", "video_height", "video_bpp", "video_hz", "video_fullscreen"})
            g_pVarManager->ResetVar(szName);
    }
    // tex_depth's range allows any value from 0 to 32, but only 0, 16 and 32 pass here; a value of
    // 24 resets all three texture settings.
    const bool bTexturesValid = g_nTexQuality <= 2 && (g_nTexDepth == 0 || g_nTexDepth == 16 || g_nTexDepth == 32) &&
                                g_nTexFilter <= 1;
    if (!bTexturesValid) {
        G_ShellSay("Validate Settings: Texture settings are not valid; using defaults.\r\n");
        for (const char* szName : {"tex_quality", "tex_depth", "tex_filter"}) g_pVarManager->ResetVar(szName);
    }
    return VXC_RESULT_OK;
}

// Maps a depth of 16 to 2 and 32 to 4; 0, or any other value, gives 1.
int G_GetTextureLoadDepth() {
    switch (g_nTexDepth) {
    case 16: return 2;
    case 32: return 4;
    default: return 1;
    }
}

// Reverses the order: quality 2 gives 0, quality 0 gives 2, and any value outside 0..2 gives 1.
int G_GetTextureLoadQuality() {
    switch (g_nTexQuality) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    default: return 1;
    }
}

// A filter of 1 selects the first constant; every other value selects the second.
int G_GetTextureFilter() { return g_nTexFilter == 1 ? 0x2703 : 0x2702; }
