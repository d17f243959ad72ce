#include "platform/scenefile/Reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "platform/Log.h"

namespace engine {

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct RegistryState {
    // Types are never freed: field infos and look-ups hand out plain pointers to them.
    std::vector<std::unique_ptr<ComponentType>> components;
    std::vector<std::unique_ptr<StructType>> structs;
    std::vector<std::unique_ptr<EnumType>> enums;
    std::unordered_map<std::string, ComponentType*, NameHash, std::equal_to<>> byName;
    std::unordered_map<std::type_index, ComponentType*> byType;
    std::unordered_map<std::type_index, StructType*> structByType;
    std::unordered_map<std::type_index, EnumType*> enumByType;
    // Fields of each component type that hold references, for Instantiate; rebuilt after registration.
    std::unordered_map<const ComponentType*, std::vector<const FieldInfo*>> refFields;
    std::unordered_map<const ValueType*, bool> hasRefs;
};

RegistryState& R() {
    static auto* r = new RegistryState;
    return *r;
}

void Changed() {
    R().refFields.clear();
    R().hasRefs.clear();
}

std::string Demangle(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t.name();
    std::free(d);
    return out;
}

bool HasRefs(const ValueType& t, int depth) {
    if (depth > 16) return false;
    switch (t.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef:
        case FieldKind::ComponentRef:
            return true;
        case FieldKind::List:
            return HasRefs(*t.element, depth + 1);
        case FieldKind::Struct:
            if (const StructType* s = t.structType(); s && !s->hasTextForm())
                for (const FieldInfo& f : s->fields())
                    if (HasRefs(f.type(), depth + 1)) return true;
            return false;
        default:
            return false;
    }
}

void RemapValue(const ValueType& t, void* p, const CloneMap& map, int depth) {
    if (depth > 16) return;
    switch (t.kind) {
        case FieldKind::ObjectRef: {
            auto& g = *static_cast<GameObject**>(p);
            if (g) g = map.Map(g);
            break;
        }
        case FieldKind::TransformRef: {
            auto& rt = *static_cast<RectTransform**>(p);
            if (rt) rt = &map.Map(&rt->gameObject())->transform();
            break;
        }
        case FieldKind::ComponentRef: {
            Component* c = t.refGet(p);
            if (!c) break;
            Component* m = map.Map(c);
            if (m != c) t.refSet(p, m);
            break;
        }
        case FieldKind::List:
            for (std::size_t i = 0, n = t.listSize(p); i < n; ++i) RemapValue(*t.element, t.listAt(p, i), map, depth + 1);
            break;
        case FieldKind::Struct:
            if (const StructType* s = t.structType(); s && !s->hasTextForm())
                for (const FieldInfo& f : s->fields())
                    if (ContainsReferences(f.type())) RemapValue(f.type(), f.At(p), map, depth + 1);
            break;
        default:
            break;
    }
}

const std::vector<const FieldInfo*>& RefFields(const ComponentType& type) {
    auto& cache = R().refFields;
    auto it = cache.find(&type);
    if (it != cache.end()) return it->second;
    std::vector<const FieldInfo*> list;
    for (const FieldInfo& f : type.fields())
        if (ContainsReferences(f.type())) list.push_back(&f);
    return cache.emplace(&type, std::move(list)).first->second;
}

// Instantiate calls this for every copied component, before OnCloned.
void RemapReferences(Component& copy, const CloneMap& map) {
    const ComponentType* type = ComponentRegistry::TypeOf(copy);
    if (!type) return;
    for (const FieldInfo* f : RefFields(*type)) RemapValue(f->type(), f->At(copy), map, 0);
}

}  // namespace

bool ContainsReferences(const ValueType& type) {
    auto& cache = R().hasRefs;
    auto it = cache.find(&type);
    if (it != cache.end()) return it->second;
    bool has = HasRefs(type, 0);
    cache.emplace(&type, has);
    return has;
}

std::string_view ToName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "Bool";
        case FieldKind::Int: return "Int";
        case FieldKind::Float: return "Float";
        case FieldKind::Double: return "Double";
        case FieldKind::String: return "String";
        case FieldKind::Color: return "Color";
        case FieldKind::Vec2: return "Vec2";
        case FieldKind::Vec3: return "Vec3";
        case FieldKind::Enum: return "Enum";
        case FieldKind::List: return "List";
        case FieldKind::Struct: return "Struct";
        case FieldKind::ObjectRef: return "ObjectRef";
        case FieldKind::TransformRef: return "TransformRef";
        case FieldKind::ComponentRef: return "ComponentRef";
    }
    return "";
}

const StructType* ValueType::structType() const { return ComponentRegistry::FindStruct(*cppType); }
const EnumType* ValueType::enumType() const { return ComponentRegistry::FindEnum(*cppType); }

std::string ValueType::Describe() const {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::String: return "string";
        case FieldKind::Color: return "Color";
        case FieldKind::Vec2: return "Vec2";
        case FieldKind::Vec3: return "Vec3";
        case FieldKind::Enum:
            if (const EnumType* e = enumType()) return e->name();
            return Demangle(*cppType);
        case FieldKind::List: return "list of " + element->Describe();
        case FieldKind::Struct:
            if (const StructType* s = structType()) return s->name();
            return Demangle(*cppType);
        case FieldKind::ObjectRef: return "GameObject reference";
        case FieldKind::TransformRef: return "RectTransform reference";
        case FieldKind::ComponentRef: {
            if (const ComponentType* c = ComponentRegistry::Find(*pointee)) return c->name() + " reference";
            return Demangle(*pointee) + " reference";
        }
    }
    return "";
}

const FieldInfo* FieldList::FindField(std::string_view name) const {
    for (const FieldInfo& f : _fields)
        if (f.name() == name) return &f;
    return nullptr;
}

void FieldList::AddField(FieldInfo field) {
    if (field.name() == "type" || field.name() == "enabled" || field.name().empty()) {
        LogError("reflection: the field name \"" + field.name() + "\" belongs to the scene-file format");
        return;
    }
    for (FieldInfo& f : _fields)
        if (f.name() == field.name()) {
            f = std::move(field);  // a base field redeclared by the derived type
            Changed();
            return;
        }
    _fields.push_back(std::move(field));
    Changed();
}

std::optional<std::int64_t> EnumType::ValueOf(std::string_view member) const {
    for (auto& [n, v] : _members)
        if (n == member) return v;
    return std::nullopt;
}

std::string_view EnumType::NameOf(std::int64_t value) const {
    for (auto& [n, v] : _members)
        if (v == value) return n;
    return {};
}

// ---------------------------------------------------------------- ComponentRegistry

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& m = R().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& cpp) {
    auto& m = R().byType;
    auto it = m.find(cpp);
    return it == m.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& c) { return Find(typeid(c)); }

std::string_view ComponentRegistry::NameOf(const Component& c) {
    if (const ComponentType* t = TypeOf(c)) return t->name();
    return c.TypeName();
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : R().byName) out.push_back(t);
    return out;
}

const StructType* ComponentRegistry::FindStruct(const std::type_info& cpp) {
    auto& m = R().structByType;
    auto it = m.find(cpp);
    return it == m.end() ? nullptr : it->second;
}

const EnumType* ComponentRegistry::FindEnum(const std::type_info& cpp) {
    auto& m = R().enumByType;
    auto it = m.find(cpp);
    return it == m.end() ? nullptr : it->second;
}

ComponentType& ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    auto& r = R();
    SetCloneRemapHook(&RemapReferences);
    SetTypeNameHook([](const Component& c) -> std::string_view {
        const ComponentType* t = ComponentRegistry::TypeOf(c);
        return t ? std::string_view(t->name()) : std::string_view();
    });
    Changed();
    auto named = r.byName.find(type->name());
    if (named != r.byName.end()) {
        ComponentType* old = named->second;
        if (old->cppType() == type->cppType()) {
            old->ClearFields();
            return *old;
        }
        LogError("reflection: component name \"" + type->name() + "\" moves from " + Demangle(old->cppType()) +
                 " to " + Demangle(type->cppType()));
    }
    ComponentType* raw = type.get();
    r.components.push_back(std::move(type));
    r.byName[raw->name()] = raw;
    r.byType[raw->cppType()] = raw;
    return *raw;
}

StructType& ComponentRegistry::AddStruct(std::unique_ptr<StructType> type) {
    auto& r = R();
    Changed();
    auto it = r.structByType.find(type->cppType());
    if (it != r.structByType.end()) {
        it->second->ClearFields();
        it->second->SetTextForm(nullptr, nullptr);
        return *it->second;
    }
    StructType* raw = type.get();
    r.structs.push_back(std::move(type));
    r.structByType[raw->cppType()] = raw;
    return *raw;
}

void ComponentRegistry::AddEnum(const std::type_info& cpp, std::unique_ptr<EnumType> type) {
    auto& r = R();
    Changed();
    if (auto it = r.enumByType.find(cpp); it != r.enumByType.end()) {
        *it->second = std::move(*type);  // registered again: the new names replace the old in place
        return;
    }
    r.enumByType[cpp] = type.get();
    r.enums.push_back(std::move(type));
}

namespace {
struct EnumUse {
    const EnumType* type = nullptr;
    std::set<std::string> fields;
};

void CollectEnums(const ValueType& type, const std::string& where, std::map<std::string, EnumUse>& out, int depth = 0) {
    if (depth > 8) return;  // structs that hold themselves through lists
    if (type.kind == FieldKind::Enum) {
        if (const EnumType* e = type.enumType()) {
            auto& use = out[e->name()];
            use.type = e;
            use.fields.insert(where);
        }
    } else if (type.kind == FieldKind::List && type.element) {
        CollectEnums(*type.element, where + "[]", out, depth + 1);
    } else if (type.kind == FieldKind::Struct) {
        if (const StructType* st = type.structType(); st && !st->hasTextForm())
            for (const FieldInfo& f : st->fields()) CollectEnums(f.type(), where + "." + f.name(), out, depth + 1);
    }
}
}  // namespace

std::string SceneFileEnumPage() {
    std::map<std::string, EnumUse> enums;
    for (const ComponentType* c : ComponentRegistry::All())
        for (const FieldInfo& f : c->fields()) CollectEnums(f.type(), c->name() + "." + f.name(), enums);
    std::string out =
        "# Enumeration names in scene files\n\n"
        "Generated from the component registry (engine and game types): do not edit by hand. When a test\n"
        "reports this page out of date, it has written the current one into the build folder; copy it here.\n"
        "A field of one of these types takes the member name as a JSON string, for example\n"
        "`\"alignment\": \"MiddleCenter\"`.\n\n"
        "| enumeration | names | fields |\n| --- | --- | --- |\n";
    auto codes = [](const auto& list, auto name) {
        std::string s;
        for (const auto& item : list) s += (s.empty() ? "`" : ", `") + std::string(name(item)) + "`";
        return s;
    };
    for (const auto& [name, use] : enums)
        out += "| `" + name + "` | " + codes(use.type->members(), [](const auto& m) { return m.first; }) + " | " +
               codes(use.fields, [](const std::string& f) { return f; }) + " |\n";
    return out;
}

}  // namespace engine
