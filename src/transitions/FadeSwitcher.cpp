/*
 * Builds a black full-screen image in code and fades it in before a scene change and out after it.
 * BeforeLoadScene leaves the image active and opaque, and AfterLoadScene relies on that state, so
 * the two must run in this order. The object is inactive outside a transition.
 */
#include "transitions/FadeSwitcher.h"

#include "app/BrinwickTime.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "sound/BGM.h"

using engine::GameObject;

void FadeSwitcher::Awake() {
    GameObject* canvasObj = GameObject::Create("FadeScreenCanvas", &gameObject());
    auto* canvas = canvasObj->AddComponent<engine::ui::Canvas>();
    canvas->renderMode = engine::ui::RenderMode::Overlay;
    canvas->sortingOrder = 1000;
    canvasObj->AddComponent<engine::ui::GraphicRaycaster>();  // the cover catches every tap
    GameObject* screen = GameObject::Create("Screen", canvasObj);
    auto& rt = screen->transform();
    // Anchors at opposite corners with a zero size delta stretch the image over the whole canvas
    // at any resolution.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {0, 0};
    _fadeScreen = screen->AddComponent<engine::ui::Image>();
    _fadeScreen->color = engine::Color{0, 0, 0, 0};
    _fadeScreen->raycastTarget = true;  // the cover swallows taps while it is up
    gameObject().SetActive(false);
}

void FadeSwitcher::OnDisable() {
    // Switched off with the object, so enabling it again does not show the old cover;
    // BeforeLoadScene turns it back on itself.
    if (_fadeScreen) _fadeScreen->gameObject().SetActive(false);
}

namespace {

engine::Tween FadeTo(engine::ui::Image* img, float alpha, float seconds) {
    return engine::Tweens::To<float>([img] { return img->color.a; }, [img](float a) { img->color.a = a; },
                                     alpha, seconds)
        .SetId(FadeSwitcher::kTweenId)
        .SetUpdate(true)
        .SetLink(img);
}

}  // namespace

engine::Task FadeSwitcher::BeforeLoadScene(std::string nextScene, float fadeTime, float) {
    // Other scenes change their music as the fade begins; the title waits until AfterLoadScene.
    if (nextScene != "タイトル") BGM::Set(nextScene, 1);
    gameObject().SetActive(true);
    // The canvas object is activated along with the screen, whatever state a previous fade left.
    _fadeScreen->gameObject().parent()->SetActive(true);
    _fadeScreen->gameObject().SetActive(true);
    // Each fade starts from transparent, whatever alpha the last one ended on.
    _fadeScreen->color = engine::Color{0, 0, 0, 0};
    co_await engine::EndOfFrame{};
    co_await FadeTo(_fadeScreen, 1, fadeTime);
    co_await Brinwick::Time::WaitRealtime(0.5);
}

engine::Task FadeSwitcher::AfterLoadScene(std::string nextScene, float fadeTime, float waitTime) {
    if (nextScene == "タイトル") BGM::Set("タイトル", 1);
    // The cover stays black for waitTime after the load before it begins to clear.
    co_await Brinwick::Time::Wait(waitTime);
    co_await FadeTo(_fadeScreen, 0, fadeTime);
    _fadeScreen->gameObject().SetActive(false);
    gameObject().SetActive(false);
}
