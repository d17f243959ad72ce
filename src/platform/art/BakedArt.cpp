/*
 * Keeps the indexes of the baked atlases in memory and loads their pages when sprites on them are
 * needed. OpenBakedArt fills the one shared Baked state and hooks into sprite lookup, scene
 * building and the frame start; CloseBakedArt undoes this. A page arrives in one of two ways:
 * LoadPages blocks until it is there, while StartStream decodes on a worker thread and
 * PumpBakedArt collects the result in later frames. Both ways end in RegisterPage, on the main
 * thread. The per-page `loaded` and `pending` flags tie them together: they belong to the main
 * thread, and workers share only a Stream with it.
 */
#include "platform/art/BakedArt.h"

#include <algorithm>
#include <chrono>
#include <deque>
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
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Sprite.h"

namespace engine::art {

namespace {

// A background decode hands its pages over one at a time, so at most one decoded page waits in
// memory beside the one being decoded (a picture-book page is 3.7 MB of pixels).
struct Stream {
    // Guards slot, error and cancel. The page list is complete before the worker starts, and the
    // worker goes by its own copy of the page files.
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> pages;  // in the order they are decoded
    std::optional<Image> slot;
    // The slot carries no page number: the picture in it is that of pages[taken], so both sides
    // must keep to the same order.
    std::size_t taken = 0;   // handed over so far (main thread only)
    // Set once, when a decode fails and the worker ends. A page decoded earlier may still wait in
    // the slot at that time.
    std::string error;
    bool cancel = false;
    std::thread worker;
};

// The three per-page vectors run parallel to index.pages and get their size in OpenBakedArt. A
// page at rest has both flags at 0; a request sets `pending`, and its arrival or failure clears
// that and sets `loaded`.
struct AtlasState {
    AtlasIndex index;
    std::vector<std::vector<int>> spritesOfPage;  // index into index.sprites
    std::vector<char> loaded;                     // per page: 1 its sprites registered, 2 it could not be read
    std::vector<char> pending;                    // per page: on its way in a stream
    std::vector<std::shared_ptr<Stream>> streams;
    // Width * height * 4 summed over the pages in state 1; failed pages add nothing.
    long long bytes = 0;
    // A failed page (2) counts too, so that waiting for an atlas ends even when a picture is
    // damaged. An atlas without pages is loaded from the start.
    bool AllLoaded() const { return std::all_of(loaded.begin(), loaded.end(), [](char c) { return c != 0; }); }
    bool AnyLoaded() const { return std::any_of(loaded.begin(), loaded.end(), [](char c) { return c != 0; }); }
};

struct Where {
    std::string atlas;
    int page = 0;
};

struct Baked {
    RenderDevice* device = nullptr;
    std::filesystem::path dir;
    // A std::map keeps its nodes in place, so the AtlasState pointers that Find hands out hold
    // until CloseBakedArt. The transparent std::less<> lets it look up a string_view without
    // making a string.
    std::map<std::string, AtlasState, std::less<>> atlases;
    std::unordered_map<std::string, Where> whereIs;
    std::optional<HandlerId> pump;
};

// Null while no baked art is open, which the public functions test before they use it.
std::unique_ptr<Baked>& B() {
    static std::unique_ptr<Baked> b;
    return b;
}

const char* kRebuild = " (rebuild the baked art: cmake --build --preset default)";


// Runs on worker threads too, so it takes the folder and the page as arguments and leaves B()
// alone. An empty image means failure, and `error` is then never empty, which Drain relies on to
// notice a failed stream.
Image DecodePage(const std::filesystem::path& dir, const AtlasIndex::Page& p, std::string& error) {
    std::string why;
    Image img = ReadPngFile((dir / p.file).string(), &why, {.checksums = false});
    if (img.Empty()) error = (dir / p.file).string() + ": " + why + kRebuild;
    return img;
}

// Makes the page's sprites; the sprites hold the texture, so it goes when the last user lets go.
void RegisterPage(AtlasState& a, int page, const TexturePtr& texture) {
    for (int i : a.spritesOfPage[static_cast<std::size_t>(page)]) {
        const auto& e = a.index.sprites[static_cast<std::size_t>(i)];
        auto s = std::make_shared<ui::Sprite>();
        s->name = e.name;
        s->texture = texture;
        s->rect = e.rect;
        s->pivot = e.pivot;
        // The index stores the border as left, bottom, right, top.
        s->borderLeft = e.border[0];
        s->borderBottom = e.border[1];
        s->borderRight = e.border[2];
        s->borderTop = e.border[3];
        ui::SpriteLibrary::Add(std::move(s));
    }
    const auto& p = a.index.pages[static_cast<std::size_t>(page)];
    // The cast comes before the product, so the multiplication is not done in int. A 1024 x 1024
    // page adds 4,194,304 bytes. Callers pass only pages that are not loaded, or the page would be
    // counted twice.
    a.bytes += static_cast<long long>(p.width) * p.height * 4;
    a.loaded[static_cast<std::size_t>(page)] = 1;
    a.pending[static_cast<std::size_t>(page)] = 0;
}

// A page that could not be read counts as loaded, without sprites: a lookup then answers none.
void FailPage(AtlasState& a, int page) {
    // State 2 keeps the page from being decoded again until UnregisterPage sets it back to 0.
    a.loaded[static_cast<std::size_t>(page)] = 2;
    a.pending[static_cast<std::size_t>(page)] = 0;
}

// Takes back what RegisterPage did, and clears a failed page as well so that it can be tried
// again. It leaves `pending` alone: callers stop the streams first, or a page still on its way
// would register itself afterwards.
void UnregisterPage(AtlasState& a, int page) {
    if (!a.loaded[static_cast<std::size_t>(page)]) return;
    for (int i : a.spritesOfPage[static_cast<std::size_t>(page)])
        ui::SpriteLibrary::Remove(a.index.sprites[static_cast<std::size_t>(i)].name);
    const auto& p = a.index.pages[static_cast<std::size_t>(page)];
    if (a.loaded[static_cast<std::size_t>(page)] == 1) a.bytes -= static_cast<long long>(p.width) * p.height * 4;
    a.loaded[static_cast<std::size_t>(page)] = 0;
}

// Starts one worker for the wanted pages that are neither loaded nor on their way. Asking twice
// therefore starts no second decode, and no thread is made when nothing is left.
void StartStream(AtlasState& a, const std::vector<int>& wanted) {
    auto st = std::make_shared<Stream>();
    for (int p : wanted)
        if (!a.loaded[static_cast<std::size_t>(p)] && !a.pending[static_cast<std::size_t>(p)]) {
            st->pages.push_back(p);
            a.pending[static_cast<std::size_t>(p)] = 1;
        }
    if (st->pages.empty()) return;
    std::vector<AtlasIndex::Page> files;
    // The worker gets copies of the page entries and of the folder, so it never reads the atlas
    // state that the main thread changes.
    for (int p : st->pages) files.push_back(a.index.pages[static_cast<std::size_t>(p)]);
    st->worker = std::thread([st, dir = B()->dir, files = std::move(files)] {
        for (const auto& p : files) {
            {
                std::lock_guard<std::mutex> lock(st->m);
                if (st->cancel) return;
            }
            std::string why;
            Image img = DecodePage(dir, p, why);
            std::unique_lock<std::mutex> lock(st->m);
            // The error is posted without waiting for the slot to empty, and the rest of the pages
            // are not tried. Drain takes a page left in the slot before it looks at the error.
            if (img.Empty()) {
                st->error = why;
                st->cv.notify_all();
                return;
            }
            // The worker holds its decoded page until the main thread has emptied the slot. This
            // keeps a long request from filling memory; a cancel also ends the wait, or Join would
            // block forever.
            st->cv.wait(lock, [&] { return !st->slot.has_value() || st->cancel; });
            if (st->cancel) return;
            st->slot = std::move(img);
            st->cv.notify_all();
        }
    });
    a.streams.push_back(std::move(st));
}

// Ends a stream whether it is finished or not. The flag is set under the lock so that a worker
// about to wait cannot miss it; a decode already running is finished first, so this can block for
// about one page.
void Join(Stream& st) {
    {
        std::lock_guard<std::mutex> lock(st.m);
        st.cancel = true;
    }
    st.cv.notify_all();
    if (st.worker.joinable()) st.worker.join();
}

// Stops every decode of the atlas; answers the pages they had not handed over yet.
std::vector<int> StopStreams(AtlasState& a) {
    std::vector<int> undone;
    for (auto& st : a.streams) {
        Join(*st);
        // After the join `taken` is final. A page decoded into the slot but not taken counts as
        // undone, and its pixels are dropped with the stream.
        for (std::size_t k = st->taken; k < st->pages.size(); ++k) {
            undone.push_back(st->pages[k]);
            a.pending[static_cast<std::size_t>(st->pages[k])] = 0;
        }
    }
    a.streams.clear();
    return undone;
}

// Takes what the worker has handed over; with `wait`, until the stream is done. True when it is
// done; a page that could not be read ends it with `error` (its pages count as loaded, without sprites).
bool Drain(AtlasState& a, Stream& st, bool wait, std::string& error) {
    // Each round takes one page. Without `wait` the loop ends as soon as the slot is empty, so a
    // frame usually takes a single page per stream, or more if the worker refills the slot in
    // time.
    while (st.taken < st.pages.size()) {
        std::optional<Image> page;
        {
            std::unique_lock<std::mutex> lock(st.m);
            if (wait) st.cv.wait(lock, [&] { return st.slot.has_value() || !st.error.empty(); });
            // The slot goes first, so pages decoded before the failure are kept. For pages 4, 5, 6
            // with 5 unreadable, 4 is registered, then 5 and 6 are both marked failed under one
            // error.
            if (!st.slot && !st.error.empty()) {
                error = st.error;
                for (; st.taken < st.pages.size(); ++st.taken) FailPage(a, st.pages[st.taken]);
                return true;
            }
            if (!st.slot) return false;
            page = std::move(st.slot);
            // A moved-from optional still holds a value, so without the reset the worker would
            // find the slot full and the next round would take an empty picture.
            st.slot.reset();
        }
        // The lock is released by now, so the worker can hand over its next page while the texture
        // is made here.
        st.cv.notify_all();
        const int p = st.pages[st.taken++];
        RegisterPage(a, p, B()->device->CreateTexture(*page));
    }
    return true;
}

// The index moves on only past an unfinished stream, since erasing a finished one brings the next
// into its place. With `wait` every stream of the atlas is finished and removed.
void DrainAll(AtlasState& a, bool wait) {
    for (std::size_t i = 0; i < a.streams.size();) {
        std::string why;
        if (!Drain(a, *a.streams[i], wait, why)) {
            ++i;
            continue;
        }
        if (!why.empty()) LogError("art: " + why);
        // The join must come before the erase: destroying a std::thread that is still joinable
        // ends the program.
        Join(*a.streams[i]);
        a.streams.erase(a.streams.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Null when nothing is open or the name is unknown.
AtlasState* Find(std::string_view atlas) {
    if (!B()) return nullptr;
    auto it = B()->atlases.find(atlas);
    return it == B()->atlases.end() ? nullptr : &it->second;
}

// Loads pages now, on the calling (main) thread: pages on their way are waited for, the rest decode a
// few at a time on other threads while their textures are made here, in order.
bool LoadPages(const std::vector<std::pair<AtlasState*, int>>& pages, std::string& error) {
    std::vector<std::pair<AtlasState*, int>> todo;
    for (const auto& [a, p] : pages) {
        // Waiting comes before the test of `loaded`, because draining is what sets that flag. It
        // finishes all the atlas's streams, including pages that were not asked for here. A page
        // that failed in a stream counts as loaded and is not tried again.
        if (a->pending[static_cast<std::size_t>(p)]) DrainAll(*a, true);
        if (!a->loaded[static_cast<std::size_t>(p)] && std::find(todo.begin(), todo.end(), std::pair{a, p}) == todo.end())
            todo.emplace_back(a, p);
    }
    if (todo.empty()) return true;
    if (B()->device->IsHeadless()) {
        // The headless device keeps no pixels: the pages only need to be there.
        for (const auto& [a, p] : todo) {
            const auto& page = a->index.pages[static_cast<std::size_t>(p)];
            std::error_code ec;
            if (!std::filesystem::exists(B()->dir / page.file, ec)) {
                error = (B()->dir / page.file).string() + ": missing" + kRebuild;
                return false;
            }
            // The size comes from the index, so sprites and byte counts match those of a real
            // device without a decode.
            RegisterPage(*a, p, B()->device->CreateTexture(page.width, page.height));
        }
        return true;
    }
    // At most this many decoded pages wait beside the one whose texture is being made.
    constexpr std::size_t kAhead = 3;
    std::deque<std::future<std::pair<Image, std::string>>> decodes;
    std::size_t next = 0;
    auto launch = [&] {
        const auto& [a, p] = todo[next++];
        // The folder and the page entry are copied into the task, so it does not depend on the
        // references of this call.
        decodes.push_back(std::async(std::launch::async, [dir = B()->dir, page = a->index.pages[static_cast<std::size_t>(p)]] {
            std::string why;
            Image img = DecodePage(dir, page, why);
            return std::make_pair(std::move(img), why);
        }));
    };
    while (next < todo.size() && decodes.size() < kAhead) launch();
    bool ok = true;
    for (const auto& [a, p] : todo) {
        auto [img, why] = decodes.front().get();
        decodes.pop_front();
        if (ok && next < todo.size()) launch();
        if (!ok) continue;
        if (img.Empty()) {
            error = why;
            ok = false;
            continue;
        }
        RegisterPage(*a, p, B()->device->CreateTexture(img));
    }
    return ok;
}

bool LoadPages(AtlasState& a, const std::vector<int>& pages, std::string& error) {
    std::vector<std::pair<AtlasState*, int>> list;
    for (int p : pages) list.emplace_back(&a, p);
    return LoadPages(list, error);
}

// Before a scene is built: the pages of every sprite its files name, decoded side by side instead of
// one by one as the build looks them up. Atlases of a picture to a page load only what is asked for.
void PrefetchScene(const std::vector<std::string>& texts) {
    if (!B()) return;
    std::vector<std::pair<AtlasState*, int>> pages;
    for (const auto& text : texts) {
        // Texts that name no baked sprite are passed over, so the list may hold any strings. A
        // page named by several texts may be added more than once; LoadPages drops the repeats.
        auto it = B()->whereIs.find(text);
        if (it == B()->whereIs.end()) continue;
        AtlasState* a = Find(it->second.atlas);
        if (!a || a->index.onePerPage || a->loaded[static_cast<std::size_t>(it->second.page)]) continue;
        pages.emplace_back(a, it->second.page);
    }
    std::string why;
    // A failure is only logged, and the scene is built all the same.
    if (!pages.empty() && !LoadPages(pages, why)) LogError("art: " + why);
}

std::vector<int> AllPages(const AtlasState& a) {
    std::vector<int> pages(a.index.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<int>(i);
    return pages;
}


// The pages that hold the named sprites, by atlas; names nobody bakes are left out.
std::map<std::string, std::vector<int>, std::less<>> PagesOf(const std::vector<std::string>& sprites) {
    // Each page appears once, in the order first named: two sprites on page 0 and one on page 2 of
    // "ui" give "ui" -> {0, 2}. The atlas names come from whereIs, which is filled together with
    // `atlases`, so callers may use the result of Find on them without a null test.
    std::map<std::string, std::vector<int>, std::less<>> out;
    if (!B()) return out;
    for (const auto& name : sprites) {
        auto it = B()->whereIs.find(name);
        if (it == B()->whereIs.end()) continue;
        auto& pages = out[it->second.atlas];
        if (std::find(pages.begin(), pages.end(), it->second.page) == pages.end()) pages.push_back(it->second.page);
    }
    return out;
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
    // Whatever was open goes first, so a failed open leaves no baked art open at all.
    CloseBakedArt();
    auto list = ReadFileText(dir / "atlases.txt");
    if (!list) {
        error = MissingMessage(dir / "atlases.txt");
        return false;
    }
    // Built aside and moved into B() only when every listed index has been read; an early return
    // drops it whole.
    auto b = std::make_unique<Baked>();
    b->device = &device;
    b->dir = dir;
    std::vector<std::string> missing;
    std::size_t pos = 0;
    while (pos < list->size()) {
        std::size_t end = list->find('\n', pos);
        // A last line without a line break runs to the end of the text. For "ui\nehon" the ends
        // are 2 and 7, and `pos` becomes 3, then 8, which stops the loop.
        if (end == std::string::npos) end = list->size();
        std::string stem = list->substr(pos, end - pos);
        pos = end + 1;
        if (stem.empty()) continue;
        const auto file = AtlasIndexPath(dir, stem);
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            // Missing files are gathered so that one message names them all, while a damaged index
            // stops the opening at once.
            missing.push_back(file.filename().string());
            continue;
        }
        std::string why;
        auto index = ReadAtlasIndex(file, why);
        if (!index) {
            error = why + " (rebuild the baked art: cmake --build --preset default)";
            return false;
        }
        AtlasState& a = b->atlases[stem];
        a.spritesOfPage.resize(index->pages.size());
        for (std::size_t i = 0; i < index->sprites.size(); ++i) {
            const auto& s = index->sprites[i];
            // When two atlases hold the same sprite name, the one read later wins the lookup.
            b->whereIs[s.name] = {stem, s.page};
            a.spritesOfPage[static_cast<std::size_t>(s.page)].push_back(static_cast<int>(i));
        }
        a.loaded.assign(index->pages.size(), 0);
        a.pending.assign(index->pages.size(), 0);
        // Moved last, because the loops above still read the sprites and the page count from it.
        a.index = std::move(*index);
    }
    if (!missing.empty()) {
        std::string names;
        for (auto& m : missing) names += (names.empty() ? "" : ", ") + m;
        error = MissingMessage(dir / names);
        return false;
    }
    // The hooks set below read B(), so the state has to be in place before them.
    B() = std::move(b);
    // A sprite looked up before its page is loaded loads that page (not the whole atlas).
    ui::SpriteLibrary::SetFallback([](std::string_view name) {
        // B() is used here without a null test, which holds because CloseBakedArt removes this
        // fallback before it drops the state.
        auto it = B()->whereIs.find(std::string(name));
        if (it == B()->whereIs.end()) return false;
        AtlasState* a = Find(it->second.atlas);
        // A loaded page has already registered what it can, so a name still not found there is
        // given up rather than decoded again.
        if (!a || a->loaded[static_cast<std::size_t>(it->second.page)]) return false;
        std::string why;
        if (!LoadPages(*a, {it->second.page}, why)) {
            // LoadPages leaves the page unmarked when it fails, so the next lookup of the name
            // tries it again.
            LogError("art: " + why);
            return false;
        }
        return true;
    });
    B()->pump = Engine::onFrameStart().Add([] { PumpBakedArt(); });
    SetScenePrefetch(&PrefetchScene);
    return true;
}

void CloseBakedArt() {
    if (!B()) return;
    if (B()->pump) Engine::onFrameStart().Remove(*B()->pump);
    // The hooks come off before the state is torn down, so no lookup or scene build can start a
    // load in the middle of it.
    ui::SpriteLibrary::SetFallback(nullptr);
    SetScenePrefetch(nullptr);
    for (auto& [stem, a] : B()->atlases) {
        // Joins the workers, so none of them outlives the state, and no page arrives after its
        // atlas has been cleared.
        StopStreams(a);
        for (std::size_t p = 0; p < a.loaded.size(); ++p) UnregisterPage(a, static_cast<int>(p));
    }
    B().reset();
}

bool BakedArtOpen() {
    return B() != nullptr;
}

std::string AtlasOf(std::string_view sprite) {
    if (!B()) return {};
    auto it = B()->whereIs.find(std::string(sprite));
    return it == B()->whereIs.end() ? std::string() : it->second.atlas;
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
    // Pages already loaded are in the list as well; LoadPages skips them.
    return LoadPages(*a, AllPages(*a), error);
}

// Stops at the first failure; atlases loaded before it stay loaded.
bool LoadAtlases(const std::vector<std::string>& atlases, std::string& error) {
    for (const auto& a : atlases)
        if (!LoadAtlas(a, error)) return false;
    return true;
}

// An unknown name answers false here, whereas AtlasesReady passes over it.
bool AtlasLoaded(std::string_view atlas) {
    AtlasState* a = Find(atlas);
    return a && a->AllLoaded();
}

// Names without a page are left out by PagesOf, so a list of only such names succeeds without
// loading.
bool LoadSprites(const std::vector<std::string>& sprites, std::string& error) {
    for (auto& [atlas, pages] : PagesOf(sprites))
        if (!LoadPages(*Find(atlas), pages, error)) return false;
    return true;
}

// An unknown name is logged and the others still go ahead. Decode errors appear later, logged by
// DrainAll when the stream is collected.
void RequestAtlases(const std::vector<std::string>& atlases) {
    for (const auto& name : atlases) {
        AtlasState* a = Find(name);
        if (!a) {
            LogError("art: no baked atlas \"" + name + "\"");
            continue;
        }
        std::string why;
        if (B()->device->IsHeadless()) {
            // Nothing to decode without pixels: done at once.
            if (!LoadPages(*a, AllPages(*a), why)) LogError("art: " + why);
            continue;
        }
        StartStream(*a, AllPages(*a));
    }
}

// Each atlas involved gets its own stream, so sprites from two atlases decode on two threads.
void RequestSprites(const std::vector<std::string>& sprites) {
    for (auto& [atlas, pages] : PagesOf(sprites)) {
        AtlasState& a = *Find(atlas);
        std::string why;
        if (B()->device->IsHeadless()) {
            if (!LoadPages(a, pages, why)) LogError("art: " + why);
            continue;
        }
        StartStream(a, pages);
    }
}

bool AtlasesReady(const std::vector<std::string>& atlases) {
    for (const auto& name : atlases) {
        AtlasState* a = Find(name);
        // Unknown atlases do not hold the answer back, so a wait on a wrong name still ends.
        if (a && !a->AllLoaded()) return false;
    }
    return true;
}

// The answer changes to true only through PumpBakedArt or a blocking load, since a decoded page
// counts once its sprites are registered.
bool SpritesReady(const std::vector<std::string>& sprites) {
    for (auto& [atlas, pages] : PagesOf(sprites)) {
        const AtlasState& a = *Find(atlas);
        for (int p : pages)
            if (!a.loaded[static_cast<std::size_t>(p)]) return false;
    }
    return true;
}

// Never waits for a decode, so the cost to a frame is the textures of the pages that are ready.
void PumpBakedArt() {
    if (!B()) return;
    for (auto& [stem, a] : B()->atlases)
        if (!a.streams.empty()) DrainAll(a, false);
}

void UnloadAtlas(std::string_view atlas) {
    AtlasState* a = Find(atlas);
    if (!a) return;
    // The streams stop before the pages go, or a page on its way would register its sprites after
    // the unload. The undone pages are dropped, as the whole atlas is given up.
    StopStreams(*a);
    for (int p : AllPages(*a)) UnregisterPage(*a, p);
    a->bytes = 0;
}

void UnloadSprites(const std::vector<std::string>& sprites) {
    for (auto& [atlas, given] : PagesOf(sprites)) {
        AtlasState& a = *Find(atlas);
        const auto& pages = given;  // Clang 14 cannot capture a structured binding
        // Pages still on their way that nobody gave up go on decoding.
        std::vector<int> undone = StopStreams(a);
        const std::vector<int>& gone = pages;
        // Say a stream of pages 0 to 3 has handed over 0 and page 2 is given up: undone is {1, 2,
        // 3}, and {1, 3} is left to decode again. Page 0 stays loaded.
        std::erase_if(undone, [&gone](int p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
        for (int p : pages) UnregisterPage(a, p);
        // This works because StopStreams cleared `pending` for these pages; StartStream would skip
        // them otherwise.
        if (!undone.empty()) StartStream(a, undone);
    }
}

BakedArtStats GetBakedArtStats() {
    BakedArtStats s;
    if (!B()) return s;
    for (auto& [stem, a] : B()->atlases) {
        ++s.atlases;
        if (a.AnyLoaded()) ++s.loaded;
        s.pixelBytes += a.bytes;
        // Counts state 1 only, as a failed page holds no pixels.
        s.pages += static_cast<int>(std::count(a.loaded.begin(), a.loaded.end(), char(1)));
    }
    return s;
}

}  // namespace engine::art
