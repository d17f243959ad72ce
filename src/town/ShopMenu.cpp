/*
 * Sets which buttons under the menu can be tapped, judging by their object names, and listens to
 * the game state only while enabled.
 */
#include "town/ShopMenu.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Selectable.h"
#include "state/GameState.h"
#include "story/ShopButtonRules.h"

void ShopMenu::Register() { engine::RegisterComponent<ShopMenu>("ShopMenu"); }

void ShopMenu::UpdateState() {
    for (auto* button : gameObject().GetComponentsInChildren<engine::ui::Selectable>(true))
        button->SetInteractable(ShopButtonRules::Tappable(button->gameObject().name()));
}

void ShopMenu::OnEnable() {
    // Enabling twice keeps the one listener, so OnDisable can remove it.
    if (!_listener) _listener = GameState::AddListener([this] { UpdateState(); });
    UpdateState();
}

void ShopMenu::OnDisable() {
    if (_listener) GameState::RemoveListener(*_listener);
    _listener.reset();
}
