/*
 * Carries a drop along the road until it is picked up or leaves the screen, and lets a held
 * pointer pick it up by contact. _moving is the state all paths share: it is true while the drop
 * travels, and whichever of OnClick or FixedUpdate clears it first decides the outcome. Both paths
 * end by deactivating the object, and OnDeactivated then destroys it. DropItemPointer sends its
 * contacts as OnClick messages, so touch and tap run through the same code.
 */
#include "town/DropItem.h"

#include <string>

#include "game/SlumUtil.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/EventSystem.h"
#include "state/ItemData.h"
#include "town/TownTrades.h"
#include "town/TownViewUtil.h"
#include "views/OnClickHandler.h"

void DropItem::Register() {
    engine::RegisterComponent<DropItem>("DropItem")
        .Inherit<UIView>()
        .Field("_noBounceMaterial", &DropItem::_noBounceMaterial)
        .Field("speed", &DropItem::speed)
        .Field("_baseDeru", &DropItem::_baseDeru);
}

// _soft is left out, so a copy starts with its own material switch still to come, while the
// callback and base value carry over.
DropItem::DropItem(const DropItem& o)
    : ComponentT(o), _noBounceMaterial(o._noBounceMaterial), speed(o.speed), _moving(o._moving),
      _addCallback(o._addCallback), _baseDeru(o._baseDeru) {}

void DropItem::Awake() {
    std::string n = name();
    // OnClick tells the kinds of drop apart by exact name, so "ミニロボ(Clone)" has to become "ミニロボ"
    // first.
    if (auto at = n.find("(Clone)"); at != std::string::npos) {
        n.erase(at);
        gameObject().SetName(n);
    }
    if (_moving) Show(0.5f);
}

void DropItem::FixedUpdate() {
    if (!_moving) return;
    engine::RectTransform& t = transform();
    // Movement is per physics step: at speed 1, a drop starting at 0 needs 250 steps to reach
    // -750.
    t.anchoredPosition.x -= 3 * speed;
    t.localRotation += 10;
    if (t.anchoredPosition.x <= -2000 || t.position().y <= -1000) {
        // Gone off the road without being picked up: it pays nothing.
        _moving = false;
        gameObject().SetActive(false);
        return;
    }
    // The material is exchanged once, on the first step at or beyond -750; _soft prevents
    // repeating it on later steps.
    if (!_soft && t.anchoredPosition.x <= -750)
        if (auto* collider = GetComponent<engine::Collider2D>()) {
            collider->SetMaterial(_noBounceMaterial);
            _soft = true;
        }
}

void DropItem::OnClick(engine::GameObject* clicked) {
    if (!_moving) return;
    // A click reported for another object is ignored; a null one counts as a click on this drop.
    if (clicked && clicked != &gameObject()) return;
    // Cleared before anything else, so a second click cannot pay again and FixedUpdate stops
    // moving the drop.
    _moving = false;
    if (auto* handler = GetComponent<OnClickHandler>()) handler->SetEnabled(false);
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) group->blocksRaycasts = false;
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetVelocity({0, 0});
        // A kinematic body no longer falls, so the drop stays in place while its effect plays.
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        body->Refresh();
    }
    engine::GameObject* effect = gameObject().Find("TapEffect");
    if (effect) {
        // The drop stops at whatever angle it had spun to; at 130 degrees the effect is turned by
        // -130 and stands upright.
        effect->transform().localRotation = -transform().localRotation;
        effect->SetActive(true);
    }
    if (name() == "送信機") {
        SlumUtil::PlaySound("送信機タップ");
        ItemData::Has::Set("送信機", true);
        if (TownTrades* town = TownTrades::Above(gameObject())) town->ShowGetDialog();
    } else {
        SlumUtil::PlaySound(name() == "ミニロボ" ? "ミニロボタップ" : "空き缶タップ");
        // A base value of 5 pays 10; the label and the callback get the same number.
        const int value = 2 * _baseDeru;
        if (effect) TownViewUtil::SetLabel(effect, "CoinText", "+" + std::to_string(value));
        if (_addCallback) _addCallback(value);
    }
    if (auto* anim = GetComponent<engine::Animator>()) {
        // From here the drop stays until the OnEndAnimation message arrives, since the timed
        // ending below is skipped.
        anim->Play("Get");
        return;
    }
    // Without an animation: the coin rises while the drop fades, then it goes.
    if (effect) {
        engine::RectTransform* et = &effect->transform();
        engine::Tweens::To<float>([et] { return et->anchoredPosition.y; }, [et](float y) { et->anchoredPosition.y = y; },
                                  et->anchoredPosition.y + 80, 0.5)
            .SetId(TweenName() + "Get")
            .SetLink(effect);
    }
    engine::Tweens::DelayedCall(0.5, [this] { OnEndAnimation(); }).SetId(TweenName() + "Get").SetLink(this);
}

void DropItem::OnEndAnimation() { gameObject().SetActive(false); }

void DropItem::OnDeactivated() {
    UIView::OnDeactivated();
    // The check avoids a second Destroy when the deactivation is itself part of the object being
    // destroyed.
    if (!gameObject().IsDestroyed()) engine::GameObject::Destroy(&gameObject());
}

void DropItem::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnEndAnimation") OnEndAnimation();
    else UIView::OnMessage(message, arg);
}

// --- the pointer --------------------------------------------------------------------------------------

void DropItemPointer::Register() {
    engine::RegisterComponent<DropItemPointer>("DropItemPointer").Field("_screen", &DropItemPointer::_screen);
}

void DropItemPointer::FixedUpdate() {
    if (!_screen) return;
    const engine::ui::PointerEventData* p = engine::ui::UiSystem::pointer(0);
    // Only a press that began on _screen counts, so holding some other control picks nothing up.
    const bool held = p && p->rawPointerPress == _screen;
    auto* collider = GetComponent<engine::Collider2D>();
    // The collider is on only while held; otherwise drops could still hit the place last touched.
    if (collider && collider->enabled() != held) collider->SetEnabled(held);
    if (!held) return;
    engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    if (auto local = engine::ui::UiSystem::ScreenPointToLocal(*parent, p->position))
        transform().SetLocalPosition(*local);
}

void DropItemPointer::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnCollisionEnter2D" && message != "OnTriggerEnter2D") return;
    auto* other = std::get_if<engine::GameObject*>(&arg);
    if (!other || !*other) return;
    // A touch clicks the drop as a tap would, so the town hears of it too.
    auto* drop = (*other)->GetComponent<DropItem>();
    // picked() filters repeated contacts before the message reaches the parents, which have no
    // such check here. A drop without an OnClickHandler is not picked up by touch.
    if (drop && !drop->picked() && (*other)->GetComponent<OnClickHandler>()) (*other)->SendMessageUpwards("OnClick", *other);
}
