#include <gtest/gtest.h>

#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/World.h"
#include "transitions/MekuriSwitcher.h"
#include "scenes/EndingScreen.h"
#include "scenes/ScenesFixture.h"
#include "scenes/StartScreen.h"
#include "scenes/StoryDialog.h"
#include "scenes/TitleScene.h"
#include "text/SlumTextView.h"

namespace {

bool Active(std::string_view path) {
    engine::GameObject* g = engine::HeadlessDriver::Find(path);
    return g && g->activeInHierarchy();
}

// Reads the open book to its end by tapping its tap area; the number of taps.
int ReadToEnd(engine::HeadlessDriver& driver, EhonScene& book, const std::string& tapArea) {
    int taps = 0;
    auto ready = [&book] { return book._nextButton->enabled(); };
    while (book.rowsLeft() > 0 && driver.StepUntil(ready, 5)) {
        driver.Tap(tapArea);
        ++taps;
    }
    driver.StepUntil(ready, 5);
    driver.Tap(tapArea);
    return taps + 1;
}

}  // namespace

// Where a page belongs, and which atlas an additional page is looked up in.
TEST(EhonPagesTest, PagesSitInTheAtlasOfTheirChapterTheAdditionalBooksOrTheDifferences) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"シナリオ1-1-1", "絵本1"}, {"シナリオ3-C-3", "絵本3"}, {"シナリオEC-10", "絵本EC"},
        {"シナリオ1-1-3a", "絵本差分"}, {"IF-3a", "絵本差分"}, {"IF-1", "追加絵本1"}, {"IF-4", "追加絵本2"},
        {"IF-7", "追加絵本4"},
    };
    for (const auto& [page, atlas] : cases) EXPECT_EQ(EhonPages::AtlasOf(page), atlas) << page;
}

// A conversation's part opened over the running town: the book draws on top, reads its part, turns
// itself away and the town carries on beneath.
TEST_F(ScenesTest, APartOpenedOverTheTownReadsItsPagesAndRemovesItself) {
    AtStory({"2章-10"});
    ScenarioData::SetEhon();
    ScenarioData::EndReading();
    driver.LoadScene("スラム");
    ASSERT_TRUE(ReachScene("スラム"));
    ScenarioData::ehonPart = "2章-10-ノート";
    SceneChanger::AddScene("絵本");
    ASSERT_TRUE(driver.StepUntil([] { return EhonScene::isOpened && !SceneChanger::IsWaiting(); }, 5));
    auto* book = Find<EhonScene>("絵本");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), Scene("絵本"));
    EXPECT_EQ(book->_sceneCamera->depth, 1) << "the book draws over the town";
    ReadToEnd(driver, *book, "絵本/TapScreen");
    ASSERT_TRUE(driver.StepUntil([] { return !Scene("絵本"); }, 5));
    EXPECT_FALSE(EhonScene::isOpened);
    EXPECT_FALSE(ScenarioData::ehonPart.has_value());
    EXPECT_NE(Scene("スラム"), nullptr) << "the town was never left";
}

// Re-reading a part from the title: pictures cross-fade instead of turning, the story's own reading is
// left alone, and the end closes the view inside the title.
TEST_F(ScenesTest, InMemoryModeTheBookCrossFadesAndClosesInsideTheTitle) {
    driver.LoadScene("タイトル");
    auto* book = Find<EhonScene>("タイトル/EhonMemory");
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->ShowMemory("1章-1"));
    ASSERT_TRUE(book->isMemory());
    ASSERT_TRUE(driver.StepUntil([book] { return book->_nextButton->enabled(); }, 5));
    EXPECT_FALSE(ScenarioData::reading.has_value()) << "a memory is no reading of the story";
    driver.Tap("タイトル/EhonMemory/TapScreen");
    ASSERT_TRUE(driver.StepUntil([book] { return book->_nextButton->enabled(); }, 5));
    driver.Tap("タイトル/EhonMemory/TapScreen");  // to the second picture
    driver.Step(3);
    EXPECT_TRUE(book->_ehonPage2->gameObject().activeSelf()) << "the next picture fades in on the second page";
    EXPECT_FALSE(SceneChanger::Instance()->mekuri()->gameObject().activeSelf()) << "no page turn";
    ReadToEnd(driver, *book, "タイトル/EhonMemory/TapScreen");
    ASSERT_TRUE(driver.StepUntil([book] { return !book->gameObject().activeSelf(); }, 3));
    EXPECT_NE(Scene("タイトル"), nullptr);
    EXPECT_FALSE(ScenarioData::ehonPart.has_value());
    EXPECT_FALSE(ScenarioData::HasReadScenario("1章-1"));
}

// The ending replayed inside the title starts at once and reports its end upward instead of moving on.
TEST_F(ScenesTest, TheEndingReplayedInTheTitleReportsItsEndAndStays) {
    driver.LoadScene("タイトル");
    struct Listener : engine::ComponentT<Listener> {
        int fin = 0;
        void OnMessage(std::string_view m, const engine::MessageArg&) override { fin += m == "OnShownFinInEnding"; }
    };
    auto* listener = engine::HeadlessDriver::Find("タイトル")->AddComponent<Listener>();
    engine::GameObject* ending = engine::HeadlessDriver::Find("タイトル/Ending");
    ending->SetActive(true);
    auto* screen = ending->GetComponent<EndingScreen>();
    driver.Step(3);
    ASSERT_TRUE(screen->isMemory());
    EXPECT_TRUE(screen->playing());
    EXPECT_TRUE(Active("タイトル/Ending/Contents/Ehon/TextMemory"));
    EXPECT_FALSE(Active("タイトル/Ending/Contents/Ehon/TextEnding"));
    EXPECT_EQ(engine::HeadlessDriver::Find("タイトル/Ending/Parts/Ending"), nullptr) << "the real ending's hook is gone";
    ASSERT_TRUE(driver.StepUntil([listener] { return listener->fin > 0; }, 100));
    driver.Advance(1);
    EXPECT_FALSE(ScenarioData::HasReadEnding::Get("エンドC")) << "a replay records nothing";
    EXPECT_NE(Scene("タイトル"), nullptr);
    EXPECT_FALSE(SceneChanger::IsLoading());
}

// Rewriting from a chapter of the heroine's book: the main progress starts over at that chapter, what
// outlives a new game stays, and the title turns into the story's next scene.
TEST_F(ScenesTest, RewritingFromAChapterResetsTheStoryAndKeepsMetaProgress) {
    AtStory({"エンドC章-END"});
    GameState::Setクリア済み(true);
    GameState::Setレビュー済み(true);
    const std::string item = ItemData::ItemList().front();
    ItemData::Collection::Set(item, true);
    driver.LoadScene("タイトル");
    ASSERT_TRUE(driver.StepUntil([] { return Active("タイトル/しおり"); }, 6));
    auto* dialog = Find<StoryDialog>("タイトル/StoryDialog");
    dialog->Show("KOLIBE", 2);
    driver.Advance(0.5);
    EXPECT_EQ(Find<engine::ui::Text>("タイトル/StoryDialog/Panel/RestartButton/Label")->text,
              SlumText::GetLocalized("書きなおす"));
    ASSERT_TRUE(driver.Tap("タイトル/StoryDialog/Panel/RestartButton"));
    EXPECT_EQ(ScenarioData::NextMainID(), "2章-1");
    EXPECT_FALSE(GameState::HasEnded());
    EXPECT_TRUE(GameState::クリア済み());
    EXPECT_TRUE(ItemData::Collection::Get(item));
    const std::string next = StartScreen::NextScene();
    ASSERT_TRUE(driver.StepUntil([&next] { return Scene(next) && !Scene("タイトル"); }, 10)) << next;
}
