#pragma once
// Arranges the town screen: the camera between the four town positions with their music, blur and
// darkness; the header and the bottom menu sliding in and out; the five bottom menus; the overlays opened
// by name and waited for; the zoom-out and the drones while riding.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"

class UIView;
namespace engine::ui {
class CanvasGroup;
class Image;
}  // namespace engine::ui

class UIChanger : public engine::ComponentT<UIChanger> {
  public:
    enum class カメラ位置 { MAP = 0, SHOP = 1, FEVER = 2, SCAVENGE = 3 };
    static constexpr float ぼかし = 0.3f;

    UIView* _mainView = nullptr;
    UIView* _header = nullptr;
    UIView* _menu = nullptr;
    engine::GameObject* _bottomMenu = nullptr;
    engine::GameObject* _modeUI = nullptr;
    engine::GameObject* _overlay = nullptr;
    std::vector<engine::GameObject*> _cameraTarget;
    engine::ui::CanvasGroup* _bg_blur = nullptr;
    std::vector<engine::ui::CanvasGroup*> _blackOverlay;
    std::vector<engine::ui::Image*> _oneTalkTriggers;

    static bool isMoving;

    void Show(bool move = true);
    void Hide(float time = 0);
    void Reshow();
    void CloseAll();
    void SetBottomMenu(std::optional<std::string> UIname);
    void DeactivateBottomMenu();
    void ShowOverlay(const std::string& name, std::optional<std::string> item = std::nullopt);
    engine::Task WaitOverlay(std::string name, std::optional<std::string> item = std::nullopt);
    void HideOverlay(std::optional<std::string_view> name = std::nullopt);
    void MoveCamera(bool animation, カメラ位置 position, std::function<void()> changeState = nullptr);
    void Run();
    void StopRunning(float time);
    static engine::Vec2 CameraPosition(カメラ位置 position);

    カメラ位置 camera() const { return _camera; }
    // The overlay or bottom menu of that name (null when the scene has none).
    UIView* Overlay(std::string_view name) const;
    UIView* BottomMenu(std::string_view name) const;
    // An overlay of that name is open (its object active).
    bool IsOverlayOpen(std::string_view name) const;
    bool IsBottomMenuShown(std::string_view name) const;
    const std::vector<UIView*>& overlays() const { return _overlays; }

    void Awake() override;
    void OnDestroy() override;
    static void Register();

  private:
    void Collect();
    // Rebuilds the bag or the buy menu as it is shown.
    static void Remake(engine::GameObject& menu);
    engine::ui::CanvasGroup* _shopCanvas = nullptr;
    std::vector<UIView*> _bottomMenus;
    std::vector<UIView*> _overlays;
    カメラ位置 _camera = カメラ位置::SHOP;
    bool _collected = false;
};
