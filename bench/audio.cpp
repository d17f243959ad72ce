// Speed of the audio path: the mixer's block (what the device thread pays every ~23 ms) and the
// synthesizer's start-up work (rendering the music and the effects).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/AudioStream.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundRenderer.h"
#include "slumride_paths.h"

namespace {

const std::string kSoundDir = std::string(SLUMRIDE_ASSET_DIR) + "/sound";

// One 1024-frame device block with N looping stereo sources (music plus overlapping effects).
void BM_MixerBlock(benchmark::State& state) {
    engine::Mixer mixer;
    std::vector<float> pcm(44100 * 2);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<float>((i * 7919) % 2000) / 2000.0f - 0.5f;
    auto clip = std::make_shared<engine::AudioClip>("b", 2, 44100, pcm);
    std::vector<engine::AudioSource> sources;
    for (int i = 0; i < state.range(0); ++i) {
        sources.push_back(mixer.CreateSource());
        sources.back().SetClip(clip);
        sources.back().SetLoop(true);
        sources.back().SetVolume(0.3f);
        sources.back().Play();
    }
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixerBlock)->Arg(8)->Arg(32);

// Rendering one clip by name from its definition.
void BM_RenderClip(benchmark::State& state, const char* name) {
    auto lib = engine::SoundLibrary::Load(kSoundDir);
    const auto* def = lib->Definition(name);
    if (!def) {
        state.SkipWithError("no such sound");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::synth::RenderSound(*def, 44100));
}
BENCHMARK_CAPTURE(BM_RenderClip, Main_inst, "Main_inst")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderClip, Going_Loop_bpm205, "Going_Loop_bpm205")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderClip, button, "ボタン押下")->Unit(benchmark::kMillisecond);

// Everything the game can play, from loading the definitions to the last sample, on the workers.
// Also reports the memory the rendered sounds hold (float PCM), music and effects apart.
void BM_PrepareAll(benchmark::State& state) {
    double music = 0, effects = 0;
    for (auto _ : state) {
        auto lib = engine::SoundLibrary::Load(kSoundDir);
        lib->PrepareAll();
        lib->WaitForRendering();
        state.PauseTiming();
        music = effects = 0;
        for (const auto& name : lib->Names()) {
            auto clip = lib->Clip(name);
            const double bytes = static_cast<double>(clip->Frames()) * clip->Channels() * sizeof(float);
            (lib->IsMusic(name) ? music : effects) += bytes;
        }
        state.ResumeTiming();
    }
    state.counters["music_MB"] = music / 1e6;
    state.counters["effects_MB"] = effects / 1e6;
}
BENCHMARK(BM_PrepareAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading and parsing every definition: the part start-up waits for.
void BM_LoadDefinitions(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::SoundLibrary::Load(kSoundDir));
}
BENCHMARK(BM_LoadDefinitions)->Unit(benchmark::kMillisecond);

// The baked sounds as the game holds them: every effect decoded, every music clip playing on its own
// voice (the music player keeps one per clip). Counters: bytes of clips and of the streams' buffers;
// the budget is 20 MB.
void BM_BakedResident(benchmark::State& state) {
    double clipBytes = 0, streamBytes = 0;
    for (auto _ : state) {
        std::vector<std::string> problems;
        auto lib = engine::SoundLibrary::LoadBaked(engine::BakedSoundDir(), problems);
        engine::Mixer mixer;
        std::vector<engine::AudioSource> voices;
        int music = 0;
        for (const auto& name : lib->Names()) {
            auto clip = lib->Clip(name);
            if (!lib->IsMusic(name)) continue;
            voices.push_back(mixer.CreateSource());
            voices.back().SetClip(clip);
            voices.back().SetLoop(true);
            voices.back().Play();
            ++music;
        }
        clipBytes = static_cast<double>(lib->ResidentBytes());
        streamBytes = static_cast<double>(music) * engine::audio_detail::StreamCursor::kAheadFrames * 2 * 2;
    }
    state.counters["clip_MB"] = clipBytes / 1e6;
    state.counters["stream_MB"] = streamBytes / 1e6;
    state.counters["resident_MB"] = (clipBytes + streamBytes) / 1e6;
}
BENCHMARK(BM_BakedResident)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
