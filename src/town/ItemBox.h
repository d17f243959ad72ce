#pragma once
// The item bag: the bottom menu "ItemBox" with the carried items heaped in up to two rows of four. On
// the road a tapped item shows on a tag and the boy comments on it; in a shop it goes onto the sell
// panel, whose sell button sells it there. While it is open on the road it keeps checking for arrival.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Task.h"
#include "town/TownParts.h"
#include "views/UIView.h"

class TownTrades;

class ItemBox : public engine::ComponentT<ItemBox, UIView>, public TownRemakeable {
  public:
    static constexpr int ROW_MAX = 2;
    static constexpr int COLUMN_MAX = 4;
    // The scale of an item's picture on the road tag (others 1).
    static float TagItemScale(std::string_view item);

    UIView* _sell = nullptr;
    engine::GameObject* _sellButton = nullptr;
    std::string _sprites = "items/";
    engine::GameObject* _tapScreen = nullptr;
    engine::GameObject* _backButtonRoad = nullptr;
    engine::GameObject* _backButtonShop = nullptr;
    TownTrades* _scene = nullptr;
    engine::GameObject* _clicked = nullptr;
    engine::GameObject* _tagItem = nullptr;
    std::string _listData;
    bool _inShop = false;
    bool _laidOut = false;

    ItemBox() = default;
    ItemBox(const ItemBox& o);

    // Rebuilds the rows when the bag's contents changed since the last build.
    void Remake() override;
    void Restart();
    void UpdateItems();
    void OnClick(engine::GameObject* clicked) override;
    void CheckArrived();

    // The heap area and its rows (tests, content checks).
    engine::GameObject* Items() const;

    void Awake() override;
    void OnEnable() override;
    void OnDeactivated() override;
    static void Register();

  private:
    void PutBack();
    void OnTapItemInShop(const std::string& item);
    void OnTapItemInRoad(const std::string& item, engine::GameObject* picture);
    void ShowOnly(engine::GameObject* panel, const std::string& item, float scale);
    engine::Task FixLayout();
    engine::Task ArrivalCheck();
    engine::TaskHandle _arrival;
};
