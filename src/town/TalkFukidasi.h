#pragma once
// A speech or thought balloon: a view with a text label that opens, widens a little for long text and
// can close by itself after three seconds.
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Object.h"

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
    // The text shown now (tests, the headless runner).
    std::string text() const;

    void Awake() override;
    void OnDestroy() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    bool _inited = false;
};
