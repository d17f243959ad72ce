#pragma once
// Small helpers the town's views share: labels found by name, buttons switched on and off, and the
// controller above a view.
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}
class TownTrades;

namespace TownViewUtil {

// The label on `object` or the first one below it (inactive ones included).
engine::ui::Text* LabelOf(engine::GameObject* object);
// Sets the text of the label named `name` anywhere below `root` (through its text view when it has
// one); false when there is none.
bool SetLabel(engine::GameObject* root, std::string_view name, const std::string& text);
// The parameters of the text view named `name` below `root` ("{0}" formats); false when there is none.
bool SetLabelParameters(engine::GameObject* root, std::string_view name, std::vector<std::string> params);
// The text shown by the label named `name` below `root` (empty when there is none).
std::string LabelText(engine::GameObject* root, std::string_view name);
// Makes the button on `object` tappable or not; false when it has none.
bool SetTappable(engine::GameObject* object, bool tappable);
bool IsTappable(const engine::GameObject* object);
// The controller above `object`, or null (a view used outside the town).
TownTrades* Trades(const engine::GameObject& object);

}  // namespace TownViewUtil
