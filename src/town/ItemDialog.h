#pragma once
// The overlay that presents one item: its buy price, its sale price where the bicycle stands, the
// profit and the flavour text. Fever and scavenge results use it too; a bonus button, when offered,
// grants its bonus at once. Game time stands still while it is open.
#include <functional>
#include <string>
#include <string_view>

#include "town/TownParts.h"
#include "views/UIView.h"

class ItemDialog : public engine::ComponentT<ItemDialog, UIView>, public TownItemOverlay {
  public:
    engine::GameObject* _movieButton = nullptr;
    engine::GameObject* _upLabelDefault = nullptr;
    engine::GameObject* _upLabelTriple = nullptr;
    engine::GameObject* _newLabel = nullptr;
    engine::GameObject* _getLabel = nullptr;
    engine::GameObject* _adFrame = nullptr;
    engine::GameObject* _adContents = nullptr;
    engine::GameObject* _itemFrame = nullptr;
    std::string _item;
    std::function<void()> _rewardCallback;

    ItemDialog() = default;
    ItemDialog(const ItemDialog& o);

    void Show(std::string_view item);
    // The town opens result overlays with their item (none: the dialog as it was set).
    void ShowItem(std::optional<std::string> item) override;
    using UIView::Show;
    void Set(std::string_view item);
    // Shows the item already set (the scavenge result, prepared when the item was found).
    void ShowPrepared();
    void ShowWithReward(std::function<void()> callback);
    void SetTriple();
    void OnClick(engine::GameObject* clicked) override;
    // The moments the dialog's show animation reports (or the end of its fade when it has none).
    void OnResultShown();
    void OnFrameShown();

    void OnEnable() override;
    void OnDeactivated() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    void ReportShownLater();
    void PlayOn(engine::GameObject* label, std::string_view state);
};
