/*
 * Turns JSON sound files into flat, time-ordered lists of note events, together with the
 * instruments and master settings they are played with. ParseSoundFile reads the text, lays each
 * variant over the shared body and passes the result to ParseOne. That parses the instruments,
 * collects the pattern texts and walks the song last, since sections refer to both by name.
 * Instruments can start from presets that ParseInstrumentPresets has read before. Unknown keys,
 * wrong types and bad tokens throw SoundDefinitionError with the file and the place, while many
 * out-of-range numbers are clamped instead.
 */
#include "platform/audio/SoundDefinition.h"

#include <nlohmann/json.hpp>

#include "platform/JsonRead.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace engine::synth {

using nlohmann::json;

namespace {

[[noreturn]] void Fail(std::string_view file, const std::string& where, const std::string& what) {
    throw SoundDefinitionError(std::string(file) + ": " + where + ": " + what);
}

// A misspelled field becomes an error here; Reader would never notice it, as it looks only for the
// keys it is asked for. A new field therefore has to be added to the caller's list as well as to
// its reads.
void CheckKeys(std::string_view file, const std::string& where, const json& j, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) Fail(file, where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) Fail(file, where, "unknown key \"" + it.key() + "\"");
    }
}

// Reads optional fields of one JSON object. A missing key leaves the target untouched, which is
// how defaults and preset values survive; a key of the wrong type fails with its full path. It
// holds a reference to the object and must not outlive it.
struct Reader {
    std::string_view file;
    std::string where;
    const json& j;

    template <typename T>
    void Get(const char* key, T& out) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) Fail(file, where + "." + key, "expected true or false");
            out = it->get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!it->is_string()) Fail(file, where + "." + key, "expected a text");
            out = it->get<std::string>();
        } else {
            if (!it->is_number()) Fail(file, where + "." + key, "expected a number");
            if constexpr (std::is_integral_v<T>) {
                // A whole-number field given 1e300 or 3.5e9 would not fit: converting it is undefined.
                const double v = it->get<double>();
                // Written as a negated test so that NaN would fail too. A fraction is not refused:
                // for a whole-number field 2.7 passes and is cut to 2 by the conversion below.
                if (!(v >= static_cast<double>(std::numeric_limits<T>::min()) &&
                      v <= static_cast<double>(std::numeric_limits<T>::max())))
                    Fail(file, where + "." + key, "number out of range");
            }
            out = it->get<T>();
        }
    }
};

Wave ParseWave(std::string_view file, const std::string& where, const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "triangle") return Wave::Triangle;
    if (s == "saw") return Wave::Saw;
    if (s == "square") return Wave::Square;
    if (s == "noise") return Wave::Noise;
    if (s == "pink") return Wave::Pink;
    // Fail never returns, so no value is needed after it.
    Fail(file, where, "unknown wave \"" + s + "\" (sine, triangle, saw, square, noise, pink)");
}

FilterType ParseFilterType(std::string_view file, const std::string& where, const std::string& s) {
    if (s == "lowpass") return FilterType::Lowpass;
    if (s == "highpass") return FilterType::Highpass;
    if (s == "bandpass") return FilterType::Bandpass;
    if (s == "none") return FilterType::None;
    Fail(file, where, "unknown filter \"" + s + "\" (lowpass, highpass, bandpass, none)");
}

LayerDef ParseLayer(std::string_view file, const std::string& where, const json& j) {
    CheckKeys(file, where, j,
              {"wave", "gain", "octave", "detune", "width", "unison", "spread", "freq", "pitch", "fm", "partials", "env", "filter"});
    LayerDef l;
    Reader r{file, where, j};
    // The default goes through ParseWave like a given name, so a layer without "wave" is a sine.
    std::string wave = "sine";
    r.Get("wave", wave);
    l.wave = ParseWave(file, where + ".wave", wave);
    r.Get("gain", l.gain);
    r.Get("octave", l.octave);
    r.Get("detune", l.detune);
    r.Get("width", l.width);
    r.Get("unison", l.unison);
    r.Get("spread", l.spread);
    r.Get("freq", l.freq);
    // These two are pulled into range instead of refused: a unison of 12 becomes 8 and a width of
    // 0 becomes 0.05.
    l.unison = std::clamp(l.unison, 1, 8);
    l.width = std::clamp(l.width, 0.05f, 0.95f);
    if (auto it = j.find("pitch"); it != j.end()) {
        CheckKeys(file, where + ".pitch", *it, {"amount", "time"});
        Reader p{file, where + ".pitch", *it};
        p.Get("amount", l.pitch.amount);
        p.Get("time", l.pitch.time);
    }
    if (auto it = j.find("fm"); it != j.end()) {
        CheckKeys(file, where + ".fm", *it, {"ratio", "index", "sustain", "decay"});
        Reader f{file, where + ".fm", *it};
        f.Get("ratio", l.fm.ratio);
        f.Get("index", l.fm.index);
        f.Get("sustain", l.fm.sustain);
        f.Get("decay", l.fm.decay);
    }
    if (auto it = j.find("partials"); it != j.end()) {
        if (!it->is_array()) Fail(file, where + ".partials", "expected a list of [ratio, gain, decay]");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& p = (*it)[i];
            // The three numbers are read by position, so a shorter or longer entry is refused
            // rather than guessed at.
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                Fail(file, where + ".partials[" + std::to_string(i) + "]", "expected [ratio, gain, decay]");
            l.partials.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
    }
    if (auto it = j.find("env"); it != j.end()) {
        CheckKeys(file, where + ".env", *it, {"a", "d", "s", "r"});
        Reader e{file, where + ".env", *it};
        e.Get("a", l.env.a);
        e.Get("d", l.env.d);
        e.Get("s", l.env.s);
        e.Get("r", l.env.r);
    }
    if (auto it = j.find("filter"); it != j.end()) {
        CheckKeys(file, where + ".filter", *it, {"type", "cutoff", "q", "env", "decay", "keytrack"});
        Reader f{file, where + ".filter", *it};
        // A filter object without a type means lowpass. Without the object the layer keeps what
        // LayerDef starts with.
        std::string type = "lowpass";
        f.Get("type", type);
        l.filter.type = ParseFilterType(file, where + ".filter.type", type);
        f.Get("cutoff", l.filter.cutoff);
        f.Get("q", l.filter.q);
        f.Get("env", l.filter.env);
        f.Get("decay", l.filter.decay);
        f.Get("keytrack", l.filter.keytrack);
    }
    // Zero time constants would divide by zero in the renderer.
    l.env.a = std::max(l.env.a, 0.0005f);
    l.env.d = std::max(l.env.d, 0.001f);
    l.env.r = std::max(l.env.r, 0.002f);
    l.env.s = std::clamp(l.env.s, 0.0f, 1.0f);
    l.pitch.time = std::max(l.pitch.time, 0.001f);
    l.fm.decay = std::max(l.fm.decay, 0.001f);
    l.filter.decay = std::max(l.filter.decay, 0.001f);
    l.filter.q = std::max(l.filter.q, 0.1f);
    // The floors are applied after all reads, so they hold for defaults as well as for values from
    // the file.
    for (auto& p : l.partials) p.decay = std::max(p.decay, 0.001f);
    return l;
}

// Fills `out` from `j`, keeping what `j` does not say (presets are overridden field by field).
void ParseInstrumentInto(std::string_view file, const std::string& where, const json& j,
                         const InstrumentPresets& presets, InstrumentDef& out, int depth = 0) {
    CheckKeys(file, where, j,
              {"use", "gain", "pan", "reverb", "transpose", "strum", "glide", "mono", "note", "vibrato", "vowels", "layers"});
    // The preset is copied before the other fields are read, so whatever this object says wins
    // over it. Presets are stored with their own "use" already resolved, so one lookup is enough
    // even for a chain of them.
    if (auto it = j.find("use"); it != j.end()) {
        if (!it->is_string()) Fail(file, where + ".use", "expected a preset name");
        auto p = presets.find(it->get<std::string>());
        if (p == presets.end()) Fail(file, where + ".use", "no instrument preset \"" + it->get<std::string>() + "\"");
        if (depth > 8) Fail(file, where + ".use", "presets use each other in a circle");
        // The copy brings the preset's name along, so the instrument's own name is kept aside and
        // put back.
        const std::string name = out.name;
        out = p->second;
        out.name = name;
    }
    Reader r{file, where, j};
    r.Get("gain", out.gain);
    r.Get("pan", out.pan);
    r.Get("reverb", out.reverb);
    r.Get("transpose", out.transpose);
    r.Get("strum", out.strum);
    r.Get("glide", out.glide);
    r.Get("mono", out.mono);
    r.Get("note", out.note);
    r.Get("vowels", out.vowels);
    out.pan = std::clamp(out.pan, -1.0f, 1.0f);
    // Each letter is checked by itself: "aou" passes, while "ay" fails and names the y.
    for (char c : out.vowels) {
        if (std::string_view("aeiou").find(c) == std::string_view::npos)
            Fail(file, where + ".vowels", std::string("unknown vowel '") + c + "' (a e i o u)");
    }
    if (auto it = j.find("vibrato"); it != j.end()) {
        CheckKeys(file, where + ".vibrato", *it, {"rate", "depth", "delay"});
        Reader v{file, where + ".vibrato", *it};
        v.Get("rate", out.vibrato.rate);
        v.Get("depth", out.vibrato.depth);
        v.Get("delay", out.vibrato.delay);
    }
    if (auto it = j.find("layers"); it != j.end()) {
        if (!it->is_array() || it->empty()) Fail(file, where + ".layers", "expected a list of layers");
        // A given list replaces the preset's layers as a whole. In "vibrato", by contrast, fields
        // that are not named keep their preset values.
        out.layers.clear();
        for (std::size_t i = 0; i < it->size(); ++i)
            out.layers.push_back(ParseLayer(file, where + ".layers[" + std::to_string(i) + "]", (*it)[i]));
    }
}

// One word of a pattern text. `notes` is filled only for Notes; a Hit takes its pitch from the
// instrument when the song is laid out, and Rest and Hold use nothing but `length`.
struct Token {
    enum Kind { Rest, Hold, Notes, Hit } kind = Rest;
    std::vector<int> notes;
    float velocity = 0.8f;
    int length = 1;  // steps it takes (tok*N)
};

// Peels the word from the outside in: first the "*N" length, then the one-character forms, then
// the accent, and what is left is notes joined by "+". "C4+E4!*2" gives the notes 60 and 64,
// velocity 1.0 and length 2.
Token ParseToken(std::string_view file, const std::string& where, std::string_view t) {
    Token tok;
    if (auto star = t.find('*'); star != std::string_view::npos) {
        const std::string n(t.substr(star + 1));
        char* end = nullptr;
        const long len = std::strtol(n.c_str(), &end, 10);
        // The end pointer catches leftovers such as "4x". A number too big for long comes back
        // from strtol as the type's limit, so the upper bound refuses it.
        if (n.empty() || *end != '\0' || len < 1 || len > 4096) Fail(file, where, "bad length in \"" + std::string(t) + "\"");
        tok.length = static_cast<int>(len);
        t = t.substr(0, star);
    }
    if (t == ".") return tok;
    if (t == "-") {
        tok.kind = Token::Hold;
        return tok;
    }
    if (t == "x" || t == "X" || t == "o") {
        tok.kind = Token::Hit;
        tok.velocity = t == "X" ? 1.0f : t == "o" ? 0.45f : 0.8f;
        return tok;
    }
    // The mark stands after the last note and sets one velocity for the whole chord.
    if (!t.empty() && (t.back() == '!' || t.back() == '?')) {
        tok.velocity = t.back() == '!' ? 1.0f : 0.5f;
        t.remove_suffix(1);
    }
    tok.kind = Token::Notes;
    while (!t.empty()) {
        const auto plus = t.find('+');
        const std::string_view n = t.substr(0, plus);
        const int midi = ParseNoteName(n);
        if (midi < 0) Fail(file, where, "unknown note \"" + std::string(n) + "\"");
        tok.notes.push_back(midi);
        if (plus == std::string_view::npos) break;
        t = t.substr(plus + 1);
    }
    return tok;
}

std::vector<Token> Tokenize(std::string_view file, const std::string& where, const std::string& text) {
    std::vector<Token> out;
    std::istringstream in(text);
    std::string word;
    int index = 0;
    while (in >> word) {
        // Bar lines are counted too, so the number in an error matches the words as written: in
        // "C4 | Q4" the bad note is token 3.
        ++index;
        if (word == "|") continue;  // bar lines are for the reader
        out.push_back(ParseToken(file, where + " token " + std::to_string(index), word));
    }
    return out;
}

SoundDefinition ParseOne(std::string_view file, std::string name, const json& j, const InstrumentPresets& presets) {
    CheckKeys(file, "top", j,
              {"kind", "tempo", "steps", "swing", "peak", "tail", "seed", "master", "instruments", "patterns", "song",
               "variants", "comment"});
    SoundDefinition d;
    d.name = std::move(name);
    d.file = std::string(file);
    Reader r{file, "top", j};
    std::string kind = "effect";
    r.Get("kind", kind);
    if (kind != "music" && kind != "effect") Fail(file, "kind", "expected \"music\" or \"effect\"");
    d.music = kind == "music";
    // The default depends on the kind, so it has to be set before "peak" is read and may replace
    // it.
    d.peak = d.music ? 0.75f : 0.7f;
    r.Get("tempo", d.tempo);
    r.Get("steps", d.steps);
    r.Get("swing", d.swing);
    r.Get("peak", d.peak);
    r.Get("tail", d.tail);
    r.Get("seed", d.seed);
    // The negated comparison also catches NaN. A tempo or step count out of range stops the parse,
    // whereas peak, swing and tail below are pulled into range.
    if (!(d.tempo > 0) || d.tempo > 2000) Fail(file, "tempo", "expected beats per minute above 0");
    if (d.steps < 1 || d.steps > 48) Fail(file, "steps", "expected 1 … 48 steps per beat");
    d.peak = std::clamp(d.peak, 0.05f, 0.95f);
    d.swing = std::clamp(d.swing, 0.0, 0.9);
    d.tail = std::clamp(d.tail, 0.0, 10.0);

    if (auto it = j.find("master"); it != j.end()) {
        CheckKeys(file, "master", *it, {"highpass", "lowpass", "drive", "hiss", "crackle", "reverb"});
        Reader m{file, "master", *it};
        m.Get("highpass", d.master.highpass);
        m.Get("lowpass", d.master.lowpass);
        m.Get("drive", d.master.drive);
        m.Get("hiss", d.master.hiss);
        m.Get("crackle", d.master.crackle);
        if (auto rv = it->find("reverb"); rv != it->end()) {
            CheckKeys(file, "master.reverb", *rv, {"size", "damp", "gain"});
            Reader v{file, "master.reverb", *rv};
            v.Get("size", d.master.reverb.size);
            v.Get("damp", d.master.reverb.damp);
            v.Get("gain", d.master.reverb.gain);
        }
        d.master.drive = std::clamp(d.master.drive, 0.0f, 1.0f);
    }

    std::map<std::string, int, std::less<>> instrumentIndex;
    if (auto it = j.find("instruments"); it != j.end()) {
        if (!it->is_object()) Fail(file, "instruments", "expected an object of instruments");
        for (auto ins = it->begin(); ins != it->end(); ++ins) {
            InstrumentDef def;
            def.name = ins.key();
            ParseInstrumentInto(file, "instruments." + ins.key(), ins.value(), presets, def);
            // Presets are not checked for layers when they are parsed, so an instrument that ends
            // up with none is caught here.
            if (def.layers.empty()) Fail(file, "instruments." + ins.key(), "has no layers (give \"layers\" or \"use\")");
            // Events refer to an instrument by its place in d.instruments, so the index is taken
            // before the push.
            instrumentIndex[ins.key()] = static_cast<int>(d.instruments.size());
            d.instruments.push_back(std::move(def));
        }
    }
    std::map<std::string, std::string, std::less<>> patterns;
    if (auto it = j.find("patterns"); it != j.end()) {
        if (!it->is_object()) Fail(file, "patterns", "expected an object of pattern texts");
        for (auto p = it->begin(); p != it->end(); ++p) {
            if (!p->is_string()) Fail(file, "patterns." + p.key(), "expected a text");
            patterns[p.key()] = p->get<std::string>();
        }
    }
    auto song = j.find("song");
    if (song == j.end() || !song->is_array() || song->empty()) Fail(file, "song", "expected a list of sections");

    // One running event number per instrument. It carries on through all sections and repeats, and
    // each note of a chord takes its own number.
    std::vector<int> order(d.instruments.size(), 0);
    // Start of the section being laid out, in steps from the start of the song.
    double cursor = 0.0;
    for (std::size_t si = 0; si < song->size(); ++si) {
        const json& sec = (*song)[si];
        const std::string where = "song[" + std::to_string(si) + "]";
        if (!sec.is_object()) Fail(file, where, "expected an object of instrument: pattern");
        int repeat = 1;
        int transpose = 0;
        // A section gets no CheckKeys call, because its keys are instrument names; an unknown one
        // fails at the lookup below.
        Reader sr{file, where, sec};
        sr.Get("repeat", repeat);
        sr.Get("transpose", transpose);
        repeat = std::clamp(repeat, 1, 256);
        struct Track {
            int instrument;
            std::vector<Token> tokens;
            int steps = 0;
            std::string where;
        };
        std::vector<Track> tracks;
        for (auto t = sec.begin(); t != sec.end(); ++t) {
            // These two words are reserved in a section and never looked up as instruments.
            if (t.key() == "repeat" || t.key() == "transpose") continue;
            auto ins = instrumentIndex.find(t.key());
            if (ins == instrumentIndex.end()) Fail(file, where, "no instrument \"" + t.key() + "\"");
            Track tr{ins->second, {}, 0, where + "." + t.key()};
            std::vector<std::string> parts;
            if (t->is_string()) {
                parts.push_back(t->get<std::string>());
            } else if (t->is_array()) {
                for (const json& p : *t) {
                    if (!p.is_string()) Fail(file, tr.where, "expected pattern names");
                    parts.push_back(p.get<std::string>());
                }
            } else {
                Fail(file, tr.where, "expected a pattern name, a pattern text or a list of names");
            }
            for (const std::string& part : parts) {
                auto p = patterns.find(part);
                // A part that names no pattern is taken as pattern text itself, so "C4 - E4" may
                // stand right in the song. A misspelled pattern name therefore usually shows up as
                // an error about an unknown note. Where both readings are possible, the pattern
                // name wins.
                const std::string& text = p != patterns.end() ? p->second : part;
                const std::string pw = p != patterns.end() ? "patterns." + part : tr.where;
                auto toks = Tokenize(file, pw, text);
                // The parts of a list are joined into one long pattern, and it is this whole that
                // cycles later.
                tr.tokens.insert(tr.tokens.end(), toks.begin(), toks.end());
            }
            for (const Token& tk : tr.tokens) tr.steps += tk.length;
            // Text with nothing but blanks or bar lines ends here. Without tokens the cycling
            // below would read from an empty list and divide by zero.
            if (tr.steps == 0) Fail(file, tr.where, "empty pattern");
            tracks.push_back(std::move(tr));
        }
        if (tracks.empty()) Fail(file, where, "a section needs at least one instrument");
        int sectionSteps = 0;
        for (const Track& tr : tracks) sectionSteps = std::max(sectionSteps, tr.steps);

        for (int rep = 0; rep < repeat; ++rep) {
            for (const Track& tr : tracks) {
                const InstrumentDef& ins = d.instruments[static_cast<std::size_t>(tr.instrument)];
                // The list starts empty for each track and each repeat, so a hold that opens a
                // section extends nothing and passes like a rest. It does survive the cycling of a
                // short pattern within the section.
                std::vector<std::size_t> sounding;  // events the next hold extends
                int step = 0;
                std::size_t ti = 0;
                // The loop ends because each token takes at least one step. In a section of 16
                // steps a pattern of 6 runs 6 + 6 + 4, with its last round broken off.
                while (step < sectionSteps) {  // shorter patterns cycle to fill the section
                    const Token& tk = tr.tokens[ti];
                    ti = (ti + 1) % tr.tokens.size();
                    // A token is cut at the section's end, so no event reaches into the next
                    // section: "C4*8" met at step 12 of 16 gets 4 steps.
                    const int len = std::min(tk.length, sectionSteps - step);
                    if (tk.kind == Token::Hold) {
                        // A hold lengthens events already written, so "C4 - -" becomes one event
                        // of 3 steps, and after a chord all its notes grow together. The indexes
                        // stay valid because sorting waits until the whole song is laid out.
                        for (std::size_t e : sounding) d.events[e].lengthSteps += len;
                    } else if (tk.kind == Token::Rest) {
                        sounding.clear();
                    } else {
                        sounding.clear();
                        std::vector<int> notes = tk.kind == Token::Hit ? std::vector<int>{ins.note} : tk.notes;
                        // A hit sounds at the instrument's own `note`, which the section's
                        // transpose leaves alone.
                        const int shift = tk.kind == Token::Hit ? 0 : transpose;
                        for (std::size_t n = 0; n < notes.size(); ++n) {
                            NoteEvent ev;
                            ev.instrument = tr.instrument;
                            ev.startStep = cursor + step;
                            ev.lengthSteps = len;
                            ev.midi = static_cast<float>(notes[n] + shift);
                            ev.velocity = tk.velocity;
                            ev.chordIndex = static_cast<int>(n);
                            ev.order = order[static_cast<std::size_t>(tr.instrument)]++;
                            sounding.push_back(d.events.size());
                            d.events.push_back(ev);
                        }
                    }
                    step += len;
                }
            }
            cursor += sectionSteps;
        }
    }
    d.totalSteps = cursor;
    // Tracks are laid out one after another, so their events overlap in time and must be sorted.
    // The sort has to be stable: events on the same step keep the order they were written in, and
    // chord notes stay in chordIndex order.
    std::stable_sort(d.events.begin(), d.events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.startStep < b.startStep; });
    return d;
}

// Only the last dot and what follows are cut: "music/night.v2.json" gives "night.v2".
std::string StemOf(std::string_view file) {
    std::string_view s = file;
    if (auto slash = s.find_last_of("/\\"); slash != std::string_view::npos) s = s.substr(slash + 1);
    if (auto dot = s.rfind('.'); dot != std::string_view::npos) s = s.substr(0, dot);
    return std::string(s);
}

json ParseJson(std::string_view file, std::string_view text) {
    json j;
    std::string why;
    if (!ReadJson(text, j, why)) throw SoundDefinitionError(std::string(file) + ": " + why);
    return j;
}

}  // namespace

// Reads a letter, any number of # or b, and a one-digit octave with an optional minus; anything
// else gives -1. C4 is (4 + 1) * 12 + 0 = 60, and Bb3 is 48 + 11 - 1 = 58.
int ParseNoteName(std::string_view t) {
    if (t.empty()) return -1;
    // Semitones above C, because the octave number changes at C and not at A: A4 and B4 lie above
    // C4.
    static constexpr int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int semis = kBase[letter - 'A'];
    std::size_t i = 1;
    while (i < t.size() && (t[i] == '#' || t[i] == 'b')) semis += t[i++] == '#' ? 1 : -1;
    if (i >= t.size()) return -1;
    bool negative = false;
    if (t[i] == '-') {
        negative = true;
        ++i;
    }
    // The digit must be the last character, so "C10" and "C4x" are refused.
    if (i + 1 != t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return -1;
    const int octave = (t[i] - '0') * (negative ? -1 : 1);
    const int midi = (octave + 1) * 12 + semis;
    // The accidental can push a note over the edge: G9 is 127 and passes, G#9 would be 128 and
    // gives -1.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

InstrumentPresets ParseInstrumentPresets(std::string_view file, std::string_view text) {
    const json j = ParseJson(file, text);
    if (!j.is_object()) Fail(file, "top", "expected an object of instruments");
    InstrumentPresets out;
    // A preset may use one defined above it in the file.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A top-level comment is not an instrument and would otherwise be parsed as one.
        if (it.key() == "comment") continue;
        InstrumentDef def;
        def.name = it.key();
        ParseInstrumentInto(file, it.key(), it.value(), out, def);
        out[it.key()] = std::move(def);
    }
    return out;
}

std::vector<SoundDefinition> ParseSoundFile(std::string_view file, std::string_view text,
                                            const InstrumentPresets& presets) {
    const json j = ParseJson(file, text);
    if (!j.is_object()) Fail(file, "top", "expected an object");
    std::vector<SoundDefinition> out;
    auto variants = j.find("variants");
    // Without variants the file is one sound named after its stem. With them each variant becomes
    // a sound under its own key, and the shared body alone yields none.
    if (variants == j.end()) {
        out.push_back(ParseOne(file, StemOf(file), j, presets));
        return out;
    }
    if (!variants->is_object() || variants->empty()) Fail(file, "variants", "expected an object of name: overrides");
    for (auto v = variants->begin(); v != variants->end(); ++v) {
        // Each variant starts from a fresh copy of the shared body, so overrides do not leak from
        // one to the next.
        json merged = j;
        merged.erase("variants");
        if (!v->is_object()) Fail(file, "variants." + v.key(), "expected an object of overrides");
        // This is a JSON merge patch: objects merge key by key, null removes a key, and lists are
        // replaced whole. A variant of {"tempo": 140} keeps everything else, while one that
        // touches "song" has to give the entire list of sections.
        merged.merge_patch(*v);
        out.push_back(ParseOne(file, v.key(), merged, presets));
    }
    return out;
}

}  // namespace engine::synth
