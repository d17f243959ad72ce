// The in-memory preferences store: for tests and as the fallback when no file store is set.
#include <map>
#include <variant>

#include "platform/Preferences.h"

namespace engine {
namespace {

// Keeps one typed value per key; a later set replaces the type along with the value, so SetInt
// followed by SetString leaves nothing for FindInt.
class MemoryPreferences final : public Preferences {
public:
    void SetInt(std::string_view key, int value) override { _values[std::string(key)] = value; }
    void SetFloat(std::string_view key, float value) override { _values[std::string(key)] = value; }
    void SetString(std::string_view key, std::string_view value) override {
        _values[std::string(key)] = std::string(value);
    }
    std::optional<int> FindInt(std::string_view key) const override { return Find<int>(key); }
    std::optional<float> FindFloat(std::string_view key) const override { return Find<float>(key); }
    std::optional<std::string> FindString(std::string_view key) const override { return Find<std::string>(key); }
    bool HasKey(std::string_view key) const override { return _values.find(key) != _values.end(); }
    void DeleteKey(std::string_view key) override {
        auto it = _values.find(key);
        if (it != _values.end()) _values.erase(it);
    }
    void DeleteAll() override { _values.clear(); }
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        keys.reserve(_values.size());
        for (auto& [k, v] : _values) keys.push_back(k);
        return keys;
    }
    // Nothing to flush: the values live only as long as this object.
    void Save() override {}

private:
    // Reads without conversion: a key stored as int 3 gives nullopt to FindFloat, just like a
    // missing key, although HasKey still reports it.
    template <typename T>
    std::optional<T> Find(std::string_view key) const {
        auto it = _values.find(key);
        if (it == _values.end()) return std::nullopt;
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return std::nullopt;
    }
    // std::less<> lets find take a string_view without building a string; the ordering makes Keys
    // come out sorted.
    std::map<std::string, std::variant<int, float, std::string>, std::less<>> _values;
};

}  // namespace

std::unique_ptr<Preferences> MakeMemoryPreferences() { return std::make_unique<MemoryPreferences>(); }

// The two stores must be different objects, because the target is emptied before the source's keys
// are read. The first type that answers for a key decides how it is written.
void CopyPreferences(const Preferences& from, Preferences& to) {
    to.DeleteAll();
    for (const auto& key : from.Keys()) {
        if (auto v = from.FindString(key)) to.SetString(key, *v);
        else if (auto i = from.FindInt(key)) to.SetInt(key, *i);
        else if (auto x = from.FindFloat(key)) to.SetFloat(key, *x);
    }
    to.Save();
}

}  // namespace engine
