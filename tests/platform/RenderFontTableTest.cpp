// The label font names resolve to installed files (scripts/setup.sh installs Noto CJK, Noto Color
// Emoji and DejaVu), with fallback chains that end in the emoji face.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/FontTable.h"

using namespace engine;

TEST(RenderFontTable, EveryLabelFontNameHasInstalledFacesEndingInEmoji) {
    FontTable t = FontTable::Discover();
    ASSERT_FALSE(t.Empty());
    ASSERT_GE(t.EmojiFace(), 0) << "Noto Color Emoji missing";
    EXPECT_TRUE(t.Faces()[t.EmojiFace()].color);
    for (const char* name : {"Azedo SDF", "しねきゃぷしょん", "やさしさゴシック手書き", "HennyPenny", "Itim", "Yanolja"}) {
        auto fam = t.FindFamily(name);
        ASSERT_TRUE(fam) << name;
        const auto& faces = t.Families()[*fam].faces;
        ASSERT_GE(faces.size(), 2u) << name;
        EXPECT_EQ(faces.back(), t.EmojiFace()) << name;
        for (int f : faces) EXPECT_TRUE(std::filesystem::exists(t.Faces()[f].path)) << name << ": " << t.Faces()[f].path;
        // Japanese must show in every family: the CJK face is in each chain.
        bool cjk = false;
        for (int f : faces) cjk |= t.Faces()[f].family.find("CJK") != std::string::npos;
        EXPECT_TRUE(cjk) << name;
    }
    EXPECT_NE(t.FindFamily("しねきゃぷしょん"), t.FindFamily("Azedo SDF"));
}

TEST(RenderFontTable, NameLookupForgivesCaseAndTheSdfSuffix) {
    FontTable t;
    int a = t.AddFace({"/a.ttf", 0, "A"});
    int b = t.AddFace({"/b.ttf", 0, "B"});
    EXPECT_EQ(t.AddFace({"/a.ttf", 0, "A"}), a);  // same face once
    t.AddFamily("Default", {a});
    t.AddFamily("Azedo SDF", {b, a});
    t.AddFamily("Itim", {a});
    struct Case { const char* name; std::optional<int> want; };
    const Case cases[] = {
        {"Azedo SDF", 1}, {"azedo sdf", 1}, {"Azedo", 1}, {"ITIM", 2}, {"Itim SDF", 2}, {"Nope", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(t.FindFamily(c.name), c.want) << c.name;
    EXPECT_EQ(t.FamilyOrDefault("Nope"), 0);
    t.AddFamily("Itim", {b});  // replaces, does not duplicate
    EXPECT_EQ(t.Families().size(), 3u);
    EXPECT_EQ(t.Families()[2].faces, std::vector<int>{b});
}
