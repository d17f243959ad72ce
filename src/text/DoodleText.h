#pragma once
// A hand-drawn wobble for text labels, without shaders: every DoodleFrameTime seconds the letters of the
// label on this object jump to new offsets (up to DoodleMaxOffset, in design units) drawn from a noise
// that repeats after DoodleFrameCount frames, like a flip-book of a few redrawn sketches. DoodleOn is the
// global switch (the keyword every doodled label shares); the last DoodleText updated sets it.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class DoodleText : public engine::ComponentT<DoodleText> {
  public:
    struct Vector4 {
        float x = 0, y = 0, z = 0, w = 0;
        bool operator==(const Vector4&) const = default;
    };

    std::string mat;                       // the material name the effect belongs to (informational)
    Vector4 DoodleMaxOffset{2, 2, 0, 0};   // x, y: the largest displacement of a letter
    float DoodleFrameTime = 0.12f;         // seconds a drawing is held
    int DoodleFrameCount = 4;              // drawings before the cycle repeats
    Vector4 DoodleNoiseScale{1, 1, 0, 0};  // x: how different neighbouring letters are, y: frames
    bool DoodleOn = true;

    // The shared switch ("DOODLE_ON").
    static bool GlobalOn();
    static void SetGlobalOn(bool on);

    // Which drawing shows at `seconds` (unscaled).
    int FrameAt(double seconds) const;
    // The offset of letter `index` in drawing `frame`; the same inputs always give the same offset.
    engine::Vec2 Offset(int index, int frame) const;

    void Update() override;
    void OnDisable() override;
    std::string_view TypeName() const override { return "DoodleText"; }
    static void Register();

  private:
    int _shownFrame = -1;
};
