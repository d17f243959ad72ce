/*
 * Puts the pictures of an ArtBook on textures and hands them out as UI sprites.
 * InstallGeneratedArt must succeed first: it creates the one book that the deferred functions go
 * on drawing into. A deferred file then takes one of two ways: InstallDeferredArt draws, uploads
 * and registers it in a single call, while DrawDeferredArt stops at atlas pages in memory and
 * MakeSprites uploads them. Both ways note in Drawn() which part of the book's sprite list the
 * file filled.
 */
#include "platform/art/ArtInstall.h"

#include <chrono>
#include <memory>

#include "platform/art/ArtBook.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"
#include "platform/ui/Sprite.h"

namespace engine::art {

namespace {

// The book stays after start-up: deferred pictures are made of the sprites drawn then.
std::unique_ptr<ArtBook>& Book() {
    static std::unique_ptr<ArtBook> book;
    return book;
}

// Makes one texture per page, shared by the sprites placed on it. `art` and `atlas` must belong
// together, as placements[i] is matched with art[i]. The pictures in `art` are not read, so they
// may be empty.
std::vector<std::shared_ptr<ui::Sprite>> Sprites(RenderDevice& device, const std::vector<ArtSprite>& art,
                                                 const Atlas& atlas) {
    std::vector<TexturePtr> pages;
    for (const Image& page : atlas.pages) pages.push_back(device.CreateTexture(page));
    std::vector<std::shared_ptr<ui::Sprite>> out;
    for (std::size_t i = 0; i < art.size(); ++i) {
        const ArtSprite& a = art[i];
        const AtlasPlacement& p = atlas.placements[i];
        auto s = std::make_shared<ui::Sprite>();
        s->name = a.name;
        s->texture = pages[static_cast<std::size_t>(p.page)];
        s->rect = p.rect;
        s->pivot = a.pivot;
        s->borderLeft = a.border[0];
        s->borderBottom = a.border[1];
        s->borderRight = a.border[2];
        s->borderTop = a.border[3];
        out.push_back(std::move(s));
    }
    return out;
}

// Packs just the sprites from `first` on; the earlier ones already have their pages.
void Register(RenderDevice& device, const ArtBook& book, std::size_t first, ArtInstallStats* stats) {
    std::vector<ArtSprite> fresh(book.sprites().begin() + static_cast<std::ptrdiff_t>(first), book.sprites().end());
    Atlas atlas = PackAtlas(fresh);
    for (auto& s : Sprites(device, fresh, atlas)) ui::SpriteLibrary::Add(std::move(s));
    if (stats) {
        stats->sprites = static_cast<int>(fresh.size());
        stats->pages = static_cast<int>(atlas.pages.size());
    }
}

// Where each deferred file's sprites sit in the book, so a second drawing (after the book was put
// away) packs the kept pictures again instead of drawing them.
std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>>& Drawn() {
    static std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> drawn;
    return drawn;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

bool InstallGeneratedArt(RenderDevice& device, std::string& error, ArtInstallStats* stats, const std::string& folder,
                         const std::vector<std::string>& deferred) {
    auto t0 = std::chrono::steady_clock::now();
    auto book = std::make_unique<ArtBook>([](std::string_view emoji, int px) { return TextSystem::Shared().RenderEmoji(emoji, px); });
    // A failed load returns before Book() is touched, so a previous book and its ranges stay in
    // use.
    if (!book->AddFolder(folder, error, deferred)) return false;
    Register(device, *book, 0, stats);
    Book() = std::move(book);
    // The ranges are indices into the replaced book and mean nothing in the new one.
    Drawn().clear();
    if (stats) stats->milliseconds = Since(t0);
    return true;
}

bool InstallDeferredArt(RenderDevice& device, const std::string& stem, std::string& error, ArtInstallStats* stats) {
    auto t0 = std::chrono::steady_clock::now();
    ArtBook* book = Book().get();
    if (!book) {
        error = "the generated art is not installed yet";
        return false;
    }
    // Nothing is held back under this stem, as is also the case once the file has been drawn;
    // `stats` stays untouched.
    if (!book->HasLater(stem)) return true;
    std::size_t first = book->sprites().size();
    if (!book->AddLater(stem, error)) return false;
    // The end is exclusive: with 40 sprites before and 45 after, {40, 45} covers the five new
    // ones.
    Drawn().push_back({stem, {first, book->sprites().size()}});
    Register(device, *book, first, stats);
    if (stats) stats->milliseconds = Since(t0);
    return true;
}

bool DrawDeferredArt(const std::string& stem, EmojiSource emoji, DrawnArt& out, std::string& error) {
    auto t0 = std::chrono::steady_clock::now();
    ArtBook* book = Book().get();
    if (!book) {
        error = "the generated art is not installed yet";
        return false;
    }
    std::pair<std::size_t, std::size_t> range{0, 0};
    for (auto& [name, r] : Drawn())
        if (name == stem) range = r;
    // An end of 0 is taken as not drawn yet. If nothing is held back under the stem either, the
    // call succeeds and leaves `out` as it was.
    if (range.second == 0) {
        if (!book->HasLater(stem)) return true;
        std::size_t first = book->sprites().size();
        // The emoji source may throw to stop the drawing; the book gets its own source back either way.
        struct Restore {
            ArtBook* book;
            EmojiSource before;
            ~Restore() { book->SetEmojiSource(std::move(before)); }
        } restore{book, book->SetEmojiSource(std::move(emoji))};
        if (!book->AddLater(stem, error)) return false;
        range = {first, book->sprites().size()};
        Drawn().push_back({stem, range});
    }
    out.sprites.assign(book->sprites().begin() + static_cast<std::ptrdiff_t>(range.first),
                       book->sprites().begin() + static_cast<std::ptrdiff_t>(range.second));
    // Has to run before the pictures are emptied below. Only the copies in `out` lose theirs; the
    // book keeps its own for a repeated call.
    out.atlas = PackAtlas(out.sprites);
    // The pictures live on the pages now; the copies would double the memory.
    for (ArtSprite& s : out.sprites) s.picture = Image();
    out.milliseconds = Since(t0);
    return true;
}

// The sprites are only returned, not added to the SpriteLibrary as Register does.
std::vector<std::shared_ptr<ui::Sprite>> MakeSprites(RenderDevice& device, const DrawnArt& art) {
    return Sprites(device, art.sprites, art.atlas);
}

}  // namespace engine::art
