#pragma once
// The garbage mountain: a stock of three scavenges refilled at every three-hour boundary of UTC time,
// the queue of items it yields next, and the reasons it refuses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScavengeState {
public:
    static constexpr int MAX = 3;
    static constexpr std::string_view KEY_STOCK = "SV:Stock";
    static constexpr std::string_view KEY_BOX = "SV:Box";

    static int Stock();
    static void SetStock(int value);
    static int Total();
    static void SetTotal(int value);
    static bool ゴミ山ストックあり();
    static bool IsMaxStock();

    // The refill notice waiting to be shown ("回復,0,9:00", "解放"); empty when none.
    static std::string IsWaitingFor();
    static void SetIsWaitingFor(std::optional<std::string_view> value);

    // The refill instant as UTC ticks (100 ns since 0001-01-01).
    static std::int64_t ResetTime();
    static void SetResetTime(std::int64_t utcTicks);
    static std::string ResetTimeString();
    static void SetNextResetTime();
    static void ResetStockByTime();
    static void ResetStock();
    static void Consume();

    static bool HasFreeCharge();
    static bool IsOpen();
    static std::optional<std::string> NextItem(bool done);
    static void Next();
    static std::vector<std::string> scavengeBoxItems();
    static std::optional<std::string> DisableReason();
    static bool IsEnable();
};
