/*
 * Creates the application root, brings its services up over several frames and can replace it
 * while the program runs. Initialize adds the component, Awake starts the StartUp task, and that
 * task sets _isInitialized near its end. Rebuild waits on this flag twice: for a start-up still
 * running, then for that of the new root. The instance pointer and the flag are static, so old and
 * new root share them, and the order in which Rebuild resets them matters.
 */
#include "app/AppCommon.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/AppConfig.h"
#include "app/BrinwickAttributes.h"
#include "app/SpeedManager.h"
#include "app/UIEventSystem.h"
#include "app/UIInputModule.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Task.h"

AppCommon::TaskList AppCommon::OnRebuild;

engine::HandlerId AppCommon::TaskList::Add(std::function<engine::Task()> f) {
    // Ids start at 1 and go on rising after Clear, so a removed id is not given out again.
    _entries.emplace_back(++_lastId, std::move(f));
    return _lastId;
}

void AppCommon::TaskList::Remove(engine::HandlerId id) {
    std::erase_if(_entries, [id](const auto& e) { return e.first == id; });
}

engine::Task AppCommon::TaskList::RunAll() {
    // A copy: a subscriber may change the list while its task runs.
    const auto entries = _entries;
    // An entry removed during the round still runs in it, and one added waits for the next.
    for (const auto& [id, f] : entries)
        if (f) co_await f();
}

void AppCommon::OnLoad() {
    if (AppConfig::Data().settings.AUTO_INIT) Initialize();
}

void AppCommon::Initialize() {
    if (_instance) return;
    auto* root = engine::GameObject::Create("AppCommon");
    engine::GameObject::DontDestroyOnLoad(root);
    _instance = root->AddComponent<AppCommon>();
}

int AppCommon::DragThresholdPixels(float dpi, int dragThreshold) {
    // At 480 dpi a threshold of 10 gives 15 pixels; at 160 dpi it gives 5. An unknown density, 0,
    // falls back to the minimum of 5.
    const double pixels = std::trunc(static_cast<double>(dpi) * dragThreshold / 320.0);
    return std::max(5, static_cast<int>(pixels));
}

void AppCommon::Awake() {
    // The handler captures this, so OnDestroy has to remove it before the object is gone.
    _lowMemoryId = engine::Engine::onLowMemory().Add([this] { HandleLowMemory(); });
    StartTask(StartUp());
}

void AppCommon::OnDestroy() {
    engine::Engine::onLowMemory().Remove(_lowMemoryId);
    // During a rebuild the old root is destroyed after the new one has taken its place; without
    // the comparison it would clear the new pointer.
    if (_instance == this) _instance = nullptr;
}

void AppCommon::HandleLowMemory() {
    OnLowMemory.Raise();
    engine::Engine::UnloadUnusedAssets();
}

// One step of start-up. A step that throws is reported (in every build) and start-up goes on with the
// next, so the services after it, the input above all, are still there.
void AppCommon::SetUpStep(std::string_view what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        engine::ReportError("start-up: " + std::string(what) + " could not be set up: " + e.what());
    } catch (...) {
        engine::ReportError("start-up: " + std::string(what) + " could not be set up");
    }
}

engine::Task AppCommon::StartUp() {
    auto types = Brinwick::Util::GetTypeList(Brinwick::AttributeType::DefaultComponent);
    // Sorting by name makes the order independent of how the types were registered.
    std::stable_sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
    // One default component per frame, the first at once.
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) co_await engine::NextFrame{};
        if (types[i]->addComponent)
            SetUpStep(types[i]->name, [&] { types[i]->addComponent(gameObject()); });
        else
            engine::LogWarning("AppCommon: default component " + types[i]->name +
                               " is not part of this build");
    }
    co_await engine::NextFrame{};
    SetUpStep("the event system", [this] {
        const float dpi = screenDpi ? screenDpi() : 0.0f;
        gameObject().AddComponent<UIEventSystem>()->pixelDragThreshold =
            DragThresholdPixels(dpi, AppConfig::Data().settings.dragThreshold);
    });
    co_await engine::NextFrame{};
    SetUpStep("the input module", [this] { gameObject().AddComponent<UIInputModule>(); });
    co_await engine::NextFrame{};
    SetUpStep("OnInit", [] { OnInit.Raise(); });
    co_await engine::NextFrame{};
    // Set before OnAfterInit is raised, so its subscribers see isInitialized() as true, while
    // those of OnInit still see false. A throwing OnInit handler is caught by SetUpStep and cannot
    // keep Rebuild waiting here.
    _isInitialized = true;
    SetUpStep("OnAfterInit", [] { OnAfterInit.Raise(); });
}

engine::Task AppCommon::Rebuild() {
    // With no root there is no start-up to set the flag, so waiting would not end.
    if (_instance && !_isInitialized) co_await engine::WaitUntil{[] { return _isInitialized; }};
    // Counted before the tasks run, so a cache consulted by one of them already sees the new
    // number.
    ++_rebuildCount;
    SpeedManager::Init();
    co_await OnRebuild.RunAll();
    if (_instance) {
        // Out of play at once; the engine frees the object at the end of the frame.
        engine::GameObject* old = &_instance->gameObject();
        old->SetActive(false);
        engine::GameObject::Destroy(old);
    }
    // Both must be reset before Initialize: it returns early while an instance is set, and the
    // wait below would end at once on the old flag.
    _isInitialized = false;
    _instance = nullptr;
    Initialize();
    co_await engine::WaitUntil{[] { return _isInitialized; }};
}

void AppCommon::ResetForTests() {
    if (_instance) engine::GameObject::Destroy(&_instance->gameObject());
    _instance = nullptr;
    _isInitialized = false;
    for (auto* list : {&OnInit, &OnAfterInit, &OnUpdate, &OnFixedUpdate, &OnLowMemory, &OnDestroyed})
        list->Clear();
    OnRebuild.Clear();
}
