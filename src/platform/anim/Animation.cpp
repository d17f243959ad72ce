/*
 * Parses animation controllers and timelines from JSON into shared read-only assets, and steps
 * through them to write sampled values into game objects. Both kinds rest on one table of named
 * properties; a property has to be registered before a file that uses it is parsed. On every
 * update Animator checks transitions, moves each layer's time, applies the clip and then sends the
 * events it passed. TimelinePlayer switches objects on and off, samples clips from the same cached
 * controllers at one common time and sends signals. Bad input makes a parser answer null with a
 * message.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/JsonRead.h"
#include "platform/Log.h"

namespace engine {

namespace {
// A bad file is asked for again on every use; the player is told once.
void ReportOnce(const std::string& message) {
    // Never freed, so the set stays usable while other statics are torn down at exit.
    static auto* told = new std::unordered_set<std::string>;
    if (told->insert(message).second) ReportError(message);
}
}  // namespace

using nlohmann::json;

// ---------------------------------------------------------------- properties

namespace {

// The parser reads components to check key values and stepped to force the interpolation; playback
// calls only apply.
struct PropertyDef {
    int components;
    AnimPropertyApply apply;
    bool stepped = false;
};

// The table is built on the first call, so RegisterAnimProperty also works from another file's
// static initializer, whatever order those run in.
std::unordered_map<std::string, PropertyDef>& Properties() {
    static auto* p = [] {
        auto* m = new std::unordered_map<std::string, PropertyDef>;
        auto& t = *m;
        t["position"] = {2, [](GameObject& g, const AnimValue& v) { g.transform().anchoredPosition = {v.v[0], v.v[1]}; }};
        t["position.x"] = {1, [](GameObject& g, const AnimValue& v) { g.transform().anchoredPosition.x = v.v[0]; }};
        t["position.y"] = {1, [](GameObject& g, const AnimValue& v) { g.transform().anchoredPosition.y = v.v[0]; }};
        // The animated value has only x and y, so z is read back from the object and kept.
        t["scale"] = {2, [](GameObject& g, const AnimValue& v) {
                          g.transform().localScale = {v.v[0], v.v[1], g.transform().localScale.z};
                      }};
        t["scale.x"] = {1, [](GameObject& g, const AnimValue& v) { g.transform().localScale.x = v.v[0]; }};
        t["scale.y"] = {1, [](GameObject& g, const AnimValue& v) { g.transform().localScale.y = v.v[0]; }};
        t["rotation"] = {1, [](GameObject& g, const AnimValue& v) { g.transform().localRotation = v.v[0]; }};
        // Flags travel as 0 or 1 in the first number, and anything above 0.5 counts as on.
        // Stepped, so no in-between value is ever produced by a parsed track.
        t["active"] = {1, [](GameObject& g, const AnimValue& v) { g.SetActive(v.v[0] > 0.5f); }, true};
        return m;
    }();
    return *p;
}

}  // namespace

// The count is held to 0..4 because AnimValue has four numbers. Registering a name again replaces
// its entry, built-in ones included, and takes effect for clips already parsed, since Apply looks
// the name up each time.
void RegisterAnimProperty(std::string name, int components, AnimPropertyApply apply, bool stepped) {
    Properties()[std::move(name)] = {std::clamp(components, 0, 4), std::move(apply), stepped};
}

bool HasAnimProperty(std::string_view name) { return Properties().count(std::string(name)) > 0; }

// ---------------------------------------------------------------- sampling

AnimValue AnimTrack::Sample(float t) const {
    // A track without keys gives zeros and an empty text, which Apply still writes to the target.
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The two tests above put t strictly between the first and
    // last key, so there is always a key on both sides. With keys at 0, 1, 1 and 2 and t = 1 it
    // lands on the key at 2, so the second key at 1 is the one used: two keys at one time make a
    // jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    // Texts and steps hold the earlier key.
    if (interp == AnimInterp::Step || !a.value.text.empty() || b.time <= a.time) return a.value;
    // For keys at 1 and 3 and t = 1.5, u is 0.25; Smooth turns that into 0.0625 * 2.5 = 0.15625, a
    // slow start and a slow end.
    float u = (t - a.time) / (b.time - a.time);
    if (interp == AnimInterp::Smooth) u = u * u * (3 - 2 * u);
    AnimValue out;
    for (int i = 0; i < 4; ++i) out.v[i] = a.value.v[i] + (b.value.v[i] - a.value.v[i]) * u;
    return out;
}

// Targets are looked up by path on every call, so an object added or replaced later is picked up.
// A missing object or property skips that track and the others still apply. Tracks run in file
// order, so of two that write the same property the later one wins.
void AnimClip::Apply(GameObject& root, float t) const {
    auto& props = Properties();
    for (const AnimTrack& tr : tracks) {
        GameObject* target = tr.path.empty() ? &root : root.Find(tr.path);
        if (!target) continue;
        auto it = props.find(tr.property);
        if (it == props.end()) continue;
        it->second.apply(*target, tr.Sample(t));
    }
}

// The answer points into the states vector. Animator keeps such pointers in its layers, so they
// hold only while the controller lives and its states are not changed.
const AnimState* AnimLayer::Find(std::string_view state) const {
    for (const AnimState& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

const AnimClip* AnimController::Clip(std::string_view n) const {
    auto it = clips.find(std::string(n));
    return it == clips.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- parsing

namespace {

// Carries the finished message from anywhere in the parsing helpers to the catch blocks of
// ParseAnimController and ParseTimeline.
struct ParseError {
    std::string where;
};

// Callers go on as if the failed test had passed, for instance by using a lookup result straight
// after it, so this must never return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ParseError{where + ": " + what}; }

// Integers are tested before numbers in general, as an integer is a number too and would otherwise
// arrive as a float. Null, lists and objects give an empty argument.
MessageArg ParseArg(const json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    return {};
}

// A text goes into the text field and everything else into the numbers. A lone number or boolean
// fills only the first slot and leaves the others at 0.
AnimValue ParseValue(const json& j, int components, const std::string& where) {
    AnimValue v;
    if (j.is_string()) {
        v.text = j.get<std::string>();
    } else if (j.is_boolean()) {
        v.v[0] = j.get<bool>() ? 1.f : 0.f;
    } else if (j.is_number()) {
        v.v[0] = j.get<float>();
    } else if (j.is_array()) {
        // Only too few entries are an error; with two components, [1, 2, 3] is accepted. Entries
        // past the fourth are ignored, as there is no slot for them.
        if (static_cast<int>(j.size()) < components) Fail(where, "expected " + std::to_string(components) + " numbers");
        for (size_t i = 0; i < j.size() && i < 4; ++i) {
            if (!j[i].is_number()) Fail(where, "expected numbers");
            v.v[i] = j[i].get<float>();
        }
    } else {
        Fail(where, "expected a number, a list of numbers, a boolean or a text");
    }
    return v;
}

AnimClip ParseClip(const std::string& name, const json& j, const std::string& where) {
    AnimClip c;
    c.name = name;
    c.length = j.value("length", 1.0f);
    // Playback divides by the length and takes remainders of it, so zero must not get through.
    if (c.length <= 0) Fail(where + ".length", "must be above 0");
    c.loop = j.value("loop", false);
    if (j.contains("tracks")) {
        int i = 0;
        for (const json& t : j.at("tracks")) {
            std::string w = where + ".tracks[" + std::to_string(i++) + "]";
            AnimTrack tr;
            tr.path = t.value("path", "");
            tr.property = t.value("property", "");
            auto& props = Properties();
            auto it = props.find(tr.property);
            // Checked while parsing, because Apply passes over an unknown property without a word.
            if (it == props.end()) Fail(w + ".property", "unknown property \"" + tr.property + "\"");
            tr.components = it->second.components;
            std::string interp = t.value("interp", "linear");
            if (interp == "linear")
                tr.interp = AnimInterp::Linear;
            else if (interp == "step")
                tr.interp = AnimInterp::Step;
            else if (interp == "smooth")
                tr.interp = AnimInterp::Smooth;
            else
                Fail(w + ".interp", "expected linear, step or smooth");
            // Overrides what the file asks for, so "linear" on a stepped property still holds each
            // key until the next.
            if (it->second.stepped) tr.interp = AnimInterp::Step;
            if (!t.contains("keys") || !t.at("keys").is_array()) Fail(w + ".keys", "missing");
            int k = 0;
            for (const json& key : t.at("keys")) {
                std::string kw = w + ".keys[" + std::to_string(k++) + "]";
                if (!key.is_array() || key.size() != 2 || !key[0].is_number()) Fail(kw, "expected [time, value]");
                tr.keys.push_back({key[0].get<float>(), ParseValue(key[1], tr.components, kw)});
            }
            // Sample searches by halves and needs the keys in time order. The stable sort keeps
            // keys of equal time in file order, which decides the value after a jump.
            std::stable_sort(tr.keys.begin(), tr.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
            c.tracks.push_back(std::move(tr));
        }
    }
    if (j.contains("events")) {
        for (const json& e : j.at("events"))
            c.events.push_back({e.value("time", 0.0f), e.value("message", ""), e.contains("arg") ? ParseArg(e["arg"]) : MessageArg{}});
        std::stable_sort(c.events.begin(), c.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    }
    return c;
}

// Checks only the transition itself. Whether the target exists is known once all states are read,
// so the caller tests that.
AnimTransition ParseTransition(const json& j, const std::string& where) {
    AnimTransition t;
    t.to = j.value("to", "");
    if (t.to.empty()) Fail(where + ".to", "missing");
    // A missing or non-numeric exit time, null included, becomes -1, which CheckTransitions reads
    // as no exit time.
    t.exitTime = j.contains("exitTime") && j["exitTime"].is_number() ? j["exitTime"].get<float>() : -1.f;
    t.offset = j.value("offset", 0.0f);
    if (j.contains("conditions")) {
        int i = 0;
        for (const json& c : j.at("conditions")) {
            std::string w = where + ".conditions[" + std::to_string(i++) + "]";
            AnimCondition cond;
            cond.parameter = c.value("parameter", "");
            std::string mode = c.value("mode", "if");
            static const std::pair<const char*, AnimCondition::Mode> modes[] = {
                {"if", AnimCondition::Mode::If},           {"ifNot", AnimCondition::Mode::IfNot},
                {"greater", AnimCondition::Mode::Greater}, {"less", AnimCondition::Mode::Less},
                {"equals", AnimCondition::Mode::Equals},   {"notEqual", AnimCondition::Mode::NotEqual}};
            bool found = false;
            for (auto& [n, m] : modes)
                if (mode == n) cond.mode = m, found = true;
            // An unknown mode is refused rather than left at the default If, which would quietly
            // change the condition's meaning.
            if (!found) Fail(w + ".mode", "unknown mode \"" + mode + "\"");
            cond.threshold = c.value("threshold", 0.0f);
            t.conditions.push_back(cond);
        }
    }
    return t;
}

}  // namespace

// Clips are read before layers because every state is checked against them. Any failure drops the
// half-built controller as a whole, so a caller never gets a partial one. The error pointer may be
// null.
std::shared_ptr<const AnimController> ParseAnimController(std::string_view text, std::string_view fileName,
                                                          std::string* error) {
    auto ctrl = std::make_shared<AnimController>();
    std::string file(fileName);
    try {
        json j;
        if (std::string why; !ReadJson(text, j, why, {.comments = true})) {
            if (error) *error = file + ": " + why;
            return nullptr;
        }
        ctrl->name = j.value("name", file);
        if (j.contains("clips"))
            for (auto& [name, c] : j.at("clips").items()) ctrl->clips[name] = ParseClip(name, c, file + ": clips." + name);
        if (j.contains("parameters")) {
            // All parameter types are stored as one float, with booleans as 0 or 1. The type
            // matters later only in CheckTransitions, which resets triggers.
            for (auto& [name, p] : j.at("parameters").items()) {
                AnimParameter ap;
                std::string type = p.value("type", "float");
                if (type == "float")
                    ap.type = AnimParameter::Type::Float;
                else if (type == "int")
                    ap.type = AnimParameter::Type::Int;
                else if (type == "bool")
                    ap.type = AnimParameter::Type::Bool;
                else if (type == "trigger")
                    ap.type = AnimParameter::Type::Trigger;
                else
                    Fail(file + ": parameters." + name + ".type", "expected float, int, bool or trigger");
                if (p.contains("default")) {
                    const json& d = p["default"];
                    ap.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.f : 0.f) : d.get<float>();
                }
                ctrl->parameters[name] = ap;
            }
        }
        int li = 0;
        for (const json& l : j.value("layers", json::array())) {
            std::string lw = file + ": layers[" + std::to_string(li++) + "]";
            AnimLayer layer;
            layer.name = l.value("name", "Base");
            // A named copy, because items() only refers to the object it walks; called on a
            // temporary in the loop header it would outlive its data.
            const json states = l.value("states", json::object());
            for (auto& [name, s] : states.items()) {
                std::string sw = lw + ".states." + name;
                AnimState st;
                st.name = name;
                // Without a "clip" entry the state plays the clip of its own name.
                st.clip = s.value("clip", name);
                if (!ctrl->Clip(st.clip)) Fail(sw + ".clip", "no clip \"" + st.clip + "\"");
                st.speed = s.value("speed", 1.0f);
                st.speedParameter = s.value("speedParameter", "");
                // Left at -1 when the file says nothing, so that the clip's own setting counts.
                if (s.contains("loop")) st.loopOverride = s["loop"].get<bool>() ? 1 : 0;
                int ti = 0;
                for (const json& t : s.value("transitions", json::array()))
                    st.transitions.push_back(ParseTransition(t, sw + ".transitions[" + std::to_string(ti++) + "]"));
                layer.states.push_back(std::move(st));
            }
            // The JSON library keeps object keys sorted, so the fallback is the alphabetically
            // first state and not the first in the file: with "run" written before "idle" it is
            // "idle". A layer without states gets an empty name and plays nothing.
            layer.defaultState = l.value("default", layer.states.empty() ? "" : layer.states.front().name);
            if (!layer.defaultState.empty() && !layer.Find(layer.defaultState))
                Fail(lw + ".default", "no state \"" + layer.defaultState + "\"");
            // Done after all states are read, since a transition may name a state that comes
            // later.
            for (auto& st : layer.states)
                for (auto& t : st.transitions)
                    if (!layer.Find(t.to)) Fail(lw + ".states." + st.name, "transition to unknown state \"" + t.to + "\"");
            ctrl->layers.push_back(std::move(layer));
        }
        int ai = 0;
        // Targets are not checked here: these transitions apply to every layer, and a layer
        // without the target state ignores them.
        for (const json& t : j.value("anyState", json::array()))
            ctrl->anyState.push_back(ParseTransition(t, file + ": anyState[" + std::to_string(ai++) + "]"));
    } catch (const ParseError& e) {
        if (error) *error = e.where;
        // Reached for broken rules of the format; the handler below takes wrong JSON types, such
        // as a text where a number belongs, which the library throws itself.
        return nullptr;
    } catch (const json::exception& e) {
        if (error) *error = file + ": " + e.what();
        return nullptr;
    }
    return ctrl;
}

// Only successes are cached, so a failed name is read again on the next call. A cached controller
// stays for the life of the program, and later changes to its file are not seen.
std::shared_ptr<const AnimController> LoadAnimController(std::string_view name, std::string* error) {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<const AnimController>>;
    std::string key(name);
    if (auto it = cache->find(key); it != cache->end()) return it->second;
    std::string rel = "anim/" + key + ".json";
    std::string err;
    auto text = ReadAssetText(rel, &err);
    std::shared_ptr<const AnimController> c;
    if (text) c = ParseAnimController(*text, "assets/" + rel, &err);
    if (!c) {
        ReportOnce("animation left out: " + err);
        if (error) *error = err;
        return nullptr;
    }
    (*cache)[key] = c;
    return c;
}

// ---------------------------------------------------------------- Animator

void Animator::SetController(std::shared_ptr<const AnimController> c) {
    _ctrl = std::move(c);
    _initialized = false;
    EnsureController();
}

// Called before any use of the layers. The named asset is loaded only while no controller is held,
// so changing the name afterwards has no effect. Answers false when there is nothing to play.
bool Animator::EnsureController() {
    if (!_ctrl && !controller.empty()) _ctrl = LoadAnimController(controller);
    if (!_ctrl) return false;
    if (!_initialized) {
        _initialized = true;
        // Order matters here: Enter indexes the layers and reads the parameters through
        // EffectiveSpeed, so both must be in place before the first state is entered.
        _params.clear();
        for (auto& [n, p] : _ctrl->parameters) _params[n] = p.defaultValue;
        _layers.assign(_ctrl->layers.size(), {});
        for (size_t i = 0; i < _ctrl->layers.size(); ++i)
            Enter(static_cast<int>(i), _ctrl->layers[i].Find(_ctrl->layers[i].defaultState), 0);
    }
    return true;
}

// Shows the pose at once instead of waiting for the next Update. Without a controller there are no
// layers and nothing happens.
void Animator::OnEnable() {
    EnsureController();
    for (size_t i = 0; i < _layers.size(); ++i) Evaluate(static_cast<int>(i));
}

void Animator::OnDisable() {
    // Resetting here, and not in OnEnable, is what keeps parameters set while disabled: OnEnable
    // finds the work done and does not clear them again.
    _initialized = false;
    EnsureController();
}

// A null state or a missing clip leaves the layer at time 0. Only the time is set; the caller has
// to call Evaluate to make it visible.
void Animator::Enter(int layer, const AnimState* s, float normalized) {
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    ls.state = s;
    const AnimClip* clip = s ? _ctrl->Clip(s->clip) : nullptr;
    ls.time = clip ? normalized * clip->length : 0;
    // Entering backwards starts from the end.
    if (s && clip && normalized == 0 && EffectiveSpeed(*s) < 0) ls.time = clip->length;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!EnsureController()) return false;
    // A negative layer widens the search to all: with three layers it runs from 0 to 2 and stops
    // at the first that has the state. A layer past the end finds nothing and ends in the warning.
    int from = layer < 0 ? 0 : layer, to = layer < 0 ? static_cast<int>(_layers.size()) - 1 : layer;
    for (int l = from; l <= to && l < static_cast<int>(_layers.size()); ++l) {
        const AnimState* s = _ctrl->layers[static_cast<size_t>(l)].Find(state);
        if (!s) continue;
        // The default argument of -1e30 marks a time that was not given, and -1e29 leaves room for
        // rounding. An explicit 0 therefore restarts a state that already plays.
        bool keep = normalizedTime < -1e29f && _layers[static_cast<size_t>(l)].state == s;
        if (!keep) Enter(l, s, normalizedTime < -1e29f ? 0 : normalizedTime);
        Evaluate(l);
        return true;
    }
    LogWarning("Animator.Play: no state \"" + std::string(state) + "\" on " + gameObject().Path());
    return false;
}

void Animator::SetFloat(std::string_view name, float v) { _params[std::string(name)] = v; }
void Animator::SetTrigger(std::string_view name) { _params[std::string(name)] = 1; }
void Animator::ResetTrigger(std::string_view name) { _params[std::string(name)] = 0; }
float Animator::GetFloat(std::string_view name) const {
    auto it = _params.find(std::string(name));
    return it == _params.end() ? 0 : it->second;
}

// Does not load the controller, so the answer is false until something else has.
bool Animator::HasState(std::string_view state, int layer) const {
    return _ctrl && layer >= 0 && layer < static_cast<int>(_ctrl->layers.size()) &&
           _ctrl->layers[static_cast<size_t>(layer)].Find(state);
}

std::string Animator::currentState(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size()) || !_layers[static_cast<size_t>(layer)].state) return {};
    return _layers[static_cast<size_t>(layer)].state->name;
}

float Animator::stateLength(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size()) || !_layers[static_cast<size_t>(layer)].state) return 0;
    const AnimClip* c = _ctrl->Clip(_layers[static_cast<size_t>(layer)].state->clip);
    return c ? c->length : 0;
}

// The length is 0 for a bad layer or one without a state, so the test also guards the index. A
// looping clip of 2 seconds at time 5 gives 2.5.
float Animator::normalizedTime(int layer) const {
    float len = stateLength(layer);
    return len > 0 ? _layers[static_cast<size_t>(layer)].time / len : 0;
}

// A speed parameter that was never set or declared reads as 0 and so stands the state still.
float Animator::EffectiveSpeed(const AnimState& s) const {
    float k = s.speedParameter.empty() ? 1.f : GetFloat(s.speedParameter);
    return s.speed * k * speed;
}

// Derives the clip time without storing it, so the layer's own time stays unwrapped for
// normalizedTime and the event passes.
void Animator::Evaluate(int layer) {
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    if (!ls.state) return;
    const AnimClip* clip = _ctrl->Clip(ls.state->clip);
    if (!clip) return;
    bool loop = ls.state->loopOverride < 0 ? clip->loop : ls.state->loopOverride == 1;
    float t = ls.time;
    if (loop) {
        // The remainder keeps the sign of the time, which is below zero when playing backwards:
        // with length 1, -0.25 stays -0.25 and the next line makes it 0.75.
        t = std::fmod(t, clip->length);
        if (t < 0) t += clip->length;
    } else {
        t = std::clamp(t, 0.f, clip->length);
    }
    clip->Apply(gameObject(), t);
}

// All conditions must hold, and an empty list does. Comparison is exact, which suits whole numbers
// and flags; an unknown parameter counts as 0.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = GetFloat(c.parameter);
        bool ok = false;
        switch (c.mode) {
            case AnimCondition::Mode::If: ok = v != 0; break;
            case AnimCondition::Mode::IfNot: ok = v == 0; break;
            case AnimCondition::Mode::Greater: ok = v > c.threshold; break;
            case AnimCondition::Mode::Less: ok = v < c.threshold; break;
            case AnimCondition::Mode::Equals: ok = v == c.threshold; break;
            case AnimCondition::Mode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes at most one transition per call. Any-state transitions come first, then those of the
// current state, each in file order, and the first that is taken ends the search.
void Animator::CheckTransitions(int layer) {
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    auto consider = [&](const AnimTransition& t) {
        // Measured on the unwrapped time, so in a forward loop an exit time of 0.5 stays reached
        // in later passes and does not wait for the middle of the next one.
        if (t.exitTime >= 0 && normalizedTime(layer) < t.exitTime) return false;
        // With neither an exit time nor a condition a transition is never taken; otherwise it
        // would leave the state at once.
        if (t.conditions.empty() && t.exitTime < 0) return false;
        if (!ConditionsHold(t)) return false;
        for (const AnimCondition& c : t.conditions) {
            auto p = _ctrl->parameters.find(c.parameter);
            if (p != _ctrl->parameters.end() && p->second.type == AnimParameter::Type::Trigger) _params[c.parameter] = 0;
        }
        const AnimState* target = _ctrl->layers[static_cast<size_t>(layer)].Find(t.to);
        // Refusing the current state keeps an any-state transition whose condition stays true from
        // restarting its target every frame.
        if (!target || target == ls.state) return false;
        Enter(layer, target, t.offset);
        return true;
    };
    for (const AnimTransition& t : _ctrl->anyState)
        if (consider(t)) return;
    if (ls.state)
        for (const AnimTransition& t : ls.state->transitions)
            if (consider(t)) return;
}

void Animator::Advance(float seconds) {
    if (!EnsureController()) return;
    for (size_t l = 0; l < _layers.size(); ++l) {
        int layer = static_cast<int>(l);
        // Runs before the time moves, so a state entered now already receives this step's seconds.
        CheckTransitions(layer);
        LayerState& ls = _layers[l];
        if (!ls.state) continue;
        const AnimState* st = ls.state;
        const AnimClip* clip = _ctrl->Clip(st->clip);
        if (!clip) continue;
        bool loop = st->loopOverride < 0 ? clip->loop : st->loopOverride == 1;
        float before = ls.time;
        float after = before + seconds * EffectiveSpeed(*st);
        // A one-shot clip stops exactly at its end, so its normalized time reaches 1 and an exit
        // time of 1 can be met. From then on before equals after, and no event is sent twice.
        if (!loop) after = std::clamp(after, 0.f, clip->length);
        ls.time = after;
        // Comes before the events, so their receivers find the objects in the new pose.
        Evaluate(layer);
        // Events between the two moments, in playing order, each loop pass included.
        if (!clip->events.empty() && after != before) {
            float len = clip->length;
            float lo = std::min(before, after), hi = std::max(before, after);
            std::vector<std::pair<float, const AnimEvent*>> due;
            long firstPass = static_cast<long>(std::floor(lo / len)), lastPass = static_cast<long>(std::floor(hi / len));
            // A one-shot that reaches its end has hi equal to len, which would count as pass 1 and
            // send an event at time 0 again.
            if (!loop) firstPass = lastPass = 0;
            // One step looks at no more than 64 passes, counted from the lowest, which bounds the
            // work for a huge step over a short clip.
            for (long pass = firstPass; pass <= lastPass && pass - firstPass < 64; ++pass)
                for (const AnimEvent& e : clip->events) {
                    float at = static_cast<float>(pass) * len + e.time;
                    // The window leaves out the moment the step began at and includes the one it
                    // ended at, so neighbouring steps share no event. With length 1 and a step
                    // from 0.75 to 1.25, an event at 0.875 is due in pass 0, and one at 0.125 is
                    // due in pass 1 at 1.125.
                    bool in = after > before ? (at > lo && at <= hi) : (at >= lo && at < hi);
                    // An event at time 0 lies on the excluded edge of the first step, so a clip
                    // starting from 0 lets it in here.
                    if (in || (before == 0 && after > before && at == 0 && pass == firstPass)) due.push_back({at, &e});
                }
            std::sort(due.begin(), due.end(), [&](auto& a, auto& b) { return after > before ? a.first < b.first : a.first > b.first; });
            Weak alive = weak();
            for (auto& [at, e] : due) {
                gameObject().SendMessageUpwards(e->message, e->arg);
                if (!alive || !_ctrl || ls.state != st) break;  // a handler changed the state
            }
        }
    }
}

void Animator::Update() {
    Advance(static_cast<float>(updateUnscaled ? Time::unscaledDeltaTime() : Time::deltaTime()));
}

// ---------------------------------------------------------------- timeline

std::shared_ptr<const TimelineAsset> ParseTimeline(std::string_view text, std::string_view fileName, std::string* error) {
    auto a = std::make_shared<TimelineAsset>();
    std::string file(fileName);
    try {
        json j;
        if (std::string why; !ReadJson(text, j, why, {.comments = true})) {
            if (error) *error = file + ": " + why;
            return nullptr;
        }
        a->duration = j.value("duration", 0.0f);
        for (const json& t : j.value("tracks", json::array())) {
            std::string type = t.value("type", "");
            if (type == "activation") {
                TimelineAsset::Activation act{t.value("path", ""), {}};
                // at() throws on a span with fewer than two entries, and the handler below turns
                // that into an error message.
                for (const json& s : t.value("spans", json::array())) act.spans.push_back({s.at(0).get<float>(), s.at(1).get<float>()});
                a->activations.push_back(std::move(act));
            } else if (type == "animation") {
                a->clips.push_back({t.value("path", ""), t.value("controller", ""), t.value("clip", ""), t.value("start", 0.0f),
                                    t.value("speed", 1.0f)});
            } else if (type == "signal") {
                // A signal without its own path takes the one of its track.
                for (const json& s : t.value("signals", json::array()))
                    a->signals.push_back({s.value("time", 0.0f), s.value("path", t.value("path", "")), s.value("message", ""),
                                          s.contains("arg") ? ParseArg(s["arg"]) : MessageArg{}});
            } else {
                Fail(file + ": tracks", "unknown track type \"" + type + "\"");
            }
        }
        // Fire walks the list in order and relies on it being sorted; signals of equal time keep
        // their file order.
        std::stable_sort(a->signals.begin(), a->signals.end(), [](auto& x, auto& y) { return x.time < y.time; });
        for (auto& c : a->clips) {
            std::string err;
            // Loading here makes a missing controller or clip fail the whole timeline now, and
            // leaves the controller in the cache, where Evaluate finds it on every frame.
            auto ctrl = LoadAnimController(c.controller, &err);
            if (!ctrl) Fail(file + ": animation track " + c.path, err);
            const AnimClip* clip = ctrl->Clip(c.clip);
            if (!clip) Fail(file + ": animation track " + c.path, "no clip \"" + c.clip + "\" in " + c.controller);
            if (a->duration <= 0) a->duration = std::max(a->duration, c.start + clip->length);
        }
    } catch (const ParseError& e) {
        if (error) *error = e.where;
        return nullptr;
    } catch (const json::exception& e) {
        if (error) *error = file + ": " + e.what();
        return nullptr;
    }
    return a;
}

// Changes neither the time nor the state of the player.
void TimelinePlayer::SetAsset(std::shared_ptr<const TimelineAsset> a) { _asset = std::move(a); }

// An asset already held wins over the name, so changing the name later loads nothing. A failure is
// not remembered, and the next Play tries the file again.
bool TimelinePlayer::EnsureAsset() {
    if (_asset) return true;
    if (asset.empty()) return false;
    std::string err, rel = "timeline/" + asset + ".json";
    if (auto text = ReadAssetText(rel, &err)) _asset = ParseTimeline(*text, "assets/" + rel, &err);
    if (!_asset) ReportOnce("timeline left out: " + err);
    return static_cast<bool>(_asset);
}

double TimelinePlayer::duration() const { return _asset ? _asset->duration : 0; }

void TimelinePlayer::Start() {
    if (playOnAwake) Play();
}

void TimelinePlayer::Play() {
    if (!EnsureAsset()) return;
    if (_state == State::Stopped) _time = 0;
    // Set before Fire, which gives up after its first signal unless the player is playing.
    _state = State::Playing;
    Evaluate();
    // After a stop the time is 0, and the window from -1 to 0 sends the signals placed at 0. The
    // windows of later steps leave out their starting moment and would miss them.
    Fire(-1, _time);
}

void TimelinePlayer::Pause() {
    if (_state == State::Playing) _state = State::Paused;
}
void TimelinePlayer::Resume() {
    if (_state == State::Paused) _state = State::Playing;
}

// State and time are reset before the listeners hear of it, so one that calls Play starts again
// from 0, and one that calls Stop returns at once.
void TimelinePlayer::Stop() {
    if (_state == State::Stopped) return;
    _state = State::Stopped;
    _time = 0;
    _stopped.Raise(*this);
}

// Poses the objects even while stopped or paused, and leaves the state as it is. Times outside the
// timeline are held to its ends.
void TimelinePlayer::SetTime(double t) {
    if (!EnsureAsset()) return;
    _time = std::clamp(t, 0.0, duration());
    Evaluate();
}

void TimelinePlayer::Evaluate() {
    if (!_asset) return;
    GameObject& root = gameObject();
    float t = static_cast<float>(_time);
    for (auto& act : _asset->activations) {
        GameObject* g = act.path.empty() ? &root : root.Find(act.path);
        if (!g) continue;
        bool on = false;
        // The end of a span is excluded, so of two spans that meet at 2 only the second holds
        // there. An object outside all its spans is switched off.
        for (auto& [a, b] : act.spans) on = on || (t >= a && t < b);
        g->SetActive(on);
    }
    for (auto& c : _asset->clips) {
        // Before its start a clip leaves its object alone.
        if (t < c.start) continue;
        auto ctrl = LoadAnimController(c.controller);
        const AnimClip* clip = ctrl ? ctrl->Clip(c.clip) : nullptr;
        GameObject* g = c.path.empty() ? &root : root.Find(c.path);
        // After its end a clip holds its last pose, and its own loop setting is not used. With
        // start 1, speed 2 and length 2, t = 2.5 gives 3, cut to 2. Apply writes properties only,
        // so the clip's events are not sent from a timeline.
        if (clip && g) clip->Apply(*g, std::min((t - c.start) * c.speed, clip->length));
    }
}

// Sends the signals later than from and no later than to. Successive windows that share an edge
// therefore send each signal once.
void TimelinePlayer::Fire(double from, double to) {
    if (!_asset) return;
    Weak alive = weak();
    for (auto& s : _asset->signals) {
        if (!(s.time > from && s.time <= to)) continue;
        GameObject* g = s.path.empty() ? &gameObject() : gameObject().Find(s.path);
        if (g) g->SendMessageUpwards(s.message, s.arg);
        if (!alive || _state != State::Playing) return;  // a receiver stopped or destroyed us
    }
}

void TimelinePlayer::Advance(double seconds) {
    if (_state != State::Playing || !_asset) return;
    double before = _time, end = duration();
    _time += seconds;
    if (_time >= end) {
        // Without a length there is nothing to wrap, and the remainder of 0 would be undefined, so
        // such a timeline is treated as having ended.
        if (wrap == Wrap::Loop && end > 0) {
            // Crossing the end splits the step into two windows. With duration 4 and a step from
            // 3.75 to 4.25, the first sends what lies up to 4, and the second, after the wrap to
            // 0.25, runs from -1 so that signals at 0 are included.
            Fire(before, end);
            if (_state != State::Playing) return;
            _time = std::fmod(_time, end);
            Evaluate();
            Fire(-1, _time);
            return;
        }
        // With Hold the player stays in the playing state at its end: later steps set the last
        // pose again, and their window from end to end is empty, so no signal repeats.
        _time = end;
        Evaluate();
        Fire(before, end);
        // A receiver may have paused the player; without this test a wrap of None would go on to
        // stop it.
        if (_state != State::Playing) return;
        if (wrap == Wrap::None) Stop();
        return;
    }
    // Objects are posed first, so receivers of the signals see them as they are at the new time.
    Evaluate();
    Fire(before, _time);
}

void TimelinePlayer::Update() { Advance(updateUnscaled ? Time::unscaledDeltaTime() : Time::deltaTime()); }

}  // namespace engine
