/*
 * Implements the object tree: rectangle layout, component identity, and the moving, copying and
 * destroying of subtrees. Layout is computed on demand by walking parent links, so no cached
 * result goes stale when an ancestor changes. An object in the tree is held by a unique_ptr in its
 * parent's or scene's list, and moving it means taking that pointer out with DetachFromParent and
 * handing it to another list. Copying takes two passes: the tree is duplicated while a CloneMap
 * records the pairs, then references inside the copy are redirected.
 */
#include "platform/Object.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>

#include "platform/EngineInternal.h"
#include "platform/Scene.h"
#include "platform/Task.h"

namespace engine {

namespace {
// Both hooks may stay null; their callers test them before use.
CloneRemapHook g_remapHook = nullptr;
TypeNameHook g_typeNameHook = nullptr;
}
void SetCloneRemapHook(CloneRemapHook hook) { g_remapHook = hook; }
void SetTypeNameHook(TypeNameHook hook) { g_typeNameHook = hook; }

// ---------------------------------------------------------------- RectTransform

static Vec2 ParentSize(const GameObject& g) {
    // Recurses upward through size() until an object without a parent, which sees a parent size of
    // zero and so is exactly its sizeDelta.
    return g.parent() ? g.parent()->transform().size() : Vec2{0, 0};
}

// sizeDelta is added to the part of the parent the anchors span. With a parent 200 wide, anchors 0
// to 1 and sizeDelta -20 give 180; equal anchors give sizeDelta alone.
Vec2 RectTransform::size() const {
    Vec2 ps = _owner ? ParentSize(*_owner) : Vec2{};
    return {sizeDelta.x + (anchorMax.x - anchorMin.x) * ps.x, sizeDelta.y + (anchorMax.y - anchorMin.y) * ps.y};
}

// The origin is the pivot, so a 100 by 100 object with pivot (0.5, 0.5) starts at (-50, -50).
Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The point of the parent's rectangle that anchoredPosition is measured from.
static Vec2 AnchorReference(const RectTransform& t) {
    const GameObject* p = t.gameObject().parent();
    if (!p) return {};
    Rect pr = p->transform().rect();
    // The pivot picks a point between the anchors. With anchors 0 to 1, pivot 0.25 and a parent
    // 200 wide with a centred pivot, x is -100 + 0.25 * 200 = -50.
    Vec2 a{Lerp(t.anchorMin.x, t.anchorMax.x, t.pivot.x), Lerp(t.anchorMin.y, t.anchorMax.y, t.pivot.y)};
    return {pr.x + a.x * pr.width, pr.y + a.y * pr.height};
}

Vec3 RectTransform::localPosition() const {
    Vec2 r = _owner ? AnchorReference(*this) : Vec2{};
    return {r.x + anchoredPosition.x, r.y + anchoredPosition.y, localZ};
}

// The inverse of localPosition(): anchors and pivot stay as they are and only the offset from the
// anchor reference changes.
void RectTransform::SetLocalPosition(Vec3 p) {
    Vec2 r = _owner ? AnchorReference(*this) : Vec2{};
    anchoredPosition = {p.x - r.x, p.y - r.y};
    localZ = p.z;
}

// Solves size() for sizeDelta: for a width of 150 under a parent 200 wide with anchors 0 to 1, it
// stores -50.
void RectTransform::SetSizeWithCurrentAnchors(Vec2 s) {
    Vec2 ps = _owner ? ParentSize(*_owner) : Vec2{};
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * ps.x, s.y - (anchorMax.y - anchorMin.y) * ps.y};
}

Affine2 RectTransform::localToParent() const {
    Vec3 p = localPosition();
    return Affine2::TRS({p.x, p.y}, localRotation, {localScale.x, localScale.y});
}

Affine2 RectTransform::localToWorld() const {
    Affine2 m = localToParent();
    // Ancestors multiply from the left, so the object's own transform applies first and the root's
    // last.
    for (const GameObject* g = _owner ? _owner->parent() : nullptr; g; g = g->parent())
        m = g->transform().localToParent() * m;
    return m;
}

// Depth is a plain sum of localZ up the chain; scale and rotation affect only x and y.
Vec3 RectTransform::position() const {
    Vec2 p = localToWorld().Apply({0, 0});
    float z = localZ;
    for (const GameObject* g = _owner ? _owner->parent() : nullptr; g; g = g->parent()) z += g->transform().localZ;
    return {p.x, p.y, z};
}

// Undoes position(): x and y go through the inverse of the parent's world matrix, and the
// ancestors' localZ values are subtracted from z. If that matrix has a zero determinant, Inverse()
// yields the identity and x and y are used as local values.
void RectTransform::SetPosition(Vec3 world) {
    const GameObject* p = _owner ? _owner->parent() : nullptr;
    Vec2 local = p ? p->transform().localToWorld().Inverse().Apply({world.x, world.y}) : Vec2{world.x, world.y};
    float z = world.z;
    for (const GameObject* g = p; g; g = g->parent()) z -= g->transform().localZ;
    SetLocalPosition(Vec3{local.x, local.y, z});
}

// Multiplies the scales per axis and ignores rotation, so under a rotated parent the axes are
// still each object's own.
Vec2 RectTransform::lossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    for (const GameObject* g = _owner ? _owner->parent() : nullptr; g; g = g->parent())
        s = s * Vec2{g->transform().localScale.x, g->transform().localScale.y};
    return s;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    Rect r = rect();
    Affine2 m = localToWorld();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.height});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x + r.width, r.y});
}

Rect RectTransform::worldRect() const {
    Vec2 c[4];
    GetWorldCorners(c);
    // Starts from a real corner rather than zero, which would otherwise be pulled into the bounds
    // of a rectangle far from the origin.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---------------------------------------------------------------- Component

Component::~Component() { Lifecycle::Unregister(this); }

RectTransform& Component::transform() const { return _owner->transform(); }
const std::string& Component::name() const { return _owner->name(); }

void Component::SetEnabled(bool enabled) {
    // Lifecycle is told only of real changes, so setting the same value twice has no second
    // effect.
    if (_enabled == enabled) return;
    _enabled = enabled;
    Lifecycle::ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return _enabled && _owner && _owner->activeInHierarchy(); }

std::string_view Component::TypeName() const {
    if (g_typeNameHook)
        if (std::string_view registered = g_typeNameHook(*this); !registered.empty()) return registered;
    // Unregistered types answer their demangled C++ name; cached per type.
    static thread_local std::unordered_map<const std::type_info*, std::string> cache;
    // Component is polymorphic, so typeid gives the most derived type, not Component itself.
    const std::type_info& ti = typeid(*this);
    auto it = cache.find(&ti);
    if (it == cache.end()) {
        int status = 0;
        char* d = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
        // The name is copied into the cache before the demangler's buffer is freed. Map entries do
        // not move on rehash, so the returned view stays valid while the thread that asked for it
        // lives.
        it = cache.emplace(&ti, status == 0 && d ? d : ti.name()).first;
        std::free(d);
    }
    return it->second;
}

// The engine:: qualifier is needed because the member of the same name hides the free function.
TaskHandle Component::StartTask(Task task) { return engine::StartTask(this, std::move(task)); }
void Component::StopAllTasks() { tasks_internal::StopOwnedByComponent(this); }

void Component::SendMessageUpwards(std::string_view message, const MessageArg& arg) const {
    if (_owner) _owner->SendMessageUpwards(message, arg);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : _name(std::move(name)) { _transform._owner = this; }

// The explicit order matters: left to member destruction, the transform would go before the
// components, and the components before the children.
GameObject::~GameObject() {
    // Children first, then components, so that nothing sees a half-destroyed parent.
    _children.clear();
    _components.clear();
}

// Without a parent there must be an active scene, since its pointer is used unchecked.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto g = std::make_unique<GameObject>(std::move(name));
    if (parent) return parent->AddChild(std::move(g));
    Scene* s = SceneManager::GetActiveScene();
    return s->AddRoot(std::move(g));
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    return std::make_unique<GameObject>(std::move(name));
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Lifecycle::RefreshActive(this);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<size_t>(index)].get();
}

int GameObject::GetSiblingIndex() const {
    // Siblings() is not const because it hands out a list that can be changed; here it is only
    // read.
    const auto* list = const_cast<GameObject*>(this)->Siblings();
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index counts positions after the object has been taken out: moving A to 1 in [A, B, C]
// leaves [B, C] and then gives [B, A, C]. Out-of-range values are clamped, and a detached root is
// left alone.
void GameObject::SetSiblingIndex(int index) {
    auto* list = Siblings();
    if (!list) return;
    int cur = GetSiblingIndex();
    auto self = std::move((*list)[static_cast<size_t>(cur)]);
    list->erase(list->begin() + cur);
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

// Any index past the end would do, since SetSiblingIndex clamps it to the list size.
void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

void GameObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& c : _children) c->SetSceneRecursive(scene);
}

// Passes ownership to the caller, so dropping the result destroys the whole subtree. The result is
// null for a detached root, whose owner is outside the tree. After leaving a parent, _scene keeps
// its old value until the object is attached again.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    std::unique_ptr<GameObject> self;
    if (_parent) {
        auto& list = _parent->_children;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            self = std::move(*it);
            list.erase(it);
        }
        _parent = nullptr;
    } else if (_scene) {
        self = _scene->TakeRoot(this);
    }
    return self;
}

// The child must not be null. Its parent, scene and list entry are set before RefreshActive, so
// that call sees the finished tree.
GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->_parent = this;
    raw->SetSceneRecursive(_scene);
    _children.push_back(std::move(child));
    Lifecycle::RefreshActive(raw);
    return raw;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    // Naming the current parent again does nothing and keeps the sibling order; a null parent is
    // let through even for a root.
    if (parent == _parent && parent) return;
    // Refuses a move under itself or its own descendant, which would make a cycle that upward
    // walks never leave.
    if (parent && (parent == this || parent->IsChildOf(this))) return;
    // Must be read before detaching, because the world position depends on the old ancestors.
    Vec3 world = _transform.position();
    Scene* targetScene = parent ? parent->_scene : (_scene ? _scene : SceneManager::GetActiveScene());
    auto self = DetachFromParent();
    // A detached root is owned by its caller's unique_ptr, so there is no pointer to move and it
    // stays put; AddChild is the way to attach it.
    if (!self) return;
    if (parent) {
        _parent = parent;
        SetSceneRecursive(parent->_scene);
        parent->_children.push_back(std::move(self));
        // Placed before RefreshActive, so whatever that call sets off already sees the final
        // position.
        if (worldPositionStays) _transform.SetPosition(world);
        Lifecycle::RefreshActive(this);
    } else {
        targetScene->AddRoot(std::move(self));
        if (worldPositionStays) _transform.SetPosition(world);
    }
}

// An object counts as a child of itself.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = this; g; g = g->_parent)
        if (g == ancestor) return true;
    return false;
}

// Takes the first child with a matching name at each level and never backtracks: with two children
// named A, "A/B" fails if only the second holds B. Empty parts are skipped, so "/A//B" equals
// "A/B".
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->_children)
            if (c->_name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::FindDeep(std::string_view name, bool includeInactive) const {
    for (auto& c : _children) {
        // Skips the inactive child's whole subtree, not just the child.
        if (!includeInactive && !c->_activeInHierarchy) continue;
        if (c->_name == name) return c.get();
        if (auto* f = c->FindDeep(name, includeInactive)) return f;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = _name;
    for (const GameObject* g = _parent; g; g = g->_parent) p = g->_name + "/" + p;
    return p;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set before registration and any enabling, so code reached from either can
    // already use the component's object.
    raw->_owner = this;
    _components.push_back(std::move(component));
    Lifecycle::Register(raw);
    if (_activeInHierarchy) Lifecycle::ComponentEnabledChanged(raw);
    return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : _components)
        if (!c->_destroyed && c->TypeName() == typeName) return c.get();
    return nullptr;
}

void GameObject::SendMessage(std::string_view message, const MessageArg& arg) {
    // Index loop: handlers may add components; destroyed ones are skipped.
    for (size_t i = 0; i < _components.size(); ++i) {
        // Looked up afresh on each pass, since a handler that adds a component may reallocate the
        // vector; the component itself does not move.
        Component* c = _components[i].get();
        if (!c->_destroyed) c->OnMessage(message, arg);
    }
}

void GameObject::SendMessageUpwards(std::string_view message, const MessageArg& arg) {
    // An inactive object is passed over, but the walk goes on to its ancestors.
    for (GameObject* g = this; g; g = g->_parent)
        if (g->_activeInHierarchy) g->SendMessage(message, arg);
}

void GameObject::BroadcastMessage(std::string_view message, const MessageArg& arg) {
    if (!_activeInHierarchy) return;
    SendMessage(message, arg);
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->BroadcastMessage(message, arg);
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->_destroyPending) return;
    if (!object->_scene) {
        // Detached: nobody can be iterating it, so it goes at once.
        auto self = object->DetachFromParent();
        if (!self && !object->_parent) {
            // A detached root owned by a caller's unique_ptr: only mark it.
            object->_destroyPending = true;
        }
        // For a detached child, self goes out of scope here and deletes the subtree, so the
        // caller's pointer is dead on return.
        return;
    }
    Lifecycle::QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (!component || component->_destroyed) return;
    Lifecycle::QueueDestroy(component);
}

// Builds the copy with no scene and _activeInHierarchy false, whatever the original's state, while
// _activeSelf is carried over. Every object and component is entered in the map for the later
// reference pass.
std::unique_ptr<GameObject> GameObject::CloneTree(const GameObject& o, CloneMap& map) {
    auto g = std::make_unique<GameObject>(o._name);
    map.Add(&o, g.get());
    g->tag = o.tag;
    g->layer = o.layer;
    g->_activeSelf = o._activeSelf;
    RectTransform& t = g->_transform;
    t = o._transform;
    // The assignment above also copied the original's owner pointer; without this line the copy's
    // layout would follow the original's parent.
    t._owner = g.get();
    for (auto& c : o._components) {
        if (c->_destroyed) continue;
        auto copy = c->Clone();
        Component* raw = copy.get();
        raw->_owner = g.get();
        map.Add(c.get(), raw);
        g->_components.push_back(std::move(copy));
        Lifecycle::Register(raw);
    }
    for (auto& ch : o._children) {
        // Objects already waiting for destruction are not copied, as with destroyed components
        // above.
        if (ch->_destroyPending) continue;
        auto cc = CloneTree(*ch, map);
        cc->_parent = g.get();
        g->_children.push_back(std::move(cc));
    }
    return g;
}

// Runs only once the whole tree exists, because a component may refer to an object copied after
// it. The registered hook goes first, so OnCloned sees fields it has already fixed.
static void RemapTree(GameObject& g, const CloneMap& map) {
    for (auto& c : g.components()) {
        if (g_remapHook) g_remapHook(*c, map);
        c->OnCloned(map);
    }
    for (auto& ch : g.children()) RemapTree(*ch, map);
}

// A caller that passes a map can look up the copy of any original afterwards.
std::unique_ptr<GameObject> GameObject::CloneDetached(const GameObject& original, CloneMap* outMap) {
    CloneMap local;
    CloneMap& map = outMap ? *outMap : local;
    auto copy = CloneTree(original, map);
    RemapTree(*copy, map);
    return copy;
}

GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent) {
    auto copy = CloneDetached(original);
    if (parent) return parent->AddChild(std::move(copy));
    return SceneManager::GetActiveScene()->AddRoot(std::move(copy));
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->_parent) object = object->_parent;  // only whole trees move
    if (object->_scene == &SceneManager::Persistent()) return;
    // Null for a detached root held by a caller, in which case nothing moves.
    auto self = object->DetachFromParent();
    if (self) SceneManager::Persistent().AddRoot(std::move(self));
}

// The list that holds this object's owning pointer, or null for a detached root. Changing it
// changes the real tree.
std::vector<std::unique_ptr<GameObject>>* GameObject::Siblings() {
    if (_parent) return &_parent->_children;
    if (_scene) return &_scene->_roots;
    return nullptr;
}

}  // namespace engine
