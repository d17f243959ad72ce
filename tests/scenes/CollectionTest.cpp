// The item encyclopaedia: exactly the collected items open, the rate is the collection's, the share offer
// comes once at 100 %, and the pages turn by tab and arrow.
#include <cmath>
#include <set>

#include "BooksTestBench.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/ItemCollection.h"
#include "views/ExclusionGroup.h"

using namespace books;

namespace {

// The order matters to the arrow test, which expects 音楽屋 right after 花屋 and ゴミ山 as the last page.
// Each name is also a page object's name and, with ボタン appended, its tab's name.
const std::vector<std::string> kPages = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "ゴミ山"};

// Tests set the collected flags first and then call Open, which puts a fresh book from the prefab
// on the bench's canvas.
class CollectionTest : public BooksTest {
  protected:
    // Starts each test with nothing collected, so that only the flags a test sets itself can open
    // an item or raise the rate.
    void SetUp() override {
        for (const auto& item : ItemData::Collection::List()) ItemData::Collection::Set(item, false);
    }
    // A failed assertion in here returns from Open only; the calling test would carry on with a
    // null collection.
    void Open() {
        book = Instantiate("ItemCollection");
        collection = book->GetComponent<ItemCollection>();
        ASSERT_NE(collection, nullptr);
        driver.Step(2);
    }
    GameObject* Page(const std::string& shop) { return book->Find("Book/Page/Pages/" + shop); }
    std::string Rate() { return book->Find("Book/Rate/Value")->GetComponent<engine::ui::Text>()->text; }
    // Keeps the order of TitleList, so the rate test can collect "the first n" items by index.
    static std::vector<std::string> CollectionItems() {
        std::vector<std::string> out;
        for (const auto& item : ItemData::Collection::TitleList())
            if (ItemData::Collection::forCollection(item)) out.push_back(item);
        return out;
    }
    // Null until Open, and stale after a test destroys the book until Open runs again.
    GameObject* book = nullptr;
    ItemCollection* collection = nullptr;
};

TEST_F(CollectionTest, EveryCollectionItemHasOneButtonOnItsPage) {
    Open();
    // A multiset, because a plain set would hide an item that has a button on two pages.
    std::multiset<std::string> buttons;
    for (const auto& shop : kPages)
        for (const auto& child : Page(shop)->children())
            if (ItemData::Contains(child->name())) buttons.insert(child->name());
    const auto items = CollectionItems();
    // Without a lower bound, an empty list would let the loop below pass without checking
    // anything.
    ASSERT_GT(items.size(), 30u);
    for (const auto& item : items) EXPECT_EQ(buttons.count(item), 1u) << item;
    for (const auto& b : buttons)
        EXPECT_TRUE(ItemData::Collection::forCollection(b)) << b << " is on a page but not in the encyclopaedia";
}

TEST_F(CollectionTest, ExactlyTheCollectedItemsOpenToTheirDetails) {
    const std::set<std::string> collected = {"バラ", "クローバー", "歯車", "耳ロボ", "コリ"};
    for (const auto& item : collected) ItemData::Collection::Set(item, true);
    Open();
    for (const auto& shop : kPages) {
        Tap("ItemCollection/Book/" + shop + "ボタン");
        EXPECT_TRUE(Page(shop)->activeSelf()) << shop;
        for (const auto& child : Page(shop)->children()) {
            if (!ItemData::Contains(child->name())) continue;
            const bool has = collected.count(child->name()) > 0;
            EXPECT_EQ(child->GetComponent<engine::ui::Button>()->interactable, has) << child->name();
            EXPECT_EQ(child->Find("？")->activeSelf(), !has) << child->name();
        }
    }
    // The loop above ended on ゴミ山, and a tap needs an active object, so 花屋 has to be shown again
    // first.
    Tap("ItemCollection/Book/花屋ボタン");
    Tap("ItemCollection/Book/Page/Pages/花屋/ひまわり");
    EXPECT_FALSE(book->Find("ItemDialog")->activeSelf()) << "an item not collected does not open";
    Tap("ItemCollection/Book/Page/Pages/花屋/クローバー");
    driver.Advance(0.3);
    ASSERT_TRUE(book->Find("ItemDialog")->activeInHierarchy());
    EXPECT_EQ(book->Find("ItemDialog/Frame/Name")->GetComponent<SlumTextView>()->GetText(), SlumText::FullName("クローバー"));
    EXPECT_EQ(book->Find("ItemDialog/Frame/Name2")->GetComponent<SlumTextView>()->GetText(), SlumText::FullName("クローバー"));
    EXPECT_FALSE(book->Find("ItemDialog/Frame/Flavor")->GetComponent<SlumTextView>()->GetText().empty());
    EXPECT_EQ(book->Find("ItemDialog/Frame/Price")->GetComponent<engine::ui::Text>()->text,
              SlumText::PriceText(ItemData::Price("クローバー"), 100, false));
    Tap("ItemCollection/ItemDialog/CloseDialog");
    EXPECT_FALSE(book->Find("ItemDialog")->activeSelf());

    // A find without a price shows none.
    ItemData::Collection::Set("充電器", true);
    // Called directly, since this item was collected after the book opened and its button may
    // still be locked.
    collection->ShowItemDialog("充電器");
    EXPECT_EQ(book->Find("ItemDialog/Frame/Price")->GetComponent<engine::ui::Text>()->text, "");
}

TEST_F(CollectionTest, TheArrowsTurnThePagesAroundBothWays) {
    Open();
    auto* group = book->Find("Book/Page/Pages")->GetComponent<ExclusionGroup>();
    EXPECT_EQ(group->index(), 0);
    // From index 0 the back arrow wraps to the last page, 5. The two forward taps then go 5 to 0
    // to 1, which is 音楽屋.
    Tap("ItemCollection/Book/Page/◀︎ボタン");
    EXPECT_TRUE(Page("ゴミ山")->activeSelf());
    Tap("ItemCollection/Book/Page/▶︎ボタン");
    Tap("ItemCollection/Book/Page/▶︎ボタン");
    EXPECT_TRUE(Page("音楽屋")->activeSelf());
    int active = 0;
    for (const auto& shop : kPages) active += Page(shop)->activeSelf();
    EXPECT_EQ(active, 1);
}

TEST_F(CollectionTest, TheRateIsTheCollectionsAndTheShareIsOfferedOnceAtTheTop) {
    const auto items = CollectionItems();
    struct Case {
        size_t collected;
        bool complete;
    };
    // Both flags start cleared, so a set offer can only come from opening the book.
    GameState::Setアイテム図鑑シェア(false);
    GameState::Setアイテム図鑑シェア済み(false);
    // The complete case comes last because the loop never clears the offer, which would otherwise
    // still be set in a later, incomplete case.
    for (const Case c : {Case{0, false}, Case{7, false}, Case{items.size() - 1, false}, Case{items.size(), true}}) {
        // Writes every flag, true or false, so no case depends on the one before it.
        for (size_t i = 0; i < items.size(); ++i) ItemData::Collection::Set(items[i], i < c.collected);
        Open();
        // Rounded down: 7 of 40 items would be 17.5 and show 17%, and one missing item never shows
        // 100%.
        const int expected = static_cast<int>(std::floor(static_cast<double>(c.collected) * 100 / items.size()));
        EXPECT_EQ(Rate(), std::to_string(expected) + "%") << c.collected;
        EXPECT_EQ(ItemCollection::RatePercent(), expected);
        EXPECT_EQ(book->Find("Book/Complete")->activeSelf(), c.complete) << c.collected;
        EXPECT_EQ(GameState::アイテム図鑑シェア(), c.complete) << c.collected;
        GameObject::Destroy(book);
        driver.Step();
    }
    // The title showed the offer; the next visit does not offer it again.
    GameState::Setアイテム図鑑シェア(false);
    GameState::Setアイテム図鑑シェア済み(true);
    Open();
    // The collection is still full from the last case, so it is the flag set above that holds the
    // offer back, not a missing item.
    EXPECT_EQ(Rate(), "100%");
    EXPECT_FALSE(GameState::アイテム図鑑シェア());
}

}  // namespace
