// OpenAL playback devices, buffers and sources.
#include "engine/audio/vx_playback.h"

#include <cstring>
#include <string>

#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"
#include "engine/audio/vx_openal.h"
#include "platform/plat_file.h"

namespace {

// Most sources probed on one device.
constexpr int k_nMaxProbedSources = 256;

// Short references to the global entry point tables that the loaders fill. Every OpenAL and ALUT
// call in this file goes through them, which is why each path first checks that the library is
// bound.
const VX_OPENAL_ENTRY_POINTS_TYPE& AL = g_OpenALEntryPoints;
const VX_ALUT_ENTRY_POINTS_TYPE& ALUT = g_ALUTEntryPoints;

// Copies at most nMax characters and ends the text; a null text gives an empty one.
void P_CopyName(char* szDest, const char* szSource, int nMax) {
    // The limit passed by callers is the buffer size minus one, which leaves room for the ending
    // character in a fixed-size name field.
    G_StrCopy(szSource != nullptr ? szSource : "", szDest, nMax);
}

// One new OpenAL name from the generator (alGenBuffers or alGenSources): 1; 0 with name 0 when OpenAL
// reports an error; 31 while OpenAL is not bound.
int P_GenerateName(uint32_t* pName, decltype(&::alGenBuffers) pGenerate) {
    if (!G_IsOpenALBound()) {
        return VXC_RESULT_NO_SUBSYSTEM;
    }
    // Clears any error left by an earlier call, so the check after the generator reports only this
    // generation.
    AL.alGetError();
    pGenerate(1, pName);
    // On failure the name is reset to 0, the value every holder treats as empty, so a later
    // Destroy deletes nothing.
    if (AL.alGetError() != AL_NO_ERROR) {
        *pName = 0;
        return VXC_RESULT_FAILED;
    }
    return VXC_RESULT_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// CAudioBuffer and CAudioSource

void P_DeleteALBuffer(uint32_t nName) {
    // This is the deleter CAudioBuffer gets through the CAudioName template. While OpenAL is not
    // bound the call is skipped and the name is left as it is.
    if (G_IsOpenALBound()) AL.alDeleteBuffers(1, &nName);
}

// This is the deleter of CAudioSource, with the same guard as the buffer deleter.
void P_DeleteALSource(uint32_t nName) {
    if (G_IsOpenALBound()) AL.alDeleteSources(1, &nName);
}

// Null data is reported as bad parameters before the buffer is checked. An empty buffer (name 0)
// or an unbound OpenAL gives a failure. The pending error is cleared first, so the result reflects
// only alBufferData.
int CAudioBuffer::WriteToBuffer(const void* pData, int nFormat, int nSize, int nFrequency) {
    if (pData == nullptr) {
        return VXC_RESULT_BAD_PARAMS;
    }
    if (m_nName == 0 || !G_IsOpenALBound()) {
        return VXC_RESULT_FAILED;
    }
    AL.alGetError();
    AL.alBufferData(m_nName, nFormat, pData, nSize, nFrequency);
    return AL.alGetError() == AL_NO_ERROR ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

// Shared by the four getters, each passing one alGetBufferi parameter. The value starts at 0, and
// an empty buffer or an unbound OpenAL returns 0 without any query.
int CAudioBuffer::M_GetInt(int nParam) const {
    if (m_nName == 0 || !G_IsOpenALBound()) {
        return 0;
    }
    ALint nValue = 0;
    AL.alGetBufferi(m_nName, nParam, &nValue);
    return nValue;
}

int CAudioBuffer::GetFrequency() const { return M_GetInt(AL_FREQUENCY); }

int CAudioBuffer::GetBits() const { return M_GetInt(AL_BITS); }

int CAudioBuffer::GetChannels() const { return M_GetInt(AL_CHANNELS); }

int CAudioBuffer::GetSize() const { return M_GetInt(AL_SIZE); }

// Wraps every source setter and transport call. The call runs only when the source has a name and
// OpenAL is bound; otherwise it is skipped without a result. The do/while(false) makes the macro
// one statement, and it is undefined after its last use.
#define VX_SOURCE_CALL(call)                     \
    do {                                         \
        if (m_nName != 0 && G_IsOpenALBound()) { \
            call;                                \
        }                                        \
    } while (false)

void CAudioSource::SetBuffer(const CAudioBuffer& buffer) {
    // The buffer's name is passed as the ALint that alSourcei takes. An empty buffer passes 0,
    // which in OpenAL detaches any buffer from the source.
    VX_SOURCE_CALL(AL.alSourcei(m_nName, AL_BUFFER, static_cast<ALint>(buffer.GetHandle())));
}

void CAudioSource::SetPitch(float fPitch) { VX_SOURCE_CALL(AL.alSourcef(m_nName, AL_PITCH, fPitch)); }

void CAudioSource::SetGain(float fGain) { VX_SOURCE_CALL(AL.alSourcef(m_nName, AL_GAIN, fGain)); }

void CAudioSource::SetPosition(const CVector3& vPosition) {
    // Reads x, y and z as three consecutive floats starting at the address of x. Velocity and
    // direction below do the same.
    VX_SOURCE_CALL(AL.alSourcefv(m_nName, AL_POSITION, &vPosition.x));
}

void CAudioSource::SetVelocity(const CVector3& vVelocity) {
    VX_SOURCE_CALL(AL.alSourcefv(m_nName, AL_VELOCITY, &vVelocity.x));
}

void CAudioSource::SetDirection(const CVector3& vDirection) {
    VX_SOURCE_CALL(AL.alSourcefv(m_nName, AL_DIRECTION, &vDirection.x));
}

void CAudioSource::SetPositionCoordType(bool bRelative) {
    VX_SOURCE_CALL(AL.alSourcei(m_nName, AL_SOURCE_RELATIVE, bRelative ? 1 : 0));
}

void CAudioSource::SetLooping(bool bLooping) { VX_SOURCE_CALL(AL.alSourcei(m_nName, AL_LOOPING, bLooping ? 1 : 0)); }

void CAudioSource::Play() { VX_SOURCE_CALL(AL.alSourcePlay(m_nName)); }

void CAudioSource::Pause() { VX_SOURCE_CALL(AL.alSourcePause(m_nName)); }

void CAudioSource::Rewind() { VX_SOURCE_CALL(AL.alSourceRewind(m_nName)); }

void CAudioSource::Stop() { VX_SOURCE_CALL(AL.alSourceStop(m_nName)); }

#undef VX_SOURCE_CALL

bool CAudioSource::IsPlaying() const {
    if (m_nName == 0 || !G_IsOpenALBound()) {
        return false;
    }
    // Starts at AL_INITIAL, so a state that is never written reads as not playing. Paused and
    // stopped sources also give false.
    ALint nState = AL_INITIAL;
    AL.alGetSourcei(m_nName, AL_SOURCE_STATE, &nState);
    return nState == AL_PLAYING;
}

// ---------------------------------------------------------------------------------------------------------
// CPlayback

CPlayback::CPlayback() { M_BuildDeviceList(); }

// Does not list the devices itself; it takes the other's list, device and context, so that only
// one object releases them.
CPlayback::CPlayback(CPlayback& other) { M_TakeFrom(other); }

// The move constructor runs the copy constructor, so moving and copying transfer ownership in the
// same way.
CPlayback::CPlayback(CPlayback&& other) : CPlayback(other) {}

CPlayback& CPlayback::operator=(CPlayback& other) {
    if (this != &other) {
        // What this object held (context, device, ALUT and list) is released before the other's
        // values overwrite the fields.
        Destroy();
        M_FreeDeviceList();
        M_TakeFrom(other);
    }
    return *this;
}

CPlayback& CPlayback::operator=(CPlayback&& other) { return *this = other; }

CPlayback::~CPlayback() {
    // The list is freed first. Destroy then closes the context and device.
    M_FreeDeviceList();
    Destroy();
}

// Copies every field, then strips the other of ownership, initialisation and its list. The other
// keeps its device and context pointers and names, but as a non-owner its Destroy will not close
// them.
void CPlayback::M_TakeFrom(CPlayback& other) {
    m_bOwner = other.m_bOwner;
    m_pDevice = other.m_pDevice;
    m_pContext = other.m_pContext;
    m_pDevices = other.m_pDevices;
    m_nDeviceCount = other.m_nDeviceCount;
    std::memcpy(m_szDefaultDevice, other.m_szDefaultDevice, sizeof(m_szDefaultDevice));
    std::memcpy(m_szActiveDevice, other.m_szActiveDevice, sizeof(m_szActiveDevice));
    m_nDefaultDevice = other.m_nDefaultDevice;
    m_nActiveDevice = other.m_nActiveDevice;
    m_bInit = other.m_bInit;
    other.m_bOwner = false;
    other.m_bInit = false;
    other.m_pDevices = nullptr;
    other.m_nDeviceCount = 0;
}

void CPlayback::M_FreeDeviceList() {
    // Only an owner frees the list; an object whose list was taken just forgets the pointer.
    if (m_bOwner) {
        G_GetMemoryManager()->Free(m_pDevices);
    }
    m_pDevices = nullptr;
    m_nDeviceCount = 0;
}

// Initialising again closes the previous device first. ALUT starts without a context so that this
// object creates its own, and each later failure undoes what was started, in reverse order.
int CPlayback::Init(const char* szDeviceName) {
    if (m_bInit) {
        Destroy();
    }
    if (!G_IsOpenALBound() || !G_IsALUTBound()) {
        return VXC_RESULT_NO_SUBSYSTEM;
    }
    if (ALUT.alutInitWithoutContext(nullptr, nullptr) != AL_TRUE) {
        return VXC_RESULT_FAILED;
    }
    ALCdevice* pDevice = AL.alcOpenDevice(szDeviceName);
    if (pDevice == nullptr) {
        ALUT.alutExit();  // a later Init must be able to start ALUT again
        return VXC_RESULT_FAILED;
    }
    ALCcontext* pContext = AL.alcCreateContext(pDevice, nullptr);
    if (pContext == nullptr) {
        AL.alcCloseDevice(pDevice);
        ALUT.alutExit();
        return VXC_RESULT_FAILED;
    }
    // The new context becomes current, so later listener, buffer and source calls act on this
    // device.
    AL.alcMakeContextCurrent(pContext);
    // An object whose device was assigned away owns the one it opens now.
    m_bOwner = true;
    m_pDevice = pDevice;
    m_pContext = pContext;
    // Copies the requested name, or an empty text for null. The active index is the first list
    // entry with an equal name, otherwise 0. Example: with list "A","B" and name "B" the index is
    // 1; with a null name it is 0.
    P_CopyName(m_szActiveDevice, szDeviceName, static_cast<int>(sizeof(m_szActiveDevice)) - 1);
    m_nActiveDevice = 0;
    for (int i = 0; i < m_nDeviceCount; ++i) {
        if (std::strcmp(m_pDevices[i].szName, m_szActiveDevice) == 0) {
            m_nActiveDevice = i;
            break;
        }
    }
    m_bInit = true;
    return VXC_RESULT_OK;
}

// Only an owner closes anything. The context is made not current, destroyed, and then the device
// is closed.
void CPlayback::Destroy() {
    if (m_bOwner && G_IsOpenALBound()) {
        if (m_pDevice != nullptr && m_pContext != nullptr) {
            AL.alcMakeContextCurrent(nullptr);
            AL.alcDestroyContext(static_cast<ALCcontext*>(m_pContext));
            AL.alcCloseDevice(static_cast<ALCdevice*>(m_pDevice));
        }
    }
    // ALUT was started only by a successful Init.
    if (m_bOwner && m_bInit && G_IsALUTBound()) {
        ALUT.alutExit();
    }
    // The object becomes owner again even if its device had been assigned away, because it now
    // holds nothing and a following Init will own what it opens.
    m_bOwner = true;
    m_pDevice = nullptr;
    m_pContext = nullptr;
    // The default device belongs to the device list, which stays.
    m_szActiveDevice[0] = '\0';
    m_nActiveDevice = 0;
    m_bInit = false;
}

const VX_PLAYBACK_DEVICE_TYPE* CPlayback::GetDevice(int nIndex) const {
    if (m_pDevices == nullptr || nIndex < 0 || nIndex >= m_nDeviceCount) {
        return nullptr;
    }
    return &m_pDevices[nIndex];
}

void CPlayback::M_BuildDeviceList() {
    // Starts empty, so every early return (no OpenAL, no enumeration extension, no names, no
    // memory) leaves an empty list.
    m_pDevices = nullptr;
    m_nDeviceCount = 0;
    if (!G_IsOpenALBound() || AL.alcIsExtensionPresent == nullptr ||
        AL.alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE) {
        return;
    }
    // The specifier is a series of texts, each ended by a null character, with one more after the
    // last. The first loop counts them and finds the default's index. Example: "A", "B" with
    // default "B" gives a count of 2 and a default index of 1.
    const char* szNames = AL.alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    if (szNames == nullptr || szNames[0] == '\0') {
        return;
    }
    P_CopyName(m_szDefaultDevice, AL.alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER),
               static_cast<int>(sizeof(m_szDefaultDevice)) - 1);
    m_nDefaultDevice = 0;
    m_nActiveDevice = 0;
    int nCount = 0;
    for (const char* szName = szNames; *szName != '\0'; szName += std::strlen(szName) + 1) {
        if (std::strcmp(szName, m_szDefaultDevice) == 0) {
            m_nDefaultDevice = nCount;
        }
        ++nCount;
    }
    auto* pDevices = static_cast<VX_PLAYBACK_DEVICE_TYPE*>(
        G_GetMemoryManager()->AllocArray(sizeof(VX_PLAYBACK_DEVICE_TYPE), static_cast<uint32_t>(nCount)));
    if (pDevices == nullptr) {
        return;
    }
    // The probe's context becomes current; the one current before is made current again afterwards.
    ALCcontext* pPrevious = AL.alcGetCurrentContext != nullptr ? AL.alcGetCurrentContext() : nullptr;
    const char* szName = szNames;
    // Each listed device is opened with a context of its own, to read its own name and ALC version
    // and to count the sources it can make. A device or context that cannot be opened keeps bValid
    // false, and its other fields are not written here.
    for (int i = 0; i < nCount; ++i, szName += std::strlen(szName) + 1) {
        VX_PLAYBACK_DEVICE_TYPE& device = pDevices[i];
        device.bValid = false;
        ALCdevice* pDevice = AL.alcOpenDevice(szName);
        if (pDevice == nullptr) {
            continue;
        }
        ALCcontext* pContext = AL.alcCreateContext(pDevice, nullptr);
        if (pContext == nullptr) {
            AL.alcCloseDevice(pDevice);
            continue;
        }
        AL.alcMakeContextCurrent(pContext);
        P_CopyName(device.szName, AL.alcGetString(pDevice, ALC_DEVICE_SPECIFIER),
                   static_cast<int>(sizeof(device.szName)) - 1);
        // A device whose reported name equals an earlier entry's is not probed again and stays
        // invalid.
        bool bDuplicate = false;
        for (int j = 0; j < i; ++j) {
            bDuplicate = bDuplicate || std::strcmp(pDevices[j].szName, device.szName) == 0;
        }
        if (!bDuplicate) {
            AL.alcGetIntegerv(pDevice, ALC_MAJOR_VERSION, 1, &device.nALCMajor);
            AL.alcGetIntegerv(pDevice, ALC_MINOR_VERSION, 1, &device.nALCMinor);
            AL.alGetError();
            ALuint aSources[k_nMaxProbedSources] = {};
            int nSources = 0;
            // Generates sources one at a time until OpenAL reports an error or k_nMaxProbedSources
            // exist. All are deleted again, so the count is only a measurement.
            while (nSources < k_nMaxProbedSources) {
                AL.alGenSources(1, &aSources[nSources]);
                if (AL.alGetError() != AL_NO_ERROR) {
                    break;
                }
                ++nSources;
            }
            // Clears the error from the failed generation, so it does not reach later callers.
            AL.alGetError();
            for (int s = 0; s < nSources; ++s) {
                AL.alDeleteSources(1, &aSources[s]);
            }
            device.nSourceCount = nSources;
            device.bValid = true;
        }
        // The probe context stops being current before it is destroyed and the device is closed.
        AL.alcMakeContextCurrent(nullptr);
        AL.alcDestroyContext(pContext);
        AL.alcCloseDevice(pDevice);
    }
    // A context is restored only when there was one; otherwise none stays current after the probe.
    if (pPrevious != nullptr) {
        AL.alcMakeContextCurrent(pPrevious);
    }
    m_pDevices = pDevices;
    m_nDeviceCount = nCount;
}

int CPlayback::CreateBuffer(CAudioBuffer* pBuffer) {
    if (pBuffer == nullptr) {
        return VXC_RESULT_BAD_PARAMS;
    }
    // Whatever the object held is destroyed first. Its name is then written directly, which the
    // friend declaration allows, and it stays 0 on failure.
    pBuffer->Destroy();
    return P_GenerateName(&pBuffer->m_nName, AL.alGenBuffers);
}

int CPlayback::CreateBufferFromWAVFile(CAudioBuffer* pBuffer, const char* szFileName) {
    if (pBuffer == nullptr || szFileName == nullptr) {
        return VXC_RESULT_BAD_PARAMS;
    }
    // The old buffer is destroyed before the binding check, so it is gone even when the call
    // returns the no-subsystem result.
    pBuffer->Destroy();
    if (!G_IsOpenALBound() || !G_IsALUTBound()) {
        return VXC_RESULT_NO_SUBSYSTEM;
    }
    // The platform layer resolves the path before ALUT reads the file. ALUT returns name 0 when it
    // cannot make the buffer, and that becomes the failed result.
    const std::string sPath = G_PlatResolvePath(szFileName);
    pBuffer->m_nName = ALUT.alutCreateBufferFromFile(sPath.c_str());
    return pBuffer->m_nName != 0 ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

int CPlayback::CreateSource(CAudioSource* pSource) {
    if (pSource == nullptr) {
        return VXC_RESULT_BAD_PARAMS;
    }
    pSource->Destroy();
    return P_GenerateName(&pSource->m_nName, AL.alGenSources);
}

void CPlayback::SetListenerGain(float fGain) {
    if (G_IsOpenALBound()) AL.alListenerf(AL_GAIN, fGain);
}

void CPlayback::SetListenerPos(const CVector3& vPosition) {
    if (G_IsOpenALBound()) AL.alListenerfv(AL_POSITION, &vPosition.x);
}

void CPlayback::SetListenerVelocity(const CVector3& vVelocity) {
    if (G_IsOpenALBound()) AL.alListenerfv(AL_VELOCITY, &vVelocity.x);
}

void CPlayback::SetListenerOrientation(const CVector3& vAt, const CVector3& vUp) {
    // OpenAL takes the orientation as one array of six floats: the "at" vector followed by the
    // "up" vector.
    const float a[6] = {vAt.x, vAt.y, vAt.z, vUp.x, vUp.y, vUp.z};
    if (G_IsOpenALBound()) AL.alListenerfv(AL_ORIENTATION, a);
}
