/*
 * Finds parts of a view by object name or component and reads or changes them, so views need no
 * stored pointers for every label and button. A null root or a missing object is reported by
 * false, null or an empty string. The text setters prefer a SlumTextView on the named object and
 * fall back to the first plain Text on or below it.
 */
#include "town/TownViewUtil.h"

#include "platform/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "text/SlumTextView.h"
#include "town/TownTrades.h"

namespace TownViewUtil {

engine::ui::Text* LabelOf(engine::GameObject* object) {
    if (!object) return nullptr;
    return object->GetComponentInChildren<engine::ui::Text>(true);
}

// The root itself is tested before the search below it, so a caller may pass the label object
// directly.
bool SetLabel(engine::GameObject* root, std::string_view name, const std::string& text) {
    engine::GameObject* g = root ? (root->name() == name ? root : root->FindDeep(name)) : nullptr;
    if (!g) return false;
    if (auto* view = g->GetComponent<SlumTextView>()) {
        view->UpdateText(text);
        return true;
    }
    if (auto* label = LabelOf(g)) {
        label->SetText(text);
        return true;
    }
    return false;
}

bool SetLabelParameters(engine::GameObject* root, std::string_view name, std::vector<std::string> params) {
    engine::GameObject* g = root ? root->FindDeep(name) : nullptr;
    if (!g) return false;
    if (auto* view = g->GetComponent<SlumTextView>()) {
        view->SetParameters(std::move(params));
        return true;
    }
    // A plain label takes the first parameter as its text.
    if (auto* label = LabelOf(g)) {
        // An empty list clears the label, so text from an earlier call does not stay visible.
        label->SetText(params.empty() ? std::string() : params.front());
        return true;
    }
    return false;
}

std::string LabelText(engine::GameObject* root, std::string_view name) {
    engine::GameObject* g = root ? (root->name() == name ? root : root->FindDeep(name)) : nullptr;
    // LabelOf accepts the null of a failed search, so one check on the label covers both a missing
    // object and an object without text.
    auto* label = LabelOf(g);
    return label ? label->text : std::string();
}

bool SetTappable(engine::GameObject* object, bool tappable) {
    // Only a Selectable on the object itself counts; one on a child is not found.
    auto* button = object ? object->GetComponent<engine::ui::Selectable>() : nullptr;
    if (!button) return false;
    button->SetInteractable(tappable);
    return true;
}

bool IsTappable(const engine::GameObject* object) {
    auto* button = object ? object->GetComponent<engine::ui::Selectable>() : nullptr;
    return button && button->IsInteractable();
}

TownTrades* Trades(const engine::GameObject& object) { return TownTrades::Above(object); }

}  // namespace TownViewUtil

TownTrades* TownTrades::Above(const engine::GameObject& object) {
    return object.GetComponentInParent<TownTrades>(true);
}
