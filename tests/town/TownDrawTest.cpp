// Pictures of the town as a player sees it, drawn by the software renderer without a display. With
// SLUMRIDE_TOWN_PICTURES=<folder> the pictures are kept there (docs/town-*.png are made this way).
#include <gtest/gtest.h>

#include "TownDrawFixture.h"

TEST_F(TownDrawTest, TheMapARideAndAnArrivalWithABalloon) {
    AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
    MapState::Arrive(店舗::自転車屋);
    MapState::ToRoad();
    OpenTown();
    driver.Advance(3);
    Shoot("map");

    Tap("UI/Main/BottomFrame/Slot/BottomMenu/Map/MAP花屋");
    driver.Advance(5);
    ReadSkit();
    driver.Advance(3);
    Shoot("ride");

    driver.clock().Advance(5 * 60);
    ASSERT_TRUE(driver.StepUntil([] { return TownScene::Instance()->playerState() == "店舗"; }, 20));
    ASSERT_TRUE(driver.StepUntil([] { return !OpenBalloons().empty(); }, 5));
    driver.Advance(0.6);
    Shoot("arrival");
}
