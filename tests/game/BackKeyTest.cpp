/*
 * Sends Escape through the headless input path and checks that it clicks a registered back button,
 * or raises the quit dialog when there is none. Key events are queued on the render device, a
 * driver step takes them into the frame, and SlumUtil::OnUpdate then reacts to that frame's input.
 * The stub device records each dialog and answers no, so the number of recorded dialogs tells
 * which way the key went.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/SlumUtil.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/UiSystem.h"
#include "views/OnClickHandler.h"

using namespace engine;

namespace {

// Answers every dialog with "stay" and remembers it.
struct StayingDevice : DeviceServices {
    // Belongs to the test, because the device itself is handed over to SetDevice and could not be
    // read afterwards.
    std::vector<ConfirmDialog>* asked;
    explicit StayingDevice(std::vector<ConfirmDialog>* a) : asked(a) {}
    std::string ClipboardText() override { return {}; }
    void SetClipboardText(std::string_view) override {}
    bool OpenURL(std::string_view, std::string*) override { return false; }
    std::filesystem::path PicturesFolder() override { return {}; }
    bool Confirm(const ConfirmDialog& d) override {
        asked->push_back(d);
        return false;
    }
};

}  // namespace

TEST(BackKeyTest, EscapeClicksTheBackButtonOrElseOffersToQuit) {
    HeadlessDriver driver;
    auto screen = MakeHeadlessRenderDevice();
    ui::ScopedUi ui(*screen);
    std::vector<ConfirmDialog> asked;
    SetDevice(std::make_unique<StayingDevice>(&asked));

    auto press = [&] {
        screen->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Escape));
        driver.Step();
        SlumUtil::OnUpdate();
        screen->PushEvent(InputEvent::KeyPress(InputEventType::KeyUp, Key::Escape));
        driver.Step();
        SlumUtil::OnUpdate();  // no key went down in this frame: nothing
    };
    press();
    ASSERT_EQ(asked.size(), 1u) << "no back button: the quit dialog";
    EXPECT_FALSE(Engine::quitRequested()) << "the player chose to stay";

    auto* back = GameObject::Create("もどるボタン");
    // Inactive while the component is added, so IsBack is already true when the object is
    // activated.
    back->SetActive(false);
    back->AddComponent<OnClickHandler>()->IsBack = true;
    back->SetActive(true);
    driver.Step();
    ASSERT_FALSE(OnClickHandler::BackButtonList.empty());
    press();
    EXPECT_EQ(asked.size(), 1u) << "the back button took the key";
    // Drops the stub before the vector it points to goes out of scope.
    SetDevice(nullptr);
}
