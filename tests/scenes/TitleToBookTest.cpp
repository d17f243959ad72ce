/*
 * Plays the way from the title into the opening picture book and on into the town, with a headless
 * driver that taps objects by path and steps time until a condition holds. The tests look at what
 * the scene objects show after each step, and at the shared state of EhonPages, ScenarioData and
 * MapState that the scenes leave behind. EhonPages outlives a single scene, so tests that need
 * their own page source reset it before the title is loaded. Taps are sent once the screen reports
 * itself ready, since pages and fades take time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/art/BakedArt.h"
#include "platform/ui/UiSystem.h"

#include "scenes/ScenesFixture.h"
#include "scenes/SceneNames.h"
#include "scenes/StartScreen.h"
#include "state/MapState.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "text/SlumTextView.h"

namespace {

// Gives the name of the picture on show, or an empty string when there is no sprite or the image
// is switched off. A hidden page therefore never compares equal to a page name.
std::string PageOf(const EhonScene& book) {
    const engine::ui::Sprite* s = book._ehonPage->sprite.get();
    return s && book._ehonPage->enabled() ? s->name : std::string();
}

}  // namespace

TEST_F(ScenesTest, AFreshSavesTapOnTheTitleOpensTheOpeningPictureBook) {
    // The pages are still loading when the title comes up.
    EhonPages::ResetForTests();
    // The gate has to be shut before Init, or the pages could be loaded before the title is looked
    // at.
    scenes_test::gateOpen = false;
    EhonPages::Init();
    driver.LoadScene("タイトル");
    auto* start = Find<StartScreen>("タイトル/StartScreen");
    ASSERT_NE(start, nullptr);
    // Time passes with the gate shut, so a title that is still not ready is held by the pages and
    // not by a lack of frames.
    driver.Advance(5);
    EXPECT_FALSE(start->ready());
    EXPECT_FALSE(engine::HeadlessDriver::Find("タイトル/StartScreen/TapPrompt")->activeSelf())
        << "tap to start waits for the pages";
    EXPECT_TRUE(engine::HeadlessDriver::Find("タイトル/StartScreen/Loading")->activeSelf());
    scenes_test::gateOpen = true;
    ASSERT_TRUE(StepUntilLoaded([start] { return start->ready(); }));
    EXPECT_TRUE(EhonPages::IsLoaded());
    EXPECT_NE(Scene("絵本"), nullptr) << "the book is loaded ahead";
    ASSERT_TRUE(driver.StepUntil([] { return engine::HeadlessDriver::Find("タイトル/StartScreen/TapPrompt")->activeSelf(); }, 2));

    ASSERT_TRUE(driver.Tap("タイトル/StartScreen/TapToStart"));
    ASSERT_TRUE(ReachScene("絵本"));
    ASSERT_TRUE(driver.StepUntil([] { return !Scene("タイトル"); }, 2)) << "the title goes once the page has turned";
    auto* book = Find<EhonScene>("絵本");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(PageOf(*book), "シナリオ1-1-1");
    EXPECT_EQ(ScenarioData::ReadingId(), "1章-1");
    driver.Advance(1);
    EXPECT_TRUE(book->_ehonText->label()->text.starts_with("ゴミ山")) << book->_ehonText->label()->text;
}

// The opening book, tap by tap: each row's picture and text in order, a difference fading in over its
// picture without a page turn, the reading recorded at the end and the page turn on into the town.
TEST_F(ScenesTest, TheOpeningBookPlaysPageByPageRecordsItsReadingAndGoesOnIntoTheTown) {
    driver.LoadScene("絵本");
    auto* book = Find<EhonScene>("絵本");
    ASSERT_NE(book, nullptr);
    // The next button is enabled again when a row has finished showing, so it serves as the signal
    // for reading the row and for the next tap.
    auto tapReady = [book] { return book->_nextButton->enabled(); };
    ASSERT_TRUE(driver.StepUntil(tapReady, 5));
    // The first row is on show before any tap, so both lists start with it. Each tap in the loop
    // adds one entry: nine taps and the first row make the ten expected below.
    std::vector<std::string> pages{PageOf(*book)}, texts{book->_ehonText->label()->text};
    bool sawDifference = false;
    while (book->rowsLeft() > 0) {
        ASSERT_TRUE(driver.Tap("絵本/TapScreen"));
        // The overlay is looked at right after the tap, before the wait for the button, because
        // the empty text can be seen only while the fade runs.
        engine::GameObject* overlay = book->_ehonPage->gameObject().Find("差分a");
        if (overlay->activeSelf() && !sawDifference) {
            sawDifference = true;
            EXPECT_EQ(PageOf(*book), "シナリオ1-1-3") << "a difference fades in over its picture";
            EXPECT_EQ(book->_ehonText->label()->text, "") << "its text comes once the fade is done";
            EXPECT_EQ(overlay->GetComponent<engine::ui::Image>()->sprite->name, "シナリオ1-1-3a");
        }
        ASSERT_TRUE(driver.StepUntil(tapReady, 5)) << "after " << texts.size() << " rows";
        pages.push_back(PageOf(*book));
        texts.push_back(book->_ehonText->label()->text);
    }
    EXPECT_TRUE(sawDifference);
    // A name that repeats is a row with new text over the same picture. The difference's own
    // picture, シナリオ1-1-3a, is absent because PageOf reads the page underneath and not the overlay.
    const std::vector<std::string> wantPages{"シナリオ1-1-1", "シナリオ1-1-1", "シナリオ1-1-2", "シナリオ1-1-3", "シナリオ1-1-3",
                                             "シナリオ1-1-4", "シナリオ1-1-4", "シナリオ1-1-5", "シナリオ1-1-5", "シナリオ1-1-6"};
    EXPECT_EQ(pages, wantPages);
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_TRUE(texts[1].starts_with("夕方になると")) << texts[1];
    EXPECT_NE(texts[4].find("K・O・L・I・B・E"), std::string::npos) << texts[4];
    // With no rows left the last row is still on show and the reading is still open; it takes one
    // more tap to close the book and record it.
    EXPECT_FALSE(ScenarioData::HasReadScenario("1章-1"));

    ASSERT_TRUE(driver.Tap("絵本/TapScreen"));
    EXPECT_TRUE(ScenarioData::HasReadScenario("1章-1")) << "the reading ends with the book";
    EXPECT_EQ(MapState::Last(), 店舗::カフェ);
    const std::string town = EhonScene::TownScene();
    ASSERT_TRUE(ReachScene(town));
    ASSERT_TRUE(driver.StepUntil([] { return !Scene("絵本"); }, 3));
    EXPECT_FALSE(EhonScene::isOpened);
}

// The game's path: the build's baked pages, a page each, asked for by the book that shows them and
// given back when it closes; the title and the town hold none.
TEST_F(ScenesTest, ABookHoldsTheBakedPagesItShowsOnlyWhileItIsOpen) {
    EhonPages::ResetForTests();
    EhonPages::SetSource(nullptr);
    std::string err;
    ASSERT_TRUE(engine::art::OpenBakedArt(*engine::ui::UiDevice(), err)) << err;
    // A local object's destructor also runs when an ASSERT leaves the test early, so later tests
    // don't inherit the baked art. The pages are reset first, while the art they come from is
    // still open.
    struct Close {
        ~Close() {
            EhonPages::ResetForTests();
            engine::art::CloseBakedArt();
        }
    } close;
    const std::vector<std::string> pages = engine::art::AtlasSprites("ehon");
    // Without names to ask about, held() would be empty and the checks for returned pages would
    // pass without testing anything.
    ASSERT_GT(pages.size(), 70u);
    // Asks for each sprite by itself, so one page that isn't ready doesn't hide the others. The
    // result follows the atlas's order, which is why it is sorted before being compared with the
    // opening list.
    auto held = [&pages] {
        std::vector<std::string> in;
        for (const auto& p : pages)
            if (engine::art::SpritesReady({p})) in.push_back(p);
        return in;
    };
    const std::vector<std::string> opening{"シナリオ1-1-1", "シナリオ1-1-2", "シナリオ1-1-3", "シナリオ1-1-3a",
                                           "シナリオ1-1-4", "シナリオ1-1-5", "シナリオ1-1-6"};
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    driver.LoadScene("タイトル");
    ASSERT_TRUE(driver.StepUntil([] { return engine::HeadlessDriver::Find("タイトル/StartScreen/TapPrompt")->activeSelf(); }, 5));
    EXPECT_EQ(held(), std::vector<std::string>{"シナリオ1-1-1"})
        << "the title holds only the first picture of the book loaded ahead for the page turn";

    ASSERT_TRUE(driver.Tap("タイトル/StartScreen/TapToStart"));
    ASSERT_TRUE(ReachScene("絵本"));
    auto* book = Find<EhonScene>("絵本");
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(driver.StepUntil([book] { return PageOf(*book) == "シナリオ1-1-1"; }, 5));
    EXPECT_EQ(sorted(held()), sorted(opening)) << "the opening book's pictures and its difference, no more";

    auto tapReady = [book] { return book->_nextButton->enabled(); };
    while (book->rowsLeft() > 0) {
        ASSERT_TRUE(driver.StepUntil(tapReady, 5));
        ASSERT_TRUE(driver.Tap("絵本/TapScreen"));
    }
    // The loop stops when the last row has been started, not finished. This wait lets it finish,
    // and the tap after it closes the book.
    ASSERT_TRUE(driver.StepUntil(tapReady, 5));
    ASSERT_TRUE(driver.Tap("絵本/TapScreen"));
    ASSERT_TRUE(ReachScene(EhonScene::TownScene()));
    ASSERT_TRUE(driver.StepUntil([] { return !Scene("絵本"); }, 3));
    EXPECT_EQ(held(), std::vector<std::string>{}) << "the closed book gave its pages back";

    // Two holders of a page (a cover on the shelf, the book): it goes with the last.
    EhonPages::Acquire({"シナリオ2-1-1"});
    EhonPages::Acquire({"シナリオ2-1-1"});
    // Acquire only asks for the page, so the sprite is looked up after loading is done.
    ASSERT_TRUE(driver.StepUntil([] { return EhonPages::IsLoaded(); }, 2));
    ASSERT_NE(EhonPages::GetSprite("シナリオ2-1-1"), nullptr);
    EhonPages::Release({"シナリオ2-1-1"});
    // Two Acquires less one Release leave one holder, so the sprite stays; the second Release
    // brings the count to none and the lookup gives null.
    EXPECT_NE(EhonPages::GetSprite("シナリオ2-1-1"), nullptr);
    EhonPages::Release({"シナリオ2-1-1"});
    EXPECT_EQ(EhonPages::GetSprite("シナリオ2-1-1"), nullptr);
    EXPECT_EQ(held(), std::vector<std::string>{});
}
