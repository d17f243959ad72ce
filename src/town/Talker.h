#pragma once
// The talker of a character in the town: owns the speech and thought balloons and switches the
// character's poses (child objects) when a conversation asks. The object named "少年" is the boy; every
// other plain talker is a shop clerk, whose picture is the child "Clerk".
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"

class TalkFukidasi;

class Talker : public engine::ComponentT<Talker> {
  public:
    TalkFukidasi* _fukidasi = nullptr;
    TalkFukidasi* _thinking = nullptr;
    engine::GameObject* _clerk = nullptr;
    engine::Vec3 _clerkPosition{};

    bool talking() const;
    // A balloon of this talker is still typing its text.
    bool typing() const;
    // Its balloons show their whole text at once.
    void ShowAll();
    virtual void Talk(const std::string& text, bool autoHide, bool large = false);
    void Think(const std::string& text, bool autoHide);
    virtual void Stop();
    virtual engine::Task WaitAction(std::string action);
    // Puts the character into a standing state: `actions` in turn (a shop's "通常", then its state's).
    // A talker not shown yet keeps the last state asked for and takes it when it is enabled: a parent
    // that asks from its own OnEnable runs before its children count as active.
    void SetState(std::vector<std::string> actions);
    std::string TweenId() const { return "TalkerAction" + gameObject().name(); }
    // The pose shown now: the active child without a balloon (tests, the runner).
    std::string pose() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Register();

  protected:
    // Activates the child named `pose` among the children without a balloon, deactivates the others.
    void ShowPose(engine::GameObject* parent, std::string_view pose, std::string_view keep = {});
    static bool CarriesBalloon(const engine::GameObject* child);

  private:
    void TakeState();
    engine::Task SetBoyAction(std::string action);
    engine::Task SetShopAction(std::string action);
    void ShowClerkPose(std::string_view pose);

    std::vector<std::string> _state;  // asked for while not shown
};
