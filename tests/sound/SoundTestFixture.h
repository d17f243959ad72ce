/*
 * Synthesizes short clips from inline JSON and installs them in the engine's global sound state
 * for the length of one test. A test derives from the fixture, creates its components and steps
 * frames through the driver, and the destructor then takes the globals down again.
 */
#pragma once
// A silent audio output, small made-up music and effects under the game's clip names, in-memory
// preferences and a frame loop of 0.1 s frames; the configuration is the game's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BrinwickEvent.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundLibrary.h"
#include "sound/BGMList.h"

namespace sound_test {

inline std::vector<engine::synth::SoundDefinition> Definitions() {
    engine::synth::InstrumentPresets presets;
    std::vector<engine::synth::SoundDefinition> defs;
    // One text can give several definitions: a file with variants yields a clip for each, such as
    // Main_inst and Main_vocal.
    auto add = [&](const std::string& file, const std::string& text) {
        for (auto& d : engine::synth::ParseSoundFile(file, text, presets)) defs.push_back(std::move(d));
    };
    const std::string tone = R"("instruments": {"a": {"layers": [{"wave": "sine"}]}})";
    // 32 steps at one step a beat: 9.37 s at 205, 8.53 s at 225.
    add("Going_Loop.json", R"({"kind": "music", "steps": 1, )" + tone +
                               R"(, "song": [{"a": "A3*32"}],
        "variants": {"Going_Loop_bpm205": {"tempo": 205}, "Going_Loop_bpm225": {"tempo": 225}}})");
    add("Main.json", R"({"kind": "music", "tempo": 120, "steps": 1, )" + tone +
                         R"(, "song": [{"a": "C4*8"}], "variants": {"Main_inst": {}, "Main_vocal": {}}})");
    add("Shopping_loop.json",
        R"({"kind": "music", "tempo": 120, "steps": 1, )" + tone + R"(, "song": [{"a": "E4*8"}]})");
    add("Scavenge.json",
        R"({"kind": "music", "tempo": 120, "steps": 1, )" + tone + R"(, "song": [{"a": "G4*8"}]})");
    // One step at tempo 600 is 60 / 600 = 0.1 s, so these notes are as long as one frame.
    for (const char* fx : {"ボタン押下", "空き缶タップ"})
        add(std::string(fx) + ".json",
            R"({"tempo": 600, "steps": 1, )" + tone + R"(, "song": [{"a": "E6"}]})");
    return defs;
}

struct SoundFixture : ::testing::Test {
    engine::HeadlessDriver driver{[] {
        engine::HeadlessDriver::Options o;
        // Seconds() multiplies by 10 to match this value, so change both together. Its added 0.5
        // rounds to the nearest frame: 1.1 s gives 11 frames.
        o.frameSeconds = 0.1;
        return o;
    }()};

    SoundFixture() {
        engine::SetAudio(engine::AudioSystem::MakeSilent());
        engine::SetSounds(std::make_unique<engine::SoundLibrary>(Definitions(), 44100));
        engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("テスト"));
        Brinwick::Event::OnChangedAudio.Clear();
    }
    ~SoundFixture() override {
        // The engine is reset while the sounds and the audio output are still installed, so
        // whatever the reset tears down can still reach them.
        engine::Engine::Reset();
        Brinwick::Event::OnChangedAudio.Clear();
        engine::SetSounds(nullptr);
        engine::SetAudio(nullptr);
        BGMList::Reset();
    }
    // Runs frames for this many seconds (0.1 s each).
    void Seconds(double s) { driver.Step(static_cast<int>(s * 10 + 0.5)); }
};

}  // namespace sound_test
