// The view and screen-fitting components as scene files write them.
#include "ViewTestBench.h"

#include "platform/Scene.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "views/ExclusionGroup.h"
#include "views/LayerOrder.h"
#include "views/PlatformAdjuster.h"
#include "views/ScreenMatch.h"
#include "views/ViewComponents.h"

using namespace viewtest;

namespace {

// SellDialog names Shade by a relative path before Shade appears in the text, so the link can be
// filled in only once the later sibling exists. Both start inactive. The header's y of 400 and its
// MaxHeight of 50 feed the position checked below.
constexpr const char* kScene = R"({
  "roots": [{
    "name": "UICanvas",
    "components": [{"type": "Canvas"}, {"type": "CanvasScaler"},
                   {"type": "ScreenHelper"}, {"type": "ScreenMatch", "_limited": true, "_maxScreen": [2400, 1400]},
                   {"type": "LayerOrder"}],
    "children": [
      {"name": "Header", "rect": {"anchoredPosition": [0, 400], "sizeDelta": [1920, 120]},
       "components": [{"type": "Image"}, {"type": "SafeAreaAdjuster", "Type": "MOVE_DOWN", "MaxHeight": 50}]},
      {"name": "SellDialog", "active": false, "rect": {"sizeDelta": [800, 600]},
       "components": [{"type": "Image"}, {"type": "CanvasGroup"}, {"type": "UIView", "_childView": "../Shade"}],
       "children": [
         {"name": "CloseButton", "rect": {"anchoredPosition": [300, 200], "sizeDelta": [100, 100]},
          "components": [{"type": "Image"},
                         {"type": "OnClickHandler", "Effect": "SHRINK", "RepeatWait": 0.3, "IsBack": true}]},
         {"name": "Tabs", "components": [{"type": "ExclusionGroup"}],
          "children": [{"name": "Buy", "components": [{"type": "ExclusionItem"}]},
                       {"name": "Sell", "components": [{"type": "ExclusionItem"}]}]},
         {"name": "Label", "components": [{"type": "ScalingDown"}, {"type": "OnLongClickHandler"},
                                          {"type": "OnDragHandler"}]}
       ]},
      {"name": "Shade", "active": false, "components": [{"type": "CanvasGroup"}, {"type": "UIView"}]},
      {"name": "Cheats", "components": [{"type": "PlatformAdjuster", "forDebugOnly": true}]}
    ]
  }]
})";

}  // namespace

TEST_F(ViewTest, SceneFilesBuildTheComponentsWithTheirFields) {
    RegisterEngineComponents();
    RegisterViewComponents();
    // Set before the scene is built, so the header's adjuster meets the inset from its first
    // frame. The fixture's destructor takes the simulation away again.
    DeviceScreen::Simulate(DeviceScreen::Insets{0, 80, 0, 0, 0});
    // The scene's name matters: the text gives the canvas no sorting order, and the 2 expected
    // below belongs to this scene and canvas name together.
    Scene* title = SceneManager::CreateScene("タイトル");
    SceneManager::SetActiveScene(title);
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    // Fatal on failure, because the next line takes roots[0] without looking at the size.
    ASSERT_TRUE(BuildSceneFromText(kScene, "views.json", roots, error)) << error;
    GameObject* canvas = title->AddRoot(std::move(roots[0]));
    canvas->AddComponent<MessageLog>()->log = &messages;
    driver.Step(2);

    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder, 2) << "タイトル/UICanvas";
    EXPECT_EQ(canvas->GetComponent<ScreenMatch>()->_maxScreen, (Vec2{2400, 1400}));
    // 400 - 50 = 350: the 80 inset is cut to MaxHeight before the header moves.
    EXPECT_EQ(canvas->Find("Header")->transform().anchoredPosition.y, 350) << "moved down by the capped band";
    EXPECT_EQ(canvas->Find("Cheats"), nullptr) << "debug-only objects are removed";

    auto* dialog = canvas->Find("SellDialog")->GetComponent<UIView>();
    auto* shade = canvas->Find("Shade")->GetComponent<UIView>();
    EXPECT_EQ(dialog->_childView, shade);
    dialog->Show(0.2f);
    // Longer than the 0.2 s show, so the checks below see a finished opening.
    driver.Advance(0.3);
    EXPECT_TRUE(shade->gameObject().activeSelf());
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false));
    // Neither tab sets its active state in the text; the group leaves the first on and turns the
    // second off.
    EXPECT_EQ(canvas->Find("SellDialog/Tabs/Buy")->activeSelf(), true);
    EXPECT_EQ(canvas->Find("SellDialog/Tabs/Sell")->activeSelf(), false);

    auto* close = canvas->Find("SellDialog/CloseButton")->GetComponent<OnClickHandler>();
    EXPECT_EQ(close->Effect, OnClickHandler::EFFECT::SHRINK);
    EXPECT_FLOAT_EQ(close->RepeatWait, 0.3f);
    ASSERT_EQ(OnClickHandler::BackButtonList.size(), 1u);
    // Back stands in for a tap on the one IsBack button. Its click closes the dialog and the shade
    // with it, starts game time again and empties the back list.
    EXPECT_TRUE(OnClickHandler::OnBackPressed());
    driver.Advance(0.3);
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    EXPECT_FALSE(shade->gameObject().activeSelf());
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));
    EXPECT_TRUE(OnClickHandler::BackButtonList.empty());
    // The exact list also shows that one back press made a single click, logged by the canvas
    // above the button.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick CloseButton"}));
}
