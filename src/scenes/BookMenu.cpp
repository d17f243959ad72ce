/*
 * Runs the shelf from two messages: OnClick turns a button's name into a Transition, and OnShown
 * starts the tablet's unlock when one is pending. Both tasks set _busy and block the canvas group
 * until their animation ends, and OnClick drops clicks meanwhile. The pending unlock lives in
 * GameState, so the tablet stays covered until UnlockTablet has cleared it.
 */
#include "scenes/BookMenu.h"

#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "scenes/ItemCollection.h"
#include "scenes/TitleScene.h"
#include "state/GameState.h"

using engine::GameObject;

void BookMenu::Register() {
    engine::RegisterComponent<BookMenu>("BookMenu")
        .Field("_tabletButton", &BookMenu::_tabletButton)
        .Field("_buttonAnimator", &BookMenu::_buttonAnimator)
        .Field("_transition", &BookMenu::_transition)
        .Field("_canvas", &BookMenu::_canvas);
}

std::string_view BookMenu::StateOf(Book book) {
    switch (book) {
        case Book::KOLIBE: return "ToKolibe";
        case Book::タブレット: return "ToTablet";
        case Book::アイテム図鑑: return "ToItemList";
    }
    return "ToKolibe";
}

// A set タブレット解放 means the unlock is still to be played, not that it is done: with BtSクリア済み true,
// the tablet is unusable until UnlockTablet clears the flag.
bool BookMenu::tabletUsable() const {
    return GameState::BtSクリア済み() && !GameState::タブレット解放();
}

void BookMenu::ShowTablet(bool usable) {
    if (!_tabletButton) return;
    if (auto* image = _tabletButton->GetComponent<engine::ui::Image>()) image->SetEnabled(usable);
    if (GameObject* disabled = _tabletButton->Find("Disabled")) {
        if (auto* cover = disabled->GetComponent<engine::ui::Image>()) cover->fillAmount = usable ? 0.f : 1.f;
        disabled->transform().localScale = {1, 1, 1};
        // The cover's fill hides only the cover: its lock goes with it.
        disabled->SetActive(!usable);
    }
}

// Without a canvas group this does nothing, and _busy alone holds clicks back in OnClick.
void BookMenu::Block(bool blocked) {
    if (_canvas) _canvas->blocksRaycasts = !blocked;
}

void BookMenu::Awake() {
    if (!_transition) _transition = GetComponent<engine::Animator>();
    if (!_canvas) _canvas = GetComponent<engine::ui::CanvasGroup>();
    ShowTablet(tabletUsable());
}

// Clears what an unfinished transition may have left behind, above all _busy, which would
// otherwise make OnClick drop every click.
void BookMenu::OnEnable() {
    if (_transition) _transition->SetEnabled(false);
    for (const auto& child : gameObject().children()) child->SetActive(child->name() == "BookMenu");
    _busy = false;
    Block(false);
}

engine::Task BookMenu::Transition(Book book, bool going) {
    if (going) _lastShown = book;
    if (!_transition) co_return;
    _busy = true;
    engine::Animator* a = _transition;
    a->SetEnabled(true);
    Block(true);
    // Closing plays the same state from its end: it starts at time 1 with speed -1 and is over at
    // 0, while opening runs from 0 to 1.
    a->SetFloat("Speed", going ? 1.f : -1.f);
    a->Play(StateOf(book), 0, going ? 0.f : 1.f);
    // Lets a frame end before the time is read, so that a value from before Play, such as 1 after
    // an earlier opening, is not taken for the end of this one.
    co_await engine::EndOfFrame{};
    if (going)
        co_await engine::WaitUntil{[a] { return a->normalizedTime() >= 1; }};
    else
        co_await engine::WaitUntil{[a] { return a->normalizedTime() <= 0; }};
    a->SetEnabled(false);
    Block(false);
    _busy = false;
}

engine::Task BookMenu::UnlockTablet() {
    _busy = true;
    Block(true);
    if (engine::Animator* a = _buttonAnimator) {
        a->SetEnabled(true);
        a->Play("UnlockTablet", 0, 0);
        co_await engine::EndOfFrame{};
        co_await engine::WaitUntil{[a] { return a->normalizedTime() >= 1; }};
        a->SetEnabled(false);
    }
    Block(false);
    // The flag must be cleared before ShowTablet, since tabletUsable is false while it is set and
    // the cover would stay.
    GameState::Setタブレット解放(false);
    ShowTablet(tabletUsable());
    _busy = false;
}

void BookMenu::OnShown() {
    if (GameState::タブレット解放()) StartTask(UnlockTablet());
}

void BookMenu::OnClick(GameObject* click) {
    if (!click || _busy) return;
    const std::string& name = click->name();
    if (name == "KolibeButton") StartTask(Transition(Book::KOLIBE, true));
    else if (name == "ItemButton") StartTask(Transition(Book::アイテム図鑑, true));
    else if (name == "TabletButton") StartTask(Transition(Book::タブレット, true));
    else if (name == "回想もどるボタン") {
        // Over the encyclopaedia an item's card is open: back closes the card first (the back key
        // clicks this button too).
        auto* items = click->parent() ? click->parent()->GetComponentInChildren<ItemCollection>() : nullptr;
        if (items && items->CloseItemDialog()) return;
        auto* title = gameObject().GetComponentInParent<TitleScene>(true);
        if (title && title->CloseTopDialog()) return;
        // Reached only when neither an item card nor a title dialog took the click, so one click
        // closes one layer.
        StartTask(Transition(_lastShown, false));
    }
}

void BookMenu::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnShown") {
        OnShown();
    } else if (message == "OnClick") {
        if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
    }
}
