// Taps while the town's views fade in and out, played through the real town: a player hammering a
// button while a menu slides in, a dialog comes up or an overlay goes. Nothing is bought, sold, dug or
// paid twice, nothing is sold that is not in the bag, and the player is never left stuck.
#include <gtest/gtest.h>

#include "TownFixture.h"
#include "app/BrinwickDebug.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/BuyRules.h"
#include "town/DropItem.h"
#include "town/FeverMode.h"
#include "town/ItemDialog.h"
#include "town/ScavengeMode.h"
#include "town/UIChanger.h"

namespace {

constexpr const char* kBottom = "UI/Main/BottomFrame/Slot/BottomMenu/";

class FadeTapTest : public TownTest {
  protected:
    void TearDown() override {
        driver.SetFrameSeconds(1.0 / 60.0);
        TownTest::TearDown();
    }

    // Taps `rel` again and again for `seconds` in short frames, as a player hammering it while it fades;
    // answers how many taps found it on the screen.
    int Hammer(std::string_view rel, double seconds) {
        const double frame = driver.frameSeconds();
        driver.SetFrameSeconds(0.02);
        int found = 0;
        for (double t = 0; t < seconds; t += 0.04) found += driver.Tap(Path(rel)) ? 1 : 0;
        driver.SetFrameSeconds(frame);
        return found;
    }

    // The path below the town of the first shown object named `name` under `rel`.
    std::string Below(std::string_view rel, std::string_view name) {
        engine::GameObject* g = Find(rel)->FindDeep(name, false);
        EXPECT_NE(g, nullptr) << name;
        return g ? g->Path().substr(std::string(kRoot).size() + 1) : std::string();
    }

    // Waits for the item dialog `name` to start coming up, then hammers its close button while it fades
    // in; answers whether it then closed.
    bool CloseWhileFadingIn(std::string_view dialogRel) {
        if (!driver.StepUntil([&] { return Find(dialogRel)->activeInHierarchy(); }, 10)) return false;
        Hammer(Below(dialogRel, "とじるボタン"), 0.5);
        return driver.StepUntil([&] { return !Find(dialogRel)->activeInHierarchy(); }, 2);
    }

    UIChanger* ui() const { return TownScene::Instance()->uiChanger(); }
};

}  // namespace

TEST_F(FadeTapTest, BuyingAndSellingWhileTheMenusAndDialogsFadeHappenOnce) {
    AtStory({"2章-5"});
    PlayerData::SetDeru(1000);
    MapState::Arrive(店舗::花屋);
    DropCaches();
    OpenTown();
    driver.Advance(2);
    ReadSkit();
    driver.Advance(1);

    // The buy menu slides in; the first row is hammered from its first frame on.
    const std::string item = BuyRules::Rows(店舗::花屋).front();
    const int price = BuyRules::Price(item);
    const int sales = ShopData::GetSales(店舗::花屋);
    ASSERT_TRUE(Tap(std::string(kBottom) + "Menu/買うボタン"));
    ReadSkit();
    const std::string row = std::string(kBottom) + "BuyMenu/花屋/Viewport/Content/" + item;
    ASSERT_TRUE(driver.StepUntil([&] { return Find(row) && Find(row)->activeInHierarchy(); }, 2));
    EXPECT_GT(Hammer(row, 0.6), 0);
    // The purchase talk; its result dialog is closed by taps while it fades in.
    for (int i = 0; i < 400 && !OpenResultDialog() && (talk()->playing() || !talk()->queue().empty()); ++i) {
        if (talk()->nextInteractable()) Tap("UI/Talk/TapScreen");
        else driver.Step();
    }
    ASSERT_NE(OpenResultDialog(), nullptr) << "the purchase's result";
    EXPECT_TRUE(CloseWhileFadingIn("UI/Overlay/GetResult"));
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), 1000 - price) << "bought once";
    EXPECT_TRUE(ItemData::Has::Get(item));
    EXPECT_EQ(ShopData::GetSales(店舗::花屋), sales + price);
    EXPECT_FALSE(talk()->playing());
    // The buy menu closes, and the shop's own menu is hammered while it comes back: not stuck.
    Hammer(std::string(kBottom) + "BuyMenu/購入とじるボタン", 0.3);
    ReadSkit();
    ASSERT_TRUE(driver.StepUntil([&] { return Tappable(std::string(kBottom) + "Menu/出るボタン"); }, 3))
        << "the shop's menu takes taps again";
    EXPECT_EQ(PlayerData::Deru(), 1000 - price);

    // Selling at the music shop: the bag slides in, the item and then the sell button are hammered.
    ItemData::Has::Set("バラ", true);
    MapState::Arrive(店舗::音楽屋);
    DropCaches();
    OpenTown();
    driver.Advance(2);
    ReadSkit();
    driver.Advance(1);
    const int deru = PlayerData::Deru();
    const int sale = ItemData::Price("バラ", 店舗::音楽屋);
    ASSERT_TRUE(Tap(std::string(kBottom) + "Menu/売るボタン"));
    const std::string picture = std::string(kBottom) + "ItemBox/Items/ItemBox1/バラ";
    ASSERT_TRUE(driver.StepUntil([&] { return Find(picture) && Find(picture)->activeInHierarchy(); }, 2));
    Hammer(picture, 0.3);
    Hammer(std::string(kBottom) + "ItemBox/SellPanel/アイテム売るボタン", 0.6);
    for (int i = 0; i < 400 && !OpenResultDialog() && (talk()->playing() || !talk()->queue().empty()); ++i) {
        if (talk()->nextInteractable()) Tap("UI/Talk/TapScreen");
        else driver.Step();
    }
    ASSERT_NE(OpenResultDialog(), nullptr) << "the sale's result";
    EXPECT_TRUE(CloseWhileFadingIn(std::string("UI/Overlay/") + OpenResultDialog()->name()));
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), deru + sale) << "sold once";
    EXPECT_FALSE(ItemData::Has::Get("バラ"));
    // The sell button of an item that is gone sells nothing more.
    Hammer(std::string(kBottom) + "ItemBox/SellPanel/アイテム売るボタン", 0.3);
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), deru + sale);
    EXPECT_GE(PlayerData::Deru(), 0);
}

TEST_F(FadeTapTest, DiggingWhileTheModeAndItsDialogsFadeCountsAndFindsOnce) {
    AtStory({"3章A-1"});
    ReadPendingBooks();
    MapState::Arrive(店舗::ゴミ山);
    MapState::SetLast(店舗::花屋);
    ScavengeState::ResetStock();
    OpenTown();
    driver.Advance(1.5);
    ReadSkit();
    driver.Advance(2);
    ASSERT_TRUE(Tap(std::string(kBottom) + "ScavengeMenu/スカベンジボタン"));
    auto* mode = Find("UI/Mode/ScavengeMode")->GetComponent<ScavengeMode>();
    ASSERT_TRUE(driver.StepUntil([&] { return mode->gameObject().activeSelf(); }, 5));

    // Taps on the pile while the mode comes in and its start plays count nothing.
    Hammer("UI/Mode/ScavengeMode/ゴミ山", 1.0);
    EXPECT_EQ(mode->count(), 0);
    // The sign comes down; then the pile takes taps.
    ASSERT_TRUE(driver.StepUntil([&] { return mode->guidanceActive(); }, 10));
    driver.Advance(1);
    // Ten counted taps, hammered: one counts a second.
    for (int second = 0; second < 30 && mode->guidanceActive(); ++second) {
        Hammer("UI/Mode/ScavengeMode/ゴミ山", 0.3);
        driver.Advance(0.75);
    }
    EXPECT_FALSE(mode->guidanceActive()) << "cleared";
    EXPECT_EQ(ItemData::Has::Count(), 1) << "one find";
    EXPECT_EQ(ScavengeState::Stock(), ScavengeState::MAX - 1);

    // "Got it" hammered while the boy's pose comes up; the find's dialog closed while it fades in.
    Hammer("UI/Mode/ScavengeMode/ClearPose/アイテム獲得", 0.8);
    EXPECT_TRUE(CloseWhileFadingIn("UI/Mode/ScavengeMode/ScavengeResult"));
    // The pile hammered while the mode fades out.
    Hammer("UI/Mode/ScavengeMode/ゴミ山", 0.3);
    ASSERT_TRUE(driver.StepUntil([&] { return !ui()->IsOverlayOpen("ScavengeMode"); }, 5));
    driver.Advance(3);
    ReadSkit();
    EXPECT_TRUE(Tappable(std::string(kBottom) + "ScavengeMenu/出るボタン")) << "back at the mountain, not stuck";
    EXPECT_EQ(ItemData::Has::Count(), 1);
    EXPECT_EQ(ScavengeState::Stock(), ScavengeState::MAX - 1) << "one dig, one stock";
}

TEST_F(FadeTapTest, TheFeverResultHammeredWhileItFadesPaysAndTriplesOnce) {
    auto* town = RideToTheCafeInChapterTwo();
    PlayerData::SetDeru(500);
    town->StartFeverMode();
    ASSERT_TRUE(driver.StepUntil([&] { return town->isFeverMode(); }, 5));
    auto* mode = Find("UI/Mode/FeverMode")->GetComponent<FeverMode>();
    // A few seconds of the rain picked up by taps, then the run ended early (the developer's skip).
    for (int frame = 0; frame < 300; ++frame) {
        DropItem* live = nullptr;
        for (auto* d : Find("Town")->GetComponentsInChildren<DropItem>())
            if (!live && !d->picked() && Tappable(d->gameObject().Path().substr(std::string(kRoot).size() + 1))) live = d;
        if (live) driver.Tap(live->gameObject().Path());
        else driver.Step();
    }
    ASSERT_GT(mode->combo(), 0) << "something was picked up";
    Brinwick::Debug::OnTapSkipButton.Raise();
    ASSERT_TRUE(driver.StepUntil([&] { return mode->_resultView->gameObject().activeInHierarchy(); }, 3));
    const long long payout = mode->payout();
    EXPECT_EQ(PlayerData::Deru(), 500 + payout) << "paid at the end";

    // The bonus button, hammered from the dialog's first frame while it fades in and slides up.
    const std::string result = "UI/Mode/FeverMode/FeverResult";
    Hammer(Below(result, "動画広告ボタン"), 1.2);
    EXPECT_EQ(PlayerData::Deru(), 500 + 3 * payout) << "tripled once";
    Hammer(Below(result, "とじるボタン"), 0.5);
    ASSERT_TRUE(driver.StepUntil([&] { return !mode->gameObject().activeSelf(); }, 3));
    ASSERT_TRUE(driver.StepUntil([&] { return !town->isFeverMode() && town->playerState() == "移動中"; }, 5))
        << "the ride goes on";
    driver.Advance(2);
    EXPECT_EQ(PlayerData::Deru(), 500 + 3 * payout);
    EXPECT_TRUE(Tappable("UI/Main/MapButton")) << "the town takes taps again";
}
