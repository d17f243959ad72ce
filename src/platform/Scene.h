#pragma once
// Scenes and their management: single and additive loads, asynchronous loads with activation held
// back, unload, the active scene and the persistent scene "DontDestroyOnLoad".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NotificationList.h"

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name, int handle) : _name(std::move(name)), _handle(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return _name; }
    int handle() const { return _handle; }
    bool isLoaded() const { return _loaded; }

    // Roots in order. Adding to a loaded scene wakes the tree up.
    GameObject* AddRoot(std::unique_ptr<GameObject> root);
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(_roots.size()); }
    // "Root" or "Root/Child/..." (inactive objects included).
    GameObject* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend struct SceneManagerImpl;
    friend class Engine;
    std::unique_ptr<GameObject> TakeRoot(GameObject* root);
    void SetLoaded(bool loaded);
    std::string _name;
    int _handle;
    bool _loaded = false;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

enum class LoadSceneMode { Single, Additive };

// Progress of an asynchronous load or unload. A load whose activation is held back stops at
// progress 0.9 until allowSceneActivation turns true; isDone turns true once the scene is live.
class AsyncOperation {
public:
    bool isDone() const { return _done; }
    float progress() const { return _progress; }
    bool allowSceneActivation = true;
    // The scene being loaded (null for unloads, or when the load failed).
    Scene* scene() const { return _scene; }
    const std::string& error() const { return _error; }

private:
    friend class SceneManager;
    friend struct SceneManagerImpl;
    bool _done = false;
    float _progress = 0;
    Scene* _scene = nullptr;
    std::string _error;
};

class SceneManager {
public:
    // Fills a fresh scene with the content of the named scene; answers false with an error text.
    using Builder = std::function<bool(Scene& scene, std::string_view name, std::string& error)>;
    static void SetBuilder(Builder builder);

    // Takes effect at the start of the next frame, as the load of a whole scene should.
    static std::shared_ptr<AsyncOperation> LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Built on the next frame; activated on the first frame when allowSceneActivation is true.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

    // A new empty scene, loaded at once (tests, tools, code-built scenes).
    static Scene* CreateScene(std::string_view name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    // Loaded scenes other than the persistent one, in load order.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene& Persistent();

    static NotificationList<Scene&, LoadSceneMode>& sceneLoaded();
    static NotificationList<Scene&>& sceneUnloaded();

    // Engine internals: runs the queued loads and unloads.
    static void ProcessQueue();
    static void UnloadAll();
};

}  // namespace engine
