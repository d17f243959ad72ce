/*
 * Checks the path from drawn shapes to installed sprites: VectorCanvas fills paths into an Image,
 * ArtBook turns JSON definitions into pictures, PackAtlas lays those out on pages, and the install
 * functions publish sprites in the SpriteLibrary. Most checks read single pixels, chosen so that
 * one shape or one rule decides their colour. The asset root and the SpriteLibrary are shared by
 * the whole process, so the tests that change them put the root back or clear the library at their
 * end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Assets.h"
#include "platform/art/ArtBook.h"
#include "platform/art/ArtInstall.h"
#include "platform/art/VectorCanvas.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Sprite.h"
#include "slumride_test_paths.h"

using namespace engine;
using namespace engine::art;

namespace {

// PixelRGBA packs red in the top byte and alpha in the lowest, so masking with 0xff yields alpha,
// here scaled to 0..1.
float Alpha(const Image& img, int x, int y) {
    return static_cast<float>(img.PixelRGBA(x, y) & 0xff) / 255.0f;
}

// Sums coverage over the image. For an opaque fill this is the shape's area in pixels, so it can
// be compared with the geometric formula.
float Ink(const Image& img) {
    float sum = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) sum += Alpha(img, x, y);
    return sum;
}

}  // namespace

TEST(VectorCanvasTest, CoverageIsAreaExactAtEdgesAndOverlapsUnite) {
    Image img(20, 20);
    VectorCanvas c(img);
    // The rectangle spans x from 2.5 to 7.5, covering half of columns 2 and 7. Its area is 5 * 4 =
    // 20, which the ink total must reproduce.
    c.Fill(RectPath({2.5f, 2, 5, 4}), Paint::Solid(Color::Black()));
    EXPECT_NEAR(Alpha(img, 2, 3), 0.5f, 0.01f);  // half-covered column
    EXPECT_NEAR(Alpha(img, 4, 3), 1.0f, 0.01f);
    EXPECT_NEAR(Alpha(img, 7, 3), 0.5f, 0.01f);
    EXPECT_NEAR(Ink(img), 20.0f, 0.05f);

    Image disc(64, 64);
    VectorCanvas(disc).Fill(EllipsePath({32, 32}, {20, 20}), Paint::Solid(Color::White()));
    // Radius 20 gives an area of pi * 400, about 1257 pixels, with 1% allowed for the curve.
    EXPECT_NEAR(Ink(disc), 3.14159f * 400, 3.14159f * 400 * 0.01f);

    // A stroke that doubles back: overlapping pieces must not cancel out into a hole.
    Image zig(64, 64);
    VectorCanvas(zig).Fill(StrokePath({{8, 32}, {56, 32}, {8, 34}}, 6, false), Paint::Solid(Color::Black()));
    // At x = 30 both legs of the stroke cover y = 32, the first being centred there and the second
    // about one pixel lower, each 6 wide. Under an even-odd rule this doubly covered pixel would
    // come out empty.
    EXPECT_NEAR(Alpha(zig, 30, 32), 1.0f, 0.01f);
    EXPECT_NEAR(Alpha(zig, 30, 50), 0.0f, 0.01f);
}

TEST(VectorCanvasTest, GradientsAndBlendingMixStraightAlpha) {
    Image img(11, 1);
    Paint p;
    p.kind = Paint::Kind::Linear;
    // The ends lie on the centres of the first and last pixels. Pixel 5 has its centre at 5.5,
    // exactly halfway, so red and blue are both near 127.5.
    p.from = {0.5f, 0};
    p.to = {10.5f, 0};
    p.stops = {{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}};
    VectorCanvas(img).Fill(RectPath({0, 0, 11, 1}), p);
    std::uint32_t mid = img.PixelRGBA(5, 0);
    EXPECT_NEAR(static_cast<int>(mid >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xff), 128, 2);

    // Half-transparent white over nothing stays white at half alpha (no darkening).
    std::uint8_t px[4] = {0, 0, 0, 0};
    BlendPixel(px, Color{1, 1, 1, 1}, 0.5f);
    // Colour is stored without being multiplied by alpha: red stays 255 while alpha becomes 0.5 *
    // 255, rounded to 128.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 128);
}

TEST(ArtBookTest, DrawsDefinitionsWithPaletteGradientsEmojiAndEarlierSprites) {
    int emojiAsked = 0;
    // The book gets emoji pictures from this callback. A plain red square stands in for the glyph,
    // so the result does not depend on an installed font.
    ArtBook book([&](std::string_view e, int px) {
        ++emojiAsked;
        EXPECT_EQ(e, "🌹");
        return Image(px, px, Color{1, 0, 0, 1});
    });
    std::string err;
    // The palette arrives in an Add of its own, and its colour names must still be known when the
    // next file is added.
    ASSERT_TRUE(book.Add(R"({"palette": {"dusk": "#e07040", "ink": "#20182a"}})", "art/palette.json", err))
        << err;
    ASSERT_TRUE(book.Add(R"({"sprites": {
        "frames/plate": {"size": [32, 32], "border": [8, 8, 8, 8], "shapes": [
            {"type": "roundrect", "rect": [0, 0, 32, 32], "radius": 8, "fill": "dusk", "stroke": "ink", "width": 2}]},
        "items/rose": {"size": [64, 64], "pivot": [0.5, 0], "shapes": [
            {"type": "sprite", "name": "frames/plate", "rect": [0, 0, 64, 64]},
            {"type": "emoji", "text": "🌹", "rect": [16, 16, 32, 32]},
            {"type": "circle", "center": [32, 32], "radius": 4, "fill": "ink/0.5"}]}
    }})",
                         "art/items.json", err))
        << err;
    ASSERT_EQ(book.sprites().size(), 2u);
    const ArtSprite* rose = book.Find("items/rose");
    ASSERT_NE(rose, nullptr);
    EXPECT_EQ(rose->pivot.y, 0.0f);
    EXPECT_EQ(book.Find("frames/plate")->border[2], 8.0f);
    EXPECT_EQ(emojiAsked, 1);
    // Shifting out alpha leaves RGB. (20, 20) is inside the emoji's square, which starts at 16,
    // and well outside the small circle around (32, 32).
    EXPECT_EQ(rose->picture.PixelRGBA(20, 20) >> 8, 0xff0000u);  // the emoji over the plate
    // Four pixels from the edge is past the plate's outline and above the emoji, so the plain fill
    // shows.
    EXPECT_EQ(rose->picture.PixelRGBA(32, 4) >> 8, 0xe07040u);   // the plate, scaled up
}

TEST(ArtBookTest, ErrorsNameTheFileTheSpriteAndTheFieldAndKeepNothingOfTheFile) {
    struct Case {
        const char* json;
        const char* expect;
    };
    // In the first case sprite "a" is valid and only "b" is wrong, which proves that one bad
    // sprite discards the whole file. The columns in the last two cases count from 1: the cut-off
    // text has 12 characters, so the error is at 13, and 33 is the last digit of 1e999.
    const Case cases[] = {
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": []}, "b": {"shapes": []}}})",
         "art/x.json: sprite \"b\": size: missing"},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"type": "star"}]}}})",
         "sprite \"a\": shapes[0].type: unknown shape \"star\""},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"type": "rect", "rect": [0, 0, 8, 8], "fill": "mauve"}]}}})",
         "sprite \"a\": shapes[0].fill: unknown colour \"mauve\""},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"type": "sprite", "name": "z", "rect": [0, 0, 8, 8]}]}}})",
         "no sprite \"z\" defined before this one"},
        {R"({"sprites": {"a": {"size": [0, 8], "shapes": []}}})", "size: must be 1..4096"},
        {R"({"sprites": )", "art/x.json: line 1, column 13: syntax error"},
        {"{\"sprites\": {\"a\": {\"size\": [1e999, 8]}}}", "art/x.json: line 1, column 33: number overflow"},
    };
    for (const Case& c : cases) {
        ArtBook book;
        std::string err;
        EXPECT_FALSE(book.Add(c.json, "art/x.json", err)) << c.json;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err;
        EXPECT_TRUE(book.sprites().empty()) << c.json;
    }
}

TEST(ArtBookTest, PackingPlacesEveryPictureOnceWithoutOverlapAcrossPages) {
    std::vector<ArtSprite> sprites;
    for (int i = 0; i < 40; ++i) {
        ArtSprite s;
        s.name = "s" + std::to_string(i);
        // Sizes vary from 20 to 74 wide and 30 to 74 high. Together they cover 96410 pixels
        // against 16384 on a page of 128 by 128, so several pages are needed.
        s.picture = Image(20 + i % 7 * 9, 30 + i % 5 * 11, Color{0, 0, 0, 1});
        // Marks the corner with a value unique to this sprite, so that finding it at the placed
        // position proves the right picture was copied there.
        s.picture.SetPixelRGBA(0, 0, 0x10203040u + static_cast<std::uint32_t>(i));
        sprites.push_back(std::move(s));
    }
    Atlas a = PackAtlas(sprites, 128, 2);
    ASSERT_EQ(a.placements.size(), sprites.size());
    EXPECT_GT(a.pages.size(), 1u);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        // Placements keep the order of the input, so index i refers to the same sprite in both
        // lists.
        const auto& p = a.placements[i];
        EXPECT_EQ(p.rect.width, sprites[i].picture.Width());
        EXPECT_EQ(a.pages[static_cast<std::size_t>(p.page)].PixelRGBA(p.rect.x, p.rect.y),
                  sprites[i].picture.PixelRGBA(0, 0));
        for (std::size_t j = 0; j < i; ++j) {
            const auto& q = a.placements[j];
            if (q.page != p.page) continue;
            // Two rectangles are apart when a gap of at least 2 pixels, the padding passed to
            // PackAtlas, separates them along one axis.
            bool apart = p.rect.x + p.rect.width + 2 <= q.rect.x || q.rect.x + q.rect.width + 2 <= p.rect.x ||
                         p.rect.y + p.rect.height + 2 <= q.rect.y || q.rect.y + q.rect.height + 2 <= p.rect.y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST(ArtBookTest, ShippedDefinitionsDrawAndPack) {
    ArtBook book;
    std::string err;
    ASSERT_TRUE(book.AddFolder("art", err)) << err;
    ASSERT_NE(book.Find("ui/button"), nullptr);
    Atlas a = PackAtlas(book.sprites());
    EXPECT_EQ(a.placements.size(), book.sprites().size());
}

TEST(ArtBookTest, FolderFilesMayUseSpritesOfLaterFilesBuildingBlocksAndMirroring) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of one another's folder.
    const fs::path root = fs::temp_directory_path() / ("slumride-art-" + std::to_string(::getpid()));
    fs::create_directories(root / "art");
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // AddFolder reads it.
    auto write = [&](const char* name, const char* text) { std::ofstream(root / "art" / name) << text; };
    write("palette.json", R"({"palette": {"ink": "#20182a"}})");
    // "a.json" sorts first but draws a picture of "b.json"; "c.json" names one nobody defines.
    write("a.json", R"({"sprites": {"scene": {"size": [8, 4], "shapes": [
        {"type": "sprite", "name": "half", "rect": [0, 0, 8, 4], "flip": true}]}}})");
    // "half" is drawn from a building block that the book does not keep.
    write("b.json", R"({"sprites": {"block": {"size": [4, 4], "keep": false, "shapes": [
        {"type": "rect", "rect": [0, 0, 4, 4], "fill": "ink"}]},
        "half": {"size": [8, 4], "shapes": [{"type": "sprite", "name": "block", "rect": [0, 0, 4, 4]}]}}})");
    const fs::path oldRoot = AssetRoot();
    // AddFolder resolves "art" against this global root, so it is pointed at the temporary folder
    // and restored below.
    SetAssetRoot(root);
    ArtBook book;
    std::string err;
    EXPECT_TRUE(book.AddFolder("art", err)) << err;
    const ArtSprite* scene = book.Find("scene");
    ASSERT_NE(scene, nullptr);
    // "half" is opaque in columns 0 to 3 and clear in 4 to 7. Flipped, column 1 takes from the
    // clear side and column 6 from the opaque one.
    EXPECT_EQ(scene->picture.PixelRGBA(1, 1) & 0xff, 0u);  // the left half, mirrored to the right
    EXPECT_EQ(scene->picture.PixelRGBA(6, 1) & 0xff, 0xffu);
    EXPECT_EQ(book.Find("block"), nullptr);
    EXPECT_EQ(book.sprites().size(), 2u);

    write("c.json", R"({"sprites": {"lost": {"size": [8, 4], "shapes": [
        {"type": "sprite", "name": "nowhere", "rect": [0, 0, 8, 4]}]}}})");
    // A fresh book reads the folder again with c.json added. Its missing name cannot be resolved
    // by any file order, so the load must fail and name the sprite that asked.
    ArtBook again;
    EXPECT_FALSE(again.AddFolder("art", err));
    EXPECT_NE(err.find("art/c.json: sprite \"lost\""), std::string::npos) << err;
    EXPECT_NE(err.find("no sprite \"nowhere\""), std::string::npos) << err;
    SetAssetRoot(oldRoot);
    fs::remove_all(root);
}

TEST(ArtInstallTest, PictureBookPagesWaitUntilAskedForAndCanUseTheEarlierSprites) {
    auto device = MakeHeadlessRenderDevice();
    std::string err;
    ArtInstallStats stats;
    const std::string folder = std::string(SLUMRIDE_TEST_DIR) + "/platform/artfixture";
    ASSERT_TRUE(InstallGeneratedArt(*device, err, &stats, folder)) << err;
    // Just the immediate sprite counts here; the page is held back until its group is asked for by
    // name.
    EXPECT_EQ(stats.sprites, 1);
    EXPECT_NE(ui::SpriteLibrary::Find("base/dot"), nullptr);
    EXPECT_EQ(ui::SpriteLibrary::Find("book/page"), nullptr);

    ASSERT_TRUE(InstallDeferredArt(*device, "ehon", err, &stats)) << err;
    // The stats describe the latest call and do not add up, so this is 1 again and not 2.
    EXPECT_EQ(stats.sprites, 1);
    auto page = ui::SpriteLibrary::Find("book/page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rect.width, 16);
    EXPECT_TRUE(InstallDeferredArt(*device, "ehon", err)) << "a second ask is a no-op";
    // The library outlives the test, so it is emptied to keep these sprites from later lookups.
    ui::SpriteLibrary::Clear();
}
