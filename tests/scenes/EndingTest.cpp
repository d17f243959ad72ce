#include <gtest/gtest.h>

#include "app/BrinwickDebug.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/anim/Animation.h"
#include "platform/render/Text.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/EndingPartEhon.h"
#include "scenes/EndingScreen.h"
#include "scenes/ScenesFixture.h"
#include "scenes/StartScreen.h"
#include "scenes/StoryDialog.h"
#include "scenes/TitleScene.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

namespace {

bool Active(std::string_view path) {
    engine::GameObject* g = engine::HeadlessDriver::Find(path);
    return g && g->activeInHierarchy();
}

// Opens the picture book and taps through every row, the last tap included.
testing::AssertionResult ReadTheBook(engine::HeadlessDriver& driver) {
    driver.LoadScene("絵本");
    engine::GameObject* g = engine::HeadlessDriver::Find("絵本");
    auto* book = g ? g->GetComponent<EhonScene>() : nullptr;
    if (!book) return testing::AssertionFailure() << "no book";
    auto tapReady = [book] { return book->_nextButton->enabled(); };
    if (!driver.StepUntil(tapReady, 5)) return testing::AssertionFailure() << "the first row never waited for a tap";
    while (book->rowsLeft() > 0) {
        if (!driver.Tap("絵本/TapScreen") || !driver.StepUntil(tapReady, 5))
            return testing::AssertionFailure() << book->rowsLeft() << " rows left";
    }
    if (!driver.Tap("絵本/TapScreen")) return testing::AssertionFailure() << "the last tap";
    return testing::AssertionSuccess();
}

}  // namespace

// The extra reading time per text: what 80 s leave after typing, page turns and picture pauses, shared
// by the rows; long texts make it negative.
TEST(EndingPartEhonTest, TheExtraReadingTimeSharesWhatEightySecondsLeave) {
    struct Case {
        std::vector<std::string> texts, illusts;
        double want;
    };
    const std::vector<Case> cases = {
        {{"あいう", "えお"}, {"EC-1", ""}, (80 - (0.02 * 5 + 0.2 * 0 + 1 * 1)) / 2},
        {{"ab", "c", "d"}, {"EC-1", "EC-2", "EC-3"}, (80 - (0.02 * 4 + 0.2 * 2 + 1 * 3)) / 3},
        {{std::string(3000, 'x')}, {"EC-1"}, (80 - (0.02 * 3000 + 1)) / 1},
        {{std::string(6000, 'x'), ""}, {"EC-1", ""}, (80 - (0.02 * 6000 + 1)) / 2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EndingPartEhon::ExtraWait(c.texts, c.illusts, 0.02, 0.2, 1), c.want, 1e-9) << c.texts[0].size();
    EXPECT_LT(EndingPartEhon::ExtraWait(cases[3].texts, cases[3].illusts, 0.02, 0.2, 1), 0);
    EXPECT_EQ(EndingPartEhon::Length("門の<br>向こう"), 9);
}

// The ending scene: the closing book fills its 80 seconds of game time, the ending is recorded when the
// timeline completes, and the title comes in over it (from its ending state, the offers of a cleared game).
TEST_F(ScenesTest, TheEndingSceneReadsItsBookInEightySecondsRecordsTheEndingAndReturnsToTheTitle) {
    AtStory({"エンドC章-2"});
    GameState::Setレビュー済み(false);
    GameState::Setアイテム図鑑シェア(true);
    driver.LoadScene("エンディング");
    auto* ehon = Find<EndingPartEhon>("エンディング/Ending/Contents/Ehon");
    auto* screen = Find<EndingScreen>("エンディング/Ending");
    ASSERT_NE(ehon, nullptr);
    ASSERT_TRUE(driver.StepUntil([screen] { return screen->playing(); }, 2));
    EXPECT_FALSE(Active("エンディング/Ending/Contents/Ehon/TextMemory")) << "the memory's text is not the ending's";
    const double start = engine::Time::time();
    ASSERT_TRUE(driver.StepUntil([ehon] { return ehon->finished(); }, 100));
    EXPECT_NEAR(engine::Time::time() - start, 80, 1.0);
    EXPECT_FALSE(ScenarioData::HasReadEnding::Get("エンドC"));

    ASSERT_TRUE(driver.StepUntil([] { return Scene("タイトル") && !Scene("エンディング"); }, 10));
    EXPECT_TRUE(ScenarioData::HasReadEnding::Get("エンドC")) << "recorded at OnCompletedEnding";
    EXPECT_TRUE(GameState::クリア済み());
    EXPECT_FALSE(EndingScreen::IsActive);
    auto* title = TitleScene::Instance();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->fromEnding());
    EXPECT_EQ(title->animator()->currentState(), "FromEnding");
    driver.Advance(1.5);
    EXPECT_FALSE(Active("タイトル/しおり")) << "the bookmark waits 2 s after an ending";
    driver.Advance(1.5);
    EXPECT_TRUE(Active("タイトル/しおり"));
    EXPECT_TRUE(Active("タイトル/ReviewDialog"));
    EXPECT_TRUE(Active("タイトル/ShareDialog"));
    EXPECT_FALSE(GameState::アイテム図鑑シェア()) << "the share is offered once";
    EXPECT_TRUE(GameState::アイテム図鑑シェア済み());
    EXPECT_TRUE(GameState::HasEnded());
    EXPECT_FALSE(Active("タイトル/StartScreen/TapPrompt")) << "the story is at its end";
}

// A book that ends the story hands over to the ending page, which turns the page and fades to the title.
TEST_F(ScenesTest, AnEndingBookClosesWithItsTitlePageAndFadesToTheTitle) {
    AtStory({"エンドA章-1"});
    ASSERT_EQ(ScenarioData::NextScene(), "絵本");
    ASSERT_TRUE(ReadTheBook(driver));
    EXPECT_TRUE(Active("絵本/EndingPage"));
    EXPECT_TRUE(ScenarioData::HasReadEnding::Get("エンドA"));
    auto* title1 = Find<engine::ui::Text>("絵本/EndingPage/Title1");
    driver.Step(2);
    EXPECT_FALSE(title1->text.empty()) << "the book's title";
    ASSERT_TRUE(driver.StepUntil([] { return Scene("タイトル") && !Scene("絵本"); }, 15));
    EXPECT_FALSE(GameState::クリア済み()) << "ending A does not clear the game";
    EXPECT_FALSE(Active("タイトル/しおり"));
}

// The after-story's closing book ends with "おしまい" and the title, whatever its timeline does at its end.
TEST_F(ScenesTest, TheAfterStorysClosingBookShowsItsEndAndReturnsToTheTitle) {
    AtStory({"BtS章-3", "BK-IF-END"});
    ASSERT_TRUE(GameState::その後());
    ASSERT_EQ(ScenarioData::NextScene(), "絵本");
    ASSERT_TRUE(ReadTheBook(driver));
    EXPECT_TRUE(ScenarioData::HasReadEnding::Get("エンドBtS"));
    ASSERT_TRUE(driver.StepUntil([] { return Active("絵本/EndingPage/Director/Fin"); }, 3)) << "おしまい";
    ASSERT_TRUE(driver.StepUntil([] { return Scene("タイトル") && !Scene("絵本"); }, 10));
    EXPECT_TRUE(GameState::BtSクリア済み());
}

// The title after the last ending, the review already asked for.
class TitleAfterTheEnd : public ScenesTest {
  protected:
    // Opens the title and waits until the bookmark has come down.
    testing::AssertionResult ShowTheBookmark() {
        AtStory({"エンドC章-END"});
        GameState::Setクリア済み(true);
        GameState::Setレビュー済み(true);
        driver.LoadScene("タイトル");
        if (!driver.StepUntil([] { return Active("タイトル/しおり"); }, 6))
            return testing::AssertionFailure() << "no bookmark";
        return testing::AssertionSuccess();
    }
};

// With the story at its end, the start area only shakes the bookmark, and the shake stops after 1 s.
TEST_F(TitleAfterTheEnd, AtTheEndOfTheStoryTapToStartOnlyShakesTheBookmark) {
    ASSERT_TRUE(ShowTheBookmark());
    ASSERT_TRUE(GameState::HasEnded());
    auto* bookmark = Find<engine::Animator>("タイトル/しおり");
    driver.Advance(1);
    ASSERT_TRUE(driver.Tap("タイトル/StartScreen/TapToStart"));
    driver.Step(2);
    EXPECT_EQ(bookmark->currentState(), "揺らす");
    EXPECT_FALSE(SceneChanger::IsLoading()) << "no page turn";
    driver.Advance(1.2);
    EXPECT_EQ(bookmark->currentState(), "End");
    EXPECT_FALSE(Active("タイトル/ReviewDialog")) << "asked once";
}

// The after-story entry: locked texts while the collection is incomplete; with it complete, the dialog's
// button starts the after-story over the saved progress and keeps what survives a new game.
TEST_F(TitleAfterTheEnd, TheAfterStoryDialogIsLockedUntilTheCollectionIsCompleteThenRestartsTheStory) {
    ASSERT_TRUE(ShowTheBookmark());
    driver.Advance(1);
    auto* dialog = Find<StoryDialog>("タイトル/StoryDialog");
    ASSERT_TRUE(driver.Tap("タイトル/しおり/EpilogueButton"));
    driver.Advance(0.5);
    EXPECT_EQ(dialog->type(), "Locked");
    EXPECT_FALSE(Active("タイトル/StoryDialog/Panel/RestartButton")) << "no start button";
    const std::string locked = SlumText::GetLocalized("未解放_説明");
    EXPECT_NE(Find<engine::ui::Text>("タイトル/StoryDialog/Panel/Description")->text.find(locked.substr(0, 9)), std::string::npos);
    ASSERT_TRUE(driver.Tap("タイトル/StoryDialog/Panel/CloseButton"));
    driver.Advance(0.5);

    for (const auto& item : ItemData::ItemList()) ItemData::Collection::Set(item, true);
    ASSERT_GE(ItemData::Collection::Rate(), 1.0f);
    ASSERT_TRUE(driver.Tap("タイトル/しおり/EpilogueButton"));
    driver.Advance(0.5);
    EXPECT_EQ(dialog->type(), "BtS");
    EXPECT_EQ(Find<engine::ui::Text>("タイトル/StoryDialog/Panel/RestartButton/Label")->text, SlumText::GetLocalized("はじめる"));
    ASSERT_TRUE(driver.Tap("タイトル/StoryDialog/Panel/RestartButton"));
    EXPECT_TRUE(GameState::その後());
    EXPECT_TRUE(GameState::クリア済み()) << "meta progress survives the restart";
    ASSERT_TRUE(driver.StepUntil([] { return Scene(StartScreen::NextScene()) && !Scene("タイトル"); }, 10))
        << StartScreen::NextScene();
}

// The review request waits out the after-story dialog; once the dialog's button has started the game it
// must not come up over the page turn (a dialog holds the game's time, and the title no longer answers).
TEST_F(ScenesTest, TheReviewRequestDoesNotOpenOverAGameBeingStarted) {
    AtStory({"エンドC章-END"});
    GameState::Setクリア済み(true);
    for (const auto& item : ItemData::ItemList()) ItemData::Collection::Set(item, true);
    driver.LoadScene("タイトル");
    ASSERT_TRUE(driver.StepUntil([this] { return driver.Tap("タイトル/しおり/EpilogueButton"); }, 6));
    driver.Advance(0.5);
    ASSERT_TRUE(driver.Tap("タイトル/StoryDialog/Panel/RestartButton"));
    ASSERT_TRUE(driver.StepUntil([] { return Scene(StartScreen::NextScene()) && !Scene("タイトル"); }, 10))
        << "time scale " << engine::Time::timeScale();
    EXPECT_GT(engine::Time::timeScale(), 0);
}

// After the after-story the title opens on the memories view. The review request waits for that change to
// end: opened during it, the request held the game's time and so the change, which held every tap.
TEST_F(ScenesTest, AfterTheAfterStoryTheReviewRequestWaitsForTheMemoriesViewAndAnswers) {
    AtStory({"BtS章-END"});
    GameState::Setクリア済み(true);
    GameState::Setタブレット解放(true);
    GameState::SetBtSクリア済み(true);
    driver.LoadScene("タイトル");
    ASSERT_TRUE(driver.StepUntil([] { return Active("タイトル/ReviewDialog"); }, 6));
    ASSERT_TRUE(driver.StepUntil([this] { return driver.Tap("タイトル/ReviewDialog/Panel/CloseButton"); }, 3))
        << "time scale " << engine::Time::timeScale();
    ASSERT_TRUE(driver.StepUntil([] { return !Active("タイトル/ReviewDialog"); }, 2));
    EXPECT_GT(engine::Time::timeScale(), 0);
    EXPECT_TRUE(Active("タイトル/BookMenu"));
    EXPECT_TRUE(Find<engine::ui::CanvasGroup>("タイトル")->blocksRaycasts) << "the memories view answers";
    EXPECT_TRUE(driver.StepUntil([] { return !GameState::タブレット解放(); }, 3)) << "the tablet's unlock played";
    engine::GameObject* tablet = engine::HeadlessDriver::Find("タイトル/BookMenu")->FindDeep("TabletButton", false);
    ASSERT_TRUE(tablet);
    EXPECT_FALSE(tablet->Find("Disabled/Lock")->activeInHierarchy()) << "no lock on the unlocked tablet";
}

// An undefined view change is refused with its message and changes nothing.
TEST_F(ScenesTest, AnUndefinedViewTransitionIsRefused) {
    driver.LoadScene("タイトル");
    std::vector<std::string> errors;
    auto old = engine::SetLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    TitleScene::Instance()->Transition(TitleScene::View::回想選択, TitleScene::View::KOLIBE本, 1);
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(errors, std::vector<std::string>{"Transition from:回想選択 to:KOLIBE本 undefined."});
    EXPECT_EQ(TitleScene::Instance()->animator()->currentState(), "Idle");
}

// The bookmark opens the memories view: taps on the title are held back until the animation has ended,
// then the book menu is told it is shown; "TitleButton" plays the way back.
TEST_F(TitleAfterTheEnd, TheBookmarkOpensTheMemoriesViewWithTapsHeldUntilItHasOpened) {
    ASSERT_TRUE(ShowTheBookmark());
    driver.Advance(1);
    struct Shown : engine::ComponentT<Shown> {
        int count = 0;
        void OnMessage(std::string_view m, const engine::MessageArg&) override { count += m == "OnShown"; }
    };
    auto* menu = engine::HeadlessDriver::Find("タイトル/BookMenu")->AddComponent<Shown>();
    auto* title = TitleScene::Instance();
    ASSERT_TRUE(driver.Tap("タイトル/しおり"));
    EXPECT_FALSE(title->canvas()->blocksRaycasts) << "a second tap cannot start it again";
    EXPECT_EQ(menu->count, 0);
    ASSERT_TRUE(driver.StepUntil([title] { return title->canvas()->blocksRaycasts; }, 3));
    EXPECT_EQ(menu->count, 1);
    EXPECT_TRUE(Active("タイトル/BookMenu"));
    EXPECT_EQ(title->animator()->currentState(), "回想選択NL");
    ASSERT_TRUE(driver.Tap("タイトル/BookMenu/BookMenu/TitleButton"));  // on the shelf
    ASSERT_TRUE(driver.StepUntil([title] { return title->animator()->normalizedTime() <= 0; }, 3));
    EXPECT_EQ(menu->count, 1) << "going back tells the menu nothing";
}

// The bookmark's label under the ribbon keeps its word whole, on one line in its box, in every language.
TEST_F(TitleAfterTheEnd, TheBookmarksLabelKeepsItsWordWholeInEveryLanguage) {
    ASSERT_TRUE(ShowTheBookmark());
    auto* label = Find<engine::ui::Text>("タイトル/しおり/Label");
    ASSERT_NE(label, nullptr);
    for (const std::string language : {"英語", "韓国語", "日本語"}) {
        BrinwickSettings::Set言語(language);
        driver.Step();
        ASSERT_FALSE(label->text.empty()) << language;
        const engine::TextLayout* l = label->textLayout();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(label->lineCount(), 1) << language << ": " << label->text << " at " << label->effectiveFontSize();
        EXPECT_FALSE(l->wordsCut) << language;
        EXPECT_LE(l->size.x, label->transform().size().x) << language;
        EXPECT_GE(label->effectiveFontSize(), label->fontSizeMin) << language;
    }
}

// The language panel's toggles set the language named by their object.
TEST_F(ScenesTest, TheLanguageTogglesSetTheLanguageTheyAreNamedAfter) {
    driver.LoadScene("タイトル");
    auto* start = Find<StartScreen>("タイトル/StartScreen");
    ASSERT_TRUE(StepUntilLoaded([start] { return start->ready(); }));
    ASSERT_TRUE(driver.Tap("タイトル/StartScreen/Buttons/言語設定"));
    driver.Advance(0.6);
    ASSERT_TRUE(Active("タイトル/StartScreen/LanguageSettings"));
    auto* japanese = Find<engine::ui::Toggle>("タイトル/StartScreen/LanguageSettings/Panel/日本語");
    EXPECT_TRUE(japanese->isOn());
    ASSERT_TRUE(driver.Tap("タイトル/StartScreen/LanguageSettings/Panel/英語"));
    EXPECT_EQ(BrinwickSettings::言語(), "英語");
    EXPECT_FALSE(japanese->isOn()) << "one language at a time";
}
