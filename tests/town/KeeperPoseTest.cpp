// The shop keeper as the front shows it: rides from one place to a shop through the real town, the
// keeper standing as the shop's state asks from the first frame the front slides in, and no request
// to a keeper refused on the way.
#include <gtest/gtest.h>

#include "TownFixture.h"
#include "platform/ui/Canvas.h"

namespace {

constexpr const char* kBottom = "UI/Main/BottomFrame/Slot/BottomMenu/";
constexpr const char* kRefused = "StartTask: the owner is missing or inactive";

class KeeperPoseTest : public TownTest {
  protected:
    // Opens the town at the front of `shop`, or on the road before it, and reads what it says.
    void StandAt(店舗 shop, bool atFront) {
        MapState::Arrive(shop);
        if (!atFront) MapState::ToRoad();
        DropCaches();
        OpenTown();
        driver.Advance(2);
        ReadSkit();
        driver.Advance(1);
    }

    // Leaves the shop the town stands at, if at one (its leaving talk read), and rides to `shop` until
    // its front starts to slide in.
    void RideOnTo(店舗 shop) {
        const std::string leave = std::string(kBottom) + "Menu/出るボタン";
        const std::string place = std::string(kBottom) + "Map/MAP" + std::string(ToName(shop));
        if (TownScene::Instance()->playerState() == "店舗") {
            ASSERT_TRUE(driver.StepUntil([&] { return Tappable(leave); }, 5));
            ASSERT_TRUE(Tap(leave));
            ReadSkit();
        }
        ASSERT_TRUE(driver.StepUntil([&] { return Tappable(place); }, 5)) << "the map";
        ASSERT_TRUE(Tap(place));
        driver.Advance(3);
        ReadSkit();
        ASSERT_TRUE(MapState::IsMoving());
        // Rides run on the real clock.
        for (int i = 0; i < 30 && !MapState::IsShop(); ++i) {
            driver.clock().Advance(2 * 60);
            driver.Advance(0.5);
        }
        ASSERT_TRUE(MapState::IsShop());
        ASSERT_TRUE(driver.StepUntil([&] { return Front(shop)->activeInHierarchy(); }, 5))
            << "the front shows";
    }

    static engine::GameObject* Front(店舗 shop) {
        return Find("Town/Shop/店舗/" + std::string(ToName(shop)));
    }
    static engine::GameObject* Clerk(店舗 shop) { return Front(shop)->Find("店員/Clerk"); }
};

TEST_F(KeeperPoseTest, TheKeeperStandsAsTheShopsStateAsksFromTheFirstFrameOfTheFrontAndNothingIsRefused) {
    struct Case {
        const char* story;
        const char* read;     // a side story read already, or empty
        const char* holding;  // an item the story's step asks for, or empty
        店舗 from;
        bool atFront;  // the ride starts at the front of `from` (shown before), or on the road
        店舗 to;
        float alpha;  // 0: the state says the keeper is away
    } cases[] = {
        {"2章-5", "", "", 店舗::花屋, true, 店舗::自転車屋, 1.f},
        // The general store's keeper is out until she comes in during the talk ("店員：不在").
        {"2章-3", "OT-3", "耳ロボ", 店舗::自転車屋, false, 店舗::なんでも屋, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.story) + " " + std::string(ToName(c.from)) + " to " +
                     std::string(ToName(c.to)));
        FreshSave();
        AtStory({c.story}, *c.read ? std::vector<std::string>{c.read} : std::vector<std::string>{});
        ReadPendingBooks();
        if (*c.holding) ItemData::Has::Set(c.holding, true);
        StandAt(c.from, c.atFront);
        logs.clear();
        RideOnTo(c.to);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(Front(c.from)->activeSelf());
        const auto expectPose = [&](const char* moment) {
            SCOPED_TRACE(moment);
            engine::GameObject* clerk = Clerk(c.to);
            EXPECT_FLOAT_EQ(clerk->GetComponent<engine::ui::CanvasGroup>()->alpha, c.alpha);
            EXPECT_GT(clerk->transform().localScale.x, 0) << "facing the street";
        };
        expectPose("the front slides in");
        ASSERT_TRUE(driver.StepUntil([] { return TownScene::Instance()->playerState() == "店舗"; }, 20));
        expectPose("the town stands at the shop");
        EXPECT_FALSE(Logged(kRefused)) << "a request to a keeper was refused";
    }
}

}  // namespace
