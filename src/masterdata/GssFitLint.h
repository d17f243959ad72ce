#pragma once
// Whether the texts fit the boxes they are shown in, in every language, laid out with the real fonts
// (the headless device measures text too). A translatable column gives its box in its title:
// "本文 (18文字x3行)" is 18 ideographs wide and three lines high, "(7文字)" one line; the conversation
// balloons ("本文" beside "話者") have the balloon's box. A text that needs more lines than its box, or
// (in a box of fixed size) a wrapped paragraph of a spaced language whose last line is one lone word, is a
// finding at its cell.
#include <optional>
#include <string>
#include <vector>

#include "masterdata/GssLint.h"

struct GssMasterData;

class GssFitLint {
  public:
    struct Box {
        int ideographs = 0;  // width, in full-width characters of the label font
        int lines = 1;
    };
    // The balloon of a conversation row: as wide as this many ideographs, this many lines before it
    // has to grow.
    static constexpr Box kBalloon{16, 3};
    // "(18文字x3行)" → {18, 3}; "(7文字)" → {7, 1}; no box in the title → none.
    static std::optional<Box> BoxOfTitle(const std::string& title);
    static std::vector<GssLintFinding> Check(const GssMasterData& data);
};
