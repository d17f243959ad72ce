#include "platform/art/ArtInstall.h"

#include <chrono>
#include <memory>

#include "platform/art/ArtBook.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"
#include "platform/ui/Sprite.h"

namespace engine::art {

bool InstallGeneratedArt(RenderDevice& device, std::string& error, ArtInstallStats* stats, const std::string& folder) {
    auto t0 = std::chrono::steady_clock::now();
    ArtBook book([](std::string_view emoji, int px) { return TextSystem::Shared().RenderEmoji(emoji, px); });
    if (!book.AddFolder(folder, error)) return false;
    Atlas atlas = PackAtlas(book.sprites());
    std::vector<TexturePtr> pages;
    for (const Image& page : atlas.pages) pages.push_back(device.CreateTexture(page));
    for (std::size_t i = 0; i < book.sprites().size(); ++i) {
        const ArtSprite& a = book.sprites()[i];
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
        stats->sprites = static_cast<int>(book.sprites().size());
        stats->pages = static_cast<int>(pages.size());
        stats->milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    return true;
}

}  // namespace engine::art
