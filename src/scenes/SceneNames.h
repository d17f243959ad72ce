#pragma once
// Scenes the story names that may not exist yet in a build: the story goes on into its stand-in.
#include <string>
#include <string_view>

// `scene` when its scene file exists, else the gallery (the stand-in the game started on before).
std::string SceneOrStandIn(std::string_view scene);
