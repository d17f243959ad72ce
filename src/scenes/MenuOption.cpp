/*
 * While the page is enabled, each switch has one handler that writes its new value to
 * BrinwickSettings; the switches read the settings only on enable.
 */
#include "scenes/MenuOption.h"

#include "app/BrinwickSettings.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Selectable.h"

void MenuOption::Register() {
    engine::RegisterComponent<MenuOption>("MenuOption")
        .Field("_bgmSwitch", &MenuOption::_bgmSwitch)
        .Field("_seSwitch", &MenuOption::_seSwitch);
}

void MenuOption::OnEnable() {
    if (_bgmSwitch) {
        // The stored value goes in silently and before the handler is added, so opening the page
        // never writes a setting.
        _bgmSwitch->SetIsOnWithoutNotify(BrinwickSettings::BGM());
        _bgmHandler = _bgmSwitch->onValueChanged.Add([this](bool on) { OnChangedBGM(on); });
    }
    if (_seSwitch) {
        _seSwitch->SetIsOnWithoutNotify(BrinwickSettings::SE());
        _seHandler = _seSwitch->onValueChanged.Add([this](bool on) { OnChangedSE(on); });
    }
}

// Every enable adds handlers, so they must come off here or one flip would call several. The reset
// ids make a repeated disable harmless.
void MenuOption::OnDisable() {
    if (_bgmSwitch && _bgmHandler) _bgmSwitch->onValueChanged.Remove(*_bgmHandler);
    if (_seSwitch && _seHandler) _seSwitch->onValueChanged.Remove(*_seHandler);
    _bgmHandler.reset();
    _seHandler.reset();
}

void MenuOption::OnChangedBGM(bool value) {
    BrinwickSettings::SetBGM(value);
}

void MenuOption::OnChangedSE(bool value) {
    BrinwickSettings::SetSE(value);
}
