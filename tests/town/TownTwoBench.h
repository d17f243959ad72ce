#pragma once
// The town II test bench: the shipped master data, the headless engine with the UI, the game's
// components, and a small stand-in controller that judges trades by the town's rules and commits them
// when the test ends the purchase talk, as the conversation runner does.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "app/SpeedManager.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "state/TimeManager.h"
#include "story/BuyRules.h"
#include "story/ScenarioData.h"
#include "story/SellRules.h"
#include "text/SlumText.h"
#include "town/TownTrades.h"
#include "views/OnClickHandler.h"
#include "views/UIView.h"

namespace towntwo {

// Stands in for the town controller: the judgements of the trades, the talk that follows an accepted
// one (ended by the test), and a log of every call.
class TestTown : public engine::ComponentT<TestTown>, public TownTrades {
  public:
    std::vector<std::string> calls;
    std::vector<TownRefusal> refusals;  // what the player was told
    std::optional<std::pair<bool, std::string>> talk;  // (buy, item) of the running trade talk
    float speed = 0;
    bool fever = false;

    bool OnBought(std::string_view item, int price) override {
        calls.push_back("OnBought " + std::string(item) + " " + std::to_string(price));
        if (talk) return false;
        if (auto refusal = BuyRules::Judge(item, price)) {
            refusals.push_back(*refusal);
            return false;
        }
        talk = {true, std::string(item)};
        return true;
    }
    bool OnSelected(std::optional<std::string> item) override {
        calls.push_back("OnSelected " + item.value_or("none"));
        if (!item) return false;
        if (auto refusal = SellRules::Judge(*item, MapState::目的地())) {
            refusals.push_back(*refusal);
            return false;
        }
        return true;
    }
    void OnSelectedOnRoad(std::string_view item) override { calls.push_back("OnSelectedOnRoad " + std::string(item)); }
    void OnSold(std::string_view item) override {
        calls.push_back("OnSold " + std::string(item));
        if (!talk) talk = {false, std::string(item)};
    }
    void OnShopArrived() override { calls.push_back("OnShopArrived"); }
    void Arrive(bool talk_) override { calls.push_back(std::string("Arrive ") + (talk_ ? "true" : "false")); }
    void OnFeverModeEnd() override { calls.push_back("OnFeverModeEnd"); }
    void OnScavengeEnd() override { calls.push_back("OnScavengeEnd"); }
    void ShowGetDialog() override { calls.push_back("ShowGetDialog"); }
    float runSpeed() const override { return speed; }
    bool isFeverMode() const override { return fever; }

    // The end of the trade talk: the conversation runner commits the trade here.
    void EndTalk() {
        if (!talk) return;
        ItemData::Transaction(talk->first, talk->second);
        talk.reset();
    }
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
};

inline void LoadShippedMasterData() {
    static bool loaded = false;
    if (loaded) return;
    auto err = SlumUtil::Load(SlumUtil::DefaultMasterDataDir());
    ASSERT_FALSE(err) << err->Text();
    loaded = true;
}

class TownTwoTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { LoadShippedMasterData(); }

    TownTwoTest() : device(engine::MakeHeadlessRenderDevice()), ui(*device) {
        // Music and effects play into the silent output, as in a headless run.
        engine::SetAudio(engine::AudioSystem::MakeSilent());
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        engine::RegisterComponent<TestTown>("TestTown");
        SpeedManager::Init();
        Brinwick::Event::OnUserAction.Clear();
        OnClickHandler::BackButtonList.clear();
        UIView::ResetNoForTests();
        BrinwickSettings::Set言語("日本語");
        DropCaches();
        canvas = engine::GameObject::Create("Town");
        auto* c = canvas->AddComponent<engine::ui::Canvas>();
        c->sortingOrder = 0;
        canvas->AddComponent<engine::ui::GraphicRaycaster>();
        town = canvas->AddComponent<TestTown>();
        // The game clock and the real clock advance as in the game (rides, timers, stock).
        canvas->AddComponent<TimeManager>();
    }

    ~TownTwoTest() override { engine::SetAudio(nullptr); }

    static void DropCaches() {
        ScenarioData::Reset();
        GameState::Reset();
        SlumText::Reset();
        ItemData::ClearCache();
        RecordSheets::ClearCache();
    }

    // The scenario ids of a save in progress (their chapter follows from them).
    static void Ids(const std::vector<std::string>& ids) {
        SaveData::Save<SaveData::StringList>("SC:IDs", ids);
        DropCaches();
    }
    // The bicycle stands at `shop`.
    static void AtShop(店舗 shop) {
        MapState::Set目的地(shop);
        MapState::Arrive(shop);
        DropCaches();
    }

    engine::GameObject* Prefab(std::string_view name, engine::GameObject* parent = nullptr) {
        std::string error;
        engine::GameObject* g = engine::InstantiatePrefab(name, parent ? parent : canvas, &error);
        EXPECT_NE(g, nullptr) << error;
        return g;
    }
    std::string PathOf(const engine::GameObject* g) const { return g->Path(); }

    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device;
    engine::ui::ScopedUi ui;
    engine::GameObject* canvas = nullptr;
    TestTown* town = nullptr;
};

}  // namespace towntwo
