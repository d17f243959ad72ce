/*
 * Answers questions about the screen from one shared State. An installed source takes precedence;
 * otherwise Current starts from the window size and cuts off the simulated insets, if there are
 * any. Those come from the environment setting, read on first need, or from Simulate, which
 * replaces it.
 */
#include "views/DeviceScreen.h"

#include <cstdlib>
#include <vector>

#include "platform/Log.h"
#include "platform/ui/Canvas.h"

namespace {

struct State {
    bool settingRead = false;
    std::optional<DeviceScreen::Insets> insets;
    std::function<DeviceScreen::Info()> source;
};

// Built on first call, so it is ready even for a caller that runs during static initialisation.
State& S() {
    static State s;
    return s;
}

void ReadSetting() {
    auto& s = S();
    if (s.settingRead) return;
    // Set before parsing, so a setting that cannot be read is logged once and not on every query.
    s.settingRead = true;
    const char* text = std::getenv("SLUMRIDE_SAFE_AREA");
    if (!text || !*text) return;
    std::string error;
    s.insets = DeviceScreen::ParseSimulation(text, &error);
    if (!s.insets) engine::LogError("SLUMRIDE_SAFE_AREA: " + error);
}

}  // namespace

std::optional<DeviceScreen::Insets> DeviceScreen::ParseSimulation(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Insets> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text == "phone") return kPhone;
    if (text == "none" || text.empty()) return Insets{};
    std::vector<float> values;
    size_t start = 0;
    // The <= lets a trailing comma produce an empty last part, so "0,66,0,0," is refused instead
    // of passing as four sizes.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        char* end = nullptr;
        // The whole part must be consumed, so "12px" fails. The negated range test also refuses
        // NaN, for which every comparison is false.
        float v = std::strtof(part.c_str(), &end);
        if (part.empty() || end != part.c_str() + part.size() || !(v >= 0 && v < 10000))
            return fail("\"" + std::string(text) + "\": \"" + part +
                        "\" is not a size (expected \"phone\" or left,top,right,bottom[,navigationBar])");
        values.push_back(v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (values.size() != 4 && values.size() != 5)
        return fail("\"" + std::string(text) + "\": expected 4 or 5 sizes, got " +
                    std::to_string(values.size()));
    Insets in{values[0], values[1], values[2], values[3], values.size() == 5 ? values[4] : 0};
    // Insets that just meet are refused too: 600 left and 400 right on a width of 1000 would leave
    // a safe area of zero.
    if (in.left + in.right >= engine::ui::Screen::width || in.top + in.bottom >= engine::ui::Screen::height)
        return fail("\"" + std::string(text) + "\": the cut-outs leave no screen");
    return in;
}

void DeviceScreen::Simulate(std::optional<Insets> insets) {
    auto& s = S();
    // Marks the setting as read, so a later query does not overwrite these insets with the
    // environment's.
    s.settingRead = true;
    s.insets = insets;
}

std::optional<DeviceScreen::Insets> DeviceScreen::simulation() {
    ReadSetting();
    return S().insets;
}

void DeviceScreen::SetSource(std::function<Info()> source) {
    S().source = std::move(source);
}

DeviceScreen::Info DeviceScreen::Current() {
    auto& s = S();
    if (s.source) return s.source();
    ReadSetting();
    const float w = engine::ui::Screen::width, h = engine::ui::Screen::height;
    Info info{{w, h}, {0, 0, w, h}, 0};
    if (s.insets) {
        const Insets& in = *s.insets;
        // y runs up, so the area begins at the bottom inset. With top 66 on a height of 1280 it
        // starts at 0 and is 1214 high; the navigation bar is reported but not subtracted.
        info.safeArea = {in.left, in.bottom, w - in.left - in.right, h - in.top - in.bottom};
        info.navigationBar = in.navigationBar;
    }
    return info;
}
