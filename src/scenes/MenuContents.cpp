/*
 * Set is the centre: it shows the child named like the page, switches the other pages off and then
 * lets SetMain, SetGoal or SetRequests fill the page from GameState and ShopData. It is called by
 * the notebook for each copy, by OnEnable for the default page and by the next button. The records
 * are read only at that moment, so an open page keeps its state until the next Set.
 */
#include "scenes/MenuContents.h"

#include "platform/Log.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "state/GameState.h"
#include "state/ShopData.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

using engine::GameObject;

void MenuContents::Register() {
    engine::RegisterComponent<MenuContents>("MenuContents")
        .Field("_defaultPage", &MenuContents::_defaultPage)
        .Field("_resetOnShow", &MenuContents::_resetOnShow);
}

void MenuContents::OnEnable() {
    // A copy the notebook has already set keeps its page.
    if (!_set || _resetOnShow) Set(_defaultPage, 0);
}

namespace {

// A page shown over `time`; at once when the time is 0, also below an inactive container.
void ShowPage(GameObject& page, float time) {
    auto* view = page.GetComponent<UIView>();
    // A page without a UIView cannot fade, so `time` has no effect on it.
    if (!view) {
        page.SetActive(true);
        return;
    }
    view->Show(time);
    if (time <= 0)
        if (auto* group = page.GetComponent<engine::ui::CanvasGroup>()) group->alpha = 1;
}

void HidePage(GameObject& page) {
    // Hidden at once: a view below an inactive container would not fade, so it is switched off.
    page.SetActive(false);
}

void DeactivateChildren(GameObject* parent) {
    if (!parent) return;
    for (const auto& child : parent->children()) child->SetActive(false);
}

}  // namespace

// An empty name changes nothing and does not count as set, so OnEnable may still apply the default
// page. An unknown name hides all the pages, leaves `_shown` null and logs an error.
void MenuContents::Set(std::string_view pageName, float time) {
    if (pageName.empty()) return;
    _set = true;
    _shown = nullptr;
    for (const auto& child : gameObject().children()) {
        // The two buttons lie beside the pages as siblings; without this check they would be
        // hidden as pages that do not match.
        if (child->name() == kCloseButton || child->name() == kNextButton) continue;
        if (child->name() == pageName) {
            ShowPage(*child, time);
            _shown = child.get();
        } else {
            HidePage(*child);
        }
    }
    if (!_shown) {
        engine::LogError("MenuContents: " + gameObject().Path() + " has no page \"" + std::string(pageName) + "\"");
        return;
    }
    if (pageName == "メイン") SetMain(*_shown);
    else if (pageName == "だいじなこと") SetGoal(*_shown);
    else if (pageName == "たのまれごと") SetRequests(*_shown);
}

void MenuContents::SetMain(GameObject& page) {
    if (GameObject* goal = page.FindDeep("だいじなことボタン"))
        if (auto* b = goal->GetComponent<engine::ui::Button>()) b->SetInteractable(!GameState::その後());
    // The two variants of the requests button exclude each other: with no hints the OFF one shows,
    // otherwise the live one.
    const bool none = ShopData::Hints().empty();
    if (GameObject* off = page.FindDeep("たのまれごとボタン_OFF")) off->SetActive(none);
    if (GameObject* on = page.FindDeep("たのまれごとボタン")) on->SetActive(!none);
}

// All goals go off before the current one comes on, so a goal name without a matching child leaves
// the page blank and logs an error.
void MenuContents::SetGoal(GameObject& page) {
    GameObject* contents = page.Find("内容");
    if (!contents) return;
    DeactivateChildren(contents);
    const std::string goal = GameState::GoalPage();
    if (GameObject* shown = contents->Find(goal)) shown->SetActive(true);
    else engine::LogError("MenuContents: no goal page \"" + goal + "\" below " + contents->Path());
}

// Entries start switched off, and a shop's entry comes on only if its hint has a text. A hint
// without text is passed over silently, a shop without an entry is logged, and both leave the
// remaining shops unaffected.
void MenuContents::SetRequests(GameObject& page) {
    GameObject* contents = page.Find("内容");
    if (!contents) return;
    DeactivateChildren(contents);
    for (const auto& [shop, hint] : ShopData::Hints()) {
        const GssKey key("ヒント", hint, shop);
        if (!SlumText::Exists(key)) continue;
        GameObject* entry = contents->Find(shop);
        if (!entry) {
            engine::LogError("MenuContents: no request entry \"" + shop + "\" below " + contents->Path());
            continue;
        }
        entry->SetActive(true);
        // Moving each entry to the end in turn gives the order of the hints: for shops A and B, A
        // goes last, then B goes behind it. Inactive entries end up in front.
        entry->SetAsLastSibling();
        if (auto* text = entry->GetComponentInChildren<SlumTextView>(true)) text->SetGssKey(key);
        // A shop without a route id counts as not completed, so its mark is switched off.
        const auto route = ShopData::Shop2ID(shop);
        if (GameObject* done = entry->Find("Completed")) done->SetActive(route && ShopData::MissionCompleted(*route));
    }
}

void MenuContents::OnClick(GameObject* click) {
    if (!click || click->name() != kNextButton) return;
    // Set leaves the next button alone, so the button has to be hidden separately, over the same
    // half second where it has a view.
    Set("たのまれごと", 0.5f);
    if (auto* view = click->GetComponent<UIView>()) view->Hide(0.5f);
    else click->SetActive(false);
}

void MenuContents::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
}
