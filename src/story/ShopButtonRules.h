#pragma once
// Which buttons of a shop's bottom menu can be tapped now: "買う", "売る" and "話す" while that town
// feature is enabled, every other button always; with the clerk away only "出る".
#include <array>
#include <string_view>

class ShopButtonRules {
public:
    static constexpr std::array<std::string_view, 4> Buttons = {"買うボタン", "売るボタン", "話すボタン",
                                                                "出るボタン"};

    // By the button's object name ("買うボタン") or its function word ("買う").
    static bool Tappable(std::string_view button);
    // The shop where the bicycle stands cannot be traded with: only leaving is left.
    static bool ClerkAway();
};
