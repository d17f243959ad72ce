// The generated sounds: definitions, the sequencer, the tempo pair and every clip the game plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundRenderer.h"
#include "platform/audio/WavFile.h"
#include "slumride_paths.h"

namespace {

using engine::SoundLibrary;
using engine::synth::ParseSoundFile;
using engine::synth::SoundDefinition;
using engine::synth::SoundDefinitionError;

// The tests that check the game's real sounds load this folder; the others parse text of their own
// or write to a temporary folder.
const std::string kSoundDir = std::string(SLUMRIDE_ASSET_DIR) + "/sound";

// Parses a snippet as if it were a file named t.json. The preset table starts out empty, so a
// snippet has to spell out its instruments. EXPECT_EQ lets the function run on after a wrong
// count, and at(0) then throws on an empty list instead of reading past it.
SoundDefinition One(const std::string& text) {
    engine::synth::InstrumentPresets presets;
    auto defs = ParseSoundFile("t.json", text, presets);
    EXPECT_EQ(defs.size(), 1u);
    return defs.at(0);
}

TEST(SoundDefinition, SequencerLaysOutHoldsLengthsChordsAndCycles) {
    // The melody pattern fills 8 steps: C4 with two holds is 3 long, the dot rests on step 3, the
    // chord on step 4 lasts 3, the bar line takes no time, and Bb3 lands on step 7. The four drum
    // tokens therefore run twice in the first section. Instruments are numbered 0 and 1 in the
    // order written.
    const auto d = One(R"({
      "tempo": 120, "steps": 4,
      "instruments": {"a": {"layers": [{"wave": "sine"}]}, "d": {"note": 36, "layers": [{"wave": "noise"}]}},
      "patterns": {"p": "C4 - - . E4+G4*3 | Bb3!"},
      "song": [{"a": "p", "d": "x . o ."}, {"repeat": 2, "transpose": 2, "a": "C4*2", "d": "X"}]
    })");
    struct Want {
        // Start and length count steps from the beginning of the song, not of the section. The
        // velocities show the accents: a plain note or x gives 0.8, o gives 0.45, and X or a
        // trailing ! gives 1.0.
        int instrument;
        double start, length;
        float midi, velocity;
    };
    // The rows are in playing order: by start step, then by instrument where two start together,
    // with chord notes in the order written. The comparison goes index by index, so a change in
    // sorting fails here even if the same notes are present.
    const std::vector<Want> want = {
        {0, 0, 3, 60, 0.8f},
        {1, 0, 1, 36, 0.8f},
        {1, 2, 1, 36, 0.45f},
        {0, 4, 3, 64, 0.8f},
        {0, 4, 3, 67, 0.8f},
        {1, 4, 1, 36, 0.8f},
        {1, 6, 1, 36, 0.45f},
        {0, 7, 1, 58, 1.0f},
        // second section: 2 steps, twice, transposed (drum hits keep their pitch); "X" cycles
        {0, 8, 2, 62, 0.8f},
        {1, 8, 1, 36, 1.0f},
        {1, 9, 1, 36, 1.0f},
        {0, 10, 2, 62, 0.8f},
        {1, 10, 1, 36, 1.0f},
        {1, 11, 1, 36, 1.0f},
    };
    // A hard stop, because the loop indexes the parsed events by the length of the expected list.
    ASSERT_EQ(d.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& e = d.events[i];
        EXPECT_EQ(e.instrument, want[i].instrument) << i;
        EXPECT_DOUBLE_EQ(e.startStep, want[i].start) << i;
        EXPECT_DOUBLE_EQ(e.lengthSteps, want[i].length) << i;
        EXPECT_FLOAT_EQ(e.midi, want[i].midi) << i;
        EXPECT_FLOAT_EQ(e.velocity, want[i].velocity) << i;
    }
    // 8 steps from the first section plus 2 passes of 2 steps from the second.
    EXPECT_DOUBLE_EQ(d.totalSteps, 12.0);
    // Event 4 is G4, the second note of E4+G4.
    EXPECT_EQ(d.events[4].chordIndex, 1);
}

TEST(SoundDefinition, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Each text has one mistake, and the fragment beside it must appear in the message. Song
    // sections and layers count from 0, but tokens in a pattern count from 1, so H4 in "C4 H4" is
    // token 2. The unclosed song text is 10 characters long, so its error is at column 11, just
    // past the end.
    const Case cases[] = {
        {R"({"song": [{"a": "C4"}]})", "song[0]: no instrument \"a\""},
        {R"({"instruments": {"a": {"layers": [{}]}}, "song": [{"a": "C4 H4"}]})",
         "token 2: unknown note \"H4\""},
        {R"({"instruments": {"a": {"layers": [{"wave": "sqare"}]}}, "song": [{"a": "C4"}]})",
         "instruments.a.layers[0].wave"},
        {R"({"instruments": {"a": {"use": "nope"}}, "song": [{"a": "C4"}]})",
         "no instrument preset \"nope\""},
        {R"({"tempo": "fast", "song": []})", "top.tempo: expected a number"},
        {R"({"temp": 100})", "unknown key \"temp\""},
        {R"({"instruments": {"a": {"layers": [{}]}}, "song": [{"a": "C4*0"}]})", "bad length"},
        {R"({"song": [)", "line 1, column 11"},
        // Every failure of the JSON reader, numbers beyond a double included, names its place.
        {"{\n  \"tempo\": 1e999}", "line 2, column 16: number overflow"},
        {R"({"instruments": {"a": {"layers": [{"unison": 1e300}]}}, "song": [{"a": "C4"}]})",
         "layers[0].unison: number out of range"},
    };
    engine::synth::InstrumentPresets presets;
    for (const Case& c : cases) {
        try {
            ParseSoundFile("broken.json", c.text, presets);
            // Reached when the parser returns normally. An exception of another type is not caught
            // below and also fails the test, so the error type is part of what is checked.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const SoundDefinitionError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("broken.json: "), std::string::npos) << what;
            EXPECT_NE(what.find(c.where), std::string::npos) << what;
        }
    }
}

TEST(SoundLibrary, TheGameLeavesOutABadFileAndKeepsTheRest) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("slumride-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it closes and flushes at the end of the statement, before the
    // loader reads the folder.
    auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
    const std::string good = R"({"instruments": {"a": {"layers": [{}]}}, "song": [{"a": "C4"}]})";
    write("good.json", good);
    write("overflow.json", R"({"tempo": 1e999})");
    write("wrongtype.json", R"({"instruments": {"a": {"layers": [{"gain": "loud"}]}}, "song": [{"a": "C4"}]})");

    std::vector<std::string> problems;
    auto lib = SoundLibrary::LoadSkippingBad(dir.string(), problems);
    EXPECT_EQ(lib->Names(), std::vector<std::string>{"good"});
    // The checks below index the list and expect overflow.json to be reported before
    // wrongtype.json.
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("overflow.json: line 1"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("wrongtype.json: "), std::string::npos) << problems[1];
    EXPECT_NE(problems[1].find("expected a number"), std::string::npos) << problems[1];
    // Tools keep the strict form: the first bad file stops them.
    EXPECT_THROW(SoundLibrary::Load(dir.string()), SoundDefinitionError);
    std::filesystem::remove_all(dir);
}

// The number is 12 * (octave + 1) plus the semitone above C: F#3 is 48 + 6 = 54 and Bb2 is 36 + 10
// = 46. C-1 gives 0, a valid note, so failure needs a negative value and callers can't test for
// zero. A missing octave, a two-digit octave and an unknown letter all give -1.
TEST(SoundDefinition, NoteNames) {
    EXPECT_EQ(engine::synth::ParseNoteName("C4"), 60);
    EXPECT_EQ(engine::synth::ParseNoteName("A4"), 69);
    EXPECT_EQ(engine::synth::ParseNoteName("F#3"), 54);
    EXPECT_EQ(engine::synth::ParseNoteName("Bb2"), 46);
    EXPECT_EQ(engine::synth::ParseNoteName("C-1"), 0);
    for (const char* bad : {"", "H2", "C", "C44", "x", "C#"})
        EXPECT_EQ(engine::synth::ParseNoteName(bad), -1) << bad;
}

// The two riding loops are one piece: same notes on the same steps, lengths in the ratio of the
// tempos, so a position in one maps onto the same musical place in the other.
TEST(SoundLibrary, TempoPairIsOnePieceAtTwoTempos) {
    auto lib = SoundLibrary::Load(kSoundDir);
    const SoundDefinition* slow = lib->Definition("Going_Loop_bpm205");
    const SoundDefinition* fast = lib->Definition("Going_Loop_bpm225");
    // Both pointers are dereferenced from here on, so a missing definition has to end the test.
    ASSERT_TRUE(slow && fast);
    EXPECT_DOUBLE_EQ(slow->tempo, 205.0);
    EXPECT_DOUBLE_EQ(fast->tempo, 225.0);
    const double f205 = static_cast<double>(engine::synth::MusicFrames(*slow, 44100));
    const double f225 = static_cast<double>(engine::synth::MusicFrames(*fast, 44100));
    EXPECT_NEAR(f205 / f225, 225.0 / 205.0, 1e-6);
    // 1.097561 is 225 / 205 rounded to six decimals. The rounding moves a position by about 0.02
    // frames per million, well inside the one-frame tolerance.
    EXPECT_NEAR(f205 / 1.097561, f225, 1.0);
    ASSERT_EQ(slow->events.size(), fast->events.size());
    for (std::size_t i = 0; i < slow->events.size(); ++i) {
        ASSERT_DOUBLE_EQ(slow->events[i].startStep, fast->events[i].startStep) << i;
        ASSERT_FLOAT_EQ(slow->events[i].midi, fast->events[i].midi) << i;
        // Turns a step into a frame position at each tempo. With one step per beat, step 100 would
        // fall at about frame 1290732 in the slow loop; divided by 1.097561 that is 1176000, its
        // place in the fast one.
        const double at205 = slow->events[i].startStep * slow->StepSeconds() * 44100;
        const double at225 = fast->events[i].startStep * fast->StepSeconds() * 44100;
        ASSERT_NEAR(at205 / 1.097561, at225, 1.0) << i;
    }
}

// Every sound the game asks for by name exists, renders, is heard and never clips; music loops
// without a jump at its seam.
TEST(SoundLibrary, EveryNamedClipRendersAudibleWithoutClipping) {
    // Which list a name is in decides both the expected IsMusic answer and the length limits
    // below. The lists are kept by hand, so a new sound is checked here once its name is added.
    const std::vector<std::string> music = {"Main_inst",         "Main_vocal",    "Going_Loop_bpm205",
                                            "Going_Loop_bpm225", "Shopping_loop", "Scavenge"};
    const std::vector<std::string> effects = {"ボタン押下",
                                              "ボタン押下_紙",
                                              "ボタン押下_ドローン",
                                              "キャンセルボタン",
                                              "所持金増減",
                                              "ベル音1回",
                                              "ベル音2回",
                                              "スキップ表現",
                                              "イベントアイテム獲得",
                                              "スカベンジ終了",
                                              "ゴミ山1",
                                              "ゴミ山2",
                                              "ゴミ山3",
                                              "スカベンジ_ジングル",
                                              "空き缶タップ",
                                              "ミニロボタップ",
                                              "送信機タップ"};
    auto lib = SoundLibrary::Load(kSoundDir);
    // Rendering is started for the whole library and then waited for, so the IsReady check in the
    // loop doesn't depend on timing.
    lib->PrepareAll();
    lib->WaitForRendering();
    std::vector<std::string> all = music;
    all.insert(all.end(), effects.begin(), effects.end());
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(lib->Has(name));
        auto clip = lib->Clip(name);
        ASSERT_TRUE(clip && clip->IsReady());
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->SampleRate(), 44100);
        // The RMS floor catches a clip that is silent apart from a click, which the peak check
        // alone would let through. The upper peak limit leaves headroom below full scale at 1.0.
        EXPECT_GT(clip->Rms(), 0.02f);
        EXPECT_GT(clip->Peak(), 0.3f);
        EXPECT_LE(clip->Peak(), 0.9f);
        const bool isMusic = std::find(music.begin(), music.end(), name) != music.end();
        EXPECT_EQ(lib->IsMusic(name), isMusic);
        if (isMusic) {
            EXPECT_GT(clip->LengthSeconds(), 20.0);
            const float* d = clip->Data();
            const std::int64_t n = clip->Frames();
            // Finds the largest jump between neighbouring samples inside the clip. Samples are
            // interleaved stereo, so index 2 * i is the left channel. The step from the last frame
            // back to the first may be no larger than that, which makes the limit follow each
            // piece's own material instead of a fixed number.
            float steepest = 0.0f;
            for (std::int64_t i = 1; i < n; ++i)
                steepest = std::max(steepest, std::fabs(d[2 * i] - d[2 * (i - 1)]));
            EXPECT_LE(std::fabs(d[0] - d[2 * (n - 1)]), steepest);
        } else {
            EXPECT_LT(clip->LengthSeconds(), 7.0);
        }
    }
    EXPECT_EQ(lib->Clip("ない音"), nullptr);
}

TEST(SoundLibrary, MusicIsReadyToPlaceAtOnceAndEffectsOnRequest) {
    engine::synth::InstrumentPresets presets;
    // Four steps at 120 beats a minute and one step per beat last 2 seconds, which gives the 88200
    // frames expected below. The clip name m comes from the file name.
    auto defs = ParseSoundFile("m.json", R"({"kind": "music", "tempo": 120, "steps": 1,
        "instruments": {"a": {"layers": [{"wave": "triangle"}]}}, "song": [{"a": "A3*4"}]})",
                               presets);
    auto fx = ParseSoundFile("fx.json", R"({"instruments": {"a": {"layers": [{"wave": "sine",
        "env": {"s": 0, "d": 0.05}}]}}, "song": [{"a": "A5"}]})",
                             presets);
    defs.push_back(fx.at(0));
    SoundLibrary lib(std::move(defs), 44100);
    auto music = lib.Clip("m");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Frames(), 2 * 44100);  // known before it is made
    engine::Mixer mixer;
    auto src = mixer.CreateSource();
    src.SetClip(music);
    src.SetLoop(true);
    src.Play();
    // Skip moves the playback position without producing output, so the check holds whether or not
    // the background render has finished.
    mixer.Skip(1000);  // plays (silently, if not ready yet) with an exact position
    EXPECT_EQ(src.TimeSamples(), 1000);
    lib.WaitForRendering();
    EXPECT_TRUE(music->IsReady());
    // Compares pointers: a second request must return the same clip, so sources already holding it
    // share its samples.
    EXPECT_EQ(lib.Clip("m"), music);  // made once, kept
    auto effect = lib.Clip("fx");
    // No wait comes between the request and this check, so an effect has to be complete when Clip
    // returns.
    ASSERT_TRUE(effect && effect->IsReady());
    EXPECT_LT(effect->LengthSeconds(), 2.0);
    EXPECT_EQ(lib.Clip("fx"), effect);
}

TEST(WavFile, WritesPlayablePcm) {
    // Four interleaved values on two channels, so two frames.
    std::vector<float> pcm = {0.0f, 0.5f, -0.5f, 1.0f};
    engine::AudioClip clip("w", 2, 44100, pcm);
    const auto path = std::filesystem::temp_directory_path() / "slumride_wav_test.wav";
    ASSERT_TRUE(engine::WriteWav(clip, path.string()));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks, so a failing one doesn't leave the file behind.
    std::filesystem::remove(path);
    // A 44-byte header, then 4 samples of 2 bytes each. The byte offsets used below depend on this
    // size.
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    EXPECT_EQ(b[22], 2);                                                // channels
    // Multi-byte fields are little-endian. Three bytes are enough here, since 44100 is 68 + 172 *
    // 256.
    EXPECT_EQ(b[24] | (b[25] << 8) | (b[26] << 16), 44100);             // rate
    // Sample k starts at byte 44 + 2 * k, so 0.5 at index 1 is at byte 46 and 1.0 at index 3 is at
    // byte 50. Full scale must give the largest 16-bit value, not wrap round to a negative one.
    EXPECT_EQ(static_cast<std::int16_t>(b[46] | (b[47] << 8)), 16384);  // 0.5
    EXPECT_EQ(static_cast<std::int16_t>(b[50] | (b[51] << 8)), 32767);  // 1.0
}

}  // namespace
