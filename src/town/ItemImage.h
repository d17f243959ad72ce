#pragma once
// Finds and sizes the picture of an item wherever items are drawn. An atlas is a prefix of sprite
// names ("items/"); the garbage mountain may use a second one for its finds.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine::ui {
class Image;
}

class ItemImage : public engine::ComponentT<ItemImage> {
  public:
    std::string _sprites;
    std::string _spritesSub;
    engine::ui::Image* _image = nullptr;
    engine::RectTransform* _rect = nullptr;
    std::optional<engine::Vec2> _orgSize;

    void Set(std::string_view item, std::string_view atlas = {});
    // The size the item collection draws the picture at.
    void SetCollectionSize();
    // The sprite names tried for an item, first found wins (exposed for tests and content checks).
    std::vector<std::string> Candidates(std::string_view item, bool preserveAspect) const;
    const std::string& item() const { return _item; }

    void OnCloned(const engine::CloneMap& map) override;
    static void Register();

  private:
    void SetUp();
    std::string _item;
};
