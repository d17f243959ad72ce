// Every field kind read from a scene file, and the errors a bad value gives.
#include <gtest/gtest.h>

#include "SceneFileTestTypes.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Physics2D.h"

using namespace engine;
using namespace sftest;

namespace {

class SceneFileFieldsTest : public ::testing::Test {
protected:
    // Component types are looked up by name while a scene is built, so both sets must be
    // registered before Build. This runs before each test, so the same registrations are repeated
    // within one process.
    void SetUp() override {
        RegisterEngineComponents();
        RegisterTestComponents();
    }
    // A scene with one object "Root" carrying a Fields component with these fields.
    static std::string WithFields(std::string_view fields) {
        // The fields are pasted in as raw JSON after a comma, so pass at least one key and value,
        // without outer braces; an empty string would leave a trailing comma, which the parser
        // rejects. The object is named "Root" because the tests look it up by that name.
        return R"({"roots": [{"name": "Root", "components": [{"type": "Fields", )" + std::string(fields) + "}]}]}";
    }
};

// One component carries a value of each kind, so a single build exercises all the readers,
// including lists and nested structs. Some values are partial on purpose, to show what fills the
// gaps.
TEST_F(SceneFileFieldsTest, ReadsEveryValueKind) {
    Built b = Build(WithFields(R"(
        "flag": true, "count": -12, "speed": 2.5, "precise": 0.125, "label": "ゴミ山 1",
        "tint": "#FF800040", "offset": [3, -4], "spin": {"z": 90}, "mood": "Angry",
        "numbers": [1, 2, 3], "words": ["a", ""], "points": [[1, 2], {"x": 5}],
        "range": {"max": 9}, "ranges": [{"min": 1}, {}], "sprite": "coin_big", "shop": "花屋")"));
    // Stops here on a failed build and prints its message, since the lookups below would have no
    // object to work on.
    ASSERT_TRUE(b.ok) << b.error;
    auto* f = b.Find("Root")->GetComponent<Fields>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->count, -12);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_DOUBLE_EQ(f->precise, 0.125);
    EXPECT_EQ(f->label, "ゴミ山 1");
    // Hex digits are read as red, green, blue, alpha, each byte divided by 255: in #FF800040, 80
    // is 128 and 40 is 64, so green is 128/255 and alpha 64/255.
    EXPECT_FLOAT_EQ(f->tint.r, 1.0f);
    EXPECT_FLOAT_EQ(f->tint.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(f->tint.b, 0.0f);
    EXPECT_FLOAT_EQ(f->tint.a, 64 / 255.0f);
    EXPECT_EQ(f->offset, (Vec2{3, -4}));
    // Only z was given, so x and y stay 0.
    EXPECT_EQ(f->spin, (Vec3{0, 0, 90}));
    EXPECT_EQ(f->mood, Mood::Angry);
    EXPECT_EQ(f->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f->words, (std::vector<std::string>{"a", ""}));
    ASSERT_EQ(f->points.size(), 2u);
    EXPECT_EQ(f->points[0], (Vec2{1, 2}));
    // A vector may be written as an object too; {"x": 5} leaves y at 0.
    EXPECT_EQ(f->points[1], (Vec2{5, 0}));
    EXPECT_FLOAT_EQ(f->range.min, 0);  // keys left out keep their defaults
    EXPECT_FLOAT_EQ(f->range.max, 9);
    ASSERT_EQ(f->ranges.size(), 2u);
    EXPECT_FLOAT_EQ(f->ranges[0].min, 1);
    // The second element is an empty object, which still adds an entry, and its max keeps the
    // default of 1.
    EXPECT_FLOAT_EQ(f->ranges[1].max, 1);
    EXPECT_EQ(f->sprite.id, "coin_big");
    EXPECT_EQ(f->shop, Shop::花屋);
}

TEST_F(SceneFileFieldsTest, OtherAcceptedForms) {
    // Each value here uses the second spelling of its kind. Three colour channels give an alpha of
    // 1, two numbers for a three-part vector leave z at 0, and an enum may be given by number, 1
    // being Busy. 3.0 passes as an integer because it has no fraction; 1.5 is refused in the error
    // table below.
    Built b = Build(WithFields(R"("tint": [0.5, 0.25, 0], "count": 3.0, "mood": 1, "spin": [1, 2])"));
    ASSERT_TRUE(b.ok) << b.error;
    auto* f = b.Find("Root")->GetComponent<Fields>();
    EXPECT_EQ(f->tint, (Color{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(f->count, 3);
    EXPECT_EQ(f->mood, Mood::Busy);
    EXPECT_EQ(f->spin, (Vec3{1, 2, 0}));
}

TEST_F(SceneFileFieldsTest, ObjectKeysAndRectTransform) {
    // The keys under "rect" are shorter than some members they set: "scale", "rotation" and "z"
    // land in localScale, localRotation and localZ. The second child is an empty object, to show
    // that no key is required.
    Built b = Build(R"({"roots": [{"name": "Root", "tag": "Player", "layer": 5, "active": false,
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "anchoredPosition": [10, -20],
                 "sizeDelta": [-8, 4], "scale": [2, 2, 1], "rotation": 45, "z": -1},
        "components": [{"type": "Fields", "enabled": false}],
        "children": [{"name": "A"}, {}]}]})");
    ASSERT_TRUE(b.ok) << b.error;
    GameObject* g = b.Find("Root");
    EXPECT_EQ(g->tag, "Player");
    EXPECT_EQ(g->layer, 5);
    // The object is still found by name although it is inactive.
    EXPECT_FALSE(g->activeSelf());
    const RectTransform& t = g->transform();
    EXPECT_EQ(t.anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(t.anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(t.pivot, (Vec2{0, 1}));
    EXPECT_EQ(t.anchoredPosition, (Vec2{10, -20}));
    EXPECT_EQ(t.sizeDelta, (Vec2{-8, 4}));
    EXPECT_EQ(t.localScale, (Vec3{2, 2, 1}));
    EXPECT_FLOAT_EQ(t.localRotation, 45);
    EXPECT_FLOAT_EQ(t.localZ, -1);
    EXPECT_FALSE(g->GetComponent<Fields>()->enabled());
    ASSERT_EQ(g->childCount(), 2);
    // Children keep their file order, and one without a name is called "GameObject".
    EXPECT_EQ(g->GetChild(1)->name(), "GameObject");
}

TEST_F(SceneFileFieldsTest, FieldsMacroNamesMembersAndInheritKeepsBaseFields) {
    const ComponentType* loud = ComponentRegistry::Find("LoudProbe");
    ASSERT_NE(loud, nullptr);
    // FindField gives null for an unknown name. Both the component's own "volume" and the base's
    // "id" must be found, and the build below then checks that each one writes to the right
    // member.
    ASSERT_NE(loud->FindField("volume"), nullptr);
    EXPECT_NE(loud->FindField("id"), nullptr);
    Built b = Build(R"({"roots": [{"name": "R", "components": [{"type": "LoudProbe", "volume": 7, "id": "x"}]}]})");
    ASSERT_TRUE(b.ok) << b.error;
    auto* p = b.Find("R")->GetComponent<LoudProbe>();
    EXPECT_EQ(p->volume, 7);
    EXPECT_EQ(p->id, "x");
}

// Engine types go through the same reader as the test types, so enums are given by member name,
// even one nested in its class such as Wrap, and two colliders can sit on one object.
TEST_F(SceneFileFieldsTest, EngineComponentsAreRegistered) {
    Built b = Build(R"({"roots": [{"name": "Crate", "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 2, "fixedRotation": true},
        {"type": "BoxCollider2D", "size": [40, 30], "isTrigger": true, "material": {"bounciness": 0.5}},
        {"type": "CircleCollider2D", "radius": 12, "offset": [0, 6]},
        {"type": "Animator", "controller": "crate", "speed": 0.5},
        {"type": "TimelinePlayer", "asset": "intro", "wrap": "Loop", "playOnAwake": true}]}]})");
    ASSERT_TRUE(b.ok) << b.error;
    GameObject* g = b.Find("Crate");
    auto* body = g->GetComponent<Rigidbody2D>();
    EXPECT_EQ(body->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(body->mass, 2);
    EXPECT_TRUE(body->fixedRotation);
    auto* box = g->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->size, (Vec2{40, 30}));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FLOAT_EQ(box->material.bounciness, 0.5f);
    // The file sets only bounciness, so friction keeps its default of 0.4: a nested struct is
    // filled in key by key, not replaced by zeros.
    EXPECT_FLOAT_EQ(box->material.friction, 0.4f);
    auto* circle = g->GetComponent<CircleCollider2D>();
    EXPECT_FLOAT_EQ(circle->radius, 12);
    EXPECT_EQ(circle->offset, (Vec2{0, 6}));
    EXPECT_EQ(g->GetComponent<Animator>()->controller, "crate");
    EXPECT_FLOAT_EQ(g->GetComponent<Animator>()->speed, 0.5f);
    EXPECT_EQ(g->GetComponent<TimelinePlayer>()->wrap, TimelinePlayer::Wrap::Loop);
    EXPECT_TRUE(g->GetComponent<TimelinePlayer>()->playOnAwake);
}

// A message runs from the outside in: file, object path, then component and field. A bad tint on a
// child thus reads "town.json: Root/Button: Fields.tint: ...". List elements add their index and
// nested structs a dot, as in ranges[1].max, with indices counted from 0.
TEST_F(SceneFileFieldsTest, BadValuesNameFileObjectAndField) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Values are not converted between kinds: "3" is no integer and 1 is no boolean. Misspelt keys
    // are errors at each level tried here, file, object, rect, component and nested struct, so a
    // typo cannot silently leave a default in place. An object whose own name is bad has no path
    // to show, so only the file is named. In the last case columns count from 1, and 28 is the
    // brace after the stray comma.
    const Case cases[] = {
        {R"({"roots": [{"name": "Root", "children": [{"name": "Button", "components": [{"type": "Fields", "tint": 12}]}]}]})",
         "town.json: Root/Button: Fields.tint: expected a colour, got 12"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "count": 1.5}]}]})",
         "town.json: Root: Fields.count: expected an integer, got 1.5"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "count": "3"}]}]})",
         "town.json: Root: Fields.count: expected an integer, got \"3\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "flag": 1}]}]})",
         "town.json: Root: Fields.flag: expected true or false, got 1"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "tint": "#12345"}]}]})",
         "town.json: Root: Fields.tint: expected a colour, got \"#12345\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "tint": [2, 0, 0]}]}]})",
         "town.json: Root: Fields.tint: colour channels run from 0 to 1, got [2,0,0]"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "offset": [1]}]}]})",
         "town.json: Root: Fields.offset: expected a vector [x, y], got [1]"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "mood": "Sad"}]}]})",
         "town.json: Root: Fields.mood: expected a member of Mood (Calm, Busy, Angry), got \"Sad\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "numbers": [1, "x"]}]}]})",
         "town.json: Root: Fields.numbers[1]: expected an integer, got \"x\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "ranges": [{}, {"max": true}]}]}]})",
         "town.json: Root: Fields.ranges[1].max: expected a number, got true"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "range": {"mid": 1}}]}]})",
         "town.json: Root: Fields.range: Range has no field \"mid\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "sprite": "a b"}]}]})",
         "town.json: Root: Fields.sprite: \"a b\" is no sprite name"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "sprite": 4}]}]})",
         "town.json: Root: Fields.sprite: expected a SpriteName name, got 4"},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "shop": "魚屋"}]}]})",
         "town.json: Root: Fields.shop: expected a member of Shop (花屋, 八百屋), got \"魚屋\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Fields", "speeed": 1}]}]})",
         "town.json: Root: Fields: no field \"speeed\""},
        {R"({"roots": [{"name": "Root", "components": [{"type": "Nope"}]}]})",
         "town.json: Root: unknown component type \"Nope\""},
        {R"({"roots": [{"name": "Root", "rect": {"size": [1, 1]}}]})", "town.json: Root: rect: no field \"size\""},
        {R"({"roots": [{"name": "Root", "rect": {"pivot": "middle"}}]})",
         "town.json: Root: rect.pivot: expected a vector [x, y], got \"middle\""},
        {R"({"roots": [{"name": "Root", "activ": false}]})", "town.json: Root: unknown key \"activ\""},
        {R"({"roots": [{"name": "Root", "layer": "UI"}]})", "town.json: Root: layer: expected an integer, got \"UI\""},
        {R"({"roots": [{"name": 5}]})", "town.json: expected an object name, got 5"},
        {R"({"objects": []})", "town.json: unknown key \"objects\""},
        {R"({"roots": [{"name": "Root",}]})", "town.json: line 1, column 28: syntax error"},
    };
    for (const Case& c : cases) {
        Built b = Build(c.json, "town.json");
        EXPECT_FALSE(b.ok) << c.json;
        // Only the start of the message is compared, so it may go on with more detail. A message
        // shorter than expected simply fails the comparison, because substr stops at the end of
        // the string.
        EXPECT_EQ(b.error.substr(0, std::string(c.error).size()), c.error) << c.json;
        // A failed build hands back no roots at all, even when the fault lies in a child and the
        // root above it was fine, as in the first case.
        EXPECT_TRUE(b.roots.empty());
    }
}

}  // namespace
