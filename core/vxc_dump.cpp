/*
 * Rejects a null file name, then has the platform write the dump within VXC_DUMP_WAIT_MS.
 */
#include "core/vxc_dump.h"

int G_CreateDump(EXCEPTION_POINTERS_TYPE* pPointers, const char* szFileName) {
    if (!szFileName) return VXC_RESULT_BAD_PARAMS;
    return G_PlatWriteMiniDump(pPointers, szFileName, VXC_DUMP_WAIT_MS);
}
