#pragma once
// Resumable tasks: C++20 coroutines bound to an owner object.
//
//   engine::Task Blink(engine::GameObject* g) {
//       co_await engine::WaitSeconds{0.5};   // scaled (game) time
//       g->SetActive(false);
//       co_await engine::WaitRealtime{1};    // unscaled time
//       co_await engine::NextFrame{};
//       co_await SomeOtherTask();            // runs as a child; stopping this task stops it
//   }
//   engine::StartTask(owner, Blink(g));
//
// A task runs at once to its first wait. It is stopped (its frame destroyed, locals released) when its
// owner object is deactivated or destroyed, when its owning component is destroyed, or by Stop().
#include <coroutine>
#include <functional>
#include <utility>
#include <memory>

namespace engine {

class GameObject;
class Component;
struct TaskRecord;

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
    double seconds;
};
struct WaitRealtime {
    double seconds;
};
// GCC 12 destroys temporaries written inside a co_await operand twice: a lambda whose captures own
// something (a shared_ptr, a string, a vector) frees them twice. Inside co_await, capture only
// pointers, references and `this`; build a lambda that owns things as a named local first:
//     auto ready = [op] { return op->isDone(); };
//     co_await engine::WaitUntil{std::move(ready)};
struct WaitUntil {
    template <class F>
    WaitUntil(F&& f) : done(std::forward<F>(f)) {}  // NOLINT: implicit on purpose
    std::function<bool()> done;
};
struct WaitWhile {
    template <class F>
    WaitWhile(F&& f) : busy(std::forward<F>(f)) {}  // NOLINT: implicit on purpose
    std::function<bool()> busy;
};

class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskRecord> r) : _r(std::move(r)) {}
    bool IsRunning() const;
    void Stop();
    // Lets `co_await handle` wait for a task started elsewhere.
    WaitUntil AsWait() const;

private:
    std::weak_ptr<TaskRecord> _r;
};

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, NextFrame, EndOfFrame, Scaled, Unscaled, Until, Child };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;
        std::function<bool()> predicate;
        TaskRecord* record = nullptr;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        // A child task: runs now; this task continues once it ends.
        struct ChildAwaiter;
        ChildAwaiter await_transform(Task child);
        // Anything with AsWait() (tween handles, task handles).
        template <class T>
            requires requires(const T& t) { t.AsWait(); }
        std::suspend_always await_transform(const T& t) {
            return await_transform(t.AsWait());
        }
    };

    Task() = default;
    Task(Task&& o) noexcept : _h(o._h) { o._h = nullptr; }
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = o._h;
            o._h = nullptr;
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (_h) _h.destroy();
    }
    Handle Release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(_h); }

private:
    explicit Task(Handle h) : _h(h) {}
    Handle _h;
};

struct Task::promise_type::ChildAwaiter {
    Task child;
    promise_type* parent;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle) noexcept;
    void await_resume() const noexcept {}
};
inline Task::promise_type::ChildAwaiter Task::promise_type::await_transform(Task child) {
    return ChildAwaiter{std::move(child), this};
}

// Starts a task owned by an object (or by a component, which also stops it on the component's
// destruction). An inactive or missing owner starts nothing and answers an empty handle.
TaskHandle StartTask(GameObject* owner, Task task);
TaskHandle StartTask(Component* owner, Task task);

}  // namespace engine
