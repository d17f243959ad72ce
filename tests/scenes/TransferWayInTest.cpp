// The transfer screen is reached from the title's start screen and leads back to the title.
#include "ScenesFixture.h"
#include "scenes/StartScreen.h"

TEST_F(ScenesTest, TheTitlesTransferButtonOpensTheTransferScreenWhichLeadsBack) {
    driver.LoadScene("タイトル");
    auto* start = Find<StartScreen>("タイトル/StartScreen");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(StepUntilLoaded([start] { return start->ready(); }));
    ASSERT_TRUE(driver.Tap("タイトル/StartScreen/Buttons/データ引き継ぎ"));
    ASSERT_TRUE(ReachScene("DataTransfer"));
    ASSERT_TRUE(driver.StepUntil([] { return !Scene("タイトル"); }, 5));
    driver.Advance(0.6);
    ASSERT_TRUE(driver.Tap("Canvas/MainDialog/StartGameButton"));
    ASSERT_TRUE(ReachScene("タイトル"));
    EXPECT_TRUE(driver.StepUntil([] { return !Scene("DataTransfer"); }, 5));
}
