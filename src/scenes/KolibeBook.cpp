/*
 * Shows a paged index and replays a story part or the ending in its place. A replay is one long
 * task: it hides the index, shows the contents, then waits until their object is inactive before
 * bringing the index back. BackToIndex therefore just hides the contents and leaves the restoring
 * to that task. The flag _replaying blocks a second replay meanwhile, and ScenarioData::ehonPart
 * carries the chosen part to the picture-book player.
 */
#include "scenes/KolibeBook.h"

#include <algorithm>

#include "app/BrinwickTime.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/EhonScene.h"
#include "scenes/StoryDialog.h"
#include "sound/BGM.h"
#include "story/ScenarioData.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

using engine::GameObject;

namespace {
constexpr std::string_view kThumbnail = "Thumbnail_";

// Sits on the title's ending, which is not below the book, and hands its end to the book.
class EndingRelay : public engine::ComponentT<EndingRelay> {
  public:
    KolibeBook* book = nullptr;
    engine::Weak life;
    void OnMessage(std::string_view message, const engine::MessageArg&) override {
        // The relay may outlive the book, so the raw pointer is used just while the weak reference
        // is alive.
        if (message == "OnShownFinInEnding" && book && life.Alive()) book->OnShownFinInEnding();
    }
};
}  // namespace

void KolibeBook::Register() {
    engine::RegisterComponent<KolibeBook>("KolibeBook")
        .Field("_pages", &KolibeBook::_pages)
        .Field("_title", &KolibeBook::_title)
        .Field("_leftButton", &KolibeBook::_leftButton)
        .Field("_rightButton", &KolibeBook::_rightButton)
        .Field("_rewriteDialog", &KolibeBook::_rewriteDialog)
        .Field("_indexText", &KolibeBook::_indexText)
        .Field("_uiSet", &KolibeBook::_uiSet)
        .Field("_bookPart", &KolibeBook::_bookPart)
        .Field("_ehonPart", &KolibeBook::_ehonPart)
        .Field("_endingC", &KolibeBook::_endingC)
        .Field("_ehonShadow", &KolibeBook::_ehonShadow)
        .Field("_ending", &KolibeBook::_ending);
}

std::string KolibeBook::TofullNum(int n) {
    std::string out;
    // For 12 the digits give the last bytes 0x91 and 0x92, that is "１２". A minus sign is copied
    // unchanged.
    for (char c : std::to_string(n)) {
        if (c < '0' || c > '9') {
            out += c;
            continue;
        }
        // U+FF10 + digit, in UTF-8: EF BC 90..99.
        out += "\xEF\xBC";
        out += static_cast<char>(0x90 + (c - '0'));
    }
    return out;
}

void KolibeBook::OnEnable() {
    if (_ehonPart && _ehonPart->gameObject().activeSelf()) {
        _ehonPart->Hide(0);
        _ehonPart->gameObject().SetActive(false);
    }
    if (_bookPart) _bookPart->Show(0.5f);
    if (_uiSet) _uiSet->Show(0.5f);
    // A change of 0 keeps the current page and redraws it.
    SetPage(0);
}

void KolibeBook::OnDisable() {
    engine::Tweens::Kill(std::string(kTweenId));
    // A replay cut short would not reach its own reset, and the thumbnails would stay blocked.
    _replaying = false;
}

void KolibeBook::SetPage(int change) {
    // Stepping past either end stays on that end: page 1 with a change of -1 is still page 1.
    _page = std::clamp(_page + change, 1, MaxPage);
    if (_pages) {
        for (int i = 0; i < _pages->childCount(); ++i) {
            GameObject* p = _pages->GetChild(i);
            auto* view = p->GetComponent<UIView>();
            const bool shown = i == _page - 1;
            if (!view) p->SetActive(shown);
            else if (shown) view->Show(0.5f);
            else {
                // Hidden without a fade, so the old page does not overlap the new one as it
                // appears.
                view->Hide(0);
                p->SetActive(false);
            }
        }
    }
    for (auto* t : _title)
        if (t) t->SetGssKey("絵本タイトル", "章タイトル_" + std::to_string(_page), "テキスト");
    if (_leftButton) _leftButton->SetInteractable(_page != 1);
    if (_rightButton) _rightButton->SetInteractable(_page != MaxPage);
    if (_indexText) _indexText->SetText(TofullNum(_page));
}

void KolibeBook::FadeShadow(float to, float time) {
    if (!_ehonShadow) return;
    engine::ui::Image* shadow = _ehonShadow;
    engine::Tweens::To<float>([shadow] { return shadow->color.a; }, [shadow](float a) { shadow->color.a = a; }, to, time)
        .SetId(std::string(kTweenId))
        .SetLink(&shadow->gameObject());
}

engine::Task KolibeBook::ShowContents(UIView* contents) {
    if (!contents) co_return;
    _replaying = true;
    if (_uiSet) _uiSet->Hide(0.25f);
    if (_bookPart) _bookPart->Hide(0.25f);
    FadeShadow(0.5f, 1);
    // Lasts as long as the two hides above, so the index has faded before the contents appear.
    co_await Brinwick::Time::Wait(0.25);
    // The picture-book player reads ScenarioData::ehonPart; one that has never been shown yet is not
    // awake to its memory mode, and showing it wakes it up.
    auto* ehon = dynamic_cast<EhonScene*>(contents);
    // ShowMemory is tried just for a picture-book player with a chosen part; if it returns false,
    // or for other contents, the plain Show opens them.
    if (!(ehon && ScenarioData::ehonPart && ehon->ShowMemory(*ScenarioData::ehonPart))) contents->Show(0.5f);
    if (contents == _endingC && _ending) {
        auto* relay = _ending->GetComponent<EndingRelay>();
        // Added once and reused on later replays. The relay is bound before the ending is
        // activated, so the end message finds its book.
        if (!relay) relay = _ending->AddComponent<EndingRelay>();
        relay->book = this;
        relay->life = weak();
        _ending->SetActive(true);
    }
    GameObject* shown = &contents->gameObject();
    // Show gets a frame to make the object active; one still inactive would end the wait below at
    // once.
    co_await engine::NextFrame{};
    co_await engine::WaitWhile{[shown] { return shown->activeSelf(); }};
    ScenarioData::ehonPart.reset();
    FadeShadow(0, 0.5f);
    if (_bookPart) _bookPart->Show(0.5f);
    if (_uiSet) _uiSet->Show(0.5f);
    _replaying = false;
}

void KolibeBook::BackToIndex() {
    if (_endingC) _endingC->Hide(0.5f);
    if (_ending) _ending->SetActive(false);
    if (_ehonPart) _ehonPart->Hide(0.5f);
    // EndingScreen::Prepare stops the music when the ending starts, so it is set again on return.
    BGM::Set("Main", 1);
}

void KolibeBook::OnShownFinInEnding() {
    BackToIndex();
}

void KolibeBook::OnClick(GameObject* click) {
    if (!click) return;
    const std::string& name = click->name();
    if (name.rfind(kThumbnail, 0) == 0) {
        if (_replaying) return;
        // Stored before the task starts, because ShowContents reads it: "Thumbnail_3" stores "3".
        ScenarioData::ehonPart = name.substr(kThumbnail.size());
        StartTask(ShowContents(_ehonPart));
    } else if (name == "EndingButton") {
        if (_replaying) return;
        StartTask(ShowContents(_endingC));
    } else if (name == "LeftPageButton") {
        SetPage(-1);
    } else if (name == "RightPageButton") {
        SetPage(1);
    } else if (name == "RewriteButton") {
        if (_rewriteDialog) _rewriteDialog->Show("KOLIBE", _page);
    } else if (name == "IndexButton") {
        BackToIndex();
    }
}

void KolibeBook::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    // The end of a replay can arrive here as a message as well as through the relay's direct call.
    if (message == "OnShownFinInEnding") {
        OnShownFinInEnding();
    } else if (message == "OnClick") {
        if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
    }
}
