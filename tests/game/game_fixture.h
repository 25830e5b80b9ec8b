// The shared harness of the game tests: temporary settings and data folders, a stepped core clock, the
// console with its variable and command managers started, and the fakes reset.
#ifndef GAME_FIXTURE_H
#define GAME_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_timer.h"
#include "game/shell/shell_subsystems.h"
#include "platform/plat_file.h"
#include "tests/common/test_util.h"
#include "tests/game/game_fakes.h"

namespace gametest {

// The test's own clock: milliseconds that only the test moves.
inline uint64_t& ClockMs() {
    static uint64_t s_nNow = 1000;
    return s_nNow;
}
inline uint64_t SteppedClock() { return ClockMs(); }

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_pConfig = std::make_unique<vxtest::ScopedEnv>("XDG_CONFIG_HOME", m_Dir.File("config"));
        m_pData = std::make_unique<vxtest::ScopedEnv>("XDG_DATA_HOME", m_Dir.File("data"));
        VXC_INIT_TYPE init = {};
        ASSERT_TRUE(G_VXCInit(&init));
        ASSERT_EQ(G_InitManagers(), 1);
        G_TimerSetClock(SteppedClock, 1000);
        ResetGameFakes();
    }
    void TearDown() override {
        G_PlatSetModuleFileOverride(nullptr);
        ResetGameFakes();
        G_ShutdownManagers();
        G_TimerSetClock(nullptr, 0);
        G_VXCShutdown();
    }

    // The console log's whole text.
    std::string LogText() const {
        const char* sz = g_pConsole && g_pConsole->GetLog() ? g_pConsole->GetLog()->GetTextCStr() : nullptr;
        return sz ? sz : "";
    }
    void ClearLog() {
        if (g_pConsole && g_pConsole->GetLog()) g_pConsole->GetLog()->ClearText();
    }
    // Steps the clock.
    void Advance(uint64_t nMs) { ClockMs() += nMs; }

    vxtest::TempDir m_Dir;

private:
    std::unique_ptr<vxtest::ScopedEnv> m_pConfig;
    std::unique_ptr<vxtest::ScopedEnv> m_pData;
};

}  // namespace gametest

#endif
