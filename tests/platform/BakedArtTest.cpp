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
