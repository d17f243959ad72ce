#pragma once
// Field reflection: component types register their name and fields once; scene files, tools and the
// animation system read and write fields through it by name.
//
//     void RegisterUiComponents() {
//         engine::RegisterComponent<Image>("Image")
//             .Field("color", &Image::color)
//             .Field("sprite", &Image::sprite);
//     }
//
// or, inside the class, SLUMRIDE_FIELDS(&Image::color, &Image::sprite) and a bare
// RegisterComponent<Image>("Image") at boot.
//
// Registration is an explicit call made at boot (see RegisterEngineComponents), never a static
// initializer: the linker drops unreferenced objects of a static library, and their initializers with
// them. Registering a name again with the same type starts its field list over, so calling twice is
// harmless.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Color,
    Vec2,
    Vec3,
    Enum,          // by member name; the type registers its names (RegisterEnum)
    List,          // std::vector of any kind
    Struct,        // a plain struct registered with RegisterStruct
    ObjectRef,     // GameObject*
    TransformRef,  // RectTransform* (the transform of the object at the path)
    ComponentRef,  // T* of a component type
};
std::string_view ToName(FieldKind kind);

class StructType;
class EnumType;

// What reflection knows about one C++ value type; one instance per type (ValueTypeOf<T>()).
// The operations work on a pointer to a value of that type.
struct ValueType {
    FieldKind kind = FieldKind::Int;
    const std::type_info* cppType = nullptr;
    // A scratch value of the type (a field is changed only when a whole new value was read).
    void* (*create)() = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*assign)(void* to, const void* from) = nullptr;
    // Enum: the value as an integer.
    std::int64_t (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, std::int64_t) = nullptr;
    // List
    const ValueType* element = nullptr;
    std::size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, std::size_t) = nullptr;
    void* (*listAt)(void*, std::size_t) = nullptr;
    // ComponentRef: the pointee type; refSet answers false for a component of another type.
    const std::type_info* pointee = nullptr;
    Component* (*refGet)(const void*) = nullptr;
    bool (*refSet)(void*, Component*) = nullptr;
    bool (*accepts)(const Component*) = nullptr;

    // Registered descriptions, looked up when needed so registration order does not matter.
    const StructType* structType() const;
    const EnumType* enumType() const;
    // A readable name for messages: "float", "list of Vec2", "Image reference", the enum's name.
    std::string Describe() const;
};

// True when values of the type hold references (directly, in lists or in structs).
bool ContainsReferences(const ValueType& type);

// One field of a component or struct: a name, a value type and the way to reach the member.
class FieldInfo {
public:
    FieldInfo(std::string name, const ValueType& type, std::function<void*(void*)> at)
        : _name(std::move(name)), _type(&type), _at(std::move(at)) {}

    const std::string& name() const { return _name; }
    const ValueType& type() const { return *_type; }
    FieldKind kind() const { return _type->kind; }

    // The member inside its owner: a Component* for component fields, the struct for struct fields.
    void* At(void* owner) const { return _at(owner); }
    void* At(Component& c) const { return _at(static_cast<void*>(&c)); }
    const void* At(const Component& c) const { return _at(static_cast<void*>(const_cast<Component*>(&c))); }
    // Typed access; null when V is not the field's C++ type.
    template <class V>
    V* As(Component& c) const {
        return *_type->cppType == typeid(V) ? static_cast<V*>(At(c)) : nullptr;
    }

private:
    std::string _name;
    const ValueType* _type;
    std::function<void*(void*)> _at;
};

// Fields shared by component and struct descriptions.
class FieldList {
public:
    const std::vector<FieldInfo>& fields() const { return _fields; }
    const FieldInfo* FindField(std::string_view name) const;
    void AddField(FieldInfo field);
    void ClearFields() { _fields.clear(); }

private:
    std::vector<FieldInfo> _fields;
};

class ComponentType : public FieldList {
public:
    using Create = std::unique_ptr<Component> (*)();
    using AcceptsFn = bool (*)(const Component*);
    ComponentType(std::string name, const std::type_info& cpp, Create create, AcceptsFn accepts)
        : _name(std::move(name)), _cpp(&cpp), _create(create), _accepts(accepts) {}

    const std::string& name() const { return _name; }
    const std::type_info& cppType() const { return *_cpp; }
    std::unique_ptr<Component> New() const { return _create(); }
    // True for components of this type or a type derived from it.
    bool Accepts(const Component& c) const { return _accepts(&c); }

private:
    std::string _name;
    const std::type_info* _cpp;
    Create _create;
    AcceptsFn _accepts;
};

class StructType : public FieldList {
public:
    // A struct may instead read from and write to a text (an asset name, a sprite id).
    using Parse = std::function<bool(std::string_view text, void* out, std::string& error)>;
    using Format = std::function<std::string(const void* value)>;
    StructType(std::string name, const std::type_info& cpp) : _name(std::move(name)), _cpp(&cpp) {}

    const std::string& name() const { return _name; }
    const std::type_info& cppType() const { return *_cpp; }
    bool hasTextForm() const { return static_cast<bool>(_parse); }
    bool ParseText(std::string_view text, void* out, std::string& error) const { return _parse(text, out, error); }
    std::string FormatText(const void* value) const { return _format(value); }
    void SetTextForm(Parse parse, Format format) {
        _parse = std::move(parse);
        _format = std::move(format);
    }

private:
    std::string _name;
    const std::type_info* _cpp;
    Parse _parse;
    Format _format;
};

class EnumType {
public:
    EnumType(std::string name, std::vector<std::pair<std::string, std::int64_t>> members)
        : _name(std::move(name)), _members(std::move(members)) {}
    const std::string& name() const { return _name; }
    const std::vector<std::pair<std::string, std::int64_t>>& members() const { return _members; }
    std::optional<std::int64_t> ValueOf(std::string_view member) const;
    // Empty for a value that is not a member.
    std::string_view NameOf(std::int64_t value) const;

private:
    std::string _name;
    std::vector<std::pair<std::string, std::int64_t>> _members;
};

// The registered types. Look-ups are cheap; registration happens at boot.
class ComponentRegistry {
public:
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(const std::type_info& cpp);
    // The registered type of this component's dynamic type, or null.
    static const ComponentType* TypeOf(const Component& c);
    // The registered name of this component's type, or its C++ name when unregistered.
    static std::string_view NameOf(const Component& c);
    static std::vector<const ComponentType*> All();

    static const StructType* FindStruct(const std::type_info& cpp);
    static const EnumType* FindEnum(const std::type_info& cpp);

    // Used by the registration templates below.
    static ComponentType& Add(std::unique_ptr<ComponentType> type);
    static StructType& AddStruct(std::unique_ptr<StructType> type);
    static void AddEnum(const std::type_info& cpp, std::unique_ptr<EnumType> type);
};

// Every enumeration that a registered field uses, with the member names a scene file may write and the
// fields that take it: a Markdown page (docs/scene-enums.md is this text; a test keeps it current).
std::string SceneFileEnumPage();

// ---------------------------------------------------------------- value types of C++ types

namespace reflect_detail {

template <class T>
struct VectorTraits : std::false_type {};
template <class E, class A>
struct VectorTraits<std::vector<E, A>> : std::true_type {
    using Element = E;
};

template <class>
inline constexpr bool kUnsupported = false;

template <class T>
ValueType MakeValueType();

// Takes the next name off "&A::x, &A::y": "x", leaving " &A::y".
inline std::string NextMemberName(std::string_view& texts) {
    size_t comma = texts.find(',');
    std::string_view one = texts.substr(0, comma);
    texts = comma == std::string_view::npos ? std::string_view{} : texts.substr(comma + 1);
    if (size_t colons = one.rfind("::"); colons != std::string_view::npos) one = one.substr(colons + 2);
    while (!one.empty() && (one.front() == ' ' || one.front() == '&')) one.remove_prefix(1);
    while (!one.empty() && (one.back() == ' ' || one.back() == ')')) one.remove_suffix(1);
    return std::string(one);
}

}  // namespace reflect_detail

template <class T>
const ValueType& ValueTypeOf() {
    static const ValueType type = reflect_detail::MakeValueType<T>();
    return type;
}

namespace reflect_detail {

template <class T>
ValueType MakeValueType() {
    ValueType t;
    t.cppType = &typeid(T);
    t.create = []() -> void* { return new T(); };
    t.destroy = [](void* p) { delete static_cast<T*>(p); };
    t.assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
    if constexpr (std::is_same_v<T, bool>) {
        t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, int>) {
        t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        t.kind = FieldKind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Color>) {
        t.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        t.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        t.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, GameObject*>) {
        t.kind = FieldKind::ObjectRef;
    } else if constexpr (std::is_same_v<T, RectTransform*>) {
        t.kind = FieldKind::TransformRef;
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
        using P = std::remove_pointer_t<T>;
        static_assert(!std::is_const_v<P>, "component references are plain T*");
        t.kind = FieldKind::ComponentRef;
        t.pointee = &typeid(P);
        t.refGet = [](const void* p) -> Component* { return *static_cast<P* const*>(p); };
        t.refSet = [](void* p, Component* c) {
            P* typed = c ? dynamic_cast<P*>(c) : nullptr;
            if (c && !typed) return false;
            *static_cast<P**>(p) = typed;
            return true;
        };
        t.accepts = [](const Component* c) { return dynamic_cast<const P*>(c) != nullptr; };
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        t.kind = FieldKind::Enum;
        t.enumGet = [](const void* p) { return static_cast<std::int64_t>(static_cast<U>(*static_cast<const T*>(p))); };
        t.enumSet = [](void* p, std::int64_t v) { *static_cast<T*>(p) = static_cast<T>(static_cast<U>(v)); };
    } else if constexpr (VectorTraits<T>::value) {
        using E = typename VectorTraits<T>::Element;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no addressable elements; use std::vector<int>");
        t.kind = FieldKind::List;
        t.element = &ValueTypeOf<E>();
        t.listSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.listResize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
        t.listAt = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (std::is_class_v<T> && std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
        t.kind = FieldKind::Struct;  // described by RegisterStruct<T>
    } else {
        static_assert(kUnsupported<T>, "no scene-file form for this field type");
    }
    return t;
}

}  // namespace reflect_detail

// ---------------------------------------------------------------- registration

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : _type(&type) {}

    // A member of T or of one of its bases. Names "type" and "enabled" belong to the file format.
    template <class M, class C>
    ComponentTypeBuilder& Field(std::string name, M C::*member) requires std::is_base_of_v<C, T> {
        _type->AddField(FieldInfo(std::move(name), ValueTypeOf<M>(), [member](void* owner) -> void* {
            return &(static_cast<T*>(static_cast<Component*>(owner))->*member);
        }));
        return *this;
    }
    // Takes over the fields of a registered base type.
    template <class B>
    ComponentTypeBuilder& Inherit() requires std::is_base_of_v<B, T> {
        if (const ComponentType* base = ComponentRegistry::Find(typeid(B)))
            for (const FieldInfo& f : base->fields()) _type->AddField(f);
        return *this;
    }
    // Several members at once, named by the text of their pointers: "&Image::color, &Image::sprite"
    // registers "color" and "sprite". SLUMRIDE_FIELDS writes the call.
    template <class... M>
    ComponentTypeBuilder& FieldsNamed(std::string_view memberTexts, M... members) {
        (Field(reflect_detail::NextMemberName(memberTexts), members), ...);
        return *this;
    }
    ComponentType& type() const { return *_type; }

private:
    ComponentType* _type;
};

template <class S>
class StructTypeBuilder {
public:
    explicit StructTypeBuilder(StructType& type) : _type(&type) {}
    template <class M>
    StructTypeBuilder& Field(std::string name, M S::*member) {
        _type->AddField(FieldInfo(std::move(name), ValueTypeOf<M>(),
                                  [member](void* owner) -> void* { return &(static_cast<S*>(owner)->*member); }));
        return *this;
    }
    StructType& type() const { return *_type; }

private:
    StructType* _type;
};

// Registers a component type under its scene-file name. When T has
// `static void Reflect(ComponentTypeBuilder<T>&)` (handy for private members), it is called.
template <class T>
ComponentTypeBuilder<T> RegisterComponent(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent takes component types");
    static_assert(std::is_default_constructible_v<T>, "scene files create components without arguments");
    auto& type = ComponentRegistry::Add(std::make_unique<ComponentType>(
        std::move(name), typeid(T), []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }));
    ComponentTypeBuilder<T> builder(type);
    if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
    return builder;
}

// A plain struct used as a field value (or as a list element): an object of its fields in the file.
template <class S>
StructTypeBuilder<S> RegisterStruct(std::string name) {
    return StructTypeBuilder<S>(ComponentRegistry::AddStruct(std::make_unique<StructType>(std::move(name), typeid(S))));
}

// A value type written as one text in the files (an asset name, for example).
template <class S>
void RegisterTextValue(std::string name, std::function<bool(std::string_view, S&, std::string& error)> parse,
                       std::function<std::string(const S&)> format) {
    auto& type = ComponentRegistry::AddStruct(std::make_unique<StructType>(std::move(name), typeid(S)));
    type.SetTextForm(
        [parse = std::move(parse)](std::string_view text, void* out, std::string& error) {
            return parse(text, *static_cast<S*>(out), error);
        },
        [format = std::move(format)](const void* v) { return format(*static_cast<const S*>(v)); });
}

// An enumeration read and written by member name.
template <class E>
void RegisterEnum(std::string name, std::initializer_list<std::pair<std::string_view, E>> members) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, std::int64_t>> list;
    for (auto& [n, v] : members)
        list.emplace_back(std::string(n), static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(v)));
    ComponentRegistry::AddEnum(typeid(E), std::make_unique<EnumType>(std::move(name), std::move(list)));
}

// The same from the enumeration's own `ToName(E)` over the values 0 .. count-1 (the game's enums).
template <class E>
void RegisterEnumByToName(std::string name, int count) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, std::int64_t>> list;
    for (int i = 0; i < count; ++i) list.emplace_back(std::string(ToName(static_cast<E>(i))), i);
    ComponentRegistry::AddEnum(typeid(E), std::make_unique<EnumType>(std::move(name), std::move(list)));
}

// Inside a component class: exposes public or private members under their own names.
//
//     class Counter : public engine::ComponentT<Counter> {
//     public:
//         int start = 0;
//         engine::Color tint;
//         SLUMRIDE_FIELDS(&Counter::start, &Counter::tint)
//     };
//     ... at boot: engine::RegisterComponent<Counter>("Counter");
//
// A derived type that lists its own fields adds the base's with .Inherit<Base>() at registration.
#define SLUMRIDE_FIELDS(...)                          \
    template <class SlumrideBuilder>                  \
    static void Reflect(SlumrideBuilder& builder) {   \
        builder.FieldsNamed(#__VA_ARGS__, __VA_ARGS__); \
    }

// Registers the engine's own component types and installs the reference remapping of Instantiate.
// The game calls it once at boot, then its own RegisterGameComponents(); tests call both as needed.
void RegisterEngineComponents();

}  // namespace engine
