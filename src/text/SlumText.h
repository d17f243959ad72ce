#pragma once
// The one place that turns master data into shown texts: interface strings, item names, prices, tags,
// conversation sheets and the one-line comments of the boy, the heroine and the clerks, picked for the
// current situation. Random choices go through engine::Random().
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "masterdata/GssKey.h"

class SlumText {
  public:
    using Row = std::vector<std::string>;
    using Rows = std::vector<Row>;

    // --- texts by key
    static std::optional<std::string> Get(const GssKey& key);
    // Completes the key (sheet "UIテキスト", column "テキスト", key column "Key") and asks for a non-empty
    // text.
    static bool Exists(GssKey& key);
    static bool Exists(const GssKey& key);
    static std::optional<std::string> Get(std::string_view key);
    static std::string GetLocalized(std::string_view key);
    static std::pair<std::optional<std::string>, std::optional<std::string>> FugoNews(std::string_view tag);

    // --- items
    static std::string FullName(std::string_view item);
    static std::string MultiLineName(std::string_view item);
    static std::string TagName(std::string_view item);
    static std::optional<std::string> FlavorText(std::string_view item);

    // --- prices, in the number font
    static std::string PriceText(long long price, int size = 100, bool isSigned = false);
    static std::string SignedPrice(long long price);
    static std::string PriceTextInComment(long long price, int size = 100);

    // --- tags
    static std::optional<std::string> ConvertTag(std::optional<std::string> baseText,
                                                 std::string_view font = {});
    static std::string ToLocalizedShop(std::string_view tag, std::string baseText, std::string_view type,
                                       std::string_view target);
    static std::string ToAzedo(std::string baseText, std::string_view fontName = {});
    static int DeruAction(std::string_view action);

    // --- language factors of the number font
    static float NumberSizeFactor();
    static int BracketSize();
    static std::string_view DescriptionSplitter();

    // --- conversations
    static std::optional<Rows> Ehon(std::string_view sheet);
    static std::optional<Rows> ScenarioSkit(std::string_view sheet);
    static std::optional<Rows> SkitWithoutOneLine(std::string_view sheet);
    static std::optional<Rows> ThemeSkit(std::string_view timing, std::optional<std::string_view> item);
    static std::pair<std::optional<std::string>, std::optional<Rows>> ItemTalkSet(std::string_view item,
                                                                                  std::string_view timing);
    static std::optional<std::pair<std::string, Rows>> ItemSpecialTalkSet(std::string_view itemTiming);
    static std::string nextFreeTalkKey();
    static void Reset();

    // --- one-line comments
    static std::optional<std::string> OneTalk(std::string_view speaker, std::string_view type,
                                              std::optional<std::string_view> condition = std::nullopt);
    static std::optional<std::string> BoyComment(std::string_view type);
    static std::optional<std::string> KolibeComment(std::string_view type,
                                                    std::optional<std::string_view> condition);
    static std::optional<std::string> KolibeCommentNoMemory(std::string_view type);
    static std::optional<std::string> KolibeCommentForItem(std::string_view item);
    static std::optional<std::string> ShopComment(std::string_view speaker, std::string_view type,
                                                  std::optional<std::string_view> item);
    static std::pair<std::string, std::vector<std::string>> KolibeMovingTables();
    static std::string KolibeCondition(std::string_view type, std::optional<std::string_view> subType);
    static std::optional<std::vector<std::string>> GetKolibeComments(std::string_view sheet,
                                                                     std::string_view condition);

    // The free-talk queue and the situation it was built for.
    static std::vector<std::string> freeTalkKeySet;
    static std::string freeTalkInfo;
};
