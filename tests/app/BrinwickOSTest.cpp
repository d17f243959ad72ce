/*
 * Exercises sharing, the review page, the exit dialog and screen capture against a recording
 * device and a headless engine, then the desktop's own picture folder lookup and address filter.
 * The fixture installs the fake device through a global setter, and each test reads back what the
 * game code asked of it. Captures are tasks: starting one does not deliver a picture, and a step
 * of the driver, which draws a frame, has to follow. The files that sharing writes land in a
 * temporary folder that the fake device reports as the pictures folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/AppConfig.h"
#include "app/BrinwickOS.h"
#include "app/CaptureImage.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/PrefsTestDir.h"
#include "platform/Object.h"
#include "platform/render/Png.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/World.h"

namespace {

using engine::GameObject;

// Records what the game asked of the device; a real dialog or browser would block or escape the test.
class FakeDevice : public engine::DeviceServices {
public:
    std::string clipboard;
    std::vector<std::string> opened;
    std::vector<engine::ConfirmDialog> dialogs;
    // Dialogs count as declined until a test sets this to true.
    bool answer = false;
    std::filesystem::path pictures;

    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(std::string_view t) override { clipboard = std::string(t); }
    bool OpenURL(std::string_view url, std::string* error) override {
        // Uses the engine's own filter, so an address it refuses is not recorded in opened and the
        // caller sees false with a reason.
        if (!engine::IsOpenableUrl(url)) {
            if (error) *error = "refused";
            return false;
        }
        opened.emplace_back(url);
        return true;
    }
    std::filesystem::path PicturesFolder() override { return pictures; }
    bool Confirm(const engine::ConfirmDialog& d) override {
        dialogs.push_back(d);
        return answer;
    }
};

// A fresh temporary folder, removed afterwards.
using TempDir = PrefsTestDir;

// Member order matters: ui is built from *device, so device has to be declared before it and is
// destroyed after it. The destructor body takes the fake device out of the engine while the
// members are still alive.
class BrinwickOSTest : public ::testing::Test {
protected:
    BrinwickOSTest() : device(engine::MakeHeadlessRenderDevice()), ui(*device) {
        auto fake = std::make_unique<FakeDevice>();
        // The raw pointer is taken before the unique_ptr is moved into the engine, which owns the
        // fake from then on. It stays usable until the destructor replaces the device.
        os = fake.get();
        os->pictures = dir.Path();
        engine::SetDevice(std::move(fake));
        AppConfig::Reset();
    }
    ~BrinwickOSTest() override { engine::SetDevice(nullptr); }

    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device;
    engine::ui::ScopedUi ui;
    TempDir dir;
    FakeDevice* os = nullptr;
};

TEST_F(BrinwickOSTest, ShareSavesThePictureAndPutsTextAndLinkOnTheClipboard) {
    // The clock counts microseconds. The added 3,723 seconds are 1 h 2 min 3 s after midnight UTC,
    // and the expected name shows local time nine hours ahead of that.
    driver.clock().Set(1'767'225'600'000'000 + 3'723'000'000);  // 2026-01-01 01:02:03 UTC, 10:02:03 local
    const std::string name = Brinwick::OS::ShareFileName();
    EXPECT_TRUE(name.ends_with("_Share_20260101_100203.png")) << name;
    // A slash would turn the name into a path with a subfolder, and the picture would no longer
    // lie directly in the pictures folder.
    EXPECT_EQ(name.find('/'), std::string::npos);

    engine::Image picture(8, 4, {1, 0.5f, 0, 1});
    auto written = Brinwick::OS::Share("買ったよ #slumride", "https://example.org/ja/", picture);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::filesystem::path(*written).parent_path(), dir.Path());
    // Reading the file back proves that a complete PNG was written and that it kept the size of 8
    // by 4.
    engine::Image back = engine::ReadPngFile(*written);
    EXPECT_EQ(back.Width(), 8);
    EXPECT_EQ(back.Height(), 4);
    // Text and link are joined by one line break. With an empty link the break is dropped too, as
    // the second call below shows.
    EXPECT_EQ(os->clipboard, "買ったよ #slumride\nhttps://example.org/ja/");

    // No picture: text and link only.
    EXPECT_FALSE(Brinwick::OS::Share("only text", "", std::nullopt));
    EXPECT_EQ(os->clipboard, "only text");
}

TEST_F(BrinwickOSTest, ShareImageCapturesAfterTheFrame) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    GameObject* target = GameObject::Create("Card", canvas);
    target->transform().sizeDelta = {300, 200};
    // The task keeps a pointer to the target across the frame, so the card has to exist until the
    // step has finished.
    engine::StartTask(canvas, Brinwick::OS::ShareImage("t", "u", &target->transform()));
    EXPECT_EQ(os->clipboard, "");  // not before the frame is drawn
    driver.Step();
    EXPECT_EQ(os->clipboard, "t\nu");
    int files = 0;
    // The file name depends on the clock, so the folder is listed instead of predicting the name;
    // the count then shows that one share writes one file.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
        engine::Image shot = engine::ReadPngFile(e.path().string());
        EXPECT_GT(shot.Width(), 0);
        // The card is 300 by 200, a ratio of 1.5. The tolerance leaves room for sizes cut to whole
        // pixels.
        EXPECT_NEAR(double(shot.Width()) / shot.Height(), 1.5, 0.05);
    }
    EXPECT_EQ(files, 1);
}

TEST_F(BrinwickOSTest, ReviewOpensTheStorePage) {
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the address begins with this prefix.
    EXPECT_EQ(Brinwick::OS::ReviewURL().rfind("https://play.google.com/store/apps/details?id=", 0), 0u);
    Brinwick::OS::OpenReviewPage();
    // Creating the task runs none of its body. The direct call before it accounts for the single
    // opened address.
    auto task = Brinwick::OS::RequestReviewUI();
    ASSERT_EQ(os->opened.size(), 1u);  // the task has not run yet
    GameObject* owner = GameObject::Create("Owner");
    engine::StartTask(owner, std::move(task));
    // No driver step lies between StartTask and this check, so the page has to be opened while the
    // task is being started.
    ASSERT_EQ(os->opened.size(), 2u);
    EXPECT_EQ(os->opened[0], Brinwick::OS::ReviewURL());
    // The id is one query value, whatever the configuration holds.
    EXPECT_EQ(Brinwick::OS::ReviewURL().find('<'), std::string::npos);
}

TEST_F(BrinwickOSTest, ExitDialogQuitsOnlyWhenConfirmed) {
    EXPECT_FALSE(Brinwick::OS::ShowExitDialog({"ゲームを終了しますか？", "コリベが、まってます。", "終了する"}));
    EXPECT_FALSE(engine::Engine::quitRequested());
    ASSERT_EQ(os->dialogs.size(), 1u);
    EXPECT_EQ(os->dialogs[0].title, "ゲームを終了しますか？");
    EXPECT_EQ(os->dialogs[0].message, "コリベが、まってます。");
    EXPECT_EQ(os->dialogs[0].confirm, "終了する");
    // This dialog was built from three texts, so the cancel label must come from a default that is
    // not empty. The second dialog passes a fourth text, which replaces it.
    EXPECT_FALSE(os->dialogs[0].cancel.empty());
    os->answer = true;
    EXPECT_TRUE(Brinwick::OS::ShowExitDialog({"Quit the game?", "Kolibe will be waiting.", "Quit", "Stay"}));
    EXPECT_EQ(os->dialogs[1].cancel, "Stay");
    EXPECT_TRUE(engine::Engine::quitRequested());
}

// --- capture regions ------------------------------------------------------------------------------------

TEST_F(BrinwickOSTest, CaptureRegions) {
    // Without a target the region is the whole screen, 1920 by 1080 under the headless driver.
    EXPECT_EQ(Brinwick::Util::CaptureRegion(nullptr), (engine::Rect{0, 0, 1920, 1080}));

    GameObject* overlay = GameObject::Create("Overlay");
    overlay->AddComponent<engine::ui::Canvas>();
    GameObject* card = GameObject::Create("Card", overlay);
    card->transform().sizeDelta = {400.6f, 200};
    card->transform().anchoredPosition = {100, 50};
    driver.Step();
    // The canvas centre is (960, 540), so the card's centre is (1060, 590). Half of 400.6 is
    // 200.3, which puts the left edge at 859.7 and the lower edge at 490. The width is cut to 400
    // while the position keeps its fraction.
    EXPECT_EQ(Brinwick::Util::CaptureRegion(&card->transform()), (engine::Rect{960 + 100 - 200.3f, 540 + 50 - 100, 400, 200}));

    // Through a camera, a target hanging off the left edge starts at 0 and is narrower by the overhang.
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<engine::ui::Camera>();
    GameObject* world = GameObject::Create("WorldCanvas");
    auto* c = world->AddComponent<engine::ui::Canvas>();
    c->renderMode = engine::ui::RenderMode::Camera;
    c->worldCamera = cam;
    GameObject* left = GameObject::Create("Left", world);
    left->transform().sizeDelta = {300, 100};
    driver.Step();
    engine::Vec2 corners[4];
    left->transform().GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right. Both are needed to learn how many
    // screen units one world unit covers.
    const engine::Vec2 bl = cam->WorldToScreenPoint(corners[0]), tr = cam->WorldToScreenPoint(corners[2]);
    // Move it so that 120 screen units stick out on the left.
    const float shift = (bl.x + 120) * (corners[2].x - corners[0].x) / (tr.x - bl.x);
    // The shift turns bl.x + 120 screen units into world units by the ratio of the two widths. If
    // bl.x were 810 and one world unit covered two screen units, 930 would become 465. The corners
    // are then read again, and the assertion confirms the overhang before the region is judged.
    left->transform().anchoredPosition.x -= shift;
    left->transform().GetWorldCorners(corners);
    const engine::Vec2 from = cam->WorldToScreenPoint(corners[0]), to = cam->WorldToScreenPoint(corners[2]);
    ASSERT_NEAR(from.x, -120, 0.01);
    engine::Rect r = Brinwick::Util::CaptureRegion(&left->transform());
    EXPECT_EQ(r.x, 0);
    // The overhang is taken off the width before the fraction is cut, so the right edge stays
    // where the target ends.
    EXPECT_EQ(r.width, std::trunc(to.x - from.x - 120));
    EXPECT_NEAR(r.y, from.y, 0.01);

    // Beyond the top right: cut at the edges.
    left->transform().anchoredPosition = {5000, 5000};
    r = Brinwick::Util::CaptureRegion(&left->transform());
    // A target wholly outside the screen gives a size of zero, not a negative one.
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}

TEST_F(BrinwickOSTest, CaptureImageHandsAnOpaquePictureAfterDrawing) {
    GameObject* owner = GameObject::Create("Owner");
    int calls = 0;
    engine::Image got;
    // The callback writes to locals by reference, so the task has to finish before the test
    // returns; the single step below sees to that.
    engine::StartTask(owner, Brinwick::Util::CaptureImage([&](engine::Image i) {
        ++calls;
        got = std::move(i);
    }));
    EXPECT_EQ(calls, 0);
    driver.Step();
    ASSERT_EQ(calls, 1);
    ASSERT_FALSE(got.Empty());
    // Byte 3 is the alpha of the first pixel, and 255 means fully opaque.
    EXPECT_EQ(got.Data()[3], 255);
}

// --- the desktop's own pieces -------------------------------------------------------------------------------

TEST(DesktopDevice, PicturesFolder) {
    TempDir config;
    std::map<std::string, std::string> env{{"HOME", "/home/me"}, {"XDG_CONFIG_HOME", config.Path().string()}};
    // Captures env by reference, so the entry added further down is seen by later lookups. A
    // missing variable gives nullopt, which differs from one that is set but empty.
    auto get = [&](const char* k) -> std::optional<std::string> {
        auto it = env.find(k);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(engine::XdgPicturesFolder(get), "/home/me/Pictures");  // no user-dirs.dirs
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next lookup reads it.
    std::ofstream(config.Path() / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(engine::XdgPicturesFolder(get), "/home/me/Bilder");
    // Opening the file again discards its earlier contents, so the Bilder entry is gone.
    std::ofstream(config.Path() / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
    EXPECT_EQ(engine::XdgPicturesFolder(get), "/home/me/Pictures");  // the home folder itself: no folder
    env["XDG_PICTURES_DIR"] = "/data/pics";
    // The environment variable wins over the file, which still names the home folder here.
    EXPECT_EQ(engine::XdgPicturesFolder(get), "/data/pics");
}

TEST(DesktopDevice, OnlyWebAndMailAddressesOpen) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=x", true},
        {"http://example.org", true},
        {"mailto:a@example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://example.org/\nsecond", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::IsOpenableUrl(c.url), c.ok) << c.url;
    std::string error;
    // The real desktop device has to apply the same rule and explain the refusal through error.
    EXPECT_FALSE(engine::MakeDesktopDevice()->OpenURL("file:///etc/passwd", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
