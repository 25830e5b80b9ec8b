/*
 * Keeps a table of console-variable descriptions and reads and writes each variable through the
 * storage address its registrant supplied, never owning that storage. RegisterVar checks a record
 * and copies it into the CNamedTable. Every later call finds the record by exact name with a
 * linear search, then works on the pointed-at bytes according to nType. WriteVar range-checks
 * integers and floats, bounds strings by their maximum and stores bools as 0 or 1. A null value
 * makes WriteVar copy the default instead, which is all ResetVar does. The G_Write helpers only
 * check the manager pointer and hand one value slot to WriteVar.
 */
#include "core/vxc_cvar.h"

#include <cmath>
#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_string.h"

namespace {

// Bytes an integer or float value occupies in its storage: its size, at most the 32-bit slot.
int ValueBytes(const CVAR_TYPE& var) { return var.nSize < 4 ? var.nSize : 4; }

// An integer value read with the variable's size (its low bytes), the rest zero.
uint32_t ReadInteger(const CVAR_TYPE& var, const void* pFrom) {
    uint32_t nValue = 0;
    // A null address (no default) reads as 0; a 2-byte variable fills only the first two bytes of
    // nValue.
    if (pFrom) memcpy(&nValue, pFrom, static_cast<size_t>(ValueBytes(var)));
    return nValue;
}

// The float counterpart of ReadInteger: a null address gives 0.0f, and at most 4 bytes are copied.
float ReadFloat(const CVAR_TYPE& var, const void* pFrom) {
    float fValue = 0.0f;
    if (pFrom) memcpy(&fValue, pFrom, static_cast<size_t>(ValueBytes(var)));
    return fValue;
}

bool ReadBool(const void* pFrom) { return pFrom && *static_cast<const uint8_t*>(pFrom) != 0; }

// Bytes of a string variable's storage, terminator included: its maximum.
int StringRoom(const CVAR_TYPE& var) { return var.nMax > 0 ? var.nMax : 0; }

// A string variable's text or default, bounded by its room.
void ReadText(const CVAR_TYPE& var, const void* pFrom, CString* pText) {
    if (!pFrom) return;
    // Assign receives the whole room as its bound, not the text length; a null address leaves
    // pText untouched.
    pText->Assign(static_cast<const char*>(pFrom), StringRoom(var));
}

}  // namespace

// Create fails for a capacity of 0 or less, leaving IsInit false; lookups then find nothing and
// Add answers out of memory.
CVarManager::CVarManager(int nCapacity) { m_Table.Create(nCapacity); }

// Only the records are copied, so both managers point at the same registrant storage and a write
// through one shows through the other.
CVarManager::CVarManager(const CVarManager& other) { m_Table.CopyFrom(other.m_Table); }

CVarManager& CVarManager::operator=(const CVarManager& other) {
    m_Table.CopyFrom(other.m_Table);
    return *this;
}

CVarManager::~CVarManager() = default;

// Create frees the old table first, so every registration is dropped even when the new capacity is
// refused.
bool CVarManager::ReInit(int nCapacity) { return m_Table.Create(nCapacity); }

int CVarManager::RegisterVar(const CVAR_TYPE* pVar) {
    // Null pointers, an nType past bool and a read-only flag other than 0 or 1 are all rejected
    // before the table is touched.
    if (!pVar || !pVar->szName || !pVar->pValue) return VXC_RESULT_BAD_PARAMS;
    if (pVar->nType > VALUE_TYPE_BOOL) return VXC_RESULT_BAD_PARAMS;
    if (pVar->bReadOnly > 1) return VXC_RESULT_BAD_PARAMS;
    // Strings are bounded by nMax instead, so only they may carry nSize 0.
    if (pVar->nSize == 0 && pVar->nType != VALUE_TYPE_STRING) return VXC_RESULT_BAD_PARAMS;
    // The record is copied by value: its pointers go into the table, not the bytes they address.
    return m_Table.Add(*pVar);
}

bool CVarManager::IsRegistered(const char* szName) const { return m_Table.Find(szName) != nullptr; }

// An unknown name is ignored; the record is zeroed, but GetCVarCount still counts its slot.
void CVarManager::UnregisterVar(const char* szName) { m_Table.Clear(szName); }

void CVarManager::ClearVars() { m_Table.ClearAll(); }

int CVarManager::WriteVar(const char* szName, const void* pValue, int nLength) {
    if (!szName) return VXC_RESULT_BAD_PARAMS;
    const CVAR_TYPE* pVar = m_Table.Find(szName);
    if (!pVar) return VXC_RESULT_NOT_REGISTERED;
    // A read-only variable refuses new values and resets alike.
    if (pVar->bReadOnly) return VXC_RESULT_NO_ACCESS;

    switch (pVar->nType) {
    case VALUE_TYPE_INT:
        if (pValue) {
            int32_t nValue;
            // A full int32 is always read from the caller, whatever the variable's size, and the
            // range check runs on that value.
            memcpy(&nValue, pValue, sizeof(nValue));
            if (nValue < pVar->nMin || nValue > pVar->nMax) return VXC_RESULT_BAD_VALUE;
            // Only the variable's own bytes are stored: with nSize 1, a value that passes the
            // range check contributes just the first byte of the int32.
            memcpy(pVar->pValue, &nValue, static_cast<size_t>(ValueBytes(*pVar)));
        } else if (pVar->pDefault) {
            // memmove, because pDefault may be the storage itself.
            memmove(pVar->pValue, pVar->pDefault, static_cast<size_t>(ValueBytes(*pVar)));
        }
        break;
    case VALUE_TYPE_FLOAT:
        if (pValue) {
            float fValue;
            memcpy(&fValue, pValue, sizeof(fValue));
            // NaN compares false against both bounds, so it needs its own test.
            if (std::isnan(fValue) || fValue < pVar->fMin || fValue > pVar->fMax) return VXC_RESULT_BAD_VALUE;
            memcpy(pVar->pValue, &fValue, static_cast<size_t>(ValueBytes(*pVar)));
        } else if (pVar->pDefault) {
            memmove(pVar->pValue, pVar->pDefault, static_cast<size_t>(ValueBytes(*pVar)));
        }
        break;
    case VALUE_TYPE_STRING: {
        char* szStorage = static_cast<char*>(pVar->pValue);
        const int nRoom = StringRoom(*pVar);
        if (pValue) {
            // nLength is checked against the maximum itself; the terminator's byte is made room
            // for below.
            if (nLength < 0 || nLength > pVar->nMax) return VXC_RESULT_BAD_BUFFER;
            // Up to the first terminator, and with the terminator never beyond the maximum.
            int nChars = static_cast<int>(strnlen(static_cast<const char*>(pValue), static_cast<size_t>(nLength)));
            // Example: nMax 8 and an 8-byte text with no terminator give strnlen 8, cut to 7, and
            // byte 7 becomes the terminator. With "hi" and nLength 8, strnlen stops at 2.
            if (nChars > nRoom - 1) nChars = nRoom > 0 ? nRoom - 1 : 0;
            // The source may lie inside the storage, so the copy allows overlap.
            memmove(szStorage, pValue, static_cast<size_t>(nChars));
            szStorage[nChars] = '\0';
        } else if (pVar->pDefault && pVar->nDefaultLength > 0) {
            // Example: nDefaultLength 12 with nMax 8 copies 8 bytes; if none of them is a
            // terminator, byte 7 is overwritten with one. A default length of 0 leaves the storage
            // unchanged.
            int nBytes = pVar->nDefaultLength < nRoom ? pVar->nDefaultLength : nRoom;
            memmove(szStorage, pVar->pDefault, static_cast<size_t>(nBytes));
            if (nBytes > 0 && !memchr(szStorage, '\0', static_cast<size_t>(nBytes))) szStorage[nBytes - 1] = '\0';
        }
        break;
    }
    case VALUE_TYPE_BOOL: {
        // One byte, stored as 0 or 1: the storage is a bool, which holds no other value.
        const void* pFrom = pValue ? pValue : pVar->pDefault;
        // Any non-zero first byte becomes 1; with neither a new value nor a default, the storage
        // is unchanged.
        if (pFrom) *static_cast<uint8_t*>(pVar->pValue) = ReadBool(pFrom) ? 1 : 0;
        break;
    }
    default:
        return VXC_RESULT_BAD_PARAMS;
    }
    return VXC_RESULT_OK;
}

// The result is dropped, so an unknown or read-only variable stays as it is without notice.
void CVarManager::ResetVar(const char* szName) { WriteVar(szName, nullptr, 0); }

int CVarManager::CopyVar(const char* szName, void* pBuffer, int nSize) const {
    if (!szName || !pBuffer || nSize == 0) return VXC_RESULT_BAD_PARAMS;
    const CVAR_TYPE* pVar = m_Table.Find(szName);
    if (!pVar) return VXC_RESULT_NOT_REGISTERED;
    if (pVar->nType == VALUE_TYPE_STRING) {
        // The buffer must hold the whole maximum of nMax bytes, even when the current text is
        // shorter.
        if (nSize < pVar->nMax) return VXC_RESULT_BAD_BUFFER;
        // The text up to its maximum, cut so that the terminator fits the buffer.
        const char* szText = static_cast<const char*>(pVar->pValue);
        int nChars = static_cast<int>(strnlen(szText, static_cast<size_t>(StringRoom(*pVar))));
        // Example: nMax 8, storage holding 8 bytes with no terminator, and nSize 8: nChars 8 is
        // cut to 7, and the terminator goes at index 7.
        if (nChars > nSize - 1) nChars = nSize - 1;
        memcpy(pBuffer, szText, static_cast<size_t>(nChars));
        static_cast<char*>(pBuffer)[nChars] = '\0';
        return VXC_RESULT_OK;
    }
    // Bools move one byte; integers and floats move their own size, capped at 4.
    const int nBytes = pVar->nType == VALUE_TYPE_BOOL ? 1 : ValueBytes(*pVar);
    if (nSize < nBytes) return VXC_RESULT_BAD_BUFFER;
    memcpy(pBuffer, pVar->pValue, static_cast<size_t>(nBytes));
    return VXC_RESULT_OK;
}

// Returns a writable pointer into the table, or null outside 0..count-1; an unregistered slot
// comes back zeroed, with a null name.
CVAR_TYPE* CVarManager::GetCVar(int nIndex) { return m_Table.Get(nIndex); }

int CVarManager::GetCVar(const char* szName, CVAR_TYPE* pVar) const {
    if (!szName || !pVar) return VXC_RESULT_BAD_PARAMS;
    const CVAR_TYPE* pFound = m_Table.Find(szName);
    if (!pFound) return VXC_RESULT_NOT_REGISTERED;
    *pVar = *pFound;
    return VXC_RESULT_OK;
}

int CVarManager::GetVar(const char* szName, void* pDest) const {
    if (!szName || !pDest) return VXC_RESULT_BAD_PARAMS;
    const CVAR_TYPE* pVar = m_Table.Find(szName);
    if (!pVar) return VXC_RESULT_NOT_REGISTERED;
    int nBytes;
    switch (pVar->nType) {
    case VALUE_TYPE_BOOL:
        nBytes = 1;
        break;
    case VALUE_TYPE_STRING:
        // A string yields only its first bytes, at most 4, not its whole text.
        nBytes = StringRoom(*pVar) < 4 ? StringRoom(*pVar) : 4;
        break;
    default:
        nBytes = ValueBytes(*pVar);
        break;
    }
    // Zero-filled first so a short value is zero-extended: a 2-byte integer fills aValue[0..1] and
    // the rest stays 0. pDest always receives 4 bytes.
    uint8_t aValue[4] = {0, 0, 0, 0};
    memcpy(aValue, pVar->pValue, static_cast<size_t>(nBytes));
    memcpy(pDest, aValue, sizeof(aValue));
    return VXC_RESULT_OK;
}

void CVarManager::PrintVarInfo(CLog* pLog, const char* szName) const {
    if (!pLog) return;
    if (m_Table.GetCount() == 0) {
        pLog->Print("No variables registered.\r\n", true);
        return;
    }
    const CVAR_TYPE* pVar = m_Table.Find(szName);
    if (!pVar) {
        pLog->PrintF("Unknown variable: %s\r\n", szName);
        return;
    }
    switch (pVar->nType) {
    case VALUE_TYPE_INT:
        pLog->PrintF("%s = %n\tDefault: %n\tRange: (%n-%n)\tType: Integer\tSize: %u\r\n", pVar->szName,
                     ReadInteger(*pVar, pVar->pValue), ReadInteger(*pVar, pVar->pDefault), pVar->nMin, pVar->nMax,
                     pVar->nSize);
        break;
    case VALUE_TYPE_FLOAT:
        pLog->PrintF("%s = %f\tDefault: %f\tRange: (%f-%f)\tType: Floating Point Integer\tSize: %u\r\n",
                     pVar->szName, ReadFloat(*pVar, pVar->pValue), ReadFloat(*pVar, pVar->pDefault), pVar->fMin,
                     pVar->fMax, pVar->nSize);
        break;
    case VALUE_TYPE_STRING: {
        CString value;
        CString def;
        ReadText(*pVar, pVar->pValue, &value);
        ReadText(*pVar, pVar->pDefault, &def);
        pLog->PrintF("%s = %s\tDefault: %s\tMax Length: (%n)\tType: String\r\n", pVar->szName, value, def,
                     pVar->nMax);
        break;
    }
    case VALUE_TYPE_BOOL:
        pLog->PrintF("%s = %bt\t\tDefault: %bt\tValues: (false, true)\tType: Boolean\r\n", pVar->szName,
                     ReadBool(pVar->pValue), ReadBool(pVar->pDefault));
        break;
    default:
        break;
    }
}

void CVarManager::PrintVars(CLog* pLog, bool bDetailed) const {
    if (!pLog) return;
    if (m_Table.GetCount() == 0) {
        pLog->Print("No variables registered.\r\n", true);
        return;
    }
    for (int i = 0; i < m_Table.GetCount(); ++i) {
        const char* szName = m_Table.Get(i)->szName;
        if (bDetailed)
            PrintVarInfo(pLog, szName);
        else
            pLog->PrintF("- %s\r\n", szName);
    }
}

int G_WriteString(CVarManager* pManager, const char* szName, const char* szText, int nLength) {
    if (!pManager) return VXC_RESULT_BAD_PARAMS;
    return pManager->WriteVar(szName, szText, nLength);
}

int G_WriteInt(CVarManager* pManager, const char* szName, int32_t nValue) {
    if (!pManager) return VXC_RESULT_BAD_PARAMS;
    // nLength is read only for strings, so 0 is passed.
    return pManager->WriteVar(szName, &nValue, 0);
}

int G_WriteFloat(CVarManager* pManager, const char* szName, float fValue) {
    if (!pManager) return VXC_RESULT_BAD_PARAMS;
    return pManager->WriteVar(szName, &fValue, 0);
}

int G_WriteBool(CVarManager* pManager, const char* szName, bool bValue) {
    if (!pManager) return VXC_RESULT_BAD_PARAMS;
    // Widened to a full int32 because an integer variable reads 4 bytes; a bool variable looks
    // only at the first.
    int32_t nSlot = bValue ? 1 : 0;
    return pManager->WriteVar(szName, &nSlot, 0);
}
