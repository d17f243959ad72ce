#pragma once
// The ending's own page turn: the screen is captured onto a page that curls away ("めくり"); in memory
// mode the captured picture cross-fades into the contents instead.
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class Animator;
class RectTransform;
}  // namespace engine
namespace engine::ui {
class Camera;
class CanvasGroup;
class RawImage;
}  // namespace engine::ui

class EndingMekuri : public engine::ComponentT<EndingMekuri> {
  public:
    std::vector<engine::ui::RawImage*> _mekuriPage;
    engine::ui::CanvasGroup* _contents = nullptr;
    engine::GameObject* _camera = nullptr;
    engine::ui::CanvasGroup* _mekuriCanvas = nullptr;
    engine::RectTransform* _screenRect = nullptr;
    engine::Animator* _animator = nullptr;

    void Mekuri();
    void Fade();
    void Activate(std::string_view animation);
    void ReleaseCapture();

    void OnDisable() override;
    std::string_view TypeName() const override { return "EndingMekuri"; }
    static void Register();

  private:
    engine::Task Run(std::string animation);
};
