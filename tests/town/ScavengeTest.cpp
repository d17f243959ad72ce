// Scavenging as a player does it: ten counted taps on the pile (at most one a second) pull out one item
// into the bag and the result dialog and spend one stock, which comes back at the next three-hour
// boundary of UTC time; rapid taps only shake the pile.
#include "TownTwoBench.h"

#include "platform/ui/Graphic.h"
#include "story/ScavengeRules.h"
#include "town/ItemDialog.h"
#include "town/ScavengeMode.h"
#include "town/TownViewUtil.h"
#include "views/ExclusionGroup.h"

using namespace towntwo;

namespace {

class ScavengeTest : public TownTwoTest {
  protected:
    // A chapter-two save at the garbage mountain, Kolibe along, the pile full.
    void AtTheMountain() {
        for (const char* id : {"2章-1", "2章-3", "2章-8", "2章-10", "3章A-1", "3章A-2", "3章B-1", "3章C-1"}) {
            Ids({id});
            if (!GameState::少年ひとり() && GameState::コリベ正常() && !GameState::スカベンジ初回() && !GameState::IsTutorial() &&
                ScavengeState::NextItem(false))
                break;
        }
        ASSERT_FALSE(GameState::少年ひとり()) << "a save where Kolibe digs along";
        AtShop(店舗::ゴミ山);
        MapState::SetLast(店舗::花屋);
        ScavengeState::ResetStock();
        ScavengeState::SetIsWaitingFor(std::nullopt);
    }
    ScavengeMode* Open() {
        auto* mode = Prefab("ScavengeMode")->GetComponent<ScavengeMode>();
        mode->gameObject().SetActive(true);
        mode->Show(0.3f);
        driver.Advance(2.5);  // the start sequence and the signboard
        return mode;
    }
    std::string Pile(ScavengeMode* m) { return m->_scavengeArea->Path(); }
    int Debris(ScavengeMode* m) { return m->_tapEffectsParent->childCount() - 1; }
};

TEST_F(ScavengeTest, TenCountedTapsPullOutOneItemIntoTheBagAndSpendOneStock) {
    AtTheMountain();
    ASSERT_FALSE(GameState::少年ひとり());
    ASSERT_FALSE(GameState::スカベンジ初回());
    const auto expected = ScavengeState::NextItem(false);
    ASSERT_TRUE(expected.has_value());
    const bool wasNew = !ItemData::HasBought::Get(*expected);
    ScavengeMode* mode = Open();
    ASSERT_TRUE(mode->guidanceActive());

    std::string lastSaid;
    for (int tap = 1; tap <= 10; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap));
        const int debrisBefore = Debris(mode);
        ASSERT_TRUE(driver.Tap(Pile(mode)));
        EXPECT_EQ(mode->count(), tap == 10 ? 0 : tap) << "counted";
        EXPECT_GT(Debris(mode), debrisBefore) << "debris flies";
        if (tap < 10) {
            // Rapid taps inside the second shake the pile but do not count.
            ASSERT_TRUE(driver.Tap(Pile(mode)));
            ASSERT_TRUE(driver.Tap(Pile(mode)));
            EXPECT_EQ(mode->count(), tap);
            EXPECT_FALSE(ItemData::Has::Get(*expected));
            // Kolibe comments on the odd counts only.
            const std::string said = TownViewUtil::LabelText(mode->_fukidasi, "Text");
            if (tap % 2 == 1) {
                EXPECT_TRUE(mode->_fukidasi->activeSelf());
                EXPECT_FALSE(said.empty());
                EXPECT_EQ(said.find("[refs]"), std::string::npos) << "the line is shown, not its reference: " << said;
            } else {
                EXPECT_EQ(said, lastSaid) << "nothing new on an even count";
            }
            lastSaid = said;
            driver.Advance(1.05);
        }
    }
    EXPECT_FALSE(mode->guidanceActive()) << "the tenth counted tap clears";
    EXPECT_TRUE(ItemData::Has::Get(*expected)) << "the find is in the bag";
    EXPECT_EQ(ScavengeState::Stock(), ScavengeState::MAX - 1) << "one stock spent at the clear";
    EXPECT_EQ(MapState::Last(), 店舗::ゴミ山);
    driver.Advance(1.0);
    EXPECT_TRUE(mode->_clearPose->gameObject().activeSelf());
    // Kolibe comes back beside the find and says her word on it.
    EXPECT_TRUE(mode->_kolibe->gameObject().activeSelf());
    EXPECT_TRUE(mode->_fukidasi->activeSelf());
    std::string word = RecordSheets::Localized(SlumText::OneTalk("コリベ", "スカベンジ/終了").value_or("?"));
    for (std::size_t at; (at = word.find("<br>")) != std::string::npos;) word.replace(at, 4, "\n");
    EXPECT_EQ(TownViewUtil::LabelText(mode->_fukidasi, "Text"), word);

    ASSERT_TRUE(driver.Tap(mode->gameObject().Find("ClearPose/アイテム獲得")->Path()));
    driver.Advance(0.6);
    ItemDialog* result = mode->_resultView;
    ASSERT_TRUE(result->gameObject().activeSelf());
    EXPECT_EQ(TownViewUtil::LabelText(&result->gameObject(), "ItemLabel"), SlumText::FullName(*expected));
    const std::string flavour = TownViewUtil::LabelText(&result->gameObject(), "Flavor");
    EXPECT_FALSE(flavour.empty());
    EXPECT_EQ(flavour.find("[refs]"), std::string::npos) << "the flavour text, not its reference: " << flavour;
    EXPECT_EQ(result->_newLabel->activeSelf(), wasNew) << "a first find is marked new";
    EXPECT_EQ(TownViewUtil::LabelText(&result->gameObject(), "Price2"), SlumText::PriceText(0, 100, false))
        << "the mountain buys nothing";
    ASSERT_TRUE(driver.Tap(result->gameObject().Find("Frame/とじるボタン")->Path()));
    driver.Advance(1.0);
    EXPECT_EQ(town->TakeCalls(), std::vector<std::string>{"OnScavengeEnd"});
    EXPECT_EQ(ScavengeState::Stock(), ScavengeState::MAX - 1) << "spent once";
    EXPECT_EQ(ItemData::Has::Count(), 1);
}

TEST_F(ScavengeTest, TheStockComesBackAtTheNextThreeHourBoundaryOfUtcTime) {
    AtTheMountain();
    // 10:40 UTC: the next boundary is 12:00 UTC.
    driver.clock().Set(1'767'225'600'000'000LL + (10 * 3600 + 40 * 60) * 1'000'000LL);
    ScavengeState::Consume();
    ASSERT_EQ(ScavengeState::Stock(), 2);
    engine::GameObject* menu = Prefab("ScavengeMenu");
    auto* stock = Prefab("ScavengeStock")->GetComponent<ScavengeStockView>();
    struct Step {
        int minutes;  // after 10:40 UTC
        int stock;
    } steps[] = {{60, 2}, {79, 2}, {81, 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.minutes);
        driver.clock().Set(1'767'225'600'000'000LL + (10 * 3600 + 40 * 60 + s.minutes * 60) * 1'000'000LL);
        menu->SetActive(false);
        menu->SetActive(true);  // opening the menu recovers the stock by time
        EXPECT_EQ(ScavengeState::Stock(), s.stock);
    }
    // The map's pile shows the full stock again, without its timer.
    stock->UpdateView();
    driver.Advance(0.6);  // the refill's animation
    EXPECT_EQ(stock->_trashDump->index(), 3);
    EXPECT_FALSE(stock->_timerView->activeSelf());
}

TEST_F(ScavengeTest, WithTheBagFullScavengingIsRefusedAndTheMenuIsGreyed) {
    AtTheMountain();
    for (const auto& item : ItemData::ItemArray()) {
        if (ItemData::Has::IsOverMax()) break;
        if (ItemData::InItemBox(item)) ItemData::Has::Set(item, true);
    }
    ASSERT_TRUE(ItemData::Has::IsOverMax());
    const auto judged = ScavengeRules::Judge();
    EXPECT_EQ(judged.answer, ScavengeRules::Answer::Refused);
    ASSERT_TRUE(judged.refusal.has_value());
    EXPECT_EQ(*judged.refusal, TownRefusal::OneTalk("コリベ", "店舗選択不可", "アイテムFULL"));
    engine::GameObject* menu = Prefab("ScavengeMenu");
    menu->SetActive(true);
    auto* face = menu->Find("スカベンジボタン/Free")->GetComponent<engine::ui::Image>();
    EXPECT_FLOAT_EQ(face->color.r, 0.6f);
}

}  // namespace
