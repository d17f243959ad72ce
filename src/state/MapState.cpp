/*
 * Keeps the boy's destination, last shop and position as records, and builds one slash-separated
 * text of restriction terms that answers which shops can be chosen. Position doubles as the state:
 * zero or more is a ride, the two negative constants mean street and shop. The restriction text is
 * computed on the first question and kept until Reset(), so changes in scenario or game state show
 * only after that call.
 */
#include "state/MapState.h"

#include "platform/Log.h"
#include "state/GameState.h"
#include "state/RecordStore.h"
#include "state/RecordText.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"

using RecordText::Contains;

namespace {

constexpr const char* kGoal = "M:Goal";
constexpr const char* kLast = "M:Last";
constexpr const char* kCurrent = "M:Current";

std::optional<std::string>& CachedState() {
    static std::optional<std::string> state;
    return state;
}

// An unknown stored name falls back to the default just as a missing one does, so callers get a
// real shop.
店舗 LoadShop(const char* key, 店舗 defaultValue) {
    const std::string name = RecordStore::LoadString(key, ToName(defaultValue));
    return 店舗FromName(name).value_or(defaultValue);
}

void Append(std::string& text, std::string_view term) {
    if (!text.empty()) text += '/';
    text += term;
}

std::string ComputeState() {
    const Scenario main = ScenarioData::MainScenario();
    std::string text;
    if (main.attr("マップ") == std::optional<std::string>("選択制限")) text = main.category + "のみ訪問可";
    const bool noMemory = GameState::コリベ記憶なし();
    if (noMemory) {
        // This assigns instead of appending, so it replaces a "のみ訪問可" term set above and
        // OneShopOnly() no longer sees it.
        text = "なんでも屋選択不可";
        for (auto id : GameState::MissionID()) {
            if (ScenarioData::HasReadScenario("SP-" + std::string(id)))
                Append(text, ShopData::ID2Shop(id).value_or("") + "訪問不可");
        }
    }
    const bool epilogue = GameState::isEpilogue();
    if ((noMemory || epilogue) && !GameState::訪問済み(店舗::カフェ)) Append(text, "カフェ選択不可");
    if (ScenarioData::chapter() == 章::一章) Append(text, "ゴミ山選択不可");
    if (GameState::その後()) {
        for (auto id : GameState::MissionID()) {
            if (auto map = ScenarioData::GetNextScenario(id).attr("マップ")) Append(text, *map);
        }
    }
    if (epilogue) Append(text, ScenarioData::HasReadScenario("SP-CY-EP") ? "自転車屋選択不可" : "自転車屋選択可");
    else Append(text, "門選択不可");
    // The bicycle shop is closed unless some term already names it. For example, "花屋のみ訪問可/門選択不可"
    // gains "/自転車屋選択不可", while the epilogue text has its own term by now.
    if (!Contains(text, "自転車屋")) Append(text, "自転車屋選択不可");
    return text;
}

}  // namespace

店舗 MapState::目的地() { return LoadShop(kGoal, 店舗::ゴミ山); }
void MapState::Set目的地(店舗 shop) { RecordStore::SaveString(kGoal, ToName(shop)); }
店舗 MapState::Last() { return GameState::その後() ? 店舗::自転車屋 : LoadShop(kLast, 店舗::カフェ); }
void MapState::SetLast(店舗 shop) { RecordStore::SaveString(kLast, ToName(shop)); }
float MapState::現在地点() { return RecordStore::LoadFloat(kCurrent, AddressRoad); }
void MapState::Set現在地点(float position) { RecordStore::SaveFloat(kCurrent, position); }

void MapState::ToRoad() { Set現在地点(AddressRoad); }
void MapState::GoShop(店舗 shop, float current) {
    Set目的地(shop);
    Set現在地点(current);
}
void MapState::Arrive(店舗 shop) {
    Set目的地(shop);
    Set現在地点(AddressShop);
}
void MapState::Arrive() { Set現在地点(AddressShop); }
bool MapState::IsMoving() { return 現在地点() >= 0.0f; }
bool MapState::IsShop() { return 現在地点() == AddressShop; }
bool MapState::IsOnRoad() { return 現在地点() == AddressRoad; }

void MapState::Set(std::optional<std::string_view> state) {
    if (!state || state->empty()) return;
    const std::size_t eq = state->find('=');
    const std::string_view name = state->substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : state->substr(eq + 1);
    // Tested before the shop lookup because ロード is no shop name and would end in the error below.
    // The destination stays as it was.
    if (name == "場所" && value == "ロード") {
        ToRoad();
        return;
    }
    if (name != "目的地" && name != "場所") return;
    auto shop = 店舗FromName(value);
    if (!shop) {
        engine::LogError("MapState.Set : " + std::string(*state) + " names no shop.");
        return;
    }
    if (name == "目的地") Set目的地(*shop);
    else Arrive(*shop);
}

const std::string& MapState::State() {
    // The returned reference points into the cache, so it must not be held across Reset().
    auto& cached = CachedState();
    if (!cached) cached = ComputeState();
    return *cached;
}

bool MapState::isActive(std::string_view shopName) {
    const std::string& text = State();
    const std::string name(shopName);
    // An explicit permission wins over a ban on the same shop. The two terms cannot be confused,
    // as "選択不可" does not contain "選択可".
    if (Contains(text, name + "選択可")) return true;
    return !Contains(text, name + "選択不可");
}

bool MapState::isEnable(std::string_view shopName) {
    if (!isActive(shopName)) return false;
    // Under a one-shop restriction this answer is final: neither a "訪問不可" term nor the opening
    // state of ゴミ山 is looked at.
    if (OneShopOnly()) return RecommendShop() == std::optional<std::string>(std::string(shopName));
    if (Contains(State(), std::string(shopName) + "訪問不可")) return false;
    if (shopName == "ゴミ山") return ScavengeState::IsOpen();
    return true;
}

bool MapState::OneShopOnly() { return Contains(State(), "のみ訪問可"); }

std::optional<std::string> MapState::RecommendShop() {
    if (!OneShopOnly()) return std::nullopt;
    return ScenarioData::MainScenario().category;
}

void MapState::Reset() {
    // The cache is dropped before the notice goes out, so a listener that asks State() gets a
    // newly computed text.
    CachedState().reset();
    _onStatusChanged.Raise();
}

engine::HandlerId MapState::AddListener(std::function<void()> action) { return _onStatusChanged.Add(std::move(action)); }
void MapState::RemoveListener(engine::HandlerId id) { _onStatusChanged.Remove(id); }

