#pragma once
// A list of handlers raised in order of subscription. Handlers may add or remove handlers (themselves
// included) while the list is being raised: removals take effect at once, additions on the next raise.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using HandlerId = std::size_t;

template <typename... Args>
class NotificationList {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Remove; handlers are not comparable, so the id is how one is found again.
    HandlerId Add(Handler handler) {
        HandlerId id = ++_lastId;
        _entries.push_back({id, std::move(handler), false});
        return id;
    }

    void Remove(HandlerId id) {
        for (auto& e : _entries) {
            if (e.id == id && !e.removed) {
                e.removed = true;
                _dirty = true;
                break;
            }
        }
        if (_raising == 0) Compact();
    }

    void Clear() {
        for (auto& e : _entries) e.removed = true;
        _dirty = true;
        if (_raising == 0) Compact();
    }

    void Raise(Args... args) {
        if (_entries.empty()) return;
        ++_raising;
        // Only handlers present when the raise began run; entries appended meanwhile wait.
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].removed) continue;
            Handler h = _entries[i].handler;  // a copy: the handler may remove itself while running
            h(args...);
        }
        --_raising;
        if (_raising == 0 && _dirty) Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : _entries) n += e.removed ? 0 : 1;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        HandlerId id;
        Handler handler;
        bool removed;
    };
    void Compact() {
        std::erase_if(_entries, [](const Entry& e) { return e.removed; });
        _dirty = false;
    }
    std::vector<Entry> _entries;
    HandlerId _lastId = 0;
    int _raising = 0;
    bool _dirty = false;
};

}  // namespace engine
