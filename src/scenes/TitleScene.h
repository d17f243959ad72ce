#pragma once
// The title scene's controller: its view animation between the title, the memories selection (the
// book menu) and the heroine's book page, the title's offers once the game is cleared (the bookmark
// "しおり", the review request, the share of the completed collection, the after-story), and the start
// of the game from a book view.
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class Animator;
}
namespace engine::ui {
class CanvasGroup;
}

class StartScreen;
class StoryDialog;
class UIView;

class TitleScene : public engine::ComponentT<TitleScene> {
  public:
    enum class View { タイトル = 0, 回想選択 = 1, KOLIBE本 = 2 };

    UIView* _bookmark = nullptr;
    StoryDialog* _startBtSDialog = nullptr;
    UIView* _reviewDialog = nullptr;
    UIView* _shareDialog = nullptr;
    // The book menu's object: it receives "OnShown" once the memories view has opened.
    engine::GameObject* _bookMenu = nullptr;
    // The picture attached to the share (an image file under the assets).
    std::string _shareImage;
    StartScreen* _startScreen = nullptr;

    static TitleScene* Instance() { return _instance; }

    bool fromEnding() const { return _fromEnding; }
    // The back key reaches the shelf's buttons beneath the title's dialogs: the dialog on top closes
    // first. False when none was open.
    bool CloseTopDialog();
    engine::Animator* animator() const { return _animator; }
    engine::ui::CanvasGroup* canvas() const { return _canvas; }

    void Init();
    void GoToMemories();
    void Restart(std::string_view from);
    void Transition(View from, View to, float speed);
    void StartGame(View from);
    // After the title has come up: the offers of a cleared game.
    engine::Task OnEndInit();
    engine::Task WaitTransition(bool forwards, void (*postAction)(TitleScene&));

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    void OnClick(engine::GameObject* click);
    std::string_view TypeName() const override { return "TitleScene"; }

    static std::string_view ToName(View v);
    static void Register();

  private:
    engine::Task RunStartGame(View from);
    engine::Animator* _animator = nullptr;
    engine::ui::CanvasGroup* _canvas = nullptr;
    bool _fromEnding = false;
    bool _starting = false;  // a game is being started: no request may open over its page turn
    engine::TaskHandle _transitionWait;  // the view change under way: a new one replaces it
    engine::GameObject* _shield = nullptr;  // takes taps while the title holds them
    void HoldTaps(bool hold);
    static inline TitleScene* _instance = nullptr;
};
