/*
 * Makes the town's component types known to scene files by running the Register of each, after
 * adding the animation properties "alpha", "color" and "sprite" where the engine has none yet.
 * Each property is a function that writes a clip's value into the user interface component it
 * finds on the animated object, and does nothing if there is none.
 */
#include "town/TownComponents.h"

#include "platform/anim/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

#include "town/BackgroundLoop.h"
#include "town/Header.h"
#include "town/Map.h"
#include "town/Player.h"
#include "town/StandIns.h"
#include "town/TalkFukidasi.h"
#include "town/TalkSet.h"
#include "town/Talker.h"
#include "town/TalkerKolibe.h"
#include "town/TownScene.h"
#include "town/UIChanger.h"

namespace {

// The town's clips fade groups, tint pictures and swap sprites; the interface layer is where these
// belong, and they are registered here only while it lacks them.
void RegisterUiAnimProperties() {
    // An existing property of the same name is kept, not replaced; the other two follow the same
    // rule.
    if (!engine::HasAnimProperty("alpha"))
        engine::RegisterAnimProperty("alpha", 1, [](engine::GameObject& g, const engine::AnimValue& v) {
            // The group is tried first; an object that has both fades through its group and keeps
            // its own colour's alpha.
            if (auto* group = g.GetComponent<engine::ui::CanvasGroup>())
                group->alpha = v.v[0];
            else if (auto* graphic = g.GetComponent<engine::ui::Graphic>())
                graphic->color.a = v.v[0];
        });
    if (!engine::HasAnimProperty("color"))
        engine::RegisterAnimProperty("color", 4, [](engine::GameObject& g, const engine::AnimValue& v) {
            if (auto* graphic = g.GetComponent<engine::ui::Graphic>()) graphic->color = {v.v[0], v.v[1], v.v[2], v.v[3]};
        });
    if (!engine::HasAnimProperty("sprite"))
        engine::RegisterAnimProperty(
            "sprite", 0,
            [](engine::GameObject& g, const engine::AnimValue& v) {
                if (auto* image = g.GetComponent<engine::ui::Image>()) {
                    // A clip may apply the same name again and again; leaving early keeps the
                    // current reference. A new name replaces the whole reference, so nothing else
                    // from the old one carries over.
                    if (image->sprite.name == v.text) return;
                    engine::ui::SpriteRef ref;
                    ref.name = v.text;
                    image->sprite = ref;
                }
            },
            true);
}

}  // namespace

void RegisterTownComponents() {
    // Talker is registered ahead of TalkerKolibe, whose registration inherits from it.
    RegisterUiAnimProperties();
    TalkFukidasi::Register();
    Talker::Register();
    TalkerKolibe::Register();
    BackgroundLoop::Register();
    Player::Register();
    Header::Register();
    UIChanger::Register();
    Map::Register();
    TalkSet::Register();
    TownScene::Register();
    ShopFrontStandIn::Register();
    OverlayStandIn::Register();
}
