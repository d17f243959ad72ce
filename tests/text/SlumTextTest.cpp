/*
 * Checks the text layer against fixture records: money in the number font, names and texts by key,
 * tag replacement, conversations and one-line comments. A test first puts the shared state in
 * place, meaning story ids, the shop or position on the map, sales, held items and language, then
 * asks SlumText and compares the answer literally. State set earlier in a test carries on into its
 * later checks, so the order of statements matters. Random answers are compared as sets of
 * possible outcomes or repeated from a fixed seed. The talk queue also remembers its place between
 * calls, so each call there moves the next expectation.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/BrinwickEvent.h"
#include "fixtures/records/RecordsFixture.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/ShopData.h"
#include "text/SlumText.h"

using SlumTextTest = RecordsTest;

namespace {

// Builds the expected markup by hand, independently of SlumText, so a change in the nesting or the
// percent form shows up as a failure. The font tag is outside and the size tag inside.
std::string Azedo(int size, const std::string& text) {
    return "<font=Azedo SDF><size=" + std::to_string(size) + "%>" + text + "</size></font>";
}

// Writes the ownership record directly instead of going through a purchase, so a test can give an
// item without itself setting the bought or sold marks that silence item talks.
void Hold(const char* item, bool on = true) {
    SaveData::Save<bool>("IT:Has", item, on);
}

// Every answer a random choice can give, over enough draws.
template <typename F>
std::set<std::string> Outcomes(F pick) {
    // The set drops order and repeats, so a test states exactly which answers are possible. A
    // missing answer is kept as "<null>" and makes the comparison fail instead of being
    // dereferenced.
    std::set<std::string> seen;
    // A line that is possible but not drawn would fail the test by chance. With three equally
    // likely lines, 64 draws miss one of them with a probability of about 3 × (2/3)^64, roughly 2
    // in 100 billion.
    for (int i = 0; i < 64; ++i) {
        auto text = pick();
        seen.insert(text ? *text : std::string("<null>"));
    }
    return seen;
}

// A row has four cells; the speaker is the second and the text the third. The outer two stay
// empty, so the comparison also requires SlumText to leave them empty.
SlumText::Rows Talk(std::initializer_list<std::pair<const char*, const char*>> lines) {
    SlumText::Rows rows;
    for (auto [speaker, text] : lines) rows.push_back({"", speaker, text, ""});
    return rows;
}

}  // namespace

// --- prices and the number font ------------------------------------------------------------------------

TEST_F(SlumTextTest, PriceTexts) {
    // The signed flag only adds a plus to amounts above zero: 20 becomes "+20$" while 0 stays
    // "0$". A negative amount shows its minus with or without the flag.
    struct Case {
        long long price;
        bool isSigned;
        const char* text;
    } cases[] = {
        {1234567, false, "1,234,567$"}, {0, false, "0$"},      {999, false, "999$"}, {1000, false, "1,000$"},
        {-1234, false, "-1,234$"},      {-500, true, "-500$"}, {0, true, "0$"},      {20, true, "+20$"},
        {9999999, true, "+9,999,999$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlumText::PriceText(c.price, 100, c.isSigned), Azedo(100, c.text)) << c.price;
    EXPECT_EQ(SlumText::SignedPrice(-500), Azedo(100, "-500$"));
    // With the third argument left out the price is unsigned, so 5 has no plus.
    EXPECT_EQ(SlumText::PriceText(5, 130), Azedo(130, "5$"));
}

// Both sizes shrink by the same factor for a language: English takes 7/8 (120 to 105, 80 to 70)
// and Korean 3/4 (120 to 90, 80 to 60). Japanese and Russian keep the full size.
TEST_F(SlumTextTest, LanguageFactorsOfTheNumberFont) {
    struct Case {
        const char* language;
        int commentSize;  // PriceTextInComment(x, 120)
        int bracketSize;
    } cases[] = {{"日本語", 120, 80}, {"英語", 105, 70}, {"韓国語", 90, 60}, {"ロシア語", 120, 80}};
    for (const auto& c : cases) {
        BrinwickSettings::Set言語(c.language);
        EXPECT_EQ(SlumText::PriceTextInComment(300, 120), Azedo(c.commentSize, "300$")) << c.language;
        EXPECT_EQ(SlumText::ToAzedo("所持金[300]デル"), "所持金" + Azedo(c.bracketSize, "300") + "デル")
            << c.language;
    }
    BrinwickSettings::Set言語("英語");
    // The size left out here counts as 100, and 100 × 7/8 gives 87.5.
    EXPECT_EQ(SlumText::PriceTextInComment(300), Azedo(87, "300$"));  // 87.5 truncated
}

TEST_F(SlumTextTest, BracketedNumbersGoIntoTheNumberFontOnce) {
    const std::string once = SlumText::ToAzedo("[1]と[22]");
    EXPECT_EQ(once, Azedo(80, "1") + "と" + Azedo(80, "22"));
    EXPECT_EQ(SlumText::ToAzedo(once), once);  // a text in the number font already is left alone
    // Only a closed pair of brackets around one or more digits is converted. Empty brackets, a
    // letter, a minus, a space or a missing bracket leave the text exactly as it was.
    for (auto text : {"[]", "[a1]", "[1", "1]", "[-3]", "[ 3]", ""})
        EXPECT_EQ(SlumText::ToAzedo(text), text) << text;
}

TEST_F(SlumTextTest, DeruActions) {
    // An amount needs a leading sign, digits and a closing D. Anything else answers 0, so 0 means
    // "no money action" and not an error.
    const std::pair<const char*, int> table[] = {
        {"+300D", 300}, {"-50D", -50}, {"300D", 0}, {"+300", 0}, {"+D", 0}, {"+3x0D", 0}, {"", 0}, {"D", 0},
    };
    for (auto [action, amount] : table) EXPECT_EQ(SlumText::DeruAction(action), amount) << action;
}

// --- texts by key and item names -----------------------------------------------------------------------

TEST_F(SlumTextTest, ItemNames) {
    EXPECT_EQ(SlumText::FullName("バラ"), "バラの花束");
    EXPECT_EQ(SlumText::MultiLineName("バラ"), "バラの花束");
    EXPECT_EQ(SlumText::TagName("バラ"), "バラの-\n花束");
    EXPECT_EQ(SlumText::Get("IT:バラ"), SlumText::TagName("バラ"));
    EXPECT_EQ(SlumText::FlavorText("バラ"), "赤いバラ");
    // The English name shows the three forms apart: the tag form "Bou-\nquet\nof roses" keeps
    // every break, the multi-line form joins the hyphenated word to "Bouquet\nof roses", and the
    // full name also turns the remaining line feed into a space.
    BrinwickSettings::Set言語("英語");
    EXPECT_EQ(SlumText::FullName("バラ"), "Bouquet of roses");  // line feeds become spaces
    EXPECT_EQ(SlumText::MultiLineName("バラ"), "Bouquet\nof roses");
    EXPECT_EQ(SlumText::TagName("バラ"), "Bou-\nquet\nof roses");
    EXPECT_EQ(SlumText::Get("IT:バラ"), SlumText::TagName("バラ"));
}

TEST_F(SlumTextTest, TextsByTheFormOfTheirKey) {
    // The number after the underscore picks the page of the book. Page 3 lies past the last one
    // and answers nothing, which differs from an empty text.
    EXPECT_EQ(SlumText::Get("絵本:1章-5_1"), "「むかしむかし」");
    EXPECT_EQ(SlumText::Get("絵本:1章-5_2"), "おしまい");
    EXPECT_EQ(SlumText::Get("絵本:1章-5_3"), std::nullopt);
    EXPECT_EQ(SlumText::Get("絵本タイトル1:1章"), "はじまり\nの朝");
    EXPECT_EQ(SlumText::Get("絵本タイトル2:1章"), "二つ目");
    EXPECT_EQ(SlumText::Get("編集後記1"), "ありがとう");
    EXPECT_EQ(SlumText::FugoNews("編集後記1").first, "あとがき");
    // The bracketed number comes back untouched; putting it into the number font is the separate
    // step of ToAzedo.
    EXPECT_EQ(SlumText::GetLocalized("数字"), "所持金[300]デル");
    EXPECT_EQ(SlumText::Get("ない"), std::nullopt);

    {
        // The title scene shows the book titles on one line.
        auto* title = engine::SceneManager::CreateScene("タイトル");
        engine::SceneManager::SetActiveScene(title);
        EXPECT_EQ(SlumText::Get("絵本タイトル1:1章"), "はじまり の朝");
        // The active scene decides the form of the title, so the scene has to go before the checks
        // below, which expect the line feed again.
        engine::SceneManager::UnloadAll();
    }

    BrinwickSettings::Set言語("英語");
    EXPECT_EQ(SlumText::Get("絵本タイトル1:1章"), "The first\nmorning");
    EXPECT_EQ(SlumText::GetLocalized("スタート"), "Start");
    const std::string stored = SlumText::Get("スタート").value_or("");  // as stored: a reference
    EXPECT_TRUE(stored.starts_with("[refs]")) << stored;
    // The reference is resolved when it is asked for, in the language set at that moment. The same
    // stored string therefore gives "Start" here and "はじめる" after the switch below.
    EXPECT_EQ(SlumText::Get(stored), "Start");
    BrinwickSettings::Set言語("日本語");
    EXPECT_EQ(SlumText::Get(stored), "はじめる");
}

TEST_F(SlumTextTest, ExistsCompletesTheKey) {
    // Only the row is filled in. Exists takes the key by reference and writes the default sheet
    // and columns into it, so the caller's key is changed by the question.
    GssKey key;
    key.row = "スタート";
    EXPECT_TRUE(SlumText::Exists(key));
    EXPECT_EQ(key.sheet, "UIテキスト");
    EXPECT_EQ(key.column, "テキスト");
    EXPECT_EQ(key.keyColumn, "Key");
    GssKey empty;
    empty.row = "空";
    EXPECT_FALSE(SlumText::Exists(empty));  // an empty text
    EXPECT_FALSE(SlumText::Exists(GssKey()));
    EXPECT_TRUE(SlumText::Exists(GssKey("ヒント", "LV1-0", "花屋")));
    EXPECT_FALSE(SlumText::Exists(GssKey("ヒント", "LV2-1", "花屋")));
}

// --- tags ------------------------------------------------------------------------------------------------

TEST_F(SlumTextTest, TagsInTheirOrder) {
    // The shortfall in the tag below is the flower shop's target less its sales: 500 - 120 = 380.
    // Changing the sales here changes that expected text.
    Ids({"2章-1", "FL-2"});
    ShopData::SetSales("花屋", 120);
    MapState::Set目的地(店舗::本屋);
    EXPECT_EQ(SlumText::ConvertTag(std::string("{花屋店員}と{花屋店員_呼}")), "お姉さんとおねえさん");
    EXPECT_EQ(SlumText::ConvertTag(std::string("あと{不足額}デル")), "あと" + Azedo(80, "380") + "デル");
    EXPECT_EQ(SlumText::ConvertTag(std::string("{目的地店舗}へ")), "本屋さんへ");
    EXPECT_EQ(SlumText::ConvertTag(std::string("{推奨店舗}")), "");  // nothing recommended
    // The earned amount is not known to the tag step, so it leaves the placeholder {0} in the
    // text.
    EXPECT_EQ(SlumText::ConvertTag(std::string("+{獲得デル}")), "+{0}");
    EXPECT_EQ(SlumText::ConvertTag(std::nullopt), std::nullopt);

    Ids({"2章-1", "FL-3"});  // the flower shop's mission completed: her name
    EXPECT_EQ(SlumText::ConvertTag(std::string("{花屋店員}と{花屋店員_呼}")), "マリーとマリーさん");
    Ids({"3章A-2"});  // only the bookshop may be chosen
    EXPECT_EQ(SlumText::ConvertTag(std::string("{推奨店舗}へ")), "本屋さんへ");
}

// --- conversations
// ------------------------------------------------------------------------------------------

TEST_F(SlumTextTest, SkitsDropTheirStateLine) {
    std::vector<std::string> events;
    auto id = Brinwick::Event::OnGameEvent.Add(
        [&](const std::string& kind, const std::string& text) { events.push_back(kind + ":" + text); });
    EXPECT_EQ(SlumText::ScenarioSkit("ロード/ID/1章-1"), Talk({{"少年", "いこう"}, {"コリベ", "うん"}}));
    EXPECT_EQ(events, std::vector<std::string>{"EVENT:StartSkit(ロード/ID/1章-1)"});
    // The handler holds a reference to the local list, so it must be removed before the test
    // returns. The EXPECT checks above do not leave the test when they fail, so this line is still
    // reached.
    Brinwick::Event::OnGameEvent.Remove(id);
    EXPECT_EQ(SlumText::Ehon("絵本/ID/1章-5")->size(), 2u);
    EXPECT_EQ(SlumText::SkitWithoutOneLine("ない/ID/1"), std::nullopt);
}

TEST_F(SlumTextTest, ItemTalkOnPurchase) {
    // The special conversation wins over the description, and the key is then the conversation's
    // own id instead of the shop/action/item path used below.
    MapState::Arrive(店舗::花屋);  // a special conversation of the rose at the flower shop
    auto [key, rows] = SlumText::ItemTalkSet("バラ", "購入");
    EXPECT_EQ(key, "IT-1");
    EXPECT_EQ(rows, Talk({{"花屋", "バラ特別"}, {"少年", "へえ"}}));

    MapState::Arrive(店舗::音楽屋);  // elsewhere the description, one row a line
    std::tie(key, rows) = SlumText::ItemTalkSet("バラ", "購入");
    EXPECT_EQ(key, "音楽屋/購入/バラ");
    EXPECT_EQ(rows, Talk({{"音楽屋", "きれいなバラだよ"}, {"音楽屋", "ひとつどう？"}}));

    BrinwickSettings::Set言語("英語");  // English splits at blank lines
    std::tie(key, rows) = SlumText::ItemTalkSet("バラ", "購入");
    EXPECT_EQ(rows, Talk({{"音楽屋", "Pretty roses.\nFresh today."}, {"音楽屋", "Want one?"}}));
    BrinwickSettings::Set言語("日本語");

    MapState::Arrive(店舗::カフェ);  // the cafe's clerk is its master
    std::tie(key, rows) = SlumText::ItemTalkSet("CD", "購入");
    EXPECT_EQ(key, "マスター/購入/CD");
    EXPECT_EQ(rows, Talk({{"マスター", "いい音だよ"}}));

    EXPECT_EQ(SlumText::ItemTalkSet("ギター", "購入").first, std::nullopt);  // no description
    // The mark is set by hand because asking for the talk above did not use it up. It is the
    // purchase record that silences the description.
    ItemData::HasBought::Set("CD", true);
    EXPECT_EQ(SlumText::ItemTalkSet("CD", "購入").second, std::nullopt);  // told once
    EXPECT_EQ(SlumText::ItemTalkSet("CD", "見る").second, std::nullopt);
}

TEST_F(SlumTextTest, ItemTalkOnSale) {
    MapState::Arrive(店舗::音楽屋);  // the clerk's line for the item's rate class here (B)
    auto [key, rows] = SlumText::ItemTalkSet("バラ", "売却");
    EXPECT_EQ(key, "音楽屋/売却/バラ");
    EXPECT_EQ(rows, Talk({{"音楽屋", "Bの値段だね"}}));
    // The sold mark belongs to an item at one shop. It silences the rose here, yet the cafe
    // further down still has a line for it.
    ItemData::HasSold::Set("バラ", 店舗::音楽屋);
    EXPECT_EQ(SlumText::ItemTalkSet("バラ", "売却").second, std::nullopt);

    MapState::Arrive(店舗::花屋);  // a special conversation without its sheet, and no line for class C
    EXPECT_EQ(SlumText::ItemSpecialTalkSet("CD売却"), std::nullopt);
    EXPECT_EQ(SlumText::ItemTalkSet("CD", "売却").second, std::nullopt);
    MapState::Arrive(店舗::カフェ);  // class D at the cafe, whose clerk is its master
    std::tie(key, rows) = SlumText::ItemTalkSet("バラ", "売却");
    EXPECT_EQ(key, "マスター/売却/バラ");
    EXPECT_EQ(rows, Talk({{"マスター", "Dだな"}}));
}

TEST_F(SlumTextTest, FreeTalkQueueWalksAndRestartsWhenTheSituationChanges) {
    Ids({"1章-9"});
    MapState::Arrive(店舗::花屋);
    // The expected order of the queue: the mission talk of the current stage first, then the
    // chapter's talks by number. There is no hint at this stage.
    const std::vector<std::string> chapterOne = {"花屋/話す_ミッション会話/LV1", "花屋/話す_一章/1",
                                                 "花屋/話す_一章/2", "花屋/話す_一章/3"};
    for (int round = 0; round < 2; ++round) {  // used up: it starts over
        for (const auto& expected : chapterOne) EXPECT_EQ(SlumText::nextFreeTalkKey(), expected) << round;
    }
    EXPECT_EQ(SlumText::freeTalkInfo, "花屋\t一章\t1-0");

    // This takes one entry of a fresh round, so the queue is partly used when the situation
    // changes. The next key must be the first of the new queue, not the second of this one.
    EXPECT_EQ(SlumText::nextFreeTalkKey(), chapterOne[0]);
    Ids({"2章-1", "FL-2"});  // a new situation: the queue is built again (with the hint of stage 1)
    for (auto expected : {"花屋/話す_ヒント/LV2", "花屋/話す_ミッション会話/LV2", "花屋/話す_二章/1"})
        EXPECT_EQ(SlumText::nextFreeTalkKey(), expected);
    EXPECT_EQ(SlumText::freeTalkInfo, "花屋\t二章\t2-1");

    // Three keys of the old queue are already used. The reset makes the next call build the queue
    // again with the new sales, so the mission talk comes first in place of the hint.
    SlumText::Reset();
    ShopData::SetSales("花屋", 500);  // the flower shop's target reached: no hint there
    EXPECT_EQ(SlumText::nextFreeTalkKey(), "花屋/話す_ミッション会話/LV2");

    ShopData::SetSales("花屋", 0);
    Ids({"2章-1", "FL-2"});  // the talk button plays the queued sheets
    // Each call takes the next queued key and plays its sheet, so these four identical calls give
    // different answers and cannot be reordered.
    EXPECT_EQ(SlumText::ThemeSkit("話す", std::nullopt), Talk({{"花屋", "ヒント2"}}));
    EXPECT_EQ(SlumText::ThemeSkit("話す", std::nullopt), Talk({{"花屋", "ミッション2"}}));
    EXPECT_EQ(SlumText::ThemeSkit("話す", std::nullopt), Talk({{"花屋", "二章1"}}));
    EXPECT_EQ(SlumText::ThemeSkit("話す", std::nullopt), std::nullopt);  // 話す_二章/2 is not written
}

TEST_F(SlumTextTest, FreeTalkAfterTheStoryAndAtTheEnd) {
    MapState::Arrive(店舗::花屋);
    Ids({"BtS章-2", "FL-IF-1"});
    for (auto expected : {"店会話/花屋/話す_ヒント", "店会話/花屋/話す_1", "店会話/花屋/話す_2"})
        EXPECT_EQ(SlumText::nextFreeTalkKey(), expected);
    // The item on sale changes the situation although the shop is the same, so a new queue starts
    // with its own talk.
    Ids({"BtS章-1", "FL-IF-1"});  // KOLIBE is on sale
    EXPECT_EQ(SlumText::nextFreeTalkKey(), "店会話/花屋/話す_KOLIBE");
    EXPECT_EQ(SlumText::freeTalkInfo, "花屋\ttS章\t1-0KOLIBE");  // every A, B and C leaves the chapter name

    Ids({"エンドA章-1", "FL-4"});  // stage 4 in an ending chapter: nothing to say
    // Asked twice because an empty queue is also a used-up one: the second call has to answer ""
    // again instead of failing or searching on.
    EXPECT_EQ(SlumText::nextFreeTalkKey(), "");
    EXPECT_EQ(SlumText::nextFreeTalkKey(), "");
}

// --- one-line comments
// --------------------------------------------------------------------------------------

TEST_F(SlumTextTest, PreSaleExchange) {
    MapState::Arrive(店舗::音楽屋);
    // The answer joins two lines with a tab, the boy's first and the clerk's reply second. Until
    // the rose has been sold here the clerk only asks to see it; afterwards the reply names the
    // price.
    EXPECT_EQ(SlumText::OneTalk("音楽屋", "売却前", std::string_view("バラ")),
              "バラは" + Azedo(120, "5$") + "だった\tみせて");
    ItemData::HasSold::Set("バラ", 店舗::音楽屋);  // its price is known here now
    EXPECT_EQ(SlumText::OneTalk("音楽屋", "売却前", std::string_view("バラ")),
              "バラは" + Azedo(120, "5$") + "だった\t" + Azedo(120, "2$") + "で買うよ");
    // The boy's line by the item, then by the shop that sells it, then the plain one.
    EXPECT_EQ(SlumText::OneTalk("音楽屋", "売却前", std::string_view("秘密")), "花屋の品だ\tみせて");
    EXPECT_EQ(SlumText::OneTalk("音楽屋", "売却前", std::string_view("CD")), "売れるかな\tみせて");
    EXPECT_EQ(SlumText::OneTalk("音楽屋", "売却前"), "売れるかな\tみせて");
    // Both prices follow the language factor of the number font: 120 × 7/8 = 105.
    BrinwickSettings::Set言語("英語");
    EXPECT_EQ(SlumText::OneTalk("音楽屋", "売却前", std::string_view("バラ")),
              "バラは" + Azedo(105, "5$") + "だった\t" + Azedo(105, "2$") + "で買うよ");
}

TEST_F(SlumTextTest, BoysComments) {
    Ids({"1章-9"});
    EXPECT_EQ(Outcomes([] { return SlumText::OneTalk("少年", "店舗選択不可"); }),
              (std::set<std::string>{"そこはだめ", "いけない"}));
    EXPECT_EQ(SlumText::BoyComment("乗車"), "しゅっぱつ");
    EXPECT_EQ(SlumText::BoyComment("ない"), std::nullopt);

    Ids({"3章A-2"});  // alone, and only the bookshop may be chosen: the table "本屋へ"
    MapState::ToRoad();
    EXPECT_EQ(SlumText::BoyComment("店舗選択不可"), "本屋へ行こう");
    // The chapter still allows only the bookshop, but being under way is judged first, so the
    // plain refusal replaces the hint to go there.
    MapState::Set現在地点(12.0f);  // while riding the destination cannot be changed
    EXPECT_EQ(SlumText::BoyComment("店舗選択不可"), "もう変えない");
}

TEST_F(SlumTextTest, RandomChoicesFollowTheSeed) {
    Ids({"1章-9"});
    // The result is dereferenced unchecked, so the story state must be one for which this comment
    // exists, as the ids above ensure.
    auto draw = [] {
        std::string seq;
        for (int i = 0; i < 12; ++i) seq += *SlumText::BoyComment("店舗選択不可") + ",";
        return seq;
    };
    engine::Random().Seed(7);
    const std::string first = draw();
    // The first run has moved the generator on, so it needs the same seed again. Equal sequences
    // then show that the choice depends on nothing left over from the first run.
    engine::Random().Seed(7);
    EXPECT_EQ(draw(), first);
}

TEST_F(SlumTextTest, ClerksComments) {
    Ids({"1章-9"});
    MapState::Arrive(店舗::花屋);
    EXPECT_EQ(Outcomes([] { return SlumText::OneTalk("花屋", "いらっしゃい"); }),
              (std::set<std::string>{"いらっしゃい1", "いらっしゃい2"}));
    EXPECT_EQ(Outcomes([] { return SlumText::ShopComment("花屋", "購入後", std::string_view("バラ")); }),
              (std::set<std::string>{"まいど1", "まいど2", "まいど3"}));
    // The shop passed in chooses the speaker, not the place: the map still stands at the flower
    // shop. The item's own line is the answer here, while the purchase above draws from three
    // general ones.
    EXPECT_EQ(SlumText::ShopComment("音楽屋", "売却後", std::string_view("バラ")), "バラありがとう");
    MapState::Arrive(店舗::なんでも屋);  // chapter one: nobody at the general store
    EXPECT_EQ(SlumText::OneTalk("なんでも屋", "いらっしゃい"), std::nullopt);
}

TEST_F(SlumTextTest, HeroinesComments) {
    Ids({"1章-9"});
    MapState::Arrive(店舗::花屋);  // both the general and the special sheet of the moment contribute
    EXPECT_EQ(Outcomes([] { return SlumText::OneTalk("コリベ", "訪問時"); }),
              (std::set<std::string>{"お花やさん", "とくべつ"}));
    MapState::Arrive(店舗::本屋);  // no block for the bookshop: "通常"
    EXPECT_EQ(Outcomes([] { return SlumText::OneTalk("コリベ", "訪問時"); }),
              (std::set<std::string>{"ついた", "ついたね"}));
    EXPECT_EQ(SlumText::OneTalk("コリベ", "空"), std::nullopt);  // every line "-"
    EXPECT_EQ(SlumText::OneTalk("コリベ", "乗車前"), "いこう一章");
    EXPECT_EQ(SlumText::OneTalk("コリベ", "アイテム選択", std::string_view("CD")), "CDききたい");
    EXPECT_EQ(SlumText::OneTalk("コリベ", "アイテム選択", std::string_view("ギター")), std::nullopt);  // "-"

    Ids({"3章A-1"});  // without her memory
    EXPECT_EQ(Outcomes([] { return SlumText::OneTalk("コリベ", "移動中"); }),
              (std::set<std::string>{"だれ？", "ここどこ"}));
}

TEST_F(SlumTextTest, HeroinesRidingTables) {
    using Tables = std::pair<std::string, std::vector<std::string>>;
    const std::string exclusive = "コリベ/移動中_専用/移動中(専用)";
    const std::string extra = "コリベ/移動中_追加/移動中(追加)";
    // The pair names the sheet and the tables read from it, in order. The exclusive sheet gives
    // one table that stands alone; the extra sheet starts from "通常" and adds chapter, sale or
    // mission tables. "三章A|三章B" is one table name shared by two chapters.
    struct Case {
        std::vector<std::string> ids;
        Tables tables;
    } cases[] = {
        {{"1章-1"}, {exclusive, {"空き缶チュートリアル"}}},
        {{"2章-4"}, {exclusive, {"2章-4"}}},  // by the next main id
        {{"1章-4"}, {extra, {"通常"}}},       // the first scavenge: only the usual lines
        {{"1章-9"}, {extra, {"通常", "一章"}}},
        {{"1章-3"}, {extra, {"通常", "一章", "アトリエ販売中"}}},
        {{"3章B-1"}, {extra, {"通常", "三章B", "三章A|三章B"}}},
        {{"2章-1", "KL-1"}, {extra, {"通常", "二章", "KL1-2", "KL1"}}},  // her mission
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        EXPECT_EQ(SlumText::KolibeMovingTables(), c.tables) << c.ids[0];
    }

    Ids({"1章-1"});  // the exclusive sheet adds no item remarks
    // The rose stays held for the second half of this test, where its remark does appear. That
    // shows the sheet, not a missing item, keeps it out here.
    Hold("バラ");
    EXPECT_EQ(SlumText::KolibeComment("移動中", std::nullopt), "缶をタップ");
    Ids({"1章-9"});  // the extra sheet adds the remarks of the owned items ("-" dropped)
    // The guitar's remark is "-", so holding it must add no outcome to the set below.
    Hold("ギター");
    EXPECT_EQ(Outcomes([] { return SlumText::KolibeComment("移動中", std::nullopt); }),
              (std::set<std::string>{"いい天気", "まちだね", "バラいいにおい"}));
}

TEST_F(SlumTextTest, HeroinesConditionByMoment) {
    struct Case {
        std::vector<std::string> ids;
        const char* type;
        std::optional<std::string> subType;
        const char* condition;
    } cases[] = {
        {{"1章-9"}, "スカベンジ/開始", std::nullopt, "耳ロボ"},  // the next scavenge item
        {{"1章-9"}, "乗車前", std::nullopt, "一章"},
        {{"3章A-2"}, "乗車前", std::nullopt, "店舗限定"},
        {{"2章-1", "KL-END"}, "乗車前", std::nullopt, "コリベミッションクリア"},
        {{"2章-1", "KL-2"}, "乗車前", std::nullopt, "二章"},
        {{"1章-9"}, "訪問時", std::nullopt, "音楽屋"},
        {{"3章A-2"}, "店舗選択不可", std::nullopt, "本屋のみ可"},
        {{"BtS章-1"}, "店舗選択不可", std::nullopt, "BtS章"},
        {{"2章-1", "AL-3"}, "店舗選択不可", "ゴミ山", "通常"},  // nothing refuses
        {{"1章-9"}, "乗車", std::nullopt, "通常"},
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        // The destination is set for each case because the visit's condition is the shop's name,
        // "音楽屋". The other rows must give their condition in spite of it.
        MapState::Set目的地(店舗::音楽屋);
        EXPECT_EQ(SlumText::KolibeCondition(c.type, c.subType), c.condition) << c.ids[0] << " " << c.type;
    }
    Ids({"2章-1", "AL-5"});  // no story item and an empty queue: the mountain gives nothing
    // The queue is emptied by hand and the items below are held, which leaves the mountain with
    // nothing to give. The same question with AL-3 in the table above answers "通常".
    SaveData::Save<SaveData::StringList>("SV:Box", {});
    for (auto item : {"空き瓶", "ネジ", "歯車"}) Hold(item);
    EXPECT_EQ(SlumText::KolibeCondition("店舗選択不可", std::string_view("ゴミ山")), "スカベンジ不可");
}
