#pragma once
// Generated art: pictures drawn at start-up from small JSON definitions (vector shapes and colour
// emoji), packed into atlas pages. The format is described in docs/art.md.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace engine::art {

struct ArtSprite {
    std::string name;
    Image picture;
    Vec2 pivot{0.5f, 0.5f};   // 0..1, y up
    float border[4] = {0, 0, 0, 0};  // 9-slice: left, bottom, right, top (pixels)
};

// Draws an emoji about `pixels` high; an empty image when it cannot.
using EmojiSource = std::function<Image(std::string_view emoji, int pixels)>;

class ArtBook {
public:
    explicit ArtBook(EmojiSource emoji = {}) : _emoji(std::move(emoji)) {}
    // The emoji source of the next drawings (a held-back file drawn on another thread asks the main
    // thread for its emoji); answers the one it replaces.
    EmojiSource SetEmojiSource(EmojiSource emoji) {
        std::swap(_emoji, emoji);
        return emoji;
    }

    // Reads one definition file's text. On error nothing of the file is kept and `error` names the
    // file, the sprite and the field.
    bool Add(std::string_view json, std::string_view fileLabel, std::string& error);
    // Every *.json under the asset folder `folder` ("art"): the palette first, then in name order,
    // except that a file using sprites of a later file is read after it.
    bool AddFolder(std::string_view folder, std::string& error);
    // The same, holding back the files named in `later` (by stem, "ehon"): their text is kept and
    // drawn by AddLater, so start-up does not pay for pictures that are needed only now and then.
    bool AddFolder(std::string_view folder, std::string& error, const std::vector<std::string>& later);
    // Draws a held-back file; the sprites it adds are the ones after `firstNew` in sprites().
    bool AddLater(std::string_view stem, std::string& error);
    // Only the files named in `only` (by stem; the palette always), in the same order as AddFolder.
    bool AddFolderOnly(std::string_view folder, const std::vector<std::string>& only, std::string& error);
    bool HasLater(std::string_view stem) const;

    const std::vector<ArtSprite>& sprites() const { return _sprites; }
    const ArtSprite* Find(std::string_view name) const;

private:
    bool AddFolderWhere(std::string_view folder, std::string& error, const std::vector<std::string>& later,
                        const std::vector<std::string>* only);
    EmojiSource _emoji;
    std::vector<std::pair<std::string, Color>> _palette;
    std::vector<ArtSprite> _sprites;
    bool _lastMissedSprite = false;
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> _later;  // stem → label, text
    friend struct ArtReader;
};

struct AtlasPlacement {
    int sprite = 0;  // index into the sprite list
    int page = 0;
    RectI rect;
};

struct Atlas {
    std::vector<Image> pages;
    std::vector<AtlasPlacement> placements;  // one per sprite, in sprite order
    bool onePerPage = false;                 // packed a picture to a page
};

// Shelf packing, tallest first, with `padding` clear pixels around each picture (edges are
// repeated into the padding so filtering does not bleed).
// Pages are at most `pageSize` square, cut to the part their pictures use. With `onePerPage` every
// picture gets a page of its own (pictures loaded and let go one by one: the picture-book pages).
Atlas PackAtlas(const std::vector<ArtSprite>& sprites, int pageSize = 2048, int padding = 2, bool onePerPage = false);

// The stems of the definition files under the asset folder `folder` (palette included), in name order.
std::vector<std::string> ArtFileStems(std::string_view folder, std::string& error);
// The files that drawing `stem` reads: the palette, the file itself and every file whose sprites it
// draws (through "sprite" shapes, followed further), in no particular order. Empty with `error` set
// when a file cannot be read.
std::vector<std::string> ArtFileNeeds(std::string_view folder, std::string_view stem, std::string& error);

}  // namespace engine::art
