#pragma once
// A stage helper for looking at the books and the notebook outside the game: on the stage scenes
// (assets/scenes/Books*.json) it opens one page after another, `_frames` frames each, so that
// `slumride --scene BooksNotebook --frames N --screenshot FILE` catches the page N falls on.
#include <string>
#include <vector>

#include "platform/Object.h"

class BookPreview : public engine::ComponentT<BookPreview> {
  public:
    std::vector<std::string> _pages;
    int _frames = 60;
    // The story's next scenario ids to stage (written over the save), so that goals and requests show.
    std::vector<std::string> _ids;
    // Objects below this one (paths) tapped one after another instead, `_frames` frames apart.
    std::vector<std::string> _taps;
    // Items put in the encyclopaedia before anything shows.
    std::vector<std::string> _collected;

    BookPreview() = default;
    BookPreview(const BookPreview& o) : ComponentT(o), _pages(o._pages), _frames(o._frames), _ids(o._ids), _taps(o._taps), _collected(o._collected) {}

    void Awake() override;
    void Update() override;

    static void Register();

  private:
    int _frame = 0;
    int _shown = -1;
};
