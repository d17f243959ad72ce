// The mixer's positions, loops, one-shots, volumes and the silent backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::Mixer;

// Mono clip whose sample i is (i + 1) / 65536: a sample's value tells where it came from.
AudioClipPtr Ramp(std::int64_t frames, std::int64_t loopStart = 0, std::int64_t loopEnd = -1) {
    std::vector<float> pcm(static_cast<std::size_t>(frames));
    for (std::int64_t i = 0; i < frames; ++i) pcm[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) / 65536.0f;
    auto clip = std::make_shared<AudioClip>("ramp", 1, 44100, std::move(pcm));
    if (loopEnd >= 0) clip->SetLoopPoints(loopStart, loopEnd);
    return clip;
}

std::vector<float> RenderBlocks(Mixer& m, int frames, int block) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int done = 0; done < frames; done += block) m.Render(out.data() + done * 2, std::min(block, frames - done));
    return out;
}

TEST(AudioMixer, LoopWrapsExactlyAtLoopEnd) {
    struct Case {
        std::int64_t start, advance, expected;
    };
    // Loop region [200, 800) of a 1000-frame clip.
    const Case cases[] = {
        {0, 799, 799},             // one frame before the end
        {0, 800, 200},             // exactly at the end: back to the loop start
        {0, 850, 250},             // intro once, then into the region
        {790, 600 * 3 + 10, 200},  // whole laps land on the start again
        {900, 100, 200},           // past the region (in the tail): plays out the clip, then loops
        {300, 600 * 1000 + 7, 307},
    };
    for (const Case& c : cases) {
        for (bool render : {false, true}) {
            Mixer m;
            auto src = m.CreateSource();
            src.SetClip(Ramp(1000, 200, 800));
            src.SetLoop(true);
            src.SetTimeSamples(c.start);
            src.Play();
            if (render && c.advance < 100000) {
                RenderBlocks(m, static_cast<int>(c.advance), 37);
            } else {
                m.Skip(c.advance);
            }
            EXPECT_EQ(src.TimeSamples(), c.expected) << "start " << c.start << " advance " << c.advance
                                                     << (render ? " render" : " skip");
            EXPECT_TRUE(src.IsPlaying());
        }
    }
}

TEST(AudioMixer, RenderedSamplesFollowTheLoop) {
    Mixer m;
    auto src = m.CreateSource();
    src.SetClip(Ramp(1000, 200, 800));
    src.SetLoop(true);
    src.SetTimeSamples(780);
    src.Play();
    const auto out = RenderBlocks(m, 50, 16);
    for (int i = 0; i < 50; ++i) {
        const int pos = 780 + i < 800 ? 780 + i : 200 + (780 + i - 800);
        ASSERT_FLOAT_EQ(out[2 * i], static_cast<float>(pos + 1) / 65536.0f) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]);
    }
    EXPECT_DOUBLE_EQ(src.Time(), 230.0 / 44100.0);
}

TEST(AudioMixer, OneShotEndsAndRewindsWhileLoopingRuns) {
    Mixer m;
    auto src = m.CreateSource();
    src.SetClip(Ramp(100));
    src.SetTimeSamples(60);
    src.Play();
    m.Skip(39);
    EXPECT_EQ(src.TimeSamples(), 99);
    EXPECT_TRUE(src.IsPlaying());
    m.Skip(1);
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(src.TimeSamples(), 0);
    EXPECT_EQ(m.ActiveVoices(), 0);
}

TEST(AudioMixer, OneShotsOfTheSameClipOverlap) {
    Mixer m;
    auto src = m.CreateSource();
    auto clip = Ramp(300);
    src.PlayOneShot(clip);
    RenderBlocks(m, 100, 100);
    src.PlayOneShot(clip, 0.5f);
    EXPECT_EQ(src.PlayingOneShots(), 2);
    const auto out = RenderBlocks(m, 250, 64);
    // Frame i of this block: the first shot at 100 + i (until it ends at 300), the second at i at half.
    for (int i = 0; i < 250; ++i) {
        const float first = 100 + i < 300 ? static_cast<float>(101 + i) / 65536.0f : 0.0f;
        const float second = 0.5f * static_cast<float>(i + 1) / 65536.0f;
        ASSERT_NEAR(out[2 * i], first + second, 1e-7) << i;
    }
    EXPECT_EQ(src.PlayingOneShots(), 1);
    RenderBlocks(m, 50, 50);
    EXPECT_EQ(src.PlayingOneShots(), 0);
}

TEST(AudioMixer, MuteKeepsThePositionMovingAndPauseHoldsIt) {
    Mixer m;
    auto src = m.CreateSource();
    src.SetClip(Ramp(2000));
    src.SetLoop(true);
    src.Play();
    RenderBlocks(m, 200, 200);
    src.SetMute(true);
    auto out = RenderBlocks(m, 500, 100);
    EXPECT_EQ(src.TimeSamples(), 700);
    EXPECT_TRUE(src.IsPlaying());
    // The mute glides out, then silence.
    for (int i = 128; i < 500; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
    src.SetMute(false);
    out = RenderBlocks(m, 300, 300);
    EXPECT_FLOAT_EQ(out[2 * 299], static_cast<float>(700 + 299 + 1) / 65536.0f);

    src.Pause();
    EXPECT_FALSE(src.IsPlaying());
    m.Skip(5000);
    EXPECT_EQ(src.TimeSamples(), 1000);
    src.Play();  // Play resumes a paused source where it was
    m.Skip(10);
    EXPECT_EQ(src.TimeSamples(), 1010);
    src.Stop();
    EXPECT_EQ(src.TimeSamples(), 0);
}

TEST(AudioMixer, LimiterAndMasterVolumeKeepTheSumInRange) {
    Mixer m;
    std::vector<float> loud(4410 * 2);
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 2) % 50 < 25 ? 0.9f : -0.9f;
    auto clip = std::make_shared<AudioClip>("loud", 2, 44100, loud);
    auto a = m.CreateSource();
    auto b = m.CreateSource();
    for (auto* s : {&a, &b}) {
        s->SetClip(clip);
        s->SetLoop(true);
        s->Play();
    }
    auto out = RenderBlocks(m, 4410, 512);
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.97f + 1e-6f);
    EXPECT_GT(peak, 0.9f);  // limited, not silenced

    m.SetMasterVolume(0.25f);
    RenderBlocks(m, 44100, 512);  // let the gain and the limiter settle
    out = RenderBlocks(m, 1000, 500);
    EXPECT_NEAR(std::fabs(out[2 * 999]), 2 * 0.9f * 0.25f, 1e-4);
}

TEST(AudioMixer, StaleAndEmptyHandlesAreHarmless) {
    Mixer m;
    engine::AudioSource empty;
    empty.Play();
    EXPECT_FALSE(empty.IsPlaying());
    auto a = m.CreateSource();
    a.SetClip(Ramp(100));
    a.Play();
    engine::AudioSource moved = std::move(a);
    EXPECT_TRUE(moved.IsPlaying());
    moved = engine::AudioSource{};  // released: its voice is gone
    EXPECT_EQ(m.ActiveVoices(), 0);
    auto b = m.CreateSource();  // reuses the slot under a new generation
    EXPECT_FALSE(b.IsPlaying());
}

TEST(SilentAudioBackend, AdvancesWithTheEngineClock) {
    Mixer m;
    engine::SilentAudioBackend backend(m);
    auto music = m.CreateSource();
    music.SetClip(Ramp(44100 * 3, 44100, 44100 * 3));
    music.SetLoop(true);
    music.Play();
    for (int frame = 0; frame < 60 * 10; ++frame) backend.Advance(1.0 / 60.0);
    // 10 s: 1 s intro, then 9 s into a 2 s loop = 1 s into the region.
    EXPECT_EQ(m.FramesProcessed(), 441000);
    EXPECT_EQ(music.TimeSamples(), 44100 * 2);
    backend.Advance(0.0);
    backend.Advance(-1.0);
    EXPECT_EQ(m.FramesProcessed(), 441000);
    backend.Advance(0.5 / 44100.0);
    backend.Advance(0.5 / 44100.0);
    EXPECT_EQ(m.FramesProcessed(), 441001);
}

TEST(AudioSystem, SilentWhenAskedOrWithoutDevice) {
    setenv("SLUMRIDE_AUDIO", "silent", 1);
    auto a = engine::AudioSystem::Boot();
    unsetenv("SLUMRIDE_AUDIO");
    EXPECT_TRUE(a->IsSilent());
    EXPECT_STREQ(a->BackendName(), "silent");
    auto src = a->GetMixer().CreateSource();
    src.SetClip(Ramp(1000));
    src.Play();
    a->Advance(0.01);
    EXPECT_EQ(src.TimeSamples(), 441);
}

// The real device path: SDL's dummy driver runs the callback thread without sound hardware.
TEST(SdlAudioBackend, CallbackThreadPullsTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer m;
    auto src = m.CreateSource();
    src.SetClip(Ramp(44100 * 10));
    src.Play();
    std::string error;
    auto backend = engine::OpenSdlAudioBackend(m, &error);
    unsetenv("SDL_AUDIODRIVER");
    if (!backend) GTEST_SKIP() << "no SDL dummy audio driver: " << error;
    EXPECT_TRUE(backend->IsDevice());
    backend->Advance(5.0);  // a device ignores the engine clock
    // Bounded wait for the device thread (it is the thing under test, so no clock can stand in).
    for (int i = 0; i < 400 && m.FramesProcessed() < 2048; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(m.FramesProcessed(), 2048);
    {
        auto lock = m.Lock();  // a batch sees one consistent state
        const auto p1 = src.TimeSamples();
        const auto p2 = src.TimeSamples();
        EXPECT_EQ(p1, p2);
    }
    backend.reset();
    const auto after = m.FramesProcessed();
    EXPECT_EQ(m.FramesProcessed(), after);
}

}  // namespace

namespace {
// The frame loop drives the silent backend with unscaled time: game speed and pause do not matter.
TEST(AudioSystem, FrameLoopAdvancesSilentAudioByUnscaledTime) {
    engine::SetAudio(engine::AudioSystem::MakeSilent());  // attaches to the frame loop
    engine::AttachAudioToFrameLoop();  // once only: a second handler would double the time
    auto src = engine::Audio().GetMixer().CreateSource();
    src.SetClip(Ramp(44100 * 4));
    src.Play();
    engine::Time::SetTimeScale(0.0);
    for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 30.0);
    engine::Time::SetTimeScale(1.0);
    EXPECT_EQ(src.TimeSamples(), 44100);
    src = engine::AudioSource{};
    engine::Engine::Reset();
    engine::SetAudio(nullptr);
}
}  // namespace
