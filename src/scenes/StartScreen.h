#pragma once
// The title's start screen: the logo, the version, tap to start (or continue), and the language
// button. Its start-up sequence waits for the application, the picture-book pages when the story goes
// on in a book, and the next scene loaded ahead, before tap to start appears.
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class Animator;
}
namespace engine::ui {
class Text;
}

class UIView;

class StartScreen : public engine::ComponentT<StartScreen> {
  public:
    engine::GameObject* _kolibe = nullptr;
    std::vector<engine::ui::Text*> _version;
    engine::Animator* _logoAnimatorN = nullptr;
    engine::Animator* _logoAnimatorB = nullptr;
    UIView* _loading = nullptr;
    engine::GameObject* _taptostart = nullptr;
    engine::GameObject* _buttonGroup = nullptr;
    UIView* _languageSettings = nullptr;
    engine::Animator* _bookmarkAnimation = nullptr;

    bool initialized() const { return _initialized; }
    // True once the start-up sequence has finished: tap to start leads somewhere.
    bool ready() const { return _ready; }
    engine::Animator* logoAnimator() const { return _logoAnimator; }

    void DeleteUI();
    void OnClick(engine::GameObject* click);

    void Awake() override;
    void OnEnable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    std::string_view TypeName() const override { return "StartScreen"; }

    // The scene the story goes on into, or the stand-in while that scene does not exist yet.
    static std::string NextScene();
    static void Register();

  private:
    engine::Task Shown();
    engine::Task Init();
    engine::Task StopShaking();
    void PlayToEnd(engine::Animator* a, std::string_view state);

    engine::Animator* _logoAnimator = nullptr;
    bool _initialized = false;
    bool _fromEnding = false;
    bool _ready = false;
    engine::TaskHandle _shake;
};
