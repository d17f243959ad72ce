#pragma once
// The overlay "ScavengeMode" at the garbage mountain: every tap on the pile shakes it and throws up
// debris; ten counted taps, at most one a second of game time, pull out one item, which the result
// dialog shows and the bag keeps. Alone, the boy follows a scripted scene instead and ends in a frantic
// search that turns the page to the story. Around it: the bottom menu's two faces, the pile's stock on
// the map and the flying debris.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationList.h"
#include "platform/Task.h"
#include "views/UIView.h"

class ItemDialog;
class ExclusionGroup;
namespace engine {
class Animator;
}

class ScavengeMode : public engine::ComponentT<ScavengeMode, UIView> {
  public:
    engine::GameObject* _startAnimation = nullptr;
    engine::GameObject* _startAnimationComment = nullptr;
    engine::GameObject* _guidance = nullptr;
    ItemDialog* _resultView = nullptr;
    UIView* _kolibe = nullptr;
    engine::GameObject* _kolibeSmile = nullptr;
    engine::GameObject* _fukidasi = nullptr;
    engine::GameObject* _fukidasiBoy = nullptr;
    engine::GameObject* _scavengeArea = nullptr;
    UIView* _clearPose = nullptr;
    UIView* _waitingBoy = nullptr;
    engine::GameObject* _tapEffectsParent = nullptr;
    engine::GameObject* _tapEffects = nullptr;
    UIView* _player = nullptr;
    engine::GameObject* _tapScreen = nullptr;
    engine::GameObject* _shopView = nullptr;
    engine::GameObject* _effect = nullptr;  // the full-screen effect whose weight the frantic search raises
    float strength = 500;
    int vibrato = 100;
    float randomness = 90;

    bool _hasStarted = false;
    bool _interactable = false;
    int _cnt = 0;
    std::optional<std::string> _discoveredItem;


    ScavengeMode() = default;
    ScavengeMode(const ScavengeMode& o);

    void SetScavenge(bool start);
    void OnClick(engine::GameObject* clicked) override;
    void Clear();
    void OnEndAnimation(std::string_view animation);
    void OnKolibeTalk();
    void Skip();
    void MoveScavenge();
    bool guidanceActive() const;
    int count() const { return _cnt; }
    float effectWeight() const;

    void OnEnable() override;
    void OnDeactivated() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    engine::Task StartAnimation();
    engine::Task End();
    engine::Task SpecialScenario();
    engine::Task AutoScavenge();
    void KolibeTalk();
    void Say(engine::GameObject* balloon, const std::optional<std::string>& text);
    void SetEffectWeight(float w);
    // Reports an animation's end after `seconds` when the object has no animation of its own to do it.
    void EndLater(engine::GameObject* animated, std::string name, double seconds);
    void Unregister();
    std::optional<engine::HandlerId> _skip;
    bool _ending = false;
};

class ScavengeMenu : public engine::ComponentT<ScavengeMenu> {
  public:
    engine::GameObject* _freeImage = nullptr;
    engine::GameObject* _movieImage = nullptr;
    void OnEnable() override;
    static void Register();
};

class ScavengeStockView : public engine::ComponentT<ScavengeStockView, UIView> {
  public:
    ExclusionGroup* _trashDump = nullptr;
    engine::GameObject* _timerView = nullptr;
    engine::GameObject* _timerViewText = nullptr;
    engine::GameObject* _masterCup = nullptr;
    engine::Animator* _trashDumpAnimator = nullptr;
    int _siblingIndex = 0;

    ScavengeStockView() = default;
    ScavengeStockView(const ScavengeStockView& o);

    void UpdateView();
    void UpdateViewState(int stock, const std::string& resetTime);
    void OnEndAnimation();

    void Awake() override;
    void OnEnable() override;
    void OnDeactivated() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    void Again();
    std::string Id() const;
};

class ScavengeTapEffect : public engine::ComponentT<ScavengeTapEffect> {
  public:
    std::vector<std::string> _images;
    void Awake() override;
    void Start() override;
    static void Register();
};
