// The news tablet: the menu shows every article's title, the pages slide 750 units each in order and
// back, opening a page scrolls it to the top and going back does not, and a feature and a shop article
// share one issue page.
#include "BooksTestBench.h"
#include "app/LANGUAGE.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/FugoNews.h"

using namespace books;

namespace {

// Opens the news tablet and checks its titles, its sliding pages and the single issue page that
// articles share. Open fills tablet and news, and TapArticle builds on this prefix to open an
// article from the menu. Taps take full paths starting at "FugoNews/", while lookups through
// tablet start below it. Each slide needs time to finish before positions or the next article are
// checked.
const std::string kMenu = "FugoNews/Tablet/Screen/Home/Menu/Viewport/Content/メニュー/";

class NewsTest : public BooksTest {
  protected:
    void Open() {
        tablet = Instantiate("FugoNews");
        news = tablet->GetComponent<FugoNews>();
        ASSERT_NE(news, nullptr);
        driver.Step(2);
    }
    // Taps an article of the menu, scrolled into sight as a player would.
    void TapArticle(const std::string& name) {
        auto* scroll = tablet->Find("Tablet/Screen/Home/Menu")->GetComponent<engine::ui::ScrollRect>();
        // Names beginning with "特集_" are looked for at the top of the list (1), and the shop cards
        // and the editor's note at the bottom (0). The frames that follow let the scroll take
        // effect before the tap is aimed.
        scroll->SetVerticalNormalizedPosition(name.rfind("特集_", 0) == 0 ? 1.0f : 0.0f);
        driver.Step(2);
        Tap(kMenu + name);
    }
    // Home is the strip that carries the pages, so its x tells which page is in view: 0 for the
    // menu, one page width further left for each page after it.
    float HomeX() { return tablet->Find("Tablet/Screen/Home")->transform().anchoredPosition.x; }
    // An object without a text view gives "(no view)", but the path itself must exist, which is
    // why the title test asserts the label first.
    std::string Text(const std::string& path) {
        auto* view = tablet->Find(path)->GetComponent<SlumTextView>();
        return view ? view->GetText() : "(no view)";
    }
    GameObject* tablet = nullptr;
    FugoNews* news = nullptr;
};

TEST_F(NewsTest, TheMenuShowsEveryArticlesTitle) {
    Open();
    for (const std::string tag : {"特集_1", "特集_2", "特集_3", "特集_花屋", "特集_音楽屋", "特集_本屋", "編集後記"}) {
        std::string card = tag;
        // Shop cards are named differently from their records while the label keeps the full tag:
        // "特集_花屋" is found at "記事ボタン_花屋/特集_花屋タイトル".
        if (tag == "特集_花屋" || tag == "特集_音楽屋" || tag == "特集_本屋") card = "記事ボタン_" + tag.substr(std::string("特集_").size());
        const std::string label = "Tablet/Screen/Home/Menu/Viewport/Content/メニュー/" + card + "/" + tag + "タイトル";
        ASSERT_NE(tablet->Find(label), nullptr) << label;
        const auto title = SlumText::FugoNews(tag).first;
        ASSERT_TRUE(title) << tag;
        EXPECT_EQ(Text(label), RecordSheets::Localized(*title)) << tag;
        EXPECT_FALSE(Text(label).empty()) << tag;
    }
    EXPECT_EQ(Text("Tablet/Screen/Home/Menu/Viewport/Content/メニュー/特集見出し"), SlumText::GetLocalized("ニュース_特集"))
        << "headings keep their own text";
}

TEST_F(NewsTest, PagesSlideInOrderAndBack) {
    Open();
    EXPECT_FLOAT_EQ(HomeX(), 0);
    EXPECT_FALSE(Active(tablet, "Tablet/BackButton"));
    struct Step {
        std::string tap;
        int page;
        std::string back;
    };
    // A shop article goes from page 1 straight to page 3, but going back stops at page 2 on the
    // way. An empty back field marks the menu.
    const std::vector<Step> steps = {
        {"特集_2", 2, "BackButton1"},
        {"FugoNews/Tablet/BackButton1", 1, ""},
        {"記事ボタン_音楽屋", 3, "BackButton2"},
        {"FugoNews/Tablet/BackButton2", 2, "BackButton1"},
        {"FugoNews/Tablet/BackButton1", 1, ""},
    };
    for (const auto& s : steps) {
        if (s.tap.rfind("FugoNews/", 0) == 0) Tap(s.tap);
        else TapArticle(s.tap);
        driver.Advance(0.1);
        // At 0.1 seconds the strip must not have arrived yet; at 0.4 it must be exactly there.
        // With pages 750 units wide, page 3 rests at (1 - 3) * 750 = -1500.
        EXPECT_NE(HomeX(), (1 - s.page) * FugoNews::kPageWidth) << s.tap << ": still sliding";
        driver.Advance(0.3);
        EXPECT_FLOAT_EQ(HomeX(), (1 - s.page) * FugoNews::kPageWidth) << s.tap;
        EXPECT_EQ(news->page(), s.page);
        if (s.back.empty()) {
            EXPECT_FALSE(Active(tablet, "Tablet/BackButton")) << s.tap;
        } else {
            EXPECT_TRUE(Active(tablet, "Tablet/" + s.back)) << s.tap;
        }
    }
}

TEST_F(NewsTest, OpeningScrollsToTheTopGoingBackKeepsTheScroll) {
    Open();
    auto* issueScroll = tablet->Find("Tablet/Screen/Home/Issue")->GetComponent<engine::ui::ScrollRect>();
    TapArticle("特集_1");
    driver.Advance(0.5);
    // A place between both ends, so that a jump to the top or to the bottom on the way back would
    // show.
    issueScroll->SetVerticalNormalizedPosition(0.3f);
    Tap("FugoNews/Tablet/BackButton1");
    driver.Advance(0.5);
    // Back on the menu the feature page kept its place; opening it again starts at the top.
    EXPECT_NEAR(issueScroll->verticalNormalizedPosition(), 0.3f, 0.01f);
    TapArticle("特集_3");
    driver.Advance(0.5);
    EXPECT_NEAR(issueScroll->verticalNormalizedPosition(), 1.0f, 0.01f);
}

TEST_F(NewsTest, AFeatureAndAShopArticleShareOneIssuePage) {
    Open();
    // The pointer is taken once and used for both articles. Finding the same object first under
    // IssueParent2 and later under IssueParent1 shows that the page is moved, not copied.
    GameObject* issue = news->issuePage();
    ASSERT_NE(issue, nullptr);
    TapArticle("記事ボタン_本屋");
    driver.Advance(0.5);
    EXPECT_EQ(issue->parent()->name(), "IssueParent2");
    EXPECT_TRUE(issue->activeInHierarchy());
    EXPECT_TRUE(Active(issue, "Photos/Photo_本屋"));
    EXPECT_FALSE(Active(issue, "Photos/Photo_1"));
    const auto [title, body] = SlumText::FugoNews("特集_本屋");
    EXPECT_EQ(issue->Find("Title")->GetComponent<SlumTextView>()->GetText(), RecordSheets::Localized(*title));
    // Two steps back, from page 3 to the menu, with one wait for both; the slide has to be over
    // before the next article is tapped.
    Tap("FugoNews/Tablet/BackButton2");
    Tap("FugoNews/Tablet/BackButton1");
    driver.Advance(0.5);
    TapArticle("特集_1");
    driver.Advance(0.5);
    EXPECT_EQ(issue->parent()->name(), "IssueParent1");
    EXPECT_TRUE(Active(issue, "Photos/Photo_1"));
    // Because the page is reused, the photo of the article before must be switched off as well as
    // the new one switched on.
    EXPECT_FALSE(Active(issue, "Photos/Photo_本屋"));
    EXPECT_FALSE(news->editorNote()->activeSelf());
}

TEST_F(NewsTest, TheEditorsNoteThanksAndTheBannerIsForJapaneseOnly) {
    for (const std::string language : {"日本語", "英語", "韓国語"}) {
        BrinwickSettings::Set言語(language);
        Open();
        const std::string banner = "Tablet/Screen/Home/Menu/Viewport/Content/メニュー/公式サイトバナー";
        EXPECT_FALSE(Active(tablet, banner)) << "no site configured, no banner";
        news->_websiteURL = "https://example.org/slumride/";
        // The banner is decided when the tablet becomes active, so it is switched off and on again
        // after the address is set.
        tablet->SetActive(false);
        tablet->SetActive(true);
        EXPECT_EQ(Active(tablet, banner), language == "日本語") << language;
        GameObject::Destroy(tablet);
        driver.Step();
    }
    // The loop ends on 韓国語, so the language is set back before the note is opened.
    BrinwickSettings::Set言語("日本語");
    Open();
    TapArticle("編集後記");
    // Longer than the other waits, because all three thanks must have faded in to full alpha by
    // the checks below.
    driver.Advance(1.5);
    GameObject* note = news->editorNote();
    EXPECT_TRUE(note->activeInHierarchy());
    // The note and the issue page exclude each other: here the issue page is hidden, as the note
    // is when an article is open.
    EXPECT_FALSE(news->issuePage()->activeSelf());
    EXPECT_TRUE(note->Find("Extra")->activeSelf());
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(note->Find("Thanks/Thanks" + std::to_string(i))->GetComponent<engine::ui::CanvasGroup>()->alpha, 1);
    EXPECT_FALSE(note->Find("NoteText")->GetComponent<SlumTextView>()->GetText().empty());
}

}  // namespace
