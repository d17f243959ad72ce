#pragma once
// The interface through which the framework reaches the save store's export and import.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Brinwick {

// One value of the export map: int entries as integers, float entries as floats, the rest as text.
using SaveValue = std::variant<std::int64_t, double, std::string>;
// The export map: stored key -> value, in export order (the order matters to the import).
using SaveDictionary = std::vector<std::pair<std::string, SaveValue>>;

// The outcome of an import: which line (1-based, of the split input) or member stopped it, and why.
struct ImportResult {
    bool ok = true;
    int line = 0;
    std::string error;
    explicit operator bool() const { return ok; }
};

class ISaveData {
public:
    virtual ~ISaveData() = default;
    virtual ImportResult FromStringArray(std::string_view userData, std::string_view splitter) = 0;
    virtual std::string ToString(std::string_view splitter) = 0;
    virtual ImportResult FromDictionary(const SaveDictionary& savedata) = 0;
    virtual SaveDictionary ToDictionary() = 0;
    virtual void Judge(std::string_view statusSet) = 0;
};

}  // namespace Brinwick
