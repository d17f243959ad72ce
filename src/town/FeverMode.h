#pragma once
// The overlay "FeverMode": 31 seconds of cans and mini robots raining from the trash-can drone; every
// pick-up adds to the total and raises the combo, and at the end the total with its combo bonus is paid
// out once (tripled on the result's bonus button). After the story the transmitter drops once.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/NotificationList.h"
#include "platform/Task.h"
#include "views/UIView.h"

class DropItemGenerator;
class ItemDialog;

class FeverMode : public engine::ComponentT<FeverMode, UIView> {
  public:
    static constexpr double kSeconds = 31;

    engine::GameObject* _fukidasi = nullptr;
    engine::GameObject* _seconds = nullptr;
    engine::GameObject* _deruText = nullptr;
    ItemDialog* _resultView = nullptr;
    DropItemGenerator* _dropItems = nullptr;
    int _combo = 0;
    int _deru = 0;
    bool _specialDrop = false;

    FeverMode() = default;
    FeverMode(const FeverMode& o);

    int combo() const { return _combo; }
    void Setcombo(int value);
    int deru() const { return _deru; }
    void Add(int deru);
    void UpdateSeconds();
    void Stop();
    // Pays the result (once without `triple`; the further two shares with it) and fills its labels.
    void SetResult(bool triple);
    void OnReward();
    // The payout of a run before the bonus button: whole part of (combo × total / 100 + total) × rate.
    static long long Payout(int combo, int deru, int rate);
    static int BonusRate();
    // The seconds label's text for a time left in ticks.
    static std::string SecondsText(std::int64_t ticksLeft);
    bool ended() const { return _ended; }
    long long payout() const { return _payout; }

    void Awake() override;
    void OnEnable() override;
    void OnDeactivated() override;
    static void Register();

  private:
    engine::Task End();
    void Unlisten();
    std::optional<engine::HandlerId> _tick, _skip;
    bool _ended = false;
    bool _paid = false;
    bool _tripled = false;
    long long _payout = 0;
};
