#pragma once
// The tap source of every control and tappable sprite. A tap becomes the message "OnClick" with the
// tapped object, sent up the hierarchy; controllers tell taps apart by the object's name. Every tap,
// also one on a disabled control, first raises Brinwick::Event::OnUserAction ("Tap"), on which tap
// sounds and tap logging hang.
//
// Press effects, hold-to-repeat, drags passed on to the scroll view above, and the back key: the
// back key clicks the back button that became active first.
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/ui/EventSystem.h"

namespace engine::ui {
class ScrollRect;
}

class OnClickHandler : public engine::ComponentT<OnClickHandler>,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler,
                       public engine::ui::IPointerEnterHandler,
                       public engine::ui::IPointerExitHandler,
                       public engine::ui::IBeginDragHandler,
                       public engine::ui::IDragHandler,
                       public engine::ui::IEndDragHandler,
                       public engine::ui::IMouseHandler {
  public:
    enum class EFFECT { NONE = 0, DOWN = 1, SHRINK = 2, BOUNCE = 3, GRAY = 4 };
    enum class STATE { NONE = 0, DOWN = 1, DRAG = 2, LONGTAP = 3, LONGDRAG = 4, SCROLL = 5 };

    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kDownOffset = 5;
    static constexpr float kShrink = 0.95f;
    static constexpr float kBounce = 1.05f;

    // Interval of repeated clicks while held; below 0, no repeat.
    float RepeatWait = -1;
    EFFECT Effect = EFFECT::NONE;
    // Click at the press instead of at the release.
    bool OnDown = false;
    // Also click when the pointer enters.
    bool OnEnter = false;
    // Acts as the back button while active.
    bool IsBack = false;
    // A screen control (it or a child draws a graphic) rather than a world sprite; set at start.
    bool IsUI = false;
    STATE State = STATE::NONE;
    engine::ui::ScrollRect* Scroll = nullptr;
    bool EffectOn = false;

    // The active back buttons, in activation order.
    static inline std::vector<OnClickHandler*> BackButtonList;

    OnClickHandler() = default;
    OnClickHandler(const OnClickHandler& o)
        : ComponentT(o),
          RepeatWait(o.RepeatWait),
          Effect(o.Effect),
          OnDown(o.OnDown),
          OnEnter(o.OnEnter),
          IsBack(o.IsBack) {}
    ~OnClickHandler() override;

    // Raises the user-action event, then sends "OnClick" up the hierarchy when enabled.
    virtual void Click();
    // Active in the hierarchy; a world sprite always; a control when it has no button, or an
    // enabled and interactable one.
    virtual bool IsEnable();

    // Ends the current press: undoes the effect, stops the repeat, State = NONE (nothing when NONE).
    void EndRepeat();

    // Clicks the first active back button; false when there is none (the caller offers to quit).
    static bool OnBackPressed();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void OnPointerEnter(engine::ui::PointerEventData& e) override;
    void OnPointerExit(engine::ui::PointerEventData& e) override;
    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
    void OnEndDrag(engine::ui::PointerEventData& e) override;
    // World sprites: mouse down presses, mouse up over the object releases, any mouse up cancels a
    // press still pending.
    void OnMouseDown() override { Press(); }
    void OnMouseUpAsButton() override { Release(); }
    void OnMouseUp() override { Cancel(); }

    static void Register();

  private:
    void Press();
    void Release();
    void Cancel();
    void ApplyEffect(bool on);
    engine::Task HoldRepeat();
    bool UnderPointer(const engine::ui::PointerEventData& e) const;
    void LeaveBackList();

    engine::TaskHandle _repeat;
};

std::string_view ToName(OnClickHandler::EFFECT e);
std::string_view ToName(OnClickHandler::STATE s);
