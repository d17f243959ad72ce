/*
 * Checks what changes in the views with the language: the font settings applied to a label, and
 * the objects that are shown or hidden. LocalizationInfo reads entries from JSON, picks the one
 * for the current code and rewrites a label from its original values. LanguageAdjuster components
 * sit on child objects and share one controller on their parent, which applies them when it is
 * enabled. The fixture's current string feeds both, so assigning to it switches the language, and
 * a view follows at its next Set or enable.
 */
#include <gtest/gtest.h>

#include "masterdata/GssScratch.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationInfo.h"
#include "platform/Assets.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "text/LanguageAdjuster.h"

namespace {

struct LanguageViews : ::testing::Test {
    std::string current = "英語";
    void SetUp() override {
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
        // The callback holds this, so TearDown has to clear it before gtest deletes the fixture;
        // otherwise static state would keep a pointer to a dead object.
        LanguageManager::SetSettingsLanguage([this] { return current; });
    }
    void TearDown() override {
        LanguageManager::SetAppLangList(std::nullopt);
        LanguageManager::SetSettingsLanguage(nullptr);
    }
};

using T = LocalizationInfo::TYPE;

}  // namespace

TEST_F(LanguageViews, FontSettingsOfTheCurrentLanguage) {
    std::string error;
    // A type may be given by its name or by its number: 7 stands here for the factor that
    // GetRattling applies, so 4 becomes 4 * 0.25 = 1. Korean has no such value and hands 4 back
    // unchanged.
    auto info = LocalizationInfo::FromJson(R"({"_info": [
        {"code": "ja", "font": "NotoSansCJK-Bold SDF"},
        {"code": "en", "font": "DejaVuSans SDF", "fontMaterial": "DejaVu Outline",
         "values": [{"type": "MaxFontSizeScale", "value": 0.5}, {"type": "MaxFontSize", "value": 40},
                    {"type": "CharSpacing", "value": 2}, {"type": 7, "value": 0.25}]},
        {"code": "en", "font": "Second entry is never used"},
        {"code": "ko", "font": "NotoSansCJK-Regular SDF", "values": []}
    ]})",
                                           &error);
    ASSERT_TRUE(info) << error;

    // English: the scale stands before the absolute size, so it wins; line spacing has no entry.
    LocalizationInfo::Label label{"Azedo SDF", "Azedo Material", 30, 60, 1, 5};
    const LocalizationInfo::Original org{30, 60, 1, 5, true};
    info->Set(label, org);
    EXPECT_EQ(label.font, "DejaVuSans SDF");
    EXPECT_EQ(label.fontMaterial, "DejaVu Outline");
    // The scale applies to both sizes of org: the maximum gives 60 * 0.5 = 30 and the size 30 *
    // 0.5 = 15. Character spacing takes its value as it stands, 2 in place of 1.
    EXPECT_FLOAT_EQ(label.fontSizeMax, 30);
    EXPECT_FLOAT_EQ(label.fontSize, 15);
    EXPECT_FLOAT_EQ(label.characterSpacing, 2);
    EXPECT_FLOAT_EQ(label.lineSpacing, 5);
    EXPECT_FLOAT_EQ(info->GetRattling(4), 1);

    // Korean: font only (no material keeps the label's), empty values keep the sizes.
    current = "韓国語";
    LocalizationInfo::Label ko{"Azedo SDF", "Azedo Material", 10, 20, 1, 5};
    // The label arrives with the sizes 10 and 20, which differ from the original 30 and 60.
    // Because Set starts from the original, repeated language changes don't multiply one scale by
    // the next.
    info->Set(ko, {30, 60, 1, 5, false});
    EXPECT_EQ(ko.font, "NotoSansCJK-Regular SDF");
    EXPECT_EQ(ko.fontMaterial, "Azedo Material");
    EXPECT_FLOAT_EQ(ko.fontSize, 30);  // the original size, not the label's current one
    EXPECT_FLOAT_EQ(info->GetRattling(4), 4);
    EXPECT_EQ(info->GetFont("ja"), "NotoSansCJK-Bold SDF");
    EXPECT_EQ(info->GetFont("fr"), "");

    // No entry for the language: nothing changes.
    LocalizationInfo only{{{"ja", "Jp", std::nullopt, std::nullopt}}};
    LocalizationInfo::Label untouched{"Azedo SDF", "", 10, 20, 1, 5};
    only.Set(untouched, org);
    EXPECT_EQ(untouched.font, "Azedo SDF");
    EXPECT_FLOAT_EQ(untouched.fontSize, 10);
    EXPECT_EQ(only.GetInfo(), nullptr);
    EXPECT_FLOAT_EQ(only.GetRattling(3), 3);
}

TEST_F(LanguageViews, FontSettingsAssetsNameTheirFile) {
    GssScratchDir dir;
    dir.Write("fonts/Title.json", R"({"_info": [{"code": "en", "font": "DejaVuSans SDF"}]})");
    dir.Write("fonts/Bad.json", R"({"_info": [{"code": "en"}]})");
    const auto keep = engine::AssetRoot();
    // Load takes its paths relative to the asset root, so the scratch directory becomes the root.
    // The setting outlives the test, which is why the previous root is kept and put back at the
    // end.
    engine::SetAssetRoot(dir.root);
    std::string error;
    auto ok = LocalizationInfo::Load("fonts/Title.json", &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->GetFont("en"), "DejaVuSans SDF");
    EXPECT_FALSE(LocalizationInfo::Load("fonts/Bad.json", &error));
    EXPECT_EQ(error, dir.Path("fonts/Bad.json") + ": _info[0]: needs the strings code and font");
    EXPECT_FALSE(LocalizationInfo::Load("fonts/None.json", &error));
    EXPECT_NE(error.find("None.json"), std::string::npos);
    engine::SetAssetRoot(keep);
}

TEST_F(LanguageViews, MalformedFontSettingsNameTheEntry) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The message follows the path into the JSON: the list, the entry, the value, the field, with
    // indexes from 0. The last two cases refuse a type by an unknown name and by number: 8 is
    // rejected, while the font settings test above accepts 7.
    for (const Case& c : {
             Case{"[]", "_info: must be a list"},
             Case{R"({"_info": [{"code": "en"}]})", "_info[0]: needs the strings code and font"},
             Case{R"({"_info": [{"code": "en", "font": "F", "values": [{"type": "Big", "value": 1}]}]})",
                  "_info[0].values[0].type: not a LocalizationInfo.TYPE"},
             Case{R"({"_info": [{"code": "en", "font": "F", "values": [{"type": 8, "value": 1}]}]})",
                  "_info[0].values[0].type: not a LocalizationInfo.TYPE"},
         }) {
        std::string error;
        EXPECT_FALSE(LocalizationInfo::FromJson(c.json, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(LanguageViews, AdjustersShowOrHideTheirObjectPerLanguage) {
    engine::HeadlessDriver driver;
    using engine::GameObject;
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* view = GameObject::Create("View", canvas);
    // Type and codes are filled in while the object is still detached, so they are in place before
    // the adjuster is attached to the scene and does its work. Ownership of the returned object
    // passes to the parent in AddChild.
    auto make = [&](const char* name, LanguageAdjuster::TYPE type, std::vector<std::string> codes) {
        auto g = GameObject::CreateDetached(name);
        auto* a = g->AddComponent<LanguageAdjuster>();
        a->_type = type;
        a->_lang = std::move(codes);
        return g;
    };
    // Built detached, then attached at once, as a scene file does.
    auto holder = GameObject::CreateDetached("Holder");
    holder->AddChild(make("JaOnly", LanguageAdjuster::TYPE::Only, {"ja"}));
    holder->AddChild(make("NotKo", LanguageAdjuster::TYPE::Exclusive, {"ko"}));
    holder->AddChild(make("EnOnly", LanguageAdjuster::TYPE::Only, {"en", "ko"}));
    GameObject* h = view->AddChild(std::move(holder));
    driver.Step();

    // The first adjuster gave its parent a controller; the others found it.
    ASSERT_NE(h->GetComponent<LanguageAdjusterController>(), nullptr);
    EXPECT_EQ(h->GetComponentsInChildren<LanguageAdjusterController>(true).size(), 1u);
    // The code is en here. Only with ja hides JaOnly, Exclusive with ko shows NotKo because en is
    // not in its list, and Only with en and ko shows EnOnly.
    EXPECT_FALSE(h->Find("JaOnly")->activeSelf());
    EXPECT_TRUE(h->Find("NotKo")->activeSelf());
    EXPECT_TRUE(h->Find("EnOnly")->activeSelf());

    // Another language applies when the controller is enabled again, inactive adjusters included.
    current = "韓国語";
    h->SetActive(false);
    h->SetActive(true);
    EXPECT_FALSE(h->Find("JaOnly")->activeSelf());
    EXPECT_FALSE(h->Find("NotKo")->activeSelf());
    EXPECT_TRUE(h->Find("EnOnly")->activeSelf());
    current = "日本語";
    h->SetActive(false);
    h->SetActive(true);
    EXPECT_TRUE(h->Find("JaOnly")->activeSelf());
    EXPECT_TRUE(h->Find("NotKo")->activeSelf());
    EXPECT_FALSE(h->Find("EnOnly")->activeSelf());

    // Get and Set work on codes of the build.
    auto* a = h->Find("EnOnly")->GetComponent<LanguageAdjuster>();
    EXPECT_TRUE(a->Get(LANGUAGE::英語));
    EXPECT_FALSE(a->Get());
    a->Set(std::nullopt, true);
    a->Set(LANGUAGE::日本語, true);
    a->Set(LANGUAGE::韓国語, false);
    // The list began as en, ko. Japanese is added at the end and stands there once, Korean is
    // taken out, and en keeps its place.
    EXPECT_EQ(a->_lang, (std::vector<std::string>{"en", "ja"}));
}

TEST_F(LanguageViews, AdjustersComeFromSceneFiles) {
    engine::HeadlessDriver driver;
    // The JSON names its components by type, so both registrations come before the scene is built.
    // The controller is not in the JSON: the adjusters create it on Title, their parent.
    engine::RegisterEngineComponents();
    LanguageAdjuster::Register();
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    std::string error;
    ASSERT_TRUE(engine::BuildSceneFromText(R"({"roots": [{"name": "Title", "children": [
        {"name": "JaLogo", "components": [{"type": "LanguageAdjuster", "_type": "Only", "_lang": ["ja"]}]},
        {"name": "EnLogo", "components": [{"type": "LanguageAdjuster", "_type": "Exclusive", "_lang": ["ja", "ko"]}]}]}]})",
                                           "title.json", roots, error))
        << error;
    engine::GameObject* title = engine::GameObject::Create("Canvas")->AddChild(std::move(roots[0]));
    driver.Step();
    EXPECT_NE(title->GetComponent<LanguageAdjusterController>(), nullptr);
    EXPECT_FALSE(title->Find("JaLogo")->activeSelf());
    EXPECT_TRUE(title->Find("EnLogo")->activeSelf());
}
