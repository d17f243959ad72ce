/*
 * Two tests on the town fixture, one of behaviour and one of the scene's contents. The first swaps
 * in a device that records quit dialogs and refuses them, then sends Escape through the render
 * device's event queue and watches which objects stay active. The second loads the town and looks
 * up the objects, by path or by name, and the components that the town's code depends on. A
 * renamed or moved object in the scene file therefore fails here, with its path or name in the
 * message.
 */
#include <gtest/gtest.h>

#include "TownFixture.h"
#include "platform/DeviceServices.h"
#include "platform/anim/Animation.h"
#include "town/Player.h"
#include "town/UIChanger.h"
#include "views/OnClickHandler.h"

namespace {

// Answers every dialog with "stay" and remembers it.
struct StayingDevice : engine::DeviceServices {
    // Not owned: the list belongs to the test, which reads it between key presses while the engine
    // holds this device.
    std::vector<engine::ConfirmDialog>* asked;
    explicit StayingDevice(std::vector<engine::ConfirmDialog>* a) : asked(a) {}
    std::string ClipboardText() override { return {}; }
    void SetClipboardText(std::string_view) override {}
    bool OpenURL(std::string_view, std::string*) override { return false; }
    std::filesystem::path PicturesFolder() override { return {}; }
    bool Confirm(const engine::ConfirmDialog& d) override {
        asked->push_back(d);
        return false;
    }
};

// Relative to the scene root, since Find and Tap put "スラム/" in front.
constexpr const char* kBottom = "UI/Main/BottomFrame/Slot/BottomMenu";

}  // namespace

TEST_F(TownTest, TheBackKeyClosesWhatIsOpenAndWithNothingOpenOffersToQuit) {
    std::vector<engine::ConfirmDialog> asked;
    engine::SetDevice(std::make_unique<StayingDevice>(&asked));
    // The save has to be in place before OpenTown, because the town builds its screen from these
    // records as it loads.
    AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
    MapState::Arrive(店舗::自転車屋);
    MapState::ToRoad();
    OpenTown();
    driver.Advance(3);
    // Key down and key up each get a frame of their own, so the town sees a whole key press. The
    // second after it lets the closing finish before the test looks.
    auto press = [&] {
        device->PushEvent(engine::InputEvent::KeyPress(engine::InputEventType::KeyDown, engine::Key::Escape));
        driver.Step();
        device->PushEvent(engine::InputEvent::KeyPress(engine::InputEventType::KeyUp, engine::Key::Escape));
        driver.Step();
        driver.Advance(1);
    };
    // Reads the object's own flag, not its parents'. The path must exist, as the result of Find is
    // used unchecked.
    auto open = [&](std::string_view path) { return Find(path)->activeSelf(); };
    const std::string map = std::string(kBottom) + "/Map", bag = std::string(kBottom) + "/ItemBox";

    // The map, on the road.
    ASSERT_TRUE(open(map));
    press();
    EXPECT_FALSE(open(map));
    EXPECT_TRUE(asked.empty());

    // The bag: the back key takes the player back to the map.
    ASSERT_TRUE(Tap("UI/Main/ItemBagButton"));
    driver.Advance(1);
    ASSERT_TRUE(open(bag));
    press();
    EXPECT_FALSE(open(bag));
    EXPECT_TRUE(open(map));
    // The bag takes two presses, one back to the map and one to close it, which leaves nothing
    // open before the overlays are tried.
    press();
    EXPECT_FALSE(open(map));

    // The skip dialog (the skip drone was tapped) and the notebook menu.
    for (const char* overlay : {"SkipDialog", "Menu"}) {
        SCOPED_TRACE(overlay);
        // The menu opens by its real button; the skip dialog is shown directly, so no drone has to
        // be on the road.
        if (std::string_view(overlay) == "Menu")
            ASSERT_TRUE(Tap("UI/Main/MenuButton"));
        else
            TownScene::Instance()->uiChanger()->ShowOverlay(overlay);
        driver.Advance(1);
        ASSERT_TRUE(open(std::string("UI/Overlay/") + overlay));
        press();
        EXPECT_FALSE(open(std::string("UI/Overlay/") + overlay));
        EXPECT_TRUE(asked.empty());
    }
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false)) << "the closed dialog gave game time back";

    // Nothing open: the quit dialog, and the player stays.
    press();
    // Five presses closed something and only the sixth asks: one for the map, two for the bag and
    // map, one for each overlay. A count of exactly one also shows that a single press asks once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(engine::Engine::quitRequested());
    // The device points at the local list, so it is taken out before the list goes out of scope.
    engine::SetDevice(nullptr);
}

TEST_F(TownTest, TheSceneHasEveryObjectTheTownLooksUp) {
    ReadPendingBooks();
    OpenTown();
    std::vector<std::string> paths = {
        "Town/ClearScreen", "Town/Back", "Town/Back/ぼかし", "Town/Shop", "Town/Shop/店舗", "Town/Chara",
        "Town/Chara/Player", "Town/DropItems", "Town/Black", "Town/眠り", "UI/Main", "UI/Main/Header",
        "UI/Main/MenuButton", "UI/Main/MapButton", "UI/Main/ItemBagButton", "UI/Talk/TapScreen",
        "UI/Road/DropItemScreen", "UI/Overlay/HeaderMenu", "UI/Mode/FeverMode", "UI/Mode/ScavengeMode",
        "UI/Overlay/SkipDialog/Panel/スキップボタン", "UI/Overlay/ScavengeDialog/Panel/動画スカベンジボタン",
    };
    for (const char* overlay : {"GetResult", "SellResult", "SkipDialog", "ScavengeDialog", "MapView", "Tutorial", "Request", "Menu"})
        paths.push_back(std::string("UI/Overlay/") + overlay);
    for (const char* menu : {"Menu", "ScavengeMenu", "Map", "ItemBox", "BuyMenu"})
        paths.push_back(std::string(kBottom) + "/" + menu);
    for (const char* shop : {"花屋", "音楽屋", "なんでも屋", "なんでも屋_不在", "本屋", "カフェ", "自転車屋", "ゴミ山", "門"})
        paths.push_back(std::string("Town/Shop/店舗/") + shop);
    const std::string map = std::string(kBottom) + "/Map";
    for (const char* place : {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "自転車屋", "ゴミ山", "門"})
        for (const char* anchor : {"マーク/ふせん", "マーク/まる", "マーク/自転車"})
            paths.push_back(map + "/MAP" + place + "/" + anchor);
    for (const char* extra : {"MAPなんでも屋/マーク/ふせん2", "MAPなんでも屋/店", "MAPなんでも屋/不明", "Marks/ふせん/Text",
                              "Marks/まる", "Marks/停止自転車", "Marks/移動自転車"})
        paths.push_back(map + "/" + extra);
    // The numbers run from 0 to 23 without padding: 自転車_0, 自転車_1, up to 自転車_23.
    for (int i = 0; i < 24; ++i) paths.push_back(map + "/Positions/自転車_" + std::to_string(i));
    // Each pose carries the full set of pictures: 3 paths for itself and its two figures, 14 below
    // コリベ and 12 below 少年, so 29 a pose and 116 for the four.
    for (const char* pose : {"会話", "自転車", "自転車待機", "休憩"}) {
        const std::string p = std::string("Town/Chara/Player/") + pose;
        paths.push_back(p);
        paths.push_back(p + "/少年");
        paths.push_back(p + "/コリベ");
        for (const char* face : {"通常", "笑顔", "大笑顔", "きゃっきゃ", "ぐるぐる目", "記憶なし", "眠り", "ドローン",
                                 "ドローン/コリベふきだし", "泣く", "絵本", "絵本_笑顔", "絵本_悲しむ", "TapArea"})
            paths.push_back(p + "/コリベ/" + face);
        for (const char* boy : {"通常", "充電器", "眠り", "説明", "目覚め_1", "目覚め_2", "絵本", "絵本_びっくり",
                                "抱きしめる", "ひとり", "カキカキ停止", "カキカキ"})
            paths.push_back(p + "/少年/" + boy);
    }
    paths.push_back("Town/Chara/Player/会話/自転車");
    // Only existence counts, as many of these objects are hidden at any one time. EXPECT rather
    // than ASSERT lets one run list every missing path.
    for (const auto& p : paths) EXPECT_NE(Find(p), nullptr) << p;

    // Found by name anywhere below the town: the drones and the cans of the road.
    auto* root = engine::HeadlessDriver::Find(kRoot);
    for (const char* name : {"ドローン", "ゴミ箱", "空き缶"}) EXPECT_NE(root->FindDeep(name), nullptr) << name;
    // Every shop front with a clerk has its picture "Clerk".
    for (const char* shop : {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "自転車屋", "門"})
        EXPECT_NE(Find(std::string("Town/Shop/店舗/") + shop)->FindDeep("Clerk"), nullptr) << shop;

    // The components the code takes from its objects.
    EXPECT_NE(root->GetComponent<TownScene>(), nullptr);
    EXPECT_NE(root->GetComponent<TalkSet>(), nullptr);
    EXPECT_NE(root->GetComponent<UIChanger>(), nullptr);
    EXPECT_NE(Find("Town/Chara/Player")->GetComponent<Player>(), nullptr);
    EXPECT_NE(Find("UI/Overlay/HeaderMenu")->GetComponent<engine::Animator>(), nullptr) << "the notice closes at its end";
    EXPECT_NE(Find("Town/Chara/Player/自転車")->GetComponent<engine::Animator>(), nullptr) << "the riding animation";
    auto* sceneAnimator = root->GetComponent<engine::Animator>();
    ASSERT_NE(sceneAnimator, nullptr);
    // Having the animator is not enough: Play must also accept both state names.
    EXPECT_TRUE(sceneAnimator->Play("眠り"));
    EXPECT_TRUE(sceneAnimator->Play("なし"));
}
