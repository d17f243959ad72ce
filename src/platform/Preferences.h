#pragma once
// The flat persistent store of ints, floats and strings by key. One key holds one kind at a time:
// writing a kind replaces whatever the key held before; reading another kind answers the default.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // Kind-checked reads: none when the key is absent or holds another kind.
    virtual std::optional<int> FindInt(std::string_view key) const = 0;
    virtual std::optional<float> FindFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> FindString(std::string_view key) const = 0;

    int GetInt(std::string_view key, int def = 0) const { return FindInt(key).value_or(def); }
    float GetFloat(std::string_view key, float def = 0.0f) const { return FindFloat(key).value_or(def); }
    std::string GetString(std::string_view key, std::string_view def = {}) const {
        auto v = FindString(key);
        return v ? *v : std::string(def);
    }

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual std::vector<std::string> Keys() const = 0;

    // Makes every change so far durable. Backends that write behind also flush on their own timer.
    virtual void Save() = 0;
    // Called once a frame by the engine with unscaled seconds, for write-behind timers.
    virtual void Tick(double /*unscaledNow*/) {}
};

// The store the game uses; set at boot (SQLite file for the game, memory for tests).
Preferences& Prefs();
void SetPrefs(std::unique_ptr<Preferences> prefs);
std::unique_ptr<Preferences> MakeMemoryPreferences();
// Replaces everything `to` holds with what `from` holds, kind by kind (a save carried to another store).
void CopyPreferences(const Preferences& from, Preferences& to);

}  // namespace engine
