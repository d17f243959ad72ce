#pragma once
// Anti-aliased vector drawing into an Image, for art generated at start-up: filled paths (non-zero
// winding), strokes with round joins, solid colours and gradients, blended source-over.
// Coordinates are picture pixels, y down, with pixel centres at +0.5.
#include <vector>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace engine::art {

using Contour = std::vector<Vec2>;
using Path = std::vector<Contour>;

struct GradientStop {
    float at = 0;  // 0..1
    Color color;
};

struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Color color = Color::Black();
    Vec2 from{}, to{};  // linear: the axis; radial: centre and a point on the outer circle
    std::vector<GradientStop> stops;

    static Paint Solid(Color c) { return Paint{Kind::Solid, c, {}, {}, {}}; }
    Color At(Vec2 p) const;
};

// Shapes as paths (curves are flattened finely enough for their size).
Path RectPath(Rect r);
Path RoundRectPath(Rect r, float radius);
Path EllipsePath(Vec2 centre, Vec2 radii);
Path PolygonPath(const std::vector<Vec2>& points);
// The outline of a polyline `width` wide, as a path that fills like the stroke (round joins and caps).
Path StrokePath(const std::vector<Vec2>& points, float width, bool closed);

// Rotates and scales a path about `about` (degrees clockwise on screen, since y points down).
Path Transformed(const Path& path, Vec2 about, float degrees, Vec2 scale = {1, 1}, Vec2 move = {});

class VectorCanvas {
public:
    explicit VectorCanvas(Image& target) : _target(target) {}

    void Fill(const Path& path, const Paint& paint, float opacity = 1);
    // Draws `picture` scaled into `dst` (area-averaged when shrinking), blended source-over.
    void DrawImage(const Image& picture, Rect dst, float opacity = 1);

private:
    Image& _target;
    std::vector<float> _coverage;
};

// Source-over of a straight-alpha colour onto a straight-alpha pixel.
void BlendPixel(std::uint8_t* px, Color c, float coverage);

}  // namespace engine::art
