/*
 * Exercises SlumUtil's static helpers and its event hooks: tuning numbers, tap sounds, analytics,
 * share address, master data loading and delayed sounds. The fixture puts recorders in place of
 * the sound player, the analytics sink and the row sender, then installs the hooks, so an event
 * raised by a test ends up in vectors that it can compare. All of these settings are process-wide,
 * so TearDown and the tests themselves put back what they changed. The last test uses the sound
 * fixture instead and lets taps reach a real SoundManager.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Analytics.h"
#include "app/AppCommon.h"
#include "app/AppConfig.h"
#include "app/BrinwickDataIF.h"
#include "app/BrinwickEvent.h"
#include "fixtures/records/RecordsFixture.h"
#include "game/SlumUtil.h"
#include "masterdata/BrinwickGss.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssScratch.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "services/AnalyticsRecorder.h"
#include "sound/SoundEffect.h"
#include "sound/SoundManager.h"
#include "sound/SoundTestFixture.h"
#include "state/ScavengeState.h"

namespace {

// A component that only carries the notebook menu's registered name.
struct FakeMenu : engine::ComponentT<FakeMenu> {
    std::string_view TypeName() const override { return "Menu"; }
};

// Adds the recorders to the records fixture, whose SetUp has to run first because the tests need
// its master data and save data.
struct SlumUtilTest : RecordsTest {
    std::vector<std::string> played;
    // The sounds that exist for the fake player. Any other name makes it return false and leaves
    // nothing in `played`.
    std::vector<std::string> sounds = {"キャンセルボタン", "ボタン押下", "ボタン押下_紙",
                                       "ボタン押下_ドローン", "花屋ボタンタップ"};
    // Not owned: the sink set in SetUp holds the recorder, so this pointer is valid only until
    // TearDown replaces the sink.
    AnalyticsRecorder* events = nullptr;
    std::vector<std::pair<std::vector<std::string>, std::string>> rows;

    void SetUp() override {
        RecordsTest::SetUp();
        SlumUtil::SetSoundPlayer([this](std::string_view s) {
            if (std::find(sounds.begin(), sounds.end(), s) == sounds.end()) return false;
            played.emplace_back(s);
            return true;
        });
        auto rec = std::make_unique<AnalyticsRecorder>();
        events = rec.get();
        Analytics::SetSink(std::move(rec));
        SlumUtil::SetAnalyticsRowSender([this](const std::vector<std::string>& r, const std::string& ssid) {
            rows.emplace_back(r, ssid);
        });
        // Comes after the recorders are set, so whatever the hooks send from here on is captured.
        SlumUtil::Install();
    }
    // The lambdas set in SetUp capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override {
        SlumUtil::Teardown();
        SlumUtil::SetSoundPlayer(nullptr);
        SlumUtil::SetAnalyticsRowSender(nullptr);
        Analytics::SetSink(nullptr);
        Brinwick::DataIF::SetSaveData(nullptr);
    }
    // Raises the event rather than calling SlumUtil::OnClick, so the tap is heard only while
    // Install's subscription is in place.
    void Tap(engine::GameObject* g, const char* interactable = "True") {
        Brinwick::Event::OnUserAction.Raise("Tap", g, interactable);
    }
};

}  // namespace

TEST_F(SlumUtilTest, TuningNumbersFromMasterDataAndTheirError) {
    EXPECT_DOUBLE_EQ(SlumUtil::MasterData("売却レート", "A"), 1.5);
    EXPECT_DOUBLE_EQ(SlumUtil::MasterData("距離", "ゴミ山"), 100);
    std::vector<std::string> errors;
    // Keeps the previous sink so it can be moved back as soon as the two failing lookups are done.
    auto old = engine::SetLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    // The type exists here but the key does not; in the next lookup the type is unknown. Both give
    // 0 and one error naming type and key.
    EXPECT_DOUBLE_EQ(SlumUtil::MasterData("距離", "月"), 0);
    EXPECT_DOUBLE_EQ(SlumUtil::MasterData("重さ", "A"), 0);
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(errors, (std::vector<std::string>{"SlumUtil.MasterData type=距離 key=月",
                                                "SlumUtil.MasterData type=重さ key=A"}));
}

TEST_F(SlumUtilTest, TapsPlayTheirSoundAndAreLoggedUnlessTheyGoBack) {
    engine::HeadlessDriver driver;
    using engine::GameObject;
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* menu = GameObject::Create("Menu", canvas);
    // Gives the parent of オプション the menu's type name; the other buttons sit directly under the
    // canvas.
    menu->AddComponent<FakeMenu>();
    struct Case {
        GameObject* object;
        const char* interactable;
        std::vector<std::string> sounds;
        bool logged;
    };
    // Close and back buttons sound but are not logged, while 背景 and アイテム獲得 do neither. 売るボタン comes
    // twice to show that the same button with interactable "False" is silent and unlogged.
    const Case cases[] = {
        {GameObject::Create("とじるボタン", canvas), "True", {"キャンセルボタン"}, false},
        {GameObject::Create("BackButton", canvas), "True", {"キャンセルボタン"}, false},
        {GameObject::Create("背景", canvas), "True", {}, false},
        {GameObject::Create("アイテム獲得", canvas), "True", {}, false},
        {GameObject::Create("MAPボタン", canvas), "True", {"ボタン押下_紙"}, true},
        {GameObject::Create("オプション", menu), "True", {"ボタン押下_紙"}, true},
        {GameObject::Create("ドローン", canvas), "True", {"ボタン押下_ドローン"}, true},
        {GameObject::Create("花屋ボタン", canvas), "True", {"花屋ボタンタップ"}, true},
        {GameObject::Create("売るボタン", canvas), "True", {"ボタン押下"}, true},
        {GameObject::Create("売るボタン", canvas), "False", {}, false},
    };
    for (const auto& c : cases) {
        // Both recorders are emptied for each case, so a sound or event left from the previous tap
        // cannot satisfy this one.
        played.clear();
        events->Clear();
        Tap(c.object, c.interactable);
        EXPECT_EQ(played, c.sounds) << c.object->name();
        if (c.logged)
            EXPECT_EQ(events->Events(),
                      (std::vector<AnalyticsEvent>{{"UserAction", "Tap", c.object->name()}}));
        else
            EXPECT_TRUE(events->Events().empty()) << c.object->name();
    }
    // Other operations are not taps.
    played.clear();
    Brinwick::Event::OnUserAction.Raise("Status", nullptr, "時間進行");
    EXPECT_TRUE(played.empty());
}

TEST_F(SlumUtilTest, AnalyticsRowsCarryTheSaveDataAndTheServiceGetsParameterisedEvents) {
    // Puts a value into the save data, so the rows have something to carry besides the event
    // itself.
    SaveData::Save<int>("IT:Deru", 120);
    SlumUtil::SendAnalyticsEvent("ログイン");
    SlumUtil::SendAnalyticsEvent("FunnelStep", "Step", "1章-1");
    ASSERT_EQ(rows.size(), 2u);
    const auto save = SaveData::ToList("\t");
    // A row starts with the event name and its two parameters, empty when not given, followed by
    // the save data entries.
    std::vector<std::string> first = {"ログイン", "", ""};
    first.insert(first.end(), save.begin(), save.end());
    EXPECT_EQ(rows[0].first, first);
    EXPECT_EQ(rows[0].second, "");
    EXPECT_EQ(rows[1].first[0], "FunnelStep");
    EXPECT_EQ(rows[1].first.back(), "言語=日本語");
    // Only the call with parameters reaches the service; ログイン appears as a row alone.
    EXPECT_EQ(events->Events(), (std::vector<AnalyticsEvent>{{"FunnelStep", "Step", "1章-1"}}));
}

TEST_F(SlumUtilTest, ADataResetClearsTheWaitAndTheHooksComeAndGo) {
    ASSERT_NE(Brinwick::DataIF::SaveData(), nullptr);
    SaveData::Save<int>("IT:Deru", 5);
    EXPECT_NE(Brinwick::DataIF::SaveData()->ToString("\n").find("=5"), std::string::npos);

    // The reset has to clear this wait through the hook that Install subscribed; the end of the
    // test repeats the steps without the hook and the wait stays.
    ScavengeState::SetIsWaitingFor("ゴミ山");
    Brinwick::Event::OnResetData.Raise();
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "");

    // Installing twice subscribes once; when the root goes away taps go unheard.
    const std::size_t rootLists[] = {AppCommon::OnUpdate.Count(), AppCommon::OnAfterInit.Count(),
                                     AppCommon::OnRebuild.Count()};
    SlumUtil::Install();
    EXPECT_EQ(AppCommon::OnUpdate.Count(), rootLists[0]);
    EXPECT_EQ(AppCommon::OnAfterInit.Count(), rootLists[1]);
    EXPECT_EQ(AppCommon::OnRebuild.Count(), rootLists[2]);
    engine::HeadlessDriver driver;
    engine::GameObject* b = engine::GameObject::Create("売るボタン");
    Tap(b);
    // One entry, not two: a second subscription from the repeated Install would have played the
    // sound twice.
    EXPECT_EQ(played, (std::vector<std::string>{"ボタン押下"}));
    // Stands for the root being destroyed, which takes SlumUtil's handlers off the lists, so each
    // count falls by one.
    AppCommon::OnDestroyed.Raise();
    EXPECT_EQ(AppCommon::OnUpdate.Count(), rootLists[0] - 1);
    EXPECT_EQ(AppCommon::OnRebuild.Count(), rootLists[2] - 1);
    Tap(b);
    EXPECT_EQ(played.size(), 1u);
    ScavengeState::SetIsWaitingFor("ゴミ山");
    Brinwick::Event::OnResetData.Raise();
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "ゴミ山");
}

TEST_F(SlumUtilTest, ShareAddressIsTheConfiguredBaseAndTheLanguageCode) {
    GssScratchDir dir;
    dir.Write("AppConfig.json", R"({"buildInfo": {"LANG_LIST": ["日本語", "英語"]},
                                   "releaseInfo": {"SHARE_URL": "https://example.org/kolibe/"}})");
    // The asset folder and the release flag are saved here because both are replaced for this test
    // and restored at its end.
    const std::string keep = AppConfig::AssetFolder();
    AppConfig::SetAssetFolder(dir.root.string());
    const bool release = AppConfig::IsRelease();
    AppConfig::SetIsRelease(true);
    // Drops the settings already held, so the scratch folder's file is what gets read next; the
    // same call at the end drops the scratch values again.
    AppConfig::Reset();
    LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語"});
    BrinwickSettings::Set言語("英語");
    EXPECT_EQ(SlumUtil::ShareURL(), "https://example.org/kolibe/en/");
    BrinwickSettings::Set言語("日本語");
    EXPECT_EQ(SlumUtil::ShareURL(), "https://example.org/kolibe/ja/");
    AppConfig::SetAssetFolder(keep);
    AppConfig::SetIsRelease(release);
    AppConfig::Reset();
    // The list is shared by the whole process, and later tests would otherwise see two languages
    // only.
    LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
}

TEST(SlumUtilLoad, AWorkbookThatCannotBeReadStopsTheStartWithFileAndLine) {
    GssScratchDir dir;
    dir.Write("workbooks.json", R"({"workbooks": ["W"]})");
    // The bare word two is not valid JSON and stands on the third line, which is the line the
    // error must report.
    dir.Write("W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n  \"TITLE_LINES\": two\n}\n");
    dir.Write("W/UI.tsv", "Key\tテキスト\n");
    // Compared after the failed load to show that the installed workbooks were left as they were.
    const auto before = GssDataHelper::Workbooks();
    auto err = SlumUtil::Load(dir.root.string());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->file, dir.Path("W/settings.json"));
    EXPECT_EQ(err->line, 3);
    EXPECT_EQ(GssDataHelper::Workbooks(), before);  // nothing half-installed
    // Runs in a child process, since OnLoad ends the process with code 1 where Load merely returns
    // the error.
    EXPECT_EXIT(SlumUtil::OnLoad(dir.root.string()), ::testing::ExitedWithCode(1),
                "master data cannot be read: .*W/settings.json:3");
}

TEST_F(SlumUtilTest, DelayedSoundsRunOnRealTimeUnderTheTownId) {
    engine::HeadlessDriver driver;
    engine::Time::SetTimeScale(0);  // a paused game still plays them
    SlumUtil::PlaySoundDelayed("ボタン押下", 0.5);
    driver.Advance(0.3);
    EXPECT_TRUE(played.empty());
    // 0.3 + 0.3 = 0.6 seconds have passed, beyond the delay of 0.5, although the time scale is 0.
    driver.Advance(0.3);
    EXPECT_EQ(played, (std::vector<std::string>{"ボタン押下"}));

    SlumUtil::PlaySoundDelayed("ボタン押下_紙", 0.5);
    // The first sound has already run, so just the second is pending under this id and the count
    // is 1. After the kill, a full second brings no further sound.
    EXPECT_EQ(engine::Tweens::Kill("SlumScene"), 1);
    driver.Advance(1);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_FALSE(SlumUtil::PlaySound("ない音"));
    engine::Time::SetTimeScale(1);
}

namespace {
using SlumUtilSound = sound_test::SoundFixture;
}

TEST_F(SlumUtilSound, TapsAreHeardThroughTheSoundManager) {
    auto* root = engine::GameObject::Create("AppCommon");
    auto* manager = root->AddComponent<SoundManager>();
    // No fake player is set in this test, so an unknown name has to be turned down by the sound
    // manager's side.
    EXPECT_FALSE(SlumUtil::PlaySound("ボタン押下_ない"));
    engine::GameObject* sell = engine::GameObject::Create("売るボタン");
    SlumUtil::OnClick("Tap", sell, "True");
    EXPECT_EQ(manager->se()->source().PlayingOneShots(), 1);
    SlumUtil::OnClick("Tap", sell, "False");
    // Still the one-shot from the first tap: a button that is not interactable adds none, and no
    // frame has been stepped to end it.
    EXPECT_EQ(manager->se()->source().PlayingOneShots(), 1);
}
