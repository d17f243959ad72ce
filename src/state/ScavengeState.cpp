/*
 * Runs the garbage mountain's stock, refill timer and item queue, all kept in RecordStore, so the
 * methods share state only through stored entries. Consume spends one scavenge and sets the refill
 * time when it breaks a full stock; ResetStockByTime compares that time with the clock and hands
 * over to ResetStock, which leaves a notice for IsWaitingFor. NextItem picks what is found, story
 * robots before the shuffled box. Because it goes through the box, asking IsOpen or DisableReason
 * can rewrite the stored queue.
 */
#include "state/ScavengeState.h"

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/RecordStore.h"
#include "state/ShopData.h"
#include "app/TimeExtensions.h"
#include "story/ScenarioData.h"

namespace {
constexpr const char* kTotal = "SV:Total";
constexpr const char* kReset = "SV:Reset";
constexpr const char* kWaiting = "SV:IsWaitingFor";
constexpr std::int64_t kTicksPerHour = TimeExtensions::TicksPerHour;
constexpr std::int64_t kTicksPerDay = TimeExtensions::TicksPerDay;
}  // namespace

int ScavengeState::Stock() { return RecordStore::LoadInt(KEY_STOCK, MAX); }
void ScavengeState::SetStock(int value) { RecordStore::SaveInt(KEY_STOCK, value); }
int ScavengeState::Total() { return RecordStore::LoadInt(kTotal, 0); }
void ScavengeState::SetTotal(int value) { RecordStore::SaveInt(kTotal, value); }
bool ScavengeState::ゴミ山ストックあり() { return Stock() > 0; }
// The literal 2 here and in ResetStockByTime, ResetStock and Consume is one below MAX, so a
// different MAX needs all four changed.
bool ScavengeState::IsMaxStock() { return Stock() > 2; }

std::string ScavengeState::IsWaitingFor() { return RecordStore::PrefsString(kWaiting); }
void ScavengeState::SetIsWaitingFor(std::optional<std::string_view> value) {
    RecordStore::SetPrefsString(kWaiting, value.value_or(std::string_view{}));
}

// With nothing stored, or text that does not decode, the result is the current moment.
std::int64_t ScavengeState::ResetTime() {
    const std::int64_t now = TimeExtensions::UtcNowTicks();
    const std::string stored = RecordStore::LoadString(kReset, TimeExtensions::BinaryText(TimeExtensions::ToBinaryUtc(now)));
    if (auto binary = TimeExtensions::ParseBinaryText(stored)) {
        if (auto ticks = TimeExtensions::FromBinary(*binary)) return *ticks;
    }
    return now;
}

void ScavengeState::SetResetTime(std::int64_t utcTicks) {
    // Written as a date without time-zone mark; it still reads back as UTC.
    RecordStore::SaveString(kReset, TimeExtensions::BinaryText(TimeExtensions::ToBinaryUnspecified(utcTicks)));
}

std::string ScavengeState::ResetTimeString() {
    const std::int64_t utc = ResetTime();
    // The offset is taken at the refill instant, not at the present, so a daylight-saving change
    // in between is counted. Midnight UTC at +9 hours reads "9:00".
    const std::int64_t local =
        utc + engine::Clock().LocalOffsetSeconds(TimeExtensions::ToUnixMicros(utc)) * TimeExtensions::TicksPerSecond;
    const std::int64_t ofDay = ((local % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
    const int hours = static_cast<int>(ofDay / kTicksPerHour);
    const int minutes = static_cast<int>((ofDay % kTicksPerHour) / (kTicksPerHour / 60));
    std::string text = std::to_string(hours) + ":";
    if (minutes < 10) text += '0';
    return text + std::to_string(minutes);
}

// At 13:40 UTC the hour becomes 13 / 3 * 3 + 3 = 15; at 22:10 it becomes 24. Exactly 15:00 gives
// 18:00, so the result is always later than now.
void ScavengeState::SetNextResetTime() {
    const std::int64_t now = TimeExtensions::UtcNowTicks();
    const std::int64_t day = now - now % kTicksPerDay;
    const int hour = static_cast<int>((now % kTicksPerDay) / kTicksPerHour);
    // The next boundary after the current three-hour block; 24 is hour 0 of the next day.
    SetResetTime(day + static_cast<std::int64_t>(hour / 3 * 3 + 3) * kTicksPerHour);
}

void ScavengeState::ResetStockByTime() {
    // A full stock is left alone whatever the stored time says; resetting it would wipe a notice
    // still waiting to be shown.
    if (Stock() <= 2 && TimeExtensions::UtcNowTicks() >= ResetTime()) ResetStock();
}

void ScavengeState::ResetStock() {
    std::optional<std::string> notice;
    const int stock = Stock();
    // Built before the entry is removed, since it reports the stock as it was. Removing the entry
    // then refills, because Stock() falls back to MAX.
    if (stock <= 2) notice = "回復," + std::to_string(stock) + "," + ResetTimeString();
    RecordStore::Remove(KEY_STOCK);
    SetIsWaitingFor(notice ? std::optional<std::string_view>(*notice) : std::nullopt);
}

void ScavengeState::Consume() {
    if (GameState::クリア済み()) return;  // unlimited once the game is cleared
    // Only the step from 3 to 2 starts the timer; later scavenges keep the same refill time. This
    // test must come before the stock is lowered.
    if (Stock() > 2) {
        SetIsWaitingFor(std::nullopt);
        SetNextResetTime();
    }
    SetStock(Stock() - 1);
    SetTotal(Total() + 1);
}

bool ScavengeState::HasFreeCharge() { return MapState::Last() != 店舗::ゴミ山; }

bool ScavengeState::IsOpen() {
    // A scenario waiting here opens the place even with no item left or a full bag. The stock
    // plays no part in being open.
    if (ScenarioData::NextScenario(std::nullopt, std::string_view("ゴミ山"))) return true;
    return NextItem(false).has_value() && !ItemData::Has::IsOverMax();
}

// The done flag only matters for box items; a story robot stops being offered once it is owned.
// Pass true before granting the item: owned items are dropped from the box, so afterwards the
// front would already be the following one.
std::optional<std::string> ScavengeState::NextItem(bool done) {
    if (GameState::その後()) {
        if (ShopData::商品追加("大カップ", 店舗::ゴミ山)) return std::string("大カップ");
        return std::nullopt;
    }
    const std::string lv = ShopData::MissionLV("AL");
    std::string_view story;
    if (lv == "1-0") story = "耳ロボ";
    else if (lv == "2-2" || lv == "2-3") story = "うさぎロボ";
    else if (lv == "3-2" || lv == "3-3") story = "キツネロボ";
    if (!story.empty() && !ItemData::Has::Get(story)) return std::string(story);
    auto box = scavengeBoxItems();
    if (box.empty()) return std::nullopt;
    std::string first = box.front();
    if (done) Next();
    return first;
}

void ScavengeState::Next() {
    auto box = scavengeBoxItems();
    if (box.empty()) return;
    // Removing the last item stores an empty box, and the next scavengeBoxItems call draws a new
    // one.
    box.erase(box.begin());
    RecordStore::SaveList(KEY_BOX, box);
}

// Keeps the stored order while an unowned item remains, so repeated peeks name the same item. It
// is empty only when every item on the list is owned.
std::vector<std::string> ScavengeState::scavengeBoxItems() {
    std::vector<std::string> box;
    for (auto& item : RecordStore::LoadList(KEY_BOX))
        if (!ItemData::Has::Get(item)) box.push_back(std::move(item));
    if (box.empty()) {
        std::vector<std::pair<float, std::string>> keyed;
        for (auto& item : ItemData::ItemList(店舗::ゴミ山))
            if (!ItemData::Has::Get(item)) keyed.emplace_back(engine::Random().Value(), std::move(item));
        // Sorting by a key drawn once per item shuffles the list; drawing inside the comparison
        // would give the sort an inconsistent order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& k : keyed) box.push_back(std::move(k.second));
    }
    RecordStore::SaveList(KEY_BOX, box);
    return box;
}

// The first matching reason wins, so a full bag is reported before an empty stock.
std::optional<std::string> ScavengeState::DisableReason() {
    if (!NextItem(false)) return std::string("スカベンジ不可");
    if (ItemData::Has::IsOverMax()) return std::string("アイテムFULL");
    if (Stock() <= 0) return std::string("ストックなし");
    return std::nullopt;
}

bool ScavengeState::IsEnable() { return MapState::OneShopOnly() || !DisableReason(); }
