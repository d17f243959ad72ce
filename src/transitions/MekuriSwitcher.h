#pragma once
// The page-turn transition. The screen is captured onto page surfaces; the authored animation lifts
// the page ("めくり1", which calls OnEndPrepare once the page covers the screen) and lets it fall
// away ("めくり2", which calls OnEndAnimation at its end). The object comes from the prefab
// "MekuriSwitcher".
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/ui/Graphic.h"

namespace engine {
class Animator;
class Scene;
}  // namespace engine
namespace engine::ui {
class CanvasGroup;
}

// A page surface: the captured screen drawn as a page that curls away from the bottom-right corner
// around a cylinder, its back in paper colour. `curl` 0 is flat, 1 is gone.
class MekuriPage : public engine::ComponentT<MekuriPage, engine::ui::RawImage> {
  public:
    float curl = 0;
    float radius = 90;  // of the cylinder, in local units
    float angle = 18;   // degrees the fold line leans from the vertical
    engine::Color back{0.984f, 0.945f, 0.878f, 1};
    void Draw(const engine::ui::UiDraw& d) override;
};

class MekuriSwitcher : public engine::ComponentT<MekuriSwitcher> {
  public:
    std::vector<engine::ui::RawImage*> _mekuriPage;
    engine::Animator* _mekuriAnimation = nullptr;
    engine::GameObject* _camera = nullptr;
    engine::ui::CanvasGroup* _wholePage = nullptr;
    bool _prepared = false;

    engine::Task BeforeLoadScene(float speed, engine::Scene* preScene);
    engine::Task AfterLoadScene();
    void OnEndPrepare() { _prepared = true; }
    void OnEndAnimation();

    void Awake() override;
    void OnDisable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    void OnCloned(const engine::CloneMap& map) override;
    static void RegisterComponents();
};
