/*
 * Shows which items have been collected, page by page, and opens a card for one of them. The locks
 * are read from the collection records when the book opens and again on each page change; the rate
 * and the complete marks are worked out on opening. The component itself remembers just the last
 * item shown, which sharing can fall back on. Clicks arrive as messages and are told apart by
 * object name, so renaming an object in the scene changes what it does.
 */
#include "scenes/ItemCollection.h"

#include <cmath>

#include "app/BrinwickOS.h"
#include "game/SlumUtil.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "town/ItemImage.h"
#include "views/ExclusionGroup.h"
#include "views/ExclusionItem.h"
#include "views/UIView.h"

using engine::GameObject;

namespace {

constexpr std::string_view kButton = "ボタン";
// Matched byte for byte with object names, so a different form of the arrow character would leave
// the button without effect.
const std::string kNext = "▶︎ボタン";
const std::string kPrevious = "◀︎ボタン";

bool EndsWith(std::string_view s, std::string_view end) {
    // The size test comes first because the subtraction would wrap for a shorter string.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

void ItemCollection::Register() {
    engine::RegisterComponent<ItemCollection>("ItemCollection")
        .Field("_itemDialog", &ItemCollection::_itemDialog)
        .Field("_itemImage", &ItemCollection::_itemImage)
        .Field("_itemText", &ItemCollection::_itemText)
        .Field("_flavorText", &ItemCollection::_flavorText)
        .Field("_priceText", &ItemCollection::_priceText)
        .Field("_rateText", &ItemCollection::_rateText)
        .Field("_completeMark", &ItemCollection::_completeMark)
        .Field("_shareRect", &ItemCollection::_shareRect)
        .Field("_pageGroup", &ItemCollection::_pageGroup);
}

void ItemCollection::Awake() {
    if (!_pageGroup) return;
    if (ExclusionItem* first = _pageGroup->Set(0)) SetPage(&first->gameObject());
}

int ItemCollection::RatePercent() {
    // A small tolerance so that a rate of exactly n/100 is not shown as n-1 by rounding.
    return static_cast<int>(std::floor(ItemData::Collection::Rate() * 100.0 + 1e-4));
}

void ItemCollection::OnEnable() {
    const int rate = RatePercent();
    for (auto* label : _rateText)
        if (label) label->SetText(std::to_string(rate) + "%");
    const bool complete = rate >= 100;
    for (auto* mark : _completeMark)
        if (mark) mark->SetActive(complete);
    // Repeats on each opening of a complete book until the check returns true.
    if (complete && !GameState::アイテム図鑑シェア済み()) GameState::Setアイテム図鑑シェア(true);
    // The pages follow the records each time the book opens.
    if (_pageGroup && !_pageGroup->children().empty()) {
        const auto& items = _pageGroup->children();
        const int index = _pageGroup->index();
        if (index >= 0 && index < static_cast<int>(items.size())) SetPage(&items[static_cast<std::size_t>(index)]->gameObject());
    }
}

void ItemCollection::SetPage(GameObject* page) {
    if (!page) return;
    for (const auto& child : page->children()) {
        // Children not named after an item are left as they are. For an item, the button and the
        // "？" cover get opposite states, so an uncollected one is covered and cannot be pressed.
        if (!ItemData::Contains(child->name())) continue;
        const bool collected = ItemData::Collection::Get(child->name());
        if (auto* button = child->GetComponent<engine::ui::Button>()) button->SetInteractable(collected);
        if (GameObject* hidden = child->Find("？")) hidden->SetActive(!collected);
    }
}

void ItemCollection::ShowItemDialog(std::string_view item) {
    _shownItem = std::string(item);
    if (_itemDialog) _itemDialog->Show(0.2f);
    if (_itemImage) {
        _itemImage->Set(item);
        _itemImage->SetCollectionSize();
    }
    const std::string name = SlumText::FullName(item);
    for (auto* view : _itemText)
        if (view) view->SetText(name);
    if (_flavorText) _flavorText->SetText(SlumText::FlavorText(item).value_or(""));
    if (_priceText) {
        const int price = ItemData::Price(item);
        // A price of zero or less gives an empty text, which also clears the price of the item
        // shown before.
        _priceText->SetText(price > 0 ? SlumText::PriceText(price, 100, false) : std::string());
    }
}

bool ItemCollection::CloseItemDialog() {
    if (!_itemDialog || !_itemDialog->gameObject().activeInHierarchy()) return false;
    _itemDialog->Hide(0);
    return true;
}

void ItemCollection::OnClick(GameObject* click) {
    if (!click) return;
    const std::string& name = click->name();
    if (name == "ShareButton") {
        // The condition groups as "list not empty and first label set", so index 0 is read just
        // when it exists; otherwise the name is looked up from the last item shown.
        const std::string text = !_itemText.empty() && _itemText[0] ? _itemText[0]->GetText() : SlumText::FullName(_shownItem);
        StartTask(Brinwick::OS::ShareImage(text, SlumUtil::ShareURL(), _shareRect));
    } else if (name == "CloseDialog") {
        CloseItemDialog();
    } else if (name == kNext || name == kPrevious) {
        if (!_pageGroup) return;
        if (ExclusionItem* page = _pageGroup->Change(name == kNext ? 1 : -1)) SetPage(&page->gameObject());
    } else if (EndsWith(name, kButton) &&
               (name == "花屋ボタン" || name == "音楽屋ボタン" || name == "なんでも屋ボタン" || name == "本屋ボタン" ||
                name == "カフェボタン" || name == "ゴミ山ボタン")) {
        if (!_pageGroup) return;
        // The part before "ボタン" names the page: "花屋ボタン" selects "花屋".
        if (ExclusionItem* page = _pageGroup->Set(name.substr(0, name.size() - kButton.size())))
            SetPage(&page->gameObject());
    } else if (ItemData::Contains(name)) {
        // Reached last, so the fixed control names win over an item of the same name.
        ShowItemDialog(name);
    }
}

void ItemCollection::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
}
