#include "scenes/LanguageToggle.h"

#include "app/BrinwickSettings.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Selectable.h"

void LanguageToggle::Awake() {
    _toggle = GetComponent<engine::ui::Toggle>();
    if (!_toggle) return;
    _handler = _toggle->onValueChanged.Add([this](bool on) { OnValueChanged(on); });
}

void LanguageToggle::Start() {
    // After the toggle and its group have settled: on exactly for the language that is set.
    if (_toggle) _toggle->SetIsOnWithoutNotify(BrinwickSettings::言語() == gameObject().name());
}

void LanguageToggle::OnDestroy() {
    // The toggle goes with its object; only a toggle that stays needs the handler taken off.
    if (_toggle && _handler && !gameObject().IsDestroyed() && !_toggle->IsDestroyed())
        _toggle->onValueChanged.Remove(*_handler);
    _handler.reset();
}

void LanguageToggle::OnValueChanged(bool on) {
    if (on && BrinwickSettings::言語() != gameObject().name()) BrinwickSettings::Set言語(gameObject().name());
}

void LanguageToggle::Register() {
    engine::RegisterComponent<LanguageToggle>("LanguageToggle");
}
