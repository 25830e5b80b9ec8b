// File-name strings: shape checks, splitting and expansion of Windows path texts, and the macro table
// that expansion looks keys up in. Paths use the backslash as separator ("Z:\opt\somnara\maps\a.vmp").
#ifndef VXC_FILESTRING_H
#define VXC_FILESTRING_H

#include "core/vxc_api.h"

// The four parts of a path, each at most 255 characters and terminated.
struct FILE_STRING_PARSE_TYPE {
    char szDrive[256];      // up to and including the first backslash: "C:\" or "\\server\"
    char szDirectory[256];  // between the first and the last backslash, without either
    char szFileName[256];   // between the last backslash and the last dot
    char szExtension[256];  // after the last dot
};

// Fixed table of key and value texts, each kept shorter than its buffer; an empty key marks a free slot.
class VXC_API CMacroManager {
public:
    CMacroManager();
    CMacroManager(int nSlots, int nKeySize, int nValSize);
    CMacroManager(const CMacroManager& other);
    CMacroManager& operator=(const CMacroManager& other);
    ~CMacroManager();

    // Releases any table first; initialised only when every buffer could be had (and every count is
    // above 0).
    void Alloc(int nSlots, int nKeySize, int nValSize);
    // Releases everything; all sizes 0.
    void Delete();

    bool IsInit() const { return M_bInit; }
    int GetElements() const { return M_nSlots; }
    int GetKeySize() const { return M_nKeySize; }
    int GetValSize() const { return M_nValSize; }

    // Stores the pair in the first free slot (an equal key is not looked for); false when uninitialised,
    // for a null or empty key or value, when either does not fit its buffer with a terminator, or when no
    // slot is free.
    bool AddMacro(const char* szKey, const char* szValue);
    // Empties the first slot whose key equals szKey (case-sensitive).
    void DelMacro(const char* szKey);
    void ClearMacros();
    // The slot's key (empty for a free slot); null when uninitialised or out of range.
    const char* GetMacroKey(int nSlot) const;
    // The value of the first slot whose key equals szKey; null when none does.
    const char* GetMacroValue(const char* szKey) const;

private:
    char** M_aKeys = nullptr;
    char** M_aValues = nullptr;
    bool M_bInit = false;
    int32_t M_nSlots = 0;
    int32_t M_nKeySize = 0;
    int32_t M_nValSize = 0;
    int32_t M_nMacros = 0;
};

// True when the path has the shape of a usable file path: it matches one of "*:\*.*" (drive),
// "..\*.*" (parent), "\\*\*.*" (network share) or "{*}*.*" (macro) with the rules of G_StrCmpWild, and
// holds none of / * ? " < > |. So every valid path has an extension ("C:\dir\file" is not valid).
VXC_API bool G_IsFileStringValid(const char* szPath);
// Splits a full path into drive, directory, name and extension: 1; 3 for a null or empty path or a null
// record; 29 for a path without those parts (no extension, no folder, a part beyond 255 characters).
VXC_API int G_ParseFileString(const char* szPath, FILE_STRING_PARSE_TYPE* pParse);
// Expands "..\" groups against szBase (whose last component is dropped for the first group) and
// "{key}" macros through the table (may be null: macros are then dropped) into a full path of at most
// 255 characters, cut to nSize - 1: 1; 3 for a null or empty path, a null output or base, or a size of 0.
VXC_API int G_ExpandFileString(const char* szPath, char* szOut, uint32_t nSize, const char* szBase,
                               const CMacroManager* pMacros);

#endif
