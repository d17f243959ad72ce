/*
 * Declares controls that share one tint mechanism: Selectable tracks the pointer and shows its
 * state, and Button and Toggle add a click reaction on top. Toggle and ToggleGroup refer to each
 * other through plain pointers and are friends, so the group can change a member's flag directly.
 * Toggles register themselves; the group does not search for them.
 */
#pragma once
// Controls: Selectable (interactable flag and colour-tint transition), Button, Toggle and ToggleGroup.
#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

void RegisterUiComponents();

// One tint for each SelectionState. The multiplier scales all four channels, alpha included, and
// each result is capped at 1.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // seconds of unscaled time
    bool operator==(const ColorBlock&) const = default;
};

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Graphic* targetGraphic = nullptr;  // the graphic on the same object when not set

    Selectable() = default;
    Selectable(const Selectable& o);

    // Own flag and every canvas group above (up to one that ignores its parents) allow input.
    bool IsInteractable() const;
    // Changes the flag only; the tint follows in the next Update.
    void SetInteractable(bool on) { interactable = on; }
    SelectionState currentState() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    // Shows the current state if it is not on display yet; instant skips the fade.
    void Transit(bool instant);
    bool _pointerDown = false, _pointerInside = false;

private:
    SelectionState _shown = SelectionState::Normal;
    // False until a state has been shown since the last enable, which makes the first Transit
    // apply its colour in any case.
    bool _hasShown = false;
};

class Button : public ComponentT<Button, Selectable>, public IPointerClickHandler {
public:
    NotificationList<> onClick;

    Button() = default;
    Button(const Button& o) : ComponentT(o) {}  // listeners stay with the original
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public ComponentT<Toggle, Selectable>, public IPointerClickHandler {
public:
    Graphic* graphic = nullptr;  // the check mark, shown while on
    ToggleGroup* group = nullptr;
    NotificationList<bool> onValueChanged;

    Toggle() = default;
    // The copy takes over the group pointer and the on state but not the listeners, and it is not
    // a member of the group until it joins by itself.
    Toggle(const Toggle& o) : ComponentT(o), graphic(o.graphic), group(o.group), _isOn(o._isOn) {}

    bool isOn() const { return _isOn; }
    // May leave the toggle on when its group does not allow the last one to be switched off.
    void SetIsOn(bool on);  // notifies when it changes
    void SetIsOnWithoutNotify(bool on);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    friend class ToggleGroup;
    void JoinGroup();
    friend void RegisterUiComponents();
    void Set(bool on, bool notify);
    void ShowGraphic(bool instant);
    // Starts on, so a toggle built in code that should begin off has to be switched off
    // explicitly.
    bool _isOn = true;
};

class ToggleGroup : public ComponentT<ToggleGroup> {
public:
    // When false, the last toggle that is on refuses to go off; the group does not switch one on
    // by itself.
    bool allowSwitchOff = false;

    // Expects t to be on already and switches off the other members; notify decides whether their
    // listeners hear of it.
    void NotifyToggleOn(Toggle& t, bool notify = true);
    bool AnyTogglesOn() const;
    void Register(Toggle& t);
    void Unregister(Toggle& t);

    ToggleGroup() = default;
    // The copy starts with no members, since the registered toggles belong to the source group.
    ToggleGroup(const ToggleGroup& o) : ComponentT(o), allowSwitchOff(o.allowSwitchOff) {}

private:
    friend class Toggle;
    // Not owned. Toggles take themselves out in OnDisable.
    std::vector<Toggle*> _toggles;
};

}  // namespace engine::ui
