#pragma once
// Reading and writing fields of registered components by name at run time: the animation system binds
// to fields through FindField once and writes through the address every frame; tools dump and edit
// state through the JSON forms, which are the scene-file forms.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/scenefile/Reflect.h"

namespace engine {

class Scene;

// A field reached by a path of names: "color", or "style.tint" through nested structs.
struct FieldRef {
    void* address = nullptr;
    const ValueType* type = nullptr;
    explicit operator bool() const { return address != nullptr; }
    template <class V>
    V* As() const {
        return address && *type->cppType == typeid(V) ? static_cast<V*>(address) : nullptr;
    }
};
FieldRef FindField(Component& component, std::string_view path);

// Scalar values. Enumerations read as their member name and take a name or a number; a transform
// reference reads as its object. Lists and structs go through the JSON forms.
using FieldValue = std::variant<std::monostate, bool, int, float, double, std::string, Color, Vec2, Vec3, GameObject*,
                                Component*>;
std::optional<FieldValue> GetField(const Component& component, std::string_view path);
// Numbers convert between int, float and double; anything else must match.
bool SetField(Component& component, std::string_view path, const FieldValue& value, std::string* error = nullptr);

// Any field in its scene-file form. References are written as paths; paths given to SetFieldJson
// resolve from the component's object ("/" starts at its scene's roots). Empty when there is no field.
std::string GetFieldJson(const Component& component, std::string_view path);
bool SetFieldJson(Component& component, std::string_view path, std::string_view json, std::string* error = nullptr);

// A registered component as its scene-file entry ({"type": ..., fields}), and an object tree as a
// scene-file object node. References inside the tree are written relative to the referencing object.
std::string ComponentToJson(const Component& component, int indent = -1);
// Prefab instances are written out in full; fields of unregistered components are not written.
std::string ObjectToJson(const GameObject& object, int indent = -1);
// A loaded scene as a scene file ({"roots": [...]}); LoadSceneFile reads it back.
std::string SceneToJson(const Scene& scene, int indent = 2);

}  // namespace engine
