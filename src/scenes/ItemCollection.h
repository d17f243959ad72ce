#pragma once
// The item encyclopaedia on the title's shelf: every item by shop page, the collected ones open to their
// name, flavour and price, the completion rate, and the one-time offer to share it when it is complete.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

class ExclusionGroup;
class ItemImage;
class SlumTextView;
class UIView;
namespace engine::ui {
class Text;
}

class ItemCollection : public engine::ComponentT<ItemCollection> {
  public:
    UIView* _itemDialog = nullptr;
    ItemImage* _itemImage = nullptr;
    std::vector<SlumTextView*> _itemText;
    SlumTextView* _flavorText = nullptr;
    engine::ui::Text* _priceText = nullptr;
    std::vector<engine::ui::Text*> _rateText;
    std::vector<engine::GameObject*> _completeMark;
    engine::RectTransform* _shareRect = nullptr;
    ExclusionGroup* _pageGroup = nullptr;

    ItemCollection() = default;
    ItemCollection(const ItemCollection& o)
        : ComponentT(o),
          _itemDialog(o._itemDialog),
          _itemImage(o._itemImage),
          _itemText(o._itemText),
          _flavorText(o._flavorText),
          _priceText(o._priceText),
          _rateText(o._rateText),
          _completeMark(o._completeMark),
          _shareRect(o._shareRect),
          _pageGroup(o._pageGroup) {}

    void OnClick(engine::GameObject* click);
    void SetPage(engine::GameObject* page);
    void ShowItemDialog(std::string_view item);
    // Closes the item's card when it is open; false when there was none.
    bool CloseItemDialog();
    // The rate shown: the collection rate in whole per cent, truncated.
    static int RatePercent();
    const std::string& shownItem() const { return _shownItem; }

    void Awake() override;
    void OnEnable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    std::string_view TypeName() const override { return "ItemCollection"; }

    static void Register();

  private:
    std::string _shownItem;
};
