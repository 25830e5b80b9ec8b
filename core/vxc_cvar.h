// CVarManager: the table of console variables. Each variable lives in its registrant's own storage; the
// manager keeps its description (CVAR_TYPE) and writes, resets, copies and lists it by name.
#ifndef VXC_CVAR_H
#define VXC_CVAR_H

#include <cstring>

#include "core/vxc_api.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"

class CLog;

// One console variable. The addresses are kept, not what they point at.
struct CVAR_TYPE {
    void* pValue;            // the registrant's storage (for a string, room for the maximum)
    const void* pDefault;    // the default value; may be the storage itself
    int32_t nDefaultLength;  // bytes copied from the default when a string variable is reset
    const char* szName;      // compared exactly
    uint8_t nType;           // VALUE_TYPE_ENUM: 0 integer, 1 float, 2 string, 3 bool
    uint8_t bReadOnly;       // 0 or 1
    uint8_t nSize;           // bytes of an integer (1, 2 or 4), float or bool value; 0 for strings
    union {
        int32_t nMin;  // integer variables
        float fMin;    // float variables
    };
    union {
        int32_t nMax;  // integer variables; for strings the maximum length
        float fMax;    // float variables
    };
};

// The table behind the console variables and commands: records with a name (szName) in registration order,
// in one block of the memory manager. A cleared record keeps its slot and matches no name.
template <typename T>
class CNamedTable {
public:
    CNamedTable() = default;
    CNamedTable(const CNamedTable&) = delete;
    CNamedTable& operator=(const CNamedTable&) = delete;
    ~CNamedTable() { Free(); }

    // An empty table of nCapacity records; false (and no table) for a capacity of 0 or less or no memory.
    bool Create(int nCapacity) {
        Free();
        if (nCapacity <= 0) return false;
        m_pItems = static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(nCapacity)));
        if (!m_pItems) return false;
        m_nCapacity = nCapacity;
        m_bInit = true;
        return true;
    }
    void Free() {
        G_GetMemoryManager()->Free(m_pItems);
        m_pItems = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
        m_bInit = false;
    }
    // A table of the other's capacity holding its records.
    void CopyFrom(const CNamedTable& other) {
        if (this == &other) return;
        if (!other.m_pItems || !Create(other.m_nCapacity)) {
            Free();
            return;
        }
        memcpy(static_cast<void*>(m_pItems), other.m_pItems, sizeof(T) * static_cast<size_t>(other.m_nCount));
        m_nCount = other.m_nCount;
    }
    // 17 when every slot is used (or there is no table), 5 when the name is taken, else 1.
    int Add(const T& item) {
        if (!m_bInit || m_nCount >= m_nCapacity) return VXC_RESULT_OUT_OF_MEMORY;
        if (Find(item.szName)) return VXC_RESULT_ALREADY_REGISTERED;
        m_pItems[m_nCount++] = item;
        return VXC_RESULT_OK;
    }
    T* Find(const char* szName) const {
        if (!szName || !m_bInit) return nullptr;
        for (int i = 0; i < m_nCount; ++i) {
            if (m_pItems[i].szName && strcmp(m_pItems[i].szName, szName) == 0) return &m_pItems[i];
        }
        return nullptr;
    }
    T* Get(int nIndex) const { return m_bInit && nIndex >= 0 && nIndex < m_nCount ? &m_pItems[nIndex] : nullptr; }
    void Clear(const char* szName) {
        T* pItem = Find(szName);
        if (pItem) memset(static_cast<void*>(pItem), 0, sizeof(T));
    }
    void ClearAll() {
        if (m_pItems) memset(static_cast<void*>(m_pItems), 0, sizeof(T) * static_cast<size_t>(m_nCapacity));
        m_nCount = 0;
    }
    int GetCount() const { return m_nCount; }
    bool IsInit() const { return m_bInit; }

private:
    T* m_pItems = nullptr;
    int32_t m_nCount = 0;
    int32_t m_nCapacity = 0;
    bool m_bInit = false;
};

class VXC_API CVarManager {
public:
    static const int32_t DEFAULT_CAPACITY = 128;

    // A capacity of 0 or less gives an uninitialised manager.
    explicit CVarManager(int nCapacity = DEFAULT_CAPACITY);
    CVarManager(const CVarManager& other);
    CVarManager& operator=(const CVarManager& other);
    ~CVarManager();

    bool ReInit(int nCapacity);
    bool IsInit() const { return m_Table.IsInit(); }

    // 3 bad record (null, null name or storage, type above 3, read-only above 1, size 0 for a non-string),
    // 17 table full, 5 name taken, else 1.
    int RegisterVar(const CVAR_TYPE* pVar);
    bool IsRegistered(const char* szName) const;
    // Clears the record in place: the slot stays used and matches no name.
    void UnregisterVar(const char* szName);
    void ClearVars();

    // Writes a new value (pValue null: the default). 3 null name, 4 not registered, 6 read-only, 7 out of
    // range (also a NaN float), 8 a string length below 0 or above the maximum; else 1. nLength is read for
    // strings only; a string is copied up to its first terminator and always terminated within the maximum.
    int WriteVar(const char* szName, const void* pValue, int nLength);
    void ResetVar(const char* szName);
    // Copies the value's bytes (its size; a string's text up to its maximum, terminated). 3, 4, or 8 when
    // nSize is smaller than the variable's size or maximum.
    int CopyVar(const char* szName, void* pBuffer, int nSize) const;

    CVAR_TYPE* GetCVar(int nIndex);
    int GetCVar(const char* szName, CVAR_TYPE* pVar) const;
    // Copies the value into 4 bytes at pDest: its own size, zero-extended. 3, 4.
    int GetVar(const char* szName, void* pDest) const;
    int GetCVarCount() const { return m_Table.GetCount(); }

    void PrintVarInfo(CLog* pLog, const char* szName) const;
    void PrintVars(CLog* pLog, bool bDetailed) const;

private:
    CNamedTable<CVAR_TYPE> m_Table;
};

// WriteVar of a text; 3 for a null manager.
VXC_API int G_WriteString(CVarManager* pManager, const char* szName, const char* szText, int nLength);
// WriteVar of one 32-bit slot; the variable's own type decides how the slot is read. 3 for a null manager.
VXC_API int G_WriteInt(CVarManager* pManager, const char* szName, int32_t nValue);
VXC_API int G_WriteFloat(CVarManager* pManager, const char* szName, float fValue);
VXC_API int G_WriteBool(CVarManager* pManager, const char* szName, bool bValue);

#endif
