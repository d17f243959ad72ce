// Every goal page, request entry and news entry the workbooks can produce has its text in Japanese,
// English and Korean, and the notebook has a place to show it.
#include <map>
#include <set>

#include "BooksTestBench.h"
#include "masterdata/BrinwickGss.h"

using namespace books;

namespace {

const std::vector<std::string> kLanguages = {"日本語", "英語", "韓国語"};
const std::vector<std::string> kShops = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ"};

class BookContentTest : public BooksTest {
  protected:
    // Searches the table lists of all workbooks. rfind with position 0 can match only at the start
    // of a name, so a prefix further inside one does not count.
    static std::vector<std::string> Tables(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& wb : GssDataHelper::Workbooks())
            for (const auto& name : wb->GetTableList())
                if (name.rfind(prefix, 0) == 0) out.push_back(name);
        return out;
    }
    // The missing languages of a cell, as "英語, 韓国語"; empty when every language has a text.
    static std::string Missing(const std::optional<std::string>& cell) {
        std::string missing;
        for (const auto& language : kLanguages) {
            // Localized follows the global language setting, so the setting is switched for each
            // check. A cell that does not exist counts as missing in all three languages.
            BrinwickSettings::Set言語(language);
            if (!cell || RecordSheets::Localized(*cell).empty()) missing += (missing.empty() ? "" : ", ") + language;
        }
        // Goes back to Japanese, not to whatever was set before; callers that read localized text
        // between calls get Japanese.
        BrinwickSettings::Set言語("日本語");
        return missing;
    }
};

TEST_F(BookContentTest, EveryGoalPageHasItsTextAndItsPlace) {
    std::set<std::string> pages = {"b"};  // the heroine's mission before its first hint page
    for (const auto& prefix : {"リスト/-/", "リスト_BtS/-/"})
        for (const auto& table : Tables(prefix)) {
            const auto cats = Brinwick::Gss::GetColumn(table, "カテゴリ");
            const auto titles = Brinwick::Gss::GetColumn(table, "タイトル");
            ASSERT_TRUE(cats && titles) << table;
            // One index reads both columns, which relies on the titles being at least as long as
            // the categories.
            for (size_t i = 0; i < cats->size(); ++i)
                if ((*cats)[i] == "目標") {
                    const std::string goal = RecordSheets::Localized((*titles)[i]);
                    // Titles that share the part before the first dot belong to one page, so "x.1"
                    // and "x.2" both give "x" and the set keeps it once. Without a dot the whole
                    // title is the page.
                    pages.insert(goal.substr(0, goal.find('.')));
                }
        }
    for (const auto& index : {"1-1", "1-2", "1-4", "2-1", "2-2", "3-1", "3-2", "4"}) pages.insert(std::string("c_") + index);
    // Nine pages are put in by hand, so at least twelve others must have come from the tables.
    // Without this a failed read could pass almost unchecked.
    ASSERT_GT(pages.size(), 20u);

    GameObject* contents = Instantiate("MenuContents");
    for (const auto& page : pages) {
        const std::string key = "だいじなこと/" + page;
        const std::string missing = Missing(RecordSheets::Data("UIテキスト", key, "テキスト", "Key"));
        EXPECT_TRUE(missing.empty()) << "UIテキスト \"" << key << "\" has no text in " << missing;
        GameObject* entry = contents->Find("だいじなこと/内容/" + page);
        ASSERT_NE(entry, nullptr) << "the goal page \"" << page << "\" has no place in MenuContents";
        // The argument true includes inactive children, since the pages of an unopened menu may be
        // switched off.
        auto* view = entry->GetComponentInChildren<SlumTextView>(true);
        ASSERT_NE(view, nullptr) << page;
        EXPECT_EQ(view->_key, key);
    }
}

TEST_F(BookContentTest, EveryRequestAShopCanBeAtHasItsTextAndItsPlace) {
    // The hint keys the shops' levels give (the bookshop's waiting forms too) and the after-story's,
    // whose hints do not follow the levels.
    std::map<std::string, std::set<std::string>> keys;
    for (const auto& shop : kShops) {
        {
            const auto attrs = Brinwick::Gss::GetColumn("リスト/-/" + shop, "仕様");
            ASSERT_TRUE(attrs) << shop;
            for (const auto& a : *attrs) {
                const auto at = a.find("ミッションLV：");
                if (at == std::string::npos) continue;
                // The marker's length is taken in bytes because its characters take several each
                // in UTF-8. The level ends at the line break, or at the end of the cell if there
                // is none: "ミッションLV：3-1" gives the key "LV3-1".
                std::string lv = a.substr(at + std::string("ミッションLV：").size());
                lv = lv.substr(0, lv.find('\n'));
                keys[shop].insert("LV" + lv);
                // The bookshop's "3-1" also yields "LV3-2". The length test makes sure that
                // something stands before the "-1" and that the subtraction cannot go below zero.
                if (shop == "本屋" && lv.size() > 2 && lv.substr(lv.size() - 2) == "-1")
                    keys[shop].insert("LV" + lv.substr(0, lv.size() - 2) + "-2");
            }
        }
        keys[shop].insert("LV-BtS1");
    }
    keys["本屋"].insert("LV-BtS2");

    GameObject* contents = Instantiate("MenuContents");
    for (const auto& [shop, hints] : keys) {
        // One key is added to every shop by hand and two to the bookshop, so the rest must have
        // been parsed from the tables. A changed marker would fail here instead of leaving little
        // to check.
        EXPECT_GE(hints.size(), 4u) << shop;
        for (const auto& hint : hints) {
            const std::string missing = Missing(RecordSheets::Data("ヒント", hint, shop));
            EXPECT_TRUE(missing.empty()) << "ヒント " << hint << " / " << shop << " has no text in " << missing;
        }
        GameObject* entry = contents->Find("たのまれごと/内容/" + shop);
        ASSERT_NE(entry, nullptr) << "the requests page has no entry for " << shop;
        EXPECT_NE(entry->GetComponentInChildren<SlumTextView>(true), nullptr) << shop;
        EXPECT_NE(entry->Find("Completed"), nullptr) << shop;
    }
}

TEST_F(BookContentTest, EveryNewsEntryHasATitleAndABody) {
    const auto news = Tables("ニュース/");
    const std::set<std::string> tags(news.begin(), news.end());
    // These entries are required by name; the loop after this covers whatever the workbooks hold,
    // and would pass on an empty list.
    for (const auto& tag : {"特集_1", "特集_2", "特集_3", "特集_花屋", "特集_音楽屋", "特集_本屋", "編集後記"})
        EXPECT_TRUE(tags.count(std::string("ニュース/") + tag)) << "no news entry " << tag;
    for (const auto& table : news) {
        const std::string tag = table.substr(std::string("ニュース/").size());
        // FugoNews takes the tag without the table prefix. Title and body are looked at
        // separately, so a failure names the column that lacks a language.
        const auto [title, body] = SlumText::FugoNews(tag);
        std::string missing = Missing(title);
        EXPECT_TRUE(missing.empty()) << table << " タイトル has no text in " << missing;
        missing = Missing(body);
        EXPECT_TRUE(missing.empty()) << table << " 本文 has no text in " << missing;
    }
}

}  // namespace
