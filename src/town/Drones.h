#pragma once
// The two drones of the ride and their scheduler. The skip drone's lamps show its charges (one per 30
// minutes of real time); the fever drone shows its picture without charge when it is not ready.
// DroneController flies them in on repeating timers and starts the road's cans while the ride's objects
// are shown.
#include <optional>
#include <vector>

#include "platform/Math.h"
#include "platform/Tween.h"
#include "town/TownParts.h"
#include "views/UIView.h"

class DropItemGenerator;

class SkipDrone : public engine::ComponentT<SkipDrone, UIView> {
  public:
    static constexpr int DroneInterval = 30;
    std::vector<engine::GameObject*> _lightOff;
    std::vector<engine::GameObject*> _lightOn;
    std::optional<engine::Vec2> _orgPosition;

    static int Max();
    static int Count();
    static void Reset();
    static void OnConsumed();
    static bool IsReady();

    void Show();
    using UIView::Show;
    void OnEnable() override;
    static void Register();
};

class FeverDrone : public engine::ComponentT<FeverDrone, UIView> {
  public:
    engine::GameObject* _disabled = nullptr;

    static bool IsReady();
    static void OnConsumed();
    static void Reset();

    void Show();
    using UIView::Show;
    void Hide(float time) override;
    static void Register();
};

class DroneController : public engine::ComponentT<DroneController>, public TownDrones {
  public:
    SkipDrone* _skipDrone = nullptr;
    FeverDrone* _feverDrone = nullptr;
    UIView* _denchu = nullptr;
    DropItemGenerator* _dropItems = nullptr;
    bool _isShowing = false;

    void Show() override;
    void Hide(float time);
    void HideDrones(float time) override { Hide(time); }
    void OnSkipConsumed() override { SkipDrone::OnConsumed(); }
    void OnFeverConsumed() override { FeverDrone::OnConsumed(); }
    void FlySkipDrone();
    void FlyFeverDrone();
    bool isShowing() const { return _isShowing; }

    void Awake() override;
    void OnDestroy() override;
    static void Register();

  private:
    std::string Id(const char* what) const;
    bool _awoken = false;
};
