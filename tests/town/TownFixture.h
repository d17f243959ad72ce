#pragma once
// The town as a player meets it: the shipped master data, the scene file スラム with its prefabs, the
// persistent root with its default components, a headless screen that takes taps by object path, and
// in-memory preferences with a fake wall clock. Every test starts from a fresh save.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppCommon.h"
#include "app/BrinwickSettings.h"
#include "app/BrinwickTime.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Tappable.h"
#include "platform/ui/UiSystem.h"
#include "state/DroneTimers.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "town/TalkFukidasi.h"
#include "town/TalkSet.h"
#include "town/TownScene.h"

class TownTest : public ::testing::Test {
  protected:
    static constexpr const char* kRoot = "スラム";

    static void SetUpTestSuite() {
        if (auto err = SlumUtil::Load()) FAIL() << err->Text();
    }

    void SetUp() override {
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        BrinwickSettings::Set言語("日本語");
        DropCaches();
        logs.clear();
        oldSink = engine::SetLogSink([this](engine::LogLevel level, std::string_view m) {
            logs.push_back(std::string(level == engine::LogLevel::Warning ? "W " : level == engine::LogLevel::Error ? "E " : "I ") +
                           std::string(m));
        });
        engine::SetAudio(engine::AudioSystem::MakeSilent());
        AppCommon::Initialize();
        driver.Step(8);
    }

    void TearDown() override {
        Brinwick::Time::Play(false);
        engine::SetLogSink(oldSink);
    }

    static void DropCaches() {
        ScenarioData::Reset();
        GameState::Reset();
        SlumText::Reset();
        ItemData::ClearCache();
        RecordSheets::ClearCache();
        MapState::Reset();
        MoveState::ResetSpeed();
        MoveState::SetDirection();
    }

    // Starts again from an empty save (the town is loaded anew by OpenTown).
    static void FreshSave() {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        DropCaches();
    }

    // A save in the middle of the story: the scenarios to read next and those already read (every main
    // scenario before the first next one counts as read).
    static void AtStory(const std::vector<std::string>& next, const std::vector<std::string>& read = {}) {
        SaveData::Save<SaveData::StringList>("SC:IDs", next);
        for (const auto& id : read) ScenarioData::HasRead::Set(id, true);
        DropCaches();
    }

    // The picture books due now read, as a save looks once the player has read them (the town would
    // turn the page into the book otherwise).
    static void ReadPendingBooks() {
        for (int guard = 0; guard < 16 && ScenarioData::NextScene() != "スラム"; ++guard) {
            ScenarioData::SetEhon();
            if (!ScenarioData::reading) return;
            ScenarioData::EndReading();
        }
    }

    // The opening picture book read, as a save looks after the first launch.
    static void ReadOpeningBook() {
        ScenarioData::SetEhon();
        ScenarioData::EndReading();
    }

    // Loads the town and runs until its start-up has rebuilt the screen.
    TownScene* OpenTown() {
        driver.LoadScene(kRoot);
        EXPECT_TRUE(driver.StepUntil([] { return TownScene::Instance() && TownScene::Instance()->started(); }, 10));
        return TownScene::Instance();
    }

    // Riding from the bicycle shop to the café in chapter two with Kolibe (the drones fly), nothing of
    // the story due on the road.
    TownScene* RideToTheCafeInChapterTwo() {
        AtStory({"2章-3"});
        ReadPendingBooks();
        DroneTimers::SkipReset();
        DroneTimers::FeverReset();
        MapState::GoShop(店舗::カフェ, MoveState::Address(店舗::自転車屋));
        DropCaches();
        auto* town = OpenTown();
        driver.Advance(2);
        ReadSkit();
        EXPECT_TRUE(MapState::IsMoving());
        return town;
    }

    static std::string Path(std::string_view rel) { return std::string(kRoot) + "/" + std::string(rel); }
    static engine::GameObject* Find(std::string_view rel) { return engine::HeadlessDriver::Find(Path(rel)); }
    bool Tap(std::string_view rel) {
        const bool ok = driver.Tap(Path(rel));
        driver.Step();
        return ok;
    }

    // A player's tap now reaches the object at `rel` (shown, on top where it is tapped, taking input).
    static bool Tappable(std::string_view rel) {
        const std::string path = Path(rel);
        for (const auto& t : engine::ui::TappableTargets())
            if (t.path == path) return true;
        return false;
    }

    TalkSet* talk() const { return TownScene::Instance()->talk(); }

    // Taps the next button until the skit has run out (or `maxTaps`); answers the taps made.
    // The item dialog ("GetResult", "SellResult") open now, or null.
    static engine::GameObject* OpenResultDialog() {
        for (const char* name : {"GetResult", "SellResult"})
            if (engine::GameObject* g = Find(std::string("UI/Overlay/") + name); g && g->activeInHierarchy()) return g;
        return nullptr;
    }

    int ReadSkit(int maxTaps = 80) {
        int taps = 0;
        for (int i = 0; i < 2000 && taps < maxTaps; ++i) {
            // A result dialog the talk opened is closed as a player closes it.
            if (engine::GameObject* result = OpenResultDialog()) {
                driver.Advance(0.6);
                Tap(std::string("UI/Overlay/") + result->name() + "/Frame/とじるボタン");
                driver.Advance(0.3);
                continue;
            }
            if (!talk()->playing() && talk()->queue().empty()) break;
            if (talk()->nextInteractable()) {
                Tap("UI/Talk/TapScreen");
                ++taps;
            } else if (!CloseOpenDialog()) {
                driver.Step();
            }
        }
        driver.Advance(1);
        // The trade's result dialog opens after the last row; closing it ends the talk.
        if (OpenResultDialog() && taps < maxTaps) return taps + 1 + ReadSkit(maxTaps - taps - 1);
        return taps;
    }

    // Taps the close button of an open dialog of the town, as a player reading a result would; false
    // when none is open.
    bool CloseOpenDialog() {
        auto* overlays = Find("UI/Overlay");
        if (!overlays) return false;
        for (int i = 0; i < overlays->childCount(); ++i) {
            auto* o = overlays->GetChild(i);
            if (!o->activeSelf()) continue;
            for (const char* name : {"とじるボタン", "CloseButton"}) {
                auto* b = o->FindDeep(name, false);
                if (b && b->activeInHierarchy()) {
                    driver.Advance(0.6);  // the dialog's contents come in first
                    driver.Tap(b->Path());
                    driver.Step();
                    return true;
                }
            }
        }
        return false;
    }

    // The texts of every balloon now open.
    static std::vector<std::string> OpenBalloons() {
        std::vector<std::string> out;
        auto* root = engine::HeadlessDriver::Find(kRoot);
        if (!root)
            return out;
        for (auto* b : root->GetComponentsInChildren<TalkFukidasi>(false))
            if (b->isActive()) out.push_back(b->text());
        return out;
    }

    bool Logged(std::string_view part) const {
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Drawing tests give a device that draws; every other test runs on the headless one.
    static inline std::function<std::unique_ptr<engine::RenderDevice>()> makeDevice;
    static std::unique_ptr<engine::RenderDevice> MakeDevice() {
        if (makeDevice)
            if (auto d = makeDevice()) return d;
        return engine::MakeHeadlessRenderDevice();
    }

    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device = MakeDevice();
    engine::ui::ScopedUi ui{*device};
    std::vector<std::string> logs;
    engine::LogSink oldSink;
};
