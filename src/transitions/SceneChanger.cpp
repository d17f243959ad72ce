/*
 * Runs scene changes as tasks on the one instance, with the screen covered while scenes are
 * swapped. The static operations only start a task: MekuriChange turns a page over an additively
 * loaded scene and unloads the old one last, while FadeChange loads between its two fade halves. A
 * change waits until _changing is clear, claims the scene name and then sets the flag, so two
 * changes never overlap. Scenes follow the progress through _hasStarted and _isWaiting, which the
 * tasks and the sceneLoaded handler switch.
 */
#include "transitions/SceneChanger.h"

#include "app/BrinwickAttributes.h"
#include "app/BrinwickTime.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/World.h"
#include "sound/BGM.h"
#include "sound/SoundManager.h"
#include "transitions/FadeSwitcher.h"
#include "transitions/MekuriSwitcher.h"
#include "transitions/WindSweep.h"
#include "views/FadeExtention.h"

using engine::Scene;
using engine::SceneManager;

namespace {

// Compares addresses without reading through s, so a pointer to a scene that is already gone may
// be passed.
bool StillLoaded(const Scene* s) {
    if (!s) return false;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (SceneManager::GetSceneAt(i) == s) return true;
    return false;
}

// Does nothing for null or for a scene that is no longer loaded. Unused assets are released only
// after the unload is done, because until then the scene still uses them.
engine::Task UnloadAndRelease(Scene* scene) {
    if (!StillLoaded(scene)) co_return;
    auto op = SceneManager::UnloadSceneAsync(scene);
    // A null operation counts as done, so the wait ends at once.
    auto done = [op] { return !op || op->isDone(); };
    co_await engine::WaitUntil{std::move(done)};
    engine::Engine::UnloadUnusedAssets();
}

bool NeedsPictureBook(const std::string& scene) {
    return scene == "絵本" || scene == "エンディング";
}

}  // namespace

void SceneChanger::RegisterDefaultComponent() {
    Brinwick::Attributes::SetComponentFactory(
        "SceneChanger",
        [](engine::GameObject& g) -> engine::Component* { return g.AddComponent<SceneChanger>(); });
    MekuriSwitcher::RegisterComponents();
    FadeExtention::RegisterComponents();
}

// A page turn prefab that fails to load is logged and leaves _mekuri null; the tasks test for that
// and go on without the page. _fade is built in code here, and FadeChange uses it without a test.
void SceneChanger::Awake() {
    _instance = this;
    std::string error;
    engine::GameObject* page = engine::InstantiatePrefab("MekuriSwitcher", &gameObject(), &error);
    if (page) {
        _mekuri = page->GetComponent<MekuriSwitcher>();
        if (!_mekuri) engine::LogError("prefab MekuriSwitcher has no MekuriSwitcher component");
    } else {
        engine::LogError("SceneChanger: " + error);
    }
    engine::GameObject* fade = engine::GameObject::Create("FadeSwitcher", &gameObject());
    _fade = fade->AddComponent<FadeSwitcher>();
    _loadedHandler = SceneManager::sceneLoaded().Add([](Scene&, engine::LoadSceneMode mode) {
        // Additive loads are passed over: LoadAhead loads that way, and its operation must stay in
        // _async until MekuriChange has waited for it.
        if (mode != engine::LoadSceneMode::Single || !_instance) return;
        _instance->_async.reset();
        _instance->_asyncScene.clear();
        _instance->_loadingScene.clear();
        Brinwick::Time::Play(false);
        _hasStarted = true;
        _isWaiting = false;
    });
}

void SceneChanger::OnDestroy() {
    SceneManager::sceneLoaded().Remove(_loadedHandler);
    // An instance that has taken over in its own Awake stays registered when an older one is
    // destroyed.
    if (_instance == this) _instance = nullptr;
}

// --- operations -------------------------------------------------------------------------------

Scene* SceneChanger::LoadedScene(int handle) {
    // Handle 0 stands for no scene: the loop does not start and the result is null.
    for (int i = 0; handle && i < SceneManager::sceneCount(); ++i)
        if (Scene* s = SceneManager::GetSceneAt(i); s->handle() == handle) return s;
    return nullptr;
}

void SceneChanger::LoadScene(std::string_view nextScene) {
    BGM::Set(nextScene, 1);
    SceneManager::LoadScene(nextScene);
}

void SceneChanger::LoadSceneMekuri(Scene* preScene, std::string_view nextScene) {
    if (auto* s = _instance) s->StartTask(s->MekuriChange(preScene, std::string(nextScene), false));
}

void SceneChanger::AddScene(std::string_view nextScene) {
    if (auto* s = _instance) s->StartTask(s->MekuriChange(nullptr, std::string(nextScene), true));
}

void SceneChanger::RemoveScene(Scene* removeScene) {
    if (auto* s = _instance) s->StartTask(s->MekuriChange(removeScene, std::string(), false));
}

void SceneChanger::LoadSceneFade(Scene*, std::string_view nextScene, float fadeTime, float waitTime) {
    if (auto* s = _instance) s->StartTask(s->FadeChange(std::string(nextScene), fadeTime, waitTime));
}

void SceneChanger::FadeWait(float fadeTime, float waitTime) {
    // The empty name makes FadeChange run the whole fade without loading anything.
    if (auto* s = _instance) s->StartTask(s->FadeChange(std::string(), fadeTime, waitTime));
}

void SceneChanger::PrepareNextScene(std::string_view nextScene) {
    if (auto* s = _instance) s->StartTask(s->LoadAhead(std::string(nextScene)));
}

bool SceneChanger::IsLoading() {
    // Removing a scene or a bare fade claims an empty name, so neither counts as loading.
    return _instance && !_instance->_loadingScene.empty();
}

bool SceneChanger::NextScenePrepared() {
    // False again once MekuriChange has taken the finished operation over and reset _async.
    return _instance && _instance->_async && _instance->_async->isDone();
}

void SceneChanger::NextPage(std::function<void()> onPreparedMekuri, std::function<void()> callback,
                            float speed) {
    if (auto* s = _instance)
        s->StartTask(s->TurnPage(std::move(onPreparedMekuri), std::move(callback), speed));
}

void SceneChanger::SkipEffect() {
    SoundManager::PlaySE("スキップ表現", 1);
    if (_instance) WindSweep::Play(_instance->gameObject(), 1.0f, 0.3f);
}

// --- sequences --------------------------------------------------------------------------------

bool SceneChanger::Claim(const std::string& nextScene) {
    // Refuses only a scene that is already being loaded. An empty name is never refused, so
    // removals and bare fades can follow one another.
    if (!nextScene.empty() && nextScene == _loadingScene) return false;
    _loadingScene = nextScene;
    _hasStarted = true;
    _isWaiting = true;
    return true;
}

// Starts loading a scene additively and returns without waiting for it. An empty name does
// nothing, and asking again for the scene held in _asyncScene keeps the running operation.
engine::Task SceneChanger::LoadAhead(std::string nextScene) {
    if (nextScene.empty()) co_return;
    if (_async) {
        if (_asyncScene == nextScene) co_return;
        // Another scene was loaded ahead: let it finish, then take it away again.
        auto earlier = _async;
        // The local copy shares ownership, so the operation survives the wait even if the
        // sceneLoaded handler resets _async meanwhile.
        earlier->allowSceneActivation = true;
        auto done = [earlier] { return earlier->isDone(); };
        co_await engine::WaitUntil{std::move(done)};
        co_await UnloadAndRelease(earlier->scene());
    }
    if (auto* cam = engine::ui::Camera::main()) cam->depth = 0;
    _async = SceneManager::LoadSceneAsync(nextScene, engine::LoadSceneMode::Additive);
    _async->allowSceneActivation = true;
    _asyncScene = nextScene;
    // Holds back the set-up of the scene loaded ahead until MekuriChange sets the flag again;
    // _isWaiting likewise stays true until a change finishes.
    _hasStarted = false;
    _isWaiting = true;
}

// Both references point into the caller's frame, which lives on because the caller awaits this
// task. The handle is read before the wait, since preScene may dangle afterwards; without an old
// scene, go stays true.
engine::Task SceneChanger::OneAtATime(Scene*& preScene, bool& go) {
    // A scene that asks for the next one while the change into it still runs (the town starting up
    // behind the page turn finds its next picture book) waits for that change; a request whose scene
    // has gone meanwhile is dropped.
    const int handle = preScene ? preScene->handle() : 0;
    co_await engine::WaitWhile{[] { return _changing; }};
    if (handle && !(preScene = LoadedScene(handle))) go = false;
}

// Serves three operations: both scenes given is a change, no preScene adds nextScene, and an empty
// nextScene only removes preScene. In the last case LoadAhead returns at once and the wait for a
// load is skipped, but the page still turns.
engine::Task SceneChanger::MekuriChange(Scene* preScene, std::string nextScene, bool /*additive*/) {
    if (!nextScene.empty() && nextScene == _loadingScene) co_return;  // the same request again
    bool go = true;
    if (_changing) co_await OneAtATime(preScene, go);
    // The name is tested again here because another change may have claimed it during the wait.
    if (!go || !Claim(nextScene)) co_return;
    // Comes after the wait, otherwise this change would wait for its own flag.
    Changing changing;
    const int preHandle = preScene ? preScene->handle() : 0;
    // Without a pictureBookReady function there is no wait. The condition tests it again because
    // it can be cleared while the task is waiting.
    if (NeedsPictureBook(nextScene) && pictureBookReady)
        co_await engine::WaitUntil{[] { return !pictureBookReady || pictureBookReady(); }};
    co_await LoadAhead(nextScene);
    // LoadAhead, now or in an earlier PrepareNextScene, has cleared this; from here the new scene
    // may set itself up.
    _hasStarted = true;
    if (_mekuri) co_await _mekuri->BeforeLoadScene(1.0f, preScene);
    if (!nextScene.empty() && _async) {
        auto op = _async;
        auto done = [op] { return op->isDone(); };
        co_await engine::WaitUntil{std::move(done)};
        _async.reset();
        _asyncScene.clear();
    }
    co_await engine::NextFrame{};
    if (_mekuri) co_await _mekuri->AfterLoadScene();
    _isWaiting = false;
    _loadingScene.clear();
    // Play may already go on while the old scene unloads, but _changing stays set to the end of
    // the task, so the next change waits for the unload too.
    if (preScene) co_await UnloadAndRelease(LoadedScene(preHandle));
}

engine::Task SceneChanger::FadeChange(std::string nextScene, float fadeTime, float waitTime) {
    if (!nextScene.empty() && nextScene == _loadingScene) co_return;  // the same request again
    // With no old scene OneAtATime cannot turn go false, which is why go is not tested below.
    Scene* none = nullptr;
    bool go = true;
    if (_changing) co_await OneAtATime(none, go);
    if (!Claim(nextScene)) co_return;
    Changing changing;
    co_await _fade->BeforeLoadScene(nextScene, fadeTime, waitTime);
    // Has to stand between the two fade halves, so that the swap happens while the fade covers the
    // screen.
    if (!nextScene.empty()) LoadScene(nextScene);
    co_await _fade->AfterLoadScene(nextScene, fadeTime, waitTime);
    _isWaiting = false;
    _loadingScene.clear();
    engine::Engine::UnloadUnusedAssets();
}

// Turns the page within the current scene, so no name is claimed. onPrepared runs between the two
// halves of the turn, callback half a second after the second half, and _isWaiting stays true
// until callback has returned. Either function may be empty.
engine::Task SceneChanger::TurnPage(std::function<void()> onPrepared, std::function<void()> callback,
                                    float speed) {
    _isWaiting = true;
    if (_mekuri) co_await _mekuri->BeforeLoadScene(speed, nullptr);
    if (onPrepared) onPrepared();
    if (_mekuri) co_await _mekuri->AfterLoadScene();
    co_await Brinwick::Time::Wait(0.5);
    if (callback) callback();
    _isWaiting = false;
}
