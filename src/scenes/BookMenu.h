#pragma once
// The shelf of the title's memories view: the heroine's book, the tablet and the item encyclopaedia.
// It opens and closes a book with the shelf's animation (a close plays the opening backwards), plays the
// tablet's one-time unlock, and remembers the book last opened for the back button.
#include <string_view>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class Animator;
}
namespace engine::ui {
class CanvasGroup;
}

class BookMenu : public engine::ComponentT<BookMenu> {
  public:
    enum class Book { KOLIBE = 0, タブレット = 1, アイテム図鑑 = 2 };

    engine::GameObject* _tabletButton = nullptr;
    engine::Animator* _buttonAnimator = nullptr;
    engine::Animator* _transition = nullptr;
    engine::ui::CanvasGroup* _canvas = nullptr;

    BookMenu() = default;
    BookMenu(const BookMenu& o)
        : ComponentT(o),
          _tabletButton(o._tabletButton),
          _buttonAnimator(o._buttonAnimator),
          _transition(o._transition),
          _canvas(o._canvas) {}

    void OnShown();
    void OnClick(engine::GameObject* click);
    engine::Task Transition(Book book, bool going);
    static std::string_view StateOf(Book book);

    Book lastShown() const { return _lastShown; }
    bool busy() const { return _busy; }
    bool tabletUsable() const;

    void Awake() override;
    void OnEnable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void Register();

  private:
    engine::Task UnlockTablet();
    void ShowTablet(bool usable);
    void Block(bool blocked);

    Book _lastShown = Book::KOLIBE;
    bool _busy = false;
};
