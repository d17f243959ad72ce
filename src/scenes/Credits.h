#pragma once
// Who made the game and the open-source parts it is built from, with their licence names. The list of
// parts (assets/config/Credits.json) says which library files and font files each part is; the credits
// shown are the parts whose files the running program has loaded or whose fonts it draws with, plus
// the parts compiled into the executable.
#include <optional>
#include <string>
#include <vector>

class Credits {
  public:
    struct Part {
        std::string name;
        std::string licence;
        std::vector<std::string> libraries;  // file name prefixes ("libSDL2-2.0.so")
        std::vector<std::string> fonts;      // font file name prefixes ("NotoSansCJK")
        bool compiledIn = false;
    };
    struct List {
        std::string makers;
        std::vector<Part> parts;
    };

    // The list file; none with `error` set when it cannot be read.
    static std::optional<List> Load(std::string* error = nullptr);
    // The parts that `libraries` (file names) and `fontFiles` (paths or names) use, in list order.
    static std::vector<Part> InUse(const List& list, const std::vector<std::string>& libraries,
                                   const std::vector<std::string>& fontFiles);
    static bool Matches(const Part& part, const std::string& library);
    static bool MatchesFont(const Part& part, const std::string& fontFile);
    // The parts of this running program: its loaded libraries and the font files of its text system.
    static std::vector<Part> OfThisProgram(const List& list);
    // The credits as lines: the makers, a blank line, then "name — licence" per part.
    static std::string Text(const std::string& makersHeading, const std::string& partsHeading);
};
