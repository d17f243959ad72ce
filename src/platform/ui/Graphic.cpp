/*
 * Turns images into textured triangles and runs the colour fades that tint them. A draw resets the
 * mesh builder shared by the thread, adds its vertices and triangles, then submits them to the
 * device, which empties the builder for the next graphic; draws therefore must not interleave. A
 * fade only changes the tint, which DrawColor multiplies in at the next draw.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/UiInternal.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

thread_local MeshBuilder Graphic::t_mesh;

// ---------------------------------------------------------------- MeshBuilder

int MeshBuilder::Vertex(Vec2 local, Vec2 uv) {
    _v.push_back({_m.Apply(local), uv, _color});
    // The index stays valid only until Submit clears the vertices.
    return int(_v.size()) - 1;
}

void MeshBuilder::Quad(Rect r, Rect uv) {
    // Local y up: the bottom edge shows the bottom of the uv rectangle.
    int a = Vertex({r.x, r.y}, {uv.x, uv.y + uv.height});
    int b = Vertex({r.x + r.width, r.y}, {uv.x + uv.width, uv.y + uv.height});
    int c = Vertex({r.x + r.width, r.y + r.height}, {uv.x + uv.width, uv.y});
    int e = Vertex({r.x, r.y + r.height}, {uv.x, uv.y});
    Triangle(a, b, c);
    Triangle(a, c, e);
}

void MeshBuilder::Submit(RenderDevice& device, const Texture* tex) {
    // A shape that added nothing, such as a fill of 0, costs no device call.
    if (_v.empty()) return;
    device.DrawTriangles(tex, _v, _i);
    _v.clear();
    _i.clear();
}

// ---------------------------------------------------------------- Graphic

bool Graphic::HitTest(Vec2 local) const { return transform().rect().Contains(local); }

Color Graphic::DrawColor(float alpha) const {
    return {color.r * transitionTint.r, color.g * transitionTint.g, color.b * transitionTint.b,
            color.a * transitionTint.a * alpha};
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale) {
    if (duration <= 0) {
        transitionTint = target;
        _fading = false;
        return;
    }
    // Starting from the current tint lets a new fade take over a running one without a jump. The
    // early return above also keeps a zero duration out of the division in UpdateTransition.
    _fadeFrom = transitionTint;
    _fadeTo = target;
    _fadeTime = 0;
    _fadeDuration = duration;
    _fadeUnscaled = ignoreTimeScale;
    _fading = true;
    internal::StartFading(this);
}

void Graphic::UpdateTransition(float scaledDt, float unscaledDt) {
    if (!_fading) return;
    _fadeTime += _fadeUnscaled ? unscaledDt : scaledDt;
    // Capped so that a long frame lands exactly on the target: 0.3 s into a 0.25 s fade gives 1,
    // not 1.2.
    float t = std::min(1.0f, _fadeTime / _fadeDuration);
    transitionTint = Lerp(_fadeFrom, _fadeTo, t);
    if (t >= 1) _fading = false;
}

// ---------------------------------------------------------------- Image

void Image::SetNativeSize() {
    const Sprite* s = sprite.get();
    if (!s) return;
    transform().SetSizeWithCurrentAnchors(s->size());
}

LayoutSizes Image::LayoutInput(int axis) {
    const Sprite* s = sprite.get();
    float v = s ? (axis == 0 ? s->size().x : s->size().y) : 0;
    // A sliced image reports 0 rather than its sprite's size; without a sprite the value is 0 as
    // well.
    return {0, type == ImageType::Sliced ? 0 : v, -1};
}

// Shrinks one side to keep the sprite's proportions, with the pivot sharing out the spare room. A
// square sprite in a 200×100 rectangle gets w = 100, and a pivot x of 0.5 moves it right by 50.
Rect Image::DrawRect() const {
    Rect r = transform().rect();
    const Sprite* s = sprite.get();
    if (!preserveAspect || !s || s->rect.width <= 0 || s->rect.height <= 0 || type == ImageType::Sliced) return r;
    float spriteAspect = float(s->rect.width) / float(s->rect.height);
    if (r.height <= 0 || r.width <= 0) return r;
    float rectAspect = r.width / r.height;
    Vec2 pivot = transform().pivot;
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::Draw(const UiDraw& d) {
    Color c = DrawColor(d.alpha);
    if (c.a <= 0) return;
    const Sprite* s = sprite.get();
    const Texture* tex = s ? s->texture.get() : nullptr;
    Rect r = DrawRect();
    Rect uv = s ? s->uv() : Rect{0, 0, 1, 1};
    t_mesh.Reset(d, c);
    // A sliced image without borders, like a filled one at 1 or more, falls through to the plain
    // quad.
    if (type == ImageType::Sliced && s && s->hasBorder()) {
        DrawSliced(*s, r);
    } else if (type == ImageType::Filled && fillAmount < 1) {
        DrawFilled(r, uv);
    } else {
        t_mesh.Quad(r, uv);
    }
    t_mesh.Submit(*d.device, tex);
}

void Image::DrawSliced(const Sprite& s, Rect r) {
    Rect uv = s.uv();
    // Scales only the drawn borders: a multiplier of 2 halves them. The uv cuts below use the
    // unscaled borders, so a squeezed corner still shows its whole piece of the sprite.
    const float k = pixelsPerUnitMultiplier > 0 ? 1.0f / pixelsPerUnitMultiplier : 1.0f;
    float bl = s.borderLeft * k, br = s.borderRight * k, bb = s.borderBottom * k, bt = s.borderTop * k;
    // Borders shrink together when the rectangle is smaller than both of them.
    if (bl + br > r.width && bl + br > 0) {
        // Borders of 30 and 10 in a width of 20 give f = 0.5, so 15 and 5; the middle column is
        // then empty and skipped below.
        float f = r.width / (bl + br);
        bl *= f, br *= f;
    }
    if (bb + bt > r.height && bb + bt > 0) {
        float f = r.height / (bb + bt);
        bb *= f, bt *= f;
    }
    const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
    const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
    const float W = float(s.rect.width), H = float(s.rect.height);
    const float us[4] = {uv.x, uv.x + uv.width * s.borderLeft / W, uv.x + uv.width * (1 - s.borderRight / W),
                         uv.x + uv.width};
    // uv y runs down: the local bottom row is the texture's last row.
    const float vs[4] = {uv.y + uv.height, uv.y + uv.height * (1 - s.borderBottom / H), uv.y + uv.height * s.borderTop / H,
                         uv.y};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !fillCenter) continue;
            if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
            // vs falls as yi rises, so the cell's upper edge, vs[yi + 1], is the start of its uv
            // rectangle and the height stays positive.
            t_mesh.Quad({xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]},
                        {us[xi], vs[yi + 1], us[xi + 1] - us[xi], vs[yi] - vs[yi + 1]});
        }
}

void Image::DrawFilled(Rect r, Rect uv) {
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    // Maps a point of the full rectangle to its texture position, so a partial fill reveals part
    // of the picture instead of squeezing all of it in.
    auto uvAt = [&](Vec2 p) {
        float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
        float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
        return Vec2{uv.x + fx * uv.width, uv.y + (1 - fy) * uv.height};
    };
    auto part = [&](Rect q) {
        Vec2 a = uvAt({q.x, q.y + q.height}), b = uvAt({q.x + q.width, q.y});
        t_mesh.Quad(q, {a.x, a.y, b.x - a.x, b.y - a.y});
    };
    if (fillMethod == FillMethod::Horizontal) {
        // With width 200, a fill of 0.25 and origin 1, the strip is 50 wide and starts 150 from
        // the left edge.
        float w = r.width * f;
        part({fillOrigin == 1 ? r.x + r.width - w : r.x, r.y, w, r.height});
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        part({r.x, fillOrigin == 1 ? r.y + r.height - h : r.y, r.width, h});
        return;
    }
    // Radial: a fan from the centre, cut where the sweep crosses the rectangle's corners, so every
    // triangle's outer edge lies on one side of the rectangle.
    const float kPi = 3.14159265358979f;
    Vec2 c = r.center();
    // Angles grow counter-clockwise with y up, so origins 0 to 3 start at the bottom, right, top
    // and left; a clockwise fill lowers the angle.
    const float startByOrigin[4] = {-kPi / 2, 0, kPi / 2, kPi};
    float start = startByOrigin[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = f * 2 * kPi;
    auto boundary = [&](float a) {
        float dx = std::cos(a), dy = std::sin(a);
        float tx = std::abs(dx) > 1e-6f ? (r.width / 2) / std::abs(dx) : 1e30f;
        float ty = std::abs(dy) > 1e-6f ? (r.height / 2) / std::abs(dy) : 1e30f;
        float t = std::min(tx, ty);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    std::vector<float> cuts{0};
    const float cornerAngles[4] = {std::atan2(r.height, r.width), std::atan2(r.height, -r.width),
                                   std::atan2(-r.height, -r.width), std::atan2(-r.height, r.width)};
    for (float ca : cornerAngles) {
        // Progress along the sweep at which this corner is passed.
        float rel = (ca - start) * dir;
        // fmod keeps the sign, hence the extra turn for negatives. On a square, clockwise from the
        // bottom, the top right corner gives -3π/4, which becomes 5π/4: it is reached once the
        // fill passes 0.625.
        rel = std::fmod(rel, 2 * kPi);
        if (rel < 0) rel += 2 * kPi;
        // A corner right at the start would only add a sliver, and one beyond the sweep is never
        // reached.
        if (rel > 1e-5f && rel < sweep) cuts.push_back(rel);
    }
    cuts.push_back(sweep);
    // Corners were collected in a fixed order, while the fan needs neighbouring cuts side by side.
    std::sort(cuts.begin(), cuts.end());
    int centre = t_mesh.Vertex(c, uvAt(c));
    // One triangle per neighbouring pair: a quarter fill of a square, clockwise from the bottom,
    // has cuts 0, π/4 and π/2, so two triangles.
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        Vec2 p0 = boundary(start + dir * cuts[i]), p1 = boundary(start + dir * cuts[i + 1]);
        int a = t_mesh.Vertex(p0, uvAt(p0)), b = t_mesh.Vertex(p1, uvAt(p1));
        t_mesh.Triangle(centre, a, b);
    }
}

// ---------------------------------------------------------------- RawImage

void RawImage::SetNativeSize() {
    if (!texture) return;
    // Counts only the shown part: a 256 wide texture with a uvRect width of 0.5 gives 128.
    transform().SetSizeWithCurrentAnchors(
        {float(texture->Width()) * uvRect.width, float(texture->Height()) * uvRect.height});
}

LayoutSizes RawImage::LayoutInput(int axis) {
    float v = texture ? (axis == 0 ? texture->Width() * uvRect.width : texture->Height() * uvRect.height) : 0;
    return {0, v, -1};
}

void RawImage::Draw(const UiDraw& d) {
    Color c = DrawColor(d.alpha);
    if (c.a <= 0) return;  // without a texture: a plain rectangle
    t_mesh.Reset(d, c);
    t_mesh.Quad(transform().rect(), uvRect);
    t_mesh.Submit(*d.device, texture.get());
}

}  // namespace engine::ui
