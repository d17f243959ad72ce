/*
 * Drives the town screen as a set of independent layers: the bars and menus, the overlays, the
 * sliding camera targets and the ride zoom. Collect gathers the menus and overlays once from the
 * children of the scene's containers, and they are then addressed by object name. MoveCamera
 * remembers the current position, restarts the bars and holds isMoving while an animated move
 * runs. Hide also ends a ride, so whatever hides the bars brings back the normal zoom. Tweens are
 * grouped by id, which lets a new slide or zoom cancel the one before it.
 */
#include "town/UIChanger.h"

#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "sound/BGM.h"
#include "state/GameState.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "story/ScenarioData.h"
#include "town/Drones.h"
#include "town/Header.h"
#include "town/ItemBox.h"
#include "town/ItemDialog.h"
#include "town/ShopBuyMenu.h"
#include "town/TownParts.h"
#include "views/UIView.h"

// Static, so code without a UIChanger at hand can read it; it is shared by whatever instances
// exist.
bool UIChanger::isMoving = false;

// The first component found decides, in this order; a menu with none of the three is left as it
// is.
void UIChanger::Remake(engine::GameObject& menu) {
    if (auto* r = menu.GetComponent<TownRemakeable>())
        r->Remake();
    else if (auto* box = menu.GetComponent<ItemBox>())
        box->Remake();
    else if (auto* buy = menu.GetComponent<ShopBuyMenu>())
        buy->Remake();
}

namespace {

// Ticks of 100 nanoseconds, the unit in which Run compares the remaining time.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// With no time the position is written at once and no tween is made. That write does not stop a
// slide already running, so callers kill "SplitMenu" first.
void SlideY(engine::GameObject* g, float y, float time) {
    if (!g) return;
    auto* t = &g->transform();
    if (time <= 0) {
        t->anchoredPosition.y = y;
        return;
    }
    engine::Tweens::To<float>([t] { return t->anchoredPosition.y; }, [t](float v) { t->anchoredPosition.y = v; }, y,
                              time)
        .SetEase(engine::Ease::OutQuint)
        .SetId("SplitMenu")
        .SetLink(g);
}

void FadeGroup(engine::ui::CanvasGroup* group, float to, float time, const char* id) {
    if (!group) return;
    if (time <= 0) {
        group->alpha = to;
        return;
    }
    // The lambdas hold a raw pointer to the group, which is why the tween is linked to the group's
    // object.
    engine::Tweens::To<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, time)
        .SetId(id)
        .SetLink(&group->gameObject());
}

// Reads x as the current scale and writes it to both x and y, so a target is expected to be scaled
// evenly. Unlike the helpers above it does not check for null; the callers do.
void ScaleTo(engine::GameObject* g, float s, float time, float delay, engine::Ease ease) {
    auto* t = &g->transform();
    engine::Tweens::To<float>([t] { return t->localScale.x; }, [t](float v) { t->localScale = {v, v, 1}; }, s, time)
        .SetDelay(delay)
        .SetEase(ease)
        .SetId("CameraScale")
        .SetLink(g);
}

}  // namespace

void UIChanger::Awake() {
    Collect();
}

// Runs once. The menu and overlay calls invoke it too, so they work even if they come before
// Awake; the flag keeps the lists from being filled twice.
void UIChanger::Collect() {
    if (_collected) return;
    _collected = true;
    for (auto* t : _cameraTarget)
        if (t && t->name() == "Shop") _shopCanvas = t->GetComponent<engine::ui::CanvasGroup>();
    // Only direct children carrying a UIView are taken; deeper views belong to their parents and
    // cannot be addressed by name here.
    auto collect = [](engine::GameObject* parent, std::vector<UIView*>& out) {
        if (!parent) return;
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto* v = parent->GetChild(i)->GetComponent<UIView>()) out.push_back(v);
    };
    collect(_bottomMenu, _bottomMenus);
    collect(_overlay, _overlays);
    // Mode views join the same list as overlays, behind them, so an overlay wins when two share a
    // name.
    collect(_modeUI, _overlays);
}

void UIChanger::OnDestroy() {
    engine::Tweens::Kill("CameraScale");
    engine::Tweens::Kill("SplitMenu");
}

// Searches only what Collect has gathered, so before that it finds nothing. The first match wins.
UIView* UIChanger::Overlay(std::string_view name) const {
    for (auto* v : _overlays)
        if (v->gameObject().name() == name) return v;
    return nullptr;
}

UIView* UIChanger::BottomMenu(std::string_view name) const {
    for (auto* v : _bottomMenus)
        if (v->gameObject().name() == name) return v;
    return nullptr;
}

bool UIChanger::IsOverlayOpen(std::string_view name) const {
    auto* v = Overlay(name);
    return v && v->gameObject().activeSelf();
}

// Stricter than the overlay test: a menu also needs its parents active and the view's own active
// state, since the container can be off while the menu's own flag is on.
bool UIChanger::IsBottomMenuShown(std::string_view name) const {
    auto* v = BottomMenu(name);
    return v && v->gameObject().activeInHierarchy() && v->isActive();
}

void UIChanger::Show(bool move) {
    if (_mainView) _mainView->Show(0.5f);
    for (auto* t : _oneTalkTriggers)
        if (t) t->SetEnabled(true);
    // A slide still running from Hide would go on writing the same y, so it is stopped before the
    // new target is set.
    engine::Tweens::Kill("SplitMenu");
    SlideY(_header ? &_header->gameObject() : nullptr, 0, move ? 0.25f : 0);
    SlideY(_bottomMenu ? _bottomMenu->parent() : nullptr, 0, move ? 0.25f : 0);
    if (_menu) {
        // The menu button follows the feature flag at each Show, so unlocking the feature takes
        // effect the next time the bars appear.
        if (GameState::機能有効("メニュー"))
            _menu->Show(0.5f);
        else
            _menu->Hide(0);
    }
}

// Moves the header up and the bottom bar down by 250 units, the reverse of Show. A time of 0
// places both at once.
void UIChanger::Hide(float time) {
    if (_mainView) _mainView->Hide(time);
    for (auto* t : _oneTalkTriggers)
        if (t) t->SetEnabled(false);
    StopRunning(time);
    engine::Tweens::Kill("SplitMenu");
    SlideY(_header ? &_header->gameObject() : nullptr, 250, time);
    SlideY(_bottomMenu ? _bottomMenu->parent() : nullptr, -250, time);
}

// Both calls run without a pause between them: Show kills the slides Hide has just started, so the
// bars head for 0. The ride is still ended, through StopRunning in Hide.
void UIChanger::Reshow() {
    Hide(0.25f);
    Show(true);
}

void UIChanger::CloseAll() {
    SetBottomMenu(std::nullopt);
    HideOverlay();
    Hide(0.25f);
}

// No name means close: the menus, their container and the header are hidden without a fade. With a
// name, the matching menu is opened and the others fade out over 0.25 seconds.
void UIChanger::SetBottomMenu(std::optional<std::string> UIname) {
    Collect();
    if (_bottomMenu) {
        auto* container = _bottomMenu->GetComponent<UIView>();
        if (UIname) {
            if (container)
                container->Show(0.5f);
            else
                _bottomMenu->SetActive(true);
        } else {
            if (container)
                container->Hide(0);
            else
                _bottomMenu->SetActive(false);
        }
    }
    // Swapped before the loop, so at this place "Menu" itself counts as one of the menus to hide
    // and "ScavengeMenu" is the one that matches.
    if (UIname && *UIname == "Menu" && MapState::目的地() == 店舗::ゴミ山) UIname = "ScavengeMenu";
    for (auto* v : _bottomMenus) {
        const std::string& n = v->gameObject().name();
        if (!UIname || n != *UIname) {
            v->Hide(UIname ? 0.25f : 0);
            continue;
        }
        if (n == "Menu") {
            // Here the menu stays hidden although it was asked for, while the container and the
            // header still appear.
            if (MapState::目的地() == 店舗::自転車屋)
                v->Hide(0);
            else
                v->Show(0.5f);
        } else if (n == "Map") {
            if (GameState::機能有効("マップ"))
                v->Show(0.5f);
            else
                v->Hide(0);
        } else if (n == "ItemBox" || n == "BuyMenu") {
            // The order differs on purpose of each menu: the buy menu is shown and then rebuilt,
            // the bag is rebuilt and then shown. Keep each order when changing this branch.
            if (n == "BuyMenu") v->Show(0);
            Remake(v->gameObject());
            if (n == "ItemBox") v->Show(0);
        } else {
            v->Show(0);
        }
    }
    if (_header) {
        if (UIname)
            _header->Show(0.5f);
        else
            _header->Hide(0);
    }
}

void UIChanger::DeactivateBottomMenu() {
    for (auto* v : _bottomMenus) v->PreHide();
}

// Starts the wait as a task of this component and returns at once. Code that must continue after
// the overlay closes awaits WaitOverlay instead.
void UIChanger::ShowOverlay(const std::string& name, std::optional<std::string> item) {
    StartTask(WaitOverlay(name, std::move(item)));
}

// The arguments are taken by value because the coroutine can outlive the caller's strings. It ends
// at once, with a warning, when the name is unknown.
engine::Task UIChanger::WaitOverlay(std::string name, std::optional<std::string> item) {
    Collect();
    UIView* view = Overlay(name);
    if (!view) {
        engine::LogWarning("UIChanger: the town has no overlay " + name);
        co_return;
    }
    // Set before the view opens; without an item the header receives an empty string.
    if (auto* header = view->gameObject().GetComponentInChildren<Header>(true)) header->SetDeru(item.value_or(""));
    // An item overlay gets the optional even when it is empty, but a dialog is used only with an
    // item. A dialog opened without one falls through to the plain fade.
    if (auto* part = view->gameObject().GetComponent<TownItemOverlay>())
        part->ShowItem(item);
    else if (auto* dialog = view->gameObject().GetComponent<ItemDialog>(); dialog && item)
        dialog->Show(*item);
    else
        view->Show(0.3f);
    engine::GameObject* g = &view->gameObject();
    // The overlay may be destroyed during the wait. The weak handle is tested before g is touched,
    // so destruction ends the wait just as closing does.
    auto weak = g->weak();
    auto open = [g, weak] { return weak.Alive() && g->activeSelf(); };
    co_await engine::WaitWhile{std::move(open)};
}

void UIChanger::HideOverlay(std::optional<std::string_view> name) {
    Collect();
    for (auto* v : _overlays)
        if (!name || v->gameObject().name() == *name) {
            v->Hide(0);
            // Switching the object off is what IsOverlayOpen and the wait in WaitOverlay look at,
            // so both see the overlay as closed from here on.
            v->gameObject().SetActive(false);
        }
}

// These are anchored positions given to the camera targets: the scenery is moved, not a camera.
engine::Vec2 UIChanger::CameraPosition(カメラ位置 position) {
    switch (position) {
        case カメラ位置::MAP: return {150, 85};
        case カメラ位置::SHOP: return {0, 85};
        case カメラ位置::FEVER: return {75, -300};
        case カメラ位置::SCAVENGE: return {-350, 85};
    }
    return {0, 0};
}

void UIChanger::MoveCamera(bool animation, カメラ位置 position, std::function<void()> changeState) {
    // Asking for the current position counts as a jump even with animation set: nothing is
    // tweened, but changeState still runs.
    const bool animated = animation && position != _camera;
    isMoving = animated;
    _camera = position;
    if (animated) Reshow();
    // The enum's number selects the music, so renumbering カメラ位置 would change which track plays.
    BGM::Set(static_cast<int>(position));
    auto step = [this, animated, position, changeState = std::move(changeState)] {
        // Runs before the rest of the step, so the darkness below already reflects the changed
        // game state.
        if (changeState) changeState();
        const float t = animated ? 1.f : 0.f;
        const bool shopLike = position == カメラ位置::SHOP || position == カメラ位置::SCAVENGE;
        // Going to SCAVENGE, for example, fades the shop canvas to 1 and the blur to 0.3; going to
        // MAP fades both to 0. The id equals FadeSwitcher::kTweenId, so killing tweens by it
        // reaches both classes.
        FadeGroup(_shopCanvas, shopLike ? 1.f : 0.f, t, "SlumScene");
        FadeGroup(_bg_blur, shopLike ? ぼかし : 0.f, t, "SlumScene");
        for (auto* black : _blackOverlay)
            FadeGroup(black, GameState::少年ひとり() ? 0.25f : 0.f, animated ? 0.5f : 0.f, "SlumScene");
        const engine::Vec2 to = CameraPosition(position);
        for (auto* target : _cameraTarget) {
            // These two stay where they are during camera moves, yet remain in the list because
            // Run and StopRunning scale them with the others.
            if (!target || target->name() == "ゴミ箱" || target->name() == "DropItems") continue;
            auto* tr = &target->transform();
            if (!animated) {
                tr->anchoredPosition = to;
                continue;
            }
            // The axes are tweened separately with different easing, so a move that changes both,
            // such as SHOP (0, 85) to FEVER (75, -300), follows a curve.
            engine::Tweens::To<float>([tr] { return tr->anchoredPosition.x; },
                                      [tr](float v) { tr->anchoredPosition.x = v; }, to.x, 1.5)
                .SetEase(engine::Ease::OutCirc)
                .SetId("SlumScene")
                .SetLink(target);
            engine::Tweens::To<float>([tr] { return tr->anchoredPosition.y; },
                                      [tr](float v) { tr->anchoredPosition.y = v; }, to.y, 1.5)
                .SetEase(engine::Ease::OutQuint)
                .SetId("SlumScene")
                .SetLink(target);
        }
        // The flag is cleared on a kill as well as at the end, so an interrupted move does not
        // leave isMoving set.
        if (animated)
            engine::Tweens::DelayedCall(1.5, [] { isMoving = false; })
                .SetId("SlumScene")
                .SetLink(this)
                .OnKill([] { isMoving = false; });
        else
            isMoving = false;
    };
    // A jump is finished when MoveCamera returns, including changeState. An animated move waits
    // 0.2 seconds first, so its callback runs later.
    if (!animated) {
        step();
        return;
    }
    engine::Tweens::DelayedCall(0.2, std::move(step)).SetId("SlumScene").SetLink(this).OnKill([] {
        isMoving = false;
    });
}

void UIChanger::Run() {
    if (ScenarioData::HasNextScenario(std::nullopt)) return;
    const auto rest = MoveState::RestTime(true);
    // Too little of the trip is left to be worth the ride view: at 50,000,000 ticks or fewer,
    // exactly 5 seconds included, nothing starts. The tutorial skips this limit.
    if (!GameState::空き缶チュートリアル() && rest <= 5 * kTicksPerSecond) return;
    if (auto* drones = gameObject().GetComponentInChildren<TownDrones>(true))
        drones->Show();
    else if (auto* controller = gameObject().GetComponentInChildren<DroneController>(true))
        controller->Show();
    // The zoom-out needs the map feature, but the drones above appear without it.
    if (GameState::機能有効("マップ")) {
        engine::Tweens::Kill("CameraScale");
        for (auto* target : _cameraTarget)
            if (target) ScaleTo(target, 0.75f, 1, 0, engine::Ease::Unset);
    }
}

void UIChanger::StopRunning(float time) {
    if (auto* drones = gameObject().GetComponentInChildren<TownDrones>(true))
        drones->HideDrones(time);
    else if (auto* controller = gameObject().GetComponentInChildren<DroneController>(true))
        controller->Hide(time);
    engine::Tweens::Kill("CameraScale");
    // The delay equals the given time and the zoom lasts eight times as long: Hide(0.25) waits
    // 0.25 seconds, then scales back to 1 over 2 seconds.
    for (auto* target : _cameraTarget)
        if (target) ScaleTo(target, 1, 8 * time, time, engine::Ease::OutQuint);
}

void UIChanger::Register() {
    // The strings are the names under which scene data is bound, so renaming a member or enum
    // value in code must leave them unchanged.
    engine::RegisterEnum<カメラ位置>("カメラ位置", {{"MAP", カメラ位置::MAP},
                                                   {"SHOP", カメラ位置::SHOP},
                                                   {"FEVER", カメラ位置::FEVER},
                                                   {"SCAVENGE", カメラ位置::SCAVENGE}});
    engine::RegisterComponent<UIChanger>("UIChanger")
        .Field("_mainView", &UIChanger::_mainView)
        .Field("_header", &UIChanger::_header)
        .Field("_menu", &UIChanger::_menu)
        .Field("_bottomMenu", &UIChanger::_bottomMenu)
        .Field("_modeUI", &UIChanger::_modeUI)
        .Field("_overlay", &UIChanger::_overlay)
        .Field("_cameraTarget", &UIChanger::_cameraTarget)
        .Field("_bg_blur", &UIChanger::_bg_blur)
        .Field("_blackOverlay", &UIChanger::_blackOverlay)
        .Field("_oneTalkTriggers", &UIChanger::_oneTalkTriggers);
}
