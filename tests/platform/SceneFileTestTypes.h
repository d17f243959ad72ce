/*
 * Gives the scene-file tests their component types, the registration that makes those types known
 * to JSON, and helpers to build trees from text. Fields holds one member for each kind of value
 * the reader supports, while Probe and LoudProbe supply targets for references and a log of
 * lifecycle calls. RegisterTestComponents must run before JSON naming these types is built, which
 * the fixtures do in SetUp. Build then turns a text into a Built, which owns the objects and is
 * searched by path.
 */
#pragma once
// Component types the scene-file tests build from JSON, one field of every kind.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/scenefile/Reflect.h"

namespace sftest {

enum class Mood { Calm, Busy, Angry };

// An enumeration with its own name conversion, as the game's are.
enum class Shop { 花屋, 八百屋 };
// Any value but the first falls through to the second name, so a new enumerator needs its own
// branch here as well as a higher count in RegisterTestComponents.
inline std::string_view ToName(Shop s) {
    return s == Shop::花屋 ? "花屋" : "八百屋";
}

// A value written as one text: an asset name that must not be empty or hold spaces.
struct SpriteName {
    std::string id;
};

// A struct with a reference inside, so that references have to be resolved in nested values and in
// lists of them, not only directly on a component.
struct Range {
    float min = 0;
    float max = 1;
    engine::GameObject* marker = nullptr;
};

// Fields points to a Probe and Probe points back to a Fields, so one of them has to be declared
// ahead.
class Probe;

// A member keeps its initializer when the JSON doesn't mention it, and the saving tests rely on
// some of these defaults. The pointers don't own what they refer to. A new member stays invisible
// to JSON until RegisterTestComponents names it.
class Fields : public engine::ComponentT<Fields> {
  public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    engine::Color tint{1, 1, 1, 1};
    engine::Vec2 offset{};
    engine::Vec3 spin{};
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<engine::Vec2> points;
    Range range;
    std::vector<Range> ranges;
    engine::GameObject* target = nullptr;
    engine::RectTransform* anchor = nullptr;
    Probe* probe = nullptr;
    std::vector<engine::GameObject*> targets;
    SpriteName sprite;
    Shop shop = Shop::八百屋;
};

// Records its lifecycle calls, shared by every probe of a test.
class Probe : public engine::ComponentT<Probe> {
  public:
    std::string id;
    Fields* peer = nullptr;
    // One list for the whole process, created on first use. A test that reads it has to start from
    // an empty one.
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    // A probe with id "canvas" logs "canvas.Awake+peer" if peer was already set and "canvas.Awake"
    // if not, so the log shows whether references were resolved before waking.
    void Awake() override { log().push_back(id + ".Awake" + (peer ? "+peer" : "")); }
    void OnEnable() override { log().push_back(id + ".OnEnable"); }
    void Start() override { log().push_back(id + ".Start"); }
};

// A derived probe: component references typed by a base accept it.
class LoudProbe : public engine::ComponentT<LoudProbe, Probe> {
  public:
    int volume = 0;
    // Volume is declared to the registry here, inside the class, while the other components list
    // their fields in RegisterTestComponents.
    SLUMRIDE_FIELDS(&LoudProbe::volume)
};

// Runs in SetUp before each test of both fixtures, so the same names are registered repeatedly in
// one process. The strings are the type and field names the JSON uses.
inline void RegisterTestComponents() {
    engine::RegisterEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}, {"Angry", Mood::Angry}});
    engine::RegisterStruct<Range>("Range")
        .Field("min", &Range::min)
        .Field("max", &Range::max)
        .Field("marker", &Range::marker);
    engine::RegisterEnumByToName<Shop>("Shop", 2);
    // Takes a reading and a writing function, which must match so that saved text can be read
    // again. "bag" is accepted; "big bag" is refused for its space, and out is left untouched.
    engine::RegisterTextValue<SpriteName>(
        "SpriteName",
        [](std::string_view text, SpriteName& out, std::string& error) {
            if (text.empty() || text.find(' ') != std::string_view::npos) {
                error = "\"" + std::string(text) + "\" is no sprite name";
                return false;
            }
            out.id = std::string(text);
            return true;
        },
        [](const SpriteName& s) { return s.id; });
    engine::RegisterComponent<Fields>("Fields")
        .Field("flag", &Fields::flag)
        .Field("count", &Fields::count)
        .Field("speed", &Fields::speed)
        .Field("precise", &Fields::precise)
        .Field("label", &Fields::label)
        .Field("tint", &Fields::tint)
        .Field("offset", &Fields::offset)
        .Field("spin", &Fields::spin)
        .Field("mood", &Fields::mood)
        .Field("numbers", &Fields::numbers)
        .Field("words", &Fields::words)
        .Field("points", &Fields::points)
        .Field("range", &Fields::range)
        .Field("ranges", &Fields::ranges)
        .Field("target", &Fields::target)
        .Field("anchor", &Fields::anchor)
        .Field("probe", &Fields::probe)
        .Field("targets", &Fields::targets)
        .Field("sprite", &Fields::sprite)
        .Field("shop", &Fields::shop);
    engine::RegisterComponent<Probe>("Probe").Field("id", &Probe::id).Field("peer", &Probe::peer);
    // Inherit brings in id and peer from Probe, so JSON can set them on a LoudProbe too.
    engine::RegisterComponent<LoudProbe>("LoudProbe").Inherit<Probe>();
}

}  // namespace sftest

#include <memory>

#include "platform/Assets.h"
#include "platform/scenefile/SceneFile.h"
#include "slumride_test_paths.h"

namespace sftest {

// The test asset folder (scenes/ and prefabs/ for these tests only).
inline std::string TestAssets() {
    // Error texts in the tests contain "scenefiles/", the last part of this path, so renaming the
    // folder means changing them too.
    return std::string(SLUMRIDE_TEST_DIR) + "/platform/scenefiles";
}

// Owns the trees it holds. Pointers obtained from Find are good only as long as the Built they
// came from.
struct Built {
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    std::string error;
    bool ok = false;
    // The part before the first slash picks a root, and the rest is searched below it: "Root/A"
    // looks for "A" under Root. Without a slash, substr takes the whole path and the root itself
    // is returned. The first root with a matching name decides; a later one of the same name is
    // not tried.
    engine::GameObject* Find(std::string_view path) const {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        for (auto& r : roots)
            if (r->name() == head)
                return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
        return nullptr;
    }
};

// The label stands in for a file name and shows up at the start of error messages. A failed build
// is not thrown but left in ok and error for the test to check.
inline Built Build(std::string_view json, std::string_view label = "test.json") {
    Built b;
    b.ok = engine::BuildSceneFromText(json, label, b.roots, b.error);
    return b;
}

}  // namespace sftest
