// UI components authored in a scene file: fields, references and sprites by name, then laid out
// and tapped through the real input path.
#include "UiTestSupport.h"

#include <filesystem>
#include <fstream>

#include "platform/Assets.h"
#include "platform/Scene.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

using namespace uitest;

namespace {

// The rows with padding and spacing come to 334 units in a view 300 high, which leaves 34 to
// scroll. The ScrollRect names its content although that object is described further down, among
// the view's children. Row2 differs from Row1 in being a button that is not interactable.
const char* kScene = R"({
  "roots": [{
    "name": "Canvas",
    "components": [{"type": "Canvas", "sortingOrder": 2}, {"type": "GraphicRaycaster"}],
    "children": [
      {"name": "View", "rect": {"sizeDelta": [400, 300]},
       "components": [
         {"type": "Image", "sprite": "ui_scene_box", "imageType": "Sliced", "color": "#FF000080"},
         {"type": "RectMask2D"},
         {"type": "ScrollRect", "content": "Content", "horizontal": false, "movementType": "Clamped"}],
       "children": [
         {"name": "Content",
          "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [400, 100]},
          "components": [
            {"type": "VerticalLayoutGroup", "padding": {"top": 10}, "spacing": 4, "childForceExpandHeight": false},
            {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
          "children": [
            {"name": "Row1", "components": [{"type": "Image"}, {"type": "LayoutElement", "preferredHeight": 160},
                                            {"type": "Button", "colors": {"fadeDuration": 0}}]},
            {"name": "Row2", "components": [{"type": "Image"}, {"type": "LayoutElement", "preferredHeight": 160},
                                            {"type": "Button", "interactable": false}]}
          ]}
       ]},
      {"name": "Label", "rect": {"sizeDelta": [600, 80]},
       "components": [{"type": "Text", "text": "<size=130%>Deru</size>", "font": "Azedo SDF",
                       "alignment": "MiddleCenter", "raycastTarget": false}]}
    ]
  }]
})";

}  // namespace

TEST_F(UiTest, ScenesAuthorUiComponentsByName) {
    auto dir = std::filesystem::temp_directory_path() / "slumride_ui_scene_test";
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the scene is loaded.
    std::ofstream(dir / "scenes" / "UiScene.json") << kScene;
    auto oldRoot = AssetRoot();
    SetAssetRoot(dir);
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "ui_scene_box";
    sprite->texture = device->CreateTexture(engine::Image(32, 32, Color::White()));
    sprite->rect = {0, 0, 32, 32};
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 8;
    // The scene refers to this sprite by name only, so it is registered before the load.
    SpriteLibrary::Add(sprite);

    Scene* scene = driver.LoadScene("UiScene");
    // The old root comes back and the folder goes before the first assertion, so a failed load
    // cannot leave either behind for other tests. Whatever the scene needs from the folder must
    // have been read by now.
    SetAssetRoot(oldRoot);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(scene);
    // Loading only builds the objects; the sizes checked below need one frame of layout.
    driver.Step();

    GameObject* view = driver.Find("Canvas/View");
    ASSERT_TRUE(view);
    auto* image = view->GetComponent<ui::Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, "ui_scene_box");
    EXPECT_EQ(image->type, ImageType::Sliced);
    // The last two hex digits of the colour are its alpha: 80 is 128 of 255.
    EXPECT_NEAR(image->color.a, 128 / 255.0f, 1e-3);
    auto* scroll = view->GetComponent<ScrollRect>();
    // Comparing addresses proves that the name was resolved to the transform in this very scene.
    ASSERT_EQ(scroll->content, &driver.Find("Canvas/View/Content")->transform());
    EXPECT_EQ(scroll->movementType, MovementType::Clamped);
    // 10 + 160 + 4 + 160 of rows, sized by the fitter.
    EXPECT_NEAR(scroll->content->size().y, 334, 0.01);
    auto* label = driver.Find("Canvas/Label")->GetComponent<Text>();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_GT(label->preferredWidth(), 0);

    int clicks = 0;
    driver.Find("Canvas/View/Content/Row1")->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
    // The two handlers add different amounts so that the total tells them apart: 1 means Row1
    // alone was clicked, 101 would mean the disabled button answered too. The tap on Row2 must
    // still succeed as a tap.
    driver.Find("Canvas/View/Content/Row2")->GetComponent<Button>()->onClick.Add([&] { clicks += 100; });
    ASSERT_TRUE(driver.Tap("Canvas/View/Content/Row1"));
    ASSERT_TRUE(driver.Tap("Canvas/View/Content/Row2"));
    EXPECT_EQ(clicks, 1);
    // The label over nothing does not catch taps; the clamped list does not scroll past its end.
    ASSERT_TRUE(driver.Drag("Canvas/View", {0, 500}, 5));
    driver.Advance(1);
    // The drag of 500 is far more than the 34 units there are to scroll, so a clamped list stops
    // exactly there. The second of running time before this lets any movement after the release
    // finish.
    EXPECT_NEAR(scroll->content->anchoredPosition.y, 334 - 300, 0.01);
}
