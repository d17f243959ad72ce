/*
 * Turns keys, item names and the current game state into the text the player reads. Lookups go
 * through RecordSheets, and helpers then localize names, replace tags and format prices.
 * Conversations are returned as rows, either a skit sheet without its first row or rows built here
 * from single cells. One-line comments are mostly drawn at random from a block whose key depends
 * on shop, chapter and mission state. The free-talk queue is kept between calls, so asking for a
 * free talk changes what the next call returns.
 */
#include "text/SlumText.h"

#include <cstdlib>

#include "platform/Random.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/RecordFrame.h"
#include "state/RecordSheets.h"
#include "state/RecordText.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"

using RecordText::Contains;
using RecordText::ReplaceAll;
using RecordText::StartsWith;

// Free talks still to come, front first; freeTalkInfo holds the situation they were queued for.
std::vector<std::string> SlumText::freeTalkKeySet;
std::string SlumText::freeTalkInfo;

namespace {

constexpr std::string_view kUiSheet = "UIテキスト";
constexpr std::string_view kItemTalk = "商品会話";
constexpr std::string_view kClerk = "店員一言";
// These column names are lookup keys, so they must match the sheet headers exactly, including the
// bracketed size note.
constexpr std::string_view kBoyBody = "本文 (9文字x2行)";
constexpr std::string_view kKolibeBody = "本文 (15文字x2行)";
// ToAzedo searches for this opening tag to recognise text that is already converted, so Azedo must
// go on starting its output with it.
constexpr std::string_view kAzedoOpen = "<font=Azedo SDF>";

std::string Azedo(int size, std::string_view text) {
    return std::string(kAzedoOpen) + "<size=" + std::to_string(size) + "%>" + std::string(text) +
           "</size></font>";
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three. For
// 1234567 that is at index 1 (six left) and index 4 (three left), giving 1,234,567. The test for
// index 0 prevents a leading comma.
std::string Grouped(unsigned long long n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Str(std::string_view s) {
    return std::string(s);
}

std::string DestinationName() {
    return Str(ToName(MapState::目的地()));
}

// The empty check has to come first, as there is no element to draw. The index relies on Range
// leaving out its upper bound.
template <typename T>
std::optional<T> PickRandom(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    return list[static_cast<std::size_t>(engine::Random().Range(0, static_cast<int>(list.size())))];
}

std::optional<std::string> RandomOfBlock(std::string_view sheet, std::string_view key,
                                         std::string_view column, std::string_view keyColumn = {}) {
    if (key.empty()) return std::nullopt;  // an empty key would find a block's continuation rows
    auto block = RecordSheets::ColumnRangeFull(sheet, key, column, keyColumn);
    if (!block) return std::nullopt;
    return PickRandom(*block);
}

// An unknown item yields the localized empty string, not an error. The result still holds the
// "(-)" marks, which the callers drop or turn into a hyphen and line break.
std::string ItemFormalName(std::string_view item) {
    return RecordSheets::Localized(RecordSheets::Data(ItemData::Sheet, item, "購入/正式名称").value_or(""));
}

bool IsJapanese() {
    return RecordFrame::LanguageName() == "日本語";
}

SlumText::Row TalkRow(const std::string& speaker, std::string text) {
    return {"", speaker, std::move(text), ""};
}

}  // namespace

// --- texts by key ------------------------------------------------------------------------------------------

std::optional<std::string> SlumText::Get(const GssKey& key) {
    return RecordSheets::Data(key.sheet, key.row, key.column, key.keyColumn);
}

// Completes the key in place, so the caller can pass the same key to Get afterwards. An empty
// sheet becomes the interface sheet with its text column, and that sheet is searched by its Key
// column even when the caller named it. The const overload does this on a copy. A cell that exists
// but is empty counts as missing.
bool SlumText::Exists(GssKey& key) {
    if (key.row.empty()) return false;
    if (key.sheet.empty()) {
        key.sheet = Str(kUiSheet);
        key.column = "テキスト";
    }
    if (key.sheet == kUiSheet) key.keyColumn = "Key";
    auto text = Get(key);
    return text && !text->empty();
}

bool SlumText::Exists(const GssKey& key) {
    GssKey copy = key;
    return Exists(copy);
}

// The prefix of the key chooses the source, and a key with no known prefix is an interface text.
// Item tags, book titles and "[refs]" keys come back localized here; book pages, news and
// interface texts are returned as the lookup gives them.
std::optional<std::string> SlumText::Get(std::string_view key) {
    if (StartsWith(key, "絵本:")) {
        const std::string_view rest = key.substr(std::string_view("絵本:").size());
        // The last underscore separates the page, so the book's own name may contain underscores:
        // "絵本:A_B_3" is page 3 of sheet "絵本/ID/A_B".
        const std::size_t underscore = rest.rfind('_');
        if (underscore == std::string_view::npos) return std::nullopt;
        auto page = RecordText::ParseInt(rest.substr(underscore + 1));
        auto rows = RecordSheets::Rows("絵本/ID/" + Str(rest.substr(0, underscore)));
        // Pages count from 1 while rows count from 0, so page 3 reads rows[2]. The bounds are
        // checked before the subtraction is used as an index.
        if (!page || !rows || *page < 1 || static_cast<std::size_t>(*page) > rows->size())
            return std::nullopt;
        const auto& row = (*rows)[static_cast<std::size_t>(*page - 1)];
        if (row.size() < 6) return std::nullopt;
        return ReplaceAll(ReplaceAll(row[5], "｢", "「"), "｣", "」");
    }
    if (StartsWith(key, "IT:")) return TagName(key.substr(3));
    if (StartsWith(key, "絵本タイトル")) {
        const std::string_view rest = key.substr(std::string_view("絵本タイトル").size());
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        // The sheet's key has the two parts in the opposite order: "絵本タイトル2:A" looks up "A-2".
        const std::string name = Str(rest.substr(colon + 1)) + "-" + Str(rest.substr(0, colon));
        std::string text =
            RecordSheets::Localized(RecordSheets::Data("絵本タイトル", name, "テキスト", "Key").value_or(""));
        // On the title scene the line breaks become spaces, which keeps the book title on one
        // line.
        if (RecordFrame::ActiveSceneName() == "タイトル") text = ReplaceAll(std::move(text), "\n", " ");
        return text;
    }
    // The whole key, prefix included, serves as the news tag and so becomes part of the sheet
    // name.
    if (StartsWith(key, "編集後記")) return FugoNews(key).second;
    if (StartsWith(key, "[refs]")) return RecordSheets::Localized(key);
    return RecordSheets::Data(kUiSheet, key, "テキスト", "Key");
}

// Knows none of the prefixes Get handles, and gives the localized empty string for a missing key
// where Get gives nothing.
std::string SlumText::GetLocalized(std::string_view key) {
    return RecordSheets::Localized(RecordSheets::Data(kUiSheet, key, "テキスト", "Key").value_or(""));
}

// Returns title and body, both found through the カテゴリ column. Either can be missing without
// affecting the other.
std::pair<std::optional<std::string>, std::optional<std::string>> SlumText::FugoNews(std::string_view tag) {
    const std::string sheet = "ニュース/" + Str(tag);
    return {RecordSheets::Data(sheet, "タイトル", "テキスト", "カテゴリ"),
            RecordSheets::Data(sheet, "本文", "テキスト", "カテゴリ")};
}

// --- items
// ----------------------------------------------------------------------------------------------------

std::string SlumText::FullName(std::string_view item) {
    // The "(-)" mark shows where a long word may break. A name "AB(-)CD" reads "ABCD" here and in
    // MultiLineName, while TagName makes it "AB-" and "CD" on two lines. Line breaks are removed
    // outright in Japanese; other languages need a space, or the words would run together.
    std::string name = ReplaceAll(ItemFormalName(item), "(-)", "");
    return ReplaceAll(std::move(name), "\n", IsJapanese() ? "" : " ");
}

std::string SlumText::MultiLineName(std::string_view item) {
    return ReplaceAll(ItemFormalName(item), "(-)", "");
}

std::string SlumText::TagName(std::string_view item) {
    return ReplaceAll(ItemFormalName(item), "(-)", "-\n");
}

std::optional<std::string> SlumText::FlavorText(std::string_view item) {
    auto text = RecordSheets::Data(ItemData::Sheet, item, "購入/フレーバー (18文字x2行)");
    if (!text) return std::nullopt;
    return RecordSheets::Localized(*text);
}

// --- prices
// ----------------------------------------------------------------------------------------------------

std::string SlumText::PriceText(long long price, int size, bool isSigned) {
    // The sign is removed in unsigned arithmetic because negating the smallest long long would
    // overflow. A price of -1500 becomes 1500, is grouped as 1,500 and ends as -1,500$ inside the
    // font tags. Zero gets no sign, even when isSigned is set.
    const unsigned long long magnitude =
        price < 0 ? 0ULL - static_cast<unsigned long long>(price) : static_cast<unsigned long long>(price);
    std::string text = Grouped(magnitude);
    if (price < 0)
        text = "-" + text;
    else if (isSigned && price > 0)
        text = "+" + text;
    return Azedo(size, text + "$");
}

std::string SlumText::SignedPrice(long long price) {
    return PriceText(price, 100, true);
}

std::string SlumText::PriceTextInComment(long long price, int size) {
    // The size shrinks with the language's factor and the cast drops any fraction: 120 becomes 105
    // in English and 90 in Korean.
    return PriceText(price, static_cast<int>(static_cast<float>(size) * NumberSizeFactor()));
}

// --- language factors -------------------------------------------------------------------------------------

float SlumText::NumberSizeFactor() {
    const std::string lang = RecordFrame::LanguageName();
    if (lang == "英語") return 0.875f;
    if (lang == "韓国語") return 0.75f;
    return 1.0f;
}

int SlumText::BracketSize() {
    const std::string lang = RecordFrame::LanguageName();
    if (lang == "英語") return 70;
    if (lang == "韓国語") return 60;
    return 80;
}

// English descriptions are split at blank lines, so a single line break stays inside its piece.
std::string_view SlumText::DescriptionSplitter() {
    return RecordFrame::LanguageName() == "英語" ? "\n\n" : "\n";
}

// --- tags
// ---------------------------------------------------------------------------------------------------

std::optional<std::string> SlumText::ConvertTag(std::optional<std::string> baseText, std::string_view font) {
    if (!baseText) return std::nullopt;
    std::string text = std::move(*baseText);
    // The closing brace is part of the tag, so this test does not match "{花屋店員_呼}". The Contains
    // tests also spare the state and sheet lookups when a tag is absent.
    if (Contains(text, "{花屋店員}"))
        text = ToLocalizedShop("{花屋店員}", std::move(text), "店員",
                               ShopData::MissionCompleted("FL") ? "花屋_クリア" : "花屋");
    if (Contains(text, "{花屋店員_呼}"))
        text = ToLocalizedShop("{花屋店員_呼}", std::move(text), "店員",
                               ShopData::MissionCompleted("FL") ? "花屋(呼)_クリア" : "花屋(呼)");
    // The brackets mark the number for ToAzedo, which therefore has to run after this replacement:
    // a gap of 500 becomes "[500]" and then 500 in the number font.
    if (Contains(text, "{不足額}"))
        text = ReplaceAll(std::move(text), "{不足額}",
                          "[" + std::to_string(ShopData::GetFlowersSalesGap()) + "]");
    if (Contains(text, "{目的地店舗}"))
        text = ToLocalizedShop("{目的地店舗}", std::move(text), "店舗", DestinationName());
    if (Contains(text, "{推奨店舗}"))
        text = ToLocalizedShop("{推奨店舗}", std::move(text), "店舗", MapState::RecommendShop().value_or(""));
    // Leaves a numbered placeholder for the amount, which is not filled in here; ToAzedo reacts to
    // square brackets and passes it through.
    text = ReplaceAll(std::move(text), "{獲得デル}", "{0}");
    return ToAzedo(std::move(text), font);
}

std::string SlumText::ToLocalizedShop(std::string_view tag, std::string baseText, std::string_view type,
                                      std::string_view target) {
    // An empty target (no recommended shop) names nobody; looked up, it would find a row without a key.
    const std::string name =
        target.empty()
            ? std::string()
            : RecordSheets::Localized(
                  RecordSheets::Data("コリベ/呼称/" + Str(type), target, "本文 (7文字)", "店").value_or(""));
    return ReplaceAll(std::move(baseText), tag, name);
}

std::string SlumText::ToAzedo(std::string baseText, std::string_view /*fontName: has no effect*/) {
    // Text that already has the font tag is returned whole, so converting twice does not nest
    // tags.
    if (Contains(baseText, kAzedoOpen)) return baseText;
    const int size = BracketSize();
    std::string out;
    std::size_t i = 0;
    while (i < baseText.size()) {
        if (baseText[i] == '[') {
            std::size_t j = i + 1;
            while (j < baseText.size() && baseText[j] >= '0' && baseText[j] <= '9') ++j;
            // At least one digit and a closing bracket are required. "[120]" is replaced and the
            // scan resumes after it, while "[]" or "[a]" is copied through unchanged.
            if (j > i + 1 && j < baseText.size() && baseText[j] == ']') {
                out += Azedo(size, std::string_view(baseText).substr(i + 1, j - i - 1));
                i = j + 1;
                continue;
            }
        }
        out += baseText[i++];
    }
    return out;
}

// Reads a money action: "+300D" gives 300 and "-50D" gives -50. Anything else gives 0, so callers
// cannot tell "+0D" from an action that is not about money.
int SlumText::DeruAction(std::string_view action) {
    if (action.size() < 2 || action.back() != 'D' || (action.front() != '+' && action.front() != '-'))
        return 0;
    auto amount = RecordText::ParseInt(action.substr(1, action.size() - 2));
    if (!amount) return 0;
    return action.front() == '-' ? -*amount : *amount;
}

// --- conversations
// ------------------------------------------------------------------------------------------

std::optional<SlumText::Rows> SlumText::Ehon(std::string_view sheet) {
    return RecordSheets::Rows(sheet);
}

// The event is raised before the sheet is looked up, so it goes out even when the skit does not
// exist.
std::optional<SlumText::Rows> SlumText::ScenarioSkit(std::string_view sheet) {
    RecordFrame::RaiseGameEvent("EVENT", "StartSkit(" + Str(sheet) + ")");
    return SkitWithoutOneLine(sheet);
}

// No value means the sheet is missing; a sheet with nothing but its first row gives an empty list
// instead.
std::optional<SlumText::Rows> SlumText::SkitWithoutOneLine(std::string_view sheet) {
    auto rows = RecordSheets::Rows(sheet);
    if (!rows) return std::nullopt;
    if (!rows->empty()) rows->erase(rows->begin());  // the first row holds the sheet's state line
    return rows;
}

std::optional<SlumText::Rows> SlumText::ThemeSkit(std::string_view timing,
                                                  std::optional<std::string_view> item) {
    // Taking a free talk removes it from the queue, so calling this twice gives two different
    // steps of the cycle.
    if (timing == "話す") return SkitWithoutOneLine(nextFreeTalkKey());
    return ItemTalkSet(item.value_or(""), timing).second;
}

std::pair<std::optional<std::string>, std::optional<SlumText::Rows>> SlumText::ItemTalkSet(
    std::string_view item, std::string_view timing) {
    const std::string shop = DestinationName();
    // In the café the speaker is called マスター, but the sheet columns and sale records below still
    // go by the shop's name.
    const std::string clerk = shop == "カフェ" ? std::string("マスター") : shop;
    const std::string key = clerk + "/" + Str(timing) + "/" + Str(item);
    // Applies until the item counts as bought, so the talk must be fetched before the purchase is
    // recorded. A special skit for the item wins over its plain description and returns its own ID
    // as the key.
    if (timing == "購入" && !ItemData::HasBought::Get(item)) {
        if (auto special = ItemSpecialTalkSet(Str(item) + "購入"))
            return {special->first, std::move(special->second)};
        auto description = RecordSheets::Data(kItemTalk, item, "商品説明");
        if (!description) return {std::nullopt, std::nullopt};
        Rows rows;
        // Each non-empty piece of the description becomes one row spoken by the clerk.
        for (auto& piece : RecordText::Split(RecordSheets::Localized(*description), DescriptionSplitter()))
            if (!piece.empty()) rows.push_back(TalkRow(clerk, std::move(piece)));
        if (rows.empty()) return {std::nullopt, std::nullopt};
        return {key, std::move(rows)};
    }
    if (timing == "売却" && !ItemData::HasSold::Get(item, std::string_view(shop))) {
        if (auto special = ItemSpecialTalkSet(Str(item) + "売却"))
            return {special->first, std::move(special->second)};
        // Two lookups in a row: the item's cell for this shop names a rate class, and that class
        // selects the negotiation line in the shop's column.
        const std::string rateClass = RecordSheets::Data(ItemData::Sheet, item, "売却/" + shop).value_or("");
        auto line = RecordSheets::Data(kClerk, "売却交渉\n" + rateClass, shop);
        if (!line) return {std::nullopt, std::nullopt};
        return {key, Rows{TalkRow(clerk, std::move(*line))}};
    }
    return {std::nullopt, std::nullopt};
}

std::optional<std::pair<std::string, SlumText::Rows>> SlumText::ItemSpecialTalkSet(
    std::string_view itemTiming) {
    // A special talk belongs to one shop, named by its category. In another shop this returns
    // nothing and the caller uses the ordinary talk.
    const std::string_view sheet = "リスト/アイテム会話";
    auto category = RecordSheets::Data(sheet, itemTiming, "カテゴリ");
    if (!category || *category != DestinationName()) return std::nullopt;
    auto id = RecordSheets::Data(sheet, itemTiming, "ID").value_or("");
    auto rows = SkitWithoutOneLine(*category + "/ID/" + id);
    if (!rows) return std::nullopt;
    return std::make_pair(std::move(id), std::move(*rows));
}

// Hands out the queued talks one at a time. The queue is rebuilt when it runs out or when shop,
// chapter, mission progress or the KOLIBE sale changes, so an unchanged situation cycles through
// the same talks in the same order.
std::string SlumText::nextFreeTalkKey() {
    const std::string shop = DestinationName();
    std::string chapter(ToName(ScenarioData::chapter()));
    // Drops the branch letter so that the branches of a chapter share their talks: 三章A and 三章B
    // both become 三章.
    for (auto letter : {"A", "B", "C"}) chapter = ReplaceAll(std::move(chapter), letter, "");
    const auto [level, stage] = ShopData::MissionLVByShop(shop);
    const bool heroineOnSale = ShopData::商品追加("KOLIBE", MapState::目的地());
    std::string info = shop + "\t" + chapter + "\t" + std::to_string(level) + "-" + std::to_string(stage);
    if (heroineOnSale) info += "KOLIBE";

    if (freeTalkKeySet.empty() || info != freeTalkInfo) {
        freeTalkInfo = info;
        freeTalkKeySet.clear();
        auto& q = freeTalkKeySet;
        if (GameState::その後()) {
            q.push_back("店会話/" + shop + (heroineOnSale ? "/話す_KOLIBE" : "/話す_ヒント"));
            q.push_back("店会話/" + shop + "/話す_1");
            q.push_back("店会話/" + shop + "/話す_2");
        } else {
            // For カフェ in 三章A at level 2, stage 1, the queue is the LV2 hint, the LV2 mission talk
            // and then 三章/1 to 三章/3. Stage 3 loses the hint, and stage 4 loses the mission talk as
            // well. The flower shop also skips its hint once the sales gap is closed.
            const std::string lv = std::to_string(level);
            if ((stage == 1 || stage == 2) && !(shop == "花屋" && ShopData::GetFlowersSalesGap() <= 0))
                q.push_back(shop + "/話す_ヒント/LV" + lv);
            if (stage != 4) q.push_back(shop + "/話す_ミッション会話/LV" + lv);
            if (!Contains(chapter, "エンド")) {
                for (auto n : {"/1", "/2", "/3"}) q.push_back(shop + "/話す_" + chapter + n);
            }
        }
    }
    // Still empty after a rebuild when an ending chapter meets stage 4, as no branch above adds a
    // key then.
    if (freeTalkKeySet.empty()) return {};
    std::string next = std::move(freeTalkKeySet.front());
    freeTalkKeySet.erase(freeTalkKeySet.begin());
    return next;
}

// Makes the next free talk start from the front of a new queue even if the situation has not
// changed.
void SlumText::Reset() {
    freeTalkKeySet.clear();
    freeTalkInfo.clear();
}

// --- one-line comments
// --------------------------------------------------------------------------------------

std::optional<std::string> SlumText::OneTalk(std::string_view speaker, std::string_view type,
                                             std::optional<std::string_view> condition) {
    if (type == "売却前") {
        // Keys run from most to least specific: the condition itself, the item's seller, then the
        // bare type. The first one with a cell supplies the boy's line.
        std::vector<std::string> keys;
        if (condition) keys.push_back(Str(type) + "_" + Str(*condition));
        const bool isItem = condition && ItemData::Contains(*condition);
        if (isItem) keys.push_back(Str(type) + "_" + Str(ToName(ItemData::Seller(*condition))));
        keys.push_back(Str(type));
        const std::string item = isItem ? Str(*condition) : std::string();
        std::string boy;
        for (const auto& key : keys) {
            if (auto cell = RecordSheets::Data("少年/思考/" + key, key, kBoyBody)) {
                boy = RecordSheets::Localized(*cell);
                break;
            }
        }
        if (Contains(boy, "{購入金額}"))
            boy = ReplaceAll(std::move(boy), "{購入金額}", PriceTextInComment(ItemData::Price(item), 120));
        // The clerk quotes a price when this item has been sold to this speaker before; otherwise
        // the line for an unknown price is used.
        const bool known = !item.empty() && ItemData::HasSold::Get(item, speaker);
        std::string clerk = RecordSheets::Localized(
            RecordSheets::Data(kClerk, Str(type) + "\n" + (known ? "価格あり" : "価格不明"), speaker)
                .value_or(""));
        if (Contains(clerk, "{買取価格}"))
            clerk = ReplaceAll(std::move(clerk), "{買取価格}",
                               PriceTextInComment(ItemData::Price(item, speaker), 120));
        // Both voices share one string, the boy before the tab and the clerk after it. Either half
        // can be empty, but the tab is there regardless.
        return boy + "\t" + clerk;
    }
    if (speaker == "少年") return BoyComment(type);
    if (speaker != "コリベ") return ShopComment(speaker, type, condition);
    if (GameState::コリベ記憶なし()) return KolibeCommentNoMemory(type);
    return KolibeComment(type, condition);
}

std::optional<std::string> SlumText::BoyComment(std::string_view type) {
    std::string table = "思考";
    std::string kind(type);
    if (GameState::少年ひとり()) {
        // When the boy is alone and a single shop is open, the sheet is named after that shop, as
        // in "少年/花屋へ/" plus the kind, instead of 思考.
        if (MapState::OneShopOnly()) table = MapState::RecommendShop().value_or("") + "へ";
        if (kind == "店舗選択不可" && MapState::IsMoving()) kind = "目的地変更不可";
    }
    return RandomOfBlock("少年/" + table + "/" + kind, kind, kBoyBody);
}

std::optional<std::string> SlumText::ShopComment(std::string_view speaker, std::string_view type,
                                                 std::optional<std::string_view> item) {
    if (GameState::店員不在()) return std::nullopt;
    if (!item) return RandomOfBlock(kClerk, type, speaker);
    // After a purchase the column is one of three numbered remarks, since Range leaves out the 4.
    // Other types use a column named after speaker and type.
    const std::string column = type == "購入後"
                                   ? Str(type) + "一言" + std::to_string(engine::Random().Range(1, 4))
                                   : Str(speaker) + "/" + Str(type) + "一言";
    return RecordSheets::Data(kItemTalk, *item, column);
}

std::optional<std::string> SlumText::KolibeCommentForItem(std::string_view item) {
    return RecordSheets::Data(kItemTalk, item, "コリベ/追加一言");
}

std::optional<std::string> SlumText::KolibeComment(std::string_view type,
                                                   std::optional<std::string_view> condition) {
    // Lines from all matching sources are pooled before one is drawn, so a source with more lines
    // is heard more often.
    std::vector<std::string> lines;
    auto addAll = [&](const std::optional<std::vector<std::string>>& block) {
        if (block) lines.insert(lines.end(), block->begin(), block->end());
    };
    if (type == "アイテム選択") {
        if (auto line = KolibeCommentForItem(condition.value_or(""))) lines.push_back(*line);
    } else if (type == "移動中") {
        const auto [sheet, conditions] = KolibeMovingTables();
        for (const auto& c : conditions) addAll(GetKolibeComments(sheet, c));
        // The exclusive sheet has 専用 in its name, and its lines must not be mixed with remarks
        // about carried items.
        if (!Contains(sheet, "専用")) {
            for (const auto& item : ItemData::ItemList())
                if (ItemData::Has::Get(item))
                    if (auto line = KolibeCommentForItem(item)) lines.push_back(*line);
        }
    } else {
        const std::string t(type);
        // Tried in this order for each sheet separately: the caller's condition, the one derived
        // from game state, then 通常. One sheet can thus answer with a specific line while another
        // falls back. A missing condition becomes an empty key, which GetKolibeComments rejects.
        const std::string keys[] = {Str(condition.value_or("")), KolibeCondition(type, condition), "通常"};
        for (const std::string& sheet : {"コリベ/一般/" + t, "コリベ/特殊セリフ/" + t, "コリベ/" + t}) {
            if (!RecordSheets::HasSheet(sheet)) continue;
            for (const auto& key : keys) {
                auto block = GetKolibeComments(sheet, key);
                if (block) {
                    addAll(block);
                    break;
                }
            }
        }
    }
    std::vector<std::string> usable;
    // Empty cells and "-" are dropped before the draw, so they can never be picked as a line.
    for (auto& l : lines)
        if (!l.empty() && l != "-") usable.push_back(std::move(l));
    return PickRandom(usable);
}

std::optional<std::string> SlumText::KolibeCommentNoMemory(std::string_view type) {
    return RandomOfBlock("コリベ/記憶なし/" + Str(type), type, kKolibeBody);
}

std::pair<std::string, std::vector<std::string>> SlumText::KolibeMovingTables() {
    const std::string chapter(ToName(ScenarioData::chapter()));
    std::vector<std::string> candidates;
    if (GameState::空き缶チュートリアル()) candidates.push_back("空き缶チュートリアル");
    candidates.push_back(chapter);
    candidates.push_back(ScenarioData::NextMainID());
    const std::string exclusive = "コリベ/移動中_専用/移動中(専用)";
    // The first candidate with exclusive lines is used alone, so the tutorial outranks the chapter
    // and the chapter outranks the next main scenario.
    for (const auto& c : candidates)
        if (GetKolibeComments(exclusive, c)) return {exclusive, {c}};

    std::vector<std::string> conditions = {"通常"};
    // On the first scavenge the general lines stand alone; later the conditions add up instead of
    // replacing each other.
    if (!GameState::スカベンジ初回()) {
        conditions.push_back(chapter);
        // This row is shared by both branches and comes on top of the branch's own row.
        if (chapter == "三章A" || chapter == "三章B") conditions.push_back("三章A|三章B");
        if (ShopData::商品追加("アトリエ", 店舗::なんでも屋)) conditions.push_back("アトリエ販売中");
        if (GameState::コリベミッション中()) {
            const auto [level, stage] = ShopData::MissionLVByShop("コリベ");
            // At level 2, stage 3 both "KL2-3" and "KL2" are added, so lines can be written for
            // one stage or for the whole level.
            conditions.push_back("KL" + std::to_string(level) + "-" + std::to_string(stage));
            conditions.push_back("KL" + std::to_string(level));
        }
    }
    return {"コリベ/移動中_追加/移動中(追加)", conditions};
}

std::string SlumText::KolibeCondition(std::string_view type, std::optional<std::string_view> subType) {
    if (type == "スカベンジ/開始" || type == "スカベンジ/終了")
        return ScavengeState::NextItem(false).value_or("通常");
    if (type == "乗車前") {
        // The order matters: a restriction to one shop outranks a completed mission, which
        // outranks the chapter.
        if (MapState::OneShopOnly()) return "店舗限定";
        if (GameState::コリベミッション中() && ShopData::MissionCompleted("KL"))
            return "コリベミッションクリア";
        return Str(ToName(ScenarioData::chapter()));
    }
    if (type == "訪問時") return DestinationName();
    if (type == "店舗選択不可") {
        // Comparing as optionals lets an absent subType simply fail to match.
        if (subType == std::optional<std::string_view>("ゴミ山"))
            return ScavengeState::DisableReason().value_or("通常");
        // Before その後 the key names the one permitted shop, for example 花屋のみ可.
        if (!GameState::その後()) return MapState::RecommendShop().value_or("") + "のみ可";
        return Str(ToName(ScenarioData::chapter()));
    }
    return "通常";
}

std::optional<std::vector<std::string>> SlumText::GetKolibeComments(std::string_view sheet,
                                                                    std::string_view condition) {
    if (condition.empty()) return std::nullopt;  // an empty key would find a block's continuation rows
    return RecordSheets::ColumnRangeFull(sheet, condition, kKolibeBody, "条件");
}
