/*
 * Turns the sizes that components ask for into child rectangles. CalcPass makes a group store its
 * needs in _totals, and a parent group reads them through LayoutUtility, because a group is itself
 * a layout element. SetPass then divides the group's real size among its children using those
 * totals, so CalculateLayoutInput must have run for the same axis before SetLayout. Both steps
 * fetch child sizes through ChildSizes, which keeps the totals and the placement in agreement.
 */
#include "platform/ui/Layout.h"

#include "platform/ui/UiInternal.h"

#include <algorithm>
#include <climits>

namespace engine::ui {

namespace {

bool On(const Component* c) { return c && !c->IsDestroyed() && c->enabled(); }

float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

enum class Which { Min, Preferred, Flexible };

// The highest-priority non-negative answer among the object's layout elements (largest on a tie).
float LayoutProperty(const RectTransform& rect, int axis, Which which, float fallback) {
    float value = fallback;
    int best = INT_MIN;
    for (auto& c : rect.gameObject().components()) {
        if (!On(c.get())) continue;
        auto* e = internal::FastCast<ILayoutElement>(c.get());
        if (!e) continue;
        int prio = e->layoutPriority();
        if (prio < best) continue;
        LayoutSizes s = e->LayoutInput(axis);
        float v = which == Which::Min ? s.min : which == Which::Preferred ? s.preferred : s.flexible;
        // Skipped before best is raised, so a high-priority element without an opinion hides
        // nothing. With priority 1 answering -1 and priority 0 answering 40, the result is 40; if
        // priority 1 answers 25, the result is 25.
        if (v < 0) continue;
        if (prio > best) {
            value = v;
            best = prio;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& r, int axis) { return LayoutProperty(r, axis, Which::Min, 0); }
float LayoutUtility::GetPreferredSize(const RectTransform& r, int axis) {
    // Preferred is never below the minimum: a minimum of 50 with a preferred of 30 gives 50.
    return std::max(GetMinSize(r, axis), LayoutProperty(r, axis, Which::Preferred, 0));
}
float LayoutUtility::GetFlexibleSize(const RectTransform& r, int axis) {
    return LayoutProperty(r, axis, Which::Flexible, 0);
}

LayoutSizes LayoutElement::LayoutInput(int axis) {
    if (ignoreLayout) return {};
    return axis == 0 ? LayoutSizes{minWidth, preferredWidth, flexibleWidth}
                     : LayoutSizes{minHeight, preferredHeight, flexibleHeight};
}

// ---------------------------------------------------------------- LayoutGroup

std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> out;
    for (auto& ch : gameObject().children()) {
        if (!ch->activeSelf() || ch->IsDestroyed()) continue;
        bool ignored = false;
        for (auto& c : ch->components())
            if (On(c.get()))
                if (auto* le = internal::FastCast<LayoutElement>(c.get()); le && le->ignoreLayout) ignored = true;
        if (!ignored) out.push_back(&ch->transform());
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The enum runs in rows of three, so the remainder is the column and the quotient the row.
    // MiddleRight is 5, giving 1.0 horizontally and 0.5 vertically.
    int a = int(childAlignment);
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

// Places a block by its share of the leftover space. With size 200, padding 10 on both sides,
// content 80 and centre alignment, the start is 10 + (200 - 100) * 0.5 = 60. Content that is too
// large makes the leftover negative and overflows according to the alignment.
float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    float required = requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Axis(transform().size(), axis);
    return (axis == 0 ? padding.left : padding.top) + (available - required) * AlignmentOnAxis(axis);
}

// Positions are measured from the parent's top-left corner, growing right and down.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale) {
    // With both anchors on one point, sizeDelta is the size itself and anchoredPosition is the
    // pivot's offset from the parent's top-left corner.
    child.anchorMin = child.anchorMax = {0, 1};
    Axis(child.sizeDelta, axis) = size;
    float p = Axis(child.pivot, axis);
    // Vertical positions are negated because y points up: pos 10, size 40, pivot 0.5 and scale 1
    // give -30.
    Axis(child.anchoredPosition, axis) = axis == 0 ? pos + size * p * scale : -pos - size * (1 - p) * scale;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float scale) {
    SetChildAlongAxis(child, axis, pos, Axis(child.sizeDelta, axis), scale);
}

// ---------------------------------------------------------------- horizontal / vertical

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, bool control, bool forceExpand,
                                                 float& min, float& pref, float& flex) const {
    // A child the group does not control asks for exactly its current size.
    if (!control) {
        min = pref = Axis(child.sizeDelta, axis);
        flex = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        pref = LayoutUtility::GetPreferredSize(child, axis);
        flex = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their slot may grow while their own size stays.
    if (forceExpand) flex = std::max(flex, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) {
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True when the axis crosses the stacking direction: width in a vertical group, height in a
    // horizontal one.
    const bool across = _vertical != (axis == 1);
    float tMin = pad, tPref = pad, tFlex = 0;
    auto children = RectChildren();
    for (RectTransform* ch : children) {
        float mn, pr, fl;
        ChildSizes(*ch, axis, control, expand, mn, pr, fl);
        if (useScale) {
            float s = axis == 0 ? ch->localScale.x : ch->localScale.y;
            mn *= s, pr *= s, fl *= s;
        }
        if (across) {
            // Across, the largest child decides; along the stack, sizes and spacing add up.
            tMin = std::max(mn + pad, tMin);
            tPref = std::max(pr + pad, tPref);
            tFlex = std::max(fl, tFlex);
        } else {
            tMin += mn + spacing;
            tPref += pr + spacing;
            tFlex += fl;
        }
    }
    // The loop added one spacing too many. Three children of 50 with spacing 10 and padding 20
    // come to 20 + 180 - 10 = 190. An empty group keeps just its padding.
    if (!across && !children.empty()) tMin -= spacing, tPref -= spacing;
    tPref = std::max(tMin, tPref);
    _totals[axis] = {tMin, tPref, tFlex};
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    const float size = Axis(transform().size(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float align = AlignmentOnAxis(axis);
    const bool across = _vertical != (axis == 1);
    auto children = RectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    auto scaleOf = [&](RectTransform& ch) {
        return useScale ? (axis == 0 ? ch.localScale.x : ch.localScale.y) : 1.0f;
    };
    if (across) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* ch : children) {
            float mn, pr, fl;
            ChildSizes(*ch, axis, control, expand, mn, pr, fl);
            float s = scaleOf(*ch);
            // A flexible child fills the inner space, others stop at their preferred size, and
            // none goes below its minimum. With inner 180, minimum 20 and preferred 60, the result
            // is 180 if flexible and 60 if not. The inner max calls keep the upper bound from
            // falling below the lower, as std::clamp requires.
            float required = std::clamp(inner, mn, fl > 0 ? std::max(mn, size) : std::max(mn, pr));
            float start = StartOffset(axis, required * s);
            // An uncontrolled child keeps its size and is aligned within the slot: 60 wide in a
            // slot of 180, centred, it moves by 60.
            if (control)
                SetChildAlongAxis(*ch, axis, start, required, s);
            else
                SetChildAlongAxis(*ch, axis, start + (required - Axis(ch->sizeDelta, axis)) * align, s);
        }
        return;
    }
    const LayoutSizes& t = _totals[axis];
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMul = 0;
    float surplus = size - t.preferred;
    if (surplus > 0) {
        // Without flexible children the whole block is aligned; otherwise the surplus is shared by
        // weight. A surplus of 90 over a total of 3 gives 30 per unit, so a child with flexible 2
        // gains 60. StartOffset adds padding itself, hence the subtraction.
        if (t.flexible == 0)
            pos = StartOffset(axis, t.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else if (t.flexible > 0)
            flexMul = surplus / t.flexible;
    }
    float minMaxLerp = 0;
    // Below the preferred total, children shrink together towards their minimums: minimum 100,
    // preferred 200 and size 150 give 0.5. Under the minimum total they stop shrinking and
    // overflow. The test avoids dividing by zero.
    if (t.min != t.preferred) minMaxLerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
    for (RectTransform* ch : children) {
        float mn, pr, fl;
        ChildSizes(*ch, axis, control, expand, mn, pr, fl);
        float s = scaleOf(*ch);
        float childSize = Lerp(mn, pr, minMaxLerp) + fl * flexMul;
        if (control)
            SetChildAlongAxis(*ch, axis, pos, childSize, s);
        else
            SetChildAlongAxis(*ch, axis, pos + (childSize - Axis(ch->sizeDelta, axis)) * align, s);
        // childSize is unscaled, while the totals were summed with scale, so the scale is applied
        // here.
        pos += childSize * s + spacing;
    }
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::SetLayout(int axis) {
    FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    if (fit == FitMode::Unconstrained) return;
    RectTransform& t = transform();
    float v = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(t, axis) : LayoutUtility::GetPreferredSize(t, axis);
    Vec2 s = t.size();
    // Replaces one axis and hands back the other unchanged.
    Axis(s, axis) = v;
    t.SetSizeWithCurrentAnchors(s);
}

// ---------------------------------------------------------------- the passes

namespace {

void CalcPass(GameObject& g, int axis) {
    // Children go first because a group's totals read those of nested groups.
    for (auto& ch : g.children())
        if (ch->activeSelf() && !ch->IsDestroyed()) CalcPass(*ch, axis);
    for (auto& c : g.components())
        if (On(c.get()))
            if (auto* lg = internal::FastCast<LayoutGroup>(c.get())) lg->CalculateLayoutInput(axis);
}

void SetPass(GameObject& g, int axis) {
    // Self controllers (fitters) first, then the groups that place the children.
    for (auto& c : g.components())
        if (On(c.get()))
            if (auto* f = internal::FastCast<ContentSizeFitter>(c.get())) f->SetLayout(axis);
    // Groups read their own rectangle's size, which a fitter on the same object may just have
    // changed.
    for (auto& c : g.components())
        if (On(c.get()))
            if (auto* lg = internal::FastCast<LayoutGroup>(c.get())) lg->SetLayout(axis);
    // Descends last, since nested groups divide the sizes just given to them.
    for (auto& ch : g.children())
        if (ch->activeSelf() && !ch->IsDestroyed()) SetPass(*ch, axis);
}

}  // namespace

namespace internal {
void RunLayout(GameObject& root) {
    for (int axis = 0; axis < 2; ++axis) {
        CalcPass(root, axis);
        SetPass(root, axis);
    }
}
}  // namespace internal

// Ancestors are not laid out, so a size that a parent group would assign to this rectangle is
// taken as it stands.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { internal::RunLayout(rect.gameObject()); }

}  // namespace engine::ui
