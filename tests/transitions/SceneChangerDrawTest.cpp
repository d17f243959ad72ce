/*
 * Runs one real page turn from a scene called Old to one called New on an offscreen device, stops
 * part way through and reads two pixels back. The scene builder gives each scene one flat
 * full-size background, so a single pixel is enough to tell which scene is showing at that spot.
 * The changer sits on an object that outlives scene loads, because it has to keep running while
 * the scenes under it are swapped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/anim/Animation.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "slumride_test_paths.h"
#include "support/OffscreenDevice.h"
#include "transitions/MekuriSwitcher.h"
#include "transitions/SceneChanger.h"

using namespace engine;

namespace {

constexpr Color kOld{0.95f, 0.60f, 0.29f, 1};  // the scene being left
constexpr Color kNew{0.23f, 0.18f, 0.39f, 1};  // the scene coming in

// Packs a colour as 0xRRGGBB with alpha left out, so white gives 0xFFFFFF. This matches a captured
// RGBA pixel once it has been shifted right by 8.
std::uint32_t Rgb(Color c) {
    return (std::uint32_t(ToByte(c.r)) << 16) | (std::uint32_t(ToByte(c.g)) << 8) | ToByte(c.b);
}

}  // namespace

// Draws a real page turn with the software renderer and catches it half way.
TEST(SceneChangerDrawTest, PageTurnMidwayShowsTheOldSceneOnThePageAndTheNewOneBeneath) {
    HeadlessDriver driver;
    std::string err;
    auto device = testsupport::MakeOffscreenDevice(err);
    // A machine without a usable renderer skips the test, since that says nothing about the page
    // turn.
    if (!device) GTEST_SKIP() << "no software renderer: " << err;
    ui::ScopedUi ui(*device);
    RegisterEngineComponents();
    SceneChanger::RegisterDefaultComponent();
    SceneManager::SetBuilder([](Scene& s, std::string_view name, std::string&) {
        auto root = GameObject::CreateDetached(std::string(name));
        root->AddComponent<ui::Canvas>();
        auto bg = GameObject::CreateDetached("Background");
        bg->transform().sizeDelta = {1920, 1080};
        bg->AddComponent<ui::Image>()->color = name == "Old" ? kOld : kNew;
        root->AddChild(std::move(bg));
        s.AddRoot(std::move(root));
        return true;
    });
    auto* app = GameObject::Create("AppCommon");
    GameObject::DontDestroyOnLoad(app);
    auto* changer = app->AddComponent<SceneChanger>();
    SceneManager::LoadScene("Old");
    auto frame = [&] {
        device->BeginFrame();
        driver.Step();
    };
    frame();
    frame();

    SceneChanger::LoadSceneMekuri(SceneManager::GetSceneByName("Old"), "New");
    Animator* anim = changer->mekuri()->_mekuriAnimation;
    ASSERT_NE(anim, nullptr);

    // The cap of 600 frames ends the loop if the turn never gets this far, and the assertion after
    // it then fails instead of the test hanging.
    for (int i = 0; i < 600 && !(anim->IsInState("めくり2") && anim->normalizedTime() >= 0.35f); ++i) frame();
    ASSERT_TRUE(anim->IsInState("めくり2"));
    Image shot = device->CaptureScreen();
    const std::string file = std::string(SLUMRIDE_BINARY_DIR) + "/page-turn.png";
    EXPECT_TRUE(device->CaptureScreenToPng(file));
    EXPECT_EQ(shot.PixelRGBA(20, 20) >> 8, Rgb(kOld)) << "top left is still under the page";
    EXPECT_EQ(shot.PixelRGBA(shot.Width() - 20, shot.Height() - 20) >> 8, Rgb(kNew))
        << "the corner has turned away";
    device->Present();
}
