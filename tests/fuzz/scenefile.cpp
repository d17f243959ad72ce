// Scene files and prefabs: built from JSON text with every component the game registers.
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game_registry.h"
#include "platform/Object.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        FuzzEngine();
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        return true;
    }();
    (void)registered;
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    std::string error;
    (void)engine::BuildSceneFromText(FuzzText(data, size), "fuzz.json", roots, error);
    return 0;
}
