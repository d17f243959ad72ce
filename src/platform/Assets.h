#pragma once
// Where the game's assets live and how to read one. Two roots: the assets (definitions, scenes,
// master data, configuration) and the baked assets (atlases and sound files the build makes).
// Found, in this order: the environment (SLUMRIDE_ASSETS, SLUMRIDE_BAKED), an installed tree beside
// the executable (<prefix>/bin/slumride with <prefix>/share/slumride/assets and .../baked), then the
// source and build folders of a developer build. SetAssetRoot / SetBakedRoot move them (tests).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

const std::filesystem::path& AssetRoot();
void SetAssetRoot(std::filesystem::path root);
std::filesystem::path AssetPath(std::string_view relative);

const std::filesystem::path& BakedRoot();
void SetBakedRoot(std::filesystem::path root);

// The whole file as bytes; none with `error` set ("assets/anim/x.json: cannot open: No such file") otherwise.
std::optional<std::string> ReadAssetText(std::string_view relative, std::string* error = nullptr);
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
