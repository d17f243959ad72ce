/*
 * Recomputes an element's size and position from its authored values and the band heights of its
 * ScreenHelper. Awake stores the authored values, OnEnable adjusts once and joins the static list,
 * and ScreenHelper::Measure calls OnSizedChanged to run AdjustLayout on the listed elements again.
 * Because each run starts from the stored values, repeated adjustments do not add up. Elements
 * leave the list when disabled or destroyed.
 */
#include "views/SafeAreaAdjuster.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/World.h"
#include "views/DeviceScreen.h"
#include "views/ScreenHelper.h"

using engine::Vec2;

std::string_view ToName(SafeAreaAdjuster::TYPE t) {
    using T = SafeAreaAdjuster::TYPE;
    switch (t) {
        case T::NONE:
            return "NONE";
        case T::EXPAND_TOP:
            return "EXPAND_TOP";
        case T::SHRINK_Y:
            return "SHRINK_Y";
        case T::MOVE_DOWN:
            return "MOVE_DOWN";
        case T::MOVE_UP:
            return "MOVE_UP";
        case T::EXPAND_BOTTOM:
            return "EXPAND_BOTTOM";
        case T::SHRINK_TOP:
            return "SHRINK_TOP";
        case T::SHRINK_BOTTOM:
            return "SHRINK_BOTTOM";
        case T::IN_SCREEN_TOP:
            return "IN_SCREEN_TOP";
        case T::IN_SCREEN_BOTTOM:
            return "IN_SCREEN_BOTTOM";
        case T::GAME_AREA:
            return "GAME_AREA";
        case T::IN_SCREEN:
            return "IN_SCREEN";
    }
    return {};
}

void SafeAreaAdjuster::Register() {
    engine::RegisterEnumByToName<TYPE>("SafeAreaAdjuster.TYPE", 12);
    engine::RegisterComponent<SafeAreaAdjuster>("SafeAreaAdjuster")
        .Field("Type", &SafeAreaAdjuster::Type)
        .Field("MinHeight", &SafeAreaAdjuster::MinHeight)
        .Field("MaxHeight", &SafeAreaAdjuster::MaxHeight);
}

void SafeAreaAdjuster::OnSizedChanged() {
    // A copy: an adjustment may activate or deactivate other adjusters.
    const std::vector<SafeAreaAdjuster*> all = Adjusters;
    // Each copied pointer is looked up in the live list before use, since an earlier adjustment
    // may have removed its object. Adjusters that join meanwhile are not in the copy, but OnEnable
    // has already adjusted them.
    for (SafeAreaAdjuster* a : all)
        if (std::find(Adjusters.begin(), Adjusters.end(), a) != Adjusters.end()) a->AdjustLayout();
}

void SafeAreaAdjuster::Awake() {
    _rect = &transform();
    SizeOrg = _rect->sizeDelta;
    PositionOrg = _rect->anchoredPosition;
    FindHelper();
}

void SafeAreaAdjuster::FindHelper() {
    _helper = gameObject().GetComponentInParent<ScreenHelper>(true);
    if (!_helper) {
        auto* canvas = gameObject().GetComponentInParent<engine::ui::Canvas>(true);
        if (!canvas) {
            engine::LogError("SafeAreaAdjuster: " + gameObject().Path() + " is on no canvas");
            _helperLife = engine::Weak();
            return;
        }
        // The helper goes on the root canvas, so that elements on nested canvases find and share
        // the same one.
        engine::GameObject& root = canvas->rootCanvas()->gameObject();
        _helper = root.GetComponent<ScreenHelper>();
        if (!_helper) _helper = root.AddComponent<ScreenHelper>();
    }
    _helperLife = _helper->weak();
}

ScreenHelper* SafeAreaAdjuster::helper() {
    // The weak handle is tested first, so a helper that is already gone is not dereferenced.
    if (_helper && (!_helperLife.Alive() || _helper->IsDestroyed() || _helper->gameObject().IsDestroyed())) {
        _helper = nullptr;
        FindHelper();
    }
    return _helper;
}

void SafeAreaAdjuster::OnEnable() {
    AdjustLayout();
    if (std::find(Adjusters.begin(), Adjusters.end(), this) == Adjusters.end()) Adjusters.push_back(this);
}

void SafeAreaAdjuster::Leave() {
    auto it = std::find(Adjusters.begin(), Adjusters.end(), this);
    if (it != Adjusters.end()) Adjusters.erase(it);
}

// Gives the corners in screen coordinates, going through the canvas's camera if it has one.
// AdjustLayout reads corner 0 as the bottom edge and corner 1 as the top.
void SafeAreaAdjuster::ComputeCorners() {
    Vec2 world[4];
    _rect->GetWorldCorners(world);
    auto* canvas = gameObject().GetComponentInParent<engine::ui::Canvas>(true);
    engine::ui::Camera* cam = canvas ? canvas->renderCamera() : nullptr;
    for (int i = 0; i < 4; ++i) _corners[i] = cam ? cam->WorldToScreenPoint(world[i]) : world[i];
    _hasCorners = true;
}

void SafeAreaAdjuster::AdjustLayout() {
    if (!_isEnable || !_rect || !helper()) return;
    const Vec2 scale = _helper->canvasScale;
    // A zero scale means there is no usable measurement yet; Measure sets the scale and then calls
    // OnSizedChanged, which comes back here.
    if (scale.x == 0 && scale.y == 0) return;
    const float nav = DeviceScreen::NavigationBarHeight();
    // The navigation bar is in screen units and must be scaled; the helper's heights are already
    // in canvas units.
    float bottom = std::max(MinHeight, _helper->bottomHeight() + nav * scale.y);
    float header = std::max(MinHeight, _helper->headerHeight);
    // The upper bound is applied last and so wins: with MinHeight 50 and MaxHeight 40 the band is
    // 40.
    if (MaxHeight > 0) {
        bottom = std::min(bottom, MaxHeight);
        header = std::min(header, MaxHeight);
    }
    // Corners of the element as authored, measured once.
    if (!_hasCorners) {
        // The authored layout is put back before measuring, so that the corners do not include an
        // adjustment.
        _rect->sizeDelta = SizeOrg;
        _rect->anchoredPosition = PositionOrg;
        ComputeCorners();
    }
    const float screenHeight = DeviceScreen::Size().y;
    // Band height minus the gap between the element and the screen edge; positive means overlap.
    // With screen height 2000, top corner at 1950, scale 0.5 and header 80, the gap is 25 and the
    // intrusion 55.
    const float topIntrusion = header - (screenHeight - _corners[1].y) * scale.y;
    const float bottomIntrusion = bottom - _corners[0].y * scale.y;
    const float p = _rect->pivot.y;
    Vec2 size = SizeOrg, pos = PositionOrg;
    switch (Type) {
        case TYPE::NONE:
            break;
        case TYPE::EXPAND_TOP:
            // Only the size changes, so the pivot decides where the growth goes: with pivot y 0
            // all of it goes upwards. EXPAND_BOTTOM likewise grows fully downwards with pivot y 1.
            size.y += header;
            break;
        case TYPE::SHRINK_Y:
            size.y -= bottom + header;
            // Makes up for the pivot so that the top edge drops by header and the bottom edge
            // rises by bottom. With pivot 0.5, bottom 60 and header 100, the height falls by 160
            // and the position by 20. SHRINK_TOP and SHRINK_BOTTOM use one half of this and leave
            // the opposite edge in place.
            pos.y += bottom * (1 - p) - header * p;
            break;
        case TYPE::MOVE_DOWN:
            pos.y -= header;
            break;
        case TYPE::MOVE_UP:
            pos.y += bottom;
            break;
        case TYPE::EXPAND_BOTTOM:
            size.y += bottom;
            break;
        case TYPE::SHRINK_TOP:
            size.y -= header;
            pos.y -= header * p;
            break;
        case TYPE::SHRINK_BOTTOM:
            size.y -= bottom;
            pos.y += bottom * (1 - p);
            break;
        case TYPE::IN_SCREEN_TOP:
            // Unlike MOVE_DOWN, this moves only by the overlap and leaves an element that is
            // already clear where it is.
            if (topIntrusion > 0) pos.y -= topIntrusion;
            break;
        case TYPE::IN_SCREEN_BOTTOM:
            if (bottomIntrusion > 0) pos.y += bottomIntrusion;
            break;
        case TYPE::GAME_AREA: {
            const float l = _helper->leftWidth, r = _helper->rightWidth;
            _rect->anchorMin = {0, 0};
            _rect->anchorMax = {1, 1};
            // Ignores the authored layout and stretches over the parent less the four bands. The
            // halved offsets fit a centred pivot: with l 40 and r 20, the width shrinks by 60 and
            // the centre moves right by 10.
            size = {-(l + r), -(bottom + header)};
            pos = {(l - r) / 2, (bottom - header) / 2};
            break;
        }
        case TYPE::IN_SCREEN:
            if (topIntrusion > 0) {
                size.y -= topIntrusion;
                pos.y -= topIntrusion * p;
            }
            if (bottomIntrusion > 0) {
                size.y -= bottomIntrusion;
                pos.y += bottomIntrusion * (1 - p);
            }
            break;
    }
    _rect->anchoredPosition = pos;
    _rect->sizeDelta = size;
    // Raised after the new values are set, and also for NONE, so listeners such as ScalingDown see
    // the final size.
    OnLayoutChanged.Raise();
}
