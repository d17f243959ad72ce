#pragma once
// Drawing orders from one fixed table keyed by scene name + "/" + object name. On start the object's
// canvas and sprite take the table's order, and every sprite below it without a LayerOrder of its
// own takes the next orders in hierarchy order.
#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Object.h"

class LayerOrder : public engine::ComponentT<LayerOrder> {
  public:
    static const std::unordered_map<std::string, int> LayerList;
    static constexpr int kMissing = INT_MIN;

    // The table's order, or the smallest int when the key is missing.
    static int GetLayer(std::string_view layerName);

    // With `force`, a missing key is logged as an error.
    void SetLayerOrder(bool force);
    void Start() override { SetLayerOrder(true); }

    static void Register();
};
