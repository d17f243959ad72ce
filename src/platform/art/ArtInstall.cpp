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

void Register(RenderDevice& device, const ArtBook& book, std::size_t first, ArtInstallStats* stats) {
    std::vector<ArtSprite> fresh(book.sprites().begin() + static_cast<std::ptrdiff_t>(first), book.sprites().end());
    Atlas atlas = PackAtlas(fresh);
    std::vector<TexturePtr> pages;
    for (const Image& page : atlas.pages) pages.push_back(device.CreateTexture(page));
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const ArtSprite& a = fresh[i];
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
        ui::SpriteLibrary::Add(std::move(s));
    }
    if (stats) {
        stats->sprites = static_cast<int>(fresh.size());
        stats->pages = static_cast<int>(pages.size());
    }
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

bool InstallGeneratedArt(RenderDevice& device, std::string& error, ArtInstallStats* stats, const std::string& folder,
                         const std::vector<std::string>& deferred) {
    auto t0 = std::chrono::steady_clock::now();
    auto book = std::make_unique<ArtBook>([](std::string_view emoji, int px) { return TextSystem::Shared().RenderEmoji(emoji, px); });
    if (!book->AddFolder(folder, error, deferred)) return false;
    Register(device, *book, 0, stats);
    Book() = std::move(book);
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
    if (!book->HasLater(stem)) return true;
    std::size_t first = book->sprites().size();
    if (!book->AddLater(stem, error)) return false;
    Register(device, *book, first, stats);
    if (stats) stats->milliseconds = Since(t0);
    return true;
}

}  // namespace engine::art
