/*
 * Gathers helpers that mostly stand alone and draw on the label registry, the scene objects, the
 * configuration and the engine's random source. The memory report is the one chain:
 * ReadProcessMemory collects byte counts, and UsedMemory formats them through Mebibytes.
 */
#include "app/BrinwickUtil.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>

#include "app/AppConfig.h"
#include "app/BrinwickAttributes.h"
#include "platform/Object.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace Brinwick::Util {

// Falls back to the text after the last dot: "BrinwickSettings.言語" has no Title label and gives
// "言語". A name without a dot is returned whole.
std::string GetTitle(std::string_view member) {
    if (const TypeInfo* info = Attributes::Find(member))
        for (const Attribute& a : info->attributes)
            if (a.type == AttributeType::Title) return a.value;
    const std::size_t dot = member.rfind('.');
    return std::string(dot == std::string_view::npos ? member : member.substr(dot + 1));
}

std::string GetHierarchyPath(const engine::GameObject* object) {
    std::vector<const std::string*> names;
    // The walk goes from the object up to its root, so the names are joined in reverse below.
    for (const engine::GameObject* g = object; g; g = g->parent()) names.push_back(&g->name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

void ReloadScene() {
    if (engine::Scene* active = engine::SceneManager::GetActiveScene())
        engine::SceneManager::LoadScene(std::string(active->name()));
}

std::vector<int> RandomArray(int count) {
    if (count <= 0) return {};
    std::vector<double> keys(count);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (auto& k : keys) k = unit(engine::Random().Generator());
    std::vector<int> out(count);
    std::iota(out.begin(), out.end(), 0);
    // Sorts the indices by their keys: keys 0.7, 0.1, 0.4 give 1, 2, 0. Equal keys keep ascending
    // index order, so the result depends on the drawn keys alone.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return out;
}

std::string AppVersion() { return AppConfig::Data().releaseInfo.APP_VERSION; }

namespace {

// Whole KiB to MiB with one decimal, halves rounded up.
std::string Mebibytes(std::uint64_t bytes) {
    const std::uint64_t kib = bytes / 1024;
    // Adding 512, half the divisor, rounds to the nearest tenth: 1300000 bytes are 1269 KiB,
    // (12690 + 512) / 1024 is 12, shown as "1.2MB".
    const std::uint64_t tenths = (kib * 10 + 512) / 1024;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "MB";
}

std::uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    // The second field counts resident pages, not bytes, hence the factor below. An unreadable
    // file counts as 0.
    if (!(statm >> size >> resident)) return 0;
    return resident * 4096;
}

}  // namespace

ProcessMemory ReadProcessMemory() {
    ProcessMemory m;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // Blocks mapped directly from the system lie outside the arena figures, so hblkhd is added to
    // both sums.
    m.allocated = info.uordblks + info.hblkhd;
    m.reserved = info.arena + info.hblkhd;
#endif
    // An allocator that does not report (a sanitizer's): the resident size stands for both.
    if (m.reserved == 0) m.allocated = m.reserved = ResidentBytes();
    return m;
}

std::string UsedMemory(std::uint64_t allocatedBytes, std::uint64_t reservedBytes) {
    return Mebibytes(allocatedBytes) + "/" + Mebibytes(reservedBytes);
}

std::string UsedMemory() {
    const ProcessMemory m = ReadProcessMemory();
    return UsedMemory(m.allocated, m.reserved);
}

std::string GetPlayerPrefsRawData() { return {}; }

}  // namespace Brinwick::Util
