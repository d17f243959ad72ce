#pragma once
// Where the game's assets live and how to read one. The root is the source tree's assets/ in a
// developer build; the environment variable SLUMRIDE_ASSETS or SetAssetRoot (tests, installs) moves it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

const std::filesystem::path& AssetRoot();
void SetAssetRoot(std::filesystem::path root);
std::filesystem::path AssetPath(std::string_view relative);

// The whole file as bytes; none with `error` set ("assets/anim/x.json: cannot open: No such file") otherwise.
std::optional<std::string> ReadAssetText(std::string_view relative, std::string* error = nullptr);
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
