// The baked atlases at run time: an atlas loads when one of its sprites is first asked for, the
// picture-book atlas decodes in the background, and a missing bake says how to make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include "platform/Assets.h"
#include "platform/HeadlessDriver.h"
#include "platform/art/ArtBook.h"
#include "platform/art/ArtInstall.h"
#include "platform/art/AtlasIndex.h"
#include "platform/art/BakedArt.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Sprite.h"
#include "slumride_test_paths.h"
#include "support/OffscreenDevice.h"

using namespace engine;
using namespace engine::art;
namespace fs = std::filesystem;

namespace {

struct BakedArtFixture : ::testing::Test {
    HeadlessDriver driver;
    std::unique_ptr<RenderDevice> device = MakeHeadlessRenderDevice();
    void TearDown() override {
        CloseBakedArt();
        ui::SpriteLibrary::Clear();
    }
};

fs::path TempDir(const char* name) {
    auto d = fs::temp_directory_path() / (std::string("slumride-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST_F(BakedArtFixture, AnAtlasLoadsWhenOneOfItsSpritesIsFirstAskedFor) {
    std::string err;
    ASSERT_TRUE(OpenBakedArt(*device, err)) << err;
    EXPECT_EQ(AtlasOf("ui/button"), "ui");
    EXPECT_EQ(AtlasOf("シナリオ1-1-1"), "ehon");
    EXPECT_EQ(AtlasOf("nobody/has/this"), "");
    EXPECT_FALSE(AtlasLoaded("ui"));

    auto button = ui::SpriteLibrary::Find("ui/button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->rect.width, 240);
    EXPECT_EQ(button->rect.height, 96);
    EXPECT_EQ(button->borderLeft, 40);
    EXPECT_TRUE(AtlasLoaded("ui"));
    EXPECT_FALSE(AtlasLoaded("people")) << "only the atlas that holds the sprite";
    EXPECT_EQ(ui::SpriteLibrary::Find("nobody/has/this"), nullptr);

    auto boy = ui::SpriteLibrary::Find("people/少年/通常");
    ASSERT_NE(boy, nullptr);
    EXPECT_EQ(boy->pivot.y, 0.0f) << "people stand on their feet";

    UnloadAtlas("ui");
    EXPECT_FALSE(AtlasLoaded("ui"));
    EXPECT_NE(ui::SpriteLibrary::Find("ui/panel"), nullptr) << "asked again, loaded again";
}

TEST_F(BakedArtFixture, PictureBookPagesDecodeInTheBackgroundAndArriveOnAFrame) {
    std::string err;
    // Real pixels: the headless device keeps none, so it reads no pages.
    auto pixels = testsupport::MakeOffscreenDevice(err);
    if (!pixels) GTEST_SKIP() << "no software renderer: " << err;
    ASSERT_TRUE(OpenBakedArt(*pixels, err)) << err;
    RequestAtlases({"ehon"});
    RequestAtlases({"ehon"});  // a second ask while pending does nothing
    EXPECT_FALSE(AtlasesReady({"ehon"}));
    // The main thread takes the pages over at frame starts while the decode runs on its thread.
    // Frames are cheap and the decode takes real time: long frames, a bound no decode comes near.
    driver.SetFrameSeconds(1.0);
    EXPECT_TRUE(driver.StepUntil([] { return AtlasesReady({"ehon"}); }, 1e7));
    auto page = ui::SpriteLibrary::Find("シナリオ1-1-1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rect.width, 1280);
    EXPECT_EQ(page->rect.height, 720);
    EXPECT_GT(GetBakedArtStats().pixelBytes, 1280LL * 720 * 4);

    // Asked for and then given up before it finished: nothing is left half registered.
    UnloadAtlas("ehon");
    RequestAtlases({"ehon"});
    UnloadAtlas("ehon");
    EXPECT_FALSE(AtlasLoaded("ehon"));
    ASSERT_TRUE(LoadAtlas("ehon", err)) << err;
    EXPECT_NE(ui::SpriteLibrary::Find("シナリオ1-1-1"), nullptr);
    CloseBakedArt();
    ui::SpriteLibrary::Clear();
}

// The picture-book atlas has a page per picture: a book asks for its pictures and gives them back,
// and giving one back while the others still decode leaves those to arrive.
TEST_F(BakedArtFixture, PictureBookPagesLoadAndGoOneByOne) {
    std::string err;
    auto pixels = testsupport::MakeOffscreenDevice(err);
    if (!pixels) GTEST_SKIP() << "no software renderer: " << err;
    ASSERT_TRUE(OpenBakedArt(*pixels, err)) << err;
    const std::vector<std::string> book{"シナリオ1-1-1", "シナリオ2-1-1"};
    RequestSprites({"シナリオ1-1-1", "シナリオ1-1-2", "シナリオ2-1-1"});
    UnloadSprites({"シナリオ1-1-2"});
    driver.SetFrameSeconds(1.0);
    EXPECT_TRUE(driver.StepUntil([&] { return SpritesReady(book); }, 1e7));
    EXPECT_FALSE(SpritesReady({"シナリオ1-1-2"}));
    EXPECT_FALSE(AtlasLoaded("ehon"));
    const BakedArtStats stats = GetBakedArtStats();
    EXPECT_EQ(stats.pages, 2);
    EXPECT_LT(stats.pixelBytes, 2LL * 1300 * 740 * 4) << "two pictures' pages, no more";
    auto page = ui::SpriteLibrary::Find("シナリオ2-1-1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rect.width, 1280);
    UnloadSprites(book);
    EXPECT_EQ(GetBakedArtStats().pages, 0);
    EXPECT_EQ(GetBakedArtStats().pixelBytes, 0);
    // Looked up by name, a picture loads its own page only.
    EXPECT_NE(ui::SpriteLibrary::Find("シナリオ3-A-1"), nullptr);
    EXPECT_EQ(GetBakedArtStats().pages, 1);
    CloseBakedArt();
}

TEST_F(BakedArtFixture, MissingOrDamagedBakesSayWhatIsMissingAndHowToBuildIt) {
    std::string err;
    const fs::path dir = TempDir("baked");
    EXPECT_FALSE(OpenBakedArt(*device, dir, err));
    EXPECT_NE(err.find("atlases.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("cmake --build"), std::string::npos) << err;

    std::ofstream(dir / "atlases.txt") << "ui\nbook\n";
    fs::copy_file(BakedArtDir() / "ui.atlas.json", dir / "ui.atlas.json");
    EXPECT_FALSE(OpenBakedArt(*device, dir, err));
    EXPECT_NE(err.find("book.atlas.json"), std::string::npos) << err;

    // The index is there, its page is not: the lookup answers none and the reason is logged.
    std::ofstream(dir / "atlases.txt", std::ios::trunc) << "ui\n";
    ASSERT_TRUE(OpenBakedArt(*device, dir, err)) << err;
    EXPECT_FALSE(LoadAtlas("ui", err));
    EXPECT_NE(err.find("ui-0.png"), std::string::npos) << err;
    EXPECT_EQ(ui::SpriteLibrary::Find("ui/button"), nullptr);

    std::ofstream(dir / "ui.atlas.json", std::ios::trunc) << "{\"stem\": \"ui\", \"pages\": [";
    EXPECT_FALSE(OpenBakedArt(*device, dir, err));
    EXPECT_NE(err.find("damaged atlas index"), std::string::npos) << err;
    fs::remove_all(dir);
}

// Which files the baking of one file reads: a change elsewhere leaves its atlas alone.
TEST(ArtFileNeedsTest, AFileNeedsThePaletteItselfAndTheFilesWhoseSpritesItDraws) {
    const fs::path root = TempDir("needs");
    fs::create_directories(root / "art");
    auto write = [&](const char* name, const char* text) { std::ofstream(root / "art" / name) << text; };
    write("palette.json", R"({"palette": {"ink": "#20182a"}})");
    write("a.json", R"({"sprites": {"dot": {"size": [2, 2], "shapes": [{"type": "rect", "rect": [0, 0, 2, 2], "fill": "ink"}]}}})");
    write("b.json", R"({"sprites": {"two": {"size": [4, 2], "shapes": [{"type": "sprite", "name": "dot", "rect": [0, 0, 2, 2]}]}}})");
    write("c.json", R"({"sprites": {"block": {"size": [4, 2], "keep": false, "shapes": [{"type": "sprite", "name": "two", "rect": [0, 0, 4, 2]}]},
        "page": {"size": [4, 2], "shapes": [{"type": "sprite", "name": "block", "rect": [0, 0, 4, 2]}]}}})");
    write("d.json", R"({"sprites": {"lone": {"size": [1, 1], "shapes": []}}})");
    const fs::path oldRoot = AssetRoot();
    SetAssetRoot(root);
    struct Case {
        const char* stem;
        std::vector<std::string> needs;
    };
    for (const Case& c : {Case{"a", {"a", "palette"}}, Case{"b", {"a", "b", "palette"}}, Case{"c", {"a", "b", "c", "palette"}},
                          Case{"d", {"d", "palette"}}}) {
        std::string err;
        auto needs = ArtFileNeeds("art", c.stem, err);
        std::sort(needs.begin(), needs.end());
        EXPECT_EQ(needs, c.needs) << c.stem << " " << err;
    }
    std::string err;
    ArtBook book;
    ASSERT_TRUE(book.AddFolderOnly("art", ArtFileNeeds("art", "c", err), err)) << err;
    EXPECT_NE(book.Find("page"), nullptr);
    EXPECT_EQ(book.Find("lone"), nullptr) << "d.json was not read";
    SetAssetRoot(oldRoot);
    fs::remove_all(root);
}

// An atlas of two pages, drawn in-process and baked: every sprite shows its own picture, the one
// far into the second page stretched over the screen too (the software renderer used to lose its
// texels there, which looked like a sprite taken from the wrong page).
TEST(AtlasPagesTest, EachSpriteDrawsFromItsOwnPageInProcessAndBaked) {
    std::string err;
    auto device = testsupport::MakeOffscreenDevice(err, {1920, 1080});
    if (!device) GTEST_SKIP() << "no software renderer: " << err;
    const fs::path root = TempDir("pages");
    fs::create_directories(root / "art");
    std::ofstream(root / "art" / "palette.json")
        << R"({"palette": {"red": "#ff0000", "blue": "#0000ff", "green": "#00ff00", "white": "#ffffff"}})";
    // Each picture white on its right half, so a lost texel coordinate shows.
    auto picture = [](const char* name, int size, const char* fill) {
        const std::string s = std::to_string(size), half = std::to_string(size / 2);
        return std::string("\"") + name + "\": {\"size\": [" + s + ", " + s + "], \"shapes\": [{\"type\": \"rect\", \"rect\": [0, 0, " +
               half + ", " + s + "], \"fill\": \"" + fill + "\"}, {\"type\": \"rect\", \"rect\": [" + half + ", 0, " + half + ", " + s +
               "], \"fill\": \"white\"}]}";
    };
    std::ofstream(root / "art" / "big.json") << "{\"sprites\": {" << picture("big/red", 1500, "red") << ", "
                                            << picture("big/blue", 1500, "blue") << ", " << picture("big/green", 64, "green")
                                            << "}}";
    const fs::path oldRoot = AssetRoot();
    SetAssetRoot(root);

    ArtBook book;
    ASSERT_TRUE(book.AddFolder("art", err)) << err;
    const Atlas atlas = PackAtlas(book.sprites());
    ASSERT_EQ(atlas.pages.size(), 2u);
    ASSERT_NE(atlas.placements[0].page, atlas.placements[1].page);
    ASSERT_TRUE(WriteAtlas(root / "baked", "big", book.sprites(), atlas, err)) << err;
    std::ofstream(root / "baked" / "atlases.txt") << "big\n";

    struct Want {
        const char* name;
        std::uint32_t rgba;
    };
    const Want wants[] = {{"big/red", 0xff0000ff}, {"big/blue", 0x0000ffff}, {"big/green", 0x00ff00ff}};
    auto check = [&](const char* how) {
        for (const Want& w : wants) {
            SCOPED_TRACE(std::string(how) + " " + w.name);
            auto sprite = ui::SpriteLibrary::Find(w.name);
            ASSERT_NE(sprite, nullptr);
            // Over the whole screen as the interface draws it, and as a world camera does (y up).
            const Rect uv = sprite->uv();
            for (bool world : {false, true}) {
                SCOPED_TRACE(world ? "y up" : "y down");
                device->BeginFrame(Color::Black());
                if (world)
                    device->DrawQuad(sprite->texture.get(), Affine2{1, 0, 0, -1, 0, 1080}, {0, 0, 1920, 1080},
                                     {uv.x, uv.y + uv.height, uv.width, -uv.height}, Color::White());
                else
                    device->DrawQuad(sprite->texture.get(), {0, 0, 1920, 1080}, uv, Color::White());
                const Image shot = device->CaptureScreen();
                for (const auto& [x, y] : {std::pair{40, 30}, {900, 540}, {40, 1050}})
                    EXPECT_EQ(shot.PixelRGBA(x, y), w.rgba) << "at " << x << "," << y;
                for (const auto& [x, y] : {std::pair{1020, 540}, {1880, 1050}, {1880, 30}})
                    EXPECT_EQ(shot.PixelRGBA(x, y), 0xffffffffu) << "at " << x << "," << y;
                device->Present();
            }
        }
    };
    ASSERT_TRUE(InstallGeneratedArt(*device, err, nullptr, "art", {})) << err;
    check("drawn");
    ui::SpriteLibrary::Clear();
    ASSERT_TRUE(OpenBakedArt(*device, root / "baked", err)) << err;
    check("baked");
    CloseBakedArt();
    ui::SpriteLibrary::Clear();
    SetAssetRoot(oldRoot);
    fs::remove_all(root);
}
