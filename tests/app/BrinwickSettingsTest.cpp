/*
 * Checks how the sound switches and the language are read from and written to the preferences, and
 * which change events the setters raise. Every test starts with an empty in-memory store, and the
 * fixture counts the two events in separate counters, so a setter that raises the wrong one is
 * noticed.
 */
#include "app/BrinwickSettings.h"

#include <gtest/gtest.h>

#include "app/AppTestEnvironment.h"

namespace {

// The handlers capture this; env clears the event lists in its destructor, so they are gone before
// the fixture is. The language initializer is not part of env and may capture a local of a test,
// which is why TearDown removes it.
struct BrinwickSettingsTest : ::testing::Test {
    AppTestEnvironment env;
    int audio = 0, language = 0;
    void SetUp() override {
        Brinwick::Event::OnChangedAudio.Add([this] { ++audio; });
        Brinwick::Event::OnChangedLanguage.Add([this] { ++language; });
    }
    void TearDown() override { BrinwickSettings::SetLanguageInitializer(nullptr); }
};

TEST_F(BrinwickSettingsTest, SwitchesReadOnOnlyForExactlyOne) {
    auto& prefs = engine::Prefs();
    EXPECT_TRUE(BrinwickSettings::BGM());  // missing counts as 1
    EXPECT_TRUE(BrinwickSettings::SE());
    // A stored 2 reads as off: the switch compares with 1 and does not test for non-zero.
    prefs.SetInt("AppConfigBGM", 2);
    EXPECT_FALSE(BrinwickSettings::BGM());
    prefs.SetInt("AppConfigSE", 0);
    EXPECT_FALSE(BrinwickSettings::SE());
    prefs.SetInt("AppConfigSE", 1);
    EXPECT_TRUE(BrinwickSettings::SE());
}

TEST_F(BrinwickSettingsTest, AudioSettersAlwaysRaiseAndStoreOneOrZero) {
    BrinwickSettings::SetBGM(true);  // already on: still raised
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(engine::Prefs().FindInt("AppConfigBGM"), 1);
    BrinwickSettings::SetSE(false);
    EXPECT_EQ(audio, 2);
    EXPECT_EQ(engine::Prefs().FindInt("AppConfigSE"), 0);
    EXPECT_FALSE(BrinwickSettings::SE());
    EXPECT_EQ(language, 0);
}

TEST_F(BrinwickSettingsTest, LanguageIsChosenOnceAndChangesRaiseOnlyOnChange) {
    int asked = 0;
    BrinwickSettings::SetLanguageInitializer([&] {
        ++asked;
        return std::string("英語");
    });
    EXPECT_EQ(BrinwickSettings::言語(), "英語");
    EXPECT_EQ(BrinwickSettings::言語(), "英語");
    // The second read finds the language stored by the first, so the initializer is not asked
    // again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(engine::Prefs().FindString("AppConfigLang"), "英語");
    EXPECT_EQ(language, 0);  // choosing the starting language is no change

    BrinwickSettings::Set言語("英語");
    EXPECT_EQ(language, 0);
    BrinwickSettings::Set言語("韓国語");
    EXPECT_EQ(language, 1);
    EXPECT_EQ(BrinwickSettings::言語(), "韓国語");
    EXPECT_EQ(audio, 0);
}

TEST_F(BrinwickSettingsTest, KeysAndLanguageListComeFromTheConfiguration) {
    EXPECT_EQ(BrinwickSettings::KeyBGM(), "AppConfigBGM");
    EXPECT_EQ(BrinwickSettings::KeySE(), "AppConfigSE");
    EXPECT_EQ(BrinwickSettings::KeyLanguage(), "AppConfigLang");
    EXPECT_EQ(BrinwickSettings::LANG_LIST(), (std::vector<std::string>{"日本語", "英語", "韓国語"}));
}

}  // namespace
