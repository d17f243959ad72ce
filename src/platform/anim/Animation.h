#pragma once
// Authored animation: clips that drive properties of objects by path, state machines of clips with
// parameters and transitions (Animator), and a timeline player for longer staged sequences.
//
// Assets are JSON under assets/anim/ (controllers with their clips) and assets/timeline/; the format is
// described in docs/engine-animation.md. Events and signals send named messages up the hierarchy.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/NotificationList.h"
#include "platform/Object.h"

namespace engine {

// A sampled value: up to four numbers, or a text (sprite names).
struct AnimValue {
    float v[4] = {0, 0, 0, 0};
    std::string text;
};

// Applies a sampled value to an object. Built in: "position" (anchored x, y), "position.x",
// "position.y", "scale" (x, y), "scale.x", "scale.y", "rotation", "active". The UI registers "alpha",
// "color" and "sprite". A stepped property (on/off, sprite names) holds each key until the next.
using AnimPropertyApply = std::function<void(GameObject& target, const AnimValue& value)>;
void RegisterAnimProperty(std::string name, int components, AnimPropertyApply apply, bool stepped = false);
bool HasAnimProperty(std::string_view name);

struct AnimKey {
    float time = 0;
    AnimValue value;
};

enum class AnimInterp { Linear, Step, Smooth };

struct AnimTrack {
    std::string path;      // relative to the animated object; "" is the object itself
    std::string property;
    int components = 1;
    AnimInterp interp = AnimInterp::Linear;
    std::vector<AnimKey> keys;
    AnimValue Sample(float t) const;
};

struct AnimEvent {
    float time = 0;
    std::string message;
    MessageArg arg;
};

struct AnimClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
    // Applies every track at `t` seconds below `root`.
    void Apply(GameObject& root, float t) const;
};

struct AnimParameter {
    enum class Type { Float, Int, Bool, Trigger } type = Type::Float;
    float defaultValue = 0;
};

struct AnimCondition {
    std::string parameter;
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual } mode = Mode::If;
    float threshold = 0;
};

struct AnimTransition {
    std::string to;
    std::vector<AnimCondition> conditions;
    float exitTime = -1;  // normalized; below 0: none
    float offset = 0;     // normalized start in the target state
};

struct AnimState {
    std::string name;
    std::string clip;
    float speed = 1;
    std::string speedParameter;  // multiplies speed when set (negative plays backwards)
    int loopOverride = -1;       // -1: the clip's own setting
    std::vector<AnimTransition> transitions;
};

struct AnimLayer {
    std::string name;
    std::string defaultState;
    std::vector<AnimState> states;
    const AnimState* Find(std::string_view state) const;
};

struct AnimController {
    std::string name;
    std::unordered_map<std::string, AnimClip> clips;
    std::unordered_map<std::string, AnimParameter> parameters;
    std::vector<AnimLayer> layers;
    std::vector<AnimTransition> anyState;  // checked for every layer
    const AnimClip* Clip(std::string_view name) const;
};

// Parses a controller; answers null with an error naming the file and the place otherwise.
std::shared_ptr<const AnimController> ParseAnimController(std::string_view json, std::string_view fileName,
                                                          std::string* error);
// assets/anim/<name>.json, parsed once and shared.
std::shared_ptr<const AnimController> LoadAnimController(std::string_view name, std::string* error = nullptr);

class Animator : public ComponentT<Animator> {
public:
    std::string controller;  // asset name under assets/anim/
    float speed = 1;
    bool updateUnscaled = false;

    // Uses an already loaded controller instead of the named asset (tests, generated content).
    void SetController(std::shared_ptr<const AnimController> c);
    const AnimController* controllerAsset() const { return _ctrl.get(); }

    // Plays `state`; layer -1 finds the layer that has it. Without a normalized time a state that
    // already plays goes on, another starts from its beginning.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = -1e30f);
    void SetFloat(std::string_view name, float v);
    void SetInteger(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
    void SetBool(std::string_view name, bool v) { SetFloat(name, v ? 1.f : 0.f); }
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const { return GetFloat(name) != 0; }
    bool HasState(std::string_view state, int layer = 0) const;

    std::string currentState(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const { return currentState(layer) == state; }
    // Normalized time of the current state: loops count up past 1.
    float normalizedTime(int layer = 0) const;
    float stateLength(int layer = 0) const;

    // Advances by `seconds` (the engine calls it every frame); public for tools and tests.
    void Advance(float seconds);

    void OnEnable() override;
    // Disabling rewinds every layer to its default state and the parameters to their defaults, so a
    // one-shot clip plays (and sends its events) each time its object is shown; what is set while
    // disabled is kept for the next showing.
    void OnDisable() override;
    void Update() override;

private:
    struct LayerState {
        const AnimState* state = nullptr;
        float time = 0;  // seconds into the clip, unwrapped for loops
    };
    bool EnsureController();
    void Enter(int layer, const AnimState* s, float normalized);
    void Evaluate(int layer);
    void CheckTransitions(int layer);
    bool ConditionsHold(const AnimTransition& t) const;
    float EffectiveSpeed(const AnimState& s) const;

    std::shared_ptr<const AnimController> _ctrl;
    std::vector<LayerState> _layers;
    std::unordered_map<std::string, float> _params;
    bool _initialized = false;
};

// A timeline asset: assets/timeline/<name>.json.
struct TimelineAsset {
    struct Activation {
        std::string path;
        std::vector<std::pair<float, float>> spans;
    };
    struct ClipUse {
        std::string path;
        std::string controller;  // anim asset that holds the clip
        std::string clip;
        float start = 0;
        float speed = 1;
    };
    struct Signal {
        float time = 0;
        std::string path;
        std::string message;
        MessageArg arg;
    };
    float duration = 0;
    std::vector<Activation> activations;
    std::vector<ClipUse> clips;
    std::vector<Signal> signals;  // in time order
};
std::shared_ptr<const TimelineAsset> ParseTimeline(std::string_view json, std::string_view fileName,
                                                   std::string* error);

class TimelinePlayer : public ComponentT<TimelinePlayer> {
public:
    enum class Wrap { Hold, None, Loop };
    enum class State { Stopped, Playing, Paused };
    std::string asset;  // name under assets/timeline/
    bool playOnAwake = false;
    bool updateUnscaled = false;
    Wrap wrap = Wrap::None;

    TimelinePlayer() = default;
    // A copy plays the same asset from the start and has no listeners.
    TimelinePlayer(const TimelinePlayer& o)
        : ComponentT(o), asset(o.asset), playOnAwake(o.playOnAwake), updateUnscaled(o.updateUnscaled), wrap(o.wrap),
          _asset(o._asset) {}

    void SetAsset(std::shared_ptr<const TimelineAsset> a);
    void Play();
    void Pause();
    void Resume();
    void Stop();
    // Jumps without sending the signals in between.
    void SetTime(double t);
    double time() const { return _time; }
    double duration() const;
    State state() const { return _state; }
    NotificationList<TimelinePlayer&>& stopped() { return _stopped; }

    void Advance(double seconds);
    void Start() override;
    void Update() override;

private:
    bool EnsureAsset();
    void Evaluate();
    void Fire(double from, double to);
    std::shared_ptr<const TimelineAsset> _asset;
    double _time = 0;
    State _state = State::Stopped;
    NotificationList<TimelinePlayer&> _stopped;
};

}  // namespace engine
