// Pictures of the town as a player sees it, drawn by the software renderer without a display. With
// SLUMRIDE_TOWN_PICTURES=<folder> the pictures are kept there (docs/town-*.png are made this way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "TownFixture.h"
#include "platform/art/BakedArt.h"
#include "support/OffscreenDevice.h"

namespace {

class TownDrawTest : public TownTest {
  protected:
    static void SetUpTestSuite() {
        TownTest::SetUpTestSuite();
        makeDevice = [] {
            std::string err;
            return testsupport::MakeOffscreenDevice(err, {960, 540});
        };
    }
    static void TearDownTestSuite() { makeDevice = nullptr; }

    void SetUp() override {
        TownTest::SetUp();
        std::string err;
        drawing = !device->IsHeadless() && engine::art::OpenBakedArt(*device, err);
        if (!drawing) GTEST_SKIP() << "no drawing device or baked art: " << err;
        // Every frame is drawn in software: few, longer frames keep the test short.
        driver.SetFrameSeconds(0.25);
    }
    void TearDown() override {
        engine::art::CloseBakedArt();
        TownTest::TearDown();
    }

    // Saves the frame and checks it is a picture, not one flat colour.
    void Shoot(const std::string& name) {
        driver.Step();
        const char* keep = std::getenv("SLUMRIDE_TOWN_PICTURES");
        const auto dir = keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
        const auto file = dir / ("town-" + name + ".png");
        ASSERT_TRUE(device->CaptureScreenToPng(file.string()));
        const auto shot = device->CaptureScreen();
        std::map<std::uint32_t, int> colours;
        for (int y = 0; y < shot.Height(); y += 16)
            for (int x = 0; x < shot.Width(); x += 16) ++colours[shot.PixelRGBA(x, y)];
        EXPECT_GT(colours.size(), 40u) << name << ": a picture of many colours";
    }

    bool drawing = false;
};

}  // namespace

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
