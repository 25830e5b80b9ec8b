/*
 * Helpers shared by the audio tests. MakeWav and MakeOgg build test sounds in memory from the
 * interleaved 16-bit sine that SineSamples produces; MakeOgg encodes it with libvorbis and writes
 * it into Ogg pages. ReadWavSamples parses 16-bit PCM back out of WAV bytes. WaitUntil polls a
 * condition with a time limit so that tests can wait on the play thread. ExpectSourceSettings
 * reads a source's properties straight from OpenAL, and BindAudioLibraries loads both audio
 * libraries before any test uses them.
 */
#include "tests/engine/test_audio_util.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/vx_openal.h"

namespace vxtest {

namespace {

// Writes the value least significant byte first, as RIFF stores it: 16 becomes 10 00 00 00.
void PutU32(std::string* p, uint32_t n) {
    for (int i = 0; i < 4; ++i) p->push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

void PutU16(std::string* p, uint16_t n) {
    p->push_back(static_cast<char>(n & 0xFF));
    p->push_back(static_cast<char>(n >> 8));
}

// Reads four bytes little-endian, starting from the highest one; the caller must make sure nAt + 4
// does not pass the end of the string.
uint32_t GetU32(const std::string& s, size_t nAt) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(s[nAt + i]);
    return n;
}

// An Ogg page on disk is its header followed by its body, so appending both in that order gives
// the file bytes.
void AppendPage(std::string* pOut, const ogg_page& page) {
    pOut->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    pOut->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

// Frames are interleaved, with the same value written to every channel. The amplitude of 12000
// stays well inside the int16 range. For example, 2205 frames at 22050 Hz is 0.1 s, and 2 channels
// give 4410 samples.
std::vector<int16_t> SineSamples(int nChannels, int nRate, int nFrames, float fHz) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(nFrames) * nChannels);
    for (int i = 0; i < nFrames; ++i) {
        const double dValue = 12000.0 * std::sin(2.0 * 3.14159265358979 * fHz * i / nRate);
        for (int c = 0; c < nChannels; ++c) samples.push_back(static_cast<int16_t>(dValue));
    }
    return samples;
}

// Builds a 44-byte canonical header followed by the data. The RIFF size is the file length minus
// 8, so 36 + data bytes. For 2205 mono samples that is 4410 data bytes, a RIFF size of 4446 and
// 4454 bytes in all.
std::string MakeWav(int nChannels, int nRate, const std::vector<int16_t>& samples) {
    const uint32_t nDataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    PutU32(&s, 36 + nDataBytes);
    s += "WAVEfmt ";
    PutU32(&s, 16);
    PutU16(&s, 1);  // PCM
    PutU16(&s, static_cast<uint16_t>(nChannels));
    PutU32(&s, static_cast<uint32_t>(nRate));
    PutU32(&s, static_cast<uint32_t>(nRate * nChannels * 2));
    PutU16(&s, static_cast<uint16_t>(nChannels * 2));
    PutU16(&s, 16);
    s += "data";
    PutU32(&s, nDataBytes);
    for (int16_t n : samples) PutU16(&s, static_cast<uint16_t>(n));
    return s;
}

// Returns an empty string if the encoder rejects the channel count or rate at quality 0.3. The
// three header packets are flushed onto pages of their own before any audio. Audio goes in
// 1024-frame chunks scaled to the -1..1 float range by dividing by 32768.
std::string MakeOgg(int nChannels, int nRate, int nFrames, const std::vector<std::string>& comments) {
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, nChannels, nRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& s : comments) vorbis_comment_add(&comment, s.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);

    const std::vector<int16_t> samples = SineSamples(nChannels, nRate, nFrames);
    // Takes every block the encoder has ready, analyses it, runs it through the bitrate manager,
    // and writes out each complete page the packets fill.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(&out, page);
            }
        }
    };
    const int nStep = 1024;
    for (int nAt = 0; nAt < nFrames; nAt += nStep) {
        const int n = std::min(nStep, nFrames - nAt);
        float** ppBuffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < nChannels; ++c)
                ppBuffer[c][i] = samples[static_cast<size_t>(nAt + i) * nChannels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // A write of zero frames marks the end of the stream, so the last partial blocks come out; the
    // flush that follows writes the final short page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);

    // The encoder state is cleared in the reverse order from the one it was set up in.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Returns an empty vector for data that is not RIFF/WAVE, or whose fmt chunk is neither PCM (1)
// nor extensible (0xFFFE) at 16 bits. Chunks are walked by their sizes, padded to an even length.
std::vector<int16_t> ReadWavSamples(const std::string& s) {
    std::vector<int16_t> samples;
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return samples;
    size_t nAt = 12;
    while (nAt + 8 <= s.size()) {
        const std::string sId = s.substr(nAt, 4);
        size_t nSize = GetU32(s, nAt + 4);
        nAt += 8;
        if (sId == "fmt ") {
            if (nSize < 16 || nAt + 16 > s.size()) return samples;
            const uint16_t nFormat = static_cast<uint16_t>(static_cast<uint8_t>(s[nAt]) | (static_cast<uint8_t>(s[nAt + 1]) << 8));
            const uint16_t nBits = static_cast<uint16_t>(static_cast<uint8_t>(s[nAt + 14]) | (static_cast<uint8_t>(s[nAt + 15]) << 8));
            if ((nFormat != 1 && nFormat != 0xFFFE) || nBits != 16) return samples;
        } else if (sId == "data") {
            // A data size of 0, or one past the end, is taken to mean the rest of the file, so
            // truncated data still yields its samples. A trailing odd byte is dropped.
            if (nSize == 0 || nAt + nSize > s.size()) nSize = s.size() - nAt;
            for (size_t i = 0; i + 1 < nSize; i += 2) {
                samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(s[nAt + i]) | (static_cast<uint8_t>(s[nAt + i + 1]) << 8)));
            }
            return samples;
        }
        nAt += nSize + (nSize & 1);
    }
    return samples;
}

// Polls every 5 ms. After the limit it checks once more, so a condition that turns true just at
// the deadline still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Values are preset to -1 and -9 before each get, so a get that fails shows up as a mismatch and
// cannot pass by matching a zero.
void ExpectSourceSettings(uint32_t nSource, float fGain, float fPitch, std::array<float, 3> position,
                          std::array<float, 3> velocity, std::array<float, 3> direction, bool bRelative) {
    float fValue = -1.0f;
    g_OpenALEntryPoints.alGetSourcef(nSource, AL_GAIN, &fValue);
    EXPECT_EQ(fValue, fGain);
    fValue = -1.0f;
    g_OpenALEntryPoints.alGetSourcef(nSource, AL_PITCH, &fValue);
    EXPECT_EQ(fValue, fPitch);
    const struct {
        int nParam;
        const char* szName;
        std::array<float, 3> expected;
    } aVectors[] = {{AL_POSITION, "position", position}, {AL_VELOCITY, "velocity", velocity}, {AL_DIRECTION, "direction", direction}};
    for (const auto& v : aVectors) {
        std::array<float, 3> got = {-9.0f, -9.0f, -9.0f};
        g_OpenALEntryPoints.alGetSourcefv(nSource, v.nParam, got.data());
        EXPECT_EQ(got, v.expected) << v.szName;
    }
    int nRelative = -1;
    g_OpenALEntryPoints.alGetSourcei(nSource, AL_SOURCE_RELATIVE, &nRelative);
    EXPECT_EQ(nRelative, bRelative ? 1 : 0);
}

// Both loaders always run, even if the first one fails, and the result is true only when each of
// them returns 1.
bool BindAudioLibraries() {
    G_SetAudioLibraryNames(nullptr, nullptr);
    const int nOpenAL = G_LoadOpenAL32();
    const int nALUT = G_LoadALUT();
    return nOpenAL == 1 && nALUT == 1;
}

}  // namespace vxtest
