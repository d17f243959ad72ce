#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"

// Every scene and prefab the game ships builds with the game's registered components.
TEST(ShippedScenesTest, EverySceneAndPrefabBuilds) {
    engine::HeadlessDriver driver;
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    std::vector<std::string> errors = engine::CheckSceneFiles();
    for (const auto& e : errors) ADD_FAILURE() << e;
}
