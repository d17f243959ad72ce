/*
 * Makes a label's letters jitter by writing one offset per character into it. Update turns the
 * clock into a frame number, and Offset hashes letter and frame, so no random state is kept and a
 * drawing can be recomputed at will. Each Update first copies its own DoodleOn into the shared
 * flag.
 */
#include "text/DoodleText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Engine.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"

namespace {

bool g_doodleOn = false;

// A small integer hash mapped to [-1, 1].
float Noise(std::int32_t a, std::int32_t b, std::uint32_t salt) {
    std::uint32_t h = std::uint32_t(a) * 0x9E3779B1u ^ std::uint32_t(b) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly: 0 gives -1 and 0xFFFFFF gives 1.
    return float(h & 0xFFFFFF) / float(0xFFFFFF) * 2.0f - 1.0f;
}

}  // namespace

bool DoodleText::GlobalOn() {
    return g_doodleOn;
}
void DoodleText::SetGlobalOn(bool on) {
    g_doodleOn = on;
}

int DoodleText::FrameAt(double seconds) const {
    if (DoodleFrameTime <= 0 || DoodleFrameCount <= 1) return 0;
    // With 0.12 seconds and 4 frames, 0.30 s is step 2 and 0.50 s is step 4, which wraps to frame
    // 0.
    const auto step = static_cast<long long>(std::floor(seconds / DoodleFrameTime));
    return int(step % DoodleFrameCount);
}

engine::Vec2 DoodleText::Offset(int index, int frame) const {
    // A scale of 0 gives all letters the same hash input, so they move together.
    const auto i = std::int32_t(std::lround(index * std::max(0.0f, DoodleNoiseScale.x) * 16));
    const auto f = std::int32_t(std::lround(frame * std::max(0.0f, DoodleNoiseScale.y) * 16));
    return {Noise(i, f, 1) * DoodleMaxOffset.x, Noise(i, f, 2) * DoodleMaxOffset.y};
}

void DoodleText::Update() {
    SetGlobalOn(DoodleOn);
    auto* label = GetComponent<engine::ui::Text>();
    if (!label) return;
    if (!GlobalOn()) {
        // A label this component never offset is left alone.
        if (_shownFrame >= 0) label->charOffsets.clear();
        _shownFrame = -1;
        return;
    }
    const int frame = FrameAt(engine::Time::unscaledTime());
    const auto count = std::size_t(std::max(0, label->characterCount()));
    // A changed letter count needs a refill even within the same drawing.
    if (frame == _shownFrame && label->charOffsets.size() == count) return;
    _shownFrame = frame;
    label->charOffsets.resize(count);
    for (std::size_t i = 0; i < count; ++i) label->charOffsets[i] = Offset(int(i), frame);
}

void DoodleText::OnDisable() {
    if (auto* label = GetComponent<engine::ui::Text>()) label->charOffsets.clear();
    _shownFrame = -1;
}

void DoodleText::Register() {
    if (!engine::ComponentRegistry::FindStruct(typeid(Vector4)))
        engine::RegisterStruct<Vector4>("Vector4")
            .Field("x", &Vector4::x)
            .Field("y", &Vector4::y)
            .Field("z", &Vector4::z)
            .Field("w", &Vector4::w);
    engine::RegisterComponent<DoodleText>("DoodleText")
        .Field("mat", &DoodleText::mat)
        .Field("DoodleMaxOffset", &DoodleText::DoodleMaxOffset)
        .Field("DoodleFrameTime", &DoodleText::DoodleFrameTime)
        .Field("DoodleFrameCount", &DoodleText::DoodleFrameCount)
        .Field("DoodleNoiseScale", &DoodleText::DoodleNoiseScale)
        .Field("DoodleOn", &DoodleText::DoodleOn);
}
