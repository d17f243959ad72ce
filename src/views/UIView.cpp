/*
 * Fades a view in and out through the canvas group on its object. Show and Hide first kill the
 * running fade by the view's tween id, then switch tap blocking at once and start a new fade from
 * the alpha in place; Hide deactivates the object when its fade is over. Deactivation leads to
 * OnDisable, which finishes an open fade and lets the game time held by a dialog run again. A
 * close tap arrives as a message and ends in Hide.
 */
#include "views/UIView.h"

#include "app/BrinwickTime.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"

using engine::GameObject;
using engine::ui::CanvasGroup;

void UIView::Register() {
    engine::RegisterComponent<UIView>("UIView").Field("_childView", &UIView::_childView);
}

int UIView::TweenNo() {
    if (_TweenNo == 0) {
        _TweenNo = No;
        // After 9999 comes 1, so 0 stays free to mean that no number was taken yet.
        No = No >= 9999 ? 1 : No + 1;
    }
    return _TweenNo;
}

std::string UIView::TweenName() {
    GameObject* p = gameObject().parent();
    // Parent Canvas, object Shop and number 12 give CanvasShopFade12. The id is built anew on each
    // call, so a rename or a new parent during a fade changes it.
    return (p ? p->name() : std::string()) + gameObject().name() + "Fade" + std::to_string(TweenNo());
}

bool UIView::isActive() const {
    return gameObject().activeInHierarchy() && _canvas && _canvas->blocksRaycasts;
}

bool UIView::IsDialog() const {
    return gameObject().name().find("Dialog") != std::string::npos;
}

void UIView::SetCanvas(float alpha) {
    if (_canvas) return;
    _canvas = GetComponent<CanvasGroup>();
    if (_canvas) _canvas->alpha = alpha;
}

void UIView::Show(float time, bool reshow) {
    const std::string id = TweenName();
    engine::Tweens::Kill(id);
    // Works only while no canvas group is known: a first show starts from alpha 0, a later one
    // from where the last fade stopped.
    SetCanvas(0);
    if (!_canvas) {
        // Every view object carries a canvas group; without one the view can only switch on.
        engine::LogError("UIView: " + gameObject().Path() + " has no CanvasGroup");
        if (!gameObject().activeSelf()) gameObject().SetActive(true);
        return;
    }
    _canvas->blocksRaycasts = true;
    rendering = true;
    if (IsDialog()) Brinwick::Time::Pause(false);
    CanvasGroup* g = _canvas;
    if (reshow) g->alpha = 0;
    engine::Tweens::To<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, time)
        .SetId(id)
        .SetLink(&gameObject())
        .SetUpdate(true)
        .OnComplete([this] { rendering = false; });
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    if (_childView) _childView->Show(time, false);
}

void UIView::Hide(float time) {
    engine::Tweens::Kill(TweenName());
    rendering = false;
    // An inactive view has nothing to fade; this return also leaves the child view as it is.
    if (!gameObject().activeInHierarchy()) return;
    // The first hide of a view that was never shown by Show fades from full alpha.
    SetCanvas(1);
    if (!_canvas) {
        engine::LogError("UIView: " + gameObject().Path() + " has no CanvasGroup");
        gameObject().SetActive(false);
        return;
    }
    _canvas->blocksRaycasts = false;
    CanvasGroup* g = _canvas;
    GameObject* self = &gameObject();
    engine::Tweens::To<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, time)
        .SetId(TweenName())
        .SetLink(self)
        .SetUpdate(true)
        .OnComplete([self] { self->SetActive(false); });
    if (_childView) _childView->Hide(time);
}

void UIView::SetVisibility(bool visible, float showTime, float closeTime) {
    if (visible)
        Show(showTime, false);
    else
        Hide(closeTime);
}

void UIView::PreHide() {
    SetCanvas(1);
    if (_canvas) _canvas->blocksRaycasts = false;
}

void UIView::OnHidden() {
    gameObject().SetActive(false);
}

void UIView::SetActive(bool active) {
    gameObject().SetActive(active);
}

// Tween number 0 means no fade was ever started, so there is nothing to complete.
void UIView::OnDeactivated() {
    // A fade cut short by deactivation lands on its end value; its callbacks would act on a view
    // that is already gone.
    if (_TweenNo != 0) engine::Tweens::Complete(TweenName(), false);
    if (IsDialog()) Brinwick::Time::Play(false);
}

void UIView::OnDisable() {
    OnDeactivated();
}

void UIView::OnDestroy() {
    if (_TweenNo != 0) engine::Tweens::Kill(TweenName());
}

UIView* UIView::NearestView(GameObject* object) {
    for (GameObject* g = object; g; g = g->parent())
        if (auto* v = g->GetComponent<UIView>()) return v;
    return nullptr;
}

void UIView::OnClick(GameObject* click) {
    if (!click) return;
    if (click->name() != "CloseButton" && click->name() != "とじるボタン") return;
    // An outer view that gets the tap on an inner view's close button stays open.
    if (NearestView(click) == this) Hide(kCloseTime);
}

void UIView::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
}
