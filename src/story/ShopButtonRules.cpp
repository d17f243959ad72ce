/*
 * Answers whether a shop button can be tapped, from the clerk's presence and the enabled town
 * features.
 */
#include "story/ShopButtonRules.h"

#include <string>

#include "state/GameState.h"

namespace {
// Lets "買うボタン" and "買う" share one rule; a name without the suffix passes unchanged.
std::string_view Word(std::string_view button) {
    constexpr std::string_view suffix = "ボタン";
    if (button.size() >= suffix.size() && button.substr(button.size() - suffix.size()) == suffix)
        button.remove_suffix(suffix.size());
    return button;
}
}  // namespace

bool ShopButtonRules::ClerkAway() { return GameState::店員不在(); }

bool ShopButtonRules::Tappable(std::string_view button) {
    const std::string_view word = Word(button);
    if (word != "出る" && ClerkAway()) return false;
    if (word == "買う" || word == "売る" || word == "話す") return GameState::機能有効(word);
    return true;
}
