#pragma once
// The base of every view: it shows and hides by fading the canvas group on its object, blocks taps
// while hidden, holds game time paused while a dialog (a name containing "Dialog") is open, closes
// itself on its own close button and can take a child view along.
//
// Fades run on unscaled time, so a dialog that paused the game still animates. A new Show or Hide
// kills the running fade and continues from the current alpha.
#include <string>
#include <string_view>

#include "platform/Object.h"

namespace engine::ui {
class CanvasGroup;
}

class UIView : public engine::ComponentT<UIView> {
  public:
    static constexpr float kCloseTime = 0.25f;

    // An optional view shown and hidden together with this one.
    UIView* _childView = nullptr;
    // True from the start of a show until its fade has completed.
    bool rendering = false;

    UIView() = default;
    // A copy finds its own canvas group and takes a fresh tween number.
    UIView(const UIView& o) : ComponentT(o), _childView(o._childView) {}

    // This view's number for its tween id: assigned on first use, 1 to 9999, wrapping.
    int TweenNo();
    // Parent name + own name + "Fade" + TweenNo: the id of every fade of this view.
    std::string TweenName();
    // Active in the hierarchy with a known canvas group that blocks taps (shown or showing).
    bool isActive() const;
    bool activeSelf() const { return gameObject().activeSelf(); }
    engine::ui::CanvasGroup* canvas() const { return _canvas; }

    // Overridable in this order.
    virtual void OnDeactivated();
    virtual void Show(float time, bool reshow = false);
    virtual void Hide(float time);

    void SetVisibility(bool visible, float showTime, float closeTime);
    // Stops blocking taps at once; the fade-out follows later.
    void PreHide();
    // Deactivates the object (animation events, callers).
    void OnHidden();
    void SetActive(bool active);
    // On first use: finds the canvas group and sets its alpha; afterwards nothing.
    void SetCanvas(float alpha);
    // Closes this view when its own close button ("CloseButton", "とじるボタン") was tapped.
    virtual void OnClick(engine::GameObject* click);

    void OnDisable() override;
    void OnDestroy() override;
    // Routes the "OnClick" message to OnClick.
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    // The next free tween number (tests).
    static int NextNo() { return No; }
    static void ResetNoForTests() { No = 1; }
    // The view component nearest to `object`, the object itself first.
    static UIView* NearestView(engine::GameObject* object);

    static void Register();

  private:
    bool IsDialog() const;
    engine::ui::CanvasGroup* _canvas = nullptr;
    int _TweenNo = 0;
    static inline int No = 1;
};
