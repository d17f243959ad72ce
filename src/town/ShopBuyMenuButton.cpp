/*
 * Fills one row of a buy menu from an item's name and passes taps on it to the town as purchases.
 * SetItem gives the object the item's name, and that name is then the key that OnEnable judges by
 * and OnClick buys with. UpdateButton is the one place that turns the verdict into looks, which
 * differ by shop. A row whose name contains "Item" counts as the template and is left alone.
 */
#include "town/ShopBuyMenuButton.h"

#include <algorithm>

#include "app/BrinwickSettings.h"
#include "app/LANGUAGE.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "state/MapState.h"
#include "story/BuyRules.h"
#include "text/SlumText.h"
#include "town/ItemImage.h"
#include "town/ShopBuyMenu.h"
#include "town/TownTrades.h"
#include "town/TownViewUtil.h"

namespace {

// Characters, not bytes: the names are Japanese in the sheet and English in translation.
std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the others
    // counts characters: 鏡 is three bytes and gives 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Changes the present width, so calls on the same object add up; a negative amount narrows it and
// null is ignored.
void Widen(engine::GameObject* g, float by) {
    if (g) g->transform().sizeDelta.x += by;
}

void MoveRight(engine::GameObject* g, float by) {
    if (g) g->transform().anchoredPosition.x += by;
}

}  // namespace

const std::vector<std::string>& ShopBuyMenuButton::longNameItems() {
    static const std::vector<std::string> names{"鏡", "ヘッドフォン"};
    return names;
}

void ShopBuyMenuButton::Register() {
    engine::RegisterComponent<ShopBuyMenuButton>("ShopBuyMenuButton")
        .Field("_button", &ShopBuyMenuButton::_button)
        .Field("_itemText", &ShopBuyMenuButton::_itemText)
        .Field("_price", &ShopBuyMenuButton::_price);
}

bool ShopBuyMenuButton::IsTemplate() const { return name().find("Item") != std::string::npos; }

void ShopBuyMenuButton::SetItem(const std::string& item) {
    // Has to come before UpdateButton below, which returns early while the name still marks the
    // row as the template.
    gameObject().SetName(item);
    if (!_button) _button = GetComponent<engine::ui::Selectable>();
    _price = BuyRules::Price(item);
    const 店舗 shop = MapState::目的地();

    engine::GameObject* label = _itemText ? _itemText : gameObject().FindDeep("ItemText");
    if (label) {
        std::string text = SlumText::FullName(item);
        if (BrinwickSettings::言語Enum() == LANGUAGE::英語 && shop == 店舗::なんでも屋) {
            const auto& longs = longNameItems();
            if (std::find(longs.begin(), longs.end(), item) != longs.end()) {
                text = SlumText::MultiLineName(item);
                Widen(label, -30);
            } else if (CharCount(text) > 15) {
                // Sixteen characters or more take the multi-line form at the label's own width;
                // fifteen keep the full name.
                text = SlumText::MultiLineName(item);
            }
            if (item.starts_with("通行証")) Widen(label, -50);
        }
        if (item == "秒") MoveRight(label, 6);
        if (item == "ムジコ") MoveRight(label, 10);
        TownViewUtil::SetLabel(label, label->name(), text);
    }

    if (engine::GameObject* price = gameObject().FindDeep("PriceText")) {
        std::string text = SlumText::PriceText(_price, 100, false);
        // A row with a PriceUnit object has its unit there, so the dollar sign is taken out of the
        // price.
        if (gameObject().FindDeep("PriceUnit"))
            std::erase(text, '$');
        // Room for seven digits: 999999 keeps the normal width, 1000000 gets 50 more.
        if (shop == 店舗::なんでも屋 && _price > 999999) Widen(price, 50);
        TownViewUtil::SetLabel(price, price->name(), text);
    }
    if (engine::GameObject* icon = gameObject().Find("Icon"))
        if (auto* image = icon->GetComponent<ItemImage>()) image->Set(item);
    UpdateButton(BuyRules::RowTappable(item));
}

void ShopBuyMenuButton::UpdateButton(bool interactable) {
    if (IsTemplate()) return;
    if (!_button) _button = GetComponent<engine::ui::Selectable>();
    if (_button) _button->SetInteractable(interactable);
    if (engine::GameObject* mark = gameObject().Find("SoldOut")) mark->SetActive(!interactable);
    const 店舗 shop = MapState::目的地();
    if (shop == 店舗::音楽屋) {
        // The music shop fades the whole row and the café only greys its text; elsewhere the
        // button and the SoldOut mark are the only signs.
        if (auto* group = GetComponent<engine::ui::CanvasGroup>()) group->alpha = interactable ? 1.f : 0.5f;
    } else if (shop == 店舗::カフェ) {
        engine::GameObject* label = _itemText ? _itemText : gameObject().FindDeep("ItemText");
        if (auto* text = TownViewUtil::LabelOf(label)) {
            const float grey = interactable ? 0.8f : 0.5f;
            text->color = engine::Color{grey, grey, grey, 1};
        }
    }
}

void ShopBuyMenuButton::OnEnable() {
    if (IsTemplate()) return;
    // Judged anew on each enable, since what can be bought may have changed while the row was
    // hidden.
    UpdateButton(BuyRules::RowTappable(name()));
}

void ShopBuyMenuButton::OnClick() {
    // A second tap in the same frame, or one on a row already bought from, finds the row untappable.
    if (IsTemplate() || !_button || !_button->IsInteractable() || !gameObject().activeInHierarchy()) return;
    TownTrades* town = TownTrades::Above(gameObject());
    if (!town) return;
    // A refused purchase leaves the row tappable.
    if (!town->OnBought(name(), _price)) return;
    _button->SetInteractable(false);
    if (auto* menu = gameObject().GetComponentInParent<ShopBuyMenu>()) menu->OnPurchaseAccepted();
}

void ShopBuyMenuButton::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    auto* clicked = std::get_if<engine::GameObject*>(&arg);
    // Only a click on this very object counts, not one that names another.
    if (clicked && *clicked == &gameObject()) OnClick();
}
