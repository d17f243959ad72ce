/*
 * Shows the front of the current destination and keeps its clerk's actions in step with the game
 * state. ShowAt picks the front through SetShop before the layer appears. UpdateState then turns
 * the scenario text into the clerk's action list, and runs again on each GameState notification
 * while the listener is held. When the layer was shown to the right of zero, FixedUpdate watches
 * it pass zero and reports the arrival to the town once.
 */
#include "town/Shop.h"

#include <vector>

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "state/GameState.h"
#include "state/MapState.h"
#include "story/ScenarioData.h"
#include "town/Talker.h"
#include "town/TownTrades.h"

void Shop::Register() {
    engine::RegisterComponent<Shop>("Shop")
        .Inherit<UIView>()
        .Field("_shopCanvas", &Shop::_shopCanvas)
        .Field("_dumpBG", &Shop::_dumpBG);
}

std::string Shop::FrontName() {
    std::string front(ToName(MapState::目的地()));
    if (MapState::目的地() == 店舗::なんでも屋 && GameState::なんでも屋未登場()) front += "_不在";
    return front;
}

void Shop::ShowAt(float x) {
    transform().anchoredPosition = {x, 0};
    _arriving = x > 0;
    // The front is chosen before the layer is shown, so what OnEnable asks goes to this front's clerk.
    SetShop();
    Show(0.5f);
    // Rebuilt in place: the clerk's state is set once for this showing.
    if (x == 0 && _listener) {
        GameState::RemoveListener(*_listener);
        _listener.reset();
    }
}

void Shop::HideFront(float time) {
    _arriving = false;
    Hide(time);
}

// Activates the one child whose name equals the front's and switches the others off. With no
// match, _shop and _talker stay null and UpdateState does nothing.
void Shop::SetShop() {
    const std::string front = FrontName();
    if (MapState::目的地() == 店舗::ゴミ山 && _dumpBG) _dumpBG->color.a = GameState::少年ひとり() ? 0.5f : 1.f;
    _shop = nullptr;
    _talker = nullptr;
    for (int i = 0; i < gameObject().childCount(); ++i) {
        engine::GameObject* child = gameObject().GetChild(i);
        const bool on = child->name() == front;
        child->SetActive(on);
        if (on) {
            _shop = child;
            _talker = child->GetComponentInChildren<Talker>(true);
        }
    }
    UpdateState();
    if (_shopCanvas) _shopCanvas->alpha = 1;
}

// The list starts with 通常, and each line spoken by 店員 adds its text after the full-width colon.
// Other speakers' lines are skipped, so "店員：A\n少年：B" gives 通常, A. 不在 is added only when the state
// text is empty.
void Shop::UpdateState() {
    if (!_shop || !_talker) return;
    const std::string front = _shop->name();
    if (GameState::isEpilogue()) ScenarioData::GoToEnd(front);
    const std::string state = ScenarioData::ShopState(front).value_or("");
    std::vector<std::string> actions{"通常"};
    if (!state.empty()) {
        std::size_t start = 0;
        while (start <= state.size()) {
            const std::size_t end = state.find('\n', start);
            const std::string line = state.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string colon = "：";
            if (auto at = line.find(colon); at != std::string::npos && line.substr(0, at) == "店員")
                actions.push_back(line.substr(at + colon.size()));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    } else if (GameState::店員不在()) {
        actions.push_back("不在");
    }
    _talker->SetState(std::move(actions));
}

// Null while the clerk is inactive in the hierarchy, though talking and WaitAction still use the
// stored pointer.
Talker* Shop::talker() { return _talker && _talker->gameObject().activeInHierarchy() ? _talker : nullptr; }

bool Shop::talking() const { return _talker && _talker->talking(); }

engine::Task Shop::WaitAction(std::string action) {
    if (_talker) co_await _talker->WaitAction(std::move(action));
}

void Shop::OnEnable() {
    if (!_listener) _listener = GameState::AddListener([this] { UpdateState(); });
    UpdateState();
}

void Shop::OnDeactivated() {
    UIView::OnDeactivated();
    if (_listener) GameState::RemoveListener(*_listener);
    _listener.reset();
}

void Shop::FixedUpdate() {
    if (!_arriving || transform().anchoredPosition.x >= 0) return;
    transform().anchoredPosition.x = 0;
    // Cleared before the call, so the arrival is reported once and a new ShowAt made from it keeps
    // its own flag.
    _arriving = false;
    if (TownTrades* town = TownTrades::Above(gameObject())) town->OnShopArrived();
}
