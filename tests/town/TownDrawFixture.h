#pragma once
// The town drawn in software on the offscreen device with the baked art, for the tests that take its
// pictures (docs/town.md). Skips where there is no drawing device or no bake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "TownFixture.h"
#include "platform/art/BakedArt.h"
#include "support/OffscreenDevice.h"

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

    // Saves the frame as town-<name>.png (in SLUMRIDE_TOWN_PICTURES, else the temporary folder) and checks
    // it is a picture, not one flat colour.
    void Shoot(const std::string& name) {
        driver.Step();
        const char* keep = std::getenv("SLUMRIDE_TOWN_PICTURES");
        const auto dir = keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
        ASSERT_TRUE(device->CaptureScreenToPng((dir / ("town-" + name + ".png")).string()));
        const auto shot = device->CaptureScreen();
        std::map<std::uint32_t, int> colours;
        for (int y = 0; y < shot.Height(); y += 16)
            for (int x = 0; x < shot.Width(); x += 16) ++colours[shot.PixelRGBA(x, y)];
        EXPECT_GT(colours.size(), 40u) << name << ": a picture of many colours";
    }

    bool drawing = false;
};
