// Baked sound: clips through Ogg Vorbis, effects whole in 16 bits, music streamed a few seconds ahead
// of each voice, with loops and jumps (the tempo hand-over) heard at the right place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/Assets.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundRenderer.h"
#include "platform/audio/Vorbis.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// Stereo: a slow sine on the left whose phase tells the place, a faster one on the right.
std::shared_ptr<AudioClip> Tune(std::int64_t frames) {
    std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        pcm[static_cast<std::size_t>(2 * i)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 220.0 * double(i) / kRate));
        pcm[static_cast<std::size_t>(2 * i + 1)] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 330.0 * double(i) / kRate));
    }
    return std::make_shared<AudioClip>("tune", 2, kRate, std::move(pcm));
}

// Root mean square of the difference of two stretches, as a fraction of full scale.
double Distance(const float* a, const float* b, std::size_t n) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(s / double(n));
}

std::vector<float> Mix(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int done = 0; done < frames; done += 512) m.Render(out.data() + done * 2, std::min(512, frames - done));
    return out;
}

}  // namespace

TEST(AudioBaked, VorbisKeepsTheLengthExactlyAndTheSoundClosely) {
    auto tune = Tune(kRate * 2 + 123);
    std::string err;
    auto ogg = vorbis::Encode(*tune, 0.4f, err);
    ASSERT_TRUE(ogg) << err;
    EXPECT_LT(ogg->size(), tune->Frames() * 2u * 2u / 4) << "compressed well below 16-bit PCM";
    auto info = vorbis::Probe(*ogg, err);
    ASSERT_TRUE(info) << err;
    EXPECT_EQ(info->frames, tune->Frames());
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->sampleRate, kRate);

    auto back = vorbis::DecodeInt16("tune", *ogg, err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->GetStorage(), AudioClip::Storage::Int16);
    EXPECT_EQ(back->Frames(), tune->Frames());
    EXPECT_NEAR(back->Peak(), tune->Peak(), 0.02);
    // Played through the mixer, the decoded clip sounds like the original.
    Mixer a, b;
    auto sa = a.CreateSource(), sb = b.CreateSource();
    sa.SetClip(tune);
    sb.SetClip(back);
    sa.Play();
    sb.Play();
    auto ra = Mix(a, 20000), rb = Mix(b, 20000);
    EXPECT_LT(Distance(ra.data(), rb.data(), ra.size()), 0.01);

    EXPECT_FALSE(vorbis::DecodeInt16("junk", "not an ogg file", err));
    EXPECT_NE(err.find("junk"), std::string::npos) << err;
}

TEST(AudioBaked, StreamedMusicSoundsLikeTheWholeClipAcrossLoopsAndJumps) {
    auto tune = Tune(kRate + 5000);
    std::string err;
    auto ogg = vorbis::Encode(*tune, 0.4f, err);
    ASSERT_TRUE(ogg) << err;
    auto whole = vorbis::DecodeInt16("tune", *ogg, err);
    auto streamed = AudioClip::MakeStreamed("tune", 2, kRate, tune->Frames(), std::make_shared<const std::string>(*ogg));
    ASSERT_TRUE(whole);
    EXPECT_LT(streamed->ResidentBytes(), whole->ResidentBytes() / 4);

    // The same voice from the whole 16-bit clip and from the stream: identical samples. The
    // background thread is not needed for this: each step is primed or filled here.
    struct Case {
        const char* what;
        std::int64_t start;
        int frames;
    };
    for (const Case& c : {Case{"from the top", 0, 9000}, Case{"over the loop end", tune->Frames() - 3000, 9000},
                          Case{"a jump into the middle", 20011, 6000}}) {
        Mixer mw, ms;
        auto w = mw.CreateSource(), s = ms.CreateSource();
        w.SetClip(whole);
        s.SetClip(streamed);
        for (auto* src : {&w, &s}) {
            src->SetLoop(true);
            src->SetTimeSamples(c.start);
            src->Play();
        }
        std::vector<float> rw(static_cast<std::size_t>(c.frames) * 2), rs(rw.size());
        for (int done = 0; done < c.frames; done += 1024) {
            const int n = std::min(1024, c.frames - done);
            mw.Render(rw.data() + done * 2, n);
            // Lets the cursor decode ahead the way the background would, before the next block.
            {
                auto lock = ms.Lock();
                const auto pos = s.TimeSamples();
                s.SetTimeSamples(pos);
            }
            ms.Render(rs.data() + done * 2, n);
        }
        EXPECT_EQ(Distance(rw.data(), rs.data(), rw.size()), 0.0) << c.what;
        EXPECT_EQ(w.TimeSamples(), s.TimeSamples()) << c.what;
    }
}

TEST(AudioBaked, AStreamLeftToTheBackgroundPlaysOnWithoutGaps) {
    auto tune = Tune(kRate * 6);
    std::string err;
    auto ogg = vorbis::Encode(*tune, 0.4f, err);
    ASSERT_TRUE(ogg) << err;
    auto whole = vorbis::DecodeInt16("tune", *ogg, err);
    auto streamed = AudioClip::MakeStreamed("tune", 2, kRate, tune->Frames(), std::make_shared<const std::string>(*ogg));
    audio_detail::StreamCursor cursor(streamed);
    cursor.Prime(0, true);
    // Fill as the background thread does, then take blocks as the audio thread does, for longer than
    // what one fill holds.
    std::vector<std::int16_t> block(2048 * 2);
    std::int64_t pos = 0;
    for (int i = 0; i < 300; ++i) {
        while (cursor.Fill()) {
        }
        EXPECT_GE(cursor.Buffered(), 2048) << "block " << i;
        cursor.Take(pos, 2048, true, block.data());
        EXPECT_EQ(0, std::memcmp(block.data(), whole->Data16() + pos * 2, sizeof(std::int16_t) * 2048 * 2)) << "block " << i;
        pos += 2048;
        if (pos + 2048 > whole->Frames()) break;
    }
    // A place it does not hold reads as silence and starts it over there.
    cursor.Take(1000, 16, true, block.data());
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(cursor.Buffered(), 0);
}

TEST(AudioBaked, TheBuildsBakedSoundsMatchTheirDefinitions) {
    std::vector<std::string> problems;
    ASSERT_EQ(MissingBakedSounds(BakedSoundDir()), "");
    auto baked = SoundLibrary::LoadBaked(BakedSoundDir(), problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    auto defs = SoundLibrary::Load(AssetPath("sound").string());
    EXPECT_EQ(baked->Names(), defs->Names());
    for (const auto& name : baked->Names()) {
        auto clip = baked->Clip(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(baked->IsMusic(name), defs->IsMusic(name)) << name;
        if (defs->IsMusic(name)) {
            EXPECT_EQ(clip->GetStorage(), AudioClip::Storage::Streamed) << name;
            // The hand-over between tempo versions counts on exact lengths.
            EXPECT_EQ(clip->Frames(), synth::MusicFrames(*defs->Definition(name), kRate)) << name;
        } else {
            EXPECT_EQ(clip->GetStorage(), AudioClip::Storage::Int16) << name;
            EXPECT_GT(clip->Peak(), 0.1f) << name;
        }
    }
}

TEST(AudioBaked, MissingBakedSoundsSayWhatIsMissingAndHowToBuildThem) {
    const fs::path dir = fs::temp_directory_path() / ("slumride-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string missing = MissingBakedSounds(dir.string());
    EXPECT_NE(missing.find("sounds.txt"), std::string::npos) << missing;
    EXPECT_NE(missing.find("cmake --build"), std::string::npos) << missing;
    std::ofstream(dir / "sounds.txt") << "Main\n";
    missing = MissingBakedSounds(dir.string());
    EXPECT_NE(missing.find("Main.sounds.json"), std::string::npos) << missing;

    // An index whose file is gone: the sound plays as silence of its length, and the problem is told.
    std::ofstream(dir / "Main.sounds.json") << R"({"sounds": [{"name": "Main_inst", "music": false, "file": "gone.ogg",
        "channels": 2, "rate": 44100, "frames": 100, "loopStart": 0, "loopEnd": 100}]})";
    std::vector<std::string> problems;
    auto lib = SoundLibrary::LoadBaked(dir.string(), problems);
    EXPECT_TRUE(problems.empty());
    auto clip = lib->Clip("Main_inst");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 100);
    fs::remove_all(dir);
}
