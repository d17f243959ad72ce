/*
 * Covers the general helpers of the game: object paths, shuffled index arrays, memory reports,
 * model names and titles, scene reloading, log formatting and the performance switch. Several of
 * these work on global state, namely the random source, the scene builder, the log sink and the
 * performance mode. Tests that replace a callback there put the old one back or clear it before
 * the locals it captured go away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/BrinwickDebug.h"
#include "app/BrinwickUtil.h"
#include "app/Debug.h"
#include "app/Tuning.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"

using engine::GameObject;

TEST(BrinwickUtil, HierarchyPathRunsFromTheTopmostObjectDown) {
    engine::HeadlessDriver driver;
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* menu = GameObject::Create("Menu", canvas);
    GameObject* button = GameObject::Create("Button", menu);
    EXPECT_EQ(Brinwick::Util::GetHierarchyPath(button), "Canvas/Menu/Button");
    EXPECT_EQ(Brinwick::Util::GetHierarchyPath(canvas), "Canvas");
    EXPECT_EQ(Brinwick::Util::GetHierarchyPath(nullptr), "");
}

TEST(BrinwickUtil, RandomArrayIsAPermutationDrawnFromTheEngineSource) {
    engine::HeadlessDriver driver;
    // Zero and negative counts give an empty array, not an error.
    EXPECT_TRUE(Brinwick::Util::RandomArray(0).empty());
    EXPECT_TRUE(Brinwick::Util::RandomArray(-3).empty());
    auto five = Brinwick::Util::RandomArray(5);
    auto sorted = five;
    std::sort(sorted.begin(), sorted.end());
    // Sorting the result must give 0 to 4 once each, which proves a permutation without relying on
    // a particular order.
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));

    // Seeded alike, drawn alike; and a long one is not left in order.
    engine::Random().Seed(42);
    const auto a = Brinwick::Util::RandomArray(50);
    engine::Random().Seed(42);
    EXPECT_EQ(Brinwick::Util::RandomArray(50), a);
    // The seed is fixed, so this outcome is the same on each run and cannot fail by chance.
    EXPECT_FALSE(std::is_sorted(a.begin(), a.end()));
}

TEST(BrinwickUtil, UsedMemoryCountsWholeKibibytesAndOneDecimal) {
    struct Case {
        std::uint64_t allocated, reserved;
        const char* text;
    };
    // Bytes are first cut to whole KiB, then divided by 1024 and rounded to one decimal.
    // 87,347,200 bytes are 85,300 KiB, or 83.30 MB. 83 MB and 256 KiB is 83.25, which goes up to
    // 83.3, while one KiB less gives 83.2. One byte short of a MiB counts as 1,023 KiB and still
    // prints 1.0.
    for (const Case& c : {
             Case{87'347'200, 134'217'728, "83.3MB/128.0MB"},
             Case{0, 1023, "0.0MB/0.0MB"},  // below one KiB counts as nothing
             Case{(83 * 1024 + 256) * 1024ull, (83 * 1024 + 255) * 1024ull, "83.3MB/83.2MB"},  // halves go up
             Case{1024 * 1024 - 1, 1024 * 1024, "1.0MB/1.0MB"},
         })
        EXPECT_EQ(Brinwick::Util::UsedMemory(c.allocated, c.reserved), c.text) << c.text;

    // The process's own figures: something is in use, and the report has the shape of the rows.
    std::vector<char> ballast(8 << 20, 1);
    const auto m = Brinwick::Util::ReadProcessMemory();
    // The ballast alone fills 8 MiB, so a reserved figure above 1 MiB holds whatever else the
    // process uses.
    EXPECT_GT(m.reserved, 1u << 20);
    EXPECT_LE(m.allocated, m.reserved);
    const std::string used = Brinwick::Util::UsedMemory();
    EXPECT_NE(used.find("MB/"), std::string::npos);
    EXPECT_TRUE(used.ends_with("MB"));
    // Reading an element keeps the ballast in use until after the measurement.
    EXPECT_EQ(ballast[100], 1);
}

TEST(BrinwickUtil, DeviceModelNamesComeFromTheTableElseTheIdentifier) {
    EXPECT_EQ(Brinwick::Util::DeviceModel2Name("iPhone1,1"), "iPhone");
    EXPECT_EQ(Brinwick::Util::DeviceModel2Name("iPhone10,3"), "iPhone X");
    EXPECT_EQ(Brinwick::Util::DeviceModel2Name("iPhone12,8"), "iPhone SE (2nd generation)");
    EXPECT_EQ(Brinwick::Util::DeviceModel2Name("iPhone14,3"), "iPhone 13 Pro Max");
    // This identifier has no row in the table, so it comes back unchanged.
    EXPECT_EQ(Brinwick::Util::DeviceModel2Name("iPhone14,5"), "iPhone14,5");
    EXPECT_EQ(Brinwick::Util::DeviceModel2Name("x86_64"), "x86_64");
    EXPECT_EQ(Brinwick::Util::GetPlayerPrefsRawData(), "");
}

TEST(BrinwickUtil, TitlesOfLabelledMembersElseTheirName) {
    EXPECT_EQ(Brinwick::Util::GetTitle("BrinwickSettings.BGM"), "BGM ON/OFF");
    EXPECT_EQ(Brinwick::Util::GetTitle("ItemData.Has"), "所持アイテム");
    // A member without a label falls back to the part after the dot. A text with no dot comes back
    // whole.
    EXPECT_EQ(Brinwick::Util::GetTitle("PlayerData.Deru"), "Deru");
    EXPECT_EQ(Brinwick::Util::GetTitle("Deru"), "Deru");
}

TEST(BrinwickUtil, ReloadSceneLoadsTheActiveSceneAgain) {
    engine::HeadlessDriver driver;
    int built = 0;
    // The builder names its root after the scene, so the lookup below also proves which scene was
    // asked for. The object is created detached because AddRoot places it in the scene.
    engine::SceneManager::SetBuilder([&](engine::Scene& s, std::string_view name, std::string&) {
        ++built;
        s.AddRoot(GameObject::CreateDetached(std::string(name) + "Root"));
        return true;
    });
    driver.LoadScene("スラム");
    GameObject* first = driver.Find("スラムRoot");
    ASSERT_NE(first, nullptr);
    // The reloaded scene has a root with the same name, so a lookup by name could not tell the two
    // apart. The weak handle shows that the first object really died, without touching its memory.
    const engine::Weak firstLife = first->weak();
    Brinwick::Util::ReloadScene();
    driver.Step(2);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "スラム");
    EXPECT_FALSE(firstLife.Alive());
    EXPECT_NE(driver.Find("スラムRoot"), nullptr);
    // The builder captures built by reference and is held globally, so it has to go before this
    // test returns.
    engine::SceneManager::SetBuilder(nullptr);
}

TEST(GameDebug, FormatsLikeTheEngineAndLogsThroughItsSwitch) {
    // Indices may come in any order. {2} has no argument, {x} is no index and the last brace is
    // not closed, so these stay in the text as they are.
    EXPECT_EQ(Debug::Format("{1} of {0}, {2}{x}{", {"a", "b"}), "b of a, {2}{x}{");
    std::vector<std::string> lines;
    // The sink captures lines by reference. The previous sink is kept and put back before the
    // lines are compared.
    auto old = engine::SetLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    engine::HeadlessDriver driver;
    GameObject* button = GameObject::Create("Button", GameObject::Create("Menu"));
    Debug::LogErrorFormat("Talker.SetShopAction : action {0} is not defined. ({1})", "踊る", 3);
    // An object passed along with the message adds its hierarchy path in brackets.
    Debug::LogWarning("late", button);
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(lines, (std::vector<std::string>{"Talker.SetShopAction : action 踊る is not defined. (3)",
                                               "late (Menu/Button)"}));
    // The developer-menu hooks are inert.
    int skips = 0;
    // Neither CloseMenu nor ResetData may raise this event. The handler captures a local, so it is
    // cleared at the end.
    Brinwick::Debug::OnTapSkipButton.Add([&] { ++skips; });
    Brinwick::Debug::CloseMenu(true);
    Brinwick::Debug::ResetData();
    EXPECT_EQ(skips, 0);
    Brinwick::Debug::OnTapSkipButton.Clear();
}

TEST(Tuning, TheLastTuningAppliesTheModeToItsObjects) {
    engine::HeadlessDriver driver;
    // The mode is static and outlives the objects of a test, so it is set explicitly at the start.
    Tuning::SethighPerformance(false);
    GameObject* root = GameObject::Create("Root");
    GameObject* fancy = GameObject::Create("Fancy", root);
    GameObject* plain = GameObject::Create("Plain", root);
    auto* t = root->AddComponent<Tuning>();
    t->_highPerformanceObject = {fancy};
    t->_lowPerformanceObject = {plain};
    // The lists were filled after the component was added, so the mode has to be applied once more
    // by hand.
    t->Change();
    EXPECT_EQ(Tuning::Instance(), t);
    EXPECT_FALSE(fancy->activeSelf());
    EXPECT_TRUE(plain->activeSelf());

    // The setter reaches the objects through the current instance, with no call to Change here.
    Tuning::SethighPerformance(true);
    EXPECT_TRUE(fancy->activeSelf());
    EXPECT_FALSE(plain->activeSelf());

    // A copy is the new instance and applies the mode to its own objects on creation.
    GameObject* copy = GameObject::Instantiate(*root);
    auto* t2 = copy->GetComponent<Tuning>();
    EXPECT_EQ(Tuning::Instance(), t2);
    // References inside the copied hierarchy are redirected: the list of the copy names its own
    // Fancy, not the one under root.
    EXPECT_EQ(t2->_highPerformanceObject[0], copy->Find("Fancy"));
    EXPECT_TRUE(copy->Find("Fancy")->activeSelf());
    EXPECT_FALSE(copy->Find("Plain")->activeSelf());

    GameObject::Destroy(copy);
    driver.Step();
    // Destruction takes effect in the step. The older component on root still exists but does not
    // become the instance again, so the next change of mode has no objects to act on.
    EXPECT_EQ(Tuning::Instance(), nullptr);
    Tuning::SethighPerformance(false);
    EXPECT_TRUE(fancy->activeSelf());  // no instance: only stored
}

TEST(Tuning, ComesFromASceneFileWithItsObjectLists) {
    engine::HeadlessDriver driver;
    engine::RegisterEngineComponents();
    // The type has to be registered before the scene text is built, since the text refers to the
    // component by name.
    Tuning::Register();
    Tuning::SethighPerformance(false);
    engine::SceneManager::SetBuilder([](engine::Scene& s, std::string_view, std::string& error) {
        std::vector<std::unique_ptr<GameObject>> roots;
        if (!engine::BuildSceneFromText(R"({"roots": [{"name": "Town", "components": [{"type": "Tuning",
            "_highPerformanceObject": ["Rain"], "_lowPerformanceObject": ["StillRain", "Fog"]}],
            "children": [{"name": "Rain"}, {"name": "StillRain", "active": false}, {"name": "Fog"}]}]})",
                                        "town.json", roots, error))
            return false;
        for (auto& r : roots) s.AddRoot(std::move(r));
        return true;
    });
    driver.LoadScene("スラム");
    engine::SceneManager::SetBuilder(nullptr);
    GameObject* town = driver.Find("Town");
    ASSERT_NE(town, nullptr);
    // Nothing here calls Change, so loading itself must resolve the names to the children and
    // apply the low mode. StillRain shows this best: it is inactive in the text and active
    // afterwards.
    EXPECT_FALSE(town->Find("Rain")->activeSelf());
    EXPECT_TRUE(town->Find("StillRain")->activeSelf());
    EXPECT_TRUE(town->Find("Fog")->activeSelf());
}
