/*
 * Plays the town scene without a display through the TownTest fixture and checks rides, arrivals,
 * map labels, shop talks, refusals and the requests page. The first test starts from the opening
 * book; the others put a story position and a place into the saved state and only then open the
 * town, because the scene takes its starting state from there. After that they tap objects by path
 * and advance the driver's time. Results are read twice over: from MapState, ScenarioData or
 * PlayerData, and from what is active on the screen.
 */
#include <gtest/gtest.h>

#include "TownFixture.h"
#include "app/AppConfig.h"
#include "platform/ui/Text.h"
#include "platform/DeviceServices.h"
#include "platform/render/RenderDevice.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "town/BackgroundLoop.h"
#include "town/UIChanger.h"
#include "views/OnClickHandler.h"

namespace {

constexpr const char* kMap = "UI/Main/BottomFrame/Slot/BottomMenu/Map";

// The place's name follows directly on "MAP", so "花屋" gives ".../BottomMenu/Map/MAP花屋". The path
// leaves out the scene's root, as the fixture's Find, Tap and Tappable expect.
std::string MapButton(std::string_view shop) {
    return std::string(kMap) + "/MAP" + std::string(shop);
}

}  // namespace

TEST_F(TownTest, ChapterOnePlaysToItsFirstRide) {
    ReadOpeningBook();
    auto* town = OpenTown();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->playerState(), "停止") << "the morning starts in front of the bicycle shop";
    driver.Advance(1.5);
    ASSERT_TRUE(talk()->playing()) << "the first skit on the road";
    EXPECT_EQ(OpenBalloons().size(), 1u);
    // The skit opens the tutorial pages and waits until the player closes them.
    auto* tutorial = Find("UI/Overlay/Tutorial");
    int taps = 0;
    // A tap counts only when the talk can take one; otherwise a single frame passes. The bound of
    // 2000 turns keeps a skit that does not open the tutorial from hanging the test, and the
    // assertion after the loop reports it.
    for (int i = 0; i < 2000 && !tutorial->activeSelf(); ++i) {
        if (talk()->nextInteractable()) {
            Tap("UI/Talk/TapScreen");
            ++taps;
        } else {
            driver.Step();
        }
    }
    ASSERT_TRUE(tutorial->activeSelf()) << "the skit opened the tutorial";
    driver.Advance(3);
    EXPECT_TRUE(tutorial->activeSelf()) << "the tutorial stays until it is closed";
    EXPECT_TRUE(talk()->playing()) << "the talk waits for it";
    // The lines tapped before the tutorial and those read after it are counted together. ReadSkit
    // also has to get the tutorial closed, as the next check shows.
    EXPECT_GT(taps + ReadSkit(), 3);
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_TRUE(ScenarioData::HasReadScenario("1章-2"));
    EXPECT_TRUE(MapState::IsMoving()) << "its post action boards the bicycle";
    EXPECT_EQ(MapState::目的地(), 店舗::自転車屋);
    auto* road = Find("Town/Back/道")->GetComponent<BackgroundLoop>();
    // The road moves left under the rider, so after five seconds its x must be smaller than this
    // one.
    const float before = road->transform().anchoredPosition.x;
    driver.Advance(5);
    EXPECT_FLOAT_EQ(town->runSpeed(), TownScene::normalSpeed);
    EXPECT_LT(road->transform().anchoredPosition.x, before) << "the road scrolls";
    EXPECT_TRUE(Find("Town/Chara/Player/自転車")->activeSelf()) << "the riding pose";
}

TEST_F(TownTest, ADestinationChosenOnTheMapIsRiddenToAndArrivedAt) {
    AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
    // Arriving first and then stepping out leaves the boy standing on the road in front of the
    // bicycle shop, where the map is the bottom menu.
    MapState::Arrive(店舗::自転車屋);
    MapState::ToRoad();
    auto* town = OpenTown();
    EXPECT_EQ(town->playerState(), "停止");
    driver.Advance(2);
    ASSERT_TRUE(Find(kMap)->activeInHierarchy()) << "the map is the bottom menu on the road";
    ASSERT_TRUE(Tap(MapButton("花屋")));
    EXPECT_TRUE(MapState::IsMoving());
    EXPECT_EQ(MapState::目的地(), 店舗::花屋);
    driver.Advance(4);
    EXPECT_GT(town->runSpeed(), 0);
    ReadSkit();  // the boarding talk, if the story has one
    // The cans roll on the road, and the map above them still takes taps: another place, its close button.
    driver.Advance(3);
    ASSERT_TRUE(Find("UI/Road/DropItemScreen")->activeInHierarchy()) << "the cans' touch layer is up";
    // These two are only asked about, not tapped: choosing another place here could spoil the
    // destination that is checked on arrival.
    EXPECT_TRUE(Tappable(MapButton("音楽屋")));
    EXPECT_TRUE(Tappable(std::string(kMap) + "/とじるボタン"));
    // Rides run on the real clock: four minutes pass while the game is away from the screen.
    driver.clock().Advance(5 * 60);
    // The arrival shows in two steps. MapState changes as soon as the map notices it, while the
    // player's state becomes "店舗" only when the shop front is in place, so the second wait is
    // longer.
    ASSERT_TRUE(driver.StepUntil([] { return MapState::IsShop(); }, 3)) << "the map notices the arrival";
    ASSERT_TRUE(driver.StepUntil([&] { return town->playerState() == "店舗"; }, 10)) << "the shop front slid in";
    EXPECT_EQ(MapState::目的地(), 店舗::花屋);
    driver.Advance(1);
    EXPECT_TRUE(Find("Town/Shop/店舗/花屋")->activeSelf());
    EXPECT_TRUE(Find("Town/Chara/Player/会話")->activeSelf()) << "the boy got off";
}

TEST_F(TownTest, InDeveloperBuildsTheStickyNoteSkipsTenMinutesOfTheRide) {
    const std::string note = std::string(kMap) + "/Marks/ふせん";
    // Both builds ride the same way from a fresh save, and the flag is set before the town opens.
    // Only the answer to a tap on the note may differ.
    for (bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "a shipped build" : "a developer build");
        AppConfig::SetIsRelease(shipped);
        FreshSave();
        AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
        MapState::Arrive(店舗::自転車屋);
        MapState::ToRoad();
        auto* town = OpenTown();
        driver.Advance(2);
        ASSERT_TRUE(Tap(MapButton("花屋")));
        driver.Advance(4);
        ReadSkit();
        ASSERT_TRUE(MapState::IsMoving());
        ASSERT_TRUE(Find(note)->activeInHierarchy()) << "the note shows the time left";
        const auto rest = MoveState::RestTime(false);
        // A Span counts ten million units to the second, so a minute is 60 * 10,000,000 =
        // 600,000,000.
        constexpr MoveState::Span kMinute = 60LL * 10'000'000;
        // The ride needs more than a minute left, so that it cannot end by itself within the half
        // second waited below, and less than ten, so that a single skip covers the rest.
        ASSERT_GT(rest, kMinute) << "a ride of some minutes";
        ASSERT_LT(rest, 10 * kMinute);
        EXPECT_EQ(Tappable(note), !shipped);
        // In a shipped build the note takes no tap, so there is no skip to follow.
        if (shipped) continue;
        ASSERT_TRUE(Tap(note));
        // Ten minutes more than the ride had left: the map notices the arrival at once, the wall clock
        // unchanged.
        ASSERT_TRUE(driver.StepUntil([] { return MapState::IsShop(); }, 0.5)) << "the ride is over";
        EXPECT_TRUE(driver.StepUntil([&] { return town->playerState() == "店舗"; }, 10));
        EXPECT_EQ(MapState::目的地(), 店舗::花屋);
    }
    // The loop ends with the shipped build set. The flag belongs to AppConfig and not to the
    // scene, so it is put back by hand.
    AppConfig::SetIsRelease(false);
}

TEST_F(TownTest, TheMapNamesItsPlacesInThePlayersLanguage) {
    struct Case {
        const char* language;
        // Null means that the exact wording is not checked; the label must still be non-empty and
        // free of the Japanese name.
        const char* flowerShop;
    } cases[] = {{"日本語", "花屋"}, {"英語", "Flower shop"}, {"韓国語", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        FreshSave();
        // Set after the fresh save and before the town opens, so that the labels are made in this
        // language.
        BrinwickSettings::Set言語(c.language);
        AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
        MapState::Arrive(店舗::自転車屋);
        MapState::ToRoad();
        OpenTown();
        driver.Advance(2);
        for (const char* place : {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "ゴミ山"}) {
            const std::string label = Find(MapButton(place) + "/Label")->GetComponent<engine::ui::Text>()->text;
            EXPECT_FALSE(label.empty()) << place;
            if (c.flowerShop && std::string(place) == "花屋") {
                EXPECT_EQ(label, c.flowerShop);
            }
            // An untranslated label would contain the place's own name: "花屋" is not found in
            // "Flower shop", but would be found at 0 in a label left in Japanese.
            if (std::string(c.language) != "日本語") {
                EXPECT_EQ(label.find(place), std::string::npos) << place << " is translated: " << label;
            }
        }
    }
    BrinwickSettings::Set言語("日本語");
}

TEST_F(TownTest, AShopConversationReadToItsEndCarriesOutItsPostAction) {
    // The bicycle-shop talk of chapter two ends with "退店": the boy is put back on the road.
    AtStory({"2章-5"});
    // Without a ToRoad after it, the town opens inside the shop.
    MapState::Arrive(店舗::自転車屋);
    auto* town = OpenTown();
    EXPECT_EQ(town->playerState(), "店舗");
    driver.Advance(1.5);
    ASSERT_TRUE(talk()->playing());
    EXPECT_GT(ReadSkit(), 0);
    EXPECT_TRUE(ScenarioData::HasReadScenario("2章-5"));
    EXPECT_TRUE(driver.StepUntil([&] { return town->playerState() == "停止"; }, 5));
    EXPECT_TRUE(MapState::IsOnRoad());
}

TEST_F(TownTest, EachDestinationRefusalIsTold) {
    // One refused choice: the story and place it starts from, an optional change to the state, and
    // the path of the object to tap.
    struct Case {
        const char* name;
        std::vector<std::string> story;
        店舗 at;
        bool atShop;
        std::function<void()> arrange;
        std::string tap;
    };
    const std::vector<Case> cases = {
        {"a shop the map does not allow now", {"2章-5"}, 店舗::自転車屋, false, nullptr, MapButton("花屋")},
        {"leaving while the story holds the boy", {"2章-6"}, 店舗::ゴミ山, true,
         [] { ItemData::Has::Set("充電器", false); }, "UI/Main/BottomFrame/Slot/BottomMenu/ScavengeMenu/出るボタン"},
        {"scavenging with the bag full", {"3章A-1"}, 店舗::ゴミ山, true,
         [] {
             // Fills the bag with the first items of the list up to its limit; the second
             // condition covers a list shorter than that limit.
             const auto items = ItemData::ItemList();
             for (std::size_t i = 0; i < static_cast<std::size_t>(ItemData::Has::Max) && i < items.size(); ++i)
                 ItemData::Has::Set(items[i], true);
         },
         "UI/Main/BottomFrame/Slot/BottomMenu/ScavengeMenu/スカベンジボタン"},
        {"scavenging a mountain with nothing left", {"3章A-1"}, 店舗::ゴミ山, true, [] {
             ScavengeState::SetNextResetTime();
             ScavengeState::SetStock(0);
         },
         "UI/Main/BottomFrame/Slot/BottomMenu/ScavengeMenu/スカベンジボタン"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSave();
        AtStory(c.story);
        ReadPendingBooks();
        MapState::Arrive(c.at);
        // On the road the bottom menu is the map; at the mountain it is the scavenge menu. The
        // case's tap path must belong to the one that is up.
        if (!c.atShop) MapState::ToRoad();
        if (c.arrange) c.arrange();
        auto* town = OpenTown();
        driver.Advance(1.5);
        ReadSkit();
        // Taken after the opening talk has been read, so that anything the talk changes is not
        // blamed on the refusal.
        const 店舗 destination = MapState::目的地();
        const bool shop = MapState::IsShop();
        const int deru = PlayerData::Deru();
        // Lets earlier balloons go, so that the single balloon counted after the tap can only be
        // the refusal.
        driver.Advance(4);
        ASSERT_TRUE(Find(c.tap)->activeInHierarchy()) << c.tap;
        EXPECT_TRUE(OpenBalloons().empty());
        ASSERT_TRUE(Tap(c.tap));
        // Just two frames, because the balloon must be counted before the one-line talk closes by
        // itself.
        driver.Step(2);
        EXPECT_EQ(OpenBalloons().size(), 1u) << "the refusal is said";
        EXPECT_EQ(MapState::目的地(), destination);
        EXPECT_EQ(MapState::IsShop(), shop);
        EXPECT_EQ(PlayerData::Deru(), deru);
        EXPECT_FALSE(MapState::IsMoving());
        driver.Advance(4);
        EXPECT_TRUE(OpenBalloons().empty()) << "a one-line talk closes by itself";
        (void)town;
    }
}

TEST_F(TownTest, TheRequestsOpenFromATalkWhichWaitsForThem) {
    AtStory({"1章-11", "FL-2", "MS-1", "CF-1"});
    MapState::Arrive(店舗::自転車屋);
    MapState::ToRoad();
    OpenTown();
    driver.Advance(2);
    ReadSkit();
    auto* requests = Find("UI/Overlay/Request");
    // In each row the second field is the speaker, the third the line and the fourth a command.
    // The first row's command opens the requests page; the second row has none and is there to
    // show that the talk goes on afterwards.
    ASSERT_TRUE(talk()->PlaySkit({{"", "コリベ", "たのまれごと、みてみましょう。", "たのまれごと表示"}, {"", "少年", "うん。", ""}},
                                 "test"));
    for (int i = 0; i < 600 && !requests->activeSelf(); ++i) {
        if (talk()->nextInteractable()) Tap("UI/Talk/TapScreen");
        else driver.Step();
    }
    ASSERT_TRUE(requests->activeSelf()) << "the talk opened the requests";
    driver.Advance(3);
    EXPECT_TRUE(requests->activeSelf());
    EXPECT_TRUE(talk()->playing()) << "the talk waits for the requests page";
    EXPECT_TRUE(requests->Find("Notebook/Page/Contents/たのまれごと/内容/花屋")->activeInHierarchy());
    // The page is closed by its own button, since the talk stays on hold while it is open.
    ASSERT_TRUE(Tap("UI/Overlay/Request/Notebook/Page/Contents/とじるボタン"));
    driver.Advance(1);
    EXPECT_FALSE(requests->activeSelf());
    ReadSkit();
    EXPECT_FALSE(talk()->playing()) << "the talk went on and ended";
}
