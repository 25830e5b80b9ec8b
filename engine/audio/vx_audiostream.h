// Streamed sound: one OpenAL source fed from a ring of OpenAL buffers by a play thread of its own.
//
// The data comes a block at a time from a callback the owner supplies (COggVorbisStream decodes an Ogg
// Vorbis file). The main thread only requests play states; the play thread refills the buffers the source
// has played, queues them again and follows the requested state. CPlayback::CreateStream builds a stream.
//
//     CAudioStream stream;
//     playback.CreateStream(&stream, 8, 65536, 500, MyCallback, pMyData);
//     stream.SetLooping(true);
//     if (stream.StartStreaming() == 1) stream.Play();
//     ...
//     stream.Destroy();   // stops and joins the play thread, closes the data, deletes the OpenAL names
#ifndef VX_AUDIOSTREAM_H
#define VX_AUDIOSTREAM_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/math/vx_vector.h"
#include "engine/vx_api.h"

// Commands of the data callback. Every command but read gets a null buffer, 0 bytes and a null count.
enum VX_AUDIO_STREAM_COMMAND_ENUM : uint8_t {
    VX_AUDIO_STREAM_OPEN = 0,           // open the data; 1 = ok
    VX_AUDIO_STREAM_GET_FORMAT = 1,     // the OpenAL format: 0x1100 mono 8-bit .. 0x1103 stereo 16-bit
    VX_AUDIO_STREAM_GET_FREQUENCY = 2,  // sample rate in Hz; 0 = invalid
    VX_AUDIO_STREAM_CLOSE = 3,          // close the data; result ignored
    VX_AUDIO_STREAM_READ = 4,           // at most bufferBytes bytes of PCM into the buffer, their number
                                        // into bytesRead; 1 = ok; 0 bytes = end of data
    VX_AUDIO_STREAM_REWIND = 5,         // back to the start of the data; 1 = ok
};

// The data callback: (command, buffer, bufferBytes, bytesRead, user) -> result.
typedef int (*VX_AUDIO_STREAM_CALLBACK_TYPE)(unsigned char nCommand, char* pBuffer, int nBufferBytes,
                                             int* pBytesRead, void* pUser);

class VX_API CAudioStream {
public:
    static constexpr int PROCESSOR_POLL = 0;
    static constexpr int PROCESSOR_REWIND = 1;
    static constexpr int PLAYSTATE_STOPPED = 0;
    static constexpr int PLAYSTATE_PLAYING = 1;
    static constexpr int PLAYSTATE_PAUSED = 2;

    CAudioStream();
    // Takes the other's buffers, source, blocks, callback and settings; the other keeps its values but
    // no longer releases them. A play thread of the other is stopped first: it works on the object it
    // was started for.
    CAudioStream(CAudioStream& other);
    CAudioStream(CAudioStream&& other);
    // Destroys this stream, then takes the other's as the copy constructor does.
    CAudioStream& operator=(CAudioStream& other);
    CAudioStream& operator=(CAudioStream&& other);
    ~CAudioStream();

    // Stops the play thread (when one was started); deletes the source and buffers and frees the blocks
    // when owner; back to empty.
    void Destroy();

    // Opens the data and starts the play thread; the play state stays as it was (call Play after).
    // 1; 10 without a source; 11 when a play thread was already started (StopStreaming first, also after
    // it ended by itself); 32 when the data does not open; 29 for a format outside 0x1100..0x1103 or no
    // frequency (the data is closed again); 0 when the thread cannot start.
    int StartStreaming();
    // Asks the play thread to end, waits for it (20 ms steps, 30 s at most), joins it and closes the
    // data. Nothing when no play thread was started.
    void StopStreaming();

    // Requests for the play thread; nothing without a started play thread and a source. Stop (and
    // Rewind, the same) also makes the next Play start from the beginning of the data.
    void Play();
    void Pause();
    void Stop();
    void Rewind();

    // A play thread was started, there is a source and the requested state is playing.
    bool IsPlaying() const;
    int GetPlayState() const { return m_nPlayState.load(); }
    void SetLooping(bool bLooping) { m_bLooping.store(bLooping); }
    bool IsLooping() const { return m_bLooping.load(); }
    // True from StartStreaming until the play thread ends (end of data without looping, a failure, or
    // StopStreaming).
    bool IsPlayThreadRunning() const { return m_bRunning.load(); }

    // Source settings; nothing without a source.
    void SetPitch(float fPitch);
    void SetGain(float fGain);
    void SetPosition(const CVector3& vPosition);
    void SetVelocity(const CVector3& vVelocity);
    void SetDirection(const CVector3& vDirection);
    void SetPositionCoordType(bool bRelative);

private:
    friend class CPlayback;
    friend class COggVorbisStream;

    static int M_PlayThreadProc(CAudioStream* pStream);
    void M_Run();
    int M_RewindBuffers();
    int M_UpdateBuffers();
    int M_StreamIntoBuffer(uint32_t nBuffer);
    int M_RequeuePlayed();
    void M_EmptyQueue();
    void M_Sleep();
    void M_Wake();
    void M_TakeFrom(CAudioStream& other);
    void M_Clear();

    uint32_t* m_pBuffers;
    int m_nBufferCount;
    int m_nBufferSize;
    uint32_t m_nSource;
    char* m_pStaging;
    int m_nFormat;
    int m_nFrequency;
    bool m_bOwner;
    VX_AUDIO_STREAM_CALLBACK_TYPE m_pCallback;
    void* m_pUser;
    std::thread m_PlayThread;
    std::atomic<bool> m_bThreadEnded;  // set by the play thread as its last action
    std::atomic<bool> m_bRunning;
    std::atomic<int> m_nProcessor;
    int m_nPollInterval;
    int m_nFillBytes;        // bytes one buffer takes: the buffer size rounded down to whole sample frames
    int m_nFilledBuffers;
    int m_nLastBufferBytes;  // bytes the last filled buffer got
    int m_nDataMs;           // play time of the queued data when the whole of it fitted into the buffers
    bool m_bEndOfData;       // the whole data fitted into the buffers at the last rewind
    bool m_bDraining;        // the data ran out: the queued buffers play out before the thread ends
    std::atomic<int> m_nPlayState;
    std::atomic<bool> m_bLooping;
    // Wakes the play thread from its sleep between polls when a request comes.
    std::mutex m_WakeMutex;
    std::condition_variable m_WakeCondition;
    bool m_bWakeRequest;
};

#endif
