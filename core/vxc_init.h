// Core library start-up, result texts, exceptions and the process-wide exception state.
#ifndef VXC_INIT_H
#define VXC_INIT_H

#include "core/vxc_api.h"

struct PARTITION_TYPE;
class CLog;

// Start record of G_VXCInit; the game passes all zeros.
struct VXC_INIT_TYPE {
    uint8_t nStartValue;             // handed to CMemoryManager::Init, never read again
    int32_t nPartitionCount;         // taken as an 8-bit count by the memory manager
    PARTITION_TYPE* pPartitions;     // nPartitionCount records
};

VXC_API bool G_VXCInit(const VXC_INIT_TYPE* pInit);
VXC_API void G_VXCShutdown();
VXC_API bool G_VXCIsInit();
VXC_API float G_GetVXCVersion();
VXC_API const char* G_GetVXCErrorString(int nCode);

class VXC_API CException {
public:
    CException(const char* szText = nullptr, int nCode = 1);
    CException(const CException& other) = default;
    CException& operator=(const CException& other);

    const char* GetString() const { return m_szText; }
    int GetCode() const { return m_nCode; }
    void Print(CLog* pLog) const;

private:
    char m_szText[512];
    int32_t m_nCode;
};

VXC_API void G_SetGlobalExceptionCode(int nCode);
VXC_API int G_GetGlobalExceptionCode();
VXC_API void G_SetGlobalExceptionString(const char* szText);
VXC_API const char* G_GetGlobalExceptionString();

#endif
