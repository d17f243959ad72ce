/*
 * A dialog that writes the drone count into its label whenever it is enabled, and closes itself
 * when one of its action buttons is tapped.
 */
#include "town/TownDialog.h"

#include <algorithm>

#include "platform/scenefile/Reflect.h"
#include "town/Drones.h"
#include "town/TownViewUtil.h"

void TownDialog::Register() {
    engine::RegisterComponent<TownDialog>("TownDialog")
        .Inherit<UIView>()
        .Field("_actions", &TownDialog::_actions)
        .Field("_charges", &TownDialog::_charges);
}

void TownDialog::OnEnable() {
    // The label is optional. With a count of 3 and a maximum of 5 it reads "3 / 5".
    if (_charges)
        TownViewUtil::SetLabel(_charges, _charges->name(),
                               std::to_string(SkipDrone::Count()) + " / " + std::to_string(SkipDrone::Max()));
}

void TownDialog::OnClick(engine::GameObject* clicked) {
    // Buttons are matched by object name. A listed one never reaches UIView::OnClick; a null or
    // unlisted click does.
    if (clicked && std::find(_actions.begin(), _actions.end(), clicked->name()) != _actions.end()) {
        // Once: the dialog stops taking taps now and fades away.
        Hide(kCloseTime);
        return;
    }
    UIView::OnClick(clicked);
}
