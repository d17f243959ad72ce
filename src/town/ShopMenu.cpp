#include "town/ShopMenu.h"

#include <string>

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Selectable.h"
#include "state/GameState.h"

void ShopMenu::Register() { engine::RegisterComponent<ShopMenu>("ShopMenu"); }

void ShopMenu::UpdateState() {
    const bool clerkAway = GameState::店員不在();
    for (auto* button : gameObject().GetComponentsInChildren<engine::ui::Selectable>(true)) {
        std::string word = button->gameObject().name();
        if (auto at = word.find("ボタン"); at != std::string::npos) word.erase(at, std::string("ボタン").size());
        bool tappable = true;
        if (word == "買う" || word == "売る" || word == "話す") tappable = GameState::機能有効(word);
        if (clerkAway && word != "出る") tappable = false;
        button->SetInteractable(tappable);
    }
}

void ShopMenu::OnEnable() {
    if (!_listener) _listener = GameState::AddListener([this] { UpdateState(); });
    UpdateState();
}

void ShopMenu::OnDisable() {
    if (_listener) GameState::RemoveListener(*_listener);
    _listener.reset();
}
