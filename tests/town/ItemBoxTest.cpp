// The bag and the item dialog as a player uses them: rows built from the bag, selling in a shop with
// its price and profit, refusals that change nothing, the road tag, and arriving with the bag open.
#include "TownTwoBench.h"

#include "app/BrinwickTime.h"

#include <algorithm>

#include "platform/render/InputEvent.h"
#include "state/MoveState.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "town/ItemBox.h"
#include "town/ItemDialog.h"
#include "town/TownViewUtil.h"
#include "views/OnClickHandler.h"

using namespace towntwo;

namespace {

class ItemBoxTest : public TownTwoTest {
  protected:
    ItemBox* OpenBag() {
        if (!bag) bag = Prefab("ItemBox")->GetComponent<ItemBox>();
        bag->gameObject().SetActive(false);
        bag->Remake();
        bag->gameObject().SetActive(true);
        bag->Show(0);
        driver.Step(3);
        return bag;
    }
    std::vector<std::string> Row(int r) {
        std::vector<std::string> out;
        engine::GameObject* row = bag->Items()->Find("ItemBox" + std::to_string(r));
        if (row)
            for (const auto& c : row->children()) out.push_back(c->name());
        return out;
    }
    std::string PicturePath(std::string_view item) {
        for (int r = 1; r <= 2; ++r)
            if (auto* g = bag->Items()->Find("ItemBox" + std::to_string(r) + "/" + std::string(item))) return g->Path();
        return {};
    }
    void Fill(const std::vector<std::string>& items) {
        ItemData::Has::Clear();
        for (const auto& i : items) ItemData::Has::Set(i, true);
    }
    void DoubleTapInOneFrame(engine::GameObject* g) {
        auto p = *engine::ui::UiSystem::ScreenPointOf(*g);
        for (int i = 0; i < 2; ++i) {
            device->PushEvent(engine::InputEvent::Pointer(engine::InputEventType::PointerDown, engine::ui::Screen::ToDesign(p)));
            device->PushEvent(engine::InputEvent::Pointer(engine::InputEventType::PointerUp, engine::ui::Screen::ToDesign(p)));
        }
        driver.Step(2);
    }
    engine::GameObject* SellButton() { return bag->_sellButton; }

    ItemBox* bag = nullptr;
};

TEST_F(ItemBoxTest, RowsHoldFourThenTheRestAndAreRebuiltOnlyWhenTheBagChanged) {
    AtShop(店舗::花屋);
    Fill({"バラ", "ラッパ", "洗剤", "ロボ公", "ブレンド"});
    OpenBag();
    EXPECT_EQ(Row(1), (std::vector<std::string>{"バラ", "ラッパ", "洗剤", "ロボ公"}));
    EXPECT_EQ(Row(2), std::vector<std::string>{"ブレンド"});

    engine::GameObject* row1 = bag->Items()->Find("ItemBox1");
    OpenBag();
    EXPECT_EQ(bag->Items()->Find("ItemBox1"), row1) << "unchanged contents keep the rows";

    Fill({"バラ", "ラッパ", "洗剤"});
    OpenBag();
    EXPECT_NE(bag->Items()->Find("ItemBox1"), row1);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"バラ", "ラッパ", "洗剤"}));
    EXPECT_TRUE(Row(2).empty());
}

TEST_F(ItemBoxTest, SellingInAShopPaysTheShopsPriceAtTheEndOfTheTalkAndOnlyOnce) {
    // A rose bought at the flower shop, sold at the music shop.
    Fill({"バラ", "ラッパ"});
    AtShop(店舗::音楽屋);
    const int price = ItemData::Price("バラ", 店舗::音楽屋);
    ASSERT_GT(price, 0);
    PlayerData::SetDeru(100);
    OpenBag();

    ASSERT_TRUE(driver.Tap(PicturePath("バラ")));
    EXPECT_EQ(town->TakeCalls(), std::vector<std::string>{"OnSelected バラ"});
    EXPECT_FALSE(bag->Items()->Find("ItemBox1/バラ")->activeSelf()) << "taken out of the bag";
    EXPECT_TRUE(bag->_sell->gameObject().activeSelf());
    EXPECT_TRUE(TownViewUtil::IsTappable(SellButton()));

    DoubleTapInOneFrame(SellButton());
    // The panel goes with the first tap; the second lands on the bag's tap screen behind it.
    auto calls = town->TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OnSold バラ"), 1) << "one sale for two taps";
    EXPECT_EQ(PlayerData::Deru(), 100);
    EXPECT_TRUE(ItemData::Has::Get("バラ")) << "nothing changes before the talk ends";
    town->EndTalk();
    EXPECT_EQ(PlayerData::Deru(), 100 + price);
    EXPECT_FALSE(ItemData::Has::Get("バラ"));
    EXPECT_TRUE(ItemData::HasSold::Get("バラ", 店舗::音楽屋));

    // The item dialog at this shop: buy price, sale price and their difference.
    auto* dialog = Prefab("ItemDialog")->GetComponent<ItemDialog>();
    dialog->Show("バラ");
    driver.Step(2);
    const int buy = ItemData::Price("バラ");
    EXPECT_EQ(TownViewUtil::LabelText(&dialog->gameObject(), "Price1"), SlumText::PriceText(buy, 100, false));
    EXPECT_EQ(TownViewUtil::LabelText(&dialog->gameObject(), "Price2"), SlumText::PriceText(price, 100, false));
    EXPECT_EQ(TownViewUtil::LabelText(&dialog->gameObject(), "UpPrice"), SlumText::SignedPrice(price - buy));
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false)) << "game time stands still under the dialog";
    ASSERT_TRUE(driver.Tap(dialog->gameObject().Find("Frame/とじるボタン")->Path()));
    driver.Advance(0.5);
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));
}

TEST_F(ItemBoxTest, ARefusedSaleLeavesTheSellButtonDeadAndChangesNothing) {
    struct Case {
        const char* why;
        const char* item;
        店舗 shop;
        TownRefusal told;
    } cases[] = {
        {"the shop's own goods", "バラ", 店舗::花屋, TownRefusal::OneTalk("", "売却不可\n自商品")},
        {"a shop that does not buy it", "通行証A", 店舗::花屋,
         TownRefusal::OneTalk("コリベ", "売却不可", "通行証A", "なんでも屋専用")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Fill({c.item});
        AtShop(c.shop);
        PlayerData::SetDeru(50);
        OpenBag();
        const std::string path = PicturePath(c.item);
        ASSERT_FALSE(path.empty()) << "the bag shows " << c.item;
        ASSERT_TRUE(driver.Tap(path));
        ASSERT_EQ(town->refusals.size(), 1u);
        EXPECT_EQ(town->refusals.back(), c.told);
        town->refusals.clear();
        EXPECT_FALSE(TownViewUtil::IsTappable(SellButton()));
        driver.Tap(SellButton()->Path());
        town->EndTalk();
        EXPECT_EQ(PlayerData::Deru(), 50);
        EXPECT_TRUE(ItemData::Has::Get(c.item));
        town->TakeCalls();
    }
}

TEST_F(ItemBoxTest, OnTheRoadATappedItemShowsOnTheTagAndASecondOnePutsTheFirstBack) {
    Fill({"バラ", "タマゴ"});
    MapState::ToRoad();
    OpenBag();
    ASSERT_TRUE(driver.Tap(PicturePath("バラ")));
    ASSERT_NE(bag->_tagItem, nullptr);
    EXPECT_TRUE(bag->_tagItem->activeSelf());
    EXPECT_FALSE(bag->Items()->Find("ItemBox1/バラ")->activeSelf());
    ASSERT_TRUE(driver.Tap(PicturePath("タマゴ")));
    EXPECT_TRUE(bag->Items()->Find("ItemBox1/バラ")->activeSelf()) << "the first is back in the bag";
    EXPECT_FALSE(bag->Items()->Find("ItemBox1/タマゴ")->activeSelf());
    auto* picture = bag->_tagItem->Find("Items/Picture");
    EXPECT_FLOAT_EQ(picture->transform().localScale.x, 0.85f) << "the egg's tag scale";
    EXPECT_EQ(town->TakeCalls(), (std::vector<std::string>{"OnSelectedOnRoad バラ", "OnSelectedOnRoad タマゴ"}));
    EXPECT_FALSE(bag->_sell->gameObject().activeSelf()) << "no sell panel on the road";
}

// An item taken out, then the bag changes and is remade while hidden: its old pictures are gone, so
// tapping the bag's background must put nothing back (it read a freed picture before).
TEST_F(ItemBoxTest, ABagRemadeWhileHiddenForgetsThePictureTakenOut) {
    Fill({"バラ", "タマゴ"});
    MapState::ToRoad();
    OpenBag();
    ASSERT_TRUE(driver.Tap(PicturePath("バラ")));
    EXPECT_FALSE(bag->Items()->Find("ItemBox1/バラ")->activeSelf());
    // Going away (its object still active), the bag is remade and shown again at once, as the shop's
    // menu does when its sell button is tapped while the bag fades out.
    bag->Hide(0.5f);
    driver.Step();
    Fill({"バラ", "タマゴ", "カレー"});
    bag->Remake();
    bag->Show(0);
    driver.Step(3);  // the old rows are destroyed at the end of the frame
    // Its centre lies under the pictures: clicked as its back-key or edge tap does.
    bag->gameObject().FindDeep("かばん背景")->GetComponent<OnClickHandler>()->Click();
    driver.Step();
    for (const char* item : {"バラ", "タマゴ", "カレー"})
        EXPECT_TRUE(bag->Items()->Find(std::string("ItemBox1/") + item)->activeSelf()) << item;
}

TEST_F(ItemBoxTest, RidingWithTheBagOpenStillArrives) {
    Ids({"2章-5"});
    MapState::GoShop(店舗::花屋, MoveState::Address(店舗::本屋));
    MoveState::SetDirection();
    ASSERT_TRUE(MapState::IsMoving());
    ASSERT_FALSE(MoveState::Arrived());
    OpenBag();
    driver.Advance(1.0);
    EXPECT_TRUE(town->TakeCalls().empty()) << "still on the way";
    driver.clock().Advance(3 * 3600);
    driver.Advance(0.6);
    auto calls = town->TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "Arrive true");
}

}  // namespace
