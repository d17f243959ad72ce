#pragma once
// Engine-private glue between objects, the frame loop, tasks and tweens. Not for game code.
#include <cstdint>
#include <vector>

#include "platform/Object.h"

namespace engine {

class Lifecycle {
public:
    static void Register(Component* c);
    static void Unregister(Component* c);
    // Recomputes activeInHierarchy below `g` and delivers Awake/OnEnable/OnDisable.
    static void RefreshActive(GameObject* g);
    static void ComponentEnabledChanged(Component* c);
    // Deferred destruction queue, drained at the end of the frame.
    static void QueueDestroy(GameObject* g);
    static void QueueDestroy(Component* c);
    static void DestroyNow(GameObject* g);
    static void DrainDestroyQueue();
    static void Compact();
    // Frame phases.
    static void RunStart(std::int64_t frame);
    static void RunUpdate();
    static void RunFixedUpdate();
    static void RunLateUpdate();
    static void BroadcastPause(bool paused);
    static void BroadcastQuit();
    static int LiveCount();
    static void NoteStartPhaseDone(bool done);

private:
    static void Enable(Component* c);
    static void Disable(Component* c);
    static void DeliverDestroy(GameObject* g);
    template <class F>
    static void ForEachLive(F&& f);
};

namespace tasks_internal {
void StopOwnedBy(GameObject* owner);
void StopOwnedByComponent(Component* owner);
void ResumeFrame();       // after Update
void ResumeEndOfFrame();  // after drawing
void StopAll();
int RunningCount();
}  // namespace tasks_internal

namespace tweens_internal {
void UpdateAll(double scaledDelta, double unscaledDelta);
void KillAll();
}  // namespace tweens_internal

namespace physics_internal {
void Step(float dt);  // one fixed step of the 2D world, then its contact messages
void Reset();
}  // namespace physics_internal

}  // namespace engine
