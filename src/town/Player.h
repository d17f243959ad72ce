#pragma once
// The boy, his bicycle and Kolibe in the town: four poses (child views named after them), the riding
// animation that follows the ride speed, Kolibe raised at high speed, and the boy's staged actions.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Task.h"
#include "views/UIView.h"

class Talker;
namespace engine::ui {
class Image;
}

class Player : public engine::ComponentT<Player, UIView> {
  public:
    enum class 少年 { 会話 = 0, 自転車 = 1, 自転車待機 = 2, 休憩 = 3 };
    static std::string_view ToName(少年 state);

    engine::ui::Image* _bgLight = nullptr;
    Talker* _kolibeSeparate = nullptr;
    engine::GameObject* _buildingLights = nullptr;
    std::vector<engine::GameObject*> _lonelyShadows;

    Talker* kolibe() const { return _kolibe; }
    Talker* boy() const { return _boy; }
    bool talking() const;
    UIView* showingState() const { return _showingState; }

    void ChangeState(少年 state);
    void Wait() { ChangeState(少年::自転車待機); }
    void Run(bool mount, float speed);
    void SetSpeed(float speed);
    void Dismount();
    void Rest(const std::string& state);
    void Scavenge();
    void Skip(std::function<void()> postAction);
    void SetDefault();
    void SetBoy(const std::string& action);
    void SetKolibe(const std::string& action);
    engine::Task WaitAction(std::string action, bool isLast);
    // Kolibe's vertical offset (8 at high speed).
    float kolibeOffset() const { return _kolibeOffset; }

    static void Register();

  private:
    UIView* PoseView(std::string_view name) const;
    Talker* TalkerIn(std::string_view child) const;
    void SetKolibeOffset(float y);

    UIView* _showingState = nullptr;
    Talker* _kolibe = nullptr;
    Talker* _boy = nullptr;
    float _kolibeOffset = 0;
};
