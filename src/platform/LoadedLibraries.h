#pragma once
// The shared libraries the running program has loaded, as file names ("libSDL2-2.0.so.0"), in load
// order. The credits are made from this list, so they name what the executable really links.
#include <string>
#include <vector>

namespace engine {

std::vector<std::string> LoadedLibraries();

}  // namespace engine
