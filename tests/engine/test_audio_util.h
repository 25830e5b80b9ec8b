// Helpers of the audio tests: sound fixtures written by the test itself and an OpenAL set-up.
#ifndef TEST_AUDIO_UTIL_H
#define TEST_AUDIO_UTIL_H

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/ogg_pages.h"

namespace vxtest {

// Interleaved 16-bit samples of a sine tone (amplitude 12000) with the given frames and channels.
std::vector<int16_t> SineSamples(int nChannels, int nRate, int nFrames, float fHz = 440.0f);

// A PCM WAV file (RIFF header, "fmt " and "data" chunks) of 16-bit samples.
std::string MakeWav(int nChannels, int nRate, const std::vector<int16_t>& samples);

// An Ogg Vorbis file of a sine tone, encoded with libvorbisenc, with the given user comments
// ("NAME=value").
std::string MakeOgg(int nChannels, int nRate, int nFrames, const std::vector<std::string>& comments = {});

// The 16-bit samples of a PCM WAV file (empty when it is not one); the data runs to the end of the file
// when the data chunk's size is not filled in.
std::vector<int16_t> ReadWavSamples(const std::string& sBytes);

// Polls the condition every few milliseconds until it holds or the limit passes; its last value.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Reads a source's settings back from OpenAL and expects the given ones (a test failure for each that
// differs).
void ExpectSourceSettings(uint32_t nSource, float fGain, float fPitch, std::array<float, 3> position,
                          std::array<float, 3> velocity, std::array<float, 3> direction, bool bRelative);

// Loads OpenAL and ALUT by their usual names; true when both bind.
bool BindAudioLibraries();

}  // namespace vxtest

#endif
