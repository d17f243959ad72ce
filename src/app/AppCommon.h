#pragma once
// The persistent application root: one object "AppCommon" that survives every scene change, adds the
// default service components one per frame, sets up the user interface's input, announces that the
// application is initialized, and fans the engine's frame, physics-step, low-memory and quit calls out
// to static notification lists.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/NotificationList.h"
#include "platform/Object.h"

namespace engine {
class Task;
}

class AppCommon : public engine::ComponentT<AppCommon> {
  public:
    // Functions run by Rebuild, each answering a task to wait for.
    class TaskList {
      public:
        engine::HandlerId Add(std::function<engine::Task()> f);
        void Remove(engine::HandlerId id);
        void Clear() { _entries.clear(); }
        std::size_t Count() const { return _entries.size(); }
        // Calls every function in order of subscription and waits for each task in turn.
        engine::Task RunAll();

      private:
        std::vector<std::pair<engine::HandlerId, std::function<engine::Task()>>> _entries;
        engine::HandlerId _lastId = 0;
    };

    static AppCommon* Instance() { return _instance; }
    static bool isInitialized() { return _isInitialized; }

    static inline engine::NotificationList<> OnInit;
    static inline engine::NotificationList<> OnAfterInit;
    static inline engine::NotificationList<> OnUpdate;
    static inline engine::NotificationList<> OnFixedUpdate;
    static inline engine::NotificationList<> OnLowMemory;
    static inline engine::NotificationList<> OnDestroyed;
    static TaskList OnRebuild;

    // At program load, before the first scene: creates the root when the configuration says AUTO_INIT.
    static void OnLoad();
    // Creates the root unless one exists.
    static void Initialize();
    // Replaces the root by a fresh one and waits until it is initialized. Run it on an owner other than
    // the root, which it destroys.
    static engine::Task Rebuild();
    // How many rebuilds have begun: caches of higher layers (the screen's safe area) compare it to
    // forget what they measured before a rebuild.
    static int RebuildCount() { return _rebuildCount; }
    // The developer menu is not part of the shipped game.
    static void CreateDebugMenu() {}

    // max(5, truncate(dpi x dragThreshold / 320)): the threshold is given for a 320 dpi screen.
    static int DragThresholdPixels(float dpi, int dragThreshold);
    // The screen's density; the device layer installs it. Unset, the density is unknown (0).
    static inline std::function<float()> screenDpi;

    void Awake() override;
    void Update() override { OnUpdate.Raise(); }
    void FixedUpdate() override { OnFixedUpdate.Raise(); }
    void OnApplicationQuit() override { OnDestroyed.Raise(); }
    void OnDestroy() override;
    std::string_view TypeName() const override { return "AppCommon"; }

    // Drops the root and empties every list (tests, tools).
    static void ResetForTests();

  private:
    engine::Task StartUp();
    static void SetUpStep(std::string_view what, const std::function<void()>& step);
    void HandleLowMemory();

    static inline AppCommon* _instance = nullptr;
    static inline bool _isInitialized = false;
    static inline int _rebuildCount = 0;
    engine::HandlerId _lowMemoryId = 0;
};
