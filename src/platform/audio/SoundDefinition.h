#pragma once
// The parsed form of a sound definition (a JSON file under assets/sound/): instruments made of
// oscillator layers, and the notes a step sequencer lays out from patterns. See docs/sound.md for
// the file format.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::synth {

class SoundDefinitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Saw, Square, Noise, Pink };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// Attack in seconds (linear); decay and release are time constants in seconds.
struct Envelope {
    float a = 0.005f, d = 0.2f, s = 1.0f, r = 0.08f;
};

struct FilterDef {
    FilterType type = FilterType::None;
    float cutoff = 20000.0f;  // Hz at rest
    float q = 0.707f;
    float env = 0.0f;         // Hz added at the note's start, falling away with `decay`
    float decay = 0.2f;
    float keytrack = 0.0f;    // 1 = the cutoff follows the pitch
};

struct PitchEnv {
    float amount = 0.0f;  // semitones above the note at the start
    float time = 0.05f;   // time constant of the fall
};

// Phase modulation of a sine carrier by a sine at `ratio` times the pitch.
struct FmDef {
    float ratio = 1.0f;
    float index = 0.0f;    // at the start
    float sustain = 0.0f;  // the index it settles to
    float decay = 0.5f;
};

struct Partial {
    float ratio = 1.0f, gain = 1.0f, decay = 1.0f;
};

struct LayerDef {
    Wave wave = Wave::Sine;
    float gain = 1.0f;
    int octave = 0;
    float detune = 0.0f;  // cents
    float width = 0.5f;   // pulse width of the square
    int unison = 1;
    float spread = 0.0f;  // cents between unison voices
    float freq = 0.0f;    // fixed Hz (drums); 0 = follow the note
    PitchEnv pitch;
    FmDef fm;
    std::vector<Partial> partials;  // additive sines replacing the wave
    Envelope env;
    FilterDef filter;
};

struct Vibrato {
    float rate = 5.0f, depth = 0.0f /* semitones */, delay = 0.0f;
};

struct InstrumentDef {
    std::string name;
    float gain = 0.5f;
    float pan = 0.0f;     // -1 left … 1 right
    float reverb = 0.2f;  // send to the room
    float transpose = 0.0f;
    float strum = 0.0f;   // seconds between the notes of a chord
    float glide = 0.0f;   // seconds to slide from the previous note (mono)
    bool mono = false;
    int note = 60;        // pitch of drum hits (x, X, o)
    Vibrato vibrato;
    std::string vowels;   // formant filter, one vowel per note in turn (a e i o u)
    std::vector<LayerDef> layers;
};

struct NoteEvent {
    int instrument = 0;
    double startStep = 0.0;
    double lengthSteps = 1.0;
    float midi = 60.0f;
    float velocity = 0.8f;
    int chordIndex = 0;  // place within a chord, for strumming
    int order = 0;       // running number of the note within its instrument (vowels)
};

struct ReverbDef {
    float size = 0.6f, damp = 0.5f, gain = 1.0f;
};

struct MasterDef {
    float highpass = 25.0f;
    float lowpass = 0.0f;  // 0 = open
    float drive = 0.0f;    // 0 … 1 of warm tape saturation
    float hiss = 0.0f;     // level of a soft noise floor
    float crackle = 0.0f;  // clicks per second
    ReverbDef reverb;
};

struct SoundDefinition {
    std::string name;
    std::string file;
    bool music = false;   // music loops over its whole length; effects play once and end
    double tempo = 120.0;
    int steps = 4;        // steps per beat
    double swing = 0.0;   // fraction of a step that every second step comes late
    float peak = 0.7f;    // the rendered clip is scaled to this peak
    double tail = 0.0;    // seconds of ring added after an effect's last note ends
    unsigned seed = 1;
    double totalSteps = 0.0;
    MasterDef master;
    std::vector<InstrumentDef> instruments;
    std::vector<NoteEvent> events;

    double StepSeconds() const { return 60.0 / (tempo * steps); }
};

using InstrumentPresets = std::map<std::string, InstrumentDef, std::less<>>;

// Instrument presets shared by every definition (assets/sound/instruments.json).
InstrumentPresets ParseInstrumentPresets(std::string_view file, std::string_view text);

// One file gives one definition, or one per entry of its "variants" (the same piece at other
// settings, e.g. tempos). Errors name the file and the place in it.
std::vector<SoundDefinition> ParseSoundFile(std::string_view file, std::string_view text,
                                            const InstrumentPresets& presets);

// "C4" = 60, "F#3", "Bb2"; nullopt-like -1 when not a note name.
int ParseNoteName(std::string_view text);

}  // namespace engine::synth
