#pragma once
// A town dialog whose action button (the skip drone's "スキップボタン", the bonus scavenge's
// "動画スカベンジボタン") also closes it; the town controller answers the same tap. The skip dialog shows
// the drone's charges left.
#include <string>
#include <vector>

#include "views/UIView.h"

class TownDialog : public engine::ComponentT<TownDialog, UIView> {
  public:
    std::vector<std::string> _actions;
    engine::GameObject* _charges = nullptr;

    TownDialog() = default;
    TownDialog(const TownDialog& o) : ComponentT(o), _actions(o._actions), _charges(o._charges) {}

    void OnEnable() override;
    void OnClick(engine::GameObject* clicked) override;
    static void Register();
};
