/*
 * Checks for the scene's JSON file on every call and falls back to "Gallery".
 */
#include "scenes/SceneNames.h"

#include <filesystem>

#include "platform/Assets.h"

std::string SceneOrStandIn(std::string_view scene) {
    const std::string name(scene);
    return std::filesystem::exists(engine::AssetPath("scenes/" + name + ".json")) ? name : "Gallery";
}
