#pragma once
// The notebook the town opens from its menu button: pages that turn like a book, two copies of the
// page contents per turn (the page lying flat and the leaf that turns), and game time held while it is
// open. Page levels decide the direction of a turn and which of the back and close buttons shows.
#include <optional>
#include <string>
#include <string_view>

#include "views/UIView.h"

namespace engine {
class Animator;
}

class Menu : public engine::ComponentT<Menu, UIView> {
  public:
    static constexpr std::string_view kMain = "メイン";

    // The prefab of the page contents, instantiated per page and copy.
    std::string _contents = "MenuContents";
    UIView* _backButton = nullptr;
    UIView* _closeButton = nullptr;

    Menu() = default;
    Menu(const Menu& o)
        : ComponentT(o), _contents(o._contents), _backButton(o._backButton), _closeButton(o._closeButton) {}

    void Show(std::string_view nextPage);
    void SetPage(const std::optional<std::string>& prePage, const std::string& contentsName, bool forward);
    static int GetIndex(std::optional<std::string_view> page);
    void OnClick(engine::GameObject* click) override;
    using UIView::Show;

    const std::optional<std::string>& showPage() const { return _showPage; }
    engine::GameObject* page() const { return _page; }

    void Awake() override;
    void OnEnable() override;
    void OnDeactivated() override;
    std::string_view TypeName() const override { return "Menu"; }

    static void Register();

  private:
    // Replaces what `container` holds by one fresh copy of the contents set to `pageName` at once.
    void Fill(engine::GameObject* container, const std::string& pageName, bool pre);
    static void Empty(engine::GameObject* container);
    static void SwitchButton(UIView* button, bool visible);

    engine::GameObject* _page = nullptr;
    engine::Animator* _animator = nullptr;
    std::optional<std::string> _showPage;
    // Whether game time ran when the notebook opened, so closing gives back what it found.
    bool _resumeOnClose = false;
    bool _holdingTime = false;
};
