/*
 * Turns shapes into flattened contours and paints them into an image with smooth edges. The path
 * builders return plain lists of points, which Transformed can scale, turn and move before Fill
 * cuts them into edges, measures how much of each pixel they cover and hands that coverage to
 * BlendPixel. DrawImage uses no paths but blends the pixels of a resized picture through the same
 * function. Winding direction matters: under Fill's non-zero rule, overlapping contours add up
 * when they turn the same way and cancel when they turn opposite ways.
 */
#include "platform/art/VectorCanvas.h"

#include <algorithm>
#include <cmath>

namespace engine::art {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSubRows = 5;  // vertical samples per pixel row; horizontal coverage is exact

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float Len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Enough segments for a full turn that the polygon strays less than a tenth of a pixel from the curve.
int SegmentsFor(float radius) {
    // Below a radius of 0.05 the argument of acos would fall under -1 and give NaN. Radius 10
    // gives pi / acos(0.99) = 22.2, so 23 segments.
    if (radius <= 0.2f) return 12;
    return std::clamp(static_cast<int>(std::ceil(kPi / std::acos(1.0f - 0.1f / radius))), 12, 512);
}

void Arc(Contour& out, Vec2 c, Vec2 r, float a0, float a1) {
    // The sweep is rounded up to whole quarter turns and takes that share of a full turn's
    // segments: a quarter turn at radius 10 gets 23 * 1 / 4 = 5 segments, hence six points, since
    // both ends are emitted.
    int n = std::max(2, SegmentsFor(std::max(r.x, r.y)) * static_cast<int>(std::ceil(std::abs(a1 - a0) / (2 * kPi) * 4)) / 4);
    for (int i = 0; i <= n; ++i) {
        float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({c.x + std::cos(a) * r.x, c.y + std::sin(a) * r.y});
    }
}

// Positive area in y-down coordinates means clockwise on screen; every piece of a stroke is made
// to turn the same way so that the non-zero rule unites overlaps instead of cutting holes.
float SignedArea(const Contour& c) {
    float a = 0;
    // The index wraps so that the last point joins the first. The square (0,0), (1,0), (1,1),
    // (0,1) sums to 2, which makes its area +1.
    for (std::size_t i = 0, n = c.size(); i < n; ++i) a += Cross(c[i], c[(i + 1) % n]);
    return a * 0.5f;
}

void Orient(Contour& c) {
    if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

Color Paint::At(Vec2 p) const {
    if (kind == Kind::Solid || stops.empty()) return color;
    float t = 0;
    Vec2 d = to - from;
    if (kind == Kind::Linear) {
        float l2 = d.x * d.x + d.y * d.y;
        t = l2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / l2 : 0;
    } else {
        float r = Len(d);
        t = r > 0 ? Len(p - from) / r : 0;
    }
    // Clamping extends the end colours beyond the axis or the outer circle.
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= stops.front().at) return stops.front().color;
    // Stops must be in ascending order, as the first one at or beyond t ends the search. With
    // stops at 0.2 and 0.6, t = 0.3 lies a quarter of the way between them. Two stops at one
    // position make a hard edge.
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            return Mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1);
        }
    return stops.back().color;
}

Path RectPath(Rect r) {
    return {{{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}}};
}

Path RoundRectPath(Rect r, float radius) {
    // A 100 by 40 rectangle asked for radius 30 gets 20, so its short sides become half circles.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
    if (radius <= 0) return RectPath(r);
    Contour c;
    float x0 = r.x + radius, x1 = r.x + r.width - radius, y0 = r.y + radius, y1 = r.y + r.height - radius;
    // The arcs run clockwise from the top right corner; the straight sides are the joins between
    // one arc's end and the next one's start.
    Arc(c, {x1, y0}, {radius, radius}, -kPi / 2, 0);
    Arc(c, {x1, y1}, {radius, radius}, 0, kPi / 2);
    Arc(c, {x0, y1}, {radius, radius}, kPi / 2, kPi);
    Arc(c, {x0, y0}, {radius, radius}, kPi, 1.5f * kPi);
    return {c};
}

Path EllipsePath(Vec2 c, Vec2 r) {
    Contour out;
    Arc(out, c, r, 0, 2 * kPi);
    // A full turn ends where it began, so the repeated point is dropped; Fill closes contours
    // itself.
    out.pop_back();
    return {out};
}

Path PolygonPath(const std::vector<Vec2>& points) { return {points}; }

// Lays one rectangle per segment and one disc per point over each other, so no join has to be
// computed. A single point yields just a disc; an empty list or a width of zero or less yields an
// empty path.
Path StrokePath(const std::vector<Vec2>& pts, float width, bool closed) {
    Path out;
    float h = width / 2;
    if (pts.empty() || h <= 0) return out;
    std::size_t n = pts.size();
    std::size_t segs = closed ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 d = b - a;
        float l = Len(d);
        // Repeated points have no direction, and their zero length would be a divisor in the next
        // line.
        if (l <= 0) continue;
        // The normal is half the width long. For (0,0) to (10,0) at width 4 it is (0,2), and the
        // corners below then enclose an area of -40, which Orient turns round to match the discs.
        Vec2 nrm{-d.y / l * h, d.x / l * h};
        Contour q{a + nrm, b + nrm, b - nrm, a - nrm};
        Orient(q);
        out.push_back(std::move(q));
    }
    // Round joins and caps.
    for (std::size_t i = 0; i < n; ++i) {
        auto dot = EllipsePath(pts[i], {h, h});
        Orient(dot[0]);
        out.push_back(std::move(dot[0]));
    }
    return out;
}

Path Transformed(const Path& path, Vec2 about, float degrees, Vec2 scale, Vec2 move) {
    float a = degrees * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a);
    Path out = path;
    for (auto& c : out)
        for (auto& p : c) {
            // Scaling comes first, along the unrotated axes, then the rotation, then the move. At
            // 90 degrees about the origin, (1,0) becomes (0,1), which is downwards on screen.
            Vec2 q{(p.x - about.x) * scale.x, (p.y - about.y) * scale.y};
            p = {about.x + q.x * cs - q.y * sn + move.x, about.y + q.x * sn + q.y * cs + move.y};
        }
    return out;
}

void BlendPixel(std::uint8_t* px, Color c, float coverage) {
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0) return;
    // Rounds like ToByte for the clamped range, without the library call (pictures are drawn at start-up).
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    float da = px[3] / 255.0f;
    if (sa >= 1 || da <= 0) {
        // Opaque over anything, or anything over nothing: the source as it is.
        px[0] = byte(c.r);
        px[1] = byte(c.g);
        px[2] = byte(c.b);
        px[3] = byte(sa);
        return;
    }
    // Colours are weighted by alpha and divided by the resulting alpha, because the pixel stores
    // straight alpha. Half-opaque white over half-opaque black gives alpha 0.75 and a grey of 0.5
    // / 0.75, about 0.67.
    float oa = sa + da * (1 - sa);
    auto ch = [&](int i, float s) {
        float d = px[i] / 255.0f;
        float o = oa > 0 ? (s * sa + d * da * (1 - sa)) / oa : 0;
        px[i] = byte(o);
    };
    ch(0, c.r);
    ch(1, c.g);
    ch(2, c.b);
    px[3] = byte(oa);
}

void VectorCanvas::Fill(const Path& path, const Paint& paint, float opacity) {
    const int w = _target.Width(), hgt = _target.Height();
    if (w <= 0 || hgt <= 0 || opacity <= 0) return;
    struct Edge {
        float x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    float minY = 1e30f, maxY = -1e30f;
    for (const auto& c : path) {
        for (std::size_t i = 0, n = c.size(); n >= 3 && i < n; ++i) {
            Vec2 a = c[i], b = c[(i + 1) % n];
            // A horizontal edge adds no crossing, and its zero height would be a divisor further
            // down.
            if (a.y == b.y) continue;
            int dir = a.y < b.y ? 1 : -1;
            // Edges are stored top to bottom; dir remembers the original direction for the winding
            // count.
            if (dir < 0) std::swap(a, b);
            edges.push_back({a.x, a.y, b.x, b.y, dir});
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, b.y);
        }
    }
    if (edges.empty()) return;
    int row0 = std::max(0, static_cast<int>(std::floor(minY)));
    int row1 = std::min(hgt - 1, static_cast<int>(std::ceil(maxY)));
    _coverage.assign(static_cast<std::size_t>(w) + 2, 0.0f);
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> xs;
    const float sub = 1.0f / kSubRows;
    for (int row = row0; row <= row1; ++row) {
        std::fill(_coverage.begin(), _coverage.end(), 0.0f);
        int spanMin = w, spanMax = -1;
        for (int s = 0; s < kSubRows; ++s) {
            // Sample lines sit in the middle of their fifths, at row + 0.1, 0.3, 0.5, 0.7 and 0.9.
            float y = static_cast<float>(row) + (static_cast<float>(s) + 0.5f) * sub;
            xs.clear();
            // The top end counts and the bottom end does not, so a vertex shared by two stacked
            // edges is crossed once, not twice.
            for (const auto& e : edges)
                if (y >= e.y0 && y < e.y1) xs.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int wind = 0;
            // Coverage is added per gap between neighbouring crossings, so overlapping contours do
            // not count the same stretch twice.
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].dir;
                if (wind == 0) continue;
                float xa = std::clamp(xs[i].x, 0.0f, static_cast<float>(w));
                float xb = std::clamp(xs[i + 1].x, 0.0f, static_cast<float>(w));
                if (xb <= xa) continue;
                // A span from 2.25 to 4.5 gives pixel 2 a share of 0.75, pixel 3 a whole one and
                // pixel 4 a half, each times 0.2.
                int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
                spanMin = std::min(spanMin, ia);
                spanMax = std::max(spanMax, std::min(ib, w - 1));
                if (ia == ib) {
                    _coverage[static_cast<std::size_t>(ia)] += (xb - xa) * sub;
                    continue;
                }
                _coverage[static_cast<std::size_t>(ia)] += (static_cast<float>(ia + 1) - xa) * sub;
                for (int x = ia + 1; x < ib; ++x) _coverage[static_cast<std::size_t>(x)] += sub;
                // After clamping, xb may equal w, which is one past the last pixel.
                if (ib < w) _coverage[static_cast<std::size_t>(ib)] += (xb - static_cast<float>(ib)) * sub;
            }
        }
        std::uint8_t* line = _target.Row(row);
        // The starting values w and -1 leave this loop empty for a row without coverage.
        for (int x = spanMin; x <= spanMax; ++x) {
            float cov = std::min(_coverage[static_cast<std::size_t>(x)], 1.0f) * opacity;
            if (cov <= 0.001f) continue;
            Color c = paint.kind == Paint::Kind::Solid ? paint.color
                                                       : paint.At({static_cast<float>(x) + 0.5f, static_cast<float>(row) + 0.5f});
            BlendPixel(line + x * 4, c, cov);
        }
    }
}

void VectorCanvas::DrawImage(const Image& picture, Rect dst, float opacity) {
    if (picture.Empty() || dst.width < 1 || dst.height < 1) return;
    // Size and position are rounded separately to whole pixels: x 3.6 and width 10.4 become column
    // 4 and 10 columns. The check above keeps both sizes at 1 or more.
    int dw = static_cast<int>(std::lround(dst.width)), dh = static_cast<int>(std::lround(dst.height));
    const Image scaled = (dw == picture.Width() && dh == picture.Height()) ? picture : picture.Resized(dw, dh);
    int ox = static_cast<int>(std::lround(dst.x)), oy = static_cast<int>(std::lround(dst.y));
    for (int y = 0; y < scaled.Height(); ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= _target.Height()) continue;
        const std::uint8_t* src = scaled.Row(y);
        std::uint8_t* out = _target.Row(ty);
        for (int x = 0; x < scaled.Width(); ++x) {
            int tx = ox + x;
            if (tx < 0 || tx >= _target.Width()) continue;
            const std::uint8_t* s = src + x * 4;
            if (s[3] == 0) continue;
            // Blending would leave such a pixel's values as they are, so they are copied directly.
            if (s[3] == 255 && opacity >= 1) {
                std::copy_n(s, 4, out + tx * 4);
                continue;
            }
            BlendPixel(out + tx * 4, Color{s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f}, opacity);
        }
    }
}

}  // namespace engine::art
