// Message pumping for tests that drive real windows (header only: needs the core library).
#ifndef WINDOW_PUMP_H
#define WINDOW_PUMP_H

#include <cstdint>

#include "core/vxc_timer.h"
#include "platform/plat_window.h"

namespace vxtest {

// Handles one waiting message, or waits up to 5 ms for one.
inline void PumpOnce() {
    PLAT_MSG_TYPE msg;
    if (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        G_PlatTranslateMessage(&msg);
        G_PlatDispatchMessage(&msg);
    } else {
        G_PlatWaitMessage(5);
    }
}

// Handles window messages until the condition holds or the time is up; returns the condition.
template <class F>
bool PumpUntil(F fDone, uint64_t nMs = 3000) {
    CTimer timer(nMs);
    while (!fDone() && !timer.Expired()) PumpOnce();
    return fDone();
}

// The same, limited by a number of passes instead of the core clock, for fixtures that step that clock.
template <class F>
bool PumpUntilPasses(F fDone, int nPasses) {
    for (int i = 0; i < nPasses && !fDone(); ++i) PumpOnce();
    return fDone();
}

}  // namespace vxtest

#endif
