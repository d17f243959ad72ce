/*
 * Scrolls a layer left and makes it look endless by hanging a second picture on it, one width to
 * the right. Awake measures the width that Start needs to place the copy and Move needs to wrap.
 * The copy is a child of the layer, so moving the layer carries both. Stop and Restart switch the
 * wrapping and hide or show the view.
 */
#include "town/BackgroundLoop.h"

#include <memory>

#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "views/UIView.h"

void BackgroundLoop::Awake() {
    _width = transform().size().x;
}

void BackgroundLoop::Start() {
    const std::string& n = gameObject().name();
    // Without the name test a copy would go on to copy itself.
    if (n.find("Clone)") != std::string::npos || n == "店舗") return;
    auto copy = engine::GameObject::CloneDetached(gameObject());
    if (!copy) return;
    copy->SetName(n + "(Clone)");
    // The copy only draws: no scrolling, view, fading or animation of its own.
    for (auto* c : copy->GetComponents<BackgroundLoop>()) engine::GameObject::Destroy(c);
    for (auto* c : copy->GetComponents<UIView>()) engine::GameObject::Destroy(c);
    for (auto* c : copy->GetComponents<engine::ui::CanvasGroup>()) engine::GameObject::Destroy(c);
    for (auto* c : copy->GetComponents<engine::Animator>()) engine::GameObject::Destroy(c);
    copy->transform().anchorMin = copy->transform().anchorMax = copy->transform().pivot = {0.5f, 0.5f};
    copy->transform().anchoredPosition = {_width, 0};
    copy->transform().sizeDelta = transform().size();
    copy->transform().localScale = {1, 1, 1};
    auto* raw = gameObject().AddChild(std::move(copy));
    raw->SetAsFirstSibling();
    _repeat = true;
}

void BackgroundLoop::Move(float mainSpeed) {
    if (!gameObject().activeInHierarchy()) return;
    auto& t = transform();
    t.anchoredPosition.x -= _speed * mainSpeed;
    // With a width of 2000, -2003 becomes -3, exactly where the child copy just stood, so the jump
    // does not show.
    if (_repeat && t.anchoredPosition.x < -_width) t.anchoredPosition.x += _width;
}

void BackgroundLoop::Restart() {
    _repeat = true;
    // A zero step scrolls nothing but lets the wrap apply at once.
    Move(0);
    if (auto* v = gameObject().GetComponent<UIView>()) v->Show(1);
}

void BackgroundLoop::Stop() {
    _repeat = false;
    if (auto* v = gameObject().GetComponent<UIView>()) v->Hide(1);
}

void BackgroundLoop::Register() {
    engine::RegisterComponent<BackgroundLoop>("BackgroundLoop")
        .Field("_speed", &BackgroundLoop::_speed)
        .Field("_repeat", &BackgroundLoop::_repeat);
}
