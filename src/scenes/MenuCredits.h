#pragma once
// The notebook's credits page: fills its label with the makers and the open-source parts in use.
#include "platform/Object.h"

class MenuCredits : public engine::ComponentT<MenuCredits> {
  public:
    engine::GameObject* _text = nullptr;

    MenuCredits() = default;
    MenuCredits(const MenuCredits& o) : ComponentT(o), _text(o._text) {}

    void OnEnable() override;

    static void Register();
};
