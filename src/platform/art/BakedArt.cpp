#include "platform/art/BakedArt.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/art/AtlasIndex.h"
#include "platform/render/Png.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Sprite.h"

namespace engine::art {

namespace {

// A background decode hands its pages over one at a time, so at most one decoded page waits in
// memory beside the one being decoded (a picture-book page is 64 MB of pixels).
struct Stream {
    std::mutex m;
    std::condition_variable cv;
    std::optional<Image> slot;
    std::string error;
    bool cancel = false;
    std::thread worker;
};

struct AtlasState {
    AtlasIndex index;
    bool loaded = false;
    std::shared_ptr<Stream> stream;
    std::vector<TexturePtr> textures;  // made so far
    long long bytes = 0;
};

struct Baked {
    RenderDevice* device = nullptr;
    std::filesystem::path dir;
    std::map<std::string, AtlasState, std::less<>> atlases;
    std::unordered_map<std::string, std::string> atlasOfSprite;
    std::optional<HandlerId> pump;
};

std::unique_ptr<Baked>& B() {
    static std::unique_ptr<Baked> b;
    return b;
}

const char* kRebuild = " (rebuild the baked art: cmake --build --preset default)";

Image DecodePage(const std::filesystem::path& dir, const AtlasIndex::Page& p, std::string& error) {
    std::string why;
    Image img = ReadPngFile((dir / p.file).string(), &why, {.checksums = false});
    if (img.Empty()) error = (dir / p.file).string() + ": " + why + kRebuild;
    return img;
}

void AddPage(AtlasState& a, const Image& page) {
    a.textures.push_back(B()->device->CreateTexture(page));
    a.bytes += static_cast<long long>(page.Width()) * page.Height() * 4;
}

void Register(AtlasState& a) {
    for (const auto& e : a.index.sprites) {
        auto s = std::make_shared<ui::Sprite>();
        s->name = e.name;
        s->texture = a.textures[static_cast<std::size_t>(e.page)];
        s->rect = e.rect;
        s->pivot = e.pivot;
        s->borderLeft = e.border[0];
        s->borderBottom = e.border[1];
        s->borderRight = e.border[2];
        s->borderTop = e.border[3];
        ui::SpriteLibrary::Add(std::move(s));
    }
    a.textures.clear();  // the sprites hold them now
    a.loaded = true;
}

void StopStream(AtlasState& a) {
    if (!a.stream) return;
    {
        std::lock_guard<std::mutex> lock(a.stream->m);
        a.stream->cancel = true;
    }
    a.stream->cv.notify_all();
    if (a.stream->worker.joinable()) a.stream->worker.join();
    a.stream.reset();
}

// Takes what the worker has handed over; with `wait`, until the atlas is complete. False with
// `error` when a page could not be read (the atlas then counts as loaded, without sprites).
bool Drain(AtlasState& a, bool wait, std::string& error) {
    Stream& st = *a.stream;
    while (a.textures.size() < a.index.pages.size()) {
        std::optional<Image> page;
        {
            std::unique_lock<std::mutex> lock(st.m);
            if (wait) st.cv.wait(lock, [&] { return st.slot.has_value() || !st.error.empty(); });
            if (!st.error.empty()) {
                error = st.error;
                lock.unlock();
                StopStream(a);
                a.textures.clear();
                a.loaded = true;
                return false;
            }
            if (!st.slot) return true;
            page = std::move(st.slot);
            st.slot.reset();
        }
        st.cv.notify_all();
        AddPage(a, *page);
    }
    StopStream(a);
    Register(a);
    return true;
}

AtlasState* Find(std::string_view atlas) {
    if (!B()) return nullptr;
    auto it = B()->atlases.find(atlas);
    return it == B()->atlases.end() ? nullptr : &it->second;
}

std::string MissingMessage(const std::filesystem::path& what) {
    return "the baked art is missing (" + what.string() +
           "); build it with `cmake --build --preset default` (the slumride_baked_art target), or point "
           "SLUMRIDE_BAKED at a folder that holds it";
}

}  // namespace

std::filesystem::path BakedArtDir() {
    return BakedRoot() / "art";
}

bool OpenBakedArt(RenderDevice& device, const std::filesystem::path& dir, std::string& error) {
    CloseBakedArt();
    auto list = ReadFileText(dir / "atlases.txt");
    if (!list) {
        error = MissingMessage(dir / "atlases.txt");
        return false;
    }
    auto b = std::make_unique<Baked>();
    b->device = &device;
    b->dir = dir;
    std::vector<std::string> missing;
    std::size_t pos = 0;
    while (pos < list->size()) {
        std::size_t end = list->find('\n', pos);
        if (end == std::string::npos) end = list->size();
        std::string stem = list->substr(pos, end - pos);
        pos = end + 1;
        if (stem.empty()) continue;
        const auto file = AtlasIndexPath(dir, stem);
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            missing.push_back(file.filename().string());
            continue;
        }
        std::string why;
        auto index = ReadAtlasIndex(file, why);
        if (!index) {
            error = why + " (rebuild the baked art: cmake --build --preset default)";
            return false;
        }
        for (const auto& s : index->sprites) b->atlasOfSprite[s.name] = stem;
        b->atlases[stem].index = std::move(*index);
    }
    if (!missing.empty()) {
        std::string names;
        for (auto& m : missing) names += (names.empty() ? "" : ", ") + m;
        error = MissingMessage(dir / names);
        return false;
    }
    B() = std::move(b);
    ui::SpriteLibrary::SetFallback([](std::string_view name) {
        const std::string atlas = AtlasOf(name);
        if (atlas.empty() || AtlasLoaded(atlas)) return false;
        std::string why;
        if (!LoadAtlas(atlas, why)) {
            LogError("art: " + why);
            return false;
        }
        return true;
    });
    B()->pump = Engine::onFrameStart().Add([] { PumpBakedArt(); });
    return true;
}

void CloseBakedArt() {
    if (!B()) return;
    if (B()->pump) Engine::onFrameStart().Remove(*B()->pump);
    ui::SpriteLibrary::SetFallback(nullptr);
    for (auto& [stem, a] : B()->atlases) {
        StopStream(a);
        if (a.loaded)
            for (const auto& s : a.index.sprites) ui::SpriteLibrary::Remove(s.name);
    }
    B().reset();
}

bool BakedArtOpen() {
    return B() != nullptr;
}

std::string AtlasOf(std::string_view sprite) {
    if (!B()) return {};
    auto it = B()->atlasOfSprite.find(std::string(sprite));
    return it == B()->atlasOfSprite.end() ? std::string() : it->second;
}

std::vector<std::string> AtlasNames() {
    std::vector<std::string> names;
    if (B())
        for (auto& [stem, a] : B()->atlases) names.push_back(stem);
    return names;
}

std::vector<std::string> AtlasSprites(std::string_view atlas) {
    std::vector<std::string> names;
    if (AtlasState* a = Find(atlas))
        for (const auto& s : a->index.sprites) names.push_back(s.name);
    return names;
}

bool LoadAtlas(std::string_view atlas, std::string& error) {
    AtlasState* a = Find(atlas);
    if (!a) {
        error = "no baked atlas \"" + std::string(atlas) + "\"";
        return false;
    }
    if (a->loaded) return true;
    if (a->stream) return Drain(*a, true, error);
    const auto& pages = a->index.pages;
    if (B()->device->IsHeadless()) {
        // The headless device keeps no pixels: the pages only need to be there.
        for (const auto& p : pages) {
            std::error_code ec;
            if (!std::filesystem::exists(B()->dir / p.file, ec)) {
                error = (B()->dir / p.file).string() + ": missing" + kRebuild;
                return false;
            }
            a->textures.push_back(B()->device->CreateTexture(p.width, p.height));
        }
        Register(*a);
        return true;
    }
    // Pages decode side by side; the textures are made here, in page order.
    std::vector<std::future<std::pair<Image, std::string>>> decodes;
    for (const auto& p : pages)
        decodes.push_back(std::async(std::launch::async, [dir = B()->dir, p] {
            std::string why;
            Image img = DecodePage(dir, p, why);
            return std::make_pair(std::move(img), why);
        }));
    bool ok = true;
    for (auto& d : decodes) {
        auto [img, why] = d.get();
        if (!ok) continue;
        if (img.Empty()) {
            error = why;
            ok = false;
            continue;
        }
        AddPage(*a, img);
    }
    if (!ok) {
        a->textures.clear();
        a->bytes = 0;
        return false;
    }
    Register(*a);
    return true;
}

bool LoadAtlases(const std::vector<std::string>& atlases, std::string& error) {
    for (const auto& a : atlases)
        if (!LoadAtlas(a, error)) return false;
    return true;
}

bool AtlasLoaded(std::string_view atlas) {
    AtlasState* a = Find(atlas);
    return a && a->loaded;
}

void RequestAtlases(const std::vector<std::string>& atlases) {
    for (const auto& name : atlases) {
        AtlasState* a = Find(name);
        if (!a) {
            LogError("art: no baked atlas \"" + name + "\"");
            continue;
        }
        if (a->loaded || a->stream) continue;
        if (B()->device->IsHeadless()) {
            // Nothing to decode without pixels: done at once.
            std::string why;
            if (!LoadAtlas(name, why)) LogError("art: " + why);
            continue;
        }
        a->stream = std::make_shared<Stream>();
        a->stream->worker = std::thread([st = a->stream, dir = B()->dir, pages = a->index.pages] {
            for (const auto& p : pages) {
                std::string why;
                Image img = DecodePage(dir, p, why);
                std::unique_lock<std::mutex> lock(st->m);
                if (img.Empty()) {
                    st->error = why;
                    st->cv.notify_all();
                    return;
                }
                st->cv.wait(lock, [&] { return !st->slot.has_value() || st->cancel; });
                if (st->cancel) return;
                st->slot = std::move(img);
                st->cv.notify_all();
            }
        });
    }
}

bool AtlasesReady(const std::vector<std::string>& atlases) {
    for (const auto& name : atlases) {
        AtlasState* a = Find(name);
        if (a && !a->loaded) return false;
    }
    return true;
}

void PumpBakedArt() {
    if (!B()) return;
    for (auto& [stem, a] : B()->atlases) {
        if (!a.stream) continue;
        std::string why;
        if (!Drain(a, false, why)) LogError("art: " + why);
    }
}

void UnloadAtlas(std::string_view atlas) {
    AtlasState* a = Find(atlas);
    if (!a) return;
    StopStream(*a);
    a->textures.clear();
    if (!a->loaded) return;
    for (const auto& s : a->index.sprites) ui::SpriteLibrary::Remove(s.name);
    a->loaded = false;
    a->bytes = 0;
}

BakedArtStats GetBakedArtStats() {
    BakedArtStats s;
    if (!B()) return s;
    for (auto& [stem, a] : B()->atlases) {
        ++s.atlases;
        if (a.loaded) {
            ++s.loaded;
            s.pixelBytes += a.bytes;
        }
    }
    return s;
}

}  // namespace engine::art
