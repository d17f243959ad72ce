#pragma once
// The bench of the shelf, the books and the notebook tests: the shipped master data, in-memory
// preferences, the headless UI and the game's components, and one overlay canvas in a scene of its own
// for the prefab under test. Taps go through the real input path (HeadlessDriver::Tap).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "app/SpeedManager.h"
#include "game_registry.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "views/OnClickHandler.h"
#include "views/UIView.h"

#include "support/ShippedMasterData.h"

namespace books {

using engine::GameObject;

class BooksTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testsupport::InstallShippedMasterData(); }
    static void TearDownTestSuite() { testsupport::RemoveShippedMasterData(); }

    BooksTest() : device(engine::MakeHeadlessRenderDevice()), ui(*device) {
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        SpeedManager::Init();
        OnClickHandler::BackButtonList.clear();
        BrinwickSettings::Set言語("日本語");
        DropCaches();
        scene = engine::SceneManager::CreateScene("BooksTest");
        engine::SceneManager::SetActiveScene(scene);
        auto root = GameObject::CreateDetached("Canvas");
        root->transform().anchorMin = {0, 0};
        root->transform().anchorMax = {1, 1};
        root->AddComponent<engine::ui::Canvas>();
        root->AddComponent<engine::ui::GraphicRaycaster>();
        canvas = scene->AddRoot(std::move(root));
    }
    ~BooksTest() override {
        SpeedManager::Init();
        OnClickHandler::BackButtonList.clear();
    }

    // The scenario progression at these next ids; the caches derived from it are dropped.
    static void Ids(const std::vector<std::string>& ids) {
        SaveData::Save<SaveData::StringList>("SC:IDs", ids);
        DropCaches();
    }
    static void DropCaches() {
        ScenarioData::Reset();
        GameState::Reset();
        SlumText::Reset();
        ItemData::ClearCache();
        RecordSheets::ClearCache();
    }

    GameObject* Instantiate(const std::string& prefab) {
        std::string error;
        GameObject* g = engine::InstantiatePrefab(prefab, canvas, &error);
        EXPECT_NE(g, nullptr) << error;
        return g;
    }
    // Taps the object at `path` below the canvas and lets the tap arrive.
    void Tap(const std::string& path) {
        ASSERT_TRUE(driver.Tap("Canvas/" + path)) << "no active object Canvas/" << path;
        driver.Step(2);
    }
    static bool Active(GameObject* root, const std::string& path) {
        GameObject* g = root->Find(path);
        return g && g->activeInHierarchy();
    }

    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device;
    engine::ui::ScopedUi ui;
    engine::Scene* scene = nullptr;
    GameObject* canvas = nullptr;
};

}  // namespace books
