#pragma once
// The picture-book art, shared by the picture book, the ending and the title's books. In the game a
// book asks for the pages it shows when it opens (Acquire: decoded off the main thread from the baked
// picture-book atlas, a page each) and gives them back when it closes (Release); nothing is loaded
// ahead, so the title and the town hold no page they do not show. The pages are grouped in named
// atlases: one per chapter ("絵本1" holds "シナリオ1-…"), four for the additional books
// ("追加絵本1" … "追加絵本4", the "IF-" pages) and "絵本差分" for the difference overlays.
//
// As a component it carries the authored placement of the difference images (`_pages`).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/art/ArtInstall.h"

namespace engine::ui {
class Image;
struct Sprite;
}  // namespace engine::ui

// One atlas of the book: its pictures by name.
class EhonAtlas {
  public:
    std::string name;
    std::unordered_map<std::string, std::shared_ptr<const engine::ui::Sprite>> sprites;
    std::shared_ptr<const engine::ui::Sprite> GetSprite(std::string_view sprite) const;
};

class EhonPages : public engine::ComponentT<EhonPages> {
  public:
    struct EhonPage {
        std::string name;
        engine::Vec2 position;
    };
    std::vector<EhonPage> _pages;

    static constexpr std::string_view OSFolder = "Android";
    static constexpr std::string_view DiffAtlas = "絵本差分";

    // With a drawing source (tests): starts drawing every page unless loaded or loading. With the
    // baked art (the game) nothing: books ask for their pages.
    static void Init();
    // Ends when every page asked for is there (with a source: when all are drawn).
    static engine::Task WaitLoading();
    // Lets a running load finish, then lets go of every page.
    static engine::Task Destroy();
    static bool IsLoaded();
    static bool IsLoading();

    // The pages a book shows, from its rows' illustration ids ("1-1-3a" → "シナリオ1-1-3" and
    // "シナリオ1-1-3a"; "IF-2" → "IF-2"), each once.
    static std::vector<std::string> PagesOf(const std::vector<std::string>& illustrationIds);
    // Held by count: the first hold asks for a page, the last release lets it go.
    static void Acquire(const std::vector<std::string>& pages);
    static void Release(const std::vector<std::string>& pages);

    static const EhonAtlas* Get(std::string_view atlas);
    // "シナリオ…" from its chapter's atlas; anything else from the first additional atlas that has it.
    static std::shared_ptr<const engine::ui::Sprite> GetSprite(std::string_view name);
    // The atlas a page belongs to: "シナリオ1-2-3" → "絵本1"; a difference ("…a", "…b") → "絵本差分";
    // any other page → "" (one of the additional atlases).
    static std::string AtlasOf(std::string_view page);

    // At (0, 0), or at the authored position of the image's sprite.
    void SetNativePosition(engine::ui::Image& image) const;

    // Where the pages come from (tests): runs on a worker thread and fills the drawn pictures; the
    // emoji it needs are drawn on the main thread through `emoji`. Without a source set, the game takes
    // the build's baked "ehon" atlas, a book's pages at a time (Acquire, engine::art::RequestSprites);
    // the default source, used only when no baked art is open, has no pages.
    using Source = std::function<bool(const engine::art::EmojiSource& emoji, engine::art::DrawnArt& out,
                                      std::string& error)>;
    static void SetSource(Source source);
    static bool DefaultSource(const engine::art::EmojiSource& emoji, engine::art::DrawnArt& out,
                              std::string& error);
    // Waits for a running load and forgets the pages at once (tests, shutdown).
    static void ResetForTests();

    static void Register();

  private:
    static bool Baked();
    static void Pump();
    static void Finish();
};
