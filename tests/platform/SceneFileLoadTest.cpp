// References, prefabs with overrides, and scene files loaded through the scene manager.
#include <gtest/gtest.h>

#include "SceneFileTestTypes.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"

using namespace engine;
using namespace sftest;

namespace {

// The asset root is global to the process, so the fixture puts back the folder it found; gtest
// runs TearDown even after a failed ASSERT, and later tests don't inherit this folder.
class SceneFileLoadTest : public ::testing::Test {
protected:
    // The old root has to be read before SetAssetRoot replaces it. Probe's log is static and
    // survives from one test to the next, so it is emptied here; otherwise the lifecycle test
    // would find entries of earlier scenes.
    void SetUp() override {
        _oldRoot = AssetRoot();
        SetAssetRoot(TestAssets());
        InstallSceneFileBuilder();
        RegisterTestComponents();
        Probe::log().clear();
    }
    void TearDown() override { SetAssetRoot(_oldRoot); }
    // Wraps the JSON of a single root object into a whole scene document, so a case table need
    // only hold the object it is about.
    static std::string OneRoot(std::string_view root) { return R"({"roots": [)" + std::string(root) + "]}"; }

private:
    std::filesystem::path _oldRoot;
};

TEST_F(SceneFileLoadTest, ReferencesResolveAfterTheTreeIsBuilt) {
    // "target" and "probe" point forward at objects written later in the file.
    Built b = Build(R"({"roots": [
        {"name": "Root", "children": [
            {"name": "A", "components": [{"type": "Fields",
                "target": "../B", "anchor": "/Other/Deep", "probe": "../B",
                "targets": [".", "../B", null, "/Other"],
                "range": {"marker": "../B"}, "ranges": [{"marker": "/Root"}]}]},
            {"name": "B", "components": [{"type": "Probe", "id": "b", "peer": "../A"},
                                          {"type": "LoudProbe", "id": "loud"}]},
            {"name": "C", "components": [{"type": "Fields", "probe": {"path": "../B", "component": "LoudProbe"}},
                                          {"type": "Fields", "probe": {"path": "../B", "index": 1}}]}
        ]},
        {"name": "Other", "children": [{"name": "Deep"}]}
    ]})");
    ASSERT_TRUE(b.ok) << b.error;
    GameObject* a = b.Find("Root/A");
    GameObject* bb = b.Find("Root/B");
    auto* f = a->GetComponent<Fields>();
    EXPECT_EQ(f->target, bb);
    // The same path syntax serves three kinds of field: a GameObject pointer takes the object, a
    // RectTransform pointer takes its transform, and a component pointer takes a component on it.
    EXPECT_EQ(f->anchor, &b.Find("Other/Deep")->transform());
    // A bare path into a Probe field picks the first component that is a Probe. B carries a Probe
    // and then a LoudProbe, so "b" wins.
    EXPECT_EQ(f->probe, bb->GetComponents<Probe>()[0]);
    // A null in the list keeps its place as a null pointer and is not dropped, so the four entries
    // in the file give four elements.
    EXPECT_EQ(f->targets, (std::vector<GameObject*>{a, bb, nullptr, b.Find("Other")}));
    EXPECT_EQ(f->range.marker, bb);
    ASSERT_EQ(f->ranges.size(), 1u);
    EXPECT_EQ(f->ranges[0].marker, b.Find("Root"));
    EXPECT_EQ(bb->GetComponent<Probe>()->peer, f);
    // Naming the component type narrows the choice: LoudProbe skips the plain Probe standing
    // before it on B.
    EXPECT_EQ(b.Find("Root/C")->GetComponent<Fields>()->probe, bb->GetComponent<LoudProbe>());
    // The index counts from 0 over the components that fit the field's type, derived ones
    // included. On B that is 0 for "b" and 1 for "loud", so index 1 reaches the LoudProbe without
    // naming it.
    EXPECT_EQ(b.Find("Root/C")->GetComponents<Fields>()[1]->probe, bb->GetComponent<LoudProbe>());  // 2nd Probe
}

// Messages are built as file label, object path, component and field, then the reason. List
// elements add their index, as in targets[1], and struct members a dotted name, as in
// range.marker.
TEST_F(SceneFileLoadTest, BadReferencesNameTheObjectAndField) {
    struct Case {
        const char* root;
        const char* error;
    };
    // Two rules are easy to miss here. An index counts from 0, so with one Probe on the object
    // index 1 is already out of range. The object form with "path" and "index" is only for
    // component fields; target is a GameObject, so it takes a plain path, and the message echoes
    // the JSON it got.
    const Case cases[] = {
        {R"({"name": "Root", "children": [{"name": "A", "components": [{"type": "Fields", "target": "../Nope"}]}]})",
         "test.json: Root/A: Fields.target: no object at path \"../Nope\""},
        {R"({"name": "Root", "components": [{"type": "Fields", "target": "../../X"}]})",
         "test.json: Root: Fields.target: path \"../../X\" climbs above the top of its tree"},
        {R"({"name": "Root", "components": [{"type": "Fields", "probe": "."}]})",
         "test.json: Root: Fields.probe: no Probe on \".\""},
        {R"({"name": "Root", "components": [{"type": "Fields", "targets": [".", "/Gone"]}]})",
         "test.json: Root: Fields.targets[1]: no object at path \"/Gone\""},
        {R"({"name": "Root", "components": [{"type": "Fields", "range": {"marker": 3}}]})",
         "test.json: Root: Fields.range.marker: expected a path, got 3"},
        {R"({"name": "Root", "components": [{"type": "Fields", "probe": {"path": ".", "component": "Fields"}}]})",
         "test.json: Root: Fields.probe: the Fields on \".\" is not a Probe"},
        {R"({"name": "Root", "components": [{"type": "Probe"}, {"type": "Fields", "probe": {"path": ".", "index": 1}}]})",
         "test.json: Root: Fields.probe: index 1, but there are 1 Probe on \".\""},
        {R"({"name": "Root", "components": [{"type": "Fields", "target": {"path": ".", "index": 1}}]})",
         "test.json: Root: Fields.target: expected a path, got {\"path\":\".\",\"index\":1}"},
        {R"({"name": "Root", "components": [{"type": "Fields", "probe": {"path": ".", "component": "Ghost"}}]})",
         "test.json: Root: Fields.probe: \"Ghost\" is not a registered component type"},
    };
    for (const Case& c : cases) {
        Built b = Build(OneRoot(c.root));
        EXPECT_FALSE(b.ok) << c.root;
        // The whole text is compared, so any rewording of a reference error has to be repeated in
        // the table above.
        EXPECT_EQ(b.error, c.error);
    }
}

TEST_F(SceneFileLoadTest, PrefabInstancesWithOverrides) {
    // Keys beside "prefab" change the root of the instance, and a component's type name as key
    // changes fields of the component already there. Keys inside "overrides" are paths below the
    // instance root, so "Ok/Label" means Root/Shop/Ok/Label. The prefab may be named with or
    // without its "prefabs/" folder.
    Built b = Build(OneRoot(R"({"name": "Root", "children": [
        {"prefab": "Dialog", "name": "Shop", "rect": {"anchoredPosition": [5, 6]},
         "Fields": {"count": 9},
         "overrides": {"Ok": {"Fields": {"count": 2}}, "Ok/Label": {"tag": "Big", "Probe": {"id": "ok"}}}},
        {"prefab": "prefabs/Button", "Fields": {"target": "../Shop"}}
    ]})"));
    ASSERT_TRUE(b.ok) << b.error;
    GameObject* shop = b.Find("Root/Shop");
    // The pointer is used right below, so a missing instance must end the test here instead of
    // crashing it.
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->transform().anchoredPosition, (Vec2{5, 6}));
    EXPECT_EQ(shop->GetComponent<Fields>()->count, 9);
    // Inside the prefab, the dialog's own reference and each nested button's references point into
    // their own instance.
    GameObject* okLabel = shop->Find("Ok/Label");
    GameObject* cancelLabel = shop->Find("Cancel/Label");
    ASSERT_NE(okLabel, nullptr);
    ASSERT_NE(cancelLabel, nullptr);
    EXPECT_EQ(shop->GetComponent<Fields>()->target, okLabel);
    // Three layers meet on this component: Button's own file, Dialog's settings for its nested
    // Button, and the scene's override. The outer layer wins only for the fields it names, so
    // count comes from the scene while label keeps what Dialog gave it.
    auto* ok = shop->Find("Ok")->GetComponent<Fields>();
    EXPECT_EQ(ok->label, "OK");  // set by Dialog's instance of Button
    EXPECT_EQ(ok->count, 2);     // set by the scene's override
    EXPECT_EQ(ok->target, okLabel);
    EXPECT_EQ(ok->probe, okLabel->GetComponent<Probe>());
    // Both buttons come from the same prefab, yet this target is Cancel's own label and not Ok's,
    // so references are resolved per instance.
    EXPECT_EQ(shop->Find("Cancel")->GetComponent<Fields>()->target, cancelLabel);
    EXPECT_EQ(okLabel->tag, "Big");
    EXPECT_EQ(okLabel->GetComponent<Probe>()->id, "ok");
    EXPECT_EQ(okLabel->GetComponent<Probe>()->peer, ok);
    EXPECT_EQ(cancelLabel->GetComponent<Probe>()->id, "cancel");
    // Cancel still reads "button" although Ok reads "OK": what Dialog sets on one nested instance
    // does not reach its sibling.
    EXPECT_EQ(shop->Find("Cancel")->GetComponent<Fields>()->label, "button");
    // The second instance keeps the prefab's name; its override's reference resolves in the scene.
    GameObject* button = b.Find("Root/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetComponent<Fields>()->target, shop);
    // The scene replaced only target on this instance; probe was left alone and still points at
    // the instance's own Label.
    EXPECT_EQ(button->GetComponent<Fields>()->probe, button->Find("Label")->GetComponent<Probe>());
}

// Which file a message starts with depends on where the mistake is written. A bad override or
// prefab name is blamed on the scene, with the path of the instance; a mistake inside a prefab is
// blamed on the prefab's file.
TEST_F(SceneFileLoadTest, PrefabErrorsNameTheFileAndTheInstance) {
    struct Case {
        const char* root;
        const char* error;
    };
    // In the BadChild case the reference sits on Inner, one level below the prefab's root, so its
    // second ".." leaves the prefab. That is refused although the scene has objects further up
    // (Holder and Root), and the message ends with the place of the instance in the scene.
    const Case cases[] = {
        {R"({"name": "Root", "children": [{"prefab": "Missing"}]})",
         "test.json: Root: prefab \"prefabs/Missing\": cannot read scenefiles/prefabs/Missing.json"},
        {R"({"name": "Root", "children": [{"prefab": "../scenes/Town"}]})",
         "test.json: Root: invalid prefab name \"../scenes/Town\""},
        {R"({"prefab": "Loop"})", "scenefiles/prefabs/Loop.json: Loop: prefab \"prefabs/Loop\" contains itself"},
        {R"({"name": "Root", "children": [{"prefab": "Button", "overrides": {"Caption": {"active": false}}}]})",
         "test.json: Root/Button: overrides: \"Caption\" is no object of the instance"},
        {R"({"name": "Root", "children": [{"prefab": "Button", "overrides": {"Label": {"Fields": {"count": 1}}}}]})",
         "test.json: Root/Button/Label: there is no Fields to override"},
        {R"({"name": "Root", "children": [{"prefab": "Button", "Fields": {"count": "many"}}]})",
         "test.json: Root/Button: Fields.count: expected an integer, got \"many\""},
        {R"({"name": "Root", "children": [{"prefab": "Button", "Nope": {}}]})",
         "test.json: Root/Button: unknown key or component type \"Nope\""},
        {R"({"name": "Root", "children": [{"name": "Holder", "children": [{"prefab": "BadChild"}]}]})",
         "scenefiles/prefabs/BadChild.json: BadChild/Inner: Fields.target: path \"../../Outside\" climbs above the "
         "top of its tree (in the instance at Root/Holder/BadChild in test.json)"},
    };
    for (const Case& c : cases) {
        Built b = Build(OneRoot(c.root));
        EXPECT_FALSE(b.ok) << c.root;
        // Only a part of the message is looked for, so text before or after the expected words
        // does not fail a case.
        EXPECT_NE(b.error.find(c.error), std::string::npos) << b.error;
    }
}

TEST_F(SceneFileLoadTest, CheckingAllFilesReportsEachBrokenOne) {
    std::vector<std::string> errors = CheckSceneFiles();
    // The count rests on the test assets holding exactly two broken files, BadChild and Loop.
    // Another broken file put there for a new test has to be added here too. The ASSERT also
    // guards the two indexed reads below.
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means "starts with".
    EXPECT_EQ(errors[0].rfind("scenefiles/prefabs/BadChild.json: BadChild/Inner: Fields.target:", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("scenefiles/prefabs/Loop.json: Loop: prefab \"prefabs/Loop\" contains itself", 0), 0u)
        << errors[1];
}

TEST_F(SceneFileLoadTest, RunawayNestingIsAnErrorNotACrash) {
    // Builds 300 objects, each the only child of the one before, around an innermost empty object.
    // That is 301 levels against a limit of 256, and the closing "]}" pairs keep the JSON itself
    // well formed, so the nesting is the only thing to complain about.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += R"({"name": "L", "children": [)";
    deep += "{}";
    for (int i = 0; i < 300; ++i) deep += "]}";
    Built b = Build(OneRoot(deep));
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.error.find("children: objects nested deeper than 256 levels"), std::string::npos) << b.error;
}

TEST_F(SceneFileLoadTest, LoadSceneBuildsTheFileAndComponentsSeeTheirLifecycleInOrder) {
    HeadlessDriver driver;
    Scene* town = driver.LoadScene("Town");
    ASSERT_NE(town, nullptr);
    ASSERT_EQ(SceneManager::GetActiveScene(), town);
    GameObject* canvas = town->Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    GameObject* menu = town->Find("Canvas/Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->transform().anchoredPosition, (Vec2{0, 40}));
    EXPECT_EQ(canvas->GetComponent<Probe>()->peer, menu->GetComponent<Fields>());
    // Find returns switched-off objects as well, which is what lets the test look at this label at
    // all.
    EXPECT_FALSE(town->Find("Canvas/Go/Label")->activeSelf());
    // Every Awake sees its references already set; every Awake and OnEnable comes before any Start.
    const auto& log = Probe::log();
    // Gives the position of an entry's first occurrence, or log.size() when it is absent. An
    // absent entry would therefore sort as the latest one, which is why the checks against
    // log.size() come before the comparison of positions.
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    // Probe adds "+peer" only if peer was set by the time Awake ran, so finding this one entry
    // proves both the call and the resolved reference.
    ASSERT_LT(at("canvas.Awake+peer"), static_cast<long>(log.size())) << testing::PrintToString(log);
    ASSERT_LT(at("label.Awake+peer"), static_cast<long>(log.size()));
    ASSERT_LT(at("cancel.Awake+peer"), static_cast<long>(log.size()));
    EXPECT_LT(at("canvas.Awake+peer"), at("canvas.OnEnable"));
    // The starting values make an empty search harmless: without any Start the first one counts as
    // log.size(), without any OnEnable the last one as -1. Since a log without a Start would pass
    // the comparison, canvas.Start is looked for separately below.
    long firstStart = static_cast<long>(log.size());
    long lastEnable = -1;
    for (long i = 0; i < static_cast<long>(log.size()); ++i) {
        if (log[i].ends_with(".Start")) firstStart = std::min(firstStart, i);
        if (log[i].ends_with(".OnEnable")) lastEnable = i;
    }
    EXPECT_LT(lastEnable, firstStart);
    EXPECT_EQ(at("canvas.Start") < static_cast<long>(log.size()), true);
    // Menu's "Ok" label wakes; the label of "Go" was switched off by an override and stays asleep.
    EXPECT_EQ(std::count(log.begin(), log.end(), "label.Awake+peer"), 1);
}

TEST_F(SceneFileLoadTest, AFailedLoadReportsTheFile) {
    HeadlessDriver driver;
    std::vector<std::string> failed;
    // The handler writes to the local list, so it has to be removed again before that list goes
    // away.
    const auto id = SceneFileFailed().Add([&](const std::string& e) { failed.push_back(e); });
    // The call only queues the load; its error is read after the driver has stepped some frames.
    auto op = SceneManager::LoadScene("NoSuchScene");
    driver.Step(2);
    EXPECT_NE(op->error().find("scenefiles/scenes/NoSuchScene.json"), std::string::npos) << op->error();
    // Button.json does exist in that folder, so this load is refused for the form of the name and
    // not because nothing was found.
    auto bad = SceneManager::LoadScene("../prefabs/Button");
    driver.Step(2);
    EXPECT_NE(bad->error().find("invalid scene name"), std::string::npos) << bad->error();
    // A prefab loaded directly, outside any scene load, reports to the same event. This is the
    // third entry in the list.
    EXPECT_EQ(LoadPrefab("Loop"), nullptr);
    // Whoever runs the game hears of each one (the game stops on it).
    ASSERT_EQ(failed.size(), 3u) << testing::PrintToString(failed);
    EXPECT_EQ(failed[0], op->error());
    EXPECT_NE(failed[2].find("Loop.json"), std::string::npos) << failed[2];
    SceneFileFailed().Remove(id);
}

TEST_F(SceneFileLoadTest, EveryFailureOfTheJsonReaderNamesFileAndPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"roots\": [\n {\"name\": 1e999}]}", "test.json: line 2, column 15: number overflow"},
        {"{\"roots\": [\n {\"name\": \"\xff\"}]}", "test.json: line 2, column"},
        {"{\"roots\": [}", "test.json: line 1, column 12: syntax error"},
    };
    for (auto [text, want] : cases) {
        Built b = Build(text);
        EXPECT_FALSE(b.ok) << text;
        EXPECT_NE(b.error.find(want), std::string::npos) << b.error;
    }
}

TEST_F(SceneFileLoadTest, InstantiatedCopiesPointIntoThemselves) {
    HeadlessDriver driver;
    Scene* town = driver.LoadScene("Town");
    ASSERT_NE(town, nullptr);
    GameObject* go = town->Find("Canvas/Go");
    // Go's components refer to its own Label and back. Copying the pointers as they are would
    // leave the copy pointing at the original's Label, so references inside the copied tree have
    // to be moved over to the copy.
    GameObject* copy = GameObject::Instantiate(*go, town->Find("Canvas"));
    auto* f = copy->GetComponent<Fields>();
    EXPECT_EQ(f->target, copy->Find("Label"));
    EXPECT_EQ(f->probe, copy->Find("Label")->GetComponent<Probe>());
    EXPECT_EQ(copy->Find("Label")->GetComponent<Probe>()->peer, f);

    std::string error;
    GameObject* made = InstantiatePrefab("Button", town->Find("Canvas"), &error);
    ASSERT_NE(made, nullptr) << error;
    EXPECT_TRUE(made->activeInHierarchy());
    EXPECT_EQ(made->GetComponent<Fields>()->target, made->Find("Label"));
    // A prefab that can't be read gives a null pointer and fills in the error text; nothing is
    // thrown.
    EXPECT_EQ(InstantiatePrefab("Missing", nullptr, &error), nullptr);
    EXPECT_NE(error.find("Missing.json"), std::string::npos);
}

}  // namespace
