#include "platform/Scene.h"

#include <algorithm>
#include <deque>

#include "platform/Engine.h"
#include "platform/EngineInternal.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"

namespace engine {

Scene::~Scene() = default;

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> root) {
    GameObject* raw = root.get();
    raw->_parent = nullptr;
    raw->SetSceneRecursive(this);
    _roots.push_back(std::move(root));
    Lifecycle::RefreshActive(raw);
    return raw;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_roots.size());
    for (auto& r : _roots) out.push_back(r.get());
    return out;
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : _roots)
        if (r->name() == head)
            return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* root) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& p) { return p.get() == root; });
    if (it == _roots.end()) return nullptr;
    auto owned = std::move(*it);
    _roots.erase(it);
    return owned;
}

void Scene::SetLoaded(bool loaded) {
    _loaded = loaded;
    for (size_t i = 0; i < _roots.size(); ++i) Lifecycle::RefreshActive(_roots[i].get());
}

// ---------------------------------------------------------------- SceneManager

namespace {

struct Op {
    enum Kind { Load, Unload } kind;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation> op;
    bool async = false;
    Scene* built = nullptr;     // built and waiting for activation
    std::int64_t builtFrame = 0;
    int handle = 0;             // an unload of this very scene (several may share a name)
};

struct SceneState {
    std::vector<std::unique_ptr<Scene>> scenes;  // load order, persistent excluded
    std::unique_ptr<Scene> persistent;
    Scene* active = nullptr;
    std::deque<Op> queue;
    SceneManager::Builder builder;
    NotificationList<Scene&, LoadSceneMode> loaded;
    NotificationList<Scene&> unloaded;
    int nextHandle = 1;
};

SceneState& S() {
    static auto* s = new SceneState;
    return *s;
}

}  // namespace

// The friends of GameObject live in Lifecycle; these reach it from here.
static void DestroyRoots(Scene& scene) {
    auto roots = scene.GetRootGameObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) Lifecycle::DestroyNow(*it);
}

void SceneManager::SetBuilder(Builder builder) { S().builder = std::move(builder); }

static std::shared_ptr<AsyncOperation> Enqueue(Op::Kind kind, std::string_view name, LoadSceneMode mode, bool async) {
    Op op{kind, std::string(name), mode, std::make_shared<AsyncOperation>(), async};
    auto result = op.op;
    S().queue.push_back(std::move(op));
    return result;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return Enqueue(Op::Load, name, mode, false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return Enqueue(Op::Load, name, mode, true);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return Enqueue(Op::Unload, name, LoadSceneMode::Additive, true);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    if (!scene) {
        auto op = std::make_shared<AsyncOperation>();
        op->_done = true;
        op->_error = "no scene";
        return op;
    }
    auto result = Enqueue(Op::Unload, scene->name(), LoadSceneMode::Additive, true);
    S().queue.back().handle = scene->handle();
    return result;
}

Scene* SceneManager::CreateScene(std::string_view name) {
    auto& s = S();
    s.scenes.push_back(std::make_unique<Scene>(std::string(name), s.nextHandle++));
    Scene* sc = s.scenes.back().get();
    sc->SetLoaded(true);
    if (!s.active) s.active = sc;
    return sc;
}

Scene* SceneManager::GetActiveScene() {
    auto& s = S();
    if (!s.active) {
        for (auto& sc : s.scenes)
            if (sc->isLoaded()) return s.active = sc.get();
        return CreateScene("Untitled");
    }
    return s.active;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded() || scene == S().persistent.get()) return false;
    S().active = scene;
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& sc : S().scenes)
        if (sc->name() == name) return sc.get();
    if (name == "DontDestroyOnLoad") return &Persistent();
    return nullptr;
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& sc : S().scenes) n += sc->isLoaded() ? 1 : 0;
    return n;
}

Scene* SceneManager::GetSceneAt(int index) {
    for (auto& sc : S().scenes)
        if (sc->isLoaded() && index-- == 0) return sc.get();
    return nullptr;
}

Scene& SceneManager::Persistent() {
    auto& s = S();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", 0);
        s.persistent->SetLoaded(true);
    }
    return *s.persistent;
}

NotificationList<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() { return S().loaded; }
NotificationList<Scene&>& SceneManager::sceneUnloaded() { return S().unloaded; }

struct SceneManagerImpl {
    static void UnloadNow(Scene* scene);
    static Scene* Build(Op& op);
    static void Activate(Op& op, Scene* sc);
    static void Fail(AsyncOperation& op, std::string error) { op._error = std::move(error); op._done = true; op._progress = 1; }
    static void Built(AsyncOperation& op, Scene* sc) { op._progress = 0.9f; op._scene = sc; }
};

void SceneManagerImpl::UnloadNow(Scene* scene) {
    auto& s = S();
    DestroyRoots(*scene);
    Lifecycle::DrainDestroyQueue();
    auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == scene; });
    if (it == s.scenes.end()) return;
    auto owned = std::move(*it);
    s.scenes.erase(it);
    if (s.active == scene) {
        s.active = nullptr;
        for (auto& sc : s.scenes)
            if (sc->isLoaded()) {
                s.active = sc.get();
                break;
            }
    }
    s.unloaded.Raise(*owned);
}

Scene* SceneManagerImpl::Build(Op& op) {
    auto& s = S();
    s.scenes.push_back(std::make_unique<Scene>(op.name, s.nextHandle++));
    Scene* sc = s.scenes.back().get();
    std::string error;
    bool ok = false;
    if (s.builder)
        ok = s.builder(*sc, op.name, error);
    else
        error = "no scene builder is set";
    if (!ok) {
        LogError("SceneManager: cannot load scene \"" + op.name + "\": " + error);
        Fail(*op.op, error);
        DestroyRoots(*sc);
        s.scenes.erase(std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == sc; }));
        return nullptr;
    }
    return sc;
}

void SceneManagerImpl::Activate(Op& op, Scene* sc) {
    auto& s = S();
    if (op.mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& other : s.scenes)
            if (other.get() != sc) old.push_back(other.get());
        for (Scene* o : old) UnloadNow(o);
    }
    sc->SetLoaded(true);
    if (op.mode == LoadSceneMode::Single || !s.active) s.active = sc;
    op.op->_scene = sc;
    op.op->_progress = 1;
    op.op->_done = true;
    s.loaded.Raise(*sc, op.mode);
    Prefs().Save();  // a scene change is a natural moment to make progress durable
}

void SceneManager::ProcessQueue() {
    auto& s = S();
    while (!s.queue.empty()) {
        Op& op = s.queue.front();
        if (op.kind == Op::Unload) {
            Scene* sc = nullptr;
            if (op.handle) {
                for (auto& p : s.scenes)
                    if (p->handle() == op.handle) sc = p.get();
            } else {
                sc = GetSceneByName(op.name);
            }
            if (sc && sc != s.persistent.get()) {
                SceneManagerImpl::UnloadNow(sc);
                SceneManagerImpl::Fail(*op.op, "");
            } else {
                SceneManagerImpl::Fail(*op.op, "scene \"" + op.name + "\" is not loaded");
            }
            s.queue.pop_front();
            continue;
        }
        if (!op.built) {
            Scene* sc = SceneManagerImpl::Build(op);
            if (!sc) {
                s.queue.pop_front();
                continue;
            }
            op.built = sc;
            op.builtFrame = Time::frameCount();
            SceneManagerImpl::Built(*op.op, sc);
            if (!op.async) {
                SceneManagerImpl::Activate(op, sc);
                s.queue.pop_front();
                continue;
            }
            return;  // an asynchronous load activates on a later frame
        }
        if (!op.op->allowSceneActivation || op.builtFrame >= Time::frameCount()) return;  // later ops wait behind it
        SceneManagerImpl::Activate(op, op.built);
        s.queue.pop_front();
    }
}

void SceneManager::UnloadAll() {
    auto& s = S();
    s.queue.clear();
    while (!s.scenes.empty()) SceneManagerImpl::UnloadNow(s.scenes.back().get());
    if (s.persistent) {
        DestroyRoots(*s.persistent);
        Lifecycle::DrainDestroyQueue();
    }
    s.active = nullptr;
}

}  // namespace engine
