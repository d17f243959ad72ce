#pragma once
// The title, the picture book and the ending as the game runs them: the shipped scene files and master
// data on the headless driver (in-memory preferences, fake wall clock, fixed frames), the application
// root with its services, silent audio, and small stand-in pages instead of the drawn picture book.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/AppCommon.h"
#include "app/AppConfig.h"
#include "app/BrinwickSettings.h"
#include "app/BrinwickTime.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"
#include "scenes/EhonPages.h"
#include "scenes/EhonScene.h"
#include "scenes/EndingScreen.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/RecordSheets.h"
#include "state/RecordStore.h"
#include "state/SaveData.h"
#include "text/SlumText.h"
#include "story/ScenarioData.h"
#include "transitions/SceneChanger.h"

namespace scenes_test {

// Every page the art defines, as a 16×9 picture: the book's rules, not its drawing, are under test.
inline std::set<std::string> PageNames() {
    static const std::set<std::string> names = [] {
        std::ifstream in(engine::AssetPath("art/ehon.json"));
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        std::set<std::string> out;
        std::regex key(R"re("((?:シナリオ|IF-)[^"]*)": \{"size")re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it)
            out.insert((*it)[1]);
        return out;
    }();
    return names;
}

// Closed, the stand-in pages wait on the loading thread: a test sees the game while the pages load.
inline std::atomic<bool> gateOpen{true};

inline bool SmallPages(const engine::art::EmojiSource&, engine::art::DrawnArt& out, std::string&) {
    while (!gateOpen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const std::string& name : PageNames()) {
        engine::art::ArtSprite s;
        s.name = name;
        s.picture = engine::Image(16, 9);
        out.sprites.push_back(std::move(s));
    }
    out.atlas = engine::art::PackAtlas(out.sprites, 256, 1);
    return true;
}

}  // namespace scenes_test

class ScenesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto error = SlumUtil::Load();
        ASSERT_FALSE(error.has_value()) << error->Text();
    }

    void SetUp() override {
        engine::SetAudio(engine::AudioSystem::MakeSilent());
        BrinwickSettings::Set言語("日本語");
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        EhonPages::ResetForTests();
        EhonPages::SetSource(&scenes_test::SmallPages);
        EndingScreen::IsActive = false;
        EhonScene::isOpened = false;
        ScenarioData::Reset();
        SlumUtil::Install();
        AppCommon::Initialize();
        ASSERT_TRUE(driver.StepUntil([] { return AppCommon::isInitialized(); }, 5));
        LoadPages();
    }

    // The pages load on their own thread, in real time: frames run until they are in (or until a few
    // seconds of real time have gone by).
    bool StepUntilLoaded(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) driver.Step();
        return done();
    }
    void LoadPages() {
        EhonPages::Init();
        ASSERT_TRUE(StepUntilLoaded([] { return EhonPages::IsLoaded(); }));
    }

    void TearDown() override {
        AppCommon::ResetForTests();
        scenes_test::gateOpen = true;
        EhonPages::ResetForTests();
        EhonPages::SetSource(nullptr);
        SlumUtil::Teardown();
        Brinwick::Time::Play(false);
        engine::SetAudio(nullptr);
    }

    // A save at these next scenarios (every main scenario before them counts as read).
    static void AtStory(const std::vector<std::string>& next) {
        SaveData::Save<SaveData::StringList>("SC:IDs", next);
        ScenarioData::Reset();
        GameState::Reset();
        SlumText::Reset();
        ItemData::ClearCache();
        RecordSheets::ClearCache();
        MapState::Reset();
    }

    static engine::Scene* Scene(std::string_view name) { return engine::SceneManager::GetSceneByName(name); }
    // Runs until the scene is the one shown and no transition covers it.
    bool ReachScene(std::string_view name, double seconds = 20) {
        return driver.StepUntil([name] { return Scene(name) && !SceneChanger::IsWaiting() && !SceneChanger::IsLoading(); },
                                seconds);
    }
    template <class T>
    static T* Find(std::string_view path) {
        engine::GameObject* g = engine::HeadlessDriver::Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }

    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device = engine::MakeHeadlessRenderDevice();
    engine::ui::ScopedUi ui{*device};
};
