#pragma once
// A speech or thought balloon: a view with a text label that opens, widens a little for long text, types
// its text letter by letter and can close by itself after three seconds (longer when the typing alone
// would leave too little time to read the line).
#include <functional>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"

class UIView;
class SlumTextView;
namespace engine {
class Animator;
namespace ui {
class Text;
}
}  // namespace engine

class TalkFukidasi : public engine::ComponentT<TalkFukidasi> {
  public:
    static constexpr float kAutoHideSeconds = 3.0f;
    static constexpr float kMaxWiden = 50.0f;
    // Lines a balloon is drawn for; it grows in height for more.
    static constexpr int kDrawnLines = 2;
    // The least time a closing balloon stays with its whole text shown.
    static constexpr float kReadSeconds = 1.5f;

    UIView* _view = nullptr;
    engine::Animator* _animator = nullptr;
    SlumTextView* _text = nullptr;
    engine::ui::Text* _label = nullptr;
    bool _isNormal = true;
    engine::Vec2 _orgSize{};

    void Show(const std::string& text, bool autoHide, bool large = false);
    void Hide();
    bool isActive() const;
    bool rendering() const;
    void Init();
    // The text is still appearing letter by letter.
    bool typing() const;
    // Shows the whole text at once.
    void ShowAll();
    // Seconds after Show until a balloon opened with autoHide starts to close.
    double AutoHideSeconds() const;
    // Japanese wraps between any two letters, so a line wrapped by width alone may split a word
    // ("…こ" / "こは…"). Each line that would wrap is cut instead after its last pause (punctuation, a
    // space) past the first third of the line, or past the first 60%, as long as the text takes no more
    // lines than the width alone gives it; a line without such a pause is left to the width. `measure` gives the width of a piece of text;
    // tags are kept whole; a text with line breaks of its own is left as it is.
    static std::string BreakAtPauses(const std::string& text, float width,
                                     const std::function<float(std::string_view)>& measure);
    // The text shown now (tests, the headless runner).
    std::string text() const;

    void Awake() override;
    void OnDestroy() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    bool _inited = false;
    // The pending close of a balloon opened with autoHide; a new line on the balloon cancels it.
    engine::Tween _autoHide;
};
