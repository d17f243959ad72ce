/*
 * Checks how the game picks its starting language, turns languages into codes and resolves stored
 * text references. The device's locale decides the start, a settings callback supplies the current
 * language, and LocalizationData looks a reference up under that language's code. The build's
 * language list, the device override, the callback and the installed dictionary are static state,
 * so the fixture clears them after each test, and a test sets what it needs before asking.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/BrinwickSettings.h"
#include "app/LANGUAGE.h"
#include "masterdata/BrinwickLang.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"

namespace {

// gtest builds a new fixture object for each TEST_F, but what the tests set lives in static state
// outside it, so TearDown does the isolating. The callback matters most: two tests pass a lambda
// that refers to a local variable, which is gone once the test body returns.
struct Languages : ::testing::Test {
    void TearDown() override {
        LanguageManager::SetAppLangList(std::nullopt);
        LanguageManager::SetDeviceLanguageOverride(std::nullopt);
        LanguageManager::SetSettingsLanguage(nullptr);
        LocalizationData::SetInstance(nullptr);
    }
    void Build(std::vector<std::string> names) { LanguageManager::SetAppLangList(std::move(names)); }
};

}  // namespace

TEST_F(Languages, StartingLanguageFollowsTheDevice) {
    struct Case {
        std::vector<std::string> build;
        const char* device;
        const char* start;
    };
    const Case cases[] = {
        {{"日本語", "英語"}, "ko_KR.UTF-8", "日本語"},  // not offered: the first of the list
        {{"日本語", "英語"}, "fr_FR.UTF-8", "英語"},    // anything else is English
        {{"日本語", "英語", "韓国語"}, "ko_KR.UTF-8", "韓国語"},
        {{"英語", "日本語"}, "ja_JP.UTF-8", "日本語"},
        {{"日本語", "英語"}, "C", "英語"},
        {{"英語", "日本語", "ロシア語"}, "ru_RU", "ロシア語"},
        {{"日本語"}, "en_US.UTF-8", ""},  // a single-language build has no choice
    };
    // Both the list and the device language are replaced before Init runs, so no case leans on the
    // one before it. ko_KR shows what the list changes: 日本語 while Korean is missing from the
    // build, 韓国語 once it is there.
    for (const auto& c : cases) {
        Build(c.build);
        LanguageManager::SetDeviceLanguageOverride(c.device);
        EXPECT_EQ(LanguageManager::Init(), c.start) << c.device;
    }
}

TEST_F(Languages, DeviceLanguageComesFromTheSessionLocale) {
    const char* names[4] = {"LC_ALL", "LC_MESSAGES", "LANG", LanguageManager::kDeviceLanguageSetting};
    const char* saved[4];
    std::string keep[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = std::getenv(names[i]);
        // The text is copied because a later setenv or unsetenv may invalidate the pointer from
        // getenv. After that saved[i] serves just as a flag that tells an unset variable from an
        // empty one, which keep[i] can't show.
        keep[i] = saved[i] ? saved[i] : "";
    }
    ::unsetenv(LanguageManager::kDeviceLanguageSetting);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(LanguageManager::DeviceLanguage(), "ko");
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // LANG still says ko_KR here, so the answer ja shows that LC_ALL goes before it.
    EXPECT_EQ(LanguageManager::DeviceLanguage(), "ja");
    ::setenv(LanguageManager::kDeviceLanguageSetting, "ko", 1);  // the setting wins over the locale
    EXPECT_EQ(LanguageManager::DeviceLanguage(), "ko");
    ::setenv(LanguageManager::kDeviceLanguageSetting, "", 1);  // empty: not set
    EXPECT_EQ(LanguageManager::DeviceLanguage(), "ja");
    LanguageManager::SetDeviceLanguageOverride("en");
    EXPECT_EQ(LanguageManager::DeviceLanguage(), "en");
    EXPECT_EQ(LanguageManager::LocaleLanguage("sr_RS@latin"), "sr");
    EXPECT_EQ(LanguageManager::LocaleLanguage("POSIX"), "");
    for (int i = 0; i < 4; ++i) {
        if (saved[i])
            ::setenv(names[i], keep[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

TEST_F(Languages, CodesOfTheBuild) {
    Build({"日本語", "英語", "韓国語"});
    std::string current = "韓国語";
    LanguageManager::SetSettingsLanguage([&] { return current; });
    EXPECT_EQ(LanguageManager::ToCode(), "ko");
    EXPECT_EQ(Brinwick::Lang::CultureInfo(), "ko-KR");
    EXPECT_EQ(LanguageManager::ToCode(LANGUAGE::英語), "en");
    EXPECT_EQ(LanguageManager::ToCode(LANGUAGE::ロシア語), "");
    EXPECT_TRUE(LanguageManager::HasCode("ko"));
    EXPECT_FALSE(LanguageManager::HasCode(""));
    EXPECT_EQ(Brinwick::Lang::List(), (std::vector<std::string>{"日本語", "英語", "韓国語"}));
    EXPECT_EQ(Brinwick::Lang::EnumConvert("英語"), LANGUAGE::英語);
    EXPECT_EQ(Brinwick::Lang::EnumConvert("English"), std::nullopt);
    Build({"英語"});
    // With one language in the list both questions answer ja, even for 英語, the listed one. In the
    // three-language build above, a language outside the list gives an empty code instead.
    EXPECT_EQ(LanguageManager::ToCode(LANGUAGE::英語), "ja");
    EXPECT_EQ(LanguageManager::ToCode(LANGUAGE::ロシア語), "ja");
}

TEST_F(Languages, ReferencesResolveInTheCurrentLanguage) {
    EXPECT_EQ(LocalizationData::Get("[refs]UI/B2"), "[refs]UI/B2");  // no data installed: as stored
    auto data = std::make_shared<LocalizationData>();
    data->Add("ja", "UI/B2", "こんにちは");
    data->Add("en", "UI/B2", "Hello");
    data->Add("ja", "UI/B3", "さようなら");
    LocalizationData::SetInstance(data);
    Build({"日本語", "英語"});
    std::string current = "英語";
    LanguageManager::SetSettingsLanguage([&] { return current; });

    std::vector<std::string> errors;
    auto old = engine::SetLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    EXPECT_EQ(LocalizationData::Get("plain text"), "plain text");
    EXPECT_EQ(LocalizationData::Get("[refs]UI/B2"), "Hello");
    EXPECT_EQ(LocalizationData::Get("[refs]UI/B2", "ja"), "こんにちは");
    // There is no fallback to another language: UI/B3 has Japanese text but no English one, so the
    // result is empty and one error is logged. The next lookup passes false and fails silently,
    // which is why errors holds a single message at the end.
    EXPECT_EQ(LocalizationData::Get("[refs]UI/B3"), "");
    EXPECT_EQ(LocalizationData::Get("[refs]UI/Z9", "ja", false), "");
    current = "日本語";
    EXPECT_EQ(LocalizationData::Get("[refs]UI/B3"), "さようなら");
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "LocalizationData: The item key:UI/B3 code:en was not present in the dictionary."}));
    EXPECT_TRUE(LocalizationData::IsKey("[refs]x"));
    EXPECT_FALSE(LocalizationData::IsKey("[ref]x"));
}

TEST_F(Languages, SettingsDeriveTheLanguageValueAndItsCode) {
    engine::HeadlessDriver driver;  // in-memory preferences
    Build({"日本語", "英語", "韓国語"});
    BrinwickSettings::Set言語("韓国語");
    EXPECT_EQ(BrinwickSettings::言語Enum(), LANGUAGE::韓国語);
    EXPECT_EQ(Brinwick::Lang::ToCode(BrinwickSettings::言語Enum()), "ko");
    BrinwickSettings::Set言語("English");  // not a member name
    // An unknown name falls back to 日本語, not to the value set before it, which was 韓国語.
    EXPECT_EQ(BrinwickSettings::言語Enum(), LANGUAGE::日本語);
    EXPECT_EQ(Brinwick::Lang::ToCode(BrinwickSettings::言語Enum()), "ja");
}
