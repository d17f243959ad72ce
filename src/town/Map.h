#pragma once
// The town map in the bottom menu "Map": a button per place ("MAP" + place name), the marks of the
// destination and of the bicycle, the sticky note with the time still to ride. It hands every choice
// to the town controller and, while shown during a ride, notices arrival once a second.
#include <string>
#include <string_view>

#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "state/Places.h"

class TownScene;
class SlumTextView;

class Map : public engine::ComponentT<Map> {
  public:
    static constexpr double kPollSeconds = 1.0;
    // The mark under `_marks` that is the skip control in developer builds.
    static constexpr const char* kSkipControl = "ふせん";

    engine::GameObject* _marks = nullptr;
    engine::GameObject* _positions = nullptr;
    TownScene* _scene = nullptr;
    SlumTextView* _fusenText = nullptr;
    engine::GameObject* _movingBicycle = nullptr;
    bool _fusenPosModified = false;

    void ShowMap();
    void OnClick(engine::GameObject* clicked);
    void SetDestination(店舗 destination);
    void ShowMark();
    void UpdateMovingState();
    void OnMovedMapChip() { UpdateMovingState(); }
    void OnArrived();
    // Rides ten minutes on (the import line "時間進行=10"): the developer's skip of a long ride.
    void Skip();
    bool toRight() const;
    // The route point the moving bicycle stands on for a position.
    static int RoutePoint(float position);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    engine::Task Poll();
    engine::GameObject* Button(店舗 shop) const;
    void SetButtonInteractable(engine::GameObject* button, bool on);
    engine::HandlerId _listener = 0;
    bool _listening = false;
};
