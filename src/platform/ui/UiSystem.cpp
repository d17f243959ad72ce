/*
 * Runs the UI's share of a frame: input at the frame's start, then transitions, layout and
 * drawing, and presenting at the end. Drawing and hit testing both start from BuildFrame, which
 * flattens the live canvases and sprites into passes of items ordered back to front; hit testing
 * reads them in reverse, so the topmost item is found first. Pointers, keys and the selection live
 * in one System object, set up by InstallUi and cleared by UninstallUi. Handlers may destroy
 * objects, so remembered object pointers are paired with Weak tokens and checked before use.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tappable.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/World.h"

namespace engine::ui {

namespace internal {
// Created on first use, so a component can join no matter in which order static objects are built.
Registry& R() {
    static Registry r;
    return r;
}
void StartFading(Graphic* g) {
    auto& f = R().fading;
    // The token is checked as well as the address: a new graphic can be created where a destroyed
    // one was, and the old entry must not pass for it.
    for (auto& [p, w] : f)
        if (p == g && w.Alive()) return;
    f.emplace_back(g, g->weak());
}
void RunLayout(GameObject& root);  // Layout.cpp
}  // namespace internal

namespace {

// Accepts null, so results of a component search can be passed straight in.
bool Live(const Component* c) { return c && !c->IsDestroyed() && c->isActiveAndEnabled(); }

// One thing to draw (and hit): a graphic of a canvas or a world sprite.
struct Item {
    // Either graphic or sprite is set, and the code that draws or hits an item tells the kinds
    // apart by which one is non-null.
    Graphic* graphic = nullptr;
    SpriteRenderer* sprite = nullptr;
    Affine2 m;          // local (y up) → design (y down)
    float alpha = 1;
    // An index rather than a pointer, because the clip list grows while items are being made and
    // may move in memory. -1 means unclipped.
    int clip = -1;      // index into Frame::clips
    // Looked at for graphics alone; sprites keep the default.
    bool raycast = true;
    int order = 0;      // sorting order inside the camera pass
};

// Items stand in drawing order, the last one on top.
struct Pass {
    Camera* camera = nullptr;  // null: the overlay pass
    std::vector<Item> items;
};

// A snapshot with raw pointers into the scene. It is used right away and built anew for later
// questions, since a handler may change or destroy what it points to.
struct Frame {
    std::vector<Pass> passes;
    std::vector<Rect> clips;  // design units
};

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that don't meet give size zero, not a negative one: spans 0 to 10 and 20 to 30
    // give x0 = 20, x1 = 10 and a width of 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Takes the smallest upright box around the four transformed corners. A rotated rectangle thus
// gets a larger box: a 10 by 10 square turned by 45 degrees gives about 14.1 by 14.1. Taking
// minimum and maximum also keeps the size positive when the matrix flips y.
Rect DesignBounds(const Affine2& m, Rect r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                 m.Apply({r.x + r.width, r.y + r.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

// What an object hands down to its children. Visit takes it by value, so changes made for one
// branch don't reach its siblings.
struct Context {
    float alpha = 1;
    bool raycast = true;  // canvas groups allow it
    bool caster = true;   // the draw root has a GraphicRaycaster
    int clip = -1;
};

// Turns draw roots into items. Canvas sets _root and _order before it starts the walk, and Visit
// relies on both. The Frame is held by reference and must outlive the builder.
class Builder {
public:
    explicit Builder(Frame& f) : _f(f) {}

    // The group alpha, raycast flag and clip that the ancestors of `g` hand down (nested canvases).
    Context Inherited(const GameObject& g) {
        // The chain is gathered from the parent upwards and then applied from the outermost object
        // down, because a group that ignores its parents has to override what came before it. The
        // object itself is left out, as Visit applies its own group and mask.
        std::vector<const GameObject*> chain;
        for (const GameObject* p = g.parent(); p; p = p->parent()) chain.push_back(p);
        Context c;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) Apply(**it, c, (*it)->transform().localToWorld(), true);
        return c;
    }

    void Canvas(Pass& pass, ui::Canvas& canvas) {
        GameObject& root = canvas.gameObject();
        Affine2 w2d = canvas.worldToDesign();
        Context c = Inherited(root);
        // Only canvases with a raycaster catch the pointer.
        auto* raycaster = internal::FastGet<GraphicRaycaster>(root);
        // Without an enabled raycaster the canvas is still drawn, but its items are marked as not
        // hittable.
        c.caster = raycaster && raycaster->enabled();
        _root = &root;
        _order = canvas.sortingOrder;
        Visit(pass, root, w2d * root.transform().localToWorld(), c);
    }

    // A sprite takes no context, so canvas groups and masks don't affect it: alpha stays 1 and it
    // is unclipped.
    void Sprite(Pass& pass, SpriteRenderer& s, const Affine2& w2d) {
        Item it;
        it.sprite = &s;
        it.m = w2d * s.transform().localToWorld();
        it.order = s.sortingOrder;
        pass.items.push_back(it);
    }

private:
    // Canvas group and mask of one object, folded into the context.
    void Apply(const GameObject& g, Context& c, const Affine2& m, bool maskOnly = false) {
        (void)maskOnly;
        if (auto* group = internal::FastGet<CanvasGroup>(g); group && group->enabled()) {
            // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. With ignoreParentGroups
            // the inner group starts afresh and gives 0.5.
            c.alpha = group->ignoreParentGroups ? group->alpha : c.alpha * group->alpha;
            // Once a group blocks raycasts for its subtree, a group further down gets them back
            // just by ignoring its parents.
            c.raycast = group->ignoreParentGroups ? group->blocksRaycasts : c.raycast && group->blocksRaycasts;
        }
        if (auto* mask = internal::FastGet<RectMask2D>(g); mask && mask->enabled()) {
            Rect r = g.transform().rect();
            // The padding comes off both sides: a width of 100 with padding.x 10 starts 10 further
            // right and is 80 wide.
            r = {r.x + mask->padding.x, r.y + mask->padding.y, r.width - 2 * mask->padding.x,
                 r.height - 2 * mask->padding.y};
            Rect d = DesignBounds(m, r);
            // Intersecting with the clip in force means a nested mask can narrow the visible area
            // but not widen it. Groups that ignore their parents don't escape it.
            if (c.clip >= 0) d = Intersect(_f.clips[size_t(c.clip)], d);
            // A new entry is added instead of changing the current one, since items made earlier
            // still refer to that by index.
            _f.clips.push_back(d);
            c.clip = int(_f.clips.size()) - 1;
        }
    }

    // Walks depth first: an object's own graphics come before its children, and earlier children
    // before later ones, so later siblings and descendants are drawn on top.
    void Visit(Pass& pass, GameObject& g, const Affine2& m, Context c) {
        // A nested canvas that overrides sorting is left out with all below it, so it doesn't take
        // its parent's place in the order. The root is exempt, or such a canvas could not be drawn
        // when it is the root itself.
        if (&g != _root)
            if (auto* nested = internal::FastGet<ui::Canvas>(g); Live(nested) && nested->overrideSorting) return;
        // Masks clip the object's children and the object itself.
        Affine2 worldM = m;
        Apply(g, c, worldM);
        for (auto& comp : g.components()) {
            // Checking the component's own enabled flag is enough: the root was live, and inactive
            // children are skipped on the way down.
            if (comp->IsDestroyed() || !comp->enabled()) continue;
            auto* gr = internal::FastCast<Graphic>(comp.get());
            if (!gr) continue;
            Item it;
            it.graphic = gr;
            it.m = m;
            it.alpha = c.alpha;
            it.clip = c.clip;
            // Three parties must agree: the root's raycaster, the groups above and the graphic
            // itself.
            it.raycast = c.caster && c.raycast && gr->raycastTarget;
            it.order = _order;
            pass.items.push_back(it);
        }
        for (size_t i = 0; i < g.children().size(); ++i) {
            GameObject& ch = *g.children()[i];
            if (!ch.activeSelf() || ch.IsDestroyed()) continue;
            // The matrix is extended by one step per level, which saves recomputing each object's
            // full transform from the root.
            Visit(pass, ch, m * ch.transform().localToParent(), c);
        }
    }

    Frame& _f;
    GameObject* _root = nullptr;
    int _order = 0;
};

// What is remembered about one pointer between events. The object pointers in data have their
// tokens here, and Refresh clears those whose object is gone.
struct PointerState {
    PointerEventData data;
    bool down = false;
    Weak press, rawPress, drag, enter;
    // Set while a world object is held. Moves then go to it as mouse drags and the canvas drag
    // code is bypassed.
    GameObject* mouseObject = nullptr;  // world object pressed
    Weak mouseWeak;
    // Parallel to data.hovered: entry i is the token of hovered object i, so both lists must be
    // changed together.
    std::vector<Weak> hoveredWeak;
};

struct System {
    RenderDevice* device = nullptr;
    // Kept so that UninstallUi can remove exactly the handlers that InstallUi added.
    HandlerId frameStart = 0, render = 0, frameEnd = 0;
    bool installed = false;
    bool present = false;
    bool drawing = true;
    Color clear = Color::Black();
    NotificationList<> back;
    NotificationList<const InputEvent&> deviceEvents;
    UiFrameStats stats;
    // Entries stay after a finger lifts, until the UI is uninstalled; whoever counts active
    // touches has to check down as well.
    std::map<int, PointerState> pointers;
    std::set<Key> keys, keysDown, keysUp;
    // Bit masks: buttons holds what is pressed now, the other two what changed since input was
    // last processed.
    int buttons = 0, buttonsDown = 0, buttonsUp = 0;
    Vec2 mouse;
    InputQueue queue;
    GameObject* selected = nullptr;
    Weak selectedWeak;
};

System& S() {
    static System s;
    return s;
}

// ---------------------------------------------------------------- frame building

void FitCanvases() {
    auto canvases = internal::R().canvases;  // FitToScreen never changes membership
    for (ui::Canvas* c : canvases)
        if (Live(c) && c->isRootCanvas()) c->FitToScreen();
}

Frame BuildFrame() {
    Frame f;
    Builder b(f);
    std::vector<ui::Canvas*> roots;
    for (ui::Canvas* c : internal::R().canvases)
        if (Live(c) && c->isDrawRoot()) roots.push_back(c);
    std::vector<ui::Canvas*> overlay;
    std::vector<std::pair<ui::Canvas*, Camera*>> onCamera;
    // A canvas with a render camera goes into that camera's pass. If the camera isn't among
    // Camera::allCameras, the canvas is in no pass and isn't drawn.
    for (ui::Canvas* c : roots) {
        Camera* cam = c->renderCamera();
        if (cam)
            onCamera.emplace_back(c, cam);
        else
            overlay.push_back(c);
    }
    for (Camera* cam : Camera::allCameras()) {
        Pass pass;
        pass.camera = cam;
        // Entries by sorting order; sprites and canvases with the same order keep enable order.
        struct Entry {
            int order;
            ui::Canvas* canvas;
            SpriteRenderer* sprite;
        };
        std::vector<Entry> entries;
        for (SpriteRenderer* s : internal::R().sprites)
            if (Live(s) && cam->Sees(s->gameObject())) entries.push_back({s->sortingOrder, nullptr, s});
        // Canvases are added after the sprites and the sort is stable, so at equal order a canvas
        // covers sprites. Sprites with orders 0 and -1 and a canvas with 0 come out as sprite -1,
        // sprite 0, canvas 0.
        for (auto& [c, cc] : onCamera)
            if (cc == cam) entries.push_back({c->sortingOrder, c, nullptr});
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
        Affine2 w2d = Screen::ScreenToDesignAffine() * cam->worldToScreen();
        for (auto& e : entries) {
            if (e.canvas)
                b.Canvas(pass, *e.canvas);
            else
                b.Sprite(pass, *e.sprite, w2d);
        }
        f.passes.push_back(std::move(pass));
    }
    std::stable_sort(overlay.begin(), overlay.end(),
                     [](ui::Canvas* a, ui::Canvas* c) { return a->sortingOrder < c->sortingOrder; });
    Pass top;
    for (ui::Canvas* c : overlay) b.Canvas(top, *c);
    // The overlay pass goes last, so it is drawn over the cameras' passes and is the first to be
    // hit. It is added even when empty.
    f.passes.push_back(std::move(top));
    return f;
}

void DrawSprite(RenderDevice& d, const Item& it) {
    SpriteRenderer& s = *it.sprite;
    const Sprite* sp = s.sprite.get();
    if (!sp || s.color.a <= 0) return;
    Rect uv = sp->uv();
    // Flipping starts at the opposite edge and runs backwards: x 0.25 with width 0.5 becomes x
    // 0.75 with width -0.5. The quad itself stays where it is.
    if (s.flipX) uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
    if (s.flipY) uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
    MeshBuilder mb;
    mb.Reset(UiDraw{&d, it.m, 1}, s.color);
    mb.Quad(s.localBounds(), uv);
    mb.Submit(d, sp->texture.get());
}

void UpdateTransitions() {
    auto& f = internal::R().fading;
    float dt = float(Time::deltaTime()), udt = float(Time::unscaledDeltaTime());
    // Both scaled and real time are handed over, leaving the graphic to pick the clock its
    // transition runs on.
    for (auto& [g, w] : f)
        if (w.Alive()) g->UpdateTransition(dt, udt);
    // Entries are dropped when their graphic is gone. One that still exists stays listed, and
    // StartFading then adds no second entry for it.
    f.erase(std::remove_if(f.begin(), f.end(), [](auto& p) { return !p.second.Alive(); }), f.end());
}

// ---------------------------------------------------------------- hit testing

struct Candidate {
    int order;
    int index;
    RaycastHit hit;
};

// Gives all hits from front to back. Passes are read from last to first, and the hits of one pass
// are sorted on their own, so a later pass wins whatever the sorting orders are. An item's alpha
// isn't looked at here.
std::vector<RaycastHit> RaycastFrame(const Frame& f, Vec2 screen) {
    std::vector<RaycastHit> out;
    Vec2 design = Screen::ToDesign(screen);
    for (auto pass = f.passes.rbegin(); pass != f.passes.rend(); ++pass) {
        std::vector<Candidate> cands;
        Vec2 world = pass->camera ? pass->camera->ScreenToWorldPoint(screen) : Vec2{};
        for (size_t i = 0; i < pass->items.size(); ++i) {
            const Item& it = pass->items[i];
            if (it.graphic) {
                if (!it.raycast || !Live(it.graphic)) continue;
                if (it.clip >= 0 && !f.clips[size_t(it.clip)].Contains(design)) continue;
                // The point is taken back into the graphic's own coordinates, so rotation and
                // scale need no special handling.
                if (!it.graphic->HitTest(it.m.Inverse().Apply(design))) continue;
                RaycastHit h;
                h.object = &it.graphic->gameObject();
                h.graphic = it.graphic;
                h.camera = pass->camera;
                cands.push_back({it.order, int(i), h});
            } else if (it.sprite) {
                GameObject& g = it.sprite->gameObject();
                RaycastHit h;
                h.object = &g;
                h.camera = pass->camera;
                // A live collider replaces the sprite's rectangle as the area that can be hit;
                // missing it is a miss even inside the picture. With several live colliders the
                // last one counts.
                Collider2D* col = nullptr;
                for (auto* c : g.GetComponents<Collider2D>())
                    if (Live(c)) col = c;
                if (col) {
                    if (!col->OverlapPoint(world)) continue;
                    h.collider = col;
                } else {
                    if (!it.sprite->localBounds().Contains(it.m.Inverse().Apply(design))) continue;
                    h.sprite = it.sprite;
                }
                cands.push_back({it.order, int(i), h});
            }
        }
        if (pass->camera) {
            // Colliders on objects without a sprite of their own count as sorting order 0.
            for (Collider2D* c : Physics2D::OverlapPointAll(world)) {
                GameObject& g = c->gameObject();
                // Objects with a live sprite were already tested among the items and would
                // otherwise be reported twice.
                if (!pass->camera->Sees(g) || Live(g.GetComponent<SpriteRenderer>())) continue;
                RaycastHit h;
                h.object = &g;
                h.collider = c;
                h.camera = pass->camera;
                // The index -1 places such a collider behind the pass's items of order 0 but still
                // in front of those with a negative order.
                cands.push_back({0, -1, h});
            }
        }
        // Highest order first, then the item drawn last: order 1 index 2 comes before order 0
        // index 9, which comes before order 0 index 4.
        std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
            return a.order != b.order ? a.order > b.order : a.index > b.index;
        });
        for (auto& c : cands) out.push_back(c.hit);
    }
    return out;
}

// ---------------------------------------------------------------- pointer events

float DragThresholdDesign() {
    int px = 10;
    if (auto* es = EventSystem::current()) px = es->pixelDragThreshold;
    float scale = S().device ? S().device->ScreenViewport().scale : 1.0f;
    // Converts pixels to design units: the default of 10 pixels at a viewport scale of 2 is 5
    // units. A scale of zero would divide by zero, so the pixel count is used as it is.
    return scale > 0 ? float(px) / scale : float(px);
}

// The token is asked before the object is touched, because g may point to freed memory once the
// token has expired.
GameObject* Alive(const Weak& w, GameObject* g) { return g && w.Alive() && !g->IsDestroyed() ? g : nullptr; }

// Runs before an event is handled and again after handlers that may have destroyed something, so
// later steps see null in place of a dead object.
void Refresh(PointerState& st) {
    auto& d = st.data;
    d.pointerPress = Alive(st.press, d.pointerPress);
    d.rawPointerPress = Alive(st.rawPress, d.rawPointerPress);
    d.pointerDrag = Alive(st.drag, d.pointerDrag);
    d.pointerEnter = Alive(st.enter, d.pointerEnter);
    st.mouseObject = Alive(st.mouseWeak, st.mouseObject);
    std::vector<GameObject*> hov;
    std::vector<Weak> hw;
    // Survivors are copied with their tokens in one pass, which keeps the two lists in step.
    for (size_t i = 0; i < d.hovered.size() && i < st.hoveredWeak.size(); ++i)
        if (Alive(st.hoveredWeak[i], d.hovered[i])) hov.push_back(d.hovered[i]), hw.push_back(st.hoveredWeak[i]);
    d.hovered = std::move(hov);
    st.hoveredWeak = std::move(hw);
}

Weak W(GameObject* g) { return g ? g->weak() : Weak(); }

void EnterExit(PointerState& st, GameObject* target) {
    auto& d = st.data;
    if (d.pointerEnter == target) return;
    // The lowest common ancestor keeps its hover.
    GameObject* common = nullptr;
    // Moving from C in A/B/C to D in A/D finds A: C and B get an exit, D gets an enter and A hears
    // nothing. Without a shared ancestor common stays null and both walks go up to the root.
    if (d.pointerEnter && target)
        for (GameObject* a = d.pointerEnter; a && !common; a = a->parent())
            if (target->IsChildOf(a)) common = a;
    if (d.pointerEnter) {
        for (GameObject* g = d.pointerEnter; g && g != common; g = g->parent()) {
            Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
            auto it = std::find(d.hovered.begin(), d.hovered.end(), g);
            if (it != d.hovered.end()) {
                // The token is erased first, because its index is computed from an iterator that
                // erasing from hovered would invalidate.
                st.hoveredWeak.erase(st.hoveredWeak.begin() + (it - d.hovered.begin()));
                d.hovered.erase(it);
            }
        }
    }
    // Changed between the two walks, so exit handlers still see the old object and enter handlers
    // the new one.
    d.pointerEnter = target;
    st.enter = W(target);
    if (target) {
        // The ancestors are collected before handlers run, so one that moves objects in the tree
        // doesn't change who is told. The innermost object is told first.
        std::vector<GameObject*> chain;
        for (GameObject* g = target; g && g != common; g = g->parent()) chain.push_back(g);
        for (GameObject* g : chain) {
            if (std::find(d.hovered.begin(), d.hovered.end(), g) == d.hovered.end()) {
                d.hovered.push_back(g);
                st.hoveredWeak.push_back(g->weak());
            }
            Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
        }
    }
}

// Builds a fresh frame per call, as the handlers of the previous event may have changed the scene.
// This walks all canvases, so avoid calling it more often than an event needs.
std::optional<RaycastHit> TopHit(Vec2 screen) {
    Frame f = BuildFrame();
    auto all = RaycastFrame(f, screen);
    if (all.empty()) return std::nullopt;
    return all.front();
}

void Deselect(GameObject* keep) {
    auto& s = S();
    GameObject* sel = Alive(s.selectedWeak, s.selected);
    if (!sel || sel == keep) return;
    // Cleared before the handler runs, so OnDeselect already finds nothing selected and a nested
    // call to Deselect ends at once.
    s.selected = nullptr;
    s.selectedWeak = Weak();
    Execute<ISelectHandler>(sel, [](ISelectHandler& h) { h.OnDeselect(); });
}

void PointerDown(PointerState& st, const InputEvent& e) {
    auto& d = st.data;
    Vec2 p = Screen::FromDesign(e.position);
    d.delta = {};
    d.position = p;
    d.pressPosition = p;
    d.button = e.button;
    d.eligibleForClick = true;
    d.useDragThreshold = true;
    d.dragging = false;
    d.used = false;
    st.down = true;
    auto hit = TopHit(p);
    GameObject* target = hit ? hit->object : nullptr;
    d.pointerCurrentRaycast = target;
    d.pressEventCamera = hit ? hit->camera : nullptr;
    // Pressing elsewhere takes the keyboard focus away.
    Deselect(target ? GetEventHandler<ISelectHandler>(target) : nullptr);
    // A press on nothing still counts as down, so its release is processed too.
    if (!hit) return;
    // World objects get the mouse calls instead of the canvas events, and the pointer leaves
    // whatever canvas object it hovered.
    if (hit->world()) {
        EnterExit(st, nullptr);
        st.mouseObject = target;
        st.mouseWeak = W(target);
        Execute<IMouseHandler>(target, [](IMouseHandler& h) { h.OnMouseDown(); });
        return;
    }
    EnterExit(st, target);
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles clicks but not presses still has to be remembered as pressed, or the
    // release could not click it.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(target);
    double now = Time::unscaledTime();
    // Counts presses less than 0.3 seconds after the one before: presses at 1.0, 1.2 and 1.6 give
    // counts of 1, 2 and 1.
    if (now - d.clickTime < 0.3)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = pressed;
    st.press = W(pressed);
    d.rawPointerPress = target;
    st.rawPress = W(target);
    // The drag target is settled at the press, so moving off the object before the threshold is
    // reached doesn't pick another one.
    d.pointerDrag = GetEventHandler<IDragHandler>(target);
    st.drag = W(d.pointerDrag);
    if (d.pointerDrag)
        Execute<IInitializePotentialDragHandler>(
            d.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void PointerMove(PointerState& st, const InputEvent& e) {
    auto& d = st.data;
    Vec2 p = Screen::FromDesign(e.position);
    d.delta = p - d.position;
    d.position = p;
    if (!st.down) {
        // A touch that isn't down has no hover; a mouse does.
        if (d.pointerType != PointerType::Mouse) return;
        auto hit = TopHit(p);
        d.pointerCurrentRaycast = hit ? hit->object : nullptr;
        EnterExit(st, hit && !hit->world() ? hit->object : nullptr);
        return;
    }
    if (st.mouseObject) {
        Execute<IMouseHandler>(st.mouseObject, [](IMouseHandler& h) { h.OnMouseDrag(); });
        return;
    }
    auto hit = TopHit(p);
    d.pointerCurrentRaycast = hit ? hit->object : nullptr;
    EnterExit(st, hit && !hit->world() ? hit->object : nullptr);
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        Vec2 moved = d.position - d.pressPosition;
        float th = DragThresholdDesign();
        // Squared lengths spare a square root. With a threshold of 5, a move of (3, 4) gives 25,
        // which isn't below 25, so the drag begins.
        if (d.useDragThreshold && moved.x * moved.x + moved.y * moved.y < th * th) return;
        Execute<IBeginDragHandler>(d.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
        // Pressing a button inside a scrolling area and dragging is such a case: the button gets
        // its pointer-up and loses the click. When one object handles both, its press stays.
        if (d.pointerPress && d.pointerPress != d.pointerDrag) {
            // The drag takes the pointer over: the press ends without a click.
            GameObject* pressed = d.pointerPress;
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
        // The handlers above may have destroyed the drag target. If it survived, the same move
        // also delivers its first OnDrag.
        Refresh(st);
    }
    if (d.dragging && d.pointerDrag) Execute<IDragHandler>(d.pointerDrag, [&](IDragHandler& h) { h.OnDrag(d); });
}

// The order is fixed: pointer-up, then click, then end of drag, and after that the press is
// forgotten and the hover updated. Handlers of the first three can therefore still read the press
// data.
void PointerUp(PointerState& st, const InputEvent& e) {
    auto& d = st.data;
    Vec2 p = Screen::FromDesign(e.position);
    d.delta = p - d.position;
    d.position = p;
    st.down = false;
    auto hit = TopHit(p);
    GameObject* target = hit ? hit->object : nullptr;
    d.pointerCurrentRaycast = target;
    if (st.mouseObject) {
        GameObject* g = st.mouseObject;
        // Forgotten before the handlers run, so they can't find the object still held.
        st.mouseObject = nullptr;
        st.mouseWeak = Weak();
        // Comes before OnMouseUp and needs the release to land on the object that was pressed, as
        // a button would.
        if (target == g) Execute<IMouseHandler>(g, [](IMouseHandler& h) { h.OnMouseUpAsButton(); });
        Execute<IMouseHandler>(g, [](IMouseHandler& h) { h.OnMouseUp(); });
    }
    if (d.pointerPress) {
        GameObject* pressed = d.pointerPress;
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        // If the pointer-up handler destroyed the pressed object, this clears it and no click
        // follows.
        Refresh(st);
        GameObject* clickTarget = target && !hit->world() ? GetEventHandler<IPointerClickHandler>(target) : nullptr;
        if (d.pointerPress && d.pointerPress == clickTarget && d.eligibleForClick)
            Execute<IPointerClickHandler>(d.pointerPress, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    Refresh(st);
    if (d.pointerDrag && d.dragging)
        Execute<IEndDragHandler>(d.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerPress = d.rawPointerPress = d.pointerDrag = nullptr;
    st.press = st.rawPress = st.drag = Weak();
    // A lifted finger is no longer over anything, while a mouse stays where it is and keeps
    // hovering.
    if (d.pointerType == PointerType::Touch) EnterExit(st, nullptr);
    else EnterExit(st, target && !hit->world() ? target : nullptr);
}

void Wheel(const InputEvent& e) {
    auto& st = S().pointers[e.pointerId];
    Refresh(st);
    auto& d = st.data;
    d.scrollDelta = e.wheel;
    // Uses the position from the pointer's last event. The scroll is offered up the hierarchy, so
    // an object inside a scrolling area needn't handle it.
    auto hit = TopHit(d.position);
    if (hit && !hit->world())
        ExecuteHierarchy<IScrollHandler>(hit->object, [&](IScrollHandler& h) { h.OnScroll(d); });
}

// Maps device button numbers to the bits Input reads: 1 gives 1, 3 gives 2 and 2 gives 4, so
// device button 3 is button 1 for Input. Other buttons give 0 and leave the masks alone.
int ButtonBit(int button) { return button == 1 ? 1 : button == 3 ? 2 : button == 2 ? 4 : 0; }

void Handle(const InputEvent& e) {
    auto& s = S();
    switch (e.type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerMove:
        case InputEventType::PointerUp: {
            auto& st = s.pointers[e.pointerId];
            st.data.pointerId = e.pointerId;
            st.data.pointerType = e.pointerType;
            Refresh(st);
            // A touch counts as the first mouse button, so code that polls the mouse works with a
            // finger too.
            int bit = e.pointerType == PointerType::Touch ? 1 : ButtonBit(e.button);
            if (e.pointerType == PointerType::Mouse || e.pointerId <= 1) s.mouse = Screen::FromDesign(e.position);
            if (e.type == InputEventType::PointerDown) {
                s.buttons |= bit, s.buttonsDown |= bit;
                // A further button pressed during a press sets its bit but starts no second press.
                if (!st.down) PointerDown(st, e);
            } else if (e.type == InputEventType::PointerUp) {
                s.buttons &= ~bit, s.buttonsUp |= bit;
                if (st.down) PointerUp(st, e);
            } else {
                PointerMove(st, e);
            }
            break;
        }
        case InputEventType::Wheel: Wheel(e); break;
        case InputEventType::KeyDown: {
            // Repeats from a held key don't count as new presses for Input, yet the selected
            // object still gets them below.
            if (!e.repeat) {
                s.keys.insert(e.key);
                s.keysDown.insert(e.key);
            }
            // The selected object takes the key. Escape reaches the back handlers just when
            // nothing is selected and it isn't a repeat.
            if (GameObject* sel = Alive(s.selectedWeak, s.selected)) {
                Execute<ISelectHandler>(sel, [&](ISelectHandler& h) { h.OnKey(e); });
            } else if (e.key == Key::Escape && !e.repeat) {
                s.back.Raise();
            }
            break;
        }
        case InputEventType::KeyUp:
            s.keys.erase(e.key);
            s.keysUp.insert(e.key);
            break;
        case InputEventType::TextInput:
        case InputEventType::Paste:
            if (GameObject* sel = Alive(s.selectedWeak, s.selected))
                Execute<ISelectHandler>(sel, [&](ISelectHandler& h) { h.OnText(e.text); });
            break;
        case InputEventType::TextEditing:
            if (GameObject* sel = Alive(s.selectedWeak, s.selected))
                Execute<ISelectHandler>(sel, [&](ISelectHandler& h) { h.OnComposition(e.text, e.cursor); });
            break;
        case InputEventType::Quit: Engine::RequestQuit(); break;
        case InputEventType::AppPaused: Engine::Pause(true); break;
        case InputEventType::AppResumed: Engine::Pause(false); break;
        default: break;
    }
    // Raised after the UI has acted, so listeners see the state the event led to. Event types not
    // handled above arrive here as well.
    s.deviceEvents.Raise(e);
}

}  // namespace

// ---------------------------------------------------------------- public

void InstallUi(RenderDevice& device) {
    // Installing twice would otherwise leave two sets of handlers running in each frame.
    UninstallUi();
    auto& s = S();
    s.device = &device;
    s.installed = true;
    s.frameStart = Engine::onFrameStart().Add([] { UiSystem::ProcessInput(); });
    s.render = Engine::onRender().Add([] { UiSystem::Render(); });
    // Presenting after the end-of-frame tasks lets them capture what was drawn.
    s.frameEnd = Engine::onFrameEnd().Add([] {
        if (S().present && S().device) S().device->Present();
    });
}

// Does nothing when the UI isn't installed. The selection is dropped without OnDeselect. The clear
// colour, the present flag and the back and device event listeners are kept for the next install.
void UninstallUi() {
    auto& s = S();
    if (!s.installed) return;
    Engine::onFrameStart().Remove(s.frameStart);
    Engine::onRender().Remove(s.render);
    Engine::onFrameEnd().Remove(s.frameEnd);
    s.installed = false;
    s.drawing = true;
    s.device = nullptr;
    s.pointers.clear();
    s.keys.clear(), s.keysDown.clear(), s.keysUp.clear();
    s.buttons = s.buttonsDown = s.buttonsUp = 0;
    s.selected = nullptr;
    s.selectedWeak = Weak();
    s.queue.Clear();
}

RenderDevice* UiDevice() { return S().device; }

bool UiSystem::installed() { return S().installed; }
Color UiSystem::clearColor() { return S().clear; }
void UiSystem::SetClearColor(Color c) { S().clear = c; }
void UiSystem::SetPresent(bool present) { S().present = present; }
void UiSystem::SetDrawing(bool drawing) { S().drawing = drawing; }
NotificationList<>& UiSystem::onBackKey() { return S().back; }
NotificationList<const InputEvent&>& UiSystem::onDeviceEvent() { return S().deviceEvents; }
const UiFrameStats& UiSystem::stats() { return S().stats; }

// Null for an id that has sent no event. The result points into the live state: it changes with
// later events and is gone after UninstallUi.
const PointerEventData* UiSystem::pointer(int pointerId) {
    auto it = S().pointers.find(pointerId);
    if (it == S().pointers.end()) return nullptr;
    Refresh(it->second);
    return &it->second.data;
}

std::vector<RaycastHit> UiSystem::RaycastAll(Vec2 screenPoint) {
    Frame f = BuildFrame();
    return RaycastFrame(f, screenPoint);
}

std::optional<RaycastHit> UiSystem::Raycast(Vec2 screenPoint) { return TopHit(screenPoint); }

std::optional<Vec2> UiSystem::ScreenPointOf(const GameObject& g) {
    FitCanvases();
    if (auto* canvas = g.GetComponentInParent<ui::Canvas>(true)) {
        Vec2 centre = g.transform().rect().center();
        Vec2 design = (canvas->rootCanvas()->worldToDesign() * g.transform().localToWorld()).Apply(centre);
        return Screen::FromDesign(design);
    }
    // World objects: the centre of their collider or sprite, through the camera that sees them.
    Vec2 world;
    bool found = false;
    // The first live collider decides, through its offset; next comes the sprite's centre, and
    // last the object's own position.
    for (auto* c : g.GetComponents<Collider2D>())
        if (Live(c)) {
            Affine2 m = g.transform().localToWorld();
            world = m.Apply(c->offset);
            found = true;
            break;
        }
    if (!found)
        if (auto* s = g.GetComponent<SpriteRenderer>(); s && s->sprite) {
            world = s->bounds().center();
            found = true;
        }
    if (!found) world = g.transform().position().xy();
    Camera* cam = nullptr;
    auto cams = Camera::allCameras();
    // Searched from the last camera back, so the one drawn on top is chosen when several see the
    // object.
    for (auto it = cams.rbegin(); it != cams.rend() && !cam; ++it)
        if ((*it)->Sees(g)) cam = *it;
    if (!cam) return std::nullopt;
    return cam->WorldToScreenPoint(world);
}

std::optional<Vec2> UiSystem::ScreenPointToLocal(const GameObject& g, Vec2 screen) {
    auto* canvas = g.GetComponentInParent<ui::Canvas>(true);
    if (!canvas) return std::nullopt;
    Affine2 m = canvas->rootCanvas()->worldToDesign() * g.transform().localToWorld();
    // An object scaled to zero along an axis squeezes its area to a line, and no single local
    // point belongs to a screen point.
    if (m.a * m.d - m.b * m.c == 0) return std::nullopt;
    return m.Inverse().Apply(Screen::ToDesign(screen));
}

void UiSystem::UpdateLayout() {
    FitCanvases();
    // A copy, so the loop stays valid if layout enables or disables a canvas and thereby changes
    // the registry. Roots are fitted before this because their size is what the layout divides up.
    auto canvases = internal::R().canvases;
    for (ui::Canvas* c : canvases)
        if (Live(c) && c->isRootCanvas()) {
            internal::RunLayout(c->gameObject());
            ++S().stats.layoutPasses;
        }
}

void UiSystem::Render() {
    auto& s = S();
    s.stats = {};
    UpdateTransitions();
    UpdateLayout();
    // Transitions and layout have run by now, so positions are current even when nothing is drawn.
    if (!s.device || !s.drawing) return;
    RenderDevice& d = *s.device;
    Frame f = BuildFrame();
    d.BeginFrame(s.clear);
    for (const Pass& pass : f.passes) {
        // The fill covers the full screen, including what earlier cameras drew.
        if (pass.camera && pass.camera->clearFlags == CameraClear::SolidColor)
            d.FillRect({0, 0, Screen::width, Screen::height}, pass.camera->backgroundColor, BlendMode::Opaque);
        int clip = -1;
        for (const Item& it : pass.items) {
            // At most one clip is pushed at a time. That suffices because a nested mask's
            // rectangle is already cut to its parent's.
            if (it.clip != clip) {
                if (clip >= 0) d.PopClip();
                clip = it.clip;
                if (clip >= 0) d.PushClip(f.clips[size_t(clip)]);
            }
            if (it.graphic) {
                if (it.alpha <= 0) continue;
                it.graphic->Draw(UiDraw{&d, it.m, it.alpha});
                ++s.stats.graphics;
            } else if (it.sprite) {
                DrawSprite(d, it);
                ++s.stats.sprites;
            }
        }
        // Each pass begins with no clip, so the last one must be taken off here.
        if (clip >= 0) d.PopClip();
    }
}

void UiSystem::ProcessInput() {
    auto& s = S();
    // Cleared before the device check, so presses and releases last from one call to the next and
    // don't linger when there is no device.
    s.keysDown.clear(), s.keysUp.clear();
    s.buttonsDown = s.buttonsUp = 0;
    if (!s.device) return;
    s.device->PollEvents(s.queue);
    // Canvases made since the last drawing are hit where they will be drawn.
    if (!s.queue.Empty()) FitCanvases();
    // A key pressed and released within one batch ends up in both keysDown and keysUp but not in
    // keys, so short taps aren't lost.
    InputEvent e;
    while (s.queue.Pop(e)) Handle(e);
}

// ---------------------------------------------------------------- EventSystem and Input

EventSystem* EventSystem::current() {
    for (EventSystem* e : internal::R().eventSystems)
        if (Live(e)) return e;
    return nullptr;
}
GameObject* EventSystem::currentSelectedGameObject() { return Alive(S().selectedWeak, S().selected); }
// The old object hears OnDeselect before the new one is stored, and the new one is stored before
// its OnSelect, so that handler finds itself selected. Null just clears the selection.
void EventSystem::SetSelectedGameObject(GameObject* g) {
    auto& s = S();
    GameObject* cur = currentSelectedGameObject();
    if (cur == g) return;
    Deselect(nullptr);
    s.selected = g;
    s.selectedWeak = W(g);
    if (g) Execute<ISelectHandler>(g, [](ISelectHandler& h) { h.OnSelect(); });
}
EventSystem::~EventSystem() { internal::Leave(internal::R().eventSystems, this); }
void EventSystem::OnEnable() { internal::Join(internal::R().eventSystems, this); }
void EventSystem::OnDisable() { internal::Leave(internal::R().eventSystems, this); }

bool Input::GetKey(Key k) { return S().keys.count(k) > 0; }
bool Input::GetKeyDown(Key k) { return S().keysDown.count(k) > 0; }
bool Input::GetKeyUp(Key k) { return S().keysUp.count(k) > 0; }
// Button numbers here start at 0. An unknown number gives an empty mask, so the queries answer
// false.
static int UnityButtonBit(int b) { return b == 0 ? 1 : b == 1 ? 2 : b == 2 ? 4 : 0; }
bool Input::GetMouseButton(int b) { return S().buttons & UnityButtonBit(b); }
bool Input::GetMouseButtonDown(int b) { return S().buttonsDown & UnityButtonBit(b); }
bool Input::GetMouseButtonUp(int b) { return S().buttonsUp & UnityButtonBit(b); }
Vec2 Input::mousePosition() { return S().mouse; }
int Input::touchCount() {
    int n = 0;
    for (auto& [id, st] : S().pointers)
        if (st.down && st.data.pointerType == PointerType::Touch) ++n;
    return n;
}

// ---------------------------------------------------------------- what can be tapped

namespace {

// A component that answers a press or a click; a bare Selectable only tints.
bool Answers(Component& c) {
    if (c.IsDestroyed() || !c.isActiveAndEnabled()) return false;
    if (internal::FastCast<IPointerClickHandler>(&c)) return true;
    // The exact type is compared: a plain Selectable is ruled out, while classes derived from it
    // that handle presses still count.
    return internal::FastCast<IPointerDownHandler>(&c) && typeid(c) != typeid(Selectable);
}

bool OnCanvas(const GameObject& g) {
    for (const GameObject* p = &g; p; p = p->parent())
        if (auto* c = internal::FastGet<Canvas>(*p); c && c->isActiveAndEnabled()) return true;
    return false;
}

// The object a UI press at `hit` reaches, as PointerDown finds it.
GameObject* UiReceiver(GameObject* hit) {
    // Press handlers go first, all the way up, before click handlers are considered.
    if (GameObject* g = GetEventHandler<IPointerDownHandler>(hit)) return g;
    return GetEventHandler<IPointerClickHandler>(hit);
}

bool OnScreen(Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= Screen::width && p.y <= Screen::height; }

// An inactive or destroyed object ends its branch. Parents are listed before their children.
void Collect(GameObject& g, std::vector<GameObject*>& out) {
    if (!g.activeInHierarchy() || g.IsDestroyed()) return;
    out.push_back(&g);
    for (int i = 0; i < g.childCount(); ++i) Collect(*g.GetChild(i), out);
}

}  // namespace

// Finds objects a tap would reach, by testing points on the same frame rather than trusting
// positions. One frame serves the whole search, as no handlers run in between.
std::vector<TappableTarget> TappableTargets(const TappableOptions& options) {
    std::vector<TappableTarget> out;
    if (!S().installed) return out;
    FitCanvases();
    Frame f = BuildFrame();
    // Graphic items by object, with their draw order (topmost first in the result).
    struct Drawn {
        const Item* item;
        int rank;
    };
    std::map<const GameObject*, std::vector<Drawn>> drawn;
    // Rank 0 is the topmost item and numbers grow towards the back. Items that aren't live use up
    // a number too, which leaves the order intact.
    int rank = 0;
    for (auto pass = f.passes.rbegin(); pass != f.passes.rend(); ++pass)
        for (auto it = pass->items.rbegin(); it != pass->items.rend(); ++it, ++rank) {
            const Component* c = it->graphic ? static_cast<const Component*>(it->graphic) : it->sprite;
            if (Live(c)) drawn[&c->gameObject()].push_back({&*it, rank});
        }

    std::vector<GameObject*> objects;
    std::vector<Scene*> scenes;
    for (int i = 0; i < SceneManager::sceneCount(); ++i) scenes.push_back(SceneManager::GetSceneAt(i));
    scenes.push_back(&SceneManager::Persistent());
    for (Scene* s : scenes)
        for (GameObject* root : s->GetRootGameObjects()) Collect(*root, objects);

    std::vector<std::pair<int, TappableTarget>> found;
    for (GameObject* g : objects) {
        bool answers = false, mouse = false;
        for (auto& c : g->components()) {
            if (Answers(*c)) answers = true;
            if (!c->IsDestroyed() && c->isActiveAndEnabled() && internal::FastCast<IMouseHandler>(c.get())) mouse = true;
        }
        if (!answers && !mouse) continue;
        const bool ui = OnCanvas(*g);
        // The kind of handler must suit the place: a press or click handler on a canvas, a mouse
        // handler in the world.
        if (!(ui ? answers : mouse)) continue;
        bool interactable = true;
        for (auto& c : g->components())
            if (auto* sel = internal::FastCast<Selectable>(c.get()))
                if (!sel->IsDestroyed() && sel->isActiveAndEnabled() && !sel->IsInteractable()) interactable = false;
        if (!interactable) continue;

        // Its own graphics and those below it that a press would bring to it.
        std::vector<Drawn> mine;
        for (auto& [obj, items] : drawn)
            if (obj == g || obj->IsChildOf(g))
                for (auto& d : items) mine.push_back(d);
        std::sort(mine.begin(), mine.end(), [](const Drawn& a, const Drawn& b) { return a.rank < b.rank; });

        std::vector<Vec2> tries;
        // The object's own centre is tried first, then the centres of its graphics from the top
        // down, up to eight points in all. This finds a spot when the centre is covered or empty.
        if (auto p = UiSystem::ScreenPointOf(*g)) tries.push_back(*p);
        for (size_t i = 0; i < mine.size() && tries.size() < 8; ++i)
            if (mine[i].item->graphic) {
                Rect r = mine[i].item->graphic->transform().rect();
                tries.push_back(Screen::FromDesign(mine[i].item->m.Apply(r.center())));
            }
        std::optional<Vec2> at;
        int atRank = INT_MAX;
        for (Vec2 p : tries) {
            if (!OnScreen(p)) continue;
            auto hits = RaycastFrame(f, p);
            if (hits.empty()) continue;
            const RaycastHit& top = hits.front();
            GameObject* reached = top.world() ? top.object : UiReceiver(top.object);
            // Something else on top that takes the press rules this point out, and the next one is
            // tried.
            if (reached != g || top.world() == ui) continue;
            at = p;
            // The rank comes from the item that was hit. With no match it stays INT_MAX and the
            // target is sorted to the end.
            for (auto& d : mine)
                if (&(d.item->graphic ? static_cast<Component*>(d.item->graphic) : d.item->sprite)->gameObject() ==
                    top.object)
                    atRank = std::min(atRank, d.rank);
            break;
        }
        if (!at) continue;

        bool visible = false;
        for (auto& d : mine) {
            const Item& it = *d.item;
            // Group alpha is included for graphics: a colour alpha of 1 under a group at 0 leaves
            // nothing to see, though the object may still be tappable.
            if (it.graphic ? it.graphic->DrawColor(it.alpha).a > 0.01f : it.sprite->color.a > 0.01f && it.sprite->sprite)
                visible = true;
        }
        if (!visible && !options.includeInvisible) continue;
        TappableTarget t;
        t.object = g;
        t.path = g->Path();
        t.centre = *at;
        t.visible = visible;
        t.world = !ui;
        found.emplace_back(atRank, std::move(t));
    }
    // Topmost first; equal ranks keep the order in which the scenes were walked.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [r, t] : found) out.push_back(std::move(t));
    return out;
}

}  // namespace engine::ui
