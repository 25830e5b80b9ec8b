// Joypads of the platform layer: the game controllers SDL sees as joysticks, offered through a small joypad
// interface. A joypad system enumerates the attached devices and creates device objects; a device is
// acquired before its state can be read, is polled, and reports its state as one fixed record: eight axis
// values (0..65535 by default, the centre at 32768), four point-of-view hats in hundredths of a degree
// clockwise from north (0xFFFFFFFF when centred) and 32 buttons (0x80 while pressed). A device whose
// controller was unplugged loses its acquisition; acquiring it again finds the controller when it has come
// back (same identity), else reports it unplugged. Main thread only.
#ifndef PLAT_JOYPAD_H
#define PLAT_JOYPAD_H

#include <cstdint>

#include "platform/plat_message.h"

// Results of the joypad operations. Success values are 0 and above.
enum PLAT_JOY_RESULT_ENUM : int32_t {
    PLAT_JOY_OK = 0,
    PLAT_JOY_NOEFFECT = 1,        // succeeded with nothing to do
    PLAT_JOY_FAILED = -1,         // the window system refused (or no joypad support)
    PLAT_JOY_OUTOFMEMORY = -2,
    PLAT_JOY_INVALIDPARAM = -3,
    PLAT_JOY_NOTACQUIRED = -4,    // the device must be acquired first
    PLAT_JOY_INPUTLOST = -5,      // the device was lost (unplugged) since it was acquired
    PLAT_JOY_UNPLUGGED = -6,      // acquiring found no attached controller for the device
};
inline bool PLAT_JOY_SUCCEEDED(int32_t n) { return n >= 0; }

// Enumeration callback results.
constexpr int PLAT_JOY_ENUM_STOP = 0;
constexpr int PLAT_JOY_ENUM_CONTINUE = 1;

// Cooperative levels (the flags are kept; input is shared with other programs in any case).
constexpr uint32_t PLAT_JOY_EXCLUSIVE = 0x01;
constexpr uint32_t PLAT_JOY_NONEXCLUSIVE = 0x02;
constexpr uint32_t PLAT_JOY_FOREGROUND = 0x04;
constexpr uint32_t PLAT_JOY_BACKGROUND = 0x08;

constexpr uint32_t PLAT_JOY_POV_CENTERED = 0xFFFFFFFFu;
constexpr int PLAT_JOY_AXES = 8;
constexpr int PLAT_JOY_POVS = 4;
constexpr int PLAT_JOY_BUTTONS = 32;
constexpr int32_t PLAT_JOY_DEADZONE_MAX = 10000;

// One read of a device's state (80 bytes).
struct PLAT_JOYSTATE_TYPE {
    int32_t lX;
    int32_t lY;
    int32_t lZ;
    int32_t lRx;
    int32_t lRy;
    int32_t lRz;
    int32_t rglSlider[2];
    uint32_t rgdwPOV[PLAT_JOY_POVS];
    uint8_t rgbButtons[PLAT_JOY_BUTTONS];
};
static_assert(sizeof(PLAT_JOYSTATE_TYPE) == 80, "joypad state record is 80 bytes");

// An attached device as the enumeration reports it.
struct PLAT_JOYPAD_INSTANCE_TYPE {
    int32_t nInstance;       // identity of this attachment (a new one each time a controller is plugged in)
    uint8_t aGuid[16];       // identity of the kind of controller (the same after unplugging and plugging in)
    char szInstanceName[260];
    char szProductName[260];
};

// What a device has: its numbers of axes, buttons and hats as the controller reports them.
struct PLAT_JOYPAD_CAPS_TYPE {
    uint32_t nAxes;
    uint32_t nButtons;
    uint32_t nPOVs;
};

struct PLAT_JOYPAD_SYSTEM;
typedef PLAT_JOYPAD_SYSTEM* PLAT_HJOYSYSTEM;
struct PLAT_JOYPAD;
typedef PLAT_JOYPAD* PLAT_HJOYPAD;

typedef int (*PLAT_JOYPAD_ENUM_CALLBACK)(const PLAT_JOYPAD_INSTANCE_TYPE* pInstance, void* pContext);

// The joypad system (starts SDL's joystick support; each system holds it until released).
VXC_API int32_t G_PlatJoypadCreateSystem(PLAT_HJOYSYSTEM* phSystem);
VXC_API void G_PlatJoypadReleaseSystem(PLAT_HJOYSYSTEM hSystem);
// Calls the callback for every attached controller in turn until it returns PLAT_JOY_ENUM_STOP.
VXC_API int32_t G_PlatJoypadEnumDevices(PLAT_HJOYSYSTEM hSystem, PLAT_JOYPAD_ENUM_CALLBACK pfnCallback, void* pContext);
// Opens the enumerated controller as a device (not yet acquired); PLAT_JOY_UNPLUGGED when it has gone.
VXC_API int32_t G_PlatJoypadCreateDevice(PLAT_HJOYSYSTEM hSystem, const PLAT_JOYPAD_INSTANCE_TYPE* pInstance,
                                         PLAT_HJOYPAD* phDevice);

// Devices. A null or released handle gives PLAT_JOY_INVALIDPARAM.
VXC_API void G_PlatJoypadRelease(PLAT_HJOYPAD hDevice);
// The window must exist; the flags need one of exclusive/non-exclusive and one of foreground/background.
VXC_API int32_t G_PlatJoypadSetCooperativeLevel(PLAT_HJOYPAD hDevice, PLAT_HWND hWnd, uint32_t nFlags);
VXC_API int32_t G_PlatJoypadAcquire(PLAT_HJOYPAD hDevice);  // PLAT_JOY_NOEFFECT when already acquired
VXC_API int32_t G_PlatJoypadUnacquire(PLAT_HJOYPAD hDevice);
// Takes the controller's latest values; PLAT_JOY_INPUTLOST (and no longer acquired) once it was unplugged.
VXC_API int32_t G_PlatJoypadPoll(PLAT_HJOYPAD hDevice);
VXC_API int32_t G_PlatJoypadGetState(PLAT_HJOYPAD hDevice, PLAT_JOYSTATE_TYPE* pState);
VXC_API int32_t G_PlatJoypadGetCapabilities(PLAT_HJOYPAD hDevice, PLAT_JOYPAD_CAPS_TYPE* pCaps);
VXC_API int32_t G_PlatJoypadGetDeviceInfo(PLAT_HJOYPAD hDevice, PLAT_JOYPAD_INSTANCE_TYPE* pInstance);
// Dead zone 0..10000 (hundredths of a percent of each half axis, read as the centre value) and axis range
// (minimum below maximum) of all axes of the device.
VXC_API int32_t G_PlatJoypadSetDeadZone(PLAT_HJOYPAD hDevice, int32_t nDeadZone);
VXC_API int32_t G_PlatJoypadSetRange(PLAT_HJOYPAD hDevice, int32_t nMin, int32_t nMax);

// Virtual controllers (for automation and tests): attaches one with the given numbers of axes (at most 8 are
// read), buttons and hats and a product name (null: "Virtual Joystick") and returns its handle number (-1 on
// failure); the values are set with the
// controller's own units (axes -32768..32767, hats as PLAT_JOY_HAT_* bits, buttons pressed or not) and seen
// by the devices at their next poll. Detaching is unplugging.
constexpr uint8_t PLAT_JOY_HAT_CENTERED = 0x00;
constexpr uint8_t PLAT_JOY_HAT_UP = 0x01;
constexpr uint8_t PLAT_JOY_HAT_RIGHT = 0x02;
constexpr uint8_t PLAT_JOY_HAT_DOWN = 0x04;
constexpr uint8_t PLAT_JOY_HAT_LEFT = 0x08;
VXC_API int G_PlatJoypadAttachVirtual(int nAxes, int nButtons, int nHats, const char* szName);
VXC_API bool G_PlatJoypadSetVirtualAxis(int nVirtual, int nAxis, int16_t nValue);
VXC_API bool G_PlatJoypadSetVirtualButton(int nVirtual, int nButton, bool bDown);
VXC_API bool G_PlatJoypadSetVirtualHat(int nVirtual, int nHat, uint8_t nHatBits);
VXC_API bool G_PlatJoypadDetachVirtual(int nVirtual);

#endif
