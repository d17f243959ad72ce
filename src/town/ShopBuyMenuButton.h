#pragma once
// One row of a shop's buy menu: the item's name and price, tappable while the item can be bought. A
// tap asks the town controller; an accepted purchase leaves the row untappable while its talk runs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace engine::ui {
class Selectable;
}

class ShopBuyMenuButton : public engine::ComponentT<ShopBuyMenuButton> {
  public:
    engine::ui::Selectable* _button = nullptr;
    engine::GameObject* _itemText = nullptr;
    int _price = 0;
    // Names that get the multi-line form in English at the general store.
    static const std::vector<std::string>& longNameItems();

    void SetItem(const std::string& item);
    void UpdateButton(bool interactable);
    // The tap on the row (also reached through the "OnClick" message).
    void OnClick();

    void OnEnable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    bool IsTemplate() const;
};
