#include "platform/Assets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include "slumride_paths.h"

namespace engine {

namespace {
std::filesystem::path& Root() {
    static std::filesystem::path root = [] {
        if (const char* env = std::getenv("SLUMRIDE_ASSETS"); env && *env) return std::filesystem::path(env);
        return std::filesystem::path(SLUMRIDE_ASSET_DIR);
    }();
    return root;
}
}  // namespace

const std::filesystem::path& AssetRoot() {
    return Root();
}
void SetAssetRoot(std::filesystem::path root) {
    Root() = std::move(root);
}

std::filesystem::path AssetPath(std::string_view relative) {
    return Root() / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
}

std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> ReadAssetText(std::string_view relative, std::string* error) {
    return ReadFileText(AssetPath(relative), error);
}

}  // namespace engine
