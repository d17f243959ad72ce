#pragma once
// Drops cans on the road while the ride's objects are shown, or (the generator named "ゴミ箱") rains
// cans, mini robots and once the transmitter during fever mode. Each pick-up's Deru goes to its event:
// the balance by default, the fever total in fever mode.
#include <functional>

#include "platform/Math.h"
#include "platform/Task.h"
#include "town/TownParts.h"
#include "views/UIView.h"

class DropItemGenerator : public engine::ComponentT<DropItemGenerator, UIView>, public TownSpeedFollower {
  public:
    engine::GameObject* _screen = nullptr;
    std::function<void(int)> _addCallback;
    engine::GameObject* _canPrefab = nullptr;
    engine::GameObject* _miniroboPrefab = nullptr;
    engine::GameObject* _transmitterPrefab = nullptr;
    engine::Vec2 _orgPosition{};
    engine::GameObject* _dropPosition = nullptr;

    DropItemGenerator() = default;
    DropItemGenerator(const DropItemGenerator& o);

    bool isFever() const { return name() == "ゴミ箱"; }
    void Run();
    void Stop();
    void SetSpeed(float speed) override;
    // One drop now (the routine's step; tests and the fever's transmitter).
    engine::GameObject* Drop(bool special = false);
    // The drops of this generator now in the scene.
    std::vector<engine::GameObject*> Drops() const;

    void Awake() override;
    void OnDeactivated() override;
    static void Register();
    // Adds to the balance, kept between 0 and the cap.
    static void AddDeru(int deru);

  private:
    engine::Task Generate();
    engine::GameObject* Copy(engine::GameObject* templ, engine::GameObject* parent, int baseDeru);
    float _speed = 4;
    bool _awoken = false;
    engine::TaskHandle _routine;
};
