// Sound effects (16-bit mono PCM WAV at 22050 Hz) and looping music pieces (Ogg Vorbis), synthesised from
// tones, sweeps and noise bursts under simple envelopes.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/datagen_files.h"

namespace datagen {

namespace {

// Every sample index, time and frequency in this file is measured against this one rate, and the
// WAV header writes it as the sample rate, so changing it changes lengths in samples but not in
// seconds.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318531f;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One sound event: a wave whose pitch glides exponentially from f0 to f1 over its length, with a linear
// attack and a decay to silence; noise is smoothed by a one-pole low pass whose strength follows the pitch.
struct Voice {
    Wave eWave = Wave::Sine;
    float fStart = 0.0f;  // seconds
    float fLength = 0.1f;
    // Start and end pitch in hertz; the glide between them is geometric, so equal values give a
    // steady tone.
    float f0 = 440.0f, f1 = 440.0f;
    float fGain = 0.5f;
    float fAttack = 0.005f;
    float fCurve = 2.0f;    // decay exponent: 1 linear, higher falls faster
    float fVibrato = 0.0f;  // depth as a fraction of the pitch, at 7 Hz
};

class Track {
public:
    // The buffer holds seconds times the rate, truncated and zeroed; for example 0.05 s gives 1102
    // samples. With bLoop set, Add wraps writes past the end back to the start instead of dropping
    // them.
    explicit Track(float fSeconds, bool bLoop = false)
        : m_Samples(static_cast<size_t>(fSeconds * kRate), 0.0f), m_bLoop(bLoop) {}

    // Mixes one voice into the buffer by addition, so voices may overlap and their order only
    // matters through floating-point rounding.
    void Add(const Voice& v, uint32_t nSeed = 1) {
        // Each call draws noise from its own generator built from nSeed rather than one shared
        // across calls.
        Random random(nSeed);
        const int nStart = static_cast<int>(v.fStart * kRate);
        const int nLength = static_cast<int>(v.fLength * kRate);
        float fPhase = 0.0f, fLow = 0.0f;
        for (int i = 0; i < nLength; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float p = static_cast<float>(i) / static_cast<float>(nLength);
            // At fraction p of the voice the pitch is f0·(f1/f0)^p, so a 300→720 Hz sweep passes
            // about 465 Hz halfway (300·√2.4).
            float f = v.f0 * std::pow(v.f1 / v.f0, p);
            if (v.fVibrato > 0.0f) f *= 1.0f + v.fVibrato * std::sin(kTwoPi * 7.0f * t);
            // Accumulating phase, rather than computing f·t, keeps the wave continuous while the
            // pitch glides; removing the floor keeps it in [0,1) so the shapes below can compare
            // it with 0.5.
            fPhase += f / kRate;
            fPhase -= std::floor(fPhase);
            float s = 0.0f;
            switch (v.eWave) {
                case Wave::Sine: s = std::sin(kTwoPi * fPhase); break;
                case Wave::Triangle: s = 4.0f * std::fabs(fPhase - 0.5f) - 1.0f; break;
                case Wave::Square: s = fPhase < 0.5f ? 0.6f : -0.6f; break;
                case Wave::Saw: s = 2.0f * fPhase - 1.0f; break;
                case Wave::Noise: {
                    // Filter strength grows with pitch and is capped at 1: 1200 Hz gives k ≈ 0.33,
                    // a dull rumble, while 9000 Hz gives 2.45, clamped to 1, which passes the
                    // noise unfiltered.
                    const float k = std::min(1.0f, f / kRate * 6.0f);
                    fLow += k * ((random.Unit() * 2.0f - 1.0f) - fLow);
                    s = fLow * 1.5f;
                    break;
                }
            }
            // A linear ramp over fAttack seconds (floored at 1e-4 so it never divides by zero)
            // times a decay (1-p)^fCurve that falls toward 0 at the end, so each voice starts at
            // zero and fades out.
            const float fEnv = std::min(1.0f, t / std::max(v.fAttack, 1e-4f)) * std::pow(1.0f - p, v.fCurve);
            size_t n = static_cast<size_t>(nStart + i);
            // In a looping track a tail running past the end lands at the start, letting the last
            // bar ring into the first when the piece repeats; otherwise samples beyond the buffer
            // are dropped.
            if (m_bLoop) n %= m_Samples.size();
            if (n < m_Samples.size()) m_Samples[n] += s * fEnv * v.fGain;
        }
    }

    // The samples scaled so that the loudest reaches the peak.
    std::vector<float> Normalised(float fPeak) const {
        // Starting from a tiny positive value keeps a silent track from dividing by zero; it then
        // comes out all zeros.
        float fMax = 1e-6f;
        for (float s : m_Samples) fMax = std::max(fMax, std::fabs(s));
        // Scales a copy, so the mixed buffer itself stays unscaled.
        std::vector<float> out(m_Samples);
        for (float& s : out) s *= fPeak / fMax;
        return out;
    }

private:
    std::vector<float> m_Samples;
    bool m_bLoop;
};

// Low byte first, the little-endian order RIFF uses.
void PutU16(std::string* p, uint32_t n) {
    p->push_back(static_cast<char>(n & 0xFF));
    p->push_back(static_cast<char>((n >> 8) & 0xFF));
}
// Low 16 bits first, keeping the whole value little-endian.
void PutU32(std::string* p, uint32_t n) {
    PutU16(p, n & 0xFFFF);
    PutU16(p, n >> 16);
}

std::string WavBytes(const std::vector<float>& samples) {
    const uint32_t nData = static_cast<uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of format chunk, 8
    // of data chunk header, then the data.
    PutU32(&s, 36 + nData);
    s += "WAVEfmt ";
    PutU32(&s, 16);
    PutU16(&s, 1);  // PCM
    PutU16(&s, 1);  // mono
    PutU32(&s, kRate);
    // Byte rate and the block align that follows both come from one channel of two-byte samples.
    PutU32(&s, kRate * 2);
    PutU16(&s, 2);
    PutU16(&s, 16);
    s += "data";
    PutU32(&s, nData);
    for (float f : samples) {
        // Clamping before scaling makes overdriven samples saturate instead of wrapping; lround
        // rounds halves away from zero, so -0.5 becomes -16384, written as 0xC000 after the int16
        // cast and mask.
        const long n = std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
        PutU16(&s, static_cast<uint32_t>(static_cast<int16_t>(n)) & 0xFFFF);
    }
    return s;
}

// Equal-tempered pitch counted in semitones from A4 at 440 Hz: Note(12) is 880 Hz and Note(3)
// about 523 Hz.
float Note(int nSemitonesFromA4) { return 440.0f * std::pow(2.0f, nSemitonesFromA4 / 12.0f); }

// Leaves the default 5 ms attack and no vibrato; callers that need either set them on the result.
Voice Tone(Wave w, float fStart, float fLength, float f0, float f1, float fGain, float fCurve = 2.0f) {
    Voice v;
    v.eWave = w;
    v.fStart = fStart;
    v.fLength = fLength;
    v.f0 = f0;
    v.f1 = f1;
    v.fGain = fGain;
    v.fCurve = fCurve;
    return v;
}

// The 25 effects in load order.
struct Effect {
    // Name under sounds/, buffer length in seconds, and a captureless builder that mixes the
    // effect's voices into a track of that length.
    const char* szName;
    float fSeconds;
    void (*fnBuild)(Track&);
};

const Effect s_aEffects[] = {
    {"click.wav", 0.05f, [](Track& t) {
         t.Add(Tone(Wave::Sine, 0, 0.04f, 1800, 1500, 0.8f, 3));
         // At 9000 Hz the noise filter strength clamps to 1, so this is an unfiltered burst.
         t.Add(Tone(Wave::Noise, 0, 0.015f, 9000, 9000, 0.3f, 2));
     }},
    {"hot.wav", 0.08f, [](Track& t) { t.Add(Tone(Wave::Triangle, 0, 0.07f, 900, 1250, 0.6f, 1.5f)); }},
    {"gamestart.wav", 0.9f, [](Track& t) {
         const int aNotes[] = {3, 7, 10, 15};
         // Four notes 0.12 s apart; the sine an octave above the last (27 = 15 + 12) enters with
         // it at 0.36 s, and both end at 0.86 s, inside the 0.9 s buffer.
         for (int i = 0; i < 4; ++i) t.Add(Tone(Wave::Triangle, i * 0.12f, 0.5f, Note(aNotes[i]), Note(aNotes[i]), 0.4f));
         t.Add(Tone(Wave::Sine, 0.36f, 0.5f, Note(27), Note(27), 0.15f));
     }},
    {"badpass.wav", 0.5f, [](Track& t) {
         t.Add(Tone(Wave::Square, 0, 0.2f, 220, 215, 0.45f, 1));
         t.Add(Tone(Wave::Square, 0.22f, 0.26f, 165, 160, 0.45f, 1));
     }},
    {"jump.wav", 0.26f, [](Track& t) { t.Add(Tone(Wave::Square, 0, 0.25f, 300, 720, 0.4f, 1.5f)); }},
    {"hurt.wav", 0.36f, [](Track& t) {
         t.Add(Tone(Wave::Saw, 0, 0.35f, 620, 190, 0.45f, 1.5f));
         t.Add(Tone(Wave::Noise, 0, 0.12f, 3000, 1500, 0.3f));
     }},
    {"death.wav", 0.92f, [](Track& t) {
         Voice v = Tone(Wave::Triangle, 0, 0.9f, 520, 70, 0.6f, 1.2f);
         v.fVibrato = 0.05f;
         t.Add(v);
     }},
    {"attack_mace1.wav", 0.22f, [](Track& t) { t.Add(Tone(Wave::Noise, 0, 0.2f, 1200, 5000, 0.7f, 1.5f)); }},
    {"attack_mace2.wav", 0.27f, [](Track& t) { t.Add(Tone(Wave::Noise, 0, 0.25f, 900, 3200, 0.7f, 1.5f)); }},
    {"attack_magicshot.wav", 0.42f, [](Track& t) {
         Voice v = Tone(Wave::Sine, 0, 0.4f, 1200, 2400, 0.5f, 1.2f);
         v.fVibrato = 0.04f;
         t.Add(v);
         t.Add(Tone(Wave::Sine, 0.02f, 0.35f, 1800, 3600, 0.2f, 1.5f));
     }},
    {"attack_cannon.wav", 0.55f, [](Track& t) {
         t.Add(Tone(Wave::Noise, 0, 0.5f, 700, 150, 0.9f, 2.5f));
         t.Add(Tone(Wave::Sine, 0, 0.4f, 110, 55, 0.6f, 2));
     }},
    {"give_star.wav", 0.4f, [](Track& t) {
         t.Add(Tone(Wave::Sine, 0, 0.2f, Note(15), Note(15), 0.5f));
         t.Add(Tone(Wave::Sine, 0.09f, 0.3f, Note(20), Note(20), 0.5f));
     }},
    {"give_key.wav", 0.45f, [](Track& t) {
         const int aNotes[] = {12, 17, 22};
         for (int i = 0; i < 3; ++i) t.Add(Tone(Wave::Triangle, i * 0.08f, 0.28f, Note(aNotes[i]), Note(aNotes[i]), 0.45f));
     }},
    {"give_potion.wav", 0.55f, [](Track& t) {
         // Six chirps 0.07 s apart, each starting and ending higher than the one before: the sixth
         // sweeps 1000→1450 Hz and ends at 0.45 s.
         for (int i = 0; i < 6; ++i) t.Add(Tone(Wave::Sine, i * 0.07f, 0.1f, 400.0f + 120 * i, 700.0f + 150 * i, 0.4f));
     }},
    {"give_any.wav", 0.32f, [](Track& t) {
         t.Add(Tone(Wave::Sine, 0, 0.3f, Note(14), Note(19), 0.5f, 1.5f));
     }},
    {"beatchapter.wav", 0.98f, [](Track& t) {
         const int aNotes[] = {-2, 3, 7, 10};
         // Only the fourth note is held, 0.55 s from 0.39 s to 0.94 s, joined by a triangle one
         // octave below the first note.
         for (int i = 0; i < 4; ++i) t.Add(Tone(Wave::Square, i * 0.13f, i == 3 ? 0.55f : 0.2f, Note(aNotes[i]), Note(aNotes[i]), 0.3f, 1.2f));
         t.Add(Tone(Wave::Triangle, 0.39f, 0.55f, Note(-14), Note(-14), 0.3f, 1.2f));
     }},
    {"beatchapterstat.wav", 0.16f, [](Track& t) { t.Add(Tone(Wave::Triangle, 0, 0.15f, 1500, 1450, 0.5f, 2.5f)); }},
    {"demo_done.wav", 0.98f, [](Track& t) {
         const int aNotes[] = {3, 7, 10, 14, 15};
         for (int i = 0; i < 5; ++i) t.Add(Tone(Wave::Triangle, i * 0.1f, 0.6f, Note(aNotes[i]), Note(aNotes[i]), 0.3f, 1.5f));
     }},
    {"tessivar.wav", 2.6f, [](Track& t) {
         // The start-up jingle: a rising phrase over a soft chord.
         const int aNotes[] = {-2, 2, 5, 9, 7, 12};
         const float aAt[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.1f, 1.45f};
         // Only the last phrase note is held, 1.1 s from 1.45 s to 2.55 s, just inside the 2.6 s
         // buffer.
         for (int i = 0; i < 6; ++i) t.Add(Tone(Wave::Triangle, aAt[i], i == 5 ? 1.1f : 0.45f, Note(aNotes[i]), Note(aNotes[i]), 0.4f, 1.3f));
         for (int n : {-14, -10, -7}) t.Add(Tone(Wave::Sine, 0.0f, 2.5f, Note(n), Note(n), 0.15f, 1.0f));
         // Five quiet notes climbing two semitones at a time from Note(24), 1760 Hz, one every
         // 0.12 s from when the held note starts.
         for (int i = 0; i < 5; ++i) t.Add(Tone(Wave::Sine, 1.45f + i * 0.12f, 0.3f, Note(24 + 2 * i), Note(24 + 2 * i), 0.08f));
     }},
    {"guide.wav", 0.55f, [](Track& t) {
         const int aNotes[] = {19, 24, 22, 27, 31};
         for (int i = 0; i < 5; ++i) t.Add(Tone(Wave::Sine, i * 0.06f, 0.25f, Note(aNotes[i]), Note(aNotes[i]), 0.3f));
     }},
    {"enemy_hit.wav", 0.22f, [](Track& t) {
         t.Add(Tone(Wave::Square, 0, 0.2f, 420, 240, 0.4f, 1.5f));
         t.Add(Tone(Wave::Noise, 0, 0.08f, 4000, 2000, 0.3f));
     }},
    {"enemy_death.wav", 0.62f, [](Track& t) {
         t.Add(Tone(Wave::Saw, 0, 0.6f, 820, 95, 0.4f, 1.3f));
         t.Add(Tone(Wave::Noise, 0.05f, 0.5f, 2500, 400, 0.35f, 1.5f));
     }},
    {"lock_locked.wav", 0.28f, [](Track& t) {
         t.Add(Tone(Wave::Noise, 0, 0.06f, 6000, 3000, 0.6f, 2));
         t.Add(Tone(Wave::Square, 0.03f, 0.22f, 200, 180, 0.35f, 2));
     }},
    {"lock_open.wav", 0.48f, [](Track& t) {
         t.Add(Tone(Wave::Noise, 0, 0.05f, 7000, 4000, 0.5f, 2));
         t.Add(Tone(Wave::Noise, 0.12f, 0.05f, 7000, 4000, 0.5f, 2));
         t.Add(Tone(Wave::Sine, 0.15f, 0.3f, Note(7), Note(19), 0.4f, 1.5f));
     }},
    {"bounce.wav", 0.32f, [](Track& t) {
         Voice v = Tone(Wave::Sine, 0, 0.3f, 180, 620, 0.7f, 1.5f);
         v.fVibrato = 0.08f;
         t.Add(v);
     }},
};

// ----- music -------------------------------------------------------------------------------------------

struct Piece {
    const char* szName;
    float fBeat;              // seconds per beat
    int aChords[4];           // chord roots in semitones from A4, one per bar, played twice
    bool bMinor;
    uint32_t nSeed;
};

const Piece s_aPieces[] = {
    {"music_gardens.ogg", 0.5f, {-9, -5, -7, -2}, false, 11},   // bright, walking pace
    {"music_twilight.ogg", 0.6f, {-12, -4, -7, -5}, true, 23},  // slower, in a minor key
    {"music_ending.ogg", 0.7f, {-9, -14, -7, -2}, false, 37},   // gentle, for the closing maps
};

// Eight bars of four beats: a bass on every beat, a soft chord per bar and a melody walking the scale.
std::vector<float> BuildPiece(const Piece& p) {
    // Eight bars run through the four chords twice; at 0.5 s per beat the piece lasts 16 s, 352800
    // samples.
    const int nBars = 8;
    const float fBar = 4 * p.fBeat;
    Track t(nBars * fBar, true);
    // Eight degrees in semitones above the tonic, reaching past the octave; nStep indexes them and
    // is clamped to 0..7 to stay inside.
    const int aMajor[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const int aMinor[] = {0, 3, 5, 7, 10, 12, 15, 17};
    const int* pScale = p.bMinor ? aMinor : aMajor;
    // The melody is keyed to the first chord for the whole piece, not to each bar's root.
    const int nTonic = p.aChords[0];
    Random random(p.nSeed);
    int nStep = 3;
    for (int bar = 0; bar < nBars; ++bar) {
        const int nRoot = p.aChords[bar % 4];
        const float fAt = bar * fBar;
        // A minor third only when the piece is minor and the bar plays the first chord (bars 0 and
        // 4); every other chord gets a major third, then the fifth.
        const int aThird[] = {p.bMinor && bar % 4 == 0 ? 3 : 4};
        for (int n : {nRoot, nRoot + aThird[0], nRoot + 7})
            t.Add(Tone(Wave::Triangle, fAt, fBar * 1.05f, Note(n), Note(n), 0.07f, 0.8f), static_cast<uint32_t>(bar + 1));
        for (int beat = 0; beat < 4; ++beat)
            t.Add(Tone(Wave::Sine, fAt + beat * p.fBeat, p.fBeat * 0.9f, Note(nRoot - 12), Note(nRoot - 12), 0.22f, 1.5f));
        // Each half-beat slot draws from the generator in a fixed order (rest, then step, then
        // length), so changing that order or a threshold changes every later note.
        for (int half = 0; half < 8; ++half) {
            if (random.Unit() < 0.2f) continue;  // a rest now and then
            // The step moves by Next() % 5 less 2 and is clamped to 0..7; for example step 7 plus
            // 2 stays at 7.
            nStep = std::clamp(nStep + static_cast<int>(random.Next() % 5) - 2, 0, 7);
            // An octave above the first chord's root, plus the scale degree.
            const int n = nTonic + 12 + pScale[nStep];
            // Notes last either 1.2 or 0.6 beats, both longer than the half-beat slot, so melody
            // notes overlap slightly.
            const float fLength = (random.Unit() < 0.3f ? 1.0f : 0.5f) * p.fBeat * 1.2f;
            Voice v = Tone(Wave::Triangle, fAt + half * p.fBeat * 0.5f, fLength, Note(n), Note(n), 0.16f, 1.4f);
            v.fAttack = 0.01f;
            v.fVibrato = 0.004f;
            t.Add(v);
        }
    }
    return t.Normalised(0.7f);
}

// Ogg pages are written as the header bytes followed by the body bytes.
void AppendPage(std::string* pOut, const ogg_page& page) {
    pOut->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    pOut->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Mono Ogg Vorbis at a fixed quality and stream serial number, so the bytes are the same on every run.
bool EncodeOgg(const std::vector<float>& samples, std::string* pOut) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Only this setup step is checked; on failure nothing has been appended to pOut.
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is fixed; the Ogg container writes it into every page.
    ogg_stream_init(&stream, 0x536F6D6E);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The three header packets are flushed onto their own pages before any audio, so the audio
    // starts on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(pOut, page);
    // Pulls each block the analyser has ready, encodes it and moves finished packets into the
    // stream, writing pages only as they fill; it runs after every write so buffered samples keep
    // turning into packets.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(pOut, page);
            }
        }
    };
    // Samples go to the encoder 1024 at a time, the last chunk shorter, all into channel 0 of the
    // mono stream.
    const size_t nStep = 1024;
    for (size_t nAt = 0; nAt < samples.size(); nAt += nStep) {
        const size_t n = std::min(nStep, samples.size() - nAt);
        float** ppBuffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::copy(samples.begin() + static_cast<std::ptrdiff_t>(nAt),
                  samples.begin() + static_cast<std::ptrdiff_t>(nAt + n), ppBuffer[0]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero samples marks the end of the stream, so the final drain gets the last packets
    // and the flush writes the partly filled last page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(pOut, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

}  // namespace

// Writes every effect as WAV and every piece as Ogg under sounds/, stopping at the first failure
// and returning Fail's result for that file's name.
bool WriteSounds(const Context& ctx) {
    for (const Effect& e : s_aEffects) {
        // Effects use a non-looping track, so any tail past fSeconds is dropped rather than
        // wrapped.
        Track t(e.fSeconds);
        e.fnBuild(t);
        const std::string sName = std::string("sounds/") + e.szName;
        if (!WriteFile(ctx.Path(sName), WavBytes(t.Normalised(0.8f)))) return Fail(sName);
    }
    for (const Piece& p : s_aPieces) {
        std::string sBytes;
        const std::string sName = std::string("sounds/") + p.szName;
        // Encoding failure and write failure are reported the same way, by the file's name.
        if (!EncodeOgg(BuildPiece(p), &sBytes) || !WriteFile(ctx.Path(sName), sBytes)) return Fail(sName);
    }
    return true;
}

}  // namespace datagen
