/*
 * Keeps the engine's clock and its registry of components, and fixes the order in which a frame
 * calls them. Engine::Step moves the clock, then runs the Lifecycle walks, which visit the
 * registry in creation order and pick components by the flags that Enable and Disable set.
 * Destruction has two halves: QueueDestroy marks objects during the frame, and DrainDestroyQueue
 * delivers OnDisable and OnDestroy near its end. Compact moves registry entries, so it runs after
 * the drain, when no walk is under way. The state is process-wide and has no lock, so these calls
 * belong on one thread.
 */
#include "platform/Engine.h"

#include <algorithm>

#include "platform/EngineInternal.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/cloud/CloudStore.h"
#include "platform/net/Http.h"

namespace engine {

namespace {

// accumulator holds scaled seconds that no fixed step has used yet. At 60 frames a second the
// first frame leaves 0.0167 and runs no step; the second brings it to 0.0333, runs one step and
// carries 0.0133 over.
struct TimeState {
    double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
    double fixedTime = 0, accumulator = 0, timeScale = 1;
    std::int64_t frame = 0;
    bool inFixed = false;
};

// A component's _registryIndex names its slot in registry, so removal needs no search; code that
// moves entries must rewrite that index. The destroy queues pair a raw pointer with a Weak that
// tells the drain whether the pointer may still be followed.
struct LifeState {
    std::vector<Component*> registry;  // creation order; null marks a removed entry
    int holes = 0;
    std::vector<std::pair<GameObject*, Weak>> destroyObjects;
    std::vector<std::pair<Component*, Weak>> destroyComponents;
    bool startPhaseDone = true;
    bool quitting = false;
    bool quitRequested = false;
};

// Never destroyed: components may unregister during static destruction.
TimeState& T() {
    static auto* t = new TimeState;
    return *t;
}
LifeState& L() {
    static auto* l = new LifeState;
    return *l;
}

struct Hooks {
    NotificationList<> frameStart, afterFixed, render, frameEnd;
};
Hooks& H() {
    static auto* h = new Hooks;
    return *h;
}

constexpr double kFixedStep = 0.02;

}  // namespace

// ---------------------------------------------------------------- Time

double Time::time() { return T().inFixed ? T().fixedTime : T().time; }
double Time::deltaTime() { return T().inFixed ? kFixedStep : T().deltaTime; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::fixedDeltaTime() { return kFixedStep; }
double Time::fixedTime() { return T().fixedTime; }
double Time::timeScale() { return T().timeScale; }
// A negative scale becomes 0. The frame's deltaTime is computed at the top of Step, so a change
// made by a component shows there one frame later.
void Time::SetTimeScale(double scale) { T().timeScale = std::max(0.0, scale); }
std::int64_t Time::frameCount() { return T().frame; }
bool Time::inFixedStep() { return T().inFixed; }

// ---------------------------------------------------------------- Lifecycle

void Lifecycle::Register(Component* c) {
    auto& l = L();
    c->_registryIndex = static_cast<int>(l.registry.size());
    l.registry.push_back(c);
}

void Lifecycle::Unregister(Component* c) {
    if (c->_registryIndex < 0) return;
    auto& l = L();
    if (static_cast<size_t>(c->_registryIndex) < l.registry.size() && l.registry[c->_registryIndex] == c) {
        // The slot is nulled, not erased: a walk may be in progress, and erasing would shift the
        // entries after it.
        l.registry[c->_registryIndex] = nullptr;
        ++l.holes;
    }
    c->_registryIndex = -1;
}

void Lifecycle::NoteStartPhaseDone(bool done) { L().startPhaseDone = done; }

// Each flag is set before the handler it guards, so an Awake or OnEnable that leads back here does
// not run twice.
void Lifecycle::Enable(Component* c) {
    if (c->_destroyed) return;
    if (!c->_awoken) {
        c->_awoken = true;
        c->Awake();
    }
    // Awake may have deactivated the object or disabled the component.
    if (c->_enabled && !c->_enabledCalled && c->_owner->activeInHierarchy() && !c->_destroyed) {
        c->_enabledCalled = true;
        // Enabled in frame 10 before the Start phase ends, a component may start in frame 10;
        // enabled later, in Update or between frames, it waits for frame 11.
        if (!c->_started) c->_startFrame = static_cast<int>(T().frame + (L().startPhaseDone ? 1 : 0));
        c->OnEnable();
    }
}

// Does nothing unless OnEnable was delivered, which keeps the two calls paired.
void Lifecycle::Disable(Component* c) {
    if (!c->_enabledCalled) return;
    c->_enabledCalled = false;
    c->OnDisable();
}

void Lifecycle::ComponentEnabledChanged(Component* c) {
    if (!c->_owner || !c->_owner->activeInHierarchy()) return;
    if (c->_enabled)
        Enable(c);
    else
        Disable(c);
}

void Lifecycle::RefreshActive(GameObject* g) {
    // A root object takes its state from its scene, so it stays inactive until the scene counts as
    // loaded.
    bool parentActive = g->_parent ? g->_parent->_activeInHierarchy : (g->_scene && g->_scene->isLoaded());
    bool now = g->_activeSelf && parentActive;
    if (now == g->_activeInHierarchy) {
        // Still walk down when this object keeps its state but a child was just attached below it.
        return;
    }
    g->_activeInHierarchy = now;
    // Index loops: handlers add and remove components and children while we walk.
    if (now) {
        // A handler may deactivate the object again; the nested call has then delivered OnDisable,
        // and the loop stops before enabling more.
        for (size_t i = 0; i < g->_components.size() && g->_activeInHierarchy; ++i) Enable(g->_components[i].get());
    } else {
        if (g->taskCount > 0) tasks_internal::StopOwnedBy(g);
        for (size_t i = 0; i < g->_components.size(); ++i) Disable(g->_components[i].get());
    }
    for (size_t i = 0; i < g->_children.size(); ++i) {
        GameObject* ch = g->_children[i].get();
        // Reads the flag afresh for each child, since handlers above may have changed it. A child
        // that is off by itself is skipped with its whole subtree.
        bool want = ch->_activeSelf && g->_activeInHierarchy;
        if (want != ch->_activeInHierarchy) RefreshActive(ch);
    }
}

// Marks the whole subtree at once but queues the top object alone, because DestroyNow takes the
// descendants down with it.
void Lifecycle::QueueDestroy(GameObject* g) {
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        x->_destroyPending = true;
        for (auto& c : x->_children) stack.push_back(c.get());
    }
    L().destroyObjects.emplace_back(g, g->weak());
}

void Lifecycle::QueueDestroy(Component* c) {
    // From here Enable refuses the component, yet the frame walks test _enabledCalled, so it can
    // still get LateUpdate before the drain.
    c->_destroyed = true;
    L().destroyComponents.emplace_back(c, c->weak());
}

void Lifecycle::DeliverDestroy(GameObject* g) {
    for (size_t i = 0; i < g->_children.size(); ++i) DeliverDestroy(g->_children[i].get());
    for (size_t i = 0; i < g->_components.size(); ++i) {
        Component* c = g->_components[i].get();
        tasks_internal::StopOwnedByComponent(c);
        // A component that was never active had no Awake and so gets no OnDestroy.
        if (c->_awoken) c->OnDestroy();
        c->_destroyed = true;
    }
}

void Lifecycle::DestroyNow(GameObject* g) {
    // Deactivate first so OnDisable comes before OnDestroy, then tear down from the leaves.
    g->_destroyPending = true;
    if (g->_activeInHierarchy) {
        bool self = g->_activeSelf;
        // Switched off for a moment so that RefreshActive computes "inactive" and sends OnDisable
        // down the subtree; the object's own setting is put back afterwards.
        g->_activeSelf = false;
        RefreshActive(g);
        g->_activeSelf = self;
    }
    // Catches tasks of an object that was already inactive, and those an OnDisable handler has
    // just started.
    if (g->taskCount > 0) tasks_internal::StopOwnedBy(g);
    DeliverDestroy(g);
    auto owned = g->DetachFromParent();
    owned.reset();
}

void Lifecycle::DrainDestroyQueue() {
    // The bound of 16 rounds keeps handlers that go on queueing from hanging the frame; what is
    // left stays queued for the next drain.
    auto& l = L();
    // Destruction can queue more destruction (OnDestroy handlers); loop until quiet.
    for (int round = 0; round < 16 && (!l.destroyComponents.empty() || !l.destroyObjects.empty()); ++round) {
        // Moved to a local list, so that handlers can queue more without disturbing this loop.
        auto comps = std::move(l.destroyComponents);
        l.destroyComponents.clear();
        for (auto& [c, alive] : comps) {
            if (!alive) continue;
            GameObject* owner = c->_owner;
            tasks_internal::StopOwnedByComponent(c);
            if (c->_enabledCalled) {
                c->_enabledCalled = false;
                c->OnDisable();
            }
            if (c->_awoken) c->OnDestroy();
            auto& list = owner->_components;
            // Clang 14 cannot capture a structured binding in a lambda: name it first.
            Component* gone = c;
            // Looked up only now, because the handlers may have changed the owner's list. Erasing
            // the entry releases the component.
            auto it = std::find_if(list.begin(), list.end(), [gone](auto& p) { return p.get() == gone; });
            if (it != list.end()) list.erase(it);
        }
        auto objs = std::move(l.destroyObjects);
        l.destroyObjects.clear();
        for (auto& [g, alive] : objs)
            if (alive) DestroyNow(g);
    }
}

void Lifecycle::Compact() {
    auto& l = L();
    // Waits for at least 64 holes that make up a quarter of the list: 64 holes in 256 entries are
    // compacted, 64 in 257 are not.
    if (l.holes < 64 || l.holes * 4 < static_cast<int>(l.registry.size())) return;
    size_t w = 0;
    for (size_t r = 0; r < l.registry.size(); ++r) {
        Component* c = l.registry[r];
        if (!c) continue;
        c->_registryIndex = static_cast<int>(w);
        l.registry[w++] = c;
    }
    l.registry.resize(w);
    l.holes = 0;
}

void Lifecycle::RunStart(std::int64_t frame) {
    auto& reg = L().registry;
    for (size_t i = 0, n = reg.size(); i < n; ++i) {
        Component* c = reg[i];
        // A component added by a Start handler lies beyond n. Its start frame is this one, and the
        // <= lets the next frame pick it up.
        if (c && c->_enabledCalled && !c->_started && c->_startFrame <= frame) {
            c->_started = true;
            c->Start();
        }
    }
    L().startPhaseDone = true;
}

template <class F>
void Lifecycle::ForEachLive(F&& f) {
    // Indexes instead of iterators, since a handler that adds components can make the vector
    // reallocate.
    auto& reg = L().registry;
    // Components added during the walk wait for the next frame.
    for (size_t i = 0, n = reg.size(); i < n; ++i) {
        Component* c = reg[i];
        if (c && c->_enabledCalled && c->_started) f(c);
    }
}

void Lifecycle::RunUpdate() { ForEachLive([](Component* c) { c->Update(); }); }
void Lifecycle::RunFixedUpdate() { ForEachLive([](Component* c) { c->FixedUpdate(); }); }
void Lifecycle::RunLateUpdate() { ForEachLive([](Component* c) { c->LateUpdate(); }); }

// Reaches enabled components that have not started yet, unlike the update walks.
void Lifecycle::BroadcastPause(bool paused) {
    auto& reg = L().registry;
    for (size_t i = 0, n = reg.size(); i < n; ++i)
        if (Component* c = reg[i]; c && c->_enabledCalled) c->OnApplicationPause(paused);
}

// Reaches disabled components too, as long as they have had Awake and are not marked destroyed.
void Lifecycle::BroadcastQuit() {
    auto& reg = L().registry;
    for (size_t i = 0, n = reg.size(); i < n; ++i)
        if (Component* c = reg[i]; c && c->_awoken && !c->_destroyed) c->OnApplicationQuit();
}

int Lifecycle::LiveCount() {
    int n = 0;
    for (Component* c : L().registry)
        if (c && c->_enabledCalled) ++n;
    return n;
}

// ---------------------------------------------------------------- Engine

NotificationList<>& Engine::onFrameStart() { return H().frameStart; }
NotificationList<>& Engine::onAfterFixedStep() { return H().afterFixed; }
NotificationList<>& Engine::onRender() { return H().render; }
NotificationList<>& Engine::onFrameEnd() { return H().frameEnd; }

void Engine::Step(double frameSeconds) {
    auto& t = T();
    frameSeconds = std::max(0.0, frameSeconds);
    ++t.frame;
    // Cleared before queued scenes load, so that their components start in this same frame.
    L().startPhaseDone = false;
    t.unscaledDeltaTime = frameSeconds;
    t.unscaledTime += frameSeconds;
    // The cap comes before the scale: a stall of 1 s gives 0.333 at scale 1 and 0.667 at scale 2,
    // while unscaled time moves the full second.
    t.deltaTime = std::min(frameSeconds, Time::maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    SceneManager::ProcessQueue();
    // Finished network and cloud work is handed to the main thread here, once a frame.
    PollHttp();
    PollCloud();
    H().frameStart.Raise();

    // Fixed steps catch up with scaled time.
    t.accumulator += t.deltaTime;
    // The scale is tested on each turn, so a handler that sets it to 0 ends the catching up. The
    // 1e-9 lets a sum that rounding left just short of 0.02 count as a full step.
    while (t.timeScale > 0 && t.accumulator + 1e-9 >= kFixedStep) {
        t.accumulator -= kFixedStep;
        t.fixedTime += kFixedStep;
        t.inFixed = true;
        Lifecycle::RunFixedUpdate();
        physics_internal::Step(static_cast<float>(kFixedStep));
        H().afterFixed.Raise();
        t.inFixed = false;
    }
    // That tolerance can leave a tiny negative rest.
    if (t.accumulator < 0) t.accumulator = 0;

    Lifecycle::RunStart(t.frame);
    Lifecycle::RunUpdate();
    tasks_internal::ResumeFrame();
    tweens_internal::UpdateAll(t.deltaTime, t.unscaledDeltaTime);
    Lifecycle::RunLateUpdate();
    H().render.Raise();
    tasks_internal::ResumeEndOfFrame();
    Lifecycle::DrainDestroyQueue();
    Lifecycle::Compact();
    H().frameEnd.Raise();
    Prefs().Tick(t.unscaledTime);  // write-behind of the preferences
}

void Engine::Pause(bool paused) {
    // Handlers go first, so that preferences they write are part of the save.
    Lifecycle::BroadcastPause(paused);
    if (paused) Prefs().Save();  // the process may never come back from the background
}

void Engine::Quit() {
    auto& l = L();
    if (l.quitting) return;
    l.quitting = true;
    // Sent while the scenes still exist; the save comes last and takes in what the quit and
    // teardown handlers wrote.
    Lifecycle::BroadcastQuit();
    SceneManager::UnloadAll();
    Prefs().Save();
}

bool Engine::isQuitting() { return L().quitting; }
void Engine::RequestQuit() { L().quitRequested = true; }
bool Engine::quitRequested() { return L().quitRequested; }

void Engine::Reset() {
    auto& l = L();
    l.quitting = true;  // handlers can tell a teardown from a normal change
    tweens_internal::KillAll();
    tasks_internal::StopAll();
    SceneManager::UnloadAll();
    Lifecycle::DrainDestroyQueue();
    physics_internal::Reset();
    // Repeated because handlers run by the unload and the drain may have started new tweens and
    // tasks.
    tweens_internal::KillAll();
    tasks_internal::StopAll();
    l.registry.erase(std::remove(l.registry.begin(), l.registry.end(), nullptr), l.registry.end());
    // Components that are still registered moved to new slots, and Unregister finds them by this
    // index.
    for (size_t i = 0; i < l.registry.size(); ++i) l.registry[i]->_registryIndex = static_cast<int>(i);
    l.holes = 0;
    l.quitting = false;
    l.quitRequested = false;
    l.startPhaseDone = true;
    T() = TimeState{};
}

int Engine::liveComponentCount() { return Lifecycle::LiveCount(); }

}  // namespace engine
