#pragma once
// The title's confirmation before the story starts over: the after-story (begin or do over, or locked
// while the item collection is incomplete) or rewriting the story from a chapter of the heroine's book.
#include <string>
#include <string_view>

#include "platform/Object.h"

class SlumTextView;
class TitleScene;
class UIView;

class StoryDialog : public engine::ComponentT<StoryDialog> {
  public:
    SlumTextView* _flavorText = nullptr;
    SlumTextView* _description = nullptr;
    SlumTextView* _button = nullptr;

    const std::string& type() const { return _type; }
    int chapter() const { return _chapter; }

    // type "BtS" (chapter -1) from the title, "KOLIBE" with a chapter from the heroine's book.
    void Show(std::string_view type, int chapter);
    void OnClick(engine::GameObject* click);
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    std::string_view TypeName() const override { return "StoryDialog"; }

    // The description as shown: the text, a small gap, then the common note in a smaller size.
    static std::string Description(const std::string& text, const std::string& commonNote);
    static void Register();

  private:
    TitleScene* _scene = nullptr;
    UIView* _view = nullptr;
    std::string _type;
    int _chapter = 0;
};
