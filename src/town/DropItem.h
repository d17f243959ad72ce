#pragma once
// A drop on the road: a can, a mini robot or the transmitter. It falls under physics, is carried left
// with the ride and spins; a tap or a touch of the pointer picks it up once for twice its base value
// (the transmitter goes into the bag instead).
#include <functional>

#include "platform/physics/Physics2D.h"
#include "views/UIView.h"

class DropItem : public engine::ComponentT<DropItem, UIView> {
  public:
    engine::PhysicsMaterial2D _noBounceMaterial{0.4f, 0.0f};
    float speed = 1;
    bool _moving = true;
    std::function<void(int)> _addCallback;
    int _baseDeru = 5;

    DropItem() = default;
    DropItem(const DropItem& o);

    // The pick-up; does nothing once picked up.
    void OnClick(engine::GameObject* clicked) override;
    void OnEndAnimation();
    bool picked() const { return !_moving; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDeactivated() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    bool _soft = false;
};

// The player's touch as a physics body: whatever drop it touches is picked up. It follows the pointer
// while the pointer is held on the touch layer `_screen`.
class DropItemPointer : public engine::ComponentT<DropItemPointer> {
  public:
    engine::GameObject* _screen = nullptr;

    void FixedUpdate() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();
};
