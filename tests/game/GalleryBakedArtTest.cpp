// The gallery drawn from the baked atlases looks like the gallery drawn from the art definitions:
// the baking (packing, PNG pages, the index of rectangles, pivots and borders) loses nothing one sees.
// The reference keeps each picture on its own texture, so it does not depend on any packing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"
#include "platform/art/ArtBook.h"
#include "platform/art/ArtInstall.h"
#include "platform/art/BakedArt.h"
#include "platform/render/Png.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"
#include "slumride_test_paths.h"
#include "support/OffscreenDevice.h"

using namespace engine;

namespace {

// From a fresh engine each time: the ride behind the panels scrolls with time.
Image ShootGallery(RenderDevice& device) {
    HeadlessDriver driver;
    SceneManager::LoadScene("Gallery");
    for (int i = 0; i < 10; ++i) {
        device.BeginFrame();
        driver.Step();
    }
    Image shot = device.CaptureScreen();
    device.Present();
    return shot;
}

}  // namespace

TEST(GalleryBakedArtTest, LooksTheSameAsTheArtDrawnFromItsDefinitions) {
    std::string err;
    auto device = testsupport::MakeOffscreenDevice(err);
    if (!device) GTEST_SKIP() << "no software renderer: " << err;
    ui::ScopedUi ui(*device);
    RegisterEngineComponents();
    RegisterGameComponents();
    InstallSceneFileBuilder();

    // The reference: every picture drawn from its definition now, each on a texture of its own.
    art::ArtBook book([](std::string_view emoji, int px) { return TextSystem::Shared().RenderEmoji(emoji, px); });
    ASSERT_TRUE(book.AddFolder("art", err, art::DeferredArtFiles())) << err;
    for (const auto& a : book.sprites()) {
        auto s = std::make_shared<ui::Sprite>();
        s->name = a.name;
        s->texture = device->CreateTexture(a.picture);
        s->rect = {0, 0, a.picture.Width(), a.picture.Height()};
        s->pivot = a.pivot;
        s->borderLeft = a.border[0];
        s->borderBottom = a.border[1];
        s->borderRight = a.border[2];
        s->borderTop = a.border[3];
        ui::SpriteLibrary::Add(std::move(s));
    }
    Image drawn = ShootGallery(*device);
    ui::SpriteLibrary::Clear();

    ASSERT_TRUE(art::OpenBakedArt(*device, err)) << err;
    Image baked = ShootGallery(*device);
    EXPECT_FALSE(art::AtlasLoaded("ehon")) << "the gallery shows no picture-book page";
    art::CloseBakedArt();
    ui::SpriteLibrary::Clear();

    ASSERT_EQ(drawn.Width(), baked.Width());
    ASSERT_EQ(drawn.Height(), baked.Height());
    // Filtering at atlas edges may move a channel by a step or two; a missing or shifted sprite moves
    // thousands of pixels by a lot.
    long long total = 0, far = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x) {
            const std::uint32_t a = drawn.PixelRGBA(x, y), b = baked.PixelRGBA(x, y);
            int worst = 0;
            for (int s = 8; s < 32; s += 8) {
                const int d = std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff));
                total += d;
                worst = std::max(worst, d);
            }
            if (worst > 24) ++far;
        }
    const double pixels = double(drawn.Width()) * drawn.Height();
    const double mean = double(total) / (pixels * 3);
    if (mean >= 0.5 || far >= pixels / 1000) {
        WritePngFile(std::string(SLUMRIDE_BINARY_DIR) + "/gallery-drawn.png", drawn, {.dropAlpha = true});
        WritePngFile(std::string(SLUMRIDE_BINARY_DIR) + "/gallery-baked.png", baked, {.dropAlpha = true});
        Image diff(drawn.Width(), drawn.Height());
        for (int y = 0; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x) {
                const std::uint32_t a = drawn.PixelRGBA(x, y), b = baked.PixelRGBA(x, y);
                std::uint32_t d = 0xff;
                for (int s = 8; s < 32; s += 8)
                    d |= std::uint32_t(std::min(255, 4 * std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)))) << s;
                diff.SetPixelRGBA(x, y, d);
            }
        WritePngFile(std::string(SLUMRIDE_BINARY_DIR) + "/gallery-difference.png", diff, {.dropAlpha = true});
    }
    EXPECT_LT(mean, 0.5) << "mean channel difference; both pictures are in the build folder";
    EXPECT_LT(double(far), pixels / 1000) << "pixels far apart";
}
