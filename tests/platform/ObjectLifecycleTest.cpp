/*
 * Runs small object trees through a headless driver and checks when components hear of their life:
 * waking, starting, updating, disabling and destruction. Recorder components write each callback
 * to a shared log, and the tests compare that log with the exact expected order, clearing it
 * before the step of interest. Frames advance only when a test calls Step, so what happens at once
 * can be told from what waits for a frame. Further tests cover lookups, messages, cloning, scene
 * changes and rectangle layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"

using namespace engine;

namespace {

// Global so that callbacks of different components land in one sequence; the order between objects
// is part of what is tested. It outlives a test, so the fixture clears it.
std::vector<std::string> g_log;

// Logs its callbacks as "tag:callback". Updates are counted instead of logged, so the number of
// frames stepped does not disturb the log comparisons.
struct Recorder : ComponentT<Recorder> {
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    GameObject* ref = nullptr;
    int updates = 0;
    void Note(const std::string& what) { g_log.push_back(tag + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // An argument holding an object adds its name, as in "leaf:OnClick(Leaf)"; otherwise the
    // message name stands alone.
    void OnMessage(std::string_view m, const MessageArg& arg) override {
        if (auto* g = std::get_if<GameObject*>(&arg)) Note(std::string(m) + "(" + (*g)->name() + ")");
        else Note(std::string(m));
    }
    // Runs on the copy, whose ref still points where the original's did. Map turns a pointer into
    // the copied tree's counterpart and leaves pointers to other objects alone.
    void OnCloned(const CloneMap& map) override { ref = map.Map(ref); }
};

Recorder* AddRecorder(GameObject* g, std::string tag) {
    return g->AddComponent<Recorder>(std::move(tag));
}

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    HeadlessDriver driver;
};

}  // namespace

TEST_F(ObjectTest, LifecycleOrderAcrossFramesAndDestruction) {
    GameObject* root = GameObject::Create("Root");
    auto* r = AddRecorder(root, "a");
    // Awake and OnEnable run inside AddComponent on an active object; Start waits for the first
    // Step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    driver.Step();
    EXPECT_EQ(g_log.back(), "a:Start");
    EXPECT_EQ(r->updates, 1);

    // A component added during a frame starts on the next one.
    struct Adder : ComponentT<Adder> {
        // Without this flag a further Recorder would be added on each frame.
        bool done = false;
        void Update() override {
            if (!done) AddRecorder(&gameObject(), "b"), done = true;
        }
    };
    root->AddComponent<Adder>();
    driver.Step();  // Adder starts and adds b
    Recorder* b = root->GetComponents<Recorder>()[1];
    EXPECT_EQ(b->updates, 0);
    driver.Step();
    EXPECT_EQ(b->updates, 1);

    g_log.clear();
    root->SetActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:OnDisable", "b:OnDisable"}));
    int before = r->updates;
    driver.Step();
    EXPECT_EQ(r->updates, before);
    // Reactivated so that destroying the object has an OnDisable to send.
    root->SetActive(true);
    g_log.clear();
    GameObject::Destroy(root);
    EXPECT_TRUE(g_log.empty());  // destruction waits for the end of the frame
    EXPECT_NE(SceneManager::GetActiveScene()->Find("Root"), nullptr);
    driver.Step();
    // Both components are disabled before either is destroyed, so OnDisable can still count on its
    // siblings.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->Find("Root"), nullptr);
}

TEST_F(ObjectTest, InactiveObjectsWakeOnFirstActivation) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root);
    child->SetActive(false);
    AddRecorder(child, "c");
    EXPECT_TRUE(g_log.empty());
    root->SetActive(false);
    // The child's own flag is now true, but it wakes only once its parents are active as well.
    child->SetActive(true);
    EXPECT_TRUE(g_log.empty());  // parent still inactive
    root->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(ObjectTest, FindByPathAndLookups) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root);
    GameObject* b = GameObject::Create("B", a);
    b->SetActive(false);
    AddRecorder(b, "b");
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(root->Find("A/X"), nullptr);
    EXPECT_EQ(root->Find(""), root);
    // A path given to the scene begins with the root's name, while GameObject::Find takes one
    // relative to the object itself, where an empty path means that object.
    EXPECT_EQ(SceneManager::GetActiveScene()->Find("Root/A/B"), b);
    EXPECT_EQ(root->FindDeep("B"), b);
    // The defaults differ: FindDeep includes inactive objects unless told not to,
    // GetComponentInChildren skips them unless told to include them.
    EXPECT_EQ(root->FindDeep("B", false), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(b->Path(), "Root/A/B");
    EXPECT_EQ(b->GetComponentInParent<Recorder>(true), b->GetComponent<Recorder>());
}

TEST_F(ObjectTest, MessagesTravelUpToActiveObjects) {
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root);
    GameObject* leaf = GameObject::Create("Leaf", mid);
    AddRecorder(root, "root");
    AddRecorder(mid, "mid");
    AddRecorder(leaf, "leaf");
    g_log.clear();
    // The leaf is passed as the argument, so the receivers further up still log which object was
    // clicked.
    leaf->SendMessageUpwards("OnClick", leaf);
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaf:OnClick(Leaf)", "mid:OnClick(Leaf)", "root:OnClick(Leaf)"}));
    g_log.clear();
    GameObject::Create("Lonely")->SendMessageUpwards("Nobody");  // no receiver is fine
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ObjectTest, InstantiateCopiesDeepAndRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("Outside");
    auto prefab = GameObject::CreateDetached("Prefab");
    auto* inner = prefab->AddChild(GameObject::CreateDetached("Inner"));
    auto* r = AddRecorder(prefab.get(), "p");
    // One reference points inside the tree to be copied, the other outside it, to cover both
    // results of the remapping.
    r->ref = inner;
    auto* r2 = AddRecorder(inner, "q");
    r2->ref = outside;
    prefab->transform().anchoredPosition = {10, 20};
    EXPECT_TRUE(g_log.empty());  // detached trees stay silent

    GameObject* copy = GameObject::Instantiate(*prefab, outside);
    // The copy wakes object by object, parent first: p has its Awake and OnEnable before q gets
    // its Awake.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:Awake", "p:OnEnable", "q:Awake", "q:OnEnable"}));
    EXPECT_EQ(copy->parent(), outside);
    EXPECT_EQ(copy->transform().anchoredPosition, (Vec2{10, 20}));
    auto* cr = copy->GetComponent<Recorder>();
    EXPECT_NE(cr, r);
    EXPECT_EQ(cr->ref, copy->Find("Inner"));                          // inside: remapped
    EXPECT_EQ(copy->Find("Inner")->GetComponent<Recorder>()->ref, outside);  // outside: kept
}

TEST_F(ObjectTest, PersistentSceneSurvivesSingleLoad) {
    // Builds each scene with one root named after it, such as "FirstRoot", so the checks can tell
    // which scene is still loaded.
    SceneManager::SetBuilder([](Scene& s, std::string_view name, std::string&) {
        s.AddRoot(GameObject::CreateDetached(std::string(name) + "Root"));
        return true;
    });
    driver.LoadScene("First");
    GameObject* keep = GameObject::Create("Keep");
    GameObject::DontDestroyOnLoad(keep);
    // Created like Keep but not marked to persist, so it has to go with the first scene.
    GameObject::Create("Lose");
    driver.LoadScene("Second");
    EXPECT_NE(HeadlessDriver::Find("Keep"), nullptr);
    EXPECT_EQ(HeadlessDriver::Find("Lose"), nullptr);
    EXPECT_EQ(HeadlessDriver::Find("FirstRoot"), nullptr);
    EXPECT_NE(HeadlessDriver::Find("SecondRoot"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
}

TEST_F(ObjectTest, RectTransformAnchorsAndWorldRect) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->transform().sizeDelta = {1920, 1080};
    GameObject* panel = GameObject::Create("Panel", canvas);
    auto& t = panel->transform();
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {-20, -20};  // stretched with a 10 px margin
    // The anchors span the whole parent, so the size is the parent's plus sizeDelta: 1920 - 20 =
    // 1900 and 1080 - 20 = 1060.
    EXPECT_EQ(t.size(), (Vec2{1900, 1060}));
    GameObject* corner = GameObject::Create("Corner", panel);
    auto& c = corner->transform();
    c.anchorMin = c.anchorMax = {1, 1};
    c.pivot = {1, 1};
    c.sizeDelta = {100, 50};
    c.anchoredPosition = {0, 0};
    Rect w = c.worldRect();
    // The panel is centred on the origin, so its upper right corner is at (1900 / 2, 1060 / 2) =
    // (950, 530). Anchor and pivot at (1, 1) put the child's own upper right corner there, and x
    // and y name its lower left: 850 and 480.
    EXPECT_FLOAT_EQ(w.x, 950 - 100);
    EXPECT_FLOAT_EQ(w.y, 530 - 50);
    canvas->transform().localScale = {0.5f, 0.5f, 1};
    // The canvas scale reaches the grandchild: 100 * 0.5 = 50.
    EXPECT_FLOAT_EQ(c.worldRect().width, 50);
    // Sets a world position beneath the scaled canvas, so it has to be converted to local
    // coordinates; the tolerance allows for float rounding.
    c.SetPosition({0, 0, 0});
    EXPECT_NEAR(c.position().x, 0, 1e-3);
}
