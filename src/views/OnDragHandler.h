#pragma once
// A marker that follows the finger: the child "Pointer" is shown at the pointer's position while the
// object is pressed or dragged, and hidden on release. The screen position becomes canvas units
// through the enclosing ScreenHelper's canvas scale.
#include "platform/Object.h"
#include "platform/ui/EventSystem.h"

class ScreenHelper;

class OnDragHandler : public engine::ComponentT<OnDragHandler>,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IEndDragHandler {
  public:
    OnDragHandler() = default;
    OnDragHandler(const OnDragHandler& o) : ComponentT(o) {}

    void Awake() override;
    void OnPointerDown(engine::ui::PointerEventData& e) override { Follow(e); }
    void OnBeginDrag(engine::ui::PointerEventData& e) override { Follow(e); }
    void OnDrag(engine::ui::PointerEventData& e) override { Follow(e); }
    void OnPointerUp(engine::ui::PointerEventData&) override { Release(); }
    void OnEndDrag(engine::ui::PointerEventData&) override { Release(); }

    engine::GameObject* pointer() const { return _pointerLife.Alive() ? _pointer : nullptr; }

    static void Register();

  private:
    void Follow(const engine::ui::PointerEventData& e);
    void Release();

    // The marker or the helper can be destroyed while this handler lives on.
    engine::GameObject* _pointer = nullptr;
    engine::Weak _pointerLife;
    ScreenHelper* _screen = nullptr;
    engine::Weak _screenLife;
};
