#pragma once
// Shows the child "Normal" in the main story and the child "BtS" in the after-story, whenever its
// object is activated.
#include "platform/Object.h"

class TypeSwitcher : public engine::ComponentT<TypeSwitcher> {
  public:
    void OnEnable() override;
    std::string_view TypeName() const override { return "TypeSwitcher"; }
    static void Register();
};
