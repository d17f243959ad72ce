/*
 * Each Show hands the page on display and the next one to SetPage, which rebuilds the flat page
 * and the turning leaf from fresh copies of the contents prefab and then plays the turn. GetIndex
 * gives every page a level, and comparing two levels decides the direction. Enabling stops game
 * time and opens the main page; deactivation forgets the page and releases the time. Clicks come
 * in by object name, with the button suffix removed, and lead to another page, another scene or
 * the closing of the notebook.
 */
#include "scenes/Menu.h"

#include "app/BrinwickOS.h"
#include "app/BrinwickTime.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Selectable.h"
#include "scenes/MenuContents.h"
#include "transitions/SceneChanger.h"

using engine::GameObject;

namespace {

constexpr std::string_view kButtonSuffix = "ボタン";

// Searches again from the start after each erase, so every occurrence goes, not just a trailing
// one: "オプションボタン" becomes "オプション", which is also the page name that OnClick passes to Show.
std::string WithoutButton(std::string name) {
    for (auto at = name.find(kButtonSuffix); at != std::string::npos; at = name.find(kButtonSuffix))
        name.erase(at, kButtonSuffix.size());
    return name;
}

}  // namespace

void Menu::Register() {
    engine::RegisterComponent<Menu>("Menu")
        .Inherit<UIView>()
        .Field("_contents", &Menu::_contents)
        .Field("_backButton", &Menu::_backButton)
        .Field("_closeButton", &Menu::_closeButton);
}

// Levels: 0 for no page or an unknown name, 1 for the main page, 2 for pages opened from it, 3 for
// pages below the options. A page missing here counts as 0, so opening it from anywhere turns
// backwards.
int Menu::GetIndex(std::optional<std::string_view> page) {
    if (!page) return 0;
    if (*page == kMain) return 1;
    if (*page == "オプション" || *page == "だいじなこと" || *page == "たのまれごと") return 2;
    if (*page == "クレジット" || *page == "チュートリアル") return 3;
    return 0;
}

// Without a "Page" object `_page` and `_animator` stay null, and SetPage then returns before
// touching anything.
void Menu::Awake() {
    // The page sits below the notebook's cover in the prefab; any depth will do.
    _page = gameObject().Find("Page");
    if (!_page) _page = gameObject().FindDeep("Page");
    if (!_page) {
        engine::LogError("Menu: " + gameObject().Path() + " has no child \"Page\"");
        return;
    }
    _animator = _page->GetComponent<engine::Animator>();
}

void Menu::OnEnable() {
    // Read before the pause below, which would change the answer.
    _resumeOnClose = Brinwick::Time::IsPlaying(false);
    _holdingTime = true;
    Brinwick::Time::Pause(false);
    Show(kMain);
}

void Menu::OnDeactivated() {
    UIView::OnDeactivated();
    _showPage.reset();
    // A second deactivation without a new opening must not start time again, so the flag lets the
    // release through once.
    if (!_holdingTime) return;
    _holdingTime = false;
    if (_resumeOnClose) Brinwick::Time::Play(false);
}

void Menu::Show(std::string_view nextPage) {
    const std::string next(nextPage);
    // The old page is still needed for the direction and for the "PreContents" copies, so
    // `_showPage` changes only after the turn is set up.
    SetPage(_showPage, next, GetIndex(_showPage) < GetIndex(next));
    _showPage = next;
}

void Menu::SwitchButton(UIView* button, bool visible) {
    if (!button) return;
    // While the notebook itself is still coming on, its buttons are not live yet: a fade would not run.
    if (!button->gameObject().activeInHierarchy() && !visible) button->gameObject().SetActive(false);
    else button->SetVisibility(visible, 0, 0);
}

void Menu::Empty(GameObject* container) {
    if (!container) return;
    for (const auto& child : container->children())
        if (!child->IsDestroyed()) GameObject::Destroy(child.get());
}

// The container is emptied first, so a prefab that fails to load leaves it empty, with the error
// logged.
void Menu::Fill(GameObject* container, const std::string& pageName, bool pre) {
    if (!container) return;
    Empty(container);
    std::string error;
    GameObject* copy = engine::InstantiatePrefab(_contents, container, &error);
    if (!copy) {
        engine::LogError("Menu: contents \"" + _contents + "\": " + error);
        return;
    }
    if (auto* contents = copy->GetComponent<MenuContents>()) {
        // Set also marks the copy as set, so a later OnEnable leaves this page alone unless
        // `_resetOnShow` is on.
        contents->Set(pageName, 0);
        if (pre) {
            // The turning leaf shows the page as it was left: no tint still fading in.
            if (GameObject* goal = copy->FindDeep("だいじなことボタン"))
                if (auto* b = goal->GetComponent<engine::ui::Button>()) b->colors.fadeDuration = 0;
        }
    }
}

void Menu::SetPage(const std::optional<std::string>& prePage, const std::string& contentsName, bool forward) {
    if (!_page) return;
    GameObject* pre = _page->Find("PreContents");
    GameObject* preLeaf = _page->Find("めくり2/PreContents");
    if (pre && pre->childCount() > 0) {
        Empty(pre);
        Empty(preLeaf);
    }
    if (prePage) {
        Fill(pre, *prePage, true);
        Fill(preLeaf, *prePage, true);
    }
    Fill(_page->Find("Contents"), contentsName, false);
    Fill(_page->Find("めくり2/Contents"), contentsName, false);

    if (_animator) {
        // メイン (1) to オプション (2) plays "めくり"; クレジット (3) back to オプション (2) plays "もどり", as does a
        // change within one level. The first page after opening has no predecessor, so "めくり"
        // starts at 1, its end, and no turn is seen.
        const bool back = !forward && prePage;
        _animator->Play(back ? "もどり" : "めくり", 0, prePage ? 0.0f : 1.0f);
    }
    const bool top = GetIndex(contentsName) == 1;
    SwitchButton(_backButton, !top);
    SwitchButton(_closeButton, top);
}

void Menu::OnClick(GameObject* click) {
    UIView::OnClick(click);
    if (!click) return;
    const std::string name = WithoutButton(click->name());
    if (name == "メニューとじる") {
        Hide(kCloseTime);
    } else if (name == "メニューもどる") {
        // Level 3 pages go back one step to the options; every other page goes back to the main
        // page.
        Show(GetIndex(_showPage) == 3 ? std::string_view("オプション") : kMain);
    } else if (name == "タイトル") {
        SceneChanger::LoadSceneFade(gameObject().scene(), "タイトル", 0.5f, 0);
    } else if (name == "データ引き継ぎ") {
        SceneChanger::LoadSceneFade(gameObject().scene(), "DataTransfer", 0.5f, 0);
    } else if (name == "レビュー") {
        Brinwick::OS::OpenReviewPage();
    } else if (name == "だいじなこと" || name == "たのまれごと" || name == "オプション" || name == "クレジット" ||
               name == "チュートリアル") {
        Show(name);
    }
}
