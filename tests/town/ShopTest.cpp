// The shop's menus as a player uses them: the buy menu's rows, buying through the controller with the
// trade committed at the end of its talk, refusals that change nothing, and the shop menu's buttons.
#include "TownTwoBench.h"

#include "platform/render/InputEvent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "town/ShopBuyMenu.h"
#include "town/ShopBuyMenuButton.h"
#include "town/ShopMenu.h"

using namespace towntwo;

namespace {

// Shared bench for the shop tests. Taps go through the driver to the menu, which reports to the
// `town` bench object; `TakeCalls` hands over and empties its list of calls, `refusals` holds what
// the player was told, and `EndTalk` lets a pending trade go through.
class ShopTest : public TownTwoTest {
  protected:
    // The shop is set before `Remake`, since the rows are built from the shop the player stands
    // at. The prefab is made on the first call and reused afterwards, so a test may open the menu
    // several times, as the refusal cases do.
    ShopBuyMenu* OpenBuyMenu(店舗 shop) {
        AtShop(shop);
        if (!menu) menu = Prefab("BuyMenu")->GetComponent<ShopBuyMenu>();
        menu->gameObject().SetActive(true);
        menu->Remake();
        menu->Show(0);
        driver.Step(2);
        return menu;
    }
    engine::GameObject* Content() { return &menu->_menuList->content->gameObject(); }
    // Names of the rows on show, in child order. The row designs `Item1` and `Item2` lie under the
    // same parent but are inactive, and rows awaiting destruction may still be listed there, so
    // both kinds are skipped.
    std::vector<std::string> RowNames() {
        std::vector<std::string> out;
        for (const auto& c : Content()->children())
            if (c->activeSelf() && !c->IsDestroyed()) out.push_back(c->name());
        return out;
    }
    engine::GameObject* Row(std::string_view item) { return Content()->Find(item); }
    // The item must have a row in the open menu: the result of `Row` is used without a null check.
    bool Tappable(std::string_view item) { return Row(item)->GetComponent<engine::ui::Selectable>()->IsInteractable(); }
    // Two full taps on the same spot, delivered in one frame.
    void DoubleTapInOneFrame(engine::GameObject* g) {
        // The point is taken once, before either tap, so the second lands on the same spot
        // whatever the first one changes. `g` must have a point on the screen.
        auto p = *engine::ui::UiSystem::ScreenPointOf(*g);
        for (int i = 0; i < 2; ++i) {
            device->PushEvent(engine::InputEvent::Pointer(engine::InputEventType::PointerDown, engine::ui::Screen::ToDesign(p)));
            device->PushEvent(engine::InputEvent::Pointer(engine::InputEventType::PointerUp, engine::ui::Screen::ToDesign(p)));
        }
        driver.Step(2);
    }

    ShopBuyMenu* menu = nullptr;
};

TEST_F(ShopTest, TheBuyMenuListsTheShopsGoodsInTurnOfDesignsAndRebuildsFresh) {
    Ids({"2章-5"});
    PlayerData::SetDeru(5000);
    OpenBuyMenu(店舗::花屋);
    const auto goods = ItemData::ItemList(店舗::花屋);
    // Three goods are needed for the designs to come round again: index 0 takes `Item1`, 1 takes
    // `Item2`, 2 takes `Item1`.
    ASSERT_GE(goods.size(), 3u);
    EXPECT_TRUE(menu->gameObject().Find("花屋")->activeSelf());
    EXPECT_FALSE(menu->gameObject().Find("音楽屋")->activeSelf()) << "only the destination's list is shown";

    std::vector<std::string> expected = goods;
    expected.push_back("AdPlace");
    expected.push_back("NoItem");
    EXPECT_EQ(RowNames(), expected) << "one row per good, then the ad place and the note";
    for (std::size_t i = 0; i < goods.size(); ++i) {
        engine::GameObject* row = Row(goods[i]);
        // The designs are used in turn: 1, 2, 1, 2 …
        const std::string colour = i % 2 ? "Item2" : "Item1";
        EXPECT_EQ(row->GetComponent<engine::ui::Image>()->color,
                  Content()->Find(colour)->GetComponent<engine::ui::Image>()->color) << goods[i];
        EXPECT_EQ(row->GetComponent<ShopBuyMenuButton>()->_price, ItemData::Price(goods[i]));
        EXPECT_EQ(row->Find("ItemText")->GetComponent<engine::ui::Text>()->text, SlumText::FullName(goods[i]));
        std::string price = SlumText::PriceText(ItemData::Price(goods[i]), 100, false);
        // The row's label carries no dollar sign, so it is removed from the formatted price before
        // comparing.
        std::erase(price, '$');
        EXPECT_EQ(row->Find("PriceText")->GetComponent<engine::ui::Text>()->text, price);
        EXPECT_TRUE(Tappable(goods[i]));
    }

    // Reopening destroys the old rows and builds them again, scrolled to the top.
    menu->_menuList->content->anchoredPosition.y = 300;
    const engine::Weak firstRow = Row(goods[0])->weak();  // the row itself is freed by the rebuild
    // Put in the bag before `Remake`, because a row takes its sold-out state from the bag when it
    // is built.
    ItemData::Has::Set(goods[1], true);
    menu->Remake();
    driver.Step(2);
    EXPECT_FALSE(firstRow.Alive());
    // A sold-out good keeps its row and its place; it is marked, not dropped from the list.
    EXPECT_EQ(RowNames(), expected);
    EXPECT_EQ(menu->_menuList->content->anchoredPosition.y, 0);
    EXPECT_FALSE(Tappable(goods[1])) << "an item in the bag is sold out";
    EXPECT_TRUE(Row(goods[1])->Find("SoldOut")->activeSelf());
    EXPECT_TRUE(Tappable(goods[0]));
}

TEST_F(ShopTest, BuyingChangesMoneyBagAndSalesOnlyAtTheEndOfTheTalkAndNeverTwice) {
    Ids({"2章-5"});
    PlayerData::SetDeru(1000);
    OpenBuyMenu(店舗::花屋);
    const std::string item = ItemData::ItemList(店舗::花屋).front();
    const int price = ItemData::Price(item);
    const int sales = ShopData::GetSales(店舗::花屋);

    DoubleTapInOneFrame(Row(item));
    // Two taps give one call: the first already makes the row untappable. Taking the calls here
    // also empties the list for the checks below.
    EXPECT_EQ(town->TakeCalls(), std::vector<std::string>{"OnBought " + item + " " + std::to_string(price)});
    EXPECT_FALSE(Tappable(item)) << "the row waits for its talk";
    EXPECT_EQ(PlayerData::Deru(), 1000) << "nothing changes before the talk ends";
    EXPECT_FALSE(ItemData::Has::Get(item));

    // `Tap` succeeds even on a row that takes no taps, so the proof that nothing was asked is the
    // empty call list, not this result.
    ASSERT_TRUE(driver.Tap(Row(item)->Path()));
    EXPECT_TRUE(town->TakeCalls().empty()) << "a tap on the waiting row asks nothing";
    const std::string other = ItemData::ItemList(店舗::花屋).back();
    ASSERT_NE(other, item);
    ASSERT_TRUE(driver.Tap(Row(other)->Path()));
    EXPECT_TRUE(town->TakeCalls().empty()) << "no second purchase while the first waits for its talk";

    town->EndTalk();
    EXPECT_EQ(PlayerData::Deru(), 1000 - price);
    EXPECT_TRUE(ItemData::Has::Get(item));
    EXPECT_TRUE(ItemData::HasBought::Get(item));
    // The shop's sales grow by the same amount the player's money falls.
    EXPECT_EQ(ShopData::GetSales(店舗::花屋), sales + price);
    EXPECT_TRUE(Tappable(other)) << "the other rows take taps again once the trade is done";
    // Built again with the item now in the bag, the row is untappable as sold out, no longer
    // because it waits for a talk.
    menu->Remake();
    driver.Step(2);
    EXPECT_FALSE(Tappable(item)) << "bought once, the item is sold out";
}

TEST_F(ShopTest, ARefusedPurchaseChangesNothingAndTheRowStaysTappable) {
    // Each case gives a single reason to refuse: no money with an empty bag, or plenty of money
    // with `Has::Max` items in it.
    struct Case {
        const char* why;
        int deru;
        int bagItems;
        TownRefusal told;
    } cases[] = {
        {"money short", 0, 0, TownRefusal::OneTalk("少年", "購入不可")},
        {"bag full", 100000, ItemData::Has::Max, TownRefusal::OneTalk("", "購入不可")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Both cases share one save, so the bag is emptied first.
        ItemData::Has::Clear();
        // Fill the bag from goods the flower shop does not sell.
        int n = 0;
        for (const auto& item : ItemData::ItemArray()) {
            if (n == c.bagItems) break;
            // Were the flower shop's own goods put in the bag, the row tapped below could be sold
            // out and the purchase never asked for.
            if (ItemData::Seller(item) == 店舗::花屋 || !ItemData::InItemBox(item)) continue;
            ItemData::Has::Set(item, true);
            ++n;
        }
        PlayerData::SetDeru(c.deru);
        OpenBuyMenu(店舗::花屋);
        const std::string item = ItemData::ItemList(店舗::花屋).front();
        const std::string bag = ItemData::Has::ListString();
        ASSERT_TRUE(driver.Tap(Row(item)->Path()));
        // A refusal also reaches the town as one call.
        EXPECT_EQ(town->TakeCalls().size(), 1u);
        ASSERT_EQ(town->refusals.size(), 1u);
        EXPECT_EQ(town->refusals.back(), c.told);
        // Cleared so that the next case again finds exactly one refusal.
        town->refusals.clear();
        // Ending the talk after a refusal shows that no trade was left pending to change money or
        // bag.
        town->EndTalk();
        EXPECT_EQ(PlayerData::Deru(), c.deru);
        EXPECT_EQ(ItemData::Has::ListString(), bag);
        EXPECT_TRUE(Tappable(item)) << "a refusal leaves the row tappable";
    }
}

TEST_F(ShopTest, AtTheMusicShopASoldOutRowIsHalfOpaque) {
    AtShop(店舗::音楽屋);
    const auto goods = ItemData::ItemList(店舗::音楽屋);
    ASSERT_FALSE(goods.empty());
    // Set before the menu opens, so the first build already sees the item as owned.
    ItemData::Has::Set(goods[0], true);
    OpenBuyMenu(店舗::音楽屋);
    EXPECT_FLOAT_EQ(Row(goods[0])->GetComponent<engine::ui::CanvasGroup>()->alpha, 0.5f);
    EXPECT_FALSE(Tappable(goods[0]));
    if (goods.size() > 1) {
        EXPECT_FLOAT_EQ(Row(goods[1])->GetComponent<engine::ui::CanvasGroup>()->alpha, 1.f);
    }
}

TEST_F(ShopTest, TheShopMenuFollowsTheFeaturesAndTheClerk) {
    engine::GameObject* shopMenu = Prefab("ShopMenu");
    // Reads the button's own `interactable` flag, unlike the fixture's `Tappable`, which asks
    // `IsInteractable()`.
    auto tappable = [&](const char* name) {
        return shopMenu->Find(name)->GetComponent<engine::ui::Selectable>()->interactable;
    };
    struct Case {
        const char* why;
        std::vector<std::string> ids;
        店舗 shop;
        bool buy, sell, talk, leave;
    } cases[] = {
        {"chapter one, the general store's clerk is away", {"1章-5"}, 店舗::なんでも屋, false, false, false, true},
        {"after the story every feature is on", {"BtS章-1"}, 店舗::花屋, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Ids(c.ids);
        AtShop(c.shop);
        // One menu object serves both cases. Switching it off and on after the story and shop are
        // set makes it open afresh on the new state.
        shopMenu->SetActive(false);
        shopMenu->SetActive(true);
        driver.Step();
        // The clerk counts as away when buying and talking are both off: true for the first case,
        // false for the second. Leaving stays possible in both.
        EXPECT_EQ(GameState::店員不在(), !c.buy && !c.talk);
        EXPECT_EQ(tappable("買うボタン"), c.buy);
        EXPECT_EQ(tappable("売るボタン"), c.sell);
        EXPECT_EQ(tappable("話すボタン"), c.talk);
        EXPECT_EQ(tappable("出るボタン"), c.leave);
    }
}

}  // namespace
