// The notebook menu of the town: pages turning, game time held while it is open, the pages' contents
// from the records, the sound switches, and the town's "Tutorial" and "Request" overlays.
#include <filesystem>
#include <iostream>

#include "BooksTestBench.h"
#include "app/BrinwickTime.h"
#include "platform/Preferences.h"
#include "platform/anim/Animation.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/ui/Selectable.h"
#include "scenes/Menu.h"
#include "scenes/MenuContents.h"
#include "scenes/MenuTutorial.h"
#include "state/ShopData.h"
#include "text/SlumTextView.h"

using namespace books;

namespace {

// Drives the notebook menu with simulated taps and stepped frames, then reads the result back from
// the object tree and from the game state. Open creates the menu and fills notebook and menu,
// which the helpers and most tests then share. Tests that depend on story progress call Ids before
// Open, so the pages are built from that state. Taps inside a page go through a path made from the
// page now lying flat, so one turn has to end before the next tap is aimed.
class MenuTest : public BooksTest {
  protected:
    void Open() {
        notebook = Instantiate("Menu");
        menu = notebook->GetComponent<Menu>();
        ASSERT_NE(menu, nullptr);
        menu->Show(0.3f);
        driver.Step(2);
    }
    // The page lying flat in the notebook (the copy in "Page/Contents").
    GameObject* Shown() {
        // Children already marked destroyed can still be in the list, so they are skipped and the
        // first live one with a MenuContents answers. With none left the result is null, which
        // ShownName turns into text.
        GameObject* c = notebook->Find("Notebook/Page/Contents");
        for (const auto& child : c->children())
            if (!child->IsDestroyed())
                if (auto* contents = child->GetComponent<MenuContents>()) return contents->shownPage();
        return nullptr;
    }
    // Gives "(none)" when no page is up, so a failed comparison prints a readable name instead of
    // following a null pointer.
    std::string ShownName() {
        GameObject* p = Shown();
        return p ? p->name() : "(none)";
    }
    // The page name is looked up at the moment of the call. On オプション, "BGMRow/BGMスイッチ" becomes
    // "Menu/Notebook/Page/Contents/MenuContents/オプション/BGMRow/BGMスイッチ"; after a turn the path has
    // to be built again.
    std::string Path(const std::string& inPage) {
        return "Menu/Notebook/Page/Contents/MenuContents/" + ShownName() + "/" + inPage;
    }
    // Path is evaluated before the tap, so it names the page being left. The wait afterwards makes
    // the new page the one that the next Path call finds.
    void TapInPage(const std::string& button) {
        Tap(Path(button));
        driver.Advance(0.5);  // the turn ends on real time
    }

    GameObject* notebook = nullptr;
    Menu* menu = nullptr;
};

TEST_F(MenuTest, OpeningHoldsGameTimeUntilClosedAndGivesBackWhatItFound) {
    Open();
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false));
    // Read after the menu is open, so the two seconds below fall wholly inside the hold. The
    // comparison is exact because the clock must not move at all, not merely slow down.
    const double before = engine::Time::time();
    driver.Advance(2);
    EXPECT_DOUBLE_EQ(engine::Time::time(), before) << "no game time passes while the notebook is open";
    EXPECT_EQ(ShownName(), "メイン");
    EXPECT_FALSE(Active(notebook, "Notebook/Page/めくり2")) << "the first page shows without a turn";
    EXPECT_FALSE(Active(notebook, "Notebook/メニューもどるボタン"));
    EXPECT_TRUE(Active(notebook, "Notebook/メニューとじるボタン"));

    Tap("Menu/Notebook/メニューとじるボタン");
    driver.Advance(0.5);
    EXPECT_FALSE(notebook->activeSelf());
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));

    // Opened while something else held the game, closing leaves it held.
    Brinwick::Time::Pause(false);
    // The same notebook is shown again instead of calling Open, which would create a second one.
    // The hold it finds this time is the Pause above, and closing must not release it.
    menu->Show(0.3f);
    driver.Step(2);
    Tap("Menu/Notebook/メニューとじるボタン");
    driver.Advance(0.5);
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false));
}

TEST_F(MenuTest, PagesTurnForwardAndBackByLevelAndTheButtonsFollow) {
    Open();
    // The turn field is the animator state expected straight after the tap, page the one lying
    // flat once the leaf has settled.
    struct Step {
        std::string tap;  // in the page, or the notebook's back button
        std::string page;
        std::string turn;
    };
    // The route goes two levels deep: back from クレジット or チュートリアル must land on オプション, and only a
    // second back reaches メイン. Each row starts from the page the row before it ended on, so the
    // order of rows matters.
    const std::vector<Step> steps = {
        {"オプションボタン", "オプション", "めくり"}, {"クレジットボタン", "クレジット", "めくり"},
        {"back", "オプション", "もどり"},           {"チュートリアルボタン", "チュートリアル", "めくり"},
        {"back", "オプション", "もどり"},           {"back", "メイン", "もどり"},
        {"だいじなことボタン", "だいじなこと", "めくり"}, {"back", "メイン", "もどり"},
    };
    auto* animator = notebook->Find("Notebook/Page")->GetComponent<engine::Animator>();
    for (const auto& s : steps) {
        if (s.tap == "back") Tap("Menu/Notebook/メニューもどるボタン");
        else Tap(Path(s.tap));
        // The animator state and the turning leaf are checked before any time is advanced, because
        // half a second later the leaf is hidden again.
        EXPECT_EQ(animator->currentState(), s.turn) << s.tap;
        EXPECT_TRUE(Active(notebook, "Notebook/Page/めくり2")) << s.tap << ": the leaf is turning";
        driver.Advance(0.5);
        EXPECT_FALSE(Active(notebook, "Notebook/Page/めくり2")) << s.tap;
        EXPECT_FALSE(Active(notebook, "Notebook/Page/PreContents")) << s.tap;
        EXPECT_EQ(ShownName(), s.page) << s.tap;
        EXPECT_EQ(menu->showPage(), s.page);
        // メイン is the only top page. There the close button shows and the back button does not; on
        // the other pages it is the other way round.
        const bool top = s.page == "メイン";
        EXPECT_EQ(Active(notebook, "Notebook/メニューとじるボタン"), top) << s.page;
        EXPECT_EQ(Active(notebook, "Notebook/メニューもどるボタン"), !top) << s.page;
    }
    // No name and an unknown name both fall back to index 0.
    EXPECT_EQ(Menu::GetIndex(std::nullopt), 0);
    EXPECT_EQ(Menu::GetIndex("どこか"), 0);
}

TEST_F(MenuTest, TheMainPageFollowsHintsAndTheAfterStory) {
    // Each case pairs a story position with what メイン must offer: requests is true when there are
    // hints to list, goalUsable is false once the after-story has begun.
    struct Case {
        std::vector<std::string> ids;
        bool requests;
        bool goalUsable;
    };
    const std::vector<Case> cases = {
        {{"1章-10"}, false, true},
        {{"1章-10", "FL-1", "MS-1"}, true, true},
        {{"BtS章-2", "FL-IF-2"}, true, false},
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        // The state is asserted before the page is looked at, so records that no longer fit the
        // case stop the test here and are not mistaken for a fault in the page.
        ASSERT_EQ(ShopData::Hints().empty(), !c.requests) << c.ids.back();
        ASSERT_EQ(GameState::その後(), !c.goalUsable) << c.ids.back();
        Open();
        EXPECT_EQ(Active(Shown(), "たのまれごとボタン"), c.requests) << c.ids.back();
        EXPECT_EQ(Active(Shown(), "たのまれごとボタン_OFF"), !c.requests) << c.ids.back();
        auto* goal = Shown()->Find("だいじなことボタン")->GetComponent<engine::ui::Button>();
        EXPECT_EQ(goal->interactable, c.goalUsable) << c.ids.back();
        // The next round opens another notebook under the same name, so this one is destroyed and
        // a frame is run first.
        GameObject::Destroy(notebook);
        driver.Step();
    }
}

TEST_F(MenuTest, TheGoalPageShowsTheCurrentGoalOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1章-2", "[T]空き缶"}, {"1章-4", "[T]買う"}, {"1章-10", "a"}, {"2章-3", "e"}, {"3章A-2", "g"}};
    for (const auto& [id, page] : cases) {
        Ids({id});
        ASSERT_EQ(GameState::GoalPage(), page) << id;
        Open();
        TapInPage("だいじなことボタン");
        ASSERT_EQ(ShownName(), "だいじなこと");
        // Each active entry adds 1. A sum of exactly 1 rules out leftovers from other goals, and
        // the check after it says which entry that one is.
        int shown = 0;
        for (const auto& entry : Shown()->Find("内容")->children()) shown += entry->activeSelf();
        EXPECT_EQ(shown, 1) << id;
        EXPECT_TRUE(Active(Shown(), "内容/" + page)) << id;
        GameObject::Destroy(notebook);
        driver.Step();
    }
}

TEST_F(MenuTest, RequestsListTheHintsInOrderWithTheirTextAndCompletion) {
    Ids({"1章-10", "MS-1", "FL-END", "CF-1"});
    const auto hints = ShopData::Hints();
    // With fewer than two hints the comparison of order below would prove nothing.
    ASSERT_GE(hints.size(), 2u);
    Open();
    TapInPage("たのまれごとボタン");
    ASSERT_EQ(ShownName(), "たのまれごと");
    // Hidden entries are left out and the rest keep their order in the tree, so the comparison
    // covers both which shops are listed and in what order.
    std::vector<std::string> listed;
    for (const auto& entry : Shown()->Find("内容")->children())
        if (entry->activeSelf()) listed.push_back(entry->name());
    std::vector<std::string> expected;
    for (const auto& [shop, hint] : hints) expected.push_back(shop);
    EXPECT_EQ(listed, expected);
    for (const auto& [shop, hint] : hints) {
        GameObject* entry = Shown()->Find("内容/" + shop);
        auto* text = entry->GetComponentInChildren<SlumTextView>(true);
        EXPECT_EQ(text->_gssKey, GssKey("ヒント", hint, shop));
        EXPECT_FALSE(text->GetText().empty()) << shop;
        EXPECT_EQ(entry->Find("Completed")->activeSelf(), ShopData::MissionCompleted(*ShopData::Shop2ID(shop)))
            << shop;
    }
}

TEST_F(MenuTest, TheSoundSwitchesWriteTheSettingsThatOutliveARestart) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("slumride-menu-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".sqlite");
    // A file left by an earlier run could hold the music switched off, and the check that the
    // switch starts on would fail.
    std::filesystem::remove(file);
    engine::SetPrefs(engine::MakeSqlitePreferences(file));
    int audioChanges = 0;
    // The handler refers to a local counter, so it is removed before the test ends. The removal
    // also keeps the later tap on the music switch out of the count of 2.
    auto handler = Brinwick::Event::OnChangedAudio.Add([&] { ++audioChanges; });
    Open();
    TapInPage("オプションボタン");
    ASSERT_EQ(ShownName(), "オプション");
    auto* bgm = Shown()->Find("BGMRow/BGMスイッチ")->GetComponent<engine::ui::Toggle>();
    EXPECT_TRUE(bgm->isOn());
    Tap(Path("BGMRow/BGMスイッチ"));
    Tap(Path("SERow/SEスイッチ"));
    EXPECT_FALSE(BrinwickSettings::BGM());
    EXPECT_FALSE(BrinwickSettings::SE());
    EXPECT_EQ(audioChanges, 2) << "the music and the sound effects hear of each change";
    Brinwick::Event::OnChangedAudio.Remove(handler);

    // A restart: the store is closed and opened again from its file.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    engine::SetPrefs(engine::MakeSqlitePreferences(file));
    EXPECT_FALSE(BrinwickSettings::BGM());
    // The old notebook still has its switches from before the restart. A new one has to take their
    // position from the stored settings.
    GameObject::Destroy(notebook);
    driver.Step();
    Open();
    TapInPage("オプションボタン");
    EXPECT_FALSE(Shown()->Find("BGMRow/BGMスイッチ")->GetComponent<engine::ui::Toggle>()->isOn());
    EXPECT_FALSE(Shown()->Find("SERow/SEスイッチ")->GetComponent<engine::ui::Toggle>()->isOn());
    // Starting from the restored off position, one tap must turn the music on again.
    Tap(Path("BGMRow/BGMスイッチ"));
    EXPECT_TRUE(BrinwickSettings::BGM());
    // The store is swapped out before its file is deleted, so the file is no longer in use.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    std::filesystem::remove(file);
}

TEST_F(MenuTest, TheTutorialTurnsItsPagesBothWaysAround) {
    Open();
    TapInPage("オプションボタン");
    TapInPage("チュートリアルボタン");
    ASSERT_EQ(ShownName(), "チュートリアル");
    auto* tutorial = Shown()->GetComponent<MenuTutorial>();
    // Three forward taps reach フィーバー, a fourth reaches 走る, and one tap back returns to フィーバー,
    // which is why the last check expects index 3.
    const std::vector<std::pair<std::string, std::string>> taps = {
        {"▶︎ボタン", "売り買い"}, {"▶︎ボタン", "スカベンジ"}, {"▶︎ボタン", "フィーバー"},
        {"▶︎ボタン", "走る"},     {"◀︎ボタン", "フィーバー"}};
    for (const auto& [arrow, page] : taps) {
        // No Advance follows this tap: unlike a turn of the notebook, the new tutorial page must
        // be the single active one at once.
        Tap(Path(arrow));
        int active = 0;
        for (const auto& p : Shown()->Find("Pages")->children()) active += p->activeSelf();
        EXPECT_EQ(active, 1);
        EXPECT_TRUE(Active(Shown(), "Pages/" + page)) << arrow << " " << page;
    }
    EXPECT_EQ(tutorial->page(), 3);
}

TEST_F(MenuTest, TheTownOverlaysShowTheirPageAndCloseThemselves) {
    // The ids decide what the Request overlay lists; with these, 花屋 must be among its entries.
    Ids({"1章-10", "FL-1"});
    for (const std::string name : {"Tutorial", "Request"}) {
        GameObject* overlay = Instantiate(name);
        ASSERT_FALSE(overlay->activeSelf());
        overlay->GetComponent<UIView>()->Show(0.3f);
        // Waits a little longer than the 0.3 given to Show.
        driver.Advance(0.4);
        auto* contents = overlay->Find("Notebook/Page/Contents")->GetComponent<MenuContents>();
        EXPECT_EQ(contents->shownPage()->name(), name == "Tutorial" ? "チュートリアル" : "たのまれごと");
        if (name == "Request") {
            EXPECT_TRUE(Active(contents->shownPage(), "内容/花屋"));
        }
        // The overlay's own name is the root of the path, and the close button sits beside the
        // page in Contents, not inside the page.
        Tap(name + "/Notebook/Page/Contents/とじるボタン");
        driver.Advance(0.5);
        EXPECT_FALSE(overlay->activeSelf()) << name;
    }
}

}  // namespace
