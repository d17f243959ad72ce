// The title's shelf and the heroine's book, in the real title scene: the tablet's one-time unlock, each
// book opened and closed, the chapter pages, a picture-book part re-read in memory mode, the rewrite.
#include "ScenesFixture.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/BookMenu.h"
#include "scenes/ItemCollection.h"
#include "views/OnClickHandler.h"
#include "platform/ui/Canvas.h"
#include "scenes/KolibeBook.h"
#include "sound/BGM.h"

namespace {

// Plays the title's shelf in the real scene: it puts the save into a known state, loads the title,
// taps objects by path and waits for the slides to end. Most tests start with OpenShelf and move
// between shelf and books with TapAndSettle, which relies on the shelf's busy flag. The last test
// sets up a story still in progress instead, because it needs the town loaded beneath the title.
class ShelfTest : public ScenesTest {
  protected:
    // A cleared game whose tablet was just unlocked: the title opens on the shelf.
    BookMenu* OpenShelf() {
        GameState::Setクリア済み(true);
        GameState::SetBtSクリア済み(true);
        GameState::Setタブレット解放(true);
        GameState::Setレビュー済み(true);  // no review dialog holding the game over the shelf
        // Comes after the flags, since it drops the cached state, and before the scene is loaded,
        // so the title starts from what was saved.
        AtStory({"エンドC章-END"});
        driver.LoadScene("タイトル");
        auto* shelf = Find<BookMenu>("タイトル/BookMenu");
        // An ASSERT cannot be used in a function that returns a value, so a missing shelf is only
        // recorded here and each caller asserts the pointer again.
        EXPECT_NE(shelf, nullptr);
        // The flag set above stands for an unlock still to be shown. The title clears it once the
        // unlock has played, so its clearing is the sign to go on.
        EXPECT_TRUE(driver.StepUntil([] { return !GameState::タブレット解放(); }, 20)) << "the unlock played";
        driver.Advance(0.5);
        return shelf;
    }
    // Answers false for a missing object as well as for a hidden one, and an object under an
    // inactive parent also counts as hidden.
    static bool Active(std::string_view path) {
        engine::GameObject* g = engine::HeadlessDriver::Find(path);
        return g && g->activeInHierarchy();
    }
    void TapAndSettle(const std::string& path, BookMenu* shelf) {
        ASSERT_TRUE(driver.Tap(path)) << path;
        // The slide needs a moment to begin. Asking busy() straight after the tap could find the
        // shelf still idle and end the wait before anything had moved.
        driver.Step(2);
        ASSERT_TRUE(driver.StepUntil([shelf] { return !shelf->busy(); }, 3)) << path;
        driver.Step();
    }
};

TEST_F(ShelfTest, TheTabletUnlocksOnceAndEachBookOpensAndCloses) {
    BookMenu* shelf = OpenShelf();
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(shelf->tabletUsable());
    EXPECT_TRUE(engine::HeadlessDriver::Find("タイトル/BookMenu/BookMenu/TabletButton")->GetComponent<engine::ui::Image>()->enabled());
    // The dark cover over the tablet must have drained completely, not just be on its way.
    EXPECT_FLOAT_EQ(engine::HeadlessDriver::Find("タイトル/BookMenu/BookMenu/TabletButton/Disabled")
                        ->GetComponent<engine::ui::Image>()->fillAmount, 0);
    const std::vector<std::pair<std::string, std::string>> books = {
        {"KolibeButton", "KolibeBook"}, {"TabletButton", "Tablet"}, {"ItemButton", "ItemList"}};
    for (const auto& [button, book] : books) {
        TapAndSettle("タイトル/BookMenu/BookMenu/" + button, shelf);
        EXPECT_TRUE(Active("タイトル/BookMenu/" + book)) << book;
        EXPECT_FALSE(Active("タイトル/BookMenu/BookMenu")) << book << ": the shelf slid away";
        // Only KolibeBook keeps its back button under UISet, giving "KolibeBook/UISet/回想もどるボタン";
        // for the others it sits directly below, as in "Tablet/回想もどるボタン".
        TapAndSettle("タイトル/BookMenu/" + book + (book == "KolibeBook" ? "/UISet" : "") + "/回想もどるボタン", shelf);
        EXPECT_FALSE(Active("タイトル/BookMenu/" + book)) << book;
        EXPECT_TRUE(Active("タイトル/BookMenu/BookMenu")) << book << ": the shelf is back";
    }
    // ItemButton is last in the list above, so its book is the one remembered, even after it was
    // closed.
    EXPECT_EQ(shelf->lastShown(), BookMenu::Book::アイテム図鑑);
}

TEST_F(ShelfTest, TheHeroinesBookTurnsItsChaptersAndReReadsAPart) {
    BookMenu* shelf = OpenShelf();
    ASSERT_NE(shelf, nullptr);
    TapAndSettle("タイトル/BookMenu/BookMenu/KolibeButton", shelf);
    auto* book = Find<KolibeBook>("タイトル/BookMenu/KolibeBook");
    ASSERT_NE(book, nullptr);
    driver.Advance(0.6);
    const std::string ui = "タイトル/BookMenu/KolibeBook/UISet/";
    auto index = [&] { return engine::HeadlessDriver::Find(ui + "Index")->GetComponent<engine::ui::Text>()->text; };
    auto usable = [&](const char* b) {
        return engine::HeadlessDriver::Find(ui + b)->GetComponent<engine::ui::Button>()->interactable;
    };
    EXPECT_EQ(book->page(), 1);
    EXPECT_EQ(index(), "１");
    EXPECT_FALSE(usable("LeftPageButton"));
    // Starting on page 1, three turns lead to page 4. That is the last page, so the right button
    // must be off and the left one on.
    const std::vector<std::string> digits = {"２", "３", "４"};
    for (const auto& d : digits) {
        ASSERT_TRUE(driver.Tap(ui + "RightPageButton"));
        driver.Advance(0.6);
        EXPECT_EQ(index(), d);
    }
    EXPECT_FALSE(usable("RightPageButton"));
    EXPECT_TRUE(usable("LeftPageButton"));
    // Each digit becomes its full-width form, for numbers of more than one digit too.
    EXPECT_EQ(KolibeBook::TofullNum(1024), "１０２４");
    // The second tap comes without waiting for the first turn to end, and both must count: 4 - 2 =
    // 2.
    ASSERT_TRUE(driver.Tap(ui + "LeftPageButton"));
    ASSERT_TRUE(driver.Tap(ui + "LeftPageButton"));
    driver.Advance(0.6);
    ASSERT_EQ(book->page(), 2);

    // A thumbnail re-reads its part in memory mode, then the book comes back on the same page.
    ASSERT_TRUE(driver.Tap("タイトル/BookMenu/KolibeBook/BookPart/Pages/Page2/Thumbnail_2章-1"));
    auto* ehon = Find<EhonScene>("タイトル/EhonMemory");
    ASSERT_NE(ehon, nullptr);
    ASSERT_NE(book->_ehonPart, nullptr) << "the scene gives the book its picture-book player";
    // The book reports the replay before the picture-book screen shows, so the two are waited for
    // in that order.
    ASSERT_TRUE(driver.StepUntil([book] { return book->replaying(); }, 1)) << "the thumbnail was tapped";
    ASSERT_TRUE(driver.StepUntil([] { return Active("タイトル/EhonMemory"); }, 3));
    EXPECT_TRUE(book->replaying());
    // The part is taken from the thumbnail that was tapped, Thumbnail_2章-1, and is cleared again
    // once the reading is over.
    EXPECT_EQ(ScenarioData::ehonPart, std::optional<std::string>("2章-1"));
    // The bound of 400 rounds, 200 seconds of game running at most, lets a part that never ends
    // fail at the check below instead of hanging. The result of the tap is ignored, because the
    // screen may be closing at that moment.
    for (int i = 0; i < 400 && Active("タイトル/EhonMemory"); ++i) {
        driver.Tap("タイトル/EhonMemory/TapScreen");
        driver.Advance(0.5);
    }
    EXPECT_FALSE(Active("タイトル/EhonMemory")) << "the part was read to its end";
    ASSERT_TRUE(driver.StepUntil([book] { return !book->replaying(); }, 3));
    driver.Advance(0.6);
    EXPECT_EQ(book->page(), 2);
    EXPECT_TRUE(Active("タイトル/BookMenu/KolibeBook/BookPart/Pages/Page2"));
    EXPECT_FALSE(ScenarioData::ehonPart.has_value());
    // The shadow behind the book must have faded out again, or it would stay over the shelf after
    // the replay.
    EXPECT_NEAR(engine::HeadlessDriver::Find("タイトル/BookMenu/KolibeBook/Shadow")->GetComponent<engine::ui::Image>()->color.a,
                0, 0.01);
}

TEST_F(ShelfTest, ARewriteFromAChapterOpensTheStoryDialogAndKeepsTheEncyclopaedia) {
    // Entered before OpenShelf, which clears the item cache, so the entry checked at the end has
    // to come from the save.
    ItemData::Collection::Set("バラ", true);
    BookMenu* shelf = OpenShelf();
    ASSERT_NE(shelf, nullptr);
    TapAndSettle("タイトル/BookMenu/BookMenu/KolibeButton", shelf);
    driver.Advance(0.6);
    const std::string ui = "タイトル/BookMenu/KolibeBook/UISet/";
    // Two turns lead from page 1 to page 3, the chapter the rewrite starts from.
    ASSERT_TRUE(driver.Tap(ui + "RightPageButton"));
    ASSERT_TRUE(driver.Tap(ui + "RightPageButton"));
    driver.Advance(0.6);
    ASSERT_TRUE(driver.Tap(ui + "RewriteButton"));
    driver.Advance(0.5);
    ASSERT_TRUE(Active("タイトル/StoryDialog"));
    ASSERT_TRUE(driver.Tap("タイトル/StoryDialog/Panel/RestartButton"));
    driver.Step(2);
    EXPECT_TRUE(ItemData::Collection::Get("バラ")) << "the encyclopaedia outlives a rewrite";
    EXPECT_TRUE(GameState::クリア済み()) << "so do the meta flags";
    // Only leaving the end of the story is checked, not the exact scenario at which the chapter
    // begins.
    EXPECT_NE(ScenarioData::NextMainID(), "エンドC章-END") << "the story starts over at the chapter";
}

}  // namespace

namespace {

TEST_F(ShelfTest, TheEndingIsReplayedToItsEndAndTheBookComesBack) {
    BookMenu* shelf = OpenShelf();
    ASSERT_NE(shelf, nullptr);
    TapAndSettle("タイトル/BookMenu/BookMenu/KolibeButton", shelf);
    driver.Advance(0.6);
    auto* book = Find<KolibeBook>("タイトル/BookMenu/KolibeBook");
    ASSERT_NE(book->_ending, nullptr);
    // Three taps in a row go from page 1 to page 4, the page that carries the ending button.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver.Tap("タイトル/BookMenu/KolibeBook/UISet/RightPageButton"));
    driver.Advance(0.6);
    ASSERT_TRUE(driver.Tap("タイトル/BookMenu/KolibeBook/BookPart/Pages/Page4/EndingButton"));
    ASSERT_TRUE(driver.StepUntil([] { return Active("タイトル/Ending"); }, 2));
    EXPECT_TRUE(book->replaying());
    // The ending runs at its full length with no tap to hurry it, hence the long limit.
    ASSERT_TRUE(driver.StepUntil([book] { return !book->replaying(); }, 110)) << "the ending played to its end";
    EXPECT_FALSE(Active("タイトル/Ending"));
    EXPECT_NE(Scene("タイトル"), nullptr) << "the replay stays in the title";
    driver.Advance(0.6);
    EXPECT_TRUE(Active("タイトル/BookMenu/KolibeBook/BookPart/Pages/Page4"));
    EXPECT_EQ(BGM::current(), BGM::MoodClip("Main")) << "the title's music is back";
}

}  // namespace

// The back key acts on what is shown: over the encyclopaedia it closes an item's card before the book,
// and back at the start screen no shelf button is left to click unseen (the game offers to quit).
TEST_F(ShelfTest, TheBackKeyClosesWhatIsOnTopAndLeavesNothingUnseenBehind) {
    BookMenu* shelf = OpenShelf();
    ASSERT_NE(shelf, nullptr);
    TapAndSettle("タイトル/BookMenu/BookMenu/ItemButton", shelf);
    auto* items = Find<ItemCollection>("タイトル/BookMenu/ItemList/ItemCollection");
    ASSERT_NE(items, nullptr);
    // The card is opened by a direct call, so the test does not depend on where the item stands in
    // the list.
    items->ShowItemDialog("充電器");
    driver.Advance(0.5);
    ASSERT_TRUE(Active("タイトル/BookMenu/ItemList/ItemCollection/ItemDialog"));
    // One press may close one layer only. The card goes first and the book must still be there;
    // the second press then closes the book.
    ASSERT_TRUE(OnClickHandler::OnBackPressed());
    driver.Advance(0.5);
    EXPECT_FALSE(Active("タイトル/BookMenu/ItemList/ItemCollection/ItemDialog")) << "the card closed";
    EXPECT_TRUE(Active("タイトル/BookMenu/ItemList")) << "the book stays";
    ASSERT_TRUE(OnClickHandler::OnBackPressed());
    ASSERT_TRUE(driver.StepUntil([shelf] { return !shelf->busy(); }, 3));
    EXPECT_TRUE(Active("タイトル/BookMenu/BookMenu")) << "then the book closes";

    ASSERT_TRUE(driver.Tap("タイトル/BookMenu/BookMenu/TitleButton"));
    ASSERT_TRUE(driver.StepUntil([] { return !Active("タイトル/BookMenu"); }, 3)) << "the shelf goes at the start screen";
    driver.Advance(0.5);
    // False means that no button took the key. True here would mean that a shelf button still
    // answers although the shelf is hidden.
    EXPECT_FALSE(OnClickHandler::OnBackPressed()) << "nothing unseen answers: the game offers to quit";
    // The title must accept taps again, or the bookmark tapped next could not bring the shelf
    // back.
    EXPECT_TRUE(Find<engine::ui::CanvasGroup>("タイトル")->blocksRaycasts);
    ASSERT_TRUE(driver.Tap("タイトル/しおり"));
    ASSERT_TRUE(driver.StepUntil([] { return Active("タイトル/BookMenu/BookMenu"); }, 3)) << "and it comes back";
}

// While the title slides to the shelf its own raycasts are off; a tap then must not reach the town loaded
// ahead beneath it (its menu would open and hold the game's time, freezing the title half-way).
TEST_F(ShelfTest, ATapDuringTheTitlesSlideDoesNotReachTheTownBeneath) {
    GameState::Setクリア済み(true);
    GameState::Setレビュー済み(true);
    // A position in the middle of the story, with no tablet unlock set, so there is no unlock to
    // wait for as in OpenShelf.
    AtStory({"2章-5"});
    driver.LoadScene("タイトル");
    // Both conditions are needed: the town has to be there to receive a stray tap, and the
    // bookmark has to be visible to start the slide.
    ASSERT_TRUE(driver.StepUntil([] { return Scene("スラム") && Active("タイトル/しおり"); }, 10)) << "the town loaded ahead";
    driver.Advance(1);
    ASSERT_TRUE(driver.Tap("タイトル/しおり"));
    driver.Step(2);
    // Makes sure that the tap below really falls within the slide; once the title blocks taps
    // again the test would prove nothing.
    ASSERT_FALSE(Find<engine::ui::CanvasGroup>("タイトル")->blocksRaycasts) << "the slide is under way";
    // The tap itself succeeds even though the button must not react, so the check on the town's
    // menu is the one that decides.
    ASSERT_TRUE(driver.Tap("スラム/UI/Main/MenuButton"));
    driver.Step(2);
    EXPECT_FALSE(Active("スラム/UI/Overlay/Menu")) << "the town's menu stayed shut";
    // Had the menu opened, it would hold game time and the slide would never finish, so reaching
    // the end is a second proof.
    ASSERT_TRUE(driver.StepUntil([] { return Find<engine::ui::CanvasGroup>("タイトル")->blocksRaycasts; }, 3))
        << "the slide ends; time scale " << engine::Time::timeScale();
    EXPECT_TRUE(Active("タイトル/BookMenu/BookMenu"));
}
