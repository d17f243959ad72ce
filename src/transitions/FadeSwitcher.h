#pragma once
// The fade transition: a black cover on its own overlay canvas above everything, which swallows every
// tap while it is up. Its fades run on unscaled time so game speed and pause never slow them.
#include <string>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine::ui {
class Image;
}

class FadeSwitcher : public engine::ComponentT<FadeSwitcher> {
  public:
    static constexpr const char* kTweenId = "SlumScene";

    engine::Task BeforeLoadScene(std::string nextScene, float fadeTime, float waitTime);
    engine::Task AfterLoadScene(std::string nextScene, float fadeTime, float waitTime);

    engine::ui::Image* fadeScreen() const { return _fadeScreen; }

    FadeSwitcher() = default;
    FadeSwitcher(const FadeSwitcher&) : FadeSwitcher() {}
    void Awake() override;
    void OnDisable() override;

  private:
    engine::ui::Image* _fadeScreen = nullptr;
};
