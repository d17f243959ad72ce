#include "sound/BGM.h"

#include "app/BrinwickSettings.h"
#include "platform/Log.h"
#include "sound/SoundTestFixture.h"

namespace {

using engine::AudioSource;
using sound_test::SoundFixture;

// The town's camera positions, as the town declares them.
enum class カメラ位置 { MAP = 0, SHOP = 1, FEVER = 2, SCAVENGE = 3 };

struct BGMTest : SoundFixture {
    static BGM& Player() { return *BGM::Instance(); }
    static AudioSource& Src(const char* clip) { return *Player().Source(clip); }
};

TEST_F(BGMTest, MoodChangeFadesTheOldMusicOutThenStartsTheNewAtHalfVolume) {
    BGM::Set("Main", 0);  // at once
    ASSERT_NE(BGM::Instance(), nullptr);
    EXPECT_EQ(Player().gameObject().scene(), &engine::SceneManager::Persistent());
    EXPECT_TRUE(Src("Main_inst").IsPlaying());
    EXPECT_FLOAT_EQ(Src("Main_inst").Volume(), 0.5f);
    EXPECT_EQ(Player().PlayingSource(), &Src("Main_inst"));
    for (const char* other :
         {"Main_vocal", "Going_Loop_bpm205", "Going_Loop_bpm225", "Shopping_loop", "Scavenge"}) {
        EXPECT_FALSE(Src(other).IsPlaying()) << other;
        EXPECT_EQ(Src(other).Volume(), 0.0f) << other;
        EXPECT_TRUE(Src(other).Loop()) << other;
    }

    BGM::Set("Map", 1);
    EXPECT_EQ(BGM::current(), "Going_Loop_bpm205");
    EXPECT_EQ(Player().preBGM(), "Main_inst");
    Seconds(0.5);
    EXPECT_GT(Src("Main_inst").Volume(), 0.0f);
    EXPECT_LT(Src("Main_inst").Volume(), 0.5f);
    EXPECT_FALSE(Src("Going_Loop_bpm205").IsPlaying());
    Seconds(0.6);
    EXPECT_EQ(Src("Main_inst").Volume(), 0.0f);
    EXPECT_TRUE(Src("Main_inst").IsPlaying());  // faded, not stopped
    EXPECT_TRUE(Src("Going_Loop_bpm205").IsPlaying());
    EXPECT_FLOAT_EQ(Src("Going_Loop_bpm205").Volume(), 0.5f);
    const auto started = Src("Going_Loop_bpm205").TimeSamples();
    EXPECT_LT(started, 44100 / 5);  // from the top, a frame or so ago

    BGM::Set("Map", 1);  // the same music again: nothing happens
    EXPECT_FALSE(engine::Tweens::IsTweening("BGM"));
    EXPECT_EQ(Player().preBGM(), "Main_inst");
    Seconds(0.2);
    EXPECT_GT(Src("Going_Loop_bpm205").TimeSamples(), started);
}

struct HandOver {
    const char* from;
    const char* to;
    std::int64_t position;
    std::int64_t expected;
};

TEST_F(BGMTest, TempoHandOverKeepsTheMusicalPlaceWithoutAGap) {
    const HandOver cases[] = {
        {"Map", "Fever", 219'513, 200'000},
        {"Map", "Fever", 219'512, 199'999},  // truncated, not rounded
        {"Fever", "Map", 200'000, 219'512},
        {"Map", "Fever", 0, 0},
    };
    for (const HandOver& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " at " + std::to_string(c.position));
        BGM::Set(c.from, 0);
        Player().PlayingSource()->SetTimeSamples(c.position);
        AudioSource* before = Player().PlayingSource();
        BGM::Set(c.to, 1);
        AudioSource* after = Player().PlayingSource();
        EXPECT_EQ(after->TimeSamples(), c.expected);
        EXPECT_TRUE(after->IsPlaying());
        EXPECT_FLOAT_EQ(after->Volume(), 0.5f);
        EXPECT_EQ(before->Volume(), 0.0f);  // cut, no fade
        EXPECT_FALSE(engine::Tweens::IsTweening("BGM"));
        driver.Step();
        EXPECT_GT(after->TimeSamples(), c.expected);
        BGM::Set("Shop", 0);  // silence both ride loops before the next case
    }
}

TEST_F(BGMTest, NoHandOverFromARideLoopThatIsNoLongerHeard) {
    BGM::Set("Map", 0);
    Src("Going_Loop_bpm205").SetTimeSamples(219'513);
    BGM::Set("Shop", 0);  // the 205 loop goes on at volume 0
    BGM::Set("Fever", 1);
    EXPECT_FALSE(Src("Going_Loop_bpm225").IsPlaying());
    EXPECT_GT(Src("Shopping_loop").Volume(), 0.0f);  // fading, not cut
    Seconds(1.1);
    EXPECT_TRUE(Src("Going_Loop_bpm225").IsPlaying());
    EXPECT_LT(Src("Going_Loop_bpm225").TimeSamples(), 44100 / 5);
}

TEST_F(BGMTest, MoodsAndCameraPositionsChooseTheirClips) {
    BGM::Set("Nope", 1);  // no mood: not even the player appears
    EXPECT_EQ(BGM::Instance(), nullptr);
    EXPECT_EQ(BGM::current(), "");
    const std::pair<const char*, const char*> moods[] = {
        {"Main", "Main_inst"},          {"タイトル", "Main_inst"},    {"Vocal", "Main_vocal"},
        {"絵本", "Main_inst"},          {"Map", "Going_Loop_bpm205"}, {"Shop", "Shopping_loop"},
        {"Fever", "Going_Loop_bpm225"}, {"Scavenge", "Scavenge"},
    };
    for (auto [mood, clip] : moods) {
        BGM::Set(mood, 0);
        EXPECT_EQ(BGM::current(), clip) << mood;
        EXPECT_EQ(BGMList::list().at(static_cast<std::size_t>(BGMList::index())), clip) << mood;
    }
    BGM::Set("Nope", 1);
    EXPECT_EQ(BGM::current(), "Scavenge");
    const std::pair<カメラ位置, const char*> positions[] = {
        {カメラ位置::MAP, "Going_Loop_bpm205"},
        {カメラ位置::SHOP, "Shopping_loop"},
        {カメラ位置::FEVER, "Going_Loop_bpm225"},
        {カメラ位置::SCAVENGE, "Shopping_loop"},  // the scavenge camera keeps the shop music
    };
    for (auto [position, clip] : positions) {
        BGM::Set("Main", 0);
        BGM::Set(position);
        EXPECT_EQ(BGM::current(), clip) << static_cast<int>(position);
    }
}

TEST_F(BGMTest, APendingChangeWaitsWhileGameTimeIsPausedButTheMusicPlaysOn) {
    BGM::Set("Main", 0);
    engine::Time::SetTimeScale(0);
    BGM::Set("Shop", 1);
    const auto at = Src("Main_inst").TimeSamples();
    Seconds(2);
    EXPECT_FLOAT_EQ(Src("Main_inst").Volume(), 0.5f);
    EXPECT_FALSE(Src("Shopping_loop").IsPlaying());
    EXPECT_NEAR(Src("Main_inst").TimeSamples() - at, 2 * 44100, 1);  // audio runs on real time
    engine::Time::SetTimeScale(1);
    Seconds(1.1);
    EXPECT_TRUE(Src("Shopping_loop").IsPlaying());
    EXPECT_EQ(Src("Main_inst").Volume(), 0.0f);
}

TEST_F(BGMTest, MusicSwitchMutesWithoutStopping) {
    BGM::Set("Main", 0);
    BrinwickSettings::SetBGM(false);
    EXPECT_TRUE(Src("Main_inst").Mute());
    EXPECT_TRUE(Src("Scavenge").Mute());
    Seconds(1);
    EXPECT_TRUE(Src("Main_inst").IsPlaying());
    const auto at = Src("Main_inst").TimeSamples();
    EXPECT_NEAR(at, 44100, 44100 / 5);
    BGM::Set("Map", 0);  // a start while off stays unheard
    EXPECT_TRUE(Src("Going_Loop_bpm205").Mute());
    BGM::Set("Main", 0);
    BrinwickSettings::SetBGM(true);
    EXPECT_FALSE(Src("Main_inst").Mute());
    EXPECT_FALSE(Src("Going_Loop_bpm205").Mute());
    EXPECT_EQ(Src("Main_inst").TimeSamples(), 0);  // Set rewinds; the switch itself does not
    Seconds(0.5);
    BrinwickSettings::SetBGM(false);
    BrinwickSettings::SetBGM(true);
    EXPECT_NEAR(Src("Main_inst").TimeSamples(), 44100 / 2, 44100 / 10);
}

TEST_F(BGMTest, StopFadesEverythingAndRestoreGoesBackToThePreviousMusic) {
    BGM::Stop();  // no player yet: nothing
    BGM::Restore();
    EXPECT_EQ(BGM::Instance(), nullptr);

    BGM::Set("Shop", 0);
    BGM::Set("Map", 1);
    BGM::Stop();  // also cancels the start still waiting
    EXPECT_EQ(BGM::current(), "");
    EXPECT_EQ(BGMList::index(), -1);
    EXPECT_EQ(Player().PlayingSource(), nullptr);
    Seconds(1.0);
    EXPECT_GT(Src("Shopping_loop").Volume(), 0.0f);  // 1.5 s fade
    Seconds(0.6);
    EXPECT_EQ(Src("Shopping_loop").Volume(), 0.0f);
    EXPECT_FALSE(Src("Going_Loop_bpm205").IsPlaying());

    BGM::Restore();  // the music before the last change
    EXPECT_EQ(BGM::current(), "Shopping_loop");
    Seconds(1.1);
    EXPECT_FLOAT_EQ(Src("Shopping_loop").Volume(), 0.5f);
}

TEST_F(BGMTest, UnknownClipIsReportedAndChangesNothing) {
    std::vector<std::string> errors;
    auto old = engine::SetLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    BGM::Set("Main", 0);
    BGM::Play("Main_instrumental", 1);
    engine::SetLogSink(old);
    EXPECT_EQ(BGM::current(), "Main_inst");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Main_instrumental"), std::string::npos);
}

TEST_F(BGMTest, DestroyedPlayerLeavesNoSubscription) {
    BGM::Set("Main", 0);
    EXPECT_EQ(Brinwick::Event::OnChangedAudio.Count(), 1u);
    engine::GameObject::Destroy(&Player().gameObject());
    driver.Step();
    EXPECT_EQ(BGM::Instance(), nullptr);
    EXPECT_EQ(Brinwick::Event::OnChangedAudio.Count(), 0u);
    BGM::Set("Shop", 0);  // a new player comes up
    EXPECT_EQ(BGM::current(), "Shopping_loop");
}

}  // namespace
