/*
 * Reads the JSON body of a merge in a single pass, without building a JSON tree. ReadMergeBody
 * hands a Reader to nlohmann's SAX parser, which calls it for each value, key and bracket. Open
 * containers sit on a stack of frames, where maps and tagged values alternate; a finished value
 * moves into the frame below it, and the outermost one becomes the body's fields. After a fault
 * the callbacks still return true, so parsing runs to the end and a syntax error takes precedence
 * over a fault in the content.
 */
#include "MergeBody.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace server {
namespace {

using Json = nlohmann::json;
using engine::CloudValue;

// Events of the JSON reader turned into the document as they come. The first fault is kept and the rest
// of the text only read on, so malformed JSON is reported as such wherever the fault lies. Where a later
// duplicate key would replace a faulty member, this reader still refuses: it never accepts what the
// tree-building decoder refuses, and what it accepts it reads the same way (a fuzz target holds it to that).
class Reader {
  public:
    MergeBody body;
    std::optional<std::string> fault;
    // Tells a body without "fields" from one whose fields are an empty map.
    bool sawFields = false;

    bool null() { return Scalar(Kind::Null, nullptr); }
    bool boolean(bool b) { return Scalar(Kind::Bool, b); }
    bool number_integer(Json::number_integer_t i) { return Scalar(Kind::Int, static_cast<std::int64_t>(i)); }
    bool number_unsigned(Json::number_unsigned_t u) {
        // The parser reports non-negative integers as unsigned. The double is taken before the
        // cast can wrap: 2^63 under tag "d" stays about 9.22e18 instead of turning negative.
        return Scalar(Kind::Unsigned, static_cast<std::int64_t>(u), static_cast<double>(u));
    }
    bool number_float(Json::number_float_t d, const Json::string_t&) { return Scalar(Kind::Float, d); }
    bool string(Json::string_t& s) { return Scalar(Kind::String, std::move(s)); }
    bool binary(Json::binary_t&) { return Scalar(Kind::Null, nullptr); }  // not produced from text

    bool start_object(std::size_t) {
        // Each skipped opening bracket adds one to _skip and its closing bracket takes one away,
        // so everything nested inside is passed over and reading resumes at the right level.
        if (Skipping() || SkipsMember()) return ++_skip, true;
        if (_top.empty() && _frames.empty()) {  // the body itself
            _top.push_back(Top::Body);
            return true;
        }
        if (Expecting(Top::Fields)) {  // the fields as a plain object of tagged values
            // The values inside get depth 1, the same as if the fields had come as a tagged map,
            // whose own depth is 0.
            _frames.push_back({Frame::Map, {}, 1, {}});
            return true;
        }
        // The payload of ["m", {...}]. The tagged frame is marked as filled before the map goes on
        // top of it; the map keeps its path, since the tag adds no name.
        if (!_frames.empty() && _frames.back().kind == Frame::Tagged && _frames.back().state == 1 &&
            _frames.back().tag == "m") {
            Frame& t = _frames.back();
            t.state = 2;
            _frames.push_back({Frame::Map, t.where, t.depth + 1, {}});
            return true;
        }
        return Fail(WrongShape()), ++_skip, true;
    }
    bool key(Json::string_t& k) {
        if (Skipping()) return true;
        if (_frames.empty()) {  // a member of the body
            _member = k == "fields" ? Top::Fields : k == "replace" ? Top::Replace : Top::Other;
            if (_member == Top::Fields) {
                sawFields = true;
                // A repeated "fields" or "replace" starts from empty, so the last one wins and
                // nothing of the earlier one is mixed in.
                body.fields.clear();
            }
            if (_member == Top::Replace) body.replace.clear();
            return true;
        }
        // Waits in the map's frame until its value is complete: start_array builds the error path
        // from it, end_array stores the value under it.
        _frames.back().key = std::move(k);
        return true;
    }
    bool end_object() {
        if (Skipping()) return --_skip, true;
        if (_frames.empty()) return true;  // the body ends
        // Only maps are pushed for objects, so the top frame is one here. Below it is either
        // nothing, when it was the plain fields object, or the "m" value it belongs to.
        Frame map = std::move(_frames.back());
        _frames.pop_back();
        if (_frames.empty()) {  // the plain fields object ends
            body.fields = std::move(map.map);
            _member = Top::None;
            return true;
        }
        _frames.back().value = std::move(map.map);
        return true;
    }
    bool start_array(std::size_t) {
        if (Skipping() || SkipsMember()) return ++_skip, true;
        // The first array after "replace" opens the list; one inside it is refused just below.
        if (_member == Top::Replace && !_inReplace) {
            _inReplace = true;
            return true;
        }
        if (_inReplace) return Fail("replace must be a list of field names"), ++_skip, true;
        const bool root = Expecting(Top::Fields);
        if (root || (!_frames.empty() && _frames.back().kind == Frame::Map)) {
            const Frame* parent = root ? nullptr : &_frames.back();
            // Depth and path are copied out before the push, which may move the frames and leave
            // parent dangling.
            const int depth = root ? 0 : parent->depth;
            const std::string where = root ? std::string() : Path(parent->where, parent->key);
            // A value at exactly kCloudMaxDepth is still accepted. The refused array is skipped
            // whole, so no frame is pushed for it.
            if (depth > engine::kCloudMaxDepth) return Fail(At(where, "nested too deep")), ++_skip, true;
            _frames.push_back({Frame::Tagged, where, depth, {}});
            return true;
        }
        return Fail(WrongShape()), ++_skip, true;
    }
    bool end_array() {
        if (Skipping()) return --_skip, true;
        if (_inReplace) {
            _inReplace = false;
            _member = Top::None;
            return true;
        }
        Frame t = std::move(_frames.back());
        _frames.pop_back();
        // State 0 is an empty array, state 1 a tag without its payload, such as ["i"]. State 3
        // passes without a message because its fault was recorded when the tag was refused.
        if (t.state == 0) return Fail(At(t.where, "not a tagged value")), true;
        if (t.state == 1) return Fail(At(t.where, "wrong type")), true;
        if (_frames.empty()) {  // the fields as one tagged map
            _member = Top::None;
            // With the fields given as one tagged value, only "m" will do: ["i", 5] is well formed
            // but ends here.
            if (!t.value.AsMap()) return Fail("fields: not a map"), true;
            body.fields = std::move(*t.value.AsMap());
            return true;
        }
        Frame& parent = _frames.back();
        // A key that comes twice in one map keeps its last value.
        parent.map.insert_or_assign(std::move(parent.key), std::move(t.value));
        return true;
    }
    // Returning false makes sax_parse return false, which ReadMergeBody reports as malformed JSON.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  private:
    enum class Top { None, Body, Fields, Replace, Other };
    enum class Kind { Null, Bool, Int, Unsigned, Float, String };
    // One open container: a Map uses key and map, a Tagged value uses state, tag and value. The
    // dotted path in where serves the error messages.
    struct Frame {
        enum { Tagged, Map } kind;
        std::string where;
        int depth;  // of the tagged values a map holds, or of this tagged value
        std::string key;
        CloudValue::Map map;
        int state = 0;  // a tagged value: 0 wants its tag, 1 its payload, 2 its end
        std::string tag;
        CloudValue value;
    };

    static std::string Path(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }
    static std::string At(const std::string& where, const char* why) {
        return where.empty() ? std::string("fields: ") + why : "fields: " + where + ": " + why;
    }
    std::string WrongShape() const {
        // Names the fault for a bracket that has no place here, judged by the innermost open frame
        // or, without one, by the body member being read.
        if (_frames.empty())
            return _member == Top::Fields ? "fields: not a map" : "the body must be a JSON object";
        const Frame& f = _frames.back();
        return f.kind == Frame::Tagged ? At(f.where, f.state == 0 ? "not a tagged value" : "wrong type")
                                       : At(Path(f.where, f.key), "not a tagged value");
    }
    // True only directly in the body, after the key of this member and before its value has opened
    // a frame or the list.
    bool Expecting(Top member) const { return _frames.empty() && _member == member && !_inReplace; }
    bool Skipping() const { return _skip > 0; }
    // A member of the body a merge does not read: read on over its value.
    bool SkipsMember() const { return _frames.empty() && !_top.empty() && _member == Top::Other; }
    void Fail(std::string why) {
        // Later faults are often consequences of the first, so only the first is kept.
        if (!fault) fault = std::move(why);
    }

    // A value that is no object or array.
    template <typename T>
    bool Scalar(Kind kind, T value, double asDouble = 0) {
        if (Skipping()) return true;
        if (_frames.empty()) {
            if (_top.empty()) return Fail("the body must be a JSON object"), true;
            if (_inReplace) {
                // Decided at compile time, because the push would not compile for the other value
                // types.
                if constexpr (std::is_same_v<T, std::string>) {
                    body.replace.push_back(std::move(value));
                    return true;
                }
                return Fail("replace must be a list of field names"), true;
            }
            if (_member == Top::Fields) Fail("fields: not a map");
            if (_member == Top::Replace) Fail("replace must be a list of field names");
            _member = Top::None;
            return true;
        }
        Frame& f = _frames.back();
        if (f.kind == Frame::Map) return Fail(At(Path(f.where, f.key), "not a tagged value")), true;
        if (f.state == 0) {
            if constexpr (std::is_same_v<T, std::string>) {
                static const char* const kTags[] = {"n", "st", "b", "i", "d", "s", "t", "m"};
                bool known = false;
                for (const char* k : kTags) known = known || value == k;
                // State 3 makes the items that follow count as wrong without taking any for a
                // payload.
                if (!known) return Fail(At(f.where, "unknown tag")), f.state = 3, true;
                f.tag = std::move(value);
                // "n" and "st" are complete without a payload, so they go straight to state 2, and
                // ["n", 1] is refused as "wrong type".
                f.state = f.tag == "n" || f.tag == "st" ? 2 : 1;
                if (f.tag == "st") f.value = engine::CloudServerTime{};
                return true;
            }
            return Fail(At(f.where, "not a tagged value")), f.state = 3, true;
        }
        if (f.state != 1) return Fail(At(f.where, "wrong type")), true;
        f.state = 2;
        const std::string& tag = f.tag;
        // The JSON type selects the branch at compile time, the tag decides at run time. A null
        // fits no branch, so it is refused as a payload.
        if constexpr (std::is_same_v<T, bool>) {
            if (tag == "b") return f.value = value, true;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            if (tag == "i") return f.value = value, true;
            if (tag == "t") return f.value = engine::CloudTime{value}, true;
            // Whole numbers are accepted as doubles too: ["d", 3] gives 3.0.
            if (tag == "d")
                return f.value = kind == Kind::Unsigned ? asDouble : static_cast<double>(value), true;
        } else if constexpr (std::is_same_v<T, double>) {
            if (tag == "d") {
                if (!std::isfinite(value)) return Fail(At(f.where, "number out of range")), true;
                return f.value = value, true;
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (tag == "s") return f.value = std::move(value), true;
        }
        return Fail(At(f.where, "wrong type")), true;
    }

    std::vector<Top> _top;
    Top _member = Top::None;
    bool _inReplace = false;
    // Number of open brackets being passed over; while it is above 0 the callbacks only count.
    int _skip = 0;
    std::vector<Frame> _frames;
};

}  // namespace

MergeBody ReadMergeBody(std::string_view text) {
    Reader r;
    // For {"fields":{"a":["i",5]}} the stack grows to a map and a tagged value at path "a"; "i"
    // moves that to state 1 and 5 to state 2, the closing bracket stores it under "a", and the
    // closing brace moves the map into the body. The checks run from syntax to content to a
    // missing "fields", so {} reaches the last one.
    if (!Json::sax_parse(text, &r)) throw MergeBodyError("malformed JSON");
    if (r.fault) throw MergeBodyError(*r.fault);
    if (!r.sawFields) throw MergeBodyError("missing fields");
    return std::move(r.body);
}

}  // namespace server
