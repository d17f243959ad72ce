/*
 * Turns a picture of the old scene away like a sheet of paper while the new scene takes its place.
 * BeforeLoadScene captures the screen, puts it on the pages, starts the lifting animation and
 * waits for OnEndPrepare; AfterLoadScene then plays the second half, whose end switches the object
 * off. The animation moves the page by writing the curl value, and MekuriPage::Draw rebuilds the
 * bent sheet from it on each draw.
 */
#include "transitions/MekuriSwitcher.h"

#include <algorithm>
#include <cmath>

#include "app/BrinwickTime.h"
#include "platform/Scene.h"
#include "platform/anim/Animation.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "transitions/SceneChanger.h"

using engine::Color;
using engine::Rect;
using engine::Vec2;

// --- the page ---------------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The page rectangle cut by the half-plane dot(p - origin, u) >= s (or <= s when `below`).
std::vector<Vec2> Clip(const std::vector<Vec2>& poly, Vec2 origin, Vec2 u, float s, bool below) {
    std::vector<Vec2> out;
    auto inside = [&](Vec2 p) {
        float d = Dot(p - origin, u) - s;
        return below ? d <= 0 : d >= 0;
    };
    // Walks the edges, with the modulo closing the last one back to the first point. Corners
    // inside are kept and crossings added in order, so a convex page stays convex. The result can
    // be empty.
    for (std::size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            float da = Dot(a - origin, u) - s, db = Dot(b - origin, u) - s;
            // The signed distances give the crossing: with da = 3 and db = -1, t is 3/4. The two
            // ends lie on different sides, so the divisor is not zero.
            float t = da / (da - db);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// Where the page line at distance s from the corner meets the page: two points, or none.
bool Across(Rect r, Vec2 origin, Vec2 u, float s, Vec2& p0, Vec2& p1) {
    Vec2 v{u.y, -u.x};
    Vec2 base = origin + u * s;
    float t0 = -1e9f, t1 = 1e9f;
    // Narrows the range of t to the part of the line inside one pair of page edges. A line running
    // parallel to them cannot be divided by dv, so it is either wholly between them or misses the
    // page.
    auto slab = [&](float b, float dv, float lo, float hi) {
        if (std::abs(dv) < 1e-6f) return b >= lo && b <= hi;
        float a = (lo - b) / dv, c = (hi - b) / dv;
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        return t0 <= t1;
    };
    if (!slab(base.x, v.x, r.x, r.x + r.width) || !slab(base.y, v.y, r.y, r.y + r.height)) return false;
    // Points come out in order of t along the same direction for each line, so neighbouring lines
    // can be joined into a quad without twisting.
    p0 = base + v * t0;
    p1 = base + v * t1;
    return true;
}

}  // namespace

void MekuriPage::Draw(const engine::ui::UiDraw& d) {
    Color c = DrawColor(d.alpha);
    if (c.a <= 0 || curl >= 1) return;
    Rect r = transform().rect();
    if (curl <= 0) {
        RawImage::Draw(d);
        return;
    }
    auto uvOf = [&](Vec2 p) {
        // Page y grows upwards while the texture's v grows downwards, so the bottom edge maps to
        // the far end of uvRect.
        return Vec2{uvRect.x + (p.x - r.x) / r.width * uvRect.width,
                    uvRect.y + (1 - (p.y - r.y) / r.height) * uvRect.height};
    };
    const float a = angle * kPi / 180.0f;
    // At the default 18 degrees this is about (-0.95, 0.31), pointing left and slightly up.
    // Distances s below are measured from the corner along it.
    const Vec2 u{-std::cos(a), std::sin(a)};  // from the bottom-right corner inwards
    const Vec2 corner{r.x + r.width, r.y};
    const std::vector<Vec2> page{
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    float sMax = 0;
    for (Vec2 p : page) sMax = std::max(sMax, Dot(p - corner, u));
    // Kept at 1 or more because the roll divides by it.
    const float R = std::max(radius, 1.0f);
    // The extra length carries the roll off the page at the end. With sMax = 1000 and R = 90, curl
    // 1 gives f of about 1333; the roll reaches back to about 1243, still past the page's furthest
    // point.
    const float f = curl * (sMax * 1.05f + kPi * R);  // the fold line, as distance from the corner
    auto& mesh = t_mesh;
    const engine::Texture* tex = texture.get();

    auto fan = [&](const std::vector<Vec2>& poly, auto map, bool textured, Color col) {
        // Clipping can leave nothing to draw, and idx[0] below needs at least one vertex.
        if (poly.size() < 3) return;
        mesh.Reset(d, col);
        std::vector<int> idx;
        for (Vec2 p : poly) idx.push_back(mesh.Vertex(map(p), textured ? uvOf(p) : Vec2{0, 0}));
        const int first = idx[0];
        // A fan from the first vertex is enough because the clipped page is convex.
        for (std::size_t i = 1; i + 1 < idx.size(); ++i) mesh.Triangle(first, idx[i], idx[i + 1]);
        mesh.Submit(*d.device, textured ? tex : nullptr);
    };
    // Distance δ past the fold → where that line of paper is seen, and how far it has turned.
    auto place = [&](float delta) {
        // With R = 90, paper 141 units past the fold is seen at f - 90, the edge of the roll, and
        // at 283 units it is back at f, half a turn round. Beyond that it lies flat and runs on
        // away from the corner.
        if (delta <= kPi * R) return f - R * std::sin(delta / R);
        return f + (delta - kPi * R);
    };
    auto strip = [&](float d0, float d1, int steps, bool textured, auto shade) {
        for (int i = 0; i < steps; ++i) {
            float da = d0 + (d1 - d0) * static_cast<float>(i) / static_cast<float>(steps);
            float db = d0 + (d1 - d0) * static_cast<float>(i + 1) / static_cast<float>(steps);
            Vec2 a0, a1, b0, b1;
            // A slice is skipped when either of its edges misses the page, as happens near the
            // corner.
            if (!Across(r, corner, u, f - da, a0, a1) || !Across(r, corner, u, f - db, b0, b1)) continue;
            // The line lies at f - da on the flat page; the difference is how far it must be
            // shifted along u. Texture coordinates still come from the unshifted points, so the
            // picture bends with the paper.
            float sa = place(da) - (f - da), sb = place(db) - (f - db);
            mesh.Reset(d, c);
            mesh.SetColor(shade(da));
            int i0 = mesh.Vertex(a0 + u * sa, textured ? uvOf(a0) : Vec2{});
            int i1 = mesh.Vertex(a1 + u * sa, textured ? uvOf(a1) : Vec2{});
            mesh.SetColor(shade(db));
            int i2 = mesh.Vertex(b1 + u * sb, textured ? uvOf(b1) : Vec2{});
            int i3 = mesh.Vertex(b0 + u * sb, textured ? uvOf(b0) : Vec2{});
            mesh.Triangle(i0, i1, i2);
            mesh.Triangle(i0, i2, i3);
            mesh.Submit(*d.device, textured ? tex : nullptr);
        }
    };
    // Alpha comes from the page colour, so the back fades together with the front.
    auto tint = [&](Color base, float k) { return Color{base.r * k, base.g * k, base.b * k, c.a}; };

    // The page still lying flat.
    fan(
        Clip(page, corner, u, f, false), [](Vec2 p) { return p; }, true, c);
    // The paper rolling up (front side, darker as it turns away).
    const float deltaMax = f;  // the corner is the paper furthest past the fold
    // Layers are drawn from bottom to top: flat page, front of the roll, back of the roll, flipped
    // sheet. Changing the order would let lower paper cover upper. The first quarter turn darkens
    // from 1 to 0.65 and stops early when less paper than that has lifted.
    strip(0, std::min(deltaMax, kPi * R / 2), 8, true,
          [&](float dl) { return tint(c, 1.0f - 0.35f * std::sin(std::min(dl / R, kPi / 2))); });
    // Its back, over the top of the roll and lying flipped over the page.
    if (deltaMax > kPi * R / 2) {
        // The second quarter shows the untextured back, going from full brightness at the roll's
        // edge to 0.7 where it meets the flipped sheet.
        strip(kPi * R / 2, std::min(deltaMax, kPi * R), 8, false,
              [&](float dl) { return tint(back, 0.7f + 0.3f * std::sin(std::min(dl / R, kPi))); });
    }
    if (deltaMax > kPi * R) {
        // The flipped part is the page beyond the roll mirrored about the line at f − πR/2.
        auto flipped = Clip(page, corner, u, f - kPi * R, true);
        fan(
            flipped,
            [&](Vec2 p) {
                float s = Dot(p - corner, u);
                // Moves a point from s to 2f - s - πR, which agrees with place. With f = 500 and R
                // = 90, the corner at 0 lands near 717, and the line at 217 lands on 500, joining
                // the end of the roll.
                return p + u * (2 * f - 2 * s - kPi * R);
            },
            false, tint(back, 0.97f));
    }
}

// --- the switcher -----------------------------------------------------------------------------

void MekuriSwitcher::RegisterComponents() {
    engine::RegisterComponent<MekuriPage>("MekuriPage")
        .Field("color", &MekuriPage::color)
        .Field("raycastTarget", &MekuriPage::raycastTarget)
        .Field("curl", &MekuriPage::curl)
        .Field("radius", &MekuriPage::radius)
        .Field("angle", &MekuriPage::angle)
        .Field("back", &MekuriPage::back);
    engine::RegisterComponent<MekuriSwitcher>("MekuriSwitcher")
        .Field("_mekuriPage", &MekuriSwitcher::_mekuriPage)
        .Field("_mekuriAnimation", &MekuriSwitcher::_mekuriAnimation)
        .Field("_camera", &MekuriSwitcher::_camera)
        .Field("_wholePage", &MekuriSwitcher::_wholePage);
    // Clips turn the page through this property.
    engine::RegisterAnimProperty("mekuri.curl", 1, [](engine::GameObject& g, const engine::AnimValue& v) {
        if (auto* p = g.GetComponent<MekuriPage>()) p->curl = v.v[0];
    });
}

void MekuriSwitcher::Awake() {
    gameObject().SetActive(false);
}

// Reached when OnEndAnimation deactivates the object. Dropping the textures releases the pages'
// hold on the screen-sized capture.
void MekuriSwitcher::OnDisable() {
    if (_camera) _camera->SetActive(false);
    for (auto* p : _mekuriPage)
        if (p) p->texture.reset();
}

// Routes messages by name to the two handlers; other names are ignored.
void MekuriSwitcher::OnMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "OnEndPrepare")
        OnEndPrepare();
    else if (message == "OnEndAnimation")
        OnEndAnimation();
}

// A clone's pointers would otherwise still lead to the source's objects. A new pointer member that
// refers into the hierarchy needs a line here too.
void MekuriSwitcher::OnCloned(const engine::CloneMap& map) {
    for (auto*& p : _mekuriPage) p = map.Map(p);
    _mekuriAnimation = map.Map(_mekuriAnimation);
    _camera = map.Map(_camera);
    _wholePage = map.Map(_wholePage);
}

void MekuriSwitcher::OnEndAnimation() {
    gameObject().SetActive(false);
}

engine::Task MekuriSwitcher::BeforeLoadScene(float speed, engine::Scene* preScene) {
    // The handle is kept instead of the pointer, since the scene may be gone after the waits
    // below; 0 stands for no scene.
    const int preHandle = preScene ? preScene->handle() : 0;
    Brinwick::Time::Pause(false);
    gameObject().SetActive(true);
    if (_camera) _camera->SetActive(false);
    // The page draws on an overlay canvas, not through the camera: keep it out of the picture.
    if (_wholePage) _wholePage->alpha = 0;
    // Lets one frame finish with the page hidden, so the capture shows only the old scene.
    co_await engine::EndOfFrame{};

    engine::TexturePtr shot;
    if (auto* device = engine::ui::UiDevice()) shot = device->CaptureScreenToTexture();
    for (auto* p : _mekuriPage) {
        if (!p) continue;
        // The pages share one capture. Without a device it is null and they keep their size.
        p->texture = shot;
        // The capture comes at window resolution; the page covers the screen in design units.
        if (shot) p->transform().sizeDelta = engine::RenderDevice::kDesignSize;
        if (auto* page = dynamic_cast<MekuriPage*>(p)) page->curl = 0;
    }
    if (_camera) _camera->SetActive(true);
    Brinwick::Time::Play(false);
    if (_mekuriAnimation) {
        _mekuriAnimation->SetFloat("Speed", speed);
        _mekuriAnimation->Play("めくり1", 0, 0);
        _mekuriAnimation->gameObject().transform().anchoredPosition = {0, 0};
    }
    if (_wholePage) _wholePage->alpha = 1;
    // Cleared before the next wait, so a true left from an earlier turn cannot end this one early.
    _prepared = false;
    co_await engine::EndOfFrame{};

    // Looked up again by handle after the waits. The old scene is switched off only after a frame
    // with the page over it, so its disappearance is hidden by its own picture.
    if (engine::Scene* pre = SceneChanger::LoadedScene(preHandle))
        for (auto* root : pre->GetRootGameObjects()) root->SetActive(false);
    // Without an animation nothing would ever call OnEndPrepare.
    if (!_mekuriAnimation) _prepared = true;
    co_await engine::WaitUntil{[this] { return _prepared; }};
}

engine::Task MekuriSwitcher::AfterLoadScene() {
    // Returns after one frame, not at the end of the animation: the page keeps falling over the
    // new scene and OnEndAnimation cleans up later. Without an animation that cleanup is called
    // directly.
    if (_mekuriAnimation)
        _mekuriAnimation->Play("めくり2", 0, 0);
    else
        OnEndAnimation();
    co_await engine::EndOfFrame{};
}
