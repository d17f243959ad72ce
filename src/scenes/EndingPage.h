#pragma once
// The closing page after an ending told as a picture book: the book's two title lines, a slow page
// turn, and a fade to the title. In the after-story it plays its timeline instead and then lets the
// title come in.
#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class TimelinePlayer;
}

class SlumTextView;

class EndingPage : public engine::ComponentT<EndingPage> {
  public:
    SlumTextView* _title1 = nullptr;
    SlumTextView* _title2 = nullptr;
    engine::TimelinePlayer* _director = nullptr;

    // Starts the closing page; `prePage` is the picture-book page shown before it (faded and put away
    // while the page turns).
    void Show(engine::GameObject* prePage);
    std::string_view TypeName() const override { return "EndingPage"; }

    static void Register();

  private:
    engine::Task ShowPage(engine::GameObject* prePage);
    engine::Task ShowAfterStory();
};
