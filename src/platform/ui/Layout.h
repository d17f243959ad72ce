#pragma once
// Automatic layout: horizontal and vertical layout groups, the content-size fitter and layout
// elements. Layout runs every frame before drawing, for every active canvas, in two axes:
// sizes are gathered bottom-up (children first), then rectangles are set top-down; widths first,
// then heights (so a wrapped text's height follows its width). While enabled, a layout group owns
// its children's anchors, positions and (when it controls them) sizes; a fitter owns its own size.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Overrides what an object tells layouts (values below 0 leave the object's own answer).
class LayoutElement : public ComponentT<LayoutElement>, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int priority = 1;

    LayoutSizes LayoutInput(int axis) override;
    int layoutPriority() const override { return priority; }
};

class LayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    // Bottom-up: this group's own sizes along the axis from its children's.
    virtual void CalculateLayoutInput(int axis) = 0;
    // Top-down: the children's rectangles along the axis.
    virtual void SetLayout(int axis) = 0;
    LayoutSizes LayoutInput(int axis) override { return _totals[axis & 1]; }

protected:
    // Active children that take part (no LayoutElement with ignoreLayout).
    std::vector<RectTransform*> RectChildren() const;
    float AlignmentOnAxis(int axis) const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float scale);
    LayoutSizes _totals[2];
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = true, childControlHeight = true;
    bool childScaleWidth = false, childScaleHeight = false;
    bool reverseArrangement = false;

    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;
    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

private:
    void ChildSizes(RectTransform& child, int axis, bool control, bool forceExpand, float& min, float& pref,
                    float& flex) const;
    bool _vertical;
};

class HorizontalLayoutGroup : public ComponentT<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    HorizontalLayoutGroup() : ComponentT(false) {}
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

class VerticalLayoutGroup : public ComponentT<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    VerticalLayoutGroup() : ComponentT(true) {}
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rectangle to what its content asks for (a label, a layout group).
class ContentSizeFitter : public ComponentT<ContentSizeFitter> {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayout(int axis);
};

struct LayoutUtility {
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
};

struct LayoutRebuilder {
    // Lays out the subtree now (code that reads sizes right after changing content).
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
    // Layout runs every frame anyway; kept for callers written against the usual API.
    static void MarkLayoutForRebuild(RectTransform&) {}
};

}  // namespace engine::ui
