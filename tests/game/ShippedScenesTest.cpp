#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "slumride_test_paths.h"

// Every scene and prefab the game ships builds with the game's registered components.
TEST(ShippedScenesTest, EverySceneAndPrefabBuilds) {
    engine::HeadlessDriver driver;
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    std::vector<std::string> errors = engine::CheckSceneFiles();
    for (const auto& e : errors) ADD_FAILURE() << e;
}

// docs/scene-enums.md is what the registry says; a new enum field or member shows up as a difference.
TEST(ShippedScenesTest, TheEnumerationPageMatchesTheRegistry) {
    engine::HeadlessDriver driver;
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    const std::string page = engine::SceneFileEnumPage();
    std::ifstream in(std::string(SLUMRIDE_TEST_DIR) + "/../docs/scene-enums.md", std::ios::binary);
    const std::string checkedIn{std::istreambuf_iterator<char>(in), {}};
    if (checkedIn != page) {
        const std::string fresh = std::string(SLUMRIDE_BINARY_DIR) + "/scene-enums.md";
        std::ofstream(fresh, std::ios::binary) << page;
        ADD_FAILURE() << "docs/scene-enums.md is out of date: cp " << fresh << " docs/scene-enums.md";
    }
    EXPECT_NE(page.find("| `TextAnchor` |"), std::string::npos) << page;
}
