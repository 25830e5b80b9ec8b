// Minidump of the running process, written by a helper thread while the calling thread waits, so that a
// crashed thread's own stack can be described. Safe to call from the crash filter.
#ifndef VXC_DUMP_H
#define VXC_DUMP_H

#include "core/vxc_api.h"
#include "platform/plat_dump.h"

typedef PLAT_EXCEPTION_RECORD_TYPE EXCEPTION_RECORD_TYPE;
typedef PLAT_EXCEPTION_POINTERS_TYPE EXCEPTION_POINTERS_TYPE;

// How long G_CreateDump waits for the writer before it gives up.
constexpr uint32_t VXC_DUMP_WAIT_MS = 10000;

// Writes a minidump (exception pointers may be null: the calling thread is described as it stands).
// 1 written; 24 the file could not be made, the dump not written, or the writer did not finish in time;
// 0 the writer thread could not be started; 3 a null file name.
VXC_API int G_CreateDump(EXCEPTION_POINTERS_TYPE* pPointers, const char* szFileName);

#endif
