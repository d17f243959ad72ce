/*
 * Reads and writes component fields by name through the reflection registry, and turns components,
 * objects and scenes into scene-file JSON. Access by name starts in FindField, which resolves a
 * dotted path to a raw address and its type; the typed and JSON getters and setters then work on
 * that address. JSON writes are parsed into a scratch copy before they reach the field, with
 * references resolved from the component's object. The dump functions nest instead: a scene writes
 * its roots, an object writes its components and children, and values equal to their defaults are
 * left out.
 */
#include "platform/scenefile/FieldAccess.h"

#include "platform/Scene.h"
#include "platform/scenefile/ValueJson.h"

namespace engine {

namespace {

using scenefile::Json;

// A written reference: relative when both objects share a tree, from the scene's roots otherwise.
std::string PathFrom(const GameObject& from, const GameObject& to) {
    // An empty relative path selects the absolute form, such as "/Root/A", which LiveResolver
    // below accepts when the text is read back.
    std::string rel = scenefile::RelativePath(from, to);
    return rel.empty() ? "/" + to.Path() : rel;
}

// Paths as an author writes them at run time: relative to the object, "/Root/A" from its scene's roots
// (or from the top of a detached tree).
class LiveResolver : public scenefile::RefResolver {
public:
    // Keeps a plain pointer to the object, so a resolver must not outlive it; SetFieldJson uses
    // one on the stack for a single read.
    explicit LiveResolver(GameObject& self) : _self(&self) {}
    GameObject* Resolve(std::string_view path, std::string& error) const override {
        if (path.empty()) {
            error = "empty path";
            return nullptr;
        }
        if (path.front() != '/') return scenefile::WalkPath(_self, path, nullptr, error);
        return scenefile::WalkAbsolute(
            path,
            [&](std::string_view head) -> GameObject* {
                // In a scene, the first root with a matching name wins. Destroyed roots are passed
                // over, so one cannot hide a live root of the same name.
                if (Scene* s = _self->scene()) {
                    for (GameObject* r : s->GetRootGameObjects())
                        if (r->name() == head && !r->IsDestroyed()) return r;
                    return nullptr;
                }
                // Without a scene there is a single possible root, the topmost parent. "/Root/A"
                // therefore resolves from a detached tree if that top object is named "Root", and
                // finds no root otherwise.
                GameObject* g = _self;
                while (g->parent()) g = g->parent();
                return g->name() == head ? g : nullptr;
            },
            nullptr, error);
    }

private:
    GameObject* _self;
};

// Callers may pass a null error pointer when they want just the true or false result.
void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// A scratch value of a type, freed on every path out.
struct Scratch {
    const ValueType& type;
    // Owned: made by the type's create and released by the destroy of that same type.
    void* p;
    explicit Scratch(const ValueType& t) : type(t), p(t.create()) {}
    ~Scratch() { type.destroy(p); }
    // A copy would hold the same pointer and destroy the value twice.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

}  // namespace

// Walks the path one name at a time, keeping the field list to search and the address of the value
// that owns it. For "style.tint" the first round finds style in the component and moves into its
// struct; the second finds tint there and returns its address. The result points into the live
// component, so it is valid no longer than the component is.
FieldRef FindField(Component& component, std::string_view path) {
    const ComponentType* type = ComponentRegistry::TypeOf(component);
    if (!type || path.empty()) return {};
    const FieldList* list = type;
    void* owner = &component;
    while (true) {
        size_t dot = path.find('.');
        std::string_view name = path.substr(0, dot);
        const FieldInfo* f = list->FindField(name);
        if (!f) return {};
        void* at = f->At(owner);
        // The last name may be of any kind, so a whole list or struct can be returned too; the
        // JSON functions rely on this.
        if (dot == std::string_view::npos) return {at, &f->type()};
        // More names follow, so this one must be a struct. Elements of a list cannot be reached by
        // path.
        if (f->kind() != FieldKind::Struct) return {};
        const StructType* s = f->type().structType();
        // A struct with a text form counts as one value, and its inner fields are not reachable by
        // path.
        if (!s || s->hasTextForm()) return {};
        list = s;
        owner = at;
        path = path.substr(dot + 1);
    }
}

std::optional<FieldValue> GetField(const Component& component, std::string_view path) {
    // FindField needs a mutable component, but the address is used here for reading alone, so the
    // cast changes nothing.
    FieldRef f = FindField(const_cast<Component&>(component), path);
    if (!f) return std::nullopt;
    const void* p = f.address;
    switch (f.type->kind) {
        case FieldKind::Bool: return FieldValue(*static_cast<const bool*>(p));
        case FieldKind::Int: return FieldValue(*static_cast<const int*>(p));
        case FieldKind::Float: return FieldValue(*static_cast<const float*>(p));
        case FieldKind::Double: return FieldValue(*static_cast<const double*>(p));
        case FieldKind::String: return FieldValue(*static_cast<const std::string*>(p));
        case FieldKind::Color: return FieldValue(*static_cast<const Color*>(p));
        case FieldKind::Vec2: return FieldValue(*static_cast<const Vec2*>(p));
        case FieldKind::Vec3: return FieldValue(*static_cast<const Vec3*>(p));
        case FieldKind::Enum: {
            // Gives the member's name when the enum type is known and the value has one, and the
            // plain number otherwise.
            std::int64_t v = f.type->enumGet(p);
            if (const EnumType* e = f.type->enumType())
                if (auto n = e->NameOf(v); !n.empty()) return FieldValue(std::string(n));
            return FieldValue(static_cast<int>(v));
        }
        case FieldKind::ObjectRef: return FieldValue(*static_cast<GameObject* const*>(p));
        case FieldKind::TransformRef: {
            const RectTransform* rt = *static_cast<RectTransform* const*>(p);
            // A null reference still gives a value, one that holds a null object. That differs
            // from nullopt, which means no such field or a list or struct.
            return FieldValue(rt ? &rt->gameObject() : static_cast<GameObject*>(nullptr));
        }
        case FieldKind::ComponentRef: return FieldValue(f.type->refGet(p));
        case FieldKind::List:
        case FieldKind::Struct: return std::nullopt;
    }
    return std::nullopt;
}

// Picks the conversion by the kind of the field, not of the value. When it returns false the field
// has not been written.
bool SetField(Component& component, std::string_view path, const FieldValue& value, std::string* error) {
    FieldRef f = FindField(component, path);
    if (!f) {
        SetError(error, std::string(ComponentRegistry::NameOf(component)) + " has no field \"" + std::string(path) + "\"");
        return false;
    }
    // Returns false so that a case can report the mismatch and leave in one statement.
    auto wrong = [&] {
        SetError(error, std::string(path) + ": expected " + f.type->Describe());
        return false;
    };
    // Widens int, float or double to double. A bool is a separate alternative of the variant and
    // is not taken as a number.
    auto number = [&](double& out) {
        if (auto* i = std::get_if<int>(&value)) out = *i;
        else if (auto* fl = std::get_if<float>(&value)) out = *fl;
        else if (auto* d = std::get_if<double>(&value)) out = *d;
        else return false;
        return true;
    };
    void* p = f.address;
    double d = 0;
    switch (f.type->kind) {
        case FieldKind::Bool:
            if (auto* b = std::get_if<bool>(&value)) return *static_cast<bool*>(p) = *b, true;
            return wrong();
        case FieldKind::Int:
            if (auto* i = std::get_if<int>(&value)) return *static_cast<int*>(p) = *i, true;
            // Fractions round to the nearest integer, with halves going away from zero: 2.5
            // becomes 3 and -2.5 becomes -3.
            if (number(d)) return *static_cast<int*>(p) = static_cast<int>(std::lround(d)), true;
            return wrong();
        case FieldKind::Float:
            if (number(d)) return *static_cast<float*>(p) = static_cast<float>(d), true;
            return wrong();
        case FieldKind::Double:
            if (number(d)) return *static_cast<double*>(p) = d, true;
            return wrong();
        case FieldKind::String:
            if (auto* s = std::get_if<std::string>(&value)) return *static_cast<std::string*>(p) = *s, true;
            return wrong();
        case FieldKind::Color:
            if (auto* c = std::get_if<Color>(&value)) return *static_cast<Color*>(p) = *c, true;
            return wrong();
        case FieldKind::Vec2:
            if (auto* v = std::get_if<Vec2>(&value)) return *static_cast<Vec2*>(p) = *v, true;
            return wrong();
        case FieldKind::Vec3:
            if (auto* v = std::get_if<Vec3>(&value)) return *static_cast<Vec3*>(p) = *v, true;
            // A Vec2 sets x and y and leaves z as it was, so a 2D value can move something without
            // losing its depth.
            if (auto* v2 = std::get_if<Vec2>(&value)) {
                auto& v3 = *static_cast<Vec3*>(p);
                v3.x = v2->x;
                v3.y = v2->y;
                return true;
            }
            return wrong();
        case FieldKind::Enum: {
            const EnumType* e = f.type->enumType();
            if (!e) return wrong();
            // Stays empty for an unknown name, for a number that no member has, and for other
            // value types including float, so enumSet gets registered values alone.
            std::optional<std::int64_t> v;
            if (auto* s = std::get_if<std::string>(&value)) v = e->ValueOf(*s);
            else if (auto* i = std::get_if<int>(&value); i && !e->NameOf(*i).empty()) v = *i;
            if (!v) return wrong();
            f.type->enumSet(p, *v);
            return true;
        }
        case FieldKind::ObjectRef:
            if (auto* g = std::get_if<GameObject*>(&value)) return *static_cast<GameObject**>(p) = *g, true;
            return wrong();
        case FieldKind::TransformRef:
            // A null object clears the reference; otherwise the object's own transform is stored.
            if (auto* g = std::get_if<GameObject*>(&value))
                return *static_cast<RectTransform**>(p) = *g ? &(*g)->transform() : nullptr, true;
            return wrong();
        case FieldKind::ComponentRef:
            // refSet decides whether the component suits the field, and a refusal is reported like
            // a wrong type.
            if (auto* c = std::get_if<Component*>(&value); c && f.type->refSet(p, *c)) return true;
            return wrong();
        case FieldKind::List:
        case FieldKind::Struct:
            SetError(error, std::string(path) + ": lists and structs are set through SetFieldJson");
            return false;
    }
    return wrong();
}

std::string GetFieldJson(const Component& component, std::string_view path) {
    FieldRef f = FindField(const_cast<Component&>(component), path);
    if (!f) return {};
    const GameObject& self = component.gameObject();
    return scenefile::WriteValue(*f.type, f.address, [&](const GameObject& to) { return PathFrom(self, to); }).dump();
}

// Works in three steps: find the field, read the text into a scratch value, then copy that over
// the field. A failure in the first two returns before the component has been touched.
bool SetFieldJson(Component& component, std::string_view path, std::string_view json, std::string* error) {
    FieldRef f = FindField(component, path);
    if (!f) {
        SetError(error, std::string(ComponentRegistry::NameOf(component)) + " has no field \"" + std::string(path) + "\"");
        return false;
    }
    Json j;
    std::string err;
    if (!scenefile::ParseJson(json, path, j, err)) {
        SetError(error, err);
        return false;
    }
    // Read into a copy so that a bad value leaves the field as it was.
    Scratch scratch(*f.type);
    // The scratch starts as the current value, so whatever ReadValue leaves alone keeps its
    // present content after the copy back.
    f.type->assign(scratch.p, f.address);
    LiveResolver refs(component.gameObject());
    scenefile::ReadError e;
    if (!scenefile::ReadValue(*f.type, j, scratch.p, &refs, e)) {
        SetError(error, std::string(path) + e.where + ": " + e.message);
        return false;
    }
    f.type->assign(f.address, scratch.p);
    return true;
}

namespace scenefile {

// Writes the type name, then the fields that differ from a newly made component. An unregistered
// component gives an empty object.
Json ComponentJson(const Component& c, const GameObject& self) {
    const ComponentType* type = ComponentRegistry::TypeOf(c);
    Json out = Json::object();
    if (!type) return out;
    out["type"] = type->name();
    if (!c.enabled()) out["enabled"] = false;
    auto pathOf = [&](const GameObject& to) { return PathFrom(self, to); };
    // Only what differs from a fresh component, as an author would write it.
    const std::unique_ptr<Component> fresh = type->New();
    // The fresh component belongs to no object that paths could start from, so a reference in it
    // is written as an empty string.
    const PathWriter none = [](const GameObject&) { return std::string(); };
    for (const FieldInfo& f : type->fields()) {
        Json value = WriteValue(f.type(), f.At(c), pathOf);
        // Comparing the JSON forms rather than the C++ values lets one test serve every kind of
        // field, lists and structs included.
        if (value != WriteValue(f.type(), f.At(*fresh), none)) out[f.name()] = std::move(value);
    }
    return out;
}

// Writes one object and then, by recursion, its children. Keys at their default are omitted, so an
// untagged, active object on layer 0 with an unchanged transform and nothing attached comes out as
// just its name.
Json ObjectJson(const GameObject& g) {
    Json out = Json::object();
    out["name"] = g.name();
    if (!g.tag.empty()) out["tag"] = g.tag;
    if (g.layer != 0) out["layer"] = g.layer;
    if (!g.activeSelf()) out["active"] = false;
    const RectTransform& t = g.transform();
    // A default-constructed transform supplies the values to compare against, so the defaults are
    // not repeated here.
    const RectTransform d;
    const PathWriter noRefs = [](const GameObject&) { return std::string(); };
    Json rect = Json::object();
    // Adds a key when the value differs from its default, taking the value type from the argument
    // so that vectors and plain numbers share one path.
    auto put = [&](const char* key, const auto& value, const auto& def) {
        using V = std::decay_t<decltype(value)>;
        if (!(value == def)) rect[key] = WriteValue(ValueTypeOf<V>(), &value, noRefs);
    };
    put("anchorMin", t.anchorMin, d.anchorMin);
    put("anchorMax", t.anchorMax, d.anchorMax);
    put("pivot", t.pivot, d.pivot);
    put("anchoredPosition", t.anchoredPosition, d.anchoredPosition);
    put("sizeDelta", t.sizeDelta, d.sizeDelta);
    put("scale", t.localScale, d.localScale);
    put("rotation", t.localRotation, d.localRotation);
    put("z", t.localZ, d.localZ);
    if (!rect.empty()) out["rect"] = std::move(rect);
    Json comps = Json::array();
    // Unregistered components are skipped here, because ComponentJson would otherwise add an empty
    // entry for them.
    for (auto& c : g.components())
        if (!c->IsDestroyed() && ComponentRegistry::TypeOf(*c)) comps.push_back(ComponentJson(*c, g));
    if (!comps.empty()) out["components"] = std::move(comps);
    Json children = Json::array();
    for (auto& ch : g.children())
        if (!ch->IsDestroyed()) children.push_back(ObjectJson(*ch));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

}  // namespace scenefile

std::string ComponentToJson(const Component& component, int indent) {
    return scenefile::ComponentJson(component, component.gameObject()).dump(indent);
}

std::string ObjectToJson(const GameObject& object, int indent) { return scenefile::ObjectJson(object).dump(indent); }

// The roots key is written even when the scene has no live roots, unlike the components and
// children of an object, which are dropped when empty.
std::string SceneToJson(const Scene& scene, int indent) {
    Json roots = Json::array();
    for (GameObject* r : scene.GetRootGameObjects())
        if (!r->IsDestroyed()) roots.push_back(scenefile::ObjectJson(*r));
    return Json{{"roots", std::move(roots)}}.dump(indent);
}

}  // namespace engine
