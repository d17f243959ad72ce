#pragma once
// Pointer events. The UI system turns the device's mouse and touch input into pointer events for
// the topmost thing under the pointer (see UiSystem.h for the order). A component receives an
// event by inheriting the matching interface; the event goes to the first object from the hit
// upward that has an active, enabled receiver.
//
//   down  → OnPointerDown (else the click receiver becomes the pressed object), OnInitializePotentialDrag
//   move  → beyond the drag threshold: OnBeginDrag, then OnDrag each move; a drag that starts on a
//           receiver other than the pressed one releases the press (OnPointerUp, no click)
//   up    → OnPointerUp on the pressed object, OnPointerClick when released over it, OnEndDrag
//
// World sprites (hit by their 2D collider or their bounds) receive the mouse messages instead:
// OnMouseDown, OnMouseDrag, then OnMouseUpAsButton (released over the same object) and OnMouseUp.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/InputEvent.h"

namespace engine::ui {

class Camera;

struct PointerEventData {
    int pointerId = 0;
    PointerType pointerType = PointerType::Mouse;
    int button = 1;
    Vec2 position;       // screen: design units, y up
    Vec2 delta;          // since the last event of this pointer
    Vec2 pressPosition;
    Vec2 scrollDelta;    // wheel steps, y > 0 away from the user
    GameObject* pointerEnter = nullptr;    // the object entered last
    GameObject* pointerPress = nullptr;    // receiver of the press
    GameObject* rawPointerPress = nullptr; // what was hit on press
    GameObject* pointerDrag = nullptr;     // receiver of the drag
    GameObject* pointerCurrentRaycast = nullptr;  // what is under the pointer now
    Camera* pressEventCamera = nullptr;    // the camera of a camera-mode canvas hit on press
    std::vector<GameObject*> hovered;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool used = false;
    void Use() { used = true; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// World sprites: the mouse messages (touch arrives the same way).
class IMouseHandler {
public:
    virtual ~IMouseHandler() = default;
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUpAsButton() {}
    virtual void OnMouseUp() {}
};

// The scene's event-system settings; without one, the defaults hold.
class EventSystem : public ComponentT<EventSystem> {
public:
    int pixelDragThreshold = 10;  // window pixels

    // The enabled one on an active object, or null.
    static EventSystem* current();
    // The object with keyboard focus (a text input), or null.
    static GameObject* currentSelectedGameObject();
    static void SetSelectedGameObject(GameObject* object);

    EventSystem() = default;
    EventSystem(const EventSystem&) = default;
    ~EventSystem() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Components that take keyboard focus (text inputs) implement this.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // Keys and text while selected.
    virtual void OnKey(const InputEvent& /*keyDown*/) {}
    virtual void OnText(std::string_view /*utf8*/) {}
    virtual void OnComposition(std::string_view /*utf8*/, int /*cursor*/) {}
};

// Finds receivers the way the event system does.
template <class T>
T* FindHandlerOn(const GameObject& g) {
    for (auto& c : g.components())
        if (!c->IsDestroyed() && c->isActiveAndEnabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T>
GameObject* GetEventHandler(GameObject* from) {
    for (GameObject* g = from; g; g = g->parent())
        if (FindHandlerOn<T>(*g)) return g;
    return nullptr;
}
// Calls f on every receiver of T on `g`; true when there was one.
template <class T, class F>
bool Execute(GameObject* g, F&& f) {
    if (!g || !g->activeInHierarchy()) return false;
    bool any = false;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < g->components().size(); ++i) {
        Component* c = g->components()[i].get();
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) {
            any = true;
            f(*t);
        }
    }
    return any;
}
// Execute on the first object from `from` upward that has a receiver; that object, or null.
template <class T, class F>
GameObject* ExecuteHierarchy(GameObject* from, F&& f) {
    GameObject* g = GetEventHandler<T>(from);
    if (g) Execute<T>(g, f);
    return g;
}

}  // namespace engine::ui
