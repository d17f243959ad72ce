/*
 * Translates between JSON and C++ fields that are described at run time by a ValueType and reached
 * through a void pointer. ReadValue and WriteValue switch on the field kind and recurse into lists
 * and structs, with helpers for colours, vectors and references. A failed read sets the message
 * where it happens, and the callers prepend their index or field name to `where` as the recursion
 * unwinds. References are stored as paths: reading resolves them through a RefResolver, writing
 * asks a PathWriter. The path functions at the end define the syntax both sides rely on.
 */
#include "platform/scenefile/ValueJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "platform/JsonRead.h"

namespace engine::scenefile {

namespace {

// Returns false so that a reader can report and leave in one statement. It leaves e.where alone,
// since the enclosing list or struct fills that in.
bool Fail(ReadError& e, std::string message) {
    e.message = std::move(message);
    return false;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Accepts both letter cases and answers -1 for any other character, which the caller must test
// before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes "#RRGGBB", "#RRGGBBAA" or a list of three or four numbers from 0 to 1. Alpha is 1 when
// left out. `out` is written only after all channels were read, so a bad colour leaves the old
// one.
bool ReadColor(const Json& j, Color& out, ReadError& e) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            // Steps over pairs of digits after the '#'. For "#FF8000", i is 1, 3 and 5, giving
            // 255, 128 and 0, so the channels are 1, about 0.502 and 0.
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) return Fail(e, "expected a colour, got " + Got(j));
                ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            out = {ch[0], ch[1], ch[2], ch[3]};
            return true;
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return Fail(e, "expected a colour, got " + Got(j));
            double v = j[i].get<double>();
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(v >= 0 && v <= 1)) return Fail(e, "colour channels run from 0 to 1, got " + Got(j));
            ch[i] = static_cast<float>(v);
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    return Fail(e, "expected a colour, got " + Got(j));
}

// [x, y(, z)] or {"x": .., "y": .., "z": ..}; n is 2 or 3. A Vec3 given two numbers keeps its z.
bool ReadFloats(const Json& j, float* out, int n, ReadError& e) {
    const std::string expected = n == 2 ? "expected a vector [x, y], got " : "expected a vector [x, y, z], got ";
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n && !(n == 3 && j.size() == 2)) return Fail(e, expected + Got(j));
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return Fail(e, expected + Got(j));
            out[i] = j[i].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            int i = k == "x" ? 0 : k == "y" ? 1 : (k == "z" && n == 3) ? 2 : -1;
            if (i < 0 || !v.is_number()) return Fail(e, expected + Got(j));
            out[i] = v.get<float>();
        }
        return true;
    }
    return Fail(e, expected + Got(j));
}

// The name of a reference's target for error texts. An unregistered target has no name of its own,
// so the description is used with its " reference" ending cut off; this expects Describe to end
// that way for references.
std::string PointeeName(const ValueType& t) {
    if (const ComponentType* c = ComponentRegistry::Find(*t.pointee)) return c->name();
    std::string d = t.Describe();
    return d.substr(0, d.size() - std::string_view(" reference").size());
}

// A reference: "path", {"path": "...", "component": "Type"} or null.
bool ReadRef(const ValueType& t, const Json& j, void* out, const RefResolver* refs, ReadError& e) {
    // A component field is cleared through refSet because its static pointer type is not known
    // here; the other two kinds have a fixed type and can be cast directly.
    auto clear = [&] {
        if (t.kind == FieldKind::ComponentRef) t.refSet(out, nullptr);
        else if (t.kind == FieldKind::ObjectRef) *static_cast<GameObject**>(out) = nullptr;
        else *static_cast<RectTransform**>(out) = nullptr;
    };
    if (j.is_null()) {
        clear();
        return true;
    }
    std::string path;
    const ComponentType* want = nullptr;
    std::int64_t index = 0;  // the n-th matching component on the object
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object()) {
        // "component" and "index" are allowed on component fields only. On other fields, and with
        // a negative index, they end in the same error as an unknown key.
        for (auto& [k, v] : j.items()) {
            if (k == "path" && v.is_string()) {
                path = v.get<std::string>();
            } else if (k == "component" && v.is_string() && t.kind == FieldKind::ComponentRef) {
                want = ComponentRegistry::Find(v.get_ref<const std::string&>());
                if (!want) return Fail(e, Quote(v.get<std::string>()) + " is not a registered component type");
            } else if (k == "index" && v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                       t.kind == FieldKind::ComponentRef) {
                index = v.get<std::int64_t>();
            } else {
                return Fail(e, "expected a path, got " + Got(j));
            }
        }
        if (path.empty()) return Fail(e, "expected a path, got " + Got(j));
    } else {
        return Fail(e, "expected a path, got " + Got(j));
    }
    // Comes after the null case on purpose: clearing a reference needs no resolver, while a path
    // does.
    if (!refs) return Fail(e, "references cannot be read here");
    std::string err;
    GameObject* g = refs->Resolve(path, err);
    if (!g) return Fail(e, err);
    if (t.kind == FieldKind::ObjectRef) {
        *static_cast<GameObject**>(out) = g;
        return true;
    }
    if (t.kind == FieldKind::TransformRef) {
        *static_cast<RectTransform**>(out) = &g->transform();
        return true;
    }
    // Counts the living components that fit, by the named type if there is one and otherwise by
    // the field's own type. With index 1 the first match raises `matches` to 1 and the second is
    // taken.
    Component* found = nullptr;
    std::int64_t matches = 0;
    for (auto& c : g->components()) {
        if (c->IsDestroyed() || !(want ? want->Accepts(*c) : t.accepts(c.get()))) continue;
        if (matches++ == index) {
            found = c.get();
            break;
        }
    }
    const std::string typeName = want ? want->name() : PointeeName(t);
    // After a miss `matches` holds the full count, which separates an object without such a
    // component from an index that is too large.
    if (!found && matches == 0) return Fail(e, "no " + typeName + " on " + Quote(path));
    if (!found)
        return Fail(e, "index " + std::to_string(index) + ", but there are " + std::to_string(matches) + " " + typeName +
                           " on " + Quote(path));
    // A component of the named type can exist and still not fit the field; refSet makes that final
    // check and answers false.
    if (!t.refSet(out, found))
        return Fail(e, "the " + want->name() + " on " + Quote(path) + " is not a " + PointeeName(t));
    return true;
}

// Reads a struct either from its text form, when it has one, or from an object of fields. Fields
// that are not mentioned keep their values. Those read before an error stay written, so a caller
// must discard the target when this fails.
bool ReadStruct(const ValueType& t, const Json& j, void* out, const RefResolver* refs, ReadError& e) {
    const StructType* s = t.structType();
    if (!s) return Fail(e, t.Describe() + " is not a registered struct");
    if (s->hasTextForm()) {
        if (!j.is_string()) return Fail(e, "expected a " + s->name() + " name, got " + Got(j));
        std::string err;
        if (!s->ParseText(j.get_ref<const std::string&>(), out, err)) return Fail(e, err);
        return true;
    }
    if (!j.is_object()) return Fail(e, "expected an object of " + s->name() + " fields, got " + Got(j));
    for (auto& [k, v] : j.items()) {
        const FieldInfo* f = s->FindField(k);
        if (!f) return Fail(e, s->name() + " has no field " + Quote(k));
        if (!ReadValue(f->type(), v, f->At(out), refs, e)) {
            // Puts this field in front of what the inner read recorded, so the finished path reads
            // from the outside in.
            e.where = "." + k + e.where;
            return false;
        }
    }
    return true;
}

// Keeps written files short. The float 0.1 widened to double would print as 0.10000000149011612;
// going through the shortest text that identifies the float gives the double 0.1 instead.
double ShortestDouble(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    // Stays as the plain widened value if the text cannot be parsed back.
    double d = f;
    std::from_chars(buf, r.ptr, d);
    return d;
}

}  // namespace

// Shows the offending JSON in an error message, shortened so that a large object or list does not
// flood it.
std::string Got(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 40) {
        // 37 bytes plus the three of the ellipsis in UTF-8 make 40. The cut moves back while it
        // points at a continuation byte, so a multi-byte character is dropped whole and not split.
        size_t cut = 37;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s = s.substr(0, cut) + "…";
    }
    return s;
}

// `out` must point to a live value of the type that `t` describes, because it is cast without a
// check. `refs` may be null for values without references. After a failure a list or struct may be
// partly filled.
bool ReadValue(const ValueType& t, const Json& j, void* out, const RefResolver* refs, ReadError& e) {
    switch (t.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return Fail(e, "expected true or false, got " + Got(j));
            *static_cast<bool*>(out) = j.get<bool>();
            return true;
        case FieldKind::Int: {
            double v = 0;
            if (j.is_number_integer()) {
                // Must come before the conversion to a signed 64-bit integer, where a huge
                // unsigned number such as 18446744073709551615 would turn into -1 and pass the
                // range test below.
                if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::numeric_limits<int>::max())
                    return Fail(e, "expected an integer, got " + Got(j));
                std::int64_t i = j.get<std::int64_t>();
                v = static_cast<double>(i);
            } else if (j.is_number_float()) {
                v = j.get<double>();
                // A whole number written with a fraction is accepted, so 3.0 reads as 3 while 3.5
                // is refused.
                if (std::floor(v) != v) return Fail(e, "expected an integer, got " + Got(j));
            } else {
                return Fail(e, "expected an integer, got " + Got(j));
            }
            // Converting a double outside the range of int is undefined behaviour, so the range is
            // tested first. Every int is exact as a double, so the limits themselves are accepted.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return Fail(e, "expected an integer, got " + Got(j));
            *static_cast<int*>(out) = static_cast<int>(v);
            return true;
        }
        case FieldKind::Float:
            if (!j.is_number()) return Fail(e, "expected a number, got " + Got(j));
            *static_cast<float*>(out) = j.get<float>();
            return true;
        case FieldKind::Double:
            if (!j.is_number()) return Fail(e, "expected a number, got " + Got(j));
            *static_cast<double*>(out) = j.get<double>();
            return true;
        case FieldKind::String:
            if (!j.is_string()) return Fail(e, "expected a string, got " + Got(j));
            *static_cast<std::string*>(out) = j.get<std::string>();
            return true;
        case FieldKind::Color:
            return ReadColor(j, *static_cast<Color*>(out), e);
        case FieldKind::Vec2: {
            Vec2& v = *static_cast<Vec2*>(out);
            // Starts from the current value so that ReadFloats can leave out components, and works
            // on a copy so that a failed read changes nothing.
            float f[2] = {v.x, v.y};
            if (!ReadFloats(j, f, 2, e)) return false;
            v = {f[0], f[1]};
            return true;
        }
        case FieldKind::Vec3: {
            Vec3& v = *static_cast<Vec3*>(out);
            float f[3] = {v.x, v.y, v.z};
            if (!ReadFloats(j, f, 3, e)) return false;
            v = {f[0], f[1], f[2]};
            return true;
        }
        case FieldKind::Enum: {
            const EnumType* en = t.enumType();
            if (!en) return Fail(e, "enumeration " + t.Describe() + " is not registered");
            // Stays empty unless the name is known or the integer belongs to a named member; a
            // number without a member is refused like an unknown name.
            std::optional<std::int64_t> v;
            if (j.is_string()) v = en->ValueOf(j.get_ref<const std::string&>());
            else if (j.is_number_integer() && !en->NameOf(j.get<std::int64_t>()).empty()) v = j.get<std::int64_t>();
            if (!v) {
                std::string names;
                for (auto& [n, val] : en->members()) names += (names.empty() ? "" : ", ") + n;
                return Fail(e, "expected a member of " + en->name() + " (" + names + "), got " + Got(j));
            }
            t.enumSet(out, *v);
            return true;
        }
        case FieldKind::List: {
            if (!j.is_array()) return Fail(e, "expected a list, got " + Got(j));
            // A list is replaced as a whole: elements start from their defaults.
            t.listResize(out, 0);
            t.listResize(out, j.size());
            for (size_t i = 0; i < j.size(); ++i)
                if (!ReadValue(*t.element, j[i], t.listAt(out, i), refs, e)) {
                    // An error in field icon of the third element arrives here as ".icon" and
                    // leaves as "[2].icon".
                    e.where = "[" + std::to_string(i) + "]" + e.where;
                    return false;
                }
            return true;
        }
        case FieldKind::Struct:
            return ReadStruct(t, j, out, refs, e);
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef:
        case FieldKind::ComponentRef:
            return ReadRef(t, j, out, refs, e);
    }
    return Fail(e, "unknown field kind");
}

// The counterpart of ReadValue: the shapes it writes for colours, vectors, structs and references
// are among those the readers above accept. `pathOf` decides how an object is named, so this
// function does not need to know where the field's owner sits in the tree.
Json WriteValue(const ValueType& t, const void* in, const PathWriter& pathOf) {
    auto floats = [](std::initializer_list<float> fs) {
        Json a = Json::array();
        for (float f : fs) a.push_back(ShortestDouble(f));
        return a;
    };
    switch (t.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(in);
        case FieldKind::Int: return *static_cast<const int*>(in);
        case FieldKind::Float: return ShortestDouble(*static_cast<const float*>(in));
        case FieldKind::Double: return *static_cast<const double*>(in);
        case FieldKind::String: return *static_cast<const std::string*>(in);
        case FieldKind::Color: {
            const Color& c = *static_cast<const Color*>(in);
            // Hex when every channel is a whole step of 1/255, so the text reads back to the same value.
            const float ch[4] = {c.r, c.g, c.b, c.a};
            // Room for '#', eight digits and the closing zero, which the initialiser has already
            // set.
            char buf[10] = "#";
            bool exact = true;
            for (int i = 0; i < 4; ++i) {
                float v = ch[i] * 255.0f;
                int k = static_cast<int>(std::lround(v));
                // A channel is exact only if the rounded step gives back the very same float. 0.2
                // is 51/255 and becomes 33; 0.5 rounds to 128, and 128/255 is not 0.5, so the
                // whole colour is written as numbers.
                if (k < 0 || k > 255 || static_cast<float>(k) / 255.0f != ch[i]) exact = false;
                static const char* hex = "0123456789ABCDEF";
                buf[1 + i * 2] = hex[(k >> 4) & 15];
                buf[2 + i * 2] = hex[k & 15];
            }
            if (!exact) return floats({c.r, c.g, c.b, c.a});
            // Drops the alpha digits of an opaque colour, since ReadColor fills in 1 for them.
            return std::string(buf, c.a == 1.0f ? 7 : 9);
        }
        case FieldKind::Vec2: {
            const Vec2& v = *static_cast<const Vec2*>(in);
            return floats({v.x, v.y});
        }
        case FieldKind::Vec3: {
            const Vec3& v = *static_cast<const Vec3*>(in);
            return floats({v.x, v.y, v.z});
        }
        case FieldKind::Enum: {
            std::int64_t v = t.enumGet(in);
            if (const EnumType* en = t.enumType())
                if (auto n = en->NameOf(v); !n.empty()) return std::string(n);
            return v;
        }
        case FieldKind::List: {
            Json a = Json::array();
            // listAt takes a mutable pointer; the elements are only read here.
            void* p = const_cast<void*>(in);
            for (size_t i = 0, n = t.listSize(in); i < n; ++i) a.push_back(WriteValue(*t.element, t.listAt(p, i), pathOf));
            return a;
        }
        case FieldKind::Struct: {
            const StructType* s = t.structType();
            if (!s) return nullptr;
            if (s->hasTextForm()) return s->FormatText(in);
            Json o = Json::object();
            // Writes all registered fields, whether or not they differ from their defaults.
            for (const FieldInfo& f : s->fields()) o[f.name()] = WriteValue(f.type(), f.At(const_cast<void*>(in)), pathOf);
            return o;
        }
        case FieldKind::ObjectRef: {
            const GameObject* g = *static_cast<GameObject* const*>(in);
            return g ? Json(pathOf(*g)) : Json(nullptr);
        }
        case FieldKind::TransformRef: {
            const RectTransform* rt = *static_cast<RectTransform* const*>(in);
            return rt ? Json(pathOf(rt->gameObject())) : Json(nullptr);
        }
        case FieldKind::ComponentRef: {
            const Component* c = t.refGet(in);
            if (!c) return nullptr;
            std::string path = pathOf(c->gameObject());
            // A plain path finds the first component of the field's type; otherwise name the type, and the
            // place among the components of that type when it is not the first.
            for (auto& other : c->gameObject().components()) {
                if (other->IsDestroyed() || !t.accepts(other.get())) continue;
                if (other.get() == c) return path;
                break;
            }
            Json ref{{"path", path}, {"component", std::string(ComponentRegistry::NameOf(*c))}};
            if (const ComponentType* type = ComponentRegistry::TypeOf(*c)) {
                // Counts by the same rule ReadRef uses with a named type: living components that
                // the type accepts. For the second of two components of one type this gives 1, and
                // 0 is left out because it is the reader's default.
                int index = 0;
                for (auto& other : c->gameObject().components()) {
                    if (other.get() == c) break;
                    if (!other->IsDestroyed() && type->Accepts(*other)) ++index;
                }
                if (index > 0) ref["index"] = index;
            }
            return ref;
        }
    }
    return nullptr;
}

// Follows a relative path one part at a time. An empty path, "." and doubled or trailing slashes
// stay where they are. `shown` is the text quoted in errors, for callers that pass only the rest
// of a longer path.
GameObject* WalkPath(GameObject* from, std::string_view path, const GameObject* floor, std::string& error,
                     std::string_view shown) {
    if (shown.empty()) shown = path;
    GameObject* cur = from;
    std::string_view rest = path;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // The floor may be stood on but not left: ".." fails there and at an object without a
            // parent. Going down and back up below the floor is allowed.
            if (cur == floor || !cur->parent()) {
                error = "path " + Quote(shown) + " climbs above the top of its tree";
                return nullptr;
            }
            cur = cur->parent();
            continue;
        }
        GameObject* next = nullptr;
        // Among siblings of the same name the first living one is taken.
        for (auto& ch : cur->children())
            if (!ch->IsDestroyed() && ch->name() == part) {
                next = ch.get();
                break;
            }
        if (!next) {
            error = "no object at path " + Quote(shown);
            return nullptr;
        }
        cur = next;
    }
    return cur;
}

// Needs a path that starts with '/', as the first character is dropped without a look. For
// "/Root/Map" the callback is asked for "Root" and WalkPath goes on with "Map"; for "/Root" the
// rest is empty and the root itself is the answer.
GameObject* WalkAbsolute(std::string_view path, const std::function<GameObject*(std::string_view name)>& root,
                         const GameObject* floor, std::string& error) {
    std::string_view rest = path.substr(1);
    size_t slash = rest.find('/');
    GameObject* top = root(rest.substr(0, slash));
    if (!top) {
        error = "no object at path " + Quote(path);
        return nullptr;
    }
    return WalkPath(top, slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1), floor, error,
                    path);
}

// Writes the path that WalkPath would follow from one object to the other, by way of their nearest
// common ancestor. From A/B/C to A/D, `down` holds D and the climb from C to A takes two steps,
// giving "../../D". The same object gives ".".
std::string RelativePath(const GameObject& from, const GameObject& to) {
    if (&from == &to) return ".";
    std::unordered_set<const GameObject*> up;
    for (const GameObject* g = &from; g; g = g->parent()) up.insert(g);
    const GameObject* common = &to;
    std::vector<const GameObject*> down;
    // Climbs from the target until it meets an ancestor of `from`, or `from` itself. The names are
    // gathered bottom up, which is why they are written in reverse later.
    while (common && !up.count(common)) {
        down.push_back(common);
        common = common->parent();
    }
    // Objects in separate trees share no ancestor, so no relative path exists and the result is
    // empty.
    if (!common) return {};
    std::string out;
    for (const GameObject* g = &from; g != common; g = g->parent()) out += out.empty() ? ".." : "/..";
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        if (!out.empty()) out += "/";
        out += (*it)->name();
    }
    return out;
}

// Allows comments in the text, which standard JSON does not. The label is put in front of the
// error so that the message says which file it came from.
bool ParseJson(std::string_view text, std::string_view label, Json& out, std::string& error) {
    if (ReadJson(text, out, error, {.comments = true})) return true;
    error = std::string(label) + ": " + error;
    return false;
}

}  // namespace engine::scenefile
