#pragma once
// Where the boy is: the destination shop, the last shop and the position on the road, and which shops
// the map lets the player choose now (the restriction text, cached until Reset()).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NotificationList.h"
#include "state/Places.h"

class MapState {
public:
    static constexpr float AddressRoad = -10.0f;  // on the street, not riding
    static constexpr float AddressShop = -20.0f;  // inside the destination shop

    static 店舗 目的地();
    static void Set目的地(店舗 shop);
    static 店舗 Last();
    static void SetLast(店舗 shop);
    static float 現在地点();
    static void Set現在地点(float position);

    static void ToRoad();
    static void GoShop(店舗 shop, float current);
    static void Arrive(店舗 shop);
    static void Arrive();
    static bool IsMoving();
    static bool IsShop();
    static bool IsOnRoad();

    // A movement assignment of a conversation's post actions: "目的地=花屋", "場所=ロード", "場所=花屋".
    static void Set(std::optional<std::string_view> state);

    static const std::string& State();
    static bool isActive(std::string_view shopName);
    static bool isEnable(std::string_view shopName);
    static bool OneShopOnly();
    static std::optional<std::string> RecommendShop();

    static void Reset();
    static engine::HandlerId AddListener(std::function<void()> action);
    static void RemoveListener(engine::HandlerId id);

private:
    static inline engine::NotificationList<> _onStatusChanged;
};
