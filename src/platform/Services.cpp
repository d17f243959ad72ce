// Process-wide engine services: the preferences store, the wall clock and the random source.
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/Random.h"

namespace engine {
namespace {
std::unique_ptr<Preferences>& PrefsSlot() {
    static std::unique_ptr<Preferences> p;
    return p;
}
std::unique_ptr<WallClock>& ClockSlot() {
    static std::unique_ptr<WallClock> c;
    return c;
}
}  // namespace

Preferences& Prefs() {
    auto& p = PrefsSlot();
    if (!p) p = MakeMemoryPreferences();
    return *p;
}
void SetPrefs(std::unique_ptr<Preferences> prefs) { PrefsSlot() = std::move(prefs); }

WallClock& Clock() {
    auto& c = ClockSlot();
    if (!c) c = MakeSystemClock();
    return *c;
}
void SetClock(std::unique_ptr<WallClock> clock) { ClockSlot() = std::move(clock); }

RandomSource& Random() {
    static RandomSource r;
    return r;
}

}  // namespace engine
