// Streamed sound fed by a play thread.
#include "engine/audio/vx_audiostream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>

#include "core/vxc_memory.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "platform/plat_dump.h"

namespace {

// How long StopStreaming waits for the play thread to end, and in which steps.
constexpr int k_nStopWaitLimitMs = 30000;
// At 20 ms a step, StopStreaming sleeps at most 1500 times (30000 / 20) before it joins the thread
// whether or not it has ended.
constexpr int k_nStopWaitStepMs = 20;

// Every OpenAL call goes through this table of entry points; Destroy, CreateStream, StartStreaming
// and the source setters check G_IsOpenALBound before using it.
const VX_OPENAL_ENTRY_POINTS_TYPE& AL = g_OpenALEntryPoints;

// The four accepted PCM formats are the consecutive OpenAL constants mono 8-bit, mono 16-bit,
// stereo 8-bit and stereo 16-bit, so one range check admits exactly them.
bool P_IsStreamFormat(int nFormat) { return nFormat >= AL_FORMAT_MONO8 && nFormat <= AL_FORMAT_STEREO16; }

// Bytes of one sample frame (all channels) of a stream format.
int P_FrameBytes(int nFormat) {
    // Only called with a format that passed P_IsStreamFormat, so the default case is stereo
    // 16-bit: two channels of two bytes.
    switch (nFormat) {
        case AL_FORMAT_MONO8: return 1;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8: return 2;
        default: return 4;
    }
}

}  // namespace

// An empty stream that is not owner; Destroy ends in M_Clear, which makes it owner, so the stream
// CreateStream fills releases its own names and blocks.
CAudioStream::CAudioStream()
    : m_pBuffers(nullptr),
      m_nBufferCount(0),
      m_nBufferSize(0),
      m_nSource(0),
      m_pStaging(nullptr),
      m_nFormat(AL_FORMAT_MONO8),
      m_nFrequency(0),
      m_bOwner(false),
      m_pCallback(nullptr),
      m_pUser(nullptr),
      m_bThreadEnded(false),
      m_bRunning(false),
      m_nProcessor(PROCESSOR_POLL),
      m_nPollInterval(0),
      m_nFillBytes(0),
      m_nFilledBuffers(0),
      m_nLastBufferBytes(0),
      m_nDataMs(0),
      m_bEndOfData(false),
      m_bDraining(false),
      m_nPlayState(PLAYSTATE_STOPPED),
      m_bLooping(false),
      m_bWakeRequest(false) {}

CAudioStream::CAudioStream(CAudioStream& other) : CAudioStream() { M_TakeFrom(other); }

CAudioStream::CAudioStream(CAudioStream&& other) : CAudioStream() { M_TakeFrom(other); }

CAudioStream& CAudioStream::operator=(CAudioStream& other) {
    if (this != &other) {
        Destroy();
        M_TakeFrom(other);
    }
    return *this;
}

// Inside, other is an lvalue, so this calls the copy assignment above; moving and copying take
// over the same way.
CAudioStream& CAudioStream::operator=(CAudioStream&& other) { return *this = other; }

CAudioStream::~CAudioStream() { Destroy(); }

void CAudioStream::M_TakeFrom(CAudioStream& other) {
    // The other's thread works on the other object; it cannot be handed over.
    other.StopStreaming();
    m_pBuffers = other.m_pBuffers;
    m_nBufferCount = other.m_nBufferCount;
    m_nBufferSize = other.m_nBufferSize;
    m_nSource = other.m_nSource;
    m_pStaging = other.m_pStaging;
    m_nFormat = other.m_nFormat;
    m_nFrequency = other.m_nFrequency;
    m_bOwner = other.m_bOwner;
    m_pCallback = other.m_pCallback;
    m_pUser = other.m_pUser;
    // No thread runs for this object after the take, so its thread flags start cleared; the copied
    // play state stays a request until StartStreaming starts a thread here.
    m_bThreadEnded.store(false);
    m_bRunning.store(false);
    m_nProcessor.store(other.m_nProcessor.load());
    m_nPollInterval = other.m_nPollInterval;
    m_nFilledBuffers = other.m_nFilledBuffers;
    m_nFillBytes = other.m_nFillBytes;
    m_nLastBufferBytes = other.m_nLastBufferBytes;
    m_nDataMs = other.m_nDataMs;
    m_bEndOfData = other.m_bEndOfData;
    m_bDraining = false;
    m_nPlayState.store(other.m_nPlayState.load());
    m_bLooping.store(other.m_bLooping.load());
    other.m_bOwner = false;
}

// The callback, user pointer, format and looping stay; with the source back at 0, StartStreaming
// and the requests refuse the stream until CreateStream fills it again.
void CAudioStream::M_Clear() {
    m_pBuffers = nullptr;
    m_pStaging = nullptr;
    m_nSource = 0;
    m_bOwner = true;
    m_nBufferCount = 0;
    m_nBufferSize = 0;
    m_bRunning.store(false);
    m_bThreadEnded.store(false);
}

void CAudioStream::Destroy() {
    if (m_PlayThread.joinable()) {
        // The thread uses the source and buffers: they are deleted only after it has been joined.
        StopStreaming();
    }
    if (m_bOwner) {
        if (m_nSource != 0 && m_pBuffers != nullptr && G_IsOpenALBound()) {
            AL.alDeleteSources(1, &m_nSource);
            AL.alDeleteBuffers(m_nBufferCount, m_pBuffers);
        }
        G_GetMemoryManager()->Free(m_pBuffers);
        G_GetMemoryManager()->Free(m_pStaging);
    }
    M_Clear();
}

int CPlayback::CreateStream(CAudioStream* pStream, int nBufferCount, int nBufferSize, int nPollInterval,
                            VX_AUDIO_STREAM_CALLBACK_TYPE pCallback, void* pUser) {
    if (pStream == nullptr || nBufferCount < 1 || nBufferSize < 1 || pCallback == nullptr) {
        return VXC_RESULT_BAD_PARAMS;
    }
    // Any earlier source, buffers and thread go first, even when the checks below then fail and
    // leave the stream empty.
    pStream->Destroy();
    if (!G_IsOpenALBound()) {
        return VXC_RESULT_NO_SUBSYSTEM;
    }
    CMemoryManager* pMemory = G_GetMemoryManager();
    auto* pBuffers = static_cast<uint32_t*>(pMemory->AllocArray(sizeof(uint32_t), static_cast<uint32_t>(nBufferCount)));
    auto* pStaging = static_cast<char*>(pMemory->Alloc(static_cast<uint32_t>(nBufferSize)));
    if (pBuffers == nullptr || pStaging == nullptr) {
        pMemory->Free(pBuffers);
        pMemory->Free(pStaging);
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    // alGetError returns and clears the pending error, so this read discards an old one and the
    // next reports only alGenBuffers.
    AL.alGetError();
    AL.alGenBuffers(nBufferCount, pBuffers);
    if (AL.alGetError() != AL_NO_ERROR) {
        pMemory->Free(pBuffers);
        pMemory->Free(pStaging);
        return VXC_RESULT_FAILED;
    }
    uint32_t nSource = 0;
    // Up to four tries while a call succeeds but hands back the name 0; an OpenAL error gives up
    // at once.
    for (int nTry = 0; nTry < 4 && nSource == 0; ++nTry) {
        AL.alGenSources(1, &nSource);
        if (AL.alGetError() != AL_NO_ERROR) {
            nSource = 0;
            break;
        }
    }
    if (nSource == 0) {
        // Everything made so far is undone, so a failed create leaves the stream empty and owning
        // nothing.
        AL.alDeleteBuffers(nBufferCount, pBuffers);
        pMemory->Free(pBuffers);
        pMemory->Free(pStaging);
        return VXC_RESULT_FAILED;
    }
    pStream->m_pBuffers = pBuffers;
    pStream->m_pStaging = pStaging;
    pStream->m_nBufferCount = nBufferCount;
    pStream->m_nBufferSize = nBufferSize;
    pStream->m_pCallback = pCallback;
    pStream->m_pUser = pUser;
    pStream->m_nPollInterval = nPollInterval > 0 ? nPollInterval : 1;  // never a busy loop
    pStream->m_nSource = nSource;
    // No buffer attached and no source-level looping: the play thread queues buffers itself and
    // does its own looping.
    AL.alSourcei(nSource, AL_BUFFER, 0);
    AL.alSourcei(nSource, AL_LOOPING, AL_FALSE);
    return VXC_RESULT_OK;
}

int CAudioStream::StartStreaming() {
    if (m_nSource == 0 || m_pCallback == nullptr || !G_IsOpenALBound()) {
        return VXC_RESULT_NOT_INITIALIZED;
    }
    if (m_PlayThread.joinable()) {
        return VXC_RESULT_ALREADY_INITIALIZED;
    }
    // Open, format and frequency are asked in this order; each failure after a successful open
    // closes the data again.
    if (m_pCallback(VX_AUDIO_STREAM_OPEN, nullptr, 0, nullptr, m_pUser) != VXC_RESULT_OK) {
        return VXC_RESULT_BAD_FILE_NAME;
    }
    m_nFormat = m_pCallback(VX_AUDIO_STREAM_GET_FORMAT, nullptr, 0, nullptr, m_pUser);
    if (!P_IsStreamFormat(m_nFormat)) {
        m_pCallback(VX_AUDIO_STREAM_CLOSE, nullptr, 0, nullptr, m_pUser);
        return VXC_RESULT_BAD_FORMAT;
    }
    m_nFrequency = m_pCallback(VX_AUDIO_STREAM_GET_FREQUENCY, nullptr, 0, nullptr, m_pUser);
    if (m_nFrequency <= 0) {
        m_pCallback(VX_AUDIO_STREAM_CLOSE, nullptr, 0, nullptr, m_pUser);
        return VXC_RESULT_BAD_FORMAT;
    }
    // Each read asks for whole sample frames only: a decoder cannot deliver part of a frame, and a buffer
    // that is not a whole number of frames is refused by OpenAL.
    m_nFillBytes = m_nBufferSize - m_nBufferSize % P_FrameBytes(m_nFormat);
    if (m_nFillBytes <= 0) {
        m_pCallback(VX_AUDIO_STREAM_CLOSE, nullptr, 0, nullptr, m_pUser);
        return VXC_RESULT_BAD_FORMAT;
    }
    m_bRunning.store(true);
    // A pending rewind makes the thread's first pass fill and queue the buffers from the start of
    // the data.
    m_nProcessor.store(PROCESSOR_REWIND);
    m_nFilledBuffers = 0;
    m_nLastBufferBytes = 0;
    m_nDataMs = 0;
    m_bEndOfData = false;
    m_bDraining = false;
    m_bThreadEnded.store(false);
    {
        // A wake request left over from an earlier run would cut the thread's first sleep short.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_bWakeRequest = false;
    }
    // std::thread reports a failed start by throwing std::system_error; then the opened data is
    // closed again and the stream is marked not running.
    try {
        m_PlayThread = std::thread(M_PlayThreadProc, this);
    } catch (const std::system_error&) {
        m_pCallback(VX_AUDIO_STREAM_CLOSE, nullptr, 0, nullptr, m_pUser);
        m_bRunning.store(false);
        return VXC_RESULT_FAILED;
    }
    return VXC_RESULT_OK;
}

void CAudioStream::StopStreaming() {
    if (!m_PlayThread.joinable()) {
        return;
    }
    // Clearing m_bRunning first makes both the run loop and the sleep predicate see the end; the
    // wake cuts a long poll interval short.
    m_bRunning.store(false);
    M_Wake();
    for (int nWaited = 0; !m_bThreadEnded.load() && nWaited < k_nStopWaitLimitMs; nWaited += k_nStopWaitStepMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(k_nStopWaitStepMs));
    }
    // A thread cannot be ended from outside without leaving the stream in use: when it is still inside
    // a data read or an OpenAL call after the wait, it is waited for until it returns.
    m_PlayThread.join();
    m_bThreadEnded.store(false);
    // The data opened by StartStreaming is closed only here, after the thread that reads it has
    // been joined.
    if (m_pCallback != nullptr) {
        m_pCallback(VX_AUDIO_STREAM_CLOSE, nullptr, 0, nullptr, m_pUser);
    }
}

void CAudioStream::Play() {
    // The requests only store the wanted state; the play thread applies it on its next pass, which
    // the wake brings forward.
    if (m_PlayThread.joinable() && m_nSource != 0) {
        m_nPlayState.store(PLAYSTATE_PLAYING);
        M_Wake();
    }
}

void CAudioStream::Pause() {
    if (m_PlayThread.joinable() && m_nSource != 0) {
        m_nPlayState.store(PLAYSTATE_PAUSED);
        M_Wake();
    }
}

void CAudioStream::Stop() {
    if (m_PlayThread.joinable() && m_nSource != 0) {
        m_nPlayState.store(PLAYSTATE_STOPPED);
        // Besides stopping, Stop asks the thread to refill the buffers from the start of the data,
        // so the next Play does not resume where it stopped.
        m_nProcessor.store(PROCESSOR_REWIND);
        M_Wake();
    }
}

void CAudioStream::Rewind() { Stop(); }

bool CAudioStream::IsPlaying() const {
    return m_PlayThread.joinable() && m_nSource != 0 && m_nPlayState.load() == PLAYSTATE_PLAYING;
}

void CAudioStream::SetPitch(float fPitch) {
    if (m_nSource != 0 && G_IsOpenALBound()) AL.alSourcef(m_nSource, AL_PITCH, fPitch);
}

void CAudioStream::SetGain(float fGain) {
    if (m_nSource != 0 && G_IsOpenALBound()) AL.alSourcef(m_nSource, AL_GAIN, fGain);
}

void CAudioStream::SetPosition(const CVector3& vPosition) {
    if (m_nSource != 0 && G_IsOpenALBound()) AL.alSourcefv(m_nSource, AL_POSITION, &vPosition.x);
}

void CAudioStream::SetVelocity(const CVector3& vVelocity) {
    if (m_nSource != 0 && G_IsOpenALBound()) AL.alSourcefv(m_nSource, AL_VELOCITY, &vVelocity.x);
}

void CAudioStream::SetDirection(const CVector3& vDirection) {
    if (m_nSource != 0 && G_IsOpenALBound()) AL.alSourcefv(m_nSource, AL_DIRECTION, &vDirection.x);
}

void CAudioStream::SetPositionCoordType(bool bRelative) {
    if (m_nSource != 0 && G_IsOpenALBound()) AL.alSourcei(m_nSource, AL_SOURCE_RELATIVE, bRelative ? 1 : 0);
}

void CAudioStream::M_Wake() {
    {
        // Setting the flag under the mutex means a wake that comes between the thread's predicate
        // check and its wait is not lost.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_bWakeRequest = true;
    }
    m_WakeCondition.notify_all();
}

void CAudioStream::M_Sleep() {
    int nSleepMs = m_nPollInterval;
    // Example: a 400 ms sound with a 500 ms poll interval sleeps min(500, 100) = 100 ms; a 2 ms
    // sound sleeps max(1, 0) = 1 ms.
    if (m_bEndOfData && m_bLooping.load() && m_nDataMs > 0) {
        // A sound held whole in the buffers loops by queueing each played buffer again: the thread looks
        // again well before the queue can run dry, however long the poll interval.
        nSleepMs = std::min(nSleepMs, std::max(1, m_nDataMs / 4));
    }
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    // Returns on a wake, on the end of the thread, or after nSleepMs; the predicate also guards
    // against spurious wake-ups.
    m_WakeCondition.wait_for(lock, std::chrono::milliseconds(nSleepMs),
                             [this] { return m_bWakeRequest || !m_bRunning.load(); });
    // The request is consumed, so the next sleep waits again unless a new one comes.
    m_bWakeRequest = false;
}

int CAudioStream::M_PlayThreadProc(CAudioStream* pStream) {
    // A fault here (a stack overflow included) still leaves its dump.
    G_PlatPrepareThread();
    if (pStream != nullptr) {
        pStream->M_Run();
    }
    return 0;
}

void CAudioStream::M_Run() {
    while (m_bRunning.load()) {
        int nRewind = PROCESSOR_REWIND;
        // Taking the rewind request with one atomic exchange means a Stop that comes while the
        // rewind runs sets it again and is handled on the next pass, not lost.
        if (m_nProcessor.compare_exchange_strong(nRewind, PROCESSOR_POLL)) {
            AL.alSourceStop(m_nSource);
            // A failed rewind (the callback refuses, no data at all, or OpenAL refuses the queue)
            // ends the thread.
            if (M_RewindBuffers() != VXC_RESULT_OK) {
                break;
            }
            if (m_nPlayState.load() == PLAYSTATE_PLAYING) {
                AL.alSourcePlay(m_nSource);
            } else {
                // A source that was stopped counts every queued buffer as played; back to its initial
                // state, the freshly queued start of the data waits for the next Play.
                AL.alSourceRewind(m_nSource);
            }
            // Back to the top without sleeping, so a stop or new request is seen at once.
            continue;
        }

        ALint nState = AL_INITIAL;
        AL.alGetSourcei(m_nSource, AL_SOURCE_STATE, &nState);
        const int nPlayState = m_nPlayState.load();
        bool bEnd = false;
        if (nPlayState == PLAYSTATE_PAUSED) {
            if (nState != AL_PAUSED) AL.alSourcePause(m_nSource);
        } else if (nPlayState == PLAYSTATE_STOPPED) {
            if (nState != AL_STOPPED) AL.alSourceStop(m_nSource);
        } else if (!m_bEndOfData && !m_bDraining) {
            const int nResult = M_UpdateBuffers();
            if (nResult == VXC_RESULT_FAILED) {
                bEnd = true;
            } else if (nResult == VXC_RESULT_NOT_ENOUGH_DATA) {
                if (m_bLooping.load()) {
                    m_nProcessor.store(PROCESSOR_REWIND);
                } else {
                    // What is queued still plays; the thread ends when the source has run dry.
                    m_bDraining = true;
                }
            }
            if (!bEnd && nState != AL_PLAYING) AL.alSourcePlay(m_nSource);
        } else if (nState == AL_PLAYING && m_bEndOfData && !m_bDraining && m_bLooping.load()) {
            // The whole sound is in the buffers: each buffer that has played goes to the end of the queue
            // again, so the passes join without a gap.
            bEnd = M_RequeuePlayed() != VXC_RESULT_OK;
        } else if (nState == AL_INITIAL || nState == AL_PAUSED) {
            // Queued by a rewind while not playing, or paused before it had played out: it goes on now.
            AL.alSourcePlay(m_nSource);
        } else if (nState != AL_PLAYING) {
            // Everything queued has played.
            if (m_bLooping.load()) {
                m_nProcessor.store(PROCESSOR_REWIND);
            } else {
                bEnd = true;
            }
        }
        if (bEnd) {
            break;
        }
        // A rewind requested in this pass runs at once instead of after a poll interval.
        if (m_nProcessor.load() != PROCESSOR_REWIND) {
            M_Sleep();
        }
    }
    // On every way out the source is stopped, its queue emptied and the play state set to stopped,
    // so IsPlaying turns false when the thread ends by itself.
    AL.alSourceStop(m_nSource);
    m_nPlayState.store(PLAYSTATE_STOPPED);
    m_nProcessor.store(PROCESSOR_REWIND);
    M_EmptyQueue();
    m_bRunning.store(false);
    // Set last: StopStreaming takes this as the sign that the thread no longer touches the source
    // or callback.
    m_bThreadEnded.store(true);
}

void CAudioStream::M_EmptyQueue() {
    // A stopped source gives its whole queue back at once; so does one still in its initial state (queued
    // by a rewind while not playing), whose buffers never count as played and cannot be unqueued one by one.
    AL.alGetError();
    // A playing or paused source refuses AL_BUFFER with an error; then the buffers are unqueued
    // one at a time instead.
    AL.alSourcei(m_nSource, AL_BUFFER, 0);
    if (AL.alGetError() == AL_NO_ERROR) {
        return;
    }
    ALint nQueued = 0;
    AL.alGetSourcei(m_nSource, AL_BUFFERS_QUEUED, &nQueued);
    AL.alGetError();
    // Unqueueing works only on buffers already played, so the loop stops at the first error and
    // leaves the unplayed ones queued.
    for (ALint i = 0; i < nQueued; ++i) {
        ALuint nBuffer = 0;
        AL.alSourceUnqueueBuffers(m_nSource, 1, &nBuffer);
        if (AL.alGetError() != AL_NO_ERROR) {
            break;
        }
    }
}

int CAudioStream::M_RewindBuffers() {
    M_EmptyQueue();
    m_bDraining = false;
    // When the whole sound already sits in the buffers, they are queued again as they are, without
    // reading the data.
    if (!m_bEndOfData) {
        if (m_pCallback(VX_AUDIO_STREAM_REWIND, nullptr, 0, nullptr, m_pUser) != VXC_RESULT_OK) {
            return VXC_RESULT_FAILED;
        }
        m_nFilledBuffers = 0;
        for (int i = 0; i < m_nBufferCount; ++i) {
            const int nResult = M_StreamIntoBuffer(m_pBuffers[i]);
            if (nResult == VXC_RESULT_NOT_ENOUGH_DATA) {
                break;
            }
            if (nResult != VXC_RESULT_OK) {
                return VXC_RESULT_FAILED;
            }
            ++m_nFilledBuffers;
        }
        // Example: 8 buffers of 65536 bytes and 200000 bytes of stereo 16-bit at 44100 Hz fill 4
        // buffers, the last with 3392 bytes; 3 × 65536 + 3392 = 200000 bytes at 176400 bytes per
        // second gives 1133 ms. Data that ends exactly at the end of the last buffer is not taken
        // as end of data.
        m_bEndOfData = m_nFilledBuffers < m_nBufferCount || m_nLastBufferBytes < m_nFillBytes;
        m_nDataMs = 0;
        if (m_bEndOfData) {
            const int64_t nBytes = static_cast<int64_t>(m_nFilledBuffers - 1) * m_nFillBytes + m_nLastBufferBytes;
            const int64_t nBytesPerSecond = static_cast<int64_t>(m_nFrequency) * P_FrameBytes(m_nFormat);
            m_nDataMs = static_cast<int>(nBytes * 1000 / nBytesPerSecond);
        }
    }
    // Data that gives no bytes after the rewind leaves nothing to queue, and the thread ends.
    if (m_nFilledBuffers == 0) {
        return VXC_RESULT_FAILED;
    }
    AL.alGetError();
    // The filled buffers go in array order, so the queue plays the data from its start.
    AL.alSourceQueueBuffers(m_nSource, m_nFilledBuffers, m_pBuffers);
    return AL.alGetError() == AL_NO_ERROR ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

int CAudioStream::M_UpdateBuffers() {
    if (m_bEndOfData) {
        return VXC_RESULT_NOT_ENOUGH_DATA;
    }
    ALint nProcessed = 0;
    AL.alGetSourcei(m_nSource, AL_BUFFERS_PROCESSED, &nProcessed);
    // Each buffer the source has played is unqueued, refilled with the next block and put at the
    // end of the queue, keeping the same ring of buffers in use.
    for (ALint i = 0; i < nProcessed; ++i) {
        ALuint nBuffer = 0;
        AL.alGetError();
        AL.alSourceUnqueueBuffers(m_nSource, 1, &nBuffer);
        if (AL.alGetError() != AL_NO_ERROR) {
            return VXC_RESULT_FAILED;
        }
        int nResult = M_StreamIntoBuffer(nBuffer);
        if (nResult == VXC_RESULT_NOT_ENOUGH_DATA && m_bLooping.load()) {
            // Looping goes on from the start without a gap: the rest of the queue still plays.
            if (m_pCallback(VX_AUDIO_STREAM_REWIND, nullptr, 0, nullptr, m_pUser) != VXC_RESULT_OK) {
                return VXC_RESULT_FAILED;
            }
            nResult = M_StreamIntoBuffer(nBuffer);
        }
        // At the end of data without looping, NOT_ENOUGH_DATA goes to M_Run, which lets the rest
        // of the queue drain; the emptied buffer stays out of the queue.
        if (nResult != VXC_RESULT_OK) {
            return nResult;
        }
        AL.alSourceQueueBuffers(m_nSource, 1, &nBuffer);
        if (AL.alGetError() != AL_NO_ERROR) {
            return VXC_RESULT_FAILED;
        }
    }
    return VXC_RESULT_OK;
}

// Used when the whole sound is in the buffers and looping: played buffers go back to the end of
// the queue without new data.
int CAudioStream::M_RequeuePlayed() {
    ALint nProcessed = 0;
    AL.alGetSourcei(m_nSource, AL_BUFFERS_PROCESSED, &nProcessed);
    for (ALint i = 0; i < nProcessed; ++i) {
        ALuint nBuffer = 0;
        AL.alGetError();
        AL.alSourceUnqueueBuffers(m_nSource, 1, &nBuffer);
        if (AL.alGetError() != AL_NO_ERROR) {
            return VXC_RESULT_FAILED;
        }
        AL.alSourceQueueBuffers(m_nSource, 1, &nBuffer);
        if (AL.alGetError() != AL_NO_ERROR) {
            return VXC_RESULT_FAILED;
        }
    }
    return VXC_RESULT_OK;
}

int CAudioStream::M_StreamIntoBuffer(uint32_t nBuffer) {
    int nTotal = 0;
    // A read may deliver less than asked, so reading goes on until the fill size is reached or a
    // read returns 0 bytes; a partly filled last buffer is still uploaded.
    while (nTotal < m_nFillBytes) {
        int nRead = 0;
        const int nSpace = m_nFillBytes - nTotal;
        const int nResult = m_pCallback(VX_AUDIO_STREAM_READ, m_pStaging + nTotal, nSpace, &nRead, m_pUser);
        // A count past the space asked for would mean the callback wrote past the block: refused.
        if (nResult != VXC_RESULT_OK || nRead < 0 || nRead > nSpace) {
            return VXC_RESULT_FAILED;
        }
        if (nRead == 0) {
            break;
        }
        nTotal += nRead;
    }
    // Nothing read at all is the end of data, and the buffer is left as it was.
    if (nTotal == 0) {
        return VXC_RESULT_NOT_ENOUGH_DATA;
    }
    // M_RewindBuffers compares this with the fill size to tell whether the data ended inside the
    // buffers.
    m_nLastBufferBytes = nTotal;
    AL.alGetError();
    AL.alBufferData(nBuffer, m_nFormat, m_pStaging, nTotal, m_nFrequency);
    return AL.alGetError() == AL_NO_ERROR ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}
