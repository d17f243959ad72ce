#pragma once
// Tweens, sequences and delayed calls, updated once a frame on scaled or unscaled time.
//
//   engine::Tweens::To<float>([&]{ return a; }, [&](float v){ a = v; }, 1.0f, 0.5)
//       .SetEase(engine::Ease::OutQuint).SetId("Fade").SetLink(owner).OnComplete([]{ ... });
//   engine::Tweens::Kill("Fade");                 // no callbacks
//   engine::Tweens::Complete("Fade", false);      // jump to the end without completion callbacks
//   co_await tween;                               // inside a task: until it completes or is killed
//
// A tween created during a frame starts counting on the next frame. Every tween should carry an id
// so that groups can be cancelled together, and a link when its target can be destroyed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Task.h"

namespace engine {

class GameObject;
class Component;
struct TweenCore;

enum class Ease {
    Unset,  // the default: OutQuad
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic,
    InBounce, OutBounce,
};
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> c) : _c(std::move(c)) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(double seconds);
    Tween& SetId(std::string id);
    Tween& SetUpdate(bool unscaled);  // true: runs on unscaled time
    Tween& SetLink(const GameObject* target);  // killed, without callbacks, when the target is destroyed
    Tween& SetLink(const Component* target);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: forever
    Tween& OnStart(std::function<void()> f);
    Tween& OnUpdate(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);
    Tween& OnKill(std::function<void()> f);

    bool IsActive() const;  // not killed (a completed tween is killed)
    bool IsComplete() const;
    bool IsPlaying() const;
    void Pause();
    void Play();
    void Kill(bool complete = false);
    void Complete(bool withCallbacks = true);
    double Elapsed() const;  // without the delay
    double Duration() const;  // one loop
    const std::string& id() const;

    WaitUntil AsWait() const;
    explicit operator bool() const { return static_cast<bool>(_c); }
    const std::shared_ptr<TweenCore>& core() const { return _c; }

protected:
    std::shared_ptr<TweenCore> _c;
};

class Sequence : public Tween {
public:
    using Tween::Tween;
    Sequence& Append(const Tween& t);
    Sequence& Join(const Tween& t);  // starts with the last appended one
    Sequence& Insert(double at, const Tween& t);
    Sequence& AppendInterval(double seconds);
    Sequence& PrependInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& InsertCallback(double at, std::function<void()> f);
};

namespace Tweens {

template <class T>
Tween To(std::function<T()> getter, std::function<void(T)> setter, T end, double duration);

Sequence NewSequence();
// Calls `f` after `delay` seconds (scaled unless ignoreTimeScale).
Tween DelayedCall(double delay, std::function<void()> f, bool ignoreTimeScale = false);
// Shakes the object's local position around where it is and puts it back at the end.
Tween ShakePosition(GameObject* target, double duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                    bool snapping = false, bool fadeOut = true);

// By id: how many tweens were affected.
int Kill(std::string_view id, bool complete = false);
int Complete(std::string_view id, bool withCallbacks = true);
bool IsTweening(std::string_view id);
int Count();  // active top-level tweens

}  // namespace Tweens

extern template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, double);
extern template Tween Tweens::To<double>(std::function<double()>, std::function<void(double)>, double, double);
extern template Tween Tweens::To<int>(std::function<int()>, std::function<void(int)>, int, double);
extern template Tween Tweens::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, double);
extern template Tween Tweens::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, double);
extern template Tween Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, double);

}  // namespace engine
