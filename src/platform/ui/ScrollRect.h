#pragma once
// A scroll view: the content moves inside the viewport under drags and the wheel, keeps moving
// with inertia after a release (decelerating on unscaled time) and springs back (Elastic) or
// stops at the edges (Clamped). Controls inside it pass their drags on (see OnClickHandler).
#include "platform/Math.h"
#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/ui/EventSystem.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public ComponentT<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // this object's rectangle when not set
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 40;     // units per wheel step
    NotificationList<Vec2> onValueChanged;  // the normalized position

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);

    Vec2 velocity() const { return _velocity; }
    void SetVelocity(Vec2 v) { _velocity = v; }
    void StopMovement() { _velocity = {}; }
    bool dragging() const { return _dragging; }

    // 0 at the left / bottom, 1 at the right / top.
    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }
    void SetContentAnchoredPosition(Vec2 p);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform& viewRect() const { return viewport ? *viewport : transform(); }
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetNormalizedAxis(float value, int axis);
    bool LocalCursor(Vec2 screen, Vec2& out) const;

    Rect _viewBounds, _contentBounds;  // in the viewport's local space
    Vec2 _velocity;
    Vec2 _pointerStart, _contentStart, _prevPosition;
    Rect _prevViewBounds, _prevContentBounds;
    bool _dragging = false, _scrolling = false;
};

}  // namespace engine::ui
