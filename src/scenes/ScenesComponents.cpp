#include "scenes/ScenesComponents.h"

#include "game/SlumUtil.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "scenes/EhonImage.h"
#include "scenes/EhonPages.h"
#include "scenes/EhonScene.h"
#include "scenes/EndingMekuri.h"
#include "scenes/EndingPage.h"
#include "scenes/EndingPartEhon.h"
#include "scenes/EndingScreen.h"
#include "scenes/LanguageToggle.h"
#include "scenes/SceneCanvas.h"
#include "scenes/StartScreen.h"
#include "scenes/StoryDialog.h"
#include "scenes/TitleScene.h"
#include "scenes/TypeSwitcher.h"
#include "town/TalkSet.h"
#include "transitions/SceneChanger.h"

namespace {

// The title's and the ending's clips fade groups and pictures: "alpha" is the canvas group's alpha,
// or the alpha of the object's graphic when it has no group.
void RegisterAlpha() {
    if (engine::HasAnimProperty("alpha")) return;
    engine::RegisterAnimProperty("alpha", 1, [](engine::GameObject& g, const engine::AnimValue& v) {
        if (auto* group = g.GetComponent<engine::ui::CanvasGroup>())
            group->alpha = v.v[0];
        else if (auto* graphic = g.GetComponent<engine::ui::Graphic>())
            graphic->color.a = v.v[0];
    });
}

}  // namespace

void RegisterSceneComponents() {
    RegisterAlpha();
    EhonPages::Register();
    EhonImage::Register();
    EhonScene::Register();
    EndingPage::Register();
    EndingScreen::Register();
    EndingPartEhon::Register();
    EndingMekuri::Register();
    TitleScene::Register();
    SceneCanvas::Register();
    StartScreen::Register();
    StoryDialog::Register();
    TypeSwitcher::Register();
    LanguageToggle::Register();
    // A conversation that opens a picture-book part over the town waits while the book is open.
    TalkSet::ehonOpen = [] { return EhonScene::isOpened; };
    SlumUtil::pictureBookInit = [] { EhonPages::Init(); };
    SlumUtil::pictureBookDestroy = [] { return EhonPages::Destroy(); };
    // A page turn into the book or the ending waits for the pages (and starts their load if need be).
    SceneChanger::pictureBookReady = [] {
        EhonPages::Init();
        return EhonPages::IsLoaded();
    };
}
