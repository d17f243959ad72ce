/*
 * Turns an item name into a list of possible sprite names and puts the first one the sprite
 * library knows on this object's image. Set does the lookup and SetCollectionSize afterwards
 * scales the picture that was found, so it has no effect before a successful Set. Both go through
 * SetUp, which finds or creates the image and remembers its first size.
 */
#include "town/ItemImage.h"

#include <vector>

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"
#include "state/MapState.h"

void ItemImage::Register() {
    engine::RegisterComponent<ItemImage>("ItemImage")
        .Field("_sprites", &ItemImage::_sprites)
        .Field("_spritesSub", &ItemImage::_spritesSub)
        .Field("_image", &ItemImage::_image);
}

void ItemImage::OnCloned(const engine::CloneMap& map) {
    // A copy sets itself up again on its own picture.
    _image = _image ? map.Map(_image) : nullptr;
    // Cleared so that SetUp takes the transform from the mapped image; a kept pointer would make
    // the copy resize the picture of its source.
    _rect = nullptr;
}

void ItemImage::SetUp() {
    if (!_image) _image = GetComponent<engine::ui::Image>();
    if (!_image) _image = gameObject().AddComponent<engine::ui::Image>();
    if (!_rect) _rect = &_image->transform();
    // Recorded once, before SetNativeSize or the collection size can change it, so repeated sizing
    // starts from the same box.
    if (!_orgSize) _orgSize = _rect->sizeDelta;
}

std::vector<std::string> ItemImage::Candidates(std::string_view item, bool preserveAspect) const {
    std::string name(item);
    // Every pass shares one picture where the atlas has it, else its own; our atlases name pictures
    // without the "アイテム_" prefix, so the plain name is tried in the sub-atlas too.
    const bool pass = name.find("通行証") != std::string::npos;
    std::vector<std::string> out;
    std::vector<std::string> names{pass ? std::string("通行証") : name};
    // A pass with a longer name is tried under the shared name first, then its own. The plain name
    // "通行証" is not listed twice.
    if (pass && name != "通行証") names.push_back(name);
    for (const std::string& n : names) {
        // At the mountain, with "sub/" and "items/" as prefixes, item X is tried as sub/アイテム_X,
        // items/X, sub/X, items/アイテム_X and then the タグなし names. Elsewhere the sub-atlas entries
        // drop out and the order stays.
        if (MapState::目的地() == 店舗::ゴミ山 && !_spritesSub.empty()) out.push_back(_spritesSub + "アイテム_" + n);
        out.push_back(_sprites + n);
        if (MapState::目的地() == 店舗::ゴミ山 && !_spritesSub.empty()) out.push_back(_spritesSub + n);
        out.push_back(_sprites + "アイテム_" + n);
        if (preserveAspect) out.push_back(_sprites + "アイテム_タグなし_" + n + "_2倍");
        out.push_back(_sprites + "アイテム_タグなし_" + n);
    }
    return out;
}

void ItemImage::Set(std::string_view item, std::string_view atlas) {
    SetUp();
    // The atlas passed in only fills an empty prefix; once _sprites is set, later calls cannot
    // change it.
    if (_sprites.empty() && !atlas.empty()) _sprites = std::string(atlas);
    _item = std::string(item);
    engine::ui::SpritePtr found;
    for (const std::string& n : Candidates(item, _image->preserveAspect))
        if ((found = engine::ui::SpriteLibrary::Find(n))) break;
    // A picture found under none of the names is shown empty.
    _image->sprite = engine::ui::SpriteRef(found);
    _image->color.a = found ? 1.f : 0.f;
    if (!found) return;
    if (!_image->preserveAspect) _image->SetNativeSize();
    engine::GameObject* parent = gameObject().parent();
    if (item == "大カップ" && parent && parent->name() == "少年") {
        _image->SetNativeSize();
        _rect->anchoredPosition = {-103, 110};
    }
}

void ItemImage::SetCollectionSize() {
    SetUp();
    const engine::ui::Sprite* s = _image->sprite.get();
    if (!s) return;
    engine::Vec2 org = *_orgSize;
    if (s->name.find("花束") != std::string::npos) org = org * 1.25f;
    // A "2倍" sprite counts at half its pixels. At 200 by 200 its height is 200 * 0.5 * 1.5 = 150:
    // a box 180 tall draws it at 150 by 150, while a box 120 tall keeps its own size.
    const bool twice = s->name.find("2倍") != std::string::npos;
    const float px = twice ? 0.5f : 1.f;
    const float h = s->size().y * px * 1.5f;
    _rect->sizeDelta = org.y > h ? engine::Vec2{s->size().x * px * 1.5f, h} : org;
}
