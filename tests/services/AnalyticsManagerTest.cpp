// The analytics rows and the device record, posted to the real server's analytics sheet.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "app/Analytics.h"
#include "game/SlumUtil.h"
#include "masterdata/GssDataHelper.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/net/Http.h"
#include "services/AnalyticsManager.h"
#include "services/CloudHelper.h"
#include "state/SaveData.h"
#include "support/ServerProcess.h"

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto at = s.find(sep, start);
        out.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

class AnalyticsManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << server.Error();
        GssDataHelper::SetEndpoint(server.Url("/gss"));
        AnalyticsManager::Install();
    }
    void TearDown() override {
        GssDataHelper::SetEndpoint(std::nullopt);
        Analytics::SetSink(nullptr);
        Analytics::SetRowSender(nullptr);
    }
    // The analytics sheet as the operators read it.
    std::string Sheet() {
        auto op = engine::HttpSend({.url = server.Url("/gss?ssID=slumride-analytics&sheet=001"),
                                    .headers = {{"Authorization", "Bearer operator-credential-for-tests"}}});
        EXPECT_TRUE(engine::HttpWait(*op, 20));
        return GssDataHelper::TrimDownload(op->Response().body, "");
    }
    // Runs frames until the posts have landed (they go out on the endpoint's own host object).
    void Settle(std::size_t lines) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && Split(Sheet(), '\n').size() < lines) {
            driver.Step();
            engine::WaitForHttp(0.02);
        }
    }

    engine::HeadlessDriver driver;
    ServerProcess server;
};

TEST_F(AnalyticsManagerTest, TheDeviceRecordIsMadeOnceWithTheResolutionHeightFirst) {
    engine::Prefs().SetString("InstallVersion", "0.0.9");
    const std::string info = AnalyticsManager::GetDeviceInfo();
    auto fields = Split(info, '\t');
    ASSERT_EQ(fields.size(), 5u) << info;
    EXPECT_TRUE(std::regex_match(
        fields[0], std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << fields[0];
    EXPECT_EQ(fields[3], "1080x1920");
    EXPECT_EQ(fields[4], "0.0.9");
    EXPECT_EQ(AnalyticsManager::GetDeviceInfo(), info);
    EXPECT_EQ(AnalyticsManager::GetUserID(), fields[0]);
    engine::Prefs().SetString(AnalyticsManager::DeviceInfoKey, "ABC/editor/debug\tL\tD\t1x2\t1");
    EXPECT_EQ(AnalyticsManager::GetUserID(), "ABC");
}

TEST_F(AnalyticsManagerTest, EachEventPostsOneRowWithTheSaveAndOnlyEventsWithAParameterReachTheEventLog) {
    SaveData::Save("Z:周回", 2);
    const auto queued = CloudHelper::QueuedEvents();
    SlumUtil::SendAnalyticsEvent("ログイン");
    Settle(2);
    EXPECT_EQ(CloudHelper::QueuedEvents(), queued) << "a row without a parameter goes to the sheet only";
    SlumUtil::SendAnalyticsEvent("FunnelStep", "Step", "1章-1");
    Settle(3);
    EXPECT_EQ(CloudHelper::QueuedEvents(), queued + 1);

    auto lines = Split(Sheet(), '\n');
    ASSERT_EQ(lines.size(), 3u) << Sheet();
    EXPECT_EQ(lines[0],
              "001\tタイムスタンプ\tユーザーID\tOS\t端末\t解像度\t起動バージョン\t現バージョン\tメモリ使用量"
              "\tイベント名"
              "\tイベント情報1\tイベント情報2\tセーブデータ");
    auto login = Split(lines[1], '\t');
    ASSERT_GE(login.size(), 13u) << lines[1];
    EXPECT_TRUE(std::regex_match(login[1], std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)"))) << login[1];
    EXPECT_EQ(login[2], AnalyticsManager::GetUserID());
    EXPECT_EQ(login[9], "ログイン");
    EXPECT_EQ(login[10], "");
    EXPECT_NE(lines[1].find("Z:周回(i)=2"), std::string::npos) << lines[1];
    EXPECT_EQ(Split(lines[2], '\t')[11], "1章-1");
}

TEST_F(AnalyticsManagerTest, NothingIsSentWhileAnAutomatedTestRuns) {
    auto* scene = engine::SceneManager::CreateScene("Test");
    scene->AddRoot(engine::GameObject::CreateDetached("AutoTestRunner"));
    const auto queued = CloudHelper::QueuedEvents();
    SlumUtil::SendAnalyticsEvent("FunnelStep", "Step", "1章-1");
    driver.Step(10);
    EXPECT_EQ(CloudHelper::QueuedEvents(), queued);
    EXPECT_EQ(Sheet(), "");
}

}  // namespace
