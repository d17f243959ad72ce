#pragma once
// Things a canvas draws: the Graphic base, Image (sprite, tint, slicing, fill, aspect) and RawImage
// (any texture). Local coordinates are the RectTransform's: y up, relative to the pivot.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Sprite.h"

namespace engine::ui {

// What a graphic needs to draw itself.
struct UiDraw {
    RenderDevice* device = nullptr;
    Affine2 toDesign;  // local (y up) to design units (y down)
    float alpha = 1;   // from the canvas groups above
};

// Sizes a layout asks of an element along one axis; negative means "no opinion".
struct LayoutSizes {
    float min = -1, preferred = -1, flexible = -1;
};

// Implemented by components that tell layouts how big they like to be.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual LayoutSizes LayoutInput(int axis) = 0;  // 0 horizontal, 1 vertical
    virtual int layoutPriority() const { return 0; }
};

// Emits textured triangles in a graphic's local space.
class MeshBuilder {
public:
    void Reset(const UiDraw& d, Color c) {
        _m = d.toDesign;
        _color = c;
        _v.clear();
        _i.clear();
    }
    void SetColor(Color c) { _color = c; }
    // A rectangle (y up) showing the uv rectangle (texture uv, y down).
    void Quad(Rect local, Rect uv);
    int Vertex(Vec2 local, Vec2 uv);
    void Triangle(int a, int b, int c) { _i.insert(_i.end(), {a, b, c}); }
    void Submit(RenderDevice& device, const Texture* tex);
    bool empty() const { return _v.empty(); }

private:
    Affine2 _m;
    Color _color;
    std::vector<engine::Vertex> _v;
    std::vector<int> _i;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // A second colour multiplied over `color`, owned by transitions (button tints), so that code
    // setting `color` and a transition do not fight.
    Color transitionTint = Color::White();

    Graphic() = default;
    Graphic(const Graphic&) = default;

    virtual void Draw(const UiDraw& d) = 0;
    // True when the local point (y up) should catch the pointer; the rectangle by default.
    virtual bool HitTest(Vec2 local) const;
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true);
    // Advanced by the UI system once a frame.
    void UpdateTransition(float scaledDt, float unscaledDt);

    Color DrawColor(float alpha) const;

protected:
    static thread_local MeshBuilder t_mesh;

private:
    Color _fadeFrom, _fadeTo;
    float _fadeTime = 0, _fadeDuration = 0;
    bool _fading = false, _fadeUnscaled = true;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.

class Image : public ComponentT<Image, Graphic>, public ILayoutElement {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    float pixelsPerUnitMultiplier = 1;  // sliced borders are divided by it

    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
    void Draw(const UiDraw& d) override;
    LayoutSizes LayoutInput(int axis) override;

private:
    Rect DrawRect() const;
    void DrawSliced(const Sprite& s, Rect r);
    void DrawFilled(Rect r, Rect uv);
};

class RawImage : public ComponentT<RawImage, Graphic>, public ILayoutElement {
public:
    TexturePtr texture;       // set by code (captures, render targets)
    Rect uvRect{0, 0, 1, 1};  // texture uv, y down

    void SetNativeSize();
    void Draw(const UiDraw& d) override;
    LayoutSizes LayoutInput(int axis) override;
};

}  // namespace engine::ui
