/*
 * Turns JSON art definitions into pictures and packs them into atlas pages. ArtBook::Add parses
 * one text and hands each sprite definition to an ArtReader, which checks the fields and paints
 * the shapes in list order; a problem travels up as an ArtError and leaves Add as false with a
 * message. The folder functions feed Add file by file and retry files that drew a sprite not yet
 * known, which Add signals through _lastMissedSprite. Palette and sprites build up in the book and
 * serve the files read later. PackAtlas takes finished pictures; ArtFileNeeds follows sprite
 * references without drawing.
 */
#include "platform/art/ArtBook.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Assets.h"
#include "platform/JsonRead.h"
#include "platform/art/VectorCanvas.h"

namespace engine::art {

// Ordered: a "sprite" shape may only use sprites defined above it in the file.
using json = nlohmann::ordered_json;

namespace {

struct ArtError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts seven or nine characters including the '#', and writes `out` only when all digits are
// valid, so ColorOf can go on to try the same string as a palette name. "#ff8000" gives 1, 128/255
// (about 0.50), 0 and the preset alpha 1.
bool ParseHex(std::string_view s, Color& out) {
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    float ch[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = Hex(s[i + 1]), lo = i + 2 < s.size() ? Hex(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace

// Reads one file; `where` tracks the sprite and field for messages.
struct ArtReader {
    ArtBook& book;
    std::string file;
    std::string sprite;
    std::vector<std::pair<std::string, Color>> palette;
    mutable bool missingSprite = false;  // the failure was a "sprite" shape naming something not drawn yet

    // Builds file, sprite, field and message in that order, leaving out an empty sprite or field,
    // and always throws. DrawShape relies on this exact prefix when it adds the shape's index.
    [[noreturn]] void Fail(std::string_view field, std::string_view what) const {
        std::string m = file;
        if (!sprite.empty()) m += ": sprite \"" + sprite + "\"";
        if (!field.empty()) m += ": " + std::string(field);
        m += ": " + std::string(what);
        throw ArtError(m);
    }

    // The opacity suffix is cut off before the colour is parsed, so it works on hex colours as
    // well as palette names. It multiplies the colour's own alpha: "#ff000080/0.5" ends at 128/255
    // * 0.5, about 0.25.
    Color ColorOf(const json& v, std::string_view field) const {
        if (!v.is_string()) Fail(field, "expected a colour (\"#rrggbb\", \"#rrggbbaa\" or a palette name)");
        std::string s = v.get<std::string>();
        // "name/0.5" fades a palette colour.
        float alpha = 1;
        if (auto slash = s.find('/'); slash != std::string::npos) {
            try {
                alpha = std::stof(s.substr(slash + 1));
            } catch (...) {
                Fail(field, "bad opacity after '/' in \"" + s + "\"");
            }
            s = s.substr(0, slash);
        }
        Color c;
        if (!ParseHex(s, c)) {
            // The first entry of a name wins. Since Add appends to a copy of the book's palette, a
            // name the book already knows keeps its earlier colour.
            auto it = std::find_if(palette.begin(), palette.end(), [&](auto& p) { return p.first == s; });
            if (it == palette.end()) Fail(field, "unknown colour \"" + s + "\"");
            c = it->second;
        }
        c.a *= alpha;
        return c;
    }

    // The default stands in only for an absent key; a value of the wrong type is an error even for
    // an optional field.
    float Num(const json& o, const char* key, float def, bool required = false) const {
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) Fail(key, "missing");
            return def;
        }
        if (!it->is_number()) Fail(key, "expected a number");
        return it->get<float>();
    }

    // The exact count is checked here, so callers index the result without testing its size.
    std::vector<float> Nums(const json& o, const char* key, std::size_t count) const {
        auto it = o.find(key);
        if (it == o.end()) Fail(key, "missing");
        if (!it->is_array() || it->size() != count) Fail(key, "expected " + std::to_string(count) + " numbers");
        std::vector<float> v;
        for (auto& x : *it) {
            if (!x.is_number()) Fail(key, "expected numbers");
            v.push_back(x.get<float>());
        }
        return v;
    }

    std::vector<Vec2> Points(const json& o, const char* key) const {
        auto it = o.find(key);
        if (it == o.end() || !it->is_array() || it->size() < 2) Fail(key, "expected a list of at least two [x, y] points");
        std::vector<Vec2> pts;
        for (auto& p : *it) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) Fail(key, "expected [x, y] points");
            pts.push_back({p[0].get<float>(), p[1].get<float>()});
        }
        return pts;
    }

    // A string becomes a solid paint, an object must be a gradient, and "linear" is used when both
    // kinds are present. Stop colours go through ColorOf, so palette names and opacity suffixes
    // work inside gradients too.
    Paint PaintOf(const json& v, std::string_view field) const {
        if (v.is_string()) return Paint::Solid(ColorOf(v, field));
        if (!v.is_object()) Fail(field, "expected a colour or a gradient");
        Paint p;
        std::vector<float> axis;
        if (v.contains("linear")) {
            p.kind = Paint::Kind::Linear;
            axis = Nums(v, "linear", 4);
        } else if (v.contains("radial")) {
            p.kind = Paint::Kind::Radial;
            axis = Nums(v, "radial", 4);
        } else {
            Fail(field, "a gradient needs \"linear\": [x0, y0, x1, y1] or \"radial\": [cx, cy, x, y]");
        }
        p.from = {axis[0], axis[1]};
        p.to = {axis[2], axis[3]};
        auto st = v.find("stops");
        if (st == v.end() || !st->is_array() || st->size() < 2) Fail(field, "a gradient needs two or more stops");
        for (auto& s : *st) {
            if (!s.is_array() || s.size() != 2 || !s[1].is_number()) Fail(field, "stops are [colour, 0..1]");
            p.stops.push_back({s[1].get<float>(), ColorOf(s[0], field)});
        }
        p.color = p.stops.front().color;
        return p;
    }

    Path ShapePath(const json& s, const std::string& type) const {
        if (type == "rect") {
            auto r = Nums(s, "rect", 4);
            return RectPath({r[0], r[1], r[2], r[3]});
        }
        if (type == "roundrect") {
            auto r = Nums(s, "rect", 4);
            return RoundRectPath({r[0], r[1], r[2], r[3]}, Num(s, "radius", 8));
        }
        if (type == "circle") {
            auto c = Nums(s, "center", 2);
            float r = Num(s, "radius", 0, true);
            return EllipsePath({c[0], c[1]}, {r, r});
        }
        if (type == "ellipse") {
            auto c = Nums(s, "center", 2);
            auto r = Nums(s, "radii", 2);
            return EllipsePath({c[0], c[1]}, {r[0], r[1]});
        }
        if (type == "polygon") return PolygonPath(Points(s, "points"));
        Fail("type", "unknown shape \"" + type + "\" (rect, roundrect, circle, ellipse, polygon, line, emoji, sprite)");
    }

    // Without a rotation or a "move" the path stays as built, and "about" is not even read. The
    // turning point defaults to (0, 0), not to the shape's centre, so a shape that should turn in
    // place needs its own "about".
    void Transform(const json& s, Path& p) const {
        float rot = Num(s, "rotate", 0);
        if (rot == 0 && !s.contains("move")) return;
        Vec2 about{};
        if (s.contains("about")) {
            auto a = Nums(s, "about", 2);
            about = {a[0], a[1]};
        }
        Vec2 move{};
        if (s.contains("move")) {
            auto m = Nums(s, "move", 2);
            move = {m[0], m[1]};
        }
        p = Transformed(p, about, rot, {1, 1}, move);
    }

    // Emoji and sprites are drawn as scaled pictures, a line is stroked into a path and filled,
    // and the other types are filled first and outlined second, so the outline lies over the fill.
    // `earlier` is the list that a "sprite" shape may draw from.
    void DrawShape(VectorCanvas& canvas, const json& s, int index, const std::vector<ArtSprite>& earlier) const {
        std::string field = "shapes[" + std::to_string(index) + "]";
        if (!s.is_object()) Fail(field, "expected an object");
        auto t = s.find("type");
        if (t == s.end() || !t->is_string()) Fail(field + ".type", "missing");
        std::string type = t->get<std::string>();
        float opacity = Num(s, "opacity", 1);
        try {
            if (type == "emoji" || type == "sprite") {
                auto r = Nums(s, "rect", 4);
                Image pic;
                if (type == "emoji") {
                    auto e = s.find("text");
                    if (e == s.end() || !e->is_string()) Fail("text", "missing");
                    if (book._emoji) pic = book._emoji(e->get<std::string>(), static_cast<int>(std::lround(r[3])));
                    // Without the emoji face the picture is left to its shapes; never a hard failure.
                } else {
                    auto n = s.find("name");
                    if (n == s.end() || !n->is_string()) Fail("name", "missing");
                    auto it = std::find_if(earlier.begin(), earlier.end(), [&](auto& a) { return a.name == n->get<std::string>(); });
                    if (it == earlier.end()) {
                        // Tells Add that this failure may go away once another file has been read,
                        // which makes AddFolderWhere retry the file instead of giving up.
                        missingSprite = true;
                        Fail("name", "no sprite \"" + n->get<std::string>() + "\" defined before this one");
                    }
                    pic = it->picture;
                }
                if (!pic.Empty() && s.value("flip", false)) {
                    // Mirrored left to right: one drawing serves both directions of travel.
                    Image m(pic.Width(), pic.Height());
                    // Column x goes to Width - 1 - x: in a picture 4 wide, 0 lands on 3 and 1 on
                    // 2. Writing in place would overwrite pixels that are still to be read, hence
                    // the second image.
                    for (int y = 0; y < pic.Height(); ++y)
                        for (int x = 0; x < pic.Width(); ++x) m.SetPixelRGBA(pic.Width() - 1 - x, y, pic.PixelRGBA(x, y));
                    pic = std::move(m);
                }
                if (!pic.Empty()) {
                    // Keep the picture's proportions inside the box, centred.
                    float k = std::min(r[2] / static_cast<float>(pic.Width()), r[3] / static_cast<float>(pic.Height()));
                    // k is the smaller of the two ratios, so neither side leaves the box. A
                    // 200x100 picture in a 100x100 box has k = 0.5, becomes 100x50 and is shifted
                    // by 25 in y.
                    float w = static_cast<float>(pic.Width()) * k, h = static_cast<float>(pic.Height()) * k;
                    canvas.DrawImage(pic, {r[0] + (r[2] - w) / 2, r[1] + (r[3] - h) / 2, w, h}, opacity);
                }
                return;
            }
            if (type == "line") {
                auto pts = Points(s, "points");
                Path p = StrokePath(pts, Num(s, "width", 4), s.value("closed", false));
                Transform(s, p);
                canvas.Fill(p, PaintOf(s.value("stroke", json("#000000")), "stroke"), opacity);
                return;
            }
            Path p = ShapePath(s, type);
            Transform(s, p);
            if (s.contains("fill")) canvas.Fill(p, PaintOf(s["fill"], "fill"), opacity);
            if (s.contains("stroke")) {
                float width = Num(s, "width", 4);
                // Each contour gets a closed outline of its own. It follows the path as already
                // turned and moved by Transform, so fill and outline stay together.
                for (auto& c : p) {
                    Path outline = StrokePath(c, width, true);
                    canvas.Fill(outline, PaintOf(s["stroke"], "stroke"), opacity);
                }
            }
        } catch (const ArtError& e) {
            std::string m = e.what();
            // Put the shape's index in front of the field it failed on.
            std::string head = file + ": sprite \"" + sprite + "\": ";
            // Fail knows the field but not the shape. For the third shape, a message ending in
            // "rect: missing" becomes "shapes[2].rect: missing"; one that already holds the index
            // is passed on unchanged.
            if (m.rfind(head, 0) == 0 && m.find(field) == std::string::npos) m = head + field + "." + m.substr(head.size());
            throw ArtError(m);
        }
    }

    // Sets `sprite` so that messages name the definition, and clears it only on success: after an
    // exception the name is still there for the handlers in Add.
    ArtSprite Read(const std::string& name, const json& def, const std::vector<ArtSprite>& earlier) {
        sprite = name;
        if (!def.is_object()) Fail("", "expected an object");
        auto size = Nums(def, "size", 2);
        int w = static_cast<int>(std::lround(size[0])), h = static_cast<int>(std::lround(size[1]));
        // Tests the rounded size, before the image is allocated: 0.4 rounds to 0 and is refused,
        // 4096.4 rounds to 4096 and passes.
        if (w < 1 || h < 1 || w > 4096 || h > 4096) Fail("size", "must be 1..4096 pixels each way");
        ArtSprite out;
        out.name = name;
        out.picture = Image(w, h);
        if (def.contains("pivot")) {
            auto p = Nums(def, "pivot", 2);
            out.pivot = {p[0], p[1]};
        }
        if (def.contains("border")) {
            auto b = Nums(def, "border", 4);
            std::copy(b.begin(), b.end(), out.border);
        }
        VectorCanvas canvas(out.picture);
        auto shapes = def.find("shapes");
        if (shapes == def.end() || !shapes->is_array()) Fail("shapes", "missing (a list of shapes)");
        int i = 0;
        for (auto& s : *shapes) DrawShape(canvas, s, i++, earlier);
        sprite.clear();
        return out;
    }
};

// Collects into the reader's palette and a local list, and writes to the book only after the whole
// text has been read, so a failure at the last sprite leaves _palette and _sprites as they were.
// The reader starts with the book's palette, so colours of earlier files are known.
bool ArtBook::Add(std::string_view text, std::string_view fileLabel, std::string& error) {
    _lastMissedSprite = false;
    ArtReader r{*this, std::string(fileLabel), {}, _palette};
    try {
        json doc;
        if (std::string why; !ReadJson(text, doc, why)) {
            error = std::string(fileLabel) + ": " + why;
            return false;
        }
        if (!doc.is_object()) r.Fail("", "expected an object with \"palette\" and/or \"sprites\"");
        // Read before the sprites wherever it stands in the file, because their shapes look up
        // these colours.
        if (auto p = doc.find("palette"); p != doc.end()) {
            if (!p->is_object()) r.Fail("palette", "expected an object of name: colour");
            for (auto& [k, v] : p->items()) {
                Color c;
                if (!v.is_string() || !ParseHex(v.get<std::string>(), c)) r.Fail("palette." + k, "expected \"#rrggbb\" or \"#rrggbbaa\"");
                r.palette.emplace_back(k, c);
            }
        }
        std::vector<ArtSprite> added;
        if (auto s = doc.find("sprites"); s != doc.end()) {
            if (!s->is_object()) r.Fail("sprites", "expected an object of name: definition");
            // Starts with the book's sprites and grows with each definition, kept or not, so a
            // "sprite" shape finds those of earlier files and those above it.
            std::vector<ArtSprite> visible = _sprites;
            for (auto it = s->begin(); it != s->end(); ++it) {
                ArtSprite a = r.Read(it.key(), it.value(), visible);
                // "keep": false marks a building block (a shared background): later definitions of this
                // file may use it, the book does not keep it.
                const bool keep = !it.value().is_object() || it.value().value("keep", true);
                if (keep) added.push_back(a);
                visible.push_back(std::move(a));
            }
        }
        _palette = std::move(r.palette);
        for (auto& a : added) {
            auto it = std::find_if(_sprites.begin(), _sprites.end(), [&](auto& e) { return e.name == a.name; });
            // A sprite of a known name is replaced where it stands, so indices into sprites() stay
            // valid and only new names lengthen the list.
            if (it != _sprites.end()) *it = std::move(a);
            else _sprites.push_back(std::move(a));
        }
        return true;
    } catch (const json::parse_error& e) {
        error = std::string(fileLabel) + ": not valid JSON: " + e.what();
    } catch (const json::exception& e) {
        // An error from the JSON library, such as a "flip" that is not a boolean, does not know
        // the sprite; the name comes from the reader, where Read left it.
        error = std::string(fileLabel) + (r.sprite.empty() ? "" : ": sprite \"" + r.sprite + "\"") + ": " + e.what();
    } catch (const ArtError& e) {
        error = e.what();
        // Only an ArtError can carry the flag over. After other failures it keeps the false set at
        // the start, which AddFolderWhere takes as final.
        _lastMissedSprite = r.missingSprite;
    }
    return false;
}

bool ArtBook::AddFolder(std::string_view folder, std::string& error) { return AddFolder(folder, error, {}); }

bool ArtBook::AddFolder(std::string_view folder, std::string& error, const std::vector<std::string>& later) {
    return AddFolderWhere(folder, error, later, nullptr);
}

bool ArtBook::AddFolderOnly(std::string_view folder, const std::vector<std::string>& only, std::string& error) {
    return AddFolderWhere(folder, error, {}, &only);
}

// Collects and orders the files, sets aside those in `later` and runs the rest through Add in
// repeated passes. A null `only` means no restriction. Files already drawn stay in the book when
// another one fails.
bool ArtBook::AddFolderWhere(std::string_view folder, std::string& error, const std::vector<std::string>& later,
                             const std::vector<std::string>* only) {
    std::filesystem::path dir = AssetPath(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = dir.string() + ": no such folder";
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".json") continue;
        const std::string stem = e.path().stem().string();
        if (only && stem != "palette" && std::find(only->begin(), only->end(), stem) == only->end()) continue;
        files.push_back(e.path());
    }
    // Directory iteration has no specified order; sorting makes the read order, and with it the
    // sprite order, repeatable.
    std::sort(files.begin(), files.end());
    // The palette file first, whatever its name sorts as.
    std::stable_partition(files.begin(), files.end(), [](auto& p) { return p.stem() == "palette"; });
    // A file whose pictures use sprites of a file later in the order waits for the others; it fails
    // only when a whole pass makes no progress.
    std::vector<std::pair<std::string, std::string>> pending;
    for (auto& f : files) {
        auto text = ReadFileText(f, &error);
        if (!text) return false;
        std::string label = (std::filesystem::path(folder) / f.filename()).string();
        if (std::find(later.begin(), later.end(), f.stem().string()) != later.end())
            _later.push_back({f.stem().string(), {std::move(label), std::move(*text)}});
        else
            pending.emplace_back(std::move(label), std::move(*text));
    }
    // A pass either draws at least one file or ends the loop, so files that need each other cannot
    // keep it running. If a draws from b and b from c, the first pass draws c, the second b and
    // the third a.
    while (!pending.empty()) {
        std::vector<std::pair<std::string, std::string>> waiting;
        std::string firstError;
        for (auto& [label, text] : pending) {
            if (Add(text, label, error)) continue;
            if (!_lastMissedSprite) return false;
            if (firstError.empty()) firstError = error;
            waiting.emplace_back(std::move(label), std::move(text));
        }
        if (waiting.size() == pending.size()) {
            error = firstError;
            return false;
        }
        pending = std::move(waiting);
    }
    // A file that had to wait left its message in `error`, even though it was drawn in a later
    // pass.
    error.clear();
    return true;
}

bool ArtBook::HasLater(std::string_view stem) const {
    return std::any_of(_later.begin(), _later.end(), [&](auto& e) { return e.first == stem; });
}

bool ArtBook::AddLater(std::string_view stem, std::string& error) {
    auto it = std::find_if(_later.begin(), _later.end(), [&](auto& e) { return e.first == stem; });
    if (it == _later.end()) {
        error = "no held-back art file \"" + std::string(stem) + "\"";
        return false;
    }
    // Label and text are moved out first because the erase destroys the entry that holds them.
    // From here on HasLater gives false for this stem.
    auto [label, text] = std::move(it->second);
    _later.erase(it);
    return Add(text, label, error);
}

// The pointer leads into _sprites, so an Add that appends sprites may invalidate it. Null means
// that no sprite has the name.
const ArtSprite* ArtBook::Find(std::string_view name) const {
    for (auto& s : _sprites)
        if (s.name == name) return &s;
    return nullptr;
}

// Fills rows from left to right, tallest pictures first, so the first picture of a row sets its
// height. With 2048 pages and padding 2, a 1280x720 picture takes 1284x724: the second does not
// fit beside the first and starts a row at y = 724, and the third would end at 2172, past the
// page, so it opens a new one.
Atlas PackAtlas(const std::vector<ArtSprite>& sprites, int pageSize, int padding, bool onePerPage) {
    Atlas atlas;
    atlas.onePerPage = onePerPage;
    atlas.placements.resize(sprites.size());
    std::vector<int> order(sprites.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sprites[static_cast<std::size_t>(a)].picture.Height() > sprites[static_cast<std::size_t>(b)].picture.Height();
    });
    int x = 0, y = 0, shelf = 0, page = -1;
    std::vector<IntSize> used;  // per page, the extent its pictures reach
    auto newPage = [&] {
        atlas.pages.emplace_back(pageSize, pageSize);
        used.push_back({});
        ++page;
        x = y = shelf = 0;
    };
    for (int idx : order) {
        const Image& pic = sprites[static_cast<std::size_t>(idx)].picture;
        int w = std::min(pic.Width() + 2 * padding, pageSize), h = std::min(pic.Height() + 2 * padding, pageSize);
        // page starts at -1, so the first picture opens page 0 and an empty list makes no page. x
        // + y > 0 means that the current page already holds a picture.
        if (page < 0 || (onePerPage && x + y > 0)) newPage();
        if (x + w > pageSize) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + h > pageSize) newPage();
        Image& dst = atlas.pages[static_cast<std::size_t>(page)];
        int ox = x + padding, oy = y + padding;
        dst.Blit(pic, ox, oy);
        // Repeat the edge pixels into the padding so linear filtering of a 9-slice edge stays clean.
        for (int py = -padding; py < pic.Height() + padding; ++py)
            for (int px = -padding; px < pic.Width() + padding; ++px) {
                if (px >= 0 && px < pic.Width() && py >= 0 && py < pic.Height()) continue;
                int sx = std::clamp(px, 0, pic.Width() - 1), sy = std::clamp(py, 0, pic.Height() - 1);
                dst.SetPixelRGBA(ox + px, oy + py, pic.PixelRGBA(sx, sy));
            }
        // Stored under the original index, so placements[i] belongs to sprites[i] whatever the
        // packing order was. The rect covers the picture without its padding.
        atlas.placements[static_cast<std::size_t>(idx)] = {idx, page, {ox, oy, pic.Width(), pic.Height()}};
        x += w;
        shelf = std::max(shelf, h);
        IntSize& u = used[static_cast<std::size_t>(page)];
        u = {std::max(u.width, x), std::max(u.height, y + h)};
    }
    // Every page keeps only the part its pictures use (rounded up to 4 pixels): 1280x720 pictures two to
    // a page waste a third of a square page otherwise.
    for (std::size_t i = 0; i < atlas.pages.size(); ++i) {
        // A used width of 1285 becomes 1288 / 4 * 4 = 1288, while 1284 stays 1284. The cut starts
        // at (0, 0), so the placement rects remain valid.
        const int w = std::min(pageSize, (used[i].width + 3) / 4 * 4), h = std::min(pageSize, (used[i].height + 3) / 4 * 4);
        if (w < pageSize || h < pageSize) atlas.pages[i] = atlas.pages[i].SubImage({0, 0, w, h});
    }
    return atlas;
}

std::vector<std::string> ArtFileStems(std::string_view folder, std::string& error) {
    std::vector<std::string> stems;
    std::filesystem::path dir = AssetPath(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = dir.string() + ": no such folder";
        return stems;
    }
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") stems.push_back(e.path().stem().string());
    std::sort(stems.begin(), stems.end());
    return stems;
}

std::vector<std::string> ArtFileNeeds(std::string_view folder, std::string_view stem, std::string& error) {
    // Which file defines which sprite, and which sprites each file draws: JSON reading only, no pixels.
    std::vector<std::string> stems = ArtFileStems(folder, error);
    if (stems.empty()) return {};
    std::vector<std::pair<std::string, std::string>> definedIn;   // sprite → stem
    std::vector<std::pair<std::string, std::vector<std::string>>> uses;  // stem → sprite names drawn
    // A std::function, because the lambda calls itself. It walks nested objects and arrays to any
    // depth and notes the "name" of each object whose "type" is "sprite".
    std::function<void(const json&, std::vector<std::string>&)> collect = [&](const json& v, std::vector<std::string>& out) {
        if (v.is_object()) {
            auto t = v.find("type");
            auto n = v.find("name");
            if (t != v.end() && t->is_string() && *t == "sprite" && n != v.end() && n->is_string()) out.push_back(*n);
            for (auto& [k, x] : v.items()) collect(x, out);
        } else if (v.is_array()) {
            for (auto& x : v) collect(x, out);
        }
    };
    for (auto& s : stems) {
        const std::string label = std::string(folder) + "/" + s + ".json";
        auto text = ReadFileText(AssetPath(label), &error);
        if (!text) return {};
        // Parses without exceptions: malformed text gives a discarded value, which is not an
        // object, so the file counts as defining and drawing nothing.
        json doc = json::parse(*text, nullptr, false);
        std::vector<std::string> drawn;
        if (doc.is_object())
            if (auto sp = doc.find("sprites"); sp != doc.end() && sp->is_object()) {
                for (auto& [name, def] : sp->items()) definedIn.emplace_back(name, s);
                collect(*sp, drawn);
            }
        uses.emplace_back(s, std::move(drawn));
    }
    std::vector<std::string> need{std::string(stem)};
    if (std::find(stems.begin(), stems.end(), "palette") != stems.end() && stem != "palette") need.push_back("palette");
    // `need` is result and work list in one: files added here are visited in their turn, by index
    // because push_back may move the elements. If a draws from b and b from c, the list grows from
    // a, palette to a, palette, b, c. Skipping files already listed also ends circular references.
    for (std::size_t i = 0; i < need.size(); ++i) {
        auto u = std::find_if(uses.begin(), uses.end(), [&](auto& e) { return e.first == need[i]; });
        if (u == uses.end()) continue;
        for (auto& name : u->second) {
            // A name defined in the file itself (a building block) needs nothing further.
            for (auto& [sprite, file] : definedIn)
                if (sprite == name && std::find(need.begin(), need.end(), file) == need.end()) need.push_back(file);
        }
    }
    return need;
}

}  // namespace engine::art
