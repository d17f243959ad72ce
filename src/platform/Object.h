#pragma once
// Objects, components and the rectangle transform every object carries.
//
// Ownership runs down the tree: a scene owns its root objects, an object owns its children and its
// components. Everything else holds plain pointers or life tokens (Weak) across the tree.
// Lifecycle calls happen only for objects that belong to a loaded scene; a detached tree (a prefab
// being built, a fresh copy) stays silent until it is attached.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/Math.h"

namespace engine {

class GameObject;
class Component;
class Scene;
class Task;
class TaskHandle;

// The one argument of a named message.
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

// Tells whether the thing it was taken from still exists. Cheap to copy, safe after destruction.
class Weak {
public:
    Weak() = default;
    explicit Weak(std::weak_ptr<void> token) : _token(std::move(token)) {}
    bool Alive() const { return !_token.expired(); }
    explicit operator bool() const { return Alive(); }

private:
    std::weak_ptr<void> _token;
};

// Where the copies of an instantiated tree went, for fixing references inside the copy.
class CloneMap {
public:
    void Add(const GameObject* from, GameObject* to) { _objects[from] = to; }
    void Add(const Component* from, Component* to) { _components[from] = to; }
    GameObject* Map(GameObject* p) const {
        auto it = _objects.find(p);
        return it == _objects.end() ? p : it->second;
    }
    template <class T>
    T* Map(T* p) const requires std::is_base_of_v<Component, T> {
        auto it = _components.find(p);
        return it == _components.end() ? p : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<const GameObject*, GameObject*> _objects;
    std::unordered_map<const Component*, Component*> _components;
};

// Layout of an object inside its parent's rectangle (y points up, as in the designs).
class RectTransform {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees around z
    float localZ = 0;

    GameObject& gameObject() const { return *_owner; }

    // The size and local rectangle (relative to this object's pivot).
    Vec2 size() const;
    Rect rect() const;
    // Position of the pivot in the parent's space (relative to the parent's pivot).
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    void SetLocalPosition(Vec2 p) { SetLocalPosition(Vec3{p.x, p.y, localZ}); }
    void SetSizeWithCurrentAnchors(Vec2 size);

    Affine2 localToParent() const;
    Affine2 localToWorld() const;
    Vec3 position() const;  // world position of the pivot
    void SetPosition(Vec3 world);
    Vec2 lossyScale() const;
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec2 out[4]) const;
    Rect worldRect() const;  // axis-aligned bounds of the corners

private:
    friend class GameObject;
    GameObject* _owner = nullptr;
};

class Component {
public:
    Component() = default;
    // A copy keeps the fields and the enabled flag, never the identity.
    Component(const Component& other) : _enabled(other._enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *_owner; }
    RectTransform& transform() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }
    Weak weak() const { return Weak(_life); }

    template <class T>
    T* GetComponent() const;

    // Runs a task owned by this component's object; it also stops when this component is destroyed.
    TaskHandle StartTask(Task task);
    void StopAllTasks();

    // Sends up the hierarchy from this object (see GameObject::SendMessageUpwards).
    void SendMessageUpwards(std::string_view message, const MessageArg& arg = {}) const;

    virtual std::unique_ptr<Component> Clone() const = 0;
    // The registered type name (scene files); the C++ type name when unregistered.
    virtual std::string_view TypeName() const;

    // Lifecycle. Awake once when first active in a loaded scene; OnEnable/OnDisable with activity;
    // Start before the first Update, on the frame after the component became active and enabled.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // A named message; components ignore names they do not know.
    virtual void OnMessage(std::string_view /*message*/, const MessageArg& /*arg*/) {}
    // After Instantiate: fix pointers that pointed into the original tree.
    virtual void OnCloned(const CloneMap& /*map*/) {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;
    GameObject* _owner = nullptr;
    std::shared_ptr<char> _life = std::make_shared<char>();
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable delivered and OnDisable not yet
    bool _destroyed = false;
    int _registryIndex = -1;
    int _startFrame = 0;  // first frame on which Start may run
};

// Components derive from ComponentT<Self> (or ComponentT<Self, Base>) to get Clone for free.
template <class Derived, class Base = Component>
class ComponentT : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Creates an object under `parent`, or as a root of the active scene when parent is null.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Creates a detached object, owned by the caller until attached (prefab building).
    static std::unique_ptr<GameObject> CreateDetached(std::string name);

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::string tag;
    int layer = 0;

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    RectTransform& transform() { return _transform; }
    const RectTransform& transform() const { return _transform; }
    Scene* scene() const { return _scene; }
    Weak weak() const { return Weak(_life); }
    bool IsDestroyed() const { return _destroyPending; }

    // --- hierarchy
    GameObject* parent() const { return _parent; }
    int childCount() const { return static_cast<int>(_children.size()); }
    GameObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Moves this object under `parent` (null: a root of the parent's scene, or of the active scene).
    void SetParent(GameObject* parent, bool worldPositionStays = false);
    // Attaches a detached tree as the last child.
    GameObject* AddChild(std::unique_ptr<GameObject> child);
    bool IsChildOf(const GameObject* ancestor) const;
    // "A/B/C" below this object, inactive objects included; "" is this object.
    GameObject* Find(std::string_view path) const;
    // First object with this name anywhere below, depth first.
    GameObject* FindDeep(std::string_view name, bool includeInactive = true) const;
    // "Root/A/B" from the scene root.
    std::string Path() const;

    // --- components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->_parent)
            if (includeInactive || g->_activeInHierarchy)
                if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // --- messages
    // To every component of this object and each active ancestor, from here upward.
    void SendMessageUpwards(std::string_view message, const MessageArg& arg = {});
    // To the components of this object only.
    void SendMessage(std::string_view message, const MessageArg& arg = {});
    // To this object and every active descendant.
    void BroadcastMessage(std::string_view message, const MessageArg& arg = {});

    // --- life
    // Takes effect at the end of the frame (at once for a detached tree).
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Deep copy: the copy is attached under `parent` (or as a root of the active scene) and wakes up.
    static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Deep copy that stays detached and silent.
    static std::unique_ptr<GameObject> CloneDetached(const GameObject& original, CloneMap* map = nullptr);
    // Moves a root object (and its tree) to the persistent scene.
    static void DontDestroyOnLoad(GameObject* object);

    // --- engine internals
    std::unique_ptr<GameObject> DetachFromParent();
    const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }
    int taskCount = 0;  // tasks owned; lets deactivation skip the task list when zero

private:
    friend class Scene;
    friend class Lifecycle;
    friend class Engine;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : _children) ch->template CollectInChildren<T>(out, includeInactive);
    }
    void SetSceneRecursive(Scene* scene);
    std::vector<std::unique_ptr<GameObject>>* Siblings();
    static std::unique_ptr<GameObject> CloneTree(const GameObject& original, CloneMap& map);

    std::string _name;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyPending = false;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    RectTransform _transform;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

template <class T>
T* Component::GetComponent() const {
    return _owner ? _owner->GetComponent<T>() : nullptr;
}

// Reference fixing for registered component types (set by the scene-file module).
using CloneRemapHook = void (*)(Component& copy, const CloneMap& map);
void SetCloneRemapHook(CloneRemapHook hook);
// Registered type names for Component::TypeName (set by the scene-file module); empty when unregistered.
using TypeNameHook = std::string_view (*)(const Component& component);
void SetTypeNameHook(TypeNameHook hook);

}  // namespace engine
