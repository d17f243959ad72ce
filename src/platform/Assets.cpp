/*
 * Settles the two asset roots and reads files as raw bytes. Each root is worked out by Pick the
 * first time it is needed and then kept, until a setter replaces it.
 */
#include "platform/Assets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include "slumride_paths.h"

namespace engine {

namespace {

// <prefix>/share/slumride/<what> for an executable in <prefix>/bin; empty when there is none.
std::filesystem::path Installed(const char* what) {
    // The error_code overloads turn a failed lookup into an empty path instead of an exception, so
    // Pick can go on to the build folder.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto dir = exe.parent_path().parent_path() / "share" / "slumride" / what;
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

std::filesystem::path Pick(const char* env, const char* installed, const char* built) {
    // A variable set to an empty string counts as unset. A non-empty one is taken without checking
    // that the folder exists.
    if (const char* e = std::getenv(env); e && *e) return std::filesystem::path(e);
    if (auto p = Installed(installed); !p.empty()) return p;
    return std::filesystem::path(built);
}

std::filesystem::path& Root() {
    // Evaluated once, so changing the environment after the first use has no effect.
    static std::filesystem::path root = Pick("SLUMRIDE_ASSETS", "assets", SLUMRIDE_ASSET_DIR);
    return root;
}

std::filesystem::path& Baked() {
    static std::filesystem::path root = Pick("SLUMRIDE_BAKED", "baked", SLUMRIDE_BAKED_DIR);
    return root;
}

}  // namespace

const std::filesystem::path& AssetRoot() {
    return Root();
}
void SetAssetRoot(std::filesystem::path root) {
    Root() = std::move(root);
}

const std::filesystem::path& BakedRoot() {
    return Baked();
}
void SetBakedRoot(std::filesystem::path root) {
    Baked() = std::move(root);
}

std::filesystem::path AssetPath(std::string_view relative) {
    // Going through u8string makes the path read the bytes as UTF-8, which matters for names
    // outside ASCII.
    return Root() / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
}

std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    // An empty file gives an empty string, which callers can tell from none, the result when
    // opening fails.
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> ReadAssetText(std::string_view relative, std::string* error) {
    return ReadFileText(AssetPath(relative), error);
}

}  // namespace engine
