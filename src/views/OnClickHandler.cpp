/*
 * Turns pointer, mouse and drag callbacks into clicks by way of a small state machine. Press
 * applies the effect and enters DOWN; from there Release clicks, HoldRepeat moves on to the LONG
 * states and clicks repeatedly, and a drag leads through DRAG to SCROLL. EndRepeat is the common
 * way back to NONE. Controls with OnDown set click inside Press and stay at NONE, so their effect
 * is tracked by EffectOn alone. Active back buttons also share a static list of raw pointers,
 * which each handler must leave when disabled or destroyed.
 */
#include "views/OnClickHandler.h"

#include <algorithm>

#include "app/BrinwickEvent.h"
#include "app/BrinwickTime.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

using engine::GameObject;
using engine::ui::PointerEventData;

std::string_view ToName(OnClickHandler::EFFECT e) {
    switch (e) {
        case OnClickHandler::EFFECT::NONE:
            return "NONE";
        case OnClickHandler::EFFECT::DOWN:
            return "DOWN";
        case OnClickHandler::EFFECT::SHRINK:
            return "SHRINK";
        case OnClickHandler::EFFECT::BOUNCE:
            return "BOUNCE";
        case OnClickHandler::EFFECT::GRAY:
            return "GRAY";
    }
    return {};
}

std::string_view ToName(OnClickHandler::STATE s) {
    switch (s) {
        case OnClickHandler::STATE::NONE:
            return "NONE";
        case OnClickHandler::STATE::DOWN:
            return "DOWN";
        case OnClickHandler::STATE::DRAG:
            return "DRAG";
        case OnClickHandler::STATE::LONGTAP:
            return "LONGTAP";
        case OnClickHandler::STATE::LONGDRAG:
            return "LONGDRAG";
        case OnClickHandler::STATE::SCROLL:
            return "SCROLL";
    }
    return {};
}

void OnClickHandler::Register() {
    // The counts equal the number of enumerators; a new enumerator needs a higher count here and a
    // case in ToName.
    engine::RegisterEnumByToName<EFFECT>("OnClickHandler.EFFECT", 5);
    engine::RegisterEnumByToName<STATE>("OnClickHandler.STATE", 6);
    engine::RegisterComponent<OnClickHandler>("OnClickHandler")
        .Field("RepeatWait", &OnClickHandler::RepeatWait)
        .Field("Effect", &OnClickHandler::Effect)
        .Field("OnDown", &OnClickHandler::OnDown)
        .Field("OnEnter", &OnClickHandler::OnEnter)
        .Field("IsBack", &OnClickHandler::IsBack)
        .Field("Scroll", &OnClickHandler::Scroll);
}

OnClickHandler::~OnClickHandler() {
    LeaveBackList();
}

// Does nothing when the handler is not listed, so OnDisable and the destructor can both call it.
void OnClickHandler::LeaveBackList() {
    auto it = std::find(BackButtonList.begin(), BackButtonList.end(), this);
    if (it != BackButtonList.end()) BackButtonList.erase(it);
}

void OnClickHandler::Awake() {
    IsUI = gameObject().GetComponentInChildren<engine::ui::Graphic>(true) != nullptr;
}

void OnClickHandler::Start() {
    // Worked out again after Awake, so that a graphic added in between counts. A Scroll set in the
    // scene is kept; the search upwards only fills an empty one.
    IsUI = gameObject().GetComponentInChildren<engine::ui::Graphic>(true) != nullptr;
    if (IsUI && !Scroll) Scroll = gameObject().GetComponentInParent<engine::ui::ScrollRect>();
    // World sprites are hit by their collider or, without one, by their sprite's bounds, so they
    // need no physics body of their own to be tappable.
}

void OnClickHandler::OnEnable() {
    // IsBack is read only at this moment; changing it on an active object has no effect on the
    // list until the next activation.
    if (IsBack) BackButtonList.push_back(this);
}

void OnClickHandler::OnDisable() {
    LeaveBackList();
    // A press cut off by deactivation must not leave the effect applied or the repeat waiting.
    EndRepeat();
    // EndRepeat returns at once when State is NONE, which is where an OnDown press stays, so that
    // effect is undone here.
    if (EffectOn) ApplyEffect(false);
}

bool OnClickHandler::IsEnable() {
    if (!gameObject().activeInHierarchy()) return false;
    if (!IsUI) return true;
    auto* button = GetComponent<engine::ui::Button>();
    if (!button) return true;
    return button->enabled() && button->interactable;
}

void OnClickHandler::Click() {
    // Read once before the event, so the reported value and the decision to send agree even if a
    // listener changes the button.
    const bool enable = IsEnable();
    Brinwick::Event::OnUserAction.Raise("Tap", &gameObject(), enable ? "True" : "False");
    if (enable) SendMessageUpwards("OnClick", &gameObject());
}

// True means that a back button was listed, not that "OnClick" was sent: a disabled one at the
// front still takes the key press.
bool OnClickHandler::OnBackPressed() {
    if (BackButtonList.empty()) return false;
    BackButtonList.front()->Click();
    return true;
}

// DOWN, SHRINK and BOUNCE change the current value relatively, so each call with true needs
// exactly one with false. A y of 100 goes to 95 and back to 100, while two presses in a row would
// leave a scale of 1 at 0.9025. GRAY sets fixed colours and needs a Button.
void OnClickHandler::ApplyEffect(bool on) {
    auto& t = transform();
    switch (Effect) {
        case EFFECT::NONE:
            break;
        case EFFECT::DOWN:
            t.anchoredPosition.y += on ? -kDownOffset : kDownOffset;
            break;
        case EFFECT::SHRINK:
            t.localScale = on ? t.localScale * kShrink : t.localScale * (1 / kShrink);
            break;
        case EFFECT::BOUNCE:
            t.localScale = on ? t.localScale * kBounce : t.localScale * (1 / kBounce);
            break;
        case EFFECT::GRAY:
            if (auto* button = GetComponent<engine::ui::Button>()) {
                engine::ui::Graphic* g =
                    button->targetGraphic ? button->targetGraphic : GetComponent<engine::ui::Graphic>();
                if (g) g->color = on ? engine::Color{0.85f, 0.85f, 0.85f, 1} : engine::Color{1, 1, 1, 1};
            }
            break;
    }
    // Set even when Effect is NONE: it marks a press in progress, not a visible change.
    EffectOn = on;
}

void OnClickHandler::EndRepeat() {
    if (State == STATE::NONE) return;
    if (EffectOn) ApplyEffect(false);
    _repeat.Stop();
    State = STATE::NONE;
}

// With RepeatWait 0.1, clicks follow waits of 0.5, 0.1, 0.1 and so on. The loop tests State before
// each wait but not after it, so EndRepeat must stop the task as well as reset State, or one more
// click could follow the release.
engine::Task OnClickHandler::HoldRepeat() {
    co_await Brinwick::Time::Wait(kHoldSeconds);
    if (State == STATE::DOWN) State = STATE::LONGTAP;
    if (State == STATE::DRAG) State = STATE::LONGDRAG;
    Click();
    while (State == STATE::LONGTAP || State == STATE::LONGDRAG) {
        co_await Brinwick::Time::Wait(RepeatWait);
        Click();
    }
}

void OnClickHandler::Press() {
    if (!IsEnable()) return;
    if (EffectOn) {
        EndRepeat();
        // A press that ended without a state (click on press) must not stack its effect.
        if (EffectOn) ApplyEffect(false);
    }
    // Applied before the OnDown click, so that if the click deactivates the object, OnDisable
    // finds the effect and removes it.
    ApplyEffect(true);
    if (OnDown) {
        Click();
        return;
    }
    State = STATE::DOWN;
    // With a negative RepeatWait no task runs, so the press cannot become a long tap and clicks
    // only on release.
    if (RepeatWait >= 0) _repeat = StartTask(HoldRepeat());
}

void OnClickHandler::Release() {
    if (OnDown) {
        // A click-on-press control has no state to end its press, so the effect is undone here.
        if (EffectOn) ApplyEffect(false);
        return;
    }
    if (State == STATE::DOWN) {
        // Clicks while still in DOWN. If the click deactivates the object, OnDisable has already
        // ended the press and the EndRepeat below does nothing.
        Click();
        EndRepeat();
    } else if (State == STATE::LONGTAP) {
        // No click here, because the hold has already clicked at least once.
        EndRepeat();
    }
}

void OnClickHandler::Cancel() {
    if (OnDown) {
        // A control keeps its effect when the pointer leaves and loses it in Release. A world
        // sprite gets no Release when the mouse goes up elsewhere, so it is undone here.
        if (EffectOn && !IsUI) ApplyEffect(false);
        return;
    }
    // Relies on the enum's order: 1 to 4 are cancelled, while SCROLL (5) is left out so that
    // scrolling goes on after the pointer leaves the control.
    if (State >= STATE::DOWN && State <= STATE::LONGDRAG) EndRepeat();
}

void OnClickHandler::OnPointerDown(PointerEventData&) {
    Press();
}
void OnClickHandler::OnPointerUp(PointerEventData&) {
    Release();
}
void OnClickHandler::OnPointerExit(PointerEventData&) {
    Cancel();
}

void OnClickHandler::OnPointerEnter(PointerEventData&) {
    if (OnEnter) Click();
}

void OnClickHandler::OnBeginDrag(PointerEventData& e) {
    if (OnDown) return;
    // NONE is accepted too, since Cancel may have ended the press before the drag begins.
    if (State == STATE::NONE || State == STATE::DOWN) {
        State = STATE::DRAG;
        if (Scroll) {
            Scroll->StopMovement();
            Scroll->OnBeginDrag(e);
        }
    } else if (State == STATE::LONGTAP) {
        // A drag during a hold is not passed to the scroll view; the repeat simply goes on.
        State = STATE::LONGDRAG;
    }
}

void OnClickHandler::OnDrag(PointerEventData& e) {
    if (!OnDown && State == STATE::DRAG) {
        // The first movement drops the press effect and the pending hold. EndRepeat resets State
        // to NONE, so SCROLL must be set after it.
        EndRepeat();
        State = STATE::SCROLL;
    }
    if (State == STATE::SCROLL && Scroll) Scroll->OnDrag(e);
}

// Compares names, not objects, so a hit on another object of the same name counts as well. A fresh
// raycast is tried first, then the event's hovered list.
bool OnClickHandler::UnderPointer(const PointerEventData& e) const {
    const std::string& own = gameObject().name();
    for (auto& hit : engine::ui::UiSystem::RaycastAll(e.position))
        if (hit.object && hit.object->name() == own) return true;
    for (GameObject* g : e.hovered)
        if (g && g->name() == own) return true;
    return false;
}

void OnClickHandler::OnEndDrag(PointerEventData& e) {
    // Without a scroll view, a drag that ends over the object still counts as a tap; with one, the
    // drag belongs to the scroll view and never clicks.
    if (State == STATE::DRAG || State == STATE::SCROLL) {
        if (Scroll)
            Scroll->OnEndDrag(e);
        else if (UnderPointer(e))
            Click();
        // The gesture is over either way; a drag handed to the scroll view must not leave the
        // press effect or the state behind.
        EndRepeat();
    } else if (State == STATE::LONGDRAG) {
        EndRepeat();
    }
}
