// One UI frame of 500 visible elements (400 images, 100 labels with 3,000 glyphs) in layout
// groups: layout and draw submission by the UI system, on the headless device and on the SDL
// software renderer (under a display: the test script's Xvfb). Presenting is not timed.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/default/bench/bench_ui
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Each panel holds 8 images (its background and 7 icons) and 2 labels, so 50 panels give 400
// images and 100 labels. Keep this a multiple of 5: Build makes 5 columns of kPanels / 5 panels,
// and a remainder would be dropped.
constexpr int kPanels = 50;        // each: a panel, 7 icons, 2 labels = 10 elements
constexpr int kGlyphsPerLabel = 30;

// A row of text of exactly n visible characters, mixing scripts as the game does.
std::string Label(int panel, int which) {
    // Panel and label number pick the first word, so neighbouring labels start at different places
    // in the list and differ in text.
    static const char* words[] = {"Deru", "花屋", "Kolibe", "スラム", "cafe", "본"};
    std::string s;
    int n = 0, k = panel + which;
    while (n < kGlyphsPerLabel) {
        std::string w = words[k++ % 6];
        int len = 0;
        // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "花屋" has 6 bytes and
        // counts as 2.
        for (unsigned char c : w) len += (c & 0xC0) != 0x80;
        // A word that would overshoot becomes a single "x", so the loop lands on exactly
        // kGlyphsPerLabel. From "Deru" the count runs 4, 6, 12, 15, 19, 20, 24, 26; "Kolibe" would
        // make 32, so "x" gives 27 and "スラム" ends it at 30.
        if (n + len > kGlyphsPerLabel) w = "x", len = 1;
        s += w;
        n += len;
    }
    return s;
}

struct Screen500 {
    // Plain pointers to the Text components Build adds, kept so that RunFrames can change one
    // label and count the glyphs of them all.
    std::vector<Text*> labels;
};

Screen500 Build(RenderDevice& device) {
    Screen500 out;
    // One atlas page for every icon, as the generated art does.
    engine::Image atlas(256, 256, Color::White());
    auto tex = device.CreateTexture(atlas);
    std::vector<SpritePtr> icons;
    for (int i = 0; i < 16; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = "icon" + std::to_string(i);
        s->texture = tex;
        // Cuts the 256 x 256 page into 4 x 4 cells of 64: icon 6 starts at (128, 64).
        s->rect = {(i % 4) * 64, (i / 4) * 64, 64, 64};
        icons.push_back(s);
    }
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* grid = GameObject::Create("Grid", canvas);
    grid->transform().anchorMin = {0, 0};
    grid->transform().anchorMax = {1, 1};
    grid->transform().sizeDelta = {};
    auto* columns = grid->AddComponent<HorizontalLayoutGroup>();
    columns->spacing = 8;
    for (int col = 0; col < 5; ++col) {
        GameObject* column = GameObject::Create("Column" + std::to_string(col), grid);
        auto* v = column->AddComponent<VerticalLayoutGroup>();
        v->spacing = 4;
        for (int row = 0; row < kPanels / 5; ++row) {
            // Numbers the panels 0 to 49 down each column; icon choice and label text follow from
            // it, so every run builds the same screen.
            int p = col * (kPanels / 5) + row;
            GameObject* panel = GameObject::Create("Panel" + std::to_string(p), column);
            auto* bg = panel->AddComponent<ui::Image>();
            bg->sprite = icons[0];
            bg->color = {0.2f, 0.15f, 0.3f, 0.9f};
            auto* h = panel->AddComponent<HorizontalLayoutGroup>();
            h->padding = {6, 6, 6, 6};
            h->spacing = 2;
            h->childForceExpandWidth = false;
            for (int i = 0; i < 7; ++i) {
                GameObject* icon = GameObject::Create("Icon" + std::to_string(i), panel);
                // Icon 0 is kept for the backgrounds, the rest cycle through 1 to 15: panel 12,
                // icon 6 takes 1 + 18 % 15 = 4. Seven neighbours in a row never repeat.
                icon->AddComponent<ui::Image>()->sprite = icons[size_t(1 + (p + i) % 15)];
                auto* le = icon->AddComponent<LayoutElement>();
                le->preferredWidth = 24;
                le->preferredHeight = 24;
            }
            for (int l = 0; l < 2; ++l) {
                GameObject* lg = GameObject::Create("Label" + std::to_string(l), panel);
                auto* t = lg->AddComponent<Text>();
                t->fontSize = 18;
                t->enableWordWrapping = false;
                t->text = Label(p, l);
                out.labels.push_back(t);
            }
        }
    }
    return out;
}

void RunFrames(benchmark::State& state, RenderDevice& device, bool changeText) {
    // The driver and the UI scope are set up before Build and, as locals, go away after the screen
    // struct; the caller's device outlives them all.
    HeadlessDriver driver;
    ScopedUi ui(device);
    Screen500 screen = Build(device);
    driver.Step();  // wakes everything up; fills the glyph atlas
    device.Present();
    int frame = 0;
    for (auto _ : state) {
        // Label 0 shrinks from 30 characters to at most 10 here, so with Arg 1 the glyph counter
        // need not read 3,000. The modulo keeps the number to five digits.
        if (changeText) screen.labels[0]->text = "Deru " + std::to_string(frame++ % 100000);
        UiSystem::Render();
        state.PauseTiming();
        device.Present();
        state.ResumeTiming();
    }
    state.counters["graphics"] = UiSystem::stats().graphics;
    int glyphs = 0;
    // Counters are filled once, after the loop, so they describe the state the last frame left; a
    // label without a layout adds nothing.
    for (Text* t : screen.labels)
        if (const TextLayout* l = t->textLayout()) glyphs += int(l->glyphs.size());
    state.counters["glyphs"] = glyphs;
    state.counters["drawCalls"] = device.Stats().drawCalls;
}

void BM_UiFrameHeadless(benchmark::State& state) {
    auto device = MakeHeadlessRenderDevice();
    RunFrames(state, *device, state.range(0) != 0);
}

void BM_UiFrameSdlSoftware(benchmark::State& state) {
    // Tested before the device is made, so a run without a display shows up as a skipped benchmark
    // with a reason. SkipWithError does not leave the function, hence the return.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    WindowOptions o;
    o.size = {1920, 1080};
    o.software = true;
    o.vsync = false;
    std::string err;
    auto device = MakeSdlRenderDevice(o, &err);
    if (!device) {
        state.SkipWithError(err.c_str());
        return;
    }
    RunFrames(state, *device, state.range(0) != 0);
}

}  // namespace

// Arg 0: an unchanged screen; 1: one label's text changes every frame.
BENCHMARK(BM_UiFrameHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Five repetitions run, but only their aggregates, such as mean and median, are printed.
BENCHMARK(BM_UiFrameSdlSoftware)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
