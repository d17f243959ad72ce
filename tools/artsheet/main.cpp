// slumride-artsheet: draws every generated-art definition and writes contact sheets (one PNG per
// group: the first part of the sprite names, or a picture-book page's part before its first '-')
// with each picture's name under it, for looking at.
//   slumride-artsheet [--out DIR] [--only PREFIX] [--width PX] [--box PX] [--single NAME] [--one FILE]
//                     [--skip GROUP,GROUP]
// --box caps the size a picture is shown at; --one writes every group into one sheet FILE instead;
// --skip leaves out whole groups ("props,ui").
// "town/layer/…" sprites also go into ride.png: each layer repeated twice side by side, stacked, so
// a seam in the horizontal tiling shows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/art/ArtBook.h"
#include "platform/art/VectorCanvas.h"
#include "platform/render/Png.h"
#include "platform/render/Text.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::art::ArtSprite;

const Color kBack{0.16f, 0.13f, 0.20f, 1};
const Color kCell{0.24f, 0.20f, 0.29f, 1};

// White text drawn glyph by glyph at the layout's places (the sheet has no render device).
void DrawLabel(Image& sheet, const std::string& text, float x, float y, float size, float maxWidth) {
    auto& ts = engine::TextSystem::Shared();
    engine::TextStyle style;
    style.size = size;
    style.wrap = false;
    style.richText = false;
    auto layout = ts.Layout(text, style);
    float k = layout->size.x > maxWidth && layout->size.x > 0 ? maxWidth / layout->size.x : 1.0f;
    engine::art::VectorCanvas canvas(sheet);
    for (const auto& g : layout->glyphs) {
        if (g.charIndex < 0 || g.charIndex >= layout->CharCount()) continue;
        const std::uint32_t cp = layout->chars[static_cast<std::size_t>(g.charIndex)].codepoint;
        Image pic = ts.RenderGlyph(cp, size * k);
        if (pic.Empty()) continue;
        canvas.DrawImage(pic, {x + g.rect.x * k, y + g.rect.y * k, static_cast<float>(pic.Width()), static_cast<float>(pic.Height())});
    }
}

struct Cell {
    const ArtSprite* sprite;
    float scale;
    int w, h;  // drawn size
};

Image Sheet(const std::string& title, const std::vector<const ArtSprite*>& sprites, int width, int maxBox) {
    int largest = 0;
    for (auto* s : sprites) largest = std::max({largest, s->picture.Width(), s->picture.Height()});
    // Small pictures at their own size; big ones shrunk so a few fit across (or to maxBox).
    const int box = std::clamp(largest, std::min(128, maxBox), std::max(std::min(128, maxBox), std::min(maxBox, width / 3 - 24)));
    const int label = 26, gap = 16, top = 56;
    std::vector<Cell> cells;
    for (auto* s : sprites) {
        float k = std::min(1.0f, static_cast<float>(box) / static_cast<float>(std::max(s->picture.Width(), s->picture.Height())));
        cells.push_back({s, k, std::max(1, static_cast<int>(std::lround(s->picture.Width() * k))),
                         std::max(1, static_cast<int>(std::lround(s->picture.Height() * k)))});
    }
    // Rows of cells, each row as tall as its tallest picture.
    struct Placed {
        const Cell* cell;
        int x, y, cw;
    };
    std::vector<Placed> placed;
    int x = gap, y = top, rowH = 0;
    for (auto& c : cells) {
        int cw = std::max(c.w, 150);
        if (x + cw + gap > width && x > gap) {
            x = gap;
            y += rowH + label + gap;
            rowH = 0;
        }
        placed.push_back({&c, x, y, cw});
        x += cw + gap;
        rowH = std::max(rowH, c.h);
    }
    const int height = y + rowH + label + gap;
    Image sheet(width, height, kBack);
    engine::art::VectorCanvas canvas(sheet);
    DrawLabel(sheet, title + "  (" + std::to_string(sprites.size()) + ")", gap, 12, 30, static_cast<float>(width - 2 * gap));
    for (auto& p : placed) {
        canvas.Fill(engine::art::RectPath({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.cw),
                                           static_cast<float>(p.cell->h)}),
                    engine::art::Paint::Solid(kCell));
        canvas.DrawImage(p.cell->sprite->picture, {static_cast<float>(p.x + (p.cw - p.cell->w) / 2), static_cast<float>(p.y),
                                                   static_cast<float>(p.cell->w), static_cast<float>(p.cell->h)});
        std::string name = p.cell->sprite->name;
        if (auto slash = name.find('/'); slash != std::string::npos) name = name.substr(slash + 1);
        DrawLabel(sheet, name, static_cast<float>(p.x), static_cast<float>(p.y + p.cell->h + 2), 18, static_cast<float>(p.cw));
    }
    return sheet;
}

// Every layer twice across, top to bottom in definition order, at half size.
Image RidePreview(const std::vector<const ArtSprite*>& layers) {
    int w = 0, h = 0;
    for (auto* l : layers) {
        w = std::max(w, l->picture.Width() * 2);
        h += l->picture.Height() + 8;
    }
    Image full(w, h, kBack);
    engine::art::VectorCanvas canvas(full);
    int y = 0;
    for (auto* l : layers) {
        const float lw = static_cast<float>(l->picture.Width()), lh = static_cast<float>(l->picture.Height());
        canvas.DrawImage(l->picture, {0, static_cast<float>(y), lw, lh});
        canvas.DrawImage(l->picture, {lw, static_cast<float>(y), lw, lh});
        y += l->picture.Height() + 8;
    }
    return full.Resized(std::max(1, w / 2), std::max(1, h / 2));
}

bool Write(const std::string& path, const Image& img) {
    std::string error;
    if (!engine::WritePngFile(path, img, {true, 9}, &error)) {
        std::fprintf(stderr, "artsheet: %s\n", error.c_str());
        return false;
    }
    std::printf("%s  %dx%d\n", path.c_str(), img.Width(), img.Height());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = ".", only, single, one, skip;
    int width = 1920, maxBox = 1 << 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--single" && i + 1 < argc) single = argv[++i];
        else if (a == "--width" && i + 1 < argc) width = std::max(400, std::atoi(argv[++i]));
        else if (a == "--box" && i + 1 < argc) maxBox = std::max(16, std::atoi(argv[++i]));
        else if (a == "--one" && i + 1 < argc) one = argv[++i];
        else if (a == "--skip" && i + 1 < argc) skip = "," + std::string(argv[++i]) + ",";
        else {
            std::printf("usage: slumride-artsheet [--out DIR] [--only PREFIX] [--width PX] [--box PX] [--single NAME] [--one FILE] [--skip GROUPS]\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    engine::art::ArtBook book([](std::string_view emoji, int px) { return engine::TextSystem::Shared().RenderEmoji(emoji, px); });
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    if (!book.AddFolder("art", error)) {
        std::fprintf(stderr, "artsheet: %s\n", error.c_str());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double bytes = 0;
    for (const auto& s : book.sprites()) bytes += 4.0 * s.picture.Width() * s.picture.Height();
    std::printf("drew %zu sprites, %.1f MB of pixels, in %.0f ms\n", book.sprites().size(), bytes / 1e6, ms);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!single.empty()) {
        const ArtSprite* s = book.Find(single);
        if (!s) {
            std::fprintf(stderr, "artsheet: no sprite \"%s\"\n", single.c_str());
            return 1;
        }
        std::string file = single;
        std::replace(file.begin(), file.end(), '/', '_');
        return Write(out + "/" + file + ".png", s->picture) ? 0 : 1;
    }
    std::map<std::string, std::vector<const ArtSprite*>> groups;
    std::vector<std::string> order;
    std::vector<const ArtSprite*> layers;
    for (const auto& s : book.sprites()) {
        if (!only.empty() && s.name.rfind(only, 0) != 0) continue;
        if (!skip.empty() && skip.find("," + s.name.substr(0, s.name.find('/')) + ",") != std::string::npos) continue;
        // A path's first part; a picture-book page ("シナリオ2-4-1", "IF-3") by its part before the first '-'.
        std::string group = s.name.find('/') != std::string::npos ? s.name.substr(0, s.name.find('/')) : s.name.substr(0, s.name.find('-'));
        if (!groups.count(group)) order.push_back(group);
        groups[group].push_back(&s);
        if (s.name.rfind("town/layer/", 0) == 0) layers.push_back(&s);
    }
    bool ok = true;
    if (!one.empty()) {
        // Group after group, each sheet under the one before.
        std::vector<Image> parts;
        int h = 0;
        for (const auto& g : order) {
            parts.push_back(Sheet(g, groups[g], width, maxBox));
            h += parts.back().Height();
        }
        Image all(width, std::max(1, h), kBack);
        int y = 0;
        for (const auto& p : parts) {
            all.Blit(p, 0, y);
            y += p.Height();
        }
        return Write(one, all) ? 0 : 1;
    }
    for (const auto& g : order) ok = Write(out + "/" + g + ".png", Sheet(g, groups[g], width, maxBox)) && ok;
    if (!layers.empty()) ok = Write(out + "/ride.png", RidePreview(layers)) && ok;
    return ok ? 0 : 1;
}
