/*
 * Plays a picture book row by row, where a row can bring a new picture, a text or both. OnEnable
 * starts Prepare, which waits for the pages, has SetEhonContents fill _textList and shows the
 * first row. After that a tap on "TapScreen" goes to Next, which takes one row off the list and
 * chooses between plain text, an overlay, a page turn and a cross-fade; an empty list leads to
 * End. ScenarioData::ehonPart and _isMemory decide what the book waits for at the start and where
 * it goes at the end. OnDisable lets go of the pages, task, tweens and skip handler of a reading.
 */
#include "scenes/EhonScene.h"

#include "app/BrinwickDebug.h"
#include "masterdata/BrinwickGss.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/World.h"
#include "scenes/EhonPages.h"
#include "scenes/EndingPage.h"
#include "scenes/SceneNames.h"
#include "sound/BGM.h"
#include "state/MapState.h"
#include "story/ScenarioData.h"
#include "text/SlumTextView.h"
#include "transitions/SceneChanger.h"

using engine::ui::Image;

namespace {

// Erases every occurrence, so "シナリオ5(Clone)(Clone)" still comes back as "シナリオ5".
std::string WithoutClone(std::string name) {
    constexpr std::string_view clone = "(Clone)";
    for (auto at = name.find(clone); at != std::string::npos; at = name.find(clone)) name.erase(at, clone.size());
    return name;
}

// Turns the name of a variant into that of its base page: "シナリオ12a" gives "シナリオ12". Each
// lower-case a or b goes, wherever it stands; the UTF-8 bytes of Japanese letters are above 0x7F
// and never match.
std::string WithoutDiffLetters(std::string name) {
    std::erase_if(name, [](char c) { return c == 'a' || c == 'b'; });
    return name;
}

// A row may be shorter than the columns read from it. A missing cell counts as empty, which Next
// takes to mean that the picture stays.
std::string Cell(const std::vector<std::string>& row, std::size_t i) {
    return i < row.size() ? row[i] : std::string();
}

UIView* ViewOf(Image* image) {
    return image ? image->gameObject().GetComponent<UIView>() : nullptr;
}

bool InTitle(const engine::GameObject& g) {
    return g.scene() && g.scene()->name() == "タイトル";
}

}  // namespace

// Copies the same seven references that Register lists. The reading state starts at its defaults,
// so a copy neither releases pages it never acquired nor removes another book's skip handler.
EhonScene::EhonScene(const EhonScene& o)
    : ComponentT(o),
      _ehonPage(o._ehonPage),
      _ehonPage2(o._ehonPage2),
      _ehonText(o._ehonText),
      _nextButton(o._nextButton),
      _ehonPages(o._ehonPages),
      _endingAB(o._endingAB),
      _sceneCamera(o._sceneCamera) {}

std::string EhonScene::TownScene() {
    return SceneOrStandIn("スラム");
}

void EhonScene::Awake() {
    _isMemory = InTitle(gameObject());
    if (_nextButton) _nextButton->SetEnabled(false);
}

void EhonScene::OnEnable() {
    isOpened = true;
    // End returns at once while this is set, so a new opening has to clear it.
    _ended = false;
    BGM::Set("Main", 1);
    _prepare = StartTask(Prepare());
}

void EhonScene::OnDisable() {
    isOpened = false;
    // The book is closed: its pages go (a picture still on screen keeps its own until it changes).
    EhonPages::Release(_heldPages);
    // Emptied so that the next HoldPages does not release the same pages a second time.
    _heldPages.clear();
    _prepare.Stop();
    // The tweens and delayed calls started by this class carry this id. Some of their callbacks
    // use this, so they must not fire once the book is closed.
    engine::Tweens::Kill(kTweenId);
    if (_skipHandler) Brinwick::Debug::OnTapSkipButton.Remove(*_skipHandler);
    _skipHandler.reset();
    UIView::OnDisable();
}

bool EhonScene::ShowMemory(std::string part) {
    // The object may not have woken yet: where it sits decides.
    _isMemory = InTitle(gameObject());
    if (!_isMemory) return false;
    // Kept here as well as in ScenarioData, so that End can tell whether the shared value is still
    // the one this view set.
    _memoryPart = part;
    ScenarioData::ehonPart = std::move(part);
    if (gameObject().activeSelf()) {
        // Reopened while still showing: read from the start again.
        _prepare.Stop();
        _prepare = StartTask(Prepare());
    }
    Show(0.5f);
    return true;
}

engine::Task EhonScene::Prepare() {
    auto& rect = transform();
    // Zero scale hides the book while its pages load. Deactivating the object instead would run
    // OnDisable, which stops this very task.
    rect.localScale = {0, 0, 1};
    co_await EhonPages::WaitLoading();
    if (_ehonText) _ehonText->SetButton(_nextButton);
    ClearText();
    SetEhonContents();
    co_await PagesIn();
    rect.localScale = {1, 1, 1};
    if (_isMemory) {
        Next(1);
        co_return;
    }
    co_await engine::WaitUntil{[] { return SceneChanger::HasStarted(); }};
    if (ScenarioData::ehonPart) {
        // Over the running town: this scene draws on top.
        engine::SceneManager::SetActiveScene(gameObject().scene());
        if (_sceneCamera) _sceneCamera->depth = 1;
        // SetEhonContents may have held only the first picture, if the page turn had not begun by
        // then. Next(0) takes no row, so the full list is still there to hold.
        HoldPages(true);
    } else {
        // The story may have moved on since the scene was loaded ahead.
        SetEhonContents();
        co_await PagesIn();
    }
    co_await engine::WaitWhile{[] { return SceneChanger::IsWaiting(); }};
    co_await engine::WaitSeconds{0.5};
    // The picture is already up from Next(0); this takes the first row and shows its text.
    Next(1);
    co_await engine::WaitSeconds{0.1};
}

engine::Task EhonScene::PagesIn() {
    // The book's own pages, asked for by SetEhonContents; then its first picture again.
    co_await EhonPages::WaitLoading();
    // SetPage looks for overlays in this atlas, so it has to be in place before the picture is set
    // again. The earlier Next(0) may have run with sprites still loading, which leaves the image
    // switched off.
    _illustrationsDiff = EhonPages::Get(EhonPages::DiffAtlas);
    if (!_textList.empty()) Next(0);
}

void EhonScene::SetEhonContents() {
    _textList.clear();
    // Memory mode reads only the part it was given; the story's own reading stays as it is.
    if (_isMemory && !ScenarioData::ehonPart) return;
    std::optional<std::string> sheet = ScenarioData::SetEhon();
    // With no sheet to read, the story goes straight on to the town. Memory mode is left with an
    // empty list, and Prepare's Next(1) then closes the view through End.
    if (!sheet) {
        if (!_isMemory) SceneChanger::LoadScene(TownScene());
        return;
    }
    if (auto rows = Brinwick::Gss::GetSheet(*sheet))
        for (auto& row : *rows) _textList.push_back(std::move(row));
    // Loaded ahead, before its page turn, a book holds only its first picture: the rest come while
    // the first page is read.
    HoldPages(_isMemory || SceneChanger::HasStarted());
    Next(0);
}

// With wholeBook false the ids stop at the first row that has a picture: "", "3", "4" gives only
// "" and "3".
void EhonScene::HoldPages(bool wholeBook) {
    std::vector<std::string> ids;
    for (const auto& row : _textList) {
        ids.push_back(Cell(row, 2));
        if (!wholeBook && !ids.back().empty()) break;
    }
    std::vector<std::string> pages = EhonPages::PagesOf(ids);
    // The new pages are acquired before the old ones are released, so a page in both sets never
    // loses its last hold in between.
    EhonPages::Acquire(pages);
    EhonPages::Release(_heldPages);
    _heldPages = std::move(pages);
}

// Order 0 sets the front row's picture and leaves the row in the list; 1 takes that row and shows
// its text; 2 takes a row and moves to its picture with a transition. For the rows (3, A), ("",
// B), (3a, C), 0 shows picture 3, 1 shows A, 2 shows B under the same picture, and the next 2
// fades in overlay 3a before C. An empty list ends the book whatever the order, which is why
// PagesIn checks for it first.
void EhonScene::Next(int order) {
    if (_textList.empty()) {
        End();
        return;
    }
    // Copied, because pop_front destroys the row.
    std::vector<std::string> row = _textList.front();
    if (order != 0) _textList.pop_front();
    const std::string illust = Cell(row, 2);
    const std::string text = Cell(row, 5);
    if (illust.empty()) {
        if (order != 0) ShowText(text);
        return;
    }
    // The sheet gives "12a" for the sprite "シナリオ12a"; ids that start with "IF-" are sprite names
    // already.
    const std::string name = illust.starts_with("IF-") ? illust : "シナリオ" + illust;
    if (order == 0) {
        if (_ehonPage) SetPage(*_ehonPage, name);
        return;
    }
    if (order == 1) {
        ShowText(text);
        // Reading again from the start comes through here with the handler still added; the check
        // keeps one tap on skip from running Skip twice.
        if (!_skipHandler) _skipHandler = Brinwick::Debug::OnTapSkipButton.Add([this] { Skip(); });
        return;
    }
    // Until the next text has typed out, the tap area waits.
    if (_nextButton) _nextButton->SetEnabled(false);
    const std::string current = CurrentPicture();
    // A variant of the page on show needs no page turn: with "シナリオ12" up, "シナリオ12a" only fades in
    // over it. The page sprite stays "シナリオ12" under the overlay, so "シナリオ12b" matches afterwards
    // too.
    if (!current.empty() && (name == current + "a" || name == current + "b")) {
        ClearText();
        SetDiffPage(_illustrationsDiff ? _illustrationsDiff->GetSprite(name) : nullptr, text);
    } else if (_isMemory) {
        Fade(name, text);
    } else {
        Mekuri(name, text);
    }
}

std::string EhonScene::CurrentPicture() const {
    const engine::ui::Sprite* s = _ehonPage ? _ehonPage->sprite.get() : nullptr;
    return s ? WithoutClone(s->name) : std::string();
}

void EhonScene::SetPage(Image& ehonPage, const std::string& illustName) {
    std::shared_ptr<const engine::ui::Sprite> page = EhonPages::GetSprite(illustName);
    std::shared_ptr<const engine::ui::Sprite> diff =
        _illustrationsDiff ? _illustrationsDiff->GetSprite(illustName) : nullptr;
    // Both overlays go off first, or the variant of the previous picture would stay on top of the
    // new one.
    for (const char* overlay : {"差分a", "差分b"})
        if (engine::GameObject* o = ehonPage.gameObject().Find(overlay)) o->SetActive(false);
    // A name found in the atlas is only an overlay, so the page beneath it becomes the base
    // picture: "シナリオ12a" puts "シナリオ12" on the page and the variant above.
    if (diff) {
        page = EhonPages::GetSprite(WithoutDiffLetters(illustName));
        if (Image* overlay = SetDiffImage(ehonPage, diff)) {
            // SetDiffPage starts its overlay at alpha 0, and a fade cut short would leave it
            // see-through; this tween of zero length brings it to full.
            engine::Tweens::To<float>([overlay] { return overlay->color.a; },
                                      [overlay](float a) { overlay->color.a = a; }, 1.0f, 0)
                .SetId(std::string(kTweenId))
                .SetLink(&overlay->gameObject());
        }
    }
    ehonPage.sprite = page;
    // A missing page shows nothing rather than the last picture in white.
    ehonPage.SetEnabled(page != nullptr);
    // In memory mode the image keeps the size it already has.
    if (!_isMemory && page) ehonPage.SetNativeSize();
}

Image* EhonScene::SetDiffImage(Image& ehonPage, std::shared_ptr<const engine::ui::Sprite> diff) {
    if (!diff) return nullptr;
    const std::string name = WithoutClone(diff->name);
    // The last letter picks the slot: a name ending in "a" goes to "差分a", any other to "差分b".
    engine::GameObject* o = ehonPage.gameObject().Find(name.ends_with("a") ? "差分a" : "差分b");
    Image* overlay = o ? o->GetComponent<Image>() : nullptr;
    if (!overlay) return nullptr;
    o->SetActive(true);
    overlay->SetEnabled(true);
    overlay->sprite = std::move(diff);
    overlay->SetNativeSize();
    if (_ehonPages) _ehonPages->SetNativePosition(*overlay);
    return overlay;
}

void EhonScene::SetDiffPage(std::shared_ptr<const engine::ui::Sprite> diff, const std::string& text) {
    Image* overlay = _ehonPage ? SetDiffImage(*_ehonPage, std::move(diff)) : nullptr;
    // Next has switched the tap area off, so the text must still be shown when there is no overlay
    // to fade in.
    if (!overlay) {
        ShowText(text);
        return;
    }
    overlay->color.a = 0;
    engine::Tweens::To<float>([overlay] { return overlay->color.a; }, [overlay](float a) { overlay->color.a = a; },
                              1.0f, 0.5)
        .SetId(std::string(kTweenId))
        .SetLink(&overlay->gameObject())
        .OnComplete([this, text] { ShowText(text); });
}

// The first callback swaps the picture and clears the old text, the second shows the new text.
// SceneChanger runs them later, when this component may be gone, so each tests the weak handle
// before it touches a member.
void EhonScene::Mekuri(const std::string& nextIllust, const std::string& nextText) {
    SceneChanger::NextPage(
        [this, nextIllust, weak = weak()] {
            if (!weak) return;
            if (_ehonPage) SetPage(*_ehonPage, nextIllust);
            ClearText();
        },
        [this, nextText, weak = weak()] {
            if (!weak) return;
            ShowText(nextText);
            engine::Engine::UnloadUnusedAssets();
        },
        1);
    const std::string town = TownScene();
    // The town is prepared ahead only when the book will turn into it: not for a part read over
    // the running town, and not for an ending, which goes to its own page.
    if (!ScenarioData::ehonPart && !ScenarioData::IsEnding() && town == "スラム")
        engine::Tweens::DelayedCall(1, [town] { SceneChanger::PrepareNextScene(town); }, true)
            .SetId(std::string(kTweenId))
            .SetLink(&gameObject());
}

// _ehonPage2 fades in with the next picture while _ehonPage fades out. After half a second
// _ehonPage takes over that picture at full view and _ehonPage2 is put away, so between fades the
// current picture is again on _ehonPage, where CurrentPicture looks for it.
void EhonScene::Fade(const std::string& nextIllust, const std::string& nextText) {
    if (_nextButton) _nextButton->SetEnabled(false);
    ClearText();
    if (!_ehonPage || !_ehonPage2) return;
    SetPage(*_ehonPage2, nextIllust);
    if (UIView* v = ViewOf(_ehonPage2)) v->Show(0.5f);
    if (UIView* v = ViewOf(_ehonPage)) v->Hide(0.5f);
    engine::Tweens::DelayedCall(
        0.5,
        [this, nextIllust, nextText] {
            SetPage(*_ehonPage, nextIllust);
            if (UIView* v = ViewOf(_ehonPage2)) {
                v->Hide(0);
                _ehonPage2->gameObject().SetActive(false);
            }
            if (UIView* v = ViewOf(_ehonPage)) v->Show(0);
            ShowText(nextText);
            engine::Engine::UnloadUnusedAssets();
        },
        true)
        .SetId(std::string(kTweenId))
        .SetLink(&gameObject());
}

void EhonScene::End() {
    if (_ended) return;
    _ended = true;
    if (_skipHandler) Brinwick::Debug::OnTapSkipButton.Remove(*_skipHandler);
    _skipHandler.reset();
    if (_isMemory) {
        // Cleared only if it is still the part this view was opened on; a value set by someone
        // else since then stays.
        if (_memoryPart && ScenarioData::ehonPart == _memoryPart) ScenarioData::ehonPart.reset();
        _memoryPart.reset();
        Hide(0.5f);
        return;
    }
    if (_nextButton) _nextButton->SetEnabled(false);
    // The book stays on screen while it leaves, but takes no more taps.
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) group->blocksRaycasts = false;
    engine::Scene* scene = gameObject().scene();
    if (ScenarioData::ehonPart) {
        ScenarioData::ehonPart.reset();
        SceneChanger::RemoveScene(scene);
        BGM::Restore();
    } else {
        MapState::SetLast(店舗::カフェ);
        if (ScenarioData::IsEnding() && _endingAB) {
            if (engine::ui::Text* label = _ehonText ? _ehonText->label() : nullptr)
                engine::Tweens::To<float>([label] { return label->color.a; },
                                          [label](float a) { label->color.a = a; }, 0.0f, 1)
                    .SetId(std::string(kTweenId))
                    .SetLink(&label->gameObject());
            _endingAB->Show(_ehonPage ? &_ehonPage->gameObject() : nullptr);
        } else {
            SceneChanger::LoadSceneMekuri(scene, TownScene());
        }
    }
    // A memory reading has returned above, so reading a part again does not end the story's own
    // reading.
    ScenarioData::EndReading();
}

void EhonScene::Skip() {
    if (_skipHandler) Brinwick::Debug::OnTapSkipButton.Remove(*_skipHandler);
    _skipHandler.reset();
    if (_ehonText) _ehonText->SetButton(nullptr);
    // The count is fixed before the loop, and each Next(2) takes one row: with three rows left it
    // runs three times and stops on the last one. End is not reached here; the next tap finds the
    // list empty and ends the book.
    for (std::size_t n = _textList.size(); n > 0 && !_ended; --n) Next(2);
    if (_ehonText) _ehonText->SetButton(_nextButton);
}

void EhonScene::OnClick(engine::GameObject* click) {
    if (click && click->name() == "TapScreen") {
        Next(2);
        return;
    }
    UIView::OnClick(click);
}

void EhonScene::ShowText(const std::string& text) {
    if (_ehonText) _ehonText->SetText(text);
    else if (_nextButton) _nextButton->SetEnabled(true);
}

void EhonScene::ClearText() {
    if (!_ehonText) return;
    // Typing is stopped first, so that it does not write on into the cleared label.
    _ehonText->StopAnimation();
    if (engine::ui::Text* label = _ehonText->label()) label->text.clear();
}

void EhonScene::Register() {
    // A reference added here also needs a line in the copy constructor, or copies will have it
    // null.
    engine::RegisterComponent<EhonScene>("EhonScene")
        .Inherit<UIView>()
        .Field("_ehonPage", &EhonScene::_ehonPage)
        .Field("_ehonPage2", &EhonScene::_ehonPage2)
        .Field("_ehonText", &EhonScene::_ehonText)
        .Field("_nextButton", &EhonScene::_nextButton)
        .Field("_ehonPages", &EhonScene::_ehonPages)
        .Field("_endingAB", &EhonScene::_endingAB)
        .Field("_sceneCamera", &EhonScene::_sceneCamera);
}
