// OpenAL playback: the device manager, sound buffers and sound sources.
//
// OpenAL is reached through the tables of engine/audio/vx_openal.h, which G_LoadOpenAL32 and G_LoadALUT
// fill; bind both before constructing a CPlayback (its constructor already lists the devices). Without
// them every operation here fails with a result code and nothing is heard.
//
// Copying an object that holds OpenAL names or handles moves their ownership to the copy: the object
// copied from keeps its values but will not release them.
#ifndef VX_PLAYBACK_H
#define VX_PLAYBACK_H

#include "engine/audio/vx_audiostream.h"
#include "engine/math/vx_vector.h"
#include "engine/vx_api.h"

// One playback device as probed when the device list was built.
struct VX_PLAYBACK_DEVICE_TYPE {
    char szName[256];   // the device's own name, at most 255 characters
    int32_t nALCMajor;  // ALC version
    int32_t nALCMinor;
    int32_t nSourceCount;  // sources the device could create when probed, 0..256
    bool bValid;           // device and context could be opened and probed
};

// Delete one OpenAL buffer or source name; nothing while OpenAL is not bound.
VX_API void P_DeleteALBuffer(uint32_t nName);
VX_API void P_DeleteALSource(uint32_t nName);

// One OpenAL name and whether this object deletes it. A new object has name 0 and is owner. A copy takes
// the name and deletes it later; the object copied from keeps the value but no longer deletes it.
template <void (*DELETE_NAME)(uint32_t)>
class CAudioName {
public:
    CAudioName() : m_nName(0), m_bOwner(true) {}
    CAudioName(CAudioName& other) : m_nName(other.m_nName), m_bOwner(true) { other.m_bOwner = false; }
    CAudioName(CAudioName&& other) : CAudioName(other) {}
    // Destroys this object's name, then takes the other's.
    CAudioName& operator=(CAudioName& other) {
        if (this != &other) {
            Destroy();
            m_nName = other.m_nName;
            other.m_bOwner = false;
        }
        return *this;
    }
    CAudioName& operator=(CAudioName&& other) { return *this = other; }
    ~CAudioName() { Destroy(); }

    // Deletes the OpenAL name when this object owns it; afterwards empty and owner.
    void Destroy() {
        if (m_bOwner && m_nName != 0) DELETE_NAME(m_nName);
        m_nName = 0;
        m_bOwner = true;
    }
    bool IsValid() const { return m_nName != 0; }
    uint32_t GetHandle() const { return m_nName; }

protected:
    uint32_t m_nName;
    bool m_bOwner;
};

// One OpenAL buffer name.
class VX_API CAudioBuffer : public CAudioName<P_DeleteALBuffer> {
public:
    // Fills the buffer with PCM data of an OpenAL format (0x1100..0x1103). 1; 3 for null data; 0 without
    // a buffer or when OpenAL refuses the data.
    int WriteToBuffer(const void* pData, int nFormat, int nSize, int nFrequency);
    // Figures OpenAL reports for the buffer; 0 without a buffer.
    int GetFrequency() const;
    int GetBits() const;
    int GetChannels() const;
    int GetSize() const;

private:
    friend class CPlayback;
    int M_GetInt(int nParam) const;
};

// One OpenAL source name.
class VX_API CAudioSource : public CAudioName<P_DeleteALSource> {
public:
    // Each one OpenAL call on the source; nothing without a source.
    void SetBuffer(const CAudioBuffer& buffer);
    void SetPitch(float fPitch);
    void SetGain(float fGain);
    void SetPosition(const CVector3& vPosition);
    void SetVelocity(const CVector3& vVelocity);
    void SetDirection(const CVector3& vDirection);
    // True: the position is relative to the listener.
    void SetPositionCoordType(bool bRelative);
    void SetLooping(bool bLooping);
    void Play();
    void Pause();
    void Rewind();
    void Stop();
    // True while OpenAL reports the source playing.
    bool IsPlaying() const;

private:
    friend class CPlayback;
};

// The playback device manager: lists the devices, opens one with a context, creates buffers, sources and
// streams, and sets the listener.
class VX_API CPlayback {
public:
    // Lists the playback devices (empty when OpenAL is not bound or cannot enumerate them).
    CPlayback();
    // Takes everything of the other (device, context, device list, names, indices, flags); the other is
    // left not initialised, without a device list and without ownership.
    CPlayback(CPlayback& other);
    CPlayback(CPlayback&& other);
    CPlayback& operator=(CPlayback& other);
    CPlayback& operator=(CPlayback&& other);
    ~CPlayback();

    // Opens the named device (null: OpenAL's default device) with a context and makes it current.
    // 1; 0 when ALUT, the device or the context cannot be started; 31 when OpenAL or ALUT is not bound.
    int Init(const char* szDeviceName);
    // Releases the context, the device and ALUT (when owner); the device list stays.
    void Destroy();

    bool IsInit() const { return m_bInit; }
    int GetDeviceCount() const { return m_nDeviceCount; }
    // Null without a list or for an index outside 0..count-1.
    const VX_PLAYBACK_DEVICE_TYPE* GetDevice(int nIndex) const;
    const char* GetActiveDeviceName() const { return m_szActiveDevice; }
    const char* GetDefaultDeviceName() const { return m_szDefaultDevice; }
    int GetActiveDeviceIndex() const { return m_nActiveDevice; }
    int GetDefaultDeviceIndex() const { return m_nDefaultDevice; }

    // Each: 1; 3 for a null argument; 0 when OpenAL gives no name (or, for the WAV file, cannot read it);
    // 31 when the library is not bound. What the object held before is destroyed first.
    int CreateBuffer(CAudioBuffer* pBuffer);
    // The file name may be in the system's Windows form.
    int CreateBufferFromWAVFile(CAudioBuffer* pBuffer, const char* szFileName);
    int CreateSource(CAudioSource* pSource);
    // Builds a stream of nBufferCount buffers of nBufferSize bytes whose play thread polls every
    // nPollInterval ms and pulls its data through the callback. 1; 3 for a null stream or callback or a
    // count or size below 1; 17 out of memory; 0 when OpenAL gives no buffers or source; 31 not bound.
    int CreateStream(CAudioStream* pStream, int nBufferCount, int nBufferSize, int nPollInterval,
                     VX_AUDIO_STREAM_CALLBACK_TYPE pCallback, void* pUser);

    void SetListenerGain(float fGain);
    void SetListenerPos(const CVector3& vPosition);
    void SetListenerVelocity(const CVector3& vVelocity);
    void SetListenerOrientation(const CVector3& vAt, const CVector3& vUp);

private:
    void M_BuildDeviceList();
    void M_FreeDeviceList();
    void M_TakeFrom(CPlayback& other);

    bool m_bOwner = true;
    void* m_pDevice = nullptr;
    void* m_pContext = nullptr;
    VX_PLAYBACK_DEVICE_TYPE* m_pDevices = nullptr;
    int m_nDeviceCount = 0;
    char m_szDefaultDevice[255] = {};
    char m_szActiveDevice[255] = {};
    int m_nDefaultDevice = 0;
    int m_nActiveDevice = 0;
    bool m_bInit = false;
};

#endif
