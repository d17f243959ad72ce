/*
 * Tests how the application's configuration is read from AppConfig.json and overlaid with
 * AppConfigDebug.json in a development build. Each fixture test writes its own small files into an
 * empty folder, points AppConfig at it and reads the merged result through Data, or calls Load to
 * get the error text. The folder and the release flag are static, so they are saved and put back.
 * The last test reads the game's real assets instead.
 */
#include "app/AppConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppTestEnvironment.h"
#include "app/BrinwickConfig.h"
#include "slumride_test_paths.h"

namespace {

namespace fs = std::filesystem;

struct AppConfigTest : ::testing::Test {
    AppTestEnvironment env;
    fs::path dir;
    // Both old values are taken when the fixture is constructed, before SetUp changes them.
    std::string oldFolder = AppConfig::AssetFolder();
    bool oldRelease = AppConfig::IsRelease();

    void SetUp() override {
        // The folder carries the test's name, so tests do not see each other's files; clearing it
        // first removes what an aborted run left.
        dir = fs::path(SLUMRIDE_BINARY_DIR) / "test-tmp" /
              ("appconfig-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        AppConfig::SetAssetFolder(dir.string());
        // Development mode is the starting point, as most of the overlay rules apply only there.
        AppConfig::SetIsRelease(false);
    }
    void TearDown() override {
        AppConfig::SetAssetFolder(oldFolder);
        AppConfig::SetIsRelease(oldRelease);
        fs::remove_all(dir);
    }
    void Write(const char* name, const std::string& text) { std::ofstream(dir / name) << text; }
};

// Its values differ from the defaults, for instance 12 against a default drag threshold of 10, so
// a check can tell a read value from an unset one.
const char* kBase = R"({
  "buildInfo": {"APP_DEVELOPER": "Dev", "APP_BUNDLE_ID": "com.x.y", "APP_NAME": "Name", "LANG_LIST": ["日本語"]},
  "releaseInfo": {"APP_VERSION": "1.2.3", "APP_VERSION_CODE": 7, "ANALYTICS_VERSION": "002"},
  "gasInfo": {"GAS_URL": "https://base", "SSID_ANALYTICS": "sheet"},
  "settings": {"audio": {"SettingKeyBGM": "BaseBGM", "BGMList": [{"Scene": "スラム", "Clip": "Main", "Interval": 4}]},
               "dragThreshold": 12, "AUTO_INIT": false, "settingKeyLang": "Lang"}
})";

// The debug file holds one text that must win and three entries that must not: an empty text, a
// number and a text one level deeper.
TEST_F(AppConfigTest, DebugAssetOverridesOnlyTheTextsItStates) {
    Write("AppConfig.json", kBase);
    Write("AppConfigDebug.json", R"({"gasInfo": {"GAS_URL": "https://debug", "SSID_ANALYTICS": ""},
        "releaseInfo": {"APP_VERSION_CODE": 99}, "settings": {"audio": {"SettingKeyBGM": "DebugBGM"}}})");
    const AppConfig& c = AppConfig::Data();
    EXPECT_FALSE(AppConfig::LoadError());
    EXPECT_EQ(c.gasInfo.GAS_URL, "https://debug");
    EXPECT_EQ(c.gasInfo.SSID_ANALYTICS, "sheet");          // an empty debug text does not override
    EXPECT_EQ(c.releaseInfo.APP_VERSION_CODE, 7);          // only texts are overlaid
    EXPECT_EQ(c.settings.audio.SettingKeyBGM, "BaseBGM");  // deeper records are not
    EXPECT_EQ(c.buildInfo.APP_NAME, "Name");
    EXPECT_EQ(c.settings.dragThreshold, 12);
    EXPECT_FALSE(c.settings.AUTO_INIT);
    ASSERT_EQ(c.settings.audio.BGMList.size(), 1u);
    EXPECT_EQ(c.settings.audio.BGMList[0].Interval, 4);
    EXPECT_EQ(c.settings.audio.SettingKeySE, "AppConfigSE");  // unstated fields keep their defaults
}

// A missing debug file is not the same as an empty object: texts directly inside a record come
// back empty, while deeper texts and lists keep their base values.
TEST_F(AppConfigTest, WithoutDebugAssetADevelopmentBuildEmptiesTheRecordTexts) {
    Write("AppConfig.json", kBase);
    const AppConfig& c = AppConfig::Data();
    EXPECT_EQ(c.gasInfo.GAS_URL, "");
    EXPECT_EQ(c.buildInfo.APP_NAME, "");
    EXPECT_EQ(c.releaseInfo.APP_VERSION, "");
    EXPECT_EQ(c.settings.settingKeyLang, "");
    EXPECT_EQ(c.settings.audio.SettingKeyBGM, "BaseBGM");
    EXPECT_EQ(c.buildInfo.LANG_LIST, std::vector<std::string>{"日本語"});
}

TEST_F(AppConfigTest, TheShippedBuildReadsOnlyAppConfig) {
    AppConfig::SetIsRelease(true);
    EXPECT_TRUE(Brinwick::Config::IsRelease());
    Write("AppConfig.json", kBase);
    // Present but expected to be ignored, so the base address must come through.
    Write("AppConfigDebug.json", R"({"gasInfo": {"GAS_URL": "https://debug"}})");
    EXPECT_EQ(AppConfig::Data().gasInfo.GAS_URL, "https://base");
    EXPECT_EQ(AppConfig::Data().releaseInfo.APP_VERSION, "1.2.3");
}

TEST_F(AppConfigTest, IsCachedUntilReset) {
    Write("AppConfig.json", kBase);
    // An empty object is enough to keep the base texts, which a missing file would blank.
    Write("AppConfigDebug.json", "{}");
    EXPECT_EQ(AppConfig::Data().releaseInfo.APP_VERSION, "1.2.3");
    // The file changes on disk, yet Data keeps answering 1.2.3 until Reset drops the cached copy.
    Write("AppConfig.json", R"({"releaseInfo": {"APP_VERSION": "9.9.9"}})");
    EXPECT_EQ(AppConfig::Data().releaseInfo.APP_VERSION, "1.2.3");
    AppConfig::Reset();
    EXPECT_EQ(AppConfig::Data().releaseInfo.APP_VERSION, "9.9.9");
}

TEST_F(AppConfigTest, ErrorsNameTheFileAndTheField) {
    // Nothing has been written yet, so the load fails on the missing file.
    EXPECT_TRUE(AppConfig::LoadError());
    EXPECT_NE(AppConfig::LoadError()->find("AppConfig.json"), std::string::npos);
    EXPECT_EQ(AppConfig::Data().settings.dragThreshold, 10);  // the defaults stand

    Write("AppConfig.json", R"({"settings": {"audio": {"BGMList": [{"Interval": "x"}]}}})");
    std::string why;
    // Load reports through its second argument, which lets each bad file be tried without going
    // through the cached data.
    EXPECT_FALSE(AppConfig::Load(false, &why));
    // The message gives the full path down to the list index, so a wrong entry can be found in a
    // long file.
    EXPECT_NE(why.find("AppConfig.json: settings.audio.BGMList[0].Interval must be a whole number"),
              std::string::npos)
        << why;

    // The text ends in the middle of an object, which is a syntax error with a position and not a
    // field error.
    Write("AppConfig.json", "{ \"buildInfo\": ");
    EXPECT_FALSE(AppConfig::Load(false, &why));
    EXPECT_NE(why.find("AppConfig.json: line 1, column"), std::string::npos) << why;
    Write("AppConfig.json", "{\n \"settings\": {\"dragThreshold\": 1e999}}");
    EXPECT_FALSE(AppConfig::Load(false, &why));
    EXPECT_NE(why.find("AppConfig.json: line 2, column"), std::string::npos) << why;
    EXPECT_NE(why.find("number overflow"), std::string::npos) << why;
}

// Uses no fixture, so the asset folder stays the game's own; both the plain and the debug load
// must succeed.
TEST(AppConfigShipped, TheGamesAssetsLoadCleanly) {
    AppTestEnvironment env;
    for (bool debug : {false, true}) {
        std::string why;
        EXPECT_TRUE(AppConfig::Load(debug, &why)) << why;
    }
    EXPECT_FALSE(AppConfig::LoadError());
    EXPECT_EQ(AppConfig::Data().settings.dragThreshold, 10);
    EXPECT_EQ(AppConfig::Data().settings.settingKeyLang, "AppConfigLang");
}

}  // namespace
