// Cost of text: laying out a screenful of Japanese rich text (uncached and cached), and submitting a
// frame of many small labels to the headless device and to SDL's software renderer in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"

namespace {

using namespace engine;

TextStyle Body();

// Story text in 36-unit type filling a 1,840×1,000 box: a full screen.
std::string JapaneseScreen() {
    const char* para[] = {
        "「ねえ、きいて！」と<color=#FFAA00>リコ</color>は言った。きょうは<size=120%>市場</size>で🍞を買った。",
        "ちょっとだけ、<mark=#FFFF0060>ほんとうにちょっとだけ</mark>、高かったけど……まあいいか。",
        "（あしたもいこう）<voffset=0.2em>ラッキー！</voffset>路地の奥には<cspace=0.1em>古い時計屋</cspace>があって、",
        "<color=#FFFFFF80>夕方になると</color>ランプの灯りが石畳を照らす。<size=80%>だれも知らない近道</size>を抜けて、",
        "<align=right>花屋のおばあさんに手をふった。</align>",
    };
    std::string s;
    for (int i = 0;; ++i) {
        std::string more = s + para[i % 5] + (i % 5 == 4 ? "\n" : "");
        if (TextSystem::Shared().PreferredSize(more, Body(), 1840).y > 1000) return s;
        s = std::move(more);
    }
}

TextStyle Body() {
    TextStyle s;
    s.font = "やさしさゴシック手書き";
    s.size = 36;
    s.lineSpacing = 0.2f;
    return s;
}

void BM_LayoutJapaneseScreen(benchmark::State& state) {
    TextSystem& ts = TextSystem::Shared();
    const std::string text = JapaneseScreen();
    auto first = ts.Layout(text, Body(), {1840, 1000});  // glyph metrics known from here on
    for (auto _ : state) {
        ts.ClearLayoutCache();
        auto l = ts.Layout(text, Body(), {1840, 1000});
        benchmark::DoNotOptimize(l.get());
    }
    state.counters["chars"] = double(first->CharCount());
    state.counters["lines"] = double(first->lines.size());
    state.counters["height"] = first->size.y;
}
BENCHMARK(BM_LayoutJapaneseScreen)->Unit(benchmark::kMicrosecond);

void BM_LayoutJapaneseScreenCached(benchmark::State& state) {
    TextSystem& ts = TextSystem::Shared();
    const std::string text = JapaneseScreen();
    for (auto _ : state) benchmark::DoNotOptimize(ts.Layout(text, Body(), {1840, 1000}).get());
}
BENCHMARK(BM_LayoutJapaneseScreenCached)->Unit(benchmark::kMicrosecond);

// 500 labels of six characters (3,000 glyphs), laid out once and drawn every frame.
struct Labels {
    explicit Labels(TextSystem& ts) {
        const char* words[] = {"りんご", "Apple", "市場へ", "パン屋", "Ticket", "🍞🍎🍰", "花屋さん", "123456"};
        TextStyle s = Body();
        s.size = 28;
        for (int i = 0; i < 500; ++i) {
            std::string t = std::string(words[i % 8]) + std::to_string(i % 10) + "円";
            layouts.push_back(ts.Layout(t, s, {}));
            positions.push_back({float(i % 20) * 95, float(i / 20) * 42});
        }
        for (auto& l : layouts) glyphs += int(l->glyphs.size());
    }
    std::vector<std::shared_ptr<const TextLayout>> layouts;
    std::vector<Vec2> positions;
    int glyphs = 0;
};

void DrawFrame(benchmark::State& state, RenderDevice& device) {
    TextSystem& ts = TextSystem::Shared();
    Labels labels(ts);
    for (auto _ : state) {
        device.BeginFrame(Color{0.1f, 0.1f, 0.12f, 1});
        for (std::size_t i = 0; i < labels.layouts.size(); ++i) ts.DrawAt(device, *labels.layouts[i], labels.positions[i]);
        device.Present();
    }
    state.counters["glyphs"] = labels.glyphs;
    state.counters["drawCalls"] = device.Stats().drawCalls;
}

void BM_Draw500LabelsHeadless(benchmark::State& state) {
    auto d = MakeHeadlessRenderDevice();
    DrawFrame(state, *d);
}
BENCHMARK(BM_Draw500LabelsHeadless)->Unit(benchmark::kMicrosecond);

std::unique_ptr<RenderDevice> Software(benchmark::State& state) {
    WindowOptions o;
    o.offscreen = true;
    auto d = MakeSdlRenderDevice(o);
    if (!d) state.SkipWithError("no SDL software renderer");
    return d;
}

// Includes SDL's software rasterizer filling the 1920×1080 picture.
void BM_Draw500LabelsSoftware(benchmark::State& state) {
    if (auto d = Software(state)) DrawFrame(state, *d);
}
BENCHMARK(BM_Draw500LabelsSoftware)->Unit(benchmark::kMicrosecond);

// What the software renderer spends on a frame with nothing in it, to read the figure above against.
void BM_EmptyFrameSoftware(benchmark::State& state) {
    auto d = Software(state);
    if (!d) return;
    for (auto _ : state) {
        d->BeginFrame(Color{0.1f, 0.1f, 0.12f, 1});
        d->Present();
    }
}
BENCHMARK(BM_EmptyFrameSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace
