#pragma once
// The music list asset: the clips the music player holds, by asset name. Its asset name is the first
// entry of the configuration's appendix; the file is <name>.json in the configuration folder.
#include <optional>
#include <string>
#include <vector>

class BGMList {
  public:
    std::vector<std::string> clips;

    // Read on first use and kept. A missing or malformed asset logs why and leaves an empty list.
    static const BGMList& Instance();
    // Clip names in asset order.
    static const std::vector<std::string>& list();
    // Position of the current music in list, -1 when absent (or no music).
    static int index();

    // The asset `name` in `folder`; none with the reason (file and place) in *error.
    static std::optional<BGMList> Load(const std::string& folder, const std::string& name,
                                       std::string* error = nullptr);
    // Drops the kept asset, so the next Instance() reads again (tests, a changed configuration folder).
    static void Reset();
};
