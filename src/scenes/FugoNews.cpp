/*
 * Runs a three-page strip driven by button names: a click chooses the visible content, fills its
 * texts from SlumText and slides the strip to the right page. SetPage moves the strip, fades the
 * pages and renames the back button, whose new name tells the next click where to return. A single
 * issue page serves both features and shop articles and changes parent as needed. The tweens share
 * one id, so disabling the component stops them together, and enabling it starts again at page 1.
 */
#include "scenes/FugoNews.h"

#include <algorithm>

#include "app/BrinwickSettings.h"
#include "app/LANGUAGE.h"
#include "platform/DeviceServices.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

using engine::GameObject;
using engine::ui::CanvasGroup;

void FugoNews::Register() {
    engine::RegisterComponent<FugoNews>("FugoNews")
        .Field("_home", &FugoNews::_home)
        .Field("_issueParents", &FugoNews::_issueParents)
        .Field("_title", &FugoNews::_title)
        .Field("_newsText", &FugoNews::_newsText)
        .Field("_photos", &FugoNews::_photos)
        .Field("_extraPage", &FugoNews::_extraPage)
        .Field("_thankyou", &FugoNews::_thankyou)
        .Field("_fade", &FugoNews::_fade)
        .Field("_backButton", &FugoNews::_backButton)
        .Field("_websiteBanner", &FugoNews::_websiteBanner)
        .Field("_websiteURL", &FugoNews::_websiteURL);
}

void FugoNews::Awake() {
    if (!_issueParents.empty() && _issueParents[0]) {
        // Looked up once under the first parent, since SetIssues may later move the issue page to
        // another one.
        _issuePage = _issueParents[0]->Find("特集ページ");
        _editorNote = _issueParents[0]->Find("編集後記");
    }
    _pages.clear();
    if (!_home) return;
    for (const auto& child : _home->gameObject().children()) {
        // Children with a UIView are not pages. The order of the rest matters, because SetPage
        // treats entry 0 as page 1.
        if (child->GetComponent<UIView>()) continue;
        if (auto* group = child->GetComponent<CanvasGroup>()) _pages.push_back(group);
    }
}

void FugoNews::OnEnable() {
    SetPage(1, true, false);
    SetTopPage();
    // Japanese only, and only when there is a site to open (no dead button).
    if (_websiteBanner)
        _websiteBanner->SetActive(BrinwickSettings::言語Enum() == LANGUAGE::日本語 && !_websiteURL.empty());
}

void FugoNews::OnDisable() {
    engine::Tweens::Kill(std::string(kTweenId));
}

namespace {

void SwitchView(UIView* view, bool visible, float time) {
    if (!view) return;
    if (!visible) {
        // Hidden at once, also while the tablet itself is still coming on.
        view->Hide(0);
        view->gameObject().SetActive(false);
    } else {
        view->Show(time);
    }
}

}  // namespace

void FugoNews::SetPage(int page, bool scrollReset, bool animation) {
    // Pages count from 1, and values outside 1..3 are clamped, so 0 opens the menu and 4 opens
    // page 3.
    page = std::clamp(page, 1, 3);
    _page = page;
    const int index = page - 1;
    if (page == 1) {
        SwitchView(_fade, false, 0);
        SwitchView(_backButton, false, 0);
    } else {
        SwitchView(_fade, true, 0.5f);
        SwitchView(_backButton, true, 0.5f);
        // The name carries the return page: on page 3 the index is 2, the button becomes
        // "BackButton2", and OnClick then goes to page 2.
        if (_backButton) _backButton->gameObject().SetName("BackButton" + std::to_string(index));
    }
    const float duration = animation ? 0.25f : 0;
    const std::string id(kTweenId);
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        CanvasGroup* g = _pages[i];
        const float to = static_cast<int>(i) == index ? 1.f : 0.f;
        if (duration <= 0) g->alpha = to;
        else
            engine::Tweens::To<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration)
                .SetId(id)
                .SetLink(&g->gameObject())
                .SetUpdate(true);
    }
    if (_home) {
        engine::RectTransform* home = _home;
        // The strip moves left by one page width per index: page 3 gives 2 * -750 = -1500.
        const float x = static_cast<float>(index) * -kPageWidth;
        if (duration <= 0) home->anchoredPosition.x = x;
        else
            engine::Tweens::To<float>([home] { return home->anchoredPosition.x; },
                                      [home](float v) { home->anchoredPosition.x = v; }, x, duration)
                .SetId(id)
                .SetLink(&home->gameObject())
                .SetUpdate(true);
    }
    // The back buttons pass false here, so the earlier page keeps its reading position. Movement
    // is stopped first, so leftover scrolling cannot pull the view away from the top, which is
    // position 1.
    if (scrollReset && index < static_cast<int>(_pages.size())) {
        if (auto* scroll = _pages[static_cast<std::size_t>(index)]->gameObject().GetComponentInChildren<engine::ui::ScrollRect>(true)) {
            scroll->StopMovement();
            scroll->SetVerticalNormalizedPosition(1);
        }
    }
}

void FugoNews::SetTopPage() {
    if (!_home) return;
    // The menu page's list of articles, wherever its scroll view keeps it.
    GameObject* menu = _home->gameObject().Find("メニュー");
    if (!menu) menu = _home->gameObject().FindDeep("メニュー");
    if (!menu) return;
    for (auto* view : menu->GetComponentsInChildren<SlumTextView>(true)) {
        std::string tag = view->gameObject().name();
        const auto at = tag.find("タイトル");
        // Headings and the banner keep their own texts.
        if (at == std::string::npos) continue;
        // Removing the marker from the object's name leaves the text key: "特集_1タイトル" would give
        // "特集_1". The length is in bytes, as is the offset from find.
        tag.erase(at, std::string_view("タイトル").size());
        view->SetText(SlumText::FugoNews(tag).first.value_or(""));
    }
}

void FugoNews::ShowPage(bool issue, bool editor) {
    if (_issuePage) _issuePage->SetActive(issue);
    if (_editorNote) _editorNote->SetActive(editor);
}

void FugoNews::SetIssues(const std::string& issueName, int pageGroup) {
    // Shop articles use the same key prefix, so "花屋" is looked up as "特集_花屋".
    const auto [title, body] = SlumText::FugoNews("特集_" + issueName);
    if (_title) _title->SetText(title.value_or(""));
    if (_newsText) _newsText->SetText(body.value_or(""));
    for (auto* photo : _photos) {
        if (!photo) continue;
        const std::string& n = photo->name();
        // A photo is shown when its name ends in the issue name; the size test keeps the
        // subtraction from wrapping on shorter names.
        photo->SetActive(n.size() >= issueName.size() && n.compare(n.size() - issueName.size(), issueName.size(), issueName) == 0);
    }
    ShowContentsWithFade(_issuePage);
    // Page 2 maps to slot 0 and page 3 to slot 1. Without a matching parent the issue page stays
    // where it is.
    const int slot = pageGroup - 2;
    if (_issuePage && slot >= 0 && slot < static_cast<int>(_issueParents.size()) && _issueParents[static_cast<std::size_t>(slot)])
        _issuePage->SetParent(_issueParents[static_cast<std::size_t>(slot)]);
    // Comes after the move, because the rebuild climbs through the parents the text has now.
    if (_newsText) RemakeLayout(&_newsText->gameObject());
}

void FugoNews::ShowContentsWithFade(GameObject* page) {
    if (!page) return;
    const std::vector<CanvasGroup*> groups = page->GetComponentsInChildren<CanvasGroup>(true);
    const std::string id(kTweenId);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        CanvasGroup* g = groups[i];
        g->alpha = 0;
        // Groups appear one after another: with three, the delays are 0.15, 0.30 and 0.45 s, and
        // the last fade ends at 0.85 s.
        engine::Tweens::To<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.4f)
            .SetDelay(static_cast<float>(i + 1) * 0.15f)
            .SetId(id)
            .SetLink(&g->gameObject())
            .SetUpdate(true);
    }
}

void FugoNews::RemakeLayout(GameObject* child) {
    if (!child) return;
    StartTask(RemakeLayoutUpward(child));
}

engine::Task FugoNews::RemakeLayoutUpward(GameObject* child) {
    // Rebuilds from the inside out, the child first and then the ancestors with a
    // ContentSizeFitter, a frame apart, so an outer box measures inner ones that are already
    // updated.
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(child->transform());
    engine::Weak life = child->weak();
    for (GameObject* g = child->parent(); g && life.Alive(); g = g->parent()) {
        if (!g->GetComponent<engine::ui::ContentSizeFitter>()) continue;
        co_await engine::NextFrame{};
        // The child may have been destroyed during the frame, and then the climb must not go on.
        if (!life.Alive()) co_return;
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    }
}

void FugoNews::OnClick(GameObject* click) {
    if (!click) return;
    const std::string& name = click->name();
    if (name == "特集_1" || name == "特集_2" || name == "特集_3") {
        ShowPage(true, false);
        SetIssues(name.substr(std::string_view("特集_").size()), 2);
        SetPage(2, true, true);
    } else if (name == "記事ボタン_花屋" || name == "記事ボタン_音楽屋" || name == "記事ボタン_本屋") {
        // The editor's note stays active too, because "BackButton2" just slides to page 2 and does
        // not turn its content on again.
        ShowPage(true, true);
        SetIssues(name.substr(std::string_view("記事ボタン_").size()), 3);
        SetPage(3, true, true);
    } else if (name == "編集後記") {
        ShowPage(false, true);
        if (_editorNote) {
            const auto [title, body] = SlumText::FugoNews("編集後記");
            if (GameObject* t = _editorNote->Find("Title"))
                if (auto* view = t->GetComponent<SlumTextView>()) view->SetText(title.value_or(""));
            if (GameObject* t = _editorNote->Find("NoteText"))
                if (auto* view = t->GetComponent<SlumTextView>()) view->SetText(body.value_or(""));
            ShowContentsWithFade(_editorNote);
        }
        SetPage(2, true, true);
        for (auto* mark : _thankyou)
            if (mark) mark->alpha = 1;
        if (_extraPage) {
            _extraPage->SetActive(true);
            RemakeLayout(_extraPage);
        }
    } else if (name == "BackButton1") {
        SetPage(1, false, true);
    } else if (name == "BackButton2") {
        SetPage(2, false, true);
    } else if (name == "公式サイトバナー") {
        if (!_websiteURL.empty()) engine::Device().OpenURL(_websiteURL);
    }
}

void FugoNews::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
}
