#pragma once
// The content checks of the story's master data, for authors: what the rules read at run time must
// exist and read as written (items named by conditions and actions, prices, sellers, rate classes,
// listed scenarios and their sheets, appearance conditions, translations with their tags, the interface
// texts the screens ask for). Runs on master data installed as the game's (GssWorkbookLoader::Install).
// Every finding names workbook, sheet and cell; a misspelt name comes with the nearest known one.
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/GssLint.h"

struct GssMasterData;

class StoryLint {
  public:
    static std::vector<GssLintFinding> Check(const GssMasterData& data);
    // The whole lint of a master-data folder, what `slumride-gss lint` prints: the tables' and
    // translations' checks of GssLint, then these, each finding with the source line to edit when the
    // folder has the generator's source map. Installs the folder's data as the game's while it checks.
    static std::vector<GssLintFinding> CheckDir(const std::string& dir);
    // The known name closest to `name` (by edit distance, within half its length), or empty.
    static std::string Nearest(std::string_view name, const std::vector<std::string>& known);
};
