/*
 * Picks between two children by asking GameState at each activation; a change of story while the
 * object stays active shows only after the next one.
 */
#include "scenes/TypeSwitcher.h"

#include "platform/scenefile/Reflect.h"
#include "state/GameState.h"

void TypeSwitcher::OnEnable() {
    const bool afterStory = GameState::その後();
    if (engine::GameObject* normal = gameObject().Find("Normal")) normal->SetActive(!afterStory);
    if (engine::GameObject* bts = gameObject().Find("BtS")) bts->SetActive(afterStory);
}

void TypeSwitcher::Register() {
    engine::RegisterComponent<TypeSwitcher>("TypeSwitcher");
}
