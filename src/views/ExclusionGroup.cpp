/*
 * Keeps a cached list of a group's items and switches them so that one is active. The Set
 * overloads by index and by name end in the one taking an item, which turns the others off before
 * it turns the chosen one on.
 */
#include "views/ExclusionGroup.h"

#include "platform/scenefile/Reflect.h"
#include "views/ExclusionItem.h"

void ExclusionGroup::Register() {
    engine::RegisterComponent<ExclusionGroup>("ExclusionGroup");
}

const std::vector<ExclusionItem*>& ExclusionGroup::children() {
    if (!_found) {
        _found = true;
        _children.clear();
        _lives.clear();
        // Items of a nested group belong to that group.
        for (ExclusionItem* item : gameObject().GetComponentsInChildren<ExclusionItem>(true))
            if (item->group() == this) _children.push_back(item), _lives.push_back(item->weak());
        return _children;
    }
    // Closes the gaps in place and keeps the order. The weak reference is asked first, because the
    // pointer of a dead item must not be followed.
    size_t kept = 0;
    for (size_t i = 0; i < _children.size(); ++i)
        if (_lives[i].Alive() && !_children[i]->IsDestroyed() && !_children[i]->gameObject().IsDestroyed()) {
            _children[kept] = _children[i];
            _lives[kept++] = _lives[i];
        }
    _children.resize(kept);
    _lives.resize(kept);
    return _children;
}

ExclusionItem* ExclusionGroup::Set(int index) {
    const auto& items = children();
    if (items.empty()) return nullptr;
    const int n = static_cast<int>(items.size());
    // With three items, 3 becomes 0 and -1 becomes 2. Any index out of range lands on an end; it
    // is not reduced modulo the count.
    if (index >= n) index = 0;
    if (index < 0) index = n - 1;
    ExclusionItem* chosen = items[index];
    _index = index;
    Set(chosen);
    return chosen;
}

void ExclusionGroup::Set(ExclusionItem* item) {
    // A copy: activating an item can come back here through its OnEnable.
    const std::vector<ExclusionItem*> items = children();
    for (ExclusionItem* i : items)
        if (i != item) i->SetActive(false);
    if (item) item->SetActive(true);
}

ExclusionItem* ExclusionGroup::Set(std::string_view name) {
    const auto& items = children();
    // The first item needs no test, since the fallback selects it anyway.
    for (int i = static_cast<int>(items.size()) - 1; i >= 1; --i)
        if (items[i]->gameObject().name() == name) return Set(i);
    return Set(0);
}
