#pragma once
// Small helpers shared by the whole program: object paths, random permutations, the version text, the
// memory report of the analytics rows, the raw preferences text and iPhone model names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace Brinwick::Util {

// The title label of a labelled member ("BrinwickSettings.BGM"), else the member's own name (the part
// after the class).
std::string GetTitle(std::string_view member);

// The names of the object and its parents from the topmost down, joined with "/"; empty for none.
std::string GetHierarchyPath(const engine::GameObject* object);
// Loads the active scene again by its name.
void ReloadScene();
// 0 .. count-1 in random order (each number sorted by its own random key from the engine's source).
std::vector<int> RandomArray(int count);
// The release version of the configuration.
std::string AppVersion();

// "<allocated>MB/<reserved>MB" of this process, one decimal each, counted in whole KiB first.
std::string UsedMemory();
std::string UsedMemory(std::uint64_t allocatedBytes, std::uint64_t reservedBytes);
struct ProcessMemory {
    std::uint64_t allocated = 0;  // heap in use
    std::uint64_t reserved = 0;   // heap the allocator holds from the system
};
ProcessMemory ReadProcessMemory();

// The raw text of the phone's preferences file; the desktop build keeps its preferences elsewhere
// (an SQLite store) and answers empty.
std::string GetPlayerPrefsRawData();

// The marketing name of an iPhone model identifier ("iPhone12,8" → "iPhone SE (2nd generation)"), or
// the identifier itself when the table does not know it.
std::string DeviceModel2Name(std::string_view model);

}  // namespace Brinwick::Util
