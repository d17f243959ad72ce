/*
 * Drives the effect player, the sound manager, the per-scene music player and the music list
 * loader, and checks what can be observed afterwards: answers, error texts and the state of the
 * audio sources. Most tests add a component to a fresh object, advance time by stepping frames,
 * then read volume, mute, play state or sample position. The engine's scene manager, the music
 * list and the settings switches are shared statics, so setup and teardown order matters. The
 * content and list tests run without the fixture and reset or remove what they touch themselves.
 */
#include "sound/SoundManager.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/AppConfig.h"
#include "app/BrinwickSettings.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "sound/SoundBGM.h"
#include "sound/SoundEffect.h"
#include "sound/SoundTestFixture.h"
#include "views/AnimationHelper.h"

namespace {

using engine::GameObject;
using sound_test::SoundFixture;

// The configured list mixes a bare name with one that has a folder and an extension, so a lookup
// has to reduce both sides to the bare name to match.
struct SoundEffectTest : SoundFixture {
    SoundEffect* se = nullptr;
    SoundEffectTest() {
        se = GameObject::Create("Root")->AddComponent<SoundEffect>(
            std::vector<std::string>{"ボタン押下", "se/空き缶タップ.wav"});
    }
};

TEST(SoundEffectName, OnlyTheBareFileNameCounts) {
    // The folder ends at the last slash or backslash and only the last extension goes, so
    // "a/b/c.d.ogg" becomes "c.d". A dot at the very start begins a name, not an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"ボタン押下", "ボタン押下"},
        {"se/ボタン押下.wav", "ボタン押下"},
        {"a/b/c.d.ogg", "c.d"},
        {"Sounds\\空き缶タップ.mp3", "空き缶タップ"},
        {"folder/", ""},
        {"", ""},
        {".hidden", ".hidden"},
    };
    for (auto [given, bare] : cases) EXPECT_EQ(SoundEffect::FileName(given), bare) << given;
}

TEST_F(SoundEffectTest, PlaysKnownEffectsOnceOverlappingAndAnswersFalseForOthers) {
    struct Case {
        const char* name;
        bool answer;
        int oneShots;  // playing on the source afterwards, counting earlier ones
    };
    const Case cases[] = {
        {"ボタン押下", true, 1},
        {"SE/ボタン押下.wav", true, 2},  // overlaps the first
        {"空き缶タップ", true, 3},       // listed with a folder and an extension
        {"ないよ", false, 3},
        {"Main_inst", false, 3},  // music is no effect
        {"", true, 3},            // nothing to play is no failure
    };
    // No frame is stepped in this loop, so no effect can end between rows and the counts depend on
    // the row order.
    for (const Case& c : cases) {
        EXPECT_EQ(se->PlaySound(c.name, 0.4f), c.answer) << c.name;
        EXPECT_EQ(se->source().PlayingOneShots(), c.oneShots) << c.name;
    }
    EXPECT_FLOAT_EQ(se->source().Volume(), 0.4f);
    EXPECT_FALSE(se->source().Loop());
    EXPECT_TRUE(driver.StepUntil([&] { return se->source().PlayingOneShots() == 0; }, 5));  // they end
}

TEST_F(SoundEffectTest, SoundSwitchOffAnswersTrueAndPlaysNothing) {
    BrinwickSettings::SetSE(false);
    EXPECT_TRUE(se->PlaySound("ボタン押下", 1));
    EXPECT_TRUE(se->PlaySound("ないよ", 1));  // so no fallback sound is tried
    EXPECT_EQ(se->source().PlayingOneShots(), 0);
    // Mute is read after a PlaySound call both here and below, so the test fixes its state once a
    // play was asked for, not at the moment of the switch.
    EXPECT_TRUE(se->source().Mute());
    BrinwickSettings::SetSE(true);
    EXPECT_TRUE(se->PlaySound("ボタン押下", 1));
    EXPECT_FALSE(se->source().Mute());
    EXPECT_EQ(se->source().PlayingOneShots(), 1);
}

struct Recorder : engine::ComponentT<Recorder> {
    std::vector<std::pair<std::string, GameObject*>> got;
    void OnMessage(std::string_view m, const engine::MessageArg& arg) override {
        // get_if gives null when the argument holds another type, so a message with a string is
        // still recorded, paired with nullptr.
        auto* g = std::get_if<GameObject*>(&arg);
        got.emplace_back(std::string(m), g ? *g : nullptr);
    }
};

TEST_F(SoundFixture, SoundManagerCarriesEffectsAndSceneMusicAndAnimationsReachIt) {
    EXPECT_FALSE(SoundManager::PlaySE("ボタン押下", 1));  // before the manager exists
    auto* root = GameObject::Create("AppCommon");
    GameObject::DontDestroyOnLoad(root);
    auto* manager = root->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), manager);
    ASSERT_NE(manager->se(), nullptr);
    ASSERT_NE(manager->bgm(), nullptr);
    EXPECT_EQ(manager->se(), root->GetComponent<SoundEffect>());
    EXPECT_TRUE(SoundManager::PlaySE("ボタン押下", 1));  // in the game's effect list
    EXPECT_FALSE(SoundManager::PlaySE("ないよ", 1));
    EXPECT_EQ(manager->bgm()->playing(), std::nullopt);  // the game's per-scene table is empty

    auto* parent = GameObject::Create("Door", root);
    // The recorder sits on the parent because the helper on the child answers "Open" by sending
    // "OnOpen" upwards, with the child as its argument.
    auto* recorder = parent->AddComponent<Recorder>();
    auto* child = GameObject::Create("Anim", parent);
    child->AddComponent<AnimationHelper>();
    // What an event in an animation clip sends.
    child->SendMessageUpwards("AnimationEvent", std::string("Open"));
    child->SendMessageUpwards("PlaySE", std::string("空き缶タップ"));
    const std::pair<std::string, GameObject*> opened{"OnOpen", child};
    EXPECT_NE(std::find(recorder->got.begin(), recorder->got.end(), opened), recorder->got.end());
    // One comes from the direct PlaySE call and one from the child's message, which climbs two
    // levels to the root; the unknown name added none.
    EXPECT_EQ(manager->se()->source().PlayingOneShots(), 2);

    GameObject::Destroy(root);
    // A frame runs between Destroy and the checks, so the instance need only be gone by the end of
    // that frame.
    driver.Step();
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    EXPECT_FALSE(SoundManager::PlaySE("ボタン押下", 1));
}

// The game's own content: every listed effect and music clip exists and is of its kind.
TEST(SoundContent, ConfiguredEffectsAndMusicListNameRealSounds) {
    auto lib = engine::SoundLibrary::Load(engine::AssetPath("sound").string());
    AppConfig::Reset();
    const auto& se = AppConfig::Data().settings.audio.SE;
    EXPECT_FALSE(se.empty());
    for (const auto& name : se) {
        // Configured names may carry a folder or an extension, while the library is asked by bare
        // name.
        const std::string bare(SoundEffect::FileName(name));
        EXPECT_TRUE(lib->Has(bare) && !lib->IsMusic(bare)) << name;
    }
    BGMList::Reset();
    const auto& music = BGMList::list();
    // The count is fixed here, so adding or removing a clip in the shipped music list means
    // changing this number too.
    EXPECT_EQ(music.size(), 6u);
    for (const auto& name : music) EXPECT_TRUE(lib->Has(name) && lib->IsMusic(name)) << name;
    BGMList::Reset();
}

TEST(BGMListAsset, ErrorsNameTheFileAndThePlace) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("slumride_bgmlist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Columns count from 1: the text {"clips": [ has 11 characters, so the missing value is
    // reported at column 12, and 1e999, too large for a double, ends at column 16.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"clips": ["A", 3]})", "L.json: clips[1] must be a clip name"},
        {R"({"clip": []})", "L.json: clips must be a list"},
        {R"({"clips": [)",
         "L.json: line 1, column 12: syntax error while parsing value - unexpected end of input; expected '[', '{', "
         "or a literal"},
        {R"({"clips": [1e999]})", "L.json: line 1, column 16: number overflow parsing '1e999'"},
    };
    for (auto [text, want] : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file; each case overwrites the last.
        std::ofstream(dir / "L.json") << text;
        std::string error;
        EXPECT_FALSE(BGMList::Load(dir.string(), "L", &error)) << text;
        EXPECT_EQ(error, want);
    }
    std::string error;
    EXPECT_FALSE(BGMList::Load(dir.string(), "Missing", &error));
    EXPECT_EQ(error, "Missing.json: cannot be opened");
    std::ofstream(dir / "L.json") << R"({"clips": ["B", "A"]})";
    auto ok = BGMList::Load(dir.string(), "L");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->clips, (std::vector<std::string>{"B", "A"}));
    std::filesystem::remove_all(dir);
}

// --- the per-scene music player

struct SoundBGMTest : SoundFixture {
    // Each row holds a scene, its clip and the interval in seconds before the clip starts.
    // Main_inst stands in two rows with different intervals, so the row order matters when a clip
    // is looked up by name.
    std::vector<AppConfig::Settings::BGMSet> table{
        {"タイトル", "Main_inst", 0}, {"スラム", "Shopping_loop", 2}, {"絵本", "Main_inst", 5}};
    SoundBGM* bgm = nullptr;
    int loadedHandlers = 0;
    SoundBGMTest() {
        // Accepts any scene name and builds nothing, so LoadScene works without real scene
        // content.
        engine::SceneManager::SetBuilder([](engine::Scene&, std::string_view, std::string&) { return true; });
    }
    // The builder is static and would otherwise stay for later tests; this runs before the base
    // fixture resets the engine.
    ~SoundBGMTest() override { engine::SceneManager::SetBuilder(nullptr); }
    void Create(std::vector<AppConfig::Settings::BGMSet> t) {
        auto* root = GameObject::Create("AppCommon");
        // The player has to survive LoadScene, since the tests follow its fades across a scene
        // change.
        GameObject::DontDestroyOnLoad(root);
        bgm = root->AddComponent<SoundBGM>(std::move(t), 0.8f);
    }
    // The result is dereferenced unchecked, so pass only clips that are in the table.
    engine::AudioSource& Src(const char* clip) { return *bgm->Source(clip); }
};

TEST_F(SoundBGMTest, NextSceneMusicIsTheFirstMatchElseTheFirstEntry) {
    Create(table);
    EXPECT_EQ(bgm->GetNextSceneBGM("スラム"), "Shopping_loop");
    EXPECT_EQ(bgm->GetNextSceneBGM("絵本"), "Main_inst");
    EXPECT_EQ(bgm->GetNextSceneBGM("エンディング"), "Main_inst");
    SoundBGM empty({}, 1);
    EXPECT_EQ(empty.GetNextSceneBGM("スラム"), std::nullopt);
}

TEST_F(SoundBGMTest, EmptyTableStaysSilentAndSubscribesToNothing) {
    // Compared with a count taken beforehand, as others may already listen here; OnChangedAudio
    // can be compared with 0 because the fixture clears it.
    const auto before = engine::SceneManager::sceneLoaded().Count();
    Create({});
    driver.LoadScene("スラム");
    EXPECT_EQ(bgm->playing(), std::nullopt);
    EXPECT_EQ(bgm->PlayingSource(), nullptr);
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), before);
    EXPECT_EQ(Brinwick::Event::OnChangedAudio.Count(), 0u);
}

TEST_F(SoundBGMTest, SceneLoadFadesOutOverTwoSecondsThenStartsAfterTheInterval) {
    engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("タイトル"));
    Create(table);
    EXPECT_EQ(bgm->playing(), "Main_inst");
    driver.Step();
    EXPECT_TRUE(Src("Main_inst").IsPlaying());
    EXPECT_FLOAT_EQ(Src("Main_inst").Volume(), 0.8f);

    driver.LoadScene("スラム");  // the loaded notice: fade 2 s, then interval 2 s
    EXPECT_EQ(bgm->playing(), "Shopping_loop");
    // The checks fall 1.0, 2.1, 2.8 and 3.2 s after the change, which keeps them on either side of
    // the fade's end at 2 s and the start at 3 s.
    Seconds(1);
    EXPECT_GT(Src("Main_inst").Volume(), 0.0f);
    Seconds(1.1);
    EXPECT_FALSE(Src("Main_inst").IsPlaying());  // stopped at the end of its fade
    Seconds(0.7);
    EXPECT_FALSE(Src("Shopping_loop").IsPlaying());
    Seconds(0.4);  // 1 + 2 s after the change
    EXPECT_TRUE(Src("Shopping_loop").IsPlaying());
    EXPECT_FLOAT_EQ(Src("Shopping_loop").Volume(), 0.8f);

    SoundManager::OnPreSceneLoaded("スラム");  // no manager: nothing
    bgm->OnPreSceneLoaded("スラム");           // the scene keeps its music
    EXPECT_EQ(bgm->playing(), "Shopping_loop");
    bgm->OnPreSceneLoaded("タイトル");  // fading out ahead of the load
    EXPECT_EQ(bgm->playing(), std::nullopt);
    bgm->OnSceneLoaded("タイトル");  // nothing plays now: only the interval (0) waits
    driver.Step();
    EXPECT_TRUE(Src("Main_inst").IsPlaying());
    // 44100 / 5 is 8820 samples, or 0.2 s. The clip had already run for about 2 s, so resuming
    // from its old position would fail here.
    EXPECT_LT(Src("Main_inst").TimeSamples(), 44100 / 5);  // from the top
}

TEST_F(SoundBGMTest, QuickReturnIsNotStoppedByItsOwnOldFade) {
    engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("タイトル"));
    Create(table);
    driver.Step();
    bgm->Play("Shopping_loop");  // Main_inst fades out over 2 s
    Seconds(0.5);
    bgm->Play("Main_inst");  // Shopping_loop never started: its start is dropped
    Seconds(1.2);            // Main_inst starts again at 1 s, while its old fade would still run
    Seconds(1.5);            // past the end of the old fade
    EXPECT_TRUE(Src("Main_inst").IsPlaying());
    EXPECT_FLOAT_EQ(Src("Main_inst").Volume(), 0.8f);
    // 3.2 s have passed since Shopping_loop was requested, beyond the 3 s at which it would have
    // started had its start not been dropped.
    EXPECT_FALSE(Src("Shopping_loop").IsPlaying());
}

TEST_F(SoundBGMTest, MusicSwitchMutesTheTableMusic) {
    engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("タイトル"));
    Create(table);
    driver.Step();
    BrinwickSettings::SetBGM(false);
    EXPECT_TRUE(Src("Main_inst").Mute());
    // The switch also reaches sources that are not playing, so a clip started later would not be
    // heard either.
    EXPECT_TRUE(Src("Shopping_loop").Mute());
    Seconds(0.5);
    EXPECT_TRUE(Src("Main_inst").IsPlaying());
    BrinwickSettings::SetBGM(true);
    EXPECT_FALSE(Src("Main_inst").Mute());
    // 44100 / 3 is 14700 samples, about 0.33 s. Only a clip that kept running through the muted
    // 0.5 s gets that far; a paused one would not.
    EXPECT_GT(Src("Main_inst").TimeSamples(), 44100 / 3);
}

}  // namespace
