// The UI component types as scene files name them.
#include "platform/ui/UiComponents.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/World.h"

namespace engine::ui {

// Ties the strings a scene file uses to C++ types and members: value types get a text form, a
// field list or a table of enum names, and components get a chain of Field calls. Enums and
// structs registered here come before the components whose fields use them, an order to keep when
// adding more. The quoted strings are what files contain, so a member can be renamed freely, while
// a changed string no longer matches files written with the old one.
void RegisterUiComponents() {
    // A sprite is stored as its bare name. The first function reads it and reports success even
    // when the library has no such sprite, so an unknown name is no load error; the second writes
    // the name back.
    RegisterTextValue<SpriteRef>(
        "Sprite",
        [](std::string_view text, SpriteRef& out, std::string&) {
            // A sprite generated later is found when first drawn.
            out = SpriteRef();
            // The name is kept beside the looked-up sprite. If "hero" isn't in the library yet,
            // the sprite stays unresolved but the name "hero" is still there for a later lookup
            // and for writing the file again.
            out.name = std::string(text);
            out.sprite = SpriteLibrary::Find(text);
            return true;
        },
        [](const SpriteRef& s) { return s.name; });
    // Rect is a general type that may already be registered elsewhere, so it is added here just
    // when the registry has no entry for it.
    if (!ComponentRegistry::FindStruct(typeid(Rect)))
        RegisterStruct<Rect>("Rect").Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field(
            "height", &Rect::height);
    // Four separate sides, as the margin of a Text needs; the padding of a RectMask2D is a pair
    // instead, taken from opposite sides alike.
    RegisterStruct<RectOffset>("RectOffset")
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);

    RegisterEnum<RenderMode>("RenderMode", {{"Overlay", RenderMode::Overlay}, {"Camera", RenderMode::Camera}});
    RegisterComponent<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("worldCamera", &Canvas::worldCamera);
    // There are no fields to set: its presence on a canvas and its enabled state are what the hit
    // test looks at. A canvas without one is drawn but doesn't catch the pointer.
    RegisterComponent<GraphicRaycaster>("GraphicRaycaster");
    RegisterComponent<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    RegisterEnum<ScaleMode>("ScaleMode", {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                          {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
    RegisterComponent<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    // x is taken off both the left and the right edge, y off both the top and the bottom, so a
    // padding of 10, 0 makes the clip 20 units narrower.
    RegisterComponent<RectMask2D>("RectMask2D").Field("padding", &RectMask2D::padding);

    RegisterEnum<ImageType>("ImageType",
                            {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    RegisterEnum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                            {"Vertical", FillMethod::Vertical},
                                            {"Radial360", FillMethod::Radial360}});
    // The colour and the raycast flag are listed again for RawImage and Text, as no helper shares
    // them; a new field meant for all graphics has to be added in all three places. The key
    // "imageType" differs from its member, which is plain type.
    RegisterComponent<Image>("Image")
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    RegisterComponent<RawImage>("RawImage")
        .Field("color", &RawImage::color)
        .Field("raycastTarget", &RawImage::raycastTarget)
        .Field("uvRect", &RawImage::uvRect);

    // Of these, SolidColor is the one for which rendering fills the screen before a camera's
    // items; with the other two, what earlier cameras drew stays.
    RegisterEnum<CameraClear>("CameraClear", {{"SolidColor", CameraClear::SolidColor},
                                              {"DepthOnly", CameraClear::DepthOnly},
                                              {"Nothing", CameraClear::Nothing}});
    RegisterComponent<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask);
    RegisterComponent<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
    // The threshold is in screen pixels. The drag code divides it by the viewport scale, so the
    // value in the file needn't change with the window size.
    RegisterComponent<EventSystem>("EventSystem").Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);

    RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
    // The key "layoutPriority" is bound to the member priority; the other keys match their
    // members.
    RegisterComponent<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight)
        .Field("layoutPriority", &LayoutElement::priority);
    // Adds the fields both directional layout groups share. It is generic because each
    // RegisterComponent call gives a builder for its own component type. It returns nothing, so a
    // field for just one of the groups needs its builder kept in a variable or a helper that
    // returns it, as the one for selectables does.
    auto group = [](auto builder) {
        builder.Field("padding", &LayoutGroup::padding)
            .Field("childAlignment", &LayoutGroup::childAlignment)
            .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
            .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
            .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
            .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
            .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
            .Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::childScaleWidth)
            .Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::childScaleHeight)
            .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
    };
    group(RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
    group(RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup"));
    // Registered as a struct so that the whole block can be the value of one field, the "colors"
    // of a selectable.
    RegisterStruct<ColorBlock>("ColorBlock")
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
    RegisterEnum<Transition>("Transition", {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});
    // Adds the fields common to Button, Toggle and InputField. These components are written
    // through the same member pointers of Selectable, so a field added here appears in all three.
    auto selectable = [](auto builder) {
        builder.Field("interactable", &Selectable::interactable)
            .Field("transition", &Selectable::transition)
            .Field("colors", &Selectable::colors)
            .Field("targetGraphic", &Selectable::targetGraphic);
        // Handing the builder back lets the caller chain its own fields after the shared ones, as
        // Toggle and InputField do.
        return builder;
    };
    selectable(RegisterComponent<Button>("Button"));
    // "isOn" is bound to the backing member _isOn, so loading stores the value directly and calls
    // no method of Toggle. Whatever should follow from the loaded state has to happen after
    // loading.
    selectable(RegisterComponent<Toggle>("Toggle"))
        .Field("isOn", &Toggle::_isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group);
    RegisterComponent<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    RegisterEnum<MovementType>("MovementType", {{"Unrestricted", MovementType::Unrestricted},
                                                {"Elastic", MovementType::Elastic},
                                                {"Clamped", MovementType::Clamped}});
    RegisterComponent<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    // caretIndex, charColors and charOffsets are left out: they change while the program runs and
    // aren't part of a saved label. A maxVisibleCharacters of -1 shows the whole text.
    RegisterComponent<Text>("Text")
        .Field("color", &Text::color)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("enableWordWrapping", &Text::enableWordWrapping)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("characterSpacing", &Text::characterSpacing)
        .Field("margin", &Text::margin)
        .Field("maxVisibleCharacters", &Text::maxVisibleCharacters)
        .Field("enableAutoSizing", &Text::enableAutoSizing)
        .Field("fontSizeMin", &Text::fontSizeMin)
        .Field("fontSizeMax", &Text::fontSizeMax)
        .Field("caretColor", &Text::caretColor)
        .Field("caretWidth", &Text::caretWidth);
    RegisterEnum<LineType>("LineType", {{"SingleLine", LineType::SingleLine}, {"MultiLine", LineType::MultiLine}});
    // As with the toggle, "text" goes straight into the backing member _text without passing
    // through a method of InputField.
    selectable(RegisterComponent<InputField>("InputField"))
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("lineType", &InputField::lineType)
        .Field("readOnly", &InputField::readOnly)
        .Field("caretBlinkRate", &InputField::caretBlinkRate)
        .Field("text", &InputField::_text);
    RegisterEnum<FitMode>("FitMode", {{"Unconstrained", FitMode::Unconstrained},
                                      {"MinSize", FitMode::MinSize},
                                      {"PreferredSize", FitMode::PreferredSize}});
    // The two axes are set apart, so a box can keep its width and still take its height from its
    // content.
    RegisterComponent<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace engine::ui
