// The credits name this game's makers and exactly the open-source parts it is built from: every library
// the executable links and every font file it draws with has its part, and no part is listed that
// nothing uses.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/LoadedLibraries.h"
#include "platform/render/FontTable.h"
#include "scenes/Credits.h"
#include "slumride_test_paths.h"

namespace {

// The DT_NEEDED entries of a 64-bit ELF file: the libraries it links directly.
std::vector<std::string> NeededLibraries(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    if (data.size() < sizeof(Elf64_Ehdr) || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0) return out;
    Elf64_Ehdr eh;
    std::memcpy(&eh, data.data(), sizeof eh);
    auto section = [&](size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, data.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr dyn = section(i);
        if (dyn.sh_type != SHT_DYNAMIC) continue;
        const Elf64_Shdr str = section(dyn.sh_link);
        for (size_t off = 0; off + sizeof(Elf64_Dyn) <= dyn.sh_size; off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            std::memcpy(&d, data.data() + dyn.sh_offset + off, sizeof d);
            if (d.d_tag == DT_NEEDED) out.emplace_back(data.data() + str.sh_offset + d.d_un.d_val);
        }
    }
    return out;
}

TEST(CreditsTest, TheCreditsNameEveryLinkedLibraryAndFontAndNothingElse) {
    std::string error;
    const auto list = Credits::Load(&error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->makers, "slumride contributors");

    const std::filesystem::path game = std::filesystem::path(SLUMRIDE_BINARY_DIR) / "slumride";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << game << " is not built";
    const auto needed = NeededLibraries(game);
    ASSERT_FALSE(needed.empty()) << game;
    for (const auto& library : needed) {
        bool credited = false;
        for (const auto& part : list->parts) credited = credited || Credits::Matches(part, library);
        EXPECT_TRUE(credited) << "the executable links " << library << " but the credits do not name it";
    }

    // This test program links the game's libraries as the executable does: what it loaded and the
    // fonts the game finds are what the parts must match.
    const auto loaded = engine::LoadedLibraries();
    std::vector<std::string> fonts;
    const auto table = engine::FontTable::Discover();
    for (const auto& face : table.Faces()) fonts.push_back(face.path);
    for (const auto& font : fonts) {
        bool credited = false;
        for (const auto& part : list->parts) credited = credited || Credits::MatchesFont(part, font);
        EXPECT_TRUE(credited) << "the game draws with " << font << " but the credits do not name it";
    }
    const auto inUse = Credits::InUse(*list, loaded, fonts);
    for (const auto& part : list->parts) {
        bool used = false;
        for (const auto& u : inUse) used = used || u.name == part.name;
        EXPECT_TRUE(used || part.compiledIn) << "the credits name " << part.name << ", which nothing uses";
        EXPECT_FALSE(part.licence.empty()) << part.name;
    }

    const std::string text = Credits::Text("つくったひと", "オープンソース");
    EXPECT_EQ(text.rfind("つくったひと\nslumride contributors\n", 0), 0u) << text;
    for (const auto& part : Credits::OfThisProgram(*list))
        EXPECT_NE(text.find(part.name + " — " + part.licence), std::string::npos) << part.name;
}

}  // namespace
