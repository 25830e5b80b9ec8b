// Joypads of the input object: every attached controller is opened when the input starts, and the active
// one's axes, hats and buttons become 76 on/off joypad codes at each poll.
#include <cstring>

#include "core/vxc_memory.h"
#include "engine/input/vx_input.h"

namespace {

// The enumeration reaches the input object through this state.
struct ENUM_STATE_TYPE {
    CInput* pInput;
    int nMode;  // ENUMJOYPAD_MODE_ENUM
    int nCount;
};
ENUM_STATE_TYPE s_Enum = {nullptr, ENUMJOYPAD_MODE_COUNT, 0};

// What the active controller has, read once for each change of the active device.
PLAT_JOYPAD_CAPS_TYPE s_Caps = {0, 0, 0};
int s_nCapsDevice = -1;

// The product name of the active joypad, kept for the index it was read for.
PLAT_JOYPAD_INSTANCE_TYPE s_IdInfo;
int s_nIdDevice = -1;

constexpr int kAcquireAttempts = 3;

int32_t P_AxisValue(const PLAT_JOYSTATE_TYPE& s, int k) {
    switch (k) {
        case 0: return s.lX;
        case 1: return s.lY;
        case 2: return s.lZ;
        case 3: return s.lRx;
        case 4: return s.lRy;
        case 5: return s.lRz;
        case 6: return s.rglSlider[0];
        default: return s.rglSlider[1];
    }
}

// Acquires a device again after a failed poll; while it reports the input lost, a few more times.
int32_t P_Reacquire(PLAT_HJOYPAD hDevice, int32_t nPollResult) {
    int32_t nResult = G_PlatJoypadAcquire(hDevice);
    for (int i = 0; !PLAT_JOY_SUCCEEDED(nResult) && nPollResult == PLAT_JOY_INPUTLOST && nResult == PLAT_JOY_INPUTLOST &&
                    i < kAcquireAttempts;
         ++i)
        nResult = G_PlatJoypadAcquire(hDevice);
    return nResult;
}

bool P_PovCentred(uint32_t v) { return v == PLAT_JOY_POV_CENTERED || v == 65535; }

}  // namespace

// ----- Enumeration state -----

void G_EnumJoypad_SetAPI(CInput* pInput) { s_Enum.pInput = pInput; }
CInput* G_EnumJoypad_GetAPI() { return s_Enum.pInput; }
void G_EnumJoypad_SetMode(int nMode) {
    s_Enum.nMode = nMode;
    s_Enum.nCount = 0;
}
int G_EnumJoypad_GetMode() { return s_Enum.nMode; }
void G_EnumJoypad_SetCount(int nCount) { s_Enum.nCount = nCount; }
int G_EnumJoypad_GetCount() { return s_Enum.nCount; }

int GC_EnumJoypads(const PLAT_JOYPAD_INSTANCE_TYPE* pInstance, void* /*pContext*/) {
    CInput* pInput = s_Enum.pInput;
    if (!pInput || !pInstance) return PLAT_JOY_ENUM_STOP;
    if (s_Enum.nMode == ENUMJOYPAD_MODE_CREATE) {
        const int n = s_Enum.nCount;
        // A controller plugged in since the count has no slot.
        if (n >= pInput->Joypad_GetCount()) return PLAT_JOY_ENUM_STOP;
        PLAT_HJOYPAD* pSlot = pInput->GetDevicePtr(n);
        if (!pSlot) return PLAT_JOY_ENUM_STOP;
        if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadCreateDevice(pInput->GetDirectInput(), pInstance, pSlot)))
            return PLAT_JOY_ENUM_STOP;
    }
    ++s_Enum.nCount;
    return PLAT_JOY_ENUM_CONTINUE;
}

// ----- Set-up and shut-down -----

void CInput::M_ClearJoypadPart() {
    M_hJoypadSystem = nullptr;
    M_pDevices = nullptr;
    M_pCalibration = nullptr;
    memset(&M_JoyState, 0, sizeof(M_JoyState));
    M_bJoypadsReady = false;
    M_nJoypadCount = 0;
    M_nActiveDevice = 0;
    memset(M_aJoypadPrevious, 0, sizeof(M_aJoypadPrevious));
    memset(M_aJoypadCurrent, 0, sizeof(M_aJoypadCurrent));
}

// Undoes a set-up that failed part way: the devices made so far, the arrays and the joypad system go.
void CInput::M_JoypadFail() {
    if (M_pDevices) {
        for (int i = 0; i <= M_nJoypadCount; ++i)
            if (M_pDevices[i]) G_PlatJoypadRelease(M_pDevices[i]);
    }
    G_GetMemoryManager()->Free(M_pDevices);
    G_GetMemoryManager()->Free(M_pCalibration);
    G_PlatJoypadReleaseSystem(M_hJoypadSystem);
    M_ClearJoypadPart();
}

int CInput::M_Joypad_Init() {
    if (M_bJoypadsReady) return VXC_RESULT_ALREADY_INITIALIZED;
    if (!M_hWnd) return VXC_RESULT_BAD_PARAMS;
    // The enumeration creates its devices in the slots of the object it names: the set-up of any other
    // object (a copy, say) would overwrite that one's devices, so it finds no joypads.
    if (G_EnumJoypad_GetAPI() != this) return VX_RESULT_NO_JOYPADS;
    // The caches belong to the devices of an earlier set-up.
    s_nCapsDevice = -1;
    s_nIdDevice = -1;
    const int32_t nCreate = G_PlatJoypadCreateSystem(&M_hJoypadSystem);
    if (!PLAT_JOY_SUCCEEDED(nCreate)) {
        M_hJoypadSystem = nullptr;
        return nCreate == PLAT_JOY_OUTOFMEMORY ? VXC_RESULT_OUT_OF_MEMORY : VXC_RESULT_FAILED;
    }
    G_EnumJoypad_SetMode(ENUMJOYPAD_MODE_COUNT);
    if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadEnumDevices(M_hJoypadSystem, GC_EnumJoypads, nullptr))) {
        M_JoypadFail();
        return VXC_RESULT_FAILED;
    }
    const int nCount = G_EnumJoypad_GetCount();
    if (nCount <= 0) {
        M_JoypadFail();
        return VX_RESULT_NO_JOYPADS;
    }
    CMemoryManager* pMemory = G_GetMemoryManager();
    M_pDevices = static_cast<PLAT_HJOYPAD*>(pMemory->AllocArray(sizeof(PLAT_HJOYPAD), nCount + 1));
    M_pCalibration = static_cast<VX_JOYPAD_CALIBRATION_TYPE*>(
        pMemory->AllocArray(sizeof(VX_JOYPAD_CALIBRATION_TYPE), nCount + 1));
    if (!M_pDevices || !M_pCalibration) {
        M_JoypadFail();
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    M_nJoypadCount = nCount;
    G_EnumJoypad_SetMode(ENUMJOYPAD_MODE_CREATE);
    if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadEnumDevices(M_hJoypadSystem, GC_EnumJoypads, nullptr))) {
        M_JoypadFail();
        return VXC_RESULT_FAILED;
    }
    for (int i = 0; i < nCount; ++i) {
        PLAT_HJOYPAD hDevice = M_pDevices[i];
        if (!hDevice) {
            M_JoypadFail();
            return VXC_RESULT_FAILED;
        }
        if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadSetCooperativeLevel(hDevice, M_hWnd, PLAT_JOY_EXCLUSIVE | PLAT_JOY_FOREGROUND)) &&
            !PLAT_JOY_SUCCEEDED(G_PlatJoypadSetCooperativeLevel(hDevice, M_hWnd, PLAT_JOY_NONEXCLUSIVE | PLAT_JOY_BACKGROUND))) {
            M_JoypadFail();
            return VXC_RESULT_FAILED;
        }
        int32_t nResult = G_PlatJoypadPoll(hDevice);
        for (int nTry = 0; !PLAT_JOY_SUCCEEDED(nResult) && nTry < kAcquireAttempts; ++nTry) {
            P_Reacquire(hDevice, nResult);
            nResult = G_PlatJoypadPoll(hDevice);
        }
        VX_JOYPAD_CALIBRATION_TYPE& cal = M_pCalibration[i];
        if (!PLAT_JOY_SUCCEEDED(nResult) || !PLAT_JOY_SUCCEEDED(G_PlatJoypadGetState(hDevice, &cal.Rest))) {
            M_JoypadFail();
            return VXC_RESULT_FAILED;
        }
        for (int k = 0; k < PLAT_JOY_AXES; ++k) {
            const int32_t nRest = P_AxisValue(cal.Rest, k);
            cal.aThreshold[k] = nRest > 0 ? nRest / 2 : 0;
        }
    }
    M_bJoypadsReady = true;
    return VXC_RESULT_OK;
}

void CInput::M_Joypad_Shutdown() {
    if (!M_bJoypadsReady) return;
    for (int i = 0; i <= M_nJoypadCount; ++i) {
        if (!M_pDevices[i]) continue;
        G_PlatJoypadUnacquire(M_pDevices[i]);
        G_PlatJoypadRelease(M_pDevices[i]);
        M_pDevices[i] = nullptr;
    }
    G_GetMemoryManager()->Free(M_pDevices);
    G_GetMemoryManager()->Free(M_pCalibration);
    M_pDevices = nullptr;
    M_pCalibration = nullptr;
    G_PlatJoypadReleaseSystem(M_hJoypadSystem);
    M_hJoypadSystem = nullptr;
    M_bJoypadsReady = false;
    M_nJoypadCount = 0;
    M_nActiveDevice = 0;  // the next set-up may find fewer joypads
    s_nCapsDevice = -1;
    s_nIdDevice = -1;
}

// ----- Queries -----

PLAT_HJOYPAD CInput::GetDevice(int i) const {
    if (!M_pDevices || i < 0 || i > M_nJoypadCount) return nullptr;
    return M_pDevices[i];
}

PLAT_HJOYPAD* CInput::GetDevicePtr(int i) {
    if (!M_pDevices || i < 0 || i > M_nJoypadCount) return nullptr;
    return &M_pDevices[i];
}

bool CInput::GetJoypadState(int nCode) const {
    if (!M_bJoypadsReady || !M_pDevices || !M_pDevices[M_nActiveDevice] || nCode < 0 ||
        nCode >= VX_INPUT_JOYPAD_STATES)
        return false;
    return M_aJoypadCurrent[nCode] != 0;
}

int CInput::GetJoypadAxis(int n) const {
    if (!M_bJoypadsReady || !M_pDevices || !M_pDevices[M_nActiveDevice] || n < 0 || n >= 12) return 0;
    if (n < PLAT_JOY_AXES) return P_AxisValue(M_JoyState, n);
    return static_cast<int>(M_JoyState.rgdwPOV[n - PLAT_JOY_AXES]);
}

void CInput::ClearJoypad() {
    memset(&M_JoyState, 0, sizeof(M_JoyState));
    M_ForgetDropped(VX_INPUT_EVENT_JOYPADDOWN, VX_INPUT_EVENT_JOYPADUP);
    memset(M_aJoypadPrevious, 0, sizeof(M_aJoypadPrevious));
    memset(M_aJoypadCurrent, 0, sizeof(M_aJoypadCurrent));
}

int CInput::Joypad_SetActiveDevice(int nIndex) {
    if (!M_bJoypadsReady) return VXC_RESULT_NOT_INITIALIZED;
    if (!M_pDevices || nIndex < 0 || nIndex >= M_nJoypadCount || !M_pDevices[nIndex]) return VXC_RESULT_BAD_PARAMS;
    M_nActiveDevice = nIndex;
    return VXC_RESULT_OK;
}

const char* CInput::Joypad_GetID() {
    if (!M_bJoypadsReady || !M_pDevices || !M_pDevices[M_nActiveDevice]) return nullptr;
    if (s_nIdDevice == M_nActiveDevice) return s_IdInfo.szProductName;
    if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadGetDeviceInfo(M_pDevices[M_nActiveDevice], &s_IdInfo))) return nullptr;
    s_nIdDevice = M_nActiveDevice;
    return s_IdInfo.szProductName;
}

int CInput::Joypad_SetDeadzone(int nDeadZone) {
    if (!M_bJoypadsReady) return VXC_RESULT_NOT_INITIALIZED;
    if (!M_pDevices || !M_pDevices[M_nActiveDevice]) return VX_RESULT_NO_JOYPADS;
    if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadSetDeadZone(M_pDevices[M_nActiveDevice], nDeadZone))) return VXC_RESULT_FAILED;
    M_nJoypadDeadZone = nDeadZone;
    return VXC_RESULT_OK;
}

int CInput::Joypad_SetRange(int nThird, int nMin, int nMax) {
    if (!M_bJoypadsReady) return VXC_RESULT_NOT_INITIALIZED;
    if (!M_pDevices || !M_pDevices[M_nActiveDevice]) return VX_RESULT_NO_JOYPADS;
    if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadSetRange(M_pDevices[M_nActiveDevice], nMin, nMax))) return VXC_RESULT_FAILED;
    M_JoypadRange = {nMin, nMax, nThird};
    return VXC_RESULT_OK;
}

// ----- Polling -----

// The controller is gone: every code it held is let go, as the game must not see a button held for ever.
void CInput::M_ReleaseJoypadCodes() {
    memcpy(M_aJoypadPrevious, M_aJoypadCurrent, sizeof(M_aJoypadPrevious));
    memset(M_aJoypadCurrent, 0, sizeof(M_aJoypadCurrent));
    memset(&M_JoyState, 0, sizeof(M_JoyState));
    if (!M_bEventMode) return;
    for (int nCode = 0; nCode < VX_JOYPAD_CODES; ++nCode)
        if (M_aJoypadPrevious[nCode]) PostEvent(VX_INPUT_EVENT_JOYPADUP, nCode, m_pInit);
}

int CInput::Joypad_Poll() {
    if (!M_bJoypadsReady) return VXC_RESULT_NOT_INITIALIZED;
    if (!M_pDevices || !M_pDevices[M_nActiveDevice]) return VX_RESULT_NO_JOYPADS;
    PLAT_HJOYPAD hDevice = M_pDevices[M_nActiveDevice];

    int32_t nResult = G_PlatJoypadPoll(hDevice);
    if (nResult != PLAT_JOY_OK && nResult != PLAT_JOY_NOEFFECT) {
        const int32_t nAcquire = P_Reacquire(hDevice, nResult);
        // An unplugged controller is a plain failure: no joypad operation reports the unplugged code.
        if (nAcquire == PLAT_JOY_UNPLUGGED) {
            M_ReleaseJoypadCodes();
            return VXC_RESULT_FAILED;
        }
        // A controller plugged in again may differ from the one that was lost: its capabilities are read anew.
        // What the lost controller held is let go first, so that the game hears every release.
        if (nResult == PLAT_JOY_INPUTLOST && PLAT_JOY_SUCCEEDED(nAcquire)) {
            M_ReleaseJoypadCodes();
            s_nCapsDevice = -1;
        }
        nResult = G_PlatJoypadPoll(hDevice);
        if (nResult != PLAT_JOY_OK && nResult != PLAT_JOY_NOEFFECT) return VXC_RESULT_FAILED;
    }
    if (M_nActiveDevice != s_nCapsDevice) {
        if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadGetCapabilities(hDevice, &s_Caps))) return VXC_RESULT_FAILED;
        s_nCapsDevice = M_nActiveDevice;
        ClearJoypad();
    }
    if (!PLAT_JOY_SUCCEEDED(G_PlatJoypadGetState(hDevice, &M_JoyState))) return VXC_RESULT_FAILED;

    memcpy(M_aJoypadPrevious, M_aJoypadCurrent, VX_JOYPAD_CODES);
    memset(M_aJoypadCurrent + VX_JOYPAD_CODE_AXIS, 0, PLAT_JOY_AXES);

    const VX_JOYPAD_CALIBRATION_TYPE& cal = M_pCalibration[M_nActiveDevice];
    for (int k = 0; k < PLAT_JOY_AXES; ++k) {
        const int64_t c = P_AxisValue(M_JoyState, k), r = P_AxisValue(cal.Rest, k), t = cal.aThreshold[k];
        M_aJoypadCurrent[VX_JOYPAD_CODE_AXIS_PUSH + 2 * k] = c > r && c - r >= t;
        M_aJoypadCurrent[VX_JOYPAD_CODE_AXIS_PUSH + 2 * k + 1] = c < r && r - c >= t;
    }

    const uint32_t nPovs = s_Caps.nPOVs < PLAT_JOY_POVS ? s_Caps.nPOVs : PLAT_JOY_POVS;
    for (uint32_t n = 0; n < nPovs; ++n) {
        const uint32_t v = M_JoyState.rgdwPOV[n];
        const bool bCentred = P_PovCentred(v);
        uint8_t* pDir = M_aJoypadCurrent + VX_JOYPAD_CODE_POV_LEFT + 4 * n;
        M_aJoypadCurrent[VX_JOYPAD_CODE_POV + n] = !bCentred;
        pDir[0] = v == 27000 || (v >= 18001 && v < 36000);               // left
        pDir[1] = v == 0 || (!bCentred && (v >= 27001 || v < 9000));     // up
        pDir[2] = v == 9000 || (v > 0 && v < 18000);                     // right
        pDir[3] = v == 18000 || (v >= 9001 && v < 27000);                // down
    }

    for (int b = 0; b < PLAT_JOY_BUTTONS; ++b)
        M_aJoypadCurrent[VX_JOYPAD_CODE_BUTTON + b] = (M_JoyState.rgbButtons[b] & 0x80) != 0;

    if (M_bEventMode) {
        for (int nCode = 0; nCode < VX_JOYPAD_CODES; ++nCode) {
            if (M_aJoypadCurrent[nCode] == M_aJoypadPrevious[nCode]) continue;
            PostEvent(M_aJoypadCurrent[nCode] ? VX_INPUT_EVENT_JOYPADDOWN : VX_INPUT_EVENT_JOYPADUP, nCode, m_pInit);
        }
    }
    return VXC_RESULT_OK;
}
