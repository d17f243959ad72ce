#pragma once
// One copy of the notebook's page contents: a view per page (named by the page) and the close and next
// buttons. Setting a page shows that view and fills the main page's buttons, the current goal or the
// shop requests from the records.
#include <string>
#include <string_view>

#include "platform/Object.h"

class MenuContents : public engine::ComponentT<MenuContents> {
  public:
    static constexpr std::string_view kCloseButton = "とじるボタン";
    static constexpr std::string_view kNextButton = "次へボタン";

    std::string _defaultPage;
    // Every activation starts again on the default page (the town's overlays); otherwise only the first.
    bool _resetOnShow = false;

    MenuContents() = default;
    MenuContents(const MenuContents& o)
        : ComponentT(o), _defaultPage(o._defaultPage), _resetOnShow(o._resetOnShow) {}

    void Set(std::string_view pageName, float time);
    void SetMain(engine::GameObject& page);
    void SetGoal(engine::GameObject& page);
    void SetRequests(engine::GameObject& page);
    void OnClick(engine::GameObject* click);

    // The page view shown last (null before the first Set).
    engine::GameObject* shownPage() const { return _shown; }

    void OnEnable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void Register();

  private:
    engine::GameObject* _shown = nullptr;
    bool _set = false;
};
