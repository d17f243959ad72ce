#pragma once
// The controller of the town scene "スラム": rebuilds the screen from the saved state after every step of
// play (Restart), starts and stops the ride, brings the bicycle to a shop, hands the screen to fever
// mode, the skip drone and scavenging and takes it back; answers every button of the town, judges the
// buy, sell and destination requests and carries out the post actions and scene actions of
// conversations. It keeps no progress of its own: everything lives in the records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"
#include "state/Places.h"
#include "town/TownTrades.h"

class BackgroundLoop;
class DropItemGenerator;
class Player;
class TalkSet;
class TownShopFront;
class UIChanger;
class UIView;
struct TownRefusal;
namespace engine {
class Animator;
}

class TownScene : public engine::ComponentT<TownScene>, public TownTrades {
  public:
    static constexpr float normalSpeed = 4;
    static constexpr float highSpeed = 10;
    static constexpr double kArrivalPollSeconds = 1.0;

    Player* _player = nullptr;
    UIView* _feverMode = nullptr;

    // The one town controller of the loaded town, or null.
    static TownScene* Instance() { return _instance; }

    float runSpeed() const override { return _bgSpeed; }
    void SetrunSpeed(float value);
    bool isFeverMode() const override;

    void Restart(bool animation);
    float Run(bool mount, bool showObjects, float speed = normalSpeed);
    engine::Task Stop();
    void Arrive(bool talk) override;
    void OnShopArrived() override;
    void DroneSkip();
    void StartFeverMode();
    void OnFeverModeEnd() override;
    void StartScavengeMode();
    void OnScavengeEnd() override;

    void OnClick(engine::GameObject* clicked);
    bool OnBought(std::string_view item, int price) override;
    bool OnSelected(std::optional<std::string> item) override;
    void OnSelectedOnRoad(std::string_view item) override;
    void OnSold(std::string_view item) override;
    void OnUnchangedDestination(店舗 shop);
    float OnChangedDestination(bool arrived, bool moving);
    void PostActions(const std::string& actions);
    void PostAction(const std::string& action);
    engine::Task WaitAction(std::string action);
    void ShowGetDialog() override;
    void ShowRunningUI(double delay);

    TalkSet* talk() const { return _talk; }
    UIChanger* uiChanger() const { return _uiChanger; }
    Player* player() const { return _player; }
    TownShopFront* shop() const { return _shop; }
    // The scene-state word the last Restart used.
    const std::string& playerState() const { return _playerState; }
    // The start-up has rebuilt the town and the scene changer has let go.
    bool started() const { return _started; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    engine::Task StartUp();
    engine::Task PollArrival();
    engine::Task ShowRunningUITask(double delay);
    engine::Task FeverHandOver();
    engine::Task ScavengeHandOver();
    engine::Task OpenOverlay(std::string name);
    // Tells the player a refusal; false when there was nothing to say.
    bool Tell(const TownRefusal& refusal);
    void HideShopFront(float time);
    void ChangeSceneIfNeeded();
    static bool HasSceneFile(std::string_view scene);
    void SetBottomMenu(const char* name);

    static inline TownScene* _instance = nullptr;
    DropItemGenerator* RoadDrops() const;
    TownShopFront* _shop = nullptr;
    DropItemGenerator* _dropItems = nullptr;
    engine::Animator* _animator = nullptr;
    float _bgSpeed = 0;
    std::vector<BackgroundLoop*> _backgrounds;
    UIChanger* _uiChanger = nullptr;
    TalkSet* _talk = nullptr;
    std::string _playerState;
    bool _started = false;
};
