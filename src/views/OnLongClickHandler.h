#pragma once
// Holding an object for one second of unscaled time sends "OnLongClick" with the object's name up
// the hierarchy, once per press; releasing earlier sends nothing.
#include "platform/Object.h"
#include "platform/ui/EventSystem.h"

class OnLongClickHandler : public engine::ComponentT<OnLongClickHandler>,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
  public:
    static constexpr double kHoldSeconds = 1.0;

    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void Update() override;
    void OnDisable() override { _holding = false; }

    bool holding() const { return _holding; }

    static void Register();

  private:
    bool _holding = false;
    double _time = 0;
};
