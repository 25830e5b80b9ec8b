// Run-time binding of OpenAL and ALUT.
//
// The engine library does not link OpenAL or ALUT. G_LoadOpenAL32 and G_LoadALUT load them by name and
// fill the tables below; every audio class calls OpenAL through them. While a library is not bound
// (never loaded, missing, or lacking an entry point the audio classes need) every audio operation fails
// with a result code and the game runs silently.
#ifndef VX_OPENAL_H
#define VX_OPENAL_H

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include "engine/vx_api.h"

// The 93 OpenAL entry points, in table order; each is looked up by exactly its name.
#define VX_OPENAL_ENTRY_POINTS(X)                                                                           \
    X(alEnable) X(alDisable) X(alIsEnabled) X(alGetString) X(alGetBooleanv) X(alGetIntegerv) X(alGetFloatv) \
    X(alGetDoublev) X(alGetBoolean) X(alGetInteger) X(alGetFloat) X(alGetDouble) X(alGetError)              \
    X(alIsExtensionPresent) X(alGetProcAddress) X(alGetEnumValue) X(alListenerf) X(alListener3f)           \
    X(alListenerfv) X(alListeneri) X(alListener3i) X(alListeneriv) X(alGetListenerf) X(alGetListener3f)     \
    X(alGetListenerfv) X(alGetListeneri) X(alGetListener3i) X(alGetListeneriv) X(alGenSources)              \
    X(alDeleteSources) X(alIsSource) X(alSourcef) X(alSource3f) X(alSourcefv) X(alSourcei) X(alSource3i)    \
    X(alSourceiv) X(alGetSourcef) X(alGetSource3f) X(alGetSourcefv) X(alGetSourcei) X(alGetSource3i)        \
    X(alGetSourceiv) X(alSourcePlayv) X(alSourceStopv) X(alSourceRewindv) X(alSourcePausev) X(alSourcePlay) \
    X(alSourceStop) X(alSourceRewind) X(alSourcePause) X(alSourceQueueBuffers) X(alSourceUnqueueBuffers)    \
    X(alGenBuffers) X(alDeleteBuffers) X(alIsBuffer) X(alBufferData) X(alBufferf) X(alBuffer3f)             \
    X(alBufferfv) X(alBufferi) X(alBuffer3i) X(alBufferiv) X(alGetBufferf) X(alGetBuffer3f)                 \
    X(alGetBufferfv) X(alGetBufferi) X(alGetBuffer3i) X(alGetBufferiv) X(alDopplerFactor)                   \
    X(alDopplerVelocity) X(alSpeedOfSound) X(alDistanceModel) X(alcCreateContext) X(alcMakeContextCurrent)  \
    X(alcProcessContext) X(alcSuspendContext) X(alcDestroyContext) X(alcGetCurrentContext)                  \
    X(alcGetContextsDevice) X(alcOpenDevice) X(alcCloseDevice) X(alcGetError) X(alcIsExtensionPresent)      \
    X(alcGetProcAddress) X(alcGetEnumValue) X(alcGetString) X(alcGetIntegerv) X(alcCaptureOpenDevice)       \
    X(alcCaptureCloseDevice) X(alcCaptureStart) X(alcCaptureStop) X(alcCaptureSamples)

// The entry points the audio classes call; a library lacking any of them does not bind.
#define VX_OPENAL_REQUIRED_ENTRY_POINTS(X)                                                                 \
    X(alGetError) X(alGenBuffers) X(alDeleteBuffers) X(alBufferData) X(alGetBufferi) X(alGenSources)       \
    X(alDeleteSources) X(alSourcei) X(alSourcef) X(alSourcefv) X(alSourcePlay) X(alSourcePause)            \
    X(alSourceStop) X(alSourceRewind) X(alGetSourcei) X(alSourceUnqueueBuffers) X(alSourceQueueBuffers)    \
    X(alListenerf) X(alListenerfv) X(alcGetString) X(alcOpenDevice) X(alcCreateContext)                    \
    X(alcMakeContextCurrent) X(alcDestroyContext) X(alcCloseDevice) X(alcGetIntegerv)

#define VX_ALUT_ENTRY_POINTS(X) X(alutInitWithoutContext) X(alutExit) X(alutCreateBufferFromFile)

#define VX_DECLARE_ENTRY_POINT(name) decltype(&::name) name;

// OpenAL 1.1 entry points; a name the library does not export stays null.
struct VX_OPENAL_ENTRY_POINTS_TYPE {
    VX_OPENAL_ENTRY_POINTS(VX_DECLARE_ENTRY_POINT)
};

// ALUT 1.1 entry points.
struct VX_ALUT_ENTRY_POINTS_TYPE {
    VX_ALUT_ENTRY_POINTS(VX_DECLARE_ENTRY_POINT)
};

#undef VX_DECLARE_ENTRY_POINT

extern VX_API VX_OPENAL_ENTRY_POINTS_TYPE g_OpenALEntryPoints;
extern VX_API VX_ALUT_ENTRY_POINTS_TYPE g_ALUTEntryPoints;

// Loads OpenAL ("libopenal.so.1") and fills g_OpenALEntryPoints. 1 when the library loads and exports
// every entry point the audio classes call; 0 when it cannot be loaded (the table is then emptied) or
// lacks one of them (the table keeps what was found). Each call loads again and fills the table anew;
// loaded libraries stay loaded until the process ends.
VX_API int G_LoadOpenAL32();
// Loads ALUT ("libalut.so.0") and fills g_ALUTEntryPoints; 1 only when all three entry points exist,
// 0 otherwise (a library that cannot be loaded empties the table).
VX_API int G_LoadALUT();

// True while the last load of that library returned 1.
VX_API bool G_IsOpenALBound();
VX_API bool G_IsALUTBound();

// Names the libraries the two loaders look for (plain file names on the system library path); null
// brings back the usual name. For tests and for systems that name the libraries differently.
VX_API void G_SetAudioLibraryNames(const char* szOpenAL, const char* szALUT);

#endif
