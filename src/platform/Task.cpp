#include "platform/Task.h"

#include <exception>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/EngineInternal.h"
#include "platform/Log.h"
#include "platform/Object.h"

namespace engine {

struct TaskRecord {
    Task::Handle h;
    GameObject* owner = nullptr;
    Weak ownerLife;
    Component* component = nullptr;
    Weak componentLife;
    TaskRecord* parent = nullptr;  // waiting for this one
    TaskRecord* child = nullptr;   // this one waits for it
    std::int64_t suspendFrame = 0;
    bool suspendedAtEndOfFrame = false;
    bool running = false;
    bool finished = false;  // completed or stopped; the frame is gone
};

namespace {

struct Scheduler {
    std::vector<std::shared_ptr<TaskRecord>> records;
    bool inEndOfFrame = false;
};

Scheduler& Sch() {
    static auto* s = new Scheduler;
    return *s;
}

void ReleaseOwner(TaskRecord& r) {
    if (r.owner && r.ownerLife.Alive()) --r.owner->taskCount;
    r.owner = nullptr;
}

void Resume(TaskRecord& r);

// Ends a task: its frame is destroyed unless it is executing right now (then right after it yields).
void Finish(TaskRecord& r) {
    if (r.finished) return;
    r.finished = true;
    if (r.child) {
        TaskRecord* c = r.child;
        r.child = nullptr;
        c->parent = nullptr;
        Finish(*c);
    }
    ReleaseOwner(r);
    if (!r.running && r.h) {
        r.h.destroy();
        r.h = nullptr;
    }
}

void AfterResume(TaskRecord& r) {
    if (r.finished) {  // stopped while it ran
        if (r.h) r.h.destroy();
        r.h = nullptr;
        return;
    }
    if (r.h.done()) {
        r.finished = true;
        r.h.destroy();
        r.h = nullptr;
        ReleaseOwner(r);
        if (TaskRecord* p = r.parent) {
            r.parent = nullptr;
            p->child = nullptr;
            // A child that ends inside its parent's own wait returns there instead.
            if (!p->running) Resume(*p);
        }
        return;
    }
    r.suspendFrame = Time::frameCount();
    r.suspendedAtEndOfFrame = Sch().inEndOfFrame;
}

void Resume(TaskRecord& r) {
    if (r.finished || !r.h) return;
    r.h.promise().wait = Task::Wait::None;
    r.running = true;
    r.h.resume();
    r.running = false;
    AfterResume(r);
}

std::shared_ptr<TaskRecord> Launch(Task::Handle h, GameObject* owner, Component* component, TaskRecord* parent) {
    auto rec = std::make_shared<TaskRecord>();
    rec->h = h;
    rec->owner = owner;
    rec->ownerLife = owner->weak();
    rec->component = component;
    if (component) rec->componentLife = component->weak();
    rec->parent = parent;
    if (parent) parent->child = rec.get();
    ++owner->taskCount;
    h.promise().record = rec.get();
    Sch().records.push_back(rec);
    Resume(*rec);
    return rec;
}

bool Ready(TaskRecord& r, bool endOfFrame) {
    auto& p = r.h.promise();
    std::int64_t frame = Time::frameCount();
    if (endOfFrame) return p.wait == Task::Wait::EndOfFrame && (r.suspendFrame < frame || !r.suspendedAtEndOfFrame);
    if (r.suspendFrame >= frame) return false;  // waits begun this frame resume on a later one
    switch (p.wait) {
        case Task::Wait::NextFrame: return true;
        case Task::Wait::Scaled: return Time::time() + 1e-9 >= p.until;
        case Task::Wait::Unscaled: return Time::unscaledTime() + 1e-9 >= p.until;
        case Task::Wait::Until: return p.predicate && p.predicate();
        default: return false;
    }
}

void Pass(bool endOfFrame) {
    auto& s = Sch();
    s.inEndOfFrame = endOfFrame;
    for (size_t i = 0, n = s.records.size(); i < n; ++i) {
        std::shared_ptr<TaskRecord> r = s.records[i];  // keeps it alive through its own resume
        if (r->finished || r->running || r->child) continue;
        if (Ready(*r, endOfFrame)) Resume(*r);
    }
    s.inEndOfFrame = false;
    // Drop the finished ones.
    auto& v = s.records;
    size_t w = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (!v[i]->finished) v[w++] = std::move(v[i]);
    v.resize(w);
}

}  // namespace

// ---------------------------------------------------------------- promise

void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("Task ended by an exception: ") + e.what());
    } catch (...) {
        LogError("Task ended by an unknown exception");
    }
}

std::suspend_always Task::promise_type::await_transform(NextFrame) {
    wait = Wait::NextFrame;
    return {};
}
std::suspend_always Task::promise_type::await_transform(EndOfFrame) {
    wait = Wait::EndOfFrame;
    return {};
}
std::suspend_always Task::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::Scaled;
    until = Time::time() + w.seconds;
    return {};
}
std::suspend_always Task::promise_type::await_transform(WaitRealtime w) {
    wait = Wait::Unscaled;
    until = Time::unscaledTime() + w.seconds;
    return {};
}
std::suspend_always Task::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    predicate = std::move(w.done);
    return {};
}
std::suspend_always Task::promise_type::await_transform(WaitWhile w) {
    wait = Wait::Until;
    predicate = [busy = std::move(w.busy)] { return !busy(); };
    return {};
}

bool Task::promise_type::ChildAwaiter::await_suspend(Handle) noexcept {
    TaskRecord* me = parent->record;
    if (!child.valid() || !me || me->finished || !me->owner) return false;
    parent->wait = Wait::Child;
    auto rec = Launch(child.Release(), me->owner, me->component, me);
    // A child that ended before its first wait lets the parent go on without suspending.
    if (rec->finished) {
        me->child = nullptr;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- handles

bool TaskHandle::IsRunning() const {
    auto r = _r.lock();
    return r && !r->finished;
}

void TaskHandle::Stop() {
    if (auto r = _r.lock()) {
        TaskRecord* p = r->parent;
        Finish(*r);
        if (p) {  // a stopped child lets its parent go on
            p->child = nullptr;
            r->parent = nullptr;
            if (!p->running) Resume(*p);
        }
    }
}

WaitUntil TaskHandle::AsWait() const {
    return WaitUntil{[r = _r] {
        auto x = r.lock();
        return !x || x->finished;
    }};
}

TaskHandle StartTask(GameObject* owner, Task task) {
    if (!task.valid()) return {};
    if (!owner || !owner->activeInHierarchy() || owner->IsDestroyed()) {
        LogWarning("StartTask: the owner is missing or inactive; the task does not start");
        return {};
    }
    return TaskHandle(Launch(task.Release(), owner, nullptr, nullptr));
}

TaskHandle StartTask(Component* owner, Task task) {
    if (!owner || owner->IsDestroyed()) return {};
    if (!task.valid()) return {};
    GameObject* g = &owner->gameObject();
    if (!g->activeInHierarchy() || g->IsDestroyed()) {
        LogWarning("StartTask: the owner is missing or inactive; the task does not start");
        return {};
    }
    return TaskHandle(Launch(task.Release(), g, owner, nullptr));
}

// ---------------------------------------------------------------- engine side

namespace tasks_internal {

void StopOwnedBy(GameObject* owner) {
    auto& v = Sch().records;
    for (size_t i = 0; i < v.size(); ++i) {
        auto r = v[i];
        if (!r->finished && r->owner == owner) Finish(*r);
    }
}

void StopOwnedByComponent(Component* c) {
    auto& v = Sch().records;
    if (v.empty()) return;
    for (size_t i = 0; i < v.size(); ++i) {
        auto r = v[i];
        if (!r->finished && r->component == c) Finish(*r);
    }
}

void ResumeFrame() { Pass(false); }
void ResumeEndOfFrame() { Pass(true); }

void StopAll() {
    auto v = Sch().records;
    for (auto& r : v) Finish(*r);
    Sch().records.clear();
}

int RunningCount() {
    int n = 0;
    for (auto& r : Sch().records) n += r->finished ? 0 : 1;
    return n;
}

}  // namespace tasks_internal

}  // namespace engine
