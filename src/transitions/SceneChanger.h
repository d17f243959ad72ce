#pragma once
// Moves the game between its scenes behind a transition: the page turn for changes that carry the
// story on, the fade for returns to the title and reloads of the town. Lives on the application root;
// every operation is static and acts on the one instance.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class AsyncOperation;
class Scene;
}  // namespace engine

class FadeSwitcher;
class MekuriSwitcher;

class SceneChanger : public engine::ComponentT<SceneChanger> {
  public:
    static SceneChanger* Instance() { return _instance; }
    // False while a scene loaded ahead must hold back its set-up.
    static bool HasStarted() { return _hasStarted; }
    static void SetHasStarted(bool v) { _hasStarted = v; }
    // True while a transition still covers the screen; scenes hold back play until it is false.
    static bool IsWaiting() { return _isWaiting; }
    static void SetIsWaiting(bool v) { _isWaiting = v; }

    static void LoadScene(std::string_view nextScene);
    static void LoadSceneMekuri(engine::Scene* preScene, std::string_view nextScene);
    static void AddScene(std::string_view nextScene);
    static void RemoveScene(engine::Scene* removeScene);
    static void LoadSceneFade(engine::Scene* preScene, std::string_view nextScene, float fadeTime,
                              float waitTime);
    static void FadeWait(float fadeTime, float waitTime);
    static void PrepareNextScene(std::string_view nextScene);
    static bool IsLoading();
    static bool NextScenePrepared();
    static void NextPage(std::function<void()> onPreparedMekuri, std::function<void()> callback, float speed);
    static void SkipEffect();
    // The loaded scene with this handle, or null. A scene kept across frames is looked up again by its
    // handle, never through a pointer that may have been unloaded meanwhile.
    static engine::Scene* LoadedScene(int handle);

    // Until the picture book's image bundle exists, this answers whether it has finished loading.
    static inline std::function<bool()> pictureBookReady;

    MekuriSwitcher* mekuri() const { return _mekuri; }
    FadeSwitcher* fade() const { return _fade; }
    const std::string& loadingScene() const { return _loadingScene; }
    const std::string& asyncScene() const { return _asyncScene; }

    SceneChanger() = default;
    SceneChanger(const SceneChanger&) : SceneChanger() {}
    void Awake() override;
    void OnDestroy() override;
    static void RegisterDefaultComponent();

  private:
    engine::Task LoadAhead(std::string nextScene);
    engine::Task MekuriChange(engine::Scene* preScene, std::string nextScene, bool additive);
    engine::Task FadeChange(std::string nextScene, float fadeTime, float waitTime);
    engine::Task TurnPage(std::function<void()> onPrepared, std::function<void()> callback, float speed);
    bool Claim(const std::string& nextScene);
    engine::Task OneAtATime(engine::Scene*& preScene, bool& go);
    // Set while a change runs, also when its task is stopped half-way.
    struct Changing {
        Changing() { _changing = true; }
        ~Changing() { _changing = false; }
    };

    static inline SceneChanger* _instance = nullptr;
    static inline bool _hasStarted = true;
    static inline bool _isWaiting = false;
    static inline bool _changing = false;

    MekuriSwitcher* _mekuri = nullptr;
    FadeSwitcher* _fade = nullptr;
    std::shared_ptr<engine::AsyncOperation> _async;
    std::string _asyncScene;
    std::string _loadingScene;
    std::size_t _loadedHandler = 0;
};
