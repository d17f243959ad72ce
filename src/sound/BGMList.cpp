/*
 * Reads the list of music clips from a JSON file and keeps it after the first use. Instance()
 * loads it on demand through Load(), BGM builds its sources from list(), and index() looks the
 * current music up in the same order.
 */
#include "sound/BGMList.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppConfig.h"
#include "platform/JsonRead.h"
#include "platform/Log.h"
#include "sound/BGM.h"

namespace {
std::optional<BGMList>& Kept() {
    static std::optional<BGMList> list;
    return list;
}
}  // namespace

// All or nothing: one entry that is empty or no string rejects the whole file, while an empty list
// is accepted. The error text is written only on failure, and error may be null.
std::optional<BGMList> BGMList::Load(const std::string& folder, const std::string& name, std::string* error) {
    const std::string file = name + ".json";
    auto fail = [&](const std::string& why) -> std::optional<BGMList> {
        if (error) *error = file + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(folder + "/" + file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j;
    if (std::string why; !engine::ReadJson(text.str(), j, why)) return fail(why);
    if (!j.is_object() || !j.contains("clips") || !j["clips"].is_array()) return fail("clips must be a list");
    BGMList list;
    const auto& clips = j["clips"];
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i].is_string() || clips[i].get<std::string>().empty())
            return fail("clips[" + std::to_string(i) + "] must be a clip name");
        list.clips.push_back(clips[i].get<std::string>());
    }
    return list;
}

const BGMList& BGMList::Instance() {
    auto& kept = Kept();
    if (!kept) {
        const auto& appendix = AppConfig::Data().appendix;
        std::string error;
        if (appendix.empty())
            error = "AppConfig: appendix is empty, so there is no music list";
        else
            kept = Load(AppConfig::AssetFolder(), appendix.front(), &error);
        if (!kept) {
            engine::ReportError("music list: " + error);
            // The empty list is kept too, so a failed load is reported once and not retried until
            // Reset().
            kept = BGMList{};
        }
    }
    return *kept;
}

const std::vector<std::string>& BGMList::list() {
    return Instance().clips;
}

// Gives -1 both for silence and for music outside the list; with clips A and B, playing B gives 1.
int BGMList::index() {
    const std::string current = BGM::current();
    if (current.empty()) return -1;
    const auto& l = list();
    auto it = std::find(l.begin(), l.end(), current);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

// References from Instance() and list() end here. A player already built keeps its sources.
void BGMList::Reset() {
    Kept().reset();
}
