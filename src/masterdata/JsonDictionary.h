#pragma once
// A dictionary that keeps insertion order and can be stored as two parallel lists (keys, vals), the form
// the asset files use. Lookups hash; enumeration follows insertion.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename TKey, typename TValue>
class JsonDictionary {
  public:
    using Entry = std::pair<TKey, TValue>;

    // The stored form. Filled by OnBeforeSerialize, read by OnAfterDeserialize.
    std::vector<TKey> keys;
    std::vector<TValue> vals;

    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    bool ContainsKey(const TKey& key) const { return _index.count(key) != 0; }

    // False (and no change) when the key is already there.
    bool TryAdd(TKey key, TValue value) {
        if (_index.count(key) != 0) return false;
        _index.emplace(key, _entries.size());
        _entries.emplace_back(std::move(key), std::move(value));
        return true;
    }

    // Adds or overwrites; an overwritten key keeps its place in the order.
    void Set(TKey key, TValue value) {
        auto it = _index.find(key);
        if (it != _index.end()) {
            _entries[it->second].second = std::move(value);
            return;
        }
        TryAdd(std::move(key), std::move(value));
    }

    const TValue* Find(const TKey& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    TValue* Find(const TKey& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }

    void Clear() {
        _entries.clear();
        _index.clear();
    }

    const std::vector<Entry>& Entries() const { return _entries; }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    // Before storing: both lists mirror the dictionary in its enumeration order.
    void OnBeforeSerialize() {
        keys.clear();
        vals.clear();
        for (const auto& [k, v] : _entries) {
            keys.push_back(k);
            vals.push_back(v);
        }
    }

    // After loading: rebuilt from the pairs up to the shorter list; a repeated key overwrites.
    void OnAfterDeserialize() {
        Clear();
        const std::size_t n = keys.size() < vals.size() ? keys.size() : vals.size();
        for (std::size_t i = 0; i < n; ++i) Set(keys[i], vals[i]);
    }

  private:
    std::vector<Entry> _entries;
    std::unordered_map<TKey, std::size_t> _index;
};
