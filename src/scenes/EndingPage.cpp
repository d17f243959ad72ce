/*
 * Closes an ending and brings in the title. Show wakes the object and starts one of two tasks,
 * chosen by GameState::その後(). ShowPage sets the titles, prepares the title scene, fades the old
 * page out during a page turn and then fades to the title. ShowAfterStory plays the timeline while
 * the title loads behind it.
 */
#include "scenes/EndingPage.h"

#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "state/GameState.h"
#include "story/ScenarioData.h"
#include "text/SlumTextView.h"
#include "transitions/SceneChanger.h"

void EndingPage::Show(engine::GameObject* prePage) {
    gameObject().SetActive(true);
    // The page's own tasks stop with it; the book that starts it outlives the page turn.
    if (GameState::その後())
        StartTask(ShowAfterStory());
    else
        StartTask(ShowPage(prePage));
}

engine::Task EndingPage::ShowPage(engine::GameObject* prePage) {
    const std::string id = ScenarioData::ReadingId().value_or("");
    if (_title1) _title1->SetKey("絵本タイトル1:" + id);
    if (_title2) _title2->SetKey("絵本タイトル2:" + id);
    co_await engine::NextFrame{};
    SceneChanger::PrepareNextScene("タイトル");
    co_await engine::WaitSeconds{2};
    engine::Weak alive = prePage ? prePage->weak() : engine::Weak();
    if (prePage) {
        // A group fades the page together with its children, so one is added if the page has none.
        engine::ui::CanvasGroup* group = prePage->GetComponent<engine::ui::CanvasGroup>();
        if (!group) group = prePage->AddComponent<engine::ui::CanvasGroup>();
        engine::Tweens::DelayedCall(0, [group, alive] {
            if (!alive) return;
            engine::Tweens::To<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f,
                                      0.25)
                .SetId("EndingPage")
                .SetLink(&group->gameObject());
        }).SetId("EndingPage").SetLink(prePage);
    }
    SceneChanger::NextPage(
        [prePage, alive] {
            // The page may be destroyed before the turn calls back, so the weak handle is tested
            // before the raw pointer is used.
            if (alive) prePage->SetActive(false);
        },
        nullptr, 0.5f);
    co_await engine::NextFrame{};
    // Asked a frame after NextPage; the four seconds of reading time count from the end of the
    // turn.
    co_await engine::WaitWhile{[] { return SceneChanger::IsWaiting(); }};
    co_await engine::WaitSeconds{4};
    SceneChanger::LoadSceneFade(gameObject().scene(), "タイトル", 2, 0);
}

engine::Task EndingPage::ShowAfterStory() {
    co_await engine::WaitSeconds{1};
    if (_director) {
        _director->gameObject().SetActive(true);
        _director->Play();
    }
    auto op = engine::SceneManager::LoadSceneAsync("タイトル", engine::LoadSceneMode::Single);
    // The title loads in the background but may not take over until the timeline has ended.
    op->allowSceneActivation = false;
    engine::TimelinePlayer* director = _director;
    // A timeline that does not hold its last frame rewinds to 0 as it stops: its end is the stop.
    co_await engine::WaitUntil{[director] {
        // Without a director the wait ends at once. The time check covers a timeline that holds
        // its last frame and so does not stop.
        return !director || director->state() == engine::TimelinePlayer::State::Stopped ||
               director->time() >= director->duration();
    }};
    op->allowSceneActivation = true;
}

void EndingPage::Register() {
    engine::RegisterComponent<EndingPage>("EndingPage")
        .Field("_title1", &EndingPage::_title1)
        .Field("_title2", &EndingPage::_title2)
        .Field("_director", &EndingPage::_director);
}
