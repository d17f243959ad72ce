// Writing trees back to scene-file JSON, and reading and writing fields by name at run time.
#include <gtest/gtest.h>

#include "SceneFileTestTypes.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"
#include "platform/scenefile/FieldAccess.h"

using namespace engine;
using namespace sftest;

namespace {

// Like the loading tests, these swap the process-wide asset root and put it back afterwards.
// Probe's log is not cleared, because no test here reads it.
class SceneFileSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldRoot = AssetRoot();
        SetAssetRoot(TestAssets());
        RegisterEngineComponents();
        RegisterTestComponents();
    }
    void TearDown() override { SetAssetRoot(_oldRoot); }

private:
    std::filesystem::path _oldRoot;
};

// A's Fields sets each field that RegisterTestComponents registers for that type, so a field added
// there should be added here to stay covered by the round trip. The rest brings in a disabled
// component, an inactive object, a prefab instance, a reference into another root, and a reference
// that needs an index, because B holds two LoudProbes.
const char* kRich = R"({"roots": [
    {"name": "Root", "tag": "T", "layer": 3, "rect": {"pivot": [0, 1], "rotation": 12.5}, "children": [
        {"name": "A", "active": false, "components": [{"type": "Fields", "enabled": false,
            "flag": true, "count": 7, "speed": 0.1, "precise": 0.1, "label": "絵本", "tint": "#10203040",
            "offset": [0.3, -1e-3], "spin": [1, 2, 3], "mood": "Busy", "numbers": [4, 5], "words": ["x"],
            "points": [[1, 1]], "range": {"min": -2, "max": 2, "marker": "../B"},
            "ranges": [{"marker": "/Other"}], "target": "../B", "anchor": ".", "probe": {"path": "../B", "component": "LoudProbe"},
            "targets": ["../B", null], "sprite": "bag", "shop": "花屋"}]},
        {"name": "B", "components": [{"type": "Probe", "id": "b"}, {"type": "LoudProbe", "volume": 3, "peer": "../A"},
                                      {"type": "LoudProbe", "id": "second"}]},
        {"name": "C", "components": [{"type": "Fields", "probe": {"path": "../B", "component": "LoudProbe", "index": 1}}]},
        {"prefab": "Button", "name": "Go"}
    ]},
    {"name": "Other"}
]})";

TEST_F(SceneFileSaveTest, ATreeWrittenOutReadsBackTheSame) {
    Built first = Build(kRich);
    ASSERT_TRUE(first.ok) << first.error;
    // ObjectToJson writes one object, so the document around the roots is put together by hand.
    // Both roots must be in it, since A's ranges refer to "/Other".
    std::string saved = R"({"roots": [)" + ObjectToJson(*first.roots[0]) + "," + ObjectToJson(*first.roots[1]) + "]}";
    Built second = Build(saved, "saved.json");
    ASSERT_TRUE(second.ok) << second.error << "\n" << saved;
    ASSERT_EQ(second.roots.size(), 2u);
    // Comparing the two texts covers the whole tree at once, but a field the writer left out would
    // be missing from both. The checks below read values from the second tree to rule that out.
    EXPECT_EQ(ObjectToJson(*second.roots[0]), ObjectToJson(*first.roots[0]));
    // The references of the copy point into the copy.
    auto* f = second.Find("Root/A")->GetComponent<Fields>();
    EXPECT_EQ(f->target, second.Find("Root/B"));
    EXPECT_EQ(f->ranges[0].marker, second.Find("Other"));
    // B carries a Probe and two LoudProbes. A's reference must come back to the first LoudProbe
    // and C's, further down, to the second, so the saved form has to tell the two apart.
    EXPECT_EQ(f->probe, second.Find("Root/B")->GetComponent<LoudProbe>());
    EXPECT_EQ(f->anchor, &second.Find("Root/A")->transform());
    EXPECT_EQ(second.Find("Root/C")->GetComponent<Fields>()->probe, second.Find("Root/B")->GetComponents<LoudProbe>()[1]);
    EXPECT_FALSE(f->enabled());
    EXPECT_FLOAT_EQ(f->speed, 0.1f);
    EXPECT_EQ(f->label, "絵本");
    EXPECT_EQ(f->sprite.id, "bag");
    EXPECT_EQ(f->shop, Shop::花屋);
    // Go came from a prefab; after saving and reading back, its Label must still refer to the
    // Fields of the same Go.
    EXPECT_EQ(second.Find("Root/Go/Label")->GetComponent<Probe>()->peer, second.Find("Root/Go")->GetComponent<Fields>());
}

TEST_F(SceneFileSaveTest, ValuesAreWrittenInTheirShortestExactForm) {
    Built b = Build(R"({"roots": [{"name": "R", "components": [{"type": "Fields", "speed": 0.1, "tint": [0.5, 1, 0, 1],
        "offset": [0.25, 3]}]}]})");
    ASSERT_TRUE(b.ok) << b.error;
    const Component& c = *b.Find("R")->GetComponent<Fields>();
    // A float can't hold 0.1 exactly; widened to double it would print as 0.10000000149011612. The
    // writer uses the shortest text that reads back as the same float.
    EXPECT_EQ(GetFieldJson(c, "speed"), "0.1");
    // The hex form is used only if it loses nothing. 0.5 times 255 is 127.5, so this colour has to
    // be written as four numbers.
    EXPECT_EQ(GetFieldJson(c, "tint"), "[0.5,1.0,0.0,1.0]");  // 0.5 is no whole step of 1/255
    EXPECT_EQ(GetFieldJson(c, "offset"), "[0.25,3.0]");
    // Fields absent from the JSON can be asked for too, and give the default from the class: Calm
    // here, and null for target.
    EXPECT_EQ(GetFieldJson(c, "mood"), "\"Calm\"");
    EXPECT_EQ(GetFieldJson(c, "target"), "null");
    EXPECT_EQ(GetFieldJson(c, "nope"), "");
    Built hex = Build(R"({"roots": [{"name": "R", "components": [{"type": "Fields", "tint": "#FF8000"}]}]})");
    // FF, 80 and 00 are 255, 128 and 0 steps of 1/255, so the colour goes back to hex. Its alpha
    // is 1 and is left out of the text.
    EXPECT_EQ(GetFieldJson(*hex.Find("R")->GetComponent<Fields>(), "tint"), "\"#FF8000\"");
}

TEST_F(SceneFileSaveTest, ALoadedSceneSavesAsASceneFile) {
    HeadlessDriver driver;
    Scene* town = driver.LoadScene("Town");
    ASSERT_NE(town, nullptr);
    std::string saved = SceneToJson(*town);
    // SceneToJson already gives a complete document, so unlike ObjectToJson's result it goes to
    // Build without a wrapper.
    Built again = Build(saved, "saved.json");
    ASSERT_TRUE(again.ok) << again.error;
    ASSERT_EQ(again.roots.size(), 1u);
    EXPECT_EQ(ObjectToJson(*again.roots[0]), ObjectToJson(*town->Find("Canvas")));
    // Both sides are looked up in the rebuilt tree, so a reference still pointing into the loaded
    // scene would fail.
    EXPECT_EQ(again.Find("Canvas")->GetComponent<Probe>()->peer, again.Find("Canvas/Menu")->GetComponent<Fields>());
}

TEST_F(SceneFileSaveTest, FieldsByNameAtRunTime) {
    Built b = Build(R"({"roots": [{"name": "Root", "children": [
        {"name": "A", "components": [{"type": "Fields", "count": 2}]}, {"name": "B", "components": [{"type": "LoudProbe"}]}]}]})");
    ASSERT_TRUE(b.ok) << b.error;
    auto& f = *b.Find("Root/A")->GetComponent<Fields>();
    EXPECT_EQ(f.TypeName(), "Fields");
    EXPECT_EQ(b.Find("Root/A")->GetComponentByTypeName("Fields"), &f);

    // A dot steps into a struct field, so "range.max" reaches the max member inside f.range. The
    // result refers to the live member: writing through As changes f itself.
    FieldRef max = FindField(f, "range.max");
    ASSERT_TRUE(max);
    ASSERT_NE(max.As<float>(), nullptr);
    *max.As<float>() = 4;
    EXPECT_FLOAT_EQ(f.range.max, 4);
    // As wants the exact type and gives null for any other. SetField is looser and accepts an int
    // for a float field.
    EXPECT_EQ(max.As<int>(), nullptr);
    EXPECT_FALSE(FindField(f, "range.mid"));
    // The first name is a real field, but an int has nothing inside it to step into.
    EXPECT_FALSE(FindField(f, "count.x"));

    std::string error;
    EXPECT_TRUE(SetField(f, "speed", 3));  // an int into a float
    EXPECT_FLOAT_EQ(f.speed, 3);
    EXPECT_TRUE(SetField(f, "mood", std::string("Angry")));
    EXPECT_EQ(std::get<std::string>(*GetField(f, "mood")), "Angry");
    // An enumeration is set by its registered name. Sad isn't among Mood's three names, and the
    // error gives the type that was expected.
    EXPECT_FALSE(SetField(f, "mood", std::string("Sad"), &error));
    EXPECT_EQ(error, "mood: expected Mood");
    EXPECT_FALSE(SetField(f, "label", 3, &error));
    EXPECT_EQ(error, "label: expected string");
    EXPECT_FALSE(SetField(f, "count.x", 3, &error));
    EXPECT_EQ(error, "Fields has no field \"count.x\"");
    auto* loud = b.Find("Root/B")->GetComponent<LoudProbe>();
    // The value is handed over as a plain Component pointer, so whether it fits is decided from
    // the object's real type at run time: a LoudProbe is a Probe and is accepted.
    EXPECT_TRUE(SetField(f, "probe", static_cast<Component*>(loud)));
    EXPECT_EQ(f.probe, loud);
    EXPECT_FALSE(SetField(f, "probe", static_cast<Component*>(&f), &error));  // a Fields is no Probe
    // The refused assignment must leave the earlier pointer in place.
    EXPECT_EQ(f.probe, loud);
    EXPECT_EQ(std::get<Component*>(*GetField(f, "probe")), loud);

    // Paths in run-time JSON start from the object that owns the component, as they do in a file.
    // Here f sits on Root/A, so "." is A and "../B" is its sibling.
    EXPECT_TRUE(SetFieldJson(f, "targets", R"(["../B", "/Root", "."])", &error)) << error;
    EXPECT_EQ(f.targets, (std::vector<GameObject*>{b.Find("Root/B"), b.Find("Root"), b.Find("Root/A")}));
    // A bad element leaves the whole list as it was.
    EXPECT_FALSE(SetFieldJson(f, "targets", R"(["../B", "../Gone"])", &error));
    EXPECT_EQ(error, "targets[1]: no object at path \"../Gone\"");
    // "../B" was fine by itself, but the list is replaced only once all its elements resolve, so
    // the three from before remain.
    EXPECT_EQ(f.targets.size(), 3u);
    EXPECT_FALSE(SetFieldJson(f, "count", "[", &error));
    EXPECT_EQ(f.count, 2);
}

}  // namespace
