/*
 * Turns scene and prefab JSON into trees of GameObjects. A Loader walks the parsed document,
 * creates objects and components and reads plain fields on the spot; fields that hold references
 * are queued and read by ResolveAll once the whole tree stands. Prefab nodes pull in further
 * documents through a process-wide cache, and each load keeps its own hold on the ones it uses.
 * Errors travel as exceptions up to BuildRoots or BuildPrefab, which turn them into text, and a
 * tree leaves those functions only when both passes succeeded. The entry points differ in where
 * the text comes from and whether a failure is announced.
 */
#include "platform/scenefile/SceneFile.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <unordered_map>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/ValueJson.h"

namespace engine {

namespace {

using scenefile::Got;
using scenefile::Json;
using scenefile::ReadError;
using scenefile::ReadValue;
using scenefile::WalkPath;

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Parsed documents are shared and const: several instances, and several loads, read the same Json,
// so nothing may edit it in place.
struct PrefabCache {
    std::filesystem::path root;  // the asset root the entries were read from
    std::unordered_map<std::string, std::shared_ptr<const Json>> docs;  // by asset name "prefabs/X"
};

// Drops all entries when the asset root has changed since the last call, because the same asset
// name then means another file. The object is allocated once and not deleted, so no destructor
// runs for it at exit.
PrefabCache& Cache() {
    static auto* c = new PrefabCache;
    if (c->root != AssetRoot()) {
        c->docs.clear();
        c->root = AssetRoot();
    }
    return *c;
}

// "assets/scenes/town.json": the asset folder's own name and the file below it.
std::string AssetLabel(const std::string& rel) {
    std::filesystem::path root = AssetRoot().lexically_normal();
    // A root written with a trailing slash, such as "data/assets/", has an empty filename; its
    // parent path "data/assets" gives back the folder name "assets".
    if (!root.has_filename()) root = root.parent_path();
    return (root.filename() / rel).generic_string();
}

// Content names stay inside the asset folder.
bool SafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // Checks the name part by part. The loop also runs with start == size, so "town/" yields a
    // last, empty part and is refused, just as "a//b" and "../x" are.
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool ReadFile(const std::string& rel, std::string& text) {
    auto got = ReadAssetText(rel);
    if (!got) return false;
    text = std::move(*got);
    return true;
}

// Carries a finished message out of the recursive build. BuildRoots and BuildPrefab catch it, so
// it does not leave this file's entry points.
class LoadError : public std::exception {
public:
    explicit LoadError(std::string message) : _message(std::move(message)) {}
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

// One file taking part in a load: the scene, or a prefab with its instance.
struct FileCtx {
    std::string label;
    std::vector<std::unique_ptr<GameObject>>* roots = nullptr;  // a scene file: its roots
    bool prefab = false;
    // Null until NewObject makes the first object of the file, so error paths written before that
    // must cope without it.
    GameObject* root = nullptr;  // a prefab file: the root of this instance
    std::string rootName;        // ... under the name it has in the file
    // The file whose node named this prefab, which may itself be a prefab; null for a scene and
    // for a prefab loaded directly.
    const FileCtx* outer = nullptr;
};

// A field holding references, read once the whole tree exists. Several entries for one field (the
// prefab's value, then an override) apply in order.
struct Pending {
    Component* component;
    const FieldInfo* field;
    std::string label;  // "Type.field"
    // Points into a parsed document. The caller of BuildRoots holds the scene's document and
    // Loader::_docs holds the prefabs', so both outlive ResolveAll.
    const Json* value;
    // The file the value was written in, which need not be the file that made the component: an
    // override in a scene resolves its paths by the scene's rules even on an object from a prefab.
    const FileCtx* file;
};

// Which keys Apply accepts. Plain takes the object keys alone; Instance adds "prefab", "overrides"
// and component type names used as patches; Override adds the component type names but not the
// other two.
enum class Mode { Plain, Instance, Override };

// Names an object as its file's author sees it. In a prefab the path starts at the instance root
// under the file's own name, so Door below an instance renamed from Shop to Shop2 is still
// "Shop/Door". An object outside the instance, or a file without a root yet, falls back to the
// full path.
std::string ObjectPath(const FileCtx& f, const GameObject* obj) {
    if (!obj) return {};
    if (f.prefab && f.root) {
        std::vector<const GameObject*> chain;
        const GameObject* g = obj;
        for (; g && g != f.root; g = g->parent()) chain.push_back(g);
        if (g == f.root) {
            std::string p = f.rootName.empty() ? f.root->name() : f.rootName;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) p += "/" + (*it)->name();
            return p;
        }
    }
    return obj->Path();
}

// Resolves paths for one field: relative ones start at the object that owns the component,
// absolute ones at a root of the file the value was written in.
class FileResolver : public scenefile::RefResolver {
public:
    FileResolver(GameObject* self, const FileCtx& file) : _self(self), _file(file) {}
    GameObject* Resolve(std::string_view path, std::string& error) const override {
        if (path.empty()) {
            error = "empty path";
            return nullptr;
        }
        // References written in a prefab stay inside its instance.
        const GameObject* floor = _file.prefab ? _file.root : nullptr;
        if (path.front() != '/') return WalkPath(_self, path, floor, error);
        return scenefile::WalkAbsolute(
            path,
            [&](std::string_view head) -> GameObject* {
                // The first path part picks the root. A scene searches its finished roots and the
                // first of equal names wins; a prefab knows one root, compared with its name in
                // the file, so renaming the instance does not break "/Shop/Door".
                if (_file.roots) {
                    for (auto& r : *_file.roots)
                        if (r->name() == head) return r.get();
                } else if (_file.prefab && _file.root && head == _file.rootName) {
                    return _file.root;
                }
                return nullptr;
            },
            floor, error);
    }

private:
    GameObject* _self;
    const FileCtx& _file;
};

// Returns the parsed prefab, reading it on first use. Failures are not stored, so a file that was
// missing or malformed is tried again at the next request. `asset` must already carry the
// "prefabs/" prefix, since it is the cache key.
std::shared_ptr<const Json> CachedPrefab(const std::string& asset, std::string& error) {
    auto& cache = Cache().docs;
    if (auto it = cache.find(asset); it != cache.end()) return it->second;
    std::string rel = asset + ".json";
    std::string text;
    if (!ReadFile(rel, text)) {
        error = "prefab " + Quote(asset) + ": cannot read " + AssetLabel(rel);
        return nullptr;
    }
    auto doc = std::make_shared<Json>();
    if (!scenefile::ParseJson(text, AssetLabel(rel), *doc, error)) return nullptr;
    cache.emplace(asset, doc);
    return doc;
}

// State of one load. BuildNode or BuildPrefabFile must run before ResolveAll, and a Loader is
// dropped after a failure: an exception leaves _stack and _unclaimed as they were.
class Loader {
public:
    std::deque<FileCtx> files;  // stable addresses: pending entries point at them

    // Composes "file: object: field: message" and skips empty parts, then adds one bracket per
    // enclosing instance from the inside out. An error in a prefab used by a scene might end with
    // "(in the instance at Town/Shop in assets/scenes/town.json)".
    [[noreturn]] void Fail(const FileCtx& f, const GameObject* obj, std::string_view field, const std::string& msg) {
        std::string m = f.label;
        if (auto p = ObjectPath(f, obj); !p.empty()) m += ": " + p;
        if (!field.empty()) m += ": " + std::string(field);
        m += ": " + msg;
        for (const FileCtx* c = &f; c->prefab && c->outer; c = c->outer) {
            std::string at = ObjectPath(*c->outer, c->root);
            m += " (in the instance " + (at.empty() ? std::string() : "at " + at + " ") + "in " + c->outer->label + ")";
        }
        throw LoadError(m);
    }

    // Builds one object with everything below it. With a parent, the parent owns the new object;
    // without one, ownership goes to *detached, which must then not be null.
    GameObject* BuildNode(const Json& node, GameObject* parent, FileCtx& file, std::unique_ptr<GameObject>* detached) {
        if (!node.is_object()) Fail(file, parent, "", "expected an object, got " + Got(node));
        // The build recurses per level; a runaway file must not run the stack out.
        if (parent && Depth(parent) >= kMaxDepth)
            Fail(file, parent, "children", "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (auto it = node.find("prefab"); it != node.end()) {
            if (!it->is_string()) Fail(file, parent, "", "expected a prefab name, got " + Got(*it));
            // The prefab file is built completely first, then this node's own keys are laid over
            // the result. That order lets the instance win over the file, and it gives Apply
            // existing components to patch.
            GameObject* g = BuildPrefabFile(it->get_ref<const std::string&>(), parent, &file, detached);
            Apply(g, node, file, Mode::Instance);
            return g;
        }
        // The name is read ahead of the other keys so that the object already carries it when
        // Apply reports an error.
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string()) Fail(file, parent, "", "expected an object name, got " + Got(*it));
            name = it->get<std::string>();
        }
        GameObject* g = NewObject(std::move(name), parent, detached);
        Apply(g, node, file, Mode::Plain);
        return g;
    }

    // Opens a prefab file in a context of its own and builds its single top node. `outer` is the
    // file that asked for it, or null for a direct load, where an error has no enclosing file to
    // name.
    GameObject* BuildPrefabFile(std::string_view name, GameObject* parent, const FileCtx* outer,
                                std::unique_ptr<GameObject>* detached) {
        auto fail = [&](const std::string& msg) {
            if (outer) Fail(*outer, parent, "", msg);
            throw LoadError(msg);
        };
        std::string asset(name);
        // "Shop" and "prefabs/Shop" become the same key here, so the cache and the cycle test
        // below see one prefab and not two.
        if (asset.rfind("prefabs/", 0) != 0) asset = "prefabs/" + asset;
        if (!SafeAssetName(name)) fail("invalid prefab name " + Quote(name));
        // _stack holds the prefabs currently open, not all those used so far. Two Shops side by
        // side are fine, while a Shop somewhere inside a Shop is refused before it can recurse.
        if (std::find(_stack.begin(), _stack.end(), asset) != _stack.end())
            fail("prefab " + Quote(asset) + " contains itself");
        std::string error;
        auto doc = CachedPrefab(asset, error);
        if (!doc) fail(error);
        _docs.push_back(doc);
        FileCtx& pf = files.emplace_back();
        pf.label = AssetLabel(asset + ".json");
        pf.prefab = true;
        pf.outer = outer;
        // Must be registered before BuildNode. When the top node of this file is itself a prefab
        // instance, both contexts wait here and receive the same object as their root.
        _unclaimed.push_back(&pf);
        _stack.push_back(asset);
        GameObject* g = BuildNode(*doc, parent, pf, detached);
        _stack.pop_back();
        // Taken before the caller applies the instance's keys, so it keeps the name from the file
        // even if the instance renames the object.
        pf.rootName = g->name();
        return g;
    }

    // Second pass: reads the queued reference fields in the order they were met. For a field set
    // by the prefab and then by an override, the later entry is written last and stays.
    void ResolveAll() {
        for (const Pending& p : _pending) {
            GameObject* self = &p.component->gameObject();
            FileResolver resolver(self, *p.file);
            ReadError e;
            // e.where continues the label inside nested values: "Shelf.items" with "[2].icon" is
            // reported as "Shelf.items[2].icon".
            if (!ReadValue(p.field->type(), *p.value, p.field->At(*p.component), &resolver, e))
                Fail(*p.file, self, p.label + e.where, e.message);
        }
    }

private:
    static constexpr int kMaxDepth = 256;
    // Counts the object itself, so a root has depth 1. BuildNode therefore allows a chain of 256
    // objects and refuses the 257th.
    static int Depth(const GameObject* g) {
        int d = 0;
        for (; g; g = g->parent()) ++d;
        return d;
    }

    // Creates the object and hands it to its owner at once, so that a later exception frees it
    // along with the rest of the tree.
    GameObject* NewObject(std::string name, GameObject* parent, std::unique_ptr<GameObject>* detached) {
        auto owned = GameObject::CreateDetached(std::move(name));
        GameObject* g = owned.get();
        // The first object made after a prefab file opened is that prefab's root.
        for (FileCtx* f : _unclaimed) f->root = g;
        _unclaimed.clear();
        if (parent) parent->AddChild(std::move(owned));
        else *detached = std::move(owned);
        return g;
    }

    // Reads a value that cannot hold references: the null resolver makes ReadValue refuse any
    // path. The value type is derived from the C++ type of `out`.
    template <class T>
    void ReadPlain(const Json& j, T& out, const FileCtx& file, const GameObject* obj, std::string_view label) {
        ReadError e;
        if (!ReadValue(ValueTypeOf<T>(), j, &out, nullptr, e)) Fail(file, obj, std::string(label) + e.where, e.message);
    }

    // Lays the keys of one node over an object; keys left out keep what is there. The order
    // matters: the name comes first so later errors show it, and new components and children come
    // before overrides and patches, which may address them.
    void Apply(GameObject* obj, const Json& node, FileCtx& file, Mode mode) {
        static const std::string_view objectKeys[] = {"name", "tag", "layer", "active", "rect", "components", "children"};
        bool patches = false;
        // Checks every key before touching the object, so a misspelt key is an error and not
        // silently ignored. Component names are only noted here, and their patches run at the end.
        for (auto& [k, v] : node.items()) {
            if (std::find(std::begin(objectKeys), std::end(objectKeys), k) != std::end(objectKeys)) continue;
            if (mode == Mode::Instance && (k == "prefab" || k == "overrides")) continue;
            if (mode != Mode::Plain && ComponentRegistry::Find(k)) {
                patches = true;
                continue;
            }
            Fail(file, obj, "", (mode == Mode::Plain ? "unknown key " : "unknown key or component type ") + Quote(k));
        }
        if (auto it = node.find("name"); it != node.end()) {
            std::string name;
            ReadPlain(*it, name, file, obj, "name");
            obj->SetName(std::move(name));
        }
        if (auto it = node.find("tag"); it != node.end()) ReadPlain(*it, obj->tag, file, obj, "tag");
        if (auto it = node.find("layer"); it != node.end()) ReadPlain(*it, obj->layer, file, obj, "layer");
        // Goes through a local because the state is set by SetActive and not by writing a field.
        if (auto it = node.find("active"); it != node.end()) {
            bool active = true;
            ReadPlain(*it, active, file, obj, "active");
            obj->SetActive(active);
        }
        if (auto it = node.find("rect"); it != node.end()) ReadRect(obj, *it, file);
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) Fail(file, obj, "components", "expected a list, got " + Got(*it));
            for (const Json& entry : *it) BuildComponent(obj, entry, file);
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) Fail(file, obj, "children", "expected a list, got " + Got(*it));
            for (const Json& child : *it) BuildNode(child, obj, file, nullptr);
        }
        if (mode == Mode::Instance)
            if (auto it = node.find("overrides"); it != node.end()) ApplyOverrides(obj, *it, file);
        if (patches)
            for (auto& [k, v] : node.items())
                if (const ComponentType* ct = ComponentRegistry::Find(k)) ApplyComponentPatch(obj, *ct, v, file);
    }

    // Writes straight into the transform. Only the keys present change, so an instance can move a
    // prefab's rect without repeating its size.
    void ReadRect(GameObject* obj, const Json& j, const FileCtx& file) {
        if (!j.is_object()) Fail(file, obj, "rect", "expected an object, got " + Got(j));
        RectTransform& t = obj->transform();
        for (auto& [k, v] : j.items()) {
            const std::string label = "rect." + k;
            if (k == "anchorMin") ReadPlain(v, t.anchorMin, file, obj, label);
            else if (k == "anchorMax") ReadPlain(v, t.anchorMax, file, obj, label);
            else if (k == "pivot") ReadPlain(v, t.pivot, file, obj, label);
            else if (k == "anchoredPosition") ReadPlain(v, t.anchoredPosition, file, obj, label);
            else if (k == "sizeDelta") ReadPlain(v, t.sizeDelta, file, obj, label);
            else if (k == "scale") ReadPlain(v, t.localScale, file, obj, label);
            else if (k == "rotation") ReadPlain(v, t.localRotation, file, obj, label);
            else if (k == "z") ReadPlain(v, t.localZ, file, obj, label);
            else Fail(file, obj, "rect", "no field " + Quote(k));
        }
    }

    void BuildComponent(GameObject* obj, const Json& entry, FileCtx& file) {
        if (!entry.is_object()) Fail(file, obj, "components", "expected a component, got " + Got(entry));
        auto t = entry.find("type");
        if (t == entry.end() || !t->is_string()) Fail(file, obj, "components", "a component needs a \"type\"");
        const ComponentType* ct = ComponentRegistry::Find(t->get_ref<const std::string&>());
        if (!ct) Fail(file, obj, "", "unknown component type " + Quote(t->get<std::string>()));
        // Attached before its fields are read: ApplyFields asks the component for its object, both
        // for error paths and for resolving references later.
        Component* c = obj->AttachComponent(ct->New());
        ApplyFields(c, *ct, entry, file, true);
    }

    // Changes an existing component instead of adding one. The first living component that the
    // type accepts is the target, so with two of the same type the second cannot be reached by
    // this key.
    void ApplyComponentPatch(GameObject* obj, const ComponentType& ct, const Json& fields, FileCtx& file) {
        if (!fields.is_object()) Fail(file, obj, ct.name(), "expected an object of fields, got " + Got(fields));
        Component* target = nullptr;
        for (auto& c : obj->components())
            if (!c->IsDestroyed() && ct.Accepts(*c)) {
                target = c.get();
                break;
            }
        if (!target) Fail(file, obj, "", "there is no " + ct.name() + " to override");
        ApplyFields(target, ct, fields, file, false);
    }

    // Shared by new components and patches. `entry` is true for an element of "components", whose
    // "type" key has already been used; in a patch, "type" is looked up like any other field.
    void ApplyFields(Component* c, const ComponentType& ct, const Json& fields, const FileCtx& file, bool entry) {
        GameObject* obj = &c->gameObject();
        for (auto& [k, v] : fields.items()) {
            if (entry && k == "type") continue;
            // Handled ahead of the registered fields, since it is applied through SetEnabled.
            if (k == "enabled") {
                bool enabled = true;
                ReadPlain(v, enabled, file, obj, ct.name() + ".enabled");
                c->SetEnabled(enabled);
                continue;
            }
            const FieldInfo* f = ct.FindField(k);
            if (!f) Fail(file, obj, ct.name(), "no field " + Quote(k));
            std::string label = ct.name() + "." + k;
            // A list or struct with a reference anywhere inside is put off as a whole, because its
            // target may be an object that comes later in the file.
            if (ContainsReferences(f->type())) {
                _pending.push_back({c, f, std::move(label), &v, &file});
                continue;
            }
            ReadError e;
            if (!ReadValue(f->type(), v, f->At(*c), nullptr, e)) Fail(file, obj, label + e.where, e.message);
        }
    }

    // Each key is a path from the instance root, as in "Door/Lock", and the empty key means the
    // root itself. Passing the root as floor to WalkPath keeps ".." from reaching objects outside
    // the instance.
    void ApplyOverrides(GameObject* root, const Json& overrides, FileCtx& file) {
        if (!overrides.is_object()) Fail(file, root, "overrides", "expected an object of paths, got " + Got(overrides));
        for (auto& [path, patch] : overrides.items()) {
            GameObject* target = root;
            if (!path.empty()) {
                std::string err;
                target = WalkPath(root, path, root, err);
                if (!target) Fail(file, root, "overrides", Quote(path) + " is no object of the instance");
            }
            if (!patch.is_object()) Fail(file, target, "overrides", "expected an object, got " + Got(patch));
            Apply(target, patch, file, Mode::Override);
        }
    }

    std::vector<Pending> _pending;
    std::vector<std::shared_ptr<const Json>> _docs;  // keeps the prefab texts of this load alive
    std::vector<std::string> _stack;                 // prefabs being built, against cycles
    std::vector<FileCtx*> _unclaimed;                // prefab files whose root is not made yet
};

// Runs both passes over a scene document. The roots collect in a local vector, so on failure the
// half-built tree is destroyed and `out` is left as it was; on success they are appended to what
// `out` already holds.
bool BuildRoots(const Json& doc, const std::string& label, std::vector<std::unique_ptr<GameObject>>& out,
                std::string& error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    Loader loader;
    FileCtx& file = loader.files.emplace_back();
    file.label = label;
    // The resolver looks up absolute paths in this vector. It is complete only after the loop, so
    // a reference in the first root may name the last one.
    file.roots = &roots;
    try {
        if (!doc.is_object()) throw LoadError(label + ": expected an object with \"roots\", got " + Got(doc));
        for (auto& [k, v] : doc.items())
            if (k != "roots") throw LoadError(label + ": unknown key " + Quote(k));
        auto it = doc.find("roots");
        if (it == doc.end() || !it->is_array()) throw LoadError(label + ": expected a list of \"roots\"");
        for (const Json& node : *it) {
            std::unique_ptr<GameObject> root;
            loader.BuildNode(node, nullptr, file, &root);
            roots.push_back(std::move(root));
        }
        loader.ResolveAll();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    for (auto& r : roots) out.push_back(std::move(r));
    return true;
}

}  // namespace

// Component types are registered before the builder is set, so the first scene it builds can
// already find them by name.
void InstallSceneFileBuilder() {
    RegisterEngineComponents();
    SceneManager::SetBuilder(
        [](Scene& scene, std::string_view name, std::string& error) { return LoadSceneFile(scene, name, error); });
}

namespace {

// Holds the installed callback. It starts out empty, and BuildSceneFile tests for that before
// collecting anything.
std::function<void(const std::vector<std::string>&)>& Prefetch() {
    static std::function<void(const std::vector<std::string>&)> prefetch;
    return prefetch;
}

// The text values of `doc` and of the prefabs it names; a prefab that cannot be read is left to the
// build to report.
void CollectTexts(const Json& doc, std::vector<std::string>& out, std::vector<std::string>& seen) {
    if (doc.is_string()) {
        out.push_back(doc.get<std::string>());
    } else if (doc.is_array()) {
        for (const Json& v : doc) CollectTexts(v, out, seen);
    } else if (doc.is_object()) {
        if (auto it = doc.find("prefab"); it != doc.end() && it->is_string()) {
            std::string asset = it->get<std::string>();
            if (asset.rfind("prefabs/", 0) != 0) asset = "prefabs/" + asset;
            if (SafeAssetName(it->get<std::string>()) && std::find(seen.begin(), seen.end(), asset) == seen.end()) {
                seen.push_back(asset);
                std::string ignored;
                // Goes through the cache, so the build that follows finds these prefabs already
                // parsed.
                if (auto prefab = CachedPrefab(asset, ignored)) CollectTexts(*prefab, out, seen);
            }
        }
        for (auto& [k, v] : doc.items()) CollectTexts(v, out, seen);
    }
}

// Reads, parses and builds a scene without announcing a failure, which is left to the caller. The
// prefetch callback runs after parsing and before the first object is made.
bool BuildSceneFile(std::string_view name, std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    if (!SafeAssetName(name)) {
        error = "invalid scene name " + Quote(name);
        return false;
    }
    const std::string rel = "scenes/" + std::string(name) + ".json";
    const std::string label = AssetLabel(rel);
    std::string text;
    if (!ReadFile(rel, text)) {
        error = label + ": cannot read the file";
        return false;
    }
    Json doc;
    if (!scenefile::ParseJson(text, label, doc, error)) return false;
    if (Prefetch()) {
        std::vector<std::string> texts, seen;
        CollectTexts(doc, texts, seen);
        Prefetch()(texts);
    }
    return BuildRoots(doc, label, roots, error);
}

// Loads a prefab with no enclosing file. On failure the partly built tree in `out` is freed on
// return.
std::unique_ptr<GameObject> BuildPrefab(std::string_view name, std::string& error) {
    Loader loader;
    std::unique_ptr<GameObject> out;
    try {
        loader.BuildPrefabFile(name, nullptr, nullptr, &out);
        loader.ResolveAll();
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return out;
}

// "town/Shop" for <folder>/town/Shop.json.
std::vector<std::string> JsonNamesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return names;
    // The error_code overloads end the walk instead of throwing, and the names found up to then
    // are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        auto rel = it->path().lexically_relative(folder).replace_extension();
        auto u8 = rel.generic_u8string();
        names.emplace_back(u8.begin(), u8.end());
    }
    // Directory order is unspecified, so sorting keeps the order of reported errors stable between
    // runs.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

NotificationList<const std::string&>& SceneFileFailed() {
    static NotificationList<const std::string&> list;
    return list;
}

// Roots are added to the scene only after the whole file was built; on failure the scene is
// untouched and the listeners receive the error.
bool LoadSceneFile(Scene& scene, std::string_view name, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!BuildSceneFile(name, roots, error)) {
        SceneFileFailed().Raise(error);
        return false;
    }
    for (auto& r : roots) scene.AddRoot(std::move(r));
    return true;
}

// Uses the inner build functions, so failures are collected and neither logged nor raised. Each
// tree is destroyed at the end of its turn in the loop.
std::vector<std::string> CheckSceneFiles() {
    std::vector<std::string> errors;
    for (const std::string& name : JsonNamesUnder(AssetPath("scenes"))) {
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string error;
        if (!BuildSceneFile(name, roots, error)) errors.push_back(std::move(error));
    }
    for (const std::string& name : JsonNamesUnder(AssetPath("prefabs"))) {
        std::string error;
        if (!BuildPrefab(name, error)) errors.push_back(std::move(error));
    }
    return errors;
}

// Prefabs named in the text still come from the asset folder. Unlike a scene loaded by name, this
// neither prefetches nor raises SceneFileFailed.
bool BuildSceneFromText(std::string_view json, std::string_view fileLabel, std::vector<std::unique_ptr<GameObject>>& roots,
                        std::string& error) {
    Json doc;
    if (!scenefile::ParseJson(json, fileLabel, doc, error)) return false;
    return BuildRoots(doc, std::string(fileLabel), roots, error);
}

std::unique_ptr<GameObject> LoadPrefab(std::string_view name, std::string* error) {
    std::string e;
    auto tree = BuildPrefab(name, e);
    if (!tree) {
        LogError(e);
        if (error) *error = e;
        SceneFileFailed().Raise(e);
    }
    return tree;
}

// LoadPrefab has already logged and raised the error when this returns null. Without a parent
// there must be an active scene to take the new root.
GameObject* InstantiatePrefab(std::string_view name, GameObject* parent, std::string* error) {
    auto tree = LoadPrefab(name, error);
    if (!tree) return nullptr;
    if (parent) return parent->AddChild(std::move(tree));
    return SceneManager::GetActiveScene()->AddRoot(std::move(tree));
}

// Documents still in use by a load survive this, because that load shares ownership of them.
void ClearPrefabCache() { Cache().docs.clear(); }

void SetScenePrefetch(std::function<void(const std::vector<std::string>&)> prefetch) { Prefetch() = std::move(prefetch); }

}  // namespace engine
