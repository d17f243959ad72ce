#include "scenes/EhonPages.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/art/BakedArt.h"
#include "platform/render/Text.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"

namespace {

using engine::art::DrawnArt;

// Thrown on the loading thread when the program ends under a running load: the drawing stops at its
// next emoji instead of finishing pages nobody will see.
struct Cancelled {};

// One load: the worker draws, the main thread answers its emoji and takes the result.
struct Load {
    struct Ask {
        std::string emoji;
        int pixels = 0;
        engine::Image answer;
        bool done = false;
    };
    std::mutex m;
    std::condition_variable cv;
    std::deque<Ask*> asks;
    bool cancelled = false;
    std::atomic<bool> finished{false};
    bool ok = false;
    std::string error;
    DrawnArt art;
    std::thread thread;

    engine::Image AskMainThread(std::string_view emoji, int pixels) {
        Ask ask{std::string(emoji), pixels, {}, false};
        std::unique_lock lock(m);
        if (cancelled) throw Cancelled{};
        asks.push_back(&ask);
        cv.wait(lock, [&] { return ask.done || cancelled; });
        if (!ask.done) {
            std::erase(asks, &ask);
            throw Cancelled{};
        }
        return std::move(ask.answer);
    }
    void Answer() {
        std::lock_guard lock(m);
        while (!asks.empty()) {
            Ask* a = asks.front();
            asks.pop_front();
            a->answer = engine::TextSystem::Shared().RenderEmoji(a->emoji, a->pixels);
            a->done = true;
        }
        cv.notify_all();
    }
    void Join() {
        {
            std::lock_guard lock(m);
            cancelled = true;
        }
        cv.notify_all();
        if (thread.joinable()) thread.join();
    }
};

struct Store {
    std::unique_ptr<Load> load;
    std::map<std::string, EhonAtlas, std::less<>> atlases;
    bool loaded = false;
    // The game's path: the baked pages of the books now open, each held by a count.
    std::unordered_map<std::string, int> holds;
    std::vector<std::string> waiting;  // asked for, not in yet
    std::optional<engine::HandlerId> pump;
    EhonPages::Source source;
    // A load still running when the program ends is waited for before the art it draws goes away.
    ~Store() {
        if (load) load->Join();
    }
};

Store& S() {
    static Store store;
    return store;
}

bool IsDifference(std::string_view name) {
    if (name.size() < 2) return false;
    const char last = name.back();
    const char before = name[name.size() - 2];
    return (last == 'a' || last == 'b') && before >= '0' && before <= '9';
}

// "IF-3" → 2: two additional pages to an atlas, the seventh alone in the fourth.
int AdditionalAtlasNo(std::string_view name) {
    const auto dash = name.rfind('-');
    int n = 0;
    for (std::size_t i = dash == std::string_view::npos ? 0 : dash + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') break;
        n = n * 10 + (name[i] - '0');
    }
    return std::clamp((n + 1) / 2, 1, 4);
}

constexpr std::string_view kScenario = "シナリオ";

}  // namespace

std::shared_ptr<const engine::ui::Sprite> EhonAtlas::GetSprite(std::string_view sprite) const {
    auto it = sprites.find(std::string(sprite));
    return it == sprites.end() ? nullptr : it->second;
}

std::string EhonPages::AtlasOf(std::string_view page) {
    if (IsDifference(page)) return std::string(DiffAtlas);
    if (page.starts_with(kScenario)) {
        std::string_view rest = page.substr(kScenario.size());
        return "絵本" + std::string(rest.substr(0, rest.find('-')));
    }
    return "追加絵本" + std::to_string(AdditionalAtlasNo(page));
}

bool EhonPages::DefaultSource(const engine::art::EmojiSource&, DrawnArt&, std::string& error) {
    // The game reads the baked atlas (Init); without it open (tests) there are no pages.
    error = "the baked art is not open";
    return false;
}

void EhonPages::SetSource(Source source) {
    S().source = std::move(source);
}

bool EhonPages::Baked() {
    return !S().source && engine::art::BakedArtOpen();
}

void EhonPages::Init() {
    Store& s = S();
    // The game asks for each book's pages when it opens (Acquire): nothing is loaded ahead.
    if (Baked() || s.loaded || s.load) return;
    s.load = std::make_unique<Load>();
    Load* load = s.load.get();
    Source source = s.source ? s.source : Source(&EhonPages::DefaultSource);
    load->thread = std::thread([load, source = std::move(source)] {
        engine::art::EmojiSource emoji = [load](std::string_view e, int px) { return load->AskMainThread(e, px); };
        try {
            load->ok = source(emoji, load->art, load->error);
        } catch (const Cancelled&) {
            load->ok = false;
            load->error = "the load was stopped";
        }
        load->finished = true;
    });
    s.pump = engine::Engine::onFrameStart().Add(&EhonPages::Pump);
}

std::vector<std::string> EhonPages::PagesOf(const std::vector<std::string>& illustrationIds) {
    std::vector<std::string> pages;
    auto add = [&](std::string name) {
        if (std::find(pages.begin(), pages.end(), name) == pages.end()) pages.push_back(std::move(name));
    };
    for (const auto& id : illustrationIds) {
        if (id.empty()) continue;
        std::string name = id.starts_with("IF-") ? id : std::string(kScenario) + id;
        // A difference is shown over its picture (the name without its letters).
        if (IsDifference(name)) {
            std::string base = name;
            std::erase_if(base, [](char c) { return c == 'a' || c == 'b'; });
            add(std::move(base));
        }
        add(std::move(name));
    }
    return pages;
}

void EhonPages::Acquire(const std::vector<std::string>& pages) {
    Store& s = S();
    if (!Baked()) return;  // the drawn pages (tests) are all there once loaded
    std::vector<std::string> fresh;
    for (const auto& p : pages)
        if (++s.holds[p] == 1) fresh.push_back(p);
    if (fresh.empty()) return;
    engine::art::RequestSprites(fresh);
    s.waiting.insert(s.waiting.end(), fresh.begin(), fresh.end());
    if (!s.pump) s.pump = engine::Engine::onFrameStart().Add(&EhonPages::Pump);
    Pump();  // without pixels (headless) they are in at once
}

void EhonPages::Release(const std::vector<std::string>& pages) {
    Store& s = S();
    std::vector<std::string> gone;
    for (const auto& p : pages) {
        auto it = s.holds.find(p);
        if (it == s.holds.end() || --it->second > 0) continue;
        s.holds.erase(it);
        std::erase(s.waiting, p);
        if (auto a = s.atlases.find(AtlasOf(p)); a != s.atlases.end()) a->second.sprites.erase(p);
        gone.push_back(p);
    }
    // An image still showing one keeps its texture until it lets go.
    if (!gone.empty() && Baked()) engine::art::UnloadSprites(gone);
}

void EhonPages::Pump() {
    Store& s = S();
    if (!s.waiting.empty() && engine::art::SpritesReady(s.waiting)) {
        for (const auto& name : s.waiting) {
            auto sprite = engine::ui::SpriteLibrary::Find(name);
            if (!sprite) continue;  // a page that could not be read (logged): no picture
            std::string atlas = AtlasOf(name);
            EhonAtlas& a = s.atlases[atlas];
            a.name = atlas;
            a.sprites[name] = std::move(sprite);
        }
        s.waiting.clear();
    }
    if (s.load) {
        s.load->Answer();
        if (s.load->finished) Finish();
    }
    if (s.waiting.empty() && !s.load && s.pump) {
        engine::Engine::onFrameStart().Remove(*s.pump);
        s.pump.reset();
    }
}

void EhonPages::Finish() {
    Store& s = S();
    std::unique_ptr<Load> load = std::move(s.load);
    load->Join();
    if (s.pump) engine::Engine::onFrameStart().Remove(*s.pump);
    s.pump.reset();
    s.loaded = true;
    s.atlases.clear();
    if (!load->ok) {
        // No pages: the book shows no pictures and play goes on.
        engine::LogError("EhonPages: " + load->error);
        return;
    }
    engine::RenderDevice* device = engine::ui::UiDevice();
    if (!device) return;
    for (auto& sprite : engine::art::MakeSprites(*device, load->art)) {
        std::string atlas = AtlasOf(sprite->name);
        EhonAtlas& a = s.atlases[atlas];
        a.name = atlas;
        a.sprites[sprite->name] = std::move(sprite);
    }
}

engine::Task EhonPages::WaitLoading() {
    if (IsLoaded()) co_return;
    Init();
    co_await engine::WaitUntil{[] {
        Pump();
        return IsLoaded();
    }};
}

engine::Task EhonPages::Destroy() {
    // A running load finishes first (its pump goes with it).
    if (IsLoading()) co_await engine::WaitUntil{[] {
        Pump();
        return !IsLoading();
    }};
    Store& s = S();
    std::vector<std::string> held;
    for (auto& [name, count] : s.holds) held.push_back(name);
    s.holds.clear();
    if (!held.empty() && Baked()) engine::art::UnloadSprites(held);
    s.atlases.clear();
    s.loaded = false;
    engine::Engine::UnloadUnusedAssets();
}

void EhonPages::ResetForTests() {
    Store& s = S();
    if (s.load) {
        s.load->Join();
        s.load.reset();
    }
    if (s.pump) engine::Engine::onFrameStart().Remove(*s.pump);
    s.pump.reset();
    s.atlases.clear();
    s.loaded = false;
    s.holds.clear();
    s.waiting.clear();
}

bool EhonPages::IsLoaded() {
    const Store& s = S();
    return Baked() ? s.waiting.empty() : s.loaded;
}

bool EhonPages::IsLoading() {
    return S().load != nullptr || !S().waiting.empty();
}

const EhonAtlas* EhonPages::Get(std::string_view atlas) {
    auto& a = S().atlases;
    auto it = a.find(atlas);
    return it == a.end() ? nullptr : &it->second;
}

std::shared_ptr<const engine::ui::Sprite> EhonPages::GetSprite(std::string_view name) {
    if (name.starts_with(kScenario)) {
        const EhonAtlas* a = Get(AtlasOf(name));
        return a ? a->GetSprite(name) : nullptr;
    }
    for (int i = 1; i <= 4; ++i)
        if (const EhonAtlas* a = Get("追加絵本" + std::to_string(i)))
            if (auto sprite = a->GetSprite(name)) return sprite;
    return nullptr;
}

void EhonPages::SetNativePosition(engine::ui::Image& image) const {
    auto& rect = image.transform();
    rect.anchoredPosition = {0, 0};
    const engine::ui::Sprite* sprite = image.sprite.get();
    if (!sprite) return;
    for (const EhonPage& p : _pages)
        if (p.name == sprite->name) {
            rect.anchoredPosition = p.position;
            return;
        }
}

void EhonPages::Register() {
    engine::RegisterStruct<EhonPage>("EhonPage").Field("name", &EhonPage::name).Field("position", &EhonPage::position);
    engine::RegisterComponent<EhonPages>("EhonPages").Field("_pages", &EhonPages::_pages);
}
