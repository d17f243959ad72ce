#pragma once
// Exactly one of the ExclusionItems below this object is active. Selecting by index wraps around
// both ways, so Change(+1) on the last item selects the first.
#include <string_view>
#include <vector>

#include "platform/Object.h"

class ExclusionItem;

class ExclusionGroup : public engine::ComponentT<ExclusionGroup> {
  public:
    ExclusionGroup() = default;
    ExclusionGroup(const ExclusionGroup& o) : ComponentT(o), _index(o._index) {}

    // Past the end becomes 0, negative becomes the last; activates only that item. Null when empty.
    ExclusionItem* Set(int index);
    // Activates only `item`; the remembered index stays.
    void Set(ExclusionItem* item);
    // The item with that object name, searched from the last down to the second; else the first.
    ExclusionItem* Set(std::string_view name);
    ExclusionItem* Change(int add) { return Set(_index + add); }

    int index() const { return _index; }
    // Every item of this group, inactive ones included, in hierarchy order (found on first use).
    const std::vector<ExclusionItem*>& children();
    // Forgets the items, so that added or removed ones are found again.
    void Refresh() { _children.clear(), _lives.clear(), _found = false; }

    void OnCloned(const engine::CloneMap&) override { Refresh(); }

    static void Register();

  private:
    std::vector<ExclusionItem*> _children;
    std::vector<engine::Weak> _lives;  // one per item: destroyed items drop out
    bool _found = false;
    int _index = 0;
};
