/*
 * Moves values over time: a shared list holds the top-level tweens, and UpdateAll steps each live,
 * unpaused one by the frame's scaled or unscaled time. TweenCore::Goto turns a position into
 * start, loop and completion events, then hands the time within the loop to GotoLocal, which each
 * kind of tween may override. A sequence takes its children off the shared list and drives them
 * itself. The public handles share ownership of a core, so one can still be asked about its state
 * after the core has left the list.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Engine.h"
#include "platform/EngineInternal.h"
#include "platform/Object.h"
#include "platform/Random.h"

namespace engine {

// ---------------------------------------------------------------- eases

float Evaluate(Ease e, float t) {
    using std::numbers::pi_v;
    // Only the input is clamped. The Back and Elastic curves still answer values below 0 or above
    // 1 on the way, so a setter can receive values outside start and end.
    t = std::clamp(t, 0.0f, 1.0f);
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    // Four parabolas in a row. Each later branch first shifts x, its own copy, to the centre of
    // its arc: x = 0.5 falls in the second, becomes about -0.045, and gives 0.0156 + 0.75 = 0.766.
    auto outBounce = [](float x) {
        const float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1 / d1) return n1 * x * x;
        if (x < 2 / d1) return x -= 1.5f / d1, n1 * x * x + 0.75f;
        if (x < 2.5f / d1) return x -= 2.25f / d1, n1 * x * x + 0.9375f;
        return x -= 2.625f / d1, n1 * x * x + 0.984375f;
    };
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * pi_v<float> / 2);
        case Ease::OutSine: return std::sin(t * pi_v<float> / 2);
        case Ease::InOutSine: return -(std::cos(pi_v<float> * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::Unset:
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return std::pow(t, 5.0f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        // The exact test matters because 2^-10 is about 0.001, not 0, so the curve would not begin
        // at its start value. OutExpo has the same gap at t = 1.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * pi_v<float> / 3));
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi_v<float> / 3)) + 1;
        // The bounce mirrored in time and value, so the small bounces come first.
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
    }
    // Reached only by a value that is no listed Ease, such as a cast integer; it runs as linear.
    return t;
}

// ---------------------------------------------------------------- core

struct TweenCore {
    virtual ~TweenCore() = default;
    std::string id;
    double duration = 0, delay = 0;
    double position = 0;  // seconds since start, delay included
    Ease ease = Ease::Unset;
    bool unscaled = false;
    // Kept apart from link, so that a tween that was never linked is not taken for one whose
    // target is gone.
    bool linked = false;
    Weak link;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> onStart, onUpdate, onComplete, onKill;
    bool started = false, complete = false, killed = false, paused = false, nested = false;
    std::int64_t createdFrame = 0;

    virtual void Capture() {}
    virtual void Apply(float /*easedT*/) {}
    // Sequences move their children; plain tweens evaluate their ease.
    virtual void GotoLocal(double t, bool callbacks) {
        (void)callbacks;
        // A zero duration goes straight to the end value and avoids dividing by zero.
        Apply(duration <= 0 ? 1.0f : Evaluate(ease, static_cast<float>(t / duration)));
    }
    // Includes the delay, unlike the total in Goto. A negative loop count makes it infinite.
    double FullDuration() const { return loops < 0 ? INFINITY : delay + duration * loops; }
    bool LinkDead() const { return linked && !link.Alive(); }

    void Kill(bool callbacks = true) {
        if (killed) return;
        // Set before onKill runs, so a callback that kills this tween again returns at once. Kill
        // leaves the tween in the list; Remove or the sweep in UpdateAll takes it out.
        killed = true;
        if (callbacks && onKill) onKill();
    }

    // Moves to `pos` (delay included). Answers true once complete.
    bool Goto(double pos, bool callbacks) {
        position = pos;
        if (pos < delay) return false;
        if (!started) {
            started = true;
            // Runs only once the delay has passed, so a tween starts from the value its target has
            // then, not the one it had when the tween was built.
            Capture();
            if (callbacks && onStart) onStart();
            // onStart may have killed this tween; nothing must be applied after that.
            if (killed) return false;
        }
        double t = pos - delay;
        double total = loops < 0 ? INFINITY : duration * loops;
        if (t >= total) {
            // The end of the last loop: a yoyo with an even count ends where it began.
            bool backwards = loopType == LoopType::Yoyo && loops % 2 == 0;
            GotoLocal(backwards ? 0 : duration, callbacks);
            // Set before the callbacks, so IsComplete already answers true inside them. Goto does
            // not kill; its caller does that on a true answer.
            complete = true;
            if (callbacks && onUpdate) onUpdate();
            if (callbacks && onComplete) onComplete();
            return true;
        }
        // With duration 1 and t = 1.25 this is loop 1 and local 0.25; a yoyo runs odd loops
        // backwards, so local becomes 0.75. With zero duration there is no loop length to divide
        // by, so an endless tween stays in loop 0.
        int loop = duration > 0 ? static_cast<int>(std::floor(t / duration)) : 0;
        double local = t - loop * duration;
        if (loopType == LoopType::Yoyo && (loop % 2) == 1) local = duration - local;
        GotoLocal(local, callbacks);
        if (callbacks && onUpdate) onUpdate();
        return false;
    }
};

// Runs one value from what the getter answers at the start to a fixed end. T needs a Lerp overload
// unless it is int or double.
template <class T>
struct ValueTween final : TweenCore {
    std::function<T()> get;
    std::function<void(T)> set;
    T start{}, end{};
    bool captured = false;
    void Capture() override {
        // Read once only; captured keeps this start even if started is cleared.
        if (!captured) start = get();
        captured = true;
    }
    void Apply(float e) override { set(Mix(start, end, e)); }
    // An int is mixed in double and rounded to the nearest, not cut off: from 0 to 10 at 0.26
    // gives 2.6, so 3.
    static T Mix(T a, T b, float e) {
        if constexpr (std::is_same_v<T, int>)
            return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(e)));
        else if constexpr (std::is_same_v<T, double>)
            return a + (b - a) * e;
        else
            return Lerp(a, b, e);
    }
};

struct SequenceCore final : TweenCore {
    // Holds either a tween or a callback, placed at a time counted from the start of the sequence.
    struct Entry {
        double at = 0;
        std::shared_ptr<TweenCore> tween;  // or
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Entry> entries;
    // Where the last appended tween starts, which is where Join puts its own. Insert and
    // AppendInterval leave it alone.
    double lastStart = 0;
    double lastLocal = -1;

    void GotoLocal(double t, bool callbacks) override {
        // Entries run in the order they were added, not by time. When one step passes several of
        // them, the earliest added goes first.
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (e.callback) {
                if (!e.fired && t >= e.at) {
                    // Set before the call, so a callback that completes this sequence does not
                    // fire itself again.
                    e.fired = true;
                    if (callbacks) e.callback();
                }
                continue;
            }
            auto& tw = *e.tween;
            if (tw.killed || t < e.at) continue;
            // A finished child is left alone, so it does not write its end value over a later
            // child that moves the same target.
            if (tw.complete) continue;
            // Children follow the sequence's clock; their own unscaled flag is not read. A child
            // at 1.0 lasting 0.5 gets min(0.8, 0.5) = 0.5 when t is 1.8, so a long frame still
            // brings it to its end.
            double local = std::min(t - e.at, tw.FullDuration());
            tw.Goto(local, callbacks);
        }
        lastLocal = t;
    }
    void Restart() {
        for (auto& e : entries) {
            e.fired = false;
            if (e.tween) e.tween->complete = false, e.tween->started = false;
        }
    }
};

namespace {

// Slots may be null while updating is true, so every walk over the list has to test for that.
struct TweenState {
    std::vector<std::shared_ptr<TweenCore>> tweens;
    bool updating = false;
};

TweenState& TS() {
    // Never deleted, so the list can still be used while other static objects are destroyed at
    // exit.
    static auto* s = new TweenState;
    return *s;
}

template <class C>
std::shared_ptr<C> Add(std::shared_ptr<C> c) {
    // UpdateAll compares this with the current frame to hold back time on the frame of creation.
    c->createdFrame = Time::frameCount();
    TS().tweens.push_back(c);
    return c;
}

void Remove(TweenCore* c) {
    // Nested tweens are driven by their sequence, never by the frame.
    auto& v = TS().tweens;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
    if (it != v.end()) {
        // Erasing here would shift the slots UpdateAll is walking by index and make it skip a
        // tween.
        if (TS().updating)
            it->reset();  // swept after the update
        else
            v.erase(it);
    }
}

void CompleteCore(TweenCore& c, bool callbacks) {
    // An endless tween has no end to jump to, so it is left running; callers that go on to Remove
    // must allow for that.
    if (c.killed || c.loops < 0) return;
    // With the target gone the setter must not run, so the tween ends without a move or a
    // callback.
    if (c.LinkDead()) {
        c.Kill(false);
        return;
    }
    // The position includes the delay, so a tween still waiting captures its start and applies its
    // end in this one step.
    c.Goto(c.FullDuration(), callbacks);
    c.Kill(callbacks);
}

}  // namespace

// ---------------------------------------------------------------- handle

#define TW_SET(body) \
    if (_c) {        \
        body;        \
    }                \
    return *this;
// On an empty handle the setters do nothing and still answer the handle, so chains need no check.
// Sequences and shakes override GotoLocal and do not read the ease.
Tween& Tween::SetEase(Ease e) { TW_SET(_c->ease = e) }
Tween& Tween::SetDelay(double s) { TW_SET(_c->delay = std::max(0.0, s)) }
Tween& Tween::SetId(std::string id) { TW_SET(_c->id = std::move(id)) }
Tween& Tween::SetUpdate(bool unscaled) { TW_SET(_c->unscaled = unscaled) }
Tween& Tween::SetLink(const GameObject* g) { TW_SET(_c->linked = true; _c->link = g ? g->weak() : Weak{}) }
Tween& Tween::SetLink(const Component* c) { TW_SET(_c->linked = true; _c->link = c ? c->weak() : Weak{}) }
// Zero counts as one loop, and every negative count means endless.
Tween& Tween::SetLoops(int loops, LoopType type) { TW_SET(_c->loops = loops == 0 ? 1 : loops; _c->loopType = type) }
Tween& Tween::OnStart(std::function<void()> f) { TW_SET(_c->onStart = std::move(f)) }
Tween& Tween::OnUpdate(std::function<void()> f) { TW_SET(_c->onUpdate = std::move(f)) }
Tween& Tween::OnComplete(std::function<void()> f) { TW_SET(_c->onComplete = std::move(f)) }
Tween& Tween::OnKill(std::function<void()> f) { TW_SET(_c->onKill = std::move(f)) }
#undef TW_SET

bool Tween::IsActive() const { return _c && !_c->killed; }
bool Tween::IsComplete() const { return _c && _c->complete; }
// False during the delay, because started is set only once the delay has passed.
bool Tween::IsPlaying() const { return IsActive() && !_c->paused && _c->started; }
void Tween::Pause() {
    if (_c) _c->paused = true;
}
void Tween::Play() {
    if (_c) _c->paused = false;
}
void Tween::Kill(bool complete) {
    if (!_c || _c->killed) return;
    if (complete)
        CompleteCore(*_c, true);
    else
        _c->Kill();
    // A nested tween is not in the list; its sequence skips it once it is killed.
    if (!_c->nested) Remove(_c.get());
}
void Tween::Complete(bool withCallbacks) {
    if (!_c || _c->killed) return;
    CompleteCore(*_c, withCallbacks);
    // CompleteCore leaves an endless tween alive, and that one must stay in the list to keep
    // running.
    if (!_c->nested && _c->killed) Remove(_c.get());
}
// Counts finished loops too, so it can exceed Duration(). During the delay the difference is
// negative and 0 is answered.
double Tween::Elapsed() const { return _c ? std::max(0.0, _c->position - _c->delay) : 0; }
double Tween::Duration() const { return _c ? _c->duration : 0; }
const std::string& Tween::id() const {
    static const std::string none;
    return _c ? _c->id : none;
}
WaitUntil Tween::AsWait() const {
    // Holds the core itself, so the wait still works after the handle is gone. An empty handle
    // counts as finished, or the waiting task would never go on.
    return WaitUntil{[c = _c] { return !c || c->killed || c->complete; }};
}

// ---------------------------------------------------------------- sequences

static std::shared_ptr<TweenCore> Adopt(const Tween& t) {
    auto c = t.core();
    // A tween can belong to one sequence only; the callers ignore a second attempt. Leaving the
    // top-level list keeps UpdateAll from moving it as well.
    if (!c || c->nested) return nullptr;
    c->nested = true;
    Remove(c.get());
    return c;
}

// The cast is unchecked: the core must have been made as a SequenceCore, as NewSequence does.
static SequenceCore& Seq(const std::shared_ptr<TweenCore>& c) { return static_cast<SequenceCore&>(*c); }

Sequence& Sequence::Append(const Tween& t) {
    if (!_c) return *this;
    auto c = Adopt(t);
    if (!c) return *this;
    auto& s = Seq(_c);
    s.lastStart = s.duration;
    s.entries.push_back({s.duration, c, {}});
    // The child's length is read now, so set its delay and loops before adding it. After a 0.5
    // tween and a 0.25 interval, the next one starts at 0.75.
    s.duration += c->FullDuration();
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    if (!_c) return *this;
    auto c = Adopt(t);
    if (!c) return *this;
    auto& s = Seq(_c);
    s.entries.push_back({s.lastStart, c, {}});
    // Grows only if the joined tween ends later: starting at 1.0 and lasting 2.0, it takes a
    // duration of 1.5 to 3.0.
    s.duration = std::max(s.duration, s.lastStart + c->FullDuration());
    return *this;
}
Sequence& Sequence::Insert(double at, const Tween& t) {
    if (!_c) return *this;
    auto c = Adopt(t);
    if (!c) return *this;
    auto& s = Seq(_c);
    s.entries.push_back({at, c, {}});
    s.duration = std::max(s.duration, at + c->FullDuration());
    return *this;
}
Sequence& Sequence::AppendInterval(double seconds) {
    if (_c) Seq(_c).duration += std::max(0.0, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(double seconds) {
    if (!_c) return *this;
    auto& s = Seq(_c);
    for (auto& e : s.entries) e.at += seconds;
    s.duration += seconds;
    // Shifted along with the entries, so a later Join still lines up with the last appended tween.
    s.lastStart += seconds;
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> f) {
    // Placed at the current end without adding time, so a tween appended next starts at the same
    // moment.
    if (_c) Seq(_c).entries.push_back({Seq(_c).duration, nullptr, std::move(f)});
    return *this;
}
Sequence& Sequence::InsertCallback(double at, std::function<void()> f) {
    if (!_c) return *this;
    auto& s = Seq(_c);
    s.entries.push_back({at, nullptr, std::move(f)});
    s.duration = std::max(s.duration, at);
    return *this;
}

// ---------------------------------------------------------------- factories

template <class T>
Tween Tweens::To(std::function<T()> getter, std::function<void(T)> setter, T end, double duration) {
    auto c = std::make_shared<ValueTween<T>>();
    c->get = std::move(getter);
    c->set = std::move(setter);
    c->end = end;
    c->duration = std::max(0.0, duration);
    return Tween(Add(c));
}

// The template body is visible only in this source file, so each T in use needs an instantiation
// here and its extern line in the header; another T would fail to link.
template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, double);
template Tween Tweens::To<double>(std::function<double()>, std::function<void(double)>, double, double);
template Tween Tweens::To<int>(std::function<int()>, std::function<void(int)>, int, double);
template Tween Tweens::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, double);
template Tween Tweens::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, double);
template Tween Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, double);

Sequence Tweens::NewSequence() {
    // Listed at once with zero duration, so add the entries before the next UpdateAll, which would
    // otherwise complete and kill it.
    auto c = std::make_shared<SequenceCore>();
    c->ease = Ease::Linear;
    return Sequence(Add(std::static_pointer_cast<TweenCore>(c)));
}

Tween Tweens::DelayedCall(double delay, std::function<void()> f, bool ignoreTimeScale) {
    // A bare core with zero duration: the first step at or past the delay completes it, and that
    // runs f. Killing it earlier drops the call, unless the kill asks for completion.
    auto c = std::make_shared<TweenCore>();
    c->delay = std::max(0.0, delay);
    c->unscaled = ignoreTimeScale;
    c->onComplete = std::move(f);
    return Tween(Add(c));
}

namespace {
struct ShakeCore final : TweenCore {
    GameObject* target = nullptr;
    Vec3 origin{}, strength{};
    std::vector<Vec3> points;  // offsets, one per shake
    bool snapping = false, fadeOut = true;
    void Capture() override {
        if (target) origin = target->transform().localPosition();
    }
    void Apply(float) override {}
    void GotoLocal(double t, bool) override {
        if (!target) return;
        Vec3 offset{};
        if (t < duration && !points.empty()) {
            // With 4 points over 1 second, t = 0.375 gives f = 1.5: halfway from points[0] to
            // points[1], scaled by 0.625 when fading. The first stretch starts from zero offset,
            // so there is no jump.
            double f = t / duration * static_cast<double>(points.size());
            // The cap keeps the index in range should rounding bring f up to the number of points.
            size_t i = std::min(points.size() - 1, static_cast<size_t>(f));
            float k = static_cast<float>(f - static_cast<double>(i));
            Vec3 a = i == 0 ? Vec3{} : points[i - 1];
            offset = Lerp(a, points[i], k);
            if (fadeOut) offset = offset * static_cast<float>(1.0 - t / duration);
        }
        Vec3 p = origin + offset;
        if (snapping) p = {std::round(p.x), std::round(p.y), std::round(p.z)};
        target->transform().SetLocalPosition(p);
    }
};
}  // namespace

Tween Tweens::ShakePosition(GameObject* target, double duration, Vec3 strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    auto c = std::make_shared<ShakeCore>();
    c->target = target;
    c->duration = std::max(0.0, duration);
    c->strength = strength;
    c->snapping = snapping;
    c->fadeOut = fadeOut;
    c->ease = Ease::Linear;
    // At least two, so there is a random point before the closing zero one. A vibrato of 10 over
    // 0.5 seconds gives 5: four random and the zero.
    int shakes = std::max(2, static_cast<int>(vibrato * duration));
    // Each shake turns away from the last by up to `randomness` degrees.
    float angle = Random().RangeF(0, 360);
    for (int i = 0; i < shakes - 1; ++i) {
        // The half turn throws each point to the far side of the last; with randomness 90 the turn
        // lies between 90 and 270 degrees.
        angle += 180 + Random().RangeF(-randomness, randomness);
        float r = angle * std::numbers::pi_v<float> / 180;
        c->points.push_back({strength.x * std::cos(r), strength.y * std::sin(r), 0});
    }
    c->points.push_back({});
    Tween t(Add(std::static_pointer_cast<TweenCore>(c)));
    // The core keeps a raw pointer to the target; through this link UpdateAll drops the shake
    // before using it once the target is gone.
    t.SetLink(target);
    return t;
}

int Tweens::Kill(std::string_view id, bool complete) {
    auto v = TS().tweens;  // callbacks may start or kill others
    int n = 0;
    for (auto& c : v) {
        // Tests killed again on each pass, since an earlier callback may have killed a later
        // entry. Tweens that callbacks start are not in the copy and so survive. Nested tweens are
        // not in the list and are not matched by id.
        if (!c || c->killed || c->id != id) continue;
        if (complete)
            CompleteCore(*c, true);
        else
            c->Kill();
        Remove(c.get());
        ++n;
    }
    return n;
}

int Tweens::Complete(std::string_view id, bool withCallbacks) {
    auto v = TS().tweens;
    int n = 0;
    for (auto& c : v) {
        // Endless tweens are passed over and not counted, as they cannot be completed.
        if (!c || c->killed || c->id != id || c->loops < 0) continue;
        CompleteCore(*c, withCallbacks);
        Remove(c.get());
        ++n;
    }
    return n;
}

bool Tweens::IsTweening(std::string_view id) {
    for (auto& c : TS().tweens)
        if (c && !c->killed && c->id == id) return true;
    return false;
}

int Tweens::Count() {
    int n = 0;
    for (auto& c : TS().tweens) n += c && !c->killed ? 1 : 0;
    return n;
}

namespace tweens_internal {

void UpdateAll(double scaledDelta, double unscaledDelta) {
    auto& s = TS();
    s.updating = true;
    std::int64_t frame = Time::frameCount();
    // The count is fixed up front, so tweens added by callbacks wait for the next update.
    for (size_t i = 0, n = s.tweens.size(); i < n; ++i) {
        // A copy, not a reference: a callback may grow the list or empty this slot while the tween
        // is still running.
        std::shared_ptr<TweenCore> c = s.tweens[i];
        if (!c || c->killed || c->paused) continue;
        if (c->LinkDead()) {
            c->Kill(false);
            continue;
        }
        // On its first frame a tween gets no time but still goes through Goto, so without a delay
        // it captures and applies its start at once.
        double dt = c->createdFrame >= frame ? 0 : (c->unscaled ? unscaledDelta : scaledDelta);
        if (c->Goto(c->position + dt, true)) c->Kill();
    }
    s.updating = false;
    auto& v = s.tweens;
    // Sweeps out the slots emptied by Remove and the tweens killed during the walk.
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& c) { return !c || c->killed; }), v.end());
}

void KillAll() {
    // Runs no callbacks, not even onKill. Handles kept elsewhere then report inactive, and tasks
    // waiting on them can go on.
    auto v = std::move(TS().tweens);
    TS().tweens.clear();
    for (auto& c : v)
        if (c) c->Kill(false);
}

}  // namespace tweens_internal

}  // namespace engine
