// Joypads through SDL's joystick support, offered as the platform's joypad interface.
#include "platform/plat_joypad.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "platform/plat_window.h"

// Stands for one start of SDL's joystick subsystem, which releasing the system undoes; it carries
// only its magic.
struct PLAT_JOYPAD_SYSTEM {
    uint32_t nMagic;
};

// Valid only while it is listed in s_Devices and carries DEVICE_MAGIC. It is zero-filled at
// creation, so it starts unacquired with no dead zone.
struct PLAT_JOYPAD {
    uint32_t nMagic;
    SDL_Joystick* pJoystick;  // null after the controller was unplugged and not found again
    // nInstance is replaced when Acquire opens a replacement controller; the GUID keeps the kind
    // first opened.
    PLAT_JOYPAD_INSTANCE_TYPE Instance;
    // Set by Acquire and cleared by Unacquire or by P_CheckAttached once the controller is gone;
    // Poll and GetState require it.
    bool bAcquired;
    PLAT_HWND hWnd;
    uint32_t nCoopFlags;
    int32_t nDeadZone;
    // nRangeMin stays below nRangeMax; the range is 0..65535 from creation.
    int32_t nRangeMin;
    int32_t nRangeMax;
};

namespace {

constexpr uint32_t SYSTEM_MAGIC = 0x4A535953u;  // "JSYS"
constexpr uint32_t DEVICE_MAGIC = 0x4A444556u;  // "JDEV"

// Live handles. The P_Is* checks test membership here before reading the magic, so an erased
// handle is rejected without being dereferenced.
std::set<PLAT_JOYPAD_SYSTEM*> s_Systems;
std::set<PLAT_JOYPAD*> s_Devices;

struct VIRTUAL_ENTRY {
    SDL_Joystick* pJoystick;  // our own open handle, which sets the values
    bool bAttached;
};
// Indexed by the numbers AttachVirtual returns. Detached entries stay in place so the other
// numbers don't shift, until none is attached.
std::vector<VIRTUAL_ENTRY> s_aVirtual;
bool s_bVirtualHold = false;  // the virtual controllers keep SDL's joystick support started

bool P_StartJoysticks() {
    // Joypads are read while the window is in the background too (the cooperative level decides nothing here).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Keeps SDL from installing its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL counts subsystem starts, so each success here must be matched by exactly one
    // P_StopJoysticks.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // Devices are read by polling: no joystick events pile up in the window system's queue, which the
    // message pump would only throw away.
    SDL_JoystickEventState(SDL_IGNORE);
    return true;
}

void P_StopJoysticks() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

bool P_IsSystem(PLAT_HJOYSYSTEM h) { return h && s_Systems.count(h) && h->nMagic == SYSTEM_MAGIC; }
bool P_IsDevice(PLAT_HJOYPAD h) { return h && s_Devices.count(h) && h->nMagic == DEVICE_MAGIC; }

void P_CopyName(char* szDest, const char* szSource) {
    szDest[0] = 0;
    if (!szSource) return;
    // At most 259 characters, which leaves room for the terminator in the 260-byte name fields.
    const size_t nLength = strnlen(szSource, 259);
    memcpy(szDest, szSource, nLength);
    szDest[nLength] = 0;
}

// The instance name is a copy of the product name; a controller that reports no name is called
// "Joystick".
void P_FillInstance(int nIndex, PLAT_JOYPAD_INSTANCE_TYPE* pInstance) {
    memset(pInstance, 0, sizeof(*pInstance));
    pInstance->nInstance = SDL_JoystickGetDeviceInstanceID(nIndex);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(nIndex);
    memcpy(pInstance->aGuid, guid.data, sizeof(pInstance->aGuid));
    const char* szName = SDL_JoystickNameForIndex(nIndex);
    P_CopyName(pInstance->szProductName, szName ? szName : "Joystick");
    P_CopyName(pInstance->szInstanceName, pInstance->szProductName);
}

// Device indexes shift as controllers come and go, so the stable instance id is mapped back to the
// current index; -1 once it is detached.
int P_IndexOfInstance(int32_t nInstance) {
    int nCount = SDL_NumJoysticks();
    for (int i = 0; i < nCount; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == nInstance) return i;
    return -1;
}

// Devices that lost their controller (null pJoystick) hold nothing, so a replugged controller can
// be claimed by any of them.
bool P_InstanceInUse(int32_t nInstance, const PLAT_JOYPAD* pExcept) {
    for (const PLAT_JOYPAD* p : s_Devices)
        if (p != pExcept && p->pJoystick && p->Instance.nInstance == nInstance) return true;
    return false;
}

// An attached controller of the same kind that no other device holds; -1 when there is none.
int P_FindReplacement(const PLAT_JOYPAD* pDevice) {
    int nCount = SDL_NumJoysticks();
    for (int i = 0; i < nCount; ++i) {
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
        // Matches only the kind by GUID, so one of two identical controllers can take the other's
        // place; the first free one in index order wins.
        if (memcmp(guid.data, pDevice->Instance.aGuid, sizeof(pDevice->Instance.aGuid)) != 0) continue;
        if (P_InstanceInUse(SDL_JoystickGetDeviceInstanceID(i), pDevice)) continue;
        return i;
    }
    return -1;
}

// Controller units to the device's range and dead zone.
int32_t P_ScaleAxis(const PLAT_JOYPAD* p, int nRaw) {
    // Done in 64 bits, so (nMax - nMin) * 65535 fits for any int32 range.
    const int64_t nMin = p->nRangeMin, nMax = p->nRangeMax;
    if (p->nDeadZone > 0) {
        // The dead zone is a fraction of the half axis on the raw value's side. With 1000 (10%),
        // raw 3000 gives 3000*10000 = 30,000,000, which is below 1000*32767 = 32,767,000, so the
        // result is the centre: 32768 for 0..65535.
        const int64_t nHalf = nRaw < 0 ? 32768 : 32767;
        if (std::abs(static_cast<int64_t>(nRaw)) * PLAT_JOY_DEADZONE_MAX < p->nDeadZone * nHalf)
            return static_cast<int32_t>(nMin + (nMax - nMin + 1) / 2);
    }
    // Linear map of the shifted value: raw -32768 gives nMin, 32767 gives nMax, and 0 gives
    // 32768*65535/65535 = 32768 in the default range.
    const int64_t nUnit = static_cast<int64_t>(nRaw) + 32768;  // 0..65535
    return static_cast<int32_t>(nMin + (nUnit * (nMax - nMin)) / 65535);
}

// Maps SDL hat bit combinations to hundredths of a degree clockwise from up. Centred, and any
// combination not listed, gives PLAT_JOY_POV_CENTERED.
uint32_t P_HatToPov(uint8_t nHat) {
    switch (nHat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return PLAT_JOY_POV_CENTERED;
    }
}

// The device's controller is still there; false (and no longer acquired) when it was unplugged.
bool P_CheckAttached(PLAT_JOYPAD* p) {
    // Reflects SDL's state as of the last SDL_JoystickUpdate, which Acquire and Poll run before
    // calling this.
    if (p->pJoystick && SDL_JoystickGetAttached(p->pJoystick)) return true;
    p->bAcquired = false;
    return false;
}

}  // namespace

// ----- System -----

int32_t G_PlatJoypadCreateSystem(PLAT_HJOYSYSTEM* phSystem) {
    if (!phSystem) return PLAT_JOY_INVALIDPARAM;
    *phSystem = nullptr;
    // The object only records that the subsystem was started, so it is deleted again if the start
    // fails.
    PLAT_JOYPAD_SYSTEM* p = new (std::nothrow) PLAT_JOYPAD_SYSTEM{SYSTEM_MAGIC};
    if (!p) return PLAT_JOY_OUTOFMEMORY;
    if (!P_StartJoysticks()) {
        delete p;
        return PLAT_JOY_FAILED;
    }
    s_Systems.insert(p);
    *phSystem = p;
    return PLAT_JOY_OK;
}

void G_PlatJoypadReleaseSystem(PLAT_HJOYSYSTEM hSystem) {
    if (!P_IsSystem(hSystem)) return;
    s_Systems.erase(hSystem);
    hSystem->nMagic = 0;
    delete hSystem;
    P_StopJoysticks();
}

int32_t G_PlatJoypadEnumDevices(PLAT_HJOYSYSTEM hSystem, PLAT_JOYPAD_ENUM_CALLBACK pfnCallback, void* pContext) {
    if (!P_IsSystem(hSystem) || !pfnCallback) return PLAT_JOY_INVALIDPARAM;
    // Joystick events are ignored (see P_StartJoysticks), so SDL's device list is refreshed only
    // by this explicit update.
    SDL_JoystickUpdate();  // take in controllers plugged in or out since the last look
    // The list is taken first: the callback may open devices, which must not shift what it walks.
    std::vector<PLAT_JOYPAD_INSTANCE_TYPE> aFound;
    int nCount = SDL_NumJoysticks();
    for (int i = 0; i < nCount; ++i) {
        PLAT_JOYPAD_INSTANCE_TYPE inst;
        P_FillInstance(i, &inst);
        aFound.push_back(inst);
    }
    for (const PLAT_JOYPAD_INSTANCE_TYPE& inst : aFound)
        if (pfnCallback(&inst, pContext) == PLAT_JOY_ENUM_STOP) break;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadCreateDevice(PLAT_HJOYSYSTEM hSystem, const PLAT_JOYPAD_INSTANCE_TYPE* pInstance,
                                 PLAT_HJOYPAD* phDevice) {
    if (phDevice) *phDevice = nullptr;
    if (!P_IsSystem(hSystem) || !pInstance || !phDevice) return PLAT_JOY_INVALIDPARAM;
    // Looked up by instance id rather than a stored index, so a controller unplugged since
    // enumeration gives PLAT_JOY_UNPLUGGED.
    int nIndex = P_IndexOfInstance(pInstance->nInstance);
    if (nIndex < 0) return PLAT_JOY_UNPLUGGED;
    PLAT_JOYPAD* p = new (std::nothrow) PLAT_JOYPAD{};
    if (!p) return PLAT_JOY_OUTOFMEMORY;
    p->pJoystick = SDL_JoystickOpen(nIndex);
    if (!p->pJoystick) {
        delete p;
        return PLAT_JOY_FAILED;
    }
    // The magic is set only after the open succeeded, just before the device is registered and
    // handed out.
    p->nMagic = DEVICE_MAGIC;
    P_FillInstance(nIndex, &p->Instance);
    p->nRangeMin = 0;
    p->nRangeMax = 65535;
    s_Devices.insert(p);
    *phDevice = p;
    return PLAT_JOY_OK;
}

// ----- Devices -----

void G_PlatJoypadRelease(PLAT_HJOYPAD hDevice) {
    if (!P_IsDevice(hDevice)) return;
    s_Devices.erase(hDevice);
    if (hDevice->pJoystick) SDL_JoystickClose(hDevice->pJoystick);
    hDevice->nMagic = 0;
    delete hDevice;
}

int32_t G_PlatJoypadSetCooperativeLevel(PLAT_HJOYPAD hDevice, PLAT_HWND hWnd, uint32_t nFlags) {
    if (!P_IsDevice(hDevice)) return PLAT_JOY_INVALIDPARAM;
    const bool bExcl = nFlags & PLAT_JOY_EXCLUSIVE, bShared = nFlags & PLAT_JOY_NONEXCLUSIVE;
    const bool bFore = nFlags & PLAT_JOY_FOREGROUND, bBack = nFlags & PLAT_JOY_BACKGROUND;
    // Exactly one flag of each pair is needed. 0x05 (exclusive, foreground) passes; 0x03 (both
    // exclusivities) and 0x04 (none) are rejected.
    if (bExcl == bShared || bFore == bBack) return PLAT_JOY_INVALIDPARAM;
    if (!G_PlatIsWindow(hWnd)) return PLAT_JOY_INVALIDPARAM;
    hDevice->hWnd = hWnd;
    hDevice->nCoopFlags = nFlags;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadAcquire(PLAT_HJOYPAD hDevice) {
    if (!P_IsDevice(hDevice)) return PLAT_JOY_INVALIDPARAM;
    // Refreshes SDL's attached state so an unplug since the last poll is seen here.
    SDL_JoystickUpdate();
    if (P_CheckAttached(hDevice)) {
        if (hDevice->bAcquired) return PLAT_JOY_NOEFFECT;
        hDevice->bAcquired = true;
        return PLAT_JOY_OK;
    }
    // Unplugged: the same kind of controller plugged in again takes the device's place.
    if (hDevice->pJoystick) {
        // The stale handle is closed and nulled, so P_InstanceInUse and P_CheckAttached treat the
        // device as holding nothing even when no replacement turns up.
        SDL_JoystickClose(hDevice->pJoystick);
        hDevice->pJoystick = nullptr;
    }
    int nIndex = P_FindReplacement(hDevice);
    if (nIndex < 0) return PLAT_JOY_UNPLUGGED;
    hDevice->pJoystick = SDL_JoystickOpen(nIndex);
    if (!hDevice->pJoystick) return PLAT_JOY_UNPLUGGED;
    // The new attachment has a new instance id. Only that id changes, so later replacements still
    // look for the same kind.
    hDevice->Instance.nInstance = SDL_JoystickInstanceID(hDevice->pJoystick);
    hDevice->bAcquired = true;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadUnacquire(PLAT_HJOYPAD hDevice) {
    if (!P_IsDevice(hDevice)) return PLAT_JOY_INVALIDPARAM;
    if (!hDevice->bAcquired) return PLAT_JOY_NOEFFECT;
    hDevice->bAcquired = false;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadPoll(PLAT_HJOYPAD hDevice) {
    if (!P_IsDevice(hDevice)) return PLAT_JOY_INVALIDPARAM;
    // Checked before updating, so an unacquired device does no SDL work here.
    if (!hDevice->bAcquired) return PLAT_JOY_NOTACQUIRED;
    SDL_JoystickUpdate();
    return P_CheckAttached(hDevice) ? PLAT_JOY_OK : PLAT_JOY_INPUTLOST;
}

int32_t G_PlatJoypadGetState(PLAT_HJOYPAD hDevice, PLAT_JOYSTATE_TYPE* pState) {
    if (!P_IsDevice(hDevice) || !pState) return PLAT_JOY_INVALIDPARAM;
    if (!hDevice->bAcquired) return PLAT_JOY_NOTACQUIRED;
    // Uses the attached state from the last update (Poll or Acquire); no fresh update is made
    // here.
    if (!P_CheckAttached(hDevice)) return PLAT_JOY_INPUTLOST;
    SDL_Joystick* j = hDevice->pJoystick;
    PLAT_JOYSTATE_TYPE s;
    // Zeroing means axes the controller lacks read 0, not the centre, and buttons beyond its count
    // read released.
    memset(&s, 0, sizeof(s));
    // SDL axes 0..7 go to X, Y, Z, Rx, Ry, Rz and the two sliders in that order; further axes are
    // not read.
    int32_t* aAxes[PLAT_JOY_AXES] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
    const int nAxes = std::min(SDL_JoystickNumAxes(j), PLAT_JOY_AXES);
    for (int i = 0; i < nAxes; ++i) *aAxes[i] = P_ScaleAxis(hDevice, SDL_JoystickGetAxis(j, i));
    for (int i = 0; i < PLAT_JOY_POVS; ++i)
        s.rgdwPOV[i] = i < SDL_JoystickNumHats(j) ? P_HatToPov(SDL_JoystickGetHat(j, i)) : PLAT_JOY_POV_CENTERED;
    const int nButtons = std::min(SDL_JoystickNumButtons(j), PLAT_JOY_BUTTONS);
    for (int i = 0; i < nButtons; ++i) s.rgbButtons[i] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
    *pState = s;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadGetCapabilities(PLAT_HJOYPAD hDevice, PLAT_JOYPAD_CAPS_TYPE* pCaps) {
    if (!P_IsDevice(hDevice) || !pCaps) return PLAT_JOY_INVALIDPARAM;
    // Needs an open controller but no acquisition. The counts are SDL's own and may exceed what
    // GetState reads; SDL's negative error results become 0.
    if (!hDevice->pJoystick) return PLAT_JOY_UNPLUGGED;
    SDL_Joystick* j = hDevice->pJoystick;
    pCaps->nAxes = static_cast<uint32_t>(std::max(SDL_JoystickNumAxes(j), 0));
    pCaps->nButtons = static_cast<uint32_t>(std::max(SDL_JoystickNumButtons(j), 0));
    pCaps->nPOVs = static_cast<uint32_t>(std::max(SDL_JoystickNumHats(j), 0));
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadGetDeviceInfo(PLAT_HJOYPAD hDevice, PLAT_JOYPAD_INSTANCE_TYPE* pInstance) {
    if (!P_IsDevice(hDevice) || !pInstance) return PLAT_JOY_INVALIDPARAM;
    *pInstance = hDevice->Instance;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadSetDeadZone(PLAT_HJOYPAD hDevice, int32_t nDeadZone) {
    if (!P_IsDevice(hDevice) || nDeadZone < 0 || nDeadZone > PLAT_JOY_DEADZONE_MAX) return PLAT_JOY_INVALIDPARAM;
    hDevice->nDeadZone = nDeadZone;
    return PLAT_JOY_OK;
}

int32_t G_PlatJoypadSetRange(PLAT_HJOYPAD hDevice, int32_t nMin, int32_t nMax) {
    // An equal or reversed pair is rejected; any int32 pair with nMin < nMax is accepted.
    if (!P_IsDevice(hDevice) || nMin >= nMax) return PLAT_JOY_INVALIDPARAM;
    hDevice->nRangeMin = nMin;
    hDevice->nRangeMax = nMax;
    return PLAT_JOY_OK;
}

// ----- Virtual controllers -----

namespace {

// Null for an out-of-range number or a detached entry, so the setters fail instead of using a
// closed joystick.
SDL_Joystick* P_Virtual(int nVirtual) {
    if (nVirtual < 0 || nVirtual >= static_cast<int>(s_aVirtual.size()) || !s_aVirtual[nVirtual].bAttached)
        return nullptr;
    return s_aVirtual[nVirtual].pJoystick;
}

// Acts only once every entry is detached: it empties the table, so handle numbers restart at 0,
// and undoes the start held for virtual controllers.
void P_ReleaseVirtualHold() {
    for (const VIRTUAL_ENTRY& v : s_aVirtual)
        if (v.bAttached) return;
    s_aVirtual.clear();
    if (s_bVirtualHold) {
        s_bVirtualHold = false;
        P_StopJoysticks();
    }
}

}  // namespace

int G_PlatJoypadAttachVirtual(int nAxes, int nButtons, int nHats, const char* szName) {
    // Limits are checked before any SDL work: at most 16 axes, 64 buttons and 8 hats.
    if (nAxes < 0 || nButtons < 0 || nHats < 0 || nAxes > 16 || nButtons > 64 || nHats > 8) return -1;
    // One subsystem start covers all virtual controllers and lasts until the last one is detached.
    if (!s_bVirtualHold) {
        if (!P_StartJoysticks()) return -1;
        s_bVirtualHold = true;
    }
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(nAxes);
    desc.nbuttons = static_cast<Uint16>(nButtons);
    desc.nhats = static_cast<Uint16>(nHats);
    desc.name = szName;
    int nIndex = SDL_JoystickAttachVirtualEx(&desc);
    // The new controller is opened at once because the value setters work through this handle.
    SDL_Joystick* j = nIndex >= 0 ? SDL_JoystickOpen(nIndex) : nullptr;
    if (!j) {
        // A controller attached but not opened is detached again, and the hold is dropped if
        // nothing else is attached.
        if (nIndex >= 0) SDL_JoystickDetachVirtual(nIndex);
        P_ReleaseVirtualHold();
        return -1;
    }
    s_aVirtual.push_back({j, true});
    return static_cast<int>(s_aVirtual.size()) - 1;
}

bool G_PlatJoypadSetVirtualAxis(int nVirtual, int nAxis, int16_t nValue) {
    SDL_Joystick* j = P_Virtual(nVirtual);
    return j && SDL_JoystickSetVirtualAxis(j, nAxis, nValue) == 0;
}

bool G_PlatJoypadSetVirtualButton(int nVirtual, int nButton, bool bDown) {
    SDL_Joystick* j = P_Virtual(nVirtual);
    return j && SDL_JoystickSetVirtualButton(j, nButton, bDown ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool G_PlatJoypadSetVirtualHat(int nVirtual, int nHat, uint8_t nHatBits) {
    SDL_Joystick* j = P_Virtual(nVirtual);
    return j && SDL_JoystickSetVirtualHat(j, nHat, nHatBits) == 0;
}

bool G_PlatJoypadDetachVirtual(int nVirtual) {
    SDL_Joystick* j = P_Virtual(nVirtual);
    if (!j) return false;
    // Detaching takes a device index, found from the handle's instance id because indexes shift.
    int nIndex = P_IndexOfInstance(SDL_JoystickInstanceID(j));
    bool bDone = nIndex >= 0 && SDL_JoystickDetachVirtual(nIndex) == 0;
    // The handle is closed and the entry marked detached even when the detach failed; the result
    // reports only the detach.
    SDL_JoystickClose(j);
    s_aVirtual[nVirtual].bAttached = false;
    s_aVirtual[nVirtual].pJoystick = nullptr;
    P_ReleaseVirtualHold();
    return bDone;
}
