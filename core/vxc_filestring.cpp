/*
 * Keeps a fixed table of key and value texts in buffers taken from the global memory manager, and
 * checks, splits and expands backslash-separated path texts. A CMacroManager must get its sizes
 * from the sized constructor or Alloc before AddMacro or any lookup does anything. Every table
 * method checks M_bInit first and otherwise returns false, null or nothing. G_ExpandFileString
 * reads the table only through GetMacroValue, putting each "{key}" value in place after resolving
 * leading "..\" groups against a base path. G_IsFileStringValid and G_ParseFileString work on the
 * path text alone and share no state.
 */
#include "core/vxc_filestring.h"

#include <cstring>

#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"

// ---- CMacroManager

CMacroManager::CMacroManager() = default;

CMacroManager::CMacroManager(int nSlots, int nKeySize, int nValSize) { Alloc(nSlots, nKeySize, nValSize); }

CMacroManager::CMacroManager(const CMacroManager& other) { *this = other; }

// Delete runs first, so the old buffers are released even when other is empty. An uninitialised
// source passes on only its three sizes, which leaves this object uninitialised with both arrays
// null.
CMacroManager& CMacroManager::operator=(const CMacroManager& other) {
    if (this == &other) return *this;
    Delete();
    if (!other.M_bInit) {
        M_nSlots = other.M_nSlots;
        M_nKeySize = other.M_nKeySize;
        M_nValSize = other.M_nValSize;
        return *this;
    }
    Alloc(other.M_nSlots, other.M_nKeySize, other.M_nValSize);
    // When Alloc cannot get every buffer, it leaves this object released with all sizes 0, and
    // nothing is copied.
    if (!M_bInit) return *this;
    for (int i = 0; i < M_nSlots; ++i) {
        // Whole buffers are copied, bytes after each terminator included, so a slot that is free
        // in other stays free here.
        memcpy(M_aKeys[i], other.M_aKeys[i], static_cast<size_t>(M_nKeySize));
        memcpy(M_aValues[i], other.M_aValues[i], static_cast<size_t>(M_nValSize));
    }
    M_nMacros = other.M_nMacros;
    return *this;
}

CMacroManager::~CMacroManager() { Delete(); }

void CMacroManager::Alloc(int nSlots, int nKeySize, int nValSize) {
    Delete();
    // A count of 0 or below leaves the object released with all sizes 0, just as after Delete.
    if (nSlots <= 0 || nKeySize <= 0 || nValSize <= 0) return;
    CMemoryManager* pMem = G_GetMemoryManager();
    M_nSlots = nSlots;
    M_nKeySize = nKeySize;
    M_nValSize = nValSize;
    M_aKeys = static_cast<char**>(pMem->AllocArray(sizeof(char*), static_cast<uint32_t>(nSlots)));
    M_aValues = static_cast<char**>(pMem->AllocArray(sizeof(char*), static_cast<uint32_t>(nSlots)));
    // The first failed allocation stops the loop, and Delete below is then called to release the
    // table.
    bool bOK = M_aKeys && M_aValues;
    for (int i = 0; bOK && i < nSlots; ++i) {
        M_aKeys[i] = static_cast<char*>(pMem->Alloc(static_cast<uint32_t>(nKeySize)));
        M_aValues[i] = static_cast<char*>(pMem->Alloc(static_cast<uint32_t>(nValSize)));
        bOK = M_aKeys[i] && M_aValues[i];
    }
    if (!bOK) {
        Delete();
        return;
    }
    M_bInit = true;
}

void CMacroManager::Delete() {
    CMemoryManager* pMem = G_GetMemoryManager();
    // The loop runs on M_nSlots before the sizes are reset. The null checks let it run on an
    // uninitialised copy, where M_nSlots can be set while both arrays are null.
    for (int i = 0; i < M_nSlots; ++i) {
        if (M_aKeys && M_aKeys[i]) pMem->Free(M_aKeys[i]);
        if (M_aValues && M_aValues[i]) pMem->Free(M_aValues[i]);
    }
    if (M_aKeys) pMem->Free(M_aKeys);
    if (M_aValues) pMem->Free(M_aValues);
    M_aKeys = M_aValues = nullptr;
    M_bInit = false;
    M_nSlots = M_nKeySize = M_nValSize = M_nMacros = 0;
}

bool CMacroManager::AddMacro(const char* szKey, const char* szValue) {
    // An empty key would read as a free slot and could never be found again.
    if (!M_bInit || !szKey || !szValue || !*szKey || !*szValue) return false;
    size_t nKey = strlen(szKey), nValue = strlen(szValue);
    // Both lengths must stay below their buffer sizes so the terminator fits. With a key size of
    // 16, a 15-character key is taken and a 16-character one is refused.
    if (nKey >= static_cast<size_t>(M_nKeySize) || nValue >= static_cast<size_t>(M_nValSize)) return false;
    for (int i = 0; i < M_nSlots; ++i) {
        // A slot is free when its key starts with the terminator. The pair goes into the lowest
        // free slot, and lookups return whichever equal key sits in the lowest slot.
        if (M_aKeys[i][0] != '\0') continue;
        memcpy(M_aKeys[i], szKey, nKey + 1);
        memcpy(M_aValues[i], szValue, nValue + 1);
        ++M_nMacros;
        return true;
    }
    return false;
}

void CMacroManager::DelMacro(const char* szKey) {
    if (!M_bInit || !szKey || !*szKey) return;
    for (int i = 0; i < M_nSlots; ++i) {
        // Only the first matching slot is emptied. Zeroing its whole key buffer makes the slot
        // free for AddMacro again.
        if (strcmp(M_aKeys[i], szKey) != 0) continue;
        memset(M_aKeys[i], 0, static_cast<size_t>(M_nKeySize));
        memset(M_aValues[i], 0, static_cast<size_t>(M_nValSize));
        --M_nMacros;
        return;
    }
}

void CMacroManager::ClearMacros() {
    if (!M_bInit) return;
    for (int i = 0; i < M_nSlots; ++i) {
        memset(M_aKeys[i], 0, static_cast<size_t>(M_nKeySize));
        memset(M_aValues[i], 0, static_cast<size_t>(M_nValSize));
    }
    M_nMacros = 0;
}

const char* CMacroManager::GetMacroKey(int nSlot) const {
    if (!M_bInit || nSlot < 0 || nSlot >= M_nSlots) return nullptr;
    return M_aKeys[nSlot];
}

const char* CMacroManager::GetMacroValue(const char* szKey) const {
    if (!M_bInit || !szKey || !*szKey) return nullptr;  // an empty key would name a free slot
    for (int i = 0; i < M_nSlots; ++i)
        if (strcmp(M_aKeys[i], szKey) == 0) return M_aValues[i];
    return nullptr;
}

// ---- Path functions

bool G_IsFileStringValid(const char* szPath) {
    if (!szPath || !*szPath) return false;
    static const char* const s_aShapes[] = {"*:\\*.*", "..\\*.*", "\\\\*\\*.*", "{*}*.*"};
    bool bShape = false;
    for (const char* szShape : s_aShapes)
        if (G_StrCmpWild(szPath, szShape)) {
            bShape = true;
            break;
        }
    // A path holding '*' or '?' is refused even when it matches a shape. ':' and the backslash are
    // allowed.
    return bShape && !strpbrk(szPath, "/*?\"<>|");
}

int G_ParseFileString(const char* szPath, FILE_STRING_PARSE_TYPE* pParse) {
    if (!szPath || !*szPath || !pParse) return VXC_RESULT_BAD_PARAMS;
    const long nLength = static_cast<long>(strlen(szPath));
    // Six characters is the least a path can have and still pass the checks below, for example
    // "C:\a.b".
    if (nLength < 6) return VXC_RESULT_BAD_FORMAT;
    const char* pFirst = strchr(szPath, '\\');
    const char* pLast = strrchr(szPath, '\\');
    const char* pDot = strrchr(szPath, '.');
    if (!pFirst || !pDot) return VXC_RESULT_BAD_FORMAT;
    // Three backslashes at the start are not a network path. The drive then ends at the first
    // backslash and is refused as too short.
    if (szPath[0] == '\\' && szPath[1] == '\\' && szPath[2] != '\\') {
        // A network path: its drive runs to the backslash after the server name.
        pFirst = strchr(szPath + 2, '\\');
        if (!pFirst) return VXC_RESULT_BAD_FORMAT;
    }
    // For "C:\dir\sub\file.txt" the backslashes sit at 2, 6 and 10 and the dot at 15. So the drive
    // is 3 characters ("C:\"), the directory 7 ("dir\sub"), the name 4 and the extension 3. For
    // "\\srv\share\a.b" the drive is "\\srv\" and the directory is "share".
    long nDrive = pFirst - szPath + 1;
    // With a single backslash, pLast equals pFirst and the directory stays empty.
    long nDirectory = (pLast > pFirst) ? pLast - pFirst - 1 : 0;
    long nName = pDot - pLast - 1;
    long nExtension = nLength - (pDot - szPath) - 1;
    // A dot before the last backslash makes nName negative, so "C:\a.b\c" is refused. "\dir\a.b"
    // is refused too, because its drive has only one character.
    if (pLast < pFirst || nDrive < 3 || nName < 1 || nExtension < 1) return VXC_RESULT_BAD_FORMAT;
    // Each field holds 256 bytes: 255 characters plus the terminator left by the memset.
    if (nDrive > 255 || nDirectory > 255 || nName > 255 || nExtension > 255) return VXC_RESULT_BAD_FORMAT;
    memset(pParse, 0, sizeof(*pParse));
    memcpy(pParse->szDrive, szPath, static_cast<size_t>(nDrive));
    if (nDirectory > 0) memcpy(pParse->szDirectory, pFirst + 1, static_cast<size_t>(nDirectory));
    memcpy(pParse->szFileName, pLast + 1, static_cast<size_t>(nName));
    memcpy(pParse->szExtension, pDot + 1, static_cast<size_t>(nExtension));
    return VXC_RESULT_OK;
}

namespace {

const size_t P_EXPAND_MAX = 255;

// Appends up to the room left in the 255-character result; false when it did not all fit.
bool P_Append(char* szResult, size_t& nLength, const char* szText, size_t nText) {
    // nLength must not exceed P_EXPAND_MAX. At exactly 255, nRoom is 0 and only the terminator is
    // written.
    size_t nRoom = P_EXPAND_MAX - nLength;
    size_t nCopy = nText < nRoom ? nText : nRoom;
    memcpy(szResult + nLength, szText, nCopy);
    nLength += nCopy;
    szResult[nLength] = '\0';
    return nCopy == nText;
}

}  // namespace

int G_ExpandFileString(const char* szPath, char* szOut, uint32_t nSize, const char* szBase,
                       const CMacroManager* pMacros) {
    if (!szPath || !*szPath || !szOut || !szBase || nSize == 0) return VXC_RESULT_BAD_PARAMS;
    char szResult[P_EXPAND_MAX + 1] = {};
    size_t nLength = 0;
    const char* p = szPath;

    // Groups are taken only at the very start of the path. A bare "..\" with nothing after it is
    // copied as plain text.
    if (strncmp(szPath, "..\\", 3) == 0 && strlen(szPath) > 3) {
        int nGroups = 0;
        while (strncmp(p, "..\\", 3) == 0) {
            ++nGroups;
            p += 3;
        }
        // Walk back over one backslash of the base per group, starting from its end.
        long nFound = static_cast<long>(strlen(szBase));
        int nStep = 0;
        // For base "C:\a\b\c.txt" and path "..\..\d.txt", the first group stops at the backslash
        // at 6 and the second at the one at 4. nKeep is then 5, giving "C:\a\" and finally
        // "C:\a\d.txt".
        for (; nStep < nGroups; ++nStep) {
            long i = nFound - 1;
            while (i >= 0 && szBase[i] != '\\') --i;
            if (i < 0) break;
            nFound = i;
        }
        size_t nKeep;
        // nStep falls short when the base runs out of backslashes, and a root then takes the place
        // of the walk. For a base starting with a backslash, the root runs through the next
        // backslash found from the third character on (nothing when there is none). Any other base
        // keeps its first three characters, such as "C:\".
        if (nStep == nGroups) {
            nKeep = static_cast<size_t>(nFound) + 1;
        } else if (szBase[0] == '\\') {
            // The base's root: the server name with its backslash.
            const char* pServerEnd = szBase[1] ? strchr(szBase + 2, '\\') : nullptr;
            nKeep = pServerEnd ? static_cast<size_t>(pServerEnd - szBase) + 1 : 0;
        } else {
            nKeep = strnlen(szBase, 3);
        }
        // P_Append cuts the base part at 255 characters; its result is not looked at.
        P_Append(szResult, nLength, szBase, nKeep);
    }

    // Copying stops at 255 characters, and the rest of the path is left out.
    while (*p && nLength < P_EXPAND_MAX) {
        if (*p == '{') {
            // The text counts as a key only when the next brace after '{' is '}'. In "{a{b}" the
            // first '{' and the 'a' are copied as they stand, and "{b}" is then expanded.
            const char* pClose = strpbrk(p + 1, "{}");
            if (pClose && *pClose == '}') {
                char szKey[P_EXPAND_MAX + 1];
                size_t nKey = static_cast<size_t>(pClose - p - 1);
                if (nKey > P_EXPAND_MAX) nKey = P_EXPAND_MAX;
                memcpy(szKey, p + 1, nKey);
                szKey[nKey] = '\0';
                const char* szValue = pMacros ? pMacros->GetMacroValue(szKey) : nullptr;
                size_t nValue = szValue ? strlen(szValue) : 0;
                // A value goes in whole or not at all. An unknown key, an empty "{}", a null table
                // or a value that would pass 255 characters leaves nothing where the braces were.
                if (szValue && nLength + nValue <= P_EXPAND_MAX) P_Append(szResult, nLength, szValue, nValue);
                p = pClose + 1;
                continue;
            }
        }
        szResult[nLength++] = *p++;
    }
    szResult[nLength] = '\0';

    // nSize is at least 1 here, so nSize - 1 does not wrap. A size of 1 gives an empty string and
    // still reports success.
    size_t nOut = nLength < nSize - 1 ? nLength : nSize - 1;
    memcpy(szOut, szResult, nOut);
    szOut[nOut] = '\0';
    return VXC_RESULT_OK;
}
