/*
 * Walks the dynamic linker's list of loaded objects and collects each distinct base file name,
 * keeping the order of first appearance.
 */
#include "platform/LoadedLibraries.h"

#include <link.h>

#include <algorithm>
#include <filesystem>

namespace engine {

std::vector<std::string> LoadedLibraries() {
    std::vector<std::string> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& list = *static_cast<std::vector<std::string>*>(data);
            if (!info->dlpi_name || !*info->dlpi_name) return 0;  // the program itself
            std::string name = std::filesystem::path(info->dlpi_name).filename().string();
            if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
            // Zero keeps dl_iterate_phdr going; a nonzero result would end the walk early.
            return 0;
        },
        &out);
    return out;
}

}  // namespace engine
