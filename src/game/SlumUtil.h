#pragma once
// The game's glue on top of the application frame: the load hook that reads the master data and
// subscribes the game to the frame's notifications, the data reset, tuning numbers from master data,
// analytics events, tap sounds and tap logging, and the share address.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/GssWorkbookFiles.h"

#include "platform/Task.h"

namespace engine {
class GameObject;
}

class SlumUtil {
  public:
    // At program load, before the first scene: loads and installs the master data, then Install().
    // A workbook that cannot be read stops the program with a message naming the file and the line.
    static void OnLoad(const std::string& masterDataDir = DefaultMasterDataDir());
    // The same without stopping: the error instead, with nothing installed.
    static std::optional<GssLoadError> Load(const std::string& masterDataDir = DefaultMasterDataDir());
    static std::string DefaultMasterDataDir();
    // Subscribes the game (taps, data reset, the save-store hook) and prepares the records. Installing
    // again first removes the earlier subscriptions.
    static void Install();
    // Removes every subscription Install made (also when the application root goes away).
    static void Teardown();
    // The root's notices: after start-up the picture-book pages start loading; a rebuild waits until
    // they are put away.
    static void OnAfterInit();
    static engine::Task OnRebuild();
    // The picture book's loading and putting away, set by the scenes that own the book.
    static inline std::function<void()> pictureBookInit;
    static inline std::function<engine::Task()> pictureBookDestroy;
    static void OnUpdate();

    // After a reset of the save data: the scenario progression, the progress state and the text caches
    // start over and the scavenge stops waiting.
    static void Reset();
    // Tap sounds and tap logging of the user-action event (operation "Tap", interactable "True" only).
    static void OnClick(const std::string& operation, engine::GameObject* click,
                        const std::string& interactable);
    // The sound a tap on `name` plays; `inBook` = inside the menu, the heroine's book or the collection.
    // Empty: the tap is not heard. `report` says whether the tap is sent to analytics.
    static std::string TapSound(std::string_view name, bool inBook, bool& report);

    // Plays a sound effect at volume 1 through the sound manager; whether such a sound exists.
    static bool PlaySound(std::string_view soundName);
    // Plays it after `delay` seconds of real time (tween id "SlumScene").
    static void PlaySoundDelayed(std::string soundName, double delay = 0);
    // Sends sound effects elsewhere than the sound manager (none: back to it). For tools and tests.
    static void SetSoundPlayer(std::function<bool(std::string_view)> player);

    // The "Value" under `key` of sheet "数値データ/" + type as a number; 0 with a logged error when it is
    // missing or not a number.
    static double MasterData(std::string_view type, std::string_view key);

    // The row [event1, event2, event3, save data cells...] goes to the analytics spreadsheet; with both
    // event2 and event3 also the analytics-service event event1 with parameter event2 = event3.
    static void SendAnalyticsEvent(std::string_view event1,
                                   std::optional<std::string_view> event2 = std::nullopt,
                                   std::optional<std::string_view> event3 = std::nullopt);
    // Where spreadsheet rows go (row cells, spreadsheet id; empty id = the configured analytics sheet).
    static void SetAnalyticsRowSender(
        std::function<void(const std::vector<std::string>&, const std::string&)> sender);

    // The download page for the current language: the configured base, the language code and "/".
    static std::string ShareURL();
};
