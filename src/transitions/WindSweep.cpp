/*
 * Plays a captured picture of the screen as bands that fly off to the right. Play builds an
 * overlay canvas with a full-size child and takes the capture once; Update then only advances
 * elapsed, and Draw works out each band from elapsed / duration, so no state is kept per band.
 */
#include "transitions/WindSweep.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

using engine::Vec2;

WindSweep* WindSweep::Play(engine::GameObject& parent, float duration, float size) {
    auto* obj = engine::GameObject::Create("WindSweep", &parent);
    auto* canvas = obj->AddComponent<engine::ui::Canvas>();
    canvas->sortingOrder = 990;
    auto* screen = engine::GameObject::Create("Screen", obj);
    auto& rt = screen->transform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    auto* sweep = screen->AddComponent<WindSweep>();
    // The lower limits keep Draw from dividing by zero, through duration for the progress and
    // through size for the band height.
    sweep->duration = std::max(duration, 0.05f);
    sweep->size = std::clamp(size, 0.02f, 1.0f);
    sweep->raycastTarget = false;  // the game may be tapped through it
    if (auto* device = engine::ui::UiDevice()) sweep->texture = device->CaptureScreenToTexture();
    return sweep;
}

void WindSweep::Update() {
    // Real time: a skip may also change the game speed.
    elapsed += static_cast<float>(engine::Time::unscaledDeltaTime());
    // This component sits on the child "Screen", so destroying the parent removes the canvas and
    // the picture together.
    if (elapsed >= duration) engine::GameObject::Destroy(gameObject().parent());
}

void WindSweep::Draw(const engine::ui::UiDraw& d) {
    engine::Color c = DrawColor(d.alpha);
    if (!texture || c.a <= 0) return;
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    engine::Rect r = transform().rect();
    // Bands of varying height; each leaves at its own moment and speed, lower bands a little later.
    const float bandH = r.height * size * 0.25f;
    // A size of 0.3 makes bands 0.075 of the height, so 1 / 0.075 = 13.3 gives 14 bands, the last
    // one cut off at the bottom edge.
    const int bands = std::max(1, static_cast<int>(std::ceil(r.height / bandH)));
    auto& mesh = t_mesh;
    mesh.Reset(d, c);
    for (int i = 0; i < bands; ++i) {
        float y0 = r.y + r.height - static_cast<float>(i) * bandH, y1 = std::max(r.y, y0 - bandH);
        // A repeatable scatter from the band number: the same band gets the same phase in every
        // frame, so it does not jitter. fmod keeps the sign, hence the correction to 0..1 below.
        float phase = std::fmod(std::sin(static_cast<float>(i) * 12.9898f) * 43758.547f, 1.0f);
        phase = phase < 0 ? phase + 1 : phase;
        float start = 0.35f * phase + 0.15f * static_cast<float>(i) / static_cast<float>(bands);
        // start stays below 0.5, so the divisor is never zero and every band reaches k = 1 at t =
        // 1. With start 0.2 and t 0.6, k is 0.5: shifted by 0.3 of the width, stretched 1.3 times,
        // half transparent.
        float k = std::clamp((t - start) / (1 - start), 0.0f, 1.0f);
        float shift = r.width * 1.2f * k * k;
        float stretch = 1 + 0.6f * k;
        float alpha = 1 - k;
        if (alpha <= 0) continue;
        mesh.SetColor(engine::Color{c.r, c.g, c.b, c.a * alpha});
        float x0 = r.x + shift, x1 = r.x + shift + r.width * stretch;
        // Takes shift and stretch out again, so a band keeps showing its own strip of the picture
        // while it moves. v is flipped against y.
        auto uv = [&](float x, float y) {
            return Vec2{uvRect.x + ((x - r.x - shift) / (r.width * stretch)) * uvRect.width,
                        uvRect.y + (1 - (y - r.y) / r.height) * uvRect.height};
        };
        int a = mesh.Vertex({x0, y1}, uv(x0, y1));
        int b = mesh.Vertex({x1, y1}, uv(x1, y1));
        int cc = mesh.Vertex({x1, y0}, uv(x1, y0));
        int e = mesh.Vertex({x0, y0}, uv(x0, y0));
        mesh.Triangle(a, b, cc);
        mesh.Triangle(a, cc, e);
    }
    mesh.Submit(*d.device, texture.get());
}
