/*
 * Fades an object through the alpha of its CanvasGroup, which is added when missing. OnEnable
 * raises the object itself from 0 to 1; OnDisable cannot fade what is already hidden, so it fades
 * a copy and destroys it at the end.
 */
#include "views/FadeExtention.h"

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"

using engine::GameObject;
using engine::ui::CanvasGroup;

namespace {

CanvasGroup* GroupOf(GameObject& g) {
    auto* group = g.GetComponent<CanvasGroup>();
    return group ? group : g.AddComponent<CanvasGroup>();
}

// The tween holds the bare group pointer, so both callers link it to the object that owns the
// group.
engine::Tween FadeGroup(CanvasGroup* group, float to) {
    return engine::Tweens::To<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; },
                                     to, FadeExtention::kFadeSeconds);
}

}  // namespace

void FadeExtention::RegisterComponents() {
    engine::RegisterComponent<FadeExtention>("FadeExtention")
        .Field("_start", &FadeExtention::_start)
        .Field("_end", &FadeExtention::_end);
}

void FadeExtention::OnEnable() {
    // Nothing is faded or copied while the application quits.
    if (_isQuitting || engine::Engine::isQuitting() || !_start) return;
    CanvasGroup* group = GroupOf(gameObject());
    group->alpha = 0;
    FadeGroup(group, 1).SetLink(&gameObject());
}

void FadeExtention::OnDisable() {
    if (_isQuitting || engine::Engine::isQuitting() || !_end) return;
    GameObject& self = gameObject();
    // Going away for good, or hidden together with its parent: no copy to leave behind.
    if (self.IsDestroyed() || !self.parent() || !self.parent()->activeInHierarchy()) return;
    if (auto* textView = self.GetComponentByTypeName("SlumTextView")) GameObject::Destroy(textView);

    GameObject* copy = GameObject::Instantiate(self, self.parent());
    // Puts the copy directly under the canvas, away from the parent of the hidden object.
    if (auto* canvas = self.GetComponentInParent<engine::ui::Canvas>(true))
        copy->SetParent(&canvas->gameObject(), true);
    if (auto* ext = copy->GetComponent<FadeExtention>()) {
        // Must come before the copy is activated below, or its own OnEnable would start a fade-in
        // and its OnDisable would leave yet another copy.
        ext->_start = ext->_end = false;  // the copy only fades out
        GameObject::Destroy(ext);
    }
    copy->SetActive(true);
    CanvasGroup* group = GroupOf(*copy);
    FadeGroup(group, 0).SetLink(copy).OnComplete([copy] { GameObject::Destroy(copy); });
}
