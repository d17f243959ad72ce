/*
 * Looks up one start number for an object and spreads it over the object's canvas, its sprite and
 * the sprites below. SetLayerOrder builds the key, gets the number from GetLayer and hands a
 * running counter to NumberSprites, which walks the children depth first. An object whose key is
 * not in the table keeps the orders it had.
 */
#include "views/LayerOrder.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/World.h"

const std::unordered_map<std::string, int> LayerOrder::LayerList = {
    {"スラム/BGCanvas1", -9},
    {"スラム/ゴミ山", -8},
    {"スラム/自転車", -7},
    {"スラム/BGCanvas2", -6},
    {"スラム/ShopCanvas", -5},
    {"スラム/PlayerCanvas", -4},
    {"スラム/ライト", -4},
    {"スラム/FGCanvas", -3},
    {"絵本/NextPageCanvas", -2},
    {"絵本/PageCanvas", -1},
    {"エンディング/EndingCanvas", -1},
    {"スラム/TapArea", -1},
    {"タイトル/BookCanvas", -1},
    {"タイトル/TitleCanvas", 0},
    {"スラム/TapCanvas", 0},
    {"タイトル/UICanvas", 2},
    {"タイトル/しおり", 2},
    {"スラム/UICanvas", 2},
    {"スラム/ModeUICanvas", 2},
    {"スラム/送信機", 3},
    {"スラム/ふきだし", 4},
    {"スラム/少年ふきだし", 4},
    {"スラム/少年ふきだし_売買", 4},
    {"スラム/コリベふきだし", 4},
    {"スラム/売るふきだし", 4},
    {"スラム/コンボふきだし", 5},
    {"タイトル/Dialog", 6},
    {"スラム/OverlayCanvas", 6},
    {"DontDestroyOnLoad/TransitionGroup", 1000},
};

void LayerOrder::Register() {
    engine::RegisterComponent<LayerOrder>("LayerOrder");
}

int LayerOrder::GetLayer(std::string_view layerName) {
    auto it = LayerList.find(std::string(layerName));
    return it == LayerList.end() ? kMissing : it->second;
}

namespace {

// The counter is a reference, so it runs on through siblings and grandchildren; a child's own
// sprites are numbered before those beneath it.
void NumberSprites(const engine::GameObject& g, int& order) {
    for (auto& child : g.children()) {
        if (!child->GetComponent<LayerOrder>())
            for (auto* s : child->GetComponents<engine::ui::SpriteRenderer>()) s->sortingOrder = order++;
        NumberSprites(*child, order);
    }
}

}  // namespace

void LayerOrder::SetLayerOrder(bool force) {
    const engine::Scene* scene = gameObject().scene();
    const std::string key = (scene ? scene->name() : std::string()) + "/" + gameObject().name();
    int order = GetLayer(key);
    if (order == kMissing) {
        if (force) engine::LogError("LayerOrder:KeyNotFoundException layerName=" + key);
        return;
    }
    if (auto* canvas = GetComponent<engine::ui::Canvas>()) canvas->sortingOrder = order;
    // A sprite uses up its number: with 3 in the table it gets 3 and the next sprite below gets 4.
    // A canvas does not, so without a sprite here the numbering below starts at the canvas's own
    // order.
    if (auto* sprite = GetComponent<engine::ui::SpriteRenderer>()) sprite->sortingOrder = order++;
    NumberSprites(gameObject(), order);
}
