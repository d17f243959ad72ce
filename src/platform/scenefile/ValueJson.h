#pragma once
// Internal to the scene-file module: the JSON forms of field values. Includes nlohmann/json, so only
// the module's own sources include it.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scenefile/Reflect.h"

namespace engine::scenefile {

using Json = nlohmann::ordered_json;

// Finds the object a reference path names, from the place the reference was written.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // Null with `error` set when there is no such object.
    virtual GameObject* Resolve(std::string_view path, std::string& error) const = 0;
};

// A failed read: `where` is the part of the value (".tint", "[2]"), `message` what was wrong.
struct ReadError {
    std::string where;
    std::string message;
};

// Reads `j` into the value at `out`. References need a resolver; structs set only the keys present.
bool ReadValue(const ValueType& type, const Json& j, void* out, const RefResolver* refs, ReadError& error);

// Writes a value; `pathOf` turns a referenced object into its path text.
using PathWriter = std::function<std::string(const GameObject& target)>;
Json WriteValue(const ValueType& type, const void* in, const PathWriter& pathOf);

// A short form of a value for messages: 12, "abc", [1,2,3…
std::string Got(const Json& j);

// Walks "A/B", "../X", "." from `from`. `floor` (optional) is an object the walk may not climb above;
// `shown` is the path as the author wrote it, for the error.
GameObject* WalkPath(GameObject* from, std::string_view path, const GameObject* floor, std::string& error,
                     std::string_view shown = {});
// "/Root/A/B": `root` finds the top object by its name (null: none); the rest walks down from there.
GameObject* WalkAbsolute(std::string_view path, const std::function<GameObject*(std::string_view name)>& root,
                         const GameObject* floor, std::string& error);
// The path from `from` to `to` ("." for the same object), or empty when they share no tree.
std::string RelativePath(const GameObject& from, const GameObject& to);

// Parses a whole file's text; the error names the label, line and column.
bool ParseJson(std::string_view text, std::string_view label, Json& out, std::string& error);

}  // namespace engine::scenefile
