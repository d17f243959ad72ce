#pragma once
// The tutorial pages (riding, trading, scavenging, fever mode) of the notebook and of the town's
// "Tutorial" overlay: one page at a time below "Pages", turned with the arrow buttons, numbered.
#include <string_view>

#include "platform/Object.h"

class ExclusionGroup;
class SlumTextView;

class MenuTutorial : public engine::ComponentT<MenuTutorial> {
  public:
    ExclusionGroup* _pages = nullptr;
    engine::GameObject* _index = nullptr;  // label "n / count"

    MenuTutorial() = default;
    MenuTutorial(const MenuTutorial& o) : ComponentT(o), _pages(o._pages), _index(o._index) {}

    void SetPage(int index);
    int page() const { return _page; }

    void OnEnable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void Register();

  private:
    int _page = 0;
};
