#pragma once
// What the device tells about its screen, in the UI's screen units (y up): its size, the safe area
// and the height of the navigation bar.
//
// On the desktop the whole window is safe. The setting SLUMRIDE_SAFE_AREA (environment) simulates a
// phone so that the screen-fitting components can be seen at work:
//   "phone"                                   a notch band at the top and a navigation bar
//   "left,top,right,bottom[,navigationBar]"   cut-outs in screen units
// A phone build installs its own source with SetSource.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Math.h"

class DeviceScreen {
  public:
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
        float navigationBar = 0;
        bool operator==(const Insets&) const = default;
    };
    struct Info {
        engine::Vec2 size;
        engine::Rect safeArea;  // from the bottom-left corner
        float navigationBar = 0;
    };
    static constexpr Insets kPhone{0, 66, 0, 0, 48};

    static Info Current();
    static engine::Vec2 Size() { return Current().size; }
    static engine::Rect SafeArea() { return Current().safeArea; }
    // The bottom system bar's height (the support library's GetNavigationBarSize on Android).
    static float NavigationBarHeight() { return Current().navigationBar; }

    // Cut-outs on the desktop window; none for the plain window.
    static void Simulate(std::optional<Insets> insets);
    static std::optional<Insets> simulation();
    // Reads the setting's text; none with a message for text it cannot read.
    static std::optional<Insets> ParseSimulation(std::string_view text, std::string* error = nullptr);
    // Replaces the desktop window as the source (a phone build, tests); null restores it.
    static void SetSource(std::function<Info()> source);
};
