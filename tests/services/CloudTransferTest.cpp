// Moving a game to another device through the real game code and the real server process: the upload,
// its code, the download on a second device (another preferences store), and what happens without a server.
#include <gtest/gtest.h>

#include <chrono>

#include "app/BrinwickDataIF.h"
#include "app/BrinwickSettings.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/cloud/CloudStore.h"
#include "platform/net/Http.h"
#include "platform/prefs/SqlitePreferences.h"
#include "services/CloudHelper.h"
#include "state/SaveData.h"
#include "state/SaveDataIF.h"
#include "support/ServerProcess.h"

namespace {

using Db = ServerProcess::Db;

class CloudTransfer : public ::testing::TestWithParam<Db> {
  protected:
    void SetUp() override {
        if (GetParam() == Db::Postgres && ServerProcess::PostgresCluster().empty())
            GTEST_SKIP() << "no PostgreSQL cluster (SLUMRIDE_TEST_PG)";
        server = std::make_unique<ServerProcess>(ServerProcess::Options{.db = GetParam()});
        ASSERT_TRUE(server->Start()) << server->Error();
        Brinwick::DataIF::SetSaveData(std::make_unique<SaveDataIF>());
        owner = engine::GameObject::Create("CloudTestOwner");
    }
    void TearDown() override {
        Brinwick::DataIF::SetSaveData(nullptr);
        CloudHelper::SetServer(std::nullopt);
        engine::SetCloud(nullptr);
    }

    // A device is its own preferences store; the cloud service starts on it as at a launch.
    void UseDevice(const std::string& name, std::optional<std::string> url = std::nullopt) {
        engine::SetPrefs(engine::MakeSqlitePreferences(server->Dir() / (name + "-prefs.sqlite")));
        CloudHelper::SetServer(url ? *url : server->Url());
        CloudHelper::Init();
    }

    // Steps frames until `done`; network answers arrive in real time, so frames wait briefly for them.
    void RunUntil(engine::Task task, const bool& done, double seconds = 20) {
        engine::StartTask(owner, std::move(task));
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done && std::chrono::steady_clock::now() < end) {
            driver.Step();
            if (!done) engine::WaitForHttp(0.05);
        }
        ASSERT_TRUE(done) << "the operation did not finish";
    }
    CloudHelper::SaveResult Upload() {
        CloudHelper::SaveResult result;
        bool done = false;
        RunUntil(CloudHelper::Save([&](CloudHelper::SaveResult r) { result = r, done = true; }), done);
        return result;
    }
    bool Download(const std::string& code) {
        bool found = false, done = false;
        RunUntil(CloudHelper::Load(code, [&](bool ok) { found = ok, done = true; }), done);
        return found;
    }
    std::string CodeCount() {
        return server->Query("SELECT count(*) FROM documents WHERE collection = 'SaveKeyList'");
    }
    std::string CloudSave() {
        // One line per field: its name, '=', its tagged JSON.
        return server->Query(
            "SELECT field || '=' || value FROM document_fields WHERE collection = 'Debug' AND id = '" +
            engine::Cloud().UserId() + "' ORDER BY field");
    }

    engine::HeadlessDriver driver;
    std::unique_ptr<ServerProcess> server;
    engine::GameObject* owner = nullptr;
};

TEST_P(CloudTransfer, TheFirstUploadCreatesOneCodeAndLaterUploadsReuseIt) {
    UseDevice("old");
    SaveData::Save("Z:周回", 2);
    auto first = Upload();
    ASSERT_TRUE(first.code) << "upload failed";
    EXPECT_EQ(first.code->size(), 20u);
    EXPECT_FALSE(first.savedTime.value_or("").empty());
    EXPECT_EQ(CloudHelper::saveKey(), *first.code);
    EXPECT_EQ(CodeCount(), "1");

    SaveData::Save("Z:周回", 3);
    auto second = Upload();
    EXPECT_EQ(second.code, first.code);
    EXPECT_EQ(CodeCount(), "1");
    EXPECT_NE(CloudSave().find(R"x("Z:周回(i)":["i",3])x"), std::string::npos) << CloudSave();
}

TEST_P(CloudTransfer, AKeyRemovedLocallyIsGoneFromTheCloudAfterTheNextUpload) {
    UseDevice("old");
    SaveData::Save("Z:残る", 1);
    SaveData::Save("Z:消える", 1);
    ASSERT_TRUE(Upload().code);
    EXPECT_NE(CloudSave().find("Z:消える"), std::string::npos);
    SaveData::Remove("Z:消える");
    ASSERT_TRUE(Upload().code);
    EXPECT_EQ(CloudSave().find("Z:消える"), std::string::npos) << CloudSave();
    EXPECT_NE(CloudSave().find("Z:残る"), std::string::npos);
    EXPECT_NE(CloudSave().find("DeviceInfo"), std::string::npos) << "other fields stay";
}

TEST_P(CloudTransfer, ASecondDeviceTakesTheSaveAndLanguageButKeepsItsSoundSwitches) {
    UseDevice("old");
    SaveData::Save("Z:周回", 7);
    SaveData::Save("Z:名前", std::string("コリベ"));
    BrinwickSettings::Set言語("英語");
    BrinwickSettings::SetBGM(false);
    BrinwickSettings::SetSE(false);
    const auto code = Upload().code;
    ASSERT_TRUE(code);

    UseDevice("new");
    BrinwickSettings::Set言語("日本語");
    BrinwickSettings::SetBGM(true);
    BrinwickSettings::SetSE(true);
    SaveData::Save("Z:ここだけ", 1);
    EXPECT_FALSE(Download(" " + *code + " ")) << "codes are used as typed";
    EXPECT_FALSE(Download(""));
    EXPECT_FALSE(Download("AAAAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(SaveData::Load<int>("Z:周回"), 0) << "a failed download changes nothing";

    ASSERT_TRUE(Download(*code));
    EXPECT_EQ(SaveData::Load<int>("Z:周回"), 7);
    EXPECT_EQ(SaveData::Load<std::string>("Z:名前"), "コリベ");
    EXPECT_EQ(SaveData::Load<int>("Z:ここだけ"), 1) << "entries only this device has stay";
    EXPECT_EQ(BrinwickSettings::言語(), "英語");
    EXPECT_TRUE(BrinwickSettings::BGM());
    EXPECT_TRUE(BrinwickSettings::SE());
    EXPECT_EQ(CloudHelper::saveKey(), "") << "the new device has no code of its own yet";
}

TEST_P(CloudTransfer, TheSignInSurvivesARestartOfTheGame) {
    UseDevice("old");
    ASSERT_TRUE(Upload().code);
    const std::string uid = engine::Cloud().UserId();
    engine::SetCloud(nullptr);
    UseDevice("old");  // a new launch on the same device
    ASSERT_TRUE(Upload().code);
    EXPECT_EQ(engine::Cloud().UserId(), uid);
    EXPECT_EQ(server->Query("SELECT count(*) FROM users"), "1");
}

TEST_P(CloudTransfer, WithoutAServerEveryOperationFailsPromptlyAndNothingChanges) {
    server->Kill9();
    UseDevice("old", server->Url());  // nobody listens there now
    SaveData::Save("Z:周回", 4);
    const auto start = std::chrono::steady_clock::now();
    auto result = Upload();
    EXPECT_FALSE(result.code);
    EXPECT_FALSE(result.savedTime);
    EXPECT_FALSE(Download("AAAAAAAAAAAAAAAAAAAA"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(SaveData::Load<int>("Z:周回"), 4);
    EXPECT_EQ(CloudHelper::saveKey(), "");
}

TEST_P(CloudTransfer, TapEventsAreQueuedBoundedAndSentInBatches) {
    UseDevice("old");
    auto* service = engine::GameObject::Create("Service");
    service->AddComponent<CloudHelper>();  // signs in behind the first frames
    for (int i = 0; i < 250; ++i) CloudHelper::SendEvent("UserAction", "Tap", "Button" + std::to_string(i));
    EXPECT_EQ(CloudHelper::QueuedEvents(), CloudHelper::kMaxQueuedEvents) << "the oldest are dropped";
    CloudHelper::SendEvent("ScenarioEnd", "ScenarioKL", 3);
    bool sent = false;
    auto count = [&] { return server->Query("SELECT count(*) FROM events"); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sent && std::chrono::steady_clock::now() < end) {
        driver.Step();
        engine::WaitForHttp(0.02);
        sent = CloudHelper::QueuedEvents() == 0 && count() == "200";
    }
    EXPECT_TRUE(sent) << count();
    EXPECT_EQ(server->Query("SELECT count(*) FROM events WHERE value = 'Button50'"), "0");
    EXPECT_EQ(server->Query("SELECT count(*) FROM events WHERE value = 'Button51'"), "1");
    EXPECT_EQ(server->Query("SELECT value FROM events WHERE name = 'ScenarioEnd'"), "3");
}

INSTANTIATE_TEST_SUITE_P(Db, CloudTransfer, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return std::string(DbName(info.param)); });

}  // namespace
