/*
 * Builds the credits text by narrowing the configured list of parts to those in use. Text loads
 * the list, OfThisProgram collects the loaded libraries and font faces, and InUse keeps the parts
 * that match by file name prefix or are compiled in. A list that cannot be loaded is logged and
 * replaced by a short fallback, so Text still returns something to show.
 */
#include "scenes/Credits.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Assets.h"
#include "platform/LoadedLibraries.h"
#include "platform/Log.h"
#include "platform/render/Text.h"

namespace {

// An empty prefix matches nothing; otherwise one blank entry in the list would match every file.
bool StartsWith(const std::string& s, const std::string& start) {
    return !start.empty() && s.rfind(start, 0) == 0;
}

}  // namespace

std::optional<Credits::List> Credits::Load(std::string* error) {
    const auto path = engine::AssetPath("config/Credits.json");
    std::ifstream in(path);
    auto fail = [&](const std::string& why) -> std::optional<List> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    if (!in) return fail("cannot be read");
    try {
        // The last two arguments let parse errors throw, for the catch below, and allow comments
        // in the file.
        const auto j = nlohmann::json::parse(in, nullptr, true, true);
        List list;
        list.makers = j.at("makers").get<std::string>();
        for (const auto& p : j.at("parts")) {
            Part part;
            part.name = p.at("name").get<std::string>();
            part.licence = p.at("licence").get<std::string>();
            // The fields read with at are required, and one missing fails the whole load; these
            // three may be left out.
            part.libraries = p.value("libraries", std::vector<std::string>{});
            part.fonts = p.value("fonts", std::vector<std::string>{});
            part.compiledIn = p.value("compiledIn", false);
            list.parts.push_back(std::move(part));
        }
        return list;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// The library name is compared as given, with no folder removed: "libSDL2-2.0.so" matches
// "libSDL2-2.0.so.0" but not a full path to it.
bool Credits::Matches(const Part& part, const std::string& library) {
    for (const auto& prefix : part.libraries)
        if (StartsWith(library, prefix)) return true;
    return false;
}

bool Credits::MatchesFont(const Part& part, const std::string& fontFile) {
    // Faces come with paths, so only the last component is compared:
    // "fonts/NotoSansCJK-Regular.ttc" is tested as "NotoSansCJK-Regular.ttc".
    const std::string name = std::filesystem::path(fontFile).filename().string();
    for (const auto& prefix : part.fonts)
        if (StartsWith(name, prefix)) return true;
    return false;
}

std::vector<Credits::Part> Credits::InUse(const List& list, const std::vector<std::string>& libraries,
                                          const std::vector<std::string>& fontFiles) {
    std::vector<Part> out;
    for (const auto& part : list.parts) {
        // A compiled-in part has no file to find, so it counts as used from the start.
        bool used = part.compiledIn;
        for (const auto& l : libraries) used = used || Matches(part, l);
        for (const auto& f : fontFiles) used = used || MatchesFont(part, f);
        if (used) out.push_back(part);
    }
    return out;
}

std::vector<Credits::Part> Credits::OfThisProgram(const List& list) {
    std::vector<std::string> fonts;
    for (const auto& face : engine::TextSystem::Shared().Fonts().Faces()) fonts.push_back(face.path);
    return InUse(list, engine::LoadedLibraries(), fonts);
}

std::string Credits::Text(const std::string& makersHeading, const std::string& partsHeading) {
    std::string error;
    auto list = Load(&error);
    if (!list) {
        engine::LogError("Credits: " + error);
        return makersHeading + "\n" + "slumride contributors";
    }
    std::ostringstream os;
    os << makersHeading << "\n" << list->makers << "\n\n" << partsHeading;
    for (const auto& part : OfThisProgram(*list)) os << "\n" << part.name << " — " << part.licence;
    return os.str();
}
