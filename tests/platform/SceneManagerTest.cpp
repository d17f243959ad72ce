/*
 * Tests the order and timing of scene loading and unloading without any scene files. The fixture
 * installs a builder that makes one root object per scene, and a listener that notes the scenes
 * reported as loaded. Loads are requested through SceneManager and move forward only as the driver
 * steps frames, so each test requests, steps, and then looks at the operation and the list of
 * scenes.
 */
#include <gtest/gtest.h>

#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"

using namespace engine;

namespace {
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scene "Town" gets the single root "TownRoot", a name the tests look up. "Broken" is the
        // one name that fails, with a text the error check looks for.
        SceneManager::SetBuilder([](Scene& s, std::string_view name, std::string& error) {
            if (name == "Broken") {
                error = "Broken.json: root: bad";
                return false;
            }
            s.AddRoot(GameObject::CreateDetached(std::string(name) + "Root"));
            return true;
        });
        SceneManager::sceneLoaded().Add([this](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
    }
    // The listener captured this fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { SceneManager::sceneLoaded().Clear(); }
    HeadlessDriver driver;
    std::vector<std::string> loaded;
};
}  // namespace

TEST_F(SceneManagerTest, AsyncLoadHeldBackUntilActivationAllowed) {
    driver.LoadScene("Title");
    // Additive keeps Title loaded beside Town. The flag is cleared before the first step, so the
    // load can't finish in between.
    auto op = SceneManager::LoadSceneAsync("Town", LoadSceneMode::Additive);
    op->allowSceneActivation = false;
    driver.Step(5);
    EXPECT_FALSE(op->isDone());
    // A load held back stops at 0.9. Its scene is already built and reachable through the
    // operation, but its objects are not active and sceneLoaded has not been raised.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    GameObject* townRoot = op->scene()->Find("TownRoot");
    ASSERT_NE(townRoot, nullptr);
    EXPECT_FALSE(townRoot->activeInHierarchy());  // built, not live
    EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
    op->allowSceneActivation = true;
    driver.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(townRoot->activeInHierarchy());
    EXPECT_EQ(loaded, (std::vector<std::string>{"Title", "Town"}));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Title");  // additive keeps the active scene
    // Town is made active before Title, the active scene until now, is unloaded.
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Town")));

    auto un = SceneManager::UnloadSceneAsync("Title");
    driver.Step();
    EXPECT_TRUE(un->isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(HeadlessDriver::Find("TitleRoot"), nullptr);
}

TEST_F(SceneManagerTest, LoadsWaitBehindAHeldLoadAndErrorsAreReported) {
    auto held = SceneManager::LoadSceneAsync("A");
    held->allowSceneActivation = false;
    auto next = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
    // B isn't held itself, but loads run in the order requested, so it can't pass A however many
    // frames go by.
    driver.Step(3);
    EXPECT_FALSE(next->isDone());
    held->allowSceneActivation = true;
    driver.Step(3);
    EXPECT_TRUE(held->isDone());
    EXPECT_TRUE(next->isDone());

    auto bad = SceneManager::LoadScene("Broken");
    driver.Step();
    EXPECT_TRUE(bad->isDone());
    EXPECT_EQ(bad->scene(), nullptr);
    EXPECT_NE(bad->error().find("Broken.json"), std::string::npos);
    // This load wasn't additive, so success would have replaced the scenes present. A is still
    // there because the builder failed first.
    EXPECT_NE(SceneManager::GetSceneByName("A"), nullptr);  // a failed load unloads nothing
}

TEST_F(SceneManagerTest, UnloadingAScenePassedByPointerUnloadsThatOneOfTwoWithItsName) {
    // A picture book opened over the town while another copy is still on its way out shares its name.
    driver.LoadScene("Town");
    auto first = SceneManager::LoadSceneAsync("Book", LoadSceneMode::Additive);
    auto second = SceneManager::LoadSceneAsync("Book", LoadSceneMode::Additive);
    driver.Step(3);
    ASSERT_TRUE(first->isDone() && second->isDone());
    Scene* older = first->scene();
    Scene* newer = second->scene();
    ASSERT_NE(older, newer);
    // Two scenes are called Book, so a name could not say which one is meant; the pointer can.
    SceneManager::UnloadSceneAsync(newer);
    driver.Step(1);
    int books = 0;
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* s = SceneManager::GetSceneAt(i);
        EXPECT_NE(s->handle(), 0);
        if (s->name() == "Book") {
            ++books;
            // After unloading, newer may no longer be used, so the survivor is checked by
            // comparing it with older.
            EXPECT_EQ(s, older);
        }
    }
    EXPECT_EQ(books, 1);
}
