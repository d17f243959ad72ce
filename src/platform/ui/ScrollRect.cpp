/*
 * Moves a content rectangle inside a view rectangle in answer to drags, wheel steps and leftover
 * velocity, and reports where it ended as a normalized position. The maths works on _viewBounds
 * and _contentBounds, both in the viewport's local space; UpdateBounds refreshes them, and it has
 * to run before CalculateOffset or the normalized formulas read them. The pointer handlers place
 * the content at once, while LateUpdate does what needs time: springing back, coasting, measuring
 * the drag's velocity and raising onValueChanged.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {

namespace {

// Axis 0 is x and any other value is y, which lets the loops below run the same code for both
// directions.
float& Ax(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float Min(const Rect& r, int a) { return a == 0 ? r.x : r.y; }
float Max(const Rect& r, int a) { return a == 0 ? r.x + r.width : r.y + r.height; }
float Size(const Rect& r, int a) { return a == 0 ? r.width : r.height; }

// Shrinks a distance past the edge so that it approaches viewSize without reaching it, keeping the
// sign. For over 100 and viewSize 500: 100 * 0.55 / 500 = 0.11, 1 - 1 / 1.11 = 0.099, and times
// 500 that gives about 49.5.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::abs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target (the usual SmoothDamp).
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
    // The floor keeps the division below finite when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). Going from 0 to 10 with vel 0, smoothTime 0.1 and dt 0.02: x is 0.4, e
    // 0.67 and temp -4, so out is about 0.62 and vel about 53.6.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float to = target;
    float temp = (vel + omega * change) * dt;
    vel = (vel - omega * temp) * e;
    float out = target + (change + temp) * e;
    // A step that would pass the target lands on it with zero velocity, so the spring does not
    // swing out on the other side.
    if ((to - current > 0) == (out > to)) {
        out = to;
        vel = dt > 0 ? (out - to) / dt : 0;
    }
    return out;
}

}  // namespace

// Copies the settings only: listeners, velocity, drag state and the remembered bounds start at
// their defaults.
ScrollRect::ScrollRect(const ScrollRect& o)
    : ComponentT(o), content(o.content), viewport(o.viewport), horizontal(o.horizontal), vertical(o.vertical),
      movementType(o.movementType), elasticity(o.elasticity), inertia(o.inertia),
      decelerationRate(o.decelerationRate), scrollSensitivity(o.scrollSensitivity) {}

void ScrollRect::UpdateBounds() {
    _viewBounds = viewRect().rect();
    if (!content) {
        _contentBounds = {};
        return;
    }
    // The content's corners in the viewport's space.
    Affine2 m = viewRect().localToWorld().Inverse() * content->localToWorld();
    Rect r = content->rect();
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                 m.Apply({r.x + r.width, r.y + r.height})};
    // The box around all four corners stays upright even when the content is rotated against the
    // viewport.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    Rect b{x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view behaves as if it filled it, placed by its pivot.
    Vec2 pivot = content->pivot;
    for (int a = 0; a < 2; ++a) {
        float excess = Size(_viewBounds, a) - Size(b, a);
        if (excess > 0) {
            // With a view of 400, content from 0 to 100 and pivot 0, excess is 300 and centre 50 +
            // 150 = 200, so the box becomes 0 to 400 and the edge at the pivot stays put.
            float centre = Min(b, a) + Size(b, a) / 2 - excess * (Ax(pivot, a) - 0.5f);
            float size = Size(_viewBounds, a);
            if (a == 0)
                b.x = centre - size / 2, b.width = size;
            else
                b.y = centre - size / 2, b.height = size;
        }
    }
    _contentBounds = b;
}

// Returns the correction that closes a gap between content and view edges once the content has
// moved by delta; zero means no gap. A view from 0 to 400 and content from 30 to 1030 give x =
// -30.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    if (horizontal) {
        float mn = Min(_contentBounds, 0) + delta.x, mx = Max(_contentBounds, 0) + delta.x;
        float maxOffset = Max(_viewBounds, 0) - mx, minOffset = Min(_viewBounds, 0) - mn;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        // The vertical axis tests the top edge first, where the horizontal one tests the left.
        float mn = Min(_contentBounds, 1) + delta.y, mx = Max(_contentBounds, 1) + delta.y;
        float maxOffset = Max(_viewBounds, 1) - mx, minOffset = Min(_viewBounds, 1) - mn;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    if (!content) return;
    // A locked axis keeps its present coordinate, whatever the caller passes.
    if (!horizontal) p.x = content->anchoredPosition.x;
    if (!vertical) p.y = content->anchoredPosition.y;
    if (p == content->anchoredPosition) return;
    content->anchoredPosition = p;
    UpdateBounds();
}

bool ScrollRect::LocalCursor(Vec2 screen, Vec2& out) const {
    auto p = UiSystem::ScreenPointToLocal(viewRect().gameObject(), screen);
    if (!p) return false;
    out = *p;
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != 1) return;
    // A press stops coasting content even if no drag follows.
    _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 1 || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    if (!LocalCursor(e.position, _pointerStart)) return;
    // OnDrag measures from this pair of start points instead of adding up steps, so the content
    // follows the pointer back exactly after an overshoot.
    _contentStart = content->anchoredPosition;
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging || e.button != 1 || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!LocalCursor(e.position, local)) return;
    UpdateBounds();
    Vec2 position = _contentStart + (local - _pointerStart);
    Vec2 offset = CalculateOffset(position - content->anchoredPosition);
    // Adding the offset puts the content on the edge; the elastic case then lets it out again by
    // the damped part of the overshoot.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, _viewBounds.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, _viewBounds.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != 1) return;
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    // Wheel away from the user shows what is above: the content moves down.
    Vec2 delta{e.scrollDelta.x, -e.scrollDelta.y};
    // With a single free axis the stronger wheel direction drives it, so a sideways wheel still
    // scrolls a vertical list: a delta of (5, -1) becomes (0, 5).
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // Makes the spring in the next LateUpdate three times slower, so that it does not fight the
    // wheel.
    _scrolling = true;
    Vec2 position = content->anchoredPosition + delta * scrollSensitivity;
    // Only Clamped is corrected here; Elastic may pass the edge and is pulled back in LateUpdate.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnDisable() {
    _dragging = false;
    _scrolling = false;
    _velocity = {};
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    UpdateBounds();
    float dt = float(Time::unscaledDeltaTime());
    Vec2 offset = CalculateOffset({});
    if (!_dragging && dt > 0 && (offset != Vec2{} || _velocity != Vec2{})) {
        Vec2 position = content->anchoredPosition;
        for (int a = 0; a < 2; ++a) {
            float& v = Ax(_velocity, a);
            if (movementType == MovementType::Elastic && Ax(offset, a) != 0) {
                float speed = v;
                // The spring starts from the coasting velocity, so a fling can run past the edge
                // before it returns.
                float smooth = _scrolling ? elasticity * 3 : elasticity;
                float cur = Ax(content->anchoredPosition, a);
                Ax(position, a) = SmoothDamp(cur, cur + Ax(offset, a), speed, smooth, dt);
                // Speeds below one unit per second are cut to zero, otherwise the decay would go
                // on without end.
                if (std::abs(speed) < 1) speed = 0;
                v = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to about 367 after half a second, in one step or many.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1) v = 0;
                Ax(position, a) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // The offset is computed again because the earlier one belonged to the position before
            // this frame's movement.
            offset = CalculateOffset(position - content->anchoredPosition);
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Must run before _prevPosition is refreshed below. Moving 10 units in 0.02 s gives fresh =
    // 500, and a blend of 0.2 takes the velocity from 0 to 100, which smooths uneven pointer
    // steps.
    if (_dragging && inertia && dt > 0) {
        Vec2 fresh = (content->anchoredPosition - _prevPosition) * (1 / dt);
        _velocity = Lerp(_velocity, fresh, std::min(1.0f, dt * 10));
    }
    if (_viewBounds != _prevViewBounds || _contentBounds != _prevContentBounds ||
        content->anchoredPosition != _prevPosition) {
        // The new values are stored before raising, so a move made by a listener counts as a
        // change in the next LateUpdate.
        _prevPosition = content->anchoredPosition;
        _prevViewBounds = _viewBounds;
        _prevContentBounds = _contentBounds;
        onValueChanged.Raise(normalizedPosition());
    }
    _scrolling = false;
}

Vec2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        // Content from -200 to 800 in a view from 0 to 400 hides 600, so the position is 200 / 600
        // = 0.33. When nothing is hidden the division is skipped and the answer is 0 or 1.
        float hidden = Size(_contentBounds, a) - Size(_viewBounds, a);
        if (hidden <= 0.001f)
            Ax(out, a) = Min(_viewBounds, a) > Min(_contentBounds, a) + 0.001f ? 1.0f : 0.0f;
        else
            Ax(out, a) = (Min(_viewBounds, a) - Min(_contentBounds, a)) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetNormalizedAxis(p.x, 0);
    SetNormalizedAxis(p.y, 1);
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
    if (!content) return;
    UpdateBounds();
    float hidden = Size(_contentBounds, axis) - Size(_viewBounds, axis);
    // The inverse of normalizedPosition: value 0.5 with 600 hidden wants the content's lower edge
    // at -300, so from -200 it shifts by -100. The value is not limited to 0..1.
    float wantMin = Min(_viewBounds, axis) - value * hidden;
    Vec2 pos = content->anchoredPosition;
    float target = Ax(pos, axis) + wantMin - Min(_contentBounds, axis);
    if (std::abs(Ax(pos, axis) - target) > 0.01f) {
        Ax(pos, axis) = target;
        content->anchoredPosition = pos;
        // Without this, leftover inertia would carry the content away from the requested place.
        Ax(_velocity, axis) = 0;
        UpdateBounds();
    }
}

}  // namespace engine::ui
