/*
 * Fits the scaler of a canvas to the device's aspect ratio by choosing its reference resolution
 * and the side it matches, and leaves the scaler alone when the screen has no size.
 */
#include "views/ScreenMatch.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "views/DeviceScreen.h"

void ScreenMatch::Register() {
    engine::RegisterComponent<ScreenMatch>("ScreenMatch")
        .Field("_limited", &ScreenMatch::_limited)
        .Field("_maxScreen", &ScreenMatch::_maxScreen)
        .Field("_expectedScreen", &ScreenMatch::_expectedScreen);
}

void ScreenMatch::UpdateScreen() {
    auto* scaler = GetComponent<engine::ui::CanvasScaler>();
    if (!scaler) return;
    const engine::Vec2 screen = DeviceScreen::Size();
    if (screen.x <= 0 || screen.y <= 0 || _expectedScreen.y <= 0 || _maxScreen.y <= 0) return;
    const float a = screen.x / screen.y;
    const bool wide = a > _expectedScreen.x / _expectedScreen.y;
    // With the defaults the range is 1920/1500 = 1.28 to 2500/1080 = 2.31: a 2400x1080 screen
    // (2.22) is wide and gets match 1, a 1024x768 one (1.33) gets 0.
    if (_expectedScreen.x / _maxScreen.y <= a && a <= _maxScreen.x / _expectedScreen.y) {
        scaler->referenceResolution = _expectedScreen;
        scaler->matchWidthOrHeight = wide ? 1.0f : 0.0f;
    } else if (wide || !_limited) {
        scaler->referenceResolution = _maxScreen;
        scaler->matchWidthOrHeight = wide ? 0.0f : 1.0f;
    } else {
        scaler->referenceResolution = _expectedScreen;
        scaler->matchWidthOrHeight = 0.0f;
    }
}
