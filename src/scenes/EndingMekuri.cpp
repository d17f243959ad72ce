/*
 * Covers a change of contents with a picture of the screen taken just before it. Mekuri and Fade
 * both go through Activate, which wakes the object and starts Run; Run captures the screen, puts
 * the shot on the pages and shows them. Whether the animator is enabled decides what follows: it
 * plays the curl, or tweens cross-fade the shot into the contents. The shot stays on the pages
 * until ReleaseCapture, called at the end of the cross-fade or from OnDisable.
 */
#include "scenes/EndingMekuri.h"

#include "app/CaptureImage.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

void EndingMekuri::Mekuri() {
    Activate("めくり");
}

void EndingMekuri::Fade() {
    Activate("Empty");
    // Run checks this after the capture: a disabled animator sends it into the cross-fade.
    if (_animator) _animator->SetEnabled(false);
}

void EndingMekuri::Activate(std::string_view animation) {
    gameObject().SetActive(true);
    StartTask(Run(std::string(animation)));
}

engine::Task EndingMekuri::Run(std::string animation) {
    // Made invisible first, so that the pages of this effect are not in the shot themselves.
    if (_mekuriCanvas) _mekuriCanvas->alpha = 0;
    if (_animator && _animator->enabled()) _animator->Play(animation, 0, 0);
    if (_camera) _camera->SetActive(false);
    engine::Image shot;
    // The callback writes to a local of the coroutine, which stays alive across the await.
    co_await Brinwick::Util::CaptureImage([&shot](engine::Image image) { shot = std::move(image); }, _screenRect);
    engine::TexturePtr texture;
    // With no device or an empty shot the texture stays null, and the pages are given none.
    if (auto* device = engine::ui::UiDevice(); device && shot.Width() > 0) texture = device->CreateTexture(shot);
    for (engine::ui::RawImage* page : _mekuriPage)
        if (page) page->texture = texture;
    if (_mekuriCanvas) _mekuriCanvas->alpha = 1;
    if (_camera) _camera->SetActive(true);
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
    if (_animator && _animator->enabled()) co_return;
    // The cross-fade: the captured picture fades out over the contents.
    engine::ui::CanvasGroup* page = _mekuriCanvas;
    engine::ui::CanvasGroup* contents = _contents;
    if (page)
        engine::Tweens::To<float>([page] { return page->alpha; }, [page](float a) { page->alpha = a; }, 0.0f, 0.5)
            .SetId("EndingMekuri")
            .SetLink(this);
    if (contents)
        engine::Tweens::To<float>([contents] { return contents->alpha; }, [contents](float a) { contents->alpha = a; },
                                  1.0f, 0.5)
            .SetId("EndingMekuri")
            .SetLink(this);
    // The fades take 0.5 seconds; the capture is dropped only after a full second, when the page
    // is no longer visible.
    co_await engine::WaitSeconds{1};
    ReleaseCapture();
}

void EndingMekuri::ReleaseCapture() {
    for (engine::ui::RawImage* page : _mekuriPage)
        if (page) page->texture = nullptr;
}

void EndingMekuri::OnDisable() {
    ReleaseCapture();
    engine::Engine::UnloadUnusedAssets();
}

void EndingMekuri::Register() {
    engine::RegisterComponent<EndingMekuri>("EndingMekuri")
        .Field("_mekuriPage", &EndingMekuri::_mekuriPage)
        .Field("_contents", &EndingMekuri::_contents)
        .Field("_camera", &EndingMekuri::_camera)
        .Field("_mekuriCanvas", &EndingMekuri::_mekuriCanvas)
        .Field("_screenRect", &EndingMekuri::_screenRect)
        .Field("_animator", &EndingMekuri::_animator);
}
