#pragma once
// The one persistent store of game progress: typed entries (ints, floats, texts, booleans, lists of
// texts, enumeration values, flag sets and small maps) laid over the engine's preferences store, with
// the index "KeyList" of every stored key written, so the whole progress can be exported, imported and
// wiped. The layout is shared with saves written by other devices; docs/save-format.md describes it.
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/BrinwickISaveData.h"

// An enumeration the store can keep by member name: ToName(value) is found by argument-dependent
// lookup and names the members 0, 1, 2, ... (empty past the last), as every enumeration of the game does.
template <typename E>
concept SaveEnum = std::is_enum_v<E> && requires(E e) {
    { ToName(e) } -> std::convertible_to<std::string_view>;
};

class SaveData {
public:
    using StringList = std::vector<std::string>;
    enum class ValueType { Int, Float, Bool, String, List, Enum };
    struct Value;

private:
    // Values as the store keeps them: every text kind becomes std::string, double becomes float.
    static int Normalize(int v) { return v; }
    static float Normalize(float v) { return v; }
    static float Normalize(double v) { return static_cast<float>(v); }
    static bool Normalize(bool v) { return v; }
    static std::string Normalize(std::string_view v) { return std::string(v); }
    static std::string Normalize(const std::string& v) { return v; }
    static std::string Normalize(const char* v) { return v; }
    static const StringList& Normalize(const StringList& v) { return v; }
    template <SaveEnum E>
    static E Normalize(E v) {
        return v;
    }

    static Value ToValue(int v) { return {.type = ValueType::Int, .i = v}; }
    static Value ToValue(float v) { return {.type = ValueType::Float, .f = v}; }
    static Value ToValue(bool v) { return {.type = ValueType::Bool, .b = v}; }
    static Value ToValue(std::string v) { return {.type = ValueType::String, .s = std::move(v)}; }
    static Value ToValue(const StringList& v) { return {.type = ValueType::List, .list = v}; }
    template <SaveEnum E>
    static Value ToValue(E v) {
        return {.type = ValueType::Enum, .s = std::string(ToName(v))};
    }

    template <typename T>
    using Stored = decltype(Normalize(std::declval<const T&>()));

public:
    static constexpr std::string_view ListKey = "KeyList";
    static constexpr int IntCap = 9'999'999;

    // One typed value on its way in or out of the store.
    struct Value {
        ValueType type = ValueType::String;
        int i = 0;
        float f = 0.0f;
        bool b = false;
        std::string s;  // texts and enumeration member names
        StringList list;
        // The value's text: decimal numbers ("." as decimal point), "True"/"False", lists joined with ",".
        std::string Text() const;
    };

    // One addressed entry; made per operation, never kept.
    class KeyValueSet {
    public:
        KeyValueSet(std::string_view key, std::optional<std::string_view> subKey, Value value);
        const std::string& key() const { return _saveKey; }
        const std::string& saveKey() const { return _saveKey; }
        const std::optional<std::string>& subKey() const { return _subKey; }
        const std::string& keySet() const { return _keySet; }
        const Value& value() const { return _value; }
        ValueType type() const { return _value.type; }
        std::string_view suffix() const;
        // The key set, "=" and the value's text.
        std::string ToString() const;

    private:
        std::string _key;
        std::optional<std::string> _subKey;
        std::string _keySet;
        std::string _saveKey;
        Value _value;
    };

    // --- typed access. T: int, float (double is kept as float), bool, std::string (or any text),
    // StringList, or a SaveEnum. Sub-keys address members of flag sets (bool) and maps (the rest).
    template <typename T>
    static void Save(std::string_view key, const T& value) {
        SaveCore(key, nullptr, ToValue(Normalize(value)));
    }
    template <typename T>
    static void Save(std::string_view key, std::string_view subKey, const T& value) {
        static_assert(!std::is_same_v<Stored<T>, StringList>, "lists have no members");
        SaveCore(key, &subKey, ToValue(Normalize(value)));
    }
    template <typename T>
    static T Load(std::string_view key) {
        return LoadDefault<T>(key, T{});
    }
    template <typename T>
    static T LoadDefault(std::string_view key, const T& defaultValue) {
        return Typed<T>(LoadCore(key, nullptr, ToValue(Normalize(defaultValue))), defaultValue);
    }
    template <typename T>
    static T Load(std::string_view key, std::string_view subKey) {
        return Load<T>(key, subKey, T{});
    }
    template <typename T>
    static T Load(std::string_view key, std::string_view subKey, const T& defaultValue) {
        static_assert(!std::is_same_v<Stored<T>, StringList>, "lists have no members");
        return Typed<T>(LoadCore(key, &subKey, ToValue(Normalize(defaultValue))), defaultValue);
    }

    // Whether the preferences store holds exactly this stored key (with its suffix).
    static bool Has(std::string_view key);
    // Deletes the indexed entry of a base key (key, key + "(i)" or key + "(f)"), then raises
    // Brinwick::Event::OnResetData, also when nothing matched.
    static void Remove(std::string_view key);
    // Edits one element of a list entry: replaces the first oldValue, removes it when newValue is empty,
    // appends newValue when oldValue is absent.
    static void Replace(std::string_view key, std::string_view oldValue, std::string_view newValue);
    // Removes every indexed entry except the timers ("T:") and the meta progress ("Z:").
    static void ResetMainGame();
    // The text under key split at splitter; empty when missing or empty.
    static std::vector<std::string> PlayerPrefsArray(std::string_view key, std::string_view splitter);
    // The index in order of first write.
    static std::vector<std::string> KeyList();

    // --- export and import
    // One line per indexed entry in ascending stored-key order ("<key set>=<value>"), then "言語=<language>".
    static std::vector<std::string> ToList(std::string_view splitter);
    static std::string ToString(std::string_view splitter);
    static Brinwick::SaveDictionary ToDictionary();
    // Imports lines split at splitter. A line that cannot be taken (a value that does not convert, a key
    // outside the layout, text that is not UTF-8) stops the import there: the lines before stay imported,
    // no reset notice is raised and the result names the line and the reason.
    static Brinwick::ImportResult FromStringArray(std::string_view userData, std::string_view splitter);
    static Brinwick::ImportResult FromDictionary(const Brinwick::SaveDictionary& savedata);
    static void Judge(std::string_view) {}

    // Receives the scenario id of an imported "SC:IDs[<id>]=True" line (the scenario progression's
    // SetNextID); without one such lines are skipped with a warning.
    static void SetNextIDHandler(std::function<void(const std::string&)> handler);

    // Parsing a key set: the base key, the member and the type its suffix gives (Int, Float or String).
    struct ParsedKeySet {
        std::string key;
        std::optional<std::string> subKey;
        ValueType type = ValueType::String;
    };
    static ParsedKeySet ParseKeySet(std::string_view keySet);

private:
    template <typename T>
    static T Typed(std::optional<Value> v, const T& defaultValue) {
        if (!v) return defaultValue;
        using S = std::remove_cvref_t<Stored<T>>;
        if constexpr (std::is_same_v<S, int>) return v->type == ValueType::Int ? T(v->i) : defaultValue;
        else if constexpr (std::is_same_v<S, float>) return v->type == ValueType::Float ? T(v->f) : defaultValue;
        else if constexpr (std::is_same_v<S, bool>) return v->type == ValueType::Bool ? v->b : defaultValue;
        else if constexpr (std::is_same_v<S, StringList>) return v->type == ValueType::List ? v->list : defaultValue;
        else if constexpr (SaveEnum<S>) {
            if (auto e = EnumFromName<S>(v->s)) return *e;
            return defaultValue;
        } else {
            return T(v->s);
        }
    }
    template <SaveEnum E>
    static std::optional<E> EnumFromName(std::string_view name) {
        for (int i = 0;; ++i) {
            std::string_view n = ToName(static_cast<E>(i));
            if (n.empty()) return std::nullopt;
            if (n == name) return static_cast<E>(i);
        }
    }

    static void SaveCore(std::string_view key, const std::string_view* subKey, Value value);
    // The value read, the default (written when the entry was absent), or none when the stored value
    // is not of the requested type.
    static std::optional<Value> LoadCore(std::string_view key, const std::string_view* subKey, const Value& def);
};
