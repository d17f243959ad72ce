#pragma once
// The heroine's book: four chapter pages whose thumbnails re-read the story's picture-book parts in
// memory mode, a button that replays the closing ending, and the rewrite of the story from a chapter.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

class SlumTextView;
class StoryDialog;
class UIView;
namespace engine::ui {
class Button;
class Image;
class Text;
}

class KolibeBook : public engine::ComponentT<KolibeBook> {
  public:
    static constexpr int MaxPage = 4;
    static constexpr std::string_view kTweenId = "KolibeBook";

    engine::GameObject* _pages = nullptr;
    std::vector<SlumTextView*> _title;
    engine::ui::Button* _leftButton = nullptr;
    engine::ui::Button* _rightButton = nullptr;
    StoryDialog* _rewriteDialog = nullptr;
    engine::ui::Text* _indexText = nullptr;
    UIView* _uiSet = nullptr;
    UIView* _bookPart = nullptr;
    UIView* _ehonPart = nullptr;
    UIView* _endingC = nullptr;
    engine::ui::Image* _ehonShadow = nullptr;
    // The title's memory-mode ending, shown together with `_endingC`; its end is reported to this book.
    engine::GameObject* _ending = nullptr;

    KolibeBook() = default;
    KolibeBook(const KolibeBook& o)
        : ComponentT(o),
          _pages(o._pages),
          _title(o._title),
          _leftButton(o._leftButton),
          _rightButton(o._rightButton),
          _rewriteDialog(o._rewriteDialog),
          _indexText(o._indexText),
          _uiSet(o._uiSet),
          _bookPart(o._bookPart),
          _ehonPart(o._ehonPart),
          _endingC(o._endingC),
          _ehonShadow(o._ehonShadow),
          _ending(o._ending) {}

    void OnClick(engine::GameObject* click);
    void SetPage(int change);
    engine::Task ShowContents(UIView* contents);
    void BackToIndex();
    void OnShownFinInEnding();
    static std::string TofullNum(int n);

    int page() const { return _page; }
    bool replaying() const { return _replaying; }

    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void Register();

  private:
    void FadeShadow(float to, float time);
    int _page = 1;
    bool _replaying = false;
};
