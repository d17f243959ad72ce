#include "app/AppCommon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/AppConfig.h"
#include "app/BrinwickAttributes.h"
#include "app/SpeedManager.h"
#include "app/UIEventSystem.h"
#include "app/UIInputModule.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Task.h"
#include "slumride_test_paths.h"

namespace {

namespace fs = std::filesystem;
using Brinwick::Attributes;

// Stands in for a default service; remembers the frame it was added in.
struct Service : engine::ComponentT<Service> {
    std::string type;
    std::int64_t frame = engine::Time::frameCount();
    std::string_view TypeName() const override { return type; }
};

// The names are the keys of the component factories, listed in the order in which start-up adds
// the services.
constexpr const char* kServices[] = {"CloudHelper", "SceneChanger", "SoundManager", "TimeManager"};

// Holds the factories that were in place before the test, by service name, so that TearDown can
// put them back.
struct AppCommonTest : ::testing::Test {
    engine::HeadlessDriver driver{{.frameSeconds = 0.02}};
    std::map<std::string, std::function<engine::Component*(engine::GameObject&)>> saved;

    // SetComponentFactory hands back the factory it replaces, which is what gets saved here.
    void SetUp() override {
        AppCommon::ResetForTests();
        AppConfig::Reset();
        SpeedManager::Init();
        for (const char* name : kServices)
            saved[name] = Attributes::SetComponentFactory(name, [name](engine::GameObject& g) {
                auto* s = g.AddComponent<Service>();
                s->type = name;
                return s;
            });
    }
    // The factories and the screen density hook outlive a test, so they are restored here for
    // whichever test runs next.
    void TearDown() override {
        for (auto& [name, f] : saved) Attributes::SetComponentFactory(name, f);
        AppCommon::ResetForTests();
        AppCommon::screenDpi = nullptr;
        AppConfig::Reset();
        SpeedManager::Init();
    }

    // The type names of the root's components, in the order they were added.
    static std::vector<std::string> RootComponents() {
        // The list stays empty when there is no root, and components already destroyed are left
        // out.
        std::vector<std::string> out;
        if (auto* root = AppCommon::Instance())
            for (auto& c : root->gameObject().components())
                if (!c->IsDestroyed()) out.emplace_back(c->TypeName());
        return out;
    }
};

TEST_F(AppCommonTest, StartUpAddsOneThingPerFrameInOrder) {
    std::vector<std::string> events;
    // Each handler records the flag as it stands during the call, which shows that it turns true
    // after OnInit and before OnAfterInit.
    AppCommon::OnInit.Add([&] { events.push_back(AppCommon::isInitialized() ? "init:true" : "init:false"); });
    AppCommon::OnAfterInit.Add(
        [&] { events.push_back(AppCommon::isInitialized() ? "after:true" : "after:false"); });

    AppCommon::OnLoad();  // AUTO_INIT is on in the game's configuration
    ASSERT_NE(AppCommon::Instance(), nullptr);
    EXPECT_EQ(AppCommon::Instance()->gameObject().name(), "AppCommon");
    EXPECT_EQ(AppCommon::Instance()->gameObject().scene(), &engine::SceneManager::Persistent());

    using V = std::vector<std::string>;
    const V frames[] = {
        {"AppCommon", "CloudHelper"},
        {"AppCommon", "CloudHelper", "SceneChanger"},
        {"AppCommon", "CloudHelper", "SceneChanger", "SoundManager"},
        {"AppCommon", "CloudHelper", "SceneChanger", "SoundManager", "TimeManager"},
        {"AppCommon", "CloudHelper", "SceneChanger", "SoundManager", "TimeManager", "EventSystem"},
        {"AppCommon", "CloudHelper", "SceneChanger", "SoundManager", "TimeManager", "EventSystem",
         "StandaloneInputModule"},
    };
    // Index 0 is checked without a step, so OnLoad itself must already have added the first
    // service. Each of the five following steps adds one more component.
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        if (i > 0) driver.Step();
        EXPECT_EQ(RootComponents(), frames[i]);
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(AppCommon::isInitialized());
    }
    // The sixth step raises OnInit and the seventh OnAfterInit. Tests that step 8 frames after
    // Initialize therefore see a finished start-up with one frame to spare.
    driver.Step();
    EXPECT_EQ(events, V{"init:false"});
    EXPECT_FALSE(AppCommon::isInitialized());
    driver.Step();
    EXPECT_EQ(events, (V{"init:false", "after:true"}));
    EXPECT_TRUE(AppCommon::isInitialized());
    // Ten more frames show that neither event is raised again and nothing more is added.
    driver.Step(10);
    EXPECT_EQ(events.size(), 2u);
    // Seven is the root component, four services, the event system and the input module.
    EXPECT_EQ(RootComponents().size(), 7u);

    // A second Initialize is harmless.
    AppCommon* first = AppCommon::Instance();
    AppCommon::Initialize();
    EXPECT_EQ(AppCommon::Instance(), first);
}

TEST_F(AppCommonTest, AServiceThatFailsToSetUpIsReportedAndStartUpGoesOn) {
    // The sound's setup throws, as a bad sound file once made it do.
    struct Throws : engine::ComponentT<Throws> {
        std::string_view TypeName() const override { return "SoundManager"; }
        void Awake() override { throw std::runtime_error("sound/bad.json: line 1, column 9: number overflow"); }
    };
    Attributes::SetComponentFactory("SoundManager", [](engine::GameObject& g) { return g.AddComponent<Throws>(); });
    std::vector<std::string> errors;
    // The sink writes to a local vector, so the old sink must be back before this test returns.
    auto old = engine::SetLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    AppCommon::Initialize();
    driver.Step(8);
    // Restored ahead of the checks, because a failed ASSERT leaves the function at once.
    engine::SetLogSink(std::move(old));

    EXPECT_TRUE(AppCommon::isInitialized());
    const auto components = RootComponents();
    // These three are added after the sound service, so their presence proves that the sequence
    // went on past the exception.
    for (const char* later : {"TimeManager", "EventSystem", "StandaloneInputModule"})
        EXPECT_NE(std::find(components.begin(), components.end(), later), components.end()) << later;
    // Exactly one report is expected; the ASSERT also guards the errors[0] reads below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SoundManager"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("sound/bad.json: line 1, column 9"), std::string::npos) << errors[0];
}

TEST_F(AppCommonTest, DragThresholdByScreenDensity) {
    struct Case {
        float dpi;
        int setting, pixels;
    };
    // The expected values fit setting * dpi / 320, truncated and never below 5. So 640 dpi with
    // setting 7 gives 14, while 100 dpi with setting 10 gives 3.125 and is raised to 5. A zero or
    // negative density and a setting of 0 also end at 5.
    const Case cases[] = {
        {0, 10, 5},    {160, 10, 5},  {320, 10, 10}, {480, 10, 15},
        {100, 10, 5},  {500, 10, 15},  // 15.625 truncates
        {160, 20, 10}, {320, 0, 5},   {-100, 10, 5}, {640, 7, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, setting " + std::to_string(c.setting));
        EXPECT_EQ(AppCommon::DragThresholdPixels(c.dpi, c.setting), c.pixels);
    }
    // The event system on the root gets it from the screen and the configuration.
    for (float dpi : {0.0f, 160.0f, 320.0f, 480.0f}) {
        SCOPED_TRACE(dpi);
        AppCommon::ResetForTests();
        driver.Step();
        // Set before Initialize so that the density is in place when the event system is created.
        AppCommon::screenDpi = [dpi] { return dpi; };
        AppCommon::Initialize();
        // The event system is the fifth component added after the root: one comes with Initialize,
        // four with these steps.
        driver.Step(4);
        auto* events = AppCommon::Instance()->GetComponent<UIEventSystem>();
        ASSERT_NE(events, nullptr);
        // The 10 is the drag threshold in the game's own configuration.
        EXPECT_EQ(events->pixelDragThreshold, AppCommon::DragThresholdPixels(dpi, 10));
    }
}

TEST_F(AppCommonTest, WithoutAutoInitNoRootUntilSomeoneAsks) {
    const fs::path dir = fs::path(SLUMRIDE_BINARY_DIR) / "test-tmp" / "appcommon-noinit";
    fs::create_directories(dir);
    std::ofstream(dir / "AppConfig.json") << R"({"settings": {"AUTO_INIT": false}})";
    const std::string oldFolder = AppConfig::AssetFolder();
    // The configuration is cached, so the new folder is followed by a Reset to make the next read
    // come from the file written above.
    AppConfig::SetAssetFolder(dir.string());
    AppConfig::Reset();
    // Stops the test if the file was not read, since the checks below would then say nothing about
    // AUTO_INIT.
    ASSERT_FALSE(AppConfig::Data().settings.AUTO_INIT) << AppConfig::LoadError().value_or("");

    AppCommon::OnLoad();
    // Twenty frames are well beyond the seven a start-up takes, so a root that was merely late
    // would show.
    driver.Step(20);
    EXPECT_EQ(AppCommon::Instance(), nullptr);
    EXPECT_FALSE(AppCommon::isInitialized());
    AppCommon::Initialize();
    driver.Step(8);
    EXPECT_TRUE(AppCommon::isInitialized());

    // Only the folder is put back here; the data cached from the temporary file goes with the
    // Reset in TearDown.
    AppConfig::SetAssetFolder(oldFolder);
    fs::remove_all(dir);
}

TEST_F(AppCommonTest, FansOutFramesStepsLowMemoryAndQuit) {
    AppCommon::Initialize();
    driver.Step(8);
    std::vector<std::string> log;
    int frames = 0, steps = 0;
    AppCommon::OnUpdate.Add([&] { ++frames; });
    AppCommon::OnFixedUpdate.Add([&] { ++steps; });
    AppCommon::OnLowMemory.Add([&] { log.push_back("low memory"); });
    AppCommon::OnDestroyed.Add([&] { log.push_back("destroyed"); });
    // This handler sits on the engine's event and captures a local, so its token is kept for the
    // removal at the end.
    auto unload = engine::Engine::onUnloadUnusedAssets().Add([&] { log.push_back("unload"); });

    driver.SetFrameSeconds(0.04);  // two physics steps a frame
    driver.Step(10);
    EXPECT_EQ(frames, 10);
    // At 0.04 s a frame, 10 frames make 20 physics steps. During the pause the frame count goes on
    // to 20 and the step count stays at 20.
    EXPECT_EQ(steps, 20);
    SpeedManager::Pause(false);  // no physics while the game is paused; frames go on
    driver.Step(10);
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(steps, 20);
    SpeedManager::Play(false);

    engine::Engine::onLowMemory().Raise();
    // The order matters: subscribers hear of low memory first, so that what they let go of can be
    // unloaded with the rest.
    EXPECT_EQ(log, (std::vector<std::string>{"low memory", "unload"}));
    engine::Engine::Quit();
    EXPECT_EQ(log, (std::vector<std::string>{"low memory", "unload", "destroyed"}));
    // The destroyed root no longer listens to the low-memory notice.
    EXPECT_EQ(AppCommon::Instance(), nullptr);
    engine::Engine::onLowMemory().Raise();
    // The count stays at 3 because the unload is missing too: it is the root that answers the
    // notice with it, not the engine.
    EXPECT_EQ(log.size(), 3u);
    engine::Engine::onUnloadUnusedAssets().Remove(unload);
}

// The name is taken by value so that the coroutine owns it across its waits; the log is a pointer
// and must outlive the task.
engine::Task WaitFrames(int n, std::vector<std::string>* log, std::string name) {
    log->push_back(name + " begins");
    for (int i = 0; i < n; ++i) co_await engine::NextFrame{};
    log->push_back(name + " ends");
}

// Sets the flag only after the awaited rebuild has ended, which gives the test a condition to step
// towards.
engine::Task RunRebuild(bool* done) {
    co_await AppCommon::Rebuild();
    *done = true;
}

TEST_F(AppCommonTest, RebuildReplacesTheRootAndKeepsSubscribers) {
    std::vector<std::string> log;
    int inits = 0;
    AppCommon::OnInit.Add([&] { ++inits; });
    // The longer wait is subscribed first on purpose. If both ran side by side, "other ends" would
    // come before "pages ends".
    AppCommon::OnRebuild.Add([&] { return WaitFrames(3, &log, "pages"); });
    AppCommon::OnRebuild.Add([&] { return WaitFrames(1, &log, "other"); });
    AppCommon::Initialize();
    AppCommon* old = AppCommon::Instance();
    // Double speed and a pause are set so that the later return to speed 1 and playing can be
    // seen.
    SpeedManager::SetSpeed(SpeedManager::Type::Game, 2);
    SpeedManager::Pause(false);

    auto* tool = engine::GameObject::Create("Tool");
    bool done = false;
    // The task runs on an object of its own, because the rebuild replaces the root.
    engine::StartTask(tool, RunRebuild(&done));
    driver.Step(3);  // start-up of the first root is still running: the rebuild waits
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(SpeedManager::IsPlaying(false));
    // With these, 8 steps have passed: the first start-up has raised OnInit once and the waiting
    // rebuild has begun by resetting the speeds.
    driver.Step(5);
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(SpeedManager::IsPlaying(false));  // speed re-initialized
    EXPECT_FLOAT_EQ(SpeedManager::gameSpeed(), 1);
    ASSERT_TRUE(driver.StepUntil([&] { return done; }, 2));
    // The handlers run one at a time in the order they were added: the second begins only after
    // the first has ended its 3 frames.
    EXPECT_EQ(log, (std::vector<std::string>{"pages begins", "pages ends", "other begins", "other ends"}));
    // The second count comes from the new root's start-up, through the subscription made before
    // the rebuild.
    EXPECT_EQ(inits, 2);
    EXPECT_TRUE(AppCommon::isInitialized());
    ASSERT_NE(AppCommon::Instance(), nullptr);
    EXPECT_NE(AppCommon::Instance(), old);
    EXPECT_EQ(RootComponents().size(), 7u);
    // One root object is left.
    int roots = 0;
    // Destroyed objects may still be listed, so they are not counted.
    for (auto* g : engine::SceneManager::Persistent().GetRootGameObjects())
        roots += g->name() == "AppCommon" && !g->IsDestroyed();
    EXPECT_EQ(roots, 1);
}

TEST(Attributes, TheRegistryAnswersInOrderOfDefinition) {
    using Brinwick::AttributeType;
    // Turns a result into its names, so that both content and order are compared.
    auto names = [](const std::vector<const Brinwick::TypeInfo*>& list) {
        std::vector<std::string> out;
        for (auto* t : list) out.push_back(t->name);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Brinwick::Util::GetTypeList(AttributeType::DefaultComponent)),
              (V{"CloudHelper", "SceneChanger", "SoundManager", "TimeManager"}));
    EXPECT_EQ(names(Brinwick::Util::GetTypeList(AttributeType::DebugMenu)),
              (V{"ScenarioData", "BrinwickSettings", "ItemData.Has"}));
    // The second argument narrows the list to one group; Advanced and Standard together make up
    // the unfiltered list above.
    EXPECT_EQ(names(Brinwick::Util::GetTypeList(AttributeType::DebugMenu, "Advanced")),
              (V{"BrinwickSettings", "ItemData.Has"}));
    EXPECT_EQ(names(Brinwick::Util::GetTypeList(AttributeType::DebugMenu, "Standard")), V{"ScenarioData"});
    // Derived labels are Brinwick labels; members are not classes.
    EXPECT_EQ(names(Brinwick::Util::GetTypeList(AttributeType::Brinwick)),
              (V{"ScenarioData", "BrinwickSettings", "ItemData.Has"}));
    EXPECT_EQ(names(Brinwick::Util::GetTypeList(AttributeType::DataRange)),
              (V{"ItemData.Has", "ItemData.HasBought", "ItemData.HasSold", "ItemData.Collection"}));

    struct Case {
        const char* member;
        AttributeType type;
        bool has;
    };
    // The pairs ask for labels a member has and for ones it lacks; an unknown name such as Nobody
    // answers false and is no error.
    const Case cases[] = {
        {"AppConfig.IsRelease", AttributeType::Hide, true},
        {"AppConfig.IsRelease", AttributeType::Title, false},
        {"BrinwickSettings.言語", AttributeType::ArrayValue, true},
        {"BrinwickSettings.言語", AttributeType::Brinwick, true},
        {"BrinwickSettings.BGM", AttributeType::Title, true},
        {"BrinwickSettings", AttributeType::DebugMenu, true},
        {"TimeManager", AttributeType::DebugMenu, false},
        {"Nobody", AttributeType::Hide, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Brinwick::Attributes::Has(c.member, c.type), c.has) << c.member;
    // This member does carry Hide, as the first case shows, yet asking without a type answers
    // false.
    EXPECT_FALSE(Brinwick::Attributes::Has(Brinwick::Attributes::Find("AppConfig.IsRelease"), std::nullopt));
    // The cast selects the overload that takes a type record; a null record has no labels.
    EXPECT_FALSE(
        Brinwick::Attributes::Has(static_cast<const Brinwick::TypeInfo*>(nullptr), AttributeType::Hide));
    // Labels are read by index here, so their order within a definition counts as well.
    EXPECT_EQ(Brinwick::Attributes::Find("BrinwickSettings.SE")->attributes.at(0).value, "SE ON/OFF");
    EXPECT_EQ(Brinwick::Attributes::Find("BrinwickSettings")->attributes.at(1).value, "アプリ設定");
}

}  // namespace
