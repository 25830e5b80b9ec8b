// Helpers of the world tests: a console and command manager installed as the program's, little-endian
// byte builders for hand-made files, and a watch over the largest single allocation.
#ifndef WORLD_FIXTURE_H
#define WORLD_FIXTURE_H

#include <cstdint>
#include <cstring>
#include <string>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_log.h"

extern CConsole* g_pConsole;
extern CFuncManager* g_pFuncManager;

namespace worldtest {

// Installs a fresh console and command manager as the program's for the life of the object.
class ScopedShell {
public:
    ScopedShell() : m_pOldConsole(g_pConsole), m_pOldFuncs(g_pFuncManager) {
        m_Console.ReInit();
        g_pConsole = &m_Console;
        g_pFuncManager = &m_Funcs;
    }
    ~ScopedShell() {
        g_pConsole = m_pOldConsole;
        g_pFuncManager = m_pOldFuncs;
    }
    ScopedShell(const ScopedShell&) = delete;
    ScopedShell& operator=(const ScopedShell&) = delete;

    CFuncManager& Funcs() { return m_Funcs; }
    std::string LogText() { return m_Console.GetLog() ? m_Console.GetLog()->GetTextCStr() : ""; }
    void ClearLog() {
        if (m_Console.GetLog()) m_Console.GetLog()->ClearText();
    }
    bool Register(const char* szName, CFUNC_HANDLER_FUNC pfn) {
        CFUNC_TYPE func = {pfn, szName, 0, nullptr, ""};
        return m_Funcs.RegisterFunc(&func) == 1;
    }

private:
    CConsole m_Console;
    CFuncManager m_Funcs;
    CConsole* m_pOldConsole;
    CFuncManager* m_pOldFuncs;
};

// Little-endian bytes, field by field.
class Bytes {
public:
    Bytes& U8(uint8_t n) {
        m_s.push_back(static_cast<char>(n));
        return *this;
    }
    Bytes& U16(uint16_t n) { return U8(static_cast<uint8_t>(n)).U8(static_cast<uint8_t>(n >> 8)); }
    Bytes& U32(uint32_t n) { return U16(static_cast<uint16_t>(n)).U16(static_cast<uint16_t>(n >> 16)); }
    Bytes& I32(int32_t n) { return U32(static_cast<uint32_t>(n)); }
    Bytes& U64(uint64_t n) { return U32(static_cast<uint32_t>(n)).U32(static_cast<uint32_t>(n >> 32)); }
    Bytes& F32(float f) {
        uint32_t n;
        std::memcpy(&n, &f, 4);
        return U32(n);
    }
    Bytes& Zeros(size_t n) {
        m_s.append(n, '\0');
        return *this;
    }
    Bytes& Text(const std::string& s) {
        m_s += s;
        return *this;
    }
    size_t Size() const { return m_s.size(); }
    const std::string& Str() const { return m_s; }

private:
    std::string m_s;
};

// The largest single heap block asked for while the object lives; 0 when the build has no sanitizer hooks.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    size_t Largest() const;
    static bool Available();
};

}  // namespace worldtest

#endif
