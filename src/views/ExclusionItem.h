#pragma once
// One of the alternatives of an ExclusionGroup. Whenever it becomes active it makes itself the
// group's only active item. With a view on its object it fades in and hides instead of switching.
#include "platform/Object.h"

class ExclusionGroup;
class UIView;

class ExclusionItem : public engine::ComponentT<ExclusionItem> {
  public:
    static constexpr float kShowTime = 0.5f;

    ExclusionItem() = default;
    ExclusionItem(const ExclusionItem& o) : ComponentT(o) {}

    // With a view: Show(0.5) or Hide(0); otherwise the object's active flag.
    void SetActive(bool active);

    ExclusionGroup* group();
    UIView* view();

    void Awake() override;
    void OnEnable() override;

    static void Register();

  private:
    // Either can be destroyed while the item lives on (moved out, or the component removed).
    ExclusionGroup* _parent = nullptr;
    engine::Weak _parentLife;
    UIView* _uiView = nullptr;
    engine::Weak _uiViewLife;
    bool _found = false;
};
