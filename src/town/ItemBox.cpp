/*
 * Lays out the carried items as tappable pictures and handles what happens when one is taken out.
 * Remake builds the rows from ItemData, Restart refreshes which pictures are visible, and
 * FixLayout then shifts them into a loose heap and fades them in. OnClick sorts taps by object
 * name: a picture goes to the sell panel in a shop or to the tag on the road, and _clicked
 * remembers it while it is out. PutBack returns it before another is taken, so one picture at most
 * is out at a time. Sales and remarks are passed on to TownTrades.
 */
#include "town/ItemBox.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "story/SellRules.h"
#include "text/SlumText.h"
#include "town/ItemImage.h"
#include "town/TownTrades.h"
#include "town/TownViewUtil.h"
#include "views/OnClickHandler.h"

namespace {

struct TagScale {
    std::string_view item;
    float scale;
};
constexpr TagScale kTagScales[] = {
    {"フラワーボックス", 1.05f}, {"洗剤", 1.1f},      {"花束", 1.25f},        {"鍋", 1.1f},
    {"カムパネ", 1.15f},         {"ヘッドフォン", 1.15f}, {"おんがく", 1.15f}, {"まくら", 1.15f},
    {"ロボ公", 1.15f},           {"脳", 1.1f},        {"じいさん", 1.15f},    {"ステッパー", 1.15f},
    {"ブレンド", 1.15f},         {"アーム", 1.15f},   {"タマゴ", 0.85f},      {"うさぎロボ", 1.15f},
    {"カレー", 1.15f},           {"キツネロボ", 1.1f},
};

// Adds the group on first use, so Remake and FixLayout work on the same one. Null in gives null
// out.
engine::ui::CanvasGroup* GroupOf(engine::GameObject* g) {
    if (!g) return nullptr;
    auto* group = g->GetComponent<engine::ui::CanvasGroup>();
    return group ? group : g->AddComponent<engine::ui::CanvasGroup>();
}

}  // namespace

// The name must match a table entry exactly; "花束", for instance, gives 1.25.
float ItemBox::TagItemScale(std::string_view item) {
    for (const auto& t : kTagScales)
        if (t.item == item) return t.scale;
    return 1.f;
}

void ItemBox::Register() {
    engine::RegisterComponent<ItemBox>("ItemBox")
        .Inherit<UIView>()
        .Field("_sell", &ItemBox::_sell)
        .Field("_sellButton", &ItemBox::_sellButton)
        .Field("_sprites", &ItemBox::_sprites)
        .Field("_tapScreen", &ItemBox::_tapScreen)
        .Field("_backButtonRoad", &ItemBox::_backButtonRoad)
        .Field("_backButtonShop", &ItemBox::_backButtonShop);
}

// State built at run time is not copied: _tagItem stays null and _laidOut false, so the copy makes
// its own tag in Awake and its first Remake builds the rows.
ItemBox::ItemBox(const ItemBox& o)
    : ComponentT(o),
      _sell(o._sell),
      _sellButton(o._sellButton),
      _sprites(o._sprites),
      _tapScreen(o._tapScreen),
      _backButtonRoad(o._backButtonRoad),
      _backButtonShop(o._backButtonShop) {}

engine::GameObject* ItemBox::Items() const { return gameObject().Find("Items"); }

// The road tag is made from a detached clone of the sell panel, so the changes below leave the
// panel itself untouched.
void ItemBox::Awake() {
    _scene = TownTrades::Above(gameObject());
    if (_sell && !_tagItem) {
        auto copy = engine::GameObject::CloneDetached(_sell->gameObject());
        copy->SetName("TagItem");
        // The tag is a picture only: no sell button and no view of its own.
        for (auto* view : copy->GetComponents<UIView>()) engine::GameObject::Destroy(view);
        if (engine::GameObject* bg = copy->Find("背景"))
            if (auto* image = bg->GetComponent<engine::ui::Image>()) image->color = engine::Color{1, 1, 1, 0.5f};
        // _sellButton points into the original panel, so the clone's own button has to be found by
        // name.
        if (engine::GameObject* button = copy->Find(_sellButton ? _sellButton->name() : "アイテム売るボタン"))
            button->SetActive(false);
        // AddChild takes over ownership of the clone; _tagItem is only a plain pointer to it
        // afterwards.
        _tagItem = gameObject().AddChild(std::move(copy));
        _tagItem->SetActive(false);
    }
}

// Shop or road is decided once per opening, and OnClick relies on _inShop until the next one.
void ItemBox::OnEnable() {
    _inShop = MapState::IsShop();
    if (_backButtonRoad) _backButtonRoad->SetActive(!_inShop);
    if (_backButtonShop) _backButtonShop->SetActive(_inShop);
    if (_tapScreen) _tapScreen->SetActive(_inShop);
    if (_tagItem) _tagItem->SetActive(false);
    Restart();
    if (MapState::IsMoving()) _arrival = StartTask(ArrivalCheck());
}

void ItemBox::OnDeactivated() {
    UIView::OnDeactivated();
    _arrival.Stop();
}

// Polls every half second with no end of its own; OnDeactivated stops it through _arrival.
engine::Task ItemBox::ArrivalCheck() {
    while (true) {
        co_await engine::WaitSeconds{0.5};
        CheckArrived();
    }
}

void ItemBox::CheckArrived() {
    if (!MapState::IsMoving() || !MoveState::Arrived()) return;
    if (TownTrades* town = _scene ? _scene : TownTrades::Above(gameObject())) town->Arrive(true);
}

// Rebuilding is skipped while the list is unchanged, so positions already shifted by FixLayout
// survive. _laidOut makes sure the first build runs whatever the list holds.
void ItemBox::Remake() {
    const std::string list = ItemData::Has::ListString();
    engine::GameObject* items = Items();
    if (!items || (_laidOut && list == _listData)) return;
    _listData = list;
    _laidOut = true;
    for (const auto& child : items->children()) {
        // Hidden as well as destroyed, so the old rows do not show next to the new ones while they
        // are still among the children.
        child->SetActive(false);
        engine::GameObject::Destroy(child.get());
    }
    // The picture taken out goes with its row; a bag remade while hidden must not put it back later.
    _clicked = nullptr;

    const engine::Vec2 box = items->transform().size();
    const std::vector<std::string> bag = ItemData::Has::ItemBoxList();
    const int count = static_cast<int>(bag.size());
    float rowsHeight = 0;
    // Both rows are created even when the bag is too small to fill them. Items beyond ROW_MAX ×
    // COLUMN_MAX, that is 8, get no picture.
    for (int r = 1; r <= ROW_MAX; ++r) {
        engine::GameObject* row = engine::GameObject::Create("ItemBox" + std::to_string(r), items);
        auto* layout = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
        layout->childControlWidth = layout->childControlHeight = false;
        layout->childForceExpandWidth = layout->childForceExpandHeight = false;
        layout->childAlignment = r == 2 ? engine::ui::TextAnchor::MiddleCenter : engine::ui::TextAnchor::LowerCenter;
        const int first = COLUMN_MAX * (r - 1);
        // With 6 items row 1 takes indices 0 to 3 and row 2 takes 4 and 5. With 3 items row 2 has
        // first 4 and last 2, so its loop does not run.
        const int last = std::min(count - 1, COLUMN_MAX * r - 1);
        float total = 0;
        for (int i = first; i <= last; ++i) {
            engine::GameObject* picture = engine::GameObject::Create(bag[i], row);
            auto* image = picture->AddComponent<ItemImage>();
            image->Set(bag[i], _sprites);
            picture->AddComponent<engine::ui::Button>();
            picture->AddComponent<OnClickHandler>();
            total += picture->transform().sizeDelta.x;
        }
        // The number of gaps between the pictures, one less than their count; negative for an
        // empty row, which needs no spacing.
        const int n = last - first;
        if (n >= 0) {
            if (total > box.x && n > 0) {
                // Pictures wider than the box overlap. Four with a total of 660 in a box of 600
                // get a spacing of -60 / 3 = -20.
                float spacing = (box.x - total) / n;
                if (spacing < -30) {
                    // Overlap stops at 30; beyond that the whole row shrinks. For a total of 780
                    // in 600 the spacing would be -60, so it becomes -30 and the row is 690 wide.
                    // The left padding of -45 takes up half of the 90 in excess, and the scale 600
                    // / 690 makes the row fit.
                    layout->padding.left = static_cast<float>(n * static_cast<int>(spacing + 30) / 2);
                    spacing = -30;
                    const float s = box.x / (total - 30.f * n);
                    row->transform().localScale = {s, s, 1};
                }
                layout->spacing = spacing;
            } else {
                // The free width is shared among the inner gaps and both edges. Three pictures
                // with a total of 360 in 600 leave 240, split into four parts of 60.
                layout->spacing = (box.x - total) / (n + 2);
            }
        }
        row->transform().sizeDelta = {box.x, box.y / 2};
        rowsHeight += box.y / 2;
    }
    if (auto* column = items->GetComponent<engine::ui::VerticalLayoutGroup>())
        if (box.y > rowsHeight) column->spacing = (box.y - rowsHeight) / 2 - 10;
    // A hidden bag needs no refresh now, because OnEnable calls Restart when it opens.
    if (isActive()) Restart();
    if (auto* group = GroupOf(items)) group->alpha = 0;
}

void ItemBox::Restart() {
    if (_sell) _sell->Hide(0);
    UpdateItems();
    StartTask(FixLayout());
}

// Also brings back a picture that was taken out, provided its item is still in the bag, which is
// why _clicked is cleared here.
void ItemBox::UpdateItems() {
    engine::GameObject* items = Items();
    if (!items) return;
    for (const auto& row : items->children())
        for (const auto& picture : row->children()) picture->SetActive(ItemData::Has::Get(picture->name()));
    _clicked = nullptr;
}

// The group's alpha doubles as a flag: 0 means that freshly built rows still wait for their
// shifts. Once the fade has raised it, further calls return early, because the offsets are added
// to the current positions and a second pass would move the pictures again.
engine::Task ItemBox::FixLayout() {
    engine::GameObject* items = Items();
    auto* group = GroupOf(items);
    if (!group || group->alpha > 0) co_return;
    co_await engine::EndOfFrame{};
    // The bag may have been torn down during the wait, so the object is checked again before use.
    if (!items || items->IsDestroyed()) co_return;
    // The layout groups must have placed the pictures before the shifts below are added to those
    // places.
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(items->transform());
    engine::Tweens::To<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.f, 0.2)
        .SetId(TweenName() + "Items")
        .SetLink(items);
    int rowNo = 0;
    for (const auto& row : items->children()) {
        ++rowNo;
        // Switched off so that a later layout pass does not overwrite the shifted positions.
        if (auto* layout = row->GetComponent<engine::ui::HorizontalLayoutGroup>()) layout->SetEnabled(false);
        int k = 0;
        for (const auto& child : row->children()) {
            engine::GameObject* picture = child.get();
            const std::string& n = picture->name();
            engine::Vec2& p = picture->transform().anchoredPosition;
            const engine::Vec2 size = picture->transform().sizeDelta;
            // Left where the layout put it, though it still counts in k and so affects the
            // direction its neighbours move.
            if (n == "ヘッドフォン") {
            } else if (n == "アーム") {
                p.y -= 50;
            } else if (n == "花束") {
                p.y += 20;
            } else if (n == "フラワーボックス" || n == "タマゴ" || n == "歯車" || n == "まくら" || n == "ステッパー" ||
                       n == "ロボ公") {
                p.y -= 20;
            } else {
                // Neighbours move in opposite directions, which breaks up the straight line. A
                // picture 100 wide and 100 high at an even place moves 20 in x and 37.5 in y; in
                // row 2 the y shift is divided by 1.5, giving 25.
                const bool even = k % 2 == 0;
                if (size.x < 160) p.x += (even ? 1.f : -1.f) * (160 - size.x) / 3;
                float dy = (even ? 25.f : -25.f) * (size.y < 160 ? 1.5f : 1.f);
                if (rowNo == 2) dy /= 1.5f;
                p.y += dy;
            }
            ++k;
        }
    }
}

// The bag is asked again, so the picture of an item that has left it stays hidden.
void ItemBox::PutBack() {
    if (_clicked && !_clicked->IsDestroyed()) _clicked->SetActive(ItemData::Has::Get(_clicked->name()));
    _clicked = nullptr;
}

// Handles two kinds of panel: one with a child named after each item, and one with a single
// picture that is changed to suit. `scale` is applied only in the second case.
void ItemBox::ShowOnly(engine::GameObject* panel, const std::string& item, float scale) {
    engine::GameObject* items = panel ? panel->Find("Items") : nullptr;
    if (!items) return;
    bool shown = false;
    for (const auto& child : items->children()) {
        const bool mine = child->name() == item;
        child->SetActive(mine);
        shown = shown || mine;
    }
    // A panel with one shared picture shows the item on it.
    if (!shown)
        if (auto* image = items->GetComponentInChildren<ItemImage>(true)) {
            // The loop above hid each child without the item's name, so the shared picture has to
            // be made active again.
            image->gameObject().SetActive(true);
            image->Set(item, _sprites);
            image->transform().localScale = {scale, scale, 1};
        }
}

// The price depends on the current destination as well as on the item. The sell button answers to
// taps only if TownTrades accepts the selection; with no town found it stays disabled.
void ItemBox::OnTapItemInShop(const std::string& item) {
    if (!_sell) return;
    ShowOnly(&_sell->gameObject(), item, 1.f);
    TownViewUtil::SetLabel(&_sell->gameObject(), "SellPrice",
                           SlumText::PriceText(SellRules::Price(item, MapState::目的地()), 100, false));
    _sell->Show(0.25f);
    TownTrades* town = _scene ? _scene : TownTrades::Above(gameObject());
    const bool offered = town && town->OnSelected(item);
    if (_sellButton) TownViewUtil::SetTappable(_sellButton, offered);
}

// The tag appears where the tapped picture was. OnClick has hidden that picture by then, but its
// transform still gives the position.
void ItemBox::OnTapItemInRoad(const std::string& item, engine::GameObject* picture) {
    if (!_tagItem) return;
    ShowOnly(_tagItem, item, TagItemScale(item));
    if (TownTrades* town = _scene ? _scene : TownTrades::Above(gameObject())) town->OnSelectedOnRoad(item);
    _tagItem->SetActive(true);
    if (picture) {
        engine::Vec3 at = picture->transform().position();
        _tagItem->transform().SetPosition(at);
    }
}

void ItemBox::OnClick(engine::GameObject* clicked) {
    if (!clicked) return;
    const std::string& n = clicked->name();
    TownTrades* town = _scene ? _scene : TownTrades::Above(gameObject());
    if (n == "アイテム売るボタン") {
        // Sold once: the chosen item is consumed by the first tap, and only an item still in the bag sells.
        engine::GameObject* chosen = _clicked;
        _clicked = nullptr;
        if (_sell) _sell->Hide(0);
        if (_sellButton) TownViewUtil::SetTappable(_sellButton, false);
        if (chosen && ItemData::Has::Get(chosen->name()) && town) town->OnSold(chosen->name());
        return;
    }
    if (n == "売却とじるボタン") {
        if (_sell) _sell->Hide(0);
        return;
    }
    if (n == "ItemBoxScreen") {
        PutBack();
        if (_sell) _sell->Hide(0);
        // An empty selection tells the town that no item is chosen any more.
        if (town) town->OnSelected(std::nullopt);
        return;
    }
    if (n == "かばん背景") {
        PutBack();
        if (_tagItem) _tagItem->SetActive(false);
        return;
    }
    // Ends here without reaching UIView::OnClick, unlike other names that are not handled.
    if (n == "MapButton") return;
    // Anything else that is a picture of the bag's rows is an item taken out.
    engine::GameObject* row = clicked->parent();
    // A bag picture is recognised by its place two levels below Items and by its item still being
    // carried. Everything else goes to the base class.
    if (!row || row->parent() != Items() || !ItemData::Has::Get(n)) {
        UIView::OnClick(clicked);
        return;
    }
    // The earlier picture must go back before _clicked is overwritten, or it would stay hidden
    // with nothing pointing to it.
    PutBack();
    _clicked = clicked;
    clicked->SetActive(false);
    if (_inShop) OnTapItemInShop(n);
    else OnTapItemInRoad(n, clicked);
}
