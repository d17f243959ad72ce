/*
 * Turns a SoundDefinition into stereo PCM in floating point. RenderPlanar lays the events out as
 * notes, lets each note be synthesized once or fetched from a per-render cache, and mixes it into
 * a left/right bus with a mono send. The room is added to that bus, then music folds its tail onto
 * the loop start, and filters, saturation, noise and level scaling follow in that order.
 * RenderSound wraps the result in a new clip, while RenderMusicInto fills a pending one and can be
 * cancelled. Random values come from seeds derived from the definition, so the same definition and
 * rate render alike.
 */
#include "platform/audio/SoundRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define SLUMRIDE_HAVE_MXCSR 1
#endif

namespace engine::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
// At 44100 Hz this is one update every 0.73 ms, which spares the costly pow, exp and tan calls on
// the frames between.
constexpr int kControl = 32;             // frames between control updates (pitch, filter sweeps)
constexpr double kMusicTailSeconds = 6;  // ring-out rendered past a loop's end and folded back
// A voice ends this many time constants into its fade (-52 dB), closing with a short ramp.
constexpr double kTimeConstants = 6.0;
constexpr double kEndRampSeconds = 0.005;

// Flushes denormals while rendering: long exponential decays otherwise crawl.
class DenormalGuard {
public:
    DenormalGuard() {
#ifdef SLUMRIDE_HAVE_MXCSR
        _saved = _mm_getcsr();
        // Sets flush-to-zero (bit 15) and denormals-are-zero (bit 6). The register belongs to the
        // thread, so the guard must live and die on the thread that renders.
        _mm_setcsr(_saved | 0x8040);
#endif
    }
    ~DenormalGuard() {
#ifdef SLUMRIDE_HAVE_MXCSR
        // Puts the caller's floating-point mode back, also when rendering returns early.
        _mm_setcsr(_saved);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    [[maybe_unused]] unsigned _saved = 0;
};

// One sine period with linear interpolation between entries; at this size the interpolation error
// is about 3e-7. The extra last entry lets the final segment read its right neighbour without
// wrapping.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) _t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2 * kPi * i / kSize));
    }
    // Phase in turns, any value.
    float operator()(double phase) const { return At(Wrap(phase)); }
    // Phase in [0, 1).
    float At(double p) const {
        // The phase must already be below 1: 0.25 gives x = 1024, but 1.0 would give index 4096
        // and read a neighbour past the end of the table.
        const double x = p * kSize;
        const int i = static_cast<int>(x);
        const float f = static_cast<float>(x - i);
        const float a = _t[static_cast<std::size_t>(i)];
        return a + (_t[static_cast<std::size_t>(i) + 1] - a) * f;
    }
    static double Wrap(double x) {
        // The cast truncates towards zero, so a negative phase leaves a negative fraction: -1.25
        // gives -0.25, which the next line turns into 0.75.
        double f = x - static_cast<double>(static_cast<long long>(x));
        return f < 0 ? f + 1.0 : f;
    }

private:
    std::array<float, kSize + 1> _t{};
};

const SineTable& Sin() {
    // Built on first use and read-only afterwards; the language makes this initialization happen
    // once even when several threads render.
    static const SineTable t;
    return t;
}

struct Rng {
    std::uint32_t s;
    // Xorshift can't leave a zero state, so a zero seed is replaced.
    explicit Rng(std::uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float Bipolar() { return static_cast<float>(Next()) / 2147483648.0f - 1.0f; }
    float Unit() { return static_cast<float>(Next()) / 4294967296.0f; }
};

// Mixes two numbers into a new seed. It doesn't answer 0, so Rng uses its result unchanged.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x85ebca6bu ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h ? h : 1;
}

// Zavalishin / Cytomic state-variable filter.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float a1 = 1, a2 = 0, a3 = 0, k = 1.414f;
    // Recomputes coefficients only and keeps the two integrator states, so the cutoff can move
    // while a sound runs without resetting the filter.
    void Set(double cutoff, double q, int rate) {
        // Keeps tan() away from its pole at half the sample rate and lifts zero or negative
        // cutoffs, which sweeps can produce, to 10 Hz.
        cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
        const double g = std::tan(kPi * cutoff / rate);
        k = static_cast<float>(1.0 / q);
        a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
        a2 = static_cast<float>(g) * a1;
        a3 = static_cast<float>(g) * a2;
    }
    // Answers low, band (unity peak) and high in one go.
    void Tick(float v0, float& low, float& band, float& high) {
        // ic1 and ic2 carry the state from frame to frame, so Tick must run once per frame in
        // order. The three answers add up to the input.
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1 * k;
        high = v0 - k * v1 - v2;
    }
    float Process(FilterType t, float x) {
        float l, b, h;
        Tick(x, l, b, h);
        switch (t) {
        case FilterType::Lowpass: return l;
        case FilterType::Highpass: return h;
        case FilterType::Bandpass: return b;
        case FilterType::None: break;
        }
        return x;
    }
};

// Smooths a waveform's jump over one frame on each side to reduce aliasing; t is the phase and dt
// its step per frame. It answers -1 at t = 0 and nears +1 just before the wrap. A saw falling from
// 1 to -1 subtracts this, so both sides of the jump meet at 0.
float PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

struct Formant {
    float f[3], g[3], bw[3];
};
// Soprano-like vowel formants: frequency, level, bandwidth.
constexpr Formant kVowels[5] = {
    {{800, 1150, 2900}, {1.0f, 0.50f, 0.025f}, {80, 90, 120}},   // a
    {{350, 2000, 2800}, {1.0f, 0.10f, 0.18f}, {60, 100, 120}},   // e
    {{270, 2140, 2950}, {1.0f, 0.25f, 0.05f}, {60, 90, 100}},    // i
    {{450, 800, 2830}, {1.0f, 0.28f, 0.08f}, {70, 80, 100}},     // o
    {{325, 700, 2700}, {1.0f, 0.16f, 0.018f}, {50, 60, 170}},    // u
};
// The answers are indices into kVowels and must keep its order. Any other letter, 'a' included,
// gives row 0.
int VowelIndex(char c) {
    switch (c) {
    case 'e': return 1;
    case 'i': return 2;
    case 'o': return 3;
    case 'u': return 4;
    default: return 0;
    }
}

// Note 69 is 440 Hz and twelve semitones double it: 81 gives 880 Hz. Fractions are allowed, which
// detuning uses.
double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// How long a layer sounds after its note starts, gate included.
double LayerSeconds(const LayerDef& l, double gate) {
    // Takes the earliest moment at which the layer has died away. With gate 0.5 and release 0.2
    // that is 1.7 s; with sustain 0, attack 0.01 and decay 0.1 the envelope is already gone at
    // 0.61 s, so no more is rendered.
    double end = gate + kTimeConstants * l.env.r;
    if (l.env.s <= 0.0f) end = std::min(end, static_cast<double>(l.env.a) + kTimeConstants * l.env.d);
    if (!l.partials.empty()) {
        double longest = 0;
        for (const Partial& p : l.partials) longest = std::max(longest, kTimeConstants * p.decay);
        // Partials decay on their own, so the slowest one also limits the length, whatever the
        // envelope would still allow.
        end = std::min(end, static_cast<double>(l.env.a) + longest);
    }
    return std::max(end, 0.001);
}

struct Bus {
    std::vector<float> l, r, send;  // the room takes one mono send
    explicit Bus(std::size_t n) : l(n), r(n), send(n) {}
    std::size_t Size() const { return l.size(); }
};

// A placed note. The pointers refer into the SoundDefinition being rendered, which must outlive
// it.
struct Note {
    const InstrumentDef* ins;
    const NoteEvent* ev;
    std::int64_t start;      // frame
    double gate;             // seconds the key is held
    double cutAfter;         // seconds until a mono successor cuts this one (inf when none)
    double glideFrom;        // midi of the previous note (NaN: no glide)
    std::uint32_t seed;
};

// Adds one layer to `out`, so the layers of an instrument sum. `out` must hold at least seconds *
// rate frames.
void RenderLayer(const LayerDef& l, const InstrumentDef& ins, const Note& n, int rate, double seconds,
                 std::vector<float>& out) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const SineTable& sin = Sin();
    Rng rng(n.seed);
    const double midi = n.ev->midi + ins.transpose + 12.0 * l.octave + l.detune / 100.0;
    // A fixed frequency overrides the played note, for drums and the like, yet midi still steers
    // the filter's key tracking below.
    const double baseHz = l.freq > 0 ? l.freq : MidiToHz(midi);
    const int uni = l.unison;
    // The voice arrays hold eight entries, so unison must lie between 1 and 8.
    std::array<double, 8> phase{};
    std::array<double, 8> uniCents{};
    for (int u = 0; u < uni; ++u) {
        // Spreads the voices evenly over `spread` cents in total: three voices with spread 20 sit
        // at -10, 0 and +10. One voice stays in tune, and the test also avoids a division by zero.
        uniCents[static_cast<std::size_t>(u)] = uni > 1 ? l.spread * (u - (uni - 1) / 2.0) / ((uni - 1) / 2.0) * 0.5 : 0.0;
        // Random phases keep stacked voices from starting as one loud peak; a single voice starts
        // at phase 0.
        phase[static_cast<std::size_t>(u)] = uni > 1 ? rng.Unit() : 0.0;
    }
    // Voices at unrelated phases add in power, so four of them are scaled by 0.5 rather than 0.25.
    const float uniGain = 1.0f / std::sqrt(static_cast<float>(uni));
    std::vector<double> pphase(l.partials.size(), 0.0);
    std::vector<double> pinc(l.partials.size(), 0.0);
    std::vector<float> pamp(l.partials.size());
    std::vector<float> pdecay(l.partials.size());
    for (std::size_t i = 0; i < l.partials.size(); ++i) {
        pamp[i] = l.partials[i].gain;
        // The factor per frame that brings a partial down to 1/e after `decay` seconds. The other
        // coefficients of this form work alike.
        pdecay[i] = static_cast<float>(std::exp(-1.0 / (l.partials[i].decay * rate)));
    }
    double modPhase = 0.0;
    float fmIndex = l.fm.index;
    const float fmCoef = static_cast<float>(std::exp(-1.0 / (l.fm.decay * rate)));
    // Envelope state.
    float level = 0.0f;
    // An attack of 0.01 s takes 441 frames at 44100 Hz. A zero attack makes the step infinite, and
    // the clamp in the loop then gives full level on the first frame.
    const float attackStep = 1.0f / (l.env.a * rate);
    const float decayCoef = static_cast<float>(std::exp(-1.0 / (l.env.d * rate)));
    const float releaseCoef = static_cast<float>(std::exp(-1.0 / (l.env.r * rate)));
    bool attacking = true;
    const auto gateFrames = static_cast<std::size_t>(n.gate * rate);
    float pink[3] = {0, 0, 0};
    Svf filter;
    // Semitones from this note back to the previous one: from 60 to 67 this is -7, so the pitch
    // starts 7 low and the offset decays to 0.
    const double glide = std::isnan(n.glideFrom) ? 0.0 : n.glideFrom - n.ev->midi;
    const double vel = n.ev->velocity;

    double inc[8] = {};
    double modInc = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % kControl == 0) {
            const double t = static_cast<double>(i) / rate;
            // The sweep starts at its full amount on the first frame and decays towards the note's
            // own pitch.
            double semis = l.pitch.amount * std::exp(-t / l.pitch.time);
            if (glide != 0.0 && ins.glide > 0) semis += glide * std::exp(-t / ins.glide);
            if (ins.vibrato.depth > 0 && t > ins.vibrato.delay) {
                // Brings the vibrato in over 0.35 s after its delay, so the pitch doesn't start to
                // wobble abruptly.
                const double ramp = std::min(1.0, (t - ins.vibrato.delay) / 0.35);
                semis += ins.vibrato.depth * ramp * std::sin(2 * kPi * ins.vibrato.rate * t);
            }
            const double hz = baseHz * std::pow(2.0, semis / 12.0);
            for (int u = 0; u < uni; ++u)
                inc[u] = hz * std::pow(2.0, uniCents[static_cast<std::size_t>(u)] / 1200.0) / rate;
            modInc = hz * l.fm.ratio / rate;
            for (std::size_t p = 0; p < l.partials.size(); ++p) pinc[p] = inc[0] * l.partials[p].ratio;
            if (l.filter.type != FilterType::None) {
                // Key tracking of 1 doubles the cutoff per octave above note 60: 1000 Hz becomes
                // 2000 at note 72. The envelope part is added in Hz and scales with velocity, so
                // harder notes open the filter further when it is positive.
                const double cutoff = l.filter.cutoff * std::pow(2.0, l.filter.keytrack * (midi - 60.0) / 12.0) +
                                      l.filter.env * vel * std::exp(-t / l.filter.decay);
                filter.Set(cutoff, l.filter.q, rate);
            }
        }
        // Envelope.
        if (i < gateFrames) {
            if (attacking) {
                level += attackStep;
                if (level >= 1.0f) {
                    level = 1.0f;
                    attacking = false;
                }
            } else {
                // Closes in on the sustain level by the same fraction each frame.
                level = l.env.s + (level - l.env.s) * decayCoef;
            }
        } else {
            // Release starts from whatever level was reached, so a key let go during the attack
            // causes no jump.
            level *= releaseCoef;
        }
        // Oscillator.
        float s = 0.0f;
        // Partials take precedence over frequency modulation, and that over the plain waveforms.
        if (!l.partials.empty()) {
            for (std::size_t p = 0; p < l.partials.size(); ++p) {
                s += pamp[p] * sin.At(pphase[p]);
                pphase[p] += pinc[p];
                // A high partial may advance by more than one turn per frame, so all whole turns
                // are removed; At() needs a phase below 1.
                if (pphase[p] >= 1.0) pphase[p] -= static_cast<double>(static_cast<long long>(pphase[p]));
                pamp[p] *= pdecay[p];
            }
        } else if (l.fm.index > 0.0f || l.fm.sustain > 0.0f) {
            // The index is in radians and the phase in turns, hence the division: index 2 swings
            // the phase by about 0.32 turns. The sum can leave 0 to 1, so the wrapping sine is
            // used.
            const double pm = fmIndex * sin(modPhase) / (2 * kPi);
            for (int u = 0; u < uni; ++u) {
                s += sin(phase[u] + pm);
                phase[u] += inc[u];
                if (phase[u] >= 1.0) phase[u] -= 1.0;
            }
            s *= uniGain;
            modPhase += modInc;
            if (modPhase >= 1.0) modPhase -= 1.0;
            fmIndex = l.fm.sustain + (fmIndex - l.fm.sustain) * fmCoef;
        } else {
            for (int u = 0; u < uni; ++u) {
                double& p = phase[u];
                const double dt = inc[u];
                switch (l.wave) {
                case Wave::Sine: s += sin.At(p); break;
                case Wave::Triangle: s += static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0); break;
                case Wave::Saw: s += static_cast<float>(2.0 * p - 1.0) - PolyBlep(p, dt); break;
                case Wave::Square: {
                    const double w = l.width;
                    float v = p < w ? 1.0f : -1.0f;
                    v += PolyBlep(p, dt);
                    // Shifts the phase so that the falling edge at w lands on q = 0: with w =
                    // 0.25, p = 0.25 gives 0. That edge then takes the same correction with the
                    // opposite sign.
                    double q = p - w + 1.0;
                    if (q >= 1.0) q -= 1.0;
                    v -= PolyBlep(q, dt);
                    s += v;
                    break;
                }
                case Wave::Noise: s += rng.Bipolar(); break;
                case Wave::Pink: {
                    const float w = rng.Bipolar();
                    // Three smoothing filters of different speed plus some white noise approximate
                    // the 3 dB per octave fall of pink noise.
                    pink[0] = 0.99765f * pink[0] + w * 0.0990460f;
                    pink[1] = 0.96300f * pink[1] + w * 0.2965164f;
                    pink[2] = 0.57000f * pink[2] + w * 1.0526913f;
                    s += (pink[0] + pink[1] + pink[2] + w * 0.1848f) * 0.3f;
                    break;
                }
                }
                p += dt;
                if (p >= 1.0) p -= static_cast<double>(static_cast<long long>(p));
            }
            s *= uniGain;
        }
        // Filtering comes before the envelope, so the filter's own ringing fades with the note
        // too.
        if (l.filter.type != FilterType::None) s = filter.Process(l.filter.type, s);
        out[i] += s * level * l.gain;
    }
}

constexpr double kCutFade = 0.012;

double NoteSeconds(const Note& n) {
    double seconds = 0.0;
    for (const LayerDef& l : n.ins->layers) seconds = std::max(seconds, LayerSeconds(l, n.gate));
    // A mono note needs only its time up to the cut plus the fade: a cut at 0.25 s limits it to
    // 0.262 s. Without a successor cutAfter is infinite and changes nothing.
    return std::min(seconds, n.cutAfter + kCutFade);
}

// The same note played again sounds the same (as a sampled instrument would): loops repeat their
// notes many times, so each distinct note is made once per clip.
struct NoteKey {
    const InstrumentDef* ins;
    float midi, velocity;
    std::int64_t gateFrames, cutFrames, glideCents;
    int vowel;
    auto operator<=>(const NoteKey&) const = default;
};

class NoteCache {
public:
    static constexpr std::size_t kBudgetFloats = 24u << 20;  // ~96 MB while one clip renders
    const std::vector<float>* Find(const NoteKey& k) const {
        auto it = _notes.find(k);
        return it == _notes.end() ? nullptr : &it->second;
    }
    const std::vector<float>& Keep(const NoteKey& k, std::vector<float>& made) {
        // Over budget, the caller's own buffer is handed back instead of a stored copy. That
        // reference is good only until the next note overwrites the buffer, whereas references
        // into the map survive later insertions.
        if (_floats + made.size() > kBudgetFloats) return made;
        _floats += made.size();
        return _notes.emplace(k, made).first->second;
    }

private:
    std::map<NoteKey, std::vector<float>> _notes;
    std::size_t _floats = 0;
};

NoteKey KeyOf(const Note& n, int rate) {
    const int nv = static_cast<int>(n.ins->vowels.size());
    return NoteKey{n.ins,
                   n.ev->midi,
                   n.ev->velocity,
                   std::llround(n.gate * rate),
                   std::isfinite(n.cutAfter) ? std::llround(n.cutAfter * rate) : -1,
                   std::isnan(n.glideFrom) ? -1000000 : std::llround((n.glideFrom - n.ev->midi) * 100.0),
                   nv > 0 ? n.ev->order % nv : 0};
}

// Replaces `scratch` with the note as a mono voice. Pan, instrument gain and velocity loudness are
// left to RenderNote; velocity acts here only through the filter envelope.
void SynthesizeNote(const Note& n, int rate, std::vector<float>& scratch) {
    const InstrumentDef& ins = *n.ins;
    const auto frames = static_cast<std::size_t>(NoteSeconds(n) * rate);
    const double fade = kCutFade;
    scratch.assign(frames, 0.0f);
    std::uint32_t layerSeed = n.seed;
    for (const LayerDef& l : ins.layers) {
        // Chains a fresh seed per layer, so two noise layers of one note don't play identical
        // noise.
        layerSeed = Hash(layerSeed, 77);
        Note ln = n;
        ln.seed = layerSeed;
        RenderLayer(l, ins, ln, rate, static_cast<double>(frames) / rate, scratch);
    }
    // Vowel formants: a voice that sings, gliding from this note's vowel towards the next.
    if (!ins.vowels.empty()) {
        const std::size_t nv = ins.vowels.size();
        const Formant& va = kVowels[VowelIndex(ins.vowels[static_cast<std::size_t>(n.ev->order) % nv])];
        const Formant& vb = kVowels[VowelIndex(ins.vowels[static_cast<std::size_t>(n.ev->order + 1) % nv])];
        Svf f[3];
        float g[3] = {};
        // The glide takes 80% of the gate, but at least 50 ms so that short notes don't jump
        // between vowels.
        const double morph = std::max(0.05, n.gate * 0.8);
        for (std::size_t i = 0; i < frames; ++i) {
            if (i % kControl == 0) {
                const double m = std::min(1.0, static_cast<double>(i) / rate / morph);
                // Smoothstep eases both ends of the glide: a quarter of the way in, w is about
                // 0.16.
                const double w = m * m * (3 - 2 * m);
                for (int k = 0; k < 3; ++k) {
                    const double fr = va.f[k] + (vb.f[k] - va.f[k]) * w;
                    const double bw = va.bw[k] + (vb.bw[k] - va.bw[k]) * w;
                    // Resonance follows from frequency over bandwidth: 800 Hz with 80 Hz gives q =
                    // 10. The band output peaks at unity, so g alone sets each formant's level.
                    f[k].Set(fr, fr / bw, rate);
                    g[k] = static_cast<float>(va.g[k] + (vb.g[k] - va.g[k]) * w);
                }
            }
            float y = 0.0f;
            for (int k = 0; k < 3; ++k) {
                float lo, band, hi;
                f[k].Tick(scratch[i], lo, band, hi);
                y += band * g[k];
            }
            scratch[i] = y * 2.2f;
        }
    }
    // A mono successor takes over: fade out quickly from its start.
    if (std::isfinite(n.cutAfter)) {
        const auto cut = static_cast<std::size_t>(n.cutAfter * rate);
        const auto fadeFrames = static_cast<std::size_t>(fade * rate);
        for (std::size_t i = cut; i < frames; ++i) {
            // Falls from 1 at the cut to 0 after kCutFade, while the successor is already
            // sounding.
            const float k = i - cut >= fadeFrames ? 0.0f : 1.0f - static_cast<float>(i - cut) / fadeFrames;
            scratch[i] *= k;
        }
    }
    const std::size_t ramp = std::min(frames, static_cast<std::size_t>(kEndRampSeconds * rate));
    // Works backwards from the last frame, which becomes exactly 0 so that the voice ends without
    // a click. An empty voice gives ramp = 0 and touches nothing.
    for (std::size_t i = 0; i < ramp; ++i) scratch[frames - 1 - i] *= static_cast<float>(i) / static_cast<float>(ramp);
}

void RenderNote(const Note& n, int rate, Bus& bus, NoteCache& cache, std::vector<float>& scratch) {
    if (n.start >= static_cast<std::int64_t>(bus.Size())) return;
    const InstrumentDef& ins = *n.ins;
    const NoteKey key = KeyOf(n, rate);
    const std::vector<float>* made = cache.Find(key);
    if (!made) {
        SynthesizeNote(n, rate, scratch);
        made = &cache.Keep(key, scratch);
    }
    // A voice that would ring past the end of the bus is cut off there.
    const std::size_t frames = std::min(made->size(), bus.Size() - static_cast<std::size_t>(n.start));
    const std::vector<float>& voice = *made;
    // Maps pan -1 to 1 onto 0 to a quarter circle. In the middle both sides get 0.707, so the
    // power stays equal to that of a hard-panned voice.
    const double pan = (ins.pan + 1.0) * 0.25 * kPi;  // constant power
    const float gl = static_cast<float>(std::cos(pan)) * ins.gain * n.ev->velocity;
    const float gr = static_cast<float>(std::sin(pan)) * ins.gain * n.ev->velocity;
    const float sendGain = ins.reverb * (gl + gr);
    const auto s0 = static_cast<std::size_t>(n.start);
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = voice[i];
        bus.l[s0 + i] += x * gl;
        bus.r[s0 + i] += x * gr;
        bus.send[s0 + i] += x * sendGain;
    }
}

// Freeverb-style room: parallel damped combs into series all-passes, one set per side.
class Room {
public:
    Room(const ReverbDef& def, int rate) {
        static constexpr int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static constexpr int kAll[4] = {556, 441, 341, 225};
        // The delay lengths are meant for 44100 Hz and scale with the rate, so the room keeps its
        // size in seconds. The right side's delays are 23 samples longer at that rate, which makes
        // the two sides differ and sound wide.
        const double scale = rate / 44100.0;
        for (int side = 0; side < 2; ++side) {
            const int spread = side * 23;
            for (int i = 0; i < 8; ++i) _comb[side][i].buf.assign(static_cast<std::size_t>((kComb[i] + spread) * scale), 0.0f);
            for (int i = 0; i < 4; ++i) _all[side][i].buf.assign(static_cast<std::size_t>((kAll[i] + spread) * scale), 0.0f);
        }
        // Ranges from 0.7 to 0.98. It must stay below 1, or the combs would build up instead of
        // dying away.
        _feedback = 0.7f + 0.28f * std::clamp(def.size, 0.0f, 1.0f);
        _damp = 0.4f * std::clamp(def.damp, 0.0f, 1.0f);
    }
    void Process(float mono, float& outL, float& outR) {
        const float in = mono * 0.015f;
        outL = Side(0, in);
        outR = Side(1, in);
    }

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buf;
        std::size_t pos = 0;
    };
    float Side(int s, float in) {
        float out = 0.0f;
        for (Comb& c : _comb[s]) {
            const float y = c.buf[c.pos];
            // A low-pass inside the loop: each trip round dulls the echo, so high tones die sooner
            // than low ones.
            c.store = y * (1 - _damp) + c.store * _damp;
            c.buf[c.pos] = in + c.store * _feedback;
            if (++c.pos == c.buf.size()) c.pos = 0;
            out += y;
        }
        // The all-passes run one after another, each feeding on the last one's output, and thicken
        // the echoes.
        for (AllPass& a : _all[s]) {
            const float b = a.buf[a.pos];
            a.buf[a.pos] = out + b * 0.5f;
            if (++a.pos == a.buf.size()) a.pos = 0;
            out = b - out;
        }
        return out;
    }
    Comb _comb[2][8];
    AllPass _all[2][4];
    float _feedback, _damp;
};

// A rational tanh: the same warm curve for a fraction of the cost.
float SoftClip(float x) {
    // The curve reaches exactly 1 at x = 3 (3 * 36 / 108) and would grow again beyond it, so the
    // input is clamped there.
    x = std::clamp(x, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// One peak for both channels, so that scaling by it keeps the stereo balance.
float PeakOf(const std::vector<float>& l, const std::vector<float>& r, std::size_t n) {
    float p = 0.0f;
    for (std::size_t i = 0; i < n; ++i) p = std::max({p, std::fabs(l[i]), std::fabs(r[i])});
    return p;
}

void Scale(std::vector<float>& l, std::vector<float>& r, std::size_t n, float k) {
    for (std::size_t i = 0; i < n; ++i) {
        l[i] *= k;
        r[i] *= k;
    }
}

// Renders into planar stereo; for music the result is exactly one loop long.
bool RenderPlanar(const SoundDefinition& d, int rate, std::vector<float>& outL, std::vector<float>& outR,
                  const std::atomic<bool>* cancel) {
    const DenormalGuard guard;
    const double step = d.StepSeconds();
    // Lay the notes out in time.
    std::vector<Note> notes;
    notes.reserve(d.events.size());
    std::vector<const NoteEvent*> lastOf(d.instruments.size(), nullptr);
    for (std::size_t i = 0; i < d.events.size(); ++i) {
        const NoteEvent& ev = d.events[i];
        const InstrumentDef& ins = d.instruments[static_cast<std::size_t>(ev.instrument)];
        const auto whole = static_cast<long long>(std::floor(ev.startStep));
        // Notes on odd steps come late by a share of a step: with swing 0.2 and steps of 0.125 s,
        // step 3 starts at 0.4 s instead of 0.375.
        const double swing = (whole % 2 == 1) ? d.swing : 0.0;
        const double startSec = (ev.startStep + swing) * step + ev.chordIndex * ins.strum;
        Note n{&ins, &ev, static_cast<std::int64_t>(std::llround(startSec * rate)), ev.lengthSteps * step * 0.98,
               std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
               Hash(d.seed, static_cast<std::uint32_t>(i))};
        if (ins.mono) {
            // Must be read before lastOf is updated below, or the note would glide from itself.
            if (const NoteEvent* prev = lastOf[static_cast<std::size_t>(ev.instrument)]) n.glideFrom = prev->midi;
            // The next note of this instrument cuts this one.
            for (std::size_t j = i + 1; j < d.events.size(); ++j) {
                // Notes with the same start step belong together and don't cut each other. The
                // search stops at the first later note, so it counts on events sorted by start.
                if (d.events[j].instrument == ev.instrument && d.events[j].startStep > ev.startStep) {
                    n.cutAfter = (d.events[j].startStep - ev.startStep) * step;
                    break;
                }
            }
            lastOf[static_cast<std::size_t>(ev.instrument)] = &ev;
        }
        notes.push_back(n);
    }
    std::size_t loopFrames = 0;
    std::size_t length = 0;
    if (d.music) {
        loopFrames = static_cast<std::size_t>(MusicFrames(d, rate));
        length = loopFrames + static_cast<std::size_t>(kMusicTailSeconds * rate);
    } else {
        double end = 0.0;
        for (const Note& n : notes) end = std::max(end, static_cast<double>(n.start) / rate + NoteSeconds(n));
        bool wet = false;
        for (const InstrumentDef& ins : d.instruments) wet = wet || ins.reverb > 0.0f;
        // Leaves 1.5 s for the room when an instrument feeds it. The extra frame keeps the bus
        // from being empty; spare silence is trimmed at the end.
        length = static_cast<std::size_t>((end + d.tail + (wet ? 1.5 : 0.0)) * rate) + 1;
    }
    Bus bus(length);
    {
        // Scoped so that the cached voices are freed before the room and master stages run.
        NoteCache cache;
        std::vector<float> scratch;
        for (const Note& n : notes) {
            // Checked between notes only: a cancel waits for the current note and is no longer
            // noticed once mixing is done.
            if (cancel && cancel->load(std::memory_order_relaxed)) return false;
            RenderNote(n, rate, bus, cache, scratch);
        }
    }
    // The room.
    Room room(d.master.reverb, rate);
    const float wetGain = d.master.reverb.gain;
    for (std::size_t i = 0; i < length; ++i) {
        float wl, wr;
        // Runs on silent frames as well, since the echoes come out of the delay lines after the
        // input has stopped.
        room.Process(bus.send[i], wl, wr);
        bus.l[i] += wl * wetGain;
        bus.r[i] += wr * wetGain;
    }
    std::vector<float>& L = bus.l;
    std::vector<float>& R = bus.r;
    std::size_t n = length;
    if (d.music && loopFrames > 0) {
        for (std::size_t i = loopFrames; i < length; ++i) {
            // The remainder lets a tail longer than the loop wrap several times: a 2 s loop takes
            // its 6 s tail in three rounds. Reads lie past loopFrames and writes before it, so
            // nothing is added twice.
            L[i % loopFrames] += L[i];
            R[i % loopFrames] += R[i];
        }
        n = loopFrames;
    }
    // Master: tone, saturation, the noise floor.
    Svf hpL, hpR, lpL, lpR;
    if (d.master.highpass > 0) {
        hpL.Set(d.master.highpass, 0.707, rate);
        hpR = hpL;
    }
    if (d.master.lowpass > 0) {
        lpL.Set(d.master.lowpass, 0.707, rate);
        lpR = lpL;
    }
    // A loop is filtered twice over so that the filters start the real pass in their steady state.
    for (int pass = d.music ? 0 : 1; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            float l = L[i], r = R[i];
            if (d.master.highpass > 0) {
                l = hpL.Process(FilterType::Highpass, l);
                r = hpR.Process(FilterType::Highpass, r);
            }
            if (d.master.lowpass > 0) {
                l = lpL.Process(FilterType::Lowpass, l);
                r = lpR.Process(FilterType::Lowpass, r);
            }
            if (pass == 1) {
                L[i] = l;
                R[i] = r;
            }
        }
    }
    const float pre = PeakOf(L, R, n);
    // Silence returns here, which avoids dividing by zero and also means that no hiss or crackle
    // is added to it.
    if (pre <= 0.0f) {
        outL.assign(n, 0.0f);
        outR.assign(n, 0.0f);
        return true;
    }
    // Brings the mix to a fixed level first, so drive, noise and the trimming threshold act alike
    // on quiet and loud definitions.
    Scale(L, R, n, 0.7f / pre);
    if (d.master.drive > 0) {
        const float k = 1.0f + 3.0f * d.master.drive;
        // Makes an input of 1 come out as 1 whatever the drive, so more drive bends the curve
        // without raising full scale.
        const float norm = 1.0f / SoftClip(k);
        for (std::size_t i = 0; i < n; ++i) {
            L[i] = SoftClip(k * L[i]) * norm;
            R[i] = SoftClip(k * R[i]) * norm;
        }
    }
    if (d.master.hiss > 0 || d.master.crackle > 0) {
        Rng rng(Hash(d.seed, 0xc0ffee));
        float pl = 0, pr = 0;
        // Makes crackle the average number of clicks per second: 4 gives a chance of 4 / 44100 per
        // frame.
        const float clickChance = d.master.crackle / rate;
        float click = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            pl = pl * 0.96f + rng.Bipolar() * 0.04f;  // soft, dark hiss
            pr = pr * 0.96f + rng.Bipolar() * 0.04f;
            if (rng.Unit() < clickChance) click = (rng.Unit() * 0.5f + 0.5f) * 0.05f * (rng.Unit() < 0.5f ? -1.0f : 1.0f);
            L[i] += pl * d.master.hiss * 8.0f + click;
            R[i] += pr * d.master.hiss * 8.0f + click * 0.8f;
            click *= -0.55f;  // a tiny ringing tick
        }
    }
    if (!d.music) {
        // Trim the silence after the sound and close with a short fade.
        std::size_t last = n;
        const float floor = 0.0004f;
        while (last > 0 && std::fabs(L[last - 1]) < floor && std::fabs(R[last - 1]) < floor) --last;
        const auto fade = static_cast<std::size_t>(0.01 * rate);
        // Keeps 10 ms after the last audible frame where there is room, so the fade falls on
        // near-silence rather than on the sound.
        n = std::min(n, last + fade);
        for (std::size_t i = 0; i < fade && i < n; ++i) {
            const float k = static_cast<float>(i) / fade;
            L[n - 1 - i] *= k;
            R[n - 1 - i] *= k;
        }
    }
    const float post = PeakOf(L, R, n);
    // Saturation, noise and trimming have moved the peak, so the level is set once more, now to
    // the definition's own.
    if (post > 0) Scale(L, R, n, d.peak / post);
    L.resize(n);
    R.resize(n);
    outL = std::move(L);
    outR = std::move(R);
    return true;
}

}  // namespace

std::int64_t MusicFrames(const SoundDefinition& def, int sampleRate) {
    // Also used by RenderPlanar for the loop length, so a clip sized with it fits the rendered
    // loop. The minimum of 1 keeps the folding from dividing by zero.
    return std::max<std::int64_t>(1, std::llround(def.totalSteps * def.StepSeconds() * sampleRate));
}

std::shared_ptr<AudioClip> RenderSound(const SoundDefinition& def, int sampleRate) {
    std::vector<float> l, r;
    // Without a cancel flag this can't answer false, so the result is ignored.
    RenderPlanar(def, sampleRate, l, r, nullptr);
    std::vector<float> pcm(l.size() * 2);
    for (std::size_t i = 0; i < l.size(); ++i) {
        pcm[2 * i] = l[i];
        pcm[2 * i + 1] = r[i];
    }
    return std::make_shared<AudioClip>(def.name, 2, sampleRate, std::move(pcm));
}

bool RenderMusicInto(const SoundDefinition& def, AudioClip& clip, const std::atomic<bool>* cancel) {
    std::vector<float> l, r;
    if (!RenderPlanar(def, clip.SampleRate(), l, r, cancel)) return false;
    std::vector<float>& pcm = clip.MutablePcm();
    // Guards both buffers should the clip have been made with a different length.
    const std::size_t frames = std::min(l.size(), pcm.size() / 2);
    for (std::size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = l[i];
        pcm[2 * i + 1] = r[i];
    }
    // Comes after the last sample is written, since from here on the clip counts as playable.
    clip.MarkReady();
    return true;
}

}  // namespace engine::synth
