/*
 * Turns action words into poses and lines of text into balloons for one character. SetState parks
 * its words in _state, and TakeState starts a WaitAction task for each as soon as the component is
 * enabled; WaitAction then picks the boy's or the clerk's handling by the object's name. The
 * clerk's fades and slide are tweens that share the id from TweenId(), so one kill ends them
 * together. Clerk words have no effect until Awake has found the "Clerk" child.
 */
#include "town/Talker.h"

#include <cmath>
#include <utility>

#include "app/BrinwickTime.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "town/TalkFukidasi.h"

namespace {

engine::ui::CanvasGroup* GroupOf(engine::GameObject* g) {
    auto* group = g->GetComponent<engine::ui::CanvasGroup>();
    if (!group) group = g->AddComponent<engine::ui::CanvasGroup>();
    return group;
}

// Reads the group's alpha through the getter, so a fade begins from whatever is showing and not
// from a fixed value.
engine::Tween FadeGroup(engine::ui::CanvasGroup* group, float to, double seconds, const std::string& id,
                        const engine::GameObject* link) {
    return engine::Tweens::To<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; },
                                     to, seconds)
        .SetId(id)
        .SetLink(link);
}

}  // namespace

void Talker::Awake() {
    _clerk = gameObject().Find("Clerk");
    // The resting place is recorded once, before any slide; "去る" moves the clerk away from it and
    // "通常" puts the clerk back.
    if (_clerk) _clerkPosition = _clerk->transform().localPosition();
}

bool Talker::talking() const {
    return (_fukidasi && _fukidasi->isActive()) || (_thinking && _thinking->isActive());
}

bool Talker::typing() const {
    return (_fukidasi && _fukidasi->typing()) || (_thinking && _thinking->typing());
}

void Talker::ShowAll() {
    if (_fukidasi) _fukidasi->ShowAll();
    if (_thinking) _thinking->ShowAll();
}

void Talker::Talk(const std::string& text, bool autoHide, bool large) {
    if (_fukidasi) _fukidasi->Show(text, autoHide, large);
}

void Talker::Think(const std::string& text, bool autoHide) {
    if (_thinking) _thinking->Show(text, autoHide, false);
}

void Talker::Stop() {
    if (_fukidasi) _fukidasi->Hide();
    if (_thinking) _thinking->Hide();
}

void Talker::SetState(std::vector<std::string> actions) {
    _state = std::move(actions);
    if (isActiveAndEnabled()) TakeState();
}

void Talker::OnEnable() {
    TakeState();
}

void Talker::TakeState() {
    // The exchange empties _state before the first task starts, so a state is taken once and
    // enabling again without a new SetState starts nothing. The tasks are not awaited: a word that
    // waits does not hold back the next.
    for (auto& action : std::exchange(_state, {})) StartTask(WaitAction(std::move(action)));
}

void Talker::OnDisable() {
    Stop();
    engine::Tweens::Kill(TweenId());
}

bool Talker::CarriesBalloon(const engine::GameObject* child) {
    // Balloons hang among the pose children. Looking through the child's whole subtree lets the
    // pose code leave them alone; otherwise a change of pose would switch the balloon off.
    return child->GetComponentInChildren<TalkFukidasi>(true) != nullptr;
}

void Talker::ShowPose(engine::GameObject* parent, std::string_view pose, std::string_view keep) {
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* child = parent->GetChild(i);
        if (CarriesBalloon(child)) continue;
        // The child named by keep stays as it is, active or not; an empty keep exempts nobody.
        if (!keep.empty() && child->name() == keep) continue;
        child->SetActive(child->name() == pose);
    }
}

std::string Talker::pose() const {
    // A clerk's poses lie under "Clerk", the boy's directly under this object. The first active
    // one in child order is the answer, and the result is empty when none is active.
    const engine::GameObject* parent = _clerk ? _clerk : &gameObject();
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* child = parent->GetChild(i);
        if (!CarriesBalloon(child) && child->activeSelf()) return child->name();
    }
    return {};
}

engine::Task Talker::WaitAction(std::string action) {
    if (gameObject().name() == "少年")
        co_await SetBoyAction(std::move(action));
    else
        co_await SetShopAction(std::move(action));
}

engine::Task Talker::SetBoyAction(std::string action) {
    // An object without a "通常" child ignores every word here, ahead of the check for unknown
    // words, so nothing is logged for it.
    if (!gameObject().Find("通常")) co_return;
    static const char* const kPoses[] = {"通常",   "充電器",   "眠り",          "説明",       "目覚め_1", "目覚め_2",
                                         "絵本",   "絵本_びっくり", "抱きしめる", "ひとり",   "カキカキ停止", "カキカキ"};
    bool known = false;
    // The word is checked before ShowPose because ShowPose deactivates every pose that does not
    // match: an unknown word would leave the boy with no picture.
    for (const char* p : kPoses) known = known || action == p;
    if (!known) {
        engine::LogError("Talker.SetBoyAction : action " + action + " is not defined.");
        co_return;
    }
    ShowPose(&gameObject(), action);
    // The one pose that holds back a caller awaiting the action; the others finish at once.
    if (action == "カキカキ") co_await Brinwick::Time::Wait(0.5);
}

void Talker::ShowClerkPose(std::string_view pose) {
    auto* image = _clerk->GetComponent<engine::ui::Image>();
    // The clerk's own image is the fallback picture. It is turned on first and goes off again only
    // if a child matches, so a pose without a child still shows the clerk.
    if (image) image->SetEnabled(true);
    for (int i = 0; i < _clerk->childCount(); ++i) {
        auto* child = _clerk->GetChild(i);
        if (child->name() == "コリベ") continue;
        const bool on = child->name() == pose;
        child->SetActive(on);
        if (on && image) image->SetEnabled(false);
    }
    auto& scale = _clerk->transform().localScale;
    // Mirrors the clerk for "右向き". Taking fabs first makes repeats harmless: 1.2 becomes -1.2,
    // stays -1.2 when asked again, and returns to 1.2 for any other pose.
    scale.x = std::fabs(scale.x) * (pose == "右向き" ? -1.f : 1.f);
}

engine::Task Talker::SetShopAction(std::string action) {
    if (!_clerk) co_return;
    auto* group = GroupOf(_clerk);
    const std::string id = TweenId();
    if (action == "不在") {
        // A fade still running would overwrite the alpha set below, so it is killed first.
        engine::Tweens::Kill(id);
        group->alpha = 0;
    } else if (action == "通常") {
        engine::Tweens::Kill(id);
        _clerk->transform().SetLocalPosition(_clerkPosition);
        group->alpha = 1;
        ShowClerkPose("左向き");
    } else if (action == "登場") {
        ShowClerkPose("左向き");
        co_await FadeGroup(group, 1, 0.5, id, _clerk);
    } else if (action == "店内へ") {
        ShowClerkPose("右向き");
        co_await FadeGroup(group, 0, 1, id, _clerk);
        co_await Brinwick::Time::Wait(0.5);
    } else if (action == "去る") {
        ShowClerkPose("右向き");
        auto* clerk = _clerk;
        const engine::Vec3 from = clerk->transform().localPosition();
        // Tweens the offset from the starting x, not the position: from x = 40 the clerk slides to
        // 140 while y and z keep their starting values. It is not awaited itself; it runs beside
        // the fade below, which lasts equally long.
        engine::Tweens::To<float>([clerk, from] { return clerk->transform().localPosition().x - from.x; },
                                  [clerk, from](float dx) {
                                      clerk->transform().SetLocalPosition(engine::Vec3{from.x + dx, from.y, from.z});
                                  },
                                  100.f, 1)
            .SetId(id)
            .SetLink(clerk);
        co_await FadeGroup(group, 0, 1, id, _clerk);
        co_await Brinwick::Time::Wait(0.5);
    } else if (action == "右向き" || action == "左向き" || action == "怒り") {
        ShowClerkPose(action);
    } else {
        engine::LogError("Talker.SetShopAction : action " + action + " is not defined.");
    }
}

void Talker::Register() {
    engine::RegisterComponent<Talker>("Talker")
        .Field("_fukidasi", &Talker::_fukidasi)
        .Field("_thinking", &Talker::_thinking);
}
