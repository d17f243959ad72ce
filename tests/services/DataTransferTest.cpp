// The transfer screen from its scene file against the real server process: taps go through the input
// path, the cloud answers in real time, the screen's own waits run on the driver's clock.
#include <gtest/gtest.h>

#include <chrono>

#include "app/BrinwickDataIF.h"
#include "app/BrinwickSettings.h"
#include "app/BrinwickTime.h"
#include "game_registry.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/DeviceServices.h"
#include "platform/HeadlessDriver.h"
#include "platform/Preferences.h"
#include "platform/cloud/CloudStore.h"
#include "platform/net/Http.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/CloudHelper.h"
#include "services/DataTransfer.h"
#include "state/GameState.h"
#include "state/SaveData.h"
#include "state/SaveDataIF.h"
#include "story/ScenarioData.h"
#include "support/ServerProcess.h"
#include "support/ShippedMasterData.h"

namespace {

using engine::GameObject;

class DataTransferScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testsupport::InstallShippedMasterData(); }
    static void TearDownTestSuite() { testsupport::RemoveShippedMasterData(); }
    void SetUp() override {
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        server = std::make_unique<ServerProcess>();
        ASSERT_TRUE(server->Start()) << server->Error();
        Brinwick::DataIF::SetSaveData(std::make_unique<SaveDataIF>());
    }
    void TearDown() override {
        Brinwick::DataIF::SetSaveData(nullptr);
        CloudHelper::SetServer(std::nullopt);
        engine::SetCloud(nullptr);
        Brinwick::Time::Play(false);
    }

    // A device is its own preferences store; its game has progress worth carrying over.
    void UseDevice(const std::string& name, std::optional<std::string> url = std::nullopt) {
        engine::SetPrefs(engine::MakeSqlitePreferences(server->Dir() / (name + "-prefs.sqlite")));
        ScenarioData::Reset();
        GameState::Reset();
        GameState::SetBtSクリア済み(true);
        CloudHelper::SetServer(url ? *url : server->Url());
        CloudHelper::Init();
    }
    void Open() {
        ASSERT_NE(driver.LoadScene("DataTransfer"), nullptr);
        screen = engine::HeadlessDriver::Find("Canvas")->GetComponent<DataTransfer>();
        ASSERT_NE(screen, nullptr);
        driver.Advance(0.6);
        ASSERT_TRUE(Active("MainDialog"));
    }
    static bool Active(const std::string& path) {
        GameObject* g = engine::HeadlessDriver::Find("Canvas/" + path);
        return g && g->activeInHierarchy();
    }
    template <class T>
    static T* Get(const std::string& path) {
        GameObject* g = engine::HeadlessDriver::Find(path.empty() ? std::string("Canvas") : "Canvas/" + path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    void Tap(const std::string& path) { ASSERT_TRUE(driver.Tap("Canvas/" + path)) << path; }
    // Frames run until the screen is no longer busy; the server answers in real time meanwhile.
    void UntilIdle(double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (screen->busy() && std::chrono::steady_clock::now() < end) {
            driver.Step();
            engine::WaitForHttp(0.02);
        }
        ASSERT_FALSE(screen->busy()) << "the operation did not finish";
    }
    void ExpectIdleScreen(const std::string& button) {
        EXPECT_TRUE(Get<engine::ui::CanvasGroup>("")->blocksRaycasts) << "the screen takes taps again";
        EXPECT_TRUE(Get<engine::ui::Selectable>(button)->interactable);
        EXPECT_FALSE(Active(button + "/Processing"));
        EXPECT_FLOAT_EQ(Get<engine::ui::Text>(button + "/ButtonText")->color.a, 1.0f);
    }

    std::unique_ptr<engine::RenderDevice> device = engine::MakeHeadlessRenderDevice();
    engine::ui::ScopedUi ui{*device};
    engine::HeadlessDriver driver;
    std::unique_ptr<ServerProcess> server;
    DataTransfer* screen = nullptr;
};

TEST_F(DataTransferScreen, AnUploadShowsTheCodeAndATapOnItCopiesItWithAToast) {
    UseDevice("old");
    SaveData::Save("Z:周回", 2);
    Open();
    Tap("MainDialog/StartSaveButton");
    ASSERT_TRUE(screen->busy());
    EXPECT_TRUE(Active("MainDialog/StartSaveButton/Processing"));
    EXPECT_FALSE(Get<engine::ui::CanvasGroup>("")->blocksRaycasts) << "no taps while busy";
    EXPECT_FLOAT_EQ(Get<engine::ui::Text>("MainDialog/StartSaveButton/ButtonText")->color.a, 0.2f);
    UntilIdle();

    const std::string code = Get<engine::ui::Text>("SaveResultDialog/UserID/Code")->text;
    EXPECT_EQ(code, CloudHelper::saveKey());
    EXPECT_EQ(code.size(), 20u);
    EXPECT_FALSE(Get<engine::ui::Text>("SaveResultDialog/SavedTime")->text.empty());
    EXPECT_TRUE(Active("SaveResultDialog"));
    EXPECT_FALSE(Active("MainDialog"));
    EXPECT_FALSE(Active("ErrorDialogSave"));

    Tap("SaveResultDialog/UserID");
    EXPECT_EQ(engine::Device().ClipboardText(), code);
    driver.Advance(1.5);
    EXPECT_TRUE(Active("CopyToast"));
    driver.Advance(1.0);
    EXPECT_FALSE(Active("CopyToast")) << "the toast goes after about two seconds";
}

TEST_F(DataTransferScreen, ADownloadTakesOnlyTheCodeAsTypedAndABadOneShowsTheError) {
    UseDevice("old");
    SaveData::Save("Z:周回", 7);
    std::optional<std::string> code;
    bool uploaded = false;
    GameObject* owner = GameObject::Create("Uploader");
    engine::StartTask(owner, CloudHelper::Save([&](CloudHelper::SaveResult r) { code = r.code, uploaded = true; }));
    ASSERT_TRUE(driver.StepUntil([&] { engine::WaitForHttp(0.02); return uploaded; }, 20));
    ASSERT_TRUE(code);

    UseDevice("new");
    SaveData::Save("Z:周回", 1);
    Open();
    Tap("MainDialog/LoadDialogButton");
    driver.Advance(0.6);
    ASSERT_TRUE(Active("LoadDialog"));
    EXPECT_FALSE(Get<engine::ui::Selectable>("LoadDialog/StartLoadButton")->interactable) << "empty input";

    auto* input = Get<engine::ui::InputField>("LoadDialog/Input");
    for (const std::string& typed : {" " + *code + " ", std::string("AAAAAAAAAAAAAAAAAAAA")}) {
        input->SetText(typed);
        ASSERT_TRUE(Get<engine::ui::Selectable>("LoadDialog/StartLoadButton")->interactable);
        Tap("LoadDialog/StartLoadButton");
        UntilIdle();
        driver.Advance(0.6);
        EXPECT_TRUE(Active("LoadDialog/ErrorMessageOnLoad")) << typed;
        EXPECT_FALSE(Active("LoadResultDialog")) << typed;
        EXPECT_EQ(SaveData::Load<int>("Z:周回"), 1) << "the local save is unchanged";
        ExpectIdleScreen("LoadDialog/StartLoadButton");
    }

    input->SetText(*code);
    Tap("LoadDialog/StartLoadButton");
    EXPECT_FALSE(Active("LoadDialog/ErrorMessageOnLoad")) << "the old error goes at once";
    UntilIdle();
    EXPECT_TRUE(Active("LoadResultDialog"));
    EXPECT_FALSE(Active("LoadDialog"));
    EXPECT_FALSE(Active("MainDialog"));
    EXPECT_EQ(SaveData::Load<int>("Z:周回"), 7);
}

TEST_F(DataTransferScreen, WithoutAServerTheUploadShowsItsErrorPromptlyAndTheScreenGoesOn) {
    server->Kill9();
    UseDevice("old", server->Url());  // nobody listens there now
    Open();
    const auto start = std::chrono::steady_clock::now();
    Tap("MainDialog/StartSaveButton");
    UntilIdle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    driver.Advance(0.6);
    EXPECT_TRUE(Active("ErrorDialogSave"));
    EXPECT_FALSE(Active("SaveResultDialog"));
    EXPECT_EQ(CloudHelper::saveKey(), "");
    ExpectIdleScreen("MainDialog/StartSaveButton");

    Tap("ErrorDialogSave/CloseButton");
    driver.Advance(0.5);
    EXPECT_FALSE(Active("ErrorDialogSave"));
    EXPECT_TRUE(Active("MainDialog"));
}

TEST_F(DataTransferScreen, AFreshGameHasNothingToUpload) {
    engine::SetPrefs(engine::MakeSqlitePreferences(server->Dir() / "fresh-prefs.sqlite"));
    ScenarioData::Reset();
    GameState::Reset();
    Open();
    EXPECT_FALSE(Get<engine::ui::Selectable>("MainDialog/StartSaveButton")->interactable);
    EXPECT_TRUE(Get<engine::ui::Selectable>("MainDialog/LoadDialogButton")->interactable);
}

}  // namespace
