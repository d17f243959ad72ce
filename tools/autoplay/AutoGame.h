#pragma once
// The real game started as the executable starts it, without a window, for a player program: frames are
// stepped without waiting, the wall clock can be moved on alone, and every action is a tap, drag or hold
// through the UI's input queue on something the tappable query lists at that moment.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Tappable.h"

namespace engine {
class HeadlessDriver;
class RenderDevice;
}  // namespace engine

namespace autoplay {

class AutoGame {
public:
    struct Options {
        std::uint64_t seed = 1;
        double frameSeconds = 1.0 / 30.0;
        bool pictures = true;  // the software renderer offscreen (for the screenshot); else headless
    };
    explicit AutoGame(Options options);
    ~AutoGame();

    // Start-up as the executable does it, up to the title's first frame; false with the reason.
    bool Start(std::string& error);

    void Step(int frames = 1);
    void Advance(double seconds);
    // The wall clock alone (rides, charges, stock refills), then one frame to notice it.
    void PassRealTime(double seconds);

    std::vector<engine::ui::TappableTarget> Targets(bool invisibleToo = false) const;
    // The first target whose path ends in `suffix` ("/Frame/とじるボタン"); a name matches too.
    std::optional<engine::ui::TappableTarget> Find(std::string_view suffix, bool invisibleToo = true) const;
    bool Tap(const engine::ui::TappableTarget& t);
    bool Tap(std::string_view suffix);
    bool Hold(const engine::ui::TappableTarget& t, double seconds);
    bool Drag(const engine::ui::TappableTarget& t, engine::Vec2 by, int frames = 10);
    int taps() const { return _taps; }
    bool sceneFailed() const { return _sceneFailed; }

    // What the screen shows.
    std::string SceneName() const;
    std::vector<std::string> Balloons() const;
    // Game time since start (the frames stepped) and the wall clock moved on besides.
    double GameSeconds() const;
    double SkippedSeconds() const { return _skipped; }

    // The current frame drawn and saved as a PNG; false with the reason.
    bool Screenshot(const std::string& path, std::string& error);

private:
    Options _options;
    std::unique_ptr<engine::HeadlessDriver> _driver;
    std::unique_ptr<engine::RenderDevice> _device;
    bool _drawable = false;
    bool _artOpen = false;
    bool _sceneFailed = false;
    int _taps = 0;
    mutable std::vector<engine::ui::TappableTarget> _cachedAll;
    mutable std::int64_t _cachedFrame = -1;
    mutable int _cachedTaps = -1;
    double _skipped = 0;
};

}  // namespace autoplay
