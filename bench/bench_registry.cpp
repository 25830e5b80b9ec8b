// Settings store: the cost of a settings save as the game makes it at shut-down (about ninety values:
// texts written with their whole 260-byte buffer, double words and the 128-byte key table), once with
// values the store already holds and once with every value changed, and of reading them all back; and
// one read and one write in a key of 100 and of 1,600 values (their cost should not grow with the count,
// beyond the file write itself).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/vxc_registry.h"
#include "platform/plat_registry.h"

namespace {

const char* const SETTINGS_KEY = "SOFTWARE\\Bench\\Settings";
constexpr int TEXT_VALUES = 10;
constexpr int DWORD_VALUES = 79;

// A store in a folder of its own for the life of the program.
class CBenchStore {
public:
    CBenchStore() {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "vxc_bench_XXXXXX").string();
        m_sDir = mkdtemp(sTemplate.data()) ? sTemplate : std::string();
        setenv("XDG_CONFIG_HOME", m_sDir.c_str(), 1);
        G_RegCreateKey(HKEY_CURRENT_USER, SETTINGS_KEY);
    }
    ~CBenchStore() {
        std::error_code error;
        if (!m_sDir.empty()) std::filesystem::remove_all(m_sDir, error);
    }

private:
    std::string m_sDir;
};

CBenchStore& Store() {
    static CBenchStore s_store;
    return s_store;
}

// Writes the whole settings set, each value derived from nRound; false when a write fails.
bool SaveSettings(uint32_t nRound) {
    bool bOK = true;
    for (int i = 0; i < TEXT_VALUES; ++i) {
        char szText[260] = {};
        const std::string sText = "Z:\\opt\\somnara\\data" + std::to_string(i) + "_" + std::to_string(nRound) + "\\";
        sText.copy(szText, sizeof(szText) - 1);
        const std::string sName = "text_" + std::to_string(i);
        bOK &= G_RegWriteVal(HKEY_CURRENT_USER, SETTINGS_KEY, sName.c_str(), REG_SZ, szText, sizeof(szText)) == 1;
    }
    for (int i = 0; i < DWORD_VALUES; ++i) {
        const uint32_t nValue = nRound * 1000u + static_cast<uint32_t>(i);
        const std::string sName = "dword_" + std::to_string(i);
        bOK &= G_RegWriteVal(HKEY_CURRENT_USER, SETTINGS_KEY, sName.c_str(), REG_DWORD, &nValue, 4) == 1;
    }
    std::vector<uint8_t> keys(128, static_cast<uint8_t>(nRound));
    bOK &= G_RegWriteVal(HKEY_CURRENT_USER, SETTINGS_KEY, "input_keys", REG_BINARY, keys.data(), 128) == 1;
    return bOK;
}

void BM_SaveSettingsUnchanged(benchmark::State& state) {
    Store();
    if (!SaveSettings(0)) state.SkipWithError("the settings could not be written");
    for (auto _ : state) benchmark::DoNotOptimize(SaveSettings(0));
}
BENCHMARK(BM_SaveSettingsUnchanged)->Unit(benchmark::kMillisecond);

void BM_SaveSettingsChanged(benchmark::State& state) {
    Store();
    uint32_t nRound = 1;
    for (auto _ : state) benchmark::DoNotOptimize(SaveSettings(++nRound));
}
BENCHMARK(BM_SaveSettingsChanged)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state) {
    Store();
    if (!SaveSettings(0)) state.SkipWithError("the settings could not be written");
    for (auto _ : state) {
        uint8_t aBuf[260];
        for (int i = 0; i < DWORD_VALUES; ++i) {
            const std::string sName = "dword_" + std::to_string(i);
            uint32_t nSize = sizeof(aBuf);
            benchmark::DoNotOptimize(G_RegReadVal(HKEY_CURRENT_USER, SETTINGS_KEY, sName.c_str(), nullptr, aBuf, &nSize));
        }
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

// Keys of 100 and 1,600 double words under the local-machine root, written as a store file at once (a
// write per value would take a file save each). The store trusts a file by its times only once it has been
// left alone for a few seconds; the wait lets the runs measure that steady state.
std::string CountKey(int nCount) { return "SOFTWARE\\Bench\\Count" + std::to_string(nCount); }

bool FillCountKeys() {
    static bool s_bDone = false, s_bOK = false;
    if (s_bDone) return s_bOK;
    s_bDone = true;
    Store();
    std::string sText = "Settings Store Version 1.00\n";
    for (int nCount : {100, 1600}) {
        sText += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\Count" + std::to_string(nCount) + "]\n";
        for (int i = 0; i < nCount; ++i) {
            char szValue[16];
            std::snprintf(szValue, sizeof(szValue), "%08x", static_cast<unsigned>(i));
            sText += "\"value_" + std::to_string(i) + "\"=dword:" + szValue + "\n";
        }
    }
    const std::string sFile = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
    std::filesystem::create_directories(std::filesystem::path(sFile).parent_path());
    FILE* pFile = std::fopen(sFile.c_str(), "wb");
    if (!pFile) return false;
    s_bOK = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    s_bOK &= std::fclose(pFile) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    return s_bOK;
}

void BM_ReadOneValue(benchmark::State& state) {
    const int nCount = static_cast<int>(state.range(0));
    const std::string sKey = CountKey(nCount);
    if (!FillCountKeys()) return state.SkipWithError("the keys could not be written");
    const std::string sName = "value_" + std::to_string(nCount - 1);
    for (auto _ : state) {
        uint32_t nValue = 0, nSize = 4;
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, sKey.c_str(), sName.c_str(), nullptr, &nValue, &nSize) != 1)
            state.SkipWithError("the value could not be read");
        benchmark::DoNotOptimize(nValue);
    }
}
BENCHMARK(BM_ReadOneValue)->ArgName("values")->Arg(100)->Arg(1600)->Unit(benchmark::kMicrosecond);

// Each write changes the value, so each one saves the file.
void BM_WriteOneValue(benchmark::State& state) {
    const int nCount = static_cast<int>(state.range(0));
    const std::string sKey = CountKey(nCount);
    if (!FillCountKeys()) return state.SkipWithError("the keys could not be written");
    const std::string sName = "value_" + std::to_string(nCount / 2);
    uint32_t nValue = 1000000;
    for (auto _ : state) {
        ++nValue;
        if (G_RegWriteVal(HKEY_LOCAL_MACHINE, sKey.c_str(), sName.c_str(), REG_DWORD, &nValue, 4) != 1)
            state.SkipWithError("the value could not be written");
    }
}
BENCHMARK(BM_WriteOneValue)->ArgName("values")->Arg(100)->Arg(1600)->Unit(benchmark::kMicrosecond);

}  // namespace
