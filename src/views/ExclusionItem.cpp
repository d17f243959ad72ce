/*
 * Connects an item to the nearest group above it and to a view on its own object. group() looks
 * both up and caches them, and view() goes through it, so either call refreshes both. OnEnable
 * tells the group, which then calls SetActive on its items.
 */
#include "views/ExclusionItem.h"

#include "platform/scenefile/Reflect.h"
#include "views/ExclusionGroup.h"
#include "views/UIView.h"

void ExclusionItem::Register() {
    engine::RegisterComponent<ExclusionItem>("ExclusionItem");
}

void ExclusionItem::Awake() {
    group();
    view();
}

ExclusionGroup* ExclusionItem::group() {
    // An item that never woke (it started inactive) is still asked by its group, so look up lazily.
    const auto gone = [](engine::Component* c, const engine::Weak& life) {
        return c && (!life.Alive() || c->IsDestroyed() || c->gameObject().IsDestroyed());
    };
    // A search that found nothing is remembered too; only the loss of something found starts a new
    // one.
    if (_found && (gone(_parent, _parentLife) || gone(_uiView, _uiViewLife))) _found = false;
    if (!_found) {
        _found = true;
        _parent = nullptr;
        // Starts at the parent, so a group on the item's own object is not its group.
        for (engine::GameObject* g = gameObject().parent(); g && !_parent; g = g->parent())
            _parent = g->GetComponent<ExclusionGroup>();
        _uiView = GetComponent<UIView>();
        _parentLife = _parent ? _parent->weak() : engine::Weak();
        _uiViewLife = _uiView ? _uiView->weak() : engine::Weak();
    }
    return _parent;
}

UIView* ExclusionItem::view() {
    group();
    return _uiView;
}

void ExclusionItem::OnEnable() {
    if (ExclusionGroup* g = group()) g->Set(this);
}

void ExclusionItem::SetActive(bool active) {
    if (UIView* v = view()) {
        if (active)
            v->Show(kShowTime);
        else
            v->Hide(0);
    } else {
        gameObject().SetActive(active);
    }
}
