/*
 * Turns pointer events and interactable flags into a visible state, and builds buttons and grouped
 * toggles on that. Pointer handlers record flags and call Transit, which derives the state and
 * fades the target graphic when it differs from the one last shown; Update calls it too, so
 * changes made without an event are picked up. Toggles enter their group when enabled and leave it
 * when disabled, and switching one on makes the group switch the others off.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/UiInternal.h"

namespace engine::ui {

Selectable::Selectable(const Selectable& o)
    : Component(o), interactable(o.interactable), transition(o.transition), colors(o.colors),
      targetGraphic(o.targetGraphic) {}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // Walks from this object up to the root. Disabled groups are skipped, and one blocking group
    // is enough to refuse.
    for (const GameObject* g = &gameObject(); g; g = g->parent()) {
        bool ignoreParents = false;
        for (auto& c : g->components()) {
            auto* cg = c->IsDestroyed() ? nullptr : internal::FastCast<CanvasGroup>(c.get());
            if (!cg || !cg->enabled()) continue;
            if (!cg->interactable) return false;
            ignoreParents = ignoreParents || cg->ignoreParentGroups;
        }
        // Tested after all components of the object, so a second group on the same object can
        // still block.
        if (ignoreParents) break;
    }
    return true;
}

// The order is the priority: a held control stays Pressed after the pointer has left it, and
// Disabled overrides both.
SelectionState Selectable::currentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown) return SelectionState::Pressed;
    if (_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // OnDisable left the graphic white, so the tint has to be applied again even if the state
    // equals the last one shown.
    _hasShown = false;
    Transit(true);
}

void Selectable::OnDisable() {
    // Cleared so that the control does not come back pressed or highlighted from before it was
    // disabled.
    _pointerDown = _pointerInside = false;
    if (transition == Transition::ColorTint && targetGraphic && !targetGraphic->IsDestroyed())
        targetGraphic->CrossFadeColor(Color::White(), 0, true);
}

// A change of the flag or of a canvas group shows with the usual fade.
void Selectable::Update() { Transit(false); }

void Selectable::Transit(bool instant) {
    SelectionState s = currentState();
    // Update comes through here each frame; leaving early keeps it from restarting a running fade.
    if (_hasShown && s == _shown) return;
    _shown = s;
    _hasShown = true;
    if (transition != Transition::ColorTint || !targetGraphic || targetGraphic->IsDestroyed()) return;
    Color c = s == SelectionState::Disabled      ? colors.disabledColor
              : s == SelectionState::Pressed     ? colors.pressedColor
              : s == SelectionState::Highlighted ? colors.highlightedColor
                                                 : colors.normalColor;
    float m = colors.colorMultiplier;
    // Capped per channel: 0.78 with a multiplier of 2 would be 1.56 and becomes 1.
    c = {std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m)};
    targetGraphic->CrossFadeColor(c, instant ? 0 : colors.fadeDuration, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != 1) return;
    _pointerDown = true;
    Transit(false);
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != 1) return;
    _pointerDown = false;
    Transit(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    Transit(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    Transit(false);
}

// ---------------------------------------------------------------- Button

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 1 || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
}

// ---------------------------------------------------------------- Toggle

void Toggle::OnEnable() {
    Selectable::OnEnable();
    JoinGroup();
    // Switches the other members off without raising their listeners, as enabling is not a user's
    // choice.
    if (group && _isOn) group->NotifyToggleOn(*this, false);
    ShowGraphic(true);
}

// The group may be set after the toggle woke up (code-built screens).
void Toggle::JoinGroup() {
    if (group && !group->IsDestroyed() && isActiveAndEnabled()) group->Register(*this);
}

void Toggle::Start() { JoinGroup(); }

void Toggle::OnDisable() {
    // Leaving the group keeps a disabled toggle out of AnyTogglesOn and of the rule that one must
    // stay on.
    if (group) group->Unregister(*this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != 1 || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    // Joining here covers a group assigned after Start; Register ignores a toggle it already
    // holds.
    JoinGroup();
    if (_isOn == on) return;
    // In a group that must keep one on, the one that is on cannot switch off by itself.
    if (!on && group && isActiveAndEnabled() && !group->allowSwitchOff && group->AnyTogglesOn()) {
        bool othersOn = false;
        for (Toggle* t : group->_toggles)
            if (t != this && t->_isOn) othersOn = true;
        if (!othersOn) return;
    }
    // The flag is set first, then the others are switched off, and this toggle's own listeners run
    // last, when the group already shows its new state.
    _isOn = on;
    if (group && on && isActiveAndEnabled()) group->NotifyToggleOn(*this, notify);
    ShowGraphic(false);
    if (notify) onValueChanged.Raise(_isOn);
}

void Toggle::ShowGraphic(bool instant) {
    if (!graphic || graphic->IsDestroyed()) return;
    Color c = graphic->transitionTint;
    c.a = _isOn ? 1.0f : 0.0f;
    graphic->CrossFadeColor(c, instant ? 0 : 0.1f, true);
}

void ToggleGroup::Register(Toggle& t) {
    if (std::find(_toggles.begin(), _toggles.end(), &t) == _toggles.end()) _toggles.push_back(&t);
}
void ToggleGroup::Unregister(Toggle& t) {
    auto it = std::find(_toggles.begin(), _toggles.end(), &t);
    if (it != _toggles.end()) _toggles.erase(it);
}
bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(_toggles.begin(), _toggles.end(), [](Toggle* t) { return t->_isOn; });
}
void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    // Loops over a copy because a listener may register or unregister toggles, which would
    // invalidate iterators into _toggles.
    for (Toggle* t : std::vector<Toggle*>(_toggles))
        if (t != &on && t->_isOn) {
            t->_isOn = false;
            t->ShowGraphic(false);
            if (notify) t->onValueChanged.Raise(false);
        }
}

}  // namespace engine::ui
