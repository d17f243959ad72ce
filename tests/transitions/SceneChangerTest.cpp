/*
 * Drives the scene changer frame by frame with a headless device and checks when scenes load,
 * start, play and unload during page turns, fades, added scenes and scenes loaded ahead. Each
 * scene made here carries a controller that writes to a shared log once the changer has started it
 * and again once the changer stops waiting, so the log shows how far a scene was let through. The
 * fixture leaves a title scene running with an empty log, and the tests begin from there. Most
 * waiting is done by stepping until a condition holds, with a time limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BrinwickTime.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "sound/BGM.h"
#include "sound/SoundTestFixture.h"
#include "transitions/FadeSwitcher.h"
#include "transitions/MekuriSwitcher.h"
#include "transitions/SceneChanger.h"
#include "views/FadeExtention.h"

using namespace engine;

namespace {

// A scene controller that waits for the changer's handshake, as the town and the book do.
struct Controller : ComponentT<Controller> {
    // Shared by the controllers of all scenes and kept between tests, which is why the fixture
    // clears it.
    static inline std::vector<std::string> log;
    void Awake() override { StartTask(Run()); }
    Task Run() {
        // The two waits form a gate with two stages. A scene loaded ahead stops here, and one
        // being revealed passes here but stops at the second wait until the transition lets go.
        co_await WaitUntil{[] { return SceneChanger::HasStarted(); }};
        log.push_back(gameObject().name() + " set up");
        co_await WaitWhile{[] { return SceneChanger::IsWaiting(); }};
        log.push_back(gameObject().name() + " plays");
    }
};

struct TapCounter : ComponentT<TapCounter>, ui::IPointerClickHandler {
    int count = 0;
    void OnPointerClick(ui::PointerEventData&) override { ++count; }
};

class SceneChangerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Controller::log.clear();
        RegisterEngineComponents();
        SceneChanger::RegisterDefaultComponent();
        // Every scene is one root named after it, carrying a controller.
        SceneManager::SetBuilder([](Scene& s, std::string_view name, std::string&) {
            auto root = GameObject::CreateDetached(std::string(name));
            root->AddComponent<Controller>();
            s.AddRoot(std::move(root));
            return true;
        });
        // The changer lives on an object kept across loads, otherwise unloading the title would
        // take the changer with it.
        auto* root = GameObject::Create("AppCommon");
        GameObject::DontDestroyOnLoad(root);
        changer = root->AddComponent<SceneChanger>();
        SceneManager::LoadScene("タイトル");
        driver.Step(2);
        // The title scene has its own controller, so whatever it wrote while starting is dropped
        // before the test body runs.
        Controller::log.clear();
    }
    // Game time is global and some tests pause it. Resuming it here covers a test that stops at a
    // failed assertion while paused.
    void TearDown() override { Brinwick::Time::Play(false); }

    static bool Loaded(std::string_view name) { return SceneManager::GetSceneByName(name) != nullptr; }

    HeadlessDriver driver;
    // Declared before the UI that holds a reference to it. Members are destroyed in reverse order,
    // so the UI goes first.
    std::unique_ptr<RenderDevice> device = MakeHeadlessRenderDevice();
    ui::ScopedUi ui{*device};
    SceneChanger* changer = nullptr;
};

}  // namespace

TEST_F(SceneChangerTest, PageTurnHoldsTheNewSceneBackUntilTheTurnAndUnloadsTheOldOne) {
    ASSERT_NE(changer->mekuri(), nullptr) << "the MekuriSwitcher prefab did not load";
    Scene* title = SceneManager::GetSceneByName("タイトル");
    Controller::log.clear();
    SceneChanger::LoadSceneMekuri(title, "スラム");
    SceneChanger::LoadSceneMekuri(title, "スラム");  // the same request again is dropped
    EXPECT_TRUE(SceneChanger::IsLoading());
    EXPECT_TRUE(SceneChanger::IsWaiting());

    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting(); }, 10));
    // The check falls on the frame where waiting ended, before the controller has seen it. Only
    // the first entry is there, and the second appears during the three steps that follow.
    std::vector<std::string> want{"スラム set up"};
    EXPECT_EQ(Controller::log, want) << "play must wait for the end of the turn";
    driver.Step(3);
    want.push_back("スラム plays");
    EXPECT_EQ(Controller::log, want);
    EXPECT_FALSE(Loaded("タイトル"));
    EXPECT_TRUE(Loaded("スラム"));
    EXPECT_FALSE(SceneChanger::IsLoading());
    // The falling page finishes over the running scene, then is put away with its captured screen.
    MekuriSwitcher* m = changer->mekuri();
    ASSERT_TRUE(driver.StepUntil([m] { return !m->gameObject().activeSelf(); }, 3));
    for (auto* p : changer->mekuri()->_mekuriPage) EXPECT_EQ(p->texture, nullptr);
}

// The book ends and turns the page into the town it loaded ahead; the town, starting up behind the turn,
// finds the next picture book and asks for it. That second turn waits for the first and then leaves
// from the town: no scene is unloaded under a turn that still uses it, and no stray scene stays.
TEST_F(SceneChangerTest, APageTurnAskedForDuringAnotherWaitsForItAndLeavesFromTheSceneItBroughtIn) {
    // Brings the book in first, so the double request below starts from a scene that itself
    // arrived by a page turn.
    SceneChanger::LoadSceneMekuri(SceneManager::GetSceneByName("タイトル"), "絵本");
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting() && !Loaded("タイトル"); }, 10));
    SceneChanger::PrepareNextScene("スラム");
    driver.Step(3);
    // Taken while the town is merely loaded ahead. The second request names this scene as the one
    // to leave before the first turn has even shown it.
    Scene* town = SceneManager::GetSceneByName("スラム");
    ASSERT_NE(town, nullptr);

    SceneChanger::LoadSceneMekuri(SceneManager::GetSceneByName("絵本"), "スラム");
    SceneChanger::LoadSceneMekuri(town, "絵本");
    EXPECT_EQ(changer->loadingScene(), "スラム") << "the second turn waits";
    ASSERT_TRUE(driver.StepUntil([] { return SceneChanger::Instance()->loadingScene() == "絵本"; }, 10));
    EXPECT_TRUE(Loaded("スラム")) << "the first turn is over: the town is shown";
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting() && !Loaded("スラム"); }, 10));
    // Exactly one scene may remain. A town or book left over from either turn would raise the
    // count even if the right scene were showing.
    ASSERT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetSceneAt(0)->name(), "絵本");

    // A request from a scene that has gone by the time it could run is dropped.
    Scene* book = SceneManager::GetSceneByName("絵本");
    // Both requests leave from the book. The first turn unloads it, so the second has no scene to
    // leave from when its chance comes.
    SceneChanger::LoadSceneMekuri(book, "スラム");
    SceneChanger::LoadSceneMekuri(book, "エンディング");
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting() && !Loaded("絵本"); }, 10));
    // Gives the dropped request 120 frames in which it would show itself if it were still pending.
    driver.Step(120);
    ASSERT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetSceneAt(0)->name(), "スラム");
}

TEST_F(SceneChangerTest, AddThenRemoveRevealsTheSceneBeneathWithoutLoadingAnything) {
    SceneChanger::AddScene("絵本");
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting(); }, 10));
    EXPECT_TRUE(Loaded("タイトル"));
    EXPECT_TRUE(Loaded("絵本"));

    // Counted with both scenes loaded, so the removal must bring it down by exactly one.
    int scenes = SceneManager::sceneCount();
    SceneChanger::RemoveScene(SceneManager::GetSceneByName("絵本"));
    EXPECT_FALSE(SceneChanger::IsLoading());  // it brings no scene in
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting() && !Loaded("絵本"); }, 10));
    EXPECT_TRUE(Loaded("タイトル"));
    EXPECT_EQ(SceneManager::sceneCount(), scenes - 1);
}

TEST_F(SceneChangerTest, LoadingAheadKeepsTheSameSceneAndReplacesAnother) {
    SceneChanger::PrepareNextScene("スラム");
    driver.Step(3);
    EXPECT_TRUE(SceneChanger::NextScenePrepared());
    // This keeps the new scene's controller at its first wait, and so the log stays empty.
    EXPECT_FALSE(SceneChanger::HasStarted());
    Scene* first = SceneManager::GetSceneByName("スラム");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Controller::log.empty()) << "a scene loaded ahead sits idle";

    SceneChanger::PrepareNextScene("スラム");
    driver.Step(3);
    // Comparing pointers shows that the scene was kept. A reload under the same name would also
    // pass a check by name.
    EXPECT_EQ(SceneManager::GetSceneByName("スラム"), first);

    SceneChanger::PrepareNextScene("エンディング");
    driver.Step(6);
    EXPECT_FALSE(Loaded("スラム"));
    EXPECT_TRUE(Loaded("エンディング"));
    EXPECT_EQ(changer->asyncScene(), "エンディング");
}

TEST_F(SceneChangerTest, FadesRunOnRealTimeAndTheWaitBeforeFadingInOnGameTime) {
    // With game time stopped, the cover can only darken if the fade-out runs on real time.
    Brinwick::Time::Pause(false);  // game time stands still
    SceneChanger::LoadSceneFade(nullptr, "スラム", 0.5f, 0);
    SceneChanger::LoadSceneFade(nullptr, "スラム", 0.5f, 0);  // dropped
    auto* screen = changer->fade()->fadeScreen();
    driver.Advance(0.5);
    EXPECT_GT(screen->color.a, 0.9f) << "the fade-out must not wait for game time";
    // The cover swallows a tap meant for a button beneath it.
    auto* ui = GameObject::Create("UI");
    ui->AddComponent<ui::Canvas>();
    ui->AddComponent<ui::GraphicRaycaster>();
    auto* button = GameObject::Create("Button", ui);
    button->AddComponent<ui::Image>();
    auto* taps = button->AddComponent<TapCounter>();
    driver.TapAt({960, 540});
    driver.Step(2);
    EXPECT_EQ(taps->count, 0);
    GameObject::Destroy(ui);
    ASSERT_TRUE(driver.StepUntil([] { return Loaded("スラム"); }, 3));
    EXPECT_FALSE(Loaded("タイトル"));
    // Loading the scene resumes game time; the cover then lifts.
    FadeSwitcher* fade = changer->fade();
    ASSERT_TRUE(driver.StepUntil([fade] { return !fade->gameObject().activeSelf(); }, 3));
    EXPECT_FALSE(SceneChanger::IsLoading());

    // With a wait, the cover stays up while game time is paused.
    SceneChanger::FadeWait(0.2f, 1.0f);
    driver.Advance(0.2 + 0.5 + 0.1);
    Brinwick::Time::Pause(false);
    driver.Advance(2);
    EXPECT_TRUE(SceneChanger::IsWaiting());
    EXPECT_GT(screen->color.a, 0.9f);
    Brinwick::Time::Play(false);
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting(); }, 3));
}

TEST_F(SceneChangerTest, PageTurnInsideASceneSwapsContentUnderTheCoverThenCallsBack) {
    std::vector<std::string> steps;
    // The first callback changes the content while the page covers it and the second runs when the
    // turn is over. Both have run by the time waiting ends.
    SceneChanger::NextPage([&] { steps.push_back("swap"); }, [&] { steps.push_back("done"); }, 1);
    EXPECT_TRUE(SceneChanger::IsWaiting());
    driver.Step(2);
    EXPECT_TRUE(changer->mekuri()->gameObject().activeSelf());
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsWaiting(); }, 10));
    std::vector<std::string> want{"swap", "done"};
    EXPECT_EQ(steps, want);
}

TEST_F(SceneChangerTest, FadeExtentionFadesInAndLeavesAFadingCopyWhenHidden) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    auto* panel = GameObject::Create("Panel", canvas);
    // The component is added while the panel is inactive, so that switching the panel on is what
    // starts the fade-in from alpha 0.
    panel->SetActive(false);
    panel->AddComponent<FadeExtention>();
    panel->SetActive(true);
    auto* group = panel->GetComponent<ui::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0.0f);
    driver.Advance(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    // A hidden panel cannot draw its own fade-out, so a copy beside it does that. The copy becomes
    // the canvas's second child and carries no FadeExtention of its own.
    panel->SetActive(false);
    ASSERT_EQ(canvas->childCount(), 2);
    GameObject* copy = canvas->GetChild(1);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->GetComponent<FadeExtention>(), nullptr);
    // By 0.3 s the copy is visibly fainter, and by 0.7 s in total it has been removed.
    driver.Advance(0.3);
    EXPECT_LT(copy->GetComponent<ui::CanvasGroup>()->alpha, 0.8f);
    driver.Advance(0.4);
    EXPECT_EQ(canvas->childCount(), 1) << "the copy goes away once faded";
}

TEST_F(SceneChangerTest, FadeToTheTitleKeepsTheOldMusicUntilTheTitleIsLoaded) {
    // Music needs an audio system and a sound library. The silent one lets clips be selected
    // without any output.
    engine::SetAudio(engine::AudioSystem::MakeSilent());
    engine::SetSounds(std::make_unique<engine::SoundLibrary>(sound_test::Definitions(), 44100));
    BGM::Set("Main", 0);
    const std::string before = BGM::current();
    ASSERT_FALSE(before.empty());

    SceneChanger::LoadSceneFade(nullptr, "タイトル", 0.5f, 0);
    driver.Advance(0.3);
    EXPECT_EQ(BGM::current(), before) << "the old music plays through the fade-out";
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsLoading(); }, 5));
    // The fallback "?" makes a missing clip fail the comparison instead of being read as an empty
    // optional.
    EXPECT_EQ(BGM::current(), BGM::MoodClip("タイトル").value_or("?"));

    // Any other destination has its music set before the fade-out starts.
    SceneChanger::LoadSceneFade(nullptr, "絵本", 0.5f, 0);
    // Checked without stepping a frame, so the music must change inside the call itself.
    EXPECT_EQ(BGM::current(), BGM::MoodClip("絵本").value_or("?"));
    ASSERT_TRUE(driver.StepUntil([] { return !SceneChanger::IsLoading(); }, 5));

    engine::Engine::Reset();
    engine::SetSounds(nullptr);
    engine::SetAudio(nullptr);
    BGMList::Reset();
}
